/*
 * Turns XML property-list text into a ParticleConfig and runs the particles it describes. A
 * cursor-based reader fills a flat map of keys and scalar values, and parseParticlePlist() turns
 * that map into numbers, colours and a texture name, with fallbacks and limits.
 * ParticleSystem::create() passes that parser to the engine's resources as a callback and builds
 * the system from the result. From then on updateParticles() drives everything: it emits first,
 * then ages, moves and compacts the particle list. Random variation comes from one shared
 * generator, so the order of draws is part of the behaviour.
 */
#include "engine/Particles.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>
#include <variant>

namespace eng {

namespace {

// --- A small reader for XML property lists: one top dictionary of scalar values. ----
// Nested dictionaries and arrays are read and skipped; data blobs are skipped too.

using PlistValue = std::variant<double, std::string, bool>;
using PlistMap = std::map<std::string, PlistValue, std::less<>>; // found by plain key names

// A recursive-descent reader over a single cursor, i_. The tag tests move the cursor past what
// they match and leave it in place otherwise, so callers can try one tag after another. The cursor
// stays at or below the text's size, which the direct compare() calls at i_ rely on:
// std::string::compare throws for a start beyond the end.
class PlistReader {
  public:
    explicit PlistReader(const std::string& t) : t_(t) {}

    // Reads the top dictionary as key and value pairs until its end tag; text after that tag is
    // not looked at. On failure, `out` may already hold the pairs read before the bad one, so a
    // caller should use it only when this returns true.
    bool read(PlistMap& out, std::string& error) {
        if (!skipTo("<plist")) return fail(error, "no <plist> element");
        if (!skipPast(">")) return fail(error, "unterminated <plist> tag");
        skipMisc();
        if (!openTag("dict")) return fail(error, "no <dict> inside <plist>");
        for (;;) {
            skipMisc();
            if (closeTag("dict")) break;
            std::string key;
            if (!openTag("key")) return fail(error, "expected <key> " + where());
            if (!text("key", key)) return fail(error, "unterminated <key> " + where());
            skipMisc();
            PlistValue v;
            bool scalar = false;
            if (!value(v, scalar, 0))
                return fail(error, "bad value for key \"" + key + "\" " + where());
            // Containers, data and dates were consumed by value() but store nothing, so a repeated
            // key whose later value is one of those keeps its earlier scalar.
            if (scalar) out.insert_or_assign(std::move(key), std::move(v)); // the last one counts
        }
        return true;
    }

  private:
    // Returns false so that a caller can set the message and leave in one statement.
    static bool fail(std::string& error, std::string what) {
        error = std::move(what);
        return false;
    }
    std::string where() const {
        size_t line = 1;
        for (size_t k = 0; k < i_ && k < t_.size(); ++k)
            if (t_[k] == '\n') ++line;
        return "(line " + std::to_string(line) + ")";
    }
    // Whether the text at `pos` reads `s`.
    bool at(size_t pos, std::string_view s) const {
        // The size test comes first because `t_.size() - pos` is unsigned and would wrap to a huge
        // number for a position past the end.
        return t_.size() >= pos && t_.size() - pos >= s.size() && t_.compare(pos, s.size(), s) == 0;
    }
    // Leaves the cursor on the match, while skipPast() leaves it just behind.
    bool skipTo(const char* s) {
        size_t p = t_.find(s, i_);
        if (p == std::string::npos) return false;
        i_ = p;
        return true;
    }
    bool skipPast(const char* s) {
        size_t p = t_.find(s, i_);
        if (p == std::string::npos) return false;
        i_ = p + std::char_traits<char>::length(s);
        return true;
    }
    void skipSpace() {
        while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_])))
            ++i_;
    }
    // Whitespace, comments, processing instructions and declarations.
    void skipMisc() {
        for (;;) {
            skipSpace();
            // Comments are tested before the general declaration case because a comment may
            // contain '>', where that case would stop too early. An unterminated item moves the
            // cursor to the end of the text, so the caller's next tag test fails and the loop
            // cannot spin.
            if (t_.compare(i_, 4, "<!--") == 0) {
                if (!skipPast("-->")) i_ = t_.size();
            } else if (t_.compare(i_, 2, "<?") == 0 || t_.compare(i_, 2, "<!") == 0) {
                if (!skipPast(">")) i_ = t_.size();
            } else {
                return;
            }
        }
    }
    // "<name>" (attributes allowed).
    bool openTag(std::string_view name) {
        // The character after the name must be '>' or whitespace, so asking for "key" does not
        // match a longer name such as "keys". Self-closing tags are refused with the cursor
        // unmoved, which lets value() try emptyTag() on the same spot.
        if (!at(i_, "<") || !at(i_ + 1, name)) return false;
        size_t after = i_ + 1 + name.size();
        if (after >= t_.size() ||
            (t_[after] != '>' && !std::isspace(static_cast<unsigned char>(t_[after]))))
            return false;
        size_t close = t_.find('>', after);
        if (close == std::string::npos || t_[close - 1] == '/') return false;
        i_ = close + 1;
        return true;
    }
    // "<name/>".
    bool emptyTag(std::string_view name) {
        // The cursor is saved because skipSpace() may move it before the "/>" test fails.
        // Whitespace is accepted before the slash, attributes are not.
        size_t save = i_;
        if (!at(i_, "<") || !at(i_ + 1, name)) return false;
        i_ += 1 + name.size();
        skipSpace();
        if (t_.compare(i_, 2, "/>") == 0) {
            i_ += 2;
            return true;
        }
        i_ = save;
        return false;
    }
    bool closeTag(std::string_view name) {
        if (!at(i_, "</") || !at(i_ + 2, name)) return false;
        size_t p = i_ + 2 + name.size();
        while (p < t_.size() && std::isspace(static_cast<unsigned char>(t_[p])))
            ++p;
        if (p >= t_.size() || t_[p] != '>') return false;
        i_ = p + 1;
        return true;
    }
    // The text up to "</name>", with entities decoded.
    bool text(std::string_view name, std::string& out) {
        std::string end = "</"; // short enough to need no allocation
        end += name;
        end += '>';
        size_t p = t_.find(end, i_);
        if (p == std::string::npos) return false;
        const std::string_view raw = std::string_view(t_).substr(i_, p - i_);
        // A '<' before the end tag means nested markup, or an end tag that is missing here and was
        // found on a later element; either way the text is refused before the cursor moves.
        if (raw.find('<') != std::string::npos) return false;
        i_ = p + end.size();
        if (raw.find('&') == std::string::npos) { // the common case: nothing to decode
            out.assign(raw);
            return true;
        }
        out.clear();
        for (size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] != '&') {
                out += raw[k];
                continue;
            }
            static const std::pair<const char*, char> ents[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool matched = false;
            for (auto& [e, c] : ents) {
                size_t n = std::char_traits<char>::length(e);
                if (raw.compare(k, n, e) == 0) {
                    out += c;
                    // The loop's own ++k supplies the last step: for the four characters of the
                    // "less than" entity, k moves 3 here and 1 there. Decoded characters are not
                    // scanned again, so an escaped ampersand followed by "lt;" stays as the text
                    // of an entity.
                    k += n - 1;
                    matched = true;
                    break;
                }
            }
            // An ampersand that starts none of the five entities is kept as plain text.
            if (!matched) out += '&';
        }
        return true;
    }
    // Accepts the text only if strtod uses up all of it, so "12px" is refused. The finite test
    // also refuses "nan", "inf" and overflowing input such as "1e999", which keeps non-finite
    // values out of the map.
    static bool toNumber(const std::string& s, double& d) {
        std::string trimmed;
        for (char c : s)
            if (!std::isspace(static_cast<unsigned char>(c))) trimmed += c;
        if (trimmed.empty()) return false;
        char* end = nullptr;
        d = std::strtod(trimmed.c_str(), &end);
        return end && *end == '\0' && std::isfinite(d);
    }
    // Consumes exactly one element. `scalar` tells the caller whether `v` was filled: it is true
    // for booleans, numbers and strings, and false for content that is merely skipped. False as
    // the return value means malformed or unknown markup and ends the whole read.
    bool value(PlistValue& v, bool& scalar, int depth) {
        // Bounds the recursion, and so the stack, on deeply nested input. The top dictionary's
        // values have depth 0; depth 32 still passes and 33 fails.
        if (depth > 32) return false;
        std::string s;
        scalar = true;
        if (emptyTag("true")) {
            v = true;
            return true;
        }
        if (emptyTag("false")) {
            v = false;
            return true;
        }
        for (const char* name : {"real", "integer"}) {
            if (!openTag(name)) continue;
            double d;
            if (!text(name, s) || !toNumber(s, d)) return false;
            v = d;
            return true;
        }
        if (openTag("string")) {
            if (!text("string", s)) return false;
            v = s;
            return true;
        }
        // openTag() refuses the self-closing form, so an empty string written that way needs its
        // own test.
        if (emptyTag("string")) {
            v = std::string();
            return true;
        }
        scalar = false;
        for (const char* blob : {"data", "date"}) {
            if (openTag(blob)) return text(blob, s);
            if (emptyTag(blob)) return true;
        }
        if (emptyTag("dict") || emptyTag("array")) return true;
        // Inner keys and values are parsed just to find the matching end tag. Their results are
        // dropped, so a nested key cannot replace a top-level one of the same name.
        if (openTag("dict")) {
            for (;;) {
                skipMisc();
                if (closeTag("dict")) return true;
                if (!openTag("key") || !text("key", s)) return false;
                skipMisc();
                PlistValue inner;
                bool sc;
                if (!value(inner, sc, depth + 1)) return false;
            }
        }
        if (openTag("array")) {
            for (;;) {
                skipMisc();
                if (closeTag("array")) return true;
                PlistValue inner;
                bool sc;
                if (!value(inner, sc, depth + 1)) return false;
            }
        }
        return false;
    }

    // A reference, not a copy: the text must outlive the reader.
    const std::string& t_;
    size_t i_ = 0;
};

// With an engine running, the draws come from its effects generator. Without one, all systems
// share a single static generator, whose sequence carries on from call to call instead of starting
// again for each particle.
Random& rng() {
    if (Engine* e = Engine::current()) return e->effectsRandom();
    static Random fallback;
    return fallback;
}

} // namespace

std::optional<ParticleConfig> parseParticlePlist(const std::string& xml, std::string* error,
                                                 std::vector<std::string>* warnings) {
    PlistMap kv;
    std::string why;
    if (!PlistReader(xml).read(kv, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    // The one required key. All the others have a fallback, so without this test any well-formed
    // property list would pass as a particle description.
    if (!kv.count("maxParticles")) {
        if (error) *error = "not a particle description (no maxParticles)";
        return std::nullopt;
    }
    // A key's number (finite), or the fallback when it is missing or not a number.
    auto number = [&kv](const char* key, double fallback) {
        // A boolean counts as 1 or 0, and a string counts when strtod reads the whole of it: "12"
        // gives 12, while "12px" or an empty string gives the fallback. Because the result is
        // finite, the range test and clamp that follow need no case for NaN.
        auto it = kv.find(key);
        if (it == kv.end()) return fallback;
        if (auto d = std::get_if<double>(&it->second)) return *d;
        if (auto b = std::get_if<bool>(&it->second)) return *b ? 1.0 : 0.0;
        char* end = nullptr;
        const std::string& s = std::get<std::string>(it->second);
        double d = std::strtod(s.c_str(), &end);
        return end && *end == '\0' && !s.empty() && std::isfinite(d) ? d : fallback;
    };
    // Replacement art reaches this parser: values beyond what a particle effect can use
    // are clamped (and noted), never converted out of range.
    auto inRange = [&](const char* key, double fallback, double lo, double hi) {
        // For example, a maxParticles of 9000 is outside 0..500, so 500 is returned and, if the
        // caller passed a list, one warning is added.
        double v = number(key, fallback);
        if (v >= lo && v <= hi) return v;
        double c = std::clamp(v, lo, hi);
        if (warnings) warnings->push_back(format("%s %g is out of range; using %g", key, v, c));
        return c;
    };
    // The value is clamped as a double and narrowed afterwards, so the conversion to float cannot
    // overflow.
    auto num = [&](const char* key, float fallback) {
        return static_cast<float>(
            inRange(key, fallback, -kParticleValueLimit, kParticleValueLimit));
    };
    auto size = [&](const char* key, float fallback) {
        return static_cast<float>(inRange(key, fallback, -kParticleSizeLimit, kParticleSizeLimit));
    };
    auto str = [&kv](const char* key) {
        auto it = kv.find(key);
        if (it == kv.end()) return std::string();
        if (auto s = std::get_if<std::string>(&it->second)) return *s;
        return std::string();
    };
    ParticleConfig c;
    // The cast drops the fraction, so 12.7 becomes 12. Clamping first keeps the value within what
    // an int can hold.
    c.maxParticles = static_cast<int>(inRange("maxParticles", 100, 0, kMaxParticlesLimit));
    c.duration = num("duration", -1);
    // A negative lifespan becomes 0 without a warning as long as it is within the general limit.
    // The variance keeps its sign, since it is multiplied by a signed random draw.
    c.life = std::max(0.0f, num("particleLifespan", 1));
    c.lifeVar = num("particleLifespanVariance", 0);
    c.startSize = size("startParticleSize", 10);
    c.startSizeVar = size("startParticleSizeVariance", 0);
    c.endSize = size("finishParticleSize", -1);
    c.endSizeVar = size("finishParticleSizeVariance", 0);
    c.angle = num("angle", 90);
    c.angleVar = num("angleVariance", 0);
    c.speed = num("speed", 0);
    c.speedVar = num("speedVariance", 0);
    c.gravity = {num("gravityx", 0), num("gravityy", 0)};
    c.posVar = {num("sourcePositionVariancex", 0), num("sourcePositionVariancey", 0)};
    c.radialAccel = num("radialAcceleration", 0);
    c.radialAccelVar = num("radialAccelVariance", 0);
    c.tangentialAccel = num("tangentialAcceleration", 0);
    c.tangentialAccelVar = num("tangentialAccelVariance", 0);
    c.startSpin = num("rotationStart", 0);
    c.startSpinVar = num("rotationStartVariance", 0);
    c.endSpin = num("rotationEnd", 0);
    c.endSpinVar = num("rotationEndVariance", 0);
    // Builds the four key names from a prefix: "startColor" gives startColorRed, startColorGreen,
    // startColorBlue and startColorAlpha. A missing channel takes its own fallback, so a
    // description may set just some of them.
    auto colour = [&num](const std::string& prefix, Color4F fallback) {
        return Color4F{num((prefix + "Red").c_str(), fallback.r),
                       num((prefix + "Green").c_str(), fallback.g),
                       num((prefix + "Blue").c_str(), fallback.b),
                       num((prefix + "Alpha").c_str(), fallback.a)};
    };
    c.startColor = colour("startColor", {1, 1, 1, 1});
    c.startColorVar = colour("startColorVariance", {0, 0, 0, 0});
    c.endColor = colour("finishColor", {1, 1, 1, 1});
    c.endColorVar = colour("finishColorVariance", {0, 0, 0, 0});
    // Zero has a meaning of its own in updateParticles(): the rate is then derived from
    // maxParticles and the lifespan. Negative rates end up there too.
    c.emissionRate = std::max(0.0f, num("emissionRate", 0));
    c.emitterType = static_cast<int>(inRange("emitterType", 0, 0, 1));
    // GL_ONE as the destination factor: light adds up.
    c.additive =
        std::trunc(number("blendFuncDestination", 771)) == 1 || number("blendAdditive", 0) != 0;
    c.textureFileName = str("textureFileName");
    // Has to come after the gravity keys are read, since it overrides them.
    if (c.emitterType == 1) c.gravity = {0, 0};
    return c;
}

// The callback keeps a failed parse as a description with an error and no configuration. The
// messages are therefore available here, where the file name is known, and are logged for each
// system created.
std::shared_ptr<ParticleSystem> ParticleSystem::create(std::string_view plistName) {
    Engine& e = Engine::get();
    auto d = e.resources().particleDescription(plistName, [](const std::string& text) {
        auto parsed = std::make_shared<ParticleDescription>();
        parsed->config = parseParticlePlist(text, &parsed->error, &parsed->warnings);
        return std::shared_ptr<const ParticleDescription>(std::move(parsed));
    });
    // Each system made of a bad or clamped description says so, not only the first.
    if (d && !d->config)
        e.log().debug("Bad particle description: " + std::string(plistName) + ": " + d->error);
    if (d)
        for (const auto& w : d->warnings)
            e.log().debug("Particle description " + std::string(plistName) + ": " + w);
    if (!d || !d->config) {
        // The default configuration allows 100 particles, so createWithConfig() returns an active
        // system that must be switched off. Setting maxParticles to 0 as well as clearing active_
        // matters: resetSystem() derives active_ from maxParticles and would otherwise start the
        // empty system.
        auto ps = createWithConfig(ParticleConfig{}, std::string(plistName));
        ps->cfg_.maxParticles = 0;
        ps->active_ = false;
        return ps;
    }
    return createWithConfig(*d->config, std::string(plistName));
}

std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(ParticleConfig cfg,
                                                                 std::string name) {
    auto ps = std::make_shared<ParticleSystem>();
    ps->cfg_ = std::move(cfg);
    ps->fileName_ = std::move(name);
    ps->active_ = ps->cfg_.maxParticles > 0;
    // The parser's limit does not bind a configuration built in code, so the reservation is
    // capped. The cap is on the memory set aside up front, not on the particle count; the vector
    // can still grow past 4096.
    ps->particles_.reserve(static_cast<size_t>(std::min(ps->cfg_.maxParticles, 4096)));
    if (!ps->cfg_.textureFileName.empty()) {
        // With no engine running the system still works, but texture_ keeps its default value.
        if (Engine* e = Engine::current())
            ps->texture_ = e->resources().picture(ps->cfg_.textureFileName);
    }
    return ps;
}

// elapsed_ is left alone, so elapsed() still reports how long the system emitted.
// updateParticles() goes on moving the live particles because it returns early only once the list
// is empty too.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    // A system whose maxParticles is 0 stays inactive through a reset.
    active_ = cfg_.maxParticles > 0;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
}

// Appends one particle; the caller checks that there is room. A varied value is its base plus its
// variance times a fresh signed draw. One particle takes 19 draws, or 18 when endSize is negative,
// so adding, removing or reordering a draw changes the values that follow from the same generator
// state.
void ParticleSystem::emit() {
    const ParticleConfig& c = cfg_;
    // The draws come in the order written below (braced lists run left to right).
    Random& random = rng();
    auto rnd11 = [&random] { return random.signedUnit(); };
    Particle p;
    // A large variance can push the lifetime below zero, hence the floor. A particle with lifetime
    // 0 is still added, and the loop in updateParticles() removes it in the same step.
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * rnd11());
    // Emitted at the system's position in its parent's space.
    Vec2 offset{c.posVar.x * rnd11(), c.posVar.y * rnd11()};
    p.pos = position() + Vec2(offset.x * scaleX(), offset.y * scaleY());

    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    Color4F start{clamp01(c.startColor.r + c.startColorVar.r * rnd11()),
                  clamp01(c.startColor.g + c.startColorVar.g * rnd11()),
                  clamp01(c.startColor.b + c.startColorVar.b * rnd11()),
                  clamp01(c.startColor.a + c.startColorVar.a * rnd11())};
    Color4F end{clamp01(c.endColor.r + c.endColorVar.r * rnd11()),
                clamp01(c.endColor.g + c.endColorVar.g * rnd11()),
                clamp01(c.endColor.b + c.endColorVar.b * rnd11()),
                clamp01(c.endColor.a + c.endColorVar.a * rnd11())};
    p.color = start;
    // Avoids dividing by zero for a particle with no lifetime. The slopes are per second: alpha
    // going from 1 to 0 over 2 seconds gives -0.5. The end colour is clamped before the slope is
    // taken, so the colour stays between two valid colours during the particle's life.
    float ttl = p.timeToLive > 0 ? p.timeToLive : 1;
    p.deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                    (end.a - start.a) / ttl};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVar * rnd11());
    p.size = startSize;
    // A negative end size means the particle keeps its start size. No draw is made in that case.
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * rnd11());
        p.deltaSize = (endSize - startSize) / ttl;
    }

    float startSpin = c.startSpin + c.startSpinVar * rnd11();
    float endSpin = c.endSpin + c.endSpinVar * rnd11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;

    // Converts degrees to radians. An angle of 90 with speed 100 gives a velocity of about (0,
    // 100).
    float a = (c.angle + c.angleVar * rnd11()) * 3.14159265358979f / 180.0f;
    float speed = c.speed + c.speedVar * rnd11();
    p.dir = {std::cos(a) * speed, std::sin(a) * speed};
    p.radialAccel = c.radialAccel + c.radialAccelVar * rnd11();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rnd11();
    particles_.push_back(p);
}

// Emission runs before movement, so a particle emitted in this call is also aged and moved by the
// full dt. A dt of zero or less changes nothing.
void ParticleSystem::updateParticles(float dt) {
    if (dt <= 0 || (!active_ && particles_.empty())) return; // nothing to emit or move
    const size_t cap = static_cast<size_t>(std::max(0, cfg_.maxParticles));
    if (active_) {
        // An explicit rate wins. Otherwise the rate is the one that keeps the system about full:
        // 100 particles living 2 seconds give 50 a second. With no lifespan to divide by,
        // maxParticles times 60 is used.
        float rate = cfg_.emissionRate > 0 ? cfg_.emissionRate
                     : cfg_.life > 0       ? static_cast<float>(cfg_.maxParticles) / cfg_.life
                                           : static_cast<float>(cfg_.maxParticles) * 60.0f;
        if (rate > 0) {
            float interval = 1.0f / rate;
            // Time is banked only while there is room. At 50 a second the interval is 0.02, so a
            // dt of 0.05 from an empty counter emits two particles and leaves about 0.01 for the
            // next call.
            if (particles_.size() < cap) emitCounter_ += dt;
            while (particles_.size() < cap && emitCounter_ > interval) {
                emit();
                emitCounter_ -= interval;
            }
            // A full system does not bank emissions for later.
            if (particles_.size() >= cap) emitCounter_ = std::min(emitCounter_, interval);
        }
        // Checked after emission, so a duration of 0 still gets one step of emission before the
        // system stops. A negative duration runs until stopSystem() is called.
        elapsed_ += dt;
        if (cfg_.duration >= 0 && elapsed_ >= cfg_.duration) stopSystem();
    }

    Vec2 origin = position();
    Vec2 scale{scaleX(), scaleY()};
    const Vec2 gravity = cfg_.gravity;
    // With no radial or tangential acceleration in the description, each particle's share
    // of them is zero, and radial * 0 + tangential * 0 + gravity is gravity bit for bit
    // as long as the direction from the system is finite and gravity holds no negative
    // zero (-0 + +0 is +0): the direction, its square root and division can be skipped.
    auto negativeZero = [](float v) { return v == 0 && std::signbit(v); };
    const bool gravityOnly = cfg_.radialAccel == 0 && cfg_.radialAccelVar == 0 &&
                             cfg_.tangentialAccel == 0 && cfg_.tangentialAccelVar == 0 &&
                             !negativeZero(gravity.x) && !negativeZero(gravity.y);
    // `live` is the next slot for a survivor and is at most i, so compacting in place overwrites
    // no unvisited particle and keeps the order. If the second of three particles dies, the third
    // is copied to index 1 and the list is cut to 2.
    size_t live = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        Vec2 rel = p.pos - origin;
        Vec2 acc = gravity;
        if (!gravityOnly || !std::isfinite(rel.x) || !std::isfinite(rel.y)) {
            Vec2 radial;
            float len = rel.length();
            // A particle practically on top of the system has no usable direction, and dividing by
            // its distance would blow up. The tangential direction is the radial one turned a
            // quarter turn counter-clockwise: (1, 0) becomes (0, 1).
            if (len > 1e-6f) radial = rel * (1.0f / len);
            Vec2 tangential{-radial.y, radial.x};
            acc = radial * p.radialAccel + tangential * p.tangentialAccel + gravity;
        }
        // Velocity is updated first and the position then uses the new velocity; swapping the two
        // would change the paths. The system's scale is applied to the movement but not stored in
        // dir, so a scale change affects live particles without altering their velocity.
        p.dir += acc * dt;
        p.pos += Vec2(p.dir.x * scale.x, p.dir.y * scale.y) * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // The floor guards against rounding carrying a shrinking particle slightly below zero near
        // the end of its life.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        if (live != i) particles_[live] = p;
        ++live;
    }
    particles_.resize(live);
}

} // namespace eng
