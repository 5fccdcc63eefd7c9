#include "android/NativeSession.h"

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "engine/FileStore.h"
#include "engine/curl/CurlHttp.h"

#include <dlfcn.h>

#include <cstdio>

namespace native_session {
namespace {

std::function<std::unique_ptr<eng::HostCalls>()>& hostFactory() {
    static std::function<std::unique_ptr<eng::HostCalls>()> f;
    return f;
}

std::unique_ptr<eng::Engine>& theEngine() {
    static std::unique_ptr<eng::Engine> e;
    return e;
}

// Log lines go to standard error, as logcat would show them.
class StderrLog : public eng::Log {
  public:
    void debug(const std::string& line) override {
        std::fprintf(stderr, "[game] %s\n", line.c_str());
    }
    void messageBox(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "[game] message box: %s / %s\n", title.c_str(), text.c_str());
    }
};

// No sound device is driven from here: the volumes the game sets are written to the log,
// so the host's side (and its test) sees the game mute and restore its sound.
class LoggedVolumeAudio : public eng::Audio {
  public:
    void setMusicVolume(float v) override {
        Audio::setMusicVolume(v);
        std::fprintf(stderr, "[game] music volume %.1f\n", static_cast<double>(v));
    }
    void setEffectsVolume(float v) override {
        Audio::setEffectsVolume(v);
        std::fprintf(stderr, "[game] effects volume %.1f\n", static_cast<double>(v));
    }
};

void touch(void (eng::Director::*fn)(std::span<const eng::ViewTouch>), int id, float x, float y) {
    auto* e = engine();
    if (!e) return;
    eng::ViewTouch t{id, x, y};
    (e->director().*fn)(std::span<const eng::ViewTouch>(&t, 1));
}

// The folder of the library (or program) this code is linked into: the host's program is
// the JVM, so an installed library finds the game's files beside itself (lib/ and
// share/little-habits under one prefix).
std::string libraryDir() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&libraryDir), &info) == 0 || !info.dli_fname)
        return eng::Resources::programDir();
    std::string path = info.dli_fname;
    auto slash = path.rfind('/');
    return slash == std::string::npos ? eng::Resources::programDir() : path.substr(0, slash);
}

} // namespace

void setHostCallsFactory(std::function<std::unique_ptr<eng::HostCalls>()> factory) {
    hostFactory() = std::move(factory);
}

void init(int width, int height) {
    auto& e = theEngine();
    if (!e) {
        eng::Services s;
        auto log = std::make_unique<StderrLog>();
        eng::Log* logp = log.get();
        s.log = std::move(log);
        s.store = std::make_unique<eng::FileStore>(
            eng::FileStore::dataDir() + "/" + eng::FileStore::kFileName,
            [logp](const std::string& l) { logp->debug(l); });
        s.http = std::make_unique<eng::CurlHttpClient>();
        s.audio = std::make_unique<LoggedVolumeAudio>();
        if (hostFactory()) s.host = hostFactory()();
        s.resourceDirs = eng::Resources::besideProgram(libraryDir());
        e = std::make_unique<eng::Engine>(std::move(s));
    }
    app::nativeInit(*e, width, height);
}

void step() {
    if (auto* e = engine()) e->frame(e->director().frameInterval());
}

void touchBegin(int id, float x, float y) {
    touch(&eng::Director::touchesBegan, id, x, y);
}
void touchMove(int id, float x, float y) {
    touch(&eng::Director::touchesMoved, id, x, y);
}
void touchEnd(int id, float x, float y) {
    touch(&eng::Director::touchesEnded, id, x, y);
}
void touchCancel(int id, float x, float y) {
    touch(&eng::Director::touchesCancelled, id, x, y);
}

void keyBack() {
    if (auto* e = engine()) e->director().backKey();
}
void pause() {
    if (auto* e = engine()) e->enterBackground();
}
void resume() {
    if (auto* e = engine()) e->enterForeground();
}

eng::Engine* engine() {
    return theEngine().get();
}

void shutdown() {
    app::shutdown();
    theEngine().reset();
    app::resetGlobals();
}

} // namespace native_session
