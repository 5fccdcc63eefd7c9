// The runner's input: each touch, key and host callback is first recorded as an "input"
// event, then given to the game.
#include "tools/runner/lib/RunnerParts.h"

#include "platform/demoClass.h"

namespace runner_parts {

// Gives a position as the two-element array [x, y], the form the "at", "from", "to" and "through"
// fields share.
eng::Json point(float x, float y) {
    return eng::Json(eng::Json::Array{eng::Json(x), eng::Json(y)});
}

// Puts "op" in first, then moves the caller's fields in after it. `fields` is taken by value so
// that its members can be moved out.
void note(HeadlessGame& g, const char* op, eng::Json fields) {
    eng::Json f = eng::Json::object().set("op", op);
    for (auto& [k, v] : fields.takeMembers())
        f.set(std::move(k), std::move(v));
    g.engine().emit("input", std::move(f));
}

void doTap(HeadlessGame& g, float x, float y) {
    note(g, "tap", eng::Json::object().set("at", point(x, y)));
    g.tap(x, y);
}

void doDrag(HeadlessGame& g, float x1, float y1, float x2, float y2, double s, double hold) {
    eng::Json f =
        eng::Json::object().set("from", point(x1, y1)).set("to", point(x2, y2)).set("seconds", s);
    // Left out when there is no hold, as in a script's drag command.
    if (hold > 0) f.set("hold", hold);
    note(g, "drag", std::move(f));
    g.drag(x1, y1, x2, y2, s, hold);
}

// The path must not be empty, since front() and back() are read at once. It is recorded under the
// same "drag" op as doDrag, and a two-point path gives the same fields.
void doDragAlong(HeadlessGame& g, const std::vector<eng::Vec2>& path, double s, double hold) {
    eng::Json f = eng::Json::object()
                      .set("from", point(path.front().x, path.front().y))
                      .set("to", point(path.back().x, path.back().y));
    if (path.size() > 2) {
        eng::Json::Array through;
        // Skips both ends, which are already "from" and "to": with four points, i takes 1 and 2.
        for (size_t i = 1; i + 1 < path.size(); ++i)
            through.push_back(point(path[i].x, path[i].y));
        f.set("through", eng::Json(std::move(through)));
    }
    f.set("seconds", s);
    if (hold > 0) f.set("hold", hold);
    note(g, "drag", std::move(f));
    g.dragAlong(path, s, hold);
}

void doBack(HeadlessGame& g) {
    note(g, "back");
    g.back();
}

void doBackground(HeadlessGame& g) {
    note(g, "background");
    g.background();
}

void doForeground(HeadlessGame& g) {
    note(g, "foreground");
    g.foreground();
}

void doLostContext(HeadlessGame& g) {
    note(g, "lost-context");
    g.lostContext();
}

void doHostScale(HeadlessGame& g, const std::string& text) {
    note(g, "host", eng::Json::object().set("callback", "ScaleMyView").set("text", text));
    // The callback is a free function that takes no game, so g serves only to record the input.
    host_callbacks::ScaleMyView(text);
}

void doHostAdAvailable(HeadlessGame& g) {
    note(g, "host", eng::Json::object().set("callback", "isAdColonyAdAvailable"));
    host_callbacks::isAdColonyAdAvailable();
}

void doHostVideoShown(HeadlessGame& g) {
    note(g, "host", eng::Json::object().set("callback", "AdColonyVideoShown"));
    host_callbacks::AdColonyVideoShown();
}

} // namespace runner_parts
