// The include graph keeps its layers: the engine core knows no backend and no game code,
// game code includes only engine core headers, components never reach up into screens,
// and screens never include one another. The rules are one table (kFolders, kMayUse); the
// test walks every top-level folder of the tree, and a folder without a row fails it.

#include "layering/LayerRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace layer_rules;

namespace {

// The layer a source path belongs to: "engine" for the core, "engine/<backend>" for a
// backend, else its top folder. Empty for paths the rules do not cover.
std::string layerOf(const std::string& path) {
    const auto slash = path.find('/');
    // A bare file name has no folder to judge by, so it gives an empty layer, and violations()
    // lets an include of that form pass.
    if (slash == std::string::npos) return {};
    const std::string top = path.substr(0, slash);
    if (top != "engine") return top;
    // The second slash tells a backend from the core: "engine/Node.cpp" has none and gives
    // "engine", while "engine/sdl/SdlRenderer.cpp" is cut at its second slash to "engine/sdl".
    const auto second = path.find('/', slash + 1);
    return second == std::string::npos ? "engine" : path.substr(0, second);
}

bool isBackend(const std::string& layer) {
    // The slash in the prefix keeps the core itself, plain "engine", from counting as a backend.
    // Searching backwards from position 0 tests just the start of the string.
    return layer.rfind("engine/", 0) == 0;
}

Folder folderOf(const std::string& layer) {
    // A backend is looked up by its top folder, so "engine/sdl" finds the row of "engine". Without
    // a slash the position is npos and substr takes the whole name.
    const auto slash = layer.find('/');
    const auto it = kFolders.find(layer.substr(0, slash));
    // An unknown folder counts as not walked, so violations() reports nothing for it.
    // EveryTopLevelFolderHasARow is what makes such a folder fail.
    return it == kFolders.end() ? Folder::NotWalked : it->second;
}

// System headers of the libraries that only backends and entry points may see.
const std::regex kBackendSystemHeader(
    R"(^(SDL[^/]*\.h|SDL2/.*|curl/.*|jni\.h|emscripten.*|GL/.*|GLES2/.*|EGL/.*|pixman.*|cairo.*|pango.*|pocketsphinx.*)$)");

// The path without its extension, so that a header and its source compare equal:
// "screens/MainScreen.h" and "screens/MainScreen.cpp" both give "screens/MainScreen".
std::string stem(const std::string& path) {
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// The screens: every source that registers one. Their headers are theirs alone.
const std::set<std::string>& screenStems() {
    // Filled by reading the source tree at the first call, then kept for the rest of the process,
    // since violations() asks for it at nearly every include.
    static const std::set<std::string> stems = [] {
        std::set<std::string> out;
        const fs::path root = HABITS_SOURCE_DIR;
        for (const char* top : {"screens", "activities", "minigames", "physics"}) {
            // Looks at the files directly inside these folders, not in subfolders. This iterator
            // throws when the folder does not exist, so all four must be there.
            for (const auto& e : fs::directory_iterator(root / top)) {
                if (e.path().extension() != ".cpp") continue;
                std::ifstream in(e.path());
                std::stringstream text;
                text << in.rdbuf();
                // The newline in the search text ties the macro to the start of a line, so a
                // mention further along a line, or after comment slashes, does not make a file a
                // screen.
                if (text.str().find("\nDEFINE_SCREEN(") != std::string::npos)
                    out.insert(stem(fs::relative(e.path(), root).generic_string()));
            }
        }
        return out;
    }();
    return stems;
}

// One include directive: the path between its delimiters, whether they were angle brackets, and
// its line counted from 1 for the report.
struct Include {
    std::string target;
    bool system = false;
    int line = 0;
};

std::vector<Include> includesOf(const std::string& text) {
    // Group 1 is the opening delimiter and group 2 the path. The text is matched line by line
    // without preprocessing, so an include in an inactive #if branch is held to the rules as well.
    static const std::regex re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::smatch m;
        if (std::regex_search(line, m, re)) out.push_back({m[2].str(), m[1].str() == "<", n});
    }
    return out;
}

// Every rule the file at `path` (relative to the source root) breaks, one line each.
std::vector<std::string> violations(const std::string& path, const std::string& text) {
    std::vector<std::string> out;
    const std::string from = layerOf(path);
    const bool core = from == "engine";
    const Folder folder = folderOf(from);
    const bool game = folder == Folder::Game;
    // The file's presence is the breach here, so its includes are not looked at: "assets/Recipe.h"
    // is refused though it includes just <string>.
    if (folder == Folder::Data) {
        out.push_back(path + ": a C++ source in a data folder");
        return out;
    }
    if (folder == Folder::Program) {
        // Programs use any layer; screens they reach through the screen flow (tests and
        // benchmarks, which look at one screen, excepted).
        if (from == "tests" || from == "bench") return out;
        for (const Include& inc : includesOf(text))
            if (!inc.system && screenStems().count(stem(inc.target)))
                out.push_back(path + ":" + std::to_string(inc.line) + " includes " + inc.target +
                              ": only a screen's own files include its header");
        return out;
    }
    // What goes on from here is the core, a backend or a game layer. Vendored, unknown and
    // folderless paths end here without a report.
    if (!core && !game && !isBackend(from)) return out;
    for (const Include& inc : includesOf(text)) {
        const std::string where =
            path + ":" + std::to_string(inc.line) + " includes " + inc.target + ": ";
        if (inc.system) {
            // The whole name must match the pattern, so <png.h> passes in the core while <SDL.h>
            // does not. Backends may include both.
            if ((core || game) && std::regex_match(inc.target, kBackendSystemHeader))
                out.push_back(where + "a backend library, outside a backend");
            continue;
        }
        const std::string to = layerOf(inc.target);
        const std::string target = stem(inc.target);
        // This must come before the same-layer test below, which would let one screen include
        // another from its own folder. Comparing stems still allows a screen its own header. The
        // continue keeps it to one report per include.
        if (screenStems().count(target) && target != stem(path)) {
            out.push_back(where + "only a screen's own files include its header");
            continue;
        }
        if (to.empty() || to == from) continue;
        // Each backend is a layer of its own, so "engine/sdl" including "engine/curl/CurlHttp.h"
        // is refused just as an include of "app/Globals.h" is.
        if (isBackend(from)) {
            if (to != "engine") out.push_back(where + "a backend reaches beyond the engine core");
            continue;
        }
        // No row of kMayUse names a backend, so the table below would refuse this too; the
        // separate case gives the clearer message.
        if (isBackend(to)) {
            out.push_back(where + "engine core or game code includes a backend");
            continue;
        }
        // The core's row is an empty set, so whatever leaves the engine is refused. A program
        // folder such as tools/ stands in no row, so game code cannot include it either.
        const auto allowed = kMayUse.find(from);
        if (allowed == kMayUse.end() || !allowed->second.count(to))
            out.push_back(where + "layer " + from + " may not use " + to);
    }
    return out;
}

// The top-level folders of `root` that have no row in kFolders (dot folders aside).
std::vector<std::string> foldersWithoutARow(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        // Plain files at the top, such as a README, need no row.
        if (e.is_directory() && name[0] != '.' && !kFolders.count(name)) out.push_back(name);
    }
    // Directory iteration has no fixed order; sorting keeps the result and the failure message the
    // same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Guards the tree walk in SourceTreeKeepsItsLayers, which goes by the rows of kFolders and would
// pass over a new folder in silence.
TEST(Layering, EveryTopLevelFolderHasARow) {
    std::string missing;
    for (const std::string& name : foldersWithoutARow(HABITS_SOURCE_DIR))
        missing += " " + name;
    EXPECT_TRUE(missing.empty()) << "folders the include rules do not know (a row in kFolders):"
                                 << missing;
}

// docs/architecture.md shows the layers as this table has them.
TEST(Layering, ArchitecturePictureIsTheTables) {
    // If the file cannot be read or lacks its markers, the extracted picture is empty and the
    // comparison fails, because layerPicture() always writes at least its fences.
    std::ifstream in(fs::path(HABITS_SOURCE_DIR) / "docs/architecture.md");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(pictureIn(text.str()), layerPicture())
        << "docs/architecture.md's layer picture is not the rules table's: run "
           "cmake --build --preset <preset> --target layer_picture";
}

// A new folder is found, beside the known ones and the hidden ones.
TEST(Layering, AFolderWithoutARowIsFound) {
    const fs::path root = fs::path(HABITS_BINARY_DIR) / "layering-root";
    // Clears what an interrupted earlier run may have left, which would otherwise add to the
    // folders found.
    fs::remove_all(root);
    for (const char* d : {"engine", "screens", "newthing", ".git"})
        fs::create_directories(root / d);
    std::ofstream(root / "README.md") << "a file, not a folder\n";
    EXPECT_EQ(foldersWithoutARow(root), std::vector<std::string>{"newthing"});
    fs::remove_all(root);
}

TEST(Layering, SourceTreeKeepsItsLayers) {
    const fs::path root = HABITS_SOURCE_DIR;
    std::vector<std::string> found;
    int files = 0;
    for (const auto& [top, kind] : kFolders) {
        // A row whose folder is absent from this checkout is skipped, as the recursive iterator
        // would throw on it.
        if (kind == Folder::NotWalked || !fs::is_directory(root / top)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            // The rules split paths at forward slashes and start from a top folder, hence the path
            // relative to the root in its generic form.
            const auto v = violations(fs::relative(e.path(), root).generic_string(), text.str());
            found.insert(found.end(), v.begin(), v.end());
            ++files;
        }
    }
    // A walk that found no sources would also find no breaches, so a least number of files is
    // required before the result means anything.
    EXPECT_GT(files, 50);
    // Breaches are gathered over the whole tree, so one failing run lists them all.
    std::string all;
    for (const auto& v : found)
        all += v + "\n";
    EXPECT_TRUE(found.empty()) << all;
}

// The checker itself: each row is a file and an include that must be refused (or allowed).
TEST(Layering, RulesCatchEachKindOfBreach) {
    // The paths need not exist, since violations() gets the text directly. The screens, however,
    // are read from the real tree, so rows about them depend on which sources there register one.
    struct Row {
        const char* path;
        const char* include;
        bool refused;
    };
    // One header can appear with both outcomes: "screens/LanguageSelection.h" is allowed from
    // screens/, being in the same layer and no screen, but refused from frame/, whose row does not
    // list screens.
    const Row rows[] = {
        {"engine/Node.cpp", "#include <SDL.h>", true},
        {"engine/Node.cpp", "#include \"engine/sdl/SdlRenderer.h\"", true},
        {"engine/Node.cpp", "#include \"app/Globals.h\"", true},
        {"engine/Node.cpp", "#include \"engine/Action.h\"", false},
        {"engine/Picture.cpp", "#include <png.h>", false},
        {"engine/sdl/SdlRenderer.cpp", "#include \"engine/curl/CurlHttp.h\"", true},
        {"engine/sdl/SdlRenderer.cpp", "#include \"app/Globals.h\"", true},
        {"engine/sdl/SdlRenderer.cpp", "#include <SDL.h>", false},
        {"screens/MainScreen.cpp", "#include \"screens/Character_Selection.h\"", true},
        {"screens/MainScreen.cpp", "#include \"screens/LanguageSelection.h\"", false},
        {"screens/MainScreen.cpp", "#include \"screens/MainScreen.h\"", false},
        {"activities/PlayArea_2Brush.cpp", "#include \"activities/PlayArea_1.h\"", true},
        {"activities/KitchenMenuBook.cpp", "#include \"activities/PlayArea_1.h\"", true},
        {"activities/PlayArea_1.cpp", "#include \"activities/KitchenMenuBook.h\"", false},
        {"activities/HandWash.cpp", "#include \"activities/PlayArea_4Toilet.h\"", true},
        {"activities/PlayArea_4Toilet.h", "#include \"activities/HandWash.h\"", false},
        {"activities/PlayArea_1.cpp", "#include \"minigames/PlayArea_6Mini.h\"", true},
        {"frame/Completion.cpp", "#include \"activities/PlayArea_1.h\"", true},
        {"puppet/CharacterRig.cpp", "#include \"frame/HintHand.h\"", true},
        {"frame/SettingsPanel.cpp", "#include \"screens/LanguageSelection.h\"", true},
        {"frame/SettingsPanel.cpp", "#include \"frame/LanguageButton.h\"", false},
        {"platform/demoClass.cpp", "#include \"engine/jni/JniHostCalls.h\"", true},
        {"platform/demoClass.cpp", "#include <jni.h>", true},
        {"platform/demoClass.cpp", "#include \"app/AppDelegate.h\"", true},
        {"platform/demoClass.cpp", "#include \"app/ViewScale.h\"", true},
        {"platform/demoClass.h", "#include \"app/Globals.h\"", true},
        {"app/AppDelegate.cpp", "#include \"platform/demoClass.h\"", false},
        {"desktop/main.cpp", "#include \"engine/sdl/SdlRenderer.h\"", false},
        {"desktop/main.cpp", "#include \"screens/MainScreen.h\"", true},
        {"tools/runner/lib/Monkey.cpp", "#include \"frame/WaitingScreen.h\"", false},
        {"tools/runner/lib/Monkey.cpp", "#include \"activities/PlayArea_1.h\"", true},
        {"tests/activities/KitchenTest.cpp", "#include \"activities/PlayArea_1.h\"", false},
        {"assets/Recipe.h", "#include <string>", true},
        {"frame/PlayAreaEntry.cpp", "#include \"engine/headless/Headless.h\"", true},
        {"frame/PlayAreaEntry.cpp", "#include <SDL.h>", true},
        {"puppet/CharacterRig.cpp", "#include \"screens/MainScreen.h\"", true},
        {"app/ScreenFlow.cpp", "#include \"screens/MainScreen.h\"", true},
        {"minigames/PlayArea_6Mini.cpp", "#include \"tools/runner/lib/Runner.h\"", true},
        {"physics/PhysicsDemo.cpp", "#include \"screens/MainScreen.h\"", true},
        {"physics/PhysicsDemo.cpp", "#include \"third_party/box2d_portable_math.h\"", false},
        {"screens/MainScreen.cpp", "#include \"physics/PhysicsDemo.h\"", true},
        {"engine/Node.cpp", "#include \"physics/BoxWorld.h\"", true},
    };
    for (const Row& r : rows) {
        const auto v = violations(r.path, std::string(r.include) + "\n");
        EXPECT_EQ(!v.empty(), r.refused) << r.path << " " << r.include;
    }
}

} // namespace
