#pragma once
// The chosen character as a cut-out puppet: a body picture and fourteen face parts that
// move and change picture on their own, walking in, turning to face the child, blinking,
// smiling, reacting when left alone and following the finger.
//
// One component serves every scene that shows the character; what differs between them
// is data (RigConfig), which each scene fills in its own file and hands over. The scene
// layer owns its rig (a std::unique_ptr member, made in init());
// the rig adds its nodes to that layer and schedules its timers on it, keyed by the name
// of the operation they call, so everything ends with the scene. Timers hold a plain
// pointer to the rig, which is safe because the layer owns both; destroying the rig
// early cancels its timers. One rig per layer: the timer keys are the operations' names.
//
// Typical use in a play area's init():
//     rig_ = std::make_unique<CharacterRig>(*this, rigConfig()); // the scene's own rows
//     rig_->SetCharacter();                  // builds the rig, starts the walk-in
//     ...
//     rig_->scheduleExpressions();           // neutral face, idle reaction every 8 s
// and in the touch handlers (touch point converted as the screen layout rule says):
//     rig_->onTouchBegan(p);  rig_->onTouchMoved(p);  rig_->onTouchEnded(p);

#include "engine/Layer.h"
#include "engine/Sprite.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

// Everything that differs between the scenes' rigs. Positions are design points.
struct RigConfig {
    std::string scene;                             // the scene's name, for log lines
    eng::Vec2 rootStart{-500, 0};                  // character root at build
    eng::Vec2 rootEnd{0, 0};                       // where the walk-in ends
    float walkDuration = 1.0f;                     // walk-in time, also the Character_turn delay
    bool mirrored = false;                         // root at scale x -1 until the turn
    float walkFrameDelay = 0.1f;                   // seconds per walking frame
    std::string frontPicture = "CHAR%d_FRONT.png"; // formatted with the character number
    bool clothes = false;    // worn clothes in the body node, loose ones in the scene
    bool seatedBody = false; // seated body in the scene layer
    // Design offset of the walking body from the body position, per character 1..4.
    std::array<eng::Vec2, 4> walkOffset{};
    float eyeballFactor = 0.012f;        // how far the eyeballs follow the finger
    bool normalClearsBusy = false;       // the neutral face clears the expression-busy flag
    bool eyeRotationIgnoresBusy = false; // the eyes follow the finger even while busy
    bool normalAtBuild = false; // scheduleExpressions() also shows the neutral face at once
    float normalDelay = 1.0f;   // scheduleExpressions(): neutral face once after this
    float idleInterval = 8.0f;  // the idle reaction's period
    // Extra work of Character_turn (such as starting a hint hand). It may capture the
    // scene layer's `this`: it only runs from the rig, which the layer owns.
    std::function<void()> onTurn;
};

class CharacterRig {
  public:
    // The face parts in drawing order.
    enum Part {
        LeftEar,
        RightEar,
        Face,
        Nose,
        LeftWhite,
        RightWhite,
        LeftEyeball,
        RightEyeball,
        LeftEyelid,
        RightEyelid,
        LeftEyebrow,
        RightEyebrow,
        Lips,
        Hair,
        kPartCount
    };

    // Timer keys on the scene layer.
    static constexpr const char* kTurn = "Character_turn";
    static constexpr const char* kNormal = "char1_NormalExpression";
    static constexpr const char* kEyeResume = "char1_fun_eyeResume";
    // The rig never schedules the smile itself; scenes that do use this key.
    static constexpr const char* kHappy = "char1_HappyExpression";
    static constexpr const char* kRightEye = "char1_RightEyeExpression";
    static constexpr const char* kLeftEye = "char1_LeftEyeExpression";

    // Binds the rig to its scene layer; builds nothing yet.
    CharacterRig(eng::Layer& scene, RigConfig config);
    ~CharacterRig();
    CharacterRig(const CharacterRig&) = delete;
    CharacterRig& operator=(const CharacterRig&) = delete;

    // --- Rig -------------------------------------------------------------------------
    // Builds the whole rig for SelectedCharacter (1..4; other values are logged and read
    // as 1) and starts the walk-in; schedules Character_turn once after the walk-in.
    void SetCharacter();
    // Ends the walk-in: front body shown, head still at scale 1, lips frame 5, then the
    // scene's own onTurn work (with clothes: worn clothes shown; mirrored: root unmirrored).
    void Character_turn();

    // --- Expressions -----------------------------------------------------------------
    // Neutral face; the idle blink starts 2 s later.
    void char1_NormalExpression();
    // The idle blink loop on both eyelids, once every 3.95 s.
    void char1_fun_eyeResume();
    // Smile (lips 15..17); neutral face 1 s later.
    void char1_HappyExpression();
    // First half of the idle reaction; the left-eye half follows 1.2 s later.
    void char1_RightEyeExpression();
    // Second half of the idle reaction; neutral face 1 s later.
    void char1_LeftEyeExpression();
    // Look-at-touch from touchPoint(), unless the expression-busy flag is set.
    void EyeRotation();
    // Eyeballs, ears, hair and lips back to their homes.
    void NormalEyeRotation();

    // --- Calls the play areas make ---------------------------------------------------
    // Build-time timers: neutral face at once (if normalAtBuild) and once after
    // normalDelay; the idle reaction every idleInterval.
    void scheduleExpressions();
    // The idle reaction's repeating timer: armed (no second timer if pending) / cancelled.
    void armIdleReaction();
    void cancelIdleReaction();
    // Touch begins: store the point, cancel the idle reaction, EyeRotation.
    void onTouchBegan(eng::Vec2 touchPoint);
    // Touch moves: store the point, EyeRotation.
    void onTouchMoved(eng::Vec2 touchPoint);
    // Touch ends: store the point, NormalEyeRotation; re-arm the idle reaction when no
    // finger is left on the screen.
    void onTouchEnded(eng::Vec2 touchPoint);

    // --- State -----------------------------------------------------------------------
    void setTouchPoint(eng::Vec2 p) { touchPoint_ = p; }
    eng::Vec2 touchPoint() const { return touchPoint_; }
    // The expression-busy flag (0 / 1).
    int busy() const { return busy_; }
    void setBusy(int b) { busy_ = b; }
    int character() const { return character_; }
    const RigConfig& config() const { return config_; }
    bool isBuilt() const { return root_ != nullptr; }

    // --- Nodes (null before SetCharacter; the scene moves and hit-tests them) --------
    eng::Layer* root() const { return root_.get(); } // character root, z 2
    eng::Layer* body() const { return body_.get(); } // body node, in the root
    eng::Layer* head() const { return head_.get(); } // head node, in the root
    eng::Sprite* walkingBody() const { return walking_.get(); }
    eng::Sprite* frontBody() const { return front_.get(); }
    eng::Sprite* wornClothes() const { return worn_.get(); }   // config.clothes only
    eng::Sprite* looseClothes() const { return loose_.get(); } // config.clothes, scene layer z 6
    eng::Sprite* seatedBody() const { return seated_.get(); }  // config.seatedBody, scene z 1
    eng::Sprite* part(Part p) const { return parts_[p].get(); }
    eng::Sprite* lips() const { return part(Lips); }
    // Home position of a part, in window points (head-node space).
    eng::Vec2 home(Part p) const { return homes_[p]; }
    // Body position in window points (body-node space).
    eng::Vec2 bodyPosition() const { return bodyPos_; }

    // Design home position of a face part for a character (1..4).
    static eng::Vec2 designHome(Part p, int character);
    // Design body position for a character (1..4).
    static eng::Vec2 designBody(int character);

  private:
    std::string pic(const char* fmt) const;
    std::string pic(const char* fmt, int frame) const;
    void frames(Part p, int from, int to, float delay, bool restore);
    void idleHalfCommon();

    eng::Layer* scene_;
    std::weak_ptr<eng::Node> sceneWeak_;
    RigConfig config_;
    int character_ = 1;
    int busy_ = 0;
    eng::Vec2 touchPoint_;
    eng::Vec2 bodyPos_;
    std::array<eng::Vec2, kPartCount> homes_{};
    std::shared_ptr<eng::Layer> root_, body_, head_;
    eng::SpritePtr walking_, front_, worn_, loose_, seated_;
    std::array<eng::SpritePtr, kPartCount> parts_{};
};
