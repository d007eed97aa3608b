// The screens' door to the advertising service's banner: start-up shows it
// once on the way to the main menu. The advertising service installs its
// handler when it starts; until then showing the banner does nothing, and
// the game goes on without one.
#pragma once

#include <functional>

namespace vemo::BannerAd {

using Handler = std::function<void()>;

// Installs the handler that shows the banner; an empty one removes it.
// Returns the previous one.
Handler InstallShow(Handler show);

// Runs the installed handler; false when there is none.
bool Show();

// The banners on screen again in the player's language, after it changed;
// installed the same way.
Handler InstallRelabel(Handler relabel);
bool Relabel();

}  // namespace vemo::BannerAd
