// A single-line edit box.
#pragma once

#include <functional>
#include <string>

#include "../engine/FieldConversion.h"
#include "Control.h"

namespace quantilo::toolkit {

// The virtual-key code of a key pressed; setting it to 0 consumes the key.
using TKeyEvent = std::function<void(WORD& key)>;

class TEdit final : public TControl, public TTextField {
public:
    TEdit(TForm& owner, int id, TBounds design, const TFontDesign* font);

    // Raised synchronously, once per real change of the text, whoever made it.
    std::function<void(TEdit& sender)> OnChange;
    // Raised when the left button is released inside the box after being
    // pressed in it; not for the second press of a double click.
    std::function<void(TEdit& sender)> OnClick;
    TKeyEvent OnKeyDown;

    std::string GetText() const override { return FText; }
    void SetText(const std::string& text) override;
    void SelectAll();

private:
    friend class TForm;
    HWND CreateWindowHandle(HWND parent, RECT bounds) override;
    // The box reports a change of its text (EN_CHANGE).
    void TextChanged();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleLeftButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT HandleKeyDown(WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam, UINT_PTR id, DWORD_PTR self);

    std::string FText;  // the text as last reported, so only real changes raise OnChange
    bool FLeftPressed = false;
};

}  // namespace quantilo::toolkit
