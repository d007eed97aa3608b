// Scene objects: slots, the hierarchy, names, transforms and destruction.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vemo::engine {

namespace {
// Keeps the scene's objects in reusable slots and gives outside code handles of slot index plus
// generation, resolved again at each SceneObject call. Parent and child indices form the tree,
// names_ indexes it by name, and affine maps composed from root to leaf give positions, bounds and
// hit tests. Destruction has two phases: Destroy marks a subtree as dying and queues it, then
// SweepDestroyed runs the callbacks and frees the slots. Attach, Detach, Rename and FreeRecord
// keep the sibling lists and the name index in step with the records, so changes to parent or name
// must go through them.
constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
// These two outlive every call because Name, Tag and Behaviours return references, which need
// something to refer to when the handle no longer resolves.
const std::string EmptyText;
const std::vector<Behaviour*> NoBehaviours;
}  // namespace

// ---- Affine maps -------------------------------------------------------------

Engine::Affine Engine::Affine::Then(const Affine& l) const {
    return {a * l.a + c * l.b, b * l.a + d * l.b,        a * l.c + c * l.d,
            b * l.c + d * l.d, a * l.tx + c * l.ty + tx, b * l.tx + d * l.ty + ty};
}

// Returns false and leaves out untouched when the map flattens the plane, as a scale of 0 on one
// axis does; callers must check before using out.
bool Engine::Affine::Invert(Affine& out) const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) {
        return false;
    }
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is the old one sent through the inverted matrix and negated. With a = d = 2
    // and tx = 10, ia is 0.5 and the new tx is -5, so 10 maps back to 0.
    out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    return true;
}

Engine::Affine Engine::LocalAffine(const Record& r) const {
    Affine m;
    m.tx = r.anchored.x;
    m.ty = r.anchored.y;
    // Unrotated objects skip the trigonometry and keep their scale exact. SetParent snaps tiny
    // angles to 0 so that they take this branch.
    if (r.rotation == 0) {
        m.a = r.scale.x;
        m.d = r.scale.y;
    } else {
        const float cs = std::cos(r.rotation * DegToRad), sn = std::sin(r.rotation * DegToRad);
        // Scale is applied before rotation: at 90 degrees with scale (2, 3) the x axis becomes
        // about (0, 2) and the y axis about (-3, 0).
        m.a = cs * r.scale.x;
        m.b = sn * r.scale.x;
        m.c = -sn * r.scale.y;
        m.d = cs * r.scale.y;
    }
    return m;
}

// Recurses up to the root and composes on the way back, so the cost grows with depth. It ends only
// because the hierarchy has no cycles, which SetParent enforces.
Engine::Affine Engine::WorldAffine(uint32_t index) const {
    const Record* r = GetIndex(index);
    Affine local = LocalAffine(*r);
    if (r->parent == None) {
        return local;
    }
    return WorldAffine(r->parent).Then(local);
}

// Depth is a plain sum of z along the ancestors; their scale and rotation do not affect it.
float Engine::WorldZ(uint32_t index) const {
    float z = 0;
    for (uint32_t i = index; i != None; i = GetIndex(i)->parent) {
        z += GetIndex(i)->anchored.z;
    }
    return z;
}

// ---- Slots and hierarchy -----------------------------------------------------

Engine::Record* Engine::Get(ObjectHandle h) {
    if (h.generation == 0 || h.index >= slots_.size()) {
        return nullptr;
    }
    Record* r = slots_[h.index].get();
    return (r->used && r->generation == h.generation) ? r : nullptr;
}

const Engine::Record* Engine::Get(ObjectHandle h) const {
    return const_cast<Engine*>(this)->Get(h);
}

// Stricter than Get: it turns false as soon as the object is marked, before its record is freed.
bool Engine::IsAlive(ObjectHandle handle) const {
    const Record* r = Get(handle);
    return r != nullptr && !r->dying;
}

// Takes the most recently freed slot first. FreeRecord has already reset that record, so only the
// fields below need setting, and its advanced generation must be left alone.
uint32_t Engine::NewRecord(std::string name, uint32_t parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        // Each record has its own allocation, so Record pointers stay valid when slots_ grows.
        slots_.push_back(std::make_unique<Record>());
    }
    Record& r = *slots_[index];
    r.used = true;
    r.dying = false;
    r.name = std::move(name);
    names_[r.name].push_back(index);
    Attach(index, parent);
    return index;
}

// Picks the list from the record's current parent, so Attach sets the parent before calling this
// and Detach clears it afterwards.
std::vector<uint32_t>& Engine::SiblingsOf(uint32_t index) {
    const uint32_t parent = GetIndex(index)->parent;
    return parent == None ? roots_ : GetIndex(parent)->children;
}

// A position at or past the end appends. The object must not be in any sibling list at this point,
// or it would be listed twice.
void Engine::Attach(uint32_t index, uint32_t parent, size_t position) {
    Record& r = *GetIndex(index);
    r.parent = parent;
    auto& siblings = SiblingsOf(index);
    if (position >= siblings.size()) {
        siblings.push_back(index);
    } else {
        siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), index);
    }
    // A kept parent passes the flag on to what is attached to it. Moving to a parent that is not
    // kept does not clear it.
    if (parent != None && GetIndex(parent)->kept) {
        r.kept = true;
    }
}

// The index must be in its parent's list, since erasing at end() is undefined. Children stay
// attached to the object, which itself is in no list until Attach runs again.
void Engine::Detach(uint32_t index) {
    auto& siblings = SiblingsOf(index);
    siblings.erase(std::find(siblings.begin(), siblings.end(), index));
    GetIndex(index)->parent = None;
}

void Engine::Rename(uint32_t index, std::string name) {
    Record& r = *GetIndex(index);
    if (r.name == name) {
        return;
    }
    // The old entry has to go while r.name still holds the old key. Empty lists are dropped, so a
    // name found in names_ has at least one object.
    auto it = names_.find(r.name);
    if (it != names_.end()) {
        std::erase(it->second, index);
        if (it->second.empty()) {
            names_.erase(it);
        }
    }
    r.name = std::move(name);
    names_[r.name].push_back(index);
}

bool Engine::ActiveInHierarchy(uint32_t index) const {
    for (uint32_t i = index; i != None; i = GetIndex(i)->parent) {
        if (!GetIndex(i)->active) {
            return false;
        }
    }
    return true;
}

// Returns a copy of the shared buffer, so the result survives a later sort that overwrites it.
std::vector<uint32_t> Engine::SortedRoots() const {
    return RootsInOrder();
}

// Visits a parent before its children. A dying object, or an inactive one unless includeInactive
// is set, hides its whole subtree.
void Engine::Traverse(uint32_t index, bool includeInactive,
                      const std::function<void(uint32_t)>& visit) const {
    const Record* r = GetIndex(index);
    if (r->dying || (!includeInactive && !r->active)) {
        return;
    }
    visit(index);
    // Indexing and rereading the size tolerate a visit that appends children; iterators would be
    // invalidated when the vector grows.
    for (size_t i = 0; i < r->children.size(); ++i) {
        Traverse(r->children[i], includeInactive, visit);
    }
}

std::vector<SceneObject> Engine::Roots() const {
    std::vector<SceneObject> out;
    for (uint32_t i : SortedRoots()) {
        if (!GetIndex(i)->dying) {
            out.push_back(ObjectOf(i));
        }
    }
    return out;
}

// False means the caller must build nothing. A null parent or one from another engine counts as no
// parent and yields None, while a dying or freed parent of this engine is refused.
bool Engine::ParentIndex(SceneObject parent, std::string_view what, uint32_t& index) const {
    index = None;
    if (parent.GetEngine() != this || parent.Handle().IsNull()) {
        return true;  // no parent: a new root
    }
    if (!IsAlive(parent.Handle())) {
        // Get still finds a parent that is dying but not one already freed, which selects the
        // wording of the message.
        const Record* r = Get(parent.Handle());
        Log(std::string(what) + ": the parent " +
            (r ? "\"" + r->name + "\" is being destroyed" : std::string("is gone")) +
            ": nothing built");
        return false;
    }
    index = parent.Handle().index;
    return true;
}

SceneObject Engine::CreateObject(std::string name, SceneObject parent) {
    uint32_t parentIndex;
    if (!ParentIndex(parent, "CreateObject \"" + name + "\"", parentIndex)) {
        return {};
    }
    return ObjectOf(NewRecord(std::move(name), parentIndex));
}

// ---- Lookups -----------------------------------------------------------------

SceneObject Engine::Find(std::string_view name) const {
    // "A/B/C" finds "A" anywhere in the scene, then follows "B/C" below it; other objects named
    // "A" are not tried if that fails. A leading slash is not split off, so such a text is looked
    // up as a whole name.
    if (const size_t slash = name.find('/'); slash != std::string_view::npos && slash > 0) {
        return Find(name.substr(0, slash)).FindChild(name.substr(slash + 1));
    }
    auto it = names_.find(name);
    if (it == names_.end()) {
        return {};
    }
    uint32_t best = None;
    std::vector<size_t> bestKey;
    std::vector<uint32_t> roots;
    for (uint32_t index : it->second) {
        if (GetIndex(index)->dying) {
            continue;
        }
        // The first live match is taken without a key, so a unique name costs neither a sort nor a
        // walk up the tree.
        if (best == None) {
            best = index;
            continue;
        }
        // Several objects share the name: the first in hierarchy order wins.
        if (roots.empty()) {
            roots = SortedRoots();
        }
        // The key is the list of sibling positions from the root down. Comparing keys
        // lexicographically gives hierarchy order: {0} comes before its child {0, 2}, and both
        // come before {1}.
        auto key = [&](uint32_t i) {
            std::vector<size_t> k;
            for (uint32_t j = i; j != None; j = GetIndex(j)->parent) {
                const Record* r = GetIndex(j);
                const auto& sib = r->parent == None ? roots : GetIndex(r->parent)->children;
                k.push_back(
                    static_cast<size_t>(std::find(sib.begin(), sib.end(), j) - sib.begin()));
            }
            // Positions were gathered from the object upwards, but the comparison must start at
            // the root.
            std::reverse(k.begin(), k.end());
            return k;
        };
        // A computed key has at least one entry, so empty means that the first match has not been
        // measured yet.
        if (bestKey.empty()) {
            bestKey = key(best);
        }
        auto k = key(index);
        if (k < bestKey) {
            best = index;
            bestKey = std::move(k);
        }
    }
    return best == None ? SceneObject() : ObjectOf(best);
}

// Includes inactive objects but not dying ones, in hierarchy order; FindWithTag relies on that
// order when it takes the front.
std::vector<SceneObject> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject> out;
    for (uint32_t root : SortedRoots()) {
        Traverse(root, true, [&](uint32_t i) {
            if (GetIndex(i)->tag == tag) {
                out.push_back(ObjectOf(i));
            }
        });
    }
    return out;
}

SceneObject Engine::FindWithTag(std::string_view tag) const {
    auto all = FindAllWithTag(tag);
    return all.empty() ? SceneObject() : all.front();
}

// Depth first, with an object's own camera ahead of those below it. An inactive or dying object
// hides the cameras in its subtree.
uint32_t Engine::FirstCamera(uint32_t index) const {
    const Record& r = *GetIndex(index);
    if (!r.active || r.dying) {
        return None;
    }
    if (r.camera) {
        return index;
    }
    for (uint32_t child : r.children) {
        if (const uint32_t found = FirstCamera(child); found != None) {
            return found;
        }
    }
    return None;
}

SceneObject Engine::MainCamera() const {
    for (uint32_t root : RootsInOrder()) {
        if (const uint32_t found = FirstCamera(root); found != None) {
            return ObjectOf(found);
        }
    }
    return {};
}

int Engine::LayerBit(std::string_view layer) {
    auto it = layers_.find(layer);
    if (it != layers_.end()) {
        return it->second;
    }
    // Numbers run upwards from 0 in the order layers are first seen, so the size must be read
    // before the insertion. A layer keeps its number from then on.
    const int bit = static_cast<int>(layers_.size());
    layers_.emplace(std::string(layer), bit);
    return bit;
}

// Returns the shared queryRoots_ buffer, which the next call overwrites. Loop over it directly
// only if nothing in the loop can ask for the roots again; otherwise use SortedRoots.
const std::vector<uint32_t>& Engine::RootsInOrder() const {
    // A stable insertion sort: the roots are few and nearly in order, and
    // std::stable_sort would take a buffer from the heap at every pointer
    // query.
    queryRoots_ = roots_;
    for (size_t i = 1; i < queryRoots_.size(); ++i) {
        const uint32_t root = queryRoots_[i];
        const int order = GetIndex(root)->order;
        size_t j = i;
        // The strict comparison keeps roots of equal order as they stand in roots_: orders 2, 0, 2
        // become 0, then the first 2, then the second.
        for (; j > 0 && GetIndex(queryRoots_[j - 1])->order > order; --j) {
            queryRoots_[j] = queryRoots_[j - 1];
        }
        queryRoots_[j] = root;
    }
    return queryRoots_;
}

// Carries the parent's world map down, so each node composes once instead of climbing to the root.
// Children are tested even when their parent is missed, as they may lie outside it.
void Engine::OverlapNode(uint32_t index, const Affine& parent, Vector2 point, int layerBit,
                         uint32_t& hit) const {
    const Record& r = *GetIndex(index);
    if (!r.active || r.dying) {
        return;
    }
    const Affine world = parent.Then(LocalAffine(r));
    Affine inv;
    // A collider whose map cannot be inverted, for example at scale 0, covers no area and is
    // skipped.
    if (r.collider && r.collider->layerBit == layerBit && world.Invert(inv)) {
        const Vector2 local = inv.Apply(point);
        // A collider with no positive dimension takes the object's own size.
        const Vector2 size =
            (r.collider->size.x > 0 || r.collider->size.y > 0) ? r.collider->size : r.size;
        const float x0 = r.collider->offset.x, y0 = r.collider->offset.y;
        // Local y points up and the box hangs down from its offset, edges included. With offset
        // (0, 0) and size (100, 50), the point (30, -20) is inside and (30, 20) is not.
        if (local.x >= x0 && local.x <= x0 + size.x && local.y <= y0 && local.y >= y0 - size.y) {
            hit = index;  // later objects draw over earlier ones: the last match is on top
        }
    }
    for (uint32_t child : r.children) {
        OverlapNode(child, world, point, layerBit, hit);
    }
}

SceneObject Engine::OverlapPoint(Vector2 world, std::string_view layer) const {
    // Looks the layer up without registering it: a layer that no collider has used cannot be hit.
    auto it = layers_.find(layer);
    if (it == layers_.end()) {
        return {};
    }
    const Vector2 canvas = coords::WorldToCanvas(world);
    uint32_t hit = None;
    for (uint32_t root : RootsInOrder()) {
        // Canvas y grows downwards and record y upwards, hence the sign change. hit is carried
        // across the roots, so a later root wins over an earlier one.
        OverlapNode(root, Affine{}, {canvas.x, -canvas.y}, it->second, hit);
    }
    return hit == None ? SceneObject() : ObjectOf(hit);
}

// ---- Destruction -------------------------------------------------------------

void Engine::MarkDying(uint32_t index) {
    Record* r = GetIndex(index);
    if (!r->used || r->dying) {
        return;
    }
    r->dying = true;
    for (uint32_t child : r->children) {
        MarkDying(child);
    }
}

// Runs the callbacks for the whole subtree first, then drops outside references, and frees the
// records last, so that callbacks still see intact records.
void Engine::DestroyNow(uint32_t index) {
    std::vector<uint32_t> subtree;
    // The subtree is listed before any callback runs, because OnDestroy may change the children
    // lists that this walk reads.
    std::function<void(uint32_t)> collect = [&](uint32_t i) {
        subtree.push_back(i);
        for (uint32_t c : GetIndex(i)->children) {
            collect(c);
        }
    };
    collect(index);
    for (uint32_t i : subtree) {
        Record& r = *GetIndex(i);
        r.dying = true;
        for (Behaviour* b : r.behaviours) {
            // The flag is set only after OnDestroy and the singleton release, and it keeps
            // OnDestroy from running twice.
            if (!b->destroyed_) {
                Guard(b, "OnDestroy", [b] { b->OnDestroy(); });
            }
            if (b->releaseSingleton_) {
                b->releaseSingleton_();
            }
            b->destroyed_ = true;
        }
        // A negative voice means nothing is playing. The voice is stopped here, while the record
        // still holds its number.
        if (r.audio && r.audio->voice_ >= 0) {
            backend_.Stop(r.audio->voice_);
            r.audio->voice_ = -1;
        }
    }
    // The engine's own list must drop these pointers before FreeRecord resets the records that
    // hold them.
    std::erase_if(behaviours_, [](Behaviour* b) { return b->destroyed_; });
    // This relies on Get still resolving dying records; after FreeRecord the handle would no
    // longer match and the pointer state would stay.
    if (const Record* held = Get(pointer_.handler); held != nullptr && held->dying) {
        pointer_ = Pointer{};  // the touch's object is going: later moves reach nothing
    }
    // The object's sequences and tweens end before its behaviours go: a
    // coroutine frame or callback of a behaviour may still refer to it.
    const auto alive = [this](ObjectHandle h) { return IsAlive(h); };
    scheduler_.Sweep(alive);
    tweens_.Sweep(alive);
    // OnDestroy may have moved things around: detach from wherever it is now.
    Detach(index);
    // Links inside the subtree need no detaching, since both ends are freed; only the top object
    // was listed outside it.
    for (uint32_t i : subtree) {
        FreeRecord(i);
    }
}

void Engine::FreeRecord(uint32_t index) {
    Record& r = *GetIndex(index);
    auto it = names_.find(r.name);
    if (it != names_.end()) {
        std::erase(it->second, index);
        if (it->second.empty()) {
            names_.erase(it);
        }
    }
    // Advancing the generation makes all old handles to this slot fail in Get: a handle with
    // generation 3 misses once the slot holds 4. Overflow goes to 1, because 0 means null.
    const uint32_t generation = r.generation + 1;
    r = Record{};
    r.generation = generation == 0 ? 1 : generation;
    freeSlots_.push_back(index);
}

void Engine::SweepDestroyed() {
    // An OnDestroy may destroy further objects. Swapping the queue out keeps the batch stable
    // while new entries collect for the next round.
    while (!pendingDestroy_.empty()) {
        std::vector<uint32_t> batch;
        batch.swap(pendingDestroy_);
        for (uint32_t index : batch) {
            Record* r = GetIndex(index);
            // Skips entries already dealt with, such as an object destroyed twice, and a freed
            // slot that a live object has since taken.
            if (r->used && r->dying) {
                // Only roots of destroyed subtrees: a child whose parent is
                // also going is freed with it.
                if (r->parent != None && GetIndex(r->parent)->dying) {
                    continue;
                }
                DestroyNow(index);
            }
        }
    }
    const auto alive = [this](ObjectHandle h) { return IsAlive(h); };
    // Runs even when nothing was queued.
    scheduler_.Sweep(alive);
    tweens_.Sweep(alive);
}

void Engine::DestroySceneObjects() {
    // Works on a copy, because DestroyNow detaches each root from roots_. A slot that is no longer
    // in use when its turn comes is skipped.
    for (uint32_t root : std::vector<uint32_t>(roots_)) {
        Record* r = GetIndex(root);
        if (r->used && !r->kept) {
            MarkDying(root);
            DestroyNow(root);
        }
    }
}

// ---- SceneObject -------------------------------------------------------------

#define VEMO_RECORD_OR(fallback)     \
    if (engine_ == nullptr)          \
        return fallback;             \
    auto* r = engine_->Get(handle_); \
    if (r == nullptr)                \
    return fallback

// False once the object is marked for destruction, whereas the accessors below go through Get and
// work until its record is freed.
bool SceneObject::IsAlive() const {
    return engine_ != nullptr && engine_->IsAlive(handle_);
}

const std::string& SceneObject::Name() const {
    VEMO_RECORD_OR(EmptyText);
    return r->name;
}
void SceneObject::SetName(std::string name) const {
    VEMO_RECORD_OR();
    (void)r;
    // Must go through the engine: writing r->name directly would leave names_ pointing at the old
    // name.
    engine_->Rename(handle_.index, std::move(name));
}
const std::string& SceneObject::Tag() const {
    VEMO_RECORD_OR(EmptyText);
    return r->tag;
}
void SceneObject::SetTag(std::string tag) const {
    VEMO_RECORD_OR();
    r->tag = std::move(tag);
}
bool SceneObject::ActiveSelf() const {
    VEMO_RECORD_OR(false);
    return r->active;
}
bool SceneObject::ActiveInHierarchy() const {
    VEMO_RECORD_OR(false);
    (void)r;
    return engine_->ActiveInHierarchy(handle_.index);
}
// Changes only this object's flag. Descendants keep their own, and queries work out the combined
// state by walking the tree.
void SceneObject::SetActive(bool active) const {
    VEMO_RECORD_OR();
    r->active = active;
}

SceneObject SceneObject::Parent() const {
    VEMO_RECORD_OR({});
    return r->parent == Engine::None ? SceneObject() : engine_->ObjectOf(r->parent);
}

// A null, dead or foreign parent makes the object a root. Either way it becomes the last sibling
// in its new place.
void SceneObject::SetParent(SceneObject parent, bool keepWorldPosition) const {
    VEMO_RECORD_OR();
    if (r->dying) {
        // Moved out of its destroyed subtree it would never be freed: it
        // goes with the subtree it was in when it was destroyed.
        return;
    }
    uint32_t newParent = Engine::None;
    if (parent.engine_ == engine_ && engine_->IsAlive(parent.handle_)) {
        newParent = parent.handle_.index;
        // No cycles: the new parent may not be this object or below it.
        for (uint32_t i = newParent; i != Engine::None; i = engine_->GetIndex(i)->parent) {
            if (i == handle_.index) {
                Log("SetParent: \"" + parent.Name() + "\" is inside \"" + r->name +
                    "\"; the parent stays");
                return;
            }
        }
    }
    // The world placement is taken before the move, since it depends on the old parent chain.
    const Engine::Affine world = engine_->WorldAffine(handle_.index);
    const float worldZ = engine_->WorldZ(handle_.index);
    engine_->Detach(handle_.index);
    engine_->Attach(handle_.index, newParent);
    if (!keepWorldPosition) {
        return;
    }
    Engine::Affine parentWorld;
    float parentZ = 0;
    if (newParent != Engine::None) {
        parentWorld = engine_->WorldAffine(newParent);
        parentZ = engine_->WorldZ(newParent);
    }
    Engine::Affine inv;
    // With a parent that cannot be inverted, the move stands and the local values stay as they
    // were.
    if (!parentWorld.Invert(inv)) {
        return;
    }
    // Solves parentWorld.Then(local) == world. For world x 50 under a parent at x 20 with scale 2,
    // the local x is (50 - 20) / 2 = 15 and the local scale 0.5.
    const Engine::Affine local = inv.Then(world);
    r->anchored = {local.tx, local.ty, worldZ - parentZ};
    const float sx = std::hypot(local.a, local.b);
    const float sy = std::hypot(local.c, local.d);
    const float det = local.a * local.d - local.b * local.c;
    // Lengths lose the sign, so a mirrored map carries it in y. Scale (-1, 1) comes out as (1, -1)
    // with a rotation of 180 degrees, which is the same map.
    r->scale = {sx, det < 0 ? -sy : sy, r->scale.z};
    const float angle = std::atan2(local.b, local.a) / DegToRad;
    // Rounding noise is snapped to exactly 0, so that LocalAffine takes its unrotated branch.
    r->rotation = std::fabs(angle) < 1e-4f ? 0.0f : angle;
}

// Counts dying children too until they are freed, and Child uses the same numbering; FindChild
// skips them.
size_t SceneObject::ChildCount() const {
    VEMO_RECORD_OR(0);
    return r->children.size();
}
SceneObject SceneObject::Child(size_t index) const {
    VEMO_RECORD_OR({});
    return index < r->children.size() ? engine_->ObjectOf(r->children[index]) : SceneObject();
}
// Takes the first live child with a matching name at each level and does not go back to try a
// namesake. An empty path finds nothing, and "A/" finds "A".
SceneObject SceneObject::FindChild(std::string_view path) const {
    VEMO_RECORD_OR({});
    const Engine::Record* at = r;
    uint32_t found = Engine::None;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        found = Engine::None;
        for (uint32_t c : at->children) {
            const Engine::Record* cr = engine_->GetIndex(c);
            if (!cr->dying && cr->name == part) {
                found = c;
                break;
            }
        }
        if (found == Engine::None) {
            return {};
        }
        at = engine_->GetIndex(found);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return found == Engine::None ? SceneObject() : engine_->ObjectOf(found);
}
// For a root this is the position in roots_, before SetRootOrder is taken into account.
size_t SceneObject::SiblingIndex() const {
    VEMO_RECORD_OR(0);
    (void)r;
    const auto& sib = engine_->SiblingsOf(handle_.index);
    return static_cast<size_t>(std::find(sib.begin(), sib.end(), handle_.index) - sib.begin());
}
void SceneObject::SetSiblingIndex(size_t index) const {
    VEMO_RECORD_OR();
    // Saved first because Detach clears it. The index counts without the object itself: moving A
    // to 1 in A, B, C gives B, A, C.
    const uint32_t parent = r->parent;
    engine_->Detach(handle_.index);
    engine_->Attach(handle_.index, parent, index);
}
void SceneObject::SetAsLastSibling() const {
    SetSiblingIndex(SIZE_MAX);
}
void SceneObject::SetAsFirstSibling() const {
    SetSiblingIndex(0);
}

// The search starts with this object, so it can be in the result itself.
std::vector<SceneObject> SceneObject::FindInChildren(ComponentKind kind,
                                                     bool includeInactive) const {
    std::vector<SceneObject> out;
    VEMO_RECORD_OR(out);
    (void)r;
    engine_->Traverse(handle_.index, includeInactive, [&](uint32_t i) {
        if (engine_->ObjectOf(i).Has(kind)) {
            out.push_back(engine_->ObjectOf(i));
        }
    });
    return out;
}
SceneObject SceneObject::FirstInChildren(ComponentKind kind, bool includeInactive) const {
    auto all = FindInChildren(kind, includeInactive);
    return all.empty() ? SceneObject() : all.front();
}

Vector2 SceneObject::AnchoredPosition() const {
    VEMO_RECORD_OR({});
    return r->anchored.xy();
}
void SceneObject::SetAnchoredPosition(Vector2 p) const {
    VEMO_RECORD_OR();
    r->anchored.x = p.x;
    r->anchored.y = p.y;
}
Vector3 SceneObject::AnchoredPosition3D() const {
    VEMO_RECORD_OR({});
    return r->anchored;
}
void SceneObject::SetAnchoredPosition3D(Vector3 p) const {
    VEMO_RECORD_OR();
    r->anchored = p;
}
Vector2 SceneObject::Size() const {
    VEMO_RECORD_OR({});
    return r->size;
}
void SceneObject::SetSize(Vector2 size) const {
    VEMO_RECORD_OR();
    r->size = size;
}
Vector3 SceneObject::LocalScale() const {
    VEMO_RECORD_OR({});
    return r->scale;
}
void SceneObject::SetLocalScale(Vector3 scale) const {
    VEMO_RECORD_OR();
    r->scale = scale;
}
float SceneObject::Rotation() const {
    VEMO_RECORD_OR(0);
    return r->rotation;
}
void SceneObject::SetRotation(float degrees) const {
    VEMO_RECORD_OR();
    r->rotation = degrees;
}

Vector3 SceneObject::WorldPosition() const {
    VEMO_RECORD_OR({});
    (void)r;
    // The object's position is where its local origin lands; y is then flipped from up to the
    // canvas's down before conversion.
    const Vector2 up = engine_->WorldAffine(handle_.index).Apply({0, 0});
    const Vector2 world = coords::CanvasToWorld({up.x, -up.y});
    return {world.x, world.y, engine_->WorldZ(handle_.index)};
}

// Reverses WorldPosition by taking the point back through the parent's map. If that map cannot be
// inverted, the position does not change.
void SceneObject::SetWorldPosition(Vector3 p) const {
    VEMO_RECORD_OR();
    const Vector2 canvas = coords::WorldToCanvas(p.xy());
    Vector2 local{canvas.x, -canvas.y};
    float parentZ = 0;
    if (r->parent != Engine::None) {
        Engine::Affine inv;
        if (!engine_->WorldAffine(r->parent).Invert(inv)) {
            return;
        }
        local = inv.Apply(local);
        parentZ = engine_->WorldZ(r->parent);
    }
    r->anchored = {local.x, local.y, p.z - parentZ};
}

// Gives the upright box around the four transformed corners, with y pointing down. An unrotated
// object of size (100, 50) at (10, -20) yields x 10, y 20, width 100, height 50.
CanvasRect SceneObject::CanvasBounds() const {
    VEMO_RECORD_OR({});
    const Engine::Affine m = engine_->WorldAffine(handle_.index);
    const Vector2 corners[4] = {m.Apply({0, 0}), m.Apply({r->size.x, 0}), m.Apply({0, -r->size.y}),
                                m.Apply({r->size.x, -r->size.y})};
    float x0 = corners[0].x, x1 = x0, y0 = -corners[0].y, y1 = y0;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, -c.y);
        y1 = std::max(y1, -c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

#define VEMO_COMPONENT(Type, Getter, Adder, member) \
    Type* SceneObject::Getter() const {             \
        VEMO_RECORD_OR(nullptr);                    \
        return r->member.get();                     \
    }                                               \
    Type& SceneObject::Adder() const {              \
        static Type orphan;                         \
        VEMO_RECORD_OR(orphan = Type{});            \
        if (!r->member) {                           \
            r->member = std::make_unique<Type>();   \
        }                                           \
        return *r->member;                          \
    }

VEMO_COMPONENT(Image, GetImage, AddImage, image)
VEMO_COMPONENT(Text, GetText, AddText, text)
VEMO_COMPONENT(UIGroup, GetGroup, AddGroup, group)
VEMO_COMPONENT(Button, GetButton, AddButton, button)
VEMO_COMPONENT(GridLayout, GetGrid, AddGrid, grid)
VEMO_COMPONENT(Camera, GetCamera, AddCamera, camera)
VEMO_COMPONENT(ParticleSystem, GetParticles, AddParticles, particles)
VEMO_COMPONENT(ScrollView, GetScroll, AddScroll, scroll)
#undef VEMO_COMPONENT

BoxCollider* SceneObject::GetCollider() const {
    VEMO_RECORD_OR(nullptr);
    return r->collider.get();
}
BoxCollider& SceneObject::AddCollider(std::string layer) const {
    static BoxCollider orphan;
    VEMO_RECORD_OR(orphan = BoxCollider{});
    if (!r->collider) {
        r->collider = std::make_unique<BoxCollider>();
    }
    // On an existing collider this switches the layer. OverlapNode compares layerBit, so changing
    // the text alone would not move the collider to another layer.
    r->collider->layer = std::move(layer);
    r->collider->layerBit = engine_->LayerBit(r->collider->layer);
    return *r->collider;
}
AudioSource* SceneObject::GetAudio() const {
    VEMO_RECORD_OR(nullptr);
    return r->audio.get();
}
AudioSource& SceneObject::AddAudio() const {
    static AudioSource orphan;
    VEMO_RECORD_OR(orphan);
    if (!r->audio) {
        r->audio = std::make_unique<AudioSource>();
        r->audio->engine_ = engine_;
    }
    return *r->audio;
}

// FindInChildren depends on this switch; a component kind without a case here is reported as
// absent.
bool SceneObject::Has(ComponentKind kind) const {
    VEMO_RECORD_OR(false);
    switch (kind) {
        case ComponentKind::Image:
            return r->image != nullptr;
        case ComponentKind::Text:
            return r->text != nullptr;
        case ComponentKind::UIGroup:
            return r->group != nullptr;
        case ComponentKind::Button:
            return r->button != nullptr;
        case ComponentKind::GridLayout:
            return r->grid != nullptr;
        case ComponentKind::Camera:
            return r->camera != nullptr;
        case ComponentKind::BoxCollider:
            return r->collider != nullptr;
        case ComponentKind::ParticleSystem:
            return r->particles != nullptr;
        case ComponentKind::AudioSource:
            return r->audio != nullptr;
        case ComponentKind::ScrollView:
            return r->scroll != nullptr;
    }
    return false;
}

Behaviour* SceneObject::AddBehaviour(std::string_view typeName) const {
    VEMO_RECORD_OR(nullptr);
    if (r->dying) {
        // Added during its object's destruction (from an OnDestroy) it would
        // be freed with the object while the engine still listed it.
        return nullptr;
    }
    const BehaviourTypeInfo* type = engine_->FindType(typeName);
    if (type == nullptr) {
        Log("AddBehaviour: unknown behaviour \"" + std::string(typeName) + "\"");
        return nullptr;
    }
    Behaviour* b = engine_->AddBehaviour(handle_.index, *type);
    if (b != nullptr) {
        // Awake runs before the caller gets the pointer, so anything the caller sets on the
        // behaviour comes after it.
        engine_->Guard(b, "Awake", [b] { b->Awake(); });
    }
    return b;
}

const std::vector<Behaviour*>& SceneObject::Behaviours() const {
    VEMO_RECORD_OR(NoBehaviours);
    return r->behaviours;
}

int SceneObject::Send(std::string_view operation) const {
    return engine_ == nullptr ? 0 : engine_->Send(*this, operation, {});
}
int SceneObject::Send(std::string_view operation, const OperationArgument& argument) const {
    return engine_ == nullptr ? 0 : engine_->Send(*this, operation, argument);
}

// The object counts as dead at once, but OnDestroy and the freeing wait for SweepDestroyed. A
// second call only adds a queue entry, which the sweep skips.
void SceneObject::Destroy() const {
    VEMO_RECORD_OR();
    (void)r;
    engine_->MarkDying(handle_.index);
    engine_->pendingDestroy_.push_back(handle_.index);
}

void SceneObject::KeepAcrossLoads() const {
    VEMO_RECORD_OR();
    // Climbs to the root because DestroySceneObjects looks only at the roots' flags; marking just
    // this object would not save it.
    uint32_t root = handle_.index;
    while (engine_->GetIndex(root)->parent != Engine::None) {
        root = engine_->GetIndex(root)->parent;
    }
    (void)r;
    engine_->Traverse(root, true, [this](uint32_t i) { engine_->GetIndex(i)->kept = true; });
}

// Has an effect only while the object is a root. Lower orders come first, so OverlapPoint prefers
// hits under higher ones.
void SceneObject::SetRootOrder(int order) const {
    VEMO_RECORD_OR();
    r->order = order;
}

#undef VEMO_RECORD_OR

}  // namespace vemo::engine
