#include "activities/KitchenMenuBook.h"

#include "app/Design.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "puppet/CharacterRig.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace eng;

namespace {

// Dishes 0 to 3 are on the first page and 4 to 7 on the second, at the same four places, so the
// page not open must keep its thumbnails at zero width. The index plus one is the number in the
// picture names.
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
    // At most one of the outer terms is positive. For a rectangle from x 100 to 200 and a point at
    // 230 the terms are -130, 0 and 30, so dx is 30; with a dy of 40 the distance is 50.
    const float dx = std::max({r.minX() - p.x, 0.0f, p.x - r.maxX()});
    const float dy = std::max({r.minY() - p.y, 0.0f, p.y - r.maxY()});
    return std::hypot(dx, dy);
}

// Design point of a window point.
Vec2 design(Vec2 w) {
    return {w.x / app::designScaleX(), w.y / app::designScaleY()};
}

Vec2 centreOf(const Node& n) {
    const Rect r = n.boundingBox();
    return design({r.midX(), r.midY()});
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

// The weak pointer is there for the destructor, which has to know whether the layer still lives.
// It can only be filled from a scene that a shared pointer already owns, so the book must be made
// after the layer has its owner.
KitchenMenuBook::KitchenMenuBook(Layer& scene, CharacterRig& rig, MenuBookHooks hooks)
    : scene_(&scene), sceneWeak_(scene.weak_from_this()), rig_(&rig), hooks_(std::move(hooks)) {
    st_.nextPlate = 1;
}

KitchenMenuBook::~KitchenMenuBook() {
    // While the layer lives on without its book, its timers must not call into it. When
    // the layer itself is going away its timers die with it.
    if (auto s = sceneWeak_.lock()) {
        // These are all the timers the book starts, each calling back through a plain this; a new
        // timer has to be added here.
        for (const char* k : {kEating, kSoundFood, kStampSound, kPageTurned})
            s->unschedule(k);
    }
}

void KitchenMenuBook::Create_Menu() {
    const float sx = app::designScaleX(), sy = app::designScaleY(), m = app::meanDesignScale();
    KitchenBook& b = book_;

    b.layer = Layer::create();
    b.layer->setPosition(app::dp(kBookHidden));
    scene_->addChild(b.layer, 120);

    b.backdrop = Sprite::create("popupScreen_bg.png");
    b.backdrop->setScale(1.3f * sx, sy);
    b.backdrop->setPosition(app::dp(512, 384));
    b.layer->addChild(b.backdrop, 1);

    b.leftPage = app::placeSprite(*b.layer, "MenuBook_Left.png", {512, 384}, 2);
    // The pages are anchored on the spine at x 512, so scaling x folds them towards it. The
    // turning page starts over the right page, and a negative x scale in pageSwipe lays it
    // mirrored over the left.
    b.leftPage->setAnchorPoint({1, 0.5f});

    b.rightPage = app::placeSprite(*b.layer, "MenuBook_Right.png", {512, 384}, 2);
    b.rightPage->setAnchorPoint({0, 0.5f});

    b.turningPage = app::placeSprite(*b.layer, "MenuBook_Right.png", {512, 384}, 2);
    b.turningPage->setAnchorPoint({0, 0.5f});

    for (int i = 0; i < kDishes; ++i) {
        b.thumbnails[static_cast<size_t>(i)] =
            app::placeSprite(*b.layer, format("Thumb_%d.png", i + 1), dishInfo(i).thumbnail, 3);
    }
    for (int i = 0; i < kDishes; ++i) {
        const Vec2 at = dishInfo(i).thumbnail;
        b.ticks[static_cast<size_t>(i)] =
            app::placeSprite(*b.layer, "Kitchen_ok.png", {at.x + kTickDx, at.y}, 3, 0);
    }

    b.stamp = app::placeSprite(*b.layer, "Kitchen_stamp.png", app::kOffScreen, 4);

    st_.isFoodChosen.fill(0);
    for (int i = 0; i < kDishes; ++i)
        if (!firstPage(i)) b.thumbnails[static_cast<size_t>(i)]->setScale(0, sy);

    b.closeButton = MenuItemImage::create("MenuBook_btn_close.png", "MenuBook_btn_close.png",
                                          [this](MenuItem* item) { MenuBook_CloseAction(item); });
    b.closeButton->setScale(m);
    b.closeButton->setPosition(app::dp(kClosePlace));
    b.closeMenu = Menu::create(b.closeButton);
    b.layer->addChild(b.closeMenu, 50);
}

// The plates belong to the scene, not to the book's layer, so they stay when the book leaves.
// Plates and dishes start at scale 0; Thumb_1.png is only a first picture that chooseDish
// replaces.
void KitchenMenuBook::makePlates() {
    for (int i = 0; i < kPlates; ++i) {
        plates_[static_cast<size_t>(i)] =
            app::placeSprite(*scene_, "Kitchen_plate.png", platePlace(i), 6, 0);
        dishes_[static_cast<size_t>(i)] =
            app::placeSprite(*scene_, "Thumb_1.png", platePlace(i), 6, 0);
    }
    st_.biteCount.fill(0);
}

// Sets how many eaten dishes make the character full: with 2, the second finished dish sets
// isFull. A number outside 1 to 4 is logged and the earlier value stays.
void KitchenMenuBook::setBubbleAfter(int n) {
    if (n < 1 || n > kPlates) {
        logf("PlayArea_1: bubbleAfter %d ignored (1..4)", n);
        return;
    }
    st_.bubbleAfter = n;
}

void KitchenMenuBook::open() {
    st_.isBookOpen = 1;
    book_.layer->stopAllActions();
    book_.layer->setPosition(0, 0);
}

void KitchenMenuBook::closed() {
    if (hooks_.onClosed) hooks_.onClosed();
}

bool KitchenMenuBook::pickUpDish(Vec2 p) {
    for (int i = 0; i < kPlates; ++i) {
        Sprite* dish = plateDish(i);
        if (!app::hitsArea(*dish, p)) continue;
        audio().playEffect("buttons.ogg");
        st_.heldPlate = i;
        st_.dragState = 2;
        dish->stopAllActions();
        dish->setZOrder(50);
        return true;
    }
    return false;
}

void KitchenMenuBook::touchMoved(Vec2 p) {
    if (st_.dragState == 1) {
        pageSwipe(p);
    } else if (st_.dragState == 2) {
        dishDrag(p);
    }
}

std::optional<HintGesture> KitchenMenuBook::bookHint() const {
    // While a page turns, or once the fourth dish sent the book away, nothing to do.
    if (st_.nextPlate >= 5 || book_.turningPage->numberOfRunningActions() > 0) return std::nullopt;
    if (st_.nextPlate > 1 || st_.isFull == 1)
        return HintGesture::press(centreOf(*book_.closeButton));
    const int first = st_.bookPage == 0 ? 0 : kDishes / 2;
    return HintGesture::press(dishInfo(first).thumbnail);
}

std::optional<HintGesture> KitchenMenuBook::dishHint() const {
    Sprite* lips = rig_->lips();
    for (int i = 0; i < kPlates && lips; ++i) {
        Sprite* dish = plateDish(i);
        // Skips plates not yet filled, whose scale is 0, and dishes that are held or eaten. The
        // exact comparison works because dishDrop sets the position from this same expression.
        if (dish->scaleX() <= 0 || dish->position() != app::dp(platePlace(i))) continue;
        // Eating starts where the dish meets the lips, compared as the lips report
        // their rectangle.
        const Rect r = lips->boundingBox();
        const Vec2 mouth = design({r.midX(), r.midY()});
        const Vec2 from = platePlace(i);
        return HintGesture::carry(from, 90, mouth, from.x < mouth.x ? 30.0f : 150.0f, 0.8f);
    }
    return std::nullopt;
}

void KitchenMenuBook::bookTouchBegan(Vec2 p) {
    KitchenBook& b = book_;
    // A swipe may start anywhere on the open book, on either page.
    if (app::hitsArea(*b.turningPage, p) || app::hitsArea(*b.leftPage, p) ||
        app::hitsArea(*b.rightPage, p)) {
        st_.dragState = 1;
        st_.swipeStart = p;
    }
    // chooseDish uses nextPlate - 1 as an array index, so 5 would run past the four plates.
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
        // A dish exactly at the reach still counts, and of two equally near the later one wins. At
        // scale 1, a tap in the 17-unit gap that is 8 from one dish and 9 from the other takes the
        // one at 8.
        if (d <= best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest >= 0) chooseDish(nearest);
}

void KitchenMenuBook::chooseDish(int index) {
    KitchenBook& b = book_;
    const float sx = app::designScaleX(), sy = app::designScaleY(), m = app::meanDesignScale();
    const Vec2 at = dishInfo(index).thumbnail;

    // The name is spoken at most once a second; a dish chosen before Sound_Food clears the flag
    // goes unnamed but still counts.
    if (st_.isFoodSoundBusy == 0) {
        st_.isFoodSoundBusy = 1;
        scene_->scheduleOnce(
            kSoundFood, [this](float) { Sound_Food(); }, 1.0f);
        audio().playEffect(dishInfo(index).nameSound);
    }

    thumbnailHome(index);
    Sprite* thumb = b.thumbnails[static_cast<size_t>(index)].get();
    thumb->runAction(sequence(delay(0.1f), scaleTo(0.1f, 1.2f * m, 0.9f * m),
                              scaleTo(0.1f, 0.85f * m, m), jumpBy(0.2f, {0, 0}, app::dy(25), 1),
                              scaleTo(0.1f, m, m)));

    st_.isFoodChosen[static_cast<size_t>(index)] = 1;
    // The plate index counts from 0 and plateFood from 1. Choosing dish 4 as the third dish gives
    // plate 2, plateFood 5 and the picture Move_Food5_1.png. The same dish may be chosen again and
    // then fills another plate.
    const int plate = st_.nextPlate - 1;
    st_.plateFood[static_cast<size_t>(plate)] = index + 1;

    // The stamp slides in from x 1450 to 800 in 0.5 s, the sound plays as it arrives, and the tick
    // appears at 0.65 s, while the stamp is sliding back out.
    b.stamp->stopAllActions();
    b.stamp->setPosition(app::dp(at.x + kStampDx, at.y));
    b.stamp->runAction(sequence(moveTo(0.5f, app::dp(at.x + kTickDx, at.y)),
                                moveTo(0.5f, app::dp(at.x + kStampDx, at.y))));
    scene_->scheduleOnce(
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
        closed();
        b.layer->stopAllActions();
        b.layer->runAction(
            sequence(delay(2.0f), easeBounceOut(moveTo(0.5f, app::dp(kBookHidden)))));
        rig_->lips()->setPicture(format("char%d_lips_17.png", rig_->character()));
    }
}

void KitchenMenuBook::thumbnailHome(int index) {
    Sprite* thumb = book_.thumbnails[static_cast<size_t>(index)].get();
    thumb->stopAllActions();
    thumb->setPosition(app::dp(dishInfo(index).thumbnail));
}

void KitchenMenuBook::pageSwipe(Vec2 p) {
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
        scene_->scheduleOnce(
            kPageTurned, [this](float) { pageTurned(); }, settled);
    };

    if (st_.bookPage == 0 && st_.swipeStart.x - p.x > kSwipe) {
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
    } else if (st_.bookPage == 1 && p.x - st_.swipeStart.x > kSwipe) {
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

void KitchenMenuBook::pageTurned() {
    st_.isPageTurning = 0;
}

void KitchenMenuBook::MenuBook_CloseAction(MenuItem*) {
    audio().playEffect("buttons.ogg");
    st_.isBookOpen = 0;
    closed();
    book_.layer->stopAllActions();
    book_.layer->setPosition(app::offScreen());
    if (st_.nextPlate > 1)
        rig_->lips()->setPicture(format("char%d_lips_17.png", rig_->character()));
    const float m = app::meanDesignScale();
    book_.closeButton->stopAllActions();
    book_.closeButton->runAction(sequence(scaleTo(0.1f, 1.1f * m), scaleTo(0.1f, m)));
}

void KitchenMenuBook::Sound_Food() {
    st_.isFoodSoundBusy = 0;
}

void KitchenMenuBook::sound_Stamp() {
    audio().playEffect("stamp.ogg");
}

void KitchenMenuBook::dishDrag(Vec2 p) {
    Sprite* dish = dishes_[static_cast<size_t>(st_.heldPlate)].get();
    dish->setPosition(p);
    Sprite* lips = rig_->lips();
    const bool onLips = lips && dish->boundingBox().intersectsRect(lips->boundingBox());
    if (onLips && st_.isFull == 0) {
        // Back on the lips within the slip allowance: the bite in progress goes on.
        scene_->unschedule(kEatingSlip);
        if (st_.isEating == 0) {
            st_.isEating = 1;
            scene_->schedule(
                kEating, [this](float) { Eating_Scheduler(); }, 1.0f, Node::kRepeatForever, 1.0f);
            // The first bite comes after a second: the mouth answers the touch at once.
            chew();
        }
    } else if (st_.isEating == 1 && !scene_->isScheduled(kEatingSlip)) {
        // A shaky finger slips off the lips and back many times a second; only a slip
        // longer than kSlipAllowance ends the eating.
        scene_->scheduleOnce(
            kEatingSlip, [this](float) { eatingSlip(); }, kSlipAllowance);
    }
}

void KitchenMenuBook::eatingSlip() {
    st_.isEating = 0;
    scene_->unschedule(kEating);
}

void KitchenMenuBook::chew() {
    Sprite* lips = rig_->lips();
    if (!lips) return;
    const int c = rig_->character();
    lips->runAction(animate({format("char%d_lips_14.png", c), format("char%d_lips_15.png", c),
                             format("char%d_lips_16.png", c), format("char%d_lips_17.png", c)},
                            0.05f, true));
}

void KitchenMenuBook::dishDrop() {
    st_.dragState = 0;
    st_.isEating = 0;
    scene_->unschedule(kEating);
    scene_->unschedule(kEatingSlip);
    Sprite* dish = dishes_[static_cast<size_t>(st_.heldPlate)].get();
    dish->stopAllActions();
    dish->setPosition(app::dp(platePlace(st_.heldPlate)));
}

void KitchenMenuBook::Eating_Scheduler() {
    const int k = st_.heldPlate;
    const size_t ki = static_cast<size_t>(k);
    Sprite* dish = dishes_[ki].get();
    Sprite* lips = rig_->lips();
    const int bites = ++st_.biteCount[ki];
    dish->setPicture(format("Move_Food%d_%d.png", st_.plateFood[ki], std::min(bites, 7)));

    if (bites != 1) {
        audio().playEffect("Bite.ogg");
        if (hooks_.onBite) hooks_.onBite();
        chew();
    }

    if (bites >= 7) {
        ++st_.foodsEaten;
        st_.dragState = 0;
        scene_->unschedule(kEating);
        scene_->unschedule(kEatingSlip);
        // The timer is gone, so the flag goes with it: the next dish starts eating as
        // soon as it touches the lips.
        st_.isEating = 0;
        if (hooks_.onDishEaten) hooks_.onDishEaten(lips->position());
        audio().playEffect("Partical_Small.ogg");
        dish->stopAllActions();
        dish->setPosition(app::offScreen());
        if (st_.foodsEaten == st_.bubbleAfter && st_.isFull == 0) {
            audio().playEffect("Belch.ogg");
            st_.isFull = 1;
            if (hooks_.onFull) hooks_.onFull();
            // The last bite's chew would cover the burp's mouth and then restore the
            // picture from before it, so the burp mouth would never show.
            lips->stopAllActions();
            lips->setPicture(format("char%d_lips_5.png", rig_->character()));
        }
    }
}
