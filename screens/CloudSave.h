// The play screens' door to the cloud synchronisation (after a long absence,
// after signing in from the save dialog). The cloud-save service installs its
// handler when it starts; until then a request is logged and dropped, and the
// progress stays safe in the local store.
#pragma once

#include <functional>

namespace vemo::CloudSave {

using Handler = std::function<void()>;

// Installs the handler (GPGSync of the cloud-save service); an empty one
// removes it. Returns the previous one.
Handler InstallSync(Handler sync);

// Runs the installed handler; false when there is none.
bool Sync();

// The saved-game chooser of the cloud-save service, installed the same way.
Handler InstallChooser(Handler chooser);
bool OpenChooser();

// Why the chooser did not open, told to the player: terms of the term table.
inline constexpr const char* ChooserNotSignedInTerm = "Saved Games Not Signed In";
inline constexpr const char* ChooserUnavailableTerm = "Saved Games Unavailable";
inline constexpr const char* ChooserTerms[] = {ChooserNotSignedInTerm, ChooserUnavailableTerm};

// What a synchronisation the player asked for (the cloud button) came to,
// told to them when it ends: terms of the term table.
inline constexpr const char* SyncedTerm = "Cloud Synced";
inline constexpr const char* NothingNewTerm = "Cloud Nothing New";
inline constexpr const char* BroughtInTerm = "Cloud Brought In";
inline constexpr const char* NotSignedInTerm = "Cloud Not Signed In";
inline constexpr const char* UnreadableTerm = "Cloud Unreadable";
inline constexpr const char* DamagedTerm = "Cloud Damaged";
inline constexpr const char* NotWrittenTerm = "Cloud Not Written";
inline constexpr const char* OutcomeTerms[] = {SyncedTerm,      NothingNewTerm, BroughtInTerm,
                                               NotSignedInTerm, UnreadableTerm, DamagedTerm,
                                               NotWrittenTerm};

using Teller = std::function<void(const char* term)>;
// The player asked for a sync: its outcome goes to `tell`, once.
void AwaitOutcome(Teller tell);
// The cloud save's sync ended so; told only when the player is waiting.
void Outcome(const char* term);

}  // namespace vemo::CloudSave
