#pragma once
// A whole game on the headless backends and a virtual clock: what the tests, the
// scripted runner and the benchmarks drive. Frames are 1/60 s.

#include "engine/Engine.h"
#include "engine/headless/Headless.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct HeadlessOptions {
    int width = 1024, height = 768; // the surface size in pixels
    std::string dataDir;            // non-empty: a real file store in this folder
    uint32_t seed = 1;
    bool realHttp = false;          // true: the real client (setRealHttp); false: FakeHttp
    bool echoLog = false;           // copy log lines to stderr
    std::string start;              // a registered screen to start at instead of the splash
    int character = 0;              // 1..4: SelectedCharacter before the start screen
    eng::EventSink* sink = nullptr; // receives the engine's events
    // Resource folders; empty: those beside the program (eng::Resources::besideProgram).
    std::vector<std::string> resourceDirs;
};

class HeadlessGame {
  public:
    static constexpr double kFrame = 1.0 / 60;
    // Resets the game's globals, builds the engine, calls the native initialisation
    // (which runs the splash screen), then switches to `start` if given.
    explicit HeadlessGame(HeadlessOptions o = {});
    ~HeadlessGame();

    // The HTTP client `realHttp` asks for. A program that links tools/runner/curl gets
    // libcurl's; without one, realHttp logs that hits stay unanswered and uses FakeHttp.
    using HttpFactory = std::function<std::unique_ptr<eng::HttpClient>()>;
    static void setRealHttp(HttpFactory factory);

    eng::Engine& engine() { return *engine_; }
    eng::Director& director() { return engine_->director(); }
    // The backends (null when replaced: store is null with a dataDir, http with realHttp).
    eng::headless::HeadlessAudio& audio() { return *audio_; }
    eng::headless::RecordingHost& host() { return *host_; }
    eng::headless::CapturingLog& log() { return *log_; }
    eng::headless::MemoryStore* memoryStore() { return memStore_; }
    eng::headless::FakeHttp* fakeHttp() { return fakeHttp_; }

    void frames(int n);
    // Called after every frame the game advances (benchmarks look at each frame).
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }
    // Advances whole frames until at least `seconds` have passed.
    void wait(double seconds);
    // Touches in world points (design units, origin bottom-left), converted to view
    // pixels so the engine's own conversion runs.
    void down(float x, float y, int id = 0);
    void move(float x, float y, int id = 0);
    void up(float x, float y, int id = 0);
    // The host takes the touch back (an incoming call, a system gesture).
    void cancel(float x, float y, int id = 0);
    // down, one frame, up.
    void tap(float x, float y);
    // down, one move per frame for `seconds`, `hold` seconds still at the end, up.
    void drag(float x1, float y1, float x2, float y2, double seconds, double hold = 0);
    // The same along the world points `path` (at least one), at an even speed.
    void dragAlong(const std::vector<eng::Vec2>& path, double seconds, double hold = 0);
    void back();
    void background();
    void foreground();
    void lostContext(); // a second native initialisation with the same size

    // The running scene's first layer (the screen), and its class name.
    eng::Layer* screen();
    std::string screenName();
    // First node in the running scene (depth first, draw order) showing `picture`.
    eng::Node* find(const std::string& picture);
    std::vector<eng::Node*> findAll(const std::string& picture);
    // The world point of a node's centre (for tapping it).
    eng::Vec2 centreOf(const eng::Node& n);

  private:
    HeadlessOptions o_;
    std::function<void()> frameHook_;
    std::unique_ptr<eng::Engine> engine_;
    eng::headless::HeadlessAudio* audio_ = nullptr;
    eng::headless::RecordingHost* host_ = nullptr;
    eng::headless::CapturingLog* log_ = nullptr;
    eng::headless::MemoryStore* memStore_ = nullptr;
    eng::headless::FakeHttp* fakeHttp_ = nullptr;
};
