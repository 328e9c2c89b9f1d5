// The main window's menu items and tool buttons, each used as the user does (a mouse click on the
// real window) and judged by what it is seen to do: a window opened, a dialog asked, a file
// written, or nothing at all.

#include "shell/MainForm.h"

#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvFormScreen.h"
#include "kit/tvHelpContext.h"
#include "kit/tvLog.h"
#include "kit/tvNamedControls.h"
#include "kit/tvSpeech.h"
#include "kit/tvToolBar.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "platform/Printers.h"
#include "preferences/PreferencePage.h"
#include "preferences/PreferencesWindow.h"
#include "setup/FrequencyListForm.h"
#include "decoder/TransponderTestServices.h"
#include "meeting/MeetingRoutines.h"
#include "shell/MainMenuCommands.h"
#include "resultswindow/ResultsWindowForm.h"
#include "model/RunRaceTables.h"
#include "preferences/PageInternational.h"
#include "progression/WhatRaceForm.h"
#include "setup/MeetingsScreen.h"
#include "shell/ApplicationHook.h"
#include "shell/HelpContexts.h"
#include "shell/HelpViewerForm.h"
#include "shell/ToolBarConfig.h"

#include "MainFormTestAccess.h"
#include "MainWindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QTextEdit>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <QMenuBar>
#include <QRegularExpression>
#include "preferences/PagesViewDisplay.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

namespace {

// Judges each command by what a real click is seen to do. A case hands its click to EffectsOf,
// which notes the windows and files before and after it, cancels modal windows from a timer so
// that a blocking click returns, and gives back the outcome as strings to be matched.
// BeforeMainWindow prepares the log and the list of missing controls before the window is made.
// TearDown removes windows left open while the main window still stands, and closes the log after
// the main window is gone.
class MainWindowWiringTest : public TMainWindowTest {
protected:
    // TMainWindowTest::SetUp calls this hook just before CreateForm, so whatever must be in force
    // while the main window wires its controls belongs here and not in a test's body.
    void BeforeMainWindow() override
    {
        // The log lies in the test's own area, below the folder that EffectsOf scans, which is why
        // files ending in trace.log are left out of the effects there.
        LoggingInitialise(Path(QStringLiteral("trace.log")));
        // Emptied before the window is made, the list later holds just the names reported since
        // then. The checks on MissingControls() at the end of a case therefore cover the wiring
        // done during CreateForm too.
        ClearMissingControls();
    }
    // The order matters. The other windows go first, then the base class deletes the main window
    // and stops the sound, and the log is closed last so that it is still open while all of that
    // is destroyed.
    void TearDown() override
    {
        CloseOtherWindows();
        // The printer choice outlives the main window, and a case that accepts Print Setup changes
        // it. Putting back a default choice keeps that case's landscape layout out of the next
        // one.
        SetPrinterChoice(TPrinterChoice());
        TMainWindowTest::TearDown();
        LoggingClose(QStringLiteral("test over"));
    }

    static QSet<QString> FilesBelow(const QString& Folder)
    {
        // A set lets the caller subtract the state before from the state after. The entries are
        // paths with their folders, so files of one name in two folders stay distinct. A file that
        // was there already and is written again leaves the set as it was, and does not count as
        // an effect.
        QSet<QString> Files;
        QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext())
            Files.insert(It.next());
        return Files;
    }

    static QList<TtvFormScreen*> ShownWindows()
    {
        // Three tests pick the forms: not the main window, visible now, and a window in its own
        // right, which leaves out a kit form embedded in another. The result is a snapshot of
        // plain pointers, to be used before anything deletes those forms.
        QList<TtvFormScreen*> Shown;
        for (TtvFormScreen* Form : AllForms())
            if (Form != MainForm.data() && Form->isVisible() && Form->isWindow())
                Shown << Form;
        return Shown;
    }

    static void CloseOtherWindows()
    {
        // A window still waiting in its own loop is let go first.
        for (int Round = 0; Round < 20; ++Round) {
            bool Waiting = false;
            for (TtvFormScreen* Form : AllForms())
                if (Form != MainForm.data() && Form->InModalLoop()) {
                    // Asking for the cancel result comes first because it is the gentler way out:
                    // it lets the form's own loop finish. Closing is kept for a form still in its
                    // loop when round 1 begins.
                    if (Round == 0)
                        Form->SetModalResult(mrCancel);
                    else
                        Form->close();
                    Waiting = true;
                }
            if (!Waiting)
                break;
            QCoreApplication::processEvents();
        }
        // Only now are the visible windows deleted, after the loops above have had their chance to
        // end: a form destroyed inside its own loop would leave that loop running on a dead
        // object. The loop walks the copy that ShownWindows returns, not the live list of forms.
        for (TtvFormScreen* Form : ShownWindows())
            delete Form;
        // The setup screen is deleted by its own pointer as well, since ShownWindows misses it
        // while it is hidden. When there is no screen the pointer is null and the delete does
        // nothing.
        delete SetupMeetingsForm.data();
        // QCoreApplication::processEvents does not carry out deletions asked for with deleteLater.
        // Sending those events by hand makes such objects go here, and not in the middle of a
        // later click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What Act is seen to do: "window:<class>" for a window left open, "modal:<class> <title>"
    // for a modal window (cancelled at once), "asked:<caption>" for a question or message of the
    // dialog routines (answered No), "file:<name>" for a file written below the test's area.
    QStringList EffectsOf(const std::function<void()>& Act)
    {
        QStringList Effects;
        // Files and windows are noted before the act because an effect is a difference: what was
        // already there is not reported, even if the act brings it forward or writes to it again.
        const QSet<QString> FilesBefore = FilesBelow(Path(QString()));
        const QList<TtvFormScreen*> WindowsBefore = ShownWindows();
        // The scripted dialogs answer for the length of this call and keep a record of each
        // request, which is read once the act is over. The default answer No makes a command that
        // asks for confirmation stop there, so that Exit or Restart can be clicked without ending
        // the test.
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::No());
        // A modal window runs an event loop of its own inside Act, so the code after Act() is not
        // reached until that window ends. The timer still fires in the inner loop, which makes it
        // the place from which the window can be named and cancelled.
        QTimer Closer;
        Closer.setInterval(5);
        // Remembers the window handled at the last tick, to tell a first meeting from a second. As
        // a QPointer it turns null when that window is destroyed, so a new window that happens to
        // get the same address is not taken for the old one.
        QPointer<QWidget> LastSeen;
        QObject::connect(&Closer, &QTimer::timeout, [&Effects, &LastSeen] {
            // Qt's own modal widget has precedence. The two loops below search further just while
            // nothing has been found, so one tick deals with one window; a second window waiting
            // beneath it is dealt with at a later tick.
            QWidget* Modal = QApplication::activeModalWidget();
            // A kit window in its own modal loop counts as modal too.
            for (TtvFormScreen* Form : AllForms())
                if (Modal == nullptr && Form->InModalLoop() && Form->isVisible())
                    Modal = Form;
            // So does a dialog that locks the other windows while it waits.
            for (QWidget* Window : QApplication::topLevelWidgets())
                if (Modal == nullptr && Window->isVisible() && qobject_cast<TCustomDialogForm*>(Window) != nullptr)
                    Modal = Window;
            // Most acts open nothing modal, and then a tick leaves no trace. Effects grows just
            // when there is a window to name.
            if (Modal == nullptr)
                return;
            // The line is built as class, space, title, for example "modal:TWhatRaceForm Race
            // Number". A window that survives its first tick is written down again at the next
            // one. That does no harm, because the callers look for a matching line and do not
            // count them.
            Effects << QStringLiteral("modal:") + ClassNameOf(*Modal) + QLatin1Char(' ')
                           + Modal->windowTitle();
            auto* Dialog = qobject_cast<TCustomDialogForm*>(Modal);
            // The ways out are tried from the most natural to the bluntest. A dialog with a
            // visible Cancel button has it clicked, one without gets the cancel result directly,
            // another kit form gets the result at the first tick, and whatever is still there at
            // the next tick, or is no kit form at all, is closed.
            if (Dialog && Dialog->CancelButton && Dialog->CancelButton->isVisible())
                Dialog->CancelButton->click();
            else if (Dialog)
                Dialog->SetModalResult(mrCancel);
            else if (auto* Form = dynamic_cast<TtvFormScreen*>(Modal); Form && Modal != LastSeen)
                Form->SetModalResult(mrCancel);
            else
                Modal->close();  // a window that its result does not end closes as the user closes it
            // Set after the window was handled. If the same form is still modal 5 ms later, the
            // comparison with LastSeen fails its first branch and the form is closed and not
            // cancelled once more.
            LastSeen = Modal;
        });
        // Started before Act, since a click that opens a modal window does not come back until
        // that window has ended. Started afterwards, the timer would come too late.
        Closer.start();
        Act();
        // Work that the click merely queued runs here, with the timer still going, so that a modal
        // window opened by a queued event is cancelled too. The timer stops after that, before the
        // effects are gathered.
        QCoreApplication::processEvents();
        Closer.stop();
        // Caption and text are joined by a colon and a space: the caption "Tarvex Exit" with the
        // text "Do you really want to exit?" gives "asked:Tarvex Exit: Do you really want to
        // exit?". With an empty caption the line begins "asked:: ", as one line of the command
        // table expects.
        for (const TDialogRequest& Request : Dialogs.Requests())
            Effects << QStringLiteral("asked:") + Request.Caption + QStringLiteral(": ") + Request.Text;
        // A window counts when it is visible after the act and was not in the list before. One
        // that was opened and closed again during the act appears here in no way; if it was modal,
        // the timer has already named it.
        for (TtvFormScreen* Form : ShownWindows())
            if (!WindowsBefore.contains(Form))
                Effects << QStringLiteral("window:") + ClassNameOf(*Form);
        // The area is scanned a second time and the first set subtracted. Just the file name goes
        // into the effect, without its folder, so the tables need not know where below the test's
        // area a report is written.
        const QSet<QString> FilesAfter = FilesBelow(Path(QString()));
        for (const QString& File : FilesAfter - FilesBefore)
            if (!File.endsWith(QStringLiteral("trace.log")))
                Effects << QStringLiteral("file:") + QFileInfo(File).fileName();
        return Effects;
    }

    // As a member of the fixture the clock is set before SetUp begins and put back after TearDown
    // has ended, so the main window is made, used and destroyed at one fixed time.
    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
};

// Runs a short table of commands in one main window, each through EffectsOf, with the leftovers
// cleared between them. Unlike the full table in MainWindowEveryCommandTest, this case lets Print
// Setup be accepted, and checks afterwards that the choice was kept.
TEST_F(MainWindowWiringTest, EveryButtonAndItemDoesWhatItSays)
{
    // Gives the commands something to act on: one class with two drivers, race 1 as the next race,
    // and reports sent to text files in the meeting's folder. The expected "file:Meeting
    // Summary.prn" depends on that destination.
    SetUpMeeting();
    // The boot enables the window once it is ready.
    MainForm->setEnabled(true);
    // The clicks go to real widgets at their places on the window, so it has to be shown first,
    // and made active so that commands which look for the active window find this one.
    MainForm->show();
    QApplication::setActiveWindow(MainForm.data());
    int PrinterDialogsAsked = 0;
    const TScopedSeam PrinterDialogs(PrinterSetupDialogs, TPrinterSetupDialogs([&PrinterDialogsAsked](QPrinter& Printer) {
                                         ++PrinterDialogsAsked;
                                         Printer.setPageOrientation(QPageLayout::Landscape);
                                         return true;
                                     }));
    // Button chooses between a click on a tool bar and a click in a menu. Effect is matched as a
    // part of a line, so "Quick Transponder Test: Command only supported for AMBrc's" is found
    // within "asked:Warning: Quick Transponder Test: ..." without naming the prefix or the
    // caption.
    const struct {
        const char* Control;
        bool Button;
        const char* Effect;  // a part of one effect seen; empty: nothing may be seen
    } Cases[] = {
        {"ListFreqsToolButton", true, "window:TDisplayAllFreqsForm"},
        {"ListAllUsedFrequenciesMenu", false, "window:TDisplayAllFreqsForm"},
        {"PrintQualToolButton", true, "modal:TWhatRaceForm Race Number"},
        {"FilePrintQual", false, "modal:TWhatRaceForm Race Number"},
        {"EventSummaryToolButton", true, "file:Meeting Summary.prn"},
        {"WebFilesToolButton", true, "modal:TCustomDialogForm Create Web Files"},
        {"UserDefinedReportsToolButton", true, "modal:TUserDefinedReportsForm User Defined Reports"},
        {"PrintTreasurerToolButton", true, "asked:Treasurer's report: Print Treasurer's Report"},
        // The quick test needs a decoder that reports transponder numbers: it says so.
        {"QuickTransponderTestToolButton", true, "Quick Transponder Test: Command only supported for AMBrc's"},
        // Without a decoder emulated the command refuses in its own words.
        {"TransponderEmulationToolButton", true, "asked:Error: Transponder selected by Transponder Emulation"},
        // The meeting's classes grid their heats otherwise: the button says so.
        {"PreCalcButton", true, "asked:Error: Pre-Calc Grids are calculated only when the next race's class"},
        {"Divider1Button", true, ""},
        {"CheckSoundsToolButton", true, "Welcome! - this is the Tarvex sound system test"},
        // Print Setup's dialogs are the platform's, answered below.
        {"FilePrinterSetup", false, ""},
    };
    for (const auto& Case : Cases) {
        // Puts the control's name into each failure reported below, including those raised inside
        // the click helpers, which would otherwise not tell which row of the table they belong to.
        SCOPED_TRACE(Case.Control);
        const QString Name = QString::fromLatin1(Case.Control);
        // The helpers use ASSERT macros, which leave just the helper. If a button is missing, the
        // click ends early with a failure recorded, and the effects are still gathered and judged.
        const QStringList Effects = EffectsOf([&] {
            if (Case.Button)
                ClickToolButton(Name);
            else
                ClickMenuItem(Name);
        });
        const QString Wanted = QString::fromUtf8(Case.Effect);
        // The two kinds of row differ in strictness. An empty expectation demands that nothing at
        // all was seen; a filled one is met as soon as a single effect contains it, whatever else
        // was seen beside it.
        if (Wanted.isEmpty())
            EXPECT_TRUE(Effects.isEmpty()) << qPrintable(Effects.join(QStringLiteral(" | ")));
        else
            EXPECT_FALSE(Effects.filter(Wanted).isEmpty()) << qPrintable(Effects.join(QStringLiteral(" | ")));
        // Needed between rows, not just for tidiness. ListFreqsToolButton and
        // ListAllUsedFrequenciesMenu both expect "window:TDisplayAllFreqsForm"; were the first
        // window left open, the second act would find it among the windows before and report
        // nothing.
        CloseOtherWindows();
    }
    // Print Setup asked the printer and page dialogs once and kept the choice.
    EXPECT_EQ(PrinterDialogsAsked, 1);
    EXPECT_TRUE(PrinterChoice().Chosen);
    EXPECT_EQ(PrinterChoice().Layout.orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(MissingControls().isEmpty()) << qPrintable(MissingControls().join(QLatin1Char(' ')));
}

// The PreCalc button on a meeting whose heats use adjusted pre-calculated grids asks which races
// and fills the grid places of each heat.
TEST_F(MainWindowWiringTest, PreCalcCalculatesTheGridsOfAMeetingWithHeats)
{
    SetUpMeeting();
    // SetUpMeeting gives the class method E, with which the same button refuses with an error in
    // the table above. Method T has to be set before the click, because the command looks at the
    // class of the next race.
    RaceData->GridMethodHeats.SetValue(1, QChar(u'T'));
    RaceData->NumberHeats.SetValue(1, 3);
    // Sets the size of the grid, and with it the ten slots read per heat below. The two must be
    // changed together.
    LivePreferences->MaximumCarsInRace = 10;
    MainForm->setEnabled(true);
    MainForm->show();
    TScriptedDialogs Dialogs;
    // Answers the one question expected with its first button. No default answer is set here, so a
    // different question is not quietly passed over: it shows up among the failures checked below.
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Calculate Grids for the following races"));
    ClickToolButton(QStringLiteral("PreCalcButton"));
    // A scripted answer that is still pending means the question was never put. This check is what
    // proves that the dialog appeared.
    EXPECT_EQ(Dialogs.PendingAnswers(), 0) << "the races were asked for";
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('|')));
    for (int Heat = 1; Heat <= 3; ++Heat) {
        // Ten slots can yield the set 1 to 10 only if each place was given exactly once: were
        // place 4 given twice, some other place would be missing from the set. The order of the
        // places is left open. SetUpMeeting enters two drivers, so the slots without a driver are
        // filled as well.
        QSet<int> Places;
        for (int Slot = 1; Slot <= 10; ++Slot)
            Places.insert(RaceEntries->PreCalc.GetValue(1, Slot, Heat));
        EXPECT_EQ(Places, QSet<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "heat " << Heat;
    }
}

// Print > Grid Listings, "one Race...": the round dialog also asks where the listings go, and
// the grid goes there.
TEST_F(MainWindowWiringTest, GridListingsOfOneRaceAskTheRoundAndTheOutput)
{
    SetUpMeeting();
    RaceData->NumberHeats.SetValue(1, 2);
    MainForm->setEnabled(true);
    MainForm->show();
    TScopedRealPrintSystem Real;
    TScriptedDialogs Dialogs;
    // The menu item first asks which listings to print; the fourth button leads on to the round
    // dialog. The two dialogs after it are real windows, driven by the callbacks below and not by
    // the script.
    Dialogs.Answer(TDialogAnswer::Button(4), QStringLiteral("Print Race Grids"));
    // The checks on the dialogs sit in callbacks, and a callback that is never called fails
    // nothing. These flags turn a dialog that did not appear into a failure.
    bool RoundAsked = false;
    bool RaceAsked = false;
    // Registered before the menu click, because the dialog opens while that click is being handled
    // and the code after it may not run until the dialog has ended.
    RunOnShownDialog([&RoundAsked, &RaceAsked](TCustomDialogForm* Dialog) {
        RoundAsked = true;
        EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), QStringLiteral("Choose ") + LivePreferences->DescriptionMeetingRound);
        // Guards the fixed indexes 5 and 6 used below. Being an ASSERT inside a lambda, it leaves
        // just the callback on failure, and the wait further down then reports that the race
        // dialog was not reached.
        ASSERT_EQ(Dialog->tvCheck.size(), 12);
        // The destination in force is ticked; the HTML file is chosen instead.
        EXPECT_TRUE(Dialog->tvCheck[5]->isChecked());
        EXPECT_TRUE(Dialog->tvCheck[5]->isVisible());
        // Chosen with the mouse so that the dialog's own click handling runs. The effect is seen
        // after the test: PrinterDestinationAll, set to D by SetUpMeeting, has become H.
        QTest::mouseClick(Dialog->tvCheck[6], Qt::LeftButton);
        // The second dialog opens from the OK click that follows, so its callback has to be in
        // place before that click. The callbacks are nested in the order in which the dialogs
        // appear.
        RunOnModalDialog([&RaceAsked](TCustomDialogForm* Races) {
            RaceAsked = true;
            EXPECT_EQ(Races->windowTitle(), QStringLiteral("Race Number"));
            auto* Chooser = qobject_cast<TWhatRaceForm*>(Races);
            ASSERT_NE(Chooser, nullptr);
            // Row 0 is the first race in the list, which is the class entered by SetUpMeeting. The
            // file name and the driver looked for below rest on this choice.
            Chooser->RaceListBox->setCurrentRow(0);
            Races->OKButton->click();
        });
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
    }, 100000);  // the menu opens first, with events of its own
    ClickMenuItem(QStringLiteral("FilePrintGrids"));
    // The chain of dialogs may go on after the menu click has returned, so the test runs events
    // until the innermost callback has been called, for at most 60 seconds. If that does not
    // happen the test ends here, since no file could be expected.
    ASSERT_TRUE(QTest::qWaitFor([&RaceAsked] { return RaceAsked; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(RoundAsked);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('|')));
    // The choice made in the round dialog is stored as the new destination for printouts; it is
    // not used for this one listing alone.
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("H"));
    const QStringList Html = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.htm*")}, QDir::Files);
    // Exactly one file, so that first() below is safe to take and a listing written twice is
    // noticed. On failure the message lists whatever the folder does hold.
    ASSERT_EQ(Html.size(), 1) << qPrintable(QDir(MeetingReportsDirectory).entryList(QDir::Files).join(QLatin1Char(' ')));
    // The file is named after the listing's description with underscores for spaces. The class
    // follows in the same manner: "Buggy 2WD" in group A becomes "Buggy_2WD_A".
    EXPECT_TRUE(Html.first().contains(QString(LivePreferences->DescriptionGridListing).replace(u' ', u'_')))
        << qPrintable(Html.first());
    EXPECT_TRUE(Html.first().contains(QStringLiteral("Buggy_2WD_A"))) << qPrintable(Html.first());
    EXPECT_TRUE(QString::fromLatin1(ReadFileBytes(QDir(MeetingReportsDirectory).filePath(Html.first())))
                    .contains(QStringLiteral("Alice Brown")));
    // Files ending in .prn are what the text destination D produces. Their absence shows that the
    // new choice replaced the old destination and was not added to it.
    EXPECT_TRUE(QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.prn")}, QDir::Files).isEmpty());
}

// Every button of the pool and every item of the main window's menus (the back doors too),
// clicked as the user clicks it, does what its table line says. The table must name every one:
// a new button or item without a line fails here.
class MainWindowEveryCommandTest : public MainWindowWiringTest {
protected:
    void BeforeMainWindow() override
    {
        // The base class's hook must still run: it opens the log and clears the list of missing
        // controls that the test reads at its end.
        MainWindowWiringTest::BeforeMainWindow();
        // A version in which the log and phone items show.
        FVersion.emplace(QStringLiteral("2026.1"), QStringLiteral("3"));
    }
    // Optional, so that the version can be set in the hook, before the main window is made, and
    // not when the fixture is constructed. It is undone with the fixture, after TearDown has
    // deleted the window.
    std::optional<TScopedProgramVersion> FVersion;

    // The command items of Menu and its sub-menus, by name.
    static void CollectCommands(QMenu* Menu, QStringList& Names)
    {
        // Names are added to the list without clearing it, so that calls for several menus build
        // up one list. They come in menu order, with the items of a sub-menu standing where the
        // sub-menu hangs.
        for (QAction* Action : Menu->actions()) {
            if (Action->isSeparator())
                continue;
            // A sub-menu is replaced by its items, since opening it is no command in itself. An
            // action without a name is passed over: the table and the click helpers find commands
            // by name.
            if (Action->menu() != nullptr)
                CollectCommands(Action->menu(), Names);
            else if (!Action->objectName().isEmpty())
                Names << Action->objectName();
        }
    }

    // A click on a command of the menu bar itself.
    void ClickMenuBarCommand(QAction* Item)
    {
        // Such a command hangs in no QMenu, so ClickMenuItem would fail on it. The click goes to
        // the place the bar itself gives for the action.
        QMenuBar* Bar = MainForm->menuBar();
        QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, Bar->actionGeometry(Item).center());
    }
};

// Gathers each button and menu item from the live window, clicks them in turn and judges the
// effects by the table. The names come from the window and not from the table, which is how a
// command without a line is noticed. The whole run shares one main window and one meeting.
TEST_F(MainWindowEveryCommandTest, EveryPoolButtonAndMenuItemDoesWhatItsTableSays)
{
    SetUpMeeting();
    // The help files as the build installs them.
    struct THelpFolder {
        // Old takes the present folder before the constructor's body overwrites it, since member
        // initialisers run first. The destructor puts it back on every way out, including an
        // ASSERT that returns early.
        QString Old = HelpFiles;
        THelpFolder() { HelpFiles = QStringLiteral(TARVEX_HELP_FOLDER); }
        ~THelpFolder() { HelpFiles = Old; }
    } Help;
    // Every view option on, so that no item is hidden; the developer menu shown.
    SetAllViewFields(*LivePreferences);
    // The preferences are changed first and the main window is told afterwards through
    // OnAccessChange, so that the menus are brought in line with the new options before anything
    // is collected from them.
    LivePreferences->OptionsBackDoors = true;
    MainForm->OnAccessChange(MainForm.data());
    MainForm->Item(QStringLiteral("WizardMenu"))->setVisible(true);
    MainForm->setEnabled(true);
    MainForm->show();
    QApplication::setActiveWindow(MainForm.data());
    // Here the dialogs are answered as cancelled, so Print Setup changes nothing and its line in
    // the table is empty. The accepted case is covered by EveryButtonAndItemDoesWhatItSays.
    const TScopedSeam PrinterDialogs(PrinterSetupDialogs, TPrinterSetupDialogs([](QPrinter&) { return false; }));

    // What each control is seen to do (a part of one effect); empty: nothing may be seen.
    const QHash<QString, QString> Table{
        {QStringLiteral("SetupRacesButton"), QStringLiteral("window:TSetupMeetingsForm")},
        {QStringLiteral("LoadPreferencesButton"), QStringLiteral("modal:TPreferencesForm Preferences Settings")},
        {QStringLiteral("StartRaceButton"), QStringLiteral("asked:Error: This command requires the next race to not be set to a ze")},
        {QStringLiteral("JumpToRaceButton"), QStringLiteral("modal:TJumpToRaceForm Set Next Race to Run")},
        {QStringLiteral("RaceRestoreButton"), QStringLiteral("modal:TWhatAdjustResultsForm Adjust Race Results")},
        {QStringLiteral("DataBaseButton"), QStringLiteral("TDatabaseForm Database")},
        {QStringLiteral("ViewDriversToolButton"), QStringLiteral("modal:TAllDriverDataForm All Driver Data")},
        {QStringLiteral("PrinterRedirectionToolButton"), QStringLiteral("modal:TCustomDialogForm Printout Destination")},
        {QStringLiteral("TransponderTestButton"), QStringLiteral("asked:Error: This command requires transponders to be in use. This can")},
        {QStringLiteral("BackDoorButton"), QStringLiteral("")},
        {QStringLiteral("CheckSoundsToolButton"), QStringLiteral("Welcome! - this is the Tarvex sound system test")},
        {QStringLiteral("ExitButton"), QStringLiteral("asked:Tarvex Exit: Do you really want to exit?")},
        {QStringLiteral("PrintQualToolButton"), QStringLiteral("modal:TWhatRaceForm Race Number")},
        {QStringLiteral("EventSummaryToolButton"), QStringLiteral("file:Meeting Summary.prn")},
        {QStringLiteral("WebFilesToolButton"), QStringLiteral("modal:TCustomDialogForm Create Web Files")},
        {QStringLiteral("UserDefinedReportsToolButton"), QStringLiteral("modal:TUserDefinedReportsForm User Defined Reports")},
        {QStringLiteral("ListFreqsToolButton"), QStringLiteral("window:TDisplayAllFreqsForm")},
        {QStringLiteral("SlaveAckToolButton"), QStringLiteral("asked:Warning: Computer must be set as Master under Master/Slave to us")},
        {QStringLiteral("QuickTransponderTestToolButton"), QStringLiteral("asked:Warning: Quick Transponder Test: Command only supported for AMBr")},
        {QStringLiteral("TransponderEmulationToolButton"), QStringLiteral("asked:Error: Transponder selected by Transponder Emulation")},
        {QStringLiteral("LogMessagelButton"), QStringLiteral("modal:TCustomDialogForm Enter Message")},
        {QStringLiteral("PrintGridsToolButton"), QStringLiteral("asked:Print Race Grids: Print Race Grids")},
        {QStringLiteral("PracticeButton"), QStringLiteral("window:TRunRaceForm")},
        {QStringLiteral("PreCalcButton"), QStringLiteral("asked:Error: Pre-Calc Grids are calculated only when the next race")},
        {QStringLiteral("SirenButton"), QStringLiteral("")},
        {QStringLiteral("SlaveRaceToolButton"), QStringLiteral("asked:Warning: Computer must be set as Master under Master/Slave to us")},
        {QStringLiteral("PrintTreasurerToolButton"), QStringLiteral("asked:Treasurer's report: Print Treasurer's Report")},
        {QStringLiteral("Divider1Button"), QStringLiteral("")},
        {QStringLiteral("Divider2Button"), QStringLiteral("")},
        {QStringLiteral("Divider3Button"), QStringLiteral("")},
        {QStringLiteral("Divider4Button"), QStringLiteral("")},
        {QStringLiteral("Divider5Button"), QStringLiteral("")},
        {QStringLiteral("QuickSetupsNitroStartSpeechMenu"), QStringLiteral("asked:Quick Setups: Set up Speech for Nitro Finals (Grid Start)?")},
        {QStringLiteral("QuickSetupsAARCMCCTieBreakMenu"), QStringLiteral("asked:Quick Setups: Set up IFMAR, AARCMCC 2011 Tie Break Method?")},
        {QStringLiteral("QuickSetupsCombinedMenu"), QStringLiteral("asked:Quick Setups: Set up Qualifying by Combined Result?")},
        {QStringLiteral("MeetingPreferences"), QStringLiteral("modal:TPreferencesForm Preferences Settings")},
        {QStringLiteral("MeetingPractice"), QStringLiteral("")},
        {QStringLiteral("SetupMeetingMenu"), QStringLiteral("window:TSetupMeetingsForm")},
        {QStringLiteral("SetupMeetingSchedule"), QStringLiteral("file:Entries Data.dat")},
        {QStringLiteral("MeetingPrinterTest"), QStringLiteral("")},
        {QStringLiteral("MeetingTranTest"), QStringLiteral("Last chance check")},
        {QStringLiteral("OverviewMenu"), QStringLiteral("window:TOverviewForm")},
        {QStringLiteral("MeetingQuicktransponders"), QStringLiteral("asked:Warning: Quick Transponder Test: Command only supported for AMBr")},
        {QStringLiteral("ToolsTimerDelay"), QStringLiteral("")},
        {QStringLiteral("ToolsTimerNewValue"), QStringLiteral("modal:TCustomDialogForm Time")},
        {QStringLiteral("ToolsTimerRestart"), QStringLiteral("")},
        {QStringLiteral("ToolsTimerAdjustDown"), QStringLiteral("modal:TCustomDialogForm Time")},
        {QStringLiteral("ToolsTimerAdjustUp"), QStringLiteral("modal:TCustomDialogForm Time")},
        {QStringLiteral("TimerSet10SecondsMenu"), QStringLiteral("")},
        {QStringLiteral("MeetingCallGrids"), QStringLiteral("")},
        {QStringLiteral("MeetingSiren"), QStringLiteral("")},
        {QStringLiteral("MeetingStartRace"), QStringLiteral("asked:Error: This command requires the next race to not be set to a ze")},
        {QStringLiteral("RaceAdjustResults"), QStringLiteral("modal:TWhatAdjustResultsForm Adjust Race Results")},
        {QStringLiteral("RaceJump"), QStringLiteral("asked:Error: This command cannot be used whilst a race is in progress ")},
        {QStringLiteral("SetRaceColourTransponder"), QStringLiteral("asked:Error: This command requires transponder colours to have been se")},
        {QStringLiteral("CancelRoundMenu"), QStringLiteral("modal:TCustomDialogForm Qualifier Number")},
        {QStringLiteral("ListAllUsedFrequenciesMenu"), QStringLiteral("window:TDisplayAllFreqsForm")},
        {QStringLiteral("ProcessEndOfMeetingMenu"), QStringLiteral("modal:TCustomDialogForm Create Web Files")},
        {QStringLiteral("PrintUserDefinedReports"), QStringLiteral("modal:TUserDefinedReportsForm User Defined Reports")},
        {QStringLiteral("FilePrintSignIn"), QStringLiteral("asked:Print Sign In Sheets: Race classes for Sign In Sheets are obtain")},
        {QStringLiteral("FilePrintGrids"), QStringLiteral("asked:Print Race Grids: Print Race Grids")},
        {QStringLiteral("FilePrintOverall"), QStringLiteral("")},
        {QStringLiteral("PrintAllFreqDisplay"), QStringLiteral("")},
        {QStringLiteral("PrintEntriesInSurnameOrder"), QStringLiteral("")},
        {QStringLiteral("PrintListofFrequencyConversions"), QStringLiteral("")},
        {QStringLiteral("PrintPracticeSessionMenu"), QStringLiteral("asked:Warning: No practice sessions found")},
        {QStringLiteral("FilePrintRaceResults"), QStringLiteral("modal:TWhatPrintResultsForm Print Race Results")},
        {QStringLiteral("FilePrintQual"), QStringLiteral("modal:TWhatRaceForm Race Number")},
        {QStringLiteral("FilePrintLegAggn"), QStringLiteral("modal:TWhatRaceForm Race Number")},
        {QStringLiteral("FIlePrintRoundAggn"), QStringLiteral("modal:TWhatRaceForm Race Number")},
        {QStringLiteral("FilePrintChTreeOverall"), QStringLiteral("modal:TWhatRaceForm Race Number")},
        {QStringLiteral("MenuPrintBumpUpsOverall"), QStringLiteral("modal:TWhatRaceForm Race Number")},
        {QStringLiteral("FilePrintFTD"), QStringLiteral("asked:Error: This command requires a Track Records/PBs to be loaded. T")},
        {QStringLiteral("FilePrintFastTimesFile"), QStringLiteral("asked:Error: This command requires a Track Records/PBs to be loaded. T")},
        {QStringLiteral("FilePrintSummary"), QStringLiteral("")},
        {QStringLiteral("FilePrintPres"), QStringLiteral("")},
        {QStringLiteral("FilePrintRecords"), QStringLiteral("asked:Error: This command requires a Track Records/PBs to be loaded. T")},
        {QStringLiteral("FilePrintDPSFileOpen1"), QStringLiteral("")},
        {QStringLiteral("FileMeetingSummaryFullandPresentation"), QStringLiteral("")},
        {QStringLiteral("FileMeetingSummaryFullsummary"), QStringLiteral("")},
        {QStringLiteral("Fullwithnofastestlaps"), QStringLiteral("modal:TCustomDialogForm Meet Summary")},
        {QStringLiteral("FileMeetingSummaryPresentation"), QStringLiteral("modal:TCustomDialogForm Meet Summary")},
        {QStringLiteral("FileMeetingSummaryFullwithnoDNQcheckingnoFTDs"), QStringLiteral("modal:TCustomDialogForm Meet Summary")},
        {QStringLiteral("FileCreateWebFiles"), QStringLiteral("modal:TCustomDialogForm Create Web Files")},
        {QStringLiteral("MenuUploadWebFiles"), QStringLiteral("asked:Error: No host set in Preferences")},
        {QStringLiteral("MenuUploadMyLaps"), QStringLiteral("modal:TMyLapsForm Upload Meeting to MyLaps")},
        {QStringLiteral("FilePrintTreasurer"), QStringLiteral("asked:Treasurer's report: Print Treasurer's Report")},
        {QStringLiteral("FilePrintOldTreasurer"), QStringLiteral("asked:Treasurer's report: Print Treasurer's Report")},
        {QStringLiteral("PrintMembershipReceiptReport"), QStringLiteral("asked:Error: This command requires a database to be loaded. This can b")},
        {QStringLiteral("FilePrinterSetup"), QStringLiteral("")},
        {QStringLiteral("AllData1"), QStringLiteral("modal:TAllDriverDataForm All Driver Data")},
        {QStringLiteral("DriverChangeName"), QStringLiteral("Entry of driver name")},
        {QStringLiteral("ShowHTMLviaEmailDriversMenu"), QStringLiteral("asked:Error: Requires HTML via LAN, HTML via Email, and printing of in")},
        {QStringLiteral("CleanoutHTMLviaLANfilesMenu"), QStringLiteral("")},
        {QStringLiteral("ToolsBackDoors"), QStringLiteral("")},
        {QStringLiteral("CheckUpgradesMenu"), QStringLiteral("modal:TCustomDialogForm Install Build")},
        {QStringLiteral("CopyOldDataMenu"), QStringLiteral("asked:Copy Old Data And Settings: The Data Area from a previous releas")},
        {QStringLiteral("ToolsRestart"), QStringLiteral("asked:Restart Tarvex?: ALL unsaved changes will be lost, restart?")},
        {QStringLiteral("ChangeDataAreaMenu"), QStringLiteral("asked:Change Tarvex Data Area: All data in Tarvex is stored in directo")},
        {QStringLiteral("ToolsLogMessage"), QStringLiteral("modal:TCustomDialogForm Enter Message")},
        {QStringLiteral("CompressAndSendLogFile"), QStringLiteral("asked:Error: Unable to connect to Tarvex FTP Server.")},
        {QStringLiteral("ToolsSettingsBackup"), QStringLiteral("asked:Error: Unable to copy INI file to Backup")},
        // No backup area set (as a fresh installation has it): switching the backup on asks for one.
        {QStringLiteral("AutoBackupDataArea"), QStringLiteral("modal:TWhatDirectoryForm Browse for Folder")},
        {QStringLiteral("SetBackupDataArea"), QStringLiteral("modal:TWhatDirectoryForm Browse for Folder")},
        {QStringLiteral("BackuptoDataArea"), QStringLiteral("asked:Warning: Auto backup is switched off.")},
        {QStringLiteral("MobileInterfaceMenu"), QStringLiteral("window:TNextRaceDetailsForm")},
        {QStringLiteral("LanguageTranslationMenu"), QStringLiteral("modal:TLanguageTranslationForm Language Translation")},
        {QStringLiteral("TestHardwarePrinter"), QStringLiteral("")},
        {QStringLiteral("TestHardwareTransponders"), QStringLiteral("asked:Error: This command requires transponders to be in use. This can")},
        {QStringLiteral("TestHardwareQuickTransponders"), QStringLiteral("asked:Warning: Quick Transponder Test: Command only supported for AMBr")},
        {QStringLiteral("RaceMonitorSendRefreshMenu"), QStringLiteral("")},
        {QStringLiteral("ResetAndRefreshMenu"), QStringLiteral("")},
        {QStringLiteral("ToolsSoundsFlush"), QStringLiteral("")},
        {QStringLiteral("ToolsSoundsPause"), QStringLiteral("")},
        {QStringLiteral("TestHardwareSoundsCheck"), QStringLiteral("modal:TCustomDialogForm Testing Tarvex Sound System")},
        {QStringLiteral("TestHardwareSiren"), QStringLiteral("")},
        {QStringLiteral("TestHardwareRaceStart"), QStringLiteral("")},
        {QStringLiteral("TestHardwareCallClasses"), QStringLiteral("")},
        {QStringLiteral("TestHardwareCallGrids"), QStringLiteral("")},
        {QStringLiteral("RIDEScoreboardMenu"), QStringLiteral("")},
        {QStringLiteral("TestHardwareRequestSlaveAcknowledgment"), QStringLiteral("asked:Warning: Computer must be set as Master under Master/Slave to us")},
        {QStringLiteral("TestHardwareStartRaceOnSlave"), QStringLiteral("asked:Warning: Computer must be set as Master under Master/Slave to us")},
        {QStringLiteral("TestHardwareSendPrefsToSlave"), QStringLiteral("asked:Warning: Computer must be set as Master under Master/Slave to us")},
        {QStringLiteral("TestHardwareSendEntriesToSlave"), QStringLiteral("asked:Warning: Computer must be set as Master under Master/Slave to us")},
        {QStringLiteral("TestHardwareSendRaceResultsToSlave"), QStringLiteral("asked:Warning: Computer must be set as Master under Master/Slave to us")},
        {QStringLiteral("TestHardwareRecoverRaceResultsFromSlave"), QStringLiteral("asked:Warning: Computer must be set as Master under Master/Slave to us")},
        {QStringLiteral("TransponderEmulationMenu"), QStringLiteral("asked:Error: Cannot start Transponder Emulation with a race, practice ")},
        {QStringLiteral("TransponderRawDataMenu"), QStringLiteral("window:TTransponderRawDataForm")},
        {QStringLiteral("ShowAllAMBrcNumbers"), QStringLiteral("asked:: List of all AMBrc numbers found in entries, club transponders ")},
        {QStringLiteral("ToolsOutput"), QStringLiteral("modal:TCustomDialogForm Printout Destination")},
        {QStringLiteral("SetupTestMeeting"),
         QStringLiteral("asked:Setup Test Meeting: A small test meeting has been set up for you.")},
        {QStringLiteral("HelpPhoneHome"), QStringLiteral("asked:Information: Support: see the contact page of the Tarvex manual ")},
        {QStringLiteral("HelpUpgradeNotes"), QStringLiteral("window:THelpViaHTMLForm")},
        {QStringLiteral("HelpHistory"), QStringLiteral("modal:THelpViaHTMLForm Tarvex Upgrade History")},
        {QStringLiteral("HelpOpeningScreens"), QStringLiteral("")},
        {QStringLiteral("PrivacyLogFiles"), QStringLiteral("asked:Information: It needs to be noted that sending log files (Black ")},
        {QStringLiteral("HelpCheckUpgrades"), QStringLiteral("modal:TCustomDialogForm Install Build")},
        {QStringLiteral("AboutMenu"), QStringLiteral("asked:Information: {b{rTarvex Race Management}r}b")},
        {QStringLiteral("CheckClassCompletedMenu"), QStringLiteral("asked:After Race Tasks: Select race for which after race tasks are to ")},
        {QStringLiteral("BackDoorsAbortTimer"), QStringLiteral("")},
        {QStringLiteral("BackDoorsDelayTimer"), QStringLiteral("")},
        {QStringLiteral("BackDoorsRestartTimer"), QStringLiteral("")},
        {QStringLiteral("BackDoorsInitRacedStatus"), QStringLiteral("")},
        {QStringLiteral("BackDoorsQuickerGrids"), QStringLiteral("")},
        {QStringLiteral("BackDoorsStopGrids"), QStringLiteral("")},
        {QStringLiteral("BackDoorsEnableWindows"), QStringLiteral("")},
        {QStringLiteral("BackDoorsLowerMinLap"), QStringLiteral("")},
        {QStringLiteral("BackDoorsNewRaceTime"), QStringLiteral("")},
        {QStringLiteral("BackDoorsOkAllLapProbs"), QStringLiteral("")},
        {QStringLiteral("BackDoorsPauseAllSpeech"), QStringLiteral("")},
        {QStringLiteral("WarningsDiskSpace"), QStringLiteral("")},
        {QStringLiteral("WarningsNADriver"), QStringLiteral("")},
        {QStringLiteral("WarningsEmptyRaces"), QStringLiteral("")},
        {QStringLiteral("WarningsDupRes"), QStringLiteral("")},
        {QStringLiteral("WarningsMissingFreqConv"), QStringLiteral("")},
        {QStringLiteral("WarningsMissingAMBrcSequenceNumbers"), QStringLiteral("")},
        {QStringLiteral("Preferences1"), QStringLiteral("modal:TPreferencesForm Preferences Settings")},
        {QStringLiteral("DatabaseMenu"), QStringLiteral("TDatabaseForm Database")},
        {QStringLiteral("DriverPointScoresMenu"), QStringLiteral("window:TDriverPointScoresForm")},
        {QStringLiteral("TrackRecordsPBs"), QStringLiteral("window:TTrackRecordsForm")},
        {QStringLiteral("FileExit"), QStringLiteral("")},

    };

    // The standard bar borrows its buttons from the pool, so neither bar holds them all. Both are
    // read and joined; ClickToolButton later finds out which of the two holds a given button.
    QStringList Buttons;
    for (QToolBar* Bar : {TMainFormTestAccess(MainForm.data()).MainButtonToolBar(), TMainFormTestAccess(MainForm.data()).MainStorageToolBar()})
        for (const QAction* Button : Bar->actions())
            Buttons << Button->objectName();
    QStringList Items;
    QList<QAction*> BarCommands;
    // An entry of the menu bar either opens a menu, whose commands are collected by name, or is a
    // command itself. The latter is kept as an action, because it has to be clicked on the bar.
    for (QAction* Top : MainForm->menuBar()->actions()) {
        if (Top->menu() != nullptr)
            CollectCommands(Top->menu(), Items);
        else
            BarCommands << Top;
    }
    // This menu is found by its name and added by hand to what the walk over the menu bar gave.
    // Without it the back doors' commands would go unclicked, and nothing would report their
    // absence.
    auto* BackDoors = MainForm->findChild<QMenu*>(QStringLiteral("BackDoorsMenu"));
    ASSERT_NE(BackDoors, nullptr);
    CollectCommands(BackDoors, Items);
    // The window list is filled as it opens; its placeholder goes then.
    Items.removeAll(QStringLiteral("dummy"));
    // The tool bar's own menu, offered under Tools as well, is tested with the bar (ToolBarConfig).
    ASSERT_TRUE(ToolBarConfigMenu);
    // Removed by name from the items gathered above, which leaves these commands without a click
    // here and without the need for a line in the table.
    for (const QAction* Item : ToolBarConfigMenu->actions())
        Items.removeAll(Item->objectName());
    EXPECT_EQ(Buttons.size(), 32) << "27 buttons and 5 dividers";
    // A lower bound, to catch a walk that found little or nothing. With an empty list the loops
    // below would click nothing and the test would pass without having tested anything.
    EXPECT_GT(Items.size() + BarCommands.size(), 120);

    // Names without a line are gathered and reported together at the end, each with the effects
    // just seen, so that the lines to be added can be read from a single run.
    QStringList Missing;
    const auto Check = [&](const QString& Name, const QStringList& Effects) {
        // Asked separately because value() gives an empty string for an unknown name, and an empty
        // string in this table means that nothing may be seen. A new command without visible
        // effect would otherwise pass unnoticed.
        if (!Table.contains(Name)) {
            Missing << Name + QStringLiteral(" => ") + Effects.join(QStringLiteral(" | "));
            return;
        }
        // A filled line has to be found within at least one effect. Many lines are cut short on
        // purpose: "asked:Error: This command requires transponders to be in use. This can"
        // matches the whole message, whatever follows.
        const QString Wanted = Table.value(Name);
        if (Wanted.isEmpty())
            EXPECT_TRUE(Effects.isEmpty()) << qPrintable(Name) << ": " << qPrintable(Effects.join(QStringLiteral(" | ")));
        else
            EXPECT_FALSE(Effects.filter(Wanted).isEmpty()) << qPrintable(Name) << ": " << qPrintable(Effects.join(QStringLiteral(" | ")));
        // Each command starts without the windows of the one before. A window still open would be
        // missing from the next command's effects, and a modal one could swallow its click.
        CloseOtherWindows();
    };
    // The click is made and its effects gathered before Check is entered, so a command without a
    // line is clicked all the same. State carries over from one command to the next:
    // JumpToRaceButton opens its form here, while the menu item RaceJump, clicked later, is
    // expected to be refused because a race is in progress. Changing the order can change what
    // later commands do.
    for (const QString& Name : std::as_const(Buttons))
        Check(Name, EffectsOf([&] { ClickToolButton(Name); }));
    for (const QString& Name : std::as_const(Items))
        Check(Name, EffectsOf([&] { ClickMenuItem(Name); }));
    for (QAction* Command : std::as_const(BarCommands))
        Check(Command->objectName(), EffectsOf([&] { ClickMenuBarCommand(Command); }));
    EXPECT_TRUE(Missing.isEmpty()) << qPrintable(Missing.join(QLatin1Char('\n')));
    // Read after all the clicks, so it also covers controls that were first looked up while a
    // command ran, not just those wired when the window was made.
    EXPECT_TRUE(MissingControls().isEmpty()) << qPrintable(MissingControls().join(QLatin1Char(' ')));
}

// F1 in each window of a table, and in the controls that have a place of their own, opens the
// installed manual at that place; pressed again in the main window it brings the manual forward.
TEST_F(MainWindowWiringTest, F1OnEachWindowAndControlOpensTheInstalledManualThere)
{
    // Stands for the whole test: questions raised while windows open and close are answered No and
    // do not wait for a user.
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    struct THelpFolder {
        QString Old = HelpFiles;
        THelpFolder() { HelpFiles = QStringLiteral(TARVEX_HELP_FOLDER); }
        ~THelpFolder() { HelpFiles = Old; }
    } Help;
    SetUpMeeting();
    LivePreferences->OptionsID1 = true;
    MainForm->setEnabled(true);
    MainForm->show();
    // F1 with Control in use (its page shown first); the place the manual then shows.
    const auto PressF1On = [](QWidget* Control) {
        // Climbs from the control to the top of its window and, at each tab widget on the way,
        // turns to the page that contains it. Tabs within tabs are thus all set, since a control
        // on a hidden page cannot take the focus.
        for (auto* Pages = Control->parentWidget(); Pages != nullptr; Pages = Pages->parentWidget())
            if (auto* Tabs = qobject_cast<QTabWidget*>(Pages))
                for (int Page = 0; Page < Tabs->count(); ++Page)
                    if (Tabs->widget(Page)->isAncestorOf(Control))
                        Tabs->setCurrentIndex(Page);
        // The window has to be active before the control is given the focus, because focusWidget()
        // reports a widget of the active window. Running events afterwards lets both changes
        // settle.
        QApplication::setActiveWindow(Control->window());
        Control->setFocus();
        QCoreApplication::processEvents();
        // The key goes to whatever really holds the focus, which may be another widget than the
        // one asked for, such as a part of it. With no focus at all it goes to the control itself.
        QWidget* Focus = QApplication::focusWidget();
        QTest::keyClick(Focus != nullptr ? Focus : Control, Qt::Key_F1);
        // An empty string when no viewer is open. It equals none of the expected places, so a key
        // that opened nothing fails the comparison and does not reach through a null pointer.
        return HelpViaHTMLForm ? HelpViaHTMLForm->Location() : QString();
    };
    // The first press has to create the viewer, and the checks after it use that viewer. The last
    // part of the test presses the key here again, to show that the viewer is used again.
    EXPECT_EQ(PressF1On(MainForm.data()), QStringLiteral("#1000"));
    ASSERT_TRUE(HelpViaHTMLForm);
    EXPECT_EQ(HelpViaHTMLForm->windowTitle(), QStringLiteral("Tarvex F1 Help"));
    EXPECT_FALSE(HelpViaHTMLForm->DisplayedTopics().isEmpty()) << "the topic list of the manual";

    // The first driver's slot selected: the look-ups edit it.
    ScreenRaceNumber = 1;
    ScreenDriverNumber = 1;
    ClickToolButton(QStringLiteral("SetupRacesButton"));
    ASSERT_TRUE(SetupMeetingsForm);
    const struct {
        const char* Control;
        const char* Place;
    } Cases[] = {
        {"RaceNameDatabaseComboBox", "#9203"},
        {"LookupByNameComboBox", "#9430"},
        {"LookupByIDDatabaseComboBox", "#9531"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Control);
        auto* Control = SetupMeetingsForm->findChild<QWidget*>(QString::fromLatin1(Case.Control));
        ASSERT_NE(Control, nullptr);
        // The key is pressed in either case. If the control or a part of it holds the focus
        // afterwards, the viewer's place is compared; otherwise the number is asked for directly,
        // so that 9203 from HelpContextOf becomes "#9203".
        const QString Place = PressF1On(Control);
        // A look-up that the page keeps out of reach (no entry to edit) is asked for its place.
        if (QApplication::focusWidget() == nullptr || !(QApplication::focusWidget() == Control || Control->isAncestorOf(QApplication::focusWidget())))
            EXPECT_EQ(QStringLiteral("#") + QString::number(HelpContextOf(Control, QPoint())), QString::fromLatin1(Case.Place));
        else
            EXPECT_EQ(Place, QString::fromLatin1(Case.Place));
    }
    delete SetupMeetingsForm.data();

    // A page chosen with the mouse in the Preferences window's tree: F1 there, and in the page's
    // first control, opens that page's own topic.
    QStringList PagePlaces;
    // The Preferences window is modal, so the click that opens it further down does not return
    // while it is open. Whatever is to be done in the window happens in this timer's handler.
    QTimer Look;
    Look.setInterval(10);
    QObject::connect(&Look, &QTimer::timeout, [&] {
        if (!PreferencesForm || !PreferencesForm->isVisible())
            return;
        // Stopped first because the handler runs events itself. A timer still going would enter
        // the handler a second time, in the middle of the first.
        Look.stop();
        QTreeWidget* Tree = PreferencesForm->findChild<QTreeWidget*>();
        ASSERT_NE(Tree, nullptr);
        // The search goes through all levels of the tree, since a page may stand below a group. If
        // it finds nothing, the window is still ended below and the comparison of PagePlaces
        // reports the gap.
        const QList<QTreeWidgetItem*> Found = Tree->findItems(QStringLiteral("Cars in a Race"), Qt::MatchExactly | Qt::MatchRecursive);
        if (!Found.isEmpty()) {
            // Scrolled into view first: the rectangle asked for next is relative to the viewport
            // and can lie outside it. The click goes to the viewport because that is the widget
            // which receives an item view's mouse events.
            Tree->scrollToItem(Found.first());
            QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Found.first()).center());
            QCoreApplication::processEvents();
            PagePlaces << PressF1On(Tree);
            // The viewer opened over the modal window would take the next key. Its activation,
            // asked for as it opened, is handled first: left pending, it would leave no window
            // active once the viewer is gone.
            QCoreApplication::processEvents();
            delete HelpViaHTMLForm.data();
            // Takes the first control of the page that is visible and accepts the focus, and stops
            // there. Its place must be that of the tree, as both belong to the page shown.
            if (TPreferencePageForm* Shown = PreferencesForm->CurrentPreferencesTabForm())
                for (QWidget* Control : Shown->HolderPanel()->findChildren<QWidget*>())
                    if (Control->isVisible() && Control->focusPolicy() != Qt::NoFocus) {
                        PagePlaces << PressF1On(Control);
                        break;
                    }
        }
        // Ends the modal window, and with it the click that opened it. It stands outside the
        // search's condition so that the test also goes on when the page was not found.
        PreferencesForm->SetModalResult(mrCancel);
    });
    // The timer has to be running before the click, which comes back when the handler has
    // cancelled the window.
    Look.start();
    ClickToolButton(QStringLiteral("LoadPreferencesButton"));
    // One entry from the tree and one from the page's control, both at the same topic. If either
    // press did not take place the list is shorter, and the comparison fails.
    EXPECT_EQ(PagePlaces, (QStringList{QStringLiteral("#231"), QStringLiteral("#231")}));

    ClickToolButton(QStringLiteral("ListFreqsToolButton"));
    // The frequency lists are kept one per source, and the tool button opens the one for the
    // entries. The test deletes it when done, so that it is not in front when the main window is
    // used again.
    TDisplayAllFreqsForm* Frequencies = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)];
    ASSERT_NE(Frequencies, nullptr);
    EXPECT_EQ(PressF1On(Frequencies), QStringLiteral("#4300"));
    delete Frequencies;

    // Pressed again in the main window: the same viewer, in front of it.
    const QPointer<THelpViaHTMLForm> Viewer = HelpViaHTMLForm;
    // The place must change from the frequency list's topic back to that of the main window, while
    // the next check shows that no second viewer was made: the pointer held from before is still
    // the current one.
    EXPECT_EQ(PressF1On(MainForm.data()), QStringLiteral("#1000"));
    EXPECT_EQ(HelpViaHTMLForm.data(), Viewer.data());
    // Bringing a window to the front is completed by events, so they are run before the active
    // window is asked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), HelpViaHTMLForm.data());
    delete HelpViaHTMLForm.data();
}

// Every "menu > item" the manual names reads so on the main window or the setup screen, in the
// default words.
TEST_F(MainWindowWiringTest, TheManualNamesMenusAsTheyRead)
{
    // Reads the manual that is installed with the program and not a copy made for the test, so a
    // menu renamed on one side alone is noticed here.
    QFile File(QStringLiteral(TARVEX_HELP_FOLDER) + QStringLiteral("/Manual.html"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QString Manual = QString::fromUtf8(File.readAll());
    // The words of a new installation's set.
    ApplyVocabulary(*LivePreferences, EnglishVocabulary);
    MainForm->show();
    QCoreApplication::processEvents();
    // Made directly, without the command that opens it, because just its menus are read. The test
    // owns this screen and deletes it at the end; FinishCreateForm completes it before it is
    // shown.
    auto* Setup = new TSetupMeetingsForm;
    FinishCreateForm(Setup, false, false);
    Setup->show();
    QCoreApplication::processEvents();
    // Takes off what a menu shows but a manual does not write: the mark of the shortcut letter and
    // the dots of a command that opens a dialog. "&Preferences..." becomes "Preferences". The
    // parameter is a copy, so the menu's own text stays as it is.
    const auto Plain = [](QString Text) { return Text.remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed(); };
    // The menus of both windows go into one list, since the manual does not say on which of the
    // two a menu is found. Entries of a bar without a menu are left out.
    QList<QMenu*> Menus;
    for (QWidget* Window : {static_cast<QWidget*>(MainForm.data()), static_cast<QWidget*>(Setup)})
        for (QAction* Top : Window->findChild<QMenuBar*>()->actions())
            if (Top->menu() != nullptr)
                Menus << Top->menu();
    int Named = 0;
    // A reference is an italic passage of two names with an escaped "greater than" sign between
    // them. Neither part may contain an opening angle bracket, which keeps a match within one
    // passage. In a path of three names the first part takes in the first two, and would be looked
    // for as a single menu title.
    const QRegularExpression Reference(QStringLiteral("<i>([^<]+) &gt; ([^<]+)</i>"));
    for (auto Match = Reference.globalMatch(Manual); Match.hasNext();) {
        const QRegularExpressionMatch Found = Match.next();
        // Simplified because the manual's text may be wrapped: a line break or a run of spaces
        // within a name becomes one space before the comparison.
        const QString Menu = Found.captured(1).simplified(), Item = Found.captured(2).simplified();
        // Two menus may bear the same title, one on each window, so the item may stand in either
        // and the search goes through all of them. It looks at a menu's direct items and does not
        // go into sub-menus.
        bool Reads = false;
        for (QMenu* Candidate : Menus)
            if (Plain(Candidate->title()) == Menu)
                for (QAction* Action : Candidate->actions())
                    Reads = Reads || Plain(Action->text()) == Item;
        EXPECT_TRUE(Reads) << Menu.toStdString() << " > " << Item.toStdString();
        ++Named;
    }
    // Guards against a manual whose references are written in another way: the pattern would then
    // find nothing, the loop would not run, and the test would pass without a comparison.
    EXPECT_GT(Named, 3);
    delete Setup;
}

// "Confirm All Lap Problems" of the back doors clears every car's unresolved lap problem of the
// results window in use and confirms there.
TEST_F(MainWindowWiringTest, ConfirmAllLapProblemsClearsTheResultsWindowInUse)
{
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    SetUpMeeting();
    MainForm->setEnabled(true);
    MainForm->show();
    // The race just run is given two named cars before the results window loads it, so that the
    // window has cars whose problems can be cleared.
    TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers.front();
    Cars.Name.SetValue(1, QStringLiteral("Alice Brown"));
    Cars.Name.SetValue(2, QStringLiteral("Carl Dunn"));
    // A guarded pointer, since the command may close and delete the window while it works. The
    // checks below are made if the window is still there.
    QPointer<TDisplayResultsForm> Results = new TDisplayResultsForm();
    ASSERT_TRUE(Results->LoadRace(QString()));
    // Marks both cars as having a lap problem, after the loading, which would have filled these
    // values itself. Two cars are used so that clearing the first alone does not pass.
    Results->Race().TmpClean.SetValue(1, 1);
    Results->Race().TmpClean.SetValue(2, 1);
    Results->show();
    // The command works on the results window in use, so this window has to be the active one
    // before the menu of the main window is opened.
    QApplication::setActiveWindow(Results.data());
    ClickMenuItem(QStringLiteral("BackDoorsOkAllLapProbs"));
    QCoreApplication::processEvents();
    if (Results) {
        EXPECT_EQ(Results->Race().TmpClean.GetValue(1), 0);
        EXPECT_EQ(Results->Race().TmpClean.GetValue(2), 0);
        // Besides the single values, the window's own summing up must agree that nothing is left
        // open.
        EXPECT_FALSE(Results->UnresolvedProbs());
        delete Results.data();
    }
    EXPECT_EQ(CurrentRunRace->TmpClean.GetValue(1), 0) << "the race just run";
}

// A transponder test window that opened a preferences page cancels that window as it closes:
// the meeting layer's routine reaches the Preferences window through the boot's seam.
TEST_F(MainWindowWiringTest, TheTransponderTestsPreferencesPageIsCancelledThroughTheMeetingLayer)
{
    // Nothing was edited: the window's Cancel asks nothing (an unexpected question is a failure).
    TScriptedDialogs Dialogs;
    // Three seams are joined as a running program has them: the services of the meeting layer, the
    // opener that shows a page of the Preferences window, and the canceller. OpenPreferencesPage
    // and CancelPreferences below go through them, and not straight to the window.
    const TScopedSeam<TTransponderTestServices*> Services(TransponderTestServices, MeetingLayerTransponderServices());
    const TScopedSeam<TPreferencesPageOpener> Opener(
        PreferencesPageOpener, [](const QString& Page) { OpenPreferencesForm(Page, false, CurrentPreferenceNumber, false); });
    const TScopedSeam<TPreferencesCanceller> Canceller(PreferencesCanceller, CancelOpenPreferencesWindow);
    MainForm->setEnabled(true);
    MainForm->show();
    bool SeenOpen = false;
    // OpenPreferencesPage returns when the modal window has ended, so the cancelling has to come
    // from a timer that runs inside that window's loop.
    QTimer Close;
    Close.setInterval(10);
    QObject::connect(&Close, &QTimer::timeout, [&] {
        if (!PreferencesForm || !PreferencesForm->isVisible())
            return;
        // Stopped before anything else, so that events run by the cancelling cannot bring the
        // handler in a second time.
        Close.stop();
        SeenOpen = true;
        // As on a display: the window opens active with its description edit holding the focus,
        // which the cancelling leaves.
        QApplication::setActiveWindow(PreferencesForm);
        PreferencesForm->DescriptionEdit->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(PreferencesForm->DescriptionEdit->hasFocus());
        // The call under test. What follows it steps in just when the window is still there
        // without a result, and ends it then, so that the modal loop cannot keep the test waiting.
        TestServices().CancelPreferences();
        // A window left open by a question answered No is ended here, so that the test fails
        // rather than waits.
        if (PreferencesForm && PreferencesForm->ModalResult() == mrNone)
            PreferencesForm->SetModalResult(mrCancel);
    });
    Close.start();
    EXPECT_TRUE(TestServices().OpenPreferencesPage(QStringLiteral("Colours")));
    // Without this check a window that never opened would pass the next one as well, which asks
    // merely that none is visible.
    EXPECT_TRUE(SeenOpen);
    // Satisfied both when the window has been deleted and when it was just hidden; the pointer is
    // tested first, so a deleted window is not touched.
    EXPECT_FALSE(PreferencesForm && PreferencesForm->isVisible()) << "cancelled, not left open";
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
}

// The pool holds every button of the tool bar's table, in its order, and the five dividers; the
// Log button only in a build that shows it.
TEST_F(MainWindowWiringTest, ThePoolHoldsEveryButtonAndTheDividers)
{
    // Starts with the buttons still in the pool. Those lent to the standard bar are added further
    // down, and it is the two together that are compared with the list.
    QStringList Names;
    for (const QAction* Button : TMainFormTestAccess(MainForm.data()).MainStorageToolBar()->actions())
        Names << Button->objectName();
    // These are 26 buttons and 5 dividers, 31 names. MainWindowEveryCommandTest counts 32, because
    // it sets a version in which LogMessagelButton is shown as well.
    const QStringList Expected{
        "StartRaceButton", "LoadPreferencesButton", "SetupRacesButton", "PrinterRedirectionToolButton",
        "RaceRestoreButton", "BackDoorButton", "ExitButton", "PrintQualToolButton", "EventSummaryToolButton",
        "WebFilesToolButton", "UserDefinedReportsToolButton", "ListFreqsToolButton", "CheckSoundsToolButton",
        "SlaveAckToolButton", "QuickTransponderTestToolButton", "TransponderEmulationToolButton",
        "ViewDriversToolButton", "PrintGridsToolButton", "PracticeButton", "PreCalcButton",
        "SirenButton", "TransponderTestButton", "JumpToRaceButton", "SlaveRaceToolButton",
        "PrintTreasurerToolButton", "DataBaseButton", "Divider1Button", "Divider2Button", "Divider3Button",
        "Divider4Button", "Divider5Button"};
    // The standard bar has taken its defaults out of the pool.
    for (const QAction* Button : TMainFormTestAccess(MainForm.data()).MainButtonToolBar()->actions())
        Names << Button->objectName();
    // The names come from two bars, so their order says nothing about the list. Sorted copies are
    // compared: a missing, additional or doubled name is noticed, and its position plays no part.
    QStringList Sorted = Names;
    QStringList SortedExpected = Expected;
    Sorted.sort();
    SortedExpected.sort();
    EXPECT_EQ(Sorted, SortedExpected);
    const QAction* PreCalc = MainForm->Item(QStringLiteral("PreCalcButton"));
    ASSERT_NE(PreCalc, nullptr);
    EXPECT_EQ(PreCalc->toolTip(), QStringLiteral("Calculates PreCalc grids"));
    EXPECT_EQ(MainForm->Item(QStringLiteral("EventSummaryToolButton"))->text(), QStringLiteral("Event Sum"));
    // A divider is a narrow button without a caption.
    QToolBar* Pool = TMainFormTestAccess(MainForm.data()).MainStorageToolBar();
    // Any of the five would do, as long as it still lies in the pool: the widget measured below is
    // the one the pool made for this action.
    QAction* Divider = MainForm->Item(QStringLiteral("Divider3Button"));
    ASSERT_NE(Divider, nullptr);
    EXPECT_TRUE(Divider->text().isEmpty());
    auto* Widget = qobject_cast<QToolButton*>(Pool->widgetForAction(Divider));
    ASSERT_NE(Widget, nullptr);
    EXPECT_EQ(Widget->width(), DividerWidth);
}

// A command connected to a control that does not exist is reported, not passed over.
TEST_F(MainWindowWiringTest, AConnectionToAMissingControlIsReported)
{
    // The list was emptied before the main window was made, so an empty list here means that each
    // control the window asked for was found. It also gives the check below a clean start.
    EXPECT_TRUE(MissingControls().isEmpty()) << qPrintable(MissingControls().join(QLatin1Char(' ')));
    // The report asserts wherever Qt's own assertions are compiled in.
#ifdef QT_NO_DEBUG
    EXPECT_EQ(MainForm->Wired(QStringLiteral("NoSuchToolButton")), nullptr);
    // The report puts the form's name before the control's, with a dot between them, so that it
    // tells where to look. Cleared afterwards, the wanted report does not stay behind for a later
    // check.
    EXPECT_EQ(MissingControls(), QStringList{QStringLiteral("MainForm.NoSuchToolButton")});
    ClearMissingControls();
#else
    // A death test runs the call in a process of its own, so the assertion ends that process and
    // not this one. The list of missing controls here is left as it was.
    EXPECT_DEATH(MainForm->Wired(QStringLiteral("NoSuchToolButton")), "no control named MainForm.NoSuchToolButton");
#endif
}

// Every window and page has its own place in the manual, and F1 opens the manual there.
TEST_F(MainWindowWiringTest, F1OpensTheManualAtThePlaceOfTheWindowOrPageInUse)
{
    QSet<QString> Names;
    // Goes through the whole table, so a new entry is checked without a change here. A number up
    // to 255 could be taken for that of a preference page, and a name entered twice would hide one
    // of its places.
    for (const THelpContextEntry& Entry : HelpContextTable) {
        EXPECT_GT(Entry.Context, 255) << Entry.Name << ": above the preference pages' numbers";
        EXPECT_FALSE(Names.contains(QString::fromLatin1(Entry.Name))) << Entry.Name;
        Names.insert(QString::fromLatin1(Entry.Name));
        EXPECT_EQ(HelpContextOfName(QString::fromLatin1(Entry.Name), QString()), Entry.Context);
    }
    // A page's place is the number at the end of its object name: "PreferencesPage160" gives 160.
    // With "PreferencesPageX" there is no number to take, and the result is 0.
    EXPECT_EQ(HelpContextOfName(QString(), QStringLiteral("PreferencesPage160")), 160);
    EXPECT_EQ(HelpContextOfName(QStringLiteral("TPreferencePageForm"), QStringLiteral("PreferencesPageX")), 0);
    // The notices the main window gives after a window closes are answered, not shown.
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());

    ASSERT_TRUE(QDir().mkpath(HelpFiles));
    // A manual of a single heading is enough, as the test reads the viewer's place and not its
    // text. "#4300" is expected further down although this page has no such anchor.
    WriteFileBytes(QDir(HelpFiles).filePath(ManualFileName), "<html><body><h1><a name=\"1000\"></a>Main</h1></body></html>");
    SetUpMeeting();
    // The boot enables the window once it is ready.
    MainForm->setEnabled(true);
    MainForm->show();
    QApplication::setActiveWindow(MainForm.data());
    // The simpler form of the key press in the test of the installed manual: it works on whole
    // windows, so no tab page has to be turned to first. The window is made active, then given the
    // focus, and the key goes to whatever holds the focus.
    const auto PressF1In = [](QWidget* Window) {
        QApplication::setActiveWindow(Window);
        Window->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window, Qt::Key_F1);
        return HelpViaHTMLForm ? HelpViaHTMLForm->Location() : QString();
    };
    // Pressed first in the main window, which opens the viewer. The press in the frequency list
    // then has to move it to another place.
    EXPECT_EQ(PressF1In(MainForm.data()), QStringLiteral("#1000"));

    ClickToolButton(QStringLiteral("ListFreqsToolButton"));
    TDisplayAllFreqsForm* Frequencies = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)];
    ASSERT_NE(Frequencies, nullptr);
    EXPECT_EQ(PressF1In(Frequencies), QStringLiteral("#4300"));
    delete Frequencies;

    // Each page of the Preferences window, shown in it, has its page number.
    QStringList Seen;
    QTimer Look;
    Look.setInterval(10);
    QObject::connect(&Look, &QTimer::timeout, [&Seen, &Look] {
        if (!PreferencesForm || !PreferencesForm->isVisible())
            return;
        // The handler runs events for each page it shows, so the timer is stopped before the loop;
        // otherwise a tick could start the series again within itself.
        Look.stop();
        for (const int Page : {160, 196, 2}) {
            PreferencesForm->ShowPageById(Page);
            QCoreApplication::processEvents();
            TPreferencePageForm* Shown = PreferencesForm->CurrentPreferencesTabForm();
            // A page that does not come up adds nothing to Seen. The list is then too short, and
            // the comparison at the end fails without a null pointer having been used.
            if (Shown == nullptr || Shown->HolderPanel() == nullptr)
                continue;
            // Any control within the page will do, since it is to take its number from the page
            // around it. A page without controls is asked through its panel.
            QWidget* Control = Shown->HolderPanel()->findChild<QWidget*>();
            Seen << QString::number(HelpContextOf(Control ? Control : Shown->HolderPanel(), QPoint()));
        }
        // Asked after the loop, while page 2 is still shown. The button stands outside the page,
        // so its number has to come from the page in view, and the list ends with 2 twice.
        Seen << QString::number(HelpContextOf(PreferencesForm->OkButton, QPoint()));
        // Cancelling ends the modal loop, and the click that opened the window returns so that
        // Seen can be compared.
        PreferencesForm->SetModalResult(mrCancel);
    });
    Look.start();
    ClickToolButton(QStringLiteral("LoadPreferencesButton"));
    // The window's own buttons take the page shown (the last one) too.
    EXPECT_EQ(Seen, (QStringList{QStringLiteral("160"), QStringLiteral("196"), QStringLiteral("2"), QStringLiteral("2")}));
}

}  // namespace
