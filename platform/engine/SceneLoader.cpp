/*
 * Turns scene and template JSON into flat, checked Prototype node lists and builds live objects
 * from them. SceneLoader finds a file's text, parses it under a nesting limit and hands the
 * document to a Parser made for that file; templates met on the way go back through the loader and
 * are copied into the list. Names become node indices once the whole file is read, so references
 * may point forward. Finished prototypes are cached by path. The Engine methods at the end use
 * them: CheckNeeds looks for missing behaviours, and BuildPrototype makes the records, relying on
 * parents standing before their children.
 */
#include "platform/engine/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/engine/ContentError.h"
#include "platform/engine/ContentLimits.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

namespace vemo::engine {

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string Quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

// Where a value sits in the file, as its JSON path ("/objects/3/image/color").
// Kept as a chain on the stack while the file is read and spelled out only for
// an error or a path kept for later, so that reading a value builds no string.
class Where {
public:
    Where() = default;  // the file's root
    // Links point at one another, so copying is off; operator/ can still return by value because
    // C++17 builds the result in place.
    Where(const Where&) = delete;
    Where& operator=(const Where&) = delete;

    // The new link points at this one and only views the key, so both must outlive it. A temporary
    // link lasts to the end of its full expression; where a chain is used over several statements
    // its links need names, as Scene does with top and objects.
    Where operator/(std::string_view key) const { return Where(this, key, 0); }
    Where operator/(size_t index) const { return Where(this, {}, index + 1); }

    // Goes up to the root first, so the parts come out in file order: the chain root, "objects", 3
    // gives "/objects/3". The root gives the empty text, which Fail shows as "/".
    std::string Str() const {
        if (up_ == nullptr) {
            return {};
        }
        std::string text = up_->Str();
        text += '/';
        if (index_ > 0) {
            text += std::to_string(index_ - 1);
        } else {
            text += key_;
        }
        return text;
    }

private:
    Where(const Where* up, std::string_view key, size_t index)
        : up_(up), key_(key), index_(index) {}
    const Where* up_ = nullptr;
    std::string_view key_;
    size_t index_ = 0;  // an array element's index + 1, or 0 for a key
};

// A reference by name waiting for the whole file to be read.
struct SceneLoader::Pending {
    int node = -1;
    int behaviour = -1, field = -1, ref = -1;  // a field reference
    int binding = -1;                          // or a button binding
    bool argument = false;                     // its argument object
    // The name as written in the file; "@self" means the node that holds the reference.
    std::string name;
    // Spelled out when the reference is read, because the Where chain is gone by the time Resolve
    // reports a missing name.
    std::string path;
};

// Reads one file into one prototype and serves for a single call of Scene or Template, since
// proto_ and pending_ are not reset. Nodes are addressed by index: reading children or a template
// appends to proto_->nodes, which may move the nodes and leave a reference to one dangling.
class SceneLoader::Parser {
public:
    Parser(SceneLoader& loader, std::string file) : loader_(loader) {
        proto_->file = std::move(file);
    }

    std::shared_ptr<Prototype> Scene(const json& root) {
        if (!root.is_object()) {
            Fail("", "a scene is an object with \"objects\"");
        }
        for (const auto& [key, value] : root.items()) {
            if (key != "objects") {
                Fail("/" + key, "unknown key " + Quote(key));
            }
        }
        const auto it = root.find("objects");
        if (it == root.end() || !it->is_array()) {
            Fail("/objects", "expected an array of objects");
        }
        // A lower bound on the final size, so the list may still outgrow the reservation once
        // templates are copied in. The cap keeps a file with too many objects from reserving more
        // than Node will accept.
        size_t count = 0;
        for (const json& o : *it) {
            count += Count(o);
        }
        proto_->nodes.reserve(std::min(count, limits::MaxObjects));
        // Both links are named because the paths built in the loop point back to them.
        const Where top;
        const Where objects = top / "objects";
        for (size_t i = 0; i < it->size(); ++i) {
            Node((*it)[i], -1, objects / i);
        }
        Resolve();
        return proto_;
    }

    // A template file is a single object, which may itself be an instance of another template. The
    // template's root is therefore node 0 of its prototype.
    std::shared_ptr<Prototype> Template(const json& root) {
        Node(root, -1, Where());
        Resolve();
        return proto_;
    }

private:
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw ContentError(proto_->file + ": " + (path.empty() ? "/" : path) + ": " + message);
    }
    [[noreturn]] void Fail(const Where& path, const std::string& message) const {
        Fail(path.Str(), message);
    }

    // Turns the library's type errors into a ContentError that names the file and the place. Whole
    // numbers go through Int instead, because get<int> would quietly convert 2.7 to 2.
    template <class T>
    T Get(const json& j, const Where& path) const {
        try {
            return j.get<T>();
        } catch (const json::exception& e) {
            Fail(path, std::string("bad value: ") + e.what());
        }
    }

    // A value as shown in an error: short, whatever the file holds.
    static std::string Brief(const json& j) {
        // The replace handler substitutes invalid UTF-8, where the strict default would throw
        // while another error is being reported.
        std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
        if (text.size() > 60) {
            text.resize(57);
            text += "...";
        }
        return text;
    }

    static std::string Range(double lo, double hi) {
        const auto shown = [](double v) {
            // std::to_string writes six decimals, so 0.5 arrives as "0.500000" and is trimmed to
            // "0.5", while 100 arrives as "100.000000", becomes "100." and then loses the point.
            // Trimming stops at the point, so the zeros of 100 itself survive.
            std::string t = std::to_string(v);
            t.erase(t.find_last_not_of('0') + 1);
            if (!t.empty() && t.back() == '.') {
                t.pop_back();
            }
            return t;
        };
        return "from " + shown(lo) + " to " + shown(hi);
    }

    // A whole number from lo to hi (a float or a huge number is refused,
    // not converted).
    int Int(const json& j, const Where& path, int lo = std::numeric_limits<int>::min(),
            int hi = std::numeric_limits<int>::max()) const {
        // The library stores 5.0 as a float, so it is refused here just as 5.5 is.
        if (!j.is_number_integer()) {
            Fail(path, "expected a whole number, got " + Brief(j));
        }
        // The library holds non-negative numbers as unsigned, and one above the signed range would
        // turn negative in a plain cast: 18446744073709551615 would become -1 and could pass the
        // range check. Capping at 2^40 keeps it positive and still above the largest int, so the
        // check refuses it.
        const auto wide =
            j.is_number_unsigned()
                ? static_cast<long long>(std::min<uint64_t>(j.get<uint64_t>(), uint64_t{1} << 40))
                : j.get<long long>();
        if (wide < lo || wide > hi) {
            Fail(path, "the number " + Brief(j) + " is out of range (" + Range(lo, hi) + ")");
        }
        return static_cast<int>(wide);
    }

    // A finite number from lo to hi, read as a double first so that nothing
    // out of a float's range is ever converted.
    float Num(const json& j, const Where& path, float lo, float hi) const {
        if (!j.is_number()) {
            Fail(path, "expected a number, got " + Brief(j));
        }
        const double v = j.get<double>();
        if (!std::isfinite(v) || v < lo || v > hi) {
            Fail(path, "the number " + Brief(j) + " is out of range (" + Range(lo, hi) + ")");
        }
        return static_cast<float>(v);
    }

    Vector2 Vec2(const json& j, const Where& path, float lo = -limits::MaxExtent,
                 float hi = limits::MaxExtent) const {
        // Exactly two elements are accepted, and an error inside one names it: a bad second number
        // in "size" is reported at a path ending in /size/1.
        if (!j.is_array() || j.size() != 2) {
            Fail(path, "expected [x, y], got " + Brief(j));
        }
        return {Num(j[0], path / 0, lo, hi), Num(j[1], path / 1, lo, hi)};
    }
    // The z argument is what a two-element array falls back on: "position" passes the node's
    // present z, "scale" passes 1.
    Vector3 Vec3(const json& j, const Where& path, float z, float lo, float hi) const {
        if (!j.is_array() || (j.size() != 2 && j.size() != 3)) {
            Fail(path, "expected [x, y] or [x, y, z], got " + Brief(j));
        }
        return {Num(j[0], path / 0, lo, hi), Num(j[1], path / 1, lo, hi),
                j.size() == 3 ? Num(j[2], path / 2, lo, hi) : z};
    }

    // Names, tags, resource paths and operations.
    std::string Name(const json& j, const Where& path) const {
        // The limit counts bytes, not characters, so a name with multi-byte characters reaches it
        // sooner.
        std::string s = Get<std::string>(j, path);
        if (s.size() > limits::MaxNameBytes) {
            Fail(path, "longer than " + std::to_string(limits::MaxNameBytes) + " bytes");
        }
        return s;
    }

    // ReadField does the conversion; a standard exception it throws is reported again as a
    // ContentError at this path.
    Color Col(const json& j, const Where& path) const {
        try {
            Color c;
            ReadField(j, c);
            return c;
        } catch (const std::exception& e) {
            Fail(path, e.what());
        }
    }

    void RequireObject(const json& j, const Where& path) const {
        if (!j.is_object()) {
            Fail(path, "expected an object");
        }
    }

    // Matches the exact spelling, case included. An unknown name clears ok and still returns a
    // value, so the caller must look at ok before using the result; the "align" handler fails the
    // file in that case.
    static TextAlign Align(const std::string& s, bool& ok) {
        static const std::pair<const char*, TextAlign> names[] = {
            {"UpperLeft", TextAlign::UpperLeft},       {"UpperCenter", TextAlign::UpperCenter},
            {"UpperRight", TextAlign::UpperRight},     {"MiddleLeft", TextAlign::MiddleLeft},
            {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
            {"LowerLeft", TextAlign::LowerLeft},       {"LowerCenter", TextAlign::LowerCenter},
            {"LowerRight", TextAlign::LowerRight}};
        for (const auto& [name, align] : names) {
            if (s == name) {
                ok = true;
                return align;
            }
        }
        ok = false;
        return TextAlign::MiddleCenter;
    }

    // Reads the keys of one component object with a handler per key.
    template <class F>
    void Keys(const json& j, const Where& path, F&& handle) const {
        // The handler returns false for a key it does not know, and that fails the file, so a
        // misspelt key cannot pass unnoticed. The child path handed to it is a temporary: a
        // handler that needs the place later must keep its Str(), not a reference.
        RequireObject(j, path);
        for (const auto& [key, value] : j.items()) {
            if (!handle(key, value, path / key)) {
                Fail(path / key, "unknown key " + Quote(key));
            }
        }
    }

    // Objects written in the file (template instances count one).
    static size_t Count(const json& j) {
        // An object with two children, one of which has a child of its own, counts 4. A value that
        // is no object still counts one; Node refuses it later.
        size_t n = 1;
        if (j.is_object()) {
            if (auto c = j.find("children"); c != j.end() && c->is_array()) {
                for (const json& child : *c) {
                    n += Count(child);
                }
            }
        }
        return n;
    }

    // Adds an object and its descendants, depth first, and returns the index of its root. The node
    // is appended before its keys are read, so a parent's index is below its children's;
    // BuildPrototype needs this order. The parent is -1 at the top of the file.
    int Node(const json& j, int parent, const Where& path) {
        RequireObject(j, path);
        int index;
        if (auto t = j.find("template"); t != j.end()) {
            const std::string templatePath = Name(*t, path / "template");
            std::shared_ptr<const Prototype> tp;
            try {
                // May start another Parser for the template's file. Its error is wrapped here, so
                // a mistake deep in nested templates is reported with the chain of files that led
                // to it.
                tp = loader_.Template(templatePath);
            } catch (const ContentError& e) {
                Fail(path / "template",
                     std::string("template ") + Quote(templatePath) + " is broken: " + e.what());
            }
            index = static_cast<int>(proto_->nodes.size());
            // Tested for the whole template before its first node is copied. The template's list
            // is already flat, so a template of 40 nodes, nested ones included, needs room for 40.
            if (proto_->nodes.size() + tp->nodes.size() > limits::MaxObjects) {
                Fail(path, TooMany());
            }
            for (const ProtoNode& n : tp->nodes) {
                // The cached prototype is shared with other instances, so the changes are made on
                // a copy.
                ProtoNode copy = n;
                // Indices in the template count from its own start and are moved by index: placed
                // at 10, a node whose parent was 2 gets parent 12, while the template's root gets
                // the parent of the instance.
                copy.parent = n.parent < 0 ? parent : n.parent + index;
                // Depths count from 1 at a root, so they simply add up: under a parent of depth 3
                // the template's root gets 4 and its children 5.
                copy.depth = (parent < 0 ? 0 : At(parent).depth) + n.depth;
                if (copy.depth > limits::MaxObjectDepth) {
                    Fail(path, TooDeep());
                }
                for (auto& b : copy.behaviours) {
                    // Keeps both places, the instance in this file and the behaviour in the
                    // template, for errors found later, as in CheckNeeds.
                    b.path = path.Str() + " (template " + Quote(templatePath) + " " +
                             (b.path.empty() ? "/" : b.path) + ")";
                }
                // The template was resolved against its own file before the loader returned it, so
                // its references hold real indices instead of the -1 placeholder and can be
                // shifted like the parent.
                for (auto& b : copy.behaviours) {
                    for (auto& f : b.fields) {
                        for (int& ref : f.refs) {
                            ref += index;
                        }
                    }
                }
                for (auto& binding : copy.bindings) {
                    binding.target += index;
                    // -1 means that the binding has no argument object, and shifting it would make
                    // it point at a real node.
                    if (binding.argumentObject >= 0) {
                        binding.argumentObject += index;
                    }
                }
                proto_->nodes.push_back(std::move(copy));
            }
        } else {
            index = static_cast<int>(proto_->nodes.size());
            if (proto_->nodes.size() >= limits::MaxObjects) {
                Fail(path, TooMany());
            }
            const int depth = (parent < 0 ? 0 : At(parent).depth) + 1;
            if (depth > limits::MaxObjectDepth) {
                Fail(path, TooDeep());
            }
            proto_->nodes.emplace_back();
            proto_->nodes.back().parent = parent;
            proto_->nodes.back().depth = depth;
        }
        // The object's own keys go over what the template gave. The library keeps the keys of an
        // object sorted, so they are read alphabetically and not as written: "behaviours" and
        // "children" come before "fields", and "name" after them.
        for (const auto& [key, value] : j.items()) {
            if (key == "fields") {
                // An object without a template gives its field values inside its "behaviours"
                // entries instead.
                if (j.find("template") == j.end()) {
                    Fail(path / "fields", "\"fields\" sets fields of a template instance only");
                }
                InstanceFields(index, value, path / "fields");
            } else {
                Key(index, key, value, path / key);
            }
        }
        return index;
    }

    // A template instance's "fields": { "Type": { "field": value } } sets
    // fields of the template root's behaviour of that type, names resolved in
    // the file that places the template (a panel's camera, a caption of the
    // scene around it).
    void InstanceFields(int index, const json& j, const Where& path) {
        RequireObject(j, path);
        for (const auto& [typeName, fields] : j.items()) {
            const Where p = path / typeName;
            auto& behaviours = At(index).behaviours;
            int found = -1;
            // The first behaviour of the type is taken when the root carries several. Those the
            // instance added itself are found too, because "behaviours" is read before "fields". A
            // null type, kept for an unknown behaviour, has no name to compare and is passed over.
            for (size_t b = 0; b < behaviours.size(); ++b) {
                if (behaviours[b].type != nullptr && behaviours[b].type->name == typeName) {
                    found = static_cast<int>(b);
                    break;
                }
            }
            if (found < 0 && loader_.trustUnknown_) {
                continue;  // a check that knows not every type
            }
            if (found < 0) {
                Fail(p, "the template's root has no behaviour " + Quote(typeName));
            }
            Fields(index, found, typeName, fields, p);
        }
    }

    // The reference holds until the next node is added, so take it afresh after a call that may
    // reach Node. The index is not checked.
    ProtoNode& At(int index) { return proto_->nodes[static_cast<size_t>(index)]; }

    static std::string TooMany() {
        return "more than " + std::to_string(limits::MaxObjects) +
               " objects in one file (templates counted in full)";
    }
    static std::string TooDeep() {
        return "objects nested more than " + std::to_string(limits::MaxObjectDepth) +
               " deep (templates counted in full)";
    }

    // How one key of an object is read: a table per component, one entry a
    // key, and one table of the object's own keys that names them. Adding a
    // key is one line here; a key found in no table is an error.
    template <class T>
    struct ComponentKey {
        const char* key;
        // A plain function pointer, to which a lambda converts only if it captures nothing; that
        // is why the parser, the node index and the target are handed in.
        void (*read)(Parser& parser, int index, T& into, const json& value, const Where& path);
    };
    struct ObjectKey {
        const char* key;
        void (*read)(Parser& parser, int index, const json& value, const Where& path);
    };

    template <class T, size_t N>
    void ReadKeys(int index, T& into, const json& v, const Where& path,
                  const ComponentKey<T> (&table)[N]) {
        Keys(v, path, [&](const std::string& k, const json& x, const Where& p) {
            for (const ComponentKey<T>& entry : table) {
                if (k == entry.key) {
                    entry.read(*this, index, into, x, p);
                    return true;
                }
            }
            return false;
        });
    }
    // A component kept as an optional slot of the object: read over what an
    // earlier key (or the template) gave it.
    template <class T, size_t N>
    void ReadComponent(std::optional<T> ProtoNode::*slot, int index, const json& v,
                       const Where& path, const ComponentKey<T> (&table)[N]) {
        // Starting from the present value means that an instance which writes just "color" keeps
        // the template's sprite. The copy is stored after its last key has been read.
        T c = (At(index).*slot).value_or(T{});
        ReadKeys(index, c, v, path, table);
        At(index).*slot = c;
    }

    // Looks the key up in ObjectKeys, whose handlers either set a part of the node directly or
    // pass a component's object on together with that component's table. The component tables
    // stand first because the handlers name them, and they are static so that a lambda without
    // captures can use them.
    void Key(int node, const std::string& key, const json& value, const Where& where) {
        static constexpr ComponentKey<Image> ImageKeys[] = {
            {"color", [](Parser& P, int, Image& c, const json& x,
                         const Where& p) { c.color = P.Col(x, p); }},
            {"sprite", [](Parser& P, int, Image& c, const json& x,
                          const Where& p) { c.sprite = P.Name(x, p); }},
            {"catchInput", [](Parser& P, int, Image& c, const json& x,
                              const Where& p) { c.catchInput = P.Get<bool>(x, p); }},
            {"slice", [](Parser& P, int, Image& c, const json& x,
                         const Where& p) { c.sliceBorder = P.Num(x, p, 0, limits::MaxExtent); }},
        };
        static constexpr ComponentKey<Text> TextKeys[] = {
            {"text",
             [](Parser& P, int, Text& c, const json& x, const Where& p) {
                 c.text = P.Get<std::string>(x, p);
                 if (c.text.size() > limits::MaxTextBytes)
                     P.Fail(p, "a text of " + std::to_string(c.text.size()) +
                                   " bytes is longer than " + std::to_string(limits::MaxTextBytes));
             }},
            {"color",
             [](Parser& P, int, Text& c, const json& x, const Where& p) { c.color = P.Col(x, p); }},
            {"size", [](Parser& P, int, Text& c, const json& x,
                        const Where& p) { c.fontSize = P.Num(x, p, 0, limits::MaxFontSize); }},
            {"wrap", [](Parser& P, int, Text& c, const json& x,
                        const Where& p) { c.wrap = P.Get<bool>(x, p); }},
            {"bold", [](Parser& P, int, Text& c, const json& x,
                        const Where& p) { c.bold = P.Get<bool>(x, p); }},
            {"language", [](Parser& P, int, Text& c, const json& x,
                            const Where& p) { c.language = P.Name(x, p); }},
            {"align",
             [](Parser& P, int, Text& c, const json& x, const Where& p) {
                 bool ok = false;
                 c.align = Align(P.Name(x, p), ok);
                 if (!ok)
                     P.Fail(p, "unknown alignment " + Brief(x));
             }},
        };
        static constexpr ComponentKey<UIGroup> GroupKeys[] = {
            {"alpha", [](Parser& P, int, UIGroup& c, const json& x,
                         const Where& p) { c.alpha = P.Num(x, p, 0, 1); }},
            {"input", [](Parser& P, int, UIGroup& c, const json& x,
                         const Where& p) { c.input = P.Get<bool>(x, p); }},
        };
        static constexpr ComponentKey<ProtoNode> ButtonKeys[] = {
            {"enabled", [](Parser& P, int, ProtoNode& c, const json& x,
                           const Where& p) { c.buttonEnabled = P.Get<bool>(x, p); }},
            {"onClick",
             [](Parser& P, int index, ProtoNode& c, const json& x, const Where& p) {
                 if (!x.is_array())
                     P.Fail(p, "expected an array of bindings");
                 // Bindings that came from the template stay and these are added behind them, so
                 // the limit applies to the sum.
                 if (x.size() + c.bindings.size() > limits::MaxBindings)
                     P.Fail(p, "more than " + std::to_string(limits::MaxBindings) +
                                   " bindings on one button");
                 for (size_t i = 0; i < x.size(); ++i) {
                     P.Binding(index, x[i], p / i);
                 }
             }},
        };
        static constexpr ComponentKey<GridLayout> GridKeys[] = {
            {"cellSize", [](Parser& P, int, GridLayout& c, const json& x,
                            const Where& p) { c.cellSize = P.Vec2(x, p); }},
            {"spacing", [](Parser& P, int, GridLayout& c, const json& x,
                           const Where& p) { c.spacing = P.Vec2(x, p); }},
            {"padding", [](Parser& P, int, GridLayout& c, const json& x,
                           const Where& p) { c.padding = P.Vec2(x, p); }},
            {"columns", [](Parser& P, int, GridLayout& c, const json& x,
                           const Where& p) { c.columns = P.Int(x, p, 1, limits::MaxGridColumns); }},
        };
        static constexpr ComponentKey<Camera> CameraKeys[] = {
            {"background", [](Parser& P, int, Camera& c, const json& x,
                              const Where& p) { c.background = P.Col(x, p); }},
        };
        static constexpr ComponentKey<BoxCollider> ColliderKeys[] = {
            {"layer", [](Parser& P, int, BoxCollider& c, const json& x,
                         const Where& p) { c.layer = P.Name(x, p); }},
            {"size", [](Parser& P, int, BoxCollider& c, const json& x,
                        const Where& p) { c.size = P.Vec2(x, p, 0, limits::MaxExtent); }},
            {"offset", [](Parser& P, int, BoxCollider& c, const json& x,
                          const Where& p) { c.offset = P.Vec2(x, p); }},
        };
        static constexpr ComponentKey<ParticleSystem> ParticleKeys[] = {
            {"sprite", [](Parser& P, int, ParticleSystem& c, const json& x,
                          const Where& p) { c.sprite = P.Name(x, p); }},
            {"startColor", [](Parser& P, int, ParticleSystem& c, const json& x,
                              const Where& p) { c.startColor = P.Col(x, p); }},
            {"rate", [](Parser& P, int, ParticleSystem& c, const json& x,
                        const Where& p) { c.rate = P.Num(x, p, 0, limits::MaxParticleRate); }},
            {"life",
             [](Parser& P, int, ParticleSystem& c, const json& x, const Where& p) {
                 // The pair is read as a vector, x the shortest life and y the longest. [0.5, 2]
                 // and [1, 1] are taken, [2, 0.5] is refused.
                 const Vector2 r = P.Vec2(x, p, 0, limits::MaxParticleLife);
                 if (r.x > r.y)
                     P.Fail(p, "the shortest life is longer than the longest");
                 c.lifeMin = r.x;
                 c.lifeMax = r.y;
             }},
            {"size",
             [](Parser& P, int, ParticleSystem& c, const json& x, const Where& p) {
                 const Vector2 r = P.Vec2(x, p, 0, limits::MaxParticleSize);
                 if (r.x > r.y)
                     P.Fail(p, "the smallest size is larger than the largest");
                 c.sizeMin = r.x;
                 c.sizeMax = r.y;
             }},
            {"velocityMin",
             [](Parser& P, int, ParticleSystem& c, const json& x, const Where& p) {
                 c.velocityMin = P.Vec2(x, p, -limits::MaxParticleSpeed, limits::MaxParticleSpeed);
             }},
            {"velocityMax",
             [](Parser& P, int, ParticleSystem& c, const json& x, const Where& p) {
                 c.velocityMax = P.Vec2(x, p, -limits::MaxParticleSpeed, limits::MaxParticleSpeed);
             }},
            {"spin", [](Parser& P, int, ParticleSystem& c, const json& x,
                        const Where& p) { c.spinMax = P.Num(x, p, 0, limits::MaxParticleSpeed); }},
            {"max", [](Parser& P, int, ParticleSystem& c, const json& x,
                       const Where& p) { c.maxParticles = P.Int(x, p, 0, limits::MaxParticles); }},
            {"playOnAwake", [](Parser& P, int, ParticleSystem& c, const json& x,
                               const Where& p) { c.playOnAwake = P.Get<bool>(x, p); }},
            {"fadeOut", [](Parser& P, int, ParticleSystem& c, const json& x,
                           const Where& p) { c.fadeOut = P.Get<bool>(x, p); }},
        };
        static constexpr ComponentKey<ProtoAudio> AudioKeys[] = {
            {"clip", [](Parser& P, int, ProtoAudio& c, const json& x,
                        const Where& p) { c.clip = P.Name(x, p); }},
            {"volume", [](Parser& P, int, ProtoAudio& c, const json& x,
                          const Where& p) { c.volume = P.Num(x, p, 0, 1); }},
            {"loop", [](Parser& P, int, ProtoAudio& c, const json& x,
                        const Where& p) { c.loop = P.Get<bool>(x, p); }},
            {"playOnAwake", [](Parser& P, int, ProtoAudio& c, const json& x,
                               const Where& p) { c.playOnAwake = P.Get<bool>(x, p); }},
        };
        static constexpr ComponentKey<ScrollView> ScrollKeys[] = {
            {"vertical", [](Parser& P, int, ScrollView& c, const json& x,
                            const Where& p) { c.vertical = P.Get<bool>(x, p); }},
            {"horizontal", [](Parser& P, int, ScrollView& c, const json& x,
                              const Where& p) { c.horizontal = P.Get<bool>(x, p); }},
            {"clip", [](Parser& P, int, ScrollView& c, const json& x,
                        const Where& p) { c.clip = P.Get<bool>(x, p); }},
        };

        // An object key needs an entry here to be accepted, except "fields", which Node takes out
        // beforehand. The entry for "template" does nothing, but without it the key would be
        // reported as unknown.
        static constexpr ObjectKey ObjectKeys[] = {
            {"template", [](Parser&, int, const json&, const Where&) {}},  // read by Node
            {"name", [](Parser& P, int i, const json& v, const Where& p) {
                 P.At(i).name = P.Name(v, p);
             }},
            {"tag", [](Parser& P, int i, const json& v, const Where& p) {
                 P.At(i).tag = P.Name(v, p);
             }},
            {"active", [](Parser& P, int i, const json& v, const Where& p) {
                 P.At(i).active = P.Get<bool>(v, p);
             }},
            {"order", [](Parser& P, int i, const json& v, const Where& p) {
                 P.At(i).order = P.Int(v, p);
             }},
            {"position",
             [](Parser& P, int i, const json& v, const Where& p) {
                 // With two numbers the z already there stays: over a template at z 5, [10, 20]
                 // gives (10, 20, 5).
                 P.At(i).position =
                     P.Vec3(v, p, P.At(i).position.z, -limits::MaxExtent, limits::MaxExtent);
             }},
            {"size", [](Parser& P, int i, const json& v, const Where& p) {
                 P.At(i).size = P.Vec2(v, p, 0, limits::MaxExtent);
             }},
            {"scale", [](Parser& P, int i, const json& v, const Where& p) {
                 // A missing z becomes 1 here, whatever the template had: [2, 2] gives (2, 2, 1).
                 P.At(i).scale = P.Vec3(v, p, 1, -limits::MaxScale, limits::MaxScale);
             }},
            {"rotation", [](Parser& P, int i, const json& v, const Where& p) {
                 P.At(i).rotation = P.Num(v, p, -limits::MaxRotation, limits::MaxRotation);
             }},
            {"image", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::image, i, v, p, ImageKeys);
             }},
            {"text", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::text, i, v, p, TextKeys);
             }},
            {"group", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::group, i, v, p, GroupKeys);
             }},
            {"button",
             [](Parser& P, int i, const json& v, const Where& p) {
                 // The key's presence is enough, so an empty "button": {} makes a button too.
                 // BuildPrototype wires the bindings of nodes with this flag.
                 P.At(i).hasButton = true;
                 // The bindings read may not move the node: they are kept aside
                 // until the file's names are known.
                 P.ReadKeys(i, P.At(i), v, p, ButtonKeys);
             }},
            {"grid", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::grid, i, v, p, GridKeys);
             }},
            {"camera", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::camera, i, v, p, CameraKeys);
             }},
            {"collider", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::collider, i, v, p, ColliderKeys);
             }},
            {"particles", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::particles, i, v, p, ParticleKeys);
             }},
            {"audio", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::audio, i, v, p, AudioKeys);
             }},
            {"scroll", [](Parser& P, int i, const json& v, const Where& p) {
                 P.ReadComponent(&ProtoNode::scroll, i, v, p, ScrollKeys);
             }},
            {"behaviours",
             [](Parser& P, int i, const json& v, const Where& p) {
                 if (!v.is_array())
                     P.Fail(p, "expected an array of behaviours");
                 // New behaviours are added behind those of the template, and the limit holds for
                 // both together.
                 if (v.size() + P.At(i).behaviours.size() > limits::MaxBehaviours)
                     P.Fail(p, "more than " + std::to_string(limits::MaxBehaviours) +
                                   " behaviours on one object");
                 for (size_t n = 0; n < v.size(); ++n) {
                     P.Behaviour(i, v[n], p / n);
                 }
             }},
            {"children",
             [](Parser& P, int i, const json& v, const Where& p) {
                 if (!v.is_array())
                     P.Fail(p, "expected an array of objects");
                 for (size_t n = 0; n < v.size(); ++n) {
                     // On a template instance the children hang under the template's root, behind
                     // the nodes the template brought. Node may move the node list, so the parent
                     // is passed as an index and no reference to it is held across the call.
                     P.Node(v[n], i, p / n);
                 }
             }},
        };

        for (const ObjectKey& entry : ObjectKeys) {
            if (key == entry.key) {
                entry.read(*this, node, value, where);
                return;
            }
        }
        Fail(where, "unknown key " + Quote(key));
    }

    // Stores the operation and the argument text at once but leaves the object names to pending_,
    // since those objects may stand further down the file. Whether the target knows the operation
    // can be judged only when the target is known, hence the entry in operationChecks_.
    void Binding(int index, const json& j, const Where& path) {
        RequireObject(j, path);
        ProtoBinding b;
        Pending target;
        bool hasTarget = false;
        Pending argument;
        bool hasArgument = false;
        for (const auto& [k, x] : j.items()) {
            const Where p = path / k;
            if (k == "object") {
                target.name = Name(x, p);
                target.path = p.Str();
                hasTarget = true;
            } else if (k == "operation") {
                b.operation = Name(x, p);
            } else if (k == "argument") {
                // An argument that is no string is kept as its JSON text, so 12 becomes "12" and
                // true becomes "true".
                b.argumentText = x.is_string() ? x.get<std::string>() : Brief(x);
                if (b.argumentText.size() > limits::MaxTextBytes)
                    Fail(p, "longer than " + std::to_string(limits::MaxTextBytes) + " bytes");
            } else if (k == "argumentObject") {
                argument.name = Name(x, p);
                argument.path = p.Str();
                hasArgument = true;
            } else {
                Fail(p, "unknown key " + Quote(k));
            }
        }
        if (!hasTarget)
            Fail(path, "a binding needs \"object\"");
        if (b.operation.empty())
            Fail(path, "a binding needs \"operation\"");
        auto& bindings = At(index).bindings;
        // Taken before push_back, so it is the place the new binding gets: 2 on a button that
        // already has two. Pending entries keep this index because a pointer would not survive the
        // list growing.
        const int bindingIndex = static_cast<int>(bindings.size());
        bindings.push_back(std::move(b));
        target.node = index;
        target.binding = bindingIndex;
        pending_.push_back(target);
        if (hasArgument) {
            argument.node = index;
            argument.binding = bindingIndex;
            argument.argument = true;
            pending_.push_back(argument);
        }
        operationChecks_.push_back({index, bindingIndex, (path / "operation").Str()});
    }

    // Accepts the short form "Type" as well as { "type": ..., "fields": ... }. Keys arrive sorted,
    // so "fields" is met before "type"; its address is kept and the fields are read once the type
    // is known.
    void Behaviour(int index, const json& j, const Where& path) {
        std::string typeName;
        const json* fields = nullptr;
        if (j.is_string()) {
            typeName = j.get<std::string>();
        } else {
            RequireObject(j, path);
            for (const auto& [k, x] : j.items()) {
                if (k == "type")
                    typeName = Name(x, path / "type");
                else if (k == "fields")
                    fields = &x;
                else
                    Fail(path / k, "unknown key " + Quote(k));
            }
        }
        const BehaviourTypeInfo* type = loader_.engine_.FindType(typeName);
        // With trustUnknown_ set, an unknown name is kept with a null type and its fields are left
        // unread, since there is no field table to hold them against. Such a prototype serves
        // checks and must not be built: BuildPrototype dereferences the type.
        if (type == nullptr && !loader_.trustUnknown_) {
            Fail(path, "unknown behaviour " + Quote(typeName));
        }
        auto& behaviours = At(index).behaviours;
        const int behaviourIndex = static_cast<int>(behaviours.size());
        behaviours.push_back(ProtoBehaviour{type, {}, path.Str()});
        if (fields == nullptr || type == nullptr) {
            return;
        }
        Fields(index, behaviourIndex, typeName, *fields, path / "fields");
    }

    // Sets the fields of one behaviour of a node; a field set already (by a
    // template, for an instance) takes the new value.
    void Fields(int index, int behaviourIndex, const std::string& typeName, const json& fields,
                const Where& path) {
        RequireObject(fields, path);
        // The type is not null here: Behaviour returns before this call for an unknown one, and
        // InstanceFields picks a behaviour by the name of its type.
        const BehaviourTypeInfo* type =
            At(index).behaviours[static_cast<size_t>(behaviourIndex)].type;
        // A throwaway behaviour, made at the first plain value, on which values are tried out. A
        // bad one then fails while the file is read, with its path, and not later when objects are
        // built.
        std::unique_ptr<vemo::engine::Behaviour> probe;
        for (const auto& [name, value] : fields.items()) {
            const Where p = path / name;
            auto f = type->fields.find(name);
            if (f == type->fields.end()) {
                Fail(p, "behaviour " + Quote(typeName) + " has no field " + Quote(name));
            }
            ProtoField field{&f->second, value, {}};
            auto& existing = At(index).behaviours[static_cast<size_t>(behaviourIndex)].fields;
            int fieldIndex = static_cast<int>(existing.size());
            // A field is recognised by the address of its FieldInfo in the type's table. With two
            // fields set, giving the second again finds index 1 and replaces it, while a new field
            // keeps index 2, one past the end.
            for (size_t k = 0; k < existing.size(); ++k) {
                if (existing[k].info == &f->second) {
                    fieldIndex = static_cast<int>(k);
                }
            }
            // A value replaced: the names the old one was waiting for go too
            // (they would resolve into the new value's list, past its end).
            std::erase_if(pending_, [&](const Pending& ref) {
                return ref.binding < 0 && ref.node == index && ref.behaviour == behaviourIndex &&
                       ref.field == fieldIndex;
            });
            if (f->second.kind == FieldInfo::Kind::Value) {
                if (!probe)
                    probe = type->create();
                try {
                    // The handle list is empty because a plain value refers to no object.
                    f->second.set(*probe, value, {});
                } catch (const std::exception& e) {
                    Fail(p, std::string("bad value: ") + e.what());
                }
            } else {
                std::vector<std::string> names;
                if (f->second.kind == FieldInfo::Kind::Object) {
                    // A null names no object: refs stays empty, and the setter is later called
                    // with an empty handle list.
                    if (!value.is_null())
                        names.push_back(Name(value, p));
                } else {
                    if (!value.is_array())
                        Fail(p, "expected an array of object names");
                    for (size_t i = 0; i < value.size(); ++i) {
                        names.push_back(Name(value[i], p / i));
                    }
                }
                // Each name gets a pending entry for its own slot in refs: ["A", "B"] makes slots
                // 0 and 1, both -1 until Resolve fills them.
                for (size_t i = 0; i < names.size(); ++i) {
                    Pending ref;
                    ref.node = index;
                    ref.behaviour = behaviourIndex;
                    ref.field = fieldIndex;
                    ref.ref = static_cast<int>(i);
                    ref.name = names[i];
                    ref.path = f->second.kind == FieldInfo::Kind::Object ? p.Str() : (p / i).Str();
                    pending_.push_back(ref);
                }
                field.refs.assign(names.size(), -1);
            }
            auto& list = At(index).behaviours[static_cast<size_t>(behaviourIndex)].fields;
            // An index below the size replaces the earlier value; one equal to the size means a
            // new field, which is appended so that it lands on the index its pending entries hold.
            if (fieldIndex < static_cast<int>(list.size())) {
                list[static_cast<size_t>(fieldIndex)] = std::move(field);
            } else {
                list.push_back(std::move(field));
            }
        }
    }

    // Runs after the last node is in place. It first fills in the indices that pending_ asks for
    // and then checks the operations; the order matters, because a check reads the target index
    // filled in just before. The first name that is missing ends the load.
    void Resolve() {
        std::map<std::string_view, int> byName;
        for (size_t i = 0; i < proto_->nodes.size(); ++i) {
            // emplace leaves an existing entry alone, so of several objects with one name the
            // first in the list wins. Nodes copied from templates are in the list as well and can
            // be named. The keys view the nodes' names, which do not change from here on.
            byName.emplace(proto_->nodes[i].name, static_cast<int>(i));
        }
        for (const Pending& p : pending_) {
            int target = p.node;
            // "@self" needs no lookup, so it also works for an object whose name is empty or
            // shared with others.
            if (p.name != "@self") {
                auto it = byName.find(p.name);
                if (it == byName.end()) {
                    Fail(p.path, "no object named " + Quote(p.name) + " in this file");
                }
                target = it->second;
            }
            ProtoNode& node = At(p.node);
            if (p.binding >= 0) {
                ProtoBinding& b = node.bindings[static_cast<size_t>(p.binding)];
                (p.argument ? b.argumentObject : b.target) = target;
            } else {
                node.behaviours[static_cast<size_t>(p.behaviour)]
                    .fields[static_cast<size_t>(p.field)]
                    .refs[static_cast<size_t>(p.ref)] = target;
            }
        }
        // Bindings that came with a template are not in this list; they were checked when the
        // template's own file was read.
        for (const auto& check : operationChecks_) {
            const ProtoBinding& b = At(check.node).bindings[static_cast<size_t>(check.binding)];
            const ProtoNode& target = At(b.target);
            const bool known = std::any_of(
                target.behaviours.begin(), target.behaviours.end(), [&](const ProtoBehaviour& pb) {
                    // An unknown behaviour, kept with a null type, might offer the operation, so
                    // its presence on the target lets the binding pass.
                    return pb.type == nullptr || pb.type->operations.count(b.operation) > 0;
                });
            if (!known) {
                Fail(check.path,
                     "object " + Quote(target.name) + " has no operation " + Quote(b.operation));
            }
        }
    }

    struct OperationCheck {
        int node, binding;
        std::string path;
    };

    SceneLoader& loader_;
    std::shared_ptr<Prototype> proto_ = std::make_shared<Prototype>();
    // Filled while nodes are read and worked off by Resolve. The entries hold indices, not
    // pointers, because nodes, bindings and fields move as their lists grow.
    std::vector<Pending> pending_;
    std::vector<OperationCheck> operationChecks_;
};

namespace {
// Walks the text once without building anything, to refuse nesting deeper
// than the loader (and the JSON library's own recursive parts) can take.
class DepthCheck : public nlohmann::json_sax<json> {
public:
    std::string tooDeep;  // the JSON path of the first container too deep

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        // Remembers the latest key of the open object, so that a container refused beneath it can
        // be named. A key occurs only inside an object, so the stack is not empty here.
        stack_.back().key = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;  // the real parse reports it
    }

private:
    struct Level {
        bool array = false;
        // Elements begun so far in an array, so the current one is index - 1.
        size_t index = 0;
        std::string key;
    };

    bool Value() {
        // Only arrays count their values; in an object the key already names the place. A value at
        // the root of the document finds the stack empty.
        if (!stack_.empty() && stack_.back().array) {
            ++stack_.back().index;
        }
        return true;
    }
    bool Open(bool array) {
        // A container is itself an element of the array around it, so it is counted before it gets
        // a level of its own. With a limit of 2, the inner array of {"a": [1, [2]]} raises the
        // outer count to 2 and is then refused, which gives the path "/a/1".
        Value();
        if (stack_.size() >= limits::MaxJsonDepth) {
            for (const Level& l : stack_) {
                tooDeep += "/" + (l.array ? std::to_string(l.index - 1) : l.key);
            }
            return false;
        }
        stack_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    std::vector<Level> stack_;
};

// The library's own document builder, stopped where the nesting passes the
// limit, so a file is read once whatever its depth.
class BoundedBuilder {
public:
    using Builder = nlohmann::detail::json_sax_dom_parser<json>;
    // sax_parse finds a handler's methods by name, so this class needs no base. The builder writes
    // into out, which must outlive it.
    explicit BoundedBuilder(json& out) : builder_(out) {}
    // Marks a stop at the depth limit. The document is then half built and must not be used.
    bool tooDeep = false;

    bool null() { return builder_.null(); }
    bool boolean(bool v) { return builder_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return builder_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return builder_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return builder_.number_float(v, s);
    }
    bool string(json::string_t& v) { return builder_.string(v); }
    bool binary(json::binary_t& v) { return builder_.binary(v); }
    // Deeper is asked first, so a container past the limit does not reach the builder, and the
    // false it returns ends the parse.
    bool start_object(std::size_t n) { return Deeper() && builder_.start_object(n); }
    bool key(json::string_t& k) { return builder_.key(k); }
    bool end_object() {
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && builder_.start_array(n); }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        return builder_.parse_error(at, token, e);  // throws it
    }

private:
    bool Deeper() {
        // Tested before counting, so MaxJsonDepth nested containers pass and the next is refused.
        // DepthCheck applies the same test to its stack; if the two differed, it could finish
        // without having named a place.
        if (depth_ >= limits::MaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        ++depth_;
        return true;
    }
    Builder builder_;
    size_t depth_ = 0;
};

json ParseJson(const std::string& text, const std::string& file) {
    // ReadFile applies this limit to files, but ParseSceneText and ParseTemplateText take whatever
    // text their caller hands them.
    if (text.size() > limits::MaxFileBytes) {
        throw ContentError(file + ": " + std::to_string(text.size()) + " bytes is larger than " +
                           std::to_string(limits::MaxFileBytes) + " bytes");
    }
    json out;
    BoundedBuilder builder(out);
    try {
        // The returned flag can be left aside: a syntax error throws, and a stop at the depth
        // limit sets tooDeep.
        json::sax_parse(text, &builder);
    } catch (const json::exception& e) {
        // Syntax errors, and numbers too large for any type (out_of_range).
        throw ContentError(file + ": syntax error: " + e.what());
    }
    if (builder.tooDeep) {
        // Only now the walk that names the place.
        DepthCheck depth;
        // The first parse reached the refused container without an error, so this walk comes to
        // the same place and stops there with the path.
        json::sax_parse(text, &depth);
        throw ContentError(file + ": " + depth.tooDeep + ": nested more than " +
                           std::to_string(limits::MaxJsonDepth) + " levels deep");
    }
    return out;
}

// A scene or template file's text: a regular file of bounded size only.
std::optional<std::string> ReadContentFile(const fs::path& file, const std::string& shown) {
    return Resources::ReadFile(file, limits::MaxFileBytes, shown);
}

std::string Shown(const fs::path& file) {
    std::error_code ec;
    // Taken from the parent of the root, so that messages keep the folder's own name, as in
    // content/scenes/Play.json. When no relative path can be formed, the full one is shown.
    const fs::path rel = fs::relative(file, Resources::Root().parent_path(), ec);
    return ec || rel.empty() ? file.string() : rel.string();
}
}  // namespace

std::shared_ptr<const Prototype> SceneLoader::ParseSceneText(const std::string& text,
                                                             const std::string& file) {
    // A fresh parser, so the names and pending references of one file do not mix with those of
    // another, even when a template is read in the middle of a scene.
    Parser parser(*this, file);
    return parser.Scene(ParseJson(text, file));
}

std::shared_ptr<const Prototype> SceneLoader::ParseTemplateText(const std::string& text,
                                                                const std::string& file) {
    Parser parser(*this, file);
    return parser.Template(ParseJson(text, file));
}

std::shared_ptr<const Prototype> SceneLoader::Scene(std::string_view name) {
    // The cache key is also the resource path: Play becomes scenes/Play, which Resolve turns into
    // scenes/Play.json under the content root.
    const std::string key = "scenes/" + std::string(name);
    if (auto it = cache_.find(key); it != cache_.end()) {
        return it->second;
    }
    const auto file = Resources::Resolve(key, ".json");
    // A name that Resolve refuses has no file to show, so the message uses the key. It ends in the
    // same error as a file that does not exist.
    const std::string shown = file ? Shown(*file) : key + ".json";
    const auto text = file ? ReadContentFile(*file, shown) : std::nullopt;
    if (!text) {
        throw ContentError(shown + ": no such scene " + Quote(name));
    }
    auto proto = ParseSceneText(*text, shown);
    // Reached only when the file parsed whole, so a broken scene is not remembered: the next call
    // reads it again.
    cache_.emplace(key, proto);
    return proto;
}

std::shared_ptr<const Prototype> SceneLoader::Template(std::string_view path) {
    if (auto it = cache_.find(path); it != cache_.end()) {
        return it->second;
    }
    const auto file = Resources::Resolve(path, ".json");
    const std::string shown = file ? Shown(*file) : std::string(path) + ".json";
    const auto text = file ? ReadContentFile(*file, shown) : std::nullopt;
    if (!text) {
        throw ContentError(shown + ": no such template " + Quote(path));
    }
    // A template enters the cache when it is finished, so one that contains itself, directly or
    // through others, comes back here while its path is still in inProgress_. Without this test, A
    // holding B holding A would recurse until the stack ran out.
    if (inProgress_.count(path) > 0) {
        throw ContentError(shown + ": the template contains itself");
    }
    inProgress_.emplace(path);
    std::shared_ptr<const Prototype> proto;
    try {
        proto = ParseTemplateText(*text, shown);
    } catch (...) {
        // Taken out on failure as well, or the next attempt would be refused as containing itself.
        // The entry is looked up with find first because path is a view and erase by key would
        // want a string.
        inProgress_.erase(inProgress_.find(path));
        throw;
    }
    inProgress_.erase(inProgress_.find(path));
    cache_.emplace(std::string(path), proto);
    return proto;
}

std::vector<std::string> CheckAllContent(Engine& engine, bool trustUnknownBehaviours) {
    // One loader serves the whole run, so a template that loads is parsed once however many files
    // use it. A broken one is not cached and shows up again through the files that use it.
    SceneLoader loader(engine);
    loader.SetTrustUnknownBehaviours(trustUnknownBehaviours);
    std::vector<std::string> errors;
    const fs::path root = Resources::Root();
    std::error_code ec;
    const fs::path scenes = root / "scenes";
    if (fs::is_directory(scenes, ec)) {
        for (const auto& entry : fs::directory_iterator(scenes, ec)) {
            if (entry.path().extension() == ".json") {
                // Caught for each file, so that one broken scene does not hide the others. A file
                // adds at most one message, because its reading stops at the first error.
                try {
                    loader.Scene(entry.path().stem().string());
                } catch (const std::exception& e) {
                    errors.emplace_back(e.what());
                }
            }
        }
    }
    const fs::path templates = root / "Prefebs";
    if (fs::is_directory(templates, ec)) {
        for (const auto& entry : fs::recursive_directory_iterator(templates, ec)) {
            if (entry.path().extension() == ".json") {
                // Rebuilds the resource path from the file: Prefebs/UI/Panel.json under the root
                // becomes "Prefebs/UI/Panel", with forward slashes from generic_string. Templates
                // are searched for in subfolders too, scenes only in their own folder.
                fs::path rel = fs::relative(entry.path(), root, ec);
                rel.replace_extension();
                try {
                    loader.Template(rel.generic_string());
                } catch (const std::exception& e) {
                    errors.emplace_back(e.what());
                }
            }
        }
    }
    // Directory iteration has no defined order; sorting makes two runs over the same content give
    // the same list.
    std::sort(errors.begin(), errors.end());
    return errors;
}

// ---- Building objects from a prototype ----------------------------------------

void Engine::CheckNeeds(const Prototype& proto, bool sceneSwitch) const {
    // Type names are gathered from the whole file before a need is tested, so the order of objects
    // does not matter and two behaviours may need each other.
    std::set<std::string_view> present;
    bool anyNeeds = false;
    for (const ProtoNode& n : proto.nodes) {
        for (const ProtoBehaviour& pb : n.behaviours) {
            if (pb.type != nullptr) {
                present.insert(pb.type->name);
                anyNeeds = anyNeeds || !pb.type->needs.empty();
            }
        }
    }
    // With no needs in the file there is nothing to test, and the walk over the live behaviours is
    // spared.
    if (!anyNeeds) {
        return;
    }
    for (const Behaviour* b : behaviours_) {
        const Record* r = Get(b->self_);
        // With sceneSwitch set, a live behaviour counts only if its object is kept; without it,
        // objects that are not kept count as well. Destroyed behaviours and dying objects are left
        // out either way.
        if (!b->destroyed_ && r != nullptr && !r->dying && (r->kept || !sceneSwitch)) {
            present.insert(b->typeName_);
        }
    }
    for (const ProtoNode& n : proto.nodes) {
        for (const ProtoBehaviour& pb : n.behaviours) {
            if (pb.type == nullptr) {
                continue;
            }
            for (const std::string& need : pb.type->needs) {
                // The first unmet need throws. For a behaviour copied from a template, the path in
                // the message names both the instance and the place in the template.
                if (present.count(need) == 0) {
                    throw ContentError(proto.file + ": " + (pb.path.empty() ? "/" : pb.path) +
                                       ": behaviour \"" + pb.type->name + "\" needs a \"" + need +
                                       "\" behaviour in the file or kept from an earlier scene, "
                                       "and there is none");
                }
            }
        }
    }
}

// Builds the objects in passes: records with components and behaviours, then references and
// bindings, then layout, then Awake, then sounds. A pass starts when the one before is done for
// the whole prototype, so an Awake finds its fields handled and the other objects built and laid
// out. Returns the records of the nodes that have no parent in the file; they hang under the given
// parent.
std::vector<uint32_t> Engine::BuildPrototype(const Prototype& proto, uint32_t parent) {
    std::vector<uint32_t> made(proto.nodes.size(), None);
    std::vector<uint32_t> roots;
    std::vector<std::vector<Behaviour*>> behaviours(proto.nodes.size());
    for (size_t i = 0; i < proto.nodes.size(); ++i) {
        const ProtoNode& n = proto.nodes[i];
        // The parent's entry is already filled because a parent stands before its children in
        // proto.nodes; in another order this would read None.
        const uint32_t p = n.parent < 0 ? parent : made[static_cast<size_t>(n.parent)];
        const uint32_t index = NewRecord(n.name, p);
        made[i] = index;
        if (n.parent < 0) {
            roots.push_back(index);
        }
        Record& r = *GetIndex(index);
        r.tag = n.tag;
        r.active = n.active;
        r.order = n.order;
        r.anchored = n.position;
        r.size = n.size;
        r.scale = n.scale;
        r.rotation = n.rotation;
        if (n.image)
            r.image = std::make_unique<Image>(*n.image);
        if (n.text)
            r.text = std::make_unique<Text>(*n.text);
        if (n.group)
            r.group = std::make_unique<UIGroup>(*n.group);
        if (n.hasButton) {
            r.button = std::make_unique<Button>();
            r.button->enabled = n.buttonEnabled;
        }
        if (n.grid)
            r.grid = std::make_unique<GridLayout>(*n.grid);
        if (n.camera)
            r.camera = std::make_unique<Camera>(*n.camera);
        if (n.collider) {
            r.collider = std::make_unique<BoxCollider>(*n.collider);
            // The bit is not in the file; it is derived from the layer's name once the collider
            // has been copied.
            r.collider->layerBit = LayerBit(r.collider->layer);
        }
        if (n.particles) {
            r.particles = std::make_unique<ParticleSystem>(*n.particles);
            r.particles->playing = r.particles->playOnAwake;
        }
        if (n.audio) {
            r.audio = std::make_unique<AudioSource>();
            // The prototype's audio part is a type of its own without an engine, so the live
            // source is given one here and its settings are copied one by one.
            r.audio->engine_ = this;
            r.audio->clip = n.audio->clip;
            r.audio->volume = n.audio->volume;
            r.audio->loop = n.audio->loop;
            r.audio->playOnAwake = n.audio->playOnAwake;
        }
        if (n.scroll)
            r.scroll = std::make_unique<ScrollView>(*n.scroll);
        for (const ProtoBehaviour& pb : n.behaviours) {
            // A null is stored too, so that position k in this list stays the same behaviour as
            // position k in n.behaviours when fields are wired below. The type itself must not be
            // null.
            behaviours[i].push_back(AddBehaviour(index, *pb.type));  // null if it failed
        }
    }
    // Wire fields and bindings now that every object of the file exists.
    for (size_t i = 0; i < proto.nodes.size(); ++i) {
        const ProtoNode& n = proto.nodes[i];
        for (size_t k = 0; k < n.behaviours.size(); ++k) {
            Behaviour* b = behaviours[i][k];
            if (b == nullptr) {
                continue;
            }
            for (const ProtoField& f : n.behaviours[k].fields) {
                std::vector<ObjectHandle> handles;
                handles.reserve(f.refs.size());
                for (int ref : f.refs) {
                    // Goes from node index to record to handle: ref 2 becomes the handle of the
                    // record made for node 2. Building one prototype twice thus wires each copy to
                    // its own objects.
                    handles.push_back(HandleOf(made[static_cast<size_t>(ref)]));
                }
                // The value is now set on the real behaviour. The trial in Parser::Fields covered
                // plain values only, so the setter of an object reference has not been run for
                // this file before.
                Guard(b, "setting a field", [&] { f.info->set(*b, f.value, handles); });
            }
        }
        if (n.hasButton) {
            Record& r = *GetIndex(made[i]);
            for (const ProtoBinding& pb : n.bindings) {
                ButtonBinding binding;
                binding.target = HandleOf(made[static_cast<size_t>(pb.target)]);
                binding.operation = pb.operation;
                binding.argument.text = pb.argumentText;
                // Without an argument object the index is -1, which must not be used to look into
                // made.
                if (pb.argumentObject >= 0) {
                    binding.argument.object =
                        HandleOf(made[static_cast<size_t>(pb.argumentObject)]);
                }
                r.button->onClick.push_back(std::move(binding));
            }
        }
    }
    // Grid layouts place what was just built before any behaviour looks.
    if (parent == None) {
        Layout();
    } else {
        LayoutNode(parent);
    }
    for (size_t i = 0; i < proto.nodes.size(); ++i) {
        for (Behaviour* b : behaviours[i]) {
            // An Awake that ran earlier in this loop may have destroyed this behaviour or its
            // object, so both are checked right before the call. Behaviours wake in list order,
            // parents before their children, and the active flag is not looked at.
            if (b != nullptr && !b->destroyed_ && IsAlive(b->self_)) {
                Guard(b, "Awake", [b] { b->Awake(); });
            }
        }
    }
    // Sounds start after the last Awake, and playOnAwake is read from the live source, so an Awake
    // that cleared it keeps the clip from starting. A dying object starts no sound.
    for (size_t i = 0; i < proto.nodes.size(); ++i) {
        Record* r = Get(HandleOf(made[i]));
        if (r != nullptr && !r->dying && r->audio && r->audio->playOnAwake) {
            r->audio->Play();
        }
    }
    return roots;
}

}  // namespace vemo::engine
