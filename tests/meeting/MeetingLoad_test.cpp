#include "meeting/MeetingLoad.h"
#include "resultswindow/AdjustResults.h"
#include "model/BackupDataArea.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingResultsServices.h"
#include "model/DataAreaTest.h"
#include "model/EntriesFile.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MainScreenView.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "progression/NextRaceDisplay.h"
#include "progression/JumpToRace.h"
#include "progression/JumpToRaceForm.h"
#include "progression/NextRaceChoice.h"
#include "printouts/AfterRaceTasks.h"
#include "meeting/MeetingRoutines.h"
#include "support/ScopedMeetingRoutines.h"
#include "model/RaceClassTable.h"
#include "progression/RaceResultFile.h"
#include "race/CurrentStandings.h"
#include "race/MasterSlave.h"
#include "race/MeetingEstimate.h"
#include "setup/RunningOrder.h"
#include "results/FastestTimesFile.h"
#include "results/ResultsServices.h"
#include "results/TrackRecords.h"
#include "support/FifoRelease.h"
#include "support/TestSupport.h"

#include <QPushButton>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString ResultFile(int Number)
{
    return QDir(SaveDirectory).filePath(QStringLiteral("Race Result%1.dat").arg(Number, 2, 10, QLatin1Char('0')));
}

class TMeetingLoadTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // What the meeting in memory held before the load.
        RaceData->Name.SetValue(1, QStringLiteral("Earlier"));
        OverallRaceNumber = 4;
    }

    // Buggy A, Buggy B and Truggy, two heat rounds: running order 1-3 round 1, 4-6 round 2. The
    // entries file is written.
    void SetUpMeeting()
    {
        SetUpMeeting({QStringLiteral("Buggy"), QStringLiteral("Buggy"), QStringLiteral("Truggy")}, QStringLiteral("AB "));
    }

    // A row per name with its group letter, two heat rounds run row after row in each round.
    void SetUpMeeting(const QStringList& Names, const QString& Groups)
    {
        RaceData->Clear();
        const int Rows = int(Names.size());
        for (int Row = 1; Row <= Rows; ++Row) {
            RaceData->Name.SetValue(Row, Names[Row - 1]);
            RaceData->Group.SetValue(Row, Groups[Row - 1]);
            RaceData->NumberHeats.SetValue(Row, 2);
            RaceData->NumberFinals.SetValue(Row, 0);
            for (int Slot = 1; Slot <= 2; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Driver %1%2").arg(Row).arg(Slot));
        }
        for (int n = 1; n <= 2 * Rows; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t((n - 1) % Rows + 1));
            OverallRaces->RoundNo.SetValue(n, int32_t((n - 1) / Rows + 1));
            OverallRaces->RaceTime.SetValue(n, 5);
        }
        MeetingDataLoaded = true;
        ASSERT_TRUE(SaveEntries(false));
    }

    // Runs overall race Overall as the race screen would save it: its two drivers, the first
    // winning, started at Start. With SecondWins the second driver wins, the drivers of later
    // rows a little slower than those of earlier ones.
    void SaveRace(int Overall, const QDateTime& Start, bool SecondWins = false)
    {
        OverallRaceNumber = uint16_t(Overall);
        RaceStartTime = DateTimeToTimeStamp(Start);
        CurrentRaceTime = 300000;
        TResizeRunRace& Race = *CurrentRunRace;
        Race.Clear();
        Race.FinalsStart = 1;
        Race.Method = QLatin1Char('F');
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        const int Row = OverallRaces->RacePointer.GetValue(Overall);
        for (int Car = 1; Car <= 2; ++Car) {
            Cars.Name.SetValue(Car, RaceEntries->Name.GetValue(Row, Car));
            const int Lap = SecondWins ? 20000 + 1000 * (3 - Car) + 100 * Row : 20000 + 1000 * Car;
            for (int l = 1; l <= 3; ++l)
                Cars.RaceTimes.SetValue(Car, l, int32_t(Lap * l));
            Cars.RaceTimes.SetValue(Car, 4, -1000);
            Cars.LapsDone.SetValue(Car, 3);
            Cars.FinalTime.SetValue(Car, int32_t(Lap * 3));
        }
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(nullptr, QChar(SAVE_AFTER_RACE), FileName));
    }

    // The notices of number Number given so far.
    QStringList NoticeTexts(int Number) const
    {
        QStringList Texts;
        for (const auto& Notice : Notices)
            if (Notice.first == Number)
                Texts << Notice.second;
        return Texts;
    }

    QDateTime Today(int Hour, int Minute) const { return QDateTime(Now.date(), QTime(Hour, Minute)); }

    TRecordedCalls Recorded;
};

TEST_F(TMeetingLoadTest, TheEntriesAreReadAndWithoutResultsTheNextRaceIsTheFirst)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/entries/TwoRowMeeting.dat"), EntriesFileName(SaveDirectory)));
    MeetingStartSeconds = 5000;
    int DetailsCleared = 0;
    const TScopedSeam<std::function<void()>> Clearer(NextRaceDetailsClearer, [&DetailsCleared] { ++DetailsCleared; });
    LoadMeetingData(false);
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_NE(RaceData->Name.GetValue(1), QStringLiteral("Earlier"));
    EXPECT_FALSE(RaceData->Name.GetValue(1).isEmpty());
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(MeetingRaces, 0);
    EXPECT_EQ(MeetingStartSeconds, 5000);
    EXPECT_GE(MainScreenUpdates, 1);
    EXPECT_EQ(ClockTickCounter, -1);
    // The wait boxes of the entries and of the results.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 2);
    EXPECT_TRUE(NoticeTexts(78).isEmpty());
    EXPECT_EQ(DetailsCleared, 1);
}

TEST_F(TMeetingLoadTest, AFolderWithoutEntriesStartsANewMeetingUnlessQuiet)
{
    const QString NotFound = QStringLiteral("No entry file found in:\r\n") + SaveDirectory;
    LoadMeetingData(true);
    EXPECT_FALSE(StatusLines.contains(NotFound));
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Earlier"));
    EXPECT_EQ(OverallRaceNumber, 4);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 0);

    LoadMeetingData(false);
    EXPECT_TRUE(StatusLines.contains(NotFound));
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_TRUE(RaceData->Name.GetValue(1).isEmpty());
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(MeetingRaces, 0);
}

TEST_F(TMeetingLoadTest, TheNextRaceFollowsTheNewestResultFile)
{
    SetUpMeeting();
    SaveRace(1, Today(9, 15));
    SaveRace(2, Today(9, 30));
    SaveRace(4, Today(9, 45));
    ASSERT_TRUE(QFile::remove(ResultFile(2)));
    // An interim copy and a race set aside are no races run.
    for (const QString& Extra : {QStringLiteral("Race Result04.int"), QStringLiteral("Race Result05.BRS")})
        ASSERT_TRUE(QFile::copy(ResultFile(1), QDir(SaveDirectory).filePath(Extra)));
    OverallRaceNumber = 0;
    MeetingRaces = 0;

    uint16_t Newest = 9, Second = 9;
    GetRD(ReloadMeetingState, Newest, Second, true);
    EXPECT_EQ(Newest, 3);
    EXPECT_EQ(Second, 1);
    EXPECT_EQ(OverallRaceNumber, 4);
    EXPECT_EQ(MeetingRaces, 2);

    Recorded.Clear();
    LoadMeetingData(false);
    EXPECT_EQ(OverallRaceNumber, 5);
    EXPECT_EQ(MeetingRaces, 2) << "a reload counts the races afresh";
    EXPECT_FALSE(MeetingOver);
    const QStringList Reloaded = NoticeTexts(78);
    ASSERT_EQ(Reloaded.size(), 1);
    EXPECT_TRUE(Reloaded[0].startsWith(QStringLiteral(" Buggy Group B "))) << qPrintable(Reloaded[0]);
    // The store is built afresh from the races read: one entry per race name and driver.
    EXPECT_EQ(IndividualResults->RaceDriverDetail.GetLength(), 2);
    // The meeting began with its first race, not at the reload.
    EXPECT_EQ(MeetingStartSeconds, 9 * 3600 + 15 * 60);
}

// The standings come from every race file: a load works them out once, after the files are read,
// whether the entries load or not.
TEST_F(TMeetingLoadTest, TheStandingsAreWorkedOutOnceALoad)
{
    SetUpMeeting();
    SaveRace(1, Today(9, 15));
    Recorded.Clear();
    LoadMeetingData(false);
    EXPECT_EQ(MeetingRaces, 1);
    EXPECT_EQ(Recorded.Count(QStringLiteral("UpdateCurrentResults")), 1);

    // A damaged entries file, its backup copy declined: the standings still show what is left.
    WriteFileBytes(EntriesFileName(SaveDirectory), "garbage\r\n");
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    Recorded.Clear();
    LoadMeetingData(false);
    EXPECT_FALSE(MeetingDataLoaded);
    EXPECT_EQ(Recorded.Count(QStringLiteral("UpdateCurrentResults")), 1);
    // Loading the entries alone keeps its own standings.
    Recorded.Clear();
    LoadEntries(false);
    EXPECT_EQ(Recorded.Count(QStringLiteral("UpdateCurrentResults")), 1);
    // A new meeting lifts the refusal to save that the damaged file left.
    InitEnt(false);
    EXPECT_FALSE(EntriesSaveRefused());
}

TEST_F(TMeetingLoadTest, AResultFromAnotherDayLeavesTheMeetingStartedAtTheReload)
{
    SetUpMeeting();
    SaveRace(1, QDateTime(Now.date().addDays(-1), QTime(8, 0)));
    SaveRace(2, Today(9, 40));
    LoadMeetingData(true);
    EXPECT_EQ(MeetingStartSeconds, 9 * 3600 + 40 * 60);
    ASSERT_TRUE(QFile::remove(ResultFile(2)));
    LoadMeetingData(true);
    EXPECT_EQ(MeetingStartSeconds, 10 * 3600 + 30 * 60);
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_TRUE(Notices.empty()) << "quiet";
}

TEST_F(TMeetingLoadTest, ADamagedResultFileIsLeftOutAndNamed)
{
    SetUpMeeting();
    SaveRace(1, Today(9, 15));
    SaveRace(2, Today(9, 30));
    SaveRace(3, Today(9, 45));
    QStringList Lines = ReadCrLfLines(ResultFile(2));
    WriteCrLfLines(ResultFile(2), Lines.mid(0, 5));
    Recorded.Clear();

    uint16_t Newest = 0, Second = 0;
    GetRD(ReloadMeetingState, Newest, Second, true);
    EXPECT_EQ(MeetingRaces, 2);
    EXPECT_EQ(Newest, 3);
    EXPECT_EQ(Second, 1);
    EXPECT_EQ(OverallRaceNumber, 3);
    bool Named = false;
    for (const QString& Line : StatusLines)
        Named = Named || Line.contains(QStringLiteral("Race Result02.dat"));
    EXPECT_TRUE(Named) << qPrintable(StatusLines.join(QLatin1Char('\n')));
    EXPECT_FALSE(TrackRecordsLoaded) << "no fastest-times file is selected";
    EXPECT_EQ(TrackRecordLaps->GetLength(), 0);
}

// A damaged newest result is offered its backup copy only when the copy reads as a whole race;
// restored, the copy is put in place whole before the damaged file is set aside, under the next
// free set-aside name, so that neither the result nor any file set aside before is lost. A copy
// that is worse (cut short, empty, a device, a FIFO) is never offered, and the operator is told
// why neither could be read.
TEST_F(TMeetingLoadTest, ADamagedNewestResultFileGetsItsBackupOfferedOrIsNamedInAMessage)
{
    enum class TCopy { None, Good, CutShort, Empty, Fifo, DevZero };
    struct TCase {
        const char* Name;
        TCopy Copy;
        bool Restore;         // the answer to the offer
        uint16_t Next;        // the race the load leaves as the last run
        const char* Why;      // what the message says of the copy; empty: nothing
    };
    const TCase Cases[] = {
        {"backup restored", TCopy::Good, true, 3, ""},
        {"backup declined", TCopy::Good, false, 2, ""},
        {"no backup", TCopy::None, false, 2, ""},
        {"backup cut short too", TCopy::CutShort, true, 2, "its backup copy cannot be read either"},
        {"backup empty", TCopy::Empty, true, 2, "its backup copy cannot be read either"},
        {"backup a FIFO", TCopy::Fifo, true, 2, "not a regular file but a FIFO"},
        {"backup a link to /dev/zero", TCopy::DevZero, true, 2, "not a regular file but a character device"},
    };
    const QString OldRoot = BackupDataRoot;
    const bool OldUse = UseBackupDataArea;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const QString& Name : QDir(SaveDirectory).entryList(QDir::Files | QDir::System))
            QFile::remove(QDir(SaveDirectory).filePath(Name));
        BackupDataRoot = Path(QStringLiteral("backup %1").arg(Case.Name));
        UseBackupDataArea = Case.Copy != TCopy::None;
        SetUpMeeting();
        SaveRace(1, Today(9, 15));
        SaveRace(2, Today(9, 30));
        SaveRace(3, Today(9, 45));
        const QStringList Good = ReadCrLfLines(ResultFile(3));
        const QString Copy = BackupDataAreaPath(ResultFile(3));
        ASSERT_EQ(QFile::exists(Copy), Case.Copy != TCopy::None);
        WriteCrLfLines(ResultFile(3), Good.mid(0, 5));
        // A file set aside before under the first set-aside name stays as it is.
        const QString SetAside = QDir(SaveDirectory).filePath(QStringLiteral("Race Result03.BRS"));
        WriteFileBytes(SetAside, "set aside before");
        std::optional<TFifoRelease> Fifo;
        if (Case.Copy == TCopy::CutShort)
            WriteCrLfLines(Copy, Good.mid(0, 5));
        if (Case.Copy == TCopy::Empty)
            WriteFileBytes(Copy, QByteArray());
        if (Case.Copy == TCopy::Fifo) {
            QFile::remove(Copy);
            ASSERT_TRUE(Fifo.emplace(Copy).Made());
        }
        if (Case.Copy == TCopy::DevZero) {
            ASSERT_TRUE(QFile::remove(Copy) && QFile::link(QStringLiteral("/dev/zero"), Copy));
        }
        TScriptedDialogs Told;
        Told.Answer(Case.Restore ? TDialogAnswer::Yes() : TDialogAnswer::No(), QStringLiteral("Load data from a backup copy?"));

        uint16_t Newest = 0, Second = 0;
        GetRD(ReloadMeetingState, Newest, Second, false);

        EXPECT_EQ(OverallRaceNumber, Case.Next);
        EXPECT_EQ(MeetingRaces, Case.Next);
        QStringList Asked;
        for (const TDialogRequest& Request : Told.Requests())
            Asked << Request.Caption + QLatin1Char(':') + Request.Text;
        const bool Offered = Case.Copy == TCopy::Good;
        EXPECT_EQ(Asked.filter(QStringLiteral("Load data from a backup copy?")).size(), Offered ? 1 : 0) << Asked.join(u'|').toStdString();
        // The reason the file could not be read is told once, with the offer or in the message.
        EXPECT_EQ(Asked.filter(QStringLiteral("missing ")).size(), 1) << Asked.join(u'|').toStdString();
        const bool Restored = Offered && Case.Restore;
        // What follows when no copy is brought back: said by the question itself when it is asked.
        EXPECT_EQ(Asked.filter(QStringLiteral("The next race has been set from an older result")).size(), Offered ? 0 : 1)
            << Asked.join(u'|').toStdString();
        EXPECT_EQ(Asked.filter(QStringLiteral("Without it, the next race is set from an older result")).size(), Offered ? 1 : 0)
            << Asked.join(u'|').toStdString();
        if (*Case.Why != '\0') {
            EXPECT_EQ(Asked.filter(QLatin1String(Case.Why)).size(), 1) << Asked.join(u'|').toStdString();
        }
        EXPECT_EQ(ReadFileBytes(SetAside), "set aside before");
        const QString Next = QDir(SaveDirectory).filePath(QStringLiteral("Race Result03 (2).BRS"));
        if (Restored) {
            EXPECT_EQ(ReadCrLfLines(ResultFile(3)), Good);
            EXPECT_EQ(ReadCrLfLines(Next), Good.mid(0, 5));
        } else {
            EXPECT_EQ(ReadCrLfLines(ResultFile(3)), Good.mid(0, 5));
            EXPECT_FALSE(QFileInfo::exists(Next));
        }
        EXPECT_FALSE(Fifo && Fifo->Released()) << "the load waited on a FIFO";
    }
    BackupDataRoot = OldRoot;
    UseBackupDataArea = OldUse;
}

// A damaged newest result with a good backup copy is told once a start, by every route: the
// start's quiet reading tells nothing yet; the load that follows (the start-up wizard's Continue,
// a reload) asks about the copy, and that question is the telling, whatever the answer; when no
// such load follows (the wizard closed) the start tells it once at its end.
TEST_F(TMeetingLoadTest, ADamagedNewestResultWithABackupIsToldOnceAStart)
{
    struct TRoute {
        const char* Name;
        int Loads;              // loads that may ask, after the start's quiet one
        bool Restore;           // the answer to the question
        int Questions;          // "Load data from a backup copy?" asked
        int Boxes;              // error boxes
    };
    const TRoute Routes[] = {
        {"Continue, No, then a reload", 2, false, 1, 0},
        {"Continue, Yes", 1, true, 1, 0},
        {"the wizard closed", 0, false, 0, 1},
    };
    const QString OldRoot = BackupDataRoot;
    const bool OldUse = UseBackupDataArea;
    for (const TRoute& Route : Routes) {
        SCOPED_TRACE(Route.Name);
        for (const QString& Name : QDir(SaveDirectory).entryList(QDir::Files | QDir::System))
            QFile::remove(QDir(SaveDirectory).filePath(Name));
        BackupDataRoot = Path(QStringLiteral("backup %1").arg(Route.Name));
        UseBackupDataArea = true;
        SetUpMeeting();
        SaveRace(1, Today(9, 15));
        SaveRace(2, Today(9, 30));
        const QStringList Good = ReadCrLfLines(ResultFile(2));
        WriteCrLfLines(ResultFile(2), Good.mid(0, 5));
        TScriptedDialogs Told;
        for (int Load = 0; Load < Route.Loads; ++Load)
            Told.Answer(Route.Restore ? TDialogAnswer::Yes() : TDialogAnswer::No(), QStringLiteral("Load data from a backup copy?"));

        uint16_t Newest = 0, Second = 0;
        GetRD(ReloadMeetingState, Newest, Second, true);  // the start's own reading
        EXPECT_TRUE(Told.Requests().isEmpty());
        for (int Load = 0; Load < Route.Loads; ++Load)
            GetRD(ReloadMeetingState, Newest, Second, false);
        TellResultsLeftUntold();  // the end of the start
        TellResultsLeftUntold();

        // Everything the operator is told or asked (the wait boxes aside).
        QStringList Asked;
        for (const TDialogRequest& Request : Told.Requests())
            if (Request.Kind != TDialogKind::Lock)
                Asked << Request.Caption + QLatin1Char(':') + Request.Text;
        EXPECT_EQ(Told.Count(TDialogKind::AskYesNo), Route.Questions) << Asked.join(u'|').toStdString();
        EXPECT_EQ(Told.Count(TDialogKind::Error), Route.Boxes) << Asked.join(u'|').toStdString();
        EXPECT_EQ(Asked.size(), Route.Questions + Route.Boxes) << Asked.join(u'|').toStdString();
        EXPECT_EQ(Asked.filter(QStringLiteral("missing ")).size(), 1) << Asked.join(u'|').toStdString();
        if (Route.Boxes > 0) {
            EXPECT_EQ(Asked.filter(QStringLiteral("its backup copy is offered when the meeting is loaded again")).size(), 1);
        }
        EXPECT_EQ(ReadCrLfLines(ResultFile(2)), Route.Restore ? Good : Good.mid(0, 5));
        EXPECT_TRUE(Told.Failures().isEmpty()) << Told.Failures().join(u'|').toStdString();
    }
    BackupDataRoot = OldRoot;
    UseBackupDataArea = OldUse;
}

// Whatever stands under a result's name that cannot be read is told once, with the reason, and
// the load goes on: a FIFO, a folder, a link to a device, a file larger than a result can be,
// one cut short. Read again (the standings, a second load), it is not told again.
TEST_F(TMeetingLoadTest, EachUnreadableResultIsToldOnceWithItsReason)
{
    struct TCase {
        const char* Name;
        std::function<bool(const QString&)> Damage;
        const char* Why;
    };
    const TCase Cases[] = {
        {"FIFO", [](const QString& File) { return QFile::remove(File) && ::mkfifo(QFile::encodeName(File).constData(), 0600) == 0; },
         "not a regular file but a FIFO"},
        {"folder", [](const QString& File) { return QFile::remove(File) && QDir().mkpath(File); }, "not a regular file but a folder"},
        {"/dev/zero link", [](const QString& File) { return QFile::remove(File) && QFile::link(QStringLiteral("/dev/zero"), File); },
         "not a regular file but a character device"},
        {"huge sparse", [](const QString& File) { QFile Sparse(File); return Sparse.resize(qint64(1) << 40); },
         "more than the"},
        {"cut short", [](const QString& File) { QFile Cut(File); return Cut.resize(Cut.size() / 2); }, "missing "},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QDir Folder(SaveDirectory);
        for (const QString& Name : Folder.entryList(QDir::Files | QDir::System))
            QFile::remove(Folder.filePath(Name));
        QDir(Folder.filePath(QStringLiteral("Race Result01.dat"))).removeRecursively();
        SetUpMeeting();
        SaveRace(1, Today(9, 15));
        SaveRace(2, Today(9, 30));
        ASSERT_TRUE(Case.Damage(ResultFile(1)));
        TScriptedDialogs Told;
        for (int Load = 0; Load < 2; ++Load) {
            uint16_t Newest = 0, Second = 0;
            GetRD(ReloadMeetingState, Newest, Second, false);
            EXPECT_EQ(MeetingRaces, 1);
            EXPECT_EQ(OverallRaceNumber, 2);
            UpdateCurrentResults(false);
        }
        const QStringList Errors = Told.Texts().filter(QStringLiteral("Unable to read from race result file: ") + ResultFile(1));
        ASSERT_EQ(Errors.size(), 1) << Told.Texts().join(u'|').toStdString();
        EXPECT_TRUE(Errors[0].contains(QLatin1String(Case.Why))) << Errors[0].toStdString();
        EXPECT_FALSE(Errors[0].contains(QStringLiteral("DOS error"))) << Errors[0].toStdString();
    }
}

TEST_F(TMeetingLoadTest, SinglePartsLeaveTheNextRaceAndTheRaceCountAlone)
{
    SetUpMeeting();
    SaveRace(1, Today(9, 15));
    SaveRace(2, Today(9, 30));
    // A fastest-times file whose Buggy record both races beat.
    TScopedSeam Services(ResultsServices, MeetingLayerResultsServices());
    LivePreferences->SelectedTrackRecordsPBs = 1;
    WriteCrLfLines(SelectedFastestTimesFile(), FastestTimesHeadingLines(QStringLiteral("Records"))
                                                   + QStringList{QString(), QStringLiteral("Buggy  "), QStringLiteral("5"), QString(),
                                                                 QStringLiteral("Earlier,2,100,\"9:5 5-Mar-2025\",30,\"9:5 5-Mar-2025\""),
                                                                 QStringLiteral("##_##")});
    for (const TMeetingReloadParts Part : {ReloadTrackRecords, ReloadFastestOfDay, ReloadPersonalBests, ReloadPersonalBestsOfDay}) {
        OverallRaceNumber = 6;
        MeetingRaces = 9;
        FtdClassNames->Clear();
        FtdLaps->Clear();
        TrackRecordsLoaded = false;
        TrackRecordHolders->Clear();
        Recorded.Clear();
        uint16_t Newest = 0, Second = 0;
        GetRD(Part, Newest, Second, true);
        EXPECT_EQ(OverallRaceNumber, 6) << Part;
        EXPECT_EQ(MeetingRaces, 9) << Part;
        EXPECT_EQ(Newest, 2) << Part;
        // Only the track-record part reads the file and lets the races beat its records.
        EXPECT_EQ(TrackRecordsLoaded, Part == ReloadTrackRecords) << Part;
        EXPECT_EQ(TrackRecordHolders->GetValue(1), Part == ReloadTrackRecords ? QStringLiteral("Driver 11") : QString()) << Part;
        // The fastest of the day of each class and duration: both races were five minutes.
        if (Part == ReloadFastestOfDay) {
            EXPECT_EQ(FtdClassNames->GetValue(1), QStringLiteral("Buggy"));
            EXPECT_EQ(FtdDriverNames->GetValue(1), QStringLiteral("Driver 11"));
            EXPECT_EQ(FtdLaps->GetValue(1), 3);
            EXPECT_EQ(FtdTimes->GetValue(1), 63000);
        } else {
            EXPECT_TRUE(FtdClassNames->GetValue(1).isEmpty()) << Part;
        }
    }
    TrackRecordsLoaded = false;
}

TEST_F(TMeetingLoadTest, PersonalBestsAreRebuiltFromTheResults)
{
    SetUpMeeting();
    SaveRace(1, Today(9, 15));
    RaceEntries->PbLaps.SetValue(1, 1, 99);
    RaceEntries->PbdLaps.SetValue(1, 1, 99);
    uint16_t Newest = 0, Second = 0;
    GetRD(ReloadPersonalBestsOfDay, Newest, Second, true);
    EXPECT_EQ(RaceEntries->PbdLaps.GetValue(1, 1), 3);
    EXPECT_EQ(RaceEntries->PbdTime.GetValue(1, 1), 63000);
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 1), 99);
    GetRD(ReloadPersonalBests, Newest, Second, true);
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 1), 3);
}

TEST_F(TMeetingLoadTest, ARenamedClassAsksForTheNextRace)
{
    SetUpMeeting();
    SaveRace(1, Today(9, 15));
    SaveRace(2, Today(9, 30));
    for (int Row : {1, 2})
        RaceData->Name.SetValue(Row, QStringLiteral("Buggy Pro"));
    ASSERT_TRUE(SaveEntries(false));
    // The operator picks race 5 and it stays the next race: it is not taken as the race last run.
    // Cancelled, the meeting starts from race 1.
    for (const auto& [Chosen, Expected] : {std::pair{5, 5}, std::pair{0, 1}}) {
        Notices.clear();
        bool Asked = false;
        RunOnModalDialog([&Asked, Chosen](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TJumpToRaceForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            Asked = true;
            Form->ChooseItem(Chosen);
            (Chosen != 0 ? Form->OKButton : Form->CancelButton)->click();
        });
        LoadMeetingData(false);
        const QStringList Errors = NoticeTexts(NOTICE_ERROR);
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].startsWith(
            QStringLiteral("Meeting reloaded: error attempting to match the last run race to current entries: Buggy B")))
            << qPrintable(Errors[0]);
        EXPECT_TRUE(Asked);
        EXPECT_EQ(OverallRaceNumber, Expected) << Chosen;
        EXPECT_TRUE(NoticeTexts(78).isEmpty());
    }
}

TEST_F(TMeetingLoadTest, ABlankGroupMatchesAResultOfAnyGroup)
{
    SetUpMeeting();
    SaveRace(3, Today(9, 15));
    // The result file says group "Z"; the Truggy row has no group.
    QStringList Lines = ReadCrLfLines(ResultFile(1));
    const QString Header = Lines[1].startsWith(QStringLiteral("Truggy, ,")) ? QStringLiteral("Truggy, ,")
                                                                             : QStringLiteral("Truggy,\" \",");
    ASSERT_TRUE(Lines[1].startsWith(Header)) << qPrintable(Lines[1]);
    Lines[1].replace(0, Header.size(), QStringLiteral("Truggy,Z,"));
    WriteCrLfLines(ResultFile(1), Lines);
    LoadMeetingData(false);
    EXPECT_EQ(OverallRaceNumber, 4);
    EXPECT_TRUE(NoticeTexts(NOTICE_ERROR).isEmpty());
}

// All six races run, race 5 set back to be run again through "Set Next Race to Run" (its result
// set aside), then the program stopped from outside before it ran: the reload finds race 5 as the
// next race, and says so. Once race 5 has run again the next race follows the results again.
TEST_F(TMeetingLoadTest, ARaceSetBackToRunAgainIsTheNextRaceAfterAReload)
{
    SetUpMeeting();
    for (int Overall = 1; Overall <= 6; ++Overall)
        SaveRace(Overall, Today(9, 10 + 5 * Overall));
    OverallRaceNumber = 7;
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TJumpToRaceForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        Form->ChooseItem(5);
        Form->SetRePrompt(false);
        Form->OKButton->click();
    });
    SelectJumpToRace();
    ASSERT_EQ(OverallRaceNumber, 5);
    ASSERT_FALSE(QFile::exists(ResultFile(5)));
    ASSERT_TRUE(QFile::exists(ChangeExtension(ResultFile(5), SetAsideResultExt)));

    // A new run of the program reads the meeting folder again.
    OverallRaceNumber = 1;
    Notices.clear();
    LoadMeetingData(false);
    EXPECT_EQ(OverallRaceNumber, 5);
    EXPECT_FALSE(MeetingOver);
    EXPECT_EQ(NoticeTexts(78), QStringList{QStringLiteral(" Buggy Group B ") + LivePreferences->DescriptionMeetingHeat + QStringLiteral(" 2")});
    // As quietly at start-up.
    OverallRaceNumber = 1;
    LoadMeetingData(true);
    EXPECT_EQ(OverallRaceNumber, 5);

    // Run again: its result takes the free number and the reload goes by the results once more.
    SaveRace(5, Today(11, 0));
    EXPECT_TRUE(QFile::exists(ResultFile(5)));
    Notices.clear();
    LoadMeetingData(false);
    EXPECT_EQ(NoticeTexts(78), QStringList{QStringLiteral(" None: meeting concluded")});
    EXPECT_EQ(OverallRaceNumber, 7);
}

// Adjust Race Results' Delete takes a result out (set aside under its ".BRS" name) and frees its
// number, which the next race's result takes. A reload goes on after the race just run, the one
// furthest along the running order, and never offers it again as the next race, as the race after
// the highest-numbered result would be.
TEST_F(TMeetingLoadTest, AfterADeletedResultTheReloadGoesOnAfterTheRaceJustRun)
{
    SetUpMeeting();
    for (int Overall = 1; Overall <= 4; ++Overall)
        SaveRace(Overall, Today(9, 10 + 5 * Overall));
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    ASSERT_TRUE(DeleteRaceResults(SaveDirectory, ResultFile(2)));
    ASSERT_FALSE(QFile::exists(ResultFile(2)));
    // The next race, overall race 5, run: its result takes the number set free.
    SaveRace(5, Today(10, 0));
    ASSERT_TRUE(QFile::exists(ResultFile(2)));

    // A new run of the program reads the meeting folder again: the race after race 5 is next.
    OverallRaceNumber = 1;
    Notices.clear();
    LoadMeetingData(false);
    EXPECT_EQ(OverallRaceNumber, 6);
    const QStringList Reloaded = NoticeTexts(78);
    ASSERT_EQ(Reloaded.size(), 1);
    EXPECT_TRUE(Reloaded[0].startsWith(QStringLiteral(" Truggy Group "))) << qPrintable(Reloaded[0]);
    EXPECT_TRUE(Reloaded[0].endsWith(LivePreferences->DescriptionMeetingHeat + QStringLiteral(" 2"))) << qPrintable(Reloaded[0]);
    OverallRaceNumber = 1;
    LoadMeetingData(true);
    EXPECT_EQ(OverallRaceNumber, 6);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
}

// A race set back and then another race not yet run chosen instead: the reload goes by the
// results, as for any race chosen that has not been run.
TEST_F(TMeetingLoadTest, AChoiceOfARaceNotRunDropsTheRaceSetBackBefore)
{
    SetUpMeeting();
    for (int Overall = 1; Overall <= 4; ++Overall)
        SaveRace(Overall, Today(9, 10 + 5 * Overall));
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    for (int Chosen : {2, 6}) {
        RunOnModalDialog([Chosen](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TJumpToRaceForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            Form->ChooseItem(Chosen);
            Form->SetRePrompt(false);
            Form->OKButton->click();
        });
        SelectJumpToRace();
        ASSERT_EQ(OverallRaceNumber, Chosen);
    }
    LoadMeetingData(false);
    // The newest result is race 4's: race 5 is next.
    EXPECT_EQ(OverallRaceNumber, 5);
}

// A slave told by its master to run race 2 next, then loading the meeting again (as entries sent
// by the master load it): the reload names the master's race and keeps it, rather than naming the
// race after the newest result and running the master's race after all.
TEST_F(TMeetingLoadTest, ASlaveKeepsTheMastersNextRaceThroughAReload)
{
    SetUpMeeting();
    for (int Overall = 1; Overall <= 3; ++Overall)
        SaveRace(Overall, Today(9, 10 + 5 * Overall));
    LoadMeetingData(true);
    ASSERT_EQ(OverallRaceNumber, 4);
    TakeNextRaceFromMaster(2);
    ASSERT_EQ(OverallRaceNumber, 2);
    Notices.clear();
    LoadMeetingData(false);
    EXPECT_EQ(OverallRaceNumber, 2);
    EXPECT_EQ(NoticeTexts(78), QStringList{QStringLiteral(" Buggy Group B ") + LivePreferences->DescriptionMeetingHeat + QStringLiteral(" 1")});
}

// The kept next race is a file of four short keys. One far larger (2 GB), or a name that stands
// for /dev/zero or a FIFO, is refused before it is read and told in the log, and the meeting loads
// with the race after the newest result; a class name read from it is quoted at a bounded length.
// A choice made afterwards takes the refused file's place.
TEST_F(TMeetingLoadTest, AKeptNextRaceFileNoChoiceCouldBeIsRefusedAndTheMeetingLoads)
{
    SetUpMeeting();
    for (int Overall = 1; Overall <= 3; ++Overall)
        SaveRace(Overall, Today(9, 10 + 5 * Overall));
    const QString Choice = NextRaceChoiceFileName(SaveDirectory);
    const QString Fifo = Path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const QByteArray Kept = "[NextRace]\r\nOverallRace=2\r\nClass=Buggy\r\nGroup=B\r\nRound=1\r\n";
    const QByteArray LongName(30000, 'X');
    struct TCase {
        const char* Name;
        std::function<void()> Make;
        QString Logged;
    };
    const TCase Cases[] = {
        {"two gigabytes",
         [&] {
             WriteFileBytes(Choice, Kept);
             QFile File(Choice);
             ASSERT_TRUE(File.resize(qint64(2) << 30));
         },
         "Next Race Chosen.ini refused: 2,147,483,648 bytes, more than the 65,536 a kept choice can hold"},
        {"one byte past its bound",
         [&] { WriteFileBytes(Choice, Kept + QByteArray(65536 - Kept.size() + 1, ';')); },
         "Next Race Chosen.ini refused: 65,537 bytes, more than the 65,536 a kept choice can hold"},
        {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Choice)); },
         "Next Race Chosen.ini refused: not a regular file but a character device"},
        {"a link to a FIFO", [&] { ASSERT_TRUE(QFile::link(Fifo, Choice)); },
         "Next Race Chosen.ini refused: not a regular file but a FIFO"},
        {"a class name of 30000 characters",
         [&] { WriteFileBytes(Choice, "[NextRace]\r\nOverallRace=2\r\nClass=" + LongName + "\r\nGroup=B\r\nRound=1\r\n"); },
         "kept race no longer in the running order: \"" + QString(80, u'X') + "...\" (30000 characters)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(Choice);
        Case.Make();
        const QString Log = Path(QStringLiteral("load.log"));
        QFile::remove(Log);
        LoggingInitialise(Log);
        OverallRaceNumber = 1;
        LoadMeetingData(true);
        LoggingClose(QStringLiteral("loaded"));
        const QString Logged = QString::fromLatin1(ReadFileBytes(GetLogFileName()));
        EXPECT_EQ(OverallRaceNumber, 4) << "the race after the newest result";
        EXPECT_TRUE(Logged.contains(QStringLiteral("NextRaceChoice       : ") + Case.Logged)) << Logged.right(800).toStdString();
        EXPECT_FALSE(Logged.contains(QString(81, u'X')));
    }

    // The master names race 2 while a refused file (two gigabytes, a link to /dev/zero or a FIFO)
    // stands in the file's place: the choice is kept in a file of its own and found again at the
    // reload; the link's target stays as it was.
    for (const size_t c : {0, 2, 3}) {
        SCOPED_TRACE(Cases[c].Name);
        QFile::remove(Choice);
        Cases[c].Make();
        TakeNextRaceFromMaster(2);
        ASSERT_EQ(OverallRaceNumber, 2);
        EXPECT_FALSE(QFileInfo(Choice).isSymLink());
        EXPECT_LT(QFileInfo(Choice).size(), 200);
        OverallRaceNumber = 1;
        LoadMeetingData(true);
        EXPECT_EQ(OverallRaceNumber, 2);
    }
    EXPECT_TRUE(QFileInfo(Fifo).exists());
}

TEST_F(TMeetingLoadTest, ReloadingAfterTheLastRaceConcludesTheMeeting)
{
    SetUpMeeting();
    SaveRace(6, Today(9, 15));
    LoadMeetingData(false);
    EXPECT_EQ(NoticeTexts(78), QStringList{QStringLiteral(" None: meeting concluded")});
    EXPECT_TRUE(MeetingOver);
    EXPECT_EQ(CountdownStartTime, -1);
    EXPECT_EQ(OverallRaceNumber, 7);
}

// A race being taken up, after a crash restart or after Resume Race answered Yes, is not held by
// the box that names the next race: the meeting loads without it.
TEST_F(TMeetingLoadTest, WhileARaceIsTakenUpTheNextRaceIsNotAnnounced)
{
    SetUpMeeting();
    SaveRace(1, Today(9, 15));
    for (bool* TakingUp : {&WasRestarted, &TakingUpInterruptedRace}) {
        const TKeptValue<bool> Kept(*TakingUp);
        *TakingUp = true;
        LoadMeetingData(false);
        EXPECT_TRUE(NoticeTexts(78).isEmpty());
        EXPECT_EQ(OverallRaceNumber, 2);
    }
}

TEST_F(TMeetingLoadTest, TheScheduleQuestionStartsTheCountdown)
{
    SetUpMeeting();
    LivePreferences->ScheduleEnforce = true;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Meeting Schedule enforcing is on - start countdown for next race?"));
    LoadMeetingData(false);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 1);
}

TEST_F(TMeetingLoadTest, AnOldVersionResultLoadsBesideNewOnes)
{
    SetUpMeeting();
    SaveRace(2, Today(9, 15));
    // An older program's result of Buggy A in heat round 1, numbered after the new one.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/gate_9.0.3.32.dat"), ResultFile(5)));
    uint16_t Newest = 0, Second = 0;
    GetRD(ReloadMeetingState, Newest, Second, true);
    EXPECT_EQ(MeetingRaces, 2);
    EXPECT_EQ(Newest, 5);
    EXPECT_EQ(Second, 1);
    // The last race run is the one furthest along the running order (race 2, file 01), whatever
    // the numbers: race 2 is not offered again.
    EXPECT_EQ(OverallRaceNumber, 2);
}

// What a load with its prompts leaves: the next race, the races counted, each driver's figures
// of each round and the personal bests.
QStringList LoadedMeetingState()
{
    QStringList State{QString::number(OverallRaceNumber), QString::number(MeetingRaces), QString::number(MeetingStartSeconds)};
    const TResizeIndividualDriverResults& Store = *IndividualResults;
    for (int Entry = 1; Entry <= Store.RaceDriverDetail.GetLength(); ++Entry)
        for (int Round = 1; Round <= 2; ++Round) {
            QStringList Values{Store.RaceDriverDetail.GetValue(Entry), QString::number(Store.RacePosition.GetValue(Entry, Round)),
                               QString::number(Store.DriverLaps.GetValue(Entry, Round)),
                               QString::number(Store.BestLap.GetValue(Entry, Round)),
                               QString::number(Store.AverageLap.GetValue(Entry, Round)),
                               QString::number(Store.Consistency0.GetValue(Entry, Round))};
            for (int Lap = 0; Lap <= 5; ++Lap)
                Values << QString::number(Store.DriverLapTimes.GetValue(Entry, Round, Lap));
            State << Values.join(QLatin1Char(','));
        }
    for (int Row = 1; Row <= 3; ++Row)
        for (int Slot = 1; Slot <= 2; ++Slot)
            State << QStringLiteral("%1,%2,%3,%4")
                         .arg(RaceEntries->PbLaps.GetValue(Row, Slot))
                         .arg(RaceEntries->PbTime.GetValue(Row, Slot))
                         .arg(RaceEntries->PbdLaps.GetValue(Row, Slot))
                         .arg(RaceEntries->PbdTime.GetValue(Row, Slot));
    return State;
}

// The start-up wizard's quiet look at the meeting, then the load with its prompts: the load
// takes the races the look read, and leaves the meeting as a load of its own does.
TEST_F(TMeetingLoadTest, AKeptReadingServesTheNextLoadAlike)
{
    SetUpMeeting();
    for (int Run = 1; Run <= 4; ++Run)
        SaveRace(Run, Today(9, 10 * Run));
    QStringList Read;
    const TScopedSeam Told(MeetingRaceFileRead,
                           TMeetingRaceFileRead([&Read](const QString& Name) { Read << QFileInfo(Name).fileName(); }));
    LoadMeetingData(false);
    const QStringList Alone = LoadedMeetingState();
    ASSERT_GT(IndividualResults->RaceDriverDetail.GetLength(), 0);
    LoadMeetingData(true);
    EXPECT_EQ(Read.size(), 8) << "each load reads every file";

    Read.clear();
    const TKeptRaceResults Kept;
    LoadMeetingData(true);
    EXPECT_EQ(Read, (QStringList{"Race Result01.dat", "Race Result02.dat", "Race Result03.dat", "Race Result04.dat"}));
    LoadMeetingData(false);
    EXPECT_EQ(Read.size(), 4) << "the load took the races of the look";
    EXPECT_EQ(LoadedMeetingState(), Alone);
    // A kept race serves one load: the one after reads the files again.
    LoadMeetingData(false);
    EXPECT_EQ(Read.size(), 8);
    EXPECT_EQ(LoadedMeetingState(), Alone);
}

// A file, the entries or a setting that the reading depends on changed since the look: what it
// touches is read again.
TEST_F(TMeetingLoadTest, WhatChangedSinceAKeptReadingIsReadAgain)
{
    SetUpMeeting();
    for (int Run = 1; Run <= 3; ++Run)
        SaveRace(Run, Today(9, 10 * Run));
    const QStringList All{"Race Result01.dat", "Race Result02.dat", "Race Result03.dat"};
    const int Cars = LivePreferences->MaximumCarsInRace;
    const QChar Key = LivePreferences->CarKey.GetValue(2);
    const struct {
        const char* Change;
        std::function<void()> Make;
        QStringList Again;
    } Cases[] = {
        {"nothing", [] {}, {}},
        {"a result file", [this] { Date(ResultFile(2), 5); }, {"Race Result02.dat"}},
        {"the entries file", [this] { Date(EntriesFileName(SaveDirectory), 5); }, All},
        {"the cars in a race", [] { LivePreferences->MaximumCarsInRace += 1; }, All},
        {"a car's key", [] { LivePreferences->CarKey.SetValue(2, QLatin1Char('#')); }, All},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Change);
        QStringList Read;
        const TScopedSeam Told(MeetingRaceFileRead,
                               TMeetingRaceFileRead([&Read](const QString& Name) { Read << QFileInfo(Name).fileName(); }));
        {
            const TKeptRaceResults Kept;
            LoadMeetingData(true);
            ASSERT_EQ(Read, All);
            Read.clear();
            Case.Make();
            LoadMeetingData(true);
            EXPECT_EQ(Read, Case.Again);
        }
        LivePreferences->MaximumCarsInRace = Cars;
        LivePreferences->CarKey.SetValue(2, Key);
    }
}

} // namespace

// Races Completed on the main window: the races run and the races left add up to the same total
// while the meeting runs and after it is loaded again, whichever races were run last.
TEST_F(TMeetingLoadTest, TheRaceTotalStaysTheSameAcrossAReload)
{
    // Buggy and Truggy in groups A and B, Stock in one group; two heat rounds: 10 races.
    SetUpMeeting({QStringLiteral("Buggy"), QStringLiteral("Buggy"), QStringLiteral("Truggy"), QStringLiteral("Truggy"),
                  QStringLiteral("Stock")},
                 QStringLiteral("ABAB "));
    const int Races = 10;

    const auto RacesCompleted = [] {
        uint16_t Left = 0;
        CalculateEstimatedCompletion(false, Left, false);
        return QStringLiteral("%1 of %2").arg(MeetingRaces).arg(MeetingRaces + Left);
    };
    for (const int LastRun : {1, 2, 4, 5, 6, 8, 9}) {
        SCOPED_TRACE(LastRun);
        for (const QString& Old : QDir(SaveDirectory).entryList({QStringLiteral("Race Result*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(QDir(SaveDirectory).filePath(Old)));
        // The races run as the program runs them: the result saved, the results closed.
        for (int Run = 1; Run <= LastRun; ++Run)
            SaveRace(Run, Today(9, Run));
        MeetingRaces = uint16_t(LastRun);
        OverallRaceNumber = uint16_t(GetNextRaceNumber());
        RaceRunningState = RUNNING_NOTHING;
        const QString Running = RacesCompleted();
        EXPECT_EQ(Running, QStringLiteral("%1 of %2").arg(LastRun).arg(Races));

        LoadMeetingData(true);
        EXPECT_EQ(OverallRaceNumber, LastRun + 1);
        EXPECT_EQ(RacesCompleted(), Running);
    }
}

// A running order that runs a row twice in one round: the newest result's own place in its round
// tells which of the two was run, so the next race and the race total stay as they were.
TEST_F(TMeetingLoadTest, ARowRunTwiceInARoundResumesAfterTheOneRunLast)
{
    SetUpMeeting();
    // Round 1: Buggy A, Truggy, Buggy B, Truggy again; round 2 as before.
    const int Rows[] = {1, 3, 2, 3, 1, 2, 3};
    const int Rounds[] = {1, 1, 1, 1, 2, 2, 2};
    for (int n = 1; n <= 7; ++n) {
        OverallRaces->RacePointer.SetValue(n, Rows[n - 1]);
        OverallRaces->RoundNo.SetValue(n, Rounds[n - 1]);
        OverallRaces->RaceTime.SetValue(n, 5);
    }
    ASSERT_TRUE(SaveEntries(false));
    for (int Run = 1; Run <= 4; ++Run)
        SaveRace(Run, Today(10, Run));
    MeetingRaces = 4;
    OverallRaceNumber = uint16_t(GetNextRaceNumber());
    RaceRunningState = RUNNING_NOTHING;
    uint16_t Left = 0;
    CalculateEstimatedCompletion(false, Left, false);
    EXPECT_EQ(MeetingRaces + Left, 7);

    LoadMeetingData(true);
    EXPECT_EQ(MeetingRaces, 4);
    EXPECT_EQ(OverallRaceNumber, 5);
    CalculateEstimatedCompletion(false, Left, false);
    EXPECT_EQ(MeetingRaces + Left, 7);
}

namespace {

// A meeting run as the program runs it, then loaded again as at a restart: three classes (Buggy
// in groups A and B, Truggy, Stock), one heat round and a final each, two drivers a race. Each
// race's result is saved, the after-race tasks run and the meeting moves to the next race.
// The parameters: the races run, and whether a class is sorted as its heat ends.
class TMeetingRestartTest : public TMeetingLoadTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    // The meeting layer in place for the test, the recording bodies back after it.
    const TScopedMeetingRoutines MeetingRoutines;

    void SetUp() override
    {
        TMeetingLoadTest::SetUp();
        LivePreferences->AutoPrintQualList = false;
        LivePreferences->AutoPrintGridsAfterSort = QLatin1Char('N');
        LivePreferences->FrequencyResolution = QLatin1Char('N');
        LivePreferences->MessagesOptionEntryChanging = QLatin1Char('D');
        RaceData->Clear();
        RaceEntries->Clear();
        OverallRaces->Clear();
        const char* Names[] = {"Buggy", "Buggy", "Truggy", "Stock"};
        const char Groups[] = {'A', 'B', ' ', ' '};
        for (int Row = 1; Row <= 4; ++Row) {
            RaceData->Name.SetValue(Row, QString::fromLatin1(Names[Row - 1]));
            RaceData->Group.SetValue(Row, QLatin1Char(Groups[Row - 1]));
            RaceData->Method.SetValue(Row, QChar(RACE_METHOD_FINALS));
            RaceData->NumberHeats.SetValue(Row, 1);
            RaceData->NumberFinals.SetValue(Row, 1);
            RaceData->HeatSort.SetValue(Row, true);
            for (int Slot = 1; Slot <= 2; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Driver %1%2").arg(Row).arg(Slot));
        }
        // The heats in row order, then the finals: Buggy B's before Buggy A's.
        const int Rows[] = {1, 2, 3, 4, 2, 1, 3, 4};
        for (int n = 1; n <= 8; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t(Rows[n - 1]));
            OverallRaces->RoundNo.SetValue(n, int32_t(n <= 4 ? 1 : NumberOfHeatRounds + 1));
            OverallRaces->RaceTime.SetValue(n, 5);
        }
        MeetingDataLoaded = true;
        ASSERT_TRUE(SaveEntries(false));
        MeetingRaces = 0;
        MeetingStartSeconds = -1;
        OverallRaceNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
    }

    // Runs the next race: saved with each row's second driver the faster, its results closed,
    // the meeting moved on.
    void RunNextRace(int Minute)
    {
        SaveRace(OverallRaceNumber, Today(9, Minute), true);
        if (MeetingRaces == 0)
            MeetingStartSeconds = 9 * 3600 + Minute * 60;
        // The results window closed: the after-race tasks, then the next race.
        RaceRunningState = RUNNING_RESULTS_CLOSED;
        CheckClassCompleted();
        RaceRunningState = RUNNING_NOTHING;
        ++MeetingRaces;
        OverallRaceNumber = uint16_t(GetNextRaceNumber());
    }

    static QString RacesCompleted()
    {
        uint16_t Left = 0;
        CalculateEstimatedCompletion(false, Left, false);
        return QStringLiteral("%1 of %2").arg(MeetingRaces).arg(MeetingRaces + Left);
    }
    // The drivers of every row, slot by slot.
    static QStringList Entries()
    {
        QStringList Names;
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
            for (int Slot = 1; Slot <= 2; ++Slot)
                Names << RaceEntries->Name.GetValue(Row, Slot);
        return Names;
    }
};

// Before the finals each class is sorted by its heat results, either as its heat ends or all
// classes at the end of the round: the sorted grids and the race count are what a restart finds.
TEST_P(TMeetingRestartTest, ARestartFindsTheRaceCountAndTheGridsAsTheyWere)
{
    const auto [Races, SortDuringRound] = GetParam();
    LivePreferences->SortDuringRound = SortDuringRound;
    // The classes sorted by the end of the races run: each as its heat ends, or all three once
    // the round is over.
    const int Sorted = SortDuringRound ? std::clamp(Races - 1, 0, 3) : (Races >= 4 ? 3 : 0);
    // The sorts run unasked. Buggy's four drivers all fit in the A final: its B final is dropped.
    // Truggy and Stock keep their one final with two drivers.
    for (int c = 0; c < Sorted; ++c) {
        if (c == 0)
            Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Lowest group would contain less than minimum drivers"));
        else
            Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("has less than the minimum drivers (2)"));
    }
    for (int Run = 1; Run <= Races; ++Run)
        RunNextRace(10 * Run);
    const QString Running = RacesCompleted();
    const uint16_t Next = OverallRaceNumber;
    const QStringList Grids = Entries();
    EXPECT_EQ(Running, QStringLiteral("%1 of %2").arg(Races).arg(Sorted > 0 ? 7 : 8));
    // Buggy's higher group holds every driver: its lowest group would hold none, not fewer.
    for (const QString& Text : Dialogs.Texts())
        EXPECT_FALSE(Text.contains(QStringLiteral("Move these drivers -"))) << qPrintable(Text);

    LoadMeetingData(true);
    EXPECT_EQ(MeetingRaces, Races);
    EXPECT_EQ(OverallRaceNumber, Next);
    EXPECT_EQ(RacesCompleted(), Running);
    EXPECT_EQ(Entries(), Grids);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
}

// A bump-up final: the B final's winner is promoted into the A final's grid as the B final's
// results close; a restart finds him there and the race count as it was.
TEST_F(TMeetingRestartTest, ARestartFindsADriverPromotedIntoTheHigherFinal)
{
    RaceData->Clear();
    RaceEntries->Clear();
    OverallRaces->Clear();
    const char Groups[] = {'A', 'B'};
    for (int Row = 1; Row <= 2; ++Row) {
        RaceData->Name.SetValue(Row, QStringLiteral("Truck"));
        RaceData->Group.SetValue(Row, QLatin1Char(Groups[Row - 1]));
        RaceData->Method.SetValue(Row, QChar(RACE_METHOD_BUMP_UPS));
        RaceData->NumberHeats.SetValue(Row, 1);
        RaceData->NumberFinals.SetValue(Row, 1);
        for (int Slot = 1; Slot <= 2; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Driver %1%2").arg(Row).arg(Slot));
    }
    // One driver goes up from the B final.
    RaceData->InEachGroupAfterSorting.SetValue(2, 1, 1);
    RaceData->Name.SetValue(3, QStringLiteral("Stock"));
    RaceData->NumberHeats.SetValue(3, 1);
    RaceData->NumberFinals.SetValue(3, 0);
    for (int Slot = 1; Slot <= 2; ++Slot)
        RaceEntries->Name.SetValue(3, Slot, QStringLiteral("Driver 3%1").arg(Slot));
    // A Stock heat, then the B final and the A final.
    const int Rows[] = {3, 2, 1};
    for (int n = 1; n <= 3; ++n) {
        OverallRaces->RacePointer.SetValue(n, int32_t(Rows[n - 1]));
        OverallRaces->RoundNo.SetValue(n, int32_t(n == 1 ? 1 : NumberOfHeatRounds + 1));
        OverallRaces->RaceTime.SetValue(n, 5);
    }
    ASSERT_TRUE(SaveEntries(false));
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());

    RunNextRace(10);
    RunNextRace(20);
    // The A final's drivers, slot by slot.
    const auto FinalA = [] {
        QStringList Names;
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
            Names << RaceEntries->Name.GetValue(1, Slot);
        return Names;
    };
    const QStringList Grid = FinalA();
    // The B final's faster driver joined the A final.
    EXPECT_TRUE(Grid.contains(QStringLiteral("Driver 22"))) << qPrintable(Grid.join(QLatin1Char(',')));
    const QString Running = RacesCompleted();
    EXPECT_EQ(Running, QStringLiteral("2 of 3"));

    LoadMeetingData(true);
    EXPECT_EQ(OverallRaceNumber, 3);
    EXPECT_EQ(RacesCompleted(), Running);
    EXPECT_EQ(FinalA(), Grid);
}

INSTANTIATE_TEST_SUITE_P(RacesRun, TMeetingRestartTest,
                         ::testing::Combine(::testing::Values(2, 3, 4, 6), ::testing::Bool()));

} // namespace
