/*
 * Renders the title logo once per call and places that one picture on a square of flat colour for
 * each size in a fixed list. The two public functions share the helpers for this and touch no
 * files: they return images with relative names, and the caller makes folders and writes. A
 * catalogue without the logo ends in an exception before any icon is made.
 */
#include "tools/art/WebIcons.h"

#include <stdexcept>

#include "tools/art/Sprites.h"

namespace vemo::art {

namespace {

Canvas Icon(const Canvas& art, int size) {
    Canvas icon(size, size);
    icon.Clear(Hex(0x20243A));  // the title screen's night blue, the page's too
    // At size 192 the logo gets a side of about 115.2 and starts at about 38.4, so the margins are
    // equal.
    const float side = static_cast<float>(size) * 0.6f;
    const float at = (static_cast<float>(size) - side) / 2;
    icon.DrawImage(art, at, at, side, side);
    return icon;
}

Canvas Logo() {
    const SpriteInfo* logo = nullptr;
    for (const SpriteInfo& s : Catalogue()) {
        if (s.name == "title_logo") {
            logo = &s;
        }
    }
    if (!logo) {
        throw std::runtime_error("the catalogue has no title_logo for the icons");
    }
    return Render(*logo);
}

}  // namespace

std::vector<WebIcon> WebIcons() {
    const Canvas art = Logo();
    std::vector<WebIcon> icons;
    for (const int size : {192, 512}) {
        icons.push_back({"icon-" + std::to_string(size) + ".png", Icon(art, size)});
    }
    return icons;
}

std::vector<WebIcon> DesktopIcons(const std::string& appId) {
    const Canvas art = Logo();
    std::vector<WebIcon> icons;
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string n = std::to_string(size);
        icons.push_back({n + "x" + n + "/apps/" + appId + ".png", Icon(art, size)});
    }
    return icons;
}

}  // namespace vemo::art
