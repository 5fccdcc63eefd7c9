#include "engine/RenderTexture.h"

#include "engine/Draw.h"
#include "engine/Engine.h"

#include <algorithm>

namespace eng {

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto rt = std::make_shared<RenderTexture>();
    width = std::max(1, width);
    height = std::max(1, height);
    rt->canvas_ = std::make_shared<Picture>("(render texture)", width, height);
    rt->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return rt;
}

void RenderTexture::begin() {
    drawing_ = true;
}

void RenderTexture::visit(const Node& node) {
    if (!drawing_) logf("RenderTexture: visit() outside begin()/end(); drawing anyway");
    std::vector<DrawQuad> quads;
    AffineTransform base =
        node.parent() ? node.parent()->nodeToWorldTransform() : AffineTransform::identity();
    collectDrawList(node, quads, base);
    Image& img = canvas_->mutableImage();
    // World origin at the canvas's bottom-left, one pixel per point, rows top down.
    AffineTransform worldToCanvas{1, 0, 0, -1, 0, static_cast<float>(img.height)};
    rasterize(quads, img, worldToCanvas);
    canvas_->touch();
}

void RenderTexture::end() {
    drawing_ = false;
    canvas_->touch();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    Image& img = canvas_->mutableImage();
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    uint8_t px[4] = {byte(r), byte(g), byte(b), byte(a)};
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        std::copy(px, px + 4, &img.rgba[i]);
    canvas_->touch();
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
