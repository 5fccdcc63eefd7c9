/*
 * Serves canned HTTP replies to one loopback client at a time, with the mode choosing how each
 * connection is treated. The constructor binds, listens and then starts a thread, which waits for
 * a connection, handles it and closes it before taking the next. A pipe ties the test's thread to
 * the server's: its waits poll the pipe beside the socket, so a stop can break into them. The
 * request count and stop flag are atomic, and the last request line is guarded by a mutex.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

int bindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// False when the peer has gone.
bool sendAll(int fd, const std::string& s) {
    // One send may take only part of the data, so `done` marks where the next one goes on.
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the test process.
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Mode mode, std::string body)
    : mode_(mode), body_(std::move(body)) {
    listen_ = bindLoopback(port_);
    if (listen_ < 0 || ::listen(listen_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "LoopbackHttpServer: cannot listen on loopback\n");
        std::abort();
    }
    // Started last, since the thread uses the listening socket and the pipe at once. Clients can
    // already connect by now: the backlog holds them until the thread accepts.
    thread_ = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::stop() {
    if (stopping_.exchange(true)) return;
    // This byte is never read back, so the pipe stays readable and later waits see the stop too.
    // The join comes before the close because the thread still polls the listening socket.
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
}

std::string LoopbackHttpServer::lastRequestLine() const {
    std::lock_guard<std::mutex> lock(m_);
    return lastLine_;
}

int LoopbackHttpServer::unusedPort() {
    int port = 0;
    int fd = bindLoopback(port);
    if (fd >= 0) ::close(fd); // bound but never listening: connections are refused
    return port;
}

bool LoopbackHttpServer::waitReadable(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (p[1].revents & POLLIN)) return false;
        // Hang-ups and errors count as ready too; the caller's next accept or recv then reports
        // them.
        if (p[0].revents) return true;
    }
}

bool LoopbackHttpServer::stopWithin(int ms) {
    pollfd p{wake_[0], POLLIN, 0};
    int r = ::poll(&p, 1, ms);
    return r != 0 || stopping_;
}

void LoopbackHttpServer::run() {
    while (!stopping_) {
        if (!waitReadable(listen_)) return;
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        handle(fd);
        ::close(fd);
    }
}

void LoopbackHttpServer::handle(int fd) {
    // Returns before the count below, so requests() stays 0 in this mode.
    if (mode_ == Mode::Close) return;
    std::string req;
    // The blank line ending the headers may arrive split over two reads, so the whole text so far
    // is searched.
    while (req.find("\r\n\r\n") == std::string::npos) {
        if (!waitReadable(fd)) return;
        char buf[1024];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        req.append(buf, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        lastLine_ = req.substr(0, req.find("\r\n"));
    }
    // Raised after the line is stored, so a test that sees the new count also finds that request's
    // line, or a later one.
    ++requests_;
    switch (mode_) {
    case Mode::Ok:
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                    "Content-Length: " +
                        std::to_string(body_.size()) + "\r\n\r\n" + body_);
        break;
    case Mode::NotFound:
        sendAll(fd, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 9\r\n\r\n"
                    "not found");
        break;
    case Mode::Hang:
        // Hold the connection until the client gives up or the test stops us.
        for (;;) {
            if (!waitReadable(fd)) return;
            char buf[256];
            if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
        }
    case Mode::Drip:
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                    "Content-Length: 1000000\r\n\r\n");
        for (;;) {
            if (stopWithin(50)) return;
            // At 50 ms a byte, the promised 1000000 bytes would take about 14 hours.
            if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) return;
        }
    case Mode::Error:
        sendAll(fd, "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
                    "Connection: close\r\nContent-Length: " +
                        std::to_string(body_.size()) + "\r\n\r\n" + body_);
        break;
    case Mode::Huge: {
        constexpr size_t kHuge = 50u << 20;
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                    "Content-Length: " +
                        std::to_string(kHuge) + "\r\n\r\n");
        // 50 MB is 52428800 bytes, exactly 800 blocks of 65536, so a full run matches the
        // Content-Length.
        const std::string block(64 * 1024, 'x');
        for (size_t sent = 0; sent < kHuge && !stopping_; sent += block.size())
            if (!sendAll(fd, block)) return;
        break;
    }
    case Mode::Endless: {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                    "Transfer-Encoding: chunked\r\n\r\n");
        // Chunk sizes are written in hex: "10000" announces the 0x10000 = 65536 bytes that follow.
        // No zero-sized chunk is sent, so the client never sees the body end.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        while (!stopping_)
            if (!sendAll(fd, chunk)) return;
        break;
    }
    case Mode::Close:
        break;
    }
}

} // namespace testsupport
