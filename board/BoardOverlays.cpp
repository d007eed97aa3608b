/*
 * Puts names, numbers and skin sprites on the scene objects below or at each behaviour's own
 * object. The two grid overlays share ShowGrid and differ just in the grid they hand it. The two
 * skin behaviours share PutSkin, which takes the number from CurrentSkin and the path from
 * SkinSprite. A living SkinReading changes where CurrentSkin gets its answer, through the
 * file-wide pointer scopedSkin.
 */
#include "board/BoardOverlays.h"

#include <filesystem>
#include <map>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

namespace vemo {

using engine::ComponentKind;
using engine::SceneObject;

void SetName::Awake() {
    const auto images = Object().FindInChildren(ComponentKind::Image);
    // The smaller count wins, so surplus images keep their names and missing ones are no error.
    // Index 25 gives 25 / 12 = 2 and 25 % 12 = 1, so "MapOutline_2_1".
    const size_t count = std::min<size_t>(images.size(), VemoData::Row * VemoData::Column);
    for (size_t i = 0; i < count; ++i) {
        images[i].SetName("MapOutline_" + std::to_string(i / VemoData::Column) + "_" +
                          std::to_string(i % VemoData::Column));
    }
}

namespace {
void ShowGrid(SceneObject root, const VemoData::Grid& grid) {
    const auto texts = root.FindInChildren(ComponentKind::Text);
    const size_t count = std::min<size_t>(texts.size(), VemoData::Row * VemoData::Column);
    for (size_t i = 0; i < count; ++i) {
        texts[i].GetText()->text = std::to_string(grid[i / VemoData::Column][i % VemoData::Column]);
    }
}
}  // namespace

void MapDataOverlay::Update(float) {
    ShowGrid(Object(), VemoData::MapData);
}

void MapShapeOverlay::Update(float) {
    ShowGrid(Object(), VemoData::MapShapeData);
}

namespace {
// Points into the innermost living SkinReading, or is null when there is none.
const int* scopedSkin = nullptr;
}  // namespace

// Reads the store itself instead of asking CurrentSkin, so a nested reading gets the stored number
// and not the outer one's.
SkinReading::SkinReading() : skin_(SecurePlayerPrefs::GetInt(VemoData::Skin, 10)) {
    previous_ = scopedSkin;
    scopedSkin = &skin_;
}

// Puts the outer reading back. This works only when readings end in the reverse order of their
// making, as locals in nested scopes do.
SkinReading::~SkinReading() {
    scopedSkin = previous_;
}

int CurrentSkin() {
    return scopedSkin != nullptr ? *scopedSkin : SecurePlayerPrefs::GetInt(VemoData::Skin, 10);
}

std::string SkinSprite(const std::string& prefix, int skin) {
    // Remembers misses as well as hits, so a sprite file added later under the same root stays
    // unknown until the program restarts. The root is part of the key because the same path may
    // exist under one root and not another.
    static std::map<std::string, bool> known;
    const std::string path = prefix + std::to_string(skin);
    const std::string key = engine::Resources::Root().string() + "|" + path;
    auto it = known.find(key);
    if (it == known.end()) {
        const auto file = engine::Resources::Resolve(path, ".png");
        std::error_code ec;
        // The error_code overload does not throw; a file that cannot be examined counts as absent.
        it = known.emplace(key, file && std::filesystem::is_regular_file(*file, ec)).first;
    }
    return it->second ? path : std::string();
}

namespace {
void PutSkin(SceneObject object, const std::string& prefix) {
    engine::Image* image = object.GetImage();
    if (image == nullptr) {
        return;
    }
    const std::string sprite = SkinSprite(prefix, CurrentSkin());
    if (!sprite.empty()) {
        image->sprite = sprite;
    }
}
}  // namespace

void SelectSkin::Awake() {
    PutSkin(Object(), "Sprites/skin");
}

void SelectSkinOutline::Awake() {
    PutSkin(Object(), "Sprites/skinoutline");
}

}  // namespace vemo
