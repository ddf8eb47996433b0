#include "engine/NumberSettings.h"

#include "engine/NumberSettingsRules.h"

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

}  // namespace quantilo
