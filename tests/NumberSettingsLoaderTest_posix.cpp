// The separators from the numeric category of the environment's locale.
// Needs the en_US, de_DE and fr_FR UTF-8 locales (tools/setup makes them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/NumberSettings.h"
#include "engine/NumberSettingsRules.h"

namespace quantilo {
namespace {

// Sets LC_ALL for a test case and puts the old value back after it.
class TLocaleEnvironment {
public:
    explicit TLocaleEnvironment(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) FOld = old;
        Set(locale);
    }
    ~TLocaleEnvironment() {
        if (FOld)
            setenv("LC_ALL", FOld->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    void Set(const char* locale) { setenv("LC_ALL", locale, 1); }
    TLocaleEnvironment(const TLocaleEnvironment&) = delete;
    TLocaleEnvironment& operator=(const TLocaleEnvironment&) = delete;

private:
    std::optional<std::string> FOld;
};

struct TLocaleCase {
    const char* Locale;
    char Decimal;
    char Thousands;
};

TEST(NumberSettingsLoader, SeparatorsByLocale) {
    const TLocaleCase cases[] = {
        {"en_US.UTF-8", '.', ','},
        {"de_DE.UTF-8", ',', '.'},
        {"C", '.', '\0'},             // no thousands separator: empty
        {"fr_FR.UTF-8", ',', '\0'},   // U+202F takes three bytes; the default "," is the decimal
        {"xx_NOWHERE.UTF-8", '.', '\0'},  // no such locale: the C locale's
    };
    for (const auto& c : cases) {
        const TLocaleEnvironment environment(c.Locale);
        NumberSettings = TNumberSettings{'?', '?'};
        LoadNumberSettings();
        EXPECT_EQ(NumberSettings.DecimalChar, c.Decimal) << c.Locale;
        EXPECT_EQ(NumberSettings.ThousandsChar, c.Thousands) << c.Locale;
    }
}

TEST(NumberSettingsLoader, RefreshReadsTheEnvironmentAgain) {
    TLocaleEnvironment environment("en_US.UTF-8");
    LoadNumberSettings();
    environment.Set("de_DE.UTF-8");
    RefreshNumberSettings();
    EXPECT_EQ(NumberSettings.DecimalChar, ',');
    EXPECT_EQ(NumberSettings.ThousandsChar, '.');
}

struct TRuleCase {
    std::optional<char> Thousands, Decimal;  // the regional values
    char WantThousands, WantDecimal;
};

TEST(NumberSettingsRules, FallbacksNeverMakeTheSeparatorsEqual) {
    const TRuleCase cases[] = {
        {'.', ',', '.', ','},
        {',', ',', ',', ','},                    // equal regional values stay
        {'\0', '\0', '\0', '.'},                 // empty thousands: none; empty decimal: "."
        {std::nullopt, std::nullopt, ',', '.'},  // both defaults
        {std::nullopt, ',', '\0', ','},          // the default "," would be the decimal
        {std::nullopt, ';', ',', ';'},
        {'.', std::nullopt, '\0', '.'},          // the default "." would be the thousands
        {'.', '\0', '\0', '.'},
        {',', std::nullopt, ',', '.'},
    };
    for (const auto& c : cases) {
        NumberSettings = TNumberSettings{'?', '?'};
        StoreSeparators(c.Thousands, c.Decimal);
        EXPECT_EQ(NumberSettings.ThousandsChar, c.WantThousands)
            << c.Thousands.value_or('-') << " " << c.Decimal.value_or('-');
        EXPECT_EQ(NumberSettings.DecimalChar, c.WantDecimal)
            << c.Thousands.value_or('-') << " " << c.Decimal.value_or('-');
    }
}

}  // namespace
}  // namespace quantilo
