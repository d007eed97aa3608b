// The two banner advertisements the exit flow touches: the game's banner
// and the one inside the exit dialog. The advertising controller fills them
// in when it makes them; until then they are empty and the exit dialog, its
// confirmation and the window's close work without them.
#pragma once

namespace vemo::clients {
class BannerView;
}

namespace vemo {

struct AdSlots {
    static inline clients::BannerView* bannerView = nullptr;
    static inline clients::BannerView* exitDialogAd = nullptr;
    // How the banners' owner lets them go for good (it empties the slots).
    static inline void (*destroyBanners)() = nullptr;

    static void ShowExitDialogAd();
    static void HideExitDialogAd();
    // Both banners go for good, as the game ends.
    static void DestroyAll();
};

}  // namespace vemo
