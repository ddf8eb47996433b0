// The separators from the numeric category of the environment's locale.
#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "engine/NumberSettings.h"
#include "engine/NumberSettingsRules.h"

namespace quantilo {

namespace {

// A value of one byte is that character; a longer one, a multi-byte
// character included (U+202F in fr_FR.UTF-8), cannot be a separator of the
// fields' 8-bit texts.
std::optional<char> SeparatorFrom(const char* value) {
    if (value == nullptr) return std::nullopt;
    switch (std::strlen(value)) {
    case 0: return '\0';
    case 1: return value[0];
    default: return std::nullopt;
    }
}

}  // namespace

// The numeric category of the user's environment (LC_ALL, LC_NUMERIC, LANG).
void LoadNumberSettings() {
    const locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    // A locale that cannot be loaded leaves the C locale, as with every
    // program: "." and no grouping.
    if (locale == static_cast<locale_t>(0)) {
        StoreSeparators('\0', '.');
        return;
    }
    StoreSeparators(SeparatorFrom(nl_langinfo_l(THOUSEP, locale)),
                    SeparatorFrom(nl_langinfo_l(RADIXCHAR, locale)));
    freelocale(locale);
}

// The environment is read anew on every load.
void RefreshNumberSettings() { LoadNumberSettings(); }

}  // namespace quantilo
