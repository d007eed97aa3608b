/*
 * Tests the engine's coroutine sequences and tweens by advancing frames of a chosen length and
 * checking what was recorded on the way. Timeline supplies the sequence bodies, which note their
 * progress in frames and steps, and the Sequences fixture attaches one to an object; the tween
 * tests reuse that fixture under a second name. A started sequence runs at once to its first wait
 * and goes on as the test calls Frames, so the place of a check between those calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameError.h"
#include "tests/platform/engine/EngineFixture.h"

namespace vemo::engine {
namespace {

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

class Timeline : public Behaviour {
public:
    std::vector<uint64_t> frames;
    std::vector<std::string> steps;

    Task Waits(double seconds, int count) {
        for (int i = 0; i < count; ++i) {
            co_await Wait(seconds);
            // Waits that end within the same frame push the same number, so the list shows both
            // how many waits ended and when.
            frames.push_back(GetEngine().FrameCount());
        }
    }
    // The name is taken by value, so the coroutine frame holds its own copy to use after the wait.
    Task Child(std::string name) {
        steps.push_back(name + " begins");
        co_await Wait(0.2);
        steps.push_back(name + " ends");
    }
    Task Parent() {
        co_await Child("a");
        co_await Child("b");
        steps.push_back("parent ends");
    }
    Task FailingChild() {
        // Waiting first makes the exception arise when a later frame resumes the sequence, not
        // inside StartSequence.
        co_await NextFrame();
        throw GameError("child failed");
    }
    Task Catches() {
        try {
            co_await FailingChild();
        } catch (const GameError& e) {
            steps.push_back(std::string("caught ") + e.what());
        }
        co_await FailingChild();  // not caught: ends the sequence with a log line
        steps.push_back("unreachable");
    }
    // The flag lives outside the behaviour: the test reads it after the
    // behaviour is gone.
    Task Guarded(bool* destroyed) {
        // As a local of an endless coroutine, the guard is destroyed with the coroutine frame,
        // which shows that a sequence was really released and not merely left suspended.
        FrameGuard guard{destroyed};
        for (;;) {
            co_await NextFrame();
            steps.push_back("tick");
        }
    }
    Task DestroysItself() {
        steps.push_back("before");
        // No wait comes before this, so the object is destroyed while StartSequence is still
        // running the body.
        Object().Destroy();
        co_await NextFrame();
        steps.push_back("after");
    }
};

class Sequences : public EngineFixture {
protected:
    Sequences() {
        engine.Register<Timeline>("Timeline");
        owner = engine.CreateObject("Owner");
        timeline = owner.AddBehaviour<Timeline>();
    }
    SceneObject owner;
    // Borrowed from the owner object: once a test destroys the owner, it must read nothing more
    // through this pointer.
    Timeline* timeline = nullptr;
    bool frameDestroyed = false;
};

TEST_F(Sequences, WaitsCarryLeftoverTimeSoTimelinesDoNotDrift) {
    // Frames of 0.03 s, waits of 0.1 s: the k-th wait ends in the first frame
    // at or after k * 0.1 s of the sequence's own timeline.
    const uint64_t start = engine.FrameCount();
    timeline->StartSequence(timeline->Waits(0.1, 10));
    Frames(40, 0.03);
    ASSERT_EQ(timeline->frames.size(), 10u);
    for (size_t k = 1; k <= 10; ++k) {
        // The third wait ends exactly on a frame, 0.3 / 0.03 = 10, and rounding could lift the
        // quotient just above 10; the small subtraction keeps ceil from giving 11. The second
        // gives 6.67, so frame 7, where a wait restarted at frame 4 would end in frame 8.
        const auto expected = static_cast<uint64_t>(std::ceil(k * 0.1 / 0.03 - 1e-9));
        EXPECT_EQ(timeline->frames[k - 1] - start, expected) << "wait " << k;
    }
}

TEST_F(Sequences, AGameWaitingOnlyForATimedStepMaySleepUntilThen) {
    timeline->StartSequence(timeline->Waits(0.5, 1));
    Frames(6, 0.05);
    EXPECT_FALSE(engine.IsAnimating());
    // Six frames of 0.05 s use up 0.3 s of the 0.5 s wait.
    EXPECT_NEAR(engine.SecondsUntilNextWake(), 0.2, 1e-9);
    timeline->StartSequence(timeline->Guarded(&frameDestroyed));  // waits for frames
    EXPECT_TRUE(engine.IsAnimating());
    EXPECT_EQ(engine.SecondsUntilNextWake(), 0);
}

TEST_F(Sequences, ShortWaitsInsideOneFrameAllEndInThatFrame) {
    timeline->StartSequence(timeline->Waits(0.01, 3));
    EXPECT_TRUE(timeline->frames.empty());  // runs to the first wait, no further
    Frames(1, 0.05);
    // The waits end at 0.01, 0.02 and 0.03 s, all within the first frame of 0.05 s.
    EXPECT_EQ(timeline->frames, (std::vector<uint64_t>{1, 1, 1}));
}

TEST_F(Sequences, SequencesAwaitOtherSequencesAndFailuresPropagate) {
    timeline->StartSequence(timeline->Parent());
    EXPECT_EQ(timeline->steps, (std::vector<std::string>{"a begins"}));
    // Child a ends at 0.2 s and b starts straight after it, so b is due at 0.4 s; the next ten
    // frames reach 0.44 s.
    Frames(12, 0.02);  // 0.24 s
    EXPECT_EQ(timeline->steps, (std::vector<std::string>{"a begins", "a ends", "b begins"}));
    Frames(10, 0.02);
    EXPECT_EQ(timeline->steps.back(), "parent ends");

    timeline->steps.clear();
    timeline->StartSequence(timeline->Catches());
    // The first frame raises the caught failure, the second the uncaught one, which ends the
    // sequence before its last step.
    Frames(3);
    EXPECT_EQ(timeline->steps, (std::vector<std::string>{"caught child failed"}));
    EXPECT_TRUE(Logged("error in a sequence of \"Owner\": child failed"));
    Frames(2);
    EXPECT_EQ(engine.SequenceCount(), 0u);
}

TEST_F(Sequences, DestroyingTheOwnerEndsItsSequencesAndTweens) {
    timeline->StartSequence(timeline->Guarded(&frameDestroyed));
    int steps = 0;
    bool completed = false;
    engine.Tween(owner, 0.0f, 1.0f, 1.0).OnStep([&](float) { ++steps; }).OnComplete([&] {
        completed = true;
    });
    Frames(2);
    EXPECT_EQ(timeline->steps.size(), 2u);
    EXPECT_EQ(steps, 2);
    owner.Destroy();
    Frames(3);
    EXPECT_TRUE(frameDestroyed);
    EXPECT_EQ(steps, 2);  // and the tween stepped no more
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine.SequenceCount(), 0u);
    EXPECT_EQ(engine.TweenCount(), 0u);
}

TEST_F(Sequences, ASequenceMayDestroyItsOwnObject) {
    timeline->StartSequence(timeline->DestroysItself());
    Frames(3);
    EXPECT_FALSE(owner);
    EXPECT_EQ(engine.SequenceCount(), 0u);
}

TEST_F(Sequences, StoppedSequencesNeverResume) {
    const SequenceId id = timeline->StartSequence(timeline->Guarded(&frameDestroyed));
    Frames(1);
    timeline->StopSequence(id);
    Frames(2);
    // The single tick comes from the frame before the stop.
    EXPECT_EQ(timeline->steps.size(), 1u);
    EXPECT_TRUE(frameDestroyed);
}

using Tweens = Sequences;

TEST_F(Tweens, EasedValuesFollowTheCurvesAndCompleteOnceAfterTheFinalValue) {
    const struct {
        Ease ease;
        float (*formula)(float);
    } curves[] = {
        {Ease::Linear, [](float t) { return t; }},
        {Ease::InCubic, [](float t) { return t * t * t; }},
        {Ease::OutCubic, [](float t) { return 1 - std::pow(1 - t, 3.0f); }},
        {Ease::InOutCubic,
         [](float t) { return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2; }},
    };
    for (const auto& curve : curves) {
        std::vector<std::string> seen;
        std::vector<float> values;
        engine.Tween(owner, 10.0f, 20.0f, 1.0, curve.ease)
            .OnStep([&](float v) {
                values.push_back(v);
                seen.push_back("step");
            })
            .OnComplete([&] { seen.push_back("complete"); });
        // Ten frames finish the tween and three more would expose an extra step or completion. The
        // tween must also end within this pass, because its callbacks refer to vectors that die
        // with it.
        Frames(13, 0.1);
        ASSERT_EQ(values.size(), 10u);
        for (size_t k = 1; k <= 10; ++k) {
            const float t = static_cast<float>(k) / 10;
            // For InCubic, step 5 has t = 0.5 and expects 10 + 10 * 0.125 = 11.25.
            EXPECT_NEAR(values[k - 1], 10 + 10 * curve.formula(t), 1e-4) << "step " << k;
        }
        EXPECT_EQ(values.back(), 20.0f);
        EXPECT_EQ(seen.back(), "complete");
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "complete"), 1);
    }
}

TEST_F(Tweens, VectorsAndColoursMoveComponentByComponent) {
    Vector3 position;
    Color colour;
    Vector2 scale;
    engine.Tween(owner, Vector3(0, -10, 90), Vector3(2, 0, 0), 1.0).OnStep([&](Vector3 v) {
        position = v;
    });
    engine.Tween(owner, Color{1, 0, 0, 0}, Color{0, 1, 0, 1}, 1.0).OnStep([&](Color c) {
        colour = c;
    });
    engine.Tween(owner, Vector2{1, 1}, Vector2{3, 5}, 2.0).OnStep([&](Vector2 v) { scale = v; });
    Frames(1, 0.25);
    // A quarter of the way, y is -10 + 0.25 * 10 = -7.5. The scale tween lasts 2 s, so it is only
    // an eighth along: 1 + 0.125 * 4 = 1.5. These fractions are exact in binary, which allows
    // comparing for equality.
    EXPECT_EQ(position, Vector3(0.5f, -7.5f, 67.5f));
    EXPECT_EQ(colour, (Color{0.75f, 0.25f, 0, 0.25f}));
    EXPECT_EQ(scale, (Vector2{1.25f, 1.5f}));
    Frames(7, 0.25);
    EXPECT_EQ(position, Vector3(2, 0, 0));  // the final value exactly, not overshot
    EXPECT_EQ(scale, (Vector2{3, 5}));
}

TEST_F(Tweens, AStepMayDestroyTheOwnerAndACompletionMayStartTheNextTween) {
    int steps = 0;
    bool completed = false;
    engine.Tween(owner, 0.0f, 1.0f, 1.0)
        .OnStep([&](float) {
            ++steps;
            owner.Destroy();
        })
        .OnComplete([&] { completed = true; });
    Frames(3, 0.1);
    // Two more frames pass after the destroying step, yet neither another step nor the completion
    // runs.
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(completed);

    const SceneObject other = engine.CreateObject("Other");
    std::vector<float> chain;
    engine.Tween(other, 0.0f, 1.0f, 0.1).OnComplete([&] {
        engine.Tween(other, 1.0f, 2.0f, 0.1).OnStep([&](float v) { chain.push_back(v); });
    });
    Frames(3, 0.1);
    // The chained tween steps once, at its end value; a step at its start would have added 1.0.
    EXPECT_EQ(chain, (std::vector<float>{2.0f}));

    // A callback that throws anything at all is logged; the frame goes on.
    engine.Tween(other, 0.0f, 1.0f, 0.1).OnStep([](float) { throw 42; });
    engine.Tween(other, 0.0f, 1.0f, 0.1).OnComplete([] { throw GameError("no luck"); });
    EXPECT_NO_THROW(Frames(1, 0.1));
    EXPECT_TRUE(Logged("error in tween step of \"Other\": unknown exception"));
    EXPECT_TRUE(Logged("error in tween completion of \"Other\": no luck"));
}

}  // namespace
}  // namespace vemo::engine
