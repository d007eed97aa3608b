#include "tools/art/ContactSheet.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "tools/art/Sprites.h"

namespace vemo::art {

namespace {

constexpr int kCell = 84;  // board cells at the game's own canvas scale
constexpr int kCols = 12, kRows = 4;
constexpr int kGap = 24;
constexpr float kOpacity = 0.7f;  // blocks' opacity in the game

struct MapColours {
    Rgba step0, bg, outline, outlineBlock;
};
// The game's day and night board colours and a blue block set.
const MapColours kDay{Hex(0xF3F1EC), Hex(0xFFFDF8), Hex(0xD9D4CA), Hex(0x6B6459)};
const MapColours kNight{Hex(0x26282F), Hex(0x131418), Hex(0x3C404B), Hex(0xC9CCD6)};
const std::array<Rgba, 3> kSteps{Hex(0x97C0E8), Hex(0x2683E0), Hex(0x125395)};

Rgba WithAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}

class Sheet {
public:
    Sheet() {
        for (const SpriteInfo& s : Catalogue()) {
            sprites_.emplace(s.name, Render(s));
        }
    }
    const Canvas& Get(const std::string& name) const { return sprites_.at(name); }
    static int Border(const std::string& name) {
        for (const SpriteInfo& s : Catalogue()) {
            if (s.name == name) {
                return s.sliceBorder;
            }
        }
        return 0;
    }

    // One skin on a 12 x 4 board: the three strengths alone, a hint outline,
    // a shadow preview, two blocks overlapping while carried (each at 70 %),
    // and the same two blocks placed and recoloured by the strength sum.
    void SkinBoard(Canvas& out, int x0, int y0, int skin, const MapColours& map) const {
        const Canvas& tile = Get("skin" + std::to_string(skin));
        const Canvas& outline = Get("skinoutline" + std::to_string(skin));
        out.Fill(RoundRect(static_cast<float>(x0), static_cast<float>(y0),
                           static_cast<float>(x0 + kCols * kCell),
                           static_cast<float>(y0 + kRows * kCell), 0),
                 Solid(map.bg));
        auto at = [&](const Canvas& img, int r, int c, Rgba tint) {
            out.DrawImage(img, static_cast<float>(x0 + c * kCell),
                          static_cast<float>(y0 + r * kCell), kCell, kCell, tint);
        };
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (c == 3 || c == 7) {
                    continue;  // gaps between the groups show the background
                }
                at(Get("board_cell"), r, c, map.step0);
                at(Get("board_outline"), r, c, map.outline);
            }
        }
        for (int i = 0; i < 3; ++i) {
            at(tile, 0, i, WithAlpha(kSteps[static_cast<size_t>(i)], kOpacity));
        }
        at(outline, 1, 0, kSteps[2]);
        at(outline, 1, 1, kSteps[2]);
        at(outline, 1, 2, kSteps[1]);
        for (int r = 2; r < 4; ++r) {
            for (int c = 0; c < 2; ++c) {
                at(Get("shadow_outline"), r, c, map.outlineBlock);
                at(tile, r, c, WithAlpha(kSteps[1], 0.45f));
            }
        }
        at(tile, 2, 2, WithAlpha(kSteps[0], kOpacity));
        at(tile, 3, 2, WithAlpha(kSteps[2], kOpacity));
        // Carried: block A (strength 1, rows 0-1, columns 4-6) under block B
        // (strength 2, rows 1-3, columns 5-6), plain alpha blending.
        std::array<std::array<int, kCols>, kRows> sum{};
        for (int r = 0; r < 2; ++r) {
            for (int c = 4; c < 7; ++c) {
                at(tile, r, c, WithAlpha(kSteps[0], kOpacity));
                sum[static_cast<size_t>(r)][static_cast<size_t>(c + 4)] += 1;
            }
        }
        for (int r = 1; r < 4; ++r) {
            for (int c = 5; c < 7; ++c) {
                at(tile, r, c, WithAlpha(kSteps[1], kOpacity));
                sum[static_cast<size_t>(r)][static_cast<size_t>(c + 4)] += 2;
            }
        }
        // Placed: every cell shows the palette step of the strength under it.
        for (int r = 0; r < 2; ++r) {
            for (int c = 8; c < 11; ++c) {
                at(tile, r, c, kSteps[static_cast<size_t>(std::min(sum[r][c], 3) - 1)]);
            }
        }
        for (int r = 1; r < 4; ++r) {
            for (int c = 9; c < 11; ++c) {
                at(tile, r, c, kSteps[static_cast<size_t>(std::min(sum[r][c], 3) - 1)]);
            }
        }
    }

    // Every sprite in a box, over one background colour. Nine-slice sprites
    // are also shown stretched the way a layout stretches them.
    int SpriteStrip(Canvas& out, int x0, int y0, int width, Rgba bg) const {
        constexpr int kBox = 200, kPad = 8;
        const int perRow = width / kBox;
        int i = 0;
        auto box = [&](int k) {
            return std::pair<int, int>{x0 + (k % perRow) * kBox, y0 + (k / perRow) * kBox};
        };
        std::vector<const SpriteInfo*> list;
        for (const SpriteInfo& s : Catalogue()) {
            list.push_back(&s);
        }
        const int rows = (static_cast<int>(list.size()) + 4 + perRow - 1) / perRow;
        out.Fill(RoundRect(static_cast<float>(x0), static_cast<float>(y0),
                           static_cast<float>(x0 + width), static_cast<float>(y0 + rows * kBox), 0),
                 Solid(bg));
        for (const SpriteInfo* s : list) {
            const auto [bx, by] = box(i++);
            const Canvas& img = Get(s->name);
            const float fit =
                std::min(1.0f, static_cast<float>(kBox - 2 * kPad) /
                                   static_cast<float>(std::max(img.Width(), img.Height())));
            const float w = static_cast<float>(img.Width()) * fit,
                        h = static_cast<float>(img.Height()) * fit;
            out.DrawImage(img, static_cast<float>(bx) + (kBox - w) / 2,
                          static_cast<float>(by) + (kBox - h) / 2, w, h);
        }
        // Stretched nine-slice examples, each across two boxes.
        for (const char* name : {"button", "panel"}) {
            if (i % perRow == perRow - 1) {
                ++i;
            }
            const auto [bx, by] = box(i);
            i += 2;
            const SpriteInfo* s = nullptr;
            for (const SpriteInfo* t : list) {
                if (t->name == name) {
                    s = t;
                }
            }
            // As short as the borders allow, and never shorter than 120.
            const int h = std::max(120, 2 * s->sliceBorder + 8);
            NineSlice(out, Get(name), s->sliceBorder, static_cast<float>(bx + kPad),
                      static_cast<float>(by + (kBox - h) / 2),
                      static_cast<float>(2 * kBox - 2 * kPad), static_cast<float>(h), {1, 1, 1, 1});
        }
        return rows * kBox;
    }

    // The pieces in use, as the screens put them together: level tiles in
    // their gradient colours (cleared, current with its outline, locked),
    // tinted round buttons with icons, a dialog panel with buttons, the
    // finger over a block, the clear ring, the stamp and the hint badge.
    int UiDemo(Canvas& out, int x0, int y0, int width, const MapColours& map, bool night) const {
        const int height = 520;
        out.Fill(RoundRect(static_cast<float>(x0), static_cast<float>(y0),
                           static_cast<float>(x0 + width), static_cast<float>(y0 + height), 0),
                 Solid(map.bg));
        const float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
        // Level tiles at 160 units, shown at 80 px (half the canvas scale).
        const Rgba levels[5] = {Hex(0xFF6464), Hex(0xFFFD64), Hex(0x6FFF64), Hex(0x64C8FF),
                                Hex(0xEE75FF)};
        for (int i = 0; i < 5; ++i) {
            const float x = fx + 20 + static_cast<float>(i) * 96, y = fy + 20;
            out.DrawImage(Get("level_shadow"), x, y, 80, 80);
            out.DrawImage(Get("level_tile"), x, y, 80, 80, levels[i]);
            if (i == 3) {
                out.DrawImage(Get("btn_outline"), x, y, 80, 80, {1, 1, 1, 200 / 255.0f});
            }
            if (i == 4) {
                out.DrawImage(Get("level_tile"), x, y, 80, 80, Grey(127 / 255.0f, 127 / 255.0f));
                out.DrawImage(Get("icon_lock"), x + 24, y + 20, 32, 32);
            }
        }
        // Round menu buttons, 120 units shown at 60 px, icons on top.
        const char* icons[8] = {"icon_prev", "icon_reset",  "icon_palette", "icon_hint",
                                "icon_skin", "icon_camera", "icon_back",    "icon_next"};
        const Rgba face = night ? Hex(0x3C404B) : Hex(0x8C7BEF);
        for (int i = 0; i < 8; ++i) {
            const float x = fx + 20 + static_cast<float>(i) * 72, y = fy + 130;
            out.DrawImage(Get("button_round"), x, y, 60, 60, face);
            out.DrawImage(Get(icons[i]), x + 14, y + 12, 32, 32);
        }
        out.DrawImage(Get("badge"), fx + 20 + 3 * 72 + 40, fy + 124, 24, 24, Hex(0xFF5A5A));
        // A dialog: panel, frame, two buttons with icons.
        const float px = fx + 20, py = fy + 220;
        NineSlice(out, Get("panel"), Border("panel"), px, py, 560, 280,
                  night ? Hex(0x26282F) : Grey(1));
        NineSlice(out, Get("panel_frame"), Border("panel_frame"), px, py, 560, 280, Hex(0x8C7BEF));
        NineSlice(out, Get("button"), Border("button"), px + 60, py + 150, 200, 90, Hex(0x4CC38A));
        out.DrawImage(Get("icon_check"), px + 60 + 76, py + 150 + 18, 48, 48);
        NineSlice(out, Get("button"), Border("button"), px + 300, py + 150, 200, 90, Hex(0xFF6B6B));
        out.DrawImage(Get("icon_close"), px + 300 + 76, py + 150 + 18, 48, 48);
        out.DrawImage(Get("icon_hint"), px + 248, py + 60, 64, 64, Hex(0xFFC83C));
        // The finger riding on a carried block.
        const float bx = fx + 640, by = fy + 40;
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c) {
                out.DrawImage(Get("skin2"), bx + static_cast<float>(c) * kCell,
                              by + static_cast<float>(r) * kCell, kCell, kCell,
                              WithAlpha(kSteps[1], kOpacity));
            }
        }
        out.DrawImage(Get("finger"), bx + 120, by + 100, 120, 120, Hex(0xFFCEB4));
        out.DrawImage(Get("clear_burst"), fx + 640, fy + 260, 220, 220, kSteps[2]);
        out.DrawImage(Get("stamp"), fx + 880, fy + 300, 140, 140, Hex(0xE5484D));
        for (int i = 0; i < 5; ++i) {
            const float s = 14 + 6 * static_cast<float>(i);
            out.DrawImage(Get("particle"), fx + 880 + static_cast<float>(i) * 26,
                          fy + 80 + static_cast<float>(i % 2) * 40, s, s, Hex(0xFFE27A));
        }
        out.DrawImage(Get(night ? "icon_night" : "icon_day"), fx + 900, fy + 170, 64, 64,
                      night ? Hex(0xC9CCD6) : Hex(0xFFB020));
        return height;
    }

    static void NineSlice(Canvas& out, const Canvas& img, int border, float x, float y, float w,
                          float h, Rgba tint) {
        const int sw = img.Width(), sh = img.Height();
        const int sx[4] = {0, border, sw - border, sw};
        const int sy[4] = {0, border, sh - border, sh};
        const float b = static_cast<float>(border);
        const float dx[4] = {x, x + b, x + w - b, x + w};
        const float dy[4] = {y, y + b, y + h - b, y + h};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                Canvas piece(sx[i + 1] - sx[i], sy[j + 1] - sy[j]);
                piece.Composite(Crop(img, sx[i], sy[j], piece.Width(), piece.Height()));
                out.DrawImage(piece, dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j], tint);
            }
        }
    }

    static Canvas Crop(const Canvas& img, int x, int y, int w, int h) {
        return img.Cropped(x, y, w, h);
    }

private:
    std::map<std::string, Canvas> sprites_;
};

}  // namespace

Canvas ContactSheet() {
    const Sheet sheet;
    const int panelW = kCols * kCell, panelH = kRows * kCell;
    const int width = 2 * panelW + 3 * kGap;
    const int skinsH = 6 * (panelH + kGap) + kGap;
    // Measure the strips by drawing them once into a scratch canvas.
    Canvas scratch(width, 4000);
    const int stripH = sheet.SpriteStrip(scratch, 0, 0, width - 2 * kGap, Grey(0.5f));
    constexpr int kDemoH = 520;
    Canvas out(width, skinsH + kDemoH + kGap + 2 * (stripH + kGap) + kGap);
    out.Clear(Grey(0.35f));
    for (int k = 0; k < 6; ++k) {
        const int y = kGap + k * (panelH + kGap);
        sheet.SkinBoard(out, kGap, y, k + 1, kDay);
        sheet.SkinBoard(out, 2 * kGap + panelW, y, k + 1, kNight);
    }
    sheet.UiDemo(out, kGap, skinsH, panelW, kDay, false);
    sheet.UiDemo(out, 2 * kGap + panelW, skinsH, panelW, kNight, true);
    const int stripsY = skinsH + kDemoH + kGap;
    sheet.SpriteStrip(out, kGap, stripsY, width - 2 * kGap, Grey(0.5f));
    sheet.SpriteStrip(out, kGap, stripsY + stripH + kGap, width - 2 * kGap, Hex(0x1E2026));
    return out;
}

}  // namespace vemo::art
