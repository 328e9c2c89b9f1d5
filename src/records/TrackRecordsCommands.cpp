/*
 * Carries out the commands on the fastest times files, of which the live preferences select one by
 * number, with 0 for none. Commands that work on the selected file start with
 * CheckCommandRequirement, and those that change the selection finish by saving the preferences.
 * List entries have the form number, colon, description, and the number is read back from that
 * text when the user picks one.
 */
#include "records/TrackRecordsCommands.h"

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "progression/CommandGuard.h"
#include "progression/DataFileDescriptions.h"
#include "results/MeetingSummary.h"
#include "results/RenumberList.h"
#include "results/TrackRecords.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr QChar KindF = QLatin1Char('F');
// The upper limit both for the search for a free number and for numbers accepted from a list
// entry.
constexpr uint16_t HighestNumber = 99;

uint16_t Selected() { return LivePreferences->SelectedTrackRecordsPBs; }

} // namespace

QString PreferenceNameText()
{
    return QStringLiteral("NOTE: Settings below are stored with Preferences: ") + LivePreferences->Description;
}

QString TrackRecordsCurrentText()
{
    if (Selected() == 0)
        return TrackRecordsNotInUse;
    return QString::number(Selected()) + QStringLiteral("  ") + GetDataFileDescription(KindF, Selected());
}

QStringList TrackRecordsListEntries()
{
    QStringList Entries;
    for (const TRenumberItem& Item : RenumberListItems(KindF))
        Entries << QString::number(Item.Number) + QLatin1Char(':') + Item.Description;
    return Entries;
}

uint16_t TrackRecordsEntryNumber(const QString& Entry)
{
    // Only the part before the first colon is read, so a description may contain colons. "12:Club
    // day" gives 12, while "abc", an empty text and "150:x" give 0.
    bool Ok = false;
    const uint Number = Entry.section(QLatin1Char(':'), 0, 0).trimmed().toUInt(&Ok);
    return Ok && Number <= HighestNumber ? uint16_t(Number) : 0;
}

// Returns the lowest gap, not the number after the last file: with 1, 2 and 4 taken it gives 3. 0
// means that 1 to 99 all exist.
uint16_t FirstFreeDataFileNumber(QChar Kind)
{
    for (uint16_t n = 1; n <= HighestNumber; ++n)
        if (!QFileInfo::exists(RenumberFileName(Kind, n)))
            return n;
    return 0;
}

bool NewTrackRecords()
{
    const uint16_t Number = FirstFreeDataFileNumber(KindF);
    if (Number == 0) {
        PopupError(QStringLiteral("All 99 numbers are in use - delete one first"));
        return false;
    }
    // FtsCreate takes no arguments, so the number and description are put in place before it is
    // called.
    LivePreferences->SelectedTrackRecordsPBs = Number;
    FastestTimesDescription = QStringLiteral("New Fastest Times: ") + FormatDateTimeCode(QLatin1Char('D'), NowDateTime());
    FtsCreate();
    TrackRecordsLoaded = true;
    SavePreferences();
    return true;
}

// Clears only the selection; the file stays and can be selected again.
void DeselectTrackRecords()
{
    LivePreferences->SelectedTrackRecordsPBs = 0;
    SavePreferences();
}

bool SelectTrackRecords(const QString& Entry)
{
    const uint16_t Number = TrackRecordsEntryNumber(Entry);
    // Covers a missing, unreadable or too large number alike, and leaves the present selection
    // unchanged.
    if (Number == 0) {
        PopupError(QStringLiteral("No Track Record selected."));
        return false;
    }
    LivePreferences->SelectedTrackRecordsPBs = Number;
    LoadTrackRecords(true);
    SavePreferences();
    return true;
}

bool DeleteTrackRecords()
{
    if (!CheckCommandRequirement(QLatin1Char('F')))
        return false;
    const uint16_t Number = Selected();
    if (!PopupAskYesNo(QStringLiteral("Delete Fastest Times"),
                       QStringLiteral("Permanently delete the current Fastest Times (") + QString::number(Number)
                           + QStringLiteral(") ") + FastestTimesDescription))
        return false;
    const QString FileName = RenumberFileName(KindF, Number);
    // The selection is cleared only after the file is really gone, so a failed removal leaves it
    // and the loaded flag as they were.
    if (!QFile::remove(FileName)) {
        PopupError(QStringLiteral("Unable to delete ") + FileName);
        return false;
    }
    LivePreferences->SelectedTrackRecordsPBs = 0;
    TrackRecordsLoaded = false;
    SavePreferences();
    return true;
}

bool UpdateTrackRecordsFromMeeting()
{
    // Both requirements must hold; the second is not checked when the first fails.
    if (!CheckCommandRequirement(QLatin1Char('F')) || !CheckCommandRequirement(QLatin1Char('E')))
        return false;
    const uint16_t Number = Selected();
    const QString Description = GetDataFileDescription(KindF, Number);
    if (!PopupAskYesNo(QStringLiteral("Update ") + TrackRecordsWord,
                       QStringLiteral("Update the ") + TrackRecordsWord + QStringLiteral(": ") + QStringLiteral("\r\n")
                           + NumberToFileCode(Number) + QLatin1Char('-') + Description + QStringLiteral("\r\n")
                           + QStringLiteral("using race and entry data in folder:") + SaveDirectory))
        return false;
    // If the summary is not written, the update stops here and the track records are not merged.
    if (!WriteSummary(QLatin1Char('T'), 0, LivePreferences->OtherClassesUseInTR))
        return false;
    UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
    return true;
}

void ReorderTrackRecords()
{
    if (CheckCommandRequirement(QLatin1Char('F')))
        RenumberList(KindF);
}

// Passes on the selected number, so the guard comes first.
void RollbackTrackRecords()
{
    if (CheckCommandRequirement(QLatin1Char('F')))
        RollBackData(QChar(ROLLBACK_FASTEST_TIMES), Selected());
}
