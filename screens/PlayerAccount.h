// The player's name in the online services, for the settings panel: shown
// under the term "Player Name" and changeable there; and the panel's "Link a
// device", which joins another device to this account with a one-time code.
// The screens reach the account through this door; the app installs the
// account of its game-services back end. Without one there is no name,
// renaming says why and linking says it needs a server.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace vemo::PlayerAccount {

// Why a rename was refused, each a term the settings panel shows.
inline constexpr const char* EmptyTerm = "Name Empty";
inline constexpr const char* TooLongTerm = "Name Too Long";
inline constexpr const char* BadCharacterTerm = "Name Bad Character";
inline constexpr const char* NotSavedTerm = "Name Not Saved";
inline constexpr const char* NoAccountTerm = "Name No Account";
inline constexpr std::array<std::string_view, 5> ProblemTerms{
    EmptyTerm, TooLongTerm, BadCharacterTerm, NotSavedTerm, NoAccountTerm};

// What a link request came to: the code to show, or the term saying why not.
struct LinkOutcome {
    bool ok = false;
    std::string code;         // a code to show, as "ABCD EFGH"
    std::string problemTerm;  // one of LinkProblemTerms when not ok
};

inline constexpr const char* LinkNoServerTerm = "Link No Server";
inline constexpr const char* LinkOfflineTerm = "Link Offline";
inline constexpr const char* LinkNotSignedInTerm = "Link Not Signed In";
inline constexpr const char* LinkBadCodeTerm = "Link Bad Code";
inline constexpr const char* LinkCodeFormatTerm = "Link Code Format";
inline constexpr const char* LinkTooManyTerm = "Link Too Many";
inline constexpr const char* LinkNotSavedTerm = "Link Not Saved";
inline constexpr std::array<std::string_view, 7> LinkProblemTerms{
    LinkNoServerTerm,   LinkOfflineTerm, LinkNotSignedInTerm, LinkBadCodeTerm,
    LinkCodeFormatTerm, LinkTooManyTerm, LinkNotSavedTerm};

// Said once this device has joined another's account.
inline constexpr const char* LinkJoinedTerm = "Link Joined";

using LinkDone = std::function<void(const LinkOutcome&)>;

struct Account {
    std::function<std::string()> name;
    // False with the term of the reason (one of ProblemTerms).
    std::function<bool(const std::string& name, std::string& problemTerm)> rename;
    // Empty when the account lives on this device only (no server).
    std::function<void(LinkDone done)> showLinkCode;
    // Joins this device to the account of `code`, then syncs its progress.
    std::function<void(const std::string& code, LinkDone done)> useLinkCode;
};

inline constexpr const char* NameTerm = "Player Name";

// Installs the account; returns the previous one.
Account Install(Account account);
// The current name, or empty when no account is installed.
std::string Name();
// The account's own rules decide; `problemTerm` is set on a refusal.
bool Rename(const std::string& name, std::string& problemTerm);

// Whether another device can be joined to this account (a server keeps it).
bool LinksDevices();
// A one-time code for this account; `done` runs later, on the main thread.
void ShowLinkCode(LinkDone done);
// `typed` as the player typed it (any case, spaces and dashes between).
void UseLinkCode(const std::string& typed, LinkDone done);
// The letters of a code as typed, upper case, or empty when it cannot be
// one (8 of the code's letters and digits).
std::string CodeFromTyped(const std::string& typed);

}  // namespace vemo::PlayerAccount
