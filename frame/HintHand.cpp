#include "frame/HintHand.h"

#include "app/Design.h"
#include "engine/Action.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    g.legs.push_back(HintLeg{0.2f, from, fromRotation, std::nullopt, true});
    g.legs.push_back(HintLeg{duration, to, toRotation, std::nullopt, true});
    g.carries = true;
    return g;
}

namespace {

// The fingertip in the picture's own space, as fractions of its size (origin bottom-left):
// the hand, 140 x 100, lies in the middle of a 160 x 116 picture whose border is its halo.
constexpr float kTipX = 0.91125f, kTipY = 0.6207f;

} // namespace

std::vector<bool> HintHand::mirrorings(const HintGesture& g) const {
    // Each pose: mirrored when it points leftwards, plain when rightwards. A pose straight
    // up or down takes the way of the next pose that leans (else of the last one), unless
    // only the other way lets it show whole where it is.
    std::vector<HintPose> poses{g.start};
    for (const auto& leg : g.legs)
        poses.push_back({leg.position, leg.rotation.value_or(poses.back().rotation), leg.tip});
    const size_t n = poses.size();
    std::vector<int> way(n, 0); // -1 mirrored, 1 plain, 0 upright
    for (size_t i = 0; i < n; ++i) {
        const float c = std::cos(poses[i].rotation * std::numbers::pi_v<float> / 180);
        way[i] = c < -0.01f ? -1 : c > 0.01f ? 1 : 0;
    }
    std::vector<bool> upright(n);
    for (size_t i = 0; i < n; ++i)
        upright[i] = way[i] == 0;
    for (size_t i = n; i-- > 0;)
        if (way[i] == 0 && i + 1 < n) way[i] = way[i + 1];
    for (size_t i = 1; i < n; ++i)
        if (way[i] == 0) way[i] = way[i - 1];
    std::vector<bool> out;
    for (size_t i = 0; i < n; ++i) {
        bool mirrored = way[i] < 0;
        if (upright[i] && !fitsAsIs(poses[i], mirrored) && fitsAsIs(poses[i], !mirrored))
            mirrored = !mirrored;
        out.push_back(mirrored);
    }
    return out;
}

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
    const float sy = hand_->scaleY();
    return tipOffsetAs(rotation, sy == 0 ? startMirrored_ : sy < 0);
}

eng::Vec2 HintHand::tipOffsetAs(float rotation, bool mirrored) const {
    const eng::Size s = hand_->contentSize();
    const float m = app::meanDesignScale();
    const float flip = mirrored ? -1.0f : 1.0f;
    const eng::Vec2 local{(kTipX - 0.5f) * s.width * m, flip * (kTipY - 0.5f) * s.height * m};
    return eng::AffineTransform::rotation(rotation).apply(local);
}

eng::Vec2 HintHand::fingertip() const {
    const eng::Size s = hand_->contentSize();
    return hand_->nodeToParentTransform().apply({kTipX * s.width, kTipY * s.height});
}

eng::Size HintHand::halfExtent(float rotation, float room) const {
    // Half the hand's box at full size, turned, with `room` points around it.
    const eng::Size s = hand_->contentSize();
    const float m = app::meanDesignScale();
    const float r = rotation * std::numbers::pi_v<float> / 180;
    const float c = std::abs(std::cos(r)), sn = std::abs(std::sin(r));
    return {(c * s.width + sn * s.height) * m / 2 + room,
            (sn * s.width + c * s.height) * m / 2 + room};
}

bool HintHand::fits(eng::Vec2 centre, float rotation, float room) const {
    // The hand's box at full size, turned, within the window, `room` points from its edges.
    const eng::Size h = halfExtent(rotation, room);
    const eng::Size win = app::winSize();
    return centre.x >= h.width && centre.x <= win.width - h.width && centre.y >= h.height &&
           centre.y <= win.height - h.height;
}

HintHand::Placed HintHand::placeTip(eng::Vec2 tip, float rotation, bool mirrored) const {
    const eng::Vec2 centre = tip - tipOffsetAs(rotation, mirrored);
    if (fits(centre, rotation)) return {centre, rotation};
    // Near an edge: tilt the hand about its fingertip, as little as will do, and never more
    // than a little past upright (kMaxLean). A tilted hand keeps some room from the edge,
    // which the turn on its way there or back may take.
    const float room = kEdgeRoom * app::meanDesignScale();
    for (float d = 10; d <= 80; d += 10)
        for (float r : {rotation + d, rotation - d}) {
            const float c = std::cos(r * std::numbers::pi_v<float> / 180);
            if ((mirrored ? c : -c) > kMaxLean) continue;
            const eng::Vec2 at = tip - tipOffsetAs(r, mirrored);
            if (fits(at, r, room)) return {at, r};
        }
    // No tilt will do: the hand moves inside, its fingertip a little off.
    const eng::Size h = halfExtent(rotation, room);
    const float hx = h.width, hy = h.height;
    const eng::Size win = app::winSize();
    eng::Vec2 at = centre;
    if (win.width > 2 * hx) at.x = std::clamp(at.x, hx, win.width - hx);
    if (win.height > 2 * hy) at.y = std::clamp(at.y, hy, win.height - hy);
    return {at, rotation};
}

eng::Vec2 HintHand::tipOf(const HintPose& p) const {
    // A pose names where the fingertip points, or the centre of the plain hand, whose
    // fingertip the mirrored hand keeps.
    const eng::Vec2 at = app::dp(p.position);
    return p.tip ? at : at + tipOffsetAs(p.rotation, false);
}

bool HintHand::fitsAsIs(const HintPose& p, bool mirrored) const {
    return fits(tipOf(p) - tipOffsetAs(p.rotation, mirrored), p.rotation);
}

HintHand::Placed HintHand::place(const HintPose& p, bool mirrored) const {
    return placeTip(tipOf(p), p.rotation, mirrored);
}

HintHand::Placed HintHand::startPose(const HintGesture& g) const {
    return place(g.start, mirrorings(g).front());
}

std::vector<eng::Vec2> HintHand::fingertipPath(const HintGesture& g) const {
    // Where each pose points (near an edge the hand itself may lean or shift a little).
    float rotation = g.start.rotation;
    std::vector<eng::Vec2> path{tipOf(g.start)};
    for (const auto& leg : g.legs) {
        if (leg.rotation) rotation = *leg.rotation;
        path.push_back(tipOf({leg.position, rotation, leg.tip}));
    }
    return path;
}

void HintHand::start(const HintGesture& g) {
    const float sx = app::designScaleX(), sy = app::designScaleY(), m = app::meanDesignScale();
    // Pointing leftwards the hand is mirrored (its picture flipped across the pointing
    // line, a negative scale y), so its thumb stays up instead of turning under; a leg
    // from one side to the other turns the hand over on the way.
    const std::vector<bool> mirror = mirrorings(g);
    startMirrored_ = mirror.front();
    auto flip = [&](size_t pose) { return mirror[pose] ? -1.0f : 1.0f; };
    float rotation = g.start.rotation;
    std::vector<eng::ActionPtr> steps;
    steps.push_back(eng::delay(kPreWait));
    const Placed first = place(g.start, mirror.front());
    float shown = first.rotation; // the turn the hand has now
    steps.push_back(eng::rotateTo(0, first.rotation));
    steps.push_back(eng::place(first.centre));
    if (g.startScale)
        steps.push_back(eng::scaleTo(0, g.startScale->x * sx, flip(0) * g.startScale->y * sy));
    steps.push_back(eng::show());
    steps.push_back(eng::scaleTo(g.grow, m, flip(0) * m));
    eng::Vec2 scale{m, m}; // the scale's size each way now
    for (size_t i = 0; i < g.legs.size(); ++i) {
        const HintLeg& leg = g.legs[i];
        if (leg.rotation) rotation = *leg.rotation;
        const Placed to = place({leg.position, rotation, leg.tip}, mirror[i + 1]);
        std::vector<eng::ActionPtr> parts;
        parts.push_back(eng::moveTo(leg.duration, to.centre));
        if (leg.rotation || to.rotation != shown)
            parts.push_back(eng::rotateTo(leg.duration, to.rotation));
        shown = to.rotation;
        if (leg.scale) scale = {leg.scale->x * sx, leg.scale->y * sy};
        if (leg.scale || mirror[i + 1] != mirror[i])
            parts.push_back(eng::scaleTo(leg.duration, scale.x, flip(i + 1) * scale.y));
        steps.push_back(parts.size() == 1 ? std::move(parts.front())
                                          : eng::spawn(std::move(parts)));
    }
    steps.push_back(eng::delay(kHold));
    steps.push_back(eng::scaleTo(kShrink, 0));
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
