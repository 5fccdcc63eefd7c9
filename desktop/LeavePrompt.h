#pragma once
// The desktop's answer when the game asks the host to leave (the back key on the title
// screen): a prompt over the game that leaves only after Escape, or the mouse button on
// its bar, has been held for two seconds; a tap anywhere else, or waiting, closes it and
// the game goes on. A child tapping about does not get out by accident.
//
// The logic runs on the frames the desktop loop passes in; draw() paints it over the
// frame, into the window's surface or with its SDL renderer.

#include "engine/Geometry.h"

#include <SDL.h>

#include <string>

namespace desktop {

class LeavePrompt {
  public:
    static constexpr double kHoldSeconds = 2.0;
    static constexpr double kCloseAfterSeconds = 10.0;
    // The generated picture of the prompt's words.
    static constexpr const char* kWords = "Desktop_leave.png";

    LeavePrompt() = default;
    ~LeavePrompt();
    LeavePrompt(const LeavePrompt&) = delete;
    LeavePrompt& operator=(const LeavePrompt&) = delete;

    bool isOpen() const { return open_; }
    // Shows the prompt (again: starts over).
    void open();
    void close();

    // Input while open; every press and key goes to the prompt, not to the game.
    void escapeDown() { holdingKey_ = true; }
    void escapeUp();
    // A press at a point of the window; `onBar` when it is on the prompt's bar.
    void pressDown(bool onBar);
    void pressUp();

    // Advances the prompt by `dt` seconds; true once the hold is complete (leave now).
    bool update(double dt);
    // 0..1: how much of the hold is done.
    double progress() const { return held_ / kHoldSeconds; }

    // The bar in window pixels, for a window of `w` x `h`.
    static SDL_Rect barRect(int w, int h);
    // Loads the words from the PNG at `path` (without them the panel and bar are drawn
    // alone); false, logged, if it cannot.
    bool loadWords(const std::string& path);
    // Dims the frame and draws the panel, its words and the bar over it.
    void draw(SDL_Surface* target) const;
    void draw(SDL_Renderer* renderer) const;

  private:
    SDL_Rect wordsRect(int w, int h) const;
    bool open_ = false;
    bool holdingKey_ = false, holdingBar_ = false;
    double held_ = 0, idle_ = 0;
    SDL_Surface* words_ = nullptr;
};

} // namespace desktop
