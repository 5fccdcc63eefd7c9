// The scripted runner with a renderer: the same program as the headless runner, plus
// `shot FILE`, drawn by the SDL software renderer (no display needed).

#include "engine/sdl/SdlRenderer.h"
#include "tools/runner/lib/Runner.h"
#include "tools/runner/lib/Screenshot.h"

#include <iostream>

int main(int argc, char** argv) {
    screenshotHook() = [](eng::Engine& engine, const std::string& file) {
        return eng::screenshot(engine, file);
    };
    std::vector<std::string> args(argv + 1, argv + argc);
    return runnerMain(args, std::cin, std::cout, std::cerr);
}
