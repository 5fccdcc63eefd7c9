// The desktop program: the game in an SDL window, the mouse as the finger and Escape or
// Backspace as the phone's back key; or, without a display, scripted screenshots and
// the autoplay tour through the software renderer.

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "desktop/Autoplay.h"
#include "desktop/Desktop.h"
#include "desktop/GameWindow.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

double msSince(uint64_t start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// The game thread's time in the HTTP client: in real time, and in the thread's own CPU
// time (real time also counts the moments a busy machine gave the thread to others).
struct HttpTime {
    double ms = 0, cpuMs = 0;
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Adds the time from its making to its end to `into`.
struct HttpStopwatch {
    explicit HttpStopwatch(HttpTime& into) : into_(into) {}
    ~HttpStopwatch() {
        into_.ms += msSince(start_);
        into_.cpuMs += threadCpuMs() - cpu_;
    }
    HttpTime& into_;
    uint64_t start_ = SDL_GetPerformanceCounter();
    double cpu_ = threadCpuMs();
};

// Counts the HTTP client's time on the game thread: queueing a request, and running its
// answer and freeing it (what the client posted, with the response it holds).
class TimedHttp : public eng::HttpClient {
  public:
    TimedHttp(std::unique_ptr<eng::HttpClient> inner, std::shared_ptr<HttpTime> time)
        : inner_(std::move(inner)), time_(std::move(time)) {}
    void send(eng::HttpRequest request, eng::HttpCallback done) override {
        HttpStopwatch watch(*time_);
        inner_->send(std::move(request), std::move(done));
    }
    void attach(std::function<void(std::function<void()>)> post) override {
        inner_->attach([post = std::move(post), time = time_](std::function<void()> task) {
            post([task = std::move(task), time]() mutable {
                HttpStopwatch watch(*time);
                task();
                task = nullptr;
            });
        });
    }

  private:
    std::unique_ptr<eng::HttpClient> inner_;
    std::shared_ptr<HttpTime> time_;
};

// Frame times in real time, from the start of a frame's event handling: to the end of
// the game's update, and to the present of its picture; and the HTTP client's part.
struct FrameStats {
    static constexpr double kBudgetMs = 1000.0 / 60;
    long frames = 0, updateOver = 0, over = 0, slowestFrame = 0;
    double slowestUpdate = 0, slowest = 0, httpMax = 0, httpAll = 0, httpCpuMax = 0;
    void add(double updateMs, double ms, double httpMs, double httpCpuMs) {
        ++frames;
        if (updateMs > kBudgetMs) ++updateOver;
        if (ms > kBudgetMs) ++over;
        slowestUpdate = std::max(slowestUpdate, updateMs);
        if (ms > slowest) {
            slowest = ms;
            slowestFrame = frames;
        }
        httpMax = std::max(httpMax, httpMs);
        httpCpuMax = std::max(httpCpuMax, httpCpuMs);
        httpAll += httpMs;
    }
    void print(double seconds) const {
        std::fprintf(stderr,
                     "frame report: %ld frames in %.1f s; over %.1f ms: %ld updates, %ld whole "
                     "frames; slowest update %.2f ms, slowest frame %.2f ms (frame %ld); HTTP "
                     "client on the game thread: at most %.3f ms in a frame (%.3f ms of CPU "
                     "time), %.3f ms in all\n",
                     frames, seconds, kBudgetMs, updateOver, over, slowestUpdate, slowest,
                     slowestFrame, httpMax, httpCpuMax, httpAll);
    }
};

int runAutoplay(const desktop::Options& o) {
    // Virtual time runs much faster than real time: no sound, no window.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string dataDir = o.dataDir.empty() ? o.autoplayDir + "/data" : o.dataDir;
    bool quit = false;
    desktop::DesktopLog* log = nullptr;
    auto engine = std::make_unique<eng::Engine>(desktop::makeServices(
        dataDir, o.seed, [&quit] { quit = true; }, &log));
    log->setVerbose(o.verbose);
    engine->decodePicturesAhead();
    const eng::Size design = desktop::designFor(o);
    app::nativeInit(*engine, static_cast<int>(design.width), static_cast<int>(design.height));
    engine->director().setFrameSize({static_cast<float>(o.width), static_cast<float>(o.height)});
    desktop::AutoplayReport r = desktop::autoplay(*engine, o.autoplayDir);
    app::shutdown();
    engine.reset();
    std::fprintf(stderr, "autoplay: %zu screenshots in %s%s\n", r.shots.size(),
                 o.autoplayDir.c_str(), r.contactSheet.empty() ? " (no contact sheet)" : "");
    return r.shots.empty() || r.contactSheet.empty() ? 1 : 0;
}

int runGame(const desktop::Options& o) {
    desktop::Window w;
    bool windowed = desktop::openWindow(o, w);
    bool scripted = !o.shots.empty() || o.frames >= 0 || o.quitAfter >= 0;
    if (!windowed && !scripted) {
        std::fprintf(stderr, "littlehabits: to play, run it where there is a display; without "
                             "one, use --autoplay DIR or --screenshot-at S FILE\n");
        return 1;
    }
    if (!windowed) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);

    // In a window the host asks before it leaves; without one there is nobody to ask.
    desktop::WindowInput input;
    desktop::LeavePrompt prompt;
    desktop::DesktopLog* log = nullptr;
    auto httpTime = std::make_shared<HttpTime>();
    eng::Services services = desktop::makeServices(
        o.dataDir, o.seed,
        [&input, &prompt, windowed] {
            if (windowed)
                prompt.open();
            else
                input.quit = true;
        },
        &log);
    log->setVerbose(o.verbose);
    if (o.frameReport)
        services.http = std::make_unique<TimedHttp>(std::move(services.http), httpTime);
    auto engine = std::make_unique<eng::Engine>(std::move(services));
    engine->decodePicturesAhead();
    int fw = o.width, fh = o.height;
    if (windowed) {
        log->setWindow(w.window);
        w.outputSize(fw, fh);
        engine->setDrawingResetHook([&w] { w.drawer->dropTextures(); });
        prompt.loadWords(engine->resources().find(desktop::LeavePrompt::kWords));
    }
    // The game starts at its design resolution; the window is the frame it is fitted into.
    const eng::Size design = desktop::designFor(o);
    app::nativeInit(*engine, static_cast<int>(design.width), static_cast<int>(design.height));
    engine->director().setFrameSize({static_cast<float>(fw), static_cast<float>(fh)});
    if (!o.start.empty()) {
        // As the scripted runner starts a screen: the splash's first frame, then the screen.
        engine->frame(engine->director().frameInterval());
        app::changeScreen(o.start);
    }

    auto shots = o.shots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    double lastShot = shots.empty() ? -1 : shots.back().first;
    size_t nextShot = 0;
    int status = 0;
    long frames = 0;
    bool firstShown = false;
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t next = SDL_GetPerformanceCounter();
    const uint64_t began = next;
    FrameStats stats;
    double nextTour = o.tour;
    size_t toured = 0;

    while (!input.quit) {
        const uint64_t frameStart = SDL_GetPerformanceCounter();
        const HttpTime httpBefore = *httpTime;
        SDL_Event ev;
        while (windowed && SDL_PollEvent(&ev))
            desktop::handleWindowEvent(ev, w, *engine, prompt, fw, fh, input);
        if (input.quit) break;

        double dt = engine->director().frameInterval();
        engine->frame(dt);
        ++frames;
        if (o.tour > 0 && engine->time() + 1e-9 >= nextTour) {
            std::vector<std::string> screens = app::screenNames();
            SelectedCharacter = static_cast<int>(toured % 4) + 1;
            app::changeScreen(screens[toured % screens.size()]);
            ++toured;
            nextTour += o.tour;
        }
        if (prompt.update(dt)) {
            eng::logf("littlehabits: leaving");
            input.quit = true;
        }
        while (nextShot < shots.size() && engine->time() + 1e-9 >= shots[nextShot].first) {
            const std::string& file = shots[nextShot].second;
            if (eng::screenshot(*engine, file))
                eng::logf("littlehabits: t=%.2f screenshot %s", engine->time(), file.c_str());
            else
                status = 1;
            ++nextShot;
        }
        const double updateMs = msSince(frameStart);
        const bool shown = windowed && w.draw(*engine, prompt);
        if (shown && o.frameReport && !firstShown) {
            firstShown = true;
            // Start-up is timed by whoever reads this line as it comes.
            std::fprintf(stderr, "frame report: first frame shown\n");
            std::fflush(stderr);
        }
        if (o.frameReport)
            stats.add(updateMs, msSince(frameStart), httpTime->ms - httpBefore.ms,
                      httpTime->cpuMs - httpBefore.cpuMs);
        if (o.frames >= 0 && frames >= o.frames) break;
        if (o.quitAfter >= 0 && engine->time() + 1e-9 >= o.quitAfter) break;
        if (!windowed && o.frames < 0 && o.quitAfter < 0 && nextShot >= shots.size() &&
            engine->time() >= lastShot)
            break;
        if (windowed) {
            // Keep to the frame interval even when the renderer does not wait for vsync.
            next += static_cast<uint64_t>(dt * static_cast<double>(freq));
            uint64_t now = SDL_GetPerformanceCounter();
            if (now < next)
                SDL_Delay(static_cast<uint32_t>((next - now) * 1000 / freq));
            else if (now - next > freq / 4)
                next = now; // far behind (a breakpoint, a stall): do not race to catch up
        }
    }
    if (nextShot < shots.size()) {
        std::fprintf(stderr, "littlehabits: stopped before the screenshot at %.2f s\n",
                     shots[nextShot].first);
        status = 1;
    }
    if (o.frameReport) stats.print(msSince(began) / 1000.0);
    app::shutdown();
    if (w.drawer) w.drawer->dropTextures();
    engine.reset();
    return status;
}

} // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pixel buffers (decoded pictures, textures) come and go with the screens. A fixed
    // threshold keeps each in its own mapping, returned when freed; glibc would otherwise
    // raise it after the first large free and keep the freed space in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    desktop::Options o;
    std::string error;
    if (!desktop::parseArgs(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
        std::fprintf(stderr, "littlehabits: %s\n%s", error.c_str(), desktop::usage());
        return 2;
    }
    if (o.help) {
        std::fputs(desktop::usage(), stdout);
        return 0;
    }
    if (!o.start.empty() && !app::hasScreen(o.start)) {
        std::string names;
        for (const std::string& name : app::screenNames())
            names += " " + name;
        std::fprintf(stderr, "littlehabits: --start: no screen is named '%s'; the screens:%s\n",
                     o.start.c_str(), names.c_str());
        return 2;
    }
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "littlehabits: SDL does not start: %s\n", SDL_GetError());
        return 1;
    }
    int status = o.autoplay ? runAutoplay(o) : runGame(o);
    SDL_Quit();
    return status;
}
