/*
 * Ties a node's content size to the picture it holds: creation and lookup by name both end in the
 * setPicture() that takes a pointer, which alone stores the picture and updates the size.
 */
#include "engine/Sprite.h"

#include "engine/Engine.h"

namespace eng {

std::shared_ptr<Sprite> Sprite::create(std::string_view pictureName) {
    auto s = std::make_shared<Sprite>();
    s->setPicture(pictureName);
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithPicture(PicturePtr picture) {
    auto s = std::make_shared<Sprite>();
    s->setPicture(std::move(picture));
    return s;
}

void Sprite::setPicture(std::string_view pictureName) {
    // Without an engine the sprite keeps the picture and size it had.
    if (!Engine::current()) {
        logf("Sprite: no engine to load \"%.*s\" from", static_cast<int>(pictureName.size()),
             pictureName.data());
        return;
    }
    setPicture(resources().picture(pictureName));
}

// Null is allowed: it removes the picture and resets the size.
void Sprite::setPicture(PicturePtr picture) {
    picture_ = std::move(picture);
    if (picture_)
        setContentSize(
            {static_cast<float>(picture_->width()), static_cast<float>(picture_->height())});
    else
        setContentSize({});
}

std::string Sprite::pictureName() const {
    return picture_ ? picture_->name() : std::string();
}

} // namespace eng
