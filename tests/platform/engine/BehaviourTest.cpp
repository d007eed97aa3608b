/*
 * Runs small behaviours through an engine and checks which hooks and operations it calls, in what
 * order and on which objects. Most tests write a scene into a temporary content folder, ask for it
 * by name and step frames; the hooks append to one shared list, which the test compares with the
 * order it expects. Clearing that list between steps keeps the setup out of the comparison.
 * Loading a scene and destroying an object take full effect only in a frame, so the calls to
 * Frames are part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameError.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/platform/engine/TempContent.h"

namespace vemo::engine {
namespace {

// Shared by the behaviour classes here, so one comparison shows the order across objects and
// classes. It outlives a single test, which is why the fixture empties it first.
std::vector<std::string> events;

class Recorder : public Behaviour {
public:
    // These names are what scene files and Send use. A SceneObject field is written in the file as
    // an object's name and holds that object once the scene is built.
    static void Describe(BehaviourType<Recorder>& type) {
        type.Operation("Ping", &Recorder::Ping);
        type.Operation("Say", &Recorder::Say);
        type.Operation("Boom", &Recorder::Boom);
        type.Field("peer", &Recorder::peer);
    }
    void Awake() override { events.push_back("Awake " + Object().Name()); }
    void Start() override { events.push_back("Start " + Object().Name()); }
    // Logs the first update alone, so a test may run many frames without flooding the list; the
    // counter goes on for tests that count frames.
    void Update(float) override {
        if (updates++ == 0)
            events.push_back("Update " + Object().Name());
    }
    void OnApplicationFocus(bool focus) override {
        events.push_back(std::string(focus ? "Focus " : "Blur ") + Object().Name());
    }
    void OnDestroy() override { events.push_back("Destroy " + Object().Name()); }
    void Ping() { events.push_back("Ping Recorder " + Object().Name()); }
    void Say(const std::string& what) { events.push_back("Say " + what); }
    void Boom() { throw GameError("it broke"); }

    SceneObject peer;
    int updates = 0;
};

// Has Ping in common with Recorder but no Say, so the number of behaviours that answer depends on
// the operation's name.
class Echo : public Behaviour {
public:
    static void Describe(BehaviourType<Echo>& type) { type.Operation("Ping", &Echo::Ping); }
    void Ping() { events.push_back("Ping Echo " + Object().Name()); }
};

class Faulty : public Behaviour {
public:
    void Update(float) override { throw GameError("update failed"); }
};

class Keeper : public Behaviour {
public:
    static Keeper* instance;
    void Awake() override {
        // False means another instance was there first and this object is to be destroyed, so the
        // rest of the setup must not run.
        if (!KeepSingleton(instance))
            return;
        events.push_back("Keeper kept " + Object().Name());
    }
};
Keeper* Keeper::instance = nullptr;

// A singleton whose Behaviour base is not its first one.
class HandKeeper : public PointerHandler, public Behaviour {
public:
    // With PointerHandler as the first base, the Behaviour part may sit at another address than
    // the whole object, so the static needs a properly converted pointer.
    static HandKeeper* instance;
    void Awake() override { KeepSingleton(instance); }
};
HandKeeper* HandKeeper::instance = nullptr;

class Behaviours : public EngineFixture {
protected:
    // The strings are the type names that scenes and AddBehaviour look up, so registration comes
    // before any load.
    Behaviours() {
        events.clear();
        engine.Register<Recorder>("Recorder");
        engine.Register<Echo>("Echo");
        engine.Register<Faulty>("Faulty");
        engine.Register<Keeper>("Keeper");
        engine.Register<HandKeeper>("HandKeeper");
    }
    TempContent content{"behaviours"};
};

TEST_F(Behaviours, HooksRunInLifecycleOrder) {
    content.Write("scenes/A.json", R"({"objects": [
        {"name": "One", "behaviours": [{"type": "Recorder", "fields": {"peer": "Two"}}]},
        {"name": "Two", "behaviours": ["Recorder"]},
        {"name": "Later", "active": false, "behaviours": ["Recorder"]}]})");
    ASSERT_TRUE(engine.LoadScene("A"));
    EXPECT_TRUE(events.empty());  // nothing before the next frame
    Frames(1);
    // Every Awake comes before the first Start, and the inactive object wakes too but gets neither
    // Start nor Update.
    EXPECT_EQ(events,
              (std::vector<std::string>{"Awake One", "Awake Two", "Awake Later", "Start One",
                                        "Start Two", "Update One", "Update Two"}));
    EXPECT_EQ(engine.Find("One").GetBehaviour<Recorder>()->peer, engine.Find("Two"));

    events.clear();
    engine.Find("Later").SetActive(true);
    engine.HandleEvent({InputEvent::Type::FocusLost});
    Frames(1);
    // Later, active by now, is told of the lost focus before its own Start. One and Two do update,
    // but Recorder logs only their first.
    EXPECT_EQ(events, (std::vector<std::string>{"Blur One", "Blur Two", "Blur Later", "Start Later",
                                                "Update Later"}));

    events.clear();
    const SceneObject one = engine.Find("One");
    one.Destroy();
    EXPECT_FALSE(one);  // no longer alive at once...
    EXPECT_FALSE(engine.Find("One"));
    EXPECT_TRUE(events.empty());  // ...but destroyed at the end of the frame
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Destroy One"}));
    EXPECT_EQ(one.Name(), "");  // a stale reference reads defaults
    one.SetName("x");           // and writes nothing

    // A child of a destroyed object goes with it, even when code moves it
    // elsewhere later in the same frame.
    events.clear();
    const SceneObject parent = engine.CreateObject("Parent");
    const SceneObject child = engine.CreateObject("Child", parent);
    child.AddBehaviour<Recorder>();
    parent.Destroy();
    child.SetParent(engine.Find("Two"));
    Frames(1);
    EXPECT_FALSE(child);
    // AddBehaviour woke the child at once; it was already going before its first frame, so no
    // Start or Update follows.
    EXPECT_EQ(events, (std::vector<std::string>{"Awake Child", "Destroy Child"}));
    EXPECT_EQ(engine.Find("Two").ChildCount(), 0u);

    // Nothing joins an object on its way out, by type or by name: it would
    // be freed with the object without ever being destroyed.
    const SceneObject going = engine.CreateObject("Going");
    going.Destroy();
    EXPECT_EQ(going.AddBehaviour<Recorder>(), nullptr);
    EXPECT_EQ(going.AddBehaviour("Recorder"), nullptr);
}

TEST_F(Behaviours, NamedOperationsReachEveryBehaviourThatHasThem) {
    content.Write("scenes/A.json", R"({"objects": [
        {"name": "Both", "behaviours": ["Recorder", "Echo"]},
        {"name": "EchoOnly", "behaviours": ["Echo"]},
        {"name": "None"}]})");
    engine.LoadScene("A");
    Frames(1);
    events.clear();
    // The result counts the behaviours that had the operation: Recorder and Echo make 2, while an
    // object without behaviours or a null reference makes 0.
    EXPECT_EQ(engine.Find("Both").Send("Ping"), 2);
    EXPECT_EQ(engine.Find("EchoOnly").Send("Ping"), 1);
    EXPECT_EQ(engine.Find("None").Send("Ping"), 0);
    EXPECT_EQ(SceneObject().Send("Ping"), 0);
    EXPECT_EQ(engine.Find("Both").Send("Say", OperationArgument{"hello", {}}), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"Ping Recorder Both", "Ping Echo Both",
                                                "Ping Echo EchoOnly", "Say hello"}));
}

TEST_F(Behaviours, FailuresAreLoggedWithObjectAndOperationAndTheFrameGoesOn) {
    content.Write("scenes/A.json", R"({"objects": [
        {"name": "Bomb", "behaviours": ["Recorder"]},
        {"name": "Broken", "behaviours": ["Faulty"]},
        {"name": "Fine", "behaviours": ["Recorder"]}]})");
    engine.LoadScene("A");
    Frames(1);
    // An operation that throws still counts as delivered; the exception ends in the log and does
    // not reach the caller.
    EXPECT_EQ(engine.Find("Bomb").Send("Boom"), 1);
    EXPECT_TRUE(Logged("operation \"Boom\" of \"Bomb\" (Recorder): it broke"));
    EXPECT_TRUE(Logged("Update of \"Broken\" (Faulty): update failed"));
    // Fine stands after Broken in the scene, so its count grows by 3 only if the exception of each
    // frame stays with Broken.
    const int before = engine.Find("Fine").GetBehaviour<Recorder>()->updates;
    Frames(3);
    EXPECT_EQ(engine.Find("Fine").GetBehaviour<Recorder>()->updates, before + 3);
    EXPECT_EQ(engine.FrameCount(), 4u);
}

TEST_F(Behaviours, SceneChangesAtTheNextFrameAndKeptObjectsSurvive) {
    content.Write("scenes/A.json", R"({"objects": [
        {"name": "Audio", "behaviours": ["Keeper"], "children": [{"name": "Music"}]},
        {"name": "Plain", "behaviours": ["Recorder"]}]})");
    content.Write("scenes/B.json", R"({"objects": [
        {"name": "Audio", "behaviours": ["Keeper"]},
        {"name": "Fresh", "behaviours": ["Recorder"]}]})");
    engine.LoadScene("A");
    Frames(1);
    const SceneObject first = engine.Find("Audio");
    ASSERT_EQ(Keeper::instance, first.GetBehaviour<Keeper>());

    ASSERT_TRUE(engine.LoadScene("B"));
    // Until a frame runs, the request changes nothing: A stays the active scene and its objects
    // stay alive.
    EXPECT_EQ(engine.ActiveSceneName(), "A");
    EXPECT_TRUE(engine.Find("Plain"));
    events.clear();
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "B");
    EXPECT_FALSE(engine.Find("Plain"));
    EXPECT_TRUE(engine.Find("Fresh"));
    EXPECT_EQ(engine.Find("Audio"), first);  // the copy in B destroyed itself
    // Only the Audio from A has a Music child, so finding it proves the old object survived with
    // its subtree.
    EXPECT_TRUE(first.FindChild("Music"));
    EXPECT_EQ(Keeper::instance, first.GetBehaviour<Keeper>());
    // Find gives back one object and would not show a second Audio, so the roots are counted.
    int audios = 0;
    for (const SceneObject& root : engine.Roots())
        audios += root.Name() == "Audio";
    EXPECT_EQ(audios, 1);
    EXPECT_EQ(events[0], "Destroy Plain");

    // The kept instance's static goes when it is destroyed.
    first.Destroy();
    Frames(1);
    EXPECT_EQ(Keeper::instance, nullptr);

    // The static holds the behaviour itself whatever its bases.
    const SceneObject hand = engine.CreateObject("Hand");
    HandKeeper* kept = hand.AddBehaviour<HandKeeper>();
    EXPECT_EQ(HandKeeper::instance, kept);
    const SceneObject copy = engine.CreateObject("HandCopy");
    // Awake runs inside AddBehaviour, so the duplicate is refused and its object dead by the time
    // the call returns.
    copy.AddBehaviour<HandKeeper>();
    EXPECT_FALSE(copy);
    EXPECT_EQ(HandKeeper::instance, kept);
    hand.Destroy();
    Frames(1);
    EXPECT_EQ(HandKeeper::instance, nullptr);
}

TEST_F(Behaviours, ALeavingGameLosesFocusOnceAndLoadsNoScene) {
    content.Write("scenes/A.json", R"({"objects": [
        {"name": "One", "behaviours": ["Recorder"]},
        {"name": "Off", "active": false, "behaviours": ["Recorder"]}]})");
    content.Write("scenes/B.json",
                  R"({"objects": [{"name": "Fresh", "behaviours": ["Recorder"]}]})");
    engine.LoadScene("A");
    Frames(1);
    // A load waiting for the next frame (the title's move on) is dropped,
    // and so is one asked for on the way out.
    ASSERT_TRUE(engine.LoadScene("B"));
    events.clear();
    engine.BeginLeaving();
    EXPECT_FALSE(engine.SceneLoadPending());
    engine.SetFocus(false);
    // Off is inactive and hears nothing.
    EXPECT_EQ(events, std::vector<std::string>{"Blur One"});  // at once, no frame
    engine.SetFocus(false);
    EXPECT_EQ(events.size(), 1u);  // the focus had gone already
    engine.LoadScene("B");
    EXPECT_FALSE(engine.SceneLoadPending());
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "A");
    EXPECT_FALSE(engine.Find("Fresh"));
}

TEST_F(Behaviours, InstantiatedTemplatesAreWiredInsideAndStartNextFrame) {
    content.Write("Prefebs/Pair.json", R"({"name": "Pair", "behaviours": [
        {"type": "Recorder", "fields": {"peer": "Inner"}}],
        "children": [{"name": "Inner", "position": [10, -20]}]})");
    content.Write("scenes/A.json", R"({"objects": [{"name": "Root", "position": [100, -100]}]})");
    engine.LoadScene("A");
    Frames(1);
    events.clear();
    const SceneObject pair = engine.Instantiate("Prefebs/Pair", engine.Find("Root"));
    ASSERT_TRUE(pair);
    // Awake runs before Instantiate returns, while Start and the first Update wait for the next
    // frame.
    EXPECT_EQ(events, (std::vector<std::string>{"Awake Pair"}));
    EXPECT_EQ(pair.GetBehaviour<Recorder>()->peer, pair.FindChild("Inner"));
    // Root's 100 plus Inner's 10.
    EXPECT_EQ(pair.FindChild("Inner").CanvasBounds().x, 110);
    // Under a grid, a new instance has its cell as soon as it exists.
    SceneObject grid = engine.CreateObject("Grid");
    grid.AddGrid() = GridLayout{{50, 50}, {10, 0}, {0, 0}, 3};
    engine.Instantiate("Prefebs/Pair", grid);
    const SceneObject second = engine.Instantiate("Prefebs/Pair", grid);
    // The second cell starts after one cell of 50 and a gap of 10.
    EXPECT_EQ(second.CanvasBounds().x, 60);
    // Positions count y upwards and canvas bounds downwards, so -100 and -20 add up to 120.
    EXPECT_EQ(pair.FindChild("Inner").CanvasBounds().y, 120);
    Frames(1);
    EXPECT_EQ(events.back(), "Update Pair");

    // Under a parent that is being destroyed nothing is built (rather than
    // a stray root at the canvas corner).
    SceneObject going = engine.Find("Root");
    going.Destroy();
    EXPECT_FALSE(engine.Instantiate("Prefebs/Pair", going));
    EXPECT_FALSE(engine.CreateObject("Late", going));
    EXPECT_TRUE(Logged("\"Root\" is being destroyed"));
    Frames(1);
    // A refused object must not turn up later as a root either, so the check waits a frame.
    for (const SceneObject& root : engine.Roots()) {
        EXPECT_NE(root.Name(), "Pair");
        EXPECT_NE(root.Name(), "Late");
    }
}

}  // namespace
}  // namespace vemo::engine
