#pragma once
// Cancelling a whole round: its race results are set aside (".BRS"), the entries go back to the
// rollback copy kept before the round's first race started, and the first race of the next round
// becomes the next race. The plan is worked out first, without changing anything, so the
// operator sees what will go; the question is TRoundCancelForm (progression/RoundCancelForm).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

struct TRoundCancelPlan {
    int Round = 0;
    QString Question;          // the whole text of the question, the races listed
    QStringList ResultFiles;   // full paths of the round's result files, in folder order
    QString RollbackCopy;      // the copy the entries go back to
    QDateTime RollbackTime;    // its modification time
    QString Refusal;           // why nothing can be done; empty when the plan stands
};

// The plan for cancelling Round. Refusal holds the error to show when there are no result files,
// no rollback copies, or none older than the round's first start; an unreadable result file is
// named in Unreadable and left out.
TRoundCancelPlan PlanRoundCancel(int Round, QStringList* Unreadable = nullptr);
// Carries the plan out and gives the report. The entries are read again from the restored file,
// so the next save keeps them.
QString CarryOutRoundCancel(const TRoundCancelPlan& Plan);
// The first overall race (from 1) whose round is above Round; 1 when there is none.
int FirstRaceAfterRound(int Round);

// The main window's "Cancel a Round..." command.
void CancelCurrentRound();
