#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of real network code. It runs on its own
// thread and handles one connection at a time in the way its mode says.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackHttpServer {
  public:
    enum class Mode {
        Ok,       // answers 200 with the body
        NotFound, // answers 404
        Close,    // closes each connection at once, before reading anything
        Hang,     // reads the request and never answers, until stop()
        Drip,     // answers 200 with a long body, one byte every 50 ms, until stop()
        Error,    // answers 500 with the body
        Huge,     // answers 200 with a 50 MB body, as fast as the client reads it
        Endless,  // answers 200 with a chunked body that never ends, until stop()
    };
    explicit LoopbackHttpServer(Mode mode, std::string body = "hello");
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path = "/") const;
    // Stops listening, drops any held connection and joins the thread (idempotent).
    void stop();
    // Requests read so far, and the first line of the latest one.
    int requests() const { return requests_.load(); }
    std::string lastRequestLine() const;
    // A loopback port that nothing listens on (bound once, then released).
    static int unusedPort();

  private:
    void run();
    void handle(int fd);
    // Waits for the fd to be readable; false when stopping.
    bool waitReadable(int fd);
    // Waits up to `ms` for a stop; true when stopping.
    bool stopWithin(int ms);
    Mode mode_;
    std::string body_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> requests_{0};
    mutable std::mutex m_;
    std::string lastLine_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace testsupport
