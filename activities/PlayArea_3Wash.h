#pragma once
// The laundry. The character walks in from the right wearing dirty clothes. The child
// pulls the clothes off into the drum of the washing machine (the door then closes by
// itself), pours detergent from the box into the machine's drawer, presses the power
// button, waits while the machine shakes and foams, and presses it again: the clean
// clothes fly back onto the character, a praise word and a burst celebrate, and the
// game fades back to the kitchen. Nothing can fail or time out; a pointing hand shows
// each next step.
//
// Each step is allowed only in its own stage (clothesState, powderState, machineState).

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

// The laundry's progress, all 0 when the layer is created.
struct WashState {
    eng::Vec2 touchPoint;         // last touch (world point)
    int heldItem = 0;             // what touches drag: 0 nothing, 1 detergent box, 2 loose clothes
    int clothesState = 0;         // 0 not yet, 1 may be taken off (from 1 s), 2 in the drum
    int powderState = 0;          // 0 not yet, 1 the box may be used, 2 poured
    int machineState = 0;         // 0 not ready, 1 ready, 2 washing, 3 washed, 4 finished
    unsigned powderSoundId = 0;   // handle of the pouring sound
    eng::Vec2 clothesReturnPoint; // where the clean clothes fly back to (window point)
};

class PlayArea_3Wash : public eng::Layer, public WaitingScreen {
  public:
    // Timer keys (the operations they call).
    static constexpr const char* kSound1 = "Sound_1";
    static constexpr const char* kSound2 = "Sound_2";
    static constexpr const char* kClothIndication = "Cloth_Indication";
    static constexpr const char* kResetClothOrder = "Reset_Cloth_order";
    static constexpr const char* kCloseMachineDoor = "CloseMachineDoor";
    static constexpr const char* kStopPowderSound = "Stop_powderSound";
    static constexpr const char* kPowderWindowClose = "PowderWindowClose";
    static constexpr const char* kStopBubble = "StopBubble";
    static constexpr const char* kCompleteMachineTask = "Complete_machineTask";
    static constexpr const char* kViewDone = "particle_ViewDone";
    static constexpr const char* kScaleMyView = "ScaleMyView";

    // Design places the steps use.
    static constexpr eng::Vec2 kBoxHome{530, 549};
    static constexpr eng::Vec2 kClothesHome{813, 257};
    static constexpr eng::Vec2 kLanguagePlace{925, 631};

    static eng::ScenePtr scene();
    static std::shared_ptr<PlayArea_3Wash> create();
    // The rig's rows of this scene: from the right, mirrored, with clothes.
    static RigConfig rigConfig();
    // The celebration: a praise word, Navigate; burst and sparkle full-screen at z 10,
    // the sparkle parked.
    static CompletionConfig completionConfig();
    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // The play areas' back key (closes the popup in langauge4, or leaves at once).
    void keyBackClicked() override;

    // Makes the machine group and its pictures, the two doors and the detergent box.
    void Create_Machine();

    // --- Timed steps -----------------------------------------------------------------
    // "Clothes CLeaning.ogg", then Sound_2 1 s later.
    void Sound_1();
    // "Remove the dirty Clothes.ogg".
    void Sound_2();
    // The clothes may be taken off; the clothes hint starts.
    void Cloth_Indication();
    // The clothes in the drum go behind the doors.
    void Reset_Cloth_order();
    // The door closes; then PowderIndication.
    void CloseMachineDoor();
    // "Use the detergent.ogg"; the box may be used; the detergent hint starts.
    void PowderIndication();
    // Stops the pouring sound.
    void Stop_powderSound();
    // The drawer closes with a sparkle; the machine is ready; the press hint starts.
    void PowderWindowClose();
    // The foam stops; the clothes in the drum turn clean.
    void StopBubble();
    // The machine stops shaking; it may be switched off; the press hint starts.
    void Complete_machineTask();
    // Praise word and done burst; the kitchen 1 s later.
    void particle_ViewDone();
    // To a new kitchen through a 0.5 s fade.
    void Navigate();

    // The gesture for the step the laundry waits for now: the clothes into the drum, the
    // detergent into the drawer, the power button; none while the machine or a timed step
    // is busy.
    std::optional<HintGesture> nextGesture() const;
    // The next gesture's step, shown by the hand.
    std::optional<HintStep> nextStep() const override;

    // --- State and nodes (tests, the runner) -----------------------------------------
    const WashState& state() const { return st_; }
    CharacterRig& rig() const { return *rig_; }
    SettingsPanel& panel() const { return *panel_; }
    HintHand& hintHand() const { return *hand_; }
    IdleHint& idleHint() const { return *idle_; }
    Completion& completion() const { return *done_; }
    eng::Layer* machineGroup() const { return group_.get(); }
    eng::Sprite* machine() const { return machine_.get(); }
    eng::Sprite* drum() const { return drum_.get(); }
    eng::Sprite* openDoor() const { return openDoor_.get(); }
    eng::Sprite* closedDoor() const { return closedDoor_.get(); }
    eng::Sprite* powerButton() const { return power_.get(); }
    eng::Sprite* heap() const { return heap_.get(); }
    eng::Sprite* drawer() const { return drawer_.get(); }
    eng::Sprite* powderBox() const { return box_.get(); }
    eng::Sprite* languageButton() const { return language_.get(); }
    eng::ParticleSystem* powderStream() const { return stream_.get(); }
    eng::ParticleSystem* foam() const { return foam_.get(); }
    // The rectangles the drag tests compare, in the layer's space.
    eng::Rect drumRect() const;
    eng::Rect drawerRect() const;
    const char* typeName() const override { return "PlayArea_3Wash"; }

  private:
    const eng::Touch* pickTouch(const std::vector<eng::Touch>& touches) const;
    void powerOn();
    void powerOff();
    void pour();
    void dropClothesInDrum();
    bool clothesTest();
    void openLanguage();
    void clothesHint();
    void detergentHint();
    void pressHint();
    HintGesture clothesGesture() const;
    void startShaking(eng::Node& n);

    WashState st_;
    int dragTouch_ = -1; // id of the touch that holds the box, -1 none
    std::unique_ptr<CharacterRig> rig_;
    std::unique_ptr<SettingsPanel> panel_;
    std::unique_ptr<HintHand> hand_;
    std::unique_ptr<IdleHint> idle_;
    std::unique_ptr<Completion> done_;
    eng::LayerPtr group_;
    eng::SpritePtr background_, machine_, drum_, openDoor_, closedDoor_, power_, heap_, drawer_,
        box_, language_;
    eng::ParticleSystemPtr stream_, foam_;
};
