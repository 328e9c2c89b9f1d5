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

class TMyidMessage;
// Sends Message on a worker of its own (the settings page's test e-mail), so that the caller's
// thread never waits for the server; the status texts go the usual way. Shut-down waits for it.
void SendEmailInBackground(const TMyidMessage& Message, const QString& Host, bool Secure, const QString& Password,
                           const QString& UserName);
// Waits until every such worker has ended; true when none was running.
bool WaitForBackgroundEmails();
