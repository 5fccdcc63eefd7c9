#pragma once
// A laundry on the headless game, and the child's moves in it.

#include "support/ScreenFixture.h"

#include "activities/PlayArea_3Wash.h"
#include "app/Design.h"

// The laundry tests' name for the shared event recorder.
using LaundryEvents = EventRecorder;

class LaundryTest : public ScreenTest<PlayArea_3Wash> {
  protected:
    LaundryTest() : ScreenTest("PlayArea_3Wash") {}

    double now() const { return game->engine().time(); }
    eng::Vec2 centre(const eng::Node& n) { return game->centreOf(n); }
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

    // Short names for the recorder and the running screen; they follow start().
    LaundryEvents& events = rec;
    PlayArea_3Wash*& w = screen;
};
