#pragma once
// The drawing backend's interface: one object per output (a window, an off-screen frame,
// a browser canvas). It draws the director's frame from the draw list and keeps its own
// textures, one per picture, in a TextureCache.

#include "engine/Geometry.h"
#include "engine/Picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace eng {

class Director;
class Engine;

// World points to the director's frame pixels (origin top-left, y down).
AffineTransform worldToFrame(const Director& director);

// A rectangle of whole pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};
// The design area in frame pixels, clamped to an output of `outW` x `outH`.
PixelRect designArea(const Director& director, int outW, int outH);

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Clears to black and draws the director's current frame (scene, then the fade), cut
    // to the design area. Does not present.
    virtual void drawFrame(Engine& engine) = 0;
    // Forgets every texture (the drawing context was lost); pictures are uploaded again
    // when next drawn.
    virtual void dropTextures() = 0;
    // Textures held now.
    virtual size_t textureCount() const = 0;
};

// Frames a texture nobody drew is kept before it is freed (10 s at 60 frames a second).
constexpr uint64_t kKeepUnusedTextureFrames = 600;

// A backend's textures by picture id. An entry is valid while its picture lives and keeps
// the version it was made from. `Texture` frees itself when destroyed (a unique_ptr with
// a deleter).
template <class Texture> class TextureCache {
  public:
    // The texture made for `pic`, or null when one must be made (first use, changed
    // pixels, a lost context). Marks it used in `frame`.
    Texture* find(const Picture& pic, uint64_t frame) {
        auto it = entries_.find(pic.id());
        if (it == entries_.end()) return nullptr;
        Entry& e = it->second;
        if (e.version != pic.version()) {
            entries_.erase(it);
            return nullptr;
        }
        e.lastUsed = frame;
        return &e.texture;
    }
    // Keeps `texture`, made from the current pixels of `pic`, which may then let go of its
    // own copy.
    Texture& store(const Picture& pic, Texture texture, uint64_t frame) {
        Entry e;
        e.owner = pic.weak_from_this();
        e.shared = !e.owner.expired();
        e.version = pic.version();
        e.lastUsed = frame;
        e.texture = std::move(texture);
        Entry& kept = entries_.insert_or_assign(pic.id(), std::move(e)).first->second;
        pic.releasePixels();
        return kept.texture;
    }
    // Frees the textures of pictures that are gone, those not drawn for more than
    // `keepFrames` frames, and those of pictures without an owner not drawn in `frame`.
    void sweep(uint64_t frame, uint64_t keepFrames = kKeepUnusedTextureFrames) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            const Entry& e = it->second;
            bool gone = e.shared ? e.owner.expired() : e.lastUsed < frame;
            if (gone || e.lastUsed + keepFrames < frame)
                it = entries_.erase(it);
            else
                ++it;
        }
    }
    void clear() { entries_.clear(); }
    template <class F> void forEach(F&& f) {
        for (auto& [id, e] : entries_)
            f(e.texture);
    }
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<const Picture> owner;
        bool shared = false; // the picture is owned by shared pointers (nearly always)
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        Texture texture{};
    };
    std::unordered_map<uint64_t, Entry> entries_; // by Picture::id()
};

} // namespace eng
