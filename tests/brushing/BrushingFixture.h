#pragma once
// A bathroom on the headless game, and the child's moves in it.

#include "support/ScreenFixture.h"

#include "activities/PlayArea_2Brush.h"
#include "app/Design.h"

class BrushingTest : public ScreenTest<PlayArea_2Brush> {
  protected:
    BrushingTest() : ScreenTest("PlayArea_2Brush") {}

    const BrushState& st() const { return b->state(); }

    // The character has walked in and turned.
    void walkIn() { game->wait(1.1); }

    // Grabs the brush at its home.
    void grabBrush() {
        eng::Vec2 c = game->centreOf(*b->brush());
        game->down(c.x, c.y);
        game->frames(1);
    }
    // `n` moves of the held brush with its tip on the mouth marker (or well away from it).
    void scrub(int n, bool onMouth = true) {
        for (int i = 0; i < n; ++i) {
            float x = onMouth ? 590.0f + static_cast<float>(i % 2) * 6 : 200.0f + (i % 2) * 6;
            eng::Vec2 p = app::dp(x, onMouth ? 398.0f : 600.0f);
            game->move(p.x, p.y);
            if (i % 10 == 9) game->frames(1);
        }
    }
    void releaseBrush() {
        eng::Vec2 p = app::dp(590, 398);
        game->up(p.x, p.y);
    }
    // Grab, 500 strokes on the mouth, release.
    void brushTeeth() {
        grabBrush();
        scrub(PlayArea_2Brush::kStrokesNeeded);
        releaseBrush();
        game->frames(1);
    }

    // Carries the glass from where it stands to the design point `to` and lets it go.
    // With `settle`, one frame passes after the drop.
    void carryGlass(eng::Vec2 to, bool settle = true) {
        carry(game->centreOf(*b->glassFront()), app::dp(to.x, to.y));
        if (settle) game->frames(1);
    }
    static constexpr eng::Vec2 kAtTap{450, 150};
    static constexpr eng::Vec2 kAtMouth{520, 380};
    static constexpr eng::Vec2 kNowhere{700, 600};
    void pressKnob() { tapNode(*game, *b->tapKnob()); }

    // The hand's loop has reached its start pose.
    void expectHint(PlayArea_2Brush::Hint h) {
        const HintGesture g = PlayArea_2Brush::hintGesture(h);
        ASSERT_TRUE(b->hintHand().isRunning());
        eng::Sprite* hand = b->hintHand().sprite();
        // The hand's centre at the start pose (the pose may name the fingertip's place, and
        // a hand pointing leftwards is mirrored about its fingertip).
        const eng::Vec2 start = b->hintHand().startPose(g).centre;
        // Each loop jumps to the start pose 0.2 s in; look just after a jump.
        for (int i = 0; i < 80; ++i) {
            if (hand->position() == start && hand->isVisible()) break;
            game->frames(1);
        }
        EXPECT_EQ(hand->position(), start);
        EXPECT_FLOAT_EQ(hand->rotation(), g.start.rotation);
    }

    // The fixture's short name for the running screen; follows start().
    PlayArea_2Brush*& b = screen;
};
