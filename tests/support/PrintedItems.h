#pragma once
// The items a report printed into recording jobs: position, font letter, text.

#include "kit/tvBoundaryRecorder.h"

#include <QDir>
#include <QList>
#include <QProcess>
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

// The text pdftotext reads (laid out) from the PDF file in Folder; empty when there is none.
inline QString PdfTextIn(const QString& Folder)
{
    const QStringList Pdfs = QDir(Folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    if (Pdfs.isEmpty())
        return QString();
    QProcess Reader;
    Reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(Folder).filePath(Pdfs.first()), QStringLiteral("-")});
    if (!Reader.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(Reader.readAllStandardOutput());
}
