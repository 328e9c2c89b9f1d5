// The decoder emulation: its records go into the real decoder input and through the reader's
// own poll into the ring; the clock is moved, never waited for, and no port is opened.
#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/SerialProtocols.h"
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderTestServices.h"
#include "decoder/TransponderEmulationForm.h"
#include "decoder/TransponderRawDataForm.h"
#include "decoder/TransponderTest.h"
#include "decoder/TransponderThread.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextFile.h"
#include "model/DataAreaTest.h"
#include "model/Validations.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <map>

namespace {

// The spaces in the text only group the bytes for the eye; they are taken out before the decoding.
QByteArray Hex(const char* Text) { return QByteArray::fromHex(QByteArray(Text).replace(' ', "")); }

// A file that cannot be opened gives an empty array, so a missing file and an empty one look the
// same to the caller. Where the difference matters the tests ask for the file's size as well.
QByteArray ReadAll(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Opening for writing drops what the file held before. A failed ASSERT leaves just this helper,
// which is why it returns void; the test that called it runs on with the failure recorded.
void WriteAll(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

} // namespace

// Most tests here follow one path: Start sets the emulation up, a passing is built by hand or by a
// tick and lands in the transponder input, and Read polls it through the reader into the ring and
// takes it out again. Input, ring and emulation state are globals shared with other tests, so
// SetUp and TearDown have to empty or reset them.
class TransponderEmulationTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        FOldTemp = TempFiles;
        TempFiles = Path("Temporary Files");
        QDir().mkpath(TempFiles);
        SetUpSmallMeeting();
        // The first three slots of race 1 get the numbers the tests look for: 1001, 1002 and 1003.
        RaceEntries->AMBrc.SetValue(1, 1, 1001);
        RaceEntries->AMBrc.SetValue(1, 2, 1002);
        RaceEntries->AMBrc.SetValue(1, 3, 1003);
        LivePreferences->RaceInputMethod = u'N';
        ActiveInputMethod = u'N';
        // Bytes that an earlier test left in the input would otherwise be polled as the first
        // records of this one.
        EmptyTransponderInput();
        ClearCriticalData(Record);
        // The ring is not emptied. Reading starts at its present write count, so records put there
        // before this test are not seen.
        ReadIndex = CriticalBufferWriteCount();
        WarnMissingSequenceNumbers = true;
    }
    void TearDown() override
    {
        // The window goes before the emulation is shut down; the test for null covers tests that
        // opened none or have closed it already.
        if (TransponderEmulationForm)
            delete TransponderEmulationForm.data();
        // This runs too after tests that started nothing or have shut down themselves, so the call
        // has to bear having nothing to end.
        ShutdownTransponderEmulation();
        if (TransponderRawDataForm)
            delete TransponderRawDataForm.data();
        RaceRunningState = RUNNING_NOTHING;
        ActiveInputMethod = u'K';
        MainDecoderStartTime = 0;
        EmptyTransponderInput();
        // The emulation's passings file lies under TempFiles, so the folder is put back after the
        // shutdown and not before it.
        TempFiles = FOldTemp;
        TDataAreaTest::TearDown();
    }

    // Starts the emulation without its window, the decoder's start time at the clock's now.
    void Start(bool Keep = false)
    {
        // The input method and the running state must be set before this call, or the start is
        // refused. A failed ASSERT leaves only this helper, and the test would go on without an
        // emulation state.
        ASSERT_TRUE(EmulationMayStart());
        StartTransponderEmulation(Keep);
        // The decoder's start is kept in microseconds, hence the factor 1000. Passing times come
        // out relative to it: a passing built 2500 ms after Start reads as 2500.
        MainDecoderStartTime = NowDateTime().toMSecsSinceEpoch() * 1000;
        // A fixed seed, so that what is drawn at random comes out alike in every run.
        SeedClockRandom(7);
    }

    // Runs the reader's poll until the input is used up; the records it put in the ring.
    QList<TCriticalDataType> Read()
    {
        // The limit of 1000 polls ends the loop should the reader leave bytes lying in the input,
        // for example an unfinished record; the test then fails on its counts instead of hanging.
        for (int Polls = 0; Polls < 1000 && !CopyTransponderInput().isEmpty(); ++Polls)
            PollTransponderInput(Record);
        QList<TCriticalDataType> Records;
        TCriticalDataType Next;
        // ReadIndex belongs to the fixture and moves on with every record read, so a second Read
        // returns just what came in since the first.
        while (CheckCriticalBuffer(ReadIndex) && ReadCriticalBuffer(ReadIndex, Next))
            Records.append(Next);
        return Records;
    }

    // Runs a race of Minutes on the emulation's ticks; the race time of every passing by transponder.
    std::map<int32_t, QList<int32_t>> RunRace(int Minutes, int Seconds)
    {
        // The race is still marked as running on return. A test that wants to start the emulation
        // again must first set RUNNING_NOTHING, or the start is refused.
        RaceRunningState = RUNNING_RACE;
        CurrentRunRace->Rtime = Minutes;
        // Each call begins a new race at zero, but the decoder's start time stays where it was.
        // The passing times returned therefore equal race time only when the call follows Start
        // with the clock unmoved.
        CurrentRunRace->RaceElap = 0;
        std::map<int32_t, QList<int32_t>> Passings;
        for (int Tick = 0; Tick < Seconds * 1000 / EMULATION_TICK_MS; ++Tick) {
            // Clock and race time move by the same step and before the tick. The tick decides by
            // race time what is due, while the passing is stamped by the clock, so the two must
            // stay together.
            AdvanceClockForTest(EMULATION_TICK_MS);
            CurrentRunRace->RaceElap += EMULATION_TICK_MS;
            EmulationTick();
            // The input is read after every tick, so it does not pile up. Records whose Data is
            // not above zero are left out, which drops the passings of drivers without a number,
            // sent as transponder 0.
            for (const TCriticalDataType& Passing : Read())
                if (Passing.Data > 0)
                    Passings[Passing.Data].append(Passing.Time);
        }
        return Passings;
    }

    // The record the reader's poll works on. It is kept in the fixture so that successive polls go
    // on with the same one.
    TCriticalDataType Record;
    TCriticalReadIndex ReadIndex = 0;
    QString FOldTemp;
};

// ---- Records ----

TEST_F(TransponderEmulationTest, NetworkRecordsByteForByte)
{
    // The status record goes out as a decoder frames it, with its check sum, so the reader, which
    // checks every frame, takes it.
    const QByteArray Status = EmulatedClockRecord(u'N', 0);
    // The expected bytes are those DecodePacket gives back, not the raw frame; the raw frame is
    // what the checked decoding below is handed.
    EXPECT_EQ(DecodePacket(Status), Hex("8E 00 00 00 00 00 00 00 02 00 01 02 27 00 07 02 21 00 0C 01 78 06 01 00 81 04 40 E2 01 00 8F"));
    QByteArray Checked;
    EXPECT_TRUE(DecodeCheckedPacketInto(Status, Checked));
    const QByteArray Passing = EmulatedNetworkPassing(u'4', 5, 1234567, 0x0102030405060708ULL, 234567, 2);
    EXPECT_EQ(DecodePacket(Passing),
              Hex("8E 00 00 00 00 00 00 00 01 00  01 04 05 00 00 00  03 04 87 D6 12 00  04 08 08 07 06 05 04 03 02 01"
                  " 05 02 AE 00  06 02 22 00  08 02 00 00  81 04 47 94 03 00  40 01 02  30 01 3E  31 01 7D 8F"));
    // 'N' carries no car id, voltage or temperature.
    EXPECT_EQ(DecodePacket(EmulatedNetworkPassing(u'N', 5, 1234567, 1, 234567, 2)).size(), 51);
}

TEST_F(TransponderEmulationTest, ManualPassingFromDecoder2DecodesToItsFields)
{
    // Method '4' is chosen because its passing carries car id, voltage and temperature, which 'N'
    // leaves out. Both variables change: the emulation builds by the preference, the reader
    // decodes by the active method.
    LivePreferences->RaceInputMethod = u'4';
    ActiveInputMethod = u'4';
    Start();
    // The index counts from zero, so 1 is the second emulated decoder, the one that reports itself
    // as 234567.
    EmulationState->DecoderIndex = 1;
    EmulationState->ManualTransponder = QStringLiteral("1234567");
    EmulationState->ManualCarId = QStringLiteral("2");
    AdvanceClockForTest(2500);
    BuildEmulatedPassing(EMULATE_MANUAL_GROUP);

    // This takes a copy and leaves the input as it is, so the same frame can be decoded here
    // directly and still be read through the poll below.
    const QByteArray Frame = CopyTransponderInput();
    TCriticalDataType Decoded;
    ExtractAMBrc3Record(DecodePacket(Frame), Decoded);
    EXPECT_EQ(Decoded.Data, 1234567);
    EXPECT_EQ(Decoded.CarId, 2);
    EXPECT_EQ(Decoded.DecoderID, 234567);
    EXPECT_EQ(Decoded.Hits, 34);
    EXPECT_EQ(Decoded.Voltage, 62);
    EXPECT_EQ(Decoded.Temperature, 125);
    const QList<TCriticalDataType> Ring = Read();
    ASSERT_EQ(Ring.size(), 1);
    EXPECT_EQ(Ring[0].Data, 1234567);
    EXPECT_EQ(Ring[0].Time, 2500);  // the seam's time against the decoder's start
    // The information line joins number and car id with a dash, as the operator entered them.
    EXPECT_TRUE(EmulationState->InfoLines.last().endsWith(QStringLiteral("Sent passing for: 1234567-2")));
    // Logged for a crash restart.
    EXPECT_EQ(ReadAll(EmulationPassingsFile()), PassingsFileLine(Frame).toLatin1() + "\r\n");
}

TEST_F(TransponderEmulationTest, MissSequenceIsReportedMissing)
{
    // A fresh emulation numbers its first passing 1.
    Start();
    EmulationState->ManualTransponder = QStringLiteral("1001");
    BuildEmulatedPassing(EMULATE_MANUAL_GROUP);
    // One number is used up without a passing: the first went out as 1, this step skips 2, and the
    // next goes out as 3.
    ++EmulationState->Sequence;  // "Miss Sequence"
    BuildEmulatedPassing(EMULATE_MANUAL_GROUP);
    const QList<TCriticalDataType> Ring = Read();
    ASSERT_EQ(Ring.size(), 2);
    EXPECT_EQ(Ring[0].Sequence, 1);
    EXPECT_EQ(Ring[1].Sequence, 3);

    // The two passings are copied by hand into the history of a race of its own, because no race
    // is running here to take them from the ring.
    TResizeRunRace Race;
    for (int i = 0; i < Ring.size(); ++i) {
        // The history counts from 1, the list from 0. The decoder's number goes along because the
        // gap is reported per decoder.
        Race.History.Sequence.SetValue(i + 1, Ring[i].Sequence);
        Race.History.DecoderID.SetValue(i + 1, Ring[i].DecoderID);
    }
    Race.NoPush = int32_t(Ring.size());
    // False means that a gap was found. The one dialog names the decoder and, on the line after
    // it, the missing number 2.
    EXPECT_FALSE(CheckForMissingSequenceNumbers(Race));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_TRUE(Dialogs.Requests()[0].Text.contains(QStringLiteral("Decoder: 123456\r\n2")))
        << qPrintable(Dialogs.Requests()[0].Text);
}

TEST_F(TransponderEmulationTest, SerialRecordsCarHoursMinutesSecondsHundredths)
{
    // One hour, 2 minutes, 3 seconds and 45 hundredths make 3,723,450 ms, which both records write
    // as the digits 01020345.
    const qint64 At = ((1 * 60 + 2) * 60 + 3) * 1000 + 450;
    EXPECT_EQ(EmulatedClockRecord(u'S', At), QByteArray("@0001020345"));
    EXPECT_EQ(EmulatedSerialPassing(7, At), QByteArray("@07010203454500"));
    // The record has two digits for the car, so car 100 gives an empty array and not a shortened
    // number.
    EXPECT_EQ(EmulatedSerialPassing(100, At), QByteArray());

    // The records are built with the method passed in, but the reader goes by ActiveInputMethod,
    // which the fixture set to 'N'.
    ActiveInputMethod = u'S';
    // Both records go in back to back, so the reader has to find the border between them itself.
    AppendTransponderInput(EmulatedClockRecord(u'S', At) + EmulatedSerialPassing(7, At));
    const QList<TCriticalDataType> Ring = Read();
    ASSERT_EQ(Ring.size(), 2);
    EXPECT_EQ(Ring[0].Data, CRITICAL_DATA_STATUS);
    // 2 x 60,000 + 3 x 1,000 + 450 = 123,450.
    EXPECT_EQ(Ring[0].Time, 123450);  // the hours are not used
    EXPECT_EQ(Ring[1].Data, 7);
    // A passing does keep its hour: 3,600,000 + 123,450 = 3,723,450.
    EXPECT_EQ(Ring[1].Time, 3723450);
}

TEST_F(TransponderEmulationTest, SerialCarAbove99IsNotSent)
{
    // Changing the preference is enough here: the emulation takes the kind of record from it, and
    // nothing is read back through the reader.
    LivePreferences->RaceInputMethod = u'S';
    Start();
    EmulationState->ManualTransponder = QStringLiteral("123");
    BuildEmulatedPassing(EMULATE_MANUAL_GROUP);
    // The passing is left out altogether, with a line in the information list to say why, so no
    // wrong car can be counted.
    EXPECT_TRUE(CopyTransponderInput().isEmpty());
    EXPECT_TRUE(EmulationState->InfoLines.last().contains(QStringLiteral("above 99")));
}

// ---- The tick ----

TEST_F(TransponderEmulationTest, ClockRecordsOncePerWindowAndNoneWhilePaused)
{
    // The second value is the length in milliseconds of the window in which one clock record is
    // due.
    const std::pair<QChar, int> Cases[] = {{u'N', 5400}, {u'S', 1000}};
    for (const auto& [Method, Period] : Cases) {
        LivePreferences->RaceInputMethod = Method;
        ActiveInputMethod = Method;
        Start();
        // The reader checks every frame, as it does a decoder's: each clock record is a status
        // of the emulated decoder, none bad data.
        ASSERT_FALSE(AcceptUncheckedDecoderFrames);
        int Clocks = 0;
        int Bad = 0;
        // For 'N' this makes 131 ticks, the last at 16,250 ms, just past the third window border
        // at 16,200. Four records come out only if windows are counted from the start: measured
        // from the last record sent, they would fall at 0, 5500, 11,000 and 16,500, and the fourth
        // would be missed.
        for (int Tick = 0; Tick < 3 * Period / 125 + 2; ++Tick) {
            EmulationTick();
            for (const TCriticalDataType& R : Read()) {
                Clocks += R.Data == CRITICAL_DATA_STATUS;
                Bad += R.Data == CRITICAL_DATA_BAD;
                // The decoder's number is compared for the network method only; the serial clock
                // record holds nothing but the time.
                if (R.Data == CRITICAL_DATA_STATUS && Method != QChar(u'S')) {
                    EXPECT_EQ(R.DecoderID, EMULATED_DECODER_IDS[0]);
                }
            }
            // The clock moves after the tick, so the first tick runs at time zero and sends the
            // first record at once.
            AdvanceClockForTest(125);
        }
        EXPECT_EQ(Clocks, 4) << Method.toLatin1();
        EXPECT_EQ(Bad, 0) << Method.toLatin1();
        EXPECT_EQ(EmulationState->InfoLines.filter(QStringLiteral("Sent clock")).size(), 4);
        EmulationState->Paused = true;
        // Two whole periods pass while paused, so at least one window border is crossed without a
        // record.
        for (int Tick = 0; Tick < 2 * Period / 125; ++Tick) {
            EmulationTick();
            AdvanceClockForTest(125);
        }
        EXPECT_TRUE(CopyTransponderInput().isEmpty());
        // Ends this round's emulation, so that the next method starts with a fresh state that is
        // not paused.
        ShutdownTransponderEmulation();
    }
}

TEST_F(TransponderEmulationTest, HalfTheRaceAtFiftyPercent)
{
    Start();
    EmulationState->AutoSendPercent.SetValue(1, 50);
    const auto Passings = RunRace(10, 10 * 60);
    ASSERT_FALSE(Passings.at(1001).isEmpty());
    // Half of ten minutes is 300,000 ms; one tick of 125 ms is allowed on top.
    EXPECT_LE(Passings.at(1001).last(), 5 * 60000 + 125);
    EXPECT_GT(Passings.at(1002).last(), 9 * 60000);
    EXPECT_TRUE(Passings.count(1003) > 0);
}

TEST_F(TransponderEmulationTest, FirstAfterInitialDelayThenEveryAverageAndVariation)
{
    Start();
    for (int Line = 1; Line <= 3; ++Line) {
        EmulationState->InitialDelay.SetValue(Line, 4);
        EmulationState->AverageLap.SetValue(Line, 12);
        EmulationState->LapVariation.SetValue(Line, 3);
    }
    // Start has already worked out due times from the default delays. The lists must be built
    // again for the new delay to count for the first passing.
    UpdateTransponderEmulation(false);
    // Three minutes suffice for the ten passings asked for: even with every lap at its longest,
    // due times of 4, 19, 34 and so on up to 169 seconds give twelve.
    const auto Passings = RunRace(5, 3 * 60);
    ASSERT_EQ(Passings.size(), 3u);
    for (const auto& [Transponder, Times] : Passings) {
        ASSERT_GE(Times.size(), 10) << Transponder;
        // A passing due at 4 seconds goes out on the first tick after that moment, not on one that
        // falls exactly on it.
        EXPECT_GT(Times[0], 4000);
        EXPECT_LE(Times[0], 4125);
        for (int i = 1; i < Times.size(); ++i) {
            // The due time moves 9 to 15 s; the tick sends within 125 ms of it.
            EXPECT_GE(Times[i] - Times[i - 1], 9000 - 125) << Transponder;
            EXPECT_LE(Times[i] - Times[i - 1], 15000 + 125) << Transponder;
        }
    }
}

TEST_F(TransponderEmulationTest, DisabledOrZeroPercentOrPausedSendsNothing)
{
    Start();
    EmulationState->AutoSendDisabled.SetValue(1, true);
    EmulationState->AutoSendPercent.SetValue(2, 0);
    auto Passings = RunRace(1, 40);
    EXPECT_EQ(Passings.count(1001), 0u);
    EXPECT_EQ(Passings.count(1002), 0u);
    // The third driver shows that the run was long enough to send something, so the two silent
    // ones are silent for their settings.
    EXPECT_GT(Passings.count(1003), 0u);
    EmulationState->Paused = true;
    // A new race from zero, in which driver 3 would send again if it were not for the pause.
    Passings = RunRace(1, 40);
    EXPECT_TRUE(Passings.empty());
}

TEST_F(TransponderEmulationTest, ResetClockRestartsDueTimesAndDecoderStart)
{
    Start();
    // Moves the clock away from the start, so that a reset that did nothing would show.
    AdvanceClockForTest(60000);
    TransponderEmulationActive = true;
    ResetTransponderEmulationClock();
    EXPECT_EQ(MainDecoderStartTime.load(), NowDateTime().toMSecsSinceEpoch() * 1000);
    for (double Due : EmulationState->DueTime)
        EXPECT_EQ(Due, 0.0);
    EXPECT_EQ(EmulationState->ClockStartTick, TickCount());
}

// ---- Driver lists ----

// A driver entered without a transponder number goes out as transponder 0, which no car of the
// race has: the emulation names every such driver of its list (the race start tells of them).
// Club numbers standing in for missing ones leave nobody to name.
TEST_F(TransponderEmulationTest, TheDriversWithoutATransponderNumberAreNamed)
{
    // The number is taken away before Start, because the list of drivers is built there.
    RaceEntries->AMBrc.SetValue(1, 2, 0);
    Start();
    QStringList Expected;
    // The expected names are worked out from the entries themselves, so the test holds whichever
    // slots of the small meeting have a name without a number.
    for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(1); ++Slot)
        if (!RaceEntries->Name.GetValue(1, Slot).trimmed().isEmpty() && RaceEntries->AMBrc.GetValue(1, Slot) == 0)
            Expected << RaceEntries->Name.GetValue(1, Slot).trimmed();
    const QString Second = RaceEntries->Name.GetValue(1, 2).trimmed();
    // Without this check an empty expected list would match an empty answer and prove nothing.
    ASSERT_TRUE(Expected.contains(Second));
    EXPECT_EQ(EmulatedDriversWithoutTransponder(), Expected);
    const QString Notice = EmulationWithoutTransponderText(Expected);
    for (const QString& Name : Expected)
        EXPECT_TRUE(Notice.contains(Name)) << Name.toStdString();
    EXPECT_TRUE(Notice.contains(QStringLiteral("transponder 0")));

    // What they send counts for no car: transponder 0.
    const auto Passings = RunRace(1, 20);
    // Slot 2 has lost its number 1002, and RunRace leaves out transponder 0, so nothing of that
    // driver appears among the passings.
    EXPECT_TRUE(Passings.count(1001) && Passings.count(1003));
    EXPECT_FALSE(Passings.count(1002));

    // The list is asked for again without a restart: the preference is looked at on each call.
    LivePreferences->TransponderAColoursNum = 1;
    EXPECT_EQ(EmulatedDriversWithoutTransponder(), QStringList());
}

TEST_F(TransponderEmulationTest, DriverListsByMode)
{
    Start();
    // Reads the emulation's list anew on each call, so after every update it shows the list just
    // built.
    auto Names = [] {
        QStringList List;
        for (const TEmulationLine& Line : EmulationState->Lines)
            List << Line.Name;
        return List;
    };
    EXPECT_EQ(Names(), QStringList({"Alice Brown", "Carl Dunn", "Eve Ford"}));
    // Without the meeting layer's race title the class alone names the race, once.
    EXPECT_EQ(EmulationState->RaceHeading, QStringLiteral("Buggy"));
    // Staggered starts for the first lines.
    EXPECT_EQ(EmulationState->DueTime, (std::vector<double>{2, 4, 6}));

    // True asks for the open practice list, which goes through the rows of the meeting and so adds
    // Gus Hall from row 2.
    UpdateTransponderEmulation(true);
    EXPECT_EQ(Names(), QStringList({"Alice Brown", "Carl Dunn", "Eve Ford", "Gus Hall"}));

    // Open practice stops after the row that took the list past 20 lines.
    for (int Row = 3; Row <= 6; ++Row) {
        RaceData->Name.SetValue(Row, QStringLiteral("Class %1").arg(Row));
        for (int Slot = 1; Slot <= 8; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("D%1-%2").arg(Row).arg(Slot));
    }
    // Rows 1 and 2 give 4 lines, row 3 makes 12 and row 4 makes 20. Twenty is not yet past the
    // limit, so row 5 is still added whole, which makes 28, and row 6 is left out.
    UpdateTransponderEmulation(true);
    EXPECT_EQ(EmulationState->Lines.size(), 4u + 8 + 8 + 8);

    // Practice row 1 names rows 2 and 4 as its races: one driver and eight make nine lines. The
    // drivers of row 1 itself are not among them.
    RaceData->ControlPractice.SetValue(1, true);
    RaceData->RacesInControlPractice.SetValue(1, 2, true);
    RaceData->RacesInControlPractice.SetValue(1, 4, true);
    UpdateTransponderEmulation(false);
    EXPECT_EQ(Names().first(), QStringLiteral("Gus Hall"));
    EXPECT_EQ(EmulationState->Lines.size(), 9u);

    // The controlled practice has to be switched off first, so that the method 'E' decides the
    // list.
    RaceData->ControlPractice.SetValue(1, false);
    RaceData->Method.SetValue(1, u'E');
    EnduroTeamSize = 2;
    UpdateTransponderEmulation(false);
    // Three entries with teams of two make 3 x 2 = 6 lines. The first line has row 2 and the
    // fourth row 3, so the team drivers come from the rows after the race's own.
    ASSERT_EQ(EmulationState->Lines.size(), 6u);
    EXPECT_TRUE(EmulationState->EnduroMode);
    EXPECT_EQ(EmulationState->Lines[0].Row, 2);
    EXPECT_EQ(EmulationState->Lines[3].Row, 3);
    EXPECT_TRUE(EmulationState->Lines[5].Enduro);
}

// ---- Replay after a crash ----

TEST_F(TransponderEmulationTest, ReplayStopsAtHalfWrittenLineThenEmptiesFile)
{
    const std::pair<QChar, std::vector<QByteArray>> Cases[] = {
        {u'N', {EmulatedNetworkPassing(u'N', 1, 1001, 1000, 123456, 0), EmulatedNetworkPassing(u'N', 2, 1002, 2000, 123456, 0)}},
        {u'S', {EmulatedSerialPassing(3, 61000), EmulatedSerialPassing(4, 62000)}},
    };
    for (const auto& [Method, Records] : Cases) {
        LivePreferences->RaceInputMethod = Method;
        ActiveInputMethod = Method;
        // The file is kept, as after a crash; a start without this would empty it.
        Start(true);
        QByteArray File;
        for (const QByteArray& R : Records)
            File += PassingsFileLine(R).toLatin1() + "\r\n";
        // Each byte takes four characters, so 20 characters are five whole bytes. The line is
        // refused because its record is not complete, not because a number is cut in two. The
        // whole line after it must stay out as well.
        File += PassingsFileLine(Records[0]).left(20).toLatin1();  // the crash came mid-line
        File += "\r\n" + PassingsFileLine(Records[1]).toLatin1() + "\r\n";
        WriteAll(EmulationPassingsFile(), File);

        RaceStartTime = DateTimeToTimeStamp(NowDateTime().addSecs(-30));
        int Waited = 0;
        {
            // The waits are added up instead of slept, and the real wait is back when the block
            // ends.
            TScopedSeam Wait(DecoderWait, TDecoderWaitRoutine([&](int Ms) { Waited += Ms; }));
            ResendEmulationPassings();
        }
        EXPECT_EQ(Waited, 1000);
        // Exactly the two records before the broken line, in the order of the file.
        EXPECT_EQ(CopyTransponderInput(), Records[0] + Records[1]) << Method.toLatin1();
        EXPECT_EQ(QFileInfo(EmulationPassingsFile()).size(), 0);
        // The race has run for 30 seconds already, so the lines are due from there on and not from
        // its start.
        for (double Due : EmulationState->DueTime)
            EXPECT_EQ(Due, 30.0);
        EmptyTransponderInput();
        ShutdownTransponderEmulation();
    }
}

// The program stopped after the emulation had sent passings 1 to 3 and before the race took the
// last of them: the race holds fewer than the file. After the replay the emulation numbers on
// after the last it sent, as a decoder does, never again under a number the replay used (the
// race would take the new passing for the replayed one and drop it); a race that holds more
// than the file is numbered after too.
TEST_F(TransponderEmulationTest, AfterTheReplayTheNextPassingIsNumberedAfterTheLastSent)
{
    // The next number is one above the larger of the two: the file ends at 3, so a race holding 1
    // or 3 goes on with 4, and one holding 7 goes on with 8.
    const struct {
        uint32_t RaceHolds;
        int32_t Next;
    } Cases[] = {{1, 4}, {3, 4}, {7, 8}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.RaceHolds);
        Start();
        EmulationState->ManualTransponder = QStringLiteral("1001");
        for (int Sent = 1; Sent <= 3; ++Sent)
            BuildEmulatedPassing(EMULATE_MANUAL_GROUP);
        ShutdownTransponderEmulation();
        // The three passings are thrown away unread, as if the program had stopped before the race
        // took them; they remain in the passings file alone.
        EmptyTransponderInput();

        Start(true);
        RaceStartTime = DateTimeToTimeStamp(NowDateTime().addSecs(-30));
        // The race's count is given before the replay, which then raises the sequence if the file
        // goes further.
        ContinueEmulationSequenceAfter(Case.RaceHolds);
        {
            const TScopedSeam Wait(DecoderWait, TDecoderWaitRoutine([](int) {}));
            ResendEmulationPassings();
        }
        // The replayed passings are taken out of the ring first, so that the next Read holds
        // nothing but the new one.
        QList<TCriticalDataType> Ring = Read();
        ASSERT_EQ(Ring.size(), 3);
        BuildEmulatedPassing(EMULATE_MANUAL_GROUP);
        Ring = Read();
        ASSERT_EQ(Ring.size(), 1);
        EXPECT_EQ(Ring[0].Sequence, Case.Next);
        ShutdownTransponderEmulation();
    }
}

TEST_F(TransponderEmulationTest, KeptPassingsAreAppendedToElseEmptied)
{
    const QByteArray Old = PassingsFileLine(EmulatedNetworkPassing(u'N', 1, 1001, 1000, 123456, 0)).toLatin1() + "\r\n";
    // The file must exist before Start, since that is where it is decided whether to keep or empty
    // it.
    WriteAll(EmulationPassingsFile(), Old);
    Start(true);
    EmulationState->ManualTransponder = QStringLiteral("1001");
    BuildEmulatedPassing(EMULATE_MANUAL_GROUP);
    const QByteArray Kept = ReadAll(EmulationPassingsFile());
    EXPECT_TRUE(Kept.startsWith(Old));
    // Two line ends: the old passing and the one just sent.
    EXPECT_EQ(Kept.count("\r\n"), 2);
    ShutdownTransponderEmulation();

    Start(false);
    EXPECT_EQ(QFileInfo(EmulationPassingsFile()).size(), 0);
}

TEST_F(TransponderEmulationTest, PassingsFileLines)
{
    // Every byte is written as three decimal digits and a comma, the last one too.
    EXPECT_EQ(PassingsFileLine(QByteArray("\x8E\x01\x8F", 3)), QStringLiteral("142,001,143,"));
    const std::pair<QString, QByteArray> Cases[] = {
        {"142,001,143,", QByteArray("\x8E\x01\x8F", 3)},
        {"142,001,", QByteArray()},        // no end byte yet
        {"142,001,14", QByteArray()},      // cut mid-number
        {"", QByteArray()},
        {"14x,143,", QByteArray()},
    };
    // An empty result stands for a line that cannot be used, and it is what ends a replay.
    for (const auto& [Line, Expected] : Cases)
        EXPECT_EQ(PassingsFileRecord(Line, u'N'), Expected) << qPrintable(Line);
    const QString Serial = PassingsFileLine("@07010203454500");
    EXPECT_EQ(PassingsFileRecord(Serial, u'S'), QByteArray("@07010203454500"));
    // Four characters fewer is one whole byte fewer, so what remains reads as proper numbers but
    // is no complete serial record.
    EXPECT_EQ(PassingsFileRecord(Serial.left(Serial.size() - 4), u'S'), QByteArray());
}

// ---- Start, settings, manual drop-down ----

TEST_F(TransponderEmulationTest, StartRefusals)
{
    const QString Running = QStringLiteral("Cannot start Transponder Emulation with a race, practice or transponder test running");
    // Each condition is set alone and taken back before the next, so every refusal has a single
    // cause. The messages are compared together further down, in the order they came.
    RaceRunningState = RUNNING_OPEN_PRACTICE;
    EXPECT_FALSE(SetupTransponderEmulation(false));
    RaceRunningState = RUNNING_NOTHING;
    TransponderTestState = 1;
    EXPECT_FALSE(SetupTransponderEmulation(false));
    TransponderTestState = 0;
    LivePreferences->RaceInputMethod = u'A';
    EXPECT_FALSE(SetupTransponderEmulation(false));
    LivePreferences->RaceInputMethod = u'N';
    int Guarded = 0;
    {
        // The transponder tests' guard refuses the emulation as well.
        struct TRefusingServices : TTransponderTestServices {
            // Counts the questions with the letter 'T', to prove that the emulation asked the
            // guard and with which letter.
            int& Guarded;
            explicit TRefusingServices(int& Count) : Guarded(Count) {}
            bool CheckCommandRequirement(QChar Letter) override
            {
                Guarded += Letter == u'T';
                return false;
            }
        } Refusing(Guarded);
        // The guard is in place for this block only; the start after it has to succeed again.
        TScopedSeam<TTransponderTestServices*> Guard(TransponderTestServices, &Refusing);
        EXPECT_FALSE(SetupTransponderEmulation(false));
    }
    EXPECT_EQ(Guarded, 1);
    EXPECT_FALSE(TransponderEmulationActive);
    ASSERT_TRUE(SetupTransponderEmulation(false));
    EXPECT_TRUE(TransponderEmulationActive);
    EXPECT_FALSE(SetupTransponderEmulation(false));
    // Four messages for five refusals: the guard's refusal adds no message from the emulation
    // itself.
    EXPECT_EQ(DialogTexts(TDialogKind::Error),
              QStringList({Running, Running, EmulationInputMethodText(u'A'), QStringLiteral("Transponder Emulation already running!")}));
    EXPECT_TRUE(EmulationState->InfoLines.last().endsWith(QStringLiteral("Emulation starting...")));
    EXPECT_TRUE(TransponderEmulationForm->Timer()->isActive());
    QStringList Captions;
    for (const QLabel* Label : TransponderEmulationForm->findChildren<QLabel*>())
        Captions << Label->text();
    EXPECT_TRUE(Captions.contains(QStringLiteral("Manually send a transponder number and Car Id"))) << Captions.join('|').toStdString();
}

// Started with the keyboard as the input method, the refusal says what the method must be and
// where it is set.
TEST_F(TransponderEmulationTest, TheRefusalOfTheKeyboardSaysWhichInputMethodAndWhere)
{
    // ActiveInputMethod stays at 'N', so the refusal can only come from the preference.
    LivePreferences->RaceInputMethod = u'K';
    EXPECT_FALSE(SetupTransponderEmulation(false));
    EXPECT_FALSE(TransponderEmulationActive);
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    for (const char* Part : {"Transponder selected by Transponder Emulation", "It is now Keyboard.",
                             "MyLaps PureRC4 via Network", "MyLaps RC3/RC4Hybrid via Network", "AMB20 Serial (Old style)/KO",
                             "Preferences: Transponders - General Settings - Race input method"})
        EXPECT_TRUE(Errors[0].contains(QString::fromLatin1(Part))) << Part;
}

// What the emulation sends counts as timing received, so a race it times hears no complaint of
// a silent decoder.
TEST_F(TransponderEmulationTest, EmulatedPassingsCountAsTimingReceived)
{
    for (const char16_t Method : {u'N', u'4'}) {
        SCOPED_TRACE(int(Method));
        LivePreferences->RaceInputMethod = Method;
        ActiveInputMethod = Method;
        Start();
        // Cleared after Start, so that only what the emulation sends afterwards can set it.
        TimingReceived = false;
        // The first lines are due at 2, 4 and 6 seconds, so 20 seconds bring passings from all of
        // them.
        const auto Passings = RunRace(5, 20);
        EXPECT_FALSE(Passings.empty());
        EXPECT_TRUE(TimingReceived);
        ShutdownTransponderEmulation();
        // RunRace left the race marked as running, and the next round's Start would be refused.
        RaceRunningState = RUNNING_NOTHING;
        EmptyTransponderInput();
    }
}

TEST_F(TransponderEmulationTest, SettingsFileRoundTripAndVersionOfFlags)
{
    Start();
    EmulationState->AverageLap.SetValue(2, 20);
    EmulationState->AutoSendDisabled.SetValue(3, true);
    EmulationState->EnduroSwapSeconds = 120;
    RememberManualTransponder(QStringLiteral("555"));
    // The shutdown writes the settings file; until then the changes are in memory only.
    ShutdownTransponderEmulation();
    const QString Text = QString::fromLatin1(ReadAll(EmulationSettingsFile()));
    EXPECT_TRUE(Text.startsWith(QStringLiteral("2018.2.7\r\n"))) << qPrintable(Text);
    // The typed numbers end with the marker line, and the enduro swap time follows it.
    EXPECT_TRUE(Text.contains(QStringLiteral("555\r\n##_##\r\n120\r\n"))) << qPrintable(Text);

    Start();
    EXPECT_EQ(EmulationState->AverageLap.GetValue(2), 20);
    EXPECT_TRUE(EmulationState->AutoSendDisabled.GetValue(3));
    EXPECT_EQ(EmulationState->EnduroSwapSeconds, 120);
    EXPECT_EQ(EmulationState->ManualItems, QStringList({"555"}));
    ShutdownTransponderEmulation();

    // An older file has no flags to read.
    QString Old = Text;
    // Only the version line changes; the flags remain in the text, so it is the version that
    // decides whether they are read.
    Old.replace(QStringLiteral("2018.2.7"), QStringLiteral("9.5.1.16"));
    WriteAll(EmulationSettingsFile(), Old.toLatin1());
    Start();
    EXPECT_FALSE(EmulationState->AutoSendDisabled.GetValue(3));
    // The lap time comes from the same file, which shows that the rest of an older file is still
    // taken.
    EXPECT_EQ(EmulationState->AverageLap.GetValue(2), 20);
}

TEST_F(TransponderEmulationTest, UnreadableSettingsKeepDefaults)
{
    // The version is accepted and the line after it is not a number, so the reading fails part
    // way. The emulation starts all the same, after one message.
    WriteAll(EmulationSettingsFile(), "2018.2.7\r\nnot a number\r\n");
    Start();
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Error Transponder Emulation settings\r\n")));
    EXPECT_EQ(EmulationState->AutoSendPercent.GetValue(1), 100);
    EXPECT_EQ(EmulationState->InitialDelay.GetValue(3), 6);
}

TEST_F(TransponderEmulationTest, ManualDropDownNewestFirstAtMostTen)
{
    Start();
    for (int i = 1; i <= 10; ++i)
        RememberManualTransponder(QString::number(i));
    // A number already in the list changes nothing: it is neither doubled nor moved to the front,
    // where 10 stays.
    RememberManualTransponder(QStringLiteral("5"));
    EXPECT_EQ(EmulationState->ManualItems.first(), QStringLiteral("10"));
    // A new number in a full list pushes out the oldest, here 1. It is kept as text, so its
    // leading zeros remain.
    RememberManualTransponder(QStringLiteral("00123"));
    EXPECT_EQ(EmulationState->ManualItems.size(), 10);
    EXPECT_EQ(EmulationState->ManualItems.first(), QStringLiteral("00123"));
    EXPECT_FALSE(EmulationState->ManualItems.contains(QStringLiteral("1")));
    EXPECT_TRUE(ManualTransponderKeyAccepted(u'7'));
    EXPECT_TRUE(ManualTransponderKeyAccepted(u'\b'));
    EXPECT_FALSE(ManualTransponderKeyAccepted(u'a'));
}

TEST_F(TransponderEmulationTest, ToggleAllAutoTakesTheSelectedLine)
{
    Start();
    SelectEmulationLine(2);
    // All lines start with sending on, so the first call switches all three off and the second
    // switches them back on, not just the selected one.
    ToggleAllAutoSending();
    for (int Line = 1; Line <= 3; ++Line)
        EXPECT_TRUE(EmulationState->AutoSendDisabled.GetValue(Line));
    ToggleAllAutoSending();
    for (int Line = 1; Line <= 3; ++Line)
        EXPECT_FALSE(EmulationState->AutoSendDisabled.GetValue(Line));
}

TEST_F(TransponderEmulationTest, InfoListKeeps500Lines)
{
    Start();
    // The 510 lines are ten more than the list holds, so 1 to 10 have gone and 11 comes first,
    // along with anything Start had written before them.
    for (int i = 1; i <= 510; ++i)
        AddToInfoList(QString::number(i));
    ASSERT_EQ(EmulationState->InfoLines.size(), 500);
    EXPECT_EQ(EmulationState->InfoLines.first(), QStringLiteral("10:30:00 11"));
}

// ---- The windows ----

TEST_F(TransponderEmulationTest, WindowTypedNumberLandsFirstAndSelectingBindsTheLine)
{
    ASSERT_TRUE(SetupTransponderEmulation(false));
    TTransponderEmulationForm* Form = TransponderEmulationForm;
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Transponder Emulation"));
    EXPECT_EQ(Form->DriverList()->count(), 3);
    EXPECT_EQ(Form->DriverGroupCaption(), QStringLiteral("Alice Brown"));

    // Typed as the operator types: the box clicked in the shown window, keys to whatever holds the
    // focus, then Tab on to the car id. Letters never reach the number; leaving the box puts it
    // first in the drop-down.
    QApplication::setActiveWindow(Form);
    // The keys below go to the focus widget, which exists only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    QComboBox* Box = Form->ManualTransponderBox();
    QLineEdit* Edit = Box->lineEdit();
    QTest::mouseClick(Edit, Qt::LeftButton);
    // An editable QComboBox holds the focus on behalf of its line edit, so the box is asked and
    // not the edit.
    ASSERT_TRUE(Box->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00a12x3"));
    EXPECT_EQ(Edit->text(), QStringLiteral("00123"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    EXPECT_EQ(Edit->text(), QStringLiteral("00124"));
    // Typing alone records nothing; otherwise every half-typed number would end up in the list.
    EXPECT_TRUE(EmulationState->ManualItems.isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(Box->hasFocus());
    EXPECT_EQ(Box->itemText(0), QStringLiteral("00124"));
    EXPECT_EQ(EmulationState->ManualItems, QStringList({"00124"}));
    EXPECT_EQ(Edit->text(), QStringLiteral("00124"));
    QTest::mouseClick(Edit, Qt::LeftButton);
    // The cursor goes to the end first, so that the 9 is added to 00124 and gives 001249.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    EXPECT_EQ(EmulationState->ManualItems, QStringList({"00124"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(EmulationState->ManualItems, QStringList({"001249", "00124"}));

    Form->DriverList()->setCurrentRow(2);
    // Setting the row from code is no click, so the handler is called by hand to bind the line.
    Form->SelectDriverListBoxClick();
    EXPECT_EQ(Form->DriverGroupCaption(), QStringLiteral("Eve Ford"));
    EXPECT_EQ(EmulationState->SelectedTransponder, QStringLiteral("1003"));
    Form->ManualSendButtonClick();
    // With a line selected the manual send goes out for that driver, and no longer for the typed
    // number.
    EXPECT_TRUE(Form->InfoList()->item(Form->InfoList()->count() - 1)->text().endsWith("Sent passing for: Eve Ford 1003"));

    Form->close();
    // Lets events left by the closing run before the state is looked at. Closing the window also
    // ends the emulation and writes its settings.
    QApplication::processEvents();
    EXPECT_FALSE(EmulationState);
    EXPECT_FALSE(TransponderEmulationActive);
    // The typed numbers are kept, newest first, in the settings file.
    EXPECT_TRUE(ReadAll(EmulationSettingsFile()).contains("\r\n001249\r\n00124\r\n##_##\r\n"))
        << ReadAll(EmulationSettingsFile()).toStdString();
}

TEST_F(TransponderEmulationTest, ShutdownRefusedWhileARaceRuns)
{
    ASSERT_TRUE(SetupTransponderEmulation(false));
    // Set after the start, which would itself be refused with a race running.
    RaceRunningState = RUNNING_RACE;
    TransponderEmulationForm->ShutdownButtonClick();
    EXPECT_TRUE(EmulationState);
    EXPECT_EQ(DialogTexts(TDialogKind::Error),
              QStringList({"Cannot shutdown Transponder Emulation with a race, practice or transponder test running"}));
}

TEST_F(TransponderEmulationTest, RawDataRowsReadingAndWriting)
{
    // The columns are the time, the direction, the bytes as text and the same bytes in hex, each
    // followed by a dash.
    EXPECT_EQ(RawDataRow(false, "AB"), QStringList({"10:30:00", "Reading", "AB", "41-42-"}));
    EXPECT_EQ(RawDataRow(true, QByteArray("\x8F", 1))[1], QStringLiteral("Writing"));

    // The window is opened before anything is sent, so that the rows below have a grid to go to.
    ShowTransponderRawData();
    ASSERT_TRUE(TransponderRawDataForm);
    EXPECT_EQ(TransponderRawDataForm->windowTitle(), QStringLiteral("Transponder Raw Data"));
    Start();
    EmulationState->ManualTransponder = QStringLiteral("1001");
    BuildEmulatedPassing(EMULATE_MANUAL_GROUP);
    AddRawDataRow(false, "@0000000001");
    QApplication::processEvents();
    TtvStringGrid* Grid = TransponderRawDataForm->Grid();
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("Read/Write"));
    // The heading, the passing written by the emulation and the row added as read.
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("Writing"));
    EXPECT_TRUE(Grid->Cells(3, 1).startsWith(QStringLiteral("8E-")));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("Reading"));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("@0000000001"));
}

// Pictures of both windows for a person to look at, when a folder is named for them.
TEST_F(TransponderEmulationTest, Pictures)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP() << "TARVEX_SCREENSHOTS names no folder";
    ASSERT_TRUE(SetupTransponderEmulation(false));
    TransponderEmulationForm->ManualSendButtonClick();
    ShowTransponderRawData();
    AddRawDataRow(false, "@0000000001");
    BuildEmulatedPassing(1);
    QApplication::processEvents();
    // Saving fails when the folder does not exist, and the test fails with it.
    EXPECT_TRUE(TransponderEmulationForm->grab().save(Folder + "/emulation.png"));
    EXPECT_TRUE(TransponderRawDataForm->grab().save(Folder + "/rawdata.png"));
}

// A passings file that cannot be written loses only the copy: the passing is in, the timer on.
TEST_F(TransponderEmulationTest, PassingsFileErrorKeepsThePassingAndTheTimer)
{
    ASSERT_TRUE(SetupTransponderEmulation(false));
    // The start through the window does not pass the fixture's Start, so the decoder's start time
    // is set here.
    MainDecoderStartTime = NowDateTime().toMSecsSinceEpoch() * 1000;
    // The folder is changed after the start, so that only the writing of the passing meets the
    // missing path.
    TempFiles = Path("No Such Folder/Deeper");
    RaceRunningState = RUNNING_RACE;
    CurrentRunRace->Rtime = 5;
    CurrentRunRace->RaceElap = 2500;
    EmulationTick();
    const QList<TCriticalDataType> Ring = Read();
    ASSERT_FALSE(Ring.isEmpty());
    EXPECT_EQ(Ring.last().Data, 1001);
    EXPECT_TRUE(EmulationState->InfoLines.last().endsWith(QStringLiteral("Sent passing for: Alice Brown 1001")));
    EXPECT_TRUE(TransponderEmulationForm->Timer()->isActive());
}
