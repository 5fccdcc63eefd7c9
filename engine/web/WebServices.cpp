/*
 * Connects the engine to what the browser offers: settings kept in IndexedDB, HTTP through
 * Emscripten's fetch, calls to a host object in the page's script, and the console as log.
 * Settings live in an in-memory directory that is filled from IndexedDB once at mount and copied
 * back after a successful flush, so mountDataDir's callback has to run before stored settings are
 * read. A request travels as a heap-allocated Pending from send to finished, where its answer is
 * handed to post_ when one is set.
 */
#include "engine/web/WebServices.h"

#include "engine/Engine.h"
#include "engine/Json.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

namespace {

std::function<void()>& dataReady() {
    static std::function<void()> fn;
    return fn;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void habits_web_data_ready() {
    // Moved to a local before the call, so a callback that mounts again fills the slot instead of
    // replacing the function being run.
    if (auto fn = std::move(dataReady())) fn();
}

// clang-format off
EM_JS(void, habits_mount_data, (const char* dir), {
    var path = UTF8ToString(dir);
    var done = function() { Module['_habits_web_data_ready'](); };
    try {
        FS.mkdir(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.warn('settings: cannot mount ' + path + ' (' + e + '); settings last this visit only');
        // Deferred so that ready runs after mountDataDir has returned, as it does on the syncfs
        // path. habitsStoreSyncs stays undefined here, which turns later persists into no-ops.
        setTimeout(done, 0);
        return;
    }
    Module.habitsStoreSyncs = 0;
    FS.syncfs(true, function(err) {
        // A failed read still calls done, so startup goes on, and later writes are still tried.
        if (err) console.warn('settings: cannot read them back (' + err + '); starting with defaults');
        done();
    });
});

// Returns before the copy is finished; the counter rises only once the browser reports success.
EM_JS(void, habits_persist_data, (), {
    if (Module.habitsStoreSyncs === undefined) return;
    FS.syncfs(false, function(err) {
        if (err) console.warn('settings: cannot keep them in the browser (' + err + ')');
        else Module.habitsStoreSyncs++;
    });
});

// Returns 1 whether the host's method ran, threw or is missing; its own result is ignored. The
// name is read first because "var method" below reuses the parameter's variable.
EM_JS(int, habits_host_call, (const char* cls, const char* method, const char* sig, const char* args), {
    var name = UTF8ToString(method);
    var values = JSON.parse(UTF8ToString(args));
    // A host's getters may throw as well as its methods: neither stops the game.
    var method = null;
    try {
        var host = window.littleHabitsHost;
        method = host ? host[name] : null;
        if (typeof method === 'function') method.apply(host, values);
        else method = null;
    } catch (e) {
        console.warn('host: ' + name + ' failed: ' + e);
        return 1;
    }
    if (method) return 1;
    console.log('host: ' + UTF8ToString(cls) + '.' + name + UTF8ToString(sig) + '(' +
                values.map(function(v) { return JSON.stringify(v); }).join(', ') + ')');
    // The back key on the first screens leaves, as the phone's host leaves the app: through
    // the page's leave prompt when it has one (a child tapping about does not get out).
    var leave = Module.habitsAskToLeave || Module.habitsLeave;
    if (name === 'getInstance' && leave) leave();
    return 1;
});

EM_JS(void, habits_console, (const char* line), {
    console.log(UTF8ToString(line));
});
// clang-format on

namespace eng::web {

void mountDataDir(std::function<void()> ready) {
    dataReady() = std::move(ready);
    habits_mount_data(kDataDir);
}

WebStore::WebStore(LogFn log)
    : FileStore(std::string(kDataDir) + "/" + FileStore::kFileName, std::move(log)) {}

bool WebStore::flush() {
    bool ok = FileStore::flush();
    if (ok) persist();
    return ok;
}

// Copies only what the files already hold; it does not flush a store's unsaved values.
void WebStore::persist() {
    habits_persist_data();
}

// Holds what must outlive send while the browser works; freed in finished, or in send when no
// fetch starts.
struct WebHttpClient::Pending {
    WebHttpClient* client;
    HttpCallback done;
    std::string tag;
    std::string method;
    std::string body;
    emscripten_fetch_t* fetch = nullptr;
};

WebHttpClient::~WebHttpClient() {
    for (Pending* p : pending_) {
        if (p->fetch) emscripten_fetch_close(p->fetch);
        delete p;
    }
}

void WebHttpClient::send(HttpRequest request, HttpCallback done) {
    if (pending_.size() >= kMaxInFlight) {
        logf("HTTP: %zu requests in flight; the one to %s is dropped", pending_.size(),
             request.url.c_str());
        HttpResponse r;
        r.tag = request.tag;
        r.error = "dropped: too many requests in flight";
        // Posted rather than called, so the caller never gets its answer from inside send.
        if (post_ && done) post_([done = std::move(done), r = std::move(r)] { done(r); });
        return;
    }
    auto* p =
        new Pending{this, std::move(done), request.tag, request.method, std::move(request.body)};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // Copies at most size - 1 bytes; the zeroed attr supplies the terminator.
    std::strncpy(attr.requestMethod, p->method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = kTimeoutMs;
    attr.onsuccess = &WebHttpClient::finished;
    attr.onerror = &WebHttpClient::finished;
    attr.userData = p;
    if (!p->body.empty()) {
        // The fetch keeps this pointer without copying, hence the body is moved into Pending
        // first.
        attr.requestData = p->body.data();
        attr.requestDataSize = p->body.size();
    }
    pending_.insert(p);
    p->fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!p->fetch) {
        pending_.erase(p);
        HttpResponse r;
        r.tag = p->tag;
        r.error = "the browser refused the request";
        if (post_ && p->done) post_([done = std::move(p->done), r] { done(r); });
        delete p;
    }
}

// Serves success and error alike, the status deciding: 204 succeeds with an empty body, 404 fails
// but keeps its body, 0 means no answer.
void WebHttpClient::finished(emscripten_fetch_t* fetch) {
    auto* p = static_cast<Pending*>(fetch->userData);
    HttpResponse r;
    r.tag = p->tag;
    r.code = fetch->status;
    r.succeeded = fetch->status >= 200 && fetch->status < 300;
    if (fetch->data && fetch->numBytes > 0)
        r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    if (!r.succeeded)
        r.error = fetch->status ? "HTTP " + std::to_string(fetch->status) + " " + fetch->statusText
                                : std::string("no answer (network error or refused)");
    // Closing frees the fetch, so status, text and body are copied out before this.
    emscripten_fetch_close(fetch);
    WebHttpClient* client = p->client;
    client->pending_.erase(p);
    if (p->done) {
        if (client->post_)
            client->post_([done = std::move(p->done), r = std::move(r)] { done(r); });
        else
            p->done(r);
    }
    delete p;
}

bool WebHost::callStatic(const std::string& className, const std::string& method,
                         const std::string& signature, const std::vector<HostArg>& args) {
    // Keeps each argument's type: true, 3 and "a" reach the script as [true,3,"a"].
    Json values = Json::array();
    for (const HostArg& a : args) {
        if (auto* b = std::get_if<bool>(&a))
            values.push(*b);
        else if (auto* i = std::get_if<int>(&a))
            values.push(*i);
        else
            values.push(std::get<std::string>(a));
    }
    return habits_host_call(className.c_str(), method.c_str(), signature.c_str(),
                            values.dump().c_str()) != 0;
}

void WebLog::debug(const std::string& line) {
    habits_console(line.c_str());
}

void WebLog::messageBox(const std::string& title, const std::string& text) {
    debug("message box: " + title + ": " + text);
}

} // namespace eng::web
