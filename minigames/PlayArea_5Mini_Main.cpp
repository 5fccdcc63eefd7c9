/*
 * Runs the menu in front of the alphabet game. init builds the picture and the breathing button
 * and resets the shared letter counter; a touch on the button then plays a sound and sets a timer,
 * and the timer calls Play, which changes the screen. The back key skips the timer and leaves
 * directly.
 */
#include "minigames/PlayArea_5Mini_Main.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "app/ViewScale.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "frame/PlayAreaEntry.h"
#include "platform/GoogleAnalytics.h"
#include "platform/demoClass.h"

using namespace eng;

DEFINE_SCREEN(PlayArea_5Mini_Main);

namespace {

// Squashed tall, then stretched wide, each eased out.
ActionPtr squash(float half) {
    // The targets are absolute scales, so the design scale is multiplied in to keep the button's
    // laid-out size. One cycle lasts twice `half`: 1.6 s for the breathing, 0.4 s for a press,
    // which ends before the 0.5 s timer.
    const float sx = app::designScaleX(), sy = app::designScaleY();
    return sequence(easeOut(scaleTo(half, 0.9f * sx, 1.1f * sy), 1),
                    easeOut(scaleTo(half, 1.1f * sx, 0.9f * sy), 1));
}

} // namespace

bool PlayArea_5Mini_Main::init() {
    if (!Layer::init()) return false;
    announcePlayArea(*this, "playarea5minimain");
    View = 7;
    // PlayArea_6Mini reads this counter in its init to pick the letter, so passing through this
    // menu restarts at A.
    Alphabet_Counter = 1;

    background_ = app::placeSprite(*this, "MInigame_BG.png", {512, 384}, 1);

    play_ = app::placeSprite(*this, "Minigame_play.png", {512, 450}, 2);
    play_->runAction(repeatForever(squash(0.8f)));

    setTouchEnabled(true);
    app::ScaleMyView_Init(*this);
    schedule("ScaleMyView", [this](float) { app::ScaleMyView(*this); });
    hint_ =
        std::make_unique<ButtonHint>(*this, [this]() -> const eng::Node* { return play_.get(); });
    return true;
}

void PlayArea_5Mini_Main::Play() {
    app::changeScreen("PlayArea_6Mini", Transition::fade(0.5f));
}

void PlayArea_5Mini_Main::onTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touchPoint_ = touches.front().location;
    const Rect r = play_->boundingBox();
    if (r.size.width <= 0 || r.size.height <= 0 || !r.containsPoint(touchPoint_)) return;
    audio().playEffect("buttons.ogg");
    // On top of the breathing loop, which keeps running.
    play_->runAction(squash(0.2f));
    // A pending change is not scheduled twice: several taps lead to one change.
    scheduleOnce(
        kPlay, [this](float) { Play(); }, 0.5f);
}

void PlayArea_5Mini_Main::onTouchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touchPoint_ = touches.front().location;
    debugf("POSX*%.0f,POSY*%.0f", touchPoint_.x, touchPoint_.y);
}

// Only records the point: the press took effect on touch down, so sliding off the button does not
// cancel it.
void PlayArea_5Mini_Main::onTouchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touchPoint_ = touches.front().location;
}

void PlayArea_5Mini_Main::keyBackClicked() {
    audio().stopAllEffects();
    app::changeScreen("Character_Selection");
}
