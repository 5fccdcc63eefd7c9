// SDL_mixer audio on the dummy driver: effects by handle, looping, stopping only what a
// handle started, missing files, volumes, and music recognised by content.

#include "engine/sdl/SdlAudio.h"
#include "engine/Engine.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// A mono 16-bit WAV file of `ms` milliseconds of a quiet tone.
void writeWav(const std::string& path, int ms) {
    // The header needs the data size up front, so it is worked out before anything is written:
    // 5000 ms gives 110250 samples and 220500 bytes. The product is 32-bit and wraps for lengths
    // beyond about 194 s.
    const uint32_t rate = 22050, n = rate * ms / 1000, bytes = n * 2;
    std::ofstream f(path, std::ios::binary);
    // Both writers copy the value's bytes as they lie in memory, which matches WAV's little-endian
    // fields only on a little-endian host.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    // The sign flips every 25 samples, so one period is 50 samples: a square wave of 441 Hz.
    for (uint32_t i = 0; i < n; ++i)
        u16(static_cast<uint16_t>((i / 25) % 2 ? 2000 : -2000));
}

// Gives each test an open audio object over a private folder of generated files. Sounds are asked
// for by name, files_ turns the name into a path, and complaints are read back from log_.
class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads this variable when audio is initialised, so it has to be set before the audio
        // object is made.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Tests run in parallel processes: each writes its own files.
        dir_ = std::string(::testing::TempDir()) + "sdl_audio_" + std::to_string(getpid());
        std::filesystem::create_directories(dir_);
        writeWav(dir_ + "/long.wav", 5000);
        // Wave data under a music file name of another kind: told apart by content.
        writeWav(dir_ + "/tune.m4a", 5000);
        eng::Services s;
        auto log = std::make_unique<eng::headless::CapturingLog>();
        // The plain pointer is taken before ownership moves on to the engine; it must not be used
        // once engine_ is reset.
        log_ = log.get();
        s.log = std::move(log);
        engine_ = std::make_unique<eng::Engine>(std::move(s));
        files_ = {{"long.wav", dir_ + "/long.wav"}, {"tune.m4a", dir_ + "/tune.m4a"}};
        // The lookup runs on each call, so a test can add entries to files_ after set-up. An
        // unknown name yields an empty path.
        audio_ = std::make_unique<eng::SdlAudio>([this](const std::string& name) {
            auto it = files_.find(name);
            return it == files_.end() ? std::string() : it->second;
        });
        ASSERT_TRUE(audio_->isOpen()) << "the dummy audio driver should open";
    }
    void TearDown() override {
        // Torn down in reverse order of creation, with the files deleted only after the audio
        // object is gone.
        audio_.reset();
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Counts lines, not occurrences: a line holding the text twice counts once.
    size_t logLinesWith(const std::string& text) const {
        return std::count_if(log_->lines().begin(), log_->lines().end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        });
    }

    std::string dir_;
    std::map<std::string, std::string> files_;
    eng::headless::CapturingLog* log_ = nullptr;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<eng::SdlAudio> audio_;
};

TEST_F(SdlAudioTest, EffectHandlesStopOnlyTheirOwnEffect) {
    unsigned a = audio_->playEffect("long.wav", true);
    // Not looped, but 5 s long, so it outlasts the checks below.
    unsigned b = audio_->playEffect("long.wav", false);
    EXPECT_GT(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio_->isEffectPlaying(a));
    EXPECT_TRUE(audio_->isEffectPlaying(b));
    audio_->stopEffect(a);
    EXPECT_FALSE(audio_->isEffectPlaying(a));
    EXPECT_TRUE(audio_->isEffectPlaying(b));
    // A stale handle stops nothing, even once its channel plays something else.
    unsigned c = audio_->playEffect("long.wav", true);
    audio_->stopEffect(a);
    EXPECT_TRUE(audio_->isEffectPlaying(c));
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(b));
    EXPECT_FALSE(audio_->isEffectPlaying(c));
}

TEST_F(SdlAudioTest, ManyLoopsAtOnceAllPlayUpToTheMixersLimit) {
    std::vector<unsigned> handles;
    // SDL_mixer starts with 8 channels, so 40 sounds at once pass only if more are allocated.
    // Looping keeps any from ending by itself.
    for (int i = 0; i < 40; ++i)
        handles.push_back(audio_->playEffect("long.wav", true));
    for (unsigned h : handles)
        EXPECT_TRUE(audio_->isEffectPlaying(h)) << h;
    for (int i = 0; i < 40; ++i)
        audio_->playEffect("long.wav", true); // beyond: dropped quietly
    // The channels the mixer grew play at the effects' volume like the first ones (the
    // mean of all channels' volumes is the first one's).
    EXPECT_EQ(Mix_Volume(-1, -1), Mix_Volume(0, -1));
    audio_->stopEffect(handles[3]);
    EXPECT_FALSE(audio_->isEffectPlaying(handles[3]));
    EXPECT_TRUE(audio_->isEffectPlaying(handles[4]));
}

TEST_F(SdlAudioTest, MissingSoundIsLoggedOnceAndPlaysNothing) {
    unsigned h1 = audio_->playEffect("nothing.ogg");
    unsigned h2 = audio_->playEffect("nothing.ogg");
    audio_->playMusic("nothing.ogg", true);
    // A handle is non-zero even when nothing plays, so only isEffectPlaying tells whether a sound
    // started.
    EXPECT_GT(h1, 0u);
    EXPECT_FALSE(audio_->isEffectPlaying(h1));
    EXPECT_FALSE(audio_->isEffectPlaying(h2));
    // Two effect requests and one music request for the same name share a single log line.
    EXPECT_EQ(logLinesWith("nothing.ogg"), 1u);
    audio_->stopEffect(h1); // harmless
}

// Effects are decoded whole: one too long or too large is refused unread, logged once;
// music over its cap likewise.
TEST_F(SdlAudioTest, SoundsOverTheirCapsAreRefusedBeforeDecoding) {
    // At 1764044 bytes this file is under the effects' size cap, so only its length can get it
    // refused.
    writeWav(dir_ + "/long40.wav", 40000);
    for (const auto& [name, bytes] :
         {std::pair{"big.ogg", (4u << 20) + 1}, std::pair{"huge.m4a", (32u << 20) + 1}}) {
        // resize_file needs an existing file, hence the empty one first. Each size is one byte
        // over its cap, such as 4194305 against 4194304.
        std::ofstream(dir_ + "/" + name).close();
        std::filesystem::resize_file(dir_ + "/" + name, bytes);
    }
    files_["long40.wav"] = dir_ + "/long40.wav";
    files_["big.ogg"] = dir_ + "/big.ogg";
    files_["huge.m4a"] = dir_ + "/huge.m4a";
    const struct {
        const char* file;
        const char* why;
    } cases[] = {{"long40.wav", "refused sound long40.wav: 40 s long, more than the 30 s allowed"},
                 {"big.ogg", "refused sound big.ogg: 4194305 bytes, more than the 4194304"}};
    // Each file is asked for twice, so a count of one also shows that the second refusal stays
    // quiet.
    for (const auto& c : cases) {
        unsigned h = audio_->playEffect(c.file);
        EXPECT_FALSE(audio_->isEffectPlaying(h)) << c.file;
        audio_->playEffect(c.file);
        EXPECT_EQ(logLinesWith(c.why), 1u) << c.file;
    }
    audio_->playMusic("huge.m4a", true);
    EXPECT_NE(audio_->musicFile(), "huge.m4a");
    EXPECT_EQ(logLinesWith("refused music huge.m4a: 33554433 bytes"), 1u);
    // Within the caps: played.
    EXPECT_TRUE(audio_->isEffectPlaying(audio_->playEffect("long.wav")));
}

TEST_F(SdlAudioTest, MusicIsRecognisedByContentAndVolumesClamp) {
    audio_->playMusic("tune.m4a", true);
    EXPECT_EQ(audio_->musicFile(), "tune.m4a");
    audio_->setMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(audio_->musicVolume(), 0.3f);
    audio_->setEffectsVolume(2.0f);
    EXPECT_FLOAT_EQ(audio_->effectsVolume(), 1.0f);
    audio_->stopMusic();
    audio_->resumeMusic();
    // No line names the file, so it was neither reported missing nor refused.
    EXPECT_EQ(logLinesWith("tune.m4a"), 0u);
}

TEST(SdlAudioSilent, NoDeviceMeansSilenceAndOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::Services s;
    auto log = std::make_unique<eng::headless::CapturingLog>();
    auto* lines = log.get();
    s.log = std::move(log);
    // The engine, with its log, is built before the audio object so that the failure to open is
    // captured.
    eng::Engine engine(std::move(s));
    eng::SdlAudio audio([](const std::string&) { return std::string(); });
    EXPECT_FALSE(audio.isOpen());
    EXPECT_EQ(lines->lines().size(), 1u);
    unsigned h = audio.playEffect("a.ogg", true);
    EXPECT_GT(h, 0u);
    EXPECT_FALSE(audio.isEffectPlaying(h));
    audio.playMusic("a.ogg", true);
    audio.stopAllEffects();
    // The environment belongs to the whole process, so the working driver is put back for tests
    // that run after this one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
