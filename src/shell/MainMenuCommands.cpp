/*
 * Carries out commands behind the main window's menus and buttons as free functions: the
 * countdown, the meeting schedule, quick set-ups, after-race work, the About box and the help
 * windows. A typical command passes its letters to Guards, may ask the user something, then
 * changes shared state such as CountdownStatus, LivePreferences or RaceData and saves or reports
 * the result. The countdown commands work on one shared countdown; an aborted status is lifted
 * here only by ToolsTimerRestartClick and ToolsTimerNewValueClick. Help windows open through one
 * helper that gives no viewer when the file is missing.
 */
#include "shell/MainMenuCommands.h"
#include "shell/HelpViewerForm.h"
#include "model/InstallationFolders.h"

#include <QDir>

#include "decoder/TransponderMatching.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSpeech.h"
#include "kit/tvVersion.h"
#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "output/MyLapsForm.h"
#include "platform/WindowMessages.h"
#include "preferences/PreferencesWindow.h"
#include "resultswindow/AdjustResultsForm.h"
#include "progression/CommandGuard.h"
#include "progression/MeetingLookups.h"
#include "progression/NextRaceGrid.h"
#include "progression/RequestData.h"
#include "progression/RaceChooser.h"
#include "progression/RequestDialogs.h"
#include "progression/JumpToRace.h"
#include "progression/RoundCancel.h"
#include "race/Countdown.h"
#include "race/MasterSlave.h"
#include "race/MeetingEstimate.h"
#include "race/PracticeSessions.h"
#include "race/RaceMonitorFeed.h"
#include "model/DataLinesAndTexts.h"

#include <QPushButton>
#include <QSysInfo>
#include <algorithm>

namespace {

// Puts the letters to CheckCommandRequirement one by one, left to right, and stops at the first
// refusal: with "ESO", a refused S means that O is never asked. An empty string passes. Letters
// must not be null, as it is read at once.
bool Guards(const char* Letters)
{
    for (const char* L = Letters; *L; ++L) {
        if (!CheckCommandRequirement(QLatin1Char(*L)))
            return false;
    }
    return true;
}

// A countdown command that left the countdown still says why on the status line, never silently.
void ReportCountdownLeftStill()
{
    // The note is asked for after the command has run, since it describes how the countdown was
    // left; an empty note means there is nothing to report.
    const QString Note = CountdownLeftStillNote();
    if (!Note.isEmpty())
        AddStatusBarMessage(Note, QString());
}

// The countdown in whole seconds; none counts as 0.
int32_t RemainingSeconds(int32_t RemainingMs) { return RemainingMs == NoCountdown ? 0 : RemainingMs / 1000; }


// The countdown speech items of the last ten seconds.
constexpr int FirstLastTenItem = 13;
// Both ends are included, so items 13 to 22 make ten, one for each second.
constexpr int LastLastTenItem = 22;
// The upper bound for walking RaceStartDescriptions, WavRaceReady1 and WavRaceStart1 together;
// they share one index, counted from 1.
constexpr int StartMethods = 7;

// The program's name and the maker's words in the About box and the phone command.
const QString ProgramName = QStringLiteral("Tarvex Race Management");
const QString ContactDetails = QStringLiteral("Support: see the contact page of the Tarvex manual (Help, F1).");
const QString TermsOfUse = QStringLiteral("This program is provided as is, without warranty of any kind.");
constexpr int AboutClientWidth = 470;

}  // namespace

void ToolsTimerDelayClick()
{
    if (Guards("ES"))
        DelayCountdown(true);
}

// The caption is the button's only record of its state: the caller passes in the one shown and
// must show the one returned. CountdownResumeCaption means the countdown is paused and is to go
// on; any other caption is taken as a request to pause. A refused command or an aborted countdown
// returns the caption unchanged, so the button does not claim a change that did not happen.
QString PauseTimerButtonClick(const QString& Caption)
{
    if (!Guards("ES"))
        return Caption;
    // An aborted countdown is taken up only by Start or a new value: the button neither restarts it
    // nor turns the abort into a pause.
    if (CountdownStatus == COUNTDOWN_ABORTED) {
        ReportCountdownLeftStill();
        return Caption;
    }
    if (Caption == CountdownResumeCaption) {
        RestartCountdown(true);
        return CountdownPauseCaption;
    }
    DelayCountdown(true);
    return CountdownResumeCaption;
}

// Lifts an abort by turning it into a user suspension before RestartCountdown runs, which is what
// sets this command apart from the pause button. If the countdown still does not move, the status
// line says why.
void ToolsTimerRestartClick()
{
    if (!Guards("ES"))
        return;
    if (CountdownStatus == COUNTDOWN_ABORTED)
        CountdownStatus = COUNTDOWN_USER_SUSPENDED;
    RestartCountdown(true);
    ReportCountdownLeftStill();
}

void ToolsTimerNewValueClick()
{
    if (!Guards("ESO"))
        return;
    // Under an enforced schedule the countdown follows the schedule, so a typed value is refused.
    // The check comes before the dialog, so the user is not asked for a value that cannot be used.
    // Set10SecsButtonClick keeps the same rule.
    if (LivePreferences != nullptr && LivePreferences->ScheduleEnforce && MeetingScheduleSet) {
        PopupError(ScheduleEnforcedRefusal);
        return;
    }
    const int32_t Value = GetTime(QStringLiteral("Enter new timer value"), RemainingSeconds(GetCountdownRemaining()));
    if (Value == -1)
        return;
    // Lifted only once a value has been entered: leaving the dialog with -1 returns earlier and
    // keeps the countdown aborted.
    if (CountdownStatus == COUNTDOWN_ABORTED)
        CountdownStatus = COUNTDOWN_USER_SUSPENDED;
    StartCountdown(Value, false);
    ReportCountdownLeftStill();
}

// Works in whole seconds and never gives less than 1, however large the downward step. With 95400
// ms left and -30 the result is 95 - 30 = 65; with 20000 ms left and -30 it is -10, raised to 1.
// With NoCountdown the remainder counts as 0, so +60 gives 60.
int32_t AdjustedCountdownSeconds(int32_t RemainingMs, int32_t DeltaSeconds)
{
    return std::max<int32_t>(1, RemainingSeconds(RemainingMs) + DeltaSeconds);
}

void ToolsTimerAdjustClick(bool Up)
{
    if (!Guards("ES"))
        return;
    const int32_t Value = GetTime(Up ? QStringLiteral("Enter amount to adjust upwards by")
                                     : QStringLiteral("Enter amount to adjust downwards by"),
                                  0);
    if (Value == -1)
        return;
    DelayCountdown(false);
    // The remaining time is read here, after the dialog has closed, so the amount applies to the
    // countdown as it stands now and not as it stood when the question was opened.
    StartCountdown(AdjustedCountdownSeconds(GetCountdownRemaining(), Up ? Value : -Value), false);
    ReportCountdownLeftStill();
}

void AbortTimerClick()
{
    // A second abort must not move CountdownPausedAt, which has to keep the moment of the first
    // one.
    if (CountdownStatus == COUNTDOWN_ABORTED)
        return;
    CountdownStatus = COUNTDOWN_ABORTED;
    // Start resumes from here: the time aborted does not count.
    CountdownPausedAt = NowTime().msecsSinceStartOfDay();
    LogTextNumber(QStringLiteral("MainForm.AbortTimerClick"), QStringLiteral("CdStatus="), int(COUNTDOWN_ABORTED));
    DisplayCountdown(0);
}

QString RaceTransponderColourQuestion(bool RaceRunning)
{
    return QStringLiteral("This will set the transponder colour to be used for the {b{r") +
           (RaceRunning ? QStringLiteral("CURRENT") : QStringLiteral("NEXT")) +
           QStringLiteral("}r}b race. Usage will revert to the default behaviour after that race");
}

void SetRaceColourTransponderClick()
{
    LogEnter(QStringLiteral("SetRaceColourTransponderClick"));
    if (!Guards("C"))
        return;
    // The default entry takes position 0, so a position in the list equals the colour's number:
    // choosing the third line gives 2, which is TransponderColourName 2. The answer can therefore
    // be stored without conversion, and 0 means no forced colour. Changing the order of the list
    // would break this.
    QStringList Colours{QStringLiteral("(default)")};
    const TPreferences& P = *LivePreferences;
    for (int I = 1; I <= P.TransponderAColoursNum; ++I)
        Colours.append(P.TransponderColourName.value(I));  // numbered from 1
    const int Chosen = PopupAskList(QStringLiteral("Set Race Transponder Colour"),
                                    RaceTransponderColourQuestion(RaceRunningState == RUNNING_RACE), Colours, 400, 380, 150,
                                    true, ForcedTransponderColour);
    if (Chosen < 0)
        return;
    ForcedTransponderColour = uint16_t(Chosen);
    // The stored details are cleared before the grid is shown again, so that the display is made
    // with the newly chosen colour.
    ClearNextRaceDetails();
    DisplayNextRaceGrid();
}

void SetupMeetingScheduleClick()
{
    LogEnter(QStringLiteral("SetupMeetingScheduleClick"));
    if (!Guards("E"))
        return;
    // The question is asked only when a schedule exists already; answering no leaves it as it was.
    if (MeetingScheduleSet &&
        !PopupAskYesNo(QStringLiteral("Setup Meeting Schedule"), QStringLiteral("This will overwrite the existing Meeting Schedule")))
        return;
    // Needed only as an argument; the count is not used afterwards. The entries are saved after
    // the calculation so that the new schedule is saved with them.
    uint16_t RacesLeft = 0;
    CalculateEstimatedCompletion(true, RacesLeft, false);
    SaveEntries(false);
    AddStatusBarMessage(QStringLiteral("Meeting Schedule setup."), QString());
}

// Rewrites the last ten countdown items to use a sound file without speech, then sets up the
// heads-up start method, and saves once at the end. The user's earlier values for these items are
// overwritten and not kept. Like the other quick set-ups, it calls no Guards; the yes/no question
// is the only gate.
void QuickSetupsNitroStartSpeechClick()
{
    if (!PopupAskYesNo(QuickSetupsCaption, QStringLiteral("Set up Speech for Nitro Finals (Grid Start)?")))
        return;
    TPreferences& P = *LivePreferences;
    for (int I = FirstLastTenItem; I <= LastLastTenItem; ++I) {
        P.WavCountdown1.FileName.SetValue(I, QStringLiteral("Countdown last 10"));
        P.WavCountdown1.Volume.SetValue(I, int32_t(-1));
        P.WavCountdown1.Pitch.SetValue(I, int32_t(0));
        P.WavCountdown1.BusyAction.SetValue(I, QLatin1Char('I'));
        P.WavCountdown1.SpeechText.SetValue(I, QString());
        P.WavCountdown1.UseSpeech.SetValue(I, false);
        P.WavCountdown1.Speed.SetValue(I, int32_t(0));
    }
    for (int I = 1; I <= StartMethods; ++I) {
        // The start method is found by its key, because its place among the seven can differ. Only
        // the first match is changed; with no match the countdown items and the delays below are
        // still set.
        if (P.RaceStartDescriptions[I].Key != QLatin1Char(START_HEADS_UP))
            continue;
        P.WavRaceReady1.BusyAction.SetValue(I, QLatin1Char('Q'));
        P.WavRaceReady1.SpeechText.SetValue(I, QStringLiteral("Cars Down"));
        P.WavRaceReady1.UseSpeech.SetValue(I, true);
        P.WavRaceStart1.FileName.SetValue(I, QStringLiteral("Run Race Start"));
        P.WavRaceStart1.BusyAction.SetValue(I, QLatin1Char('I'));
        P.WavRaceStart1.UseSpeech.SetValue(I, false);
        break;
    }
    P.RaceDelayStart1 = 1;
    P.RaceDelayStart2 = 0;
    SavePreferences();
}

void QuickSetupsTieBreakClick()
{
    if (!PopupAskYesNo(QuickSetupsCaption, QStringLiteral("Set up IFMAR, AARCMCC 2011 Tie Break Method?")))
        return;
    LivePreferences->TieMethodLegs = QLatin1Char('U');
    SavePreferences();
}

// Applies the method to all rows of the race class table and saves them before the preferences
// window opens, so the class changes stay even if the user changes nothing there.
void QuickSetupsCombinedClick()
{
    if (!PopupAskYesNo(QuickSetupsCaption, QStringLiteral("Set up Qualifying by Combined Result?")))
        return;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
        RaceData->SortFinalsMethod.SetValue(Row, QLatin1Char('A'));
    SaveEntries(false);
    DisplayDialog(0, QStringLiteral("Additional settings are required to be set up, on the next screen..."));
    OpenPreferencesForm(QStringLiteral("Heats for Qualifying (IFMAR)"), false, -1, false);
}

void SoundSirenClick()
{
    Sound(LivePreferences->WavSiren1);
    Sound(LivePreferences->WavSiren2);
}

void UploadToMyLapsClick()
{
    LogEnter(QStringLiteral("UploadToMyLapsClick"));
    if (Guards("E"))
        MyLapsUpload();
}

void RaceAdjustResultsClick()
{
    LogEnter(QStringLiteral("RaceAdjustResultsClick"));
    if (Guards("E"))
        AdjustRaceResults(SaveDirectory, QString());
}

QString AboutBoxText()
{
    const QString Break = QStringLiteral("\r\n");
    return QStringLiteral("{b{r") + ProgramName + QStringLiteral("}r}b") + Break + QStringLiteral("Program version: ") +
           ExeVersion + QLatin1Char('.') + ExeRelease + Break + QStringLiteral("Running on ") + QSysInfo::prettyProductName() +
           QStringLiteral(" Platform ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion() + Break + Break +
           ContactDetails + Break + TermsOfUse;
}

void AboutMenuClick()
{
    LogEnter(QStringLiteral("AboutMenuClick"));
    // With a responder set, the text goes through PopupOk and the custom dialog is not built. Both
    // ways take their text from AboutBoxText, so they cannot differ in wording.
    if (DialogResponder.Get()) {
        PopupOk(AboutBoxText());
        return;
    }
    auto* Dialog = new TCustomDialogForm();
    Dialog->setObjectName(QStringLiteral("AboutBox"));
    Dialog->SetIcon(IconInformation);
    Dialog->SetClientWidth(AboutClientWidth);
    Dialog->setWindowTitle(QStringLiteral("About Tarvex"));
    Dialog->SetText(AboutBoxText());
    Dialog->CancelButton->hide();
    Dialog->OKButton->show();
    Dialog->PositionButtonsAndSize();
    Dialog->ShowModal();
}

void HelpPhoneHomeClick()
{
    Sound(QStringLiteral("Tarvex support contact details"));
    DisplayDialog(0, ContactDetails);
}

void CheckClassCompletedMenuClick()
{
    const int Race = GetOverallRaceNum(QStringLiteral("After Race Tasks"),
                                       QStringLiteral("Select race for which after race tasks are to be run"));
    if (Race <= 0)
        return;
    // The posted message carries only zeros, so the race number and PracticeSaveNumber have to be
    // in place before it is posted; its handler runs later, from the main window's message loop.
    OverallRaceNumber = uint16_t(Race);
    LogTextNumber(QStringLiteral("CheckClassCompletedMenuClick"), QStringLiteral("OverallRaceNumber="), Race);
    PracticeSaveNumber = 1;
    PostToMainWindow(WM_RACE_RESULTS_CLOSED, 0, 0);
}

void SetNextRaceMenuClick()
{
    LogEnter(QStringLiteral("RaceJumpClick"));
    if (Guards("EU"))
        SelectJumpToRace();
}
void Set10SecsButtonClick()
{
    LogEnter(QStringLiteral("Set10SecsButtonClick"));
    if (!Guards("ESO"))
        return;
    if (LivePreferences->ScheduleEnforce && MeetingScheduleSet) {
        PopupError(ScheduleEnforcedRefusal);
        return;
    }
    // Ten seconds leave no room for the calls: they count as made.
    NextRaceCallDone = true;
    // These flags are set only after both refusals above, so a refused command leaves the pending
    // calls as they were. They are set before the countdown starts, so that its first tick already
    // finds the calls marked as made.
    GridsCalled = true;
    UncheckedDriversCalled = true;
    SirenBeforeRace1Done[1] = true;
    SirenBeforeRace1Done[2] = true;
    // Purged before the new countdown starts, so that sounds from the old one do not run into the
    // last ten seconds and none of the new one's are lost.
    SoundPurge();
    StartCountdown(10, false);
    ReportCountdownLeftStill();
}
namespace {
// A viewer on a help file with its caption; null (after the error box) when the file is missing.
THelpViaHTMLForm* OpenHelpViewer(QPointer<THelpViaHTMLForm>& Viewer, const QString& Caption, const QString& Path)
{
    CreateForm(Viewer, true, false, false);
    Viewer->setWindowTitle(Caption);
    Viewer->SetHelpFileName(Path);
    Viewer->FIndexDirectory = TempFiles;
    // An empty name after SetHelpFileName is the sign that the file was not found. The viewer was
    // created before this was known, so it is closed here and the caller needs only to test for
    // null.
    if (Viewer->FHelpFileName.isEmpty()) {
        Viewer->close();
        return nullptr;
    }
    return Viewer;
}
} // namespace

void ShowHelpFile(const QString& Caption, const QString& FileName, bool Modal)
{
    // A QPointer does not own the window: a viewer shown without waiting lives on after this
    // function returns. It also turns null if the window is destroyed during ShowModal, which is
    // why it is tested again before the close.
    QPointer<THelpViaHTMLForm> Viewer;
    if (!OpenHelpViewer(Viewer, Caption, QDir(HelpFiles).filePath(FileName)))
        return;
    if (!Modal) {
        Viewer->show();
        return;
    }
    Viewer->ShowModal();
    // Waited for: gone once the user is done with it.
    if (Viewer)
        Viewer->close();
}
void ShowUpgradeNotes(bool Wait)
{
    ShowHelpFile(QStringLiteral("Tarvex Upgrade Notes"), QStringLiteral("UpgradeNotes.html"), Wait);
}
// Reuses the shared viewer while it holds the same file and loads again only for another one. The
// names are compared as plain text, so callers should write the same file the same way each time.
// Unlike in ShowHelpFile, FileName is not joined to the HelpFiles folder here.
void ShowHelpAnchor(const QString& FileName, const QString& Anchor)
{
    // Made at the first F1 and kept: a later press only moves it to another place.
    if ((!HelpViaHTMLForm || HelpViaHTMLForm->FHelpFileName != FileName)
        && !OpenHelpViewer(HelpViaHTMLForm, QStringLiteral("Tarvex F1 Help"), FileName))
        return;
    HelpViaHTMLForm->show();
    // The window in use is in front of it by now: it comes forward over that window.
    HelpViaHTMLForm->raise();
    HelpViaHTMLForm->activateWindow();
    // The topic list comes with the document; the jump waits for it.
    HelpViaHTMLForm->DocumentComplete();
    HelpViaHTMLForm->SetLocation(Anchor);
}

void CancelOpenPreferencesWindow()
{
    // As its own Cancel would: edits made meanwhile are not dropped without a question.
    if (PreferencesForm && PreferencesForm->isVisible())
        PreferencesForm->CancelButtonClick();
}

void PrintPracticeSessionMenuClick()
{
    // With OptionsGoKartRental on, the requirements are not asked at all. Otherwise E, N and M
    // must all pass, asked in that order up to the first refusal.
    if (LivePreferences->OptionsGoKartRental
        || (CheckCommandRequirement(QLatin1Char('E')) && CheckCommandRequirement(QLatin1Char('N'))
            && CheckCommandRequirement(QLatin1Char('M'))))
        PrintPracticeSession(QChar(PRACTICE_PRINT_CHOOSE), 0);
}

void RaceMonitorResetAndRefresh()
{
    // The order matters: the initial message goes first, so that the full set of data sent next
    // follows the reset and is not wiped by it.
    RaceMonitorSendInit();
    RaceMonitorSendAll();
}
