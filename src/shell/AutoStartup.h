#pragma once
// The automatic start option: chosen in the boot menu and kept in the boot ini file, it is run at
// the end of the boot, so that a club that always starts the same way (load the meeting and run
// the first race, open the preferences, the driver database...) gets there without a click.

#include <QString>
#include <cstdint>

// What an option does, in this order: load the current meeting, make the first race of the
// running order the next one, show the next race with its marshals and grid, check it for radio
// frequency clashes, open the meeting setup screen at a page, run a command of the main window.
struct TAutoStartupPlan {
    bool LoadMeeting = false;
    bool FirstRace = false;
    bool Show = false;
    bool Check = false;
    int SetupPage = -1;            // -1: the meeting setup screen is not opened
    QString Command;               // the main window's menu item or tool button; empty: none
    bool OnlyWhenEnabled = false;  // the command runs only while its item is enabled

    bool operator==(const TAutoStartupPlan&) const = default;
};

inline constexpr int32_t AutoStartupOptionCount = 14;

// Loading the current meeting and showing its next race, checked for frequency clashes when
// Check, then the main window's command Command, if any.
TAutoStartupPlan LoadMeetingPlan(bool Check, const QString& Command = QString(), bool OnlyWhenEnabled = false);
// The plan of option Option (0 to 13, in the order of AutoStartupOptionTexts); nothing for 0 and
// for any number outside.
TAutoStartupPlan AutoStartupPlan(int32_t Option);
// Runs the plan of Option. MeetingLoaded: the boot has just loaded the current meeting (the
// start-up wizard continued it), so the plan does not read it all again.
void RunAutoStartupOption(int32_t Option, bool MeetingLoaded = false);
// Runs a plan: also how the boot takes up a meeting after a crash restart.
void RunAutoStartupPlan(const TAutoStartupPlan& Plan);
