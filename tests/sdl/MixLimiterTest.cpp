// The mixer's output stage: several full-scale sounds mixed as SDL mixes them never reach
// full scale, a single sound passes at its own level, and the gain recovers after a peak.
// The peak alone proves little (the last clamp keeps it under the ceiling whatever the
// gain does): the shape is checked too, a loud tone comes out clean and the gain holds,
// then recovers over time.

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

// A sine at twice the ceiling (after the make-up gain), held for 1.5 s: in the steady part
// the limiter turns it down smoothly rather than clipping it. A gain that clipped at full
// scale instead of the ceiling, recovered at once or did not hold between the crests would
// flatten the crests: more distortion, and many samples pinned at the ceiling.
TEST(MixLimiter, ALoudToneIsTurnedDownNotClipped) {
    const double amplitude = 2 * eng::MixLimiter::kCeiling / eng::MixLimiter::kHeadroom;
    const int ceiling = static_cast<int>(std::lround(eng::MixLimiter::kCeiling * 32767));
    for (double hz : {60.0, 440.0}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        const int frames = static_cast<int>(1.5 * kRate);
        std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
        auto phase = [hz](int f) { return 2 * kPi * hz * f / kRate; };
        for (int f = 0; f < frames; ++f)
            s[2 * size_t(f)] = s[2 * size_t(f) + 1] =
                static_cast<int16_t>(std::lround(amplitude * std::sin(phase(f)) * 32767));
        eng::MixLimiter limiter(kRate, 2);
        for (size_t at = 0; at < s.size(); at += 2048)
            limiter.process(s.data() + at, static_cast<int>(std::min<size_t>(2048, s.size() - at)));

        // One second (a whole number of periods) after the attack: the tone's own part by
        // projection, the rest is distortion.
        const int from = kRate / 4, len = kRate;
        double a = 0, b = 0;
        for (int f = from; f < from + len; ++f) {
            a += s[2 * size_t(f)] * std::sin(phase(f));
            b += s[2 * size_t(f)] * std::cos(phase(f));
        }
        a *= 2.0 / len;
        b *= 2.0 / len;
        double tone = 0, rest = 0;
        int pinned = 0;
        for (int f = from; f < from + len; ++f) {
            const double x = s[2 * size_t(f)], y = a * std::sin(phase(f)) + b * std::cos(phase(f));
            tone += y * y;
            rest += (x - y) * (x - y);
            pinned += std::abs(s[2 * size_t(f)]) >= ceiling;
        }
        EXPECT_LT(std::sqrt(rest / tone), 0.01) << "distortion";
        EXPECT_LT(pinned, len / 20) << "samples at the ceiling";
        // Turned down to the ceiling, not below it.
        EXPECT_NEAR(std::hypot(a, b), ceiling, 0.02 * ceiling);
    }
}

// One frame at twice the ceiling, then silence: the gain drops to exactly what that frame
// needs, holds for a moment, then recovers with a time constant of about 0.15 s.
TEST(MixLimiter, AfterAPeakTheGainHoldsThenRecoversOverTime) {
    const float peak = 2 * eng::MixLimiter::kCeiling;
    const auto click = static_cast<int16_t>(std::lround(peak / eng::MixLimiter::kHeadroom * 32767));
    eng::MixLimiter limiter(kRate, 2);
    std::vector<int16_t> frame{click, click};
    limiter.process(frame.data(), 2);
    const float dropped = limiter.gain();
    EXPECT_NEAR(dropped, eng::MixLimiter::kCeiling / peak, 0.002);
    // Silence in blocks of 1 ms; the gain after each.
    std::vector<float> gain;
    std::vector<int16_t> silence(static_cast<size_t>(kRate / 1000) * 2, 0);
    for (int ms = 0; ms < 800; ++ms) {
        limiter.process(silence.data(), static_cast<int>(silence.size()));
        gain.push_back(limiter.gain());
    }
    EXPECT_FLOAT_EQ(gain[15], dropped) << "held 15 ms after the peak";
    EXPECT_GT(gain[30], dropped) << "recovering 30 ms after";
    // Hold (20 ms) plus one time constant: two thirds of the way back.
    const float third = 1 - (1 - dropped) / static_cast<float>(std::exp(1.0));
    EXPECT_NEAR(gain[170], third, 0.03);
    EXPECT_LT(gain[100], third) << "not back at once";
    EXPECT_GT(gain[799], 0.98f);
}

} // namespace
