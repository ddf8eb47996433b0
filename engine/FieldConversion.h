// What happens when the text of one of the four fields changes: the changed
// field is read, and its value written into the other three, or the field is
// marked as invalid.
#pragma once

#include <exception>
#include <optional>
#include <string_view>

#include "engine/Units.h"

namespace quantilo {

// A field's text. GetText's view holds until the text is next set; it is
// nullopt while the field holds a character that the fields' 8-bit character
// set lacks, which no reader accepts. SetText raises the field's change
// notification once, before it returns, when the text differs from the one
// held, and never otherwise.
class TTextField {
public:
    virtual std::optional<std::string_view> GetText() const = 0;
    virtual void SetText(std::string_view text) = 0;

protected:
    ~TTextField() = default;
};

// A field's error mark.
class TErrorMark {
public:
    virtual void SetVisible(bool visible) = 0;

protected:
    ~TErrorMark() = default;
};

// An amount whose product with 1,024 leaves the extended range.
class EOverflow : public std::exception {
public:
    const char* what() const noexcept override { return "Floating point overflow"; }
};

// The conversion between the fields. The owner sends each field's change
// notification to FieldChange, naming the field.
class TFieldConversion {
public:
    TFieldConversion(TTextField& bytesEdit, TTextField& kEdit, TTextField& mEdit,
                     TTextField& gEdit, TErrorMark& errorImage1, TErrorMark& errorImage2,
                     TErrorMark& errorImage3, TErrorMark& errorImage4);

    // The text of `source` changed: unless the conversion wrote it, it is
    // read by the field's entry syntax and the other three fields written,
    // or the field's error mark shown. Raises EOverflow, changing nothing,
    // when the amount in bytes leaves the extended range.
    void FieldChange(TSourceUnit source);

private:
    void UpdateFields(TSourceUnit source, long double bytes);

    TTextField* const FEdits[kUnitCount];
    TErrorMark* const FErrorImages[kUnitCount];
    bool FUpdating = false;
};

}  // namespace quantilo
