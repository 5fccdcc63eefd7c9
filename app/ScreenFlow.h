#pragma once
// Screens and how one replaces another.
//
// Every screen is a layer class with a layer factory and a scene factory. Screens
// register their scene factory under their class name; a change names its target, so
// screens never include one another. A change builds the new scene first (so its build
// runs before the old screen leaves), then asks the director to replace the running
// scene, at once or through a fade.

#include "engine/Director.h"
#include "engine/Layer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

using SceneFactory = std::function<eng::ScenePtr()>;

// Registers a screen; returns true so it can initialise a static.
bool registerScreen(const std::string& name, SceneFactory factory);
bool hasScreen(const std::string& name);
// The registered screens' names, sorted.
std::vector<std::string> screenNames();
// Builds the named screen's scene; null (one log line) if no such screen is registered.
eng::ScenePtr createScene(const std::string& name);
// Replaces the running scene by a new instance of the named screen. An unknown name
// logs one line and keeps the running scene (returns false).
bool changeScreen(const std::string& name, eng::Transition t = eng::Transition::none());

// A platform whose files arrive while the game runs (the web page) holds a change until
// the target's files are there: the gate answers true when the screen may be built now;
// otherwise it keeps `resume` and calls it once they are, and the change happens then.
// No gate: every change happens at once.
using ScreenGate = std::function<bool(const std::string& name, std::function<void()> resume)>;
void setScreenGate(ScreenGate gate);

// Popups (layers a screen adds over itself, such as the language popup) register their
// layer factory the same way, so the pieces that open them need not include them.
using PopupFactory = std::function<eng::LayerPtr()>;
// The language popup's name in the popup registry: the flow's, so the button that opens
// it and the popup that registers under it share it without naming each other.
inline constexpr const char* kLanguagePopup = "LanguageSelection";
// Registers a popup; returns true so it can initialise a static.
bool registerPopup(const std::string& name, PopupFactory factory);
// Builds the named popup; null (one log line) if it is not registered or its build failed.
eng::LayerPtr createPopup(const std::string& name);

// The layer factory: makes the layer, runs its build (init()); null if the build failed.
// Emits the "scene" event when the build succeeded.
template <class L> std::shared_ptr<L> createLayer(const char* screenName) {
    auto layer = std::make_shared<L>();
    layer->setScreenName(screenName);
    if (!layer->init()) return nullptr;
    void noteScreenBuilt(const char*);
    noteScreenBuilt(screenName);
    return layer;
}

// The scene factory: a new scene holding a new layer. If the layer's build failed the
// scene is empty and a line is logged, so the game shows black instead of crashing.
template <class L> eng::ScenePtr createSceneWith(const char* screenName) {
    auto scene = eng::Scene::create();
    if (auto layer = createLayer<L>(screenName)) {
        scene->addChild(layer);
    } else {
        void noteScreenFailed(const char*);
        noteScreenFailed(screenName);
    }
    return scene;
}

} // namespace app

// In a screen's .cpp: defines the layer factory `Class::create()` and the scene factory
// `Class::scene()`, and registers the screen under its class name.
#define DEFINE_SCREEN(Class)                                                                       \
    eng::ScenePtr Class::scene() {                                                                 \
        return ::app::createSceneWith<Class>(#Class);                                              \
    }                                                                                              \
    std::shared_ptr<Class> Class::create() {                                                       \
        return ::app::createLayer<Class>(#Class);                                                  \
    }                                                                                              \
    REGISTER_SCREEN(Class)

// In a screen's .cpp: registers `Class` (which has a static scene()) under its name.
#define REGISTER_SCREEN(Class)                                                                     \
    static const bool registered_##Class =                                                         \
        ::app::registerScreen(#Class, [] { return Class::scene(); })
