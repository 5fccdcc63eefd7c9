#include "activities/PlayArea_2Brush.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/SceneLoops.h"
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

DEFINE_SCREEN(PlayArea_2Brush);

namespace {

// Where the settings panel's menu button and the back key lead.
constexpr const char* kMenuTarget = "Character_Selection";

constexpr Vec2 kBrushHome{162, 101};
constexpr Vec2 kTipStart{82, 107};
constexpr Vec2 kTipOffset{-80, -6}; // tip marker from the held brush
constexpr Vec2 kMouthPlace{512, 392};
constexpr Vec2 kTapPlace{422, 151};
constexpr Vec2 kKnobPlace{350, 165};
constexpr Vec2 kStreamPlace{501, 89};
constexpr Vec2 kGlassHome{868, 129};
constexpr Vec2 kGlassAtTap{488, 119};
constexpr Vec2 kWaterOffset{-16, 20}; // glass water from the glass front
constexpr Vec2 kDrinkingPlace{521, 438};
constexpr Vec2 kSpitPlace{512, 395};
constexpr Vec2 kFoamPlace{520, 390};
constexpr Vec2 kLanguagePlace{925, 611};

// A sprite scaled to nothing has an empty box that could still hold its own position point, so
// empty boxes are ruled out before the point is tested.
bool contains(const Node& n, Vec2 p) {
    Rect r = n.boundingBox();
    return r.size.width > 0 && r.size.height > 0 && r.containsPoint(p);
}

bool overlaps(const Node& a, const Node& b) {
    return a.boundingBox().intersectsRect(b.boundingBox());
}

// Frames 2 to 7 loop while the water runs. Frame 1 is the closed tap, which pressTapKnob() puts
// back itself.
std::vector<std::string> tapFrames() {
    std::vector<std::string> f;
    for (int i = 2; i <= 7; ++i)
        f.push_back(format("Brush_Tap_anim%d.png", i));
    return f;
}

} // namespace

std::optional<HintStep> PlayArea_2Brush::nextStep() const {
    if (auto h = nextHint()) return HintStep{hand_.get(), hintGesture(*h)};
    return std::nullopt;
}

HintGesture PlayArea_2Brush::hintGesture(Hint h) {
    // Every step but the tap's knob carries the brush or the glass.
    auto carried = [](HintGesture g) {
        g.carries = true;
        return g;
    };
    switch (h) {
    case Hint::Brush:
        // From the brush to where the finger holds it while its head is on the mouth.
        return carried(
            HintGesture::between({kBrushHome, 90, true}, {kMouthPlace - kTipOffset, 180, true}));
    case Hint::GlassToTap:
        return carried(HintGesture::between({{850, 220}, 90}, {{562, 172}, 130}));
    case Hint::GlassHomeToMouth:
        return carried(HintGesture::between({{857, 248}, 90}, {{600, 363}, 210}));
    case Hint::TapToMouth:
        return carried(HintGesture::between({{561, 197}, 130}, {{586, 348}, 230}));
    case Hint::TapKnob:
        return HintGesture::press(kKnobPlace);
    }
    return {};
}

RigConfig PlayArea_2Brush::rigConfig() {
    RigConfig c;
    c.scene = "PlayArea_2Brush";
    c.rootStart = {-500, 100};
    c.rootEnd = {0, 100};
    c.eyeballFactor = 0.015f;
    return c;
}

CompletionConfig PlayArea_2Brush::completionConfig() {
    CompletionConfig c;
    c.scene = "PlayArea_2Brush";
    c.voice = CompletionConfig::Voice::Line;
    c.voiceLine = "feeling fresh.ogg";
    c.navigation = kNavigate;
    c.target = "PlayArea_1";
    c.burstFullScreen = false;
    c.burstZ = 50;
    c.burstStartSize = 41;
    c.burstEndSize = 110;
    c.sparklePosition = Vec2{513, 390};
    c.sparkleFullScreen = false;
    c.sparkleZ = 50;
    c.sparkleStartSize = 5;
    c.sparkleEndSize = 15;
    return c;
}

bool PlayArea_2Brush::init() {
    if (!Layer::init()) return false;
    announcePlayArea(*this, "BrushView");

    st_ = BrushState{};
    st_.glassPlace = 1;
    View = 4;

    const float sx = app::designScaleX(), sy = app::designScaleY(), m = app::meanDesignScale();
    auto make = [this](const char* picture, Vec2 at, int z) {
        auto s = Sprite::create(picture);
        s->setPosition(app::dp(at));
        addChild(s, z);
        return s;
    };

    background_ = app::placeSprite(*this, "Brush_bg.png", {512, 384}, 1);
    foreground_ = app::placeSprite(*this, "Brush_bg1.png", {512, 384}, 5);

    rig_ = std::make_unique<CharacterRig>(*this, rigConfig());
    rig_->SetCharacter();

    toothpaste_ = app::placeSprite(*this, "Brush_toothpaste.png", {151, 148}, 6);
    brush_ = app::placeSprite(*this, "Move_brush.png", kBrushHome, 7);
    tip_ = make("Kitchen_ok.png", kTipStart, 7);
    tip_->setScale(0.3f * m);
    tip_->setVisible(false);
    mouth_ = make("Kitchen_ok.png", kMouthPlace, 7);
    mouth_->setScale(0.7f * sx, 0.2f * sy);
    mouth_->setVisible(false);
    tap_ = app::placeSprite(*this, "Brush_Tap_anim1.png", kTapPlace, 10);
    knob_ = app::placeSprite(*this, "Brush_circle.png", kKnobPlace, 11);
    stream_ = app::placeSprite(*this, "Tub_Water_Anim7.png", kStreamPlace, 6, 0);
    glassFront_ = make("Brush_glass2.png", kGlassHome, 11);
    glassFront_->setScale(m);
    glassBack_ = make("Brush_glass1.png", kGlassHome, 6);
    glassBack_->setScale(m);
    glassWater_ = make("Brush_water.png", kGlassHome + kWaterOffset, 10);
    glassWater_->setAnchorPoint({0.5f, 0});
    glassWater_->setScale(sx, 0);
    drinking_ = app::placeSprite(*this, "Brush_glass3.png", kDrinkingPlace, 50);
    drinking_->setAnchorPoint({0.5f, 1});
    drinking_->setVisible(false);
    spit_ = make("Brush_brushwater.png", kSpitPlace, 50);
    spit_->setScale(0.8f * m);
    spit_->setVisible(false);

    HintHand::Options ho;
    ho.parked = true;
    ho.rotation = 90;
    ho.visible = false;
    ho.z = 10;
    hand_ = std::make_unique<HintHand>(*this, ho);

    scheduleOnce(
        kBrushIndication, [this](float) { Brush_Indication(); }, 1.0f);

    done_ = std::make_unique<Completion>(*this, completionConfig());
    done_->makeSparkle();
    foam_ = ParticleSystem::create("Cleaning_BrushBubble.plist");
    foam_->setStartSize(5);
    foam_->setEndSize(15);
    foam_->setPosition(app::dp(kFoamPlace));
    foam_->stopSystem();
    addChild(foam_, 50);
    done_->makeDoneBurst();

    PanelConfig pc;
    pc.leaveTo = kMenuTarget;
    panel_ = std::make_unique<SettingsPanel>(*this, std::move(pc));
    panel_->fun_setSettings();
    idle_ = std::make_unique<IdleHint>(
        *this, std::vector<HintHand*>{hand_.get()}, [this] { return nextStep(); }, panel_.get());

    language_ = addLanguageButton(*this, kLanguagePlace, 100);

    panel_->applySoundSwitch();

    rig_->scheduleExpressions();
    setTouchEnabled(true);
    app::ScaleMyView_Init(*this);
    schedule(kScaleMyView, [this](float) { app::ScaleMyView(*this); });
    return true;
}

// --- Touches ---------------------------------------------------------------------------

const Touch* PlayArea_2Brush::pickTouch(const std::vector<Touch>& touches) const {
    // dragTouch_ keeps its last value between drags, so heldItem decides whether it counts.
    return followedTouch(touches, st_.heldItem != 0, dragTouch_);
}

void PlayArea_2Brush::onTouchesBegan(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches);
    if (!t) return;
    idle_->touched();
    st_.touchPoint = t->location;
    rig_->onTouchBegan(st_.touchPoint);
    // A second finger while something is held only moves the eyes: the held object must
    // stay under the first finger (and its release must not be lost to the tap's lock).
    if (st_.heldItem != 0) return;

    const Vec2 p = st_.touchPoint;
    if (app::hitsTouchArea(*brush_, p) && st_.isBrushingDone == 0) {
        dragTouch_ = t->id;
        grabBrush();
    } else if (contains(*glassFront_, p) && st_.isRinseDone == 0) {
        dragTouch_ = t->id;
        grabGlass();
    } else if (contains(*knob_, p)) {
        pressTapKnob();
    } else if (contains(*language_, p)) {
        openLanguage();
    }
}

void PlayArea_2Brush::grabBrush() {
    audio().playEffect("buttons.ogg");
    st_.heldItem = 1;
    // Lets the foam start afresh at the first contact of this grip.
    st_.isBubbleStarted = 0;
    brush_->stopAllActions();
    brush_->setPosition(st_.touchPoint);
    brush_->setZOrder(50);
    tip_->setPosition(st_.touchPoint + app::dp(kTipOffset));
    tip_->setZOrder(50);
    hand_->stop();
    showLips(13);
    const float sx = app::designScaleX(), sy = app::designScaleY();
    brush_->runAction(
        repeatForever(sequence(spawn(scaleTo(0.1f, sx, 0.95f * sy), rotateTo(0.1f, -2)),
                               spawn(scaleTo(0.1f, sx, sy), rotateTo(0.1f, 0)))));
}

void PlayArea_2Brush::grabGlass() {
    audio().playEffect("buttons.ogg");
    st_.heldItem = 2;
    hand_->stop();
    // The order matters: stopping also cuts off a running fill, and finishFill() then takes it up
    // from the level reached. The other way round, the stop would kill the new fill.
    stopGlassActions();
    finishFill();
    glassZ(50, 48, 49);
    placeGlass(st_.touchPoint);
}

void PlayArea_2Brush::pressTapKnob() {
    audio().playEffect("Tap Openning.ogg");
    const float m = app::meanDesignScale();
    if (st_.isTapOpen == 0) {
        st_.isTapOpen = 1;
        knob_->runAction(rotateBy(0.5f, 360));
        tap_->stopAllActions();
        tap_->runAction(repeatForever(animate(tapFrames(), 0.1f, false)));
        stream_->stopAllActions();
        stream_->runAction(scaleTo(0.5f, m));
        // A glass brought to the closed tap earlier fills now; one that arrives while the tap is
        // open is filled by dropGlass().
        if (st_.glassVisitedTap == 1) {
            st_.isGlassFilled = 1;
            glassWater_->stopAllActions();
            glassWater_->runAction(scaleTo(1.0f, m));
            // The first such fill locks the touches for 1.3 s, longer than the 1 s the water takes
            // to rise, so the glass cannot be taken away half full. Touch_On() has to follow, or
            // the screen would take no more touches.
            if (st_.isMugSoundPlayed == 0) {
                st_.isMugSoundPlayed = 1;
                audio().playEffect("Mug Filling.ogg");
                setTouchEnabled(false);
                scheduleOnce(
                    kTouchOn, [this](float) { Touch_On(); }, 1.3f);
            }
        }
    } else {
        // isGlassFilled is left alone: closing the tap does not empty the glass.
        st_.isTapOpen = 0;
        knob_->runAction(rotateBy(0.5f, -360));
        // The frame loop has to stop first, or it would soon replace the closed tap's picture.
        tap_->stopAllActions();
        tap_->setPicture("Brush_Tap_anim1.png");
        stream_->stopAllActions();
        stream_->runAction(scaleTo(0.5f, 0));
        if (st_.glassVisitedTap == 1 && st_.isBrushingDone == 1) idle_->showNow();
    }
}

void PlayArea_2Brush::openLanguage() {
    pressLanguageButton(*this, *language_, {925, 621}, langauge3);
}

void PlayArea_2Brush::onTouchesMoved(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches);
    if (!t) return;
    st_.touchPoint = t->location;
    debugf("POSX*%.0f,POSY*%.0f", st_.touchPoint.x, st_.touchPoint.y);
    rig_->onTouchMoved(st_.touchPoint);
    // Only the finger that grabbed the object may carry it.
    if (st_.heldItem == 0 || t->id != dragTouch_) return;
    if (st_.heldItem == 1) {
        moveBrush();
    } else {
        moveGlass();
    }
}

void PlayArea_2Brush::moveBrush() {
    brush_->setPosition(st_.touchPoint);
    tip_->setPosition(brush_->position() + app::dp(kTipOffset));
    st_.brushStrokes += 1;

    const bool onMouth = overlaps(*tip_, *mouth_);
    // The foam belongs to the brushing: once it is done, touching the mouth again with
    // the brush still held must not start it anew.
    if (onMouth && st_.isBubbleStarted == 0 && st_.isBrushingDone == 0) {
        st_.isBubbleStarted = 1;
        foam_->stopSystem();
        foam_->resetSystem();
    }
    if (onMouth) unschedule(kBrushSoundSlip);
    if (onMouth && st_.isBrushSoundOn == 0 && st_.isBrushingDone == 0) {
        st_.isBrushSoundOn = 1;
        st_.brushSoundId = app::playLoop(*this, "Brush.ogg");
    } else if (!onMouth && st_.isBrushSoundOn == 1 && !isScheduled(kBrushSoundSlip)) {
        // A shaky hand slips off the mouth and back many times a second: the sound goes
        // on through a slip shorter than kSlipAllowance.
        scheduleOnce(
            kBrushSoundSlip, [this](float) { stopBrushSound(); }, kSlipAllowance);
    }

    if (st_.brushStrokes >= kStrokesNeeded && st_.isBrushingDone == 0) {
        stopBrushSound();
        foam_->stopSystem();
        st_.isBrushingDone = 1;
        done_->stepSparkle();
        rig_->char1_HappyExpression();
    }
}

void PlayArea_2Brush::moveGlass() {
    placeGlass(st_.touchPoint);
}

void PlayArea_2Brush::onTouchesEnded(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches);
    if (!t) return;
    st_.touchPoint = t->location;
    rig_->onTouchEnded(st_.touchPoint);
    if (st_.heldItem == 0 || t->id != dragTouch_) return;
    if (st_.heldItem == 1) {
        releaseBrush();
    } else {
        dropGlass();
    }
}

void PlayArea_2Brush::releaseBrush() {
    // Must come before showNow() below, because nextHint() gives nothing while something is held.
    st_.heldItem = 0;
    stopBrushSound();
    if (st_.isBrushingDone == 0) st_.isBubbleStarted = 0;
    // Brushing done, the hand shows the glass's way; let go too early, the brush goes
    // home and the hand shows the brushing again.
    idle_->showNow();
    foam_->stopSystem();
    brush_->stopAllActions();
    brush_->setPosition(app::dp(kBrushHome));
    brush_->setZOrder(7);
    showLips(14);
}

void PlayArea_2Brush::dropGlass() {
    st_.heldItem = 0;
    Sprite* lips = rig_->lips();
    if (overlaps(*glassFront_, *tap_)) {
        audio().playEffect("Use the water tap.ogg");
        st_.glassPlace = 2;
        st_.glassVisitedTap = 1;
        stopGlassActions();
        glassZ(11, 6, 10);
        placeGlass(app::dp(kGlassAtTap));
        if (st_.isTapOpen == 1) {
            st_.isGlassFilled = 1;
            glassWater_->runAction(scaleTo(1.0f, app::meanDesignScale()));
        } else {
            finishFill();
        }
        // The voice asks for the tap: the hand shows the next step with it.
        idle_->showNow();
    } else if (lips && overlaps(*glassFront_, *lips) && st_.glassVisitedTap == 1 &&
               st_.isBrushingDone == 1) {
        // The lips' rectangle is taken in the head node's own coordinates, as the picture
        // reports it; the glass is compared with it unconverted.
        st_.glassPlace = 1;
        st_.glassVisitedTap = 0;
        st_.isRinseDone = 1;
        stopGlassActions();
        const Vec2 home = app::dp(kGlassHome);
        for (Sprite* g : {glassFront_.get(), glassBack_.get()})
            g->runAction(sequence(hide(), delay(2.0f), place(home), show()));
        // The empty water goes home with the glass, so it keeps its place under the
        // glass front.
        glassWater_->setScale(app::designScaleX(), 0);
        glassWater_->runAction(
            sequence(hide(), delay(2.0f), place(home + app::dp(kWaterOffset)), show()));
        app::setDesignScale(*drinking_);
        drinking_->setVisible(true);
        drinking_->stopAllActions();
        drinking_->runAction(sequence(
            scaleTo(1.0f, app::designScaleX(), 0.8f * app::designScaleY()), delay(1.0f), hide()));
        scheduleOnce(
            kSpit, [this](float) { SpitAction(); }, 2.5f);
    } else {
        st_.glassPlace = 1;
        stopGlassActions();
        finishFill();
        glassZ(11, 6, 10);
        placeGlass(app::dp(kGlassHome));
        // Taking the glass sent the hand away; a glass let go short of its goal must not
        // leave the child without one.
        idle_->showNow();
    }
}

void PlayArea_2Brush::keyBackClicked() {
    playAreaBackKey(langauge3, kMenuTarget);
}

// --- Hints -----------------------------------------------------------------------------

void PlayArea_2Brush::Brush_Indication() {
    // A child who already holds the brush (or the glass) needs no hand over it.
    if (st_.heldItem != 0) return;
    startHint(Hint::Brush);
}

void PlayArea_2Brush::startHint(Hint h) {
    hand_->start(hintGesture(h));
}

std::optional<PlayArea_2Brush::Hint> PlayArea_2Brush::nextHint() const {
    if (st_.heldItem != 0 || st_.isRinseDone == 1) return std::nullopt;
    // The glass has been at the tap but is still empty: the tap has to be opened (it fills
    // where it stands), also before the brushing, as the voice asked at the tap.
    if (st_.glassVisitedTap == 1 && st_.isGlassFilled == 0) return Hint::TapKnob;
    if (st_.isBrushingDone == 0) return Hint::Brush;
    if (st_.glassVisitedTap == 0) return Hint::GlassToTap;
    // Filled, the glass goes to the mouth.
    return st_.glassPlace == 1 ? Hint::GlassHomeToMouth : Hint::TapToMouth;
}

// --- Finale ----------------------------------------------------------------------------

void PlayArea_2Brush::SpitAction() {
    audio().playEffect("Spitting.ogg");
    // The picture pops up in 0.2 s, holds for 0.5 s and falls for 0.5 s, 1.2 s in all. The happy
    // face comes at 1.0 s, during the fall, and the celebration at 1.5 s, when the picture is out
    // of the way.
    spit_->stopAllActions();
    spit_->setVisible(true);
    spit_->runAction(sequence(easeBackOut(scaleTo(0.2f, app::meanDesignScale())), delay(0.5f),
                              moveTo(0.5f, {spit_->position().x, app::dy(-500)})));
    scheduleOnce(
        kViewDone, [this](float) { fun_ViewDone(); }, 1.5f);
    scheduleOnce(
        CharacterRig::kHappy, [this](float) { rig_->char1_HappyExpression(); }, 1.0f);
}

void PlayArea_2Brush::fun_ViewDone() {
    done_->celebrate();
}

void PlayArea_2Brush::View_Navigate() {
    done_->navigate();
}

void PlayArea_2Brush::Touch_On() {
    setTouchEnabled(true);
    // The knob's release may have come during the lock and gone unseen; the idle
    // reaction it would have re-armed must not stay off for the rest of the visit.
    rig_->armIdleReaction();
}

// --- Helpers ---------------------------------------------------------------------------

Vec2 PlayArea_2Brush::waterOffset() const {
    return app::dp(kWaterOffset);
}

// Takes a window point, like a touch. The water needs its offset added on each move, since its
// anchor and place differ from those of the glass halves.
void PlayArea_2Brush::placeGlass(Vec2 at) {
    glassFront_->setPosition(at);
    glassBack_->setPosition(at);
    glassWater_->setPosition(at + waterOffset());
}

// Callers pass 11, 6, 10 for a glass at rest and 50, 48, 49 for one in the hand; either way the
// water lies between back and front.
void PlayArea_2Brush::glassZ(int front, int back, int water) {
    glassFront_->setZOrder(front);
    glassBack_->setZOrder(back);
    glassWater_->setZOrder(water);
}

// This stops a fill as well as a move, so a caller that wants the water to go on rising has to
// start it again afterwards.
void PlayArea_2Brush::stopGlassActions() {
    glassFront_->stopAllActions();
    glassBack_->stopAllActions();
    glassWater_->stopAllActions();
}

void PlayArea_2Brush::finishFill() {
    const float full = app::meanDesignScale();
    const float level = glassWater_->scaleY();
    // Nothing to do for a glass that was never filled or is already full; this also keeps the time
    // below above zero.
    if (st_.isGlassFilled != 1 || level >= full) return;
    // The time shrinks with what is left to fill, so the water rises at the speed of the full 1 s
    // fill: with full = 1 and the level at 0.25, the rest takes 0.75 s.
    glassWater_->runAction(scaleTo(1.0f * (full - level) / full, full));
}

void PlayArea_2Brush::stopBrushSound() {
    unschedule(kBrushSoundSlip);
    app::stopLoop(st_.brushSoundId);
    st_.isBrushSoundOn = 0;
}

void PlayArea_2Brush::showLips(int frame) {
    Sprite* lips = rig_->lips();
    // Without a lips sprite the change is skipped, and the brushing works on without it.
    if (!lips) return;
    // A lips animation still running would replace the picture set next.
    lips->stopAllActions();
    // The rig's character number picks the picture set: character 2 with frame 13 gives
    // char2_lips_13.png.
    lips->setPicture(format("char%d_lips_%d.png", rig_->character(), frame));
}
