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

// Where the settings panel's menu button and the back key lead.
constexpr const char* kMenuTarget = "Character_Selection";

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
// A move longer than this many points means a broken segment (a degenerate view scale):
// only the print under the finger is made.
constexpr float kMaxPrints = 4096;
// Design points between two prints of the drawing brush (60 points wide at 1024 x 768).
constexpr float kPrintStep = 8;

// The hand points down and to the right at the stroke, from above it.
constexpr float kHintRotation = 45;
// The hand runs along the stroke at a slow finger's pace, quicker along a long stroke so
// that one showing lasts at most kHintLongest; a leg every kHintLeg points of the stroke.
constexpr float kHintSpeed = 250;
constexpr float kHintLongest = 2.4f;
constexpr float kHintLeg = 40;

// Distance from `p` to the segment from `a` to `b`.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    if (!(len2 > 1e-8f)) return p.distance(a);
    const float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f);
    return p.distance(a + ab * t);
}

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

    background_ = app::placeSprite(*this, "Mini_background-1.png", {512, 384}, 1);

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

    PanelConfig pc;
    pc.gearStaysEnabled = true; // a second press closes the panel at once
    pc.soundResumesMusic = true;
    pc.leaveTo = kMenuTarget;
    panel_ = std::make_unique<SettingsPanel>(*this, std::move(pc));
    panel_->fun_setSettings();

    language_ = addLanguageButton(*this, kLanguagePlace, 100);

    panel_->applySoundSwitch();

    HintHand::Options hand;
    hand.parked = true;
    hand.rotation = kHintRotation;
    hand.visible = false;
    hand.z = 11;
    hint_ = std::make_unique<HintHand>(*this, hand);
    idle_ = std::make_unique<IdleHint>(
        *this, std::vector{hint_.get()},
        [this] {
            // The hand shows the step: remember the stroke it runs along.
            std::optional<HintStep> step = nextStep();
            if (step) hintStroke_ = trace_->nextStroke().value_or(-1);
            return step;
        },
        panel_.get());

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

    letterPic_ = app::placeSprite(*this, format("mini_%d_1.png", letter_), {-300, 300}, 2);
    letterPic_->runAction(slideIn(app::dp(kLetterPlace)));
    scheduleOnce(
        kChangeAlphabet, [this](float) { Change_Alphabet(); }, 1.0f);

    companion_ = app::placeSprite(*this, format("Mini_Char_%d.png", letter_), {1500, 285}, 2);
    companion_->runAction(slideIn(app::dp(kCompanionPlace)));

    label_ = app::placeSprite(*this, format("Mini_Label_%d.png", letter_), {634, 1500}, 2);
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
    trace_ = std::make_unique<LetterTrace>(letterStrokes(letter_));
    // Both pictures are round: the finger's way counts for a dot when it passes within the
    // two radii of the dot's centre.
    reach_ =
        std::min(0.5f * (hitBrush_->boundingBox().size.width + dots_[0]->boundingBox().size.width),
                 kMaxReach * s);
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
    // Once at the start of the letter; later after each quiet spell (IdleHint).
    idle_->showNow();
}

std::optional<HintStep> PlayArea_6Mini::nextStep() const {
    if (st_.isLetterDone == 1) return std::nullopt;
    const std::optional<int> stroke = trace_->nextStroke();
    if (!stroke) return std::nullopt;
    const std::vector<Vec2>& path = trace_->path(*stroke);

    // The fingertip lands on the stroke's start and runs along it to its end.
    const Vec2 start = path.front();
    if (path.size() < 2) return HintStep{hint_.get(), HintGesture::press(start, kHintRotation)};
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i)
        length += path[i - 1].distance(path[i]);
    const float speed = std::max(kHintSpeed, length / kHintLongest);
    HintGesture g;
    g.start = {start, kHintRotation, true};
    const size_t every =
        std::max<size_t>(1, static_cast<size_t>(kHintLeg / LetterTrace::kPathStep));
    g.carries = true; // the finger traces along the stroke
    Vec2 prev = start;
    for (size_t i = every; i < path.size() + every - 1; i += every) {
        const Vec2 next = path[std::min(i, path.size() - 1)];
        g.legs.push_back(HintLeg{std::max(0.05f, next.distance(prev) / speed), next, std::nullopt,
                                 std::nullopt, true});
        prev = next;
    }
    return HintStep{hint_.get(), g};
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

Vec2 PlayArea_6Mini::designPoint(Vec2 layerPoint) const {
    const float sx = app::designScaleX(), sy = app::designScaleY();
    if (!(sx > 0) || !(sy > 0)) return layerPoint;
    return {layerPoint.x / sx, layerPoint.y / sy};
}

void PlayArea_6Mini::onTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    // Every finger is judged on its own way (a resting palm lays no line between them).
    for (const Touch& t : touches)
        trace_->down(t.id, designPoint(convertToNodeSpace(t.location)));
    const Touch& t = touches.front();
    st_.touchPoint = convertToNodeSpace(t.location);
    lastTouch_ = st_.touchPoint;
    idle_->touched();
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
    if (st_.isDrawing == 1)
        for (const Touch& t : touches)
            trace_->move(t.id, designPoint(convertToNodeSpace(t.location)));
    const Touch& t = touches.front();
    st_.touchPoint = convertToNodeSpace(t.location);
    lastTouch_ = st_.touchPoint;
    debugf("POSX*%.0f,POSY*%.0f", st_.touchPoint.x, st_.touchPoint.y);
    if (st_.isDrawing != 1) return;

    // The way since the touch's previous event (for its first move: where it began).
    const Vec2 previous = convertToNodeSpace(t.previousLocation);
    hitBrush_->setPosition(st_.touchPoint);
    visitDots(previous, st_.touchPoint);

    // Prints from the previous touch point Q to this one P, so the line is continuous
    // however fast the finger moves; always at least the print at P. The prints lie 8
    // points apart, under a seventh of the brush's width: they overlap by far more than
    // they advance, so the crayon reads as one smooth line, and the canvas is spared the
    // fat brush's sixty prints over every spot of the line that unit steps would cost.
    const Vec2 p = strokePoint(st_.touchPoint);
    const Vec2 q = strokePoint(previous);
    const float d = p.distance(q);
    const float step = std::max(1.0f, kPrintStep * app::meanDesignScale());
    canvas_->begin();
    if (!std::isfinite(d) || d < 1e-4f || d > kMaxPrints) {
        print(p);
    } else {
        for (int n = static_cast<int>(std::floor(d / step)); n >= 0; --n)
            print(p + (q - p) * (static_cast<float>(n) * step / d));
    }
    canvas_->end();
    drawBrush_->setPosition(kBrushPark);

    if (st_.isLetterDone == 0 && trace_->done()) completeLetter();
}

void PlayArea_6Mini::visitDots(Vec2 from, Vec2 to) {
    for (int k = 0; k < kLetterDots; ++k) {
        int& visited = st_.dotVisited[static_cast<size_t>(k)];
        if (visited == 0 &&
            distanceToSegment(dots_[static_cast<size_t>(k)]->position(), from, to) <= reach_) {
            visited = 1;
            debugf("%d", k);
        }
    }
}

void PlayArea_6Mini::completeLetter() {
    audio().playEffect(format("Sound_Alpha_%d.ogg", letter_));
    st_.isLetterDone = 1;
    hint_->stop();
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
    for (const Touch& t : touches)
        trace_->up(t.id);
    if (touches.empty()) return;
    st_.touchPoint = touches.front().location;
    lastTouch_ = convertToNodeSpace(touches.front().location);
}

void PlayArea_6Mini::keyBackClicked() {
    playAreaBackKey(langauge6, kMenuTarget);
}
