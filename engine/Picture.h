#pragma once
// Pictures: named images whose size is read from the file. Pixels are decoded on demand
// and may be let go once a backend holds its own copy; they are decoded again if needed.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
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

class Picture : public std::enable_shared_from_this<Picture> {
  public:
    Picture(std::string name, int width, int height, std::string path, bool placeholder);
    // A picture whose pixels live in memory (render textures).
    Picture(std::string name, int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The file the pixels come from ("" for a stand-in or an in-memory picture).
    const std::string& path() const { return path_; }
    // Never reused within a process, unlike the address: backends key their copies by it.
    uint64_t id() const { return id_; }
    // True when the file was missing and a stand-in is shown instead.
    bool isPlaceholder() const { return placeholder_; }
    // The decoded pixels: decoded on first use and again after releasePixels() (a stand-in
    // pattern if decoding fails).
    const Image& image() const;
    // True while the decoded pixels are held.
    bool hasPixels() const { return resident_; }
    // A backend that holds its own copy (a texture) calls this: a picture read from a file
    // forgets its pixels until image() is asked again (the texture was lost). In-memory
    // pictures and pictures kept with keepPixels() hold on to theirs.
    void releasePixels() const;
    // The pixels stay: the CPU rasteriser reads them on every draw.
    void keepPixels() const { keep_ = true; }
    // Takes pixels decoded elsewhere, ahead of the first draw. Ignored, returning false,
    // when the picture holds or ever held pixels (they may be in a texture by now) or
    // `img` does not have the picture's size.
    bool adoptPixels(Image&& img) const;
    // True for the first caller only: decoding the file is claimed by whoever asks first
    // (a decoder working ahead skips a picture already claimed by its first draw). Safe
    // from any thread.
    bool claimDecode() const { return !claimed_.exchange(true); }
    // Any thread, by the decoder that claimed the picture, once it is done (`ok` false: it
    // failed). A draw that found the claim taken waits for this rather than decoding the
    // file a second time; the rest is taken over with takeDecoded().
    void handDecoded(Image&& img, bool ok) const;
    // Engine thread: takes what handDecoded() left unless a draw took it first (see
    // adoptPixels).
    void takeDecoded() const;
    // Engine thread: a decoder working ahead has taken the picture (queued) or let it go
    // (its pixels handed over, or nothing to hand). While taken and never drawn, a drawing
    // backend may wait for it rather than decode it in a frame.
    void setDecodingAhead(bool taken) const { ahead_ = taken; }
    bool decodingAhead() const { return ahead_ && !held_; }
    // Writable pixels for in-memory pictures; call touch() after changing them.
    Image& mutableImage();
    // In-memory pictures whose drawing is put off until someone looks: `paint` is called
    // with the pixels each time before they are read (image(), mutableImage()), to finish
    // what is pending. Empty: no hook.
    void setBeforeRead(std::function<void(Image&)> paint) { beforeRead_ = std::move(paint); }
    void touch() { ++version_; }
    // Changes whenever the pixels change, so backends know when to re-upload.
    uint64_t version() const { return version_; }

    // Bytes of decoded file pictures held now by all pictures, and the most held at once
    // since the last resetPeakDecodedBytes().
    static size_t decodedBytes();
    static size_t peakDecodedBytes();
    static void resetPeakDecodedBytes();

  private:
    void hold(Image&& img) const;
    void drop() const;

    std::string name_;
    int width_, height_;
    std::string path_;
    bool placeholder_;
    bool inMemory_;
    uint64_t id_;
    mutable bool resident_ = false;
    mutable bool held_ = false; // pixels were held at some time
    mutable bool keep_ = false;
    mutable bool failed_ = false;     // decoding failed once: the stand-in from then on
    mutable bool sizeWarned_ = false; // decoded at another size than it was placed at: logged
    mutable bool ahead_ = false;      // queued for a decoder working ahead
    mutable Image image_;
    mutable std::atomic<bool> claimed_{false};
    // What the decoder that claimed the picture hands over, under handMutex_.
    mutable std::mutex handMutex_;
    mutable std::condition_variable handed_;
    mutable bool handDone_ = false, handOk_ = false;
    mutable Image handImage_;
    std::function<void(Image&)> beforeRead_;
    mutable bool painting_ = false;
    uint64_t version_ = 1;
};
using PicturePtr = std::shared_ptr<Picture>;

// The largest picture decoded: 4096 pixels a side and 2048 x 1536 pixels in all (a
// tablet's whole screen at twice the design size; our largest picture, 2048 x 768, is
// half that). A larger file is refused, so a 33-byte header cannot ask for gigabytes, and
// one picture at the limit (held decoded and as a texture) adds at most 25 MB.
constexpr int kMaxPictureSide = 4096;
constexpr int64_t kMaxPicturePixels = 2048 * 1536;
// Why a picture of `w` x `h` is too large to decode ("" when it is not).
std::string pictureTooLarge(int64_t w, int64_t h);
// The stand-in shown for a missing or undecodable picture is at most this many pixels a
// side, stretched over the picture's place, whatever size the file declared.
constexpr int kStandInSide = 64;

// Reads the width and height from a PNG file's header; false if it is not a PNG.
bool readPngSize(const std::string& path, int& width, int& height);
// Decodes a PNG file to RGBA8; false (with `error` set) on failure or when it is too large
// (pictureTooLarge).
bool decodePng(const std::string& path, Image& out, std::string* error = nullptr);
// Writes RGBA8 to a PNG file without timestamps (byte-identical for identical pixels).
bool writePng(const std::string& path, const Image& img, std::string* error = nullptr);

} // namespace eng
