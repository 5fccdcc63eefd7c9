/*
 * Checks the JSON value type by building and printing values, parsing text back, and feeding it
 * awkward numbers and bytes. Printed numbers are compared with printfNumber(), a reference built
 * on snprintf, over picked edge cases and a seeded sweep. The parsing tests look at both results
 * of Json::parse, the value and the ok flag, since bad text has to give null as well as false. The
 * test of invalid bytes goes through dump() and then parse(), so it sees what a reader of the
 * printed text would get.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

using eng::Json;

TEST(Json, RoundTripKeepsKeyOrderAndValues) {
    Json j = Json::object();
    j.set("t", 1.5).set("ev", "music").set("list", Json(Json::Array{1, "two", true, nullptr}));
    j.set("nested", Json::object().set("z", -3).set("a", "q\"uote\\ \n tab\t \x01 é"));
    j.set("t", 2.25); // replacing keeps the first position
    std::string text = j.dump();
    // These 19 characters show t still in first place with its new value, ahead of ev.
    EXPECT_EQ(text.substr(0, 19), "{\"t\":2.25,\"ev\":\"mus");
    bool ok = false;
    Json back = Json::parse(text, &ok);
    ASSERT_TRUE(ok);
    // Equal texts cover key order and values at every depth. The lookups below are still needed,
    // since a wrongly decoded value might print the same way twice.
    EXPECT_EQ(back.dump(), text);
    EXPECT_EQ(back.find("nested")->find("a")->string(), "q\"uote\\ \n tab\t \x01 é");
    EXPECT_EQ(back.find("list")->items().size(), 4u);
    // An absent key gives a null pointer, not a null Json, so a chained find() as above is only
    // for keys known to be there.
    EXPECT_EQ(back.find("missing"), nullptr);
}

// A float widened to double has digits beyond the sixth decimal: 0.2f is about 0.200000003 and has
// to print as 0.2. 1e-9 rounds to zero at six decimals and prints as plain 0, and negative zero
// loses its sign.
TEST(Json, NumbersPrintAsIntegersOrUpToSixDecimals) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, "0"},      {-0.0, "0"},  {42, "42"},
                 {-7, "-7"},    {0.5, "0.5"}, {1.0 / 3, "0.333333"},
                 {0.2f, "0.2"}, {1e-9, "0"},  {123456789, "123456789"}};
    for (const auto& c : cases)
        EXPECT_EQ(Json(c.v).dump(), c.text) << c.v;
}

// The text numbers had when they went through printf ("%.0f" for whole ones below 1e15,
// else "%.6f" with trailing zeros dropped), which every recorded event stream holds.
std::string printfNumber(double d) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(d)) return "null";
    // The largest double has 309 digits before the point; with a sign, the point, six decimals and
    // the terminator that makes 318 characters.
    char buf[400];
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        // -0.0 compares equal to 0, so this replaces it and no minus sign is printed.
        std::snprintf(buf, sizeof buf, "%.0f", d == 0 ? 0.0 : d);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.6f", d);
    std::string s = buf;
    // The point stops this loop before it reaches the whole part: 1000000000000000.000000 becomes
    // "1000000000000000." and the next step takes the point.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    // -0.0000004 prints as -0.000000 and is trimmed to -0.
    return s == "-0" ? "0" : s;
}

TEST(Json, NumbersPrintAsPrintfPrintedThem) {
    const double inf = std::numeric_limits<double>::infinity();
    // Picked around the places where a printer could go wrong: 1e15, where the format changes;
    // 2^52, from which doubles have no fraction; ties at the seventh decimal, such as 0.0078125,
    // halfway between 0.007812 and 0.007813; values close to rounding up to a whole number; the
    // extremes, and what is not finite.
    std::vector<double> values = {-0.0,
                                  1e15,
                                  -1e15,
                                  1e15 - 1,
                                  1e15 + 0.5,
                                  std::nextafter(1e15, 0),
                                  1e15 - 0.125,
                                  1e16,
                                  9007199254740993.0,
                                  0.1234565,
                                  0.1234575,
                                  -0.1234565,
                                  0.0078125,
                                  0.0234375,
                                  -0.0078125,
                                  0.0000005,
                                  0.00000051,
                                  -0.0000004,
                                  -0.0000005,
                                  0.999999,
                                  0.9999995,
                                  0.99999951,
                                  -0.5,
                                  -1.0 / 3,
                                  2.5e-7,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  1024.000001,
                                  767.9999996,
                                  0.1f,
                                  1.1f,
                                  123.456f,
                                  -2.675,
                                  4.35,
                                  0x1p52 - 0.5,
                                  -(0x1p52 - 0.5),
                                  0x1p52,
                                  0x1p52 + 1,
                                  0.9999999999,
                                  -0.9999995,
                                  1e-320,
                                  std::nan(""),
                                  inf,
                                  -inf};
    // And a sweep of the kind of values events carry: float positions and scales, times,
    // sums of frame steps, at every magnitude.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    // 29 magnitudes with 300 draws of five values each, 43500 in all. The fixed seed above makes a
    // failure repeatable.
    for (int e = -8; e <= 20; ++e)
        for (int k = 0; k < 300; ++k) {
            const double d = unit(rng) * std::pow(10.0, e);
            values.push_back(d);
            values.push_back(static_cast<float>(d));
            values.push_back(std::round(d * 64) / 64);   // exact binary fractions
            values.push_back(std::round(d * 128) / 128); // ties at the seventh decimal
            // One step towards zero from such a tie, so it has to round towards zero where the tie
            // itself may go either way.
            values.push_back(std::nextafter(std::round(d * 128) / 128, 0));
        }
    // Frame times at 60 a second, up to about 94 seconds.
    for (int i = 0; i < 5652; ++i)
        values.push_back(i / 60.0);
    // On failure the value is shown as a hexadecimal float, which identifies the exact double.
    for (double v : values)
        EXPECT_EQ(Json(v).dump(), printfNumber(v)) << std::hexfloat << v;
    // Whole however long (printf into 64 bytes cut these short, dropping digits).
    EXPECT_EQ(Json(1e300).dump().size(), 301u);
    // 1e70 has no exact double, so later digits are not zeros; only the sign and the first eleven
    // digits are compared.
    EXPECT_EQ(Json(-1e70).dump().substr(0, 12), "-10000000000");
}

TEST(Json, ParsesEscapesAndRejectsBadText) {
    bool ok = false;
    Json j =
        Json::parse(R"( {"a": [1, 2.5e1, -0.25], "b": "\u00e9\ud83d\ude00\/", "c": false} )", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(j.find("a")->items()[1].number(), 25);
    EXPECT_EQ(j.find("b")->string(), "é\xF0\x9F\x98\x80/");
    EXPECT_TRUE(j.find("c")->isBool());

    // Among these are text that ends early, a trailing comma, a second value after a complete one,
    // a number with a leading zero and half a surrogate pair.
    for (const char* bad : {"", "{", "[1,]", "\"abc", "tru", "1 2", "{\"a\" 1}", "[01x]",
                            "{\"a\":}", "\"\\ud800\"", "nul"}) {
        // Starts as true, so parse has to write false and not merely leave the flag alone.
        bool good = true;
        Json r = Json::parse(bad, &good);
        EXPECT_FALSE(good) << bad;
        EXPECT_TRUE(r.isNull()) << bad;
    }
}

TEST(Json, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // U+FFFD in UTF-8.
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct Case {
        std::string in, back;
    };
    // Bad input is replaced byte by byte, not once per broken sequence: a surrogate written in
    // three bytes gives three replacements, and a character cut after two of its bytes gives two.
    // Valid sequences of two, three and four bytes pass unchanged.
    const Case cases[] = {
        {"ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"stray \x80 byte", "stray " + kReplacement + " byte"},
        {"overlong \xC0\xAF", "overlong " + kReplacement + kReplacement},
        {"surrogate \xED\xA0\x80", "surrogate " + kReplacement + kReplacement + kReplacement},
        {"too high \xF4\x90\x80\x80",
         "too high " + kReplacement + kReplacement + kReplacement + kReplacement},
        {"cut \xE2\x82", "cut " + kReplacement + kReplacement},
        {"\xFF\xFE", kReplacement + kReplacement},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const Json back = Json::parse(Json(c.in).dump(), &ok);
        ASSERT_TRUE(ok) << Json(c.in).dump();
        EXPECT_EQ(back.string(), c.back) << Json(c.in).dump();
    }
}
