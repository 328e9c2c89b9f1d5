// The notices the race's tick raises stand open while the race goes on: the real race window's
// own timer keeps taking the decoder's passings and redrawing the grid under the box.

#include "RaceScreenTest.h"
#include "RunRaceFormTestAccess.h"

#include "decoder/PassingBuffer.h"
#include "decoder/SerialProtocols.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvStringGrid.h"
#include "model/RaceCodes.h"
#include "race/RaceSession.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceTick.h"
#include "race/RunRaceForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

class RaceNoticesTest : public TRaceRunTest {
protected:
    static constexpr int32_t FirstTransponder = 6500000;

    // A serial decoder's race of ten laps on the real window, its clock running.
    void StartOnTheWindow()
    {
        LeaveTheRaceToTheTest();
        RunRaceInitLoad();
        RunRaceStart(QChar(SESSION_RACE), 0);
        ASSERT_TRUE(RunRaceForm);
        ASSERT_EQ(RaceView(), static_cast<TRaceView*>(RunRaceForm.data()));
        SetRaceLength(10, 0);
        RacePreferences->RaceInputMethod = QChar(INPUT_AMBRC_SERIAL);
        RacePreferences->TransponderHitsMin = 0;
        for (int Car = 1; Car <= 6; ++Car)
            Cars().AMBrc.SetValue(Car, FirstTransponder + Car);
        RaceClockStarted = true;
        RaceRun.TimerCheckDone = true;
        RaceReadIndex = CriticalBufferWriteCount();
    }
    // Car crossing the loop at race time Ms, as the decoder's reader puts it in the ring.
    static void Crosses(int Car, int32_t Ms)
    {
        TCriticalDataType Passing;
        Passing.Data = FirstTransponder + Car;
        Passing.Time = Ms;
        Passing.Hits = 10;
        AddToCriticalBuffer(Passing);
    }
    // The notice box standing open with Text, or null.
    static TCustomDialogForm* OpenNotice(const QString& Text)
    {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            auto* Box = qobject_cast<TCustomDialogForm*>(Window);
            if (Box == nullptr || !Box->isVisible())
                continue;
            if (Box->HeaderRichEdit->toPlainText().simplified() == QString(Text).simplified())
                return Box;
        }
        return nullptr;
    }
    QString LapsShown(int Car) const
    {
        TtvStringGrid* Grid = TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceStringGrid();
        return Grid->Cells(5, 2 * std::abs(Cars().RacePosition.GetValue(Car)) - 1).trimmed();
    }
};

TEST_F(RaceNoticesTest, TheTicksNoticeStandsOpenWhileTheWindowCountsPassings)
{
    // The notice is put up as the program puts it up, a box of its own on the screen.
    const TScopedSeam<TDialogResponder> ShownForReal(DialogResponder, [](const TDialogRequest& Request) {
        return Request.Kind == TDialogKind::Display ? TDialogAnswer::ShowTheDialog() : TDialogAnswer::Yes();
    });
    StartOnTheWindow();
    ASSERT_TRUE(TRunRaceFormTestAccess(RunRaceForm.data()).RunRaceTimer()->isActive());
    Crosses(1, 1000);
    Crosses(2, 1200);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Cars().LapsDone.GetValue(2) > RaceRun.LapsStart; }, 30000));

    // The decoder lost messages: the tick tells the operator, and the window's timer runs on.
    const QString Text = LostDecoderMessagesText(7, 22);
    ReportLostDecoderMessages(7, 22);
    ASSERT_TRUE(QTest::qWaitFor([&Text] { return OpenNotice(Text) != nullptr; }, 30000));
    const int Laps1 = Cars().LapsDone.GetValue(1);
    const int Laps2 = Cars().LapsDone.GetValue(2);
    Crosses(1, 21000);
    Crosses(2, 21500);
    Crosses(1, 41000);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Cars().LapsDone.GetValue(1) == Laps1 + 2 && Cars().LapsDone.GetValue(2) == Laps2 + 1; }, 30000));
    // The grid shows the laps while the box still stands.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LapsShown(1) == QString::number(Laps1 + 2); }, 30000))
        << LapsShown(1).toStdString();
    EXPECT_EQ(LapsShown(2), QString::number(Laps2 + 1));
    TCustomDialogForm* Box = OpenNotice(Text);
    ASSERT_NE(Box, nullptr);
    EXPECT_FALSE(Box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Read and closed with its OK; the race is still on.
    QTest::mouseClick(Box->OKButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&Text] { return OpenNotice(Text) == nullptr; }, 30000));
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);
}

} // namespace
