// A frame drawn the plain way with SDL alone, as a newcomer to SDL would: no engine code.
// Reads the quads that bench_render wrote (raw RGBA pictures, one line per quad), draws
// them with SDL's software renderer into an RGBA surface, one SDL_RenderCopyEx per quad,
// and prints the p50 and p99 frame time in milliseconds.
//
//   bench_naive_sdl DIR WIDTH HEIGHT FRAMES

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// `cx` and `cy` are the quad's centre, not its corner. The defaults serve only until a line has
// been read.
struct Quad {
    int pic = 0, additive = 0;
    float r = 1, g = 1, b = 1, a = 1, cx = 0, cy = 0, w = 0, h = 0, angle = 0;
    int flipV = 0;
};

// The file holds two 32-bit integers, width and height, then width * height * 4 bytes of pixels. A
// missing file, a short header or a size below 1 gives nullptr. The caller destroys the texture.
SDL_Texture* load(SDL_Renderer* r, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    int32_t size[2] = {0, 0};
    in.read(reinterpret_cast<char*>(size), sizeof size);
    if (!in || size[0] <= 0 || size[1] <= 0) return nullptr;
    std::vector<char> px(static_cast<size_t>(size[0]) * size[1] * 4);
    in.read(px.data(), static_cast<std::streamsize>(px.size()));
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size[0], size[1]);
    if (t) {
        SDL_UpdateTexture(t, nullptr, px.data(), size[0] * 4);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_naive_sdl DIR WIDTH HEIGHT FRAMES\n");
        return 2;
    }
    std::string dir = argv[1];
    // At least one timed frame is kept, because `at` below needs a non-empty `ms`.
    int w = std::atoi(argv[2]), h = std::atoi(argv[3]), frames = std::max(1, std::atoi(argv[4]));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        std::fprintf(stderr, "bench_naive_sdl: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Quad> quads;
    std::ifstream list(dir + "/quads.txt");
    for (Quad q; list >> q.pic >> q.additive >> q.r >> q.g >> q.b >> q.a >> q.cx >> q.cy >> q.w >>
                 q.h >> q.angle >> q.flipV;)
        quads.push_back(q);
    std::vector<SDL_Texture*> textures;
    for (const Quad& q : quads) {
        // Loads every picture up to the highest number used, so that the index equals the picture
        // number. A failed load stays in the list as nullptr to keep the later ones in place.
        while (static_cast<int>(textures.size()) <= q.pic)
            textures.push_back(load(r, dir + "/pic" + std::to_string(textures.size()) + ".rgba"));
    }
    auto channel = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    std::vector<double> ms;
    // Two extra rounds run, so exactly `frames` times are recorded.
    for (int f = 0; f < frames + 2; ++f) {
        auto t0 = std::chrono::steady_clock::now();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Quad& q : quads) {
            SDL_Texture* t = textures[static_cast<size_t>(q.pic)];
            if (!t) continue;
            // Blend mode and tint belong to the texture, not to the copy. Quads may share a
            // texture, so they are set again for each quad.
            SDL_SetTextureBlendMode(t, q.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(t, channel(q.r), channel(q.g), channel(q.b));
            SDL_SetTextureAlphaMod(t, channel(q.a));
            // From centre to top left corner: cx 100 and w 40 give x 80.
            SDL_FRect dst{q.cx - q.w / 2, q.cy - q.h / 2, q.w, q.h};
            SDL_RenderCopyExF(r, t, nullptr, &dst, q.angle, nullptr,
                              q.flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        }
        // SDL may queue the copies until the present, so the clock is read after it.
        SDL_RenderPresent(r);
        double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count();
        if (f >= 2) ms.push_back(d); // the first two frames warm the caches
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        // Nearest rank: with 10 times, 0.5 picks index 4 and 0.99 picks index 9.
        size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(ms.size()))) - 1;
        return ms[std::min(i, ms.size() - 1)];
    };
    std::printf("%.3f %.3f\n", at(0.5), at(0.99));
    // Textures belong to the renderer, and the renderer draws into the surface, so they are
    // released in that order.
    for (SDL_Texture* t : textures)
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    return 0;
}
