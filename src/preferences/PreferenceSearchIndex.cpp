/*
 * Turns captions and their places into a sorted list, keeps that list in a text file and searches
 * its texts. PrefIndexEntryText and PrefIndexCode supply the two halves of an entry;
 * WritePreferenceIndex stores the entries in the order given, so sorting comes first.
 * ReadPreferenceIndex accepts a file whole or not at all. The two searches work on plain texts and
 * return positions, not codes.
 */
#include "preferences/PreferenceSearchIndex.h"

#include "kit/tvTextFile.h"
#include "kit/tvVersion.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"
#include "kit/tvUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString CodeSeparator = QStringLiteral("!!");
// Longer numbers than this are no code of ours.
constexpr int MaxCodeDigits = 99;
constexpr int ShortestCaption = 4;

// The test for emptiness is needed because all_of is true for an empty line.
bool OnlyVersionCharacters(const QString& Line)
{
    return !Line.isEmpty()
           && std::all_of(Line.begin(), Line.end(), [](QChar C) { return C.isDigit() || C == QLatin1Char('.'); });
}

}  // namespace

QString PreferenceSearchIndexFileName(uint16_t SetNumber)
{
    // Only the last extension counts: a stem "a.b.txt" gets the set's code between "a.b" and
    // ".txt".
    const QFileInfo Stem(PreferencesIndex);
    const QString Suffix = Stem.suffix().isEmpty() ? QString() : QLatin1Char('.') + Stem.suffix();
    return QDir(PreferenceFilesFolder).filePath(Stem.completeBaseName() + NumberToFileCode(SetNumber) + Suffix);
}

QString PreferenceIndexVersion() { return ExeVersion + QLatin1Char('.') + ExeRelease; }

std::optional<int> PrefIndexCode(int NodeIndex, int ComponentIndex)
{
    // A component index of 256 would read back as component 0 of the next node, so it gets no
    // code.
    if (NodeIndex < 0 || ComponentIndex < 0 || ComponentIndex >= PrefIndexComponentsPerNode)
        return std::nullopt;
    // Node 3, component 5 gives 3 × 256 + 5 = 773; dividing by 256 returns 3, remainder 5.
    return NodeIndex * PrefIndexComponentsPerNode + ComponentIndex;
}

QString PrefIndexEntryText(const QString& Caption, const QString& NodeCaption)
{
    if (Caption.size() < ShortestCaption)
        return QString();
    return Caption + QStringLiteral(" (") + NodeCaption + QLatin1Char(')');
}

void SortPrefIndexEntries(QList<TPrefIndexEntry>& Entries)
{
    std::stable_sort(Entries.begin(), Entries.end(), [](const TPrefIndexEntry& A, const TPrefIndexEntry& B) {
        return A.Text.compare(B.Text, Qt::CaseInsensitive) < 0;
    });
}

std::optional<QList<TPrefIndexEntry>> ReadPreferenceIndex(const QString& FileName)
{
    bool Ok = false;
    QStringList Lines = ReadTextFileLines(FileName, TFileKind::TextList, &Ok);
    if (!Ok || Lines.isEmpty())
        return std::nullopt;
    const QString Version = Lines.takeFirst();
    if (!OnlyVersionCharacters(Version) || CompareVersions(Version, QStringLiteral("<>"), PreferenceIndexVersion()))
        return std::nullopt;
    QList<TPrefIndexEntry> Entries;
    for (const QString& Line : std::as_const(Lines)) {
        const qsizetype At = Line.indexOf(CodeSeparator);
        if (At < 0)
            return std::nullopt;
        // An empty rest, trailing letters or a value too large for int all make toInt fail.
        const QString Number = Line.mid(At + CodeSeparator.size(), MaxCodeDigits);
        bool IsNumber = false;
        const int Code = Number.toInt(&IsNumber);
        // A half-read list would send Go To to the wrong places: any bad line means a rebuild.
        if (!IsNumber || Code < 0)
            return std::nullopt;
        Entries << TPrefIndexEntry{Line.left(At), Code};
    }
    // A file holding just the version line gives an empty list, which is still a valid index.
    return Entries;
}

void WritePreferenceIndex(const QString& FileName, const QList<TPrefIndexEntry>& Entries)
{
    TTextFile File;
    File.OpenWrite(FileName);
    File.WriteLine(PreferenceIndexVersion());
    for (const TPrefIndexEntry& Entry : Entries)
        File.WriteLine(Entry.Text + CodeSeparator + QString::number(Entry.Code));
    File.Close();
}

int FindPrefIndexStartsWith(const QStringList& Texts, const QString& Prefix)
{
    // Every text starts with an empty prefix, so the first would otherwise match.
    if (Prefix.isEmpty())
        return -1;
    for (int Index = 0; Index < Texts.size(); ++Index) {
        if (Texts.at(Index).startsWith(Prefix, Qt::CaseInsensitive))
            return Index;
    }
    return -1;
}

int FindPrefIndexContains(const QStringList& Texts, int Selected, const QString& Part)
{
    if (Part.isEmpty() || Texts.isEmpty() || Selected >= Texts.size() - 1)
        return -1;
    // With Selected 2 of five texts, 3 and 4 are searched; passing each hit back as Selected steps
    // through the matches.
    for (int Index = std::max(Selected + 1, 0); Index < Texts.size(); ++Index) {
        if (Texts.at(Index).contains(Part, Qt::CaseInsensitive))
            return Index;
    }
    return -1;
}
