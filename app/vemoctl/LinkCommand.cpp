// vemoctl link: joins a second device to a player's account on a
// vemo-server. "code" asks the server for a one-time code for the account of
// a data folder; "use" spends it for another data folder, whose next start
// then signs in as that account and syncs its progress.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/vemoctl/Command.h"
#include "platform/clients/desktop/CloudFiles.h"
#include "platform/clients/desktop/CurlTransport.h"
#include "platform/clients/desktop/ServerGameServices.h"
#include "platform/clients/desktop/ServicesSettings.h"
#include "platform/engine/FileWrite.h"

namespace vemo::ctl {
namespace {

namespace fs = std::filesystem;
namespace desktop = clients::desktop;

// The code output of "code" must stay the last word of its line, as promised here, so nothing may
// be added after it. The exit numbers are a promise to callers too.
constexpr std::string_view kUsage =
    "usage: vemoctl link code --data-dir DIR [--server URL]\n"
    "       vemoctl link use CODE --data-dir DIR [--server URL]\n"
    "\n"
    "code  prints a one-time code (10 minutes, once) for the account the game in DIR\n"
    "      signed in with; the last word of the line is the code\n"
    "use   joins DIR to the account of that code: the game there signs in as it next\n"
    "      time and syncs its saved game (DIR's services.cfg then names the server)\n"
    "The server is --server, else the server= line of DIR's services.cfg.\n"
    "Exit status: 0 done, 1 the server refused or cannot be reached, 2 bad arguments.\n";

}  // namespace

// Every argument check comes before the first server call and returns ExitUsage; ExitFailed is for
// what goes wrong after that. "code" only reads the data folder, while "use" rewrites its token
// file and then its settings.
int RunLinkCommand(const Invocation& call) {
    std::string verb, code, dataDir, server;
    const std::vector<std::string>& a = call.args;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--help" || a[i] == "-h") {
            // Help replaces a verb given earlier, but the loop goes on, so a stray word after
            // --help is still reported as unexpected.
            verb = "help";
        } else if (a[i] == "--data-dir" && i + 1 < a.size()) {
            // The extra ++i consumes the value. In "code --data-dir" no value follows, so the
            // option falls through to the unexpected branch.
            dataDir = a[++i];
        } else if (a[i] == "--server" && i + 1 < a.size()) {
            server = a[++i];
        } else if (verb.empty()) {
            verb = a[i];
        } else if (verb == "use" && code.empty()) {
            code = a[i];
        } else {
            call.err << "vemoctl link: unexpected \"" << a[i] << "\"\n" << kUsage;
            return ExitUsage;
        }
    }
    // "use" without its CODE is handled like an unknown verb: both pass a null pointer. The code
    // below relies on this call to answer that case and help, because it treats anything other
    // than "code" as "use".
    const bool known = verb == "help" || verb == "code" || (verb == "use" && !code.empty());
    if (const std::optional<int> answered = AnswerUsage(known ? &verb : nullptr, kUsage, call)) {
        return *answered;
    }
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined gives false instead of
    // throwing.
    if (dataDir.empty() || !fs::is_directory(dataDir, ec)) {
        call.err << "vemoctl link: --data-dir must name the game's data folder\n" << kUsage;
        return ExitUsage;
    }
    std::vector<std::string> notes;
    desktop::ServicesSettings settings = desktop::LoadServicesSettings(dataDir, {}, notes);
    // --server wins over the saved server, which is only the fallback.
    if (server.empty()) {
        server = settings.server;
    }
    if (auto why = desktop::ServerUrlProblem(server)) {
        call.err << "vemoctl link: " << (server.empty() ? "no server: give --server URL" : *why)
                 << "\n";
        return ExitUsage;
    }
    // Both verbs share this file: "use" writes the token on the first line and the account on the
    // second, and "code" reads back only the first.
    const fs::path tokenFile = fs::path(dataDir) / desktop::ServerTokenFile;

    if (verb == "code") {
        std::ifstream in(tokenFile);
        std::string token;
        std::getline(in, token);
        // A missing file and a blank first line both leave the token empty, so both mean not
        // signed in.
        if (token.empty()) {
            call.err << "vemoctl link: " << dataDir
                     << " has not signed in to a server yet: start the game with the server "
                        "once\n";
            return ExitFailed;
        }
        const desktop::ServerReply r =
            desktop::CallServer(server, "POST", "/v1/link-codes", token, "");
        if (r.status != 200) {
            // Status 0 stands for no reply at all; otherwise the server's own message is shown,
            // with a general text if it sent none.
            call.err << "vemoctl link: "
                     << (r.status == 0 ? "the server cannot be reached"
                                       : r.body.value("message", "the server refused"))
                     << "\n";
            return ExitFailed;
        }
        call.out << "one-time code for " << settings.accountName
                 << ", valid 10 minutes: " << r.body.value("code", "") << "\n";
        return ExitOk;
    }

    // No token is sent, since the one-time code in the body is what identifies the account.
    const desktop::ServerReply r =
        desktop::CallServer(server, "POST", "/v1/link", "", nlohmann::json{{"code", code}}.dump());
    // A 200 reply without a token also counts as failure, before the folder's existing token is
    // touched.
    if (r.status != 200 || !r.body.contains("token")) {
        call.err << "vemoctl link: "
                 << (r.status == 0 ? "the server cannot be reached"
                                   : r.body.value("message", "the server refused"))
                 << "\n";
        return ExitFailed;
    }
    std::string problem;
    // The token is written before the settings, so a failure here returns with services.cfg
    // unchanged.
    if (!engine::WriteFileAtomically(
            tokenFile, r.body.value("token", "") + "\n" + r.body.value("account", "") + "\n",
            problem)) {
        call.err << "vemoctl link: " << problem << "\n";
        return ExitFailed;
    }
    chmod(tokenFile.c_str(), S_IRUSR | S_IWUSR);
    // The server is saved even when it came from --server, so the game's next start finds the one
    // that issued the token.
    settings.server = server;
    const std::string name = r.body.value("name", "");
    // A name that fails the check is not saved; the folder keeps its old account name and the link
    // still goes through.
    if (!desktop::PlayerNameProblem(name)) {
        settings.accountName = name;
    }
    if (!desktop::SaveServicesSettings(dataDir, settings, problem)) {
        call.err << "vemoctl link: " << problem << "\n";
        return ExitFailed;
    }
    call.out << "linked " << dataDir << " to the account of " << name << "\n";
    return ExitOk;
}

}  // namespace vemo::ctl
