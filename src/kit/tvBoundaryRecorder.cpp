/*
 * Passes each boundary call to whatever recorder the seam holds and, for tests, keeps the calls in
 * a locked list. Routines, Count and Arguments work on the copy that Calls returns, so FLock is
 * held only while the list is copied or changed.
 */
#include "kit/tvBoundaryRecorder.h"

TSeam<TBoundaryRecorder> BoundaryRecorder;

bool RecordBoundaryCallTexts(const QString& Routine, const QStringList& Arguments)
{
    // The same local copy is tested and called, so a recorder removed in between cannot leave an
    // empty function to call.
    const TBoundaryRecorder Recorder = BoundaryRecorder.Get();
    if (!Recorder)
        return false;
    Recorder({Routine, Arguments});
    return true;
}

TRecordedCalls::TRecordedCalls() : FInstalled(BoundaryRecorder, [this](const TBoundaryCall& Call) { Record(Call); }) {}

void TRecordedCalls::Record(const TBoundaryCall& Call)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FCalls.append(Call);
}

QList<TBoundaryCall> TRecordedCalls::Calls() const
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FCalls;
}

QStringList TRecordedCalls::Routines() const
{
    QStringList Names;
    for (const TBoundaryCall& Call : Calls())
        Names.append(Call.Routine);
    return Names;
}

int TRecordedCalls::Count(const QString& Routine) const { return int(Routines().count(Routine)); }

QList<QStringList> TRecordedCalls::Arguments(const QString& Routine) const
{
    QList<QStringList> Result;
    for (const TBoundaryCall& Call : Calls()) {
        if (Call.Routine == Routine)
            Result.append(Call.Arguments);
    }
    return Result;
}

void TRecordedCalls::Clear()
{
    std::lock_guard<std::mutex> Guard(FLock);
    FCalls.clear();
}
