#pragma once
// Hand washing, the toilet's last task: a full-screen view over the toilet where the
// child soaps the hands until every foam bubble shows, opens the tap to rinse the foam
// away (drops stay on the hands), closes the tap and wipes every drop off with the towel.
//
// The toilet layer owns its hand washing (a std::unique_ptr member, made in init()); the
// view is a sub-layer of the toilet layer (z 50), built off-screen by Create_HandWash and
// opened by call_flushview, so it ends with the scene. While the view is open the
// toilet's touch handlers hand their touches to it. The step sparkle and the praise word
// are the toilet's Completion; when the hands are dry the toilet is told through `onDry`.
//
// Typical use in the toilet's init():
//     wash_ = std::make_unique<HandWash>(*this, *done_, [this] { /* finish soon */ });
//     wash_->Create_HandWash();
// and in its touch handlers while wash_->isOpen() (touch point converted as the screen
// layout rule says): handWashTouchBegan(p), handWashTouchMoved(p), handWashTouchEnded().

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "frame/Completion.h"
#include "frame/HintHand.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

constexpr int kFoamBubbles = 40;
constexpr int kDrops = 20;

// Design point of foam bubble 0..39 on the hands.
eng::Vec2 foamPlace(int bubble);

// Hand washing's counters and flags, all 0 when the toilet is created.
struct HandWashState {
    int isHandWashOpen = 0;    // the view is on screen and takes the touches
    int heldItem = 0;          // 0 nothing, 2 soap, 3 towel (the toilet's paper is 1)
    int isSoaped = 0;          // all foam bubbles have been shown (set once)
    int isTapOpen = 0;         // the water runs
    int isRinsed = 0;          // the foam was washed off and the drops were shown
    int isDried = 0;           // every drop was wiped off (set once)
    int isSaveWaterPlayed = 0; // "Save water.ogg" was played in this scene
    unsigned waterSoundId = 0; // the water loop (app::playLoop), 0 when none
};

// The hand-washing view's nodes (null before Create_HandWash).
struct HandWashView {
    eng::LayerPtr layer;
    eng::SpritePtr background, fixture, tapArea, leftHand, rightHand, soap, towelButton, towel,
        soapInHand, water;
    std::unique_ptr<HintHand> hand;
    std::array<eng::SpritePtr, kFoamBubbles> foam;
    std::array<eng::SpritePtr, kDrops> drops;
    std::array<eng::Vec2, kDrops> dropStart{}; // window points
    std::array<bool, kDrops> dropWiped{};      // wiped drops stay wiped on a later rinse
};

class HandWash {
  public:
    // Binds hand washing to the toilet layer and its Completion; builds nothing yet.
    // `onDry` runs once, when the last drop is wiped off; it may capture the toilet
    // layer's `this`: it only runs from hand washing, which the layer owns.
    HandWash(eng::Layer& scene, Completion& done, std::function<void()> onDry);
    HandWash(const HandWash&) = delete;
    HandWash& operator=(const HandWash&) = delete;

    // Builds the hand-washing view (z 50), out of sight.
    void Create_HandWash();
    // Opens the view and starts the soap hint.
    void call_flushview();
    // Touches while the view is open (window points).
    void handWashTouchBegan(eng::Vec2 p);
    void handWashTouchMoved(eng::Vec2 p);
    void handWashTouchEnded();
    // The view's hints: at the soap, at the tap, at the towel.
    void soapHint();
    void tapHint();
    void towelHint();
    // The hint for whatever step is still open, after the child let go of something.
    void nextHandWashHint();
    // The gesture for the step still open (none once the hands are dry); the toilet's
    // quiet-wait hint plays it on the view's hand.
    std::optional<HintGesture> handWashGesture() const;

    const HandWashState& state() const { return st_; }
    const HandWashView& view() const { return view_; }
    bool isOpen() const { return st_.isHandWashOpen == 1; }
    // True while the soap or the towel is held.
    bool isHolding() const { return st_.heldItem == 2 || st_.heldItem == 3; }

  private:
    void rinse();

    eng::Layer* scene_;
    Completion* done_;
    std::function<void()> onDry_;
    HandWashState st_;
    HandWashView view_;
};
