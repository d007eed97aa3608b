#include "board/StrengthMarks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/BlockColor.h"
#include "core/BlockList.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"

namespace vemo::StrengthMarks {

namespace {

bool on = false;
constexpr const char* MarkName = "StrengthMark";

// The palette step (1..3) whose colour the cell shows; 0 when none is close.
int StepOf(const engine::Color& c) {
    int best = 0;
    float bestDistance = 0.02f;  // colours are set from the palette exactly
    for (int step = 1; step <= 3; ++step) {
        const engine::Color p = BlockColor::instance->ColorSelect(static_cast<Block>(step - 1));
        const float d = std::fabs(p.r - c.r) + std::fabs(p.g - c.g) + std::fabs(p.b - c.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = step;
        }
    }
    return best;
}

// The cell's mark: a child image the size of the cell, made the first time.
void ShowMark(engine::Engine& engine, engine::SceneObject cell, int step, float alpha) {
    engine::SceneObject mark = cell.FindChild(MarkName);
    if (!mark) {
        if (step == 0) {
            return;
        }
        mark = engine.CreateObject(MarkName, cell);
        mark.SetAnchoredPosition({0, 0});
        mark.SetSize(cell.Size());
        engine::Image& image = mark.AddImage();
        image.catchInput = false;
    }
    engine::Image* image = mark.GetImage();
    if (step == 0) {
        image->color.a = 0;
        return;
    }
    image->sprite = "Sprites/mark" + std::to_string(step);
    image->color = {1, 1, 1, alpha};
}

}  // namespace

bool On() {
    return on;
}

void Load() {
    on = SecurePlayerPrefs::GetInt(Key, 0) == 1;
}

void Set(bool value) {
    on = value;
    SecurePlayerPrefs::SetInt(Key, value ? 1 : 0);
}

void Refresh(engine::Engine& engine) {
    if (BlockList::instance == nullptr || BlockColor::instance == nullptr) {
        return;
    }
    auto markCell = [&](engine::ObjectHandle handle) {
        const engine::SceneObject cell(&engine, handle);
        const engine::Image* image = cell.GetImage();
        if (image == nullptr) {
            return;
        }
        // Translucent blocks keep their marks solid: a dot must read on
        // whatever lies under the block.
        ShowMark(engine, cell, on ? StepOf(image->color) : 0, image->color.a > 0.05f ? 1.0f : 0.0f);
    };
    for (const BlockData& block : BlockList::instance->blockList) {
        for (const SingleBlockData& cell : block.singleBlockList) {
            markCell(cell.blockObject);
        }
        for (const SingleBlockData& cell : block.shadowBlockList) {
            markCell(cell.blockObject);
        }
    }
}

void RefreshBoard(engine::Engine& engine) {
    // Board cells with a preset strength show it in its palette colour.
    for (int r = VemoData::MapRowMin; r <= VemoData::MapRowMax; ++r) {
        for (int c = VemoData::MapColumnMin; c <= VemoData::MapColumnMax; ++c) {
            if (!VemoData::InGrid(r, c) || VemoData::MapShapeData[r][c] != 1) {
                continue;
            }
            const int preset = VemoData::MapDataInit[r][c];
            if (preset <= 0 && !on) {
                continue;
            }
            const engine::SceneObject cell =
                engine.Find("MapBG_" + std::to_string(r) + "_" + std::to_string(c));
            if (cell) {
                ShowMark(engine, cell, on && preset > 0 ? std::min(preset, 3) : 0, 1.0f);
            }
        }
    }
}

}  // namespace vemo::StrengthMarks
