#include "engine/NumberSettings.h"

#include "engine/NumberSettingsRules.h"

namespace quantilo {

TNumberSettings NumberSettings;

void StoreThousandsChar(std::optional<char> regional) {
    NumberSettings.ThousandsChar = regional.value_or(TNumberSettings::kDefaultThousandsChar);
}

void StoreDecimalChar(std::optional<char> regional) {
    // An empty decimal separator would run the whole and fraction digits
    // together (1.5 shown as 150), so it falls back like a failed query.
    NumberSettings.DecimalChar = regional && *regional != '\0'
                                     ? *regional
                                     : TNumberSettings::kDefaultDecimalChar;
}

}  // namespace quantilo
