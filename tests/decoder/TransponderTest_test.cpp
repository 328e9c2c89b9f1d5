// The transponder tests before a race, against a fake network decoder on 127.0.0.1 read by the
// real reader thread, and a text decoder on a socat pseudo-terminal; the test calls the window's
// 50 ms check itself and moves the stopped clock.
#include "TransponderTestFixture.h"

#include "decoder/DecoderLink.h"
#include "kit/tvColours.h"
#include "kit/tvCommon.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "preferences/PreferenceSetCommands.h"
#include "kit/tvStringGrid.h"
#include "race/Countdown.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>

class TransponderTestTest : public TTransponderTestFixture {};

TEST_F(TransponderTestTest, RefusalsBeforeAnythingOpens)
{
    const struct {
        const char* Name;
        QChar Option;
        QChar Method;
        uint8_t State;
        QString Text;
    } Cases[] = {
        {"quick test with an old serial decoder", u'Q', u'S', TRANSPONDER_TEST_CLOSED, DialogMessages[28]},
        {"quick test while the normal test is open", u'Q', u'N', TRANSPONDER_TEST_NORMAL_OPEN,
         QStringLiteral("Cannot open Quick Transponder Test, normal test is open")},
        {"normal test while the quick test is open", u'A', u'N', TRANSPONDER_TEST_QUICK_OPEN,
         QStringLiteral("Cannot open normal Transponder Test, Quick test is open")},
        {"keyed-in laps: the guard refuses", u'Q', u'K', TRANSPONDER_TEST_CLOSED,
         QStringLiteral("This command requires transponders to be in use")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        P().RaceInputMethod = Case.Method;
        TransponderTestState = Case.State;
        const qsizetype Asked = Dialogs.Requests().size();
        TestTransponders(Case.Option);
        EXPECT_EQ(OpenTransponderTest(), nullptr);
        EXPECT_EQ(TransponderTestState, Case.State);
        ASSERT_EQ(Dialogs.Requests().size(), Asked + 1);
        EXPECT_TRUE(Dialogs.Requests().last().Text.contains(Case.Text)) << Dialogs.Requests().last().Text.toStdString();
    }
    EXPECT_EQ(DialogMessages[28], QStringLiteral("Quick Transponder Test: Command only supported for AMBrc's"));
}

TEST_F(TransponderTestTest, QuickTestListsTheNextRaceAndComesForwardWhenAskedAgain)
{
    ConnectDecoder();
    TTransponderTestSession& Session = Open(u'Q');
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_QUICK_OPEN);
    EXPECT_TRUE(TransponderTestDone);
    ASSERT_TRUE(TransponderForm);
    EXPECT_EQ(TransponderForm->objectName(), TransponderQuickFormName);
    EXPECT_EQ(Session.Caption, QStringLiteral("Quick Test"));
    EXPECT_EQ(Session.Grid[0].mid(1, 3), QStringList({"Driver", "Status", "Race"}));
    EXPECT_EQ(Column(Session, 1), QStringList({"Alice Brown", "Carl Dunn", "Eve Ford"}));
    EXPECT_EQ(Column(Session, 2), QStringList(3, NotCheckedText));
    EXPECT_TRUE(Column(Session, 3).first().startsWith(QStringLiteral("Buggy ")));
    EXPECT_EQ(TestGridRows.value({1, 2}), 2);
    EXPECT_TRUE(TransponderForm->DecoderStatusPanel->isVisibleTo(TransponderForm));

    // Every race's drivers, and back.
    UseAllRacesClick();
    EXPECT_EQ(Column(Session, 1), QStringList({"Alice Brown", "Carl Dunn", "Eve Ford", "Gus Hall"}));
    EXPECT_EQ(TransponderForm->UseAllRacesButton->text(), UseAllRacesOnCaption);
    UseAllRacesClick();
    EXPECT_EQ(Column(Session, 1).size(), 3);

    // Asked again, the open test is refilled with the next race's drivers.
    OverallRaceNumber = 2;
    TestTransponders(u'Q');
    EXPECT_EQ(OpenTransponderTest(), &Session);
    EXPECT_EQ(Column(Session, 1), QStringList({"Gus Hall"}));

    // Close ends the test there and then.
    TransponderTestOkClick();
    EXPECT_EQ(OpenTransponderTest(), nullptr);
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_CLOSED);
    EXPECT_FALSE(TransponderThreadRunning());
    EXPECT_EQ(Messages(WM_START_RACE), 0);
}

TEST_F(TransponderTestTest, ADriverReadTwiceIsSpokenOnceUnlessRecalled)
{
    ConnectDecoder();
    for (const bool Recall : {false, true}) {
        SCOPED_TRACE(Recall ? "recalled" : "once");
        P().RecallCheckedDriversInQuickTest = Recall;
        RaceEntries->Phonetic.SetValue(1, 2, QStringLiteral("Karl Dun"));
        TTransponderTestSession& Session = Open(u'Q');
        Speech->ClearRecord();
        SendPassings({Alice, Alice, Carl});
        CheckAll();
        EXPECT_EQ(Column(Session, 2), QStringList({CheckedText, CheckedText, NotCheckedText}));
        EXPECT_EQ(SpokenCount(QStringLiteral("Alice Brown")), Recall ? 2 : 1);
        EXPECT_EQ(SpokenCount(QStringLiteral("Karl Dun")), 1);   // the phonetic name
        EXPECT_EQ(UncheckedDriverNames.mid(1), QStringList({"", "", "Eve Ford"}));
        EXPECT_FALSE(Session.AllCheckedShown);
        EXPECT_TRUE(Session.MissedList.isEmpty());

        // The unchecked drivers called by their phonetic names, escaped for the voice.
        RaceEntries->Phonetic.SetValue(1, 3, QStringLiteral("Eve <loud>"));
        UncheckedDriverPhonetics[3] = RaceEntries->Phonetic.GetValue(1, 3);
        Speech->ClearRecord();
        CallUncheckedDrivers();
        ASSERT_EQ(Spoken().size(), 1);
        EXPECT_TRUE(Spoken().first().contains(QStringLiteral("Unchecked transponders in quick test, Eve &lt;loud&gt;")))
            << Spoken().first().toStdString();

        // All unchecked again.
        SetAllUncheckedClick();
        EXPECT_EQ(Column(Session, 2), QStringList(3, NotCheckedText));
        TransponderTestOkClick();
        TestTransponderCheck();
    }
}

// Bytes the reader cannot make a frame of become a damaged-data record: the quick test lists only
// the numbers the decoder sent, never the record's marker.
TEST_F(TransponderTestTest, DamagedDecoderDataListsNoMissedTransponder)
{
    ConnectDecoder();
    TTransponderTestSession& Session = Open(u'Q');
    const int32_t Unknown = 7654321;
    SendPassings({Unknown, Alice}, QByteArray("\x11\x22\x33"), 1);
    CheckAll();
    ASSERT_EQ(Session.MissedList.size(), 1) << Session.MissedList.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(Session.MissedList.first().startsWith(QString::number(Unknown))) << Session.MissedList.first().toStdString();
    EXPECT_EQ(Column(Session, 2).first(), CheckedText);
}

TEST_F(TransponderTestTest, AClubTransponderOfAnEmptySlotChangesNothing)
{
    P().OptionsClubTransponders = true;
    P().TransponderAColoursNum = 1;
    P().AMBrcClubAllocation = 1;
    P().AMBrcNumbers.SetValue(1, 5, 5555555);
    P().AMBrcNumbers.SetValue(1, 2, 6666666);
    RaceEntries->AMBrc.SetValue(1, 2, 0);   // Carl rides a club transponder
    ConnectDecoder();
    TTransponderTestSession& Session = Open(u'Q');
    SendPassings({5555555, 6666666});
    CheckAll();
    EXPECT_EQ(Column(Session, 2), QStringList({NotCheckedText, CheckedText, NotCheckedText}));
    EXPECT_TRUE(Session.MissedList.isEmpty());
}

TEST_F(TransponderTestTest, TheLastDriverCheckedCutsTheCountdown)
{
    P().AutoAdjustCountdown = true;
    P().AutoAdjustCountdownTime = 30;
    StartCountdown(120, false);
    ConnectDecoder();
    TTransponderTestSession& Session = Open(u'Q');
    SendPassings({Alice, Carl});
    CheckAll();
    EXPECT_EQ(GetCountdownRemaining(false) / 1000, 120);
    EXPECT_TRUE(Session.UncheckedShown);
    SendPassings({Eve});
    CheckAll();
    EXPECT_TRUE(Session.AllCheckedShown);
    EXPECT_FALSE(Session.UncheckedShown);
    EXPECT_EQ(GetCountdownRemaining(false) / 1000, 30);
    EXPECT_FALSE(TransponderForm->UncheckedDriversLabel->isVisibleTo(TransponderForm));
    EXPECT_TRUE(TransponderForm->AllCheckedDriversLabel->isVisibleTo(TransponderForm));
    ResetCountdown();
}

TEST_F(TransponderTestTest, ALostDecoderIsReportedEveryFifteenSeconds)
{
    StartCountdown(300, false);
    ConnectDecoder();
    TTransponderTestSession& Session = Open(u'Q');
    const QString Lost = QStringLiteral("Warning, connection to decoder lost");
    Speech->ClearRecord();
    TestTransponderCheck();
    // Red from the start, the warning only once the decoder has been silent fifteen seconds.
    EXPECT_EQ(Session.DecoderStatus, TDecoderStatusShown::NotConnected);
    EXPECT_EQ(SpokenCount(Lost), 0);
    AdvanceClockForTest(16000);
    TestTransponderCheck();
    EXPECT_EQ(Session.DecoderStatus, TDecoderStatusShown::NotConnected);
    EXPECT_EQ(Session.DecoderStatusText, DecoderNotConnectedText);
    EXPECT_EQ(TransponderForm->DecoderStatusPanel->text(), DecoderNotConnectedText);
    EXPECT_EQ(CountdownStatus, COUNTDOWN_USER_SUSPENDED);
    EXPECT_EQ(SpokenCount(Lost), 1);
    AdvanceClockForTest(14000);
    TestTransponderCheck();
    EXPECT_EQ(SpokenCount(Lost), 1);
    AdvanceClockForTest(1050);
    TestTransponderCheck();
    EXPECT_EQ(SpokenCount(Lost), 2);

    // A status record: connected again.
    Send(StatusFrame(DecoderNumber), 1);
    TestTransponderCheck();
    EXPECT_EQ(Session.DecoderStatus, TDecoderStatusShown::Connected);
    EXPECT_EQ(TransponderForm->DecoderStatusPanel->text(), DecoderConnectedText);
    ResetCountdown();
}

// The share of the panel's pixels, as the window draws it, that are of Colour.
double ShareOfColourIn(QWidget* Window, const QWidget* Panel, const QColor& Colour)
{
    const QImage Picture = Window->grab(QRect(Panel->mapTo(Window, QPoint(0, 0)), Panel->size())).toImage();
    qsizetype Same = 0;
    for (int Y = 0; Y < Picture.height(); ++Y)
        for (int X = 0; X < Picture.width(); ++X)
            Same += QColor(Picture.pixel(X, Y)) == Colour ? 1 : 0;
    return Picture.isNull() ? 0.0 : double(Same) / (double(Picture.width()) * Picture.height());
}

// With no decoder at all (the link still looking for one), the quick test opened by the program says so on red the
// moment its window shows, as its own 50 ms check runs on; the warning comes after fifteen silent
// seconds. (The panel read " Decoder Status:" with no value for as long as no reader ran.)
TEST_F(TransponderTestTest, WithNoDecoderTheQuickTestShowsNotConnectedAtOnce)
{
    P().TransponderWarnIfNoDecoder = true;
    P().TransponderCallIfNoDecoder = true;
    TestTransponders(u'Q');
    ASSERT_NE(OpenTransponderTest(), nullptr);
    ASSERT_TRUE(TransponderForm);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(TransponderForm.data()));
    QWidget* Panel = TransponderForm->DecoderStatusPanel;
    EXPECT_EQ(Panel->property("text").toString(), DecoderNotConnectedText);
    EXPECT_GT(ShareOfColourIn(TransponderForm, Panel, ProgramColour::AlertText), 0.5) << "red";
    // The window's own timer checks on, nothing heard: still red, and the warning once the
    // decoder has been silent for fifteen seconds.
    const QString Lost = QStringLiteral("Warning, connection to decoder lost");
    Speech->ClearRecord();
    QTest::qWait(200);
    EXPECT_EQ(Panel->property("text").toString(), DecoderNotConnectedText);
    EXPECT_EQ(SpokenCount(Lost), 0);
    AdvanceClockForTest(16000);
    EXPECT_TRUE(ProcessEventsUntil([&] { return SpokenCount(Lost) == 1; })) << "no warning";
    EXPECT_EQ(Panel->property("text").toString(), DecoderNotConnectedText);
}

// Both tests show the decoder's status in their bottom panel, red while the decoder is silent and
// green once it is heard; only the quick test may leave it out, its warning switched off. (The
// normal test ran the status unseen: its panel never showed.)
TEST_F(TransponderTestTest, TheDecoderStatusShowsRedThenGreenInBothTests)
{
    const struct {
        const char* Name;
        QChar Option;
        bool Warn;
        bool Shown;
    } Cases[] = {
        {"normal test", u'A', false, true},
        {"normal test, the quick test's warning on", u'A', true, true},
        {"quick test", u'Q', true, true},
        {"quick test without its warning", u'Q', false, false},
    };
    ConnectDecoder();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        P().TransponderWarnIfNoDecoder = Case.Warn;
        Open(Case.Option);
        ASSERT_TRUE(TransponderForm);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(TransponderForm.data()));
        QWidget* Panel = TransponderForm->DecoderStatusPanel;
        EXPECT_EQ(Panel->isVisibleTo(TransponderForm), Case.Shown);
        // Nothing heard for sixteen seconds: red.
        TestTransponderCheck();
        AdvanceClockForTest(16000);
        TestTransponderCheck();
        ASSERT_EQ(OpenTransponderTest()->DecoderStatus, TDecoderStatusShown::NotConnected);
        if (Case.Shown) {
            EXPECT_EQ(Panel->property("text").toString(), DecoderNotConnectedText);
            EXPECT_GT(ShareOfColourIn(TransponderForm, Panel, ProgramColour::AlertText), 0.5) << "red";
        }
        if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty()) {
            EXPECT_TRUE(TransponderForm->grab().save(Folder + QStringLiteral("/transponder_test_%1_silent.png").arg(Case.Option)));
        }
        // The decoder's status record: green.
        Send(StatusFrame(DecoderNumber), 1);
        TestTransponderCheck();
        ASSERT_EQ(OpenTransponderTest()->DecoderStatus, TDecoderStatusShown::Connected);
        if (Case.Shown) {
            EXPECT_EQ(Panel->property("text").toString(), DecoderConnectedText);
            EXPECT_GT(ShareOfColourIn(TransponderForm, Panel, ProgramColour::Connected), 0.5) << "green";
        }
        EXPECT_EQ(Panel->isVisibleTo(TransponderForm), Case.Shown);
        TransponderTestOkClick();
        TestTransponderCheck();
        ASSERT_EQ(OpenTransponderTest(), nullptr);
    }
}

// A quick test whose link could not start must not take passings the ring held before it for
// drivers seen now; the normal test shows what the ring holds.
TEST_F(TransponderTestTest, WithoutAStartedLinkTheQuickTestReadsOnlyWhatComes)
{
    TCriticalDataType Old;
    Old.Data = Alice;
    AddToCriticalBuffer(Old);
    P().RaceInputMethod = u'N';
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    TestTransponders(u'Q');   // no link set up: the start fails
    ASSERT_NE(OpenTransponderTest(), nullptr);
    EXPECT_EQ(OpenTransponderTest()->ReadPos, CriticalBufferWriteCount());
    EXPECT_EQ(Column(*OpenTransponderTest(), 2), QStringList(3, NotCheckedText));
}

// A quick test closing for a race start asks the main window for the start.
TEST_F(TransponderTestTest, ClosingForARaceStartAsksForTheStart)
{
    ConnectDecoder();
    Open(u'Q');
    TransponderTestState = TRANSPONDER_TEST_CLOSING_FOR_START;
    TestTransponderCheck();
    EXPECT_EQ(OpenTransponderTest(), nullptr);
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_CLOSED);
    QCoreApplication::sendPostedEvents(&MainWindow);
    EXPECT_EQ(Messages(WM_START_RACE), 1);
}

TEST_F(TransponderTestTest, TheNormalTestListsEveryMessageAndKeepsAboutAHundred)
{
    P().OptionsClubTransponders = true;
    P().TransponderAColoursNum = 1;
    P().AMBrcNumbers.SetValue(1, 1, 7777777);
    ConnectDecoder();
    TTransponderTestSession& Session = Open(u'A');
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_NORMAL_OPEN);
    EXPECT_EQ(TransponderForm->objectName(), TransponderTestFormName);
    EXPECT_EQ(Session.Grid[0], QStringList({"Decoder", "Tx No", "No. Hits", "Time", "Strength/Noise", "Sequence No.",
                                            "Description", "Temperature", "Voltage"}));
    EXPECT_EQ(Session.InfoText, QStringLiteral("AMBrc Decoder ID: %1").arg(DecoderNumber));
    EXPECT_EQ(Session.Grid.size(), 2);
    EXPECT_FALSE(Session.QuickControlsShown);

    Send(PassingFrame(DecoderNumber, Alice, 1'000'000, 1) + PassingFrame(DecoderNumber, 7777777, 2'500'000, 2)
             + PassingFrame(DecoderNumber, 9999999, 3'000'000, 3) + StatusFrame(DecoderNumber),
         4);
    CheckAll();
    ASSERT_EQ(Session.Grid.size(), 5);
    const struct {
        int Row;
        const char* Number;
        const char* Description;
    } Rows[] = {{1, "1111111", "Personal"}, {2, "7777777", "Club"}, {3, "9999999", "??????"}, {4, "Clock", "Clock value"}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Number);
        EXPECT_EQ(Session.Grid[Row.Row][0], QString::number(DecoderNumber));
        EXPECT_EQ(Session.Grid[Row.Row][1], QString::fromLatin1(Row.Number));
        EXPECT_EQ(Session.Grid[Row.Row][6], QString::fromLatin1(Row.Description));
    }
    EXPECT_EQ(Session.Grid[1][3], QStringLiteral("1.00"));
    EXPECT_EQ(Session.Grid[1][2], QStringLiteral("33"));

    // 150 passings: the oldest rows go, about a hundred stay.
    QList<int32_t> Many;
    for (int n = 1; n <= 150; ++n)
        Many.append(5000000 + n);
    SendPassings(Many);
    CheckAll();
    EXPECT_EQ(Session.Grid.size(), TRANSPONDER_TEST_MAX_ROWS + 1);
    EXPECT_EQ(Session.Grid[0][1], QStringLiteral("Tx No"));
    EXPECT_EQ(Session.Grid.last()[1], QStringLiteral("5000150"));
    EXPECT_EQ(TransponderForm->TransponderStringGrid->RowCount(), TRANSPONDER_TEST_MAX_ROWS + 1);
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (!Folder.isEmpty())
        TransponderForm->grab().save(QDir(Folder).filePath(QStringLiteral("normal-test.png")));
}

// A quick test asked to close but not yet closed gives way to the normal test.
TEST_F(TransponderTestTest, AClosingQuickTestGivesWayToTheNormalTest)
{
    ConnectDecoder();
    Open(u'Q');
    TransponderTestOkClick();
    TTransponderTestSession& Session = Open(u'A');
    EXPECT_EQ(Session.Option, QChar(TRANSPONDER_TEST_NORMAL));
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_NORMAL_OPEN);
    ASSERT_TRUE(TransponderForm);
    EXPECT_EQ(TransponderForm->objectName(), TransponderTestFormName);
    EXPECT_TRUE(TransponderThreadRunning());
}

// An old-style serial decoder sends car numbers; a car key typed in the window counts the same.
class TextDecoderTest : public TTransponderTestFixture {
protected:
    void SetUp() override
    {
        TTransponderTestFixture::SetUp();
        if (!Pair.Start(FTemp.path()))
            GTEST_SKIP() << "socat is not available";
        FOldDevices = TransponderSerialDevices;
        TransponderSerialDevices[0] = Pair.LinkEnd;
        P().RaceInputMethod = u'S';
        P().TransponderPort = 1;
        Port.setPortName(Pair.DecoderEnd);
        ASSERT_TRUE(Port.open(QIODevice::ReadWrite)) << Port.errorString().toStdString();
        // The decoder's greeting arrives in every round of the link's search.
        FWait.emplace(DecoderWait, TDecoderWaitRoutine([this](int) {
                          Port.write("@0000000001\r\n");
                          Port.flush();
                          ProcessEventsUntil([] { return false; }, 20);
                      }));
    }
    void TearDown() override
    {
        FWait.reset();
        Port.close();
        TTransponderTestFixture::TearDown();
        TransponderSerialDevices = FOldDevices;
    }

    TSocatPair Pair;
    QSerialPort Port;

private:
    std::array<QString, 4> FOldDevices;
    std::optional<TScopedSeam<TDecoderWaitRoutine>> FWait;
};

TEST_F(TextDecoderTest, KeyThreeMarksRowThree)
{
    TTransponderTestSession& Session = Open(u'A');
    ASSERT_EQ(TransponderTestState, TRANSPONDER_TEST_NORMAL_OPEN) << Dialogs.Texts().join(" | ").toStdString();
    ASSERT_TRUE(TransponderThreadRunning());
    EXPECT_EQ(Session.Grid[0][4], QStringLiteral("Description"));
    EXPECT_EQ(Column(Session, 1).mid(0, 10), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}));
    EXPECT_EQ(Column(Session, 2).first(), QStringLiteral("no reading"));
    EXPECT_TRUE(Session.InfoShown);
    Speech->ClearRecord();

    TransponderTestKeyPress(P().CarKey.GetValue(3));
    EXPECT_EQ(TestKeyPressed, P().CarKey.GetValue(3));
    TestTransponderCheck();
    EXPECT_TRUE(TestKeyPressed.isNull());
    EXPECT_EQ(Session.Grid[3][2], RegisteredText);
    EXPECT_EQ(Session.Grid[2][2], QStringLiteral("no reading"));
    EXPECT_FALSE(Spoken().isEmpty());
    // Car 10's key is '0': its own row, not a car 0.
    TransponderTestKeyPress(P().CarKey.GetValue(10));
    TestTransponderCheck();
    EXPECT_EQ(Session.Grid[10][2], RegisteredText);

    // A key that is no car key is not kept.
    TransponderTestKeyPress(u'#');
    EXPECT_TRUE(TestKeyPressed.isNull());
}

// How the windows look, for a person to check.
TEST_F(TransponderTestTest, WindowsDrawnForALook)
{
    ConnectDecoder();
    Open(u'Q');
    SendPassings({Alice, 9999999});
    CheckAll();
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (!Folder.isEmpty())
        TransponderForm->grab().save(QDir(Folder).filePath(QStringLiteral("quick-test.png")));
    EXPECT_EQ(TransponderForm->TransponderStringGrid->Cells(2, 1), CheckedText);
    EXPECT_EQ(TransponderForm->MissedListBox->count(), 1);
    EXPECT_EQ(TransponderForm->MissedStringGrid->Cells(0, 1), QStringLiteral("9999999"));
}

// The quick test that starts by itself after an open practice, closed with its Close button:
// it ends at once, even when its check no longer runs, and lets the decoder link go. While it
// is open the current set cannot change (the link could be neither shut down nor set up); after
// it has closed, the change takes the link to the new set's input method.
TEST_F(TransponderTestTest, CloseEndsTheQuickTestAndOnlyThenMayTheCurrentSetChange)
{
    // The set in force, its layout file and the countdown the change suspends are put back.
    struct TPutBack {
        uint16_t Number = CurrentPreferenceNumber;
        ~TPutBack()
        {
            CurrentPreferenceNumber = Number;
            SetIniFileName(QString());
            ResetCountdown();
        }
    } PutBack;
    ConnectDecoder();
    CurrentPreferenceNumber = 1;
    ASSERT_TRUE(P().SaveToDisk(1));
    TPreferences Keyboard;
    P().CopyTo(Keyboard);
    Keyboard.RaceInputMethod = u'K';
    Keyboard.Description = QStringLiteral("Keyed laps");
    ASSERT_TRUE(Keyboard.SaveToDisk(2));
    QString Label = TransponderLabelText(u'N', false);
    const TScopedSeam LabelSeam(TransponderLabelRoutine, TTransponderLabelRoutine([&](const QString& Text) { Label = Text; }));
    const TScopedSeam Quick(DecoderWait, TDecoderWaitRoutine([](int) { QCoreApplication::processEvents(); }));
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());

    TestTransponders(QLatin1Char('Q'));
    ASSERT_TRUE(TransponderForm);
    ASSERT_TRUE(TransponderThreadRunning());
    TransponderForm->StopTimer();

    const qsizetype Asked = Dialogs.Requests().size();
    ChangeCurrentPreferences(2, false);
    ASSERT_EQ(Dialogs.Requests().size(), Asked + 1);
    EXPECT_EQ(Dialogs.Requests().last().Kind, TDialogKind::Error);
    EXPECT_EQ(Dialogs.Requests().last().Text, QStringLiteral("This command requires the transponder test to be NOT running."));
    EXPECT_EQ(CurrentPreferenceNumber, 1);
    EXPECT_EQ(P().RaceInputMethod, QChar(u'N'));
    EXPECT_NE(OpenTransponderTest(), nullptr);

    auto* Close = TransponderForm->findChild<QPushButton*>(QStringLiteral("OkButton"));
    ASSERT_NE(Close, nullptr);
    QTest::mouseClick(Close, Qt::LeftButton);
    EXPECT_EQ(OpenTransponderTest(), nullptr);
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_CLOSED);
    EXPECT_FALSE(TransponderThreadRunning());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TransponderForm);

    ChangeCurrentPreferences(2, false);
    EXPECT_EQ(CurrentPreferenceNumber, 2);
    EXPECT_EQ(P().RaceInputMethod, QChar(u'K'));
    EXPECT_EQ(ActiveInputMethod, QChar(u'K'));
    EXPECT_EQ(Label, QStringLiteral("Keyboard"));
    for (const QString& Text : Dialogs.Texts())
        EXPECT_FALSE(Text.contains(QStringLiteral("Last chance check"))) << Text.toStdString();
    // The set file in force is the keyboard one, as stored.
    TPreferences Stored;
    Stored.LoadFromDisk(2, false);
    EXPECT_EQ(Stored.RaceInputMethod, QChar(u'K'));
}

// The quick test due after a race falls due while the user has the normal test open: no error
// about a command he never gave, and his test stays as it is.
TEST_F(TransponderTestTest, AQuickTestDueOnItsOwnStandsBackForTheOpenNormalTest)
{
    ConnectDecoder();
    TTransponderTestSession& Session = Open(u'A');
    const qsizetype Asked = Dialogs.Requests().size();
    StartQuickTestOnItsOwn();
    EXPECT_EQ(Dialogs.Requests().size(), Asked);
    EXPECT_EQ(OpenTransponderTest(), &Session);
    EXPECT_EQ(Session.Option, QChar(TRANSPONDER_TEST_NORMAL));
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_NORMAL_OPEN);
    ASSERT_TRUE(TransponderForm);
    EXPECT_EQ(TransponderForm->objectName(), TransponderTestFormName);

    // Asked for by the user, the quick test is still refused with the reason.
    TestTransponders(u'Q');
    ASSERT_EQ(Dialogs.Requests().size(), Asked + 1);
    EXPECT_TRUE(Dialogs.Requests().last().Text.contains(QStringLiteral("Cannot open Quick Transponder Test, normal test is open")));
}

// The user's normal test sets its link up with the events running; the clock's quick test falls
// due right then: it stands back, and the normal test opens with no error on the way.
TEST_F(TransponderTestTest, AQuickTestDueWhileTheNormalTestOpensStandsBack)
{
    ConnectDecoder();
    const qsizetype Asked = Dialogs.Requests().size();
    int Due = 0;
    {
        TScopedSeam Clock(DecoderWait, TDecoderWaitRoutine([&Due](int) {
                              if (Due++ == 0)
                                  StartQuickTestOnItsOwn();
                              QCoreApplication::processEvents();
                          }));
        TestTransponders(u'A');
    }
    EXPECT_GT(Due, 0);
    // The link's own wait boxes come and go; nothing else is shown.
    for (const TDialogRequest& Request : Dialogs.Requests().mid(Asked))
        if (Request.Kind != TDialogKind::Lock)
            ADD_FAILURE() << "unexpected box: " << Request.Text.toStdString();
    ASSERT_NE(OpenTransponderTest(), nullptr);
    EXPECT_EQ(OpenTransponderTest()->Option, QChar(TRANSPONDER_TEST_NORMAL));
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_NORMAL_OPEN);
    ASSERT_TRUE(TransponderForm);
    EXPECT_EQ(TransponderForm->objectName(), TransponderTestFormName);
    EXPECT_TRUE(TransponderThreadRunning());

    // Once the normal test is closed, a quick test due opens as before.
    TransponderTestOkClick();
    ASSERT_EQ(OpenTransponderTest(), nullptr);
    StartQuickTestOnItsOwn();
    ASSERT_NE(OpenTransponderTest(), nullptr);
    EXPECT_EQ(OpenTransponderTest()->Option, QChar(TRANSPONDER_TEST_QUICK));
}
