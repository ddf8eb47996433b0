// A field and a mark per unit held in memory, for converting without a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/FieldConversion.h"

namespace quantilo {

class TMemoryField final : public TTextField {
public:
    std::function<void()> OnChange;

    std::optional<std::string_view> GetText() const override { return FText; }
    const std::string& Text() const { return FText; }
    // Empty again, without a change notification.
    void Clear() { FText.clear(); }
    void SetText(std::string_view text) override {
        if (text == FText) return;
        FText = text;
        if (OnChange) OnChange();
    }

private:
    std::string FText;
};

class TMemoryMark final : public TErrorMark {
public:
    bool Visible = false;
    void SetVisible(bool visible) override { Visible = visible; }
};

// The fields wired to a conversion, as a window would wire its edit boxes.
class TMemoryFieldSet {
public:
    TMemoryField Fields[kUnitCount];
    TMemoryMark Marks[kUnitCount];
    TFieldConversion Conversion{
        PerUnit([this](const TUnit& unit) -> TTextField* { return &Field(unit.Unit); }),
        PerUnit([this](const TUnit& unit) -> TErrorMark* { return &Mark(unit.Unit); })};

    TMemoryFieldSet() {
        for (const TUnit& unit : kUnits)
            Field(unit.Unit).OnChange = [this, source = unit.Unit] { Conversion.FieldChange(source); };
    }
    TMemoryFieldSet(const TMemoryFieldSet&) = delete;
    TMemoryFieldSet& operator=(const TMemoryFieldSet&) = delete;

    // Empty fields and hidden marks, as before the first entry.
    void Clear() {
        for (TMemoryField& field : Fields) field.Clear();
        for (TMemoryMark& mark : Marks) mark.Visible = false;
    }

    TMemoryField& Field(TSourceUnit unit) { return Fields[RowOf(unit)]; }
    TMemoryMark& Mark(TSourceUnit unit) { return Marks[RowOf(unit)]; }
};

}  // namespace quantilo
