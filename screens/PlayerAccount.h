// The player's name in the online services, for the settings panel: shown
// under the term "Player Name" and changeable there. The screens reach the
// account through this door; the app installs the account of its
// game-services back end. Without one there is no name and renaming says why.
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

struct Account {
    std::function<std::string()> name;
    // False with the term of the reason (one of ProblemTerms).
    std::function<bool(const std::string& name, std::string& problemTerm)> rename;
};

inline constexpr const char* NameTerm = "Player Name";

// Installs the account; returns the previous one.
Account Install(Account account);
// The current name, or empty when no account is installed.
std::string Name();
// The account's own rules decide; `problemTerm` is set on a refusal.
bool Rename(const std::string& name, std::string& problemTerm);

}  // namespace vemo::PlayerAccount
