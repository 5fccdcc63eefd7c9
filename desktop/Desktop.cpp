/*
 * Turns command-line words into Options, scales mouse points into the game's frame, and builds the
 * services the engine runs on. parseArgs leans on the two small parsers above it for sizes and
 * numbers. designFor reads width and height as parseArgs leaves them, so it belongs after a
 * successful parse. makeServices puts the host and log classes into the engine's service set. A
 * host call can end the program through the exit callback given there.
 */
#include "desktop/Desktop.h"

#include "engine/FileStore.h"
#include "engine/curl/CurlHttp.h"
#include "engine/sdl/SdlAudio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace desktop {

namespace {

// The trailing %c catches leftovers: "1024x768" fills three fields and passes, "1024x768p" fills
// four and fails, "1024" fills one and fails. Sides from 16 to 16384 are accepted, both ends
// included. The outputs change only on success.
bool parseSize(const std::string& s, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3) return false;
    if ((x != 'x' && x != 'X') || a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

// The whole string must be consumed, so "2.5" passes and "2.5s" fails. The empty string needs its
// own test because strtod then stops on the terminator, as it does after a full read. Negative
// values and NaN fail the last comparison, which keeps -1 free to mean "no limit" in Options. The
// output is written even on failure.
bool parseNumber(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0 && v >= 0;
}

// The last line assumes a string; std::get throws for another alternative, so a type added to
// HostArg needs its own branch here.
std::string describe(const eng::HostArg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    return "\"" + std::get<std::string>(a) + "\"";
}

} // namespace

const char* usage() {
    return "usage: littlehabits [options]\n"
           "  --window WxH           window size in pixels (default 1024x768)\n"
           "  --portrait             swap width and height\n"
           "  --stretch              stretch the layout over the window instead of fitting it\n"
           "  --data-dir DIR         where the settings file is kept\n"
           "  --seed N               seed of the game's random numbers\n"
           "  --screenshot-at S FILE write a PNG of the frame at virtual time S (repeatable)\n"
           "  --verbose              also show the debug log lines (each touch position)\n"
           "  --frames N             stop after N frames\n"
           "  --quit-after S         stop at virtual time S\n"
           "  --start NAME           start at this registered screen instead of the splash\n"
           "                         (PhysicsDemo, the physics demo, is reached only so)\n"
           "  --tour S               show the next screen (and character) every S seconds\n"
           "  --frame-report         print the frame times and the HTTP client's part in them\n"
           "  --autoplay [DIR]       play through every screen without a window, one\n"
           "                         screenshot per step and a contact sheet in DIR\n"
           "                         (default out/autoplay)\n"
           "Mouse: the finger. Escape / Backspace: the back key.\n";
}

// Stretching is tested first, so it wins over the window's shape. A 600x900 window gets 768x1024;
// a square one counts as landscape.
eng::Size designFor(const Options& o) {
    if (o.stretch) return {static_cast<float>(o.width), static_cast<float>(o.height)};
    if (o.height > o.width) return {768, 1024};
    return {1024, 768};
}

// A repeated option overwrites the earlier value, except that screenshots add up. On failure the
// options read so far stay in the output.
bool parseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool portrait = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Checks only that the values exist: with three arguments and the option at index 1, one
        // value fits (2 < 3) but two do not (3 < 3 fails).
        auto need = [&](size_t n) {
            if (i + n < args.size()) return true;
            error = a + " needs " + std::to_string(n) + " value" + (n > 1 ? "s" : "");
            return false;
        };
        double v = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--window") {
            if (!need(1)) return false;
            // The index moves onto the value here, so the message below quotes the value and not
            // the option.
            if (!parseSize(args[++i], o.width, o.height)) {
                error = "--window wants WxH (for example 1024x768), not '" + args[i] + "'";
                return false;
            }
        } else if (a == "--verbose" || a == "-v") {
            o.verbose = true;
        } else if (a == "--portrait") {
            portrait = true;
        } else if (a == "--stretch") {
            o.stretch = true;
        } else if (a == "--data-dir") {
            if (!need(1)) return false;
            o.dataDir = args[++i];
        } else if (a == "--seed") {
            if (!need(1)) return false;
            // The limit is the largest uint32_t. It is checked before the cast, since converting a
            // double outside the range is undefined.
            if (!parseNumber(args[++i], v) || v > 4294967295.0) {
                error = "--seed wants a number, not '" + args[i] + "'";
                return false;
            }
            o.seed = static_cast<uint32_t>(v);
        } else if (a == "--screenshot-at") {
            if (!need(2)) return false;
            // The index stays on the option until both values are used, hence the offsets from it.
            // Shots keep command-line order, not time order.
            if (!parseNumber(args[i + 1], v)) {
                error = "--screenshot-at wants seconds, not '" + args[i + 1] + "'";
                return false;
            }
            o.shots.emplace_back(v, args[i + 2]);
            i += 2;
        } else if (a == "--frames") {
            if (!need(1)) return false;
            if (!parseNumber(args[++i], v)) {
                error = "--frames wants a number, not '" + args[i] + "'";
                return false;
            }
            o.frames = static_cast<long>(v);
        } else if (a == "--quit-after") {
            if (!need(1)) return false;
            if (!parseNumber(args[++i], v)) {
                error = "--quit-after wants seconds, not '" + args[i] + "'";
                return false;
            }
            o.quitAfter = v;
        } else if (a == "--tour") {
            if (!need(1)) return false;
            // Zero is refused as well, because a tour is on only when its interval is above 0.
            if (!parseNumber(args[++i], v) || v <= 0) {
                error = "--tour wants seconds above 0, not '" + args[i] + "'";
                return false;
            }
            o.tour = v;
        } else if (a == "--start") {
            if (!need(1)) return false;
            o.start = args[++i]; // the program checks the name against the screens

        } else if (a == "--frame-report") {
            o.frameReport = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
            // The directory is optional: "--autoplay pics" takes it, while "--autoplay --stretch"
            // keeps the default. Searching backwards from position 0 can match only at the start
            // of the word.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.autoplayDir = args[++i];
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Swapping after the loop makes the order of options irrelevant: "--portrait --window 800x600"
    // still gives 600x800.
    if (portrait) std::swap(o.width, o.height);
    return true;
}

// Scaling comes before clamping because the box is in frame pixels. With a window 800 wide and a
// frame 1600 wide, x = 100 becomes 200. An empty window side uses factor 1 to avoid dividing by
// zero.
eng::Vec2 windowToFrame(const eng::Letterbox& box, eng::Size window, eng::Size frame,
                        eng::Vec2 mouse) {
    float kx = window.width > 0 ? frame.width / window.width : 1;
    float ky = window.height > 0 ? frame.height / window.height : 1;
    return box.clampToArea({mouse.x * kx, mouse.y * ky});
}

// The method name alone decides about leaving, whatever the class. The result is true for each
// call, including those that are merely logged.
bool DesktopHost::callStatic(const std::string& className, const std::string& method,
                             const std::string& signature, const std::vector<eng::HostArg>& args) {
    std::string line = "host: " + className + "." + method + signature + "(";
    for (size_t i = 0; i < args.size(); ++i)
        line += (i ? ", " : "") + describe(args[i]);
    line += ")";
    // The line goes in as an argument, so a percent sign in it is not read as a format.
    eng::debugf("%s", line.c_str());
    if (method == "getInstance") {
        eng::logf("host: the game asks to leave");
        if (onExit_) onExit_();
    }
    return true;
}

void DesktopLog::debug(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The verbosity filter sits here only; direct calls to debug() print regardless.
void DesktopLog::write(eng::LogLevel level, const std::string& line) {
    if (level == eng::LogLevel::Debug && !verbose_) return;
    debug(line);
}

// The text is logged before the box opens, so it is on stderr even without a window or when SDL
// cannot show the box.
void DesktopLog::messageBox(const std::string& title, const std::string& text) {
    debug("message box: " + title + ": " + text);
    if (window_ && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                            window_) != 0)
        debug(std::string("message box: not shown: ") + SDL_GetError());
}

eng::Services makeServices(const std::string& dataDir, uint32_t seed, std::function<void()> onExit,
                           DesktopLog** logOut) {
    eng::Services s;
    s.audio = std::make_unique<eng::SdlAudio>();
    std::string path = eng::FileStore::dataDir(dataDir) + "/" + eng::FileStore::kFileName;
    s.store = std::make_unique<eng::FileStore>(
        path, [](const std::string& line) { eng::logf("%s", line.c_str()); });
    s.http = std::make_unique<eng::CurlHttpClient>();
    s.host = std::make_unique<DesktopHost>(std::move(onExit));
    auto log = std::make_unique<DesktopLog>();
    // The plain pointer is taken before the move empties the local owner. It stays valid only
    // while the log object lives, and the caller must not delete it.
    if (logOut) *logOut = log.get();
    s.log = std::move(log);
    s.seed = seed;
    s.resourceDirs = eng::Resources::besideProgram(eng::Resources::programDir());
    return s;
}

} // namespace desktop
