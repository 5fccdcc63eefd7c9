#pragma once
// The kitchen's menu book and the feeding: a book of two pages of four dishes over the
// kitchen, turned by a swipe; a tapped dish is said, stamped with a tick and served on the
// next of four plates; the child drags a dish from its plate to the character's mouth,
// where it is bitten once a second until it is gone; after `bubbleAfter` dishes the
// character burps.
//
// The kitchen layer owns its book (a std::unique_ptr member, made in init()); the book
// layer, the plates and the plate dishes are children of the kitchen layer and the book's
// timers are scheduled on it, keyed by the operation they call, so all of it ends with
// the scene. Timers hold a plain pointer to the book, which is safe because the layer
// owns both; destroying the book early cancels its timers. What the book needs of the
// kitchen beyond the rig (the crumbs, the sparkle, the activity bubble, the buttons under
// the open book) it asks through MenuBookHooks.
//
// Typical use in the kitchen's init():
//     book_ = std::make_unique<KitchenMenuBook>(*this, *rig_, hooks);
//     book_->Create_Menu();   // the book, out of sight above the screen
//     book_->makePlates();    // the four plates and their dishes, hidden
// and in its touch handlers (touch point converted as the screen layout rule says):
//     began: book open ? bookTouchBegan(p) : open() on the book button, pickUpDish(p)
//     moved: touchMoved(p)    ended, holding a dish: dishDrop()

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "frame/HintHand.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CharacterRig;

constexpr int kDishes = 8;
constexpr int kPlates = 4;

struct DishInfo {
    const char* nameSound;
    eng::Vec2 thumbnail; // design point of its thumbnail on its page
};

// Dish by index 0..7 (dish number n = index + 1 in picture names); 0..3 are on the
// first page, 4..7 on the second.
const DishInfo& dishInfo(int index);
// Design point of plate 0..3.
eng::Vec2 platePlace(int plate);

// The book's and the feeding's counters and flags, all 0 when the kitchen is created.
struct MenuBookState {
    int dragState = 0;   // 0 nothing; 1 touch began on the open book (page swipe); 2 a dish is held
    int heldPlate = 0;   // plate 0..3 whose dish is held
    int isBookOpen = 0;  // 1 while the menu book is open
    int nextPlate = 0;   // plate 1..4 for the next chosen dish; 5 when all are full
    int foodsEaten = 0;  // dishes eaten up
    int bubbleAfter = 0; // dishes after which the character burps (1..4)
    int isFull = 0;      // 1 from the burp on
    int bookPage = 0;    // 0 first page (dishes 0..3), 1 second page (4..7)
    eng::Vec2 swipeStart;                    // touch point when the swipe began
    std::array<int, kDishes> isFoodChosen{}; // per dish
    std::array<int, kPlates> plateFood{};    // dish number (index + 1) per plate
    std::array<int, kPlates> biteCount{};    // Eating_Scheduler calls per plate
    int isEating = 0;                        // 1 while Eating_Scheduler is scheduled
    int isFoodSoundBusy = 0;                 // 1 for 1 s after a dish name was said
    int isPageTurning = 0; // 1 from a page swipe until the dishes of both pages have settled
};

// The book layer and its nodes (null before Create_Menu).
struct KitchenBook {
    eng::LayerPtr layer;
    eng::SpritePtr backdrop, leftPage, rightPage, turningPage, stamp;
    std::array<eng::SpritePtr, kDishes> thumbnails, ticks;
    eng::MenuItemImagePtr closeButton;
    eng::MenuPtr closeMenu;
};

// What the book asks of its kitchen. Each may capture the kitchen layer's `this`: they
// only run from the book, which the layer owns.
struct MenuBookHooks {
    std::function<void()> onClosed;                  // the book went away (close, 4th dish)
    std::function<void()> onBite;                    // a chewing bite: the crumbs fly
    std::function<void(eng::Vec2 lips)> onDishEaten; // a dish is gone: the sparkle there
    std::function<void()> onFull;                    // the burp: the activity bubble follows
};

class KitchenMenuBook {
  public:
    // Timer keys on the kitchen layer.
    static constexpr const char* kEating = "Eating_Scheduler";
    static constexpr const char* kEatingSlip = "eatingSlip";
    // Seconds a dish may slip off the lips (a trembling finger) before the eating stops.
    static constexpr float kSlipAllowance = 0.3f;
    static constexpr const char* kSoundFood = "Sound_Food";
    static constexpr const char* kStampSound = "sound_Stamp";
    static constexpr const char* kPageTurned = "pageTurned";

    // Binds the book to its kitchen layer and the kitchen's rig; builds nothing yet
    // (nextPlate 1).
    KitchenMenuBook(eng::Layer& scene, CharacterRig& rig, MenuBookHooks hooks);
    ~KitchenMenuBook();
    KitchenMenuBook(const KitchenMenuBook&) = delete;
    KitchenMenuBook& operator=(const KitchenMenuBook&) = delete;

    // Builds the menu book (z 120), out of sight above the screen.
    void Create_Menu();
    // The four plates and their dishes (z 6), hidden at scale 0 on the plate places.
    void makePlates();
    // The menu book button was tapped: the book opens at (0, 0) on the page it was left on.
    void open();
    // The close button: the book goes off-screen.
    void MenuBook_CloseAction(eng::MenuItem* = nullptr);
    // Ends the dish name guard.
    void Sound_Food();
    void sound_Stamp();
    // The dishes of the turned page have settled: they take taps again.
    void pageTurned();
    // One bite of the held dish; scheduled every 1 s while it touches the lips.
    void Eating_Scheduler();
    // The dish has been off the lips for kSlipAllowance: the eating stops.
    void eatingSlip();

    // --- Touch steps (touch point in window points) ---------------------------------
    // A touch began while the book is open: a swipe may start; a dish may be chosen.
    void bookTouchBegan(eng::Vec2 p);
    // A touch began while the book is closed: picks up the first served dish under the
    // point (dragState 2) and returns true.
    bool pickUpDish(eng::Vec2 p);
    // A touch moved: the page swipe (dragState 1) or the dish drag (dragState 2).
    void touchMoved(eng::Vec2 p);
    void pageSwipe(eng::Vec2 p);
    void dishDrag(eng::Vec2 p);
    // The finger holding the dish was lifted: the dish goes back to its plate.
    void dishDrop();

    // --- Hints (design points; the kitchen's hand shows them) --------------------------
    // What the open book waits for: the first dish of the page, or the close button once
    // a dish is served or the character is full; none while a page turns or after the
    // fourth dish.
    std::optional<HintGesture> bookHint() const;
    // A served dish still on its plate, carried to the mouth; none if there is none.
    std::optional<HintGesture> dishHint() const;

    // --- State and nodes (tests, the runner) -----------------------------------------
    const MenuBookState& state() const { return st_; }
    bool isOpen() const { return st_.isBookOpen == 1; }
    bool holdsDish() const { return st_.dragState == 2; }
    // Overrides the drawn number of dishes before the burp (1..4; others are logged and ignored).
    void setBubbleAfter(int n);
    const KitchenBook& book() const { return book_; }
    eng::Sprite* plate(int i) const { return plates_[static_cast<size_t>(i)].get(); }
    eng::Sprite* plateDish(int i) const { return dishes_[static_cast<size_t>(i)].get(); }

  private:
    void chooseDish(int index);
    // The lips chew once and come back to the picture they showed.
    void chew();
    // Stops the dish thumbnail's actions and puts it back on its place: a hop cut short
    // would otherwise leave it wherever the jump had taken it.
    void thumbnailHome(int index);
    void closed();

    eng::Layer* scene_;
    std::weak_ptr<eng::Node> sceneWeak_;
    CharacterRig* rig_;
    MenuBookHooks hooks_;
    MenuBookState st_;
    KitchenBook book_;
    std::array<eng::SpritePtr, kPlates> plates_, dishes_;
};
