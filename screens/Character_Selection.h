#pragma once
// The character selection: four characters that blink and hop on their own rhythm.
// Touching one records the choice, celebrates it and opens the kitchen a second later;
// the back button returns to the main screen; the language button opens the popup.

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Particles.h"
#include "engine/Sprite.h"
#include "frame/ButtonHint.h"
#include "frame/WaitingScreen.h"

#include <array>
#include <memory>

class Character_Selection : public eng::Layer, public WaitingScreen {
  public:
    static constexpr int kCharacters = 4;
    // Timer keys.
    static constexpr const char* kNavigate = "navigate";
    static constexpr const char* kBack = "Back";

    // Design position of character n (1..4) and its pause before each blink.
    static eng::Vec2 characterPlace(int n);
    static float blinkPause(int n);

    // The scene factory (a new scene holding a new character selection layer).
    static eng::ScenePtr scene();
    // The layer factory; null if the build failed.
    static std::shared_ptr<Character_Selection> create();
    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // Stops all effects; closes the language popup if open (and shows the promotion
    // button), else leaves for the main screen at once.
    void keyBackClicked() override;

    // To the kitchen through a 0.5 s fade.
    void navigate();
    // The back button: bounce, then Back after 0.5 s; no more touches meanwhile.
    void BackAction(eng::MenuItem* = nullptr);
    // To the main screen through a 0.5 s fade.
    void Back();

    eng::Sprite* character(int n) const { return characters_[static_cast<size_t>(n - 1)].get(); }
    // The pause before each hop of character n (drawn at build, 3..5 s).
    float hopPause(int n) const { return hopPause_[static_cast<size_t>(n - 1)]; }
    eng::Sprite* background() const { return background_.get(); }
    eng::Sprite* languageButton() const { return language_.get(); }
    eng::MenuItemImage* backItem() const { return backItem_.get(); }
    eng::Menu* backMenu() const { return backMenu_.get(); }
    eng::ParticleSystem* particle() const { return particle_.get(); }
    eng::Vec2 touchPoint() const { return touchPoint_; }
    const char* typeName() const override { return "Character_Selection"; }

    // The idle hint: the hand presses the screen's button after 12 quiet seconds.
    ButtonHint& hint() const { return *hint_; }
    // The press the idle hint shows now (none before the build made the hint).
    std::optional<HintStep> nextStep() const override {
        return hint_ ? hint_->nextStep() : std::nullopt;
    }

  private:
    void chooseCharacter(int n);
    void openLanguage();

    eng::Vec2 touchPoint_;
    eng::SpritePtr background_, language_;
    std::array<eng::SpritePtr, kCharacters> characters_;
    std::array<float, kCharacters> hopPause_{};
    eng::MenuItemImagePtr backItem_;
    eng::MenuPtr backMenu_;
    eng::ParticleSystemPtr particle_;
    std::unique_ptr<ButtonHint> hint_;
};
