#include "engine/sdl/SdlAudio.h"

#include "engine/Engine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr int kChannels = 16, kMaxChannels = 64;

// SDL_mixer's volume for a game volume, with the output stage's headroom taken off.
int mixVolume(float v, float headroom) {
    // With headroom 4, full volume gives 128 / 4 = 32 and half gives 16; anything below about
    // 0.016 rounds to 0, which is silence.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME / headroom));
}

// SDL_mixer calls this on its audio thread with a byte count: 1024 stereo frames arrive as 4096
// bytes, or 2048 samples. The cast holds because the hook is set only for 16-bit native-endian
// output.
void limitOutput(void* limiter, Uint8* stream, int bytes) {
    static_cast<MixLimiter*>(limiter)->process(reinterpret_cast<int16_t*>(stream),
                                               bytes / static_cast<int>(sizeof(int16_t)));
}

// Effects are decoded whole into memory; music is streamed. A file over its cap is
// refused before it is opened (ours: effects under 30 KB, music 100 KB).
constexpr long long kMaxEffectFileBytes = 4ll << 20;
constexpr long long kMaxMusicFileBytes = 32ll << 20;
// An effect lasting longer is refused before it is decoded: a small compressed file can
// hold hours of near silence, gigabytes once decoded. Our longest voice line lasts 3 s.
constexpr double kMaxEffectSeconds = 30;

// Why `path` is too large to load (its size over `cap`), or "".
std::string overCap(const std::string& path, long long cap) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size <= cap) return {};
    return format("%lld bytes, more than the %lld allowed", static_cast<long long>(st.st_size),
                  cap);
}

} // namespace

SdlAudio::SdlAudio(Resolver resolve) : files_("SdlAudio", std::move(resolve)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logf("SdlAudio: no audio (%s); sounds are silent", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logf("SdlAudio: cannot open an audio device (%s); sounds are silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may open with another rate or channel count than requested, so the limiter is
    // built from the actual values.
    Mix_QuerySpec(&rate, &format, &channels);
    if (format == AUDIO_S16SYS && channels > 0) {
        limiter_ = std::make_unique<MixLimiter>(rate, channels);
        Mix_SetPostMix(limitOutput, limiter_.get());
        headroom_ = MixLimiter::kHeadroom;
    } else {
        logf("SdlAudio: the device took format %#x with %d channels; no output limiter", format,
             channels);
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channelHandle_.assign(kChannels, 0);
    Mix_VolumeMusic(mixVolume(musicVolume_, headroom_));
    Mix_Volume(-1, mixVolume(effectsVolume_, headroom_));
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // The hook must go before limiter_ is destroyed, which happens after this body; music and
    // chunks are freed once nothing plays them and while the mixer is still open.
    Mix_SetPostMix(nullptr, nullptr);
    if (music_) Mix_FreeMusic(music_);
    for (auto& [name, c] : chunks_)
        Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::playMusic(const std::string& file, bool loop) {
    if (!open_) return;
    std::string path = files_.pathOf(file);
    if (path.empty()) return;
    if (std::string why = overCap(path, kMaxMusicFileBytes); !why.empty()) {
        if (files_.markFailed(file))
            logf("SdlAudio: refused music %s: %s", file.c_str(), why.c_str());
        return;
    }
    // Loaded from a stream so the format is told by content, not by the name.
    Mix_Music* m = Mix_LoadMUS_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!m) {
        if (files_.markFailed(file))
            logf("SdlAudio: cannot read music %s: %s", file.c_str(), Mix_GetError());
        return;
    }
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = m;
    musicFile_ = file;
    musicLoop_ = loop;
    Mix_VolumeMusic(mixVolume(musicVolume_, headroom_));
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

// stopMusic keeps the track loaded, so resuming after it starts the track from the beginning with
// its stored loop setting.
void SdlAudio::resumeMusic() {
    if (!open_ || !music_) return;
    if (Mix_PausedMusic())
        Mix_ResumeMusic();
    else if (!Mix_PlayingMusic())
        Mix_PlayMusic(music_, musicLoop_ ? -1 : 1);
}

void SdlAudio::stopMusic() {
    if (!open_) return;
    Mix_HaltMusic();
}

void SdlAudio::setMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(mixVolume(musicVolume_, headroom_));
}

Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    if (files_.failed(file)) return nullptr;
    std::string path = files_.pathOf(file);
    if (path.empty()) return nullptr;
    std::string why = overCap(path, kMaxEffectFileBytes);
    if (why.empty()) {
        // Its length read from the stream's header before anything is decoded.
        if (Mix_Music* probe = Mix_LoadMUS_RW(SDL_RWFromFile(path.c_str(), "rb"), 1)) {
            double seconds = Mix_MusicDuration(probe);
            Mix_FreeMusic(probe);
            if (seconds > kMaxEffectSeconds)
                why =
                    format("%.0f s long, more than the %.0f s allowed", seconds, kMaxEffectSeconds);
        }
    }
    if (!why.empty()) {
        if (files_.markFailed(file))
            logf("SdlAudio: refused sound %s: %s", file.c_str(), why.c_str());
        return nullptr;
    }
    Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!c) {
        if (files_.markFailed(file))
            logf("SdlAudio: cannot read sound %s: %s", file.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[file] = c;
    return c;
}

unsigned SdlAudio::playEffect(const std::string& file, bool loop) {
    // A handle is used up even when nothing plays, so callers can pass it to the other methods
    // without a check.
    unsigned handle = ++lastHandle_;
    if (!open_) return handle;
    Mix_Chunk* c = chunk(file);
    if (!c) return handle;
    // Here the count means repeats, so 0 plays once, whereas Mix_PlayMusic takes 1 for a single
    // play.
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    int channels = Mix_AllocateChannels(-1);
    if (ch < 0 && channels < kMaxChannels) {
        // Every channel is busy: the mixer grows, up to a limit.
        Mix_AllocateChannels(std::min(kMaxChannels, channels * 2));
        ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    }
    if (ch < 0) return handle; // still none free: this effect is dropped
    // Channels added by growth start at full mixer volume, so the effects volume is set on each
    // play.
    Mix_Volume(ch, mixVolume(effectsVolume_, headroom_));
    if (ch >= static_cast<int>(channelHandle_.size())) channelHandle_.resize(ch + 1, 0);
    channelHandle_[ch] = handle;
    handles_[handle] = {ch, c};
    // Forget handles whose effect has ended, so the map stays small.
    for (auto it = handles_.begin(); it != handles_.end();) {
        const Playing& p = it->second;
        // If handle 5 ended on channel 2 and handle 9 now has it, channelHandle_[2] is 9 and entry
        // 5 is erased.
        if (it->first != handle &&
            (channelHandle_[p.channel] != it->first || !Mix_Playing(p.channel)))
            it = handles_.erase(it);
        else
            ++it;
    }
    return handle;
}

bool SdlAudio::isEffectPlaying(unsigned handle) const {
    if (!open_) return false;
    auto it = handles_.find(handle);
    if (it == handles_.end()) return false;
    const Playing& p = it->second;
    return channelHandle_[p.channel] == handle && Mix_Playing(p.channel) &&
           Mix_GetChunk(p.channel) == p.chunk;
}

void SdlAudio::stopEffect(unsigned handle) {
    if (!open_) return;
    // The check keeps an old handle from halting a newer effect on the same channel.
    if (isEffectPlaying(handle)) Mix_HaltChannel(handles_[handle].channel);
    handles_.erase(handle);
}

void SdlAudio::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    // channelHandle_ may keep its old entries, since lookups go through handles_ first.
    handles_.clear();
}

void SdlAudio::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (open_) Mix_Volume(-1, mixVolume(effectsVolume_, headroom_));
}

} // namespace eng
