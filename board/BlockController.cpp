#include "board/BlockController.h"

#include <algorithm>
#include <cmath>

#include "board/BlockColor.h"
#include "board/BoardColoring.h"
#include "board/BoardHooks.h"
#include "board/BoardPhase.h"
#include "board/BoardRules.h"
#include "board/Loader.h"
#include "board/LoaderBehaviour.h"
#include "board/SharedLevel.h"
#include "board/StrengthMarks.h"
#include "core/BlockList.h"
#include "core/PlayerStats.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"

namespace vemo {

using engine::SceneObject;
using engine::Vector3;

void ShowGroup(SceneObject object, bool shown) {
    if (engine::UIGroup* group = object.GetGroup()) {
        group->alpha = shown ? 1.0f : 0.0f;
        group->input = shown;
    }
}

void BlockController::Describe(engine::BehaviourType<BlockController>& type) {
    // Carrying and placing blocks recolours them from the block palette.
    type.Needs("BlockColor");
    type.Needs("BlockList");
    type.Operation("ClearEffect", &BlockController::ClearEffect);
    type.Operation("Undo", &BlockController::Undo);
    type.Operation("Redo", &BlockController::Redo);
    type.Operation("RecordReset", &BlockController::RecordReset);
    type.Operation("ResetBoard", &BlockController::ResetBoard);
    type.Operation("ResetDone", &BlockController::ResetDone);
}

void BlockController::Start() {
    progress = ClearRules::ReadProgress();
    Clear = Find("Clear");
    ClearMenu = Find("ClearMenu");
    HintGet = Find("HintGet");
    Save = Find("Save");
    first_ = Find(CellName(0, 0));
    last_ = Find(CellName(VemoData::Row - 1, VemoData::Column - 1));
    StrengthMarks::Load();
    undoButton_ = Find("UndoButton");
    redoButton_ = Find("RedoButton");
    // Tab walks the blocks, in block order, before the screen's buttons.
    GetEngine().SetFocusLeaders(Object(), [this] {
        std::vector<SceneObject> blocks;
        // Only while a press could reach the board there: a dialog over the
        // board keeps the keys for its own buttons.
        for (int i = 0; i < VemoData::NumBlock; ++i) {
            const BlockData* record = BoardColoring::Record(i);
            if (record == nullptr || record->singleBlockList.empty()) {
                continue;
            }
            const SceneObject cell(&GetEngine(), record->singleBlockList.front().blockObject);
            const engine::CanvasRect box = cell.CanvasBounds();
            SceneObject hit = GetEngine().HitTest({box.x + box.width / 2, box.y + box.height / 2});
            while (hit && hit != Object()) {
                hit = hit.Parent();
            }
            if (hit) {
                blocks.push_back(Find("Block_" + std::to_string(i)));
            }
        }
        return blocks;
    });
    UpdateHistoryButtons();
}

void BlockController::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        VemoData::startTime = engine::GetClock().Now();
    } else if (carrying_ && VemoData::touchEnabled) {
        // The finger's release may never come back to us: the block goes
        // down on its shadow now, so its strength is on the grid again.
        PutDown();
    }
}

bool BlockController::CheckMoveAvailable(int row, int col) const {
    const BlockData* block = BoardColoring::Record(blockIndex);
    return block != nullptr && BoardRules::CheckMoveAvailable(*block, row, col, VemoData::MapData);
}

bool BlockController::isClear() const {
    return BoardRules::isClear();
}

SceneObject BlockController::BlockOfCell(SceneObject cell, int& index) const {
    // Only a cell of a block ("Block_<n>" with a record) picks anything up;
    // presses on anything else under the board are not carries.
    const SceneObject block = cell.Parent();
    const std::string& name = block.Name();
    if (!block || name.rfind("Block_", 0) != 0) {
        return {};
    }
    try {
        index = Util::BlockIndex(name);
    } catch (const std::exception&) {
        return {};
    }
    return BoardColoring::Record(index) != nullptr ? block : SceneObject();
}

SceneObject BlockController::Probe(Vector3 blockWorld) const {
    const Vector3 point = blockWorld - centerDelta;
    return GetEngine().OverlapPoint(point.xy(), "Map");
}

void BlockController::ShowShadow(bool shown) {
    if (engine::UIGroup* group = ShadowObject.GetGroup()) {
        group->alpha = shown ? 1.0f : 0.0f;
    }
}

void BlockController::OnPointerDown(const engine::PointerEvent& e) {
    if (!VemoData::touchEnabled) {
        // Whatever disabled touch (a clear, a reset) has settled the grid;
        // an open carry just ends.
        if (carrying_) {
            ShowShadow(false);
        }
        SelectedObject = {};
        carrying_ = false;
        return;
    }
    if (carrying_) {
        return;  // a second finger during a carry changes nothing
    }
    int index = -1;
    const SceneObject block = BlockOfCell(e.target, index);
    if (!block) {
        return;
    }
    // The lift keeps a finger from hiding the block; a mouse or a pen hides
    // nothing, so there the block stays where it was grabbed.
    const bool finger = e.kind == engine::PointerKind::Touch;
    PickUp(block, index, engine::Camera::ScreenToWorld(e.position),
           finger ? viewDelta : Vector3{0, 0, 0});
}

void BlockController::PickUp(SceneObject block, int index, Vector3 pressWorld, Vector3 lift) {
    StopShake();
    BoardHooks::PlayEffect(GetEngine(), "BlockUpEffect");
    SelectedObject = block;
    blockIndex = index;
    BlockData& record = *BoardColoring::Record(index);
    const SceneObject hintBlock = Find("HintBlock_" + std::to_string(index));

    if (HintRules::RevealOnPress(index)) {
        for (const SingleBlockData& cell : record.hintBlockList) {
            SceneObject(&GetEngine(), cell.blockObject).Send("Blinking");
        }
        if (engine::Text* text = Find("HintDescription").GetText()) {
            text->color = {1, 1, 1, 0};
        }
    }

    ShadowObject = Find("ShadowBlock_" + std::to_string(index));
    const Vector3 at = block.WorldPosition();
    posDelta = {pressWorld.x - at.x, pressWorld.y - at.y, 0};
    lift_ = lift;
    if (record.PositionRow >= 1) {
        block.SetWorldPosition(
            {pressWorld.x - posDelta.x + lift.x, pressWorld.y - posDelta.y + lift.y, at.z});
    }
    picked_ = {record.PositionRow, record.PositionColumn};
    BoardRules::SubRGBfromMap(record, VemoData::MapData);
    carrying_ = true;

    // The shadow, which shows each cell as it would become where the block
    // lands ("light + medium = full"), is drawn over the carried block, so the
    // mix is seen before the drop: under a mouse the block lies on it.
    hintBlock.SetAsLastSibling();
    block.SetAsLastSibling();
    ShadowObject.SetAsLastSibling();
    prevHit = {};
    BoardColoring::ResetBlockColor(GetEngine(), index);
    BoardColoring::SubRGBfromBlock(GetEngine(), index);
    BoardColoring::ModifyShadowColor(GetEngine(), index);
    ShowShadow(true);
    ShadowUpdate();
}

void BlockController::ShadowUpdate() {
    const SceneObject hit = Probe(SelectedObject.WorldPosition());
    if (!hit || hit == prevHit) {
        return;
    }
    prevHit = hit;
    const auto cell = Util::SingleBlockIndex(hit.Name());
    if (!CheckMoveAvailable(cell[0], cell[1])) {
        return;
    }
    ShadowObject.SetWorldPosition(hit.WorldPosition());
    BlockData& record = *BoardColoring::Record(blockIndex);
    record.PositionRow = cell[0];
    record.PositionColumn = cell[1];
    BoardColoring::ModifyShadowColor(GetEngine(), blockIndex);
}

void BlockController::OnDrag(const engine::PointerEvent& e) {
    if (!VemoData::touchEnabled || !SelectedObject || !carrying_) {
        return;
    }
    const Vector3 pointer = engine::Camera::ScreenToWorld(e.position);
    const Vector3 at = SelectedObject.WorldPosition();
    SelectedObject.SetWorldPosition(
        {pointer.x - posDelta.x + lift_.x, pointer.y - posDelta.y + lift_.y, at.z});
    const engine::Vector2 size = SelectedObject.Size();
    const engine::Vector2 anchored = SelectedObject.AnchoredPosition();
    const engine::Vector2 first = first_.AnchoredPosition();
    const engine::Vector2 last = last_.AnchoredPosition();
    const BoardRules::UiPoint clamped = BoardRules::ClampToGrid(
        {anchored.x, anchored.y}, size.x, size.y, {first.x, first.y}, {last.x, last.y});
    SelectedObject.SetAnchoredPosition({clamped.x, clamped.y});
    ShadowUpdate();
}

void BlockController::OnPointerUp(const engine::PointerEvent&) {
    if (!VemoData::touchEnabled) {
        if (carrying_) {
            ShowShadow(false);
        }
        carrying_ = false;
        return;
    }
    if (carrying_ && SelectedObject) {
        PutDown();
    }
    HintNudgeCheck();
}

void BlockController::OnAnyPointerUp(const engine::PointerEvent&) {
    // Touch as the release found it: a release that ends a carry is checked
    // again once the block is down (OnPointerUp), which changes nothing when
    // this check already nudged.
    if (VemoData::touchEnabled) {
        HintNudgeCheck();
    }
}

void BlockController::PutDown() {
    carrying_ = false;
    keyCarry_ = false;
    BlockData* record = BoardColoring::Record(blockIndex);
    if (record == nullptr || !SelectedObject) {
        return;
    }
    // Let go over a place the strengths refuse, the block lands on its last
    // legal place instead, and says so.
    bool refused = false;
    if (const SceneObject over = Probe(SelectedObject.WorldPosition())) {
        const auto cell = Util::SingleBlockIndex(over.Name());
        refused = (cell[0] != record->PositionRow || cell[1] != record->PositionColumn) &&
                  !CheckMoveAvailable(cell[0], cell[1]);
    }
    SelectedObject.SetWorldPosition(ShadowObject.WorldPosition());
    if (const SceneObject hit = Probe(SelectedObject.WorldPosition())) {
        const auto cell = Util::SingleBlockIndex(hit.Name());
        record->PositionRow = cell[0];
        record->PositionColumn = cell[1];
    }
    BoardRules::AddRGBtoMap(*record, VemoData::MapData);
    BoardColoring::ShowResting(GetEngine(), blockIndex);
    ShowShadow(false);
    const CellPosition landed{record->PositionRow, record->PositionColumn};
    if (landed != picked_) {
        Move move;
        move.block = blockIndex;
        move.from = picked_;
        move.to = landed;
        history.Record(std::move(move));
        UpdateHistoryButtons();
    }
    if (!isClear()) {
        if (refused) {
            RefusedShake();
        } else {
            BoardHooks::PlayEffect(GetEngine(), "BlockDownEffect");
        }
    } else {
        ClearPath();
    }
}

void BlockController::StopShake() {
    // A block picked up (or moved by an undo) mid-shake gets its cells back
    // on their places at once.
    if (shake_.value != 0) {
        GetEngine().CancelTween(shake_);
        shake_ = {};
    }
    for (const auto& [cell, at] : shaken_) {
        cell.SetAnchoredPosition(at);
    }
    shaken_.clear();
}

void BlockController::RefusedShake() {
    refusedDrops_ += 1;
    // The refused sound when the player has it (sound effects on), else the
    // ordinary put-down; then the block's cells give a short sideways shake.
    // The block itself stays exactly on the place it landed.
    if (!BoardHooks::PlayEffect(GetEngine(), "RefusedEffect")) {
        BoardHooks::PlayEffect(GetEngine(), "BlockDownEffect");
    }
    const BlockData* record = BoardColoring::Record(blockIndex);
    if (record == nullptr) {
        return;
    }
    for (const SingleBlockData& cell : record->singleBlockList) {
        const SceneObject object(&GetEngine(), cell.blockObject);
        shaken_.emplace_back(object, object.AnchoredPosition());
    }
    const auto cells = shaken_;
    shake_ = Tween(0.0f, 1.0f, 0.35, engine::Ease::Linear)
                 .OnStep([cells](float t) {
                     // Canvas units: about an eighth of a cell at the widest.
                     const float swing = 12.0f * (1 - t) * std::sin(t * 6 * 3.14159265f);
                     for (const auto& [cell, at] : cells) {
                         cell.SetAnchoredPosition({at.x + swing, at.y});
                     }
                 })
                 .OnComplete([this] { StopShake(); });
}

// ---- Undo and redo --------------------------------------------------------------

void BlockController::RecordReset() {
    if (BlockList::instance == nullptr || carrying_) {
        return;
    }
    const std::vector<BlockData>& blocks = BlockList::instance->blockList;
    Move move;
    move.kind = Move::Kind::Reset;
    move.before = MoveHistory::Positions(blocks);
    for (const BlockData& block : blocks) {
        move.after.push_back({block.initialPositionRow, block.initialPositionColumn});
    }
    if (move.before != move.after) {
        history.Record(std::move(move));
        UpdateHistoryButtons();
    }
}

void BlockController::ResetBoard() {
    // Only a board in play is reset. From the start of a reload until the
    // new board has flown in, the snapshot is cleared or not yet taken:
    // copying it would wipe the level's preset strengths for good. Out of
    // play the blocks are already on their way somewhere: the board is
    // still sliding in, an earlier reset is still bringing them home, or the
    // level is cleared and its replay draws them on their places.
    if (Board::Phase() != BoardPhase::InPlay || BlockList::instance == nullptr || carrying_) {
        return;
    }
    RecordReset();
    std::vector<BlockData>& blocks = BlockList::instance->blockList;
    BoardRules::ResetToStart(blocks, VemoData::MapData, VemoData::MapDataInit);
    // Input comes back 0.7 s from now whatever happens below, so a broken
    // palette can never leave the board locked.
    Board::EnterPhase(BoardPhase::Resetting);
    ResetDone();
    engine::Engine& eng = GetEngine();
    for (const BlockData& block : blocks) {
        if (BlockColor::instance) {
            const engine::Color color = BlockColor::instance->ColorSelect(block.blockColor);
            for (const SingleBlockData& cell : block.shadowBlockList) {
                if (engine::Image* image = SceneObject(&eng, cell.blockObject).GetImage()) {
                    image->color = color;
                }
            }
            // Home in the tray, in the shade the level opened with.
            BoardColoring::ShowResting(eng, static_cast<int>(&block - blocks.data()));
        }
        const std::string id = std::to_string(block.blockId);
        const SceneObject blockObject = Find("Block_" + id);
        const SceneObject shadowObject = Find("ShadowBlock_" + id);
        const SceneObject startCell = Find("MapBG_" + std::to_string(block.PositionRow) + "_" +
                                           std::to_string(block.PositionColumn));
        if (!blockObject || !startCell) {
            continue;
        }
        const Vector3 from = blockObject.WorldPosition();
        const Vector3 to = startCell.WorldPosition();
        for (const SceneObject& moved : {blockObject, shadowObject}) {
            if (moved) {
                eng.Tween(moved, from, to, 0.3, engine::Ease::InOutCubic)
                    .OnStep([moved](Vector3 p) { moved.SetWorldPosition(p); });
            }
        }
    }
}

void BlockController::ResetDone() {
    StartSequence(ResetDoneSequence());
}

engine::Task BlockController::ResetDoneSequence() {
    co_await engine::Wait(0.7);
    if (Board::Phase() == BoardPhase::Resetting) {
        Board::EnterPhase(BoardPhase::InPlay);
    }
}

void BlockController::Undo() {
    if (!VemoData::touchEnabled || carrying_ || BlockList::instance == nullptr) {
        return;
    }
    if (history.Undo(BlockList::instance->blockList, VemoData::MapData)) {
        PlayerStats::Count(VemoData::UndoCount);
        ShowMoved(*history.Last());
    }
}

void BlockController::Redo() {
    if (!VemoData::touchEnabled || carrying_ || BlockList::instance == nullptr) {
        return;
    }
    if (history.Redo(BlockList::instance->blockList, VemoData::MapData)) {
        ShowMoved(*history.Last());
    }
}

void BlockController::ShowMoved(const Move& move) {
    StopShake();
    engine::Engine& eng = GetEngine();
    const std::vector<BlockData>& blocks = BlockList::instance->blockList;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool moved = move.kind == Move::Kind::Reset || move.block == index;
        if (!moved) {
            continue;
        }
        const std::string id = std::to_string(index);
        const SceneObject block = Find("Block_" + id);
        const SceneObject shadow = Find("ShadowBlock_" + id);
        const Vector3 at = CellWorldPosition(eng, blocks[i].PositionRow, blocks[i].PositionColumn);
        for (const SceneObject& o : {block, shadow}) {
            if (o) {
                o.SetWorldPosition({at.x, at.y, o.WorldPosition().z});
            }
        }
        // Drawn over the blocks it now lies on, as after a put-down.
        Find("HintBlock_" + id).SetAsLastSibling();
        shadow.SetAsLastSibling();
        block.SetAsLastSibling();
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        BoardColoring::ResetColor(eng, static_cast<int>(i));
        BoardColoring::ShowResting(eng, static_cast<int>(i));
    }
    UpdateHistoryButtons();
    if (isClear()) {
        ClearPath();
    } else {
        BoardHooks::PlayEffect(eng, "BlockDownEffect");
    }
}

void BlockController::UpdateHistoryButtons() {
    // Greyed, and deaf to presses and keys, when there is nothing to take back.
    const auto show = [](SceneObject button, bool can) {
        if (engine::Button* b = button.GetButton()) {
            b->enabled = can;
        }
        for (const SceneObject& image : button.FindInChildren(engine::ComponentKind::Image)) {
            if (image != button) {
                image.GetImage()->color.a = can ? 1.0f : 0.3f;
            }
        }
    };
    show(undoButton_, history.CanUndo());
    show(redoButton_, history.CanRedo());
}

// ---- Keys -------------------------------------------------------------------------

void BlockController::Update(float) {
    HandleKeys();
    ShowHintFrame();
    StrengthMarks::Refresh(GetEngine());
    const int board = Board::Landed() ? (StrengthMarks::On() ? 1 : 0) : -1;
    if (board != boardMarks_ && board >= 0) {
        StrengthMarks::RefreshBoard(GetEngine());
    }
    boardMarks_ = board;
}

void BlockController::ShowHintFrame() {
    // The block in hand, or else the block the keys are on.
    int target = carrying_ ? blockIndex : -1;
    const SceneObject focused = GetEngine().Focused();
    if (target < 0 && GetEngine().FocusRingShown() && focused.Name().rfind("Block_", 0) == 0) {
        try {
            target = Util::BlockIndex(focused.Name());
        } catch (const std::exception&) {
            target = -1;
        }
    }
    const bool revealed =
        target >= 0 && std::find(VemoData::HintList.begin(), VemoData::HintList.end(), target) !=
                           VemoData::HintList.end();
    const SceneObject hint = revealed ? Find("HintBlock_" + std::to_string(target)) : SceneObject();
    if (!hint) {
        if (hintFrame_) {
            hintFrame_.SetActive(false);
        }
        return;
    }
    if (!hintFrame_) {
        hintFrame_ = GetEngine().CreateObject("HintFrame");
        hintFrame_.SetRootOrder(5);  // over the board, under the menu and dialogs
        engine::Image& image = hintFrame_.AddImage();
        image.sprite = "Sprites/hint_frame";
        image.sliceBorder = 40;
        image.catchInput = false;
    }
    const engine::CanvasRect box = hint.CanvasBounds();
    hintFrame_.SetActive(true);
    hintFrame_.SetAnchoredPosition({box.x - 8, -(box.y - 8)});
    hintFrame_.SetSize({box.width + 16, box.height + 16});
}

bool BlockController::KeyPickUp(int index) {
    if (!VemoData::touchEnabled || carrying_) {
        return false;
    }
    const BlockData* record = BoardColoring::Record(index);
    const SceneObject block = Find("Block_" + std::to_string(index));
    if (record == nullptr || !block) {
        return false;
    }
    PickUp(block, index, block.WorldPosition(), Vector3{0, 0, 0});
    keyCarry_ = true;
    keyCell_ = picked_;
    return true;
}

void BlockController::KeyStep(int rows, int columns) {
    const BlockData* record = BoardColoring::Record(blockIndex);
    if (!KeyCarrying() || record == nullptr) {
        return;
    }
    keyCell_.row = std::clamp(keyCell_.row + rows, 0, VemoData::Row - record->sizeRow);
    keyCell_.column =
        std::clamp(keyCell_.column + columns, 0, VemoData::Column - record->sizeColumn);
    const Vector3 at = CellWorldPosition(GetEngine(), keyCell_.row, keyCell_.column);
    SelectedObject.SetWorldPosition({at.x, at.y, SelectedObject.WorldPosition().z});
    ShadowUpdate();
}

void BlockController::KeyPutDown() {
    if (!KeyCarrying()) {
        return;
    }
    PutDown();
    HintNudgeCheck();
}

void BlockController::KeyCancel() {
    BlockData* record = BoardColoring::Record(blockIndex);
    if (!KeyCarrying() || record == nullptr) {
        return;
    }
    // Where it was picked up is always a legal place: its strength is off
    // the grid.
    const Vector3 at = CellWorldPosition(GetEngine(), picked_.row, picked_.column);
    ShadowObject.SetWorldPosition({at.x, at.y, ShadowObject.WorldPosition().z});
    SelectedObject.SetWorldPosition({at.x, at.y, SelectedObject.WorldPosition().z});
    record->PositionRow = picked_.row;
    record->PositionColumn = picked_.column;
    PutDown();
}

void BlockController::HandleKeys() {
    engine::Engine& eng = GetEngine();
    using engine::Key;
    using engine::KeyPress;
    if (keyCarry_ && !carrying_) {
        keyCarry_ = false;  // the carry ended elsewhere (touch went off)
    }
    if (KeyCarrying()) {
        const SceneObject carried = SelectedObject;
        if (eng.BackKeyDown()) {
            eng.ConsumeBackKey();
            KeyCancel();
        } else if (eng.TakeKey({Key::Return}) || eng.TakeKey({Key::Space})) {
            KeyPutDown();
        } else {
            const struct {
                Key key;
                int rows, columns;
            } steps[] = {
                {Key::Up, -1, 0}, {Key::Down, 1, 0}, {Key::Left, 0, -1}, {Key::Right, 0, 1}};
            for (const auto& step : steps) {
                while (KeyCarrying() && eng.TakeKey({step.key})) {
                    KeyStep(step.rows, step.columns);
                }
            }
        }
        // The focus stays on the carried block: the next Tab goes on from it.
        eng.SetFocused(carried);
        eng.TakeKey({Key::Tab});
        eng.TakeKey({Key::Tab, false, true});
        return;
    }
    if (carrying_) {
        return;  // a pointer carry: keys wait until it ends
    }
    // Shortcuts press the screen's own buttons, so they do exactly what a
    // press would, and nothing while a dialog covers the button.
    const struct {
        KeyPress press;
        const char* button;
    } shortcuts[] = {
        {{Key::R}, "ResetButton"},      {{Key::H}, "Hint"},
        {{Key::C}, "ColorSetButton"},   {{Key::Z}, "UndoButton"},
        {{Key::Z, true}, "UndoButton"}, {{Key::Z, false, true}, "RedoButton"},
        {{Key::Y, true}, "RedoButton"}, {{Key::Z, true, true}, "RedoButton"},
        {{Key::N}, "ClearNextButton"},
    };
    for (const auto& shortcut : shortcuts) {
        if (eng.TakeKey(shortcut.press)) {
            eng.Click(Find(shortcut.button));
        }
    }
    const SceneObject focused = eng.Focused();
    const std::string& name = focused.Name();
    if (!focused || name.rfind("Block_", 0) != 0) {
        return;
    }
    if (!eng.TakeKey({Key::Return}) && !eng.TakeKey({Key::Space})) {
        return;
    }
    int index = -1;
    try {
        index = Util::BlockIndex(name);
    } catch (const std::exception&) {
        return;
    }
    KeyPickUp(index);
}

void BlockController::HintNudgeCheck() {
    const engine::DateTime now = engine::GetClock().Now();
    playedTime = now - VemoData::startTime;
    if (HintRules::ShouldNudge(playedTime, VemoData::isHintBlinking,
                               SecurePlayerPrefs::GetInt(VemoData::NumHint, 0),
                               BoardHooks::RewardedVideoLoaded())) {
        Find("Hint").Send("HintBtnBlink");
        VemoData::startTime = now;
        VemoData::isHintBlinking = true;
    }
}

void BlockController::ClearPath() {
    Board::EnterPhase(BoardPhase::Cleared);
    // The cleared level is over: from now on only the clear menu (and the
    // dialogs above it) take presses. The banner's layer covers the rest of
    // the screen at once, so a reset cannot pull the records back to the
    // tray while the replay draws the blocks on their places, and a level
    // step cannot count from the current level the clear has moved on.
    if (engine::UIGroup* banner = Clear.GetGroup()) {
        banner->input = true;
    }
    BoardHooks::PlayEffect(GetEngine(), "BtnEffect");
    VemoData::HintList.clear();
    // The level is over: its moves go with it.
    history.Clear();
    UpdateHistoryButtons();
    // Cleared and current level, the hint counter and stock, and the playing
    // time: one batch of the store, so a kill cannot keep half of a clear.
    if (VemoData::PlayingDaily()) {
        // The puzzle of the day moves no pack and earns no hint: it is
        // stamped in the daily record, and its clear menu leads back to the
        // calendar.
        ClearRules::StoreDailyClear(VemoData::DailyDay, engine::GetClock().Now());
        progress.needIncreaseHintGetCount = false;
        hintEarned = false;
        ClearEffect();
        return;
    }
    // A friend's level (a share code) is no level of the packs: clearing it
    // stores nothing and reports nothing.
    if (SharedLevel::Current() == nullptr) {
        const ClearRules::ClearReport report =
            ClearRules::StoreClear(progress, VemoData::CurrentPack, engine::GetClock().Now());
        hintEarned = report.hintEarned;
        // What the services make of it happens now, once, whatever becomes
        // of the replay below.
        BoardHooks::ReportClear({VemoData::CurrentPack, progress.currentLevel, report});
    } else {
        hintEarned = false;
        progress.needIncreaseHintGetCount = false;
        SharedLevel::MarkCleared();  // a test play's clear lets the editor save it
    }
    ClearEffect();
}

void BlockController::ClearEffect() {
    GetEngine().SaveScreenshot("orvane_vemo.png");
    StartSequence(ImageEffect());
    for (const SceneObject& hint : GetEngine().FindAllWithTag("Hint")) {
        hint.Send("StopBlinking");
    }
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        const BlockData* record = BoardColoring::Record(i);
        if (record == nullptr) {
            continue;
        }
        const Vector3 initial = CellWorldPosition(GetEngine(), record->initialPositionRow,
                                                  record->initialPositionColumn);
        StartSequence(BlockEffect(Find("Block_" + std::to_string(i)), initial, i));
        StartSequence(BlockEffect(Find("ShadowBlock_" + std::to_string(i)), initial, i));
    }
}

engine::Task ClearBannerEffect(SceneObject owner, SceneObject clear) {
    co_await engine::Wait(0.2);
    if (engine::UIGroup* group = clear.GetGroup()) {
        group->alpha = 1;
    }
    const SceneObject image = owner.GetEngine()->Find("ClearImage");
    engine::Engine& engine = *owner.GetEngine();
    // The burst grows about the middle of the image as laid out: its
    // rectangle is moved with every step so that its centre stays put
    // (rectangles scale about their top-left corner).
    const engine::Vector2 at = image.AnchoredPosition();
    const engine::Vector2 size = image.Size();
    const engine::Vector3 scale = image.LocalScale();
    const engine::Vector2 centre{at.x + size.x * scale.x / 2, at.y - size.y * scale.y / 2};
    engine.Tween(owner, engine::Vector2{0, 0}, engine::Vector2{10, 10}, 1.0, engine::Ease::OutCubic)
        .OnStep([image, centre, size](engine::Vector2 s) {
            image.SetLocalScale({s.x, s.y, 1});
            image.SetAnchoredPosition({centre.x - size.x * s.x / 2, centre.y + size.y * s.y / 2});
        });
    engine::Color from = BlockColor::instance->ColorSelect(Block::STEP3);
    engine::Color to = from;
    to.a = 0;
    engine.Tween(owner, from, to, 0.8, engine::Ease::InCubic).OnStep([image](engine::Color c) {
        if (engine::Image* img = image.GetImage()) {
            img->color = c;
        }
    });
}

engine::Task BlockController::ImageEffect() {
    co_await ClearBannerEffect(Object(), Clear);
}

engine::Task BlockController::BlockEffect(SceneObject object, Vector3 initialPosition, int index) {
    const bool isShadow = object.Name().find("Shadow") != std::string::npos;
    co_await engine::Wait(0.2);
    if (!isShadow) {
        BoardColoring::ResetColor(GetEngine(), index);
    }
    const Vector3 fitPosition = object.WorldPosition();
    Tween(fitPosition, initialPosition, 0.9, engine::Ease::OutCubic).OnStep([object](Vector3 p) {
        object.SetWorldPosition(p);
    });
    co_await engine::Wait(1.0 + 0.1 * index);
    if (!isShadow) {
        BoardHooks::PlayEffect(GetEngine(), "BlockDownEffect");
    }
    Tween(initialPosition, fitPosition, 0.2, engine::Ease::InCubic)
        .OnStep([object](Vector3 p) { object.SetWorldPosition(p); })
        .OnComplete([this, isShadow, index] {
            if (!isShadow) {
                BoardColoring::FillColor(GetEngine(), index);
            }
        });
    if (index != VemoData::NumBlock - 1 || !isShadow) {
        co_return;
    }
    co_await engine::Wait(0.5);
    BoardHooks::PlayEffect(GetEngine(), "ClearEffect");
    // The first levels' lesson card stands where the clear menu opens: the
    // lesson is learnt, so it gives the menu its place.
    for (const char* lesson : {"Tutorial1", "Tutorial"}) {
        if (const SceneObject card = Find(lesson)) {
            card.SetActive(false);
        }
    }
    ShowGroup(ClearMenu, true);
    const SceneObject menu = ClearMenu;
    Tween(engine::Vector2{0, 0}, engine::Vector2{1.1f, 1.1f}, 0.5, engine::Ease::OutCubic)
        .OnStep([menu](engine::Vector2 s) {
            menu.SetLocalScale({s.x, s.y, 1});
        })
        .OnComplete([this, menu] {
            Tween(engine::Vector2{1.1f, 1.1f}, engine::Vector2{1, 1}, 0.2, engine::Ease::InCubic)
                .OnStep([menu](engine::Vector2 s) {
                    menu.SetLocalScale({s.x, s.y, 1});
                });
        });
    if (progress.needIncreaseHintGetCount) {
        if (hintEarned) {
            co_await engine::Wait(0.5);
            if (engine::UIGroup* group = HintGet.GetGroup()) {
                group->alpha = 1;
            }
            Find("HintGetEffect").Send("Effect");
        }
    }
    if (!VemoData::PlayingDaily() && SharedLevel::Current() == nullptr &&
        ClearRules::ShouldOfferSave(progress, BoardHooks::SignedIn())) {
        ShowGroup(Save, true);
    }
}

}  // namespace vemo
