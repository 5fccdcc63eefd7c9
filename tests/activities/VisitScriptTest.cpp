// tests/scripts/visit.txt plays a child's whole visit through the scripted runner; this
// test runs it and reads what the visit produced from its event stream.

#include "support/ActivitiesSupport.h"
#include "support/ScriptRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path kScript = fs::path(HABITS_SOURCE_DIR) / "tests" / "scripts" / "visit.txt";

// Visits every node of a dumped tree.
void walk(const eng::Json& node, const std::function<void(const eng::Json&)>& fn) {
    fn(node);
    if (const eng::Json* kids = node.find("children"))
        for (const auto& c : kids->items())
            walk(c, fn);
}

struct Visit {
    int status = -1;
    std::string err;
    std::vector<eng::Json> events;

    std::vector<eng::Json> of(const std::string& ev) const {
        std::vector<eng::Json> out;
        for (const auto& e : events)
            if (EventRecorder::kind(e) == ev) out.push_back(e);
        return out;
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& e : of("effect"))
            if (e.find("op")->string() == "play") out.push_back(e.find("file")->string());
        return out;
    }
    bool logged(const std::string& needle) const {
        for (const auto& e : of("log"))
            if (e.find("text")->string().find(needle) != std::string::npos) return true;
        return false;
    }
};

Visit runVisit() {
    Visit v;
    ScriptRun run = runScriptFile(kScript);
    v.status = run.status;
    v.err = run.err;
    std::istringstream lines(run.events);
    for (std::string line; std::getline(lines, line);) {
        bool ok = false;
        eng::Json j = eng::Json::parse(line, &ok);
        if (ok) v.events.push_back(std::move(j));
    }
    return v;
}

TEST(VisitScript, AChildFeedsCharacterTwoTwoDishesAndGetsTheBubble) {
    Visit v = runVisit();
    ASSERT_EQ(v.status, 0) << v.err;

    // The splash comes first, before the start screen replaces it.
    std::vector<std::string> screens;
    for (const auto& e : v.of("scene"))
        if (e.find("name")->string() != "SplashActivity")
            screens.push_back(e.find("name")->string());
    ASSERT_GE(screens.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(screens.begin(), screens.begin() + 3),
              (std::vector<std::string>{"MainScreen", "Character_Selection", "PlayArea_1"}));

    auto fx = v.effects();
    EXPECT_EQ(countOf(fx, "Menu openning.ogg"), 1);
    EXPECT_EQ(countOf(fx, "Hot Dog.ogg"), 1);
    EXPECT_EQ(countOf(fx, "Burger.ogg"), 1);
    // Six audible bites per dish: the first of each is silent.
    EXPECT_EQ(countOf(fx, "Bite.ogg"), 12);
    EXPECT_EQ(countOf(fx, "Belch.ogg"), 1) << "the script's seed must make the character full "
                                              "after two dishes";

    // The last dump shows the bubble popped up at full size.
    auto dumps = v.of("dump");
    ASSERT_FALSE(dumps.empty());
    std::string bubble;
    walk(*dumps.back().find("tree"), [&](const eng::Json& n) {
        const std::string& pic = n.find("picture")->string();
        if (pic.rfind("popup_", 0) == 0 && n.find("scale")->items()[0].number() > 0.5) bubble = pic;
    });
    ASSERT_FALSE(bubble.empty());

    // Tapping it asks for the activity it shows.
    const char* targets[] = {"PlayArea_2Brush", "PlayArea_3Wash", "PlayArea_4Toilet"};
    int kind = bubble[6] - '0';
    ASSERT_GE(kind, 1);
    ASSERT_LE(kind, 3);
    std::string target = targets[kind - 1];
    if (app::hasScreen(target)) {
        EXPECT_EQ(screens.back(), target);
    } else {
        EXPECT_TRUE(v.logged("Screen not available: " + target));
    }
}

} // namespace
