#pragma once
// The log routine that each unit of the kit keeps: start-up hands it the trace log's LogText;
// while it is unset the unit writes nothing.

#include <QString>

using TLogRoutine = void (*)(const QString& Name, const QString& Text);

// A unit's slot for its log routine: called like the routine, silent while unset.
class TUnitLog {
public:
    void Set(TLogRoutine Routine) { FRoutine = Routine; }
    void operator()(const QString& Name, const QString& Text) const
    {
        if (FRoutine)
            FRoutine(Name, Text);
    }

private:
    TLogRoutine FRoutine = nullptr;
};
