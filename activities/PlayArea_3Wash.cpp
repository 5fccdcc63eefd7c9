/*
 * Runs the clothes-washing scene as a chain of steps kept in the st_ counters. The child drags the
 * worn clothes to the drum, the box to the drawer, then presses the power button once to start the
 * machine and once more to get clean clothes back. Touch handlers finish a step and start named
 * timers; the timer methods change pictures, raise the next counter and start the next hint.
 * clothesState goes 0, 1, 2, then powderState does the same, then machineState runs from 0 to 4,
 * and each touch test checks its counter, so steps cannot be taken out of order. The last press
 * leads to the celebration.
 */
#include "activities/PlayArea_3Wash.h"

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

DEFINE_SCREEN(PlayArea_3Wash);

namespace {

// Where the settings panel's menu button and the back key lead.
constexpr const char* kMenuTarget = "Character_Selection";

// Places are in design units and are scaled when used. Those inside the machine group use the same
// numbers as those on the layer, because the group sits at (0, 0) and is turned only while the
// machine shakes.
constexpr Vec2 kMachinePlace{224, 320};
constexpr Vec2 kDrumPlace{241, 242};
constexpr Vec2 kOpenDoorPlace{175, 244};
constexpr Vec2 kClosedDoorPlace{235, 242};
constexpr Vec2 kPowerPlace{85, 409};
constexpr Vec2 kHeapPlace{220, 425};
constexpr Vec2 kDrawerPlace{222, 420};
constexpr Vec2 kStreamPlace{300, 499};
constexpr Vec2 kFoamPlace{244, 248};
constexpr Vec2 kPourPlace{354, 502};
constexpr Vec2 kSparklePlace{229, 436};
constexpr float kDrumDrop = 30; // the clothes settle this far below the drum's centre

// Two legs of 0.5 s and 0.2 s bring the hand to the drawer, the last one dropping it by 15 units
// (y 505 to 490), like tipping the box.
HintGesture detergentGesture() {
    HintGesture g;
    g.start = {{452, 556}, 0};
    g.legs = {HintLeg{0.5f, {234, 505}, 90.0f, std::nullopt},
              HintLeg{0.2f, {234, 490}, std::nullopt, std::nullopt}};
    g.carries = true;
    return g;
}

// One press on the power button: in 0.5 s the hand drops 36 units (y 526 to 490) and is squeezed
// to 0.9 of its height. It carries nothing, so g.carries is not set here. The same gesture serves
// both the first and the second press.
HintGesture pressGesture() {
    HintGesture g;
    g.start = {{86, 526}, 90};
    g.startScale = Vec2{1, 1};
    g.legs = {HintLeg{0.5f, {86, 490}, std::nullopt, Vec2{1, 0.9f}}};
    return g;
}

// A point on the node's rectangle in its parent's space; a picture squeezed to no area
// cannot be hit.
bool hits(const Node& n, Vec2 p) {
    Rect r = n.boundingBox();
    return r.size.width > 0 && r.size.height > 0 && r.containsPoint(p);
}

} // namespace

RigConfig PlayArea_3Wash::rigConfig() {
    RigConfig c;
    c.scene = "PlayArea_3Wash";
    c.rootStart = {800, 200};
    c.rootEnd = {300, 200};
    c.mirrored = true;
    c.frontPicture = "CHAR%d_FRONT_WC.png";
    c.clothes = true;
    c.eyeballFactor = 0.015f;
    c.eyeRotationIgnoresBusy = true;
    return c;
}

// z 10 puts the burst and the sparkle above the doors (8) and below the powder box (20).
CompletionConfig PlayArea_3Wash::completionConfig() {
    CompletionConfig c;
    c.scene = "PlayArea_3Wash";
    c.voice = CompletionConfig::Voice::Praise;
    c.navigation = "Navigate";
    c.target = "PlayArea_1";
    c.burstZ = 10;
    c.sparkleZ = 10;
    return c;
}

bool PlayArea_3Wash::init() {
    if (!Layer::init()) return false;
    announcePlayArea(*this, "Washingview");
    View = 5;
    st_.clothesState = 0;
    st_.powderState = 0;
    st_.machineState = 0;

    // The order of the steps from here on matters: the machine group must exist before the powder
    // stream is added to it, and the hand and the panel before the idle hint that is given their
    // pointers.
    background_ = app::placeSprite(*this, "WM_bg.png", {512, 384}, 1);

    Create_Machine();

    rig_ = std::make_unique<CharacterRig>(*this, rigConfig());
    rig_->SetCharacter();

    hand_ = std::make_unique<HintHand>(*this);
    scheduleOnce(
        kClothIndication, [this](float) { Cloth_Indication(); }, 1.0f);

    stream_ = ParticleSystem::create("Machine_PowderBend.plist");
    stream_->setStartSize(1);
    stream_->setEndSize(10);
    stream_->setPosition(app::dp(kStreamPlace));
    // Stopped at once so that no powder falls before pour() restarts the system. As a child of the
    // group the stream also moves with the machine.
    stream_->stopSystem();
    group_->addChild(stream_, 6);

    done_ = std::make_unique<Completion>(*this, completionConfig());
    done_->makeDoneBurst();
    done_->makeSparkle();

    foam_ = ParticleSystem::create("Cleaning_MachineBubble.plist");
    app::setDesignScale(*foam_);
    foam_->setPosition(app::dp(kFoamPlace));
    foam_->stopSystem();
    // z 7 lies between the clothes in the drum (6) and the doors (8), so the foam covers the
    // clothes but stays behind the closed door.
    addChild(foam_, 7);

    PanelConfig pc;
    pc.leaveTo = kMenuTarget;
    panel_ = std::make_unique<SettingsPanel>(*this, std::move(pc));
    panel_->fun_setSettings();
    // The idle hint holds plain pointers to the hand and the panel, so both must stay alive as
    // long as it may use them. It asks nextStep() through the callback, which reads the counters
    // at that moment, so a step needs no extra registration.
    idle_ = std::make_unique<IdleHint>(
        *this, std::vector<HintHand*>{hand_.get()}, [this] { return nextStep(); }, panel_.get());

    language_ = addLanguageButton(*this, kLanguagePlace, 100);

    panel_->applySoundSwitch();

    rig_->scheduleExpressions();
    scheduleOnce(
        kSound1, [this](float) { Sound_1(); }, 0.1f);
    setTouchEnabled(true);
    app::ScaleMyView_Init(*this);
    schedule(kScaleMyView, [this](float) { app::ScaleMyView(*this); });
    return true;
}

// Builds the parts in two parents. What must turn together goes into the group; the doors and the
// box are put on the layer itself, so powerOn() has to shake the closed door separately.
void PlayArea_3Wash::Create_Machine() {
    const float sx = app::designScaleX();

    // The group turns about the window point (0.3 winW, 0.3 winH) while the machine shakes.
    group_ = Layer::create();
    // The anchor is a fraction of the content size, so without the window's size the machine would
    // turn about another point.
    group_->setContentSize(app::winSize());
    group_->setAnchorPoint({0.3f, 0.3f});
    group_->setPosition(0, 0);
    addChild(group_, 5);

    machine_ = app::placeSprite(*group_, "WM_machine.png", kMachinePlace, 5);
    drum_ = app::placeSprite(*group_, "WM_circle.png", kDrumPlace, 4);

    openDoor_ = app::placeSprite(*this, "WM_opendoor.png", kOpenDoorPlace, 8);
    closedDoor_ = app::placeSprite(*this, "WM_door.png", kClosedDoorPlace, 8);
    closedDoor_->setVisible(false);

    power_ = app::placeSprite(*group_, "WM_power1.png", kPowerPlace, 6);
    heap_ = app::placeSprite(*group_, "WM_heap.png", kHeapPlace, 6);
    heap_->setScale(sx, 0); // flat until the pour
    // One z above the heap and the stream (both 6), so the drawer front hides their lower parts
    // where they overlap.
    drawer_ = app::placeSprite(*group_, "WM_window1.png", kDrawerPlace, 7);

    box_ = app::placeSprite(*this, "WM_powderbox.png", kBoxHome, 20);
}

// The drum's box is in the group's space; the group's transform brings it into the layer's space,
// where the dragged clothes are compared with it.
Rect PlayArea_3Wash::drumRect() const {
    return group_->nodeToParentTransform().applyToRect(drum_->boundingBox());
}

Rect PlayArea_3Wash::drawerRect() const {
    return group_->nodeToParentTransform().applyToRect(drawer_->boundingBox());
}

// A dragTouch_ of -1 means no touch is being followed; 0 is a valid id, hence the >= 0 test. Only
// grabbing the box stores an id here, grabbing the clothes does not.
const Touch* PlayArea_3Wash::pickTouch(const std::vector<Touch>& touches) const {
    return followedTouch(touches, dragTouch_ >= 0, dragTouch_);
}

// --- Touches -----------------------------------------------------------------------

void PlayArea_3Wash::onTouchesBegan(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches);
    if (!t) return;
    idle_->touched();
    st_.touchPoint = t->location;
    rig_->onTouchBegan(st_.touchPoint);
    const Vec2 p = st_.touchPoint;

    if (hits(*box_, p) && st_.powderState == 1) {
        audio().playEffect("buttons.ogg");
        st_.heldItem = 1;
        // From now on only this finger moves the box or lets it go.
        dragTouch_ = t->id;
        box_->stopAllActions();
        box_->setPosition(p);
        hand_->stop();
    } else if (hits(*power_, p) && (st_.machineState == 1 || st_.machineState == 3)) {
        // The button is tested in group space with a layer point. That fits because states 1 and 3
        // are reached only with the group unturned; while it shakes the state is 2 and presses are
        // ignored.
        audio().playEffect("buttons.ogg");
        if (st_.machineState == 1)
            powerOn();
        else
            powerOff();
    } else if (hits(*language_, p)) {
        openLanguage();
    }

    clothesTest();
}

// Grabs the clothes if the touch hits them and returns whether it did. It refuses until
// Cloth_Indication() sets state 1 and again once the clothes are in the drum (2). The worn sprite
// is hidden and the loose one takes its place under the finger, at z 50 so that it passes over the
// whole machine.
bool PlayArea_3Wash::clothesTest() {
    // The worn clothes sit in the body node, which moves with the character: the touch
    // is taken into that node's space (which also undoes the view's height scaling).
    Sprite* worn = rig_->wornClothes();
    Sprite* loose = rig_->looseClothes();
    if (!worn || !loose || st_.clothesState != 1) return false;
    const Vec2 local = rig_->body()->convertToNodeSpace(st_.touchPoint);
    if (!worn->boundingBox().containsPoint(local)) return false;
    st_.heldItem = 2;
    audio().playEffect("buttons.ogg");
    loose->stopAllActions();
    loose->setVisible(true);
    loose->setZOrder(50);
    loose->setPosition(convertToNodeSpace(st_.touchPoint));
    worn->stopAllActions();
    worn->setVisible(false);
    // Kept for powerOff(), which sends the clean clothes back to this point.
    st_.clothesReturnPoint = app::dp(kClothesHome);
    hand_->stop();
    return true;
}

void PlayArea_3Wash::openLanguage() {
    pressLanguageButton(*this, *language_, {925, 641}, langauge4);
}

void PlayArea_3Wash::onTouchesMoved(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches);
    if (!t) return;
    st_.touchPoint = t->location;
    rig_->onTouchMoved(st_.touchPoint);
    debugf("POSX*%.0f,POSY*%.0f", st_.touchPoint.x, st_.touchPoint.y);

    // pour() clears heldItem, so the overlap with the drawer triggers it once per grab, however
    // many moves follow.
    if (st_.heldItem == 1 && t->id == dragTouch_) {
        box_->setPosition(st_.touchPoint);
        if (box_->boundingBox().intersectsRect(drawerRect())) pour();
    }
    // No id is compared: heldItem stays 2 when the finger lifts, so clothes dropped short of the
    // drum jump to the next drag without being grabbed again. The sprite needs no null check,
    // since heldItem becomes 2 only after clothesTest() has found both sprites.
    if (st_.heldItem == 2) {
        Sprite* loose = rig_->looseClothes();
        loose->setPosition(st_.touchPoint);
        if (loose->boundingBox().intersectsRect(drumRect())) dropClothesInDrum();
    }
}

void PlayArea_3Wash::onTouchesEnded(const std::vector<Touch>& touches) {
    const Touch* t = pickTouch(touches);
    if (!t) return;
    st_.touchPoint = t->location;
    rig_->onTouchEnded(st_.touchPoint);
    // A box let go outside the drawer goes home. Loose clothes stay where they fell and
    // follow the next drag. Either way the hand shows the goal again.
    if (st_.heldItem == 1 && t->id == dragTouch_) {
        // Cleared before the hint is asked for, because nextGesture() gives nothing while the box
        // is held.
        st_.heldItem = 0;
        box_->stopAllActions();
        box_->setPosition(app::dp(kBoxHome));
        idle_->showNow();
    } else if (st_.heldItem == 2) {
        idle_->showNow();
    }
    if (t->id == dragTouch_) dragTouch_ = -1;
}

// Works on the same langauge4 that openLanguage() passes to the language button, so the two must
// be changed together.
void PlayArea_3Wash::keyBackClicked() {
    playAreaBackKey(langauge4, kMenuTarget);
}

// --- Steps of the task -------------------------------------------------------------

void PlayArea_3Wash::pour() {
    const float sx = app::designScaleX(), sy = app::designScaleY();
    st_.powderSoundId = audio().playEffect("Powder Pouring.ogg");
    scheduleOnce(
        kStopPowderSound, [this](float) { Stop_powderSound(); }, 0.6f);

    // Takes the box out of the child's hand in the middle of the drag; with powderState 2 it
    // cannot be grabbed again during its own animation.
    st_.heldItem = 0;
    dragTouch_ = -1;
    st_.powderState = 2;
    stream_->resetSystem();

    drawer_->setPicture("WM_window2.png");
    // The heap waits 0.5 s and then grows for 1.0 s, but PowderWindowClose() stops and hides it
    // 0.9 s after the pour began, so only about 0.4 s of the growth is seen.
    heap_->runAction(sequence(delay(0.5f), scaleTo(1.0f, sx, sy)));

    box_->stopAllActions();
    box_->setPosition(app::dp(kPourPlace));
    // Tips over at once, stays tipped for 1.0 s, turns back in 0.5 s and goes home in 0.2 s: 1.7 s
    // in all. The drawer has closed and the power button is already live by then.
    box_->runAction(sequence(rotateTo(0, -90), delay(1.0f), rotateTo(0.5f, 0),
                             moveTo(0.2f, app::dp(kBoxHome))));
    scheduleOnce(
        kPowderWindowClose, [this](float) { PowderWindowClose(); }, 0.9f);
}

// Ends the drag and lets the clothes sink into the drum, shrinking to half size. The centre of the
// drum is at y 242, so they come to rest at design y 212. The door closes after 1.0 s, just as the
// move ends; closing it earlier would show it shut while the clothes still travel.
void PlayArea_3Wash::dropClothesInDrum() {
    const float sx = app::designScaleX(), sy = app::designScaleY();
    Sprite* loose = rig_->looseClothes();
    st_.heldItem = 0;
    st_.clothesState = 2;
    loose->stopAllActions();
    const Vec2 target = drum_->position() - Vec2{0, app::dy(kDrumDrop)};
    loose->runAction(spawn(moveTo(1.0f, target), scaleTo(0.5f, 0.5f * sx, 0.5f * sy)));
    scheduleOnce(
        kResetClothOrder, [this](float) { Reset_Cloth_order(); }, 0.7f);
    scheduleOnce(
        kCloseMachineDoor, [this](float) { CloseMachineDoor(); }, 1.0f);
}

// Swings between -2 and 0 degrees, 0.2 s per swing. The angles are absolute, so the node does not
// drift, but it can be stopped in mid-swing: whoever stops it must set the rotation back to 0.
// Other actions running on the node are dropped.
void PlayArea_3Wash::startShaking(Node& n) {
    n.stopAllActions();
    n.runAction(repeatForever(sequence(rotateTo(0.1f, -2), rotateTo(0.1f, 0))));
}

// State 2 locks the button for the 5.0 s of washing. The foam stops at 4.4 s, which leaves 0.6 s
// for the remaining bubbles before the machine comes to rest.
void PlayArea_3Wash::powerOn() {
    audio().playEffect("Washing Machine Working.ogg");
    st_.machineState = 2;
    foam_->resetSystem();
    power_->setPicture("WM_power2.png");
    startShaking(*group_);
    startShaking(*closedDoor_);
    startShaking(*rig_->looseClothes());
    hand_->stop();
    scheduleOnce(
        kCompleteMachineTask, [this](float) { Complete_machineTask(); }, 5.0f);
    scheduleOnce(
        kStopBubble, [this](float) { StopBubble(); }, 4.4f);
}

// State 4 ends the task, so a further press cannot start a second celebration. The loose clothes
// fly home and grow back to full size in 0.5 s, then hide; the worn ones, now with the clean
// picture, appear after the same 0.5 s, so the swap looks like one garment. Change these times
// together.
void PlayArea_3Wash::powerOff() {
    const float sx = app::designScaleX(), sy = app::designScaleY();
    st_.machineState = 4;
    hand_->stop();
    Sprite* loose = rig_->looseClothes();
    loose->stopAllActions();
    loose->runAction(
        sequence(spawn(moveTo(0.5f, st_.clothesReturnPoint), scaleTo(0.5f, sx, sy)), hide()));
    power_->setPicture("WM_power1.png");
    closedDoor_->setVisible(false);
    openDoor_->setVisible(true);
    Sprite* worn = rig_->wornClothes();
    worn->stopAllActions();
    worn->setPicture(format("Char%d_ClothClean.png", rig_->character()));
    worn->runAction(sequence(delay(0.5f), show()));
    scheduleOnce(
        CharacterRig::kHappy, [this](float) { rig_->char1_HappyExpression(); }, 0.5f);
    scheduleOnce(
        kViewDone, [this](float) { particle_ViewDone(); }, 0.5f);
}

// --- Timed steps -------------------------------------------------------------------

void PlayArea_3Wash::Sound_1() {
    audio().playEffect("Clothes CLeaning.ogg");
    scheduleOnce(
        kSound2, [this](float) { Sound_2(); }, 1.0f);
}

// Comes 1.1 s after the build (0.1 s and then 1.0 s), shortly after Cloth_Indication() has made
// the clothes grabbable.
void PlayArea_3Wash::Sound_2() {
    audio().playEffect("Remove the dirty Clothes.ogg");
}

void PlayArea_3Wash::Cloth_Indication() {
    st_.clothesState = 1;
    clothesHint();
}

void PlayArea_3Wash::Reset_Cloth_order() {
    // Down from 50 to 6: in front of the machine group (5), behind the foam (7) and the doors (8).
    // It runs 0.3 s before the door closes, otherwise the clothes would lie over the shut door.
    rig_->looseClothes()->setZOrder(6);
}

void PlayArea_3Wash::CloseMachineDoor() {
    audio().playEffect("Washing Machine Door close.ogg");
    closedDoor_->stopAllActions();
    closedDoor_->setVisible(true);
    openDoor_->stopAllActions();
    openDoor_->setVisible(false);
    PowderIndication();
}

void PlayArea_3Wash::PowderIndication() {
    audio().playEffect("Use the detergent.ogg");
    // From here the box can be grabbed and nextGesture() offers the detergent hint.
    st_.powderState = 1;
    detergentHint();
}

void PlayArea_3Wash::Stop_powderSound() {
    audio().stopEffect(st_.powderSoundId);
}

void PlayArea_3Wash::PowderWindowClose() {
    audio().playEffect("Switch on the machine.ogg");
    done_->stepSparkle(kSparklePlace);
    stream_->stopSystem();
    heap_->stopAllActions();
    heap_->setVisible(false);
    heap_->setPosition(app::offScreen());
    drawer_->setPicture("WM_window1.png");
    pressHint();
    // Unlocks the first press; until now the button ignored touches.
    st_.machineState = 1;
}

void PlayArea_3Wash::StopBubble() {
    foam_->stopSystem();
    // The picture changes to the clean clothes while the last bubbles are still over them.
    rig_->looseClothes()->setPicture(format("Char%d_ClothClean.png", rig_->character()));
}

void PlayArea_3Wash::Complete_machineTask() {
    st_.machineState = 3;
    Sprite* loose = rig_->looseClothes();
    loose->stopAllActions();
    loose->setRotation(0);
    loose->setPicture(format("Char%d_ClothClean.png", rig_->character()));
    group_->stopAllActions();
    // The shaking may stop at any angle up to 2 degrees. Without this reset the machine would stay
    // tilted and the button's box would no longer match the touch points.
    group_->setRotation(0);
    closedDoor_->stopAllActions();
    closedDoor_->setRotation(0);
    pressHint();
}

void PlayArea_3Wash::particle_ViewDone() {
    done_->celebrate();
}

void PlayArea_3Wash::Navigate() {
    done_->navigate();
}

// --- Hints -------------------------------------------------------------------------

HintGesture PlayArea_3Wash::clothesGesture() const {
    // Clothes let go short of the drum lie where they fell: the hand starts there.
    if (st_.heldItem == 2) {
        // The sprite's position is in scaled units while the gesture takes design units, so each
        // axis is divided by its own scale: (600, 500) at scales 1.5 and 1.25 becomes (400, 400).
        const Vec2 at = rig_->looseClothes()->position();
        return HintGesture::carry({at.x / app::designScaleX(), at.y / app::designScaleY()}, 90,
                                  kDrumPlace, 150);
    }
    HintGesture g;
    g.start = {{685, 332}, 0};
    g.legs = {HintLeg{0.5f, {415, 299}, 110.0f, std::nullopt},
              HintLeg{0.2f, {370, 260}, 150.0f, std::nullopt}};
    g.carries = true;
    return g;
}

std::optional<HintStep> PlayArea_3Wash::nextStep() const {
    if (auto g = nextGesture()) return HintStep{hand_.get(), *g};
    return std::nullopt;
}

// Picks the hint from the counters, earliest step first. It returns nothing while the box is held
// and in the pauses when a timer has yet to open the next step, for example after the pour, when
// powderState is 2 and machineState still 0. Loose clothes (heldItem 2) do not block it, because
// they may be lying on the floor waiting for a drag.
std::optional<HintGesture> PlayArea_3Wash::nextGesture() const {
    if (st_.heldItem == 1) return std::nullopt;
    if (st_.clothesState == 1) return clothesGesture();
    if (st_.powderState == 1) return detergentGesture();
    if (st_.machineState == 1 || st_.machineState == 3) return pressGesture();
    return std::nullopt;
}

void PlayArea_3Wash::clothesHint() {
    hand_->start(clothesGesture());
}

void PlayArea_3Wash::detergentHint() {
    hand_->start(detergentGesture());
}

void PlayArea_3Wash::pressHint() {
    hand_->start(pressGesture());
}
