// The separators from the real locale services. Run with LANG=de_DE.UTF-8,
// whose own separators are "," and ".".
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/NumberSettings.h"

namespace quantilo {
namespace {

// Overrides one of the user's separators for a test case, the way the
// regional settings do (SetLocaleInfoA writes HKCU\Control Panel\International),
// and puts the value seen before back after it.
class TRegionalOverride {
public:
    TRegionalOverride(LCTYPE item, const char* value) : FItem(item) {
        char old[16] = {};
        GetLocaleInfoA(LOCALE_USER_DEFAULT, item, old, sizeof old);
        FOld = old;
        Set(value);
    }
    ~TRegionalOverride() { Set(FOld.c_str()); }
    void Set(const char* value) { EXPECT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, FItem, value)); }
    TRegionalOverride(const TRegionalOverride&) = delete;
    TRegionalOverride& operator=(const TRegionalOverride&) = delete;

private:
    LCTYPE FItem;
    std::string FOld;
};

struct TSeparators {
    char Decimal;
    char Thousands;
    bool operator==(const TSeparators&) const = default;
};

TSeparators Loaded() {
    NumberSettings = TNumberSettings{'?', '?'};
    LoadNumberSettings();
    return {NumberSettings.DecimalChar, NumberSettings.ThousandsChar};
}

TSeparators Refreshed() {
    NumberSettings = TNumberSettings{'?', '?'};
    RefreshNumberSettings();
    return {NumberSettings.DecimalChar, NumberSettings.ThousandsChar};
}

TEST(NumberSettingsLoader, TakesTheUserLocalesOwnSeparators) {
    EXPECT_EQ(Refreshed(), (TSeparators{',', '.'}));
}

TEST(NumberSettingsLoader, OneCharacterOverridesAreTaken) {
    const TRegionalOverride decimal(LOCALE_SDECIMAL, "/");
    const TRegionalOverride thousands(LOCALE_STHOUSAND, "'");
    EXPECT_EQ(Refreshed(), (TSeparators{'/', '\''}));
}

TEST(NumberSettingsLoader, EmptyThousandsIsNulButEmptyDecimalTakesTheDefault) {
    {
        const TRegionalOverride thousands(LOCALE_STHOUSAND, "");
        EXPECT_EQ(Refreshed(), (TSeparators{',', '\0'}));
    }
    {
        // The default "." would be the thousands separator too: no grouping.
        const TRegionalOverride decimal(LOCALE_SDECIMAL, "");
        EXPECT_EQ(Refreshed(), (TSeparators{'.', '\0'}));
    }
}

TEST(NumberSettingsLoader, ALongValueTakesItsDefaultUnlessThatIsTheOtherSeparator) {
    {
        // The default "," is the decimal separator: no grouping instead.
        const TRegionalOverride thousands(LOCALE_STHOUSAND, "..");
        EXPECT_EQ(Refreshed(), (TSeparators{',', '\0'}));
    }
    {
        const TRegionalOverride decimal(LOCALE_SDECIMAL, "<>");
        EXPECT_EQ(Refreshed(), (TSeparators{'.', '\0'}));
    }
    {
        const TRegionalOverride decimal(LOCALE_SDECIMAL, ";");
        const TRegionalOverride thousands(LOCALE_STHOUSAND, "..");
        EXPECT_EQ(Refreshed(), (TSeparators{';', ','}));
    }
}

TEST(NumberSettingsLoader, Utf8SeparatorsAreAsciiOnly) {
    const TRegionalOverride decimal(LOCALE_SDECIMAL, ",");
    {
        // A no-break space is one byte in the ANSI code page, two in UTF-8.
        const TRegionalOverride thousands(LOCALE_STHOUSAND, "\xA0");
        EXPECT_EQ(Refreshed(), (TSeparators{',', '\xA0'}));
        NumberSettings = TNumberSettings{'?', '?'};
        LoadUtf8NumberSettings();
        EXPECT_EQ((TSeparators{NumberSettings.DecimalChar, NumberSettings.ThousandsChar}),
                  (TSeparators{',', '\0'}));
    }
    const TRegionalOverride thousands(LOCALE_STHOUSAND, "'");
    NumberSettings = TNumberSettings{'?', '?'};
    LoadUtf8NumberSettings();
    EXPECT_EQ((TSeparators{NumberSettings.DecimalChar, NumberSettings.ThousandsChar}),
              (TSeparators{',', '\''}));
}

TEST(NumberSettingsLoader, RefreshPicksUpAChangeMadeWhileRunning) {
    TRegionalOverride decimal(LOCALE_SDECIMAL, ";");
    EXPECT_EQ(Refreshed(), (TSeparators{';', '.'}));
    decimal.Set(":");
    EXPECT_EQ(Refreshed(), (TSeparators{':', '.'}));
}

TEST(NumberSettingsLoader, LoadReadsTheThreadsLocaleAndRefreshTheUsers) {
    const TRegionalOverride decimal(LOCALE_SDECIMAL, ";");
    const LCID englishUS = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    ASSERT_TRUE(SetThreadLocale(englishUS));
    EXPECT_EQ(Loaded(), (TSeparators{'.', ','}));
    EXPECT_EQ(Refreshed(), (TSeparators{';', '.'}));
    EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
}

}  // namespace
}  // namespace quantilo
