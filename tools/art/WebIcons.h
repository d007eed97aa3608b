// The web app's icons (platform/web/site): the title logo on the title
// screen's colour, square and full-bleed so that a phone may crop them to
// its own shape (the logo stays inside the middle 60 %, the safe zone of a
// maskable icon).
#pragma once

#include <string>
#include <vector>

#include "tools/art/Canvas.h"

namespace vemo::art {

struct WebIcon {
    std::string file;  // "icon-192.png"
    Canvas image;
};

std::vector<WebIcon> WebIcons();

// The desktop's application icons, the same picture at the hicolor theme's
// usual sizes, each as "<N>x<N>/apps/<appId>.png" under the theme folder.
std::vector<WebIcon> DesktopIcons(const std::string& appId);

}  // namespace vemo::art
