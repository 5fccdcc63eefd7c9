// Every voice prompt has something to see with it: a child who cannot hear is never left
// waiting for a step only a voice asked for. The tree's runner scripts play every play
// area through; whenever a prompt of the table is heard, the hint hand (or the pulsing
// target) must show within half a second.

#include "support/ActivitiesSupport.h"
#include "support/ScriptRun.h"

#include "app/Design.h"
#include "engine/Engine.h"
#include "frame/HintHand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What shows with a prompt: the hint hand's loop, or a target picture pulsing (running an
// action while shown).
struct Prompt {
    const char* screen;
    const char* file;
    const char* step; // what the child is asked to do
    const char* pulsing = nullptr;
};
constexpr Prompt kPrompts[] = {
    {"PlayArea_1", "MAy I have something to eat please.ogg", "open the menu book"},
    {"PlayArea_3Wash", "Remove the dirty Clothes.ogg", "the clothes into the drum"},
    {"PlayArea_3Wash", "Use the detergent.ogg", "the detergent into the drawer"},
    {"PlayArea_3Wash", "Switch on the machine.ogg", "the power button"},
    {"PlayArea_2Brush", "Use the water tap.ogg", "open the tap"},
    {"PlayArea_4Toilet", "I cant control now.ogg", "tap the bubble", "popup_3.png"},
    {"PlayArea_4Toilet", "Fart.ogg", "the paper comes next (the character sits)",
     "TLT_toiletbutton.png"},
    {"PlayArea_4Toilet", "Dont forget to flush.ogg", "pull the chain"},
    {"PlayArea_4Toilet", "Hand washing.ogg", "take the soap"},
};
constexpr int kWindowFrames = 30; // half a second

// A hand's loop is running (its first pose comes 0.2 s in; a child's touch stops it).
bool handShows(HeadlessGame& g) {
    for (eng::Node* n : g.findAll(HintHand::kPicture))
        if (n->numberOfRunningActions() > 0) return true;
    return false;
}

bool pulses(HeadlessGame& g, const char* picture) {
    for (eng::Node* n : g.findAll(picture))
        if (n->isVisible() && n->scaleX() > 0 && n->numberOfRunningActions() > 0) return true;
    return false;
}

// Watches a play: each prompt heard opens a window in which its cue must show.
class CueWatch : public eng::EventSink {
  public:
    explicit CueWatch(HeadlessGame*& game) : game_(game) {}
    void event(const eng::Json& ev) override {
        if (EventRecorder::kind(ev) != "effect" || EventRecorder::str(ev, "op") != "play") return;
        const std::string file = EventRecorder::str(ev, "file");
        for (const Prompt& p : kPrompts)
            if (file == p.file && game_ && game_->screenName() == p.screen)
                open_.push_back({&p, kWindowFrames, false});
    }
    // After each frame: the open windows look for their cue.
    void frame() {
        for (auto& w : open_) {
            if (!w.seen)
                w.seen = w.prompt->pulsing ? pulses(*game_, w.prompt->pulsing) || handShows(*game_)
                                           : handShows(*game_);
            if (--w.left <= 0) {
                ++heard[w.prompt->file];
                if (!w.seen) missed.push_back(w.prompt->file);
            }
        }
        std::erase_if(open_, [](const Window& w) { return w.left <= 0; });
    }
    std::map<std::string, int> heard;
    std::vector<std::string> missed;

  private:
    struct Window {
        const Prompt* prompt;
        int left;
        bool seen;
    };
    HeadlessGame*& game_;
    std::vector<Window> open_;
};

} // namespace

TEST(VoiceCues, EveryPromptHasItsCueWithIt) {
    std::map<std::string, int> heard;
    for (const auto& e :
         fs::directory_iterator(fs::path(HABITS_SOURCE_DIR) / "tests" / "scripts")) {
        // The monkey's random touches stop every hint at once: it plays no child's way.
        if (e.path().extension() != ".txt" || e.path().stem().string().starts_with("monkey"))
            continue;
        SCOPED_TRACE(e.path().filename().string());
        RunnerArgs args;
        std::string error;
        ASSERT_TRUE(parseRunnerArgs(scriptOptions(e.path()), args, error)) << error;
        std::ifstream in(e.path());
        std::vector<ScriptCommand> commands;
        ASSERT_TRUE(parseScript(in, commands, error)) << error;

        HeadlessGame* game = nullptr;
        CueWatch watch(game);
        HeadlessOptions o;
        o.start = args.options.start;
        o.character = args.options.character;
        o.seed = args.options.seed;
        o.sink = &watch;
        HeadlessGame g(o);
        game = &g;
        g.setFrameHook([&] { watch.frame(); });
        std::ostringstream err;
        EXPECT_EQ(runCommands(g, commands, err), 0) << err.str();
        for (int i = 0; i < kWindowFrames; ++i)
            g.frames(1);
        for (const auto& m : watch.missed)
            ADD_FAILURE() << "\"" << m << "\" played with nothing to see";
        for (const auto& [file, n] : watch.heard)
            heard[file] += n;
    }
    // The scripts reach every prompt of the table.
    for (const Prompt& p : kPrompts)
        EXPECT_GT(heard[p.file], 0)
            << p.screen << ": " << p.file << " (" << p.step << ") never heard";
}
