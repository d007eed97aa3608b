// The shape of a vemoctl command: the words after the command name, and the
// streams to talk to people and scripts on.
#pragma once

#include <iosfwd>
#include <string>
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

int RunPrefsCommand(const Invocation& call);
int RunLevelCommand(const Invocation& call);
int RunCloudCommand(const Invocation& call);

}  // namespace vemo::ctl
