#pragma once
// Where an audio backend finds its sound files: through the resolver it was built with
// (tests, tools), else the live engine's resources. Each name that is missing or cannot be
// read is logged once, so a sound asked for every frame does not flood the log.

#include <functional>
#include <set>
#include <string>

namespace eng {

class SoundFiles {
  public:
    using Resolver = std::function<std::string(const std::string&)>;
    // `backend` names the audio backend in its log lines ("SdlAudio", "WebAudio").
    SoundFiles(const char* backend, Resolver resolve);

    // Full path of `file`, or "" (logged the first time) when no folder has it.
    std::string pathOf(const std::string& file);
    // Marks `file` as failed; true the first time, when the caller should log why.
    bool markFailed(const std::string& file) { return failed_.insert(file).second; }
    // True once `file` was missing or failed to read.
    bool failed(const std::string& file) const { return failed_.count(file) > 0; }

  private:
    const char* backend_;
    Resolver resolve_;
    std::set<std::string> failed_;
};

} // namespace eng
