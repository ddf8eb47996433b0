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
#include "toolkit/HandleOwners.h"
#include "toolkit/Icons.h"
#include "toolkit/Window.h"

namespace quantilo::toolkit {

// The application object owns its forms. They lose their windows at
// Terminate but are destroyed only with the application object, which is
// never destroyed inside a window procedure: so no object goes while its
// procedure is on the stack. The end of a session terminates from inside one
// and ends the process before it returns.
class TApplication final : public TFormOwner {
public:
    // The class of the application window, by which other programs and a
    // second start find it.
    static constexpr const char* kClassName = "TApplication";

    // Derives the title from the program file's name and creates the
    // application window, hidden. `resetFloatingPoint` puts the program's
    // floating-point settings back; it runs after each window is created
    // and before each failure is shown.
    TApplication(int showCommand, const char* iconResource, void (*resetFloatingPoint)());
    ~TApplication() override;

    // Raised by a settings broadcast (WM_WININICHANGE), and by the message a
    // new task bar sends, each before the application window's ordinary
    // handling of it.
    std::function<void()> OnSettingChange;
    std::function<void()> OnTaskbarCreated;
    // Sees every message to the application window first; a result given
    // is the message's answer, and the window's own handling is skipped.
    std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)> OnMessage;

    // Constructs the form, owned by this object, and runs its OnCreate, after
    // which its window exists, hidden. The first form created is the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& form) {
        auto created = std::make_unique<TFormClass>(*this);
        form = created.get();
        FForms.push_back(std::move(created));
        if (FMainForm == nullptr) FMainForm = form;
        form->RunCreate();
    }

    // Shows the main form as the launcher asked, then handles messages
    // until WM_QUIT. A failure to take the next message is raised.
    void Run();
    // The end of the run: hides and destroys the forms' windows, the last
    // created first, each running its OnDestroy, then the application window.
    void Terminate();

    // The program's icon, which every window of the program shows.
    const TWindowIcons& Icons() const override { return FIcons; }
    UINT TaskbarCreatedMessage() const { return FTaskbarCreated; }

    // Shows a failure in a message box captioned with the title, owned by the
    // program's active window. It needs no memory of its own.
    void ReportFailure(const std::exception& failure) noexcept;
    // While a failure box is up, the window that owns it must stay as it is.
    bool ShowingFailure() const { return FFailureBoxes > 0; }

    // Shows the main form as a press on its icon would, out of the
    // minimised state too, and brings it to the front.
    void BringMainFormToFront();

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The task-bar button is there exactly while the main form is shown.
    void FormVisibilityChanged(const TForm& form, bool visible) override;
    // Closing the main form ends the message loop.
    void FormClosed(const TForm& form) override;
    void ShowMainForm();
    TForm* FormOf(HWND window) const;
    void HandleMessage(MSG& message);
    LRESULT HandleSysCommand(WPARAM wParam, LPARAM lParam);
    LRESULT HandleEndSession(WPARAM wParam, LPARAM lParam);
    LRESULT HandleSetFocus();
    LRESULT HandleClose();
    static void Raise(const std::function<void()>& event);

    const int FShowCommand;
    const std::string FTitle;
    TWindowIcons FIcons;
    TWindowClass FClass;
    TWindowHandle FWindow;
    UINT FTaskbarCreated = 0;
    std::vector<std::unique_ptr<TForm>> FForms;
    TForm* FMainForm = nullptr;
    int FFailureBoxes = 0;
};

// A failure's message as shown, held in the record itself, so that
// reporting needs no memory: a "." appended unless it ends in "." or a
// character of lower code (a space, "!", ")", "-"); a longer message is cut.
struct TFailureText {
    char Text[256];
};
TFailureText FailureText(const char* message) noexcept;

// The full path of the program file.
std::string ProgramFilePath();

// The program title for a program file's full path: the file name without
// its extension (cut at the first dot), all but the first character in lower case.
std::string ProgramTitleFromPath(std::string path);

}  // namespace quantilo::toolkit
