/*
 * Maps a page id and a 1-based row number to a sound setting in a preference record, through one
 * static table of sections. SoundFilesRow finds the section, takes the first rule that covers the
 * row, and returns a description plus a pointer to either a single sound or a list and an element
 * index. Those pointers and the row's time functions refer to the record passed in, so it must
 * outlive the row. In a section that grows, a row past the list's end carries a new item that
 * stays outside the list until ReadyNewSoundElement stores it. Deleting shifts the later elements,
 * so rows fetched earlier no longer match their index.
 */
#include "preferences/SoundFilesSections.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvTranslation.h"
#include "model/PreferenceDefaults.h"
#include "model/Preferences.h"

#include <QList>
#include <QPair>
#include <algorithm>
#include <limits>

namespace {

// What a description rule may read. Most words come from the record being edited, but some follow
// the live one, so both travel together. It holds references and is built afresh inside
// SoundFilesRow, so a rule must not keep it beyond the call.
struct TRowContext {
    TPreferences& Edited;
    const TPreferences& Live;
};

using TDescribe = std::function<QString(const TRowContext& Context, int Row)>;
using TTarget = std::function<void(TSoundFilesRow& Result, TPreferences& Prefs, int Row)>;

// Rows First to Last (Last 0: every row from First on) share a description rule and a target.
struct TRowRule {
    int First;
    int Last;
    TDescribe Describe;
    TTarget Target;
};

// One page of the grid. The row count is a function because some sections follow a preference or
// the length of a list. Headings are sparse: a pair gives the row at which a group starts, and
// rows without a pair get no heading. Grows marks the sections whose list can be extended from the
// grid, and only there can a row be reported as PastEnd.
struct TSection {
    uint16_t PageId;
    bool Grows;
    std::function<int(const TPreferences&)> Rows;
    QList<QPair<int, TDescribe>> Headings;
    QList<TRowRule> Rules;
};

TDescribe SoundFilesSectionsPlain(const char* Text)
{
    // The text is converted once and captured by value, so the rule does not depend on the pointer
    // it was made from.
    return [Fixed = QString::fromUtf8(Text)](const TRowContext&, int) { return Fixed; };
}

TDescribe SoundFilesSectionsTranslated(const char* Text)
{
    // Only the untranslated text is captured. The translation is looked up on each call, because
    // the table holding this rule is built once and would otherwise keep the wording of that first
    // moment.
    return [Fixed = QString::fromUtf8(Text)](const TRowContext&, int) { return TranslateText(Fixed); };
}

TDescribe RowNumber()
{
    return [](const TRowContext&, int Row) { return QString::number(Row); };
}

TDescribe EditedRaceWord(const char* Before, const char* After)
{
    // The race word is read from the edited record at each call, so a changed word shows as soon
    // as the row is fetched again. With the word "Heat", the parts "Set #1 - " and " Start" give
    // "Set #1 - Heat Start".
    return [Before = QString::fromUtf8(Before), After = QString::fromUtf8(After)](const TRowContext& C, int) {
        return Before + C.Edited.DescriptionMeetingRace + After;
    };
}

// Finish Race follows the race word in force, not the one being edited.
TDescribe LiveRaceWord(const char* After)
{
    return [After = QString::fromUtf8(After)](const TRowContext& C, int) { return C.Live.DescriptionMeetingRace + After; };
}

// Offset is the number of rows before the block, so that its first row gives entry 1. With offset
// 9, row 10 reads entry 1 and row 16 reads entry 7.
TDescribe StartDescription(int Offset)
{
    return [Offset](const TRowContext& C, int Row) {
        const int Entry = Row - Offset;
        // Entry 0 is never shown, and a record holding fewer start descriptions than the block has
        // rows gives blank text instead of an index outside the list.
        return Entry >= 1 && Entry < int(C.Edited.RaceStartDescriptions.size())
                   ? C.Edited.RaceStartDescriptions[Entry].Description
                   : QString();
    };
}

QString MinutesSecondsText(int32_t Minutes, int32_t Seconds)
{
    return QString::number(Minutes) + QStringLiteral(" mins ") + QString::number(Seconds) + QStringLiteral(" secs");
}

// Takes a pointer to a member and not to a sound, so the one static table serves whichever record
// is passed in. It sets Item and leaves List null, which is how Sound tells a single sound from a
// list element.
TTarget Single(TSpeechInfo TPreferences::*Field)
{
    return [Field](TSoundFilesRow& R, TPreferences& P, int) { R.Item = &(P.*Field); };
}

// The list counterpart of Single: List is set and Item stays null. Offset turns the grid row into
// the element number; on the grids page it is 1, because row 1 is the general call and row 2 is
// therefore element 1.
TTarget Element(TResizeSpeechInfo TPreferences::*Field, int Offset)
{
    return [Field, Offset](TSoundFilesRow& R, TPreferences& P, int Row) {
        R.List = &(P.*Field);
        R.Index = Row - Offset;
    };
}

// Needed beside Single because one element of an array cannot be named by a pointer to a member of
// the record.
TTarget ResultsOpenWarning(int Set)
{
    return [Set](TSoundFilesRow& R, TPreferences& P, int) { R.Item = &P.WavCallResultsOpen[Set]; };
}

TRowRule One(int Row, TDescribe Describe, TTarget Target) { return {Row, Row, std::move(Describe), std::move(Target)}; }

// ---- Timed rows ----

const char* const CountdownTimeLabel = "Countdown Time:";
const char* const TimeRemainingLabel = "Time remaining in race";
const char* const SuperPoleWarningLabel = "Warning for Super Pole Run";

// A block of 22 rows, First to First + 21, for one countdown set. Set picks the column of the
// times while List names the sounds of that same set, so the two arguments must agree. For First
// 24 the offset is 23: row 24 is entry 1 and row 45 is entry 22, which leaves row 46 free for the
// warning.
TRowRule CountdownRows(int First, int Set, TResizeSpeechInfo TPreferences::*List)
{
    const int Offset = First - 1;
    return {First, First + 21,
            [Set, Offset](const TRowContext& C, int Row) {
                return MinutesSecondsText(C.Edited.CountdownLeftMins.GetValue(Set, Row - Offset),
                                          C.Edited.CountdownLeftSecs.GetValue(Set, Row - Offset));
            },
            [Set, Offset, List](TSoundFilesRow& R, TPreferences& P, int Row) {
                const int Entry = Row - Offset;
                R.List = &(P.*List);
                R.Index = Entry;
                R.TimeLabel = QString::fromUtf8(CountdownTimeLabel);
                // Two readers and one writer that takes both values at once. P is captured by
                // reference and so refers to the record itself, not to the finished call: the
                // functions stay usable after the rule returns, for as long as the record exists.
                // Set and Entry are copied.
                R.Time = {[&P, Set, Entry] { return P.CountdownLeftMins.GetValue(Set, Entry); },
                          [&P, Set, Entry] { return P.CountdownLeftSecs.GetValue(Set, Entry); },
                          [&P, Set, Entry](int32_t Minutes, int32_t Seconds) {
                              P.CountdownLeftMins.SetValue(Set, Entry, Minutes);
                              P.CountdownLeftSecs.SetValue(Set, Entry, Seconds);
                          }};
            }};
}

// Starts at row 2, because row 1 of this page is the "Standard" calling, and has no last row,
// because the list can grow. Entry is therefore Row - 1 for the sound and for both time lists,
// which have to stay in step with each other.
TRowRule TimeRemainingRows()
{
    return {2, 0,
            [](const TRowContext& C, int Row) {
                return MinutesSecondsText(C.Edited.RaceLeftMins.GetValue(Row - 1), C.Edited.RaceLeftSecs.GetValue(Row - 1)) +
                       QLatin1Char(' ');
            },
            [](TSoundFilesRow& R, TPreferences& P, int Row) {
                const int Entry = Row - 1;
                R.List = &P.WavRaceLeft;
                R.Index = Entry;
                R.TimeLabel = QString::fromUtf8(TimeRemainingLabel);
                R.Time = {[&P, Entry] { return P.RaceLeftMins.GetValue(Entry); },
                          [&P, Entry] { return P.RaceLeftSecs.GetValue(Entry); },
                          [&P, Entry](int32_t Minutes, int32_t Seconds) {
                              P.RaceLeftMins.SetValue(Entry, Minutes);
                              P.RaceLeftSecs.SetValue(Entry, Seconds);
                          }};
            }};
}

// Limits a value to 0 through 65535 before narrowing it. A plain cast would wrap, turning -1 into
// 65535 and 65536 into 0.
uint16_t ToWord(int32_t Value) { return uint16_t(std::clamp<int32_t>(Value, 0, std::numeric_limits<uint16_t>::max())); }

// The only row of its section with a time pair. The time is held in two plain fields of the record
// and not in lists, so the readers widen to int32_t and the writer narrows through ToWord.
TRowRule SuperPoleWarningRow()
{
    return One(5,
               [](const TRowContext& C, int) {
                   return QStringLiteral("Warning at ") +
                          MinutesSecondsText(C.Edited.SuperPoleWarningMinutes, C.Edited.SuperPoleWarningSeconds);
               },
               [](TSoundFilesRow& R, TPreferences& P, int) {
                   R.Item = &P.WavSuperPoleWarningIndividualRun;
                   R.TimeLabel = QString::fromUtf8(SuperPoleWarningLabel);
                   R.Time = {[&P] { return int32_t(P.SuperPoleWarningMinutes); },
                             [&P] { return int32_t(P.SuperPoleWarningSeconds); },
                             [&P](int32_t Minutes, int32_t Seconds) {
                                 P.SuperPoleWarningMinutes = ToWord(Minutes);
                                 P.SuperPoleWarningSeconds = ToWord(Seconds);
                             }};
               });
}

// Christmas tree rows: the top final, then each half, quarter and eighth final, odd then even.
TRowRule ChristmasTreeRows()
{
    return {1, 0,
            [](const TRowContext&, int Row) {
                if (Row == 1)
                    return TranslateText(QStringLiteral("Top final"));
                // Each pair of rows shares a fraction: rows 2 and 3 both halve to 1 and give 1/2,
                // rows 4 and 5 give 1/4, rows 6 and 7 give 1/8. The limit of 30 keeps the shift
                // inside a 32-bit int however long the list gets.
                const QString Part = QStringLiteral("1/") + QString::number(1 << std::min(Row / 2, 30));
                return Part + TranslateText(Row % 2 == 0 ? QStringLiteral(" Odd") : QStringLiteral(" Even"));
            },
            [](TSoundFilesRow& R, TPreferences& P, int Row) {
                // Here row and element number are the same, with no offset, since the top final is
                // element 1 of the list.
                R.List = &P.WavChristmasTreeFinals;
                R.Index = Row;
                // A blank label: the dialog shows no time pair.
                R.TimeLabel = QStringLiteral(" ");
            }};
}

std::function<int(const TPreferences&)> FixedRows(int Rows)
{
    return [Rows](const TPreferences&) { return Rows; };
}

// The single source for row counts, headings and rules. To add or move a row, change the section's
// row count, the rules' ranges and offsets, and the heading rows together, as nothing checks them
// against each other.
const QList<TSection>& Sections()
{
    using P = TPreferences;
    // Built on the first call and shared afterwards, which works because no entry holds a record,
    // only functions that are handed one. Page 207 shows how the counts add up: 22 countdown rows
    // and a warning for set 1, then the same for set 2, make 46. Sections that grow count one row
    // or more beyond the list: with 8 car positions there are 9 rows, and with 4 remaining times
    // there are 6, being the standard row, the 4 times and the new one.
    static const QList<TSection> All{
        {207, false, FixedRows(46),
         {{1, SoundFilesSectionsTranslated("Set #1 - Countdown to race")}, {24, SoundFilesSectionsTranslated("Set #2 - Countdown to race")}},
         {CountdownRows(1, 1, &P::WavCountdown1), One(23, SoundFilesSectionsTranslated("Warning re open previous results"), ResultsOpenWarning(1)),
          CountdownRows(24, 2, &P::WavCountdown2), One(46, SoundFilesSectionsTranslated("Warning re open previous results"), ResultsOpenWarning(2))}},
        {209, false, [](const P& Prefs) { return int(Prefs.MaximumCarsInRace); },
         {{1, SoundFilesSectionsPlain("Flag/No's")}},
         {{1, 0, [](const TRowContext& C, int Row) { return C.Edited.CarFlag.GetValue(Row); }, Element(&P::WavFlagID, 0)}}},
        {211, false, FixedRows(7),
         {{1, SoundFilesSectionsPlain("Miscellaneous race/practice")}},
         {One(1, SoundFilesSectionsPlain("Siren #1"), Single(&P::WavSiren1)), One(2, SoundFilesSectionsPlain("Siren #2"), Single(&P::WavSiren2)),
          One(3, SoundFilesSectionsPlain("Qualifying list printed"), Single(&P::WavQualListPrinted)),
          One(4, SoundFilesSectionsPlain("Sorted grid list printed"), Single(&P::WavGridListPrinted)),
          One(5, SoundFilesSectionsPlain("Countdown timer suspended"), Single(&P::WavCountdownSuspended)),
          One(6, SoundFilesSectionsPlain("Countdown timer restarted"), Single(&P::WavCountdownRestarted)),
          One(7, SoundFilesSectionsPlain("Cleared practice sound queue"), Single(&P::WavPracticePurgeQueue))}},
        {213, false, [](const P& Prefs) { return int(Prefs.MaximumCarsInRace) + 1; },
         {{1, SoundFilesSectionsPlain("Calling Grids")}},
         {One(1, SoundFilesSectionsPlain("Call next race grid"), Single(&P::WavGridsCall)),
          {2, 0, [](const TRowContext&, int Row) { return QStringLiteral("Grid #") + QString::number(Row - 1); },
           Element(&P::WavGridsNo, 1)}}},
        {SoundsCarPositionsPage, true, [](const P& Prefs) { return Prefs.WavCarPositions.Count() + 1; },
         {{1, SoundFilesSectionsPlain("Car Positions")}},
         {{1, 0, RowNumber(), Element(&P::WavCarPositions, 0)}}},
        {215, false, FixedRows(2),
         {{1, SoundFilesSectionsTranslated("Calling Marshals")}},
         {One(1, SoundFilesSectionsTranslated("Call next race marshals"), Single(&P::WavMarshalsCall)),
          One(2, SoundFilesSectionsTranslated("Call for volunteer marshals"), Single(&P::WavVolunteerMarshals))}},
        {217, false, FixedRows(5),
         {{1, SoundFilesSectionsPlain("Calling Races")}},
         {One(1, SoundFilesSectionsPlain("Round number"), Single(&P::WavRoundNumber)),
          One(2, EditedRaceWord("", " number"), Single(&P::WavRaceNumber)), One(3, SoundFilesSectionsPlain("Group"), Single(&P::WavGroup)),
          One(4, [](const TRowContext& C, int) { return C.Edited.DescriptionMeetingFinal; }, Single(&P::WavFinal)),
          One(5, SoundFilesSectionsPlain("Leg"), Single(&P::WavLeg))}},
        {219, false, FixedRows(7),
         {{1, SoundFilesSectionsPlain("Calling Laps/Times")}},
         {One(1, SoundFilesSectionsTranslated("Laps"), Single(&P::WavLaps)), One(2, SoundFilesSectionsTranslated("Minutes"), Single(&P::WavMinutes)),
          One(3, SoundFilesSectionsTranslated("Seconds"), Single(&P::WavSeconds)), One(4, SoundFilesSectionsTranslated("Best time of "), Single(&P::WavBestTimeOf)),
          One(5, SoundFilesSectionsTranslated("Lap discarded"), Single(&P::WavCallDiscarded)),
          One(6, SoundFilesSectionsTranslated("Best lap for driver"), Single(&P::WavBestDriverLapOfRace)),
          One(7, SoundFilesSectionsTranslated("Best lap of race"), Single(&P::WavBestLapOfRace))}},
        {220, false, FixedRows(36),
         {{1, EditedRaceWord("Set #1 - ", " 'Ready'")}, {10, EditedRaceWord("Set #1 - ", " Start")},
          {19, EditedRaceWord("Set #2 - ", " 'Ready'")}, {28, EditedRaceWord("Set #2 - ", " Start")}},
         {{1, 7, StartDescription(0), Element(&P::WavRaceReady1, 0)},
          One(8, SoundFilesSectionsPlain("Controlled Practice"), Single(&P::WavControlPracticeReady1)),
          One(9, SoundFilesSectionsPlain("Continue after Pause"), Single(&P::WavContinueAfterPause1)),
          {10, 16, StartDescription(9), Element(&P::WavRaceStart1, 9)},
          One(17, SoundFilesSectionsPlain("Delayed Race Start"), Single(&P::WavRaceDelayBeep1)),
          One(18, SoundFilesSectionsPlain("Controlled Practice"), Single(&P::WavControlPracticeStart1)),
          {19, 25, StartDescription(18), Element(&P::WavRaceReady2, 18)},
          One(26, SoundFilesSectionsPlain("Controlled Practice"), Single(&P::WavControlPracticeReady2)),
          One(27, SoundFilesSectionsPlain("Continue after Pause"), Single(&P::WavContinueAfterPause2)),
          {28, 34, StartDescription(27), Element(&P::WavRaceStart2, 27)},
          One(35, SoundFilesSectionsPlain("Delayed Race Start"), Single(&P::WavRaceDelayBeep2)),
          One(36, SoundFilesSectionsPlain("Controlled Practice"), Single(&P::WavControlPracticeStart2))}},
        {221, false, FixedRows(18),
         {{1, SoundFilesSectionsPlain("Calling cars during race")}},
         {One(1, SoundFilesSectionsPlain("Default lap registered sound"), Single(&P::WavDefaultLapRegistered)),
          One(2, SoundFilesSectionsPlain("Being lapped by first"), Element(&P::WavBeingLapped, 1)),
          One(3, SoundFilesSectionsPlain("Being lapped by second"), Element(&P::WavBeingLapped, 1)),
          One(4, SoundFilesSectionsPlain("Being lapped by third"), Element(&P::WavBeingLapped, 1)),
          One(5, SoundFilesSectionsPlain("Current Positions"), Single(&P::WavPositionsInRace)),
          One(6, SoundFilesSectionsPlain("Current A Positions"), Single(&P::WavAFinalPosition)),
          One(7, SoundFilesSectionsPlain("Leader Gaps"), Single(&P::WavCallGaps)),
          One(8, SoundFilesSectionsPlain("Qualifying races - driver's best result"), Single(&P::WavQualifyingCallBest)),
          One(9, SoundFilesSectionsPlain("Results"), Single(&P::WavRaceResults)), One(10, SoundFilesSectionsPlain("Lap Problems"), Single(&P::WavLapProblems)),
          One(11, SoundFilesSectionsPlain("Lap Problems fixed"), Single(&P::WavLapProblemsFixed)),
          One(12, SoundFilesSectionsPlain("Track record"), Single(&P::WavRaceResultsTR)),
          One(13, SoundFilesSectionsPlain("Personal best"), Single(&P::WavRaceResultsPB)),
          One(14, SoundFilesSectionsPlain("Improving (during race)"), Single(&P::WavRaceResultsImproving)),
          One(15, SoundFilesSectionsPlain("Improved (after race)"), Single(&P::WavRaceResultsPBD)),
          One(16, SoundFilesSectionsPlain("Did not finish"), Single(&P::WavRaceResultsDNF)),
          One(17, SoundFilesSectionsPlain("No comment"), Single(&P::WavRaceNoComment)),
          One(18, SoundFilesSectionsPlain("Comments"), Single(&P::WavRaceComments))}},
        {222, false, FixedRows(7),
         {{1, LiveRaceWord(" finish")}},
         {One(1, SoundFilesSectionsPlain("Last 10 seconds"), Single(&P::WavRaceInTen)),
          One(2, LiveRaceWord(" time over"), Single(&P::WavRaceFinish)),
          One(3, LiveRaceWord(" time over, Stg/Indiv Grid"), Single(&P::WavStaggeredFinish)),
          One(4, SoundFilesSectionsPlain("Calling driver at finish"), Single(&P::WavRaceCarFinish)),
          One(5, SoundFilesSectionsPlain("All cars finished"), Single(&P::WavRaceAllFinished)),
          One(6, LiveRaceWord(" cancelled"), Single(&P::WavRaceCancelled)),
          One(7, SoundFilesSectionsPlain("Return Transponders"), Single(&P::WavReturnTransponders))}},
        {SoundsTimeRemainingPage, true, [](const P& Prefs) { return Prefs.WavRaceLeft.Count() + 2; },
         {{1, SoundFilesSectionsPlain("Time remaining in Race/Practice")}},
         {One(1, SoundFilesSectionsPlain("\"Standard\" calling"), Single(&P::WavRaceLeftStandard)), TimeRemainingRows()}},
        {224, false, FixedRows(7),
         {{1, SoundFilesSectionsTranslated("Next race")}},
         {One(1, SoundFilesSectionsTranslated("Call next race (at 1m 55 secs)"), Single(&P::WavRaceNext)),
          One(2, SoundFilesSectionsTranslated("Next race transponder colour"), Single(&P::WavNextTransponders)),
          One(3, SoundFilesSectionsTranslated("Unchecked transponders in quick test"), Single(&P::WavUncheckedDriversInQuickTest)),
          One(4, SoundFilesSectionsTranslated("Invalid transponder in quick test"), Single(&P::WavWarnInvalidInQuickTest)),
          One(5, SoundFilesSectionsTranslated("Invalid transponder matched"), Single(&P::WavMatchedInvalidInQuickTest)),
          One(6, SoundFilesSectionsTranslated("Connection to decoder  lost in quick test"), Single(&P::WavDecoderConnectionLost)),
          One(7, SoundFilesSectionsTranslated("Call race directort at 1 min before race"), Single(&P::WavRaceDirector))}},
        {SoundsAMainPositionsPage, true, [](const P& Prefs) { return std::max(Prefs.WavAFinalPositions.Count(), 1); },
         {{1, SoundFilesSectionsTranslated("A-Main Positions")}},
         {{1, 0, RowNumber(), Element(&P::WavAFinalPositions, 0)}}},
        {251, false, [](const P& Prefs) { return std::max(Prefs.WavChristmasTreeFinals.Count(), 1); },
         {{1, SoundFilesSectionsTranslated("Christmas Tree finals")}},
         {ChristmasTreeRows()}},
        {254, false, FixedRows(4),
         {{1, SoundFilesSectionsPlain("System Sounds")}},
         {One(1, SoundFilesSectionsPlain("On Booting"), Single(&P::WavBooting)), One(2, SoundFilesSectionsPlain("On Exiting"), Single(&P::WavExiting)),
          One(3, SoundFilesSectionsPlain("Silence"), Single(&P::WavSilence)), One(4, SoundFilesSectionsPlain("Startup Wizard"), Single(&P::WavStartupWizard))}},
        {255, false, FixedRows(5),
         {{1, SoundFilesSectionsPlain("Super Pole Start/End")}, {5, SoundFilesSectionsPlain("Super Pole, warning before Individual Run")}},
         {One(1, SoundFilesSectionsPlain("Start Group Warmup"), Single(&P::WavSuperPoleStartGroupWarmup)),
          One(2, SoundFilesSectionsPlain("End Group Warmup"), Single(&P::WavSuperPoleEndGroupWarmup)),
          One(3, SoundFilesSectionsPlain("Start Indiv Warmup"), Single(&P::WavSuperPoleStartIndividualWarmup)),
          One(4, SoundFilesSectionsPlain("Start Indiv Race"), Single(&P::WavSuperPoleStartIndividualRace)), SuperPoleWarningRow()}},
    };
    return All;
}

// A new list element readied by a growing section: spoken, at the default volume, no text yet.
TSpeechInfo NewSpokenElement(QChar BusyAction)
{
    TSpeechInfo Next;
    // A negative volume means the default volume; SoundItemCells shows it as "Default" and not as
    // a number.
    Next.Volume = -1;
    Next.Pitch = 0;
    Next.BusyAction = BusyAction;
    Next.UseSpeech = true;
    Next.Speed = 0;
    return Next;
}

// Null for a page id that is not in the table. The callers turn that into false, no rows or an
// empty row, so an unknown id is harmless to ask about. The pointer stays valid because the table
// is static.
const TSection* FindSection(uint16_t PageId)
{
    for (const TSection& Section : Sections()) {
        if (Section.PageId == PageId)
            return &Section;
    }
    return nullptr;
}

}  // namespace

// Returns a copy, so changing the result does not change the preferences. The order of the tests
// matters: PastEnd rows also have List set, and must give the prepared new item before the list is
// asked for an element it does not hold. A row with no target gives a default sound.
TSpeechInfo TSoundFilesRow::Sound() const
{
    if (Item != nullptr)
        return *Item;
    if (PastEnd)
        return NewItem;
    if (List != nullptr)
        return List->Element(Index);
    return TSpeechInfo();
}

bool IsSoundFilesSection(uint16_t PageId) { return FindSection(PageId) != nullptr; }

bool SoundFilesSectionGrows(uint16_t PageId)
{
    const TSection* Section = FindSection(PageId);
    return Section != nullptr && Section->Grows;
}

int SoundFilesSectionRows(uint16_t PageId, const TPreferences& Prefs)
{
    const TSection* Section = FindSection(PageId);
    // A count below zero is raised to 0, so callers can loop from 1 to the result without a check.
    return Section != nullptr ? std::max(Section->Rows(Prefs), 0) : 0;
}

// Writes nothing to Edited, but needs it non-const because the row returned points into it. A row
// below 1 or an unknown page gives an empty result. There is no check against the section's row
// count: a row beyond a fixed section simply matches no rule, while a rule with Last 0 accepts it.
TSoundFilesRow SoundFilesRow(uint16_t PageId, int Row, TPreferences& Edited, const TPreferences& Live)
{
    TSoundFilesRow Result;
    const TSection* Section = FindSection(PageId);
    if (Section == nullptr || Row < 1)
        return Result;
    const TRowContext Context{Edited, Live};
    // Headings are looked up apart from the rules, so a heading can stand on a row whatever rule
    // describes it. On page 207 only rows 1 and 24 get one.
    for (const auto& Heading : Section->Headings) {
        if (Heading.first == Row)
            Result.Heading = Heading.second(Context, Row);
    }
    for (const TRowRule& Rule : Section->Rules) {
        if (Row < Rule.First || (Rule.Last != 0 && Row > Rule.Last))
            continue;
        Result.Description = Rule.Describe(Context, Row);
        Rule.Target(Result, Edited, Row);
        // The first matching rule wins; a later rule covering the same row would never be reached.
        break;
    }
    // An element the list has not reached yet is shown as the new item it becomes, not as the
    // list's fill values.
    if (Section->Grows && Result.List != nullptr && Result.Index > Result.List->Count()) {
        // With 8 car positions, row 9 gives index 9, which is above 8, so the row carries a new
        // item. Row 1 of the remaining times never gets here, as it is a single sound and its List
        // is null.
        Result.PastEnd = true;
        Result.NewItem = NewSoundElement(PageId, Result.Index);
    }
    return Result;
}

// Twelve columns, matched by position with the widths in SoundFilesColumnWidths: the four unnamed
// ones after Speed have width 0, while the last is unnamed but 64 wide. Adding or moving a column
// means changing both lists and whatever fills the cells.
QStringList SoundFilesHeadings()
{
    return {QStringLiteral("Section"), QStringLiteral("Description"), QStringLiteral("Filename or Speech Text"),
            QStringLiteral("Volume"), QStringLiteral("Pitch"), QStringLiteral("Speed"), QString(), QString(), QString(),
            QString(), QStringLiteral("Priority"), QString()};
}

QList<int> SoundFilesColumnWidths() { return {120, 125, 130, 48, 38, 45, 0, 0, 0, 0, 45, 64}; }

// An unknown code gives an empty word, so the Priority cell stays blank.
QString BusyActionWord(QChar BusyAction)
{
    switch (BusyAction.unicode()) {
    case u'D': return QStringLiteral("Discard");
    case u'I': return QStringLiteral("Interrupt");
    case u'Q': return QStringLiteral("Queue");
    case u'O': return QStringLiteral("Overlay");
    default: return QString();
    }
}

// Turns a sound into the texts of its grid cells. The prefix of Source tells speech from a file,
// and only the one in use is shown: a spoken sound with the text "Go" reads "Speech-Go" even if a
// file name is also stored.
TSoundCells SoundItemCells(const TSpeechInfo& Item)
{
    TSoundCells Cells;
    Cells.Source = Item.UseSpeech ? QStringLiteral("Speech-") + Item.SpeechText : QStringLiteral("File-") + Item.FileName;
    Cells.Volume = Item.Volume < 0 ? QStringLiteral("Default") : QString::number(Item.Volume);
    Cells.Pitch = QString::number(Item.Pitch);
    Cells.Speed = QString::number(Item.Speed);
    Cells.Priority = BusyActionWord(Item.BusyAction);
    return Cells;
}

// Makes the item without touching any record, so it serves both to display a row past the end and
// to store it. A-Main positions interrupt and start with a default text where there is one; the
// other pages queue and start with no text.
TSpeechInfo NewSoundElement(uint16_t PageId, int Element)
{
    if (PageId != SoundsAMainPositionsPage)
        return NewSpokenElement(u'Q');
    // The texts of the first ten positions are the list's own defaults.
    TResizeSpeechInfo Defaults;
    // Fills a local list, so the default texts are found even when the user has deleted or changed
    // them in the record.
    FillWavAFinalPositions(Defaults);
    TSpeechInfo Next = NewSpokenElement(u'I');
    // Beyond the default texts the new element is still made, only with an empty speech text.
    if (Element >= 1 && Element <= Defaults.Count())
        Next.SpeechText = Defaults.SpeechText.GetValue(Element);
    return Next;
}

// Stores the new item of a row past the end, so that the row can then be edited like any other;
// for a row already in its list it does nothing. It must run before a delete or another append,
// since PastEnd is worked out from the present length.
void ReadyNewSoundElement(uint16_t PageId, TPreferences& Prefs, int Row)
{
    // The same record serves as edited and live: the live one only affects descriptions and
    // headings, which are not used here.
    TSoundFilesRow Target = SoundFilesRow(PageId, Row, Prefs, Prefs);
    if (Target.PastEnd)
        Target.NewItem.CopyToResize(uint16_t(Target.Index), Target.List);
}

// Appends a further blank element to the list of the page. A result other than 0 is the grid row
// where that element appears; 0 means there is no such row to report, which does not always mean
// that nothing was added.
int PrepareNextSoundElement(uint16_t PageId, TPreferences& Prefs, int Row)
{
    if (PageId == SoundsTimeRemainingPage) {
        TResizeSpeechInfo& List = Prefs.WavRaceLeft;
        const int Length = List.Count();
        if (Length > Row)
            return 0;
        NewSoundElement(PageId, Length + 1).CopyToResize(uint16_t(Length + 1), &List);
        // Element Length + 1 stands one row lower because of the standard row at the top: with 4
        // times, element 5 is stored and row 6 is returned.
        return Length + 2;
    }
    if (PageId == SoundsAMainPositionsPage) {
        TResizeSpeechInfo& List = Prefs.WavAFinalPositions;
        const int Length = List.Count();
        // The list is extended only from a row it does not hold yet. When it is empty the page
        // still shows row 1, and this stores element 1 for it.
        if (Length >= Row)
            return 0;
        NewSoundElement(PageId, Length + 1).CopyToResize(uint16_t(Length + 1), &List);
        return 0;
    }
    return 0;
}

// Removes the element behind a row and tells whether it did. Pages with a fixed set of sounds
// always give false.
bool DeleteSoundFilesRow(uint16_t PageId, TPreferences& Prefs, int Row)
{
    switch (PageId) {
    case SoundsCarPositionsPage:
    case SoundsAMainPositionsPage: {
        TResizeSpeechInfo& List = PageId == SoundsCarPositionsPage ? Prefs.WavCarPositions : Prefs.WavAFinalPositions;
        // Row and element number are equal on both pages. The row of a new item lies above Count,
        // so it cannot be deleted before it is stored.
        if (Row < 1 || Row > List.Count())
            return false;
        List.Delete(Row);
        return true;
    }
    case SoundsTimeRemainingPage: {
        // Row 1, the standard calling, gives entry 0 and is refused, as is the new row at the end.
        const int Entry = Row - 1;
        if (Entry < 1 || Entry > Prefs.WavRaceLeft.Count())
            return false;
        // The sound and its minutes and seconds are kept in three lists under one index. All three
        // must lose the same entry, or each later sound would be called at its neighbour's time.
        Prefs.WavRaceLeft.Delete(Entry);
        Prefs.RaceLeftMins.Delete(Entry);
        Prefs.RaceLeftSecs.Delete(Entry);
        return true;
    }
    default: return false;
    }
}
