// The letter dot table against the stroke file the letter pictures are drawn from.

#include "minigames/LetterDots.h"
#include "tools/assetgen/LetterStrokes.h"
#include "tools/letterdots/LetterDotsTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kStrokeFile = std::string(HABITS_SOURCE_DIR) + "/assets/letters/strokes.txt";
const std::string kTableFile = std::string(HABITS_SOURCE_DIR) + "/minigames/LetterDotsSampled.cpp";

// Letters are numbered from 1, so letter n is named by kLetters[n - 1]: 3 gives 'C'. The names
// serve failure messages only.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Each load error becomes a non-fatal failure and the strokes are returned all the same, so the
// calling test goes on and may report further mismatches after the real cause.
assetgen::LetterStrokes loadStrokes() {
    std::vector<std::string> errors;
    auto strokes = assetgen::LetterStrokes::load(kStrokeFile, &errors);
    for (const auto& e : errors)
        ADD_FAILURE() << kStrokeFile << ": " << e;
    return strokes;
}

// Binary mode keeps line endings as they are on disk, which the byte comparison needs. A file that
// cannot be opened gives an empty string and no error of its own.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

// The generated file is what the generator makes of the stroke file today, to the byte,
// and the game's table holds the same points.
TEST(LetterDotsTable, MatchesStrokeFile) {
    const auto strokes = loadStrokes();
    const char* regenerate = "minigames/LetterDotsSampled.cpp is stale: regenerate it with\n"
                             "    cmake --build --preset asan --target letter_dots\n"
                             "(or the preset of this build)";
    EXPECT_EQ(readFile(kTableFile), letterdots::tableSource(strokes)) << regenerate;
    for (int letter = 1; letter <= kLetterCount; ++letter) {
        if (isFixedLetter(letter)) continue;
        const auto fresh = letterdots::sampleLetter(strokes, letter);
        // This must be fatal: the loop below indexes fresh up to kLetterDots - 1, which would run
        // past the end of a shorter list.
        ASSERT_EQ(fresh.size(), static_cast<size_t>(kLetterDots)) << kLetters[letter - 1];
        // The row index is the letter number itself, not letter - 1 as for kLetters.
        const LetterDotRow& row = kSampledLetterDots[static_cast<size_t>(letter)];
        for (int k = 0; k < kLetterDots; ++k) {
            const auto& want = fresh[static_cast<size_t>(k)];
            const auto got = row[static_cast<size_t>(k)];
            EXPECT_NEAR(got.x, want.x, 1e-3)
                << kLetters[letter - 1] << " dot " << k << ": " << regenerate;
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
    // Entries are {letter, dot index}. Each equal pair puts in both of its dots and the set drops
    // repeats: for O, the pairs 22/23, 22/24 and 23/24 make six inserts but three entries.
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

// Letters 0 and 27 lie just outside A to Z, and dot 32 is one past the last index, 31. A bad row
// gives nullptr, a bad dot the far-off point (1000000, 1000000).
TEST(LetterDotsTable, OutOfRangeIsLoggedNotFatal) {
    EXPECT_EQ(letterDots(0), nullptr);
    EXPECT_EQ(letterDots(27), nullptr);
    EXPECT_EQ(letterDot(5, 32), eng::Vec2(1000000, 1000000));
    EXPECT_EQ(letterDot(-1, 0), eng::Vec2(1000000, 1000000));
}
