// A picture file, from its header to what is shown: the size read from the header, the
// decoded pixels and the picture drawn from the file. A decoded picture has the size its
// header gives (when the header reader takes it), within the size cap, and all its
// pixels; a picture that cannot be decoded shows a stand-in of at most 64 pixels a side,
// whatever size the header declared.

#include "Property.h"

#include "engine/Engine.h"
#include "engine/Picture.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Quiet : eng::Log {
    void debug(const std::string&) override {}
};

bool whole(const eng::Image& img) {
    return img.width > 0 && img.height > 0 &&
           img.rgba.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One engine for the log lines of failed decodes; one file per process.
    static std::unique_ptr<eng::Engine> engine = [] {
        eng::Services s;
        s.log = std::make_unique<Quiet>();
        return std::make_unique<eng::Engine>(std::move(s));
    }();
    // In memory (/dev/shm) where there is one: a file on disk per input is slow.
    static const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                    ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    static const std::string path =
        (folder / ("fuzz-picture-" + std::to_string(::getpid()) + ".png")).string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }

    int w = 0, h = 0;
    const bool sized = eng::readPngSize(path, w, h);
    if (sized) fuzz::check(w > 0 && h > 0, "a header's size is positive");
    eng::Image img;
    std::string error;
    const bool decoded = eng::decodePng(path, img, &error);
    if (!decoded) {
        fuzz::check(!error.empty(), "a refused picture has a reason");
    } else {
        fuzz::check(whole(img), "a decoded picture has all its pixels");
        fuzz::check(eng::pictureTooLarge(img.width, img.height).empty(),
                    "a decoded picture is within the size cap");
        // libpng also takes a file with a chunk before its IHDR, which the header reader
        // refuses (such a picture is never placed, so never decoded by the game).
        fuzz::check(!sized || (img.width == w && img.height == h),
                    "a decoded picture has its header's size");
    }
    // As the game places it: at the header's size when within the cap (a larger one is
    // refused before it is placed).
    if (sized && eng::pictureTooLarge(w, h).empty()) {
        eng::Picture picture("fuzz.png", w, h, path, false);
        const eng::Image& shown = picture.image();
        fuzz::check(whole(shown), "a shown picture has all its pixels");
        if (decoded)
            fuzz::check(shown.width == w && shown.height == h, "a decoded picture is shown");
        else
            fuzz::check(shown.width <= eng::kStandInSide && shown.height <= eng::kStandInSide,
                        "a stand-in is small");
    }
    return 0;
}
