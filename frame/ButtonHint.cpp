/*
 * Offers a press on the centre of the screen's current target; the idle timer asks for it anew
 * whenever a hint is due, so a changed target is followed.
 */
#include "frame/ButtonHint.h"

#include "app/Design.h"

ButtonHint::ButtonHint(eng::Layer& scene, std::function<const eng::Node*()> target)
    : target_(std::move(target)) {
    HintHand::Options o;
    o.parked = true;
    o.visible = false;
    o.z = kZ;
    hand_ = std::make_unique<HintHand>(scene, o);
    // Needs hand_ made first, as it is given the raw pointer.
    idle_ =
        std::make_unique<IdleHint>(scene, std::vector{hand_.get()}, [this] { return nextStep(); });
    idle_->setDelay(kIdleDelay);
}

std::optional<HintStep> ButtonHint::nextStep() const {
    const eng::Node* node = target_ ? target_() : nullptr;
    if (!node || !node->isVisible()) return std::nullopt;
    const eng::Rect r = node->boundingBox();
    if (!(r.size.width > 0) || !(r.size.height > 0)) return std::nullopt;
    const float sx = app::designScaleX(), sy = app::designScaleY();
    if (!(sx > 0) || !(sy > 0)) return std::nullopt;
    // press() takes design points: x 100, width 60 and scale 2 give 130 / 2 = 65.
    const eng::Vec2 centre{(r.origin.x + r.size.width / 2) / sx,
                           (r.origin.y + r.size.height / 2) / sy};
    return HintStep{hand_.get(), HintGesture::press(centre)};
}
