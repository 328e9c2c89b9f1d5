#include "preferences/PreferencesWindow.h"

#include "kit/tvLog.h"

void AddTestEmailMessage(const QString& Text) { LogText(QStringLiteral("AddTestEmailMessage"), Text); }
