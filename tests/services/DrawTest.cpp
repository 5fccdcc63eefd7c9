/*
 * Checks what the engine draws, down to single pixels, and the lists it builds on the way. Sprites
 * hold a Picture; RenderTexture::visit draws a node into the texture's canvas, while
 * collectDrawList turns a node tree into DrawQuads in paint order and rasterize paints such quads
 * into an Image. World y grows upward but image rows run from the top down, so pixel lookups and
 * hand-made canvas transforms both turn y over. Tests on the Canvas fixture run with an Engine
 * alive; the plain tests at the end work on bare quads and need none.
 */
#include "engine/Draw.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Layer.h"
#include "engine/Particles.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace eng;

namespace {

// A DrawQuad keeps just the raw pointer from get(), so a test that builds quads by hand must hold
// the returned shared pointer until the drawing is done.
PicturePtr solidPicture(const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                        uint8_t a = 255) {
    auto p = std::make_shared<Picture>(name, w, h);
    p->mutableImage() = svc::solidImage(w, h, r, g, b, a);
    p->touch();
    return p;
}

// Pixel at canvas column x, world row y (y up from the bottom).
const uint8_t* at(const Image& img, int x, int worldY) {
    // World row 0 is the last stored row: in a 64 high image, world row 30 is stored row 33. Both
    // x and worldY must lie inside the image.
    int row = img.height - 1 - worldY;
    return &img.rgba[(static_cast<size_t>(row) * img.width + x) * 4];
}

// The default tolerance of 2 per channel leaves room for rounding in blending. EXPECT_NEAR does
// not stop the test, so one wrong pixel reports all its wrong channels.
void expectPixel(const Image& img, int x, int y, std::array<int, 4> want, int tol = 2) {
    const uint8_t* p = at(img, x, y);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(p[c], want[c], tol) << "pixel " << x << "," << y << " channel " << c;
}

// GoogleTest builds a new fixture object for each test, so no engine state passes from one test to
// the next. The engine outlives the nodes a test body makes, since those locals are gone before
// the fixture is.
struct Canvas : ::testing::Test {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(svc::quietServices());
};

} // namespace

TEST_F(Canvas, SolidSpriteCoversExactlyItsRectangle) {
    auto rt = RenderTexture::create(64, 64);
    auto s = Sprite::createWithPicture(solidPicture("red", 16, 16, 255, 0, 0));
    // With the anchor at the bottom left corner, the position is that corner, so the expected
    // pixels follow directly from 20, 30 and the size of 16.
    s->setAnchorPoint({0, 0});
    s->setPosition(20, 30);
    rt->begin();
    rt->visit(*s);
    rt->end();
    const Image& img = rt->canvas()->image();
    // 256 of 4096 pixels are 0.0625. The tolerance is far below one pixel's share, so a single
    // extra or absent pixel fails here.
    EXPECT_NEAR(rt->coverage(), 16.0 * 16 / (64 * 64), 1e-9);
    // The rectangle is half open: 16 columns from 20 are 20 to 35, and 16 rows from 30 are 30 to
    // 45. The first two points are its opposite corners, the next four lie one pixel outside each
    // side.
    expectPixel(img, 20, 30, {255, 0, 0, 255});
    expectPixel(img, 35, 45, {255, 0, 0, 255});
    expectPixel(img, 19, 30, {0, 0, 0, 0});
    expectPixel(img, 36, 30, {0, 0, 0, 0});
    expectPixel(img, 20, 29, {0, 0, 0, 0});
    expectPixel(img, 20, 46, {0, 0, 0, 0});
}

TEST_F(Canvas, ScaledRotatedSpriteCoversItsArea) {
    auto rt = RenderTexture::create(100, 100);
    auto s = Sprite::createWithPicture(solidPicture("blue", 10, 20, 0, 0, 255));
    s->setPosition(50, 50); // centred anchor
    s->setScale(2);
    s->setRotation(90); // 40 wide, 20 high after turning
    rt->begin();
    rt->visit(*s);
    rt->end();
    // 800 of 10000 pixels are 0.08; the slack of 0.01 allows 100 pixels of difference along the
    // edges.
    EXPECT_NEAR(rt->coverage(), 40.0 * 20 / 10000, 0.01);
    const Image& img = rt->canvas()->image();
    // Around (50, 50) the turned sprite spans columns 30 to 69 and rows 40 to 59. Without the turn
    // it would be 20 wide and 40 high: columns 31 and 68 would be empty and row 62 covered, so
    // these points catch a lost rotation.
    expectPixel(img, 31, 50, {0, 0, 255, 255});
    expectPixel(img, 68, 50, {0, 0, 255, 255});
    expectPixel(img, 50, 62, {0, 0, 0, 0});
}

TEST_F(Canvas, NodesAreDrawnWithTheirWorldTransform) {
    auto parent = Node::create();
    parent->setPosition(10, 10);
    auto s = Sprite::createWithPicture(solidPicture("g", 4, 4, 0, 255, 0));
    s->setAnchorPoint({0, 0});
    s->setPosition(5, 5);
    parent->addChild(s);
    auto rt = RenderTexture::create(32, 32);
    rt->begin();
    // The child alone is visited, yet its parent's offset must count: 10 + 5 puts its corner at
    // 15, and column 14 stays empty.
    rt->visit(*s);
    rt->end();
    expectPixel(rt->canvas()->image(), 15, 15, {0, 255, 0, 255});
    expectPixel(rt->canvas()->image(), 14, 15, {0, 0, 0, 0});
}

TEST_F(Canvas, OpacityTintAndAdditiveBlending) {
    auto rt = RenderTexture::create(8, 8);
    rt->clear(1, 1, 1, 1);
    auto s = Sprite::createWithPicture(solidPicture("w", 8, 8, 255, 255, 255));
    s->setAnchorPoint({0, 0});
    s->setColor({255, 0, 0});
    s->setOpacity(128);
    rt->begin();
    rt->visit(*s);
    rt->end();
    // The tint makes the white texels pure red and the opacity is 128/255, about 0.502. Over
    // white, red stays 255, while green and blue keep 255 * (1 - 0.502), about 127.
    expectPixel(rt->canvas()->image(), 3, 3, {255, 127, 127, 255});

    Image canvas = svc::solidImage(4, 4, 0, 0, 0, 255);
    auto half = solidPicture("h", 4, 4, 128, 0, 0);
    DrawQuad q;
    q.picture = half.get();
    q.w = q.h = 4;
    q.additive = true;
    // Maps world y to image row as 4 - y, so the bottom edge y = 0 lands on the lower border of
    // the 4 high canvas.
    AffineTransform flip{1, 0, 0, -1, 0, 4};
    // The same quad twice adds 128 + 128 = 256, which must stop at 255 and not wrap round to 0.
    // Ordinary blending of this opaque picture would leave 128.
    rasterize({q, q}, canvas, flip);
    expectPixel(canvas, 1, 1, {255, 0, 0, 255}, 2);
}

TEST_F(Canvas, PictureRowsAreTopDownAndFlipYTurnsThem) {
    auto pic = std::make_shared<Picture>("two", 2, 2);
    Image& im = pic->mutableImage();
    im = svc::solidImage(2, 2, 0, 0, 255);
    // Byte offsets 0 and 4 are the two pixels of the first stored row. Swapping their red and blue
    // bytes leaves the alpha as solidImage set it.
    for (int c : {0, 1}) { // top row red
        im.rgba[c * 4] = 255;
        im.rgba[c * 4 + 2] = 0;
    }
    for (bool flip : {false, true}) {
        Image canvas = svc::solidImage(2, 2, 0, 0, 0, 0);
        DrawQuad q;
        q.picture = pic.get();
        q.w = q.h = 2;
        q.flipY = flip;
        // Nearest sampling takes one texel for a pixel, so the red and blue rows cannot mix in so
        // small a picture.
        rasterize({q}, canvas, AffineTransform{1, 0, 0, -1, 0, 2}, Sampling::Nearest);
        // World row 1 is the top of the canvas: red there when the picture is drawn as stored,
        // blue when it is flipped.
        expectPixel(canvas, 0, 1,
                    flip ? std::array<int, 4>{0, 0, 255, 255} : std::array<int, 4>{255, 0, 0, 255});
        expectPixel(canvas, 0, 0,
                    flip ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 0, 255, 255});
    }
}

// Prints of a file's picture wait until the canvas is read; drawn then, in order with a
// print that cannot wait (another in-memory picture), they give the very pixels of prints
// drawn one by one. A clear drops what waits, and what waits is bounded.
TEST_F(Canvas, WaitingPrintsGiveThePixelsOfPrintsDrawnAtOnce) {
    svc::ScratchDir dir;
    Image dot = svc::solidImage(9, 9, 255, 255, 255);
    // Alpha falls by 50 for each step away from the centre, counted along x plus y: 255 at (4, 4),
    // 205 one step away, 5 at five steps and 0 from six on. Overlapping half-transparent prints
    // make the result depend on how many are drawn and in what order.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            dot.rgba[(static_cast<size_t>(y) * 9 + x) * 4 + 3] =
                static_cast<uint8_t>(std::max(0, 255 - 50 * (std::abs(x - 4) + std::abs(y - 4))));
    ASSERT_TRUE(writePng(dir.file("dot.png"), dot));
    auto filePic = std::make_shared<Picture>("dot.png", 9, 9, dir.file("dot.png"), false);
    auto brush = Sprite::createWithPicture(filePic);
    brush->setColor({255, 40, 0});
    brush->setScale(1.7f);
    auto block = Sprite::createWithPicture(solidPicture("block", 6, 6, 0, 0, 255, 200));

    auto rt = RenderTexture::create(48, 40);
    // The reference canvas has the render texture's size and starts fully transparent, so the two
    // can be compared byte for byte.
    Image ref;
    ref.width = 48;
    ref.height = 40;
    ref.rgba.assign(48 * 40 * 4, 0);
    const AffineTransform toRef{1, 0, 0, -1, 0, 40};
    // Draws one print both ways from the same sprite state: through visit, which may let it wait,
    // and at once into ref with a list of its own. Anything drawn on rt without this helper would
    // make the two canvases differ.
    auto print = [&](Sprite& s, float x, float y) {
        s.setPosition(x, y);
        rt->visit(s);
        std::vector<DrawQuad> q;
        collectDrawList(s, q);
        rasterize(q, ref, toRef);
    };
    rt->begin();
    // The prints step about 0.73 of a pixel while the scaled brush is 15.3 wide, so neighbours
    // overlap heavily, and the fractional positions bring sampling between texels into play.
    for (int i = 0; i < 60; ++i)
        print(*brush, 4.3f + 0.61f * static_cast<float>(i), 7.7f + 0.4f * static_cast<float>(i));
    EXPECT_EQ(rt->pendingQuads(), 60u);
    // The block's picture has no file behind it, so it cannot wait. The 60 prints before it must
    // be painted first to stay beneath it, which leaves nothing pending.
    print(*block, 20, 20);
    EXPECT_EQ(rt->pendingQuads(), 0u);
    // This row runs left from x = 40.5 to 11.5 at y = 22.25, across the block at (20, 20).
    // Painting it before the block would change the pixels.
    for (int i = 0; i < 30; ++i)
        print(*brush, 40.5f - static_cast<float>(i), 22.25f);
    rt->end();
    // end() does not paint what waits; the image() call in the next check does, hence the zero
    // after it.
    EXPECT_EQ(rt->pendingQuads(), 30u);
    EXPECT_TRUE(rt->canvas()->image().rgba == ref.rgba);
    EXPECT_EQ(rt->pendingQuads(), 0u);

    print(*brush, 10, 10);
    rt->clear(0, 0, 0, 0);
    EXPECT_EQ(rt->pendingQuads(), 0u);
    // Zero coverage after the clear shows that the dropped print is not painted later either. ref
    // received that print too, but is not compared again.
    EXPECT_EQ(rt->coverage(), 0);

    for (int i = 0; i < 20000; ++i)
        rt->visit(*brush);
    // A count below the number of visits means some prints were painted along the way. The limit
    // itself is not fixed here, so it can change as long as it stays under 20000.
    EXPECT_LT(rt->pendingQuads(), 20000u);
    EXPECT_GT(rt->coverage(), 0);
}

TEST_F(Canvas, DrawListOrderVisibilityAndParticles) {
    auto root = Node::create();
    auto a = Sprite::createWithPicture(solidPicture("a", 2, 2, 1, 1, 1));
    auto b = Sprite::createWithPicture(solidPicture("b", 2, 2, 1, 1, 1));
    auto behind = Sprite::createWithPicture(solidPicture("behind", 2, 2, 1, 1, 1));
    auto hidden = Sprite::createWithPicture(solidPicture("hidden", 2, 2, 1, 1, 1));
    // b is added before a but has the higher z, so the expected order can come from z alone and
    // not from the order of adding.
    root->addChild(b, 2);
    root->addChild(a, 1);
    a->addChild(behind, -1);
    a->addChild(hidden);
    hidden->setVisible(false);
    ParticleConfig c;
    // In the 0.1 s step below, a rate of 1000 per second asks for 100 particles, and the maximum
    // cuts that to 3. A life of 10 s keeps them from expiring within the step.
    c.maxParticles = 3;
    c.emissionRate = 1000;
    c.life = 10;
    auto ps = ParticleSystem::createWithConfig(c, "p");
    ps->setPosition(40, 50);
    root->addChild(ps, 3);
    ps->updateParticles(0.1f);
    ASSERT_EQ(ps->particleCount(), 3u);

    std::vector<DrawQuad> quads;
    collectDrawList(*root, quads);
    // A child with negative z comes before its parent and the hidden one is left out: behind, a,
    // b, then three particles. ASSERT stops the test here because the lines below index into the
    // list.
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[0].picture->name(), "behind");
    EXPECT_EQ(quads[1].picture->name(), "a");
    EXPECT_EQ(quads[2].picture->name(), "b");
    EXPECT_EQ(quads[3].picture, nullptr); // untextured particles
    // A quad's local origin is its corner, so its middle is (w/2, h/2). The root is not moved, so
    // the particle's centre in the world is the system's own position.
    Vec2 centre = quads[3].toWorld.apply({quads[3].w / 2, quads[3].h / 2});
    EXPECT_NEAR(centre.x, 40, 1e-3);
    EXPECT_NEAR(centre.y, 50, 1e-3);
}

TEST_F(Canvas, DumpRoundsToThreeDecimals) {
    auto layer = Layer::create();
    layer->setScreenName("MainScreen");
    auto s = Sprite::createWithPicture(solidPicture("pic.png", 10, 10, 0, 0, 0));
    s->setPosition(1.23456f, -0.0001f);
    s->setTag(5);
    layer->addChild(s, 4);
    Json d = dumpTree(*layer);
    EXPECT_EQ(d.find("screen")->string(), "MainScreen");
    const Json& child = d.find("children")->items().at(0);
    EXPECT_EQ(child.find("type")->string(), "Sprite");
    EXPECT_EQ(child.find("picture")->string(), "pic.png");
    // 1.23456 rounds up to 1.235, and -0.0001 must come out as a plain 0 without a minus sign.
    EXPECT_EQ(child.find("pos")->dump(), "[1.235,0]");
    EXPECT_EQ(child.find("z")->number(), 4);
    EXPECT_EQ(child.find("tag")->number(), 5);
    // The 10 by 10 sprite is centred on its position, so its corner is 5 less on each axis:
    // 1.23456 - 5 = -3.76544, rounded to -3.765.
    EXPECT_EQ(child.find("bbox")->dump(), "[-3.765,-5,10,10]");
    // A key that does not apply is absent, and find gives a null pointer for it; the plain sprite
    // has no screen name.
    EXPECT_EQ(child.find("screen"), nullptr);
    EXPECT_TRUE(child.find("visible")->boolean());
}

TEST_F(Canvas, DumpShowsWhatIsHiddenAndEachBoxAsXYWidthHeight) {
    auto layer = Layer::create();
    auto tall = Sprite::createWithPicture(solidPicture("tall.png", 10, 20, 0, 0, 0));
    tall->setPosition(100, 100);
    tall->setVisible(false);
    layer->addChild(tall);
    const Json d = dumpTree(*layer);
    const Json& child = d.find("children")->items().at(0);
    EXPECT_FALSE(child.find("visible")->boolean());
    // Centre (100, 100) less half of 10 by 20 gives the corner (95, 90). The unequal sides show a
    // swap of width and height, and a box given as two corners would end in 105,110.
    EXPECT_EQ(child.find("bbox")->dump(), "[95,90,10,20]");
}

// What an opaque picture covering the whole area hides is not drawn: the last quad that
// covers it upright, opaque and at full opacity, and nothing else.
TEST(FirstUnhidden, OnlyAnOpaqueUprightQuadOverTheWholeAreaHides) {
    auto opaque = solidPicture("opaque", 4, 4, 10, 20, 30);
    auto seeThrough = solidPicture("glass", 4, 4, 10, 20, 30, 254);
    // Opacity is the caller's answer, given here by address: just this one picture counts as
    // opaque, whatever the pixels of another hold.
    auto isOpaque = [&](const Picture& p) { return &p == opaque.get(); };
    auto quad = [](const PicturePtr& p, float size,
                   AffineTransform t = AffineTransform::identity()) {
        DrawQuad q;
        q.picture = p.get();
        q.w = q.h = size;
        q.toWorld = t;
        return q;
    };
    struct Case {
        const char* what;
        DrawQuad top;
        // Index of the first quad that still has to be drawn; the ones before it are hidden.
        size_t want;
    };
    DrawQuad faint = quad(opaque, 100), added = quad(opaque, 100);
    faint.color.a = 0.99f;
    added.additive = true;
    // The base list already hides index 0 behind the opaque quad at index 1. A top quad that hides
    // everything gives 2, and one that fails any condition leaves 1. The larger case spans -20 to
    // 120, so it covers 0 to 100 without matching its edges.
    const Case cases[] = {
        {"opaque, covering", quad(opaque, 100), 2},
        {"opaque, larger than the area", quad(opaque, 140, AffineTransform::translation(-20, -20)),
         2},
        {"opaque, short of the area", quad(opaque, 99), 1},
        {"transparent texels", quad(seeThrough, 100), 1},
        {"not fully opaque", faint, 1},
        {"added", added, 1},
        {"turned", quad(opaque, 200, AffineTransform::rotation(10)), 1},
    };
    for (const Case& c : cases) {
        // Under the case's quad: a small picture, then an opaque one covering the area.
        std::vector<DrawQuad> quads = {quad(seeThrough, 10), quad(opaque, 100), c.top};
        EXPECT_EQ(firstUnhidden(quads, AffineTransform::identity(), 0, 0, 100, 100, isOpaque),
                  c.want)
            << c.what;
    }
    // With nothing that hides, drawing starts at index 0.
    EXPECT_EQ(firstUnhidden({quad(seeThrough, 100)}, AffineTransform::identity(), 0, 0, 100, 100,
                            isOpaque),
              0u);
}

// Part of a quad: each corner is the point of the whole quad that shows its texture
// coordinates, flipped or not, and the whole range gives the whole quad.
TEST(QuadCorners, APartOfTheQuadIsWhereItsTextureCoordinatesAre) {
    // The turn and the uneven scale make mixed-up axes show as a wrong position.
    const AffineTransform m = AffineTransform::translation(30, 40) * AffineTransform::rotation(20) *
                              AffineTransform::scaling(1.5f, 0.8f);
    for (bool flip : {false, true}) {
        DrawQuad q;
        q.w = 80;
        q.h = 50;
        q.flipY = flip;
        const auto whole = quadCorners(q, m);
        const auto same = quadCorners(q, m, 0, 0, 1, 1);
        const auto part = quadCorners(q, m, 0.25f, 0.1f, 0.75f, 0.6f);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(same[i].u, whole[i].u);
            EXPECT_EQ(same[i].v, whole[i].v);
            EXPECT_NEAR(same[i].position.x, whole[i].position.x, 1e-4);
            EXPECT_NEAR(same[i].position.y, whole[i].position.y, 1e-4);
            // Where the whole quad shows (u, v): local x = u w, local y from the bottom row.
            const float u = part[i].u, v = part[i].v;
            // For corner 0, u = 0.25 gives local x = 20. Unflipped, v = 0.6 gives y = 0.4 * 50 =
            // 20; flipped, v = 0.1 gives y = 5. This local variable hides the pixel helper of the
            // same name.
            const Vec2 at = m.apply({u * q.w, flip ? v * q.h : (1 - v) * q.h});
            EXPECT_NEAR(part[i].position.x, at.x, 1e-3) << "corner " << i << " flip " << flip;
            EXPECT_NEAR(part[i].position.y, at.y, 1e-3) << "corner " << i << " flip " << flip;
            // Exact comparison is meant: the corners must carry the given coordinates unchanged.
            EXPECT_TRUE(u == 0.25f || u == 0.75f);
            EXPECT_TRUE(v == 0.1f || v == 0.6f);
        }
        // The same winding as the whole quad: bottom-left, bottom-right, top-right, top-left.
        EXPECT_EQ(part[0].u, 0.25f);
        EXPECT_EQ(part[1].u, 0.75f);
        EXPECT_EQ(part[0].v, part[1].v);
        EXPECT_EQ(part[2].v, part[3].v);
        // Unflipped, v grows downward, so the bottom edge has the larger v; flipped, it has the
        // smaller.
        EXPECT_EQ(part[0].v, flip ? 0.1f : 0.6f);
    }
}
