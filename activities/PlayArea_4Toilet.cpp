#include "activities/PlayArea_4Toilet.h"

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

using namespace eng;

DEFINE_SCREEN(PlayArea_4Toilet);

namespace {

// Where the settings panel's menu button and the back key lead.
constexpr const char* kMenuTarget = "Character_Selection";

constexpr Vec2 kBinPlace{761, 48};
constexpr Vec2 kChainStart{765, 1000};
constexpr Vec2 kChainPlace{765, 750};
constexpr Vec2 kRollPlace{963, 174};
// The bubble beside the character, clear of the chain, the roll, the gear and the language
// button, and inside the screen through its whole pop (squashed 1.2 times as wide, a hop of
// 25): to the right of the character before the toilet (anchored at its lower left), to its
// left after the flush (anchored at its lower right), where it points at the character.
// (At (593, 545) and (417, 551) the bubble ran over the top edge, the chain and the gear.)
constexpr Vec2 kBubblePlace{676, 300};
constexpr Vec2 kBubbleAfterFlush{450, 290};
constexpr Vec2 kWipePlace{742, 260};
constexpr Vec2 kStreamPlace{573, 283};
constexpr Vec2 kSeatedRoot{197, 200};
constexpr Vec2 kStandingRoot{0, 250};
constexpr Vec2 kBinMouth{759, 114};
constexpr Vec2 kLanguagePlace{925, 611};

// A step's hand gesture: wait, start pose, grow, the legs, wait, shrink. The fingertip
// goes where the child has to touch: on the roll, then a little tug, then onto the wipe
// target, where the paper is taken; down the chain, which a tap anywhere pulls.
HintGesture paperGesture() {
    HintGesture g;
    g.start = {kRollPlace, 90, true};
    g.legs = {HintLeg{0.2f, kRollPlace + Vec2{0, 14}, 90.0f, std::nullopt, true},
              HintLeg{0.5f, kWipePlace, 150.0f, std::nullopt, true}};
    g.carries = true;
    return g;
}

HintGesture flushGesture() {
    HintGesture g;
    g.start = {{765, 700}, 90, true};
    g.legs = {HintLeg{0.2f, {765, 600}, 90.0f, std::nullopt, true}};
    g.carries = true;
    return g;
}

// Undoes app::dp's scaling, each axis by its own factor, so that a node's position can be used in
// a gesture. With an x scale of 2, a node at x 1500 gives 750.
Vec2 design(Vec2 w) {
    return {w.x / app::designScaleX(), w.y / app::designScaleY()};
}

// Design point of the middle of a picture shown at the mean design scale, whatever scale
// its pop has it at now (a hint taken at the start of the pop would aim at its corner).
Vec2 poppedCentre(const Node& n) {
    // The offset follows the anchor, which differs between the bubble's two showings. At a scale
    // of 1, a 200 by 100 picture anchored {0, 0} at (593, 545) has its middle at (693, 595);
    // anchored {1, 0} at (417, 551), at (317, 601).
    const float m = app::meanDesignScale();
    const eng::Size s = n.contentSize();
    const Vec2 a = n.anchorPoint();
    return design(n.position() + Vec2{(0.5f - a.x) * s.width * m, (0.5f - a.y) * s.height * m});
}

} // namespace

RigConfig PlayArea_4Toilet::rigConfig() {
    RigConfig c;
    c.scene = "PlayArea_4Toilet";
    c.rootStart = {-500, 250};
    c.rootEnd = {0, 250};
    c.walkDuration = 5.0f;
    c.walkFrameDelay = 0.2f;
    c.seatedBody = true;
    c.walkOffset = {Vec2{20, -20}, Vec2{20, 0}, Vec2{-5, -5}, Vec2{10, 0}};
    c.normalClearsBusy = true;
    c.normalDelay = 6.0f;
    return c;
}

CompletionConfig PlayArea_4Toilet::completionConfig() {
    CompletionConfig c;
    c.scene = "PlayArea_4Toilet";
    c.voice = CompletionConfig::Voice::None;
    c.navigation = "Navigate";
    c.target = "PlayArea_1";
    c.burstZ = 100;
    c.sparkleZ = 10;
    return c;
}

bool PlayArea_4Toilet::init() {
    if (!Layer::init()) return false;
    announcePlayArea(*this, "Toiletview");

    st_ = ToiletState{};
    View = 6;

    const float sx = app::designScaleX(), sy = app::designScaleY();

    // The room is about twice the window wide; anchored at its left edge it scrolls by
    // while the character walks in.
    background_ = app::placeSprite(*this, "toilet_BG.png", {0, 384}, 1);
    background_->setAnchorPoint({0, 0.5f});
    background_->runAction(sequence(delay(0), moveTo(5.0f, app::dp(-1020, 384))));

    rig_ = std::make_unique<CharacterRig>(*this, rigConfig());
    rig_->SetCharacter();

    bin_ = app::placeSprite(*this, "TLT_dustbin.png", kBinPlace, 3, 0);
    bin_->runAction(sequence(delay(5.1f), easeBounceOut(scaleTo(0.2f, sx, sy))));

    chain_ = app::placeSprite(*this, "TLT_HANG.png", kChainStart, 3);
    chain_->runAction(sequence(delay(5.3f), easeBackOut(moveTo(0.2f, app::dp(kChainPlace)))));

    roll_ = app::placeSprite(*this, "TLT_toiletbutton.png", kRollPlace, 3, 0);
    roll_->runAction(sequence(delay(5.5f), easeBounceOut(scaleTo(0.2f, sx, sy))));

    bubble_ = app::placeSprite(*this, "popup_3.png", kBubblePlace, 5, 0);
    bubble_->setAnchorPoint({0, 0});
    startBubblePop();

    hand_ = std::make_unique<HintHand>(*this); // (657, 425), hidden by its zero scale

    paper_ = app::placeSprite(*this, "TLT_Tissue1.png", app::kOffScreen, 10);

    // Only its rectangle is used: where the paper has to be brought to wipe.
    wipeTarget_ = app::placeSprite(*this, "TLT_Tissue1.png", kWipePlace, 10, 0.3f);
    wipeTarget_->setVisible(false);

    stream_ = Sprite::create("TLT_line.png");
    stream_->setScale(0, sy);
    stream_->setAnchorPoint({0, 0.5f});
    stream_->setPosition(app::dp(kStreamPlace));
    addChild(stream_, 1);

    done_ = std::make_unique<Completion>(*this, completionConfig());
    done_->makeDoneBurst();
    done_->makeSparkle();

    rig_->scheduleExpressions();

    wash_ = std::make_unique<HandWash>(*this, *done_, [this] {
        scheduleOnce(
            kDoneParticle, [this](float) { Done_Particle(); }, 0.5f);
    });
    wash_->Create_HandWash();
    PanelConfig pc;
    pc.leaveTo = kMenuTarget;
    panel_ = std::make_unique<SettingsPanel>(*this, std::move(pc));
    panel_->fun_setSettings();
    idle_ = std::make_unique<IdleHint>(
        *this, std::vector<HintHand*>{hand_.get(), wash_->view().hand.get()},
        [this] { return nextStep(); }, panel_.get());

    language_ = addLanguageButton(*this, kLanguagePlace, 100);

    panel_->applySoundSwitch();

    scheduleOnce(
        kTouchOn, [this](float) { Touch_On(); }, 5.5f);
    scheduleOnce(
        kSound1, [this](float) { Sound_1(); }, 6.1f);
    setTouchEnabled(false);
    app::ScaleMyView_Init(*this);
    schedule(kScaleMyView, [this](float) { app::ScaleMyView(*this); });
    return true;
}

// One round takes 6.5 s: a 6 s wait, then 0.5 s of squash, stretch and hop. From scale 0 the first
// round makes the bubble appear; later rounds only make it wobble. The hop has no net offset, so
// repeating it does not shift the bubble. After the flush the bubble shows about 7 s after the
// chain is pulled: 1 s for the timer and 6 s for this wait.
void PlayArea_4Toilet::startBubblePop() {
    const float m = app::meanDesignScale();
    bubble_->runAction(repeatForever(
        sequence(delay(6.0f), scaleTo(0.1f, 1.2f * m, 0.9f * m), scaleTo(0.1f, 0.85f * m, m),
                 jumpBy(0.2f, {0, 0}, app::dy(25), 1), scaleTo(0.1f, m, m))));
}

void PlayArea_4Toilet::Touch_On() {
    setTouchEnabled(true);
}

void PlayArea_4Toilet::Sound_1() {
    audio().playEffect("I cant control now.ogg");
}

void PlayArea_4Toilet::Char_sittingPos() {
    audio().playEffect("Fart.ogg");
    const int c = rig_->character();
    std::vector<std::string> frames;
    for (int i = 1; i <= 5; ++i)
        frames.push_back(format("CHAR%d_Sitting%d.png", c, i));
    Sprite* seated = rig_->seatedBody();
    seated->stopAllActions();
    seated->setVisible(true);
    seated->runAction(repeatForever(sequence(delay(0.1f), animate(std::move(frames), 0.2f, true))));
    rig_->frontBody()->stopAllActions();
    rig_->frontBody()->setVisible(false);
    rig_->root()->stopAllActions();
    rig_->root()->setPosition(app::dp(kSeatedRoot));
    // The character takes its time; meanwhile the roll beats gently, so that a child who
    // cannot hear sees what comes next. The paper step itself starts 5 s after the sit.
    const float sx = app::designScaleX(), sy = app::designScaleY();
    roll_->stopAllActions();
    roll_->setScale(sx, sy);
    roll_->runAction(
        repeatForever(sequence(scaleTo(0.4f, 1.08f * sx, 1.08f * sy), scaleTo(0.4f, sx, sy))));
    scheduleOnce(
        kTissueIndication, [this](float) { Tissue_Indication(); }, 5.0f);
}

// Uses the fifth walking picture as the standing pose. The stream lasts 0.2 + 1.4 + 0.1 = 1.7 s,
// so it is gone before Reset_Char2 at 2.5 s. tissueStage stays 0 on this path, which keeps the
// roll closed and skips the wipe.
void PlayArea_4Toilet::Char_StandingPos() {
    rig_->frontBody()->stopAllActions();
    rig_->frontBody()->setVisible(false);
    Sprite* walking = rig_->walkingBody();
    walking->stopAllActions();
    walking->setPicture(format("CHAR%d_WALK5.png", rig_->character()));
    walking->setVisible(true);
    const float sx = app::designScaleX(), sy = app::designScaleY();
    stream_->stopAllActions();
    stream_->runAction(sequence(scaleTo(0.2f, sx, sy), delay(1.4f), scaleTo(0.1f, 0, sy)));
    scheduleOnce(
        kResetChar2, [this](float) { Reset_Char2(); }, 2.5f);
}

// Shared by both paths: paperDrag schedules it after the wipe, and Reset_Char2 calls it after
// standing, then hides the walking body itself.
void PlayArea_4Toilet::Reset_Char() {
    audio().playEffect("Dont forget to flush.ogg");
    rig_->root()->stopAllActions();
    rig_->root()->setPosition(app::dp(kStandingRoot));
    rig_->seatedBody()->stopAllActions();
    rig_->seatedBody()->setVisible(false);
    rig_->frontBody()->stopAllActions();
    rig_->frontBody()->setVisible(true);
}

void PlayArea_4Toilet::Reset_Char2() {
    Reset_Char();
    rig_->walkingBody()->stopAllActions();
    rig_->walkingBody()->setVisible(false);
    scheduleOnce(
        kFlushIndication, [this](float) { Flush_Indication(); }, 0.4f);
}

void PlayArea_4Toilet::Tissue_Indication() {
    st_.tissueStage = 1;
    roll_->stopAllActions();
    app::setDesignScale(*roll_);
    hand_->start(paperGesture());
}

void PlayArea_4Toilet::Flush_Indication() {
    st_.flushStage = 1;
    hand_->start(flushGesture());
}

// The order sets the priority: hand washing hides the toilet steps, and paper in hand comes before
// the stages. Nothing is suggested while the soap or the towel is held.
std::optional<HintStep> PlayArea_4Toilet::nextStep() const {
    if (wash_->isOpen()) {
        if (st_.heldItem != 0 || wash_->isHolding()) return std::nullopt;
        if (auto g = wash_->handWashGesture()) return HintStep{wash_->view().hand.get(), *g};
        return std::nullopt;
    }
    if (st_.heldItem == 1) {
        // Paper let go short of the wipe lies where it fell; the next drag takes it on.
        return HintStep{hand_.get(),
                        HintGesture::carry(design(paper_->position()), 90, kWipePlace, 150, 0.5f)};
    }
    if (st_.tissueStage == 1) return HintStep{hand_.get(), paperGesture()};
    if (st_.flushStage == 1) return HintStep{hand_.get(), flushGesture()};
    // The bubble, once it has popped up: before the toilet, and again after the flush.
    if (bubble_->scaleX() > 0 && bubble_->position() != app::offScreen())
        return HintStep{hand_.get(), HintGesture::press(poppedCentre(*bubble_))};
    // Reached in the pauses between steps, such as the 5 s of sitting: the first tap leaves the
    // bubble at scale 0, the second moves it off screen.
    return std::nullopt;
}

void PlayArea_4Toilet::cal_flush_popup() {
    bubble_->stopAllActions();
    // The new anchor makes the bubble open to the left of its point; before the flush it opened to
    // the right.
    bubble_->setAnchorPoint({1, 0});
    bubble_->setPosition(app::dp(kBubbleAfterFlush));
    bubble_->setScale(0);
    bubble_->setPicture("popup_4.png");
    startBubblePop();
}

void PlayArea_4Toilet::Done_Particle() {
    done_->finish();
}

void PlayArea_4Toilet::Navigate() {
    done_->navigate();
}

// While wash_ reports a hold, only the finger that began it counts; an event without that finger
// gives null and the handlers stop there. The pointer points into touches, so it must not be kept
// after the event.
const Touch* PlayArea_4Toilet::pickTouch(const std::vector<Touch>& touches) const {
    if (touches.empty()) return nullptr;
    if (wash_->isHolding()) {
        for (const auto& t : touches)
            if (t.id == holdTouch_) return &t;
        return nullptr;
    }
    return &touches.front();
}

void PlayArea_4Toilet::onTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    // A second finger while the soap or the towel is held would take the other one out
    // of the first finger's hand; it only moves the eyes and may open the language popup.
    const bool holding = wash_->isHolding();
    const Touch& t = touches.front();
    idle_->touched();
    // Stored before handWashTouchBegan runs, because that call may begin a hold and pickTouch then
    // compares with this id.
    if (!holding) holdTouch_ = t.id;
    st_.touchPoint = t.location;
    rig_->onTouchBegan(st_.touchPoint);
    const Vec2 p = st_.touchPoint;

    if (holding) {
        // nothing but the language button below
    } else if (wash_->isOpen()) {
        wash_->handWashTouchBegan(p);
    } else if (app::hitsArea(*bubble_, p) && st_.isFlushed == 1) {
        // This case must come before the plain bubble case: the same sprite serves both taps, and
        // only isFlushed tells them apart.
        audio().playEffect("buttons.ogg");
        scheduleOnce(
            kFlushView, [this](float) { wash_->call_flushview(); }, 0);
        bubble_->stopAllActions();
        bubble_->setPosition(app::offScreen());
    } else if (app::hitsArea(*bubble_, p)) {
        audio().playEffect("buttons.ogg");
        const int c = rig_->character();
        // Characters 1 and 3 stand on one remainder out of five: 13 gives 3 and stands, 14 gives 4
        // and sits. Others sit.
        if ((c == 1 || c == 3) && random32() % 5u == 3u) {
            Char_StandingPos();
        } else {
            Char_sittingPos();
        }
        bubble_->stopAllActions();
        bubble_->setScale(0);
    } else if (app::hitsArea(*roll_, p) && st_.tissueStage == 1) {
        audio().playEffect("buttons.ogg");
        audio().playEffect("Toilet Paper.ogg");
        // Closes the roll, so a second tap takes no more paper; heldItem then sends the moves to
        // paperDrag.
        st_.tissueStage = 2;
        st_.heldItem = 1;
        paper_->stopAllActions();
        paper_->setPosition(p);
        paper_->setVisible(true);
        hand_->stop();
    } else if (app::hitsArea(*chain_, p) && st_.flushStage == 1) {
        audio().playEffect("buttons.ogg");
        audio().playEffect("Toilet flush.ogg");
        audio().playEffect("Sweet.ogg");
        st_.flushStage = 2;
        chain_->stopAllActions();
        // The negative height makes the chain dip 50 units three times and end where it began,
        // just as cal_flush_popup is due.
        chain_->runAction(jumpBy(1.0f, {0, 0}, app::dy(-50), 3));
        hand_->stop();
        rig_->char1_HappyExpression();
        st_.isFlushed = 1;
        scheduleOnce(
            kFlushPopup, [this](float) { cal_flush_popup(); }, 1.0f);
    }

    if (app::hitsArea(*language_, p)) openLanguage();
}

void PlayArea_4Toilet::openLanguage() {
    pressLanguageButton(*this, *language_, {925, 621}, langauge5);
}

void PlayArea_4Toilet::onTouchesMoved(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches);
    if (!t) return;
    st_.touchPoint = t->location;
    rig_->onTouchMoved(st_.touchPoint);
    if (st_.heldItem == 1) {
        paperDrag();
    } else if (wash_->isHolding()) {
        wash_->handWashTouchMoved(st_.touchPoint);
    }
    debugf("POSX*%.0f,POSY*%.0f", st_.touchPoint.x, st_.touchPoint.y);
}

void PlayArea_4Toilet::paperDrag() {
    paper_->setPosition(st_.touchPoint);
    if (!app::touchArea(*paper_).intersectsRect(wipeTarget_->boundingBox())) return;
    st_.heldItem = 0;
    rig_->char1_HappyExpression();
    wipeTarget_->setPosition(app::offScreen());
    paper_->setPicture("TLT_Tissue2.png");
    paper_->stopAllActions();
    const float sx = app::designScaleX(), sy = app::designScaleY();
    paper_->runAction(spawn(moveTo(0.2f, app::dp(kBinMouth)), scaleTo(0.2f, 0.3f * sx, 0.3f * sy)));
    scheduleOnce(
        kResetChar, [this](float) { Reset_Char(); }, 0.2f);
    scheduleOnce(
        kFlushIndication, [this](float) { Flush_Indication(); }, 0.4f);
}

void PlayArea_4Toilet::onTouchesEnded(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches);
    if (!t) return;
    st_.touchPoint = t->location;
    rig_->onTouchEnded(st_.touchPoint);
    // A release while the paper is held leaves it where it is: the next move brings it
    // back under the finger, and meanwhile the hand shows the way to the wipe again.
    if (st_.heldItem == 1) idle_->showNow();
    // Another finger's release does not get here during a hold, since pickTouch gave null, so it
    // cannot end the hold.
    if (wash_->isHolding()) wash_->handWashTouchEnded();
}

void PlayArea_4Toilet::keyBackClicked() {
    playAreaBackKey(langauge5, kMenuTarget);
}
