/*
 * Draws the desktop's advertisements as ordinary scene objects and raises the events of an ad
 * client for them. HouseRewardedVideo goes from loading to loaded to showing; Show builds an
 * overlay and starts one sequence for the countdown and one for the board, and both the close
 * button and the clip's end go through Finish. HouseBanner needs a load and a Show, in either
 * order, before Build puts it up. Objects are found again by name, so the names must agree between
 * the code that builds and the code that animates. Work posted to the main thread queue checks
 * alive_ before it touches its owner.
 */
#include "platform/clients/desktop/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Task.h"

namespace vemo::clients::desktop {

using engine::SceneObject;

namespace {

SceneObject TextObject(engine::Engine& engine, SceneObject parent, const std::string& name,
                       engine::Vector2 position, engine::Vector2 size, const std::string& text,
                       float fontSize, engine::Color color) {
    const SceneObject object = engine.CreateObject(name, parent);
    object.SetAnchoredPosition(position);
    object.SetSize(size);
    engine::Text& t = object.AddText();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.wrap = true;
    return object;
}

// The clip: a 4 x 4 board fills itself. Five translucent blocks slide one
// by one out of the tray onto it, the cells under each take the shade of the
// strength they now hold, and the full board flashes "Clear!"; then again in
// another colour set, twice in the clip's 15 s. The countdown runs at the
// top, and the close button shows only once closing is allowed.
constexpr int ClipRows = 4, ClipColumns = 4;
constexpr float ClipCell = 150, ClipBoardX = 240, ClipBoardY = 520;
// Half the clip is 7.5 s: five blocks at 1.3 s each take 6.5 s, which leaves 1 s for the full
// board.
constexpr double RoundSeconds = HouseRewardedVideo::ClipSeconds / 2;

// row and column are the block's top-left cell, rows and columns its extent, and strength what it
// adds to each cell it covers. ClipBlocks fills the fields by position, so their order matters.
struct ClipBlock {
    int row, column, rows, columns, strength;
    float trayX, trayY;  // top-left in the tray, drawn at half size
};
// A solved board: every cell ends at strength 3.
constexpr ClipBlock ClipBlocks[] = {
    {0, 0, 2, 4, 1, 40, 1330},  {0, 0, 4, 2, 2, 370, 1330}, {2, 0, 2, 2, 1, 550, 1330},
    {0, 2, 4, 2, 2, 730, 1330}, {2, 2, 2, 2, 1, 910, 1330},
};
// Two colour sets, light to full, as the game's own (lightness steps apart).
const engine::Color ClipShades[2][3] = {
    {{0.94f, 0.67f, 0.64f, 1}, {0.93f, 0.25f, 0.18f, 1}, {0.64f, 0.09f, 0.04f, 1}},
    {{0.6f, 0.8f, 0.92f, 1}, {0.16f, 0.55f, 0.8f, 1}, {0.05f, 0.32f, 0.5f, 1}},
};
const engine::Color ClipEmpty{0.95f, 0.94f, 0.92f, 1};

// Show creates the cells under this name, and SetUpRound and Land look them up by it.
std::string CellName(int r, int c) {
    return "HouseVideoCell_" + std::to_string(r) + "_" + std::to_string(c);
}

void Tint(const SceneObject& object, engine::Color color) {
    if (engine::Image* image = object.GetImage()) {
        image->color = color;
    }
}

// One round: the board empty, the blocks in the tray, then block after block.
void SetUpRound(const SceneObject& overlay, int set) {
    for (int r = 0; r < ClipRows; ++r) {
        for (int c = 0; c < ClipColumns; ++c) {
            Tint(overlay.FindChild(CellName(r, c)), ClipEmpty);
        }
    }
    for (size_t i = 0; i < std::size(ClipBlocks); ++i) {
        const ClipBlock& b = ClipBlocks[i];
        const SceneObject piece = overlay.FindChild("HouseVideoBlock_" + std::to_string(i));
        piece.SetActive(true);
        piece.SetAnchoredPosition({b.trayX, -b.trayY});
        piece.SetLocalScale({0.5f, 0.5f, 1});
        // Strengths run from 1 to 3 and shades from 0 to 2, hence the minus one. The lower alpha
        // lets the cells show through while the block slides over them.
        engine::Color shade = ClipShades[set][b.strength - 1];
        shade.a = 0.7f;
        Tint(piece, shade);
    }
    if (engine::Text* cleared = overlay.FindChild("HouseVideoClear").GetText()) {
        cleared->color.a = 0;
    }
}

// Adds the block's strength to each cell under it and repaints the cell in its new shade. Cell (0,
// 0) gets 1 from the first block and 2 from the second, so it ends at 3 and takes shade 2. The cap
// keeps the index inside ClipShades should the table of blocks ever add up to more.
void Land(const SceneObject& overlay, int strengths[ClipRows][ClipColumns], const ClipBlock& b,
          int set) {
    for (int r = b.row; r < b.row + b.rows; ++r) {
        for (int c = b.column; c < b.column + b.columns; ++c) {
            strengths[r][c] = std::min(3, strengths[r][c] + b.strength);
            Tint(overlay.FindChild(CellName(r, c)), ClipShades[set][strengths[r][c] - 1]);
        }
    }
}

// The countdown at the top, second by second, and the close button once
// closing is allowed.
engine::Task CountDown(SceneObject overlay) {
    const SceneObject countdown = overlay.FindChild("HouseVideoCountdown");
    const SceneObject close = overlay.FindChild("HouseVideoClose");
    const int seconds = static_cast<int>(HouseRewardedVideo::ClipSeconds);
    for (int second = 0; second < seconds; ++second) {
        if (engine::Text* t = countdown.GetText()) {
            t->text = std::to_string(seconds - second);
        }
        // Second 5 is the first to pass, when the countdown reads 10. Later turns set the button
        // active again, which changes nothing.
        if (second >= static_cast<int>(HouseRewardedVideo::SkipAfterSeconds)) {
            close.SetActive(true);
        }
        co_await engine::Wait(1.0);
    }
}

// Plays two rounds of 7.5 s and then reports the end to video. The overlay handle and the weak
// pointer are taken by value, since the coroutine goes on after Show has returned and references
// to Show's locals would dangle. CountDown keeps its own time, so the waits in both have to add up
// to ClipSeconds.
engine::Task PlayClip(engine::Engine* engine, SceneObject overlay, HouseRewardedVideo* video,
                      std::weak_ptr<int> alive) {
    for (int round = 0; round < 2; ++round) {
        const int set = round % 2;
        SetUpRound(overlay, set);
        // Starts from zeros again in each round, to match the cells SetUpRound has just emptied.
        int strengths[ClipRows][ClipColumns] = {};
        double spent = 0;
        for (size_t i = 0; i < std::size(ClipBlocks); ++i) {
            const ClipBlock& b = ClipBlocks[i];
            const SceneObject piece = overlay.FindChild("HouseVideoBlock_" + std::to_string(i));
            const engine::Vector2 from{b.trayX, -b.trayY};
            // Positions run negative downwards. The third block, at row 2 and column 0, lands at x
            // 240 and y -(520 + 2 * 150) = -820.
            const engine::Vector2 to{ClipBoardX + static_cast<float>(b.column) * ClipCell,
                                     -(ClipBoardY + static_cast<float>(b.row) * ClipCell)};
            co_await engine::Wait(0.3);
            // t runs from 0 to 1, moving the block to its cells and growing it from half size to
            // full. The slide takes 0.9 s and the wait after it 1.0 s, so the block has arrived
            // before it is hidden and its cells are painted. The step copies piece, from and to,
            // as it runs while this coroutine is suspended.
            engine->Tween(piece, 0.0f, 1.0f, 0.9, engine::Ease::OutCubic)
                .OnStep([piece, from, to](float t) {
                    piece.SetAnchoredPosition(
                        {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
                    const float scale = 0.5f + 0.5f * t;
                    piece.SetLocalScale({scale, scale, 1});
                });
            co_await engine::Wait(1.0);
            piece.SetActive(false);
            Land(overlay, strengths, b, set);
            // The 0.3 s before the slide and the 1.0 s from its start; change this along with the
            // waits.
            spent += 1.3;
        }
        // The full board: "Clear!" fades in over it.
        if (const SceneObject cleared = overlay.FindChild("HouseVideoClear")) {
            engine->Tween(cleared, 0.0f, 1.0f, 0.4, engine::Ease::OutCubic)
                .OnStep([cleared](float a) {
                    if (engine::Text* t = cleared.GetText()) {
                        t->color.a = a;
                    }
                });
        }
        // The rest of the round, 7.5 - 6.5 = 1 s, covers the 0.4 s fade and then holds the full
        // board. Longer waits above make this one shorter, so the round keeps its length.
        co_await engine::Wait(RoundSeconds - spent);
    }
    // video is a plain pointer and says nothing about whether the ad still exists; alive does.
    if (alive.lock()) {
        video->ClipEnded();
    }
}

}  // namespace

// ---- The rewarded clip --------------------------------------------------------------

HouseRewardedVideo::HouseRewardedVideo(engine::Engine& engine) : engine_(engine) {}
HouseRewardedVideo::~HouseRewardedVideo() = default;

// Raises an event from the queue instead of inside the caller, so handlers run after the caller's
// state changes are done. The arguments are copied into the posted function, as the caller's own
// are gone by then.
template <class Member, class... Args>
void HouseRewardedVideo::Later(Member member, Args... args) {
    std::weak_ptr<int> alive = alive_;
    engine::MainThreadQueue::Main().Post([this, alive, member, args...] {
        if (alive.lock()) {
            handlers_.Raise(member, args...);
        }
    });
}

void HouseRewardedVideo::LoadAd(const AdRequest&, const std::string& adUnitId) {
    // A request made while an ad is loaded or on its way is dropped without an event. During a
    // clip both flags can be false, so the next ad may be loaded while one is playing.
    if (loaded_ || loading_) {
        return;
    }
    if (adUnitId.empty()) {
        Later(&Events::onAdFailedToLoad, std::string("no ad unit"));
        return;
    }
    loading_ = true;
    std::weak_ptr<int> alive = alive_;
    engine::MainThreadQueue::Main().Post([this, alive] {
        if (!alive.lock()) {
            return;
        }
        // The flags change before the event, so a handler that calls Show straight away finds the
        // ad loaded.
        loading_ = false;
        loaded_ = true;
        handlers_.Raise(&Events::onAdLoaded);
    });
}

void HouseRewardedVideo::Show() {
    if (!loaded_ || showing_) {
        return;
    }
    // One load serves one Show; the next clip needs another LoadAd.
    loaded_ = false;
    showing_ = true;
    // Finish looks the overlay up by name, so an older one of the same name has to go first.
    if (const SceneObject old = engine_.Find(OverlayName)) {
        old.Destroy();
    }
    const SceneObject overlay = engine_.CreateObject(OverlayName);
    overlay.KeepAcrossLoads();
    overlay.SetRootOrder(1100);  // over every scene and the other overlays
    overlay.SetSize({1080, 1920});
    overlay.AddImage().color = {0.08f, 0.08f, 0.12f, 1};
    TextObject(engine_, overlay, "HouseVideoTitle", {0, -160}, {1080, 140}, "Vemo", 96,
               {1, 1, 1, 1})
        .GetText()
        ->bold = true;
    TextObject(engine_, overlay, "HouseVideoCountdown", {60, -40}, {160, 120}, "15", 64,
               {1, 0.85f, 0.4f, 1});
    const SceneObject board = engine_.CreateObject("HouseVideoBoard", overlay);
    board.SetAnchoredPosition({ClipBoardX - 12, -(ClipBoardY - 12)});
    board.SetSize({ClipColumns * ClipCell + 24, ClipRows * ClipCell + 24});
    board.AddImage().color = {0.2f, 0.21f, 0.27f, 1};
    for (int r = 0; r < ClipRows; ++r) {
        for (int c = 0; c < ClipColumns; ++c) {
            const SceneObject cell = engine_.CreateObject(CellName(r, c), overlay);
            // A cell is 6 smaller than its pitch of 150 and set in by 3, which leaves a gap of 6
            // between neighbours where the board shows. The cell at column 1 starts at 240 + 150 +
            // 3 = 393.
            cell.SetAnchoredPosition({ClipBoardX + static_cast<float>(c) * ClipCell + 3,
                                      -(ClipBoardY + static_cast<float>(r) * ClipCell + 3)});
            cell.SetSize({ClipCell - 6, ClipCell - 6});
            cell.AddImage().color = ClipEmpty;
        }
    }
    // The blocks get only their size here; SetUpRound gives them their tray place, scale and shade
    // at the start of each round.
    for (size_t i = 0; i < std::size(ClipBlocks); ++i) {
        const ClipBlock& b = ClipBlocks[i];
        const SceneObject piece =
            engine_.CreateObject("HouseVideoBlock_" + std::to_string(i), overlay);
        piece.SetSize({static_cast<float>(b.columns) * ClipCell - 6,
                       static_cast<float>(b.rows) * ClipCell - 6});
        piece.AddImage();
    }
    // Built with alpha 0 for PlayClip to fade in. Its top lies at 520 + 600 + 90 = 1210, which is
    // 90 below the board.
    TextObject(engine_, overlay, "HouseVideoClear", {0, -(ClipBoardY + ClipRows * ClipCell + 90)},
               {1080, 140}, "Clear!", 110, {1, 1, 1, 0})
        .GetText()
        ->bold = true;
    const SceneObject close = engine_.CreateObject("HouseVideoClose", overlay);
    close.SetAnchoredPosition({900, -40});
    close.SetSize({140, 120});
    close.AddImage().color = {0.3f, 0.3f, 0.35f, 1};
    // The button belongs to an overlay that is kept across loads, so it checks that the ad still
    // exists before calling Close.
    close.AddButton().listeners.push_back([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) {
            Close();
        }
    });
    close.SetActive(false);  // until closing is allowed
    TextObject(engine_, close, "HouseVideoCloseText", {0, 0}, {140, 120}, "X", 56, {1, 1, 1, 1});
    engine_.StartSequence(overlay, CountDown(overlay));
    engine_.StartSequence(overlay, PlayClip(&engine_, overlay, this, alive_));
    Later(&Events::onAdOpened);
    Later(&Events::onAdStarted);
}

void HouseRewardedVideo::Close() {
    Finish(false);
}

void HouseRewardedVideo::ClipEnded() {
    Finish(true);
}

// Whichever of Close and ClipEnded comes first clears showing_, so the other finds nothing to do
// and neither the reward nor the closing is raised twice for one clip.
void HouseRewardedVideo::Finish(bool rewarded) {
    if (!showing_) {
        return;
    }
    showing_ = false;
    if (const SceneObject overlay = engine_.Find(OverlayName)) {
        overlay.Destroy();
    }
    if (rewarded) {
        // Posted ahead of onAdClosed, so a listener that settles things on closing already knows
        // of the reward.
        Later(&Events::onAdRewarded, Reward{"hint", 1.0});
    }
    Later(&Events::onAdClosed);
}

Subscription HouseRewardedVideo::Subscribe(Events events) {
    return handlers_.Add(std::move(events));
}

// ---- Banners --------------------------------------------------------------------------

namespace {
constexpr const char* CenterSlotName = "ExitDialogAd";

// A warm paper by day, a deep amber by night, the ink always well apart.
engine::Color GroundOf(const Promotion& line) {
    return line.night ? engine::Color{0.2f, 0.16f, 0.1f, 1} : engine::Color{0.98f, 0.93f, 0.8f, 1};
}
engine::Color InkOf(const Promotion& line) {
    return line.night ? engine::Color{0.98f, 0.86f, 0.62f, 1}
                      : engine::Color{0.35f, 0.25f, 0.1f, 1};
}
}  // namespace

// Its scene object exists only after both a load and a Show, and goes on Hide or Destroy. The
// object is looked up by name each time and no handle is held, so name_ has to be unique in the
// scene. The engine must outlive the banner, whose destructor still uses it.
class HouseBanner final : public BannerView {
public:
    HouseBanner(engine::Engine& engine, std::string name, AdSize size, AdPosition position,
                Promotions promotions, size_t first,
                std::shared_ptr<std::vector<HouseBanner*>> live)
        : engine_(engine),
          name_(std::move(name)),
          size_(size),
          position_(position),
          promotions_(std::move(promotions)),
          next_(first),
          live_(std::move(live)) {
        // The list holds plain pointers, so a banner has to stay at the address it was made at.
        live_->push_back(this);
    }
    ~HouseBanner() override {
        Destroy();
        std::erase(*live_, this);
    }

    // The same promotion as now, in the language of now.
    void Relabel() {
        const SceneObject textObject = engine_.Find(name_ + "Text");
        engine::Text* text = textObject.GetText();
        // With next_ at 0 no promotion has been taken yet, and next_ - 1 would wrap round to a
        // huge index.
        if (destroyed_ || !shown_ || text == nullptr || next_ == 0) {
            return;
        }
        const std::vector<Promotion> lines = promotions_ ? promotions_() : std::vector<Promotion>{};
        if (!lines.empty()) {
            const Promotion& line = lines[(next_ - 1) % lines.size()];
            text->text = line.text;
            text->language = line.language;
            text->color = InkOf(line);
            if (engine::Image* back = engine_.Find(name_).GetImage()) {
                back->color = GroundOf(line);
            }
        }
    }

    void LoadAd(const AdRequest&) override {
        if (destroyed_) {
            return;
        }
        std::weak_ptr<int> alive = alive_;
        engine::MainThreadQueue::Main().Post([this, alive] {
            // alive is tested first, because destroyed_ can be read only while the banner exists.
            if (alive.lock() && !destroyed_) {
                loaded_ = true;
                handlers_.Raise(&Events::onAdLoaded);
                // Makes up for a Show that came before the load. If a handler has just called Show
                // itself, Build finds the banner in place and returns.
                if (shown_) {
                    Build();
                }
            }
        });
    }
    void Show() override {
        if (destroyed_) {
            return;
        }
        shown_ = true;
        if (loaded_) {
            Build();
        }
    }
    void Hide() override {
        // loaded_ is left alone, so a later Show builds the banner at once, with the next
        // promotion.
        shown_ = false;
        if (const SceneObject o = engine_.Find(name_)) {
            o.Destroy();
        }
    }
    void Destroy() override {
        if (destroyed_) {
            return;
        }
        Hide();
        destroyed_ = true;
        // Lets a load still waiting in the queue find the banner gone.
        alive_.reset();
    }
    Subscription Subscribe(Events events) override { return handlers_.Add(std::move(events)); }

private:
    // Does nothing while the banner is up, so a repeated load or Show keeps the promotion on
    // screen. With no lines to pick from it shows the plain name and next_ stays where it is.
    void Build() {
        if (engine_.Find(name_)) {
            return;
        }
        const std::vector<Promotion> lines = promotions_ ? promotions_() : std::vector<Promotion>{};
        const Promotion line = lines.empty() ? Promotion{"Vemo"} : lines[next_++ % lines.size()];
        const bool full = size_.fullWidth;
        // Other sizes are doubled: 300 x 250 becomes 600 x 500, and in the centre starts at x
        // (1080 - 600) / 2 = 240 and y -(1920 - 500) / 2 = -710. A full-width banner at the bottom
        // starts at y -(1920 - 120) = -1800.
        engine::Vector2 box =
            full ? engine::Vector2{HouseAds::FullWidthBoxWidth, HouseAds::FullWidthBoxHeight}
                 : engine::Vector2{size_.width * 2.0f, size_.height * 2.0f};
        engine::Vector2 at = position_ == AdPosition::Bottom ? engine::Vector2{0, -(1920 - box.y)}
                             : position_ == AdPosition::Top
                                 ? engine::Vector2{0, 0}
                                 : engine::Vector2{(1080 - box.x) / 2, -(1920 - box.y) / 2};
        // A centred rectangle sits in the exit dialog's place for it.
        if (position_ == AdPosition::Center) {
            if (const SceneObject slot = engine_.Find(CenterSlotName)) {
                const engine::CanvasRect r = slot.CanvasBounds();
                at = {r.x, -r.y};
                box = {r.width, r.height};
            }
        }
        const SceneObject banner = engine_.CreateObject(name_);
        banner.KeepAcrossLoads();
        // Lower than the rewarded clip's 1100, so the clip covers the banners.
        banner.SetRootOrder(900);
        banner.SetAnchoredPosition(at);
        banner.SetSize(box);
        engine::Image& back = banner.AddImage();
        back.color = GroundOf(line);
        // As any banner does, it takes the presses on it: the game keeps its
        // strip free of buttons, so nothing under it can be pressed unseen.
        back.catchInput = true;
        const float mx = HouseAds::TextMarginX, my = HouseAds::TextMarginY;
        TextObject(engine_, banner, name_ + "Text", {mx, -my}, {box.x - 2 * mx, box.y - 2 * my},
                   line.text, HouseAds::TextSize, InkOf(line))
            .GetText()
            ->language = line.language;
    }

    engine::Engine& engine_;
    std::string name_;
    AdSize size_;
    AdPosition position_;
    Promotions promotions_;
    HandlerList<Events> handlers_;
    bool loaded_ = false;
    bool shown_ = false;
    bool destroyed_ = false;
    size_t next_ = 0;
    std::shared_ptr<std::vector<HouseBanner*>> live_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

HouseAds::HouseAds(engine::Engine& engine, Promotions promotions)
    : engine_(engine), promotions_(std::move(promotions)), video_(engine) {}
HouseAds::~HouseAds() = default;

std::unique_ptr<BannerView> HouseAds::CreateBannerView(const std::string&, AdSize size,
                                                       AdPosition position) {
    // Each banner starts on another promotion, so two on screen differ.
    ++banners_;
    // The name counts from 1 and the promotions from 0. banners_ only grows, so a name is not
    // given out again after its banner has gone.
    return std::make_unique<HouseBanner>(engine_, "HouseBanner_" + std::to_string(banners_), size,
                                         position, promotions_, static_cast<size_t>(banners_ - 1),
                                         live_);
}

void HouseAds::Relabel() {
    // The loop walks the shared list itself, so the promotions function must not create or destroy
    // a banner while it is being asked.
    for (HouseBanner* banner : *live_) {
        banner->Relabel();
    }
}

}  // namespace vemo::clients::desktop
