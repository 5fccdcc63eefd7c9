#pragma once
// The application object and the host's entry into the library.

#include "engine/Engine.h"

namespace app {

// Seconds after a screen change's fade in which new touches are dropped (AppDelegate.cpp).
constexpr double kSettleAfterChange = 0.5;

class AppDelegate : public eng::Application {
  public:
    // Configures the window (design resolution, frame interval) and runs the splash screen.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and mutes music and effects.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and restores the volumes from status_sound.
    void applicationWillEnterForeground() override;
    // Asks the host for a full-screen advertisement.
    void ShowFullScreenAd();
};

// The native initialisation the platform calls each time its drawing surface is created.
// First call for this engine: sets the frame size, creates the application object and
// starts the application loop. Later calls (the drawing context was lost): resets the
// engine's drawing state and posts "event_come_to_foreground"; no scene is rebuilt.
void nativeInit(eng::Engine& engine, int width, int height);
// The application object (null before the first nativeInit).
AppDelegate* application();
// Drops the application object (tests and the runner, at the end of a game).
void shutdown();

} // namespace app
