#include "screens/SplashActivity.h"

#include "app/ScreenFlow.h"
#include "app/ViewScale.h"
#include "engine/Engine.h"
#include "platform/demoClass.h"

DEFINE_SCREEN(SplashActivity);

bool SplashActivity::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    winSize_ = eng::director().winSize();
    const float w = winSize_.width, h = winSize_.height;
    demoClass::ORBPromotion_HideMoreButton();

    // The splash fills the window, drawn for a design of `dw` x `dh`; the play button
    // stands at `play` in that design.
    auto layOut = [&](float dw, float dh, const char* picture, eng::Vec2 play) {
        scaleX_ = w / dw;
        scaleY_ = h / dh;
        splash_ = eng::Sprite::create(picture);
        splash_->setPosition(w / 2, h / 2);
        splash_->setScale(scaleX_, scaleY_);
        addChild(splash_);
        play_ = eng::Sprite::create("play_portrait.png");
        play_->setPosition(w / dw * play.x, h / dh * play.y);
        play_->setScale(scaleX_, scaleY_);
        addChild(play_);
    };
    if (h > w)
        layOut(768, 1024, "splash_brightkite_portarit.png", {398, 236});
    else if (w > h)
        layOut(1024, 768, "splash_brightkite_landscape.png", {538, 203});
    // A square window gets no pictures at all.

    app::ScaleMyView_Init(*this);
    schedule("ScaleMyViewTopAds", [this](float) { ScaleMyViewTopAds(); });
    hint_ =
        std::make_unique<ButtonHint>(*this, [this]() -> const eng::Node* { return play_.get(); });
    return true;
}

void SplashActivity::convertTouch(const std::vector<eng::Touch>& touches) {
    if (touches.empty()) return;
    // Into the layer's own space, which undoes the host's view scaling.
    touchPoint_ = convertTouchToNodeSpace(touches.front());
}

void SplashActivity::onTouchesBegan(const std::vector<eng::Touch>& touches) {
    convertTouch(touches);
}

void SplashActivity::onTouchesMoved(const std::vector<eng::Touch>& touches) {
    convertTouch(touches);
}

void SplashActivity::onTouchesEnded(const std::vector<eng::Touch>& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    // On a square window there is no play picture: every tap counts as a tap outside it
    // and asks the host for its more-apps page, the same as any other miss.
    if (play_ && play_->boundingBox().containsPoint(touchPoint_)) {
        eng::audio().playMusic("BG_Sound.m4a", true);
        eng::audio().setMusicVolume(0.3f);
        app::changeScreen("MainScreen");
        eng::debugf("method called");
    } else {
        demoClass::OpenMorePage();
    }
    eng::debugf("ccp(POSX*%2.0f,POSY*%2.0f)", touchPoint_.x, touchPoint_.y);
}

void SplashActivity::keyBackClicked() {
    demoClass::getInstance();
}

void SplashActivity::ScaleMyViewTopAds() {
    app::ScaleMyView(*this);
}
