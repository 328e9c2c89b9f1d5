/*
 * Builds the text frames of a scoreboard and writes them to a serial port. UpdateRIDE, called with
 * the number of cars, lets RIDEShowsRace choose between the race view and the grid view, builds
 * that frame from the global race tables and sends it; a failed write is reported as an event and
 * the frame is not repeated. SetupRIDE has to open the port before a frame can go out, and
 * ShutdownRIDE destroys it. RIDETestRunning and the time of the last frame are shared by the
 * set-up, the hardware test and the tick.
 */
#include "race/RideScoreboard.h"

#include "decoder/DecoderState.h"
#include "kit/tvClock.h"
#include "kit/tvCodePage.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/NextRaceGrid.h"
#include "race/Countdown.h"
#include "race/RaceView.h"
#include "setup/RunningOrder.h"

#include <QSerialPort>
#include <QStringList>
#include <algorithm>
#include <memory>

bool RIDETestRunning = false;
TSeam<TRIDEWatcherRoutine> RIDEWatcher;

namespace {

const QString RideScoreboardLogName = QStringLiteral("RIDE");

// The trace log keeps its lines as operators know them; a watcher gets the event itself.
void TellRIDEEvent(TRIDEEvent Event, const QString& Text)
{
    QString Line;
    switch (Event) {
    case TRIDEEvent::OpenFailed: Line = QStringLiteral("open failed: "); break;
    case TRIDEEvent::SetUp: Line = QStringLiteral("writing initial string to RIDE"); break;
    case TRIDEEvent::Update: Line = QStringLiteral("updating RIDE: "); break;
    case TRIDEEvent::WriteFailed: Line = QStringLiteral("=== ERROR error writing"); break;
    case TRIDEEvent::HeldByTest: Line = QStringLiteral("test running"); break;
    }
    LogText(RideScoreboardLogName, Line + Text);
    RIDEWatcher.Use([&](const TRIDEWatcherRoutine& Watcher) {
        if (Watcher)
            Watcher(Event, Text);
    });
}

// The board shows no more than this many places and improvers.
constexpr int BoardPlaces = 10;
// Cars of the race screen searched for places and improvers.
constexpr int SearchedCars = 19;
constexpr int32_t FrameSpacingMs = 500;
// A countdown at or below this is shown as none in the grid view.
constexpr int32_t CountdownShownAboveMs = 1000;
const QString NoCarsText = QStringLiteral("0,0,0");

// The scoreboard's port; it exists only between set-up and shut-down.
std::unique_ptr<QSerialPort> ComPortForRIDE;
// Time of day (ms) of the last frame sent.
int32_t RIDELastSent = 0;

int32_t TimeOfDayMs() { return NowTime().msecsSinceStartOfDay(); }

// The serial device that port number Port names in Settings.ini; none for another number.
QString RIDEDevice(int Port)
{
    // Port counts from 1, the list from 0: port 3 takes the entry at index 2.
    if (Port >= 1 && Port <= int(TransponderSerialDevices.size()))
        return TransponderSerialDevices[Port - 1];
    return QString();
}

// False when the frame could not be written: the port is closed, failed or gone.
bool WriteToRIDE(const QString& Frame)
{
    if (!ComPortForRIDE || !ComPortForRIDE->isOpen())
        return false;
    const QByteArray Bytes = TextToAnsi(Frame);
    // The port buffers what it is given, so the byte count alone does not show a fault on the
    // line; the error is read after the flush as well.
    const bool Written = ComPortForRIDE->write(Bytes) == Bytes.size();
    ComPortForRIDE->flush();
    const bool Failed = ComPortForRIDE->error() != QSerialPort::NoError;
    // Cleared, or one old fault would make every later frame count as failed.
    ComPortForRIDE->clearError();
    return Written && !Failed;
}

void SendToRIDE(const QString& Frame)
{
    if (!WriteToRIDE(Frame))
        TellRIDEEvent(TRIDEEvent::WriteFailed, QString());
}

// Minutes and seconds of Ms, two fields.
QString MinutesAndSeconds(int64_t Ms)
{
    // The seconds are not padded: 184000 ms gives 3:4. A negative time gives 0:0.
    const int64_t Seconds = std::max<int64_t>(Ms, 0) / 1000;
    return QString::number(Seconds / 60) + QLatin1Char(':') + QString::number(Seconds % 60);
}

int32_t StoredRound() { return OverallRaces->RoundNo.GetValue(OverallRaceNumber); }

QString RaceInRound() { return QString::number(OverallToRaceNumberInRound(OverallRaceNumber, true)); }

QString JoinedOrNone(const QStringList& Cars) { return Cars.isEmpty() ? NoCarsText : Cars.join(QLatin1Char(',')); }

} // namespace

QString RIDESetupFrame() { return QStringLiteral("[0:0:0:0:1,3,5,7,9,11,13,15,17,19,:0:0]"); }

// The fields stand in the order RIDERaceFrame uses: round 1, race 2, 3 minutes, 4 seconds,
// positions 1,2,3, 10 laps, improvers 1,2,3.
QString RIDETestFrame() { return QStringLiteral("[1:2:3:4:1,2,3:10:1,2,3:]"); }

bool RIDEShowsRace(int32_t RemainingMs)
{
    if (RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_RACE_FINISHED)
        return true;
    const int SwapSeconds = LivePreferences ? LivePreferences->RIDESwapToGridSeconds : 0;
    // Compared in whole seconds. With a swap time of 30, a countdown of 30999 ms still shows the
    // race and one of 29999 ms shows the grid. A swap time of 0 turns this off, and the grid comes
    // as soon as the race is neither running nor finished.
    if (SwapSeconds != 0 && RemainingMs != NoCountdown && RemainingMs / 1000 >= SwapSeconds) {
        LogText(RideScoreboardLogName, QStringLiteral("set to race due to countdown time"));
        return true;
    }
    return false;
}

QString RIDERaceFrame(int MaximumCars, int32_t RemainingMs)
{
    LogText(RideScoreboardLogName, QStringLiteral("running or displaying race"));
    // More cars are searched than places shown, so car 15 lying third still gets on the board.
    const int Searched = std::clamp(MaximumCars, 0, SearchedCars);
    const int Places = std::clamp(MaximumCars, 0, BoardPlaces);
    QStringList Positions, Improvers;
    int LeaderLaps = 0;
    if (CurrentRunRace != nullptr) {
        const TResizeRunRaceDriver& D = *CurrentRunRace->Drivers[0];
        for (int Car = 1; Car <= Searched; ++Car)
            LogText(RideScoreboardLogName, QString::number(Car) + QLatin1Char(',') + QString::number(D.RacePosition.GetValue(Car)));
        // Going through the places first puts the cars in race order. A place nobody holds is left
        // out and two cars with the same place are both listed, so an entry's index need not be
        // its place.
        for (int Place = 1; Place <= Places; ++Place)
            for (int Car = 1; Car <= Searched; ++Car)
                if (D.RacePosition.GetValue(Car) == Place) {
                    Positions << QString::number(Car);
                    if (Place == 1)
                        LeaderLaps = D.LapsDone.GetValue(Car);
                }
        for (int Car = 1; Car <= Searched && Improvers.size() < BoardPlaces; ++Car)
            if (D.Improving.GetValue(Car) != 0)
                Improvers << QString::number(Car);
    }

    int32_t Round = StoredRound();
    // Rounds after the heats count from 1 again: with 4 heat rounds, stored round 6 is shown as 2.
    if (Round > NumberOfHeatRounds)
        Round -= NumberOfHeatRounds;
    int64_t ShownMs = 0;
    // A running race shows its elapsed time, otherwise the countdown is shown, and 0:0 when there
    // is none.
    if (RaceRunningState == RUNNING_RACE)
        ShownMs = CurrentRunRace != nullptr ? CurrentRunRace->RaceElap : 0;
    else if (RemainingMs != NoCountdown)
        ShownMs = RemainingMs;
    return QLatin1Char('[') + QString::number(Round) + QLatin1Char(':') + RaceInRound() + QLatin1Char(':')
           + MinutesAndSeconds(ShownMs) + QLatin1Char(':') + JoinedOrNone(Positions) + QLatin1Char(':')
           + QString::number(LeaderLaps) + QLatin1Char(':') + JoinedOrNone(Improvers) + QStringLiteral(":]");
}

QString RIDEGridFrame(int MaximumCars, int32_t RemainingMs)
{
    LogText(RideScoreboardLogName, QStringLiteral("not running or displaying race"));
    const int Places = std::clamp(MaximumCars, 0, BoardPlaces);
    // Per place the first slot that holds it; slots beyond the board's places show as none.
    QList<int> SlotAt(Places + 1, 0);
    for (int Slot = 1; Slot <= MaximumCars; ++Slot) {
        const int Place = NextRaceGridPlace(Slot);
        // The -1 marks the place as taken, so no later slot can claim it; it goes out as 0 below.
        if (Place >= 1 && Place <= Places && SlotAt[Place] == 0)
            SlotAt[Place] = Slot <= Places ? Slot : -1;
    }
    QStringList Grid;
    for (int Place = 1; Place <= Places; ++Place)
        Grid << QString::number(std::max(SlotAt[Place], 0));

    const bool StopWatch = LivePreferences && LivePreferences->UseCountdownasStopWatch;
    // At 1000 ms or less the time reads 0:0; 1001 ms still reads 0:1.
    const bool NoTime = RemainingMs == NoCountdown || RemainingMs <= CountdownShownAboveMs
                        || CountdownStatus != COUNTDOWN_ACTIVE || StopWatch;
    // The same fields as the race frame, with the laps and the improvers left empty.
    return QLatin1Char('[') + QString::number(StoredRound()) + QLatin1Char(':') + RaceInRound() + QLatin1Char(':')
           + (NoTime ? QStringLiteral("0:0") : MinutesAndSeconds(RemainingMs)) + QLatin1Char(':')
           + Grid.join(QLatin1Char(',')) + QStringLiteral("::") + QStringLiteral(":]");
}

void SetupRIDE()
{
    if (!LivePreferences || !LivePreferences->RIDEScoreboardUse)
        return;
    if (!ComPortForRIDE)
        ComPortForRIDE = std::make_unique<QSerialPort>();
    // open fails on a port that is already open, so a second set-up closes it first.
    ComPortForRIDE->close();
    ComPortForRIDE->setPortName(RIDEDevice(LivePreferences->RIDEScoreboardAtComPort));
    ComPortForRIDE->setBaudRate(QSerialPort::Baud9600);
    ComPortForRIDE->setDataBits(QSerialPort::Data8);
    ComPortForRIDE->setParity(QSerialPort::NoParity);
    ComPortForRIDE->setStopBits(QSerialPort::TwoStop);
    ComPortForRIDE->setFlowControl(QSerialPort::NoFlowControl);
    // After a failure the port object stays but is not open, so each later frame is reported as
    // WriteFailed until a set-up succeeds.
    if (!ComPortForRIDE->open(QIODevice::WriteOnly)) {
        TellRIDEEvent(TRIDEEvent::OpenFailed, ComPortForRIDE->errorString());
        RaceOperator().ShowError(QStringLiteral("Unable to open serial port for RIDE Scoreboard"));
        return;
    }
    TellRIDEEvent(TRIDEEvent::SetUp, QString());
    SendToRIDE(RIDESetupFrame());
    RIDELastSent = TimeOfDayMs();
    RIDETestRunning = false;
}

void ShutdownRIDE()
{
    if (ComPortForRIDE)
        ComPortForRIDE->close();
    ComPortForRIDE.reset();
}

void TestRIDE()
{
    ShutdownRIDE();
    SetupRIDE();
    // Set after SetupRIDE, which clears the flag when it succeeds.
    RIDETestRunning = true;
    // Makes the first frame after the test due at once.
    RIDELastSent = 0;
    if (!WriteToRIDE(RIDETestFrame())) {
        // The flag stays: the board is left alone until it is set up again.
        TellRIDEEvent(TRIDEEvent::WriteFailed, QString());
        return;
    }
    DisplayDialog(0, QStringLiteral("Data sent to RIDE for:\r\nRound 1 Race 2\r\nTime of 3 mins and 4 secs\r\n"
                                    "Positions 1,2,3\r\nBest laps 10\r\nImprovers 1,2,3"));
    RIDETestRunning = false;
}

void UpdateRIDE(int MaximumCars)
{
    if (RIDETestRunning) {
        TellRIDEEvent(TRIDEEvent::HeldByTest, QString());
        return;
    }
    const int32_t Now = TimeOfDayMs();
    // A time before the last one is past midnight: due.
    if (Now >= RIDELastSent && Now - RIDELastSent < FrameSpacingMs)
        return;
    // Noted before the write, so a frame that fails also waits its 500 ms and is not tried again
    // at each tick.
    RIDELastSent = Now;
    const int32_t Remaining = GetCountdownRemaining(false);
    const QString Frame =
        RIDEShowsRace(Remaining) ? RIDERaceFrame(MaximumCars, Remaining) : RIDEGridFrame(MaximumCars, Remaining);
    TellRIDEEvent(TRIDEEvent::Update, Frame);
    SendToRIDE(Frame);
}
