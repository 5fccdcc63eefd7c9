// Every screen's buttons and speech bubbles, as they stand and as they move: none is cut
// by the edge of the screen, and no two overlap.

#include "activities/PlayArea_1.h"
#include "activities/PlayArea_4Toilet.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A button (a menu item, the language button) or a bubble, and the box it has covered.
struct Seen {
    // Goes into the failure text, so it has to tell a reader which button or bubble is at fault.
    std::string name;
    bool bubble = false;
    // In world coordinates as of one frame, so boxes from different parents can be compared
    // directly.
    eng::Rect box;
};

// A search from the end limited to position 0 matches only at the start, so "popup_2.png" is a
// bubble and "my_popup_2.png" is not.
bool isBubble(const std::string& picture) {
    return picture.rfind("popup_", 0) == 0;
}

// The buttons that are pictures the screens test by hand rather than menu items.
bool isButtonPicture(const std::string& picture) {
    // Names are compared whole. A hand-tested button whose picture is not listed here goes
    // unwatched.
    static const char* const kButtons[] = {
        "play_portrait.png", "Main_play.png",    "Main_soundon.png", "Main_soundoff.png",
        "Main_multi.png",    "Book_MENUBTN.png", "Minigame_play.png"};
    return std::any_of(std::begin(kButtons), std::end(kButtons),
                       [&](const char* b) { return picture == b; });
}

// The world box of a node.
eng::Rect worldBox(const eng::Node& n) {
    // The bounding box is in the parent's space, so it is the parent's transform, not the node's
    // own, that carries it to the world. A node with no parent keeps its box as it is.
    eng::Rect r = n.boundingBox();
    if (const eng::Node* p = n.parent()) r = p->nodeToWorldTransform().applyToRect(r);
    return r;
}

// The buttons and bubbles shown now. One parked wholly out of sight is not shown.
void collect(const eng::Node& n, std::vector<Seen>& seen) {
    // Returning here skips the children too, so a hidden node hides its whole subtree.
    if (!n.isVisible()) return;
    std::string name;
    bool bubble = false;
    if (const auto* item = dynamic_cast<const eng::MenuItemImage*>(&n)) {
        if (const auto* img = dynamic_cast<const eng::Sprite*>(item->currentImage()))
            name = img->pictureName();
        if (name.empty()) name = "menu item";
    } else if (const auto* s = dynamic_cast<const eng::Sprite*>(&n)) {
        if (isButtonPicture(s->pictureName())) name = s->pictureName();
        if (isBubble(s->pictureName())) name = s->pictureName(), bubble = true;
    }
    if (!name.empty()) {
        const eng::Rect r = worldBox(n);
        // Only a box wholly outside counts: one starting at x = 1024 is dropped, while one from
        // 1000 to 1100 is kept and later reported as cut.
        const bool outOfSight = r.origin.x >= 1024 || r.origin.y >= 768 ||
                                r.origin.x + r.size.width <= 0 || r.origin.y + r.size.height <= 0;
        // The size test drops nodes scaled down to nothing, such as a bubble that has not popped
        // up yet.
        if (r.size.width > 1 && r.size.height > 1 && !outOfSight)
            seen.push_back(Seen{name, bubble, r});
    }
    // Children are walked even when this node was not collected, since a plain container may hold
    // buttons.
    for (const auto& c : n.children())
        collect(*c, seen);
}

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    // Boxes that merely touch do not count. With one ending at 100, a neighbour starting at 99.6
    // passes (100.1 is not below 100), but one starting at 99.4 overlaps on that axis. Both axes
    // must overlap.
    const float slack = 0.5f;
    return a.origin.x + slack < b.origin.x + b.size.width &&
           b.origin.x + slack < a.origin.x + a.size.width &&
           a.origin.y + slack < b.origin.y + b.size.height &&
           b.origin.y + slack < a.origin.y + a.size.height;
}

} // namespace

TEST(ScreenLayout, NoButtonOrBubbleIsCutByTheEdgeOrOverlapsAnother) {
    struct Case {
        const char* name;
        const char* screen;
        std::function<void(HeadlessGame&)> bringOn; // to the moment looked at
    } cases[] = {
        {"splash", "", [](HeadlessGame& g) { g.wait(2); }},
        {"title", "MainScreen", [](HeadlessGame& g) { g.wait(3); }},
        {"character selection", "Character_Selection", [](HeadlessGame& g) { g.wait(2); }},
        {"kitchen with its bubble", "PlayArea_1",
         [](HeadlessGame& g) {
             g.wait(2);
             if (auto* k = dynamic_cast<PlayArea_1*>(g.screen())) k->Show_Random_Popup();
         }},
        {"bathroom", "PlayArea_2Brush", [](HeadlessGame& g) { g.wait(3); }},
        {"laundry", "PlayArea_3Wash", [](HeadlessGame& g) { g.wait(3); }},
        {"toilet with its bubble", "PlayArea_4Toilet", [](HeadlessGame& g) { g.wait(6); }},
        {"toilet, hand washing asked for", "PlayArea_4Toilet",
         [](HeadlessGame& g) {
             g.wait(6);
             if (auto* t = dynamic_cast<PlayArea_4Toilet*>(g.screen())) t->cal_flush_popup();
             g.wait(6);
         }},
        {"mini-game menu", "PlayArea_5Mini_Main", [](HeadlessGame& g) { g.wait(2); }},
        {"alphabet", "PlayArea_6Mini", [](HeadlessGame& g) { g.wait(2); }},
    };
    for (const Case& c : cases) {
        for (int character = 1; character <= 4; ++character) {
            SCOPED_TRACE(testing::Message() << c.name << ", character " << character);
            HeadlessOptions o;
            o.start = c.screen;
            // Set before the game is built, so that a screen reading it while being made gets this
            // character.
            SelectedCharacter = character;
            HeadlessGame g(o);
            g.frames(1);
            c.bringOn(g);
            // Watch a second and a half, frame by frame: a bubble's pop, a button's breathing.
            std::set<std::string> found;
            // Guards against an empty pass: if no button or bubble ever turned up, there would be
            // nothing to fail on.
            bool any = false;
            for (int f = 0; f < 90; ++f) {
                g.frames(1);
                std::vector<Seen> seen;
                if (eng::Scene* s = g.director().runningScene()) collect(*s, seen);
                any = any || !seen.empty();
                for (size_t i = 0; i < seen.size(); ++i) {
                    const eng::Rect& r = seen[i].box;
                    // Written as a negated "fits inside", so a position that is not a number is
                    // reported as well.
                    if (!(r.origin.x >= -0.5f && r.origin.y >= -0.5f &&
                          r.origin.x + r.size.width <= 1024.5f &&
                          r.origin.y + r.size.height <= 768.5f))
                        found.insert(seen[i].name + " is cut by the edge");
                    // Starting after i compares each pair once and nothing with itself.
                    for (size_t j = i + 1; j < seen.size(); ++j)
                        if (overlap(r, seen[j].box))
                            found.insert(seen[i].name + " overlaps " + seen[j].name);
                }
            }
            EXPECT_TRUE(any);
            // The set holds each message once however many frames repeat it, and these failures do
            // not stop the remaining characters and screens.
            for (const std::string& f : found)
                ADD_FAILURE() << f;
        }
    }
}
