/*
 * Loads a level in two steps shared by both entry points: PrepareState enters the loading phase,
 * settles the colour sets and empties the grids, then Fill parses the text straight into VemoData
 * and the block list. The text comes from the current pack's resource or from the caller. Failures
 * leave as exceptions, and nothing is rolled back.
 */
#include "board/Loader.h"

#include "board/BlockColor.h"
#include "board/BoardPhase.h"
#include "board/LevelError.h"
#include "board/LevelText.h"
#include "core/BlockList.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Resources.h"

namespace vemo {

void Loader::PrepareState() {
    Board::EnterPhase(BoardPhase::Loading);
    if (!VemoData::fixColorSet) {
        if (BlockColor::instance == nullptr || BlockColor::instance->ColorSetList.empty()) {
            throw GameError("the block palette must exist before a level is loaded");
        }
        RandomSource& dice = random_ != nullptr ? *random_ : GameRandom();
        VemoData::SelectedColorSet =
            dice.Range(0, static_cast<int>(BlockColor::instance->ColorSetList.size()));
    }
    // The switch is 0 for day and anything else for night; the map palette
    // has just those two sets, so a stored 2 must not select a third.
    VemoData::SelectedMapColor = SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0 ? 1 : 0;
    // The parser does not clear the grids, so without this, cells of the previous board could
    // survive wherever the new text writes nothing.
    VemoData::MapData = {};
    VemoData::MapDataInit = {};
    VemoData::MapShapeData = {};
}

namespace {
void Fill(std::string_view text, const std::string& resource) {
    // The LevelTarget below binds a reference to this instance's block list, so a null instance
    // has to be caught before the target is built.
    if (BlockList::instance == nullptr) {
        throw GameError("no block holder on the play screen while loading \"" + resource + "\"");
    }
    ParseLevelText(text, resource,
                   LevelTarget{VemoData::MapShapeData, VemoData::MapData, VemoData::MapRowMin,
                               VemoData::MapColumnMin, VemoData::MapRowMax, VemoData::MapColumnMax,
                               VemoData::NumBlock, BlockList::instance->blockList});
}
}  // namespace

void Loader::LoadData(int level) {
    PrepareState();
    const std::string resource = LevelResourceName(VemoData::CurrentPack, level);
    const auto text = engine::Resources::LoadText(resource, MaxLevelBytes);
    if (!text) {
        throw LevelError(resource, 0, "file", "no such level file");
    }
    Fill(*text, resource);
}

void Loader::LoadDataFromText(std::string_view text, const std::string& resource) {
    PrepareState();
    Fill(text, resource);
}

}  // namespace vemo
