// A single-line edit box.
#pragma once

#include <functional>
#include <string>

#include "Control.h"

namespace quantilo::toolkit {

// The virtual-key code of a key pressed; setting it to 0 consumes the key.
using TKeyEvent = std::function<void(WORD& key)>;

class TEdit final : public TControl {
public:
    TEdit(TForm& owner, int id, TBounds design, const TFontDesign* font);
    ~TEdit() override;

    // Raised synchronously, once per real change of the text, whoever made it.
    std::function<void(TEdit& sender)> OnChange;
    // Raised when the left button is released inside the box after being
    // pressed in it; not for the second press of a double click.
    std::function<void(TEdit& sender)> OnClick;
    TKeyEvent OnKeyDown;

    const std::string& Text() const { return FText; }
    void SetText(const std::string& text);
    void SelectAll();

private:
    HWND CreateWindowHandle(HWND parent, RECT bounds) override;
    void Notify(WORD code) override;
    void TextChanged();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleLeftButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT HandleKeyDown(WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam, UINT_PTR id, DWORD_PTR self) noexcept;

    std::string FText;  // the text as last reported, so only real changes raise OnChange
    bool FWriting = false;  // SetText's own write: its text is known, not read back
    bool FLeftPressed = false;
};

}  // namespace quantilo::toolkit
