#include "engine/curl/CurlHttp.h"

#include "engine/Engine.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace eng {

namespace {

constexpr size_t kMaxBody = 8u << 20;
// What is kept of a failed answer's body (an error page): its start, for a log line.
constexpr size_t kMaxFailedBody = 64u << 10;

// libcurl is loaded by the worker when the first request is sent, not linked: a game
// without an analytics endpoint sends nothing, and its start-up does not load libcurl and
// the thirty-odd libraries it brings (TLS, Kerberos, LDAP...).
struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    std::string error; // why it could not be loaded; "" once loaded
};

std::once_flag gCurlLoad;
CurlApi gCurl;

template <class F> bool bind(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

// The loaded library, or null with gCurl.error set: every request then fails with it.
const CurlApi* curlApi() {
    std::call_once(gCurlLoad, [] {
        void* lib = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib) {
            const char* why = dlerror();
            gCurl.error = std::string("libcurl cannot be loaded: ") + (why ? why : "not found");
            return;
        }
        CurlApi api;
        if (!bind(lib, "curl_global_init", api.globalInit) ||
            !bind(lib, "curl_easy_init", api.init) || !bind(lib, "curl_easy_setopt", api.setopt) ||
            !bind(lib, "curl_easy_perform", api.perform) ||
            !bind(lib, "curl_easy_getinfo", api.getinfo) ||
            !bind(lib, "curl_easy_cleanup", api.cleanup) ||
            !bind(lib, "curl_easy_strerror", api.strerror)) {
            gCurl.error = "libcurl lacks a function it needs";
            return;
        }
        if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            gCurl.error = "libcurl cannot start";
            return;
        }
        gCurl = api;
    });
    return gCurl.error.empty() ? &gCurl : nullptr;
}

struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

// libcurl may call this many times per answer, so the limit is checked against the total so far.
// Returning a count other than `bytes` makes libcurl fail the transfer, and tooLarge lets
// perform() name the real cause.
size_t onData(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * n;
    if (t->body.size() + bytes > kMaxBody) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    t->body.append(data, bytes);
    return bytes;
}

// A nonzero return aborts the transfer, which keeps the destructor's join from waiting for the
// full timeout.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping->load() ? 1 : 0;
}

} // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Timeouts{}) {}

CurlHttpClient::CurlHttpClient(Timeouts t, size_t maxPending)
    : timeouts_(t), maxPending_(std::max<size_t>(1, maxPending)) {
    worker_ = std::thread([this] { run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
    // The worker has ended, so these need no lock.
    queue_.clear();
    dropped_.clear();
}

void CurlHttpClient::attach(std::function<void(std::function<void()>)> post) {
    std::lock_guard<std::mutex> lock(m_);
    post_ = std::move(post);
}

void CurlHttpClient::send(HttpRequest request, HttpCallback done) {
    std::unique_lock<std::mutex> lock(m_);
    if (!post_) {
        std::fprintf(stderr, "HTTP request to %s dropped: no engine to answer on\n",
                     request.url.c_str());
        return;
    }
    // The job takes its own copy of the poster, so a later attach() affects only requests sent
    // after it.
    queue_.push_back({std::move(request), std::move(done), post_});
    std::vector<Job> dropped;
    // The request in flight counts towards the limit but cannot be dropped. With a limit of 32,
    // one in flight and 32 queued make 33, so the front one goes. The size test spares the request
    // just added.
    while (queue_.size() > 1 && queue_.size() + (busy_ ? 1 : 0) > maxPending_) {
        dropped.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    const size_t limit = maxPending_;
    // Posting and logging happen after the unlock, so the worker is not held up by them.
    lock.unlock();
    cv_.notify_one();
    for (Job& old : dropped) {
        HttpResponse r;
        r.tag = old.request.tag;
        r.error = "dropped: too many requests waiting";
        old.post([done = std::move(old.done), r = std::move(r), url = std::move(old.request.url),
                  limit] {
            logf("HTTP: %zu requests waiting or in flight; dropped the oldest, to %s", limit,
                 url.c_str());
            if (done) done(r);
        });
    }
}

void CurlHttpClient::run() {
#if defined(__linux__)
    // A batch thread is never run in place of the game thread when a request wakes it:
    // otherwise each send() to an idle worker could leave the game thread waiting for
    // its CPU in the middle of a frame.
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [this] { return stopping_.load() || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        HttpResponse r = perform(job.request);
        std::lock_guard<std::mutex> lock(m_);
        busy_ = false;
        if (stopping_) {
            // The callback may hold game objects: let the engine's thread free it.
            dropped_.push_back(std::move(job));
            return;
        }
        job.post([done = std::move(job.done), r = std::move(r)] {
            if (done) done(r);
        });
    }
}

HttpResponse CurlHttpClient::perform(const HttpRequest& request) {
    HttpResponse r;
    r.tag = request.tag;
    const CurlApi* api = curlApi();
    if (!api) {
        r.error = gCurl.error;
        return r;
    }
    CURL* c = api->init();
    if (!c) {
        r.error = "cannot start a transfer";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    Transfer t;
    t.stopping = &stopping_;
    api->setopt(c, CURLOPT_URL, request.url.c_str());
    api->setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    api->setopt(c, CURLOPT_NOSIGNAL, 1L);
    api->setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075500
    api->setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    api->setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    api->setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
    api->setopt(c, CURLOPT_TIMEOUT_MS, timeouts_.totalMs);
    api->setopt(c, CURLOPT_WRITEFUNCTION, onData);
    api->setopt(c, CURLOPT_WRITEDATA, &t);
    api->setopt(c, CURLOPT_NOPROGRESS, 0L);
    api->setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    api->setopt(c, CURLOPT_XFERINFODATA, &t);
    if (request.method == "POST") {
        api->setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        api->setopt(c, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else if (request.method != "GET" && !request.method.empty()) {
        api->setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            api->setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
            api->setopt(c, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
    }
    CURLcode rc = api->perform(c);
    long code = 0;
    api->getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    api->cleanup(c);

    r.code = code;
    if (rc != CURLE_OK) {
        r.error = t.tooLarge ? "response body too large" : errbuf[0] ? errbuf : api->strerror(rc);
    } else if (code < 200 || code >= 300) {
        r.error = "HTTP status " + std::to_string(code);
    } else {
        r.succeeded = true;
    }
    // The answer is freed on the engine's thread: it gets no more memory than it needs
    // (a body grown by doubling holds up to twice its size), and a failed answer only the
    // start of its body; a body cut at the cap is no answer at all. Trimmed here, on the
    // worker.
    if (t.tooLarge) t.body.clear();
    if (!r.succeeded && t.body.size() > kMaxFailedBody) t.body.resize(kMaxFailedBody);
    t.body.shrink_to_fit();
    r.body = std::move(t.body);
    return r;
}

} // namespace eng
