/*
 * Checks the celebration that ends a play area: which effects it builds, which sounds it plays,
 * and when it leads to PlayArea_1. Tests first call make(), which puts a fresh layer on the
 * running scene, hangs a Completion on it and builds both particle effects. They then drive the
 * Completion and read the outcome from the effects, the played sounds, the log and the scene
 * changes recorded in rec. The parameterized suites run the same checks on the configurations that
 * the brushing, laundry and toilet scenes supply, while the last tests cover repeated finishes and
 * the order in which scene and Completion go away.
 */
#include "support/ScreenFixture.h"

#include "activities/PlayArea_2Brush.h"
#include "activities/PlayArea_3Wash.h"
#include "activities/PlayArea_4Toilet.h"
#include "app/Design.h"
#include "frame/Completion.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// A bare scene layer that owns a Completion, on the headless game.
class CompletionTest : public HeadlessTest {
  protected:
    void make(CompletionConfig c) {
        HeadlessOptions o;
        o.sink = &rec;
        game = std::make_unique<HeadlessGame>(o);
        auto scene = eng::Scene::create();
        layer = eng::Layer::create();
        scene->addChild(layer);
        game->director().replaceScene(scene);
        // replaceScene takes effect at the end of a frame, so one has to pass before the layer is
        // on the running scene and its timers can run.
        game->frames(1);
        ASSERT_EQ(game->director().runningScene(), scene.get());
        done = std::make_unique<Completion>(*layer, std::move(c));
        done->makeSparkle();
        done->makeDoneBurst();
        // Forgets what starting the game and swapping the scene recorded, so that rec.scenes()
        // later holds only changes made after this point.
        rec.clear();
    }
    // Sums the plays of every line in kPraise, so the result does not depend on which line the
    // random draw picked.
    int praiseCount() {
        int n = 0;
        for (const char* p : Completion::kPraise)
            n += effectCount(p);
        return n;
    }

    // Declared before done: members are destroyed in reverse order, so the Completion goes while
    // this pointer still keeps its layer alive.
    eng::LayerPtr layer;
    std::unique_ptr<Completion> done;
};

TEST(PraiseList, HasTheTenLinesInOrder) {
    const std::array<const char*, 10> want = {
        "Awesome.ogg",    "Cool.ogg",        "Excelent.ogg", "Great 2.ogg", "Superb.ogg",
        "Phenomenal.ogg", "Stupandeous.ogg", "Sweet.ogg",    "Terffic.ogg", "Well done.ogg"};
    // EXPECT_STREQ compares the characters, so the exact spelling of each file name counts;
    // EXPECT_EQ on const char* would compare addresses.
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_STREQ(Completion::kPraise[i], want[i]) << i;
}

TEST_F(CompletionTest, PraiseWordPlaysTheDrawnLineAndEveryLineComesAboutOneInTen) {
    make(PlayArea_3Wash::completionConfig());
    std::array<int, 10> seen{};
    const int draws = 3000;
    for (int n = 0; n < draws; ++n) {
        const int i = done->PraiseWord();
        // These two stop the test before a bad index reaches kPraise or seen.
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 10);
        ASSERT_EQ(game->audio().effectsPlayed().back(),
                  Completion::kPraise[static_cast<size_t>(i)]);
        ++seen[static_cast<size_t>(i)];
    }
    // With 3000 draws over 10 lines each is expected 300 times, with a standard deviation of about
    // 16 (the root of 3000 * 0.1 * 0.9). The limits of 70 either way are over four deviations
    // wide, so an even draw stays inside them.
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GT(seen[i], 230) << Completion::kPraise[i];
        EXPECT_LT(seen[i], 370) << Completion::kPraise[i];
    }
}

// What one scene's configuration must produce. The full flags mean that the effect is stretched by
// the design scale instead of staying at 1, and sparkleAt is in design units, converted by app::dp
// in the check.
struct BuildCase {
    const char* name;
    CompletionConfig config;
    int burstZ, sparkleZ;
    bool burstFull, sparkleFull;
    float burstStart, burstEnd, sparkleStart, sparkleEnd; // < 0: as the description gives
    eng::Vec2 sparkleAt;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BuildCase; failures then show the scene's name instead of the raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

class CompletionBuild : public CompletionTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(CompletionBuild, MakesBothEffectsStoppedWithTheScenesData) {
    const BuildCase& c = GetParam();
    make(c.config);
    // Untouched systems made from the same descriptions are the reference for sizes given as
    // negative: toilet's -1 compares with plainBurst, while brushing's 41 is compared directly.
    const auto plainBurst = eng::ParticleSystem::create(Completion::kDoneBurst);
    const auto plainSparkle = eng::ParticleSystem::create(Completion::kSparkle);

    eng::ParticleSystem* b = done->doneBurst();
    eng::ParticleSystem* s = done->sparkle();
    // Has to be an ASSERT, as both pointers are dereferenced below.
    ASSERT_TRUE(b && s);
    EXPECT_FALSE(b->isActive());
    EXPECT_FALSE(s->isActive());
    EXPECT_EQ(b->parent(), layer.get());
    EXPECT_EQ(s->parent(), layer.get());
    EXPECT_EQ(b->zOrder(), c.burstZ);
    EXPECT_EQ(s->zOrder(), c.sparkleZ);
    EXPECT_EQ(b->position(), app::dp(512, 384));
    EXPECT_EQ(s->position(), app::dp(c.sparkleAt));
    EXPECT_FLOAT_EQ(b->scaleX(), c.burstFull ? app::designScaleX() : 1.0f);
    EXPECT_FLOAT_EQ(s->scaleY(), c.sparkleFull ? app::designScaleY() : 1.0f);
    EXPECT_EQ(b->startSize(), c.burstStart < 0 ? plainBurst->startSize() : c.burstStart);
    EXPECT_EQ(b->endSize(), c.burstEnd < 0 ? plainBurst->endSize() : c.burstEnd);
    EXPECT_EQ(s->startSize(), c.sparkleStart < 0 ? plainSparkle->startSize() : c.sparkleStart);
    EXPECT_EQ(s->endSize(), c.sparkleEnd < 0 ? plainSparkle->endSize() : c.sparkleEnd);
}

INSTANTIATE_TEST_SUITE_P(Scenes, CompletionBuild,
                         ::testing::Values(BuildCase{"brushing",
                                                     PlayArea_2Brush::completionConfig(),
                                                     50,
                                                     50,
                                                     false,
                                                     false,
                                                     41,
                                                     110,
                                                     5,
                                                     15,
                                                     {513, 390}},
                                           BuildCase{"laundry",
                                                     PlayArea_3Wash::completionConfig(),
                                                     10,
                                                     10,
                                                     true,
                                                     true,
                                                     -1,
                                                     -1,
                                                     -1,
                                                     -1,
                                                     {1000000, 1000000}},
                                           BuildCase{"toilet",
                                                     PlayArea_4Toilet::completionConfig(),
                                                     100,
                                                     10,
                                                     true,
                                                     true,
                                                     -1,
                                                     -1,
                                                     -1,
                                                     -1,
                                                     {1000000, 1000000}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first call moves the sparkle to the given point; the second has no argument and must leave
// it there. Each call plays the small sound once more, and neither counts as finishing.
TEST_F(CompletionTest, StepSparkleRestartsWhereItStandsOrWhereItIsSent) {
    make(PlayArea_3Wash::completionConfig());
    done->stepSparkle({229, 436});
    EXPECT_TRUE(restarted(*done->sparkle()));
    EXPECT_EQ(done->sparkle()->position(), app::dp(229, 436));
    EXPECT_EQ(effectCount(Completion::kSmallSound), 1);
    done->stepSparkle();
    EXPECT_EQ(done->sparkle()->position(), app::dp(229, 436));
    EXPECT_EQ(effectCount(Completion::kSmallSound), 2);
    EXPECT_FALSE(done->isFinished());
}

// Voice of each scene's celebration: a fixed line, a praise word or nothing.
struct VoiceCase {
    const char* name;
    CompletionConfig config;
    int praises;
    int freshLines;
    // Name of the timer on the layer that starts the way home; brushing uses a different one from
    // the other two.
    const char* navigation;
};

void PrintTo(const VoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class CompletionVoice : public CompletionTest, public ::testing::WithParamInterface<VoiceCase> {};

TEST_P(CompletionVoice, CelebrateSpeaksThenBurstsAndFadesHomeOneSecondLater) {
    const VoiceCase& c = GetParam();
    make(c.config);
    done->celebrate();
    EXPECT_EQ(praiseCount(), c.praises);
    EXPECT_EQ(effectCount("feeling fresh.ogg"), c.freshLines);
    EXPECT_EQ(effectCount(Completion::kBigSound), 1);
    // The big sound being the latest effect shows that any voice line was started before it.
    EXPECT_EQ(game->audio().effectsPlayed().back(), Completion::kBigSound);
    EXPECT_TRUE(restarted(*done->doneBurst()));
    EXPECT_TRUE(layer->isScheduled(c.navigation));

    // 0.98 s and then 0.04 s more bracket the one-second delay: nothing at 0.98, the change
    // requested by 1.02. The 0.6 s wait further down outlasts the 0.5 s fade.
    game->wait(0.98);
    EXPECT_TRUE(rec.scenes().empty());
    game->wait(0.04);
    EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_1", 0.5));
    EXPECT_EQ(rec.scenes(), (std::vector<std::string>{"PlayArea_1"}));
    game->wait(0.6);
    EXPECT_EQ(game->screenName(), "PlayArea_1");
    EXPECT_FALSE(game->director().isInTransition());
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, CompletionVoice,
    ::testing::Values(VoiceCase{"brushing", PlayArea_2Brush::completionConfig(), 0, 1,
                                "View_Navigate"},
                      VoiceCase{"laundry", PlayArea_3Wash::completionConfig(), 1, 0, "Navigate"},
                      VoiceCase{"toilet", PlayArea_4Toilet::completionConfig(), 0, 0, "Navigate"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first finish() sets the time: 0.5 s plus 0.6 s passes its one-second delay, whereas a timer
// restarted by the later calls would not be due until 1.5 s. The praise count of 0 shows that a
// celebrate() coming after finish() does not speak either.
TEST_F(CompletionTest, TheFinishRunsOncePerScene) {
    make(PlayArea_3Wash::completionConfig());
    done->finish();
    game->wait(0.5);
    done->celebrate();
    done->finish();
    EXPECT_EQ(effectCount(Completion::kBigSound), 1);
    EXPECT_EQ(praiseCount(), 0);
    EXPECT_TRUE(game->log().contains("finish asked for again"));
    game->wait(0.6);
    EXPECT_EQ(rec.scenes().size(), 1u);
}

// The timer sits on the layer, which lives on here, so destroying the Completion has to unschedule
// it. The 2 s wait runs well past the delay.
TEST_F(CompletionTest, DroppingTheCompletionCancelsTheWayHome) {
    make(PlayArea_4Toilet::completionConfig());
    done->finish();
    done.reset();
    EXPECT_FALSE(layer->isScheduled("Navigate"));
    game->wait(2);
    EXPECT_TRUE(rec.scenes().empty());
}

// The reverse order of the test above: the layer goes first, and the final done.reset() runs the
// destructor when there is no layer left to unschedule from.
TEST_F(CompletionTest, ALeftSceneTakesItsPendingNavigationAlong) {
    make(PlayArea_2Brush::completionConfig());
    done->finish();
    game->director().replaceScene(eng::Scene::create());
    game->frames(1);
    layer.reset(); // the scene and its layer are gone; the Completion outlives them
    game->wait(2);
    EXPECT_TRUE(rec.scenes().empty());
    done.reset();
}

TEST_F(CompletionTest, EffectsAskedForBeforeTheyAreMadeOnlyLog) {
    make(PlayArea_3Wash::completionConfig());
    // A second Completion on the same layer, without the makeSparkle() call that make() gives the
    // fixture's own. The missing effect is logged, yet the small sound still plays.
    Completion bare(*layer, PlayArea_3Wash::completionConfig());
    bare.stepSparkle();
    EXPECT_TRUE(game->log().contains("step sparkle asked for before it was made"));
    EXPECT_EQ(effectCount(Completion::kSmallSound), 1);
}

} // namespace
