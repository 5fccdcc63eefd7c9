// The hand-washing view of the toilet: soap the hands until every foam bubble shows,
// open the tap to rinse the foam away (drops stay on the hands), close the tap and wipe
// every drop off with the towel.

#include "activities/HandWash.h"

#include "app/Design.h"
#include "app/SceneLoops.h"
#include "engine/Action.h"
#include "engine/Engine.h"

#include <algorithm>

using namespace eng;

namespace {

// Design points in bubble order, turned into window points when Create_HandWash places the foam.
// Soaping counts as done once all kFoamBubbles are shown, so a point the soap can't reach would
// block that step.
constexpr std::array<Vec2, kFoamBubbles> kFoam = {{
    {505.028503f, 482.735901f}, {482.979095f, 471.792267f}, {463.037354f, 450.796692f},
    {495.949341f, 441.798615f}, {523.997437f, 453.796082f}, {549.937927f, 435.799866f},
    {523.997437f, 421.856873f}, {542.966431f, 470.738434f}, {584.79541f, 437.826477f},
    {598.900574f, 468.792908f}, {598.900574f, 420.884094f}, {579.93158f, 407.913879f},
    {571.825195f, 385.945526f}, {580.904358f, 368.922089f}, {561.935425f, 348.980377f},
    {548.965149f, 401.915131f}, {541.993652f, 360.977844f}, {559.01709f, 327.984802f},
    {530.968994f, 323.039886f}, {503.082977f, 343.954407f}, {522.051941f, 357.978455f},
    {476.007599f, 366.976562f}, {453.147552f, 399.88855f},  {461.091827f, 424.856232f},
    {459.146301f, 381.892334f}, {500.002533f, 413.831543f}, {506.97403f, 394.862579f},
    {482.006348f, 387.891083f}, {528.050659f, 370.9487f},   {545.884766f, 406.860046f},
    {609.925293f, 383.918945f}, {592.901855f, 349.95313f},  {590.956299f, 319.06778f},
    {503.082977f, 366.976562f}, {571.825195f, 451.76947f},  {441.150085f, 419.830261f},
    {475.034821f, 340.955048f}, {554.963928f, 389.917664f}, {488.005066f, 423.883484f},
    {526.915771f, 480.790375f},
}};

constexpr Vec2 kTapArea{294, 531};
constexpr Vec2 kSoapPlace{307, 98};
constexpr Vec2 kTowelButtonPlace{686, 98};
constexpr Vec2 kWaterPlace{490, 443};
constexpr Vec2 kSparklePlace{528, 379};
constexpr Vec2 kHands{533, 375};

// A uniform random number in [0, 1].
float u() {
    // The division runs in double because a float can't hold 4294967295 exactly; the narrowing to
    // float comes last.
    return static_cast<float>(static_cast<double>(random32()) / 4294967295.0);
}

// A rubbing round on the spot: the hand circles `at` once in `duration`, still pointing
// the same way. (A full turn of the hand itself would show it upside down half the time.)
void addRub(HintGesture& g, Vec2 at, float duration) {
    // Five equal legs visit y + 18, x + 18, y - 18, x - 18 and then the centre, so the hand ends
    // exactly on `at`. A duration of 0.5 gives 0.1 s a leg.
    constexpr float kRadius = 18;
    constexpr Vec2 kRound[] = {{0, kRadius}, {kRadius, 0}, {0, -kRadius}, {-kRadius, 0}, {0, 0}};
    for (Vec2 d : kRound)
        g.legs.push_back(HintLeg{duration / 5, at + d, std::nullopt, std::nullopt});
}

// From an item's place to the hands, then a rubbing round there: rub with it.
HintGesture rubGesture(Vec2 from) {
    HintGesture g;
    // The start and the first leg share the angle 180, so the hand travels without turning. Half a
    // second of travel and half a second of rubbing make a one-second gesture.
    g.start = {from, 180};
    g.legs.push_back(HintLeg{0.5f, kHands, 180.0f, std::nullopt});
    addRub(g, kHands, 0.5f);
    g.carries = true;
    return g;
}

HintGesture soapGesture() {
    // This point lies 121 units right of kSoapPlace and is not derived from it, so moving the soap
    // means moving this too. The towel's hint has a similar offset of 128 from its button.
    return rubGesture({428, 92});
}

HintGesture tapGesture() {
    HintGesture g;
    g.start = {{91, 519}, 0};
    g.grow = 0.5f;
    // The hand slides right from x 91 to 177 and stops 117 units short of the centre of kTapArea.
    g.legs.push_back(HintLeg{0.5f, {177, 519}, 0.0f, std::nullopt});
    return g;
}

HintGesture towelGesture() {
    return rubGesture({814, 112});
}

} // namespace

Vec2 foamPlace(int bubble) {
    // Out-of-range numbers get the nearest end of the table: -1 gives bubble 0 and 40 gives bubble
    // 39.
    return kFoam[static_cast<size_t>(std::clamp(bubble, 0, kFoamBubbles - 1))];
}

// Scene and completion are kept as plain pointers, so both must outlive this object. An empty
// `onDry` is allowed, as it is tested before the call.
HandWash::HandWash(Layer& scene, Completion& done, std::function<void()> onDry)
    : scene_(&scene), done_(&done), onDry_(std::move(onDry)) {}

// Must run before call_flushview and the touch handlers, which use these nodes without a null
// check. The foam and drop actions start here too, long before anything is shown.
void HandWash::Create_HandWash() {
    const float sx = app::designScaleX(), sy = app::designScaleY(), m = app::meanDesignScale();
    HandWashView& w = view_;

    w.layer = Layer::create();
    w.layer->setPosition(app::offScreen());
    scene_->addChild(w.layer, 50);
    Layer& v = *w.layer;

    w.background = Sprite::create("TLT_handwashbg.png");
    w.background->setScale(1.3f * sx, sy);
    w.background->setPosition(app::dp(512, 384));
    v.addChild(w.background, 1);

    w.fixture = app::placeSprite(v, "TLT_nud.png", {370, 462}, 2);

    // Only its rectangle is used: where a tap opens and closes the water.
    w.tapArea = Sprite::create("TLT_bubble.png");
    // This scale sets the size of the touch target, not of a picture: changing it changes where
    // the water can be switched.
    w.tapArea->setScale(4 * sx, 1.4f * sy);
    w.tapArea->setPosition(app::dp(kTapArea));
    w.tapArea->setVisible(false);
    v.addChild(w.tapArea, 2);

    w.leftHand = app::placeSprite(v, "TLT_hand.png", {535, 376}, 3);

    // One level under the left hand, which shares z 3 with the foam and drops. The running water
    // lies above them at 4, and the held soap and towel on top at 10.
    w.rightHand = app::placeSprite(v, "TLT_right_hand.png", {554, 406}, 2);

    w.soap = app::placeSprite(v, "SOAP.png", kSoapPlace, 3);

    w.towelButton = app::placeSprite(v, "TLT_btn_TOWEL.png", kTowelButtonPlace, 3);

    w.towel = app::placeSprite(v, "TLT_towl.png", app::kOffScreen, 10);
    w.towel->setVisible(false);

    w.soapInHand = app::placeSprite(v, "TLT_soap.png", app::kOffScreen, 10);
    w.soapInHand->setVisible(false);

    HintHand::Options ho;
    ho.parked = true;
    ho.z = 10;
    w.hand = std::make_unique<HintHand>(v, ho);

    // Foam: each bubble wobbles unseen from the start, with durations, heights, angles
    // and sizes of its own.
    for (auto& b : w.foam) {
        b = Sprite::create("TLT_bubble.png");
        b->setScale(m);
        b->setPosition(app::offScreen());
        b->setVisible(false);
        const float jumpHeight = app::dy(5 + 5 * u());
        const float jumpTime = 0.3f + 0.7f * u();
        const float angle1 = 180 + 180 * u();
        const float turn1 = 0.3f + 0.7f * u();
        const float size1 = m * (0.5f + 0.5f * u());
        const float grow1 = 0.3f + 0.7f * u();
        const float angle2 = 180 + 180 * u();
        const float turn2 = 0.3f + 0.7f * u();
        const float size2 = m * (0.5f + 0.5f * u());
        const float grow2 = 0.3f + 0.7f * u();
        // The random values are drawn once per bubble, so each bubble repeats its own fixed round.
        // The jump has no sideways or upward travel and ends where it began, while the size swings
        // between half and full scale, which also changes the box the soap must meet.
        b->runAction(
            repeatForever(sequence(spawn(jumpBy(jumpTime, {0, 0}, jumpHeight, 1),
                                         rotateTo(turn1, angle1), scaleTo(grow1, size1)),
                                   spawn(rotateTo(turn2, angle2), scaleTo(grow2, size2)))));
        v.addChild(b, 3);
    }

    // Drops: each falls and fades from its own start point on the hands, over and over,
    // unseen until the rinse shows it.
    for (int k = 0; k < kDrops; ++k) {
        auto& d = w.drops[static_cast<size_t>(k)];
        d = Sprite::create("TLT_drops.png");
        d->setScale(m);
        const float x = 455 + 161 * u();
        const float y = 454 - 10 * u();
        const float fall = 100 + 10 * u();
        const float moveTime = 1 + 2 * u();
        const float fadeTime = 1 + 2 * u();
        const Vec2 start = app::dp(x, y);
        w.dropStart[static_cast<size_t>(k)] = start;
        d->setPosition(start);
        d->setVisible(false);
        // Each round must first put the drop back and restore its opacity, since the last one left
        // it low and faded out. The round lasts as long as the slower part: with a fall of 1.2 s
        // and a fade of 2.5 s, the drop rests at the bottom for 1.3 s while it finishes fading.
        d->runAction(repeatForever(
            sequence(place(start), fadeIn(0),
                     spawn(moveTo(moveTime, app::dp(x, y - fall)), fadeOut(fadeTime)))));
        v.addChild(d, 3);
    }

    for (int i = 0; i < kFoamBubbles; ++i)
        w.foam[static_cast<size_t>(i)]->setPosition(app::dp(kFoam[static_cast<size_t>(i)]));

    w.water = app::placeSprite(v, "TLT_water_ani1.png", kWaterPlace, 4);
    w.water->setVisible(false);
}

void HandWash::call_flushview() {
    audio().playEffect("Hand washing.ogg");
    st_.isHandWashOpen = 1;
    view_.layer->stopAllActions();
    view_.layer->setPosition(0, 0);
    soapHint();
}

void HandWash::soapHint() {
    view_.hand->start(soapGesture());
}

void HandWash::tapHint() {
    view_.hand->start(tapGesture());
}

void HandWash::towelHint() {
    view_.hand->start(towelGesture());
}

std::optional<HintGesture> HandWash::handWashGesture() const {
    // The flags are tested from the last step back to the first, because earlier ones stay set:
    // after the rinse isSoaped is still 1. With the foam rinsed, an open tap gives the tap gesture
    // (close it) and a closed one the towel.
    if (st_.isDried == 1) return std::nullopt;
    if (st_.isRinsed == 1) return st_.isTapOpen == 1 ? tapGesture() : towelGesture();
    // This also covers hands soaped while the water was already running. Rinsing happens at the
    // moment of opening, so the child is led to close the tap and then to open it again.
    if (st_.isSoaped == 1) return tapGesture();
    return soapGesture();
}

// A child who lets go of the soap or the towel too early, or who opened the tap before
// soaping, is shown again where to go on, never left without a hint.
void HandWash::nextHandWashHint() {
    // Once the hands are dry there is no gesture, and the hand is left as it is.
    if (auto g = handWashGesture()) view_.hand->start(*g);
}

void HandWash::handWashTouchBegan(Vec2 p) {
    HandWashView& w = view_;
    const float sx = app::designScaleX(), sy = app::designScaleY();

    if (app::hitsTouchArea(*w.soap, p)) {
        audio().playEffect("buttons.ogg");
        st_.heldItem = 2;
        w.soapInHand->stopAllActions();
        w.soapInHand->setPosition(p);
        // The soap pops to 1.1 times its size and back within 0.2 s. Earlier actions were stopped
        // first so that two pops can't work on the scale together.
        w.soapInHand->runAction(
            sequence(show(), scaleTo(0.1f, 1.1f * sx, 1.1f * sy), scaleTo(0.1f, sx, sy)));
        w.hand->stop();
    } else if (app::hitsArea(*w.tapArea, p)) {
        audio().playEffect("buttons.ogg");
        if (st_.isTapOpen == 0) {
            // The id is kept because the closing branch needs it to stop this loop.
            st_.waterSoundId = app::playLoop(*scene_, "HandWashing2.m4a");
            if (st_.isSaveWaterPlayed == 0) {
                audio().playEffect("Save water.ogg");
                st_.isSaveWaterPlayed = 1;
            }
            st_.isTapOpen = 1;
            w.hand->stop();
            std::vector<std::string> frames;
            for (int i = 1; i <= 12; ++i)
                frames.push_back(format("TLT_water_ani%d.png", i));
            w.water->stopAllActions();
            w.water->setVisible(true);
            // Twelve pictures at 0.05 s make a 0.6 s round, repeated until the tap is closed.
            w.water->runAction(repeatForever(animate(std::move(frames), 0.05f, true)));
            // Opening the tap before soaping just runs the water. After soaping, each opening
            // rinses, so rinse() has to cope with being repeated.
            if (st_.isSoaped == 1) rinse();
        } else {
            app::stopLoop(st_.waterSoundId);
            st_.isTapOpen = 0;
            w.water->stopAllActions();
            w.water->setPicture("TLT_water_ani1.png");
            w.water->setVisible(false);
            nextHandWashHint();
        }
    } else if (app::hitsArea(*w.towelButton, p) && st_.isRinsed == 1) {
        audio().playEffect("buttons.ogg");
        // Before the rinse a touch on the towel button does nothing. The towel can be taken while
        // the water runs, but it wipes nothing until the tap is closed.
        st_.heldItem = 3;
        w.hand->stop();
        w.towel->stopAllActions();
        w.towel->setPosition(p);
        w.towel->setVisible(true);
    }
}

void HandWash::rinse() {
    HandWashView& w = view_;
    for (auto& b : w.foam) {
        // The wobble must stop before the bubble slides away, or its jump would compete for the
        // position. Each bubble keeps its x and is below the view after 0.7 to 1 s; it stays
        // flagged visible, so the soaping check still holds.
        b->stopAllActions();
        const float wait = 0.2f + 0.3f * u();
        b->runAction(sequence(delay(wait), moveTo(0.5f, {b->position().x, app::dy(-100)})));
    }
    // Drops already wiped stay wiped, so a second rinse never undoes the drying.
    for (int k = 0; k < kDrops; ++k)
        if (!w.dropWiped[static_cast<size_t>(k)]) w.drops[static_cast<size_t>(k)]->setVisible(true);
    st_.isRinsed = 1;
}

void HandWash::handWashTouchMoved(Vec2 p) {
    HandWashView& w = view_;
    if (st_.heldItem == 2) {
        w.soapInHand->setPosition(p);
        // Measured after the move, so the bubbles are tested against the soap's new place.
        const Rect soap = w.soapInHand->boundingBox();
        bool all = true;
        for (auto& b : w.foam) {
            // Showing a shown bubble changes nothing: only the hidden ones need measuring.
            if (!b->isVisible() && b->boundingBox().intersectsRect(soap)) b->setVisible(true);
            // Visibility itself is the record of progress: bubbles shown in an earlier rub still
            // count after the soap was put down and picked up again.
            all = all && b->isVisible();
        }
        if (all && st_.isSoaped == 0) {
            st_.isSoaped = 1;
            done_->sparkle()->setZOrder(100);
            done_->stepSparkle(kSparklePlace);
        }
    } else if (st_.heldItem == 3) {
        w.towel->setPosition(p);
        const Rect towel = w.towel->boundingBox();
        for (int k = 0; k < kDrops; ++k) {
            Sprite& d = *w.drops[static_cast<size_t>(k)];
            if (!d.boundingBox().intersectsRect(towel)) continue;
            if (st_.isTapOpen == 0) {
                // The endless fall has to be stopped first, since its next round would place the
                // drop back on the hands.
                d.stopAllActions();
                d.setVisible(false);
                // The touch test above ignores visibility. A wiped drop left in place could be met
                // again and end the loop before a later drop is reached. As the loop ends at the
                // first drop met, one move wipes at most one drop.
                d.setPosition(app::offScreen());
                w.dropWiped[static_cast<size_t>(k)] = true;
            }
            break;
        }
        // Drops are hidden before the rinse as well, which would pass as dry. The check is sound
        // because the towel can't be held until rinse() has shown them.
        const bool dry = std::none_of(w.drops.begin(), w.drops.end(),
                                      [](const SpritePtr& d) { return d->isVisible(); });
        if (dry && st_.isDried == 0) {
            // Set before the callbacks run, so a hint asked for from within them already finds
            // nothing left to do.
            st_.isDried = 1;
            done_->stepSparkle();
            done_->PraiseWord();
            if (onDry_) onDry_();
        }
    }
}

void HandWash::handWashTouchEnded() {
    HandWashView& w = view_;
    if (st_.heldItem == 2) {
        st_.heldItem = 0;
        w.soapInHand->stopAllActions();
        w.soapInHand->setVisible(false);
        w.soapInHand->setPosition(app::offScreen());
        // The flags survive the release, so the hint fits the progress: with some bubbles still
        // hidden it returns to the soap, with all shown it moves on to the tap.
        nextHandWashHint();
    } else if (st_.heldItem == 3) {
        st_.heldItem = 0;
        w.towel->stopAllActions();
        w.towel->setVisible(false);
        w.towel->setPosition(app::offScreen());
        // Let go with drops left and the tap closed, the towel is hinted again; after the last
        // drop no hint starts.
        nextHandWashHint();
    }
}
