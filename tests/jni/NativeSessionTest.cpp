// Drives the library's native session the way the JNI entry points do, with a recording
// host, so the whole host-facing path runs under the leak checker (the JVM test cannot
// check leaks: the JVM's own memory is invisible to it).

#include "android/NativeSession.h"
#include "app/Globals.h"
#include "engine/headless/Headless.h"
#include "platform/demoClass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class NativeSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per test: CTest runs the tests of this file in parallel processes.
        dir_ = std::filesystem::path(HABITS_BINARY_DIR) /
               (std::string("test-native-session-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("HABITS_DATA_DIR", dir_.c_str(), 1);
        native_session::setHostCallsFactory([this] {
            auto h = std::make_unique<eng::headless::RecordingHost>();
            host_ = h.get();
            return h;
        });
    }
    void TearDown() override {
        native_session::shutdown();
        native_session::setHostCallsFactory({});
        unsetenv("HABITS_DATA_DIR");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            native_session::step();
    }
    void tap(float x, float y) {
        native_session::touchBegin(0, x, y);
        frames(1);
        native_session::touchEnd(0, x, y);
        frames(1);
    }
    std::string storeText() {
        std::ifstream in(dir_ / "settings.store");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir_;
    eng::headless::RecordingHost* host_ = nullptr;
};

TEST_F(NativeSessionTest, HostDrivesAWholeSession) {
    native_session::init(1024, 768);
    ASSERT_NE(host_, nullptr);
    frames(30);
    EXPECT_EQ(host_->methods(), std::vector<std::string>{"hideMore"});

    host_->clear();
    tap(538, 768 - 203); // the splash's play picture, in view pixels
    frames(30);
    EXPECT_EQ(host_->methods(),
              (std::vector<std::string>{"mainScreenTrue", "showMore", "call_multilang"}));

    host_->clear();
    native_session::keyBack();
    frames(1);
    EXPECT_EQ(host_->methods(), std::vector<std::string>{"getInstance"});

    host_callbacks::ScaleMyView("90");
    EXPECT_FLOAT_EQ(ScalePixels.load(), 89.0f);
    host_callbacks::isAdColonyAdAvailable();
    frames(1);
    EXPECT_NE(storeText().find("b isAdColonyAdAvailable 1"), std::string::npos);
    host_callbacks::AdColonyVideoShown();
    frames(1);
    EXPECT_NE(storeText().find("b isAdColonyAdAvailable 0"), std::string::npos);

    // A second initialisation is a lost drawing context: nothing is rebuilt.
    host_->clear();
    native_session::init(1024, 768);
    native_session::pause();
    frames(3);
    native_session::resume();
    frames(3);
    EXPECT_TRUE(host_->calls().empty());
}

// Pause mutes and holds the frame loop, resume restores the sound from the switch; a
// cancelled touch presses nothing.
TEST_F(NativeSessionTest, PauseResumeAndCancelReachTheGame) {
    native_session::init(1024, 768);
    frames(30);
    tap(538, 768 - 203); // to the main screen
    frames(30);
    eng::Audio& audio = native_session::engine()->audio();
    host_->clear();
    tap(700, 768 - 484); // the play button: the character selection 0.5 s later
    native_session::pause();
    EXPECT_EQ(audio.musicVolume(), 0);
    EXPECT_EQ(audio.effectsVolume(), 0);
    frames(120);
    EXPECT_TRUE(host_->calls().empty());
    native_session::resume();
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
    frames(90);
    EXPECT_EQ(host_->methods(),
              (std::vector<std::string>{"showInterstitialAd", "mainScreenFalse", "showMore"}));

    // The back button (72, 602) fires as a touch ends on it, not when it is cancelled.
    host_->clear();
    native_session::touchBegin(1, 72, 768 - 602);
    native_session::touchBegin(2, 60, 768 - 60);
    frames(1);
    native_session::touchCancel(2, 60, 768 - 60);
    native_session::touchCancel(1, 72, 768 - 602);
    native_session::touchEnd(1, 72, 768 - 602);
    frames(90);
    EXPECT_TRUE(host_->calls().empty());
    native_session::touchBegin(1, 72, 768 - 602);
    frames(1);
    native_session::touchEnd(1, 72, 768 - 602);
    frames(90);
    EXPECT_EQ(host_->methods(),
              (std::vector<std::string>{"mainScreenTrue", "showMore", "call_multilang"}));
}

// The ad SDK's report from the host's onCreate, before the surface exists, is applied by
// the first initialisation: stored and flushed to the file.
TEST_F(NativeSessionTest, AnAdCallbackBeforeInitIsAppliedByIt) {
    host_callbacks::isAdColonyAdAvailable();
    EXPECT_EQ(native_session::engine(), nullptr);
    native_session::init(1024, 768);
    EXPECT_NE(storeText().find("b isAdColonyAdAvailable 1"), std::string::npos) << storeText();
}

TEST_F(NativeSessionTest, InputBeforeInitIsIgnored) {
    native_session::touchBegin(0, 10, 10);
    native_session::keyBack();
    native_session::step();
    EXPECT_EQ(native_session::engine(), nullptr);
}

} // namespace
