#pragma once
// The language popup: a layer added over the screen that opened it, at z-order 1000.
// Screens open it through the language button (frame/LanguageButton.h), which reaches it
// by name in the screen flow's popup registry; this file is its only builder.

#include "engine/Layer.h"
#include "engine/Menu.h"

#include <memory>

class LanguageSelection : public eng::Layer {
  public:
    // The layer factory (builds the popup; sends its analytics hit).
    static std::shared_ptr<LanguageSelection> create();
    bool init() override;
    void Button_TouchMethod(eng::MenuItem* item);
    void Replace_Scene();
    void onTouchesBegan(const std::vector<eng::Touch>& t) override;
    void onTouchesMoved(const std::vector<eng::Touch>& t) override;
    void onTouchesEnded(const std::vector<eng::Touch>& t) override;
    void onExit() override;
    const char* typeName() const override { return "LanguageSelection"; }

  private:
    eng::Vec2 touchPoint_;
};
