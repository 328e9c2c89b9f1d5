#pragma once
// What the rest of the program asks of the preferences window.

#include <QString>

// Adds a status line to the e-mail test list of the page for exporting results.
// LEAST FORM: filled by the preferences window (src/preferences)
void AddTestEmailMessage(const QString& Text);
