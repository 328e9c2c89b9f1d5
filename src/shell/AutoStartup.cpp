#include "shell/AutoStartup.h"

#include "kit/tvLog.h"
#include "meeting/MeetingLoad.h"
#include "model/GlobalData.h"
#include "progression/JumpToRace.h"
#include "progression/Marshals.h"
#include "progression/NextRaceGrid.h"
#include "results/FrequencyClash.h"
#include "setup/MeetingsScreen.h"
#include "shell/BootFolder.h"
#include "shell/MainForm.h"

#include <QAction>

namespace {

const QString AutoStartupName = QStringLiteral("AutoStartup");

void AutoStartupLog(const QString& Text) { LogText(AutoStartupName, Text); }

// Runs the command behind a main window's item as a click on it would, or, where the option
// runs it whatever its state, also while the item is disabled.
void RunMainWindowCommand(const QString& Name, bool OnlyWhenEnabled)
{
    QAction* Item = MainForm != nullptr ? MainForm->Item(Name) : nullptr;
    if (Item == nullptr) {
        AutoStartupLog(QStringLiteral("No main window command ") + Name);
        return;
    }
    if (OnlyWhenEnabled && !Item->isEnabled()) {
        AutoStartupLog(Name + QStringLiteral(" is not enabled"));
        return;
    }
    AutoStartupLog(QStringLiteral("Running ") + Name);
    emit Item->triggered(Item->isChecked());
}

} // namespace

TAutoStartupPlan LoadMeetingPlan(bool Check, const QString& Command, bool OnlyWhenEnabled)
{
    TAutoStartupPlan Plan;
    Plan.LoadMeeting = true;
    Plan.Show = true;
    Plan.Check = Check;
    Plan.Command = Command;
    Plan.OnlyWhenEnabled = OnlyWhenEnabled;
    return Plan;
}

TAutoStartupPlan AutoStartupPlan(int32_t Option)
{
    TAutoStartupPlan Plan;
    switch (Option) {
    case 1:
        Plan = LoadMeetingPlan(true, QStringLiteral("MeetingStartRace"), true);
        Plan.FirstRace = true;
        break;
    case 2:
        Plan = LoadMeetingPlan(true);
        break;
    case 3:
        Plan = LoadMeetingPlan(true, QStringLiteral("RaceAdjustResults"));
        break;
    case 4:
        Plan.Command = QStringLiteral("LoadPreferencesButton");
        break;
    case 5:
        Plan.Command = QStringLiteral("DataBaseButton");
        Plan.OnlyWhenEnabled = true;
        break;
    case 6:
        Plan = LoadMeetingPlan(true, QStringLiteral("MeetingPractice"));
        break;
    case 7:
        Plan = LoadMeetingPlan(false, QStringLiteral("SetupMeetingMenu"));
        break;
    case 8:
        Plan = LoadMeetingPlan(false);
        Plan.SetupPage = SetupDriversPage;
        break;
    // "Skill Sort": no command of the main window sorts by skill, so the meeting is loaded and
    // shown as by "Load meeting".
    case 9:
        Plan = LoadMeetingPlan(true);
        break;
    case 10:
        Plan = LoadMeetingPlan(false, QStringLiteral("FileCreateWebFiles"), true);
        break;
    case 11:
        Plan = LoadMeetingPlan(false, QStringLiteral("AllData1"), true);
        break;
    // "Create and Print grids": showing the next race makes its grid; the grid listing prints it.
    case 12:
        Plan = LoadMeetingPlan(true, QStringLiteral("FilePrintGrids"), true);
        break;
    case 13:
        Plan = LoadMeetingPlan(true, QStringLiteral("PrintUserDefinedReports"));
        break;
    default:
        break;
    }
    return Plan;
}

void RunAutoStartupPlan(const TAutoStartupPlan& Plan)
{
    if (Plan.LoadMeeting)
        LoadMeetingData(false);
    bool RunCommand = !Plan.Command.isEmpty();
    if (Plan.FirstRace) {
        const uint16_t LoadedAt = OverallRaceNumber;
        OverallRaceNumber = 1;
        AutoStartupLog(QStringLiteral("OverallRaceNumber=1"));
        // The meeting's first race run already (a restart later in the day) is run again only as
        // the choice of a run race in "Set Next Race to Run" is: its stored result set aside
        // first. Otherwise the meeting stays where its load put it and nothing is started, so the
        // race is never stored a second time under another number.
        if (!NextRaceClearedToRun()) {
            OverallRaceNumber = LoadedAt;
            AutoStartupLog(QStringLiteral("next race already run: not started"));
            RunCommand = false;
        }
    }
    if (Plan.Show) {
        DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
        DisplayMarshals(0, false);
        DisplayNextRaceGrid();
    }
    if (Plan.Check)
        CheckIfClash(0, nullptr);
    if (Plan.SetupPage >= 0) {
        SetupPageIndex = Plan.SetupPage;
        ShowMeetingsScreen(false, false);
    }
    if (RunCommand)
        RunMainWindowCommand(Plan.Command, Plan.OnlyWhenEnabled);
}

void RunAutoStartupOption(int32_t Option, bool MeetingLoaded)
{
    if (Option <= 0 || Option >= AutoStartupOptionCount)
        return;
    AutoStartupLog(QStringLiteral("Automatic start: ") + AutoStartupOptionTexts[Option]);
    TAutoStartupPlan Plan = AutoStartupPlan(Option);
    if (MeetingLoaded && Plan.LoadMeeting) {
        AutoStartupLog(QStringLiteral("Meeting already loaded"));
        Plan.LoadMeeting = false;
    }
    RunAutoStartupPlan(Plan);
}
