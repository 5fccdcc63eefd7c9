// The generated placeholder assets: every listed name exists and decodes, pictures have the
// sizes the scenes rely on, pictures that replace one another match in size, the particle
// descriptions parse, the letter strokes carry the fixed dots of A, I and O, and each kind
// of sound lies in its loudness band.

#include "tools/assetgen/LetterStrokes.h"
#include "tools/loudness/Loudness.h"

#include "support/Required.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using assetgen::LetterStrokes;
using assetgen::StrokePoint;

namespace {

// Both paths end in a slash because file names are appended to them directly. The first holds the
// generated files, the second the source tree with the lists and recipes they are made from.
const std::string kAssets = std::string(HABITS_BINARY_DIR) + "/assets/";
const std::string kSource = std::string(HABITS_SOURCE_DIR) + "/";

// A file that cannot be opened gives an empty string and no error, so callers have to check what
// they got. Binary mode keeps the bytes as they are, which the PNG and Ogg checks need.
std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Manifest {
    std::vector<std::string> pictures, sounds, particles;
};

// Sorts the names by ending. Anything that is neither .png nor .plist counts as a sound, so a
// mistyped ending turns up as an extra sound. A missing list gives an empty manifest, over which
// the loops below would pass without checking anything; the exact counts in the first test catch
// that.
Manifest readManifest() {
    Manifest m;
    std::istringstream in(readText(kSource + "assets/resources.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.ends_with(".png"))
            m.pictures.push_back(line);
        else if (line.ends_with(".plist"))
            m.particles.push_back(line);
        else
            m.sounds.push_back(line);
    }
    return m;
}

struct Image {
    int w = 0, h = 0;
    bool rgba = false;             // stored as 8-bit RGBA in the file
    std::vector<unsigned char> px; // RGBA rows, top first
    // Points outside the picture read as transparent, so a caller's stray coordinate fails its ink
    // check instead of reading beyond the buffer. In a picture 10 wide, the alpha of (2, 1) is
    // byte (1 * 10 + 2) * 4 + 3 = 51.
    unsigned char alpha(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return px[(static_cast<size_t>(y) * w + x) * 4 + 3];
    }
};

// Decodes a PNG fully; false (with the reason) when it is not a readable PNG.
bool loadPng(const std::string& path, Image& img, std::string& why) {
    std::string bytes = readText(path);
    // 33 bytes are the 8-byte signature and the complete header chunk, which makes the reads of
    // bytes 24 and 25 valid. The comparison starts at 1 because the first signature byte is not a
    // letter.
    if (bytes.size() < 33 || bytes.compare(1, 3, "PNG") != 0) {
        why = "not a PNG";
        return false;
    }
    // Bit depth and colour type are taken from the raw header, because the decoding below converts
    // any PNG to RGBA and would hide how the file was stored.
    img.rgba = static_cast<unsigned char>(bytes[24]) == 8 &&
               static_cast<unsigned char>(bytes[25]) == PNG_COLOR_TYPE_RGBA;
    png_image image{};
    // libpng's simplified reader refuses an image structure whose version is not set; the other
    // fields must start at zero.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        why = image.message;
        return false;
    }
    // The output format must be chosen before the buffer is sized, since PNG_IMAGE_SIZE works from
    // the format as well as from width and height.
    image.format = PNG_FORMAT_RGBA;
    img.w = static_cast<int>(image.width);
    img.h = static_cast<int>(image.height);
    img.px.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, img.px.data(), 0, nullptr)) {
        why = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// Decoded pictures, loaded once for the whole suite.
const std::map<std::string, Image>& pictures() {
    // Filled on the first call and left unchanged from then on, so pointers into the map stay
    // valid for the rest of the run. A picture that fails to decode is left out without a message
    // here; the test that loads every picture itself gives the reason.
    static const std::map<std::string, Image> all = [] {
        std::map<std::string, Image> m;
        for (const auto& name : readManifest().pictures) {
            Image img;
            std::string why;
            if (loadPng(kAssets + name, img, why)) m[name] = std::move(img);
        }
        return m;
    }();
    return all;
}

// Null means that the picture is not in the manifest or did not decode. Tests assert on the
// pointer before using it.
const Image* picture(const std::string& name) {
    auto it = pictures().find(name);
    return it == pictures().end() ? nullptr : &it->second;
}

// Patterns with one number may leave out b: printf ignores surplus arguments. A result longer than
// 127 characters would be cut short.
std::string fmt(const char* pattern, int a, int b = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

} // namespace

TEST(AssetManifest, ListsEveryKindOfResource) {
    Manifest m = readManifest();
    EXPECT_EQ(m.pictures.size(), 527u);
    EXPECT_EQ(m.sounds.size(), 103u);
    EXPECT_EQ(m.particles.size(), 8u);
}

TEST(AssetManifest, EveryNameIsGenerated) {
    Manifest m = readManifest();
    std::vector<std::string> all = m.pictures;
    all.insert(all.end(), m.sounds.begin(), m.sounds.end());
    all.insert(all.end(), m.particles.begin(), m.particles.end());
    for (const auto& name : all)
        EXPECT_TRUE(fs::is_regular_file(kAssets + name)) << name;
}

TEST(AssetPictures, EveryPictureIsAReadableRgbaPng) {
    for (const auto& name : readManifest().pictures) {
        Image img;
        std::string why;
        ASSERT_TRUE(loadPng(kAssets + name, img, why)) << name << ": " << why;
        EXPECT_TRUE(img.rgba) << name << " is not 8-bit RGBA";
        EXPECT_GT(img.w, 0);
        EXPECT_GT(img.h, 0);
        bool anyInk = false;
        // Looks at the alpha bytes alone, every fourth one from index 3, and stops at the first
        // that is not zero.
        for (size_t i = 3; i < img.px.size() && !anyInk; i += 4)
            anyInk = img.px[i] > 0;
        EXPECT_TRUE(anyInk) << name << " is fully transparent";
    }
}

// The game places pictures at the sizes picture_sizes.txt gives, without opening them:
// it must list every generated picture (and only those) at its size.
TEST(AssetPictures, TheSizeListGivesEveryPictureItsSize) {
    std::ifstream in(kAssets + "picture_sizes.txt");
    ASSERT_TRUE(in) << "no picture_sizes.txt";
    std::map<std::string, std::pair<int, int>> listed;
    std::string name;
    int w = 0, h = 0;
    // Fields are split at white space, so a picture name cannot contain a space. Reading ends at
    // the first malformed line, and the pictures listed after it are then reported as not listed.
    while (in >> name >> w >> h)
        listed[name] = {w, h};
    size_t pngs = 0;
    for (const auto& e : fs::directory_iterator(kAssets)) {
        if (e.path().extension() != ".png") continue;
        ++pngs;
        std::string n = e.path().filename().string();
        Image img;
        std::string why;
        ASSERT_TRUE(loadPng(kAssets + n, img, why)) << n << ": " << why;
        // Has to be an ASSERT placed before the lookup below: operator[] would insert a missing
        // name and so spoil the count compared after the loop.
        ASSERT_TRUE(listed.count(n)) << n << " is not listed";
        EXPECT_EQ(listed[n], std::make_pair(img.w, img.h)) << n;
    }
    // By now every PNG in the directory is known to be listed, so equal counts mean that the list
    // names nothing else. The loop that follows ties the manifest to the same list.
    EXPECT_EQ(listed.size(), pngs);
    for (const auto& p : readManifest().pictures)
        EXPECT_TRUE(listed.count(p)) << p;
}

TEST(AssetSounds, EverySoundIsOggVorbis) {
    // The .m4a names carry Ogg Vorbis too: the mixer recognises the format by content.
    for (const auto& name : readManifest().sounds) {
        // 64 bytes are enough: the first Ogg page header takes 28 bytes when it carries one
        // segment, and the word vorbis follows after a type byte, at offset 29.
        std::string head = readText(kAssets + name).substr(0, 64);
        ASSERT_GE(head.size(), 40u) << name;
        EXPECT_EQ(head.substr(0, 4), "OggS") << name;
        EXPECT_NE(head.find("vorbis"), std::string::npos) << name;
    }
}

struct SizeCase {
    const char* name;
    int w, h;
};

// Full-screen pictures must match exactly, since a difference of one pixel would leave a gap or
// shift what is placed on them. Two of them are upright, 768x1024.
TEST(AssetPictures, ScreenPicturesHaveTheirDesignSizes) {
    const SizeCase cases[] = {
        {"kitchen_bg.png", 1024, 768},
        {"kitchen_bg1.png", 1024, 768},
        {"Brush_bg.png", 1024, 768},
        {"Brush_bg1.png", 1024, 768},
        {"WM_bg.png", 1024, 768},
        {"TLT_handwashbg.png", 1024, 768},
        {"Char_Sel_ipad_bg.png", 1024, 768},
        {"MInigame_BG.png", 1024, 768},
        {"Mini_background-1.png", 1024, 768},
        {"Main_Frame.png", 1024, 768},
        {"popupScreen_bg.png", 1024, 768},
        {"splash_brightkite_landscape.png", 1024, 768},
        {"splash_brightkite_portarit.png", 768, 1024},
        {"Complete_PopupBg.png", 768, 1024},
    };
    for (const auto& c : cases) {
        const Image* img = picture(c.name);
        ASSERT_NE(img, nullptr) << c.name;
        EXPECT_EQ(img->w, c.w) << c.name;
        EXPECT_EQ(img->h, c.h) << c.name;
    }
    // 368x520 is the area the letter strokes are mapped onto, x 105 to 473 and y 40 to 560, so the
    // stroke test further down depends on this size.
    for (int n = 1; n <= 26; ++n) {
        for (int k = 1; k <= 2; ++k) {
            const Image* img = picture(fmt("mini_%d_%d.png", n, k));
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->w, 368);
            EXPECT_EQ(img->h, 520);
        }
    }
}

TEST(AssetPictures, TouchTargetsAreAtLeastAHundredPointsEachWay) {
    // Every button, and the small things a finger presses or pulls in the play areas.
    std::vector<std::string> targets = {"Brush_circle.png", "WM_power1.png", "WM_power2.png",
                                        "TLT_HANG.png"};
    std::istringstream in(readText(kSource + "assets/pictures.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, w, h, kind;
        // A line needs at least four fields with "button" as the fourth, which also passes over
        // comments and blank lines. Width and height are read only to reach the kind; the size is
        // taken from the real picture below.
        if (fields >> name >> w >> h >> kind && kind == "button") targets.push_back(name);
    }
    // Without this floor, a missing or reformatted pictures.txt would leave just the four fixed
    // names and the test would still pass.
    ASSERT_GE(targets.size(), 20u);
    for (const auto& name : targets) {
        const Image* img = picture(name);
        ASSERT_NE(img, nullptr) << name;
        EXPECT_GE(img->w, 100) << name;
        EXPECT_GE(img->h, 100) << name;
    }
}

TEST(AssetPictures, ToiletRoomCoversTheScrollAndAWindow) {
    // Anchored at its left edge and scrolled 1020 points, it must still fill the window.
    const Image* img = picture("toilet_BG.png");
    ASSERT_NE(img, nullptr);
    // The right edge of the window reaches 1020 + 1024 = 2044 points into the picture at the end
    // of the scroll, so anything narrower would uncover the background. The upper limit merely
    // keeps the picture from growing without need.
    EXPECT_GE(img->w, 1020 + 1024);
    EXPECT_LE(img->w, 2200);
    EXPECT_EQ(img->h, 768);
}

TEST(AssetPictures, MainBandEdgesMatch) {
    const Image* img = picture("Main_BG.png");
    ASSERT_NE(img, nullptr);
    EXPECT_GE(img->w, 1900);
    EXPECT_LE(img->w, 2100);
    EXPECT_EQ(img->h, 768);
    double diff = 0;
    // Adds up the differences between the first and the last pixel of each row over all four
    // channels. With 768 rows that makes 3072 values, and their mean has to stay under 6 of 255; a
    // few differing pixels are therefore allowed, a visible seam is not.
    for (int y = 0; y < img->h; ++y) {
        for (int c = 0; c < 4; ++c) {
            const int a = img->px[(static_cast<size_t>(y) * img->w) * 4 + c];
            const int b = img->px[(static_cast<size_t>(y) * img->w + img->w - 1) * 4 + c];
            diff += std::abs(a - b);
        }
    }
    EXPECT_LT(diff / (img->h * 4.0), 6.0) << "left and right edges differ";
}

// Groups of pictures shown on one node in turn (frames, swaps, bites): one size each.
std::vector<std::vector<std::string>> replacementGroups() {
    std::vector<std::vector<std::string>> groups;
    // Fills the fixed number into the first %d and the running one into the second: character 2
    // from 1 to 5 gives CHAR2_WALK1.png to CHAR2_WALK5.png. Both ends are included.
    auto range = [](const char* pattern, int ch, int from, int to) {
        std::vector<std::string> g;
        for (int k = from; k <= to; ++k)
            g.push_back(fmt(pattern, ch, k));
        return g;
    };
    for (int c = 1; c <= 4; ++c) {
        auto walk = range("CHAR%d_WALK%d.png", c, 1, 5);
        groups.push_back(walk);
        groups.push_back({fmt("Char%d_ClothDirt.png", c), fmt("Char%d_ClothClean.png", c)});
        groups.push_back(range("CHAR%d_Sitting%d.png", c, 1, 5));
        groups.push_back(range("char%d_eye_ani_L_%d.png", c, 1, 10));
        groups.push_back(range("char%d_eye_ani_R_%d.png", c, 1, 10));
        // The mouth frames are 11 to 17 plus number 5, which lies outside the run and is added by
        // hand.
        auto lips = range("char%d_lips_%d.png", c, 11, 17);
        lips.push_back(fmt("char%d_lips_5.png", c));
        groups.push_back(lips);
        groups.push_back(
            {fmt("Char_Sel_CHaracter%d_1.png", c), fmt("Char_Sel_CHaracter%d_2.png", c)});
    }
    // All dishes and the thumb form a single group of 1 + 8 * 7 = 57 pictures, so changing the
    // size of one dish means changing all of them.
    std::vector<std::string> dishes = {"Thumb_1.png"};
    for (int n = 1; n <= 8; ++n)
        for (int k = 1; k <= 7; ++k)
            dishes.push_back(fmt("Move_Food%d_%d.png", n, k));
    groups.push_back(dishes);
    groups.push_back({"popup_1.png", "popup_2.png", "popup_3.png", "popup_4.png"});
    groups.push_back({"Main_soundon.png", "Main_soundoff.png"});
    groups.push_back({"Setting_soundon.png", "Setting_soundoff.png"});
    auto frames = [](const char* pattern, int from, int to) {
        std::vector<std::string> g;
        for (int k = from; k <= to; ++k)
            g.push_back(fmt(pattern, k));
        return g;
    };
    groups.push_back(frames("Brush_Tap_anim%d.png", 1, 7));
    groups.push_back({"WM_power1.png", "WM_power2.png"});
    groups.push_back({"WM_window1.png", "WM_window2.png"});
    groups.push_back({"TLT_Tissue1.png", "TLT_Tissue2.png"});
    groups.push_back(frames("TLT_water_ani%d.png", 1, 12));
    // The two pictures of a letter are grouped by themselves; different letters are not compared
    // with each other here.
    for (int n = 1; n <= 26; ++n)
        groups.push_back({fmt("mini_%d_1.png", n), fmt("mini_%d_2.png", n)});
    return groups;
}

// Comparing with the first name is enough, since pictures equal in size to the first are equal to
// one another. A group must not be empty, because group[0] is read without a check.
TEST(AssetPictures, ReplacementPicturesShareTheSizeOfWhatTheyReplace) {
    for (const auto& group : replacementGroups()) {
        const Image* first = picture(group[0]);
        ASSERT_NE(first, nullptr) << group[0];
        for (const auto& name : group) {
            const Image* img = picture(name);
            ASSERT_NE(img, nullptr) << name;
            EXPECT_EQ(img->w, first->w) << name << " vs " << group[0];
            EXPECT_EQ(img->h, first->h) << name << " vs " << group[0];
        }
    }
}

// A character's arms, hands and tail swing wide when it walks: nothing of a body is cut
// off by the sides of its picture (the neck meets the head at the top edge by design).
TEST(AssetPictures, CharacterBodiesAreNotCutAtTheirSides) {
    // Counts pixels with any ink at all in the leftmost and rightmost columns, so even a faint
    // smoothed edge touching the side fails. The top and bottom rows are left out.
    for (int c = 1; c <= 4; ++c) {
        std::vector<std::string> names = {fmt("CHAR%d_FRONT.png", c), fmt("CHAR%d_FRONT_WC.png", c),
                                          fmt("Char%d_ClothDirt.png", c),
                                          fmt("Char%d_ClothClean.png", c)};
        for (int k = 1; k <= 5; ++k)
            names.push_back(fmt("CHAR%d_WALK%d.png", c, k));
        for (const auto& name : names) {
            const Image* img = picture(name);
            ASSERT_NE(img, nullptr) << name;
            int touching = 0;
            for (int y = 0; y < img->h; ++y)
                touching += (img->alpha(0, y) > 0) + (img->alpha(img->w - 1, y) > 0);
            EXPECT_EQ(touching, 0) << name << ": drawn up to its left or right edge";
        }
    }
}

TEST(AssetPictures, EyelidFramesCloseTheEyeStepByStep) {
    // The lid picture stands 3 points above the eye white: count how much of the white's
    // ellipse (18 x 22 around its centre) each frame covers.
    for (int c = 1; c <= 4; ++c) {
        double previous = -1;
        for (int k = 1; k <= 10; ++k) {
            const Image* lid = picture(fmt("char%d_eye_ani_L_%d.png", c, k));
            ASSERT_NE(lid, nullptr);
            // Rows count downwards, so a lid placed 3 points above the white sees the centre of
            // the white 3 rows below its own centre.
            const double cx = lid->w / 2.0, cy = lid->h / 2.0 + 3;
            int inside = 0, covered = 0;
            for (int y = 0; y < lid->h; ++y)
                for (int x = 0; x < lid->w; ++x) {
                    // Radii of 15 and 19 leave out a 3-point rim of the white, so smoothed edges
                    // do not count. The added 0.5 tests pixel centres: with cx = 30, column 44
                    // gives 14.5 / 15 and is inside on the middle row, while column 45 gives 15.5
                    // / 15 and is outside.
                    const double dx = (x + 0.5 - cx) / 15, dy = (y + 0.5 - cy) / 19;
                    if (dx * dx + dy * dy > 1) continue;
                    ++inside;
                    covered += lid->alpha(x, y) > 128;
                }
            const double share = static_cast<double>(covered) / inside;
            if (k == 1) {
                EXPECT_LT(share, 0.1) << "character " << c << " frame 1 is not open";
            }
            if (k == 10) {
                EXPECT_GT(share, 0.9) << "character " << c << " frame 10 is not closed";
            }
            // Equal shares are allowed, so two neighbouring frames may cover the same amount, but
            // the lid must not open again on the way. Starting from -1 lets the first frame
            // through.
            EXPECT_GE(share, previous) << "character " << c << " frame " << k;
            previous = share;
        }
    }
}

TEST(AssetPictures, LipsFramesAreDistinctMouths) {
    const int frames[] = {5, 11, 12, 13, 14, 15, 16, 17};
    for (int c = 1; c <= 4; ++c)
        for (int a : frames)
            for (int b : frames) {
                // Takes each pair once and skips a frame against itself, which leaves 28 pairs per
                // character for the eight frames.
                if (a >= b) continue;
                const Image* pa = picture(fmt("char%d_lips_%d.png", c, a));
                const Image* pb = picture(fmt("char%d_lips_%d.png", c, b));
                ASSERT_TRUE(pa && pb);
                EXPECT_NE(pa->px, pb->px) << "character " << c << " lips " << a << " = " << b;
            }
}

// Counts the pixels that are more than half opaque and demands strictly fewer with each step from
// 1 to 7. The counts can be compared because the frames of a dish share one size, which the
// replacement test checks.
TEST(AssetPictures, BitesMakeADishSmaller) {
    for (int n = 1; n <= 8; ++n) {
        long previous = -1;
        for (int k = 1; k <= 7; ++k) {
            const Image* img = picture(fmt("Move_Food%d_%d.png", n, k));
            ASSERT_NE(img, nullptr);
            long ink = 0;
            for (size_t i = 3; i < img->px.size(); i += 4)
                ink += img->px[i] > 128;
            if (previous >= 0) {
                EXPECT_LT(ink, previous) << "dish " << n << " bite " << k;
            }
            previous = ink;
        }
    }
}

// A minimal reader of the XML property lists the particle descriptions use.
std::map<std::string, std::string> readPlist(const std::string& xml, std::string& error) {
    std::map<std::string, std::string> out;
    if (xml.find("<plist") == std::string::npos || xml.find("<dict>") == std::string::npos) {
        error = "no <plist><dict>";
        return out;
    }
    // Static, so that the expression is compiled once and not for every file. It accepts any
    // closing tag of the three kinds, and the loop compares opening and closing tags so that a
    // mismatch is reported instead of the pair quietly vanishing.
    static const std::regex pair(
        R"(<key>([^<]+)</key>\s*<(real|integer|string)>([^<]*)</(real|integer|string)>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pair); it != std::sregex_iterator();
         ++it) {
        const auto& m = *it;
        if (m[2] != m[4]) error = "mismatched tags for " + m[1].str();
        out[m[1]] = m[3];
    }
    return out;
}

TEST(AssetParticles, EveryDescriptionParsesWithItsTexture) {
    const char* required[] = {"maxParticles",
                              "duration",
                              "particleLifespan",
                              "particleLifespanVariance",
                              "startParticleSize",
                              "startParticleSizeVariance",
                              "finishParticleSize",
                              "finishParticleSizeVariance",
                              "emitterType",
                              "speed",
                              "speedVariance",
                              "angle",
                              "angleVariance",
                              "gravityx",
                              "gravityy",
                              "sourcePositionVariancex",
                              "sourcePositionVariancey",
                              "startColorRed",
                              "startColorGreen",
                              "startColorBlue",
                              "startColorAlpha",
                              "finishColorRed",
                              "finishColorGreen",
                              "finishColorBlue",
                              "finishColorAlpha",
                              "textureFileName",
                              "blendFuncSource",
                              "blendFuncDestination"};
    for (const auto& name : readManifest().particles) {
        std::string error;
        auto values = readPlist(readText(kAssets + name), error);
        EXPECT_EQ(error, "") << name;
        for (const char* key : required) {
            // Stops here when a key is missing, because values[key] below would otherwise create
            // an empty entry.
            ASSERT_TRUE(values.count(key)) << name << " lacks " << key;
            if (std::string(key) == "textureFileName") continue;
            char* end = nullptr;
            // strtod has to use up the whole text, so "12px" is refused. An empty text also leaves
            // end at the terminator, hence the extra check that the value is not empty.
            std::strtod(values[key].c_str(), &end);
            EXPECT_TRUE(end && *end == '\0' && !values[key].empty()) << name << " " << key;
        }
        // Compared as text, so the description has to say exactly 0; a value such as 0.0 would
        // fail.
        EXPECT_EQ(values["emitterType"], "0") << name;
        EXPECT_GT(std::atoi(values["maxParticles"].c_str()), 0) << name;
        Image tex;
        std::string why;
        EXPECT_TRUE(loadPng(kAssets + values["textureFileName"], tex, why))
            << name << ": texture " << values["textureFileName"] << " " << why;
    }
}

// The fixed dot positions of A, I and O (letters 1, 9 and 15).
const double kDots[3][32][2] = {
    {{190.50032, 107.409752},  {179.637741, 135.376816}, {169.585815, 167.316025},
     {166.505386, 203.227356}, {168.613052, 242.138062}, {179.475616, 277.07663},
     {186.447113, 308.04306},  {201.525009, 342.008881}, {216.440781, 371.921478},
     {236.382523, 399.88855},  {256.324249, 427.855591}, {282.426849, 449.823944},
     {318.257111, 454.768829}, {336.253326, 430.85498},  {354.249512, 402.887909},
     {358.302734, 405.887268}, {373.218506, 373.948059}, {384.243195, 354.006348},
     {393.160217, 321.986053}, {398.186188, 296.045593}, {400.131714, 263.133636},
     {403.212158, 234.193787}, {404.184937, 201.20076},  {402.23938, 171.288162},
     {394.295135, 139.348953}, {385.215973, 110.409119}, {209.469284, 254.135529},
     {250.487656, 254.135529}, {284.372375, 257.134888}, {319.392029, 260.134277},
     {354.249512, 260.134277}, {382.297668, 262.160858}},
    {{280.319183, 531.698547}, {277.400879, 520.673828}, {278.373657, 505.677002},
     {274.320465, 482.735901}, {274.320465, 459.7948},   {264.430664, 433.85434},
     {262.322998, 414.885376}, {259.404694, 387.891083}, {262.322998, 369.975922},
     {257.459137, 342.008881}, {257.459137, 321.013306}, {263.457886, 298.072205},
     {259.404694, 272.131714}, {263.457886, 249.190628}, {263.457886, 249.190628},
     {263.457886, 226.168457}, {261.51236, 200.227997},  {267.348969, 176.314117},
     {264.430664, 152.319183}, {274.482574, 140.321716}, {278.373657, 119.407219},
     {277.400879, 88.440788},  {280.481323, 92.412918},  {275.455353, 119.407219},
     {265.403412, 435.799866}, {257.459137, 391.944275}, {263.457886, 339.009491},
     {259.404694, 274.077271}, {266.37619, 238.165924},  {269.456604, 195.283096},
     {267.511078, 162.290054}, {274.482574, 137.322357}},
    {{279.346436, 446.824585}, {256.324249, 433.85434},  {232.491455, 415.858124},
     {220.493988, 393.889801}, {207.523743, 371.921478}, {198.44458, 349.953125},
     {191.473083, 326.039276}, {181.583282, 302.044342}, {181.583282, 278.130463},
     {183.528809, 248.136795}, {188.554779, 222.19632},  {199.579483, 201.20076},
     {215.468018, 177.286896}, {242.543381, 164.31665},  {266.37619, 147.293228},
     {295.397095, 152.319183}, {326.363525, 158.317917}, {348.250793, 168.288788},
     {369.327423, 193.256485}, {382.297668, 217.170364}, {386.188721, 246.191254},
     {381.16275, 268.159607},  {384.243195, 296.045593}, {384.243195, 296.045593},
     {384.243195, 296.045593}, {380.190002, 313.069031}, {373.218506, 340.955048},
     {367.219757, 365.922729}, {352.303986, 385.945526}, {338.198853, 409.859406},
     {322.310333, 428.828369}, {304.314117, 442.852448}},
};

LetterStrokes loadStrokes() {
    std::vector<std::string> errors;
    LetterStrokes s = LetterStrokes::load(kSource + "assets/letters/strokes.txt", &errors);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return s;
}

TEST(LetterStrokes, FixedDotsOfAIOLieOnTheStrokes) {
    LetterStrokes strokes = loadStrokes();
    const int letters[3] = {1, 9, 15};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 32; ++k) {
            StrokePoint p{kDots[i][k][0], kDots[i][k][1]};
            // The strokes are drawn separately from these dots and need only pass within 3 points
            // of each, so a stroke may be smoothed but not moved away from its dots.
            EXPECT_LT(strokes.distanceTo(letters[i], p), 3.0)
                << "letter " << letters[i] << " dot " << k;
        }
}

// Checks both directions: every dot lies on a stroke, to within rounding, and the points of every
// stroke have a dot nearby. The second rules out a sampling that crowds all 32 dots onto one
// stroke of a letter.
TEST(LetterStrokes, SampledDotsStayInTheLetterAreaAndCoverTheStrokes) {
    LetterStrokes strokes = loadStrokes();
    for (int n = 1; n <= 26; ++n) {
        ASSERT_FALSE(strokes.strokes(n).empty()) << "letter " << n;
        auto dots = strokes.sample(n, 32);
        ASSERT_EQ(dots.size(), 32u);
        for (const auto& d : dots) {
            EXPECT_GE(d.x, 145);
            EXPECT_LE(d.x, 428);
            EXPECT_GE(d.y, 88);
            EXPECT_LE(d.y, 532);
            EXPECT_LT(strokes.distanceTo(n, d), 1e-6);
        }
        // Every point of the strokes is within one share of the length of some dot.
        const double reach = strokes.length(n) / 32 + 1;
        for (const auto& s : strokes.strokes(n))
            for (const auto& p : s) {
                double best = 1e9;
                for (const auto& d : dots)
                    best = std::min(best, std::hypot(d.x - p.x, d.y - p.y));
                EXPECT_LE(best, reach) << "letter " << n;
            }
    }
}

// Four lines are wrong in different ways: a lower-case letter, a number that is not one, too few
// numbers and an unknown shape. The good lines for A and E around them must survive, so a bad line
// does not end the parsing. Letters are numbered from A as 1, which makes E number 5.
TEST(LetterStrokes, BadLinesAreReportedAndSkipped) {
    std::vector<std::string> errors;
    LetterStrokes s = LetterStrokes::parse("A line 1 2 3 4\n"
                                           "a line 1 2 3 4\n"
                                           "B line 1 2 x 4\n"
                                           "C arc 1 2 3\n"
                                           "D curve 1 2 3 4\n"
                                           "E line 0 0 10 0\n",
                                           &errors);
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_EQ(s.strokes(1).size(), 1u);
    EXPECT_TRUE(s.strokes(2).empty());
    EXPECT_DOUBLE_EQ(s.length(5), 10.0);
    // Dots stand in the middle of equal shares, not at the ends: a line of length 10 cut into 4
    // has shares of 2.5 and dots at 1.25, 3.75, 6.25 and 8.75.
    auto dots = s.sample(5, 4);
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_DOUBLE_EQ(dots[0].x, 1.25);
    EXPECT_DOUBLE_EQ(dots[3].x, 8.75);
}

TEST(LetterStrokes, LetterPicturesCoverTheirStrokes) {
    // The picture spans design x 105..473 and y 40..560 (y up): every dot must be on ink.
    LetterStrokes strokes = loadStrokes();
    // Design y points up and picture rows run down, so the row is 560 - y and the column x - 105:
    // a dot at (190.5, 107.4) falls on column 85, row 452. Alpha must be the full 255, so a dot on
    // a smoothed edge fails, as does one outside the picture.
    for (int n = 1; n <= 26; ++n)
        for (int k = 1; k <= 2; ++k) {
            const Image* img = picture(fmt("mini_%d_%d.png", n, k));
            ASSERT_NE(img, nullptr);
            for (const auto& d : strokes.sample(n, 32))
                EXPECT_EQ(img->alpha(static_cast<int>(d.x - 105), static_cast<int>(560 - d.y)), 255)
                    << "letter " << n << " picture " << k << " at " << d.x << "," << d.y;
        }
}

namespace {

// sRGB channel (0..255) to linear light.
double linear(unsigned char c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance of a linear colour as one of the visions sees it: Machado, Oliveira and
// Fernandes (2009) at severity 1, applied in linear light.
struct Vision {
    const char* name;
    double m[3][3];
};
constexpr Vision kVisions[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia",
     {{0.152286, 1.052583, -0.204868},
      {0.114503, 0.786281, 0.099216},
      {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia",
     {{0.367322, 0.860646, -0.227968},
      {0.280085, 0.672501, 0.047413},
      {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia",
     {{1.255528, -0.076749, -0.178779},
      {-0.078411, 0.930809, 0.147602},
      {0.004733, 0.691367, 0.303900}}},
};

double luminance(const Vision& v, const double rgb[3]) {
    double out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(v.m[i][0] * rgb[0] + v.m[i][1] * rgb[1] + v.m[i][2] * rgb[2], 0.0, 1.0);
    return 0.2126 * out[0] + 0.7152 * out[1] + 0.0722 * out[2];
}

double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

TEST(LetterStrokes, TheRedCrayonStandsOutOnEveryLetterInEveryVision) {
    // The crayon (pure red) runs along the strokes of the filled letter the child traces:
    // within 14 points of every dot it needs 3:1 (the accessible minimum for graphics) in
    // each vision, while the letter still shows its own colour along its edge.
    const double red[3] = {1, 0, 0};
    LetterStrokes strokes = loadStrokes();
    for (int n = 1; n <= 26; ++n) {
        const Image* img = picture(fmt("mini_%d_2.png", n));
        ASSERT_NE(img, nullptr);
        for (const Vision& v : kVisions) {
            double worst = 100;
            for (const auto& d : strokes.sample(n, 32))
                for (int dy = -14; dy <= 14; dy += 2)
                    for (int dx = -14; dx <= 14; dx += 2) {
                        if (dx * dx + dy * dy > 14 * 14) continue;
                        const int x = static_cast<int>(d.x - 105) + dx;
                        const int y = static_cast<int>(560 - d.y) + dy;
                        if (img->alpha(x, y) < 255) continue;
                        const unsigned char* p =
                            &img->px[(static_cast<size_t>(y) * img->w + x) * 4];
                        const double fill[3] = {linear(p[0]), linear(p[1]), linear(p[2])};
                        worst = std::min(worst, contrast(luminance(v, red), luminance(v, fill)));
                    }
            EXPECT_GE(worst, 3.0) << "letter " << n << ", " << v.name;
        }
        size_t ink = 0, coloured = 0;
        for (size_t i = 0; i + 3 < img->px.size(); i += 4) {
            if (img->px[i + 3] < 255) continue;
            ++ink;
            const auto [lo, hi] = std::minmax({img->px[i], img->px[i + 1], img->px[i + 2]});
            if (hi - lo >= 60) ++coloured;
        }
        EXPECT_GT(coloured * 20, ink) << "letter " << n << " lost its colour";
    }
}

TEST(AssetPictures, TheHintHandHasAHaloThatShowsOnAnyBackground) {
    // Seen from outside, anywhere round the hand, the picture begins with a dark rim and
    // turns white just inside it. Whatever lies behind, one of the two has 3:1 against it
    // (white does on backgrounds darker than luminance 0.30, the rim on those lighter than
    // 0.22), so the hand never sinks into the scene.
    const Image* img = picture("Kitchen_HAND.png");
    ASSERT_NE(img, nullptr);
    auto lum = [&](int x, int y) {
        const unsigned char* p = &img->px[(static_cast<size_t>(y) * img->w + x) * 4];
        return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
    };
    // Every pixel of the silhouette's edge (opaque, with a clear neighbour) has the rim
    // within 2 points and white within 7.
    auto near = [&](int x, int y, int r, auto&& want) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int xx = x + dx, yy = y + dy;
                if (dx * dx + dy * dy > r * r || img->alpha(xx, yy) < 200) continue;
                if (want(lum(xx, yy))) return true;
            }
        return false;
    };
    int edges = 0, twoTone = 0;
    for (int y = 0; y < img->h; ++y)
        for (int x = 0; x < img->w; ++x) {
            if (img->alpha(x, y) < 200) continue;
            if (img->alpha(x - 1, y) >= 128 && img->alpha(x + 1, y) >= 128 &&
                img->alpha(x, y - 1) >= 128 && img->alpha(x, y + 1) >= 128)
                continue;
            ++edges;
            if (near(x, y, 2, [](double l) { return l < 0.08; }) &&
                near(x, y, 7, [](double l) { return l > 0.85; }))
                ++twoTone;
        }
    ASSERT_GT(edges, 200);
    EXPECT_EQ(twoTone, edges);
}

// The first run is the build's own, in the assets directory; the second is made here for a sample
// of the pictures. Since files are compared byte for byte, anything in the output that varies from
// run to run, even with two jobs at work, shows up.
TEST(AssetGenerator, TwoRunsGiveIdenticalPictures) {
#ifdef HABITS_NO_ASSETGEN
    GTEST_SKIP() << "this build has no asset generator: its pictures come from a native tree";
#endif
    const std::string gen = std::string(HABITS_BINARY_DIR) + "/tools/assetgen/assetgen";
    REQUIRE_BUILT(fs::exists(gen), "generator not built");
    // The process id keeps parallel test runs from writing into the same directory.
    const fs::path out =
        fs::temp_directory_path() / ("assetgen_repeat_" + std::to_string(::getpid()));
    fs::create_directories(out);
    for (const char* only : {"char3_", "Title_", "Move_Food2_", "toilet_BG"}) {
        // All the runs write into the same directory, so the size list found there at the end may
        // cover fewer pictures than the directory holds. Paths are quoted in case they contain
        // spaces.
        const std::string cmd = "\"" + gen + "\" --recipes \"" + kSource + "assets\" --out \"" +
                                out.string() + "\" --jobs 2 --only " + only + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name == "picture_sizes.txt") {
            // The runs made some of the pictures: their lines are the full list's.
            std::istringstream partial(readText(entry.path().string()));
            const std::string full = readText(kAssets + name);
            // The added newline makes the match reach the end of the line, so that a height of 76
            // cannot pass for 768.
            for (std::string line; std::getline(partial, line);)
                EXPECT_NE(full.find(line + "\n"), std::string::npos) << line;
            continue;
        }
        EXPECT_EQ(readText(entry.path().string()), readText(kAssets + name)) << name;
        ++compared;
    }
    // Guards against filters that match next to nothing: with no files made, the loop above would
    // have no differences to find.
    EXPECT_GT(compared, 40);
    fs::remove_all(out);
}

namespace {

// A sound decoded to mono 44.1 kHz float samples by sox; empty when it cannot be read.
std::vector<float> decodeSound(const std::string& path) {
    const std::string cmd = "sox -V1 \"" + path + "\" -t f32 -r 44100 -c 1 - 2>/dev/null";
    std::vector<float> samples;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return samples;
    float buf[4096];
    size_t n = 0;
    // fread returns the number of whole floats it got, so the last, shorter block is added at its
    // true length.
    while ((n = std::fread(buf, sizeof(float), 4096, p)) > 0)
        samples.insert(samples.end(), buf, buf + n);
    pclose(p);
    return samples;
}

// The kind column of each recipe line, by file name.
std::map<std::string, std::string> soundKinds() {
    std::map<std::string, std::string> kinds;
    std::istringstream in(readText(kSource + "assets/sounds.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string name, kind;
        std::getline(f, name, '|');
        std::getline(f, kind, '|');
        kinds[name] = kind;
    }
    return kinds;
}

} // namespace

TEST(LoudnessMeter, ReadsReferenceTonesAsTheStandardDoes) {
    const double pi = 3.14159265358979323846;
    std::vector<float> tone(5 * 44100), between(44100);
    // A 997 Hz sine peaking at -20 dBFS reads -23.0 LUFS.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.1 * std::sin(2 * pi * 997 * static_cast<double>(i) / 44100));
    loudness::Reading r = loudness::measure(tone, 44100);
    EXPECT_NEAR(r.lufs, -23.0, 0.1);
    EXPECT_NEAR(r.truePeak, -20.0, 0.1);
    // A full-scale sine at a quarter of the rate, sampled 45 degrees off its peaks: the samples
    // reach only -3 dBFS, the signal between them 0 dBTP.
    for (size_t i = 0; i < between.size(); ++i)
        between[i] = static_cast<float>(std::sin(pi / 2 * static_cast<double>(i) + pi / 4));
    EXPECT_NEAR(loudness::measure(between, 44100).truePeak, 0.0, 0.3);
    // Silence around a sound does not lower its loudness (the gates leave it out).
    std::vector<float> padded(3 * 44100, 0.0f);
    padded.insert(padded.end(), tone.begin(), tone.end());
    EXPECT_NEAR(loudness::measure(padded, 44100).lufs, r.lufs, 0.2);
}

TEST(AssetSounds, EachKindLiesInItsLoudnessBand) {
    // Each kind's integrated loudness (LUFS), as the generator aims for it.
    const std::map<std::string, double> bands = {{"say", -18}, {"fx", -21}, {"music", -16}};
    const double tolerance = 1.0, ceilingDbtp = -1.0;
    const double musicVolumeDb = 20 * std::log10(0.2); // the game's music volume
    double quietestVoice = 0, loudestMusic = -100;
    int measured = 0;
    for (const auto& [name, kind] : soundKinds()) {
        auto band = bands.find(kind);
        ASSERT_NE(band, bands.end()) << name << ": kind " << kind;
        std::vector<float> samples = decodeSound(kAssets + name);
        ASSERT_FALSE(samples.empty()) << name;
        loudness::Reading r = loudness::measure(samples, 44100);
        EXPECT_NEAR(r.lufs, band->second, tolerance) << name << " (" << kind << ")";
        EXPECT_LE(r.truePeak, ceilingDbtp) << name;
        if (kind == "say") quietestVoice = std::min(quietestVoice, r.lufs);
        if (kind == "music") loudestMusic = std::max(loudestMusic, r.lufs);
        ++measured;
    }
    EXPECT_EQ(measured, 103);
    // As played, the music lies well under every voice.
    EXPECT_LE(loudestMusic + musicVolumeDb, quietestVoice - 10);
}

namespace {

// Where the speech of a voice line starts and ends, in seconds: the first and last 10 ms
// window louder than 2 % of the line's peak.
std::pair<double, double> speechSpan(const std::vector<float>& s) {
    const size_t win = 441;
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    double first = -1, last = -1;
    for (size_t i = 0; i + win <= s.size(); i += win) {
        float m = 0;
        for (size_t k = i; k < i + win; ++k)
            m = std::max(m, std::fabs(s[k]));
        if (m < 0.02f * peak) continue;
        if (first < 0) first = static_cast<double>(i) / 44100;
        last = static_cast<double>(i + win) / 44100;
    }
    return {first, last};
}

} // namespace

// The voice speaks to a three-year-old: sentences at about three syllables a second (an
// adult's conversational pace is 4.3 to 5), and a word said alone drawn out to at least
// 0.6 s after a pause.
TEST(AssetSounds, VoiceLinesArePacedForSmallChildren) {
    struct Line {
        const char* file;
        int syllables; // 0: a word said alone
    } lines[] = {
        {"MAy I have something to eat please.ogg", 8},
        {"I cant control now.ogg", 6},
        {"Remove the dirty Clothes.ogg", 6},
        {"Dont forget to flush.ogg", 5},
        {"Switch on the machine.ogg", 5},
        {"Burger.ogg", 0},
        {"Sound_Word_3.ogg", 0},   // Cat
        {"Sound_Word_19.ogg", 0},  // Sun
        {"Sound_Alpha_12.ogg", 0}, // L
        {"Well done.ogg", 0},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.file);
        const std::vector<float> samples = decodeSound(kAssets + l.file);
        ASSERT_FALSE(samples.empty());
        const auto [from, to] = speechSpan(samples);
        ASSERT_GT(to, from);
        if (l.syllables > 0) {
            const double rate = l.syllables / (to - from);
            EXPECT_GT(rate, 2.4);
            EXPECT_LT(rate, 3.8);
        } else {
            EXPECT_GE(to - from, 0.6);
            EXPECT_GE(from, 0.25); // the pause before the word
        }
    }
}
