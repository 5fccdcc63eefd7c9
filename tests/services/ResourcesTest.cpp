#include "engine/Resources.h"
#include "engine/headless/Headless.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using eng::Resources;

namespace {

// Only red is given, so the first byte of the pixels tells which file a picture came from.
// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but not the
// test that called it.
void writePicture(const std::string& path, int w, int h, uint8_t r) {
    ASSERT_TRUE(eng::writePng(path, svc::solidImage(w, h, r, 0, 0)));
}

struct SearchDirs : ::testing::Test {
    // Declared before res because members are initialised in this order and res is built from both
    // paths.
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
    // Size and colour are both checked, as each alone tells which of the two files was read.
    EXPECT_EQ(x->width(), 8);
    EXPECT_EQ(x->image().rgba[0], 30);
    EXPECT_EQ(y->width(), 3);
    EXPECT_EQ(y->image().rgba[0], 20);
    EXPECT_FALSE(x->isPlaceholder());
    // The same pointer, not merely an equal picture.
    EXPECT_EQ(res.picture("x.png"), x); // cached
    EXPECT_TRUE(lines.empty());
}

TEST_F(SearchDirs, MissingPictureLogsOnceAndShowsAPlaceholder) {
    auto a = res.picture("nothere.png");
    auto b = res.picture("nothere.png");
    // Asking by another route finds nothing either, and adds no line to the one already logged for
    // this name.
    EXPECT_EQ(res.resolve("nothere.png", "picture"), "");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->isPlaceholder());
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->height(), 64);
    const auto& img = a->image();
    // Four bytes for each pixel, in the order red, green, blue, alpha.
    ASSERT_EQ(img.rgba.size(), 64u * 64 * 4);
    // Magenta and white squares.
    EXPECT_EQ(img.rgba[0], 255);
    EXPECT_EQ(img.rgba[1], 0);
    // The green byte of pixel (8, 0). It is 0 in the magenta at pixel 0 and 255 in white, so the
    // colour has changed eight pixels along.
    EXPECT_EQ(img.rgba[(8 * 4) + 1], 255);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Missing picture: nothere.png (searched: " + art.path() + ", " + assets.path() + ")");
    EXPECT_TRUE(res.missing().count("nothere.png"));
}

TEST_F(SearchDirs, NamesWithFoldersOrWayUpAreRefused) {
    svc::writeText(assets.file("secret.txt"), "s");
    // Names are refused for their form, before it matters whether such a file exists. The last one
    // shows how strict this is: two dots in a row are enough, though the name leads to no other
    // folder.
    for (const char* bad :
         {"../secret.txt", "a/b.png", "a\\b.png", "..", "", "/etc/passwd", "x..png"}) {
        // Cleared for each name. The three calls below ask for the same one in different ways, and
        // together they may log only a single line.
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
    // The second argument is the word used for the file in the log line. Asking twice has to leave
    // one line.
    EXPECT_FALSE(res.readFile("b.plist", "particle description").has_value());
    EXPECT_FALSE(res.readFile("b.plist", "particle description").has_value());
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 matches only at the start of the line; the list of folders searched
    // follows.
    EXPECT_EQ(lines[0].rfind("Missing particle description: b.plist", 0), 0u);
}

TEST_F(SearchDirs, FileThatIsNotAPngGivesAPlaceholderAndALogLine) {
    svc::writeText(assets.file("fake.png"), "not a png at all, sorry");
    auto p = res.picture("fake.png");
    EXPECT_TRUE(p->isPlaceholder());
    // The file exists, so the complaint comes from reading its header, and already when the
    // picture is asked for.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fake.png"), std::string::npos);
}

// A program's folders: the environment's first, then art/ and assets/ beside the program
// (a build tree) and share/little-habits under its prefix (an installed game), those that
// exist. Nothing of the checkout is compiled in.
TEST(Resources, FoldersBesideTheProgramFollowTheEnvironment) {
    svc::ScratchDir prefix;
    const std::string bin = prefix.path() + "/bin";
    const std::string share = prefix.path() + "/share/little-habits";
    // Only assets/ is made beside the program for now, so the first call has to leave art/ out.
    std::filesystem::create_directories(bin + "/assets");
    std::filesystem::create_directories(share);

    ::setenv("HABITS_ART_DIR", "/art/override", 1);
    ::setenv("HABITS_ASSET_DIR", "/gen/assets", 1);
    // The variables are removed again right after this call, so that the later calls see only the
    // folders on disk.
    auto dirs = Resources::besideProgram(bin);
    ::unsetenv("HABITS_ART_DIR");
    ::unsetenv("HABITS_ASSET_DIR");
    // The two folders from the environment are listed without this test having made them; the
    // other two are there because they exist.
    EXPECT_EQ(dirs,
              (std::vector<std::string>{"/art/override", "/gen/assets", bin + "/assets", share}));

    // Once art/ exists it is listed too, ahead of assets/, so it wins for a name that is in both.
    std::filesystem::create_directories(bin + "/art");
    EXPECT_EQ(Resources::besideProgram(bin),
              (std::vector<std::string>{bin + "/art", bin + "/assets", share}));
    EXPECT_TRUE(Resources::besideProgram("").empty());
    EXPECT_TRUE(Resources::besideProgram(bin + "/nowhere").empty());
    EXPECT_FALSE(Resources::programDir().empty());
}

TEST(Resources, NoFolderGivenSaysSoWhenANameIsMissing) {
    std::vector<std::string> lines;
    // With no folders the name cannot be found, and the line says that none was given instead of
    // listing an empty search.
    Resources res({}, [&lines](const std::string& l) { lines.push_back(l); });
    EXPECT_TRUE(res.picture("a.png")->isPlaceholder());
    EXPECT_EQ(lines,
              std::vector<std::string>{"Missing picture: a.png (no resource folder was given)"});
}

TEST(Picture, PngSizeDecodeAndDeterministicWrite) {
    svc::ScratchDir dir;
    // A partly transparent colour, so the exact comparison at the end covers alpha as well.
    eng::Image img = svc::solidImage(5, 3, 1, 2, 3, 128);
    // Four bytes to a pixel, so index 4 is the red of the second pixel. One odd pixel means the
    // order of pixels is tested and not just the colour.
    img.rgba[4] = 200; // pixel (1, 0)
    ASSERT_TRUE(eng::writePng(dir.file("a.png"), img));
    ASSERT_TRUE(eng::writePng(dir.file("b.png"), img));
    // Writing the same image twice has to give the same bytes.
    EXPECT_EQ(svc::readText(dir.file("a.png")), svc::readText(dir.file("b.png")));
    int w = 0, h = 0;
    ASSERT_TRUE(eng::readPngSize(dir.file("a.png"), w, h));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    eng::Image back;
    ASSERT_TRUE(eng::decodePng(dir.file("a.png"), back));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.rgba, img.rgba);

    // A correct PNG signature with no header after it, so checking the first eight bytes alone
    // would not be enough to refuse it.
    svc::writeText(dir.file("bad.png"), "\x89PNG\r\n\x1a\n garbage");
    EXPECT_FALSE(eng::readPngSize(dir.file("bad.png"), w, h));
    std::string error;
    EXPECT_FALSE(eng::decodePng(dir.file("bad.png"), back, &error));
    EXPECT_FALSE(error.empty());
    // An image without pixels cannot be written as a PNG, and this is reported by the return
    // value.
    EXPECT_FALSE(eng::writePng(dir.file("c.png"), eng::Image{}));
}

TEST_F(SearchDirs, PixelsGoWhenReleasedAndComeBackOnDemand) {
    writePicture(assets.file("x.png"), 4, 2, 10);
    auto x = res.picture("x.png");
    EXPECT_FALSE(x->hasPixels()); // only the size is read until the pixels are asked for
    // The count is shared by all pictures, so the test compares with its value at this point
    // instead of with zero.
    size_t before = eng::Picture::decodedBytes();
    EXPECT_EQ(x->image().rgba[0], 10);
    // 4 by 2 pixels of four bytes each: 32 more.
    EXPECT_EQ(eng::Picture::decodedBytes(), before + 4 * 2 * 4);
    x->releasePixels();
    EXPECT_FALSE(x->hasPixels());
    EXPECT_EQ(eng::Picture::decodedBytes(), before);
    EXPECT_EQ(x->image().rgba[0], 10); // decoded again, as after a lost texture

    // Pixels decoded elsewhere are taken only by a picture that never held any (its
    // pixels may live in a texture) and only when the size fits.
    x->releasePixels();
    // The size fits, but x has held pixels before, so the offer is declined.
    EXPECT_FALSE(x->adoptPixels(svc::solidImage(4, 2, 99, 0, 0)));
    writePicture(assets.file("z.png"), 4, 2, 10);
    auto z = res.picture("z.png");
    // A refusal for size does not use up the picture's one chance: the fitting image on the next
    // line is still taken.
    EXPECT_FALSE(z->adoptPixels(svc::solidImage(3, 2, 99, 0, 0)));
    EXPECT_TRUE(z->adoptPixels(svc::solidImage(4, 2, 99, 0, 0)));
    EXPECT_FALSE(z->adoptPixels(svc::solidImage(4, 2, 50, 0, 0)));
    // 99 and not the 10 of the file, so the adopted pixels are used and the file is not decoded.
    EXPECT_EQ(z->image().rgba[0], 99);
    z.reset();

    // Pictures the CPU rasteriser reads, and pictures in memory, keep theirs.
    x->keepPixels();
    // The pixels were released above, so they have to be decoded again before the next call can
    // show that they are kept.
    x->image();
    x->releasePixels();
    EXPECT_TRUE(x->hasPixels());
    // It has no file to decode from again, so releasing its pixels would lose what was drawn into
    // it.
    eng::Picture canvas("(canvas)", 2, 2);
    canvas.mutableImage().rgba[0] = 7;
    canvas.releasePixels();
    EXPECT_EQ(canvas.image().rgba[0], 7);
    x.reset();
    // The cache still holds both pictures after the test has let go of them; this removes them and
    // their pixels. The canvas is still alive at this point, so its bytes are not part of the
    // count.
    res.dropUnused();
    EXPECT_EQ(eng::Picture::decodedBytes(), before);
}

TEST_F(SearchDirs, UndecodablePictureIsLoggedOnceThoughDecodedAgain) {
    ASSERT_TRUE(eng::writePng(assets.file("whole.png"), svc::solidImage(8, 8, 1, 2, 3)));
    std::string png = svc::readText(assets.file("whole.png"));
    // The signature takes 8 bytes and the header chunk 25, so 40 bytes hold the whole header and
    // break off in the next chunk.
    svc::writeText(assets.file("cut.png"), png.substr(0, 40)); // a header and no pixels
    auto p = res.picture("cut.png");
    // The header is enough to give the size, so the damage shows only when the pixels are asked
    // for.
    ASSERT_FALSE(p->isPlaceholder());
    auto log = std::make_unique<eng::headless::CapturingLog>();
    auto* seen = log.get();
    eng::Services s = svc::quietServices();
    s.log = std::move(log);
    eng::Engine engine(std::move(s));
    // The file was written with green 2, so a 0 cannot have come from it.
    EXPECT_EQ(p->image().rgba[1], 0); // the magenta of the stand-in
    p->releasePixels();
    // The pixels were released, so this decodes and fails a second time, which must not add
    // another line.
    EXPECT_EQ(p->image().rgba[1], 0);
    int bad = 0;
    for (const auto& l : seen->lines())
        bad += l.find("cut.png") != std::string::npos;
    EXPECT_EQ(bad, 1);
}

TEST_F(SearchDirs, UnusedPicturesAreDroppedAndReadAfresh) {
    writePicture(assets.file("x.png"), 4, 2, 10);
    writePicture(assets.file("y.png"), 3, 3, 20);
    auto x = res.picture("x.png");
    // Only the id is kept, not the pointer, so from here the cache alone holds this picture.
    uint64_t firstY = res.picture("y.png")->id();
    EXPECT_EQ(res.cachedPictures(), 2u);
    // One is dropped: y. The other stays because x still refers to it.
    EXPECT_EQ(res.dropUnused(), 1u);
    EXPECT_EQ(res.picture("x.png"), x);
    auto y = res.picture("y.png");
    EXPECT_NE(y->id(), firstY); // a new picture, never confused with the old one's uploads
    EXPECT_EQ(y->image().rgba[0], 20);
    EXPECT_EQ(res.dropUnused(), 0u);
}

// A folder's picture_sizes.txt places its pictures without their files being opened;
// a size gone out of date, or a listed picture gone, is logged when it is drawn.
TEST_F(SearchDirs, ListedSizesPlacePicturesWithoutOpeningThem) {
    // Measuring this file would fail and give a placeholder, so a picture with the listed size
    // shows that it was not opened.
    svc::writeText(assets.file("unread.png"), "never opened to be placed");
    writePicture(assets.file("stale.png"), 3, 3, 40);
    writePicture(assets.file("unlisted.png"), 5, 4, 50);
    writePicture(assets.file("extra.png"), 2, 6, 60);
    // Out of order, as one written by hand may be.
    svc::writeText(assets.file("picture_sizes.txt"),
                   "unread.png 7 9\nstale.png 6 6\ngone.png 5 5\nunlisted.png zero\n");
    auto unread = res.picture("unread.png");
    EXPECT_FALSE(unread->isPlaceholder());
    EXPECT_EQ(unread->width(), 7);
    EXPECT_EQ(unread->height(), 9);
    // Its line gives no size, and one is not listed at all: both are measured.
    EXPECT_EQ(res.picture("unlisted.png")->height(), 4);
    EXPECT_EQ(res.picture("extra.png")->height(), 6);
    EXPECT_TRUE(res.picture("absent.png")->isPlaceholder());
    // The two lines are for the entry without a usable size and for the absent file. Pictures
    // placed from the list have logged nothing so far.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("picture_sizes.txt gives no size for unlisted.png"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("Missing picture: absent.png"), std::string::npos) << lines[1];

    auto stale = res.picture("stale.png");
    auto gone = res.picture("gone.png");
    EXPECT_EQ(stale->width(), 6);
    // The file does not exist, yet the list alone is enough to give the picture its size.
    EXPECT_EQ(gone->width(), 5);
    auto log = std::make_unique<eng::headless::CapturingLog>();
    auto* seen = log.get();
    eng::Services s = svc::quietServices();
    s.log = std::move(log);
    eng::Engine engine(std::move(s));
    // The decoded image has the file's real size, while the picture was placed 6 wide; the
    // difference is what gets logged.
    EXPECT_EQ(stale->image().width, 3);
    // Called only for the log line that the failed decoding leaves.
    gone->image();
    auto logged = [&](const std::string& text) {
        return std::any_of(seen->lines().begin(), seen->lines().end(),
                           [&](const auto& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("Picture stale.png is 3x3, not the 6x6 it was placed at"));
    EXPECT_TRUE(logged("Bad picture: gone.png: cannot decode"));
}

// Each folder is listed once; a file that came after is still found.
TEST_F(SearchDirs, AFileAddedAfterTheFirstLookupIsFound) {
    // Looking this picture up makes Resources list its folders before the second file is written,
    // and that one goes into art, which had nothing in it then.
    writePicture(assets.file("first.png"), 2, 2, 1);
    EXPECT_FALSE(res.picture("first.png")->isPlaceholder());
    writePicture(art.file("later.png"), 3, 2, 2);
    auto later = res.picture("later.png");
    EXPECT_FALSE(later->isPlaceholder());
    EXPECT_EQ(later->width(), 3);
    EXPECT_TRUE(lines.empty());
}

TEST(DecodeAhead, NewPicturesArriveDecodedAtTheStartOfAFrame) {
    svc::ScratchDir dir;
    for (const char* n : {"a.png", "b.png", "gone.png"})
        ASSERT_TRUE(eng::writePng(dir.file(n), svc::solidImage(6, 4, 40, 0, 0)));
    eng::Services s = svc::quietServices();
    s.resourceDirs = {dir.path()};
    eng::Engine engine(std::move(s));
    eng::Resources& res = engine.resources();
    // Resources is told how to hand its results over: each is posted to the engine as a task, to
    // be run in a later frame.
    res.decodeAhead([&engine](std::function<void()> task) { engine.post(std::move(task)); });
    auto a = res.picture("a.png");
    auto b = res.picture("b.png");
    res.picture("gone.png"); // nothing holds it
    // The picture is dropped while its decoding may still be going on, so a result may come for
    // something that no longer exists, and the frame below has to cope with it.
    res.dropUnused();
    EXPECT_EQ(a->image().rgba[0], 40); // drawn before its result came: decoded here
    a->releasePixels();
    // Decoding is over after this call, so the next check does not depend on how fast the work
    // went.
    res.finishDecoding();
    EXPECT_FALSE(b->hasPixels()); // nothing reaches the game between frames
    // Runs the posted tasks, which is when the decoded pixels reach their pictures.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(b->hasPixels());
    EXPECT_EQ(b->image().rgba[0], 40);
    EXPECT_FALSE(a->hasPixels()); // the late result is not taken: its texture has them
}

namespace {

// A PNG's signature, an IHDR chunk declaring `w` x `h` and an empty IDAT chunk: all a
// decoder reads before it knows the size (there are no pixels to decode).
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            s.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    auto chunk = [&](const char* type, const std::string& data) {
        be32(static_cast<uint32_t>(data.size()));
        size_t from = s.size();
        s += type + data;
        uint32_t crc = 0xffffffffu; // over the type and data
        for (size_t i = from; i < s.size(); ++i) {
            crc ^= static_cast<uint8_t>(s[i]);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        be32(~crc);
    };
    std::string ihdr;
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<char>((v >> shift) & 0xff));
    chunk("IHDR", ihdr + std::string("\x08\x06\x00\x00\x00", 5));
    chunk("IDAT", "");
    return s;
}

} // namespace

// A picture file cannot make the game hold more than a tablet's picture: a header over
// 4096 a side or 2048 x 1536 pixels in all is refused when placed, and the stand-in shown instead
// stays small whatever size its place has (listed pictures are placed before their file is opened).
TEST_F(SearchDirs, HugePicturesAreRefusedAndTheirStandInStaysSmall) {
    const struct {
        const char* name;
        uint32_t w, h;
    } headers[] = {{"max.png", 0x7fffffff, 0x7fffffff},
                   {"square.png", 30000, 30000},
                   {"wide.png", 4097, 16},
                   {"tall.png", 16, 4097},
                   {"area.png", 4096, 769}};
    auto log = std::make_unique<eng::headless::CapturingLog>();
    auto* seen = log.get();
    eng::Services s = svc::quietServices();
    s.log = std::move(log);
    eng::Engine engine(std::move(s));
    const size_t standIn = size_t{eng::kStandInSide} * eng::kStandInSide * 4;
    svc::writeText(assets.file("listed.png"), pngHeader(30000, 30000));
    svc::writeText(assets.file("picture_sizes.txt"), "listed.png 2048 1536\nover.png 4097 8\n");
    for (const auto& c : headers) {
        svc::writeText(art.file(c.name), pngHeader(c.w, c.h));
        auto p = res.picture(c.name);
        EXPECT_TRUE(p->isPlaceholder()) << c.name;
        EXPECT_LE(p->image().rgba.size(), standIn) << c.name;
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(std::string(c.name) + " ("), std::string::npos);
        EXPECT_NE(lines.back().find(std::to_string(c.w) + " x " + std::to_string(c.h) +
                                    " is larger than a picture may be (4096 a side, 3145728 "
                                    "pixels)"),
                  std::string::npos)
            << lines.back();
    }
    // Listed at the largest size allowed, its file a lying header: refused when decoded.
    auto listed = res.picture("listed.png");
    ASSERT_FALSE(listed->isPlaceholder());
    EXPECT_EQ(listed->width(), 2048);
    EXPECT_LE(listed->image().rgba.size(), standIn);
    EXPECT_EQ(listed->image().rgba[1], 0); // the magenta of the stand-in
    EXPECT_TRUE(std::any_of(seen->lines().begin(), seen->lines().end(), [](const auto& l) {
        return l.find("Bad picture: listed.png: cannot decode (30000 x 30000 is larger than a "
                      "picture may be") != std::string::npos;
    }));
    // A listed size over the limit is no size: the file is measured (and is missing).
    EXPECT_TRUE(res.picture("over.png")->isPlaceholder());
    // Whole, valid files one pixel over a limit are not decoded; at the limits they are.
    const struct {
        int w, h;
        bool decoded;
    } files[] = {{4097, 1, false}, {2049, 1536, false}, {4096, 1, true}, {2048, 1536, true}};
    for (const auto& f : files) {
        ASSERT_TRUE(eng::writePng(art.file("real.png"), svc::solidImage(f.w, f.h, 1, 2, 3)));
        eng::Image img;
        std::string error;
        EXPECT_EQ(eng::decodePng(art.file("real.png"), img, &error), f.decoded) << f.w;
        if (!f.decoded) {
            EXPECT_NE(error.find(std::to_string(f.w) + " x " + std::to_string(f.h) +
                                 " is larger than a picture may be"),
                      std::string::npos)
                << error;
        }
        EXPECT_EQ(img.rgba.size(), f.decoded ? size_t(f.w) * f.h * 4 : 0u);
    }
}

// A picture drawn while the worker holds its decoding gets the worker's pixels: the file
// is read once (here it is gone by the time of the draw).
TEST(DecodeAhead, ADrawDuringTheWorkersDecodeTakesItsPixels) {
    svc::ScratchDir dir;
    ASSERT_TRUE(eng::writePng(dir.file("a.png"), svc::solidImage(6, 4, 70, 0, 0)));
    auto log = std::make_unique<eng::headless::CapturingLog>();
    auto* seen = log.get();
    eng::Services s = svc::quietServices();
    s.log = std::move(log);
    s.resourceDirs = {dir.path()};
    eng::Engine engine(std::move(s));
    eng::Resources& res = engine.resources();
    res.decodeAhead([&engine](std::function<void()> task) { engine.post(std::move(task)); });
    auto a = res.picture("a.png");
    res.finishDecoding();
    ASSERT_EQ(std::remove(dir.file("a.png").c_str()), 0);
    EXPECT_FALSE(a->hasPixels());
    EXPECT_EQ(a->image().rgba[0], 70);
    engine.frame(1.0 / 60);
    EXPECT_EQ(a->image().rgba[0], 70);
    EXPECT_TRUE(seen->lines().empty()) << seen->lines().front();
}
