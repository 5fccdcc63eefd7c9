#pragma once
// Small helpers shared by the screen tests.

#include "engine/Engine.h"
#include "engine/Json.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <string>
#include <vector>

inline HeadlessOptions windowOf(int w, int h, std::string start = {}) {
    HeadlessOptions o;
    o.width = w;
    o.height = h;
    o.start = std::move(start);
    return o;
}

inline HeadlessOptions startAt(std::string start) {
    return windowOf(1024, 768, std::move(start));
}

// Counts how often `line` was logged.
inline int logCount(HeadlessGame& g, const std::string& line) {
    int n = 0;
    for (const auto& l : g.log().lines())
        n += l == line;
    return n;
}

// Taps the centre of the node showing `picture`; false if there is none.
inline bool tapPicture(HeadlessGame& g, const std::string& picture) {
    eng::Node* n = g.find(picture);
    if (!n) return false;
    eng::Vec2 c = g.centreOf(*n);
    g.tap(c.x, c.y);
    return true;
}

// Records the engine's events.
struct EventLog : eng::EventSink {
    std::vector<eng::Json> events;
    void event(const eng::Json& ev) override { events.push_back(ev); }
    // "music play FILE", "music volume V" and the like, in order.
    std::vector<std::string> music() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e.find("ev")->string() != "music") continue;
            const std::string& op = e.find("op")->string();
            if (op == "play")
                out.push_back("play " + e.find("file")->string());
            else if (op == "volume")
                out.push_back(eng::format("volume %.1f", e.find("volume")->number()));
        }
        return out;
    }
};
