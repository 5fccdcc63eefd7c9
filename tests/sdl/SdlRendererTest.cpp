// The SDL renderer drawing into a software surface: where pixels land for a transform,
// mirroring, rotation, opacity and tint, blending, the fade overlay, letter-boxing,
// render texture updates and screenshots.

#include "engine/sdl/SdlRenderer.h"
#include "app/ScreenFlow.h"
#include "desktop/Desktop.h"
#include "engine/Draw.h"
#include "engine/Engine.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <SDL.h>

#include "support/Required.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

// Writes an opaque 10 x 10 picture of one colour as a PNG file.
bool writeSolidPng(const std::string& path, unsigned char r, unsigned char g, unsigned char b) {
    eng::Image px;
    px.width = px.height = 10;
    px.rgba.resize(10 * 10 * 4);
    for (size_t i = 0; i < px.rgba.size(); i += 4) {
        px.rgba[i] = r;
        px.rgba[i + 1] = g;
        px.rgba[i + 2] = b;
        px.rgba[i + 3] = 255;
    }
    return eng::writePng(path, px);
}

struct Rgb {
    int r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

// A picture in memory filled quadrant by quadrant (top-left, top-right, bottom-left,
// bottom-right as seen in the image, rows top down).
eng::PicturePtr quadrants(int size, Rgb tl, Rgb tr, Rgb bl, Rgb br) {
    auto pic = std::make_shared<eng::Picture>("quadrants", size, size);
    eng::Image& img = pic->mutableImage();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgb c = y < size / 2 ? (x < size / 2 ? tl : tr) : (x < size / 2 ? bl : br);
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = 255;
        }
    pic->touch();
    return pic;
}

eng::PicturePtr solid(int w, int h, Rgb c) {
    auto pic = std::make_shared<eng::Picture>("solid", w, h);
    eng::Image& img = pic->mutableImage();
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = static_cast<uint8_t>(c.r);
        img.rgba[i + 1] = static_cast<uint8_t>(c.g);
        img.rgba[i + 2] = static_cast<uint8_t>(c.b);
        img.rgba[i + 3] = 255;
    }
    pic->touch();
    return pic;
}

class SdlRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine_ = std::make_unique<eng::Engine>();
    }
    // A frame of `fw` x `fh` pixels showing a design area of `dw` x `dh`.
    void window(int fw, int fh, int dw, int dh) {
        auto& d = engine_->director();
        d.setFrameSize({static_cast<float>(fw), static_cast<float>(fh)});
        d.setDesignResolution({static_cast<float>(dw), static_cast<float>(dh)});
        scene_ = eng::Scene::create();
        d.runWithScene(scene_);
    }
    // The frame as the pixman renderer draws it. The SDL renderer (the desktop's way when
    // the window's own pixels cannot be drawn into) must draw the same frame.
    eng::Image render() {
        eng::Image img;
        EXPECT_TRUE(eng::renderFrame(*engine_, img));
        expectSdlDrawsTheSame(img);
        return img;
    }
    // What an SDL renderer on a software surface of `w` x `h` draws with `draw`.
    static eng::Image drawWithSdl(int w, int h,
                                  const std::function<void(eng::SdlRenderer&)>& draw) {
        eng::Image out;
        out.width = w;
        out.height = h;
        out.rgba.assign(size_t(w) * h * 4, 0);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        EXPECT_NE(renderer, nullptr) << SDL_GetError();
        if (renderer) {
            {
                eng::SdlRenderer sdl(renderer);
                draw(sdl);
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                                     w * 4);
            }
            SDL_DestroyRenderer(renderer);
        }
        if (surface) SDL_FreeSurface(surface);
        return out;
    }
    void expectSdlDrawsTheSame(const eng::Image& want) {
        const std::vector<uint8_t> got =
            drawWithSdl(want.width, want.height, [this](eng::SdlRenderer& r) {
                r.drawFrame(*engine_);
            }).rgba;
        // Edges are sampled a little differently: only pixels amid their like are compared.
        const int w = want.width, h = want.height;
        auto px = [&](const uint8_t* img, int x, int y) { return img + (size_t(y) * w + x) * 4; };
        auto near = [](const uint8_t* a, const uint8_t* b, int tol) {
            return std::abs(a[0] - b[0]) <= tol && std::abs(a[1] - b[1]) <= tol &&
                   std::abs(a[2] - b[2]) <= tol;
        };
        size_t compared = 0, differ = 0;
        for (int y = 1; y + 1 < h; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                const uint8_t* c = px(want.rgba.data(), x, y);
                bool amid = true;
                for (int dy = -1; dy <= 1 && amid; ++dy)
                    for (int dx = -1; dx <= 1 && amid; ++dx)
                        amid = near(c, px(want.rgba.data(), x + dx, y + dy), 8);
                if (!amid) continue;
                ++compared;
                if (!near(c, px(got.data(), x, y), 24)) ++differ;
            }
        EXPECT_LE(differ, compared / 1000)
            << differ << " of " << compared << " pixels of the SDL renderer's frame differ";
    }
    static Rgb at(const eng::Image& img, int x, int y) {
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static void expectNear(const eng::Image& img, int x, int y, Rgb want, int tol = 12) {
        Rgb got = at(img, x, y);
        EXPECT_NEAR(got.r, want.r, tol) << "red at (" << x << ", " << y << ")";
        EXPECT_NEAR(got.g, want.g, tol) << "green at (" << x << ", " << y << ")";
        EXPECT_NEAR(got.b, want.b, tol) << "blue at (" << x << ", " << y << ")";
    }

    std::unique_ptr<eng::Engine> engine_;
    eng::ScenePtr scene_;
};

TEST_F(SdlRendererTest, SpriteLandsWhereItsTransformSays) {
    // Design 200x100 shown at twice the size: world (40..60, 20..30) is window
    // (80..120, 140..160), y flipped.
    window(400, 200, 200, 100);
    auto s = eng::Sprite::createWithPicture(quadrants(20, kRed, kBlue, kRed, kBlue));
    s->setScaleY(0.5f);
    s->setPosition(50, 25);
    scene_->addChild(s);
    eng::Image img = render();
    ASSERT_EQ(img.width, 400);
    ASSERT_EQ(img.height, 200);
    expectNear(img, 85, 150, kRed);
    expectNear(img, 115, 150, kBlue);
    for (auto [x, y] : {std::pair{75, 150}, {125, 150}, {100, 136}, {100, 164}})
        expectNear(img, x, y, kBlack);
}

struct MirrorCase {
    const char* name;
    float scaleX, scaleY, rotation;
    bool flipY;
    Rgb tl, tr, bl, br; // expected on screen
};

void PrintTo(const MirrorCase& c, std::ostream* os) {
    *os << c.name;
}

class SdlMirrorTest : public SdlRendererTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(SdlMirrorTest, QuadrantsEndUpWhereExpected) {
    const MirrorCase& c = GetParam();
    window(400, 200, 200, 100);
    auto s = eng::Sprite::createWithPicture(quadrants(20, kRed, kBlue, kGreen, kWhite));
    s->setPosition(50, 50);
    s->setScale(c.scaleX, c.scaleY);
    s->setRotation(c.rotation);
    s->setFlipY(c.flipY);
    scene_->addChild(s);
    // On screen the sprite covers window (80..120, 80..120).
    eng::Image img = render();
    expectNear(img, 90, 90, c.tl);
    expectNear(img, 110, 90, c.tr);
    expectNear(img, 90, 110, c.bl);
    expectNear(img, 110, 110, c.br);
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, SdlMirrorTest,
    ::testing::Values(MirrorCase{"plain", 1, 1, 0, false, kRed, kBlue, kGreen, kWhite},
                      MirrorCase{"mirrorX", -1, 1, 0, false, kBlue, kRed, kWhite, kGreen},
                      MirrorCase{"mirrorY", 1, -1, 0, false, kGreen, kWhite, kRed, kBlue},
                      MirrorCase{"flipY", 1, 1, 0, true, kGreen, kWhite, kRed, kBlue},
                      MirrorCase{"clockwise90", 1, 1, 90, false, kGreen, kRed, kWhite, kBlue},
                      MirrorCase{"turn180", 1, 1, 180, false, kWhite, kGreen, kBlue, kRed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlRendererTest, RotationIsClockwiseAboutTheAnchor) {
    // A 40x4 bar turned 90 degrees clockwise about its centre stands upright; its red left
    // end goes to the top.
    window(200, 100, 200, 100);
    auto bar = eng::Sprite::createWithPicture(quadrants(40, kRed, kBlue, kRed, kBlue));
    bar->setScale(1, 0.1f);
    bar->setPosition(100, 50);
    bar->setRotation(90);
    scene_->addChild(bar);
    eng::Image img = render();
    expectNear(img, 100, 40, kRed);
    expectNear(img, 100, 60, kBlue);
    expectNear(img, 85, 50, kBlack);
    expectNear(img, 115, 50, kBlack);
}

TEST_F(SdlRendererTest, QuarterTurnMakesADiamond) {
    // 40x40 window pixels turned 45 degrees clockwise about (100, 100): each quadrant now
    // points at one side, and the corners of the unturned square are empty.
    window(400, 200, 200, 100);
    auto s = eng::Sprite::createWithPicture(quadrants(20, kRed, kBlue, kGreen, kWhite));
    s->setPosition(50, 50);
    s->setScale(2);
    s->setRotation(45);
    scene_->addChild(s);
    eng::Image img = render();
    expectNear(img, 100, 70, kRed);
    expectNear(img, 130, 100, kBlue);
    expectNear(img, 100, 130, kWhite);
    expectNear(img, 70, 100, kGreen);
    for (auto [x, y] : {std::pair{64, 64}, {136, 64}, {64, 136}, {136, 136}})
        expectNear(img, x, y, kBlack);
}

TEST_F(SdlRendererTest, OpacityAndTintMultiplyDownTheTree) {
    window(200, 100, 200, 100);
    auto layer = eng::Layer::create();
    layer->setOpacity(128);
    scene_->addChild(layer);
    auto grey = eng::Sprite::createWithPicture(solid(20, 20, kWhite));
    grey->setPosition(30, 50);
    grey->setOpacity(128);
    layer->addChild(grey);
    auto tinted = eng::Sprite::createWithPicture(solid(20, 20, kWhite));
    tinted->setPosition(100, 50);
    tinted->setColor({255, 0, 0});
    scene_->addChild(tinted);
    eng::Image img = render();
    expectNear(img, 30, 50, {64, 64, 64});
    expectNear(img, 100, 50, kRed);
}

TEST_F(SdlRendererTest, AdditiveQuadsAddLightAndOthersBlendOver) {
    window(100, 100, 100, 100);
    eng::SoftwareTarget target(100, 100);
    ASSERT_TRUE(target.ok());
    auto quad = [](float x, eng::Color4F c, bool additive) {
        eng::DrawQuad q;
        q.toWorld = eng::AffineTransform::translation(x, 0);
        q.w = 50;
        q.h = 100;
        q.color = c;
        q.additive = additive;
        return q;
    };
    std::vector<eng::DrawQuad> quads = {quad(0, {1, 0, 0, 1}, false), quad(50, {1, 0, 0, 1}, false),
                                        quad(0, {0, 0, 1, 0.5f}, false),
                                        quad(50, {0, 0, 1, 0.5f}, true)};
    target.drawer()->clear();
    target.drawer()->drawQuads(quads, eng::AffineTransform{1, 0, 0, -1, 0, 100}, 0);
    eng::Image img;
    target.readPixels(img);
    expectNear(img, 25, 50, {128, 0, 128}, 3);
    expectNear(img, 75, 50, {255, 0, 128}, 3);
    // The SDL renderer adds and blends alike.
    img = drawWithSdl(100, 100, [&](eng::SdlRenderer& r) {
        r.drawQuads(quads, eng::AffineTransform{1, 0, 0, -1, 0, 100}, 0);
    });
    expectNear(img, 25, 50, {128, 0, 128}, 3);
    expectNear(img, 75, 50, {255, 0, 128}, 3);
}

TEST_F(SdlRendererTest, FadeDarkensTheFrameByTheDirectorsAlpha) {
    window(100, 100, 100, 100);
    auto white = eng::Sprite::createWithPicture(solid(100, 100, kWhite));
    white->setPosition(50, 50);
    scene_->addChild(white);
    auto next = eng::Scene::create();
    auto white2 = eng::Sprite::createWithPicture(solid(100, 100, kWhite));
    white2->setPosition(50, 50);
    next->addChild(white2);
    engine_->director().replaceScene(next, eng::Transition::fade(1.0f));
    for (int frames : {1, 15, 15, 20}) {
        for (int i = 0; i < frames; ++i)
            engine_->frame(1.0 / 60);
        float alpha = engine_->director().fadeAlpha();
        int want = static_cast<int>(255 * (1 - alpha) + 0.5f);
        eng::Image img = render();
        SCOPED_TRACE(testing::Message() << "fade alpha " << alpha);
        expectNear(img, 50, 50, {want, want, want}, 3);
    }
    EXPECT_GT(engine_->director().fadeAlpha(), 0.0f);
}

TEST_F(SdlRendererTest, LetterboxBarsStayBlack) {
    // A 300x100 frame shows the 200x100 design area between two 50-pixel bars; a sprite
    // larger than the design area is cut at its edges.
    window(300, 100, 200, 100);
    auto big = eng::Sprite::createWithPicture(solid(400, 200, kWhite));
    big->setPosition(100, 50);
    scene_->addChild(big);
    eng::Image img = render();
    expectNear(img, 25, 50, kBlack, 0);
    expectNear(img, 275, 50, kBlack, 0);
    expectNear(img, 51, 50, kWhite, 0);
    expectNear(img, 248, 50, kWhite, 0);
}

// Keeps the world point of the last touch that began.
class TouchLayer : public eng::Layer {
  public:
    TouchLayer() { setTouchEnabled(true); }
    void onTouchesBegan(const std::vector<eng::Touch>& t) override { at = t.front().location; }
    eng::Vec2 at{-1, -1};
};

TEST_F(SdlRendererTest, AResizedWindowLetterboxesTheDesignAndTouchesLandOnWhatIsDrawn) {
    // Started at 1024 x 768, then the window is resized: the design area stays, is drawn
    // whole and centred, and a click on a picture reaches the game at its design point.
    struct Case {
        int w, h;
        float px, py; // window pixel of the design point (700, 484)
        int barX;     // a window column inside a bar, or -1
    };
    const Case cases[] = {
        {800, 600, 546.875f, 221.875f, -1},
        {1280, 720, 816.25f, 266.25f, 80},
        {2048, 1536, 1400, 568, -1},
    };
    window(1024, 768, 1024, 768);
    auto layer = std::make_shared<TouchLayer>();
    scene_->addChild(layer);
    auto s = eng::Sprite::createWithPicture(solid(16, 16, kRed));
    s->setPosition(700, 484);
    scene_->addChild(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        eng::Director& d = engine_->director();
        d.setFrameSize({float(c.w), float(c.h)});
        EXPECT_EQ(d.winSize(), eng::Size(1024, 768));
        eng::Image img = render();
        ASSERT_EQ(img.width, c.w);
        expectNear(img, int(c.px), int(c.py), kRed);
        if (c.barX >= 0) expectNear(img, c.barX, c.h / 2, kBlack, 0);

        eng::Size win{float(c.w), float(c.h)};
        eng::Vec2 p = desktop::windowToFrame(d.letterbox(), win, win, {c.px, c.py});
        eng::ViewTouch t{0, p.x, p.y};
        d.touchesBegan({&t, 1});
        d.touchesEnded({&t, 1});
        EXPECT_NEAR(layer->at.x, 700, 0.01);
        EXPECT_NEAR(layer->at.y, 484, 0.01);
    }
    // On a high-density screen the window reports half the renderer's pixels.
    eng::Director& d = engine_->director();
    d.setFrameSize({2048, 1536});
    eng::Vec2 p = desktop::windowToFrame(d.letterbox(), {1024, 768}, {2048, 1536}, {700, 284});
    EXPECT_NEAR(d.viewToWorld(p).x, 700, 0.01);
    EXPECT_NEAR(d.viewToWorld(p).y, 484, 0.01);
    // A press in a bar, or a drag past the window, stays on the edge of the design area.
    d.setFrameSize({1280, 720});
    for (auto [mouse, world] : {std::pair{eng::Vec2{20, 360}, eng::Vec2{0, 384}},
                                {eng::Vec2{1500, -40}, eng::Vec2{1024, 768}}}) {
        eng::Vec2 w =
            d.viewToWorld(desktop::windowToFrame(d.letterbox(), {1280, 720}, {1280, 720}, mouse));
        EXPECT_NEAR(w.x, world.x, 0.01);
        EXPECT_NEAR(w.y, world.y, 0.01);
    }
}

// Every edge of the design area can be reached, whichever way the bars lie: a press in a
// bar or past the window lands on the nearest edge, and the area's corners are the
// world's corners. Landscape windows have bars at the sides, portrait ones above and below.
TEST_F(SdlRendererTest, EveryEdgeOfTheDesignAreaIsReachableInAnyWindowShape) {
    window(1024, 768, 1024, 768);
    eng::Director& d = engine_->director();
    for (eng::Size win : {eng::Size{1280, 720}, eng::Size{768, 1024}, eng::Size{720, 1280}}) {
        SCOPED_TRACE(testing::Message() << win.width << "x" << win.height);
        d.setFrameSize(win);
        const eng::Rect a = d.letterbox().area();
        auto world = [&](eng::Vec2 mouse) {
            return d.viewToWorld(desktop::windowToFrame(d.letterbox(), win, win, mouse));
        };
        const float midX = a.midX(), midY = a.midY();
        struct Press {
            eng::Vec2 mouse, want;
        } presses[] = {
            {{a.minX(), a.minY()}, {0, 768}},               // the area's top-left corner
            {{a.maxX(), a.maxY()}, {1024, 0}},              // its bottom-right corner
            {{-30, -30}, {0, 768}},                         // past the window's top-left
            {{win.width + 30, win.height + 30}, {1024, 0}}, // past its bottom-right
            {{midX, a.maxY() + 1}, {512, 0}},               // below the bottom edge
            {{midX, a.minY() - 1}, {512, 768}},             // above the top edge
            {{a.minX() - 1, midY}, {0, 384}},               // left of the left edge
            {{a.maxX() + 1, midY}, {1024, 384}},            // right of the right edge
            {{midX, a.maxY() - 0.25f * d.letterbox().scale}, {512, 0.25f}}, // just inside
        };
        for (const Press& p : presses) {
            SCOPED_TRACE(testing::Message() << "press at " << p.mouse.x << "," << p.mouse.y);
            eng::Vec2 w = world(p.mouse);
            EXPECT_NEAR(w.x, p.want.x, 0.01);
            EXPECT_NEAR(w.y, p.want.y, 0.01);
        }
    }
}

TEST_F(SdlRendererTest, RenderTextureIsUploadedAgainWhenItChanges) {
    window(100, 100, 100, 100);
    auto rt = eng::RenderTexture::create(40, 40);
    rt->setPosition(50, 50);
    scene_->addChild(rt);
    eng::SoftwareTarget target(100, 100);
    eng::Image img;
    rt->clear(1, 0, 0, 1);
    target.draw(*engine_);
    target.readPixels(img);
    expectNear(img, 50, 50, kRed, 0);
    rt->clear(0, 1, 0, 1);
    target.draw(*engine_);
    target.readPixels(img);
    expectNear(img, 50, 50, kGreen, 0);
    EXPECT_EQ(target.drawer()->textureCount(), 1u);
}

TEST_F(SdlRendererTest, FilePicturesLetGoOfTheirPixelsOnceUploaded) {
    window(100, 100, 100, 100);
    std::string dir = std::string(::testing::TempDir()) + "sdl_pics_" + std::to_string(getpid());
    std::string blue = dir + "_blue.png", red = dir + "_red.png";
    ASSERT_TRUE(writeSolidPng(blue, 0, 0, 255));
    ASSERT_TRUE(writeSolidPng(red, 255, 0, 0));

    auto pic = std::make_shared<eng::Picture>("blue.png", 10, 10, blue, false);
    auto s = eng::Sprite::createWithPicture(pic);
    s->setPosition(50, 50);
    scene_->addChild(s);
    eng::SoftwareTarget target(100, 100);
    eng::Image img;
    target.draw(*engine_);
    target.readPixels(img);
    expectNear(img, 50, 50, kBlue, 0);
    EXPECT_FALSE(pic->hasPixels());

    // A lost context: the picture is decoded again for the new texture.
    target.drawer()->dropTextures();
    target.draw(*engine_);
    target.readPixels(img);
    expectNear(img, 50, 50, kBlue, 0);

    // A picture that is gone takes its texture with it; whatever comes next, even at the
    // same address, gets its own.
    s->setPicture(eng::PicturePtr());
    pic.reset();
    target.draw(*engine_);
    EXPECT_EQ(target.drawer()->textureCount(), 0u);
    s->setPicture(std::make_shared<eng::Picture>("red.png", 10, 10, red, false));
    target.draw(*engine_);
    target.readPixels(img);
    expectNear(img, 50, 50, kRed, 0);
    std::remove(blue.c_str());
    std::remove(red.c_str());
}

// In a window a new scene waits, the previous frame standing, while a picture of it is
// being decoded ahead, and for a bounded number of frames at most; the first scene and a
// renderer that does not wait (screenshots) draw at once.
TEST_F(SdlRendererTest, ANewSceneWaitsForPicturesDecodedAhead) {
    window(100, 100, 100, 100);
    std::string file =
        std::string(::testing::TempDir()) + "sdl_wait_" + std::to_string(getpid()) + "_blue.png";
    ASSERT_TRUE(writeSolidPng(file, 0, 0, 255));
    auto show = [&](eng::PicturePtr pic) {
        auto scene = eng::Scene::create();
        auto s = eng::Sprite::createWithPicture(std::move(pic));
        s->setPosition(50, 50);
        s->setScale(4);
        scene->addChild(s);
        engine_->director().replaceScene(scene);
        engine_->frame(1.0 / 60);
    };
    eng::SoftwareTarget target(100, 100), atOnce(100, 100);
    target.drawer()->waitForNewScenes(3);
    eng::Image img;
    auto first = std::make_shared<eng::Picture>("blue.png", 10, 10, file, false);
    first->setDecodingAhead(true);
    show(first);
    target.draw(*engine_); // the first scene: nothing stands in for it
    EXPECT_FALSE(target.drawer()->lastFrameHeld());
    show(solid(10, 10, kRed));
    target.draw(*engine_); // nothing to wait for
    EXPECT_FALSE(target.drawer()->lastFrameHeld());
    target.readPixels(img);
    expectNear(img, 50, 50, kRed, 0);

    auto next = std::make_shared<eng::Picture>("blue.png", 10, 10, file, false);
    next->setDecodingAhead(true);
    show(next);
    for (int i = 0; i < 2; ++i) {
        target.draw(*engine_);
        EXPECT_TRUE(target.drawer()->lastFrameHeld());
        target.readPixels(img);
        expectNear(img, 50, 50, kRed, 0);
    }
    atOnce.draw(*engine_);
    EXPECT_FALSE(atOnce.drawer()->lastFrameHeld());
    next->setDecodingAhead(false);
    target.draw(*engine_);
    EXPECT_FALSE(target.drawer()->lastFrameHeld());
    target.readPixels(img);
    expectNear(img, 50, 50, kBlue, 0);

    show(solid(10, 10, kRed));
    target.draw(*engine_);
    auto never = std::make_shared<eng::Picture>("blue.png", 10, 10, file, false);
    never->setDecodingAhead(true);
    show(never);
    int held = 0;
    for (int i = 0; i < 10 && (target.draw(*engine_), target.drawer()->lastFrameHeld()); ++i)
        ++held;
    EXPECT_EQ(held, 3);
    target.readPixels(img);
    expectNear(img, 50, 50, kBlue, 0);
    std::remove(file.c_str());
}

// A scene stacking several screens of scaled pictures (a background, a foreground, a dimming
// veil) has every one drawn from a copy, made one screen a frame, with the same pixels.
TEST_F(SdlRendererTest, StackedScreensOfPicturesAreCopiedOverAFewFrames) {
    window(200, 200, 100, 100);
    for (int k = 0; k < 3; ++k) {
        auto pic = std::make_shared<eng::Picture>("layer" + std::to_string(k), 100, 100);
        eng::Image& img = pic->mutableImage();
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            img.rgba[i] = static_cast<uint8_t>(i / 4 % 100 * 2);
            img.rgba[i + 1] = static_cast<uint8_t>(60 * k);
            img.rgba[i + 2] = static_cast<uint8_t>(i / 400);
            img.rgba[i + 3] = 128;
        }
        pic->touch();
        auto layer = eng::Sprite::createWithPicture(pic);
        layer->setPosition(50, 50);
        scene_->addChild(layer);
    }
    eng::SoftwareTarget target(200, 200);
    eng::Image first, later;
    std::vector<size_t> copies;
    for (int f = 0; f < 5; ++f) {
        target.draw(*engine_);
        copies.push_back(target.drawer()->lastScaledCopies());
        if (f == 0) target.readPixels(first);
        engine_->frame(1.0 / 60);
    }
    target.readPixels(later);
    EXPECT_EQ(copies, (std::vector<size_t>{0, 1, 2, 3, 3}));
    EXPECT_EQ(first.rgba, later.rgba);
}

// A picture with clear margins is drawn only where its samples reach ink, and that changes no
// pixel: beside the same picture with one faint texel in a corner (drawn whole), the frames
// differ only near that corner.
TEST_F(SdlRendererTest, ClearMarginsAreSkippedWithoutChangingAPixel) {
    window(200, 200, 100, 100);
    auto back = eng::Sprite::createWithPicture(quadrants(100, kRed, kBlue, kGreen, kWhite));
    back->setPosition(50, 50);
    scene_->addChild(back);
    auto picture = [](bool marked) {
        auto pic = std::make_shared<eng::Picture>(marked ? "marked" : "margins", 40, 40);
        eng::Image& img = pic->mutableImage();
        for (int y = 10; y < 30; ++y)
            for (int x = 12; x < 31; ++x) {
                uint8_t* p = &img.rgba[static_cast<size_t>(y * 40 + x) * 4];
                p[0] = static_cast<uint8_t>(x * 6), p[1] = static_cast<uint8_t>(y * 6), p[2] = 90;
                p[3] = 200;
            }
        if (marked) img.rgba[3] = 1;
        pic->touch();
        return pic;
    };
    eng::Image frames[2];
    for (int marked = 0; marked < 2; ++marked) {
        auto sprite = eng::Sprite::createWithPicture(picture(marked == 1));
        sprite->setPosition(47.3f, 52.6f);
        sprite->setScale(1.37f, 1.21f);
        scene_->addChild(sprite);
        eng::SoftwareTarget target(200, 200);
        target.draw(*engine_);
        target.readPixels(frames[marked]);
        scene_->removeChild(sprite.get());
    }
    int x0 = 200, y0 = 200, x1 = -1, y1 = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            for (int k = 0; k < 3; ++k)
                if (frames[0].rgba[(y * 200 + x) * 4 + k] !=
                    frames[1].rgba[(y * 200 + x) * 4 + k]) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
    ASSERT_GE(x1, 0) << "the faint texel shows";
    EXPECT_LE(x1 - x0, 4);
    EXPECT_LE(y1 - y0, 4);
}

// While a new scene is held, its large pictures get their pre-scaled copies, so its
// first frame copies them; the pixels are those drawn at once.
TEST_F(SdlRendererTest, AHeldSceneGetsItsCopiesBeforeItsFirstFrame) {
    window(200, 200, 100, 100);
    eng::SoftwareTarget target(200, 200), atOnce(200, 200);
    target.drawer()->waitForNewScenes(5);
    target.draw(*engine_);
    auto back = eng::Sprite::createWithPicture(quadrants(100, kRed, kBlue, kGreen, kWhite));
    back->setPosition(50, 50);
    auto scene = eng::Scene::create();
    scene->addChild(back);
    engine_->director().replaceScene(scene);
    engine_->frame(1.0 / 60);
    target.draw(*engine_);
    EXPECT_TRUE(target.drawer()->lastFrameHeld());
    target.draw(*engine_);
    EXPECT_FALSE(target.drawer()->lastFrameHeld());
    EXPECT_EQ(target.drawer()->lastScaledCopies(), 1u);
    atOnce.draw(*engine_);
    EXPECT_EQ(atOnce.drawer()->lastScaledCopies(), 0u);
    eng::Image held, direct;
    target.readPixels(held);
    atOnce.readPixels(direct);
    EXPECT_EQ(held.rgba, direct.rgba);
}

// The pixman renderer's short cuts draw what the plain way draws: a pre-scaled copy (from the
// second frame that shows a large picture at one place), a one-colour picture filled as a
// rectangle, tinted light added through scratch pixels, and nothing of what an opaque
// full-frame picture hides.
TEST_F(SdlRendererTest, ShortCutsDrawWhatThePlainWayDraws) {
    window(200, 200, 100, 100);
    auto hidden = eng::Sprite::createWithPicture(solid(10, 10, kRed));
    hidden->setPosition(50, 50);
    scene_->addChild(hidden);
    auto back = eng::Sprite::createWithPicture(quadrants(100, kRed, kBlue, kGreen, kWhite));
    back->setPosition(50, 50);
    scene_->addChild(back);
    auto dim = std::make_shared<eng::Picture>("dim", 8, 8);
    for (size_t i = 0; i < dim->mutableImage().rgba.size(); i += 4) {
        uint8_t* p = &dim->mutableImage().rgba[i];
        p[0] = 40, p[1] = 80, p[2] = 200, p[3] = 96;
    }
    dim->touch();
    auto veil = eng::Sprite::createWithPicture(dim);
    veil->setPosition(50, 50);
    veil->setScale(5);
    scene_->addChild(veil);
    auto light = eng::Sprite::createWithPicture(quadrants(8, kWhite, kGreen, kBlue, kRed));
    light->setPosition(30, 70);
    light->setScale(2.5f);
    light->setColor({255, 128, 0});
    light->setOpacity(200);
    scene_->addChild(light);

    eng::SoftwareTarget target(200, 200);
    eng::Image first, later;
    target.draw(*engine_);
    target.readPixels(first);
    EXPECT_EQ(target.drawer()->lastScaledCopies(), 0u);
    target.draw(*engine_);
    target.draw(*engine_);
    target.readPixels(later);
    EXPECT_EQ(target.drawer()->lastScaledCopies(), 1u);
    EXPECT_EQ(target.drawer()->lastQuadCount(), 3u) << "the hidden sprite is not drawn";
    EXPECT_EQ(first.rgba, later.rgba);

    std::vector<eng::DrawQuad> quads;
    eng::collectDrawList(*scene_, quads);
    eng::Image cpu;
    cpu.width = cpu.height = 200;
    cpu.rgba.assign(200 * 200 * 4, 0);
    for (size_t i = 3; i < cpu.rgba.size(); i += 4)
        cpu.rgba[i] = 255;
    eng::rasterize(quads, cpu, eng::SdlRenderer::worldToFrame(engine_->director()));
    // Tinted light, scaled, added over it.
    eng::DrawQuad add;
    add.picture = light->picture().get();
    add.toWorld = eng::AffineTransform::translation(60, 55) * eng::AffineTransform::scaling(4, 4);
    add.w = add.h = 8;
    add.color = {1, 0.5f, 0.25f, 0.75f};
    add.additive = true;
    const eng::AffineTransform toFrame = eng::SdlRenderer::worldToFrame(engine_->director());
    target.drawer()->drawQuads({add}, toFrame, 1);
    eng::rasterize({add}, cpu, toFrame);
    target.readPixels(later);
    for (auto [x, y] : {std::pair{50, 50},
                        {150, 50},
                        {50, 150},
                        {150, 150},
                        {60, 60},
                        {70, 70},
                        {110, 110},
                        {130, 36},
                        {170, 36},
                        {130, 80},
                        {170, 80}})
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(later.rgba[(y * 200 + x) * 4 + k], cpu.rgba[(y * 200 + x) * 4 + k], 6)
                << "channel " << k << " at (" << x << ", " << y << ")";
}

TEST_F(SdlRendererTest, ScreenshotWritesAPngOfTheFrame) {
    window(64, 48, 64, 48);
    auto s = eng::Sprite::createWithPicture(solid(10, 10, kBlue));
    s->setPosition(32, 24);
    scene_->addChild(s);
    std::string file =
        std::string(::testing::TempDir()) + "sdl_shot_" + std::to_string(getpid()) + ".png";
    std::remove(file.c_str());
    ASSERT_TRUE(eng::screenshot(*engine_, file));
    eng::Image back;
    ASSERT_TRUE(eng::decodePng(file, back));
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 48);
    expectNear(back, 32, 24, kBlue, 0);
    expectNear(back, 2, 2, kBlack, 0);
    EXPECT_FALSE(eng::screenshot(*engine_, "/nonexistent-folder/shot.png"));
}

} // namespace

// The SDL frame of real screens agrees with the engine's own CPU rasteriser, which the
// render textures use: same positions, order, mirroring, rotation and colours.
namespace {

struct ScreenCase {
    const char* screen;
    double settle;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.screen << " after " << c.settle << "s";
}

class SdlMatchesCpuTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(SdlMatchesCpuTest, FramesAgree) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const ScreenCase& c = GetParam();
    REQUIRE_BUILT(app::hasScreen(c.screen), c.screen << " is not built");
    HeadlessOptions o;
    o.start = c.screen;
    o.character = 2;
    HeadlessGame g(o);
    g.wait(c.settle);
    eng::Image sdl;
    ASSERT_TRUE(eng::renderFrame(g.engine(), sdl));

    std::vector<eng::DrawQuad> quads;
    eng::collectDrawList(*g.director().sceneToDraw(), quads);
    eng::Image cpu;
    cpu.width = sdl.width;
    cpu.height = sdl.height;
    cpu.rgba.assign(sdl.rgba.size(), 0);
    for (size_t i = 3; i < cpu.rgba.size(); i += 4)
        cpu.rgba[i] = 255;
    eng::rasterize(quads, cpu, eng::SdlRenderer::worldToFrame(g.director()));

    // Edges are sampled a little differently; the bulk must match closely.
    size_t far = 0;
    double sum = 0;
    for (size_t i = 0; i < sdl.rgba.size(); i += 4) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) {
            int d = std::abs(int(sdl.rgba[i + k]) - int(cpu.rgba[i + k]));
            sum += d;
            worst = std::max(worst, d);
        }
        if (worst > 64) ++far;
    }
    size_t pixels = sdl.rgba.size() / 4;
    RecordProperty("mean_difference", std::to_string(sum / (pixels * 3.0)));
    EXPECT_LT(sum / (pixels * 3.0), 2.0);
    EXPECT_LT(static_cast<double>(far) / pixels, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Screens, SdlMatchesCpuTest,
                         ::testing::Values(ScreenCase{"SplashActivity", 0.5},
                                           ScreenCase{"MainScreen", 2.5},
                                           ScreenCase{"Character_Selection", 1.5},
                                           ScreenCase{"PlayArea_1", 2.0}),
                         [](const auto& info) { return std::string(info.param.screen); });

} // namespace
