#pragma once
// The engine's services in a browser: the settings file kept in IndexedDB, HTTP through
// the browser's fetch, host calls to a JavaScript object the page may provide, and the
// log on the browser's console.

#include "engine/FileStore.h"
#include "engine/Services.h"

#include <emscripten/fetch.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace eng::web {

// The folder the settings live in: an IndexedDB-backed folder of the page's file system.
inline constexpr const char* kDataDir = "/data";

// Mounts kDataDir on IndexedDB and reads what the browser kept there, then calls `ready`
// (from the browser's event loop; a failure is logged and the folder starts empty).
void mountDataDir(std::function<void()> ready);

// The same store file as on the desktop, inside kDataDir; every flush also copies the
// folder to IndexedDB, so a reload or a new browser session reads the values back.
class WebStore : public FileStore {
  public:
    explicit WebStore(LogFn log = {});
    bool flush() override;
    // Asks the browser to copy the folder to IndexedDB (also done when the page hides).
    static void persist();
};

// Requests through emscripten_fetch: asynchronous on the page's own thread; the answer is
// handed to the engine's thread through post(). Each request gives up after kTimeoutMs,
// and at most kMaxInFlight are in flight: one more is answered as failed at once (logged),
// so a hanging server cannot make them pile up. Requests in flight when the client goes
// away are aborted and their callbacks dropped.
class WebHttpClient : public HttpClient {
  public:
    static constexpr size_t kMaxInFlight = 32;
    static constexpr unsigned kTimeoutMs = 8000;
    WebHttpClient() = default;
    ~WebHttpClient() override;
    void send(HttpRequest request, HttpCallback done) override;
    size_t inFlight() const { return pending_.size(); }

  private:
    struct Pending;
    static void finished(emscripten_fetch_t* fetch);
    std::set<Pending*> pending_;
};

// Host calls go to window.littleHabitsHost[method](...args) when the page provides that
// method, else to a default that logs the call on the console. The back key handed to
// the host (getInstance) leaves the page by default, as the phone's host leaves the app.
class WebHost : public HostCalls {
  public:
    bool callStatic(const std::string& className, const std::string& method,
                    const std::string& signature, const std::vector<HostArg>& args) override;
};

// Log lines on the browser's console; a message box is a log line too (a modal dialog
// would stop the game's loop).
class WebLog : public Log {
  public:
    void debug(const std::string& line) override;
    void messageBox(const std::string& title, const std::string& text) override;
};

} // namespace eng::web
