/*
 * Holds one account, a set of callbacks, and passes requests on to it once the needed callback is
 * known to be there. A refusal made here comes back as a term, through `problemTerm` for a rename
 * and through `done` for a link.
 */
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
    // The old account is handed back, so a caller can install it again later.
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

bool LinksDevices() {
    return Current().showLinkCode && Current().useLinkCode;
}

void ShowLinkCode(LinkDone done) {
    if (!LinksDevices()) {
        done({false, {}, LinkNoServerTerm});
        return;
    }
    Current().showLinkCode(std::move(done));
}

void UseLinkCode(const std::string& typed, LinkDone done) {
    if (!LinksDevices()) {
        done({false, {}, LinkNoServerTerm});
        return;
    }
    // The code is checked before the account is asked, so its callback gets exactly eight
    // upper-case characters.
    const std::string code = CodeFromTyped(typed);
    if (code.empty()) {
        done({false, {}, LinkCodeFormatTerm});
        return;
    }
    Current().useLinkCode(code, std::move(done));
}

std::string CodeFromTyped(const std::string& typed) {
    static constexpr std::string_view Letters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-') {
            continue;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (Letters.find(c) == std::string_view::npos || code.size() == 8) {
            return {};
        }
        code += c;
    }
    return code.size() == 8 ? code : std::string();
}

}  // namespace vemo::PlayerAccount
