// vemoctl: the maintenance tool of the game.
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/vemoctl/Command.h"

namespace {

// One row of the command table. main picks a row by its name and exits with whatever its run
// returns, while PrintUsage lists the same rows, so a new row is both runnable and documented.
struct CommandEntry {
    std::string_view name;
    std::string_view summary;
    int (*run)(const vemo::ctl::Invocation&);
};

// Searched from the top and the first match wins, so names must differ; "help", "-h" and "--help"
// are handled before the search and would never reach a row.
const CommandEntry kCommands[] = {
    {"prefs", "list|get|set|delete the encrypted save store of a data folder",
     vemo::ctl::RunPrefsCommand},
    {"level", "check|dump|solve|generate level files", vemo::ctl::RunLevelCommand},
    {"cloud", "show|merge|accounts of a cloud folder of saved games", vemo::ctl::RunCloudCommand},
    {"link", "code|use: join another device to a player's account on a vemo-server",
     vemo::ctl::RunLinkCommand},
};

void PrintUsage(std::ostream& os) {
    os << "usage: vemoctl COMMAND ...\n\ncommands:\n";
    for (const auto& c : kCommands) {
        os << "  " << c.name << "    " << c.summary << "\n";
    }
    os << "\nRun 'vemoctl COMMAND --help' for the options of a command.\n";
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) makes writes fail like a full disk: the
    // store reports that, rather than the process dying of the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    // Must come before argv[1] is read as a name below.
    if (argc < 2) {
        PrintUsage(std::cerr);
        return vemo::ctl::ExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return vemo::ctl::ExitOk;
    }
    for (const auto& c : kCommands) {
        if (c.name == name) {
            // Skips the program and command names: "vemoctl level check a" passes {"check", "a"},
            // and "vemoctl level" alone passes an empty list.
            vemo::ctl::Invocation call{std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                       std::cerr};
            return c.run(call);
        }
    }
    std::cerr << "vemoctl: unknown command '" << name << "'\n";
    PrintUsage(std::cerr);
    return vemo::ctl::ExitUsage;
}
