#include "activities/KitchenMenuBook.h"

#include "activities/PlayArea_1.h"
#include "app/Design.h"
#include "engine/Action.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace eng;

namespace {

constexpr std::array<DishInfo, kDishes> kDishTable{{
    {"Hot Dog.ogg", {650, 584}},
    {"Burger.ogg", {650, 447}},
    {"Choclate pastery.ogg", {650, 310}},
    {"Pizza.ogg", {650, 173}},
    {"Creamy pastery.ogg", {650, 584}},
    {"Roasted Chicken.ogg", {650, 447}},
    {"Strawberry.ogg", {650, 310}},
    {"Burger.ogg", {650, 173}},
}};

constexpr std::array<Vec2, kPlates> kPlatePlaces{{{150, 92}, {400, 92}, {650, 92}, {900, 92}}};

constexpr Vec2 kBookHidden{0, 1500};
constexpr Vec2 kClosePlace{903, 394};
constexpr float kTickDx = 150, kStampDx = 800;
constexpr float kSwipe = 50; // design units a finger must travel to turn the page
// How far beside a dish (design units) a small finger may land and still choose it: the
// dishes lie only 17 units apart, and a tap between two must not fall through to nothing.
constexpr float kDishReach = 20;

// Distance from the point to the node's rectangle (0 inside); a node without an area is
// out of reach.
float distanceToArea(const Node& n, Vec2 p) {
    const Rect r = n.boundingBox();
    if (r.size.width <= 0 || r.size.height <= 0) return std::numeric_limits<float>::infinity();
    const float dx = std::max({r.minX() - p.x, 0.0f, p.x - r.maxX()});
    const float dy = std::max({r.minY() - p.y, 0.0f, p.y - r.maxY()});
    return std::hypot(dx, dy);
}

bool firstPage(int index) {
    return index < kDishes / 2;
}

} // namespace

const DishInfo& dishInfo(int index) {
    return kDishTable[static_cast<size_t>(std::clamp(index, 0, kDishes - 1))];
}

Vec2 platePlace(int plate) {
    return kPlatePlaces[static_cast<size_t>(std::clamp(plate, 0, kPlates - 1))];
}

void PlayArea_1::Create_Menu() {
    const float sx = app::designScaleX(), sy = app::designScaleY(), m = app::meanDesignScale();
    KitchenBook& b = book_;

    b.layer = Layer::create();
    b.layer->setPosition(app::dp(kBookHidden));
    addChild(b.layer, 120);

    b.backdrop = Sprite::create("popupScreen_bg.png");
    b.backdrop->setScale(1.3f * sx, sy);
    b.backdrop->setPosition(app::dp(512, 384));
    b.layer->addChild(b.backdrop, 1);

    b.leftPage = Sprite::create("MenuBook_Left.png");
    app::setDesignScale(*b.leftPage);
    b.leftPage->setAnchorPoint({1, 0.5f});
    b.leftPage->setPosition(app::dp(512, 384));
    b.layer->addChild(b.leftPage, 2);

    b.rightPage = Sprite::create("MenuBook_Right.png");
    app::setDesignScale(*b.rightPage);
    b.rightPage->setAnchorPoint({0, 0.5f});
    b.rightPage->setPosition(app::dp(512, 384));
    b.layer->addChild(b.rightPage, 2);

    b.turningPage = Sprite::create("MenuBook_Right.png");
    app::setDesignScale(*b.turningPage);
    b.turningPage->setAnchorPoint({0, 0.5f});
    b.turningPage->setPosition(app::dp(512, 384));
    b.layer->addChild(b.turningPage, 2);

    for (int i = 0; i < kDishes; ++i) {
        auto thumb = Sprite::create(format("Thumb_%d.png", i + 1));
        app::setDesignScale(*thumb);
        b.layer->addChild(thumb, 3);
        b.thumbnails[static_cast<size_t>(i)] = thumb;
    }
    for (int i = 0; i < kDishes; ++i) {
        auto tick = Sprite::create("Kitchen_ok.png");
        tick->setScale(0);
        b.layer->addChild(tick, 3);
        b.ticks[static_cast<size_t>(i)] = tick;
    }

    b.stamp = Sprite::create("Kitchen_stamp.png");
    app::setDesignScale(*b.stamp);
    b.stamp->setPosition(app::offScreen());
    b.layer->addChild(b.stamp, 4);

    st_.isFoodChosen.fill(0);
    for (int i = 0; i < kDishes; ++i) {
        Vec2 at = dishInfo(i).thumbnail;
        b.thumbnails[static_cast<size_t>(i)]->setPosition(app::dp(at));
        b.ticks[static_cast<size_t>(i)]->setPosition(app::dp(at.x + kTickDx, at.y));
        if (!firstPage(i)) b.thumbnails[static_cast<size_t>(i)]->setScale(0, sy);
    }

    b.closeButton = MenuItemImage::create("MenuBook_btn_close.png", "MenuBook_btn_close.png",
                                          [this](MenuItem* item) { MenuBook_CloseAction(item); });
    b.closeButton->setScale(m);
    b.closeButton->setPosition(app::dp(kClosePlace));
    b.closeMenu = Menu::create(b.closeButton);
    b.layer->addChild(b.closeMenu, 50);
}

void PlayArea_1::bookTouchBegan() {
    KitchenBook& b = book_;
    const Vec2 p = st_.touchPoint;
    // A swipe may start anywhere on the open book, on either page.
    if (app::hitsArea(*b.turningPage, p) || app::hitsArea(*b.leftPage, p) ||
        app::hitsArea(*b.rightPage, p)) {
        st_.dragState = 1;
        st_.swipeStart = p;
    }
    if (st_.nextPlate >= 5) return;
    // While the page turns, the dishes of both pages are on their way in or out; a tap
    // would stop that and leave a dish of the other page standing over this one.
    if (st_.isPageTurning == 1) return;
    for (int i = 0; i < kDishes; ++i) {
        if (app::hitsArea(*b.thumbnails[static_cast<size_t>(i)], p)) {
            chooseDish(i);
            return;
        }
    }
    // Missed them all: the nearest shown dish within a finger's reach.
    int nearest = -1;
    float best = kDishReach * app::meanDesignScale();
    for (int i = 0; i < kDishes; ++i) {
        const float d = distanceToArea(*b.thumbnails[static_cast<size_t>(i)], p);
        if (d <= best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest >= 0) chooseDish(nearest);
}

void PlayArea_1::chooseDish(int index) {
    KitchenBook& b = book_;
    const float sx = app::designScaleX(), sy = app::designScaleY(), m = app::meanDesignScale();
    const Vec2 at = dishInfo(index).thumbnail;

    if (st_.isFoodSoundBusy == 0) {
        st_.isFoodSoundBusy = 1;
        scheduleOnce(
            kSoundFood, [this](float) { Sound_Food(); }, 1.0f);
        audio().playEffect(dishInfo(index).nameSound);
    }

    thumbnailHome(index);
    Sprite* thumb = b.thumbnails[static_cast<size_t>(index)].get();
    thumb->runAction(sequence(delay(0.1f), scaleTo(0.1f, 1.2f * m, 0.9f * m),
                              scaleTo(0.1f, 0.85f * m, m), jumpBy(0.2f, {0, 0}, app::dy(25), 1),
                              scaleTo(0.1f, m, m)));

    st_.isFoodChosen[static_cast<size_t>(index)] = 1;
    const int plate = st_.nextPlate - 1;
    st_.plateFood[static_cast<size_t>(plate)] = index + 1;

    b.stamp->stopAllActions();
    b.stamp->setPosition(app::dp(at.x + kStampDx, at.y));
    b.stamp->runAction(sequence(moveTo(0.5f, app::dp(at.x + kTickDx, at.y)),
                                moveTo(0.5f, app::dp(at.x + kStampDx, at.y))));
    scheduleOnce(
        kStampSound, [this](float) { sound_Stamp(); }, 0.5f);

    Sprite* tick = b.ticks[static_cast<size_t>(index)].get();
    tick->stopAllActions();
    tick->runAction(sequence(delay(0.65f), scaleTo(0, sx, sy)));

    plates_[static_cast<size_t>(plate)]->stopAllActions();
    plates_[static_cast<size_t>(plate)]->setScale(m);
    Sprite* dish = dishes_[static_cast<size_t>(plate)].get();
    dish->stopAllActions();
    dish->setPicture(format("Move_Food%d_1.png", index + 1));
    dish->setScale(m);

    ++st_.nextPlate;
    if (st_.nextPlate == 5) {
        audio().playEffect((random32() & 1u) ? "I cant control now.ogg" : "It looks delicious.ogg");
        st_.isBookOpen = 0;
        coverButtons(false);
        b.layer->stopAllActions();
        b.layer->runAction(
            sequence(delay(2.0f), easeBounceOut(moveTo(0.5f, app::dp(kBookHidden)))));
        rig_->lips()->setPicture(format("char%d_lips_17.png", rig_->character()));
    }
}

void PlayArea_1::thumbnailHome(int index) {
    Sprite* thumb = book_.thumbnails[static_cast<size_t>(index)].get();
    thumb->stopAllActions();
    thumb->setPosition(app::dp(dishInfo(index).thumbnail));
}

void PlayArea_1::pageSwipe() {
    // A swipe state left over from an earlier visit of the book turns nothing while
    // the book is away.
    if (st_.isBookOpen != 1) return;
    KitchenBook& b = book_;
    const float sx = app::designScaleX(), sy = app::designScaleY();
    auto hideLater = [&](Sprite* s, float wait, float time) {
        s->stopAllActions();
        s->runAction(sequence(delay(wait), scaleTo(time, 0, sy)));
    };
    auto showLater = [&](Sprite* s, float wait, float time) {
        s->stopAllActions();
        s->runAction(sequence(delay(wait), scaleTo(time, sx, sy)));
    };
    // Taps wait until the last dish of the turn has settled (0.7 s forward, 1.7 s back).
    auto turning = [&](float settled) {
        st_.dragState = 0;
        for (int i = 0; i < kDishes; ++i)
            thumbnailHome(i);
        st_.isPageTurning = 1;
        scheduleOnce(
            kPageTurned, [this](float) { Page_Turned(); }, settled);
    };

    if (st_.bookPage == 0 && st_.swipeStart.x - st_.touchPoint.x > kSwipe) {
        turning(0.7f);
        b.turningPage->stopAllActions();
        b.turningPage->runAction(sequence(scaleTo(1.0f, 0, sy), scaleTo(1.0f, -sx, sy)));
        for (int i = 0; i < kDishes / 2; ++i) {
            hideLater(b.thumbnails[static_cast<size_t>(i)].get(), 0.4f, 0.1f);
            hideLater(b.ticks[static_cast<size_t>(i)].get(), 0.4f, 0.1f);
        }
        for (int i = kDishes / 2; i < kDishes; ++i) {
            showLater(b.thumbnails[static_cast<size_t>(i)].get(), 0.5f, 0.2f);
            if (st_.isFoodChosen[static_cast<size_t>(i)] == 1)
                showLater(b.ticks[static_cast<size_t>(i)].get(), 0.5f, 0.2f);
        }
        st_.bookPage = 1;
    } else if (st_.bookPage == 1 && st_.touchPoint.x - st_.swipeStart.x > kSwipe) {
        turning(1.7f);
        b.turningPage->stopAllActions();
        b.turningPage->runAction(sequence(scaleTo(1.0f, 0, sy), scaleTo(1.0f, sx, sy)));
        for (int i = 0; i < kDishes / 2; ++i) {
            showLater(b.thumbnails[static_cast<size_t>(i)].get(), 1.3f, 0.2f);
            if (st_.isFoodChosen[static_cast<size_t>(i)] == 1)
                showLater(b.ticks[static_cast<size_t>(i)].get(), 1.3f, 0.2f);
        }
        for (int i = kDishes / 2; i < kDishes; ++i) {
            hideLater(b.thumbnails[static_cast<size_t>(i)].get(), 1.5f, 0.2f);
            hideLater(b.ticks[static_cast<size_t>(i)].get(), 1.5f, 0.2f);
        }
        st_.bookPage = 0;
    }
}

void PlayArea_1::Page_Turned() {
    st_.isPageTurning = 0;
}

void PlayArea_1::MenuBook_CloseAction(MenuItem*) {
    audio().playEffect("buttons.ogg");
    st_.isBookOpen = 0;
    coverButtons(false);
    book_.layer->stopAllActions();
    book_.layer->setPosition(app::offScreen());
    if (st_.nextPlate > 1)
        rig_->lips()->setPicture(format("char%d_lips_17.png", rig_->character()));
    const float m = app::meanDesignScale();
    book_.closeButton->stopAllActions();
    book_.closeButton->runAction(sequence(scaleTo(0.1f, 1.1f * m), scaleTo(0.1f, m)));
}

void PlayArea_1::Sound_Food() {
    st_.isFoodSoundBusy = 0;
}

void PlayArea_1::sound_Stamp() {
    audio().playEffect("stamp.ogg");
}

void PlayArea_1::dishDrag() {
    Sprite* dish = dishes_[static_cast<size_t>(st_.heldPlate)].get();
    dish->setPosition(st_.touchPoint);
    Sprite* lips = rig_->lips();
    const bool onLips = lips && dish->boundingBox().intersectsRect(lips->boundingBox());
    if (onLips && st_.isFull == 0) {
        if (st_.isEating == 0) {
            st_.isEating = 1;
            schedule(
                kEating, [this](float) { Eating_Scheduler(); }, 1.0f, Node::kRepeatForever, 1.0f);
        }
    } else if (st_.isEating == 1) {
        st_.isEating = 0;
        unschedule(kEating);
    }
}

void PlayArea_1::dishDrop() {
    st_.dragState = 0;
    st_.isEating = 0;
    unschedule(kEating);
    Sprite* dish = dishes_[static_cast<size_t>(st_.heldPlate)].get();
    dish->stopAllActions();
    dish->setPosition(app::dp(platePlace(st_.heldPlate)));
}

void PlayArea_1::Eating_Scheduler() {
    const int k = st_.heldPlate;
    const size_t ki = static_cast<size_t>(k);
    Sprite* dish = dishes_[ki].get();
    Sprite* lips = rig_->lips();
    const int bites = ++st_.biteCount[ki];
    dish->setPicture(format("Move_Food%d_%d.png", st_.plateFood[ki], std::min(bites, 7)));

    if (bites != 1) {
        audio().playEffect("Bite.ogg");
        crumbs_->stopSystem();
        crumbs_->resetSystem();
        const int c = rig_->character();
        lips->runAction(animate({format("char%d_lips_14.png", c), format("char%d_lips_15.png", c),
                                 format("char%d_lips_16.png", c), format("char%d_lips_17.png", c)},
                                0.05f, true));
    }

    if (bites >= 7) {
        ++st_.foodsEaten;
        st_.dragState = 0;
        unschedule(kEating);
        // The timer is gone, so the flag goes with it: the next dish starts eating as
        // soon as it touches the lips.
        st_.isEating = 0;
        sparkle_->setPosition(lips->position());
        sparkle_->stopSystem();
        sparkle_->resetSystem();
        audio().playEffect("Partical_Small.ogg");
        dish->stopAllActions();
        dish->setPosition(app::offScreen());
        if (st_.foodsEaten == st_.bubbleAfter && st_.isFull == 0) {
            audio().playEffect("Belch.ogg");
            st_.isFull = 1;
            scheduleOnce(
                kShowPopup, [this](float) { Show_Random_Popup(); }, 0.3f);
            // The last bite's chew would cover the burp's mouth and then restore the
            // picture from before it, so the burp mouth would never show.
            lips->stopAllActions();
            lips->setPicture(format("char%d_lips_5.png", rig_->character()));
        }
    }
}
