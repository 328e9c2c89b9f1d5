/*
 * Puts the details of a race into words for the main window's grid, the results display and the
 * printed report. The next race is described from the shared running order, race rows and
 * preferences, and only when no status text takes its place. A race already run is described from
 * its own record by RaceHeadingItems, and both the results display and the printout lay out those
 * same items, so a change of wording there reaches both. DisplayNextRace is the way in: its target
 * letter and the type of its last argument select the output.
 */
#include "progression/NextRaceDisplay.h"

#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "output/PrintJob.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/MeetingLookups.h"
#include "progression/RaceTimings.h"
#include "progression/MeetingProgress.h"
#include "progression/DriverEntries.h"
#include "progression/RaceTexts.h"
#include "setup/RunningOrder.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {
const QString DisplayUnit = QStringLiteral("DisplayNextRace");
// The race director's row, and the highest index in the grid. Row 0 is left blank, so texts start
// at row 1.
constexpr int LastDetailsRow = 11;

// The user's name of a start method, the letter itself when it has none.
QString StartMethodText(QChar Method)
{
    const QString Text = GetDescriptionByKey(LivePreferences->RaceStartDescriptions,
                                             int(LivePreferences->RaceStartDescriptions.size()) - 1, Method);
    // A method without a description still shows something: its bare letter.
    return Text.isEmpty() ? QString(Method) : Text;
}

// The status that stands alone in the grid instead of the details; empty when there is none.
// The last that applies wins.
QString NextRaceStatus()
{
    // The preferences are used without a test, so callers must have them loaded.
    const TPreferences& P = *LivePreferences;
    QString Status;
    if (!MeetingDataLoaded || OverallRaceNumber == 0)
        Status = QStringLiteral("No races have been setup");
    // Only 2 counts as concluded. After the last race the answer is 3, and the tests of the
    // running state below give the text, so its results are still announced as such.
    if (CheckMeetingOver(0) == 2)
        Status = P.DescriptionMeeting + QStringLiteral(" concluded");
    if (RaceRunningState == RUNNING_RACE_FINISHED)
        Status = QStringLiteral("Displaying last race results");
    if (RaceRunningState == RUNNING_RESULTS_CLOSED)
        Status = QStringLiteral("After race tasks in progress");
    if (RaceRunningState == RUNNING_RACE)
        Status = P.DescriptionMeetingRace + QStringLiteral(" is in progress");
    return Status;
}

// The minimum of the first lap: none for rolling and IFMAR starts.
QString FirstLapMinimumText(QChar StartLetter, int MinLap, double Lap1Min)
{
    if (StartLetter == QChar(START_ROLLING) || StartLetter == QChar(START_IFMAR_CALLED)
        || StartLetter == QChar(START_IFMAR_UNCALLED))
        return QStringLiteral("NA  ");
    // Lap1Min is a percentage of the minimum lap: 20 seconds at 50 gives 10.
    return QString::number(MinLap * Lap1Min / 100.0);
}
} // namespace

TNextRaceDetails NextRaceDetails()
{
    TNextRaceDetails Details;
    // All twelve rows of two columns are made at once, so later steps can write to any row by
    // index, and rows they skip stay blank.
    Details.Rows = TGridRows(LastDetailsRow + 1, QStringList{QString(), QString()});
    const QString Status = NextRaceStatus();
    if (!Status.isEmpty()) {
        Details.StatusOnly = true;
        Details.Rows[1][0] = Status;
        return Details;
    }
    // With races in the running order, a number past its end or on an empty entry has already
    // given a status. This catches an empty running order, for which CheckMeetingOver gives 0.
    // Below this point the position holds a real row.
    if (OverallRaceNumber > OverallRaces->RacePointer.GetLength()) {
        Details.Rows.clear();
        return Details;
    }
    const TPreferences& P = *LivePreferences;
    const int Race = OverallRaceNumber;
    const int Row = OverallRaces->RacePointer.GetValue(Race);
    const int Round = OverallRaces->RoundNo.GetValue(Race);
    const QChar Method = RaceData->Method.GetValue(Row);
    const bool Enduro = Method == QChar(RACE_METHOD_ENDURO);
    const QChar Group = RaceData->Group.GetValue(Row);
    // Put takes the column first, while Rows is indexed by line first.
    const auto Put = [&Details](int Column, int Line, const QString& Text) {
        Details.Rows[Line][Column] = Text;
        LogText(DisplayUnit, QStringLiteral("%1,%2=").arg(Column).arg(Line) + Text);
    };

    QString ClassText = RaceData->Name.GetValue(Row).trimmed();
    // An enduro shows its class alone: no group, no round text and no place in the round.
    if (!Enduro && Group != QLatin1Char(' '))
        ClassText += QLatin1Char(' ')
                     + ConvertGroup(RaceData->Name.GetValue(Row), Group, Method, Round, RaceData->SuperPole.GetValue(Row), false);
    Put(0, 1, QStringLiteral("Class: "));
    Put(1, 1, ClassText);
    // Past the heat rounds the label is dropped, because the round description then stands by
    // itself.
    Put(0, 2, Round <= NumberOfHeatRounds ? P.DescriptionMeetingRound + QStringLiteral(": ") : QString());
    Put(1, 2, Enduro ? QString() : GetRoundDescription(Round, Method));
    if (!Enduro) {
        Put(0, 3, P.DescriptionMeetingRace + QStringLiteral(": "));
        Put(1, 3, QString::number(OverallToRaceNumberInRound(Race, false)) + QStringLiteral(" of ")
                      + QString::number(GetTotalRacesInRound(Round)));
    }
    const int MinLap = RaceData->MinLap.GetValue(Row);
    // A super pole race has no duration, start method or lap 1 note, so rows 4 to 6 stay blank.
    if (!RaceData->SuperPole.GetValue(Row)) {
        Put(0, 4, QStringLiteral("Duration: "));
        // A DurnMth of 1 means minutes and any other value laps, so 5 reads "5 mins+" or "5
        // laps+". Round 0 tells GetRaceTime that Race is an overall number.
        Put(1, 4, QString::number(GetRaceTime(uint16_t(Race), 0))
                      + (RaceData->DurnMth.GetValue(Row) == 1 ? QStringLiteral(" mins") : QStringLiteral(" laps"))
                      + QStringLiteral("+"));
        if (!RaceData->ControlPractice.GetValue(Row)) {
            Put(0, 5, QStringLiteral("Start Method: "));
            Put(1, 5, StartMethodText(GetStartMethod(nullptr, Race)));
            Put(1, 6, QStringLiteral("(Lap 1 counts as ") + QString::number(GetFirstLap()) + QStringLiteral(")"));
        }
    }
    if (RaceData->ControlPractice.GetValue(Row)) {
        // A controlled practice has no start: its minimum lap takes the start method's row.
        Put(0, 5, QStringLiteral("Min'm Lap: "));
        Put(1, 5, QString::number(MinLap) + QStringLiteral(" secs"));
        for (int Line = 6; Line <= 10; ++Line)
            Details.Rows[Line] = QStringList{QString(), QString()};
    } else {
        Put(0, 8, QStringLiteral("Min'm Lap: "));
        Put(1, 8, QString::number(MinLap) + QStringLiteral(" secs"));
        Put(1, 9, QStringLiteral(" (1st lap=") + FirstLapMinimumText(RaceData->Start.GetValue(Row), MinLap, P.Lap1Min)
                      + QStringLiteral(" secs)"));
        Put(0, 10, QStringLiteral("Last Lap: "));
        // A maximum of 0 means that no last lap limit is shown.
        Put(1, 10, P.MaximumLastLap == 0 ? QStringLiteral("NA ") : QString::number(P.MaximumLastLap) + QStringLiteral(" secs"));
    }
    // The race director of the race's place in its round, as the main window calls him.
    const QString Director = RaceData->RaceDirector.GetValue(OverallToRaceNumberInRound(Race, false));
    // Both the marker for no director and a blank name leave the last row empty, label included.
    if (Director != NoRaceDirector && !Director.trimmed().isEmpty()) {
        Put(0, LastDetailsRow, P.WavRaceDirector.SpeechText);
        Put(1, LastDetailsRow, Director);
    }
    return Details;
}

// Works from the race's own record instead of the race rows, so later changes to those rows do not
// alter the class, duration, start method or minimum lap shown for a result. The words for
// meeting, round and race, the last lap limit and the stagger setting still come from the current
// preferences. Items that do not apply stay empty, which tells the two writers to leave them out.
TRaceHeadingItems RaceHeadingItems(const TResizeRunRace& Race)
{
    const TPreferences& P = *LivePreferences;
    TRaceHeadingItems Items;
    const bool Enduro = Race.Method == QChar(RACE_METHOD_ENDURO);
    Items.ClassText = Race.Name.trimmed();
    if (!Enduro && Race.Group != QLatin1Char(' '))
        Items.ClassText += QLatin1Char(' ') + ConvertGroup(Race.Name, Race.Group, Race.Method, Race.RndNo, Race.SuperPole, false);
    Items.RoundLabel = Race.RndNo <= NumberOfHeatRounds ? P.DescriptionMeetingRound + QStringLiteral(": ") : QString();
    Items.RoundText = Enduro ? QString() : GetRoundDescription(Race.RndNo, Race.Method);
    if (!Enduro) {
        Items.RaceLabel = P.DescriptionMeetingRace + QStringLiteral(": ");
        Items.RaceText = QString::number(Race.RaceRnd) + QStringLiteral(" of ") + QString::number(Race.RacesRnd);
    }
    if (!Race.SuperPole) {
        // Unlike the next race's duration, this one carries no plus sign. For a super pole race
        // the three items here stay empty.
        Items.Duration = QString::number(Race.Rtime) + (Race.DurnMth == 1 ? QStringLiteral(" mins") : QStringLiteral(" laps"));
        Items.StartMethod = StartMethodText(Race.StMth);
        // GetFirstLap takes a pointer that is not const, hence the cast. It must not write through
        // it, since callers pass a race they expect unchanged.
        Items.Lap1Note = QStringLiteral("(Lap 1 counts as ") + QString::number(GetFirstLap(const_cast<TResizeRunRace*>(&Race)))
                         + QStringLiteral(")");
    }
    // Only the called IFMAR start shows the stagger: number 3 with method 'T' gives "(MRS:
    // Time3)", with another method "(MRS: Lap3)", and number 0 gives "(MRS: na)".
    if (Race.StMth == QChar(START_IFMAR_CALLED))
        Items.Staggered = P.StaggeredMaxRelStartNo != 0
                              ? QStringLiteral("(MRS: ") + (P.StaggeredMaxRelStartMethod == QLatin1Char('T') ? QStringLiteral("Time") : QStringLiteral("Lap"))
                                    + QString::number(P.StaggeredMaxRelStartNo) + QStringLiteral(")")
                              : QStringLiteral(" (MRS: na)");
    Items.MinLap = QString::number(Race.MinLap) + QStringLiteral(" secs");
    Items.FirstLapMinimum = QStringLiteral(" (1st lap=") + FirstLapMinimumText(Race.StMth, Race.MinLap, Race.Lap1min) + QStringLiteral(" secs)");
    Items.LastLap = P.MaximumLastLap == 0 ? QStringLiteral("NA ") : QString::number(P.MaximumLastLap) + QStringLiteral(" secs");
    return Items;
}

namespace {
// The results display's heading: two lines of items, each label set in bold.
void WriteRaceHeading(QTextEdit& Edit, const TResizeRunRace& Race)
{
    const TRaceHeadingItems Items = RaceHeadingItems(Race);
    const QString Gap = QStringLiteral("     ");
    QTextCursor Cursor(Edit.document());
    const auto Add = [&Cursor](const QString& Label, const QString& Value, const QString& After) {
        // An item is skipped only when label and value are both empty, which is why callers blank
        // the label of an item without a value. Notes without a label are still written.
        if (Label.isEmpty() && Value.isEmpty())
            return;
        QTextCharFormat Bold;
        Bold.setFontWeight(QFont::Bold);
        Cursor.insertText(Label, Bold);
        // The plain format is given explicitly so that the label's bold does not run on into the
        // value.
        Cursor.insertText(Value + After, QTextCharFormat());
    };
    // Appended to the first two lines, which are made when missing.
    Cursor.movePosition(QTextCursor::Start);
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Add(QStringLiteral("Class: "), Items.ClassText, Gap);
    Add(Items.RoundLabel, Items.RoundText, Gap);
    Add(Items.RaceLabel, Items.RaceText, Gap);
    Add(Items.Duration.isEmpty() ? QString() : QStringLiteral("Duration: "), Items.Duration, Gap);
    // The move fails when the document has one line only; the cursor is then still at the end of
    // that line, and the new block becomes the second. When the line exists the cursor lands at
    // its start, so it must go to the end before anything is added.
    if (!Cursor.movePosition(QTextCursor::NextBlock))
        Cursor.insertBlock();
    Cursor.movePosition(QTextCursor::EndOfBlock);
    Add(Items.StartMethod.isEmpty() ? QString() : QStringLiteral("Start Method: "), Items.StartMethod, QStringLiteral(" "));
    Add(QString(), Items.Lap1Note, QStringLiteral(" "));
    Add(QString(), Items.Staggered, QStringLiteral(" "));
    Add(QStringLiteral("Min'm Lap: "), Items.MinLap, QString());
    Add(QString(), Items.FirstLapMinimum, QStringLiteral(" "));
    Add(QStringLiteral("Last Lap: "), Items.LastLap, QString());
}
// The printed heading of a result: the same items as the results display's, laid out in
// columns, with the time the race was run.
void PrintRaceHeading(TPrintSystem& Job, const TResizeRunRace& Race)
{
    const TPreferences& P = *LivePreferences;
    const TRaceHeadingItems Items = RaceHeadingItems(Race);
    // Labels go through translation; values are printed unchanged, as they hold names, numbers and
    // the user's own wording.
    const auto Label = [&Job](int Position, const QString& Text) { Job.Print(Position, QLatin1Char('D'), Text, false, PRINT_TRANSLATE_TEXT); };
    const auto Value = [&Job](int Position, const QString& Text) { Job.Print(Position, QLatin1Char('D'), Text, false, PRINT_AS_IS); };
    const auto NewLine = [&Job] { Job.Print(PRINT_NEW_LINE, QLatin1Char('D'), QString(), false, PRINT_AS_IS); };
    const auto Spacer = [&Job] { Job.Print(PRINT_SPACE, QLatin1Char('D'), QString(), false, PRINT_AS_IS); };

    // The class colour only where it can be seen; it is taken away again after the class line,
    // or the rest of the report would stand on it too.
    const int ClassColour = Job.CheckIfScreenOrPrinter() ? GetClassNumberInEntries(Race.Name) : 0;
    const bool Band = ClassColour != 0;
    if (Band)
        Job.Print(PRINT_BAND, QLatin1Char('D'), QString::number(ClassColour), false, PRINT_AS_IS);
    Job.Print(1, QLatin1Char('H'), Items.ClassText, false, PRINT_AS_IS);
    // Printed on the class line, set to the right margin.
    Job.Print(PRINT_RIGHT, QLatin1Char('H'),
              QLatin1Char(' ') + Items.RoundText + QStringLiteral(", ") + P.DescriptionMeetingRace + QLatin1Char(' ')
                  + QString::number(Race.RaceRnd),
              false, PRINT_AS_IS);
    if (Band)
        Job.Print(PRINT_BAND_OFF, QLatin1Char('D'), QString(), false, PRINT_AS_IS);
    NewLine();
    NewLine();
    if (!Items.Duration.isEmpty()) {
        // Positions 1 and 11 hold label and value of the left column here and for the minimum lap,
        // and 32 starts the right column on both lines. Changing one of them means changing its
        // partner on the other line.
        Label(1, QStringLiteral("Duration: "));
        Value(11, Items.Duration);
    }
    if (!Items.StartMethod.isEmpty()) {
        Label(32, QStringLiteral("Start Method: "));
        // Continues directly after the label instead of at a fixed position, so the translated
        // label may be of any length.
        Value(PRINT_CONTINUE, Items.StartMethod);
        Spacer();
        Value(PRINT_CONTINUE, Items.Lap1Note);
    }
    if (!Items.Staggered.isEmpty()) {
        Spacer();
        Value(PRINT_CONTINUE, Items.Staggered);
    }
    // Ends the duration line even when nothing was printed on it, so the minimum lap keeps its
    // height on the page.
    NewLine();
    Label(1, QStringLiteral("Min'm Lap: "));
    Value(11, Items.MinLap);
    Spacer();
    Value(PRINT_CONTINUE, Items.FirstLapMinimum);
    Label(32, QStringLiteral("Last Lap: "));
    Value(43, Items.LastLap);
    QString Run;
    ParseDateTimeText(QLatin1Char('D'), Race.Time, Run);
    // The last line is left open: no new line follows, so the caller has to end it before printing
    // more.
    Job.Print(PRINT_RIGHT, QLatin1Char('D'), P.DescriptionMeetingRace + QStringLiteral(" Run: ") + Run, false, PRINT_AS_IS);
}
} // namespace

void DisplayNextRace(QChar Target, TResizeRunRace* Race, TPrintSystem* Job)
{
    // This overload serves the printed report only, and any other target does nothing. The
    // pointers are tested here because PrintRaceHeading uses them without a check.
    if (Target != QLatin1Char('P') || Race == nullptr || Job == nullptr || LivePreferences == nullptr)
        return;
    PrintRaceHeading(*Job, *Race);
}

void DisplayNextRace(QChar Target, TResizeRunRace* Race, QTextEdit* Edit)
{
    // The results display describes the race it is given; the main window's target below ignores
    // Race and Edit and shows the next race.
    if (Target == QLatin1Char('R')) {
        if (Race != nullptr && Edit != nullptr)
            WriteRaceHeading(*Edit, *Race);
        return;
    }
    if (Target != QLatin1Char('M') || LivePreferences == nullptr || RaceData == nullptr || OverallRaces == nullptr)
        return;
    // Built once and then handed to each view, so that they all show the same state.
    const TNextRaceDetails Details = NextRaceDetails();
    ShowOnScreenViews([&Details](TMainScreenView& View) { View.ShowNextRace(Details); });
}

// Filled in from outside this unit; while it is empty, ClearNextRaceDetails does nothing.
TSeam<std::function<void()>> NextRaceDetailsClearer;

void ClearNextRaceDetails()
{
    if (const std::function<void()> Clear = NextRaceDetailsClearer.Get())
        Clear();
}

QString NextRaceTitle(int OverallRace)
{
    // The tables and preferences are used without a test, so they must be loaded before the call.
    // The parts come in the order class, group, word for race, place in the round and round, as in
    // "Buggy A Race 3 Heat 2".
    const int Row = OverallRaces->RacePointer.GetValue(OverallRace);
    const int Round = OverallRaces->RoundNo.GetValue(OverallRace);
    return RaceData->Name.GetValue(Row).trimmed() + QLatin1Char(' ') + ConvertOverallGroup(OverallRace, false) + QLatin1Char(' ')
           + LivePreferences->DescriptionMeetingRace + QLatin1Char(' ')
           + QString::number(OverallToRaceNumberInRound(OverallRace, true)) + QLatin1Char(' ')
           + GetRoundDescription(Round, RaceData->Method.GetValue(Row));
}
