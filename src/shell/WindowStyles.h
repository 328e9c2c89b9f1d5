#pragma once
// Window styles: the look of every window. A style is named as the preference sets name it
// ("Cyan Dusk" is the program's own); each known name is Qt's Fusion style with a palette of
// its own. A name that is not known leaves the look as it is.

#include <QString>
#include <QStringList>

class TPreferences;

// The style the entry point applies before the boot.
inline const QString ProgramWindowStyle = QStringLiteral("Cyan Dusk");

// The names ApplyWindowStyle knows.
QStringList AvailableWindowStyles();
// Applies the style to the application; false (nothing changed) when the name is not known.
// Names are compared without regard to case.
bool ApplyWindowStyle(const QString& Name);
// Applies the style a preference set names when it is known; otherwise the look stays.
void SetCurrentStyle(const TPreferences& Preferences);
