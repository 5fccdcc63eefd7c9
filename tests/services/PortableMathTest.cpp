// engine/PortableMath.h: the float sine, cosine, arc tangent and exponential that give the
// same bits everywhere stay close to the true values over the angles a world turns through,
// and keep the special values' answers.

#include "engine/PortableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Distance in float steps between a result and the true value rounded to float.
double ulps(float got, double truth) {
    const float t = static_cast<float>(truth);
    const double ulp = std::nextafter(std::fabs(t), INFINITY) - std::fabs(t);
    return std::fabs(static_cast<double>(got) - truth) / ulp;
}

TEST(PortableMath, SineAndCosineStayWithinAFewUlpsOrAnAbsoluteHair) {
    double worstSin = 0, worstCos = 0;
    for (float x = -1000.0f; x <= 1000.0f; x += 0.0137f) {
        const double s = std::sin(static_cast<double>(x)), c = std::cos(static_cast<double>(x));
        // Near a zero of the function a relative measure says nothing: compare absolutely.
        const double es = std::fabs(s) < 1e-3 ? std::fabs(eng::portableSin(x) - s) / 6e-8
                                              : ulps(eng::portableSin(x), s);
        const double ec = std::fabs(c) < 1e-3 ? std::fabs(eng::portableCos(x) - c) / 6e-8
                                              : ulps(eng::portableCos(x), c);
        worstSin = std::max(worstSin, es);
        worstCos = std::max(worstCos, ec);
    }
    EXPECT_LE(worstSin, 4.0);
    EXPECT_LE(worstCos, 4.0);
}

TEST(PortableMath, ArcTangentCoversEveryQuadrantAndAxis) {
    double worst = 0;
    for (float a = -3.14f; a <= 3.14f; a += 0.001f) {
        for (float r : {1e-3f, 1.0f, 250.0f}) {
            const float y = r * std::sin(a), x = r * std::cos(a);
            worst = std::max(worst,
                             ulps(eng::portableAtan2(y, x), std::atan2(static_cast<double>(y), x)));
        }
    }
    EXPECT_LE(worst, 4.0);
    const float pi = 3.14159265f, inf = std::numeric_limits<float>::infinity();
    struct Row {
        float y, x, want;
    };
    const Row rows[] = {{0, 1, 0},          {1, 0, pi / 2},   {-1, 0, -pi / 2},
                        {0, -1, pi},        {-0.0f, -1, -pi}, {0, 0, 0},
                        {inf, inf, pi / 4}, {1, inf, 0},      {1, -inf, pi}};
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(eng::portableAtan2(r.y, r.x), r.want) << r.y << ", " << r.x;
    EXPECT_TRUE(std::isnan(eng::portableAtan2(NAN, 1)));
}

TEST(PortableMath, ExponentialAndSpecialValues) {
    for (float x = -80.0f; x <= 80.0f; x += 0.173f)
        EXPECT_LE(ulps(eng::portableExp(x), std::exp(static_cast<double>(x))), 4.0) << x;
    EXPECT_EQ(eng::portableExp(0), 1.0f);
    EXPECT_EQ(eng::portableExp(200), std::numeric_limits<float>::infinity());
    EXPECT_EQ(eng::portableExp(-200), 0.0f);
    EXPECT_TRUE(std::isnan(eng::portableSin(INFINITY)));
    EXPECT_TRUE(std::isnan(eng::portableCos(NAN)));
    EXPECT_EQ(eng::portableSin(0), 0.0f);
    EXPECT_EQ(eng::portableCos(0), 1.0f);
}

} // namespace
