#include "engine/Dump.h"

#include <cmath>

namespace eng {

namespace {

double r3(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r; // no "-0"
}

Json pair(double a, double b) {
    return Json(Json::Array{Json(r3(a)), Json(r3(b))});
}

} // namespace

Json dumpTree(const Node& n) {
    Json j = Json::object();
    j.set("type", n.typeName());
    if (!n.screenName().empty()) j.set("screen", n.screenName());
    j.set("picture", n.pictureName());
    j.set("tag", n.tag());
    j.set("pos", pair(n.position().x, n.position().y));
    j.set("anchor", pair(n.anchorPoint().x, n.anchorPoint().y));
    j.set("scale", pair(n.scaleX(), n.scaleY()));
    j.set("rotation", r3(n.rotation()));
    j.set("z", n.zOrder());
    j.set("visible", n.isVisible());
    j.set("opacity", static_cast<int>(n.opacity()));
    Rect b = n.boundingBox();
    j.set("bbox", Json(Json::Array{Json(r3(b.origin.x)), Json(r3(b.origin.y)),
                                   Json(r3(b.size.width)), Json(r3(b.size.height))}));
    Json kids = Json::array();
    for (const auto& c : n.children())
        kids.push(dumpTree(*c));
    j.set("children", std::move(kids));
    return j;
}

} // namespace eng
