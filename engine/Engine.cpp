/*
 * Owns the services, the resources and the director of the one engine that may be alive, and
 * drives them frame by frame. While an event sink is set, the service accessors hand out tracing
 * wrappers, which turn calls into events stamped with the engine's time and forward them;
 * otherwise callers get the services directly. Work from other threads enters through a locked
 * queue, which each frame empties before the director steps the scenes. Teardown follows a fixed
 * order, because scenes, network worker and queued tasks can still reach the engine while they go.
 */
#include "engine/Engine.h"

#include "engine/Format.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace eng {

namespace {

// Set by the constructor and cleared as the destructor's last step. It does not keep the engine
// alive.
std::atomic<Engine*> gCurrent{nullptr};

// The last line takes whatever is neither bool nor int to be a string; another alternative in
// HostArg would make std::get throw.
Json hostArgJson(const HostArg& a) {
    if (auto b = std::get_if<bool>(&a)) return Json(*b);
    if (auto i = std::get_if<int>(&a)) return Json(*i);
    return Json(std::get<std::string>(a));
}

} // namespace

// --- Tracing decorators: emit an event, then forward to the real service. -----------

class Engine::TracingAudio : public Audio {
  public:
    // The wrapper keeps plain references, so the real service must not be replaced or freed while
    // the wrapper is in use.
    TracingAudio(Engine& e, Audio& in) : e_(e), in_(in) {}
    void playMusic(const std::string& file, bool loop) override {
        // The event goes out before the call, so events caused by the service itself follow it in
        // the trace.
        e_.emit("music", Json::object().set("op", "play").set("file", file).set("loop", loop));
        in_.playMusic(file, loop);
    }
    void resumeMusic() override {
        e_.emit("music", Json::object().set("op", "resume"));
        in_.resumeMusic();
    }
    void stopMusic() override {
        e_.emit("music", Json::object().set("op", "stop"));
        in_.stopMusic();
    }
    void setMusicVolume(float v) override {
        e_.emit("music", Json::object().set("op", "volume").set("volume", v));
        in_.setMusicVolume(v);
    }
    float musicVolume() const override { return in_.musicVolume(); }
    unsigned playEffect(const std::string& file, bool loop) override {
        // Here the call comes first, because the event needs the handle it returns; a later stop
        // event names the same handle.
        unsigned h = in_.playEffect(file, loop);
        e_.emit(
            "effect",
            Json::object().set("op", "play").set("file", file).set("loop", loop).set("handle", h));
        return h;
    }
    void stopEffect(unsigned handle) override {
        e_.emit("effect", Json::object().set("op", "stop").set("handle", handle));
        in_.stopEffect(handle);
    }
    void stopAllEffects() override {
        e_.emit("effect", Json::object().set("op", "stopAll"));
        in_.stopAllEffects();
    }
    void setEffectsVolume(float v) override {
        e_.emit("effect", Json::object().set("op", "volume").set("volume", v));
        in_.setEffectsVolume(v);
    }
    float effectsVolume() const override { return in_.effectsVolume(); }

  private:
    Engine& e_;
    Audio& in_;
};

class Engine::TracingStore : public Store {
  public:
    TracingStore(Engine& e, Store& in) : e_(e), in_(in) {}
    // Reads pass through without an event; only writes and flushes are traced.
    bool getBool(const std::string& key, bool fallback) const override {
        return in_.getBool(key, fallback);
    }
    int getInt(const std::string& key, int fallback) const override {
        return in_.getInt(key, fallback);
    }
    void setBool(const std::string& key, bool v) override {
        e_.emit("store", Json::object().set("op", "set").set("key", key).set("value", v));
        in_.setBool(key, v);
    }
    void setInt(const std::string& key, int v) override {
        e_.emit("store", Json::object().set("op", "set").set("key", key).set("value", v));
        in_.setInt(key, v);
    }
    bool flush() override {
        e_.emit("store", Json::object().set("op", "flush"));
        return in_.flush();
    }

  private:
    Engine& e_;
    Store& in_;
};

class Engine::TracingHttp : public HttpClient {
  public:
    TracingHttp(Engine& e, HttpClient& in) : e_(e), in_(in) {}
    void send(HttpRequest request, HttpCallback done) override {
        // The event must be built before the request is moved into the real client, which would
        // leave its strings unspecified. It records method, URL and tag, and the reply is not
        // traced.
        e_.emit("http", Json::object()
                            .set("method", request.method)
                            .set("url", request.url)
                            .set("tag", request.tag));
        in_.send(std::move(request), std::move(done));
    }
    void attach(std::function<void(std::function<void()>)> post) override {
        in_.attach(std::move(post));
    }

  private:
    Engine& e_;
    HttpClient& in_;
};

class Engine::TracingHost : public HostCalls {
  public:
    TracingHost(Engine& e, HostCalls& in) : e_(e), in_(in) {}
    bool callStatic(const std::string& className, const std::string& method,
                    const std::string& signature, const std::vector<HostArg>& args) override {
        // Called before the event is emitted, so that the event can say whether the method was
        // found.
        bool found = in_.callStatic(className, method, signature, args);
        Json a = Json::array();
        for (const auto& x : args)
            a.push(hostArgJson(x));
        e_.emit("host", Json::object()
                            .set("class", className)
                            .set("method", method)
                            .set("signature", signature)
                            .set("args", std::move(a))
                            .set("found", found));
        return found;
    }

  private:
    Engine& e_;
    HostCalls& in_;
};

class Engine::TracingLog : public Log {
  public:
    TracingLog(Engine& e, Log& in) : e_(e), in_(in) {}
    void debug(const std::string& line) override {
        // This event has no level field, whereas write adds one for Debug lines. Lines written at
        // other levels therefore look the same in the trace as these.
        e_.emit("log", Json::object().set("text", line));
        in_.debug(line);
    }
    void write(LogLevel level, const std::string& line) override {
        Json::Object fields;
        fields.reserve(2);
        fields.emplace_back("text", line);
        if (level == LogLevel::Debug) fields.emplace_back("level", "debug");
        e_.emit("log", Json(std::move(fields)));
        in_.write(level, line);
    }
    void messageBox(const std::string& title, const std::string& text) override {
        e_.emit("messagebox", Json::object().set("title", title).set("text", text));
        in_.messageBox(title, text);
    }

  private:
    Engine& e_;
    Log& in_;
};

// --- Engine ------------------------------------------------------------------------

Engine::Engine(Services services)
    : s_(std::move(services)), random_(s_.seed), effectsRandom_(s_.seed ^ 0x9e3779b9u) {
    // Claims the global slot in one atomic step, so of two engines constructed at the same time on
    // different threads only one can succeed; the other aborts the process.
    Engine* expected = nullptr;
    if (!gCurrent.compare_exchange_strong(expected, this)) {
        std::fprintf(stderr, "Engine: a second engine was created while one is alive\n");
        std::abort();
    }
    // A service that was not supplied gets its base class, so the accessors and wrappers can
    // dereference without null checks.
    if (!s_.audio) s_.audio = std::make_unique<Audio>();
    if (!s_.store) s_.store = std::make_unique<Store>();
    if (!s_.http) s_.http = std::make_unique<HttpClient>();
    if (!s_.host) s_.host = std::make_unique<HostCalls>();
    if (!s_.log) s_.log = std::make_unique<Log>();
    // The wrappers are built even when no sink is set, so tracing can be switched on or off later
    // just by changing the sink.
    tAudio_ = std::make_unique<TracingAudio>(*this, *s_.audio);
    tStore_ = std::make_unique<TracingStore>(*this, *s_.store);
    tHttp_ = std::make_unique<TracingHttp>(*this, *s_.http);
    tHost_ = std::make_unique<TracingHost>(*this, *s_.host);
    tLog_ = std::make_unique<TracingLog>(*this, *s_.log);
    // Gives the client a way to hand work to the engine's thread. The lambda holds a bare this,
    // which is why the destructor drops the client before the queue.
    s_.http->attach([this](std::function<void()> task) { post(std::move(task)); });

    // Calls log() anew for each line, so resource messages are traced whenever a sink is set at
    // that moment.
    resources_ = std::make_unique<Resources>(
        s_.resourceDirs, [this](const std::string& line) { log().debug(line); });
    director_ = std::make_unique<Director>(*this);
}

Engine::~Engine() {
    // Scenes first (their nodes may still talk to the services as they go), then the
    // network worker (it may still post), then whatever was posted, then the rest.
    director_.reset();
    tHttp_.reset();
    s_.http.reset();
    // Leftover tasks are destroyed without being run. They are moved out under the lock but
    // destroyed outside it, since a captured object whose destructor calls post would otherwise
    // lock the same mutex twice.
    std::vector<std::function<void()>> left;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        left.swap(posted_);
    }
    left.clear();
    observers_.clear();
    drawingReset_ = nullptr;
    resources_.reset();
    tAudio_.reset();
    tStore_.reset();
    tHost_.reset();
    tLog_.reset();
    s_.audio.reset();
    s_.store.reset();
    s_.host.reset();
    s_.log.reset();
    // Cleared last, so that current() and get() still find the engine while scenes and services
    // are being destroyed.
    gCurrent.store(nullptr);
}

Engine* Engine::current() {
    return gCurrent.load();
}

// For callers that cannot do without an engine; current() returns null where this one aborts.
Engine& Engine::get() {
    Engine* e = gCurrent.load();
    if (!e) {
        std::fprintf(stderr, "Engine: used while no engine exists\n");
        std::abort();
    }
    return *e;
}

// The choice is made at each call. A reference kept from before a sink was set goes on bypassing
// the trace.
Audio& Engine::audio() {
    return sink_ ? *tAudio_ : *s_.audio;
}
Store& Engine::store() {
    return sink_ ? *tStore_ : *s_.store;
}
HttpClient& Engine::http() {
    return sink_ ? *tHttp_ : *s_.http;
}
HostCalls& Engine::host() {
    return sink_ ? *tHost_ : *s_.host;
}
Log& Engine::log() {
    return sink_ ? *tLog_ : *s_.log;
}

// The sink is not owned. It must stay alive until it is replaced or set to null, and otherwise
// until the engine is gone, because teardown can still emit events.
void Engine::setEventSink(EventSink* sink) {
    sink_ = sink;
}

// Events emitted during one frame share the same t, since time advances only at the start of
// frame.
void Engine::emit(const char* ev, Json fields) {
    if (!sink_) return;
    // The fields' keys are unique (set() keeps them so), so the event is built in place.
    Json::Object members = fields.takeMembers();
    Json::Object e;
    e.reserve(members.size() + 2);
    e.emplace_back("t", time_);
    e.emplace_back("ev", ev);
    // A field named t or ev is dropped, which keeps the keys unique now that the object is built
    // without set().
    for (auto& [k, v] : members)
        if (k != "t" && k != "ev") e.emplace_back(std::move(k), std::move(v));
    sink_->event(Json(std::move(e)));
}

// May be called from any thread; the task runs on the thread that calls frame. An empty function
// is refused here because calling it later would throw.
void Engine::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(postMutex_);
    posted_.push_back(std::move(task));
}

void Engine::frame(double dt) {
    // A negative step counts as 0, so the engine's time never runs backwards.
    if (dt < 0) dt = 0;
    time_ += dt;
    ++frames_;
    // Only what was posted before this frame began; anything posted meanwhile waits. The
    // batch runs in the spare list, which goes back (empty, its room kept) afterwards, so
    // a frame allocates nothing for its tasks; a frame run from a task finds no spare list
    // and uses a new one.
    std::vector<std::function<void()>> tasks = std::move(spareTasks_);
    tasks.clear();
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // Only the swap is done under the lock. The tasks run after it is released, so they may
        // call post themselves.
        tasks.swap(posted_);
    }
    for (auto& t : tasks) {
        t();
        // Frees what the task captured as soon as it has run, not at the end of the batch.
        t = nullptr;
    }
    tasks.clear();
    spareTasks_ = std::move(tasks);
    // The tasks have already run, so the scenes see their effects in this same frame. With
    // animation off, time, the frame count and the tasks still go on.
    if (animating_) director_->update(dt);
}

bool Engine::run(Application& app) {
    if (app_) {
        log().debug("Engine: run() called again; the application is already running");
        return false;
    }
    // Set before the callback, so a nested run() is refused and background or foreground calls
    // already reach the application. It stays set even when launching returns false.
    app_ = &app;
    return app.applicationDidFinishLaunching();
}

void Engine::enterBackground() {
    if (app_) app_->applicationDidEnterBackground();
}

void Engine::enterForeground() {
    if (app_) app_->applicationWillEnterForeground();
}

// The owner is only a key for removal and is never dereferenced. An owner may register several
// times, and each entry is called. Serial numbers are not reused, so postNotification can tell a
// removed observer from a newer one.
void Engine::addObserver(const std::string& name, void* owner, std::function<void()> fn) {
    observers_.push_back({name, owner, std::move(fn), ++observerSerial_});
}

void Engine::removeObservers(void* owner) {
    std::erase_if(observers_, [owner](const Observer& o) { return o.owner == owner; });
}

void Engine::postNotification(const std::string& name) {
    // Observers may add or remove observers while being called: call each one that
    // was registered when the notification started and is still registered now.
    std::vector<uint64_t> ids;
    // Ids are collected rather than pointers, because adding an observer may reallocate the list.
    // An observer added during the notification is not among them and is first called the next
    // time.
    for (const auto& o : observers_)
        if (o.name == name) ids.push_back(o.id);
    for (uint64_t id : ids) {
        for (auto& o : observers_) {
            if (o.id == id) {
                // Called through a copy, since the callback may remove its own entry and would
                // otherwise destroy the function while it runs.
                auto fn = o.fn;
                fn();
                // Leaving the loop here is required, not just quicker: the callback may have
                // changed observers_ and invalidated its iterators.
                break;
            }
        }
    }
}

void Engine::resetDrawingState() {
    if (drawingReset_) drawingReset_();
}

// Formats the line and sends it to the current engine's log, or to stderr when no engine exists,
// so it can be used before startup and after teardown.
void logf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    if (Engine* e = Engine::current())
        e->log().debug(s);
    else
        std::fprintf(stderr, "%s\n", s.c_str());
}

// Differs from logf in going through write at Debug level, so its trace event carries a level
// field.
void debugf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    if (Engine* e = Engine::current())
        e->log().write(LogLevel::Debug, s);
    else
        std::fprintf(stderr, "%s\n", s.c_str());
}

// Takes the text first and the title second, the reverse of Log::messageBox.
void messageBox(const std::string& text, const std::string& title) {
    if (Engine* e = Engine::current())
        e->log().messageBox(title, text);
    else
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

} // namespace eng
