/*
 * Passes calls both ways between the game and its Java host. Outgoing operations name a static
 * method and its JNI signature and hand both to the engine's host service. Incoming rewarded-video
 * callbacks are posted to the engine's thread, where the message box and the store write happen.
 * With no engine running, the latest one waits in an atomic slot until the engine's start, or a
 * callback that finds the engine just started, takes it.
 */
#include "platform/demoClass.h"

#include "engine/Engine.h"

#include <atomic>
#include <cstdio>
#include <functional>

#ifndef HABITS_JNI_PACKAGE
#define HABITS_JNI_PACKAGE "com/littlehabits/game"
#endif

namespace host_classes {

std::string mainActivity() {
    return std::string(HABITS_JNI_PACKAGE) + "/GameActivity";
}
std::string engineActivity() {
    return std::string(HABITS_JNI_PACKAGE) + "/EngineActivity";
}
std::string bridge() {
    return std::string(HABITS_JNI_PACKAGE) + "/AndroidJNI";
}
std::string mainActivitySignature() {
    // With the default package this gives "()Lcom/littlehabits/game/GameActivity;": no parameters,
    // an object returned.
    return "()L" + mainActivity() + ";";
}

} // namespace host_classes

namespace {

// The signature is fixed, so this suits only methods that return the main activity; call_multilang
// goes to the host service directly with its own.
bool callMain(const char* method, const std::vector<eng::HostArg>& args = {}) {
    return eng::host().callStatic(host_classes::mainActivity(), method,
                                  host_classes::mainActivitySignature(), args);
}

std::function<void()>& fullScreenAdHandler() {
    static std::function<void()> handler;
    return handler;
}

void storeAdAvailable(const char* text, bool available) {
    eng::messageBox(text, text);
    eng::store().setBool("isAdColonyAdAvailable", available);
    eng::store().flush();
}

// The rewarded-video callbacks, and the last one made while no engine ran.
enum AdCallback : int { kNoAdCallback = 0, kAdAvailable = 1, kVideoShown = 2 };
// One slot, not a queue: "available" followed by "shown" before the start leaves only "shown", so
// the store ends up false.
std::atomic<int> keptAdCallback{kNoAdCallback};

// kNoAdCallback matches neither test, so applying an empty slot does nothing.
void applyAdCallback(int kind) {
    if (kind == kAdAvailable) storeAdAvailable("AdColony ad Available", true);
    if (kind == kVideoShown) storeAdAvailable("AdColony Video Compelte", false);
}

// Hands a kept callback to the engine's thread (whoever takes it first applies it).
void postKept(eng::Engine& e) {
    // The exchange reads and empties the slot in one step, so two threads can't both apply the
    // same callback.
    if (int kind = keptAdCallback.exchange(kNoAdCallback))
        e.post([kind] { applyAdCallback(kind); });
}

// On the engine's thread if an engine runs; else kept (the last one wins) for the first
// initialisation.
void adCallback(const char* what, int kind) {
    if (eng::Engine* e = eng::Engine::current()) {
        e->post([kind] { applyAdCallback(kind); });
        return;
    }
    // The store must come before the second look at current(); the other way round, an engine
    // starting in between could leave the callback waiting.
    keptAdCallback.store(kind);
    std::fprintf(stderr, "%s: no engine is running yet; kept for the game's start\n", what);
    // The engine may have started meanwhile, after it looked for a kept callback.
    if (eng::Engine* e = eng::Engine::current()) postKept(*e);
}

} // namespace

void demoClass::getInstance() {
    eng::logf("Open Web View......");
    if (callMain("getInstance")) eng::logf("Back Key Click");
}

void demoClass::OpenMorePage() {
    eng::host().callStatic(host_classes::engineActivity(), "openMoreApps", "()V", {});
}

void demoClass::ORBPromotion_ShowMoreButton() {
    callMain("showMore");
}

void demoClass::ORBPromotion_HideMoreButton() {
    callMain("hideMore");
}

void demoClass::ORBPromotion_ShowHomeScreenPopup(bool shown) {
    callMain(shown ? "mainScreenTrue" : "mainScreenFalse");
}

// An empty handler counts as none. A handler that wants the host's advertisement calls
// showInterstitialAd, since calling this method again would recurse.
void demoClass::ShowFullScreenAd() {
    if (const auto& handler = fullScreenAdHandler()) {
        handler();
    } else {
        showInterstitialAd();
    }
}

void demoClass::setFullScreenAdHandler(std::function<void()> handler) {
    fullScreenAdHandler() = std::move(handler);
}

void demoClass::showInterstitialAd() {
    eng::host().callStatic(host_classes::engineActivity(), "showInterstitialAd", "()V", {});
}

void demoClass::call_multilang(int languageId) {
    eng::host().callStatic(host_classes::mainActivity(), "call_multilang", "(Ljava/lang/String;)V",
                           {eng::format("%d", languageId)});
}

namespace host_callbacks {

namespace {

// A plain function pointer behind an atomic: the host calls from its own threads.
std::atomic<ViewScaleHandler>& viewScaleHandler() {
    static std::atomic<ViewScaleHandler> handler{nullptr};
    return handler;
}

} // namespace

void setViewScaleHandler(ViewScaleHandler handler) {
    viewScaleHandler().store(handler);
}

void ScaleMyView(const std::string& text) {
    // Loaded once, so a handler cleared by another thread can't turn null between the test and the
    // call.
    if (ViewScaleHandler handler = viewScaleHandler().load())
        handler(text);
    else
        eng::logf("ScaleMyView: no handler for \"%s\"", text.c_str());
}

void isAdColonyAdAvailable() {
    adCallback("isAdColonyAdAvailable", kAdAvailable);
}

void AdColonyVideoShown() {
    adCallback("AdColonyVideoShown", kVideoShown);
}

void applyKeptAdCallback() {
    // Applied directly, not posted, so the caller must already be on the engine's thread.
    applyAdCallback(keptAdCallback.exchange(kNoAdCallback));
}

} // namespace host_callbacks
