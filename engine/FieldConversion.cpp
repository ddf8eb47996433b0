// The field conversion: a field's text read by its unit's entry syntax, and
// the byte value written into the other fields in their display form.
#include "engine/FieldConversion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/NumberText.h"

namespace quantilo {

namespace {

constexpr long double kBinaryFactor = 1024;
// x × 2^-10 is x ÷ 1,024 exactly as rounded, denormal results included: both
// are the exact quotient rounded once. A division takes several times longer.
constexpr long double kPerBinaryFactor = 1 / kBinaryFactor;

// Sets FUpdating for its lifetime and clears it on every way out.
class TUpdatingScope {
public:
    explicit TUpdatingScope(bool& updating) : FUpdating(updating) { FUpdating = true; }
    ~TUpdatingScope() { FUpdating = false; }
    TUpdatingScope(const TUpdatingScope&) = delete;
    TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
    bool& FUpdating;
};

// The text of the field `source` as a number of bytes, read by the field's
// entry syntax; nothing when the text is invalid.
std::optional<long double> ByteValueOf(TSourceUnit source, std::string_view text) {
    const TUnit& unit = UnitOf(source);
    if (unit.Syntax == TEntrySyntax::ByteCount) {
        const auto count = ReadByteCount(text);
        // Exact: every signed 64-bit integer is an extended value.
        if (count) return static_cast<long double>(*count);
        return std::nullopt;
    }
    const auto amount = ReadDecimalAmount(text);
    if (!amount) return std::nullopt;
    // One factor of 1,024 at a time. The processor's overflow trap stays
    // masked, so the result tells: a finite amount only becomes infinite by
    // overflowing.
    long double bytes = *amount;
    for (int power = 0; power < unit.PowerOf1024; ++power) bytes *= kBinaryFactor;
    if (std::isinf(bytes)) throw EOverflow();
    return bytes;
}

}  // namespace

TFieldConversion::TFieldConversion(std::span<TTextField* const, kUnitCount> fields,
                                   std::span<TErrorMark* const, kUnitCount> marks) {
    std::ranges::copy(fields, FFields.begin());
    std::ranges::copy(marks, FMarks.begin());
}

void TFieldConversion::FieldChange(TSourceUnit source) {
    // The program's own writes are no edits.
    if (FUpdating) return;
    // Read the text, or mark the field; a text with a character the fields'
    // character set lacks is none the readers take.
    const std::optional<std::string_view> text = Field(source).GetText();
    const std::optional<long double> bytes = text ? ByteValueOf(source, *text) : std::nullopt;
    if (!bytes) {
        Mark(source).SetVisible(true);
        return;
    }
    UpdateFields(source, *bytes);
}

void TFieldConversion::UpdateFields(TSourceUnit source, long double bytes) {
    // FUpdating is set while the fields are written, and cleared on every way out.
    const TUpdatingScope updating(FUpdating);
    // Every mark hidden, the source field's own included.
    for (TErrorMark* mark : FMarks) mark->SetVisible(false);
    // The other fields, in fixed order, each quotient from the byte value
    // itself, one division by 1,024 at a time.
    char text[kMaxDisplayLength];
    long double value = bytes;
    int power = 0;
    for (const TUnit& unit : kUnits) {
        for (; power < unit.PowerOf1024; ++power) value *= kPerBinaryFactor;
        if (unit.Unit != source) Field(unit.Unit).SetText(FormatDisplayValue(value, unit.Decimals, text));
    }
}

}  // namespace quantilo
