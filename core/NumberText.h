// Decimal text to numbers and back, and fields of a text, with the rules the save store uses:
// leading and trailing white space and one leading sign are allowed, anything
// else (including overflow) fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
// Decimal or exponent notation; also "Infinity" and "NaN" in any case.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// General format with up to 7 (float) or 15 (double) significant digits, a
// point as decimal separator and "E+nn" exponents: 1.5, 1500, 1E+20.
std::string FormatFloat(float value);
std::string FormatDouble(double value);

// The fields of a text between every `separator`, empty fields kept:
// "a::b" -> {"a", "", "b"}; "" -> {""}.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);

}  // namespace vemo
