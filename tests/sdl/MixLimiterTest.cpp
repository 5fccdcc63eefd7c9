// The mixer's output stage: several full-scale sounds mixed as SDL mixes them never reach
// full scale, a single sound passes at its own level, and the gain recovers after a peak.

#include "engine/sdl/MixLimiter.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// `seconds` of a full-scale stereo sound: a sine of `hz`, or a square when `square`.
std::vector<int16_t> fullScale(double hz, double seconds, bool square = false) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * kRate) * 2);
    for (size_t f = 0; f < s.size() / 2; ++f) {
        double v = std::sin(2 * kPi * hz * static_cast<double>(f) / kRate);
        if (square) v = v < 0 ? -1 : 1;
        s[2 * f] = s[2 * f + 1] = static_cast<int16_t>(std::lround(v * 32767));
    }
    return s;
}

// Adds `src` into `mix` the way SDL_mixer does, at the volume the mixer gives a source of
// full game volume.
void mixIn(std::vector<int16_t>& mix, const std::vector<int16_t>& src, int volume) {
    mix.resize(std::max(mix.size(), src.size()), 0);
    SDL_MixAudioFormat(reinterpret_cast<Uint8*>(mix.data()),
                       reinterpret_cast<const Uint8*>(src.data()), AUDIO_S16SYS,
                       static_cast<Uint32>(src.size() * sizeof(int16_t)), volume);
}

int peakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

const int kVolume = static_cast<int>(std::lround(MIX_MAX_VOLUME / eng::MixLimiter::kHeadroom));

TEST(MixLimiter, SeveralFullScaleSoundsAtOnceStayBelowFullScale) {
    std::vector<int16_t> mix;
    for (double hz : {110.0, 220.0, 330.0, 440.0, 880.0})
        mixIn(mix, fullScale(hz, 1.0), kVolume);
    mixIn(mix, fullScale(150.0, 1.0, true), kVolume);
    // Given back its level without the limiter, this mix would be far over full scale.
    ASSERT_GT(peakOf(mix) * eng::MixLimiter::kHeadroom, 3 * 32767.0);

    eng::MixLimiter limiter(kRate, 2);
    // In blocks, as the audio device asks for them.
    for (size_t at = 0; at < mix.size(); at += 2048)
        limiter.process(mix.data() + at, static_cast<int>(std::min<size_t>(2048, mix.size() - at)));
    EXPECT_LE(peakOf(mix), std::lround(eng::MixLimiter::kCeiling * 32767));
    EXPECT_GT(peakOf(mix), 0.8 * 32767) << "still loud, only held under the ceiling";
}

TEST(MixLimiter, AQuietSoundPassesAtItsLevelAndTheGainRecoversAfterAPeak) {
    const std::vector<int16_t> loud = fullScale(300.0, 0.3, true);
    std::vector<int16_t> quiet = fullScale(440.0, 1.0);
    for (int16_t& v : quiet)
        v = static_cast<int16_t>(v / 4); // -12 dBFS
    std::vector<int16_t> mix;
    mixIn(mix, quiet, kVolume);
    std::vector<int16_t> alone = mix;
    mixIn(mix, loud, kVolume);
    for (std::vector<int16_t>* buf : {&alone, &mix}) {
        eng::MixLimiter limiter(kRate, 2);
        limiter.process(buf->data(), static_cast<int>(buf->size()));
    }
    // Alone, the quiet sound comes out as it went in.
    EXPECT_NEAR(peakOf(alone), 32767 / 4, 32767 / 4 * 0.01);
    // Half a second after the loud sound ended, the quiet one is back at its level.
    const size_t after = static_cast<size_t>(0.8 * kRate) * 2;
    EXPECT_NEAR(peakOf(mix, after), peakOf(alone, after), peakOf(alone, after) * 0.02);
}

} // namespace
