#pragma once
// The physics demo: every tap drops a box at the tapped point into a Box2D world (BoxWorld)
// with a ground along the bottom and walls at the sides; the boxes fall, tumble, stack and
// come to rest. No screen leads here: it is started by name (the runner's and the desktop
// program's --start PhysicsDemo, the web page's ?start=PhysicsDemo). The back key leaves
// for the main screen.
//
// Each frame the world steps at its fixed 1/60 s and every box's picture takes its body's
// position and angle. At most kMaxBoxes boxes live: a box beyond that makes the oldest fade
// out and go. A hard landing thuds, at most once every kThudGap seconds.

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "physics/BoxWorld.h"

#include <memory>
#include <vector>

class PhysicsDemo : public eng::Layer {
  public:
    // Timer key of the world's step (every frame).
    static constexpr const char* kPhysicsStep = "Physics_Step";
    static constexpr int kMaxBoxes = 200;
    // Boxes fading out at once; past that the oldest of them goes without its fade.
    static constexpr int kMaxLeaving = 32;
    static constexpr float kFadeSeconds = 0.4f;
    static constexpr float kThudGap = 0.1f;
    // Approach speed, in design points per second, that makes a landing hard enough to hear.
    static constexpr float kHardLanding = 150;
    static constexpr float kSides[4] = {44, 60, 76, 92};
    static constexpr const char* kColours[6] = {"red",   "orange", "yellow",
                                                "green", "blue",   "purple"};
    static constexpr const char* kThud = "Physics_thud.ogg";

    static eng::ScenePtr scene();
    static std::shared_ptr<PhysicsDemo> create();
    bool init() override;

    // Steps the world for the frame's `dt` and moves the pictures after their bodies.
    void Physics_Step(float dt);
    // Drops a box of a random size, colour, tilt and spin at the design point `at`.
    void dropBox(eng::Vec2 at);

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    // Stops all effects and goes to the main screen at once.
    void keyBackClicked() override;

    // --- State (tests, the runner, the benchmark) ------------------------------------
    const BoxWorld& world() const { return *world_; }
    // Boxes not fading out.
    int liveBoxes() const { return live_; }
    // The node the box pictures are children of: the design space, at design scale.
    eng::Node* stage() const { return stage_.get(); }
    const char* typeName() const override { return "PhysicsDemo"; }

  private:
    struct Box {
        uint32_t id = 0;
        eng::SpritePtr sprite;
        bool leaving = false;
        float leftFor = 0; // seconds of fading so far
    };
    void keepCap();

    std::unique_ptr<BoxWorld> world_;
    eng::NodePtr stage_;
    std::vector<Box> boxes_; // in the world's order (ids ascending)
    int live_ = 0, leaving_ = 0;
    double lastThud_ = -1;
};
