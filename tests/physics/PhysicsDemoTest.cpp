// The physics demo scene (physics/PhysicsDemo, physics/BoxWorld): boxes that come to rest on
// the ground, stacks whose boxes never end inside one another, the cap on live boxes, a
// world that ends with its scene, one thud per tenth of a second at most, and the same
// boxes from the same seed and script.

#include "physics/PhysicsDemo.h"

#include "support/ScreenFixture.h"
#include "support/ScriptRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr float kGround = BoxWorld::kGroundTop;

// The lowest point of a box: its centre less the half extents its turn gives it.
float bottomOf(const BoxWorld::Pose& p) {
    const float h = p.side / 2;
    return p.centre.y - h * (std::fabs(std::cos(p.angle)) + std::fabs(std::sin(p.angle)));
}

// True if two boxes, each shrunk by `slack` points on every side, still overlap (the
// separating-axis test over the four edge directions).
bool overlap(const BoxWorld::Pose& a, const BoxWorld::Pose& b, float slack) {
    const BoxWorld::Pose* boxes[2] = {&a, &b};
    for (const BoxWorld::Pose* axisOf : boxes) {
        for (int k = 0; k < 2; ++k) {
            const float ang = axisOf->angle + static_cast<float>(k) * 1.5707963f;
            const eng::Vec2 axis(std::cos(ang), std::sin(ang));
            float lo[2], hi[2];
            for (int i = 0; i < 2; ++i) {
                const BoxWorld::Pose& p = *boxes[i];
                const float h = p.side / 2 - slack;
                const float c = p.centre.x * axis.x + p.centre.y * axis.y;
                const float r =
                    h * (std::fabs(std::cos(p.angle - ang)) + std::fabs(std::sin(p.angle - ang)));
                lo[i] = c - r;
                hi[i] = c + r;
            }
            if (hi[0] <= lo[1] || hi[1] <= lo[0]) return false;
        }
    }
    return true;
}

class PhysicsDemoTest : public ScreenTest<PhysicsDemo> {
  protected:
    PhysicsDemoTest() : ScreenTest("PhysicsDemo") {}
    const BoxWorld& world() const { return screen->world(); }
    // Plays frames until every box sleeps, at most `seconds`; returns the seconds it took.
    double settle(double seconds) {
        double t = 0;
        for (; t < seconds; t += HeadlessGame::kFrame) {
            const auto& poses = world().poses();
            if (std::none_of(poses.begin(), poses.end(),
                             [](const BoxWorld::Pose& p) { return p.awake; }))
                break;
            game->frames(1);
        }
        return t;
    }
    int thuds() const { return effectCount(PhysicsDemo::kThud); }
};

TEST_F(PhysicsDemoTest, ABoxDroppedOnTheEmptyGroundComesToRestOnIt) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        start(1, seed);
        tapAt({512, 600});
        game->frames(1);
        ASSERT_EQ(world().boxCount(), 1u);
        EXPECT_LT(settle(5.0), 5.0) << "seed " << seed << ": still moving after 5 s";
        const BoxWorld::Pose p = world().poses().front();
        EXPECT_FALSE(p.awake);
        EXPECT_EQ(p.speed, 0.0f);
        EXPECT_NEAR(bottomOf(p), kGround, 1.0f) << "seed " << seed;
        // It fell: a landing that hard is heard.
        EXPECT_GE(thuds(), 1);
        // The picture stands where the body is, turned as it is (clockwise degrees).
        const auto& sprite = *screen->stage()->children().front();
        EXPECT_EQ(sprite.position(), p.centre);
        EXPECT_NEAR(sprite.rotation(), -p.angle * 57.29578f, 1e-3f);
    }
}

TEST_F(PhysicsDemoTest, TwentyTapsInAColumnStackWithoutBoxesInsideOneAnother) {
    for (uint32_t seed : {1u, 5u, 9u}) {
        start(1, seed);
        for (int i = 0; i < 20; ++i) {
            tapAt({512, 700});
            game->wait(0.3);
        }
        settle(12.0);
        const auto& poses = world().poses();
        ASSERT_EQ(poses.size(), 20u);
        for (size_t i = 0; i < poses.size(); ++i) {
            EXPECT_GE(bottomOf(poses[i]), kGround - 1.0f) << "seed " << seed << " box " << i;
            EXPECT_GE(poses[i].centre.x, 0.0f);
            EXPECT_LE(poses[i].centre.x, 1024.0f);
            for (size_t j = i + 1; j < poses.size(); ++j)
                EXPECT_FALSE(overlap(poses[i], poses[j], 1.5f))
                    << "seed " << seed << ": boxes " << i << " and " << j << " overlap";
        }
    }
}

TEST_F(PhysicsDemoTest, TheCapHoldsUnderAThousandTaps) {
    start(1, 4);
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        tapAt({static_cast<float>(40 + (i * 37) % 944), static_cast<float>(300 + (i * 53) % 460)});
        EXPECT_LE(screen->liveBoxes(), PhysicsDemo::kMaxBoxes);
        most = std::max(most, world().boxCount());
    }
    EXPECT_LE(most, static_cast<size_t>(PhysicsDemo::kMaxBoxes + PhysicsDemo::kMaxLeaving));
    game->wait(PhysicsDemo::kFadeSeconds + 0.1);
    // The fading ones are gone; the newest 200 stay, each with its one picture.
    EXPECT_EQ(world().boxCount(), static_cast<size_t>(PhysicsDemo::kMaxBoxes));
    EXPECT_EQ(screen->stage()->children().size(), static_cast<size_t>(PhysicsDemo::kMaxBoxes));
    EXPECT_EQ(world().poses().front().id, 801u);
    EXPECT_EQ(BoxWorld::liveBoxes(), PhysicsDemo::kMaxBoxes);
}

TEST_F(PhysicsDemoTest, TheOldestFadesOutAndGoes) {
    start(1, 2);
    for (int i = 0; i < PhysicsDemo::kMaxBoxes + 1; ++i)
        tapAt({static_cast<float>(60 + (i * 61) % 900), 700});
    std::weak_ptr<eng::Node> oldest = screen->stage()->children().front();
    EXPECT_EQ(screen->liveBoxes(), PhysicsDemo::kMaxBoxes);
    game->wait(PhysicsDemo::kFadeSeconds / 2);
    ASSERT_FALSE(oldest.expired());
    EXPECT_GT(oldest.lock()->opacity(), 60);
    EXPECT_LT(oldest.lock()->opacity(), 200);
    game->wait(PhysicsDemo::kFadeSeconds / 2 + 0.05);
    EXPECT_TRUE(oldest.expired());
    EXPECT_EQ(world().poses().front().id, 2u);
}

TEST_F(PhysicsDemoTest, TheWorldAndItsBodiesEndWithTheScene) {
    start(1);
    for (int i = 0; i < 30; ++i)
        tapAt({static_cast<float>(100 + 25 * i), 650});
    game->wait(0.5);
    EXPECT_EQ(BoxWorld::liveWorlds(), 1);
    EXPECT_EQ(BoxWorld::liveBoxes(), 30);
    std::weak_ptr<eng::Node> layer = screen->shared_from_this();
    std::weak_ptr<eng::Node> box = screen->stage()->children().back();
    screen = nullptr;
    game->back();
    game->frames(2);
    EXPECT_EQ(game->screenName(), "MainScreen");
    EXPECT_TRUE(layer.expired());
    EXPECT_TRUE(box.expired());
    EXPECT_EQ(BoxWorld::liveWorlds(), 0);
    EXPECT_EQ(BoxWorld::liveBoxes(), 0);
}

TEST_F(PhysicsDemoTest, ThudsOnHardLandingsOnlyAndAtMostOneATenthOfASecond) {
    // A box set down just above the ground lands too softly to be heard.
    start(1);
    tapAt({512, 0});
    settle(3);
    EXPECT_EQ(thuds(), 0);
    // Boxes raining down land hard, often within a tenth of a second of each other.
    start(1);
    for (int i = 0; i < 60; ++i) {
        tapAt({static_cast<float>(80 + (i * 97) % 860), 740});
        game->frames(2);
    }
    game->wait(3);
    std::vector<double> at;
    for (const eng::Json& ev : rec.of("effect"))
        if (EventRecorder::str(ev, "file") == PhysicsDemo::kThud)
            at.push_back(EventRecorder::num(ev, "t"));
    ASSERT_GE(at.size(), 5u);
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], PhysicsDemo::kThudGap - 1e-6) << "thud " << i;
}

TEST_F(PhysicsDemoTest, TapsOffTheWindowDropAtItsEdgeInsideTheWalls) {
    start(1);
    tapAt({-300, 400});
    tapAt({1500, 2000});
    const auto& poses = world().poses();
    ASSERT_EQ(poses.size(), 2u);
    for (const auto& p : poses) {
        const float reach = p.side / 2 * 1.4143f;
        EXPECT_GE(p.centre.x, reach - 0.01f);
        EXPECT_LE(p.centre.x, 1024 - reach + 0.01f);
        EXPECT_LE(p.centre.y, 768.0f);
    }
    EXPECT_LE(poses[0].centre.x, 70.0f);
    EXPECT_GE(poses[1].centre.x, 954.0f);
}

TEST_F(PhysicsDemoTest, ATapOnABoxDropsTheNewOneOnTopOfIt) {
    start(1);
    tapAt({512, 100});
    settle(3);
    const BoxWorld::Pose first = world().poses().front();
    tapAt(first.centre);
    const BoxWorld::Pose second = world().poses().back();
    EXPECT_FALSE(overlap(first, second, 0));
    EXPECT_GT(second.centre.y, first.centre.y);
}

TEST(BoxWorld, StepsOncePerFrameAndAtMostEightTimesForALongOne) {
    BoxWorld w;
    EXPECT_EQ(w.advance(1.0f / 60), 1);
    EXPECT_EQ(w.advance(0.5f / 60), 0);
    EXPECT_EQ(w.advance(0.5f / 60), 1);
    EXPECT_EQ(w.advance(2.0f / 60), 2);
    EXPECT_EQ(w.advance(1.0f), BoxWorld::kMaxStepsPerFrame);
    // The stall is dropped, not carried into the next frames.
    EXPECT_EQ(w.advance(1.0f / 60), 1);
    EXPECT_EQ(w.advance(-1.0f), 0);
}

// The scripted demo's events, dumps of every box included, from one seed are the same run
// after run; another seed drops other boxes.
TEST(PhysicsDemoScript, TheSameSeedAndScriptGiveTheSameEvents) {
    const auto script = std::filesystem::path(HABITS_SOURCE_DIR) / "tests/scripts/physics.txt";
    const ScriptRun a = runScriptFile(script), b = runScriptFile(script);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.events.find("\"ev\":\"dump\""), std::string::npos);
    EXPECT_EQ(a.events, b.events);

    std::vector<std::string> args = scriptOptions(script);
    args.insert(args.end(), {"--seed", "8", "--script", script.string()});
    std::istringstream none;
    std::ostringstream events, err;
    ASSERT_EQ(runnerMain(args, none, events, err), 0) << err.str();
    EXPECT_NE(events.str(), a.events);
}

} // namespace
