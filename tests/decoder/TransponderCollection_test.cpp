// Transponder numbers collected from the loop: passings from a fake network decoder on 127.0.0.1
// read by the real reader thread while the collection dialog waits; the test presses its button.
#include "TransponderTestFixture.h"

#include "decoder/TransponderCollection.h"
#include "decoder/TransponderCollectionDialog.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvModalResult.h"
#include "progression/SetupWindows.h"
#include "support/ManagedDisplay.h"

#include <QPushButton>
#include <QTimer>

#include <optional>

class TransponderCollectionTest : public TTransponderTestFixture {
protected:
    void TearDown() override
    {
        FWait.reset();
        TTransponderTestFixture::TearDown();
    }

    // Every wait of the link runs the events briefly; once the collection reads, Frames (Count
    // records) are sent; when Close, the button is pressed once they were all taken.
    void CollectWhileSending(TPreferences& Settings, QChar Mode, const QByteArray& Frames, int Count, bool Close)
    {
        bool Sent = false;
        TCriticalReadIndex Target = 0;
        int RoundsAfter = 0;
        FWait.emplace(DecoderWait, TDecoderWaitRoutine([&](int) {
                          QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                          QThread::msleep(1);
                          if (!TransponderThreadRunning() || !OpenCollectionDialogForm())
                              return;
                          ++Rounds;
                          if (!Sent) {
                              Sent = true;
                              Target = CriticalBufferWriteCount() + Count;
                              Decoder->Send(Frames);
                              return;
                          }
                          // One record a round: a few rounds more than there are records.
                          if (Close && CriticalBufferWriteCount() >= Target && ++RoundsAfter > Count + 5)
                              OpenCollectionDialogForm()->OKButton->click();
                          ASSERT_LT(Rounds, 5000) << "the collection never ended";
                      }));
        CollectAMBrcNumbers(Settings, Mode);
        FWait.reset();
    }

    // The setup screen open with the second driver of the first race selected.
    static TSetupWindowsState SecondDriverSelected()
    {
        TSetupWindowsState State;
        State.SetupMeetingsOpen = true;
        State.SelectedRaceRow = 1;
        State.SelectedSlot = 2;
        return State;
    }

    int Rounds = 0;

private:
    std::optional<TScopedSeam<TDecoderWaitRoutine>> FWait;
};

TEST_F(TransponderCollectionTest, RefusalsLeaveEverythingAsItWas)
{
    const struct {
        const char* Name;
        QChar Method;
        TRaceRunningState Running;
        uint8_t Test;
        const char* Text;
    } Cases[] = {
        {"old serial decoder", u'S', RUNNING_NOTHING, 0, "\"AMBrc\" is not selected as the transponder method"},
        {"keyed-in laps", u'K', RUNNING_NOTHING, 0, "\"AMBrc\" is not selected as the transponder method"},
        {"race open", u'N', RUNNING_RACE, 0, "race screen is open"},
        {"open practice", u'N', RUNNING_OPEN_PRACTICE, 0, "practice screen is open"},
        {"controlled practice", u'A', RUNNING_CONTROLLED_PRACTICE, 0, "practice screen is open"},
        {"quick test open", u'4', RUNNING_NOTHING, TRANSPONDER_TEST_QUICK_OPEN, "transponder test is open"},
    };
    TRecordedCalls Recorded;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ActiveInputMethod = Case.Method;
        RaceRunningState = Case.Running;
        TransponderTestState = Case.Test;
        const qsizetype Asked = Dialogs.Requests().size();
        CollectAMBrcNumbers(P(), COLLECT_DRIVER);
        ASSERT_EQ(Dialogs.Requests().size(), Asked + 1);
        EXPECT_EQ(Dialogs.Requests().last().Kind, TDialogKind::Error);
        EXPECT_EQ(Dialogs.Requests().last().Text, CollectRefusal + QString::fromLatin1(Case.Text));
        EXPECT_EQ(OpenCollectionDialogForm(), nullptr);
    }
    EXPECT_TRUE(Recorded.Routines().isEmpty());
    RaceRunningState = RUNNING_NOTHING;
    TransponderTestState = TRANSPONDER_TEST_CLOSED;
}

TEST_F(TransponderCollectionTest, AClubSetIsFilledByLastDigit)
{
    ConnectDecoder();
    TPreferences Edited;
    P().CopyTo(Edited);
    QByteArray Frames;
    uint32_t Sequence = 0;
    // Numbers ending in 1 to 9 and 0, a status record, then a second one ending in 5.
    const QList<uint32_t> Numbers = {1000001, 1000002, 1000003, 1000004, 1000005, 1000006,
                                     1000007, 1000008, 1000009, 1000010, 2000005};
    for (int i = 0; i < Numbers.size(); ++i) {
        Frames += PassingFrame(DecoderNumber, Numbers[i], 1'000'000, ++Sequence);
        if (i == 4)
            Frames += StatusFrame(DecoderNumber);
    }
    TRecordedCalls Recorded;
    CollectWhileSending(Edited, COLLECT_CLUB_SET, Frames, int(Numbers.size()) + 1, true);
    const QList<int32_t> Expected = {1000001, 1000002, 1000003, 1000004, 2000005, 1000006, 1000007, 1000008, 1000009, 1000010};
    for (int Position = 1; Position <= 10; ++Position) {
        SCOPED_TRACE(Position);
        EXPECT_EQ(Edited.AMBrcNumbers.GetValue(1, Position), Expected[Position - 1]);
        EXPECT_EQ(P().AMBrcNumbers.GetValue(1, Position), 0);   // only the record being edited
    }
    EXPECT_EQ(Recorded.Count(QStringLiteral("ShowCollectedClubNumber")), 11);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("ShowCollectedClubNumber")).last(), QStringList({"1", "5"}));
    EXPECT_EQ(OpenCollectionDialogForm(), nullptr);
    EXPECT_FALSE(TransponderThreadRunning());
}

TEST_F(TransponderCollectionTest, ADriverTakesTheFirstNumberAndTheDialogCloses)
{
    ConnectDecoder();
    const TScopedSeam<TSetupWindowsRoutine> Windows{SetupWindowsRoutine, SecondDriverSelected};
    const QByteArray Frames = StatusFrame(DecoderNumber) + PassingFrame(DecoderNumber, 7000001, 1'000'000, 1)
                              + PassingFrame(DecoderNumber, 7000002, 2'000'000, 2);
    CollectWhileSending(P(), COLLECT_DRIVER, Frames, 3, false);
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 2), 7000001);
    EXPECT_EQ(RaceEntries->AMBrcCarId.GetValue(1, 2), 0);
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 1), Alice);
    EXPECT_EQ(OpenCollectionDialogForm(), nullptr);
    EXPECT_FALSE(TransponderThreadRunning());
}

TEST_F(TransponderCollectionTest, TheDialogSaysWhatIsCollected)
{
    EXPECT_EQ(CollectionText(COLLECT_DRIVER, 0), QStringLiteral("Waiting for AMBrc data..."));
    const QString Club = CollectionText(COLLECT_CLUB_SET, 3);
    EXPECT_TRUE(Club.startsWith(QStringLiteral("This collects MyLaps 7 digit numbers for this current \"set\", number 3")));
    EXPECT_TRUE(Club.contains(QStringLiteral("{rNote}r this command uses the last of the 7 digits")));
    EXPECT_TRUE(Club.endsWith(QStringLiteral("Click below when finished")));
    const struct {
        int32_t Number;
        int Position;
    } Cases[] = {{1234561, 1}, {1234569, 9}, {1234560, 10}, {7, 7}};
    for (const auto& Case : Cases)
        EXPECT_EQ(CollectedClubPosition(Case.Number), Case.Position) << Case.Number;
}

// The quick test falls due (the main window's clock opens it) while a driver's number is being
// collected: it is put off, not opened over the collection's dialog; once the collection has
// ended it opens on a running link and reads the passings that follow.
TEST_F(TransponderCollectionTest, AQuickTestFallingDueDuringACollectionOpensAfterItAndReads)
{
    ConnectDecoder();
    const TScopedSeam<TSetupWindowsRoutine> Windows{SetupWindowsRoutine, SecondDriverSelected};
    bool FellDue = false;
    bool OpenedDuringCollection = false;
    {
        TScopedSeam Wait(DecoderWait, TDecoderWaitRoutine([&](int) {
                             QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                             QThread::msleep(1);
                             if (!TransponderThreadRunning() || !OpenCollectionDialogForm())
                                 return;
                             ASSERT_LT(++Rounds, 5000) << "the collection never ended";
                             if (!FellDue) {
                                 FellDue = true;
                                 EXPECT_TRUE(TransponderCollectionRunning());
                                 TestTransponders(QLatin1Char('Q'));
                                 OpenedDuringCollection = OpenTransponderTest() != nullptr || TransponderForm;
                                 Decoder->Send(PassingFrame(DecoderNumber, 7000001, 1'000'000, 1));
                             }
                         }));
        CollectAMBrcNumbers(P(), COLLECT_DRIVER);
    }
    EXPECT_TRUE(FellDue);
    EXPECT_FALSE(OpenedDuringCollection);
    EXPECT_FALSE(TransponderCollectionRunning());
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 2), 7000001);
    EXPECT_EQ(OpenCollectionDialogForm(), nullptr);

    // The test opened after the collection, on a link started for it.
    ASSERT_NE(OpenTransponderTest(), nullptr);
    EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_QUICK_OPEN);
    ASSERT_TRUE(TransponderForm);
    EXPECT_TRUE(TransponderForm->isVisible());
    EXPECT_TRUE(TransponderThreadRunning());
    TransponderForm->StopTimer();
    SendPassings({Alice}, StatusFrame(DecoderNumber), 1);
    CheckAll();
    const TTransponderTestSession& Test = *OpenTransponderTest();
    const int Row = TestGridRows.value({1, 1});
    ASSERT_GT(Row, 0);
    EXPECT_EQ(Test.Grid[Row][2], CheckedText);
    EXPECT_EQ(Test.DecoderStatusText, DecoderConnectedText);
}

// How the operator ends a collection, as a desktop shows it: OK clicked, Return pressed on it, or
// the title bar's close box clicked, each through the window system while the collection waits in
// the link's own wait (no wait of the test's own). Both kinds of collection.
enum class TCollectionEnd { OkClicked, ReturnPressed, CloseBox };

struct TCollectionEndCase {
    const char* Name;
    char16_t Mode;
    TCollectionEnd How;
};

class TransponderCollectionEndTest : public TransponderCollectionTest,
                                     public ::testing::WithParamInterface<TCollectionEndCase> { };

TEST_P(TransponderCollectionEndTest, TheOperatorEndsTheCollection)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick());
    const TCollectionEndCase& Case = GetParam();
    ConnectDecoder();
    std::optional<TScopedSeam<TSetupWindowsRoutine>> Windows;
    if (Case.Mode == COLLECT_DRIVER)
        Windows.emplace(SetupWindowsRoutine, SecondDriverSelected);
    TPreferences Edited;
    P().CopyTo(Edited);

    // Once the dialog is up, active and reading the loop, the operator ends it, once.
    bool Acted = false;
    QTimer Operator;
    QObject::connect(&Operator, &QTimer::timeout, &Operator, [&] {
        TCustomDialogForm* Dialog = OpenCollectionDialogForm();
        if (Acted || Dialog == nullptr || !TransponderThreadRunning()
            || ActiveWindowOnThisDisplay() != ManagedIdOf(Dialog))
            return;
        if (!SettledFrameOf(Dialog).isValid())
            return;
        Acted = true;
        switch (Case.How) {
        case TCollectionEnd::OkClicked:
            ClickOnThisDisplay(Dialog->OKButton->mapToGlobal(Dialog->OKButton->rect().center()));
            break;
        case TCollectionEnd::ReturnPressed:
            PressKeysOnThisDisplay(QStringLiteral("Return"));
            break;
        case TCollectionEnd::CloseBox:
            ClickOnThisDisplay(CloseBoxOf(Dialog));
            break;
        }
    });
    Operator.start(50);
    // Against a collection that never ends: the operator's hand is taken away after a minute.
    bool Forced = false;
    QTimer::singleShot(60000, &Operator, [&Forced] {
        if (TCustomDialogForm* Dialog = OpenCollectionDialogForm()) {
            Forced = true;
            Dialog->SetModalResult(mrOk);
        }
    });

    CollectAMBrcNumbers(Edited, QChar(Case.Mode));
    EXPECT_TRUE(Acted) << "the dialog never came up reading the loop";
    EXPECT_FALSE(Forced) << "the collection did not end";
    EXPECT_EQ(OpenCollectionDialogForm(), nullptr);
    EXPECT_FALSE(TransponderCollectionRunning());
    EXPECT_FALSE(TransponderThreadRunning());
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 2), Carl) << "nothing was collected";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TransponderCollectionEndTest,
    ::testing::Values(TCollectionEndCase{"DriverByOk", COLLECT_DRIVER, TCollectionEnd::OkClicked},
                      TCollectionEndCase{"DriverByReturn", COLLECT_DRIVER, TCollectionEnd::ReturnPressed},
                      TCollectionEndCase{"DriverByCloseBox", COLLECT_DRIVER, TCollectionEnd::CloseBox},
                      TCollectionEndCase{"ClubSetByOk", COLLECT_CLUB_SET, TCollectionEnd::OkClicked},
                      TCollectionEndCase{"ClubSetByReturn", COLLECT_CLUB_SET, TCollectionEnd::ReturnPressed},
                      TCollectionEndCase{"ClubSetByCloseBox", COLLECT_CLUB_SET, TCollectionEnd::CloseBox}),
    [](const ::testing::TestParamInfo<TCollectionEndCase>& Info) { return std::string(Info.param.Name); });
