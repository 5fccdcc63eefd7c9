#pragma once
// A node tree as JSON, for the scripted runner's "dump" and for bug reports:
// {"type","screen" (screen layers only),"picture","tag","pos","anchor","scale","rotation",
//  "z","visible","opacity","bbox","children"}; positions and boxes in the parent's space.

#include "engine/Json.h"
#include "engine/Node.h"

namespace eng {
Json dumpTree(const Node& root);
}
