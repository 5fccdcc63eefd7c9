#pragma once
// A toilet on the headless game, and the child's moves in it.

#include "support/ScreenFixture.h"

#include "activities/PlayArea_4Toilet.h"
#include "app/Design.h"

#include <random>

class ToiletTest : public ScreenTest<PlayArea_4Toilet> {
  protected:
    ToiletTest() : ScreenTest("PlayArea_4Toilet", 2) {}
    void tapOn(const eng::Node& n) { tapNode(*game, n); }

    // The engine's next draw is made to be `wantStanding` for the standing pose (modulo 5
    // is 3) by reseeding its random source.
    void nextDrawStands(bool wantStanding) {
        for (uint32_t s = 1;; ++s) {
            std::mt19937 probe(s);
            if ((static_cast<uint32_t>(probe()) % 5u == 3u) == wantStanding) {
                game->engine().random().seed(s);
                return;
            }
        }
    }

    // The character has walked in and the bubble has popped up.
    void arrive() { game->wait(6.6); }
    // Arrives and taps the bubble (the pose is drawn as asked).
    void pose(bool standing = false) {
        arrive();
        nextDrawStands(standing);
        tapOn(*t->bubble());
    }
    // Sits, waits for the paper hint and takes the paper.
    void takePaper() {
        pose(false);
        game->wait(5.05);
        tapOn(*t->roll());
    }
    // Takes the paper and drags it onto the wipe target.
    void wipe() {
        takePaper();
        carry(game->centreOf(*t->roll()), game->centreOf(*t->wipeTarget()));
    }
    // Pulls the chain once the flush hint is up.
    void pullChain() {
        game->wait(0.45);
        tapOn(*t->chain());
    }
    // The whole toilet step up to the open hand-washing view.
    void openHandWash() {
        wipe();
        pullChain();
        game->wait(7.7);
        tapOn(*t->bubble());
        game->frames(2);
    }

    // Rubs the soap over the hands along `rows` (design y values); stops as soon as the
    // hands are soaped, if they were not yet.
    void rub(std::initializer_list<float> rows, bool release = true) {
        const bool wasSoaped = t->handWash().state().isSoaped == 1;
        eng::Vec2 soap = game->centreOf(*t->handWash().view().soap);
        game->down(soap.x, soap.y);
        game->frames(1);
        for (float y : rows) {
            for (float x = 420; x <= 640; x += 20) {
                game->move(x, y);
                game->frames(1);
                if (!wasSoaped && t->handWash().state().isSoaped == 1) break;
            }
            if (!wasSoaped && t->handWash().state().isSoaped == 1) break;
        }
        if (release) {
            game->up(640, 400);
            game->frames(1);
        }
    }
    void soapAll() { rub({320, 350, 380, 410, 440, 470, 490}); }
    void tapTap() { tapOn(*t->handWash().view().tapArea); }
    int visibleDrops() {
        int n = 0;
        for (const auto& d : t->handWash().view().drops)
            n += d->isVisible() ? 1 : 0;
        return n;
    }
    // Takes the towel and makes `moves` small moves over the hands (each may wipe one drop).
    void towelMoves(int moves, bool release = true) {
        eng::Vec2 b = game->centreOf(*t->handWash().view().towelButton);
        game->down(b.x, b.y);
        game->frames(1);
        for (int i = 0; i < moves; ++i) {
            game->move(535.0f + static_cast<float>(i % 2), 400);
            game->frames(1);
        }
        if (release) {
            game->up(535, 400);
            game->frames(1);
        }
    }
    // Soap, rinse, close the tap.
    void soapAndRinse() {
        soapAll();
        tapTap();
        game->wait(1.1);
        tapTap();
    }

    // The fixture's short name for the running screen; follows start().
    PlayArea_4Toilet*& t = screen;
};
