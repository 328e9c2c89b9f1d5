#pragma once
// The help viewer's topic index, without widgets: the named anchors of a help file (HTML), read
// from the inner HTML of every element as the browser's element collection would give it, and
// kept sorted by their texts in two files beside each other (".lidx" names, ".tidx" texts).

#include <QDateTime>
#include <QString>
#include <QStringList>

// The inner HTML of every element of the document, in document order (the element collection).
QStringList HtmlElementsInnerHtml(const QString& Html);

// The anchor an element's inner HTML starts with ("<A NAME..."): false when it starts with none
// or its text is empty.
bool HelpAnchorOf(const QString& InnerHtml, QString& Name, QString& Text);

struct THelpIndex {
    QStringList Locations;  // anchor names
    QStringList Texts;      // their texts; both in ascending order of the texts
};

// Adds one entry at its sorted place; true when the name was already there (it is added all the
// same).
bool AddHelpIndexEntry(THelpIndex& Index, const QString& Name, const QString& Text);
// The whole index of a document; Duplicates gets the names met more than once.
THelpIndex BuildHelpIndex(const QString& Html, QStringList* Duplicates = nullptr);

inline const QString HelpLocationIndexExt = QStringLiteral(".lidx");
inline const QString HelpTextIndexExt = QStringLiteral(".tidx");
// The index files of a help file in a folder: its name with the extensions above.
QString HelpIndexFileName(const QString& IndexDirectory, const QString& HelpFileName, const QString& Ext);
// Whether the index must be built again: a file missing, or the help file newer than ".lidx".
bool HelpIndexOutOfDate(const QString& IndexDirectory, const QString& HelpFileName);
// Writes both files (the folder made when missing); false when a file could not be written.
bool SaveHelpIndex(const THelpIndex& Index, const QString& IndexDirectory, const QString& HelpFileName);
THelpIndex LoadHelpIndex(const QString& IndexDirectory, const QString& HelpFileName);

inline const QString DuplicateIndexWarning = QStringLiteral("HelpViaHTML component: duplicate index (");
