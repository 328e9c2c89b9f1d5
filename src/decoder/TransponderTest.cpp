/*
 * Runs the two transponder tests around one session object, which holds everything the window
 * shows. TestTransponders checks that a test may open, builds the session, starts the link and
 * shows the window. The window's timer then calls TestTransponderCheck, which takes a pressed key
 * or the next record at the session's own read position and passes it to one of three handlers,
 * chosen by input method and test. The handlers change the session and Redraw copies it to the
 * window. EndTransponderTest undoes it all: window first, then link, then session.
 */
#include "decoder/TransponderTest.h"

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/MissedTransponders.h"
#include "decoder/TransponderCollection.h"
#include "decoder/TransponderMatching.h"
#include "decoder/TransponderTestForm.h"
#include "decoder/TransponderTestServices.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSpeech.h"
#include "kit/tvWindowUtilities.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "platform/SpeechMarkup.h"
#include "platform/WindowMessages.h"

#include <QScopedValueRollback>
#include <QCoreApplication>

uint8_t TransponderTestState = TRANSPONDER_TEST_CLOSED;
bool TransponderTestDone = false;
bool TestUseAllRaces = false;
QChar TestKeyPressed;
QStringList UncheckedDriverNames;
QStringList UncheckedDriverPhonetics;
QHash<QPair<int, int>, int> TestGridRows;

namespace {

const QString TestName = QStringLiteral("TransponderTest");
// The normal test is setting up its link for the user.
bool NormalTestOpening = false;
const QString CheckName = QStringLiteral("TestTransponderCheck");
constexpr int QuickMessageNumber = 28;
constexpr int TwoDecimals = 2;

// Owns the open test; null means that none is open. The pointer from OpenTransponderTest and the
// references taken below dangle once EndTransponderTest has reset it, so none of them may be kept
// across a call that can close the test.
std::unique_ptr<TTransponderTestSession> Session;

const TPreferences& LivePrefs() { return *LivePreferences; }

int MaximumCars() { return LivePrefs().MaximumCarsInRace; }

// Has its full width from the start, so the handlers can write a cell by its index without growing
// the row first.
QStringList EmptyRow() { return QStringList(TRANSPONDER_TEST_COLUMNS, QString()); }

// Dividing by 1000.0 rather than 1000 keeps the fraction: 12340 gives "12.34" and 500 gives
// "0.50".
QString Seconds(int32_t Milliseconds) { return QString::number(Milliseconds / 1000.0, 'f', TwoDecimals); }

void Redraw()
{
    if (Session)
        RedrawTransponderTestWindow(*Session);
}

// The item's text followed by Tail, spoken as one call.
void SpeakItemWith(const TSpeechInfo& Item, const QString& Tail)
{
    // Works on a copy, so the preference keeps its own text and the tails of earlier calls do not
    // pile up in it.
    TSpeechInfo Call = Item;
    Call.SpeechText = Item.SpeechText + Tail;
    Call.UseSpeech = true;
    Sound(Call);
}

void PlayItem(const TSpeechInfo& Item)
{
    TSpeechInfo Copy = Item;
    Sound(Copy);
}

// A car number or key registered in a test without transponder numbers.
void PlayCarRegistered(int32_t Car)
{
    PlayItem(LivePrefs().WavDefaultLapRegistered);
    SoundListItem(LivePrefs().WavFlagID, Car);
}

// Replaces the whole of row 0, so the grid must already have its rows; BuildSession sizes it
// before calling this.
void NormalHeadings(TTransponderTestSession& S, bool Numbers)
{
    QStringList Headings = EmptyRow();
    Headings[0] = QStringLiteral("Decoder");
    Headings[1] = QStringLiteral("Tx No");
    Headings[2] = QStringLiteral("No. Hits");
    Headings[3] = QStringLiteral("Time");
    if (Numbers) {
        Headings[4] = QStringLiteral("Strength/Noise");
        Headings[5] = QStringLiteral("Sequence No.");
        Headings[6] = QStringLiteral("Description");
        Headings[7] = QStringLiteral("Temperature");
        Headings[8] = QStringLiteral("Voltage");
    } else {
        Headings[4] = QStringLiteral("Description");
    }
    S.Grid[0] = Headings;
}

// Reached from the passing that blanks the last unchecked name. Besides switching the labels it
// can shorten a running countdown, but it never lengthens one.
void AllDriversChecked(TTransponderTestSession& S)
{
    LogText(CheckName, QStringLiteral("All drivers checked..."));
    S.UncheckedShown = false;
    S.AllCheckedShown = true;
    if (!LivePrefs().AutoAdjustCountdown)
        return;
    const int32_t Remaining = TestServices().CountdownRemaining();
    const int32_t Wanted = LivePrefs().AutoAdjustCountdownTime;
    // Remaining is in milliseconds and Wanted in seconds. With Wanted 60, a remaining 90000
    // becomes 90 and the countdown restarts at 60, while 60999 becomes 60 and is left alone.
    // INT32_MAX is left alone too; without that test it would pass for a very long countdown and
    // start one.
    if (Remaining == INT32_MAX || Remaining / 1000 <= Wanted)
        return;
    LogTextNumber(CheckName, QStringLiteral("Auto Adjust: "), Remaining);
    LogText(CheckName, QStringLiteral("Auto Adjust triggered."));
    TestServices().StartCountdown(Wanted);
}

bool AnyUnchecked()
{
    const int Last = std::min(int(UncheckedDriverNames.size()) - 1, MaximumCars());
    for (int Row = 1; Row <= Last; ++Row)
        if (!UncheckedDriverNames[Row].trimmed().isEmpty())
            return true;
    return false;
}

// Matches the transponder to a race row and slot, then finds the checklist row through
// TestGridRows. What matches neither a club nor an entry transponder goes to the missed list; a
// match without a checklist row, such as a driver of a race not listed, is dropped silently.
void QuickTestPassing(TTransponderTestSession& S, const TCriticalDataType& Record)
{
    // A status, an echo or a frame the reader could not read carries no transponder: listing its
    // marker as a missed number would send the operator looking for a car that does not exist.
    if (Record.Data < 0) {
        LogTextNumber(CheckName, QStringLiteral("No transponder in record: "), Record.Data);
        return;
    }
    TTransponderMatch Match;
    FindMatchAMBrc(Record, TestUseAllRaces ? QChar(TRANSPONDER_FIND_ENTRIES) : QChar(TRANSPONDER_FIND_QUICK_TEST), 0, false,
                   Match);
    // Has to come before the next test, which would otherwise note a status as a missed
    // transponder.
    if (Match.Kind == QChar(MATCH_STATUS))
        return;
    if (Match.Kind != QChar(MATCH_CLUB) && Match.Kind != QChar(MATCH_ENTRY)) {
        NoteMissedTransponder(S, Record);
        return;
    }
    // A club transponder of an empty slot has no row.
    const int Row = TestGridRows.value({Match.Race, Match.Driver}, 0);
    if (Row < 1 || Row >= S.Grid.size())
        return;
    const QString Name = S.Grid[Row][1];
    const QString Phonetic = MeetingDataLoaded ? RaceEntries->Phonetic.GetValue(Match.Race, Match.Driver) : QString();
    // A car standing on the loop is read again and again. Its repeats end here, so they cannot
    // reach AllDriversChecked a second time; the preference decides whether the name is spoken
    // again.
    if (S.Grid[Row][2] == CheckedText) {
        if (LivePrefs().RecallCheckedDriversInQuickTest)
            Sound(Name, Phonetic);
        return;
    }
    S.Grid[Row][2] = CheckedText;
    Sound(Name, Phonetic);
    // Blanking the name is what takes the driver off the list, as AnyUnchecked and
    // CallUncheckedDrivers both pass over blank names. The phonetic name can stay, because it is
    // read only for rows whose name is not blank.
    if (Row < UncheckedDriverNames.size())
        UncheckedDriverNames[Row].clear();
    if (!AnyUnchecked())
        AllDriversChecked(S);
}

// Adds one grid row per record, whatever its kind, so echoes, unreadable frames and clock messages
// show as well as passings.
void NormalTestPassing(TTransponderTestSession& S, const TCriticalDataType& Record)
{
    // The size counts the heading row. At 101 rows, which is 100 passings, the oldest at index 1
    // goes before the new one is added, so the grid stays at 101.
    if (S.Grid.size() > TRANSPONDER_TEST_MAX_ROWS)
        S.Grid.removeAt(1);
    // The empty row under the headings takes the first passing.
    if (S.Grid.size() != 2 || !S.Grid[1].join(QString()).isEmpty())
        S.Grid.append(EmptyRow());
    // A reference into the list: adding or removing grid rows while it is in use would leave it
    // dangling, so the trimming and appending are done above.
    QStringList& Row = S.Grid.last();
    Row[0] = QString::number(Record.DecoderID);
    switch (Record.Data) {
    case CRITICAL_DATA_ECHO: Row[1] = QStringLiteral("Echo"); break;
    case CRITICAL_DATA_BAD: Row[1] = QStringLiteral("Error"); break;
    case CRITICAL_DATA_STATUS: Row[1] = QStringLiteral("Clock"); break;
    default: Row[1] = TransponderNumberText(LivePrefs().RaceInputMethod, Record.Data, Record.CarId);
    }
    Row[2] = QString::number(Record.Hits);
    Row[3] = Seconds(Record.Time);
    Row[4] = QString::number(Record.Strength);
    Row[5] = QString::number(Record.Sequence);
    Row[7] = Record.Temperature != 0 ? QString::number(DecoderTemperature(LivePrefs(), Record.Temperature)) : QString();
    // Zero leaves the cell blank, as with the temperature. Other values are tenths: 124 shows as
    // "12.4".
    Row[8] = Record.Voltage != 0 ? QString::number(Record.Voltage / 10.0, 'f', 1) : QString();
    // A clock message has no transponder to look up, so it gets a fixed description instead of a
    // match.
    if (Record.Data == CRITICAL_DATA_STATUS) {
        Row[6] = QStringLiteral("Clock value");
    } else {
        TTransponderMatch Match;
        FindMatchAMBrc(Record, TRANSPONDER_FIND_ENTRIES_AND_DATABASE, 0, false, Match);
        Row[6] = Match.Kind == QChar(MATCH_CLUB)    ? QStringLiteral("Club")
                 : Match.Kind == QChar(MATCH_ENTRY) ? QStringLiteral("Personal")
                                                    : QStringLiteral("??????");
    }
    S.ScrollToRow = int(S.Grid.size()) - 1;
    // A number within the range of car numbers is also announced as a car; larger numbers are only
    // listed.
    if (Record.Data >= 1 && Record.Data <= MaximumCars())
        PlayCarRegistered(Record.Data);
}

// Car numbers of a text decoder, or keys: the car's row is marked.
void CarNumberPassing(TTransponderTestSession& S, const TCriticalDataType& Record)
{
    if (Record.Data == CRITICAL_DATA_STATUS) {
        S.InfoText = QStringLiteral("Decoder clock value: ") + Seconds(Record.Time);
        return;
    }
    // A record finds its row by row number or by the key text in column 1, which BuildSession sets
    // to the row number modulo 10. So 10 finds row 10 by number, 0 finds the same row by its text
    // "0", and 11 finds row 11, as no row has the text "11". A number that fits no row changes
    // nothing.
    const QString Number = QString::number(Record.Data);
    for (int Row = 1; Row < S.Grid.size(); ++Row) {
        if (Row != Record.Data && S.Grid[Row][1] != Number)
            continue;
        S.Grid[Row][2] = RegisteredText;
        S.Grid[Row][3] = QString::number(Record.Hits);
        PlayCarRegistered(Record.Data);
        return;
    }
}

// Turns the reader's "something arrived" flag into the panel's state. Silence changes nothing
// until it has lasted longer than DECODER_LOST_AFTER_MS; until then the last state shown stays.
void ShowDecoderStatus(TTransponderTestSession& S)
{
    bool Received = false;
    {
        QMutexLocker Lock(&CriticalBufferLock);
        // Reads and clears the flag in one step, so a check learns only what arrived since the one
        // before, and an arrival in between is not wiped out unseen.
        Received = TimingReceived.exchange(false);
    }
    const QDateTime Now = NowDateTime();
    if (Received) {
        S.DecoderStatus = TDecoderStatusShown::Connected;
        S.DecoderStatusText = DecoderConnectedText;
        DecoderLastSeen = Now;
        return;
    }
    // With no earlier time to measure from, the silence is counted from this check.
    if (!DecoderLastSeen.isValid())
        DecoderLastSeen = Now;
    if (DecoderLastSeen.msecsTo(Now) <= DECODER_LOST_AFTER_MS)
        return;
    S.DecoderStatus = TDecoderStatusShown::NotConnected;
    S.DecoderStatusText = DecoderNotConnectedText;
    if (LivePrefs().TransponderCallIfNoDecoder)
        PlayItem(LivePrefs().WavDecoderConnectionLost);
    if (LivePrefs().TransponderSuspendIfNoDecoder)
        TestServices().DelayCountdown();
    // Restarts the wait, so the sound and the countdown delay come once per period of silence and
    // not on each 50 ms check.
    DecoderLastSeen = Now;
}

// The window tells the decoder's state from the moment it shows: heard since the link started, or
// not (yet). The warning that repeats while it stays silent still waits its fifteen seconds.
void ShowDecoderStatusAtOpening(TTransponderTestSession& S)
{
    // Read without clearing, unlike in ShowDecoderStatus, so the first check still finds the flag
    // and sets DecoderLastSeen from it.
    const bool Heard = TimingReceived;
    S.DecoderStatus = Heard ? TDecoderStatusShown::Connected : TDecoderStatusShown::NotConnected;
    S.DecoderStatusText = Heard ? DecoderConnectedText : DecoderNotConnectedText;
}

// Prepares everything the window shows before the window exists. The session has to be stored,
// with its Option set, before FillTransponderTestGrid runs, because that function works on the
// stored session and returns at once unless it is a quick test.
void BuildSession(QChar Option)
{
    const bool Quick = Option == QChar(TRANSPONDER_TEST_QUICK);
    const bool Numbers = IsTransponderNumberInputMethod(LivePrefs().RaceInputMethod);
    Session = std::make_unique<TTransponderTestSession>();
    TTransponderTestSession& S = *Session;
    S.Option = Option;
    S.Caption = Quick ? QStringLiteral("Quick Test") : QStringLiteral("Transponder Test");
    S.Grid = QList<QStringList>(MaximumCars() + 1, EmptyRow());
    // The normal test shows all columns; the quick test starts with all hidden and turns on
    // columns 1 to 3 below.
    S.ColumnShown = QList<bool>(TRANSPONDER_TEST_COLUMNS, !Quick);
    S.MissedGrid = {{QStringLiteral("Tran #"), QStringLiteral("Driver Name"), QStringLiteral("Race")}, {QString(), QString(), QString()}};
    if (Quick) {
        S.Grid[0][1] = QStringLiteral("Driver");
        S.Grid[0][2] = QStringLiteral("Status");
        S.Grid[0][3] = QStringLiteral("Race");
        for (int Column = 1; Column <= 3; ++Column)
            S.ColumnShown[Column] = true;
        S.DecoderStatusShownPanel = LivePrefs().TransponderWarnIfNoDecoder;
        FillTransponderTestGrid();
    } else {
        NormalHeadings(S, Numbers);
        S.QuickControlsShown = false;
        S.UncheckedShown = false;
        if (!Numbers)
            for (int Row = 1; Row < S.Grid.size(); ++Row) {
                // The text is the last digit of the car number, so car 10 shows "0" and car 11
                // shows "1". CarNumberPassing relies on it to find car 10 from a 0.
                S.Grid[Row][1] = QString::number(Row % 10);
                S.Grid[Row][2] = QStringLiteral("no reading");
            }
    }
    if (!Quick && Numbers) {
        S.InfoText = QStringLiteral("AMBrc Decoder ID: ") + QString::number(MainDecoderID);
        S.InfoShown = true;
    } else if (LivePrefs().RaceInputMethod == QChar(INPUT_AMB20_SERIAL)) {
        S.InfoShown = true;   // it carries the decoder clock
    }
    // With transponder numbers the rows are passings, not cars, so the row per car is dropped. The
    // one empty row left is what NormalTestPassing looks for and fills first.
    if (!Quick && Numbers)
        S.Grid = {S.Grid[0], EmptyRow()};
}

} // namespace

TTransponderTestSession* OpenTransponderTest() { return Session.get(); }

// The refusals come first and change nothing. After them the order matters: another test still
// closing is ended, the normal test sets up its link, the session is built, and only then is the
// link started, since its start position is stored in the session. The state is set last before
// showing, so a failed setup leaves no test marked open.
void TestTransponders(QChar Option)
{
    LogText(TestName, QStringLiteral("TestTransponders, ") + Option);
    const bool Quick = Option == QChar(TRANSPONDER_TEST_QUICK);
    TTransponderTestServices& Services = TestServices();
    if (!Services.CheckCommandRequirement(u'Q') || !Services.CheckCommandRequirement(u'T')
        || (Quick && !Services.CheckCommandRequirement(u'P')))
        return;
    if (Quick && !IsTransponderNumberInputMethod(LivePrefs().RaceInputMethod)) {
        DisplayDialog(QuickMessageNumber, DialogMessages[QuickMessageNumber]);
        return;
    }
    if (Quick && TransponderTestState == TRANSPONDER_TEST_NORMAL_OPEN) {
        PopupError(QStringLiteral("Cannot open Quick Transponder Test, normal test is open"));
        return;
    }
    if (!Quick && TransponderTestState == TRANSPONDER_TEST_QUICK_OPEN) {
        PopupError(QStringLiteral("Cannot open normal Transponder Test, Quick test is open"));
        return;
    }
    // A collection reading the loop has the link; the test opens once it has ended.
    if (PutOffTransponderTestForCollection(Option))
        return;
    // Set before the link is set up, so it holds even when SetupTransponders fails below.
    TransponderTestDone = true;
    if (Session && Session->Option == Option) {
        if (Quick)
            FillTransponderTestGrid();
        ShowTransponderTestWindow(*Session);
        return;
    }
    // The other test, still closing: it goes before this one opens.
    if (Session)
        EndTransponderTest();
    // Setting the link up waits on the decoder with the events running: a quick test falling
    // due on the clock meanwhile must find the normal test already taken.
    const QScopedValueRollback Opening(NormalTestOpening, NormalTestOpening || !Quick);
    if (!Quick) {
        ShutdownTransponders(LivePrefs().RaceInputMethod);
        if (!SetupTransponders(false))
            return;
    }
    // A key left from an earlier test would otherwise be taken as this test's first passing.
    TestKeyPressed = QChar();
    if (CurrentRunRace)
        CurrentRunRace->RaceElap = -1;
    BuildSession(Option);
    const TCriticalReadIndex Start = StartTransponders(false);
    // Without a started link a quick test would take old passings in the ring for drivers seen
    // now, so it reads only what comes; the normal test shows what the ring holds.
    if (Start != TRANSPONDERS_NOT_STARTED)
        Session->ReadPos = Start;
    else
        Session->ReadPos = Quick ? CriticalBufferWriteCount() : 0;
    TransponderTestState = Quick ? TRANSPONDER_TEST_QUICK_OPEN : TRANSPONDER_TEST_NORMAL_OPEN;
    ShowDecoderStatusAtOpening(*Session);
    ShowTransponderTestWindow(*Session);
    LogExit(TestName);
}

void StartQuickTestOnItsOwn()
{
    // The user opened the normal test himself meanwhile, or is opening it (the delay after a race
    // still running): it has the link, and a refusal would be an error about a command nobody gave.
    if (NormalTestOpening || TransponderTestState == TRANSPONDER_TEST_NORMAL_OPEN) {
        LogText(TestName, QStringLiteral("quick test not started: the normal test is open"));
        return;
    }
    // A named object, so it lasts until the function returns and covers the whole opening.
    const TActingOnItsOwn OnItsOwn;
    AddStatusBarMessage(QStringLiteral("Starting quick transponder test..."), QString());
    TestTransponders(QChar(TRANSPONDER_TEST_QUICK));
    AddStatusBarMessage(QStringLiteral("Started quick transponder test"), QString());
}

// Looks up the race row at the current overall number when nothing is running, and at the one
// after it otherwise: with number 5 that is entry 5 or entry 6. The result 0, given when there is
// no race list, makes the quick test's checklist empty.
int NextRaceRow()
{
    if (!OverallRaces)
        return 0;
    return OverallRaces->RacePointer.GetValue(OverallRaceNumber + (RaceRunningState != RUNNING_NOTHING ? 1 : 0));
}

namespace {
// The car whose key Key is (0: none): car 10 is '0', the cars after it letters.
int CarOfKey(QChar Key)
{
    for (int Car = 1; Car <= MaximumCars(); ++Car)
        if (LivePrefs().CarKey.GetValue(Car) == Key)
            return Car;
    return 0;
}
} // namespace

// The order decides what wins: a requested close comes before everything, the decoder status is
// brought up to date even without a reader, and a pressed key goes ahead of the ring. At most one
// record is handled per call, which keeps the window responsive during a burst; the rest wait for
// the next checks.
void TestTransponderCheck()
{
    LogText(CheckName, CheckName);
    if (!Session)
        return;
    if (TransponderTestState == TRANSPONDER_TEST_CLOSING_FOR_START || TransponderTestState == TRANSPONDER_TEST_CLOSE_REQUESTED) {
        EndTransponderTest();
        return;
    }
    TTransponderTestSession& S = *Session;
    // Told whether or not a reader runs: with no decoder found there is none, and the panel must
    // still turn red and warn.
    const TDecoderStatusShown Shown = S.DecoderStatus;
    ShowDecoderStatus(S);
    if (!TransponderThreadRunning()) {
        LogText(CheckName, QStringLiteral("exiting..."));
        if (S.DecoderStatus != Shown)
            Redraw();
        return;
    }
    LogText(CheckName, QStringLiteral("Checking..."));
    TCriticalDataType Record;
    if (!TestKeyPressed.isNull()) {
        // The key stands in for a record with the car number as its data. The ring is not read in
        // this call, so no passing is skipped.
        Record.Data = CarOfKey(TestKeyPressed);
        TestKeyPressed = QChar();
    } else if (!CheckCriticalBuffer(S.ReadPos) || !ReadCriticalBuffer(S.ReadPos, Record)) {
        Redraw();
        QCoreApplication::processEvents();
        return;
    }
    LogText(CheckName, QStringLiteral("Data found..."));
    LogTextNumber(CheckName, QStringLiteral("Data: "), Record.Data);
    if (!IsTransponderNumberInputMethod(LivePrefs().RaceInputMethod))
        CarNumberPassing(S, Record);
    else if (S.Option == QChar(TRANSPONDER_TEST_QUICK))
        QuickTestPassing(S, Record);
    else
        NormalTestPassing(S, Record);
    Redraw();
    // Runs waiting events, among them a click on Close, which can free the session. Nothing after
    // this may use S.
    QCoreApplication::processEvents();
}

// Starts the checklist afresh: drivers already ticked off are unchecked again. The grid, the two
// name lists and TestGridRows are rebuilt together and share their row numbers, so a change to one
// must be made to all.
void FillTransponderTestGrid()
{
    if (!Session || Session->Option != QChar(TRANSPONDER_TEST_QUICK))
        return;
    TTransponderTestSession& S = *Session;
    // Index 0 is a blank in place of the heading row, so that index and grid row agree.
    UncheckedDriverNames = {QString()};
    UncheckedDriverPhonetics = {QString()};
    TestGridRows.clear();
    S.Grid = {S.Grid.value(0, EmptyRow()), EmptyRow()};
    if (MeetingDataLoaded && RaceData && RaceEntries) {
        const int First = TestUseAllRaces ? 1 : NextRaceRow();
        const int Last = TestUseAllRaces ? RaceData->Name.GetLength() : First;
        int Row = 0;
        // First is 0 when there is no next race, and the loop then adds nothing. Blank slots take
        // no row: with drivers in slots 1 and 3 only, slot 3 gets row 2, which is why passings go
        // through TestGridRows.
        for (int RaceRow = std::max(First, 1); First > 0 && RaceRow <= Last; ++RaceRow) {
            const QString Group = RaceData->Name.GetValue(RaceRow) + QStringLiteral(" ") + TestServices().RaceGroupText(RaceRow);
            for (int Slot = 1; Slot <= MaximumCars(); ++Slot) {
                const QString Name = RaceEntries->Name.GetValue(RaceRow, Slot);
                if (Name.trimmed().isEmpty())
                    continue;
                ++Row;
                while (S.Grid.size() <= Row)
                    S.Grid.append(EmptyRow());
                S.Grid[Row][1] = Name;
                S.Grid[Row][2] = NotCheckedText;
                S.Grid[Row][3] = Group;
                UncheckedDriverNames.append(Name);
                UncheckedDriverPhonetics.append(RaceEntries->Phonetic.GetValue(RaceRow, Slot));
                TestGridRows.insert({RaceRow, Slot}, Row);
            }
        }
    }
    Redraw();
}

void CallUncheckedDrivers()
{
    QString Names;
    for (int Row = 1; Row < UncheckedDriverNames.size(); ++Row) {
        if (UncheckedDriverNames[Row].trimmed().isEmpty())
            continue;
        const QString Phonetic = UncheckedDriverPhonetics.value(Row);
        // Each name brings its own leading comma, which also parts the first one from the
        // preference's text. The names are escaped because they become part of speech markup,
        // where characters such as & have a meaning.
        Names += QStringLiteral(", ") + EscapeSpeechText(Phonetic.trimmed().isEmpty() ? UncheckedDriverNames[Row] : Phonetic);
    }
    if (!Names.isEmpty())
        SpeakItemWith(LivePrefs().WavUncheckedDriversInQuickTest, Names);
}

// Also reached when the window is closed from its title bar. Without a session it does nothing, so
// a second call is harmless.
void EndTransponderTest()
{
    LogText(TestName, QStringLiteral("Closing...TestTransponderForm"));
    if (!Session)
        return;
    CloseTransponderTestWindow();
    StopTransponders();
    // Must be tested before the state is set to closed, which would lose the request to start the
    // race.
    if (TransponderTestState == TRANSPONDER_TEST_CLOSING_FOR_START)
        PostToMainWindow(WM_START_RACE, 0, 0);
    TransponderTestState = TRANSPONDER_TEST_CLOSED;
    // Kept aside because the session is gone when it is needed. The preferences are cancelled
    // last, with the test fully closed.
    const bool Shelled = Session->ShelledToPrefs;
    Session.reset();
    if (Shelled)
        TestServices().CancelPreferences();
}

void TransponderTestOkClick()
{
    LogText(TestName, QStringLiteral("TransponderForm.OkButtonClick"));
    TransponderTestState = TRANSPONDER_TEST_CLOSE_REQUESTED;
    // Ended here rather than by the next check: a test whose check no longer runs (its window
    // hidden, its timer stopped) must not stay open holding the decoder link after Close.
    TestTransponderCheck();
}

void UseAllRacesClick()
{
    TestUseAllRaces = !TestUseAllRaces;
    // The refill clears the ticks as well, so drivers already seen have to pass again.
    FillTransponderTestGrid();
}

void SetAllUncheckedClick()
{
    // For an open quick test the refill below builds the names anew; otherwise it returns early
    // and the list stays blank.
    for (QString& Name : UncheckedDriverNames)
        Name.clear();
    if (Session) {
        Session->UncheckedShown = true;
        Session->AllCheckedShown = false;
    }
    FillTransponderTestGrid();
}

void TransponderTestKeyPress(QChar Key)
{
    // Only one key is held, so a second car key before the next check replaces the first. Other
    // keys leave a waiting car key in place.
    if (CarOfKey(Key) != 0)
        TestKeyPressed = Key;
}

void OpenTestPreferencesPage(const QString& PageCaption)
{
    if (Session && TestServices().OpenPreferencesPage(PageCaption))
        Session->ShelledToPrefs = true;
}
