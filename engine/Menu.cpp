/*
 * Builds picture buttons and turns one touch at a time into a button press. A touch that begins on
 * a usable item is claimed, and the menu then follows the finger, moving the selection to
 * whichever item lies under it. Lifting the finger clears the selection first and then fires the
 * item still under it; a cancel or leaving the stage only clears. Image items keep a child sprite
 * per picture and re-pick the visible one whenever their state changes.
 */
#include "engine/Menu.h"

#include "engine/Engine.h"

#include <algorithm>

namespace eng {

// --- MenuItem ------------------------------------------------------------------

bool MenuItem::hitTest(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    const Size s = contentSize();
    // Each axis grows separately about the centre: content 20 wide with a minimum of 44 gives x
    // from -12 to 32.
    const float w = std::max(s.width, minHit_.width), h = std::max(s.height, minHit_.height);
    return Rect((s.width - w) / 2, (s.height - h) / 2, w, h).containsPoint(local);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item or replace its own callback.
    auto keep = weak_from_this().lock();
    MenuCallback cb = callback_;
    cb(this);
}

// --- MenuItemImage -----------------------------------------------------------------

std::shared_ptr<MenuItemImage> MenuItemImage::create(std::string_view normalPicture,
                                                     std::string_view selectedPicture,
                                                     MenuCallback cb,
                                                     std::string_view disabledPicture) {
    auto item = std::make_shared<MenuItemImage>();
    auto make = [&item](std::string_view name) -> SpritePtr {
        if (name.empty()) return nullptr;
        auto s = Sprite::create(name);
        // Bottom-left anchor at the origin lines the picture up with the item's content rectangle,
        // which hitTest measures from (0, 0).
        s->setAnchorPoint({0, 0});
        s->setPosition(0, 0);
        item->addChild(s);
        return s;
    };
    item->normal_ = make(normalPicture);
    item->selectedImg_ = make(selectedPicture);
    item->disabled_ = make(disabledPicture);
    if (item->normal_) item->setContentSize(item->normal_->contentSize());
    item->setCallback(std::move(cb));
    item->refresh();
    return item;
}

Sprite* MenuItemImage::currentImage() const {
    // Disabled wins over selected; a state without its own picture falls through to the normal
    // one, which may be null.
    if (!isEnabled() && disabled_) return disabled_.get();
    if (isSelected() && selectedImg_) return selectedImg_.get();
    return normal_.get();
}

void MenuItemImage::refresh() {
    Sprite* cur = currentImage();
    for (Sprite* s : {normal_.get(), selectedImg_.get(), disabled_.get()})
        if (s) s->setVisible(s == cur);
}

void MenuItemImage::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    refresh();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    refresh();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    refresh();
}

std::string MenuItemImage::pictureName() const {
    return normal_ ? normal_->pictureName() : std::string();
}

// --- Menu ----------------------------------------------------------------------

std::shared_ptr<Menu> Menu::create() {
    return std::make_shared<Menu>();
}

Menu::Menu() {
    setRole(Role::Menu);
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({});
}

MenuItem* Menu::itemFor(Vec2 world) const {
    auto& kids = children();
    // Children are in draw order, so walking backwards lets the topmost of overlapping items win.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isEnabled() && item->isVisible() && item->hitTest(world)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(const Touch& t) {
    if (tracking_ || !enabled_ || !isRunning() || !isVisibleInTree()) return false;
    MenuItem* item = itemFor(t.location);
    if (!item) return false;
    tracking_ = true;
    selected_ = item->weak_from_this();
    item->selected();
    return true;
}

void Menu::release() {
    tracking_ = false;
    // The state is cleared before the virtual unselected() runs, and the lock keeps the item alive
    // during that call.
    auto sel = selected_.lock();
    selected_.reset();
    if (auto* item = dynamic_cast<MenuItem*>(sel.get())) item->unselected();
}

void Menu::onExit() {
    release();
}

void Menu::touchMoved(const Touch& t) {
    if (!tracking_) return;
    auto sel = selected_.lock();
    MenuItem* cur = itemFor(t.location);
    // Both are null while the finger stays off the items; tracking goes on, so sliding back
    // selects again.
    if (cur == sel.get()) return;
    if (auto* old = dynamic_cast<MenuItem*>(sel.get())) old->unselected();
    selected_.reset();
    if (cur) {
        selected_ = cur->weak_from_this();
        cur->selected();
    }
}

void Menu::touchEnded(const Touch& t) {
    // Taken before release() resets the weak pointer; it also keeps the item alive through its
    // callback.
    auto sel = selected_.lock();
    release();
    auto* item = dynamic_cast<MenuItem*>(sel.get());
    if (item && enabled_ && item->parent() == this && itemFor(t.location) == item) item->activate();
}

void Menu::touchCancelled(const Touch&) {
    release();
}

} // namespace eng
