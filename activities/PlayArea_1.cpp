#include "activities/PlayArea_1.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "app/ViewScale.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "frame/LanguageButton.h"
#include "frame/PlayAreaEntry.h"
#include "frame/PlayAreaTouch.h"
#include "platform/GoogleAnalytics.h"
#include "platform/demoClass.h"

using namespace eng;

DEFINE_SCREEN(PlayArea_1);

namespace {

// Where the settings panel's menu button and the back key lead.
constexpr const char* kMenuTarget = "Character_Selection";

constexpr Vec2 kBookButtonPlace{869, 419};
constexpr Vec2 kHandStart{657, 425};
constexpr Vec2 kHandEnd{782, 425};
// The bubble's lower left, by the character's head: clear of the menu book button and the
// language button through its whole pop (squashed 1.2 times as wide, a hop of 25) and
// inside the screen. (At (620, 357) it lay over both buttons.)
constexpr Vec2 kBubblePlace{440, 500};
constexpr Vec2 kCrumbsPlace{510, 288};
constexpr Vec2 kMiniPlace{135, 359};
constexpr Vec2 kLanguagePlace{925, 611};
constexpr Vec2 kSparklePlace{513, 390};
// The hand lies over the open menu book (z 120) while it points at a dish or the close
// button.
constexpr int kHandZ = 10, kHandOverBookZ = 121;

// Design point of a window point.
Vec2 design(Vec2 w) {
    return {w.x / app::designScaleX(), w.y / app::designScaleY()};
}

// Design point of the middle of a picture shown at the mean design scale, whatever scale
// its pop has it at now (a hint taken at the start of the pop would aim at its corner).
Vec2 poppedCentre(const Node& n) {
    // Works from the final scale m, not the node's current one. For the bubble, anchored at (0,
    // 0), a 200 by 100 picture at m = 1 has its middle at position + (100, 50); an anchor of (0.5,
    // 0.5) would add nothing.
    const float m = app::meanDesignScale();
    const Size s = n.contentSize();
    const Vec2 a = n.anchorPoint();
    return design(n.position() + Vec2{(0.5f - a.x) * s.width * m, (0.5f - a.y) * s.height * m});
}

// Null tells the callers that the kind has no screen: showPopup() refuses it, and a tap on the
// bubble logs it instead of leaving. bubbleKind is 0, so without a screen, until the first popup.
const char* bubbleTarget(int kind) {
    switch (kind) {
    case 1:
        return "PlayArea_2Brush";
    case 2:
        return "PlayArea_3Wash";
    case 3:
        return "PlayArea_4Toilet";
    default:
        return nullptr;
    }
}

} // namespace

RigConfig PlayArea_1::rigConfig() {
    RigConfig c;
    c.scene = "PlayArea_1";
    c.rootStart = {-500, 0};
    c.rootEnd = {0, 0};
    c.normalAtBuild = true;
    return c;
}

bool PlayArea_1::init() {
    if (!Layer::init()) return false;
    announcePlayArea(*this, "Playarea1");

    View = 3;
    st_.windowSize = app::winSize();

    const float m = app::meanDesignScale();

    background_ = app::placeSprite(*this, "kitchen_bg.png", {512, 384}, 1);
    foreground_ = app::placeSprite(*this, "kitchen_bg1.png", {512, 384}, 5);

    RigConfig rc = rigConfig();
    rc.normalAtBuild = false; // the build shows the neutral face itself, before the popup
    rc.onTurn = [this] { startHintHand(); };
    rig_ = std::make_unique<CharacterRig>(*this, std::move(rc));
    rig_->SetCharacter();

    bookButton_ = app::placeSprite(*this, "Book_MENUBTN.png", kBookButtonPlace, 5);

    MenuBookHooks hooks;
    hooks.onClosed = [this] { coverButtons(false); };
    hooks.onBite = [this] {
        crumbs_->stopSystem();
        crumbs_->resetSystem();
    };
    hooks.onDishEaten = [this](Vec2 lips) {
        sparkle_->setPosition(lips);
        sparkle_->stopSystem();
        sparkle_->resetSystem();
    };
    hooks.onFull = [this] {
        scheduleOnce(
            kShowPopup, [this](float) { Show_Random_Popup(); }, 0.3f);
    };
    book_ = std::make_unique<KitchenMenuBook>(*this, *rig_, std::move(hooks));
    book_->Create_Menu();

    HintHand::Options ho;
    ho.position = kHandStart;
    ho.visible = false;
    ho.z = 10;
    hand_ = std::make_unique<HintHand>(*this, ho);

    book_->makePlates();

    rig_->char1_NormalExpression();

    bubble_ = app::placeSprite(*this, "popup_1.png", kBubblePlace, 10, 0);
    bubble_->setAnchorPoint({0, 0});
    book_->setBubbleAfter(static_cast<int>(random32() & 3u) + 1);

    crumbs_ = ParticleSystem::create("Eating_Particle1.plist");
    crumbs_->setScale(m);
    crumbs_->setPosition(app::dp(kCrumbsPlace));
    crumbs_->stopSystem();
    addChild(crumbs_, 5);

    // The open menu book lies over the panel: its buttons do nothing meanwhile.
    PanelConfig pc;
    pc.blocked = [this] { return book_ && book_->isOpen(); };
    pc.leaveTo = kMenuTarget;
    panel_ = std::make_unique<SettingsPanel>(*this, std::move(pc));
    panel_->fun_setSettings();
    idle_ = std::make_unique<IdleHint>(
        *this, std::vector<HintHand*>{hand_.get()}, [this] { return nextStep(); }, panel_.get());

    mini_ = MenuItemImage::create("Mini_button.png", "Mini_button.png",
                                  [this](MenuItem* item) { fun_MiniAction(item); });
    mini_->setAnchorPoint({0.5f, 0});
    mini_->setScale(m * static_cast<float>(Iphone_Scale));
    mini_->setPosition(app::dp(kMiniPlace));
    mini_->runAction(repeatForever(sequence(rotateTo(0.2f, -10), rotateTo(0.2f, 10))));
    miniMenu_ = Menu::create(mini_);
    addChild(miniMenu_, 5);
    panel_->setMiniGameButton(mini_);

    language_ = addLanguageButton(*this, kLanguagePlace, 100);

    sparkle_ = ParticleSystem::create("Clening_TaskFinish.plist");
    sparkle_->setStartSize(5);
    sparkle_->setEndSize(15);
    sparkle_->setPosition(app::dp(kSparklePlace));
    sparkle_->stopSystem();
    addChild(sparkle_, 50);

    panel_->applySoundSwitch();

    rig_->scheduleExpressions();
    scheduleOnce(
        kFirstSound, [this](float) { First_Sound(); }, 0.2f);
    setTouchEnabled(true);
    app::ScaleMyView_Init(*this);
    return true;
}

void PlayArea_1::First_Sound() {
    audio().playEffect("MAy I have something to eat please.ogg");
    // What the character asks for shows with its words: the hand at the menu book button.
    startHintHand();
}

void PlayArea_1::startHintHand() {
    // A book opened before the character finished walking in needs no hand at the book
    // button; from then on the quiet wait brings the hand with the feeding's next step.
    // The hand already pointing there (it came with the request) goes on as it is.
    if (bookOpenedOnce_ || hand_->isRunning()) return;
    hand_->sprite()->setZOrder(kHandZ);
    hand_->start(HintPose{kHandStart, 0}, HintPose{kHandEnd, 0});
}

std::optional<HintStep> PlayArea_1::nextStep() const {
    HintHand* h = hand_.get();
    auto step = [&](HintGesture g, bool overBook) {
        return std::optional<HintStep>(
            HintStep{h, std::move(g), overBook ? kHandOverBookZ : kHandZ});
    };
    const MenuBookState& b = book_->state();
    if (book_->isOpen()) {
        auto g = book_->bookHint();
        if (!g) return std::nullopt;
        return step(std::move(*g), true);
    }
    if (b.isFull == 1) {
        // The suggestion bubble, once it has popped up.
        if (bubble_->scaleX() <= 0) return std::nullopt;
        return step(HintGesture::press(poppedCentre(*bubble_)), false);
    }
    if (auto g = book_->dishHint()) return step(std::move(*g), false);
    if (b.nextPlate < 5) return step(HintGesture::between({kHandStart, 0}, {kHandEnd, 0}), false);
    return std::nullopt;
}

const Touch* PlayArea_1::pickTouch(const std::vector<Touch>& touches, bool dragging) const {
    return followedTouch(touches, dragging, dragTouch_);
}

void PlayArea_1::onTouchesBegan(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches, false);
    if (!t) return;
    idle_->touched();
    st_.touchPoint = t->location;
    rig_->onTouchBegan(st_.touchPoint);
    // A second finger while a dish is held only moves the eyes: the held dish (and the
    // plate being bitten) must not change under the first finger.
    if (book_->holdsDish()) return;

    // The open book takes the whole touch, so a tap on a page cannot reach the dishes, the bubble
    // or the language button beneath it.
    if (book_->isOpen()) {
        book_->bookTouchBegan(st_.touchPoint);
        return;
    }

    const Vec2 p = st_.touchPoint;
    if (app::hitsArea(*bookButton_, p)) {
        audio().playEffect("Menu openning.ogg");
        book_->open();
        bookOpenedOnce_ = true;
        // Undone by the onClosed hook when the book goes away.
        coverButtons(true);
        hand_->stop();
    }
    // The id ties the dish to this finger, so that another finger's moves and releases neither
    // drag nor drop it.
    if (book_->pickUpDish(p)) dragTouch_ = t->id;
    if (app::hitsArea(*bubble_, p)) {
        audio().playEffect("buttons.ogg");
        if (const char* target = bubbleTarget(st_.bubbleKind)) {
            app::changeScreen(target, Transition::fade(0.5f));
        } else {
            logf("PlayArea_1: bubble kind %d has no activity", st_.bubbleKind);
        }
        return;
    }
    if (app::hitsArea(*language_, p)) openLanguage();
}

// The null checks are needed because the book, whose onClosed hook calls this, is built before the
// panel and the mini-game menu.
void PlayArea_1::coverButtons(bool covered) {
    if (miniMenu_) miniMenu_->setEnabled(!covered);
    if (panel_) panel_->setCovered(covered);
}

void PlayArea_1::openLanguage() {
    pressLanguageButton(*this, *language_, {925, 621}, langauge2);
}

void PlayArea_1::onTouchesMoved(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches, book_->holdsDish());
    if (!t) return;
    st_.touchPoint = t->location;
    rig_->onTouchMoved(st_.touchPoint);
    // With no dish held the book gets the move from whichever finger was picked, as a page swipe
    // needs; with one held, only the finger that took it counts.
    if (!book_->holdsDish() || t->id == dragTouch_) book_->touchMoved(st_.touchPoint);
    debugf("%f,%f", st_.touchPoint.x, st_.touchPoint.y);
}

void PlayArea_1::onTouchesEnded(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches, book_->holdsDish());
    if (!t) return;
    st_.touchPoint = t->location;
    rig_->onTouchEnded(st_.touchPoint);
    // A second finger lifted during a drag fails the id test and leaves the dish held.
    if (book_->holdsDish() && t->id == dragTouch_) {
        // The dish goes back to its plate: the hand shows the way to the mouth again.
        book_->dishDrop();
        idle_->showNow();
    }
}

void PlayArea_1::keyBackClicked() {
    playAreaBackKey(langauge2, kMenuTarget);
}

void PlayArea_1::Show_Random_Popup() {
    // The remainder 0..2 plus 1 is a valid kind: a random 7 gives 2, which leads to
    // PlayArea_3Wash.
    showPopup(static_cast<int>(random32() % 3u) + 1);
}

// A kind without a screen is refused before anything changes, so the picture shown and the screen
// a tap leads to stay a pair.
void PlayArea_1::showPopup(int kind) {
    if (!bubbleTarget(kind)) {
        logf("PlayArea_1: popup kind %d ignored (1..3)", kind);
        return;
    }
    st_.bubbleKind = kind;
    const float m = app::meanDesignScale();
    // Ends a pop still under way; two scale sequences would fight over the bubble.
    bubble_->stopAllActions();
    bubble_->setPicture(format("popup_%d.png", kind));
    // Wait, wide squash, tall stretch, hop and settling take 0.1 + 0.1 + 0.1 + 0.2 + 0.1 = 0.6 s.
    // The last step lands on m, the scale poppedCentre() reckons with.
    bubble_->runAction(sequence(delay(0.1f), scaleTo(0.1f, 1.2f * m, 0.9f * m),
                                scaleTo(0.1f, 0.85f * m, m), jumpBy(0.2f, {0, 0}, app::dy(25), 1),
                                scaleTo(0.1f, m, m)));
}

void PlayArea_1::fun_MiniAction(MenuItem*) {
    // The button lies under the open book's pages; a tap on the book must not leave.
    if (book_->isOpen()) return;
    audio().playEffect("buttons.ogg");
    const float sx = app::designScaleX(), sy = app::designScaleY();
    // The 0.2 s pulse fits into the 0.5 s fade and changes only the scale, so the wobble goes on
    // beside it.
    mini_->runAction(sequence(scaleTo(0.1f, 1.1f * sx, 1.1f * sy), scaleTo(0.1f, sx, sy)));
    app::changeScreen("PlayArea_5Mini_Main", Transition::fade(0.5f));
}
