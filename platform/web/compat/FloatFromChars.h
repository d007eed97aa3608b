// std::from_chars for floating-point numbers, for a C++ library that has it
// only for whole numbers (the web build's: see compat/charconv, which puts
// these into std). Kept apart so the desktop's tests can hold it against the
// desktop library's own from_chars.
//
// The standard's rules: no leading space or '+', the longest number that fits
// the format, inf and nan, the value left alone on a mistake or when out of
// range. The work is done by the C library's strtof/strtod/strtold on a copy
// of just the number (the web build's C library ignores the locale; callers
// elsewhere run in the "C" locale).
//
// Include <charconv> first.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <system_error>

namespace vemo::web::compat {

inline bool IsDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

inline bool StartsWithNoCase(const char* first, const char* last, const char* word) {
    for (; *word; ++word, ++first) {
        if (first == last || (*first | 0x20) != *word) {
            return false;
        }
    }
    return true;
}

// The length of the longest number at `first` in the given format, or 0.
inline size_t NumberLength(const char* first, const char* last, std::chars_format fmt) {
    const char* p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    if (StartsWithNoCase(p, last, "inf")) {
        p += 3;
        if (StartsWithNoCase(p, last, "inity")) {
            p += 5;
        }
        return static_cast<size_t>(p - first);
    }
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last &&
                   (IsDigit(*q, true) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) {
                ++q;
            }
            if (q != last && *q == ')') {
                p = q + 1;
            }
        }
        return static_cast<size_t>(p - first);
    }
    const bool hex = fmt == std::chars_format::hex;
    size_t digits = 0;
    while (p != last && IsDigit(*p, hex)) {
        ++p;
        ++digits;
    }
    if (p != last && *p == '.') {
        const char* q = p + 1;
        while (q != last && IsDigit(*q, hex)) {
            ++q;
            ++digits;
        }
        if (digits > 0) {
            p = q;
        }
    }
    if (digits == 0) {
        return 0;
    }
    const char mark = hex ? 'p' : 'e';
    bool exponent = false;
    if (fmt != std::chars_format::fixed && p != last && (*p | 0x20) == mark) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) {
            ++q;
        }
        if (q != last && IsDigit(*q, false)) {
            while (q != last && IsDigit(*q, false)) {
                ++q;
            }
            p = q;
            exponent = true;
        }
    }
    if (fmt == std::chars_format::scientific && !exponent) {
        return 0;
    }
    return static_cast<size_t>(p - first);
}

template <typename Real, typename Convert>
std::from_chars_result FromChars(const char* first, const char* last, Real& value,
                                 std::chars_format fmt, Convert convert) {
    const size_t n = NumberLength(first, last, fmt);
    if (n == 0) {
        return {first, std::errc::invalid_argument};
    }
    std::string text(first, n);
    if (fmt == std::chars_format::hex) {
        // strtod reads hexadecimal only after "0x" (and the sign before it).
        const size_t at = text[0] == '-' ? 1 : 0;
        if (IsDigit(text[at], true) || text[at] == '.') {
            text.insert(at, "0x");
        }
    }
    char* end = nullptr;
    const int saved = errno;
    errno = 0;
    const Real parsed = convert(text.c_str(), &end);
    // The C library says ERANGE for subnormal results too, which from_chars
    // takes; out of range is a result gone to infinity or to zero.
    const bool range = errno == ERANGE && (parsed == 0 || std::isinf(parsed));
    errno = saved;
    if (range) {
        return {first + n, std::errc::result_out_of_range};
    }
    value = parsed;
    return {first + n, std::errc{}};
}

}  // namespace vemo::web::compat
