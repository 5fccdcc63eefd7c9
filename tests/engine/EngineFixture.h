/*
 * Drives a real engine from GoogleTest: a fixture steps frames and sends touches, and two
 * recorders keep what comes out. A test first calls stage() to get a running scene, then hangs
 * nodes on it, injects touches or runs frames, and reads the results back. Touches go straight to
 * the director without running a frame, while timers and actions need frames().
 */
#pragma once
// A live engine with default services, a 1024 x 768 frame and a quiet log; frames of
// 1/60 s on the virtual clock. Pictures are all stand-ins (64 x 64, named as asked).

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class EngineFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;

    EngineFixture() : engine_(makeServices(log_)) { director().setFrameSize({1024, 768}); }

    eng::Director& director() { return engine_.director(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_.frame(kFrame);
    }
    int frameNo() const { return static_cast<int>(engine_.frames()); }

    // A running scene to put nodes on.
    eng::ScenePtr stage() {
        auto s = eng::Scene::create();
        director().runWithScene(s);
        return s;
    }

    // Touches given in world points.
    void touch(int phase, eng::Vec2 world, int id = 0) {
        // The director takes touches as view points, whereas tests speak in world points, the
        // space the stage's nodes are placed in.
        eng::Vec2 v = director().worldToView(world);
        eng::ViewTouch t{id, v.x, v.y};
        std::span<const eng::ViewTouch> one(&t, 1);
        switch (phase) {
        case 0:
            director().touchesBegan(one);
            break;
        case 1:
            director().touchesMoved(one);
            break;
        case 2:
            director().touchesEnded(one);
            break;
        default:
            director().touchesCancelled(one);
            break;
        }
    }
    void down(eng::Vec2 p, int id = 0) { touch(0, p, id); }
    void move(eng::Vec2 p, int id = 0) { touch(1, p, id); }
    void up(eng::Vec2 p, int id = 0) { touch(2, p, id); }
    void tap(eng::Vec2 p) {
        down(p);
        up(p);
    }

    // Must stay declared before engine_: members are initialised in declaration order, and
    // makeServices writes this pointer while engine_ is being built. Declared after it, the
    // nullptr here would overwrite the result.
    eng::headless::CapturingLog* log_ = nullptr;
    eng::Engine engine_;

  private:
    static eng::Services makeServices(eng::headless::CapturingLog*& log) {
        eng::Services s;
        auto l = std::make_unique<eng::headless::CapturingLog>();
        // The services own the log; this plain pointer is taken before the move and is good only
        // as long as the engine keeps the log.
        log = l.get();
        s.log = std::move(l);
        s.resourceDirs = {"/nonexistent/habits-engine-tests"};
        return s;
    }
};

// A layer that records what input reached it.
class RecordingLayer : public eng::Layer {
  public:
    RecordingLayer() {
        setTouchEnabled(true);
        setKeypadEnabled(true);
    }
    void onTouchesBegan(const std::vector<eng::Touch>& t) override { record("began", t); }
    void onTouchesMoved(const std::vector<eng::Touch>& t) override { record("moved", t); }
    void onTouchesEnded(const std::vector<eng::Touch>& t) override { record("ended", t); }
    void keyBackClicked() override { events.push_back("back"); }
    std::vector<std::string> events;
    std::vector<eng::Touch> last;

  private:
    void record(const char* what, const std::vector<eng::Touch>& t) {
        events.push_back(what);
        // Holds just the latest set of touches, while events grows by one entry per call.
        last = t;
    }
};

// Keeps the engine's events.
class EventList : public eng::EventSink {
  public:
    void event(const eng::Json& ev) override { events.push_back(ev); }
    std::vector<eng::Json> events;
};
