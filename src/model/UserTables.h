#pragma once
// The two small tables a preference set owns: the user-defined reports and the reminder
// messages. One record is one index across the arrays of a table. (Their text forms in the
// preference set file are added with that file.)

#include "kit/tvAutoArrays.h"

#include <cstdint>

// One record per report; the reports are counted by Name.GetLength().
class TResizeUserDefinedReports {
public:
    TResizeUserDefinedReports();
    ~TResizeUserDefinedReports();
    TResizeUserDefinedReports(const TResizeUserDefinedReports&) = delete;
    TResizeUserDefinedReports& operator=(const TResizeUserDefinedReports&) = delete;

    TResizeString Append{QString()};
    TResizeChar AutoRun{QLatin1Char(' ')};
    TResizeChar DataSource{QLatin1Char('E')};
    TResizeString Name{QString()};
    TResizeInteger Order{-255};  // reads as the identity order until written
    TResizeString Prepend{QString()};
    TResizeBooleanX2 PrintFields{false};
    TResizeString ReportHeading{QString()};
    TResizeInteger SortField{0};
    TResizeBoolean UseSortAsHeading{false};

    void Clear();
    void CopyTo(TResizeUserDefinedReports* pvDestn) const;
};

// One record per reminder message; the messages are counted by Key.GetLength().
class TResizeUserMessages {
public:
    TResizeUserMessages();
    ~TResizeUserMessages();
    TResizeUserMessages(const TResizeUserMessages&) = delete;
    TResizeUserMessages& operator=(const TResizeUserMessages&) = delete;

    TResizeBoolean DisplayModal{false};
    TResizeChar Key{QLatin1Char('N')};
    TResizeString Text{QString()};
    TResizeBoolean UseSpeech{true};
    TResizeInteger Value{1};

    void Clear();
    void CopyTo(TResizeUserMessages* pvDestn) const;
    void SetLength(uint16_t pvLength);
};
