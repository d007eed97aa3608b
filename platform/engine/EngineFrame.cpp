// The frame's input routing, layout, particles and draw list.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/ContentLimits.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ReadingOrder.h"
#include "platform/engine/Utf8.h"

namespace vemo::engine {

namespace {
// Radians to degrees, about 57.3. DrawNode multiplies the result of atan2 by this, so the angle
// handed to PlaceCommand is in degrees.
constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;
}

// ---- Hit-testing and input ---------------------------------------------------

void Engine::HitNode(uint32_t index, const Affine& parent, Vector2 point, bool& found,
                     uint32_t& hit) const {
    // Walks the subtree in the order DrawNode draws it, node first and then its children, and lets
    // a later hit overwrite an earlier one, so the topmost catcher wins. A group with input off
    // removes its whole subtree from the search, not just itself.
    const Record& r = *GetIndex(index);
    if (!r.active || r.dying || (r.group && !r.group->input)) {
        return;
    }
    const Affine world = parent.Then(LocalAffine(r));
    bool inside = false;
    Affine inv;
    // A transform that cannot be inverted, such as a zero scale, leaves inside false. The node
    // then catches nothing, but its children are still tried unless it is a clipping scroll view.
    if (world.Invert(inv)) {
        const Vector2 local = inv.Apply(point);
        // The local origin is the top left corner and y grows upwards, so a rectangle 100 high
        // covers y from 0 down to -100.
        inside = local.x >= 0 && local.x <= r.size.x && local.y <= 0 && local.y >= -r.size.y;
    }
    if (inside && r.image && r.image->catchInput) {
        found = true;
        hit = index;  // later in drawing order: on top
    }
    if (r.scroll && r.scroll->clip && !inside) {
        return;  // what scrolled out of the viewport takes no presses
    }
    for (uint32_t child : r.children) {
        HitNode(child, world, point, found, hit);
    }
}

SceneObject Engine::HitTest(Vector2 canvas) const {
    bool found = false;
    uint32_t hit = None;
    // Canvas y grows downwards and scene y upwards, so the canvas point (100, 50) is tested as
    // (100, -50).
    const Vector2 up{canvas.x, -canvas.y};
    for (uint32_t root : RootsInOrder()) {
        HitNode(root, Affine{}, up, found, hit);
    }
    return found ? ObjectOf(hit) : SceneObject();
}

void Engine::ProcessInput() {
    // Fresh back-end events come first, then those queued in events_. The queue is emptied before
    // anything is dispatched, so an event appended to it by a handler during the loop waits for
    // the next call.
    polled_.clear();
    backend_.PollEvents(polled_);
    polled_.insert(polled_.end(), events_.begin(), events_.end());
    events_.clear();
    // Sampled once for the whole batch: a handler that starts or stops text input in the loop
    // below does not change how the remaining events are routed. An owner that has died is
    // forgotten here.
    const bool typing = IsAlive(textOwner_);
    if (!typing) {
        textOwner_ = {};
    }
    for (const InputEvent& e : polled_) {
        // While someone types, TypedEdit gets first refusal. What it takes does not reach keys_ or
        // backKeyDown_, so typing Return does not also press the focused button and Back cancels
        // the edit instead.
        if (typing && TypedEdit(e)) {
            continue;
        }
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                focusRing_ = false;  // the player went back to the pointer
                DeliverPointer(e);
                break;
            case InputEvent::Type::PointerMove:
            case InputEvent::Type::PointerUp:
                DeliverPointer(e);
                break;
            case InputEvent::Type::Back:
                backKeyDown_ = true;
                break;
            case InputEvent::Type::Wheel:
                DeliverWheel(e);
                break;
            case InputEvent::Type::Key:
                keys_.push_back({e.key, false});
                break;
            case InputEvent::Type::FocusLost:
            case InputEvent::Type::FocusGained:
                SetFocus(e.type == InputEvent::Type::FocusGained);
                break;
            case InputEvent::Type::Quit:
                quitRequested_ = true;
                break;
            case InputEvent::Type::Text:
                break;  // nobody is typing
        }
    }
}

bool Engine::TypedEdit(const InputEvent& e) {
    using Kind = TextEdit::Kind;
    // True means the event is used up. Key events return true even when they add no edit, which
    // keeps shortcuts and focus moves quiet during typing; pointer, wheel, focus and quit events
    // go on to the normal switch.
    switch (e.type) {
        case InputEvent::Type::Text:
            textEdits_.push_back({Kind::Insert, e.text});
            return true;
        case InputEvent::Type::Back:
            textEdits_.push_back({Kind::Cancel, {}});
            return true;
        case InputEvent::Type::Key:
            if (e.key.key == Key::Backspace) {
                textEdits_.push_back({Kind::Erase, {}});
            } else if (e.key.key == Key::Return) {
                textEdits_.push_back({Kind::Submit, {}});
            }
            return true;  // letters arrive as text too; other keys wait
        default:
            return false;
    }
}

void Engine::StartTextInput(SceneObject owner) {
    // A null owner leaves nobody typing.
    textOwner_ = owner ? owner.Handle() : ObjectHandle{};
}

void Engine::StopTextInput(SceneObject owner) {
    // Only the current owner can end the input. A late call from a previous owner would otherwise
    // cut off the object that took over and throw away its pending edits.
    if (owner && textOwner_ == owner.Handle()) {
        textOwner_ = {};
        textEdits_.clear();
    }
}

bool Engine::OwnsTextInput(SceneObject owner) const {
    // The liveness test matters because the stored handle can outlast its object until the next
    // ProcessInput clears it.
    return owner && textOwner_ == owner.Handle() && IsAlive(textOwner_);
}

void Engine::SetFocus(bool focus) {
    // A repeated report of the same state is dropped, so the hooks run once per change.
    if (focus == hasFocus_) {
        return;
    }
    hasFocus_ = focus;
    // Iterates over a copy because a hook may add or remove behaviours. The copy holds plain
    // pointers, so each one is checked again just before its call: an earlier hook may have
    // destroyed it or deactivated its object.
    const std::vector<Behaviour*> all = behaviours_;
    for (Behaviour* b : all) {
        if (!b->destroyed_ && IsAlive(b->self_) && ActiveInHierarchy(b->self_.index)) {
            Guard(b, "OnApplicationFocus", [b, focus] { b->OnApplicationFocus(focus); });
        }
    }
}

void Engine::DeliverWheel(const InputEvent& e) {
    // The list under the pointer scrolls, unless something above it takes
    // presses there (a dialog over the list, for one).
    const SceneObject hit = HitTest({e.x, e.y});
    // Climbs from the topmost hit through its parents to the nearest scroll view. A hit outside
    // the list has other ancestors, so the list beneath it stays still.
    for (uint32_t i = hit ? hit.Handle().index : None; i != None; i = GetIndex(i)->parent) {
        if (GetIndex(i)->scroll) {
            const float d = e.wheel * WheelStep;
            // The same step goes to both axes and ScrollBy applies it to those the view enables. A
            // positive step moves the content back towards its start on either axis.
            ScrollBy(i, {d, d});
            return;
        }
    }
}

void Engine::DeliverPointer(const InputEvent& e) {
    const Vector2 position{e.x, e.y};
    auto handlerOf = [this](SceneObject hit) { return PointerHandlerOf(hit); };
    using Hook = void (PointerHandler::*)(const PointerEvent&);
    // Calls one hook on the pointer behaviours of the object that took the press. The handler is
    // looked up again for each hook, since the one before may have destroyed it; with no live
    // handler the event is dropped.
    auto deliver = [this](Hook hook, const char* name, const PointerEvent& event) {
        Record* r = Get(pointer_.handler);
        if (r == nullptr || r->dying) {
            return;
        }
        // Those it had when the event came (the list only grows while the
        // frame runs), by position.
        const size_t had = r->behaviours.size();
        for (size_t i = 0; i < had; ++i) {
            Behaviour* b = r->behaviours[i];
            if (b->pointer_ != nullptr && !b->destroyed_) {
                PointerHandler* p = b->pointer_;
                Guard(b, name, [p, hook, &event] { (p->*hook)(event); });
            }
        }
    };

    switch (e.type) {
        case InputEvent::Type::PointerDown: {
            if (pointer_.down) {
                return;  // one pointer: a second finger is ignored
            }
            const SceneObject hit = HitTest(position);
            // Starting from a blank Pointer drops the drag and scroll state of the last press. It
            // counts as down even when nothing was hit, so a second finger is still ignored and
            // the release still reaches OnAnyPointerUp.
            pointer_ = Pointer{};
            pointer_.down = true;
            pointer_.target = hit.Handle();
            pointer_.handler = handlerOf(hit);
            pointer_.pressPosition = pointer_.position = position;
            pointer_.kind = e.pointer;
            const PointerEvent event{hit, position, position, e.pointer};
            deliver(&PointerHandler::OnPointerDown, "OnPointerDown", event);
            break;
        }
        case InputEvent::Type::PointerMove: {
            // Movement without a press is ignored, so there are no hover events.
            if (!pointer_.down) {
                return;
            }
            // Saved before the position is overwritten, because a running scroll moves by the step
            // since the last event.
            const Vector2 previous = pointer_.position;
            pointer_.position = position;
            const PointerEvent event{SceneObject(this, pointer_.target), position,
                                     pointer_.pressPosition, pointer_.kind};
            if (!pointer_.dragging) {
                const float dx = position.x - pointer_.pressPosition.x;
                const float dy = position.y - pointer_.pressPosition.y;
                // Measured from the press point, not from the last move, so slow movement adds up.
                // Once dragging is set the distance is not tested again, and coming back to the
                // press point continues the drag.
                if (std::hypot(dx, dy) < DragThreshold) {
                    return;
                }
                pointer_.dragging = true;
                // A scroll view above the pressed object takes the drag from
                // a plain button (which then does not click), not from a
                // behaviour that handles drags itself.
                const Record* h = Get(pointer_.handler);
                // Having a pointer behaviour on the handler is enough to count as handling drags,
                // whether or not that behaviour does anything in its drag hooks.
                bool handlesDrag = false;
                if (h != nullptr && !h->dying) {
                    for (const Behaviour* b : h->behaviours) {
                        handlesDrag = handlesDrag || b->pointer_ != nullptr;
                    }
                }
                const Record* t = Get(pointer_.target);
                // The search starts at the pressed object itself and climbs its parents. If the
                // handler takes drags, the loop condition fails at once and no scroll view is
                // considered.
                for (uint32_t i = (t && !t->dying) ? pointer_.target.index : None;
                     i != None && !handlesDrag; i = GetIndex(i)->parent) {
                    if (GetIndex(i)->scroll) {
                        pointer_.scroll = HandleOf(i);
                        // Without a handler the rest of this press sends no drag, up or end-drag
                        // hook, and the release finds no button to click.
                        pointer_.handler = {};
                        // The press started before the threshold was passed.
                        ScrollBy(i, {position.x - pointer_.pressPosition.x,
                                     position.y - pointer_.pressPosition.y});
                        return;
                    }
                }
                // Execution goes on from here, so the move that begins a drag also sends OnDrag
                // with the same event.
                deliver(&PointerHandler::OnBeginDrag, "OnBeginDrag", event);
            }
            if (!pointer_.scroll.IsNull()) {
                // If the scroll view dies in mid-drag the moves are swallowed; they are not handed
                // back to the button.
                if (IsAlive(pointer_.scroll)) {
                    ScrollBy(pointer_.scroll.index,
                             {position.x - previous.x, position.y - previous.y});
                }
                return;
            }
            deliver(&PointerHandler::OnDrag, "OnDrag", event);
            break;
        }
        case InputEvent::Type::PointerUp: {
            if (!pointer_.down) {
                return;
            }
            pointer_.position = position;
            // The later steps use this copy of the press. The live state is cleared only at the
            // end, because deliver still needs its handler for OnPointerUp and OnEndDrag.
            const Pointer pressed = pointer_;
            const PointerEvent event{SceneObject(this, pressed.target), position,
                                     pressed.pressPosition, pressed.kind};
            // The release order is fixed: OnAnyPointerUp to the active behaviours, then
            // OnPointerUp to the handler, then the click, then OnEndDrag. The list is copied
            // because these hooks may change it.
            const std::vector<Behaviour*> all = behaviours_;
            for (Behaviour* b : all) {
                if (!b->destroyed_ && IsAlive(b->self_) && ActiveInHierarchy(b->self_.index)) {
                    Guard(b, "OnAnyPointerUp", [b, &event] { b->OnAnyPointerUp(event); });
                }
            }
            deliver(&PointerHandler::OnPointerUp, "OnPointerUp", event);
            // A click: released over the object that took the press.
            const Record* r = Get(pressed.handler);
            // Tested after OnPointerUp has run, since that hook may have destroyed or disabled the
            // button. Handlers are compared rather than hit objects, so pressing a label and
            // releasing on the icon of the same button still clicks. A drag that no scroll view
            // took over does not cancel the click.
            if (r != nullptr && !r->dying && r->button && r->button->enabled &&
                handlerOf(HitTest(position)) == pressed.handler) {
                RunClick(pressed.handler.index);
            }
            if (pressed.dragging) {
                deliver(&PointerHandler::OnEndDrag, "OnEndDrag", event);
            }
            pointer_ = Pointer{};
            break;
        }
        default:
            break;
    }
}

ObjectHandle Engine::PointerHandlerOf(SceneObject hit) const {
    // Finds the nearest object, starting with the hit itself, that has a button, a scroll view or
    // a pointer behaviour. A disabled button counts too, so it holds on to the press instead of
    // passing it to its parent.
    for (uint32_t i = hit ? hit.Handle().index : None; i != None; i = GetIndex(i)->parent) {
        const Record& r = *GetIndex(i);
        if (r.button || r.scroll) {
            return HandleOf(i);
        }
        for (const Behaviour* b : r.behaviours) {
            if (b->pointer_ != nullptr) {
                return HandleOf(i);
            }
        }
    }
    return {};
}

void Engine::RunClick(uint32_t index) {
    const Record* r = GetIndex(index);
    const SceneObject buttonObject = ObjectOf(index);
    // Both lists are copied because an operation or listener may change the button's own lists or
    // destroy it. The caller must make sure that the object has a button.
    const std::vector<ButtonBinding> bindings = r->button->onClick;
    const auto listeners = r->button->listeners;
    for (const ButtonBinding& binding : bindings) {
        SceneObject target(this, binding.target);
        if (!target) {
            Log("button \"" + buttonObject.Name() + "\": the target of \"" + binding.operation +
                "\" is gone");
            // A binding that cannot run is logged and skipped; the remaining bindings and the
            // listeners still run.
            continue;
        }
        if (Send(target, binding.operation, binding.argument) == 0) {
            Log("button \"" + buttonObject.Name() + "\": \"" + target.Name() +
                "\" has no operation \"" + binding.operation + "\"");
        }
    }
    for (const auto& listener : listeners) {
        Guard(nullptr, "a click listener of \"" + buttonObject.Name() + "\"", listener);
    }
}

// ---- Keys and focus ----------------------------------------------------------

bool Engine::KeyDown(const KeyPress& press) const {
    // Looks without consuming, so several callers can see the same press until one of them uses
    // TakeKey.
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const FrameKey& k) { return !k.taken && k.press == press; });
}

bool Engine::TakeKey(const KeyPress& press) {
    // Marks one matching entry. The same key pressed twice in a frame makes two entries and can be
    // taken twice. StepFocus skips what was taken here.
    for (FrameKey& k : keys_) {
        if (!k.taken && k.press == press) {
            k.taken = true;
            return true;
        }
    }
    return false;
}

void Engine::SetFocused(SceneObject object) {
    focused_ = object ? object.Handle() : ObjectHandle{};
}

void Engine::SetFocusLeaders(SceneObject owner, std::function<std::vector<SceneObject>()> leaders) {
    // The callback is tied to the owner's life: FocusOrder does not call it once the owner is
    // gone, and StepFocus then drops it.
    focusLeaderOwner_ = owner.Handle();
    focusLeaders_ = std::move(leaders);
}

bool Engine::Reachable(uint32_t index) const {
    // A press at the middle of the button would reach it: it is active, not
    // under a hidden group, and no dialog covers it.
    const Record& r = *GetIndex(index);
    if (r.dying || !r.button || !r.button->enabled || !ActiveInHierarchy(index)) {
        return false;
    }
    const CanvasRect box = ObjectOf(index).CanvasBounds();
    // An empty rectangle has no middle that a press could land on.
    if (box.width <= 0 || box.height <= 0) {
        return false;
    }
    const SceneObject hit = HitTest({box.x + box.width / 2, box.y + box.height / 2});
    // Comparing handlers lets a label drawn over the middle count as the button, while a dialog or
    // a nested button there resolves to another handler and makes this one unreachable.
    return PointerHandlerOf(hit) == HandleOf(index);
}

std::vector<SceneObject> Engine::HiddenButtons(SceneObject within) const {
    // Collects enabled, visible buttons whose middle is covered by something with another handler.
    // These are the ones a player can see but not press there. A null argument searches from the
    // roots.
    std::vector<SceneObject> hidden;
    const auto seen = [this](uint32_t index) {
        float alpha = 1;
        for (uint32_t i = index; i != None; i = GetIndex(i)->parent) {
            if (const UIGroup* g = GetIndex(i)->group.get()) {
                // Group alphas multiply up the tree, as they do in DrawNode: 0.5 above 0.01 gives
                // 0.005, which counts as unseen, so a faded-out button is not reported.
                alpha *= g->alpha;
            }
        }
        return alpha > 0.01f;
    };
    const auto check = [&](uint32_t i) {
        const Record& r = *GetIndex(i);
        if (!r.button || !r.button->enabled || r.dying || !ActiveInHierarchy(i) || !seen(i)) {
            return;
        }
        const CanvasRect box = ObjectOf(i).CanvasBounds();
        if (box.width <= 0 || box.height <= 0) {
            return;
        }
        const SceneObject hit = HitTest({box.x + box.width / 2, box.y + box.height / 2});
        if (PointerHandlerOf(hit) != HandleOf(i)) {
            hidden.push_back(ObjectOf(i));
        }
    };
    if (within) {
        Traverse(within.Handle().index, false, check);
    } else {
        for (uint32_t root : SortedRoots()) {
            Traverse(root, false, check);
        }
    }
    return hidden;
}

std::vector<SceneObject> Engine::FocusOrder() const {
    std::vector<SceneObject> order;
    // Leaders come before the buttons, in the order the callback gives them. They need only be
    // active; they are not tested with Reachable and need not have a button.
    if (focusLeaders_ && IsAlive(focusLeaderOwner_)) {
        for (const SceneObject& leader : focusLeaders_()) {
            if (leader && leader.ActiveInHierarchy()) {
                order.push_back(leader);
            }
        }
    }
    // The two vectors run in parallel: ReadingOrder gives indices into boxes, which then pick from
    // buttons. Pushing to one without the other would mix up the objects.
    std::vector<CanvasRect> boxes;
    std::vector<SceneObject> buttons;
    for (uint32_t root : RootsInOrder()) {
        Traverse(root, false, [&](uint32_t i) {
            if (GetIndex(i)->button && Reachable(i)) {
                boxes.push_back(ObjectOf(i).CanvasBounds());
                buttons.push_back(ObjectOf(i));
            }
        });
    }
    for (size_t i : ReadingOrder(boxes)) {
        order.push_back(buttons[i]);
    }
    return order;
}

bool Engine::Click(SceneObject button) {
    // Goes through the same test as the focus order, so a disabled or covered button refuses a
    // click from code or keyboard. No pointer hooks are sent.
    if (!button || !Reachable(button.Handle().index)) {
        return false;
    }
    RunClick(button.Handle().index);
    return true;
}

void Engine::StepFocus() {
    if (!focusLeaders_ || !IsAlive(focusLeaderOwner_)) {
        focusLeaders_ = nullptr;
    }
    // FocusOrder hit-tests the buttons, so it is built only in frames that have an untaken key.
    bool any = false;
    for (const FrameKey& k : keys_) {
        any = any || !k.taken;
    }
    if (!any) {
        return;
    }
    const std::vector<SceneObject> order = FocusOrder();
    auto at = std::find(order.begin(), order.end(), Focused());
    // False when the focused object has died, been covered or was never set. Tab and the arrows
    // then enter the order from an end instead of moving on from the old place.
    const bool onOrder = at != order.end() && IsAlive(focused_);
    for (FrameKey& k : keys_) {
        // Skipped keys stay untaken, as do those that match no branch below. Tab and the arrows
        // are taken even when there is nothing to focus.
        if (k.taken || k.press.ctrl) {
            continue;
        }
        const Key key = k.press.key;
        if (key == Key::Tab) {
            k.taken = true;
            focusRing_ = true;
            if (order.empty()) {
                continue;
            }
            size_t next = 0;
            if (onOrder) {
                // Wraps at both ends. With five entries, Tab from index 4 gives 5 % 5 = 0, and
                // Shift+Tab from index 0 gives (0 + 5 - 1) % 5 = 4. Adding the size first keeps
                // the unsigned value from going below zero.
                const size_t i = static_cast<size_t>(at - order.begin());
                next =
                    k.press.shift ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
            } else if (k.press.shift) {
                next = order.size() - 1;
            }
            focused_ = order[next].Handle();
            return;  // one move a frame; the next key reads the new order
        }
        if (key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right) {
            k.taken = true;
            focusRing_ = true;
            if (order.empty()) {
                continue;
            }
            if (!onOrder) {
                focused_ = order.front().Handle();
                return;
            }
            const CanvasRect from = Focused().CanvasBounds();
            const Vector2 c{from.x + from.width / 2, from.y + from.height / 2};
            float best = 1e30f;
            SceneObject chosen;
            for (const SceneObject& o : order) {
                if (o == Focused()) {
                    continue;
                }
                const CanvasRect b = o.CanvasBounds();
                const float dx = b.x + b.width / 2 - c.x;
                const float dy = b.y + b.height / 2 - c.y;
                float along = 0, across = 0;
                // Splits the offset between centres into distance in the arrow's direction and
                // distance to the side. Canvas y grows downwards, so Up is negative dy.
                switch (key) {
                    case Key::Up:
                        along = -dy;
                        across = dx;
                        break;
                    case Key::Down:
                        along = dy;
                        across = dx;
                        break;
                    case Key::Left:
                        along = -dx;
                        across = dy;
                        break;
                    default:
                        along = dx;
                        across = dy;
                        break;
                }
                // A candidate must lie more than one unit ahead, so objects in the same row or
                // column are not reached by an arrow at right angles to it.
                if (along <= 1) {
                    continue;
                }
                // Sideways distance counts double, which favours what lies straight ahead. Going
                // right, an object at (100, 40) scores 180 and one at (150, 0) scores 150, so the
                // farther one is chosen. On a tie the earlier in the order stays.
                const float score = along + 2 * std::fabs(across);
                if (score < best) {
                    best = score;
                    chosen = o;
                }
            }
            if (chosen) {
                focused_ = chosen.Handle();
            }
            return;
        }
        if ((key == Key::Return || key == Key::Space) && !k.press.shift) {
            k.taken = true;
            focusRing_ = true;
            // A focused leader may have no button, hence the test. The key is taken either way,
            // and with nothing valid focused it just shows the ring.
            if (onOrder && GetIndex(focused_.index)->button) {
                Click(Focused());
            }
            return;
        }
    }
}

// ---- Layout ------------------------------------------------------------------

void Engine::LayoutNode(uint32_t index) {
    Record& r = *GetIndex(index);
    if (!r.active || r.dying) {
        return;
    }
    // A grid overwrites the position and size of its active children on each pass, so values set
    // on them by hand do not last. This happens before the recursion, so a nested grid's node
    // already has its final size.
    if (r.grid) {
        const GridLayout& g = *r.grid;
        const int columns = std::max(1, g.columns);
        int n = 0;
        for (uint32_t c : r.children) {
            Record& child = *GetIndex(c);
            if (!child.active || child.dying) {
                continue;
            }
            // Inactive children do not advance n, so they leave no gaps. With 3 columns, cells of
            // 100, spacing 10 and padding 20, the fifth active child (n = 4) lands in column 1,
            // row 1, at x 130 and y -130.
            const int col = n % columns, row = n / columns;
            child.anchored.x = g.padding.x + static_cast<float>(col) * (g.cellSize.x + g.spacing.x);
            child.anchored.y =
                -(g.padding.y + static_cast<float>(row) * (g.cellSize.y + g.spacing.y));
            child.size = g.cellSize;
            ++n;
        }
    }
    for (uint32_t c : r.children) {
        LayoutNode(c);
    }
}

void Engine::Layout() {
    for (uint32_t root : roots_) {
        LayoutNode(root);
    }
}

// ---- Particles ---------------------------------------------------------------

void Engine::StepParticles(float dt) {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Record& r = *GetIndex(i);
        // A hidden system pauses, as it is not drawn either.
        if (!r.used || r.dying || !r.particles || !ActiveInHierarchy(i)) {
            continue;
        }
        ParticleSystem& p = *r.particles;
        // Living particles move and expire before new ones are born, so expired ones free their
        // room in the same step and newborns start at age 0.
        for (auto& particle : p.particles) {
            particle.age += dt;
            particle.position = particle.position + particle.velocity * dt;
            particle.rotation += particle.spin * dt;
        }
        std::erase_if(p.particles,
                      [](const ParticleSystem::Particle& q) { return q.age >= q.life; });
        if (!p.playing) {
            // A stopped system lets its living particles run out. Clearing the debt keeps a
            // restart from beginning with a leftover birth.
            p.spawnDebt = 0;
            continue;
        }
        // Whatever code sets, a system emits at most MaxParticleRate a second
        // and keeps at most MaxParticles alive; births that find no room are
        // dropped, not owed.
        const float rate = p.rate > 0 ? std::min(p.rate, limits::MaxParticleRate) : 0.0f;
        const int cap = std::clamp(p.maxParticles, 0, limits::MaxParticles);
        // A debt that is infinite or not a number would stay so through the additions below, so it
        // restarts from zero.
        p.spawnDebt = std::isfinite(p.spawnDebt) ? std::max(p.spawnDebt, 0.0f) : 0.0f;
        p.spawnDebt += rate * std::max(dt, 0.0f);
        // The debt carries fractions of a birth between frames. At 100 a second and a step of
        // 0.016 it grows by 1.6: one particle is born and 0.6 is kept for the next frame.
        const float due = std::floor(p.spawnDebt);
        p.spawnDebt -= due;
        const int room = std::max(cap - static_cast<int>(p.particles.size()), 0);
        // Compared as floats before the cast, because a very long step could make due too large
        // for an int.
        const int born = due < static_cast<float>(room) ? static_cast<int>(due) : room;
        for (int k = 0; k < born; ++k) {
            ParticleSystem::Particle q;
            q.position = {random_.Range(0.0f, r.size.x), -random_.Range(0.0f, r.size.y)};
            q.velocity = {random_.Range(p.velocityMin.x, p.velocityMax.x),
                          random_.Range(p.velocityMin.y, p.velocityMax.y)};
            // The lower bound keeps life above zero, which the fade in DrawNode divides by.
            q.life = std::max(0.01f, random_.Range(p.lifeMin, p.lifeMax));
            q.size = random_.Range(p.sizeMin, p.sizeMax);
            q.spin = p.spinMax > 0 ? random_.Range(-p.spinMax, p.spinMax) : 0;
            q.color = p.startColor;
            p.particles.push_back(q);
        }
    }
}

// ---- Draw list ---------------------------------------------------------------

namespace {
DrawCommand& NextCommand(DrawList& list, size_t& count) {
    // Hands out the next slot, reusing last frame's commands. A reused slot still holds its old
    // values, so the caller must set each field it relies on. The reference lasts only until the
    // next call, which may grow the vector.
    if (count == list.commands.size()) {
        list.commands.emplace_back();
    }
    return list.commands[count++];
}

// A reused command that becomes an image keeps nothing of the text it may
// have been: two images that draw alike compare equal, frame after frame.
void ClearTextFields(DrawCommand& c) {
    static const DrawCommand blank;
    c.text.clear();
    c.fontSize = blank.fontSize;
    c.align = blank.align;
    c.wrap = blank.wrap;
    c.bold = blank.bold;
    c.language = blank.language;
}

void PlaceCommand(DrawCommand& c, Vector2 pivotUp, float width, float height, float angleUp) {
    // Turns scene coordinates into canvas ones: y and the angle change sign because the y axis is
    // flipped. The rectangle's top left corner is also its turning point.
    c.x = pivotUp.x;
    c.y = -pivotUp.y;
    c.width = width;
    c.height = height;
    // Negating a zero angle would give -0, so it is written as plain zero.
    c.rotation = angleUp == 0 ? 0.0f : -angleUp;
    c.pivotX = c.x;
    c.pivotY = c.y;
}
}  // namespace

Engine::Clip Engine::Narrow(Clip clip, const CanvasRect& rect) {
    // Without a clip the rectangle is taken whole; otherwise the result is the overlap. A clip
    // over x 0 to 100 and a rectangle over 80 to 200 leave 80 to 100. If they do not meet, the
    // size is zero rather than negative, and nothing shows.
    if (!clip.on) {
        return {true, rect};
    }
    const float x0 = std::max(clip.rect.x, rect.x), y0 = std::max(clip.rect.y, rect.y);
    const float x1 = std::min(clip.rect.x + clip.rect.width, rect.x + rect.width);
    const float y1 = std::min(clip.rect.y + clip.rect.height, rect.y + rect.height);
    return {true, {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}};
}

void Engine::ScrollBy(uint32_t index, Vector2 canvasDelta) {
    const Record& view = *GetIndex(index);
    if (!view.scroll || view.children.empty()) {
        return;
    }
    // The first child is the content that moves; the view itself stays put.
    Record& content = *GetIndex(view.children.front());
    if (view.scroll->vertical) {
        // Canvas y grows downwards, anchored y upwards: a finger moving up
        // lifts the content.
        const float room = std::max(0.0f, content.size.y * content.scale.y - view.size.y);
        // With content 1000 high in a view of 600, room is 400. From 50, a finger moving up by 30
        // (delta -30) gives 80. Content shorter than the view has no room and stays at 0.
        content.anchored.y = std::clamp(content.anchored.y - canvasDelta.y, 0.0f, room);
    }
    if (view.scroll->horizontal) {
        const float room = std::max(0.0f, content.size.x * content.scale.x - view.size.x);
        // Mirrors the vertical case: content wider than the view shifts left, so x runs from -room
        // to 0.
        content.anchored.x = std::clamp(content.anchored.x + canvasDelta.x, -room, 0.0f);
    }
}

void Engine::DrawNode(uint32_t index, const Affine& parent, float alpha, Clip clip) {
    const Record& r = *GetIndex(index);
    if (!r.active || r.dying) {
        return;
    }
    if (r.group) {
        alpha *= r.group->alpha;
    }
    if (alpha <= 0) {
        return;  // nothing below a fully transparent group shows
    }
    const Affine world = parent.Then(LocalAffine(r));
    // An unturned node avoids hypot and atan2, so its angle is exactly 0, which the culling and
    // full-canvas tests below compare against.
    const bool turned = world.b != 0 || world.c != 0;
    const float sx = turned ? std::hypot(world.a, world.b) : std::fabs(world.a);
    const float sy = turned ? std::hypot(world.c, world.d) : std::fabs(world.d);
    const float angle = turned ? std::atan2(world.b, world.a) * RadToDeg : 0.0f;
    const Vector2 pivot{world.tx, world.ty};
    const float width = r.size.x * sx, height = r.size.y * sy;
    // Outside the clip of an enclosing scroll view: skipped whole (turned
    // rectangles are left to the back end's clip).
    const bool culled =
        clip.on && angle == 0 &&
        (pivot.x >= clip.rect.x + clip.rect.width || pivot.x + width <= clip.rect.x ||
         -pivot.y >= clip.rect.y + clip.rect.height || -pivot.y + height <= clip.rect.y);
    // Writes the fields even when no clip is on, since a reused command may hold the clip of an
    // earlier frame.
    const auto clipped = [&clip](DrawCommand& c) {
        c.clip = clip.on;
        c.clipX = clip.rect.x;
        c.clipY = clip.rect.y;
        c.clipWidth = clip.rect.width;
        c.clipHeight = clip.rect.height;
    };

    // Culling spares this node's own image and text. Its particles and children are still visited,
    // as they may lie outside its rectangle.
    if (!culled && r.image && r.image->color.a * alpha > 0 && width > 0 && height > 0) {
        const Image& img = *r.image;
        const Color color{img.color.r, img.color.g, img.color.b, img.color.a * alpha};
        // The shortcut needs an unclipped, unturned, fully opaque plain colour covering the
        // canvas. An image with a sprite is left out because its pixels may be transparent.
        if (!clip.on && img.sprite.empty() && color.a >= 1 && angle == 0 && pivot.x <= 0 &&
            pivot.y >= 0 && pivot.x + width >= coords::CanvasWidth &&
            pivot.y - height <= -coords::CanvasHeight) {
            drawCount_ = 0;  // an opaque full-canvas image hides everything before it
        }
        DrawCommand& c = NextCommand(frameList_, drawCount_);
        c.kind = DrawCommand::Kind::Image;
        PlaceCommand(c, pivot, width, height, angle);
        c.color = color;
        c.sprite = img.sprite;
        c.sliceBorder = img.sliceBorder;
        ClearTextFields(c);
        clipped(c);
    }
    if (!culled && r.text && r.text->color.a * alpha > 0 && !r.text->text.empty()) {
        const Text& t = *r.text;
        DrawCommand& c = NextCommand(frameList_, drawCount_);
        c.kind = DrawCommand::Kind::Text;
        PlaceCommand(c, pivot, width, height, angle);
        c.color = {t.color.r, t.color.g, t.color.b, t.color.a * alpha};
        // Removes what an image in this slot may have left behind, as ClearTextFields does the
        // other way round.
        c.sprite.clear();
        c.sliceBorder = 0;
        // A text past the limit is drawn cut, on a character boundary.
        c.text.assign(t.text, 0, Utf8Prefix(t.text, limits::MaxTextBytes));
        // The limit applies to the font size before the node's scale is multiplied in.
        c.fontSize = std::min(t.fontSize, limits::MaxFontSize) * sy;
        c.align = t.align;
        c.wrap = t.wrap;
        c.bold = t.bold;
        c.language = t.language;
        clipped(c);
    }
    if (r.particles) {
        const ParticleSystem& p = *r.particles;
        for (const auto& q : p.particles) {
            // Fades evenly over the lifetime: at age 0.5 of 2 the alpha factor is 0.75.
            const float fade = p.fadeOut ? 1.0f - q.age / q.life : 1.0f;
            const float a = q.color.a * alpha * fade;
            if (a <= 0) {
                continue;
            }
            DrawCommand& c = NextCommand(frameList_, drawCount_);
            c.kind = DrawCommand::Kind::Image;
            const Vector2 centre = world.Apply(q.position);
            const float size = q.size * sx;
            // The particle's position is its centre, while PlaceCommand wants the top left corner,
            // so half the size is taken off x and added to the upward y.
            PlaceCommand(c, {centre.x - size / 2, centre.y + size / 2}, size, size, 0);
            c.rotation = q.rotation;
            // Replaces the corner pivot from PlaceCommand, so that the particle spins about its
            // own middle.
            c.pivotX = c.x + size / 2;
            c.pivotY = c.y + size / 2;
            c.color = {q.color.r, q.color.g, q.color.b, a};
            c.sprite = p.sprite;
            c.sliceBorder = 0;
            ClearTextFields(c);
            clipped(c);
        }
    }
    // The narrowed clip is for the children alone; the view's own image was drawn with the outer
    // one.
    const Clip inner =
        (r.scroll && r.scroll->clip) ? Narrow(clip, ObjectOf(index).CanvasBounds()) : clip;
    for (uint32_t child : r.children) {
        DrawNode(child, world, alpha, inner);
    }
}

void Engine::BuildDrawList() {
    // Only the count is reset. The commands stay in the vector to be overwritten, which saves
    // allocating their strings again.
    drawCount_ = 0;
    // The main camera gives the clear colour.
    const SceneObject camera = MainCamera();
    frameList_.clear = camera ? camera.GetCamera()->background : Color{0, 0, 0, 1};
    for (uint32_t root : RootsInOrder()) {
        DrawNode(root, Affine{}, 1.0f, Clip{});
    }
    // Cuts off what is left of a longer previous frame. This must come before the ring is
    // appended, or the ring would land behind stale commands.
    frameList_.commands.resize(drawCount_);
    if (FocusRingShown()) {
        // The ring frames the focused object a little outside its rectangle,
        // over everything else.
        const CanvasRect box = Focused().CanvasBounds();
        DrawCommand ring;
        ring.kind = DrawCommand::Kind::Image;
        // Ten units outside on each side, so the width and height grow by twenty.
        ring.x = box.x - 10;
        ring.y = box.y - 10;
        ring.width = box.width + 20;
        ring.height = box.height + 20;
        ring.color = {1, 1, 1, 1};
        ring.sprite = "Sprites/focus_ring";
        ring.sliceBorder = 40;
        frameList_.commands.push_back(ring);
        ++drawCount_;
    }
}

// ---- Audio -------------------------------------------------------------------

SoundId Engine::Sound(const std::string& clip) {
    auto it = sounds_.find(clip);
    if (it != sounds_.end()) {
        return it->second;
    }
    const SoundId id = backend_.LoadSound(clip);
    if (id < 0) {
        Log("audio: cannot load \"" + clip + "\"");
    }
    // Failures are stored as well, so a clip that cannot be loaded is tried and logged once, not
    // on each play.
    sounds_.emplace(clip, id);
    return id;
}

VoiceId Engine::PlayAudio(const std::string& clip, float volume, bool loop) {
    if (clip.empty()) {
        // A negative voice means nothing is playing; AudioSource::Stop and IsPlaying test for it.
        return -1;
    }
    const SoundId sound = Sound(clip);
    return sound < 0 ? -1 : backend_.Play(sound, volume, loop);
}

void AudioSource::Play() {
    if (engine_ == nullptr) {
        return;
    }
    // A source tracks a single voice. Starting another without stopping the first would lose its
    // id, and a looping sound could then no longer be stopped through the source.
    Stop();
    voice_ = engine_->PlayAudio(clip, volume, loop);
}

void AudioSource::Stop() {
    if (engine_ != nullptr && voice_ >= 0) {
        engine_->backend_.Stop(voice_);
    }
    voice_ = -1;
}

void AudioSource::PlayOneShot(const std::string& clipPath, float volumeScale) {
    if (engine_ != nullptr) {
        // The voice is not kept, so Stop and IsPlaying do not cover it and the source's main sound
        // plays on. The volumes multiply: 0.5 with a scale of 0.8 plays at 0.4.
        engine_->PlayAudio(clipPath, volume * volumeScale, false);
    }
}

bool AudioSource::IsPlaying() const {
    return engine_ != nullptr && voice_ >= 0 && engine_->backend_.IsPlaying(voice_);
}

}  // namespace vemo::engine
