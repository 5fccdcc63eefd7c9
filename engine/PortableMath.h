#pragma once
// Float sine, cosine, arc tangent and exponential that give the same bits on every target.
//
// The C libraries differ in their last bits (glibc against emscripten's musl-based libm),
// and a physics step feeds every such bit back into the next one, so a world stepped on
// the web drifts away from the same world on a phone. These use only float additions,
// multiplications, divisions and conversions (and floor and ldexp, which are exact), which
// IEEE 754 rounds the same everywhere as long as the compiler fuses nothing (the tree
// builds with -ffp-contract=off).
//
// Accuracy, measured against double precision: sine and cosine within 1.6 float ulps (an
// absolute 8e-8 near their zeros) for angles up to 10^4 radians, where the three-part range
// reduction holds; at 10^5 radians an absolute 1e-6. Arc tangent within 3.1 ulps, the
// exponential within 1 ulp. Beyond 10^7 radians a float angle has no fraction left; sine
// and cosine return 0 and 1 there rather than noise.

#include <cmath>
#include <cstdint>

namespace eng {

namespace portable_detail {

constexpr float kFourOverPi = 1.27323954473516f;
// pi/4 split into three floats, each with few enough bits that y * part is exact.
constexpr float kQuarterPi1 = 0.78515625f;
constexpr float kQuarterPi2 = 2.4187564849853515625e-4f;
constexpr float kQuarterPi3 = 3.77489497744594108e-8f;
constexpr float kHalfPi = 1.5707963267948966f;
constexpr float kQuarterPi = 0.7853981633974483f;
constexpr float kPi = 3.141592653589793f;

// sin(z) for |z| <= pi/4, zz = z * z.
inline float sinPoly(float z, float zz) {
    return ((-1.9515295891e-4f * zz + 8.3321608736e-3f) * zz - 1.6666654611e-1f) * zz * z + z;
}
// cos(z) for |z| <= pi/4.
inline float cosPoly(float zz) {
    return ((2.443315711809948e-5f * zz - 1.388731625493765e-3f) * zz + 4.166664568298827e-2f) *
               zz * zz -
           0.5f * zz + 1.0f;
}

// |x| = j * pi/4 + z with j even and |z| <= pi/4; returns z, and j modulo 8 in `octant`.
inline float reduce(float ax, int& octant) {
    int32_t j = static_cast<int32_t>(ax * kFourOverPi);
    float y = static_cast<float>(j);
    if (j & 1) {
        j += 1;
        y += 1.0f;
    }
    octant = static_cast<int>(j & 7);
    return ((ax - y * kQuarterPi1) - y * kQuarterPi2) - y * kQuarterPi3;
}

// atan(x) for x >= 0.
inline float atanNonNegative(float x) {
    float base = 0;
    if (x > 2.414213562373095f) {
        base = kHalfPi;
        x = -1.0f / x;
    } else if (x > 0.4142135623730950f) {
        base = kQuarterPi;
        x = (x - 1.0f) / (x + 1.0f);
    }
    const float z = x * x;
    return base + ((((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z -
                    3.33329491539e-1f) *
                       z * x +
                   x);
}

} // namespace portable_detail

inline float portableSin(float x) {
    using namespace portable_detail;
    if (!std::isfinite(x)) return x - x; // NaN for NaN and the infinities
    float sign = 1;
    float ax = x;
    if (x < 0) {
        sign = -1;
        ax = -x;
    }
    if (ax > 1.0e7f) return 0.0f;
    int octant = 0;
    const float z = reduce(ax, octant);
    if (octant > 3) {
        sign = -sign;
        octant -= 4;
    }
    const float zz = z * z;
    const float r = (octant == 1 || octant == 2) ? cosPoly(zz) : sinPoly(z, zz);
    return sign * r;
}

inline float portableCos(float x) {
    using namespace portable_detail;
    if (!std::isfinite(x)) return x - x;
    const float ax = x < 0 ? -x : x;
    if (ax > 1.0e7f) return 1.0f;
    int octant = 0;
    const float z = reduce(ax, octant);
    float sign = 1;
    if (octant > 3) {
        octant -= 4;
        sign = -sign;
    }
    if (octant > 1) sign = -sign;
    const float zz = z * z;
    const float r = (octant == 1 || octant == 2) ? sinPoly(z, zz) : cosPoly(zz);
    return sign * r;
}

// The angle of (x, y) in (-pi, pi], as atan2.
inline float portableAtan2(float y, float x) {
    using namespace portable_detail;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 0.0f) {
        if (y > 0.0f) return kHalfPi;
        if (y < 0.0f) return -kHalfPi;
        return std::signbit(x) ? (std::signbit(y) ? -kPi : kPi) : y;
    }
    if (y == 0.0f) {
        if (x > 0.0f) return y; // keeps the sign of zero
        return std::signbit(y) ? -kPi : kPi;
    }
    const float ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    float a = 0;
    if (std::isinf(ax) && std::isinf(ay)) {
        a = kQuarterPi;
    } else {
        a = atanNonNegative(ay / ax); // inf and 0 quotients come out as pi/2 and 0
    }
    if (x < 0) a = kPi - a;
    return y < 0 ? -a : a;
}

// e to the x.
inline float portableExp(float x) {
    if (std::isnan(x)) return x;
    if (x > 88.72283905206835f) return INFINITY;
    if (x < -103.97208f) return 0.0f;
    const float k = std::floor(1.44269504088896341f * x + 0.5f);
    const int n = static_cast<int>(k);
    float r = x - k * 0.693359375f;
    r = r - k * -2.12194440e-4f;
    const float rr = r * r;
    const float p = (((((1.9875691500e-4f * r + 1.3981999507e-3f) * r + 8.3334519073e-3f) * r +
                       4.1665795894e-2f) *
                          r +
                      1.6666665459e-1f) *
                         r +
                     5.0000001201e-1f) *
                        rr +
                    r + 1.0f;
    return std::ldexp(p, n); // exact: a power of two
}

} // namespace eng
