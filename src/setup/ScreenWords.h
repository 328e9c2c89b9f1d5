#pragma once
// The captions of the setup screen's tabs and menus and of the main window's button that opens
// it, in the preference set's own words: messages that send the user there name them as they read.

#include "model/Preferences.h"

#include <QString>

inline QString DriversSetupTabCaption(const TPreferences& P) { return P.DescriptionDriver + QStringLiteral("s Setup"); }
inline QString MeetingSetupTabCaption(const TPreferences& P) { return P.DescriptionMeeting + QStringLiteral(" Setup"); }
inline QString SetupDriversMenuCaption(const TPreferences& P)
{
    return QStringLiteral("Setup ") + P.DescriptionDriver + QStringLiteral("s");
}
inline QString SetupMeetingButtonCaption(const TPreferences& P) { return QStringLiteral("Setup ") + P.DescriptionMeeting; }
