#pragma once
// Following the hint hand as a child would: where its fingertip starts one loop of its
// gesture and where it ends, so a test can touch there and see the step accepted.

#include "frame/HintHand.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <optional>

// World points of the fingertip at the start pose of the hand's next loop and at the end
// of its last leg (the shrink begins). Empty when no loop starts within `maxFrames`.
struct HandPath {
    eng::Vec2 from, to;
};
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
// at the end) or a tap where it ends. False when no loop of the hand starts.
inline bool doAsTheHandShows(HeadlessGame& g, const HintHand& hand, bool drag, double hold = 0) {
    const std::optional<HandPath> path = followHand(g, hand);
    if (!path) return false;
    if (drag)
        g.drag(path->from.x, path->from.y, path->to.x, path->to.y, 0.4, hold);
    else
        g.tap(path->to.x, path->to.y);
    return true;
}
