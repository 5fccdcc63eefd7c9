#pragma once
// Layers (full-screen nodes with input) and scenes (roots of a tree).

#include "engine/Node.h"
#include "engine/Touch.h"

#include <vector>

namespace eng {

// A full-screen node. Its position places its bottom-left corner (the anchor only
// pivots scale and rotation), so setting the anchor of an unscaled layer moves nothing.
// Input: touch sets that no menu swallowed (setTouchEnabled) and the back key
// (setKeypadEnabled), while the layer is in the running scene.
class Layer : public Node {
  public:
    static std::shared_ptr<Layer> create();
    Layer();
    // Engine layer initialisation; false only when the engine cannot provide a layer.
    virtual bool init();

    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setKeypadEnabled(bool on) { keypadEnabled_ = on; }
    bool isKeypadEnabled() const { return keypadEnabled_; }

    virtual void onTouchesBegan(const std::vector<Touch>& touches) {}
    virtual void onTouchesMoved(const std::vector<Touch>& touches) {}
    virtual void onTouchesEnded(const std::vector<Touch>& touches) {}
    virtual void onTouchesCancelled(const std::vector<Touch>& touches) { onTouchesEnded(touches); }
    virtual void keyBackClicked() {}

    const char* typeName() const override { return "Layer"; }

  private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};
using LayerPtr = std::shared_ptr<Layer>;

// The root of a tree the director runs; full-screen, positioned at the origin.
class Scene : public Node {
  public:
    static std::shared_ptr<Scene> create();
    Scene();
    const char* typeName() const override { return "Scene"; }
};
using ScenePtr = std::shared_ptr<Scene>;

} // namespace eng
