#include "Application.h"

namespace quantilo::toolkit {

TApplication Application;

std::string ProgramTitleFromPath(std::string path) {
    // 1. to 3. The file name, cut at its first dot.
    const std::size_t slash = path.find_last_of('\\');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    title = title.substr(0, title.find('.'));
    // 4. All but the first character in lower case.
    if (title.size() > 1) CharLowerA(title.data() + 1);
    return title;
}

std::string FailureText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

void TApplication::Initialize() {
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    FTitle = ProgramTitleFromPath(path);
}

void TApplication::Run() {
    FMainForm->SetVisible(true);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        try {
            TForm* form = TForm::FromHandle(GetAncestor(message.hwnd, GA_ROOT));
            if (form && form->PreprocessMessage(message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } catch (const std::exception& failure) {
            ReportFailure(failure);
        }
    }
}

void TApplication::Terminate() {
    if (FMainForm == nullptr) return;
    FMainForm->SetVisible(false);
    FMainForm->DestroyHandle();  // OnDestroy runs while the whole form still exists
    delete FMainForm;
    FMainForm = nullptr;
}

void TApplication::ReportFailure(const std::exception& failure) const {
    const std::string text = FailureText(failure.what());
    HWND owner = GetActiveWindow();
    if (owner == nullptr && FMainForm && FMainForm->HandleAllocated()) owner = FMainForm->Handle();
    MessageBoxA(owner, text.c_str(), FTitle.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace quantilo::toolkit
