/*
 * Checks that particle descriptions are parsed, clamped and remembered, and that the systems made
 * from them emit, move, fade and die accordingly. parseParticlePlist turns text into a
 * ParticleConfig without an engine, while ParticleSystem::create looks a file up by name in the
 * engine's folder and reports trouble to the engine's log. The motion tests skip files: simple()
 * makes a config and run() steps the system by sixtieths of a second, so 30 frames are half a
 * second. The fixture's engine has to exist before a system is created, and the last test lets its
 * frames do the stepping.
 */
#include "engine/Particles.h"
#include "engine/Engine.h"
#include "engine/Layer.h"
#include "engine/headless/Headless.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace eng;

namespace {

// Besides the values the tests read, the sample holds things the parser has to get past: a comment
// between keys, an escaped ampersand, a nested dictionary with an array, and a bare boolean. It
// also serves as the good file on disk.
const char* kSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>angle</key><real>90</real>
    <key>angleVariance</key><real>15.5</real>
    <key>blendFuncDestination</key><integer>1</integer>
    <key>blendFuncSource</key><integer>770</integer>
    <key>duration</key><real>-1</real>
    <key>emitterType</key><real>0</real>
    <key>finishColorAlpha</key><real>0</real>
    <key>finishColorBlue</key><real>0.5</real>
    <key>finishColorGreen</key><real>0.5</real>
    <key>finishColorRed</key><real>1</real>
    <!-- a comment between keys -->
    <key>finishParticleSize</key><real>4</real>
    <key>gravityx</key><real>0</real>
    <key>gravityy</key><real>-120</real>
    <key>maxParticles</key><real>40</real>
    <key>particleLifespan</key><real>0.8</real>
    <key>particleLifespanVariance</key><real>0.2</real>
    <key>sourcePositionVariancex</key><real>10</real>
    <key>sourcePositionVariancey</key><real>0</real>
    <key>speed</key><real>150</real>
    <key>startColorAlpha</key><real>1</real>
    <key>startColorBlue</key><real>0.25</real>
    <key>startColorGreen</key><real>0.75</real>
    <key>startColorRed</key><real>1</real>
    <key>startParticleSize</key><real>32</real>
    <key>startParticleSizeVariance</key><real>8</real>
    <key>textureFileName</key><string>spark &amp; star.png</string>
    <key>textureImageData</key><string></string>
    <key>nested</key><dict><key>x</key><array><integer>1</integer><true/></array></dict>
    <key>yes</key><true/>
</dict>
</plist>
)";

// `life` is in seconds and `rate` in particles per second. With speed 0 the particles stay where
// they were emitted, so counts and positions are easy to predict; tests that need motion set it
// themselves.
ParticleConfig simple(int max, float life, float rate) {
    ParticleConfig c;
    c.maxParticles = max;
    c.life = life;
    c.emissionRate = rate;
    c.startSize = 8;
    c.speed = 0;
    return c;
}

struct Particles : ::testing::Test {
    // Declared before the engine and so destroyed after it: the folder outlasts the engine that
    // reads from it.
    svc::ScratchDir assets;
    // Borrowed from the log moved into the engine; valid only as long as that engine.
    headless::CapturingLog* log = nullptr;
    std::unique_ptr<Engine> engine;
    void SetUp() override {
        Services s;
        auto l = std::make_unique<headless::CapturingLog>();
        log = l.get();
        s.log = std::move(l);
        s.resourceDirs = {assets.path()};
        s.seed = 7;
        engine = std::make_unique<Engine>(std::move(s));
    }
    // Steps the system directly, without a scene or engine frames, so the only time that passes is
    // the given number of sixtieths.
    void run(ParticleSystem& ps, int frames) {
        for (int i = 0; i < frames; ++i)
            ps.updateParticles(1.0f / 60);
    }
};

} // namespace

TEST(ParticlePlist, ParsesTheDesignerFormat) {
    std::string error;
    auto c = parseParticlePlist(kSample, &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->maxParticles, 40);
    EXPECT_FLOAT_EQ(c->angleVar, 15.5f);
    EXPECT_FLOAT_EQ(c->duration, -1);
    EXPECT_FLOAT_EQ(c->life, 0.8f);
    EXPECT_FLOAT_EQ(c->lifeVar, 0.2f);
    EXPECT_FLOAT_EQ(c->gravity.y, -120);
    EXPECT_FLOAT_EQ(c->posVar.x, 10);
    EXPECT_FLOAT_EQ(c->speed, 150);
    EXPECT_FLOAT_EQ(c->startSize, 32);
    EXPECT_FLOAT_EQ(c->endSize, 4);
    EXPECT_FLOAT_EQ(c->startColor.g, 0.75f);
    EXPECT_FLOAT_EQ(c->endColor.a, 0);
    // The sample's blendFuncDestination of 1 is GL_ONE, which is what makes the blending additive.
    EXPECT_TRUE(c->additive);
    // The &amp; of the file has to come out as a plain ampersand, or the texture would be looked
    // up under the wrong name.
    EXPECT_EQ(c->textureFileName, "spark & star.png");
}

TEST(ParticlePlist, RefusesWhatIsNotAParticleDescription) {
    // The one with only a speed is well formed but lacks maxParticles, and that is enough to
    // refuse it. Short descriptions in the tests below carry that key for this reason.
    const char* bad[] = {
        "",
        "just text",
        "<plist><dict><key>maxParticles</key><real>1</real>", // unterminated
        "<plist><dict><key>maxParticles</key><real>abc</real></dict></plist>",
        "<plist><dict><key>maxParticles</key></dict></plist>",        // key without value
        "<plist><dict><key>speed</key><real>1</real></dict></plist>", // not particles
        "<plist><array><real>1</real></array></plist>",
    };
    for (const char* x : bad) {
        std::string error;
        EXPECT_FALSE(parseParticlePlist(x, &error)) << x;
        EXPECT_FALSE(error.empty()) << x;
    }
}

TEST_F(Particles, EmissionFollowsTheRateAndStaysWithinMaxParticles) {
    auto ps = ParticleSystem::createWithConfig(simple(20, 100, 30), "test");
    run(*ps, 30); // half a second at 30 per second
    // 0.5 s at 30 per second makes 15; the tolerance of one allows for rounding in the summed time
    // steps.
    EXPECT_NEAR(static_cast<int>(ps->particleCount()), 15, 1);
    // Five more seconds would bring 150 particles, and with a life of 100 s none dies, so only the
    // limit of 20 holds the count down. A full system stays active.
    for (int i = 0; i < 10; ++i) {
        run(*ps, 30);
        EXPECT_LE(ps->particleCount(), 20u);
    }
    EXPECT_EQ(ps->particleCount(), 20u);
    EXPECT_TRUE(ps->isActive());
}

TEST_F(Particles, StopLetsLiveParticlesFinishTheirLife) {
    auto ps = ParticleSystem::createWithConfig(simple(50, 1, 40), "test");
    run(*ps, 30);
    size_t live = ps->particleCount();
    ASSERT_GT(live, 0u);
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    run(*ps, 1);
    EXPECT_LE(ps->particleCount(), live); // nothing new
    EXPECT_GT(ps->particleCount(), 0u);
    // With the frame above this makes 62 frames, about 1.03 s. That is more than the life of 1 s,
    // so even a particle born just before the stop is gone.
    run(*ps, 61);
    EXPECT_EQ(ps->particleCount(), 0u);
    // A stopped system that has run empty can be started again with the same config.
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    run(*ps, 10);
    EXPECT_GT(ps->particleCount(), 0u);
}

TEST_F(Particles, FiniteDurationStopsEmitting) {
    ParticleConfig c = simple(100, 0.2f, 50);
    c.duration = 0.5f;
    auto ps = ParticleSystem::createWithConfig(c, "burst");
    // 0.5 s is 30 frames. The checks sit at 29 and 31 so that rounding of the summed time cannot
    // decide the result.
    run(*ps, 29);
    EXPECT_TRUE(ps->isActive());
    run(*ps, 2);
    EXPECT_FALSE(ps->isActive());
    // The last particles live 0.2 s, or 12 frames, so 20 are enough to empty the system.
    run(*ps, 20);
    EXPECT_EQ(ps->particleCount(), 0u);
}

// A burst restarted plays again in full, frame by frame as the first time, whether it had
// finished or was halfway through.
TEST_F(Particles, AResetBurstPlaysAgainInFull) {
    ParticleConfig c = simple(100, 0.2f, 50);
    c.duration = 0.5f;
    // Counts after each of 45 frames, 0.75 s in all, which covers the 0.5 s of emission and the
    // 0.2 s the last particles live.
    auto counts = [](ParticleSystem& ps) {
        std::vector<size_t> n;
        for (int i = 0; i < 45; ++i) {
            ps.updateParticles(1.0f / 60);
            n.push_back(ps.particleCount());
        }
        return n;
    };
    auto fresh = ParticleSystem::createWithConfig(c, "burst");
    const std::vector<size_t> first = counts(*fresh);
    ASSERT_FALSE(fresh->isActive());
    // 45 frames is a burst that has ended, 12 frames one stopped 0.2 s into its 0.5 s.
    for (int before : {45, 12}) {
        SCOPED_TRACE(testing::Message() << "reset after " << before << " frames");
        auto ps = ParticleSystem::createWithConfig(c, "burst");
        run(*ps, before);
        ps->resetSystem();
        EXPECT_EQ(ps->elapsed(), 0);
        // Frame by frame, not just in total: at 50 per second a frame brings 0.83 of a particle,
        // so a fraction left over from before the reset could shift a birth to another frame.
        EXPECT_EQ(counts(*ps), first);
    }
}

// Radial acceleration pushes a particle along its way out from the system, tangential
// acceleration bends that way to the left: one particle sent to the right at 100 points
// per second for half a second, with each in turn.
TEST_F(Particles, RadialAndTangentialAccelerationBendTheFlight) {
    struct Case {
        const char* name;
        float radial, tangential;
        // At 100 points per second, 0.5 s covers 50 points. A radial 200 adds or takes 200 * 0.5 *
        // 0.5 / 2 = 25, giving about 75 or 25. The tangential 200 lifts the particle by roughly 25
        // and, as its direction from the centre turns, costs it a little of its way to the right.
        float minX, maxX, minY, maxY; // where the particle is after 0.5 s
    } const cases[] = {
        {"none", 0, 0, 49, 51, -0.01f, 0.01f},
        {"radial out", 200, 0, 70, 80, -0.01f, 0.01f},
        {"radial in", -200, 0, 20, 30, -0.01f, 0.01f},
        {"tangential", 0, 200, 40, 49, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleConfig cfg = simple(1, 10, 60);
        cfg.speed = 100;
        cfg.angle = 0;
        cfg.radialAccel = c.radial;
        cfg.tangentialAccel = c.tangential;
        auto ps = ParticleSystem::createWithConfig(cfg, "swirl");
        // One particle is due per frame at this rate; the second frame covers rounding, and the
        // limit of 1 prevents another.
        run(*ps, 2); // the particle is out
        ASSERT_EQ(ps->particleCount(), 1u);
        // Distances are measured from here, as the particle may already have moved in the frames
        // that emitted it.
        const Vec2 from = ps->particles()[0].pos;
        run(*ps, 30);
        const Vec2 p = ps->particles()[0].pos - from;
        EXPECT_GT(p.x, c.minX);
        EXPECT_LT(p.x, c.maxX);
        EXPECT_GT(p.y, c.minY);
        EXPECT_LT(p.y, c.maxY);
    }
}

TEST_F(Particles, ParticlesKeepTheirPlaceWhenTheSystemMoves) {
    auto ps = ParticleSystem::createWithConfig(simple(100, 10, 60), "trail");
    ps->setPosition(10, 20);
    run(*ps, 10);
    // A copy, because particles() refers to the live list, which the next run changes.
    std::vector<Particle> before = ps->particles();
    ASSERT_FALSE(before.empty());
    ps->setPosition(300, 400);
    run(*ps, 10);
    const auto& after = ps->particles();
    ASSERT_GT(after.size(), before.size());
    // With a life of 10 s nothing dies here, so the old particles keep their indices and the new
    // ones follow them. That is why back() is one born at the new position.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(after[i].pos.x, 10);
        EXPECT_FLOAT_EQ(after[i].pos.y, 20);
    }
    EXPECT_FLOAT_EQ(after.back().pos.x, 300);
    EXPECT_FLOAT_EQ(after.back().pos.y, 400);
}

TEST_F(Particles, MotionSizeAndColourFollowTheDescription) {
    ParticleConfig c = simple(1, 1, 2000);
    c.speed = 60;
    c.angle = 0; // to the right
    c.gravity = {0, -100};
    c.startSize = 20;
    c.endSize = 10;
    c.startColor = {1, 1, 1, 1};
    c.endColor = {0, 0, 0, 0};
    auto ps = ParticleSystem::createWithConfig(c, "one");
    // At 2000 per second one millisecond is enough for two particles; the limit of 1 leaves one.
    // The step is so short that the particle is practically unmoved when `start` is taken.
    ps->updateParticles(0.001f); // emits the one particle
    ASSERT_EQ(ps->particleCount(), 1u);
    Vec2 start = ps->particles()[0].pos;
    for (int i = 0; i < 30; ++i)
        ps->updateParticles(1.0f / 60);
    const Particle& p = ps->particles()[0];
    // After 0.5 s of a 1 s life: 60 * 0.5 = 30 to the right, 100 * 0.25 / 2 = 12.5 down, size
    // halfway from 20 to 10, alpha halfway from 1 to 0. The tolerances absorb the extra
    // millisecond and the stepwise motion.
    EXPECT_NEAR(p.pos.x - start.x, 30, 0.5);
    EXPECT_LT(p.pos.y, start.y - 10);
    EXPECT_NEAR(p.size, 15, 0.2);
    EXPECT_NEAR(p.color.a, 0.5, 0.02);
}

TEST_F(Particles, SameSeedGivesTheSameParticles) {
    ParticleConfig c = simple(30, 1, 30);
    c.angleVar = 180;
    c.speed = 50;
    c.speedVar = 20;
    std::vector<Particle> first;
    for (int round = 0; round < 2; ++round) {
        // The systems draw from the engine's shared generator, which moves on as particles are
        // made. Without seeding it again the second round would start from a different point of
        // the sequence.
        engine->effectsRandom().seed(7);
        auto ps = ParticleSystem::createWithConfig(c, "a");
        run(*ps, 20);
        ASSERT_FALSE(ps->particles().empty());
        if (round == 0) {
            first = ps->particles();
            continue;
        }
        ASSERT_EQ(ps->particleCount(), first.size());
        // Compared exactly, not approximately: the same seed and the same steps have to give
        // identical positions.
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(ps->particles()[i].pos, first[i].pos);
    }
}

TEST_F(Particles, LoadsByNameAndSurvivesMissingOrBadFiles) {
    svc::writeText(assets.file("good.plist"), kSample);
    svc::writeText(assets.file("bad.plist"), "<plist><dict><key>x</key>");
    // A good description padded past the size cap is refused unread.
    std::string big = kSample;
    // One byte over the limit, and the padding is only spaces after the closing tag, so size is
    // the only thing wrong with this file.
    big.resize(kMaxParticleDescriptionBytes + 1, ' ');
    svc::writeText(assets.file("big.plist"), big);
    auto good = ParticleSystem::create("good.plist");
    EXPECT_TRUE(good->isActive());
    EXPECT_EQ(good->config().maxParticles, 40);
    EXPECT_EQ(good->pictureName(), "good.plist");
    ASSERT_TRUE(good->texture());
    EXPECT_TRUE(good->texture()->isPlaceholder()); // its texture is not in the folder

    auto missing = ParticleSystem::create("missing.plist");
    auto bad = ParticleSystem::create("bad.plist");
    auto tooBig = ParticleSystem::create("big.plist");
    // Failed loads still give a usable object, so callers need no null check: it is inactive and
    // emits nothing, even over a whole second.
    for (auto* ps : {missing.get(), bad.get(), tooBig.get()}) {
        EXPECT_FALSE(ps->isActive());
        ps->updateParticles(1);
        EXPECT_EQ(ps->particleCount(), 0u);
    }
    EXPECT_TRUE(log->contains("Missing particle description: missing.plist"));
    EXPECT_TRUE(log->contains("Bad particle description: bad.plist"));
    EXPECT_TRUE(log->contains("big.plist: 1048577 bytes, more than the 1048576 allowed"));
}

// A description is read and parsed once per game (a screen built again costs no parsing),
// yet every system made of it still says what is wrong with it; a missing file is looked
// for again, and another game reads the folder afresh.
TEST_F(Particles, ADescriptionIsReadOncePerGameAndStillLoggedForEachSystem) {
    auto countLines = [this](const std::string& needle) {
        return std::count_if(log->lines().begin(), log->lines().end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        });
    };
    const std::string clamped = "<plist><dict><key>maxParticles</key><integer>40</integer>"
                                "<key>speed</key><real>1e9</real></dict></plist>";
    svc::writeText(assets.file("spark.plist"), clamped);
    svc::writeText(assets.file("bad.plist"), "<plist><dict><key>x</key>");
    // The second round shows what was remembered. spark.plist says 5 on disk by then but still
    // yields 40, and both the clamped speed and the broken file are logged again, hence the counts
    // of 2 below.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ParticleSystem::create("spark.plist")->config().maxParticles, 40);
        EXPECT_FALSE(ParticleSystem::create("bad.plist")->isActive());
        EXPECT_FALSE(ParticleSystem::create("later.plist")->isActive());
        // Changed under the running game: it goes on with what it read.
        svc::writeText(assets.file("spark.plist"),
                       "<plist><dict><key>maxParticles</key><integer>5</integer></dict></plist>");
    }
    EXPECT_EQ(countLines("Particle description spark.plist: speed"), 2);
    EXPECT_EQ(countLines("Bad particle description: bad.plist"), 2);

    // later.plist was missing in both rounds. It loads now, so a failed lookup is not remembered.
    svc::writeText(assets.file("later.plist"), clamped);
    EXPECT_TRUE(ParticleSystem::create("later.plist")->isActive());

    // What was read belongs to the engine, so a new one finds the 5 now on disk. `log` belonged to
    // the old engine too, which is why the counting is done before this.
    engine.reset();
    Services s;
    s.log = std::make_unique<headless::CapturingLog>();
    s.resourceDirs = {assets.path()};
    Engine fresh(std::move(s));
    EXPECT_EQ(ParticleSystem::create("spark.plist")->config().maxParticles, 5);
}

TEST_F(Particles, OutOfRangeValuesAreClampedAndLogged) {
    const char* huge = R"(<plist><dict>
        <key>maxParticles</key><integer>99999999999</integer>
        <key>emitterType</key><real>-3e12</real>
        <key>blendFuncDestination</key><integer>1e30</integer>
        <key>speed</key><real>1e300</real>
        <key>particleLifespan</key><string>1e400</string>
    </dict></plist>)";
    struct Case {
        const char* key;
        // `value` is written into the description and `expected` is what the config should hold.
        // Limits work on both sides: a count of -1e20 becomes 0 and a speed of -1e300 the negative
        // limit.
        double value, expected;
    } cases[] = {{"maxParticles", 99999999999.0, kMaxParticlesLimit},
                 {"maxParticles", -1e20, 0},
                 {"maxParticles", 10000, kMaxParticlesLimit},
                 {"emitterType", 7, 1},
                 {"speed", -1e300, -kParticleValueLimit},
                 {"startParticleSize", 1e6, kParticleSizeLimit},
                 {"startParticleSizeVariance", 300, kParticleSizeLimit},
                 {"finishParticleSize", 1e6, kParticleSizeLimit},
                 {"finishParticleSizeVariance", -1e9, -kParticleSizeLimit}};
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        // The maxParticles of 5 makes the text a valid description whichever key is tested. For
        // the maxParticles cases the key appears twice and the later value counts.
        auto cfg = parseParticlePlist(format("<plist><dict><key>maxParticles</key><real>5</real>"
                                             "<key>%s</key><real>%g</real></dict></plist>",
                                             c.key, c.value),
                                      nullptr, &warnings);
        ASSERT_TRUE(cfg) << c.key;
        // Gathers the fields under their plist keys as doubles, so one comparison serves all the
        // cases.
        const std::map<std::string, double> read = {
            {"maxParticles", cfg->maxParticles},
            {"emitterType", cfg->emitterType},
            {"speed", cfg->speed},
            {"startParticleSize", cfg->startSize},
            {"startParticleSizeVariance", cfg->startSizeVar},
            {"finishParticleSize", cfg->endSize},
            {"finishParticleSizeVariance", cfg->endSizeVar}};
        double got = read.at(c.key);
        EXPECT_EQ(got, c.expected) << c.key << " " << c.value;
        // Exactly one warning: the valid maxParticles of 5 must not cause another.
        ASSERT_EQ(warnings.size(), 1u) << c.key;
        // The space after the key keeps startParticleSize from matching a warning about
        // startParticleSizeVariance.
        EXPECT_NE(warnings[0].find(std::string(c.key) + " "), std::string::npos) << warnings[0];
    }
    svc::writeText(assets.file("huge.plist"), huge);
    auto ps = ParticleSystem::create("huge.plist");
    EXPECT_EQ(ps->config().maxParticles, kMaxParticlesLimit);
    EXPECT_EQ(ps->config().emitterType, 0);
    EXPECT_FALSE(ps->config().additive); // 1e30 is not GL_ONE
    // 1e300 fits a double but not a float, so the value has to be clamped before it is narrowed.
    EXPECT_FLOAT_EQ(ps->config().speed, static_cast<float>(kParticleValueLimit));
    // 1e400 is beyond a double as well. There is no finite value left to clamp, so the life falls
    // back to 1 instead of a limit.
    EXPECT_FLOAT_EQ(ps->life(), 1); // not a finite number: the default
    EXPECT_TRUE(log->contains(
        "Particle description huge.plist: maxParticles 1e+11 is out of range; using 500"));
    run(*ps, 3);
    EXPECT_LE(ps->particleCount(), static_cast<size_t>(kMaxParticlesLimit));
}

TEST_F(Particles, RunOnStageByTheDirectorAndLeaveATrail) {
    auto scene = Scene::create();
    auto ps = ParticleSystem::createWithConfig(simple(100, 10, 60), "stage");
    ps->setPosition(5, 5);
    scene->addChild(ps);
    engine->director().runWithScene(scene);
    // No run() here: the system is updated only because it is a child of the running scene.
    for (int i = 0; i < 30; ++i)
        engine->frame(1.0 / 60);
    size_t early = ps->particleCount();
    // About 30 particles are due after half a second at 60 per second; asking for more than 20
    // leaves some slack.
    EXPECT_GT(early, 20u);
    ps->setPosition(50, 5);
    for (int i = 0; i < 30; ++i)
        engine->frame(1.0 / 60);
    // The oldest particle is at the front and keeps the place it was born at, the newest is at the
    // back where the system is now.
    EXPECT_FLOAT_EQ(ps->particles().front().pos.x, 5);
    EXPECT_FLOAT_EQ(ps->particles().back().pos.x, 50);
}
