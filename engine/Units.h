// The units of the fields, in the fields' fixed order: each one's caption,
// its entry syntax, its decimals on display and its size in bytes. The window,
// the console tool and the field conversion all read them from this table; a
// unit added here is a field, a row of the window and a unit of the tool.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "engine/NumberText.h"

namespace quantilo {

// The field a value came from, numbered from 1 in the fields' order.
enum TSourceUnit { suBytes = 1, suKiB = 2, suMiB = 3, suGiB = 4 };

// How a field's text is read: ReadByteCount or ReadDecimalAmount.
enum class TEntrySyntax : unsigned char { ByteCount, DecimalAmount };

struct TUnit {
    TSourceUnit Unit;
    // The window's caption and the console tool's label; in any case, also
    // the console tool's name of the unit ("kib").
    const char* Caption;
    TDisplayDecimals Decimals;
    TEntrySyntax Syntax;
    // The unit is 1,024 to this power bytes.
    unsigned char PowerOf1024;
};

inline constexpr TUnit kUnits[] = {
    {suBytes, "Bytes", 0, TEntrySyntax::ByteCount, 0},
    {suKiB, "KiB", 2, TEntrySyntax::DecimalAmount, 1},
    {suMiB, "MiB", 2, TEntrySyntax::DecimalAmount, 2},
    {suGiB, "GiB", 2, TEntrySyntax::DecimalAmount, 3},
};
inline constexpr int kUnitCount = static_cast<int>(std::size(kUnits));

// The unit's row of the table, from 0: the one mapping from a unit to the
// place of its field, box or mark among the others.
constexpr int RowOf(TSourceUnit unit) { return unit - 1; }
constexpr const TUnit& UnitOf(TSourceUnit unit) { return kUnits[RowOf(unit)]; }

// One element per unit, in the table's order, each made by `make` from the
// unit's row: what holds a field, a mark or a box per unit is built by this,
// so that a unit added to the table is never left without one.
template <class TMake>
constexpr auto PerUnit(TMake make) {
    return [&]<std::size_t... Row>(std::index_sequence<Row...>) {
        return std::array{make(kUnits[Row])...};
    }(std::make_index_sequence<kUnitCount>{});
}

// A row is found by its unit, and the conversion walks the table from bytes
// up, dividing by 1,024 on the way: bytes first, then ever larger units.
consteval bool UnitsInOrder() {
    for (int row = 0; row < kUnitCount; ++row)
        if (RowOf(kUnits[row].Unit) != row) return false;
    if (kUnits[0].PowerOf1024 != 0) return false;
    for (int row = 1; row < kUnitCount; ++row)
        if (kUnits[row].PowerOf1024 <= kUnits[row - 1].PowerOf1024) return false;
    return true;
}
static_assert(UnitsInOrder(), "rows in the order of their units, from bytes, each a larger unit");

}  // namespace quantilo
