// The shape of a vemoctl command: the words after the command name, and the
// streams to talk to people and scripts on.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::ctl {

// Exit codes of every command.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;  // the command ran and the answer is "no" (absent, invalid,
                                      // a write the store could not make)
inline constexpr int ExitUsage = 2;   // bad arguments, or a folder or file that cannot be used

struct Invocation {
    std::vector<std::string> args;  // after the command name
    std::ostream& out;
    std::ostream& err;
};

// The usage text when the arguments could not be read (`verb` is null: to
// err, ExitUsage) or the verb is "help" (to out, ExitOk); nothing when the
// command goes on.
inline std::optional<int> AnswerUsage(const std::string* verb, std::string_view usage,
                                      const Invocation& call) {
    if (verb == nullptr) {
        call.err << usage;
        return ExitUsage;
    }
    if (*verb == "help") {
        call.out << usage;
        return ExitOk;
    }
    return std::nullopt;
}

int RunPrefsCommand(const Invocation& call);
int RunLevelCommand(const Invocation& call);
int RunCloudCommand(const Invocation& call);
int RunLinkCommand(const Invocation& call);

}  // namespace vemo::ctl
