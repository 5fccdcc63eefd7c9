#pragma once
// Sound through SDL_mixer: looped music, and effects cached by file name and played on
// mixer channels. Formats are recognised from the file's contents, so Ogg data under a
// ".m4a" name plays. Without an audio device the backend stays silent (one log line),
// so the game runs the same on machines without sound. The mixed output goes through a
// limiter (MixLimiter), so several loud sounds at once never clip.

#include "engine/Services.h"
#include "engine/SoundFiles.h"
#include "engine/sdl/MixLimiter.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music; // NOLINT(bugprone-reserved-identifier): SDL_mixer's name

namespace eng {

class SdlAudio : public Audio {
  public:
    // Finds a sound's full path by file name ("" when missing). The default asks the
    // running engine's resources.
    using Resolver = SoundFiles::Resolver;
    explicit SdlAudio(Resolver resolve = {});
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // False when no audio device could be opened (everything is silent then).
    bool isOpen() const { return open_; }

    void playMusic(const std::string& file, bool loop) override;
    void resumeMusic() override;
    void stopMusic() override;
    void setMusicVolume(float v) override;
    unsigned playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(unsigned handle) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    // True while the effect started with `handle` is still playing.
    bool isEffectPlaying(unsigned handle) const;
    // The current music file ("" if none).
    const std::string& musicFile() const { return musicFile_; }

  private:
    Mix_Chunk* chunk(const std::string& file);
    SoundFiles files_; // missing or unreadable names are logged once
    bool open_ = false;
    std::unique_ptr<MixLimiter> limiter_; // used by the audio thread while the device is open
    float headroom_ = 1.0f;               // how far below their volume sources are mixed
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    bool musicLoop_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    struct Playing {
        int channel;
        Mix_Chunk* chunk;
    };
    std::map<unsigned, Playing> handles_;
    std::vector<unsigned> channelHandle_; // the latest handle started on each channel
};

} // namespace eng
