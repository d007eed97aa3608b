#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace vemo::engine {
namespace {

std::vector<std::string> calls;

// Takes the pointer events of every tile below it, like the board's
// controller does for block cells.
class Carrier : public Behaviour, public PointerHandler {
public:
    void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
    void OnBeginDrag(const PointerEvent& e) override { Note("begin", e); }
    void OnDrag(const PointerEvent& e) override { Note("drag", e); }
    void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
    void OnEndDrag(const PointerEvent& e) override { Note("end", e); }

private:
    void Note(const char* what, const PointerEvent& e) {
        calls.push_back(std::string(what) + " " + e.target.Name() + " " +
                        std::to_string(static_cast<int>(e.position.x)) + "," +
                        std::to_string(static_cast<int>(e.position.y)));
    }
};

class Input : public EngineFixture {
protected:
    Input() {
        calls.clear();
        engine.Register<Carrier>("Carrier");
        LoadDemo();
    }
    int Count() const { return engine.Find("Controller").GetBehaviour<DemoCounter>()->count; }
    std::string Hit(float x, float y) const { return engine.HitTest({x, y}).Name(); }
};

TEST_F(Input, HitTestingFindsTheTopmostImageThatCatchesInput) {
    EXPECT_EQ(Hit(200, 400), "Tile_0");  // the tile's shine does not catch input
    EXPECT_EQ(Hit(130, 370), "Tile_0");
    EXPECT_EQ(Hit(50, 400), "");   // the background catches nothing
    EXPECT_EQ(Hit(330, 400), "");  // the board's own image does not either
    // Later siblings draw over earlier ones, and moving to the end changes that.
    SceneObject t0 = engine.Find("Tile_0"), t1 = engine.Find("Tile_1");
    t1.SetAnchoredPosition(t0.AnchoredPosition());
    EXPECT_EQ(Hit(200, 400), "Tile_1");
    t0.SetAsLastSibling();
    EXPECT_EQ(Hit(200, 400), "Tile_0");
    // The grid lays its children out again at the next frame: Tile_1 takes
    // the first cell, Tile_0 the last one.
    Frames(1);
    EXPECT_EQ(Hit(200, 400), "Tile_1");
    EXPECT_EQ(Hit(860, 700), "Tile_0");
    // A rotated tile is hit inside its turned rectangle only.
    SceneObject t4 = engine.Find("Tile_4");
    t4.SetRotation(45);
    const CanvasRect r = t4.CanvasBounds();
    EXPECT_EQ(Hit(r.x + 5, r.y + r.height / 2), "Tile_4");  // the left corner
    EXPECT_EQ(Hit(r.x + 5, r.y + 5), "");                   // outside, in the bounding box
}

TEST_F(Input, GroupsWithInputOffLetPressesThroughAndOnBlockThem) {
    // Tile_2 lies under the dialog, whose group has input off.
    EXPECT_EQ(Hit(600, 400), "Tile_2");
    SceneObject dialog = engine.Find("Dialog");
    dialog.GetGroup()->input = true;
    EXPECT_EQ(Hit(600, 400), "Dialog");
    dialog.SetActive(false);
    EXPECT_EQ(Hit(600, 400), "Tile_2");
}

TEST_F(Input, ButtonsClickOnPressAndReleaseOverThemUnlessDisabled) {
    Press(540, 1340);
    Release(540, 1340);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(engine.Find("Counter").GetText()->text, "1");
    // Released elsewhere: no click.
    Press(540, 1340);
    Release(540, 100);
    EXPECT_EQ(Count(), 1);
    // The disabled button takes the press but runs nothing.
    Press(540, 1560);
    Release(540, 1560);
    EXPECT_EQ(Count(), 1);
    engine.Find("LockedButton").GetButton()->enabled = true;
    Press(540, 1560);
    Release(540, 1560);
    EXPECT_EQ(Count(), 0);  // its binding is Reset
    // Bindings made by code pass their argument; listeners run after them.
    SceneObject plus = engine.Find("PlusButton");
    Button* button = plus.GetButton();
    button->onClick.clear();
    int heard = 0;
    button->Bind(engine.Find("Controller"), "Increment");
    button->listeners.push_back([&heard] { ++heard; });
    Press(540, 1340);
    Release(540, 1340);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(heard, 1);
    // A group with input off over a button blocks it.
    engine.Find("PlusButton").AddGroup().input = false;
    Press(540, 1340);
    Release(540, 1340);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(heard, 1);
}

TEST_F(Input, PointerEventsReachTheNearestHandlerWithTheObjectUnderThePointer) {
    // A handler on a parent takes its cells' events, as the board's
    // controller takes every block cell's. The holder is the last root, so its
    // cells lie on top of the demo scene.
    SceneObject holder = engine.CreateObject("Holder");
    holder.AddBehaviour<Carrier>();
    holder.SetAnchoredPosition({0, -1800});
    for (int i = 0; i < 2; ++i) {
        SceneObject cell = engine.CreateObject("Cell_" + std::to_string(i), holder);
        cell.AddImage();
        cell.SetSize({100, 100});
        cell.SetAnchoredPosition({static_cast<float>(i) * 100, 0});
    }
    Press(150, 1850);
    Move(155, 1852);  // under the drag threshold
    Move(300, 1800);
    Move(320, 1820);
    Release(320, 1820);
    EXPECT_EQ(calls, (std::vector<std::string>{"down Cell_1 150,1850", "begin Cell_1 300,1800",
                                               "drag Cell_1 300,1800", "drag Cell_1 320,1820",
                                               "up Cell_1 320,1820", "end Cell_1 320,1820"}));
    calls.clear();
    Press(250, 1850);  // beside the cells: nothing takes it
    Release(250, 1850);
    EXPECT_TRUE(calls.empty());
    // A second press while one is held is ignored: one pointer.
    Press(50, 1850);
    Press(150, 1850);
    Release(150, 1850);
    EXPECT_EQ(calls, (std::vector<std::string>{"down Cell_0 50,1850", "up Cell_0 150,1850"}));
}

TEST_F(Input, BackKeyAndFocusAreSeenInTheirFrame) {
    EXPECT_FALSE(engine.BackKeyDown());
    engine.HandleEvent({InputEvent::Type::Back});
    Frames(1);
    EXPECT_TRUE(engine.BackKeyDown());
    Frames(1);
    EXPECT_FALSE(engine.BackKeyDown());
    Event(InputEvent::Type::FocusLost);
    EXPECT_FALSE(engine.HasFocus());
    backend.pendingEvents.push_back({InputEvent::Type::FocusGained});
    Frames(1);
    EXPECT_TRUE(engine.HasFocus());
    backend.pendingEvents.push_back({InputEvent::Type::Quit});
    Frames(1);
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(Input, PointQueriesFindTheColliderOnTheNamedLayer) {
    const struct {
        float x, y;  // canvas pixels
        const char* expected;
    } cases[] = {{200, 400, "Tile_0"}, {330, 400, ""}, {860, 700, "Tile_7"}, {126, 366, "Tile_0"}};
    for (const auto& c : cases) {
        const Vector2 world = Camera::ScreenToWorld({c.x, c.y}).xy();
        EXPECT_EQ(engine.OverlapPoint(world, "Map").Name(), c.expected) << c.x << "," << c.y;
    }
    EXPECT_FALSE(engine.OverlapPoint(Camera::ScreenToWorld({200, 400}).xy(), "Other"));
    engine.Find("Tile_0").SetActive(false);
    EXPECT_FALSE(engine.OverlapPoint(Camera::ScreenToWorld({200, 400}).xy(), "Map"));
}

}  // namespace
}  // namespace vemo::engine

namespace vemo::engine {
namespace {

class Scrolling : public EngineFixture {
protected:
    Scrolling() {
        // A 1080 x 400 viewport at canvas y 200 over a 1000 high grid of
        // 5 x 5 buttons, 200 x 200 each.
        view = engine.CreateObject("View");
        view.SetAnchoredPosition({0, -200});
        view.SetSize({1080, 400});
        view.AddImage().color = {0.1f, 0.1f, 0.1f, 1};
        view.AddScroll();
        content = engine.CreateObject("Content", view);
        content.SetSize({1080, 1000});
        content.AddGrid() = GridLayout{{200, 200}, {0, 0}, {0, 0}, 5};
        for (int i = 0; i < 25; ++i) {
            SceneObject b = engine.CreateObject(std::to_string(i), content);
            b.AddImage();
            b.AddButton().listeners.push_back([this, i] { clicked.push_back(i); });
        }
        Frames(1);
    }
    SceneObject view, content;
    std::vector<int> clicked;
};

TEST_F(Scrolling, DragsScrollTheContentWithinItsRoomAndDoNotClick) {
    Press(100, 300);
    Release(100, 300);
    EXPECT_EQ(clicked, (std::vector<int>{0}));

    Press(100, 500);  // on button 5, then up by 200
    Move(100, 400);
    Move(100, 300);
    Release(100, 300);
    EXPECT_EQ(clicked, (std::vector<int>{0}));  // a scroll, not a click
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 200);

    // Row 0 has scrolled out of the viewport: it takes no press there and
    // is not drawn; what shows is clipped to the viewport.
    EXPECT_EQ(engine.HitTest({100, 150}).Name(), "");
    EXPECT_EQ(engine.HitTest({100, 250}).Name(), "5");
    size_t buttons = 0;
    for (const DrawCommand& c : backend.lastFrame.commands) {
        if (c.width == 200) {
            ++buttons;
            EXPECT_TRUE(c.clip);
            EXPECT_EQ(c.clipY, 200);
            EXPECT_EQ(c.clipHeight, 400);
        }
    }
    EXPECT_EQ(buttons, 10u);  // rows 1 and 2 fill the viewport

    // The content stops at its bottom and at its top.
    Press(100, 590);
    Move(100, 0);
    Release(100, 0);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 600);
    Press(100, 210);
    Move(100, 1900);
    Release(100, 1900);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 0);
}

TEST_F(Scrolling, TheWheelScrollsTheListUnderThePointerAndStopsAtBothEnds) {
    auto wheel = [this](float x, float y, float notches) {
        InputEvent e;
        e.type = InputEvent::Type::Wheel;
        e.x = x;
        e.y = y;
        e.wheel = notches;
        engine.HandleEvent(e);
        Frames(1);
    };
    wheel(100, 300, -1);  // towards the player: further down the list
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, Engine::WheelStep);
    wheel(100, 300, -100);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 600);
    wheel(100, 300, 2);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 600 - 2 * Engine::WheelStep);
    wheel(100, 300, 100);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 0);
    EXPECT_TRUE(clicked.empty());

    // Off the list, or with a dialog over it, the wheel moves nothing.
    wheel(100, 100, -1);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 0);
    SceneObject dialog = engine.CreateObject("Dialog");
    dialog.SetSize({1080, 1920});
    dialog.AddImage();
    Frames(1);
    wheel(100, 300, -1);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 0);
}

}  // namespace
}  // namespace vemo::engine
