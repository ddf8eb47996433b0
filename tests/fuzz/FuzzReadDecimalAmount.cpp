// ReadDecimalAmount against the MPFR model, under the caller states a
// program may call it in. The first byte picks the decimal separator, the
// caller's control word and whether its flags are already set; the rest is
// the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/Extended.h"
#include "tests/ExtendedOracle.h"
#include "tests/fuzz/FuzzProperties.h"
#include "engine/NumberSettings.h"
#include "engine/NumberText.h"

namespace {

// The program's word, the power-on word, 53-bit precision, toward zero, and
// overflow unmasked (it must not trap: the reader masks it).
constexpr std::uint16_t kCallerWords[] = {0x133F, 0x037F, 0x027F, 0x0F7F, 0x0377};

bool SameBits(long double a, long double b) {
    const quantilo::TExtendedBits x = quantilo::ExtendedBitsOf(a), y = quantilo::ExtendedBitsOf(b);
    return x.Significand == y.Significand && x.SignExponent == y.SignExponent;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quantilo::oracle::UseExtendedRange();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quantilo;
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char decimalChar = choice & 1 ? ',' : '.';
    NumberSettings.DecimalChar = decimalChar;

    x87::SetControlWord(kCallerWords[(choice >> 1) % std::size(kCallerWords)]);
    x87::ClearExceptions();
    if (choice & 0x80) {
        volatile long double third = 1.0L;
        third = third / 3;  // sets the precision flag
    }
    const fuzz::TCallerState caller;
    const auto read = ReadDecimalAmount(text);
    const bool unchanged = caller.Unchanged();
    x87::ClearExceptions();
    x87::SetControlWord(x87::kAllMaskedControlWord);
    fuzz::Check(unchanged, "x87 state kept", text);

    const auto parts = oracle::ParseAmountText(text, decimalChar);
    const auto expected = parts ? oracle::Amount(*parts) : std::nullopt;
    fuzz::Check(read.has_value() == expected.has_value() && (!read || SameBits(*read, *expected)),
                "agrees with the MPFR model", text);
    return 0;
}
