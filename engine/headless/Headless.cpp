/*
 * Replaces sound, storage, host calls, logging and HTTP with plain containers that a test can read
 * back. Most records pass through keepRecent(), but FakeHttp keeps its requests in full and holds
 * their callbacks until respond() is called. Nothing here takes a lock.
 */
#include "engine/headless/Headless.h"

#include <cstdio>

namespace eng::headless {

void HeadlessAudio::playMusic(const std::string& file, bool loop) {
    music_ = file;
    musicLoop_ = loop;
}

unsigned HeadlessAudio::playEffect(const std::string& file, bool loop) {
    // One-shot effects use up handles too: a one-shot then a loop get 1 and 2, and only 2 enters
    // looping_.
    unsigned h = ++lastHandle_;
    keepRecent(effects_, file);
    if (loop) looping_[h] = file;
    return h;
}

// Booleans and integers live in separate maps, so one key can hold both without conflict.
bool MemoryStore::getBool(const std::string& key, bool fallback) const {
    auto it = bools_.find(key);
    return it == bools_.end() ? fallback : it->second;
}

int MemoryStore::getInt(const std::string& key, int fallback) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}

bool RecordingHost::callStatic(const std::string& className, const std::string& method,
                               const std::string& signature, const std::vector<HostArg>& args) {
    // Missing methods are matched by name alone, whatever the class or signature; the call is
    // recorded either way.
    bool found = missing_.count(method) == 0;
    keepRecent(calls_, Call{className, method, signature, args, found});
    return found;
}

std::vector<std::string> RecordingHost::methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.found) out.push_back(c.method);
    return out;
}

void CapturingLog::debug(const std::string& line) {
    keepRecent(lines_, line);
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
}

void CapturingLog::messageBox(const std::string& title, const std::string& text) {
    keepRecent(boxes_, std::pair(title, text));
    if (echo_) std::fprintf(stderr, "[message box] %s: %s\n", title.c_str(), text.c_str());
}

bool CapturingLog::contains(const std::string& needle) const {
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

void FakeHttp::send(HttpRequest request, HttpCallback done) {
    // The tag is copied before the request is moved away. callbacks_ and pendingTags_ grow and
    // shrink together, so their fronts belong to the same request.
    pendingTags_.push_back(request.tag);
    requests_.push_back(std::move(request));
    callbacks_.push_back(std::move(done));
}

void FakeHttp::respond(const HttpResponse& r) {
    if (callbacks_.empty()) return;
    // The callback leaves the queue before it runs, so it may itself call send() or respond().
    HttpCallback cb = std::move(callbacks_.front());
    callbacks_.erase(callbacks_.begin());
    HttpResponse answer = r;
    if (answer.tag.empty()) answer.tag = pendingTags_.front();
    pendingTags_.erase(pendingTags_.begin());
    if (cb) cb(answer);
}

} // namespace eng::headless
