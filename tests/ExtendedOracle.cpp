/*
 * Models with GNU MPFR the values the tests expect from the engine's extended arithmetic: powers
 * of ten, decimal scaling, amounts parsed from text and their display text. Each arithmetic step
 * goes through Round, so a result is rounded once per step, with subnormals as the extended format
 * has them. Round depends on the exponent range that UseExtendedRange sets, so that call must come
 * first. ParseAmountText yields TAmountParts, Amount folds them into a value through ScaleInPlace,
 * and DisplayText formats a value from the 18-digit integer form DecimalDigits gives.
 */
#include "tests/ExtendedOracle.h"

#include <mpfr.h>

#include <cassert>
#include <cmath>
#include <regex>

namespace quantilo::oracle {

namespace {

constexpr int kPrecision = 64;
// MPFR writes x = m × 2^e with 1/2 <= m < 1: the largest extended value is
// just below 2^16384 and the smallest denormal, 2^-16445, is 1/2 × 2^-16444.
constexpr mpfr_exp_t kEmax = 16384;
constexpr mpfr_exp_t kEmin = -16444;

// One MPFR number of the extended format, freed with its scope.
class TNumber {
public:
    TNumber() { mpfr_init2(F, kPrecision); }
    explicit TNumber(long double value) : TNumber() { mpfr_set_ld(F, value, MPFR_RNDN); }
    ~TNumber() { mpfr_clear(F); }
    // A copied mpfr_t would share the original's storage and be cleared twice, so copying is
    // deleted.
    TNumber(const TNumber&) = delete;
    TNumber& operator=(const TNumber&) = delete;
    mpfr_ptr operator*() { return F; }
    long double Value() { return mpfr_get_ld(F, MPFR_RNDN); }

private:
    mpfr_t F;
};

// A result rounded into the extended format, denormals included.
void Round(mpfr_ptr result, int ternary) { mpfr_subnormalize(result, ternary, MPFR_RNDN); }

void Multiply(mpfr_ptr x, long double factor) {
    TNumber f(factor);
    // The ternary result of mpfr_mul tells Round which way the product was already rounded, so
    // subnormalizing it does not round a second time.
    Round(x, mpfr_mul(x, x, *f, MPFR_RNDN));
}

void Divide(mpfr_ptr x, long double factor) {
    TNumber f(factor);
    Round(x, mpfr_div(x, x, *f, MPFR_RNDN));
}

void ScaleInPlace(mpfr_ptr x, int power) {
    // With |power| below 5120, 512·(n / 512) is at most 4608, which stays inside PowerOfTen's
    // table.
    assert(power > -5120 && power < 5120);
    if (power == 0) return;
    const int n = std::abs(power);
    const auto apply = [&](int exponent) {
        if (power > 0)
            Multiply(x, PowerOfTen(exponent));
        else
            Divide(x, PowerOfTen(exponent));
    };
    // For example, n = 1234 splits into 18, then 32·6 = 192, then 512·2 = 1024, which is three
    // rounded steps.
    apply(n % 32);
    if (n / 32 % 16 != 0) apply(32 * (n / 32 % 16));
    if (n / 512 != 0) apply(512 * (n / 512));
}

}  // namespace

void UseExtendedRange() {
    mpfr_set_emin(kEmin);
    mpfr_set_emax(kEmax);
}

long double PowerOfTen(int n) {
    assert(n >= 0 && n <= 4932);
    static long double powers[4933];
    static bool known[4933];
    // Each power is computed on its first request and read from the static table after that.
    if (!known[n]) {
        TNumber power;
        // The integer 10^n is computed in MPFR and rounded to the extended format only by Value,
        // so it is rounded once.
        mpfr_ui_pow_ui(*power, 10, static_cast<unsigned long>(n), MPFR_RNDN);
        powers[n] = power.Value();
        known[n] = true;
    }
    return powers[n];
}

long double Scale(long double value, int power) {
    TNumber x(value);
    ScaleInPlace(*x, power);
    return x.Value();
}

std::optional<long double> Amount(const TAmountParts& parts) {
    // Clearing the flags first means mpfr_overflow_p below reports only this call's steps.
    mpfr_clear_flags();
    TNumber x;
    mpfr_set_zero(*x, 1);
    // For digits "15": 0·10+1 = 1, then 1·10+5 = 15. Each product and each sum is rounded, as the
    // engine rounds them.
    for (const char digit : parts.Digits) {
        Round(*x, mpfr_mul_ui(*x, *x, 10, MPFR_RNDN));
        Round(*x, mpfr_add_ui(*x, *x, static_cast<unsigned long>(digit - '0'), MPFR_RNDN));
    }
    const int power = parts.Exponent - parts.FractionDigits;
    // ScaleInPlace asserts |power| < 5120, so smaller powers go straight to zero.
    if (power <= -5120)
        mpfr_set_zero(*x, 1);
    else
        ScaleInPlace(*x, power);
    if (mpfr_overflow_p()) return std::nullopt;
    // The sign is applied after the magnitude, so a negative zero amount gives -0.
    if (parts.Negative) mpfr_neg(*x, *x, MPFR_RNDN);
    return x.Value();
}

std::optional<TAmountParts> ParseAmountText(std::string_view text, char decimalChar) {
    // Blanks, a sign, digits, the separator and digits, "e" with a signed
    // exponent of any digits, blanks; digits or the separator must be there.
    static std::optional<std::regex> grammars[256];
    std::optional<std::regex>& grammar = grammars[static_cast<unsigned char>(decimalChar)];
    if (!grammar) {
        static constexpr char kHex[] = "0123456789abcdef";
        const auto code = static_cast<unsigned char>(decimalChar);
        const std::string separator =
            code == 0 ? "(?!)" : std::string("\\x") + kHex[code >> 4] + kHex[code & 15];
        grammar.emplace(" *([+-]?)([0-9]*)(" + separator + "([0-9]*))?([eE]([+-]?)([0-9]*))? *");
    }
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(text.begin(), text.end(), match, *grammar)) return std::nullopt;
    // This rejects a text with neither whole digits nor a separator, such as "" or "e5". A lone
    // separator passes with empty Digits, and Amount turns that into zero.
    if (match[2].length() == 0 && !match[3].matched) return std::nullopt;
    TAmountParts parts;
    parts.Negative = match[1] == "-";
    parts.Digits = match[2].str() + match[4].str();
    parts.FractionDigits = static_cast<int>(match[4].length());
    long exponent = 0;
    for (const char c : match[7].str()) {
        exponent = exponent * 10 + (c - '0');
        // Stopping above 4999 keeps `exponent` small however many digits follow. An "e" with no
        // digits gives 0.
        if (exponent > 4999) return std::nullopt;
    }
    parts.Exponent = static_cast<int>(match[6] == "-" ? -exponent : exponent);
    return parts;
}

TDecimalDigits DecimalDigits(long double value) {
    int binaryExponent = 0;
    std::frexp(value, &binaryExponent);  // |value| = m × 2^binaryExponent, 1/2 <= m < 1
    const int e = binaryExponent - 1;      // the power of two of the leading bit
    TDecimalDigits form;
    // For example, 1000 = 0.9765625 × 2^10, so e = 9. Then floor(9 × 19728 / 65536) + 1 = 3.
    // Scaling by 10^15 gives N = 10^18, and the loop below makes that 10^17 with Exponent 4.
    form.Exponent = static_cast<int>(std::floor(e * 19728.0 / 65536.0)) + 1;
    TNumber x(std::fabs(value));
    ScaleInPlace(*x, 18 - form.Exponent);
    Round(*x, mpfr_rint(*x, *x, MPFR_RNDN));
    form.N = mpfr_get_uj(*x, MPFR_RNDN);
    constexpr std::uint64_t kTenToThe18 = 1000000000000000000u;
    // Rounding, or a low estimate of Exponent, can leave 19 digits. Each pass drops one digit,
    // rounding ties to even.
    while (form.N >= kTenToThe18) {
        const std::uint64_t q = form.N / 10, r = form.N % 10;
        form.N = q + (r > 5 || (r == 5 && q % 2 == 1));
        ++form.Exponent;
    }
    return form;
}

std::string DisplayText(long double value, int decimals, char decimalChar, char thousandsChar) {
    const TDecimalDigits form = DecimalDigits(value);
    const bool negative = std::signbit(value);
    std::string text;
    // An Exponent above 18 means the magnitude is at least 10^18, which is shown as one digit, the
    // rest, and a power of ten.
    if (form.Exponent > 18) {
        // Every digit, the first alone before the separator.
        std::string digits = std::to_string(form.N);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        if (negative) text += '-';
        text += digits[0];
        if (digits.size() > 1) {
            if (decimalChar != '\0') text += decimalChar;
            text += digits.substr(1);
        }
        return text + "E" + std::to_string(form.Exponent - 1);
    }
    // q = value × 10^decimals with its digits cut after the decimals, a 5 at
    // the cut rounding up.
    using Wide = unsigned __int128;
    // For example, 1.5 gives N = 1.5×10^17 and Exponent 1. With 2 decimals, shift = 15 and q =
    // 150, which reads "1.50".
    const int shift = 18 - form.Exponent - decimals;
    const auto tenTo = [](int n) {
        Wide p = 1;
        while (n-- > 0) p *= 10;
        return p;
    };
    Wide q;
    if (shift <= 0)
        q = Wide{form.N} * tenTo(-shift);
    else if (shift > 18)
        q = 0;
    else
        q = Wide{form.N} / tenTo(shift) + ((Wide{form.N} / tenTo(shift - 1)) % 10 >= 5);
    // A value that rounds to zero gets no minus sign.
    if (q != 0 && negative) text += '-';
    const std::string whole = std::to_string(static_cast<std::uint64_t>(q / tenTo(decimals)));
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it, so
        // 2097152 becomes 2,097,152.
        if (i > 0 && (whole.size() - i) % 3 == 0 && thousandsChar != '\0') text += thousandsChar;
        text += whole[i];
    }
    if (decimals == 0) return text;
    if (decimalChar != '\0') text += decimalChar;
    const std::string fraction = std::to_string(static_cast<std::uint64_t>(q % tenTo(decimals)));
    // The fraction is padded with leading zeros to `decimals` places, so q % 100 = 5 shows as
    // "05".
    return text + std::string(decimals - fraction.size(), '0') + fraction;
}

}  // namespace quantilo::oracle
