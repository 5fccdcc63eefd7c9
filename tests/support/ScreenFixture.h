#pragma once
// Fixtures for tests that play one screen on the headless game: a fresh game per test,
// its events recorded, and the common ways to count sounds and touch the screen.

#include "support/ActivitiesSupport.h"

#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

// Windows the layout checks run on, each with its mean design scale worked out by hand,
// (width / 1024 + height / 768) / 2. On the 4:3 window both design scales agree; on the
// wider one they differ, so a uniform scale taken from one axis alone shows.
struct TestWindow {
    int width, height;
    float meanScale;
};
inline constexpr TestWindow kDesignWindow{1024, 768, 1.0f};
inline constexpr TestWindow kLayoutWindows[] = {kDesignWindow, {1280, 800, 1.1458333f}};

inline std::ostream& operator<<(std::ostream& os, const TestWindow& w) {
    return os << "window " << w.width << "x" << w.height;
}

// A headless game with its events recorded; the derived fixture decides how it starts.
class HeadlessTest : public ::testing::Test {
  protected:
    // How often the sound effect `file` has been played since the game was built.
    int effectCount(const std::string& file) const {
        return countOf(game->audio().effectsPlayed(), file);
    }
    // Taps the design point `p`.
    void tapAt(eng::Vec2 p) { game->tap(p.x, p.y); }
    // Presses at `from`, moves through the midway point to `to` a frame apart and lifts
    // there (no frame after the lift).
    void carry(eng::Vec2 from, eng::Vec2 to) {
        game->down(from.x, from.y);
        game->frames(1);
        game->move((from.x + to.x) / 2, (from.y + to.y) / 2);
        game->frames(1);
        game->move(to.x, to.y);
        game->frames(1);
        game->up(to.x, to.y);
    }

    EventRecorder rec;
    std::unique_ptr<HeadlessGame> game;
};

// A game started straight at the registered screen `name` with a character chosen; each
// test begins with start() at the default character and seed.
template <class Screen> class ScreenTest : public HeadlessTest {
  protected:
    explicit ScreenTest(std::string name, int defaultCharacter = 1)
        : name_(std::move(name)), defaultCharacter_(defaultCharacter) {}

    // A fresh game at the screen with `character` and the random `seed`; the old game,
    // its events and the screen pointer go first.
    void start(int character, uint32_t seed = 1) {
        HeadlessOptions o;
        o.width = window_.width;
        o.height = window_.height;
        o.start = name_;
        o.character = character;
        o.seed = seed;
        o.sink = &rec;
        screen = nullptr;
        game.reset();
        rec.clear();
        game = std::make_unique<HeadlessGame>(o);
        screen = dynamic_cast<Screen*>(game->screen());
        ASSERT_NE(screen, nullptr) << name_;
    }
    // start() with the fixture's default character.
    void start() { start(defaultCharacter_); }
    // start() on the window `w` (this and later starts of the test).
    void startOn(const TestWindow& w) {
        window_ = w;
        start();
    }
    void SetUp() override { start(); }

    // The running screen, or null before start().
    Screen* screen = nullptr;

  private:
    std::string name_;
    int defaultCharacter_;
    TestWindow window_ = kDesignWindow;
};
