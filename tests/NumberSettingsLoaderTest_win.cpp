// The separators from the real locale services. Run with LANG=de_DE.UTF-8,
// whose own separators are "," and ".".
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AnsiText.h"
#include "engine/NumberSettings.h"
#include "tests/ImportPatch.h"

namespace quantilo {
namespace {

// Overrides one of the user's separators for a test case, the way the
// regional settings do (SetLocaleInfo writes HKCU\Control Panel\International),
// and puts the value seen before back after it.
class TRegionalOverride {
public:
    TRegionalOverride(LCTYPE item, const wchar_t* value) : FItem(item) {
        wchar_t old[16] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, item, old, 16);
        FOld = old;
        Set(value);
    }
    ~TRegionalOverride() { Set(FOld.c_str()); }
    void Set(const wchar_t* value) { EXPECT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, FItem, value)); }
    TRegionalOverride(const TRegionalOverride&) = delete;
    TRegionalOverride& operator=(const TRegionalOverride&) = delete;

private:
    LCTYPE FItem;
    std::wstring FOld;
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
    const TRegionalOverride decimal(LOCALE_SDECIMAL, L"/");
    const TRegionalOverride thousands(LOCALE_STHOUSAND, L"'");
    EXPECT_EQ(Refreshed(), (TSeparators{'/', '\''}));
}

TEST(NumberSettingsLoader, EmptyThousandsIsNulButEmptyDecimalTakesTheDefault) {
    {
        const TRegionalOverride thousands(LOCALE_STHOUSAND, L"");
        EXPECT_EQ(Refreshed(), (TSeparators{',', '\0'}));
    }
    {
        // The default "." would be the thousands separator too: no grouping.
        const TRegionalOverride decimal(LOCALE_SDECIMAL, L"");
        EXPECT_EQ(Refreshed(), (TSeparators{'.', '\0'}));
    }
}

TEST(NumberSettingsLoader, ALongValueTakesItsDefaultUnlessThatIsTheOtherSeparator) {
    {
        // The default "," is the decimal separator: no grouping instead.
        const TRegionalOverride thousands(LOCALE_STHOUSAND, L"..");
        EXPECT_EQ(Refreshed(), (TSeparators{',', '\0'}));
    }
    {
        const TRegionalOverride decimal(LOCALE_SDECIMAL, L"<>");
        EXPECT_EQ(Refreshed(), (TSeparators{'.', '\0'}));
    }
    {
        const TRegionalOverride decimal(LOCALE_SDECIMAL, L";");
        const TRegionalOverride thousands(LOCALE_STHOUSAND, L"..");
        EXPECT_EQ(Refreshed(), (TSeparators{';', ','}));
    }
}

struct TOutsideCase {
    const wchar_t* Thousands;
    const wchar_t* Decimal;
    TSeparators Expected;
};

// The ANSI code page here is Windows-1252, with a no-break space at 0xA0.
// GetLocaleInfoA would answer "?" for every character it lacks.
TEST(NumberSettingsLoader, SeparatorsTheCodePageLacksAreNeverAQuestionMark) {
    ASSERT_EQ(GetACP(), 1252u);
    const TOutsideCase cases[] = {
        // Held by the code page: taken as they are.
        {L"\u00A0", L",", {',', '\xA0'}},
        {L"\u2019", L".", {'.', '\x92'}},  // right single quotation mark
        // Spaces of other widths: the no-break space, in either role.
        {L"\u202F", L",", {',', '\xA0'}},
        {L"\u2009", L",", {',', '\xA0'}},
        {L"\u3000", L".", {'.', '\xA0'}},
        {L"'", L"\u2009", {'\xA0', '\''}},
        // Anything else takes its default, no grouping where that is the
        // other separator.
        {L"\u066C", L".", {'.', ','}},
        {L"\u066C", L",", {',', '\0'}},
        {L"\u2212", L".", {'.', ','}},  // "-" by best fit
        {L".", L"\u066B", {'.', '\0'}},
        {L"'", L"\uFF0E", {'.', '\''}},  // full-width full stop, "." by best fit
    };
    for (const auto& c : cases) {
        const TRegionalOverride thousands(LOCALE_STHOUSAND, c.Thousands);
        const TRegionalOverride decimal(LOCALE_SDECIMAL, c.Decimal);
        EXPECT_EQ(Refreshed(), c.Expected) << std::hex << static_cast<unsigned>(c.Thousands[0]) << " "
                                           << static_cast<unsigned>(c.Decimal[0]);
    }
}

TEST(NumberSettingsLoader, RefreshPicksUpAChangeMadeWhileRunning) {
    TRegionalOverride decimal(LOCALE_SDECIMAL, L";");
    EXPECT_EQ(Refreshed(), (TSeparators{';', '.'}));
    decimal.Set(L":");
    EXPECT_EQ(Refreshed(), (TSeparators{':', '.'}));
}

TEST(NumberSettingsLoader, LoadReadsTheThreadsLocaleAndRefreshTheUsers) {
    const TRegionalOverride decimal(LOCALE_SDECIMAL, L";");
    const LCID englishUS = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    ASSERT_TRUE(SetThreadLocale(englishUS));
    EXPECT_EQ(Loaded(), (TSeparators{'.', ','}));
    EXPECT_EQ(Refreshed(), (TSeparators{';', '.'}));
    EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
}

std::vector<LCTYPE> gQueried;
decltype(&GetLocaleInfoW) gGetLocaleInfoW = nullptr;

int WINAPI RecordingGetLocaleInfoW(LCID locale, LCTYPE item, LPWSTR data, int size) {
    gQueried.push_back(item);
    return gGetLocaleInfoW(locale, item, data, size);
}

TEST(NumberSettingsLoader, QueriesTheThousandsSeparatorBeforeTheDecimal) {
    const tests::TImportPatch patch("kernel32.dll", "GetLocaleInfoW",
                                    reinterpret_cast<const void*>(RecordingGetLocaleInfoW));
    ASSERT_TRUE(patch.Applied());
    gGetLocaleInfoW = patch.Original<int WINAPI(LCID, LCTYPE, LPWSTR, int)>();
    gQueried.clear();
    Loaded();
    EXPECT_EQ(gQueried, (std::vector<LCTYPE>{LOCALE_STHOUSAND, LOCALE_SDECIMAL}));
}

// A conversion that fails gives no text of NUL bytes: the box's reading
// raises a failure, a separator takes its default.
TEST(AnsiTextOf, AFailedConversionIsAFailureNeverAText) {
    const tests::TImportPatch patch("kernel32.dll", "WideCharToMultiByte",
                                    reinterpret_cast<const void*>(tests::FailingConversion));
    ASSERT_TRUE(patch.Applied());
    tests::gRealWideCharToMultiByte = patch.Original<int WINAPI(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL)>();
    try {
        const auto text = AnsiTextOf(L"1048576");
        ADD_FAILURE() << "read as " << text.value_or("nothing").size() << " bytes";
    } catch (const std::exception& failure) {
        EXPECT_STREQ(failure.what(), "WideCharToMultiByte failed");
    }
    // The user's own are "," and ".".
    EXPECT_EQ(Refreshed(), (TSeparators{'.', ','}));
}

}  // namespace
}  // namespace quantilo
