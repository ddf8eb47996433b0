// A single-line edit box: the text it shows, its change and click events,
// and the width its longest texts need.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Control.h"

namespace quantilo::toolkit {

// The virtual-key code of a key pressed; setting it to 0 consumes the key.
using TKeyEvent = std::function<void(WORD& key)>;

// How a box's UTF-16 text reads in the 8-bit character set of the program's
// texts: nothing when a character has no exact form there. The program's
// texts are not the window layer's, so the layer above says.
using TTextReading = std::optional<std::string> (*)(std::wstring_view shown);

// The box is the system's own, unsubclassed: what it adds sees the posted
// input in the message loop and the notifications the box sends its form.
class TEdit final : public TControl {
public:
    TEdit(TControlOwner& owner, int id, TBounds design, const TFontDesign* font, TTextReading reading);

    // Raised synchronously for every edit the box reports, even one that
    // leaves the text as it was, and for every write of a new text by SetText.
    std::function<void(TEdit& sender)> OnChange;
    // Raised when the left button is released inside the box after being
    // pressed in it; not for the second press of a double click.
    std::function<void(TEdit& sender)> OnClick;
    TKeyEvent OnKeyDown;

    // The longest texts the program writes into the box, which it must show
    // whole; a digit in them stands for any digit. The form widens the box
    // to fit them when it lays it out.
    std::vector<std::string> WidestTexts;
    // A box with widest texts fits the text area that shows them whole in
    // `font`, with the caret after them.
    TLayoutItem LayoutItem(TTextMeasure& measure, HFONT font) const override;
    // The width of the box's text area: its client area less its margins.
    int TextAreaWidth() const;

    // The text as written, or as the reading gave it; nullopt while the box
    // shows a character that has no exact form in the program's texts, or
    // what it shows is not known: after a write it failed to take or an
    // edit it failed to read, until the next write or edit.
    const std::optional<std::string>& Text() const { return FText; }
    void SetText(const std::string& text);
    void SelectAll();

private:
    HWND CreateWindowHandle(const TControlMaking& making) override;
    void Notify(WORD code) override;
    bool PreprocessMessage(const MSG& message) override;
    void MessageHandled(const MSG& message) override;
    void TextChanged();
    void ShowFromTheStartIfItFits(std::wstring_view shown);
    HFONT Font() const;
    bool KeyDown(WPARAM wParam);
    void LeftButtonUp(const MSG& message);

    const TTextReading FReading;
    std::optional<std::string> FText = std::string();  // as last reported or written
    bool FWriting = false;  // SetText's own write: its text is known, not read back
    bool FLeftPressed = false;
};

}  // namespace quantilo::toolkit
