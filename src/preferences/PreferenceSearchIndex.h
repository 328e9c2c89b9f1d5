#pragma once
// The search index of the Preferences window: every caption of a label or check box on the pages,
// with where it stands, kept per preference set in a text file so that later openings need not
// make every page again. No widgets here: the entries, the file, and the two searches.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// One entry: the text listed ("caption (node caption)") and its code, the node's absolute index
// × 256 + the component's index on its page.
struct TPrefIndexEntry {
    QString Text;
    int Code = 0;
    bool operator==(const TPrefIndexEntry&) const = default;
};

inline constexpr int PrefIndexComponentsPerNode = 256;

// The search index of set SetNumber: PreferencesIndex with the set's code before its extension.
QString PreferenceSearchIndexFileName(uint16_t SetNumber);
// The version line every index starts with: the running program's version and build.
QString PreferenceIndexVersion();

// The code of a component; none when the component index does not fit the code.
std::optional<int> PrefIndexCode(int NodeIndex, int ComponentIndex);
inline int PrefIndexNode(int Code) { return Code / PrefIndexComponentsPerNode; }
inline int PrefIndexComponent(int Code) { return Code % PrefIndexComponentsPerNode; }
// "caption (node caption)"; empty when the caption is too short to be worth listing.
QString PrefIndexEntryText(const QString& Caption, const QString& NodeCaption);

// Sorts entries by text without regard to case; equal texts keep their order.
void SortPrefIndexEntries(QList<TPrefIndexEntry>& Entries);

// The entries of the index file; none when it is missing, empty, written by another version or
// holds a line that cannot be read: then the index must be built again.
std::optional<QList<TPrefIndexEntry>> ReadPreferenceIndex(const QString& FileName);
// Writes the version line and the entries; raises EInOutError when the file cannot be written.
void WritePreferenceIndex(const QString& FileName, const QList<TPrefIndexEntry>& Entries);

// The first text beginning with Prefix, without regard to case; -1 when none (or Prefix is empty).
int FindPrefIndexStartsWith(const QStringList& Texts, const QString& Prefix);
// The first text after Selected (-1: from the first) containing Part, without regard to case; no
// wrap. -1 when none, when Part is empty or when Selected is the last text.
int FindPrefIndexContains(const QStringList& Texts, int Selected, const QString& Part);
