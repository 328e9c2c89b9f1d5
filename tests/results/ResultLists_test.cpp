/*
 * Runs a race through UpdateResListsInit and UpdateResLists and checks which result lists are
 * asked about, emptied, rebuilt, raised or left alone. A correction follows a fixed order: the
 * init call notes who holds the records, SetCar then changes the result, and UpdateResLists
 * compares the race with the shared global tables. The fixture replaces the save and rebuild
 * services with lambdas that log to Saved and Rebuilt, and questions are answered from a script
 * queued before the call.
 */
#include "results/ResultLists.h"

#include "meeting/MeetingResultsServices.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "results/ResultsServices.h"
#include "results/TrackRecords.h"

#include "model/MeetingStateTest.h"

#include <optional>

namespace {

// A corrected Buggy race of round 2: Alice Brown (car 1) won with 10 laps in 300 s, Carl Dunn
// (car 2) did 9 laps. Saving and rebuilding are recorded instead of done.
class ResultListsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // Starts from the meeting layer's own services and replaces just two of them, so the
        // others keep working as set up there.
        TResultsServices Services = MeetingLayerResultsServices();
        Services.SaveCorrectedRace = [this](TResizeRunRace&, QString& FileName) {
            Saved << FileName;
            return true;
        };
        Services.RebuildResultLists = [this](TResultListParts Parts) {
            Rebuilt << Parts;
            // The rebuild finds the fastest of the day in the other races, none here.
        };
        // The lambdas capture this, so the seam that holds them must be gone before the fixture
        // is.
        FServices.emplace(ResultsServices, Services);
        LivePreferences->SelectedTrackRecordsPBs = 1;
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
        RaceEntries->Name.SetValue(1, 2, QStringLiteral("Carl Dunn"));
        Race.Name = QStringLiteral("Buggy");
        Race.RndNo = 2;
        Race.Rtime = 5;
        Race.DurnMth = 1;
        // Times are thousandths of a second. Laps rank before time: 9 laps in 290000 lose to 10
        // laps in 300000.
        SetCar(1, QStringLiteral("Alice Brown"), 10, 300000);
        SetCar(2, QStringLiteral("Carl Dunn"), 9, 290000);
        AdjustResultFile = Path(QStringLiteral("Race Result03.dat"));
        // Alice holds the fastest of the day and the track record with this result.
        FtdClassNames->SetValue(1, QStringLiteral("Buggy"));
        // The 5 equals Race.Rtime, here and in TrackRecordDurations, so row 1 of both tables
        // describes this race.
        FtdRaceTimes->SetValue(1, 5);
        FtdDriverNames->SetValue(1, QStringLiteral("Alice Brown"));
        FtdLaps->SetValue(1, 10);
        FtdTimes->SetValue(1, 300000);
        TrackRecordClasses->SetValue(1, QStringLiteral("Buggy"));
        TrackRecordDurations->SetValue(1, 5);
        TrackRecordLayouts->SetValue(1, QLatin1Char(' '));
        TrackRecordHolders->SetValue(1, QStringLiteral("Alice Brown"));
        TrackRecordLaps->SetValue(1, 10);
        TrackRecordTimes->SetValue(1, 300000);
        // While this is false a worse result brings no track record question; the test of the four
        // rebuilds sets it to true to get one.
        TrackRecordsLoaded = false;
    }
    void TearDown() override
    {
        TrackRecordsLoaded = false;
        // Drops the lambdas while the members they write to still exist, and before the base class
        // tears down.
        FServices.reset();
        TMeetingStateTest::TearDown();
    }
    // Writes one car's result into the race. Called again after UpdateResListsInit, it plays the
    // part of the correction.
    void SetCar(int Car, const QString& Name, int Laps, int Time)
    {
        Race.Drivers[0]->Name.SetValue(Car, Name);
        Race.Drivers[0]->LapsDone.SetValue(Car, Laps);
        Race.Drivers[0]->FinalTime.SetValue(Car, Time);
    }

    TResizeRunRace Race;
    QStringList Saved;
    // Kept in call order, so a test can check the sequence of rebuilds as well as their number.
    QList<TResultListParts> Rebuilt;

private:
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

// A result is worse with fewer laps, or with equal laps and a longer time: 300001 against 300000
// asks, a tie does not.
TEST_F(ResultListsTest, AWorseFastestOfTheDayAsksForARebuild)
{
    const struct {
        const char* Title;
        int Laps, Time;
        bool Asked;
    } Cases[] = {
        {"a lap off", 9, 300000, true},
        {"slower", 10, 300001, true},
        {"equal is not worse", 10, 300000, false},
        {"faster", 10, 299000, false},
    };
    for (const auto& Case : Cases) {
        // Puts race and table back to the same start, as each case leaves its corrected result
        // behind in the race.
        SetCar(1, QStringLiteral("Alice Brown"), 10, 300000);
        FtdLaps->SetValue(1, 10);
        FtdTimes->SetValue(1, 300000);
        // Has to run before the correction, while the race still holds the result that earned the
        // record.
        UpdateResListsInit(Race);
        EXPECT_EQ(PriorFtdHolder, QStringLiteral("Alice Brown"));
        SetCar(1, QStringLiteral("Alice Brown"), Case.Laps, Case.Time);
        TScriptedDialogs Questions;
        if (Case.Asked)
            Questions.Answer(TDialogAnswer::No(), QStringLiteral("Rebuild FTD list? (FTD has been changed)"));
        UpdateResLists(true, false, Race);
        EXPECT_TRUE(Questions.Failures().isEmpty()) << Case.Title << qPrintable(Questions.Failures().join(QLatin1Char('\n')));
        EXPECT_EQ(Questions.Count(TDialogKind::AskYesNo), Case.Asked ? 1 : 0) << Case.Title;
        EXPECT_TRUE(Rebuilt.isEmpty()) << Case.Title;
        // The race is saved whether or not a question came, and also after No. takeLast removes
        // the entry, so the next case must add its own.
        EXPECT_EQ(Saved.takeLast(), AdjustResultFile) << Case.Title;
        // No leaves the lists as the correction left them.
        EXPECT_EQ(FtdLaps->GetValue(1), 10) << Case.Title;
        EXPECT_EQ(FtdDriverNames->GetValue(1), QStringLiteral("Alice Brown")) << Case.Title;
    }
    // The loop ends with the faster case, so the table holds its 299000 in place of 300000.
    EXPECT_EQ(FtdTimes->GetValue(1), 299000) << "the faster correction took the fastest of the day";
}

TEST_F(ResultListsTest, YesRebuildsEachListThatTheCorrectionMadeWrong)
{
    LivePreferences->SelectedTrackRecordsPBs = 1;
    TrackRecordsLoaded = true;
    // Both personal bests equal the uncorrected result, so one correction makes four lists wrong
    // at once.
    RaceEntries->PbLaps.SetValue(1, 1, 10);
    RaceEntries->PbTime.SetValue(1, 1, 300000);
    RaceEntries->PbdLaps.SetValue(1, 1, 10);
    RaceEntries->PbdTime.SetValue(1, 1, 300000);
    UpdateResListsInit(Race);
    EXPECT_EQ(PriorTrackRecordHolder, QStringLiteral("Alice Brown"));
    // The shorter time does not help: 9 laps in 280 s is still worse than 10 laps in 300 s.
    SetCar(1, QStringLiteral("Alice Brown"), 9, 280000);
    TScriptedDialogs Questions;
    // Three questions get Yes and the last gets No, so four captions are expected below but just
    // three rebuilds.
    Questions.Answer(TDialogAnswer::Yes(), QStringLiteral("Rebuild FTD list? (FTD has been changed)"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("Rebuild Track Records? (TR changed)"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("PB for driver will be rebuilt - (No=list will be out of date (PB changed)"))
        .Answer(TDialogAnswer::No(), QStringLiteral("PBD for driver will be rebuilt No=list will be out of date (PBD changed)"));
    UpdateResLists(true, false, Race);
    EXPECT_TRUE(Questions.Failures().isEmpty()) << qPrintable(Questions.Failures().join(QLatin1Char('\n')));
    EXPECT_EQ(Questions.PendingAnswers(), 0);
    QStringList Captions;
    // (The race is read again from its file after each rebuild; the test saved none.)
    for (const TDialogRequest& Request : Questions.Requests())
        if (Request.Kind == TDialogKind::AskYesNo)
            Captions << Request.Caption;
    EXPECT_EQ(Captions, (QStringList{"Rebuilding FTD list", "Rebuilding track records", "Rebuilding PB's", "Rebuilding PBD's"}));
    EXPECT_EQ(Rebuilt, (QList<TResultListParts>{RebuildFastestOfDay, RebuildTrackRecords, RebuildPersonalBests}));
    // The recording lambda fills nothing in again, so the emptied row stays visible.
    EXPECT_EQ(FtdLaps->GetValue(1), -1) << "emptied for the rebuild";
}

TEST_F(ResultListsTest, TheCheckAloneNeitherRaisesNorSaves)
{
    UpdateResListsInit(Race);
    SetCar(1, QStringLiteral("Alice Brown"), 0, 0);
    SetCar(2, QStringLiteral("Carl Dunn"), 0, 0);
    TScriptedDialogs Questions;
    Questions.Answer(TDialogAnswer::No(), QStringLiteral("Rebuild FTD list? (FTD has been changed)"));
    // With the second argument true the question still comes, but no file is saved and car 2's
    // personal best stays at 0.
    UpdateResLists(true, true, Race);
    EXPECT_TRUE(Questions.Failures().isEmpty()) << qPrintable(Questions.Failures().join(QLatin1Char('\n')));
    EXPECT_TRUE(Saved.isEmpty());
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 2), 0) << "no personal best raised";
    // The race of the race screen is never checked.
    CurrentRunRace->Name = Race.Name;
    TScriptedDialogs None;
    UpdateResLists(true, false, *CurrentRunRace);
    EXPECT_EQ(None.Requests().size(), 0);
    EXPECT_TRUE(Saved.isEmpty());
}

// With the first argument false the race counts as a new result: no init call is needed, better
// values go straight into the lists and nothing is saved.
TEST_F(ResultListsTest, ARaceRaisesTheFastestOfTheDayAndThePersonalBests)
{
    // One lap below the winner's 10, so the race beats it although the time in the row is the
    // same.
    FtdLaps->SetValue(1, 9);
    UpdateResLists(false, false, Race);
    EXPECT_EQ(FtdLaps->GetValue(1), 10);
    EXPECT_EQ(FtdDriverNames->GetValue(1), QStringLiteral("Alice Brown"));
    EXPECT_EQ(RaceEntries->PbLaps.GetValue(1, 2), 9);
    EXPECT_EQ(RaceEntries->PbdTime.GetValue(1, 2), 290000);
    EXPECT_TRUE(Saved.isEmpty());
}

} // namespace
