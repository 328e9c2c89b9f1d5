#pragma once
// The sections of the Sound Files page as data, without widgets: for each section its headings,
// how many rows it shows, and for each row its description, the sound it edits (a single item or
// one element of a list) and, for timed calls, the pair of minutes and seconds edited with it.
// The page draws and edits every section by walking these rows.

#include "kit/tvAutoArrays.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TPreferences;

// The minutes and seconds a timed row edits with its sound.
struct TSoundTimePair {
    std::function<int32_t()> Minutes;
    std::function<int32_t()> Seconds;
    std::function<void(int32_t Minutes, int32_t Seconds)> Store;
    bool IsSet() const { return bool(Store); }
};

// One data row of a section, bound to the record it edits.
struct TSoundFilesRow {
    QString Heading;      // column 0; empty but on the first row of a block
    QString Description;  // column 1
    // The row's sound: a single item, or element Index of List; neither for a row past the end.
    TSpeechInfo* Item = nullptr;
    TResizeSpeechInfo* List = nullptr;
    int Index = 0;
    // A growing list's element past its end: the row shows the new item it will be.
    bool PastEnd = false;
    TSpeechInfo NewItem;
    // The label of the dialog's time panel: empty (or blank) shows no time pair.
    QString TimeLabel;
    TSoundTimePair Time;

    bool HasSound() const { return Item != nullptr || List != nullptr; }
    // The sound as one item (a copy), whichever kind the row has; a new item past a list's end.
    TSpeechInfo Sound() const;
};

// Page ids of the sections with rules of their own.
inline constexpr uint16_t SoundsCountdownPage = 207;
inline constexpr uint16_t SoundsCarPositionsPage = 214;
inline constexpr uint16_t SoundsTimeRemainingPage = 223;
inline constexpr uint16_t SoundsAMainPositionsPage = 239;

// Whether a page id names a section.
bool IsSoundFilesSection(uint16_t PageId);
// Whether the section's list grows by its last row (and offers to delete lines).
bool SoundFilesSectionGrows(uint16_t PageId);
// The data rows the section shows when its page is made.
int SoundFilesSectionRows(uint16_t PageId, const TPreferences& Prefs);
// Row Row (from 1) of the section over the record being edited; Live gives the race word of
// the Finish Race section, which follows the settings in force.
TSoundFilesRow SoundFilesRow(uint16_t PageId, int Row, TPreferences& Edited, const TPreferences& Live);

// The grid's columns.
inline constexpr int SoundFilesColumns = 12;
QStringList SoundFilesHeadings();
// Pixel widths of the columns; the last one takes what the page leaves.
QList<int> SoundFilesColumnWidths();
// The texts of columns 2, 3, 4, 5 and 10 for an item.
struct TSoundCells {
    QString Source;    // "Speech-" + text or "File-" + file name
    QString Volume;    // "Default" below 0
    QString Pitch;
    QString Speed;
    QString Priority;  // the busy action's word
};
TSoundCells SoundItemCells(const TSpeechInfo& Item);
QString BusyActionWord(QChar BusyAction);

// The new element Element of a growing section's list, as a row past the list's end shows it
// and its editing starts from: spoken at the default volume, pitch and speed 0, queued (A-Main
// positions: interrupting, with the position's call for the first ten).
TSpeechInfo NewSoundElement(uint16_t PageId, int Element);
// Before a row past the end of a growing section's list is edited: its element becomes the new
// item the row shows, so that what is confirmed keeps what was not touched.
void ReadyNewSoundElement(uint16_t PageId, TPreferences& Prefs, int Row);
// After a row of a growing section was edited: readies the list's next new element where the
// section asks for one. Returns the data rows the grid must show at least (0: no need).
int PrepareNextSoundElement(uint16_t PageId, TPreferences& Prefs, int Row);
// Deletes the list element of Row in a growing section (the later elements move down; in Time
// Remaining its minutes and seconds go with it). False when the row has no element to delete.
bool DeleteSoundFilesRow(uint16_t PageId, TPreferences& Prefs, int Row);
