#pragma once
// What the runner's parts share: the number reader of the script and option parsers, and
// the input the script's commands and the monkey give, each recorded as an "input" event
// so a stream shows what was done when.

#include "engine/Json.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <string>
#include <vector>

namespace runner_parts {

// A whole decimal integer in [lo, hi]; false on anything else.
bool toInteger(const std::string& s, long long lo, long long hi, long long& v);

eng::Json point(float x, float y);
// Emits an "input" event {"op": op, ...fields}.
void note(HeadlessGame& g, const char* op, eng::Json fields = eng::Json::object());
void doTap(HeadlessGame& g, float x, float y);
void doDrag(HeadlessGame& g, float x1, float y1, float x2, float y2, double s, double hold = 0);
// A drag along `path` (two points or more); the points between its ends are noted as
// "through".
void doDragAlong(HeadlessGame& g, const std::vector<eng::Vec2>& path, double s, double hold);
void doBack(HeadlessGame& g);
void doBackground(HeadlessGame& g);
void doForeground(HeadlessGame& g);
void doLostContext(HeadlessGame& g);
void doHostScale(HeadlessGame& g, const std::string& text);
void doHostAdAvailable(HeadlessGame& g);
void doHostVideoShown(HeadlessGame& g);

} // namespace runner_parts
