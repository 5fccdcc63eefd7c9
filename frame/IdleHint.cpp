#include "frame/IdleHint.h"

#include "app/Globals.h"
#include "engine/Engine.h"
#include "frame/SettingsPanel.h"

IdleHint::IdleHint(eng::Layer& scene, std::vector<HintHand*> hands, NextStep next,
                   const SettingsPanel* panel)
    : scene_(&scene), hands_(std::move(hands)), next_(std::move(next)), panel_(panel),
      lastBegun_(eng::director().touchesBegun()) {
    scene.schedule(kTimer, [this](float dt) { tick(dt); });
}

void IdleHint::touched() {
    quiet_ = 0;
    seenTouch_ = true;
    for (HintHand* h : hands_)
        if (h && h->isRunning()) h->stop();
}

bool IdleHint::waiting() const {
    if (!scene_->isTouchEnabled() || var_lang_open == 10) return false;
    if (eng::director().isInTransition()) return false;
    if (panel_ && (panel_->panelOpen() == 1 || panel_->navigation() == 1)) return false;
    return true;
}

bool IdleHint::showNow() {
    std::optional<HintStep> step = next_();
    if (!step || !step->hand) return false;
    // The other hands give way: one hint at a time.
    for (HintHand* h : hands_)
        if (h && h != step->hand && h->isRunning()) h->stop();
    if (step->z) step->hand->sprite()->setZOrder(*step->z);
    step->hand->start(step->gesture);
    return true;
}

void IdleHint::tick(float dt) {
    // A finger on the screen is the child at work, and so is a quick tap that came and
    // went since the last frame (a mouse click often does). One that a menu took (a button
    // of the scene) never reached touched(): it stops the hands here.
    const eng::Director& d = eng::director();
    const bool tapped = d.touchesBegun() != lastBegun_;
    lastBegun_ = d.touchesBegun();
    if (d.touchesHeld() > 0 || tapped) {
        if (!seenTouch_) touched();
        quiet_ = 0;
        if (d.touchesHeld() > 0) return;
    }
    seenTouch_ = false;
    quiet_ += dt;
    if (quiet_ < delay_ || !waiting()) return;
    for (HintHand* h : hands_)
        if (h && h->isRunning()) return; // a hint already shows
    showNow();
}
