#include "engine/Resources.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

using eng::Resources;

namespace {

void writePicture(const std::string& path, int w, int h, uint8_t r) {
    ASSERT_TRUE(eng::writePng(path, svc::solidImage(w, h, r, 0, 0)));
}

struct SearchDirs : ::testing::Test {
    svc::ScratchDir art, assets;
    std::vector<std::string> lines;
    Resources res{{art.path(), assets.path()},
                  [this](const std::string& l) { lines.push_back(l); }};
};

} // namespace

TEST_F(SearchDirs, OverrideFolderWinsNameByName) {
    writePicture(assets.file("x.png"), 4, 2, 10);
    writePicture(assets.file("y.png"), 3, 3, 20);
    writePicture(art.file("x.png"), 8, 8, 30);
    auto x = res.picture("x.png");
    auto y = res.picture("y.png");
    EXPECT_EQ(x->width(), 8);
    EXPECT_EQ(x->image().rgba[0], 30);
    EXPECT_EQ(y->width(), 3);
    EXPECT_EQ(y->image().rgba[0], 20);
    EXPECT_FALSE(x->isPlaceholder());
    EXPECT_EQ(res.picture("x.png"), x); // cached
    EXPECT_TRUE(lines.empty());
}

TEST_F(SearchDirs, MissingPictureLogsOnceAndShowsAPlaceholder) {
    auto a = res.picture("nothere.png");
    auto b = res.picture("nothere.png");
    EXPECT_EQ(res.resolve("nothere.png", "picture"), "");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->isPlaceholder());
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->height(), 64);
    const auto& img = a->image();
    ASSERT_EQ(img.rgba.size(), 64u * 64 * 4);
    // Magenta and white squares.
    EXPECT_EQ(img.rgba[0], 255);
    EXPECT_EQ(img.rgba[1], 0);
    EXPECT_EQ(img.rgba[(8 * 4) + 1], 255);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Missing picture: nothere.png (searched: " + art.path() + ", " + assets.path() + ")");
    EXPECT_TRUE(res.missing().count("nothere.png"));
}

TEST_F(SearchDirs, NamesWithFoldersOrWayUpAreRefused) {
    svc::writeText(assets.file("secret.txt"), "s");
    for (const char* bad :
         {"../secret.txt", "a/b.png", "a\\b.png", "..", "", "/etc/passwd", "x..png"}) {
        lines.clear();
        EXPECT_EQ(res.find(bad), "") << bad;
        EXPECT_FALSE(res.readFile(bad).has_value()) << bad;
        EXPECT_TRUE(res.picture(bad)->isPlaceholder()) << bad;
        ASSERT_EQ(lines.size(), 1u) << bad;
        EXPECT_NE(lines[0].find("Refused"), std::string::npos) << lines[0];
    }
}

TEST_F(SearchDirs, ReadFileGivesContentsOrLogsOnce) {
    svc::writeText(assets.file("a.plist"), "<plist/>");
    EXPECT_EQ(res.readFile("a.plist").value_or(""), "<plist/>");
    EXPECT_FALSE(res.readFile("b.plist", "particle description").has_value());
    EXPECT_FALSE(res.readFile("b.plist", "particle description").has_value());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Missing particle description: b.plist", 0), 0u);
}

TEST_F(SearchDirs, FileThatIsNotAPngGivesAPlaceholderAndALogLine) {
    svc::writeText(assets.file("fake.png"), "not a png at all, sorry");
    auto p = res.picture("fake.png");
    EXPECT_TRUE(p->isPlaceholder());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fake.png"), std::string::npos);
}

TEST(Resources, DefaultFoldersFollowTheEnvironment) {
    ::setenv("HABITS_ART_DIR", "/art/override", 1);
    ::setenv("HABITS_ASSET_DIR", "/gen/assets", 1);
    auto dirs = Resources::defaultSearchDirs();
    ::unsetenv("HABITS_ART_DIR");
    ASSERT_GE(dirs.size(), 3u);
    EXPECT_EQ(dirs[0], "/art/override");
    EXPECT_EQ(dirs[1], std::string(HABITS_SOURCE_DIR) + "/art");
    EXPECT_EQ(dirs[2], "/gen/assets");
    ::unsetenv("HABITS_ASSET_DIR");
    dirs = Resources::defaultSearchDirs();
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], std::string(HABITS_SOURCE_DIR) + "/art");
    EXPECT_EQ(dirs[1], std::string(HABITS_BINARY_DIR) + "/assets");
}

TEST(Picture, PngSizeDecodeAndDeterministicWrite) {
    svc::ScratchDir dir;
    eng::Image img = svc::solidImage(5, 3, 1, 2, 3, 128);
    img.rgba[4] = 200; // pixel (1, 0)
    ASSERT_TRUE(eng::writePng(dir.file("a.png"), img));
    ASSERT_TRUE(eng::writePng(dir.file("b.png"), img));
    EXPECT_EQ(svc::readText(dir.file("a.png")), svc::readText(dir.file("b.png")));
    int w = 0, h = 0;
    ASSERT_TRUE(eng::readPngSize(dir.file("a.png"), w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    eng::Image back;
    ASSERT_TRUE(eng::decodePng(dir.file("a.png"), back));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.rgba, img.rgba);

    svc::writeText(dir.file("bad.png"), "\x89PNG\r\n\x1a\n garbage");
    EXPECT_FALSE(eng::readPngSize(dir.file("bad.png"), w, h));
    std::string error;
    EXPECT_FALSE(eng::decodePng(dir.file("bad.png"), back, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(eng::writePng(dir.file("c.png"), eng::Image{}));
}
