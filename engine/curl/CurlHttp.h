#pragma once
// HTTP client over libcurl on one worker thread, which loads libcurl when the first
// request is sent (a program that sends nothing never loads it). Requests queue up and are sent one
// at a time with connect and total timeouts; each answer is handed to the poster the engine
// attached, which runs it on the engine's thread. Destroying the client aborts the
// request in flight and stops the worker; unanswered callbacks are dropped (on the
// destroying thread, so whatever they hold is released there). At most `maxPending`
// requests wait or are in flight: a new one beyond that drops the oldest waiting one,
// which is answered as failed with a log line, so a hanging server cannot make the
// queue grow without end. A body over 8 MB fails the request ("response body too large",
// no body); a failed answer keeps the first 64 KiB of its body.

#include "engine/Services.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class CurlHttpClient : public HttpClient {
  public:
    struct Timeouts {
        long connectMs = 3000;
        long totalMs = 8000;
    };
    static constexpr size_t kMaxPending = 32;
    CurlHttpClient();
    explicit CurlHttpClient(Timeouts t, size_t maxPending = kMaxPending);
    ~CurlHttpClient() override;
    // Queues the request. Only http:// and https:// URLs are sent; redirects are not
    // followed. Without an attached poster the request is dropped (logged to stderr).
    void send(HttpRequest request, HttpCallback done) override;
    void attach(std::function<void(std::function<void()>)> post) override;

  private:
    using Poster = std::function<void(std::function<void()>)>;
    struct Job {
        HttpRequest request;
        HttpCallback done;
        Poster post;
    };
    void run();
    HttpResponse perform(const HttpRequest& request);
    Timeouts timeouts_;
    size_t maxPending_;
    std::mutex m_;
    bool busy_ = false; // a request is in flight
    std::condition_variable cv_;
    std::deque<Job> queue_;
    std::vector<Job> dropped_; // callbacks the worker gave up on, freed by the destructor
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

} // namespace eng
