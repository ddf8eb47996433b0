#include "toolkit/Icons.h"

#include "toolkit/Win32Error.h"

namespace quantilo::toolkit {

TIconHandle LoadIconOfSize(const char* resource, int size) {
    return TIconHandle(static_cast<HICON>(Win32Check(
        LoadImageA(GetModuleHandleA(nullptr), resource, IMAGE_ICON, size, size, LR_DEFAULTCOLOR),
        "LoadImageA")));
}

TWindowIcons LoadWindowIcons(const char* resource) {
    return {LoadIconOfSize(resource, GetSystemMetrics(SM_CXICON)),
            LoadIconOfSize(resource, GetSystemMetrics(SM_CXSMICON))};
}

void TWindowIcons::SetTo(HWND window) const {
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Big.Get()));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Small.Get()));
}

}  // namespace quantilo::toolkit
