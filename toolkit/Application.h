// The application object: the program title, the main form, the message loop
// and the reporting of failures that escape an event handler.
#pragma once

#include <exception>
#include <string>

#include "Form.h"

namespace quantilo::toolkit {

class TApplication {
public:
    // Derives the title from the program file's name.
    void Initialize();

    // Constructs the form and runs its OnCreate, after which its window
    // exists, hidden. The first form created is the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& form) {
        form = new TFormClass();
        if (FMainForm == nullptr) FMainForm = form;
        form->RunCreate();
    }

    // Shows the main form, then handles messages until WM_QUIT.
    void Run();
    // Destroys the main form.
    void Terminate();

    TForm* MainForm() const { return FMainForm; }
    const std::string& Title() const { return FTitle; }

    // Shows a failure in a message box captioned with the title.
    void ReportFailure(const std::exception& failure) const;

private:
    std::string FTitle;
    TForm* FMainForm = nullptr;
};

extern TApplication Application;

// A failure's message as shown: a "." appended unless it ends in "." or a
// character of lower code (a space, "!", ")", "-").
std::string FailureText(std::string message);

// The program title for a program file's full path: the file name without
// its extension (cut at the first dot), all but the first character in lower case.
std::string ProgramTitleFromPath(std::string path);

}  // namespace quantilo::toolkit
