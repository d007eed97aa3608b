/*
 * Drives a self-playing board, the colours of the guide pictures and a finger image that follows
 * the pointer. AutoPlay is one timed coroutine: for each block record, Play starts two BlockMove
 * coroutines, one for the shadow and one for the block, and waits before it goes on to the next.
 * It ends by sending ClearEffect to the object named BlockBoard. The other two behaviours run on
 * their own; GuideColorSelect sets its colours only if both palettes are registered by the time
 * its Start runs.
 */
#include "board/AutoPlay.h"

#include "board/BlockColor.h"
#include "board/BlockController.h"
#include "board/BoardColoring.h"
#include "board/BoardHooks.h"
#include "board/BoardOverlays.h"
#include "board/BoardRules.h"
#include "board/LoaderBehaviour.h"
#include "board/MapColor.h"
#include "core/BlockList.h"
#include "core/NumberText.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"

namespace vemo {

using engine::SceneObject;
using engine::Vector3;

namespace {
// The finger's skin tone, 8-bit (255, 206, 180).
constexpr engine::Color FingerTone{1.0f, 206.0f / 255.0f, 180.0f / 255.0f, 1.0f};
}  // namespace

void AutoPlay::Describe(engine::BehaviourType<AutoPlay>& type) {
    type.Needs("BlockColor");
    type.Needs("BlockList");
    type.Field("Clear", &AutoPlay::Clear);
    type.Field("ClearMenu", &AutoPlay::ClearMenu);
    type.Field("finger", &AutoPlay::finger);
    type.Operation("ClearEffect", &AutoPlay::ClearEffect);
}

void AutoPlay::Start() {
    StartSequence(Play());
}

void AutoPlay::SetFingerAlpha(float alpha) {
    if (engine::Image* image = finger.GetImage()) {
        engine::Color c = FingerTone;
        c.a = alpha;
        image->color = c;
    }
}

// Block i starts at about 2.0 + 0.6 * i seconds: block 2 starts at 3.2, begins to move at 3.5 and
// lands at 3.8.
engine::Task AutoPlay::Play() {
    co_await engine::Wait(2.0);
    if (BlockColor::instance == nullptr || MapColor::instance == nullptr) {
        co_return;  // no board was built (the loader says why)
    }
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        BlockData* record = BoardColoring::Record(i);
        // A missing record ends the moves early, but the finger is still hidden and ClearEffect is
        // still sent.
        if (record == nullptr) {
            break;
        }
        const SceneObject block = Find("Block_" + std::to_string(i));
        const SceneObject shadow = Find("ShadowBlock_" + std::to_string(i));
        const Vector3 fitposition =
            CellWorldPosition(GetEngine(), record->fitPositionRow, record->fitPositionColumn);
        // Set before the block is seen to move, because BlockMove hands this record to AddRGBtoMap
        // when the block lands.
        record->PositionRow = record->fitPositionRow;
        record->PositionColumn = record->fitPositionColumn;
        // The cell diagonally beyond the block's bottom-right cell at its
        // target; past the grid's edge it is reckoned from the cell size.
        const int sizeRow = record->fitPositionRow + record->sizeRow;
        // A block of 2 rows and 3 columns with its target at (1, 2) gives the cell (3, 5).
        const int sizeColumn = record->fitPositionColumn + record->sizeColumn;
        Vector3 sizeposition;
        if (VemoData::InGrid(sizeRow, sizeColumn)) {
            sizeposition = CellWorldPosition(GetEngine(), sizeRow, sizeColumn);
        } else {
            // As drawn: the board may be scaled.
            const float cell =
                CellWorldPosition(GetEngine(), 0, 1).x - CellWorldPosition(GetEngine(), 0, 0).x;
            // Rows count downwards while world y grows upwards, hence the minus: 2 rows by 3
            // columns give an offset of (3 * cell, -2 * cell).
            sizeposition = fitposition + Vector3(static_cast<float>(record->sizeColumn) * cell,
                                                 -static_cast<float>(record->sizeRow) * cell, 0);
        }
        // Fixed for the whole move: BlockMove adds it to every position of the block, so the
        // finger stays near the block's bottom-right corner.
        const Vector3 fingerDelta = sizeposition - fitposition + Vector3(0.2f, -0.4f, 0);
        StartSequence(BlockMove(shadow, fitposition, i, fingerDelta));
        StartSequence(BlockMove(block, fitposition, i, fingerDelta));
        // BlockMove waits 0.3 s and moves for 0.3 s, so a block lands about when the next one
        // starts. With a shorter wait the finger would be hidden while the last block is still
        // moving.
        co_await engine::Wait(0.6);
    }
    SetFingerAlpha(0);
    co_await engine::Wait(1.0);
    Find("BlockBoard").Send("ClearEffect");
}

engine::Task AutoPlay::BlockMove(SceneObject object, Vector3 fitPosition, int index,
                                 Vector3 fingerDelta) {
    co_await engine::Wait(0.3);
    // "ShadowBlock_3" is a shadow, "Block_3" is not. Both run this coroutine, but the sounds, the
    // finger and the grid belong to the block alone; otherwise its strengths would go onto the
    // grid twice.
    const bool isBlock = object.Name().find("Shadow") == std::string::npos;
    if (isBlock) {
        BoardHooks::PlayEffect(GetEngine(), "BlockUpEffect");
        object.SetAsLastSibling();
        SetFingerAlpha(1);
    }
    const SceneObject hand = finger;
    Tween(object.WorldPosition(), fitPosition, 0.3, engine::Ease::OutCubic)
        .OnStep([object, hand, isBlock, fingerDelta](Vector3 p) {
            object.SetWorldPosition(p);
            if (isBlock) {
                const Vector3 f = p + fingerDelta;
                hand.SetWorldPosition({f.x, f.y, hand.WorldPosition().z});
            }
        })
        .OnComplete([this, isBlock, index] {
            if (!isBlock) {
                return;
            }
            BoardHooks::PlayEffect(GetEngine(), "BlockDownEffect");
            if (const BlockData* record = BoardColoring::Record(index)) {
                BoardRules::AddRGBtoMap(*record, VemoData::MapData);
            }
            BoardColoring::ModifyBlockColor(GetEngine(), index);
        });
}

void AutoPlay::ClearEffect() {
    StartSequence(ImageEffect());
}

engine::Task AutoPlay::ImageEffect() {
    co_await ClearBannerEffect(Object(), Clear);
}

void GuideColorSelect::Start() {
    engine::Image* image = Object().GetImage();
    if (image == nullptr) {
        return;
    }
    const std::string sprite = SkinSprite("Sprites/skin", CurrentSkin());
    if (!sprite.empty()) {
        image->sprite = sprite;
    }
    const std::string& name = Object().Name();
    if (BlockColor::instance == nullptr || MapColor::instance == nullptr) {
        return;  // the palettes did not load; the loader shows why
    }
    // The names "0" to "2" are cast to Block, "0" being the first step. The range test keeps other
    // numbers away from the cast, and a picture with another name keeps its colour.
    if (name == "Map0") {
        image->color = MapColor::instance->ColorSelect(Map::STEP0);
    } else if (const auto k = ParseInt32(name); k && *k >= 0 && *k <= 2) {
        image->color = BlockColor::instance->ColorSelect(static_cast<Block>(*k));
    }
    isNeedUpdate = Util::CurrentLevelInPack() < 4;
}

void GuideColorSelect::Update(float) {
    // Asked again every frame, so Map0 follows a change in what MapColor answers; the numbered
    // pictures are coloured once, in Start.
    if (isNeedUpdate && Object().Name() == "Map0" && MapColor::instance != nullptr) {
        if (engine::Image* image = Object().GetImage()) {
            image->color = MapColor::instance->ColorSelect(Map::STEP0);
        }
    }
}

void FingerController::Describe(engine::BehaviourType<FingerController>& type) {
    type.Field("finger", &FingerController::finger);
}

void FingerController::Awake() {
    fingerViewDelta = {0, 0.11f, 0};
}

void FingerController::Start() {
    if (const engine::Image* image = finger.GetImage()) {
        // Both states keep the image's starting tint and differ only in alpha. The image itself is
        // not touched here, so it keeps its look until the first press.
        fingerDown = fingerUp = image->color;
        fingerDown.a = 0.7f;
        fingerUp.a = 0;
    }
    BoardHooks::PlayEffect(GetEngine(), "StopBGM");
}

void FingerController::Follow(engine::Vector2 screen) {
    const Vector3 world = engine::Camera::ScreenToWorld(screen);
    // The z offset is added to the finger's current z, so a value other than 0 would add up with
    // every event.
    finger.SetWorldPosition({world.x + fingerViewDelta.x, world.y + fingerViewDelta.y,
                             finger.WorldPosition().z + fingerViewDelta.z});
}

void FingerController::OnPointerDown(const engine::PointerEvent& e) {
    // Moved on the press itself: a touch without a drag would otherwise show the finger where the
    // last one ended.
    Follow(e.position);
    if (engine::Image* image = finger.GetImage()) {
        image->color = fingerDown;
    }
}

void FingerController::OnDrag(const engine::PointerEvent& e) {
    Follow(e.position);
}

void FingerController::OnPointerUp(const engine::PointerEvent&) {
    if (engine::Image* image = finger.GetImage()) {
        image->color = fingerUp;
    }
}

}  // namespace vemo
