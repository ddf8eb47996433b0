// FormatDisplayValue on every 10-byte pattern: pseudo-denormals, unnormals,
// pseudo-infinities, NaNs and infinities as well as the values arithmetic
// makes. Bytes 0 to 9 are the value, byte 10 picks the separators.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/Extended.h"
#include "tests/ExtendedOracle.h"
#include "tests/fuzz/FuzzProperties.h"
#include "engine/NumberSettings.h"
#include "engine/NumberText.h"
#include "tests/FormattedText.h"

// Runs once before any input, so the oracle's extended-range setting is in place for every
// comparison below.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quantilo::oracle::UseExtendedRange();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quantilo;
    if (size < 10) return 0;
    long double value = 0;
    // Copies only the ten bytes of the x87 extended format; any padding bytes of the long double
    // keep the zero set on the line above.
    std::memcpy(&value, data, 10);
    static constexpr char kSeparators[][2] = {{'.', ','}, {',', '.'}, {'.', '\0'}, {'\0', ' '}};
    // Without an eleventh byte, the first pair ('.' and ',') is used; an eleventh byte of 7 gives
    // 7 % 4 = 3, so no decimal character and a space between groups.
    const auto& separators = kSeparators[size > 10 ? data[10] % 4 : 0];
    NumberSettings.DecimalChar = separators[0];
    NumberSettings.ThousandsChar = separators[1];

    const TExtendedBits bits = ExtendedBitsOf(value);
    const int exponentField = bits.SignExponent & kExtendedExponentMask;
    // Bit 63 is the explicit integer bit, which ordinary normal values have set.
    const bool leadingBit = bits.Significand >> 63 != 0;
    const std::string shown(reinterpret_cast<const char*>(data), 10);
    for (const int decimals : {0, 2}) {
        // Built before each call, so it records the state the formatter is entered with.
        const fuzz::TCallerState caller;
        const std::string text = decimals == 0 ? FormattedText(value, 0) : FormattedText(value, 2);
        // No invalid operation, overflow, underflow or denormal on the way.
        fuzz::Check(caller.Unchanged(fuzz::kPrecisionFlag), "x87 state kept", text);
        fuzz::Check(fuzz::IsDisplayText(text, decimals, separators[0], separators[1]),
                    "display grammar, at most 27 characters", text);
        std::string expected;
        // Exponent field 0 (zeros, denormals, pseudo-denormals) must print as zero. An all-ones
        // field with the integer bit clear, or a zero fraction, is an infinity signed by bit 15.
        // Any other all-ones field is NAN, as is any unnormal. Only the remaining values go to the
        // MPFR model.
        if (exponentField == 0)
            expected = decimals == 0 ? "0" : "0" + std::string(separators[0] != '\0', separators[0]) + "00";
        else if (exponentField == kExtendedExponentMask)
            expected = !leadingBit || bits.Significand << 1 == 0
                           ? (bits.SignExponent >> 15 ? "-INF" : "INF")
                           : "NAN";
        else if (!leadingBit)
            expected = "NAN";  // an unnormal
        else
            expected = oracle::DisplayText(value, decimals, separators[0], separators[1]);
        fuzz::Check(text == expected, "agrees with the MPFR model", text + " for " + expected);
    }
    return 0;
}
