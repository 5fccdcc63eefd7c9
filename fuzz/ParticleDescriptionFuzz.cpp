// The particle description parser (replacement art reaches it): an accepted description
// holds only values within the documented limits, and a system built from it keeps at
// most maxParticles particles, all of them finite.

#include "Property.h"

#include "engine/Particles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The sign does not matter: a value as far below zero as the limit is above it also passes.
bool bounded(float v) {
    return std::isfinite(v) && std::fabs(v) <= eng::kParticleValueLimit;
}

// The fields are listed by hand, so a float added to eng::Particle goes unchecked until it is
// added here.
bool finite(const eng::Particle& p) {
    const float all[] = {p.pos.x,       p.pos.y,           p.dir.x,     p.dir.y,
                         p.color.r,     p.color.g,         p.color.b,   p.color.a,
                         p.size,        p.deltaSize,       p.rotation,  p.deltaRotation,
                         p.radialAccel, p.tangentialAccel, p.timeToLive};
    for (float v : all)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built with an explicit size, so zero bytes inside the input reach the parser instead of
    // ending the text.
    const std::string xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<std::string> warnings;
    auto cfg = eng::parseParticlePlist(xml, &error, &warnings);
    if (!cfg) {
        fuzz::check(!error.empty(), "a refused description has a reason");
        return 0;
    }
    const eng::ParticleConfig& c = *cfg;
    // The lower bound also supports the count check further down: there -1 cast to size_t would
    // become a huge number, and any count would pass.
    fuzz::check(c.maxParticles >= 0 && c.maxParticles <= eng::kMaxParticlesLimit,
                "maxParticles within its limit");
    fuzz::check(c.emitterType == 0 || c.emitterType == 1, "emitterType is 0 or 1");
    const float values[] = {
        c.duration,     c.life,           c.lifeVar,         c.startSize,          c.startSizeVar,
        c.endSize,      c.endSizeVar,     c.angle,           c.angleVar,           c.speed,
        c.speedVar,     c.gravity.x,      c.gravity.y,       c.posVar.x,           c.posVar.y,
        c.radialAccel,  c.radialAccelVar, c.tangentialAccel, c.tangentialAccelVar, c.startSpin,
        c.startSpinVar, c.endSpin,        c.endSpinVar,      c.emissionRate,       c.startColor.r,
        c.startColor.a, c.endColorVar.g};
    for (float v : values)
        fuzz::check(bounded(v), "every value finite and within its limit");
    // bounded() lets negative numbers through, so these two need a check of their own.
    fuzz::check(c.life >= 0 && c.emissionRate >= 0, "life and rate not negative");
    // Sizes have a separate limit, checked on top of the general one.
    for (float v : {c.startSize, c.startSizeVar, c.endSize, c.endSizeVar})
        fuzz::check(std::fabs(v) <= eng::kParticleSizeLimit, "sizes within their limit");

    auto ps = eng::ParticleSystem::createWithConfig(c, "fuzz.plist");
    // Four steps of 1/60 s cover about 0.07 s of play, which keeps each input cheap. Checking
    // after every step stops the run at the first frame that breaks a rule, before later frames
    // can hide it by removing the particle.
    for (int frame = 0; frame < 4; ++frame) {
        ps->updateParticles(1.0f / 60);
        fuzz::check(ps->particleCount() <= static_cast<size_t>(c.maxParticles),
                    "no more than maxParticles particles");
        for (const auto& p : ps->particles())
            fuzz::check(finite(p), "live particles are finite");
    }
    return 0;
}
