// The bridge to the host: which Java method each operation calls, and the host's
// callbacks arriving from other threads.

#include "app/Globals.h"
#include "platform/demoClass.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// The expected package is cut out of mainActivity() itself, so the test holds whatever package the
// build uses. The other classes are then checked against that one prefix.
TEST(HostClasses, ShareTheBuildsPackage) {
    const std::string main = host_classes::mainActivity();
    // "/GameActivity" has 13 characters, so a longer name leaves at least one for the package. The
    // assert stops the test before the substr calls work on a name that is too short.
    ASSERT_GT(main.size(), std::string("/GameActivity").size());
    ASSERT_EQ(main.substr(main.rfind('/')), "/GameActivity");
    const std::string kPackage = main.substr(0, main.rfind('/'));
    EXPECT_EQ(kPackage.find('.'), std::string::npos); // JNI form: slashes
    EXPECT_EQ(host_classes::mainActivity(), kPackage + "/GameActivity");
    EXPECT_EQ(host_classes::engineActivity(), kPackage + "/EngineActivity");
    EXPECT_EQ(host_classes::bridge(), kPackage + "/AndroidJNI");
    EXPECT_EQ(host_classes::mainActivitySignature(), "()L" + kPackage + "/GameActivity;");
}

// One operation and the single host call it must make. The two flags stand for strings that
// host_classes supplies, so a row needs to spell out only what is its own. When mainSignature is
// true, the signature field is not read.
struct OpCase {
    const char* name;
    std::function<void()> op;
    bool mainClass; // else the engine's activity
    const char* method;
    bool mainSignature; // else the one given
    const char* signature;
    std::vector<eng::HostArg> args;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// OpCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const OpCase& c, std::ostream* os) {
    *os << c.name << " calls " << c.method;
}

class BridgeOperation : public ::testing::TestWithParam<OpCase> {};

TEST_P(BridgeOperation, CallsOneStaticMethod) {
    const auto& c = GetParam();
    HeadlessGame g;
    // Starting the game may already have called the host. Clearing here leaves only what the
    // operation itself does, so the count of exactly one below is meaningful.
    g.host().clear();
    c.op();
    // An assert rather than an expect, because the next line reads element 0.
    ASSERT_EQ(g.host().calls().size(), 1u);
    const auto& call = g.host().calls()[0];
    EXPECT_EQ(call.className,
              c.mainClass ? host_classes::mainActivity() : host_classes::engineActivity());
    EXPECT_EQ(call.method, c.method);
    EXPECT_EQ(call.signature,
              c.mainSignature ? host_classes::mainActivitySignature() : c.signature);
    EXPECT_EQ(call.args, c.args);
}

// Operations without a parameter are passed as plain function pointers, and those with one are
// wrapped in a lambda that fixes it. The language row shows that the number 9 reaches Java as the
// string "9". The last lambda turns the row's name into the test's name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeOperation,
    ::testing::Values(
        OpCase{"getInstance", demoClass::getInstance, true, "getInstance", true, "", {}},
        OpCase{"OpenMorePage", demoClass::OpenMorePage, false, "openMoreApps", false, "()V", {}},
        OpCase{"ShowMore", demoClass::ORBPromotion_ShowMoreButton, true, "showMore", true, "", {}},
        OpCase{"HideMore", demoClass::ORBPromotion_HideMoreButton, true, "hideMore", true, "", {}},
        OpCase{"HomeShown",
               [] { demoClass::ORBPromotion_ShowHomeScreenPopup(true); },
               true,
               "mainScreenTrue",
               true,
               "",
               {}},
        OpCase{"HomeNotShown",
               [] { demoClass::ORBPromotion_ShowHomeScreenPopup(false); },
               true,
               "mainScreenFalse",
               true,
               "",
               {}},
        OpCase{"FullScreenAd",
               demoClass::ShowFullScreenAd,
               false,
               "showInterstitialAd",
               false,
               "()V",
               {}},
        OpCase{"Language",
               [] { demoClass::call_multilang(9); },
               true,
               "call_multilang",
               false,
               "(Ljava/lang/String;)V",
               {std::string("9")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bridge, GetInstanceLogsAroundTheCall) {
    HeadlessGame g;
    demoClass::getInstance();
    // The index size() - 2 is unsigned and would wrap with fewer than two lines. Reading from the
    // end ignores whatever the start of the game logged before.
    ASSERT_GE(g.log().lines().size(), 2u);
    auto& lines = g.log().lines();
    EXPECT_EQ(lines[lines.size() - 2], "Open Web View......");
    EXPECT_EQ(lines.back(), "Back Key Click");
}

// The bridge asks the application for an advertisement through the handler app/ gives it;
// with none (no application) it asks the host itself.
TEST(Bridge, FullScreenAdGoesThroughTheApplicationsHandler) {
    HeadlessGame g;
    int asked = 0;
    // Set after the game exists, so it replaces a handler given during the start. It holds a
    // reference to the local counter and is taken out again below, before that counter goes away.
    demoClass::setFullScreenAdHandler([&asked] { ++asked; });
    g.host().clear();
    demoClass::ShowFullScreenAd();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(g.host().calls().empty());

    demoClass::setFullScreenAdHandler({});
    demoClass::ShowFullScreenAd();
    EXPECT_EQ(asked, 1);
    // The call list was not cleared between the two requests. One entry in total therefore shows
    // that the first went to the handler alone and the second to the host alone.
    EXPECT_EQ(g.host().methods(), std::vector<std::string>{"showInterstitialAd"});
}

TEST(Bridge, AMissingMethodIsSkipped) {
    HeadlessGame g;
    // The host now lacks this one method. The call to it must leave no entry, and the hideMore
    // call after it must still get through.
    g.host().setMissing("showMore");
    g.host().clear();
    demoClass::ORBPromotion_ShowMoreButton();
    demoClass::ORBPromotion_HideMoreButton();
    EXPECT_EQ(g.host().methods(), std::vector<std::string>{"hideMore"});
    // The game is still on its first screen, so the failed lookup did not disturb it.
    EXPECT_EQ(g.screenName(), "SplashActivity");
}

TEST(HostCallbacks, AdColonyCallbacksShowABoxAndStoreTheFlag) {
    HeadlessGame g;
    // The start may already have flushed the store, so the later checks count from this value.
    int flushes = g.memoryStore()->flushes();
    // Joining makes sure the callback has returned. The empty box list on the next line then means
    // the work is waiting for a frame, not that the thread is merely late.
    std::thread([] { host_callbacks::isAdColonyAdAvailable(); }).join();
    EXPECT_TRUE(g.log().boxes().empty()); // handed to the engine's thread
    g.frames(1);
    ASSERT_EQ(g.log().boxes().size(), 1u);
    EXPECT_EQ(g.log().boxes()[0].first, "AdColony ad Available");
    EXPECT_EQ(g.log().boxes()[0].second, "AdColony ad Available");
    EXPECT_TRUE(g.memoryStore()->getBool("isAdColonyAdAvailable"));
    EXPECT_EQ(g.memoryStore()->flushes(), flushes + 1);

    std::thread([] { host_callbacks::AdColonyVideoShown(); }).join();
    g.frames(1);
    ASSERT_EQ(g.log().boxes().size(), 2u);
    EXPECT_EQ(g.log().boxes()[1].first, "AdColony Video Compelte");
    EXPECT_EQ(g.log().boxes()[1].second, "AdColony Video Compelte");
    // The second callback writes the same key, turning the stored true back into false, and
    // flushes once more.
    EXPECT_FALSE(g.memoryStore()->getBool("isAdColonyAdAvailable"));
    EXPECT_EQ(g.memoryStore()->flushes(), flushes + 2);
}

TEST(HostCallbacks, ScaleMyViewFromTheHostsThread) {
    HeadlessGame g;
    std::thread([] { host_callbacks::ScaleMyView("90"); }).join();
    // The value is visible without running a frame, because the callback writes the atomic globals
    // directly on its own thread. The stored number is one less than the text: "90" gives 89.
    EXPECT_FLOAT_EQ(ScalePixels.load(), 89.0f);
    EXPECT_TRUE(IsScaleWithAnimation.load());
    // Long enough for the animated scaling to finish. The screen then stands at 89 percent, a
    // scaleY of 0.89.
    g.wait(0.6);
    EXPECT_FLOAT_EQ(g.screen()->scaleY(), 0.89f);
    EXPECT_TRUE(g.log().contains("90 View Scale"));
}

// Ad SDKs report in the host's onCreate, before the engine exists: the last
// rewarded-video callback made then (from the host's threads) is applied, once, when the
// game starts.
TEST(HostCallbacks, BeforeTheEngineTheLastAdCallbackIsKeptForTheStart) {
    struct Case {
        std::vector<void (*)()> before;
        const char* box; // null: none
        bool stored;
    };
    // The first two rows make the same two callbacks in opposite order, and the later one decides
    // both box and flag. The empty row comes last, so it also shows that nothing is left over from
    // the games before it.
    const Case cases[] = {
        {{host_callbacks::AdColonyVideoShown, host_callbacks::isAdColonyAdAvailable},
         "AdColony ad Available",
         true},
        {{host_callbacks::isAdColonyAdAvailable, host_callbacks::AdColonyVideoShown},
         "AdColony Video Compelte",
         false},
        {{}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box ? c.box : "no callback");
        // Each thread is joined before the next one starts, which fixes the order in which the
        // callbacks arrive.
        for (auto* callback : c.before)
            std::thread(callback).join();
        // Created only after the callbacks and destroyed at the end of the pass, so the next row's
        // callbacks again arrive with no engine.
        HeadlessGame g;
        if (!c.box) {
            EXPECT_TRUE(g.log().boxes().empty());
            continue;
        }
        ASSERT_EQ(g.log().boxes().size(), 1u);
        EXPECT_EQ(g.log().boxes()[0].first, c.box);
        // The default is the opposite of the expected value, so a key that was not written fails
        // the check in both rows.
        EXPECT_EQ(g.memoryStore()->getBool("isAdColonyAdAvailable", !c.stored), c.stored);
        EXPECT_GE(g.memoryStore()->flushes(), 1);
        g.frames(2);
        EXPECT_EQ(g.log().boxes().size(), 1u);
    }
    // The view-height request needs no engine: it is a global the game reads later.
    host_callbacks::ScaleMyView("70");
    EXPECT_FLOAT_EQ(ScalePixels.load(), 69.0f);
    // No game was running to own this change, so the globals are put back by hand for the tests
    // that follow.
    app::resetGlobals();
}

} // namespace
