// Chains of boxes as a user meets them on a 1366x768 desktop held by openbox, with real clicks and
// keys: a question, then another box right after it, raised by the program before the window
// manager has moved the focus anywhere. Every box of the chain stands above the window the user
// works in (the window manager keeps it above that window), and after the last answer that window
// is in front and active and takes the keys. Notes left open to be read and the screens of the
// further monitors never take the race screen's keys; a window the program opens by itself never
// takes the keys from the window worked in, and minimising it leaves the other windows alone. The
// stacking, the owners and the active window are the window manager's own account. Each case runs
// again in a process of its own on that display.

#include "DesktopBoxesTest.h"

#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvFTP.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvToolBar.h"
#include "kit/tvWaitBox.h"
#include "kit/tvWindowUtilities.h"
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/MissedTransponderDialog.h"
#include "decoder/TransponderTest.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"
#include "model/Rollback.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "output/PrintJob.h"
#include "platform/Printers.h"
#include "platform/WindowMessages.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceResultFile.h"
#include "race/CloseRace.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "race/RaceStart.h"
#include "race/RaceView.h"
#include "setup/FrequencyListForm.h"
#include "shell/BootProcess.h"
#include "shell/LogFileTools.h"
#include "shell/NextRaceDetailsForm.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QPlainTextEdit>
#include <QHostAddress>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Types Text as a user types into the box that waits; it reaches the box's edit (which may write it
// in capitals, or hide it).
void TypeIntoBox(QWidget& Box, const QString& Text)
{
    TypeOnThisDisplay(Text);
    auto* Edit = Box.findChild<QLineEdit*>();
    ASSERT_NE(Edit, nullptr);
    EXPECT_TRUE(WaitUntil([Edit, &Text] { return !Edit || Edit->text().compare(Text, Qt::CaseInsensitive) == 0; }))
        << "the keys went elsewhere";
}

// A click in the middle of a list's row.
void ClickListRow(QListWidget* List, int Row)
{
    ASSERT_NE(List, nullptr);
    ASSERT_LT(Row, List->count());
    List->scrollToItem(List->item(Row));
    const QRect Rect = List->visualItemRect(List->item(Row));
    ClickOnThisDisplay(List->viewport()->mapToGlobal(Rect.center()));
    WaitUntil([List, Row] { return List->currentRow() == Row; });
}

// A serial decoder that has sent nothing, 20 seconds into the race or practice running: the next
// tick raises the silence notice. The input method is put back when the keeper goes, if the
// screen's own preferences are still there (a race or practice closed meanwhile took them with it).
class TSilentDecoder {
public:
    TSilentDecoder() : FPreferences(RacePreferences), FMethod(RacePreferences->RaceInputMethod)
    {
        RacePreferences->RaceInputMethod = QChar(INPUT_AMBRC_SERIAL);
        TimingReceived = false;
        RaceRun.RaceElapOffset += 20000;
        RaceRun.TimerCheckDone = false;
    }
    ~TSilentDecoder()
    {
        if (RacePreferences == FPreferences)
            FPreferences->RaceInputMethod = FMethod;
    }
    TSilentDecoder(const TSilentDecoder&) = delete;
    TSilentDecoder& operator=(const TSilentDecoder&) = delete;

private:
    TPreferences* const FPreferences;
    const QChar FMethod;
};

class BoxChainsOnDesktopTest : public TDesktopMeetingTest {
protected:
    // At least Boxes boxes came up; each stood above Window, kept there by the window manager
    // (through the box it was raised from, when it came from one), active, with Window above the
    // main window.
    static void ExpectChainAbove(const QList<TChainBoxSeen>& Seen, const QWidget* Window, int Boxes)
    {
        ASSERT_GE(Seen.size(), Boxes) << "fewer boxes than the chain holds";
        const QString Id = ManagedIdOf(Window);
        const QString Main = ManagedIdOf(MainForm);
        for (const TChainBoxSeen& Box : Seen) {
            SCOPED_TRACE(Box.Title.toStdString() + ": " + Box.Text.left(60).toStdString());
            EXPECT_TRUE(Box.Answered);
            EXPECT_EQ(Box.Active, Box.Id) << NamedWindows({Box.Active});
            EXPECT_TRUE(Box.Owners.contains(Id)) << "kept above" << NamedWindows(Box.Owners);
            EXPECT_GT(Box.Stacking.indexOf(Box.Id), Box.Stacking.indexOf(Id)) << NamedWindows(Box.Stacking);
            if (Window != MainForm.data()) {
                EXPECT_GT(Box.Stacking.indexOf(Id), Box.Stacking.indexOf(Main))
                    << "the main window came over the window worked in" << NamedWindows(Box.Stacking);
            }
        }
    }
    // The decoder's silence notice of the race or practice running, once the window manager has
    // framed it and it stands still; null when none came within a minute.
    static QPointer<QWidget> SilenceNotice()
    {
        QPointer<QWidget> Notice;
        WaitUntil([&Notice] {
            for (QWidget* Window : QApplication::topLevelWidgets())
                if (auto* Box = qobject_cast<TCustomDialogForm*>(Window); Box != nullptr && Box->isVisible()
                    && Box->HeaderRichEdit->toPlainText().contains(QStringLiteral("No timing values being received"))
                    && ManagedFrameOf(Box).isValid())
                    Notice = Box;
            return Notice != nullptr;
        });
        if (Notice && !SettledFrameOf(Notice).isValid())
            return nullptr;
        return Notice;
    }
    // After the last answer Window is in front of the main window, active, and takes the keys.
    static void ExpectWorkedInAgain(QWidget* Window)
    {
        ASSERT_NE(Window, nullptr);
        EXPECT_TRUE(InFront(Window)) << "active:" << NamedWindows({ActiveWindowOnThisDisplay()});
        const QStringList Stacking = StackingOnThisDisplay();
        if (Window != MainForm.data()) {
            EXPECT_GT(Stacking.indexOf(ManagedIdOf(Window)), Stacking.indexOf(ManagedIdOf(MainForm))) << NamedWindows(Stacking);
        }
        TKeysReaching Keys(Window);
        PressKeysOnThisDisplay(QStringLiteral("shift"));
        EXPECT_TRUE(WaitUntil([&Keys] { return Keys.Count() > 0; })) << "the keys went elsewhere";
    }
    // The race screen of the next race, shown and started as the main window's Start leaves it.
    static void StartTheNextRace()
    {
        RunRaceInitLoad();
        ASSERT_NE(RunRaceForm.data(), nullptr);
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_NE(RunRaceForm.data(), nullptr);
        // A slow tick, as a busy machine runs it: the keys typed are taken at the next.
        RunRaceForm->StartRaceTimer(1000, true);
    }
    // Keys 1 and 2 typed as a user types them count a lap each for cars 1 and 2 of the race.
    static void ExpectKeysCountLaps()
    {
        ASSERT_NE(CurrentRunRace, nullptr);
        TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
        const int Before1 = Cars.LapsDone.GetValue(1);
        const int Before2 = Cars.LapsDone.GetValue(2);
        PressKeysOnThisDisplay(QStringLiteral("1"));
        PressKeysOnThisDisplay(QStringLiteral("2"));
        EXPECT_TRUE(WaitUntil([&] { return Cars.LapsDone.GetValue(1) > Before1 && Cars.LapsDone.GetValue(2) > Before2; }))
            << "laps " << Cars.LapsDone.GetValue(1) << " " << Cars.LapsDone.GetValue(2) << "; active:"
            << NamedWindows({ActiveWindowOnThisDisplay()});
    }

};

// The setup screen's SaveT'plate, cancelled with no name: "No name entered, not saved".
TEST_F(BoxChainsOnDesktopTest, SaveTemplateCancelledThenItsErrorStandOverTheSetupScreen)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenSetupScreen());
    const QList<TChainBoxSeen> Seen = AnswerChain(
        [] { ClickCommandOf(SetupMeetingsForm, QStringLiteral("SaveTemplateToolButton")); },
        {{{QStringLiteral("Cancel")}}, {{QStringLiteral("OK")}}}, 2);
    ASSERT_EQ(Seen.size(), 2);
    EXPECT_TRUE(Seen[1].Text.contains(QStringLiteral("No name entered, not saved"))) << Seen[1].Text.toStdString();
    ExpectChainAbove(Seen, SetupMeetingsForm, 2);
    ExpectWorkedInAgain(SetupMeetingsForm);
}

// The setup screen's OK with two problems in the entries (a driver entered twice in each class):
// each error, then "Exit anyway?" answered No; the setup screen stays in front.
TEST_F(BoxChainsOnDesktopTest, TheSetupScreensOkWithTwoProblemsLeavesItInFrontAfterExitAnywayNo)
{
    if (!InProcessUnderWindowManager())
        return;
    for (const int Row : {1, 5})
        RaceEntries->Name.SetValue(Row, 3, RaceEntries->Name.GetValue(Row, 2));
    ASSERT_NO_FATAL_FAILURE(OpenSetupScreen());
    const QList<TChainBoxSeen> Seen = AnswerChain(
        [] { ClickCommandOf(SetupMeetingsForm, QStringLiteral("OkButton")); }, {{{QStringLiteral("No"), QStringLiteral("OK")}}}, 3);
    ASSERT_GE(Seen.size(), 3);
    EXPECT_TRUE(Seen.last().Text.contains(QStringLiteral("Exit anyway?"))) << Seen.last().Text.toStdString();
    ExpectChainAbove(Seen, SetupMeetingsForm, 3);
    ASSERT_TRUE(SetupMeetingsForm && SetupMeetingsForm->isVisible());
    ExpectWorkedInAgain(SetupMeetingsForm);
}

// Setup Drivers › Sort › by Skill: the class chooser, the order and the group questions.
TEST_F(BoxChainsOnDesktopTest, SortBySkillsChooserAndQuestionsStandOverTheSetupScreen)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenSetupScreen());
    const QList<TChainBoxSeen> Seen = AnswerChain(
        [] { ClickCommandOf(SetupMeetingsForm, QStringLiteral("SortDriversBySkill")); },
        {{{QStringLiteral("OK")}}, {{QStringLiteral("10 is best")}}, {{QStringLiteral("\"Top\" group")}}}, 3);
    ASSERT_EQ(Seen.size(), 3);
    EXPECT_EQ(Seen[1].Title, QStringLiteral("Sort by Skill"));
    ExpectChainAbove(Seen, SetupMeetingsForm, 3);
    ExpectWorkedInAgain(SetupMeetingsForm);
}

// The setup screen's Rollback: a backup copy chosen, then "Data recovered from".
TEST_F(BoxChainsOnDesktopTest, RollbacksChoiceThenDataRecoveredStandOverTheSetupScreen)
{
    if (!InProcessUnderWindowManager())
        return;
    // A backup copy of the entries, as an earlier save leaves one.
    const QString Copy = RollbackCopyFile(QChar(ROLLBACK_ENTRIES), 0, 1);
    ASSERT_FALSE(Copy.isEmpty());
    QDir().mkpath(QFileInfo(Copy).absolutePath());
    ASSERT_TRUE(QFile::copy(RollbackDataFile(QChar(ROLLBACK_ENTRIES), 0), Copy));
    ASSERT_NO_FATAL_FAILURE(OpenSetupScreen());
    const auto ChooseTheCopy = [](QWidget& Box) { ClickListRow(Box.findChild<QListWidget*>(), 0); };
    const QList<TChainBoxSeen> Seen = AnswerChain(
        [] { ClickCommandOf(SetupMeetingsForm, QStringLiteral("RollbackDataMenu")); },
        {{{QStringLiteral("OK")}, ChooseTheCopy}, {{QStringLiteral("OK")}}}, 2);
    ASSERT_GE(Seen.size(), 2);
    EXPECT_TRUE(Seen[1].Text.contains(QStringLiteral("Data recovered from"))) << Seen[1].Text.toStdString();
    ExpectChainAbove(Seen, SetupMeetingsForm, 2);
    ExpectWorkedInAgain(SetupMeetingsForm);
}

// Settings Overview's Send Log with a log server that takes logs: the sender's name, the message
// for the log and the window that sends the files, one after the other over the overview.
TEST_F(BoxChainsOnDesktopTest, SendLogsNameMessageAndWindowStandOverTheSettingsOverview)
{
    if (!InProcessUnderWindowManager())
        return;
    if (!QFile::exists(SystemPython))
        GTEST_SKIP() << "no /usr/bin/python3";
    // A log server on this machine that takes logs from this version.
    ClearFTPProfileEnvironment();
    SetFTPProfileFileName(Path(QStringLiteral("config/FTPProfiles.ini")));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("server"))));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("config"))));
    TTestFTPServer Server(Path(QStringLiteral("ftp")));
    const int Port = Server.Start(Path(QStringLiteral("server")), QStringLiteral("plain"), QStringLiteral("logs"),
                                  QStringLiteral("s3cret"));
    if (Port <= 0) {
        SetFTPProfileFileName(QString());
        GTEST_SKIP() << "the pyftpdlib server did not start (python3-pyftpdlib missing?)";
    }
    WriteFileBytes(Path(QStringLiteral("server/")) + LogServerVersionFile, "1.0\r\n");
    WriteFileBytes(Path(QStringLiteral("config/FTPProfiles.ini")),
                   "[L]\nHost=127.0.0.1\nPort=" + QByteArray::number(Port) + "\nUsername=logs\nPassword=s3cret\n");
    QFile::setPermissions(Path(QStringLiteral("config/FTPProfiles.ini")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Server.AgreePlain();
    const TKeptValue<QString> Owner(OwnerName);
    OwnerName.clear();
    const TKeptValue<QString> Sender(LogSenderName);
    ASSERT_NO_FATAL_FAILURE(OpenSettingsOverview());
    const auto TypeName = [](QWidget& Box) { TypeIntoBox(Box, QStringLiteral("Club")); };
    const QList<TChainBoxSeen> Seen = AnswerChain([] { ClickCommandOf(OverviewForm, QStringLiteral("SendLogButton")); },
                                                  {{{QStringLiteral("OK")}, TypeName}, {{QStringLiteral("OK")}},
                                                   {{QStringLiteral("Close"), QStringLiteral("Cancel")}}},
                                                  3);
    EXPECT_TRUE(WaitForFTPWorkers(10000));
    SetFTPProfileFileName(QString());
    ASSERT_GE(Seen.size(), 3);
    EXPECT_EQ(Seen[0].Title, QStringLiteral("Sender of Log Files"));
    EXPECT_EQ(Seen[1].Title, QStringLiteral("Enter Message"));
    ExpectChainAbove(Seen, OverviewForm, 3);
    ExpectWorkedInAgain(OverviewForm);
}

// The quick transponder test's Allocate: a missed transponder given to a driver already seen asks
// "... allocate this number?"; after No the quick test has the keys.
TEST_F(BoxChainsOnDesktopTest, TheQuickTestsAllocationOfASeenDriverLeavesItInFront)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingQuicktransponders"), TransponderForm));
    // A transponder nobody has, and the first driver of the race already seen on the loop.
    TTransponderTestSession* Session = OpenTransponderTest();
    ASSERT_NE(Session, nullptr);
    Session->MissedList = QStringList{QStringLiteral("1234567")};
    const int Row = TestGridRows.value({NextRaceRow(), 1}, 0);
    ASSERT_GT(Row, 0);
    ASSERT_LT(Row, UncheckedDriverNames.size());
    UncheckedDriverNames[Row].clear();
    const auto ChooseBoth = [](QWidget&) {
        ClickListRow(AllocationMissedList(), 0);
        ClickListRow(AllocationDriversList(), 0);
    };
    const QList<TChainBoxSeen> Seen = AnswerChain(
        [] { ClickCommandOf(TransponderForm, QStringLiteral("AllocateMissingLabel")); },
        {{{QStringLiteral("OK")}, ChooseBoth}, {{QStringLiteral("No")}}}, 2);
    ASSERT_EQ(Seen.size(), 2);
    EXPECT_TRUE(Seen[1].Text.contains(QStringLiteral("1234567 - allocate this number?"))) << Seen[1].Text.toStdString();
    ExpectChainAbove(Seen, TransponderForm, 2);
    ExpectWorkedInAgain(TransponderForm);
}

// An open practice locked by a password: Stop asks for it, a wrong one gets "Nope!", and the
// practice screen is in front again, counting the laps typed.
TEST_F(BoxChainsOnDesktopTest, AnOpenPracticesWrongPasswordLeavesItInFrontCountingLaps)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QString> Password(LivePreferences->ExitPracticePassword);
    LivePreferences->SetExitPracticePassword(QStringLiteral("pit lane"));
    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingPractice"), RunRaceForm));
    ASSERT_TRUE(RaceOrPracticeRunning());
    RunRaceForm->StartRaceTimer(1000, true);
    const auto TypeWrong = [](QWidget& Box) { TypeIntoBox(Box, QStringLiteral("wrong")); };
    const QList<TChainBoxSeen> Seen = AnswerChain(
        [] { ClickCommandOf(RunRaceForm, QStringLiteral("CancelToolButton")); },
        {{{QStringLiteral("OK")}, TypeWrong}, {{QStringLiteral("OK")}}}, 2);
    ASSERT_EQ(Seen.size(), 2);
    EXPECT_TRUE(Seen[1].Text.contains(QStringLiteral("Nope!"))) << Seen[1].Text.toStdString();
    ExpectChainAbove(Seen, RunRaceForm, 2);
    ASSERT_TRUE(RaceOrPracticeRunning());
    EXPECT_TRUE(InFront(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ExpectKeysCountLaps();
}

// Print Preview opened from a dialog waiting for its answer, under a wait box (as Print Race Results
// opens it): the preview comes up in front of the dialog, left where it stands, and active; its
// Print without a printer says so in a box over the preview, which is in front and active after it,
// not the dialog below. Closed meanwhile, the dialog leaves the preview in front.
TEST_F(BoxChainsOnDesktopTest, APreviewOpenedFromADialogKeepsItsBoxAndStaysInFront)
{
    if (!InProcessUnderWindowManager())
        return;
    const TScopedRealPrintSystem RealJobs;
    const TScopedSeam NoPrinters(PrinterNamesSource, std::function<QStringList()>([] { return QStringList(); }));
    TCustomDialogForm Dialog(nullptr);
    Dialog.setWindowTitle(QStringLiteral("Print Race Results"));
    Dialog.SetText(QStringLiteral("Select the races to print."));
    Dialog.SetFreeOnClose(false);
    Dialog.CancelButton->hide();
    Dialog.PositionButtonsAndSize();
    QPointer<TPrintPreviewForm> Preview;
    QList<TChainBoxSeen> Seen;
    bool Shown = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != &Dialog || Shown)
            return;
        Shown = true;
        {
            const TWaitBox Wait(QStringLiteral("Spooling printer data ..."));
            auto Screen = PrintSystemCreate(QStringLiteral("Heat Results"), QStringLiteral("S"), QStringLiteral("Heat Results"), false);
            ASSERT_NE(Screen, nullptr);
            Screen->Print(PRINT_NEW_LINE, u'D', QStringLiteral("1 Ann Bell 12 laps"), false, PRINT_AS_IS);
            Screen->PrinterClose(true);
        }
        ASSERT_TRUE(WaitUntil([&Preview] {
            Preview = PrintPreviews().isEmpty() ? nullptr : PrintPreviews().first();
            return Preview && Preview->isVisible() && ManagedFrameOf(Preview).isValid();
        }));
        // In front of the dialog it came from, and active, as it opens.
        EXPECT_TRUE(InFront(Preview)) << NamedWindows({ActiveWindowOnThisDisplay()});
        ASSERT_TRUE(SettledFrameOf(Preview).isValid());
        const QStringList Stacking = StackingOnThisDisplay();
        EXPECT_GT(Stacking.indexOf(ManagedIdOf(Preview)), Stacking.indexOf(ManagedIdOf(&Dialog))) << NamedWindows(Stacking);
        // Then dragged aside by the user, where the preview leaves its OK in sight.
        const QRect Area = CurrentScreenGeometry().WorkArea;
        MoveFrameTo(&Dialog, QPoint(Area.right() - Dialog.frameGeometry().width() - 20,
                                    Area.bottom() - Dialog.frameGeometry().height() - 40));
        ASSERT_TRUE(WaitUntil([&Dialog] { return ManagedFrameOf(&Dialog).bottom() > CurrentScreenGeometry().WorkArea.bottom() - 60; }));
        Seen = AnswerChain([&Preview] { ClickCommandOf(Preview, QStringLiteral("PrintButton")); }, {{{QStringLiteral("OK")}}}, 1);
        ASSERT_TRUE(Preview);
        EXPECT_TRUE(InFront(Preview)) << NamedWindows({ActiveWindowOnThisDisplay()});
        // The dialog closed by its own button.
        ClickOnThisDisplay(ScreenCentre(Dialog.OKButton));
    });
    Dialog.ShowModal();
    ASSERT_EQ(Seen.size(), 1);
    EXPECT_TRUE(Seen[0].Text.contains(QStringLiteral("No printers found"))) << Seen[0].Text.toStdString();
    ASSERT_TRUE(Preview);
    ExpectChainAbove(Seen, Preview, 1);
    ExpectWorkedInAgain(Preview);
}

// The test meeting's note, left open: the race started after it has the keys, and the note stays
// where it was, neither raised over the race screen nor active.
TEST_F(BoxChainsOnDesktopTest, WithTheTestMeetingsNoteOpenTheRaceScreenTakesTheLaps)
{
    if (!InProcessUnderWindowManager())
        return;
    // The note shows for real; the setup screen's questions are answered Yes.
    const TScopedSeam<TDialogResponder> Answers(DialogResponder, [](const TDialogRequest& Request) {
        return Request.Kind == TDialogKind::Display ? TDialogAnswer::ShowTheDialog() : TDialogAnswer::Yes();
    });
    ASSERT_TRUE(SetupTestMeeting(false));
    QPointer<QWidget> Note;
    ASSERT_TRUE(WaitUntil([&Note] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (Window->isVisible() && Window->windowTitle() == QStringLiteral("Setup Test Meeting"))
                Note = Window;
        return Note && ManagedFrameOf(Note).isValid();
    }));
    ASSERT_TRUE(SetupMeetingsForm);
    // The note stands over the setup screen it tells about; the screen has the keys.
    EXPECT_TRUE(InFront(SetupMeetingsForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    SettledFrameOf(Note);
    QStringList Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(Note)), Stacking.indexOf(ManagedIdOf(SetupMeetingsForm))) << NamedWindows(Stacking);
    const QString SetupId = ManagedIdOf(SetupMeetingsForm);
    ClickOnThisDisplay(ScreenCentre(SetupMeetingsForm->findChild<QAbstractButton*>(QStringLiteral("OkButton"))));
    ASSERT_TRUE(WaitUntil([] { return !SetupMeetingsForm || !SetupMeetingsForm->isVisible(); }));
    ASSERT_TRUE(Note && Note->isVisible());
    // The note has gone over to the window worked in once the setup screen closed, as it does
    // long before a user could start the race (on a busy machine only after some waiting).
    const QString NoteId = ManagedIdOf(Note);
    ASSERT_TRUE(WaitUntil([&NoteId, &SetupId] { return TransientForOnThisDisplay(NoteId) != SetupId; }))
        << NamedWindows({TransientForOnThisDisplay(NoteId)});
    ASSERT_NO_FATAL_FAILURE(StartTheNextRace());
    ASSERT_TRUE(InFront(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ExpectKeysCountLaps();
    Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(RunRaceForm)), Stacking.indexOf(ManagedIdOf(Note))) << NamedWindows(Stacking);
    delete Note.data();
}

// The race screens of the further monitors come up at the start for the drivers and the public;
// the operator's race screen keeps the keys, and the laps typed count.
TEST_F(BoxChainsOnDesktopTest, WithTheFurtherMonitorsScreensOnTheRaceScreenTakesTheLaps)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<bool> Normal(LivePreferences->MultipleMonitorsNormalRace);
    const TKeptValue<bool> Simple(LivePreferences->MultipleMonitorsSimpleRace);
    LivePreferences->MultipleMonitorsNormalRace = true;
    LivePreferences->MultipleMonitorsSimpleRace = true;
    ASSERT_NO_FATAL_FAILURE(StartTheNextRace());
    ASSERT_TRUE(MultipleMonitorsNormalRaceForm && MultipleMonitorsSimpleRaceForm);
    ASSERT_TRUE(WaitUntil([] {
        return ManagedFrameOf(MultipleMonitorsNormalRaceForm).isValid() && ManagedFrameOf(MultipleMonitorsSimpleRaceForm).isValid();
    }));
    ASSERT_TRUE(InFront(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    SettledFrameOf(MultipleMonitorsSimpleRaceForm);
    ExpectKeysCountLaps();
    // Shown in front for the public all the same.
    const QStringList Stacking = StackingOnThisDisplay();
    for (const QWidget* Screen : {static_cast<QWidget*>(MultipleMonitorsNormalRaceForm.data()),
                                  static_cast<QWidget*>(MultipleMonitorsSimpleRaceForm.data())})
        EXPECT_GT(Stacking.indexOf(ManagedIdOf(Screen)), Stacking.indexOf(ManagedIdOf(MainForm))) << NamedWindows(Stacking);
    EXPECT_EQ(ActiveWindowOnThisDisplay(), ManagedIdOf(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
}

// The quick test opened by the clock while the user works in another window (the settings
// overview here, the results window after a race) is raised over the main window but never covers
// the window worked in, which keeps the keys; once that window closes the quick test comes forward.
TEST_F(BoxChainsOnDesktopTest, TheQuickTestOpenedByTheClockStandsUnderTheWindowWorkedInLeavingItTheKeys)
{
    if (!InProcessUnderWindowManager())
        return;
    const TQuickTestOnTheClock QuickTest;
    ASSERT_NO_FATAL_FAILURE(OpenSettingsOverview());
    QuickTestStartTime = NowDateTime().addSecs(-1);
    MainForm->StartClock();
    const bool Opened = WaitUntil([] { return TransponderForm && TransponderForm->isVisible() && ManagedFrameOf(TransponderForm).isValid(); });
    MainForm->StopClock();
    ASSERT_TRUE(Opened) << "the clock did not open the quick test";
    SettledFrameOf(TransponderForm);
    // Looked at for a while: it stays where it was put.
    QTest::qWait(1000);
    QStringList Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(TransponderForm)), Stacking.indexOf(ManagedIdOf(MainForm))) << NamedWindows(Stacking);
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(OverviewForm)), Stacking.indexOf(ManagedIdOf(TransponderForm))) << NamedWindows(Stacking);
    EXPECT_EQ(ActiveWindowOnThisDisplay(), ManagedIdOf(OverviewForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ExpectWorkedInAgain(OverviewForm);
    // The overview closed by its own close box: the quick test comes forward.
    ClickOnThisDisplay(CloseBoxOf(OverviewForm));
    ASSERT_TRUE(WaitUntil([] { return !OverviewForm || !OverviewForm->isVisible(); }));
    EXPECT_TRUE(WaitUntil([] {
        const QStringList Now = StackingOnThisDisplay();
        return TransponderForm && Now.indexOf(ManagedIdOf(TransponderForm)) > Now.indexOf(ManagedIdOf(MainForm));
    })) << NamedWindows(StackingOnThisDisplay());
}

// Typing into the main window's Speak box while the program opens a window on its own: the window
// comes up over the main window, clear of its menu and tool bars, and the keys typed next reach
// the box, none the window (where digits became missed transponders in the quick test). The main
// window keeps the keys. The routes: the quick test on the clock after a race (and again, the test
// open already, brought forward), the quick test as an open practice closes, the emulation.
class OpenedOnItsOwnTest : public BoxChainsOnDesktopTest {
protected:
    // The main window's Speak box, clicked and typed into as a user does.
    static QLineEdit* TypeIntoSpeak(const QString& Text)
    {
        auto* Speak = MainForm->findChild<QLineEdit*>(QStringLiteral("SpeakEdit"));
        if (Speak == nullptr || !Speak->isVisible()) {
            ADD_FAILURE() << "no Speak box in sight";
            return nullptr;
        }
        ClickOnThisDisplay(ScreenCentre(Speak));
        EXPECT_TRUE(WaitUntil([Speak] { return Speak->hasFocus() && ActiveWindowOnThisDisplay() == ManagedIdOf(MainForm); }));
        const QString Before = Speak->text();
        TypeOnThisDisplay(Text);
        EXPECT_TRUE(WaitUntil([Speak, Before, Text] { return Speak->text() == Before + Text; })) << Speak->text().toStdString();
        return Speak;
    }
    // A label a click acts on: a link shown, or the hand over it; not a caption.
    static bool IsLink(const QLabel* Label)
    {
        return Label->cursor().shape() == Qt::PointingHandCursor
               || ((Label->textInteractionFlags() & Qt::LinksAccessibleByMouse) && Label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive));
    }
    // The main window's commands (menu bar, tool bars, buttons such as Speak and Call, boxes,
    // lists, grids, links) that lie under Frame, where a click meant for them lands on another
    // window; the menu bar and tool bars first.
    static QStringList CommandsOfTheMainWindowUnder(const QRect& Frame, bool BarsOnly)
    {
        QStringList Covered;
        for (const QWidget* Control : MainForm->findChildren<QWidget*>()) {
            const auto* Label = qobject_cast<const QLabel*>(Control);
            const bool Bar = qobject_cast<const QMenuBar*>(Control) || qobject_cast<const QToolBar*>(Control);
            const bool Command = Bar || qobject_cast<const QAbstractButton*>(Control) || qobject_cast<const QLineEdit*>(Control)
                                 || qobject_cast<const QComboBox*>(Control) || qobject_cast<const QAbstractItemView*>(Control)
                                 || (Label && IsLink(Label));
            // A tool bar left floating stands in a window of its own.
            const QWidget* Holder = Control->window();
            if ((BarsOnly ? Bar : Command) && Control->isVisible()
                && (Holder == MainForm.data() || (Bar && Holder->windowType() == Qt::Tool && Holder->isVisible()))
                && Frame.intersects(QRect(Control->mapToGlobal(QPoint(0, 0)), Control->size())
                                    & QRect(Holder->mapToGlobal(QPoint(0, 0)), Holder->size())))
                Covered << QString::fromLatin1(Control->metaObject()->className()) + QLatin1Char(' ') + Control->objectName();
        }
        return Covered;
    }
    // What a window's frame covers on the screen, compared worst first: the main window's menu bar
    // and tool bars, the box the keys go to (Speak), its other boxes to type into, the program's
    // other windows on the screen, the main window's small commands (buttons, boxes, links), its
    // grids and lists. The windows that stand over it (the strip, Next Race Details, a floating
    // bar) count for nothing: they come over it, so covering them hides none of their commands.
    struct TCover {
        int Bars = 0;
        int Typed = 0;
        int Typing = 0;
        int Windows = 0;
        int Small = 0;
        int Lists = 0;
        auto operator<=>(const TCover&) const = default;
        std::string Text() const
        {
            return QStringLiteral("%1 bars, %2 typed into, %3 other boxes to type into, %4 windows, %5 small commands, %6 lists")
                .arg(Bars)
                .arg(Typed)
                .arg(Typing)
                .arg(Windows)
                .arg(Small)
                .arg(Lists)
                .toStdString();
        }
    };
    // Window, the Current Qualifying strip, Next Race Details or a floating tool bar, is to stand
    // over Opened, a window the program opened on its own: not over a preview, shown to be read.
    static bool StandsOver(const QWidget* Window, const QWidget* Opened)
    {
        return Window != Opened && StandsOverWindowsOpenedOnTheirOwn(Window) && qobject_cast<const TPrintPreviewForm*>(Opened) == nullptr;
    }
    enum class TKind { None, Bar, Small, List };
    static TKind KindOf(const QWidget* Control)
    {
        if (qobject_cast<const QMenuBar*>(Control) || qobject_cast<const QToolBar*>(Control))
            return TKind::Bar;
        if (qobject_cast<const QAbstractItemView*>(Control) || qobject_cast<const QTextEdit*>(Control)
            || qobject_cast<const QPlainTextEdit*>(Control))
            return TKind::List;
        if (const auto* Label = qobject_cast<const QLabel*>(Control))
            return IsLink(Label) ? TKind::Small : TKind::None;
        if (qobject_cast<const QAbstractButton*>(Control) || qobject_cast<const QLineEdit*>(Control)
            || qobject_cast<const QComboBox*>(Control) || qobject_cast<const QAbstractSpinBox*>(Control)
            || qobject_cast<const QAbstractSlider*>(Control))
            return TKind::Small;
        return TKind::None;
    }
    // The main window's commands on the screen, each once (a tool bar's buttons are the tool
    // bar, a grid's header the grid).
    static QList<QPair<QRect, TKind>> MainWindowCommands(const QWidget* Opened)
    {
        QList<QPair<QRect, TKind>> Commands;
        const QRect Shown(MainForm->mapToGlobal(QPoint(0, 0)), MainForm->size());
        for (const QWidget* Control : MainForm->findChildren<QWidget*>()) {
            const TKind Kind = KindOf(Control);
            if (Kind == TKind::None || !Control->isVisible() || Control->window() != MainForm.data())
                continue;
            bool Inside = false;
            for (const QWidget* Up = Control->parentWidget(); Up && Up != MainForm.data(); Up = Up->parentWidget())
                Inside = Inside || KindOf(Up) != TKind::None;
            const QRect Rect = QRect(Control->mapToGlobal(QPoint(0, 0)), Control->size()) & Shown;
            if (!Inside && !Rect.isEmpty())
                Commands.append({Rect, Kind});
        }
        // A tool bar of the main window left floating is one of its bars still, in a window of
        // its own.
        for (const QToolBar* Bar : MainForm->findChildren<QToolBar*>())
            if (Bar->isVisible() && Bar->window() != MainForm.data() && Bar->window() != Opened
                && Bar->window()->windowType() == Qt::Tool && Bar->window()->isVisible() && !StandsOver(Bar->window(), Opened))
                Commands.append({QRect(Bar->mapToGlobal(QPoint(0, 0)), Bar->size()), TKind::Bar});
        return Commands;
    }
    // The frames of the program's windows on the screen but Opened and the main window, as the
    // window manager has framed them.
    static QList<QRect> OtherWindowFrames(const QWidget* Opened)
    {
        QList<QRect> Frames;
        for (const QWidget* Window : QApplication::topLevelWidgets())
            if (Window != Opened && Window != MainForm.data() && Window->isVisible() && !Window->isMinimized()
                && !StandsOver(Window, Opened))
                if (const QRect Frame = ManagedFrameOf(Window); Frame.isValid())
                    Frames << Frame;
        return Frames;
    }
    static TCover CoverOf(const QRect& Frame, const QList<QPair<QRect, TKind>>& Commands, const QList<QRect>& Windows)
    {
        TCover Cover;
        const QWidget* Keys = MainForm->focusWidget();
        if (Keys && Keys->isVisible() && TakesTyping(Keys))
            Cover.Typed = Frame.intersects(QRect(Keys->mapToGlobal(QPoint(0, 0)), Keys->size())) ? 1 : 0;
        // The main window's other boxes to type into (Speak): a click meant for one, landing on the
        // window opened meanwhile, would send the typing there.
        for (const QWidget* Box : MainForm->findChildren<QWidget*>())
            if (Box != Keys && Box->isVisible() && Box->window() == MainForm.data() && TakesTyping(Box)
                && Frame.intersects(QRect(Box->mapToGlobal(QPoint(0, 0)), Box->size())))
                ++Cover.Typing;
        for (const QRect& Window : Windows)
            Cover.Windows += Frame.intersects(Window) ? 1 : 0;
        for (const auto& [Rect, Kind] : Commands)
            if (Frame.intersects(Rect))
                ++(Kind == TKind::Bar ? Cover.Bars : Kind == TKind::Small ? Cover.Small : Cover.Lists);
        return Cover;
    }
    // Frame, of the window Opened, covers none of the main window's commands nor another window of
    // the program; where the work area has no such place, no place on it covers less (no bar, not
    // the box typed into, no other window where one is clear of them, then the fewest small
    // commands, then the fewest lists), tried every few pixels.
    static void ExpectClearOfTheMainWindowsCommands(const QRect& Frame, const QWidget* Opened)
    {
        const QList<QPair<QRect, TKind>> Commands = MainWindowCommands(Opened);
        const QList<QRect> Windows = OtherWindowFrames(Opened);
        const TCover Here = CoverOf(Frame, Commands, Windows);
        // No bar is covered where a place clear of them is (the places tried below judge it: a
        // tool bar left floating may leave none).
        // Wholly on the work area, frame included; one larger than the work area at its top left.
        const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint Corner(Frame.width() > Area.width() ? Area.left() : std::clamp(Frame.left(), Area.left(), Area.right() + 1 - Frame.width()),
                            Frame.height() > Area.height() ? Area.top() : std::clamp(Frame.top(), Area.top(), Area.bottom() + 1 - Frame.height()));
        EXPECT_EQ(Frame.topLeft(), Corner) << "the frame " << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x"
                                           << Frame.height() << " runs off the work area " << Area.width() << "x" << Area.height();
        if (Here == TCover())
            return;
        QList<int> Lefts{Area.right() + 1 - Frame.width()};
        QList<int> Tops{Area.bottom() + 1 - Frame.height()};
        for (int Left = Area.left(); Left + Frame.width() <= Area.right() + 1; Left += 6)
            Lefts << Left;
        for (int Top = Area.top(); Top + Frame.height() <= Area.bottom() + 1; Top += 6)
            Tops << Top;
        for (const int Left : std::as_const(Lefts))
            for (const int Top : std::as_const(Tops)) {
                const QRect Place(QPoint(Left, Top), Frame.size());
                const TCover There = CoverOf(Place, Commands, Windows);
                if (There < Here) {
                    ADD_FAILURE() << "at " << Frame.x() << "," << Frame.y() << " it covers " << Here.Text() << " ("
                                  << CommandsOfTheMainWindowUnder(Frame, false).join(QStringLiteral(", ")).toStdString()
                                  << "); at " << Left << "," << Top << " only " << There.Text();
                    return;
                }
            }
    }
    // The strip, Next Race Details and a floating bar stand over Opened wherever they overlap it:
    // the window opened on its own hides none of their commands.
    static void ExpectUnderTheWindowsStandingOver(const QWidget* Opened)
    {
        const QRect Frame = SettledFrameOf(Opened);
        const QStringList Stacking = StackingOnThisDisplay();
        for (const QWidget* Window : QApplication::topLevelWidgets()) {
            if (Window->isVisible() && !Window->isMinimized() && StandsOver(Window, Opened) && ManagedFrameOf(Window).intersects(Frame)) {
                EXPECT_GT(Stacking.indexOf(ManagedIdOf(Window)), Stacking.indexOf(ManagedIdOf(Opened)))
                    << Window->objectName().toStdString() << " stands under " << Opened->objectName().toStdString()
                    << NamedWindows(Stacking);
            }
        }
    }
    // Opened, open: over the main window, clear of its commands; the keys typed now reach Speak, in
    // the main window, which stays active.
    static void ExpectTheKeysLeftWithTheMainWindow(QWidget* Keys, QWidget* Opened)
    {
        ASSERT_NE(Keys, nullptr);
        ASSERT_TRUE(Opened && Opened->isVisible());
        const QRect Test = SettledFrameOf(Opened);
        ASSERT_TRUE(Test.isValid());
        QTest::qWait(500);
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QLatin1Char('/') + Opened->objectName() + QStringLiteral("_on_its_own.png"));
        EXPECT_EQ(ActiveWindowOnThisDisplay().toStdString(), ManagedIdOf(MainForm).toStdString())
            << NamedWindows({ActiveWindowOnThisDisplay()});
        const QStringList Stacking = StackingOnThisDisplay();
        EXPECT_GT(Stacking.indexOf(ManagedIdOf(Opened)), Stacking.indexOf(ManagedIdOf(MainForm))) << NamedWindows(Stacking);
        ExpectUnderTheWindowsStandingOver(Opened);
        ExpectClearOfTheMainWindowsCommands(Test, Opened);
        const TKeysReaching TestKeys(Opened);
        ExpectTypingReaches(Keys);
        EXPECT_EQ(TestKeys.Count(), 0);
    }
    // Typed with no click first: digits land in Keys when it is Speak, else a Down reaches the
    // main window with Keys (a grid) holding the focus.
    static void ExpectTypingReaches(QWidget* Keys)
    {
        const auto Holder = [] {
            const QWidget* Focus = MainForm->focusWidget();
            return Focus ? std::string(Focus->metaObject()->className()) + " " + Focus->objectName().toStdString() : std::string("none");
        };
        if (auto* Speak = qobject_cast<QLineEdit*>(Keys)) {
            const QString Before = Speak->text();
            TypeOnThisDisplay(QStringLiteral("123"));
            EXPECT_TRUE(WaitUntil([Speak, Before] { return Speak->text() == Before + QStringLiteral("123"); }))
                << Speak->text().toStdString() << "; the main window's keys in " << Holder();
        } else {
            const TKeysReaching MainKeys(MainForm);
            PressKeysOnThisDisplay(QStringLiteral("Down"));
            EXPECT_TRUE(WaitUntil([&MainKeys] { return MainKeys.Count() > 0; })) << "the keys went elsewhere";
            EXPECT_TRUE(Keys->hasFocus()) << "the main window's keys in " << Holder();
        }
    }
    // The main window's grid of the next race's details, clicked as a user does to look at it (the
    // main window's first grid, which holds the keys as the window comes forward): a grid, no box
    // typed into.
    static QWidget* ClickIntoTheNextRaceGrid()
    {
        auto* Grid = MainForm->findChild<QWidget*>(QStringLiteral("MainNextRaceStringGrid"));
        if (Grid == nullptr || !Grid->isVisible()) {
            ADD_FAILURE() << "no next race grid in sight";
            return nullptr;
        }
        ClickOnThisDisplay(ScreenCentre(Grid));
        EXPECT_TRUE(WaitUntil([Grid] {
            return MainForm->focusWidget() && (MainForm->focusWidget() == Grid || Grid->isAncestorOf(MainForm->focusWidget()))
                   && ActiveWindowOnThisDisplay() == ManagedIdOf(MainForm);
        }));
        return MainForm->focusWidget();
    }
    // The race's printout the settings ask for, printed for real to the preview: the results, or the
    // analysis; at once as the results close, or held back to the next race's start.
    class TPrintedToThePreview {
    public:
        TPrintedToThePreview(bool Analysis, bool Delay)
        {
            LivePreferences->PrinterDestinationAll = QStringLiteral("S");
            LivePreferences->PrintRaceInfo.Results = true;
            LivePreferences->PrintRaceInfo.Analysis = Analysis;
            LivePreferences->PrintRaceInfo.DelayPrintout = Delay;
            LivePreferences->MasterSlaveOption = MASTER_SLAVE_OFF;
        }

    private:
        const TScopedRealPrintSystem FRealJobs;
        const TKeptValue<QString> FDestination{LivePreferences->PrinterDestinationAll};
        const TKeptValue<TPrintRaceInfo> FPrinting{LivePreferences->PrintRaceInfo};
        const TKeptValue<decltype(LivePreferences->MasterSlaveOption)> FSlave{LivePreferences->MasterSlaveOption};
    };
    // The preview the program has opened; null when none came.
    static QPointer<TPrintPreviewForm> PreviewShown()
    {
        QPointer<TPrintPreviewForm> Preview;
        WaitUntil([&Preview] {
            Preview = PrintPreviews().isEmpty() ? nullptr : PrintPreviews().first();
            return Preview && Preview->isVisible() && ManagedFrameOf(Preview).isValid();
        });
        return Preview;
    }
    // The results window of the race just run that the program has opened; null when none came.
    static QPointer<TDisplayResultsForm> ResultsShown()
    {
        QPointer<TDisplayResultsForm> Results;
        WaitUntil([&Results] {
            for (auto& Window : ResultsWindows)
                if (Window && Window->isVisible())
                    Results = Window.data();
            return Results && ManagedFrameOf(Results).isValid();
        });
        return Results;
    }
    // The main window sized and placed as a club may leave it (its frame's corner at Corner), the
    // program's own account of where it now stands settled.
    static void SizeTheMainWindow(const QSize& Size, const QPoint& Corner)
    {
        MainForm->resize(Size);
        MoveFrameTo(MainForm, Corner);
        ASSERT_TRUE(WaitUntil([Size] { return MainForm->size() == Size; }))
            << MainForm->width() << "x" << MainForm->height();
        const QRect Frame = SettledFrameOf(MainForm);
        ASSERT_EQ(Frame.topLeft(), Corner) << "the main window is not where it was put";
    }
    // The windows the program opens on its own, one after another as a race day brings them, Speak
    // typed into meanwhile: the boot's emulation, the quick test on the clock (the emulation open),
    // the results after a race; each judged as it opens.
    static void OneAfterAnother()
    {
        const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
        LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
        const TKeptValue<bool> CloseIfOK(LivePreferences->CloseResultsIfOK);
        LivePreferences->CloseResultsIfOK = false;
        const TQuickTestOnTheClock QuickTest;
        QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
        ASSERT_NE(Speak, nullptr);
        {
            const TActingOnItsOwn OnItsOwn;
            ASSERT_TRUE(SetupTransponderEmulation(false));
        }
        ASSERT_TRUE(WaitUntil([] { return TransponderEmulationForm && TransponderEmulationForm->isVisible(); }));
        ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderEmulationForm);
        const QRect Emulation = SettledFrameOf(TransponderEmulationForm);
        ASSERT_TRUE(QuickTestOnTheClock()) << "the clock did not open the quick test";
        ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderForm);
        const QRect QuickTestFrame = SettledFrameOf(TransponderForm);
        PostToMainWindow(WM_DISPLAY_RACE_RESULTS, 0, 0);
        const QPointer<TDisplayResultsForm> Results = ResultsShown();
        ASSERT_TRUE(Results) << "no results window";
        ExpectTheKeysLeftWithTheMainWindow(Speak, Results);
        // A window already on the screen never jumps as a later one opens: the user may be
        // reaching for it (or for what stood beside it) at that moment.
        QTest::qWait(400);
        EXPECT_EQ(SettledFrameOf(TransponderEmulationForm), Emulation) << "the emulation moved as later windows opened";
        EXPECT_EQ(SettledFrameOf(TransponderForm), QuickTestFrame) << "the quick test moved as the results opened";
    }
    // The race just run has a car with a lap problem; its results come up on their own, and the
    // operator confirms the car with a real click (the window closing itself at the confirmation
    // when CloseIfOKSetting, else closed by its Close after it). The analysis printed then comes
    // up in its preview, which leaves the keys with Speak, typed into before.
    // Runs Action as Window hides, once.
    class TOnHide : public QObject {
    public:
        TOnHide(QWidget* Window, std::function<void()> Action) : FWindow(Window), FAction(std::move(Action))
        {
            Window->installEventFilter(this);
        }
        ~TOnHide() override
        {
            if (FWindow)
                FWindow->removeEventFilter(this);
        }
        bool eventFilter(QObject* Watched, QEvent* Event) override
        {
            if (Watched == FWindow && Event->type() == QEvent::Hide && FAction) {
                const std::function<void()> Action = std::exchange(FAction, {});
                Action();
            }
            return false;
        }

    private:
        QPointer<QWidget> FWindow;
        std::function<void()> FAction;
    };
    // KeysInTheGrid: the keys in the main window's next-race grid, else typed into Speak. AsItHides
    // runs as the results window hides (given its window manager's id); AlsoSeen looks at the
    // preview once the keys were found left with the main window.
    static void ConfirmTheLastCar(bool CloseIfOKSetting, bool KeysInTheGrid = false,
                                  const std::function<void(TPrintPreviewForm&)>& AlsoSeen = {},
                                  const std::function<void(const QString& Going)>& AsItHides = {})
    {
        const TPrintedToThePreview Printing(true, false);
        const TKeptValue<bool> CloseIfOK(LivePreferences->CloseResultsIfOK);
        LivePreferences->CloseResultsIfOK = CloseIfOKSetting;
        // The race just run: a car with a lap of twice its best, suspect.
        const TKeptValue<bool> Ignore(LivePreferences->SuspectLapsIgnore);
        const TKeptValue<double> Lower(LivePreferences->SuspectLapsVarn1);
        const TKeptValue<double> Upper(LivePreferences->SuspectLapsVarn2);
        LivePreferences->SuspectLapsIgnore = false;
        LivePreferences->SuspectLapsVarn1 = 50;
        LivePreferences->SuspectLapsVarn2 = 0;
        TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers.front();
        if (TrimText(Cars.Name.GetValue(1)).isEmpty())
            Cars.Name.SetValue(1, QStringLiteral("Alice Brown"));
        const int First = GetFirstLap(CurrentRunRace);
        const int32_t Crossings[] = {30000, 60000, 120000, 150000};
        for (int n = 0; n < 4; ++n)
            Cars.RaceTimes.SetValue(1, First + n, Crossings[n]);
        Cars.RaceTimes.SetValue(1, First + 4, TIMES_END_MARK);
        Cars.LapsDone.SetValue(1, First + 3);
        Cars.FinalTime.SetValue(1, 150000);
        Cars.BestLap.SetValue(1, 30000);
        RaceRunningState = RUNNING_RACE_FINISHED;
        QWidget* Keys = KeysInTheGrid ? ClickIntoTheNextRaceGrid() : TypeIntoSpeak(QStringLiteral("ab"));
        ASSERT_NE(Keys, nullptr);
        PostToMainWindow(WM_DISPLAY_RACE_RESULTS, 0, 0);
        const QPointer<TDisplayResultsForm> Results = ResultsShown();
        ASSERT_TRUE(Results) << "no results window";
        ASSERT_TRUE(Results->UnresolvedProbs()) << "no car to confirm";
        SettledFrameOf(Results);
        ASSERT_TRUE(Results->ConfirmButton->isEnabled());
        std::optional<TOnHide> Hiding;
        if (AsItHides)
            Hiding.emplace(Results, [AsItHides, Going = ManagedIdOf(Results)] { AsItHides(Going); });
        ClickOnThisDisplay(ScreenCentre(Results->ConfirmButton));
        if (!CloseIfOKSetting) {
            ASSERT_TRUE(WaitUntil([&Results] { return Results && !Results->UnresolvedProbs(); })) << "the confirmation did not land";
            const std::optional<QPoint> Close = CommandPoint(Results, QStringLiteral("OkButton"));
            ASSERT_TRUE(Close.has_value());
            ClickOnThisDisplay(*Close);
        }
        ASSERT_TRUE(WaitUntil([&Results] { return !Results || !Results->isVisible(); })) << "the results window stayed";
        const QPointer<TPrintPreviewForm> Preview = PreviewShown();
        ASSERT_TRUE(Preview) << "no preview";
        const auto ClosePreview = qScopeGuard([&Preview] {
            if (Preview)
                Preview->close();
        });
        EXPECT_TRUE(WaitUntil([Keys] { return Keys->hasFocus(); })) << "the main window's control lost the focus";
        ExpectTheKeysLeftWithTheMainWindow(Keys, Preview);
        if (AlsoSeen && Preview)
            AlsoSeen(*Preview);
    }
    // The results of the race just run, opened by the message the race's close posts, the keys in
    // the main window's control Keys: they leave the keys there.
    static void TheResultsOfTheRaceJustRun(QWidget* Keys)
    {
        ASSERT_NE(Keys, nullptr);
        const TKeptValue<bool> CloseIfOK(LivePreferences->CloseResultsIfOK);
        LivePreferences->CloseResultsIfOK = false;
        PostToMainWindow(WM_DISPLAY_RACE_RESULTS, 0, 0);
        const QPointer<TDisplayResultsForm> Results = ResultsShown();
        ASSERT_TRUE(Results) << "no results window";
        ExpectTheKeysLeftWithTheMainWindow(Keys, Results);
    }
    // The main window maximised as a user does, by a double-click on its caption.
    static void MaximiseTheMainWindow()
    {
        const QRect Before = SettledFrameOf(MainForm);
        ASSERT_TRUE(Before.isValid());
        const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
        QRect Maximised = Before;
        for (int Try = 0; Try < 3 && Maximised.width() < Area.width() - 8; ++Try) {
            ClickOnThisDisplay(QPoint(Before.center().x(), Before.top() + 8));
            QTest::qWait(300);
            ClickOnThisDisplay(QPoint(Before.center().x(), Before.top() + 8));
            ClickOnThisDisplay(QPoint(Before.center().x(), Before.top() + 8));
            Maximised = SettledFrameOf(MainForm);
        }
        ASSERT_GE(Maximised.width(), Area.width() - 8) << "the main window was not maximised";
    }
    // The clock's delayed quick test falls due and runs.
    static bool QuickTestOnTheClock()
    {
        QuickTestStartTime = NowDateTime().addSecs(-1);
        MainForm->StartClock();
        const bool Ran = WaitUntil([] { return !QuickTestStartTime.isValid() && TransponderForm && TransponderForm->isVisible(); });
        MainForm->StopClock();
        return Ran;
    }
};

TEST_F(OpenedOnItsOwnTest, TheQuickTestOnTheClock)
{
    if (!InProcessUnderWindowManager())
        return;
    const TQuickTestOnTheClock QuickTest;
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
    ASSERT_NE(Speak, nullptr);
    ASSERT_TRUE(QuickTestOnTheClock()) << "the clock did not open the quick test";
    ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderForm);
    // The test open: the clock brings it forward again while the user types on.
    ASSERT_TRUE(QuickTestOnTheClock());
    ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderForm);
}

TEST_F(OpenedOnItsOwnTest, TheQuickTestAsAnOpenPracticeCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingPractice"), RunRaceForm));
    const QPointer<TRunRaceForm> Practice(RunRaceForm.data());
    // A decoder, and the quick test once the practice closes (its own settings and the live ones).
    const TQuickTestOnTheClock QuickTest;
    RacePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    RacePreferences->TransponderQuickStartPractice = true;
    const std::optional<QPoint> Stop = CommandPoint(Practice, QStringLiteral("CancelToolButton"));
    ASSERT_TRUE(Stop.has_value());
    AnswerChain([&Stop] { ClickOnThisDisplay(*Stop); }, {{{QStringLiteral("Yes"), QStringLiteral("OK")}}}, 1);
    ASSERT_TRUE(WaitUntil([&Practice] { return !Practice || !Practice->isVisible(); })) << "the practice is still open";
    ASSERT_TRUE(WaitUntil([] { return TransponderForm && TransponderForm->isVisible(); })) << "no quick test";
    ASSERT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ExpectTheKeysLeftWithTheMainWindow(TypeIntoSpeak(QStringLiteral("ab")), TransponderForm);
}

// The main window as a club may size it, 1150x668 at the screen's top left: the room left beside
// and under it holds none of the windows the program opens on its own. The quick test on the
// boot's emulation, the quick test on the clock and the results after a race, one after another, each stand where
// they cover the fewest of its commands (the quick test used to stand over Speak and the link
// above it), never off the screen (the results ran below its bottom edge), and the keys stay in
// Speak.
TEST_F(OpenedOnItsOwnTest, OneAfterAnotherBesideAMainWindowSizedByTheClub)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Before = MainForm->geometry();
    const auto PutBack = qScopeGuard([Before] { MainForm->setGeometry(Before); });
    ASSERT_NO_FATAL_FAILURE(SizeTheMainWindow(QSize(1150, 668), QPoint(0, 0)));
    OneAfterAnother();
}

// The emulation the program opened beside a small main window; then the main window comes to the
// size and place it keeps (as the start's wizard leaves it, or the user sizes it): the emulation,
// not worked in yet, stands clear of its commands again instead of over them.
TEST_F(OpenedOnItsOwnTest, TheEmulationPlacedAgainWhenTheMainWindowComesToItsPlace)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    const QRect Before = MainForm->geometry();
    const auto PutBack = qScopeGuard([Before] { MainForm->setGeometry(Before); });
    ASSERT_NO_FATAL_FAILURE(SizeTheMainWindow(QSize(420, 600), QPoint(0, 0)));
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
    {
        const TActingOnItsOwn OnItsOwn;
        ASSERT_TRUE(SetupTransponderEmulation(false));
    }
    ASSERT_TRUE(WaitUntil([] { return TransponderEmulationForm && TransponderEmulationForm->isVisible(); }));
    SettledFrameOf(TransponderEmulationForm);
    ASSERT_NO_FATAL_FAILURE(SizeTheMainWindow(QSize(1150, 668), QPoint(0, 0)));
    ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderEmulationForm);
}

// The results window left by the user low on the screen (its saved place, the frame's bottom 15
// pixels past the work area's), beside a small main window, so that where it comes up covers
// nothing: opened after a race it still stands wholly on the screen, its bottom row and buttons
// in reach (the place was kept because it covered nothing).
TEST_F(OpenedOnItsOwnTest, TheResultsAfterARaceStandOnTheScreenWhereverTheyWereLeft)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Before = MainForm->geometry();
    const auto PutBack = qScopeGuard([Before] { MainForm->setGeometry(Before); });
    ASSERT_NO_FATAL_FAILURE(SizeTheMainWindow(QSize(420, 600), QPoint(0, 0)));
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TIniFile Layout(GetIniFileName(), TFileKind::LayoutFile);
        const QRect Saved(QPoint(480, Area.bottom() + 15 - 500), QSize(800, 500));
        for (const auto& [Key, Value] : QList<QPair<QString, int>>{{".TopX", Saved.left()}, {".TopY", Saved.top()},
                                                                  {".BottomX", Saved.right()}, {".BottomY", Saved.bottom()}})
            Layout.WriteString(FormsDataSection, QStringLiteral("DisplayResultsForm") + Key, QString::number(Value));
        Layout.UpdateFile();
    }
    TheResultsOfTheRaceJustRun(TypeIntoSpeak(QStringLiteral("ab")));
}

// The results of the race just run, opened by the message the race's close posts.
TEST_F(OpenedOnItsOwnTest, TheResultsAfterARace)
{
    if (!InProcessUnderWindowManager())
        return;
    TheResultsOfTheRaceJustRun(TypeIntoSpeak(QStringLiteral("ab")));
}

// The race's analysis printed once its results closed by themselves, the destination the preview:
// the preview opened by the program stands over the main window, clear of its commands, and the
// keys typed into Speak stay there (the preview used to come up active and take them).
TEST_F(OpenedOnItsOwnTest, TheAnalysisPreviewAfterARace)
{
    if (!InProcessUnderWindowManager())
        return;
    const TPrintedToThePreview Printing(true, false);
    const TKeptValue<bool> CloseIfOK(LivePreferences->CloseResultsIfOK);
    LivePreferences->CloseResultsIfOK = true;
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
    PostToMainWindow(WM_DISPLAY_RACE_RESULTS, 0, 0);
    const QPointer<TPrintPreviewForm> Preview = PreviewShown();
    ASSERT_TRUE(Preview) << "no preview";
    ExpectTheKeysLeftWithTheMainWindow(Speak, Preview);
    Preview->close();
}

// The race's analysis printed as the operator confirms the last car with a lap problem in the
// results window of the race just run (the destination the preview), the window closing itself at
// the confirmation or closed by Close after it: the printout is the program's own doing whichever
// click closed the results. The preview stands over the main window clear of its commands, and the
// keys go back to the main window's Speak box, typed into before (the preview used to come up
// active, over the Speak and Call buttons, and take them).
class PreviewAsTheResultsCloseTest : public OpenedOnItsOwnTest {};

TEST_F(PreviewAsTheResultsCloseTest, TheWindowClosingItselfAtTheLastConfirm)
{
    if (!InProcessUnderWindowManager())
        return;
    ConfirmTheLastCar(true);
}

TEST_F(PreviewAsTheResultsCloseTest, CloseClickedAfterTheLastConfirm)
{
    if (!InProcessUnderWindowManager())
        return;
    ConfirmTheLastCar(false);
}

// Next Race Details beside the main window, floating or docked in it, the main window kept on top
// or not, as a club runs them: as the results window closes itself at the last Confirm the window
// manager hands the activation to another window of the program (Next Race Details, floating).
// The preview printed then stands in front of every window of the program, and the keys go back
// to the main window's Speak box typed into before (the preview used to stand under Next Race
// Details, which had the keys).
class PreviewBesideNextRaceDetailsTest : public PreviewAsTheResultsCloseTest,
                                         public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    void BeforeShowingMainWindow() override
    {
        PreviewAsTheResultsCloseTest::BeforeShowingMainWindow();
        Docked.emplace(LivePreferences->DockNextRaceOnMainScreen);
        LivePreferences->DockNextRaceOnMainScreen = std::get<0>(GetParam());
        OnTop.emplace(LivePreferences->KeepMainScreenOnTop);
        LivePreferences->KeepMainScreenOnTop = std::get<1>(GetParam());
        KeepMainScreenOnTopAsSet();
    }
    void SetUp() override
    {
        PreviewAsTheResultsCloseTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        ShowNextRaceDetails();
        ASSERT_TRUE(NextRaceDetailsForm);
        ASSERT_EQ(NextRaceDetailsForm->Docked(), std::get<0>(GetParam()));
        if (!NextRaceDetailsForm->Docked()) {
            ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid());
        }
        ASSERT_TRUE(WaitUntil([] { return ActiveWindowOnThisDisplay() == ManagedIdOf(MainForm); }))
            << NamedWindows({ActiveWindowOnThisDisplay()});
    }
    void TearDown() override
    {
        delete NextRaceDetailsForm.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (MainForm)
            SetKeptAbove(MainForm, false);
        OnTop.reset();
        Docked.reset();
        PreviewAsTheResultsCloseTest::TearDown();
    }
    // Preview stands above every window of the program on the screen that is not a box, by the
    // window manager's stacking.
    static void ExpectInFrontOfEveryWindow(TPrintPreviewForm& Preview)
    {
        const QStringList Stacking = StackingOnThisDisplay();
        const qsizetype Place = Stacking.indexOf(ManagedIdOf(&Preview));
        for (const QWidget* Window : QApplication::topLevelWidgets())
            if (Window != &Preview && Window->isVisible() && !Window->isModal()
                && Stacking.contains(ManagedIdOf(Window))) {
                EXPECT_GT(Place, Stacking.indexOf(ManagedIdOf(Window)))
                    << Window->windowTitle().toStdString() << " over the preview" << NamedWindows(Stacking);
            }
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
            const auto* Test = ::testing::UnitTest::GetInstance()->current_test_info();
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                Folder + QStringLiteral("/preview-beside-next-race-") + QString::fromLatin1(Test->name()).replace(QLatin1Char('/'), QLatin1Char('-'))
                + QStringLiteral(".png"));
        }
    }
    std::optional<TKeptValue<bool>> Docked;
    std::optional<TKeptValue<bool>> OnTop;

    // The window manager's own choice as the results window goes while it still has the
    // activation, as it made it at the track: it hands the activation to Next Race Details,
    // floating (docked, the main window has it). Where the activation has left the results window
    // by the time the window manager has taken it down (the program gave it to another window
    // first), the window manager has nothing to choose.
    static void WindowManagerChoosesAsTheResultsGo(const QString& Going)
    {
        WaitUntil([&Going] { return !StackingOnThisDisplay().contains(Going); });
        if (ActiveWindowOnThisDisplay() == ManagedIdOf(MainForm))
            return;
        if (NextRaceDetailsForm && NextRaceDetailsForm->isWindow() && NextRaceDetailsForm->isVisible())
            ActivateOnThisDisplay(ManagedIdOf(NextRaceDetailsForm));
    }
};

TEST_P(PreviewBesideNextRaceDetailsTest, TheWindowClosingItselfAtTheLastConfirm)
{
    if (!InProcessUnderWindowManager())
        return;
    ConfirmTheLastCar(true, false, ExpectInFrontOfEveryWindow, WindowManagerChoosesAsTheResultsGo);
}

TEST_P(PreviewBesideNextRaceDetailsTest, CloseClickedAfterTheLastConfirm)
{
    if (!InProcessUnderWindowManager())
        return;
    // Closed at the user's click, the window manager's own choice (nothing imitated).
    ConfirmTheLastCar(false, false, ExpectInFrontOfEveryWindow);
}

INSTANTIATE_TEST_SUITE_P(DockedAndOnTop, PreviewBesideNextRaceDetailsTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& Info) {
                             return std::string(std::get<0>(Info.param) ? "Docked" : "Floating")
                                    + (std::get<1>(Info.param) ? "OnTop" : "");
                         });

// The same beside a main window sized as a club may leave it: the preview stands where it covers
// the fewest of the main window's commands once the results window has gone (it stood over Speak
// and Call Grids, placed while the results window still stood in the room beside it).
TEST_F(PreviewAsTheResultsCloseTest, TheWindowClosingItselfBesideAMainWindowSizedByTheClub)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Before = MainForm->geometry();
    const auto PutBack = qScopeGuard([Before] { MainForm->setGeometry(Before); });
    ASSERT_NO_FATAL_FAILURE(SizeTheMainWindow(QSize(1150, 668), QPoint(0, 0)));
    ConfirmTheLastCar(true);
}

// The emulation as the boot opens it, on the program's own (the boot's automatic emulation).
TEST_F(OpenedOnItsOwnTest, TheEmulation)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
    {
        const TActingOnItsOwn OnItsOwn;
        ASSERT_TRUE(SetupTransponderEmulation(false));
    }
    ASSERT_TRUE(WaitUntil([] { return TransponderEmulationForm && TransponderEmulationForm->isVisible(); }));
    ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderEmulationForm);
}

// With room on the screen beside a main window made smaller, the emulation the program opens
// stands there, covering not one of the main window's commands (it used to stand over its Speak and
// Call buttons), and the keys stay in Speak.
TEST_F(OpenedOnItsOwnTest, TheEmulationCoversNoCommandWhereTheScreenHasRoom)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    const QRect Before = MainForm->geometry();
    const auto PutBack = qScopeGuard([Before] { MainForm->setGeometry(Before); });
    MainForm->resize(420, 600);
    MoveFrameTo(MainForm, QPoint(0, 0));
    ASSERT_TRUE(WaitUntil([] { return SettledFrameOf(MainForm).width() < 500; }));
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
    {
        const TActingOnItsOwn OnItsOwn;
        ASSERT_TRUE(SetupTransponderEmulation(false));
    }
    ASSERT_TRUE(WaitUntil([] { return TransponderEmulationForm && TransponderEmulationForm->isVisible(); }));
    const QRect Frame = SettledFrameOf(TransponderEmulationForm);
    ASSERT_LE(Frame.width(), QGuiApplication::primaryScreen()->availableGeometry().width() - SettledFrameOf(MainForm).width())
        << "no room beside the main window";
    EXPECT_EQ(CommandsOfTheMainWindowUnder(Frame, false).join(QStringLiteral(", ")).toStdString(), "");
    ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderEmulationForm);
}

// The results the last race's close held back are printed as the next race starts (the
// destination the preview), the race started by the main window's Start: the race screen keeps
// the keys, the car numbers typed count laps there, and the preview stands over the main window.
// Where the screen has room beside the race screen, the preview stands over it there, covering
// none of its commands, rows and grids, where the operator sees it open (it used to stand under
// the race screen, out of sight); where the race screen leaves no such room, the preview waits
// just under it (it would hide laps for the whole race) and the status line says it is open.
class DelayedPrintoutTest : public OpenedOnItsOwnTest, public ::testing::WithParamInterface<bool> {
protected:
    // The race screen saved at the left of the screen (with Room) or over the whole work area, the
    // results of the race before held back to print to the preview (Delayed keeps the setting),
    // and the next race started by the main window's Start: the preview it opened.
    static void StartTheRaceWithTheHeldBackResults(bool Room, std::optional<TKeptValue<QString>>& Delayed,
                                                   QPointer<TPrintPreviewForm>& Preview)
    {
        // The race before, read where it lies.
        Delayed.emplace(DelayedPrintResultFile);
        DelayedPrintResultFile = QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat");
        const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect Saved = Room ? QRect(Area.topLeft(), QSize(800, 700)) : Area.adjusted(0, 0, -8, -30);
        {
            TIniFile Layout(GetIniFileName(), TFileKind::LayoutFile);
            for (const auto& [Key, Value] : QList<QPair<QString, int>>{{".TopX", Saved.left()}, {".TopY", Saved.top()},
                                                                      {".BottomX", Saved.right()}, {".BottomY", Saved.bottom()}})
                Layout.WriteString(FormsDataSection, OperatorRaceScreenName + Key, QString::number(Value));
            Layout.UpdateFile();
        }
        const std::optional<QPoint> Start = CommandPoint(MainForm, QStringLiteral("StartRaceButton"));
        ASSERT_TRUE(Start.has_value());
        ClickOnThisDisplay(*Start);
        ASSERT_TRUE(WaitUntil([] { return RunRaceForm && RunRaceForm->isVisible(); })) << "no race screen";
        Preview = PreviewShown();
        ASSERT_TRUE(Preview) << "no preview";
    }
};

TEST_P(DelayedPrintoutTest, AsTheNextRaceStarts)
{
    const bool Room = GetParam();
    // The room beside the race screen a larger screen gives (the laptop's gives none).
    if (!InProcessUnderWindowManager(Room ? QStringLiteral("1920x1080x24") : LaptopScreen))
        return;
    const TPrintedToThePreview Printing(false, true);
    std::optional<TKeptValue<QString>> Delayed;
    QPointer<TPrintPreviewForm> Preview;
    ASSERT_NO_FATAL_FAILURE(StartTheRaceWithTheHeldBackResults(Room, Delayed, Preview));
    const QRect Shown = SettledFrameOf(Preview);
    QTest::qWait(500);
    RunRaceForm->StartRaceTimer(1000, true);
    EXPECT_EQ(ActiveWindowOnThisDisplay().toStdString(), ManagedIdOf(RunRaceForm).toStdString())
        << NamedWindows({ActiveWindowOnThisDisplay()});
    const QStringList Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(Preview)), Stacking.indexOf(ManagedIdOf(MainForm))) << NamedWindows(Stacking);
    const auto* StatusList = MainForm->findChild<QComboBox*>(QStringLiteral("StatusList"));
    ASSERT_NE(StatusList, nullptr);
    bool Told = false;
    for (int Item = 0; Item < StatusList->count(); ++Item)
        Told = Told || StatusList->itemText(Item).endsWith(QStringLiteral("Print preview opened behind \"%1\"").arg(RunRaceForm->windowTitle()));
    if (Room) {
        // Seen whole, over the race screen, clear of its bars, buttons, rows and grids.
        EXPECT_GT(Stacking.indexOf(ManagedIdOf(Preview)), Stacking.indexOf(ManagedIdOf(RunRaceForm))) << NamedWindows(Stacking);
        for (const QWidget* Control : RunRaceForm->findChildren<QWidget*>())
            if (Control->isVisible() && Control->window() == RunRaceForm.data() && KindOf(Control) != TKind::None) {
                EXPECT_FALSE(Shown.intersects(QRect(Control->mapToGlobal(QPoint(0, 0)), Control->size())))
                    << Control->objectName().toStdString();
            }
        EXPECT_FALSE(Told);
    } else {
        // Under the race screen, which keeps its rows in sight; the status line says so.
        EXPECT_GT(Stacking.indexOf(ManagedIdOf(RunRaceForm)), Stacking.indexOf(ManagedIdOf(Preview))) << NamedWindows(Stacking);
        QStringList Lines;
        for (int Item = 0; Item < StatusList->count(); ++Item)
            Lines << StatusList->itemText(Item);
        EXPECT_TRUE(Told) << Lines.join(QLatin1Char('|')).toStdString();
    }
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/delayed-printout-at-the-start-")
                                                              + (Room ? QStringLiteral("room") : QStringLiteral("no-room")) + QStringLiteral(".png"));
    const TKeysReaching PreviewKeys(Preview);
    ExpectKeysCountLaps();
    EXPECT_EQ(PreviewKeys.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(RaceScreen, DelayedPrintoutTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return std::string(Info.param ? "LeavingRoom" : "FillingTheScreen"); });

// The same beside the main tool bar left floating with its own "Keep on top", where the preview
// opened beside the race screen comes: the preview, opened by the program while the race screen is
// worked in, waits in its layer under the bar; clicked by the user, who reads it now, it comes over
// the bar, whole (it stayed under it).
using DelayedPrintoutUnderAFloatingBarTest = WithAFloatingBar<DelayedPrintoutTest, 700, 330>;

TEST_F(DelayedPrintoutUnderAFloatingBarTest, ThePreviewClickedComesOverTheBar)
{
    if (!InProcessUnderWindowManager(QStringLiteral("1920x1080x24")))
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
    const TPrintedToThePreview Printing(false, true);
    std::optional<TKeptValue<QString>> Delayed;
    QPointer<TPrintPreviewForm> Preview;
    ASSERT_NO_FATAL_FAILURE(StartTheRaceWithTheHeldBackResults(true, Delayed, Preview));
    RunRaceForm->StartRaceTimer(1000, true);
    // The bar across the preview's middle, where the user left it.
    const QRect Shown = SettledFrameOf(Preview);
    MoveFrameTo(Floating, QPoint(Shown.left() + 20, Shown.center().y()));
    ASSERT_TRUE(WaitUntil([&] { return Floating && ManagedFrameOf(Floating).intersects(Shown); }));
    // On the preview's caption, clear of the bar.
    ClickOnThisDisplay(QPoint(Shown.center().x(), Shown.top() + 8));
    ASSERT_TRUE(InFront(Preview)) << NamedWindows({ActiveWindowOnThisDisplay()});
    EXPECT_TRUE(WaitUntil([&] {
        const QStringList Stacking = StackingOnThisDisplay();
        return Preview && Floating && Stacking.indexOf(ManagedIdOf(Preview)) > Stacking.indexOf(ManagedIdOf(Floating));
    })) << "the preview stands under the bar" << NamedWindows(StackingOnThisDisplay());
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/delayed-printout-clicked-over-the-bar.png"));
    if (Preview)
        Preview->close();
}

// The main window maximised on the laptop's screen, so that no place is clear of its commands: the
// windows the program opens on its own, one after another (the boot's emulation, the quick test on
// the clock, the results after a race), each stand where they cover no menu or tool bar, as few of
// the other windows as the screen allows, and then the fewest buttons and boxes, the grids before
// them (they used to stand at the bottom right over Call Grids and Call Marshals, the emulation
// over the quick test and the results); the keys stay in Speak throughout.
TEST_F(OpenedOnItsOwnTest, OneAfterAnotherOverAMaximisedMainWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(MaximiseTheMainWindow());
    OneAfterAnother();
}

// A race closed with no delay set before the quick test: the race's close opens the next race's
// quick test at once and then the results window (the quick test used to wait until the results
// window had closed). Both stand where the operator reaches them on the laptop's screen: the
// results' Confirm and Close under no part of the quick test, the quick test's list under no part
// of the results, neither off the screen. A race start meanwhile is refused for the results still
// open, and the quick test stays.
class QuickTestAtOnceAfterARaceTest : public OpenedOnItsOwnTest {
protected:
    void SetUp() override
    {
        OpenedOnItsOwnTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        FSettings.emplace();
        LivePreferences->StartQuickTestAfterRace = 0;
        LivePreferences->CloseResultsIfOK = false;
    }
    void TearDown() override
    {
        FSettings.reset();
        OpenedOnItsOwnTest::TearDown();
    }
    static QRect ScreenRect(const QWidget* Control) { return QRect(Control->mapToGlobal(QPoint(0, 0)), Control->size()); }
    // The next race started by the main window's Start, as the decoder is to time it, the quick
    // test set to open as it closes with no delay.
    static void StartTheRaceFromTheMainWindow()
    {
        ASSERT_NO_FATAL_FAILURE(ClickMainCommand(QStringLiteral("StartRaceButton")));
        ASSERT_TRUE(WaitUntil([] { return RunRaceForm && RunRaceForm->isVisible(); })) << "no race screen";
        // Dragged by its title clear of the main window's Speak box, as an operator who types
        // there keeps it.
        const QRect Frame = SettledFrameOf(RunRaceForm);
        ASSERT_TRUE(Frame.isValid());
        const int Right = ScreenRect(MainForm->findChild<QWidget*>(QStringLiteral("SpeakButton"))).right() + 30;
        if (Frame.left() < Right) {
            DragOnThisDisplay(QPoint(Frame.center().x(), Frame.top() + 8), QPoint(Frame.center().x() + Right - Frame.left(), Frame.top() + 8));
            ASSERT_TRUE(WaitUntil([Right] { return SettledFrameOf(RunRaceForm).left() >= Right - 2; })) << "the race screen did not move";
        }
        ASSERT_NE(RacePreferences, nullptr);
        RacePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
        RacePreferences->TransponderQuickStartRace = true;
        RacePreferences->StartQuickTestAfterRace = 0;
    }
    // The race started from the main window and ended by the race screen's Finish, answered Yes:
    // the quick test and the results window come up.
    static void FinishedOnTheRaceScreen(QPointer<TDisplayResultsForm>& Results)
    {
        ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
        ASSERT_TRUE(InFront(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
        const std::optional<QPoint> Finish = CommandPoint(RunRaceForm, QStringLiteral("ForceFinishToolButton"));
        ASSERT_TRUE(Finish.has_value());
        const TBoxSeen Asked = RaiseAndAnswer(*Finish, {QStringLiteral("Yes")});
        ASSERT_TRUE(Asked.Answered) << Asked.Text.toStdString();
        Results = BothOpened();
        ASSERT_TRUE(Results);
    }
    // The quick test and the results window both open after the race, framed and settled; the
    // results null when none came.
    static QPointer<TDisplayResultsForm> BothOpened()
    {
        EXPECT_TRUE(WaitUntil([] { return TransponderForm && TransponderForm->isVisible() && ManagedFrameOf(TransponderForm).isValid(); }))
            << "no quick test as the race closed";
        const QPointer<TDisplayResultsForm> Results = ResultsShown();
        EXPECT_TRUE(Results) << "no results window";
        if (!TransponderForm || !Results)
            return nullptr;
        EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_QUICK_OPEN);
        SettledFrameOf(TransponderForm);
        SettledFrameOf(Results);
        return Results;
    }
    // The frames of the program's windows the window manager stacks above Window.
    static QList<QRect> FramesAbove(const QWidget* Window)
    {
        const QStringList Stacking = StackingOnThisDisplay();
        const qsizetype Place = Stacking.indexOf(ManagedIdOf(Window));
        QList<QRect> Above;
        for (const QWidget* Other : QApplication::topLevelWidgets())
            if (Other != Window && Other->isVisible() && Stacking.indexOf(ManagedIdOf(Other)) > Place)
                if (const QRect Frame = ManagedFrameOf(Other); Frame.isValid())
                    Above << Frame;
        return Above;
    }
    static bool UnderNone(const QRect& Rect, const QList<QRect>& Frames)
    {
        for (const QRect& Frame : Frames)
            if (Frame.intersects(Rect))
                return false;
        return true;
    }
    // Each in reach: the results' Confirm and Close under no other window of the program, the
    // quick test's title bar under none either, both wholly on the work area.
    static void ExpectBothInReach(const QPointer<TDisplayResultsForm>& Results, const QString& Shot)
    {
        ASSERT_TRUE(Results && TransponderForm);
        const QRect Test = SettledFrameOf(TransponderForm);
        const QRect Shown = SettledFrameOf(Results);
        QTest::qWait(500);
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QLatin1Char('/') + Shot + QStringLiteral(".png"));
        const QList<QRect> OverResults = FramesAbove(Results);
        for (const QWidget* Button : {static_cast<const QWidget*>(Results->ConfirmButton), static_cast<const QWidget*>(Results->CloseButton)}) {
            ASSERT_TRUE(Button->isVisible());
            EXPECT_TRUE(UnderNone(ScreenRect(Button), OverResults))
                << Button->objectName().toStdString() << " is covered" << NamedWindows(StackingOnThisDisplay());
        }
        // At a laptop's size the two cannot both be seen whole beside the main window's commands:
        // the quick test's title bar stays in reach, one click bringing it forward.
        const QRect TitleBar(Test.topLeft(), QSize(Test.width(), TransponderForm->mapToGlobal(QPoint(0, 0)).y() - Test.top()));
        ASSERT_GT(TitleBar.height(), 0);
        EXPECT_TRUE(UnderNone(TitleBar, FramesAbove(TransponderForm)))
            << "the quick test's title bar is covered" << NamedWindows(StackingOnThisDisplay());
        const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(Area.contains(Test)) << "the quick test runs off the screen";
        EXPECT_TRUE(Area.contains(Shown)) << "the results run off the screen";
    }
    // The user clicks into Speak and types: the keys land there, and the quick test stays over the
    // main window.
    static void TypedIntoSpeakTheQuickTestOver(const QString& Shot)
    {
        QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
        ASSERT_NE(Speak, nullptr);
        ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderForm);
        ExpectTheQuickTestOverTheMainWindow(Shot);
    }
    // The quick test stands over the main window in the window manager's stacking, its title bar
    // under no other window of the program.
    static void ExpectTheQuickTestOverTheMainWindow(const QString& Shot)
    {
        ASSERT_TRUE(TransponderForm && TransponderForm->isVisible());
        const QRect Test = SettledFrameOf(TransponderForm);
        QTest::qWait(500);
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QLatin1Char('/') + Shot + QStringLiteral(".png"));
        const QStringList Stacking = StackingOnThisDisplay();
        EXPECT_GT(Stacking.indexOf(ManagedIdOf(TransponderForm)), Stacking.indexOf(ManagedIdOf(MainForm)))
            << "the quick test is under the main window" << NamedWindows(Stacking);
        const QRect TitleBar(Test.topLeft(), QSize(Test.width(), TransponderForm->mapToGlobal(QPoint(0, 0)).y() - Test.top()));
        EXPECT_TRUE(UnderNone(TitleBar, FramesAbove(TransponderForm)))
            << "the quick test's title bar is covered" << NamedWindows(Stacking);
    }
    // The main window's Start with the results open: refused once, for the results, in a box
    // answered OK; the quick test and the results stay open.
    static void ExpectTheStartRefused(const QPointer<TDisplayResultsForm>& Results)
    {
        const std::optional<QPoint> Start = CommandPoint(MainForm, QStringLiteral("StartRaceButton"));
        ASSERT_TRUE(Start.has_value());
        const TBoxSeen Seen = RaiseAndAnswer(*Start, {QStringLiteral("OK")});
        ASSERT_TRUE(Seen.Seen) << "the start raised no box";
        EXPECT_EQ(Seen.Text, QStringLiteral("Unable to start the next race\nResults from the previous race are not closed"))
            << Seen.Text.toStdString();
        QTest::qWait(1000);
        EXPECT_FALSE(RunRaceForm && RunRaceForm->isVisible()) << "a race started with the results open";
        EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_QUICK_OPEN);
        EXPECT_TRUE(TransponderForm && TransponderForm->isVisible()) << "the quick test was closed";
        EXPECT_TRUE(Results && Results->isVisible()) << "the results were closed";
    }

private:
    // The decoder timing the races, no delay before the quick test, the results kept open.
    struct TSettings {
        const TQuickTestOnTheClock Decoder;
        const TKeptValue<decltype(TPreferences::StartQuickTestAfterRace)> Delay{LivePreferences->StartQuickTestAfterRace};
        const TKeptValue<bool> CloseIfOK{LivePreferences->CloseResultsIfOK};
    };
    std::optional<TSettings> FSettings;
};

// Speak typed into as the race closes (the master's finish message): both windows come up over
// the main window, clear of its commands and of each other, and the keys stay in Speak.
TEST_F(QuickTestAtOnceAfterARaceTest, TypingIntoTheMainWindowAsTheRaceCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
    ASSERT_NE(Speak, nullptr);
    PostToMainWindow(WM_CLOSE_RACE, 0, 0);
    const QPointer<TDisplayResultsForm> Results = BothOpened();
    ASSERT_TRUE(Results);
    ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderForm);
    ExpectTheKeysLeftWithTheMainWindow(Speak, Results);
    ExpectBothInReach(Results, QStringLiteral("quick_test_at_once_typing"));
    ExpectTheStartRefused(Results);
}

// The keys in the main window's next-race grid as the race closes, no box typed into: neither
// window the close opens stands over Speak (the quick test stood there, a click meant for Speak
// landed in it and the digits typed next became missed transponders). The user clicks Speak and
// types: it all lands there.
TEST_F(QuickTestAtOnceAfterARaceTest, TheKeysInTheNextRaceGridAsTheRaceCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
    QWidget* Grid = ClickIntoTheNextRaceGrid();
    ASSERT_NE(Grid, nullptr);
    ASSERT_FALSE(TakesTyping(Grid));
    PostToMainWindow(WM_CLOSE_RACE, 0, 0);
    const QPointer<TDisplayResultsForm> Results = BothOpened();
    ASSERT_TRUE(Results);
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/quick_test_at_once_grid.png"));
    const auto* Speak = MainForm->findChild<QLineEdit*>(QStringLiteral("SpeakEdit"));
    ASSERT_NE(Speak, nullptr);
    const QRect SpeakRect(Speak->mapToGlobal(QPoint(0, 0)), Speak->size());
    for (const QWidget* Opened : {static_cast<const QWidget*>(TransponderForm.data()), static_cast<const QWidget*>(Results.data())})
        EXPECT_FALSE(SettledFrameOf(Opened).intersects(SpeakRect)) << Opened->objectName().toStdString() << " over Speak";
    ExpectBothInReach(Results, QStringLiteral("quick_test_at_once_grid_reach"));
    const TKeysReaching TestKeys(TransponderForm);
    ASSERT_NE(TypeIntoSpeak(QStringLiteral("123")), nullptr);
    EXPECT_EQ(TestKeys.Count(), 0) << "the digits reached the quick test";
}

// The race screen's Finish, answered Yes: both windows come up in reach of each other.
TEST_F(QuickTestAtOnceAfterARaceTest, TheRaceScreensFinish)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TDisplayResultsForm> Results;
    ASSERT_NO_FATAL_FAILURE(FinishedOnTheRaceScreen(Results));
    ExpectBothInReach(Results, QStringLiteral("quick_test_at_once_finish"));
    ExpectTheStartRefused(Results);
}

// The race screen's Finish, answered Yes, and the user's hand going at once to the main window's
// Speak box (clicked and typed into as the two windows come up): the click brings the main window
// forward in the window manager, yet both windows stand over it again, in reach, and every key
// lands in Speak.
TEST_F(QuickTestAtOnceAfterARaceTest, SpeakClickedAsTheRaceScreensFinishCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TDisplayResultsForm> Results;
    ASSERT_NO_FATAL_FAILURE(FinishedOnTheRaceScreen(Results));
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
    ASSERT_NE(Speak, nullptr);
    ExpectBothInReach(Results, QStringLiteral("quick_test_at_once_speak_clicked"));
    ExpectTheKeysLeftWithTheMainWindow(Speak, TransponderForm);
    ExpectTheKeysLeftWithTheMainWindow(Speak, Results);
}

// The results' Close with the analysis printed to the preview, the quick test open: the preview
// the user works in stands over the quick test; once it is closed by its close box and the user
// types into the main window's Speak box again, the quick test stands over the main window, its
// title bar in reach, and the keys land in Speak.
TEST_F(QuickTestAtOnceAfterARaceTest, TheQuickTestAfterTheResultsPreviewCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    const TPrintedToThePreview Printing(true, false);
    ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
    PostToMainWindow(WM_CLOSE_RACE, 0, 0);
    const QPointer<TDisplayResultsForm> Results = BothOpened();
    ASSERT_TRUE(Results);
    const std::optional<QPoint> Close = CommandPoint(Results, QStringLiteral("OkButton"));
    ASSERT_TRUE(Close.has_value());
    ClickOnThisDisplay(*Close);
    ASSERT_TRUE(WaitUntil([&Results] { return !Results || !Results->isVisible(); })) << "the results window stayed";
    const QPointer<TPrintPreviewForm> Preview = PreviewShown();
    ASSERT_TRUE(Preview) << "no preview";
    // Worked in: a click into it, where it stands once placed (it is placed again once framed, and
    // a click aimed before that lands on the main window), then its close box.
    const QRect Placed = SettledFrameOf(Preview);
    ASSERT_TRUE(Placed.isValid()) << "the preview never stood still";
    ClickOnThisDisplay(Placed.center());
    ASSERT_TRUE(WaitUntil([&Preview] { return Preview && ActiveWindowOnThisDisplay() == ManagedIdOf(Preview); }))
        << "the preview is not active" << NamedWindows(StackingOnThisDisplay()) << NamedWindows({ActiveWindowOnThisDisplay()});
    const QPoint Box = CloseBoxOf(Preview);
    ASSERT_FALSE(Box.isNull());
    ClickOnThisDisplay(Box);
    ASSERT_TRUE(WaitUntil([&Preview] { return !Preview || !Preview->isVisible(); })) << "the preview stayed";
    ASSERT_TRUE(TransponderForm && TransponderForm->isVisible());
    TypedIntoSpeakTheQuickTestOver(QStringLiteral("quick_test_after_the_preview"));
}

// "Close results if OK" on: the results close themselves as they open (the printout then may go
// to the status line, with no box to answer), the quick test stays open; the user clicks into
// the main window's Speak box and types: the quick test stands over the main window, its title
// bar in reach, and the keys land in Speak.
TEST_F(QuickTestAtOnceAfterARaceTest, TheQuickTestAsTheResultsCloseThemselves)
{
    if (!InProcessUnderWindowManager())
        return;
    LivePreferences->CloseResultsIfOK = true;
    ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
    PostToMainWindow(WM_CLOSE_RACE, 0, 0);
    ASSERT_TRUE(WaitUntil([] { return TransponderForm && TransponderForm->isVisible() && ManagedFrameOf(TransponderForm).isValid(); }))
        << "no quick test as the race closed";
    // Opened and closed by themselves.
    ASSERT_TRUE(WaitUntil([] { return RaceRunningState != RUNNING_RACE_FINISHED; })) << "the results stayed open";
    ASSERT_TRUE(WaitUntil([] {
        return std::none_of(std::cbegin(ResultsWindows), std::cend(ResultsWindows), [](const auto& Window) { return Window && Window->isVisible(); });
    })) << "the results stayed open";
    SettledFrameOf(TransponderForm);
    TypedIntoSpeakTheQuickTestOver(QStringLiteral("quick_test_results_closed_themselves"));
}

// Speak typed into, a race run from the main window and finished on its screen: the results
// window comes up, the user clicks into it and works there; the quick test opens on the clock a
// while later, under the results. The results closed, by whichever route, the keys go back to
// Speak, the window under the results in the record of the windows worked in: what is typed next
// with no click lands there, none of it in the quick test (the window manager gave it the keys, and
// the digits became missed transponders), which stands over the main window. A click into the quick
// test still makes it the window worked in.
enum class TResultsClose { CloseButton, TitleBarX };
void PrintTo(TResultsClose Close, std::ostream* Stream) { *Stream << (Close == TResultsClose::CloseButton ? "CloseButton" : "TitleBarX"); }
// The network decoder looked for with none on the network: the search times out, its wait box
// closes and its error is answered; the first race then runs silent (its notice comes) and ends
// as its time is up. No box is left behind but the notice, which reads what it says and stands
// over the main window and over the quick test opened on its own after the race: its OK takes a
// real click (the quick test stood over it).
TEST_F(QuickTestAtOnceAfterARaceTest, NoBoxLeftBehindAfterTheDecoderSearchTimedOutAndTheFirstRace)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<TDecoderNetwork> Network(DecoderNetwork);
    DecoderNetwork.DiscoveryTargets = {QHostAddress(QHostAddress::LocalHost)};
    DecoderNetwork.ReplyPort = 0;
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_RC3_NETWORK);
    const QList<TChainBoxSeen> Seen = AnswerChain(
        [] { QTimer::singleShot(0, qApp, [] { RestartTranspondersForSettings(*LivePreferences, *LivePreferences, true); }); },
        {{{QStringLiteral("OK")}}}, 1);
    ASSERT_EQ(Seen.size(), 1);
    EXPECT_TRUE(Seen[0].Text.startsWith(QStringLiteral("Timed out reading decoder IP address via UDP"))) << Seen[0].Text.toStdString();
    ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
    RacePreferences->RaceInputMethod = QChar(INPUT_RC3_NETWORK);
    TimingReceived = false;
    RaceRun.RaceElapOffset += 20000;
    RaceRun.TimerCheckDone = false;
    const auto Boxes = [] {
        QList<TCustomDialogForm*> Shown;
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Box = qobject_cast<TCustomDialogForm*>(Window); Box != nullptr && Box->isVisible())
                Shown << Box;
        return Shown;
    };
    ASSERT_TRUE(WaitUntil([&Boxes] { return !Boxes().isEmpty(); })) << "no silence notice";
    const TKeptValue<bool> CloseIfOK(LivePreferences->CloseResultsIfOK);
    LivePreferences->CloseResultsIfOK = true;
    // The race's tick closes it as its time is up.
    CheckCloseRace(CLOSE_RACE_OVER);
    ASSERT_TRUE(WaitUntil([] { return RaceRunningState != RUNNING_RACE_FINISHED && RaceRunningState != RUNNING_RACE; }))
        << "the results stayed open";
    ASSERT_TRUE(WaitUntil([] { return TransponderForm && TransponderForm->isVisible() && ManagedFrameOf(TransponderForm).isValid(); }));
    SettledFrameOf(TransponderForm);
    const QList<TCustomDialogForm*> Left = Boxes();
    ASSERT_EQ(Left.size(), 1);
    TCustomDialogForm* Notice = Left.first();
    EXPECT_TRUE(Notice->HeaderRichEdit->toPlainText().startsWith(QStringLiteral("No timing values being received")))
        << Notice->HeaderRichEdit->toPlainText().toStdString();
    const QString Id = ManagedIdOf(Notice);
    const QString Main = ManagedIdOf(MainForm);
    const QString QuickTest = ManagedIdOf(TransponderForm);
    EXPECT_TRUE(WaitUntil([&] {
        const QStringList Stacking = StackingOnThisDisplay();
        return Stacking.indexOf(Id) > Stacking.indexOf(Main) && Stacking.indexOf(Id) > Stacking.indexOf(QuickTest);
    })) << NamedWindows(StackingOnThisDisplay());
    ClickOnThisDisplay(Notice->OKButton->mapToGlobal(Notice->OKButton->rect().center()));
    EXPECT_TRUE(WaitUntil([&Boxes] { return Boxes().isEmpty(); })) << "the click meant for the notice's OK landed elsewhere";
    if (!Boxes().isEmpty())
        QTest::mouseClick(Notice->OKButton, Qt::LeftButton);
}

class QuickTestUnderTheResultsWorkedInTest : public QuickTestAtOnceAfterARaceTest,
                                             public ::testing::WithParamInterface<TResultsClose> {};

TEST_P(QuickTestUnderTheResultsWorkedInTest, KeysBackToSpeakAsTheResultsClose)
{
    if (!InProcessUnderWindowManager())
        return;
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("ab"));
    ASSERT_NE(Speak, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
    // The quick test a while after the close, not at once (the clock's run of it is asked below).
    RacePreferences->StartQuickTestAfterRace = 600;
    LivePreferences->StartQuickTestAfterRace = 600;
    ASSERT_TRUE(InFront(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    const std::optional<QPoint> Finish = CommandPoint(RunRaceForm, QStringLiteral("ForceFinishToolButton"));
    ASSERT_TRUE(Finish.has_value());
    const TBoxSeen Asked = RaiseAndAnswer(*Finish, {QStringLiteral("Yes")});
    ASSERT_TRUE(Asked.Answered) << Asked.Text.toStdString();
    const QPointer<TDisplayResultsForm> Results = ResultsShown();
    ASSERT_TRUE(Results) << "no results window";
    ASSERT_FALSE(TransponderForm && TransponderForm->isVisible()) << "the quick test opened at once";
    // Clicked into by its title bar: worked in.
    const QRect Frame = SettledFrameOf(Results);
    ASSERT_TRUE(Frame.isValid());
    ClickOnThisDisplay(QPoint(Frame.center().x(), Frame.top() + 8));
    ASSERT_TRUE(WaitUntil([&Results] { return Results && ActiveWindowOnThisDisplay() == ManagedIdOf(Results); }))
        << NamedWindows({ActiveWindowOnThisDisplay()});
    ASSERT_TRUE(QuickTestOnTheClock()) << "the clock did not open the quick test";
    ASSERT_TRUE(SettledFrameOf(TransponderForm).isValid());
    QTest::qWait(500);
    const QStringList Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(ManagedIdOf(Results)), Stacking.indexOf(ManagedIdOf(TransponderForm))) << NamedWindows(Stacking);
    EXPECT_EQ(ActiveWindowOnThisDisplay(), ManagedIdOf(Results)) << NamedWindows({ActiveWindowOnThisDisplay()});
    switch (GetParam()) {
    case TResultsClose::CloseButton:
        ClickOnThisDisplay(ScreenCentre(Results->CloseButton));
        break;
    case TResultsClose::TitleBarX:
        ClickOnThisDisplay(CloseBoxOf(Results));
        break;
    }
    ASSERT_TRUE(WaitUntil([&Results] { return !Results || !Results->isVisible(); })) << "the results stayed open";
    ASSERT_TRUE(TransponderForm && TransponderForm->isVisible());
    const TKeysReaching TestKeys(TransponderForm);
    const QString Before = Speak->text();
    TypeOnThisDisplay(QStringLiteral("345"));
    EXPECT_TRUE(WaitUntil([Speak, Before] { return Speak->text() == Before + QStringLiteral("345"); }))
        << Speak->text().toStdString() << NamedWindows({ActiveWindowOnThisDisplay()});
    EXPECT_EQ(TestKeys.Count(), 0) << "the keys reached the quick test";
    ExpectTheQuickTestOverTheMainWindow(QStringLiteral("quick_test_under_the_results_worked_in"));
    // The user's own click into it.
    const QRect Test = SettledFrameOf(TransponderForm);
    ClickOnThisDisplay(QPoint(Test.center().x(), Test.top() + 8));
    ASSERT_TRUE(WaitUntil([] { return TransponderForm && ActiveWindowOnThisDisplay() == ManagedIdOf(TransponderForm); }))
        << NamedWindows({ActiveWindowOnThisDisplay()});
    ExpectWorkedInAgain(TransponderForm);
}

INSTANTIATE_TEST_SUITE_P(Routes, QuickTestUnderTheResultsWorkedInTest,
                         ::testing::Values(TResultsClose::CloseButton, TResultsClose::TitleBarX),
                         [](const ::testing::TestParamInfo<TResultsClose>& Info) { return ::testing::PrintToString(Info.param); });

// The keys left in the main window (Speak typed into, or its next-race grid clicked) as a race or
// practice is started from it: once its screen closes, by whichever route, with whatever the close
// opens beside the main window and whether or not the screen kept the other windows out while it
// ran, the main window is in front and what is typed next, with no click, lands where the keys were
// left (they used to sit on a tool bar button, and the typing was lost).
enum class TRaceClose { Finish, TimeUpResultsClosedIfOK, Stop, Practice };
struct TKeysBackCase {
    const char* Name;
    TRaceClose Close;
    bool KeysInSpeak;
    bool ShownModally;
};
void PrintTo(const TKeysBackCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class KeysBackAfterTheRaceScreenTest : public QuickTestAtOnceAfterARaceTest,
                                       public ::testing::WithParamInterface<TKeysBackCase> {
protected:
    // The screen's Stop, and Yes to what it asks: the screen closes.
    static void StoppedOnItsScreen()
    {
        const QPointer<TRunRaceForm> Screen(RunRaceForm.data());
        ASSERT_TRUE(InFront(Screen)) << NamedWindows({ActiveWindowOnThisDisplay()});
        const std::optional<QPoint> Stop = CommandPoint(Screen, QStringLiteral("CancelToolButton"));
        ASSERT_TRUE(Stop.has_value());
        AnswerChain([&Stop] { ClickOnThisDisplay(*Stop); }, {{{QStringLiteral("Yes"), QStringLiteral("OK")}}}, 1);
        ASSERT_TRUE(WaitUntil([&Screen] { return !Screen || !Screen->isVisible(); })) << "the screen is still open";
    }
};

TEST_P(KeysBackAfterTheRaceScreenTest, TypedWithNoClickAfterTheClose)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeysBackCase& Case = GetParam();
    const TKeptValue<bool> Modally(LivePreferences->RunRaceShowModally);
    LivePreferences->RunRaceShowModally = Case.ShownModally;
    const TKeptValue<bool> CloseIfOK(LivePreferences->CloseResultsIfOK);
    LivePreferences->CloseResultsIfOK = Case.Close == TRaceClose::TimeUpResultsClosedIfOK;
    QWidget* Keys = Case.KeysInSpeak ? TypeIntoSpeak(QStringLiteral("ab")) : ClickIntoTheNextRaceGrid();
    ASSERT_NE(Keys, nullptr);
    switch (Case.Close) {
    case TRaceClose::Finish: {
        QPointer<TDisplayResultsForm> Results;
        ASSERT_NO_FATAL_FAILURE(FinishedOnTheRaceScreen(Results));
        break;
    }
    case TRaceClose::TimeUpResultsClosedIfOK: {
        ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
        ASSERT_TRUE(InFront(RunRaceForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
        // The race's tick closes it as its time is up.
        CheckCloseRace(CLOSE_RACE_OVER);
        ASSERT_TRUE(WaitUntil([] { return TransponderForm && TransponderForm->isVisible() && ManagedFrameOf(TransponderForm).isValid(); }))
            << "no quick test as the race closed";
        ASSERT_TRUE(WaitUntil([] { return RaceRunningState != RUNNING_RACE_FINISHED; })) << "the results stayed open";
        SettledFrameOf(TransponderForm);
        break;
    }
    case TRaceClose::Stop:
        ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
        ASSERT_NO_FATAL_FAILURE(StoppedOnItsScreen());
        break;
    case TRaceClose::Practice:
        ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingPractice"), RunRaceForm));
        ASSERT_NO_FATAL_FAILURE(StoppedOnItsScreen());
        break;
    }
    ASSERT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ExpectTypingReaches(Keys);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, KeysBackAfterTheRaceScreenTest,
    ::testing::Values(TKeysBackCase{"FinishSpeak", TRaceClose::Finish, true, false},
                      TKeysBackCase{"FinishGrid", TRaceClose::Finish, false, false},
                      TKeysBackCase{"FinishSpeakShownModally", TRaceClose::Finish, true, true},
                      TKeysBackCase{"FinishGridShownModally", TRaceClose::Finish, false, true},
                      TKeysBackCase{"TimeUpGrid", TRaceClose::TimeUpResultsClosedIfOK, false, false},
                      TKeysBackCase{"TimeUpSpeakShownModally", TRaceClose::TimeUpResultsClosedIfOK, true, true},
                      TKeysBackCase{"StopGrid", TRaceClose::Stop, false, false},
                      TKeysBackCase{"StopSpeakShownModally", TRaceClose::Stop, true, true},
                      TKeysBackCase{"PracticeGrid", TRaceClose::Practice, false, false},
                      TKeysBackCase{"PracticeSpeakShownModally", TRaceClose::Practice, true, true}),
    [](const ::testing::TestParamInfo<TKeysBackCase>& Info) { return std::string(Info.param.Name); });

// The same race close beside the program's own windows as a race day shows them: Next Race Details
// floating and the Current Qualifying strip. Where the screen has no place clear of everything, the
// windows the close opens stand under those two rather than over the main window's Speak (the
// results stood over the Speak button and the next race's grid, keeping clear of Next Race
// Details), and those two stand over them, Next Race Details' Start in reach.
class QuickTestAtOnceBesideTheProgramsWindowsTest : public QuickTestAtOnceAfterARaceTest {
protected:
    void BeforeShowingMainWindow() override
    {
        QuickTestAtOnceAfterARaceTest::BeforeShowingMainWindow();
        Docked.emplace(LivePreferences->DockNextRaceOnMainScreen);
        LivePreferences->DockNextRaceOnMainScreen = false;
    }
    void SetUp() override
    {
        QuickTestAtOnceAfterARaceTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        ShowNextRaceDetails();
        ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->isWindow());
        OpenCurrentResultsWindow();
        ASSERT_TRUE(CurrentResultsForm);
        ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid());
        ASSERT_TRUE(SettledFrameOf(CurrentResultsForm).isValid());
    }
    void TearDown() override
    {
        delete NextRaceDetailsForm.data();
        CloseCurrentResultsWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Docked.reset();
        QuickTestAtOnceAfterARaceTest::TearDown();
    }

private:
    std::optional<TKeptValue<bool>> Docked;
};

// The keys in the next race's grid as the race closes: neither window the close opens covers Speak
// (its box or its button), a real click on the Speak button reaches it, and Next Race Details'
// Start lies under no window.
TEST_F(QuickTestAtOnceBesideTheProgramsWindowsTest, TheResultsLeaveSpeakInReach)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(StartTheRaceFromTheMainWindow());
    ASSERT_NE(ClickIntoTheNextRaceGrid(), nullptr);
    PostToMainWindow(WM_CLOSE_RACE, 0, 0);
    const QPointer<TDisplayResultsForm> Results = BothOpened();
    ASSERT_TRUE(Results);
    ExpectUnderTheWindowsStandingOver(TransponderForm);
    ExpectUnderTheWindowsStandingOver(Results);
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/quick_test_at_once_beside_details.png"));
    auto* SpeakButton = MainForm->findChild<QAbstractButton*>(QStringLiteral("SpeakButton"));
    const auto* SpeakBox = MainForm->findChild<QWidget*>(QStringLiteral("SpeakEdit"));
    ASSERT_TRUE(SpeakButton && SpeakBox && SpeakButton->isVisible());
    for (const QWidget* Opened : {static_cast<const QWidget*>(TransponderForm.data()), static_cast<const QWidget*>(Results.data())})
        for (const QWidget* Speak : {static_cast<const QWidget*>(SpeakButton), static_cast<const QWidget*>(SpeakBox)})
            EXPECT_FALSE(SettledFrameOf(Opened).intersects(ScreenRect(Speak)))
                << Opened->objectName().toStdString() << " over " << Speak->objectName().toStdString();
    const QWidget* Start = NextRaceDetailsForm->findChild<QWidget*>(QStringLiteral("StartTimerButton"));
    ASSERT_TRUE(Start && Start->isVisible());
    EXPECT_TRUE(UnderNone(ScreenRect(Start), FramesAbove(NextRaceDetailsForm)))
        << "Next Race Details' Start is covered" << NamedWindows(StackingOnThisDisplay());
    int Clicks = 0;
    const QMetaObject::Connection Counting = QObject::connect(SpeakButton, &QAbstractButton::clicked, [&Clicks] { ++Clicks; });
    ClickOnThisDisplay(ScreenCentre(SpeakButton));
    EXPECT_TRUE(WaitUntil([&Clicks] { return Clicks > 0; })) << "the click on Speak landed elsewhere";
    QObject::disconnect(Counting);
}

// A key held down in the main window's Speak box as the program opens a question on its own: the
// question comes up with the input, but the held key's repeats never answer it (Return held used
// to answer Yes at its first repeat); they still type into Speak while it has the keys.
TEST_F(OpenedOnItsOwnTest, AKeyHeldAsAQuestionOpensNeverAnswersIt)
{
    if (!InProcessUnderWindowManager())
        return;
    QLineEdit* Speak = TypeIntoSpeak(QStringLiteral("a"));
    ASSERT_NE(Speak, nullptr);
    // Held in Speak, the key repeats there.
    HoldKeyOnThisDisplay(QStringLiteral("x"), true);
    QTest::qWait(1500);
    HoldKeyOnThisDisplay(QStringLiteral("x"), false);
    EXPECT_TRUE(WaitUntil([Speak] { return Speak->text().count(QLatin1Char('x')) > 1; })) << Speak->text().toStdString();

    std::optional<bool> Answer;
    bool Shown = false;
    bool OpenAfterTheRepeats = false;
    // Looked at as it waits for its answer: Return held on until well after it has come up with
    // the input, then let up; still open, it is answered No by a click, as a user answers it.
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        const QPointer<QWidget> Box(&Window);
        Shown = WaitUntil([&Box] { return !Box || !Box->isVisible() || ActiveWindowOnThisDisplay() == ManagedIdOf(Box); });
        QTest::qWait(1500);
        HoldKeyOnThisDisplay(QStringLiteral("Return"), false);
        QTest::qWait(300);
        OpenAfterTheRepeats = Box && Box->isVisible();
        if (!OpenAfterTheRepeats)
            return;
        for (QAbstractButton* Button : Box->findChildren<QAbstractButton*>())
            if (Button->isVisible() && Button->text().remove(QLatin1Char('&')) == QStringLiteral("No"))
                ClickOnThisDisplay(ScreenCentre(Button));
    });
    QTimer::singleShot(900, [&Answer] {
        const TActingOnItsOwn OnItsOwn;
        Answer = PopupAskYesNo(QStringLiteral("Race: Finish Race"), QStringLiteral("Finish this race now and save results?"));
    });
    // Return held from before the question.
    HoldKeyOnThisDisplay(QStringLiteral("Return"), true);
    const auto LetUp = qScopeGuard([] { HoldKeyOnThisDisplay(QStringLiteral("Return"), false); });
    ASSERT_TRUE(WaitUntil([&Answer] { return Answer.has_value(); }));
    EXPECT_TRUE(Shown) << "the question did not come up with the input";
    EXPECT_TRUE(OpenAfterTheRepeats) << "the held Return answered the question";
    EXPECT_FALSE(*Answer);
}

// The same beside the program's own windows as a race day shows them: the Current Qualifying strip
// down the screen's right edge, Next Race Details floating, and the main tool bar left floating
// (restored from the layout the user left) over the main window's left-hand grids. A window the
// program places covers none of them where the screen has a place clear of them, and the floating
// bar is a bar of the main window, covered by none where another place exists (the emulation, the
// quick test and the results stood over it beside a maximised main window, the floating bar
// counting as one window, no more than a grid).
class OpenedBesideTheProgramsWindowsTest : public OpenedOnItsOwnTest {
protected:
    void BeforeMainWindow() override
    {
        OpenedOnItsOwnTest::BeforeMainWindow();
        SaveMainToolBarFloating(QPoint(10, 300));
    }
    void BeforeShowingMainWindow() override
    {
        OpenedOnItsOwnTest::BeforeShowingMainWindow();
        Docked.emplace(LivePreferences->DockNextRaceOnMainScreen);
        LivePreferences->DockNextRaceOnMainScreen = false;
    }
    void SetUp() override
    {
        OpenedOnItsOwnTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        QPointer<TtvToolDockForm> Floating;
        ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBar(Floating));
        ShowNextRaceDetails();
        ASSERT_TRUE(NextRaceDetailsForm && NextRaceDetailsForm->isWindow());
        OpenCurrentResultsWindow();
        ASSERT_TRUE(CurrentResultsForm);
        ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid());
        ASSERT_TRUE(SettledFrameOf(CurrentResultsForm).isValid());
        ASSERT_TRUE(SettledFrameOf(Floating).isValid());
        FStrip = SettledFrameOf(CurrentResultsForm);
        FDetails = SettledFrameOf(NextRaceDetailsForm);
    }
    void TearDown() override
    {
        delete NextRaceDetailsForm.data();
        CloseCurrentResultsWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Docked.reset();
        OpenedOnItsOwnTest::TearDown();
    }
    // The strip and Next Race Details stand where they stood: nothing the program opened on its
    // own moved them.
    void ExpectTheNeighboursStill() const
    {
        EXPECT_EQ(SettledFrameOf(CurrentResultsForm), FStrip) << "the strip moved";
        EXPECT_EQ(SettledFrameOf(NextRaceDetailsForm), FDetails) << "Next Race Details moved";
    }

private:
    std::optional<TKeptValue<bool>> Docked;
    QRect FStrip;
    QRect FDetails;
};

TEST_F(OpenedBesideTheProgramsWindowsTest, OneAfterAnother)
{
    if (!InProcessUnderWindowManager())
        return;
    OneAfterAnother();
    ExpectTheNeighboursStill();
}

TEST_F(OpenedBesideTheProgramsWindowsTest, OneAfterAnotherBesideAMainWindowSizedByTheClub)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Before = MainForm->geometry();
    const auto PutBack = qScopeGuard([Before] { MainForm->setGeometry(Before); });
    ASSERT_NO_FATAL_FAILURE(SizeTheMainWindow(QSize(1000, 600), QPoint(0, 0)));
    OneAfterAnother();
    ExpectTheNeighboursStill();
}

TEST_F(OpenedBesideTheProgramsWindowsTest, OneAfterAnotherOverAMaximisedMainWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(MaximiseTheMainWindow());
    OneAfterAnother();
}

TEST_F(OpenedBesideTheProgramsWindowsTest, TheResultsAfterARace)
{
    if (!InProcessUnderWindowManager())
        return;
    TheResultsOfTheRaceJustRun(TypeIntoSpeak(QStringLiteral("ab")));
    ExpectTheNeighboursStill();
}

// The quick test opening on the clock while Adjust Race Results, opened from the floating bar, waits
// for the user: it belongs to no window, waits under Adjust Race Results, which keeps the keys, and
// under the floating bar and Next Race Details (tied to the dialog it stood over them all), and
// comes forward over the main window once the dialog closes.
TEST_F(OpenedBesideTheProgramsWindowsTest, TheQuickTestOnTheClockWhileAdjustRaceResultsWaits)
{
    if (!InProcessUnderWindowManager())
        return;
    const TQuickTestOnTheClock QuickTest;
    auto* Bar = MainForm->findChild<TtvToolbar*>(MainButtonToolBarName);
    ASSERT_TRUE(Bar && Bar->FloatingWindow());
    const std::optional<QPoint> Results = CommandPoint(MainForm, QStringLiteral("RaceRestoreButton"));
    ASSERT_TRUE(Results.has_value() && SettledFrameOf(Bar->FloatingWindow()).contains(*Results)) << "no Results on the floating bar";
    // The dialog waits in a loop of its own: what the user sees while it waits is looked at from
    // inside that loop, once it is up.
    bool Looked = false;
    QPointer<QWidget> Adjust;
    auto* Poll = new QTimer(MainForm);
    Poll->setInterval(50);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, &Looked, &Adjust] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (Window->isVisible() && Window->windowTitle() == QStringLiteral("Adjust Race Results"))
                Adjust = Window;
        if (!Adjust)
            return;
        Poll->stop();
        Poll->deleteLater();
        EXPECT_TRUE(InFront(Adjust)) << NamedWindows({ActiveWindowOnThisDisplay()});
        SettledFrameOf(Adjust);
        const bool Opened = QuickTestOnTheClock();
        EXPECT_TRUE(Opened) << "the clock did not open the quick test";
        if (Opened && WaitUntil([] { return ManagedFrameOf(TransponderForm).isValid(); })) {
            SettledFrameOf(TransponderForm);
            QTest::qWait(1000);
            const QStringList Stacking = StackingOnThisDisplay();
            EXPECT_GT(Stacking.indexOf(ManagedIdOf(Adjust)), Stacking.indexOf(ManagedIdOf(TransponderForm)))
                << "the quick test stands over Adjust Race Results" << NamedWindows(Stacking);
            EXPECT_EQ(ActiveWindowOnThisDisplay(), ManagedIdOf(Adjust)) << NamedWindows({ActiveWindowOnThisDisplay()});
            ExpectUnderTheWindowsStandingOver(TransponderForm);
        }
        Looked = true;
        // Its Close clicked where it stands, whatever covers it.
        if (Adjust)
            for (auto* Button : Adjust->findChildren<QAbstractButton*>())
                if (Button->isVisible() && Button->text().remove(QLatin1Char('&')) == QStringLiteral("Close")) {
                    QTest::mouseClick(Button, Qt::LeftButton);
                    break;
                }
    });
    Poll->start();
    ClickOnThisDisplay(*Results);
    ASSERT_TRUE(WaitUntil([&Looked, &Adjust] { return Looked && !Adjust; })) << "Adjust Race Results did not open and close";
    ASSERT_TRUE(TransponderForm && TransponderForm->isVisible());
    EXPECT_TRUE(WaitUntil([] {
        const QStringList Now = StackingOnThisDisplay();
        return TransponderForm && Now.indexOf(ManagedIdOf(TransponderForm)) > Now.indexOf(ManagedIdOf(MainForm));
    })) << "the quick test did not come forward" << NamedWindows(StackingOnThisDisplay());
    ExpectUnderTheWindowsStandingOver(TransponderForm);
}

// A fixture of these with the main window kept on top (or as MainKeptOnTop says).
template <class Beside>
class KeptOnTop : public Beside {
protected:
    virtual bool MainKeptOnTop() const { return true; }
    void BeforeShowingMainWindow() override
    {
        Beside::BeforeShowingMainWindow();
        OnTop.emplace(LivePreferences->KeepMainScreenOnTop);
        LivePreferences->KeepMainScreenOnTop = MainKeptOnTop();
        KeepMainScreenOnTopAsSet();
    }
    void TearDown() override
    {
        if (MainForm)
            SetKeptAbove(MainForm, false);
        OnTop.reset();
        Beside::TearDown();
    }

private:
    std::optional<TKeptValue<bool>> OnTop;
};

using OpenedBesideTheProgramsWindowsOnTopTest = KeptOnTop<OpenedBesideTheProgramsWindowsTest>;

// The results of the race just run, opened on their own, then the floating bar's Results: while
// Adjust Race Results waits, the floating bar, Next Race Details and the strip stand over the
// results window still (the main window kept on top, the click and the dialog put them under it).
TEST_F(OpenedBesideTheProgramsWindowsOnTopTest, TheResultsAfterARaceWhileAdjustRaceResultsWaits)
{
    if (!InProcessUnderWindowManager())
        return;
    TheResultsOfTheRaceJustRun(TypeIntoSpeak(QStringLiteral("ab")));
    const QPointer<TDisplayResultsForm> Results = ResultsShown();
    ASSERT_TRUE(Results);
    auto* Bar = MainForm->findChild<TtvToolbar*>(MainButtonToolBarName);
    ASSERT_TRUE(Bar && Bar->FloatingWindow());
    ASSERT_TRUE(SettledFrameOf(Bar->FloatingWindow()).intersects(SettledFrameOf(Results))
                || SettledFrameOf(NextRaceDetailsForm).intersects(SettledFrameOf(Results)))
        << "the results window overlaps neither the floating bar nor Next Race Details";
    const std::optional<QPoint> Adjusting = CommandPoint(MainForm, QStringLiteral("RaceRestoreButton"));
    ASSERT_TRUE(Adjusting.has_value() && SettledFrameOf(Bar->FloatingWindow()).contains(*Adjusting)) << "no Results on the floating bar";
    // The dialog waits in a loop of its own: looked at from inside that loop, once it is up.
    bool Looked = false;
    QPointer<QWidget> Adjust;
    auto* Poll = new QTimer(MainForm);
    Poll->setInterval(50);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, &Looked, &Adjust, &Results] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (Window->isVisible() && Window->windowTitle() == QStringLiteral("Adjust Race Results"))
                Adjust = Window;
        if (!Adjust)
            return;
        Poll->stop();
        Poll->deleteLater();
        SettledFrameOf(Adjust);
        EXPECT_TRUE(InFront(Adjust)) << NamedWindows({ActiveWindowOnThisDisplay()});
        QTest::qWait(1000);
        if (Results)
            ExpectUnderTheWindowsStandingOver(Results);
        Looked = true;
        for (auto* Button : Adjust->findChildren<QAbstractButton*>())
            if (Button->isVisible() && Button->text().remove(QLatin1Char('&')) == QStringLiteral("Close")) {
                QTest::mouseClick(Button, Qt::LeftButton);
                break;
            }
    });
    Poll->start();
    ClickOnThisDisplay(*Adjusting);
    ASSERT_TRUE(WaitUntil([&Looked, &Adjust] { return Looked && !Adjust; })) << "Adjust Race Results did not open and close";
    if (Results)
        ExpectUnderTheWindowsStandingOver(Results);
}

// The analysis preview as the results window's Close is clicked after the last confirmation, and as
// the window closes itself at it, beside a main window sized by the club: placed once the results
// window has gone, it covers the fewest of the main window's commands (it stood over Call Grids
// and Call Marshals) and none of the strip, Next Race Details or the floating bar.
TEST_F(OpenedBesideTheProgramsWindowsTest, ThePreviewAsTheResultsCloseBesideAMainWindowSizedByTheClub)
{
    if (!InProcessUnderWindowManager())
        return;
    const QRect Before = MainForm->geometry();
    const auto PutBack = qScopeGuard([Before] { MainForm->setGeometry(Before); });
    ASSERT_NO_FATAL_FAILURE(SizeTheMainWindow(QSize(1000, 600), QPoint(0, 0)));
    for (const bool CloseIfOK : {false, true}) {
        SCOPED_TRACE(CloseIfOK ? "closing itself at the confirmation" : "Close clicked");
        ASSERT_NO_FATAL_FAILURE(ConfirmTheLastCar(CloseIfOK));
        ExpectTheNeighboursStill();
    }
}

// The results after a race and the analysis preview as the results close, the keys left in the main
// window's grid (no box typed into), beside the main window as the program first sizes it: a grid
// holding the keys is a list like any other, so they stand clear of the strip where the screen
// has room for it (they stood over the strip, and the preview over Call Grids and Call Marshals,
// kept off the grid as if it were the box typed into).
TEST_F(OpenedBesideTheProgramsWindowsTest, TheResultsAfterARaceTheKeysInAGrid)
{
    if (!InProcessUnderWindowManager())
        return;
    TheResultsOfTheRaceJustRun(ClickIntoTheNextRaceGrid());
    ExpectTheNeighboursStill();
}

TEST_F(OpenedBesideTheProgramsWindowsTest, ThePreviewAsTheResultsCloseTheKeysInAGrid)
{
    if (!InProcessUnderWindowManager())
        return;
    for (const bool CloseIfOK : {false, true}) {
        SCOPED_TRACE(CloseIfOK ? "closing itself at the confirmation" : "Close clicked");
        ASSERT_NO_FATAL_FAILURE(ConfirmTheLastCar(CloseIfOK, true));
        ExpectTheNeighboursStill();
    }
}

// The whole application minimised by the main window's own minimise and brought back by the main
// window's task bar entry, as a user does, twice: the windows it took come back, Apart (minimised
// by their own minimise before) stay minimised, and the main window is not left minimised.
class ApplicationMinimisedTest : public OpenedBesideTheProgramsWindowsTest {
protected:
    static void MinimiseAndRestoreTheApplication(const QList<QPointer<QWidget>>& Back, const QList<QPointer<QWidget>>& Apart,
                                                 const std::function<void()>& AfterEach)
    {
        const QString Main = ManagedIdOf(MainForm);
        const auto Iconic = [](const QList<QPointer<QWidget>>& Windows, bool Wanted) {
            return std::all_of(Windows.cbegin(), Windows.cend(),
                               [Wanted](const QPointer<QWidget>& Window) { return Window && IconicOnThisDisplay(ManagedIdOf(Window)) == Wanted; });
        };
        const auto Named = [](const QList<QPointer<QWidget>>& Windows) {
            QStringList Ids;
            for (const QPointer<QWidget>& Window : Windows)
                if (Window)
                    Ids << ManagedIdOf(Window);
            return NamedWindows(Ids);
        };
        for (int Round = 0; Round < 2; ++Round) {
            SCOPED_TRACE(Round == 0 ? "first round" : "second round");
            MinimiseOnThisDisplay(Main);
            ASSERT_TRUE(WaitUntil([&] { return Iconic(Back, true) && Iconic(Apart, true); }))
                << "not all minimised with the application:" << Named(Back);
            QTest::qWait(500);
            ActivateOnThisDisplay(Main);
            EXPECT_TRUE(WaitUntil([&] { return Iconic(Back, false); })) << "not all back:" << Named(Back);
            QTest::qWait(1000);
            EXPECT_TRUE(Iconic(Apart, true)) << "a window minimised on its own came back with the application:" << Named(Apart);
            for (const QPointer<QWidget>& Window : Apart)
                EXPECT_TRUE(Window && Window->isMinimized());
            EXPECT_FALSE(IconicOnThisDisplay(Main));
            EXPECT_FALSE(MainForm->isMinimized());
            if (AfterEach)
                AfterEach();
        }
    }
    // The windows OneAfterAnother left open: the emulation, the quick test and the results.
    static QList<QPointer<QWidget>> OpenedOnTheirOwn()
    {
        QList<QPointer<QWidget>> Opened{TransponderEmulationForm.data(), TransponderForm.data()};
        for (auto& Window : ResultsWindows)
            if (Window && Window->isVisible())
                Opened << QPointer<QWidget>(Window.data());
        return Opened;
    }
    static QList<QPointer<QWidget>> Neighbours()
    {
        auto* Bar = MainForm->findChild<TtvToolbar*>(MainButtonToolBarName);
        return {MainForm.data(), NextRaceDetailsForm.data(), CurrentResultsForm.data(), Bar ? Bar->FloatingWindow() : nullptr};
    }
};

// The emulation, the quick test and the results the program opened on its own over the main window
// while Speak was typed into: once the application is back, the strip, Next Race Details and the
// floating bar stand over them again where they overlap, and the keys go on to Speak. (Next Race
// Details came back under all three.)
TEST_F(ApplicationMinimisedTest, TheWindowsOpenedOnTheirOwnComeBackUnderTheWindowsStandingOverThem)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(OneAfterAnother());
    const QList<QPointer<QWidget>> Opened = OpenedOnTheirOwn();
    ASSERT_EQ(Opened.size(), 3);
    auto* Speak = MainForm->findChild<QLineEdit*>(QStringLiteral("SpeakEdit"));
    ASSERT_NE(Speak, nullptr);
    MinimiseAndRestoreTheApplication(Opened + Neighbours(), {}, [&Opened, Speak] {
        for (const QPointer<QWidget>& Window : Opened) {
            SCOPED_TRACE(Window->objectName().toStdString());
            ExpectTheKeysLeftWithTheMainWindow(Speak, Window);
        }
    });
    ExpectTheNeighboursStill();
}

// The same with the main window kept on top, and a click into Speak after each restore: the window
// manager raises the main window clicked with the program's windows in an order of its own, and the
// strip, Next Race Details and the floating bar stand over the windows opened on their own again
// (minimised, those windows had dropped out of the program's record of them, and the click left
// the results and the quick test over Next Race Details and the bar).
using ApplicationMinimisedOnTopTest = KeptOnTop<ApplicationMinimisedTest>;

TEST_F(ApplicationMinimisedOnTopTest, AClickOnTheMainWindowAfterTheRestoreLeavesThemUnderTheWindowsStandingOver)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(OneAfterAnother());
    const QList<QPointer<QWidget>> Opened = OpenedOnTheirOwn();
    ASSERT_EQ(Opened.size(), 3);
    auto* Speak = MainForm->findChild<QLineEdit*>(QStringLiteral("SpeakEdit"));
    ASSERT_NE(Speak, nullptr);
    MinimiseAndRestoreTheApplication(Opened + Neighbours(), {}, [&Opened, Speak] {
        ClickOnThisDisplay(Speak->mapToGlobal(Speak->rect().center()));
        EXPECT_TRUE(WaitUntil([Speak] { return Speak->hasFocus() && InFront(MainForm); })) << "the click missed Speak";
        QTest::qWait(1000);
        for (const QPointer<QWidget>& Window : Opened) {
            SCOPED_TRACE(Window->objectName().toStdString());
            ExpectUnderTheWindowsStandingOver(Window);
        }
    });
}

// The emulation, then the results, minimised by their own minimise before the application's: the
// application's restore leaves each minimised; its own task bar entry brings it back.
TEST_F(ApplicationMinimisedTest, AWindowMinimisedOnItsOwnStaysMinimisedThroughTheApplicationsRestore)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(OneAfterAnother());
    const QList<QPointer<QWidget>> Opened = OpenedOnTheirOwn();
    ASSERT_EQ(Opened.size(), 3);
    for (const QPointer<QWidget>& Apart : {Opened[0], Opened[2]}) {
        SCOPED_TRACE(Apart->objectName().toStdString());
        const QString Id = ManagedIdOf(Apart);
        MinimiseOnThisDisplay(Id);
        ASSERT_TRUE(WaitUntil([&Id, &Apart] { return IconicOnThisDisplay(Id) && Apart->isMinimized(); }));
        QList<QPointer<QWidget>> Back = Opened;
        Back.removeAll(Apart);
        ASSERT_NO_FATAL_FAILURE(MinimiseAndRestoreTheApplication(Back + Neighbours(), {Apart}, {}));
        ActivateOnThisDisplay(Id);
        EXPECT_TRUE(WaitUntil([&Id, &Apart] { return !IconicOnThisDisplay(Id) && !Apart->isMinimized(); }));
        EXPECT_FALSE(IconicOnThisDisplay(ManagedIdOf(MainForm)));
    }
}

// Transponder Emulation, opened from the Hardware menu, is a window of its own: minimised, it
// goes alone; the main window and the others stay.
TEST_F(BoxChainsOnDesktopTest, MinimisingTheTransponderEmulationLeavesTheOtherWindows)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<QChar> Method(LivePreferences->RaceInputMethod);
    LivePreferences->RaceInputMethod = QChar(INPUT_PURE_RC4_NETWORK);
    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("TransponderEmulationMenu"), TransponderEmulationForm));
    const QString Emulation = ManagedIdOf(TransponderEmulationForm);
    EXPECT_TRUE(TransientForOnThisDisplay(Emulation).isEmpty()) << NamedWindows({TransientForOnThisDisplay(Emulation)});
    MinimiseOnThisDisplay(Emulation);
    ASSERT_TRUE(WaitUntil([&Emulation] { return IconicOnThisDisplay(Emulation); }));
    // The window manager iconifies the windows it takes along at once.
    EXPECT_FALSE(IconicOnThisDisplay(ManagedIdOf(MainForm)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(MainForm->isMinimized());
}

} // namespace

namespace {

// The destination box "Print Preview to Screen" of a dialog ticked as a user ticks it, and only it.
// The destination box "Print Preview to Screen" of a dialog ticked, and only it (as the
// destination in force leaves them).
void ExpectPreviewToScreenOnly(QWidget& Dialog)
{
    bool Found = false;
    for (QCheckBox* Box : Dialog.findChildren<QCheckBox*>(QRegularExpression(QStringLiteral("^DestinationBox")))) {
        const bool Wanted = Box->text() == QStringLiteral("Print Preview to Screen");
        Found = Found || (Wanted && Box->isVisible());
        EXPECT_EQ(Box->isChecked(), Wanted) << Box->text().toStdString();
    }
    EXPECT_TRUE(Found) << "no box for the preview";
}

} // namespace

// A print command's preview comes up in front of the dialog or chooser it was printed from as it
// opens, active: the user reads it at once, over the window worked in a moment before.
class PreviewInFrontOnDesktopTest : public BoxChainsOnDesktopTest {
protected:
    // The first preview once it is shown and framed; null after a minute.
    static QPointer<TPrintPreviewForm> OpenedPreview()
    {
        QPointer<TPrintPreviewForm> Preview;
        WaitUntil([&Preview] {
            Preview = PrintPreviews().isEmpty() ? nullptr : PrintPreviews().first();
            return Preview && Preview->isVisible() && ManagedFrameOf(Preview).isValid();
        });
        return Preview;
    }
    // The first race of the test meeting stored as run: heat 1 of "My First Class" A.
    static void StoreTheFirstRace()
    {
        std::unique_ptr<TResizeRunRace> Race;
        ASSERT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
        Race->Name = RaceData->Name.GetValue(1);
        Race->RndNo = 1;
        const TKeptValue<QString> Adjusted(AdjustResultFile);
        AdjustResultFile = QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat"));
        QString Saved;
        ASSERT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), Saved));
    }
    // Preview active and stacked above Under, as the window manager has them.
    static void ExpectInFrontOf(const QWidget* Preview, const QWidget* Under)
    {
        ASSERT_NE(Preview, nullptr);
        EXPECT_TRUE(InFront(Preview)) << "active:" << NamedWindows({ActiveWindowOnThisDisplay()});
        const QStringList Stacking = StackingOnThisDisplay();
        EXPECT_GT(Stacking.indexOf(ManagedIdOf(Preview)), Stacking.indexOf(ManagedIdOf(Under))) << NamedWindows(Stacking);
        EXPECT_GT(Stacking.indexOf(ManagedIdOf(Preview)), Stacking.indexOf(ManagedIdOf(MainForm))) << NamedWindows(Stacking);
    }
    // Real print jobs, the destinations put back afterwards.
    void SetUp() override
    {
        BoxChainsOnDesktopTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        FRealJobs.emplace();
        FDestination.emplace(LivePreferences->PrinterDestinationAll);
        LivePreferences->PrinterDestinationAll = QStringLiteral("S");
    }
    void TearDown() override
    {
        FDestination.reset();
        FRealJobs.reset();
        BoxChainsOnDesktopTest::TearDown();
    }

private:
    std::optional<TScopedRealPrintSystem> FRealJobs;
    std::optional<TKeptValue<QString>> FDestination;
};

// Print > Race Results..., race 01, "Print Preview to Screen" ticked, Print: the preview stands
// over the dialog, which stays open, and is active; closed, it leaves the dialog worked in.
TEST_F(PreviewInFrontOnDesktopTest, TheRaceResultsPreviewOpensOverItsDialog)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(StoreTheFirstRace());
    bool Seen = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&Seen](QWidget& Window) {
        if (Window.objectName() != QStringLiteral("WhatPrintResultsForm") || Seen)
            return;
        Seen = true;
        ASSERT_TRUE(InFront(&Window)) << NamedWindows({ActiveWindowOnThisDisplay()});
        ASSERT_TRUE(SettledFrameOf(&Window).isValid());
        ClickListRow(Window.findChild<QListWidget*>(QStringLiteral("ListBoxRace")), 0);
        ExpectPreviewToScreenOnly(Window);
        auto* Print = Window.findChild<QPushButton*>(QStringLiteral("PrintButton"));
        ASSERT_NE(Print, nullptr);
        ASSERT_TRUE(WaitUntil([Print] { return Print->isEnabled(); }));
        ClickOnThisDisplay(ScreenCentre(Print));
        const QPointer<TPrintPreviewForm> Preview = OpenedPreview();
        ASSERT_TRUE(Preview) << "no preview";
        ASSERT_TRUE(Window.isVisible());
        ExpectInFrontOf(Preview, &Window);
        ClickOnThisDisplay(ScreenCentre(Preview->findChild<QPushButton*>(QStringLiteral("CloseButton"))));
        ASSERT_TRUE(WaitUntil([&Preview] { return !Preview || !Preview->isVisible(); }));
        EXPECT_TRUE(InFront(&Window)) << NamedWindows({ActiveWindowOnThisDisplay()});
        auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window);
        ASSERT_NE(Dialog, nullptr);
        ClickOnThisDisplay(ScreenCentre(Dialog->CancelButton));
    });
    ASSERT_NO_FATAL_FAILURE(ClickMainCommand(QStringLiteral("FilePrintRaceResults")));
    ASSERT_TRUE(WaitUntil([&Seen] { return Seen; })) << "no dialog";
    EXPECT_TRUE(WaitUntil([] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (Window->objectName() == QStringLiteral("WhatPrintResultsForm") && Window->isVisible())
                return false;
        return true;
    }));
}

// Print > Qualifying List..., a class, "Print Preview to Screen" ticked, OK: the preview stands over
// the main window the chooser was raised from, and is active.
TEST_F(PreviewInFrontOnDesktopTest, TheQualifyingListPreviewOpensInFront)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(StoreTheFirstRace());
    bool Seen = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&Seen](QWidget& Window) {
        if (Window.objectName() != QStringLiteral("WhatRaceForm") || Seen)
            return;
        Seen = true;
        ASSERT_TRUE(InFront(&Window)) << NamedWindows({ActiveWindowOnThisDisplay()});
        ASSERT_TRUE(SettledFrameOf(&Window).isValid());
        ClickListRow(Window.findChild<QListWidget*>(QStringLiteral("RaceListBox")), 0);
        ExpectPreviewToScreenOnly(Window);
        auto* Chooser = qobject_cast<TCustomDialogForm*>(&Window);
        ASSERT_NE(Chooser, nullptr);
        ClickOnThisDisplay(ScreenCentre(Chooser->OKButton));
    });
    ASSERT_NO_FATAL_FAILURE(ClickMainCommand(QStringLiteral("FilePrintQual")));
    ASSERT_TRUE(WaitUntil([&Seen] { return Seen; })) << "no chooser";
    const QPointer<TPrintPreviewForm> Preview = OpenedPreview();
    ASSERT_TRUE(Preview) << "no preview";
    ExpectInFrontOf(Preview, MainForm);
}

// The same beside the main tool bar left floating with its own "Keep on top" ticked, the main window
// kept on top or not: the qualifying list's preview, opened by the user, stands over the bar, as a
// box does (it came up under it).
class PreviewOverAFloatingBarKeptOnTopTest : public WithAFloatingBar<KeptOnTop<PreviewInFrontOnDesktopTest>, 380, 330>,
                                             public ::testing::WithParamInterface<bool> {
protected:
    bool MainKeptOnTop() const override { return GetParam(); }
};

TEST_P(PreviewOverAFloatingBarKeptOnTopTest, TheQualifyingListPreviewStandsOverTheBar)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvToolDockForm> Floating;
    ASSERT_NO_FATAL_FAILURE(WaitForTheFloatingBarKeptAbove(Floating));
    ASSERT_NO_FATAL_FAILURE(StoreTheFirstRace());
    bool Seen = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&Seen](QWidget& Window) {
        if (Window.objectName() != QStringLiteral("WhatRaceForm") || Seen)
            return;
        Seen = true;
        ASSERT_TRUE(SettledFrameOf(&Window).isValid());
        ClickListRow(Window.findChild<QListWidget*>(QStringLiteral("RaceListBox")), 0);
        ExpectPreviewToScreenOnly(Window);
        auto* Chooser = qobject_cast<TCustomDialogForm*>(&Window);
        ASSERT_NE(Chooser, nullptr);
        ClickOnThisDisplay(ScreenCentre(Chooser->OKButton));
    });
    ASSERT_NO_FATAL_FAILURE(ClickMainCommand(QStringLiteral("FilePrintQual")));
    ASSERT_TRUE(WaitUntil([&Seen] { return Seen; })) << "no chooser";
    const QPointer<TPrintPreviewForm> Preview = OpenedPreview();
    ASSERT_TRUE(Preview) << "no preview";
    SettledFrameOf(Preview);
    QTest::qWait(500);
    ExpectInFrontOf(Preview, Floating);
    // Closed, it leaves the bar kept above.
    ClickOnThisDisplay(ScreenCentre(Preview->findChild<QPushButton*>(QStringLiteral("CloseButton"))));
    ASSERT_TRUE(WaitUntil([&Preview] { return !Preview || !Preview->isVisible(); }));
    EXPECT_TRUE(Floating && KeptAboveOnThisDisplay(ManagedIdOf(Floating)));
}

INSTANTIATE_TEST_SUITE_P(MainWindow, PreviewOverAFloatingBarKeptOnTopTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return std::string(Info.param ? "KeptOnTop" : "AsAnyOther"); });

// List All Used Frequencies, kept above the other windows, printed with its own Print, from the
// main window's Run Meeting menu and from the setup screen: the preview stands above the list and
// is active, its middle in sight (it used to open under the list). Closed, it leaves the list kept
// above, and the list closed leaves the screen where it was.
TEST_F(PreviewInFrontOnDesktopTest, ThePreviewPrintedFromTheListOfUsedFrequenciesStandsAboveTheList)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<bool> Frequencies(LivePreferences->OptionsFrequencies);
    LivePreferences->OptionsFrequencies = true;
    MainForm->OnAccessChange(MainForm);
    for (const bool FromSetup : {false, true}) {
        SCOPED_TRACE(FromSetup ? "from the setup screen" : "from Run Meeting");
        if (FromSetup) {
            ASSERT_NO_FATAL_FAILURE(OpenSetupScreen());
            ASSERT_NO_FATAL_FAILURE(ClickCommandOf(SetupMeetingsForm, QStringLiteral("ListAllUsedFrequenciesMenu")));
        } else {
            ASSERT_TRUE(ClickMenuCommandOnThisDisplay(MainForm->Item(QStringLiteral("ListAllUsedFrequenciesMenu"))));
        }
        QPointer<TDisplayAllFreqsForm> List;
        ASSERT_TRUE(WaitUntil([&List] {
            List = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)];
            return List && List->isVisible() && ManagedFrameOf(List).isValid();
        }));
        SettledFrameOf(List);
        const QString Kept = ManagedIdOf(List);
        ASSERT_TRUE(WaitUntil([&Kept] { return KeptAboveOnThisDisplay(Kept); }));
        ClickOnThisDisplay(ScreenCentre(List->findChild<QPushButton*>(QStringLiteral("tvButton1"))));
        const QPointer<TPrintPreviewForm> Preview = OpenedPreview();
        ASSERT_TRUE(Preview) << "no preview";
        SettledFrameOf(Preview);
        ExpectInFrontOf(Preview, List);
        ClickOnThisDisplay(ScreenCentre(Preview->findChild<QPushButton*>(QStringLiteral("CloseButton"))));
        ASSERT_TRUE(WaitUntil([&Preview] { return !Preview || !Preview->isVisible(); }));
        EXPECT_TRUE(KeptAboveOnThisDisplay(Kept));
        ClickOnThisDisplay(CloseBoxOf(List));
        ASSERT_TRUE(WaitUntil([&List] { return !List || !List->isVisible(); }));
        if (FromSetup) {
            EXPECT_FALSE(KeptAboveOnThisDisplay(ManagedIdOf(SetupMeetingsForm)));
        }
    }
}

// The decoder's silence notice of a practice, raised above the practice screen the user works in
// (the keys still count there), left open as the practice closes (Stop, Yes): it stands above the
// main window the user works in next, which the window manager keeps it above, instead of staying
// under it for good, owned by a window that is gone.
TEST_F(BoxChainsOnDesktopTest, TheDecodersSilenceNoticeLeftOpenMovesToTheWindowWorkedInWhenThePracticeCloses)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingPractice"), RunRaceForm));
    ASSERT_TRUE(RaceOrPracticeRunning());
    const QPointer<TRunRaceForm> Practice(RunRaceForm.data());
    RunRaceForm->StartRaceTimer(200, true);
    const TSilentDecoder Silent;
    const QPointer<QWidget> Notice = SilenceNotice();
    ASSERT_TRUE(Notice) << "no notice";
    const QString Id = ManagedIdOf(Notice);
    EXPECT_EQ(TransientForOnThisDisplay(Id), ManagedIdOf(Practice));
    EXPECT_TRUE(InFront(Practice)) << NamedWindows({ActiveWindowOnThisDisplay()});

    // Stop, and Yes to each question it asks.
    const std::optional<QPoint> Stop = CommandPoint(Practice, QStringLiteral("CancelToolButton"));
    ASSERT_TRUE(Stop.has_value());
    AnswerChain([&Stop] { ClickOnThisDisplay(*Stop); }, {{{QStringLiteral("Yes"), QStringLiteral("OK")}}}, 1);
    ASSERT_TRUE(WaitUntil([&Practice] { return !Practice || !Practice->isVisible(); })) << "the practice is still open";
    ASSERT_TRUE(WaitUntil([] { return WorkWindow() == MainForm; }));
    ASSERT_TRUE(Notice && Notice->isVisible());
    const QString Main = ManagedIdOf(MainForm);
    EXPECT_TRUE(WaitUntil([&] {
        const QStringList Stacking = StackingOnThisDisplay();
        return TransientForOnThisDisplay(Id) == Main && Stacking.indexOf(Id) > Stacking.indexOf(Main);
    })) << "owned by " << NamedWindows({TransientForOnThisDisplay(Id)}) << NamedWindows(StackingOnThisDisplay());
    // Brought forward again by the user, the main window stays under it.
    ActivateOnThisDisplay(Main);
    ASSERT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    QTest::qWait(500);
    const QStringList Stacking = StackingOnThisDisplay();
    EXPECT_GT(Stacking.indexOf(Id), Stacking.indexOf(Main)) << NamedWindows(Stacking);
    ClickOnThisDisplay(ScreenCentre(qobject_cast<TCustomDialogForm*>(Notice.data())->OKButton));
    EXPECT_TRUE(WaitUntil([&Notice] { return !Notice || !Notice->isVisible(); }));
}

// The decoder's silence notice left open as its race is stopped (Stop, Yes), the next race's window
// floating: the notice stands above the main window worked in next and above the next race's window
// too, until its OK. A second race as silent brings the one notice forward again, above its race
// screen, rather than leaving a second.
TEST_F(BoxChainsOnDesktopTest, TheDecodersSilenceNoticeLeftOpenStandsAboveTheNextRaceWindowOnceOnly)
{
    if (!InProcessUnderWindowManager())
        return;
    const TKeptValue<bool> Docked(LivePreferences->DockNextRaceOnMainScreen);
    LivePreferences->DockNextRaceOnMainScreen = false;
    ShowNextRaceDetails();
    ASSERT_TRUE(NextRaceDetailsForm);
    const auto Close = qScopeGuard([] {
        delete NextRaceDetailsForm.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    ASSERT_TRUE(SettledFrameOf(NextRaceDetailsForm).isValid());
    const QString Details = ManagedIdOf(NextRaceDetailsForm);
    const auto Notices = [] {
        QList<TCustomDialogForm*> Open;
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Box = qobject_cast<TCustomDialogForm*>(Window); Box != nullptr && Box->isVisible()
                && Box->HeaderRichEdit->toPlainText().contains(QStringLiteral("No timing values being received")))
                Open << Box;
        return Open;
    };
    QPointer<QWidget> Notice;
    for (int Round = 1; Round <= 2; ++Round) {
        SCOPED_TRACE(Round);
        ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingStartRace"), RunRaceForm));
        ASSERT_TRUE(RaceOrPracticeRunning());
        const QPointer<TRunRaceForm> Race(RunRaceForm.data());
        RunRaceForm->StartRaceTimer(200, true);
        const TSilentDecoder Silent;
        if (Round == 1) {
            Notice = SilenceNotice();
            ASSERT_TRUE(Notice) << "no notice";
        } else {
            ASSERT_TRUE(WaitUntil([] { return RaceRun.TimerCheckDone; })) << "no silence check";
            QTest::qWait(500);
            EXPECT_EQ(Notices().size(), 1);
            ASSERT_TRUE(Notice && Notice->isVisible());
            const QString Id = ManagedIdOf(Notice);
            EXPECT_TRUE(WaitUntil([&] {
                const QStringList Stacking = StackingOnThisDisplay();
                return Stacking.indexOf(Id) > Stacking.indexOf(ManagedIdOf(Race));
            })) << "the notice is not above the race screen " << NamedWindows(StackingOnThisDisplay());
        }
        const QString Id = ManagedIdOf(Notice);
        const std::optional<QPoint> Stop = CommandPoint(Race, QStringLiteral("CancelToolButton"));
        ASSERT_TRUE(Stop.has_value());
        AnswerChain([&Stop] { ClickOnThisDisplay(*Stop); }, {{{QStringLiteral("Yes"), QStringLiteral("OK")}}, {{QStringLiteral("Yes"), QStringLiteral("OK")}}, {{QStringLiteral("Yes"), QStringLiteral("OK")}}}, 1);
        ASSERT_TRUE(WaitUntil([&Race] { return !Race || !Race->isVisible(); })) << "the race is still open";
        ASSERT_TRUE(WaitUntil([] { return WorkWindow() == MainForm; }));
        ASSERT_TRUE(Notice && Notice->isVisible());
        const QString Main = ManagedIdOf(MainForm);
        const auto Above = [&] {
            const QStringList Stacking = StackingOnThisDisplay();
            return Stacking.indexOf(Id) > Stacking.indexOf(Main) && Stacking.indexOf(Id) > Stacking.indexOf(Details);
        };
        EXPECT_TRUE(WaitUntil(Above)) << NamedWindows(StackingOnThisDisplay());
        // Still so once everything the close set going has settled.
        QTest::qWait(1000);
        EXPECT_TRUE(Above()) << NamedWindows(StackingOnThisDisplay());
        EXPECT_EQ(Notices().size(), 1);
    }
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(Folder + QStringLiteral("/silence-notice-over-next-race.png"));
    ClickOnThisDisplay(ScreenCentre(qobject_cast<TCustomDialogForm*>(Notice.data())->OKButton));
    EXPECT_TRUE(WaitUntil([&Notice] { return !Notice || !Notice->isVisible(); }));
}

// The decoder's silence notice, raised by a practice's tick while the user works in the main
// window: it stands above that window, kept there by the window manager (it has an owner), also
// once the user has brought the main window forward again, until its OK closes it.
TEST_F(BoxChainsOnDesktopTest, TheDecodersSilenceNoticeStandsAboveTheWindowWorkedInUntilItsOk)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenFromMainWindow(QStringLiteral("MeetingPractice"), RunRaceForm));
    ASSERT_TRUE(RaceOrPracticeRunning());
    RunRaceForm->StartRaceTimer(200, true);
    // The user goes back to the main window by its task bar button (the practice screen covers it),
    // and the program has taken that in before the tick raises the notice, as seconds later at a
    // track (on a loaded machine the window manager's answer reaches the program late).
    ActivateOnThisDisplay(ManagedIdOf(MainForm));
    ASSERT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ASSERT_TRUE(WaitUntil([] { return MainForm->isActiveWindow() && WorkWindow() == MainForm; }));
    const TSilentDecoder Silent;
    const QPointer<QWidget> Notice = SilenceNotice();
    ASSERT_TRUE(Notice) << "no notice";
    const QString Id = ManagedIdOf(Notice);
    const auto ExpectAboveMain = [&Id] {
        EXPECT_FALSE(TransientForOnThisDisplay(Id).isEmpty()) << "the notice has no owner";
        const QStringList Stacking = StackingOnThisDisplay();
        EXPECT_GT(Stacking.indexOf(Id), Stacking.indexOf(ManagedIdOf(MainForm))) << NamedWindows(Stacking);
    };
    ExpectAboveMain();
    // The user brings the main window forward again: the notice stays above it.
    ActivateOnThisDisplay(ManagedIdOf(MainForm));
    ASSERT_TRUE(InFront(MainForm)) << NamedWindows({ActiveWindowOnThisDisplay()});
    ExpectAboveMain();
    ASSERT_TRUE(Notice && Notice->isVisible());
    auto* Box = qobject_cast<TCustomDialogForm*>(Notice.data());
    ClickOnThisDisplay(ScreenCentre(Box->OKButton));
    EXPECT_TRUE(WaitUntil([&Notice] { return !Notice || !Notice->isVisible(); }));
    EXPECT_TRUE(RaceOrPracticeRunning());
}

