#pragma once
// The celebration at the end of a care task, and the small sparkle that marks a step
// inside one. Shared by the care scenes; what differs between them is data
// (CompletionConfig), which each scene fills in its own file and hands over.
//
// Pieces:
//   - the praise list: ten voice lines, one drawn at random (random32() % 10) per praise;
//   - the done burst: "Cleaning_ViewDone1.plist" at design (512, 384), stopped at build,
//     restarted by the finish together with "Partical_Big.ogg";
//   - the step sparkle: "Clening_TaskFinish.plist", stopped at build, restarted by
//     stepSparkle() together with "Partical_Small.ogg";
//   - the finish: the burst, then the scene's navigation once after 1 s, which replaces
//     the running scene by a new `target` screen through a 0.5 s fade.
//
// The scene layer owns its Completion (a std::unique_ptr member, made in init()); the
// two particle systems are children of that layer and the navigation timer is scheduled
// on it under the scene's own operation name ("View_Navigate", "Navigate"), so all of it
// ends with the scene. Destroying the Completion early cancels its timer.
//
// Typical use in a play area's init() (makeSparkle / makeDoneBurst are separate so each
// scene keeps its own build order among its other effects):
//     done_ = std::make_unique<Completion>(*this, completionConfig()); // the scene's rows
//     done_->makeDoneBurst();
//     done_->makeSparkle();
// and at the end of the task:
//     done_->celebrate();   // voice line of the scene, burst, navigation 1 s later

#include "engine/Layer.h"
#include "engine/Particles.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

// Everything that differs between the scenes' celebrations. Positions are design points.
struct CompletionConfig {
    // What celebrate() says before the burst.
    enum class Voice {
        None,   // nothing (the scene spoke already)
        Praise, // a random line of the praise list
        Line,   // the fixed `voiceLine`
    };

    std::string scene;                   // the scene's name, for log lines
    Voice voice = Voice::Praise;         // celebrate()'s voice
    std::string voiceLine;               // with Voice::Line
    std::string navigation = "Navigate"; // timer key (operation name) of the navigation
    std::string target;                  // the screen the navigation goes to
    float navigateDelay = 1.0f;          // burst to navigation
    float fadeDuration = 0.5f;           // the navigation's fade
    // Done burst.
    eng::Vec2 burstPosition{512, 384};
    bool burstFullScreen = true; // full-screen scale, else scale 1
    int burstZ = 10;
    std::optional<float> burstStartSize, burstEndSize; // unset: as the description gives
    // Step sparkle.
    std::optional<eng::Vec2> sparklePosition; // unset: parked off-screen
    bool sparkleFullScreen = true;
    int sparkleZ = 10;
    std::optional<float> sparkleStartSize, sparkleEndSize;
};

class Completion {
  public:
    static constexpr int kPraiseCount = 10;
    // The praise list, in its fixed order (index = random32() % 10).
    static constexpr std::array<const char*, kPraiseCount> kPraise = {
        "Awesome.ogg",    "Cool.ogg",        "Excelent.ogg", "Great 2.ogg", "Superb.ogg",
        "Phenomenal.ogg", "Stupandeous.ogg", "Sweet.ogg",    "Terffic.ogg", "Well done.ogg"};
    static constexpr const char* kDoneBurst = "Cleaning_ViewDone1.plist";
    static constexpr const char* kSparkle = "Clening_TaskFinish.plist";
    static constexpr const char* kBigSound = "Partical_Big.ogg";
    static constexpr const char* kSmallSound = "Partical_Small.ogg";

    // Binds to the scene layer; builds nothing yet.
    Completion(eng::Layer& scene, CompletionConfig config);
    ~Completion();
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    // Makes the done burst (stopped) and adds it to the scene, as the config says.
    eng::ParticleSystem& makeDoneBurst();
    // Makes the step sparkle (stopped) and adds it to the scene, as the config says.
    eng::ParticleSystem& makeSparkle();

    // Draws a praise index: a uniform 32-bit number from the engine, modulo 10.
    static int drawPraise();
    // Plays a random line of the praise list as an effect; returns its index.
    int PraiseWord();
    // Stops and restarts the step sparkle where it stands; plays "Partical_Small.ogg".
    void stepSparkle();
    // The same, after moving the sparkle to design point `at`.
    void stepSparkle(eng::Vec2 at);
    // Stops and restarts the done burst, plays "Partical_Big.ogg" and schedules the
    // navigation once after navigateDelay. Runs once per scene: later calls are logged
    // and ignored, so the way home can never be asked for twice.
    void finish();
    // The scene's voice line (config.voice), then finish().
    void celebrate();
    // Replaces the running scene by a new `target` through a fade of fadeDuration.
    void navigate();

    // True once finish() ran.
    bool isFinished() const { return finished_; }
    const CompletionConfig& config() const { return config_; }
    // The effects (null until made).
    eng::ParticleSystem* doneBurst() const { return burst_.get(); }
    eng::ParticleSystem* sparkle() const { return sparkle_.get(); }

  private:
    eng::Layer* scene_;
    std::weak_ptr<eng::Node> sceneWeak_;
    CompletionConfig config_;
    bool finished_ = false;
    eng::ParticleSystemPtr burst_, sparkle_;
};
