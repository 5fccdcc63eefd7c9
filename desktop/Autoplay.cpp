/*
 * Plays the game by itself with fixed engine steps and synthetic touches, saving screenshots on
 * the way and then a contact sheet of them. A driver object steps the engine, finds things to tap
 * by their picture name in the scene tree, and fills a report with the screens met, the shots
 * written and the steps skipped. The scripted tour goes on when a step fails: it notes the reason,
 * and can switch straight to the screen it expected. Its waits count engine time, not wall time,
 * so the order of taps, waits and shots is what catches each moment. A separate walk shows each
 * built screen in turn without touches or shots.
 */
#include "desktop/Autoplay.h"

#include "app/ScreenFlow.h"
#include "engine/sdl/SdlRenderer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace desktop {

namespace {

// Every screen of the game, in the order a child meets them.
const char* const kScreens[] = {
    "SplashActivity",   "MainScreen",          "Character_Selection",
    "PlayArea_1",       "PlayArea_2Brush",     "PlayArea_3Wash",
    "PlayArea_4Toilet", "PlayArea_5Mini_Main", "PlayArea_6Mini",
};

// Makes each prefix in turn, parents first: "a/b" makes "a" at the slash and "a/b" at the end of
// the string. A folder that already exists is accepted, so a second run can use the same one.
bool makeDirs(const std::string& path) {
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // A leading or lone slash leaves part empty, and there is nothing to make yet.
            if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) part += path[i];
    }
    return true;
}

// Looks at the scene's direct children only and takes the first that has a screen name. Empty
// means no running scene or no named child, and callers read that as being on no known screen.
std::string screenOf(eng::Director& d) {
    eng::Scene* scene = d.runningScene();
    if (!scene) return {};
    for (const auto& c : scene->children())
        if (!c->screenName().empty()) return c->screenName();
    return {};
}

// First visible node showing `picture`, depth first in draw order.
eng::Node* findPicture(eng::Node& n, const std::string& picture) {
    for (const auto& c : n.children()) {
        // A hidden node hides its whole subtree, so its children are not searched.
        if (!c->isVisible()) continue;
        // A node scaled to zero does not count as shown, which matters for things that grow into
        // view; its children are still searched below.
        if (c->pictureName() == picture && c->scaleX() != 0 && c->scaleY() != 0) return c.get();
        if (eng::Node* hit = findPicture(*c, picture)) return hit;
    }
    return nullptr;
}

// Plays the part of the player: it holds the engine and the report by reference, so both must
// outlive it. Whatever steps time goes through frames(), so no screen change between two steps is
// missed.
class Driver {
  public:
    // The drawing surface takes its size from the director's frame size once, rounded to whole
    // pixels, and is reused for all shots.
    Driver(eng::Engine& e, std::string dir, AutoplayReport& r)
        : e_(e), dir_(std::move(dir)), r_(r),
          target_(static_cast<int>(std::lround(e.director().frameSize().width)),
                  static_cast<int>(std::lround(e.director().frameSize().height))) {}

    eng::Director& d() { return e_.director(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            e_.frame(d().frameInterval());
            noteScreen();
        }
    }
    void wait(double s) {
        // The small slack keeps a quotient a hair above a whole number from costing an extra
        // frame: 30.0000001 gives 30, not 31. At least one frame is run, even for a wait of 0.
        frames(std::max(1, static_cast<int>(std::ceil(s / d().frameInterval() - 1e-6))));
    }

    void noteScreen() {
        std::string s = screenOf(d());
        // Only a change from the last entry is recorded, so a screen that stays is listed once,
        // while going A, B, A gives three entries.
        if (!s.empty() && (r_.screens.empty() || r_.screens.back() != s)) {
            r_.screens.push_back(s);
            eng::logf("autoplay: t=%.2f screen %s", e_.time(), s.c_str());
        }
    }

    // Draws the present state without stepping time. The number comes from the shots already
    // written, so a failed shot leaves no gap: the next one takes its number.
    void shot(const std::string& label) {
        char name[256];
        std::snprintf(name, sizeof name, "%s/%02zu_%s.png", dir_.c_str(), r_.shots.size() + 1,
                      label.c_str());
        if (!target_.draw(e_)) return;
        std::string error;
        if (!eng::writePng(name, target_.rgbaInPlace(), &error)) {
            eng::logf("autoplay: cannot write %s: %s", name, error.c_str());
            return;
        }
        r_.shots.emplace_back(name);
        eng::logf("autoplay: t=%.2f shot %s", e_.time(), name);
    }

    // The director takes view points, so the world point is converted first. A frame runs between
    // press and release so that the game sees the finger down before it lifts.
    void touch(eng::Vec2 world) {
        eng::Vec2 v = d().worldToView(world);
        eng::ViewTouch t{0, v.x, v.y};
        d().touchesBegan({&t, 1});
        frames(1);
        d().touchesEnded({&t, 1});
        frames(1);
    }

    // Taps the first of `pictures` shown; false (noted) if none is.
    bool tap(std::initializer_list<const char*> pictures) {
        eng::Scene* scene = d().runningScene();
        for (const char* p : pictures) {
            eng::Node* n = scene ? findPicture(*scene, p) : nullptr;
            if (!n) continue;
            eng::Size s = n->contentSize();
            // The middle of the node in its own coordinates, so a 100 by 40 picture is touched at
            // (50, 20) before conversion to world space.
            eng::Vec2 w = n->convertToWorldSpace({s.width / 2, s.height / 2});
            eng::logf("autoplay: t=%.2f tap %s at (%.0f, %.0f)", e_.time(), p, w.x, w.y);
            touch(w);
            return true;
        }
        // The note names only the first alternative, so the list must not be empty.
        skip(std::string("no ") + *pictures.begin() + " on " + screenOf(d()));
        return false;
    }

    // A finger drawn from `a` to `b` (world points) over `seconds`, one move per frame.
    void drag(eng::Vec2 a, eng::Vec2 b, double seconds) {
        eng::logf("autoplay: t=%.2f drag (%.0f, %.0f) to (%.0f, %.0f)", e_.time(), a.x, a.y, b.x,
                  b.y);
        // Point at fraction k of the way, 0 at a and 1 at b, converted to view coordinates afresh
        // each time.
        auto at = [&](float k) {
            eng::Vec2 v = d().worldToView({a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
            return eng::ViewTouch{0, v.x, v.y};
        };
        eng::ViewTouch t = at(0);
        d().touchesBegan({&t, 1});
        int n = std::max(1, static_cast<int>(std::ceil(seconds / d().frameInterval())));
        for (int i = 1; i <= n; ++i) {
            frames(1);
            // Dividing by n makes the last move land at k = 1, so the finger is lifted at b.
            t = at(static_cast<float>(i) / static_cast<float>(n));
            d().touchesMoved({&t, 1});
        }
        d().touchesEnded({&t, 1});
        frames(1);
    }

    // Waits up to `timeout` for the hint hand to show (it grows from nothing), then
    // `after` seconds more, so a shot catches it on its way.
    void waitForHint(double timeout, double after) {
        double until = e_.time() + timeout;
        for (;;) {
            eng::Scene* scene = d().runningScene();
            // Looking comes before the deadline check, so even a timeout of 0 looks once. On a
            // timeout the wait for `after` is left out and the caller carries on.
            if (scene && findPicture(*scene, "Kitchen_HAND.png")) break;
            if (e_.time() >= until) {
                skip("no hint hand on " + screenOf(d()));
                return;
            }
            frames(1);
        }
        wait(after);
    }

    void back() {
        eng::logf("autoplay: t=%.2f back key", e_.time());
        d().backKey();
        frames(1);
    }

    // Waits up to `timeout` for `screen`; if it does not come, switches to it directly
    // (when it exists) so the rest of the tour still runs. False if it is not built.
    bool reach(const std::string& screen, double timeout) {
        if (!app::hasScreen(screen)) {
            skip(screen + " is not built");
            return false;
        }
        double until = e_.time() + timeout;
        // The screen counts as reached only once its transition has ended too. With a timeout of 0
        // this loop does not run, and unless the screen is already there the switch below happens
        // at once.
        while (e_.time() < until && (screenOf(d()) != screen || d().isInTransition()))
            frames(1);
        if (screenOf(d()) == screen && !d().isInTransition()) return true;
        eng::logf("autoplay: %s did not come by touch; switching to it directly", screen.c_str());
        app::changeScreen(screen);
        frames(1);
        // This wait lasts as long as the transition does; `timeout` does not limit it.
        while (d().isInTransition())
            frames(1);
        return screenOf(d()) == screen;
    }

    // Records a step that could not be done; it does not stop the tour.
    void skip(const std::string& why) {
        eng::logf("autoplay: skipped: %s", why.c_str());
        r_.skipped.push_back(why);
    }

  private:
    eng::Engine& e_;
    std::string dir_;
    AutoplayReport& r_;
    eng::SoftwareTarget target_;
};

void tour(Driver& g) {
    g.frames(1);
    g.wait(1.0);
    g.shot("splash");

    // If the tap finds nothing, reach() is not called and the main screen is left out; the reach()
    // for character selection below then brings the tour back on course.
    if (g.tap({"play_portrait.png"}) && g.reach("MainScreen", 1.0)) {
        g.wait(0.5);
        g.shot("main_screen_opening");
        g.wait(2.0);
        g.shot("main_screen");
        if (g.tap({"Main_multi.png"})) {
            g.wait(1.0);
            g.shot("language_popup");
            g.back();
            g.wait(0.3);
            g.shot("language_popup_closed");
        }
        // The result is not needed: the next reach() switches screens itself if this tap did not.
        g.tap({"Main_play.png"});
    }

    if (g.reach("Character_Selection", 2.0)) {
        g.wait(1.5);
        g.shot("character_selection");
        // Either picture will do; the first one found in this order is tapped.
        g.tap({"Char_Sel_CHaracter1_1.png", "Char_Sel_CHaracter1_2.png"});
        g.wait(0.3);
        g.shot("character_chosen");
    }

    if (g.reach("PlayArea_1", 3.0)) {
        g.wait(1.5);
        g.shot("kitchen");
        g.wait(2.0);
        g.shot("kitchen_later");
        if (g.tap({"Book_MENUBTN.png"})) {
            g.wait(1.5);
            g.shot("menu_book");
            // One dish, the book closed, then a quiet wait: the hand shows the dish's way
            // to the mouth.
            if (g.tap({"Thumb_1.png"})) {
                g.wait(1.0);
                g.tap({"MenuBook_btn_close.png"});
                g.wait(3.9);
                // After 3.9 s of quiet this polls for up to 1 s more, then lets the hand move for
                // 0.6 s before the shot.
                g.waitForHint(1.0, 0.6);
                g.shot("kitchen_dish_hint");
            }
        }
    }

    const std::pair<const char*, const char*> areas[] = {
        {"PlayArea_2Brush", "tooth_brushing"},
        {"PlayArea_3Wash", "laundry"},
        {"PlayArea_4Toilet", "toilet"},
    };
    for (auto [screen, label] : areas) {
        // Checked here because changeScreen() below runs before reach() makes the same check.
        if (!app::hasScreen(screen)) {
            g.skip(std::string(screen) + " is not built");
            continue;
        }
        // The kitchen's suggestion comes only after feeding; go to each area directly.
        app::changeScreen(screen, eng::Transition::fade(0.5));
        // The 0.5 s fade fits within the 1.5 s allowed, so a second, direct switch is normally not
        // needed.
        if (!g.reach(screen, 1.5)) continue;
        g.wait(1.5);
        g.shot(label);
        g.wait(2.5);
        g.shot(std::string(label) + "_later");
        if (std::string(screen) == "PlayArea_2Brush") {
            // The brush taken and let go before the teeth are clean: the hand comes back.
            g.drag({162, 101}, {400, 300}, 0.3);
            g.waitForHint(1.0, 0.5);
            g.shot("tooth_brushing_hint_again");
        } else if (std::string(screen) == "PlayArea_4Toilet") {
            // The bubble pops up at 6 s and the hand presses it; seated, the hand shows the
            // paper's way from the roll to the wipe.
            g.wait(1.5);
            // By now 1.5 + 2.5 + 1.5 = 5.5 s have passed since the screen was reached, so polling
            // spans about 5.5 to 7.5 s, around the bubble's 6 s.
            g.waitForHint(2.0, 0.6);
            g.shot("toilet_bubble_hint");
            if (g.tap({"popup_3.png"})) {
                g.wait(4.9);
                g.waitForHint(1.0, 0.7);
                g.shot("toilet_paper_hint");
            }
        }
    }

    if (app::hasScreen("PlayArea_5Mini_Main")) {
        // The timeout of 0 goes straight back to the kitchen, since no touch before this leads
        // there.
        if (app::hasScreen("PlayArea_1") && g.reach("PlayArea_1", 0)) {
            g.wait(1.0);
            g.tap({"Mini_button.png"});
        }
        if (g.reach("PlayArea_5Mini_Main", 1.5)) {
            g.wait(1.0);
            g.shot("minigame_menu");
            g.tap({"Minigame_play.png"});
        }
    } else {
        g.skip("PlayArea_5Mini_Main is not built");
    }
    // Outside the block above, so the letter screen is toured even when the minigame menu is not
    // built.
    if (g.reach("PlayArea_6Mini", 2.0)) {
        g.wait(1.5);
        g.shot("alphabet");
        // A stroke down the letter's left side, as a child's first try.
        g.drag({300, 560}, {260, 220}, 1.0);
        g.wait(0.5);
        g.shot("alphabet_traced");
        g.back();
        if (g.reach("Character_Selection", 1.5)) {
            g.wait(1.0);
            g.shot("back_to_character_selection");
        }
    }
}

} // namespace

// Returns an empty report if the folder cannot be made. The contact sheet's path is set only when
// the sheet was written.
AutoplayReport autoplay(eng::Engine& engine, const std::string& dir) {
    AutoplayReport r;
    if (!makeDirs(dir)) {
        eng::logf("autoplay: cannot make the folder %s", dir.c_str());
        return r;
    }
    Driver g(engine, dir, r);
    tour(g);
    std::string sheet = dir + "/contact_sheet.png";
    if (writeContactSheet(r.shots, sheet)) r.contactSheet = sheet;
    // The peak is not reset here, so it can include pictures decoded before the tour began.
    eng::logf("autoplay: decoded pictures held at most %.1f MB at once",
              static_cast<double>(eng::Picture::peakDecodedBytes()) / 1e6);
    eng::logf("autoplay: %zu screenshots, %zu screens, %zu steps skipped%s%s", r.shots.size(),
              r.screens.size(), r.skipped.size(), r.contactSheet.empty() ? "" : ", contact sheet ",
              r.contactSheet.c_str());
    return r;
}

// Reads the saved files back, shrinks each to the same width and lays them out row by row. Files
// that cannot be decoded are logged and left out; the result is false only if none remain or the
// sheet cannot be written. `columns` must be at least 1, because the row count divides by it.
bool writeContactSheet(const std::vector<std::string>& pngs, const std::string& out, int columns,
                       int thumbWidth) {
    std::vector<eng::Image> thumbs;
    int thumbHeight = 0;
    for (const std::string& file : pngs) {
        eng::Image img;
        std::string error;
        if (!eng::decodePng(file, img, &error) || img.width <= 0 || img.height <= 0) {
            eng::logf("contact sheet: skipping %s: %s", file.c_str(), error.c_str());
            continue;
        }
        // Keeps the proportions: 1024x768 at a width of 256 gives a height of 192. A very wide
        // picture still gets one row.
        int th = std::max(1, static_cast<int>(std::lround(static_cast<double>(img.height) *
                                                          thumbWidth / img.width)));
        eng::Image t;
        t.width = thumbWidth;
        t.height = th;
        t.rgba.resize(static_cast<size_t>(thumbWidth) * th * 4);
        // Box filter: each thumbnail pixel averages the source pixels it covers.
        for (int y = 0; y < th; ++y) {
            // With 768 rows shrunk to 192, row 0 averages source rows 0 to 3. The range holds at
            // least one row, so a picture smaller than its thumbnail repeats pixels and n is never
            // 0.
            int sy0 = y * img.height / th, sy1 = std::max(sy0 + 1, (y + 1) * img.height / th);
            for (int x = 0; x < thumbWidth; ++x) {
                int sx0 = x * img.width / thumbWidth;
                int sx1 = std::max(sx0 + 1, (x + 1) * img.width / thumbWidth);
                unsigned sum[4] = {0, 0, 0, 0}, n = 0;
                for (int sy = sy0; sy < sy1; ++sy)
                    for (int sx = sx0; sx < sx1; ++sx, ++n)
                        for (int k = 0; k < 4; ++k)
                            sum[k] += img.rgba[(static_cast<size_t>(sy) * img.width + sx) * 4 + k];
                for (int k = 0; k < 4; ++k)
                    t.rgba[(static_cast<size_t>(y) * thumbWidth + x) * 4 + k] =
                        static_cast<uint8_t>(sum[k] / n);
            }
        }
        // The tallest thumbnail sets the height of all rows, so pictures of different proportions
        // do not overlap.
        thumbHeight = std::max(thumbHeight, th);
        thumbs.push_back(std::move(t));
    }
    if (thumbs.empty()) {
        eng::logf("contact sheet: no screenshots to put on %s", out.c_str());
        return false;
    }
    const int gap = 8;
    // Fewer pictures than columns make a narrower sheet. Rows round up: 10 pictures in 4 columns
    // give 13 / 4 = 3 rows.
    int cols = std::min<int>(columns, static_cast<int>(thumbs.size()));
    int rows = (static_cast<int>(thumbs.size()) + cols - 1) / cols;
    eng::Image sheet;
    // One gap before the first column and one after each: 4 columns of 256 give 8 + 4 * 264 = 1064
    // pixels.
    sheet.width = gap + cols * (thumbWidth + gap);
    sheet.height = gap + rows * (thumbHeight + gap);
    sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    // Opaque dark grey, which stays visible in the gaps, below shorter thumbnails and in unused
    // cells.
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 48;
        sheet.rgba[i + 3] = 255;
    }
    for (size_t i = 0; i < thumbs.size(); ++i) {
        // Picture 5 in 4 columns goes to column 1, row 1, both counted from 0.
        int ox = gap + static_cast<int>(i % cols) * (thumbWidth + gap);
        int oy = gap + static_cast<int>(i / cols) * (thumbHeight + gap);
        const eng::Image& t = thumbs[i];
        // Rows are copied one at a time because the sheet is wider than the thumbnail. Pixels
        // replace the background, alpha included, with no blending.
        for (int y = 0; y < t.height; ++y)
            std::copy_n(&t.rgba[static_cast<size_t>(y) * t.width * 4], t.width * 4,
                        &sheet.rgba[(static_cast<size_t>(oy + y) * sheet.width + ox) * 4]);
    }
    std::string error;
    if (!eng::writePng(out, sheet, &error)) {
        eng::logf("contact sheet: cannot write %s: %s", out.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Returns how many screens were switched to; those not built are passed over. Each gets the same
// number of frames, at least one, and any transition runs within them.
int visitAllScreens(eng::Engine& engine, double secondsEach) {
    int visited = 0;
    eng::Director& d = engine.director();
    int n = std::max(1, static_cast<int>(std::ceil(secondsEach / d.frameInterval() - 1e-6)));
    for (const char* screen : kScreens) {
        if (!app::hasScreen(screen)) continue;
        app::changeScreen(screen);
        for (int i = 0; i < n; ++i)
            engine.frame(d.frameInterval());
        ++visited;
    }
    return visited;
}

} // namespace desktop
