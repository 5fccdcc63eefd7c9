#pragma once
// A kitchen on the headless game, and the child's moves in it.

#include "support/ScreenFixture.h"

#include "activities/PlayArea_1.h"
#include "app/Design.h"

class KitchenTest : public ScreenTest<PlayArea_1> {
  protected:
    KitchenTest() : ScreenTest("PlayArea_1") {}

    // The character has walked in and turned.
    void walkIn() { game->wait(1.1); }
    void openBook() { tapNode(*game, *k->menuBookButton()); }
    void closeBook() { tapNode(*game, *k->menuBook().book().closeButton); }
    void chooseDish(int i) {
        tapNode(*game, *k->menuBook().book().thumbnails[static_cast<size_t>(i)]);
    }
    // Serves dishes 0..n-1 (1 s apart, so each name is said); the fourth closes the book.
    void serve(int n) {
        openBook();
        for (int i = 0; i < n; ++i) {
            chooseDish(i);
            game->wait(1.05);
        }
    }
    // A point on the turning page near its top and away from the book's middle: on no
    // dish, tick or close button.
    eng::Vec2 pageGrip() {
        const eng::Node& page = *k->menuBook().book().turningPage;
        eng::Rect r = page.boundingBox();
        float side = page.scaleX() < 0 ? -1.0f : 1.0f;
        eng::Vec2 local{r.midX() + side * 0.3f * r.size.width, r.maxY() - app::dy(20)};
        return k->menuBook().book().layer->convertToWorldSpace(local);
    }
    // Picks up the dish of `plate`, brings it to the lips and holds it there.
    void holdOnLips(int plate, double seconds, bool lift = true) {
        eng::Vec2 from = game->centreOf(*k->menuBook().plateDish(plate));
        eng::Vec2 lips = game->centreOf(*k->rig().lips());
        game->down(from.x, from.y);
        game->frames(1);
        game->move((from.x + lips.x) / 2, from.y + 40);
        game->frames(1);
        game->move(lips.x, lips.y);
        game->wait(seconds);
        if (lift) game->up(lips.x, lips.y);
    }

    // The fixture's short name for the running screen; follows start().
    PlayArea_1*& k = screen;
};
