#pragma once
// The mini-game screens on the headless game, and the child's moves in them.

#include "support/ScreenFixture.h"

#include "app/Globals.h"
#include "minigames/PlayArea_5Mini_Main.h"
#include "minigames/PlayArea_6Mini.h"

#include <string>

class MiniGamesTest : public HeadlessTest {
  protected:
    // A fresh game started at `screen`, with Alphabet_Counter = `letter` and status_sound =
    // `sound` before its build.
    void start(const std::string& screen, int letter = 1, int sound = 1) {
        HeadlessOptions o;
        o.width = window.width;
        o.height = window.height;
        o.start = "MainScreen";
        o.sink = &rec;
        game.reset();
        game = std::make_unique<HeadlessGame>(o);
        Alphabet_Counter = letter;
        status_sound = sound;
        app::changeScreen(screen);
        game->frames(1);
        rec.clear();
        ASSERT_EQ(game->screenName(), screen);
    }
    // The alphabet at `letter`, its entry done and touches on.
    PlayArea_6Mini* alphabet(int letter = 1, int sound = 1) {
        start("PlayArea_6Mini", letter, sound);
        game->wait(1.05);
        return current();
    }
    // The window of the games started from now on.
    TestWindow window = kDesignWindow;
    PlayArea_6Mini* current() { return dynamic_cast<PlayArea_6Mini*>(game->screen()); }
    PlayArea_5Mini_Main* menu() { return dynamic_cast<PlayArea_5Mini_Main*>(game->screen()); }
};
