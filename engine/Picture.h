#pragma once
// Pictures: named images whose size is read from the file, with pixels decoded on demand.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class Resources;

// An RGBA8 image (straight alpha, rows top to bottom).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class Picture {
public:
    Picture(std::string name, int width, int height, std::string path, bool placeholder);
    // A picture whose pixels live in memory (render textures).
    Picture(std::string name, int width, int height);
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // True when the file was missing and a stand-in is shown instead.
    bool isPlaceholder() const { return placeholder_; }
    // The decoded pixels (decoded once, on first use; a stand-in pattern if decoding fails).
    const Image& image() const;
    // Writable pixels for in-memory pictures; call touch() after changing them.
    Image& mutableImage();
    void touch() { ++version_; }
    // Changes whenever the pixels change, so backends know when to re-upload.
    uint64_t version() const { return version_; }

private:
    std::string name_;
    int width_, height_;
    std::string path_;
    bool placeholder_;
    mutable std::once_flag decoded_;
    mutable Image image_;
    uint64_t version_ = 1;
};
using PicturePtr = std::shared_ptr<Picture>;

// Reads the width and height from a PNG file's header; false if it is not a PNG.
bool readPngSize(const std::string& path, int& width, int& height);
// Decodes a PNG file to RGBA8; false (with `error` set) on failure.
bool decodePng(const std::string& path, Image& out, std::string* error = nullptr);
// Writes RGBA8 to a PNG file without timestamps (byte-identical for identical pixels).
bool writePng(const std::string& path, const Image& img, std::string* error = nullptr);

} // namespace eng
