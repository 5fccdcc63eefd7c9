#include "engine/Picture.h"

#include "engine/Engine.h"

#if HABITS_PNG_STB
// Builds without libpng (the web) decode and write PNG files with stb.
#define STBI_ONLY_PNG
// Gives stb the same limit per side as pictureTooLarge(). The name is qualified because stb
// expands it outside the eng namespace.
#define STBI_MAX_DIMENSIONS eng::kMaxPictureSide
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#else
#include <png.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace eng {

namespace {

// The stand-in pattern: magenta and white squares of 8 pixels, opaque, at most
// kStandInSide a side (drawn stretched over the picture's size).
void fillChecker(Image& img, int w, int h) {
    w = std::min(w, kStandInSide);
    h = std::min(h, kStandInSide);
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) +
                                    static_cast<size_t>(x)) *
                                   4];
            // All bytes start at 255, so clearing green is enough. Pixel (0, 0) gives 0 + 0, which
            // is even and magenta; pixel (8, 0) gives 1 + 0, which is odd and stays white.
            if (((x / 8) + (y / 8)) % 2 == 0) p[1] = 0; // magenta: 255, 0, 255
        }
    }
}

} // namespace

namespace {

// Atomic, so pictures created on different threads still get different ids. The first id is 1.
std::atomic<uint64_t> gNextId{1};
std::atomic<size_t> gDecoded{0}, gPeakDecoded{0};

size_t bytesOf(const Image& img) {
    return img.rgba.size();
}

} // namespace

// Reads nothing from disk; the file is opened when the pixels are first asked for.
Picture::Picture(std::string name, int width, int height, std::string path, bool placeholder)
    : name_(std::move(name)), width_(width), height_(height), path_(std::move(path)),
      placeholder_(placeholder), inMemory_(false), id_(gNextId++) {}

Picture::Picture(std::string name, int width, int height)
    : name_(std::move(name)), width_(width), height_(height), placeholder_(false), inMemory_(true),
      id_(gNextId++) {
    // Clear (transparent) from the start; the zeros are written when the pixels are
    // first read, so a canvas nobody looks at (a headless game's) costs no memory.
    image_.width = width_;
    image_.height = height_;
    // Marks the canvas resident at once, so image() takes its early branch and does not try to
    // decode a file.
    resident_ = true;
}

// Gives the picture's bytes back to the shared total.
Picture::~Picture() {
    drop();
}

// Call it only when no pixels are resident: it adds the new bytes without subtracting old ones.
// held_ stays set after drop(), so it records that pixels were held at some time, while resident_
// says that they are here now.
void Picture::hold(Image&& img) const {
    image_ = std::move(img);
    resident_ = held_ = true;
    if (inMemory_) return;
    size_t now = gDecoded += bytesOf(image_);
    size_t peak = gPeakDecoded.load();
    // Raises the peak without a lock. A failed exchange reloads `peak`, so the loop ends as soon
    // as another thread has stored a value at least as high.
    while (now > peak && !gPeakDecoded.compare_exchange_weak(peak, now)) {
    }
}

void Picture::drop() const {
    if (!resident_) return;
    // Must come before the image is cleared, since the count is taken from its buffer.
    if (!inMemory_) gDecoded -= bytesOf(image_);
    image_ = Image{};
    resident_ = false;
}

const Image& Picture::image() const {
    if (resident_) {
        if (inMemory_ && image_.rgba.empty())
            image_.rgba.assign(static_cast<size_t>(width_ > 0 ? width_ : 0) *
                                   static_cast<size_t>(height_ > 0 ? height_ : 0) * 4,
                               0);
        // The hook may itself ask for this picture's image. painting_ makes that inner call return
        // the pixels directly instead of running the hook again without end.
        if (beforeRead_ && !painting_) {
            painting_ = true;
            beforeRead_(image_);
            painting_ = false;
        }
        return image_;
    }
    Image img;
    bool handed = false;
    // The hand-over serves the first load. Once pixels have been held and dropped, held_ is set
    // and the file is read again here without waiting.
    if (!claimDecode() && !held_) {
        // The decoder working ahead is reading this file now: its pixels, not a second read.
        std::unique_lock<std::mutex> lock(handMutex_);
        // The predicate covers a hand-over that finished before the wait began, as well as
        // spurious wake-ups. Whoever claims the decode must call handDecoded() even on failure, or
        // this wait does not end. After a failed hand-over the file is tried again below.
        handed_.wait(lock, [this] { return handDone_; });
        if (handOk_) img = std::move(handImage_);
        handed = handOk_;
        handOk_ = false;
    }
    int w = width_ > 0 ? width_ : 64, h = height_ > 0 ? height_ : 64;
    std::string error;
    if (placeholder_ || path_.empty() || failed_) {
        fillChecker(img, w, h);
    } else if (!handed && !decodePng(path_, img, &error)) {
        logf("Bad picture: %s: cannot decode (%s); showing a stand-in", name_.c_str(),
             error.c_str());
        // Remembered so that a bad file is neither read nor logged again when the pixels are
        // dropped and asked for later.
        failed_ = true;
        fillChecker(img, w, h);
    } else if ((img.width != width_ || img.height != height_) && !sizeWarned_) {
        // Placed at a size taken from its folder's picture_sizes.txt that is out of date.
        sizeWarned_ = true;
        logf("Picture %s is %dx%d, not the %dx%d it was placed at (picture_sizes.txt is "
             "out of date)",
             name_.c_str(), img.width, img.height, width_, height_);
    }
    hold(std::move(img));
    return image_;
}

void Picture::handDecoded(Image&& img, bool ok) const {
    {
        std::lock_guard<std::mutex> lock(handMutex_);
        handImage_ = std::move(img);
        handOk_ = ok;
        handDone_ = true;
    }
    // Notified after the lock is released, so a woken reader does not run straight into a mutex
    // still held here.
    handed_.notify_all();
}

// Collects pixels that were handed over but not yet picked up by image(). Clearing handOk_ under
// the lock lets just one of the two take them, and the adoption happens outside the lock.
void Picture::takeDecoded() const {
    Image img;
    {
        std::lock_guard<std::mutex> lock(handMutex_);
        if (!handOk_) return;
        img = std::move(handImage_);
        handOk_ = false;
    }
    adoptPixels(std::move(img));
}

void Picture::releasePixels() const {
    // A canvas has no file to be decoded from again, so dropping it would lose its content.
    if (!inMemory_ && !keep_) drop();
}

bool Picture::adoptPixels(Image&& img) const {
    // Pixels of the wrong size are refused, which leaves the file to image(), where the mismatch
    // is logged. A refused image is not moved from.
    if (held_ || img.width != width_ || img.height != height_ ||
        img.rgba.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
        return false;
    hold(std::move(img));
    return true;
}

Image& Picture::mutableImage() {
    // Called for its effect: it decodes the file or fills the canvas with zeros, so the returned
    // image has its pixels. Edits to a file picture are lost once its pixels are dropped, because
    // the next read decodes the file again.
    image();
    return image_;
}

size_t Picture::decodedBytes() {
    return gDecoded.load();
}

size_t Picture::peakDecodedBytes() {
    return gPeakDecoded.load();
}

void Picture::resetPeakDecodedBytes() {
    // Restarts from the present total, not zero, because pixels still held count towards the next
    // peak.
    gPeakDecoded.store(gDecoded.load());
}

std::string pictureTooLarge(int64_t w, int64_t h) {
    // An empty string means the size is allowed. The sides are tested before the product, and the
    // arithmetic is 64-bit, so large header values do not overflow it.
    if (w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels) return {};
    return std::to_string(w) + " x " + std::to_string(h) + " is larger than a picture may be (" +
           std::to_string(kMaxPictureSide) + " a side, " + std::to_string(kMaxPicturePixels) +
           " pixels)";
}

// Takes the size from the fixed start of a PNG file without decoding it: 8 signature bytes, 4 of
// length, the IHDR name at offset 12, then width at 16 and height at 20. The outputs are left
// untouched on failure.
bool readPngSize(const std::string& path, int& width, int& height) {
    // A plain file read: a stream or stdio buffer would cost more than the 24 bytes read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char h[24];
    size_t got = 0;
    // read() may return fewer bytes than asked for or be interrupted by a signal, so it is
    // repeated until 24 bytes have arrived, the file ends or a real error occurs.
    while (got < sizeof h) {
        ssize_t n = ::read(fd, h + got, sizeof h - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != sizeof h) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    auto be32 = [](const unsigned char* p) {
        // PNG stores numbers with the highest byte first: the bytes 0, 0, 1, 0 give 256.
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    uint32_t w = be32(h + 16), hh = be32(h + 20);
    // Larger values would not fit the int outputs.
    if (w == 0 || hh == 0 || w > 0x7fffffff || hh > 0x7fffffff) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(hh);
    return true;
}

#if HABITS_PNG_STB

bool decodePng(const std::string& path, Image& out, std::string* error) {
    int w = 0, h = 0;
    // Checks the header first so that an oversized picture is refused before its pixels are
    // decoded. If the header cannot be read, stb is still tried and supplies the error text.
    if (readPngSize(path, w, h)) {
        if (std::string why = pictureTooLarge(w, h); !why.empty()) {
            if (error) *error = why;
            return false;
        }
    }
    int channels = 0;
    // The final 4 asks for RGBA whatever channels the file has, which the size computed for the
    // copy below depends on.
    stbi_uc* px = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!px) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not a PNG";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

bool writePng(const std::string& path, const Image& img, std::string* error) {
    // The encoder reads width * height * 4 bytes from the buffer, so a shorter one would be read
    // past its end.
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
        if (error) *error = "image size does not match its pixels";
        return false;
    }
    if (!stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

#else

bool decodePng(const std::string& path, Image& out, std::string* error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    // This step reads the header alone, which allows the size check below to run before the pixel
    // buffer is allocated.
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        if (error) *error = img.message;
        png_image_free(&img);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format: 4 bytes
    // a pixel here.
    img.format = PNG_FORMAT_RGBA;
    if (std::string why = pictureTooLarge(img.width, img.height); !why.empty()) {
        if (error) *error = why;
        png_image_free(&img);
        return false;
    }
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
        if (error) *error = img.message;
        png_image_free(&img);
        return false;
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    // `out` is filled only after the whole decode has succeeded, so a failure leaves the caller's
    // image as it was.
    out.rgba = std::move(buf);
    png_image_free(&img);
    return true;
}

bool writePng(const std::string& path, const Image& img, std::string* error) {
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4) {
        if (error) *error = "image size does not match its pixels";
        return false;
    }
    // The simplified writer adds no time chunk, so equal pixels give equal bytes.
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    p.width = static_cast<png_uint_32>(img.width);
    p.height = static_cast<png_uint_32>(img.height);
    p.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are packed without gaps, which the size check
    // above has established.
    if (!png_image_write_to_file(&p, path.c_str(), 0, img.rgba.data(), 0, nullptr)) {
        if (error) *error = p.message;
        png_image_free(&p);
        return false;
    }
    png_image_free(&p);
    return true;
}

#endif

} // namespace eng
