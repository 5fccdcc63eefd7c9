/*
 * Converts between design points and Box2D's metres at its edges, so callers deal only in points.
 * New boxes are lifted clear of others before their bodies are made, and time is fed in through a
 * remainder that carries over between calls. Bodies stay the source of truth: adding, removing or
 * stepping them ends by copying their state into the pose list, which keeps the same order as the
 * box list. A contact listener records impact speed while the steps run.
 */
#include "physics/BoxWorld.h"

#include "engine/Engine.h"
#include "physics/Box2D.h"

#include <algorithm>

namespace {

// Process-wide plain counters with no locking, so worlds must be made and destroyed on one thread.
int gWorlds = 0, gBoxes = 0;

constexpr float kWidth = 1024;
constexpr float kFriction = 0.6f, kRestitution = 0.1f, kDensity = 1.0f;
constexpr int kDropTries = 16;

float meters(float points) {
    return points / BoxWorld::kPointsPerMeter;
}
float points(float m) {
    return m * BoxWorld::kPointsPerMeter;
}
b2Vec2 meters(eng::Vec2 p) {
    return {meters(p.x), meters(p.y)};
}

// A static box from (x0, y0) to (x1, y1), in design points.
void addStaticBox(b2World& world, float x0, float y0, float x1, float y1) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(meters((x0 + x1) / 2), meters((y0 + y1) / 2));
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    // SetAsBox takes half extents, hence the division by two.
    shape.SetAsBox(meters((x1 - x0) / 2), meters((y1 - y0) / 2));
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = kFriction;
    body->CreateFixture(&fixture);
}

} // namespace

// Keeps the fastest approach of two bodies that begin to touch.
class BoxWorld::Landings : public b2ContactListener {
  public:
    // Contact begins before its impulses are solved, so the velocities still show the approach.
    // Separating bodies give a negative value, which the running maximum ignores.
    void BeginContact(b2Contact* contact) override {
        b2WorldManifold m;
        contact->GetWorldManifold(&m);
        const b2Body* a = contact->GetFixtureA()->GetBody();
        const b2Body* b = contact->GetFixtureB()->GetBody();
        for (int i = 0; i < contact->GetManifold()->pointCount; ++i) {
            const b2Vec2 p = m.points[i];
            const b2Vec2 rel =
                b->GetLinearVelocityFromWorldPoint(p) - a->GetLinearVelocityFromWorldPoint(p);
            // The normal points from A to B: B comes closer while rel runs against it.
            hardest = std::max(hardest, -b2Dot(rel, m.normal));
        }
    }
    float hardest = 0; // metres per second
};

BoxWorld::BoxWorld()
    : landings_(std::make_unique<Landings>()), world_(std::make_unique<b2World>(b2Vec2(0, -10))) {
    ++gWorlds;
    // The world keeps only a raw pointer to the listener, so the listener must outlive it.
    world_->SetContactListener(landings_.get());
    // The ground, a metre deep below its top edge, and the walls just outside the sides.
    addStaticBox(*world_, -kPointsPerMeter, -kPointsPerMeter, kWidth + kPointsPerMeter, kGroundTop);
    addStaticBox(*world_, -kPointsPerMeter, -kPointsPerMeter, 0, kWallTop);
    addStaticBox(*world_, kWidth, -kPointsPerMeter, kWidth + kPointsPerMeter, kWallTop);
}

BoxWorld::~BoxWorld() {
    gBoxes -= static_cast<int>(boxes_.size());
    boxes_.clear();
    world_.reset(); // frees every body before the listener goes
    --gWorlds;
}

int BoxWorld::liveWorlds() {
    return gWorlds;
}
int BoxWorld::liveBoxes() {
    return gBoxes;
}

// The AABB query finds candidates and the exact shape test confirms them. The result is the
// highest top among the boxes hit, and topOfHit is left untouched when there is no hit.
bool BoxWorld::overlapsAny(eng::Vec2 centre, float side, float angle, float* topOfHit) const {
    b2PolygonShape shape;
    shape.SetAsBox(meters(side / 2), meters(side / 2));
    const b2Transform xf(meters(centre), b2Rot(angle));
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    struct Query : b2QueryCallback {
        const b2PolygonShape* shape = nullptr;
        const b2Transform* xf = nullptr;
        bool hit = false;
        float top = 0;
        bool ReportFixture(b2Fixture* f) override {
            // Returning true continues the query. Ground and walls are skipped because add() has
            // already clamped the centre clear of them.
            if (f->GetBody()->GetType() != b2_dynamicBody) return true;
            if (!b2TestOverlap(shape, 0, f->GetShape(), 0, *xf, f->GetBody()->GetTransform()))
                return true;
            hit = true;
            top = std::max(top, f->GetAABB(0).upperBound.y);
            return true;
        }
    } q;
    q.shape = &shape;
    q.xf = &xf;
    world_->QueryAABB(&q, box);
    if (q.hit) *topOfHit = points(q.top);
    return q.hit;
}

uint32_t BoxWorld::add(NewBox box) {
    const float side = std::clamp(box.side, 10.0f, 400.0f);
    const float half = side / 2;
    // Half the box's diagonal: its reach from the centre at any angle.
    const float reach = half * 1.4143f;
    eng::Vec2 c = box.centre;
    c.x = std::clamp(c.x, reach, kWidth - reach);
    c.y = std::clamp(c.y, kGroundTop + reach, kWallTop - reach);
    float top = 0;
    // Each hit lifts the centre one point clear of the highest box met: a top at 108 with reach
    // 42.4 gives 151.4. The new place may meet other boxes, so it is tested again.
    for (int i = 0; i < kDropTries && overlapsAny(c, side, box.angle, &top); ++i)
        c.y = std::min(top + reach + 1, kWallTop - reach);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = meters(c);
    def.angle = box.angle;
    def.angularVelocity = box.spin;
    b2Body* body = world_->CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(meters(half), meters(half));
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = kDensity;
    fixture.friction = kFriction;
    fixture.restitution = kRestitution;
    body->CreateFixture(&fixture);

    const uint32_t id = nextId_++;
    boxes_.push_back({id, body, side});
    ++gBoxes;
    // Refreshing here makes the new box the last pose at once; PhysicsDemo::dropBox reads it
    // straight after adding.
    refreshPoses();
    return id;
}

void BoxWorld::remove(uint32_t id) {
    auto it = std::find_if(boxes_.begin(), boxes_.end(), [id](const Box& b) { return b.id == id; });
    if (it == boxes_.end()) return;
    world_->DestroyBody(it->body);
    // Erasing in place keeps the order, which PhysicsDemo relies on when it pairs its sprites with
    // poses by index.
    boxes_.erase(it);
    --gBoxes;
    refreshPoses();
}

int BoxWorld::advance(float dt) {
    landings_->hardest = 0;
    // A frame of the clock is one step; only a longer one takes more.
    pending_ += std::max(dt, 0.0f);
    int taken = 0;
    // The small tolerance lets a frame a hair under 1/60 s still take its step. A 0.01 s frame
    // takes none, and a second one makes 0.02 s: one step, with about 0.0033 s carried over.
    while (pending_ >= kStep * 0.999f) {
        // A 0.2 s frame holds 12 steps: 8 are taken and the remaining 0.067 s or so is discarded.
        if (taken == kMaxStepsPerFrame) {
            eng::debugf("physics: a %.3f s frame; %.3f s not stepped", static_cast<double>(dt),
                        static_cast<double>(pending_));
            pending_ = 0;
            break;
        }
        world_->Step(kStep, kVelocityIterations, kPositionIterations);
        pending_ = std::max(pending_ - kStep, 0.0f);
        ++taken;
        ++steps_;
    }
    hardestLanding_ = points(landings_->hardest);
    // With no step taken the bodies have not moved, so the poses still hold.
    if (taken > 0) refreshPoses();
    return taken;
}

void BoxWorld::refreshPoses() {
    poses_.resize(boxes_.size());
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const b2Body* b = boxes_[i].body;
        Pose& p = poses_[i];
        p.id = boxes_[i].id;
        p.centre = {points(b->GetPosition().x), points(b->GetPosition().y)};
        p.angle = b->GetAngle();
        p.side = boxes_[i].side;
        p.speed = points(b->GetLinearVelocity().Length());
        p.awake = b->IsAwake();
    }
}
