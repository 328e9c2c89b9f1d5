#pragma once
// The log routine that each unit of the kit keeps: start-up hands it the trace log's LogText;
// while it is unset the unit writes nothing.

#include <QString>

#include <atomic>

using TLogRoutine = void (*)(const QString& Name, const QString& Text);

// A unit's slot for its log routine: called like the routine, silent while unset. Atomic, so a
// worker thread may log while the main thread sets it.
class TUnitLog {
public:
    void Set(TLogRoutine Routine) { FRoutine.store(Routine); }
    TLogRoutine Routine() const { return FRoutine.load(); }
    void operator()(const QString& Name, const QString& Text) const
    {
        if (const TLogRoutine Current = FRoutine.load())
            Current(Name, Text);
    }

private:
    std::atomic<TLogRoutine> FRoutine{nullptr};
};
