#include "app/AppDelegate.h"

#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "app/SoundSwitch.h"
#include "platform/GoogleAnalytics.h"
#include "platform/demoClass.h"

#include <memory>

namespace app {
namespace {

// The process's application object; replaced only when a new engine starts.
std::unique_ptr<AppDelegate>& theApplication() {
    static std::unique_ptr<AppDelegate> a;
    return a;
}

} // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = eng::director();
    eng::Size frame = director.frameSize();
    director.setDesignResolution(frame);
    if (frame.width == 2048 && frame.height == 1536) director.setDesignResolution({1024, 768});
    director.setDisplayStats(false);
    director.setFrameInterval(1.0 / 60);
    // A small child hammering a button goes on tapping after the screen has changed, and
    // would choose on the next screen without having seen it. Taps within half a second
    // of the new screen showing, and the rest of a burst that goes on, are dropped: a
    // three-year-old takes longer than that to see a new picture and aim at it, and
    // stops hammering once they do.
    director.setSettleTime(kSettleAfterChange);
    loadSoundSwitch();
    loadAnalyticsSettings();

    auto scene = createScene("SplashActivity");
    if (!scene) scene = eng::Scene::create(); // black rather than no scene at all
    director.runWithScene(std::move(scene));
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Engine::get().stopAnimation();
    eng::audio().setMusicVolume(0);
    eng::audio().setEffectsVolume(0);
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Engine::get().startAnimation();
    if (status_sound == 1) {
        eng::audio().setMusicVolume(0.2f);
        eng::audio().setEffectsVolume(1.0f);
    } else if (status_sound == 0) {
        eng::audio().setMusicVolume(0);
        eng::audio().setEffectsVolume(0);
    }
}

void AppDelegate::ShowFullScreenAd() {
    demoClass::showInterstitialAd();
}

void nativeInit(eng::Engine& engine, int width, int height) {
    if (!engine.hasApplication()) {
        engine.director().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
        auto& a = theApplication();
        a = std::make_unique<AppDelegate>();
        // The host bridge asks the application for its advertisements; it makes none itself.
        demoClass::setFullScreenAdHandler([] {
            if (AppDelegate* live = application()) {
                live->ShowFullScreenAd();
            } else {
                demoClass::showInterstitialAd();
            }
        });
        engine.run(*a);
        // A rewarded-video callback the host made before the engine existed.
        host_callbacks::applyKeptAdCallback();
        return;
    }
    // The drawing context was lost and recreated: only the engine's drawing state is
    // rebuilt; the running scene stays as it is.
    engine.resetDrawingState();
    engine.postNotification("event_come_to_foreground");
}

AppDelegate* application() {
    return theApplication().get();
}

void shutdown() {
    demoClass::setFullScreenAdHandler({});
    theApplication().reset();
}

} // namespace app
