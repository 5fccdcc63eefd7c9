// The scripts in tests/scripts/ are documentation and tests at once: each must run to its
// end (every expect-screen holds). A line "# options: ..." gives the runner options.

#include "support/Required.h"
#include "support/ScriptRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> scripts() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(HABITS_SOURCE_DIR) / "tests" / "scripts"))
        if (e.path().extension() == ".txt") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The line number of the last command of `script` that acts on the game (a touch, a key,
// a lifecycle change, a host callback, the monkey) and of the last expect-screen; 0 for
// none.
struct Checked {
    int lastInput = 0, lastExpect = 0;
};
Checked checkedLines(const fs::path& script) {
    static const char* const kInputs[] = {"tap",          "down", "move",       "up",
                                          "drag",         "back", "background", "foreground",
                                          "lost-context", "host", "monkey"};
    Checked c;
    std::ifstream in(script);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        std::string word = line.substr(0, line.find(' '));
        if (word == "expect-screen") c.lastExpect = n;
        for (const char* input : kInputs)
            if (word == input) c.lastInput = n;
    }
    return c;
}

TEST(RunnerScripts, EveryScriptRunsToItsEnd) {
    auto all = scripts();
    ASSERT_FALSE(all.empty());
    for (const auto& path : all) {
        ScriptRun run = runScriptFile(path);
        EXPECT_EQ(run.status, 0) << path.filename() << ": " << run.err;
        EXPECT_FALSE(run.events.empty()) << path.filename();
        EXPECT_EQ(run.events.find("Screen not available"), std::string::npos) << path.filename();
    }
}

// A script stands as a test only with an expectation: where its play ends is checked.
TEST(RunnerScripts, EveryScriptChecksWhereItsPlayEnds) {
    for (const auto& path : scripts()) {
        Checked c = checkedLines(path);
        EXPECT_GT(c.lastExpect, c.lastInput)
            << path.filename() << ": no expect-screen after line " << c.lastInput;
    }
}

// The program itself: files in and out, exit status.
TEST(RunnerProgram, WritesTheEventsFileAndReportsStatus) {
    fs::path runner = fs::path(HABITS_BINARY_DIR) / "runner";
    REQUIRE_BUILT(fs::exists(runner), "runner not built");
    fs::path dir = fs::temp_directory_path() / ("runner-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "good.txt")
            << "wait 0.2\ntap 538 203\nframes 2\nexpect-screen MainScreen\n";
        std::ofstream(dir / "bad.txt") << "wait 0.2\nfly away\n";
    }
    auto status = [&](const std::string& args) {
        std::string cmd = std::string(HABITS_RUNNER_LAUNCHER " ") + runner.string() + " " + args +
                          " 2>" + (dir / "err.txt").string();
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    EXPECT_EQ(status("--script " + (dir / "good.txt").string() + " --events " +
                     (dir / "events.jsonl").string() + " --data-dir " + (dir / "data").string()),
              0);
    std::ifstream events(dir / "events.jsonl");
    std::string first;
    ASSERT_TRUE(std::getline(events, first));
    EXPECT_EQ(first.rfind("{\"t\":", 0), 0u) << first;

    EXPECT_EQ(status("--script " + (dir / "bad.txt").string() + " --events /dev/null"), 2);
    std::ifstream err(dir / "err.txt");
    std::string msg((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(msg.find("script line 2"), std::string::npos) << msg;
    EXPECT_NE(msg.find("fly away"), std::string::npos) << msg;

    EXPECT_EQ(status("--bogus < /dev/null > /dev/null"), 2);
    fs::remove_all(dir);
}

} // namespace
