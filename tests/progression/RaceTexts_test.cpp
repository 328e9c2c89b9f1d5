/*
 * Checks the wording of rounds, races and restored-run notes, plus three small decisions: which
 * laps count as suspect, which preference file number is free, and how null characters are
 * replaced. The tests steer the functions mainly through shared state such as LivePreferences,
 * RaceData and PreferenceFilesFolder, set just before the call. Within a test the steps build on
 * each other, so a changed setting or race field stays in force for the later checks.
 */
#include "progression/RaceTexts.h"

#include "kit/tvDateTime.h"
#include "kit/tvUtilities.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "model/ShellServices.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using RaceTextsTest = TMeetingStateTest;

TEST_F(RaceTextsTest, RoundsInTheMeetingsWords)
{
    // The table below depends on this number: round 16 is the first one past the heats, and the
    // leg is the round minus 15, so 17 gives Leg 2 and 21 gives Leg 6.
    ASSERT_EQ(NumberOfHeatRounds, 15);
    const TPreferences& P = *LivePreferences;
    struct TCase {
        int Round;
        char Method;
        QString Text;
    };
    // During the heats method R selects the round word, while F and C select the heat word. From
    // round 16 on, R and F read the same.
    const TCase Cases[] = {
        {2, 'R', P.DescriptionMeetingRound + QStringLiteral(" 2")},
        {2, 'F', P.DescriptionMeetingHeat + QStringLiteral(" 2")},
        {15, 'C', P.DescriptionMeetingHeat + QStringLiteral(" 15")},
        {16, 'R', P.DescriptionMeetingFinal},
        {16, 'F', P.DescriptionMeetingFinal},
        {17, 'F', P.DescriptionMeetingFinal + QStringLiteral(", Leg 2")},
        {21, 'R', P.DescriptionMeetingFinal + QStringLiteral(", Leg 6")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Round << Case.Method);
        EXPECT_EQ(GetRoundDescription(Case.Round, QLatin1Char(Case.Method)), Case.Text);
    }
    // The table builds its expected texts from the preferences, so this literal is what pins the
    // default word itself.
    EXPECT_EQ(GetRoundDescription(16, QLatin1Char('F')), QStringLiteral("Main"));
    LivePreferences->DescriptionMeetingHeat = QStringLiteral("Heat");
    LivePreferences->DescriptionMeetingRound = QStringLiteral("Round");
    EXPECT_EQ(GetRoundDescription(2, QLatin1Char('F')), QStringLiteral("Heat 2"));
    EXPECT_EQ(GetRoundDescription(2, QLatin1Char('R')), QStringLiteral("Round 2"));
}

TEST_F(RaceTextsTest, RaceDescriptions)
{
    TPreferences& P = *LivePreferences;
    P.DescriptionMeetingRound = QStringLiteral("Round");
    P.DescriptionMeetingFinal = QStringLiteral("Final");
    P.DescriptionMeetingRace = QStringLiteral("Race");
    // Both entries share a name, so only the group tells them apart. The blanks around the name in
    // Race must not reach the text.
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(1, QLatin1Char('A'));
    RaceData->Name.SetValue(2, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    TResizeRunRace Race;
    Race.Name = QStringLiteral(" Buggy ");
    Race.Group = QLatin1Char('B');
    Race.Method = QLatin1Char('F');
    Race.RndNo = 3;
    Race.RaceRnd = 2;
    EXPECT_EQ(GetRaceDescription(Race), QStringLiteral("Buggy B Round 3 Race 2"));
    // The leg comes from LegNo here, not from the round: RndNo stays 16 while LegNo 2 adds "Leg
    // 2". Leg 1 is left out.
    Race.RndNo = 16;
    Race.LegNo = 1;
    EXPECT_EQ(GetRaceDescription(Race), QStringLiteral("Buggy B Final Race 2"));
    Race.LegNo = 2;
    Race.Method = QLatin1Char('C');
    EXPECT_EQ(GetRaceDescription(Race), QStringLiteral("Buggy 1/2 Odd  Final Leg 2 Race 2"));
    Race.Group = QLatin1Char(' ');
    Race.Method = QLatin1Char('F');
    EXPECT_EQ(GetRaceDescription(Race), QStringLiteral("Buggy Final Leg 2 Race 2"));
    // Method E drops group, round, leg and race number, although all of them are still set.
    Race.Method = QLatin1Char('E');
    Race.Group = QLatin1Char('A');
    EXPECT_EQ(GetRaceDescription(Race), QStringLiteral("Buggy"));
}

TEST_F(RaceTextsTest, SuspectLapsLieStrictlyBetweenTheBounds)
{
    TPreferences& P = *LivePreferences;
    // The limits are percentages above the reference lap: for 20000, 50 gives 30000 and 150 gives
    // 50000. A lap equal to either limit is not suspect.
    P.SuspectLapsVarn1 = 50;
    P.SuspectLapsVarn2 = 150;
    const std::pair<int, bool> Laps[] = {{31000, true}, {30000, false}, {30001, true}, {49999, true},
                                         {50000, false}, {60000, false}, {20000, false}};
    for (const auto& [Lap, Suspect] : Laps)
        EXPECT_EQ(IsSuspectLap(20000, Lap), Suspect) << Lap;
    // No upper bound.
    P.SuspectLapsVarn2 = 0;
    EXPECT_TRUE(IsSuspectLap(20000, 60000));
    EXPECT_FALSE(IsSuspectLap(20000, 30000));
    // This switch overrides the limits: 31000 was suspect above.
    P.SuspectLapsIgnore = true;
    EXPECT_FALSE(IsSuspectLap(20000, 31000));
}

TEST_F(RaceTextsTest, NextFreePreferenceSetOnDisk)
{
    const QString SavedFolder = PreferenceFilesFolder;
    PreferenceFilesFolder = Path(QStringLiteral("Preference Files"));
    ASSERT_TRUE(QDir().mkpath(PreferenceFilesFolder));
    auto Write = [](int Number) {
        QFile File(JoinPath(PreferenceFilesFolder, PreferencesMain + NumberToFileCode(uint16_t(Number)) + PreferencesExt));
        // ASSERT_TRUE needs a function returning void, which this lambda is. File closes on
        // leaving it, so the file is complete before the next lookup.
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("2018.2.0.1\r\n");
    };
    EXPECT_EQ(GetNextPreferenceFileNumber(QLatin1Char('P')), 1);
    // The gap at 3 shows that the lowest free number is wanted, not the highest plus one.
    for (int Number : {1, 2, 4})
        Write(Number);
    EXPECT_EQ(GetNextPreferenceFileNumber(QLatin1Char('P')), 3);
    for (int Number = 3; Number <= 98; ++Number)
        Write(Number);
    EXPECT_EQ(GetNextPreferenceFileNumber(QLatin1Char('P')), 99);
    EXPECT_EQ(GetNextPreferenceFileNumber(QLatin1Char('D')), 0);
    PreferenceFilesFolder = SavedFolder;
}

TEST_F(RaceTextsTest, NullCharactersBecomeBlanks)
{
    QStringList Lines;
    // Lines is declared before Bar and so outlives it, which matters because the lambda holds a
    // reference to it.
    const TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine,
                                                    [&Lines](const QString& Text, const QString&) { Lines << Text; });
    QString Text = QStringLiteral("Ann");
    ReplaceNullCharacters(Text);
    EXPECT_EQ(Text, QStringLiteral("Ann"));
    EXPECT_TRUE(Lines.isEmpty());
    // The explicit length is needed because fromUtf16 would otherwise stop at the first null. Two
    // nulls still produce a single message.
    Text = QString::fromUtf16(u"A\0n\0", 4);
    ReplaceNullCharacters(Text);
    EXPECT_EQ(Text, QStringLiteral("A n "));
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_EQ(Lines[0], QStringLiteral("Illegal character (ASCII 0) changed to blank\r\nA n "));
}

TEST_F(RaceTextsTest, RestoredRaceNote)
{
    TResizeRunRace Race;
    Race.Time = QStringLiteral("14:05 04/05/2024");
    QString Expected;
    ParseDateTimeText(QLatin1Char('D'), Race.Time, Expected);
    // Without this check, an empty date on both sides would let the comparison pass.
    ASSERT_FALSE(Expected.isEmpty());
    QString Note;
    PrtRst(Race, Note);
    EXPECT_EQ(Note, QStringLiteral("Restored-run at ") + Expected);
}

} // namespace
