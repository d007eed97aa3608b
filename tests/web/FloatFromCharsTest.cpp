// The web build's from_chars for decimals must read exactly what the
// standard library's does: the same value to the bit, the same end, the same
// error. The desktop's library (libstdc++) is the model.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/web/compat/FloatFromChars.h"

namespace {

const char* FormatName(std::chars_format fmt) {
    switch (fmt) {
        case std::chars_format::general:
            return "general";
        case std::chars_format::fixed:
            return "fixed";
        case std::chars_format::scientific:
            return "scientific";
        case std::chars_format::hex:
            return "hex";
    }
    return "?";
}

// The same value to the bit; any NaN is NaN (libraries differ on the sign
// they give "-nan" in some formats, which no reader can rely on).
template <typename Real>
bool SameBits(Real a, Real b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return std::memcmp(&a, &b, sizeof(Real)) == 0;
}

template <typename Real, typename Convert>
void ExpectSameAsLibrary(std::string_view text, std::chars_format fmt, Convert convert) {
    const Real untouched = static_cast<Real>(-42.25);
    Real ours = untouched, theirs = untouched;
    const auto a =
        vemo::web::compat::FromChars(text.data(), text.data() + text.size(), ours, fmt, convert);
    const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs, fmt);
    SCOPED_TRACE(std::string("\"") + std::string(text) + "\" as " + FormatName(fmt) + ", " +
                 std::to_string(sizeof(Real)) + "-byte");
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data());
    EXPECT_EQ(a.ec, b.ec);
    EXPECT_TRUE(SameBits(ours, theirs)) << ours << " vs " << theirs;
}

const std::string_view kTexts[] = {
    // plain numbers and where they end
    "0",
    "-0",
    "1",
    "-1",
    "12.5",
    "-12.5",
    ".5",
    "5.",
    "-.5",
    "007",
    "3.25kg",
    "1,5",
    "0.1000000000000000055511151231257827",
    "123456789012345678901234567890",
    "2.2250738585072011e-308",
    "4.9e-324",
    "1.17549435e-38",
    "3.40282347e38",
    "0.30000000000000004",
    "9007199254740993",
    // exponents, complete or not
    "1e5",
    "1E+5",
    "1e-5",
    "1.5e3x",
    "1e",
    "1e+",
    "1e-",
    "2e+x",
    "1e0001",
    "1p3",
    // out of range either way
    "1e400",
    "-1e400",
    "1e-400",
    "3.5e38",
    "1e-50",
    // not numbers at all: nothing is read
    "",
    "-",
    ".",
    "-.",
    "+1",
    " 1",
    "\t1",
    "e5",
    "x",
    "--1",
    // the named values
    "inf",
    "-inf",
    "INF",
    "Infinity",
    "-infinity",
    "infinit",
    "infx",
    "nan",
    "-nan",
    "NaN",
    "nan(123)",
    "nan(abc_9)",
    "nan(",
    "nan(1",
    "nan()",
    "nanx",
    // hexadecimal digits, which only the hex format reads
    "0x1p3",
    "1.8p1",
    "-a.8p-1",
    "ff",
    "1p",
    "1p+",
    ".8p1",
    "1.p4",
    "abcdef.0123p-20",
};

TEST(FloatFromChars, ReadsEveryTextAsTheStandardLibraryDoes) {
    for (const std::chars_format fmt : {std::chars_format::general, std::chars_format::fixed,
                                        std::chars_format::scientific, std::chars_format::hex}) {
        for (const std::string_view text : kTexts) {
            ExpectSameAsLibrary<float>(text, fmt, ::strtof);
            ExpectSameAsLibrary<double>(text, fmt, ::strtod);
        }
    }
}

TEST(FloatFromChars, ReadsOnlyUpToTheEndGiven) {
    // The number continues past `last` in memory: only the given part counts.
    const char text[] = "12345e7";
    for (size_t n = 0; n <= 7; ++n) {
        ExpectSameAsLibrary<double>(std::string_view(text, n), std::chars_format::general,
                                    ::strtod);
    }
}

TEST(FloatFromChars, LeavesErrnoAsItWas) {
    errno = EDOM;
    double v = 0;
    const std::string_view big = "1e999";
    vemo::web::compat::FromChars(big.data(), big.data() + big.size(), v, std::chars_format::general,
                                 ::strtod);
    EXPECT_EQ(errno, EDOM);
}

}  // namespace
