#include "app/ViewScale.h"

#include "app/Globals.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "platform/demoClass.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace app {
namespace {

// The C library's decimal conversion (atoi): leading white space, an optional sign, then
// as many digits as there are; 0 if there are none. Saturates instead of overflowing.
int leadingInt(const std::string& text) {
    size_t i = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    return static_cast<int>(n);
}

} // namespace

namespace {

// The host's bridge reaches the request through this handler, handed over as the program
// loads, so a request made before the first native initialisation is not lost.
const bool handedToTheBridge = (host_callbacks::setViewScaleHandler(&hostScaleMyView), true);

} // namespace

void hostScaleMyView(const std::string& text) {
    int n = leadingInt(text);
    // The value goes in before the flag, and readers take the flag with an exchange, so a
    // request arriving from the host's thread is never half seen nor lost.
    ScalePixels.store(static_cast<float>(static_cast<long long>(n) - 1));
    IsScaleWithAnimation.store(true);
    // The log service belongs to the engine's thread.
    std::string line = std::to_string(n) + " View Scale";
    if (eng::Engine* e = eng::Engine::current()) {
        e->post([line] { eng::logf("%s", line.c_str()); });
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

float requestedViewScale() {
    return std::fabs(std::trunc(ScalePixels.load())) / 100.0f;
}

void ScaleMyView_Init(eng::Layer& layer) {
    // Cleared before the height is read: a request the host makes meanwhile stays pending
    // for ScaleMyView instead of being cleared unseen.
    IsScaleWithAnimation.store(false);
    layer.setAnchorPoint({0.5f, 0.0f});
    layer.setScaleY(requestedViewScale());
}

void ScaleMyView(eng::Layer& layer) {
    if (!IsScaleWithAnimation.exchange(false)) return;
    layer.setAnchorPoint({0.5f, 0.0f});
    layer.runAction(eng::scaleTo(0.5f, 1.0f, requestedViewScale()));
}

} // namespace app
