/*
 * Picks one touch from a set by finger id, falling back to the first.
 */
#include "frame/PlayAreaTouch.h"

const eng::Touch* followedTouch(const std::vector<eng::Touch>& touches, bool held, int heldId) {
    if (touches.empty()) return nullptr;
    if (held) {
        for (const auto& t : touches)
            if (t.id == heldId) return &t;
    }
    // The result points into `touches` and is valid only while that vector is unchanged.
    return &touches.front();
}
