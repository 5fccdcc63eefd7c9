#include "KitchenFixture.h"
#include "support/ShakyFinger.h"

#include "engine/Engine.h"

using eng::Vec2;

namespace {

TEST_F(KitchenTest, ChoosingADishSaysItsNameStampsItAndServesIt) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        walkIn();
        openBook();
        chooseDish(0);
        const auto& s = k->menuBook().state();
        EXPECT_EQ(effectCount("Hot Dog.ogg"), 1);
        EXPECT_EQ(s.isFoodChosen[0], 1);
        EXPECT_EQ(s.plateFood[0], 1);
        EXPECT_EQ(s.nextPlate, 2);
        EXPECT_FLOAT_EQ(k->menuBook().plate(0)->scaleX(), w.meanScale);
        EXPECT_FLOAT_EQ(k->menuBook().plateDish(0)->scaleX(), w.meanScale);
        EXPECT_EQ(k->menuBook().plateDish(0)->pictureName(), "Move_Food1_1.png");
        // The stamp comes in from the right of its dish.
        EXPECT_GT(k->menuBook().book().stamp->position().x, app::dx(1400));
        EXPECT_LT(k->menuBook().book().stamp->position().x, app::dx(1450));
        game->wait(0.45);
        EXPECT_EQ(effectCount("stamp.ogg"), 0);
        game->wait(0.05);
        // The stamp lands on the tick's place as it sounds.
        EXPECT_EQ(effectCount("stamp.ogg"), 1);
        EXPECT_NEAR(k->menuBook().book().stamp->position().x, app::dx(800), app::dx(25));
        game->wait(0.05);
        EXPECT_EQ(k->menuBook().book().ticks[0]->scaleX(), 0);
        game->wait(0.15);
        EXPECT_EQ(k->menuBook().book().ticks[0]->scaleX(), app::designScaleX());
        game->wait(0.5);
        EXPECT_EQ(k->menuBook().book().stamp->position(), app::dp(1450, 584));
    }
}

// The dishes lie 17 units apart; a small finger landing between or just beside them
// chooses the nearest one, and one that lands well away chooses none.
// The open book lies over its backdrop, its dishes and ticks over its pages; a served dish
// sits on its plate over the kitchen.
TEST_F(KitchenTest, TheBooksPartsAndTheServedDishesLieInOrder) {
    openBook();
    game->wait(1.05);
    const KitchenBook& b = k->menuBook().book();
    EXPECT_TRUE(drawnOver(*b.leftPage, *b.backdrop));
    EXPECT_TRUE(drawnOver(*b.rightPage, *b.backdrop));
    EXPECT_TRUE(drawnOver(*b.thumbnails[0], *b.leftPage));
    EXPECT_TRUE(drawnOver(*b.ticks[0], *b.rightPage));
    EXPECT_TRUE(drawnOver(*b.stamp, *b.thumbnails[0]));
    chooseDish(0);
    game->wait(1.05);
    EXPECT_TRUE(drawnOver(*k->menuBook().plateDish(0), *k->menuBook().plate(0)));
    EXPECT_TRUE(drawnOver(*k->menuBook().plate(0), *k->background()));
}

TEST_F(KitchenTest, ATapJustBesideADishChoosesTheNearestOne) {
    walkIn();
    openBook();
    struct Case {
        Vec2 at;
        int dish; // index + 1 served, 0 none
    };
    const Case cases[] = {
        {{800, 447}, 0}, // 60 right of the burger, where its tick goes
        {{650, 520}, 1}, // in the gap, 4 below the hot dog
        {{650, 510}, 2}, // in the gap, 3 above the burger
        {{755, 173}, 4}, // 15 right of the pizza
    };
    int plate = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        const Vec2 p = app::dp(c.at);
        game->tap(p.x, p.y);
        if (c.dish == 0) {
            EXPECT_EQ(k->menuBook().state().nextPlate, plate + 1);
        } else {
            EXPECT_EQ(k->menuBook().state().plateFood[static_cast<size_t>(plate)], c.dish);
            ++plate;
        }
        game->wait(0.2);
    }
}

TEST_F(KitchenTest, TwoNamesWithinASecondOnlyTheFirstIsSaid) {
    walkIn();
    openBook();
    chooseDish(0);
    game->wait(0.3);
    chooseDish(1);
    EXPECT_EQ(effectCount("Hot Dog.ogg"), 1);
    EXPECT_EQ(effectCount("Burger.ogg"), 0);
    // Served all the same.
    EXPECT_EQ(k->menuBook().state().plateFood[1], 2);
    game->wait(0.75);
    chooseDish(2);
    EXPECT_EQ(effectCount("Choclate pastery.ogg"), 1);
    // The same dish again goes on another plate.
    game->wait(1.05);
    chooseDish(0);
    EXPECT_EQ(effectCount("Hot Dog.ogg"), 2);
    EXPECT_EQ(k->menuBook().state().plateFood[3], 1);
    EXPECT_EQ(k->menuBook().state().plateFood[0], 1);
}

TEST_F(KitchenTest, PagesTurnBothWays) {
    walkIn();
    openBook();
    chooseDish(0);
    const float sx = app::designScaleX(), sy = app::designScaleY();
    const auto& b = k->menuBook().book();
    Vec2 onPage = pageGrip();
    game->drag(onPage.x, onPage.y, onPage.x - 100, onPage.y, 0.2);
    EXPECT_EQ(k->menuBook().state().bookPage, 1);
    EXPECT_EQ(k->menuBook().state().dragState, 0);
    game->wait(2.05);
    EXPECT_EQ(b.turningPage->scaleX(), -sx);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.thumbnails[static_cast<size_t>(i)]->scaleX(), 0) << i;
        EXPECT_EQ(b.thumbnails[static_cast<size_t>(i + 4)]->scaleX(), sx) << i;
        EXPECT_EQ(b.thumbnails[static_cast<size_t>(i + 4)]->scaleY(), sy) << i;
    }
    EXPECT_EQ(b.ticks[0]->scaleX(), 0);

    // The turned page now lies over the left page; a swipe to the right turns it back.
    Vec2 mirrored = pageGrip();
    game->drag(mirrored.x, mirrored.y, mirrored.x + 100, mirrored.y, 0.2);
    EXPECT_EQ(k->menuBook().state().bookPage, 0);
    game->wait(2.05);
    EXPECT_EQ(b.turningPage->scaleX(), sx);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.thumbnails[static_cast<size_t>(i)]->scaleX(), sx) << i;
        EXPECT_EQ(b.thumbnails[static_cast<size_t>(i + 4)]->scaleX(), 0) << i;
    }
    EXPECT_EQ(b.ticks[0]->scaleX(), sx);
    EXPECT_EQ(b.ticks[1]->scaleX(), 0);
}

TEST_F(KitchenTest, ShortSwipeTurnsNothingButALaterLongerOneDoes) {
    walkIn();
    openBook();
    Vec2 onPage = pageGrip();
    game->drag(onPage.x, onPage.y, onPage.x - 30, onPage.y, 0.2);
    EXPECT_EQ(k->menuBook().state().bookPage, 0);
    EXPECT_EQ(k->menuBook().state().dragState, 1);
    // A touch elsewhere, far enough left of where the swipe began.
    game->drag(onPage.x - 200, app::dy(740), onPage.x - 210, app::dy(740), 0.1);
    EXPECT_EQ(k->menuBook().state().bookPage, 1);
}

// Taps wait for the turn's dishes to settle (0.7 s), not for the page picture (2 s).
TEST_F(KitchenTest, DishesTakeNoTapsWhileThePageTurns) {
    walkIn();
    openBook();
    Vec2 onPage = pageGrip();
    game->drag(onPage.x, onPage.y, onPage.x - 100, onPage.y, 0.2);
    game->wait(0.1);
    chooseDish(0);
    EXPECT_EQ(k->menuBook().state().nextPlate, 1);
    game->wait(0.55); // about 0.75 s after the turn began; the page picture still turns
    EXPECT_GT(k->menuBook().book().turningPage->numberOfRunningActions(), 0u);
    chooseDish(4);
    EXPECT_EQ(k->menuBook().state().nextPlate, 2);
    EXPECT_EQ(k->menuBook().state().plateFood[0], 5);
    EXPECT_EQ(effectCount("Creamy pastery.ogg"), 1);
}

// A hop is a relative jump: cut short by another tap or by a page turn, the thumbnail
// must still end on its own place, however often it happens.
TEST_F(KitchenTest, AThumbnailCutShortInItsHopComesHome) {
    walkIn();
    openBook();
    const auto& b = k->menuBook().book();
    const Vec2 home = app::dp(dishInfo(1).thumbnail);
    // Each tap lands 20 frames after the last, in the middle of its jump.
    for (int i = 0; i < 2; ++i) {
        game->tap(home.x, home.y);
        game->frames(20);
    }
    EXPECT_EQ(k->menuBook().state().nextPlate, 3);
    game->wait(1);
    EXPECT_EQ(b.thumbnails[1]->position(), home);

    // The third tap's hop is cut by a swipe; the page goes over and comes back.
    game->tap(home.x, home.y);
    game->frames(19);
    Vec2 onPage = pageGrip();
    game->drag(onPage.x, onPage.y, onPage.x - 100, onPage.y, 0.1);
    EXPECT_EQ(k->menuBook().state().bookPage, 1);
    EXPECT_EQ(b.thumbnails[1]->position(), home);
}

// The open book lies over the mini-game button and the settings panel; a swipe that
// begins over them turns the page, and once the book is closed they work again.
TEST_F(KitchenTest, ASwipeOverTheButtonsUnderTheBookTurnsThePage) {
    walkIn();
    // The panel is open, so its menu and sound buttons take touches under the book too.
    tapNode(*game, *k->panel().gearButton());
    game->wait(1.1);
    openBook();
    // Starting on the left page: the first page turns over.
    Vec2 left = app::dp(300, 650);
    game->drag(left.x, left.y, left.x - 100, left.y, 0.2);
    ASSERT_EQ(k->menuBook().state().bookPage, 1);
    game->wait(2.1);
    rec.clear();
    struct Case {
        const char* what;
        Vec2 at;
    };
    const Case cases[] = {
        {"mini-game button", {135, 420}},
        {"gear", {100, 540}},
        {"menu button", {100, 450}},
        {"sound button", {100, 330}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int clicks = effectCount("buttons.ogg");
        const int page = k->menuBook().state().bookPage;
        const Vec2 p = app::dp(c.at);
        const float dx = page == 1 ? 100 : -100;
        game->drag(p.x, p.y, p.x + dx, p.y, 0.2);
        EXPECT_EQ(k->menuBook().state().bookPage, 1 - page);
        EXPECT_EQ(effectCount("buttons.ogg"), clicks);
        game->wait(2.1);
    }
    EXPECT_TRUE(rec.of("transition").empty());
    closeBook();
    rec.clear();
    tapNode(*game, *k->panel().soundButton());
    EXPECT_EQ(status_sound, 0);
    tapNode(*game, *k->panel().soundButton());
    EXPECT_EQ(status_sound, 1);
}

TEST_F(KitchenTest, TheFourthDishClosesTheBookByItself) {
    walkIn();
    serve(3);
    EXPECT_EQ(k->menuBook().state().isBookOpen, 1);
    chooseDish(3);
    EXPECT_EQ(k->menuBook().state().nextPlate, 5);
    EXPECT_EQ(k->menuBook().state().isBookOpen, 0);
    EXPECT_EQ(effectCount("I cant control now.ogg") + effectCount("It looks delicious.ogg"), 1);
    EXPECT_EQ(k->rig().lips()->pictureName(), "char1_lips_17.png");
    game->wait(1.9);
    EXPECT_EQ(k->menuBook().book().layer->position(), (Vec2{0, 0}));
    game->wait(0.65);
    EXPECT_EQ(k->menuBook().book().layer->position(), app::dp(0, 1500));
    // Reopened, the full book serves nothing more.
    openBook();
    chooseDish(0);
    EXPECT_EQ(k->menuBook().state().nextPlate, 5);
}

TEST_F(KitchenTest, CloseButtonPutsTheBookAwayAndOpensTheMouth) {
    walkIn();
    openBook();
    closeBook();
    EXPECT_EQ(k->menuBook().state().isBookOpen, 0);
    EXPECT_EQ(k->menuBook().book().layer->position(), app::offScreen());
    EXPECT_NE(k->rig().lips()->pictureName(), "char1_lips_17.png");
    openBook();
    EXPECT_EQ(k->menuBook().book().layer->position(), (Vec2{0, 0}));
    chooseDish(1);
    closeBook();
    EXPECT_EQ(k->rig().lips()->pictureName(), "char1_lips_17.png");
}

TEST_F(KitchenTest, ADishOnTheLipsForSevenSecondsIsEatenUp) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        walkIn();
        serve(1);
        closeBook();
        holdOnLips(0, 0.95, false);
        EXPECT_EQ(k->menuBook().state().biteCount[0], 0);
        EXPECT_EQ(k->menuBook().state().isEating, 1);
        game->wait(0.1);
        // The first call is silent.
        EXPECT_EQ(k->menuBook().state().biteCount[0], 1);
        EXPECT_EQ(k->menuBook().plateDish(0)->pictureName(), "Move_Food1_1.png");
        EXPECT_EQ(effectCount("Bite.ogg"), 0);
        game->wait(1.0);
        EXPECT_EQ(k->menuBook().state().biteCount[0], 2);
        EXPECT_EQ(k->menuBook().plateDish(0)->pictureName(), "Move_Food1_2.png");
        EXPECT_EQ(effectCount("Bite.ogg"), 1);
        EXPECT_TRUE(restarted(*k->crumbs()));
        game->wait(4.0);
        EXPECT_EQ(k->menuBook().state().biteCount[0], 6);
        EXPECT_EQ(k->menuBook().state().foodsEaten, 0);
        game->wait(1.0);
        EXPECT_EQ(k->menuBook().state().biteCount[0], 7);
        EXPECT_EQ(effectCount("Bite.ogg"), 6);
        EXPECT_EQ(k->menuBook().state().foodsEaten, 1);
        EXPECT_EQ(k->menuBook().state().dragState, 0);
        EXPECT_EQ(k->menuBook().plateDish(0)->position(), app::offScreen());
        EXPECT_EQ(k->menuBook().plateDish(0)->pictureName(), "Move_Food1_7.png");
        EXPECT_FLOAT_EQ(k->menuBook().plate(0)->scaleX(), w.meanScale);
        EXPECT_EQ(effectCount("Partical_Small.ogg"), 1);
        EXPECT_TRUE(restarted(*k->sparkle()));
        EXPECT_EQ(k->sparkle()->position(), k->rig().lips()->position());
        // More time on the lips eats nothing more; lifting leaves the dish away.
        game->wait(2.0);
        EXPECT_EQ(k->menuBook().state().biteCount[0], 7);
        Vec2 lips = game->centreOf(*k->rig().lips());
        game->up(lips.x, lips.y);
        EXPECT_EQ(k->menuBook().plateDish(0)->position(), app::offScreen());
    }
}

TEST_F(KitchenTest, LiftingTheDishPausesTheBitesWhereTheyLeftOff) {
    walkIn();
    serve(1);
    closeBook();
    holdOnLips(0, 2.5);
    EXPECT_EQ(k->menuBook().state().biteCount[0], 2);
    EXPECT_EQ(k->menuBook().state().isEating, 0);
    EXPECT_EQ(k->menuBook().plateDish(0)->position(), app::dp(platePlace(0)));
    EXPECT_EQ(k->menuBook().plateDish(0)->zOrder(), 50);
    game->wait(3.0);
    EXPECT_EQ(k->menuBook().state().biteCount[0], 2);
    holdOnLips(0, 1.05);
    EXPECT_EQ(k->menuBook().state().biteCount[0], 3);
}

TEST_F(KitchenTest, TheNextDishStartsEatingAsSoonAsItTouchesTheLips) {
    walkIn();
    k->menuBook().setBubbleAfter(4);
    serve(2);
    closeBook();
    holdOnLips(0, 7.05);
    EXPECT_EQ(k->menuBook().state().foodsEaten, 1);
    // Straight from its plate onto the lips: the bites start at once.
    Vec2 from = game->centreOf(*k->menuBook().plateDish(1));
    Vec2 lips = game->centreOf(*k->rig().lips());
    game->down(from.x, from.y);
    game->frames(1);
    game->move(lips.x, lips.y);
    game->wait(1.05);
    EXPECT_EQ(k->menuBook().state().biteCount[1], 1);
}

TEST_F(KitchenTest, AShakyFingerNearTheMouthStillFeeds) {
    // A finger holding the dish at the edge of the lips and trembling, 64 to 120 points from
    // the mouth, slips on and off them many times a second: the mouth answers the first
    // touch at once and the bites go on through the slips, one a second, the dish eaten in
    // about seven.
    walkIn();
    serve(1);
    closeBook();
    const Vec2 from = game->centreOf(*k->menuBook().plateDish(0));
    const Vec2 lips = game->centreOf(*k->rig().lips());
    game->down(from.x, from.y);
    game->frames(1);
    // The dish (180 x 120) meets the lips (96 x 64) while its middle is less than 92
    // points above theirs.
    const Vec2 edge = lips + Vec2{0, 92 * app::designScaleY()};
    ShakyFinger finger(28);
    int frames = 0;
    bool chewedAtOnce = false;
    for (; frames < 9 * 60 && k->menuBook().state().foodsEaten == 0; ++frames) {
        const Vec2 at = edge + finger.next();
        game->move(at.x, at.y);
        if (k->menuBook().state().isEating == 1 && !chewedAtOnce) {
            chewedAtOnce = true;
            EXPECT_GT(k->rig().lips()->numberOfRunningActions(), 0u) << "no chew at the touch";
        }
        game->frames(1);
    }
    EXPECT_TRUE(chewedAtOnce);
    EXPECT_EQ(k->menuBook().state().foodsEaten, 1);
    EXPECT_EQ(effectCount("Bite.ogg"), 6);
    EXPECT_LT(frames, 8 * 60);
}

class KitchenBurp : public KitchenTest, public ::testing::WithParamInterface<int> {};

TEST_P(KitchenBurp, AfterBubbleAfterDishesTheCharacterBurpsAndThePopupShows) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        const int after = GetParam();
        walkIn();
        k->menuBook().setBubbleAfter(after);
        serve(4);
        game->wait(1.6); // the book flies away
        for (int plate = 0; plate < after; ++plate) {
            EXPECT_EQ(effectCount("Belch.ogg"), 0) << plate;
            EXPECT_EQ(k->bubble()->scaleX(), 0) << plate;
            holdOnLips(plate, 7.05);
            EXPECT_EQ(k->menuBook().state().foodsEaten, plate + 1);
        }
        EXPECT_EQ(effectCount("Belch.ogg"), 1);
        EXPECT_EQ(k->menuBook().state().isFull, 1);
        EXPECT_EQ(k->rig().lips()->pictureName(), "char1_lips_5.png");
        game->wait(0.25);
        EXPECT_EQ(k->bubble()->scaleX(), 0);
        game->wait(0.7);
        EXPECT_NEAR(k->bubble()->scaleX(), w.meanScale, 1e-4);
        const int kind = k->state().bubbleKind;
        EXPECT_GE(kind, 1);
        EXPECT_LE(kind, 3);
        EXPECT_EQ(k->bubble()->pictureName(), eng::format("popup_%d.png", kind));
        if (after < 4) {
            // Full: a further dish is dragged to the lips but not eaten.
            holdOnLips(after, 3.0);
            EXPECT_EQ(k->menuBook().state().biteCount[static_cast<size_t>(after)], 0);
            EXPECT_EQ(k->menuBook().plateDish(after)->position(), app::dp(platePlace(after)));
        }
        EXPECT_EQ(effectCount("Belch.ogg"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(BubbleAfter, KitchenBurp, ::testing::Values(1, 2, 3, 4));

TEST_F(KitchenTest, ASecondFingerDoesNotTakeTheHeldDish) {
    walkIn();
    serve(2);
    closeBook();
    Vec2 from = game->centreOf(*k->menuBook().plateDish(0));
    Vec2 other = game->centreOf(*k->menuBook().plateDish(1));
    Vec2 lips = game->centreOf(*k->rig().lips());
    game->down(from.x, from.y, 1);
    game->frames(1);
    game->move(lips.x, lips.y, 1);
    game->down(other.x, other.y, 2);
    game->wait(1.05);
    EXPECT_EQ(k->menuBook().state().heldPlate, 0);
    EXPECT_EQ(k->menuBook().state().biteCount[0], 1);
    game->move(other.x + 30, other.y, 2);
    game->up(other.x + 30, other.y, 2);
    EXPECT_NEAR(k->menuBook().plateDish(0)->position().x, lips.x, 0.01);
    EXPECT_NEAR(k->menuBook().plateDish(0)->position().y, lips.y, 0.01);
    game->up(lips.x, lips.y, 1);
    EXPECT_EQ(k->menuBook().plateDish(0)->position(), app::dp(platePlace(0)));
}

} // namespace
