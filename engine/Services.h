#pragma once
// Service interfaces the engine core offers to the game. Backends implement them
// (engine/headless, engine/sdl, engine/curl, engine/jni, engine/web); every interface has a
// do-nothing default so a backend or a test only overrides what it needs.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

// Sounds by file name. Volumes are 0..1. Effect handles are positive; 0 means none.
class Audio {
  public:
    virtual ~Audio() = default;
    virtual void playMusic(const std::string& file, bool loop) {}
    virtual void resumeMusic() {}
    virtual void stopMusic() {}
    virtual void setMusicVolume(float v) { musicVolume_ = v; }
    virtual float musicVolume() const { return musicVolume_; }
    virtual unsigned playEffect(const std::string& file, bool loop = false) {
        return ++lastHandle_;
    }
    virtual void stopEffect(unsigned handle) {}
    virtual void stopAllEffects() {}
    virtual void setEffectsVolume(float v) { effectsVolume_ = v; }
    virtual float effectsVolume() const { return effectsVolume_; }

  protected:
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned lastHandle_ = 0;
};

// Persisted booleans and integers by key. Missing keys read false / 0.
class Store {
  public:
    virtual ~Store() = default;
    virtual bool getBool(const std::string& key, bool fallback = false) const { return fallback; }
    virtual int getInt(const std::string& key, int fallback = 0) const { return fallback; }
    virtual void setBool(const std::string& key, bool v) {}
    virtual void setInt(const std::string& key, int v) {}
    // Makes every value set so far durable; false (logged) if the write failed.
    virtual bool flush() { return true; }
};

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    std::string tag;
    std::string body;
};
struct HttpResponse {
    bool succeeded = false; // a complete HTTP exchange with a 2xx status
    long code = 0;          // HTTP status, 0 when no answer came
    std::string body;
    std::string error; // the client's error text when it failed
    std::string tag;   // the request's tag
};
using HttpCallback = std::function<void(const HttpResponse&)>;

// Sends requests in the background; the callback runs later on the engine's thread
// (at the start of a frame). The callback object is kept until it has run, so anything
// it captures (the requesting node) stays alive until then.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual void send(HttpRequest request, HttpCallback done);
    // The engine hands over its thread-safe post() when it takes the client; answers
    // must be delivered through it.
    virtual void attach(std::function<void(std::function<void()>)> post) {
        post_ = std::move(post);
    }

  protected:
    std::function<void(std::function<void()>)> post_;
};

// An argument to a host method.
using HostArg = std::variant<bool, int, std::string>;

// Calls static methods of the host application's classes (JNI on a phone).
class HostCalls {
  public:
    virtual ~HostCalls() = default;
    // Looks the method up by class, name and JNI signature and calls it. Returns false,
    // without calling anything, when the class or method does not exist, and false when
    // the method failed (threw); the host logs why, so a caller need not.
    virtual bool callStatic(const std::string& className, const std::string& method,
                            const std::string& signature, const std::vector<HostArg>& args) {
        return false;
    }
};

// How much a log line matters. Debug lines follow the game step by step (each touch
// position); a desktop player sees them only on asking.
enum class LogLevel { Debug, Info };

// Debug log lines and the message box.
class Log {
  public:
    virtual ~Log() = default;
    // A line of the game's log (eng::logf), shown by default. The name is the engine's
    // "debug log"; the step-by-step debug lines (eng::debugf) come through write() at
    // LogLevel::Debug instead.
    virtual void debug(const std::string& line);
    // A line at `level`; by default every level goes to debug().
    virtual void write(LogLevel level, const std::string& line) { debug(line); }
    virtual void messageBox(const std::string& title, const std::string& text) {
        debug(title + ": " + text);
    }
};

// A seedable uniform 32-bit random source (deterministic for a given seed).
class Random {
  public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    uint32_t next() { return static_cast<uint32_t>(gen_()); }
    // Uniform float in [0, 1).
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    // Uniform float in [-1, 1).
    float signedUnit() { return unit() * 2.0f - 1.0f; }

  private:
    std::mt19937 gen_;
};

// Receives a JSON event per observable engine effect (sounds, store writes, host calls,
// HTTP requests, log lines, scene changes); the scripted runner writes them out.
class Json;
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void event(const Json& ev) = 0;
};

} // namespace eng
