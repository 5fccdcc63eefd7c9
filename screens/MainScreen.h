#pragma once
// The title screen: scrolling background, the title and bottom text in the current
// language, the play button, the sound switch and the language button.

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "frame/ButtonHint.h"
#include "frame/WaitingScreen.h"

#include <array>
#include <memory>

class MainScreen : public eng::Layer, public WaitingScreen {
  public:
    // The scene factory (a new scene holding a new main screen layer).
    static eng::ScenePtr scene();
    // The layer factory; null if the build failed.
    static std::shared_ptr<MainScreen> create();
    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // Closes the language popup if open, else hands the back key to the host.
    void keyBackClicked() override;

    // Drifts the four background strips left and wraps the ones that left the screen.
    void Background_Move();
    // Starts the play button's endless pulse.
    void play_Infinite();
    // The title jingle.
    void First_Sound();
    // Lets a tap on the title animate it again.
    void reset_title();
    // Leaves for the character selection.
    void Play();

    // Title and bottom text pictures and the title's x (design units) for a language.
    struct LanguageArt {
        const char* bottomText;
        const char* title;
        float titleX;
    };
    static LanguageArt languageArt(int languageId);

    eng::Sprite* strip(int i) const { return strips_[static_cast<size_t>(i)].get(); }
    eng::Sprite* title() const { return title_.get(); }
    eng::Sprite* bottomText() const { return bottomText_.get(); }
    eng::Sprite* playButton() const { return play_.get(); }
    eng::Sprite* soundButton() const { return sound_.get(); }
    eng::Sprite* languageButton() const { return language_.get(); }
    int titleBusy() const { return titleBusy_; }
    const char* typeName() const override { return "MainScreen"; }

    // The idle hint: the hand presses the screen's button after 12 quiet seconds.
    ButtonHint& hint() const { return *hint_; }
    // The press the idle hint shows now (none before the build made the hint).
    std::optional<HintStep> nextStep() const override {
        return hint_ ? hint_->nextStep() : std::nullopt;
    }

  private:
    void convertTouch(const std::vector<eng::Touch>& touches);

    eng::Vec2 touchPoint_;
    std::array<eng::SpritePtr, 4> strips_;
    eng::SpritePtr frame_, title_, bottomText_, play_, sound_, language_;
    float titleX_ = 0;
    int titleBusy_ = 0;
    std::unique_ptr<ButtonHint> hint_;
};
