// The title, the main menu with its attendance card and the level grid, as
// the real scenes on the null back end with the fake service clients.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Deployment.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/clients/Localization.h"
#include "screens/CloudSave.h"
#include "screens/Init.h"
#include "services/GPGIDs.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

class MenuScreens : public PlayScreenFixture {
protected:
    // A player who has answered the rating prompt and had today's stamp, so
    // that no dialog covers the menu unless a test asks for one.
    MenuScreens() {
        SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::AttendDay, clock.Now().DayOfYear());
    }
    void Load(const std::string& scene) {
        ASSERT_TRUE(engine.LoadScene(scene));
        Frames(1);
        ASSERT_EQ(engine.ActiveSceneName(), scene) << engine.LastLoadError();
    }
    engine::Color TextColour(const std::string& name) const {
        const engine::Text* text = Find(name).GetText();
        return text ? text->color : engine::Color{-1, -1, -1, -1};
    }
    engine::Color ImageColour(const std::string& name) const {
        const engine::Image* image = Find(name).GetImage();
        return image ? image->color : engine::Color{-1, -1, -1, -1};
    }
    int Get(std::string_view key, int fallback = -100) const {
        return SecurePlayerPrefs::GetInt(key, fallback);
    }
};

// ---- Title ----------------------------------------------------------------------

class TitleScreen : public MenuScreens {
protected:
    TitleScreen() {
        store.DeleteAll();
        FreshServices();
    }
    // The title screen sets the game services up itself: a client that has
    // not been initialised yet.
    void FreshServices() {
        titleScope.reset();
        services = std::make_unique<clients::fakes::FakeGameServicesClient>();
        titleScope.emplace(clients::ClientSet{services.get(), &ads, &analytics, &share});
    }
    std::unique_ptr<clients::fakes::FakeGameServicesClient> services;
    std::optional<clients::ScopedClients> titleScope;
};

TEST_F(TitleScreen, AFirstRunSetsTheGameUpAndGoesToTheMainMenuAfterTwoSeconds) {
    backend.language = "fr";
    backend.networkReachable = true;
    services->signIns.Always(false);
    Load("Init");
    EXPECT_EQ(engine.TargetFrameRate(), 60);
    EXPECT_FALSE(backend.screenSleepAllowed);
    EXPECT_FALSE(engine.MultiTouchEnabled());
    // Every key of the first launch, today's day, and the language picked.
    EXPECT_EQ(Get(VemoData::FirstLaunch), 1);
    EXPECT_EQ(Get(VemoData::NumHint), 5);
    EXPECT_EQ(Get(VemoData::Effect), 1);
    EXPECT_EQ(Get(VemoData::Sound), 0);
    EXPECT_EQ(Get(VemoData::LaunchDay), clock.Now().DayOfYear());
    EXPECT_EQ(Get(VemoData::AttendDay), -100);
    EXPECT_EQ(Get(VemoData::LanguageSelect), 1);
    EXPECT_EQ(clients::Localization::Main().CurrentLanguage(), "French");
    EXPECT_EQ(TextOf("Tagline"), clients::Localization::Main().GetTranslation("Tagline", "French"));
    // The services are set up with saved games and asked to sign in.
    ASSERT_TRUE(services->Configuration().has_value());
    EXPECT_TRUE(services->Configuration()->SavedGamesEnabled());
    EXPECT_EQ(services->DebugLogEnabled(), std::optional<bool>(false));
    EXPECT_TRUE(services->Activated());
    EXPECT_EQ(services->SignInCalls().size(), 1u);
    // The refusal leaves "GPGDenied" alone; two seconds later, the main menu.
    Seconds(1.9);
    EXPECT_EQ(engine.ActiveSceneName(), "Init");
    EXPECT_EQ(Get(VemoData::GPGDenied), 0);
    Seconds(0.2);
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
}

// Services of local or synced files (the desktop's cloud folder) sign in
// without a network; without either the title does not try.
TEST_F(TitleScreen, ServicesReachableWithoutTheNetworkSignInOffline) {
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local ? "cloud folder usable" : "nothing reachable");
        store.DeleteAll();
        VemoData::ResetRuntimeState();
        FreshServices();
        backend.networkReachable = false;
        services->reachableWithoutNetwork = local;
        Load("Init");
        Frames(2);
        EXPECT_EQ(services->SignInCalls().size(), local ? 1u : 0u);
    }
}

TEST_F(TitleScreen, LaterRunsSignInOnlyWhenTheyMayAndKeepTheLanguage) {
    const struct {
        const char* device;
        bool network;
        int denied;
        bool signInWorks;
        bool asksToSignIn;
        int syncs;
        const char* language;  // after start-up
    } cases[] = {
        {"ja", true, 0, true, true, 1, "German"},
        {"ja", true, 1, true, false, 0, "German"},
        {"ko", false, 0, true, false, 0, "German"},
        {"ru", true, 0, false, true, 0, "German"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device + std::string(c.network ? " online" : " offline"));
        store.DeleteAll();
        VemoData::ResetRuntimeState();
        syncs = 0;
        FreshServices();
        services->signIns.Always(c.signInWorks);
        SecurePlayerPrefs::SetInt(VemoData::FirstLaunch, 1);
        SecurePlayerPrefs::SetInt(VemoData::LanguageSelect, 1);
        SecurePlayerPrefs::SetInt(VemoData::GPGDenied, c.denied);
        SecurePlayerPrefs::SetInt(VemoData::NumHint, 7);
        clients::Localization::Main().SetCurrentLanguage("German");
        backend.language = c.device;
        backend.networkReachable = c.network;
        Load("Init");
        Frames(2);
        EXPECT_EQ(services->SignInCalls().size(), c.asksToSignIn ? 1u : 0u);
        Seconds(Init::TitleSeconds);  // the title stands before a sync ends it
        EXPECT_EQ(syncs, c.syncs);
        EXPECT_EQ(clients::Localization::Main().CurrentLanguage(), c.language);
        EXPECT_EQ(Get(VemoData::NumHint), 7);  // nothing written over
        Seconds(2.1);
        // A sync finishes the start-up itself; otherwise the title goes on.
        EXPECT_EQ(engine.ActiveSceneName(), c.syncs == 1 ? "Init" : "Main");
        if (c.signInWorks && c.asksToSignIn) {
            EXPECT_EQ(Get(VemoData::GPGDenied), 0);
        }
    }
}

// Signed in at once (local services), the title still stands its second
// before the sync that ends it; a tap goes on at once, signed in or not.
TEST_F(TitleScreen, TheTitleStandsASecondBeforeTheSyncAndATapSkipsIt) {
    const struct {
        const char* way;
        bool signIn;
        double tapAt;           // seconds; 0: no tap
        double syncAt, mainAt;  // 0: never within the case's 2.5 s
    } cases[] = {
        {"signed in", true, 0, Init::TitleSeconds, 0},
        {"signed in, tap", true, 0.3, 0.3, 0},
        {"offline, tap", false, 0.5, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        store.DeleteAll();
        VemoData::ResetRuntimeState();
        syncs = 0;
        FreshServices();
        services->signIns.Always(true);
        backend.networkReachable = c.signIn;
        Load("Init");
        double t = 0;
        double synced = 0, main = 0;
        bool tapped = false;
        while (t < 2.5 && main == 0) {
            if (c.tapAt > 0 && !tapped && t >= c.tapAt) {
                tapped = true;
                engine.HandleEvent({engine::InputEvent::Type::PointerDown, 540, 960});
                Frames(1);
                engine.HandleEvent({engine::InputEvent::Type::PointerUp, 540, 960});
            }
            Frames(1);
            t += 1.0 / 60;
            if (synced == 0 && syncs > 0) {
                synced = t;
            }
            if (engine.ActiveSceneName() == "Main") {
                main = t;
            }
        }
        // Within a few stepped frames (the tap's own, the load's).
        EXPECT_NEAR(synced, c.syncAt, 0.1);
        EXPECT_NEAR(main, c.mainAt, 0.1);
    }
}

TEST_F(TitleScreen, AnUnknownDeviceLanguageIsEnglishAndNoServicesMeansOffline) {
    backend.language = "pt";
    backend.networkReachable = true;
    clients::ScopedClients none{{}};
    Load("Init");
    EXPECT_EQ(clients::Localization::Main().CurrentLanguage(), "English");
    Seconds(2.05);
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
}

TEST_F(TitleScreen, TheTitleSwingsBetweenDimAndBrightColours) {
    Load("Init");
    bool dim = false, bright = false, mixed = false;
    for (int frame = 0; frame < 115; ++frame) {  // before the main menu opens
        Frames(1);
        const engine::Color c = TextColour("Title");
        EXPECT_EQ(c.a, 1);
        for (float v : {c.r, c.g, c.b}) {
            EXPECT_GE(v, 0.3f - 1e-4f);
            EXPECT_LE(v, 1.0f + 1e-4f);
        }
        dim = dim || (c.r < 0.7f && c.g < 0.7f && c.b < 0.7f);
        bright = bright || (c.r > 0.7f && c.g > 0.7f && c.b > 0.7f);
        mixed = mixed || std::abs(c.r - c.g) > 0.05f;  // drawn one by one
    }
    EXPECT_TRUE(dim);
    EXPECT_TRUE(bright);
    EXPECT_TRUE(mixed);
}

// ---- Main menu ----------------------------------------------------------------------

TEST_F(MenuScreens, MainMenuShowsProgressBadgesAndTheJourneyLock) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedHappyLevel, 37);
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 12);
    SecurePlayerPrefs::SetInt(VemoData::NumHappyLevel, 80);
    SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 1);
    Load("Main");
    EXPECT_EQ(TextOf("JoyLevel"), "12  /  200");
    EXPECT_EQ(TextOf("HappyLevel"), "37  /  100");
    EXPECT_EQ(TextOf("JourneyLevel"), "0  /  200");
    // HAPPY gained levels: its badge blinks red and white, the others stay hidden.
    EXPECT_EQ(Get(VemoData::NumHappyLevel), 100);
    EXPECT_EQ(TextColour("NewHappy").r, 1);
    EXPECT_EQ(TextColour("NewHappy").g, 0);
    Seconds(0.25);
    EXPECT_EQ(TextColour("NewHappy").g, 1);
    Seconds(0.25);
    EXPECT_EQ(TextColour("NewHappy").g, 0);
    EXPECT_EQ(TextColour("NewJoy").a, 0);
    // The lock stands over JOURNEY, whose button only plays its sound.
    EXPECT_GT(ImageColour("JourneyLock").a, 0);
    const size_t sounds = PlayedClips().size();
    Click("JourneyButton");
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
    EXPECT_EQ(PlayedClips().size(), sounds + 1);
    // The next visit shows no badge.
    Load("Main");
    Seconds(0.5);
    EXPECT_EQ(TextColour("NewHappy").a, 0);
}

TEST_F(MenuScreens, TheTitleFliesInThenSwaysFromSideToSide) {
    Load("Main");
    const float y = Find("Title1").AnchoredPosition().y;
    const struct {
        double at;  // seconds since the menu opened
        float x1, x2;
    } stops[] = {{0.8, 80, -80},   {1.0, 0, 0}, {2.6, -160, 160}, {2.8, 0, 0},
                 {4.6, 160, -160}, {4.8, 0, 0}, {6.6, -160, 160}};
    double now = 0;
    for (const auto& stop : stops) {
        Seconds(stop.at - now);
        now = stop.at;
        SCOPED_TRACE(stop.at);
        EXPECT_NEAR(Find("Title1").AnchoredPosition().x, stop.x1, 0.5);
        EXPECT_NEAR(Find("Title2").AnchoredPosition().x, stop.x2, 0.5);
        EXPECT_EQ(Find("Title1").AnchoredPosition().y, y);
        // On the screen, and the logo never over the word.
        const engine::CanvasRect logo = Find("Title1").CanvasBounds();
        const engine::CanvasRect word = Find("Title2").CanvasBounds();
        for (const engine::CanvasRect& r : {logo, word}) {
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x + r.width, 1080);
        }
        EXPECT_TRUE(logo.y + logo.height <= word.y || word.y + word.height <= logo.y ||
                    logo.x + logo.width <= word.x || word.x + word.width <= logo.x);
    }
}

TEST_F(MenuScreens, JourneyOpensWithSevenStampsOrOneClearedLevel) {
    const struct {
        int days, cleared;
        bool open;
    } cases[] = {{6, 0, false}, {7, 0, true}, {0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.days) + " days, " + std::to_string(c.cleared) + " cleared");
        SecurePlayerPrefs::SetInt(VemoData::AttendDays, c.days);
        SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, c.cleared);
        VemoData::CurrentPack = LevelPack::JOY;
        Load("Main");
        EXPECT_EQ(ImageColour("JourneyLockBG").a == 0, c.open);
        EXPECT_EQ(ImageColour("JourneyLock").a == 0, c.open);
        if (const engine::SceneObject old = engine.Find("FeedbackNotice")) {
            old.Destroy();  // the last case's word, kept across loads
            Frames(1);
        }
        Click("JourneyButton");
        // Locked, the tap says what opens the pack.
        EXPECT_EQ(static_cast<bool>(engine.Find("FeedbackNotice")), !c.open);
        if (!c.open) {
            EXPECT_EQ(TextOf("FeedbackNotice/FeedbackNoticeText"),
                      "Collect 7 daily stamps to open the Journey Pack (" + std::to_string(c.days) +
                          " of 7)");
        }
        Frames(1);
        EXPECT_EQ(engine.ActiveSceneName(), c.open ? "Select" : "Main");
        EXPECT_EQ(VemoData::CurrentPack, c.open ? LevelPack::JOURNEY : LevelPack::JOY);
    }
}

TEST_F(MenuScreens, TheRatingPromptFollowsItsStates) {
    SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 0);
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 9);
    Load("Main");
    EXPECT_FALSE(Shown("RateDialog"));
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 10);
    Load("Main");
    ASSERT_TRUE(Shown("RateDialog"));
    Click("RateLaterButton");
    EXPECT_FALSE(Shown("RateDialog"));
    EXPECT_EQ(Get(VemoData::ReviewReq), 2);
    Load("Main");
    EXPECT_FALSE(Shown("RateDialog"));
    SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, 10);
    Load("Main");
    ASSERT_TRUE(Shown("RateDialog"));
    Click("RateOkButton");
    EXPECT_EQ(Get(VemoData::ReviewReq), 1);
    ASSERT_EQ(backend.openedUrls.size(), 1u);
    EXPECT_EQ(backend.openedUrls[0], deployment::StoreUrl);
    SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, 100);
    Load("Main");
    EXPECT_FALSE(Shown("RateDialog"));
}

TEST_F(MenuScreens, PickingAPackOpensItsGrid) {
    Load("Main");
    Click("HappyButton");
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Select");
    EXPECT_EQ(VemoData::CurrentPack, LevelPack::HAPPY);
    EXPECT_EQ(TextOf("PackName"), "Happy Pack");
    // A pack index outside 0..4 (bad layout data) goes nowhere.
    Load("Main");
    Find("MainController").Send("SelectPack", engine::OperationArgument::Text("7"));
    Find("MainController").Send("SelectPack", engine::OperationArgument::Text("x"));
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
}

TEST_F(MenuScreens, SyncShowsTheCoverUntilTheCloudIsDone) {
    Load("Main");
    gameServices.SetSignedIn(false);
    gameServices.signIns.Next(false);
    Click("SyncButton");
    EXPECT_TRUE(Find("LoadingBG").GetImage()->catchInput);
    EXPECT_FLOAT_EQ(ImageColour("LoadingBG").a, 0.2f);
    EXPECT_EQ(ImageColour("Spinner").a, 1);
    Frames(2);  // the refused sign-in: the cover goes at once
    EXPECT_FALSE(Find("LoadingBG").GetImage()->catchInput);
    EXPECT_EQ(ImageColour("Spinner").a, 0);
    EXPECT_EQ(syncs, 0);

    // Signed in: the cloud sync runs and calls LoadDone by name when it ends.
    gameServices.SetSignedIn(true);
    Click("SyncButton");
    EXPECT_EQ(syncs, 1);
    const float before = Find("Loading").Rotation();
    Seconds(0.5);
    EXPECT_NEAR(Find("Loading").Rotation() - before, 50, 2);
    EXPECT_EQ(ImageColour("Spinner").a, 1);
    Find("MainController").Send("LoadDone");
    EXPECT_EQ(ImageColour("Spinner").a, 0);
}

TEST_F(MenuScreens, RankingAndAchievementsSignInThenReport) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 200);
    SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, 50);
    SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 1);
    Load("Main");
    gameServices.SetSignedIn(false);
    Click("RankingButton");
    Frames(3);
    EXPECT_EQ(Get(VemoData::GPGDenied), 0);
    ASSERT_EQ(gameServices.ScoreReports().size(), 1u);
    EXPECT_EQ(gameServices.ScoreReports()[0].score, 250);
    EXPECT_EQ(gameServices.LeaderboardScreens(),
              (std::vector<std::string>{GPGIDs::leaderboard_cleared_level}));
    ASSERT_EQ(gameServices.ProgressReports().size(), 2u);
    EXPECT_EQ(gameServices.ProgressReports()[0].achievementId,
              GPGIDs::achievement_clear_100_levels);
    EXPECT_EQ(gameServices.ProgressReports()[1].achievementId,
              GPGIDs::achievement_clear_200_levels);
    EXPECT_EQ(syncs, 1);
    // Signed in now: the screens open straight away.
    Click("AchievementButton");
    Frames(1);
    EXPECT_EQ(gameServices.AchievementScreens(), 1u);
    EXPECT_EQ(gameServices.ProgressReports().size(), 2u);
    // A refused sign-in does nothing.
    gameServices.SetSignedIn(false);
    gameServices.signIns.Next(false);
    Click("AchievementButton");
    Frames(3);
    EXPECT_EQ(gameServices.AchievementScreens(), 1u);
}

// "Saved games" on the bottom row opens the services' chooser: at once when
// signed in, after a sign-in otherwise; a refused sign-in still asks the
// chooser (the services know their own way without one, or say so), and a
// game with no chooser at all tells the player.
TEST_F(MenuScreens, SavedGamesOpensTheChooserSigningInFirst) {
    const struct {
        const char* name;
        bool signedIn, signInWorks, chooser;  // signInWorks: the answer to a sign-in
        int signIns, opens;
        bool told;
    } cases[] = {{"signed in", true, true, true, 0, 1, false},
                 {"signed out", false, true, true, 1, 1, false},
                 {"sign-in refused", false, false, true, 1, 1, false},
                 {"no chooser", true, true, false, 0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int opens = 0;
        const CloudSave::Handler previous = CloudSave::InstallChooser(
            c.chooser ? CloudSave::Handler([&opens] { ++opens; }) : CloudSave::Handler());
        gameServices.SetSignedIn(c.signedIn);
        if (!c.signedIn) {
            gameServices.signIns.Next(c.signInWorks);
        }
        SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 1);
        const size_t signInsBefore = gameServices.SignInCalls().size();
        Load("Main");
        if (const engine::SceneObject old = engine.Find("FeedbackNotice")) {
            old.Destroy();
            Frames(1);
        }
        Click("SavedGamesButton");
        Frames(3);
        EXPECT_EQ(gameServices.SignInCalls().size() - signInsBefore,
                  static_cast<size_t>(c.signIns));
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(Get(VemoData::GPGDenied), c.signIns == 1 && c.signInWorks ? 0 : 1);
        EXPECT_EQ(static_cast<bool>(engine.Find("FeedbackNotice")), c.told);
        if (c.told) {
            EXPECT_EQ(TextOf("FeedbackNotice/FeedbackNoticeText"),
                      "Saved games cannot be shown right now");
        }
        EXPECT_EQ(engine.ActiveSceneName(), "Main");
        CloudSave::InstallChooser(previous);
    }
}

// The keys reach it as they reach the rest of the row: the arrow from the
// cloud button lands on it and Return opens the chooser.
TEST_F(MenuScreens, SavedGamesIsReachedByTheArrowsAndPressedByReturn) {
    int opens = 0;
    const CloudSave::Handler previous = CloudSave::InstallChooser([&opens] { ++opens; });
    gameServices.SetSignedIn(true);
    Load("Main");
    const auto key = [this](engine::Key k) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.key = {k};
        engine.HandleEvent(e);
        Frames(1);
    };
    engine.SetFocused(Find("SyncButton"));
    key(engine::Key::Right);
    EXPECT_EQ(engine.Focused().Name(), "SavedGamesButton");
    key(engine::Key::Return);
    EXPECT_EQ(opens, 1);
    key(engine::Key::Right);
    EXPECT_EQ(engine.Focused().Name(), "RankingButton");
    CloudSave::InstallChooser(previous);
}

TEST_F(MenuScreens, TheStarsFallOnTheTitleAndTheMainMenuOnlyAndStayOneEffect) {
    Load("Init");
    Seconds(2.1);
    ASSERT_EQ(engine.ActiveSceneName(), "Main");
    const engine::SceneObject stars = engine.Find("Starfall");
    ASSERT_TRUE(stars);
    EXPECT_TRUE(stars.GetParticles()->IsPlaying());
    // The copy in the main menu's layout went: one effect for the run.
    size_t effects = 0;
    for (const engine::SceneObject& root : engine.Roots()) {
        effects += root.Name() == "Starfall" ? 1 : 0;
    }
    EXPECT_EQ(effects, 1u);
    Seconds(3);
    EXPECT_FALSE(stars.GetParticles()->particles.empty());
    Click("JoyButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Select");
    EXPECT_EQ(engine.Find("Starfall"), stars);
    EXPECT_FALSE(stars.GetParticles()->IsAlive());
    // Nothing moves on the level grid: an idle game sleeps.
    Frames(2);
    EXPECT_FALSE(engine.IsAnimating());
}

// ---- Attendance ---------------------------------------------------------------------

class Attendance : public MenuScreens {
protected:
    Attendance() { SecurePlayerPrefs::SetInt(VemoData::AttendDay, 0); }
    void Visit(int month, int day) {
        clock.SetNow(engine::DateTime::FromCivil(2026, month, day, 10, 0, 0));
        Load("Main");
    }
    bool Stamped(int n) const {
        const auto images =
            Find("Day" + std::to_string(n)).FindInChildren(engine::ComponentKind::Image);
        return images.size() >= 3 && images[1].GetImage()->color.a == 0 &&
               images[2].GetImage()->color.a == 1;
    }
};

TEST_F(Attendance, NotBeforeTheFifthClearedLevel) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 4);
    Visit(3, 2);
    EXPECT_FALSE(Shown("Attendance"));
    EXPECT_EQ(Get(VemoData::AttendDays, 0), 0);
    EXPECT_EQ(Get(VemoData::AttendDay, 0), 0);
}

TEST_F(Attendance, AStampADayAndTheSeventhOpensJourney) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 5);
    Visit(3, 2);  // Monday
    ASSERT_TRUE(Shown("Attendance"));
    EXPECT_EQ(Get(VemoData::AttendDays), 1);
    EXPECT_EQ(Get(VemoData::AttendDay), 61);
    EXPECT_TRUE(Stamped(1));
    EXPECT_FALSE(Stamped(2));
    Click("ConfirmButton");
    EXPECT_FALSE(Shown("Attendance"));
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
    // The same day again: nothing.
    Visit(3, 2);
    EXPECT_FALSE(Shown("Attendance"));
    EXPECT_EQ(Get(VemoData::AttendDays), 1);

    // Stamps six and seven, a day missed in between.
    SecurePlayerPrefs::SetInt(VemoData::AttendDays, 5);
    Visit(3, 9);
    EXPECT_EQ(Get(VemoData::AttendDays), 6);
    EXPECT_NE(TextOf("ConfirmLabel"), clients::Localization::Main().GetTranslation("Journey Pack"));
    Visit(3, 11);
    EXPECT_EQ(Get(VemoData::AttendDays), 7);
    for (int n = 1; n <= 7; ++n) {
        EXPECT_TRUE(Stamped(n)) << n;
    }
    EXPECT_EQ(TextOf("ConfirmLabel"), clients::Localization::Main().GetTranslation("Journey Pack"));
    Click("ConfirmButton");
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
    EXPECT_FALSE(Shown("Attendance"));
    EXPECT_EQ(ImageColour("JourneyLock").a, 0);
    // And never again.
    Visit(3, 12);
    EXPECT_FALSE(Shown("Attendance"));
    EXPECT_EQ(Get(VemoData::AttendDays), 7);
}

// A player who switches the device clock between two dates in one session
// (or sets it back) gets one stamp for the later date, not one per switch.
TEST_F(Attendance, SwitchingTheClockToAndFroStampsOnce) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 5);
    for (int i = 0; i < 4; ++i) {
        Visit(3, 2);
        Visit(3, 3);
    }
    Visit(2, 20);
    EXPECT_EQ(Get(VemoData::AttendDays), 2);
    EXPECT_EQ(Get(VemoData::AttendDate), 20260303);
    Visit(3, 4);  // the next real day stamps
    EXPECT_EQ(Get(VemoData::AttendDays), 3);
}

TEST_F(Attendance, AClearedJourneyLevelEndsItAndAYearLaterIsTheSameDay) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 9);
    SecurePlayerPrefs::SetInt(VemoData::AttendDays, 3);
    SecurePlayerPrefs::SetInt(VemoData::AttendDay,
                              engine::DateTime::FromCivil(2025, 5, 1, 8, 0, 0).DayOfYear());
    Visit(5, 1);  // a year later, the same day of the year
    EXPECT_FALSE(Shown("Attendance"));
    EXPECT_TRUE(Stamped(3));
    EXPECT_FALSE(Stamped(4));
    SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, 1);
    Visit(5, 2);
    EXPECT_FALSE(Shown("Attendance"));
    EXPECT_EQ(Get(VemoData::AttendDays), 3);
}

// ---- Level grid ----------------------------------------------------------------------

class LevelGrid : public MenuScreens {
protected:
    void Open(LevelPack pack) {
        VemoData::CurrentPack = pack;
        Load("Select");
    }
    const engine::Image* ImageOf(int level, size_t index) const {
        const auto images =
            Find(std::to_string(level)).FindInChildren(engine::ComponentKind::Image);
        return index < images.size() ? images[index].GetImage() : nullptr;
    }
    bool Enabled(int level) const { return Find(std::to_string(level)).GetButton()->enabled; }
    float Scroll() const { return Find("Levels").AnchoredPosition().y; }
    static constexpr float Row = 160 + 30;
};

TEST_F(LevelGrid, AFreshPackOutlinesLevelOneAndLocksTheRest) {
    Open(LevelPack::JOY);
    EXPECT_EQ(Find("Levels").ChildCount(), 200u);
    EXPECT_EQ(TextOf("1/Number"), "1");
    EXPECT_EQ(ImageOf(1, 2)->sprite, "Sprites/btn_outline");
    EXPECT_NEAR(ImageOf(1, 2)->color.a, 200.0f / 255, 1e-6);
    EXPECT_TRUE(Enabled(1));
    for (int level : {2, 100, 200}) {
        EXPECT_FALSE(Enabled(level)) << level;
        EXPECT_NEAR(ImageOf(level, 2)->color.r, 127.0f / 255, 1e-6) << level;
        EXPECT_NEAR(ImageOf(level, 2)->color.a, 127.0f / 255, 1e-6) << level;
    }
    // The level gradient on the fill: level 1 coral, level 200 violet.
    EXPECT_NEAR(ImageOf(1, 1)->color.g, 100.0f / 255, 1e-6);
    EXPECT_NEAR(ImageOf(200, 1)->color.r, 238.0f / 255, 1e-6);
    EXPECT_EQ(Scroll(), 0);
    EXPECT_EQ(Find("Levels").Size().y, 42 * Row);
    EXPECT_FALSE(Shown("UI_Review"));
    // A locked level wears its lock, takes the press, opens nothing and
    // says what opens it; an open one has no lock.
    EXPECT_FALSE(Find("1/Lock").ActiveSelf());
    EXPECT_TRUE(Find("2/Lock").ActiveSelf());
    Click("2");
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Select");
    EXPECT_EQ(TextOf("FeedbackNotice/FeedbackNoticeText"), "Clear level 1 to open this one");
}

TEST_F(LevelGrid, ACompletePackHasNoOutlineNoLockAndTheReviewPrompt) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedDelightLevel, 100);
    SecurePlayerPrefs::SetInt(VemoData::CurrentDelightLevel, 101);  // past the last level
    Open(LevelPack::DELIGHT);
    EXPECT_EQ(Find("Levels").ChildCount(), 100u);
    for (int level = 1; level <= 100; ++level) {
        EXPECT_TRUE(Enabled(level)) << level;
        EXPECT_NE(ImageOf(level, 2)->sprite, "Sprites/btn_outline") << level;
    }
    EXPECT_TRUE(Shown("UI_Review"));
    Click("ReviewButton");
    EXPECT_EQ(backend.openedUrls.size(), 1u);
    // The grid ends where its last row shows at the bottom of the list.
    const float room = Find("Levels").Size().y - Find("LevelList").Size().y;
    EXPECT_FLOAT_EQ(Scroll(), room);
}

TEST_F(LevelGrid, TheCurrentLevelShowsInTheTopRows) {
    const struct {
        int level;
        float rows;
    } cases[] = {{3, 0}, {9, 0}, {10, 1}, {37, 6}};
    for (const auto& c : cases) {
        SecurePlayerPrefs::SetInt(VemoData::CurrentHappyLevel, c.level);
        SecurePlayerPrefs::SetInt(VemoData::ClearedHappyLevel, c.level - 1);
        Open(LevelPack::HAPPY);
        EXPECT_EQ(Find("Levels").Size().y, 22 * Row);
        EXPECT_FLOAT_EQ(Scroll(), c.rows * Row) << "level " << c.level;
    }
}

TEST_F(LevelGrid, PressingALevelMakesItCurrentAndOpensIt) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, 40);
    SecurePlayerPrefs::SetInt(VemoData::CurrentRelaxLevel, 41);
    Open(LevelPack::RELAX);
    Click("38");  // the current level shows in the top rows, with 36 to 40
    EXPECT_EQ(Get(VemoData::CurrentRelaxLevel), 38);
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Play");
    EXPECT_EQ(TextOf("CurrentLevel"), "Level 38");
    EXPECT_FALSE(engine.Find("FeedbackNotice")) << "an open level says nothing";
}

TEST_F(LevelGrid, ADragScrollsInsteadOfOpeningALevelAndTheBackButtonLeadsHome) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 200);
    SecurePlayerPrefs::SetInt(VemoData::CurrentJoyLevel, 1);
    Open(LevelPack::JOY);
    const engine::CanvasRect r = Find("7").CanvasBounds();
    const float x = r.x + r.width / 2, y = r.y + r.height / 2;
    engine.HandleEvent({engine::InputEvent::Type::PointerDown, x, y});
    Frames(1);
    engine.HandleEvent({engine::InputEvent::Type::PointerMove, x, y - 150});
    Frames(1);
    engine.HandleEvent({engine::InputEvent::Type::PointerUp, x, y - 150});
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Select");
    EXPECT_FLOAT_EQ(Scroll(), 150);
    Click("BackButton");
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
}

}  // namespace
}  // namespace vemo
