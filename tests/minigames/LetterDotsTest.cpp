// The letter dot table against the stroke file the letter pictures are drawn from.

#include "minigames/LetterDots.h"
#include "tools/assetgen/LetterStrokes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kStrokeFile = std::string(HABITS_SOURCE_DIR) + "/assets/letters/strokes.txt";
const std::string kTableFile = std::string(HABITS_SOURCE_DIR) + "/minigames/LetterDotsSampled.cpp";

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

assetgen::LetterStrokes loadStrokes() {
    std::vector<std::string> errors;
    auto strokes = assetgen::LetterStrokes::load(kStrokeFile, &errors);
    for (const auto& e : errors)
        ADD_FAILURE() << kStrokeFile << ": " << e;
    return strokes;
}

// The dots a letter gets from its strokes (see LetterDots.h for the rule).
std::vector<assetgen::StrokePoint> sampleLetter(const assetgen::LetterStrokes& s, int letter) {
    if (letter == 3) {
        auto pts = s.sample(letter, kLetterDots - 1);
        if (!pts.empty()) pts.push_back(pts.back());
        return pts;
    }
    return s.sample(letter, kLetterDots);
}

// The text of LetterDotsSampled.cpp for these strokes.
std::string generateTable(const assetgen::LetterStrokes& s) {
    std::ostringstream out;
    out << "// Generated from assets/letters/strokes.txt by the test "
           "LetterDotsTable.MatchesStrokeFile\n"
           "// (run with HABITS_WRITE_LETTER_DOTS=1); do not edit by hand. See LetterDots.h.\n"
           "// clang-format off\n"
           "#include \"minigames/LetterDots.h\"\n\n"
           "const std::array<LetterDotRow, kLetterCount + 1> kSampledLetterDots{{\n"
           "    {}, // unused\n";
    char buf[64];
    for (int letter = 1; letter <= kLetterCount; ++letter) {
        const char name = kLetters[letter - 1];
        if (isFixedLetter(letter)) {
            out << "    {}, // " << name << ": fixed, see LetterDots.cpp\n";
            continue;
        }
        out << "    {{ // " << name << "\n";
        for (const auto& p : sampleLetter(s, letter)) {
            std::snprintf(buf, sizeof buf, "        {%.6ff, %.6ff},\n", p.x, p.y);
            out << buf;
        }
        out << "    }},\n";
    }
    out << "}};\n";
    return out.str();
}

} // namespace

TEST(LetterDotsTable, MatchesStrokeFile) {
    const auto strokes = loadStrokes();
    if (const char* w = std::getenv("HABITS_WRITE_LETTER_DOTS"); w && std::string(w) == "1") {
        std::ofstream(kTableFile) << generateTable(strokes);
        GTEST_SKIP() << "wrote " << kTableFile;
    }
    for (int letter = 1; letter <= kLetterCount; ++letter) {
        if (isFixedLetter(letter)) continue;
        const auto fresh = sampleLetter(strokes, letter);
        ASSERT_EQ(fresh.size(), static_cast<size_t>(kLetterDots)) << kLetters[letter - 1];
        const LetterDotRow& row = kSampledLetterDots[static_cast<size_t>(letter)];
        for (int k = 0; k < kLetterDots; ++k) {
            const auto& want = fresh[static_cast<size_t>(k)];
            const auto got = row[static_cast<size_t>(k)];
            EXPECT_NEAR(got.x, want.x, 1e-3)
                << kLetters[letter - 1] << " dot " << k << ": regenerate (see LetterDots.h)";
            EXPECT_NEAR(got.y, want.y, 1e-3) << kLetters[letter - 1] << " dot " << k;
        }
    }
}

// The fixed letters belong to the same pictures: their dots lie on the drawn strokes.
TEST(LetterDotsTable, FixedLettersLieOnTheirStrokes) {
    const auto strokes = loadStrokes();
    for (int letter : {1, 9, 15}) {
        for (int k = 0; k < kLetterDots; ++k) {
            const eng::Vec2 p = letterDot(letter, k);
            EXPECT_LT(strokes.distanceTo(letter, {p.x, p.y}), 0.5)
                << kLetters[letter - 1] << " dot " << k;
        }
    }
}

TEST(LetterDotsTable, EveryDotInsideTheLetterArea) {
    for (int letter = 1; letter <= kLetterCount; ++letter) {
        for (int k = 0; k < kLetterDots; ++k) {
            const eng::Vec2 p = letterDot(letter, k);
            EXPECT_GE(p.x, 145.0f) << kLetters[letter - 1] << " dot " << k;
            EXPECT_LE(p.x, 428.0f) << kLetters[letter - 1] << " dot " << k;
            EXPECT_GE(p.y, 88.0f) << kLetters[letter - 1] << " dot " << k;
            EXPECT_LE(p.y, 532.0f) << kLetters[letter - 1] << " dot " << k;
        }
    }
}

// Shared points: C 30/31, I 13/14 and O 22..24; no other letter repeats a point.
TEST(LetterDotsTable, SharedPointsOnlyWhereWanted) {
    const std::set<std::pair<int, int>> wanted{{3, 30},  {3, 31},  {9, 13}, {9, 14},
                                               {15, 22}, {15, 23}, {15, 24}};
    std::set<std::pair<int, int>> shared;
    for (int letter = 1; letter <= kLetterCount; ++letter)
        for (int a = 0; a < kLetterDots; ++a)
            for (int b = a + 1; b < kLetterDots; ++b)
                if (letterDot(letter, a) == letterDot(letter, b)) {
                    shared.insert({letter, a});
                    shared.insert({letter, b});
                }
    EXPECT_EQ(shared, wanted);
}

TEST(LetterDotsTable, OutOfRangeIsLoggedNotFatal) {
    EXPECT_EQ(letterDots(0), nullptr);
    EXPECT_EQ(letterDots(27), nullptr);
    EXPECT_EQ(letterDot(5, 32), eng::Vec2(1000000, 1000000));
    EXPECT_EQ(letterDot(-1, 0), eng::Vec2(1000000, 1000000));
}
