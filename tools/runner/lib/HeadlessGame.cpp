/*
 * Runs a whole game without a window, on backends that record or simulate. The constructor hands
 * the backends to the engine and keeps raw pointers to the simulated ones, so a caller can inspect
 * them while the engine owns them. After that, time passes only when frames() is called, directly
 * or through wait(), tap() and the drags, so a run advances in fixed steps. Touches start as world
 * points and reach the director as view pixels; find() and centreOf() supply such points from the
 * running scene.
 */
#include "tools/runner/lib/HeadlessGame.h"

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "engine/FileStore.h"

#include <algorithm>
#include <cmath>

namespace {

// Walks the tree in pre-order: a child is tested before its own children, and `n` itself is not
// tested. With `first` set, a non-empty `out` ends the remaining loops as the recursion unwinds.
void collect(eng::Node& n, const std::string& picture, std::vector<eng::Node*>& out, bool first) {
    for (const auto& c : n.children()) {
        if (first && !out.empty()) return;
        if (c->pictureName() == picture) {
            out.push_back(c.get());
            if (first) return;
        }
        collect(*c, picture, out, first);
    }
}

// The function-local static is built on first use, so a registration made during another file's
// static initialisation works whatever order those files are initialised in.
HeadlessGame::HttpFactory& realHttpFactory() {
    static HeadlessGame::HttpFactory factory;
    return factory;
}

} // namespace

void HeadlessGame::setRealHttp(HttpFactory factory) {
    realHttpFactory() = std::move(factory);
}

HeadlessGame::HeadlessGame(HeadlessOptions o) : o_(std::move(o)) {
    // Globals outlive a game object, so they are reset before anything of the new game is built.
    app::resetGlobals();

    eng::Services s;
    auto audio = std::make_unique<eng::headless::HeadlessAudio>();
    // The raw pointer has to be taken before the move, which leaves `audio` null.
    audio_ = audio.get();
    s.audio = std::move(audio);
    auto host = std::make_unique<eng::headless::RecordingHost>();
    host_ = host.get();
    s.host = std::move(host);
    auto log = std::make_unique<eng::headless::CapturingLog>(o_.echoLog);
    log_ = log.get();
    s.log = std::move(log);
    if (o_.dataDir.empty()) {
        auto store = std::make_unique<eng::headless::MemoryStore>();
        memStore_ = store.get();
        s.store = std::move(store);
    } else {
        std::string path = eng::FileStore::dataDir(o_.dataDir) + "/" + eng::FileStore::kFileName;
        s.store = std::make_unique<eng::FileStore>(
            path, [](const std::string& line) { eng::logf("%s", line.c_str()); });
    }
    // An empty factory tests false, so asking for real HTTP without a registered client falls
    // through to the fake one.
    if (o_.realHttp && realHttpFactory()) {
        s.http = realHttpFactory()();
    } else {
        if (o_.realHttp) log_->debug("runner: this build has no HTTP client; hits stay unanswered");
        auto http = std::make_unique<eng::headless::FakeHttp>();
        fakeHttp_ = http.get();
        s.http = std::move(http);
    }
    s.seed = o_.seed;
    s.resourceDirs = o_.resourceDirs.empty()
                         ? eng::Resources::besideProgram(eng::Resources::programDir())
                         : o_.resourceDirs;

    engine_ = std::make_unique<eng::Engine>(std::move(s));
    engine_->setEventSink(o_.sink);
    app::nativeInit(*engine_, o_.width, o_.height);
    frames(1);
    if (!o_.start.empty()) {
        // Set before the screen change, so the new screen can already see the choice; 0 leaves the
        // global alone.
        if (o_.character > 0) SelectedCharacter = o_.character;
        app::changeScreen(o_.start);
        frames(1);
    }
}

HeadlessGame::~HeadlessGame() {
    // The app was given a reference to the engine, so it shuts down while the engine still exists.
    app::shutdown();
    engine_.reset();
}

void HeadlessGame::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine_->frame(kFrame);
        if (frameHook_) frameHook_();
    }
}

void HeadlessGame::wait(double seconds) {
    if (seconds <= 0) return;
    // Rounds up to whole frames: 0.02 s is 1.2 frames and runs 2. The small subtraction keeps a
    // rounding error just above a whole number from adding a frame.
    frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-6)));
}

namespace {

eng::ViewTouch viewTouch(eng::Director& d, float x, float y, int id) {
    eng::Vec2 v = d.worldToView({x, y});
    return eng::ViewTouch{id, v.x, v.y};
}

} // namespace

void HeadlessGame::down(float x, float y, int id) {
    eng::ViewTouch t = viewTouch(director(), x, y, id);
    director().touchesBegan({&t, 1});
}

void HeadlessGame::move(float x, float y, int id) {
    eng::ViewTouch t = viewTouch(director(), x, y, id);
    director().touchesMoved({&t, 1});
}

void HeadlessGame::up(float x, float y, int id) {
    eng::ViewTouch t = viewTouch(director(), x, y, id);
    director().touchesEnded({&t, 1});
}

void HeadlessGame::cancel(float x, float y, int id) {
    eng::ViewTouch t = viewTouch(director(), x, y, id);
    director().touchesCancelled({&t, 1});
}

void HeadlessGame::tap(float x, float y) {
    down(x, y);
    frames(1);
    up(x, y);
}

void HeadlessGame::drag(float x1, float y1, float x2, float y2, double seconds, double hold) {
    down(x1, y1);
    // At least one step, so a drag of zero seconds still moves to its end point.
    int n = std::max(1, static_cast<int>(std::ceil(seconds / kFrame - 1e-6)));
    for (int i = 1; i <= n; ++i) {
        frames(1);
        float k = static_cast<float>(i) / static_cast<float>(n);
        move(x1 + (x2 - x1) * k, y1 + (y2 - y1) * k);
    }
    wait(hold);
    up(x2, y2);
}

void HeadlessGame::dragAlong(const std::vector<eng::Vec2>& path, double seconds, double hold) {
    if (path.empty()) return;
    std::vector<float> at{0}; // the way gone at each point
    for (size_t i = 1; i < path.size(); ++i)
        at.push_back(at.back() + path[i].distance(path[i - 1]));
    down(path.front().x, path.front().y);
    int n = std::max(1, static_cast<int>(std::ceil(seconds / kFrame - 1e-6)));
    size_t seg = 1;
    for (int i = 1; i <= n; ++i) {
        frames(1);
        const float want = at.back() * static_cast<float>(i) / static_cast<float>(n);
        // `want` never shrinks, so `seg` only goes forward. For points (0,0), (3,0), (3,4), `at`
        // is 0, 3, 7; a `want` of 5 gives segment 2, k = 0.5 and the point (3,2).
        while (seg + 1 < path.size() && at[seg] < want)
            ++seg;
        eng::Vec2 p = path.back();
        // A single point, or points that all coincide, leave no length to divide by; `p` then
        // stays at the path's end.
        if (seg < path.size() && at[seg] > at[seg - 1]) {
            const float k = (want - at[seg - 1]) / (at[seg] - at[seg - 1]);
            p = path[seg - 1] + (path[seg] - path[seg - 1]) * std::clamp(k, 0.0f, 1.0f);
        }
        move(p.x, p.y);
    }
    wait(hold);
    up(path.back().x, path.back().y);
}

void HeadlessGame::back() {
    director().backKey();
}

void HeadlessGame::background() {
    engine_->enterBackground();
}

void HeadlessGame::foreground() {
    engine_->enterForeground();
}

void HeadlessGame::lostContext() {
    app::nativeInit(*engine_, o_.width, o_.height);
}

eng::Layer* HeadlessGame::screen() {
    eng::Scene* scene = director().runningScene();
    if (!scene) return nullptr;
    // Children that aren't layers are skipped; the result is null when there is no scene or no
    // layer.
    for (const auto& c : scene->children())
        if (auto* l = dynamic_cast<eng::Layer*>(c.get())) return l;
    return nullptr;
}

std::string HeadlessGame::screenName() {
    eng::Layer* l = screen();
    return l ? l->screenName() : std::string();
}

eng::Node* HeadlessGame::find(const std::string& picture) {
    std::vector<eng::Node*> out;
    if (eng::Scene* scene = director().runningScene()) collect(*scene, picture, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<eng::Node*> HeadlessGame::findAll(const std::string& picture) {
    std::vector<eng::Node*> out;
    if (eng::Scene* scene = director().runningScene()) collect(*scene, picture, out, false);
    return out;
}

eng::Vec2 HeadlessGame::centreOf(const eng::Node& n) {
    eng::Size s = n.contentSize();
    return n.convertToWorldSpace({s.width / 2, s.height / 2});
}
