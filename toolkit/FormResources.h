// The fonts and pictures a form's controls show: one of each design, shared
// by every control that shows it, made as the form's window is made or laid
// out afresh, and freed after the window or once no control shows it.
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
    // The font of the design at the form's resolution, made on first use.
    HFONT Font(const TFontDesign& design);
    // The picture of an icon resource drawn for `size` pixels, loaded on first use.
    HICON Picture(const char* resource, int size);

    // Fonts are made for `dpi` from now on; those of the last resolution
    // stay until FreeOtherResolutions, while controls still show them.
    // Pictures are of their design's size at every resolution, and stay.
    void SetDpi(int dpi) { FDpi = dpi; }
    void FreeOtherResolutions();
    void Clear();

private:
    struct TFont {
        const TFontDesign* Design;
        int Dpi;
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
