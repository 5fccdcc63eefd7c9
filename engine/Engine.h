#pragma once
// The engine: one per running game. Owns the director, the services and the resource
// cache, and runs frames. All of it is used from one thread, the engine's; only post()
// may be called from other threads.
//
// Engine::current() is the live engine, which game code reaches through the free
// helpers below (eng::director(), eng::store(), eng::logf()...).
//
// One engine per process, because the calls from outside arrive through free functions
// that carry no engine: the host's native callbacks (JNI entry points, the web page's
// exported functions) and the game code's helpers find the engine through current()
// alone. With two engines alive they could not tell which one a callback is for, so
// constructing a second one while the first lives aborts with a message.
// A test therefore owns at most one engine at a time: build it in the test (or its
// fixture), drop it before the next one is built (a unique_ptr reset, or a scope that
// ends), and never keep one in a static that outlives the test.

#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Resources.h"
#include "engine/Services.h"

#include <cstdarg>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// The application object's hooks, called by the engine.
class Application {
  public:
    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

struct Services {
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Store> store;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<HostCalls> host;
    std::unique_ptr<Log> log;
    // Where resource files are looked for, first folder first. The program says (the
    // engine knows no checkout): Resources::besideProgram() for a build tree or an
    // installed game. Empty: none, every name is missing.
    std::vector<std::string> resourceDirs;
    uint32_t seed = 1;
};

class Engine {
  public:
    // Missing services get do-nothing defaults.
    explicit Engine(Services services = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine, or null. Constructing a second engine while one is alive aborts.
    static Engine* current();
    // The live engine; aborts with a message if there is none.
    static Engine& get();

    Director& director() { return *director_; }
    Resources& resources() { return *resources_; }
    Random& random() { return random_; }
    // A separate source for visual effects (particles), so that how many particles a
    // picture's effect emits never changes the game's own random choices.
    Random& effectsRandom() { return effectsRandom_; }
    // Services, traced to the event sink when one is set.
    Audio& audio();
    Store& store();
    HttpClient& http();
    HostCalls& host();
    Log& log();

    // Where the runner / tests receive events (null: none). Not owned.
    void setEventSink(EventSink* sink);
    EventSink* eventSink() const { return sink_; }
    // Sends {"t": time(), "ev": ev, ...fields} to the sink, if any (fields named "t" or
    // "ev" are ignored: those two always come first and are the engine's). The fields'
    // keys are taken as unique, as set() and parse() keep them.
    void emit(const char* ev, Json fields);

    // Virtual seconds since the engine started, advanced by frame().
    double time() const { return time_; }
    uint64_t frames() const { return frames_; }

    // Thread-safe: runs `task` on the engine's thread at the start of the next frame.
    void post(std::function<void()> task);
    // One frame of `dt` seconds: time advances (even while stopped), then the tasks
    // posted before the frame began run, then (unless the loop is stopped) the
    // director's update. Tasks posted while the frame runs wait for the next one.
    void frame(double dt);

    // Application lifecycle.
    // Starts the application loop: calls applicationDidFinishLaunching once.
    bool run(Application& app);
    bool hasApplication() const { return app_ != nullptr; }
    Application* application() const { return app_; }
    // The platform went to the background / came back: the application's hook runs (the
    // application itself stops / starts the loop with stopAnimation / startAnimation).
    void enterBackground();
    void enterForeground();
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Notifications by name (for example "event_come_to_foreground").
    void addObserver(const std::string& name, void* owner, std::function<void()> fn);
    void removeObservers(void* owner);
    void postNotification(const std::string& name);

    // For drawing backends: new pictures are decoded on a worker thread ahead of their
    // first draw, handed over at the start of a frame (see DecodeAhead).
    void decodePicturesAhead() {
        resources_->decodeAhead([this](std::function<void()> task) { post(std::move(task)); });
    }

    // The drawing backend's reset hook, run when the drawing context was lost.
    void setDrawingResetHook(std::function<void()> fn) { drawingReset_ = std::move(fn); }
    void resetDrawingState();

  private:
    class TracingAudio;
    class TracingStore;
    class TracingHttp;
    class TracingHost;
    class TracingLog;
    Services s_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Director> director_;
    Random random_;
    Random effectsRandom_;
    EventSink* sink_ = nullptr;
    std::unique_ptr<Audio> tAudio_;
    std::unique_ptr<Store> tStore_;
    std::unique_ptr<HttpClient> tHttp_;
    std::unique_ptr<HostCalls> tHost_;
    std::unique_ptr<Log> tLog_;
    double time_ = 0;
    uint64_t frames_ = 0;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> spareTasks_; // frame()'s batch, kept for its room
    Application* app_ = nullptr;
    bool animating_ = true;
    struct Observer {
        std::string name;
        void* owner;
        std::function<void()> fn;
        uint64_t id;
    };
    std::vector<Observer> observers_;
    uint64_t observerSerial_ = 0;
    std::function<void()> drawingReset_;
};

// --- Helpers for game code: the live engine's parts. ------------------------------
inline Director& director() {
    return Engine::get().director();
}
inline Audio& audio() {
    return Engine::get().audio();
}
inline Store& store() {
    return Engine::get().store();
}
inline HttpClient& http() {
    return Engine::get().http();
}
inline HostCalls& host() {
    return Engine::get().host();
}
inline Resources& resources() {
    return Engine::get().resources();
}
// A uniform 32-bit random number from the engine's seeded source.
inline uint32_t random32() {
    return Engine::get().random().next();
}
// printf-style log line through the live engine (stderr if none).
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same at the debug level: step-by-step tracing such as touch positions.
void debugf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// printf-style formatting into a std::string ("char%d_lips_%d.png").
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void messageBox(const std::string& text, const std::string& title);

} // namespace eng
