// The window's edit boxes and error pictures as the conversion sees them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/FieldConversion.h"
#include "toolkit/Control.h"
#include "toolkit/Edit.h"

namespace quantilo {

class TEditField final : public TTextField {
public:
    explicit TEditField(toolkit::TEdit& edit) : FEdit(edit) {}
    std::optional<std::string_view> GetText() const override {
        const auto& text = FEdit.Text();
        if (!text) return std::nullopt;
        return *text;
    }
    void SetText(std::string_view text) override { FEdit.SetText(std::string(text)); }

private:
    toolkit::TEdit& FEdit;
};

class TImageMark final : public TErrorMark {
public:
    explicit TImageMark(toolkit::TImage& image) : FImage(image) {}
    // A mark that appears is announced, away from the focus; one that stays
    // or goes is not.
    void SetVisible(bool visible) override {
        if (visible == FImage.Visible()) return;
        FImage.SetVisible(visible);
        if (visible) FImage.AnnounceLiveRegionChange();
    }

private:
    toolkit::TImage& FImage;
};

}  // namespace quantilo
