/*
 * Runs the closing work of a meeting in one pass: driver database first, then the printed and
 * written reports, then reminders, web files and the settings backup. The database part depends on
 * loaded data and a marker file in the save folder, the rest on the live preferences. Enduro
 * meetings skip the summary, point scores and track records but still get the later steps.
 */
#include "shell/EndOfMeeting.h"

#include "kit/tvLog.h"
#include "kit/tvTextFile.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/UserReports.h"
#include "output/SummaryPrint.h"
#include "progression/ReminderMessages.h"
#include "printouts/WebFiles.h"
#include "setup/RaceRows.h"
#include "output/RecordListings.h"
#include "results/DriverPointScores.h"
#include "results/MeetingSummary.h"
#include "results/TrackRecords.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"

#include <QDir>
#include <QFile>

namespace {

const QString EndOfMeetingLogName = QStringLiteral("ProcessEndOfMeeting");

// The array counts from 1; a single selected score is enough.
bool AnyPointScoreSelected(const TPreferences& P)
{
    for (int I = 1; I <= P.SelectedDriverPScore.GetLength(); ++I) {
        if (P.SelectedDriverPScore.GetValue(I))
            return true;
    }
    return false;
}

// Built from SaveDirectory at each call, so every save folder has its own marker.
QString CountsMarker() { return QDir(SaveDirectory).filePath(MeetingCountsRaisedFileName); }

}  // namespace

void ProcessEndOfMeeting()
{
    LogEnter(EndOfMeetingLogName);
    MeetingEndProcessed = true;
    CountdownStartTime = -1;
    LogTextNumber(EndOfMeetingLogName, QStringLiteral("CountdownStartTime="), -1);

    UpdateAndSortDatabase(false);
    if (MeetingDataLoaded && DatabaseLoaded) {
        // Once a meeting: the reports may run early from the menu and again at the end.
        if (!QFile::exists(CountsMarker())) {
            // The counts are raised before the marker is written, so a marker means that this call
            // has already been made.
            UpdateDatabaseForRacedDrivers(true);
            // Through the door: a FIFO under the marker's name is refused, never waited on.
            if (const TOpenedFile Marker = OpenFileForWriting(CountsMarker(), TWriteOpening::Anew); Marker.File)
                Marker.File->write("Meeting counts raised\r\n");
        }
        // Outside the marker test, so a repeated run still saves the database.
        SaveDatabase();
    }
    // The reports below are chosen by preferences; the database work above does not need them.
    if (LivePreferences == nullptr)
        return;
    const TPreferences& P = *LivePreferences;
    const bool Enduro = IsEnduroMeeting();
    const QChar Summary = P.AutoSummary;
    // 'O' turns the summary off. 'F' prints the meeting summary, 'P' the presentation and 'B'
    // both; another letter is written but not printed.
    if (Summary != QLatin1Char('O') && !Enduro) {
        WriteSummary(Summary, 0, true);
        if (P.AutoSummaryPrint) {
            if (Summary == QLatin1Char('B') || Summary == QLatin1Char('F'))
                PrintMeetingSummary();
            if (Summary == QLatin1Char('B') || Summary == QLatin1Char('P'))
                PrintPresentation();
        }
    }
    if (AnyPointScoreSelected(P) && !Enduro) {
        // The scores are updated before they are printed, so the printout shows this meeting's
        // results.
        DpsUpdateAll(QLatin1Char('A'));
        PrintDriverPScoreAll();
    }
    if (P.AutoUpdateTrackRecords && P.SelectedTrackRecordsPBs > 0 && !Enduro) {
        // The merge reads the meeting's fastest times only from a run that completed.
        if (WriteSummary(QLatin1Char('F'), 0, P.OtherClassesUseInTR))
            UpdateTrackRecords(QChar(TRACK_RECORDS_MERGE), nullptr);
        // Depends on its own preference, not on whether the merge above took place.
        if (P.AutoPrintTrackRecords)
            PrintPersonalBests();
    }
    CheckForMessages(QChar(MESSAGE_KEY_AFTER_MEETING), 0, 0);
    if (P.AutoCreateWebFiles)
        CreateWebFiles(true);
    if (P.AutoSettingsBackup)
        BackupSettingsFiles();
}
