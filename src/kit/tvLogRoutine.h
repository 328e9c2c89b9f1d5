#pragma once
// The log routine that each unit of the kit keeps: start-up hands it the trace log's LogText;
// while it is unset the unit writes nothing.

#include "kit/tvSeam.h"

#include <QString>

using TLogRoutine = void (*)(const QString& Name, const QString& Text);

// A unit's seam for its log routine: called like the routine, silent while unset. A worker
// thread may log while the main thread sets it.
class TUnitLog : public TSeam<TLogRoutine> {
public:
    void operator()(const QString& Name, const QString& Text) const
    {
        if (const TLogRoutine Current = Get())
            Current(Name, Text);
    }
};
