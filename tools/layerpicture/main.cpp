// layerpicture FILE: writes the layer picture of the include rules' tables
// (tests/layering/LayerRules.h) between the picture markers of FILE (docs/architecture.md).
// Run through the build target layer_picture.

#include "layering/LayerRules.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: layerpicture FILE\n");
        return 2;
    }
    std::stringstream text;
    {
        std::ifstream in(argv[1]);
        if (!in) {
            std::fprintf(stderr, "layerpicture: cannot read %s\n", argv[1]);
            return 1;
        }
        text << in.rdbuf();
    }
    const std::string before = text.str();
    if (layer_rules::pictureIn(before).empty() &&
        before.find(layer_rules::kPictureBegin) == std::string::npos) {
        std::fprintf(stderr, "layerpicture: %s has no picture markers\n", argv[1]);
        return 1;
    }
    const std::string after = layer_rules::withPicture(before, layer_rules::layerPicture());
    if (after != before) std::ofstream(argv[1], std::ios::trunc) << after;
    return 0;
}
