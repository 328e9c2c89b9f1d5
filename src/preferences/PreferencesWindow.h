#pragma once
// What the rest of the program asks of the preferences window.

#include <QString>

// Adds a status line to the e-mail test list of the page for exporting results (least form
// until the page is in place: logs).
void AddTestEmailMessage(const QString& Text);
