#pragma once
// Headless service backends: no window, no sound device, no network. They keep what was
// asked of them so tests can look, and the scripted runner drives them on a virtual clock.

#include "engine/Services.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng::headless {

// The recorders below keep the most recent records only, so a long run stays small: at
// least the last kRecentRecords of each kind (the whole history of any test's run);
// the events written by the runner have everything.
constexpr size_t kRecentRecords = 2048;

// Appends `item`; once twice the limit is held, the older half goes.
template <class T> void keepRecent(std::vector<T>& records, T item) {
    if (records.size() >= 2 * kRecentRecords)
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(kRecentRecords));
    records.push_back(std::move(item));
}

// Remembers the music, volumes and looping effects instead of playing them.
class HeadlessAudio : public Audio {
  public:
    void playMusic(const std::string& file, bool loop) override;
    void resumeMusic() override {}
    void stopMusic() override { music_.clear(); }
    unsigned playEffect(const std::string& file, bool loop) override;
    void stopEffect(unsigned handle) override { looping_.erase(handle); }
    void stopAllEffects() override { looping_.clear(); }
    const std::string& music() const { return music_; }
    bool musicLoops() const { return musicLoop_; }
    // The effect files played, in order (the most recent ones).
    const std::vector<std::string>& effectsPlayed() const { return effects_; }
    // Looping effects still playing, by handle.
    const std::map<unsigned, std::string>& loopingEffects() const { return looping_; }

  private:
    std::string music_;
    bool musicLoop_ = false;
    std::vector<std::string> effects_;
    std::map<unsigned, std::string> looping_;
};

// A store in memory.
class MemoryStore : public Store {
  public:
    bool getBool(const std::string& key, bool fallback = false) const override;
    int getInt(const std::string& key, int fallback = 0) const override;
    void setBool(const std::string& key, bool v) override { bools_[key] = v; }
    void setInt(const std::string& key, int v) override { ints_[key] = v; }
    bool flush() override {
        ++flushes_;
        return true;
    }
    int flushes() const { return flushes_; }

  private:
    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    int flushes_ = 0;
};

// Records host calls; every method exists unless listed as missing.
class RecordingHost : public HostCalls {
  public:
    struct Call {
        std::string className, method, signature;
        std::vector<HostArg> args;
        bool found;
    };
    bool callStatic(const std::string& className, const std::string& method,
                    const std::string& signature, const std::vector<HostArg>& args) override;
    void setMissing(const std::string& method) { missing_.insert(method); }
    const std::vector<Call>& calls() const { return calls_; }
    // Method names of the calls that were found, in order.
    std::vector<std::string> methods() const;
    void clear() { calls_.clear(); }

  private:
    std::vector<Call> calls_;
    std::set<std::string> missing_;
};

// Keeps log lines and message boxes (and echoes them to stderr when `echo`).
class CapturingLog : public Log {
  public:
    explicit CapturingLog(bool echo = false) : echo_(echo) {}
    void debug(const std::string& line) override;
    void messageBox(const std::string& title, const std::string& text) override;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& needle) const;
    const std::vector<std::pair<std::string, std::string>>& boxes() const { return boxes_; }

  private:
    bool echo_;
    std::vector<std::string> lines_;
    std::vector<std::pair<std::string, std::string>> boxes_;
};

// Keeps requests; a test answers them with respond(), which runs the callback.
class FakeHttp : public HttpClient {
  public:
    void send(HttpRequest request, HttpCallback done) override;
    const std::vector<HttpRequest>& requests() const { return requests_; }
    size_t pending() const { return callbacks_.size(); }
    // Answers the oldest pending request at once (its tag fills in an empty r.tag).
    void respond(const HttpResponse& r);

  private:
    std::vector<HttpRequest> requests_;
    std::vector<HttpCallback> callbacks_;
    std::vector<std::string> pendingTags_;
};

} // namespace eng::headless
