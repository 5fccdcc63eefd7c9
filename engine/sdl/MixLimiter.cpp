/*
 * Scales 16-bit samples back up by kHeadroom in place, frame by frame, under one gain shared by
 * all channels so the stereo balance holds. Gain and hold count persist between calls, so a block
 * boundary is inaudible; a trailing partial frame is left untouched.
 */
#include "engine/sdl/MixLimiter.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kReleaseSeconds = 0.15f, kHoldSeconds = 0.02f;
} // namespace

MixLimiter::MixLimiter(int rate, int channels)
    : channels_(std::max(channels, 1)),
      release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(rate, 1))))),
      holdFrames_(static_cast<int>(kHoldSeconds * static_cast<float>(rate))) {}

void MixLimiter::process(int16_t* samples, int count) {
    const int channels = channels_;
    const float toFloat = kHeadroom / 32768.0f;
    for (int f = 0; f + channels <= count; f += channels) {
        float peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(static_cast<float>(samples[f + c]) * toFloat));
        // Recovery comes before the peak test, so a step up can't push this frame over the
        // ceiling.
        if (holdLeft_ > 0)
            --holdLeft_;
        else
            gain_ += (1.0f - gain_) * release_;
        // A sample of 16384 gives peak 2.0, so gain falls to 0.445.
        if (peak * gain_ > kCeiling) {
            gain_ = kCeiling / peak;
            holdLeft_ = holdFrames_;
        }
        for (int c = 0; c < channels; ++c) {
            float y = static_cast<float>(samples[f + c]) * toFloat * gain_;
            samples[f + c] =
                static_cast<int16_t>(std::lround(std::clamp(y, -kCeiling, kCeiling) * 32767.0f));
        }
    }
}

} // namespace eng
