#pragma once
// The results e-mails waiting to go (a ring of 200 slots, at most 199 waiting) and the thread
// that sends them, one after the other, at the lowest priority. QueueHTMLviaEmail (declared with
// the other results pages in output/WebPublishing.h) fills the ring on the main thread.

#include <QString>

inline constexpr int HTMLviaEmailQueueSize = 200;

// Starts the e-mail thread (boot).
void SetupHTMLviaEmail();
// Stops the e-mail thread: a send in progress is ended, the thread joined; e-mails still waiting
// are not sent (shut-down).
void ShutdownHTMLviaEmail();
// True while the thread runs.
bool HTMLviaEmailRunning();
// E-mails waiting in the ring.
int HTMLviaEmailWaiting();
