/*
 * Tests that a TFieldConversion joining the Bytes, KiB, MiB and GiB fields rewrites the other
 * three when one is edited. The tests also check that it marks a field whose text does not
 * convert, and that overflow, a failed write or unreadable text leave the other fields as they
 * were. The fixture fixes the separators to '.' and ',', so the expected texts do not depend on
 * the locale. The failure tests build their own conversion from test fields: one that throws on a
 * chosen write, and one whose text cannot be read.
 */
#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <string_view>

#include "engine/MemoryFields.h"
#include "tests/NumberSettingsScope.h"
#include "tests/WorkedConversions.h"

namespace quantilo {
namespace {

using TTexts = std::array<std::string, 4>;
using TMarks = std::array<bool, 4>;

// Texts and Marks take snapshots of all four rows in the order Bytes, KiB, MiB, GiB. Type edits
// one field, and the conversion follows from that field's change notification.
class FieldConversion : public ::testing::Test {
protected:
    TTexts Texts() const {
        return {F.Fields[0].Text(), F.Fields[1].Text(), F.Fields[2].Text(), F.Fields[3].Text()};
    }
    TMarks Marks() const {
        return {F.Marks[0].Visible, F.Marks[1].Visible, F.Marks[2].Visible, F.Marks[3].Visible};
    }
    void Type(TSourceUnit unit, const std::string& text) { F.Field(unit).SetText(text); }

    // Declared before F, so the separators are in place before the field set is built and stay in
    // place until it is destroyed.
    const TNumberSettingsScope Separators{'.', ','};
    TMemoryFieldSet F;
};

TEST_F(FieldConversion, WorkedConversions) {
    for (const TWorkedConversion& c : kWorkedConversions) {
        // A fresh set for each case keeps texts and marks from earlier cases out of it.
        TMemoryFieldSet fresh;
        fresh.Field(static_cast<TSourceUnit>(suBytes + c.Field)).SetText(c.Typed);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(fresh.Fields[i].GetText(), c.Shown[i]) << c.Typed << " field " << i;
            EXPECT_FALSE(fresh.Marks[i].Visible) << c.Typed << " mark " << i;
        }
    }
}

// Each keystroke converts on its own. For example, 15 bytes is about 0.0146 KiB, which shows as
// "0.01".
TEST_F(FieldConversion, EachKeystrokeConverts) {
    const std::pair<const char*, const char*> keystrokes[] = {
        {"1", "0.00"}, {"15", "0.01"}, {"153", "0.15"}, {"1536", "1.50"}};
    for (const auto& [text, kib] : keystrokes) {
        Type(suBytes, text);
        EXPECT_EQ(F.Fields[1].GetText(), kib);
    }
}

TEST_F(FieldConversion, MarksShowOnInvalidTextAndClearOnTheNextValidOne) {
    Type(suKiB, "1.5");
    const TTexts converted = Texts();

    // Deleting a digit of a grouped text leaves a separator behind.
    Type(suBytes, "1,53");
    EXPECT_EQ(Marks(), (TMarks{true, false, false, false}));
    EXPECT_EQ(Texts(), (TTexts{"1,53", "1.5", "0.00", "0.00"}));

    // An empty text is invalid too. KiB gets marked and keeps its empty text, while the MiB and
    // GiB texts do not change.
    Type(suKiB, "");
    EXPECT_EQ(Marks(), (TMarks{true, true, false, false}));
    EXPECT_EQ(Texts(), (TTexts{"1,53", "", converted[2], converted[3]}));

    // A valid edit rewrites every other field, the marked ones included, and clears every mark.
    Type(suMiB, "2");
    EXPECT_EQ(Marks(), (TMarks{false, false, false, false}));
    EXPECT_EQ(Texts(), (TTexts{"2,097,152", "2,048.00", "2", "0.00"}));
}

TEST_F(FieldConversion, ProgramWritesNeverConvert) {
    int conversions = 0;
    // Count every change notification that reaches a handler.
    for (int i = 0; i < 4; ++i) {
        // The handler the set installed is kept and still called, so conversion goes on while
        // being counted.
        auto inner = F.Fields[i].OnChange;
        F.Fields[i].OnChange = [inner, &conversions] {
            ++conversions;
            inner();
        };
    }
    Type(suKiB, "1");
    // KiB itself, then Bytes, MiB and GiB written once each.
    EXPECT_EQ(conversions, 4);
    // Had a write been read back, "1,024" would have marked Bytes invalid.
    EXPECT_EQ(Marks(), (TMarks{false, false, false, false}));

    // Writing a text a field already holds raises nothing.
    conversions = 0;
    // Only the KiB edit raises a notification, because every other field already holds its
    // converted text. The typed "1.0" is not reformatted.
    Type(suKiB, "1.0");
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(Texts(), (TTexts{"1,024", "1.0", "0.00", "0.00"}));
}

TEST_F(FieldConversion, OverflowRaisesAndChangesNothing) {
    // These edits leave a mix of marked and unmarked rows, so the test can show that overflow
    // changes neither kind.
    Type(suBytes, "x");
    Type(suKiB, "1");
    Type(suMiB, "oops");
    const TTexts before = Texts();
    const TMarks marksBefore = Marks();

    try {
        Type(suKiB, "1e4930");
        FAIL() << "no overflow raised";
    } catch (const EOverflow& failure) {
        EXPECT_STREQ(failure.what(), "Floating point overflow");
    }
    // Only the typed text stays, in the field it was typed into.
    TTexts expected = before;
    expected[1] = "1e4930";
    EXPECT_EQ(Texts(), expected);
    EXPECT_EQ(Marks(), marksBefore);

    // Each unit has its own limit; just below it converts.
    EXPECT_THROW(Type(suMiB, "1.14e4926"), EOverflow);
    // A larger unit overflows at a smaller number. 1.1e4923 GiB is 1.1 × 2^30 × 10^4923 bytes,
    // which shows as 1.1811160064E4932.
    EXPECT_THROW(Type(suGiB, "1.11e4923"), EOverflow);
    Type(suGiB, "1.1e4923");
    EXPECT_EQ(F.Fields[0].GetText(), "1.1811160064E4932");

    // The guard was left clear: the next edit converts normally.
    Type(suBytes, "1");
    EXPECT_EQ(Texts(), (TTexts{"1", "0.00", "0.00", "0.00"}));
}

// A field whose writes can be made to fail, as a text allocation may.
class TFailingField final : public TTextField {
public:
    TMemoryField Inner;
    bool FailNextWrite = false;
    std::optional<std::string_view> GetText() const override { return Inner.GetText(); }
    void SetText(std::string_view text) override {
        // The flag is reset before throwing, so only one write fails and the next edit writes
        // normally.
        if (FailNextWrite) {
            FailNextWrite = false;
            throw std::bad_alloc();
        }
        Inner.SetText(text);
    }
};

TEST(FieldConversionFailure, AFailedWriteKeepsEarlierFieldsAndResetsTheGuard) {
    const TNumberSettingsScope separators('.', ',');
    TMemoryField bytes, kib, gib;
    TFailingField mib;
    TMemoryMark marks[4];
    TTextField* const fields[] = {&bytes, &kib, &mib, &gib};
    TErrorMark* const shownMarks[] = {&marks[0], &marks[1], &marks[2], &marks[3]};
    TFieldConversion conversion(fields, shownMarks);
    bytes.OnChange = [&] { conversion.FieldChange(suBytes); };
    kib.OnChange = [&] { conversion.FieldChange(suKiB); };
    // Notifications come from Inner, since SetText passes the text on to it.
    mib.Inner.OnChange = [&] { conversion.FieldChange(suMiB); };
    gib.OnChange = [&] { conversion.FieldChange(suGiB); };

    mib.FailNextWrite = true;
    // The conversion writes KiB, MiB, GiB in that order. The bad_alloc thrown at MiB passes out
    // through the Bytes edit and leaves GiB unwritten.
    EXPECT_THROW(bytes.SetText("2048"), std::bad_alloc);
    EXPECT_EQ(kib.GetText(), "2.00");  // written before the failure
    EXPECT_EQ(gib.GetText(), "");      // never reached

    // The next edit converts all three fields, which shows the failed conversion did not leave it
    // blocked.
    bytes.SetText("3072");
    EXPECT_EQ(kib.GetText(), "3.00");
    EXPECT_EQ(mib.GetText(), "0.00");
    EXPECT_EQ(gib.GetText(), "0.00");
}

// A field whose text holds a character the fields' 8-bit set lacks, as an
// edit box does after a paste of U+FF11: no reader sees a text there.
class TOutsideTheSetField final : public TTextField {
public:
    TMemoryField Inner;
    bool HoldsOutsideCharacter = false;
    std::optional<std::string_view> GetText() const override {
        if (HoldsOutsideCharacter) return std::nullopt;
        return Inner.GetText();
    }
    void SetText(std::string_view text) override {
        // Any written text replaces the unreadable one.
        HoldsOutsideCharacter = false;
        Inner.SetText(text);
    }
    // An edit that leaves a character outside the set in the field.
    void EditToOutsideCharacter() {
        HoldsOutsideCharacter = true;
        // This calls the notification directly, as a user edit would, without going through
        // SetText.
        Inner.OnChange();
    }
};

TEST(FieldConversionOutsideTheSet, MarksTheFieldAndLeavesTheOthers) {
    const TNumberSettingsScope separators('.', ',');
    for (const TSourceUnit unit : {suBytes, suKiB, suMiB, suGiB}) {
        SCOPED_TRACE(unit);
        TOutsideTheSetField fields[4];
        TMemoryMark marks[4];
        // PerUnit builds the field and mark lists in the order the conversion expects, with RowOf
        // mapping each unit to its array slot.
        TFieldConversion conversion(
            PerUnit([&](const TUnit& unit) -> TTextField* { return &fields[RowOf(unit.Unit)]; }),
            PerUnit([&](const TUnit& unit) -> TErrorMark* { return &marks[RowOf(unit.Unit)]; }));
        for (const TSourceUnit field : {suBytes, suKiB, suMiB, suGiB})
            fields[RowOf(field)].Inner.OnChange = [&conversion, field] { conversion.FieldChange(field); };
        const auto texts = [&] {
            // Reads Inner directly, because the field's own GetText gives nothing while the
            // unreadable text is there.
            return TTexts{fields[0].Inner.Text(), fields[1].Inner.Text(), fields[2].Inner.Text(),
                          fields[3].Inner.Text()};
        };
        const auto shownMarks = [&] {
            return TMarks{marks[0].Visible, marks[1].Visible, marks[2].Visible, marks[3].Visible};
        };

        // 1048576 bytes fills every row with a valid text first, so an unchanged text can be told
        // apart from an empty one.
        fields[0].SetText("1048576");
        const TTexts before = texts();
        fields[RowOf(unit)].EditToOutsideCharacter();
        TMarks expected{};
        expected[RowOf(unit)] = true;
        // Only the edited row is marked, and no text changes in any row.
        EXPECT_EQ(shownMarks(), expected);
        EXPECT_EQ(texts(), before);
    }
}

}  // namespace
}  // namespace quantilo
