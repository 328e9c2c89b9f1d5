#pragma once
// The splash window: the product's title, version and progress while the boot sets up the
// meeting data, the preferences, printing, sound and the main screen. Its window is still to
// come; until then no splash is open and the progress steps pass silently.

#include <QString>
#include <cstdint>

// Steps shown so far; never reset.
extern uint16_t SplashStepCounter;

// Opens the splash: Boot gives the boot's form with its progress line.
void ShowSplashScreen(bool Boot);
// Shows a progress text; with Advance the step counter grows by one and the boot waits 100 ms
// so that the step can be read. Nothing while no splash is open.
void ShowSplashProgress(const QString& Text, bool Advance = true);
bool SplashScreenOpen();
void CloseSplashScreen();
