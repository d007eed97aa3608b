// The desktop's advertisements are the game's own: a banner at the bottom and
// a rectangle in the exit dialog that promote the game itself (a pack not
// opened yet, night mode, the next skin), drawn by the game, and a rewarded
// "video" that is a 15-second clip of a board filling itself, with a
// countdown and a close button that shows after its first 5 s. The events are those of the mobile
// client: loaded, failed to load, opened, started, rewarded (only when the clip ran to its end),
// closed; each arrives at the start of a later frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clients/HandlerList.h"
#include "platform/clients/MobileAdsClient.h"

namespace vemo::engine {
class Engine;
}

namespace vemo::clients::desktop {

// A line a house banner may show, already in the player's language, and the
// font language to draw it with ("en", "ja", ...).
struct Promotion {
    std::string text;
    std::string language = "en";
    // Drawn in the game's night colours.
    bool night = false;
};
// The lines a house banner may show, picked in turn; asked each time a
// banner is put up, so it speaks the language of that moment.
using Promotions = std::function<std::vector<Promotion>()>;

class HouseRewardedVideo final : public RewardedVideoAd {
public:
    static constexpr double ClipSeconds = 15.0;
    // The close button shows from this far into the clip: closing then
    // skips the rest, and the hint with it.
    static constexpr double SkipAfterSeconds = 5.0;
    static constexpr const char* OverlayName = "HouseVideo";

    explicit HouseRewardedVideo(engine::Engine& engine);
    ~HouseRewardedVideo() override;

    void LoadAd(const AdRequest& request, const std::string& adUnitId) override;
    bool IsLoaded() const override { return loaded_; }
    void Show() override;
    Subscription Subscribe(Events events) override;

    // The clip's close button: closed early, no reward.
    void Close();
    // The clip ran its whole length: the reward, then closed.
    void ClipEnded();
    bool Showing() const { return showing_; }

private:
    template <class Member, class... Args>
    void Later(Member member, Args... args);
    void Finish(bool rewarded);

    engine::Engine& engine_;
    HandlerList<Events> handlers_;
    bool loaded_ = false;
    bool loading_ = false;
    bool showing_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class HouseBanner;

class HouseAds final : public MobileAdsClient {
public:
    // A promotion's text in a banner: its size and the margin kept around
    // it inside the banner's box (a full-width banner is FullWidthBox).
    static constexpr float TextSize = 40;
    static constexpr float TextMarginX = 20, TextMarginY = 10;
    static constexpr float FullWidthBoxWidth = 1080, FullWidthBoxHeight = 120;

    HouseAds(engine::Engine& engine, Promotions promotions);
    ~HouseAds() override;

    std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    RewardedVideoAd& RewardBasedVideo() override { return video_; }

    // Every banner on screen puts up its promotion again, asking the
    // promotions anew (after the player changed the language or night mode).
    void Relabel();

private:
    engine::Engine& engine_;
    Promotions promotions_;
    HouseRewardedVideo video_;
    int banners_ = 0;
    // The banners alive now; each takes itself out when it goes, so a
    // banner may outlive the client without a dangling entry.
    std::shared_ptr<std::vector<HouseBanner*>> live_ =
        std::make_shared<std::vector<HouseBanner*>>();
};

}  // namespace vemo::clients::desktop
