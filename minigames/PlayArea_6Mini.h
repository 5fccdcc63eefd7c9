#pragma once
// The alphabet tracing game. One scene shows one letter (the global Alphabet_Counter,
// 1 is A): the letter, a companion picture and a label slide in while the letter's word
// is said, and the child traces the letter with a finger, leaving a red line on it. Once
// every stroke of the letter has been followed along its length (LetterTrace.h: in any
// order, either way, in pieces; scribbles and swipes do not count), the letter's sound
// and sparkles play and Next starts to pulse. Next, Previous and Replay each build a fresh
// scene: the following, the preceding or the same letter.
//
// The 32 invisible dots of the letter (LetterDots.h) still mark, and log, where the
// finger's way has passed (within the hit brush's radius plus the dot's); they no longer
// decide the letter. The pointing hand shows the next stroke that does not count yet, from
// its start, once the entry is done and again after a quiet spell with the finger lifted.

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Particles.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "frame/HintHand.h"
#include "frame/IdleHint.h"
#include "frame/SettingsPanel.h"
#include "frame/WaitingScreen.h"
#include "minigames/LetterDots.h"
#include "minigames/LetterTrace.h"

#include <array>
#include <memory>
#include <optional>

// The scene's progress, all 0 when the layer is created.
struct AlphabetState {
    eng::Vec2 touchPoint; // current touch (layer space on begin / move, world on end)
    int isDrawing = 0;    // 1 once a touch began on the letter; then every move draws
    int isLetterDone = 0; // 1 once every stroke counted and the completion ran
    std::array<int, kLetterDots> dotVisited{}; // per dot, set on the first visit
};

class PlayArea_6Mini : public eng::Layer, public WaitingScreen {
  public:
    // Timer keys (the operations they call).
    static constexpr const char* kChangeAlphabet = "Change_Alphabet";
    static constexpr const char* kTouchOn = "Touch_On";
    static constexpr const char* kReplay = "Replay";
    static constexpr const char* kPre = "Pre";
    static constexpr const char* kNext = "Next";

    // The dots' reach is capped at 60 design points (a dot is a mark, not the rule).
    static constexpr float kMaxReach = 60;

    // A new scene holding one new alphabet layer for Alphabet_Counter.
    static eng::ScenePtr scene();
    static std::shared_ptr<PlayArea_6Mini> create();
    bool init() override;

    // Makes the letter's nodes (letter, companion, label, canvas, brushes, dots) and
    // starts their entry.
    void Load_Screen();
    // Swaps the letter to its second picture ("mini_%d_2.png").
    void Change_Alphabet();
    // Turns the layer's touches on (one second after the build) and shows the hand.
    void Touch_On();
    // The next step for the hand: along the first stroke that does not count yet, from its
    // start; none once the letter is done.
    std::optional<HintStep> nextStep() const override;
    // The buttons: click, press animation, and the matching scene change 0.2 s later.
    void ReplayAction(eng::MenuItem* = nullptr);
    void PreAction(eng::MenuItem* = nullptr);
    void NextAction(eng::MenuItem* = nullptr);
    // A fresh alphabet scene at once: the same letter / one back / one on.
    void Replay();
    void Pre();
    void Next();

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // The play areas' back key (closes the popup in langauge6, or leaves at once).
    void keyBackClicked() override;

    // --- State and nodes (tests, the runner) -------------------------------------
    const AlphabetState& state() const { return st_; }
    int letter() const { return letter_; }
    SettingsPanel& panel() const { return *panel_; }
    eng::Sprite* letterPicture() const { return letterPic_.get(); }
    eng::Sprite* companion() const { return companion_.get(); }
    eng::Sprite* label() const { return label_.get(); }
    eng::RenderTexture* canvas() const { return canvas_.get(); }
    eng::Sprite* drawBrush() const { return drawBrush_.get(); }
    eng::Sprite* hitBrush() const { return hitBrush_.get(); }
    eng::Sprite* dot(int i) const { return dots_[static_cast<size_t>(i)].get(); }
    eng::MenuItemImage* nextButton() const { return next_.get(); }
    eng::MenuItemImage* previousButton() const { return pre_.get(); }
    eng::MenuItemImage* replayButton() const { return replay_.get(); }
    eng::Menu* nextMenu() const { return nextMenu_.get(); }
    eng::Menu* previousMenu() const { return preMenu_.get(); }
    eng::ParticleSystem* sparkle() const { return sparkle_.get(); }
    eng::Sprite* languageButton() const { return language_.get(); }
    HintHand& hint() const { return *hint_; }
    // The stroke the hand's current gesture runs along; -1 before the first hint.
    int hintStroke() const { return hintStroke_; }
    // The judge of the trace (which strokes count).
    const LetterTrace& trace() const { return *trace_; }
    // How near a dot's centre the finger's way must pass, in layer points.
    float reach() const { return reach_; }
    const char* typeName() const override { return "PlayArea_6Mini"; }

  private:
    // A one-item menu at z 10 holding an image button at design point `at`.
    eng::MenuItemImagePtr makeButton(const char* picture, eng::Vec2 at, eng::MenuCallback cb,
                                     eng::MenuPtr& menu);
    // The press animation shared by the three buttons; schedules `key` after 0.2 s.
    void pressButton(eng::MenuItemImage& button, const char* key, void (PlayArea_6Mini::*op)());
    // The stroke point (canvas space) under a layer point.
    eng::Vec2 strokePoint(eng::Vec2 layerPoint) const;
    // One print of the drawing brush into the canvas at canvas point `p` (between
    // begin and end of drawing).
    void print(eng::Vec2 p);
    // Visits every dot within the reach of the segment from `from` to `to` (layer points).
    void visitDots(eng::Vec2 from, eng::Vec2 to);
    // The design point under a layer point.
    eng::Vec2 designPoint(eng::Vec2 layerPoint) const;
    void completeLetter();
    void openLanguage();

    AlphabetState st_;
    int letter_ = 1;
    std::unique_ptr<SettingsPanel> panel_;
    eng::SpritePtr background_, letterPic_, companion_, label_, drawBrush_, hitBrush_, language_;
    eng::RenderTexturePtr canvas_;
    std::array<eng::SpritePtr, kLetterDots> dots_;
    eng::MenuItemImagePtr next_, pre_, replay_;
    eng::MenuPtr nextMenu_, preMenu_, replayMenu_;
    eng::ParticleSystemPtr sparkle_;
    std::unique_ptr<HintHand> hint_;
    std::unique_ptr<IdleHint> idle_;
    std::unique_ptr<LetterTrace> trace_;
    int hintStroke_ = -1;
    float reach_ = 0;
    std::optional<eng::Vec2> lastTouch_; // layer point of the latest touch event
};
