// What happens when the text of one of the fields, one per unit, changes: the
// changed field is read, and its value written into the others, or the field
// is marked as invalid.
#pragma once

#include <array>
#include <exception>
#include <optional>
#include <span>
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
    // A field and its mark for each unit, in the table's order: an array of
    // another length, one unit short, is no argument.
    TFieldConversion(std::span<TTextField* const, kUnitCount> fields,
                     std::span<TErrorMark* const, kUnitCount> marks);

    // The text of `source` changed: unless the conversion wrote it, it is
    // read by the field's entry syntax and the other fields written, or the
    // field's error mark shown. Raises EOverflow, changing nothing, when the
    // amount in bytes leaves the extended range.
    void FieldChange(TSourceUnit source);

private:
    void UpdateFields(TSourceUnit source, long double bytes);

    TTextField& Field(TSourceUnit unit) const { return *FFields[RowOf(unit)]; }
    TErrorMark& Mark(TSourceUnit unit) const { return *FMarks[RowOf(unit)]; }

    std::array<TTextField*, kUnitCount> FFields;
    std::array<TErrorMark*, kUnitCount> FMarks;
    bool FUpdating = false;
};

}  // namespace quantilo
