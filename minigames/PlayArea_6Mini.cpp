#include "minigames/PlayArea_6Mini.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "app/ViewScale.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "frame/LanguageButton.h"
#include "frame/PlayAreaEntry.h"
#include "platform/GoogleAnalytics.h"
#include "platform/demoClass.h"

#include <algorithm>
#include <cmath>

using namespace eng;

DEFINE_SCREEN(PlayArea_6Mini);

namespace {

constexpr Vec2 kLetterPlace{289, 300};
constexpr Vec2 kCompanionPlace{714, 285};
constexpr Vec2 kLabelPlace{634, 565};
constexpr Vec2 kNextPlace{962, 84};
constexpr Vec2 kPreviousPlace{57, 92};
constexpr Vec2 kReplayPlace{925, 500};
constexpr Vec2 kSparklePlace{925, 622};
constexpr Vec2 kLanguagePlace{925, 611};
// Window point where both brushes wait, far out of sight.
constexpr Vec2 kBrushPark{5454, 456645};
constexpr uint8_t kDimmed = 100;
// More prints than this in one move means a broken segment (a degenerate view scale):
// only the print under the finger is made.
constexpr float kMaxPrints = 4096;

bool hits(const Node& node, Vec2 p) {
    const Rect r = node.boundingBox();
    return r.size.width > 0 && r.size.height > 0 && r.containsPoint(p);
}

// Slides in from `from` to `to` in 1 s, hopping five times on the way, eased back-out.
ActionPtr slideIn(Vec2 to) {
    return easeBackOut(spawn(moveTo(1.0f, to), jumpBy(1.0f, {0, 0}, app::dy(10), 5)));
}

ActionPtr pulse() {
    const float s = app::meanDesignScale();
    return repeatForever(sequence(scaleTo(0.2f, 1.1f * s), scaleTo(0.2f, s)));
}

} // namespace

bool PlayArea_6Mini::init() {
    if (!Layer::init()) return false;
    announcePlayArea(*this, "alphabetgame");
    View = 8;
    audio().stopAllEffects();
    st_ = AlphabetState{};

    if (Alphabet_Counter < 1 || Alphabet_Counter > kLetterCount) {
        const int fixed = std::clamp(Alphabet_Counter, 1, kLetterCount);
        logf("PlayArea_6Mini: letter %d out of 1..26, showing %d", Alphabet_Counter, fixed);
        Alphabet_Counter = fixed;
    }
    letter_ = Alphabet_Counter;

    background_ = Sprite::create("Mini_background-1.png");
    app::setDesignScale(*background_);
    background_->setPosition(app::dp(512, 384));
    addChild(background_, 1);

    Load_Screen();

    next_ = makeButton(
        "Setting_next.png", kNextPlace, [this](MenuItem* i) { NextAction(i); }, nextMenu_);
    if (letter_ == kLetterCount) {
        nextMenu_->setEnabled(false);
        next_->setOpacity(kDimmed);
    }
    pre_ = makeButton(
        "Setting_previous.png", kPreviousPlace, [this](MenuItem* i) { PreAction(i); }, preMenu_);
    if (letter_ == 1) {
        preMenu_->setEnabled(false);
        pre_->setOpacity(kDimmed);
    }
    replay_ = makeButton(
        "Setting_rply.png", kReplayPlace, [this](MenuItem* i) { ReplayAction(i); }, replayMenu_);

    sparkle_ = ParticleSystem::create("Cleaning_ViewFinish.plist");
    app::setDesignScale(*sparkle_);
    sparkle_->setPosition(app::dp(kSparklePlace));
    sparkle_->stopSystem();
    addChild(sparkle_, 10);

    panel_ = std::make_unique<SettingsPanel>(*this, PanelConfig::alphabet());
    panel_->fun_setSettings();

    language_ = addLanguageButton(*this, kLanguagePlace, 100);

    panel_->applySoundSwitch();

    scheduleOnce(
        kTouchOn, [this](float) { Touch_On(); }, 1.0f);
    setTouchEnabled(false);
    app::ScaleMyView_Init(*this);
    schedule("ScaleMyView", [this](float) { app::ScaleMyView(*this); });
    return true;
}

void PlayArea_6Mini::Load_Screen() {
    const float s = app::meanDesignScale();
    audio().playEffect(format("Sound_Word_%d.ogg", letter_));

    letterPic_ = Sprite::create(format("mini_%d_1.png", letter_));
    app::setDesignScale(*letterPic_);
    letterPic_->setPosition(app::dp(-300, 300));
    addChild(letterPic_, 2);
    letterPic_->runAction(slideIn(app::dp(kLetterPlace)));
    scheduleOnce(
        kChangeAlphabet, [this](float) { Change_Alphabet(); }, 1.0f);

    companion_ = Sprite::create(format("Mini_Char_%d.png", letter_));
    app::setDesignScale(*companion_);
    companion_->setPosition(app::dp(1500, 285));
    addChild(companion_, 2);
    companion_->runAction(slideIn(app::dp(kCompanionPlace)));

    label_ = Sprite::create(format("Mini_Label_%d.png", letter_));
    app::setDesignScale(*label_);
    label_->setPosition(app::dp(634, 1500));
    addChild(label_, 2);
    label_->runAction(easeBackOut(moveTo(1.0f, app::dp(kLabelPlace))));

    // The canvas covers the letter picture exactly, in whole window points.
    const Size letterSize = letterPic_->contentSize();
    canvas_ = RenderTexture::create(static_cast<int>(letterSize.width * app::designScaleX()),
                                    static_cast<int>(letterSize.height * app::designScaleY()));
    canvas_->setPosition(app::dp(kLetterPlace));
    addChild(canvas_, 10);

    // Only ever drawn into the canvas; on the layer it waits behind the background.
    drawBrush_ = Sprite::create("DrawBrush.png");
    drawBrush_->setColor({255, 0, 0});
    drawBrush_->setScale(0.4f * s);
    drawBrush_->setPosition(kBrushPark);
    addChild(drawBrush_, -1);

    hitBrush_ = Sprite::create("DrawBrush.png");
    hitBrush_->setColor({0, 0, 0});
    hitBrush_->setScale(0.2f * s);
    hitBrush_->setPosition(kBrushPark);
    hitBrush_->setVisible(false);
    addChild(hitBrush_, 10);

    for (int k = 0; k < kLetterDots; ++k) {
        auto dot = Sprite::create("Round_Dot.png");
        dot->setScale(0.3f * s);
        dot->setVisible(false);
        dot->setPosition(app::offScreen());
        addChild(dot, 3);
        st_.dotVisited[static_cast<size_t>(k)] = 0;
        dot->setPosition(app::dp(letterDot(letter_, k)));
        dots_[static_cast<size_t>(k)] = dot;
    }
}

MenuItemImagePtr PlayArea_6Mini::makeButton(const char* picture, Vec2 at, MenuCallback cb,
                                            MenuPtr& menu) {
    auto item = MenuItemImage::create(picture, picture, std::move(cb));
    item->setScale(app::meanDesignScale());
    item->setPosition(app::dp(at));
    menu = Menu::create(item);
    addChild(menu, 10);
    return item;
}

void PlayArea_6Mini::Change_Alphabet() {
    letterPic_->setPicture(format("mini_%d_2.png", letter_));
}

void PlayArea_6Mini::Touch_On() {
    setTouchEnabled(true);
}

void PlayArea_6Mini::pressButton(MenuItemImage& button, const char* key,
                                 void (PlayArea_6Mini::*op)()) {
    audio().playEffect("buttons.ogg");
    const float sx = app::designScaleX(), sy = app::designScaleY();
    // Also ends the completion pulse on this button.
    button.stopAllActions();
    button.runAction(sequence(scaleTo(0.1f, 1.1f * sx, 1.1f * sy), scaleTo(0.1f, sx, sy)));
    scheduleOnce(
        key, [this, op](float) { (this->*op)(); }, 0.2f);
}

void PlayArea_6Mini::ReplayAction(MenuItem*) {
    pressButton(*replay_, kReplay, &PlayArea_6Mini::Replay);
}

void PlayArea_6Mini::PreAction(MenuItem*) {
    pressButton(*pre_, kPre, &PlayArea_6Mini::Pre);
}

void PlayArea_6Mini::NextAction(MenuItem*) {
    pressButton(*next_, kNext, &PlayArea_6Mini::Next);
}

void PlayArea_6Mini::Replay() {
    app::changeScreen("PlayArea_6Mini");
}

void PlayArea_6Mini::Pre() {
    if (Alphabet_Counter <= 1) {
        logf("PlayArea_6Mini: no letter before %d", Alphabet_Counter);
        return;
    }
    --Alphabet_Counter;
    app::changeScreen("PlayArea_6Mini");
}

void PlayArea_6Mini::Next() {
    if (Alphabet_Counter >= kLetterCount) {
        logf("PlayArea_6Mini: no letter after %d", Alphabet_Counter);
        return;
    }
    ++Alphabet_Counter;
    app::changeScreen("PlayArea_6Mini");
}

Vec2 PlayArea_6Mini::strokePoint(Vec2 layerPoint) const {
    // The canvas's own origin is its lower-left corner, which lies on the letter
    // picture's: (105, 40) design points for the 368 x 520 pictures.
    return layerPoint - canvas_->boundingBox().origin;
}

void PlayArea_6Mini::print(Vec2 p) {
    // The canvas draws a node with its parent's transform to the world, which carries the
    // view-height scale of this layer. Undo it, so that one print lands at canvas point p
    // with the brush's own size whatever the layer's scale.
    const AffineTransform t = nodeToWorldTransform();
    if (std::fabs(t.a) < 1e-6f || std::fabs(t.d) < 1e-6f) return;
    const float k = 0.4f * app::meanDesignScale();
    drawBrush_->setScale(k / t.a, k / t.d);
    drawBrush_->setPosition(convertToNodeSpace(p));
    canvas_->visit(*drawBrush_);
}

void PlayArea_6Mini::onTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    const Touch& t = touches.front();
    st_.touchPoint = convertToNodeSpace(t.location);
    if (hits(*letterPic_, st_.touchPoint)) {
        st_.isDrawing = 1;
        // The first print takes the same shift as the moves' prints, so it lies under the
        // finger at the start of the line rather than 5 points to its right.
        canvas_->begin();
        print(strokePoint(st_.touchPoint));
        canvas_->end();
        drawBrush_->setPosition(kBrushPark);
    }
    // The language button is tested against the unscaled layout, like the other screens.
    if (hits(*language_, t.location)) openLanguage();
}

void PlayArea_6Mini::openLanguage() {
    pressLanguageButton(*this, *language_, {925, 621}, langauge6);
}

void PlayArea_6Mini::onTouchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    const Touch& t = touches.front();
    st_.touchPoint = convertToNodeSpace(t.location);
    debugf("POSX*%.0f,POSY*%.0f", st_.touchPoint.x, st_.touchPoint.y);
    if (st_.isDrawing != 1) return;

    hitBrush_->setPosition(st_.touchPoint);
    visitDots();

    // Prints at unit steps from the previous touch point Q to this one P, so the line is
    // continuous however fast the finger moves; always at least the print at P.
    const Vec2 p = strokePoint(st_.touchPoint);
    const Vec2 q = strokePoint(convertToNodeSpace(t.previousLocation));
    const float d = p.distance(q);
    canvas_->begin();
    if (!std::isfinite(d) || d < 1e-4f || d > kMaxPrints) {
        print(p);
    } else {
        for (int n = static_cast<int>(std::floor(d)); n >= 0; --n)
            print(p + (q - p) * (static_cast<float>(n) / d));
    }
    canvas_->end();
    drawBrush_->setPosition(kBrushPark);

    if (st_.isLetterDone == 0 &&
        std::all_of(st_.dotVisited.begin(), st_.dotVisited.end(), [](int v) { return v == 1; }))
        completeLetter();
}

void PlayArea_6Mini::visitDots() {
    const Rect brush = hitBrush_->boundingBox();
    for (int k = 0; k < kLetterDots; ++k) {
        int& visited = st_.dotVisited[static_cast<size_t>(k)];
        if (visited == 0 && dots_[static_cast<size_t>(k)]->boundingBox().intersectsRect(brush)) {
            visited = 1;
            debugf("%d", k);
        }
    }
}

void PlayArea_6Mini::completeLetter() {
    audio().playEffect(format("Sound_Alpha_%d.ogg", letter_));
    st_.isLetterDone = 1;
    sparkle_->stopSystem();
    sparkle_->resetSystem();
    audio().playEffect("Partical_Big.ogg");
    logf("Done");
    if (letter_ == kLetterCount) {
        // The last letter has no Next: the panel opens and its menu button pulses.
        panel_->setPanelOpen(0);
        panel_->fun_SettingAction();
        if (MenuItemImage* menu = panel_->menuButton()) menu->runAction(pulse());
    } else {
        next_->runAction(pulse());
    }
}

void PlayArea_6Mini::onTouchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    st_.touchPoint = touches.front().location;
}

void PlayArea_6Mini::keyBackClicked() {
    playAreaBackKey(langauge6);
}
