#pragma once
// The game's page: the WebGL canvas, the browser's input and lifecycle, and the frame
// loop on requestAnimationFrame.
//
// - The canvas (#canvas) follows its CSS size at the device pixel ratio, so it is sharp
//   on high-density screens; the director letter-boxes the design area in it.
// - Touches (several fingers, by id) and the mouse are the finger; Escape and the
//   browser's back gesture are the back key.
// - A hidden page is the background, a visible one the foreground; a lost WebGL context
//   is drawn again once the browser restores it, and `contextRestored` runs then.
// - Frames advance the virtual clock by the director's frame interval, as many as the
//   real time since the last one (at most a few per animation frame), except while the
//   page is held for a screen's files.
//
// One page per program; it lives until the page is closed.

#include "engine/Engine.h"
#include "engine/web/WebGlRenderer.h"

#include <emscripten/html5.h>

#include <functional>
#include <memory>
#include <string>

namespace eng::web {

class WebPage {
  public:
    WebPage(Engine& engine, std::function<void()> contextRestored);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Makes the WebGL context on #canvas and sizes the canvas. False (logged) without
    // WebGL; the game still runs, undrawn.
    bool open();
    // The canvas size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Hooks the browser's events and starts the frame loop; returns at once.
    void run();

    // What the page's script asks about the game, as JSON text: "screen" (the running
    // screen's name), "time" (the virtual seconds played), "dump" (the running scene's tree),
    // "view" (frame size, scale and letter-box offset, design size, device pixel ratio),
    // "find:PICTURE" (the world point at the centre of the first visible node showing PICTURE, or
    // null).
    std::string query(const std::string& what) const;
    // The back key, from the browser's back gesture.
    void back();
    // With a manual clock, frames advance only through advance() (tests that compare a
    // given frame); the page still draws on every animation frame.
    void setManualClock(bool on) { manual_ = on; }
    // Runs `frames` frames of the director's interval, then draws.
    void advance(int frames);
    // Held, the game stands still on its last frame (drawn, its clock stopped, new touches
    // ignored) while a screen's files are fetched; released, it goes on from there.
    void hold(bool on);
    bool held() const { return held_; }
    // The page lives for the program's life; the exported calls reach it here.
    static WebPage* current();

  private:
    void tick();
    void resize();
    void touches(int type, const EmscriptenTouchEvent& e);
    void mouse(int type, const EmscriptenMouseEvent& e);
    Vec2 toView(double clientX, double clientY) const;
    void visibility(bool hidden);
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL onContext(int type, const void* reserved, void* self);
    static void onFrame(void* self);

    Engine& engine_;
    std::function<void()> contextRestored_;
    std::unique_ptr<WebGlRenderer> renderer_;
    class EventLines;
    std::unique_ptr<EventLines> events_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    int width_ = 0, height_ = 0;
    bool lost_ = false, hidden_ = false, mouseDown_ = false, manual_ = false, held_ = false;
    double last_ = -1, pending_ = 0;
    // Time spent in the frame callback (update and drawing), for the frame-time benchmark.
    double workMs_ = 0;
    long workFrames_ = 0;
};

} // namespace eng::web
