#pragma once
// The bathroom: the child scrubs the character's teeth with the brush (500 moves of the
// held brush), carries the glass to the tap, opens the tap to fill it and brings it to
// the mouth to rinse; the character spits, a short celebration plays and the game fades
// back to the kitchen. Nothing can be failed: wrong drops send an object home, and the
// hint hand shows the next step.

#include "engine/Layer.h"
#include "engine/Particles.h"
#include "engine/Sprite.h"
#include "frame/Completion.h"
#include "frame/HintHand.h"
#include "frame/IdleHint.h"
#include "frame/SettingsPanel.h"
#include "frame/WaitingScreen.h"
#include "puppet/CharacterRig.h"

#include <memory>
#include <vector>

// The scene's progress counters and flags, all 0 when the layer is created.
struct BrushState {
    eng::Vec2 touchPoint;      // last touch (world point)
    int heldItem = 0;          // 0 nothing, 1 brush, 2 glass
    int brushStrokes = 0;      // moves of the held brush; never reset in the scene
    int isBrushingDone = 0;    // 1 from the 500th move on
    int isBubbleStarted = 0;   // the foam started during the current grab
    int isBrushSoundOn = 0;    // the looping brushing sound plays
    unsigned brushSoundId = 0; // its loop (app::playLoop), 0 when none
    int isTapOpen = 0;         // the tap runs
    int glassPlace = 0;        // 1 at home, 2 at the tap
    int glassVisitedTap = 0;   // set down at the tap; cleared only by the rinse
    int isGlassFilled = 0;     // the glass holds water
    int isMugSoundPlayed = 0;  // "Mug Filling.ogg" was played
    int isRinseDone = 0;       // the glass was emptied at the mouth
};

class PlayArea_2Brush : public eng::Layer, public WaitingScreen {
  public:
    // Timer keys (the operations they call).
    static constexpr const char* kBrushIndication = "Brush_Indication";
    static constexpr const char* kSpit = "SpitAction";
    static constexpr const char* kViewDone = "fun_ViewDone";
    static constexpr const char* kNavigate = "View_Navigate";
    static constexpr const char* kTouchOn = "Touch_On";
    static constexpr const char* kScaleMyView = "ScaleMyView";
    static constexpr const char* kBrushSoundSlip = "stopBrushSound";
    // Seconds the brush may slip off the mouth (a trembling hand) before its sound stops.
    static constexpr float kSlipAllowance = 0.3f;
    // Moves of the held brush that finish the brushing.
    static constexpr int kStrokesNeeded = 500;

    // The hints: start and end poses of the hand.
    enum class Hint { Brush, GlassToTap, GlassHomeToMouth, TapToMouth, TapKnob };
    static HintGesture hintGesture(Hint h);

    static eng::ScenePtr scene();
    static std::shared_ptr<PlayArea_2Brush> create();
    // The rig's rows of this scene: from the left, 100 higher, eyeballs 1.5 %.
    static RigConfig rigConfig();
    // The celebration: "feeling fresh.ogg" instead of a praise word, View_Navigate; burst
    // unscaled at z 50, sizes 41 / 110; sparkle unscaled at (513, 390), z 50, sizes 5 / 15.
    static CompletionConfig completionConfig();
    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // The play areas' back key (closes the popup in langauge3, or leaves at once).
    void keyBackClicked() override;

    // The brush hint (once 1 s after the build).
    void Brush_Indication();
    // Starts one of the hints on the hand.
    void startHint(Hint h);
    // The hint for the step the scene waits for now (none while something is held or
    // after the rinse).
    std::optional<Hint> nextHint() const;
    // The next hint's step, shown by the hand.
    std::optional<HintStep> nextStep() const override;
    // The finale: spit (2.5 s after the rinse), celebration (4.0 s), way home (5.0 s).
    void SpitAction();
    void fun_ViewDone();
    void View_Navigate();
    // Turns the layer's touches back on after the first mug filling.
    void Touch_On();

    // --- State and nodes (tests, the runner) -----------------------------------------
    const BrushState& state() const { return st_; }
    CharacterRig& rig() const { return *rig_; }
    SettingsPanel& panel() const { return *panel_; }
    HintHand& hintHand() const { return *hand_; }
    IdleHint& idleHint() const { return *idle_; }
    Completion& completion() const { return *done_; }
    eng::Sprite* brush() const { return brush_.get(); }
    eng::Sprite* tipMarker() const { return tip_.get(); }
    eng::Sprite* mouthMarker() const { return mouth_.get(); }
    eng::Sprite* tap() const { return tap_.get(); }
    eng::Sprite* tapKnob() const { return knob_.get(); }
    eng::Sprite* waterStream() const { return stream_.get(); }
    eng::Sprite* glassFront() const { return glassFront_.get(); }
    eng::Sprite* glassBack() const { return glassBack_.get(); }
    eng::Sprite* glassWater() const { return glassWater_.get(); }
    eng::Sprite* drinkingGlass() const { return drinking_.get(); }
    eng::Sprite* spitWater() const { return spit_.get(); }
    eng::Sprite* languageButton() const { return language_.get(); }
    eng::ParticleSystem* foam() const { return foam_.get(); }
    eng::ParticleSystem* sparkle() const { return done_->sparkle(); }
    eng::ParticleSystem* doneBurst() const { return done_->doneBurst(); }
    const char* typeName() const override { return "PlayArea_2Brush"; }

  private:
    const eng::Touch* pickTouch(const std::vector<eng::Touch>& touches) const;
    void grabBrush();
    void grabGlass();
    void pressTapKnob();
    void openLanguage();
    void moveBrush();
    void moveGlass();
    void releaseBrush();
    void dropGlass();
    // Glass front and back at window point `at`, the water at its offset from the front.
    void placeGlass(eng::Vec2 at);
    void glassZ(int front, int back, int water);
    eng::Vec2 waterOffset() const;
    void stopGlassActions();
    // A glass that holds water but was stopped while filling (grabbed, or set down again)
    // fills up to the full level in what remains of its 1 s fill.
    void finishFill();
    void stopBrushSound();
    void showLips(int frame);

    BrushState st_;
    int dragTouch_ = 0; // id of the touch holding the brush or the glass
    std::unique_ptr<CharacterRig> rig_;
    std::unique_ptr<SettingsPanel> panel_;
    std::unique_ptr<HintHand> hand_;
    std::unique_ptr<IdleHint> idle_;
    std::unique_ptr<Completion> done_;
    eng::SpritePtr background_, foreground_, toothpaste_, brush_, tip_, mouth_, tap_, knob_,
        stream_, glassFront_, glassBack_, glassWater_, drinking_, spit_, language_;
    eng::ParticleSystemPtr foam_;
};
