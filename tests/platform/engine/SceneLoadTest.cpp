#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/engine/ContentError.h"
#include "platform/engine/ContentLimits.h"
#include "platform/engine/SceneLoader.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/platform/engine/TempContent.h"

namespace vemo::engine {
namespace {

using SceneLoad = EngineFixture;

TEST_F(SceneLoad, DemoSceneBuildsAndEveryLookupFindsItsObjects) {
    LoadDemo();
    // By name, across template instances and nesting.
    const SceneObject board = engine.Find("Board");
    ASSERT_TRUE(board);
    const SceneObject tile2 = engine.Find("Tile_2");
    ASSERT_TRUE(tile2);
    EXPECT_EQ(tile2.Parent(), board);
    EXPECT_EQ(board.FindChild("Tile_2"), tile2);
    EXPECT_EQ(board.FindChild("Tile_2/Shine"), tile2.Child(0));
    EXPECT_FALSE(board.FindChild("Tile_2/Nope"));
    EXPECT_FALSE(engine.Find("NoSuchObject"));
    EXPECT_EQ(engine.Find("Board/Tile_2"), tile2);
    EXPECT_EQ(engine.Find("Tile_3/Shine"), engine.Find("Tile_3").Child(0));
    // Inactive objects are found by name too.
    EXPECT_TRUE(engine.Find("Tile_8"));
    EXPECT_FALSE(engine.Find("Tile_8").ActiveInHierarchy());

    // By tag, in hierarchy order, inactive ones included.
    const auto tiles = engine.FindAllWithTag("Tile");
    ASSERT_EQ(tiles.size(), 9u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].Name(), "Tile_" + std::to_string(i));
    }
    EXPECT_EQ(engine.FindWithTag("Tile"), engine.Find("Tile_0"));

    // Descendants with images in hierarchy order; inactive only when asked.
    const auto images = board.FindInChildren(ComponentKind::Image);
    ASSERT_EQ(images.size(), 1u + 8 * 2);
    EXPECT_EQ(images[0], board);
    EXPECT_EQ(images[1].Name(), "Tile_0");
    EXPECT_EQ(images[2].Name(), "Shine");
    EXPECT_EQ(board.FindInChildren(ComponentKind::Image, true).size(), 1u + 9 * 2);

    // Overrides on template instances, and fields wired by name.
    EXPECT_EQ(tile2.GetImage()->color, (Color{0xFE / 255.0f, 0xCE / 255.0f, 0xA8 / 255.0f, 1}));
    EXPECT_EQ(tile2.Tag(), "Tile");
    auto* counter = engine.Find("Controller").GetBehaviour<DemoCounter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->label, engine.Find("Counter"));
    EXPECT_TRUE(engine.MainCamera());
    EXPECT_EQ(backend.lastFrame.clear, (Color{0.08f, 0.08f, 0.16f, 1}));
}

TEST_F(SceneLoad, GridLayoutPlacesActiveChildrenRowByRow) {
    LoadDemo();
    // Board at canvas (120, 360); cells 200 wide with 10 spacing and 5 padding,
    // four columns; the inactive ninth tile takes no cell.
    const struct {
        const char* name;
        float x, y;
    } cases[] = {
        {"Tile_0", 125, 365}, {"Tile_3", 755, 365}, {"Tile_4", 125, 575}, {"Tile_7", 755, 575}};
    for (const auto& c : cases) {
        const CanvasRect r = engine.Find(c.name).CanvasBounds();
        EXPECT_FLOAT_EQ(r.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.name;
        EXPECT_FLOAT_EQ(r.width, 200) << c.name;
        EXPECT_FLOAT_EQ(r.height, 200) << c.name;
    }
    // The world position agrees with the rectangle: 192 canvas units per
    // world unit, origin at the canvas centre, y up.
    const Vector3 w = engine.Find("Tile_0").WorldPosition();
    EXPECT_FLOAT_EQ(w.x, (125 - 540) / 192.0f);
    EXPECT_FLOAT_EQ(w.y, (960 - 365) / 192.0f);
}

TEST_F(SceneLoad, DumpListsTheTreeWithComponentState) {
    LoadDemo();
    const nlohmann::json dump = engine.DumpActiveScene();
    EXPECT_EQ(dump["scene"], "Demo");
    const nlohmann::json* dialog = nullptr;
    for (const auto& o : dump["objects"]) {
        if (o["name"] == "Dialog")
            dialog = &o;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ((*dialog)["group"]["alpha"], 0.5);
    EXPECT_EQ((*dialog)["group"]["input"], false);
    EXPECT_EQ((*dialog)["rect"]["x"], 540);
    EXPECT_EQ((*dialog)["rect"]["y"], 360);
    EXPECT_EQ((*dialog)["children"][0]["text"]["text"], "Dialog");
    const auto& locked = dump["objects"][7];
    EXPECT_EQ(locked["name"], "LockedButton");
    EXPECT_EQ(locked["button"]["enabled"], false);
}

TEST_F(SceneLoad, BrokenFilesNameTheFileAndThePlace) {
    SceneLoader loader(engine);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"objects": [ {"name": "A",} ]})", "x.json: syntax error"},
        {R"({"objects": [ {"nmae": "A"} ]})", "x.json: /objects/0/nmae: unknown key \"nmae\""},
        {R"({"objects": [ {"behaviours": ["Nope"]} ]})",
         "x.json: /objects/0/behaviours/0: unknown behaviour \"Nope\""},
        {R"({"objects": [ {"name": "C", "behaviours": [
            {"type": "DemoCounter", "fields": {"label": "Missing"}}]} ]})",
         "x.json: /objects/0/behaviours/0/fields/label: no object named \"Missing\""},
        {R"({"objects": [ {"behaviours": [{"type": "DemoCounter", "fields": {"lable": "C"}}]} ]})",
         "/objects/0/behaviours/0/fields/lable: behaviour \"DemoCounter\" has no field"},
        {R"({"objects": [ {"behaviours": [{"type": "DemoCounter", "fields": {"count": "x"}}]} ]})",
         "/objects/0/behaviours/0/fields/count: bad value"},
        {R"({"objects": [ {"name": "C", "behaviours": ["DemoCounter"]},
                          {"button": {"onClick": [{"object": "C", "operation": "Explode"}]}} ]})",
         "/objects/1/button/onClick/0/operation: object \"C\" has no operation \"Explode\""},
        {R"({"objects": [ {"children": [{"template": "Prefebs/NoSuch"}]} ]})",
         "/objects/0/children/0/template: template \"Prefebs/NoSuch\" is broken"},
        {R"({"objects": [ {"image": {"color": [1, 2]}} ]})", "/objects/0/image/color"},
        {R"({"objects": [ {"grid": {"columns": 0}} ]})", "/objects/0/grid/columns"},
        {R"({"objects": [ {"grid": {"columns": 2.5}} ]})",
         "/objects/0/grid/columns: expected a whole number"},
        {R"({"objects": [ {"order": 1e20} ]})", "/objects/0/order: expected a whole number"},
        {R"({"objects": [ {"particles": {"max": 4294967296}} ]})", "/objects/0/particles/max"},
    };
    for (const auto& c : cases) {
        try {
            loader.ParseSceneText(c.text, "x.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << e.what() << "\n  expected: " << c.expected;
        }
    }
}

TEST_F(SceneLoad, BrokenSceneKeepsTheCurrentOneAndMissingSceneIsRefused) {
    LoadDemo();
    EXPECT_FALSE(engine.LoadScene("NoSuchScene"));
    EXPECT_TRUE(Logged("NoSuchScene"));
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Demo");
    EXPECT_TRUE(engine.Find("Board"));
    // Sprites are found by resource path, never outside the content folder.
    TempContent content("sprites");
    content.Write("Prefebs/skin1.png", "not really a picture");
    EXPECT_TRUE(Resources::SpriteFile("Prefebs/skin1"));
    EXPECT_FALSE(Resources::SpriteFile("Prefebs/skin2"));
    EXPECT_FALSE(Resources::SpriteFile("../Prefebs/skin1"));
    // A broken template leaves Instantiate with nothing and a log line.
    EXPECT_FALSE(engine.Instantiate("Prefebs/NoSuch"));
    EXPECT_TRUE(Logged("Prefebs/NoSuch"));
}

// A template placed in a scene is told about the scene around it: "fields"
// on the instance sets fields of its root's behaviour, names resolved in the
// placing file, and leaves the template's other fields as they were.
TEST_F(SceneLoad, ATemplateInstanceSetsFieldsOfItsRootBehaviour) {
    TempContent content("instance-fields");
    content.Write("Prefebs/Panel.json", R"({"name": "Panel", "behaviours": [
        {"type": "DemoCounter", "fields": {"label": "Inner", "count": 3}}],
        "children": [{"name": "Inner", "text": {"text": ""}}]})");
    content.Write("scenes/Two.json", R"({"objects": [
        {"name": "Outer", "text": {"text": ""}},
        {"template": "Prefebs/Panel", "name": "A"},
        {"template": "Prefebs/Panel", "name": "B",
         "fields": {"DemoCounter": {"label": "Outer"}}}]})");
    ASSERT_TRUE(engine.LoadScene("Two"));
    engine.RunFrame(0.0);
    ASSERT_EQ(engine.ActiveSceneName(), "Two") << engine.LastLoadError();
    const auto* a = engine.Find("A").GetBehaviour<DemoCounter>();
    const auto* b = engine.Find("B").GetBehaviour<DemoCounter>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->label, engine.Find("A").FindChild("Inner"));
    EXPECT_EQ(b->label, engine.Find("Outer"));
    EXPECT_EQ(b->count, 3);

    SceneLoader loader(engine);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"objects": [{"name": "X", "fields": {"DemoCounter": {"count": 1}}}]})",
         "/objects/0/fields: \"fields\" sets fields of a template instance only"},
        {R"({"objects": [{"template": "Prefebs/Panel", "fields": {"DemoTile": {}}}]})",
         "/objects/0/fields/DemoTile: the template's root has no behaviour \"DemoTile\""},
        {R"({"objects": [{"template": "Prefebs/Panel",
                          "fields": {"DemoCounter": {"label": "Nowhere"}}}]})",
         "/objects/0/fields/DemoCounter/label: no object named \"Nowhere\""},
        {R"({"objects": [{"template": "Prefebs/Panel",
                          "fields": {"DemoCounter": {"cuont": 1}}}]})",
         "behaviour \"DemoCounter\" has no field \"cuont\""},
    };
    for (const auto& c : cases) {
        try {
            loader.ParseSceneText(c.text, "x.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << e.what() << "\n  expected: " << c.expected;
        }
    }
}

// Every scene and template shipped in content/ is well formed: no syntax
// errors, unknown keys, broken templates, dangling object names or unknown
// operations of the behaviours the engine knows. The game's behaviours are
// not linked here: their types are taken on trust, and the game's own test
// runs the same check with all of them registered. The demo files are
// checked strictly.
TEST_F(SceneLoad, EveryContentFileLoads) {
    for (const auto& e : CheckAllContent(engine, true)) {
        ADD_FAILURE() << e;
    }
    EXPECT_NO_THROW(engine.ParseScene("Demo"));
    EXPECT_NO_THROW(engine.ParseTemplate("Prefebs/DemoTile"));
}

TEST_F(SceneLoad, TheStrictCheckNamesUnknownBehaviours) {
    TempContent content("strict");
    content.Write("scenes/A.json", R"({"objects": [{"name": "X", "behaviours": ["Unheard"]}]})");
    content.Write("Prefebs/Ok.json", R"({"name": "Ok"})");
    const auto strict = CheckAllContent(engine);
    ASSERT_EQ(strict.size(), 1u);
    EXPECT_NE(strict[0].find("unknown behaviour \"Unheard\""), std::string::npos) << strict[0];
    EXPECT_TRUE(CheckAllContent(engine, true).empty());
}

// Scene data can ask for more than any frame can carry: every such request is
// refused at load, with the file and the JSON path, before anything is built.
std::string Nested(int depth, const std::string& innermost = "{}") {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += R"({"children": [)";
    }
    text += innermost;
    for (int i = 0; i < depth; ++i) {
        text += "]}";
    }
    return text;
}

std::string Repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

std::string Objects(size_t count) {
    std::string text = R"({"objects": [)";
    for (size_t i = 0; i < count; ++i) {
        text += i == 0 ? "{}" : ",{}";
    }
    return text + "]}";
}

TEST_F(SceneLoad, LimitsRefuseWhatNoFrameCouldCarry) {
    SceneLoader loader(engine);
    const std::string big(limits::MaxTextBytes + 1, 'x');
    // Buttons: a button of 33 bindings is one more than one may hold (32).
    const auto button = [](int bindings) {
        std::string text = R"({"objects": [{"name": "A", "behaviours": [{"type": "DemoCounter"}], )"
                           R"("button": {"onClick": [)";
        for (int i = 0; i < bindings; ++i) {
            text += std::string(i == 0 ? "" : ",") + R"({"object": "A", "operation": "Increment"})";
        }
        return text + "]}}]}";
    };
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        // Nesting: objects 6000 deep once overflowed the stack.
        {R"({"objects": [)" + Nested(6000) + "]}", "nested more than 128 levels deep"},
        {R"({"objects": [)" + Nested(limits::MaxObjectDepth) + "]}",
         "x.json: /objects/0" + Repeat("/children/0", 32) + ": objects nested more than 32 deep"},
        // The JSON path of the first container too deep, wherever it is.
        {R"({"objects": [{"name": "A", "rotation": )" + std::string(200, '[') +
             std::string(200, ']') + "}]}",
         "x.json: /objects/0/rotation" + Repeat("/0", 125) + ": nested more than 128 levels"},
        // Read in one pass: nesting too deep is found where it starts, before
        // a syntax error further on (and the file is never built past it).
        {R"({"objects": [{"name": "A", "rotation": )" + std::string(200, '[') + "}}} x",
         "x.json: /objects/0/rotation" + Repeat("/0", 125) + ": nested more than 128 levels"},
        {R"({"objects": [{"name": "A", "rotation": [[1,]]}]})", "x.json: syntax error"},
        {Objects(limits::MaxObjects + 1), "/objects/20000: more than 20000 objects"},
        {std::string(limits::MaxFileBytes + 1, ' '), "is larger than 4194304 bytes"},
        // Texts: 100,000 characters at size 100000 once hung the first frame.
        {R"({"objects": [{"text": {"text": ")" + big + R"(", "wrap": true}}]})",
         "/objects/0/text/text: a text of 2049 bytes is longer than 2048"},
        {R"({"objects": [{"text": {"size": 100000}}]})",
         "/objects/0/text/size: the number 100000 is out of range (from 0 to 500)"},
        // Particles: rate 1e9 with max 2147483647 once grew to 22 GB.
        {R"({"objects": [{"particles": {"rate": 1e9}}]})", "/objects/0/particles/rate"},
        {R"({"objects": [{"particles": {"max": 2147483647}}]})",
         "/objects/0/particles/max: the number 2147483647 is out of range (from 0 to 5000)"},
        {R"({"objects": [{"particles": {"life": [3, 1]}}]})", "/objects/0/particles/life"},
        // Numbers past a float's range are refused, not turned into infinity.
        {R"({"objects": [{"position": [0, 1e39]}]})", "/objects/0/position/1"},
        {R"({"objects": [{"size": [-5, 10]}]})", "/objects/0/size/0"},
        {R"({"objects": [{"scale": [1e9, 1]}]})", "/objects/0/scale/0"},
        {R"({"objects": [{"name": ")" + std::string(300, 'n') + R"("}]})",
         "/objects/0/name: longer than 256 bytes"},
        {R"({"objects": [{"behaviours": [{"type": "DemoCounter", "fields": {"count": 1e300}}]}]})",
         "/objects/0/behaviours/0/fields/count: bad value"},
        {button(33), "/objects/0/button/onClick: more than 32 bindings on one button"},
    };
    for (const auto& c : cases) {
        try {
            loader.ParseSceneText(c.text, "x.json");
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 200);
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << std::string(e.what()).substr(0, 400) << "\n  expected: " << c.expected;
        }
    }
    // Just inside every limit still loads.
    EXPECT_NO_THROW(loader.ParseSceneText(
        R"({"objects": [)" + Nested(limits::MaxObjectDepth - 1) + "]}", "x.json"));
    EXPECT_NO_THROW(loader.ParseSceneText(Objects(limits::MaxObjects), "x.json"));
    EXPECT_NO_THROW(loader.ParseSceneText(button(32), "x.json"));
    EXPECT_NO_THROW(
        loader.ParseSceneText(R"({"objects": [{"text": {"text": ")" + big.substr(1) +
                                  R"(", "size": 500}, "particles": {"rate": 1000, "max": 5000}}]})",
                              "x.json"));
}

TEST_F(SceneLoad, TemplatesCountInFullTowardsTheLimits) {
    TempContent content("limits");
    // 200 objects a template; 101 instances are more than a file may hold.
    std::string tile = R"({"name": "T", "children": [)";
    for (int i = 0; i < 199; ++i) {
        tile += i == 0 ? "{}" : ",{}";
    }
    content.Write("Prefebs/Tile.json", tile + "]}");
    std::string many = R"({"objects": [)";
    for (int i = 0; i < 101; ++i) {
        many += std::string(i == 0 ? "" : ",") + R"({"template": "Prefebs/Tile"})";
    }
    content.Write("scenes/Many.json", many + "]}");
    // A template 20 deep placed 20 deep is 40 deep.
    content.Write("Prefebs/Deep.json", Nested(19));
    content.Write("scenes/Deep.json",
                  R"({"objects": [)" + Nested(19, R"({"template": "Prefebs/Deep"})") + "]}");
    const struct {
        const char* scene;
        std::string expected;
    } cases[] = {
        {"Many", "scenes/Many.json: /objects/100: more than 20000 objects"},
        {"Deep", "scenes/Deep.json: /objects/0" + Repeat("/children/0", 19) +
                     ": objects nested more than 32 deep"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.LoadScene(c.scene));
        Frames(1);
        EXPECT_NE(engine.LastLoadError().find(c.expected), std::string::npos)
            << engine.LastLoadError() << "\n  expected: " << c.expected;
    }
}

// The engine holds its particles and texts to the same limits whatever code
// sets at run time.
TEST_F(SceneLoad, ParticlesAndTextsStayBoundedWhateverCodeSets) {
    LoadDemo();
    SceneObject emitter = engine.Find("Board");
    ParticleSystem& p = emitter.AddParticles();
    p.rate = 1e9f;
    p.maxParticles = 2147483647;
    p.lifeMin = p.lifeMax = 1000;
    p.Play();
    Frames(3);
    EXPECT_EQ(p.particles.size(), 50u);  // at most 1000 a second
    Frames(1, 30.0);                     // a long frame fills up to the cap, no further
    EXPECT_EQ(p.particles.size(), static_cast<size_t>(limits::MaxParticles));
    EXPECT_LT(p.spawnDebt, 1.0f);  // nothing owed for later frames
    p.rate = std::numeric_limits<float>::infinity();
    Frames(1);  // an endless rate must not spin forever
    EXPECT_EQ(p.particles.size(), static_cast<size_t>(limits::MaxParticles));

    Text& t = engine.Find("Counter").AddText();
    t.text = std::string(100000, 'x') + "\xC3\xA9";
    t.fontSize = 100000;
    t.wrap = true;
    Frames(1);
    bool drawn = false;
    for (const DrawCommand& c : backend.lastFrame.commands) {
        if (c.kind == DrawCommand::Kind::Text && c.text.size() > 1000) {
            drawn = true;
            EXPECT_EQ(c.text.size(), limits::MaxTextBytes);
            EXPECT_LE(c.fontSize, limits::MaxFontSize);
        }
    }
    EXPECT_TRUE(drawn);
    // A cut never ends inside a character.
    t.text = std::string(limits::MaxTextBytes - 1, 'x') + "\xC3\xA9";
    Frames(1);
    for (const DrawCommand& c : backend.lastFrame.commands) {
        if (c.kind == DrawCommand::Kind::Text && c.text.size() > 1000) {
            EXPECT_EQ(c.text.size(), limits::MaxTextBytes - 1);
        }
    }
}

// A behaviour that cannot work without another type says so; a file that
// lacks it fails to load (naming the behaviour's place) instead of building
// objects that would reach a missing singleton.
class TestPalette : public Behaviour {
public:
    static void Describe(BehaviourType<TestPalette>&) {}
    void Awake() override { KeepSingleton(instance); }
    static inline TestPalette* instance = nullptr;
};

class TestPainter : public Behaviour {
public:
    static void Describe(BehaviourType<TestPainter>& type) { type.Needs("TestPalette"); }
};

TEST_F(SceneLoad, AMissingNeededBehaviourIsALoadErrorNotACrash) {
    engine.Register<TestPalette>("TestPalette");
    engine.Register<TestPainter>("TestPainter");
    TempContent content("needs");
    content.Write(
        "scenes/Bare.json",
        R"({"objects": [{"name": "Quiet"}, {"name": "P", "behaviours": ["TestPainter"]}]})");
    content.Write("scenes/Full.json",
                  R"({"objects": [{"name": "Pal", "behaviours": ["TestPalette"]},
                                                      {"name": "P", "behaviours": ["TestPainter"]}]})");
    content.Write("Prefebs/Brush.json", R"({"name": "Brush", "children": [
                                              {"behaviours": ["TestPainter"]}]})");
    content.Write("scenes/Empty.json", R"({"objects": [{"name": "Nothing"}]})");

    ASSERT_TRUE(engine.LoadScene("Empty"));
    Frames(1);
    ASSERT_TRUE(engine.LoadScene("Bare"));
    Frames(1);
    EXPECT_NE(engine.LastLoadError().find("scenes/Bare.json: /objects/1/behaviours/0: behaviour "
                                          "\"TestPainter\" needs a \"TestPalette\" behaviour"),
              std::string::npos)
        << engine.LastLoadError();
    EXPECT_EQ(engine.ActiveSceneName(), "Empty");  // the current scene stays
    EXPECT_FALSE(engine.Find("P"));
    // A template's place is named inside the file that uses it.
    EXPECT_FALSE(engine.Instantiate("Prefebs/Brush"));
    EXPECT_TRUE(Logged("behaviour \"TestPainter\" needs a \"TestPalette\"")) << log.back();

    // With the palette in the file, and then kept from it, both load.
    ASSERT_TRUE(engine.LoadScene("Full"));
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Full") << engine.LastLoadError();
    ASSERT_TRUE(engine.LoadScene("Bare"));
    Frames(1);
    EXPECT_EQ(engine.ActiveSceneName(), "Bare") << engine.LastLoadError();
    EXPECT_TRUE(engine.Instantiate("Prefebs/Brush"));
    EXPECT_NE(TestPalette::instance, nullptr);
}

// An instance's "fields" may set again a field its own behaviour list set:
// the names of the first value are forgotten with it, so a shorter list never
// has names resolved past its end.
class TestList : public Behaviour {
public:
    static void Describe(BehaviourType<TestList>& type) { type.Field("items", &TestList::items); }
    std::vector<SceneObject> items;
};

TEST_F(SceneLoad, AFieldSetTwiceKeepsOnlyTheLastNames) {
    engine.Register<TestList>("TestList");
    TempContent content("twice");
    content.Write("Prefebs/Holder.json", R"({"name": "Holder"})");
    content.Write("scenes/Twice.json", R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"},
        {"template": "Prefebs/Holder",
         "behaviours": [{"type": "TestList", "fields": {"items": ["A", "B", "C"]}}],
         "fields": {"TestList": {"items": ["C"]}}}]})");
    ASSERT_TRUE(engine.LoadScene("Twice"));
    Frames(1);
    ASSERT_EQ(engine.ActiveSceneName(), "Twice") << engine.LastLoadError();
    const auto* list = engine.Find("Holder").GetBehaviour<TestList>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 1u);
    EXPECT_EQ(list->items[0], engine.Find("C"));
}

}  // namespace
}  // namespace vemo::engine
