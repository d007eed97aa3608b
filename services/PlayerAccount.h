// The player's name in the online services, for the settings panel: shown
// under the term "Player Name" and changeable there. The app installs the
// account of its game-services back end; without one there is no name and
// renaming says why.
#pragma once

#include <functional>
#include <string>

namespace vemo::PlayerAccount {

struct Account {
    std::function<std::string()> name;
    // False with the reason (empty, too long, a control character, not saved).
    std::function<bool(const std::string& name, std::string& problem)> rename;
};

inline constexpr const char* NameTerm = "Player Name";

// Installs the account; returns the previous one.
Account Install(Account account);
// The current name, or empty when no account is installed.
std::string Name();
bool Rename(const std::string& name, std::string& problem);

}  // namespace vemo::PlayerAccount
