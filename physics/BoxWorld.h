#pragma once
// The physics demo's world: Box2D with gravity downwards, a ground along the bottom of the
// design space, walls at its two sides, and the boxes dropped into it. The demo scene owns
// one (a unique_ptr made in its build) and reads each box's pose every frame to place its
// picture; the world and all its bodies end with it.
//
// Time: advance() steps the world at a fixed 1/60 s, as many steps as the clock's frame
// holds (at most kMaxStepsPerFrame; a longer frame drops the rest, so a stall never makes
// the next frame slower still). Positions are design points; one metre is
// kPointsPerMeter points, so boxes of 40 to 100 points are the sizes Box2D handles best.

#include "engine/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class b2World;
class b2Body;

class BoxWorld {
  public:
    static constexpr float kPointsPerMeter = 50;
    static constexpr float kStep = 1.0f / 60;
    static constexpr int kMaxStepsPerFrame = 8;
    static constexpr int kVelocityIterations = 8, kPositionIterations = 3;
    // The ground's top edge, in design points above the bottom of the design space.
    static constexpr float kGroundTop = 48;
    // How high the side walls reach: well above the design space, so a tall stack stays in.
    static constexpr float kWallTop = 3 * 768;

    struct NewBox {
        eng::Vec2 centre; // design points
        float side = 60;  // design points
        float angle = 0;  // radians, counter-clockwise
        float spin = 0;   // radians per second
    };
    struct Pose {
        uint32_t id = 0;
        eng::Vec2 centre; // design points
        float angle = 0;  // radians, counter-clockwise
        float side = 0;   // design points
        float speed = 0;  // design points per second
        bool awake = false;
    };

    BoxWorld();
    ~BoxWorld();
    BoxWorld(const BoxWorld&) = delete;
    BoxWorld& operator=(const BoxWorld&) = delete;

    // Adds a box and returns its id (ids only grow). The centre is first clamped between the
    // walls and above the ground; if the box would overlap one already there, it is dropped
    // just above the box it meets instead (a few tries, then where it is).
    uint32_t add(NewBox box);
    // Removes the box with this id (nothing if there is none).
    void remove(uint32_t id);
    // Steps for `dt` seconds of the clock; returns the steps taken.
    int advance(float dt);

    // The boxes in the order they were added (ids ascending).
    const std::vector<Pose>& poses() const { return poses_; }
    size_t boxCount() const { return boxes_.size(); }
    // The fastest approach, in design points per second, of two bodies that began to touch
    // during the last advance(); 0 if none did.
    float hardestLanding() const { return hardestLanding_; }
    uint64_t steps() const { return steps_; }

    // Worlds and box bodies alive in the process (tests check that nothing outlives a scene).
    static int liveWorlds();
    static int liveBoxes();

  private:
    class Landings;
    struct Box {
        uint32_t id = 0;
        b2Body* body = nullptr; // owned by world_
        float side = 0;
    };
    bool overlapsAny(eng::Vec2 centre, float side, float angle, float* topOfHit) const;
    void refreshPoses();

    std::unique_ptr<Landings> landings_;
    std::unique_ptr<b2World> world_;
    std::vector<Box> boxes_;
    std::vector<Pose> poses_;
    uint32_t nextId_ = 1;
    float pending_ = 0; // clock time not yet stepped
    float hardestLanding_ = 0;
    uint64_t steps_ = 0;
};
