// The fonts and pictures a form's controls show: one of each design, shared
// by every control that shows it, made as the form's window is made and
// freed after the window.
#pragma once

#include <windows.h>

#include <vector>

#include "toolkit/HandleOwners.h"
#include "toolkit/TextMeasure.h"

namespace quantilo::toolkit {

// Designs and resource names are told apart by their addresses: they are
// the program's constants, which outlive every form.
class TFormResources {
public:
    TFormResources() = default;
    explicit TFormResources(int dpi) : FDpi(dpi) {}

    // The font of the design at the form's resolution, made on first use.
    HFONT Font(const TFontDesign& design);
    // The picture of an icon resource drawn for `size` pixels, loaded on first use.
    HICON Picture(const char* resource, int size);

private:
    struct TFont {
        const TFontDesign* Design;
        TFontHandle Handle;
    };
    struct TPicture {
        const char* Resource;
        int Size;
        TIconHandle Handle;
    };

    int FDpi = 96;
    std::vector<TFont> FFonts;
    std::vector<TPicture> FPictures;
};

}  // namespace quantilo::toolkit
