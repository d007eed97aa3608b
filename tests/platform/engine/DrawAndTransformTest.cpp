#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/engine/Services.h"
#include "tests/platform/engine/EngineFixture.h"

namespace vemo::engine {
namespace {

using Transforms = EngineFixture;

TEST_F(Transforms, WorldPositionsAgreeWithTheRectangleUnderScaleAndRotation) {
    // A root at the canvas centre sits at the world origin.
    SceneObject parent = engine.CreateObject("Parent");
    parent.SetAnchoredPosition({540, -960});
    EXPECT_EQ(parent.WorldPosition(), Vector3(0, 0, 0));
    // One world unit is 192 canvas units, y up.
    SceneObject child = engine.CreateObject("Child", parent);
    child.SetAnchoredPosition({192, -384});
    EXPECT_EQ(child.WorldPosition(), Vector3(1, -2, 0));

    // Setting a world position under a scaled, turned parent lands there.
    parent.SetLocalScale({2, 0.5f, 1});
    parent.SetRotation(30);
    parent.SetAnchoredPosition3D({300, -700, 5});
    const Vector3 targets[] = {{0, 0, 90}, {1.5f, -2.25f, 0}, {-2, 4, -3}};
    for (const Vector3& target : targets) {
        child.SetWorldPosition(target);
        const Vector3 got = child.WorldPosition();
        EXPECT_NEAR(got.x, target.x, 1e-4);
        EXPECT_NEAR(got.y, target.y, 1e-4);
        EXPECT_NEAR(got.z, target.z, 1e-4);
    }

    // Re-parenting keeps the world position unless told not to.
    SceneObject other = engine.CreateObject("Other");
    other.SetAnchoredPosition({100, -100});
    child.SetWorldPosition({1, 1, 0});
    child.SetParent(other);
    EXPECT_NEAR(child.WorldPosition().x, 1, 1e-4);
    EXPECT_NEAR(child.WorldPosition().y, 1, 1e-4);
    EXPECT_EQ(child.Parent(), other);
    const Vector2 local = child.AnchoredPosition();
    child.SetParent(parent, false);
    EXPECT_EQ(child.AnchoredPosition(), local);
    // No cycles.
    parent.SetParent(child);
    EXPECT_FALSE(parent.Parent());
}

TEST_F(Transforms, SiblingOrderMovesAndNullReferencesAreHarmless) {
    SceneObject root = engine.CreateObject("Root");
    SceneObject a = engine.CreateObject("A", root), b = engine.CreateObject("B", root),
                c = engine.CreateObject("C", root);
    a.SetAsLastSibling();
    EXPECT_EQ(root.Child(0), b);
    EXPECT_EQ(root.Child(2), a);
    EXPECT_EQ(a.SiblingIndex(), 2u);
    c.SetAsFirstSibling();
    EXPECT_EQ(root.Child(0), c);
    SceneObject none;
    none.SetAsLastSibling();
    none.SetWorldPosition({1, 2, 3});
    EXPECT_EQ(none.WorldPosition(), Vector3());
    EXPECT_EQ(none.GetImage(), nullptr);
    EXPECT_FALSE(none.Parent());
}

using Drawing = EngineFixture;

TEST_F(Drawing, FrameListsBackToFrontWithGroupAlphaAndNothingHidden) {
    LoadDemo();
    const auto& frame = backend.lastFrame;
    ASSERT_FALSE(frame.commands.empty());
    // The opaque full-canvas background hides nothing drawn before it, so it
    // comes first; the board and its tiles follow in sibling order.
    EXPECT_EQ(frame.commands[0].width, 1080);
    EXPECT_EQ(frame.commands[0].height, 1920);
    int tiles = 0;
    for (const DrawCommand& c : frame.commands) {
        EXPECT_GT(c.color.a, 0);
        if (c.kind == DrawCommand::Kind::Image && c.width == 200)
            ++tiles;
    }
    EXPECT_EQ(tiles, 8);  // the inactive ninth tile is not drawn
    // The dialog's group alpha 0.5 is multiplied into its image and its text.
    const DrawCommand& dialogText = frame.commands.back();
    EXPECT_EQ(dialogText.kind, DrawCommand::Kind::Text);
    EXPECT_EQ(dialogText.text, "Dialog");
    EXPECT_FLOAT_EQ(dialogText.color.a, 0.5f);
    EXPECT_EQ(dialogText.language, "en");
    const DrawCommand& dialog = frame.commands[frame.commands.size() - 2];
    EXPECT_EQ(dialog.x, 540);
    EXPECT_EQ(dialog.y, 360);
    EXPECT_FLOAT_EQ(dialog.color.a, 0.5f);

    // A group at alpha 0 hides everything below it; an image at alpha 0 is
    // skipped; an opaque full-canvas image on top hides all before it.
    const size_t before = frame.commands.size();
    engine.Find("Dialog").GetGroup()->alpha = 0;
    engine.Find("Tile_0").GetImage()->color.a = 0;
    Frames(1);
    EXPECT_EQ(backend.lastFrame.commands.size(), before - 3);
    SceneObject cover = engine.CreateObject("Cover");
    cover.SetSize({1080, 1920});
    cover.AddImage().color = {0, 0, 0, 1};
    Frames(1);
    ASSERT_EQ(backend.lastFrame.commands.size(), 1u);
    cover.GetImage()->color.a = 0.9f;
    Frames(1);
    EXPECT_EQ(backend.lastFrame.commands.size(), before - 3 + 1);
}

TEST_F(Drawing, RotationAndScaleReachTheDrawCommand) {
    SceneObject o = engine.CreateObject("Turned");
    o.SetAnchoredPosition({100, -200});
    o.SetSize({50, 20});
    o.SetLocalScale({2, 3, 1});
    o.SetRotation(90);  // counter-clockwise in world terms
    o.AddImage();
    Frames(1);
    ASSERT_EQ(backend.lastFrame.commands.size(), 1u);
    const DrawCommand& c = backend.lastFrame.commands[0];
    EXPECT_FLOAT_EQ(c.x, 100);
    EXPECT_FLOAT_EQ(c.y, 200);
    EXPECT_NEAR(c.width, 100, 1e-3);
    EXPECT_NEAR(c.height, 60, 1e-3);
    EXPECT_NEAR(c.rotation, -90, 1e-3);  // clockwise on screen
    EXPECT_FLOAT_EQ(c.pivotX, 100);
    EXPECT_FLOAT_EQ(c.pivotY, 200);
}

TEST_F(Drawing, ParticlesFallWhilePlayingAndDieOutAfterStop) {
    SceneObject stars = engine.CreateObject("Starfall");
    stars.SetSize({1080, 100});
    ParticleSystem& p = stars.AddParticles();
    p.rate = 60;
    p.lifeMin = p.lifeMax = 1;
    p.startColor = {1, 1, 0.5f, 1};
    p.Play();
    EXPECT_TRUE(engine.IsAnimating());
    Frames(30);
    const size_t alive = p.particles.size();
    EXPECT_GE(alive, 25u);
    EXPECT_EQ(backend.lastFrame.commands.size(), alive);
    EXPECT_EQ(backend.lastFrame.commands[0].color.r, 1);
    for (const auto& q : p.particles) {
        EXPECT_LT(q.position.y, 0.1f);  // falling (velocity y < 0, y up)
    }
    // Hidden, the system pauses: nothing is drawn and an idle game may sleep.
    stars.SetActive(false);
    EXPECT_FALSE(engine.IsAnimating());
    Frames(5);
    EXPECT_EQ(p.particles.size(), alive);
    EXPECT_TRUE(backend.lastFrame.commands.empty());
    stars.SetActive(true);
    EXPECT_TRUE(engine.IsAnimating());
    p.Stop();
    Frames(70);
    EXPECT_TRUE(p.particles.empty());
    EXPECT_FALSE(engine.IsAnimating());
    // Nothing moves: an idle game may sleep until the next timed wait.
    EXPECT_TRUE(std::isinf(engine.SecondsUntilNextWake()));
    engine.Find("Starfall").AddBehaviour<DemoCounter>()->WantFrames(true);
    EXPECT_TRUE(engine.IsAnimating());
}

TEST_F(Drawing, AudioSourcesPlayThroughTheBackend) {
    SceneObject o = engine.CreateObject("Audio");
    AudioSource& music = o.AddAudio();
    music.clip = "audio/music";
    music.loop = true;
    music.volume = 0.5f;
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    music.PlayOneShot("audio/button", 0.5f);
    EXPECT_TRUE(music.IsPlaying());
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    ASSERT_EQ(backend.sounds.size(), 3u);
    EXPECT_EQ(backend.sounds[0].clip, "audio/music");
    EXPECT_TRUE(backend.sounds[0].loop);
    EXPECT_FLOAT_EQ(backend.sounds[1].volume, 0.25f);
    EXPECT_EQ(backend.sounds[2].kind, NullBackend::SoundCall::Kind::Stop);
    // A playing source stops with its object.
    music.Play();
    o.Destroy();
    Frames(1);
    EXPECT_EQ(backend.sounds.back().kind, NullBackend::SoundCall::Kind::Stop);
}

TEST(RandomSource, RangesAndSeeds) {
    Random a(7), b(7);
    std::set<int> ints;
    bool low = false, high = false;
    for (int i = 0; i < 5000; ++i) {
        const int n = a.Range(3, 7);
        EXPECT_EQ(n, b.Range(3, 7));  // same seed, same dice
        ints.insert(n);
        const float f = a.Range(0.0f, 1.0f);
        b.Range(0.0f, 1.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        low = low || f < 0.01f;
        high = high || f > 0.99f;
    }
    EXPECT_EQ(ints, (std::set<int>{3, 4, 5, 6}));  // the upper end is excluded
    EXPECT_TRUE(low && high);
    EXPECT_EQ(a.Range(5, 5), 5);  // an empty range gives its start
}

TEST(EngineServices, TheEngineInstallsItsClockForGameCode) {
    NullBackend backend;
    ManualClock clock(DateTime::FromCivil(2026, 3, 4, 5, 6, 7));
    {
        Engine engine(backend, clock);
        EXPECT_EQ(&GetClock(), &clock);
        EXPECT_EQ(GetClock().Now().DayOfYear(), 63);
        engine.SetScreenSleep(false);
        EXPECT_FALSE(backend.screenSleepAllowed);
        EXPECT_TRUE(engine.OpenUrl("https://example.org/"));
        EXPECT_EQ(backend.openedUrls.size(), 1u);
        engine.SetDataFolder(VEMO_TEST_BINARY_DIR);
        EXPECT_FALSE(engine.SaveScreenshot("../escape.png"));
        engine.RunFrame(0);
        EXPECT_TRUE(engine.SaveScreenshot("engine-shot.png"));
        EXPECT_EQ(backend.screenshots.back(),
                  std::filesystem::path(VEMO_TEST_BINARY_DIR) / "engine-shot.png");
        // Asked for by game code during a frame, the capture shows that
        // frame: here the image added in the same call.
        SceneObject shooter = engine.CreateObject("Shooter");
        engine.Tween(shooter, 0.0f, 1.0f, 0.0).OnComplete([&engine, shooter] {
            shooter.AddImage();
            engine.SaveScreenshot("clear.png");
        });
        const size_t shots = backend.screenshots.size();
        engine.RunFrame(0);
        ASSERT_EQ(backend.screenshots.size(), shots + 1);
        EXPECT_EQ(backend.lastFrame.commands.size(), 1u);
    }
    EXPECT_NE(&GetClock(), &clock);
}

}  // namespace
}  // namespace vemo::engine
