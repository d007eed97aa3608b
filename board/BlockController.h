// The board's one controller: it sits on "BlockBoard", the common ancestor
// of every block, and takes the pointer events of all block cells.
//
// A press picks up the block of the pressed cell (its strength leaves the
// grid, blocks it lay on show the grid without it, its shadow appears on the
// last legal place), drags carry it with the shadow following every cell the
// placement rule accepts, and the release drops it onto its shadow, adds its
// strength back and tests for a solved board. A solved board runs the clear:
// progress stored, scores reported, the blocks' replay and the clear menu.
//
// One carry at a time: a press that comes while a block is carried is
// ignored, and only the release that ends a carry puts strength back. Losing
// focus mid-carry puts the block down as a release would.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "board/ClearRules.h"
#include "board/MoveHistory.h"
#include "platform/engine/Behaviour.h"

namespace vemo {

class BlockController : public engine::Behaviour, public engine::PointerHandler {
public:
    static void Describe(engine::BehaviourType<BlockController>& type);

    void Start() override;
    void Update(float dt) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnDrag(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;
    // The hint nudge check ends every release made while touch is on, not
    // only those of presses on a block.
    void OnAnyPointerUp(const engine::PointerEvent& e) override;

    // Placement test for the carried block with its origin cell at (row, col).
    bool CheckMoveAvailable(int row, int col) const;
    bool isClear() const;

    // Starts the clear effects (also the message automatic play sends).
    void ClearEffect();
    engine::Task ImageEffect();
    engine::Task BlockEffect(engine::SceneObject object, engine::Vector3 initialPosition,
                             int index);

    // Part of the carry, for tests and tools.
    int blockIndex = -1;
    engine::Vector3 posDelta{0, 0, 0};
    engine::Vector3 centerDelta{-0.2f, 0.2f, 0};
    engine::Vector3 viewDelta{0, 0.44f, 0};
    engine::SceneObject SelectedObject;
    engine::SceneObject ShadowObject;
    engine::SceneObject prevHit;
    engine::TimeSpan playedTime{};
    bool Carrying() const { return carrying_; }

    // Undo and redo of the level's moves (the tool bar's arrows, Z and
    // Shift+Z). Only between carries, with touch enabled.
    void Undo();
    void Redo();
    // Sent by the menu's reset just before it sends every block home, so
    // that the reset can be undone.
    void RecordReset();
    // The menu's reset: a board in play sends every block home (the grid to
    // its start, each block and shadow flown to its start cell in 0.3 s, in
    // its own colour) and takes input again 0.7 s later (ResetDone). The
    // move can be undone.
    void ResetBoard();
    void ResetDone();
    MoveHistory history;

    // Keyboard carries: pick up the block (shadow on its own place, no
    // lift), move it one cell at a time inside the grid, put it down on its
    // shadow as a release does, or put it back where it was picked up.
    bool KeyPickUp(int index);
    void KeyStep(int rows, int columns);
    void KeyPutDown();
    void KeyCancel();
    bool KeyCarrying() const { return carrying_ && keyCarry_; }
    // Put-downs that landed elsewhere than where the block was let go.
    int RefusedDrops() const { return refusedDrops_; }

    // The level's progress as read at start, and the clear groups.
    ClearRules::Progress progress;
    // The clear's bookkeeping earned a free hint, shown after the replay.
    bool hintEarned = false;
    engine::SceneObject Clear, ClearMenu, HintGet, Save;

private:
    // `lift` is viewDelta for a finger (the block shows above it), zero for
    // a mouse, a pen or the keys (the block stays where it was grabbed).
    void PickUp(engine::SceneObject block, int index, engine::Vector3 pressWorld,
                engine::Vector3 lift);
    void HandleKeys();
    // Shows the records as they stand after an undo or redo: blocks and
    // shadows on their cells, every block coloured by the grid under it.
    void ShowMoved(const Move& move);
    void UpdateHistoryButtons();
    void RefusedShake();
    // Frames the revealed hint outline of the block carried or in focus.
    void ShowHintFrame();
    void StopShake();
    void ShadowUpdate();
    // Ends the carry: the block lands on its shadow, its strength goes back
    // on the grid, and a solved board runs the clear.
    void PutDown();
    engine::SceneObject Probe(engine::Vector3 blockWorld) const;
    void ClearPath();
    engine::Task ResetDoneSequence();
    void HintNudgeCheck();
    void ShowShadow(bool shown);
    engine::SceneObject BlockOfCell(engine::SceneObject cell, int& index) const;

    bool carrying_ = false;
    bool keyCarry_ = false;
    engine::Vector3 lift_{0, 0, 0};  // of the carry in hand
    CellPosition picked_, keyCell_;
    engine::SceneObject first_, last_;
    engine::SceneObject undoButton_, redoButton_;
    // The board cells' marks as last shown: -1 before the board is in play.
    int boardMarks_ = -1;
    int refusedDrops_ = 0;
    engine::SceneObject hintFrame_;
    engine::TweenId shake_{};
    std::vector<std::pair<engine::SceneObject, engine::Vector2>> shaken_;  // cell, its place
};

// Shows a UI group (alpha 1, input on) or hides it (alpha 0, input off).
void ShowGroup(engine::SceneObject object, bool shown);

// The clear banner: "ClearImage" grows and fades in the step-3 colour.
engine::Task ClearBannerEffect(engine::SceneObject owner, engine::SceneObject clear);

}  // namespace vemo
