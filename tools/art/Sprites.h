// The catalogue of the game's sprites: every image under content/Sprites is
// drawn here, by code, so the art can be remade and reviewed like the rest
// of the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/art/Canvas.h"

namespace vemo::art {

// Design sizes. Cell sprites are drawn at two pixels per canvas unit, so a
// board cell of 84 units is 168 pixels.
inline constexpr int kCellPx = 168;

struct SpriteInfo {
    std::string name;  // resource name under Sprites/ (file name without .png)
    int width = 0, height = 0;
    int sliceBorder = 0;  // nine-slice border in source pixels, 0 if not sliced
    std::string use;      // what the game shows it for
    std::function<void(Canvas&)> draw;
};

// Every sprite, in the order of the contact sheet.
const std::vector<SpriteInfo>& Catalogue();

Canvas Render(const SpriteInfo& sprite);

}  // namespace vemo::art
