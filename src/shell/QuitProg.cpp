/*
 * Runs the shut-down as one straight sequence: questions first, then closing words and saving,
 * then the stopping of connections, and last the marker, the log and a possible restart. The
 * questions can still call it off; once they are passed, QuitProg runs to its end and returns
 * true. QuitProgClosing is set before the first question and stays set after a completed run, so a
 * second call is refused. The message loop is not ended directly but by a zero timer, after the
 * caller has returned.
 */
#include "shell/QuitProg.h"
#include "shell/TrayMenu.h"
#include "shell/HelpViewerForm.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingEntries.h"
#include "kit/tvExecuteFile.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSpeech.h"
#include "kit/tvTranslation.h"
#include "decoder/DecoderLink.h"
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderTest.h"
#include "output/HTMLviaEmail.h"
#include "model/GlobalData.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "shell/InstallationSettings.h"
#include "shell/MainForm.h"
#include "shell/NextRaceDetailsForm.h"
#include "shell/UpdateCheck.h"
#include "setup/MeetingsScreen.h"
#include "model/ShellServices.h"
#include "race/CurrentStandings.h"
#include "race/MultipleMonitorMainForm.h"
#include "race/MultipleMonitorPage.h"
#include "race/MasterSlave.h"
#include "race/RaceMonitorFeed.h"
#include "race/RideScoreboard.h"
#include "setup/DriverDatabaseOperations.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

bool QuitProgClosing = false;
TSeam<TQuitProgRestartRoutine> QuitProgRestartRoutine;
TSeam<TQuitProgExitRoutine> QuitProgExitRoutine;

namespace {

const QString QuitName = QStringLiteral("QuitProg");
constexpr uint8_t TransponderTestCloseRequested = 5;
constexpr int TransponderTestCloseWaits = 101;
// 101 waits of 100 ms give a limit of 10.1 seconds.
constexpr int TransponderTestCloseWaitMs = 100;

void QuitProgLog(const QString& Text) { LogText(QuitName, Text); }

// The installed routine replaces the real start completely; its int result is not used. Both paths
// pass UserRestartedSwitch, by which the new process can tell that it was restarted.
void StartAgain()
{
    const QString Program = QCoreApplication::applicationFilePath();
    if (const TQuitProgRestartRoutine Restart = QuitProgRestartRoutine.Get())
        Restart(Program, UserRestartedSwitch);
    else
        ExecuteFile(Program, UserRestartedSwitch, false, false);
}

// Each window is tested for null first, because a shut-down can come before it was created.
// CutDown is false without LivePreferences, and that is what lets the two later conditions
// dereference the pointer.
void SaveWindowLayouts()
{
    if (NextRaceDetailsForm != nullptr)
        SaveFormComponents(NextRaceDetailsForm);
    if (MainForm != nullptr)
        SaveFormComponents(MainForm);
    // A further monitor's main screen keeps its layout only while it stands in for the cut-down main window.
    const bool CutDown = LivePreferences != nullptr && LivePreferences->MultipleMonitorsCutDownMain;
    if (CutDown && LivePreferences->MultipleMonitorsNormalRace && MultipleMonitorsNormalMainScreen != nullptr)
        SaveFormComponents(MultipleMonitorsNormalMainScreen);
    if (CutDown && LivePreferences->MultipleMonitorsSimpleRace && MultipleMonitorsSimpleMainScreen != nullptr)
        SaveFormComponents(MultipleMonitorsSimpleMainScreen);
}

// Asks the transponder test window to close and gives it about ten seconds.
void CloseTransponderTest()
{
    if (TransponderTestState == 0)
        return;
    // Writing the request is all that is done to the window here; the loop then watches for the
    // state to become 0. Messages must be processed during the wait so that the window can react.
    // If the state is still not 0 after the last wait, the shut-down goes on regardless.
    TransponderTestState = TransponderTestCloseRequested;
    for (int Count = 1; Count <= TransponderTestCloseWaits && TransponderTestState != 0; ++Count) {
        WaitProcessingMessages(TransponderTestCloseWaitMs);
        QuitProgLog(QStringLiteral("closing transponder test: ") + QString::number(Count));
    }
}

// The setup screen left open with changes: they are saved or let go as the operator says, as
// its own Cancel asks; false when he would rather not exit.
bool SaveSetupChangesBeforeExit()
{
    // Without the form, without loaded meeting data or without changes there is nothing to ask,
    // and the exit may proceed.
    if (!SetupMeetingsForm || !MeetingDataLoaded || !SetupMeetingsForm->GetFormHasChanged())
        return true;
    // When saving the entries is refused, the ordinary question is skipped and the form settles
    // the matter; its result decides whether the exit continues.
    if (EntriesSaveRefused())
        return SetupMeetingsForm->SettleRefusedSave(true);
    const int Answer = PopupAskButtons(QStringLiteral("Tarvex Exit"),
                                       QStringLiteral("The meeting setup screen has changes that are not saved.\r\n"
                                                      "Save them before exiting?"),
                                       QStringLiteral("Save,Do not save,Cancel"));
    // The answers count down from -1 in the order of the captions: -1 is Save, -2 is Do not save.
    // Any other value, Cancel included, gives false and stops the exit.
    if (Answer == -1) {
        SetupMeetingsForm->SaveButtonClick();
        return true;
    }
    return Answer == -2;
}

void TellExitLine()
{
    // The upper bound is exclusive, so 19 lines give an index from 0 to 18.
    const QString& Line = ExitLines[QRandomGenerator::global()->bounded(int(ExitLines.size()))];
    Sound(Line);
    DisplayDialog(0, Line);
}

} // namespace

// The size is part of the type and is repeated in the header, so both must change together. Too
// many texts do not compile, but too few leave empty strings at the end that could be drawn as an
// exit line.
const std::array<QString, 19> ExitLines = {
    QStringLiteral("The race is over. The marshals may now stop looking busy."),
    QStringLiteral("Every lap ends where it began. So does this program."),
    QStringLiteral("A transponder walks into a bar. The bar counts it."),
    QStringLiteral("Slow cars finish too. They just see more of the track."),
    QStringLiteral("Fun fact: the chequered flag has never won a race."),
    QStringLiteral("Brakes are only for people who plan to come back."),
    QStringLiteral("The fastest lap of the day was the lap home."),
    QStringLiteral("Remember to take the batteries out of the car. And the car out of the battery box."),
    QStringLiteral("Fun fact: a radio-controlled car has never asked for directions."),
    QStringLiteral("Results are final. Excuses are optional."),
    QStringLiteral("Second place is the first of the losers, but the best of the rest."),
    QStringLiteral("The pit lane is closed. The snack bar is not."),
    QStringLiteral("Every crash is a lesson. Some drivers are very well educated."),
    QStringLiteral("Fun fact: tyres wear out faster when they are watched."),
    QStringLiteral("Gone in sixty seconds. Timed to the thousandth."),
    QStringLiteral("The grid is empty. Time to go home and charge everything."),
    QStringLiteral("Marshal of the day: whoever picked up the most cars."),
    QStringLiteral("Fun fact: the hairpin was named after a very slow barber."),
    QStringLiteral("Drive home safely. There is no minimum lap time on the motorway."),
};

bool QuitProg(const QString& Letters)
{
    LogEnter(QuitName + QLatin1Char(',') + Letters + QStringLiteral(", ")
             + (QuitProgClosing ? QStringLiteral("True") : QStringLiteral("False")));
    if (QuitProgClosing) {
        QuitProgLog(QStringLiteral("already closing..."));
        return false;
    }
    // Set before the dialogs below, since a second close request can arrive while one of them is
    // open; it then meets the test above. Each refusal that follows must clear the flag, or the
    // program could no longer be closed through here.
    QuitProgClosing = true;
    QuitProgLog(QStringLiteral("continuing..."));

    // With "R" alone this is false: no question is asked, unsaved setup changes are not offered
    // for saving and no layouts are stored, yet the restart at the end still happens. A blank
    // together with R gives both the user exit and the restart.
    const bool UserExit = Letters.contains(QLatin1Char(' '));
    if (UserExit && !CorvaneModeOnly
        && !PopupAskYesNo(QStringLiteral("Tarvex Exit"), QStringLiteral("Do you really want to exit?"))) {
        QuitProgLog(QStringLiteral("not exiting..."));
        QuitProgClosing = false;
        return false;
    }
    // This is asked in the database-only mode too, where the general exit question is left out.
    if (UserExit && !SaveSetupChangesBeforeExit()) {
        QuitProgLog(QStringLiteral("not exiting..."));
        QuitProgClosing = false;
        return false;
    }
    // From here on nothing returns false: the exit is decided.
    QuitProgLog(QStringLiteral("ok"));
    // The main window may not exist yet. Its exit action is disabled and its clock stopped before
    // the longer steps, some of which process messages.
    if (MainForm != nullptr) {
        if (auto* FileExit = MainForm->findChild<QAction*>(QStringLiteral("FileExit")))
            FileExit->setEnabled(false);
        MainForm->StopClock();
    }
    if (WasRestarted)
        DisplayDialog(0, RestartedSessionText);
    if (UserExit && !CorvaneModeOnly) {
        Sound(QStringLiteral("Tarvex closing down"));
        if (PlayExitSound && LivePreferences != nullptr)
            Sound(LivePreferences->WavExiting);
    }
    if (UserExit) {
        QuitProgLog(QStringLiteral("normal close"));
        SaveWindowLayouts();
        // New drivers and classes of a meeting not yet concluded would otherwise be lost to the
        // database.
        UpdateAndSortDatabase(true);
        if (UseJokesOnExit)
            TellExitLine();
    }

    QuitProgLog(QStringLiteral("closing transponder test"));
    CloseTransponderTest();
    QuitProgLog(QStringLiteral("SetConnectionTerminating"));
    SetConnectionTerminating();
    // The database-only mode never started the decoder link nor the e-mail thread.
    if (!CorvaneModeOnly && LivePreferences != nullptr) {
        QuitProgLog(QStringLiteral("ShutdownTransponders"));
        ShutdownTransponders(LivePreferences->RaceInputMethod);
    }
    ShutdownRIDE();
    RaceMonitorShutdown();
    ShutdownHTMLviaLANMultiple();
    if (!CorvaneModeOnly) {
        QuitProgLog(QStringLiteral("ShutdownHTMLviaEmail"));
        ShutdownHTMLviaEmail();
    }
    if (LivePreferences != nullptr)
        ShutdownMasterSlave(*LivePreferences);
    ShutdownTransponderEmulation();
    LanguageTranslationShutdown();
    ShutdownCurrentResults();
    CheckLatestVersionWaitUntilClosed();
    QuitProgLog(QStringLiteral("RemoveFromTray"));
    RemoveFromTray();
    QuitProgLog(QStringLiteral("closing any help screens..."));
    CloseHelpViewers();

    // The marker goes before StartAgain, so that the new process does not take this orderly exit
    // for a crash. With an empty VersionDataArea no removal is tried.
    QuitProgLog(QStringLiteral("deleting TarvexNotClosed"));
    if (!VersionDataArea.isEmpty())
        QFile::remove(NotClosedMarkerFile());

    // The log closes after the last QuitProgLog call of this function and before a new process is
    // started.
    if (LoggingActive)
        LoggingClose(QStringLiteral("System closing down, called by QuitProg"));

    if (Letters.contains(QLatin1Char('R')))
        StartAgain();

    // The loop ends once the handler that called us has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (const TQuitProgExitRoutine Exit = QuitProgExitRoutine.Get())
            Exit();
        else
            QCoreApplication::exit(0);
    });
    return true;
}
