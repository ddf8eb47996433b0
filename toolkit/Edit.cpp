#include "toolkit/Edit.h"

#include <windowsx.h>

#include "toolkit/Form.h"
#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

TEdit::TEdit(TForm& owner, int id, TBounds design, const TFontDesign* font)
    : TControl(owner, id, design, font) {}

HWND TEdit::CreateWindowHandle(HWND parent, RECT bounds, HFONT) {
    HWND edit = CreateChild(parent, bounds, "EDIT", FText.c_str(),
                            WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE);
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);  // no limit beyond the control's own
    return edit;
}

void TEdit::SetText(const std::string& text) {
    if (text == FText) return;
    if (Handle() == nullptr) {
        FText = text;
        if (OnChange) OnChange(*this);
        return;
    }
    // The box raises EN_CHANGE before SetWindowTextA returns.
    FWriting = true;
    FText = text;
    const BOOL written = SetWindowTextA(Handle(), text.c_str());
    FWriting = false;
    Win32Check(written, "SetWindowTextA");
}

void TEdit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

void TEdit::Notify(WORD code) {
    switch (code) {
    case EN_CHANGE:
        TextChanged();
        break;
    case EN_SETFOCUS:
        FOwner.ControlFocused(*this);
        break;
    }
}

void TEdit::TextChanged() {
    if (!FWriting) {
        const int length = GetWindowTextLengthA(Handle());
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        text.resize(static_cast<std::size_t>(GetWindowTextA(Handle(), text.data(), length + 1)));
        FText = std::move(text);
    }
    if (OnChange) OnChange(*this);
}

// A key that OnKeyDown sets to 0 never reaches the box.
bool TEdit::KeyDown(WPARAM wParam) {
    WORD key = static_cast<WORD>(wParam);
    if (OnKeyDown) OnKeyDown(key);
    return key == 0;
}

// After the box has handled the release (it ends its own selection), a
// release inside the box after a press in it is a click.
void TEdit::LeftButtonUp(const MSG& message) {
    const bool pressedHere = FLeftPressed;
    FLeftPressed = false;
    RECT client;
    GetClientRect(Handle(), &client);
    const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    if (pressedHere && PtInRect(&client, point) && OnClick) OnClick(*this);
}

bool TEdit::PreprocessMessage(const MSG& message) {
    switch (message.message) {
    case WM_KEYDOWN:
        return KeyDown(message.wParam);
    case WM_LBUTTONDOWN:
        FLeftPressed = true;
        return false;
    case WM_LBUTTONDBLCLK:
        FLeftPressed = false;  // the box's own double-click selection stays
        return false;
    default:
        return false;
    }
}

void TEdit::MessageHandled(const MSG& message) {
    if (message.message == WM_LBUTTONUP) LeftButtonUp(message);
}

}  // namespace quantilo::toolkit
