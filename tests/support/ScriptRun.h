#pragma once
// Runs a script from tests/scripts/ through the scripted runner, the way the runner program
// would: the script's "# options: ..." lines give the runner options.

#include "tools/runner/lib/Runner.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What one run left behind: exit status, the event lines and the error text.
struct ScriptRun {
    int status = -1;
    std::string events;
    std::string err;
};

// The runner options named on the script's "# options:" lines, in order.
inline std::vector<std::string> scriptOptions(const std::filesystem::path& script) {
    std::ifstream in(script);
    std::vector<std::string> args;
    const std::string marker = "# options:";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(marker, 0) != 0) continue;
        std::istringstream w(line.substr(marker.size()));
        for (std::string a; w >> a;)
            args.push_back(a);
    }
    return args;
}

// Runs `script` with its own options and nothing on standard input.
inline ScriptRun runScriptFile(const std::filesystem::path& script) {
    std::vector<std::string> args = scriptOptions(script);
    args.push_back("--script");
    args.push_back(script.string());
    std::istringstream none;
    std::ostringstream events, err;
    ScriptRun r;
    r.status = runnerMain(args, none, events, err);
    r.events = events.str();
    r.err = err.str();
    return r;
}
