/*
 * Drives the command-line runner inside the test process. run() hands runnerMain() a script as its
 * input stream and collects the exit status, the event output and the error text in an Outcome,
 * which lines() and scenes() then take apart. Three statuses run through the tests: 0 for success,
 * 1 for a step that failed while the script was running, and 2 for a script or option that is
 * refused. The last tests let the seeded monkey play at random, to check that runs repeat exactly,
 * that the screens can be reached and that they survive it.
 */
#include "tools/runner/lib/Runner.h"
#include "tools/runner/lib/Screenshot.h"

#include "app/ScreenFlow.h"
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Outcome {
    // Starts at a value that none of the tests accept as a result.
    int status = -1;
    std::string events, err;
    // Parses the events as one JSON value per line. A bad line is reported as a test failure but
    // still added, so the count matches the output. It does not suit --list-screens, which prints
    // bare names.
    std::vector<eng::Json> lines() const {
        std::vector<eng::Json> out;
        std::istringstream in(events);
        for (std::string l; std::getline(in, l);) {
            bool ok = false;
            out.push_back(eng::Json::parse(l, &ok));
            EXPECT_TRUE(ok) << "not JSON: " << l;
        }
        return out;
    }
};

// The arguments are the options alone, without a program name. Both streams are local, so runs do
// not see each other's text.
Outcome run(const std::string& script, std::vector<std::string> args = {}) {
    Outcome r;
    std::istringstream in(script);
    std::ostringstream out, err;
    r.status = runnerMain(args, in, out, err);
    r.events = out.str();
    r.err = err.str();
    return r;
}

// Gives an empty string when the key is missing, so a comparison simply fails instead of following
// a null pointer.
std::string ev(const eng::Json& j) {
    const eng::Json* e = j.find("ev");
    return e ? e->string() : "";
}

std::string field(const eng::Json& j, const char* key) {
    const eng::Json* v = j.find(key);
    return v && v->isString() ? v->string() : "";
}

// Names in order of appearance; a screen entered twice is listed twice.
std::vector<std::string> scenes(const Outcome& r) {
    std::vector<std::string> s;
    for (const auto& j : r.lines())
        if (ev(j) == "scene") s.push_back(field(j, "name"));
    return s;
}

TEST(RunnerScript, BadLinesExitTwoNamingTheLine) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"wait", "wait SECONDS"},
        {"wait soon", "'soon' is not a number"},
        {"wait -1", "negative"},
        {"frames 2.5", "not a frame count"},
        {"tap 10", "tap X Y"},
        {"tap 10 20 30", "tap X Y"},
        {"down 1 2 x", "not a touch id"},
        {"drag 0 0 10 10", "drag X1 Y1 X2 Y2 SECONDS"},
        {"back now", "takes no arguments"},
        {"host", "host ScaleMyView TEXT"},
        {"host Reboot", "unknown host callback 'Reboot'"},
        {"host AdColonyVideoShown twice", "takes no arguments"},
        {"monkey 10", "monkey N SEED"},
        {"monkey 10 -3", "not a seed"},
        {"expect-screen Nowhere", "no screen is called 'Nowhere'"},
        {"shot", "shot FILE"},
    };
    for (const auto& c : cases) {
        // The bad line is the fourth because the comment and the blank line count too. A valid
        // command stands on either side of it.
        Outcome r = run("# a comment\n\nwait 0.1\n" + std::string(c.line) + "\ndump\n");
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.err.find("script line 4"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_EQ(r.events, "") << "nothing runs when the script is bad: " << c.line;
    }
}

TEST(RunnerScript, AnyWhiteSpaceIsBlankOrSplitsWords) {
    // Lines of vertical tabs, form feeds and the like are blank lines.
    Outcome blank = run("\v\n\f\n \v\t\f\r\nwait\v0.1\n\fback\f\nhost\fScaleMyView\v90\v\n");
    EXPECT_EQ(blank.status, 0) << blank.err;
    EXPECT_NE(blank.events.find(R"("callback":"ScaleMyView","text":"90")"), std::string::npos);
    std::istringstream in("\v\n\ftap\v1\f2\v\n");
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(in, commands, error)) << error;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[0].num, (std::vector<double>{1, 2}));
    // A bad line among them is still the usual script error.
    Outcome bad = run("\v\ntap\v1\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("script line 2: expected 'tap X Y'"), std::string::npos) << bad.err;
}

TEST(RunnerScript, BadOptionsExitTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {"--window", "1024"},   {"--window", "0x768"},
        {"--seed", "-1"},       {"--character", "5"},
        {"--start", "Nowhere"}, {"--fly"},
        {"--script"},           {"--script", "/nonexistent/script.txt"},
    };
    for (const auto& args : bad) {
        // The script itself is valid, so the status of 2 has to come from the options.
        Outcome r = run("wait 0.1\n", args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("runner: "), std::string::npos) << r.err;
    }
}

TEST(RunnerScript, SplashToMainScreenEvents) {
    Outcome r = run("wait 0.5\nexpect-screen SplashActivity\ntap 538 203\nwait 1\n"
                    "expect-screen MainScreen\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    ASSERT_FALSE(lines.empty());
    // Lies below any real time, so the first event passes. Equal times are allowed, since several
    // events may share a frame.
    double last = -1;
    bool music = false, host = false, dump = false;
    for (const auto& j : lines) {
        ASSERT_TRUE(j.find("t") && j.find("t")->isNumber()) << j.dump();
        double t = j.find("t")->number();
        EXPECT_GE(t, last) << j.dump();
        last = t;
        if (ev(j) == "music" && field(j, "op") == "play" && field(j, "file") == "BG_Sound.m4a")
            music = true;
        if (ev(j) == "host") host = true;
        if (ev(j) == "dump") {
            dump = true;
            const eng::Json* tree = j.find("tree");
            // Fatal, because the next lines follow the pointer.
            ASSERT_TRUE(tree && tree->isObject());
            EXPECT_EQ(field(*tree, "type"), "Scene");
            ASSERT_FALSE(tree->find("children")->items().empty());
            EXPECT_EQ(field(tree->find("children")->items()[0], "screen"), "MainScreen");
        }
    }
    EXPECT_TRUE(music && host && dump);
    // The two waits add up to 1.5 s; the margin leaves room for rounding to frames.
    EXPECT_GT(last, 1.4);
    EXPECT_EQ(scenes(r), (std::vector<std::string>{"SplashActivity", "MainScreen"}));
}

TEST(RunnerScript, ExpectScreenMismatchExitsOne) {
    Outcome r = run("wait 0.1\nexpect-screen MainScreen\nwait 1\n");
    // Status 1 and not 2: the script was well formed and failed while running.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("SplashActivity is running"), std::string::npos) << r.err;
}

TEST(RunnerScript, StartAtAnyScreen) {
    Outcome r = run("expect-screen Character_Selection\n", {"--start", "Character_Selection"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto s = scenes(r);
    ASSERT_FALSE(s.empty());
    // Looks at the last scene alone, so scene events before it would not matter.
    EXPECT_EQ(s.back(), "Character_Selection");
}

TEST(RunnerScript, DataDirKeepsTheSettingsInAFile) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("runner-data-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart. Clearing the directory first makes sure that the
    // settings read below were written by this run, even if an earlier process with the same id
    // left files behind.
    std::filesystem::remove_all(dir);
    Outcome r = run("host isAdColonyAdAvailable\nframes 2\n", {"--data-dir", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir / "settings.store");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("b isAdColonyAdAvailable 1"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

TEST(RunnerScript, ShotNeedsAHook) {
    // With no hook installed, a correct shot command is refused with status 2, just like a bad
    // script.
    Outcome r = run("shot out.png\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("screenshots"), std::string::npos) << r.err;

    std::string asked;
    // The hook is a process-wide setting. It reports success by its return value, and false for
    // "fail.png" becomes status 1 below.
    screenshotHook() = [&](eng::Engine&, const std::string& file) {
        asked = file;
        return file != "fail.png";
    };
    // The file name is the rest of the line, so the space in it survives.
    r = run("wait 0.1\nshot frame one.png\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(asked, "frame one.png");
    r = run("shot fail.png\n");
    EXPECT_EQ(r.status, 1);
    // Has to be cleared before the test ends, because the lambda refers to the local `asked` and
    // later tests share the hook.
    screenshotHook() = nullptr;
}

TEST(RunnerMonkey, SameSeedSameEvents) {
    Outcome a = run("monkey 300 7\ndump\n");
    Outcome b = run("monkey 300 7\ndump\n");
    Outcome c = run("monkey 300 8\ndump\n");
    ASSERT_EQ(a.status, 0) << a.err;
    // Compares the entire output, times and final dump included, so any dependence on real time or
    // leftover state from the first run would show.
    EXPECT_EQ(a.events, b.events);
    EXPECT_NE(a.events, c.events);
}

TEST(RunnerMonkey, SurvivesTwoThousandEvents) {
    Outcome r = run("monkey 2000 2024\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    int inputs = 0;
    for (const auto& j : r.lines())
        if (ev(j) == "input") ++inputs;
    // At least one input event for each of the 2000 monkey steps; a step may produce more.
    EXPECT_GE(inputs, 2000);
    EXPECT_GT(scenes(r).size(), 1u) << "the monkey never left the splash";
}

TEST(RunnerScript, ListsTheScreens) {
    // Prints plain names rather than JSON, so the raw text is searched.
    Outcome r = run("", {"--list-screens"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.events.find("SplashActivity\n"), std::string::npos) << r.events;
    EXPECT_NE(r.events.find("PlayArea_1\n"), std::string::npos) << r.events;
}

// The monkey walks each screen's own path (the step its hint shows: the play buttons,
// feeding until the burp, the bubble, each task's carries), so random play from the
// splash gets everywhere.
TEST(RunnerMonkey, FromTheSplashVisitsEveryScreen) {
    // The fixed seed makes the outcome repeatable: a screen is either reached in every run or in
    // none.
    Outcome r = run("monkey 20000 1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> seen = scenes(r);
    // Goes by the registry instead of a written list, so a newly registered screen is covered
    // without touching this test.
    for (const std::string& screen : app::screenNames()) {
        // No screen leads to the physics demo: it is started by name only.
        if (screen == "PhysicsDemo") continue;
        EXPECT_NE(std::find(seen.begin(), seen.end(), screen), seen.end())
            << screen << " never reached";
    }
    EXPECT_EQ(std::find(seen.begin(), seen.end(), "PhysicsDemo"), seen.end());
}

// Random play started on each registered screen, with each character, ends without a
// crash; every screen of the game is registered.
TEST(RunnerMonkey, EveryScreenSurvives) {
    // Written out by hand on purpose of the check below: the loop over the registry would silently
    // skip a screen that had dropped out of it.
    const std::vector<std::string> game = {
        "SplashActivity",  "MainScreen",     "Character_Selection", "PlayArea_1",
        "PlayArea_2Brush", "PlayArea_3Wash", "PlayArea_4Toilet",    "PlayArea_5Mini_Main",
        "PlayArea_6Mini",  "PhysicsDemo"};
    const std::vector<std::string> registered = app::screenNames();
    for (const std::string& screen : game)
        EXPECT_TRUE(app::hasScreen(screen)) << screen << " is not registered";
    for (const std::string& screen : registered) {
        for (int character = 1; character <= 4; ++character) {
            // The character number doubles as the seed, so the four runs on a screen also differ
            // in their play. The leading expect-screen ends the run with status 1 if --start did
            // not lead to that screen.
            Outcome r =
                run("expect-screen " + screen + "\nmonkey 150 " + std::to_string(character) + "\n",
                    {"--start", screen, "--character", std::to_string(character)});
            EXPECT_EQ(r.status, 0) << screen << " " << character << ": " << r.err;
        }
    }
}

} // namespace
