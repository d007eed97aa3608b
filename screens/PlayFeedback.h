// Small signs on the play screen that tell the player what just happened:
// the tick beside the caption of a level already cleared, and the flash of
// the photo button with a notice naming the picture it saved.
#pragma once

#include <string>

#include "platform/engine/SceneObject.h"

namespace vemo::PlayFeedback {

inline constexpr const char* ClearedMarkName = "ClearedMark";
inline constexpr const char* PhotoNoticeName = "PhotoNotice";
inline constexpr const char* PhotoSavedTerm = "Photo Saved In";  // "{0}": the picture's path
// The photo notice's text: smaller, three wrapped lines for a long path.
inline constexpr float PhotoTextSize = 32, PhotoTextHeight = 130;
// A long path as the tests measure it.
inline constexpr const char* WidestPhotoPath = "/home/someone/.local/share/orvane/vemo/200.png";
inline constexpr double PhotoNoticeSeconds = 2.5;

inline constexpr const char* FeedbackNoticeName = "FeedbackNotice";
// The notice's text box (canvas units) and size: two wrapped lines fit.
inline constexpr float NoticeTextWidth = 840, NoticeTextHeight = 120, NoticeTextSize = 40;
// What opens a locked level ("{0}": the level before it) or the JOURNEY pack
// ("{0}": the stamps collected).
inline constexpr const char* LevelLockedTerm = "Level Locked";
inline constexpr const char* JourneyLockedTerm = "Journey Locked";

// A short notice over the foot of the screen, above the banner's strip, in
// the player's language, for a few seconds; a new one replaces it.
void Tell(engine::Engine& engine, const std::string& text);

// Shows the tick when `level` is at most the pack's cleared level.
void ShowClearedMark(engine::Engine& engine, int level);

// The photo button flashes and a notice says where the picture went ("Photo
// saved in /home/.../vemo/12.png", in the player's language) for a few
// seconds; a new photo replaces the notice.
void PhotoTaken(engine::Engine& engine, const std::string& fileName);

}  // namespace vemo::PlayFeedback
