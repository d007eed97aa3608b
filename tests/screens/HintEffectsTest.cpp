/*
 * Drives the hint animations through simulated time and checks the alpha, scale, position and text
 * they leave on the scene objects. The blinking test builds a bare cell of its own, while the
 * others open a play screen first and look its objects up by name. Effects are started with
 * messages or ActivateHint and then observed by advancing frames or seconds. The waits within a
 * test add up, so a new wait shifts every later checkpoint.
 */
#include <gtest/gtest.h>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "screens/HintBehaviours.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

class HintEffects : public PlayScreenFixture {
protected:
    engine::SceneObject Cell() {
        engine::SceneObject cell = engine.CreateObject("HintSingleBlock_0_0");
        // Alpha starts at 0, so a later reading of 1 can only come from the blink. The blue of 0.8
        // shows that blinking leaves the colour itself alone.
        cell.AddImage().color = {0.2f, 0.4f, 0.8f, 0};
        cell.AddBehaviour<HintBlinking>();
        return cell;
    }
    static float AlphaOf(const engine::SceneObject& object) { return object.GetImage()->color.a; }
};

TEST_F(HintEffects, ACellBlinksOncePerSecondAndEndsHidden) {
    const engine::SceneObject cell = Cell();
    Frames(1);
    cell.Send("Blinking");
    Seconds(0.1);
    EXPECT_FLOAT_EQ(AlphaOf(cell), 1);  // shown for 0.2 s
    EXPECT_FLOAT_EQ(cell.GetImage()->color.b, 0.8f);
    Seconds(0.45);
    EXPECT_FLOAT_EQ(AlphaOf(cell), 0);  // faded by 0.5 s
    Seconds(0.5);
    EXPECT_FLOAT_EQ(AlphaOf(cell), 1);  // the next cycle at 1.0 s
    // The waits now total 1.3 s, so the stop arrives halfway through a cycle and must still hide
    // the cell at once.
    Seconds(0.25);                      // into the fade
    cell.Send("StopBlinking");
    Frames(1);
    EXPECT_FLOAT_EQ(AlphaOf(cell), 0);
    Seconds(3);
    EXPECT_FLOAT_EQ(AlphaOf(cell), 0);
    EXPECT_FALSE(cell.GetBehaviour<HintBlinking>()->IsBlinking());
}

TEST_F(HintEffects, TheHintButtonPulsesUntilTheEndOfThePulseAfterAStop) {
    Open(4);
    const engine::SceneObject hint = Find("Hint");
    const engine::Color base = hint.GetImage()->color;
    hint.Send("HintBtnBlink");
    Seconds(0.5 + 1.5);
    EXPECT_NEAR(AlphaOf(hint), 0.1f, 0.02f);  // faded out after 2 s
    const engine::DateTime stopAt = clock.Now();
    hint.Send("StopBlink");
    EXPECT_EQ(VemoData::startTime, stopAt);  // the idle interval starts again
    // Together with the 2 s above this makes 3.4 s, just short of the pulse's end. The next 0.2 s
    // crosses it.
    Seconds(1.4);
    EXPECT_LT(AlphaOf(hint), 1);  // still pulsing
    Seconds(0.2);
    EXPECT_FLOAT_EQ(AlphaOf(hint), base.a);  // the pulse ended at 3.5 s, back to full
    EXPECT_FALSE(hint.GetBehaviour<HintButtonBlinking>()->IsPulsing());
}

TEST_F(HintEffects, AnEarnedHintFliesToTheButtonAndTheCounterChangesAtThreeSeconds) {
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 4);
    Open(4);
    ASSERT_EQ(TextOf("NumHint"), "4");
    // Written after the screen has opened, so the label still shows 4 and only the effect can
    // bring it to 5.
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 5);  // the award stored it
    Find("HintGet").GetGroup()->alpha = 1;
    Find("HintGetEffect").Send("Effect");
    Seconds(2.9);
    EXPECT_EQ(TextOf("NumHint"), "4");
    Seconds(0.2);
    EXPECT_EQ(TextOf("NumHint"), "5");
    Seconds(1.0);
    const engine::Vector3 at = Find("HintGet").WorldPosition();
    const engine::Vector3 target = Find("HintImage").WorldPosition();
    EXPECT_NEAR(at.x, target.x, 1e-4);
    EXPECT_NEAR(at.y, target.y, 1e-4);
    EXPECT_FLOAT_EQ(Find("HintGet").LocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(Find("HintGetPlus").GetText()->color.a, 0);
}

TEST_F(HintEffects, ActivationShowsTheDescriptionInTheMapsTextColour) {
    Open(4);
    VemoData::SelectedMapColor = 1;
    ActivateHint(engine);
    EXPECT_TRUE(VemoData::isHint);
    EXPECT_EQ(Find("HintDescription").GetText()->color, (engine::Color{1, 1, 1, 1}));
    VemoData::SelectedMapColor = 0;
    // Runs while the first hint is still waiting, so the colour has to be refreshed on each
    // activation.
    ActivateHint(engine);
    EXPECT_EQ(Find("HintDescription").GetText()->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
}

}  // namespace
}  // namespace vemo
