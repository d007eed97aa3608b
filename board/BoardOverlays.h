// Small behaviours of the board's layout: `setName` names the 240 outline
// cells, `MapData` and `MapShape` are diagnostic overlays that print a grid
// in 240 texts, and `SelectSkin` / `SelectSkinOutline` put the player's
// block skin on a cell image.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

class SetName : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<SetName>&) {}
    // Names the images below the object "MapOutline_<row>_<column>",
    // row-major over the 20 x 12 grid. Done when the object is created so
    // the names are in place before the board build looks them up.
    void Awake() override;
};

// Once per frame the i-th text below the object shows the grid value at
// row i / 12, column i % 12.
class MapDataOverlay : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<MapDataOverlay>&) {}
    void Update(float dt) override;
};

class MapShapeOverlay : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<MapShapeOverlay>&) {}
    void Update(float dt) override;
};

// "Sprites/skin<N>" (or "Sprites/skinoutline<N>") for the stored "Skin"
// (default 10); a number without a sprite leaves the image as it is.
class SelectSkin : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<SelectSkin>&) {}
    void Awake() override;
};

class SelectSkinOutline : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<SelectSkinOutline>&) {}
    void Awake() override;
};

// The stored skin number ("Skin", default 10).
int CurrentSkin();
// While one lives, CurrentSkin answers the number read when it was made, so
// a board build reads the store once rather than once per cell.
class SkinReading {
public:
    SkinReading();
    ~SkinReading();
    SkinReading(const SkinReading&) = delete;
    SkinReading& operator=(const SkinReading&) = delete;

private:
    int skin_;
    const int* previous_;
};
// The sprite path for a skin, or empty when the content has no such sprite.
std::string SkinSprite(const std::string& prefix, int skin);

}  // namespace vemo
