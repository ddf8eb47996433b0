// Sets the process-wide separators for one test and puts the old ones back.
#pragma once

#include "engine/NumberSettings.h"

namespace quantilo {

class TNumberSettingsScope {
public:
    TNumberSettingsScope(char decimalChar, char thousandsChar) : FSaved(NumberSettings) {
        NumberSettings.DecimalChar = decimalChar;
        NumberSettings.ThousandsChar = thousandsChar;
    }
    ~TNumberSettingsScope() { NumberSettings = FSaved; }
    TNumberSettingsScope(const TNumberSettingsScope&) = delete;
    TNumberSettingsScope& operator=(const TNumberSettingsScope&) = delete;

private:
    TNumberSettings FSaved;
};

}  // namespace quantilo
