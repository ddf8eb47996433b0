#include "engine/FieldConversion.h"

#include <cmath>

#include "engine/NumberText.h"

namespace quantilo {

namespace {

constexpr long double kBinaryFactor = 1024;
// x × 2^-10 is x ÷ 1,024 exactly as rounded, denormal results included: both
// are the exact quotient rounded once. A division takes several times longer.
constexpr long double kPerBinaryFactor = 1 / kBinaryFactor;

// Sets FUpdating for its lifetime and clears it on every way out.
class TUpdatingScope {
public:
    explicit TUpdatingScope(bool& updating) : FUpdating(updating) { FUpdating = true; }
    ~TUpdatingScope() { FUpdating = false; }
    TUpdatingScope(const TUpdatingScope&) = delete;
    TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
    bool& FUpdating;
};

}  // namespace

TFieldConversion::TFieldConversion(TTextField& bytesEdit, TTextField& kEdit, TTextField& mEdit,
                                   TTextField& gEdit, TErrorMark& errorImage1,
                                   TErrorMark& errorImage2, TErrorMark& errorImage3,
                                   TErrorMark& errorImage4)
    : FBytesEdit(bytesEdit),
      FKEdit(kEdit),
      FMEdit(mEdit),
      FGEdit(gEdit),
      FErrorImages{&errorImage1, &errorImage2, &errorImage3, &errorImage4} {}

void TFieldConversion::BytesEditChange(TTextField*) {
    if (FUpdating) return;
    const auto text = FBytesEdit.GetText();
    const auto count = text ? ReadByteCount(*text) : std::nullopt;
    if (!count) {
        FErrorImages[suBytes - 1]->SetVisible(true);
        return;
    }
    UpdateFields(suBytes, static_cast<long double>(*count));
}

void TFieldConversion::KEditChange(TTextField*) { DecimalFieldChange(suKiB, FKEdit, 1); }
void TFieldConversion::MEditChange(TTextField*) { DecimalFieldChange(suMiB, FMEdit, 2); }
void TFieldConversion::GEditChange(TTextField*) { DecimalFieldChange(suGiB, FGEdit, 3); }

void TFieldConversion::DecimalFieldChange(TSourceUnit source, const TTextField& field,
                                          int factorsOf1024) {
    // The program's own writes are no edits.
    if (FUpdating) return;
    // Read the text, or mark the field.
    const auto text = field.GetText();
    const auto amount = text ? ReadDecimalAmount(*text) : std::nullopt;
    if (!amount) {
        FErrorImages[source - 1]->SetVisible(true);
        return;
    }
    // The byte value, one factor of 1,024 at a time. The processor's overflow trap stays
    // masked, so the result tells: a finite amount only becomes infinite by
    // overflowing.
    long double bytes = *amount;
    for (int i = 0; i < factorsOf1024; ++i) bytes *= kBinaryFactor;
    if (std::isinf(bytes)) throw EOverflow();
    UpdateFields(source, bytes);
}

void TFieldConversion::UpdateFields(TSourceUnit source, long double bytes) {
    // FUpdating is set while the fields are written, and cleared on every way out.
    const TUpdatingScope updating(FUpdating);
    // Every mark hidden, the source field's own included.
    for (TErrorMark* mark : FErrorImages) mark->SetVisible(false);
    // The other fields, in fixed order, each quotient from the byte value itself.
    char text[kMaxDisplayLength];
    if (source != suBytes) FBytesEdit.SetText(FormatDisplayValue(bytes, 0, text));
    const long double kib = bytes * kPerBinaryFactor;
    if (source != suKiB) FKEdit.SetText(FormatDisplayValue(kib, 2, text));
    const long double mib = kib * kPerBinaryFactor;
    if (source != suMiB) FMEdit.SetText(FormatDisplayValue(mib, 2, text));
    const long double gib = mib * kPerBinaryFactor;
    if (source != suGiB) FGEdit.SetText(FormatDisplayValue(gib, 2, text));
}

}  // namespace quantilo
