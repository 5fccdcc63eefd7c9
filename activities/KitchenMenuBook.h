#pragma once
// The kitchen's menu book: its dishes, the plates they are served on, and the nodes of
// the book layer. The operations on them are members of PlayArea_1 (KitchenMenuBook.cpp).

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <array>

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

// The book layer and its nodes (null before Create_Menu).
struct KitchenBook {
    eng::LayerPtr layer;
    eng::SpritePtr backdrop, leftPage, rightPage, turningPage, stamp;
    std::array<eng::SpritePtr, kDishes> thumbnails, ticks;
    eng::MenuItemImagePtr closeButton;
    eng::MenuPtr closeMenu;
};
