#pragma once
// A trembling finger for the tests: around a point it means to hold, it wanders a few
// points a frame, quickly and unevenly, never further than `reach` design points away.
// Seeded, so a run is the same every time.

#include "app/Design.h"
#include "engine/Geometry.h"

#include <cmath>
#include <random>

class ShakyFinger {
  public:
    explicit ShakyFinger(float reach, unsigned seed = 26) : reach_(reach), rng_(seed) {}
    // The next frame's offset from the point held, in window points.
    eng::Vec2 next() {
        std::uniform_real_distribution<float> kick(-0.45f * reach_, 0.45f * reach_);
        offset_ = {0.6f * offset_.x + kick(rng_), 0.6f * offset_.y + kick(rng_)};
        const float d = std::hypot(offset_.x, offset_.y);
        if (d > reach_) offset_ = {offset_.x * reach_ / d, offset_.y * reach_ / d};
        return {offset_.x * app::designScaleX(), offset_.y * app::designScaleY()};
    }

  private:
    float reach_;
    std::mt19937 rng_;
    eng::Vec2 offset_;
};
