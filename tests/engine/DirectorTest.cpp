#include "EngineFixture.h"

#include "engine/Action.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

struct ViewCase {
    Size frame;
    bool design; // design resolution 1024 x 768 set
    Size win;
    float scale;
    Vec2 offset;
    Vec2 view, world;
};

const ViewCase kViewCases[] = {
    // No design resolution yet: the frame is the world.
    {{1280, 800}, false, {1280, 800}, 1, {0, 0}, {875, 295.83f}, {875, 504.17f}},
    {{1024, 768}, true, {1024, 768}, 1, {0, 0}, {700, 284}, {700, 484}},
    {{2048, 1536}, true, {1024, 768}, 2, {0, 0}, {1400, 568}, {700, 484}},
    // Wider than 4:3: bars left and right.
    {{1280, 800},
     true,
     {1024, 768},
     800.f / 768,
     {(1280 - 1024 * 800.f / 768) / 2, 0},
     {640, 400},
     {512, 384}},
    // Taller: bars top and bottom; the top-left of the design area is world (0, 768).
    {{1024, 1024}, true, {1024, 768}, 1, {0, 128}, {0, 128}, {0, 768}},
};

} // namespace

TEST_F(EngineFixture, DesignResolutionAndViewToWorld) {
    for (const auto& c : kViewCases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        Director& d = director();
        d.setFrameSize(c.frame);
        if (c.design) d.setDesignResolution({1024, 768});
        EXPECT_EQ(d.winSize(), c.win);
        EXPECT_NEAR(d.viewScale(), c.scale, 1e-5);
        expectNear(d.viewOffset(), c.offset);
        expectNear(d.viewToWorld(c.view), c.world);
        expectNear(d.worldToView(c.world), c.view);
    }
}

namespace {

class Scenes : public EngineFixture {
  protected:
    Scenes() {
        engine_.setEventSink(&events_);
        first_ = Scene::create();
        firstLayer_ = std::make_shared<RecordingLayer>();
        first_->addChild(firstLayer_);
        director().runWithScene(first_);
    }
    // A scene whose layer counts frames and keeps cycles (an action and a timer that
    // hold the layer), so its release shows that cleanup broke them.
    ScenePtr makeScene(std::shared_ptr<RecordingLayer>& layer, int* ticks) {
        auto s = Scene::create();
        layer = std::make_shared<RecordingLayer>();
        s->addChild(layer);
        std::shared_ptr<RecordingLayer> self = layer;
        layer->schedule("tick", [ticks, self](float) { ++*ticks; });
        layer->runAction(repeatForever(sequence(delay(1), callFunc([self] { self->setTag(1); }))));
        return s;
    }
    std::vector<std::string> transitions() const {
        std::vector<std::string> v;
        for (auto& e : events_.events)
            if (auto* ev = e.find("ev"); ev && ev->string() == "transition")
                v.push_back(e.find("kind")->string() + ":" + e.find("duration")->dump());
        return v;
    }

    EventList events_;
    ScenePtr first_;
    std::shared_ptr<RecordingLayer> firstLayer_;
};

} // namespace

TEST_F(Scenes, ReplaceAtOnceTakesEffectAtTheEndOfTheFrame) {
    int oldTicks = 0, newTicks = 0;
    std::shared_ptr<RecordingLayer> oldLayer, newLayer;
    auto a = makeScene(oldLayer, &oldTicks);
    director().runWithScene(a);
    std::weak_ptr<Node> weakOld = oldLayer, weakOldScene = a;
    frames(3);
    EXPECT_EQ(oldTicks, 3);

    auto b = makeScene(newLayer, &newTicks);
    director().replaceScene(b);
    EXPECT_EQ(director().runningScene(), a.get());
    frames(1);
    EXPECT_EQ(director().runningScene(), b.get());
    EXPECT_EQ(oldTicks, 4); // the old scene still ran its last frame
    EXPECT_EQ(newTicks, 0);
    EXPECT_FALSE(oldLayer->isRunning());
    EXPECT_TRUE(newLayer->isRunning());
    a.reset();
    oldLayer.reset();
    EXPECT_TRUE(weakOld.expired());
    EXPECT_TRUE(weakOldScene.expired());
    frames(2);
    EXPECT_EQ(newTicks, 2);
    EXPECT_EQ(transitions(), (std::vector<std::string>{"none:0"}));
}

TEST_F(Scenes, FadeRunsTheNewSceneAndBlocksInput) {
    int oldTicks = 0, newTicks = 0;
    std::shared_ptr<RecordingLayer> oldLayer, newLayer;
    auto a = makeScene(oldLayer, &oldTicks);
    director().runWithScene(a);
    std::weak_ptr<Node> weakOld = oldLayer;
    oldLayer.reset();

    auto b = makeScene(newLayer, &newTicks);
    std::vector<int> onceAt;
    newLayer->scheduleOnce(
        "once", [&](float) { onceAt.push_back(frameNo()); }, 0.1f);
    director().replaceScene(b, Transition::fade(0.5f));
    a.reset();
    frames(1); // the fade starts at the end of frame 1
    int start = frameNo();
    EXPECT_TRUE(director().isInTransition());
    EXPECT_EQ(director().outgoingScene(), weakOld.lock()->parent());

    down({512, 384}, 1); // began during the fade: dropped, with all that follows
    frames(15);
    EXPECT_NEAR(director().fadeAlpha(), 1, 0.01);
    frames(1); // second half: the new scene shows through the black
    EXPECT_EQ(director().sceneToDraw(), b.get());
    EXPECT_EQ(newTicks, 16);
    EXPECT_EQ(oldTicks, 1); // paused since the fade began
    EXPECT_EQ(onceAt, (std::vector<int>{start + 6}));
    director().backKey();
    frames(14);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_TRUE(weakOld.expired()); // the old scene left when the fade ended
    up({512, 384}, 1);
    EXPECT_TRUE(newLayer->events.empty());

    tap({512, 384});
    director().backKey();
    EXPECT_EQ(newLayer->events, (std::vector<std::string>{"began", "ended", "back"}));
    EXPECT_EQ(transitions(), (std::vector<std::string>{"fade:0.5"}));
}

TEST_F(Scenes, PicturesOnlyTheLeavingSceneUsedAreDroppedWhenItGoes) {
    auto sceneWith = [](std::initializer_list<const char*> pictures) {
        auto s = Scene::create();
        for (const char* p : pictures)
            s->addChild(Sprite::create(p));
        return s;
    };
    auto cached = [this](const char* name) {
        // Held by the caller while asked, so it is not dropped by asking.
        return engine_.resources().picture(name)->id();
    };
    director().runWithScene(sceneWith({"old.png", "shared.png"}));
    first_.reset();
    firstLayer_.reset();
    uint64_t oldId = cached("old.png"), sharedId = cached("shared.png");

    director().replaceScene(sceneWith({"shared.png", "new.png"}));
    frames(1);
    EXPECT_EQ(engine_.resources().cachedPictures(), 2u);
    EXPECT_EQ(cached("shared.png"), sharedId);
    EXPECT_NE(cached("old.png"), oldId);

    // Through a fade, the outgoing scene's pictures stay until the fade ends.
    engine_.resources().dropUnused();
    director().replaceScene(sceneWith({"last.png"}), Transition::fade(0.2f));
    frames(2);
    EXPECT_EQ(engine_.resources().cachedPictures(), 3u);
    frames(12);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(engine_.resources().cachedPictures(), 1u);
}

TEST_F(Scenes, RequestsDuringAFadeWaitAndTheLastWins) {
    int ticks[3] = {};
    std::shared_ptr<RecordingLayer> layers[3];
    auto b = makeScene(layers[0], &ticks[0]);
    director().replaceScene(b, Transition::fade(0.2f));
    frames(1);
    std::weak_ptr<Node> weakFirst = firstLayer_;
    firstLayer_.reset();
    first_.reset();

    auto c = makeScene(layers[1], &ticks[1]);
    auto d = makeScene(layers[2], &ticks[2]);
    std::weak_ptr<Node> weakB = layers[0], weakC = layers[1];
    director().replaceScene(c);
    frames(2);
    director().replaceScene(d, Transition::fade(0.3f));
    layers[0].reset();
    layers[1].reset();
    b.reset();
    c.reset();
    frames(10); // the first fade (12 frames) ends in frame 13, then the fade to d starts
    EXPECT_EQ(director().runningScene(), d.get());
    EXPECT_TRUE(director().isInTransition());
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_TRUE(weakC.expired()); // overtaken: never on stage
    EXPECT_EQ(ticks[1], 0);
    frames(18);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_TRUE(weakB.expired());
    EXPECT_EQ(ticks[2], 18);
    EXPECT_EQ(transitions(), (std::vector<std::string>{"fade:0.2", "none:0", "fade:0.3"}));
}

TEST_F(Scenes, HandlersMayReplaceTheSceneOrRemoveThemselves) {
    struct Quitter : RecordingLayer {
        void onTouchesBegan(const std::vector<Touch>& t) override {
            RecordingLayer::onTouchesBegan(t);
            removeFromParent();
            eng::director().replaceScene(Scene::create());
        }
        void keyBackClicked() override { removeFromParent(); }
    };
    auto q = std::make_shared<Quitter>();
    std::weak_ptr<Node> weak = q;
    first_->addChild(q);
    q.reset();
    down({10, 10});
    EXPECT_TRUE(weak.expired());
    up({10, 10});
    // The layer below got the whole touch; the other layer is gone.
    EXPECT_EQ(firstLayer_->events, (std::vector<std::string>{"began", "ended"}));
    frames(1);
    EXPECT_NE(director().runningScene(), first_.get());
}

TEST_F(Scenes, LayersGetTouchesTopmostFirstWithWorldLocations) {
    std::vector<std::string> order;
    struct Named : RecordingLayer {
        Named(std::vector<std::string>& o, std::string n) : o_(o), n_(std::move(n)) {}
        void onTouchesBegan(const std::vector<Touch>& t) override {
            o_.push_back(n_);
            RecordingLayer::onTouchesBegan(t);
        }
        std::vector<std::string>& o_;
        std::string n_;
    };
    auto low = std::make_shared<Named>(order, "low");
    auto high = std::make_shared<Named>(order, "high");
    auto deaf = std::make_shared<Named>(order, "deaf");
    deaf->setTouchEnabled(false);
    first_->addChild(high, 5);
    first_->addChild(low, 1);
    first_->addChild(deaf, 9);
    down({100, 200});
    move({110, 190});
    EXPECT_EQ(order, (std::vector<std::string>{"high", "low"}));
    ASSERT_EQ(low->last.size(), 1u);
    const Touch& t = low->last[0];
    expectNear(t.location, {110, 190});
    expectNear(t.previousLocation, {100, 200});
    expectNear(t.startLocation, {100, 200});
}

// The director keeps the list of layers between touches: whatever changes the tree in
// between (a layer added deep down, a z-order changed, a layer removed, a handler adding
// one) shows in the next touch.
TEST_F(Scenes, LayersTakingTouchesFollowTheTreeAsItChanges) {
    std::vector<std::string> order;
    struct Named : Layer {
        Named(std::vector<std::string>& o, std::string n, Node* adds = nullptr)
            : o_(o), n_(std::move(n)), adds_(adds) {
            setTouchEnabled(true);
        }
        void onTouchesMoved(const std::vector<Touch>&) override {
            o_.push_back(n_);
            if (adds_) {
                adds_->addChild(std::make_shared<Named>(o_, "added"), 20);
                adds_ = nullptr;
            }
        }
        std::vector<std::string>& o_;
        std::string n_;
        Node* adds_;
    };
    auto low = std::make_shared<Named>(order, "low");
    auto high = std::make_shared<Named>(order, "high");
    first_->addChild(low, 1);
    first_->addChild(high, 5);
    auto movedTo = [&](Vec2 p) {
        order.clear();
        move(p);
        return order;
    };
    using Names = std::vector<std::string>;
    down({100, 200});
    EXPECT_EQ(movedTo({101, 200}), (Names{"high", "low"}));
    auto holder = Node::create();
    high->addChild(holder);
    holder->addChild(std::make_shared<Named>(order, "deep"));
    EXPECT_EQ(movedTo({102, 200}), (Names{"deep", "high", "low"}));
    low->setZOrder(9);
    EXPECT_EQ(movedTo({103, 200}), (Names{"low", "deep", "high"}));
    holder->removeFromParent();
    EXPECT_EQ(movedTo({104, 200}), (Names{"low", "high"}));
    auto adder = std::make_shared<Named>(order, "adder", first_.get());
    first_->addChild(adder, 3);
    // Added during this move: it takes the next one.
    EXPECT_EQ(movedTo({105, 200}), (Names{"low", "high", "adder"}));
    EXPECT_EQ(movedTo({106, 200}), (Names{"added", "low", "high", "adder"}));
    up({106, 200});
}

TEST_F(Scenes, BackKeyGoesToKeypadLayersInDrawOrder) {
    std::vector<std::string> order;
    struct Named : Layer {
        Named(std::vector<std::string>& o, std::string n) : o_(o), n_(std::move(n)) {
            setKeypadEnabled(true);
        }
        void keyBackClicked() override { o_.push_back(n_); }
        std::vector<std::string>& o_;
        std::string n_;
    };
    auto popup = std::make_shared<Named>(order, "popup");
    auto screen = std::make_shared<Named>(order, "screen");
    auto off = std::make_shared<Named>(order, "off");
    off->setKeypadEnabled(false);
    first_->addChild(screen, 1);
    screen->addChild(popup, 10);
    first_->addChild(off, 2);
    director().backKey();
    EXPECT_EQ(order, (std::vector<std::string>{"screen", "popup"}));
}

// A finger that went down on a scene belongs to it: after the replacement (at once or
// through a fade) its moves and end reach no layer of the new scene, and the new scene's
// own touches are whole. Several fingers are held across the change.
TEST_F(Scenes, TouchesHeldAcrossAReplacementEndWithTheOldScene) {
    for (bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "fade" : "at once");
        std::shared_ptr<RecordingLayer> oldLayer, newLayer;
        int ticks = 0;
        auto a = makeScene(oldLayer, &ticks);
        director().runWithScene(a);
        frames(1);
        down({100, 100}, 0);
        down({300, 300}, 1);
        EXPECT_EQ(oldLayer->events, (std::vector<std::string>{"began", "began"}));

        auto b = makeScene(newLayer, &ticks);
        director().replaceScene(b, fade ? Transition::fade(0.2f) : Transition::none());
        frames(fade ? 20 : 1);
        ASSERT_EQ(director().runningScene(), b.get());
        ASSERT_FALSE(director().isInTransition());
        move({120, 120}, 0);
        up({120, 120}, 0);
        move({320, 320}, 1);
        touch(3, {320, 320}, 1);
        EXPECT_TRUE(newLayer->events.empty()) << newLayer->events.front();

        down({200, 200}, 0);
        move({210, 210}, 0);
        up({210, 210}, 0);
        EXPECT_EQ(newLayer->events, (std::vector<std::string>{"began", "moved", "ended"}));
    }
}
