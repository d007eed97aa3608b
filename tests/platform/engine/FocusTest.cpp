// Keyboard focus: Tab walks the buttons a press could reach in reading
// order, the arrows go to the nearest one their way, Return and Space press
// it, and a key a behaviour took is left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace vemo::engine {
namespace {

class Focus : public EngineFixture {
protected:
    Focus() {
        // Two rows of buttons: A B C on top, D below B; a dialog's dim layer
        // (input on) covers E, a hidden group holds F, G is disabled.
        Add("C", {700, -100});
        Add("A", {100, -100});
        Add("B", {400, -110});
        Add("D", {400, -600});
        Add("E", {400, -1200});
        SceneObject hidden = engine.CreateObject("Hidden");
        hidden.SetSize({1080, 1920});
        hidden.AddGroup() = UIGroup{0, false};
        Add("F", {100, -1500}, hidden);
        Add("G", {700, -1500}).GetButton()->enabled = false;
        SceneObject dim = engine.CreateObject("Dim");
        dim.SetAnchoredPosition({0, -1100});
        dim.SetSize({1080, 300});
        dim.AddImage().color = {0, 0, 0, 0.5f};
    }
    SceneObject Add(const std::string& name, Vector2 at, SceneObject parent = {}) {
        SceneObject b = engine.CreateObject(name, parent);
        b.SetAnchoredPosition(at);
        b.SetSize({200, 100});
        b.AddImage();
        b.AddButton().listeners.push_back([this, name] { clicks.push_back(name); });
        return b;
    }
    void Key(KeyPress press) {
        InputEvent e;
        e.type = InputEvent::Type::Key;
        e.key = press;
        engine.HandleEvent(e);
        Frames(1);
    }
    std::string Focused() const { return engine.Focused().Name(); }
    std::vector<std::string> clicks;
};

TEST_F(Focus, TabWalksTheReachableButtonsInReadingOrderAndWraps) {
    std::vector<std::string> order;
    for (const SceneObject& o : engine.FocusOrder()) {
        order.push_back(o.Name());
    }
    // B's top is 10 units lower than A's and C's: still the same row.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_FALSE(engine.FocusRingShown());
    Key({Key::Tab});
    EXPECT_EQ(Focused(), "A");
    EXPECT_TRUE(engine.FocusRingShown());
    for (const char* next : {"B", "C", "D", "A"}) {
        Key({Key::Tab});
        EXPECT_EQ(Focused(), next);
    }
    Key({Key::Tab, false, true});
    EXPECT_EQ(Focused(), "D");
    // The ring is drawn last, around the focused button.
    const DrawCommand& ring = engine.LastFrame().commands.back();
    EXPECT_EQ(ring.sprite, "Sprites/focus_ring");
    EXPECT_EQ(ring.x, 390);
    EXPECT_EQ(ring.y, 590);
    // A press of the pointer hides the ring; the focus stays.
    Press(5, 1900);
    Release(5, 1900);
    EXPECT_FALSE(engine.FocusRingShown());
    EXPECT_EQ(Focused(), "D");
}

TEST_F(Focus, ArrowsGoToTheNearestButtonTheirWayAndReturnPressesIt) {
    Key({Key::Down});  // nothing focused yet: the first
    EXPECT_EQ(Focused(), "A");
    Key({Key::Right});
    EXPECT_EQ(Focused(), "B");
    Key({Key::Down});
    EXPECT_EQ(Focused(), "D");
    Key({Key::Down});  // E lies under the dialog's dim layer: nothing there
    EXPECT_EQ(Focused(), "D");
    Key({Key::Up});
    EXPECT_EQ(Focused(), "B");
    Key({Key::Return});
    Key({Key::Space});
    EXPECT_EQ(clicks, (std::vector<std::string>{"B", "B"}));
    // Keys a behaviour took in its Update do not reach the focus.
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = {Key::Return};
    engine.HandleEvent(e);
    engine.HandleEvent(e);
    Frames(1);
    EXPECT_EQ(clicks.size(), 3u) << "one Return a frame presses once";
    EXPECT_FALSE(engine.Click(engine.Find("G"))) << "disabled";
    EXPECT_FALSE(engine.Click(engine.Find("E"))) << "covered";
    EXPECT_FALSE(engine.Click(engine.Find("F"))) << "hidden";
    EXPECT_EQ(clicks.size(), 3u);
}

TEST(KeyNames, ScriptNamesParseAndPrintBack) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"tab", true},       {"return", true}, {"space", true},        {"up", true},
        {"z", true},         {"ctrl+z", true}, {"shift+tab", true},    {"ctrl+shift+z", true},
        {"backspace", true}, {"Tab", false},   {"ctrl+ctrl+z", false}, {"alt+z", false},
        {"", false},         {"ctrl+", false}, {"f1", false},          {"delete", true},
        {"1", true},         {"3", true},      {"0", false},           {"4", false}};
    for (const auto& c : cases) {
        const std::optional<KeyPress> press = ParseKeyPress(c.text);
        EXPECT_EQ(press.has_value(), c.ok) << c.text;
        if (press) {
            EXPECT_EQ(KeyPressName(*press), c.text);
        }
    }
}

// A name field owns the keyboard: the typed text, Backspace, Return and
// Escape reach it in order, and nothing else sees a key or the back key.
// Given back, or with its owner gone, keys are keys again.
TEST_F(Focus, AnOwnerOfTextInputTakesTypingAndKeysAndEscapeFromEveryoneElse) {
    using Kind = Engine::TextEdit::Kind;
    SceneObject field = engine.CreateObject("Field");
    std::vector<std::pair<Kind, std::string>> seen;
    bool backSeen = false;
    bool zSeen = false;
    auto step = [&](std::vector<InputEvent> events) {
        for (const InputEvent& e : events) {
            engine.HandleEvent(e);
        }
        Frames(1);
        for (const Engine::TextEdit& edit : engine.TextEdits()) {
            seen.emplace_back(edit.kind, edit.text);
        }
        backSeen = backSeen || engine.BackKeyDown();
        zSeen = zSeen || engine.KeyDown({engine::Key::Z});
    };
    auto text = [](std::string t) {
        InputEvent e;
        e.type = InputEvent::Type::Text;
        e.text = std::move(t);
        return e;
    };
    auto key = [](engine::Key k) {
        InputEvent e;
        e.type = InputEvent::Type::Key;
        e.key = {k};
        return e;
    };
    const InputEvent back{InputEvent::Type::Back};

    // Nobody typing: text is dropped, keys and Escape are what they were.
    step({text("lost"), key(engine::Key::Z), back});
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(zSeen && backSeen);

    engine.StartTextInput(field);
    ASSERT_TRUE(engine.OwnsTextInput(field));
    EXPECT_FALSE(engine.OwnsTextInput(engine.Find("A")));
    zSeen = backSeen = false;
    step({text("z"), key(engine::Key::Z), key(engine::Key::Backspace), text("\xc3\xa9"),
          key(engine::Key::Return), key(engine::Key::Tab), back});
    EXPECT_EQ(seen, (std::vector<std::pair<Kind, std::string>>{{Kind::Insert, "z"},
                                                               {Kind::Erase, ""},
                                                               {Kind::Insert, "\xc3\xa9"},
                                                               {Kind::Submit, ""},
                                                               {Kind::Cancel, ""}}));
    EXPECT_FALSE(zSeen || backSeen);
    EXPECT_EQ(Focused(), "");     // Tab walked no focus
    EXPECT_TRUE(clicks.empty());  // Return pressed no button

    // Someone else cannot give it back; the owner's end does.
    engine.StopTextInput(engine.Find("A"));
    EXPECT_TRUE(engine.OwnsTextInput(field));
    field.Destroy();
    Frames(1);
    seen.clear();
    step({text("x"), key(engine::Key::Z), back});
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(zSeen && backSeen);
}

// A grid of near-aligned buttons: in each row every button's top is 30 units
// above its left neighbour's, so neighbours are "in one row" (within half the
// 100-unit height) but buttons two apart are not. Reading order must be a
// true order all the same: the same buttons give the same walk whatever
// order they were made in.
std::vector<std::string> WalkOfStaircases(std::vector<std::pair<int, int>> cells) {
    NullBackend backend;
    ManualClock clock;
    Engine engine{backend, clock};
    for (const auto& [row, column] : cells) {
        SceneObject b = engine.CreateObject(std::to_string(row) + "_" + std::to_string(column));
        b.SetAnchoredPosition({20.0f + 130.0f * column, -(400.0f + 400.0f * row - 30.0f * column)});
        b.SetSize({100, 100});
        b.AddImage();
        b.AddButton();
    }
    engine.RunFrame(1.0 / 60);
    std::vector<std::string> walk;
    for (const SceneObject& o : engine.FocusOrder()) {
        walk.push_back(o.Name());
    }
    return walk;
}

TEST(FocusReadingOrder, NearAlignedButtonsWalkTheSameWayWhateverOrderTheyWereMadeIn) {
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 8; ++column) {
            cells.emplace_back(row, column);
        }
    }
    const std::vector<std::string> walk = WalkOfStaircases(cells);
    ASSERT_EQ(walk.size(), cells.size());
    // Rows are cut from the highest top down: the two highest buttons of a
    // staircase form a row, then the next two, and so on.
    EXPECT_EQ(std::vector<std::string>(walk.begin(), walk.begin() + 4),
              (std::vector<std::string>{"0_6", "0_7", "0_4", "0_5"}));
    std::reverse(cells.begin(), cells.end());
    EXPECT_EQ(WalkOfStaircases(cells), walk);
    std::mt19937 shuffle(7);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(cells.begin(), cells.end(), shuffle);
        EXPECT_EQ(WalkOfStaircases(cells), walk);
    }
}

}  // namespace
}  // namespace vemo::engine
