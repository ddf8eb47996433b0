// FormatDisplayValue's text as a string, for comparing.
#pragma once

#include <string>

#include "engine/NumberText.h"

namespace quantilo {

inline std::string FormattedText(long double value, TDisplayDecimals decimals) {
    char buffer[kMaxDisplayLength];
    return std::string(FormatDisplayValue(value, decimals, buffer));
}

}  // namespace quantilo
