// The run loop: the script's commands against a headless game, and the program around it
// (options, files).
#include "tools/runner/lib/Runner.h"

#include "app/ScreenFlow.h"
#include "engine/Dump.h"
#include "engine/Json.h"
#include "tools/runner/lib/RunnerParts.h"
#include "tools/runner/lib/Screenshot.h"

#include <fstream>
#include <iostream>

using namespace runner_parts;

namespace {

using Kind = ScriptCommand::Kind;

} // namespace

int runCommands(HeadlessGame& g, const std::vector<ScriptCommand>& commands, std::ostream& err) {
    for (const ScriptCommand& c : commands) {
        const auto& n = c.num;
        // Coordinates are narrowed to float for the game; times are taken from n directly and stay
        // double.
        auto f = [&](size_t i) { return static_cast<float>(n[i]); };
        switch (c.kind) {
        case Kind::Wait:
            g.wait(n[0]);
            break;
        case Kind::Frames:
            g.frames(static_cast<int>(n[0]));
            break;
        case Kind::Tap:
            doTap(g, f(0), f(1));
            break;
        case Kind::Down:
            // Down, move and up have no do... helper in RunnerParts.h, so the input event is noted
            // here, before the game is given the touch.
            note(g, "down", eng::Json::object().set("at", point(f(0), f(1))).set("id", n[2]));
            g.down(f(0), f(1), static_cast<int>(n[2]));
            break;
        case Kind::Move:
            note(g, "move", eng::Json::object().set("at", point(f(0), f(1))).set("id", n[2]));
            g.move(f(0), f(1), static_cast<int>(n[2]));
            break;
        case Kind::Up:
            note(g, "up", eng::Json::object().set("at", point(f(0), f(1))).set("id", n[2]));
            g.up(f(0), f(1), static_cast<int>(n[2]));
            break;
        case Kind::Drag:
            // No hold is passed, so it defaults to 0 and the recorded event has no "hold" field.
            doDrag(g, f(0), f(1), f(2), f(3), n[4]);
            break;
        case Kind::Back:
            doBack(g);
            break;
        case Kind::Background:
            doBackground(g);
            break;
        case Kind::Foreground:
            doForeground(g);
            break;
        case Kind::LostContext:
            doLostContext(g);
            break;
        case Kind::HostScale:
            doHostScale(g, c.text);
            break;
        case Kind::HostAdAvailable:
            doHostAdAvailable(g);
            break;
        case Kind::HostVideoShown:
            doHostVideoShown(g);
            break;
        case Kind::Dump: {
            eng::Scene* s = g.director().runningScene();
            // Emitted even when no scene is running, with a default Json as the tree, so every
            // dump command leaves its event in the stream.
            g.engine().emit("dump",
                            eng::Json::object().set("tree", s ? eng::dumpTree(*s) : eng::Json()));
            break;
        }
        case Kind::Monkey:
            runMonkey(g, static_cast<int>(n[0]), static_cast<uint32_t>(n[1]));
            break;
        case Kind::Shot:
            // The hook is tested before it is called because calling an empty std::function
            // throws. The "shot" event below is emitted only once the hook has returned true.
            if (!screenshotHook() || !screenshotHook()(g.engine(), c.text)) {
                err << "runner: script line " << c.line
                    << ": could not write the screenshot: " << c.source << "\n";
                return 1;
            }
            g.engine().emit("shot", eng::Json::object().set("file", c.text));
            break;
        case Kind::ExpectScreen: {
            // The name is read at this point of the run, after whatever the earlier commands
            // changed, and must match exactly. An empty name is reported as "no screen".
            std::string now = g.screenName();
            if (now != c.text) {
                err << "runner: script line " << c.line << ": expected screen " << c.text << " but "
                    << (now.empty() ? std::string("no screen") : now) << " is running: " << c.source
                    << "\n";
                return 1;
            }
            break;
        }
        }
    }
    return 0;
}

// Reads the whole script before any game exists, so a mistake in its last line still ends with
// status 2 and no event written.
int runScript(const RunnerOptions& o, std::istream& script, std::ostream& events,
              std::ostream& err) {
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!parseScript(script, commands, error)) {
        err << "runner: " << error << "\n";
        return 2;
    }
    // An empty start means the splash and needs no lookup.
    if (!o.start.empty() && !app::hasScreen(o.start)) {
        err << "runner: --start: no screen is called '" << o.start << "'\n";
        return 2;
    }
    // Declared before the game, which is handed a bare pointer to it through h.sink. Locals are
    // destroyed in reverse order, so the sink outlives the game; swapping the two would leave the
    // pointer dangling while the game is torn down.
    JsonLineSink sink(events);
    HeadlessOptions h;
    h.width = o.width;
    h.height = o.height;
    h.dataDir = o.dataDir;
    h.seed = o.seed;
    h.realHttp = o.realHttp;
    h.echoLog = o.echoLog;
    h.start = o.start;
    h.character = o.character;
    h.sink = &sink;
    HeadlessGame game(h);
    return runCommands(game, commands, err);
}

const char* runnerUsage() {
    return "usage: runner [options]\n"
           "  --window WxH      surface size in pixels (default 1024x768)\n"
           "  --start NAME      start at this screen instead of the splash\n"
           "  --character N     the chosen character (1..4) before --start\n"
           "  --data-dir DIR    keep the settings in DIR (default: in memory)\n"
           "  --seed N          the engine's random seed (default 1)\n"
           "  --script FILE     the script to run (default: standard input)\n"
           "  --events FILE     where the events go (default: standard output)\n"
           "  --real-http       send analytics hits over the network\n"
           "  --echo-log        copy the game's log lines to standard error\n"
           "  --list-screens    print the registered screens, one a line\n"
           "  --help            this text\n";
}

// Reads the arguments left to right. A repeated option keeps its last value, and an error leaves
// `out` partly filled. Reading goes on after --help, so "--help --bogus" is still an error.
bool parseRunnerArgs(const std::vector<std::string>& args, RunnerArgs& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value of option `a` and moves i past it, so the loop does
        // not read it as an option. It is taken whatever it looks like: "--start --seed" sets the
        // start screen to "--seed".
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        long long n;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--list-screens") {
            out.listScreens = true;
        } else if (a == "--real-http") {
            out.options.realHttp = true;
        } else if (a == "--echo-log") {
            out.options.echoLog = true;
        } else if (a == "--window") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            long long w = 0, h = 0;
            // For "800x600", x is 3 and the halves are "800" and "600"; "800x600x2" fails because
            // "600x2" is not an integer. The npos test must come first: without it x + 1 would
            // wrap to 0 and a plain "800" would pass as 800 by 800.
            if (x == std::string::npos || !toInteger(v.substr(0, x), 1, 16384, w) ||
                !toInteger(v.substr(x + 1), 1, 16384, h)) {
                error = "--window wants WIDTHxHEIGHT in pixels, got '" + v + "'";
                return false;
            }
            out.options.width = static_cast<int>(w);
            out.options.height = static_cast<int>(h);
        } else if (a == "--start") {
            // Stored unchecked here; runScript looks the name up.
            if (!value(out.options.start)) return false;
        } else if (a == "--character") {
            if (!value(v)) return false;
            if (!toInteger(v, 1, 4, n)) {
                error = "--character wants 1, 2, 3 or 4, got '" + v + "'";
                return false;
            }
            out.options.character = static_cast<int>(n);
        } else if (a == "--data-dir") {
            if (!value(out.options.dataDir)) return false;
            // An empty folder means a store in memory further on, so one given explicitly is
            // refused rather than silently keeping nothing on disk.
            if (out.options.dataDir.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // The upper bound is the largest uint32_t, so the cast below keeps the value;
            // 4294967296 would otherwise become seed 0.
            if (!toInteger(v, 0, 0xffffffffLL, n)) {
                error = "--seed wants a number 0..4294967295, got '" + v + "'";
                return false;
            }
            out.options.seed = static_cast<uint32_t>(n);
        } else if (a == "--script") {
            if (!value(out.scriptFile)) return false;
        } else if (a == "--events") {
            if (!value(out.eventsFile)) return false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

// Help and the screen list return before any file is opened, so combining them with --events
// leaves an existing events file as it was. Help wins if both are given.
int runnerMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) {
    RunnerArgs ra;
    std::string error;
    if (!parseRunnerArgs(args, ra, error)) {
        err << "runner: " << error << "\n" << runnerUsage();
        return 2;
    }
    if (ra.help) {
        out << runnerUsage();
        return 0;
    }
    if (ra.listScreens) {
        for (const std::string& name : app::screenNames())
            out << name << "\n";
        return 0;
    }
    // Declared outside the if because `script` below may refer to it until runScript returns.
    std::ifstream scriptFile;
    if (!ra.scriptFile.empty()) {
        // Opened before the events file, so a script that cannot be read ends the run before that
        // file is truncated. A bad line inside the script is found later, in runScript, when the
        // truncation has already happened.
        scriptFile.open(ra.scriptFile);
        if (!scriptFile) {
            err << "runner: cannot read the script '" << ra.scriptFile << "'\n";
            return 2;
        }
    }
    std::ofstream eventsFile;
    if (!ra.eventsFile.empty()) {
        eventsFile.open(ra.eventsFile, std::ios::out | std::ios::trunc);
        if (!eventsFile) {
            err << "runner: cannot write the events file '" << ra.eventsFile << "'\n";
            return 2;
        }
    }
    // Both choices are existing stream objects, so the reference binds to one of them and nothing
    // is copied.
    std::istream& script = ra.scriptFile.empty() ? in : scriptFile;
    std::ostream& events = ra.eventsFile.empty() ? out : eventsFile;
    return runScript(ra.options, script, events, err);
}
