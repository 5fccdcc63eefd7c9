#pragma once
// Sounds through the browser's Web Audio: each file is read from the page's file system,
// decoded once by the browser (decodeAudioData) and played from memory. Music and effects
// go through a gain node each, which carries its volume. Browsers keep audio silent until
// the user first touches the page: the context is resumed by the first touch, click or
// key; music asked for before that starts then, effects asked for before that are
// skipped. A hidden page suspends the context and a visible one resumes it.

#include "engine/Services.h"
#include "engine/SoundFiles.h"

#include <functional>
#include <set>
#include <string>

namespace eng::web {

class WebAudio : public Audio {
  public:
    // `resolve` maps a sound's file name to its path ("" when missing); by default the
    // live engine's resources find it.
    using Resolver = SoundFiles::Resolver;
    explicit WebAudio(Resolver resolve = {});
    ~WebAudio() override;

    void playMusic(const std::string& file, bool loop) override;
    void resumeMusic() override;
    void stopMusic() override;
    void setMusicVolume(float v) override;
    unsigned playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(unsigned handle) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;

    // The page was hidden / shown again: the audio context is suspended / resumed.
    static void pageHidden(bool hidden);

  private:
    SoundFiles files_;
};

} // namespace eng::web
