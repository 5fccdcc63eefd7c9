#pragma once
// The kitchen, the hub of the game. The chosen character walks in and asks for food;
// the menu book serves up to four dishes on plates, which the child drags to the
// character's mouth; after `bubbleAfter` eaten dishes the character burps and a speech
// bubble suggests the next activity. A wobbling button leads to the mini-games.
//
// The menu book and the feeding (book pages, dishes, plates, bites) are the kitchen's
// KitchenMenuBook component; the kitchen routes its touches to it.

#include "activities/KitchenMenuBook.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Particles.h"
#include "engine/Sprite.h"
#include "frame/HintHand.h"
#include "frame/IdleHint.h"
#include "frame/SettingsPanel.h"
#include "frame/WaitingScreen.h"
#include "puppet/CharacterRig.h"

#include <array>
#include <memory>

// The kitchen's own state; the book's and the feeding's counters are the menu book's
// (KitchenMenuBook::state()).
struct KitchenState {
    eng::Vec2 touchPoint; // last touch (world point)
    int bubbleKind = 0;   // 1 brushing, 2 laundry, 3 toilet
    eng::Size windowSize;
};

class PlayArea_1 : public eng::Layer, public WaitingScreen {
  public:
    // Timer keys (the operations they call).
    static constexpr const char* kFirstSound = "First_Sound";
    static constexpr const char* kShowPopup = "Show_Random_Popup";

    static eng::ScenePtr scene();
    static std::shared_ptr<PlayArea_1> create();
    // The kitchen's rows of the character rig: in from the left in 1 s.
    static RigConfig rigConfig();
    bool init() override;

    void onTouchesBegan(const std::vector<eng::Touch>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches) override;
    // The play areas' back key (closes the popup in langauge2, or leaves at once).
    void keyBackClicked() override;

    // The character asks for food.
    void First_Sound();
    // Pops up the activity bubble with a random suggestion.
    void Show_Random_Popup();
    // Pops up the activity bubble suggesting `kind` (1 brushing, 2 laundry, 3 toilet).
    void showPopup(int kind);
    // The mini-game button: pulse, then to the mini-game menu through a 0.5 s fade.
    void fun_MiniAction(eng::MenuItem* = nullptr);
    // The hint hand's loop, pointing at the menu book button.
    void startHintHand();
    // What the kitchen waits for now, shown by the hand: open the book, choose a dish,
    // close the book, bring a served dish to the mouth, tap the suggestion bubble.
    std::optional<HintStep> nextStep() const override;

    // --- State and nodes (tests, the runner) -----------------------------------------
    const KitchenState& state() const { return st_; }
    CharacterRig& rig() const { return *rig_; }
    SettingsPanel& panel() const { return *panel_; }
    HintHand& hintHand() const { return *hand_; }
    IdleHint& idleHint() const { return *idle_; }
    KitchenMenuBook& menuBook() const { return *book_; }
    eng::Sprite* background() const { return background_.get(); }
    eng::Sprite* menuBookButton() const { return bookButton_.get(); }
    eng::Sprite* bubble() const { return bubble_.get(); }
    eng::Sprite* languageButton() const { return language_.get(); }
    eng::MenuItemImage* miniGameButton() const { return mini_.get(); }
    eng::ParticleSystem* crumbs() const { return crumbs_.get(); }
    eng::ParticleSystem* sparkle() const { return sparkle_.get(); }
    const char* typeName() const override { return "PlayArea_1"; }

  private:
    // The open book lies over the mini-game button and the panel: their containers take
    // no touches while it is open, so a swipe over them turns the page.
    void coverButtons(bool covered);
    void openLanguage();
    const eng::Touch* pickTouch(const std::vector<eng::Touch>& touches, bool dragging) const;

    KitchenState st_;
    std::unique_ptr<CharacterRig> rig_;
    std::unique_ptr<SettingsPanel> panel_;
    std::unique_ptr<HintHand> hand_;
    std::unique_ptr<KitchenMenuBook> book_;
    std::unique_ptr<IdleHint> idle_;
    bool bookOpenedOnce_ = false; // no book-button hint at the turn once the book was opened
    int dragTouch_ = 0;           // id of the touch holding a dish
    eng::SpritePtr background_, foreground_, bookButton_, bubble_, language_;
    eng::MenuItemImagePtr mini_;
    eng::MenuPtr miniMenu_;
    eng::ParticleSystemPtr crumbs_, sparkle_;
};
