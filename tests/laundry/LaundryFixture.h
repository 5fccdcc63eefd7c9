#pragma once
// A laundry on the headless game, and the child's moves in it.

#include "activities/PlayArea_3Wash.h"
#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "engine/Json.h"
#include "engine/Services.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Keeps every engine event.
struct LaundryEvents : eng::EventSink {
    std::vector<eng::Json> events;
    void event(const eng::Json& ev) override { events.push_back(ev); }

    static std::string str(const eng::Json& ev, const char* key) {
        const eng::Json* v = ev.find(key);
        return v && v->isString() ? v->string() : std::string();
    }
    static double num(const eng::Json& ev, const char* key) {
        const eng::Json* v = ev.find(key);
        return v ? v->number() : -1;
    }
    std::vector<eng::Json> of(const std::string& kind) const {
        std::vector<eng::Json> out;
        for (const auto& e : events)
            if (str(e, "ev") == kind) out.push_back(e);
        return out;
    }
};

class LaundryTest : public ::testing::Test {
  protected:
    void start(int character = 1, uint32_t seed = 1) {
        HeadlessOptions o;
        o.start = "PlayArea_3Wash";
        o.character = character;
        o.seed = seed;
        o.sink = &events;
        w = nullptr;
        game.reset();
        events.events.clear();
        game = std::make_unique<HeadlessGame>(o);
        w = dynamic_cast<PlayArea_3Wash*>(game->screen());
        ASSERT_NE(w, nullptr);
    }
    void SetUp() override { start(); }

    int effectCount(const std::string& file) const {
        const auto& all = game->audio().effectsPlayed();
        return static_cast<int>(std::count(all.begin(), all.end(), file));
    }
    double now() const { return game->engine().time(); }
    eng::Vec2 centre(const eng::Node& n) { return game->centreOf(n); }
    void tapAt(eng::Vec2 p) { game->tap(p.x, p.y); }
    // Finger down at `from`, moves in `steps` frames to `to`; lifted if `lift`.
    void dragTo(eng::Vec2 from, eng::Vec2 to, int steps = 10, bool lift = true) {
        game->down(from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            game->frames(1);
            float k = static_cast<float>(i) / static_cast<float>(steps);
            game->move(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k);
        }
        if (lift) game->up(to.x, to.y);
    }

    // The character has walked in and turned; the clothes may be taken.
    void walkIn() { game->wait(1.05); }
    // Pulls the worn clothes into the drum (they drop there during the drag).
    void clothesIntoDrum() { dragTo(centre(*w->rig().wornClothes()), centre(*w->drum())); }
    // The door closes 1 s after the drop.
    void doorCloses() { game->wait(1.0); }
    void pourDetergent() { dragTo(centre(*w->powderBox()), centre(*w->drawer())); }
    // The drawer closes 0.9 s after the pour; the machine is ready.
    void drawerCloses() { game->wait(0.95); }
    void pressPower() { tapAt(centre(*w->powerButton())); }
    // Everything up to a machine ready to start.
    void readyMachine() {
        walkIn();
        clothesIntoDrum();
        doorCloses();
        pourDetergent();
        drawerCloses();
    }

    LaundryEvents events;
    std::unique_ptr<HeadlessGame> game;
    PlayArea_3Wash* w = nullptr;
};
