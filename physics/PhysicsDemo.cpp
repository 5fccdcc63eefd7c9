#include "physics/PhysicsDemo.h"

#include "app/Design.h"
#include "app/ScreenFlow.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

using namespace eng;

DEFINE_SCREEN(PhysicsDemo);

namespace {

constexpr float kBoxPicture = 100; // the box pictures' side, in design points
constexpr float kDegreesPerRadian = 57.29577951308232f;

} // namespace

bool PhysicsDemo::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    app::placeSprite(*this, "PhysicsDemo_bg.png", {512, 384}, 0);
    // The boxes live in design points on a node at design scale, so that a box turns in the
    // design space and is stretched with it, as its body is.
    stage_ = Node::create();
    app::setDesignScale(*stage_);
    addChild(stage_, 1);
    world_ = std::make_unique<BoxWorld>();
    schedule(kPhysicsStep, [this](float dt) { Physics_Step(dt); });
    return true;
}

void PhysicsDemo::dropBox(Vec2 at) {
    Random& random = Engine::get().random();
    // One draw per statement, so the order of the draws is the same with every compiler.
    const uint32_t size = random.next() % 4;
    const uint32_t colour = random.next() % 6;
    const float tilt = random.signedUnit() * 0.25f;
    const float spin = random.signedUnit() * 1.5f;
    BoxWorld::NewBox newBox;
    newBox.centre = at;
    newBox.side = kSides[size];
    newBox.angle = tilt;
    newBox.spin = spin;
    const uint32_t id = world_->add(newBox);
    const BoxWorld::Pose& pose = world_->poses().back();

    auto sprite = Sprite::create(format("PhysicsBox_%s.png", kColours[colour]));
    sprite->setScale(newBox.side / kBoxPicture);
    sprite->setPosition(pose.centre);
    sprite->setRotation(-pose.angle * kDegreesPerRadian);
    stage_->addChild(sprite);
    boxes_.push_back({id, sprite});
    ++live_;
    Engine::get().emit("box", Json::object()
                                  .set("id", id)
                                  .set("at", Json::array().push(pose.centre.x).push(pose.centre.y))
                                  .set("side", newBox.side)
                                  .set("colour", kColours[colour]));
    keepCap();
}

void PhysicsDemo::keepCap() {
    for (Box& b : boxes_) {
        if (live_ <= kMaxBoxes) break;
        if (b.leaving) continue;
        b.leaving = true;
        --live_;
        ++leaving_;
    }
    // Hammered taps could pile up fading boxes: the oldest of them goes at once.
    while (leaving_ > kMaxLeaving) {
        auto it =
            std::find_if(boxes_.begin(), boxes_.end(), [](const Box& b) { return b.leaving; });
        it->sprite->removeFromParent();
        world_->remove(it->id);
        boxes_.erase(it);
        --leaving_;
    }
}

void PhysicsDemo::Physics_Step(float dt) {
    world_->advance(dt);
    const auto& poses = world_->poses();
    bool gone = false;
    for (size_t i = 0; i < boxes_.size() && i < poses.size(); ++i) {
        Box& b = boxes_[i];
        const BoxWorld::Pose& p = poses[i];
        b.sprite->setPosition(p.centre);
        b.sprite->setRotation(-p.angle * kDegreesPerRadian);
        if (b.leaving) {
            b.leftFor += dt;
            const float left = std::max(0.0f, 1.0f - b.leftFor / kFadeSeconds);
            b.sprite->setOpacity(static_cast<uint8_t>(std::lround(255 * left)));
            gone = gone || left <= 0;
        }
    }
    if (gone) {
        for (auto it = boxes_.begin(); it != boxes_.end();) {
            if (it->leaving && it->leftFor >= kFadeSeconds) {
                it->sprite->removeFromParent();
                world_->remove(it->id);
                it = boxes_.erase(it);
                --leaving_;
            } else {
                ++it;
            }
        }
    }
    const double now = Engine::get().time();
    if (world_->hardestLanding() >= kHardLanding &&
        (lastThud_ < 0 || now - lastThud_ >= kThudGap - 1e-6)) {
        lastThud_ = now;
        audio().playEffect(kThud);
    }
}

void PhysicsDemo::onTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    // A touch off the window counts at its nearest edge; the world keeps the box inside.
    const Size win = app::winSize();
    const Vec2 p = touches.front().location;
    const float x = std::clamp(p.x, 0.0f, win.width), y = std::clamp(p.y, 0.0f, win.height);
    debugf("POSX*%.0f,POSY*%.0f", static_cast<double>(x), static_cast<double>(y));
    dropBox({x / app::designScaleX(), y / app::designScaleY()});
}

void PhysicsDemo::keyBackClicked() {
    audio().stopAllEffects();
    app::changeScreen("MainScreen");
}
