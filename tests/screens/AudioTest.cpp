/*
 * Checks how playing time is totalled in the player's stored preferences and how the audio manager
 * drives music, sound effects and cloud syncs. Time comes from a test clock that the tests advance
 * by hand, so totals can be compared to the millisecond. The audio tests run a real engine over a
 * null backend that records sound calls, and a counting handler takes the place of the cloud sync.
 * They fill the store first, then create the manager and run one frame before looking at it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameError.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NullBackend.h"
#include "screens/AudioManager.h"
#include "screens/CloudSave.h"
#include "screens/PlayedTime.h"
#include "screens/ScreenBehaviours.h"
#include "tests/screens/ScreensFixture.h"

namespace vemo {
namespace {

using engine::DateTime;
using engine::NullBackend;
using engine::TimeSpan;

class PlayedTimeRules : public ScreensFixture {};

// The new total is the stored milliseconds plus the clock's distance from LoadedTime: 1500 + 10000
// = 11500. LoadedTime does not move here, so the second call adds the full 20 seconds since
// loading: 11500 + 20000 = 31500.
TEST_F(PlayedTimeRules, FocusLossAddsTheTimeSinceLoading) {
    VemoData::MarkLoaded(clock.Now());
    const DateTime loaded = VemoData::LoadedTime;
    SecurePlayerPrefs::SetString(VemoData::PlayedTime, "1500");
    clock.Advance(10);
    const TimeSpan total = PlayedTime::AddPlayingTime();
    EXPECT_DOUBLE_EQ(total.TotalMilliseconds(), 11500);
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, ""), "11500");
    // The loaded time stays: a second loss counts from the same start.
    EXPECT_EQ(VemoData::LoadedTime, loaded);
    clock.Advance(10);
    PlayedTime::AddPlayingTime();
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, ""), "31500");
}

// A missing total counts as zero, so 60 seconds give 60000. Text that is not a number throws, and
// the stored string must come through untouched, so the error has to be raised before anything is
// written.
TEST_F(PlayedTimeRules, MissingTotalStartsFromZeroAndABrokenOneIsKept) {
    VemoData::MarkLoaded(clock.Now());
    clock.Advance(60);
    PlayedTime::AddPlayingTime();
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, ""), "60000");

    SecurePlayerPrefs::SetString(VemoData::PlayedTime, "12 minutes");
    clock.Advance(60);
    EXPECT_THROW(PlayedTime::AddPlayingTime(), GameError);
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, ""), "12 minutes");
}

// The limit is strict: exactly 3600 seconds does not sync, 3601 does. Being signed out blocks the
// sync however long the absence.
TEST(PlayedTimeSync, OnlyAfterMoreThanAnHourAndSignedIn) {
    EXPECT_FALSE(PlayedTime::ShouldSyncOnReturn(TimeSpan::FromSeconds(59 * 60), true));
    EXPECT_FALSE(PlayedTime::ShouldSyncOnReturn(TimeSpan::FromSeconds(3600), true));
    EXPECT_TRUE(PlayedTime::ShouldSyncOnReturn(TimeSpan::FromSeconds(3601), true));
    EXPECT_TRUE(PlayedTime::ShouldSyncOnReturn(TimeSpan::FromSeconds(61 * 60), true));
    EXPECT_FALSE(PlayedTime::ShouldSyncOnReturn(TimeSpan::FromSeconds(61 * 60), false));
}

// The audio manager on an object of its own, as a layout would set it up.
class AudioManagerTest : public ScreensFixture {
protected:
    AudioManagerTest() {
        RegisterScreenBehaviours(engine);
        syncs = 0;
        // The counter is static, so the handler needs no capture, but its value outlives a test
        // and is therefore zeroed before each one. The earlier handler is kept and put back by the
        // destructor, so later tests do not count into this one.
        previous = CloudSave::InstallSync([] { ++syncs; });
    }
    ~AudioManagerTest() override { CloudSave::InstallSync(previous); }

    // The music is the clip on the object's own audio source, while the effects are clip names
    // held in the manager's fields. These names are what Played() later reports.
    AudioManager* Make(const std::string& name = "AudioManager", engine::SceneObject parent = {}) {
        engine::SceneObject object = engine.CreateObject(name, parent);
        engine::AudioSource& source = object.AddAudio();
        source.clip = "audio/music";
        source.loop = true;
        auto* audio = object.AddBehaviour<AudioManager>();
        audio->_blockUpEffect = "audio/block_up";
        audio->_blockDownEffect = "audio/block_down";
        audio->_btnEffect = "audio/button";
        audio->_resetEffect = "audio/reset";
        audio->_clearEffect = "audio/clear";
        return audio;
    }
    // Clock and engine move by the same sixtieth of a second, so both agree on the time that has
    // passed.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(1.0 / 60);
            engine.RunFrame(1.0 / 60);
        }
    }
    // Lists the clips started since the fixture was built, in order. The record is not cleared
    // between calls, so later expectations repeat the earlier clips.
    std::vector<std::string> Played() const {
        std::vector<std::string> clips;
        for (const auto& call : backend.sounds) {
            if (call.kind == NullBackend::SoundCall::Kind::Play) {
                clips.push_back(call.clip);
            }
        }
        return clips;
    }

    static inline int syncs = 0;
    CloudSave::Handler previous;
    // Declared before the engine that is built on it, so it is constructed first and destroyed
    // last.
    NullBackend backend;
    engine::Engine engine{backend, clock};
};

TEST_F(AudioManagerTest, SwitchesComeFromTheStore) {
    struct Case {
        std::optional<int> sound, effect;
        bool music, effects;
    } cases[] = {
        {std::nullopt, std::nullopt, false, true},  // defaults: music off, effects on
        {1, 1, true, true},
        {1, 0, true, false},
        {0, 1, false, true},
        {2, 2, false, false},  // only 1 switches on
    };
    for (const Case& c : cases) {
        SecurePlayerPrefs::DeleteKey(VemoData::Sound);
        SecurePlayerPrefs::DeleteKey(VemoData::Effect);
        if (c.sound) {
            SecurePlayerPrefs::SetInt(VemoData::Sound, *c.sound);
        }
        if (c.effect) {
            SecurePlayerPrefs::SetInt(VemoData::Effect, *c.effect);
        }
        AudioManager* audio = Make();
        Frames(1);
        EXPECT_EQ(audio->sound, c.music);
        EXPECT_EQ(audio->effect, c.effects);
        // The old manager must be gone before the next case, or the new one would count as a
        // second copy and remove itself. The frame after Destroy lets the removal take effect.
        audio->Object().Destroy();
        Frames(1);
        EXPECT_EQ(AudioManager::instance, nullptr);
    }
}

TEST_F(AudioManagerTest, EffectsFollowTheEffectSwitchAndMusicTheSoundSwitch) {
    SecurePlayerPrefs::SetInt(VemoData::Sound, 1);
    SecurePlayerPrefs::SetInt(VemoData::Effect, 0);
    AudioManager* audio = Make();
    Frames(1);
    audio->BtnEffect();
    audio->ClearEffect();
    EXPECT_TRUE(Played().empty());
    audio->PlayBGM();
    audio->PlayBGM();  // already playing: not started again
    EXPECT_EQ(Played(), std::vector<std::string>{"audio/music"});

    audio->effect = true;
    audio->BlockUpEffect();
    audio->BlockDownEffect();
    audio->BtnEffect();
    audio->ResetEffect();
    audio->ClearEffect();
    EXPECT_EQ(Played(),
              (std::vector<std::string>{"audio/music", "audio/block_up", "audio/block_down",
                                        "audio/button", "audio/reset", "audio/clear"}));
    // Effects play over the music without stopping it.
    EXPECT_TRUE(audio->Object().GetAudio()->IsPlaying());
    // Stopped first, so that the last check shows PlayBGM refusing to start while the sound switch
    // is off.
    audio->StopBGM();
    EXPECT_FALSE(audio->Object().GetAudio()->IsPlaying());

    audio->sound = false;
    audio->PlayBGM();
    EXPECT_FALSE(audio->Object().GetAudio()->IsPlaying());
}

TEST_F(AudioManagerTest, ASecondCopyRemovesItselfAndTheFirstSurvivesSceneLoads) {
    engine::SceneObject layout = engine.CreateObject("Layout");
    AudioManager* first = Make("AudioManager", layout);
    Frames(1);
    EXPECT_EQ(AudioManager::instance, first);
    // It left the layout it came with, so only it is kept.
    EXPECT_FALSE(first->Object().Parent());
    AudioManager* second = Make("AudioManager2");
    // The handle is taken while the copy still exists, since the behaviour pointer must not be
    // used once its object is destroyed.
    const engine::SceneObject secondObject = second->Object();
    Frames(1);
    EXPECT_FALSE(secondObject.IsAlive());
    EXPECT_EQ(AudioManager::instance, first);
    EXPECT_TRUE(first->Object().IsAlive());
}

TEST_F(AudioManagerTest, FocusLossStoresPlayingTimeAndReturnSynchronisesAfterAnHour) {
    AudioManager* audio = Make();
    Frames(1);
    // Marked after the frame, so that its sixtieth of a second stays out of the totals below.
    VemoData::MarkLoaded(clock.Now());

    // The minutes run from LoadedTime to the return, and syncs is the running count: 59 minutes
    // leaves it at 0, 61 raises it to 1, and 61 while signed out keeps it there.
    struct Step {
        double minutesAway;
        bool signedIn;
        int syncs;
    } steps[] = {{59, true, 0}, {61, true, 1}, {61, false, 1}};
    double played = 0;
    for (const Step& s : steps) {
        const DateTime start = VemoData::LoadedTime;
        gameServices.SetSignedIn(s.signedIn);
        clock.Advance(30);
        audio->OnApplicationFocus(false);
        // Returning moves LoadedTime to the present, so every loss adds just its own 30 seconds:
        // 30000, 60000, 90000. Without that move the second loss would also add the 59 minutes
        // before it.
        played += 30'000;
        EXPECT_DOUBLE_EQ(std::stod(SecurePlayerPrefs::GetString(VemoData::PlayedTime, "")), played);
        clock.Advance(s.minutesAway * 60 - 30);
        ASSERT_EQ(clock.Now(), start + TimeSpan::FromSeconds(s.minutesAway * 60));
        audio->OnApplicationFocus(true);
        EXPECT_EQ(syncs, s.syncs) << s.minutesAway << " minutes";
        EXPECT_EQ(VemoData::LoadedTime, clock.Now());
    }
}

}  // namespace
}  // namespace vemo
