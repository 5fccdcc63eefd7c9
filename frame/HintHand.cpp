/*
 * Turns a gesture, which is plain data in design points, into one endless action sequence on a
 * single hand sprite. The gesture builders only fill in a start pose and legs; start() converts
 * these to window points and replaces the running loop. Where a pose names the fingertip,
 * tipOffset() shifts the sprite's centre so that the tip lands on the point.
 */
#include "frame/HintHand.h"

#include "app/Design.h"
#include "engine/Action.h"

HintGesture HintGesture::between(HintPose from, HintPose to) {
    HintGesture g;
    g.start = from;
    g.legs.push_back(HintLeg{0.5f, to.position, to.rotation, std::nullopt, to.tip});
    return g;
}

HintGesture HintGesture::press(eng::Vec2 target, float rotation) {
    // The step back is turned with the hand: at rotation 90 (pointing down) the offset (-40, 0)
    // becomes (0, 40), so the finger starts above the target and comes down on it.
    const eng::Vec2 back = eng::AffineTransform::rotation(rotation).apply({-40, 0});
    HintGesture g;
    g.start = {target + back, rotation, true};
    g.legs.push_back(HintLeg{0.3f, target, rotation, std::nullopt, true});
    return g;
}

HintGesture HintGesture::carry(eng::Vec2 from, float fromRotation, eng::Vec2 to, float toRotation,
                               float duration) {
    HintGesture g;
    g.start = {from, fromRotation, true};
    // This leg goes to the pose the hand already has, so it serves as a 0.2 s rest before the
    // carry.
    g.legs.push_back(HintLeg{0.2f, from, fromRotation, std::nullopt, true});
    g.legs.push_back(HintLeg{duration, to, toRotation, std::nullopt, true});
    return g;
}

namespace {

// The fingertip in the picture's own space, as fractions of its size (origin bottom-left).
constexpr float kTipX = 0.97f, kTipY = 0.64f;

} // namespace

HintHand::HintHand(eng::Layer& scene) : HintHand(scene, Options{}) {}

HintHand::HintHand(eng::Layer& scene, Options o) {
    hand_ = eng::Sprite::create(kPicture);
    hand_->setScale(0);
    hand_->setRotation(o.rotation);
    hand_->setPosition(o.parked ? app::offScreen() : app::dp(o.position));
    hand_->setVisible(o.visible);
    scene.addChild(hand_, o.z);
}

float HintHand::loopDuration(const HintGesture& g) {
    // The parts of a leg run together, so a leg counts once: a default carry lasts 0.2 + 0.2 + 0.1
    // + 0.2 + (0.2 + 0.7) = 1.6 s.
    float t = kPreWait + g.grow + kHold + kShrink;
    for (const auto& leg : g.legs)
        t += leg.duration;
    return t;
}

void HintHand::start(HintPose from, HintPose to) {
    start(HintGesture::between(from, to));
}

eng::Vec2 HintHand::tipOffset(float rotation) const {
    const eng::Size s = hand_->contentSize();
    const float m = app::meanDesignScale();
    // Measured from the centre, the tip is 0.47 of the width right and 0.14 of the height up. The
    // full-grown scale is used, not the current one, which may be 0 when a gesture is prepared.
    const eng::Vec2 local{(kTipX - 0.5f) * s.width * m, (kTipY - 0.5f) * s.height * m};
    return eng::AffineTransform::rotation(rotation).apply(local);
}

eng::Vec2 HintHand::fingertip() const {
    const eng::Size s = hand_->contentSize();
    return hand_->nodeToParentTransform().apply({kTipX * s.width, kTipY * s.height});
}

void HintHand::start(const HintGesture& g) {
    const float sx = app::designScaleX(), sy = app::designScaleY();
    // Window point of the hand's centre for a design point that is either the centre or,
    // with `tip`, where the fingertip goes at this rotation.
    auto centre = [&](eng::Vec2 at, bool tip, float rotation) {
        return tip ? app::dp(at) - tipOffset(rotation) : app::dp(at);
    };
    // Carries over from leg to leg, so a leg that does not turn still gets its tip offset from the
    // last angle set.
    float rotation = g.start.rotation;
    std::vector<eng::ActionPtr> steps;
    steps.push_back(eng::delay(kPreWait));
    steps.push_back(eng::rotateTo(0, g.start.rotation));
    steps.push_back(eng::place(centre(g.start.position, g.start.tip, rotation)));
    if (g.startScale) steps.push_back(eng::scaleTo(0, g.startScale->x * sx, g.startScale->y * sy));
    steps.push_back(eng::show());
    steps.push_back(eng::scaleTo(g.grow, app::meanDesignScale()));
    for (const auto& leg : g.legs) {
        if (leg.rotation) rotation = *leg.rotation;
        std::vector<eng::ActionPtr> parts;
        // The tip offset is taken at the leg's final angle, so while the hand turns the fingertip
        // is exact only at the end of the leg.
        parts.push_back(eng::moveTo(leg.duration, centre(leg.position, leg.tip, rotation)));
        if (leg.rotation) parts.push_back(eng::rotateTo(leg.duration, *leg.rotation));
        if (leg.scale)
            parts.push_back(eng::scaleTo(leg.duration, leg.scale->x * sx, leg.scale->y * sy));
        steps.push_back(parts.size() == 1 ? std::move(parts.front())
                                          : eng::spawn(std::move(parts)));
    }
    steps.push_back(eng::delay(kHold));
    steps.push_back(eng::scaleTo(kShrink, 0));
    // Without this the old loop would go on moving and scaling the same sprite against the new
    // one.
    hand_->stopAllActions();
    hand_->runAction(eng::repeatForever(eng::sequence(std::move(steps))));
}

void HintHand::stop() {
    hand_->stopAllActions();
    hand_->setPosition(app::offScreen());
}

bool HintHand::isRunning() const {
    return hand_->numberOfRunningActions() > 0;
}
