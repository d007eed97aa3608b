// The parts a scene object can carry besides behaviours. They are plain data
// that game code reads and writes directly (obj.GetImage()->color = c); the
// engine reads them when it lays out, hit-tests and draws the frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectHandle.h"
#include "platform/engine/SceneObject.h"

namespace vemo::engine {

class Engine;

// A rectangle filled with a colour or a sprite tinted by it.
struct Image {
    Color color;
    std::string sprite;      // resource path ("Sprites/skin1"); empty: a plain rectangle
    bool catchInput = true;  // takes pointer presses
    float sliceBorder = 0;
};

struct Text {
    std::string text;
    Color color{0, 0, 0, 1};
    float fontSize = 40;
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = false;
    bool bold = false;
    std::string language = "en";  // picks the font that has the glyphs
};

// Alpha multiplies into everything drawn at and below the group's object;
// with input off, nothing at or below it takes presses (they reach whatever
// lies underneath instead).
struct UIGroup {
    float alpha = 1;
    bool input = true;
};

// What a button press runs: the named operation on a target object. The
// argument is either a text or an object (the button itself for level
// buttons).
struct OperationArgument {
    std::string text;
    ObjectHandle object;

    static OperationArgument Text(std::string value) { return {std::move(value), {}}; }
    static OperationArgument Object(const SceneObject& value) { return {{}, value.Handle()}; }
};

struct ButtonBinding {
    ObjectHandle target;
    std::string operation;
    OperationArgument argument;
};

// Clicked by a press and a release over the same button. A disabled button
// still catches the press (nothing under it reacts) but runs nothing.
struct Button {
    bool enabled = true;
    std::vector<ButtonBinding> onClick;
    // Bound by code; run after the bindings.
    std::vector<std::function<void()>> listeners;

    // Binds a click to a named operation of `target` (a level button passes
    // itself: button.Bind(grid, "OnClickLevel", OperationArgument::Object(self))).
    void Bind(const SceneObject& target, std::string operation, OperationArgument argument = {}) {
        onClick.push_back({target.Handle(), std::move(operation), std::move(argument)});
    }
};

// Places the active children in rows of `columns` cells from the top-left
// corner: cell i at column i % columns, row i / columns.
struct GridLayout {
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Vector2 padding{0, 0};  // left and top
    int columns = 1;
};

// A viewport whose first child (the content) scrolls with drags: a drag that
// starts on a button inside it scrolls instead of clicking. The content's
// anchored position runs from 0 (its top at the viewport's top) to its
// height beyond the viewport's; with `clip`, nothing of it shows outside.
struct ScrollView {
    bool vertical = true;
    bool horizontal = false;
    bool clip = true;
};

// The view of the canvas. It always shows the whole reference canvas; its
// background colour fills whatever nothing else covers.
struct Camera {
    Color background{0, 0, 0, 1};

    // Canvas pixels (top-left origin, y down) to world units and back; z is 0.
    static Vector3 ScreenToWorld(Vector2 screen) { return Vector3(coords::CanvasToWorld(screen)); }
    static Vector2 WorldToScreen(Vector3 world) { return coords::WorldToCanvas(world.xy()); }
};

// A 2-D box on a named layer for point queries. Size zero means "the
// object's rectangle"; the offset moves the box's top-left corner from the
// object's pivot, canvas units, y up.
struct BoxCollider {
    std::string layer = "Default";
    Vector2 size{0, 0};
    Vector2 offset{0, 0};
    int layerBit = 0;  // filled in by the engine
};

// Particles born inside the object's rectangle, moving with a velocity and
// fading out over their life; enough for falling stars and sparkles.
struct ParticleSystem {
    struct Particle {
        Vector2 position;  // canvas units relative to the object's pivot, y up
        Vector2 velocity;
        float age = 0, life = 1, size = 10, rotation = 0, spin = 0;
        Color color;
    };

    // Settings.
    std::string sprite;
    Color startColor;
    float rate = 10;  // particles per second while playing
    float lifeMin = 1, lifeMax = 2;
    float sizeMin = 10, sizeMax = 20;
    Vector2 velocityMin{0, -100}, velocityMax{0, -200};
    float spinMax = 0;  // degrees per second, either way
    int maxParticles = 200;
    bool playOnAwake = true;
    bool fadeOut = true;

    // State.
    bool playing = false;
    float spawnDebt = 0;
    std::vector<Particle> particles;

    void Play() { playing = true; }
    // Stops emitting; live particles finish their lives.
    void Stop() { playing = false; }
    bool IsPlaying() const { return playing; }
    bool IsAlive() const { return playing || !particles.empty(); }
};

// A sound on an object, over the back end's sound calls.
class AudioSource {
public:
    std::string clip;  // resource path ("audio/bgm")
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    // A second voice that does not stop the source's own; the source's volume
    // multiplies `volumeScale`.
    void PlayOneShot(const std::string& clipPath, float volumeScale = 1);
    bool IsPlaying() const;

private:
    friend class Engine;
    friend class SceneObject;
    Engine* engine_ = nullptr;
    VoiceId voice_ = -1;
};

}  // namespace vemo::engine
