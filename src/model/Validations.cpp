/*
 * Checks settings, driver entries and decoder sequence numbers, and tells the user what it finds
 * through popups and dialogs. The live settings and the meeting tables are reached through global
 * pointers, so the public functions test these, or call RaceRowCount, before reading through them.
 * Two findings are also repaired in place: blank names are replaced, and ID2 codes get a valid
 * value and a description. The points checks share one search for a change of direction, and the
 * duplicate checks share one text form of a transponder and one packed result.
 */
#include "model/Validations.h"

#include "kit/tvComboBox.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RaceCodes.h"
#include "model/RunRaceTables.h"

#include <functional>
#include <set>
#include <vector>

bool WarnMissingSequenceNumbers = true;
bool WarnMissingFrequencyConversion = true;

namespace {

// Each message number is used twice, to pick the opening text from DialogMessages and as the
// number given to DisplayDialog, so both have to change together.
constexpr uint16_t MessageRareFeatures = 10;
constexpr uint16_t MessageNoTransponderNumber = 42;
constexpr uint16_t MessageMissingSequenceNumbers = 43;
constexpr uint16_t MessageNoID2Description = 44;
// The blank follows Z at 26 and the ten digits follow the blank, so the codes fill 1 to 37 and 0
// stays free to mean an invalid code.
constexpr int BlankCodeIndex = 27;
constexpr int FirstDigitIndex = 28;

const QString CrLf = QStringLiteral("\r\n");
// This text is not blank itself, so a repaired name passes the next check and is not reported
// again.
const QString BlankName = QStringLiteral("<blank>");

QString ValidationsQuoted(const QString& Text) { return QLatin1Char('"') + Text + QLatin1Char('"'); }

bool ValidationsIsBlank(const QString& Text) { return TrimText(Text).isEmpty(); }

// Takes 64 bits because callers pass the difference of two 32-bit values, which may not fit in 32.
int Sign(int64_t Value) { return (Value > 0) - (Value < 0); }

// The first position from 2 to Last whose entry is above 0 and steps against the direction the
// first two entries set; 0 when the table keeps its direction. Entry(p) reads position p.
int FirstReversedPosition(const std::function<int32_t(int)>& Entry, int Last)
{
    // Reads entries 1 and 2 without a test, so callers first make sure the table has more than one
    // entry. The direction is 1 for rising, -1 for falling and 0 when the two are equal; with 0
    // the product below stays 0 and no position is found.
    const int Direction = Sign(int64_t(Entry(2)) - Entry(1));
    for (int p = 2; p <= Last; ++p) {
        // The table 10, 8, 9 falls first and steps up at 3, so 3 is returned. Entries of 0 are
        // passed over, so a rising table with unused places at its end, such as 1, 2, 3, 0, 0,
        // still gives 0.
        if (Entry(p) > 0 && Sign(int64_t(Entry(p)) - Entry(p - 1)) * Direction < 0)
            return p;
    }
    return 0;
}

// A table of more than one entry that changes direction gives one error naming where.
void CheckPointsTable(const TResizeInteger& Table, int Last, const QString& Text)
{
    // A direction takes two entries, so a shorter table has nothing to compare.
    if (Table.GetLength() <= 1)
        return;
    const int Position = FirstReversedPosition([&Table](int p) { return Table.GetValue(p); }, Last);
    if (Position > 0)
        PopupError(Text + QString::number(Position));
}

// Blank entries of Names from 1 to its length become "<blank>", each reported with Text and
// its index.
void RepairBlankNames(TResizeString& Names, const QString& Text)
{
    for (int i = 1; i <= Names.GetLength(); ++i) {
        if (ValidationsIsBlank(Names.GetValue(i))) {
            Names.SetValue(i, BlankName);
            PopupError(Text + QString::number(i));
        }
    }
}

void ValidateGeneralPreferences(TPreferences& P)
{
    // Missing numbers matter only when the input method works with transponder numbers and colours
    // are enforced; otherwise the sets are not looked at.
    if (IsTransponderNumberInputMethod(P.RaceInputMethod) && P.AMBrcNumbersEnforceColours) {
        for (int Set = 1; Set <= P.TransponderAColoursNum; ++Set) {
            for (int Car = 1; Car <= P.MaximumCarsInRace; ++Car) {
                if (P.AMBrcNumbers.GetValue(Set, Car) != 0)
                    continue;
                // Each missing number brings its own dialog, so two sets of ten cars with nothing
                // entered call it twenty times.
                DisplayDialog(MessageNoTransponderNumber,
                              DialogMessages[MessageNoTransponderNumber] + QStringLiteral("one of more colours are set up, ")
                                  + ValidationsQuoted(QStringLiteral("enforce colours")) + QStringLiteral(" is switched on, but there ")
                                  + QStringLiteral("is no transponder number entered for ") + QStringLiteral("Set# ")
                                  + QString::number(Set) + QStringLiteral(" Transponder# ") + QString::number(Car));
            }
        }
    }
    // The heats table is checked whatever the options say, the legs and rounds tables only while
    // their option is on. Heats and legs are read up to MaximumCarsInRace, rounds up to the length
    // of its own table.
    CheckPointsTable(P.PointsHeats, P.MaximumCarsInRace,
                     QStringLiteral("Invalid points value in Combined Qualifiers/Heats - position: "));
    if (P.OptionsMultipleFinals)
        CheckPointsTable(P.PointsLegs, P.MaximumCarsInRace,
                         QStringLiteral("Invalid points value in Combined Finals/Legs - position: "));
    if (P.OptionsRoundsRaces)
        CheckPointsTable(P.PointsRounds, P.PointsRounds.GetLength(),
                         QStringLiteral("Invalid points value in Combining Rounds - position: "));
    if (P.OptionsDriverPScore || P.OptionsFastest)
        RepairBlankNames(P.DPSInitAltClasses,
                         QStringLiteral("Other Class value in Preferences is blank, changed to <blank>, at location: "));
}

void ValidateDriverPointScores(const TPreferences& P)
{
    if (!P.OptionsDriverPScore)
        return;
    for (int Score = 1; Score <= P.SelectedDriverPScore.GetLength(); ++Score) {
        if (P.DPSPointsForFinals.GetLength(Score) <= 1)
            continue;
        // Binding Score turns one row of the two-dimensional table into the single list the search
        // expects. Only the first reversal of each score is reported, and the loop then goes on to
        // the next score.
        const int Position = FirstReversedPosition(
            [&P, Score](int p) { return P.DPSPointsForFinals.GetValue(Score, p); }, P.MaximumCarsInRace);
        if (Position > 0)
            PopupError(QStringLiteral("Invalid points value in Finals (Legs) combining - point score#: ")
                       + QString::number(Score) + QStringLiteral(" - position: ") + QString::number(Position));
    }
}

// The number of race rows of the meeting; 0 without the meeting tables.
int RaceRowCount()
{
    // Stands in for null tests in the duplicate checks: with 0 rows their loops do not run, and
    // none of the three pointers is read.
    return RaceData != nullptr && RaceEntries != nullptr && LivePreferences != nullptr ? RaceData->Name.GetLength() : 0;
}

bool HasName(int Row, int Slot) { return !ValidationsIsBlank(RaceEntries->Name.GetValue(Row, Slot)); }

// The transponder an entry carries as the decoder reports it: the number, and for the
// PureRC4 network the car id after a "-".
QString EntryTransponderText(int Row, int Slot)
{
    return TransponderNumberText(LivePreferences->RaceInputMethod, RaceEntries->AMBrc.GetValue(Row, Slot),
                                 RaceEntries->AMBrcCarId.GetValue(Row, Slot));
}

QString RaceAndDriver(int Row, int Slot)
{
    // Reads RaceData and RaceEntries directly, so it may be called only for rows within
    // RaceRowCount.
    return QStringLiteral("Race: ") + RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row)
           + QStringLiteral(" Driver: ") + RaceEntries->Name.GetValue(Row, Slot);
}

// One decoder's sequence numbers: what was seen, and the numbers missing between the lowest
// and the highest of them. Only gaps are walked, so a stray huge number costs nothing.
struct TMissingNumbers {
    QString List;
    bool Any = false;
};

// Compares each number with its next higher neighbour in the ordered set. From 5, 6 and 9 the pair
// 5 and 6 leaves no gap, and the pair 6 and 9 gives From 7 and To 8, so the list is "7,8,". An
// empty set or a single number has no pair and gives no gaps.
TMissingNumbers ListMissingNumbers(const std::set<int32_t>& Seen)
{
    TMissingNumbers Result;
    int64_t Listed = 0;
    int64_t NotListed = 0;
    for (auto It = Seen.begin(); It != Seen.end() && std::next(It) != Seen.end(); ++It) {
        const int64_t From = int64_t(*It) + 1;
        const int64_t To = int64_t(*std::next(It)) - 1;
        if (From > To)
            continue;
        Result.Any = true;
        for (int64_t Number = From; Number <= To; ++Number) {
            // At the limit the rest of a gap is counted by subtraction instead of being walked.
            // With 1 and 2000 seen, 2 to 1001 are listed, and at 1002 the count grows by 1999 -
            // 1002 + 1 = 998. Later gaps stop at their first number and are counted whole.
            if (Listed == MaximumMissingNumbersListed) {
                NotListed += To - Number + 1;
                break;
            }
            Result.List += QString::number(Number) + QLatin1Char(',');
            ++Listed;
        }
    }
    if (NotListed > 0)
        Result.List += QStringLiteral("... and %1 more").arg(NotListed);
    return Result;
}

}  // namespace

bool ValidatePreferences(QChar Kind)
{
    LogText(QStringLiteral("ValidatePreferences"), QStringLiteral("ValidatePreferences, ") + Kind);
    if (LivePreferences == nullptr)
        return true;
    // Any other Kind is logged but checks nothing. The live record is passed by reference, so
    // names repaired under 'G' change the settings in use.
    if (Kind == QLatin1Char('G'))
        ValidateGeneralPreferences(*LivePreferences);
    else if (Kind == QLatin1Char('D'))
        ValidateDriverPointScores(*LivePreferences);
    return true;
}

void ValidateEntriesOtherClass()
{
    LogEnter(QStringLiteral("ValidateEntriesOtherClass"));
    if (OtherClassNames != nullptr)
        RepairBlankNames(*OtherClassNames,
                         QStringLiteral("Other Class value in Entries is blank, changed to <blank>, at location: "));
}

int ID2CodeIndex(QChar Code)
{
    // Letters and digits are consecutive in Unicode, so a subtraction gives the place: 'B' is 2
    // and '3' is 3 + 28 = 31. Small letters are not converted, so 'b' gives 0.
    const char16_t c = Code.unicode();
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 1;
    if (c == u' ')
        return BlankCodeIndex;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + FirstDigitIndex;
    return 0;
}

QChar ValidateID2Value(QChar Value, const QString& Context, TPreferences& Prefs)
{
    const QString Name = QStringLiteral("ValidateID2Value");
    LogText(Name, QStringLiteral("ValidateID2Value, ") + QString(Value));
    if (ID2CodeIndex(Value) == 0) {
        // The message quotes the rejected character, so it has to be built before Value is
        // replaced.
        PopupError(QStringLiteral("Invalid ID2 (") + ValidationsQuoted(Prefs.DescriptionID2) + QStringLiteral(") for ") + Context
                   + CrLf + QString(Value) + QStringLiteral("Expected A..Z 0..9 or blank - value set to <blank>"));
        Value = QLatin1Char(' ');
    }
    // By now Value is a valid code, because a rejected one has become the blank with index 27, so
    // element 0 is not touched. This is a reference, so the assignment further down writes into
    // Prefs.
    QString& Description = Prefs.DescriptionID2Codes[ID2CodeIndex(Value)];
    if (ValidationsIsBlank(Description)) {
        // Only the ID2 heading shown in the message comes from the live settings; the test and the
        // new description stay with Prefs.
        const TPreferences& Live = LivePreferences != nullptr ? *LivePreferences : Prefs;
        DisplayDialog(MessageNoID2Description,
                      DialogMessages[MessageNoID2Description] + QStringLiteral(" (") + ValidationsQuoted(Live.DescriptionID2)
                          + QStringLiteral(") for ") + Context + CrLf + QString(Value) + CrLf
                          + QStringLiteral("NO description found for this value, ") + ValidationsQuoted(QStringLiteral("dummy"))
                          + QStringLiteral(" value set up. This can be changed in Preferences, International"));
        // The quotes keep the description from being blank even when the code is the blank, so the
        // same code passes without a message next time.
        Description = ValidationsQuoted(QString(Value));
        LogText(Name, QStringLiteral("Description setup :") + QString(Value));
    }
    return Value;
}

QList<TID2Choice> ID2CodeChoices(const TPreferences& Prefs)
{
    QList<TID2Choice> Choices;
    // A code without a description is left out, so a position in the result says nothing about the
    // code's index; the code travels with its text instead.
    const auto Add = [&](QChar Code, const QString& Shown) {
        const QString& Description = Prefs.DescriptionID2Codes[ID2CodeIndex(Code)];
        if (!ValidationsIsBlank(Description))
            Choices.append({Code, Shown + QStringLiteral(": ") + Description});
    };
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        Add(QChar(c), QString(QChar(c)));
    // The space in front is the code itself, so this text begins with its code as the others do.
    Add(QLatin1Char(' '), QStringLiteral(" <blank>"));
    for (char16_t c = u'0'; c <= u'9'; ++c)
        Add(QChar(c), QString(QChar(c)));
    return Choices;
}

void FillID2CodesComboBox(TtvComboBox& Box)
{
    // Clearing comes before the null test, so without live settings the box ends up empty rather
    // than with old choices. It also makes i the item's index in the box as well as its place in
    // Choices, which SetCharIndex relies on.
    Box.ClearItems();
    if (LivePreferences == nullptr)
        return;
    const QList<TID2Choice> Choices = ID2CodeChoices(*LivePreferences);
    for (int i = 0; i < Choices.size(); ++i) {
        Box.addItem(Choices[i].Text);
        Box.SetCharIndex(i, Choices[i].Code);
    }
}

int32_t CheckForControlPracticeDuplicateTransponders()
{
    LogEnter(QStringLiteral("CheckForControlPracticeDuplicateTransponders"));
    const int Rows = RaceRowCount();
    bool ControlledPractice = false;
    // One controlled practice row is enough, and the comparison then covers every row of the
    // meeting, not just that one.
    for (int Row = 1; Row <= Rows && !ControlledPractice; ++Row)
        ControlledPractice = RaceData->ControlPractice.GetValue(Row);
    if (!ControlledPractice)
        return 0;

    // Every named entry of the meeting in walking order, with its transponder.
    struct TEntry {
        int Row;
        int Slot;
        QString Transponder;
    };
    // The transponder texts are built once per entry here, because the pair loop below reads them
    // many times.
    std::vector<TEntry> Entries;
    const int Slots = LivePreferences->MaximumCarsInRace;
    for (int Row = 1; Row <= Rows; ++Row) {
        for (int Slot = 1; Slot <= Slots; ++Slot) {
            if (HasName(Row, Slot))
                Entries.push_back({Row, Slot, EntryTransponderText(Row, Slot)});
        }
    }
    QString List;
    int32_t Result = 0;
    for (size_t i = 0; i < Entries.size(); ++i) {
        // Starting at i + 1 lists each pair once and keeps an entry from matching itself.
        for (size_t j = i + 1; j < Entries.size(); ++j) {
            if (Entries[i].Transponder != Entries[j].Transponder)
                continue;
            List += RaceAndDriver(Entries[i].Row, Entries[i].Slot) + QStringLiteral(" and ") + CrLf
                    + RaceAndDriver(Entries[j].Row, Entries[j].Slot) + CrLf;
            // Each pair overwrites the one before. Three entries A, B and C on one transponder
            // give A-B, A-C and B-C, which leaves B. Row 3 and slot 2 pack to 3 x 65536 + 2 =
            // 196610.
            Result = PackRaceSlot(Entries[i].Row, Entries[i].Slot);
        }
    }
    if (!List.isEmpty())
        PopupWarning(QStringLiteral("Controlled Practice in use - this requires all transponders to be unique.\r\n"
                                    "Duplicates found:\r\n")
                     + List);
    return Result;
}

int32_t CheckDuplicateMyLapsNumbers()
{
    LogEnter(QStringLiteral("CheckDuplicateMyLapsNumbers"));
    const int Rows = RaceRowCount();
    // LivePreferences may be null when there are no rows, so it is read only after Rows is known
    // to be above 0.
    const int Slots = Rows > 0 ? LivePreferences->MaximumCarsInRace : 0;
    int32_t Result = 0;
    for (int Row = 1; Row <= Rows; ++Row) {
        for (int i = 1; i <= Slots; ++i) {
            // A number of 0 counts as none entered, so two drivers without a number are not taken
            // for duplicates.
            if (!HasName(Row, i) || RaceEntries->AMBrc.GetValue(Row, i) == 0)
                continue;
            const QString Transponder = EntryTransponderText(Row, i);
            // Starts at 1 rather than i + 1, so a pair is met from both sides: slots 2 and 5 give
            // one error at i = 2 and another at i = 5, and the result ends with slot 5. Only slots
            // of the same row are compared, so a transponder used again in another race is not
            // reported.
            for (int j = 1; j <= Slots; ++j) {
                // The finished texts are compared rather than the bare numbers, so that a car id
                // counts where the text includes one. Building the text comes last, after the
                // cheaper tests.
                if (j == i || !HasName(Row, j) || RaceEntries->AMBrc.GetValue(Row, j) == 0
                    || EntryTransponderText(Row, j) != Transponder)
                    continue;
                PopupError(QStringLiteral("Duplicate MyLaps No/CarID: ") + RaceEntries->Name.GetValue(Row, i)
                           + QStringLiteral(" and ") + RaceEntries->Name.GetValue(Row, j));
                Result = PackRaceSlot(Row, i);
            }
        }
    }
    return Result;
}

bool CheckForMissingSequenceNumbers(const TResizeRunRace& Race)
{
    const QString Name = QStringLiteral("CheckForMissingSequenceNumbers");
    LogEnter(Name);
    // True here means that nothing was reported, not that the numbers were found complete.
    if (!WarnMissingSequenceNumbers)
        return true;
    const TResizeRunRaceHistory& History = Race.History;
    // A separate flag is kept because a FirstDecoder of 0 could not be told from one not yet set.
    bool FirstFound = false;
    int32_t FirstDecoder = 0;
    // The sets sort the numbers and drop repeats, so records stored out of order or twice do not
    // show as gaps.
    std::set<int32_t> First;
    // All decoders but the first share this set, so their numbers are judged as one run.
    std::set<int32_t> Others;
    for (int i = 1; i <= Race.NoPush; ++i) {
        const int32_t Sequence = History.Sequence.GetValue(i);
        // Records without a positive sequence number are left out, and they do not decide which
        // decoder is the first.
        if (Sequence <= 0)
            continue;
        const int32_t Decoder = History.DecoderID.GetValue(i);
        if (!FirstFound) {
            FirstFound = true;
            FirstDecoder = Decoder;
        }
        (Decoder == FirstDecoder ? First : Others).insert(Sequence);
    }
    if (!FirstFound)
        return true;
    // Others is empty when only one decoder was seen, and begin() of an empty set must not be
    // read, so 0 is logged instead.
    LogText(Name, QStringLiteral("Low sequence: ") + QString::number(First.empty() ? 0 : *First.begin())
                      + QLatin1Char(',') + QString::number(Others.empty() ? 0 : *Others.begin()));

    const TMissingNumbers FirstMissing = ListMissingNumbers(First);
    const TMissingNumbers OthersMissing = ListMissingNumbers(Others);
    if (!FirstMissing.Any && !OthersMissing.Any)
        return true;
    const QString List = QStringLiteral("Decoder: ") + QString::number(FirstDecoder) + CrLf + FirstMissing.List + CrLf
                         + QStringLiteral("Second Decoder") + CrLf + OthersMissing.List;
    DisplayDialog(MessageMissingSequenceNumbers,
                  DialogMessages[MessageMissingSequenceNumbers] + QStringLiteral("the following numbers were not found:")
                      + CrLf + List + CrLf + QStringLiteral("(These are indicative of invalid data being received from ")
                      + QStringLiteral("MyLaps decoder.)") + CrLf + QStringLiteral("More details can be found under ")
                      + ValidationsQuoted(QStringLiteral("Recorded Laps")) + QStringLiteral(" on the ")
                      + ValidationsQuoted(QStringLiteral("Race Results")) + QStringLiteral(" screen"));
    return false;
}

void WarnAboutRareFeatures(const TPreferences& Prefs)
{
    LogEnter(QStringLiteral("WarnAboutRareFeatures"));
    QString Lines;
    const auto Add = [&Lines](const QString& Feature, const QString& Remark) {
        Lines += QStringLiteral("{b") + Feature + QStringLiteral("}b") + Remark + CrLf;
    };
    const auto AnyOn = [](const TResizeBoolean& List) {
        for (int i = 1; i <= List.GetLength(); ++i)
            if (List.GetValue(i))
                return true;
        return false;
    };
    // A weight of 1 is taken as the normal case; the first score with another weight ends the
    // search. It is reported below only while driver point scores are switched on.
    bool MeetingWeights = false;
    for (int Score = 1; Score <= Prefs.DPSMeetWth.GetLength() && !MeetingWeights; ++Score)
        MeetingWeights = Prefs.DPSMeetWth.GetValue(Score) != 1;

    if (Prefs.OptionsDriverPScore && MeetingWeights)
        Add(QStringLiteral("Driver Point Scores:"), QStringLiteral(" Meeting weight ") + QStringLiteral(" rarely used"));
    if (Prefs.OptionsPreCalcGrids)
        Add(ValidationsQuoted(QStringLiteral("Pre Calc")) + QStringLiteral(" Race Grids:"), QStringLiteral(" Only used by New Zealand users"));
    if (Prefs.OptionsIGridStart)
        Add(QStringLiteral("Individual Grid Start:"), QStringLiteral(" Read help before use!"));
    if (Prefs.OptionsRoundsRaces)
        Add(QStringLiteral("Rounds Races:"), QStringLiteral(" Rounds type races are used but some combining methods are ")
                                                 + QStringLiteral(" rarely used"));
    if (AnyOn(Prefs.ReplaceUsingDirtTrackMethod))
        Add(QStringLiteral("Replace drivers after sorting using ") + ValidationsQuoted(QStringLiteral("Dirt Track"))
                + QStringLiteral(" method:"),
            QStringLiteral(" untested"));
    if (Prefs.FrequencyResolutionBRCA)
        Add(QStringLiteral("After sorting, run BRCA Freq Resolution:"), QStringLiteral(" untested"));
    // The option alone brings no warning; at least one of the two kinds of syncing must be on as
    // well.
    if (Prefs.OptionsMasterSlave && (Prefs.MasterSlaveSyncEntries || Prefs.MasterSlaveSyncPreferences))
        Add(QStringLiteral("Master/Slave:"), QStringLiteral(" Syncing files - ") + QStringLiteral(" untested"));
    // The lines are gathered first, so that all features share one dialog.
    if (Lines.isEmpty())
        return;
    DisplayDialog(MessageRareFeatures,
                  DialogMessages[MessageRareFeatures] + QStringLiteral("more information is shown below.") + CrLf
                      + QStringLiteral("These features ARE supported by Tarvex Software but a warning is issued ")
                      + QStringLiteral("here for rarely used features. With limited test sites it is impossible ")
                      + QStringLiteral("to adequately test all features.") + CrLf
                      + QStringLiteral("If you use these features please email Tarvex Software with feedback.") + CrLf + CrLf
                      + Lines);
}

bool IsDPSDisqualified(int Score, int32_t ID1, QChar ID2)
{
    if (LivePreferences == nullptr)
        return false;
    const TPreferences& P = *LivePreferences;
    const QChar Disqualifying = P.DPSID2Disq.GetValue(Score);
    // A space or any lower character counts as no code set. This matters only to the equal form of
    // the rule, which then excludes nobody by ID2.
    const bool Blank = Disqualifying.unicode() <= u' ';
    // With 'X' in the equal form a driver with ID2 X is excluded and one with Y stays; in the
    // other form X stays and every other ID2 is excluded.
    const bool ByID2 = P.DPSID2DisqEqual.GetValue(Score) ? !Blank && ID2 == Disqualifying : ID2 != Disqualifying;
    return ByID2 || (P.DPSDisqualifyZeroID1.GetValue(Score) && ID1 == 0);
}
