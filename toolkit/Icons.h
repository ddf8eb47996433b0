// Icons from the program's resources, each picture the one drawn for its size.
#pragma once

#include <windows.h>

#include "toolkit/HandleOwners.h"

namespace quantilo::toolkit {

// The picture of an icon resource drawn for `size` pixels, or the nearest.
TIconHandle LoadIconOfSize(const char* resource, int size);

// A window's pictures: the big one (Alt+Tab, task bar) and the title bar's.
struct TWindowIcons {
    TIconHandle Big;
    TIconHandle Small;
};
TWindowIcons LoadWindowIcons(const char* resource);

}  // namespace quantilo::toolkit
