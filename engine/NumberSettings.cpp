// The process-wide separators and the rules by which the loaders turn the
// regional values into them.
#include "engine/NumberSettings.h"

#include <algorithm>
#include <iterator>

#include "engine/NumberSettingsRules.h"
#include "engine/UnicodeSpaces.h"

namespace quantilo {

TNumberSettings NumberSettings;

void StoreSeparators(std::optional<char> thousands, std::optional<char> decimal) {
    // An empty decimal separator would run the whole and fraction digits
    // together (1.5 shown as 150), so it falls back like a failed query.
    const bool regionalDecimal = decimal && *decimal != '\0';
    NumberSettings.DecimalChar = regionalDecimal ? *decimal : TNumberSettings::kDefaultDecimalChar;
    NumberSettings.ThousandsChar = thousands.value_or(TNumberSettings::kDefaultThousandsChar);
    // A default equal to the other separator would make grouped numbers read
    // as fractions (1,536,00): rather no grouping. Two equal regional values
    // are the user's choice and stay.
    const bool fellBack = !thousands || !regionalDecimal;
    if (fellBack && NumberSettings.ThousandsChar == NumberSettings.DecimalChar)
        NumberSettings.ThousandsChar = '\0';
}

bool IsUnicodeSpace(char32_t character) {
    return std::binary_search(std::begin(kUnicodeSpaces), std::end(kUnicodeSpaces), character);
}

std::optional<char> SeparatorInTexts(char32_t separator, TByteInTexts byteInTexts) {
    if (const auto byte = byteInTexts(separator)) return byte;
    // "?" for a narrow space would be a separator no one chose; a space of
    // another width still groups the digits as the user asked.
    if (!IsUnicodeSpace(separator)) return std::nullopt;
    constexpr char32_t kNoBreakSpace = 0x00A0;
    return byteInTexts(kNoBreakSpace).value_or(' ');
}

}  // namespace quantilo
