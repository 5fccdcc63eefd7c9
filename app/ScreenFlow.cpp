/*
 * Keeps name-to-factory maps for screens and popups, and carries out a change of screen. Screens
 * fill the maps as the program loads; changeScreen then asks the gate, builds the scene through
 * the map, stops the old screen's loops and hands the scene to the director. A failed lookup stops
 * the change before anything on stage is touched.
 */
#include "app/ScreenFlow.h"

#include "app/SceneLoops.h"
#include "engine/Engine.h"

#include <map>

namespace app {
namespace {

// Function-local so that screens registering from static initialisers in other
// translation units always find it constructed.
std::map<std::string, SceneFactory>& registry() {
    static std::map<std::string, SceneFactory> screens;
    return screens;
}

std::map<std::string, PopupFactory>& popups() {
    static std::map<std::string, PopupFactory> factories;
    return factories;
}

ScreenGate& gate() {
    static ScreenGate g;
    return g;
}

} // namespace

bool registerScreen(const std::string& name, SceneFactory factory) {
    registry()[name] = std::move(factory);
    return true;
}

bool hasScreen(const std::string& name) {
    return registry().count(name) != 0;
}

std::vector<std::string> screenNames() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : registry())
        out.push_back(name);
    return out;
}

eng::ScenePtr createScene(const std::string& name) {
    auto it = registry().find(name);
    // An empty factory counts as missing, since calling an empty std::function throws; hasScreen
    // still answers true for such a name.
    if (it == registry().end() || !it->second) {
        eng::logf("Screen not available: %s", name.c_str());
        return nullptr;
    }
    return it->second();
}

void setScreenGate(ScreenGate g) {
    gate() = std::move(g);
}

bool changeScreen(const std::string& name, eng::Transition t) {
    // True here can mean the change is only pending. The resumed call runs changeScreen from the
    // top, so it asks the gate again and can be held again. An unregistered name skips the gate
    // and fails at once in createScene.
    if (gate() && hasScreen(name) && !gate()(name, [name, t] { changeScreen(name, t); }))
        return true;
    auto scene = createScene(name);
    if (!scene) return false;
    // The leaving screen's loops end now, not when a fade has carried it off.
    stopStageLoops();
    eng::director().replaceScene(std::move(scene), t);
    return true;
}

bool registerPopup(const std::string& name, PopupFactory factory) {
    popups()[name] = std::move(factory);
    return true;
}

eng::LayerPtr createPopup(const std::string& name) {
    auto it = popups().find(name);
    if (it == popups().end() || !it->second) {
        eng::logf("Popup not available: %s", name.c_str());
        return nullptr;
    }
    return it->second();
}

// The createLayer template declares this function locally in the header, so a changed signature
// must be changed there too.
void noteScreenBuilt(const char* name) {
    eng::Engine::get().emit("scene", eng::Json::object().set("name", name));
}

void noteScreenFailed(const char* name) {
    eng::logf("Screen build failed: %s (showing an empty scene)", name);
}

} // namespace app
