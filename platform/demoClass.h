#pragma once
// The one-way bridge to the host application: each operation calls one static Java
// method of a host class through the engine's host-call service; a method the host does
// not have is skipped.

#include <functional>
#include <string>

// Host classes, in JNI form ("pkg/path/Class"); the package is a build setting.
namespace host_classes {
std::string mainActivity();   // the app's own activity
std::string engineActivity(); // the engine's base activity, extended by the app
std::string bridge();         // the JNI bridge class declaring the native callbacks
// JNI signature of a method with no parameters returning the main activity.
std::string mainActivitySignature();
} // namespace host_classes

class demoClass {
  public:
    static void getInstance(); // the back key on the splash or main screen
    static void OpenMorePage();
    static void ORBPromotion_ShowMoreButton();
    static void ORBPromotion_HideMoreButton();
    static void ORBPromotion_ShowHomeScreenPopup(bool shown);
    // Asks for a full-screen advertisement: through the handler the application handed
    // over (setFullScreenAdHandler), or straight from the host when there is none.
    static void ShowFullScreenAd();
    // The application's say in ShowFullScreenAd. The bridge makes no application objects:
    // app/ hands it this when the application starts and takes it back when it goes.
    static void setFullScreenAdHandler(std::function<void()> handler);
    // The host call itself: the engine activity's showInterstitialAd.
    static void showInterstitialAd();
    // Reports the language index to the host as a decimal string.
    static void call_multilang(int languageId);
};

// The host's native callbacks (declared by its bridge class AndroidJNI). Safe to call
// from any thread: store writes and message boxes are handed to the engine's thread.
// Ad SDKs report in the host's onCreate, before the surface and the engine exist: the
// last rewarded-video callback made then is kept and applied by applyKeptAdCallback.
namespace host_callbacks {
// The application's handler of the view-height request. The bridge makes no application
// objects: app/ hands it this when the program loads, before any host can call.
using ViewScaleHandler = void (*)(const std::string& text);
void setViewScaleHandler(ViewScaleHandler handler);
// Hands `text` to the view-scale handler (without one: a log line, nothing else).
void ScaleMyView(const std::string& text);
void isAdColonyAdAvailable();
void AdColonyVideoShown();
// On the engine's thread, once the engine runs (the first native initialisation): the
// rewarded-video callback kept from before, if any, shows its box and writes the store.
void applyKeptAdCallback();
} // namespace host_callbacks
