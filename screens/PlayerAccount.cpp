#include "screens/PlayerAccount.h"

#include <utility>

namespace vemo::PlayerAccount {

namespace {
Account& Current() {
    static Account account;
    return account;
}
}  // namespace

Account Install(Account account) {
    return std::exchange(Current(), std::move(account));
}

std::string Name() {
    return Current().name ? Current().name() : std::string();
}

bool Rename(const std::string& name, std::string& problemTerm) {
    if (!Current().rename) {
        problemTerm = NoAccountTerm;
        return false;
    }
    return Current().rename(name, problemTerm);
}

}  // namespace vemo::PlayerAccount
