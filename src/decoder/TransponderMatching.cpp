/*
 * Works out which driver a timed transponder number belongs to, and which club colour set a race
 * uses. FindMatchAMBrc searches its sources in a fixed order and stops at the first answer:
 * practice cars, entries, driver database, club sets, and last the cars of the running race. The
 * club step calls TransponderColour to narrow its search to one set, so a change to the colour
 * rules also changes which passings match. The code reads the live preferences and the global race
 * state, and rows, slots, sets and positions count from 1, with 0 for none.
 */
#include "decoder/TransponderMatching.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"

#include <algorithm>

uint16_t ForcedTransponderColour = 0;
TSeam<TNextRaceTransponderView> NextRaceTransponderView;

namespace {

const QString MatchName = QStringLiteral("FindMatchAMBrc");
const QString ColourName = QStringLiteral("TransponderColour");

bool PracticeRunning()
{
    return RaceRunningState == RUNNING_OPEN_PRACTICE || RaceRunningState == RUNNING_CONTROLLED_PRACTICE;
}

// A race running, its results open, a controlled practice running, or results just closed: the
// race the meeting calls next is then the one after OverallRaceNumber.
bool NextRaceMovedOn()
{
    // Open practice is left out on purpose of this list: while it runs, the race called next is
    // still OverallRaceNumber itself.
    return RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_RACE_FINISHED
           || RaceRunningState == RUNNING_CONTROLLED_PRACTICE || RaceRunningState == RUNNING_RESULTS_CLOSED;
}

// Turns a place in the running order into a race row. Without a running order the answer is 0,
// which FindMatchAMBrc takes as "no race named".
int RaceRowOf(int OverallRace) { return OverallRaces ? OverallRaces->RacePointer.GetValue(OverallRace) : 0; }

// Gives 0 without race data, so loops from 1 to this count simply do not run.
int RaceRows() { return RaceData ? RaceData->Name.GetLength() : 0; }

// The place of running-order entry OverallRace within its round; with FinalsAsOne every final
// round counts as one round. 0 outside the running order.
int PlaceInRound(int OverallRace, bool FinalsAsOne)
{
    if (!OverallRaces || OverallRace < 1 || OverallRace > OverallRaces->RacePointer.GetLength())
        return 0;
    // Counts the entries up to and including this one that share its round. With rounds 1, 1, 1,
    // 2, 2 the fifth entry gets place 2. If rounds 1 and 2 were both finals and FinalsAsOne were
    // set, it would get place 5.
    const int Round = OverallRaces->RoundNo.GetValue(OverallRace);
    const bool Final = Round > NumberOfHeatRounds;
    int Place = 0;
    for (int n = 1; n <= OverallRace; ++n) {
        const int Other = OverallRaces->RoundNo.GetValue(n);
        if (Other == Round || (FinalsAsOne && Final && Other > NumberOfHeatRounds))
            ++Place;
    }
    return Place;
}

// Whether a transponder stored with car id Stored is the one a passing with car id Passing came
// from: only PureRC4 passings carry a car id; the other methods' passings carry none (0), so a
// number stored with one ("0004001-1") still matches them.
bool MatchesCarId(int32_t Stored, int32_t Passing)
{
    return LivePreferences->RaceInputMethod != QChar(INPUT_PURE_RC4_NETWORK) || Stored == Passing;
}

// The car of the running race with this number (and car id, where the method's passings carry
// one); 0 when none.
int RunningCarOf(const TCriticalDataType& Record)
{
    if (!CurrentRunRace || CurrentRunRace->Drivers.empty())
        return 0;
    // Only the first element of Drivers is searched, and the lowest car wins when two hold the
    // same number. The caller must have turned away number 0 before, because a car without a
    // transponder would match it.
    const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
    const int Count = Cars.Name.GetLength();
    for (int Car = 1; Car <= Count; ++Car)
        if (Cars.AMBrc.GetValue(Car) == Record.Data && MatchesCarId(Cars.AMBrcCarId.GetValue(Car), Record.CarId))
            return Car;
    return 0;
}

// Every exit of FindMatchAMBrc passes through here, so each search leaves its result in the log. A
// new exit should do the same.
void Finish(TTransponderMatch& Result, uint16_t Race, uint16_t Driver, QChar Kind)
{
    Result = {Race, Driver, Kind};
    LogText(MatchName, QString::number(Race) + QStringLiteral(", ") + QString::number(Driver) + QStringLiteral(", ") + Kind);
}

// The preference set holds the colours from element 1 on; element 0 is never used.
QString ColourSetName(const TPreferences& P, int Set) { return P.TransponderColourName.value(Set); }

} // namespace

int32_t CombinedNumberToTranNo(const QString& Text)
{
    // Only the text before the first dash is converted: "0004001-1" gives 4001. A text that starts
    // with a dash leaves nothing to convert and gives 0.
    const qsizetype Dash = Text.indexOf(QLatin1Char('-'));
    bool Ok = false;
    const int32_t Number = (Dash < 0 ? Text : Text.left(Dash)).trimmed().toInt(&Ok);
    LogText(QStringLiteral("CombinedNumberToTranNo"), QStringLiteral("CombinedNumberToTranNo, ") + Text + QStringLiteral(",")
                                                          + BooleanToLogText(Ok));
    return Ok ? Number : 0;
}

int32_t CombinedNumberToCarId(const QString& Text)
{
    const qsizetype Dash = Text.indexOf(QLatin1Char('-'));
    // A missing dash, or a dash at the very end, leaves a null character that fails the digit test
    // below. Just one character is read, so "4001-12" gives 1.
    const QChar Digit = Dash < 0 || Dash + 1 >= Text.size() ? QChar() : Text[Dash + 1];
    const bool Ok = Digit >= u'0' && Digit <= u'9';
    LogText(QStringLiteral("CombinedNumberToCarId"), QStringLiteral("CombinedNumberToCarId, ") + Text + QStringLiteral(",")
                                                         + BooleanToLogText(Ok));
    return Ok ? Digit.unicode() - u'0' : 0;
}

QString SpacedNumberText(int32_t Number, int32_t CarId)
{
    // Puts a single space between digits but none before the first, so the two spaces added
    // between number and car id remain the only wider gap.
    auto Spaced = [](int32_t Value) {
        const QString Digits = QString::number(Value);
        QString Text;
        for (qsizetype i = 0; i < Digits.size(); ++i) {
            if (i > 0)
                Text += QLatin1Char(' ');
            Text += Digits[i];
        }
        return Text;
    };
    return Spaced(Number) + QStringLiteral("  ") + Spaced(CarId);
}

void FindMatchAMBrc(const TCriticalDataType& Record, QChar Mode, int SuperPoleCar, bool Allocated, TTransponderMatch& Result)
{
    LogText(MatchName, QStringLiteral("FindMatchAMBrc, ") + QString::number(Record.Data) + QStringLiteral(",")
                           + QString::number(Record.CarId) + QStringLiteral(",") + Mode);
    const TPreferences& P = *LivePreferences;
    if (Mode == TRANSPONDER_FIND_CURRENT_RACE && !MeetingDataLoaded && !PracticeRunning())
        ShowAssertionFailure(MatchName, QStringLiteral("option=TRANSPONDER_FIND_CURRENT_RACE and no entries or not practice"),
                             false);
    // Clears what the caller passed in. The last line of this method reports Result as it stands,
    // so an old match would otherwise come back when nothing is found.
    Result = TTransponderMatch();
    // Status records are sorted out before the test for negative numbers, so they get their own
    // kind whatever value marks them.
    if (Record.Data == CRITICAL_DATA_STATUS)
        return Finish(Result, 0, 0, MATCH_STATUS);
    if (Record.Data < 0)
        return Finish(Result, 0, 0, MATCH_NONE);
    // Every driver without a transponder, and every club position without a number, holds 0:
    // such a passing would count for whichever of them came first.
    if (Record.Data == NO_TRANSPONDER_NUMBER) {
        LogText(MatchName, QStringLiteral("No transponder number"));
        return Finish(Result, 0, 0, MATCH_NONE);
    }

    // A practice session's own cars first.
    if (Mode == TRANSPONDER_FIND_PRACTICE && PracticeRunning()) {
        const bool Controlled = RaceRunningState == RUNNING_CONTROLLED_PRACTICE;
        if (const int Car = RunningCarOf(Record)) {
            // A driver removed from controlled practice ends the search here. Going on could find
            // the same number in the entries or the database and count the passing after all.
            if (Controlled && CurrentRunRace->Drivers[0]->Removed.GetValue(Car) != 0) {
                LogTextNumber(MatchName, QStringLiteral("Removed driver: "), Car);
                return Finish(Result, 0, 0, MATCH_NONE);
            }
            return Finish(Result, 1, static_cast<uint16_t>(Car), MATCH_PRACTICE);
        }
        // The number is not one of this session's cars. If the race's row has both control
        // practice and its restriction set, the passing is refused; otherwise the search goes on
        // to the entries and the later sources.
        if (Controlled) {
            LogText(MatchName, QStringLiteral("Control Practice"));
            const int NextRow = RaceRowOf(OverallRaceNumber);
            if (RaceData && RaceData->ControlPractice.GetValue(NextRow) && RaceData->RestrictControlPractice.GetValue(NextRow)) {
                LogText(MatchName, QStringLiteral("Control Practice, restricted"));
                return Finish(Result, 0, 0, MATCH_NONE);
            }
        }
    }

    // The entries: the race the mode names, or every race row.
    const int MaximumCars = P.MaximumCarsInRace;
    // Stays 0 when the mode names no starting row. It is also the race reported for a club match,
    // so such a match may carry race 0.
    int FirstRow = 0;
    if (MeetingDataLoaded) {
        // A quick test looks at the coming race. With OverallRaceNumber 7 and a race running,
        // finished or just closed, it takes entry 8 of the running order; otherwise it takes entry
        // 7. Controlled practice does not move it on, unlike in NextRaceMovedOn.
        if (Mode == TRANSPONDER_FIND_QUICK_TEST)
            FirstRow = RaceRowOf(OverallRaceNumber + (RaceRunningState == RUNNING_RACE || RaceRunningState == RUNNING_RACE_FINISHED
                                                              || RaceRunningState == RUNNING_RESULTS_CLOSED
                                                          ? 1
                                                          : 0));
        else if (Mode == TRANSPONDER_FIND_CURRENT_RACE)
            FirstRow = RaceRowOf(OverallRaceNumber);
        else if (Mode == TRANSPONDER_FIND_PRACTICE && P.PracticeSearchEntries)
            FirstRow = 1;
        LogTextNumber(MatchName, QStringLiteral("starting with race: "), FirstRow);
        const bool EveryRow = Mode == TRANSPONDER_FIND_ENTRIES || Mode == TRANSPONDER_FIND_ENTRIES_AND_DATABASE;
        if (FirstRow > 0 || EveryRow) {
            const int Start = FirstRow > 0 ? FirstRow : 1;
            // These two modes look at one row only. Practice starts at row 1 and, like the modes
            // that search all entries, runs to the last row, where the lowest row and slot win for
            // a number entered more than once.
            const bool OneRow = Mode == TRANSPONDER_FIND_QUICK_TEST || Mode == TRANSPONDER_FIND_CURRENT_RACE;
            const int Last = OneRow ? Start : RaceRows();
            // Both sides are compared in the text form of the input method, so the same formatting
            // rules decide here as where numbers are shown in AllAMBrcNumberLines.
            const QString Wanted = TransponderNumberText(P.RaceInputMethod, Record.Data, Record.CarId);
            for (int Row = Start; Row <= Last; ++Row) {
                for (int Slot = 1; Slot <= MaximumCars; ++Slot) {
                    const int32_t Number = RaceEntries->AMBrc.GetValue(Row, Slot);
                    // A slot without a transponder is nobody's match.
                    if (Number == 0
                        || TransponderNumberText(P.RaceInputMethod, Number, RaceEntries->AMBrcCarId.GetValue(Row, Slot)) != Wanted)
                        continue;
                    if (Mode == TRANSPONDER_FIND_CURRENT_RACE && CurrentRunRace && !CurrentRunRace->Drivers.empty()) {
                        // The running race may hold another transponder for this slot than the
                        // entries do. If the entries have 4001 in slot 3 but the running car 3 has
                        // 5002, the entry no longer counts and the whole search ends without a
                        // match. A running car with 0 leaves the entry valid.
                        const int32_t Own = CurrentRunRace->Drivers[0]->AMBrc.GetValue(Slot);
                        if (Own != 0 && Own != Number) {
                            LogText(MatchName, QStringLiteral("Matched, has AMBrc PT but entries different"));
                            return Finish(Result, 0, 0, MATCH_NONE);
                        }
                    }
                    return Finish(Result, static_cast<uint16_t>(Row), static_cast<uint16_t>(Slot), MATCH_ENTRY);
                }
            }
        }
    }

    // The driver database.
    const bool SearchDatabase = Mode == TRANSPONDER_FIND_DATABASE || Mode == TRANSPONDER_FIND_ENTRIES_AND_DATABASE
                                || (Mode == TRANSPONDER_FIND_PRACTICE && P.PracticeSearchDatabase);
    if (DatabaseLoaded && DriverDatabase && SearchDatabase) {
        // Race becomes the class record of the match. Driver depends on the mode: a pure database
        // search returns the index of the sub record, the other modes return the driver record it
        // points to. Callers must not mix the two.
        const TResizeDataBaseDriverSub& Sub = DriverDatabase->DriverSubRecords;
        const int Count = Sub.DrsPtr.GetLength();
        for (int i = 1; i <= Count; ++i)
            if (Sub.AMBrc.GetValue(i) != 0 && Sub.AMBrc.GetValue(i) == Record.Data && MatchesCarId(Sub.AMBrcCarId.GetValue(i), Record.CarId))
                return Finish(Result, static_cast<uint16_t>(Sub.ClassPtr.GetValue(i)),
                              static_cast<uint16_t>(Mode == TRANSPONDER_FIND_DATABASE ? i : Sub.DrsPtr.GetValue(i)),
                              MATCH_DATABASE);
    }

    // The club's own transponders.
    const int Sets = P.TransponderAColoursNum;
    if (P.OptionsClubTransponders && Sets > 0 && Mode != TRANSPONDER_FIND_SUPER_POLE) {
        // All sets are searched unless colours are enforced and the transponder was not handed out
        // by the operator. Then only the set of the race counts: 'X' looks ahead to the coming
        // race for a quick test, 'N' stays with the present one.
        int FirstSet = 1, LastSet = Sets;
        if (P.AMBrcNumbersEnforceColours && !Allocated)
            FirstSet = LastSet = TransponderColour(Mode == TRANSPONDER_FIND_QUICK_TEST ? u'X' : u'N', 0);
        // TransponderColour can return 0 or -1. The start is raised to 1 while the end stays below
        // it, so the loop does not run and no set is searched.
        for (int Set = std::max(FirstSet, 1); Set <= LastSet; ++Set) {
            for (int Position = 1; Position <= MaximumCars; ++Position) {
                const int32_t Club = P.AMBrcNumbers.GetValue(Set, Position);
                if (Club == 0 || Club != Record.Data)
                    continue;
                // With allocation 1 the position in the set is the grid slot itself, without
                // regard to personal transponders.
                if (P.AMBrcClubAllocation == 1)
                    Result = {static_cast<uint16_t>(FirstRow), static_cast<uint16_t>(Position), MATCH_CLUB};
                else {
                    // The position-th slot of the next race among those without a personal transponder.
                    const int NextRow = FirstRow > 0 ? FirstRow : RaceRowOf(OverallRaceNumber);
                    LogTextNumber(MatchName, QStringLiteral("Skip PTs-race:"), NextRow);
                    int Count = 0, Found = 0;
                    // Counts only slots whose entry has no personal transponder. If slots 1 and 3
                    // have their own, position 1 belongs to slot 2 and position 2 to slot 4. The
                    // count rises only when the slot holds 0, because the second test is skipped
                    // otherwise.
                    for (int Slot = 1; Slot <= MaximumCars && Found == 0; ++Slot)
                        if (RaceEntries->AMBrc.GetValue(NextRow, Slot) == 0 && ++Count == Position)
                            Found = Slot;
                    // With fewer free slots than the position asks for, the kind says no match and
                    // Driver carries the number of free slots, not a driver. Check Kind before
                    // using Driver.
                    Result = Found > 0 ? TTransponderMatch{static_cast<uint16_t>(FirstRow), static_cast<uint16_t>(Found), MATCH_CLUB}
                                       : TTransponderMatch{static_cast<uint16_t>(FirstRow), static_cast<uint16_t>(Count), MATCH_NONE};
                }
                // A club transponder was seen for a slot that has a personal one. Race and Driver
                // are kept so that the caller still knows which slot is meant. When FirstRow names
                // a row this concerns allocation 1, since the counting above picks only slots
                // without a personal transponder.
                if (Result.Kind == MATCH_CLUB && MeetingDataLoaded && !P.AMBrcAllowClubWithPT && !Allocated
                    && (Mode == TRANSPONDER_FIND_CURRENT_RACE || Mode == TRANSPONDER_FIND_QUICK_TEST)
                    && RaceEntries->AMBrc.GetValue(FirstRow, Result.Driver) != 0) {
                    LogText(MatchName, QStringLiteral("Club and PT conflict"));
                    Result.Kind = MATCH_CONFLICT;
                }
                return Finish(Result, Result.Race, Result.Driver, Result.Kind);
            }
        }
    }

    // The running race's own cars, for a car entered by hand.
    if ((Mode == TRANSPONDER_FIND_CURRENT_RACE || Mode == TRANSPONDER_FIND_SUPER_POLE) && RaceRunningState == RUNNING_RACE) {
        if (const int Car = RunningCarOf(Record)) {
            // The limit to one car is applied only to matches found here. A current race passing
            // found in the entries has already returned.
            if (SuperPoleCar > 0 && Car != SuperPoleCar) {
                LogText(MatchName, QStringLiteral("Blocked for super pole"));
                return Finish(Result, 0, 0, MATCH_NONE);
            }
            // Race is 1 for a car of the running race and is not a row of the entries, although
            // the kind is the same as for an entry.
            return Finish(Result, 1, static_cast<uint16_t>(Car), MATCH_ENTRY);
        }
    }
    // Reached only when no source matched, so Result still holds 0, 0 and the no-match kind set at
    // the start.
    Finish(Result, Result.Race, Result.Driver, Result.Kind);
}

int GetClubTransponderIndex(const TPreferences& Settings, int RaceRow, int Position)
{
    // Allocation 1 ties the club transponder to the grid position, so no entries need to be read.
    if (Settings.AMBrcClubAllocation == 1)
        return Position;
    // The next race's own row: its drivers decide which positions skip personal transponders.
    if (RaceRow == 0)
        RaceRow = RaceRowOf(OverallRaceNumber);
    const int MaximumCars = Settings.MaximumCarsInRace;
    // Allocation 3 depends on the size of the race: up to 10 named entries use the grid position
    // directly, and from 11 on personal transponders are skipped as below.
    if (Settings.AMBrcClubAllocation == 3) {
        int Entered = 0;
        for (int Slot = 1; Slot <= MaximumCars; ++Slot)
            if (!RaceEntries->Name.GetValue(RaceRow, Slot).trimmed().isEmpty())
                ++Entered;
        if (Entered <= 10)
            return Position;
    }
    int Count = 0;
    for (int Slot = 1; Slot <= MaximumCars; ++Slot) {
        // Counts the slots up to Position that need a club transponder: no personal number and a
        // car flag that is not blank. If all slots have flags and 1 and 3 have personal numbers,
        // position 4 gives 2. A position that has a personal number itself gets the count reached
        // before it.
        if (RaceEntries->AMBrc.GetValue(RaceRow, Slot) == 0 && !Settings.CarFlag.GetValue(Slot).trimmed().isEmpty())
            ++Count;
        if (Slot == Position)
            return Count;
    }
    // Reached when Position is outside 1 to MaximumCars; it is then handed back unchanged.
    return Position;
}

int TransponderColour(QChar Mode, int OverallRace, const TColourLinePrinter& Print)
{
    const TPreferences& P = *LivePreferences;
    // A local copy that is set to 0 below when no colour can apply. The method still runs on in
    // that case, because mode 'D' has to refresh the view with its message.
    int Sets = P.TransponderAColoursNum;
    LogText(ColourName, QStringLiteral("TransponderColour,,") + Mode + QStringLiteral(",") + QString::number(OverallRace));
    LogTextNumber(ColourName, QStringLiteral("Number="), Sets);
    const bool Keyboard = P.RaceInputMethod == u'K';
    if (Keyboard) {
        LogText(ColourName, QStringLiteral("No transponders"));
        Sets = 0;
        // Leaves before the forced colour is looked at, so keyed-in laps give -1 here even when a
        // colour was chosen by hand.
        if (Mode == u'N' || Mode == u'X')
            return -1;
    } else if (!MeetingDataLoaded) {
        LogText(ColourName, QStringLiteral("No entries made"));
        Sets = 0;
    }
    const bool MovedOn = NextRaceMovedOn();
    const int NextRace = OverallRaceNumber + (MovedOn ? 1 : 0);
    if (MovedOn)
        LogTextNumber(ColourName, QStringLiteral("Next race changed="), NextRace);

    int Colour = 0;
    if (Sets != 0) {
        // Mode 'N' asks about the present race, the others about the one to come. With
        // OverallRaceNumber 7 during a race, 'N' works with 7 and 'X' with 8.
        const int Ahead = MovedOn && Mode != u'N' ? 1 : 0;
        if (P.TransponderRestartSwap) {
            LogText(ColourName, QStringLiteral("Swapping"));
            if (OverallRace == 0)
                OverallRace = OverallRaceNumber + Ahead;
            const bool Final = OverallRaces && OverallRaces->RoundNo.GetValue(OverallRace) > NumberOfHeatRounds;
            // The sets take turns by place within the round. With 3 sets, place 5 gives set 2, and
            // place 3 gives remainder 0, which becomes set 3 below. Finals start again from set 1
            // in each round only when the preference asks for it; otherwise all final rounds are
            // counted through.
            Colour = PlaceInRound(OverallRace, !(P.TransponderRestartDuringFinals && Final)) % Sets;
            LogTextNumber(ColourName, QStringLiteral("Using current race, "), Colour);
        } else {
            LogText(ColourName, QStringLiteral("Not swapping"));
            LogTextNumber(ColourName, QStringLiteral("Meeting races: "), MeetingRaces);
            // Here the sets take turns over the races of the meeting, and OverallRace plays no
            // part. With MeetingRaces 4 and 3 sets the result is 5 % 3 = 2; looking one race ahead
            // gives 6 % 3 = 0, which stands for set 3.
            Colour = (MeetingRaces + 1 + Ahead) % Sets;
        }
        if (Colour == 0)
            Colour = Sets;
        LogTextNumber(ColourName, QStringLiteral("Used: "), Colour);
    }
    if (ForcedTransponderColour != 0) {
        LogText(ColourName, QStringLiteral("forcing..."));
        // With nothing running the forced colour holds for every mode that gets here. Otherwise
        // only 'N' takes it, and questions about the race to come keep the calculated colour.
        if (RaceRunningState == RUNNING_NOTHING) {
            Colour = ForcedTransponderColour;
            LogTextNumber(ColourName, QStringLiteral("Forcing, no race="), Colour);
        } else if (Mode == u'N') {
            Colour = ForcedTransponderColour;
            LogTextNumber(ColourName, QStringLiteral("Forcing, this race="), Colour);
        }
    }
    if (Mode == u'N' || Mode == u'X') {
        LogText(ColourName, QStringLiteral("Exiting with no."));
        return Colour;
    }

    if (Mode == u'D') {
        // The lambda holds references to local variables, so it must run before this method
        // returns and must not be stored. Without a registered view the refresh is skipped and the
        // colour is still returned.
        NextRaceTransponderView.Use([&](const TNextRaceTransponderView& View) {
            if (!View)
                return;
            LogText(ColourName, QStringLiteral("Next race screen"));
            TNextRaceTransponderDisplay Display;
            Display.OverallRace = NextRace;
            Display.EntriesMade = MeetingDataLoaded;
            Display.ShowPanel = !Keyboard;
            if (!MeetingDataLoaded)
                Display.RaceLabel = QStringLiteral("No entries made");
            else if (NextRace != 0 && OverallRaces && NextRace > OverallRaces->RacePointer.GetLength()) {
                Display.MeetingOver = true;
                Display.RaceLabel = QStringLiteral("Meeting Over");
            }
            if (Display.MeetingOver)
                Display.PanelText = QStringLiteral("(meeting over)");
            else if (Sets == 0 || Colour <= 0)
                Display.PanelText = QStringLiteral("(no colours in use)");
            else {
                Display.PanelText = ColourSetName(P, Colour) + QStringLiteral(" Transponders");
                Display.PanelColour = P.TransponderColourCode.value(Colour);
                // Takes the complement of each colour channel to set the text off from the panel:
                // 0x0000FF gives 0xFFFF00. This expects a plain 24-bit colour value.
                Display.PanelTextColour = 0xFFFFFF - Display.PanelColour;
            }
            LogText(ColourName, QStringLiteral("NextRaceDetailsForm: ") + Display.PanelText);
            View(Display);
        });
    }
    // The colour name is printed only when names exist, colours are enforced and swapping is on.
    // The tests run in that order, so the line names the first condition that is not met.
    if (Mode == u'P' && Sets != 0 && Print) {
        if (P.TransponderColourName.isEmpty())
            Print(PRINT_RIGHT_ALIGNED, u'S', QStringLiteral("No transponder colours set"));
        else if (!P.AMBrcNumbersEnforceColours)
            Print(PRINT_RIGHT_ALIGNED, u'S', QStringLiteral("Transponders Colour Enforcing is off"));
        else if (P.TransponderRestartSwap)
            Print(PRINT_RIGHT_ALIGNED, u'I', QStringLiteral("Transponders: ") + ColourSetName(P, Colour));
        else
            Print(PRINT_RIGHT_ALIGNED, u'S', QStringLiteral("Transponders Colour Swapping is off"));
    }
    return Colour;
}

int DecoderTemperature(const TPreferences& Settings, int32_t Code)
{
    // The code is the temperature in Celsius plus 100, which lets it carry degrees below zero: 125
    // means 25 and 90 means -10. Fahrenheit multiplies before dividing to keep precision in whole
    // numbers: 25 * 180 / 100 + 32 = 77. The division drops the fraction, so 21 gives 69.
    const int Degrees = Code - 100;
    return Settings.TemperatureInFahrenheit ? Degrees * 180 / 100 + 32 : Degrees;
}

QStringList AllAMBrcNumberLines()
{
    const TPreferences& P = *LivePreferences;
    const int MaximumCars = P.MaximumCarsInRace;
    QStringList Lines;
    for (int Set = 1; Set <= P.TransponderAColoursNum; ++Set)
        for (int Position = 1; Position <= MaximumCars; ++Position)
            if (const int32_t Number = P.AMBrcNumbers.GetValue(Set, Position))
                Lines.append(QString::number(Number) + QStringLiteral(" Club-set: ") + QString::number(Set)
                             + QStringLiteral(" # ") + QString::number(Position));
    if (DatabaseLoaded && DriverDatabase) {
        const TResizeDataBaseDriverSub& Sub = DriverDatabase->DriverSubRecords;
        for (int i = 1; i <= Sub.DrsPtr.GetLength(); ++i)
            if (Sub.AMBrc.GetValue(i) != 0)
                Lines.append(TransponderNumberText(P.RaceInputMethod, Sub.AMBrc.GetValue(i), Sub.AMBrcCarId.GetValue(i))
                             + QStringLiteral(" Database-driver: ") + DriverDatabase->DriverData.Name.GetValue(Sub.DrsPtr.GetValue(i))
                             + QStringLiteral(" class: ") + DriverDatabase->RaceClass.Name.GetValue(Sub.ClassPtr.GetValue(i)));
    }
    if (MeetingDataLoaded)
        for (int Row = 1; Row <= RaceRows(); ++Row)
            for (int Slot = 1; Slot <= MaximumCars; ++Slot)
                if (!RaceEntries->Name.GetValue(Row, Slot).isEmpty() && RaceEntries->AMBrc.GetValue(Row, Slot) != 0)
                    Lines.append(TransponderNumberText(P.RaceInputMethod, RaceEntries->AMBrc.GetValue(Row, Slot),
                                                       RaceEntries->AMBrcCarId.GetValue(Row, Slot))
                                 + QStringLiteral(" Entries-race: ") + RaceData->Name.GetValue(Row)
                                 + QStringLiteral(" driver: ") + RaceEntries->Name.GetValue(Row, Slot));
    // Each line starts with its number, so sorting brings uses of the same number from different
    // sources next to each other when they are written alike. The order is that of text: "1000"
    // comes before "999".
    Lines.sort();
    return Lines;
}

void ListAllAMBrcNumbers()
{
    constexpr int ClientWidth = 400;
    constexpr int ListHeight = 250;
    PopupAskList(QString(),
                 QStringLiteral("List of all AMBrc numbers found in entries, club transponders from Preferences, and the database"),
                 AllAMBrcNumberLines(), ClientWidth, ClientWidth - 20, ListHeight);
}
