/*
 * Checks how menus and the layer beneath them share touches. Buttons sit on a recording layer in a
 * running scene: a button that fires adds its name to pressed_, and a touch that no menu claims
 * lands in the layer's events. Reading both lists shows who got the touch. Whether a menu claims a
 * touch is settled when it begins; whether the item fires is settled by where the finger lifts.
 */
#include "EngineFixture.h"

#include "engine/Menu.h"

using namespace eng;

namespace {

class Menus : public EngineFixture {
  protected:
    Menus() : scene_(stage()), layer_(std::make_shared<RecordingLayer>()) {
        scene_->addChild(layer_);
    }

    // A menu with one image item (64 x 64 stand-in) centred on `at`.
    std::pair<MenuPtr, MenuItemImagePtr> button(Vec2 at, std::string name, Node* parent = nullptr,
                                                int z = 0) {
        // The picture is 64 x 64 and centred, so a button at (200, 200) covers 168 to 232 on both
        // axes; the points in the tests are to be read against that range. The name is copied into
        // the callback, since the argument is gone by the time of a press.
        auto item = MenuItemImage::create("btn.png", "btn_down.png",
                                          [this, name](MenuItem*) { pressed_.push_back(name); });
        item->setPosition(at);
        auto menu = Menu::create(item);
        (parent ? parent : layer_.get())->addChild(menu, z);
        return {menu, item};
    }

    ScenePtr scene_;
    std::shared_ptr<RecordingLayer> layer_;
    std::vector<std::string> pressed_;
};

} // namespace

TEST_F(Menus, FullWindowItemSwallowsTouches) {
    auto item =
        MenuItemImage::create("bg.png", "", [this](MenuItem*) { pressed_.push_back("bg"); });
    item->setAnchorPoint({0, 0});
    // 16 x 12 times the 64-point picture gives 1024 x 768, and with the anchor in the corner it
    // grows from (0, 0) over the whole frame.
    item->setScale(1024 / 64.f, 768 / 64.f);
    layer_->addChild(Menu::create(item));
    tap({10, 10});
    tap({1000, 700});
    EXPECT_EQ(pressed_, (std::vector<std::string>{"bg", "bg"}));
    EXPECT_TRUE(layer_->events.empty());
}

TEST_F(Menus, ItemShowsItsSelectedPictureWhileHeld) {
    auto [menu, item] = button({200, 200}, "b");
    EXPECT_EQ(item->contentSize(), Size(64, 64));
    EXPECT_EQ(item->pictureName(), "btn.png");
    down({200, 200});
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->currentImage()->pictureName(), "btn_down.png");
    move({300, 300}); // off the item: unselected, nothing fires
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->currentImage()->pictureName(), "btn.png");
    up({300, 300});
    EXPECT_TRUE(pressed_.empty());
    down({200, 200});
    move({300, 300});
    move({210, 190}); // back on it
    up({210, 190});
    EXPECT_EQ(pressed_, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(layer_->events.empty());
}

// Where the finger lifts decides, even when no move came before the end: off the item (or
// on another item of the same menu) nothing fires.
TEST_F(Menus, AFingerLiftedOffTheItemFiresNothingEvenWithoutAMove) {
    auto [menu, item] = button({200, 200}, "b");
    auto other =
        MenuItemImage::create("btn.png", "", [this](MenuItem*) { pressed_.push_back("o"); });
    other->setPosition({400, 200});
    menu->addChild(other);
    down({200, 200});
    // Clear of both items, which cover 168 to 232 and 368 to 432 in x.
    up({300, 300});
    down({200, 200});
    up({400, 200});
    EXPECT_TRUE(pressed_.empty());
    EXPECT_FALSE(item->isSelected());
    down({200, 200});
    up({220, 215}); // still on it
    EXPECT_EQ(pressed_, (std::vector<std::string>{"b"}));
}

TEST_F(Menus, DisabledItemNeitherReactsNorClaims) {
    auto [menu, item] = button({200, 200}, "b");
    item->setEnabled(false);
    tap({200, 200});
    EXPECT_TRUE(pressed_.empty());
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(layer_->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Menus, DeafOrInvisibleMenuTakesNoTouches) {
    auto [menu, item] = button({200, 200}, "b");
    menu->setEnabled(false);
    tap({200, 200});
    menu->setEnabled(true);
    layer_->setVisible(false); // hidden through an ancestor
    tap({200, 200});
    EXPECT_TRUE(pressed_.empty());
    EXPECT_EQ(layer_->events, (std::vector<std::string>{"began", "ended", "began", "ended"}));
}

TEST_F(Menus, TopmostMenuFirst) {
    button({200, 200}, "under");
    button({210, 210}, "over"); // added later: drawn above
    tap({205, 205});
    auto popup = std::make_shared<Layer>();
    layer_->addChild(popup, 10);
    button({200, 200}, "popup", popup.get());
    tap({205, 205});
    // Arrives last but at z -5, so arriving late does not help it: the popup's menu gets the tap
    // again.
    button({200, 200}, "z-low", layer_.get(), -5); // drawn below everything else
    tap({205, 205});
    EXPECT_EQ(pressed_, (std::vector<std::string>{"over", "popup", "popup"}));
}

TEST_F(Menus, TouchBeganOutsideEndsInsideDoesNothing) {
    button({200, 200}, "b");
    down({500, 500});
    move({200, 200});
    up({200, 200});
    EXPECT_TRUE(pressed_.empty());
    EXPECT_EQ(layer_->events, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(Menus, OnlyUnclaimedTouchesReachLayersAsOneSet) {
    button({200, 200}, "b");
    ViewTouch two[2];
    Vec2 a = director().worldToView({200, 200}), b = director().worldToView({600, 600});
    two[0] = {1, a.x, a.y};
    two[1] = {2, b.x, b.y};
    director().touchesBegan(two);
    // Touch 1 was claimed by the menu, so the layer's set holds touch 2 alone. The ends are split
    // the same way.
    ASSERT_EQ(layer_->last.size(), 1u);
    EXPECT_EQ(layer_->last[0].id, 2);
    director().touchesEnded(two);
    EXPECT_EQ(pressed_, (std::vector<std::string>{"b"}));
    EXPECT_EQ(layer_->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Menus, CallbackMayRemoveTheMenu) {
    auto [menu, item] = button({200, 200}, "b");
    std::weak_ptr<Node> weak = item;
    // The menu is captured as a plain pointer: a shared one would make a ring of menu, item and
    // callback that keeps itself alive, and weak would not expire.
    item->setCallback([m = menu.get()](MenuItem*) { m->removeFromParent(); });
    // With the test's own references gone, the tree is what keeps menu and item alive, so the
    // removal inside the callback must free them by the end of the tap.
    menu.reset();
    item.reset();
    tap({200, 200});
    EXPECT_TRUE(weak.expired());
    tap({200, 200}); // nothing there any more
    EXPECT_EQ(layer_->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Menus, LostEndDoesNotLeaveTheMenuStuck) {
    button({200, 200}, "b");
    down({200, 200});
    // Same id as the touch still held. The new begin takes over, so the lift fires once and the
    // tap after it once more: two presses in total.
    down({200, 200}); // the platform lost the first touch's end
    up({200, 200});
    tap({200, 200});
    EXPECT_EQ(pressed_, (std::vector<std::string>{"b", "b"}));
}

TEST_F(Menus, MenuLeavingTheStageMidTouchIsReleased) {
    auto [menu, item] = button({200, 200}, "b");
    down({200, 200});
    menu->removeFromParent();
    EXPECT_FALSE(item->isSelected());
    // Arrives after the menu has left, so it fires nothing; the single press comes from the tap
    // after the menu is back.
    up({200, 200});
    layer_->addChild(menu);
    tap({200, 200});
    EXPECT_EQ(pressed_, (std::vector<std::string>{"b"}));
}
