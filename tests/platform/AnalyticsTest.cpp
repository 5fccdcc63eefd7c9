// Screen-view hits: the URL, the settings, the answer's log lines, and a real HTTP
// exchange on the loopback interface (answering, refusing and hanging servers).

#include "app/ScreenFlow.h"
#include "platform/GoogleAnalytics.h"
#include "support/LoopbackHttpServer.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using testsupport::LoopbackHttpServer;

// The app name is already percent-encoded. Tests that build their expected text from these
// settings count on it passing through unchanged.
AnalyticsSettings testSettings(const std::string& endpoint) {
    AnalyticsSettings s;
    s.endpoint = endpoint;
    s.appName = "Little%20Habits";
    s.trackingId = "UA-1-2";
    s.appId = "org.example.habits";
    s.appVersion = "2.0";
    return s;
}

// Uses `s` for every hit while alive.
struct SettingsScope {
    explicit SettingsScope(const AnalyticsSettings& s) { setAnalyticsSettingsForTesting(&s); }
    // A failing ASSERT leaves the test body early, and the destructor still clears the override
    // then, so the next test does not inherit it.
    ~SettingsScope() { setAnalyticsSettingsForTesting(nullptr); }
};

std::vector<std::pair<std::string, std::string>> queryOf(const std::string& url) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t q = url.find('?');
    if (q == std::string::npos) return out;
    std::string rest = url.substr(q + 1);
    size_t at = 0;
    // The test is <= so that a stray ampersand at the end shows up as a pair. For "v=1&" the
    // second round starts at 4, the size, and adds an empty key with an empty value, which changes
    // the count the tests compare.
    while (at <= rest.size()) {
        size_t amp = rest.find('&', at);
        std::string kv = rest.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = kv.find('=');
        // Just the first equals sign splits, so a value may hold more of them. Without one, eq is
        // npos and substr(0, npos) takes the whole piece as the key.
        out.emplace_back(kv.substr(0, eq), eq == std::string::npos ? "" : kv.substr(eq + 1));
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return out;
}

// Lines logged from `from` on, so a test sees only what a response produced.
std::vector<std::string> linesFrom(HeadlessGame& g, size_t from) {
    const auto& l = g.log().lines();
    // A start past the end is clamped to the size and gives an empty list rather than an iterator
    // beyond the end.
    return {l.begin() + static_cast<std::ptrdiff_t>(std::min(from, l.size())), l.end()};
}

TEST(AnalyticsUrl, CarriesTheFifteenKeysInOrder) {
    std::string url = analyticsUrl(testSettings("http://host/collect"), "Playarea1", 1280, 800);
    EXPECT_EQ(url.substr(0, url.find('?')), "http://host/collect");
    using KV = std::pair<std::string, std::string>;
    // Comparing whole vectors pins order and count as well as values. The percent sign in the app
    // name is not escaped again, and cid is the app name and tracking id joined with nothing
    // between them.
    EXPECT_EQ(queryOf(url), (std::vector<KV>{{"v", "1"},
                                             {"ul", "en-us"},
                                             {"t", "appview"},
                                             {"sr", "1280x800"},
                                             {"an", "Little%20Habits"},
                                             {"a", "448166238"},
                                             {"tid", "UA-1-2"},
                                             {"aid", "org.example.habits"},
                                             {"cid", "Little%20HabitsUA-1-2"},
                                             {"_u", ".sB"},
                                             {"av", "2.0"},
                                             {"_v", "ma1b3"},
                                             {"cd", "Playarea1"},
                                             {"qt", "2500"},
                                             {"z", "185"}}));
}

TEST(AnalyticsUrl, StraySettingCharactersCannotSplitTheRequestOrAddKeys) {
    AnalyticsSettings s = testSettings("http://host/collect");
    s.appName = "Little Habits\r\nX-Evil: 1";
    s.trackingId = "UA-1&cd=Forged#frag";
    s.appVersion = "2.0\n";
    std::string url = analyticsUrl(s, "Mainview", 1024, 768);
    // A raw space or line break would end the URL inside the HTTP request line, and a # would
    // start a fragment, which clients do not send to the server.
    EXPECT_EQ(url.find_first_of(" \r\n#"), std::string::npos);
    auto kv = queryOf(url);
    // Had the ampersand in the tracking id stayed raw, the query would split into 16 pairs. The
    // ASSERT also guards the indexing below.
    ASSERT_EQ(kv.size(), 15u);
    EXPECT_EQ(kv[4].second, "Little%20Habits%0D%0AX-Evil:%201");
    // The ampersand and # are escaped but the equals sign stays. That is harmless here, as queryOf
    // cuts at the first one and the rest remains part of the tid value.
    EXPECT_EQ(kv[6].second, "UA-1%26cd=Forged%23frag");
    EXPECT_EQ(kv[10].second, "2.0%0A");
    // The screen name still sits in its usual place, index 12, so the cd text inside the tracking
    // id did not become a key of its own.
    EXPECT_EQ(kv[12], (std::pair<std::string, std::string>{"cd", "Mainview"}));
}

// The bad endpoints are another scheme, a URL that already has a query, a space in the host, a
// line break with a header after it, and no scheme at all.
TEST(AnalyticsHit, AnEndpointThatIsNotAPlainHttpUrlIsNotSent) {
    for (const char* bad : {"ftp://host/collect", "http://host/collect?x=1", "http://h ost/collect",
                            "http://host/collect\r\nHost: evil", "host/collect"}) {
        // The override has to be in place before the game is built, because opening the main
        // screen sends the hit. A new game per endpoint keeps one round's requests and log out of
        // the next.
        SettingsScope scope(testSettings(bad));
        HeadlessOptions o;
        o.start = "MainScreen";
        HeadlessGame g(o);
        EXPECT_TRUE(g.fakeHttp()->requests().empty()) << bad;
        EXPECT_TRUE(g.log().contains("Analytics: endpoint '" + analyticsValue(bad) +
                                     "' is not a plain http(s) URL; hit not sent"))
            << bad;
    }
}

TEST(AnalyticsHit, MainScreenOnA1280x800WindowSendsOneGet) {
    auto s = testSettings("http://analytics.invalid/collect");
    SettingsScope scope(s);
    HeadlessOptions o;
    o.width = 1280;
    o.height = 800;
    o.start = "MainScreen";
    HeadlessGame g(o);
    // ASSERT rather than EXPECT, since the next line indexes the first request.
    ASSERT_EQ(g.fakeHttp()->requests().size(), 1u);
    const auto& r = g.fakeHttp()->requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.tag, "POST test1");
    // The hit names the screen "Mainview", not the "MainScreen" it is registered and started
    // under.
    EXPECT_EQ(r.url, analyticsUrl(s, "Mainview", 1280, 800));
    // The ampersands on both sides make the match cover the whole value, so 1280x8000 would not
    // pass.
    EXPECT_NE(r.url.find("&sr=1280x800&"), std::string::npos);
}

// A 2048x1536 window is reported as 1024x768, half of each side, while the 1280x800 window above
// is reported at its own size.
TEST(AnalyticsHit, TheRetinaWindowReportsTheDesignResolution) {
    SettingsScope scope(testSettings("http://analytics.invalid/collect"));
    HeadlessOptions o;
    o.width = 2048;
    o.height = 1536;
    o.start = "MainScreen";
    HeadlessGame g(o);
    ASSERT_EQ(g.fakeHttp()->requests().size(), 1u);
    EXPECT_NE(g.fakeHttp()->requests()[0].url.find("&sr=1024x768&"), std::string::npos);
}

TEST(AnalyticsHit, WithoutAnEndpointTheHitIsOnlyLogged) {
    AnalyticsSettings s = testSettings("");
    SettingsScope scope(s);
    HeadlessOptions o;
    o.start = "MainScreen";
    HeadlessGame g(o);
    EXPECT_TRUE(g.fakeHttp()->requests().empty());
    // The URL is built in full even though nothing is sent, and the log line must carry it.
    EXPECT_TRUE(
        g.log().contains("Analytics (not sent): " + analyticsUrl(s, "Mainview", 1024, 768)));
}

// Answers the node twice: once through the fake client, as a real answer to the pending hit, and
// once by calling the callback directly with a body of 8 MiB. Both must log the same four lines
// before their dump.
TEST(AnalyticsAnswer, SuccessLogsTheCodeThenThanksThenDumpsTheBodyToTheLog) {
    SettingsScope scope(testSettings("http://analytics.invalid/collect"));
    HeadlessOptions o;
    o.start = "MainScreen";
    HeadlessGame g(o);
    // Marked after the start, so that lines logged while the screen opened stay out of the
    // comparison.
    size_t from = g.log().lines().size();
    eng::HttpResponse r;
    r.succeeded = true;
    r.code = 200;
    // The length is given because the body holds a zero byte; built from the bare literal, the
    // string would end after "ok". The 11 bytes include a newline, 0xFF and a backslash, each of
    // which needs escaping in the log.
    r.body = std::string("ok\0by\ntes\xff\\", 11);
    testing::internal::CaptureStdout();
    g.fakeHttp()->respond(r);
    g.frames(1);
    // A big body: its start only, on one line.
    r.body = std::string(8u << 20, 'x');
    // The direct call bypasses the fake client, so the tag is set by hand here. The first answer
    // was logged with this tag without the test setting it.
    r.tag = "POST test1";
    GoogleAnalytics::create()->onHttpRequestCompleted(&r);
    // Standard output is the runner's event stream: nothing else writes there.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<std::string> answer{"POST test1 completed", "response code: 200",
                                          "response code: HTTP Status Code: 200, tag = POST test1",
                                          "Success. Thank You"};
    std::vector<std::string> expected = answer;
    // Unprintable bytes appear as \x and two capital hex digits. The backslash is escaped too, as
    // \x5C, so a literal backslash in a body cannot be mistaken for an escape.
    expected.push_back("Http Test, dump data: ok\\x00by\\x0Ates\\xFF\\x5C");
    expected.insert(expected.end(), answer.begin(), answer.end());
    // 8u << 20 is 8388608 bytes; the first 1024 are logged, followed by the full size.
    expected.push_back("Http Test, dump data: " + std::string(1024, 'x') +
                       " ... (8388608 bytes in all)");
    EXPECT_EQ(linesFrom(g, from), expected);
}

TEST(AnalyticsAnswer, FailureLogsTheErrorAndDumpsNothing) {
    SettingsScope scope(testSettings("http://analytics.invalid/collect"));
    HeadlessOptions o;
    o.start = "MainScreen";
    HeadlessGame g(o);
    size_t from = g.log().lines().size();
    eng::HttpResponse r;
    r.code = 503;
    r.error = "service unavailable";
    testing::internal::CaptureStdout();
    g.fakeHttp()->respond(r);
    g.frames(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The list is compared whole, so a dump line after the error would fail the test.
    EXPECT_EQ(linesFrom(g, from),
              (std::vector<std::string>{"POST test1 completed", "response code: 503",
                                        "response code: HTTP Status Code: 503, tag = POST test1",
                                        "response failed", "error buffer: service unavailable"}));
}

TEST(AnalyticsAnswer, ALongTagIsCutToTheBufferNotOverflowed) {
    HeadlessGame g;
    auto node = GoogleAnalytics::create();
    eng::HttpResponse r;
    r.code = 404;
    r.tag = std::string(300, 't');
    node->onHttpRequestCompleted(&r);
    node->onHttpRequestCompleted(nullptr); // no answer: nothing
    // The cut applies to the text after "response code: ". Its fixed part, up to and including
    // "tag = ", takes 29 characters, so 34 of the 300 t's fit into the 63 kept.
    std::string expected =
        "response code: " + std::string("HTTP Status Code: 404, tag = " + r.tag).substr(0, 63);
    EXPECT_TRUE(g.log().contains(expected));
    EXPECT_TRUE(g.log().contains("response failed"));
}

// The answer arrives after the screen that asked for it has left the tree. The callback must still
// run and log, so something other than the tree has to keep the node alive until then.
TEST(AnalyticsAnswer, ThePendingRequestKeepsItsNodeAfterTheScreenLeft) {
    SettingsScope scope(testSettings("http://analytics.invalid/collect"));
    HeadlessOptions o;
    o.start = "MainScreen";
    HeadlessGame g(o);
    ASSERT_EQ(g.fakeHttp()->pending(), 1u);
    app::changeScreen("SplashActivity");
    g.frames(2); // the main screen and its analytics child are gone from the tree
    // Taken after the screen change, so the first line from here on has to come from the late
    // answer.
    size_t from = g.log().lines().size();
    eng::HttpResponse r;
    r.code = 0;
    r.error = "late";
    g.fakeHttp()->respond(r);
    EXPECT_EQ(linesFrom(g, from).front(), "POST test1 completed");
}

// The file mixes spacing around the equals sign, a line without one and an unknown key. A bad line
// costs only itself: app_id, which follows both, is still read.
TEST(AnalyticsSettingsFile, ReadsKeysThenEnvironmentOverrides) {
    auto path = std::filesystem::path(HABITS_BINARY_DIR) / "test-analytics.conf";
    {
        std::ofstream f(path);
        f << "# settings\n"
             "endpoint = http://collector.example/collect\n"
             "app_name=My%20Game\n"
             "  tracking_id =  UA-9-9  \n"
             "this line is wrong\n"
             "colour = blue\n"
             "app_id = org.example.game\n";
    }
    // Built before the variable is set, so its own start does not see this file; the explicit
    // load() below does.
    HeadlessGame g;
    setenv("HABITS_ANALYTICS_CONFIG", path.c_str(), 1);
    setenv("HABITS_ANALYTICS_APP_VERSION", " 3.1\n", 1); // stray white space is trimmed
    AnalyticsSettings s = AnalyticsSettings::load();
    // Cleared before the checks, so that a failing one cannot leave the variables set for later
    // tests in the same process.
    unsetenv("HABITS_ANALYTICS_CONFIG");
    unsetenv("HABITS_ANALYTICS_APP_VERSION");
    EXPECT_EQ(s.endpoint, "http://collector.example/collect");
    EXPECT_EQ(s.appName, "My%20Game");
    EXPECT_EQ(s.trackingId, "UA-9-9");
    EXPECT_EQ(s.appId, "org.example.game");
    // The file has no version line, so 3.1 can come only from the environment.
    EXPECT_EQ(s.appVersion, "3.1");
    // Line numbers count from 1 and include the comment line, which puts the wrong line at 5 and
    // the colour key at 6.
    EXPECT_TRUE(g.log().contains(path.string() + ":5: expected key = value; line skipped"));
    EXPECT_TRUE(g.log().contains(path.string() + ":6: unknown key 'colour'; skipped"));
}

TEST(AnalyticsSettingsFile, DefaultsWhenThereIsNoFile) {
    HeadlessGame g;
    setenv("HABITS_ANALYTICS_CONFIG", "/nonexistent/analytics.conf", 1);
    AnalyticsSettings s = AnalyticsSettings::load();
    unsetenv("HABITS_ANALYTICS_CONFIG");
    EXPECT_EQ(s.endpoint, "");
    EXPECT_EQ(s.appName, "Little%20Habits");
    EXPECT_EQ(s.trackingId, "UA-00000000-1");
    EXPECT_EQ(s.appId, "com.littlehabits.game");
    EXPECT_EQ(s.appVersion, "1.1.4");
    EXPECT_TRUE(g.log().contains(
        "Analytics: cannot read config /nonexistent/analytics.conf; using defaults"));
}

// A game on libcurl whose main screen sends its hit to `endpoint`.
class LoopbackAnalytics : public ::testing::Test {
  protected:
    std::unique_ptr<HeadlessGame> start(const std::string& endpoint) {
        // Kept in a member rather than a local, so the object whose address is handed over
        // outlives this call and lasts until TearDown clears the override. Both steps come before
        // the game is built, as its first screen sends the hit.
        settings_ = testSettings(endpoint);
        setAnalyticsSettingsForTesting(&settings_);
        HeadlessOptions o;
        o.realHttp = true;
        o.start = "MainScreen";
        return std::make_unique<HeadlessGame>(o);
    }
    void TearDown() override { setAnalyticsSettingsForTesting(nullptr); }
    // Runs frames until `line` is logged; the worker thread answers in real time, so this
    // is bounded by a real deadline rather than a frame count.
    static bool framesUntil(HeadlessGame& g, const std::string& line) {
        // The steady clock is used because a change of the system time cannot shorten or stretch
        // the 20 seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!g.log().contains(line)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            g.frames(1);
        }
        return true;
    }
    AnalyticsSettings settings_;
};

TEST_F(LoopbackAnalytics, AnsweringServerGetsTheHitAndTheBodyIsDumped) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Ok, "thanks");
    testing::internal::CaptureStdout();
    auto g = start(server.url("/collect"));
    // The result is kept and asserted only after the capture has ended. An ASSERT here could
    // return with standard output still captured.
    bool done = framesUntil(*g, "Success. Thank You");
    // The dump is logged after the thanks line, so one more frame leaves room for whatever follows
    // it.
    g->frames(1);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    EXPECT_EQ(server.requests(), 1);
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    EXPECT_EQ(server.lastRequestLine().rfind("GET /collect?v=1&ul=en-us&t=appview&sr=1024x768&", 0),
              0u);
    // The protocol version directly after z=185 shows that nothing was added to the end of the
    // query.
    EXPECT_NE(server.lastRequestLine().find("&cd=Mainview&qt=2500&z=185 HTTP/1.1"),
              std::string::npos);
    EXPECT_TRUE(g->log().contains("response code: 200"));
    EXPECT_FALSE(g->log().contains("response failed"));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(g->log().contains("Http Test, dump data: thanks"));
}

TEST_F(LoopbackAnalytics, NotFoundIsAFailureWithItsCode) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::NotFound);
    auto g = start(server.url("/collect"));
    // A 404 is a complete HTTP exchange, yet it has to take the failure path and still report its
    // code.
    ASSERT_TRUE(framesUntil(*g, "response failed"));
    EXPECT_TRUE(g->log().contains("response code: 404"));
    EXPECT_FALSE(g->log().contains("Success. Thank You"));
}

TEST_F(LoopbackAnalytics, RefusedAndClosedConnectionsOnlyLog) {
    {
        // Nothing listens on this port, so no HTTP status ever arrives and the logged code is 0.
        // The inner block ends this game before the second one starts.
        auto g = start("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) +
                       "/collect");
        ASSERT_TRUE(framesUntil(*g, "response failed"));
        EXPECT_TRUE(g->log().contains("response code: 0"));
        EXPECT_EQ(g->screenName(), "MainScreen");
    }
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Close);
    auto g = start(server.url("/collect"));
    ASSERT_TRUE(framesUntil(*g, "response failed"));
    // Another second of play after the failure shows that the game carries on and stays on its
    // screen.
    g->wait(1.0);
    EXPECT_EQ(g->screenName(), "MainScreen");
}

TEST_F(LoopbackAnalytics, AHangingServerDoesNotHoldTheGameUp) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Hang);
    auto g = start(server.url("/collect"));
    double t0 = g->engine().time();
    g->wait(3.0); // virtual time goes on: screens play while the hit waits
    // The small allowance covers rounding when many frame lengths are added up.
    EXPECT_GE(g->engine().time() - t0, 3.0 - 1e-9);
    // Confirms that the request really was still waiting during those three seconds; otherwise the
    // test would prove nothing.
    EXPECT_FALSE(g->log().contains("POST test1 completed"));
    ASSERT_TRUE(app::changeScreen("SplashActivity"));
    g->frames(2);
    EXPECT_EQ(g->screenName(), "SplashActivity");
    // The order matters: stopping the server first could end the request, and the game would then
    // no longer shut down with one in flight.
    g.reset(); // ends the game with the request still in flight
    server.stop();
}

} // namespace

// The config is read when the game starts, not at each screen view: a file changed while
// the game runs changes nothing until the next start.
TEST(AnalyticsSettingsFile, IsReadOnceWhenTheGameStarts) {
    auto path = std::filesystem::path(HABITS_BINARY_DIR) / "test-analytics-once.conf";
    auto write = [&](const char* name) {
        std::ofstream f(path);
        f << "endpoint = http://collector.example/collect\napp_name = " << name << "\n";
    };
    write("First");
    setenv("HABITS_ANALYTICS_CONFIG", path.c_str(), 1);
    HeadlessOptions o;
    o.start = "MainScreen";
    HeadlessGame g(o);
    // Rewritten while the game runs and the variable still points at the file, so a second read
    // would pick up the new name and show up in the second hit.
    write("Second");
    // Leaving and coming back opens the main screen a second time. Exactly two requests are
    // expected, so the splash screen in between must send none.
    app::changeScreen("SplashActivity");
    g.frames(2);
    app::changeScreen("MainScreen");
    g.frames(2);
    unsetenv("HABITS_ANALYTICS_CONFIG");
    const auto& sent = g.fakeHttp()->requests();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent)
        EXPECT_NE(r.url.find("&an=First&"), std::string::npos) << r.url;
}

// A config file over the cap is not read; the defaults stand.
TEST(AnalyticsSettingsFile, AFileOverTheSizeCapIsNotRead) {
    auto path = std::filesystem::path(HABITS_BINARY_DIR) / "test-analytics-big.conf";
    {
        std::ofstream f(path);
        // The name alone fills the cap, so the text around it pushes the file over. The endpoint
        // line is valid and comes first; an empty endpoint below therefore shows that not even the
        // file's beginning was used.
        f << "endpoint = http://collector.example/collect\napp_name = "
          << std::string(AnalyticsSettings::kMaxConfigBytes, 'x') << "\n";
    }
    HeadlessGame g;
    setenv("HABITS_ANALYTICS_CONFIG", path.c_str(), 1);
    AnalyticsSettings s = AnalyticsSettings::load();
    unsetenv("HABITS_ANALYTICS_CONFIG");
    EXPECT_EQ(s.endpoint, "");
    EXPECT_EQ(s.appName, "Little%20Habits");
    EXPECT_TRUE(g.log().contains("Analytics: config " + path.string() + " is " +
                                 std::to_string(std::filesystem::file_size(path)) +
                                 " bytes, more than the 65536 allowed; using defaults"));
}
