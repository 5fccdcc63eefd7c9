#include "desktop/GameWindow.h"

#include "app/AppDelegate.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace desktop {

bool openWindow(const desktop::Options& o, Window& w) {
    // The window's surface is plain memory; SDL would otherwise back it with a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "littlehabits: no display (%s)\n", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) {
        std::fprintf(stderr, "littlehabits: the %s video driver shows nothing; no window\n",
                     driver);
        return false;
    }
    w.window = SDL_CreateWindow("Little Habits", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                o.width, o.height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!w.window) {
        std::fprintf(stderr, "littlehabits: cannot open a window (%s)\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(w.window, 160, 120);
    auto soft = std::make_unique<eng::PixmanRenderer>();
    // A new screen is shown once the worker has decoded its pictures, so no frame in the
    // window waits for a decoder (at most a third of a second).
    soft->waitForNewScenes(20);
    w.drawer = std::move(soft);
    if (w.attachSurface()) return true;
    w.drawer.reset();
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        std::fprintf(stderr, "littlehabits: cannot draw in the window (%s)\n", SDL_GetError());
        return false;
    }
    w.drawer = std::make_unique<eng::SdlRenderer>(w.renderer);
    return true;
}

namespace {

// A mouse point in window pixels as a touch in frame pixels.
eng::ViewTouch toView(const Window& w, const eng::Director& director, int x, int y) {
    int ww = 1, wh = 1, rw = 1, rh = 1;
    SDL_GetWindowSize(w.window, &ww, &wh);
    w.outputSize(rw, rh);
    eng::Vec2 p = desktop::windowToFrame(director.letterbox(), {float(ww), float(wh)},
                                         {float(rw), float(rh)}, {float(x), float(y)});
    return {0, p.x, p.y};
}

// The director draws into and reads touches from the window's current pixel size.
void followWindowSize(const Window& w, eng::Director& director) {
    int rw = 0, rh = 0;
    w.outputSize(rw, rh);
    if (rw <= 0 || rh <= 0) return;
    eng::Size frame{static_cast<float>(rw), static_cast<float>(rh)};
    if (frame != director.frameSize()) director.setFrameSize(frame);
}

bool isBackKey(SDL_Scancode key) {
    return key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_BACKSPACE ||
           key == SDL_SCANCODE_AC_BACK;
}

// Whether a mouse point (window pixels) is on the leave prompt's bar (output pixels).
bool onPromptBar(const Window& w, int x, int y) {
    int ww = 1, wh = 1, rw = 1, rh = 1;
    SDL_GetWindowSize(w.window, &ww, &wh);
    w.outputSize(rw, rh);
    SDL_Point p{x * rw / std::max(1, ww), y * rh / std::max(1, wh)};
    SDL_Rect bar = desktop::LeavePrompt::barRect(rw, rh);
    return SDL_PointInRect(&p, &bar) == SDL_TRUE;
}

// Full screen on the window's display, and back to the window it was: the window loses its
// border and is moved and sized over the whole display. (SDL's own full-screen state only
// asks the window manager to do so; without one, under a bare X server, the window kept its
// size and the picture, drawn for the screen, was cut to the old window.)
void toggleFullScreen(SDL_Window* window) {
    static SDL_Rect windowed{0, 0, 0, 0};
    static bool full = false;
    SDL_Rect target{0, 0, 0, 0};
    if (!full) {
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &target) != 0) {
            eng::logf("littlehabits: cannot switch full screen: %s", SDL_GetError());
            return;
        }
    } else {
        target = windowed;
    }
    if (target.w <= 0 || target.h <= 0) return;
    full = !full;
    SDL_SetWindowBordered(window, full ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowPosition(window, target.x, target.y);
    SDL_SetWindowSize(window, target.w, target.h);
    SDL_RaiseWindow(window);
}

} // namespace

void WindowInput::goBackground(eng::Engine& engine) {
    if (!background) {
        background = true;
        engine.enterBackground();
    }
}

void WindowInput::goForeground(eng::Engine& engine) {
    if (background) {
        background = false;
        engine.enterForeground();
    }
}

void handleWindowEvent(const SDL_Event& ev, Window& w, eng::Engine& engine, LeavePrompt& prompt,
                       int fw, int fh, WindowInput& in) {
    eng::Director& d = engine.director();
    switch (ev.type) {
    case SDL_QUIT:
        in.quit = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button != SDL_BUTTON_LEFT || in.pressed || in.promptPress) break;
        if (prompt.isOpen()) {
            in.promptPress = true;
            prompt.pressDown(onPromptBar(w, ev.button.x, ev.button.y));
            break;
        }
        {
            in.pressed = true;
            eng::ViewTouch t = toView(w, d, ev.button.x, ev.button.y);
            d.touchesBegan({&t, 1});
        }
        break;
    case SDL_MOUSEMOTION:
        if (in.pressed) {
            eng::ViewTouch t = toView(w, d, ev.motion.x, ev.motion.y);
            d.touchesMoved({&t, 1});
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT && in.promptPress) {
            in.promptPress = false;
            prompt.pressUp();
        } else if (ev.button.button == SDL_BUTTON_LEFT && in.pressed) {
            in.pressed = false;
            eng::ViewTouch t = toView(w, d, ev.button.x, ev.button.y);
            d.touchesEnded({&t, 1});
        }
        break;
    case SDL_KEYDOWN:
        if (ev.key.repeat) break;
        if (isBackKey(ev.key.keysym.scancode)) {
            if (!prompt.isOpen()) d.backKey();
            // The press that opened the prompt counts when it is held on.
            if (prompt.isOpen()) {
                prompt.escapeDown();
                if (in.pressed) {
                    in.pressed = false;
                    eng::ViewTouch t{0, 0, 0};
                    d.touchesCancelled({&t, 1});
                }
            }
        } else if (ev.key.keysym.scancode == SDL_SCANCODE_F11) {
            toggleFullScreen(w.window);
        }
        break;
    case SDL_KEYUP:
        if (isBackKey(ev.key.keysym.scancode)) prompt.escapeUp();
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            followWindowSize(w, d);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            in.hadFocus = true;
            in.goForeground(engine);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            prompt.escapeUp();
            prompt.pressUp();
            in.promptPress = false;
            // Some window systems never give focus at all; only a window that had it
            // goes to the background when it loses it.
            if (in.hadFocus) in.goBackground(engine);
            if (in.pressed) {
                in.pressed = false;
                eng::ViewTouch t{0, 0, 0};
                d.touchesCancelled({&t, 1});
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            in.goBackground(engine);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            in.goForeground(engine);
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The drawing context is gone: textures are uploaded again, and the game is
        // told as the phone's host tells it.
        eng::logf("littlehabits: drawing context lost; restoring");
        w.drawer->dropTextures();
        app::nativeInit(engine, fw, fh);
        break;
    default:
        break;
    }
}

} // namespace desktop
