/*
 * Draws the curve report straight into a buffer of RGBA pixels. Canvas owns the picture, and its
 * boxes, lines and letters all end in Dot, which does the clipping. PlotX and PlotY turn a share
 * of the pack and an effort into pixels inside the margins. PlotCurve lays down grid, axes and
 * labels first, so the packs' lines and markers come out on top, and hands the picture over at the
 * end.
 */
#include "tools/CurvePlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tools/Generator.h"

namespace vemo::tools {

namespace {

constexpr int kWidth = 960, kHeight = 540;
constexpr int kLeft = 90, kRight = 250, kTop = 30, kBottom = 70;  // margins
constexpr double kMaxPower = 10;                                  // effort up to 2^10

struct Colour {
    uint8_t r, g, b;
};

// Five pack colours that stay apart for most kinds of colour vision.
constexpr std::array<Colour, 5> kPackColours = {
    {{230, 159, 0}, {86, 180, 233}, {0, 158, 115}, {204, 121, 167}, {0, 90, 178}}};

// A 5 x 7 font of the few characters the plot writes, one row a byte.
struct Glyph {
    char ch;
    std::array<uint8_t, 7> rows;
};
constexpr Glyph kFont[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'N', {17, 25, 21, 19, 17, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},
    {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'W', {17, 17, 17, 21, 21, 21, 10}},
    {'(', {2, 4, 8, 8, 8, 4, 2}},        {')', {8, 4, 2, 2, 2, 4, 8}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'K', {17, 18, 20, 24, 20, 18, 17}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'-', {0, 0, 0, 31, 0, 0, 0}},
};

class Canvas {
public:
    // Four bytes a pixel, all 255, make an opaque white sheet.
    Canvas() : picture_{kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight * 4, 255)} {}

    // Points off the sheet are dropped, so shapes may run over its edge. Pixels go row by row: (2,
    // 1) starts at byte (960 + 2) * 4 = 3848.
    void Dot(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return;
        uint8_t* p = &picture_.rgba[static_cast<size_t>((y * kWidth + x) * 4)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }
    // Both corners are included, so a box from 3 to 5 is three pixels wide.
    void Box(int x0, int y0, int x1, int y1, Colour c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Dot(x, y, c);
    }
    // A line `thick` pixels wide, stepped along its longer axis.
    void Line(double x0, double y0, double x1, double y1, int thick, Colour c) {
        // The added 1 keeps a line of no length from dividing by zero, and keeps each step under a
        // pixel, so the line has no gaps.
        const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
            // The two halves round differently so that the width comes out exact: thick 4 covers
            // x-2 to x+1, thick 1 just x.
            Box(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    // Text at (x, y), top-left, each font pixel `scale` pixels square.
    void Text(int x, int y, const std::string& text, int scale, Colour c) {
        // A character missing from the font draws nothing but still moves x on, which is how
        // spaces are written.
        for (const char ch : text) {
            for (const Glyph& g : kFont) {
                if (g.ch != ch)
                    continue;
                for (int row = 0; row < 7; ++row) {
                    for (int col = 0; col < 5; ++col) {
                        // The bit worth 16 is the leftmost of the five columns, the bit worth 1
                        // the rightmost.
                        if (g.rows[static_cast<size_t>(row)] & (16 >> col))
                            Box(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                y + row * scale + scale - 1, c);
                    }
                }
            }
            // Five columns of glyph and one of gap.
            x += 6 * scale;
        }
    }
    // The gap after the last letter is left off: three characters at scale 2 measure 36 - 2 = 34
    // pixels.
    static int TextWidth(const std::string& text, int scale) {
        return static_cast<int>(text.size()) * 6 * scale - scale;
    }
    // Moves the pixels out, so nothing may be drawn on this canvas afterwards.
    Picture Take() { return std::move(picture_); }

private:
    Picture picture_;
};

// Packs differ in length, so each is drawn over its share: 0 to 100 %.
double PlotX(double percent) {
    // The plot area is 960 - 90 - 250 = 620 pixels wide, so 50 % lands at 400.
    return kLeft + (kWidth - kLeft - kRight) * percent / 100.0;
}
double PlotY(double effort) {
    // Efforts below 1 sit on the bottom axis and those above 1024 on the top edge. Pixel rows
    // count downwards, hence the subtraction: effort 32 is power 5, half of the 440 pixels, at y =
    // 250.
    const double power = std::clamp(std::log2(std::max(1.0, effort)), 0.0, kMaxPower);
    return kHeight - kBottom - (kHeight - kTop - kBottom) * power / kMaxPower;
}

}  // namespace

Picture PlotCurve(const CurveReport& curve) {
    Canvas canvas;
    const Colour ink{40, 40, 40}, faint{225, 225, 225};
    // `level` is a percentage here, not a level number.
    for (int level = 0; level <= 100; level += 25) {
        const int x = static_cast<int>(PlotX(level));
        canvas.Line(x, kTop, x, kHeight - kBottom, 1, faint);
        const std::string label = std::to_string(level);
        canvas.Text(x - Canvas::TextWidth(label, 2) / 2, kHeight - kBottom + 10, label, 2, ink);
    }
    // Every second power gets a line, labelled 1, 4, 16 up to 1024.
    for (int power = 0; power <= kMaxPower; power += 2) {
        const int y = static_cast<int>(PlotY(std::pow(2.0, power)));
        canvas.Line(kLeft, y, kWidth - kRight, y, 1, faint);
        const std::string label = std::to_string(1 << power);
        // Letters are 14 pixels high at scale 2, so 7 up centres them on the line.
        canvas.Text(kLeft - 10 - Canvas::TextWidth(label, 2), y - 7, label, 2, ink);
    }
    canvas.Line(kLeft, kTop, kLeft, kHeight - kBottom, 2, ink);
    canvas.Line(kLeft, kHeight - kBottom, kWidth - kRight, kHeight - kBottom, 2, ink);
    const std::string across = "POSITION IN THE PACK (PERCENT)";
    canvas.Text((kLeft + kWidth - kRight - Canvas::TextWidth(across, 2)) / 2,
                kHeight - kBottom + 36, across, 2, ink);
    canvas.Text(8, kTop - 22, "EFFORT (TEN-LEVEL MEDIAN)", 2, ink);
    int keyY = kTop + 20;
    for (const PackCurve& pack : curve.packs) {
        // The remainder keeps the index inside the table; pack numbers five apart would share a
        // colour.
        const Colour c = kPackColours[static_cast<size_t>(pack.pack) % kPackColours.size()];
        // Negative means no point yet; real points never lie left of the margin at 90.
        double px = -1, py = -1;
        for (size_t i = 0; i < pack.stretches.size(); ++i) {
            // Each median sits at the middle of its ten levels.
            const int first = static_cast<int>(i) * kStretch + 1;
            const int last = std::min(pack.levels, first + kStretch - 1);
            // Level k fills the share from k-1 to k, so its middle is k - 0.5. Levels 1-10 of 50
            // give (5.5 - 0.5) / 50, or 10 %; a short last stretch 21-25 of 25 gives 90 %.
            const double x = PlotX(100.0 * ((first + last) / 2.0 - 0.5) / pack.levels);
            const double y = PlotY(pack.stretches[i][0]);
            if (px >= 0)
                canvas.Line(px, py, x, y, 4, c);
            canvas.Box(static_cast<int>(x) - 4, static_cast<int>(y) - 4, static_cast<int>(x) + 4,
                       static_cast<int>(y) + 4, c);
            px = x;
            py = y;
        }
        // Drops the first character of the folder name, such as the digit of 5Journey. The
        // capitals are needed because the font has no small letters.
        std::string name = PackFolder(pack.pack).substr(1);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        canvas.Box(kWidth - kRight + 30, keyY, kWidth - kRight + 60, keyY + 14, c);
        canvas.Text(kWidth - kRight + 72, keyY, name, 2, ink);
        keyY += 34;
    }
    return canvas.Take();
}

}  // namespace vemo::tools
