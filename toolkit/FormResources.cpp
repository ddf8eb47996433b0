// A form's fonts and pictures, each made once on first use.
#include "toolkit/FormResources.h"

#include "toolkit/Icons.h"

namespace quantilo::toolkit {

HFONT TFormResources::Font(const TFontDesign& design) {
    // A hit needs the same design address and the current resolution, so one design used at two
    // resolutions holds two fonts until FreeOtherResolutions.
    for (const TFont& font : FFonts)
        if (font.Design == &design && font.Dpi == FDpi) return font.Handle.Get();
    // The handle is read before the move, which leaves `made` holding nothing.
    TFontHandle made = CreateScaledFont(design, FDpi);
    const HFONT font = made.Get();
    FFonts.push_back({&design, FDpi, std::move(made)});
    return font;
}

HICON TFormResources::Picture(const char* resource, int size) {
    for (const TPicture& picture : FPictures)
        if (picture.Resource == resource && picture.Size == size) return picture.Handle.Get();
    TIconHandle loaded = LoadIconOfSize(resource, size);
    const HICON picture = loaded.Get();
    FPictures.push_back({resource, size, std::move(loaded)});
    return picture;
}

void TFormResources::FreeOtherResolutions() {
    // PlaceControls calls this once every control shows a font of FDpi, so the fonts of earlier
    // resolutions are freed here.
    std::erase_if(FFonts, [this](const TFont& font) { return font.Dpi != FDpi; });
}

void TFormResources::Clear() {
    FFonts.clear();
    FPictures.clear();
}

}  // namespace quantilo::toolkit
