// The character rig on a bare test screen, on the virtual clock. The window is 2048 x 1152,
// so design points are scaled by (2, 1.5) and any mix-up of design and window units shows.

#include "puppet/CharacterRig.h"

#include "activities/PlayArea_1.h"
#include "activities/PlayArea_2Brush.h"
#include "activities/PlayArea_3Wash.h"
#include "activities/PlayArea_4Toilet.h"
#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "engine/Engine.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

using eng::Vec2;
using Part = CharacterRig::Part;

namespace {

// Carries a test's choice of config and expressions to RigArea. The screen is created by name with
// no arguments of its own, so the values have to wait here until init() reads them.
struct AreaSetup {
    RigConfig config = PlayArea_1::rigConfig();
    bool expressions = true;
};
// One shared instance that keeps its value from test to test; start() overwrites it before
// building a game.
AreaSetup& areaSetup() {
    static AreaSetup s;
    return s;
}

// A play area reduced to its rig: build, timers and touch routing as the play areas do.
class RigArea : public eng::Layer {
  public:
    static eng::ScenePtr scene() { return app::createSceneWith<RigArea>("RigArea"); }
    // Build order matters: the rig attaches its nodes and timers to this layer, so Layer::init()
    // comes first, and SetCharacter() builds the puppet before the idle timer is scheduled. If the
    // base init fails, `rig` stays null.
    bool init() override {
        if (!Layer::init()) return false;
        rig = std::make_unique<CharacterRig>(*this, areaSetup().config);
        rig->SetCharacter();
        // Tests of the build and the walk-in turn this off, so that no idle reaction changes the
        // pictures and positions they compare.
        if (areaSetup().expressions) rig->scheduleExpressions();
        setTouchEnabled(true);
        return true;
    }
    // The three handlers pass on the first touch of the list and ignore further fingers.
    void onTouchesBegan(const std::vector<eng::Touch>& t) override {
        rig->onTouchBegan(t[0].location);
    }
    void onTouchesMoved(const std::vector<eng::Touch>& t) override {
        rig->onTouchMoved(t[0].location);
    }
    void onTouchesEnded(const std::vector<eng::Touch>& t) override {
        rig->onTouchEnded(t[0].location);
    }
    // Owned through a pointer so that a test can drop the rig while the layer lives on. In normal
    // teardown this member is destroyed before the Layer base, so the rig's destructor still has a
    // working layer.
    std::unique_ptr<CharacterRig> rig;
};
// Makes the screen known under its name, which is how HeadlessOptions::start finds it.
REGISTER_SCREEN(RigArea);

constexpr float kEps = 1e-3f;

// A macro rather than a function, so a failure is reported at the line of the test that used it.
// Both arguments are evaluated once into locals, and the do/while makes the whole a single
// statement.
#define EXPECT_AT(node, point)                                                                     \
    do {                                                                                           \
        Vec2 p_ = (node)->position(), q_ = (point);                                                \
        EXPECT_NEAR(p_.x, q_.x, kEps);                                                             \
        EXPECT_NEAR(p_.y, q_.y, kEps);                                                             \
    } while (0)

class RigTest : public ::testing::Test {
  protected:
    // Builds a fresh game with RigArea as its screen. The setup must be stored first, because the
    // rig is built while the HeadlessGame is being constructed.
    void start(RigConfig config, int character = 1, bool expressions = true) {
        areaSetup() = AreaSetup{std::move(config), expressions};
        HeadlessOptions o;
        o.width = 2048;
        o.height = 1152;
        o.start = "RigArea";
        o.character = character;
        // Destroys the old game before the new one is made. Plain assignment would construct the
        // second while the first was still alive, and the engine and selected character are
        // process-wide.
        game.reset();
        game = std::make_unique<HeadlessGame>(o);
        // The cast gives null when some other screen is up, which the assertion below turns into a
        // failure.
        area = dynamic_cast<RigArea*>(game->screen());
        ASSERT_NE(area, nullptr);
        frame = 0;
    }
    CharacterRig& rig() { return *area->rig; }
    eng::Sprite* part(Part p) { return rig().part(p); }
    // Runs frames until `seconds` have passed since the build.
    void at(double seconds) {
        // Times are absolute and rounded to the nearest of 60 frames per second: at(8.05) means
        // frame 483, and at(7.99) is frame 479, one short of the 480 of at(8.0). Truncating could
        // lose a frame when a product such as 9.2 * 60 falls just below a whole number.
        int target = static_cast<int>(std::lround(seconds * 60));
        game->frames(target - frame);
        // A time earlier than the present leaves the counter where it is, so it does not run
        // backwards.
        frame = std::max(frame, target);
    }
    std::string picture(Part p) { return part(p)->pictureName(); }
    // Fills in the character first and the frame second: for character 3, "char%d_lips_%d.png"
    // with 5 gives "char3_lips_5.png". The parameter hides the fixture's frame counter.
    std::string name(const char* fmt, int frame) {
        return eng::format(fmt, rig().character(), frame);
    }
    std::string name(const char* fmt) { return eng::format(fmt, rig().character()); }
    // Turns a design offset into window units: off(5, 4) is (10, 6) in this window.
    Vec2 off(float x, float y) { return {app::dx(x), app::dy(y)}; }

    std::unique_ptr<HeadlessGame> game;
    // Borrowed from `game`, which owns the screen; it dangles once that game is reset, so start()
    // looks it up again.
    RigArea* area = nullptr;
    int frame = 0;
};

// --- Build -------------------------------------------------------------------------------

struct BuildCase {
    const char* row;
    // A function instead of a ready config, so the config is made inside the running test and not
    // while the parameter list is being set up.
    RigConfig (*config)();
    int character;
};

// gtest finds this through argument-dependent lookup and prints the case readably instead of as
// raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.row << " character " << c.character;
}

class RigBuild : public RigTest, public ::testing::WithParamInterface<BuildCase> {};

// Checks the puppet as built, before at() has advanced the clock. Expected positions come from the
// rig's own design tables and the row's config, scaled by app::dp().
TEST_P(RigBuild, PartsSitAtTheirHomesWithFullScreenScale) {
    const BuildCase& c = GetParam();
    RigConfig cfg = c.config();
    start(cfg, c.character, false);
    const float sx = app::designScaleX(), sy = app::designScaleY();

    ASSERT_TRUE(rig().isBuilt());
    EXPECT_EQ(rig().root()->parent(), area);
    EXPECT_EQ(rig().root()->zOrder(), 2);
    EXPECT_AT(rig().root(), app::dp(cfg.rootStart));
    EXPECT_FLOAT_EQ(rig().root()->scaleX(), cfg.mirrored ? -1.0f : 1.0f);
    EXPECT_EQ(rig().body()->parent(), rig().root());
    EXPECT_EQ(rig().body()->zOrder(), 2);
    EXPECT_EQ(rig().head()->parent(), rig().root());
    EXPECT_EQ(rig().head()->zOrder(), 3);
    // The head is narrowed to 0.9 for the walk-in; the turn widens it back to 1.0.
    EXPECT_FLOAT_EQ(rig().head()->scaleX(), 0.9f);
    EXPECT_FLOAT_EQ(rig().head()->scaleY(), 1.0f);

    // Face parts: drawn in table order, each at its home with full-screen scale.
    const auto& kids = rig().head()->children();
    // Fatal on a mismatch, because the loop below indexes the children by part number.
    ASSERT_EQ(kids.size(), size_t(CharacterRig::kPartCount));
    for (int i = 0; i < CharacterRig::kPartCount; ++i) {
        Part p = Part(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(kids[i].get(), part(p));
        EXPECT_AT(part(p), app::dp(CharacterRig::designHome(p, c.character)));
        // designHome() is in design units and home() in window units, so the two checks together
        // show that home() has been scaled exactly once.
        EXPECT_AT(part(p), rig().home(p));
        // A part's own scale does not include the 0.9 of its parent head, so the full screen scale
        // is expected here.
        EXPECT_FLOAT_EQ(part(p)->scaleX(), sx);
        EXPECT_FLOAT_EQ(part(p)->scaleY(), sy);
    }
    EXPECT_EQ(picture(Part::LeftEar), name("char%d_ear_L.png"));
    EXPECT_EQ(picture(Part::RightWhite), name("char%d_white_part_R.png"));
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 1));
    EXPECT_EQ(picture(Part::RightEyelid), name("char%d_eye_ani_R_%d.png", 1));
    EXPECT_EQ(picture(Part::LeftEyebrow), name("char%d_eyebrow_L_%d.png", 5));
    // Picture 14 is the resting mouth; the turn, the reaction and the smile tests all start from
    // it or come back to it.
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 14));
    EXPECT_EQ(picture(Part::Hair), name("char%d_hair.png"));

    // Bodies.
    Vec2 body = CharacterRig::designBody(c.character);
    // Characters count from 1 and the offset array from 0.
    Vec2 walkOff = cfg.walkOffset[c.character - 1];
    // The offset shifts the walking body alone; the front body below sits at the plain design
    // position.
    EXPECT_AT(rig().walkingBody(), app::dp(body + walkOff));
    EXPECT_EQ(rig().walkingBody()->pictureName(), name("CHAR%d_WALK1.png"));
    EXPECT_TRUE(rig().walkingBody()->isVisible());
    EXPECT_AT(rig().frontBody(), app::dp(body));
    // The config's front picture is itself a format with a place for the character number.
    EXPECT_EQ(rig().frontBody()->pictureName(), name(cfg.frontPicture.c_str()));
    EXPECT_FALSE(rig().frontBody()->isVisible());
    EXPECT_EQ(rig().frontBody()->parent(), rig().body());

    if (cfg.clothes) {
        ASSERT_NE(rig().wornClothes(), nullptr);
        EXPECT_EQ(rig().wornClothes()->parent(), rig().body());
        EXPECT_AT(rig().wornClothes(), app::dp(body));
        EXPECT_FALSE(rig().wornClothes()->isVisible());
        ASSERT_NE(rig().looseClothes(), nullptr);
        // The worn clothes hang under the body and travel with the puppet, while the loose ones
        // belong to the area, so neither the walk-in nor the mirroring carries them along.
        EXPECT_EQ(rig().looseClothes()->parent(), area);
        EXPECT_EQ(rig().looseClothes()->zOrder(), 6);
        EXPECT_AT(rig().looseClothes(), app::dp(813, 257));
        EXPECT_FALSE(rig().looseClothes()->isVisible());
        EXPECT_EQ(rig().looseClothes()->pictureName(), name("Char%d_ClothDirt.png"));
    } else {
        // A row without clothes gets null pointers rather than hidden sprites, so code shared
        // between rows has to test before using them. The seated body follows the same rule.
        EXPECT_EQ(rig().wornClothes(), nullptr);
        EXPECT_EQ(rig().looseClothes(), nullptr);
    }
    if (cfg.seatedBody) {
        ASSERT_NE(rig().seatedBody(), nullptr);
        EXPECT_EQ(rig().seatedBody()->parent(), area);
        EXPECT_EQ(rig().seatedBody()->zOrder(), 1);
        EXPECT_AT(rig().seatedBody(), app::dp(666, 272));
        // Enlarged by 1.2 on top of the screen scale: 2.4 across and 1.8 up in this window.
        EXPECT_FLOAT_EQ(rig().seatedBody()->scaleX(), 1.2f * sx);
        EXPECT_FLOAT_EQ(rig().seatedBody()->scaleY(), 1.2f * sy);
        EXPECT_FALSE(rig().seatedBody()->isVisible());
        EXPECT_EQ(rig().seatedBody()->pictureName(), name("CHAR%d_Sitting1.png"));
    } else {
        EXPECT_EQ(rig().seatedBody(), nullptr);
    }
}

// Four rows times four characters, sixteen cases in all.
std::vector<BuildCase> allRowsAndCharacters() {
    std::vector<BuildCase> v;
    std::pair<const char*, RigConfig (*)()> rows[] = {{"kitchen", &PlayArea_1::rigConfig},
                                                      {"brushing", &PlayArea_2Brush::rigConfig},
                                                      {"laundry", &PlayArea_3Wash::rigConfig},
                                                      {"toilet", &PlayArea_4Toilet::rigConfig}};
    for (auto [row, fn] : rows)
        for (int ch = 1; ch <= 4; ++ch)
            v.push_back({row, fn, ch});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Rows, RigBuild, ::testing::ValuesIn(allRowsAndCharacters()),
                         [](const auto& info) {
                             // Gives names such as kitchen_char1. gtest requires them to be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.row) + "_char" +
                                    std::to_string(info.param.character);
                         });

// RigBuild takes its expected values from the rig's own tables, so a wrong table entry would pass
// there. The literal numbers here pin the entries down.
TEST_F(RigTest, CharacterFourHasItsOwnBodyAndHair) {
    start(PlayArea_1::rigConfig(), 4, false);
    EXPECT_AT(rig().frontBody(), app::dp(507, 56));
    EXPECT_AT(rig().walkingBody(), app::dp(507, 56));
    EXPECT_AT(part(Part::Hair), app::dp(537, 384));
    EXPECT_AT(part(Part::Face), app::dp(510, 342));
    EXPECT_AT(part(Part::LeftEar), app::dp(444, 320));
}

// Literal positions again, this time body plus walk offset. Character 4's body is at (507, 56), so
// its (517, 56) here means an offset of (10, 0).
TEST_F(RigTest, ToiletWalkingBodyIsOffsetPerCharacter) {
    const Vec2 expected[4] = {{532, 36}, {527, 56}, {502, 51}, {517, 56}};
    for (int ch = 1; ch <= 4; ++ch) {
        SCOPED_TRACE(ch);
        start(PlayArea_4Toilet::rigConfig(), ch, false);
        EXPECT_AT(rig().walkingBody(), app::dp(expected[ch - 1]));
    }
}

TEST_F(RigTest, UnknownCharacterFallsBackToTheFirstAndSaysSo) {
    start(PlayArea_1::rigConfig(), 0, false);
    // Set after start(), so the area's own rig is already built and the new value is seen by
    // `other` alone. That rig is a local and goes away before the fixture's game, whose layer it
    // uses.
    SelectedCharacter = 7;
    auto other = std::make_unique<CharacterRig>(*area, PlayArea_2Brush::rigConfig());
    other->SetCharacter();
    EXPECT_EQ(other->character(), 1);
    bool logged = false;
    for (const auto& l : game->log().lines())
        logged |= l.find("no character 7") != std::string::npos;
    EXPECT_TRUE(logged);
}

// --- Walk-in and turn ---------------------------------------------------------------------

struct RowCase {
    const char* row;
    RigConfig (*config)();
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.row;
}

class RigRow : public RigTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RigRow, WalksInThenTurnsToFaceTheChild) {
    RigConfig cfg = GetParam().config();
    int turns = 0;
    // Replaces the row's own callback with a counter. It has to be in the config before start(),
    // which builds the rig from it.
    cfg.onTurn = [&turns] { ++turns; };
    start(cfg, 2, false);
    const float d = cfg.walkDuration, w = cfg.walkFrameDelay;

    // The walk cycle: 0.1 s pause, then four frames of `w` seconds each.
    at(0.05);
    EXPECT_EQ(rig().walkingBody()->pictureName(), name("CHAR%d_WALK1.png"));
    // Samples the middle of a walk frame, away from the change of picture: the second frame lasts
    // from 0.1 + w to 0.1 + 2w, so 1.5w lies halfway through it.
    at(0.1 + 1.5 * w);
    EXPECT_EQ(rig().walkingBody()->pictureName(), name("CHAR%d_WALK2.png"));
    at(0.1 + 2.5 * w);
    EXPECT_EQ(rig().walkingBody()->pictureName(), name("CHAR%d_WALK3.png"));

    // Still walking one frame before the turn.
    at(d - 1.0 / 60);
    EXPECT_EQ(turns, 0);
    EXPECT_TRUE(rig().walkingBody()->isVisible());
    EXPECT_FALSE(rig().frontBody()->isVisible());
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 14));
    EXPECT_FLOAT_EQ(rig().head()->scaleX(), 0.9f);
    // While walking, the head's tilt is held to the range -5 to -3 rather than to one value, since
    // the moment sampled depends on the row's walk duration.
    EXPECT_LE(rig().head()->rotation(), -3 + kEps);
    EXPECT_GE(rig().head()->rotation(), -5 - kEps);
    // The root must still be short of its end point, which shows that the move fills the whole
    // walk duration instead of arriving early and waiting.
    EXPECT_GT(std::abs(rig().root()->position().x - app::dx(cfg.rootEnd.x)), 0.1f);

    // One frame later everything has switched together: bodies, head, lips, mirroring and
    // callback.
    at(d);
    EXPECT_EQ(turns, 1);
    EXPECT_AT(rig().root(), app::dp(cfg.rootEnd));
    EXPECT_FALSE(rig().walkingBody()->isVisible());
    EXPECT_TRUE(rig().frontBody()->isVisible());
    EXPECT_FLOAT_EQ(rig().head()->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(rig().head()->scaleY(), 1.0f);
    EXPECT_FLOAT_EQ(rig().head()->rotation(), 0.0f);
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 5));
    // Hiding the walking body is not enough. An action left running would go on changing its
    // pictures or tilt the head away from the zero just set.
    EXPECT_EQ(rig().walkingBody()->numberOfRunningActions(), 0u);
    EXPECT_EQ(rig().head()->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(rig().root()->scaleX(), 1.0f);
    if (cfg.clothes) {
        EXPECT_TRUE(rig().wornClothes()->isVisible());
    }

    // Nothing moves afterwards.
    at(d + 1);
    EXPECT_AT(rig().root(), app::dp(cfg.rootEnd));
    EXPECT_EQ(turns, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, RigRow,
                         ::testing::Values(RowCase{"kitchen", &PlayArea_1::rigConfig},
                                           RowCase{"brushing", &PlayArea_2Brush::rigConfig},
                                           RowCase{"laundry", &PlayArea_3Wash::rigConfig},
                                           RowCase{"toilet", &PlayArea_4Toilet::rigConfig}),
                         [](const auto& info) { return std::string(info.param.row); });

// Checks the mirroring by where the face lands on the screen as well as by the root's scale.
TEST_F(RigTest, LaundryIsMirroredUntilTheTurn) {
    start(PlayArea_3Wash::rigConfig(), 1, false);
    at(0.5);
    EXPECT_FLOAT_EQ(rig().root()->scaleX(), -1.0f);
    EXPECT_FALSE(rig().wornClothes()->isVisible());
    at(1.0);
    // Facing the child: the face (510, 342) is drawn at root + (510, 342).
    Vec2 face = part(Part::Face)
                    ->convertToWorldSpace({part(Part::Face)->contentSize().width / 2,
                                           part(Part::Face)->contentSize().height / 2});
    // The root ends at (300, 200) in design units, so the face at (510, 342) is drawn at (810,
    // 542).
    EXPECT_NEAR(face.x, app::dx(810), 0.01f);
    EXPECT_NEAR(face.y, app::dy(542), 0.01f);
    // Mirrored, the same root would draw it at root + 1024 - 510.
    rig().root()->setScaleX(-1);
    face = part(Part::Face)
               ->convertToWorldSpace({part(Part::Face)->contentSize().width / 2,
                                      part(Part::Face)->contentSize().height / 2});
    // 300 + 1024 - 510 = 814. The two cases are 4 design units, or 8 window units, apart, far more
    // than the tolerance, so a forgotten flip would show.
    EXPECT_NEAR(face.x, app::dx(814), 0.01f);
}

TEST_F(RigTest, ASecondBuildIsRefused) {
    start(PlayArea_1::rigConfig(), 1, false);
    rig().SetCharacter(); // a second build is refused
    EXPECT_EQ(rig().head()->children().size(), size_t(CharacterRig::kPartCount));
    // The kitchen row puts just the root on the area, so a second build that went through would
    // show here as well as in the head's children.
    EXPECT_EQ(area->children().size(), 1u);
}

// --- Expressions ----------------------------------------------------------------------------

TEST_F(RigTest, IdleReactionPlaysEveryEightSecondsInFourSteps) {
    // The steps start at 8.0, 9.2, 10.2 and 12.2 s. Each of the first three schedules its
    // successor on the layer under a separate key, so isScheduled() tells which step has just run.
    start(PlayArea_2Brush::rigConfig(), 3, true);
    const float sm = 1.75f; // the mean design scale: (2048 / 1024 + 1152 / 768) / 2
    at(7.99);
    EXPECT_EQ(rig().busy(), 0);

    at(8.0); // right-eye half
    EXPECT_EQ(rig().busy(), 1);
    // The reaction sizes the eyeball by the mean scale, not by the 2 it was built with across: 0.9
    // * 1.75 = 1.575. The left-eye half sets it back to the plain 1.75.
    EXPECT_FLOAT_EQ(part(Part::LeftEyeball)->scaleX(), 0.9f * sm);
    // The lips jump down at once, 15 window units here, and stay there until the neutral face.
    EXPECT_AT(part(Part::Lips), rig().home(Part::Lips) - off(0, 10));
    EXPECT_TRUE(area->isScheduled(CharacterRig::kLeftEye));
    at(8.05);
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 5));
    EXPECT_EQ(picture(Part::LeftEyebrow), name("char%d_eyebrow_L_%d.png", 5));
    at(8.2); // the eyeballs have looked up and to the side
    EXPECT_AT(part(Part::LeftEyeball), rig().home(Part::LeftEyeball) + off(5, 4));
    EXPECT_AT(part(Part::RightEyeball), rig().home(Part::RightEyeball) + off(5, 3));
    EXPECT_AT(part(Part::Hair), rig().home(Part::Hair) + off(0, 2));
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 14)); // frame 5 for 0.1 s, then back

    at(9.2 - 1.0 / 60);
    // The pattern used for each step: one frame early the next key is absent, and on the frame
    // itself it is present, which fixes the step's time to a single frame.
    EXPECT_FALSE(area->isScheduled(CharacterRig::kNormal));
    at(9.2); // left-eye half
    EXPECT_FLOAT_EQ(part(Part::LeftEyeball)->scaleX(), sm);
    EXPECT_TRUE(area->isScheduled(CharacterRig::kNormal));
    at(9.4);
    EXPECT_AT(part(Part::LeftEyeball), rig().home(Part::LeftEyeball) + off(-5, 3));
    EXPECT_AT(part(Part::RightEyeball), rig().home(Part::RightEyeball) + off(-5, 3));
    EXPECT_AT(part(Part::Hair), rig().home(Part::Hair));
    EXPECT_AT(part(Part::Lips), rig().home(Part::Lips) - off(0, 10)); // still 10 lower

    at(10.2 - 1.0 / 60);
    EXPECT_FALSE(area->isScheduled(CharacterRig::kEyeResume));
    at(10.2); // neutral face
    EXPECT_AT(part(Part::Lips), rig().home(Part::Lips));
    EXPECT_AT(part(Part::LeftEyeball), rig().home(Part::LeftEyeball));
    EXPECT_TRUE(area->isScheduled(CharacterRig::kEyeResume));
    at(10.3);
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 5));
    EXPECT_EQ(rig().busy(), 1); // brushing never clears it

    at(12.2); // the blink loop starts: 1..10..1 at 0.05 s
    at(12.2 + 1.0 / 60);
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 1));
    // Picture 10 is the tenth frame, shown from 0.45 to 0.50 s, so 0.475 falls in its middle.
    at(12.2 + 0.475);
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 10));
    EXPECT_EQ(picture(Part::RightEyelid), name("char%d_eye_ani_R_%d.png", 10));
    at(12.2 + 1.5);
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 1));

    // The interval runs from the start of one reaction to the start of the next, not from the end
    // of the blink.
    at(16.0 - 1.0 / 60); // and again 8 s after the first
    EXPECT_FALSE(area->isScheduled(CharacterRig::kLeftEye));
    at(16.0);
    EXPECT_TRUE(area->isScheduled(CharacterRig::kLeftEye));
}

TEST_F(RigTest, HeldTouchPostponesTheIdleReactionUntilEightSecondsAfterRelease) {
    start(PlayArea_4Toilet::rigConfig(), 1, true);
    at(5);
    game->down(600, 400);
    at(15);
    // The touch at 5 s took the pending timer away, so the reaction due at 8 s does not come while
    // the finger is down.
    EXPECT_FALSE(area->isScheduled(CharacterRig::kRightEye));
    EXPECT_FALSE(area->isScheduled(CharacterRig::kLeftEye));
    game->up(600, 400);
    // The release schedules a full new wait at once, with no frame needed: 15 + 8 = 23 s.
    EXPECT_TRUE(area->isScheduled(CharacterRig::kRightEye));
    at(23 - 1.0 / 60);
    EXPECT_EQ(rig().busy(), 0);
    at(23);
    EXPECT_EQ(rig().busy(), 1);
    // A release while the timer is pending adds no second timer and does not restart it.
    at(24);
    // The reaction at 23 s left its timer running towards 31 s. Had this release restarted the
    // wait, the next one would come at 32 s.
    rig().onTouchEnded({600, 400});
    at(31 - 1.0 / 60);
    EXPECT_FALSE(area->isScheduled(CharacterRig::kLeftEye));
    at(31);
    EXPECT_TRUE(area->isScheduled(CharacterRig::kLeftEye));
}

TEST_F(RigTest, IdleBlinkRepeatsEvery395Seconds) {
    start(PlayArea_1::rigConfig(), 1, false);
    at(2);
    // Called directly, with the idle reaction off, so this is the one source of eyelid pictures.
    rig().char1_fun_eyeResume();
    at(2 + 0.475);
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 10));
    EXPECT_EQ(picture(Part::RightEyelid), name("char%d_eye_ani_R_%d.png", 10));
    // Pictures 1 to 10 and back to 1 make 19 frames of 0.05 s, or 0.95 s. The lids then rest on
    // picture 1 for 3 s, which gives the period of 3.95 s.
    at(2 + 0.97);
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 1));
    at(2 + 3.9);
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 1));
    at(2 + 3.95 + 0.475);
    EXPECT_EQ(picture(Part::LeftEyelid), name("char%d_eye_ani_L_%d.png", 10));
}

TEST_F(RigTest, HappyShowsTheSmileForASecondThenTheNeutralLips) {
    start(PlayArea_1::rigConfig(), 2, true);
    // Well before the idle reaction at 8 s, so the two do not mix.
    at(3);
    rig().char1_HappyExpression();
    at(3 + 1.0 / 60);
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 15));
    // The eyelids move to the homes of the eyeballs, not to their own.
    EXPECT_AT(part(Part::LeftEyelid), rig().home(Part::LeftEyeball));
    EXPECT_AT(part(Part::RightEyelid), rig().home(Part::RightEyeball));
    EXPECT_EQ(picture(Part::RightEyelid), name("char%d_eye_ani_R_%d.png", 1));
    EXPECT_AT(part(Part::LeftWhite), rig().home(Part::LeftWhite) + off(0, 5));
    // The mouth opens from picture 15 to 17 within 0.12 s and then holds 17 until the second is
    // over.
    at(3.12);
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 17));
    at(3.2);
    EXPECT_AT(part(Part::LeftEar), rig().home(Part::LeftEar) + off(0, 5));
    EXPECT_AT(part(Part::Nose), rig().home(Part::Nose) + off(0, 3));
    at(4 - 1.0 / 60);
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 17));
    // Sampled one frame on either side of 4 s, so the exact frame of the change is left open.
    at(4 + 1.0 / 60);
    EXPECT_EQ(picture(Part::Lips), name("char%d_lips_%d.png", 14));
    at(4.2);
    EXPECT_AT(part(Part::LeftEar), rig().home(Part::LeftEar));
    EXPECT_AT(part(Part::Nose), rig().home(Part::Nose));
}

// --- Look-at-touch --------------------------------------------------------------------------

struct FollowCase {
    const char* row;
    RigConfig (*config)();
    // Share of the finger's distance that the eyeball moves: 500 design units are 1000 window
    // units here, which gives 12 for 0.012 and 15 for 0.015.
    float eyeball;
    bool followsDuringReaction; // at 8.5 s, the idle reaction playing
    bool followsAfterReaction;  // at 11 s, after the neutral face
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.row;
}

class RigFollow : public RigTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(RigFollow, EyesFollowTheFingerByTheRowsFactor) {
    const FollowCase& c = GetParam();
    start(c.config(), 1, true);
    at(6.5); // after every row's neutral face and turn
    // Presses level with the part's home, so the eyeball should shift sideways and keep its
    // height.
    auto touchRightOf = [&](Part p, float design) {
        Vec2 h = rig().home(p);
        game->down(h.x + app::dx(design), h.y);
    };
    const Vec2 eye = rig().home(Part::LeftEyeball);

    touchRightOf(Part::LeftEyeball, 500);
    EXPECT_NEAR(part(Part::LeftEyeball)->position().x - eye.x, app::dx(500) * c.eyeball, kEps);
    EXPECT_NEAR(part(Part::LeftEyeball)->position().y, eye.y, kEps);
    // Ears lean against the finger.
    EXPECT_LT(part(Part::LeftEar)->position().x, rig().home(Part::LeftEar).x);
    // Kept for the check after the release, where the nose is expected to stay in this place while
    // the other parts go home.
    Vec2 nose = part(Part::Nose)->position();
    EXPECT_GT(nose.x, rig().home(Part::Nose).x);
    game->up(eye.x + app::dx(500), eye.y);
    // Released: eyeballs, ears, hair, lips home; the nose keeps its lean.
    EXPECT_AT(part(Part::LeftEyeball), eye);
    EXPECT_AT(part(Part::LeftEar), rig().home(Part::LeftEar));
    EXPECT_AT(part(Part::Lips), rig().home(Part::Lips));
    EXPECT_AT(part(Part::Nose), nose);

    // 8 s after the release: the idle reaction.
    at(6.5 + 8.3);
    Vec2 before = part(Part::LeftEyeball)->position();
    touchRightOf(Part::LeftEyeball, 500);
    // No frame runs between reading `before` and the press, so any difference comes from the touch
    // and not from the reaction's own movement.
    bool moved = std::abs(part(Part::LeftEyeball)->position().x - before.x) > 0.01f;
    EXPECT_EQ(moved, c.followsDuringReaction);
    game->up(0, 0);

    // The neutral face comes 2.2 s into the reaction, at 16.7 s. This is half a second later and
    // still ahead of the blink loop.
    at(6.5 + 8 + 2.2 + 0.5);
    before = part(Part::LeftEyeball)->position();
    touchRightOf(Part::LeftEyeball, 500);
    moved = std::abs(part(Part::LeftEyeball)->position().x - before.x) > 0.01f;
    EXPECT_EQ(moved, c.followsAfterReaction);
    if (moved) {
        EXPECT_NEAR(part(Part::LeftEyeball)->position().x - eye.x, app::dx(500) * c.eyeball, kEps);
    }
    game->up(0, 0);
}

// The rows differ in when the eyes may follow: laundry follows during and after the reaction,
// toilet only after it, kitchen and brushing in neither case.
INSTANTIATE_TEST_SUITE_P(
    Rows, RigFollow,
    ::testing::Values(FollowCase{"kitchen", &PlayArea_1::rigConfig, 0.012f, false, false},
                      FollowCase{"brushing", &PlayArea_2Brush::rigConfig, 0.015f, false, false},
                      FollowCase{"laundry", &PlayArea_3Wash::rigConfig, 0.015f, true, true},
                      FollowCase{"toilet", &PlayArea_4Toilet::rigConfig, 0.012f, false, true}),
    [](const auto& info) { return std::string(info.param.row); });

TEST_F(RigTest, KitchenEyeballsMoveSixUnitsForATouchFiveHundredToTheRight) {
    start(PlayArea_1::rigConfig(), 1, true);
    at(2);
    Vec2 eye = rig().home(Part::RightEyeball);
    // Passed straight to the rig in window units, without app::dx(): 500 * 0.012 = 6. Scaling the
    // distance a second time would show as a different number.
    rig().onTouchBegan(eye + Vec2{500, 0}); // 500 window units
    EXPECT_NEAR(part(Part::RightEyeball)->position().x - eye.x, 6.0f, kEps);
    EXPECT_FALSE(area->isScheduled(CharacterRig::kRightEye));
    rig().onTouchEnded(eye);
    EXPECT_TRUE(area->isScheduled(CharacterRig::kRightEye));
}

// --- Ownership ------------------------------------------------------------------------------

TEST_F(RigTest, DroppingTheRigCancelsItsTimersOnTheLayer) {
    // Both the turn and the first idle reaction are still pending at this point.
    start(PlayArea_4Toilet::rigConfig(), 1, true);
    EXPECT_TRUE(area->isScheduled(CharacterRig::kTurn));
    EXPECT_TRUE(area->isScheduled(CharacterRig::kRightEye));
    // The timers sit on the layer, which lives on, so the rig's destructor has to remove them;
    // otherwise they would fire into freed memory.
    area->rig.reset();
    EXPECT_FALSE(area->isScheduled(CharacterRig::kTurn));
    EXPECT_FALSE(area->isScheduled(CharacterRig::kRightEye));
    EXPECT_FALSE(area->isScheduled(CharacterRig::kNormal));
    at(10); // nothing calls into the dropped rig (the sanitizers would say)
}

} // namespace
