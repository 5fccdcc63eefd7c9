#pragma once
// Particle systems loaded from XML property-list descriptions (the common particle
// designer format: maxParticles, duration, particleLifespan, startParticleSize,
// finishParticleSize, emitterType, speed, angle, gravityx, startColorRed, ...).
//
// Particles are emitted at the system's position and, once emitted, keep their place in
// the parent's space when the system moves (a trail). Gravity emitters only; radial
// emitters (emitterType 1) are read and emit as gravity emitters with no gravity.

#include "engine/Picture.h"
#include "engine/Sprite.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// The parsed description. Angles in degrees (0 = right, counter-clockwise, as the format has it).
struct ParticleConfig {
    int maxParticles = 100;
    float duration = -1; // -1: emits until stopped
    float life = 1, lifeVar = 0;
    float startSize = 10, startSizeVar = 0, endSize = -1,
          endSizeVar = 0; // endSize -1: same as start
    float angle = 90, angleVar = 0, speed = 0, speedVar = 0;
    Vec2 gravity, posVar;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor, startColorVar{0, 0, 0, 0}, endColor, endColorVar{0, 0, 0, 0};
    float emissionRate = 0; // 0: maxParticles / life
    int emitterType = 0;
    bool additive = false;
    std::string textureFileName;
};

// Limits of a description's values: maxParticles is 0..kMaxParticlesLimit, the four sizes
// (start, finish and their variances) within +-kParticleSizeLimit, emitterType 0 or 1,
// every other number within +-kParticleValueLimit. The game's own descriptions use at
// most 160 particles and sizes of 100 (variance 30) points; the limits leave replacement
// art room (3x, 2.5x) while a description cannot cover the screen hundreds of times a
// frame.
constexpr int kMaxParticlesLimit = 500;
constexpr double kParticleSizeLimit = 256;
constexpr double kParticleValueLimit = 1e6;
// A description file larger than this is refused unread (ours are about 2 KB; a designer's
// with its texture inline a few hundred).
constexpr size_t kMaxParticleDescriptionBytes = 1024 * 1024;

// Parses a plist particle description; nullopt (and `error`) if it is not one. Values
// out of range are clamped, each with a line in `warnings`.
std::optional<ParticleConfig> parseParticlePlist(const std::string& xml,
                                                 std::string* error = nullptr,
                                                 std::vector<std::string>* warnings = nullptr);

// A description file as the parser left it: the configuration (nullopt: not a particle
// description, `error` says why) and the lines about values it clamped.
struct ParticleDescription {
    std::optional<ParticleConfig> config;
    std::string error;
    std::vector<std::string> warnings;
};

struct Particle {
    Vec2 pos; // in the system's parent space
    Vec2 dir; // velocity, points per second
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float radialAccel = 0, tangentialAccel = 0;
    float timeToLive = 0;
};

class ParticleSystem : public Node {
  public:
    // Loads the description by file name (a missing or bad file logs and gives an empty,
    // inactive system so the game goes on).
    static std::shared_ptr<ParticleSystem> create(std::string_view plistName);
    static std::shared_ptr<ParticleSystem> createWithConfig(ParticleConfig cfg, std::string name);
    ParticleSystem() { setRole(Role::Particles); }

    void stopSystem();  // stops emitting; live particles finish their life
    void resetSystem(); // restarts emission from the beginning, dropping live particles
    bool isActive() const { return active_; }
    // Seconds of emission since the last reset (a burst stops at its duration).
    float elapsed() const { return elapsed_; }
    void setStartSize(float s) { cfg_.startSize = s; }
    void setEndSize(float s) { cfg_.endSize = s; }
    void setLife(float s) { cfg_.life = s; }
    float startSize() const { return cfg_.startSize; }
    float endSize() const { return cfg_.endSize; }
    float life() const { return cfg_.life; }
    const ParticleConfig& config() const { return cfg_; }
    const std::vector<Particle>& particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }
    const PicturePtr& texture() const { return texture_; }

    // Advances emission and particles (the director calls it every frame while on stage).
    void updateParticles(float dt);

    void onEnter() override;
    const char* typeName() const override { return "ParticleSystem"; }
    std::string pictureName() const override { return fileName_; }

  private:
    void emit();
    ParticleConfig cfg_;
    std::string fileName_;
    PicturePtr texture_;
    std::vector<Particle> particles_;
    bool active_ = false;
    float elapsed_ = 0, emitCounter_ = 0;
};
using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

} // namespace eng
