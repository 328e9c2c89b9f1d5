/*
 * Checks the loaded meeting and warns of drivers who have not paid, low disk space, races without
 * drivers, drivers in slots with a blank car flag, and result files that cover the same race. Each
 * check stands alone and returns at once when no meeting is loaded. The findings go out in
 * different ways: one dialog notice, status bar messages, or an error popup for a clash. All
 * checks but the one for unpaid drivers have a global switch of their own.
 */
#include "progression/PreRaceChecks.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/ShellServices.h"
#include "platform/DiskSpace.h"
#include "progression/ClassGroups.h"
#include "progression/RaceResultFile.h"

#include <QDir>
#include <QLocale>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

// Each switch is read at the start of its check, so turning it off skips the whole search and not
// just the message.
bool WarnLowDiskSpace = true;
bool WarnBlankFlagDrivers = true;
bool WarnEmptyRaces = true;
bool WarnDuplicateResultFiles = true;

namespace {

constexpr uint16_t MessageUnpaidDriver = 34;
constexpr uint16_t MessageLowDiskSpace = 52;
constexpr uint16_t MessageBlankFlagDriver = 53;
// A fee of less than this either way counts as not paid.
constexpr double PaidFeeThreshold = 0.01;

const QString CRLF = QStringLiteral("\r\n");

// Logs entry and exit of one check around its body.
class TCheckLog {
public:
    // Entry is logged on construction and exit on destruction, so a check that returns early still
    // logs its end. The object needs a name in the check; an unnamed one would log the exit at
    // once.
    explicit TCheckLog(const QString& Name) : FName(Name) { LogEnter(FName); }
    ~TCheckLog() { LogExit(FName); }

private:
    QString FName;
};

int PreRaceChecksCarsInRace() { return LivePreferences->MaximumCarsInRace; }

// A name made of blanks only counts as no driver.
bool HasDriver(int Row, int Slot) { return !TrimText(RaceEntries->Name.GetValue(Row, Slot)).isEmpty(); }

// A meeting where no entry carries a fee charges none, so a zero fee there is not a debt.
bool PreRaceChecksFeesCharged()
{
    // Searches the whole meeting and stops at the first named driver with a fee. The absolute
    // value lets a negative fee count too, and fees in slots without a name are ignored.
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
        for (int Slot = 1; Slot <= PreRaceChecksCarsInRace(); ++Slot)
            if (HasDriver(Row, Slot) && std::fabs(RaceEntries->EntryFees.GetValue(Row, Slot)) >= PaidFeeThreshold)
                return true;
    return false;
}

bool RowHasDriver(int Row)
{
    for (int Slot = 1; Slot <= PreRaceChecksCarsInRace(); ++Slot) {
        if (HasDriver(Row, Slot))
            return true;
    }
    return false;
}

} // namespace

// Looks only at the current race, but needs the whole meeting to tell whether a zero fee means
// anything.
void ChkUnpaidDrs()
{
    const TCheckLog Log(QStringLiteral("ChkUnpaidDrs"));
    if (!MeetingDataLoaded)
        return;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    // An enduro in the first row is left out of this check.
    if (Row == 1 && RaceData->Method.GetValue(1) == QChar(RACE_METHOD_ENDURO))
        return;
    // Worked out once before the loop, since it may go through every entry of the meeting.
    const bool Charged = PreRaceChecksFeesCharged();
    QStringList Unpaid;
    for (int Slot = 1; Slot <= PreRaceChecksCarsInRace(); ++Slot) {
        if (!HasDriver(Row, Slot))
            continue;
        // With AutoCalcUse on, drivers whose ID2 equals the exempt value are not asked for a fee.
        if (LivePreferences->AutoCalcUse && RaceEntries->ID2.GetValue(Row, Slot) == LivePreferences->AutoCalcExempt)
            continue;
        const bool NothingPaid = std::fabs(RaceEntries->EntryFees.GetValue(Row, Slot)) < PaidFeeThreshold;
        // A driver marked as owing is always listed. A fee of 0.00 or 0.005 lists a driver only if
        // somebody in the meeting has a fee of at least 0.01; in a meeting without fees it does
        // not.
        if (RaceEntries->EntryFeeOwed.GetValue(Row, Slot) || (Charged && NothingPaid))
            Unpaid << TrimText(RaceEntries->Name.GetValue(Row, Slot));
    }
    // One notice for the race, however many drivers it names.
    if (!Unpaid.isEmpty())
        ShowMeetingNoticeAsDialog(MessageUnpaidDriver, Unpaid.join(QStringLiteral(", ")));
}

void ChkDisk()
{
    const TCheckLog Log(QStringLiteral("ChkDisk"));
    if (!MeetingDataLoaded || !WarnLowDiskSpace)
        return;
    // The meeting folder stands for the drive that the space is counted on.
    const int64_t Free = FreeDiskSpace(SaveDirectory);
    // Free space exactly at the limit gives no warning.
    if (Free < LowDiskSpaceBytes)
        ShowMeetingNoticeAsDialog(MessageLowDiskSpace, QLatin1Char(' ') + QLocale().toString(qint64(Free))
                                               + QStringLiteral(" bytes available on Drive :") + SaveDirectory);
}

// Needs two passes: the first counts the races and finds out whether the meeting has drivers at
// all, the second reports the empty ones.
void ChkEmpty()
{
    const TCheckLog Log(QStringLiteral("ChkEmpty"));
    if (!MeetingDataLoaded || !WarnEmptyRaces)
        return;
    int Rows = 0;
    bool AnyDriver = false;
    // The first blank class name ends the list of races: with names in rows 1 to 3 and none in row
    // 4, Rows ends as 3.
    while (!RaceData->Name.GetValue(Rows + 1).isEmpty()) {
        ++Rows;
        AnyDriver = AnyDriver || RowHasDriver(Rows);
    }
    // While no drivers are entered at all, every race would be reported, so nothing is said.
    if (!AnyDriver)
        return;
    const int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
    for (int Row = 1; Row <= Rows; ++Row) {
        // Controlled practice may be without drivers and is not reported.
        if (RaceData->ControlPractice.GetValue(Row) || RowHasDriver(Row))
            continue;
        const QString Name = RaceData->Name.GetValue(Row);
        // Goes to the status bar, one message for each empty race, and so does not hold up the
        // user with a dialog.
        AddStatusBarMessage(QStringLiteral("Empty Race! - ") + Name + QStringLiteral("  group ")
                                + ConvertGroup(Name, RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row), Round,
                                               RaceData->SuperPole.GetValue(Row), true),
                            QStringLiteral("H"));
    }
}

// Goes slot by slot, because the flag belongs to the slot and not to the entry: one blank flag
// affects the drivers of that slot in all races.
void ChkNA()
{
    const TCheckLog Log(QStringLiteral("ChkNA"));
    if (!MeetingDataLoaded || !WarnBlankFlagDrivers)
        return;
    const QString Driver = LivePreferences->DescriptionDriver;
    const QString Advice = CRLF + QStringLiteral("(The various sort options on the ") + Driver
                         + QStringLiteral("s Setup screen will \"skip\" these N/A transponders - or else, ")
                         + QStringLiteral("change the blank flag to a non-blank and move ") + Driver.toLower()
                         + QStringLiteral("s manually)");
    const int LastRow = RaceData->Name.GetLength();
    QStringList Found;
    for (int Slot = 1; Slot <= PreRaceChecksCarsInRace(); ++Slot) {
        if (!LivePreferences->CarFlag.GetValue(Slot).isEmpty())
            continue;
        for (int Row = 1; Row <= LastRow; ++Row) {
            if (!RaceEntries->Name.GetValue(Row, Slot).isEmpty()) {
                Found << LivePreferences->DescriptionMeetingRace + QStringLiteral(" :") + RaceData->Name.GetValue(Row)
                             + QStringLiteral(" Group:") + RaceData->Group.GetValue(Row) + QStringLiteral(" Driver:")
                             + RaceEntries->Name.GetValue(Row, Slot);
            }
            // The first row without a class name ends the search for this slot; the test comes
            // after the entry of that row has been looked at.
            if (RaceData->Name.GetValue(Row).isEmpty())
                break;
        }
    }
    // One notice, a line for each driver.
    if (!Found.isEmpty())
        ShowMeetingNoticeAsDialog(MessageBlankFlagDriver, Found.join(CRLF) + Advice);
}

// Adds one element for each result file in the meeting folder. Only a file that fails to read with
// a reason given is left out, after the user has been told.
void GatherCheckDuplicate(std::vector<TDupRaceData>& List)
{
    const QStringList Files = RaceResultFilesIn(SaveDirectory);
    if (Files.isEmpty())
        return;
    // Element 0 is a placeholder, so results start at 1, where the loops of CheckForDuplicateRaces
    // begin. With no files the list stays as it came, and an empty one makes those loops do
    // nothing.
    if (List.empty())
        List.emplace_back();
    for (const QString& File : Files) {
        std::unique_ptr<TResizeRunRace> Race;
        // A file whose header cannot be read is no race: two of them are no pair of duplicates.
        if (QString Why; !ReadRaceResultFile(Race, File, true, true, &Why) && !Why.isEmpty()) {
            TellUnreadableResult(File, Why, UnreadableResultLeftOutText);
            continue;
        }
        // The file code is kept as a number and turned back into a code for the message.
        List.push_back({Race->Name, Race->Group, Race->RndNo, Race->LegNo, FileCodeToNumber(File), Race->Method});
    }
}

void CheckForDuplicateRaces()
{
    const TCheckLog Log(QStringLiteral("CheckForDuplicateRaces"));
    if (!MeetingDataLoaded || !WarnDuplicateResultFiles)
        return;
    std::vector<TDupRaceData> List;
    GatherCheckDuplicate(List);
    // Every file is compared with every other: each class name and group put in capitals once.
    std::vector<std::pair<QString, QChar>> Keys;
    Keys.reserve(List.size());
    // The placeholder gets a key as well, which keeps Keys[i] in step with List[i].
    for (const TDupRaceData& Race : List)
        Keys.emplace_back(TrimUpper(Race.ClassName), Race.Group.toUpper());
    for (size_t i = 1; i < List.size(); ++i) {
        const TDupRaceData& A = List[i];
        for (size_t j = 1; j < List.size(); ++j) {
            const TDupRaceData& B = List[j];
            // Round and leg are compared before the texts, which rules out most pairs cheaply.
            // Since the keys are in capitals, group "a" and group "A" of one class count as the
            // same.
            if (i == j || A.Round != B.Round || A.LegNo != B.LegNo || Keys[i] != Keys[j])
                continue;
            // A heat in round 3 gives " Round:3" and the second leg of a final gives " Final
            // Leg:2"; for a first leg nothing is added.
            const QString Where = A.Round > NumberOfHeatRounds
                                      ? (A.LegNo > 1 ? QStringLiteral(" Final Leg:") + QString::number(A.LegNo) : QString())
                                      : QStringLiteral(" Round:") + QString::number(A.Round);
            PopupError(QStringLiteral("ERROR! Duplicates found - files for the same class, same group, same round).")
                       + CRLF + QStringLiteral("Class:") + A.ClassName + QStringLiteral(" Group:")
                       + ConvertGroup(A.ClassName, A.Group, A.Method, A.Round, false, false) + Where
                       + QStringLiteral(" Files:") + NumberToFileCode(A.FileNo) + QStringLiteral(" and ")
                       + NumberToFileCode(B.FileNo) + CRLF + QStringLiteral("Duplicate race results are usually caused by ")
                       + QStringLiteral("NOT creating a new folder for EACH meeting.") + CRLF
                       + QStringLiteral("Sorts will not be able to work correctly if you ")
                       + QStringLiteral("have duplicates - incorrect races should be deleted ")
                       + QStringLiteral("using \"Adjust Race Results\" from the \"Run a Meeting\" menu"));
        }
    }
}
