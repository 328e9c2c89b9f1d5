#include "progression/Marshals.h"
#include "setup/TurnDialFrequency.h"

#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "platform/SpeechEngineRecording.h"
#include "../model/MeetingStateTest.h"
#include "../support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

QString FixturePath(const QString& Name) { return QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/") + Name; }

// Rows "Buggy" A, "Buggy" B and "Truggy" A; round 1 runs them as races 1 to 3, round 2 as
// races 4 to 6. Row 1 has four drivers, row 2 three, row 3 two.
class MarshalsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        const char* Classes[] = {"Buggy", "Buggy", "Truggy"};
        const char Groups[] = {'A', 'B', 'A'};
        for (int Row = 1; Row <= 3; ++Row) {
            RaceData->Name.SetValue(Row, QString::fromLatin1(Classes[Row - 1]));
            RaceData->Group.SetValue(Row, QLatin1Char(Groups[Row - 1]));
        }
        const QStringList Names[] = {{"Ann Entry", "Ben Entry", "Cy Entry", "Di Entry"},
                                     {"Bob Grey", "Dan Hill", "Ed Ives"},
                                     {"Gus Hall", "Ian Jones"}};
        for (int Row = 1; Row <= 3; ++Row)
            for (int Slot = 1; Slot <= Names[Row - 1].size(); ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, Names[Row - 1][Slot - 1]);
        for (int Race = 1; Race <= 6; ++Race) {
            OverallRaces->RacePointer.SetValue(Race, int32_t((Race - 1) % 3 + 1));
            OverallRaces->RoundNo.SetValue(Race, int32_t((Race - 1) / 3 + 1));
        }
        OverallRaceNumber = 1;
        MeetingDataLoaded = true;
        LivePreferences->RaceToMarshal = 1;
        SetupMarshals();  // as the start-up does
    }
    void TearDown() override
    {
        RaceRunningState = RUNNING_NOTHING;
        MarshalRaceNumber = 0;
        TMeetingStateTest::TearDown();
    }

    static QString Cell(int Column, int Row) { return MarshalsBoxDisplay().Rows.value(Row - 1).value(Column); }
    static QStringList NameColumn(int Rows)
    {
        QStringList Names;
        for (int Row = 1; Row <= Rows; ++Row)
            Names << Cell(1, Row);
        return Names;
    }
    // The small result file ("Buggy" A, heat round 2) stored in the meeting as Name.
    QString StoreResult(const QString& Name, const QString& From = QString(), const QString& To = QString())
    {
        QFile Source(FixturePath(QStringLiteral("small_race.dat")));
        EXPECT_TRUE(Source.open(QIODevice::ReadOnly));
        QByteArray Bytes = Source.readAll();
        if (!From.isEmpty())
            Bytes.replace(From.toLatin1(), To.toLatin1());
        const QString FileName = QDir(SaveDirectory).filePath(Name);
        QFile Target(FileName);
        EXPECT_TRUE(Target.open(QIODevice::WriteOnly));
        Target.write(Bytes);
        return FileName;
    }
};

TEST_F(MarshalsTest, SourceRaceByTheMarshallingChoice)
{
    struct TCase {
        const char* Name;
        int Choice;
        uint16_t Next;
        QString Caption;
        QStringList Names;
    };
    const TCase Cases[] = {
        // The first race: the first race of round 2 stepped back once, so the last of round 1.
        {"race after their race, first race", 1, 1, QStringLiteral("Marshals from Truggy A"), {"Gus Hall", "Ian Jones"}},
        {"race after their race", 1, 3, QStringLiteral("Marshals from Buggy B"), {"Bob Grey", "Dan Hill", "Ed Ives"}},
        // The last of round 2 stepped back once: the second-to-last of round 2.
        {"two races after, first race", 2, 1, QStringLiteral("Marshals from Buggy B"), {"Bob Grey", "Dan Hill", "Ed Ives"}},
        {"race before their race", 3, 1, QStringLiteral("Marshals from Buggy B"), {"Bob Grey", "Dan Hill", "Ed Ives"}},
        {"next group in their class", 4, 5, QStringLiteral("Marshals from Buggy A"), {"Ann Entry", "Ben Entry", "Cy Entry", "Di Entry"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LivePreferences->RaceToMarshal = Case.Choice;
        OverallRaceNumber = Case.Next;
        DisplayMarshals(0, false);
        EXPECT_EQ(MarshalsBoxDisplay().Caption, Case.Caption);
        EXPECT_EQ(NameColumn(Case.Names.size()), Case.Names);
        EXPECT_EQ(Cell(0, 1), QStringLiteral("Red"));  // the car flags of the slots
        EXPECT_TRUE(MarshalsBoxDisplay().ShowBox);
    }
}

TEST_F(MarshalsTest, MarshallingGroupAndPassingOverNoMarshallingRows)
{
    // Rows 1 and 3 form one marshalling group: race 4 (row 1) is marshalled by race 3 (row 3).
    LivePreferences->RaceToMarshal = 5;
    RaceData->MarshalGroup.SetValue(1, int32_t(7));
    RaceData->MarshalGroup.SetValue(3, int32_t(7));
    OverallRaceNumber = 4;
    DisplayMarshals(0, false);
    EXPECT_EQ(MarshalRaceNumber, 3);

    // A row set to no marshalling is passed over and the step taken again.
    LivePreferences->RaceToMarshal = 1;
    RaceData->NoMarshalling.SetValue(2, true);
    OverallRaceNumber = 3;
    DisplayMarshals(0, false);
    EXPECT_EQ(MarshalRaceNumber, 1);
}

TEST_F(MarshalsTest, NoMarshalsFound)
{
    struct TCase {
        const char* Name;
        int Choice;
    };
    // Stepping back comes round to the start race; stepping forward would circle for ever and
    // is stopped after one pass over the running order.
    const TCase Cases[] = {{"back to the start race", 1}, {"circling forward", 3}};
    RaceData->NoMarshalling.SetValue(2, true);
    RaceData->NoMarshalling.SetValue(3, true);
    OverallRaces->RacePointer.SetValue(4, int32_t(2));  // round 2 runs rows 2, 2 and 3
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LivePreferences->RaceToMarshal = Case.Choice;
        DisplayMarshals(0, false);
        EXPECT_EQ(Cell(1, 1), QStringLiteral("No marshals"));
        EXPECT_EQ(Cell(1, 2), QStringLiteral("found!"));
        EXPECT_EQ(Cell(1, 3), QString());
    }
}

TEST_F(MarshalsTest, NoMarshalsRequested)
{
    struct TCase {
        const char* Name;
        std::function<void()> Arrange;
    };
    const TCase Cases[] = {
        {"one race row", [] {
             RaceData->Name.SetValue(2, QString());
             RaceData->Name.SetValue(3, QString());
             for (int Race = 1; Race <= 6; ++Race)
                 OverallRaces->RacePointer.SetValue(Race, int32_t(1));
         }},
        {"the next race's row", [] { RaceData->NoMarshalling.SetValue(1, true); }},
        {"an enduro meeting", [] { RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO)); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TearDown();
        SetUp();
        Case.Arrange();
        LivePreferences->RaceToMarshal = 2;
        DisplayMarshals(0, false);
        EXPECT_EQ(NameColumn(5), QStringList({QString(), "No marshals", "requested", "for this", "Race"}));
    }
}

TEST_F(MarshalsTest, StatesThatShowNoMarshals)
{
    RaceRunningState = RUNNING_RACE;
    DisplayMarshals(0, false);
    EXPECT_EQ(NameColumn(3), QStringList({QString(), "Race is in", "progress"}));

    RaceRunningState = RUNNING_NOTHING;
    MeetingDataLoaded = false;
    DisplayMarshals(0, false);
    EXPECT_EQ(MarshalsBoxDisplay().Caption, QStringLiteral("Marshals: "));
    EXPECT_EQ(NameColumn(2), QStringList({QString(), QString()}));

    // The results of the last race are still open.
    MeetingDataLoaded = true;
    OverallRaceNumber = 6;
    RaceRunningState = RUNNING_RACE_FINISHED;
    DisplayMarshals(0, false);
    EXPECT_EQ(MarshalsBoxDisplay().Caption, QStringLiteral("Marshals: (Meeting over)"));

    RaceRunningState = RUNNING_NOTHING;
    OverallRaceNumber = 1;
    RaceData->ControlPractice.SetValue(1, true);
    DisplayMarshals(0, false);
    EXPECT_EQ(MarshalsBoxDisplay().Caption, QStringLiteral("Marshals: Controlled Practice"));
    EXPECT_EQ(Cell(2, 1), QStringLiteral(" "));

    // The display switched off leaves the box as it was.
    RaceData->ControlPractice.SetValue(1, false);
    LivePreferences->RaceToMarshal = 0;
    DisplayMarshals(0, false);
    EXPECT_EQ(MarshalsBoxDisplay().Caption, QStringLiteral("Marshals: Controlled Practice"));
}

TEST_F(MarshalsTest, NewestResultOfTheRowAtOrBelowTheRoundBeatsTheEntries)
{
    StoreResult(QStringLiteral("Race Result01.dat"));
    StoreResult(QStringLiteral("race result02.DAT"), QStringLiteral("Alice Brown"), QStringLiteral("Zed Other"));
    // Race 5 (row 2, round 2) is marshalled by race 4: "Buggy" A in round 2, which has files.
    OverallRaceNumber = 5;
    DisplayMarshals(0, false);
    const QStringList Names = NameColumn(4);
    EXPECT_TRUE(Names.contains(QStringLiteral("Alice Brown"))) << Names.join(',').toStdString();  // the first listed
    EXPECT_FALSE(Names.contains(QStringLiteral("Zed Other")));
    EXPECT_FALSE(Names.contains(QStringLiteral("Ann Entry")));
    // Placed cars first, by finishing position.
    for (int s = 1; s < LivePreferences->MaximumCarsInRace; ++s)
        EXPECT_LE(std::abs(MarshalList.OrderKey.GetValue(s)), std::abs(MarshalList.OrderKey.GetValue(s + 1))) << s;

    // Race 2 is marshalled by race 1, "Buggy" A of round 1: the round-2 file is too late for it.
    OverallRaceNumber = 2;
    DisplayMarshals(0, false);
    EXPECT_EQ(NameColumn(4), QStringList({"Ann Entry", "Ben Entry", "Cy Entry", "Di Entry"}));

    // The first race after sorting with "Entries" takes its own row's entries, files or not.
    OverallRaces->RacePointer.SetValue(7, int32_t(1));
    OverallRaces->RoundNo.SetValue(7, int32_t(NumberOfHeatRounds + 1));
    LivePreferences->Marshal1stFinal = QLatin1Char('E');
    OverallRaceNumber = 7;
    DisplayMarshals(0, false);
    EXPECT_EQ(MarshalRaceNumber, 1);
    EXPECT_EQ(NameColumn(4), QStringList({"Ann Entry", "Ben Entry", "Cy Entry", "Di Entry"}));
}

TEST_F(MarshalsTest, UnreadableResultIsNoSource)
{
    // Cut short after its first car.
    const QString FileName = StoreResult(QStringLiteral("Race Result01.dat"));
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Head = File.readAll().left(120);
    File.close();
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Head);
    File.close();
    TScriptedDialogs Dialogs;  // the read reports the spoilt file
    OverallRaceNumber = 5;
    DisplayMarshals(0, false);
    EXPECT_EQ(NameColumn(4), QStringList({"Ann Entry", "Ben Entry", "Cy Entry", "Di Entry"}));
}

TEST_F(MarshalsTest, FrequencyColumn)
{
    // Row 3 marshals race 1: slot 1 on a band frequency, slot 2 on a turn-dial band, slot 3
    // blank, slot 4 on 2.4 GHz.
    RaceEntries->FreqBand1.SetValue(3, 1, int32_t(0));
    RaceEntries->FreqUsed.SetValue(3, 1, int32_t(2));
    RaceEntries->Frequencies.SetValue(3, 1, 2, QStringLiteral("27.145"));
    RaceEntries->FreqBand1.SetValue(3, 2, int32_t(2));
    RaceEntries->FreqBand2.SetValue(3, 2, int32_t(3));
    LivePreferences->FreqTurnDialBandData.SetValue(2, 3, int32_t(5));
    LivePreferences->FreqTurnDialBands.SetValue(5, QStringLiteral("Band five"));
    RaceEntries->FreqBand1.SetValue(3, 3, int32_t(-1));
    RaceEntries->Name.SetValue(3, 4, QStringLiteral("Kay Long"));
    RaceEntries->FreqBand1.SetValue(3, 4, int32_t(-1));
    DisplayMarshals(0, false);
    EXPECT_EQ(Cell(2, 1), QStringLiteral("27.145"));
    EXPECT_EQ(Cell(2, 2), QStringLiteral("Band five"));
    EXPECT_EQ(Cell(2, 3), QString());  // a blank name leaves its frequency unwritten
    EXPECT_EQ(Cell(2, 4), QStringLiteral("2.4Ghz Open"));
}

// Marshals taken from a stored race show each driver's frequency as the file holds it: the file
// keeps the text the race showed and no radio band, so nothing reads as 2.4 GHz that was not.
TEST_F(MarshalsTest, AStoredRaceShowsTheFrequenciesItHolds)
{
    // "Buggy" A of round 1, written by the result file writer: crystal channels, a turn-dial
    // band as the race put it into words, and one 2.4 GHz set.
    TResizeRunRace Race;
    Race.Name = QStringLiteral("Buggy");
    Race.Group = QLatin1Char('A');
    Race.RndNo = 1;
    Race.TotRnds = uint8_t(NumberOfHeatRounds);
    Race.Rtime = 5;
    Race.Time = QStringLiteral("14:05 03/06/2026");
    Race.StMth = QChar(START_HEADS_UP);
    // Drivers other than the entries', so that the names shown say where they came from.
    const QStringList Names{"Ann Racer", "Ben Racer", "Cy Racer", "Di Racer"};
    const QStringList Frequencies{"10", "12", "Band five", "2.4Ghz Open"};
    TResizeRunRaceDriver& Cars = *Race.Drivers[0];
    for (int Car = 1; Car <= 4; ++Car) {
        Cars.Name.SetValue(Car, Names[Car - 1]);
        Cars.Frequencies.SetValue(Car, 1, Frequencies[Car - 1]);
        Cars.RaceTimes.SetValue(Car, 1, 20000 * Car);
        Cars.RaceTimes.SetValue(Car, 2, TIMES_END_MARK);
    }
    AdjustResultFile = QDir(SaveDirectory).filePath(QStringLiteral("Race Result01.dat"));
    QString FileName;
    ASSERT_TRUE(SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName));
    // Race 2 is marshalled by race 1. The frequencies show in the screens' form, as the next
    // race's grid shows them: as channels, the race's own texts; as frequencies, their numbers.
    const TKeptValue<uint8_t> Mode(FrequencyDisplayMode);
    OverallRaceNumber = 2;
    for (const uint8_t Form : {1, 3}) {
        FrequencyDisplayMode = Form;
        DisplayMarshals(0, false);
        std::map<QString, QString> Shown;
        for (int Row = 1; Row <= 4; ++Row)
            Shown[Cell(1, Row)] = Cell(2, Row);
        for (int Car = 1; Car <= 4; ++Car)
            EXPECT_EQ(Shown[Names[Car - 1]], ConvertFrequencyText(Frequencies[Car - 1], Form)) << Names[Car - 1].toStdString();
    }
    EXPECT_NE(ConvertFrequencyText(QStringLiteral("10"), 3), QStringLiteral("10"));
}

TEST_F(MarshalsTest, CallingTheMarshals)
{
    TRecordingSpeechEngine* Engine = RestartSoundWithRecordingEngine();
    const auto Spoken = [Engine] {
        SoundWaitUntilDone();
        const QString Text = Engine->SpokenTexts(SPEECH_MAIN_VOICE).join(QLatin1Char('|'));
        Engine->ClearRecord();
        return Text;
    };
    // Race 3 is marshalled by row 2: three marshals named.
    LivePreferences->CallVolunteerMarshals = 4;
    OverallRaceNumber = 3;
    DisplayMarshals(0, true);
    const QString All = Spoken();
    EXPECT_TRUE(All.contains(LivePreferences->WavMarshalsCall.SpeechText)) << All.toStdString();
    for (const char* Name : {"Bob Grey", "Dan Hill", "Ed Ives"})
        EXPECT_TRUE(All.contains(QString::fromLatin1(Name))) << Name;
    const QString Volunteers = LivePreferences->WavVolunteerMarshals.SpeechText + LivePreferences->WavFlagID.SpeechText.GetValue(4)
                               + QStringLiteral(", ");
    EXPECT_TRUE(All.contains(Volunteers)) << All.toStdString();
    EXPECT_FALSE(All.contains(LivePreferences->WavFlagID.SpeechText.GetValue(3) + QStringLiteral(", ")));

    // Enough marshals: no volunteers called.
    LivePreferences->CallVolunteerMarshals = 3;
    DisplayMarshals(0, true);
    EXPECT_FALSE(Spoken().contains(LivePreferences->WavVolunteerMarshals.SpeechText));

    // A click on one row speaks that marshal only.
    OverallRaceNumber = 2;  // row 1, four marshals
    LivePreferences->CallVolunteerMarshals = 6;
    DisplayMarshals(4, true);
    const QString One = Spoken();
    EXPECT_TRUE(One.contains(QStringLiteral("Di Entry"))) << One.toStdString();
    for (const QString& Other : {LivePreferences->WavMarshalsCall.SpeechText, QStringLiteral("Ann Entry"),
                                 LivePreferences->WavVolunteerMarshals.SpeechText})
        EXPECT_FALSE(One.contains(Other)) << Other.toStdString();
    SoundFree();
}

} // namespace
