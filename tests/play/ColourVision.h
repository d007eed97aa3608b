// How colours look to players with colour-vision deficiencies, for the
// checks that the board's strengths stay apart: the full-severity
// protanopia, deuteranopia and tritanopia matrices of Machado, Oliveira and
// Fernandes (2009) on linear sRGB, and greyscale by luminance; lightness is
// CIELAB L* (0 black .. 100 white).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace vemo::vision {

// Shows a colour as one Kind of viewer sees it and measures how light it looks. Simulate decodes
// sRGB with ToLinear, mixes the channels there and encodes the result with ToSrgb. Lightness
// decodes its own input, so it takes either an original colour or Simulate's result. The order of
// the enumerators matters, because Simulate turns them into matrix indices.
enum class Kind { Normal, Protanopia, Deuteranopia, Tritanopia, Greyscale };
inline constexpr std::array<Kind, 5> AllKinds = {Kind::Normal, Kind::Protanopia, Kind::Deuteranopia,
                                                 Kind::Tritanopia, Kind::Greyscale};
inline const char* Name(Kind k) {
    switch (k) {
        case Kind::Normal:
            return "normal";
        case Kind::Protanopia:
            return "protanopia";
        case Kind::Deuteranopia:
            return "deuteranopia";
        case Kind::Tritanopia:
            return "tritanopia";
        default:
            return "greyscale";
    }
}

struct Rgb {
    float r, g, b;  // sRGB, 0..1
};

inline float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline float ToSrgb(float c) {
    // Matrix rows have negative weights and can sum past 1: pure green under protanopia gives red
    // 1.052583, held to 1, and blue -0.048116, held to 0.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

inline Rgb Simulate(Rgb c, Kind kind) {
    static constexpr float M[3][3][3] = {
        {{0.152286f, 1.052583f, -0.204868f},
         {0.114503f, 0.786281f, 0.099216f},
         {-0.003882f, -0.048116f, 1.051998f}},
        {{0.367322f, 0.860646f, -0.227968f},
         {0.280085f, 0.672501f, 0.047413f},
         {-0.011820f, 0.042940f, 0.968881f}},
        {{1.255528f, -0.076749f, -0.178779f},
         {-0.078411f, 0.930809f, 0.147602f},
         {0.004733f, 0.691367f, 0.303900f}},
    };
    const float l[3] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
    if (kind == Kind::Normal) {
        return c;
    }
    if (kind == Kind::Greyscale) {
        // The weights sum to 1, so a grey stays as it is and Lightness is kept, up to rounding.
        const float y = ToSrgb(0.2126f * l[0] + 0.7152f * l[1] + 0.0722f * l[2]);
        return {y, y, y};
    }
    // Normal and Greyscale have returned by now, so Protanopia (1) to Tritanopia (3) give 0 to 2.
    const auto& m = M[static_cast<int>(kind) - 1];
    float out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = ToSrgb(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    }
    return {out[0], out[1], out[2]};
}

inline float Lightness(Rgb c) {
    const float y = 0.2126f * ToLinear(c.r) + 0.7152f * ToLinear(c.g) + 0.0722f * ToLinear(c.b);
    // The linear branch serves near-black: y = 0 gives f = 16/116, hence lightness 0.
    const float f = y > 216.0f / 24389 ? std::cbrt(y) : (24389.0f / 27 * y + 16) / 116;
    return 116 * f - 16;
}

}  // namespace vemo::vision
