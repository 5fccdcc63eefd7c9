#pragma once
// The first screen: the maker's splash picture with a play picture on it.

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "frame/ButtonHint.h"
#include "frame/WaitingScreen.h"

#include <memory>

class SplashActivity : public eng::Layer, public WaitingScreen {
  public:
    // The scene factory (a new scene holding a new splash layer).
    static eng::ScenePtr scene();
    // The layer factory; null if the build failed.
    static std::shared_ptr<SplashActivity> create();
    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    // Play picture hit: music and the main screen; anything else: the more-apps page.
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // Hands the back key to the host; the splash stays.
    void keyBackClicked() override;
    // Follows the host's view-height requests (every frame).
    void ScaleMyViewTopAds();

    // The play picture (null on a square window).
    eng::Sprite* playPicture() const { return play_.get(); }
    // The last touch, in the layer's own space.
    eng::Vec2 touchPoint() const { return touchPoint_; }
    const char* typeName() const override { return "SplashActivity"; }

    // The idle hint: the hand presses the screen's button after 12 quiet seconds.
    ButtonHint& hint() const { return *hint_; }
    // The press the idle hint shows now (none before the build made the hint).
    std::optional<HintStep> nextStep() const override {
        return hint_ ? hint_->nextStep() : std::nullopt;
    }

  private:
    void convertTouch(const std::vector<eng::Touch>& touches);

    eng::Size winSize_;
    eng::SpritePtr splash_;
    eng::SpritePtr play_;
    float scaleX_ = 0, scaleY_ = 0;
    eng::Vec2 touchPoint_;
    std::unique_ptr<ButtonHint> hint_;
};
