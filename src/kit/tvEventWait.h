#pragma once
// A wait that keeps the window's events running: for waits on the main thread that must not
// freeze the screen (a handshake with a timer, a short pause between two steps).

// Runs the events of this thread for about Milliseconds, then returns.
void WaitWithEvents(int Milliseconds);

// Waits Milliseconds on the program's clock (kit/tvClock.h), serving the window's events
// meanwhile, so that the windows keep painting and a test that moves the clock ends it.
void WaitOnClock(int Milliseconds);
