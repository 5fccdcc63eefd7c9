#pragma once
// A node that shows a picture. Its content size is the picture's size.

#include "engine/Node.h"
#include "engine/Picture.h"

namespace eng {

class Sprite : public Node {
  public:
    // Loads the picture by name from the running engine's resources (placeholder if missing).
    static std::shared_ptr<Sprite> create(std::string_view pictureName);
    static std::shared_ptr<Sprite> createWithPicture(PicturePtr picture);
    Sprite() = default;

    // Swaps the picture, keeping the node (position, scale, actions...).
    void setPicture(std::string_view pictureName);
    void setPicture(PicturePtr picture);
    const PicturePtr& picture() const { return picture_; }
    void setFlipY(bool f) { flipY_ = f; }
    bool flipY() const { return flipY_; }

    const char* typeName() const override { return "Sprite"; }
    std::string pictureName() const override;

  private:
    PicturePtr picture_;
    bool flipY_ = false;
};
using SpritePtr = std::shared_ptr<Sprite>;

} // namespace eng
