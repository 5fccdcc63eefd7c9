/*
 * Turns a held key or mouse button into a timed confirmation and paints its progress over the
 * frame. Input calls only set or clear the two hold flags or close the prompt; update() converts
 * the flags into held and idle time, and both draw() versions read the held time as the filled
 * part of the bar. The layout is computed afresh from the output size, so a hit test with
 * barRect() matches the painted bar when given the same size.
 */
#include "desktop/LeavePrompt.h"

#include "engine/Engine.h"
#include "engine/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace desktop {

namespace {

// The panel in output pixels: centred, at most 600 x 260, never wider than 90 %.
SDL_Rect panelRect(int w, int h) {
    // A 1024 x 768 output gives 600 x 260 at (212, 254); 160 x 120 gives 144 x 108 at (8, 6).
    int pw = std::min(600, w * 9 / 10), ph = std::min(260, h * 9 / 10);
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

} // namespace

LeavePrompt::~LeavePrompt() {
    if (words_) SDL_FreeSurface(words_);
}

bool LeavePrompt::loadWords(const std::string& path) {
    // The old words go first, and the pointer is cleared, so a failed load leaves a prompt without
    // words and nothing to free twice.
    if (words_) SDL_FreeSurface(words_);
    words_ = nullptr;
    eng::Image img;
    if (path.empty() || !eng::decodePng(path, img)) {
        eng::logf("littlehabits: no picture %s; the leave prompt shows its bar only", kWords);
        return false;
    }
    words_ = SDL_CreateRGBSurfaceWithFormat(0, img.width, img.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!words_) {
        eng::logf("littlehabits: cannot keep the leave prompt's words: %s", SDL_GetError());
        return false;
    }
    // Copied row by row because the surface's pitch may exceed width * 4, while the decoded rows
    // are packed.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(static_cast<uint8_t*>(words_->pixels) + y * words_->pitch,
                    &img.rgba[static_cast<size_t>(y) * img.width * 4],
                    static_cast<size_t>(img.width) * 4);
    SDL_SetSurfaceBlendMode(words_, SDL_BLENDMODE_BLEND);
    return true;
}

void LeavePrompt::open() {
    if (!open_)
        eng::logf("littlehabits: to leave, hold Escape (or the mouse button on the bar) for "
                  "%.0f seconds; a tap elsewhere goes back to the game",
                  kHoldSeconds);
    open_ = true;
    // Holds are forgotten here, so a key press that opens the prompt counts only if escapeDown()
    // follows open().
    holdingKey_ = holdingBar_ = false;
    held_ = idle_ = 0;
}

void LeavePrompt::close() {
    if (open_) eng::logf("littlehabits: staying in the game");
    open_ = false;
    holdingKey_ = holdingBar_ = false;
    held_ = idle_ = 0;
}

void LeavePrompt::escapeUp() {
    // The held time stays until update() sees neither flag set; a bar press still down keeps the
    // hold running.
    holdingKey_ = false;
}

void LeavePrompt::pressDown(bool onBar) {
    if (onBar)
        holdingBar_ = true;
    else
        close();
}

void LeavePrompt::pressUp() {
    holdingBar_ = false;
}

bool LeavePrompt::update(double dt) {
    if (!open_) return false;
    if (holdingKey_ || holdingBar_) {
        idle_ = 0;
        held_ += dt;
        // The tolerance absorbs rounding in the summed steps: at 1/60 s a frame, the 120th
        // completes the hold.
        if (held_ + 1e-9 >= kHoldSeconds) {
            // close() is not used here, as it would log that the game goes on.
            open_ = false;
            holdingKey_ = holdingBar_ = false;
            return true;
        }
        return false;
    }
    // Letting go starts the hold over.
    held_ = 0;
    idle_ += dt;
    if (idle_ + 1e-9 >= kCloseAfterSeconds) close();
    return false;
}

SDL_Rect LeavePrompt::barRect(int w, int h) {
    SDL_Rect p = panelRect(w, h);
    // For the 600 x 260 panel at (212, 254) the bar is 480 x 52 at (272, 436).
    int bh = std::max(12, p.h / 5);
    return {p.x + p.w / 10, p.y + p.h - bh - p.h / 10, p.w * 8 / 10, bh};
}

SDL_Rect LeavePrompt::wordsRect(int w, int h) const {
    SDL_Rect panel = panelRect(w, h), bar = barRect(w, h);
    if (!words_) return {0, 0, 0, 0};
    int room = bar.y - panel.y - panel.h / 10;
    // Words shrink to fit but never grow: 960 x 200 in a 480 x 156 space gives k = 0.5, so 480 x
    // 100.
    float k = std::min({1.0f, static_cast<float>(bar.w) / std::max(1, words_->w),
                        static_cast<float>(room) / std::max(1, words_->h)});
    int ww = static_cast<int>(words_->w * k), wh = static_cast<int>(words_->h * k);
    return {panel.x + (panel.w - ww) / 2, panel.y + panel.h / 20 + (room - wh) / 2, ww, wh};
}

void LeavePrompt::draw(SDL_Surface* target) const {
    if (!open_ || !target) return;
    // The dimming is a translucent pixel stretched over the frame.
    SDL_Surface* shade = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    // SDL_FillRect overwrites without blending, so the shade has to be blitted.
    if (shade) {
        *static_cast<uint32_t*>(shade->pixels) = SDL_MapRGBA(shade->format, 0, 0, 0, 150);
        SDL_SetSurfaceBlendMode(shade, SDL_BLENDMODE_BLEND);
        SDL_BlitScaled(shade, nullptr, target, nullptr);
        SDL_FreeSurface(shade);
    }
    const int w = target->w, h = target->h;
    auto fill = [&](SDL_Rect r, Uint8 cr, Uint8 cg, Uint8 cb) {
        SDL_FillRect(target, &r, SDL_MapRGB(target->format, cr, cg, cb));
    };
    SDL_Rect panel = panelRect(w, h), bar = barRect(w, h);
    // The larger rectangle must come before the panel, which leaves a 3-pixel border showing.
    fill({panel.x - 3, panel.y - 3, panel.w + 6, panel.h + 6}, 60, 40, 30);
    fill(panel, 255, 248, 231);
    if (words_) {
        SDL_Rect dst = wordsRect(w, h);
        SDL_BlitScaled(words_, nullptr, target, &dst);
    }
    fill({bar.x - 2, bar.y - 2, bar.w + 4, bar.h + 4}, 60, 40, 30);
    fill(bar, 190, 180, 170);
    SDL_Rect done = bar;
    // The last step can carry the held time past the limit, hence the clamp; 0.5 s held fills 120
    // of 480 pixels.
    done.w = static_cast<int>(std::lround(bar.w * std::clamp(progress(), 0.0, 1.0)));
    if (done.w > 0) fill(done, 231, 76, 60);
}

void LeavePrompt::draw(SDL_Renderer* renderer) const {
    if (!open_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    // Blending must be on for alpha 150 to dim the frame; the later fills use alpha 255 and stay
    // opaque.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 150);
    SDL_RenderFillRect(renderer, nullptr);
    SDL_Rect panel = panelRect(w, h), bar = barRect(w, h);
    SDL_SetRenderDrawColor(renderer, 255, 248, 231, 255);
    SDL_RenderFillRect(renderer, &panel);
    if (words_) {
        // Only while the prompt is open: a texture made for this frame.
        if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, words_)) {
            SDL_Rect dst = wordsRect(w, h);
            SDL_RenderCopy(renderer, t, nullptr, &dst);
            SDL_DestroyTexture(t);
        }
    }
    SDL_SetRenderDrawColor(renderer, 190, 180, 170, 255);
    SDL_RenderFillRect(renderer, &bar);
    SDL_Rect done = bar;
    done.w = static_cast<int>(std::lround(bar.w * std::clamp(progress(), 0.0, 1.0)));
    SDL_SetRenderDrawColor(renderer, 231, 76, 60, 255);
    if (done.w > 0) SDL_RenderFillRect(renderer, &done);
    SDL_SetRenderDrawColor(renderer, 60, 40, 30, 255);
    SDL_RenderDrawRect(renderer, &bar);
    SDL_RenderDrawRect(renderer, &panel);
}

} // namespace desktop
