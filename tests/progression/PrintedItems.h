#pragma once
// The items a report printed into recording jobs: position, font letter, text.

#include "kit/tvBoundaryRecorder.h"

#include <QList>
#include <QString>

struct TItem {
    int Position;
    QString Font;
    QString Text;
    bool operator==(const TItem&) const = default;
};

inline QList<TItem> PrintedItems(const TRecordedCalls& Recorded)
{
    QList<TItem> Items;
    for (const QStringList& A : Recorded.Arguments(QStringLiteral("Print")))
        Items.append({A.value(0).toInt(), A.value(1), A.value(2)});
    return Items;
}
