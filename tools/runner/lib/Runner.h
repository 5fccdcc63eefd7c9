#pragma once
// The scripted runner: replays a script of touches, keys, lifecycle changes and host
// callbacks against a headless game on the virtual clock, and writes every observable
// effect as one JSON line {"t":<virtual seconds>,"ev":...}. The command-line program is
// a thin wrapper around runnerMain().
//
// Exit status: 0 the script ran to its end; 1 an expectation failed (expect-screen) or a
// screenshot could not be written; 2 a bad option or script line (nothing is run then).

#include "engine/Json.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct RunnerOptions {
    int width = 1024, height = 768;
    std::string start;   // registered screen to start at ("" : the splash)
    int character = 0;   // 1..4, chosen before `start`
    std::string dataDir; // "" : a store in memory
    uint32_t seed = 1;
    bool realHttp = false;
    bool echoLog = false;
};

// Writes each event as one JSON line and flushes it, so a crash loses nothing written.
class JsonLineSink : public eng::EventSink {
  public:
    explicit JsonLineSink(std::ostream& out) : out_(out) {}
    void event(const eng::Json& ev) override;

  private:
    std::ostream& out_;
    std::string line_; // the line being written, its room kept from line to line
};

// One parsed script line.
struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Down,
        Move,
        Up,
        Drag,
        Back,
        Background,
        Foreground,
        LostContext,
        HostScale,
        HostAdAvailable,
        HostVideoShown,
        Dump,
        Monkey,
        Shot,
        ExpectScreen
    };
    Kind kind = Kind::Wait;
    int line = 0;            // 1-based line number in the script
    std::string source;      // the line as written
    std::vector<double> num; // numeric arguments in order
    std::string text;        // text argument (host ScaleMyView, shot, expect-screen)
};

// Parses a whole script. On a bad line returns false with `error` naming the line
// number and its text.
bool parseScript(std::istream& in, std::vector<ScriptCommand>& out, std::string& error);

// Runs `script` against a new headless game, writing events to `events` (flushed per
// line) and problems to `err`. Returns the exit status described above.
int runScript(const RunnerOptions& o, std::istream& script, std::ostream& events,
              std::ostream& err);

// Runs already parsed commands against `game` (whose sink is already set). Returns the
// exit status.
int runCommands(HeadlessGame& game, const std::vector<ScriptCommand>& commands, std::ostream& err);

// `monkey N SEED`: N random events (taps and drags, mostly on pictures shown, back key,
// background / foreground pairs, host callbacks, waits). The same seed on the same game
// gives the same events.
void runMonkey(HeadlessGame& game, int n, uint32_t seed);

// Parses command-line arguments (without the program name). On error returns false with
// a message. `scriptFile` / `eventsFile` are "" for standard input / output.
struct RunnerArgs {
    RunnerOptions options;
    std::string scriptFile, eventsFile;
    bool help = false;
    bool listScreens = false; // print the registered screens, one a line, and stop
};
bool parseRunnerArgs(const std::vector<std::string>& args, RunnerArgs& out, std::string& error);

// The whole program: arguments, files, run. Returns the exit status.
int runnerMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err);

// Usage text for --help and option errors.
const char* runnerUsage();
