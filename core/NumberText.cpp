/*
 * Turns text into numbers and numbers into text. Both parsers trim the ends, take one sign
 * themselves and then need std::from_chars to use up all that is left, so a bad text gives nothing
 * instead of a partial value or an exception. The formatters write forms that ParseReal reads
 * back, and SplitFields cuts a text into fields for such parsing.
 */
#include "core/NumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vemo {

namespace {

bool IsSpace(char c) {
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

template <typename Int>
std::optional<Int> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A digit must come right after our sign, so "-" and "+-5" give nothing.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    // Accumulate the magnitude unsigned so that the most negative value parses.
    using U = std::make_unsigned_t<Int>;
    U magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // "12a" stops before the end and too many digits set an error; both are refused.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // For 32 bits this is 2147483647, or 2147483648 after a minus.
    const U limit =
        negative ? U(std::numeric_limits<Int>::max()) + 1u : U(std::numeric_limits<Int>::max());
    if (magnitude > limit) {
        return std::nullopt;
    }
    if (negative) {
        // The lowest value has no positive counterpart to negate, so it is returned directly.
        return magnitude == limit ? std::numeric_limits<Int>::min() : -static_cast<Int>(magnitude);
    }
    return static_cast<Int>(magnitude);
}

template <typename Real>
std::optional<Real> ParseReal(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take a second sign ("+-1"): only digits, a point or a
    // named value may follow ours.
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.' ||
          std::isalpha(static_cast<unsigned char>(text.front())))) {
        return std::nullopt;
    }
    Real value{};
    // from_chars knows "inf", "infinity" and "nan" in either case, so the names FormatGeneral
    // writes can be read back. A number too large for the type, such as "1E999", sets an error and
    // gives nothing.
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string FormatGeneral(double value, int digits) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buf[64];
    // %G drops trailing zeros and changes to an exponent for large values: with 15 digits, 1e15
    // becomes "1E+15".
    std::snprintf(buf, sizeof buf, "%.*G", digits, value);
    return buf;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) {
    return ParseInteger<int32_t>(text);
}
std::optional<int64_t> ParseInt64(std::string_view text) {
    return ParseInteger<int64_t>(text);
}
std::optional<float> ParseFloat(std::string_view text) {
    return ParseReal<float>(text);
}
std::optional<double> ParseDouble(std::string_view text) {
    return ParseReal<double>(text);
}

// Empty fields are kept: "1,,2" gives three, "1," gives two and an empty text gives one. The
// fields are views into `text`, so its characters must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) {
            return fields;
        }
        start = at + 1;
    }
}

std::string FormatFloat(float value) {
    return FormatGeneral(value, 7);
}
// 15 significant digits are as many as a double holds reliably, so 0.1 is written as "0.1" without
// rounding noise.
std::string FormatDouble(double value) {
    return FormatGeneral(value, 15);
}

}  // namespace vemo
