// The script parser: one command a line, blank lines and # comments skipped.
#include "app/ScreenFlow.h"
#include "tools/runner/lib/Runner.h"
#include "tools/runner/lib/RunnerParts.h"
#include "tools/runner/lib/Screenshot.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

using runner_parts::toInteger;

namespace {

using Kind = ScriptCommand::Kind;

// The white space the word splitter (operator>> in the C locale) splits on.
constexpr const char* kSpace = " \t\n\v\f\r";

// Text of nothing but white space gives an empty string. The '\r' that getline leaves on a line
// ending in "\r\n" is removed here too.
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

// The whole word must be used up, so "1.5s" is refused at the 's'. strtod sets errno on a range
// error but does not clear it, hence the reset first; isfinite turns away "inf" and "nan", which
// strtod accepts.
bool toNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(v);
}

} // namespace

// Checks the same way as toNumber, then the range: "12x" and "1.5" stop short of the end and fail.
// v may be overwritten even when the result is false, so use it only after true.
bool runner_parts::toInteger(const std::string& s, long long lo, long long hi, long long& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size() && v >= lo && v <= hi;
}

namespace {

// What follows the first `skip` words of `line`, trimmed.
std::string restAfterWords(const std::string& line, int skip) {
    // Works on the line itself rather than on split words, so spacing inside the text survives.
    // With "host ScaleMyView 80" and skip 2, pos goes to 4, then 16, and the rest " 80" is trimmed
    // to "80". A line that ends within the skipped words gives an empty string.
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

    // Requires exactly n arguments and appends them to c.num in order. It sees w and args by
    // reference, which lets the touch commands below drop their id before calling it.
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
        // The error is tested first because c.num[0] exists only if the number was read.
        if (e.empty() && c.num[0] < 0) e = "the time must not be negative";
        return e;
    }
    if (op == "frames") {
        c.kind = Kind::Frames;
        long long n;
        if (args != 1) return "expected 'frames N'";
        // The upper limit fits an int, which runCommands casts the count to.
        if (!toInteger(w[1], 0, 100000000, n)) return "'" + w[1] + "' is not a frame count";
        c.num.push_back(static_cast<double>(n));
        return {};
    }
    if (op == "tap") {
        c.kind = Kind::Tap;
        return numbers(2, "tap X Y");
    }
    if (op == "down" || op == "move" || op == "up") {
        c.kind = op == "down" ? Kind::Down : op == "move" ? Kind::Move : Kind::Up;
        std::string usage = op + " X Y [ID]";
        // The optional id is read and taken off, so the remaining words are checked as a plain X
        // Y. It is appended last: "down 10 20 3" gives 10, 20, 3 and "down 10 20" gives 10, 20, 0,
        // so runCommands finds an id at index 2 either way.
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
    // Commands that are a single word; a new one needs a row here, a Kind and a case in
    // runCommands.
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
            // The text may hold spaces or be empty; unlike for the other callbacks, neither is an
            // error.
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
        // The limits let runCommands cast the count to int and the seed to uint32_t without loss,
        // and a double holds both exactly.
        if (!toInteger(w[1], 0, 10000000, n)) return "'" + w[1] + "' is not an event count";
        if (!toInteger(w[2], 0, 0xffffffffLL, seed)) return "'" + w[2] + "' is not a seed";
        c.num = {static_cast<double>(n), static_cast<double>(seed)};
        return {};
    }
    if (op == "shot") {
        c.kind = Kind::Shot;
        c.text = restAfterWords(line, 1);
        if (c.text.empty()) return "expected 'shot FILE'";
        // Asked while parsing, so a script with a shot is refused before anything runs instead of
        // failing midway. The hook must therefore be set before the script is parsed.
        if (!screenshotHook())
            return "'shot' needs a renderer; the headless runner cannot take screenshots "
                   "(use the desktop build)";
        return {};
    }
    if (op == "expect-screen") {
        c.kind = Kind::ExpectScreen;
        if (args != 1) return "expected 'expect-screen NAME'";
        c.text = w[1];
        // A misspelt name is caught here rather than showing up as a failed expectation during the
        // run.
        if (!app::hasScreen(c.text)) return "no screen is called '" + c.text + "'";
        return {};
    }
    return "unknown command '" + op + "'";
}

} // namespace

// Appends to `out` without clearing it and stops at the first bad line, leaving the commands
// before it in place. Skipped lines are counted too, so the reported number matches the script
// file.
bool parseScript(std::istream& in, std::vector<ScriptCommand>& out, std::string& error) {
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = trim(raw);
        // A '#' starts a comment only at the head of a line; in "tap 1 2 # x" it counts as an
        // argument and the tap is refused.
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
