#pragma once
// Window styles: the look of every window. A style is named as the preference sets name it:
// "Cyan Dusk" is the program's own (Qt's Fusion style with a palette of its own), "Windows" the
// toolkit's plain look, so that an operator can leave the program's style. A name that is not
// known leaves the look as it is.

#include <QString>
#include <QStringList>

class TPreferences;

// The style the entry point applies before the boot.
inline const QString ProgramWindowStyle = QStringLiteral("Cyan Dusk");

inline const QString PlainWindowStyle = QStringLiteral("Windows");

// The names ApplyWindowStyle knows, in the order the preferences list them.
QStringList GetStyleNames();
// The style applied last (its own spelling); empty before any.
QString CurrentWindowStyle();
// Applies the style to the application; false (nothing changed) when the name is not known.
// Names are compared without regard to case.
bool ApplyWindowStyle(const QString& Name);
// Applies the style a preference set names when it is known; otherwise (an empty name too) the
// look stays.
void SetCurrentStyle(const TPreferences& Preferences);
