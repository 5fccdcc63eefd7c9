/*
 * Builds a character from layers and sprites, walks it in, turns it to the front and animates its
 * face. SetCharacter comes first: it makes the node tree and fills homes_, the window positions
 * from which later poses are worked out as offsets. Expressions follow one another through keyed
 * timers on the scene layer: right-eye half, left-eye half, normal face, then blinking. A touch
 * cancels the waiting idle reaction and draws the eyes and head parts towards the finger; lifting
 * the last finger starts the wait again.
 */
#include "puppet/CharacterRig.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "engine/Action.h"
#include "engine/Engine.h"

#include <utility>

using app::dp;
using app::dx;
using app::dy;
using eng::Vec2;

namespace {

// Home positions shared by all characters; the hair differs per character.
constexpr Vec2 kHomes[CharacterRig::kPartCount] = {
    {444, 320}, {573, 324}, {510, 342}, {510, 324}, {475, 348}, {544, 346}, {475, 348},
    {544, 348}, {475, 351}, {544, 351}, {467, 376}, {553, 377}, {510, 292}, {512, 396},
};
// Indexed by character number less one. These replace the Hair entry of kHomes.
constexpr Vec2 kHair[4] = {{512, 396}, {509, 381}, {510, 414}, {537, 384}};

// Pictures of the parts without frames; the framed ones are formatted with their frame.
constexpr const char* kPictures[CharacterRig::kPartCount] = {
    "char%d_ear_L.png",        "char%d_ear_R.png",        "char%d_face.png",
    "char%d_nose.png",         "char%d_white_part_L.png", "char%d_white_part_R.png",
    "char%d_eyeball_L.png",    "char%d_eyeball_R.png",    "char%d_eye_ani_L_%d.png",
    "char%d_eye_ani_R_%d.png", "char%d_eyebrow_L_%d.png", "char%d_eyebrow_R_%d.png",
    "char%d_lips_%d.png",      "char%d_hair.png",
};
// The frame each part is built with, in the same order as kPictures. Zero means the picture name
// has no frame number, so an entry must change together with its format string.
constexpr int kBuildFrame[CharacterRig::kPartCount] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 5, 5, 14, 0};

// Design offset to window distance.
Vec2 off(float x, float y) {
    return {dx(x), dy(y)};
}

// The centre anchor makes scaling and rotation pivot on the middle of the layer, which the
// mirrored walk and the head's tilt rely on.
std::shared_ptr<eng::Layer> fullScreenLayer() {
    auto l = eng::Layer::create();
    l->setContentSize(app::winSize());
    l->setAnchorPoint({0.5f, 0.5f});
    l->setPosition(0, 0);
    return l;
}

void fullScreenScale(eng::Node& n) {
    app::setDesignScale(n);
}

} // namespace

// The layer must already be owned by a shared_ptr. Otherwise the weak pointer is empty and the
// destructor would leave the timers running.
CharacterRig::CharacterRig(eng::Layer& scene, RigConfig config)
    : scene_(&scene), sceneWeak_(scene.weak_from_this()), config_(std::move(config)) {}

CharacterRig::~CharacterRig() {
    // While the layer lives on without its rig, its timers must not call into it. When
    // the layer itself is going away its timers die with it.
    if (auto s = sceneWeak_.lock()) {
        // The timer callbacks capture this, so any new timer key has to be added here, or its
        // timer could call into a destroyed rig.
        for (const char* k : {kTurn, kNormal, kEyeResume, kHappy, kRightEye, kLeftEye})
            s->unschedule(k);
    }
}

// An unknown number falls back to character 1, which keeps the hair index within 0 to 3. Only the
// hair depends on the character: 3 gives {510, 414} for Hair but the shared {510, 324} for the
// nose.
Vec2 CharacterRig::designHome(Part p, int character) {
    if (character < 1 || character > 4) character = 1;
    return p == Hair ? kHair[character - 1] : kHomes[p];
}

Vec2 CharacterRig::designBody(int character) {
    return character == 1 ? Vec2{512, 56} : Vec2{507, 56};
}

std::string CharacterRig::pic(const char* fmt) const {
    return eng::format(fmt, character_);
}

// The format takes the character first and the frame second: character 2 with "CHAR%d_WALK%d.png"
// and frame 3 gives "CHAR2_WALK3.png".
std::string CharacterRig::pic(const char* fmt, int frame) const {
    return eng::format(fmt, character_, frame);
}

// The global choice is read once, here. A second call changes nothing, so a rig keeps its
// character for life.
void CharacterRig::SetCharacter() {
    if (root_) {
        eng::logf("%s: the character is already built", config_.scene.c_str());
        return;
    }
    character_ = SelectedCharacter;
    if (character_ < 1 || character_ > 4) {
        eng::logf("%s: no character %d, showing character 1", config_.scene.c_str(), character_);
        character_ = 1;
    }
    // Converted to window coordinates once. Later code adds off() distances to these points and
    // must not pass them through dp again.
    for (int p = 0; p < kPartCount; ++p)
        homes_[static_cast<size_t>(p)] = dp(designHome(Part(p), character_));
    bodyPos_ = dp(designBody(character_));

    root_ = fullScreenLayer();
    root_->setPosition(dp(config_.rootStart));
    if (config_.mirrored) root_->setScaleX(-1);
    scene_->addChild(root_, 2);
    root_->runAction(eng::moveTo(config_.walkDuration, dp(config_.rootEnd)));
    // Runs beside the move above: a jump of zero distance adds eight small hops without changing
    // where the walk ends.
    root_->runAction(eng::jumpBy(config_.walkDuration, {0, 0}, dy(3), 8));
    // The delay equals the walk's duration, so the turn comes as the character arrives.
    scene_->scheduleOnce(
        kTurn, [this](float) { Character_turn(); }, config_.walkDuration);

    body_ = fullScreenLayer();
    root_->addChild(body_, 2);
    walking_ = eng::Sprite::create(pic("CHAR%d_WALK1.png"));
    const eng::Vec2 walkOffset = config_.walkOffset[static_cast<size_t>(character_ - 1)];
    walking_->setPosition(bodyPos_ + off(walkOffset.x, walkOffset.y));
    fullScreenScale(*walking_);
    body_->addChild(walking_);
    // The seated picture and the loose clothes are children of the scene, so they stay put while
    // root_ walks or is flipped. The children of body_ move with it.
    if (config_.seatedBody) {
        seated_ = eng::Sprite::create(pic("CHAR%d_Sitting1.png"));
        seated_->setPosition(dp(666, 272));
        seated_->setScale(1.2f * app::designScaleX(), 1.2f * app::designScaleY());
        seated_->setVisible(false);
        scene_->addChild(seated_, 1);
    }
    // frontPicture is a format string and needs one %d for the character number.
    front_ = eng::Sprite::create(pic(config_.frontPicture.c_str()));
    front_->setPosition(bodyPos_);
    fullScreenScale(*front_);
    front_->setVisible(false);
    body_->addChild(front_);
    // Without clothes both pointers stay null, which is why Character_turn tests worn_ before
    // using it.
    if (config_.clothes) {
        worn_ = eng::Sprite::create(pic("Char%d_ClothDirt.png"));
        worn_->setPosition(bodyPos_);
        fullScreenScale(*worn_);
        worn_->setVisible(false);
        body_->addChild(worn_);
        loose_ = eng::Sprite::create(pic("Char%d_ClothDirt.png"));
        loose_->setPosition(dp(813, 257));
        fullScreenScale(*loose_);
        loose_->setVisible(false);
        scene_->addChild(loose_, 6);
    }

    std::vector<std::string> walk;
    for (int f = 1; f <= 4; ++f)
        walk.push_back(pic("CHAR%d_WALK%d.png", f));
    // Loops until Character_turn stops it.
    walking_->runAction(eng::repeatForever(eng::sequence(
        eng::delay(0.1f), eng::animate(std::move(walk), config_.walkFrameDelay, true))));

    head_ = fullScreenLayer();
    // The head is narrowed and tilted for the walk only; Character_turn restores full width and
    // zero rotation.
    head_->setScale(0.9f, 1.0f);
    root_->addChild(head_, 3);
    head_->runAction(
        eng::repeatForever(eng::sequence(eng::rotateTo(0.2f, -5), eng::rotateTo(0.2f, -3))));

    // One index serves kPictures, kBuildFrame, homes_ and parts_. For character 2 the lips, with
    // build frame 14, load "char2_lips_14.png"; the nose, with 0, loads "char2_nose.png". Whites
    // are added before eyeballs, and eyeballs before lids.
    for (size_t p = 0; p < kPartCount; ++p) {
        auto s = eng::Sprite::create(kBuildFrame[p] ? pic(kPictures[p], kBuildFrame[p])
                                                    : pic(kPictures[p]));
        s->setPosition(homes_[p]);
        fullScreenScale(*s);
        head_->addChild(s);
        parts_[p] = std::move(s);
    }
}

void CharacterRig::Character_turn() {
    if (!root_) return;
    walking_->stopAllActions();
    walking_->setVisible(false);
    front_->stopAllActions();
    front_->setVisible(true);
    // The endless tilt has to stop before the rotation is reset, or its next step would overwrite
    // the zero.
    head_->stopAllActions();
    head_->setScale(1, 1);
    head_->setRotation(0);
    parts_[Lips]->setPicture(pic("char%d_lips_%d.png", 5));
    if (worn_) {
        worn_->stopAllActions();
        worn_->setVisible(true);
    }
    // Undoing the flip matters for touches too: EyeRotation works in window directions, which a
    // mirrored root would reverse sideways.
    if (config_.mirrored) {
        root_->stopAllActions();
        root_->setScaleX(1);
    }
    // Called last, so the callback finds the front view complete.
    if (config_.onTurn) config_.onTurn();
}

// Plays frames from one number to another, both included, in either direction: 5 to 1 gives 5, 4,
// 3, 2, 1, and equal ends give a single frame. The part's picture name must have a frame number,
// as those of the lids, eyebrows and lips do.
void CharacterRig::frames(Part p, int from, int to, float delay, bool restore) {
    std::vector<std::string> names;
    const char* fmt = kPictures[p];
    for (int f = from;; f += from <= to ? 1 : -1) {
        names.push_back(pic(fmt, f));
        if (f == to) break;
    }
    parts_[p]->runAction(eng::animate(std::move(names), delay, restore));
}

// The resting face, and the end of both the happy and the idle expressions. Old actions are
// stopped before new ones start, so that a leftover move can't pull a part away from home again.
void CharacterRig::char1_NormalExpression() {
    if (!root_) return;
    const float sx = app::designScaleX(), sy = app::designScaleY(), sm = app::meanDesignScale();
    // Without this setting the 1 left by an idle reaction stays, and EyeRotation keeps returning
    // early unless eyeRotationIgnoresBusy is set.
    if (config_.normalClearsBusy) busy_ = 0;
    for (Part p : {LeftEar, RightEar}) {
        parts_[p]->stopAllActions();
        parts_[p]->runAction(eng::easeBackInOut(eng::moveTo(0.2f, homes_[p])));
    }
    parts_[Nose]->stopAllActions();
    parts_[Nose]->runAction(eng::moveTo(0.1f, homes_[Nose]));
    for (Part p : {LeftWhite, RightWhite}) {
        parts_[p]->stopAllActions();
        // Scale targets are absolute and include the design scale, so normal size is sx by sy, not
        // 1.
        parts_[p]->runAction(eng::scaleTo(0.1f, sx, sy));
        parts_[p]->setPosition(homes_[p]);
    }
    for (Part p : {LeftEyelid, RightEyelid}) {
        parts_[p]->stopAllActions();
        parts_[p]->setPosition(homes_[p]);
        frames(p, 1, 5, 0.01f, false);
    }
    for (Part p : {LeftEyeball, RightEyeball}) {
        parts_[p]->stopAllActions();
        // The eyeballs take the same mean scale on both axes, so a window stretched one way
        // doesn't make them oval.
        parts_[p]->setScale(sm);
        parts_[p]->setPosition(homes_[p]);
    }
    parts_[Lips]->stopAllActions();
    parts_[Lips]->setScale(sx, sy);
    parts_[Lips]->setPosition(homes_[Lips]);
    // Ends on frame 14, the picture the lips were built with, and keeps it because restore is
    // false.
    frames(Lips, 11, 14, 0, false);
    scene_->scheduleOnce(
        kEyeResume, [this](float) { char1_fun_eyeResume(); }, 2.0f);
}

// Starts the endless blink. Frames run 1 to 10 and back from 9 to 1, so the turning frame isn't
// doubled: 19 frames at 0.05 s take 0.95 s, and with the 3 s pause a round lasts 3.95 s. Any
// expression that stops the lids ends the loop, and the normal face brings it back.
void CharacterRig::char1_fun_eyeResume() {
    if (!root_) return;
    for (Part p : {LeftEyelid, RightEyelid}) {
        parts_[p]->stopAllActions();
        std::vector<std::string> blink;
        for (int f = 1; f <= 10; ++f)
            blink.push_back(pic(kPictures[p], f));
        for (int f = 9; f >= 1; --f)
            blink.push_back(pic(kPictures[p], f));
        parts_[p]->runAction(eng::repeatForever(
            eng::sequence(eng::animate(std::move(blink), 0.05f, false), eng::delay(3.0f))));
    }
}

// Lifts the ears, nose and whites slightly, then hands over to the normal face after 1 s; blinking
// resumes 2 s after that. It leaves busy_ alone, so it doesn't itself block EyeRotation.
void CharacterRig::char1_HappyExpression() {
    if (!root_) return;
    const float sx = app::designScaleX(), sy = app::designScaleY(), sm = app::meanDesignScale();
    for (Part p : {LeftEar, RightEar}) {
        parts_[p]->stopAllActions();
        parts_[p]->runAction(eng::easeBackInOut(eng::moveTo(0.2f, homes_[p] + off(0, 5))));
    }
    parts_[Nose]->stopAllActions();
    parts_[Nose]->runAction(eng::moveTo(0.1f, homes_[Nose] + off(0, 3)));
    for (Part p : {LeftWhite, RightWhite}) {
        parts_[p]->stopAllActions();
        parts_[p]->runAction(eng::scaleTo(0.1f, sx, sy));
        parts_[p]->setPosition(homes_[p] + off(0, 5));
    }
    // The lids close over the eyeballs' homes, which lie 3 below their own.
    parts_[LeftEyelid]->stopAllActions();
    parts_[LeftEyelid]->setPosition(homes_[LeftEyeball]);
    frames(LeftEyelid, 5, 1, 0.01f, false);
    parts_[RightEyelid]->stopAllActions();
    parts_[RightEyelid]->setPosition(homes_[RightEyeball]);
    frames(RightEyelid, 5, 1, 0, false);
    for (Part p : {LeftEyeball, RightEyeball}) {
        parts_[p]->setScale(sm);
        parts_[p]->setPosition(homes_[p]);
    }
    parts_[Lips]->stopAllActions();
    parts_[Lips]->setScale(sx, sy);
    frames(Lips, 15, 17, 0.05f, false);
    scene_->scheduleOnce(
        kNormal, [this](float) { char1_NormalExpression(); }, 1.0f);
}

// The steps both halves of the idle reaction share.
void CharacterRig::idleHalfCommon() {
    const float sx = app::designScaleX(), sy = app::designScaleY();
    // Keeps EyeRotation from overwriting the positions that the coming moves animate.
    busy_ = 1;
    for (Part p : {LeftEar, RightEar}) {
        parts_[p]->stopAllActions();
        parts_[p]->runAction(eng::easeBackInOut(eng::moveTo(0.2f, homes_[p] + off(0, 2))));
    }
    parts_[Nose]->stopAllActions();
    parts_[Nose]->runAction(eng::moveTo(0.1f, homes_[Nose] - off(0, 2)));
    for (Part p : {LeftWhite, RightWhite}) {
        parts_[p]->stopAllActions();
        parts_[p]->runAction(eng::scaleTo(0.1f, sx, sy));
        parts_[p]->setPosition(homes_[p]);
    }
    for (Part p : {LeftEyelid, RightEyelid}) {
        parts_[p]->stopAllActions();
        parts_[p]->setPosition(homes_[p]);
        frames(p, 1, 1, 0.05f, true);
    }
    parts_[LeftEyebrow]->stopAllActions();
    parts_[LeftEyebrow]->setPicture(pic(kPictures[LeftEyebrow], 5));
    parts_[RightEyebrow]->stopAllActions();
    parts_[RightEyebrow]->setPicture(pic(kPictures[RightEyebrow], 5));
    parts_[Lips]->stopAllActions();
    parts_[Lips]->setScale(sx, sy);
}

// First half of the idle reaction: the eyes shrink a little and glance to the right.
void CharacterRig::char1_RightEyeExpression() {
    if (!root_) return;
    const float sx = app::designScaleX(), sy = app::designScaleY(), sm = app::meanDesignScale();
    idleHalfCommon();
    auto& face = parts_[Face];
    face->stopAllActions();
    // The three face actions run at once without conflict, since one changes scale, one position
    // and one rotation.
    face->runAction(eng::scaleTo(0.25f, sx, 1.05f * sy));
    face->runAction(eng::easeBackIn(eng::moveTo(0.5f, homes_[Face] + off(0, 1))));
    face->runAction(eng::sequence(eng::easeBackOut(eng::rotateTo(0.5f, -0.5f)),
                                  eng::easeBackIn(eng::rotateTo(0.5f, 0.5f))));
    parts_[Hair]->stopAllActions();
    parts_[Hair]->runAction(eng::moveTo(0.1f, homes_[Hair] + off(0, 2)));
    parts_[LeftEyeball]->stopAllActions();
    parts_[LeftEyeball]->setScale(0.9f * sm);
    parts_[LeftEyeball]->runAction(eng::moveTo(0.1f, homes_[LeftEyeball] + off(5, 4)));
    parts_[RightEyeball]->stopAllActions();
    parts_[RightEyeball]->setScale(0.9f * sm);
    parts_[RightEyeball]->runAction(eng::moveTo(0.1f, homes_[RightEyeball] + off(5, 3)));
    // The left half doesn't place the lips, so they stay lowered until the normal face sends them
    // home.
    parts_[Lips]->setPosition(homes_[Lips] - off(0, 10));
    frames(Lips, 5, 5, 0.1f, true);
    // The face's two rotations take 1 s together, so they finish before the left half stops the
    // face at 1.2 s.
    scene_->scheduleOnce(
        kLeftEye, [this](float) { char1_LeftEyeExpression(); }, 1.2f);
}

// Second half: the eyeballs regain full size and cross from 5 right of home to 5 left. The normal
// face follows 1 s later, 2.2 s after the right half began.
void CharacterRig::char1_LeftEyeExpression() {
    if (!root_) return;
    const float sx = app::designScaleX(), sy = app::designScaleY(), sm = app::meanDesignScale();
    idleHalfCommon();
    auto& face = parts_[Face];
    face->stopAllActions();
    face->runAction(eng::scaleTo(0.2f, sx, 1.02f * sy));
    face->runAction(eng::easeBackIn(eng::moveTo(0.5f, homes_[Face] - off(0, 1))));
    face->runAction(eng::sequence(eng::easeBackOut(eng::rotateTo(0.5f, 0.2f)),
                                  eng::easeBackIn(eng::rotateTo(0.5f, -0.2f))));
    parts_[Hair]->stopAllActions();
    parts_[Hair]->runAction(eng::moveTo(0.1f, homes_[Hair]));
    for (Part p : {LeftEyeball, RightEyeball}) {
        parts_[p]->stopAllActions();
        parts_[p]->setScale(sm);
        parts_[p]->runAction(eng::moveTo(0.1f, homes_[p] + off(-5, 3)));
    }
    frames(Lips, 5, 5, 0.1f, true);
    scene_->scheduleOnce(
        kNormal, [this](float) { char1_NormalExpression(); }, 1.0f);
}

// Shifts each listed part by a fraction of the distance from its home to the touch. At design
// scale 1, a touch 400 to the right of the nose's home moves the nose 1.2 right; the ears'
// negative factor moves them the opposite way, which suggests a turning head. Starting from home
// every time keeps repeated moves from adding up.
void CharacterRig::EyeRotation() {
    if (!root_) return;
    if (busy_ == 1 && !config_.eyeRotationIgnoresBusy) return;
    const float eye = config_.eyeballFactor;
    const std::pair<Part, float> order[] = {
        {RightEyeball, eye}, {LeftEyeball, eye},    {LeftEar, -0.003f},     {RightEar, -0.003f},
        {Hair, 0.003f},      {LeftEyebrow, 0.003f}, {RightEyebrow, 0.003f}, {Nose, 0.003f},
        {Lips, 0.005f},      {Face, 0.0015f},
    };
    for (auto [p, k] : order)
        parts_[p]->setPosition(homes_[p] + (touchPoint_ - homes_[p]) * k);
}

// Has no busy_ test, so it also cuts short any expression moves running on these parts; the
// pending expression timers still fire.
void CharacterRig::NormalEyeRotation() {
    if (!root_) return;
    for (Part p : {RightEyeball, LeftEyeball, LeftEar, RightEar, Hair, Lips}) {
        parts_[p]->stopAllActions();
        parts_[p]->setPosition(homes_[p]);
    }
}

// Call after SetCharacter: the immediate normal face does nothing without a built character. The
// delayed one is scheduled in either case.
void CharacterRig::scheduleExpressions() {
    if (config_.normalAtBuild) char1_NormalExpression();
    scene_->scheduleOnce(
        kNormal, [this](float) { char1_NormalExpression(); }, config_.normalDelay);
    armIdleReaction();
}

// The first reaction waits a full interval, then repeats. An interval under 2.2 s would restart
// the right half before the normal face had its turn.
void CharacterRig::armIdleReaction() {
    scene_->schedule(
        kRightEye, [this](float) { char1_RightEyeExpression(); }, config_.idleInterval,
        eng::Node::kRepeatForever, config_.idleInterval);
}

// Removes only the repeating start. A reaction already under way goes on to its left half and the
// normal face through their own timers.
void CharacterRig::cancelIdleReaction() {
    scene_->unschedule(kRightEye);
}

// The point must be in window coordinates, like homes_, because EyeRotation subtracts one from the
// other.
void CharacterRig::onTouchBegan(Vec2 p) {
    touchPoint_ = p;
    cancelIdleReaction();
    EyeRotation();
}

void CharacterRig::onTouchMoved(Vec2 p) {
    touchPoint_ = p;
    EyeRotation();
}

void CharacterRig::onTouchEnded(Vec2 p) {
    touchPoint_ = p;
    // Runs for any lifted finger; if another is still down, its next move makes the eyes follow
    // again.
    NormalEyeRotation();
    // The child is left alone only when the last finger lifts: a second finger let go
    // while the first still holds something does not start the idle wait.
    if (eng::director().touchesHeld() == 0) armIdleReaction();
}
