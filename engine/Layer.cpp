/*
 * Sizes layers and scenes to the director's window as they are built.
 */
#include "engine/Layer.h"

#include "engine/Engine.h"

namespace eng {

namespace {
Size currentWinSize() {
    Engine* e = Engine::current();
    // With no current engine the size is 0 by 0.
    return e ? e->director().winSize() : Size{};
}
} // namespace

std::shared_ptr<Layer> Layer::create() {
    auto l = std::make_shared<Layer>();
    if (!l->init()) return nullptr;
    return l;
}

Layer::Layer() {
    setRole(Role::Layer);
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(currentWinSize());
}

bool Layer::init() {
    // Read again, so a layer constructed before the engine was current gets the real size here.
    setContentSize(currentWinSize());
    return true;
}

std::shared_ptr<Scene> Scene::create() {
    return std::make_shared<Scene>();
}

Scene::Scene() {
    // Keeps the centred anchor from shifting the scene.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(currentWinSize());
}

} // namespace eng
