#include "tools/loudness/Loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef HABITS_EBUR128
#include <ebur128.h>
#endif

namespace loudness {

namespace {

constexpr double kNegInf = -std::numeric_limits<double>::infinity();

#ifndef HABITS_EBUR128
constexpr double kPi = 3.14159265358979323846;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting, designed for `rate`: a high shelf of about +4 dB
// above 1.7 kHz (the head's effect) and a high pass near 38 Hz.
Biquad shelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / rate), vh = std::pow(10.0, gainDb / 20);
    const double vb = std::pow(vh, 0.4996667741545416), a0 = 1 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

Biquad highPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate), a0 = 1 + k / q + k * k;
    return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

double toLufs(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : kNegInf;
}

double integrated(const std::vector<float>& samples, int rate) {
    Biquad s = shelf(rate), h = highPass(rate);
    std::vector<double> sq(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        double y = h.run(s.run(samples[i]));
        sq[i] = y * y;
    }
    // Prefix sums give each block's mean square directly.
    std::vector<double> sum(sq.size() + 1, 0);
    for (size_t i = 0; i < sq.size(); ++i)
        sum[i + 1] = sum[i] + sq[i];
    const size_t block = static_cast<size_t>(0.4 * rate), step = static_cast<size_t>(0.1 * rate);
    std::vector<double> blocks;
    if (sq.size() < block) {
        if (!sq.empty()) blocks.push_back(sum.back() / static_cast<double>(sq.size()));
    } else {
        for (size_t at = 0; at + block <= sq.size(); at += step)
            blocks.push_back((sum[at + block] - sum[at]) / static_cast<double>(block));
    }
    auto gatedMean = [&](double gateLufs) {
        double total = 0;
        size_t n = 0;
        for (double z : blocks)
            if (toLufs(z) > gateLufs) {
                total += z;
                ++n;
            }
        return n ? total / static_cast<double>(n) : 0.0;
    };
    double ungated = gatedMean(-70);
    if (ungated <= 0) return kNegInf;
    return toLufs(gatedMean(toLufs(ungated) - 10));
}

// The highest absolute value of the signal sampled four times as densely: each in-between
// point from a Hann-windowed sinc over 16 neighbours on each side.
double truePeakLinear(const std::vector<float>& x) {
    constexpr int kTaps = 16, kPhases = 4;
    double taps[kPhases][2 * kTaps];
    for (int p = 1; p < kPhases; ++p)
        for (int t = 0; t < 2 * kTaps; ++t) {
            double d = (t - kTaps + 1) - static_cast<double>(p) / kPhases; // distance in samples
            double sinc = std::sin(kPi * d) / (kPi * d);
            double w = 0.5 + 0.5 * std::cos(kPi * d / kTaps);
            taps[p][t] = sinc * w;
        }
    double peak = 0;
    const long n = static_cast<long>(x.size());
    for (long i = 0; i < n; ++i) {
        peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
        for (int p = 1; p < kPhases; ++p) {
            double v = 0;
            for (int t = 0; t < 2 * kTaps; ++t) {
                long j = i + t - kTaps + 1;
                if (j >= 0 && j < n) v += taps[p][t] * x[j];
            }
            peak = std::max(peak, std::fabs(v));
        }
    }
    return peak;
}

#endif

// Gain per sample keeping every sample of `x` under `ceiling` (linear): each sample's
// own need, widened to the lowest within `radius` samples, then averaged over the same
// width, so the gain eases in and out around a peak and never exceeds what the peak needs.
std::vector<float> limiterGain(const std::vector<float>& x, double ceiling, size_t radius) {
    const size_t n = x.size();
    std::vector<double> need(n), low(n);
    for (size_t i = 0; i < n; ++i) {
        double a = std::fabs(x[i]);
        need[i] = a > ceiling ? ceiling / a : 1.0;
    }
    // A running minimum over [i - radius, i + radius] (monotonic queue).
    std::vector<size_t> q;
    size_t head = 0, next = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t hi = std::min(n - 1, i + radius);
        for (; next <= hi; ++next) {
            while (q.size() > head && need[q.back()] >= need[next])
                q.pop_back();
            q.push_back(next);
        }
        while (q[head] + radius < i)
            ++head;
        low[i] = need[q[head]];
    }
    std::vector<double> sum(n + 1, 0);
    for (size_t i = 0; i < n; ++i)
        sum[i + 1] = sum[i] + low[i];
    std::vector<float> g(n);
    for (size_t i = 0; i < n; ++i) {
        size_t a = i >= radius ? i - radius : 0, b = std::min(n, i + radius + 1);
        g[i] = static_cast<float>((sum[b] - sum[a]) / static_cast<double>(b - a));
    }
    return g;
}

} // namespace

Reading normalise(std::vector<float>& samples, int rate, double targetLufs, double ceilingDbtp) {
    const std::vector<float> original = samples;
    Reading r = measure(samples, rate);
    if (!std::isfinite(r.lufs)) return r;
    // Samples are kept a little further under the ceiling: the peaks between them overshoot.
    const double ceiling = std::pow(10.0, (ceilingDbtp - 0.5) / 20);
    const size_t radius = static_cast<size_t>(0.005 * rate);
    double gainDb = targetLufs - r.lufs;
    for (int round = 0; round < 6; ++round) {
        const float g = static_cast<float>(std::pow(10.0, gainDb / 20));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = original[i] * g;
        std::vector<float> lim = limiterGain(samples, ceiling, radius);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] *= lim[i];
        r = measure(samples, rate);
        if (std::fabs(targetLufs - r.lufs) < 0.1 || !std::isfinite(r.lufs)) break;
        gainDb += targetLufs - r.lufs;
    }
    return r;
}

#ifdef HABITS_EBUR128
// libebur128, the reference meter. A sound shorter than one 400 ms block has no gated
// block there: it is measured as one block of its own length (the window of its length).
Reading measure(const std::vector<float>& samples, int rate) {
    rate = std::max(rate, 1);
    if (samples.empty()) return {kNegInf, kNegInf};
    const unsigned long ms = std::max(
        1ul, static_cast<unsigned long>(1000.0 * static_cast<double>(samples.size()) / rate));
    ebur128_state* st =
        ebur128_init(1, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!st) return {kNegInf, kNegInf};
    ebur128_set_max_window(st, std::max(ms, 400ul));
    ebur128_add_frames_float(st, samples.data(), samples.size());
    double lufs = kNegInf, peak = 0;
    if (static_cast<double>(samples.size()) >= 0.4 * rate) {
        if (ebur128_loudness_global(st, &lufs) != EBUR128_SUCCESS) lufs = kNegInf;
    } else if (ebur128_loudness_window(st, ms, &lufs) != EBUR128_SUCCESS) {
        lufs = kNegInf;
    }
    if (ebur128_true_peak(st, 0, &peak) != EBUR128_SUCCESS) peak = 0;
    ebur128_destroy(&st);
    if (!std::isfinite(lufs) || lufs < -70) lufs = kNegInf;
    return {lufs, peak > 0 ? 20 * std::log10(peak) : kNegInf};
}
#else
// Where the target has no libebur128 (the cross builds' tests): the same measure,
// written out; it agrees with the library within 0.005 LU on every generated sound, and
// within 0.03 dB of true peak on all but two noisy ones, where it reads up to 0.4 dB higher.
Reading measure(const std::vector<float>& samples, int rate) {
    double tp = truePeakLinear(samples);
    return {integrated(samples, std::max(rate, 1)), tp > 0 ? 20 * std::log10(tp) : kNegInf};
}
#endif

} // namespace loudness
