// The play screen's loader on its scene object: when the object is created
// it reads the current level of the current pack into the shared state;
// at the first frame it builds the board (MapGeneration, then the timed
// ObjectsGeneration: hint, block and shadow layers, the MapDataInit snapshot,
// the entry slide and the hint restore).
//
// A level file that cannot be read builds no board: the player sees the
// message panel "LoadError" with the file, line and field and a way back to
// the level grid ("Select"); the log names the same, and no progress is
// touched.
#pragma once

#include <string>

#include "board/Loader.h"
#include "platform/engine/Behaviour.h"

namespace vemo {

class LoaderBehaviour : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<LoaderBehaviour>& type);

    void Awake() override;
    void Start() override;

    // The scene's camera; its background takes the map colour BG.
    engine::SceneObject cam;

    void MapGeneration();
    engine::Task ObjectsGeneration();
    void HintBlockGeneration();
    void BlockGeneration();
    void ShadowBlockGeneration();
    // Back to the level grid from the load-error panel.
    void BackToLevels();

    // The level reader it loads with (benchmarks and tools rebuild boards).
    Loader& LevelLoader() { return loader_; }
    bool Loaded() const { return loaded_; }
    const std::string& LoadError() const { return error_; }

private:
    void ShowLoadError();
    engine::SceneObject MakeContainer(const std::string& name, int row, int column, int sizeRow,
                                      int sizeColumn);
    engine::SceneObject MakeCell(std::string_view templatePath, const std::string& name,
                                 engine::SceneObject parent, int row, int column);

    Loader loader_;
    bool loaded_ = false;
    std::string error_;
    engine::SceneObject board_;
};

// The world position of grid cell (row, column): its "MapBG_" cell's pivot.
engine::Vector3 CellWorldPosition(engine::Engine& engine, int row, int column);
std::string CellName(int row, int column);

}  // namespace vemo
