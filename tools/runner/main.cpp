// The scripted runner: plays a script against the headless game on the virtual clock
// and writes what the game did as JSON lines. See docs/runner.md.

#include "tools/runner/lib/Runner.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runnerMain(args, std::cin, std::cout, std::cerr);
}
