// The play screen's level loader: reads the current pack's level file into
// the shared board state (VemoData) and the block holder (BlockList).
#pragma once

#include <string_view>

#include "board/RandomSource.h"
#include "platform/engine/ObjectHandle.h"

namespace vemo {

class Loader {
public:
    // `random` draws the block colour set; null uses GameRandom().
    explicit Loader(RandomSource* random = nullptr) : random_(random) {}

    // Every load starts the board's loading phase (BoardPhase.h): the grids
    // and the MapDataInit snapshot are cleared until the new board has flown
    // in, and nothing may move blocks or put the snapshot back meanwhile.

    // The scene's camera; the board build colours its background.
    engine::ObjectHandle cam{};

    // Loads level `level` of VemoData::CurrentPack: draws the colour set
    // (unless fixColorSet), reads "NightMode", clears the three grids, then
    // reads the file "Levels/<pack>/<level>" through the engine's resources.
    // A missing or broken file throws LevelError; what was read before the
    // problem stays in the shared state.
    void LoadData(int level);

    // The same steps over a level text already in hand (tests, tools).
    void LoadDataFromText(std::string_view text, const std::string& resource);

private:
    void PrepareState();
    RandomSource* random_;
};

}  // namespace vemo
