// The backends' texture cache: one texture per picture while the picture lives, made again
// when its pixels change, freed by frames unused, and never found by a new picture.

#include "engine/Renderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A texture that counts how many of its kind are alive.
struct Counted {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() { --*alive_; }
    int* alive_;
};
using CountedPtr = std::unique_ptr<Counted>;

TEST(TextureCache, KeepsOneTexturePerLivePictureAndFreesByFrames) {
    int alive = 0;
    eng::TextureCache<CountedPtr> cache;
    auto pic = std::make_shared<eng::Picture>("a", 4, 4);
    EXPECT_EQ(cache.find(*pic, 1), nullptr);
    cache.store(*pic, std::make_unique<Counted>(&alive), 1);
    EXPECT_NE(cache.find(*pic, 2), nullptr);

    // Changed pixels: the old texture is not found again and goes.
    pic->touch();
    EXPECT_EQ(cache.find(*pic, 3), nullptr);
    EXPECT_EQ(alive, 0);
    cache.store(*pic, std::make_unique<Counted>(&alive), 3);

    // Unused for the keeping time: kept up to it, freed after it.
    cache.sweep(3 + eng::kKeepUnusedTextureFrames);
    EXPECT_EQ(cache.size(), 1u);
    cache.sweep(4 + eng::kKeepUnusedTextureFrames);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(alive, 0);
}

TEST(TextureCache, APictureThatIsGoneTakesItsTextureAtTheNextSweep) {
    int alive = 0;
    eng::TextureCache<CountedPtr> cache;
    auto pic = std::make_shared<eng::Picture>("a", 4, 4);
    cache.store(*pic, std::make_unique<Counted>(&alive), 1);
    pic.reset();
    cache.sweep(1);
    EXPECT_EQ(alive, 0);
    // A new picture, even where the old one lived, starts without a texture.
    auto next = std::make_shared<eng::Picture>("b", 4, 4);
    EXPECT_EQ(cache.find(*next, 2), nullptr);
}

} // namespace
