#include "shell/EndOfMeeting.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "results/DriverPointScores.h"
#include "results/FastestTimesFile.h"
#include "results/TrackRecords.h"
#include "setup/DriverDatabaseTest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The later reports called, without the stored results the summary read on its way; a print job
// opened by the way stands as its title.
QStringList ReportCalls(const TRecordedCalls& Recorded)
{
    const QStringList Passed = {"GetResults", "Print", "PrintMarkup", "PrinterClose"};
    QStringList Calls;
    for (const TBoundaryCall& Call : Recorded.Calls()) {
        if (Call.Routine == QStringLiteral("PrintSystemCreate"))
            Calls << QStringLiteral("Job ") + Call.Arguments.value(0);
        else if (!Passed.contains(Call.Routine))
            Calls << Call.Routine;
    }
    return Calls;
}

// A meeting folder with two race results of the same driver, who is in the database.
class EndOfMeetingTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        QDir().mkpath(SaveDirectory);
        const QString Fixture = QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat");
        for (const char* Name : {"Race Result01.dat", "Race Result02.dat"})
            ASSERT_TRUE(QFile::copy(Fixture, SaveDirectory + QLatin1Char('/') + QLatin1String(Name)));
        MakeDrivers({QStringLiteral("Alice Brown"), QStringLiteral("Carl Dunn")});
        Drivers().NumMeetings.SetValue(1, 4);
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        MeetingDataLoaded = true;
        TPreferences& P = *LivePreferences;
        P.AutoSummary = QLatin1Char('O');
        P.AutoSummaryPrint = true;
        P.AutoSettingsBackup = false;
        P.AutoCreateWebFiles = true;
        // The web files: only the CSV file, so that its writing shows the run took place.
        MeetingReportsDirectory = SaveDirectory + QStringLiteral("/Reports");
        for (bool TPreferences::*Box :
             {&TPreferences::CreateWebFilesResults, &TPreferences::CreateWebFilesAnalysis, &TPreferences::CreateWebFilesQualifying,
              &TPreferences::CreateWebFilesCombined, &TPreferences::CreateWebFilesFullSummary,
              &TPreferences::CreateWebFilesPresentation, &TPreferences::CreateWebFilesDriverPScore,
              &TPreferences::CreateWebFilesPersonalBests, &TPreferences::CreateWebFilesXMLFile,
              &TPreferences::CreateWebFilesIndexFile})
            P.*Box = false;
        P.CreateWebFilesCSVFile = true;
        P.AutoUpdateTrackRecords = true;
        P.AutoPrintTrackRecords = true;
        P.SelectedTrackRecordsPBs = 1;
        P.SelectedDriverPScore.SetValue(2, true);
    }
    // The web files' CSV file: written by each automatic run.
    static QString WebCsv() { return MeetingReportsDirectory + QLatin1Char('/') + WebCSVFile; }

    void TearDown() override
    {
        MeetingReportsDirectory.clear();
        MeetingDataLoaded = false;
        MeetingEndProcessed = false;
        TDriverDatabaseTest::TearDown();
    }
};

TEST_F(EndOfMeetingTest, StepsRunInOrder)
{
    LivePreferences->AutoSummary = QLatin1Char('B');
    // The meeting's lines for the fastest-times file, as the summary pass leaves them.
    const QString OldTempFiles = TempFiles;
    TempFiles = Path(QStringLiteral("Temporary Files"));
    QDir().mkpath(TempFiles);
    WriteCrLfLines(FastestTimesTempFile(),
                   {QStringLiteral("Buggy,\"Alice Brown\",12,300.5,\"14:30 12/06/2026\",21.5,\"14:30 12/06/2026\",5,")});
    // Point score 2 is selected and has its file; the meeting's old points stand beside it.
    const QString OldPointScores = DriverPointScore;
    DriverPointScore = Path(QStringLiteral("Driver Point Scores"));
    QDir().mkpath(DriverPointScore);
    DpsCreate(2);
    const QByteArray PointScore = ReadFileBytes(DriverPointScoreFileName(2));
    WriteCrLfLines(MeetingPointScoreFileName(2), {QStringLiteral("Buggy,\"Alice Brown\",10")});
    TScriptedDialogs Dialogs;
    TRecordedCalls Recorded;
    ProcessEndOfMeeting();
    TempFiles = OldTempFiles;
    TrackRecordsLoaded = false;
    EXPECT_TRUE(MeetingEndProcessed);
    EXPECT_EQ(CountdownStartTime, -1);
    EXPECT_EQ(ReportCalls(Recorded), (QStringList{"Job Meet Summary", "Job Presentation Report", "Job Season Results 2",
                                                  "Job Racers' Personal Bests"}));
    EXPECT_TRUE(QFile::exists(WebCsv()));
    // The summary could not complete (below), so the point score took no meeting.
    EXPECT_EQ(ReadFileBytes(DriverPointScoreFileName(2)), PointScore);
    DriverPointScore = OldPointScores;
    // Both report files were written.
    EXPECT_TRUE(QFile::exists(QDir(SaveDirectory).filePath(SummaryFull)));
    EXPECT_TRUE(QFile::exists(QDir(SaveDirectory).filePath(SummaryPres)));
    // No race of the meeting was stored, so the summary could not complete: the old lines of
    // the fastest-times temporary file are gone and nothing was merged.
    EXPECT_FALSE(QFile::exists(FastestTimesTempFile()));
    EXPECT_TRUE(ReadCrLfLines(SelectedFastestTimesFile()).filter(QStringLiteral("Alice Brown")).isEmpty());
}

TEST_F(EndOfMeetingTest, SummaryLettersChooseWhatPrints)
{
    LivePreferences->SelectedDriverPScore.SetValue(2, false);
    LivePreferences->AutoUpdateTrackRecords = false;
    const struct {
        char Letter;
        QStringList Want;
    } Cases[] = {
        {'F', {"Job Meet Summary"}},
        {'B', {"Job Meet Summary", "Job Presentation Report"}},
        {'P', {"Job Presentation Report"}},
        {'O', {}},
    };
    for (const auto& Case : Cases) {
        LivePreferences->AutoSummary = QLatin1Char(Case.Letter);
        TScriptedDialogs Dialogs;
        TRecordedCalls Recorded;
        QFile::remove(WebCsv());
        ProcessEndOfMeeting();
        EXPECT_EQ(ReportCalls(Recorded), Case.Want) << Case.Letter;
        EXPECT_TRUE(QFile::exists(WebCsv())) << Case.Letter;
    }
}

TEST_F(EndOfMeetingTest, AnEnduroMeetingSkipsSummaryPointScoresAndRecords)
{
    LivePreferences->AutoSummary = QLatin1Char('B');
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    TScriptedDialogs Dialogs;
    TRecordedCalls Recorded;
    ProcessEndOfMeeting();
    // Nothing printed; only the web files were written.
    EXPECT_TRUE(Recorded.Routines().isEmpty());
    EXPECT_TRUE(QFile::exists(WebCsv()));
}

TEST_F(EndOfMeetingTest, MeetingCountsRiseOnceOverTwoRuns)
{
    TScriptedDialogs Dialogs;
    ProcessEndOfMeeting();
    EXPECT_EQ(Drivers().NumMeetings.GetValue(1), 5);
    EXPECT_TRUE(QFile::exists(QDir(SaveDirectory).filePath(MeetingCountsRaisedFileName)));
    ProcessEndOfMeeting();
    EXPECT_EQ(Drivers().NumMeetings.GetValue(1), 5);
}

}  // namespace
