/*
 * Keeps driver point scores that run over several meetings, each in a text file of meeting lines
 * and class groups of drivers with their points columns. DpsUpdate hands one request to a TDpsRun,
 * which reads the old file, works out the meeting's columns and how many results count, merges in
 * the points, then prints the table or writes the file anew. The order is fixed: the counts need
 * the old file, and the groups need the final counts and the points. The steps share FOld, FCounts
 * and FLines. Totals and counted marks are worked out again from the points, not taken from the
 * file.
 */
#include "results/DriverPointScores.h"

#include "kit/tvCommaText.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/BackupDataArea.h"
#include "model/DataFileItems.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "output/PrintJob.h"
#include "output/ReportHeading.h"
#include "results/MeetingSummary.h"

#include <QFileInfo>
#include <algorithm>
#include <numeric>

namespace {

const QString UpdateLog = QStringLiteral("DpsUpdate");
const QString LineBreak = QStringLiteral("\r\n");
// Line 7 holds the number of meeting columns after this many characters.
constexpr int IncludedTextLength = 20;
// Lines of the data-file heading before line 7.
constexpr int DriverPointScoresHeadingLines = 6;
// The driver line's items before the points: position, name, club.
constexpr int DriverLeadItems = 3;

// Classes and drivers are matched through this, so case and blanks at the ends do not part two
// names.
bool SameText(const QString& A, const QString& B) { return TrimUpper(A) == TrimUpper(B); }

// These modes open new columns for the meeting. The others keep the file's columns, and DpsCounts
// gives them First = Last = Included.
bool AddsMeeting(QChar Mode)
{
    return Mode == QChar(DPS_UPDATE) || Mode == QChar(DPS_UPDATE_AUTO) || Mode == QChar(DPS_ZERO_ROUND);
}

// A zero round adds its columns but reads no points, so the drivers already in the file get 0 for
// it.
bool ReadsMeetingPoints(QChar Mode) { return Mode == QChar(DPS_UPDATE) || Mode == QChar(DPS_UPDATE_AUTO); }

// Keeps the other modes from zeroing First to Last: without an added meeting that is the last
// column of the file, and its points would be wiped.
bool ZeroesNewColumns(QChar Mode) { return AddsMeeting(Mode) || Mode == QChar(DPS_CREATE); }

std::optional<int32_t> PointsItem(const QString& Item, const QString& Line)
{
    // "No value" is kept apart from 0, as the file and the printed table show the two differently,
    // though a total takes both as 0.
    const QString Text = TrimText(Item);
    if (Text == DpsNoValueText)
        return std::nullopt;
    // The whole line travels with the exception, so that the error message can show the record.
    if (!IsWholeNumberText(Text))
        throw EDpsRecord(Line);
    return Text.toInt();
}

// The points of Columns columns from item First on, each after an optional "*".
QList<std::optional<int32_t>> PointsItems(const QStringList& Items, int First, int Columns, const QString& Line)
{
    // DpsGroupLines writes the mark behind the value it belongs to, so it is met here in front of
    // the next column's value. It is skipped and not kept, since DpsTotalDriver chooses the
    // counted columns again.
    QList<std::optional<int32_t>> Points;
    int Index = First;
    for (int k = 1; k <= Columns; ++k) {
        if (Index < Items.size() && TrimText(Items[Index]) == DpsNotCountedMark)
            ++Index;
        Points << (Index < Items.size() ? PointsItem(Items[Index], Line) : std::nullopt);
        ++Index;
    }
    return Points;
}

int32_t ValueOf(const TDpsDriver& Driver, int Column)
{
    // Columns are numbered from 1. One without a value, or past the end of the list, gives 0.
    return Driver.Points.value(Column - 1).value_or(0);
}

void SetPoints(TDpsDriver& Driver, int Column, int32_t Points)
{
    // Column may lie well past the end: setting column 4 of a driver with 2 columns adds columns 3
    // and 4 and gives a value to the fourth only.
    while (Driver.Points.size() < Column)
        Driver.Points << std::nullopt;
    Driver.Points[Column - 1] = Points;
}

// The meeting as a meeting line shows it: the meeting date in display form and the description.
QString MeetingDateOfLine()
{
    // Without a blank indexOf gives -1, and mid(0) then passes the whole text on.
    const qsizetype Blank = MeetingDateText.indexOf(QLatin1Char(' '));
    QString Date;
    ParseDateTimeText(QLatin1Char('O'), MeetingDateText.mid(Blank + 1), Date);
    return Date;
}

bool ExcludedMeeting(const TPreferences& P, int Number, int Meeting)
{
    for (int k = 1; k <= P.DPSExcluded.GetLength(Number); ++k)
        if (P.DPSExcluded.GetValue(Number, k) == Meeting)
            return true;
    return false;
}

// The number of the meeting after the meeting line Line: a meeting line starts with its
// meeting's number, which the running method's moves leave as it is.
int NextMeetingNumber(const QString& Line, int Included)
{
    // With 10 meetings included and a last line numbered 14 the next meeting is 15. A line without
    // a number, or with one below Included, falls back on Included, here giving 11. An empty file
    // starts at 1.
    bool Ok = false;
    const int Number = CommaTextSplit(Line).value(0).trimmed().toInt(&Ok);
    return (Ok && Number >= Included ? Number : Included) + 1;
}

// The first race row named ClassName (trimmed, no case); 0 for none.
int FirstRowOfClass(const QString& ClassName)
{
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
        if (!TrimText(RaceData->Name.GetValue(Row)).isEmpty() && SameText(RaceData->Name.GetValue(Row), ClassName))
            return Row;
    return 0;
}

// A chooser line (class, position, name, club, points ...) as class and driver.
struct TChosenDriver {
    QString ClassName;
    TDpsDriver Driver;
};
TChosenDriver ParseChosenDriver(const QString& Line, int Columns)
{
    // The class is split off and the rest joined again, because the rest then has the layout of a
    // driver line in the file: position, name, club, points.
    const QStringList Items = CommaTextSplit(Line);
    if (Items.isEmpty())
        throw EDpsRecord(Line);
    return {Items[0], ParseDpsDriverLine(CommaTextJoin(Items.mid(1)), Columns)};
}

// One run of DpsUpdate: the old file and the meeting's points merged into the new file's lines.
class TDpsRun {
public:
    // Binds P to the live preferences, so they must exist before a run is built; DpsUpdate tests
    // that. The two texts depend on the mode: new and old name for a rename, removed and kept
    // driver for a merge.
    TDpsRun(QChar Mode, uint16_t Number, const QString& MergeText, const QString& SecondText, TPrintSystem* Job)
        : FMode(Mode), FNumber(Number), FMergeText(MergeText), FSecondText(SecondText), FJob(Job),
          P(*LivePreferences), FDescription(P.DescriptionDriverPScore)
    {
    }

    void Run(uint16_t OutputNumber);

private:
    bool ReadOldFile(const QString& FileName);
    bool WorkOutCounts();
    bool ReadPoints();
    void ShiftColumns();
    QList<TDpsGroup> MergedGroups();
    void ApplyLines(TDpsGroup& Group, int From);
    void MarkHandled(const QString& ClassName);
    int FindLineOf(const QString& ClassName) const;
    int FindNewClassLine() const;
    bool KeepGroup(const TDpsGroup& Group) const;
    void MergeDrivers(TDpsGroup& Group) const;
    void PrintTable(const QList<TDpsGroup>& Groups);
    void PrintGroup(const TDpsGroup& Group);
    QStringList NewFileLines(const QList<TDpsGroup>& Groups) const;
    bool WriteNewFile(uint16_t OutputNumber, const QStringList& Lines);
    void Error(const QString& Text) const { PopupError(Text); }
    void ReadingError(const EDpsRecord& Record) const
    {
        Error(QStringLiteral("Error reading ") + FDescription + QStringLiteral(": record is - ") + Record.Line);
    }
    // Every line of FileName; false after the error (Failure, the description and the system's
    // text) was shown.
    bool ReadLines(const QString& FileName, const QString& Failure, QStringList& Lines) const
    {
        // Lines read before a failure stay in the list; the callers give up on false and do not
        // use them.
        try {
            TTextFile File;
            File.OpenRead(FileName, TFileKind::PointScores);
            while (!File.Eof())
                Lines << File.ReadLine();
            File.Close();
            return true;
        } catch (const EInOutError& Error) {
            // The caught exception is named Error and hides the method of that name, so PopupError
            // is called directly.
            PopupError(Failure + FDescription + LineBreak + Error.Message());
            return false;
        }
    }

    QChar FMode;
    uint16_t FNumber;
    QString FMergeText, FSecondText;
    TPrintSystem* FJob;
    TPreferences& P;
    // Must stay declared after P: members are set up in the order of their declaration, and this
    // one is read through P.
    QString FDescription;

    // Starts as the old file and is changed in place by WorkOutCounts, so its meeting lines end as
    // those of the new file. Its Included stays the count that was read.
    TDpsFile FOld;
    // First to Last are the columns an added meeting fills; Counted is how many of a driver's best
    // columns enter his total.
    TDpsCounts FCounts;
    // Columns the running method moves out at the front; above 0 only when the added meeting does
    // not fit the window.
    int FShift = 0;
    // Set when a new column's meeting number is among the excluded ones. No points are read then,
    // and the new columns stay 0.
    bool FExcluded = false;
    QList<TDpsPointsLine> FLines;
    // Indexed by race row and by other class number, both from 1, so entry 0 is unused. They keep
    // FindNewClassLine from returning a class that already has its group.
    QList<bool> FRowHandled, FOtherHandled;
    // Filled for a merge only, before MergedGroups runs; MergeDrivers reads both without a test.
    std::optional<TChosenDriver> FKept, FRemoved;
};

void TDpsRun::Run(uint16_t OutputNumber)
{
    const QString FileName = DriverPointScoreFileName(FNumber);
    // Both files are logged first, as they stand before the run changes anything.
    LoggingCopyToLogFile(FileName);
    LoggingCopyToLogFile(MeetingPointScoreFileName(FNumber));
    if (FMode != QChar(DPS_CREATE) && !ReadOldFile(FileName))
        return;
    if (!WorkOutCounts())
        return;
    if (FMode == QChar(DPS_CREATE)) {
        WriteNewFile(OutputNumber, NewFileLines({}));
        return;
    }
    if (FMode == QChar(DPS_MERGE)) {
        try {
            // The second text is the driver who stays, the first the one who goes. Both lines are
            // parsed by the column count, so this cannot come before WorkOutCounts.
            FKept = ParseChosenDriver(FSecondText, FCounts.Included);
            FRemoved = ParseChosenDriver(FMergeText, FCounts.Included);
        } catch (const EDpsRecord& Record) {
            ReadingError(Record);
            return;
        }
    }
    // WorkOutCounts must have run, as it finds out whether the meeting is excluded; the points
    // file is then not opened at all.
    if (ReadsMeetingPoints(FMode) && !FExcluded && !ReadPoints())
        return;
    const QList<TDpsGroup> Groups = MergedGroups();
    if (FMode == QChar(DPS_PRINT)) {
        PrintTable(Groups);
        return;
    }
    // The result goes to OutputNumber's file, which may be another than the one read under
    // FNumber.
    WriteNewFile(OutputNumber, NewFileLines(Groups));
}

bool TDpsRun::ReadOldFile(const QString& FileName)
{
    if (!QFileInfo::exists(FileName)) {
        Error(QStringLiteral("Unable to open ") + FDescription + QLatin1Char(':') + LineBreak + FileName + LineBreak
              + FDescription + QStringLiteral(" support is closed"));
        // Switching the point score off makes DpsUpdateAll pass it by from now on.
        P.SelectedDriverPScore.SetValue(FNumber, false);
        return false;
    }
    QStringList Lines;
    if (!ReadLines(FileName, QStringLiteral("Error opening current file for "), Lines))
        return false;
    try {
        FOld = ParseDpsFile(Lines);
    } catch (const EDpsRecord& Record) {
        ReadingError(Record);
        return false;
    }
    const QString Version = HeadingLineVersion(Lines.value(0));
    // A newer version is told to the user and the file is still used; a damaged one was already
    // refused in ParseDpsFile.
    if (JudgeFileVersion(Version) == TFileVersionVerdict::Newer)
        TellNewerFileVersion(FileName, Version);
    // The fifth heading line is kept as the description of this point score, which PrintTable
    // prints at the top.
    if (DpsDescriptions && FOld.Heading.size() > 4)
        DpsDescriptions->SetValue(FNumber, FOld.Heading[4]);
    return true;
}

// The steps build on each other: counts of the file as read, to refuse a finished score; the
// question about replacing the last meeting; the running shift; the counts again for what is left;
// and last the new meeting lines.
bool TDpsRun::WorkOutCounts()
{
    const bool Adds = AddsMeeting(FMode);
    const int Meetings = P.DPSMeetings.GetValue(FNumber);
    // A weight below 1 would leave the meeting without a column, as Last would come out below
    // First.
    const int Weight = std::max<int>(1, P.DPSMeetWth.GetValue(FNumber));
    const bool Running = P.DpsPSMth.GetValue(FNumber) == QLatin1Char('R');
    const auto Counts = [&](int Included, int Excluded) {
        return DpsCounts(Adds, Included, Excluded, Meetings, P.DPSDrop.GetValue(FNumber), Weight, Running,
                         P.DriverPScoreDropFromStart.GetValue(FNumber));
    };
    FCounts = Counts(FOld.Included, FOld.ExcludedLines());
    // With 10 meetings set and 10 in the file, one more at weight 1 makes Last 11 and is refused.
    // For the running method DpsCounts has cut Last to 10, so only the column maximum can stop it.
    if ((!Running && FCounts.Last > Meetings) || FCounts.Last > DpsMaximumColumns) {
        Error(QStringLiteral("Drivers Pointscore already finished"));
        LogText(UpdateLog, QStringLiteral("Already finished: ") + QString::number(FCounts.Last) + QLatin1Char(',')
                               + QString::number(Meetings));
        return false;
    }
    int Included = FOld.Included;
    const QString Date = MeetingDateOfLine();
    if (Adds && FCounts.First > 1 && Included > 0) {
        const QString Previous = FOld.MeetingLines.value(Included - 1);
        const QStringList Items = CommaTextSplit(Previous);
        // Date and description together identify the meeting, in the form in which the new lines
        // are written further down. After a "no" the meeting is added once more behind the last
        // one.
        if (Items.value(1) + QLatin1Char(' ') + Items.value(2) == Date + QLatin1Char(' ') + MeetingDescription
            && PopupAskYesNo(QStringLiteral("Overwrite Current Values"),
                             QStringLiteral("This meeting is already included in ") + FDescription + QLatin1Char(':')
                                 + LineBreak + Previous + LineBreak + QStringLiteral("Overwrite current values?"))) {
            // The meeting takes the place of the last one: the counts as if it had not been added.
            --Included;
            // The line and each driver's points must both be cut back, as points belong to a
            // meeting by their position alone.
            FOld.MeetingLines.removeLast();
            for (TDpsGroup& Group : FOld.Groups)
                for (TDpsDriver& Driver : Group.Drivers)
                    Driver.Points = Driver.Points.mid(0, Included);
        }
    }
    // Has to be read before the shift, while the line at Included is still the last meeting of the
    // file.
    const int FirstMeeting = NextMeetingNumber(FOld.MeetingLines.value(Included - 1), Included);
    // With 10 meetings in a window of 10 and weight 1 the shift is 1; with 8 meetings there is
    // room and it is 0.
    if (Adds)
        FShift = std::max(0, Included + Weight - Meetings);
    if (Running && Adds && FShift > 0)
        ShiftColumns();
    // The meetings dropped are those of the window as it stands now: an excluded meeting that
    // the running method moved out, or that this meeting replaces, no longer costs a driver one
    // of his counted meetings.
    FCounts = Counts(Included, FOld.ExcludedLines());
    FCounts.Included = FOld.Included;
    if (Adds) {
        // Each column of a weighted meeting gets a line and number of its own: after 5 meetings,
        // the last numbered 5, a weight of 2 fills columns 6 and 7 with meetings 6 and 7.
        for (int Column = FCounts.First; Column <= FCounts.Last; ++Column) {
            // Once the running method's window is full every new meeting lands in the last
            // column: the exclusions name meetings, not columns.
            const int Meeting = FirstMeeting + Column - FCounts.First;
            QStringList Items{QString::number(Meeting), Date, MeetingDescription};
            if (ExcludedMeeting(P, FNumber, Meeting)) {
                Items << DpsExcludedMark;
                FExcluded = true;
            }
            // The list must reach Column before the assignment below, which may not go past its
            // end.
            while (FOld.MeetingLines.size() < Column)
                FOld.MeetingLines << QString();
            FOld.MeetingLines[Column - 1] = CommaTextJoin(Items);
        }
    }
    if (FMode == QChar(DPS_CREATE))
        FCounts.Last = 0;
    // NewFileLines writes Last as the count and ParseDpsFile reads that many meeting lines, so a
    // longer list would be taken for class groups.
    FOld.MeetingLines = FOld.MeetingLines.mid(0, FCounts.Last);
    return true;
}

// In the running method a full window of meetings lets the oldest fall out: the points and the
// meeting lines move together, so line k always names the meeting of column k.
void TDpsRun::ShiftColumns()
{
    // Both lists end FShift shorter: 10 columns shifted by 1 leave 9, and the new meeting then
    // fills column 10.
    FOld.MeetingLines = FOld.MeetingLines.mid(FShift);
    for (TDpsGroup& Group : FOld.Groups)
        for (TDpsDriver& Driver : Group.Drivers)
            Driver.Points = Driver.Points.mid(FShift);
}

bool TDpsRun::ReadPoints()
{
    const QString FileName = MeetingPointScoreFileName(FNumber);
    QStringList Lines;
    if (!ReadLines(FileName, QStringLiteral("Error re-opening temporary file for "), Lines))
        return false;
    try {
        FLines = ParseMeetingPoints(Lines);
    } catch (const EDpsRecord& Record) {
        ReadingError(Record);
        return false;
    }
    // An empty points file counts as a failure; going on would give the drivers 0 for this
    // meeting.
    if (FLines.isEmpty()) {
        Error(QStringLiteral("No race data found to use to update point score!"));
        return false;
    }
    return true;
}

// ApplyLines can start at the line found here, as no earlier one belongs to the class.
int TDpsRun::FindLineOf(const QString& ClassName) const
{
    for (int i = 0; i < FLines.size(); ++i)
        if (SameText(FLines[i].ClassName, ClassName))
            return i;
    return -1;
}

// The first line of a race class or other class of the meeting not handled yet.
int TDpsRun::FindNewClassLine() const
{
    // Goes by the order of the points lines, so new classes are added in that order. A line whose
    // class is neither a race row nor an other class is passed over and opens no group.
    for (int i = 0; i < FLines.size(); ++i) {
        const QString& ClassName = FLines[i].ClassName;
        for (int Row = 1; Row < FRowHandled.size(); ++Row)
            if (!FRowHandled[Row] && !TrimText(RaceData->Name.GetValue(Row)).isEmpty()
                && SameText(RaceData->Name.GetValue(Row), ClassName))
                return i;
        for (int Other = 1; Other < FOtherHandled.size(); ++Other)
            if (!FOtherHandled[Other] && !TrimText(OtherClassNames->GetValue(Other)).isEmpty()
                && SameText(OtherClassNames->GetValue(Other), ClassName))
                return i;
    }
    return -1;
}

void TDpsRun::MarkHandled(const QString& ClassName)
{
    // All rows of the name are marked. One left open would let FindNewClassLine return the class
    // again, and MergedGroups would add a second group for it.
    for (int Row = 1; Row < FRowHandled.size(); ++Row)
        if (SameText(RaceData->Name.GetValue(Row), ClassName))
            FRowHandled[Row] = true;
    for (int Other = 1; Other < FOtherHandled.size(); ++Other)
        if (SameText(OtherClassNames->GetValue(Other), ClassName))
            FOtherHandled[Other] = true;
}

// The line From and every later line of the group's class: a new driver gets 0 in the columns
// before the meeting, every driver of a line the line's points in the meeting's columns.
void TDpsRun::ApplyLines(TDpsGroup& Group, int From)
{
    MarkHandled(Group.ClassName);
    for (int i = From; i < FLines.size(); ++i) {
        const TDpsPointsLine& Line = FLines[i];
        if (!SameText(Line.ClassName, Group.ClassName))
            continue;
        auto Found = std::find_if(Group.Drivers.begin(), Group.Drivers.end(),
                                  [&Line](const TDpsDriver& Driver) { return SameText(Driver.Name, Line.DriverName); });
        if (Found == Group.Drivers.end()) {
            TDpsDriver Driver;
            Driver.Name = TrimText(Line.DriverName);
            for (int Column = 1; Column < FCounts.First; ++Column)
                SetPoints(Driver, Column, 0);
            Group.Drivers << Driver;
            // Adding to the list may move its items, so the iterator is taken again.
            Found = Group.Drivers.end() - 1;
        }
        // Each column of a weighted meeting gets the full points: 8 points at weight 2 become 8
        // and 8, and each is counted or dropped by itself. A later line for the same driver
        // replaces these values.
        for (int Column = FCounts.First; Column <= FCounts.Last; ++Column)
            SetPoints(*Found, Column, Line.Points);
    }
}

void TDpsRun::MergeDrivers(TDpsGroup& Group) const
{
    int KeptIndex = -1;
    if (SameText(Group.ClassName, FKept->ClassName)) {
        for (int d = 0; d < Group.Drivers.size() && KeptIndex < 0; ++d) {
            if (!SameText(Group.Drivers[d].Name, FKept->Driver.Name))
                continue;
            KeptIndex = d;
            // Nothing is added up; the removed driver's points go only where the kept driver has 0
            // or no value. Kept 5, 0, 7 and removed 3, 4, 6 give 5, 4, 7.
            for (int Column = 1; Column <= FCounts.Included; ++Column)
                if (ValueOf(Group.Drivers[d], Column) == 0)
                    SetPoints(Group.Drivers[d], Column, ValueOf(FRemoved->Driver, Column));
        }
    }
    if (SameText(Group.ClassName, FRemoved->ClassName)) {
        for (int d = 0; d < Group.Drivers.size(); ++d) {
            // When both chosen lines carry the same class and name, KeptIndex saves the entry just
            // filled and the other one of that name goes. For a kept driver of another class it is
            // -1 and holds nothing back here.
            if (d != KeptIndex && SameText(Group.Drivers[d].Name, FRemoved->Driver.Name)) {
                Group.Drivers.removeAt(d);
                break;
            }
        }
    }
}

bool TDpsRun::KeepGroup(const TDpsGroup& Group) const
{
    if (Group.Drivers.isEmpty())
        return false;
    // A group turned away goes into neither the new file nor the printed table. A class without a
    // race row has no switch to ask and stays.
    const int Row = FirstRowOfClass(Group.ClassName);
    if (Row != 0 && !RaceData->IncludeInDPS.GetValue(Row)) {
        LogText(UpdateLog, QStringLiteral("Class skipped: ") + Group.ClassName);
        AddStatusBarMessage(QStringLiteral("Class skipped in point score: ") + TrimText(RaceData->Name.GetValue(Row)),
                            QStringLiteral("H"));
        return false;
    }
    return true;
}

QList<TDpsGroup> TDpsRun::MergedGroups()
{
    FRowHandled = QList<bool>(RaceData->Name.GetLength() + 1, false);
    FOtherHandled = QList<bool>(OtherClassNames->GetLength() + 1, false);
    const bool Reading = ReadsMeetingPoints(FMode) && !FExcluded;
    QList<TDpsGroup> Result;
    const auto ZeroNewColumns = [&](TDpsGroup& Group) {
        if (ZeroesNewColumns(FMode))
            for (TDpsDriver& Driver : Group.Drivers)
                for (int Column = FCounts.First; Column <= FCounts.Last; ++Column)
                    SetPoints(Driver, Column, 0);
    };
    // Works on a copy of each old group, in file order. The zeros go in before the points, so a
    // driver without a line for this meeting ends with 0 in its columns. Sorting comes last
    // because the totals need all the points.
    for (TDpsGroup Group : FOld.Groups) {
        if (FMode == QChar(DPS_MERGE))
            MergeDrivers(Group);
        ZeroNewColumns(Group);
        if (Reading)
            if (const int Found = FindLineOf(Group.ClassName); Found >= 0)
                ApplyLines(Group, Found);
        if (KeepGroup(Group)) {
            DpsSortGroup(Group, FCounts.Last, FCounts.Counted);
            Result << Group;
        }
    }
    // Comes to an end because ApplyLines marks the class found as handled, even when KeepGroup
    // then turns the group away.
    while (Reading) {
        const int Found = FindNewClassLine();
        if (Found < 0)
            break;
        TDpsGroup Group;
        Group.ClassName = TrimText(FLines[Found].ClassName);
        LogText(UpdateLog, QStringLiteral("New Class: ") + Group.ClassName);
        ApplyLines(Group, Found);
        if (KeepGroup(Group)) {
            DpsSortGroup(Group, FCounts.Last, FCounts.Counted);
            Result << Group;
        }
    }
    return Result;
}

QStringList TDpsRun::NewFileLines(const QList<TDpsGroup>& Groups) const
{
    QStringList Lines;
    // The layout must match what ParseDpsFile reads: the count line, that many meeting lines, an
    // empty line, then the groups.
    Lines << DpsMeetingsLine(FCounts.Last, P.DPSMeetings.GetValue(FNumber), FCounts.Dropped, P.DpsPSMth.GetValue(FNumber));
    Lines << FOld.MeetingLines;
    if (FMode == QChar(DPS_CREATE))
        return Lines;
    Lines << QString();
    const bool Renaming = FMode == QChar(DPS_RENAME);
    // For a rename the merge text is the new name and the second text the old one. It applies to
    // each group, so the driver is renamed in all his classes.
    for (const TDpsGroup& Group : Groups)
        Lines << DpsGroupLines(Group, FCounts.Last, Renaming ? FMergeText : QString(), Renaming ? FSecondText : QString());
    return Lines;
}

bool TDpsRun::WriteNewFile(uint16_t OutputNumber, const QStringList& Lines)
{
    const QString FileName = DriverPointScoreFileName(OutputNumber);
    const QString Title = FDescription.toUpper() + QStringLiteral(" SUMMARY");
    try {
        SafeWriteTextFile(
            FileName,
            [&](TTextFile& File) {
                // The heading must come out as long as DriverPointScoresHeadingLines, as the
                // parser finds the count line by its position.
                PrintHeading(&File, QStringLiteral("D"), FNumber, Title);
                for (const QString& Line : Lines)
                    File.WriteLine(Line);
            },
            [OutputNumber] { SaveRollbackFile(QChar(ROLLBACK_POINT_SCORE), OutputNumber); });
    } catch (const EInOutError& Failure) {
        Error(QStringLiteral("Error opening new file for ") + FDescription + LineBreak + Failure.Message());
        return false;
    }
    // Reached only when the file was written; after a failed write nothing is copied here to the
    // log or the backup area.
    LoggingCopyToLogFile(FileName);
    CopyFileToBackupDataArea(QChar(ROLLBACK_POINT_SCORE), NumberToFileCode(OutputNumber));
    return true;
}

void TDpsRun::PrintTable(const QList<TDpsGroup>& Groups)
{
    // The job exists here, as DpsUpdate starts no print without one.
    TPrintSystem& Job = *FJob;
    const auto Print = [&Job](int Position, QChar Font, const QString& Text = QString()) {
        Job.Print(Position, Font, Text, false, PRINT_TRANSLATE_TEXT);
    };
    const QChar D = QLatin1Char('D');
    const QChar I = QLatin1Char('I');
    Print(PRINT_CONTINUE, I, DpsDescriptions ? DpsDescriptions->GetValue(FNumber) : QString());
    Print(PRINT_NEW_LINE, D);
    Print(PRINT_CONTINUE, D,
          DpsMeetingsLine(FCounts.Last, P.DPSMeetings.GetValue(FNumber), FCounts.Dropped, P.DpsPSMth.GetValue(FNumber)));
    Print(PRINT_NEW_LINE, D);
    for (const QString& Line : FOld.MeetingLines) {
        Print(PRINT_CONTINUE, D, Line);
        Print(PRINT_NEW_LINE, D);
    }
    Print(PRINT_NEW_LINE, D);
    Print(PRINT_NEW_LINE, D);
    Print(PRINT_TABLE_START, D);
    for (const TDpsGroup& Group : Groups)
        PrintGroup(Group);
    Print(PRINT_TABLE_END, D);
}

void TDpsRun::PrintGroup(const TDpsGroup& Group)
{
    TPrintSystem& Job = *FJob;
    const auto Print = [&Job](int Position, QChar Font, const QString& Text = QString()) {
        Job.Print(Position, Font, Text, false, PRINT_TRANSLATE_TEXT);
    };
    // A column that would pass the right margin goes on under the first meeting column, and the
    // columns after it follow from there.
    const auto PrintWrapped = [&Job, &Print](int& Position, QChar Font, const QString& Text) {
        Job.CheckForLineWrap(Position, Text);
        Print(Position, Font, Text);
    };
    // Four characters wide like ColumnStep, so the figures line up on the right: 12 becomes two
    // blanks and "12".
    const auto Number = [](int32_t Value) { return QString::asprintf("%4d", Value); };
    const QChar D = QLatin1Char('D');
    const QChar I = QLatin1Char('I');
    constexpr int NameColumn = 5, ClubColumn = 25, MeetingColumns = 28, ColumnStep = 4;
    const int Last = FCounts.Last;
    Print(PRINT_CONTINUE, I, Group.ClassName);
    Print(PRINT_NEW_LINE, D);
    Print(PRINT_TABLE_ROW, D);
    Print(1, I, QStringLiteral("Pos"));
    Print(PRINT_TABLE_CELL, I);
    Print(NameColumn, I, QStringLiteral("Name"));
    Print(PRINT_TABLE_CELL, I);
    // The second cell is for the club column, which has no title; without it the titles would
    // stand one cell off the driver rows.
    Print(PRINT_TABLE_CELL, I);
    // Wrapped columns go on at 28 + 4 = 32, the place of the first meeting. With three meetings
    // the columns stand at 32, 36 and 40 and the total at 44.
    Job.SetIndentNewLine(MeetingColumns + ColumnStep);
    int Position = MeetingColumns;
    for (int Column = 1; Column <= Last; ++Column) {
        Position += ColumnStep;
        PrintWrapped(Position, I, Number(Column));
        Print(PRINT_TABLE_CELL, I);
    }
    Position += ColumnStep;
    PrintWrapped(Position, I, QStringLiteral("Tot"));
    Print(PRINT_TABLE_CELL, I);
    Print(PRINT_NEW_LINE, D);
    Print(PRINT_TABLE_ROW, D);
    int Place = 0;
    for (const TDpsDriver& Driver : Group.Drivers) {
        // DpsSortGroup put the highest totals first, so the first 0 ends the drivers to be shown.
        if (Driver.Total == 0)
            break;
        // Places are simply counted on: drivers with equal totals get different places, in the
        // order the sort left them.
        ++Place;
        Print(1, I, QString::number(Place) + GetOrdinalSuffix(Place));
        Print(PRINT_TABLE_CELL, I);
        Print(NameColumn, D, Driver.Name);
        Print(PRINT_TABLE_CELL, D);
        Print(ClubColumn, D, Driver.Club);
        Print(PRINT_TABLE_CELL, D);
        // Starts again for each driver, as the row before has moved Position and may have wrapped
        // it.
        Position = MeetingColumns;
        for (int Column = 1; Column <= Last; ++Column) {
            Position += ColumnStep;
            const std::optional<int32_t> Value = Driver.Points.value(Column - 1);
            QString Text = Value ? Number(*Value) : QLatin1Char(' ') + DpsNoValueText;
            if (!Driver.Counted.value(Column - 1, true))
                Text += DpsNotCountedMark;
            PrintWrapped(Position, D, Text);
            Print(PRINT_TABLE_CELL, D);
        }
        Position += ColumnStep;
        PrintWrapped(Position, I, Number(Driver.Total));
        Print(PRINT_NEW_LINE, D);
        Print(PRINT_PAGE_BREAK_HINT, D);
        Print(PRINT_TABLE_ROW, D);
    }
    Job.SetIndentNewLine(-1);
    Print(PRINT_PAGE_BREAK_HINT, D);
    Print(PRINT_NEW_LINE, D);
}

} // namespace

QString PointScoreMethodText(QChar Method)
{
    for (const TDescriptions& Item : PointScoreMethodDescriptions)
        if (Item.Key == Method)
            return Item.Description;
    // A letter without an entry shows as question marks in the count line.
    return QStringLiteral("???????");
}

int TDpsFile::ExcludedLines() const
{
    // The mark is the fourth item, behind number, date and description, where WorkOutCounts puts
    // it.
    return int(std::count_if(MeetingLines.begin(), MeetingLines.end(), [](const QString& Line) {
        return TrimText(CommaTextSplit(Line).value(3)) == DpsExcludedMark;
    }));
}

std::optional<int> DpsIncludedFromLine(const QString& Line)
{
    // "Meetings included : " is 20 characters long, so the rest begins with the count: of "12
    // Total meetings: 20" the digits end after 12.
    const QString Rest = TrimText(Line.mid(IncludedTextLength));
    qsizetype Digits = 0;
    // isDigit also accepts the digits of other scripts; the test for below 128 shuts them out.
    while (Digits < Rest.size() && Rest[Digits].isDigit() && Rest[Digits].unicode() < 128)
        ++Digits;
    // Nine digits always fit an int, ten may not.
    if (Digits == 0 || Digits > 9)
        return std::nullopt;
    return Rest.left(Digits).toInt();
}

TDpsDriver ParseDpsDriverLine(const QString& Line, int Columns)
{
    const QStringList Items = CommaTextSplit(Line);
    // With 5 columns a line of 6 items still passes: position, name, club and three points,
    // leaving columns 4 and 5 without a value.
    if (Items.size() < Columns + 1 || Items.size() < 2)
        throw EDpsRecord(Line);
    TDpsDriver Driver;
    Driver.Name = Items[1];
    Driver.Club = Items.value(2);
    Driver.Points = PointsItems(Items, DriverLeadItems, Columns, Line);
    return Driver;
}

TDpsFile ParseDpsFile(const QStringList& Lines)
{
    TDpsFile File;
    // The counts and columns below are read by the file's layout: a damaged version is not guessed at.
    if (JudgeFileVersion(HeadingLineVersion(Lines.value(0))) == TFileVersionVerdict::Damaged)
        throw EDpsRecord(Lines.value(0));
    File.Heading = Lines.mid(0, DriverPointScoresHeadingLines);
    const QString CountsLine = Lines.value(DriverPointScoresHeadingLines);
    const std::optional<int> Included = DpsIncludedFromLine(CountsLine);
    if (!Included)
        throw EDpsRecord(CountsLine);
    File.Included = *Included;
    int Next = DriverPointScoresHeadingLines + 1;
    // Past the end of the file value() gives empty lines, so missing meeting lines raise no error
    // here.
    for (int k = 0; k < File.Included; ++k)
        File.MeetingLines << Lines.value(Next++);
    ++Next;  // the empty line after the meetings
    const QString EndOfSection = GetEndOfSectionMarker();
    while (Next < Lines.size()) {
        const QString ClassLine = Lines[Next++];
        if (TrimText(ClassLine).isEmpty())
            break;
        TDpsGroup Group;
        Group.ClassName = ClassLine;
        // The end of the file closes the last group just as the marker does.
        while (Next < Lines.size()) {
            const QString Line = Lines[Next++];
            if (TrimText(Line) == EndOfSection)
                break;
            Group.Drivers << ParseDpsDriverLine(Line, File.Included);
        }
        File.Groups << Group;
    }
    return File;
}

QList<TDpsPointsLine> ParseMeetingPoints(const QStringList& Lines)
{
    QList<TDpsPointsLine> Result;
    for (const QString& Line : Lines) {
        if (TrimText(Line).isEmpty())
            continue;
        const QStringList Items = CommaTextSplit(Line);
        // One bad line refuses the whole file, so no class gets only part of its points. Items
        // after the third are ignored.
        if (Items.size() < 3 || !IsWholeNumberText(TrimText(Items[2])))
            throw EDpsRecord(Line);
        Result << TDpsPointsLine{Items[0], Items[1], TrimText(Items[2]).toInt()};
    }
    return Result;
}

TDpsCounts DpsCounts(bool AddsMeeting, int Included, int ExcludedLines, int Meetings, int Drop, int Weight,
                     bool Running, bool DropFromStart)
{
    TDpsCounts Counts;
    Counts.Included = Included;
    // With 5 meetings included, a weight of 2 gives First 6 and Last 7.
    if (AddsMeeting) {
        Counts.First = Included + 1;
        Counts.Last = Counts.First + Weight - 1;
    } else {
        Counts.First = Counts.Last = Included;
    }
    // The running window does not grow past Meetings: with 10 meetings and a weight of 2, columns
    // 11 and 12 become 9 and 10, the ones ShiftColumns makes room for.
    if (Running && Counts.Last > Meetings) {
        Counts.First = Meetings - Weight + 1;
        Counts.Last = Meetings;
    }
    Counts.Dropped = Drop + ExcludedLines;
    // Nothing is dropped until the limit is reached: of 10 meetings with 2 dropped at most 8
    // count, so after 5 meetings all 5 still do.
    Counts.Counted = std::min(Meetings - Counts.Dropped, Counts.Last);
    // Dropping from the start counts 5 - 2 = 3 of those 5 at once. While there are no more columns
    // than drops the count above stands, or no result would be left to count.
    if (DropFromStart && Counts.Last > Counts.Dropped)
        Counts.Counted = Counts.Last - Counts.Dropped;
    return Counts;
}

QString DpsMeetingsLine(int Included, int Meetings, int Dropped, QChar Method)
{
    // The text before the count must keep its 20 characters, as DpsIncludedFromLine skips exactly
    // that many.
    return QStringLiteral("Meetings included : ") + QString::number(Included) + QStringLiteral("    Total meetings: ")
           + QString::number(Meetings) + QStringLiteral("    Dropped meetings: ") + QString::number(Dropped)
           + QStringLiteral("    Method: ") + PointScoreMethodText(Method);
}

void DpsTotalDriver(TDpsDriver& Driver, int Last, int Counted)
{
    // Order holds column numbers, best value first. Columns 12, 7, none, 9 with Counted 3 give the
    // order 1, 4, 2, 3 and the total 28, and column 3 is left uncounted. Of equal values the
    // stable sort puts the earlier column first.
    QList<int> Order(Last);
    std::iota(Order.begin(), Order.end(), 1);
    std::stable_sort(Order.begin(), Order.end(),
                     [&Driver](int A, int B) { return ValueOf(Driver, A) > ValueOf(Driver, B); });
    Driver.Counted = QList<bool>(Last, false);
    Driver.Total = 0;
    for (int Place = 0; Place < Last && Place < Counted; ++Place) {
        Driver.Counted[Order[Place] - 1] = true;
        Driver.Total += ValueOf(Driver, Order[Place]);
    }
}

void DpsSortGroup(TDpsGroup& Group, int Last, int Counted)
{
    // The totals must be set before the sort reads them. Drivers with equal totals keep their
    // order: that of the old file, then newcomers as their lines came.
    for (TDpsDriver& Driver : Group.Drivers)
        DpsTotalDriver(Driver, Last, Counted);
    std::stable_sort(Group.Drivers.begin(), Group.Drivers.end(),
                     [](const TDpsDriver& A, const TDpsDriver& B) { return A.Total > B.Total; });
}

QStringList DpsGroupLines(const TDpsGroup& Group, int Last, const QString& NewName, const QString& OldName)
{
    QStringList Lines{Group.ClassName};
    int Place = 0;
    for (const TDpsDriver& Driver : Group.Drivers) {
        // Drivers from the first total of 0 on are left out of the file. One who scores at a later
        // meeting comes in again as a new driver, with 0 in the earlier columns.
        if (Driver.Total == 0)
            break;
        QStringList Items{QString::number(++Place)};
        Items << (!OldName.isEmpty() && SameText(Driver.Name, OldName) ? NewName : Driver.Name);
        // The club is written empty but must keep its place, as the points are read from the
        // fourth item on.
        Items << QString();
        for (int Column = 1; Column <= Last; ++Column) {
            const std::optional<int32_t> Value = Driver.Points.value(Column - 1);
            Items << (Value ? QString::number(*Value) : DpsNoValueText);
            if (!Driver.Counted.value(Column - 1, true))
                Items << DpsNotCountedMark;
        }
        Items << QString::number(Driver.Total);
        Lines << CommaTextJoin(Items);
    }
    Lines << GetEndOfSectionMarker();
    return Lines;
}

void DpsUpdate(QChar Mode, uint16_t Number, uint16_t OutputNumber, const QString& MergeText, const QString& SecondText,
               TPrintSystem* PrintJob)
{
    const QString Entry = QStringLiteral("DpsUpdate, ") + Mode + QLatin1Char(',') + QString::number(Number)
                          + QLatin1Char(',') + QString::number(OutputNumber);
    LogEnter(Entry);
    ValidateEntriesOtherClass();
    // OutputNumber 0 stands for Number's own file. The run uses the preferences and race data
    // without testing them, so both are checked here.
    if (LivePreferences != nullptr && RaceData != nullptr && (Mode != QChar(DPS_PRINT) || PrintJob != nullptr))
        TDpsRun(Mode, Number, MergeText, SecondText, PrintJob).Run(OutputNumber == 0 ? Number : OutputNumber);
    LogExit(UpdateLog);
}

void DpsCreate(uint16_t Number) { DpsUpdate(QChar(DPS_CREATE), Number, 0, QString(), QString()); }

void DpsUpdateAll(QChar Mode, uint16_t OutputNumber, TPrintSystem* PrintJob)
{
    LogEnter(QStringLiteral("DpsUpdateAll"));
    if (LivePreferences != nullptr) {
        TPreferences& P = *LivePreferences;
        for (int n = 1; n <= P.SelectedDriverPScore.GetLength(); ++n) {
            // A missing file is passed over quietly here, whereas DpsUpdate would show an error
            // and switch the point score off.
            if (!P.SelectedDriverPScore.GetValue(n) || !QFileInfo::exists(DriverPointScoreFileName(uint16_t(n))))
                continue;
            // The meeting's points stand under their name only after a completed summary pass.
            if (WriteSummary(QLatin1Char('F'), n, P.OtherClassesUseInDPS))
                DpsUpdate(Mode, uint16_t(n), OutputNumber, QString(), QString(), PrintJob);
        }
    }
    LogExit(QStringLiteral("DpsUpdateAll"));
}
