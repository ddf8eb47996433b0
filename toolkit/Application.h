// The application object: the program title, the hidden application window
// that carries the program's task-bar button and receives the system's
// broadcasts, the forms, the message loop and the reporting of failures.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/Window.h"

namespace quantilo::toolkit {

class TApplication final : public TWindow {
public:
    static constexpr const char* kClassName = "TApplication";

    // Derives the title from the program file's name and creates the
    // application window, hidden. `loadControlWord` puts the program's
    // floating-point settings back; it runs after each window is created
    // and after each failure caught.
    TApplication(int showCommand, const char* iconResource, void (*loadControlWord)());
    ~TApplication() override;

    // Raised by a settings broadcast (WM_WININICHANGE) and by a new task bar,
    // before the application window's ordinary handling of either.
    std::function<void()> OnSettingChange;
    // Sees every message to the application window first; a result given
    // is the message's answer, and the window's own handling is skipped.
    std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)> OnMessage;

    // Constructs the form and runs its OnCreate, after which its window
    // exists, hidden. The first form created is the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& form) {
        auto created = std::make_unique<TFormClass>();
        form = created.get();
        FForms.push_back(std::move(created));
        if (FMainForm == nullptr) FMainForm = form;
        form->RunCreate();
    }

    // Shows the main form as the launcher asked, then handles messages
    // until WM_QUIT.
    void Run();
    // Hides and destroys the forms, the last created first, each running its
    // OnDestroy, then the application window.
    void Terminate();

    TForm* MainForm() const { return FMainForm; }
    const std::string& Title() const { return FTitle; }
    UINT TaskbarCreatedMessage() const { return FTaskbarCreated; }

    // Shows a failure in a message box captioned with the title, owned by the
    // program's active window.
    void ReportFailure(const std::exception& failure) const;
    void ResetFloatingPoint() const { FLoadControlWord(); }

    // The task-bar button is there exactly while the main form is shown.
    void MainFormVisibilityChanged(bool visible);
    // Shows the main form as a press on its icon would, out of the
    // minimised state too, and brings it to the front.
    void BringMainFormToFront();

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowMainForm();
    bool PreprocessMessage(const MSG& message) const;
    LRESULT HandleSysCommand(WPARAM wParam, LPARAM lParam);
    LRESULT HandleEndSession(WPARAM wParam, LPARAM lParam);
    LRESULT HandleSetFocus();
    LRESULT HandleClose();
    void SettingChanged() const;

    const int FShowCommand;
    void (*const FLoadControlWord)();
    std::string FTitle;
    HICON FBigIcon = nullptr;
    HICON FSmallIcon = nullptr;
    UINT FTaskbarCreated = 0;
    std::vector<std::unique_ptr<TForm>> FForms;
    TForm* FMainForm = nullptr;
};

// The one application object, while it exists.
extern TApplication* Application;

// A failure's message as shown: a "." appended unless it ends in "." or a
// character of lower code (a space, "!", ")", "-").
std::string FailureText(std::string message);

// The full path of the program file.
std::string ProgramFilePath();

// The program title for a program file's full path: the file name without
// its extension (cut at the first dot), all but the first character in lower case.
std::string ProgramTitleFromPath(std::string path);

}  // namespace quantilo::toolkit
