/*
 * Turns a node and its whole subtree into nested JSON objects, depth first, with fractional values
 * rounded so that tiny float differences rarely alter the output. Invisible nodes are included.
 */
#include "engine/Dump.h"

#include <cmath>

namespace eng {

namespace {

// Keeps three decimals: 1.23456 becomes 1.235, and -0.0004 rounds to negative zero, which is
// replaced by plain zero.
double r3(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r; // no "-0"
}

Json numbers(std::initializer_list<double> values) {
    Json::Array a;
    a.reserve(values.size());
    for (double v : values)
        a.emplace_back(r3(v));
    return Json(std::move(a));
}

} // namespace

Json dumpTree(const Node& n) {
    // Built in place: every key is new, so set()'s search for an earlier one is not needed.
    Json::Object j;
    // Room for all 13 keys, counting the optional "screen"; raise it when adding a key to avoid a
    // reallocation.
    j.reserve(13);
    j.emplace_back("type", n.typeName());
    if (!n.screenName().empty()) j.emplace_back("screen", n.screenName());
    j.emplace_back("picture", n.pictureName());
    j.emplace_back("tag", n.tag());
    j.emplace_back("pos", numbers({n.position().x, n.position().y}));
    j.emplace_back("anchor", numbers({n.anchorPoint().x, n.anchorPoint().y}));
    j.emplace_back("scale", numbers({n.scaleX(), n.scaleY()}));
    j.emplace_back("rotation", r3(n.rotation()));
    j.emplace_back("z", n.zOrder());
    j.emplace_back("visible", n.isVisible());
    j.emplace_back("opacity", static_cast<int>(n.opacity()));
    Rect b = n.boundingBox();
    j.emplace_back("bbox", numbers({b.origin.x, b.origin.y, b.size.width, b.size.height}));
    Json::Array kids;
    kids.reserve(n.children().size());
    for (const auto& c : n.children())
        kids.push_back(dumpTree(*c));
    j.emplace_back("children", std::move(kids));
    return Json(std::move(j));
}

} // namespace eng
