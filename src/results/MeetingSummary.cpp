/*
 * Builds the reports of a whole meeting: a full summary, a presentation report, one temporary file
 * per point score and one of fastest times. WriteSummary starts a TSummaryRun, whose Execute opens
 * the files, writes headings and fastest times, then takes the race rows in order through
 * RoundsBlock or FinalsBlock. Place counters shared by those blocks turn finishing order into
 * points, so drivers must be handled in place order. A failure is thrown as ESummaryAbort and ends
 * the run, which then abandons its files. Mode S instead reorders the loaded entries by their
 * combined results and writes no report.
 */
#include "results/MeetingSummary.h"

#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/RaceClassTable.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "model/WorkingTables.h"
#include "output/ReportHeading.h"
#include "results/CombinedResults.h"
#include "results/FastestTimesFile.h"
#include "results/ResultsServices.h"
#include "results/StoredResults.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString MeetingSummaryLogName = QStringLiteral("WriteSummary");
// In seconds. A stored time at or above this value means the driver has no result; the blocks
// below print it as DNS and leave it out when they look for a genuine time.
constexpr double MeetingSummaryNotStartedTime = 999999.0;
// Beside a temporary file while a run writes it; it takes the file's name when the run completes.
const QString WorkSuffix = QStringLiteral(".new");

// Ends a run quietly: the failure has been reported, or there is nothing to report.
struct ESummaryAbort {};

// ---------------------------------------------------------------------------------------------
// The progress window.

QPointer<TCustomDialogForm> Progress;
// The list is a child of the dialog, so deleting the dialog clears this pointer too, and
// AddItemToList then only logs and records.
QPointer<QListWidget> ProgressList;
// Caption and heading first, then each progress text in order. The lines are kept apart from the
// window, so they can be read without it until CloseProgress clears them.
QStringList ProgressLines;

void OpenProgress(const QString& Caption, const QString& Heading)
{
    ProgressLines = {Caption, Heading};
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(Caption);
    Dialog->SetIcon(IconInformation);
    Dialog->SetText(Heading);
    // Neither button is shown: the window belongs to the run and goes away through CloseProgress
    // alone.
    Dialog->OKButton->setVisible(false);
    Dialog->CancelButton->setVisible(false);
    Dialog->SetTopOfUserArea();
    auto* List = new QListWidget(Dialog);
    List->setGeometry(10, Dialog->TopOfUserArea, std::max(Dialog->ClientWidth() - 20, 100), 150);
    Dialog->PositionButtonsAndSize();
    // Set a second time because the width comes from the dialog, which has just been laid out
    // again.
    List->setGeometry(10, Dialog->TopOfUserArea, std::max(Dialog->ClientWidth() - 20, 100), 150);
    Progress = Dialog;
    ProgressList = List;
    Dialog->ShowAndLockRest();
}

// Ends what OpenProgress began. The lock is released before the window is deleted; with no window
// left, only the recorded lines are cleared.
void CloseProgress()
{
    if (Progress) {
        Progress->CloseLock();
        delete Progress.data();
    }
    ProgressLines.clear();
}

// ---------------------------------------------------------------------------------------------
// Small look-ups.

int RowCount()
{
    // Counting stops at the first blank name, so race rows must stand without gaps: a row after a
    // blank one is not seen by the run.
    int Rows = 0;
    while (!TrimText(RaceData->Name.GetValue(Rows + 1)).isEmpty())
        ++Rows;
    return Rows;
}

// Rounded to the nearest millisecond rather than cut off: 12.3456 seconds become 12346.
QString Duration(double Seconds) { return FormatDuration(int64_t(std::llround(Seconds * 1000.0)), QLatin1Char(' ')); }

QString MeetingSummaryLapsAndTime(int32_t Laps, double Seconds) { return QString::number(Laps) + QLatin1Char('/') + Duration(Seconds); }

// The suffix look-up takes 8 bits, so the position is capped for it: 300 asks for the suffix of
// 255, where a plain cast would ask for that of 44.
QString Place(int Position) { return QString::number(Position) + GetOrdinalSuffix(uint8_t(std::min(Position, 255))); }

QString MeetingSummaryQuoted(const QString& Text) { return QLatin1Char('"') + Text + QLatin1Char('"'); }

// Seconds as the temporary file holds them: "." whatever the locale, up to 15 significant digits.
QString MeetingSummarySecondsText(double Seconds) { return QString::number(WritableDecimal(Seconds), 'g', 15); }

// The methods whose rows go to FinalsBlock. ProcessRow passes over a row that has neither one of
// these nor the rounds method.
bool IsFinalsMethod(QChar Method)
{
    return Method == QChar(RACE_METHOD_FINALS) || Method == QChar(RACE_METHOD_CHRISTMAS_TREES) ||
           Method == QChar(RACE_METHOD_BUMP_UPS) || Method == QChar(RACE_METHOD_ENDURO);
}

// A driver is out either through his own flag, which holds for every point score, or through his
// two IDs, which are judged for this Score alone.
bool IsDisqualifiedFromScore(const TResizeTempDriver& List, int Slot, int Score)
{
    return List.DriverData.DisqFromDPS.GetValue(Slot, 1) ||
           IsDPSDisqualified(Score, List.DriverData.ID1.GetValue(Slot, 1), List.DriverData.ID2.GetValue(Slot, 1));
}

// The column of Slot's results that came from round Round; 0 for none.
int ColumnOfRound(const TResizeTempDriver& List, int Slot, int Round)
{
    // Columns are not in round order for every driver: in a combined list the dropped results
    // stand last. The round of a result must therefore be looked up slot by slot, and callers must
    // test for 0 before they use the column.
    const int Columns = NumberOfHeatRounds + NumberOfFinalRounds;
    for (int c = 1; c <= Columns; ++c)
        if (List.AggnOrgRnd.GetValue(Slot, c) == Round)
            return c;
    return 0;
}

// The duration in minutes of race row Row's race in round Round; 0 when it is not in the running order.
int RowDuration(int Row, int Round)
{
    // The first match in the running order decides, should the row appear twice in the same round.
    for (int Overall = 1; Overall <= OverallRaces->RacePointer.GetLength(); ++Overall)
        if (OverallRaces->RacePointer.GetValue(Overall) == Row && OverallRaces->RoundNo.GetValue(Overall) == Round)
            return ResultsCall::GetRaceTime(uint16_t(Overall), 0);
    return 0;
}

// The slot whose position (its absolute value) is Position; Fallback when none is.
int SlotAtPosition(const std::vector<int>& Positions, int Drivers, int Position, int Fallback)
{
    // Positions is indexed from 1, element 0 being unused. Drivers who did not start hold a
    // negative place, and the absolute value lets them be found after the finishers.
    for (int Slot = 1; Slot <= Drivers; ++Slot)
        if (std::abs(Positions[size_t(Slot)]) == Position)
            return Slot;
    return Fallback;
}

// ---------------------------------------------------------------------------------------------
// One output file: the report files are written in place, the temporary files beside their
// names until the run completes.

struct TOutput {
    TTextFile File;
    // The final name, also for a temporary file; the name being written to is this one with
    // WorkSuffix added.
    QString Name;
    bool Temporary = false;
    // Set once the file has been opened for writing. Results also clears it for a while on the
    // presentation file, which stays open underneath, to send report lines to the summary instead.
    bool Open = false;

    // Gives false after reporting a failure instead of throwing, so each caller decides whether
    // the run can go on without the file.
    bool Create(const QString& FileName, bool AsTemporary, const QString& Task)
    {
        Name = FileName;
        Temporary = AsTemporary;
        try {
            if (Temporary)
                QFile::remove(Name);  // a run that fails leaves no file under the name
            File.OpenWrite(Temporary ? Name + WorkSuffix : Name);
            Open = true;
            CheckIOError(Task, 0);
        } catch (const EInOutError& Failure) {
            CheckIOError(Task, 0, &Failure);
        }
        return Open;
    }
    // A failed write is reported here, once, and then ends the whole run: callers need no check of
    // their own.
    void Write(const QString& Line, const QString& Task)
    {
        try {
            File.WriteLine(Line);
        } catch (const EInOutError& Failure) {
            CheckIOError(Task, 0, &Failure);
            throw ESummaryAbort{};
        }
    }
    // Flushes and closes; a temporary file then takes its name.
    void Finish(const QString& Task)
    {
        if (!Open)
            return;
        try {
            // Flush and close come before the rename, so a file whose last data could not be
            // written does not take the final name.
            File.Flush();
            File.Close();
            // Cleared before the rename: if that fails, Abandon does not close the file again but
            // still removes the work file.
            Open = false;
            if (Temporary && !RenameOverFile(Name + WorkSuffix, Name))
                throw EInOutError(QStringLiteral("Renaming ") + Name, 0);
        } catch (const EInOutError& Failure) {
            CheckIOError(Task, 0, &Failure);
            throw ESummaryAbort{};
        }
    }
    // After a failure: closed, and a temporary file's work removed.
    void Abandon()
    {
        // An error on closing is dropped, since the failure that led here has already been
        // reported.
        if (Open) {
            try {
                File.Close();
            } catch (const EInOutError&) {
            }
            Open = false;
        }
        // Applies as well to a file that never opened. After a completed Finish there is no work
        // file under this name any more, so a finished output stays as it is.
        if (Temporary && !Name.isEmpty())
            QFile::remove(Name + WorkSuffix);
    }
};

// ---------------------------------------------------------------------------------------------
// One run of the summary.

class TSummaryRun {
public:
    // P is bound to the live preferences at once, so they must exist before a run is constructed;
    // WriteSummary checks that.
    TSummaryRun(QChar Mode, int PointScoreNumber, bool UseOtherClasses)
        : FMode(Mode), FScoreNumber(PointScoreNumber), FUseOtherClasses(UseOtherClasses), P(*LivePreferences)
    {
    }
    bool Run();

private:
    void Execute();
    // Inside the class this name hides the window pointer Progress declared above.
    void Progress(const QString& Text) { AddItemToList(Text); }
    QString RowText(int Row) const
    {
        return QLatin1Char('(') + QString::number(Row) + QStringLiteral(" of ") + QString::number(FRows) +
               QStringLiteral(") ") + RaceData->Name.GetValue(Row);
    }
    // The presentation file has priority while it counts as open. With both reports wanted,
    // Results relies on this to choose the target of each pass.
    TOutput* Current() { return FPresentation.Open ? &FPresentation : &FSummary; }
    // Writes to the file named by the caller, whatever the point score asked for; report lines
    // that follow the current pass go through Report.
    void Line(TOutput& Out, const QString& Text) { Out.Write(Text, QStringLiteral("Writing data to summary file")); }
    // A run for a single point score has no report files open, so its report lines are dropped
    // here and the blocks need not test for it.
    void Report(const QString& Text)
    {
        if (FScoreNumber < 1)
            Current()->Write(Text, QStringLiteral("Writing Event Summary file"));
    }
    void ReportItems(const QStringList& Items) { Report(CommaTextJoin(Items)); }
    void OpenFiles();
    void Headings();
    void FastestTimes();
    void Results();
    void RoundsBlock(int Row);
    // False when the legs of the final could not be combined; ProcessRow then leaves out the check
    // for drivers who did not qualify.
    bool FinalsBlock(int Row, bool DnqPass);
    void CheckDnq(int Row);
    void ProcessRow(int Row);
    void MarkClassHandled(int Row);
    // Whether Name stands promoted in a final of Row's class above Row's.
    bool PromotedAbove(int Row, const QString& Name) const;
    int OtherClassOf(const TResizeTempDriver& List, int Slot) const;
    void WriteScoreLine(int Score, const QString& ClassName, const QString& Name, int32_t Points, const QString& Club);
    void FinalsPoints(int Row, const TResizeTempDriver& Race, const TResizeMatchDriverInfo& Match, int Slot,
                      int PlaceNow, bool Legs, const TResizeTempDriver& Qualifying, bool Presentation);
    void ResetOtherCounters() { std::fill(FOtherPlaces.begin(), FOtherPlaces.end(), 0); }

    // The mode the caller asked for, unchanged during the run.
    QChar FMode;
    // The mode of the pass in progress: P while the presentation is written, otherwise F or the
    // caller's mode. For B it switches back and forth on each row.
    QChar FWorkMode;
    // Above 0, the one point score to work out, without reports; 0 takes every selected score;
    // below 0 no score is worked out.
    int FScoreNumber;
    bool FUseOtherClasses;
    const TPreferences& P;
    int FRows = 0;
    int FEntered = 0;
    int FDnqDrivers = 0;
    std::vector<int> FScores;  // the point scores in hand
    // By race row, from 1. Set for rows whose class or combination has been dealt with;
    // FastestTimes and Results each begin by clearing it.
    std::vector<bool> FHandled;
    // The last place given in each other class, by its number from 1; element 0 is unused.
    std::vector<int> FOtherPlaces;
    // The last place given among drivers without another class. Both blocks set it at their start
    // and move it on driver by driver.
    int FPlaceCounter = 0;
    TOutput FSummary;
    TOutput FPresentation;
    // By point score number, holding just the scores for which OpenFiles created a file.
    std::map<int, TOutput> FScoreFiles;
    TOutput FFastest;
    // Filled by CheckDnq and read by FinalsBlock in its DNQ pass, together with FDnqMatch; neither
    // holds anything of use at other times.
    TResizeTempDriver FDnq;
    TResizeMatchDriverInfo FDnqMatch;
};

// Gives true once Execute has run to its end. The progress window is closed on both outcomes, but
// the closing status message appears for a completed run alone.
bool TSummaryRun::Run()
{
    LogText(MeetingSummaryLogName, QStringLiteral("WriteSummary,") + FMode + QLatin1Char(',') + QString::number(FScoreNumber));
    AddStatusBarMessage(QStringLiteral("Creating summary of race meeting..."), QString());
    OpenProgress(P.DescriptionMeeting + QStringLiteral(" Summary"),
                 QStringLiteral("Creating summary of race meeting: ") + MeetingDescription);
    bool Completed = false;
    try {
        Execute();
        Completed = true;
    } catch (const ESummaryAbort&) {
        LogText(MeetingSummaryLogName, QStringLiteral("Summary ended before it completed"));
    }
    if (!Completed) {
        // Called on every output whatever its state: those not created or already finished have
        // nothing left to close. A report file keeps the lines written so far, while a temporary
        // file's work is removed.
        FSummary.Abandon();
        FPresentation.Abandon();
        for (auto& [Score, File] : FScoreFiles)
            File.Abandon();
        FFastest.Abandon();
    }
    CloseProgress();
    if (Completed)
        AddStatusBarMessage(QStringLiteral("Created summary of race meeting."), QString());
    return Completed;
}

// Chooses the files from the mode and the point score. Mode P has no summary file, B has both
// reports, and a single point score has neither. Temporary files are written beside their names,
// so the previous ones are removed first and the new ones appear when Execute finishes them.
void TSummaryRun::OpenFiles()
{
    if (FScoreNumber < 1) {
        Progress(QStringLiteral("Creating disk files..."));
        if (FMode != QLatin1Char('P'))
            FSummary.Create(JoinPath(SaveDirectory, SummaryFull), false, QStringLiteral("Opening Event Summary file"));
        // After an I/O failure has set the state to A, the second report is not tried and the run
        // ends just below.
        if (IOState != QLatin1Char('A') && (FMode == QLatin1Char('B') || FMode == QLatin1Char('P')))
            FPresentation.Create(JoinPath(SaveDirectory, SummaryPres), false, QStringLiteral("Opening Disk Presentation file"));
        if (IOState == QLatin1Char('A'))
            throw ESummaryAbort{};
    }
    // FScoreNumber may lie beyond the list of selected scores. With 4 selectable scores and 6
    // asked for, the loop has to reach 6 to create that file.
    const int Highest = std::max<int>(P.SelectedDriverPScore.GetLength(), FScoreNumber);
    for (int n = 1; n <= Highest; ++n) {
        if (n != FScoreNumber && !P.SelectedDriverPScore.GetValue(n))
            continue;
        if (!FScoreFiles[n].Create(MeetingPointScoreFileName(uint16_t(n)), true, QStringLiteral("Opening Drivers Point Score TMD 1 file")))
            throw ESummaryAbort{};
    }
    if (P.SelectedTrackRecordsPBs != 0 &&
        !FFastest.Create(FastestTimesTempFile(), true, QStringLiteral("Opening Fastest Times TMF file")))
        throw ESummaryAbort{};
}

// Runs straight after OpenFiles, for each report that was opened. It uses Line rather than Report,
// as with both reports open Report would reach the presentation alone.
void TSummaryRun::Headings()
{
    if (FPresentation.Open) {
        PrintHeading(&FPresentation.File, QStringLiteral("T"), 0, QStringLiteral("Presentation Report"));
        if (!MeetingDescription.isEmpty())
            Line(FPresentation, MeetingDescription);
        // The legend of the short marks used in the presentation's lines, such as the one
        // FinalsBlock takes from GetBetter.
        for (const char* Text : {"", "Abbreviation used below:-", "   TQ =Top Qualifier (in class)",
                                 "   FTD=Fastest Time of Day (in class)", "   PBD=Personal Best of Day (for that driver)",
                                 "   PB =Personal Best (on this track for that driver)", "   TR =Track Record (for class)", ""})
            Line(FPresentation, QString::fromLatin1(Text));
    }
    if (FSummary.Open) {
        PrintHeading(&FSummary.File, QStringLiteral("W"), 0, QStringLiteral("Event Summary"));
        Line(FSummary, QStringLiteral("Directory: ") + SaveDirectory);
        QString Created;
        ParseDateTimeText(QLatin1Char('O'), MeetingDateText, Created);
        Line(FSummary, QStringLiteral("Entries created: ") + Created);
        Line(FSummary, QStringLiteral("Summary file created using option: ") +
                           GetDescriptionByKey(SummaryOptionDescriptions, 5, FMode));
    }
}

// A smaller GetHigherRaces means a higher final, the top one having 0. For a row at level 2, the
// class's rows at levels 0 and 1 are searched for an entry with this name and a Promoted mark.
// Names are compared trimmed and without regard to case.
bool TSummaryRun::PromotedAbove(int Row, const QString& Name) const
{
    const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    const uint8_t Level = GetHigherRaces(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row));
    const QString Wanted = TrimUpper(Name);
    for (int Other = 1; Other <= FRows; ++Other) {
        if (TrimUpper(RaceData->Name.GetValue(Other)) != Class ||
            GetHigherRaces(RaceData->Name.GetValue(Other), RaceData->Group.GetValue(Other)) >= Level)
            continue;
        for (int Slot = 1; Slot <= P.MaximumCarsInRace; ++Slot)
            if (RaceEntries->Promoted.GetValue(Other, Slot) != 0 && TrimUpper(RaceEntries->Name.GetValue(Other, Slot)) == Wanted)
                return true;
    }
    return false;
}

// Covers rows before Row as well as after it, and compares names trimmed and in upper case, so
// differently typed names of one class count as one.
void TSummaryRun::MarkClassHandled(int Row)
{
    const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    for (int r = 1; r <= FRows; ++r)
        if (TrimUpper(RaceData->Name.GetValue(r)) == Class)
            FHandled[size_t(r)] = true;
}

// The number of the other class a driver is scored in, 0 for none or when other classes are not in
// use. The range check keeps the result valid as an index into FOtherPlaces, which callers use
// without checking.
int TSummaryRun::OtherClassOf(const TResizeTempDriver& List, int Slot) const
{
    if (!FUseOtherClasses)
        return 0;
    const int Other = List.DriverData.InAnotherClass.GetValue(Slot, 1);
    return Other >= 1 && Other < int(FOtherPlaces.size()) ? Other : 0;
}

// Works through the classes twice: first a list of best laps, then the best results for each race
// duration. The first serves the summary alone; the second also feeds the temporary file of
// fastest times, which is why it runs in mode P although no lines are written then.
void TSummaryRun::FastestTimes()
{
    const bool Lines = FSummary.Open && FMode != QLatin1Char('P');
    const QString Marker = GetEndOfSectionMarker();
    Progress(QStringLiteral("Processing fastest times..."));
    if (Lines) {
        Line(FSummary, Marker);
        Line(FSummary, MeetingSummaryQuoted(QStringLiteral("Fastest Times of Day")));
    }
    std::fill(FHandled.begin(), FHandled.end(), false);
    for (int Row = 1; Row <= FRows; ++Row) {
        // One row stands for its whole class: GetDrivers gathers the class's drivers and
        // MarkClassHandled keeps its other rows from repeating the section.
        if (FHandled[size_t(Row)] || RaceData->ControlPractice.GetValue(Row))
            continue;
        const QString Class = TrimText(RaceData->Name.GetValue(Row));
        Progress(QStringLiteral("Processing ") + RowText(Row) + QStringLiteral("..."));
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        ResultsCall::GetDrivers(uint16_t(Row), 1, false, false, List, Match);
        MarkClassHandled(Row);
        if (!GetResults(uint16_t(Row), 8, 0, Match, List, false, true))
            throw ESummaryAbort{};
        ResultsCall::SortByFastestLap(Match, List);
        Progress(QStringLiteral("Writing fastest times to disk file: ") + RowText(Row) + QStringLiteral("..."));
        if (!Lines)
            continue;
        Line(FSummary, Marker);
        Line(FSummary, MeetingSummaryQuoted(Class) + QLatin1Char(','));
        Line(FSummary, QStringLiteral("Name,") + P.DescriptionID2 + QLatin1Char(',') + MeetingSummaryQuoted(QStringLiteral("Fastest Lap")));
        for (int Slot = 1; Slot <= Match.Drivers; ++Slot) {
            // Column 2 of the gathered results holds the best lap in seconds; column 1, used in
            // the second pass, holds laps and time.
            const double Lap = List.TimesRnd.GetValue(Slot, 2);
            if (!IsBestLapSeconds(Lap))
                continue;
            // The report shows the lap in the user's own number format, unlike the temporary file,
            // whose decimals do not depend on the locale.
            Line(FSummary, CommaTextJoin({List.DriverData.Name.GetValue(Slot, 1), QString(List.DriverData.ID2.GetValue(Slot, 1)),
                                          QLocale().toString(Lap, 'f', 3)}));
        }
    }
    if (Lines)
        Line(FSummary, Marker);

    // The second pass visits the classes again, so the marks of the first must go.
    std::fill(FHandled.begin(), FHandled.end(), false);
    for (int Row = 1; Row <= FRows; ++Row) {
        // Lets the progress window redraw and respond during a long run.
        QCoreApplication::processEvents();
        Progress(QStringLiteral("Processing ") + RowText(Row) + QStringLiteral("..."));
        if (FHandled[size_t(Row)])
            continue;
        const QString Class = TrimText(RaceData->Name.GetValue(Row));
        TResizeTempDriver Gathered;
        TResizeMatchDriverInfo GatheredMatch;
        ResultsCall::GetDrivers(uint16_t(Row), 1, false, false, Gathered, GatheredMatch);
        MarkClassHandled(Row);
        // The class's race durations in running order: heats always, final legs only when the
        // final runs in two or more legs.
        std::vector<int> Durations;
        for (int Overall = 1; Overall <= OverallRaces->RacePointer.GetLength(); ++Overall) {
            const int Of = OverallRaces->RacePointer.GetValue(Overall);
            if (Of < 1 || TrimUpper(RaceData->Name.GetValue(Of)) != TrimUpper(Class))
                continue;
            const int Round = OverallRaces->RoundNo.GetValue(Overall);
            // Rounds above NumberOfHeatRounds are finals. One with fewer than two legs adds no
            // duration of its own.
            if (Round > NumberOfHeatRounds && RaceData->NumberFinals.GetValue(Of) < 2)
                continue;
            const int Minutes = ResultsCall::GetRaceTime(uint16_t(Overall), 0);
            // Each duration is kept once, in the order it first appears: heats of 5 minutes
            // followed by legs of 10 give 5, 10.
            if (std::find(Durations.begin(), Durations.end(), Minutes) == Durations.end())
                Durations.push_back(Minutes);
        }
        // At most two durations are reported for a class; with 5, 8 and 10 minutes found, the 10
        // is left out.
        for (size_t d = 0; d < Durations.size() && d < 2; ++d) {
            const int Minutes = Durations[d];
            Progress(QStringLiteral("Processing ") + RowText(Row) + QStringLiteral(" - time: ") + QString::number(Minutes) +
                     QStringLiteral("..."));
            LogText(MeetingSummaryLogName, QStringLiteral("Gathering data for race time: ") + QString::number(Minutes));
            TResizeTempDriver List;
            TResizeMatchDriverInfo Match;
            ResultsCall::GetDrivers(uint16_t(Row), 1, false, false, List, Match);
            // The duration travels in the bits above the low byte of the selection mode: 5 minutes
            // add 5 << 8 = 1280 to it.
            if (!GetResults(uint16_t(Row), TResultsSelectionMode(RESULTS_BY_DURATION | (Minutes << 8)), 0, Match, List, false,
                            true))
                throw ESummaryAbort{};
            Progress(QStringLiteral("Sorting drivers: ") + RowText(Row) + QStringLiteral("..."));
            ResultsCall::SortFT(Match, List);
            Progress(QStringLiteral("Writing disk file: ") + RowText(Row) + QStringLiteral("..."));
            if (Lines) {
                Line(FSummary, Marker);
                Line(FSummary, MeetingSummaryQuoted(Class + QStringLiteral(" (") + QString::number(Minutes) + QStringLiteral(" mins)")));
                Line(FSummary, QStringLiteral("Name,") + P.DescriptionID2 + QLatin1Char(',') +
                                   MeetingSummaryQuoted(QStringLiteral("Best Lap/Times")));
            }
            for (int Slot = 1; Slot <= Match.Drivers; ++Slot) {
                const int32_t Laps = List.LapsRnd.GetValue(Slot, 1);
                if (Laps <= 0)
                    continue;
                const double Time = List.TimesRnd.GetValue(Slot, 1);
                const QString Name = List.DriverData.Name.GetValue(Slot, 1);
                if (Lines) {
                    QString Result = QString::number(Laps);
                    // A driver with laps but no genuine time is shown with his lap count alone.
                    if (Time < MeetingSummaryNotStartedTime)
                        Result += QLatin1Char('/') + Duration(Time);
                    Line(FSummary, CommaTextJoin({Name, QString(List.DriverData.ID2.GetValue(Slot, 1)), Result}));
                }
                if (!FFastest.Open)
                    continue;
                const int Other = OtherClassOf(List, Slot);
                // The file takes the driver's other class when he has one; the report keeps him
                // under the class of the row.
                const QString ClassName = Other > 0 ? OtherClassNames->GetValue(Other) : RaceData->Name.GetValue(Row);
                const QString Date = List.TmpRdates.GetValue(Slot, 1);
                // A driver without a best lap is written as the file writes one: no time.
                const double BestLap = List.TimesRnd.GetValue(Slot, 2);
                const bool HasBestLap = IsBestLapSeconds(BestLap);
                QString LapDate = NoBestLapDate;
                if (HasBestLap)
                    ParseDateTimeText(QLatin1Char('O'), List.TmpRdates.GetValue(Slot, 2), LapDate);
                // Layouts are numbered from 1 and written as letters: 1 + 64 = 65 is A, 2 is B.
                // Without a layout the field is a blank, so the line keeps its number of fields.
                const int Layout = RaceData->TrackLayout.GetValue(Row);
                // Nine fields in fixed order: class, name, laps, time, date, best lap, its date,
                // minutes and layout. Whatever reads the file depends on this order.
                FFastest.Write(CommaTextJoin({ClassName, Name, QString::number(Laps), MeetingSummarySecondsText(Time), Date,
                                              HasBestLap ? MeetingSummarySecondsText(BestLap) : NoBestLapText, LapDate,
                                              QString::number(Minutes),
                                              Layout > 0 ? QString(QChar(Layout + 64)) : QStringLiteral(" ")}),
                               QStringLiteral("Writing Fastest Times TMP file"));
            }
        }
    }
    if (Lines) {
        Line(FSummary, Marker);
        Line(FSummary, Marker);
    }
}

// One line of a point score's temporary file: class, name, points, club. A score without an open
// file is passed over in silence.
void TSummaryRun::WriteScoreLine(int Score, const QString& ClassName, const QString& Name, int32_t Points,
                                 const QString& Club)
{
    auto File = FScoreFiles.find(Score);
    if (File == FScoreFiles.end() || !File->second.Open)
        return;
    File->second.Write(CommaTextJoin({ClassName, Name, QString::number(Points), Club}),
                       QStringLiteral("Writing Event Summary TMP file"));
}

// Reports a class run over rounds and writes its points. The combined result gives each driver's
// place; the drivers are then taken in place order, each with a cell per round, his combined
// result and a pair of cells per point score. The points depend on that order, as the counters
// move on with each driver.
void TSummaryRun::RoundsBlock(int Row)
{
    const QString Class = RaceData->Name.GetValue(Row);
    Progress(QStringLiteral("Processing ") + RowText(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) +
             QStringLiteral(" ..."));
    // Its results have already been written together with those of an earlier row.
    if (FHandled[size_t(Row)])
        return;
    Progress(QStringLiteral("Gathering data: ") + RowText(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) +
             QStringLiteral(" ..."));
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    if (!GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), QLatin1Char('R'), uint16_t(Row), false, Match, List, 0, true,
                           std::max(FScoreNumber, 0), false))
        throw ESummaryAbort{};
    // The combination can cover several race rows. Each one is marked, so that it does not come up
    // again as a class of its own; the range test keeps the index inside FHandled.
    for (int r = 1; r <= Match.Races; ++r)
        if (const int Of = Match.DataNos.GetValue(r); Of >= 1 && Of <= FRows)
            FHandled[size_t(Of)] = true;
    FHandled[size_t(Row)] = true;
    Progress(QStringLiteral("Writing disk file: ") + RowText(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) +
             QStringLiteral(" ..."));
    const bool Distance = P.CombineMethodRounds == QLatin1Char('D');
    const int Rounds = List.Aggns;
    // Counted results stand in the first columns. With 5 rounds and 2 dropped, Counted is 3, and
    // columns 4 and 5 get the star explained in the closing line.
    const int Counted = Rounds - GetNumberOfDropped(QLatin1Char('R'), Rounds, uint16_t(Row));
    Report(GetEndOfSectionMarker());
    Report(MeetingSummaryQuoted(Class));
    QStringList Header{QStringLiteral("Pos"), QStringLiteral("Name"), QString(), P.DescriptionID2};
    for (int j = 1; j <= Rounds; ++j)
        Header << QStringLiteral("Rnd ") + QString::number(j);
    Header << QStringLiteral("Combined");
    ReportItems(Header);

    std::vector<int> Positions(size_t(List.NoDrivers) + 1, 0);
    for (int Slot = 1; Slot <= List.NoDrivers; ++Slot)
        Positions[size_t(Slot)] = List.DriverData.RacePosition.GetValue(Slot, 1);
    FPlaceCounter = 0;
    int Eligible = 0;
    for (int Z = 1; Z <= List.NoDrivers; ++Z) {
        const int Slot = SlotAtPosition(Positions, List.NoDrivers, Z, List.NoDrivers);
        const QString Name = List.DriverData.Name.GetValue(Slot, 1);
        if (Name.isEmpty())
            continue;
        const int Position = List.DriverData.RacePosition.GetValue(Slot, 1);
        // A place below 1 marks a driver without a result. He is still listed, since
        // SlotAtPosition finds him by the absolute value.
        QStringList Items{Position < 1 ? QStringLiteral("DNS") : Place(std::abs(Position)), Name, QString(),
                          QString(List.DriverData.ID2.GetValue(Slot, 1))};
        bool Started = false;
        for (int j = 1; j <= Rounds; ++j) {
            const int Column = ColumnOfRound(List, Slot, j);
            if (Column == 0) {
                // The driver has no column for this round; the filler keeps the later rounds under
                // their headings.
                Items << QStringLiteral("???????");
                continue;
            }
            const double Time = List.TimesRnd.GetValue(Slot, Column);
            // One genuine time in any round is enough. Without it the driver appears in the report
            // but gets no line in the point score files.
            if (Time > 0 && Time < MeetingSummaryNotStartedTime)
                Started = true;
            QString Cell = Time >= MeetingSummaryNotStartedTime ? QStringLiteral("DNS") : MeetingSummaryLapsAndTime(List.LapsRnd.GetValue(Slot, Column), Time);
            // The points of a round mean nothing when results are combined by distance, so they
            // are shown for the other methods only.
            if (!Distance)
                Cell += QLatin1Char('(') + QString::number(List.AggnPts.GetValue(Slot, Column)) + QLatin1Char(')');
            Cell += Column > Counted ? QStringLiteral("*") : QStringLiteral(" ");
            Items << Cell;
        }
        Items << (Distance ? MeetingSummaryLapsAndTime(List.AggnTotLaps.GetValue(Slot), List.AggnTotTime.GetValue(Slot))
                           : QString::number(List.AggnTotPts.GetValue(Slot)));

        // Points: the place counts drivers without another class; a disqualified driver gives
        // his place back unless the point score skips him.
        const int Other = OtherClassOf(List, Slot);
        // Kept from before this driver, so that his place can be handed to the next one if he is
        // disqualified.
        const int PlaceBefore = FPlaceCounter;
        const int OtherBefore = Other > 0 ? FOtherPlaces[size_t(Other)] : 0;
        bool Advanced = false;
        bool AnyDisqualified = false;
        for (int Score : FScores) {
            if (Score > P.SelectedDriverPScore.GetLength() && Score != FScoreNumber)
                continue;
            // The place moves on once per driver, however many point scores are in hand; a second
            // step would leave a gap after him.
            if (!Advanced) {
                if (Other > 0)
                    ++FOtherPlaces[size_t(Other)];
                else
                    ++FPlaceCounter;
                Advanced = true;
            }
            const QChar Method = P.PointsAwardMethod.GetValue(Score);
            const int At = Other > 0 ? FOtherPlaces[size_t(Other)] : FPlaceCounter;
            int32_t CellPoints = 0;
            // Method 1 reads the points table by place, up to six full fields: with 10 cars, place
            // 60 gives (60 - 1) / 10 = 5 and scores, place 61 gives 6 and gets 0. Method 2 counts
            // down from the number of drivers, so the first of 12 gets 12 and the last 1. Method 3
            // takes the combined points, and another method gives 0.
            if (Method == QLatin1Char('1'))
                CellPoints = (Other == 0 && (At - 1) / std::max<int>(P.MaximumCarsInRace, 1) > 5)
                                 ? 0
                                 : P.DPSPointsForFinals.GetValue(Score, At);
            else if (Method == QLatin1Char('2'))
                CellPoints = List.NoDrivers + 1 - At;
            else if (Method == QLatin1Char('3'))
                CellPoints = List.AggnTotPts.GetValue(Slot);
            Items << (Distance ? MeetingSummaryLapsAndTime(List.AggnTotLaps.GetValue(Slot), List.AggnTotTime.GetValue(Slot))
                               : QString::number(List.AggnTotLaps.GetValue(Slot)));
            Items << QLatin1Char('(') + QString::number(CellPoints) + QLatin1Char(')');

            int32_t LinePoints = CellPoints;
            // The report keeps the points his place was worth, while the file gets 0 for him. If
            // the driver in third place is disqualified and the score does not skip such drivers,
            // the counter returns to 2 and the next driver becomes third.
            if (IsDisqualifiedFromScore(List, Slot, Score)) {
                LinePoints = 0;
                AnyDisqualified = true;
                if (!P.DPSSkipDisqualify.GetValue(Score)) {
                    FPlaceCounter = PlaceBefore;
                    if (Other > 0)
                        FOtherPlaces[size_t(Other)] = OtherBefore;
                }
            } else if (Method == QLatin1Char('1') && Other == 0) {
                // Eligible counts the drivers before this one who have no other class and no
                // disqualification. With 10 cars the table stops once 110 of them have gone by, as
                // 110 / 10 = 11.
                LinePoints = (Eligible / std::max<int>(P.MaximumCarsInRace, 1) > 10) ? 0 : CellPoints;
            }
            if (Started)
                WriteScoreLine(Score, Other > 0 ? OtherClassNames->GetValue(Other) : Class, Name, LinePoints,
                               List.DriverData.Club.GetValue(Slot, 1));
        }
        // Raised after the scores, so that the test above sees just the drivers ahead of this one.
        if (!AnyDisqualified && Other == 0)
            ++Eligible;
        if (Other > 0)
            Items << QLatin1Char('(') + OtherClassNames->GetValue(Other) + QLatin1Char(')');
        ReportItems(Items);
    }
    Report(QStringLiteral("\"*") + P.DescriptionMeetingHeat + QStringLiteral(" dropped") + QLatin1Char('"'));
}

// The points of one finalist for every point score in hand.
void TSummaryRun::FinalsPoints(int Row, const TResizeTempDriver& Race, const TResizeMatchDriverInfo& Match, int Slot,
                               int PlaceNow, bool Legs, const TResizeTempDriver& Qualifying, bool Presentation)
{
    const QString Class = RaceData->Name.GetValue(Row);
    const QChar Group = RaceData->Group.GetValue(Row);
    const QChar Method = RaceData->Method.GetValue(Row);
    const int Other = OtherClassOf(Race, Slot);
    // Both counters as they stood before this driver, put back where he is to take no place.
    const int PlaceCopy = FPlaceCounter;
    const std::vector<int> OtherCopy = FOtherPlaces;
    const uint8_t Higher = GetHigherRaces(Class, Group);
    // The number of the class's rows; a row whose level lies outside them is not treated as one
    // that sends drivers up.
    int ClassRaces = 0;
    for (int r = 1; r <= FRows; ++r)
        if (TrimUpper(RaceData->Name.GetValue(r)) == TrimUpper(Class))
            ++ClassRaces;
    bool Advanced = false;
    // Moves one counter, once per driver, whatever the number of scores. In the presentation pass
    // nothing moves, because FinalsBlock sets the place itself while it counts backwards.
    auto Advance = [&](int& Counter) {
        if (!Advanced && !Presentation)
            ++Counter;
        Advanced = true;
    };
    // The places that move up score in the final above; so does a driver promoted there from
    // another place, or his line from this final would take the place of the one from there.
    const bool MovedUp = Method == QChar(RACE_METHOD_BUMP_UPS) && Higher >= 1 && Higher < ClassRaces &&
                         (RaceData->InEachGroupAfterSorting.GetValue(Row, 2) >= PlaceNow ||
                          PromotedAbove(Row, Race.DriverData.Name.GetValue(Slot, 1)));
    for (int Score : FScores) {
        // Leaves before Advance, so drivers who move up use no place here. If four move up from a
        // final, its fifth finisher is place 1 of the counter; with 10 eligible entries in the
        // finals above he scores as place 11.
        if (MovedUp)
            continue;
        int32_t Points = 0;
        const QChar Award = P.PointsAwardMethod.GetValue(Score);
        bool Qualify = true;
        // Scoring by laps led: points for leading, for leading most and for the place. It takes
        // the place of the award methods, whose later overrides are shut off for it.
        if (P.DPSWInstonUse.GetValue(Score)) {
            int32_t Most = 0;
            for (int s = 1; s <= P.MaximumCarsInRace; ++s)
                Most = std::max(Most, Race.DriverData.LapsLed.GetValue(s, 1));
            const int32_t Led = Race.DriverData.LapsLed.GetValue(Slot, 1);
            Points = Led == Most ? P.DriverPScoreWinstonPtsMostLead.GetValue(Score) : 0;
            Advance(FPlaceCounter);
            if (Led > 0)
                Points += P.DriverPScoreWinstonPtsEachLead.GetValue(Score);
            // The counter does not move in the presentation pass, so the place handed in is used
            // there.
            Points += P.DPSWinstonPts.GetValue(Score, Presentation ? PlaceNow : FPlaceCounter);
        } else if (Award == QLatin1Char('3')) {
            Points = Race.AggnTotPts.GetValue(Slot);
            Qualify = false;
        } else {
            if (Other > 0) {
                Advance(FOtherPlaces[size_t(Other)]);
                // Drivers of another class are scored by their own count alone; the finals above
                // this one do not shift their place.
                Points = P.DPSPointsForFinals.GetValue(Score, FOtherPlaces[size_t(Other)]);
            } else {
                Advance(FPlaceCounter);
                const int At = Presentation ? PlaceNow : FPlaceCounter;
                // Eligible drivers in the finals above push the place down: with 10 of them, third
                // place here counts as 13.
                const int Above = CountEligibleInHigherFinals(Row, Score);
                if (Higher > 9)
                    Points = 0;
                else if (P.UsePSPointsConsecutive.GetValue(Score))
                    Points = P.DPSPointsForFinals.GetValue(Score, Above + At);
                else
                    Points = PointsByFinalPlace(Score, Above + At);
                // Counts down from the drivers of this race alone, without those of the finals
                // above: first of 8 gets 8.
                if (Award == QLatin1Char('2'))
                    Points = Race.NoDrivers + 1 - At;
            }
            // This method replaces the place points by laps: the combined laps of all legs, or
            // those of the single final. A negative count is raised to 0.
            if (P.DPSMth.GetValue(Score) == QLatin1Char('L')) {
                Points = Legs ? Race.AggnTotLaps.GetValue(Slot) : Race.LapsRnd.GetValue(Slot, NumberOfHeatRounds + 1);
                Points = std::max(Points, 0);
            }
        }
        // These two awards replace whatever was worked out above by a total of laps. Qualifying
        // points come after them and are added on top.
        if (Qualify && !P.DPSWInstonUse.GetValue(Score)) {
            if (Award == QLatin1Char('4'))
                Points = Race.TotalLapsDone.GetValue(Slot);
            else if (Award == QLatin1Char('5'))
                Points = Race.TotalLapsFinals.GetValue(Slot);
        }
        // The qualifying place is counted among drivers of the same other class, leaving out those
        // disqualified from this score. Third in the list behind one disqualified driver gives
        // Count 2. The list must be in qualifying order, as FinalsBlock prepares it.
        if (P.DPSPointsForQualifyingUse.GetValue(Score)) {
            int Count = 0;
            const QString Name = Race.DriverData.Name.GetValue(Slot, 1);
            for (int q = 1; q <= Qualifying.NoDrivers; ++q) {
                if (OtherClassOf(Qualifying, q) == Other && !IsDisqualifiedFromScore(Qualifying, q, Score))
                    ++Count;
                if (Qualifying.DriverData.Name.GetValue(q, 1) == Name) {
                    Points += P.DPSPointsForQualifying.GetValue(Score, Count);
                    break;
                }
            }
        }
        // In this method only the top final brings points. The place has already moved on by now,
        // but no line is written.
        if (Method == QChar(RACE_METHOD_CHRISTMAS_TREES) && Higher != 0)
            continue;
        if (IsDisqualifiedFromScore(Race, Slot, Score)) {
            // The line is still written, with 0 points; his place passes to the next driver unless
            // the score is set to skip such drivers.
            Points = 0;
            if (!P.DPSSkipDisqualify.GetValue(Score))
                FPlaceCounter = PlaceCopy;
            FOtherPlaces = OtherCopy;
            if (FMode != QLatin1Char('T'))
                AddStatusBarMessage(QStringLiteral("Driver disqualified- Class: ") + Class + QStringLiteral(" Driver: ") +
                                        Race.DriverData.Name.GetValue(Slot, 1),
                                    QStringLiteral("H"));
        }
        // For a score that gives nothing to drivers who did not start: one genuine time in any
        // final round is enough to keep the points. Otherwise his place is given back and he gets
        // no line at all.
        if (P.DPSNoPointsIfDns.GetValue(Score)) {
            bool Timed = false;
            for (int r = NumberOfHeatRounds + 1; r <= NumberOfHeatRounds + NumberOfFinalRounds; ++r) {
                const int Column = ColumnOfRound(Race, Slot, r);
                // Where no column is recorded for the round, the column with the round's own
                // number is read.
                const double Time = Race.TimesRnd.GetValue(Slot, Column > 0 ? Column : r);
                if (Time > 0 && Time < MeetingSummaryNotStartedTime)
                    Timed = true;
            }
            if (!Timed) {
                FPlaceCounter = PlaceCopy;
                continue;
            }
        }
        // The presentation pass writes no points. With both reports wanted, the summary pass of
        // the same row does, so each driver gets one line per score.
        if (!Presentation) {
            const QString ClassName = Other > 0 ? OtherClassNames->GetValue(Other) : Class;
            WriteScoreLine(Score, ClassName, Race.DriverData.Name.GetValue(Slot, 1), Points,
                           Race.DriverData.Club.GetValue(Slot, 1));
        }
    }
    Q_UNUSED(Match);
}

// Reports one final, or with DnqPass the drivers of the class who did not reach one. It first
// builds the qualifying order, then the race's own result, and gives every slot a place in
// Positions, negative for those without a result. The cells and points then follow in place order,
// forwards for the summary and backwards for the presentation.
bool TSummaryRun::FinalsBlock(int Row, bool DnqPass)
{
    const QString Class = RaceData->Name.GetValue(Row);
    const QChar Method = RaceData->Method.GetValue(Row);
    const bool Presentation = FWorkMode == QLatin1Char('P');
    const bool Legs = ResultsCall::ChkWithLegs(Row);
    const int FirstFinal = NumberOfHeatRounds + 1;

    // The qualifying order of the class.
    TResizeTempDriver Qualifying;
    TResizeMatchDriverInfo QualifyingMatch;
    std::vector<int> QualifyingPositions;
    // CheckDnq has already gathered these drivers; copies are used, so sorting them here leaves
    // FDnq as it was.
    if (DnqPass) {
        FDnq.CopyTo(&Qualifying);
        FDnqMatch.CopyTo(&QualifyingMatch);
        ResultsCall::SortQul(RaceData->SortFinalsMethod.GetValue(Row), QLatin1Char('H'), Row, QualifyingMatch, Qualifying);
    } else if (RaceData->SortFinalsMethod.GetValue(Row) == QLatin1Char('A')) {
        if (!GetCombinedResult(uint16_t(FirstFinal), QLatin1Char('H'), uint16_t(Row), false, QualifyingMatch, Qualifying, 0,
                               true, 0, false))
            throw ESummaryAbort{};
        // A combined result gives places without moving the slots. Later steps take the slot
        // number as the qualifying place, so the list is rebuilt in place order: the driver with
        // place 1 has to stand in slot 1 to be named top qualifier.
        TResizeTempDriver Ordered;
        std::vector<int> Order;
        for (int Slot = 1; Slot <= Qualifying.NoDrivers; ++Slot)
            Order.push_back(Slot);
        std::stable_sort(Order.begin(), Order.end(), [&Qualifying](int a, int b) {
            // Absolute values put drivers without a result, who hold negative places, after or
            // among the others by number instead of ahead of them all.
            return std::abs(Qualifying.DriverData.RacePosition.GetValue(a, 1)) <
                   std::abs(Qualifying.DriverData.RacePosition.GetValue(b, 1));
        });
        for (size_t i = 0; i < Order.size(); ++i)
            Qualifying.CopyTo(uint16_t(Order[i]), uint16_t(i + 1), &Ordered);
        // The counts belong to the whole list, so they are set before it replaces Qualifying.
        Ordered.NoDrivers = Qualifying.NoDrivers;
        Ordered.Aggns = Qualifying.Aggns;
        Ordered.CopyTo(&Qualifying);
    } else {
        ResultsCall::GetDrivers(uint16_t(Row), 1, false, false, Qualifying, QualifyingMatch);
        if (!GetResults(uint16_t(Row), 9, 0, QualifyingMatch, Qualifying, false, true))
            throw ESummaryAbort{};
        ResultsCall::SortQul(RaceData->SortFinalsMethod.GetValue(Row), QLatin1Char('H'), Row, QualifyingMatch, Qualifying);
    }
    // The branches above fill the list by different routines, so the larger of the two driver
    // counts is taken.
    const int QualifiedDrivers = std::max<int>(Qualifying.NoDrivers, QualifyingMatch.Drivers);
    const QString TopName = Qualifying.DriverData.Name.GetValue(1, 1);
    const int32_t TopLaps = Qualifying.LapsRnd.GetValue(1, 1);
    const double TopTime = Qualifying.TimesRnd.GetValue(1, 1);
    Progress(QStringLiteral("Gathering data: ") + RowText(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) +
             QStringLiteral(" ..."));

    // The race's own result.
    TResizeTempDriver Race;
    TResizeMatchDriverInfo Match;
    std::vector<int> Positions;
    int Drivers = 0;
    if (DnqPass) {
        // Drivers who did not qualify have no final of their own: their qualifying list serves as
        // the result and each slot number as the place.
        Qualifying.CopyTo(&Race);
        QualifyingMatch.CopyTo(&Match);
        Drivers = QualifiedDrivers;
        Positions.assign(size_t(Drivers) + 1, 0);
        for (int Slot = 1; Slot <= Drivers; ++Slot)
            Positions[size_t(Slot)] = Slot;
    } else if (Legs) {
        // The run goes on without this final when its legs cannot be combined; a failure to gather
        // a single final's results ends it instead.
        if (!GetCombinedResult(uint16_t(FirstFinal), QLatin1Char('L'), uint16_t(Row), false, Match, Race, 0, true, 0, false))
            return false;
        Drivers = std::max<int>(Race.NoDrivers, Match.Drivers);
        Positions.assign(size_t(Drivers) + 1, 0);
        for (int Slot = 1; Slot <= Drivers; ++Slot)
            Positions[size_t(Slot)] = Race.DriverData.RacePosition.GetValue(Slot, 1);
    } else {
        const bool Tree = Method == QChar(RACE_METHOD_CHRISTMAS_TREES);
        // The drivers who raced this final: those entered in it, the ones promoted into it too.
        // Drivers of the class who never reached it take none of its places.
        ResultsCall::GetDrivers(uint16_t(Row), 5, false, true, Race, Match);
        if (!GetResults(uint16_t(Row), 4, 0, Match, Race, false, true))
            throw ESummaryAbort{};
        Drivers = std::max<int>(Race.NoDrivers, Match.Drivers);
        // A tree of finals is decided in its last column: with 4 heat rounds and 3 results after
        // them, column 7. Other methods use the first final.
        const int Column = Tree ? NumberOfHeatRounds + Race.Aggns : FirstFinal;
        // Finishing order of the final: laps, then time; no result is no place.
        std::vector<int> Order;
        // Both tests are needed: a driver counts as a finisher with at least one lap and a genuine
        // time.
        for (int Slot = 1; Slot <= Drivers; ++Slot)
            if (Race.LapsRnd.GetValue(Slot, Column) > 0 && Race.TimesRnd.GetValue(Slot, Column) < MeetingSummaryNotStartedTime)
                Order.push_back(Slot);
        // More laps win, then the shorter time: 20 laps in 305 seconds beat 19 in 300. Equal
        // results keep their list order.
        std::stable_sort(Order.begin(), Order.end(), [&Race, Column](int a, int b) {
            const int32_t La = Race.LapsRnd.GetValue(a, Column), Lb = Race.LapsRnd.GetValue(b, Column);
            return La != Lb ? La > Lb : Race.TimesRnd.GetValue(a, Column) < Race.TimesRnd.GetValue(b, Column);
        });
        Positions.assign(size_t(Drivers) + 1, 0);
        for (size_t i = 0; i < Order.size(); ++i)
            Positions[size_t(Order[i])] = int(i + 1);
        // Those without a result follow, shown as not started.
        int Next = int(Order.size());
        // Numbering carries on below zero: after 6 finishers the next drivers get -7 and -8. The
        // absolute value gives them their line and the sign makes them DNS.
        for (int Slot = 1; Slot <= Drivers; ++Slot)
            if (Positions[size_t(Slot)] == 0)
                Positions[size_t(Slot)] = -(++Next);
    }

    // Rounds with results for at least one driver.
    std::vector<int> RoundsWithResults;
    // The summary's heat headings and the cells of both reports are built from this list, so a
    // round nobody has a result for takes up no column.
    for (int r = 1; r <= NumberOfHeatRounds + NumberOfFinalRounds; ++r) {
        for (int Slot = 1; Slot <= Drivers; ++Slot) {
            const int Column = ColumnOfRound(Race, Slot, r);
            if (Column > 0 && Race.LapsRnd.GetValue(Slot, Column) > 0) {
                RoundsWithResults.push_back(r);
                break;
            }
        }
    }
    Progress(QStringLiteral("Writing disk file: ") + RowText(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) +
             QStringLiteral(" ..."));
    Report(GetEndOfSectionMarker());
    Report(CommaTextJoin({DnqPass ? Class + QStringLiteral(" DNQ")
                                  : Class + QLatin1Char(' ') +
                                        ResultsCall::ConvertGroup(Class, RaceData->Group.GetValue(Row), Method, FirstFinal)}));
    const QString Final = P.DescriptionMeetingFinal;
    // Top qualifier and track record are announced once per class, ahead of its top final, and
    // only if the first qualifier has laps.
    if (Presentation && !DnqPass && TopLaps > 0 && GetHigherRaces(Class, RaceData->Group.GetValue(Row)) == 0) {
        ReportItems({QStringLiteral("TQ: "), TopName, MeetingSummaryLapsAndTime(TopLaps, TopTime)});
        const int Record = ResultsCall::GetRecordClass(nullptr, Row, uint16_t(RowDuration(Row, FirstFinal)), 0, false, false);
        if (Record > 0 && TrackRecordLaps->GetValue(Record) >= 0 && TrackRecordTimes->GetValue(Record) < int32_t(MeetingSummaryNotStartedTime))
            ReportItems({QStringLiteral("TR: "), TrackRecordHolders->GetValue(Record),
                         MeetingSummaryLapsAndTime(TrackRecordLaps->GetValue(Record), TrackRecordTimes->GetValue(Record) / 1000.0) +
                             QStringLiteral(" on ") + TrackRecordDates->GetValue(Record)});
    }
    if (!Presentation) {
        QStringList Header{QStringLiteral("Pos"), QStringLiteral("Name"), QStringLiteral("Qual"), QString()};
        // Only heat rounds get a heading here; the finals are named below according to the method.
        for (int r : RoundsWithResults)
            if (r <= NumberOfHeatRounds)
                Header << QStringLiteral("Rnd ") + QString::number(r);
        if (!DnqPass && (Method == QChar(RACE_METHOD_FINALS) || Method == QChar(RACE_METHOD_BUMP_UPS))) {
            Header << (Race.Aggns < 2 ? Final : Final + QStringLiteral(" Leg 1"));
            for (int k = 2; k <= Race.Aggns; ++k)
                Header << Final + QStringLiteral(" Leg ") + QString::number(k);
        }
        // A tree is named from its widest round to the final. With Race.Aggns 5, k starts at (5 +
        // 1) / 2 = 3, giving 1/4 Final, 1/2 Final and then the final's own name.
        if (!DnqPass && Method == QChar(RACE_METHOD_CHRISTMAS_TREES))
            for (int k = (Race.Aggns + 1) / 2; k >= 1; --k)
                Header << (k == 1 ? Final : QStringLiteral("1/") + QString::number(1 << (k - 1)) + QStringLiteral(" Final"));
        if (Legs)
            Header << QStringLiteral("Combined");
        ReportItems(Header);
    }

    // A single final has no more places than cars in a race; combined legs and the DNQ list run
    // through every driver.
    const int Last = Legs || DnqPass ? Drivers : int(P.MaximumCarsInRace);
    // The last column that counts. With 4 heat rounds, 3 legs and 1 dropped it is 4 + 3 - 1 = 6,
    // so the leg in column 7 gets the star.
    const int Dropped = Legs ? NumberOfHeatRounds + Race.Aggns - RaceData->DroppedLegs.GetValue(Row) : 0;
    FPlaceCounter = Presentation ? Last + 1 : 0;
    const bool Scoring = !DnqPass && !FScores.empty();
    for (int Step = 1; Step <= Last; ++Step) {
        // The presentation runs from the last place to the winner: with Last 10, step 1 handles
        // place 10 and step 10 the winner. The counter is set to match, since FinalsPoints does
        // not move it in this pass.
        const int Z = Presentation ? Last + 1 - Step : Step;
        if (Presentation)
            FPlaceCounter = Z;
        // Places beyond the drivers present give 0 and are passed over.
        const int Slot = SlotAtPosition(Positions, Drivers, Z, 0);
        if (Slot == 0)
            continue;
        const QString Name = Race.DriverData.Name.GetValue(Slot, 1);
        if (Name.isEmpty())
            continue;
        LogText(MeetingSummaryLogName, Name);
        const int Position = Positions[size_t(Slot)];
        QStringList Items{Position < 1 ? QStringLiteral("DNS  ") : Place(std::abs(Position)), Name};
        // Stays as it is when the driver is not in the qualifying list.
        QString Mark = QStringLiteral("???");
        for (int q = 1; q <= QualifiedDrivers; ++q)
            if (TrimUpper(Qualifying.DriverData.Name.GetValue(q, 1)) == TrimUpper(Name)) {
                // The slot number is the qualifying place here, which holds because the list was
                // sorted above.
                Mark = q == 1 ? QStringLiteral("(TQ)") : QStringLiteral("(Q") + QString::number(q) + QLatin1Char(')');
                break;
            }
        Items << Mark << QString(Race.DriverData.ID2.GetValue(Slot, 1));
        for (int r : RoundsWithResults) {
            const int Column = ColumnOfRound(Race, Slot, r);
            const bool FinalColumn = r > NumberOfHeatRounds;
            if (!Presentation) {
                if (Column == 0) {
                    Items << QStringLiteral("???");
                    continue;
                }
                const double Time = Race.TimesRnd.GetValue(Slot, Column);
                QString Cell = Time >= MeetingSummaryNotStartedTime ? QStringLiteral("DNS") : MeetingSummaryLapsAndTime(Race.LapsRnd.GetValue(Slot, Column), Time);
                // Points per leg are held by leg number, not by column, so column 5 after 4 heat
                // rounds reads leg 1.
                if (Legs && FinalColumn && P.CombineMethodLegs != QLatin1Char('D'))
                    Cell += QLatin1Char('(') + QString::number(Race.AggnPts.GetValue(Slot, Column - NumberOfHeatRounds)) +
                            QLatin1Char(')');
                Cell += Legs && FinalColumn && Column > Dropped ? QStringLiteral("*") : QStringLiteral(" ");
                Items << Cell;
                continue;
            }
            if (Column == 0)
                continue;
            const double Time = Race.TimesRnd.GetValue(Slot, Column);
            const int32_t Laps = Race.LapsRnd.GetValue(Slot, Column);
            // The presentation mentions results worth announcing and needs no filler, so a missing
            // one is simply left out.
            if (Time >= MeetingSummaryNotStartedTime || Laps <= 0)
                continue;
            // GetBetter is given the slot in the race's own entries, which differs from the slot
            // in the gathered list, so the driver is looked up by name. It stays 0 when the row
            // has no such entry.
            int EntrySlot = 0;
            for (int s = 1; s <= P.MaximumCarsInRace; ++s)
                if (TrimUpper(RaceEntries->Name.GetValue(Row, s)) == TrimUpper(Name)) {
                    EntrySlot = s;
                    break;
                }
            const int Minutes = RowDuration(Row, r);
            const QString Better = ResultsCall::GetBetter(Row, uint16_t(Minutes), uint16_t(EntrySlot), Laps,
                                                          int32_t(std::llround(Time * 1000.0)));
            // An empty text means there is nothing to announce for this result.
            if (Better.isEmpty())
                continue;
            QString Where;
            if (FinalColumn) {
                Where = QStringLiteral(" Final");
                // Race.AggnsNo is indexed from the first final column on; a blank or null mark
                // means the final has no leg to name.
                const QChar Leg = Race.AggnsNo.GetValue(Column - NumberOfHeatRounds);
                if (Leg != QLatin1Char(' ') && !Leg.isNull())
                    Where += QStringLiteral(" Leg: ") + Leg;
            } else {
                Where = QStringLiteral(" Rnd ") + QString::number(r);
            }
            Items << MeetingSummaryLapsAndTime(Laps, Time) + QLatin1Char('(') + Better.left(3) + QStringLiteral(" in") + Where + QLatin1Char(' ');
        }
        if (Legs && !DnqPass) {
            if (P.CombineMethodLegs == QLatin1Char('D'))
                Items << (Race.AggnTotLaps.GetValue(Slot) < 1 ? QStringLiteral("DNS")
                                                              : MeetingSummaryLapsAndTime(Race.AggnTotLaps.GetValue(Slot), Race.AggnTotTime.GetValue(Slot)));
            else
                Items << QString::number(Race.AggnTotPts.GetValue(Slot));
        }
        // Called for each listed driver in turn, since the place counters it moves build on the
        // drivers before him.
        if (Scoring)
            FinalsPoints(Row, Race, Match, Slot, Z, Legs, Qualifying, Presentation);
        if (!Presentation && Race.DriverData.DisqFromDPS.GetValue(Slot, 1))
            Items << QStringLiteral("(DPS=Disq)");
        if (const int Other = OtherClassOf(Race, Slot); Other > 0)
            Items << QLatin1Char('(') + OtherClassNames->GetValue(Other) + QLatin1Char(')');
        ReportItems(Items);
    }
    if (Legs && !Presentation)
        Report(QStringLiteral("\"* ") + Final + QStringLiteral(" dropped\""));
    return true;
}

// Lists the drivers of a class who are in none of its finals. It waits for the class's last row,
// so the list follows all its finals and appears once. Mode N and the presentation pass leave it
// out.
void TSummaryRun::CheckDnq(int Row)
{
    if (FMode == QLatin1Char('N') || FWorkMode == QLatin1Char('P'))
        return;
    const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    for (int r = Row + 1; r <= FRows; ++r)
        if (TrimUpper(RaceData->Name.GetValue(r)) == Class)
            return;  // not the class's last row
    LogText(MeetingSummaryLogName, QStringLiteral("Class: ") + RaceData->Name.GetValue(Row) + QStringLiteral("checking for DNQ"));
    // Both lists are reused from class to class and must be empty before they are filled.
    FDnq.Clear();
    FDnqMatch.Clear();
    if (!ResultsCall::GetDNQ(Row, FDnqMatch, FDnq))
        throw ESummaryAbort{};
    const int Found = std::max<int>(FDnq.NoDrivers, FDnqMatch.Drivers);
    if (Found <= 0)
        return;
    LogText(MeetingSummaryLogName, QStringLiteral("DNQ drivers found"));
    // These drivers are added to the entries counted at the start for the total at the foot of the
    // summary.
    FDnqDrivers += Found;
    FinalsBlock(Row, true);
}

// Sends a row to the block for its method. Control practice is left out altogether, and classes
// run over rounds appear only in passes F and T, so the presentation does not carry them.
void TSummaryRun::ProcessRow(int Row)
{
    const QChar Method = RaceData->Method.GetValue(Row);
    if (RaceData->ControlPractice.GetValue(Row))
        return;
    if (Method == QChar(RACE_METHOD_ROUNDS)) {
        if (FWorkMode == QLatin1Char('F') || FWorkMode == QLatin1Char('T'))
            RoundsBlock(Row);
        return;
    }
    if (!IsFinalsMethod(Method))
        return;
    if (FinalsBlock(Row, false))
        CheckDnq(Row);
}

// Takes every race row in running order of the table, once per report wanted. For mode B that is
// two passes per row, done side by side rather than one report after the other.
void TSummaryRun::Results()
{
    std::fill(FHandled.begin(), FHandled.end(), false);
    Progress(QStringLiteral("Processing summary..."));
    if (FScoreNumber < 1 && FMode != QLatin1Char('P') && FSummary.Open)
        Line(FSummary, MeetingSummaryQuoted(QStringLiteral("Results of All Rounds")));
    // Mode B starts each row with the presentation pass; the loop switches to F for the second
    // pass and back again.
    FWorkMode = (FMode == QLatin1Char('B') || FMode == QLatin1Char('P')) ? QLatin1Char('P') : FMode;
    for (int Row = 1; Row <= FRows; ++Row) {
        QCoreApplication::processEvents();
        ProcessRow(Row);
        if (FMode == QLatin1Char('B')) {
            // Each row goes to the presentation first, then to the summary.
            FWorkMode = QLatin1Char('F');
            // The file itself stays open. Clearing the flag makes Current choose the summary for
            // the second pass, and setting it again below returns the lines to the presentation.
            FPresentation.Open = false;
            FHandled[size_t(Row)] = false;
            ResetOtherCounters();
            ProcessRow(Row);
            FPresentation.Open = true;
            FWorkMode = QLatin1Char('P');
        }
    }
}

// The whole run in order: tables are sized, scores chosen, files opened, then headings, fastest
// times, results and totals. Temporary files take their names at the very end, so a run that fails
// before then leaves no new file under them.
void TSummaryRun::Execute()
{
    Progress(QStringLiteral("Commencing..."));
    // Comes before the counters are sized, as their number follows the list of other classes.
    ValidateEntriesOtherClass();
    FOtherPlaces.assign(size_t(std::max(OtherClassNames->GetLength(), 0)) + 1, 0);
    FRows = RowCount();
    FHandled.assign(size_t(FRows) + 2, false);
    Progress(QStringLiteral("Summarising entries..."));
    for (int Row = 1; Row <= FRows; ++Row)
        for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Row); ++Slot)
            if (!RaceEntries->Name.GetValue(Row, Slot).isEmpty())
                ++FEntered;
    // A number above 0 is scored even if it is not among the selected ones; 0 stands for all
    // selected, and a negative number leaves the list empty.
    if (FScoreNumber > 0)
        FScores.push_back(FScoreNumber);
    else if (FScoreNumber == 0)
        for (int n = 1; n <= P.SelectedDriverPScore.GetLength(); ++n)
            if (P.SelectedDriverPScore.GetValue(n))
                FScores.push_back(n);

    OpenFiles();
    Headings();
    // Mode P writes no fastest times into a report, but still needs the pass when the temporary
    // file of fastest times is wanted.
    if ((FScoreNumber < 1 && (FMode == QLatin1Char('B') || FMode == QLatin1Char('F') || FMode == QLatin1Char('T'))) ||
        (FMode == QLatin1Char('P') && P.SelectedTrackRecordsPBs != 0))
        FastestTimes();
    Results();
    if (FScoreNumber < 1) {
        Report(GetEndOfSectionMarker());
        Report(GetEndOfSectionMarker());
        if (FWorkMode == QLatin1Char('P'))
            Report(QString());
    }
    // The total of drivers is printed only when at least one point score is selected.
    bool AnySelected = false;
    for (int n = 1; n <= P.SelectedDriverPScore.GetLength(); ++n)
        AnySelected = AnySelected || P.SelectedDriverPScore.GetValue(n);
    if (FWorkMode != QLatin1Char('P') && AnySelected && FScoreNumber < 1 && FSummary.Open)
        Line(FSummary, QStringLiteral("TOTAL DRIVERS:") + QString::number(FEntered + FDnqDrivers));

    if (FSummary.Open) {
        const QString Name = FSummary.Name;
        FSummary.Finish(QStringLiteral("Closing Summary file"));
        // With both reports wanted, the presentation is the one copied to the log, further down.
        if (FMode != QLatin1Char('B') && FMode != QLatin1Char('P'))
            LoggingCopyToLogFile(Name);
    }
    if (FPresentation.Open) {
        const QString Name = FPresentation.Name;
        FPresentation.Finish(QStringLiteral("Closing Presentation Summary file"));
        LoggingCopyToLogFile(Name);
    }
    // Reached only when all results have been written. Each file replaces its final name here; if
    // one fails, those finished before it keep their new content.
    for (auto& [Score, File] : FScoreFiles)
        File.Finish(QStringLiteral("Closing Drivers Point Score TMD 1 file"));
    if (FFastest.Open) {
        FFastest.Finish(QStringLiteral("Closing Fastest Times TMP file"));
        LoggingCopyToLogFile(FFastest.Name);
    }
    Progress(QStringLiteral("Finished"));
}

// ---------------------------------------------------------------------------------------------
// The drivers of each class of the loaded entries put in the order of their combined results.

bool SortEntriesByResults()
{
    const TPreferences& P = *LivePreferences;
    OpenProgress(P.DescriptionMeeting + QStringLiteral(" Summary"),
                 QStringLiteral("Sorting previous meeting ... ") + MeetingDescription);
    const int Rows = RowCount();
    std::vector<bool> Handled(size_t(Rows) + 2, false);
    for (int Row = 1; Row <= Rows; ++Row) {
        if (Handled[size_t(Row)])
            continue;
        const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
        AddItemToList(QStringLiteral("Sorting ") + RaceData->Name.GetValue(Row) + QStringLiteral("..."));
        std::vector<int> ClassRows;
        // Starting at Row is enough: an earlier row of the class would already have handled this
        // one.
        for (int r = Row; r <= Rows; ++r)
            if (TrimUpper(RaceData->Name.GetValue(r)) == Class) {
                ClassRows.push_back(r);
                Handled[size_t(r)] = true;
            }
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        // Classes run over rounds are ordered by those rounds, all others by their heats.
        const QChar Source = RaceData->Method.GetValue(Row) == QChar(RACE_METHOD_ROUNDS) ? QLatin1Char('R') : QLatin1Char('H');
        if (!GetCombinedResult(uint16_t(NumberOfHeatRounds + 1), Source, uint16_t(Row), false, Match, List, 0, true, 0, false))
            continue;  // a class that cannot be combined keeps its order
        // Every named driver of the class's rows, placed drivers first in order, the rest after.
        QStringList Names;
        for (int r : ClassRows)
            for (int s = 1; s <= RaceEntries->Name.GetLength(r); ++s)
                if (!RaceEntries->Name.GetValue(r, s).isEmpty())
                    Names << RaceEntries->Name.GetValue(r, s);
        std::vector<std::pair<int, QString>> Order;
        for (int i = 0; i < Names.size(); ++i) {
            int Position = 0;
            for (int Slot = 1; Slot <= List.NoDrivers; ++Slot)
                if (TrimUpper(List.DriverData.Name.GetValue(Slot, 1)) == TrimUpper(Names[i])) {
                    Position = std::abs(List.DriverData.RacePosition.GetValue(Slot, 1));
                    break;
                }
            // A driver without a place sorts behind every placed one and keeps his entry order:
            // the third name in the list, index 2, gets 100002.
            Order.emplace_back(Position > 0 ? Position : 100000 + i, Names[i]);
        }
        std::stable_sort(Order.begin(), Order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The drivers' whole entries move with them, filling the class's slots in row order.
        struct TSlotRef { int Row; int Slot; };
        std::vector<TSlotRef> Slots;
        for (int r : ClassRows)
            for (int s = 1; s <= RaceEntries->Name.GetLength(r); ++s)
                if (!RaceEntries->Name.GetValue(r, s).isEmpty())
                    Slots.push_back({r, s});
        // A copy of the class's entries is taken before the first one is written back. Without it,
        // filling the first slot would destroy an entry that has yet to move.
        TResizeDriver Copy;
        for (size_t i = 0; i < Slots.size(); ++i)
            RaceEntries->CopyTo(uint16_t(Slots[i].Row), uint16_t(Slots[i].Slot), uint16_t(i + 1), 1, &Copy);
        // Order gives who comes next and Slots where he goes. If the best placed driver stood in
        // the second row, his whole entry goes to the class's first slot, and the others follow in
        // turn.
        for (size_t i = 0; i < Order.size() && i < Slots.size(); ++i) {
            size_t From = 0;
            for (size_t k = 0; k < Slots.size(); ++k)
                if (Copy.Name.GetValue(int(k + 1), 1) == Order[i].second) {
                    From = k + 1;
                    break;
                }
            if (From > 0)
                Copy.CopyTo(uint16_t(From), 1, uint16_t(Slots[i].Row), uint16_t(Slots[i].Slot), RaceEntries);
        }
    }
    CloseProgress();
    return true;
}

}  // namespace

// Logs and records the text even when no window is open, so the progress can be followed in the
// log. The list is repainted at once, because the run keeps the event loop from doing it.
void AddItemToList(const QString& Text)
{
    LogText(MeetingSummaryLogName, QStringLiteral("AddItemToList, ") + Text);
    ProgressLines << Text;
    if (!ProgressList)
        return;
    ProgressList->addItem(Text);
    ProgressList->scrollToBottom();
    ProgressList->repaint();
}

// A copy of the lines; empty again once the progress window has been closed.
QStringList SummaryProgressLines() { return ProgressLines; }

// Points for a place counted through all finals of a class, each final having its own table.
// Position runs one ahead of the place reached. With tables of 3 entries, place 3 ends at final 1
// with Position 4 and reads entry 3; place 4 finds 3 < 4, moves to final 2 with Position 2 and
// reads entry 1. Place must be at least 1.
int16_t PointsByFinalPlace(int Score, int Place)
{
    const TPreferences& P = *LivePreferences;
    int Final = 1;
    int Position = 1;
    for (int i = 1; i <= Place; ++i) {
        const int Length = P.DPSPointsByFinal.GetLength(Score, Final);
        if (Length < Position)
            ++Final;
        // A final whose first place is worth nothing ends the scoring: its drivers and those of
        // the finals below get 0.
        if (P.DPSPointsByFinal.GetValue(Score, Final, 1) == 0)
            return 0;
        // Uses the length read before Final moved on, so it takes the same branch as the test
        // above.
        Position = Length < Position ? 2 : Position + 1;
    }
    return int16_t(P.DPSPointsByFinal.GetValue(Score, Final, Position - 1));
}

// The number of places taken by the class's finals above this one, for scoring a lower final after
// them. A lower group character means a higher final: for group C behind two finals of 10 with one
// driver disqualified, it gives 19. Empty slots do not count.
int16_t CountEligibleInHigherFinals(int Row, int Score)
{
    const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    const QChar Group = RaceData->Group.GetValue(Row);
    int16_t Count = 0;
    for (int r = 1; !TrimText(RaceData->Name.GetValue(r)).isEmpty(); ++r) {
        if (TrimUpper(RaceData->Name.GetValue(r)) != Class || !(RaceData->Group.GetValue(r) < Group))
            continue;
        for (int s = 1; s <= RaceEntries->Name.GetLength(r); ++s)
            if (!RaceEntries->Name.GetValue(r, s).isEmpty() && !RaceEntries->DisqFromDPS.GetValue(r, s) &&
                !IsDPSDisqualified(Score, RaceEntries->ID1.GetValue(r, s), RaceEntries->ID2.GetValue(r, s)))
                ++Count;
    }
    return Count;
}

bool WriteSummary(TSummaryMode Mode, int PointScoreNumber, bool UseOtherClasses)
{
    // Must come first: both the sort and the run read these tables without checking them again.
    if (LivePreferences == nullptr || RaceData == nullptr)
        return false;
    // Mode S changes the loaded entries themselves; the point score and the other classes play no
    // part in it.
    if (Mode == QLatin1Char('S'))
        return SortEntriesByResults();
    TSummaryRun Run(Mode, PointScoreNumber, UseOtherClasses);
    return Run.Run();
}
