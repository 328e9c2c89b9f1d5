/*
 * Plays the part of a decoder: it builds clock and passing records, puts them into the transponder
 * input that received data goes through, and shows them in the info list.
 * StartTransponderEmulation creates the one shared state, loads the settings and lists the
 * drivers; from then on EmulationTick compares the race's elapsed time with each line's due time
 * and calls BuildEmulatedPassing. Passings are also copied to a file, from which
 * ResendEmulationPassings replays them after a crash. The settings arrays count lines from 1,
 * while Lines and DueTime are vectors indexed by line - 1.
 */
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderTestServices.h"

#include "decoder/BinaryProtocol.h"
#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/TransponderMatching.h"
#include "decoder/TransponderThread.h"
#include "decoder/TransponderTest.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QDir>
#include <QFile>

// Exists from StartTransponderEmulation to ShutdownTransponderEmulation and is null otherwise.
std::unique_ptr<TTransponderEmulationState> EmulationState;
TSeam<std::optional<uint32_t>> EmulationRandomSeed;

namespace {

const QString EmulationLog = QStringLiteral("TransponderEmulation");
const QString PassingsFileName = QStringLiteral("TransponderEmulationPassings.dat");
// Settings files before this version have no disabled flags.
const QString DisabledFlagsVersion = QStringLiteral("9.5.1.17");
// The network passing's fixed fields: strength 174, hits 34, voltage 62 (tenths), temperature 125.
constexpr uint8_t EMULATED_STRENGTH = 0xAE;
constexpr uint8_t EMULATED_HITS = 0x22;
constexpr uint8_t EMULATED_VOLTAGE = 0x3E;
constexpr uint8_t EMULATED_TEMPERATURE = 0x7D;
// The status record's fields: noise 39, and the two values a decoder's status carries besides.
constexpr uint16_t EMULATED_NOISE = 0x27;
constexpr uint16_t EMULATED_STATUS_07 = 0x21;
constexpr uint8_t EMULATED_STATUS_0C = 0x78;
// A random draw in [0, 1) in steps this fine, from the program's one generator.
constexpr uint16_t RANDOM_STEPS = 10000;

// Dereferences without a check, so a caller that may run while no emulation exists has to test
// EmulationState first.
TTransponderEmulationState& State() { return *EmulationState; }

// Without preferences the method reads as keyboard, which IsEmulatedMethod does not accept.
QChar InputMethod() { return LivePreferences ? LivePreferences->RaceInputMethod : QChar(INPUT_KEYBOARD); }

bool IsEmulatedMethod(QChar Method)
{
    return Method == QChar(INPUT_PURE_RC4_NETWORK) || Method == QChar(INPUT_RC3_NETWORK)
           || Method == QChar(INPUT_AMB20_SERIAL);
}

qint64 EmulatedClock() { return TickCount() - State().ClockStartTick; }

// The old serial decoder's time field: hours, minutes, seconds and hundredths, two digits each.
QByteArray SerialTimeField(qint64 Milliseconds)
{
    // 3723450 ms are 372345 hundredths: 1 hour, 2 minutes, 3 seconds and 45 hundredths, so the
    // field is 01020345. The hours start again at 00 after 99.
    const qint64 Hundredths = Milliseconds / 10;
    const auto Two = [](qint64 Value) { return QByteArray::number(Value).rightJustified(2, '0'); };
    return Two((Hundredths / 360000) % 100) + Two((Hundredths / 6000) % 60) + Two((Hundredths / 100) % 60)
           + Two(Hundredths % 100);
}

QByteArray PacketHeader(uint8_t RecordType)
{
    // Ten bytes: the eight of the hex text, the record type and a zero. The callers append their
    // fields and PACKET_END before the whole goes through EncodePacket.
    return QByteArray::fromHex("8E00000000000000") + char(RecordType) + char(0);
}

// A field is its tag, its byte count and then the value in that many bytes, lowest first: tag 1,
// count 2, value 0x27 gives 01 02 27 00.
QByteArray Field(uint8_t Tag, int Count, uint64_t Value) { return QByteArray(1, char(Tag)) + char(Count) + NumberToBytesLE(Count, Value); }

// The emulation can run without a view; the notices are then dropped.
void Notify() { if (EmulationState && State().View) State().View->DriversChanged(); }

void SetTimerActive(bool Active)
{
    if (EmulationState && State().View)
        State().View->SetTimerActive(Active);
}

// A file error leaves as EInOutError; BuildEmulatedPassing catches it so that the passing still
// counts as sent.
void LogPassing(const QByteArray& Record)
{
    // The file is opened for each record, so a crash loses none already sent.
    TTextFile File;
    File.OpenAppend(EmulationPassingsFile());
    File.WriteLine(PassingsFileLine(Record));
    File.Flush();
    File.Close();
}

void EmptyPassingsFile()
{
    TTextFile File;
    File.OpenWrite(EmulationPassingsFile());
    File.Close();
}

// The sequence number of a network passing record as sent (0 for any other record).
uint32_t PassingSequence(const QByteArray& Record, QChar Method)
{
    if (!IsNetworkInputMethod(Method))
        return 0;
    // The number is read back from the finished frame because the passings file holds nothing but
    // the raw bytes.
    TCriticalDataType Passing;
    ExtractAMBrc3Record(DecodePacket(Record), Passing);
    return Passing.Sequence > 0 ? uint32_t(Passing.Sequence) : 0;
}

// The entries row of list line Line at the current enduro rotation.
int LineEntryRow(const TEmulationLine& Line) { return Line.Row + State().RotationIndex - 1; }

QString EntryName(int Row, int Slot) { return RaceEntries->Name.GetValue(Row, Slot); }

void AddRaceRowLines(int Row)
{
    for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot)
        if (!EntryName(Row, Slot).trimmed().isEmpty())
            State().Lines.push_back({Row, Slot, false, EntryName(Row, Slot)});
}

// The race the window lists, named as the next race's headings name it; a row without a race of
// the running order by its class and group.
QString RaceHeadingText(int Row)
{
    const int Races = OverallRaces->RacePointer.GetLength();
    if (OverallRaceNumber > 0 && OverallRaceNumber <= Races && OverallRaces->RacePointer.GetValue(OverallRaceNumber) == Row)
        if (const QString Title = TestServices().RaceTitle(OverallRaceNumber).simplified(); !Title.isEmpty())
            return Title;
    // A blank or null group adds nothing, so the heading does not end in a stray space.
    QString Text = RaceData->Name.GetValue(Row).trimmed();
    const QChar Group = RaceData->Group.GetValue(Row);
    if (!Group.isSpace() && !Group.isNull())
        Text += QLatin1Char(' ') + Group;
    return Text;
}

} // namespace

// ---- Start and shut-down ----

QString EmulationInputMethodText(QChar Method)
{
    const QString CrLf = QStringLiteral("\r\n");
    return QStringLiteral("Transponder selected by Transponder Emulation") + CrLf + CrLf +
           QStringLiteral("The emulation stands in for a decoder, so the race input method must be one it emulates: ") +
           InputMethodDescription(QChar(INPUT_PURE_RC4_NETWORK)) + QStringLiteral(", ") +
           InputMethodDescription(QChar(INPUT_RC3_NETWORK)) + QStringLiteral(" or ") +
           InputMethodDescription(QChar(INPUT_AMB20_SERIAL)) + QStringLiteral(". It is now ") +
           InputMethodDescription(Method) + QStringLiteral(".") + CrLf +
           QStringLiteral("Set it in Preferences: Transponders - General Settings - Race input method (the Transponders "
                          "pages show once Transponders is ticked in Preferences: View).");
}

// StartTransponderEmulation repeats none of these checks and would replace a running state with a
// new one, so this has to be asked first.
bool EmulationMayStart()
{
    if (RaceRunningState != RUNNING_NOTHING || TransponderTestState != 0) {
        PopupError(QStringLiteral("Cannot start Transponder Emulation with a race, practice or transponder test running"));
        return false;
    }
    if (EmulationState) {
        PopupError(QStringLiteral("Transponder Emulation already running!"));
        return false;
    }
    if (!IsEmulatedMethod(InputMethod())) {
        PopupError(EmulationInputMethodText(InputMethod()));
        return false;
    }
    return TestServices().CheckCommandRequirement(QLatin1Char('T'));
}

void StartTransponderEmulation(bool KeepPassings)
{
    LogText(EmulationLog, QStringLiteral("StartTransponderEmulation"));
    // The state comes first because the loading and listing below write into it.
    EmulationState = std::make_unique<TTransponderEmulationState>();
    TTransponderEmulationState& S = State();
    TransponderEmulationActive = true;
    S.ClockStartTick = TickCount();
    // Lines 1 to 10 start one after another, 2 s apart, until the settings file says otherwise.
    for (int Line = 1; Line <= 10; ++Line)
        S.InitialDelay.SetValue(Line, 2 * Line);
    // Loaded before the list is built, since UpdateTransponderEmulation copies the initial delays
    // into DueTime and the swap seconds into NextSwapTime.
    LoadTransponderEmulation();
    UpdateTransponderEmulation(false);
    // Selecting a line also saves the settings. Before the loading above this would overwrite the
    // file with the defaults.
    SelectEmulationLine(1);
    // A seed that was set takes the place of the tick count, so the lap variations can be
    // repeated.
    SeedClockRandom(EmulationRandomSeed.Get().value_or(uint32_t(TickCount())));
    // With KeepPassings the file of the stopped session stays for ResendEmulationPassings to
    // replay.
    if (!KeepPassings)
        BeginEmulationPassingsOfSession();
    AddToInfoList(QStringLiteral("Emulation starting..."));
}

bool EmulationMayShutdown()
{
    if (RaceRunningState != RUNNING_NOTHING || TransponderTestState != 0) {
        PopupError(QStringLiteral("Cannot shutdown Transponder Emulation with a race, practice or transponder test running"));
        return false;
    }
    return true;
}

void ShutdownTransponderEmulation()
{
    if (!EmulationState)
        return;
    LogText(EmulationLog, QStringLiteral("ShutdownTransponderEmulation"));
    // The timer is stopped and the settings are saved while the state still exists; both calls do
    // nothing once it is gone.
    SetTimerActive(false);
    TransponderEmulationActive = false;
    SaveTransponderEmulation();
    EmulationState.reset();
}

// ---- Driver list ----

void UpdateTransponderEmulation(bool OpenPractice)
{
    if (!EmulationState)
        return;
    TTransponderEmulationState& S = State();
    S.Lines.clear();
    S.DueTime.clear();
    S.EnduroMode = false;
    S.RaceHeading.clear();
    // Without meeting data the list stays empty, and the view is told so that it does not go on
    // showing the former drivers.
    if (!MeetingDataLoaded || !RaceData || RaceData->Name.GetLength() == 0) {
        Notify();
        return;
    }
    // With no current race, or one that points to no row, the first row is listed.
    int Row = OverallRaceNumber > 0 ? OverallRaces->RacePointer.GetValue(OverallRaceNumber) : 0;
    if (Row <= 0)
        Row = 1;
    S.RaceHeading = RaceHeadingText(Row);

    // OpenPractice lets the caller ask for the open practice list while RaceRunningState does not
    // say so yet.
    const bool Open = RaceRunningState == RUNNING_OPEN_PRACTICE || OpenPractice;
    // With nothing running, a row marked for controlled practice is listed as one; once a race
    // runs the mark no longer counts.
    const bool Controlled = !Open
                            && (RaceRunningState == RUNNING_CONTROLLED_PRACTICE
                                || (RaceRunningState == RUNNING_NOTHING && RaceData->ControlPractice.GetValue(Row)));
    const int Rows = RaceData->Name.GetLength();
    if (!Open && !Controlled && RaceData->Method.GetValue(Row) == QChar(u'E')) {
        // Each team member has his own line; the rotation picks who drives.
        S.EnduroMode = true;
        // At rotation 1 LineEntryRow gives the line's own row. Unlike AddRaceRowLines, the loop
        // below also lists slots without a name, which EmulationTick passes over.
        S.RotationIndex = 1;
        for (int Member = 1; Member <= EnduroTeamSize; ++Member)
            for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot)
                S.Lines.push_back({Member + 1, Slot, true, EntryName(Member + 1, Slot)});
    } else if (Open) {
        // The limit is looked at between races, so a race once begun is listed whole and the list
        // may end above OPEN_PRACTICE_LINES.
        for (int r = 1; r <= Rows && int(S.Lines.size()) <= OPEN_PRACTICE_LINES; ++r)
            AddRaceRowLines(r);
    } else if (Controlled) {
        for (int r = 1; r <= Rows; ++r)
            if (RaceData->RacesInControlPractice.GetValue(Row, r))
                AddRaceRowLines(r);
    } else
        AddRaceRowLines(Row);

    for (size_t i = 0; i < S.Lines.size(); ++i)
        S.DueTime.push_back(S.InitialDelay.GetValue(int(i) + 1));
    S.NextSwapTime = S.EnduroSwapSeconds;
    Notify();
}

QStringList EmulatedDriversWithoutTransponder()
{
    QStringList Names;
    // Club transponder numbers stand in for a missing one when the colour sets number them.
    if (!EmulationState || (LivePreferences && LivePreferences->TransponderAColoursNum > 0))
        return Names;
    for (const TEmulationLine& L : State().Lines) {
        const int Row = LineEntryRow(L);
        const QString Name = EntryName(Row, L.Slot).trimmed();
        // A driver listed in several races is named once.
        if (!Name.isEmpty() && RaceEntries->AMBrc.GetValue(Row, L.Slot) == 0 && !Names.contains(Name))
            Names << Name;
    }
    return Names;
}

QString EmulationWithoutTransponderText(const QStringList& Names)
{
    return QStringLiteral("Transponder Emulation: no transponder number for ") + Names.join(QStringLiteral(", "))
           + QStringLiteral(" - their passings all go out as transponder 0 and their laps are not counted as theirs. Enter "
                            "each driver's transponder number on the meeting setup's drivers page.");
}

void SelectEmulationLine(int Line)
{
    if (!EmulationState)
        return;
    TTransponderEmulationState& S = State();
    // The settings are written at each change of line, so edits made for the line being left are
    // on disk before the selection moves.
    SaveTransponderEmulation();
    S.SelectedLine = Line;
    // A line outside the list is still kept as the selected one, but the transponder and car id
    // texts stay as they were.
    if (Line >= 1 && Line <= int(S.Lines.size())) {
        const TEmulationLine& L = S.Lines[size_t(Line - 1)];
        const int Row = LineEntryRow(L);
        S.SelectedTransponder = QString::number(RaceEntries->AMBrc.GetValue(Row, L.Slot));
        S.SelectedCarId = QString::number(RaceEntries->AMBrcCarId.GetValue(Row, L.Slot));
    }
}

void ToggleAllAutoSending()
{
    TTransponderEmulationState& S = State();
    // The selected line decides for all: if it is sending now, every line is switched off,
    // otherwise every line is switched on.
    const bool Disabled = !S.AutoSendDisabled.GetValue(S.SelectedLine);
    for (int Line = 1; Line <= std::max<int>(int(S.Lines.size()), S.SelectedLine); ++Line)
        S.AutoSendDisabled.SetValue(Line, Disabled);
}

void RememberManualTransponder(const QString& Number)
{
    TTransponderEmulationState& S = State();
    S.ManualTransponder = Number;
    // New numbers go to the front and one already listed keeps its place, so the trimming below
    // drops the number that was added longest ago.
    if (!Number.isEmpty() && !S.ManualItems.contains(Number))
        S.ManualItems.prepend(Number);
    while (S.ManualItems.size() > EMULATION_MANUAL_ITEMS)
        S.ManualItems.removeLast();
}

// Backspace has to pass as well, or a typed digit could not be taken back.
bool ManualTransponderKeyAccepted(QChar Key) { return Key.isDigit() || Key == QChar(u'\b'); }

// ---- Info list ----

void AddToInfoList(const QString& Text)
{
    // The log gets the text even when no emulation runs; the list and the view need the state.
    LogText(EmulationLog, QStringLiteral("AddToInfoList, ") + Text);
    if (!EmulationState)
        return;
    const QString Line = NowTime().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + Text;
    QStringList& Lines = State().InfoLines;
    Lines.append(Line);
    while (Lines.size() > EMULATION_INFO_LINES)
        Lines.removeFirst();
    if (State().View)
        State().View->InfoAdded(Line);
}

// ---- Records ----

QByteArray EmulatedClockRecord(QChar Method, qint64 EmulatedMs)
{
    // The clock record is a passing of car 00 without the closing four digits: at 3723450 ms it is
    // @0001020345, 11 characters. EmulatedMs goes into this serial form alone; the network status
    // record carries no time.
    if (Method == QChar(INPUT_AMB20_SERIAL))
        return QByteArray("@00") + SerialTimeField(EmulatedMs);
    // The network status record carries its check sum like every frame the emulation sends: the
    // reader checks each frame, and an unchecked one would be taken as bad data.
    QByteArray Packet = PacketHeader(0x02);
    Packet += Field(0x01, 2, EMULATED_NOISE);
    Packet += Field(0x07, 2, EMULATED_STATUS_07);
    Packet += Field(0x0C, 1, EMULATED_STATUS_0C);
    Packet += Field(0x06, 1, 0);
    Packet += Field(0x81, 4, uint32_t(EMULATED_DECODER_IDS[0]));
    Packet += char(PACKET_END);
    return EncodePacket(Packet);
}

QByteArray EmulatedSerialPassing(int CarNumber, qint64 EmulatedMs)
{
    // The record has two digits for the car. The empty result tells BuildEmulatedPassing that
    // nothing can be sent. Car 7 at 3723450 ms gives @07010203454500.
    if (CarNumber < 0 || CarNumber > 99)
        return QByteArray();
    return QByteArray("@") + QByteArray::number(CarNumber).rightJustified(2, '0') + SerialTimeField(EmulatedMs)
           + QByteArray("4500");
}

QByteArray EmulatedNetworkPassing(QChar Method, uint32_t Sequence, uint32_t Transponder, uint64_t TimeMicros,
                                  int32_t DecoderId, uint8_t CarId)
{
    QByteArray Packet = PacketHeader(0x01);
    Packet += Field(0x01, 4, Sequence);
    Packet += Field(0x03, 4, Transponder);
    Packet += Field(0x04, 8, TimeMicros);
    Packet += Field(0x05, 2, EMULATED_STRENGTH);
    Packet += Field(0x06, 2, EMULATED_HITS);
    Packet += Field(0x08, 2, 0);
    Packet += Field(0x81, 4, uint32_t(DecoderId));
    // Car id, voltage and temperature go out under the pure RC4 method alone; for RC3 the CarId
    // argument is ignored.
    if (Method == QChar(INPUT_PURE_RC4_NETWORK)) {
        Packet += Field(0x40, 1, CarId);
        Packet += Field(0x30, 1, EMULATED_VOLTAGE);
        Packet += Field(0x31, 1, EMULATED_TEMPERATURE);
    }
    Packet += char(PACKET_END);
    return EncodePacket(Packet);
}

QString PassingsFileLine(const QByteArray& Record)
{
    // Each byte takes three decimal digits and a comma, so 0x8E is written as 142, and a line has
    // four characters for each byte.
    QString Line;
    Line.reserve(Record.size() * 4);
    for (const char Byte : Record)
        Line += QString::number(uint8_t(Byte)).rightJustified(3, QLatin1Char('0')) + QLatin1Char(',');
    return Line;
}

QByteArray PassingsFileRecord(const QString& Line, QChar Method)
{
    // A line cut off by a crash usually fails here, its length being no multiple of four. One cut
    // exactly between two bytes is caught by the check of the whole record at the end.
    if (Line.size() < 4 || Line.size() % 4 != 0)
        return QByteArray();
    QByteArray Record;
    for (qsizetype i = 0; i < Line.size(); i += 4) {
        bool Ok = false;
        const int Value = Line.mid(i, 3).toInt(&Ok);
        if (!Ok || Line[i + 3] != QLatin1Char(',') || Value > 255)
            return QByteArray();
        Record += char(Value);
    }
    // A line is whole when it holds a whole record of the method: a frame up to its end byte,
    // or a serial passing of 15 characters.
    if (Method == QChar(INPUT_AMB20_SERIAL))
        return Record.size() == 15 && Record.startsWith('@') ? Record : QByteArray();
    return Record.startsWith(char(PACKET_START)) && Record.endsWith(char(PACKET_END)) ? Record : QByteArray();
}

QString EmulationPassingsFile() { return QDir(TempFiles).filePath(PassingsFileName); }
QString EmulationSettingsFile() { return QDir(PreferenceFilesFolder).filePath(TransponderEmulation); }

// Line is a list line counted from 1 or one of the two special values, EMULATE_MANUAL_GROUP and
// EMULATE_SELECTED_DRIVER. A list line has to lie within Lines, as it is indexed unchecked.
void BuildEmulatedPassing(int Line)
{
    TTransponderEmulationState& S = State();
    const QChar Method = InputMethod();
    const int32_t DecoderId = EMULATED_DECODER_IDS[std::clamp(S.DecoderIndex, 0, 3)];
    QString Transponder;
    QString CarId;
    QString Name;
    if (Line == EMULATE_MANUAL_GROUP) {
        Transponder = S.ManualTransponder;
        CarId = S.ManualCarId;
    } else if (Line == EMULATE_SELECTED_DRIVER) {
        Transponder = S.SelectedTransponder;
        CarId = S.SelectedCarId;
        // The texts of a selected line outside the list are still sent, just without a name in the
        // info list.
        if (S.SelectedLine >= 1 && S.SelectedLine <= int(S.Lines.size()))
            Name = S.Lines[size_t(S.SelectedLine - 1)].Name;
    } else {
        const TEmulationLine& L = S.Lines[size_t(Line - 1)];
        const int Row = LineEntryRow(L);
        Transponder = QString::number(RaceEntries->AMBrc.GetValue(Row, L.Slot));
        CarId = QString::number(RaceEntries->AMBrcCarId.GetValue(Row, L.Slot));
        Name = EntryName(Row, L.Slot);
    }
    // A driver without a number gets the club number at his line's position, if the colour sets
    // are in use. A manual 0 is sent as typed.
    if (Line != EMULATE_MANUAL_GROUP && Transponder == QStringLiteral("0") && LivePreferences
        && LivePreferences->TransponderAColoursNum > 0) {
        const int Car = Line == EMULATE_SELECTED_DRIVER ? S.SelectedLine : Line;
        Transponder = QString::number(LivePreferences->AMBrcNumbers.GetValue(TransponderColour(u'N', 0), Car));
        CarId = QStringLiteral("0");
    }
    const bool UsesCarId = Method == QChar(INPUT_PURE_RC4_NETWORK);
    QString Display = Transponder;
    if (UsesCarId && !CarId.isEmpty())
        Display += QLatin1Char('-') + CarId;

    QByteArray Record;
    // The serial method has no transponder numbers: the number itself goes out as the car number,
    // and a full transponder number ends in the message below.
    if (Method == QChar(INPUT_AMB20_SERIAL)) {
        Record = EmulatedSerialPassing(Transponder.toInt(), EmulatedClock());
        if (Record.isEmpty()) {
            AddToInfoList(QStringLiteral("Car number above 99 not sent: ") + Display);
            return;
        }
    } else {
        // Raised before use, so S.Sequence is the number of the last passing sent.
        // ContinueEmulationSequenceAfter relies on this. Serial passings leave it alone.
        ++S.Sequence;
        // Network passings carry the time of day in microseconds since 1970, while serial ones
        // carry the time since ClockStartTick.
        const uint64_t Micros = uint64_t(NowDateTime().toMSecsSinceEpoch()) * 1000;
        Record = EmulatedNetworkPassing(Method, S.Sequence, Transponder.toUInt(), Micros, DecoderId,
                                        uint8_t(CarId.toUInt()));
    }
    AppendTransponderInput(Record);
    // The emulation is the decoder: what it sends is timing received.
    TimingReceived = true;
    try {
        LogPassing(Record);
    } catch (const EInOutError& Error) {
        // The passing is in already; only its copy for a crash restart is lost.
        LogText(EmulationLog, QStringLiteral("=== ERROR passings file: ") + QString::fromUtf8(Error.what()));
    }
    if (!Name.isEmpty())
        Display = Name + QLatin1Char(' ') + Display;
    AddToInfoList(QStringLiteral("Sent passing for: ") + Display);
    AddRawDataRow(true, Record);
}

// ---- The tick ----

void EmulationTick()
{
    if (!EmulationState)
        return;
    TTransponderEmulationState& S = State();
    // The timer rests while the tick works and is started again as its last step, so a slow tick
    // is not overtaken by the next.
    SetTimerActive(false);
    const QChar Method = InputMethod();
    const qint64 Clock = EmulatedClock();
    const bool Network = IsNetworkInputMethod(Method);
    // A clock record is due in the first CLOCK_WINDOW_MS of each period. Several ticks may fall
    // into that window, so ClockSent holds it to one record until a tick outside the window clears
    // it.
    const bool Due = (Network && Clock % NETWORK_CLOCK_PERIOD_MS < CLOCK_WINDOW_MS)
                     || (Method == QChar(INPUT_AMB20_SERIAL) && Clock % SERIAL_CLOCK_PERIOD_MS < CLOCK_WINDOW_MS);
    if (Due && !S.ClockSent) {
        const QByteArray Record = EmulatedClockRecord(Method, Clock);
        if (!S.Paused) {
            AppendTransponderInput(Record);
            TimingReceived = true;
            AddRawDataRow(true, Record);
            AddToInfoList(QStringLiteral("Sent clock"));
        }
        // Set while paused too: ending the pause within the same window sends no late clock
        // record.
        S.ClockSent = true;
    } else if (!Due)
        S.ClockSent = false;

    const bool Running = RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_OPEN_PRACTICE
                         || RaceRunningState == RUNNING_CONTROLLED_PRACTICE;
    if (Running && CurrentRunRace) {
        const int64_t Elapsed = CurrentRunRace->RaceElap;
        for (int Line = 1; EmulationState && Line <= int(S.Lines.size()); ++Line) {
            const TEmulationLine& L = S.Lines[size_t(Line - 1)];
            const int32_t Percent = S.AutoSendPercent.GetValue(Line);
            // A percentage of 0 switches the line off just as its disabled flag does.
            if (EntryName(LineEntryRow(L), L.Slot).trimmed().isEmpty() || S.AutoSendDisabled.GetValue(Line)
                || Percent == 0)
                continue;
            // The line stops after its share of the race time: 50 percent of 5 minutes is 150000
            // ms. At 100 there is no limit, so the line goes on sending after the race time is
            // over.
            if (Percent != 100 && Elapsed > int64_t(CurrentRunRace->Rtime) * 60000 * Percent / 100)
                continue;
            // A reference, so the addition below moves the stored due time.
            double& DueTime = S.DueTime[size_t(Line - 1)];
            // At most one passing per line goes out in a tick; a line that is behind catches up
            // over the following ticks.
            if (Elapsed <= DueTime * 1000)
                continue;
            // The due time moves on during a pause as well, so the laps missed are not sent in a
            // burst afterwards.
            if (!S.Paused)
                BuildEmulatedPassing(Line);
            const double Variation = S.LapVariation.GetValue(Line);
            const double r = double(GetClockRandom(RANDOM_STEPS) - 1) / RANDOM_STEPS;
            // The variation is spread evenly around the average: with average 20, variation 2 and
            // r 0.75 the step is 20 + (3 - 2) = 21 seconds. It is added to the former due time and
            // not to the time of this tick, so delays of the timer do not add up.
            DueTime += S.AverageLap.GetValue(Line) + (Variation * r * 2 - Variation);
        }
        // After the last team member the rotation returns to 1. The next swap is counted from the
        // planned time, so a late tick does not shift the later ones.
        if (S.EnduroMode && int64_t(S.NextSwapTime) * 1000 < Elapsed) {
            if (++S.RotationIndex > EnduroTeamSize)
                S.RotationIndex = 1;
            S.NextSwapTime += S.EnduroSwapSeconds;
        }
    }
    SetTimerActive(true);
}

void ResetTransponderEmulationClock()
{
    if (!TransponderEmulationActive || !EmulationState)
        return;
    TTransponderEmulationState& S = State();
    // With 0 the initial delays no longer apply: each line that may send does so at the first tick
    // with the race clock above 0.
    std::fill(S.DueTime.begin(), S.DueTime.end(), 0.0);
    S.ClockStartTick = TickCount();
    // In microseconds since 1970, the same scale as the time in the network passings.
    MainDecoderStartTime = NowDateTime().toMSecsSinceEpoch() * 1000;
}

// ---- Replay after a crash ----

void ContinueEmulationSequenceAfter(uint32_t Sequence)
{
    if (!EmulationState)
        return;
    TTransponderEmulationState& S = State();
    // The number is raised and never lowered: after a replay up to 120 the next passing is 121,
    // while a count already at 130 stays.
    if (uint32_t(S.Sequence) < Sequence)
        S.Sequence = decltype(S.Sequence)(Sequence);
}

void BeginEmulationPassingsOfSession()
{
    if (!EmulationState)
        return;
    // A file that cannot be emptied is logged, and the emulation starts all the same.
    try {
        EmptyPassingsFile();
    } catch (const EInOutError& Error) {
        LogText(EmulationLog, QStringLiteral("Passings file not emptied: ") + QString::fromUtf8(Error.what()));
    }
}

void ResendEmulationPassings()
{
    if (!EmulationState)
        return;
    LogText(EmulationLog, QStringLiteral("ResendEmulationPassings"));
    // No tick may slip a new passing in between the replayed ones or append it to the file that is
    // being read.
    SetTimerActive(false);
    WaitForDecoder(1000);
    const QChar Method = InputMethod();
    int Replayed = 0;
    uint32_t Highest = 0;
    try {
        if (QFile::exists(EmulationPassingsFile())) {
            TTextFile File;
            File.OpenRead(EmulationPassingsFile(), TFileKind::Passings);
            while (!File.Eof()) {
                const QByteArray Record = PassingsFileRecord(File.ReadLine(), Method);
                // The first damaged line ends the replay, and so does a line that does not fit the
                // current input method; what follows it is not sent.
                if (Record.isEmpty())
                    break;
                // Sent straight to the input and not through BuildEmulatedPassing, so the records
                // keep their numbers and times and are not appended to the file again.
                AppendTransponderInput(Record);
                ++Replayed;
                Highest = std::max(Highest, PassingSequence(Record, Method));
            }
        }
        // Emptied once it has been replayed, so another call does not send the same passings
        // twice.
        EmptyPassingsFile();
    } catch (const EInOutError& Error) {
        LogText(EmulationLog, QStringLiteral("=== ERROR passings file: ") + QString::fromUtf8(Error.what()));
    }
    LogTextNumber(EmulationLog, QStringLiteral("Passings replayed"), Replayed);
    // The file holds every passing sent before the stop, also those the race had not taken yet:
    // the next one is numbered after the last of them, as the decoder numbers on, never again
    // under a number the replay just used (the race would take it for that passing once more).
    ContinueEmulationSequenceAfter(Highest);
    const double Elapsed = double(TimeStampDiff(RaceStartTime, TimeStampNow())) / 1000.0;
    // Each line goes on from the present race time. Left at an initial delay of 2 s, a line with
    // 20 s laps would send 15 passings in a row to catch up with a race 300 s old.
    std::fill(State().DueTime.begin(), State().DueTime.end(), Elapsed);
    SetTimerActive(true);
}

// ---- Settings file ----

void LoadTransponderEmulation()
{
    TTransponderEmulationState& S = State();
    const QString FileName = EmulationSettingsFile();
    // Without a file the defaults set by StartTransponderEmulation stand.
    if (!QFile::exists(FileName))
        return;
    TTextFile File;
    try {
        // The sections have no names, so the order of reading has to match the order in which
        // SaveTransponderEmulation writes them.
        File.OpenRead(FileName, TFileKind::Passings);
        const QString Version = File.ReadLine();
        S.AutoSendPercent.LoadFromDisk(&File, EndOfSectionRead1);
        S.AverageLap.LoadFromDisk(&File, EndOfSectionRead1);
        S.InitialDelay.LoadFromDisk(&File, EndOfSectionRead1);
        S.LapVariation.LoadFromDisk(&File, EndOfSectionRead1);
        TResizeString Items{QString()};
        Items.LoadFromDisk(&File, EndOfSectionRead1);
        S.ManualItems.clear();
        // The resize array counts from 1 and the string list from 0; saving shifts the index back.
        for (int i = 1; i <= Items.GetLength(); ++i)
            S.ManualItems.append(Items.GetValue(i));
        const QString Swap = File.ReadLine();
        bool Ok = false;
        const int32_t Seconds = Swap.trimmed().toInt(&Ok);
        // A swap time that is no number leaves the value already in the state.
        if (Ok)
            S.EnduroSwapSeconds = Seconds;
        // The flags are the last section, so an older file simply ends before them and its lines
        // all stay enabled.
        if (CompareVersions(Version, QStringLiteral(">="), DisabledFlagsVersion))
            S.AutoSendDisabled.LoadFromDisk(&File, EndOfSectionRead1);
    } catch (const ETarvexError& Error) {
        LogText(EmulationLog, QStringLiteral("Settings not read: ") + QString::fromUtf8(Error.what()));
        PopupError(QStringLiteral("Error Transponder Emulation settings\r\n") + QString::fromUtf8(Error.what()));
        // Whatever was half read goes; the defaults stand.
        S.AutoSendPercent.Clear();
        S.AverageLap.Clear();
        S.InitialDelay.Clear();
        S.LapVariation.Clear();
        S.AutoSendDisabled.Clear();
        for (int Line = 1; Line <= 10; ++Line)
            S.InitialDelay.SetValue(Line, 2 * Line);
        S.EnduroSwapSeconds = EMULATION_DEFAULT_ENDURO_SWAP;
        S.ManualItems.clear();
    }
}

void SaveTransponderEmulation()
{
    if (!EmulationState)
        return;
    const TTransponderEmulationState& S = State();
    try {
        SafeWriteTextFile(EmulationSettingsFile(), [&S](TTextFile& File) {
            // The version goes first because loading decides by it whether the disabled flags
            // follow.
            File.WriteLine(ExeVersion + QLatin1Char('.') + ExeRelease);
            S.AutoSendPercent.SaveToDisk(&File, EndOfSectionWrite);
            S.AverageLap.SaveToDisk(&File, EndOfSectionWrite);
            S.InitialDelay.SaveToDisk(&File, EndOfSectionWrite);
            S.LapVariation.SaveToDisk(&File, EndOfSectionWrite);
            TResizeString Items{QString()};
            for (int i = 0; i < S.ManualItems.size(); ++i)
                Items.SetValue(i + 1, S.ManualItems[i]);
            Items.SaveToDisk(&File, EndOfSectionWrite);
            File.WriteLine(QString::number(S.EnduroSwapSeconds));
            S.AutoSendDisabled.SaveToDisk(&File, EndOfSectionWrite);
        });
    } catch (const ETarvexError& Error) {
        // A failed write is logged without a message box, and the caller goes on: selecting a line
        // or shutting down does not depend on it.
        LogText(EmulationLog, QStringLiteral("=== ERROR settings not written: ") + QString::fromUtf8(Error.what()));
    }
}
