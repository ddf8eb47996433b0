// Icons loaded from the program's resources at the size they are drawn.
#include "toolkit/Icons.h"

#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

TIconHandle LoadIconOfSize(const char* resource, int size) {
    return TIconHandle(static_cast<HICON>(Win32Check(
        LoadImageA(ProgramInstance(), resource, IMAGE_ICON, size, size, LR_DEFAULTCOLOR),
        "LoadImageA")));
}

TWindowIcons LoadWindowIcons(const char* resource) {
    return {LoadIconOfSize(resource, GetSystemMetrics(SM_CXICON)),
            LoadIconOfSize(resource, GetSystemMetrics(SM_CXSMICON))};
}

}  // namespace quantilo::toolkit
