#include "engine/Json.h"

#include <gtest/gtest.h>

using eng::Json;

TEST(Json, RoundTripKeepsKeyOrderAndValues) {
    Json j = Json::object();
    j.set("t", 1.5).set("ev", "music").set("list", Json(Json::Array{1, "two", true, nullptr}));
    j.set("nested", Json::object().set("z", -3).set("a", "q\"uote\\ \n tab\t \x01 é"));
    j.set("t", 2.25); // replacing keeps the first position
    std::string text = j.dump();
    EXPECT_EQ(text.substr(0, 19), "{\"t\":2.25,\"ev\":\"mus");
    bool ok = false;
    Json back = Json::parse(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.dump(), text);
    EXPECT_EQ(back.find("nested")->find("a")->string(), "q\"uote\\ \n tab\t \x01 é");
    EXPECT_EQ(back.find("list")->items().size(), 4u);
    EXPECT_EQ(back.find("missing"), nullptr);
}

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

TEST(Json, ParsesEscapesAndRejectsBadText) {
    bool ok = false;
    Json j =
        Json::parse(R"( {"a": [1, 2.5e1, -0.25], "b": "\u00e9\ud83d\ude00\/", "c": false} )", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(j.find("a")->items()[1].number(), 25);
    EXPECT_EQ(j.find("b")->string(), "é\xF0\x9F\x98\x80/");
    EXPECT_TRUE(j.find("c")->isBool());

    for (const char* bad : {"", "{", "[1,]", "\"abc", "tru", "1 2", "{\"a\" 1}", "[01x]",
                            "{\"a\":}", "\"\\ud800\"", "nul"}) {
        bool good = true;
        Json r = Json::parse(bad, &good);
        EXPECT_FALSE(good) << bad;
        EXPECT_TRUE(r.isNull()) << bad;
    }
}

TEST(Json, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct Case {
        std::string in, back;
    };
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
