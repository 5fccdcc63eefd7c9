/*
 * Opens and closes the language popup for any screen that carries the button, and records which
 * popup is open. Opening sets var_lang_open to 10 and stores the popup weakly in two places: the
 * screen's slot, which the back key uses, and a pointer shared by the whole program, which tells a
 * leaving popup whether it is the current one. The screen's child list keeps the popup on stage.
 */
#include "frame/LanguageButton.h"

#include "app/Design.h"
#include "app/ScreenFlow.h"
#include "engine/Action.h"
#include "engine/Engine.h"

using namespace eng;

namespace {

// The popup that is open now, if any.
std::weak_ptr<Layer>& openPopup() {
    static std::weak_ptr<Layer> p;
    return p;
}

} // namespace

SpritePtr addLanguageButton(Layer& screen, Vec2 place, int z) {
    auto button = app::placeSprite(screen, "Main_multi.png", place, z);
    return button;
}

LayerPtr pressLanguageButton(Layer& screen, Node& button, Vec2 home, PopupRef& slot,
                             float endScale) {
    audio().playEffect("buttons.ogg");
    const float m = app::meanDesignScale();
    button.stopAllActions();
    button.runAction(sequence(delay(0.1f), scaleTo(0.1f, 1.4f * m, m), scaleTo(0.1f, m, 1.1f * m),
                              jumpTo(0.2f, app::dp(home), app::dy(25), 1),
                              scaleTo(0.1f, endScale * m, endScale * m)));
    return openLanguagePopup(screen, slot);
}

LayerPtr openLanguagePopup(Layer& screen, PopupRef& slot) {
    var_lang_open = 10;
    auto popup = app::createPopup(app::kLanguagePopup);
    if (!popup) {
        logf("Language popup could not be built");
        var_lang_open = 0;
        return nullptr;
    }
    slot = popup;
    openPopup() = popup;
    screen.addChild(popup, 1000);
    return popup;
}

bool closeLanguagePopupOnBack(PopupRef& slot) {
    if (var_lang_open != 10) return false;
    if (auto popup = slot.lock()) {
        if (popup->parent()) {
            // Freed next frame, not in the middle of the director's back-key walk.
            Engine::get().post([keep = popup] {});
            popup->removeFromParent();
        }
    }
    // Cleared even when the slot has expired, or the back key would keep answering for a popup
    // that is gone.
    var_lang_open = 0;
    return true;
}

void languagePopupLeft(const Layer& popup) {
    auto& open = openPopup();
    // An older popup that leaves after a newer one has opened must not end the newer one's open
    // state.
    if (open.lock().get() != &popup) return;
    open.reset();
    var_lang_open = 0;
}
