#pragma once
// The desktop program's parts shared with its tools: command-line options, the
// desktop's host calls and log, and the engine services on SDL.

#include "engine/Engine.h"
#include "engine/Letterbox.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

struct Options {
    int width = 1024, height = 768; // window size in pixels (after --portrait)
    std::string dataDir;            // "" : the default data folder
    uint32_t seed = 1;
    std::vector<std::pair<double, std::string>> shots; // virtual time, PNG file
    long frames = -1;                                  // stop after this many frames (-1: no limit)
    double quitAfter = -1;                             // stop at this virtual time (-1: no limit)
    std::string start;        // a registered screen to start at ("" : the splash)
    double tour = -1;         // > 0: show the next registered screen every this many seconds
    bool frameReport = false; // print frame times (and the HTTP client's part) at the end
    bool verbose = false;     // show the debug log lines too
    bool autoplay = false;
    std::string autoplayDir = "out/autoplay";
    bool stretch = false; // lay the design space out over the whole window, stretched
    bool help = false;
};

// The design resolution the game is started with for these options. The window itself is
// then the frame the game is drawn in, letter-boxed: 1024 x 768 (768 x 1024 for a window
// taller than wide, the game's portrait layouts), so that every picture keeps its shape
// whatever the window's. With --stretch: the window's own size, the design space stretched
// over it as a phone of that shape shows it.
eng::Size designFor(const Options& o);

// Parses the arguments (without the program name); false with `error` on a bad one.
bool parseArgs(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usage();

// A mouse point in window pixels to the frame pixels the game is drawn in (they differ on
// high-density screens), kept inside the letter-boxed design area so that a press in a
// bar, or a drag that leaves the picture, lands on its edge.
eng::Vec2 windowToFrame(const eng::Letterbox& box, eng::Size window, eng::Size frame,
                        eng::Vec2 mouse);

// Host calls on the desktop: each is logged; the back key handed to the host
// (getInstance) asks the host to leave, so `onExit` runs.
class DesktopHost : public eng::HostCalls {
  public:
    explicit DesktopHost(std::function<void()> onExit) : onExit_(std::move(onExit)) {}
    bool callStatic(const std::string& className, const std::string& method,
                    const std::string& signature, const std::vector<eng::HostArg>& args) override;

  private:
    std::function<void()> onExit_;
};

// Log lines to stderr (debug lines only when verbose); message boxes in a window when
// there is one, else as a log line.
class DesktopLog : public eng::Log {
  public:
    void debug(const std::string& line) override;
    void write(eng::LogLevel level, const std::string& line) override;
    void setVerbose(bool on) { verbose_ = on; }
    void messageBox(const std::string& title, const std::string& text) override;
    // The window message boxes belong to (null: none, boxes become log lines).
    void setWindow(SDL_Window* w) { window_ = w; }

  private:
    SDL_Window* window_ = nullptr;
    bool verbose_ = false;
};

// The engine services of the desktop: SDL_mixer audio, the settings file in the data
// folder, libcurl HTTP, DesktopHost and DesktopLog. `log` receives the log object.
eng::Services makeServices(const std::string& dataDir, uint32_t seed, std::function<void()> onExit,
                           DesktopLog** log = nullptr);

} // namespace desktop
