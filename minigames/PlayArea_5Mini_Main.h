#pragma once
// The mini-game menu: a background and one breathing Play button that starts the
// alphabet tracing game at its first letter. No settings panel, character or language
// button.

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "frame/ButtonHint.h"
#include "frame/WaitingScreen.h"

#include <memory>

class PlayArea_5Mini_Main : public eng::Layer, public WaitingScreen {
  public:
    // Timer key of the pending scene change.
    static constexpr const char* kPlay = "Play";

    // A new scene holding one new menu layer.
    static eng::ScenePtr scene();
    static std::shared_ptr<PlayArea_5Mini_Main> create();
    bool init() override;

    // To the alphabet tracing game through a 0.5 s fade.
    void Play();

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // Stops all effects and goes to the character selection at once.
    void keyBackClicked() override;

    // --- State and nodes (tests, the runner) -------------------------------------
    eng::Vec2 touchPoint() const { return touchPoint_; }
    eng::Sprite* background() const { return background_.get(); }
    eng::Sprite* playButton() const { return play_.get(); }
    const char* typeName() const override { return "PlayArea_5Mini_Main"; }

    // The idle hint: the hand presses the screen's button after 12 quiet seconds.
    ButtonHint& hint() const { return *hint_; }
    // The press the idle hint shows now (none before the build made the hint).
    std::optional<HintStep> nextStep() const override {
        return hint_ ? hint_->nextStep() : std::nullopt;
    }

  private:
    eng::Vec2 touchPoint_;
    eng::SpritePtr background_, play_;
    std::unique_ptr<ButtonHint> hint_;
};
