#include "Edit.h"

#include <commctrl.h>
#include <windowsx.h>

#include "Form.h"
#include "Win32Error.h"
#include "Window.h"

namespace quantilo::toolkit {

TEdit::TEdit(TForm& owner, int id, TBounds design, const TFontDesign* font)
    : TControl(owner, id, design, font) {}

TEdit::~TEdit() {
    if (Handle()) RemoveWindowSubclass(Handle(), SubclassProc, 0);
}

HWND TEdit::CreateWindowHandle(HWND parent, RECT bounds) {
    HWND edit = CreateChild(parent, bounds, "EDIT", FText.c_str(),
                            WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE);
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);  // no limit beyond the control's own
    Win32Check(SetWindowSubclass(edit, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this)),
               "SetWindowSubclass");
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
    if (code == EN_CHANGE) TextChanged();
}

void TEdit::TextChanged() {
    if (!FWriting) {
        const int length = GetWindowTextLengthA(Handle());
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        text.resize(static_cast<std::size_t>(GetWindowTextA(Handle(), text.data(), length + 1)));
        if (text == FText) return;
        FText = std::move(text);
    }
    if (OnChange) OnChange(*this);
}

LRESULT TEdit::HandleLeftButtonUp(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefSubclassProc(Handle(), WM_LBUTTONUP, wParam, lParam);
    const bool pressedHere = FLeftPressed;
    FLeftPressed = false;
    RECT client;
    GetClientRect(Handle(), &client);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (pressedHere && PtInRect(&client, point) && OnClick) OnClick(*this);
    return result;
}

LRESULT TEdit::HandleKeyDown(WPARAM wParam, LPARAM lParam) {
    WORD key = static_cast<WORD>(wParam);
    if (OnKeyDown) OnKeyDown(key);
    if (key == 0) return 0;
    return DefSubclassProc(Handle(), WM_KEYDOWN, key, lParam);
}

LRESULT TEdit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        FLeftPressed = true;
        break;
    case WM_LBUTTONDBLCLK:
        FLeftPressed = false;  // the box's own double-click selection stays
        break;
    case WM_LBUTTONUP:
        return HandleLeftButtonUp(wParam, lParam);
    case WM_KEYDOWN:
        return HandleKeyDown(wParam, lParam);
    case WM_SETFOCUS:
        FOwner.ControlFocused(*this);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(Handle(), SubclassProc, 0);
        break;
    }
    return DefSubclassProc(Handle(), message, wParam, lParam);
}

LRESULT CALLBACK TEdit::SubclassProc(HWND, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR self) noexcept {
    try {
        return reinterpret_cast<TEdit*>(self)->HandleMessage(message, wParam, lParam);
    } catch (...) {
        ReportCurrentFailure();
        return 0;
    }
}

}  // namespace quantilo::toolkit
