#include "tools/art/WebIcons.h"

#include <stdexcept>

#include "tools/art/Sprites.h"

namespace vemo::art {

std::vector<WebIcon> WebIcons() {
    const SpriteInfo* logo = nullptr;
    for (const SpriteInfo& s : Catalogue()) {
        if (s.name == "title_logo") {
            logo = &s;
        }
    }
    if (!logo) {
        throw std::runtime_error("the catalogue has no title_logo for the web icons");
    }
    const Canvas art = Render(*logo);
    std::vector<WebIcon> icons;
    for (const int size : {192, 512}) {
        Canvas icon(size, size);
        icon.Clear(Hex(0x20243A));  // the title screen's night blue, the page's too
        const float side = static_cast<float>(size) * 0.6f;
        const float at = (static_cast<float>(size) - side) / 2;
        icon.DrawImage(art, at, at, side, side);
        icons.push_back({"icon-" + std::to_string(size) + ".png", std::move(icon)});
    }
    return icons;
}

}  // namespace vemo::art
