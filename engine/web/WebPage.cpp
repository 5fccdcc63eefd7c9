#include "engine/web/WebPage.h"

#include "engine/Dump.h"
#include "engine/web/WebAudio.h"
#include "engine/web/WebServices.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kCanvas = "#canvas";
// Frames run at most per animation frame: a slow device lags rather than stalls.
constexpr int kMaxStepsPerFrame = 4;
// Longer gaps (a hidden page, a debugger) are not made up for.
constexpr double kMaxGap = 0.25;

// The first visible node (depth first, draw order) showing `picture`.
const eng::Node* findShown(const eng::Node& n, const std::string& picture) {
    for (const auto& c : n.children()) {
        // A hidden node is skipped with its whole subtree, so a visible child under a hidden
        // parent is not found. The root passed in is not tested itself, only what lies below it.
        if (!c->isVisible()) continue;
        if (c->pictureName() == picture) return c.get();
        if (const eng::Node* f = findShown(*c, picture)) return f;
    }
    return nullptr;
}

// Returns a reference to the pointer, so the constructor and destructor can assign through it as
// well as read it.
eng::web::WebPage*& thePage() {
    static eng::web::WebPage* page = nullptr;
    return page;
}

} // namespace

// clang-format off
EM_JS(void, habits_canvas_rect, (double* out), {
    var c = Module.canvas || document.getElementById('canvas');
    var r = c.getBoundingClientRect();
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});

EM_JS(int, habits_tracing, (), {
    return Module.habitsTrace ? 1 : 0;
});

// Each line is both kept and handed on: a script that sets onHabitsEvent late can still read the
// earlier lines from Module.habitsEvents.
EM_JS(void, habits_event_line, (const char* line), {
    var text = UTF8ToString(line);
    (Module.habitsEvents = Module.habitsEvents || []).push(text);
    if (Module.onHabitsEvent) Module.onHabitsEvent(text);
});

// The browser's back gesture: one history entry of our own stays on top; going back
// from it is the back key, and the entry is put back. Leaving (the host's exit) goes
// back past it.
EM_JS(void, habits_hook_history, (), {
    var onTop = false;
    var push = function() { history.pushState({ littleHabits: true }, ""); onTop = true; };
    var leaving = false;
    Module.habitsLeave = function() {
        // Set before the jump, so the popstate it may cause is neither taken for another back key
        // nor answered with a new entry.
        leaving = true;
        // With our entry on top, two steps are needed: one off our entry, one off the page's own.
        // Inside the popstate handler the browser has already left our entry, so one step is
        // enough.
        history.go(onTop ? -2 : -1);
    };
    window.addEventListener('popstate', function() {
        onTop = false;
        if (leaving) return;
        Module['_habits_web_back']();
        // The back key may have called habitsLeave during the call above; a new entry pushed then
        // would get in the way of leaving.
        if (!leaving) push();
    });
    push();
});
// clang-format on

namespace eng::web {

class WebPage::EventLines : public EventSink {
  public:
    // The temporary string lives until the call returns, which is long enough because the script
    // side copies it with UTF8ToString.
    void event(const Json& ev) override { habits_event_line(ev.dump().c_str()); }
};

WebPage::WebPage(Engine& engine, std::function<void()> contextRestored)
    : engine_(engine), contextRestored_(std::move(contextRestored)) {
    thePage() = this;
    // Module.habitsTrace is read only here, so the page must set it before the WebPage is made;
    // setting it later has no effect.
    if (habits_tracing()) {
        events_ = std::make_unique<EventLines>();
        engine_.setEventSink(events_.get());
    }
}

WebPage::~WebPage() {
    // The engine holds a bare pointer to events_, which is destroyed with this object, so it is
    // taken back first. The engine must therefore outlive the page.
    if (events_) engine_.setEventSink(nullptr);
    // Cleared only when it still points here, so destroying an older page does not unregister a
    // newer one.
    if (thePage() == this) thePage() = nullptr;
}

WebPage* WebPage::current() {
    return thePage();
}

bool WebPage::open() {
    resize();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    // Not kept after the frame is shown: a browser may then skip a copy per frame. The
    // page's tests read the picture inside the frame that drew it.
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    context_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (context_ <= 0) {
        logf("WebPage: this browser gives no WebGL; nothing is drawn");
        context_ = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    renderer_ = std::make_unique<WebGlRenderer>();
    renderer_->setOutputSize(width_, height_);
    return renderer_->ok();
}

void WebPage::resize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    // The drawing buffer: the canvas's CSS size times the device pixel ratio, taken at most
    // twice, and smaller still where the game's 1024 x 768 layout would be drawn at more
    // than twice its size in it. Browsers without a GPU fill every pixel in software, and a
    // tablet's screen at three times shows no more than at two.
    const double dpr = std::min(emscripten_get_device_pixel_ratio(), 2.0);
    const double fit = std::min(cssW * dpr / 1024, cssH * dpr / 768);
    const double k = fit > 2 ? 2 / fit : 1;
    int w = std::max(1, static_cast<int>(std::lround(cssW * dpr * k)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * dpr * k)));
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
    if (renderer_) renderer_->setOutputSize(w, h);
    if (engine_.hasApplication())
        engine_.director().setFrameSize({static_cast<float>(w), static_cast<float>(h)});
}

void WebPage::run() {
    // Every hook below keeps `this` as a bare pointer, so the page has to stay alive for as long
    // as events and frames can arrive.
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &WebPage::onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &WebPage::onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &WebPage::onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &WebPage::onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &WebPage::onMouse);
    // Moves and the release are followed outside the canvas too, as a finger would be.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                      &WebPage::onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                    &WebPage::onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPage::onKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebPage::onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE, &WebPage::onContext);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_TRUE, &WebPage::onContext);
    habits_hook_history();
    // A page opened in a background tab gets no change event for its initial state, so that state
    // is asked for once here.
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden)
        visibility(true);
    // A rate of 0 means requestAnimationFrame, and the last 0 makes the call return instead of
    // simulating an endless loop.
    emscripten_set_main_loop_arg(&WebPage::onFrame, this, 0, 0);
}

void WebPage::onFrame(void* self) {
    static_cast<WebPage*>(self)->tick();
}

// Steps without looking at real time and draws once at the end, so only the last of several frames
// is seen; 0 frames just draws again.
void WebPage::advance(int frames) {
    double dt = engine_.director().frameInterval();
    for (int i = 0; i < frames; ++i)
        engine_.frame(dt > 0 ? dt : 1.0 / 60);
    if (renderer_ && !lost_) renderer_->drawFrame(engine_);
}

void WebPage::tick() {
    double started = emscripten_get_now();
    if (manual_ || held_) {
        resize();
        if (renderer_ && !lost_) renderer_->drawFrame(engine_);
        return;
    }
    double now = started / 1000.0;
    if (last_ < 0) last_ = now;
    pending_ += std::clamp(now - last_, 0.0, kMaxGap);
    last_ = now;
    double dt = engine_.director().frameInterval();
    if (dt <= 0) dt = 1.0 / 60;
    int steps = 0;
    // A little slack, so that animation frames a hair shorter than the interval still
    // advance one frame each.
    while (pending_ + dt * 0.05 >= dt && steps < kMaxStepsPerFrame) {
        engine_.frame(dt);
        pending_ -= dt;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame) pending_ = std::min(pending_, dt);
    resize();
    if (renderer_ && !lost_) renderer_->drawFrame(engine_);
    workMs_ += emscripten_get_now() - started;
    ++workFrames_;
}

// Maps a point in the browser window's CSS pixels to canvas pixels. With the canvas 400 wide at
// left 10 and width_ 800, clientX 60 gives 50 * 800 / 400 = 100.
Vec2 WebPage::toView(double clientX, double clientY) const {
    double r[4] = {0, 0, 1, 1};
    habits_canvas_rect(r);
    double cw = std::max(1.0, r[2]), ch = std::max(1.0, r[3]);
    // Clamped to the canvas, so a drag that leaves it ends at its edge.
    double x = std::clamp(clientX - r[0], 0.0, cw - 1e-3) * width_ / cw;
    double y = std::clamp(clientY - r[1], 0.0, ch - 1e-3) * height_ / ch;
    return {static_cast<float>(x), static_cast<float>(y)};
}

void WebPage::hold(bool on) {
    if (on == held_) return;
    held_ = on;
    // The time held is not played as frames.
    last_ = -1;
}

void WebPage::touches(int type, const EmscriptenTouchEvent& e) {
    // While held, a finger may still lift (so none stays down), but nothing new starts.
    if (held_ && (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHMOVE))
        return;
    std::vector<ViewTouch> changed;
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (!t.isChanged) continue;
        Vec2 v = toView(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        changed.push_back({static_cast<int>(t.identifier), v.x, v.y});
    }
    if (changed.empty()) return;
    Director& d = engine_.director();
    switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
        d.touchesBegan(changed);
        break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
        d.touchesMoved(changed);
        break;
    case EMSCRIPTEN_EVENT_TOUCHEND:
        d.touchesEnded(changed);
        break;
    default:
        d.touchesCancelled(changed);
        break;
    }
}

void WebPage::mouse(int type, const EmscriptenMouseEvent& e) {
    Vec2 v = toView(static_cast<double>(e.clientX), static_cast<double>(e.clientY));
    ViewTouch t{0, v.x, v.y};
    Director& d = engine_.director();
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e.button == 0 && !mouseDown_ && !held_) {
        mouseDown_ = true;
        d.touchesBegan({&t, 1});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && mouseDown_ && !held_) {
        d.touchesMoved({&t, 1});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e.button == 0 && mouseDown_) {
        mouseDown_ = false;
        d.touchesEnded({&t, 1});
    }
}

EM_BOOL WebPage::onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    static_cast<WebPage*>(self)->touches(type, *e);
    return EM_TRUE; // no scrolling, zooming or emulated mouse events on the canvas
}

EM_BOOL WebPage::onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    static_cast<WebPage*>(self)->mouse(type, *e);
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebPage::onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    // Auto-repeat is ignored, so holding Escape counts as one back key. Other keys return EM_FALSE
    // and keep their browser meaning.
    if (e->repeat || std::strcmp(e->key, "Escape") != 0) return EM_FALSE;
    static_cast<WebPage*>(self)->back();
    return EM_TRUE;
}

void WebPage::back() {
    if (held_) return;
    engine_.director().backKey();
}

void WebPage::visibility(bool hidden) {
    // run() may already have reported the hidden state, so a repeated one must not send the engine
    // to the background twice.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    WebAudio::pageHidden(hidden);
    if (hidden) {
        // Copies what the folder holds at this moment; a WebStore flushed later by
        // enterBackground() starts its own copy.
        WebStore::persist();
        engine_.enterBackground();
    } else {
        // The time away is not played as frames.
        last_ = -1;
        engine_.enterForeground();
    }
}

EM_BOOL WebPage::onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebPage*>(self)->visibility(e->hidden);
    return EM_FALSE;
}

EM_BOOL WebPage::onContext(int type, const void* reserved, void* self) {
    auto* page = static_cast<WebPage*>(self);
    if (type == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST) {
        logf("WebPage: the WebGL context was lost; waiting for the browser to restore it");
        page->lost_ = true;
        if (page->renderer_) page->renderer_->forget();
        return EM_TRUE; // asks the browser to restore it
    }
    logf("WebPage: the WebGL context is back; restoring");
    emscripten_webgl_make_context_current(page->context_);
    // If the objects cannot be made again, lost_ stays true and drawing stays off, while the
    // engine goes on stepping. contextRestored_ runs in either case.
    page->lost_ = !(page->renderer_ && page->renderer_->restore());
    if (page->contextRestored_) page->contextRestored_();
    return EM_TRUE;
}

std::string WebPage::query(const std::string& what) const {
    Director& d = engine_.director();
    if (what == "screen") {
        std::string name;
        // The first child with a non-empty screen name wins; with no scene or no such child the
        // answer is an empty JSON string, not null.
        if (Scene* scene = d.runningScene())
            for (const auto& c : scene->children())
                if (!c->screenName().empty()) {
                    name = c->screenName();
                    break;
                }
        return Json(name).dump();
    }
    if (what == "time") return Json(engine_.time()).dump();
    if (what == "work") return Json::object().set("frames", workFrames_).set("ms", workMs_).dump();
    if (what == "dump") {
        Scene* scene = d.runningScene();
        return scene ? dumpTree(*scene).dump() : "null";
    }
    // substr(5) cuts off the five characters of "find:" and leaves the picture's name.
    if (what.starts_with("find:")) {
        Scene* scene = d.runningScene();
        const Node* n = scene ? findShown(*scene, what.substr(5)) : nullptr;
        if (!n) return "null";
        Size size = n->contentSize();
        Vec2 c = n->convertToWorldSpace({size.width / 2, size.height / 2});
        return Json::object().set("x", c.x).set("y", c.y).dump();
    }
    if (what == "view") {
        Json v = Json::object();
        v.set("frame", Json(Json::Array{Json(d.frameSize().width), Json(d.frameSize().height)}));
        v.set("design", Json(Json::Array{Json(d.winSize().width), Json(d.winSize().height)}));
        v.set("scale", d.viewScale());
        v.set("offset", Json(Json::Array{Json(d.viewOffset().x), Json(d.viewOffset().y)}));
        v.set("dpr", emscripten_get_device_pixel_ratio());
        v.set("drawn", !lost_ && renderer_ && renderer_->ok());
        return v.dump();
    }
    return "null";
}

} // namespace eng::web

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* habits_web_query(const char* what) {
    // Static so that the returned pointer outlives the call. It is valid until the next query, so
    // the caller must copy the text and must not free it.
    static std::string answer;
    eng::web::WebPage* page = eng::web::WebPage::current();
    answer = page ? page->query(what ? what : "") : "null";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void habits_web_advance(int frames) {
    if (eng::web::WebPage* page = eng::web::WebPage::current()) page->advance(frames);
}

EMSCRIPTEN_KEEPALIVE void habits_web_back() {
    if (eng::web::WebPage* page = eng::web::WebPage::current()) page->back();
}

} // extern "C"
