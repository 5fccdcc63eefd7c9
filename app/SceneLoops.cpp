#include "app/SceneLoops.h"

#include "engine/Engine.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace app {
namespace {

struct Loop {
    unsigned id = 0;
    std::weak_ptr<const eng::Node> owner;
    std::string file;
    unsigned effect = 0; // the audio's handle of the playing effect
};

// Engine thread only.
std::vector<Loop>& loops() {
    static std::vector<Loop> all;
    return all;
}
unsigned lastId = 0;

// The owner is alive and on stage. A loop whose owner is gone was left behind by a node
// that never went through a change of screen (a test's engine, torn down); its handle
// belongs to an audio that may no longer exist, so it is forgotten, not stopped.
bool onStage(const Loop& l) {
    auto owner = l.owner.lock();
    return owner && owner->isRunning();
}

void forgetOrphans() {
    auto& all = loops();
    all.erase(
        std::remove_if(all.begin(), all.end(), [](const Loop& l) { return l.owner.expired(); }),
        all.end());
}

} // namespace

unsigned playLoop(const eng::Node& owner, const std::string& file) {
    forgetOrphans();
    Loop l;
    l.id = ++lastId;
    l.owner = owner.weak_from_this();
    l.file = file;
    l.effect = eng::audio().playEffect(file, true);
    loops().push_back(std::move(l));
    return lastId;
}

void stopLoop(unsigned& id) {
    auto& all = loops();
    auto it = std::find_if(all.begin(), all.end(), [&](const Loop& l) { return l.id == id; });
    if (it != all.end()) {
        if (!it->owner.expired()) eng::audio().stopEffect(it->effect);
        all.erase(it);
    }
    id = 0;
}

void stopStageLoops() {
    forgetOrphans();
    auto& all = loops();
    for (const Loop& l : all)
        if (onStage(l)) eng::audio().stopEffect(l.effect);
    all.erase(std::remove_if(all.begin(), all.end(), onStage), all.end());
}

void replayLoops() {
    forgetOrphans();
    for (Loop& l : loops())
        if (onStage(l)) l.effect = eng::audio().playEffect(l.file, true);
}

} // namespace app
