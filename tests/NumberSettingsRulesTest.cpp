// What a regional separator becomes in the fields' 8-bit texts, on two
// character sets: one with a no-break space (as Windows-1252) and ASCII.
#include <gtest/gtest.h>

#include <optional>

#include "engine/NumberSettingsRules.h"
#include "engine/UnicodeSpaces.h"

namespace quantilo {
namespace {

// The few characters of Windows-1252 beyond ASCII that the cases use.
std::optional<char> InWindows1252(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    switch (c) {
    case 0x00A0: return '\xA0';  // no-break space
    case 0x00E9: return '\xE9';  // é
    case 0x2019: return '\x92';  // right single quotation mark
    default: return std::nullopt;
    }
}

std::optional<char> InAscii(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    return std::nullopt;
}

struct TSeparatorCase {
    char32_t Separator;
    std::optional<char> With1252;
    std::optional<char> WithAscii;
};

TEST(SeparatorInTexts, HeldCharactersStaySpacesBecomeTheNoBreakSpaceOthersNothing) {
    const TSeparatorCase cases[] = {
        {U'.', '.', '.'},
        {U' ', ' ', ' '},
        {U'\'', '\'', '\''},
        {0x00E9, '\xE9', std::nullopt},
        {0x2019, '\x92', std::nullopt},
        {0x00A0, '\xA0', ' '},
        // Spaces of every width, the set's no-break space where it has one.
        {0x202F, '\xA0', ' '},
        {0x2009, '\xA0', ' '},
        {0x2007, '\xA0', ' '},
        {0x200A, '\xA0', ' '},
        {0x3000, '\xA0', ' '},
        {0x1680, '\xA0', ' '},
        // Other characters, and what only looks like a space, take the default.
        {0x066B, std::nullopt, std::nullopt},  // Arabic decimal separator
        {0x066C, std::nullopt, std::nullopt},  // Arabic thousands separator
        {0x2212, std::nullopt, std::nullopt},  // minus sign, "-" by best fit
        {0xFF0C, std::nullopt, std::nullopt},  // full-width comma
        {0x00B7, std::nullopt, std::nullopt},  // middle dot
        {0x200B, std::nullopt, std::nullopt},  // zero width space, a format character
        {0x180E, std::nullopt, std::nullopt},  // Mongolian vowel separator, no space since Unicode 6.3
        {0xFEFF, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SeparatorInTexts(c.Separator, InWindows1252), c.With1252) << std::hex << static_cast<unsigned>(c.Separator);
        EXPECT_EQ(SeparatorInTexts(c.Separator, InAscii), c.WithAscii) << std::hex << static_cast<unsigned>(c.Separator);
    }
}

// The table itself is checked against Python's Unicode database by the
// test unicode_spaces_table; here the lookup over it.
TEST(IsUnicodeSpace, EveryEntryAndNothingBetween) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        bool listed = false;
        for (char32_t space : kUnicodeSpaces) listed = listed || space == c;
        ASSERT_EQ(IsUnicodeSpace(c), listed) << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace quantilo
