// letterdots STROKES OUT: writes the generated part of the letter dot table (OUT, normally
// minigames/LetterDotsSampled.cpp) from the letter stroke file (STROKES, normally
// assets/letters/strokes.txt). The `letter_dots` build target runs it on those two files.

#include "tools/letterdots/LetterDotsTable.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: letterdots STROKES OUT\n");
        return 2;
    }
    std::vector<std::string> errors;
    const auto strokes = assetgen::LetterStrokes::load(argv[1], &errors);
    for (const auto& e : errors)
        std::fprintf(stderr, "%s: %s\n", argv[1], e.c_str());
    if (!errors.empty()) return 1;
    const std::string text = letterdots::tableSource(strokes);
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "letterdots: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("wrote %s\n", argv[2]);
    return 0;
}
