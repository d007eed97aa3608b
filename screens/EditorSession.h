// The level the player is making, kept for the whole run while the screens
// change under it: the level editor ("Editor") edits it, test play takes it
// to the play screen and back, and the draft, its undo history and whether
// it was cleared survive the trip.
//
// How other screens open the editor (a "My levels" list, the main menu):
//
//     EditorSession::OpenNew(engine, "MyLevels");            // an empty level
//     std::string error;
//     if (!EditorSession::OpenSaved(engine, "level-3", "MyLevels", error))
//         ...;                                                // tell the player `error`
//
// Both load the "Editor" scene at the next frame; its back button and back
// key return to the scene given ("Main" when none). A saved level opened so
// is saved over its own file; a new one gets the next free name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "board/LevelDraft.h"
#include "board/LevelText.h"

namespace vemo::engine {
class Engine;
}

namespace vemo::EditorSession {

inline constexpr const char* SceneName = "Editor";

// Starts an empty level and opens the editor on it.
void OpenNew(engine::Engine& engine, std::string_view returnScene = "Main");

// Loads the saved level `name` (a MyLevels entry of the engine's data folder,
// "level-3") and opens the editor on it, with the changes left unsaved on it
// (KeptFile); false with `error` (in English, for
// the log; the term "Editor Open Failed" says it to the player) when it
// cannot be read, and then nothing changes.
bool OpenSaved(engine::Engine& engine, const std::string& name, std::string_view returnScene,
               std::string& error);

// The main menu's "Create" and My levels' "New level": the level being made
// when the editor was last left, unsaved, or else an empty one. That level is
// kept in the data folder (DraftFileName) at every edit until it is saved, so
// that leaving the editor or closing the game loses none of it.
void OpenCreate(engine::Engine& engine, std::string_view returnScene = "Main");
inline constexpr const char* DraftFileName = "editor-draft.txt";

// Unsaved changes to a saved level are kept the same way, one file a level
// ("editor-draft-level-3.txt", dropped once saved), and OpenSaved resumes
// them; KeptFile names the file (DraftFileName for "").
std::filesystem::path KeptFile(const std::filesystem::path& dataFolder,
                               const std::string& savedName);
// A saved level is deleted: its unsaved changes go with it.
void Forget(engine::Engine& engine, const std::string& name);

// ---- for the editor screen itself ------------------------------------------

LevelDraft& Draft();
// The MyLevels name the draft saves over ("" for a level never saved).
const std::string& SavedName();
void SetSavedName(std::string name);
const std::string& ReturnScene();
// Counts every change to the draft, so that an answer about an older draft
// is known for what it is.
unsigned long Revision();
void Changed();
// True while the draft differs from what was last saved (or was never saved).
bool Unsaved();
void MarkSaved();

// The level of the draft as it stands cleared in test play: it may be saved
// only while that is so. Looked up from the play screen's record of the last
// test play cleared (SharedLevel), each time the editor opens.
bool ClearedInTestPlay(const LevelLayout& level);
void TakeTestPlayClear();

// The tool and strength last picked, kept across a test play.
struct Brush {
    int tool = 0;  // LevelEditor::Tool
    int strength = 3;
};
Brush& LastBrush();

// Puts the level on the play screen as a test play (at the next frame).
void TestPlay(engine::Engine& engine, LevelLayout level);

// Forgets the draft (tests; a new run).
void Reset();

}  // namespace vemo::EditorSession
