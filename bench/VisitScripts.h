#pragma once
// The whole-visit scripts the benchmarks play (every screen's script in tests/scripts):
// loading one with the options its "# options:" line gives, and percentiles.

#include "tools/runner/lib/Runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
    size_t n = 0;
};

inline Stats stats(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
        return v[std::min(i, v.size() - 1)];
    };
    s.p50 = at(0.5);
    s.p99 = at(0.99);
    s.max = v.back();
    return s;
}

struct Script {
    std::string file;
    RunnerOptions options;
    std::vector<ScriptCommand> commands;
};

// Reads and parses `file`; false (with a line on standard error naming `who`) if it
// cannot be read or parsed.
inline bool loadScript(const std::string& file, Script& out, const char* who) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", who, file.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    std::vector<std::string> args;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        const std::string tag = "# options:";
        if (line.rfind(tag, 0) == 0) {
            std::istringstream words(line.substr(tag.size()));
            for (std::string w; words >> w;)
                args.push_back(w);
        }
    }
    RunnerArgs ra;
    std::string error;
    if (!parseRunnerArgs(args, ra, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", who, file.c_str(), error.c_str());
        return false;
    }
    std::istringstream again(body);
    if (!parseScript(again, out.commands, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", who, file.c_str(), error.c_str());
        return false;
    }
    out.file = file;
    out.options = ra.options;
    return true;
}

// The headless game a script's options ask for, on a surface of `w` x `h` pixels.
inline HeadlessOptions headless(const RunnerOptions& r, int w, int h) {
    HeadlessOptions o;
    o.width = w;
    o.height = h;
    o.start = r.start;
    o.character = r.character;
    o.seed = r.seed;
    return o;
}

// The script's touches, written for a 1024 x 768 world, moved to the same places in a
// `world` one (screens lay out in proportion to it), so the same frames come.
inline std::vector<ScriptCommand> scaledTo(std::vector<ScriptCommand> commands, eng::Size world) {
    const double sx = world.width / 1024.0, sy = world.height / 768.0;
    for (ScriptCommand& c : commands) {
        using K = ScriptCommand::Kind;
        size_t points =
            c.kind == K::Drag                                                                 ? 2
            : (c.kind == K::Tap || c.kind == K::Down || c.kind == K::Move || c.kind == K::Up) ? 1
                                                                                              : 0;
        for (size_t i = 0; i < points && 2 * i + 1 < c.num.size(); ++i) {
            c.num[2 * i] *= sx;
            c.num[2 * i + 1] *= sy;
        }
    }
    return commands;
}

} // namespace bench
