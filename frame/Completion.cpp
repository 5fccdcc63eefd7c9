/*
 * Runs the end of a task: an optional voice line, then a particle burst with its sound, then a
 * delayed change of screen. Both particle systems are built stopped and only restarted later, so
 * they must be made beforehand; if one is missing, that is logged and the sound and navigation
 * still go ahead. A flag set by finish() lets the ending run once, while stepSparkle() may be
 * repeated.
 */
#include "frame/Completion.h"

#include "app/Design.h"
#include "app/ScreenFlow.h"
#include "engine/Engine.h"

using namespace eng;

// The weak pointer lets the destructor tell whether the layer still exists, which scene_ alone
// could not.
Completion::Completion(Layer& scene, CompletionConfig config)
    : scene_(&scene), sceneWeak_(scene.weak_from_this()), config_(std::move(config)) {}

Completion::~Completion() {
    // The navigation timer calls into this object; a layer that outlives it must not
    // keep the timer. A layer going away takes its timers with it.
    if (auto s = sceneWeak_.lock()) s->unschedule(config_.navigation);
}

ParticleSystem& Completion::makeDoneBurst() {
    burst_ = ParticleSystem::create(kDoneBurst);
    if (config_.burstFullScreen) app::setDesignScale(*burst_);
    if (config_.burstStartSize) burst_->setStartSize(*config_.burstStartSize);
    if (config_.burstEndSize) burst_->setEndSize(*config_.burstEndSize);
    burst_->setPosition(app::dp(config_.burstPosition));
    // Stopped before it joins the scene, so the burst waits for finish() to restart it.
    burst_->stopSystem();
    scene_->addChild(burst_, config_.burstZ);
    return *burst_;
}

ParticleSystem& Completion::makeSparkle() {
    sparkle_ = ParticleSystem::create(kSparkle);
    if (config_.sparkleFullScreen) app::setDesignScale(*sparkle_);
    if (config_.sparkleStartSize) sparkle_->setStartSize(*config_.sparkleStartSize);
    if (config_.sparkleEndSize) sparkle_->setEndSize(*config_.sparkleEndSize);
    sparkle_->setPosition(config_.sparklePosition ? app::dp(*config_.sparklePosition)
                                                  : app::offScreen());
    sparkle_->stopSystem();
    scene_->addChild(sparkle_, config_.sparkleZ);
    return *sparkle_;
}

int Completion::drawPraise() {
    // The unsigned modulo keeps the index within 0 to 9: a draw of 27 gives 7, "Sweet.ogg".
    return static_cast<int>(random32() % static_cast<uint32_t>(kPraiseCount));
}

int Completion::PraiseWord() {
    const int i = drawPraise();
    audio().playEffect(kPraise[static_cast<size_t>(i)]);
    return i;
}

void Completion::stepSparkle() {
    if (!sparkle_) {
        logf("%s: step sparkle asked for before it was made", config_.scene.c_str());
    } else {
        sparkle_->stopSystem();
        sparkle_->resetSystem();
    }
    audio().playEffect(kSmallSound);
}

void Completion::stepSparkle(Vec2 at) {
    // Moved before the restart, so the new sparkle begins at `at`.
    if (sparkle_) sparkle_->setPosition(app::dp(at));
    stepSparkle();
}

void Completion::finish() {
    if (finished_) {
        logf("%s: finish asked for again; ignored", config_.scene.c_str());
        return;
    }
    finished_ = true;
    if (!burst_) {
        logf("%s: done burst asked for before it was made", config_.scene.c_str());
    } else {
        burst_->stopSystem();
        burst_->resetSystem();
    }
    audio().playEffect(kBigSound);
    // Scheduled under the key the destructor unschedules, so the captured `this` is not called
    // after its end.
    scene_->scheduleOnce(
        config_.navigation, [this](float) { navigate(); }, config_.navigateDelay);
}

void Completion::celebrate() {
    // Checked here as well as in finish(), since a repeated call would otherwise speak the voice
    // line again before being ignored.
    if (finished_) {
        logf("%s: celebration asked for again; ignored", config_.scene.c_str());
        return;
    }
    switch (config_.voice) {
    case CompletionConfig::Voice::None:
        break;
    case CompletionConfig::Voice::Praise:
        PraiseWord();
        break;
    case CompletionConfig::Voice::Line:
        audio().playEffect(config_.voiceLine);
        break;
    }
    finish();
}

void Completion::navigate() {
    app::changeScreen(config_.target, Transition::fade(config_.fadeDuration));
}
