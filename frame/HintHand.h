#pragma once
// The pointing hand that shows the child the next step: "Kitchen_HAND.png", made at
// scale 0, looping a gesture until the child touches the screen (frame/IdleHint brings
// it back after a quiet wait).
//
// One loop, repeated forever (s̄ is the mean design scale):
//   wait 0.2 s; turn and jump at once to the start pose (and take the start scale, if
//   given); show; grow to s̄ (in 0.2 s unless the gesture says); each leg in turn (move to its
//   position, turning to its rotation and/or scaling, together, in its duration); wait 0.1 s;
//   shrink to 0 in 0.2 s.
// The common gesture has one leg of 0.5 s to the end pose (a loop of 1.2 s).
// A gesture that points leftwards is played mirrored (thumb up, never upside down); a pose
// given as the hand's centre is the plain hand's, whose fingertip the mirrored hand keeps.
// Every pose is kept far enough from the window's edges for the whole hand to show
// (tilted about its fingertip, or else moved inside).
// A pose or leg may name where the fingertip goes instead of the hand's centre: the
// picture's index finger points right, its tip by the middle of the right edge (inside the
// halo), a little above the centre line.
//
// Each scene gives its build options (place, parked, rotation, hidden) in its own file.
//
// The scene layer owns its hand (a std::unique_ptr member, or a plain member); the
// sprite is a child of that layer, so its actions end with the scene.

#include "engine/Layer.h"
#include "engine/Sprite.h"

#include <optional>
#include <vector>

// A design position and a rotation in degrees (positive clockwise; 0 points right, 90
// down). `tip`: the position is where the fingertip points, not the hand's centre.
struct HintPose {
    eng::Vec2 position;
    float rotation = 0;
    bool tip = false;
};

// One movement of the gesture. Unset parts are left as they are.
struct HintLeg {
    float duration = 0.5f;
    eng::Vec2 position;             // design point to move to
    std::optional<float> rotation;  // turn to this angle meanwhile
    std::optional<eng::Vec2> scale; // scale to these factors of the design scale meanwhile
    bool tip = false;               // `position` is the fingertip's goal, not the centre's
};

struct HintGesture {
    HintPose start;
    std::optional<eng::Vec2> startScale; // taken at once at the start (factors of the design scale)
    float grow = 0.2f;                   // seconds to grow to the mean design scale
    std::vector<HintLeg> legs;
    // What the child does: carries something along the fingertip's way (drags from the
    // start to the end), else touches where the fingertip ends.
    bool carries = false;
    // The common gesture: start pose, then in 0.5 s to the end pose while turning.
    static HintGesture between(HintPose from, HintPose to);
    // A press: the fingertip comes down on `target` (design point) along the pointing
    // direction `rotation`, from 40 points back.
    static HintGesture press(eng::Vec2 target, float rotation = 90);
    // A carry: the fingertip rests on `from`, then moves to `to` in `duration`, turning
    // from `fromRotation` to `toRotation`; `carries` is set.
    static HintGesture carry(eng::Vec2 from, float fromRotation, eng::Vec2 to, float toRotation,
                             float duration = 0.7f);
};

class HintHand {
  public:
    static constexpr const char* kPicture = "Kitchen_HAND.png";
    static constexpr float kPreWait = 0.2f, kGrow = 0.2f, kHold = 0.1f, kShrink = 0.2f;
    // Seconds a scene waits with no touch, while it waits for the child, before the hand
    // shows the next step. One figure for the whole game.
    static constexpr float kIdleDelay = 4.0f;

    struct Options {
        eng::Vec2 position{657, 425}; // design point at build
        bool parked = false;          // true: start off-screen instead of at `position`
        float rotation = 0;
        bool visible = true; // false: also hidden (the loop shows it)
        int z = 10;
    };

    // Makes the sprite (scale 0) and adds it to `scene`.
    explicit HintHand(eng::Layer& scene);
    HintHand(eng::Layer& scene, Options o);

    // Stops the current loop and starts the common gesture from `from` to `to`.
    void start(HintPose from, HintPose to);
    // Stops the current loop and starts `g`.
    void start(const HintGesture& g);
    // Stops the loop and parks the hand off-screen.
    void stop();
    // True while a loop runs on the hand.
    bool isRunning() const;

    eng::Sprite* sprite() const { return hand_.get(); }
    // Where the fingertip is now, in the parent's space (window points for a scene layer).
    eng::Vec2 fingertip() const;
    // The fingertip's offset from the hand's centre at the mean design scale, turned by
    // `rotation` (window points), mirrored as the hand is now (as its gesture starts, while
    // it is shrunk to nothing).
    eng::Vec2 tipOffset(float rotation) const;
    // For the start pose and the end of each leg of `g`: true where the hand is mirrored,
    // its picture flipped across the pointing line (negative scale y) so that, pointing
    // leftwards, its thumb stays up.
    std::vector<bool> mirrorings(const HintGesture& g) const;
    // The fingertip's way through `g` in the parent's space: where it is at the start pose
    // and at the end of each leg.
    std::vector<eng::Vec2> fingertipPath(const HintGesture& g) const;
    // Length of one loop of `g` in seconds.
    static float loopDuration(const HintGesture& g);

    // How far a hand tilted away from an edge may lean past upright: the cosine of its
    // turn beyond the vertical (20 degrees).
    static constexpr float kMaxLean = 0.35f;
    struct Placed {
        eng::Vec2 centre; // window point of the hand's centre
        float rotation;   // the turn it takes (the pose's, or tilted away from an edge)
    };
    // Where the start pose of `g` puts the hand: on screen, mirrored or not as `g` is played.
    Placed startPose(const HintGesture& g) const;

  private:
    eng::Vec2 tipOffsetAs(float rotation, bool mirrored) const;
    Placed place(const HintPose& p, bool mirrored) const;
    // Where the pose's fingertip points (window points).
    eng::Vec2 tipOf(const HintPose& p) const;
    // True when the pose shows whole without tilting or moving.
    bool fitsAsIs(const HintPose& p, bool mirrored) const;
    // Half the hand's full-size box turned by `rotation`, `room` points wider each way.
    eng::Size halfExtent(float rotation, float room) const;
    // True when the whole hand at full size, centred at `centre` and turned by `rotation`,
    // lies on screen.
    bool fits(eng::Vec2 centre, float rotation, float room = 0) const;
    static constexpr float kEdgeRoom = 20; // design points
    // The hand with its fingertip at `tip` (window points) turned by `rotation`, tilted
    // or moved where needed to stay on screen.
    Placed placeTip(eng::Vec2 tip, float rotation, bool mirrored) const;

    eng::SpritePtr hand_;
    bool startMirrored_ = false; // the gesture started last begins mirrored
};
