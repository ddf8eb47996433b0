// The worked conversions that the field conversion, the console tool and the
// window are each checked with: a text typed into one of four empty fields,
// with "." as decimal and "," as thousands separator, and what every field
// then shows. The rows are those of tests/WorkedConversions.tsv, which
// tests/cli_end_to_end.sh reads too.
#pragma once

namespace quantilo {

struct TWorkedConversion {
    int Field;             // typed into: 0 Bytes, 1 KiB, 2 MiB, 3 GiB
    const char* UnitName;  // that field as the console tool names it
    const char* Typed;
    const char* Shown[4];  // Bytes to GiB; the field typed into keeps its text
};

inline constexpr TWorkedConversion kWorkedConversions[] = {
#include "tests/WorkedConversionRows.inc"
};

}  // namespace quantilo
