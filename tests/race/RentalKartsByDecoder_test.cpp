// A go-kart rental session timed by a network decoder on 127.0.0.1 (RC3/RC4Hybrid): karts added
// with "New Kart" while it runs, their passings cut by the real reader thread.
#include "decoder/BinaryProtocol.h"
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvSeam.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "race/RaceCommands.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"

#include "LoopbackDecoderRace.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int32_t KartDecoderNumber = 4401;

class RentalKartsByDecoderTest : public TLoopbackDecoderRaceTest {
protected:
    void SetUp() override
    {
        TLoopbackDecoderRaceTest::SetUp();
        LivePreferences->OptionsGoKartRental = true;
        LivePreferences->PracticeSearchEntries = false;
        LivePreferences->PracticeSearchDatabase = false;
        LinkLoopbackDecoder(KartDecoderNumber, DecoderZero, 10);
        ASSERT_FALSE(HasFatalFailure());
        FStatus.emplace(StatusBarMessageRoutine, [this](const QString& Text, const QString&) { Status << Text; });
    }
    void TearDown() override
    {
        FStatus.reset();
        TLoopbackDecoderRaceTest::TearDown();
    }
    // The rental session opened, its screen's own timer kept out: the test runs every tick.
    void OpenSession()
    {
        RunRaceInitLoad();
        RunRaceStart(QLatin1Char('P'), 0);
        ASSERT_TRUE(RunRaceForm);
        RunRaceForm->findChild<QTimer*>(QStringLiteral("RunRaceTimer"))->blockSignals(true);
        FinishStartOnTheDecodersAnswers();
        MinimumLapTime = 0;
    }
    // "New Kart" on the race screen, its dialog filled with Name, Minutes and Kart.
    static int NewKart(const QString& Name, const QString& Minutes, const QString& Kart)
    {
        const int Before = CurrentRunRace->Drivers[0]->Name.GetLength();
        const TScopedSeam<TNewKartDialogRoutine> Typed(NewKartDialog, [&](TNewKartInput& Input) {
            Input = {Name, Minutes, Kart};
            return true;
        });
        RunRaceForm->NewKartToolButtonClick();
        for (int Car = 1; Car <= std::max(Before, CurrentRunRace->Drivers[0]->Name.GetLength()); ++Car)
            if (CurrentRunRace->Drivers[0]->Name.GetValue(Car) == Name)
                return Car;
        return 0;
    }
    // Transponder Number crosses the line at Ms of the session; the screen takes it on its tick.
    void Crosses(uint32_t Number, int64_t Ms)
    {
        AdvanceClockForTest(std::max<int64_t>(0, Ms + 20 - CurrentRunRace->RaceElap));
        Decoder->Send(PassingFrame(KartDecoderNumber, Number, DecoderZero + uint64_t(Ms) * 1000, ++FSequence));
        ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
        for (int i = 0; i < 100 && CheckCriticalBuffer(RaceReadIndex); ++i) {
            AdvanceClockForTest(50);
            RunRaceForm->RunRaceTimerTimer();
            QCoreApplication::processEvents();
        }
    }

    static constexpr uint64_t DecoderZero = 1'528'000'000'000'000;
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(10, 0))};
    QStringList Status;

private:
    uint32_t FSequence = 0;
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatus;
};

TEST_F(RentalKartsByDecoderTest, ARentalKartIsTimedWhateverItsCheckDigit)
{
    OpenSession();
    ASSERT_FALSE(HasFatalFailure());
    // Ten karts whose MyLaps numbers end in each check digit; the decoder's passings carry none.
    int KartCar[10] = {};
    for (int Digit = 0; Digit <= 9; ++Digit) {
        KartCar[Digit] = NewKart(QStringLiteral("Pat %1").arg(Digit), QStringLiteral("3"),
                                 QStringLiteral("000400%1-%1").arg(Digit));
        ASSERT_GT(KartCar[Digit], 0) << Digit;
    }
    for (int Digit = 0; Digit <= 9; ++Digit)
        Crosses(4000 + Digit, 5000 + Digit * 100);
    // The session is past its decoder check before the next crossings.
    AdvanceClockForTest(20000 - CurrentRunRace->RaceElap);
    RunRaceForm->RunRaceTimerTimer();
    for (int Digit = 0; Digit <= 9; ++Digit)
        Crosses(4000 + Digit, 38000 + Digit * 150);
    const TResizeRunRaceDriver& Karts = *CurrentRunRace->Drivers[0];
    for (int Digit = 0; Digit <= 9; ++Digit) {
        const int Car = KartCar[Digit];
        EXPECT_EQ(Karts.LapsDone.GetValue(Car), RaceRun.LapsStart + 2) << Digit;
        EXPECT_EQ(Karts.RaceTimes.GetValue(Car, RaceRun.LapsStart + 2), 38000 + Digit * 150) << Digit;
    }
    for (const QString& Line : Status)
        EXPECT_FALSE(Line.contains(QStringLiteral("Go Kart not found"))) << Line.toStdString();
}

}  // namespace
