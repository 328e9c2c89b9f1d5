/*
 * Undoes a round in two stages that share one TRoundCancelPlan. PlanRoundCancel reads the result
 * files and rollback copies and gathers file names, a time and the question's text;
 * CarryOutRoundCancel works from that plan, setting results aside, rewriting the entries file and
 * moving OverallRaceNumber. CancelCurrentRound joins them: it picks the round, plans, stops on a
 * refusal or anything but OK, then carries out, reports and refreshes the windows. The entries
 * file must be rewritten before LoadEntries reads it.
 */
#include "progression/RoundCancel.h"
#include "kit/tvTextFile.h"

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "kit/tvWaitBox.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "model/RunRaceTables.h"
#include "progression/ClassGroups.h"
#include "progression/CommandGuard.h"
#include "progression/JumpToRace.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"
#include "progression/RequestDialogs.h"
#include "progression/RoundCancelForm.h"
#include "setup/MeetingSetupServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

const QString RoundCancelUnit = QStringLiteral("CancelCurrentRound");
const QString RoundCancelCrLf = QStringLiteral("\r\n");
// GetRound's answer when the operator cancelled.
constexpr int RoundCancelled = 255;
// The message whose text the report begins with.
constexpr uint16_t RacesDeletedMessage = 9;

// RacePointer turns the overall race number into a race row first, because Method is kept per row
// while RoundNo is kept per overall race.
QChar MethodAt(int OverallRace)
{
    return RaceData->Method.GetValue(OverallRaces->RacePointer.GetValue(OverallRace));
}

} // namespace

int FirstRaceAfterRound(int Round)
{
    // A RacePointer of 0 marks the end of the schedule. With rounds 1, 1, 2, 2, 3 for races 1 to
    // 5, Round 2 gives race 5, and Round 3 runs to the end and gives 1.
    for (int i = 1; OverallRaces->RacePointer.GetValue(i) != 0; ++i)
        if (OverallRaces->RoundNo.GetValue(i) > Round)
            return i;
    return 1;
}

// Question is built up along the way and may be incomplete when Refusal is set, so a caller must
// test Refusal before showing or carrying out the plan. OverallRaceNumber must name a race, as its
// method is used to word the round.
TRoundCancelPlan PlanRoundCancel(int Round, QStringList* Unreadable)
{
    TRoundCancelPlan Plan;
    Plan.Round = Round;
    const QStringList Names = RaceResultFilesIn(SaveDirectory);
    if (Names.isEmpty()) {
        Plan.Refusal = QStringLiteral("No race results found in meeting!");
        return Plan;
    }
    Plan.Question = QStringLiteral("This command will cancel the current round in Tarvex. (Round: ")
                    + GetRoundDescription(Round, MethodAt(OverallRaceNumber)) + QStringLiteral(")") + RoundCancelCrLf + RoundCancelCrLf
                    + QStringLiteral("This is done by deleting all the race results from the current round, "
                                     "rolling back entries to prior to the start of the round, sorting "
                                     "drivers (if they would have been due to be sorted in this round), "
                                     "then finally setting the next race to be run to the first race "
                                     "in the next round.")
                    + RoundCancelCrLf + RoundCancelCrLf + QStringLiteral("The following races will be deleted:") + RoundCancelCrLf;
    // Lowered below to the earliest readable start among the round's results. When none gives a
    // start it stays at the present time, and the newest copy older than that is chosen.
    QDateTime EarliestStart = NowDateTime();
    for (const QString& Name : Names) {
        const QString& FullName = Name;
        std::unique_ptr<TResizeRunRace> Race;
        if (!LoadRaceResult(Race, FullName, false, false)) {
            LogText(RoundCancelUnit, QStringLiteral("unreadable: ") + FullName);
            // Unreadable is optional; without it the bad file appears only in the log.
            if (Unreadable)
                *Unreadable << QFileInfo(Name).fileName();
            continue;
        }
        // The round is known only from a file's contents, so each result in the folder is loaded
        // and those of other rounds are passed over here.
        if (Race->RndNo != Round)
            continue;
        // A start time that does not read is no start, so it cannot hide every copy.
        const QDateTime Start = TextToDateTime(Race->Time);
        if (Start > ZeroDateTime() && Start < EarliestStart)
            EarliestStart = Start;
        Plan.Question += QStringLiteral("  ") + Race->Name.trimmed() + QLatin1Char(' ')
                         + ConvertGroup(Race->Name, Race->Group, Race->Method, Race->RndNo, Race->SuperPole, false)
                         + QLatin1Char(' ') + GetRoundDescription(Race->RndNo, Race->Method) + QStringLiteral(" (#")
                         + QString::number(FileCodeToNumber(Name)) + QStringLiteral(")") + RoundCancelCrLf;
        Plan.ResultFiles << FullName;
    }
    bool AnyCopy = false;
    // Copies are looked up by number, and a missing number is skipped rather than ending the
    // search, so gaps do no harm.
    for (uint16_t Copy = 1; Copy <= RollbackLimit(QChar(ROLLBACK_ENTRIES)); ++Copy) {
        const QString CopyName = RollbackCopyFile(QChar(ROLLBACK_ENTRIES), 0, Copy);
        const QFileInfo Info(CopyName);
        if (!Info.isFile())
            continue;
        // Noted before the time is compared, so the refusals below can tell "no copies at all"
        // from "copies, but all too recent".
        AnyCopy = true;
        const QDateTime Time = Info.lastModified();
        // Picks the newest copy strictly older than the first start. With a start at 09:40 and
        // copies from 09:10, 09:35 and 09:50, the 09:35 one wins. The isEmpty test lets the first
        // suitable copy in while RollbackTime is still unset.
        if (Time < EarliestStart && (Plan.RollbackCopy.isEmpty() || Time > Plan.RollbackTime)) {
            Plan.RollbackCopy = CopyName;
            Plan.RollbackTime = Time;
        }
    }
    if (!AnyCopy)
        Plan.Refusal = QStringLiteral("No entry files found to roll back to");
    else if (Plan.RollbackCopy.isEmpty())
        Plan.Refusal = QStringLiteral("No suitable entry files found to roll back to");
    else
        Plan.Question += RoundCancelCrLf + QStringLiteral("Entries will be rolled back to: ")
                         + FormatDateTimeCode(QLatin1Char('D'), Plan.RollbackTime);
    return Plan;
}

// Expects a plan whose Refusal is empty. The results are set aside first; if the copy then cannot
// be read or the entries cannot be written, the function returns early with OverallRaceNumber
// unchanged and a report listing only the files renamed so far.
QString CarryOutRoundCancel(const TRoundCancelPlan& Plan)
{
    QString Report = QStringLiteral("The following races were deleted:") + RoundCancelCrLf;
    for (const QString& FullName : Plan.ResultFiles) {
        QString Error;
        // An empty answer means the rename failed, with the reason in Error. The operator is told
        // and the loop goes on, so one stuck file does not hold up the others, and it is left out
        // of the report.
        if (!SetResultFileAside(FullName, &Error).isEmpty())
            Report += QStringLiteral("  ") + QFileInfo(FullName).fileName() + RoundCancelCrLf;
        else
            PopupError(QStringLiteral("Error renaming results file to backup: ") + FullName + QStringLiteral(" - ") + Error);
    }
    // The chosen copy is read before the current entries are kept as a copy, which may take the
    // chosen one's number when every number is in use.
    const TBoundedFile Copy = ReadFileOfKind(Plan.RollbackCopy, TFileKind::Entries);
    // Present separates a copy that is gone from one that exists but was refused; only the latter
    // has a reason to add to the message.
    if (!Copy.Read) {
        PopupError(QStringLiteral("Unable to read the entries file to roll back to: ") + Plan.RollbackCopy
                   + (Copy.Present ? QStringLiteral("\r\n") + Copy.Refused : QString()));
        return Report;
    }
    const QByteArray& Restored = Copy.Bytes;
    // The entries as they stand become a rollback copy before they are overwritten. The name is
    // kept because it decides below whether the restored copy may be removed.
    const QString Kept = SaveRollbackFile(QChar(ROLLBACK_ENTRIES), 0);
    const QString EntriesFile = EntriesFileName(SaveDirectory);
    try {
        SafeWriteFile(EntriesFile, [&Restored](QIODevice& Device) {
            // A write that stores fewer bytes than asked is raised as an error, so it does not
            // pass for a complete entries file.
            if (Device.write(Restored) != Restored.size())
                throw EInOutError(QStringLiteral("Cannot write the entries"), IO_DISK_WRITE_ERROR);
        });
    } catch (const std::exception& Error) {
        PopupError(QStringLiteral("Unable to roll back the entries: ") + QString::fromLocal8Bit(Error.what()));
        return Report;
    }
    // The restored copy is used up, unless the copy of the current entries now has its name.
    if (QFileInfo(Kept).absoluteFilePath() != QFileInfo(Plan.RollbackCopy).absoluteFilePath())
        QFile::remove(Plan.RollbackCopy);
    Report += QStringLiteral("Entries rolled back to :") + FormatDateTimeCode(QLatin1Char('D'), Plan.RollbackTime) + RoundCancelCrLf;
    // The tables are read again, so the next save keeps what was restored.
    SetupServices().LoadEntries(false, SaveDirectory);
    // When the last round was cancelled no later race exists, so this becomes 1 and the schedule's
    // first race is next.
    OverallRaceNumber = uint16_t(FirstRaceAfterRound(Plan.Round));
    LogTextNumber(RoundCancelUnit, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    Report += QStringLiteral("Next race to be run set to: ") + RaceData->Name.GetValue(Row).trimmed() + QLatin1Char(' ')
              + ConvertOverallGroup(OverallRaceNumber, false) + QLatin1Char(' ')
              + GetRoundDescription(OverallRaces->RoundNo.GetValue(OverallRaceNumber), RaceData->Method.GetValue(Row));
    return Report;
}

void CancelCurrentRound()
{
    LogEnter(RoundCancelUnit);
    if (!CheckCommandRequirement(QLatin1Char('E')) || !CheckCommandRequirement(QLatin1Char('O')))
        return;
    // The current race's round is handed in, but the rest of the command uses the round GetRound
    // answers with.
    const int Round = GetRound(OverallRaces->RoundNo.GetValue(OverallRaceNumber), QStringLiteral("H"), false);
    if (Round == RoundCancelled)
        return;
    TRoundCancelPlan Plan;
    {
        // The wait box lives only in this block, so it is gone before the question is shown; Plan
        // is declared outside to outlast it.
        TWaitBox Wait(QStringLiteral("Gathering information..."));
        if (RaceResultFilesIn(SaveDirectory).isEmpty()) {
            PopupError(QStringLiteral("No race results found in meeting!"));
            return;
        }
        // Overall races count from 1, and the plan looks up the method of the current one, so 0
        // ends the command without a message.
        if (OverallRaceNumber == 0)
            return;
        QStringList Unreadable;
        Plan = PlanRoundCancel(Round, &Unreadable);
        for (const QString& Name : std::as_const(Unreadable))
            PopupError(QStringLiteral("Unable to read race results file: ") + Name);
        if (!Plan.Refusal.isEmpty()) {
            PopupError(Plan.Refusal);
            return;
        }
    }
    const auto Form = std::make_unique<TRoundCancelForm>(Plan.Question);
    // The unique_ptr owns the form; if the form also freed itself on closing, it would be deleted
    // twice.
    Form->SetFreeOnClose(false);
    if (Form->ShowModal() != mrOk)
        return;
    // The cancel runs while this call's arguments are evaluated, so everything is already done
    // when the report appears.
    DisplayDialog(RacesDeletedMessage, CarryOutRoundCancel(Plan));
    // The main window and the next race's windows show the race the cancel set (and the entries
    // it restored), not the one before it.
    RefreshAfterChangeNextRace();
}
