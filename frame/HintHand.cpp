#include "frame/HintHand.h"

#include "app/Design.h"
#include "engine/Action.h"

HintGesture HintGesture::between(HintPose from, HintPose to) {
    HintGesture g;
    g.start = from;
    g.legs.push_back(HintLeg{0.5f, to.position, to.rotation, std::nullopt});
    return g;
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
    float t = kPreWait + g.grow + kHold + kShrink;
    for (const auto& leg : g.legs)
        t += leg.duration;
    return t;
}

void HintHand::start(HintPose from, HintPose to) {
    start(HintGesture::between(from, to));
}

void HintHand::start(const HintGesture& g) {
    const float sx = app::designScaleX(), sy = app::designScaleY();
    std::vector<eng::ActionPtr> steps;
    steps.push_back(eng::delay(kPreWait));
    steps.push_back(eng::rotateTo(0, g.start.rotation));
    steps.push_back(eng::place(app::dp(g.start.position)));
    if (g.startScale) steps.push_back(eng::scaleTo(0, g.startScale->x * sx, g.startScale->y * sy));
    steps.push_back(eng::show());
    steps.push_back(eng::scaleTo(g.grow, app::meanDesignScale()));
    for (const auto& leg : g.legs) {
        std::vector<eng::ActionPtr> parts;
        parts.push_back(eng::moveTo(leg.duration, app::dp(leg.position)));
        if (leg.rotation) parts.push_back(eng::rotateTo(leg.duration, *leg.rotation));
        if (leg.scale)
            parts.push_back(eng::scaleTo(leg.duration, leg.scale->x * sx, leg.scale->y * sy));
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
