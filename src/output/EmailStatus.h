#pragma once
// The status texts of the results e-mail thread on their way to the main window's status line.
// The thread queues a text and posts one WM_EMAIL_STATUS per text; the main window takes one
// text per message. Safe from any thread.

#include <QString>

// The texts kept waiting; a further text replaces the oldest one still waiting.
inline constexpr int EmailStatusRingSize = 200;

// Queues Text and posts WM_EMAIL_STATUS to the main window.
void AddEmailStatus(const QString& Text);
// Takes the oldest waiting text; false when none waits.
bool NextEmailStatus(QString& Text);
// Drops every waiting text (program end; tests).
void ClearEmailStatus();
