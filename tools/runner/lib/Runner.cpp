/*
 * Turns a text script into a driven game and a stream of JSON events, one per line. runnerMain()
 * reads the options and picks the streams, runScript() parses the whole script before it builds
 * the game, and runCommands() carries out the commands in order until one fails. Taps, drags and
 * host callbacks go through do...() helpers, which emit an "input" event and then act; the monkey
 * uses the same helpers with choices drawn from its seed. The result is 0 for success, 1 for a
 * command that failed while running and 2 for bad options, files or script text.
 */
#include "tools/runner/lib/Runner.h"

#include "app/ScreenFlow.h"
#include "engine/Dump.h"
#include "engine/Json.h"
#include "platform/demoClass.h"
#include "tools/runner/lib/Screenshot.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using Kind = ScriptCommand::Kind;

// The white space the word splitter (operator>> in the C locale) splits on.
constexpr const char* kSpace = " \t\n\v\f\r";

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(kSpace);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(kSpace);
    return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string t; in >> t;)
        w.push_back(t);
    return w;
}

// Accepts `s` only if the whole of it is a finite number: "12" and "1e3" pass, while "12px" stops
// before the end, "inf" fails isfinite() and "1e999" sets errno. errno has to be cleared first
// because strtod() sets it on overflow but does not reset it on success. `v` may be written even
// when the result is false.
bool toNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(v);
}

// Base 10, with both bounds included; a number too big for long long is clamped by strtoll() and
// caught through errno. The callers choose bounds that also fit the int or uint32_t they cast to
// later.
bool toInteger(const std::string& s, long long lo, long long hi, long long& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size() && v >= lo && v <= hi;
}

// What follows the first `skip` words of `line`, trimmed.
std::string restAfterWords(const std::string& line, int skip) {
    // For "host ScaleMyView a  b" and skip 2, pos passes "host" and then "ScaleMyView", leaving "a
    // b" with its inner spaces kept, which joining the split words would lose. A line that ends
    // with the skipped words gives an empty string.
    size_t pos = 0;
    for (int i = 0; i < skip; ++i) {
        pos = line.find_first_not_of(kSpace, pos);
        if (pos == std::string::npos) return {};
        pos = line.find_first_of(kSpace, pos);
        if (pos == std::string::npos) return {};
    }
    return trim(line.substr(pos));
}

// Parses one non-blank, non-comment line; returns "" or what is wrong with it.
std::string parseLine(const std::string& line, ScriptCommand& c) {
    std::vector<std::string> w = words(line);
    if (w.empty()) return "empty command";
    const std::string op = w[0];
    size_t args = w.size() - 1;

    // Wants exactly n arguments and appends them to c.num in order. It captures w and args by
    // reference, so the touch commands can cut off their optional id before calling it.
    auto numbers = [&](size_t n, const char* usage) -> std::string {
        if (args != n) return std::string("expected '") + usage + "'";
        for (size_t i = 1; i <= n; ++i) {
            double v;
            if (!toNumber(w[i], v)) return "'" + w[i] + "' is not a number";
            c.num.push_back(v);
        }
        return {};
    };
    auto none = [&]() -> std::string {
        return args == 0 ? std::string() : "'" + op + "' takes no arguments";
    };

    if (op == "wait") {
        c.kind = Kind::Wait;
        std::string e = numbers(1, "wait SECONDS");
        if (e.empty() && c.num[0] < 0) e = "the time must not be negative";
        return e;
    }
    if (op == "frames") {
        c.kind = Kind::Frames;
        long long n;
        if (args != 1) return "expected 'frames N'";
        if (!toInteger(w[1], 0, 100000000, n)) return "'" + w[1] + "' is not a frame count";
        // Counts, ids and seeds are stored as doubles like the coordinates; their bounds are far
        // below 2^53, so each comes back exactly.
        c.num.push_back(static_cast<double>(n));
        return {};
    }
    if (op == "tap") {
        c.kind = Kind::Tap;
        return numbers(2, "tap X Y");
    }
    if (op == "down" || op == "move" || op == "up") {
        c.kind = op == "down" ? Kind::Down : op == "move" ? Kind::Move : Kind::Up;
        // On success num holds x, y, id: "down 10 20 3" gives 10, 20, 3 and "down 10 20" gives 10,
        // 20, 0. runCommands() relies on the third value being there.
        std::string usage = op + " X Y [ID]";
        if (args == 3) {
            long long id;
            if (!toInteger(w[3], 0, 1000, id)) return "'" + w[3] + "' is not a touch id";
            w.pop_back();
            args = 2;
            std::string e = numbers(2, usage.c_str());
            c.num.push_back(static_cast<double>(id));
            return e;
        }
        std::string e = numbers(2, usage.c_str());
        c.num.push_back(0);
        return e;
    }
    if (op == "drag") {
        c.kind = Kind::Drag;
        std::string e = numbers(5, "drag X1 Y1 X2 Y2 SECONDS");
        if (e.empty() && c.num[4] < 0) e = "the time must not be negative";
        return e;
    }
    static const std::pair<const char*, Kind> bare[] = {{"back", Kind::Back},
                                                        {"background", Kind::Background},
                                                        {"foreground", Kind::Foreground},
                                                        {"lost-context", Kind::LostContext},
                                                        {"dump", Kind::Dump}};
    for (const auto& [name, kind] : bare) {
        if (op == name) {
            c.kind = kind;
            return none();
        }
    }
    if (op == "host") {
        if (args < 1)
            return "expected 'host ScaleMyView TEXT', 'host isAdColonyAdAvailable' "
                   "or 'host AdColonyVideoShown'";
        if (w[1] == "ScaleMyView") {
            c.kind = Kind::HostScale;
            c.text = restAfterWords(line, 2);
            return {};
        }
        if (w[1] == "isAdColonyAdAvailable" || w[1] == "AdColonyVideoShown") {
            c.kind = w[1] == "isAdColonyAdAvailable" ? Kind::HostAdAvailable : Kind::HostVideoShown;
            return args == 1 ? std::string() : "'host " + w[1] + "' takes no arguments";
        }
        return "unknown host callback '" + w[1] + "'";
    }
    if (op == "monkey") {
        c.kind = Kind::Monkey;
        long long n, seed;
        if (args != 2) return "expected 'monkey N SEED'";
        if (!toInteger(w[1], 0, 10000000, n)) return "'" + w[1] + "' is not an event count";
        if (!toInteger(w[2], 0, 0xffffffffLL, seed)) return "'" + w[2] + "' is not a seed";
        c.num = {static_cast<double>(n), static_cast<double>(seed)};
        return {};
    }
    if (op == "shot") {
        c.kind = Kind::Shot;
        c.text = restAfterWords(line, 1);
        if (c.text.empty()) return "expected 'shot FILE'";
        // Checked while parsing, so runScript() refuses a script that needs a renderer before it
        // starts the game.
        if (!screenshotHook())
            return "'shot' needs a renderer; the headless runner cannot take screenshots "
                   "(use the desktop build)";
        return {};
    }
    if (op == "expect-screen") {
        c.kind = Kind::ExpectScreen;
        if (args != 1) return "expected 'expect-screen NAME'";
        c.text = w[1];
        if (!app::hasScreen(c.text)) return "no screen is called '" + c.text + "'";
        return {};
    }
    return "unknown command '" + op + "'";
}

// --- Input, recorded as "input" events so a stream shows what was done when. --------

eng::Json point(float x, float y) {
    return eng::Json(eng::Json::Array{eng::Json(x), eng::Json(y)});
}

// Starts the event with "op" and moves the extra fields in after it. Callers note an input before
// they perform it, so in the stream it comes ahead of the events it causes.
void note(HeadlessGame& g, const char* op, eng::Json fields = eng::Json::object()) {
    eng::Json f = eng::Json::object().set("op", op);
    for (auto& [k, v] : fields.takeMembers())
        f.set(std::move(k), std::move(v));
    g.engine().emit("input", std::move(f));
}

void doTap(HeadlessGame& g, float x, float y) {
    note(g, "tap", eng::Json::object().set("at", point(x, y)));
    g.tap(x, y);
}

void doDrag(HeadlessGame& g, float x1, float y1, float x2, float y2, double s, double hold = 0) {
    eng::Json f =
        eng::Json::object().set("from", point(x1, y1)).set("to", point(x2, y2)).set("seconds", s);
    if (hold > 0) f.set("hold", hold);
    note(g, "drag", std::move(f));
    g.drag(x1, y1, x2, y2, s, hold);
}

void doBack(HeadlessGame& g) {
    note(g, "back");
    g.back();
}

void doBackground(HeadlessGame& g) {
    note(g, "background");
    g.background();
}

void doForeground(HeadlessGame& g) {
    note(g, "foreground");
    g.foreground();
}

void doLostContext(HeadlessGame& g) {
    note(g, "lost-context");
    g.lostContext();
}

void doHostScale(HeadlessGame& g, const std::string& text) {
    note(g, "host", eng::Json::object().set("callback", "ScaleMyView").set("text", text));
    host_callbacks::ScaleMyView(text);
}

void doHostAdAvailable(HeadlessGame& g) {
    note(g, "host", eng::Json::object().set("callback", "isAdColonyAdAvailable"));
    host_callbacks::isAdColonyAdAvailable();
}

void doHostVideoShown(HeadlessGame& g) {
    note(g, "host", eng::Json::object().set("callback", "AdColonyVideoShown"));
    host_callbacks::AdColonyVideoShown();
}

// A small generator of our own, so a monkey seed means the same events everywhere.
class MonkeyRandom {
  public:
    // The multiplier is odd, so different seeds give different starting states. One seed does map
    // to 0, where xorshift would stay for ever; next() replaces that state.
    explicit MonkeyRandom(uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {}
    uint32_t next() {
        // xorshift32 (never zero state)
        if (s_ == 0) s_ = 0x6d2b79f5u;
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Gives 0..n-1. For n <= 0 it returns 0 without drawing, so the sequence does not advance.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
    // Both ends are included: between(2, 60) is 2 + below(59), so 2..60.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

  private:
    uint32_t s_;
};

// A picture shown in the running scene: its name and its centre in world points,
// rounded to whole points so that the monkey's choices do not hang on float details.
struct Shown {
    std::string picture;
    eng::Vec2 at;
};

// The pictures shown in the running scene (visible, of some size, centre inside the
// window), in draw order.
void shownPictures(HeadlessGame& g, const eng::Node& n, eng::Size win, std::vector<Shown>& out) {
    for (const auto& c : n.children()) {
        // Skipping a hidden node skips its whole subtree. A visible node with no picture, or one
        // outside the window, is still descended into, since its children are judged by
        // themselves.
        if (!c->isVisible()) continue;
        if (std::string picture = c->pictureName(); !picture.empty()) {
            eng::Size s = c->contentSize();
            eng::AffineTransform toWorld = c->nodeToWorldTransform();
            // a and b are opposite corners in world points: a 100x50 picture moved to (200, 100)
            // gives (200, 100) and (300, 150), with the centre at (250, 125). The size test uses
            // them, so a picture scaled to nothing is dropped although its content size is not
            // zero.
            eng::Vec2 a = toWorld.apply({0, 0}), b = toWorld.apply({s.width, s.height});
            eng::Vec2 p = toWorld.apply({s.width / 2, s.height / 2}); // as centreOf()
            p = eng::Vec2(std::round(p.x), std::round(p.y));
            bool sized = std::fabs(b.x - a.x) >= 1 && std::fabs(b.y - a.y) >= 1;
            if (sized && p.x >= 0 && p.y >= 0 && p.x <= win.width && p.y <= win.height)
                out.push_back({std::move(picture), p});
        }
        shownPictures(g, *c, win, out);
    }
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The kitchen's path, which random taps almost never walk: open the menu book, choose
// dishes, hold each served dish to the mouth until it is eaten, tap the suggestion
// bubble once the character has burped. Returns false when the scene shows no step.
bool kitchenStep(HeadlessGame& g, MonkeyRandom& r, const std::vector<Shown>& shown) {
    // The order of the checks settles which step is taken when several fit: bubble, dish, served
    // food, then the menu book, whose button is tapped only if none of the others applies. No
    // random number is drawn when the result is false, so the monkey's sequence goes on
    // undisturbed.
    auto all = [&](auto pred) {
        std::vector<eng::Vec2> out;
        for (const Shown& s : shown)
            if (pred(s.picture)) out.push_back(s.at);
        return out;
    };
    auto pick = [&](const std::vector<eng::Vec2>& v) {
        // `v` must not be empty: below(0) gives 0, and there would be no v[0]. Each caller tests
        // for that first.
        return v[static_cast<size_t>(r.below(static_cast<int>(v.size())))];
    };
    if (auto bubble = all([](const std::string& p) { return startsWith(p, "popup_"); });
        !bubble.empty()) {
        eng::Vec2 p = pick(bubble);
        doTap(g, p.x, p.y);
        return true;
    }
    if (auto dishes = all([](const std::string& p) { return startsWith(p, "Thumb_"); });
        !dishes.empty()) {
        eng::Vec2 p = pick(dishes);
        doTap(g, p.x, p.y);
        return true;
    }
    auto served = all([](const std::string& p) { return startsWith(p, "Move_Food"); });
    auto lips = all([](const std::string& p) {
        return startsWith(p, "char") && p.find("_lips_") != std::string::npos;
    });
    if (!served.empty() && !lips.empty()) {
        eng::Vec2 a = pick(served), b = lips.front();
        // The drag takes 15 to 45 frames (0.25 to 0.75 s) and then rests on the lips for 300 to
        // 540 frames (5 to 9 s), so one such event can outlast many others.
        double seconds = r.between(15, 45) / 60.0, hold = r.between(300, 540) / 60.0;
        doDrag(g, a.x, a.y, b.x, b.y, seconds, hold);
        return true;
    }
    if (auto book = all([](const std::string& p) { return p == "Book_MENUBTN.png"; });
        !book.empty()) {
        eng::Vec2 p = pick(book);
        doTap(g, p.x, p.y);
        return true;
    }
    return false;
}

} // namespace

void JsonLineSink::event(const eng::Json& ev) {
    // line_ is a member so that its storage is reused from one event to the next. Flushing each
    // line lets a reader follow a running game and keeps the earlier events if the program dies
    // later.
    line_.clear();
    ev.dumpTo(line_);
    line_ += '\n';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    out_.flush();
}

bool parseScript(std::istream& in, std::vector<ScriptCommand>& out, std::string& error) {
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so that the number in a message matches the line in
        // the script.
        ++number;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        ScriptCommand c;
        c.line = number;
        c.source = line;
        std::string e = parseLine(line, c);
        if (!e.empty()) {
            error = "script line " + std::to_string(number) + ": " + e + ": " + line;
            return false;
        }
        out.push_back(std::move(c));
    }
    return true;
}

void runMonkey(HeadlessGame& g, int n, uint32_t seed) {
    // The events depend on r and on what the scene shows. Adding, dropping or reordering a draw
    // changes what follows it for a given seed, so recorded seeds would no longer replay the same
    // run.
    MonkeyRandom r(seed);
    note(g, "monkey", eng::Json::object().set("events", n).set("seed", seed));
    std::vector<Shown> shown;
    for (int i = 0; i < n; ++i) {
        // Read afresh for each event, because the one before may have changed the scene.
        eng::Size win = g.director().winSize();
        shown.clear();
        if (eng::Scene* s = g.director().runningScene()) shownPictures(g, *s, win, shown);
        // Both edges are possible: a 1024 by 768 window gives x 0..1024 and y 0..768.
        auto randomPoint = [&] {
            // One draw per statement: the order of a call's arguments differs between compilers
            // and targets, and the same seed must give the same points everywhere.
            const float y = static_cast<float>(r.below(static_cast<int>(win.height) + 1));
            const float x = static_cast<float>(r.below(static_cast<int>(win.width) + 1));
            return eng::Vec2(x, y);
        };
        auto targetPoint = [&] {
            if (shown.empty()) return randomPoint();
            return shown[static_cast<size_t>(r.below(static_cast<int>(shown.size())))].at;
        };
        // Half of the events walk a screen's path where it has one.
        if (r.below(100) < 50 && kitchenStep(g, r, shown)) {
            // tap() and drag() end with the release and advance no frame after it, so this one
            // runs before the next look at the scene; `continue` skips the frame at the foot of
            // the loop.
            g.frames(1);
            continue;
        }
        // The bounds are cumulative, so a branch's share is the gap from the bound before it:
        // 0..34 taps a picture (35 in 100), 35..47 taps anywhere (13), 48..59 drags (12), and so
        // on down to 92..99 (8), which just lets frames pass. Changing one share means shifting
        // the later bounds as well.
        int roll = r.below(100);
        if (roll < 35) {
            eng::Vec2 p = targetPoint();
            doTap(g, p.x, p.y);
        } else if (roll < 48) {
            eng::Vec2 p = randomPoint();
            doTap(g, p.x, p.y);
        } else if (roll < 60) {
            eng::Vec2 a = targetPoint(), b = randomPoint();
            doDrag(g, a.x, a.y, b.x, b.y, r.between(2, 60) / 60.0);
        } else if (roll < 72) {
            double s = r.between(1, 90) / 60.0;
            note(g, "wait", eng::Json::object().set("seconds", s));
            g.wait(s);
        } else if (roll < 78) {
            doBack(g);
        } else if (roll < 81) {
            doBackground(g);
            // Asks for 1 to 30 frames while the game is in the background. Leaving and returning
            // count as one event, so the monkey does not stop with the game still in the
            // background.
            g.frames(r.between(1, 30));
            doForeground(g);
        } else if (roll < 86) {
            doHostScale(g, std::to_string(r.between(50, 110)));
        } else if (roll < 89) {
            doHostAdAvailable(g);
        } else if (roll < 91) {
            doHostVideoShown(g);
        } else if (roll < 92) {
            doLostContext(g);
        } else {
            int k = r.between(1, 10);
            note(g, "frames", eng::Json::object().set("frames", k));
            g.frames(k);
        }
        g.frames(1);
    }
}

int runCommands(HeadlessGame& g, const std::vector<ScriptCommand>& commands, std::ostream& err) {
    for (const ScriptCommand& c : commands) {
        const auto& n = c.num;
        // Each kind relies on parseLine() having stored the numbers it needs; a command built by
        // hand must carry the same ones in the same order.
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
            g.engine().emit("dump",
                            eng::Json::object().set("tree", s ? eng::dumpTree(*s) : eng::Json()));
            break;
        }
        case Kind::Monkey:
            runMonkey(g, static_cast<int>(n[0]), static_cast<uint32_t>(n[1]));
            break;
        case Kind::Shot:
            // The hook is tested again because the commands need not come from parseScript(). The
            // order of the two tests matters, since the hook must exist before it is called.
            if (!screenshotHook() || !screenshotHook()(g.engine(), c.text)) {
                err << "runner: script line " << c.line
                    << ": could not write the screenshot: " << c.source << "\n";
                return 1;
            }
            g.engine().emit("shot", eng::Json::object().set("file", c.text));
            break;
        case Kind::ExpectScreen: {
            // Looks at the screen as it is now and advances no frame, so a script has to wait out
            // a change of screen before this command.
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

int runScript(const RunnerOptions& o, std::istream& script, std::ostream& events,
              std::ostream& err) {
    std::vector<ScriptCommand> commands;
    std::string error;
    // The script is parsed to its end before the game is built, so a mistake on the last line is
    // reported without any event being emitted.
    if (!parseScript(script, commands, error)) {
        err << "runner: " << error << "\n";
        return 2;
    }
    if (!o.start.empty() && !app::hasScreen(o.start)) {
        err << "runner: --start: no screen is called '" << o.start << "'\n";
        return 2;
    }
    // The sink must outlive the game, which is given only a pointer to it. Locals are destroyed in
    // reverse order, so it is declared first.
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

bool parseRunnerArgs(const std::vector<std::string>& args, RunnerArgs& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i on, so that the loop does not read it
        // as an option. Its text is not looked at here: "--start --seed" makes "--seed" the screen
        // name.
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
            // "1024x768" splits at index 4 into "1024" and "768". A missing side is an empty
            // string, and a second x stays in the right half; toInteger() refuses both.
            size_t x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !toInteger(v.substr(0, x), 1, 16384, w) ||
                !toInteger(v.substr(x + 1), 1, 16384, h)) {
                error = "--window wants WIDTHxHEIGHT in pixels, got '" + v + "'";
                return false;
            }
            out.options.width = static_cast<int>(w);
            out.options.height = static_cast<int>(h);
        } else if (a == "--start") {
            if (!value(out.options.start)) return false;
        } else if (a == "--character") {
            if (!value(v)) return false;
            if (!toInteger(v, 1, 4, n)) {
                error = "--character wants 1, 2, 3 or 4, got '" + v + "'";
                return false;
            }
            // Has an effect only together with --start, since HeadlessGame sets the character just
            // before it changes to the start screen.
            out.options.character = static_cast<int>(n);
        } else if (a == "--data-dir") {
            if (!value(out.options.dataDir)) return false;
            // An empty folder name would mean in-memory settings to HeadlessGame, so it is refused
            // here instead of quietly keeping nothing.
            if (out.options.dataDir.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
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

int runnerMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) {
    RunnerArgs ra;
    std::string error;
    if (!parseRunnerArgs(args, ra, error)) {
        err << "runner: " << error << "\n" << runnerUsage();
        return 2;
    }
    // Help and the screen list finish before a file is opened or a game is built. The whole
    // command line has been parsed by then, so a bad option next to --help still fails.
    if (ra.help) {
        out << runnerUsage();
        return 0;
    }
    if (ra.listScreens) {
        for (const std::string& name : app::screenNames())
            out << name << "\n";
        return 0;
    }
    std::ifstream scriptFile;
    if (!ra.scriptFile.empty()) {
        scriptFile.open(ra.scriptFile);
        if (!scriptFile) {
            err << "runner: cannot read the script '" << ra.scriptFile << "'\n";
            return 2;
        }
    }
    std::ofstream eventsFile;
    if (!ra.eventsFile.empty()) {
        // Opened after the script, so that an unreadable script leaves an old events file
        // untouched. Once this succeeds the former contents are gone, even if the script then
        // fails to parse.
        eventsFile.open(ra.eventsFile, std::ios::out | std::ios::trunc);
        if (!eventsFile) {
            err << "runner: cannot write the events file '" << ra.eventsFile << "'\n";
            return 2;
        }
    }
    std::istream& script = ra.scriptFile.empty() ? in : scriptFile;
    std::ostream& events = ra.eventsFile.empty() ? out : eventsFile;
    return runScript(ra.options, script, events, err);
}
