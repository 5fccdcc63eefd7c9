#pragma once
// The desktop mixer's output stage. Every sound is mixed kHeadroom below its set volume, so
// the 16-bit sum has room for several loud sounds at once; this stage gives the level back
// and keeps every sample under kCeiling: the gain drops at once on a frame that would pass
// the ceiling, holds briefly, then recovers smoothly. Runs on the audio thread only.

#include <cstdint>

namespace eng {

class MixLimiter {
  public:
    static constexpr float kHeadroom = 4.0f; // sources are mixed at 1 / kHeadroom (-12 dB)
    static constexpr float kCeiling = 0.89f; // about -1 dBFS
    explicit MixLimiter(int rate = 44100, int channels = 2);

    // Interleaved 16-bit frames in place (`count` samples in all).
    void process(int16_t* samples, int count);
    // The gain applied to the last frame, on top of the make-up (1: not limiting).
    float gain() const { return gain_; }

  private:
    int channels_;
    float gain_ = 1.0f;
    float release_;  // per-frame step back towards 1
    int holdFrames_; // frames the gain holds after a peak
    int holdLeft_ = 0;
};

} // namespace eng
