#include "platform/demoClass.h"

#include "app/ViewScale.h"
#include "engine/Engine.h"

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
    return "()L" + mainActivity() + ";";
}

} // namespace host_classes

namespace {

bool callMain(const char* method, std::vector<eng::HostArg> args = {}) {
    return eng::host().callStatic(host_classes::mainActivity(), method,
                                  host_classes::mainActivitySignature(), args);
}

// Runs `task` on the engine's thread; with no engine the callback has nowhere to go.
void onEngineThread(const char* what, std::function<void()> task) {
    if (eng::Engine* e = eng::Engine::current()) {
        e->post(std::move(task));
    } else {
        std::fprintf(stderr, "%s: no engine is running; ignored\n", what);
    }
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

void ScaleMyView(const std::string& text) {
    app::hostScaleMyView(text);
}

void isAdColonyAdAvailable() {
    onEngineThread("isAdColonyAdAvailable",
                   [] { storeAdAvailable("AdColony ad Available", true); });
}

void AdColonyVideoShown() {
    onEngineThread("AdColonyVideoShown",
                   [] { storeAdAvailable("AdColony Video Compelte", false); });
}

} // namespace host_callbacks
