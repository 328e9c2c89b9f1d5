/*
 * Triggers the main form's menu commands for printing, backup, data area, logging, sound, speech
 * and the slave link, and checks what each one leaves behind in dialogs, recorded calls, settings,
 * files and the log. The fixture points the boot ini and the data area at test folders before a
 * test and puts the old values back afterwards. Message boxes are answered from a script, while
 * handlers for the larger dialogs are queued before the command, because the command does not
 * return until its dialog has closed. Several globals are shared between tests, so a test that
 * changes one has to put it back.
 */
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "output/OutputDestination.h"
#include "model/PreferenceSets.h"
#include "model/PreferenceFile.h"
#include "kit/tvStatusBar.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "platform/SpeechEngineRecording.h"
#include "resultswindow/AdjustResultsForm.h"
#include "shell/BootFolder.h"
#include "shell/QuitProg.h"
#include "QuitProgRecorder.h"
#include "shell/ToolsMenuCommands.h"

#include "MainFormTestAccess.h"
#include "MainWindowTest.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include "support/TestSupport.h"

namespace {

// Shared base of the tests here. It holds the scripted dialogs, the lookups for menu items and
// spoken texts, and the old paths that must survive the test.
class ToolsMenuTest : public TMainWindowTest {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the paths saved below are the ones it
        // left, and they are back in place before it cleans up.
        TMainWindowTest::SetUp();
        FOldBootIni = BootIniFileName;
        FOldDataArea = DataArea;
        BootIniFileName = Path(QStringLiteral("boot/Tarvex.ini"));
        // Only the folder is made, not the ini file. A test can therefore take the file's
        // existence as proof that a command wrote it.
        QDir().mkpath(Path(QStringLiteral("boot")));
        DataArea = Path(QStringLiteral("Tarvex"));
    }
    void TearDown() override
    {
        // Checked for every test, so a test need not look at the script's failures itself. They
        // are joined by line breaks to be readable in one message.
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join("\n"));
        // A global flag that would otherwise carry over into the next test.
        QuitProgClosing = false;
        BootIniFileName = FOldBootIni;
        DataArea = FOldDataArea;
        TMainWindowTest::TearDown();
    }

    // A point-score file: its version line, three lines and the description.
    void WritePointScore(int Number, const QStringList& Lines)
    {
        WriteCrLfLines(JoinPath(DriverPointScore, DriverPointScoreMain + NumberToFileCode(uint16_t(Number)) + DriverPointScoreExt),
                       Lines);
    }
    // The point-score sub-menu's items as "tag caption", enabled ones only.
    QStringList PointScoreItems()
    {
        // Goes through the actions in menu order. A disabled action stays in the list with a
        // suffix, so the empty menu reads "0 (None) (disabled)". The leading number is the
        // action's data, which comes out as 0 when it holds no number.
        QStringList Items;
        auto* Menu = MainForm->findChild<QMenu*>(QStringLiteral("FilePrintDPSFile"));
        for (QAction* Action : Menu->actions())
            Items << QString::number(Action->data().toInt()) + QLatin1Char(' ') + Action->text() +
                         (Action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return Items;
    }
    QAction* Item(const char* Name) const { return MainForm->Item(QString::fromLatin1(Name)); }
    QStringList SpokenTexts() const
    {
        QStringList Texts;
        // The engine records other kinds of request too. Only the texts to be spoken are kept, in
        // the order they were requested.
        for (const TSpeechRequest& Request : Engine->Requests())
            if (Request.Kind == TSpeechRequest::Speak)
                Texts << Request.Text;
        return Texts;
    }

    // A meeting of one class, enough for the meeting guard.
    static void LoadOneClass()
    {
        // Both parts are globals: a name in row 1 and the loaded flag. The callers set the flag
        // back to false before they end.
        RaceData->Name.SetValue(1, QStringLiteral("Touring"));
        MeetingDataLoaded = true;
    }

    // A member of the fixture, so it exists before SetUp runs and is still there when TearDown
    // asks for its failures.
    TScriptedDialogs Dialogs;

private:
    QString FOldBootIni, FOldDataArea;
};

// Each opening must rebuild the menu from the files on disk, and an item must open the file whose
// number it carries.
TEST_F(ToolsMenuTest, PointScoreMenuListsTheReadableFilesAtEachOpening)
{
    // With no files yet, the menu shows a single disabled placeholder instead of staying empty.
    MainForm->FilePrintDPSFileClick();
    EXPECT_EQ(PointScoreItems(), QStringList({"0 (None) (disabled)"}));

    // Five lines in all: the version, three fillers and the description, which becomes the caption
    // after the file code. This one shows as "3 03 Winter Series".
    WritePointScore(3, {"Version:2018.2.1", "a", "b", "c", "Winter Series"});
    // A first line without ":" is the version as it stands.
    WritePointScore(7, {"2018.2.1", "a", "b", "c", "Club Championship"});
    // Ends before its description: left out.
    WritePointScore(5, {"Version:2018.2.1", "a", "b"});
    // Cannot be read at all: left out.
    QDir().mkpath(JoinPath(DriverPointScore, DriverPointScoreMain + QStringLiteral("09") + DriverPointScoreExt));
    // The second pass shows that opening replaces the items. If it appended them, there would be
    // four entries instead of two.
    for (int Opening = 0; Opening < 2; ++Opening) {
        MainForm->FilePrintDPSFileClick();
        EXPECT_EQ(PointScoreItems(), QStringList({"3 03 Winter Series", "7 07 Club Championship"}));
    }
    // The object name goes by position, not by file number: the first entry is Open1 although it
    // stands for file 3.
    EXPECT_EQ(MainForm->findChild<QMenu*>(QStringLiteral("FilePrintDPSFile"))->actions().first(), Item("FilePrintDPSFileOpen1"));

    TRecordedCalls Recorded;
    // The last item is triggered before the first, so the expected order is 7 and then 3. That
    // ties each printout to its own item.
    MainForm->findChild<QMenu*>(QStringLiteral("FilePrintDPSFile"))->actions().last()->trigger();
    Item("FilePrintDPSFileOpen1")->trigger();
    QStringList Opened;
    // Takes the first and third arguments. value() gives an empty string for an argument that is
    // not there, so a short call shows up as a mismatch instead of stopping the run.
    for (const QStringList& Call : Recorded.Arguments(QStringLiteral("PrintSystemCreate")))
        Opened << Call.value(0) + QLatin1Char('|') + Call.value(2);
    EXPECT_EQ(Opened, QStringList({"Season Results 7|Print  Season Results 7", "Season Results 3|Print  Season Results 3"}));
}

// The print items of the conversion list as "column|text|font".
QStringList PrintedItems(const TRecordedCalls& Recorded)
{
    QStringList Items;
    for (const QStringList& Call : Recorded.Arguments(QStringLiteral("Print"))) {
        // The fourth and fifth arguments are the same for every item of this list, so they are
        // checked here and left out of the result.
        EXPECT_EQ(Call.value(3), QStringLiteral("False"));
        EXPECT_EQ(Call.value(4), QStringLiteral("3"));
        Items << QStringList({Call.value(0), Call.value(2), Call.value(1)}).join(QLatin1Char('|'));
    }
    return Items;
}

// The five items expected before the first row. Each row then consists of columns 3, 17 and 32
// followed by empty items at 999 and 1001.
const QStringList ConversionHeading{"3|Frequency|I", "17|Channels|I", "32|Colour|I", "999|| ", "0||D"};

// Printed twice: with all three lists empty, which still gives one blank row, and with lists of
// different lengths.
TEST_F(ToolsMenuTest, FrequencyConversionListPrintsAsManyRowsAsTheLongestList)
{
    TPreferences& P = *LivePreferences;
    P.FreqConv1.Clear();
    P.FreqConv2.Clear();
    P.FreqConv3.Clear();
    {
        // The block ends the life of the first recording before the second is made, so the second
        // list holds only its own calls.
        TRecordedCalls Recorded;
        Item("PrintListofFrequencyConversions")->trigger();
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")),
                  QList<QStringList>({{"List of Frequency Conversions", P.PrinterDestinationAll,
                                       "List of Frequency Conversions", "False"}}));
        EXPECT_EQ(PrintedItems(Recorded), ConversionHeading + QStringList({"3|| ", "17|| ", "32|| ", "999|| ", "1001|| "}));
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrinterClose")), QList<QStringList>({{"True"}}));
    }
    // The lists get two, one and three entries, so three rows are expected. The shorter lists
    // leave their columns empty: row 3 has only "Orange".
    P.FreqConv1.SetValue(1, 27.145);
    // Expected as "1,234.570", not "1,234.568". That fits rounding to six significant digits,
    // 1234.57, before it is laid out with three decimals and a thousands separator.
    P.FreqConv1.SetValue(2, 1234.5678912);
    P.FreqConv2.SetValue(1, QStringLiteral("Ch 15"));
    P.FreqConv3.SetValue(1, QStringLiteral("Brown"));
    P.FreqConv3.SetValue(2, QStringLiteral("Red"));
    P.FreqConv3.SetValue(3, QStringLiteral("Orange"));
    TRecordedCalls Recorded;
    Item("PrintListofFrequencyConversions")->trigger();
    EXPECT_EQ(PrintedItems(Recorded),
              ConversionHeading + QStringList({"3|27.145| ", "17|Ch 15| ", "32|Brown| ", "999|| ", "1001|| ",
                                                "3|1,234.570| ", "17|| ", "32|Red| ", "999|| ", "1001|| ",
                                                "3|| ", "17|| ", "32|Orange| ", "999|| ", "1001|| "}));
}

TEST_F(ToolsMenuTest, AutoBackupTwiceStoresEachValueAndTellsOnAndOffOnce)
{
    // An area the user set before.
    const TKeptValue<QString> Root(BackupDataRoot);
    BackupDataRoot = Path(QStringLiteral("usb/Backup"));
    UseBackupDataArea = false;
    const QString Settings = JoinPath(VersionDataArea, SettingsIniName);
    Item("AutoBackupDataArea")->trigger();
    EXPECT_TRUE(UseBackupDataArea);
    EXPECT_TRUE(Item("AutoBackupDataArea")->isChecked());
    // The default is the opposite of the expected value, here and in the second read below. A key
    // that was never written therefore fails the check instead of passing by its default.
    EXPECT_TRUE(TIniFile(Settings, TFileKind::SettingsIni).ReadBool(QStringLiteral("Files"), QStringLiteral("UseBackupDataArea"), false));
    Item("AutoBackupDataArea")->trigger();
    EXPECT_FALSE(UseBackupDataArea);
    EXPECT_FALSE(Item("AutoBackupDataArea")->isChecked());
    EXPECT_FALSE(TIniFile(Settings, TFileKind::SettingsIni).ReadBool(QStringLiteral("Files"), QStringLiteral("UseBackupDataArea"), true));
    // The whole list is compared, so any further message from either switch would fail the test.
    EXPECT_EQ(Dialogs.Texts(), QStringList({DialogMessages[6], DialogMessages[7]}));
}

// A copy that fails switches the backup off: the menu shows it so the next time it opens.
TEST_F(ToolsMenuTest, AutoBackupShowsTheBackupSwitchedOffByAFailedCopy)
{
    const QString OldRoot = BackupDataRoot;
    BackupDataRoot = Path(QStringLiteral("usb/Backup"));
    UseBackupDataArea = false;
    // Switched on while the area is still usable, so that it is the later failure that turns it
    // off.
    Item("AutoBackupDataArea")->trigger();
    ASSERT_TRUE(Item("AutoBackupDataArea")->isChecked());
    // The backup root is a file: no folder can be made below it.
    BackupDataRoot = Path(QStringLiteral("not a folder"));
    WriteFileBytes(BackupDataRoot, "x");
    LivePreferences->SaveToDisk(1);
    CopyFileToBackupDataArea(QLatin1Char('G'), NumberToFileCode(1));
    EXPECT_FALSE(UseBackupDataArea);
    // The user is told exactly once, whatever number of copies was tried.
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("Data Area backup is switched off.")).size(), 1);
    auto* Backup = MainForm->findChild<QMenu*>(QStringLiteral("BackupDataArea"));
    ASSERT_NE(Backup, nullptr);
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open. The
    // opening is what brings the tick into line with the flag.
    Backup->popup(MainForm->mapToGlobal(QPoint(20, 20)));
    QApplication::processEvents();
    EXPECT_FALSE(Item("AutoBackupDataArea")->isChecked());
    Backup->close();
    BackupDataRoot = OldRoot;
}

// The backup area is the user's choice: a fresh installation has none and copies nothing, and
// switching the backup on asks for the folder first; cancelled, the backup stays off. Set, the
// area is stored with the backup switched on, and the next switch turns it off.
TEST_F(ToolsMenuTest, AutoBackupWithNoAreaSetAsksForTheFolderFirst)
{
    const TKeptValue<QString> Root(BackupDataRoot);
    const TKeptValue<bool> Use(UseBackupDataArea);
    const QString Settings = JoinPath(VersionDataArea, SettingsIniName);
    // As a fresh installation has them.
    BackupDataRoot.clear();
    UseBackupDataArea = false;

    // The zero timer fires in the event loop of the folder dialog. It has to be queued before the
    // trigger, which returns only when that dialog is closed.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WhatDirectoryForm);
        QTest::mouseClick(WhatDirectoryForm->CancelButton, Qt::LeftButton);
    });
    Item("AutoBackupDataArea")->trigger();
    // After Cancel the flag, the tick and the folder must all be as before; a tick left behind
    // would show a backup that is not running.
    EXPECT_FALSE(UseBackupDataArea);
    EXPECT_FALSE(Item("AutoBackupDataArea")->isChecked());
    EXPECT_TRUE(BackupDataRoot.isEmpty());

    const QString Target = Path(QStringLiteral("usb/Tarvex Backup"));
    // The folder must exist before it is chosen, and also for canonicalFilePath() below, which
    // gives an empty string for a path that does not exist.
    QDir().mkpath(Target);
    QTimer::singleShot(0, [Target] {
        ASSERT_TRUE(WhatDirectoryForm);
        ASSERT_TRUE(WhatDirectoryForm->DirectoryOutline->SetDirectory(Target));
        QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
    });
    Item("AutoBackupDataArea")->trigger();
    EXPECT_TRUE(UseBackupDataArea);
    EXPECT_TRUE(Item("AutoBackupDataArea")->isChecked());
    EXPECT_EQ(BackupDataRoot, QFileInfo(Target).canonicalFilePath());
    // Opened only after the second trigger, so it reads what that command stored.
    const TIniFile Written(Settings, TFileKind::SettingsIni);
    EXPECT_TRUE(Written.ReadBool(QStringLiteral("Files"), QStringLiteral("UseBackupDataArea"), false));
    EXPECT_EQ(Written.ReadString(QStringLiteral("Directories"), QStringLiteral("BackupDataRoot"), QString()), BackupDataRoot);
    Item("AutoBackupDataArea")->trigger();
    EXPECT_FALSE(UseBackupDataArea);
    // Over the three triggers, cancelled, on and off, each of these two messages appears once. The
    // filter matches part of a text, not just the whole of it.
    EXPECT_EQ(Dialogs.Texts().filter(DialogMessages[5]).size(), 1);
    EXPECT_EQ(Dialogs.Texts().filter(DialogMessages[7]).size(), 1);
}

// Adds a recorder for restarts, so a test can count them in FRestarts and carry on afterwards.
class ChangeDataAreaTest : public ToolsMenuTest, protected TQuitProgRecorder {
protected:
    // Runs the command; Act works the folder chooser.
    void Run(const std::function<void(TWhatDirectoryForm*)>& Act)
    {
        // Queued before the command for the same reason as in the backup test. Act is copied into
        // the lambda, so the queued call does not depend on the parameter.
        QTimer::singleShot(0, [Act] {
            ASSERT_TRUE(WhatDirectoryForm);
            Act(WhatDirectoryForm.data());
        });
        ChangeDataAreaClick();
    }
};

TEST_F(ChangeDataAreaTest, ChosenFolderIsWrittenToTheBootIniAndTheProgramRestarts)
{
    const QString Target = Path(QStringLiteral("New Area"));
    QDir().mkpath(Target);
    // Button 1 goes on past the warning to the folder chooser. The text given here ties the answer
    // to that warning.
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("This command allows the Data Area to be changed."));
    Run([Target](TWhatDirectoryForm* Dialog) {
        ASSERT_TRUE(Dialog->DirectoryOutline->SetDirectory(Target));
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
    });
    // The empty default cannot match the canonical path of the existing target, so the entry must
    // really have been written.
    EXPECT_EQ(TIniFile(BootIniFileName, TFileKind::BootIni).ReadString(QStringLiteral("Directories"), QStringLiteral("DataArea"), QString()),
              QFileInfo(Target).canonicalFilePath());
    // A restart without the exit question.
    EXPECT_EQ(FRestarts.size(), 1);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
}

TEST_F(ChangeDataAreaTest, CancelledWarningOrChooserChangesNothing)
{
    Dialogs.Answer(TDialogAnswer::Button(2));
    // Cancelled: the chooser never opens (nobody would close it here).
    ChangeDataAreaClick();

    // The log is opened only after the first cancelled run, so the ": aborted" looked for below
    // comes from the cancelled chooser.
    LoggingInitialise(Path(QStringLiteral("session.log")));
    Dialogs.Answer(TDialogAnswer::Button(1));
    Run([](TWhatDirectoryForm* Dialog) { QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton); });
    // Closed before it is read back.
    LoggingClose(QStringLiteral("test over"));
    // SetUp made the folder but no ini file, so its absence means neither run wrote one.
    EXPECT_FALSE(QFile::exists(BootIniFileName));
    EXPECT_TRUE(FRestarts.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(GetLogFileName())).contains(QStringLiteral(": aborted")));
}

TEST_F(ToolsMenuTest, LoggedMessageGoesIntoTheLogUnlessCancelled)
{
    LoggingInitialise(Path(QStringLiteral("session.log")));
    // Queues the reply to the next message dialog. An empty text stands for Cancel, any other text
    // is typed in and taken with OK.
    const auto Answer = [](const QString& Text) {
        QTimer::singleShot(0, [Text] {
            // The dialog is found as the active modal window. The cast gives null for a window of
            // another type, which the next check reports.
            auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(Dialog, nullptr);
            EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Enter Message"));
            auto* Edit = Dialog->findChild<TtvEdit*>();
            ASSERT_NE(Edit, nullptr);
            Edit->setText(Text);
            QTest::mouseClick(Text.isEmpty() ? Dialog->CancelButton : Dialog->OKButton, Qt::LeftButton);
        });
    };
    Answer(QStringLiteral("Decoder moved to the tower"));
    Item("ToolsLogMessage")->trigger();
    Answer(QString());
    Item("ToolsLogMessage")->trigger();
    LoggingClose(QStringLiteral("test over"));
    const QString Log = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    EXPECT_TRUE(Log.contains(QStringLiteral("ToolsLogMessageClick : === USER: Decoder moved to the tower")));
    // Two dialogs were answered but only one entry is expected, so the cancelled one left no empty
    // line in the log.
    EXPECT_EQ(Log.count(QStringLiteral("=== USER: ")), 1);
}

TEST_F(ToolsMenuTest, RestartAnsweredNoDoesNothing)
{
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("ALL unsaved changes will be lost, restart?"));
    Item("ToolsRestart")->trigger();
    EXPECT_FALSE(QuitProgClosing);
}

TEST_F(ToolsMenuTest, SoundPauseTwiceLeavesTheSoundsRunning)
{
    Item("ToolsSoundsPause")->trigger();
    EXPECT_TRUE(Item("ToolsSoundsPause")->isChecked());
    // The label names what the next click does, not the present state: while the sounds are paused
    // it offers to resume them.
    EXPECT_TRUE(TMainFormTestAccess(MainForm.data()).PauseSoundsLabel()->text().contains(QStringLiteral("Resume Sounds")));
    Item("ToolsSoundsPause")->trigger();
    EXPECT_FALSE(Item("ToolsSoundsPause")->isChecked());
    EXPECT_TRUE(TMainFormTestAccess(MainForm.data()).PauseSoundsLabel()->text().contains(QStringLiteral("Pause Sounds")));
}

TEST_F(ToolsMenuTest, MasterSlaveTestsOnlyOnTheMaster)
{
    LoadOneClass();
    TRecordedCalls Recorded;
    const char* Items[] = {"TestHardwareRequestSlaveAcknowledgment", "TestHardwareStartRaceOnSlave",
                           "TestHardwareSendPrefsToSlave",           "TestHardwareSendEntriesToSlave",
                           "TestHardwareSendRaceResultsToSlave",     "TestHardwareRecoverRaceResultsFromSlave"};
    // With this setting each of the six items is refused with message 37, and no routine is
    // recorded.
    LivePreferences->MasterSlaveOption = 3;
    for (const char* Name : Items)
        Item(Name)->trigger();
    EXPECT_EQ(Dialogs.Texts(), QStringList(6, DialogMessages[37]));
    EXPECT_TRUE(Recorded.Routines().isEmpty()) << qPrintable(Recorded.Routines().join(","));

    // On the master (the link itself switched off, so nothing is sent) no item is refused.
    LivePreferences->MasterSlaveOption = 2;
    // "Send Race Results" shows the adjust window on the meeting folder for sending only.
    QStringList Adjusted;
    RunOnShownDialog([&Adjusted](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TWhatAdjustResultsForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        const auto* Send = Form->findChild<QPushButton*>(QStringLiteral("SendToSlaveButton"));
        // isHidden() tells whether the button itself was hidden, whatever its parents' state.
        // isVisible() would also depend on the window being on screen.
        Adjusted << Form->ResultsDirectory << (Send != nullptr && !Send->isHidden() ? "send" : "");
        Form->CancelButton->click();
    });
    // Positions 1 and 4 are the race start and the race results. The results item is the one that
    // opens the adjust window.
    for (const int I : {1, 4})
        Item(Items[I])->trigger();
    // Still the same six texts, so neither of the two items was refused.
    EXPECT_EQ(Dialogs.Texts(), QStringList(6, DialogMessages[37]));
    EXPECT_TRUE(Recorded.Routines().isEmpty()) << qPrintable(Recorded.Routines().join(","));
    // A single pair also shows that the window opened once.
    EXPECT_EQ(Adjusted, (QStringList{SaveDirectory, "send"}));

    // Without a meeting the meeting guard refuses first.
    MeetingDataLoaded = false;
    Recorded.Clear();
    Item("TestHardwareRecoverRaceResultsFromSlave")->trigger();
    EXPECT_TRUE(Recorded.Routines().isEmpty());
    // The count covers the whole test. It is 1 because the six refusals above are not dialogs of
    // the error kind.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
}

TEST_F(ToolsMenuTest, SlaveToolButtonsWaitInThePoolAndActAsTheirMenuItems)
{
    // The toolbar that holds both buttons. They are found by the same name lookup as the menu
    // items.
    auto* Pool = MainForm->findChild<QToolBar*>(QStringLiteral("MainStorageToolBar"));
    ASSERT_NE(Pool, nullptr);
    for (const auto& [Name, Caption] : {std::pair{"SlaveAckToolButton", "Slave Ack"}, std::pair{"SlaveRaceToolButton", "Slave Race"}}) {
        SCOPED_TRACE(Name);
        ASSERT_NE(Item(Name), nullptr);
        EXPECT_EQ(Item(Name)->text(), QString::fromLatin1(Caption));
        EXPECT_TRUE(Pool->actions().contains(Item(Name)));
    }
    LivePreferences->MasterSlaveOption = 3;
    Item("SlaveAckToolButton")->trigger();
    Item("SlaveRaceToolButton")->trigger();
    // One refusal for each button, with the same message as their menu items give.
    EXPECT_EQ(Dialogs.Texts(), QStringList(2, DialogMessages[37]));
}

TEST_F(ToolsMenuTest, RecoverTextNamesRoundGroupAndClass)
{
    RaceData->Name.SetValue(2, QStringLiteral("Touring"));
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    // Row 2 of RaceData supplies "B" and "Touring", joined to the round number by commas.
    EXPECT_EQ(RecoverRaceText(2, 2), QStringLiteral("2,B,Touring"));
}

TEST_F(ToolsMenuTest, CallClassesQueuesEachRaceOfTheNextRound)
{
    Item("TestHardwareCallClasses")->trigger();
    // Without a loaded meeting the command must not speak at all.
    EXPECT_TRUE(SpokenTexts().isEmpty());
    for (int Row = 1; Row <= 2; ++Row) {
        RaceData->Name.SetValue(Row, Row == 1 ? QStringLiteral("Buggy") : QStringLiteral("Truck"));
        // Each overall race points to the class row of the same number, and both are in round 1.
        // Race 1 therefore calls Buggy and race 2 calls Truck.
        OverallRaces->RacePointer.SetValue(Row, int32_t(Row));
        OverallRaces->RoundNo.SetValue(Row, int32_t(1));
    }
    MeetingDataLoaded = true;
    OverallRaceNumber = 1;
    TRecordedCalls Recorded;
    Item("TestHardwareCallClasses")->trigger();
    // Speech requests can arrive after the trigger has returned, so the test waits for them. The
    // wait ends at two or more, and the exact count is checked afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return SpokenTexts().size() >= 2; }));
    const QStringList Spoken = SpokenTexts();
    ASSERT_EQ(Spoken.size(), 2);
    EXPECT_TRUE(Spoken[0].contains(QStringLiteral("Buggy")));
    EXPECT_TRUE(Spoken[1].contains(QStringLiteral("Truck")));
    MeetingDataLoaded = false;
    OverallRaceNumber = 0;
}

// Every file of the version data area but the logs, each with a digest of its bytes, sorted:
// what a dialog left by Cancel must leave as it was.
QStringList DataAreaFiles()
{
    QStringList Files;
    // Hidden files are included, so a stray temporary or backup file counts as a change as well.
    QDirIterator Walk(VersionDataArea, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (Walk.hasNext()) {
        const QString File = Walk.next();
        if (!File.contains(QStringLiteral("/Log Files/")))
            Files << QDir(VersionDataArea).relativeFilePath(File) + QLatin1Char(' ')
                         + QString::fromLatin1(QCryptographicHash::hash(ReadFileBytes(File), QCryptographicHash::Md5).toHex());
    }
    // The iterator promises no order. Without sorting, two walks over the same files could differ.
    Files.sort();
    return Files;
}

// A tick of the destination box Caption in the dialog, where a hand clicks it.
void TickDestination(TCustomDialogForm* Dialog, const QString& Caption)
{
    // as_const keeps the loop from detaching a shared Qt container.
    for (QCheckBox* Box : std::as_const(Dialog->tvCheck))
        if (Box->text() == Caption) {
            // Aims at the left end, where the tick mark is. A box 20 high is clicked at (10, 10),
            // while the middle of a wide box could miss both mark and caption.
            QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(Box->height() / 2, Box->height() / 2));
            EXPECT_TRUE(Box->isChecked()) << qPrintable(Caption);
            return;
        }
    // Reached only when no box has the caption, as a match returns above.
    ADD_FAILURE() << "no box " << qPrintable(Caption);
}

// A destination ticked in a print chooser (Bump Ups Overall's class chooser) or in "Printout
// Destination" and then cancelled changes no setting, writes no file (no preference file, no
// rollback copy, no backup) and puts nothing about saving on the status line; the tool button
// keeps its picture. Ticked and taken with OK, the chooser's letters count at once, picture too.
TEST_F(ToolsMenuTest, CancelledDestinationChoicesChangeNoSettingAndWriteNoFile)
{
    LoadOneClass();
    LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    // Saved first, so that the preference file and its status lines exist before the state is
    // noted for comparison.
    ASSERT_TRUE(SavePreferences());
    MainForm->setEnabled(true);
    MainForm->show();
    RefreshOutputDestinationImage();
    QAction* Button = Item("PrinterRedirectionToolButton");
    // Picture 11 goes with destination "P". Further down, 54 goes with "J".
    ASSERT_EQ(Button->property("ImageIndex").toInt(), 11);
    TtvStatusBar* Status = TMainFormTestAccess(MainForm.data()).StatusList();
    const auto StatusLinesOn = [Status](const QString& Part) {
        int Lines = 0;
        for (int Line = 0; Line < Status->count(); ++Line)
            Lines += Status->itemText(Line).contains(Part) ? 1 : 0;
        return Lines;
    };
    // The save above has already put such lines on the status list, so the test compares counts
    // instead of looking for their absence.
    const int SavedLines = StatusLinesOn(QStringLiteral("Saved Preferences."));
    const int SavingLines = StatusLinesOn(QStringLiteral("Saving Preferences"));
    ASSERT_GT(SavedLines, 0);
    const QStringList Before = DataAreaFiles();
    const QString SetFile = QDir(VersionDataArea).relativeFilePath(PreferenceFileName(uint16_t(CurrentPreferenceNumber)));
    // Makes sure the snapshot really includes the current preference file; otherwise comparing it
    // later would prove little. The space is the separator before the digest, so a longer name
    // that begins the same does not match.
    ASSERT_EQ(Before.filter(SetFile + QLatin1Char(' ')).size(), 1) << qPrintable(Before.join('\n'));

    struct TCase {
        const char* Item;
        const char* Ticked;
    };
    for (const TCase& Case : {TCase{"MenuPrintBumpUpsOverall", "Output to JPG disk file"},
                              TCase{"ToolsOutput", "Output to CSV disk file"},
                              TCase{"ToolsOutput", "Output to JPG disk file"}}) {
        SCOPED_TRACE(std::string(Case.Item) + " " + Case.Ticked);
        // Set by the handler, so a dialog that never opens fails the wait below instead of letting
        // the unchanged state pass.
        bool Shown = false;
        // The menu opens first, with events of its own.
        RunOnShownDialog([&Shown, &Case](TCustomDialogForm* Dialog) {
            Shown = true;
            TickDestination(Dialog, QString::fromLatin1(Case.Ticked));
            QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton);
        }, 100000);
        ClickMenuItem(QString::fromLatin1(Case.Item));
        ASSERT_TRUE(QTest::qWaitFor([&Shown] { return Shown; }, 60000));
        // Lets work queued by the closing dialog run before the state is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
        EXPECT_EQ(Button->property("ImageIndex").toInt(), 11);
        // Compared as text with one file per line, so that a failure shows which file differs.
        EXPECT_EQ(DataAreaFiles().join('\n').toStdString(), Before.join('\n').toStdString());
        EXPECT_EQ(StatusLinesOn(QStringLiteral("Saved Preferences.")), SavedLines);
        EXPECT_EQ(StatusLinesOn(QStringLiteral("Saving Preferences")), SavingLines);
    }
    // What else a print would read is no different either: the preference file read back.
    TPreferences Read;
    // A separate object is loaded from disk, so the live settings in memory cannot hide a change
    // in the file.
    Read.LoadFromDisk(uint16_t(CurrentPreferenceNumber), false);
    EXPECT_EQ(Read.PrinterDestinationAll, QStringLiteral("P"));

    // The chooser's OK takes the tick, and the tool button shows it at once.
    bool Taken = false;
    RunOnShownDialog([&Taken](TCustomDialogForm* Dialog) {
        Taken = true;
        TickDestination(Dialog, QStringLiteral("Output to JPG disk file"));
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
    }, 100000);
    ClickMenuItem(QStringLiteral("MenuPrintBumpUpsOverall"));
    ASSERT_TRUE(QTest::qWaitFor([&Taken] { return Taken; }, 60000));
    QCoreApplication::processEvents();
    // The tick replaces "P" with "J" rather than adding to it.
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("J"));
    EXPECT_EQ(Button->property("ImageIndex").toInt(), 54);
    LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    MeetingDataLoaded = false;
}

TEST_F(ToolsMenuTest, PrintItemsRunTheirReportsBehindTheirGuards)
{
    TRecordedCalls Recorded;
    MeetingDataLoaded = false;
    // The schedule has no guard: it offers to work the schedule out, and prints nothing on No.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Meeting Schedule not setup - set up now?"));
    // The reports dialog opens without a meeting; it is closed at once.
    QString Opened;
    // Notes which dialog came up and closes it. Used for both rounds of triggers, with Opened
    // emptied in between.
    const auto CloseDialog = [&Opened](TCustomDialogForm* Dialog) {
        Opened = Dialog->objectName();
        Dialog->CancelButton->click();
    };
    RunOnModalDialog(CloseDialog);
    for (const char* Name : {"FilePrintGrids", "FilePrintQual", "FilePrintOverall", "PrintUserDefinedReports"})
        Item(Name)->trigger();
    EXPECT_EQ(Opened, QStringLiteral("UserDefinedReportsForm"));
    EXPECT_TRUE(Recorded.Routines().isEmpty()) << Recorded.Routines().join(' ').toStdString();
    // The four items end in four outcomes: two errors, one yes/no question and the reports dialog
    // noted above.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 2);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 1);
    LoadOneClass();
    Recorded.Clear();
    const QString OldSaveDirectory = SaveDirectory;
    // Moved to a test folder because the summary items write their files there. It is put back at
    // the end.
    SaveDirectory = Path(QStringLiteral("meeting"));
    QDir().mkpath(SaveDirectory);
    const QString Summary = QDir(SaveDirectory).filePath(SummaryFull);
    const QString Presentation = QDir(SaveDirectory).filePath(SummaryPres);
    // The grids command asks which races to list; it is cancelled here.
    Dialogs.Answer(TDialogAnswer::Button(5), QStringLiteral("Print Race Grids"));
    Opened.clear();
    RunOnModalDialog(CloseDialog);
    for (const char* Name : {"FilePrintGrids", "FilePrintRaceResults", "FileMeetingSummaryFullsummary",
                             "FileMeetingSummaryPresentation", "MenuUploadWebFiles"})
        Item(Name)->trigger();
    // An answer left over would mean that a question expected here was never asked.
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Opened, QStringLiteral("WhatPrintResultsForm"));
    QStringList Calls = Recorded.Routines();
    // Reading the results is allowed for these items; any other recorded routine fails the check.
    Calls.removeAll(QStringLiteral("GetResults"));
    EXPECT_TRUE(Calls.isEmpty()) << Calls.join(' ').toStdString();
    // The upload ran past its guard and stopped at the missing server settings.
    EXPECT_EQ(Dialogs.Texts().last(),
              QStringLiteral("No host set in Preferences\r\nNo Username set in Preferences\r\n"));
    // The two summary items wrote their report files.
    EXPECT_TRUE(QFile::exists(Summary));
    EXPECT_TRUE(QFile::exists(Presentation));
    SaveDirectory = OldSaveDirectory;
    MeetingDataLoaded = false;
}

} // namespace
