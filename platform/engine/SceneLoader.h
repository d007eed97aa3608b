// Scenes and templates as data.
//
// A scene is content/scenes/<Name>.json:      { "objects": [ object, ... ] }
// A template is content/Prefebs/<Name>.json:  object   (one root object)
//
// An object (every key optional):
//   "name":      "MapBG_0_0"
//   "tag":       "Hint"
//   "active":    true
//   "order":     0             roots only: higher draws later (kept objects too)
//   "position":  [x, y] or [x, y, z]   anchored position of the top-left corner
//                from the parent's top-left corner, canvas units, y up (so
//                children below their parent's top edge have negative y)
//   "size":      [width, height]       canvas units (default 100 x 100)
//   "scale":     [x, y] or [x, y, z]
//   "rotation":  degrees counter-clockwise
//   "template":  "Prefebs/Level"   this object is an instance of that template;
//                the other keys here override the template's root, "children"
//                and "behaviours" add to it
//   "fields":    { "SettingsController": { "cam": "Main Camera" } }
//                template instances only: sets fields of the behaviour of
//                that type on the template's root, names resolved in this file
//   "image":     { "color": C, "sprite": "Sprites/skin1", "catchInput": true,
//                  "slice": 0 }
//   "text":      { "text": "12", "color": C, "size": 40, "align": "MiddleCenter",
//                  "wrap": false, "bold": false, "language": "en" }
//   "group":     { "alpha": 1, "input": true }
//   "button":    { "enabled": true,
//                  "onClick": [ { "object": "MenuController", "operation": "Reset" },
//                               { "object": "Grid", "operation": "OnClickLevel",
//                                 "argumentObject": "@self" },
//                               { "object": "Lang", "operation": "Pick",
//                                 "argument": "ja" } ] }
//   "grid":      { "cellSize": [84, 84], "spacing": [0, 0], "padding": [0, 0],
//                  "columns": 12 }
//   "camera":    { "background": C }
//   "collider":  { "layer": "Map", "size": [w, h], "offset": [x, y] }
//                (size 0 or absent: the object's rectangle)
//   "particles": { "sprite": "", "startColor": C, "rate": 10, "life": [1, 2],
//                  "size": [10, 20], "velocityMin": [x, y], "velocityMax": [x, y],
//                  "spin": 0, "max": 200, "playOnAwake": true, "fadeOut": true }
//   "audio":     { "clip": "audio/bgm", "volume": 1, "loop": false,
//                  "playOnAwake": false }
//   "scroll":    { "vertical": true, "horizontal": false, "clip": true }
//                (the first child is the content that scrolls)
//   "behaviours": [ "Loader", { "type": "BlockController",
//                               "fields": { "cam": "Main Camera", "speed": 2 } } ]
//   "children":  [ object, ... ]      in drawing order (later draws on top)
// C, a colour: [r, g, b] or [r, g, b, a] with 0..1 floats, or "#RRGGBB[AA]".
//
// Object names in fields, bindings and "argumentObject" name objects of the
// same file ("@self" is the object itself); the first one in file order wins.
// Unknown keys, behaviour types, fields and operations, bad values and names
// that no object of the file has are errors naming the file and the JSON path.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Components.h"
#include "platform/engine/Math.h"

namespace vemo::engine {

class Engine;

struct ProtoBinding {
    int target = -1;
    std::string operation;
    std::string argumentText;
    int argumentObject = -1;
};

struct ProtoField {
    const FieldInfo* info = nullptr;
    nlohmann::json value;
    std::vector<int> refs;
};

struct ProtoBehaviour {
    const BehaviourTypeInfo* type = nullptr;
    std::vector<ProtoField> fields;
    std::string path;  // where the file declares it, for errors
};

struct ProtoAudio {
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
};

struct ProtoNode {
    int parent = -1;
    int depth = 1;  // a root is 1
    std::string name, tag;
    bool active = true;
    int order = 0;
    Vector3 position;
    Vector2 size{100, 100};
    Vector3 scale{1, 1, 1};
    float rotation = 0;
    std::optional<Image> image;
    std::optional<Text> text;
    std::optional<UIGroup> group;
    bool hasButton = false;
    bool buttonEnabled = true;
    std::vector<ProtoBinding> bindings;
    std::optional<GridLayout> grid;
    std::optional<Camera> camera;
    std::optional<BoxCollider> collider;
    std::optional<ParticleSystem> particles;
    std::optional<ProtoAudio> audio;
    std::optional<ScrollView> scroll;
    std::vector<ProtoBehaviour> behaviours;
};

// A parsed, checked file: nodes in file order, every parent before its
// children.
struct Prototype {
    std::string file;
    std::vector<ProtoNode> nodes;
};

class SceneLoader {
public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}

    // For checks only: a behaviour type the engine does not know is taken on
    // trust (its fields and operations unchecked) instead of being an error.
    // Prototypes read this way are never built.
    void SetTrustUnknownBehaviours(bool trust) { trustUnknown_ = trust; }

    // Parsed once and kept; throws ContentError.
    std::shared_ptr<const Prototype> Scene(std::string_view name);
    std::shared_ptr<const Prototype> Template(std::string_view path);
    // Parses JSON text as a scene or a template; `file` names it in errors.
    std::shared_ptr<const Prototype> ParseSceneText(const std::string& text,
                                                    const std::string& file);
    std::shared_ptr<const Prototype> ParseTemplateText(const std::string& text,
                                                       const std::string& file);
    void ForgetCache() { cache_.clear(); }

private:
    struct Pending;
    class Parser;

    Engine& engine_;
    std::map<std::string, std::shared_ptr<const Prototype>, std::less<>> cache_;
    std::set<std::string, std::less<>> inProgress_;
    bool trustUnknown_ = false;
};

// Loads every scene (content/scenes/*.json) and template (content/Prefebs/,
// any depth) under the content folder with the behaviour types registered on
// `engine`; returns one message per broken file. The game's own test, with
// every behaviour registered, runs it strictly; the engine's tests, which know
// only the demo behaviours, trust the types they do not know.
std::vector<std::string> CheckAllContent(Engine& engine, bool trustUnknownBehaviours = false);

}  // namespace vemo::engine
