/*
 * Exercises the curl-backed HTTP client through a headless engine, against a loopback server that
 * answers, fails, hangs or floods. A request goes from engine->http().send to a network thread,
 * and its answer waits there until engine->frame() runs the callback on the test's own thread. The
 * tests therefore have to keep pumping frames while they wait, and gInFrame lets a callback record
 * whether it really ran inside one. start() builds the engine and has to come before sending or
 * pumping. Limits on time, queue length and body size are checked by making the server misbehave.
 */
#include "engine/Engine.h"
#include "engine/curl/CurlHttp.h"
#include "engine/headless/Headless.h"
#include "support/LoopbackHttpServer.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <optional>
#include <thread>

using namespace eng;
using testsupport::LoopbackHttpServer;

namespace {

// True only while Http::frame() is inside engine->frame(), so a callback that copies it proves
// where it was called from.
bool gInFrame = false;

// What a callback saw, copied at the moment it ran: the response, the thread it ran on and whether
// a frame was in progress.
struct Answer {
    HttpResponse response;
    std::thread::id thread;
    bool inFrame = false;
};

struct Http : ::testing::Test {
    std::unique_ptr<Engine> engine;
    // Borrowed from the log that start() moves into the engine, so read it before the engine is
    // reset.
    headless::CapturingLog* log = nullptr;
    // Tests shorten the timeouts or the queue here; the limits are fixed when the client is built,
    // so start() comes before the first send.
    void start(long connectMs = 1000, long totalMs = 2000,
               size_t maxPending = CurlHttpClient::kMaxPending) {
        Services s;
        s.http = std::make_unique<CurlHttpClient>(CurlHttpClient::Timeouts{connectMs, totalMs},
                                                  maxPending);
        auto l = std::make_unique<headless::CapturingLog>();
        log = l.get();
        s.log = std::move(l);
        // A folder that does not exist: these tests need no assets.
        s.resourceDirs = {"/nonexistent"};
        engine = std::make_unique<Engine>(std::move(s));
    }
    void frame() {
        gInFrame = true;
        engine->frame(1.0 / 60);
        gInFrame = false;
    }
    // Sends and records the answer.
    void send(const std::string& url, std::optional<Answer>& out,
              const std::string& tag = "POST test1") {
        // The callback holds `out` by reference, so the caller's optional has to stay alive until
        // the answer arrives or the engine is gone.
        engine->http().send(svc::request(url, tag), [&out](const HttpResponse& r) {
            out = Answer{r, std::this_thread::get_id(), gInFrame};
        });
    }
    // Runs frames until `done`, waiting for the network thread at most a few seconds.
    bool pumpUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first frame, so one that already holds runs no frame
        // at all. False means the deadline passed, and callers assert on it.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The pause gives the network thread time to work; without it the loop would spin
            // through frames far faster than a transfer can finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        return true;
    }
};

} // namespace

TEST_F(Http, AnswersArriveInsideAFrameOnTheEngineThread) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Ok, "the body");
    start();
    std::optional<Answer> a;
    send(server.url("/collect?v=1&cd=Mainview"), a);
    ASSERT_TRUE(pumpUntil([&] { return a.has_value(); }));
    EXPECT_TRUE(a->inFrame);
    EXPECT_EQ(a->thread, std::this_thread::get_id());
    EXPECT_TRUE(a->response.succeeded);
    EXPECT_EQ(a->response.code, 200);
    EXPECT_EQ(a->response.body, "the body");
    EXPECT_EQ(a->response.tag, "POST test1");
    EXPECT_EQ(server.lastRequestLine(), "GET /collect?v=1&cd=Mainview HTTP/1.1");
}

// libcurl (and what it brings) is loaded by the first request, not at start-up: a game
// without an analytics endpoint never loads it.
TEST_F(Http, LibcurlIsLoadedByTheFirstRequest) {
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so the probe
    // never loads it itself. A successful probe still adds a reference, which dlclose gives back.
    auto loaded = [] {
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
            if (void* lib = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
                dlclose(lib);
                return true;
            }
        return false;
    };
    if (loaded()) GTEST_SKIP() << "an earlier test in this process loaded libcurl";
    start();
    // Building the client and running a frame must both leave the library unloaded; only the send
    // further down may bring it in.
    frame();
    EXPECT_FALSE(loaded());
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Ok, "the body");
    std::optional<Answer> a;
    send(server.url("/collect"), a);
    ASSERT_TRUE(pumpUntil([&] { return a.has_value(); }));
    EXPECT_TRUE(a->response.succeeded);
    EXPECT_TRUE(loaded());
}

TEST_F(Http, FailuresAreReportedWithCodeAndErrorText) {
    struct Case {
        // The server lives in an optional inside the loop, so the third case can leave it empty
        // and aim at a port without a listener.
        std::optional<LoopbackHttpServer::Mode> mode; // none: nobody listens
        // 0 stands for no HTTP status at all: the connection was closed or refused before a status
        // line came. A 404 is a complete answer, yet it still counts as a failure with an error
        // text.
        long code;
    } cases[] = {{LoopbackHttpServer::Mode::NotFound, 404},
                 {LoopbackHttpServer::Mode::Close, 0},
                 {std::nullopt, 0}};
    start();
    for (const auto& c : cases) {
        std::optional<LoopbackHttpServer> server;
        std::string url;
        if (c.mode) {
            server.emplace(*c.mode);
            url = server->url("/x");
        } else {
            url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/x";
        }
        std::optional<Answer> a;
        send(url, a);
        ASSERT_TRUE(pumpUntil([&] { return a.has_value(); })) << url;
        EXPECT_FALSE(a->response.succeeded) << url;
        EXPECT_EQ(a->response.code, c.code) << url;
        EXPECT_FALSE(a->response.error.empty()) << url;
        EXPECT_TRUE(a->inFrame);
    }
}

TEST_F(Http, OnlyHttpIsSpoken) {
    start();
    std::optional<Answer> a;
    // libcurl can read file URLs by itself, so this request fails only if the client limits the
    // schemes it accepts.
    send("file:///etc/hostname", a);
    ASSERT_TRUE(pumpUntil([&] { return a.has_value(); }));
    EXPECT_FALSE(a->response.succeeded);
    EXPECT_FALSE(a->response.error.empty());
}

TEST_F(Http, RequestsAreAnsweredInOrder) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Ok);
    start();
    std::vector<std::string> tags;
    for (const char* t : {"a", "b", "c"})
        engine->http().send(svc::request(server.url("/"), t),
                            [&tags](const HttpResponse& r) { tags.push_back(r.tag); });
    ASSERT_TRUE(pumpUntil([&] { return tags.size() == 3; }));
    EXPECT_EQ(tags, (std::vector<std::string>{"a", "b", "c"}));
    // Three requests seen by the server for three answers: none was repeated.
    EXPECT_EQ(server.requests(), 3);
}

TEST_F(Http, AHangingServerNeverStallsTheFramesAndIsCutByTheTimeout) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Hang);
    // Connecting over loopback is quick, so the 600 ms limit on the whole transfer is the one that
    // ends this request, not the 500 ms for connecting.
    start(500, 600);
    std::optional<Answer> a;
    send(server.url("/slow"), a);
    // The server has the request, yet frames keep coming and nothing is answered.
    ASSERT_TRUE(pumpUntil([&] { return server.requests() == 1; }));
    // These frames do not sleep, so they should be over well before the 600 ms are up; a send or
    // frame that waited for the server would let the timeout answer arrive first.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_FALSE(a.has_value());
    uint64_t before = engine->frames();
    ASSERT_TRUE(pumpUntil([&] { return a.has_value(); }));
    EXPECT_GT(engine->frames(), before);
    EXPECT_FALSE(a->response.succeeded);
    EXPECT_EQ(a->response.code, 0);
    // The first letter is left out so that both "Timed out" and "timed out" match.
    EXPECT_NE(a->response.error.find("imed out"), std::string::npos) << a->response.error;
}

TEST_F(Http, DestroyingTheEngineDropsAPendingCallbackAndItsCaptures) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Hang);
    start(500, 60000);
    // Both callbacks hold a copy of the token. Once the local one is reset they are its only
    // owners, so `watch` expires only when both closures have been destroyed, the one in flight
    // and the one still queued.
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    bool ran = false;
    engine->http().send(svc::request(server.url("/")),
                        [token, &ran](const HttpResponse&) { ran = true; });
    engine->http().send(svc::request(server.url("/queued")),
                        [token, &ran](const HttpResponse&) { ran = true; });
    token.reset();
    ASSERT_TRUE(pumpUntil([&] { return server.requests() == 1; }));
    engine.reset(); // aborts the transfer in flight rather than waiting a minute
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

TEST_F(Http, BehindAHangingServerTheQueueIsBoundedByDroppingTheOldest) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Hang);
    start(500, 60000, 4);
    std::vector<std::string> answered;
    std::vector<std::string> errors;
    // Hides the fixture's send(): the tag is the request's number, so the order of the answers can
    // be read from `answered`.
    auto send = [&](int i) {
        engine->http().send(svc::request(server.url("/"), std::to_string(i)),
                            [&](const HttpResponse& r) {
                                answered.push_back(r.tag);
                                errors.push_back(r.error);
                            });
    };
    // The first request is in flight (the server holds it) before the others come.
    send(0);
    // Request 0 has to reach the server first. If it were still waiting it would be the oldest in
    // the queue and be dropped in place of a later one.
    ASSERT_TRUE(pumpUntil([&] { return server.requests() == 1; }));
    for (int i = 1; i < 10; ++i)
        send(i);
    // The one in flight and the three newest are held (four in all); the six oldest
    // waiting are answered as dropped in the next frame, in order, each with a log line.
    frame();
    EXPECT_EQ(answered, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    for (const std::string& e : errors)
        EXPECT_NE(e.find("dropped"), std::string::npos) << e;
    int logged = 0;
    for (const auto& l : log->lines())
        logged += l.find("dropped the oldest") != std::string::npos;
    EXPECT_EQ(logged, 6);
    // Requests 0, 7, 8 and 9 are still held, and their callbacks refer to the local vectors, so
    // the engine goes before those do.
    engine.reset(); // aborts the request in flight
}

// Servers that answer rudely: the answer the engine's thread gets (and frees) is small
// whatever they send. A failed answer keeps the start of its body for a log line; a body
// cut at the 8 MB cap is dropped on the worker.
TEST_F(Http, RudeAnswersReachTheGameThreadTrimmed) {
    struct Case {
        LoopbackHttpServer::Mode mode;
        long code;
        const char* error;
        // Expected length of the body that reaches the callback. The server is given 102400 bytes
        // of 'e'; the failed answer keeps 65536 of them, an oversized one keeps none.
        size_t body;
    } cases[] = {{LoopbackHttpServer::Mode::Error, 500, "HTTP status 500", 64 * 1024},
                 {LoopbackHttpServer::Mode::Huge, 200, "response body too large", 0},
                 {LoopbackHttpServer::Mode::Endless, 200, "response body too large", 0}};
    start(1000, 10000);
    for (const auto& c : cases) {
        LoopbackHttpServer server(c.mode, std::string(100 * 1024, 'e'));
        std::optional<Answer> a;
        send(server.url("/collect"), a);
        ASSERT_TRUE(pumpUntil([&] { return a.has_value(); })) << c.error;
        // The two oversized answers carry status 200 because the status line came before the body
        // was cut, so callers have to look at `succeeded` and not at the code alone.
        EXPECT_FALSE(a->response.succeeded) << c.error;
        EXPECT_EQ(a->response.code, c.code) << c.error;
        EXPECT_EQ(a->response.error, c.error);
        EXPECT_EQ(a->response.body, std::string(c.body, c.body ? 'e' : 'x')) << c.error;
        server.stop();
    }
}
