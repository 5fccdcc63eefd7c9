#pragma once
// The kitchen, the hub of the game. The chosen character walks in and asks for food;
// the menu book serves up to four dishes on plates, which the child drags to the
// character's mouth; after `bubbleAfter` eaten dishes the character burps and a speech
// bubble suggests the next activity. A wobbling button leads to the mini-games.
//
// The build and the kitchen's own touch tests are in PlayArea_1.cpp; the menu book and
// the feeding (book pages, dishes, plates, bites) in KitchenMenuBook.cpp.

#include "activities/KitchenMenuBook.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Particles.h"
#include "engine/Sprite.h"
#include "frame/HintHand.h"
#include "frame/IdleHint.h"
#include "frame/SettingsPanel.h"
#include "puppet/CharacterRig.h"

#include <array>
#include <memory>

// The kitchen's progress counters and flags, all 0 when the layer is created.
struct KitchenState {
    eng::Vec2 touchPoint; // last touch (world point)
    int dragState = 0;    // 0 nothing; 1 touch began on the turning page; 2 a dish is held
    int heldPlate = 0;    // plate 0..3 whose dish is held
    int isBookOpen = 0;   // 1 while the menu book is open
    int nextPlate = 0;    // plate 1..4 for the next chosen dish; 5 when all are full
    int foodsEaten = 0;   // dishes eaten up
    int bubbleAfter = 0;  // dishes after which the character burps (1..4)
    int isFull = 0;       // 1 from the burp on
    int bubbleKind = 0;   // 1 brushing, 2 laundry, 3 toilet
    int bookPage = 0;     // 0 first page (dishes 0..3), 1 second page (4..7)
    eng::Vec2 swipeStart; // touch point when the turning page was touched
    std::array<int, kDishes> isFoodChosen{}; // per dish
    std::array<int, kPlates> plateFood{};    // dish number (index + 1) per plate
    std::array<int, kPlates> biteCount{};    // Eating_Scheduler calls per plate
    int isEating = 0;                        // 1 while Eating_Scheduler is scheduled
    int isFoodSoundBusy = 0;                 // 1 for 1 s after a dish name was said
    int isPageTurning = 0; // 1 from a page swipe until the dishes of both pages have settled
    eng::Size windowSize;
};

class PlayArea_1 : public eng::Layer {
  public:
    // Timer keys (the operations they call).
    static constexpr const char* kFirstSound = "First_Sound";
    static constexpr const char* kEating = "Eating_Scheduler";
    static constexpr const char* kSoundFood = "Sound_Food";
    static constexpr const char* kStampSound = "sound_Stamp";
    static constexpr const char* kShowPopup = "Show_Random_Popup";
    static constexpr const char* kPageTurned = "Page_Turned";

    static eng::ScenePtr scene();
    static std::shared_ptr<PlayArea_1> create();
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
    std::optional<HintStep> nextStep();

    // --- Menu book and feeding (KitchenMenuBook.cpp) ---------------------------------
    // Builds the menu book, out of sight above the screen.
    void Create_Menu();
    // The close button: the book goes off-screen.
    void MenuBook_CloseAction(eng::MenuItem* = nullptr);
    // Ends the dish name guard.
    void Sound_Food();
    // The dishes of the turned page have settled: they take taps again.
    void Page_Turned();
    void sound_Stamp();
    // One bite of the held dish; scheduled every 1 s while it touches the lips.
    void Eating_Scheduler();
    // Touch steps while the book is open / a page swipe / a dish drag / a dish drop.
    void bookTouchBegan();
    void pageSwipe();
    void dishDrag();
    void dishDrop();

    // --- State and nodes (tests, the runner) -----------------------------------------
    const KitchenState& state() const { return st_; }
    // Overrides the drawn number of dishes before the burp (1..4; others are logged and ignored).
    void setBubbleAfter(int n);
    CharacterRig& rig() const { return *rig_; }
    SettingsPanel& panel() const { return *panel_; }
    HintHand& hintHand() const { return *hand_; }
    IdleHint& idleHint() const { return *idle_; }
    const KitchenBook& book() const { return book_; }
    eng::Sprite* background() const { return background_.get(); }
    eng::Sprite* menuBookButton() const { return bookButton_.get(); }
    eng::Sprite* plate(int i) const { return plates_[static_cast<size_t>(i)].get(); }
    eng::Sprite* plateDish(int i) const { return dishes_[static_cast<size_t>(i)].get(); }
    eng::Sprite* bubble() const { return bubble_.get(); }
    eng::Sprite* languageButton() const { return language_.get(); }
    eng::MenuItemImage* miniGameButton() const { return mini_.get(); }
    eng::ParticleSystem* crumbs() const { return crumbs_.get(); }
    eng::ParticleSystem* sparkle() const { return sparkle_.get(); }
    const char* typeName() const override { return "PlayArea_1"; }

  private:
    void chooseDish(int index);
    // Stops the dish thumbnail's actions and puts it back on its place: a hop cut short
    // would otherwise leave it wherever the jump had taken it.
    void thumbnailHome(int index);
    // The open book lies over the mini-game button and the panel: their containers take
    // no touches while it is open, so a swipe over them turns the page.
    void coverButtons(bool covered);
    void openLanguage();
    const eng::Touch* pickTouch(const std::vector<eng::Touch>& touches, bool dragging) const;

    KitchenState st_;
    std::unique_ptr<CharacterRig> rig_;
    std::unique_ptr<SettingsPanel> panel_;
    std::unique_ptr<HintHand> hand_;
    std::unique_ptr<IdleHint> idle_;
    KitchenBook book_;
    bool bookOpenedOnce_ = false; // the hint hand stays away once the book was opened
    int dragTouch_ = 0;           // id of the touch holding a dish
    eng::SpritePtr background_, foreground_, bookButton_, bubble_, language_;
    std::array<eng::SpritePtr, kPlates> plates_, dishes_;
    eng::MenuItemImagePtr mini_;
    eng::MenuPtr miniMenu_;
    eng::ParticleSystemPtr crumbs_, sparkle_;
};
