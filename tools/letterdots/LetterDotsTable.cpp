#include "tools/letterdots/LetterDotsTable.h"

#include "minigames/LetterDots.h"

#include <cstdio>
#include <sstream>

namespace letterdots {

std::vector<assetgen::StrokePoint> sampleLetter(const assetgen::LetterStrokes& s, int letter) {
    if (letter == 3) {
        auto pts = s.sample(letter, kLetterDots - 1);
        if (!pts.empty()) pts.push_back(pts.back());
        return pts;
    }
    return s.sample(letter, kLetterDots);
}

std::string tableSource(const assetgen::LetterStrokes& s) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::ostringstream out;
    out << "// Generated from assets/letters/strokes.txt by tools/letterdots; do not edit by "
           "hand.\n"
           "// After editing the strokes, regenerate it with\n"
           "//     cmake --build --preset asan --target letter_dots\n"
           "// (any preset). The test LetterDotsTable.MatchesStrokeFile checks that it is "
           "current.\n"
           "// See LetterDots.h.\n"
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
    out << "}};\n\n";

    // Every letter's strokes, flattened, for judging a trace (LetterTrace.h).
    out << "const eng::Vec2 kLetterStrokePoints[] = {\n";
    std::vector<std::string> spans;
    int first = 0;
    for (int letter = 1; letter <= kLetterCount; ++letter) {
        for (const auto& stroke : s.strokes(letter)) {
            out << "    // " << kLetters[letter - 1] << "\n";
            for (const auto& p : stroke) {
                std::snprintf(buf, sizeof buf, "    {%.6ff, %.6ff},\n", p.x, p.y);
                out << buf;
            }
            const int count = static_cast<int>(stroke.size());
            std::snprintf(buf, sizeof buf, "    {%d, %d, %d},\n", letter, first, count);
            spans.emplace_back(buf);
            first += count;
        }
    }
    out << "};\n\n"
           "const LetterStrokeSpan kLetterStrokeSpans[] = {\n";
    for (const auto& span : spans)
        out << span;
    out << "};\n\n"
           "const int kLetterStrokeSpanCount = "
        << spans.size() << ";\n";
    return out.str();
}

} // namespace letterdots
