#pragma once
// Image buttons in menus.
//
// Menus take single touches before layers do, topmost menu first. A menu claims (and
// swallows) a touch that begins on one of its enabled, visible items; the item shows its
// selected picture while the finger is on it and fires when the touch ends on it.
// A disabled item does not react and does not claim; a deaf menu (setEnabled(false))
// takes no touches at all; an invisible menu neither.

#include "engine/Sprite.h"

#include <functional>

namespace eng {

class MenuItem;
using MenuCallback = std::function<void(MenuItem*)>;

class MenuItem : public Node {
  public:
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    // The item's rectangle in its parent's (the menu's) space.
    Rect rect() const { return boundingBox(); }
    // True if the world point lies on the item's content, or on its hit size about the
    // content's centre where that is larger.
    bool hitTest(Vec2 world) const;
    // A hit area of at least `size` (in the item's own units, centred on its content) for
    // a picture smaller than a finger needs; the picture itself is unchanged.
    void setMinimumHitSize(Size size) { minHit_ = size; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void activate();
    const char* typeName() const override { return "MenuItem"; }

  private:
    bool enabled_ = true;
    bool selected_ = false;
    Size minHit_;
    MenuCallback callback_;
};

class MenuItemImage : public MenuItem {
  public:
    // `selectedPicture` / `disabledPicture` may be empty (then the normal picture shows).
    static std::shared_ptr<MenuItemImage> create(std::string_view normalPicture,
                                                 std::string_view selectedPicture, MenuCallback cb,
                                                 std::string_view disabledPicture = {});
    // The picture shown now (normal, selected or disabled).
    Sprite* currentImage() const;
    void setEnabled(bool on) override;
    void selected() override;
    void unselected() override;
    const char* typeName() const override { return "MenuItemImage"; }
    std::string pictureName() const override;

  private:
    void refresh();
    SpritePtr normal_, selectedImg_, disabled_;
};
using MenuItemImagePtr = std::shared_ptr<MenuItemImage>;

class Menu : public Node {
  public:
    // A menu at the origin; add items as children (positions relative to the menu).
    static std::shared_ptr<Menu> create();
    template <class... I> static std::shared_ptr<Menu> create(std::shared_ptr<I>... items) {
        auto m = create();
        (m->addChild(std::move(items)), ...);
        return m;
    }
    Menu();
    // A deaf menu takes no touches.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    // Engine-internal: touch routing (true from began = claimed).
    bool touchBegan(const Touch& t);
    void touchMoved(const Touch& t);
    void touchEnded(const Touch& t);
    void touchCancelled(const Touch& t);
    // Leaving the stage drops a touch in progress.
    void onExit() override;
    const char* typeName() const override { return "Menu"; }

  private:
    MenuItem* itemFor(Vec2 world) const;
    void release();
    bool enabled_ = true;
    bool tracking_ = false; // a touch claimed by this menu is in progress (one at a time)
    std::weak_ptr<Node> selected_;
};
using MenuPtr = std::shared_ptr<Menu>;

} // namespace eng
