#pragma once
// The desktop program's window: what draws into it, and its events (mouse, keys, focus,
// size, a lost drawing context) turned into the game's touches, back key and lifecycle.

#include "desktop/Desktop.h"
#include "desktop/LeavePrompt.h"
#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>

#include <memory>

namespace desktop {

// The window and what draws into it: the pixman renderer straight into the window's
// surface (no GL driver is loaded), or an SDL renderer where the surface's pixels are
// not 32-bit x8r8g8b8.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // the window's, owned by SDL
    void* pixels = nullptr;
    std::unique_ptr<eng::Renderer> drawer;
    ~Window() {
        drawer.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    // Drawing pixels (they differ from window points on high-density screens).
    void outputSize(int& w, int& h) const {
        if (renderer)
            SDL_GetRendererOutputSize(renderer, &w, &h);
        else
            SDL_GetWindowSizeInPixels(window, &w, &h);
    }
    // Points the pixman renderer at the window's current surface (a new one after a
    // resize). False when the surface cannot take it.
    bool attachSurface() {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s) return false;
        auto* soft = static_cast<eng::PixmanRenderer*>(drawer.get());
        if (s == surface && soft->width() == s->w && soft->height() == s->h && pixels == s->pixels)
            return true;
        if (s->format->BytesPerPixel != 4 || s->format->Rmask != 0xff0000 ||
            s->format->Gmask != 0xff00 || s->format->Bmask != 0xff)
            return false;
        if (!soft->setTarget(static_cast<uint32_t*>(s->pixels), s->w, s->h, s->pitch)) return false;
        surface = s;
        pixels = s->pixels;
        return true;
    }
    // The frame, and the leave prompt over it when it is open. False when nothing new is
    // shown: a new scene waits for its pictures, the previous frame stands.
    bool draw(eng::Engine& engine, const desktop::LeavePrompt& prompt) {
        if (!renderer && !attachSurface()) return false;
        // The frame is the window's size as it is now, whether or not a window manager told
        // of the change (full screen under a bare X server sends no resize).
        int fw = 0, fh = 0;
        if (renderer) {
            outputSize(fw, fh);
        } else {
            fw = surface->w;
            fh = surface->h;
        }
        const eng::Size frame{static_cast<float>(fw), static_cast<float>(fh)};
        if (fw > 0 && fh > 0 && frame != engine.director().frameSize())
            engine.director().setFrameSize(frame);
        drawer->drawFrame(engine);
        if (!renderer && static_cast<eng::PixmanRenderer*>(drawer.get())->lastFrameHeld())
            return false;
        if (renderer) {
            prompt.draw(renderer);
            SDL_RenderPresent(renderer);
        } else {
            prompt.draw(surface);
            SDL_UpdateWindowSurface(window);
        }
        return true;
    }
};

// Opens the window and its drawer; false (with a line on stderr) where there is no display.
bool openWindow(const desktop::Options& o, Window& w);

// What the window's events leave behind from one event to the next.
struct WindowInput {
    bool quit = false;
    bool pressed = false, promptPress = false, background = false, hadFocus = false;
    void goBackground(eng::Engine& engine);
    void goForeground(eng::Engine& engine);
};

// One window event: a mouse press is a touch (or the leave prompt's, while it is open),
// the back keys are the phone's back key, focus and minimising are the lifecycle. After a
// lost drawing context the game is started again at the frame size `fw` x `fh`.
void handleWindowEvent(const SDL_Event& ev, Window& w, eng::Engine& engine, LeavePrompt& prompt,
                       int fw, int fh, WindowInput& in);

} // namespace desktop
