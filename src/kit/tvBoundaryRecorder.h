#pragma once
// Calls that cross from one part of the program into another (a services object's own bodies,
// the meeting load, the after-race tasks, the current standings and the like) hand their call to
// RecordBoundaryCall first, with the routine's name and its arguments as texts. While a
// TRecordedCalls lives (in a test) it keeps the call; what the routine does next is its own: a
// services object's own bodies do nothing more (a neutral answer), the others go on with their
// work. Tests check what crossed the boundary here, never in the log.

#include "kit/tvCommon.h"
#include "kit/tvSeam.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <concepts>
#include <functional>
#include <mutex>

struct TBoundaryCall {
    QString Routine;
    QStringList Arguments;
};

using TBoundaryRecorder = std::function<void(const TBoundaryCall& Call)>;
extern TSeam<TBoundaryRecorder> BoundaryRecorder;

// An argument as the recorder keeps it: a flag as "True" or "False", a number in decimal.
inline QString BoundaryArgument(bool Value) { return BooleanToLogText(Value); }
inline QString BoundaryArgument(QChar Value) { return QString(Value); }
inline QString BoundaryArgument(const QString& Value) { return Value; }
template <std::integral TNumber>
QString BoundaryArgument(TNumber Value)
{
    return QString::number(Value);
}

// True when a recorder took the call. Any thread.
bool RecordBoundaryCallTexts(const QString& Routine, const QStringList& Arguments);
template <typename... TArguments>
bool RecordBoundaryCall(const QString& Routine, const TArguments&... Arguments)
{
    return RecordBoundaryCallTexts(Routine, QStringList{BoundaryArgument(Arguments)...});
}

// Takes every boundary call while it lives (from any thread), then restores what it found.
class TRecordedCalls {
public:
    TRecordedCalls();
    TRecordedCalls(const TRecordedCalls&) = delete;
    TRecordedCalls& operator=(const TRecordedCalls&) = delete;

    QList<TBoundaryCall> Calls() const;
    // The routines called, in order.
    QStringList Routines() const;
    int Count(const QString& Routine) const;
    // The arguments of each call of Routine, in order.
    QList<QStringList> Arguments(const QString& Routine) const;
    void Clear();

private:
    void Record(const TBoundaryCall& Call);

    mutable std::mutex FLock;
    QList<TBoundaryCall> FCalls;
    // Last, so that the recorder is taken away before what it records goes.
    TScopedSeam<TBoundaryRecorder> FInstalled;
};
