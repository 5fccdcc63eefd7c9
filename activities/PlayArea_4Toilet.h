#pragma once
// The toilet. The character walks in while the bathroom scrolls past and says it cannot
// hold on; a thought bubble pops up. Tapping it sends the character onto the toilet (or,
// for characters 1 and 3 now and then, has it stand); the child pulls paper from the roll
// and wipes, the paper goes into the bin, the child pulls the flush chain and taps the
// bubble again, which opens hand washing: soap the hands, open the tap to rinse, close
// it, dry every drop with the towel. Then a celebration and back to the kitchen.
//
// Hand washing is the toilet's HandWash component (its own sub-layer, reached through
// this layer's touch handlers).

#include "activities/HandWash.h"
#include "engine/Layer.h"
#include "engine/Particles.h"
#include "engine/Sprite.h"
#include "frame/Completion.h"
#include "frame/HintHand.h"
#include "frame/IdleHint.h"
#include "frame/SettingsPanel.h"
#include "frame/WaitingScreen.h"
#include "puppet/CharacterRig.h"

#include <array>
#include <memory>

// The toilet's progress counters and flags, all 0 when the layer is created.
struct ToiletState {
    eng::Vec2 touchPoint; // last touch (world point)
    int heldItem = 0;     // 0 nothing, 1 toilet paper (the soap and the towel: HandWash)
    int tissueStage = 0;  // 0 not yet, 1 paper hint running (roll may be tapped), 2 taken
    int flushStage = 0;   // 0 not yet, 1 flush hint running (chain may be pulled), 2 flushed
    int isFlushed = 0;    // the next tap on the bubble opens hand washing
};

class PlayArea_4Toilet : public eng::Layer, public WaitingScreen {
  public:
    // Timer keys (the operations they call).
    static constexpr const char* kTouchOn = "Touch_On";
    static constexpr const char* kSound1 = "Sound_1";
    static constexpr const char* kTissueIndication = "Tissue_Indication";
    static constexpr const char* kFlushIndication = "Flush_Indication";
    static constexpr const char* kResetChar = "Reset_Char";
    static constexpr const char* kResetChar2 = "Reset_Char2";
    static constexpr const char* kFlushPopup = "cal_flush_popup";
    static constexpr const char* kFlushView = "call_flushview";
    static constexpr const char* kDoneParticle = "Done_Particle";
    static constexpr const char* kScaleMyView = "ScaleMyView";

    static eng::ScenePtr scene();
    static std::shared_ptr<PlayArea_4Toilet> create();
    // The rig's rows of this scene: a 5 s walk, the seated body, the neutral face clears
    // the busy flag.
    static RigConfig rigConfig();
    // The celebration: no voice in celebrate() (the praise comes with the last step's
    // sparkle), Navigate; burst full-screen at z 100, sparkle full-screen at z 10, parked.
    static CompletionConfig completionConfig();
    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // The play areas' back key (closes the popup in langauge5, or leaves at once).
    void keyBackClicked() override;

    // --- Toilet steps --------------------------------------------------------------
    // The layer starts taking touches.
    void Touch_On();
    // "I cant control now.ogg".
    void Sound_1();
    // The character sits on the toilet; the paper hint follows 5 s later.
    void Char_sittingPos();
    // The character stands at the toilet (a stream); the flush step follows.
    void Char_StandingPos();
    // After the wipe: the character stands up again.
    void Reset_Char();
    // After standing: the character turns back to the child; the flush hint 0.4 s later.
    void Reset_Char2();
    // The roll may be tapped; the hand points at it.
    void Tissue_Indication();
    // The chain may be pulled; the hand points at it.
    void Flush_Indication();
    // The bubble comes back asking for hand washing.
    void cal_flush_popup();
    // The hands are dry: the done burst, and the kitchen 1 s later.
    void Done_Particle();
    // To a new kitchen through a 0.5 s fade.
    void Navigate();

    // What the toilet waits for now, and which hand shows it: the bubble, the paper to the
    // wipe, the chain, the bubble again, then the hand-washing steps.
    std::optional<HintStep> nextStep() const override;

    // --- State and nodes (tests, the runner) ---------------------------------------
    const ToiletState& state() const { return st_; }
    CharacterRig& rig() const { return *rig_; }
    SettingsPanel& panel() const { return *panel_; }
    HintHand& hintHand() const { return *hand_; }
    IdleHint& idleHint() const { return *idle_; }
    Completion& completion() const { return *done_; }
    HandWash& handWash() const { return *wash_; }
    eng::Sprite* background() const { return background_.get(); }
    eng::Sprite* bin() const { return bin_.get(); }
    eng::Sprite* chain() const { return chain_.get(); }
    eng::Sprite* roll() const { return roll_.get(); }
    eng::Sprite* bubble() const { return bubble_.get(); }
    eng::Sprite* paper() const { return paper_.get(); }
    eng::Sprite* wipeTarget() const { return wipeTarget_.get(); }
    eng::Sprite* stream() const { return stream_.get(); }
    eng::Sprite* languageButton() const { return language_.get(); }
    const char* typeName() const override { return "PlayArea_4Toilet"; }

  private:
    void startBubblePop();
    void openLanguage();
    void paperDrag();
    const eng::Touch* pickTouch(const std::vector<eng::Touch>& touches) const;

    ToiletState st_;
    std::unique_ptr<CharacterRig> rig_;
    std::unique_ptr<SettingsPanel> panel_;
    std::unique_ptr<HintHand> hand_;
    std::unique_ptr<IdleHint> idle_;
    std::unique_ptr<Completion> done_;
    std::unique_ptr<HandWash> wash_;
    int holdTouch_ = 0; // id of the touch holding the soap or the towel
    eng::SpritePtr background_, bin_, chain_, roll_, bubble_, paper_, wipeTarget_, stream_,
        language_;
};
