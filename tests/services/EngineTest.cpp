/*
 * Runs an Engine on headless services and checks what it does around them: which engine is
 * current, when posted tasks run, how time advances, how notifications reach observers. Calls made
 * through the engine's accessors go to the service and, while an event sink is set, also produce
 * one JSON event stamped with the engine's time. Tests drive time by calling frame() with a step
 * in seconds, so nothing depends on a real clock. The last tests compare eng::format with the C
 * library and check the limits of the headless recorders.
 */
#include "engine/Engine.h"
#include "engine/headless/Headless.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <random>
#include <thread>

using namespace eng;

namespace {

// Gives a test an engine and plain pointers to the services inside it, so that it can see what
// reached them. The engine owns the services, and the pointers are valid only as long as it lives.
struct Rig {
    headless::HeadlessAudio* audio;
    headless::MemoryStore* store;
    headless::RecordingHost* host;
    headless::CapturingLog* log;
    headless::FakeHttp* http;
    std::unique_ptr<Engine> engine;
    Rig() {
        Services s;
        auto a = std::make_unique<headless::HeadlessAudio>();
        auto st = std::make_unique<headless::MemoryStore>();
        auto h = std::make_unique<headless::RecordingHost>();
        auto l = std::make_unique<headless::CapturingLog>();
        auto f = std::make_unique<headless::FakeHttp>();
        // The pointers must be taken before the moves below, which leave the unique_ptrs null. The
        // objects themselves stay where they are on the heap.
        audio = a.get(), store = st.get(), host = h.get(), log = l.get(), http = f.get();
        s.audio = std::move(a), s.store = std::move(st), s.host = std::move(h);
        s.log = std::move(l), s.http = std::move(f);
        s.resourceDirs = {"/nonexistent"};
        engine = std::make_unique<Engine>(std::move(s));
    }
};

// Counts the calls the engine makes to it. It stops and restarts the loop in its own background
// and foreground callbacks, which is what the isAnimating() checks rely on.
struct App : Application {
    Engine& e;
    int launched = 0, background = 0, foreground = 0;
    explicit App(Engine& engine) : e(engine) {}
    // Succeeds on the first launch only, so a second launch would show both in the count and in
    // the result.
    bool applicationDidFinishLaunching() override { return ++launched == 1; }
    void applicationDidEnterBackground() override {
        ++background;
        e.stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foreground;
        e.startAnimation();
    }
};

} // namespace

TEST(Engine, IsCurrentWhileAliveAndFillsMissingServices) {
    EXPECT_EQ(Engine::current(), nullptr);
    {
        Engine e(svc::quietServices());
        // Inside this block the free functions of eng, such as store() and audio(), work on this
        // engine. Once the block ends there is no current engine again.
        EXPECT_EQ(Engine::current(), &e);
        EXPECT_EQ(&eng::director(), &e.director());
        EXPECT_EQ(eng::store().getInt("x"), 0);
        EXPECT_FALSE(eng::host().callStatic("A", "b", "()V", {}));
        EXPECT_EQ(eng::audio().playEffect("a.ogg"), 1u);
        // The default network answers with a failure on the next frame.
        bool answered = false;
        eng::http().send(svc::request("http://example.invalid/", "t"), [&](const HttpResponse& r) {
            answered = true;
            EXPECT_FALSE(r.succeeded);
            EXPECT_EQ(r.tag, "t");
        });
        // The callback must not run inside send(): a caller can finish its own work before the
        // answer arrives with the next frame.
        EXPECT_FALSE(answered);
        e.frame(1.0 / 60);
        EXPECT_TRUE(answered);
    }
    EXPECT_EQ(Engine::current(), nullptr);
}

TEST(Engine, PostFromAnotherThreadRunsAtTheNextFrameOnTheEngineThread) {
    Rig r;
    std::thread::id ranOn;
    int order = 0, first = 0, second = 0;
    // The task is posted on another thread, but the one it posts in turn comes from the thread
    // that runs the frame.
    std::thread t([&] {
        r.engine->post([&] {
            ranOn = std::this_thread::get_id();
            first = ++order;
            r.engine->post([&] { second = ++order; }); // posted while draining: next frame
        });
    });
    // Joining first makes sure that the task is queued and that the plain ints are not touched by
    // two threads at once.
    t.join();
    EXPECT_EQ(first, 0);
    r.engine->frame(1.0 / 60);
    EXPECT_EQ(first, 1);
    // The task ran on the thread that called frame(), not on the one that posted it.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(second, 0);
    r.engine->frame(1.0 / 60);
    EXPECT_EQ(second, 2);
    // Each task runs once, whatever the frames keep between them, also when a task runs a
    // frame itself (that frame runs only what was posted before it began).
    int runs = 0, inner = 0;
    r.engine->post([&] {
        ++runs;
        r.engine->post([&] { ++inner; });
        // This frame runs while the outer task is still on the stack. The inner task was posted
        // before it began, so it runs here, and the later frames must not run either task again.
        r.engine->frame(1.0 / 60);
    });
    r.engine->frame(1.0 / 60);
    r.engine->frame(1.0 / 60);
    r.engine->frame(1.0 / 60);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(inner, 1);
    // Still 2: the tasks of the first part were not repeated by the later frames.
    EXPECT_EQ(second, 2);
}

TEST(Engine, TimeAdvancesEvenWhileTheLoopIsStopped) {
    Rig r;
    App app(*r.engine);
    EXPECT_TRUE(r.engine->run(app));
    // The app would also return false on a second launch, so the count on the next line is what
    // proves that run() did not call it again.
    EXPECT_FALSE(r.engine->run(app)); // once only
    EXPECT_EQ(app.launched, 1);
    r.engine->enterBackground();
    EXPECT_EQ(app.background, 1);
    EXPECT_FALSE(r.engine->isAnimating());
    // The loop is stopped, yet both frames count and add their step. 0.25 is exact in binary, so
    // the sum is exactly 0.5.
    r.engine->frame(0.25);
    r.engine->frame(0.25);
    EXPECT_DOUBLE_EQ(r.engine->time(), 0.5);
    EXPECT_EQ(r.engine->frames(), 2u);
    r.engine->enterForeground();
    EXPECT_EQ(app.foreground, 1);
    EXPECT_TRUE(r.engine->isAnimating());
}

TEST(Engine, TracedServicesEmitEventsThatStartWithTimeAndKind) {
    Rig r;
    svc::RecordingSink sink;
    // Moves the clock before any event is made; this is the 0.5 in every expected line below.
    r.engine->frame(0.5);
    Audio& raw = r.engine->audio();
    EXPECT_EQ(&raw, static_cast<Audio*>(r.audio)); // no sink: the service itself
    r.engine->setEventSink(&sink);
    Engine& e = *r.engine;
    // Each case pairs one call with the exact text of the event it must produce, field order
    // included. The calls fetch the service from the engine anew, since the accessor gives the
    // bare service when no sink is set. Note that messageBox takes the text before the title,
    // while its event lists the title first.
    struct Case {
        std::function<void()> call;
        const char* json;
    } cases[] = {
        {[&] { e.audio().playMusic("BG_Sound.m4a", true); },
         R"({"t":0.5,"ev":"music","op":"play","file":"BG_Sound.m4a","loop":true})"},
        {[&] { e.audio().resumeMusic(); }, R"({"t":0.5,"ev":"music","op":"resume"})"},
        {[&] { e.audio().setMusicVolume(0.2f); },
         R"({"t":0.5,"ev":"music","op":"volume","volume":0.2})"},
        {[&] { e.audio().playEffect("buttons.ogg", false); },
         R"({"t":0.5,"ev":"effect","op":"play","file":"buttons.ogg","loop":false,"handle":1})"},
        {[&] { e.audio().stopEffect(7); }, R"({"t":0.5,"ev":"effect","op":"stop","handle":7})"},
        {[&] { e.audio().stopAllEffects(); }, R"({"t":0.5,"ev":"effect","op":"stopAll"})"},
        {[&] { e.audio().setEffectsVolume(1.0f); },
         R"({"t":0.5,"ev":"effect","op":"volume","volume":1})"},
        {[&] { e.store().setInt("MyLanguageCode", 4); },
         R"({"t":0.5,"ev":"store","op":"set","key":"MyLanguageCode","value":4})"},
        {[&] { e.store().setBool("IsLocalAppLanguage", true); },
         R"({"t":0.5,"ev":"store","op":"set","key":"IsLocalAppLanguage","value":true})"},
        {[&] { e.store().flush(); }, R"({"t":0.5,"ev":"store","op":"flush"})"},
        {[&] {
             e.host().callStatic("org/H", "show", "(Z)V", {true, 3, std::string("x")});
         },
         R"({"t":0.5,"ev":"host","class":"org/H","method":"show","signature":"(Z)V","args":[true,3,"x"],"found":true})"},
        {[&] { e.http().send(svc::request("http://a/collect?v=1", "POST test1"), {}); },
         R"({"t":0.5,"ev":"http","method":"GET","url":"http://a/collect?v=1","tag":"POST test1"})"},
        {[&] { e.log().debug("hello"); }, R"({"t":0.5,"ev":"log","text":"hello"})"},
        {[&] { eng::messageBox("text", "title"); },
         R"({"t":0.5,"ev":"messagebox","title":"title","text":"text"})"},
        {[&] { eng::logf("n=%d", 3); }, R"({"t":0.5,"ev":"log","text":"n=3"})"},
        // Debug lines are recorded as every other line, marked with their level.
        {[&] { eng::debugf("POSX*%d,POSY*%d", 5, 6); },
         R"({"t":0.5,"ev":"log","text":"POSX*5,POSY*6","level":"debug"})"},
    };
    for (const auto& c : cases) {
        // Emptied before each call, so that the size check below means exactly one event per call.
        sink.events.clear();
        c.call();
        // Stops the test here if there is no event, as the next line reads the first one.
        ASSERT_EQ(sink.events.size(), 1u) << c.json;
        EXPECT_EQ(sink.events[0].dump(), c.json);
    }
    // The real services still got the calls.
    EXPECT_EQ(r.audio->music(), "BG_Sound.m4a");
    EXPECT_FLOAT_EQ(r.audio->musicVolume(), 0.2f);
    EXPECT_EQ(r.store->getInt("MyLanguageCode"), 4);
    EXPECT_EQ(r.store->flushes(), 1);
    EXPECT_EQ(r.host->methods(), std::vector<std::string>{"show"});
    // The fake network keeps a request pending until a test calls respond(), and none is called
    // here.
    EXPECT_EQ(r.http->pending(), 1u);
    EXPECT_TRUE(r.log->contains("n=3"));
    EXPECT_TRUE(r.log->contains("POSX*5,POSY*6"));
    ASSERT_EQ(r.log->boxes().size(), 1u);

    // Without a sink, calls go to the service alone again, and nothing more is recorded.
    e.setEventSink(nullptr);
    sink.events.clear();
    e.audio().playEffect("x.ogg", false);
    EXPECT_TRUE(sink.events.empty());
}

TEST(Engine, EmitAddsTimeAndKindFirst) {
    Rig r;
    svc::RecordingSink sink;
    // The later check for exactly one event also shows that this one is dropped, not kept until a
    // sink arrives.
    r.engine->emit("scene", Json::object().set("name", "A")); // no sink: nothing
    r.engine->setEventSink(&sink);
    r.engine->frame(0.25);
    // The extra "t" tries to replace the engine's own time; the first member must still be 0.25.
    r.engine->emit("scene", Json::object().set("name", "A").set("t", 99));
    ASSERT_EQ(sink.events.size(), 1u);
    const auto& m = sink.events[0].members();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0].first, "t");
    EXPECT_EQ(m[0].second.number(), 0.25); // the engine's time, not the field's
    EXPECT_EQ(m[1].first, "ev");
    EXPECT_EQ(m[1].second.string(), "scene");
}

TEST(Engine, ObserversByNameAndOwner) {
    Rig r;
    int a = 0, b = 0, c = 0;
    // Only the addresses of these ints are used, as owner keys; their values are never read.
    int ownerA, ownerB;
    r.engine->addObserver("event_come_to_foreground", &ownerA, [&] {
        ++a;
        // The first observer removes the second during the same notification, so the second must
        // be skipped even though it was registered when the round began.
        r.engine->removeObservers(&ownerB); // removing another one while notifying
    });
    r.engine->addObserver("event_come_to_foreground", &ownerB, [&] { ++b; });
    r.engine->addObserver("other", &ownerB, [&] { ++c; });
    r.engine->postNotification("event_come_to_foreground");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    r.engine->postNotification("other");
    // Removing by owner covers every name: the observer of "other" belonged to ownerB too and went
    // with it.
    EXPECT_EQ(c, 0);
    r.engine->removeObservers(&ownerA);
    r.engine->postNotification("event_come_to_foreground");
    EXPECT_EQ(a, 1);

    int resets = 0;
    r.engine->resetDrawingState(); // no hook: nothing
    r.engine->setDrawingResetHook([&] { ++resets; });
    r.engine->resetDrawingState();
    EXPECT_EQ(resets, 1);
}

// The attribute lets GCC and Clang check the arguments against the format string, as they do for
// printf itself.
std::string printfText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printfText(const char* fmt, ...) {
    // Longer texts would be cut. The longest here comes from 1e300, which has 301 digits: with its
    // negative and the labels that makes 614 characters.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

TEST(Engine, FormatWritesWhatPrintfWrites) {
    // The common conversions are written without printf: the same text, every case.
    const double inf = std::numeric_limits<double>::infinity();
    const int imin = std::numeric_limits<int>::min(), imax = std::numeric_limits<int>::max();
    // Values where a hand-written conversion could differ from printf. Halves go to the even
    // neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2, and -0.3 gives -0. 9e18 still fits
    // a 64-bit signed integer, 1e19 and -9.5e18 do not, and 4503599627370497 is 2^52 + 1, in the
    // range where doubles have no fraction left.
    std::vector<double> numbers = {
        0.0,          -0.0,          0.5,    1.5,     2.5,
        -0.5,         -0.3,          -1.5,   0.49999, 511.5f,
        767.50001,    1e15 + 0.5,    8e18,   9e18,    -9.5e18,
        1e19,         1e300,         -1e300, inf,     -inf,
        std::nan(""), -std::nan(""), 1e-300, -1e-300, 4503599627370497.0};
    // The fixed seed gives the same sequence in every run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> touch(-50, 1100);
    for (int i = 0; i < 2000; ++i)
        numbers.push_back(touch(rng));
    // Each number is written together with its negative, so both signs are tried in both places.
    for (double d : numbers)
        EXPECT_EQ(eng::format("POSX*%.0f,POSY*%.0f", d, -d),
                  printfText("POSX*%.0f,POSY*%.0f", d, -d))
            << d;
    // Halving before the minus sign keeps the smallest int in range: -(-2147483648 / 2) is
    // 1073741824, while negating it directly would overflow.
    for (int i : {0, 1, -1, 42, imin, imax})
        EXPECT_EQ(eng::format("Move_Food%d_%d.png", i, -(i / 2)),
                  printfText("Move_Food%d_%d.png", i, -(i / 2)));
    // Pairs our text with printf's for string arguments, percent signs and formats without any
    // conversion. Bytes that are not valid UTF-8 must be copied unchanged.
    const std::pair<std::string, std::string> mixed[] = {
        {eng::format("%s: missing sound %s", "PlayArea_1", "a b.ogg"),
         printfText("%s: missing sound %s", "PlayArea_1", "a b.ogg")},
        {eng::format("100%% %s%%%d", "", 7), printfText("100%% %s%%%d", "", 7)},
        {eng::format("no conversion"), printfText("no conversion")},
        {eng::format("%s", "\xC3\xA9 \x80 raw"), printfText("%s", "\xC3\xA9 \x80 raw")},
        // Others go through printf itself.
        {eng::format("%5.2f|%02d|%x|%g", 3.14159, 7, 255, 0.5),
         printfText("%5.2f|%02d|%x|%g", 3.14159, 7, 255, 0.5)},
        {eng::format("%.0f%.1f", 2.5, 2.25), printfText("%.0f%.1f", 2.5, 2.25)},
    };
    for (const auto& [got, want] : mixed)
        EXPECT_EQ(got, want);
}

TEST(Engine, FormatAndHeadlessFakeHttp) {
    EXPECT_EQ(eng::format("char%d_lips_%d.png", 2, 5), "char2_lips_5.png");
    // The result has to grow with the text: 300 characters come back whole.
    EXPECT_EQ(eng::format("%s", std::string(300, 'x').c_str()).size(), 300u);
    headless::FakeHttp http;
    std::vector<std::string> tags;
    http.send(svc::request("u1", "one"), [&](const HttpResponse& r) { tags.push_back(r.tag); });
    http.send(svc::request("u2", "two"), [&](const HttpResponse& r) { tags.push_back(r.tag); });
    EXPECT_EQ(http.pending(), 2u);
    HttpResponse ok;
    ok.succeeded = true;
    ok.code = 200;
    // Answers the oldest waiting request. The response carries no tag of its own, yet the callback
    // must see the tag of the request it belongs to.
    http.respond(ok);
    http.respond({});
    http.respond({}); // nothing left: ignored
    EXPECT_EQ(tags, (std::vector<std::string>{"one", "two"}));
    // Answered requests stay in the list, unlike in pending().
    EXPECT_EQ(http.requests().size(), 2u);
}

TEST(Engine, HeadlessRecordersKeepTheRecentRecordsOnly) {
    eng::headless::CapturingLog log;
    eng::headless::RecordingHost host;
    eng::headless::HeadlessAudio audio;
    // Well above twice the limit, so every recorder has to drop old records on the way.
    const size_t keep = eng::headless::kRecentRecords, n = 5 * keep + 3;
    for (size_t i = 0; i < n; ++i) {
        std::string s = std::to_string(i);
        log.debug(s);
        log.messageBox(s, s);
        host.callStatic("C", s, "()V", {});
        audio.playEffect(s + ".ogg", false);
    }
    // A recorder may hold between keep and 2 * keep records, and they must be the latest ones. If
    // keep were 100, n would be 503, and a recorder holding 103 records must begin with number 400
    // and end with 502.
    auto check = [&](size_t size, const std::string& newest, const std::string& keptOldest) {
        EXPECT_GE(size, keep);
        EXPECT_LE(size, 2 * keep);
        EXPECT_EQ(newest, std::to_string(n - 1));
        EXPECT_EQ(keptOldest, std::to_string(n - size));
    };
    check(log.lines().size(), log.lines().back(), log.lines().front());
    check(log.boxes().size(), log.boxes().back().first, log.boxes().front().first);
    check(host.calls().size(), host.calls().back().method, host.calls().front().method);
    const auto& fx = audio.effectsPlayed();
    // Cuts the four characters of ".ogg" to get the number back.
    check(fx.size(), fx.back().substr(0, fx.back().size() - 4),
          fx.front().substr(0, fx.front().size() - 4));
    EXPECT_TRUE(log.contains(std::to_string(n - 1)));
}
