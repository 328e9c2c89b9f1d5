/*
 * Makes labels, panels and grids whose object name is set at once, and gathers the names of
 * controls that were looked for in vain. The list of missing names is shared by all threads and is
 * touched only under its lock.
 */
#include "kit/tvNamedControls.h"

#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"

#include <QFrame>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>

// A given Parent owns and deletes the label, as with the panel and grid below; without one the
// caller does.
QLabel* MakeNamedLabel(const QString& Name, const QString& Text, QWidget* Parent)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setObjectName(Name);
    return Label;
}

QFrame* MakeNamedPanel(const QString& Name, QWidget* Parent)
{
    auto* Panel = new QFrame(Parent);
    Panel->setObjectName(Name);
    return Panel;
}

TtvStringGrid* MakeNamedGrid(const QString& Name, int Columns, int Rows, int FixedRows, QWidget* Parent)
{
    auto* Grid = new TtvStringGrid(Parent);
    Grid->setObjectName(Name);
    Grid->SetColCount(Columns);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(FixedRows);
    Grid->SetRowCount(Rows);
    return Grid;
}

namespace {
QMutex NamedControlsMissingLock;
QStringList& NamedControlsMissing()
{
    // Built at the first call, so it is usable however early a report comes.
    static QStringList Names;
    return Names;
}
}  // namespace

void ReportMissingControl(const QString& Owner, const QString& Name)
{
    const QString Full = Owner + QLatin1Char('.') + Name;
    LogText(QStringLiteral("ReportMissingControl"), QStringLiteral("no control named ") + Full);
    {
        QMutexLocker Lock(&NamedControlsMissingLock);
        // A name reported twice is listed twice.
        NamedControlsMissing().append(Full);
    }
    // Comes last, so that the record and the list entry exist before a debug build halts.
    Q_ASSERT_X(false, "ReportMissingControl", qPrintable(QStringLiteral("no control named ") + Full));
}

QStringList MissingControls()
{
    QMutexLocker Lock(&NamedControlsMissingLock);
    // The copy is made before the lock is released.
    return NamedControlsMissing();
}

void ClearMissingControls()
{
    QMutexLocker Lock(&NamedControlsMissingLock);
    NamedControlsMissing().clear();
}
