// The game as a web page: WebGL drawing, touch and mouse input, Web Audio, settings kept
// by the browser and the host bridge to the page's script (see engine/web/WebPage.h).
// The page (index.html) loads this program; its exported calls are listed in
// web/CMakeLists.txt.

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "engine/web/WebAudio.h"
#include "engine/web/WebPage.h"
#include "engine/web/WebServices.h"
#include "platform/demoClass.h"

#include <emscripten.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace {

// The design size the game is started with; the director letter-boxes it in the canvas.
constexpr int kDesignWidth = 1024, kDesignHeight = 768;

// clang-format off
EM_JS(unsigned, habits_page_seed, (), {
    return (Module.habitsSeed >>> 0) || 1;
});

// Tests start at a given screen (Module.habitsStart, with Module.habitsCharacter) and may
// drive the clock themselves (Module.habitsManualClock).
EM_JS(int, habits_page_start, (char* out, int size), {
    if (typeof Module.habitsStart !== 'string') return 0;
    stringToUTF8(Module.habitsStart, out, size);
    return 1;
});

EM_JS(int, habits_page_character, (), {
    return Module.habitsCharacter | 0;
});

EM_JS(int, habits_page_manual_clock, (), {
    return Module.habitsManualClock ? 1 : 0;
});
// The page's settings (from its config.json) for the program's environment: the value's
// length in bytes (it is written only when it fits), or -1 when there is none.
EM_JS(int, habits_page_env, (const char* name, char* out, int size), {
    var env = Module.habitsEnv || {};
    var v = env[UTF8ToString(name)];
    if (typeof v !== 'string') return -1;
    var n = lengthBytesUTF8(v);
    if (n < size) stringToUTF8(v, out, size);
    return n;
});
// Whether the named screen's files are in the file system; if not, the page fetches them
// first and calls habits_web_files_ready() once they are there.
EM_JS(int, habits_screen_files, (const char* name), {
    return !Module.habitsScreenFiles || Module.habitsScreenFiles(UTF8ToString(name)) ? 1 : 0;
});
// clang-format on

void readPageEnv() {
    static const char* const names[] = {"HABITS_ANALYTICS_ENDPOINT", "HABITS_ANALYTICS_APP_NAME",
                                        "HABITS_ANALYTICS_TRACKING_ID", "HABITS_ANALYTICS_APP_ID",
                                        "HABITS_ANALYTICS_APP_VERSION"};
    for (const char* name : names) {
        char value[2048] = {};
        int n = habits_page_env(name, value, sizeof value);
        if (n < 0) continue;
        // A cut value (an endpoint without its end) would be used as if whole: refused.
        if (n >= static_cast<int>(sizeof value)) {
            eng::logf("config.json: %s is %d bytes, longer than %zu; it is not used", name, n,
                      sizeof value - 1);
            continue;
        }
        setenv(name, value, 1);
    }
}

struct Game {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::web::WebPage> page;
    // The screen change waiting for its files.
    std::function<void()> waiting;
    bool manualClock = false;
};

Game& game() {
    static Game g;
    return g;
}

void start() {
    eng::Services s;
    s.audio = std::make_unique<eng::web::WebAudio>();
    s.store = std::make_unique<eng::web::WebStore>(
        [](const std::string& line) { eng::logf("%s", line.c_str()); });
    s.http = std::make_unique<eng::web::WebHttpClient>();
    s.host = std::make_unique<eng::web::WebHost>();
    s.log = std::make_unique<eng::web::WebLog>();
    // Real art (the page's art/ folder) replaces the generated pictures name by name.
    s.resourceDirs = {"/art", "/assets"};
    s.seed = habits_page_seed();

    Game& g = game();
    g.engine = std::make_unique<eng::Engine>(std::move(s));
    eng::Engine& engine = *g.engine;
    // A lost and restored WebGL context is the platform's second native initialisation.
    g.page = std::make_unique<eng::web::WebPage>(
        engine, [&engine] { app::nativeInit(engine, kDesignWidth, kDesignHeight); });
    g.page->open();
    // A screen is built once its files have come; the last frame stands meanwhile.
    app::setScreenGate([&g](const std::string& name, std::function<void()> resume) {
        if (habits_screen_files(name.c_str())) return true;
        g.waiting = std::move(resume);
        g.page->hold(true);
        return false;
    });
    app::nativeInit(engine, kDesignWidth, kDesignHeight);
    engine.director().setFrameSize(
        {static_cast<float>(g.page->width()), static_cast<float>(g.page->height())});
    char startScreen[64] = {};
    const bool wantsStart = habits_page_start(startScreen, sizeof startScreen) != 0;
    if (wantsStart && !app::hasScreen(startScreen))
        eng::logf("start: no screen is named '%s'; the game starts at the splash", startScreen);
    if (wantsStart && app::hasScreen(startScreen)) {
        // As the scripted runner starts a screen: the splash's first frame, then the screen.
        engine.frame(engine.director().frameInterval());
        if (int c = habits_page_character(); c >= 1 && c <= 4) SelectedCharacter = c;
        app::changeScreen(startScreen);
        engine.frame(engine.director().frameInterval());
    }
    g.manualClock = habits_page_manual_clock() != 0;
    g.page->setManualClock(g.manualClock);
    g.page->run();
}

} // namespace

extern "C" {

// The host's callbacks, for the page's script (window.littleHabits).
EMSCRIPTEN_KEEPALIVE void habits_web_scale_my_view(const char* text) {
    host_callbacks::ScaleMyView(text ? text : "");
}

EMSCRIPTEN_KEEPALIVE void habits_web_ad_available() {
    host_callbacks::isAdColonyAdAvailable();
}

EMSCRIPTEN_KEEPALIVE void habits_web_video_shown() {
    host_callbacks::AdColonyVideoShown();
}

// The waiting screen's files are there: the change happens now.
EMSCRIPTEN_KEEPALIVE void habits_web_files_ready() {
    Game& g = game();
    if (!g.page) return;
    g.page->hold(false);
    if (auto resume = std::exchange(g.waiting, nullptr)) {
        resume();
        // A clock driven by the page's tests would not otherwise show the new screen: one
        // frame puts it in, as at the start.
        if (g.manualClock && g.engine) g.engine->frame(g.engine->director().frameInterval());
    }
}

} // extern "C"

int main() {
    // The analytics settings file, if any, is looked for in the settings folder.
    setenv("HABITS_DATA_DIR", eng::web::kDataDir, 1);
    readPageEnv();
    eng::web::mountDataDir(start);
    return 0;
}
