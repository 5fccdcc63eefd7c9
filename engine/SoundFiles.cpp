/*
 * Turns a sound name into a path on each call; only failures are remembered, not the paths found.
 */
#include "engine/SoundFiles.h"

#include "engine/Engine.h"

#include <utility>

namespace eng {

SoundFiles::SoundFiles(const char* backend, Resolver resolve)
    : backend_(backend), resolve_(std::move(resolve)) {}

std::string SoundFiles::pathOf(const std::string& file) {
    std::string path;
    // When a resolver is set, its empty answer is final; the engine is not asked.
    if (resolve_)
        path = resolve_(file);
    else if (Engine* e = Engine::current())
        path = e->resources().find(file);
    if (path.empty() && markFailed(file)) logf("%s: missing sound %s", backend_, file.c_str());
    return path;
}

} // namespace eng
