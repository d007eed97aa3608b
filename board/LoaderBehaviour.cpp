/*
 * Takes a level from text to a playable board. Awake loads the shared state and keeps the error
 * text if that throws; Start stops there after a failure, otherwise it paints the map cells and
 * starts ObjectsGeneration. That sequence builds the hint, block and shadow layers, snapshots the
 * grid, slides the board in and opens play when the slide completes. MapData ties the stages
 * together: painting needs it with the presets alone, before BlockGeneration adds the blocks'
 * strengths. Map cells are found by name, while the cells made here are kept as handles in the
 * block data.
 */
#include "board/LoaderBehaviour.h"

#include "board/BlockColor.h"
#include "board/BoardOverlays.h"
#include "board/BoardPhase.h"
#include "board/BoardRules.h"
#include "board/LevelError.h"
#include "board/MapColor.h"
#include "board/PlayState.h"
#include "board/SharedLevel.h"
#include "core/BlockList.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace vemo {

using engine::SceneObject;
using engine::Vector3;

// The name links the grid to the scene: row 3, column 7 gives "MapBG_3_7". Changing the format
// breaks the lookups here unless the scene's objects are renamed to match.
std::string CellName(int row, int column) {
    return "MapBG_" + std::to_string(row) + "_" + std::to_string(column);
}

Vector3 CellWorldPosition(engine::Engine& engine, int row, int column) {
    return engine.Find(CellName(row, column)).WorldPosition();
}

// The three needs match the instances that Awake and its loader test for null before they use
// them.
void LoaderBehaviour::Describe(engine::BehaviourType<LoaderBehaviour>& type) {
    // Reading the level picks a block colour set; building the board paints
    // it and fills the block list.
    type.Needs("BlockColor");
    type.Needs("MapColor");
    type.Needs("BlockList");
    type.Field("cam", &LoaderBehaviour::cam);
    type.Operation("BackToLevels", &LoaderBehaviour::BackToLevels);
}

void LoaderBehaviour::Awake() {
    const int level = Util::CurrentLevelInPack();
    try {
        // The board is painted from both palettes: without one (its file did
        // not load) the level is not built, and the player reads why.
        if (BlockColor::instance == nullptr || MapColor::instance == nullptr) {
            // The block palette's message wins when both palettes have one. With neither, a
            // general text is used so that the panel still gives a reason.
            const std::string& why = !BlockColorBehaviour::loadError.empty()
                                         ? BlockColorBehaviour::loadError
                                         : MapColorBehaviour::loadError;
            throw GameError(why.empty() ? std::string("the board's palettes are missing") : why);
        }
        // The order decides the source: a shared level is read only when no daily puzzle is being
        // played, and the pack's file only when neither applies.
        if (VemoData::PlayingDaily()) {
            loader_.LoadDataFromText(VemoData::DailyLevelText, "the puzzle of the day");
        } else if (SharedLevel::Current() != nullptr) {
            loader_.LoadDataFromText(SharedLevel::Text(), SharedLevel::ResourceName);
        } else {
            loader_.LoadData(level);
        }
        // Reached only if nothing above threw, so a level that broke off halfway leaves this false
        // and Start builds nothing from the partly written state.
        loaded_ = true;
    } catch (const std::exception& e) {
        // A LevelError names the file, line and field; anything else says
        // what went wrong. Either way the player gets the message panel.
        error_ = PrintableText(e.what());
        engine::Log("Loader: cannot load level " + std::to_string(level) + ": " + error_);
        ShowLoadError();
    }
}

// Enters the loading phase itself because a missing palette throws before the loader has had a
// chance to do so. The panel and its text are looked up separately, so one lacking its component
// does not keep the other from being set.
void LoaderBehaviour::ShowLoadError() {
    Board::EnterPhase(BoardPhase::Loading);
    const SceneObject panel = Find("LoadError");
    if (engine::UIGroup* group = panel.GetGroup()) {
        group->alpha = 1;
        group->input = true;
    }
    if (engine::Text* text = Find("LoadErrorText").GetText()) {
        text->text = "This level could not be opened.\n\n" + error_;
    }
}

// A daily puzzle returns to the "Daily" scene; pack and shared levels both return to "Select".
void LoaderBehaviour::BackToLevels() {
    LoadScene(VemoData::PlayingDaily() ? "Daily" : "Select");
}

void LoaderBehaviour::Start() {
    if (!loaded_) {
        return;
    }
    board_ = Find("BlockBoard");
    MapGeneration();
    StartSequence(ObjectsGeneration());
}

void LoaderBehaviour::MapGeneration() {
    if (engine::Camera* camera = cam.GetCamera()) {
        camera->background = MapColor::instance->ColorSelect(Map::BG);
    }
    const engine::Color empty = MapColor::instance->ColorSelect(Map::STEP0);
    const engine::Color outline = MapColor::instance->ColorSelect(Map::OUTLINE);
    // Both bounds are inclusive, so a range of 2 to 4 visits three rows. InGrid is tested first
    // because the bounds come from the level text, and an index outside the grid must not reach
    // MapShapeData.
    for (int r = VemoData::MapRowMin; r <= VemoData::MapRowMax; ++r) {
        for (int c = VemoData::MapColumnMin; c <= VemoData::MapColumnMax; ++c) {
            if (!VemoData::InGrid(r, c) || VemoData::MapShapeData[r][c] != 1) {
                continue;
            }
            const int preset = VemoData::MapData[r][c];
            // A strength with no matching step gives an empty result, and the cell then takes the
            // STEP0 colour from the map palette.
            const auto step = BoardRules::StepForStrength(preset);
            if (engine::Image* cell = Find(CellName(r, c)).GetImage()) {
                cell->color = step ? BlockColor::instance->ColorSelect(*step) : empty;
            }
            const std::string outlineName =
                "MapOutline_" + std::to_string(r) + "_" + std::to_string(c);
            if (engine::Image* frame = Find(outlineName).GetImage()) {
                frame->color = outline;
            }
        }
    }
}

// Creates the parent object for one block's cells under the board, placed on the map cell at the
// block's origin. The layers differ in which origin they pass: the hint layer uses the fit
// position, the block and shadow layers the current one.
SceneObject LoaderBehaviour::MakeContainer(const std::string& name, int row, int column,
                                           int sizeRow, int sizeColumn) {
    SceneObject container = GetEngine().Instantiate("Prefebs/Block", board_);
    container.SetName(name);
    container.SetAnchoredPosition3D({0, 0, 0});
    container.SetLocalScale({1, 1, 1});
    container.SetWorldPosition(CellWorldPosition(GetEngine(), row, column));
    // Width comes from the columns and height from the rows, so a block of 2 rows by 3 columns is
    // 3 cells wide and 2 high.
    container.SetSize({static_cast<float>(sizeColumn) * BoardRules::CellSize,
                       static_cast<float>(sizeRow) * BoardRules::CellSize});
    return container;
}

SceneObject LoaderBehaviour::MakeCell(std::string_view templatePath, const std::string& name,
                                      SceneObject parent, int row, int column) {
    SceneObject cell = GetEngine().Instantiate(templatePath, parent);
    cell.SetName(name);
    cell.SetWorldPosition(CellWorldPosition(GetEngine(), row, column));
    cell.SetLocalScale({1, 1, 1});
    return cell;
}

namespace {
// The ids are offsets within the block, so the same suffix recurs in other blocks. It tells cells
// apart only inside one container.
std::string CellSuffix(const SingleBlockData& cell) {
    return std::to_string(cell.rowId) + "_" + std::to_string(cell.columnId);
}
}  // namespace

// Builds the hint layer where each block fits in the solution, with alpha 0 so that it starts out
// invisible. The stored handles are what ObjectsGeneration later sends "Blinking" to.
void LoaderBehaviour::HintBlockGeneration() {
    const SkinReading skin;
    for (BlockData& block : BlockList::instance->blockList) {
        const SceneObject container =
            MakeContainer("HintBlock_" + std::to_string(block.blockId), block.fitPositionRow,
                          block.fitPositionColumn, block.sizeRow, block.sizeColumn);
        engine::Color color = BlockColor::instance->ColorSelect(block.blockColor);
        color.a = 0;
        for (SingleBlockData& cell : block.hintBlockList) {
            const SceneObject hint = MakeCell(
                "Prefebs/SingleHintBlock", "HintSingleBlock_" + CellSuffix(cell), container,
                block.fitPositionRow + cell.rowId, block.fitPositionColumn + cell.columnId);
            if (engine::Image* image = hint.GetImage()) {
                image->color = color;
            }
            cell.blockObject = hint.Handle();
        }
    }
}

// Builds the visible blocks at their current positions and adds their strengths to MapData. It
// therefore has to run once per load: a second run on the same state would add the strengths
// again.
void LoaderBehaviour::BlockGeneration() {
    const SkinReading skin;
    for (BlockData& block : BlockList::instance->blockList) {
        const SceneObject container =
            MakeContainer("Block_" + std::to_string(block.blockId), block.PositionRow,
                          block.PositionColumn, block.sizeRow, block.sizeColumn);
        engine::Color color = BlockColor::instance->ColorSelect(block.blockColor);
        color.a = VemoData::BlockOpacity;
        for (SingleBlockData& cell : block.singleBlockList) {
            const int r = block.PositionRow + cell.rowId;
            const int c = block.PositionColumn + cell.columnId;
            const SceneObject single =
                MakeCell("Prefebs/SingleBlock", "SingleBlock_" + CellSuffix(cell), container, r, c);
            if (engine::Image* image = single.GetImage()) {
                image->color = color;
            }
            cell.blockObject = single.Handle();
        }
        // Blocks add their strength wherever they start, on the board or off it.
        BoardRules::AddRGBtoMap(block, VemoData::MapData);
    }
}

void LoaderBehaviour::ShadowBlockGeneration() {
    const SkinReading skin;
    const engine::Color frame = MapColor::instance->ColorSelect(Map::OUTLINE_BLOCK);
    for (BlockData& block : BlockList::instance->blockList) {
        const SceneObject container =
            MakeContainer("ShadowBlock_" + std::to_string(block.blockId), block.PositionRow,
                          block.PositionColumn, block.sizeRow, block.sizeColumn);
        // A shadow is the preview of a carried block: hidden while the block
        // rests on it, shown by the board controller during a carry.
        engine::UIGroup& group = container.AddGroup();
        group.alpha = 0;
        group.input = false;
        for (SingleBlockData& cell : block.shadowBlockList) {
            const SceneObject outline =
                MakeCell("Prefebs/OutlineBlock", "OutlineBlock_" + CellSuffix(cell), container,
                         block.PositionRow + cell.rowId, block.PositionColumn + cell.columnId);
            if (engine::Image* image =
                    outline.FirstInChildren(engine::ComponentKind::Image).GetImage()) {
                image->color = frame;
            }
            cell.blockObject = outline.Handle();
        }
        const engine::Color color = BlockColor::instance->ColorSelect(block.blockColor);
        // This second pass overwrites the handles stored by the outline pass, so blockObject ends
        // up naming the filled shadow cell, not its outline.
        for (SingleBlockData& cell : block.shadowBlockList) {
            const SceneObject shadow = MakeCell(
                "Prefebs/SingleShadowBlock", "ShadowSingleBlock_" + CellSuffix(cell), container,
                block.PositionRow + cell.rowId, block.PositionColumn + cell.columnId);
            if (engine::Image* image = shadow.GetImage()) {
                image->color = color;
            }
            cell.blockObject = shadow.Handle();
        }
    }
}

engine::Task LoaderBehaviour::ObjectsGeneration() {
    co_await engine::Wait(0.1);
    HintBlockGeneration();
    BlockGeneration();
    ShadowBlockGeneration();
    // The snapshot must follow BlockGeneration so that it holds the presets plus the strengths of
    // the blocks at their starting positions.
    VemoData::MapDataInit = VemoData::MapData;
    // Taken before the slide, so the second the board needs to fly in counts towards any time
    // measured from here.
    VemoData::startTime = engine::GetClock().Now();
    VemoData::isHintBlinking = false;
    Board::EnterPhase(BoardPhase::Loading);

    // The resting place is read before the board is moved away, because the slide has to end
    // there. The layers above were placed while the board still stood at rest.
    const Vector3 rest = board_.WorldPosition();
    board_.SetWorldPosition({0, -10, 90});
    const SceneObject board = board_;
    // Play opens from the tween's completion, not from the wait below, which merely lasts as long
    // as the slide to hold back the hints.
    Tween(Vector3{0, -10, 90}, rest, 1.0, engine::Ease::OutCubic)
        .OnStep([board](Vector3 p) { board.SetWorldPosition(p); })
        .OnComplete([] { Board::EnterPhase(BoardPhase::InPlay); });
    co_await engine::Wait(1.0);

    // Hints come back only on the first uncleared level: with 4 levels cleared, level 5 qualifies
    // and a replay of level 3 does not.
    if (!VemoData::PlayingDaily() && !VemoData::HintList.empty() &&
        Util::CurrentLevelInPack() == Util::ClearedLevel() + 1) {
        const auto& blocks = BlockList::instance->blockList;
        for (const int index : VemoData::HintList) {
            // An index that does not fit this level's block list is skipped, so a leftover entry
            // cannot read past its end.
            if (index < 0 || index >= static_cast<int>(blocks.size())) {
                continue;
            }
            for (const SingleBlockData& cell : blocks[static_cast<size_t>(index)].hintBlockList) {
                SceneObject(&GetEngine(), cell.blockObject).Send("Blinking");
            }
            // The list index doubles as the block id in the container's name, so this relies on
            // ids matching the blocks' order in the list.
            Find("HintBlock_" + std::to_string(index)).SetAsLastSibling();
        }
    }
}

}  // namespace vemo
