#pragma once
// Helpers shared by the activity tests: an event recorder and a few touch shortcuts.

#include "app/ScreenFlow.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "engine/Particles.h"
#include "engine/Services.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

// Keeps every engine event.
struct EventRecorder : eng::EventSink {
    std::vector<eng::Json> events;
    void event(const eng::Json& ev) override { events.push_back(ev); }
    void clear() { events.clear(); }

    // The text at `key`, or "" when it is missing or not text.
    static std::string str(const eng::Json& ev, const char* key) {
        const eng::Json* v = ev.find(key);
        return v && v->isString() ? v->string() : std::string();
    }
    // The number at `key`, or -1 when it is missing.
    static double num(const eng::Json& ev, const char* key) {
        const eng::Json* v = ev.find(key);
        return v ? v->number() : -1;
    }
    static std::string kind(const eng::Json& ev) { return str(ev, "ev"); }
    // The events of one kind, in order.
    std::vector<eng::Json> of(const std::string& ev) const {
        std::vector<eng::Json> out;
        for (const auto& e : events)
            if (kind(e) == ev) out.push_back(e);
        return out;
    }
    // Names of the screens built, in order.
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (const auto& e : of("scene"))
            if (const eng::Json* n = e.find("name")) out.push_back(n->string());
        return out;
    }
};

inline int countOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// Emitting after a restart, with some of its burst still to come: a restart that kept the
// time already emitted would stop on the next frame (a system whose description could not
// be loaded has nothing to emit and stays inactive).
inline bool restarted(const eng::ParticleSystem& p) {
    if (p.config().maxParticles == 0) return true;
    const float duration = p.config().duration;
    return p.isActive() && (duration < 0 || p.elapsed() < duration);
}

// True when `over` is drawn after `under` in their scene, so over it where they meet:
// children in z order (ties in the order they were added), those below z 0 before their
// parent, the others after it.
inline bool drawnOver(const eng::Node& over, const eng::Node& under) {
    int at = 0, overAt = -1, underAt = -1;
    auto walk = [&](auto& self, const eng::Node& n) -> void {
        const auto& kids = n.children();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->zOrder() < 0; ++i)
            self(self, *kids[i]);
        if (&n == &over) overAt = at;
        if (&n == &under) underAt = at;
        ++at;
        for (; i < kids.size(); ++i)
            self(self, *kids[i]);
    };
    const eng::Node* root = &over;
    while (root->parent())
        root = root->parent();
    walk(walk, *root);
    return overAt >= 0 && underAt >= 0 && overAt > underAt;
}

// The last `n` calls the game made to the host, oldest first (all of them when fewer).
inline std::vector<std::string> lastHostCalls(HeadlessGame& g, size_t n) {
    std::vector<std::string> all = g.host().methods();
    return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
}

// True when a screen view hit carrying `param` (such as "cd=BrushView") was sent, or only
// logged when no analytics endpoint is configured.
inline bool viewReported(HeadlessGame& g, const std::string& param) {
    for (const auto& r : g.fakeHttp()->requests())
        if (r.url.find(param) != std::string::npos) return true;
    return g.log().contains(param);
}

inline void tapNode(HeadlessGame& g, const eng::Node& n) {
    eng::Vec2 c = g.centreOf(n);
    g.tap(c.x, c.y);
}

// True when a change to `name` through a fade of `fade` seconds was asked for since the
// recorder was cleared: a screen that exists was built and faded to; one that does not
// exist yet was refused with its log line.
inline bool changeRequested(HeadlessGame& g, const EventRecorder& r, const std::string& name,
                            double fade) {
    if (!app::hasScreen(name)) return g.log().contains("Screen not available: " + name);
    auto built = r.scenes();
    if (std::find(built.begin(), built.end(), name) == built.end()) return false;
    for (const auto& t : r.of("transition")) {
        const eng::Json* k = t.find("kind");
        const eng::Json* d = t.find("duration");
        if (k && d && k->string() == (fade > 0 ? "fade" : "none") &&
            std::abs(d->number() - fade) < 1e-4)
            return true;
    }
    return false;
}
