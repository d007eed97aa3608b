/*
 * Keeps one account for the whole program and forwards to its functions, with a fallback for each
 * one not set.
 */
#include "services/PlayerAccount.h"

#include <utility>

namespace vemo::PlayerAccount {

namespace {
Account& Current() {
    static Account account;
    return account;
}
}  // namespace

Account Install(Account account) {
    // Handing back the old account lets a caller restore it later.
    return std::exchange(Current(), std::move(account));
}

std::string Name() {
    return Current().name ? Current().name() : std::string();
}

bool Rename(const std::string& name, std::string& problem) {
    if (!Current().rename) {
        problem = "this build has no online account";
        return false;
    }
    return Current().rename(name, problem);
}

}  // namespace vemo::PlayerAccount
