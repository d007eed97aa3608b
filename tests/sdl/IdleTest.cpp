// An idle game costs nothing: a frame equal to the one on screen is not
// drawn again, and no audio device (with its thread waking every buffer) is
// open while nothing plays.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/sdl/SdlTestSupport.h"

namespace vemo::sdl {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;

DrawList Scene() {
    DrawList frame;
    frame.clear = Color{0.1f, 0.2f, 0.3f, 1};
    DrawCommand panel;
    panel.x = 100;
    panel.y = 200;
    panel.width = 300;
    panel.height = 120;
    panel.color = Color{0.9f, 0.5f, 0.1f, 0.8f};
    frame.commands.push_back(panel);
    DrawCommand label = panel;
    label.kind = DrawCommand::Kind::Text;
    label.text = "Level 12";
    label.color = Color{1, 1, 1, 1};
    frame.commands.push_back(label);
    return frame;
}

TEST(IdleDrawing, AFrameEqualToTheOneOnScreenIsNotDrawnAgain) {
    SdlOptions options;
    options.headless = true;
    options.width = 270;
    options.height = 480;
    SdlBackend backend(options);
    DrawList frame = Scene();
    backend.Present(frame);
    EXPECT_EQ(backend.FramesDrawn(), 1u);
    for (int i = 0; i < 5; ++i) {
        backend.Present(frame);
    }
    EXPECT_EQ(backend.FramesDrawn(), 1u) << "nothing changed, yet frames were drawn";

    // Any change draws: a colour, a text, the clear colour, one command less.
    const auto changes = std::vector<void (*)(DrawList&)>{
        [](DrawList& f) { f.commands[0].color.a = 0.7f; },
        [](DrawList& f) { f.commands[1].text = "Level 13"; },
        [](DrawList& f) { f.clear.g = 0.25f; },
        [](DrawList& f) { f.commands.pop_back(); },
    };
    uint64_t drawn = backend.FramesDrawn();
    for (auto change : changes) {
        change(frame);
        backend.Present(frame);
        EXPECT_EQ(backend.FramesDrawn(), ++drawn);
        backend.Present(frame);
        EXPECT_EQ(backend.FramesDrawn(), drawn);
    }

    // A screenshot still shows the frame that was skipped over.
    test::ScratchDir dir;
    ASSERT_TRUE(backend.SaveScreenshot(dir.Path() / "idle.png"));
    const test::Image shot = test::ReadPng(dir.Path() / "idle.png");
    ASSERT_FALSE(shot.Empty());
    EXPECT_EQ(shot.At(2, 2).g, 64);  // the last clear colour, 0.25
}

class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(scratch_.Path() / "content");
        ASSERT_TRUE(test::WriteToneWav(scratch_.Path() / "content" / "audio" / "blip.wav", 0.05));
        ASSERT_TRUE(test::WriteToneWav(scratch_.Path() / "content" / "audio" / "long.wav", 5));
        std::ofstream(scratch_.Path() / "content" / "audio" / "broken.wav") << "not a sound";
        SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }
    void TearDown() override { engine::Resources::SetRoot(previousRoot_); }
    // Ticks until the device closes or `seconds` pass.
    static bool ClosesWithin(SdlAudio& audio, double seconds) {
        const uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>(seconds * 1000);
        while (audio.DeviceOpen() && SDL_GetTicks64() < end) {
            audio.Tick();
            SDL_Delay(5);
        }
        return !audio.DeviceOpen();
    }

    test::ScratchDir scratch_;
    std::filesystem::path previousRoot_;
};

TEST_F(AudioDevice, OpensOnlyWhileSoundsPlayAndCloseSoonAfter) {
    SdlAudio audio(/*silent=*/true, /*lingerSeconds=*/0.1);
    const engine::SoundId blip = audio.LoadSound("audio/blip");
    const engine::SoundId longer = audio.LoadSound("audio/long");
    ASSERT_GE(blip, 0);
    ASSERT_GE(longer, 0);
    EXPECT_FALSE(audio.DeviceOpen()) << "loading sounds opened the device";
    EXPECT_TRUE(std::isinf(audio.Tick()));

    const engine::VoiceId first = audio.Play(blip, 1.0f, false);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(audio.DeviceOpen());
    EXPECT_EQ(audio.Driver(), "dummy");
    // Played out, then quiet for the linger time: closed.
    EXPECT_TRUE(ClosesWithin(audio, 2.0));
    EXPECT_FALSE(audio.IsPlaying(first));

    // A looping voice keeps it open for as long as it plays.
    const engine::VoiceId loop = audio.Play(longer, 0.5f, true);
    ASSERT_GE(loop, 0);
    EXPECT_NE(loop, first);
    EXPECT_FALSE(ClosesWithin(audio, 0.3));
    EXPECT_TRUE(audio.IsPlaying(loop));
    EXPECT_LE(audio.Tick(), 0.1 + 1e-9);  // it asks to be ticked again
    audio.Stop(first);                    // stale: stops nothing
    EXPECT_TRUE(audio.IsPlaying(loop));
    audio.Stop(loop);
    EXPECT_TRUE(ClosesWithin(audio, 2.0));
    // And opens again for the next sound.
    EXPECT_GE(audio.Play(blip, 1.0f, false), 0);
    EXPECT_TRUE(audio.DeviceOpen());
}

// Where a closed device may still be called back (a browser's queued audio
// events), a quiet device is put to sleep and woken, never closed: the device
// the callbacks reach stays the one that is open.
TEST_F(AudioDevice, WithASleepHookAQuietDeviceSleepsAndWakesInsteadOfClosing) {
    std::vector<bool> calls;
    SdlAudio audio(/*silent=*/true, /*lingerSeconds=*/0.0,
                   [&calls](bool asleep) { calls.push_back(asleep); });
    const engine::SoundId longer = audio.LoadSound("audio/long");
    ASSERT_GE(longer, 0);
    EXPECT_TRUE(std::isinf(audio.Tick()));
    EXPECT_TRUE(calls.empty()) << "nothing was open, yet the device was put to sleep";

    const engine::VoiceId loop = audio.Play(longer, 1.0f, true);
    ASSERT_GE(loop, 0);
    audio.Tick();
    EXPECT_TRUE(calls.empty()) << "put to sleep while a sound plays";
    audio.Stop(loop);
    EXPECT_TRUE(std::isinf(audio.Tick()));
    EXPECT_TRUE(audio.DeviceOpen()) << "closed although a sleep hook was given";
    EXPECT_TRUE(audio.Asleep());
    audio.Tick();
    EXPECT_EQ(calls, std::vector<bool>{true}) << "put to sleep more than once";

    // The quiet spell runs out in the very frame a sound starts (a tap just
    // then): the same device wakes and plays it.
    const engine::VoiceId next = audio.Play(longer, 1.0f, true);
    ASSERT_GE(next, 0);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(audio.Asleep());
    EXPECT_TRUE(audio.IsPlaying(next));
    audio.Tick();
    EXPECT_EQ(calls.size(), 2u) << "put to sleep while the woken sound plays";
}

TEST_F(AudioDevice, BadSoundFilesAreRefusedWithoutOpeningTheDevice) {
    test::LogCatcher log;
    SdlAudio audio(/*silent=*/true, 0.1);
    EXPECT_EQ(audio.LoadSound("audio/broken"), -1);
    EXPECT_EQ(audio.LoadSound("audio/missing"), -1);
    EXPECT_EQ(log.Count("broken.wav"), 1);
    EXPECT_EQ(log.Count("audio/missing"), 1);
    EXPECT_EQ(audio.Play(-1, 1.0f, false), -1);
    EXPECT_EQ(audio.Play(7, 1.0f, false), -1);
    EXPECT_FALSE(audio.DeviceOpen());
}

TEST(IdleBackend, AHeadlessBackendKeepsNoAudioDeviceUntilASoundPlays) {
    SdlOptions options;
    options.headless = true;
    options.width = 54;
    options.height = 96;
    SdlBackend backend(options);
    backend.Present(Scene());
    std::vector<engine::InputEvent> events;
    backend.PollEvents(events);
    EXPECT_FALSE(backend.AudioDeviceOpen());
}

}  // namespace
}  // namespace vemo::sdl
