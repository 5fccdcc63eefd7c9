#include "engine/Easing.h"

#include <cmath>

namespace eng::easing {

namespace {
constexpr float kBack = 1.70158f;            // classic back overshoot (about 10%)
constexpr float kBackInOut = kBack * 1.525f; // the same overshoot spread over half the time
} // namespace

// Every curve maps 0 to 0 and 1 to 1 exactly; between, it may leave [0, 1] (back).

// Straight line.
float linear(float t) {
    return t;
}

// Power curve t^rate: starts slowly, ends fast.
float in(float t, float rate) {
    return t <= 0 ? 0 : t >= 1 ? 1 : std::pow(t, rate);
}

// Root curve t^(1/rate): starts fast, ends slowly.
float out(float t, float rate) {
    return t <= 0 ? 0 : t >= 1 ? 1 : std::pow(t, rate != 0 ? 1 / rate : 1);
}

// Slow at both ends: power curve up to the middle, mirrored after it.
float inOut(float t, float rate) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
}

// Dips below 0 (backs up) before heading to 1.
float backIn(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t * t * ((kBack + 1) * t - kBack);
}

// Shoots past 1, then settles back on it.
float backOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}

// Backs up in the first half, overshoots in the second.
float backInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((kBackInOut + 1) * t - kBackInOut));
    t -= 2;
    return 0.5f * (t * t * ((kBackInOut + 1) * t + kBackInOut)) + 1;
}

// Falls onto 1 and bounces three times, each lower.
float bounceOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

// Bounces near 0 (growing), then leaps to 1: bounceOut reversed in time.
float bounceIn(float t) {
    return t <= 0 ? 0 : t >= 1 ? 1 : 1 - bounceOut(1 - t);
}

// bounceIn over the first half, bounceOut over the second.
float bounceInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5f ? 0.5f * bounceIn(2 * t) : 0.5f * bounceOut(2 * t - 1) + 0.5f;
}

} // namespace eng::easing
