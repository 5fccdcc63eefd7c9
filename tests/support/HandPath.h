#pragma once
// Following the hint hand as a child would: where its fingertip starts one loop of its
// gesture and where it ends, so a test can touch there and see the step accepted.

#include "app/Design.h"
#include "frame/HintHand.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// World points of the fingertip at the start pose of the hand's next loop and at the end
// of its last leg (the shrink begins). Empty when no loop starts within `maxFrames`.
// Over the loop, also how far the hand came from upright and from the window: `thumbDown`,
// the most the thumb pointed downwards (its direction's downward part, at full size: 0
// upright or level, 1 upside down) and `outside`, the most any part of the hand lay beyond
// the window's edges (window points).
struct HandPath {
    eng::Vec2 from, to;
    float thumbDown = 0, outside = 0;
};

// Records the hand's pose this frame into `p`.
inline void notePose(const eng::Sprite& s, HandPath& p) {
    const eng::AffineTransform t = s.nodeToParentTransform();
    const eng::Vec2 o = t.apply({0, 0}), up = t.apply({0, 1});
    p.thumbDown = std::max(p.thumbDown, -(up.y - o.y) / app::meanDesignScale());
    const eng::Rect r = s.boundingBox();
    const eng::Size w = app::winSize();
    p.outside =
        std::max({p.outside, -r.minX(), -r.minY(), r.maxX() - w.width, r.maxY() - w.height});
}
inline std::optional<HandPath> followHand(HeadlessGame& g, const HintHand& hand,
                                          int maxFrames = 600) {
    const eng::Sprite& s = *hand.sprite();
    bool small = s.scaleX() == 0;
    int i = 0;
    for (; i < maxFrames && !(small && s.scaleX() > 0); ++i) {
        small = s.scaleX() == 0;
        g.frames(1);
    }
    if (i == maxFrames) return std::nullopt;
    HandPath p;
    // Still growing: where the fingertip points once the hand is full size.
    p.from = s.position() + hand.tipOffset(s.rotation());
    float last = s.scaleX();
    for (; i < maxFrames; ++i) {
        const eng::Vec2 before = hand.fingertip();
        notePose(s, p);
        g.frames(1);
        if (s.scaleX() < last) {
            p.to = before;
            return p;
        }
        last = s.scaleX();
    }
    return std::nullopt;
}

// Does what the hand shows, as a child would: a drag along its way (staying `hold` seconds
// at the end) or a tap where it ends. False when no loop of the hand starts. On the way it
// checks that the hand stays whole on screen and never upside down.
inline bool doAsTheHandShows(HeadlessGame& g, const HintHand& hand, bool drag, double hold = 0) {
    const std::optional<HandPath> path = followHand(g, hand);
    if (!path) return false;
    // Shown whole, and never upside down: pointing leftwards the hand is mirrored.
    EXPECT_LE(path->thumbDown, HintHand::kMaxLean + 0.01f);
    EXPECT_LE(path->outside, 1.0f);
    if (drag)
        g.drag(path->from.x, path->from.y, path->to.x, path->to.y, 0.4, hold);
    else
        g.tap(path->to.x, path->to.y);
    return true;
}
