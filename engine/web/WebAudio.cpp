/*
 * Passes each call on to JavaScript functions that work on one page-wide object,
 * Module.habitsAudio, so all WebAudio objects share its context, volumes and sounds. Decoding is
 * asynchronous, so a request is recorded first, and when its buffer arrives the callback checks
 * that the request still stands. For music that record is A.wanted, which startMusic() looks at
 * again whenever the context may have begun to run. For effects it is an entry in A.playing under
 * the handle that C++ gave out. The constructor must run before the other calls, because it
 * creates the object.
 */
#include "engine/web/WebAudio.h"

#include "engine/Engine.h"

#include <emscripten.h>

#include <algorithm>

// The page's side: one AudioContext with a gain node for music and one for effects,
// decoded buffers by path, playing effect sources by handle. Kept on Module.habitsAudio.
// clang-format off
EM_JS(void, habits_audio_init, (), {
    if (Module.habitsAudio) return;
    var A = {
        ctx: null, music: null, musicGain: null, fxGain: null,
        musicVolume: 1, fxVolume: 1, buffers: {}, playing: {}, wanted: null
    };
    Module.habitsAudio = A;
    A.running = function() { return A.ctx && A.ctx.state === 'running'; };
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) { console.warn('audio: this browser has no Web Audio; sounds are silent'); return; }
    A.ctx = new Ctx();
    A.musicGain = A.ctx.createGain();
    A.fxGain = A.ctx.createGain();
    A.musicGain.connect(A.ctx.destination);
    A.fxGain.connect(A.ctx.destination);
    // Decodes a file once; later calls share the same promise.
    A.load = function(path) {
        // The promise is stored, not the buffer, so a second request during decoding joins the
        // first. A file that cannot be read is not stored and is tried again next time; one that
        // cannot be decoded keeps its null result.
        if (!A.buffers[path]) {
            var bytes;
            try { bytes = FS.readFile(path); } catch (e) {
                console.warn('audio: cannot read ' + path);
                return Promise.resolve(null);
            }
            // decodeAudioData detaches the buffer it is given, so it gets its own copy, cut to
            // exactly the file's bytes.
            var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
            A.buffers[path] = A.ctx.decodeAudioData(copy).catch(function(e) {
                console.warn('audio: cannot decode ' + path + ' (' + e + ')');
                return null;
            });
        }
        return A.buffers[path];
    };
    A.source = function(buffer, loop, gain) {
        // A Web Audio source node can be started only once, so each play needs a new one; the
        // decoded buffer is shared.
        var s = A.ctx.createBufferSource();
        s.buffer = buffer;
        s.loop = loop;
        s.connect(gain);
        s.start();
        return s;
    };
    A.startMusic = function() {
        // Can be called at any time: it does nothing unless music is wanted, not yet started and
        // the context is running. Gestures and state changes both lead here, and the started flag
        // makes the later ones harmless.
        var want = A.wanted;
        if (!want || !A.running() || want.started) return;
        want.started = true;
        A.load(want.path).then(function(buffer) {
            // Each request is a new object, so comparing identity drops a track that was stopped
            // or replaced while it was decoding, even by the same file.
            if (!buffer || A.wanted !== want) return;
            A.music = A.source(buffer, want.loop, A.musicGain);
            // A stopped source reports its end later, when another track may already be in
            // A.music; the check keeps that late event from clearing it.
            A.music.onended = function() { if (A.wanted === want && !want.loop) A.music = null; };
        });
    };
    A.stopMusic = function() {
        if (A.music) { try { A.music.stop(); } catch (e) {} }
        A.music = null;
    };
    // Browsers start audio only from a user's gesture.
    var unlock = function() {
        // The listeners stay for the life of the page, so a later gesture can also wake a context
        // that was suspended again, but not while the page is hidden.
        if (A.ctx.state === 'suspended' && !A.hidden) A.ctx.resume().then(A.startMusic);
        else A.startMusic();
    };
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(kind) {
        document.addEventListener(kind, unlock, true);
    });
    A.ctx.onstatechange = A.startMusic;
});

EM_JS(void, habits_audio_play_music, (const char* path, int loop), {
    var A = Module.habitsAudio;
    if (!A.ctx) return;
    A.stopMusic();
    A.wanted = { path: UTF8ToString(path), loop: !!loop, started: false };
    A.startMusic();
});

// Starts the wanted track again from its beginning if no source is held, for example after a track
// without loop has ended. After a stop A.wanted is null and there is nothing to resume.
EM_JS(void, habits_audio_resume_music, (), {
    var A = Module.habitsAudio;
    if (!A.ctx || !A.wanted || A.music) return;
    A.wanted.started = false;
    A.startMusic();
});

EM_JS(void, habits_audio_stop_music, (), {
    var A = Module.habitsAudio;
    if (!A.ctx) return;
    A.stopMusic();
    A.wanted = null;
});

EM_JS(void, habits_audio_volume, (int music, float v), {
    var A = Module.habitsAudio;
    if (music) A.musicVolume = v; else A.fxVolume = v;
    if (A.ctx) (music ? A.musicGain : A.fxGain).gain.value = v;
});

// The entry is registered before loading, so a stop that comes during decoding finds it and sets
// stopped; the callback then plays nothing.
EM_JS(void, habits_audio_play_effect, (const char* path, int loop, int handle), {
    var A = Module.habitsAudio;
    // Before the first gesture an effect would only pile up and sound all at once later.
    if (!A.running()) return;
    var entry = { source: null, stopped: false };
    A.playing[handle] = entry;
    A.load(UTF8ToString(path)).then(function(buffer) {
        if (!buffer || entry.stopped) { delete A.playing[handle]; return; }
        entry.source = A.source(buffer, !!loop, A.fxGain);
        entry.source.onended = function() { if (A.playing[handle] === entry) delete A.playing[handle]; };
    });
});

EM_JS(void, habits_audio_stop_effect, (int handle), {
    var A = Module.habitsAudio;
    var entry = A.playing[handle];
    if (!entry) return;
    entry.stopped = true;
    if (entry.source) { try { entry.source.stop(); } catch (e) {} }
    delete A.playing[handle];
});

// Entries are marked before the table is replaced, because callbacks still waiting for a buffer
// hold their entry directly and check only that mark.
EM_JS(void, habits_audio_stop_all, (), {
    var A = Module.habitsAudio;
    Object.keys(A.playing).forEach(function(h) {
        var entry = A.playing[h];
        entry.stopped = true;
        if (entry.source) { try { entry.source.stop(); } catch (e) {} }
    });
    A.playing = {};
});

// Can be called before any WebAudio exists, hence the check on A. Music asked for while hidden
// could not start, so it is tried again once the context resumes.
EM_JS(void, habits_audio_page_hidden, (int hidden), {
    var A = Module.habitsAudio;
    if (!A || !A.ctx) return;
    A.hidden = !!hidden;
    if (hidden) A.ctx.suspend(); else A.ctx.resume().then(A.startMusic);
});
// clang-format on

namespace eng::web {

// The page's object outlives this one, so init may find it already there; sending both volumes
// replaces whatever an earlier WebAudio left in the gains.
WebAudio::WebAudio(Resolver resolve) : files_("WebAudio", std::move(resolve)) {
    habits_audio_init();
    habits_audio_volume(1, musicVolume_);
    habits_audio_volume(0, effectsVolume_);
}

WebAudio::~WebAudio() {
    habits_audio_stop_all();
    habits_audio_stop_music();
}

// When no path is found, the music already playing goes on.
void WebAudio::playMusic(const std::string& file, bool loop) {
    std::string path = files_.pathOf(file);
    if (!path.empty()) habits_audio_play_music(path.c_str(), loop ? 1 : 0);
}

void WebAudio::resumeMusic() {
    habits_audio_resume_music();
}

void WebAudio::stopMusic() {
    habits_audio_stop_music();
}

void WebAudio::setMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    habits_audio_volume(1, musicVolume_);
}

// A handle is used up even if the file is missing or the page skips the effect; stopping such a
// handle finds no entry and does nothing.
unsigned WebAudio::playEffect(const std::string& file, bool loop) {
    unsigned handle = ++lastHandle_;
    std::string path = files_.pathOf(file);
    if (!path.empty())
        habits_audio_play_effect(path.c_str(), loop ? 1 : 0, static_cast<int>(handle));
    return handle;
}

void WebAudio::stopEffect(unsigned handle) {
    habits_audio_stop_effect(static_cast<int>(handle));
}

void WebAudio::stopAllEffects() {
    habits_audio_stop_all();
}

// The gain gets the clamped value, so 1.5 plays at 1 and -0.2 is silent.
void WebAudio::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    habits_audio_volume(0, effectsVolume_);
}

void WebAudio::pageHidden(bool hidden) {
    habits_audio_page_hidden(hidden ? 1 : 0);
}

} // namespace eng::web
