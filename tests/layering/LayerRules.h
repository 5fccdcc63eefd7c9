#pragma once
// The include rules' tables, which the layering test checks every include of the tree
// against, and the layer picture written from them into docs/architecture.md (the
// layer_picture target, tools/layerpicture).

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layer_rules {

// What each top-level folder of the tree is. Engine: the core and its backends. Game: the
// layers of kMayUse. Program: what is built around the game (entry points, tools, tests,
// benchmarks): it may include any layer, but a screen's header only from tests/ and
// bench/. Data:
// no C++ sources at all. Not walked: the build trees, and vendored libraries that keep
// their own rules (third_party/).
enum class Folder { Engine, Game, Program, Data, NotWalked };
inline const std::map<std::string, Folder> kFolders = {
    {"engine", Folder::Engine},         {"app", Folder::Game},        {"platform", Folder::Game},
    {"puppet", Folder::Game},           {"frame", Folder::Game},      {"screens", Folder::Game},
    {"activities", Folder::Game},       {"minigames", Folder::Game},  {"physics", Folder::Game},
    {"desktop", Folder::Program},       {"android", Folder::Program}, {"web", Folder::Program},
    {"tools", Folder::Program},         {"tests", Folder::Program},   {"bench", Folder::Program},
    {"fuzz", Folder::Program},          {"art", Folder::Data},        {"assets", Folder::Data},
    {"config", Folder::Data},           {"docs", Folder::Data},       {"cmake", Folder::Data},
    {"scripts", Folder::Data},          {"build", Folder::NotWalked}, {"out", Folder::NotWalked},
    {"third_party", Folder::NotWalked},
};

// Which layers each game layer's quoted includes may name (besides its own). The host
// bridge (platform/) makes no application objects and knows none: app/ hands it what it
// needs as callbacks, so the arrow between app/ and platform/ runs one way.
inline const std::map<std::string, std::set<std::string>> kMayUse = {
    {"engine", {}},
    {"app", {"engine", "platform"}},
    {"platform", {"engine"}},
    {"puppet", {"engine", "app"}},
    {"frame", {"engine", "app", "platform", "puppet"}},
    {"screens", {"engine", "app", "platform", "puppet", "frame"}},
    {"activities", {"engine", "app", "platform", "puppet", "frame", "screens"}},
    {"minigames", {"engine", "app", "platform", "puppet", "frame", "screens"}},
    // The physics demo: a screen on Box2D (a library below the engine, wrapped with its
    // portable float functions in third_party/).
    {"physics", {"engine", "app", "platform", "frame", "third_party"}},
};

// The layer picture: the game layers from the top down (a layer above every layer it may
// include), each with what it may include, then the other folders by kind.
inline std::string layerPicture() {
    std::map<std::string, int> depth; // the longest chain of includes below a layer
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [layer, uses] : kMayUse) {
            int d = 0;
            for (const std::string& u : uses)
                if (kMayUse.count(u)) d = std::max(d, depth[u] + 1);
            if (depth[layer] != d) depth[layer] = d, changed = true;
        }
    }
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [layer, d] : depth)
        order.push_back({-d, layer});
    std::sort(order.begin(), order.end());
    std::string out = "```\n";
    for (const auto& [d, layer] : order) {
        std::string line = "  " + layer;
        line.resize(14, ' ');
        const auto& uses = kMayUse.at(layer);
        if (uses.empty()) {
            line += "(the engine core: includes no layer; each engine/<backend> includes it only)";
        } else {
            line += "-> ";
            // Nearest first: the layers just below, down to the engine.
            std::vector<std::pair<int, std::string>> below;
            for (const std::string& u : uses)
                below.push_back({-(kMayUse.count(u) ? depth[u] : -1), u});
            std::sort(below.begin(), below.end());
            for (size_t i = 0; i < below.size(); ++i)
                line += (i ? " " : "") + below[i].second;
        }
        out += line + "\n";
    }
    auto kind = [&](Folder f, const char* what) {
        std::string line = std::string("  ") + what + ":";
        for (const auto& [name, k] : kFolders)
            if (k == f) line += " " + name;
        out += line + "\n";
    };
    kind(Folder::Program,
         "programs around the game (any layer; a screen's header from tests and bench only)");
    kind(Folder::Data, "data (no C++)");
    kind(Folder::NotWalked, "not checked");
    return out + "```\n";
}

inline constexpr const char* kPictureBegin = "<!-- layer picture: begin -->\n";
inline constexpr const char* kPictureEnd = "<!-- layer picture: end -->";

// The picture between the markers of `text` ("" without them).
inline std::string pictureIn(const std::string& text) {
    const auto b = text.find(kPictureBegin), e = text.find(kPictureEnd);
    if (b == std::string::npos || e == std::string::npos || e < b) return {};
    const auto from = b + std::string(kPictureBegin).size();
    return text.substr(from, e - from);
}

// `text` with its picture replaced by `picture` (unchanged without the markers).
inline std::string withPicture(const std::string& text, const std::string& picture) {
    const auto b = text.find(kPictureBegin), e = text.find(kPictureEnd);
    if (b == std::string::npos || e == std::string::npos || e < b) return text;
    const auto from = b + std::string(kPictureBegin).size();
    return text.substr(0, from) + picture + text.substr(e);
}

} // namespace layer_rules
