// The host's view-height string: the number taken from it is the C library's decimal
// conversion (leading white space, a sign, digits; saturated to an int), the request
// holds that number less one, and the height applied is finite and never negative.

#include "Property.h"

#include "app/Globals.h"
#include "app/ViewScale.h"
#include "engine/Engine.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Keeps the latest log line.
struct LastLine : eng::Log {
    std::string line;
    void debug(const std::string& l) override { line = l; }
};

long long cConversion(const std::string& text) {
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LastLine* log = nullptr;
    static eng::Engine* engine = [] {
        eng::Services s;
        auto l = std::make_unique<LastLine>();
        log = l.get();
        s.log = std::move(l);
        s.resourceDirs = {"/nonexistent"};
        return new eng::Engine(std::move(s));
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    IsScaleWithAnimation.store(false);
    app::hostScaleMyView(text);
    engine->frame(1.0 / 60); // the log line is written on the engine's thread
    const long long n = cConversion(text);
    fuzz::check(log->line == std::to_string(n) + " View Scale", "the number is C's conversion");
    fuzz::check(IsScaleWithAnimation.load(), "the request is raised");
    fuzz::check(ScalePixels.load() == static_cast<float>(n - 1), "the request holds N - 1");
    const float scale = app::requestedViewScale();
    fuzz::check(std::isfinite(scale) && scale >= 0, "the height is finite and not negative");
    return 0;
}
