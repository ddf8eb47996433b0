// The edit box: its window, the text it reports and is written, and the
// clicks and keys it raises events for.
#include "toolkit/Edit.h"

#include <windowsx.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

TEdit::TEdit(TControlOwner& owner, int id, TBounds design, const TFontDesign* font,
             TTextReading reading)
    : TControl(owner, id, design, font), FReading(reading) {}

HWND TEdit::CreateWindowHandle(const TControlMaking& making) {
    HWND edit = CreateChild(making.Parent, making.Bounds, "EDIT", FText ? FText->c_str() : "",
                            WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE);
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);  // no limit beyond the control's own
    return edit;
}

namespace {

// The caret after the last character takes a pixel column of its own.
constexpr int kCaretWidth = 1;

}  // namespace

HFONT TEdit::Font() const { return reinterpret_cast<HFONT>(SendMessageA(Handle(), WM_GETFONT, 0, 0)); }

TLayoutItem TEdit::LayoutItem(TTextMeasure& measure, HFONT font) const {
    if (WidestTexts.empty()) return TControl::LayoutItem(measure, font);
    return {Design(), TPlacement::FitTexts, measure.WidestNumberWidth(font, WidestTexts) + kCaretWidth};
}

// EM_GETRECT answers nothing: a rectangle left as it was is no answer.
int TEdit::TextAreaWidth() const {
    RECT area{0, 0, -1, 0};
    SendMessageA(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    if (area.right < area.left) RaiseFailedCall("SendMessageA(EM_GETRECT)");
    return area.right - area.left;
}

void TEdit::SetText(const std::string& text) {
    if (text == FText) return;
    if (Handle() == nullptr) {
        FText = text;
        if (OnChange) OnChange(*this);
        return;
    }
    // The box raises EN_CHANGE before SetWindowTextA returns, and OnChange
    // reads the new text then. Once the write failed, what the box shows is
    // not known, and no later write is taken for one already made.
    FWriting = true;
    FText = text;
    const BOOL written = SetWindowTextA(Handle(), text.c_str());
    FWriting = false;
    if (written) return;
    FText.reset();
    RaiseLastWin32Error("SetWindowTextA");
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
        // The box shows a new text: until it is read, what it shows is not
        // known, and a reading that fails leaves it so.
        FText.reset();
        // Both calls answer 0 for an empty text too: only an error code
        // tells a failure.
        SetLastError(ERROR_SUCCESS);
        const int length = GetWindowTextLengthW(Handle());
        if (length == 0 && GetLastError() != ERROR_SUCCESS) RaiseLastWin32Error("GetWindowTextLengthW");
        std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
        const int read = GetWindowTextW(Handle(), buffer.data(), length + 1);
        if (read == 0 && length > 0) RaiseLastWin32Error("GetWindowTextW");
        const std::wstring_view shown(buffer.data(), static_cast<std::size_t>(read));
        FText = FReading(shown);
        // Before OnChange, whose failure may end the notification.
        ShowFromTheStartIfItFits(shown);
    }
    if (OnChange) OnChange(*this);
}

// A text that fits is seen from its first character, as a plain edit box
// shows it. The system's box scrolls only to keep the caret in view, so a
// short text replacing a long one scrolled by a few characters stayed
// scrolled, and showed nothing of itself. A caret put at the start scrolls
// back; the caret then goes back where the edit left it.
void TEdit::ShowFromTheStartIfItFits(std::wstring_view shown) {
    if (SendMessageA(Handle(), EM_GETFIRSTVISIBLELINE, 0, 0) == 0) return;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start != end) return;
    // Every character takes a pixel at least: a long paste is not measured.
    const int area = TextAreaWidth();
    if (shown.size() + kCaretWidth > static_cast<std::size_t>(area)) return;
    if (TTextMeasure().TextWidth(Font(), shown) + kCaretWidth > area) return;
    SendMessageA(Handle(), EM_SETSEL, 0, 0);
    SendMessageA(Handle(), EM_SETSEL, start, end);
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
    if (!pressedHere) return;
    RECT client;
    Win32Check(GetClientRect(Handle(), &client), "GetClientRect");
    const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    if (PtInRect(&client, point) && OnClick) OnClick(*this);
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
