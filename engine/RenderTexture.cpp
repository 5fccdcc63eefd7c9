#include "engine/RenderTexture.h"

#include "engine/Draw.h"
#include "engine/Engine.h"

#include <algorithm>

namespace eng {

namespace {

// Quads waiting at most (about 64 bytes each); more are rasterised at once.
constexpr size_t kMaxPending = 8192;

} // namespace

struct RenderTexture::Pending {
    std::vector<DrawQuad> quads;
    // The pictures the waiting quads show, held until they are drawn.
    std::vector<std::shared_ptr<const Picture>> sources;

    void flush(Image& img) {
        if (quads.empty()) return;
        // World origin at the canvas's bottom-left, one pixel per point, rows top down.
        AffineTransform worldToCanvas{1, 0, 0, -1, 0, static_cast<float>(img.height)};
        rasterize(quads, img, worldToCanvas);
        drop();
    }
    void drop() {
        quads.clear();
        sources.clear();
    }
};

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto rt = std::make_shared<RenderTexture>();
    width = std::max(1, width);
    height = std::max(1, height);
    rt->canvas_ = std::make_shared<Picture>("(render texture)", width, height);
    rt->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    rt->pending_ = std::make_shared<Pending>();
    rt->canvas_->setBeforeRead([pending = rt->pending_](Image& img) { pending->flush(img); });
    return rt;
}

void RenderTexture::begin() {
    drawing_ = true;
}

void RenderTexture::visit(const Node& node) {
    if (!drawing_) logf("RenderTexture: visit() outside begin()/end(); drawing anyway");
    Pending& p = *pending_;
    const size_t first = p.quads.size();
    AffineTransform base =
        node.parent() ? node.parent()->nodeToWorldTransform() : AffineTransform::identity();
    collectDrawList(node, p.quads, base);
    // A quad can wait when its picture's pixels cannot change meanwhile: a file's (or its
    // stand-in), held until drawn. Another canvas is drawn from as it is now.
    bool wait = p.quads.size() < kMaxPending;
    for (size_t i = first; wait && i < p.quads.size(); ++i) {
        const Picture* pic = p.quads[i].picture;
        if (!pic) continue;
        std::shared_ptr<const Picture> held = pic->weak_from_this().lock();
        if (!held || (pic->path().empty() && !pic->isPlaceholder())) {
            wait = false;
        } else if (std::find(p.sources.begin(), p.sources.end(), held) == p.sources.end()) {
            p.sources.push_back(std::move(held));
        }
    }
    if (!wait) canvas_->image();
    canvas_->touch();
}

void RenderTexture::end() {
    drawing_ = false;
    canvas_->touch();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Every pixel is overwritten: what waits need not be drawn.
    pending_->drop();
    Image& img = canvas_->mutableImage();
    // Plus one half, then truncated: the value is never negative here.
    auto byte = [](float v) {
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    uint8_t px[4] = {byte(r), byte(g), byte(b), byte(a)};
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        std::copy(px, px + 4, &img.rgba[i]);
    canvas_->touch();
}

size_t RenderTexture::pendingQuads() const {
    return pending_->quads.size();
}

double RenderTexture::coverage(int minAlpha) const {
    const Image& img = canvas_->image();
    size_t total = img.rgba.size() / 4, hit = 0;
    if (total == 0) return 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] > minAlpha) ++hit;
    return static_cast<double>(hit) / static_cast<double>(total);
}

} // namespace eng
