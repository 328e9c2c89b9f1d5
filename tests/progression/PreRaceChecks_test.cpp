/*
 * Runs the checks made before a race against a small meeting held in memory, and judges them by
 * what the user would have been told. Each test changes a few cells of the shared tables or
 * preferences, calls a check and compares the texts caught in Dialogs, or the lines caught by a
 * seam put in place of the status bar. The texts pile up within a test, so a count that stays the
 * same proves that a call kept silent. The duplicate checks work on small result files written
 * into the save folder, not on the tables.
 */
#include "progression/PreRaceChecks.h"

#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "platform/DiskSpace.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class PreRaceChecksTest : public TMeetingStateTest {
protected:
    // SaveDirectory is a global the checks read for themselves, so it has to point at an existing
    // folder before any of them runs. The small meeting comes after the base set-up, as it fills
    // the tables the base has made ready.
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SetUpSmallMeeting();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
    }

    // Builds the shortest result file with a chosen header: version, header, start time, the mark
    // that ends the car blocks, a passing count of 0 and an empty line. The duplicate check tells
    // races apart by the header, so no car blocks are needed.
    void WriteHeader(const QString& Name, const QString& Header) const
    {
        WriteFileBytes(QDir(SaveDirectory).filePath(Name),
                       ("9.3.1.75\r\n" + Header + "\r\n14:05 03/06/2018\r\n##_##\r\n0\r\n\r\n").toLatin1());
    }
};

TEST_F(PreRaceChecksTest, DiskBelowTenMegabytesIsReported)
{
    // One byte under the limit. The text expected below spells out 10485759, so the test also pins
    // LowDiskSpaceBytes to 10485760, which is 10 * 1024 * 1024.
    int64_t Free = LowDiskSpaceBytes - 1;
    QString Asked;
    // Free is captured by reference: each later assignment to it changes what the next ChkDisk
    // call is told, without a new seam.
    TScopedSeam<TFreeDiskSpaceRoutine> Space(FreeDiskSpaceRoutine, [&](const QString& Folder) {
        Asked = Folder;
        return Free;
    });
    ChkDisk();
    EXPECT_EQ(Asked, SaveDirectory);
    // The byte count is grouped in the manner of the default locale, so the expected text is built
    // with QLocale and not written out with fixed separators.
    EXPECT_EQ(Dialogs.Texts(), QStringList{"Disk space in Save folder below 10 Megs " + QLocale().toString(qint64(10485759))
                                           + " bytes available on Drive :" + SaveDirectory});
    // Exactly at the limit there is no notice, so the comparison is a strict "less than".
    Free = LowDiskSpaceBytes;
    ChkDisk();
    EXPECT_EQ(Dialogs.Texts().size(), 1);
    // A file system that cannot be read counts as full.
    Free = -1;
    ChkDisk();
    ASSERT_EQ(Dialogs.Texts().size(), 2);
    EXPECT_TRUE(Dialogs.Texts()[1].contains(QStringLiteral("below 10 Megs -1 bytes")));
    // The switch is global. It is off for the one call only and on again before the result is
    // judged.
    WarnLowDiskSpace = false;
    ChkDisk();
    WarnLowDiskSpace = true;
    EXPECT_EQ(Dialogs.Texts().size(), 2);
}

// No seam here: the real routine is asked. An empty folder name gives -1, the same value the test
// above feeds to ChkDisk as a file system that cannot be read.
TEST_F(PreRaceChecksTest, RealFreeSpaceOfTheMeetingFolderIsRead)
{
    EXPECT_GT(FreeDiskSpace(SaveDirectory), 0);
    EXPECT_EQ(FreeDiskSpace(QString()), -1);
}

// The race checked is row 1. Any positive fee, even 0.005, is still owed and a negative one is
// not; a fee of 0 counts as unpaid as long as some entry of the meeting carries a fee, which is
// why Eve Ford is named at first.
TEST_F(PreRaceChecksTest, UnpaidDriversOfTheNextRace)
{
    RaceEntries->EntryFees.SetValue(1, 1, 0.005);  // Alice Brown: unpaid
    RaceEntries->EntryFees.SetValue(1, 2, -5.0);   // Carl Dunn: a credit counts as paid
    RaceEntries->EntryFees.SetValue(1, 3, 0.0);    // Eve Ford: exempt once fees are worked out
    RaceEntries->ID2.SetValue(1, 3, QLatin1Char('X'));
    LivePreferences->AutoCalcExempt = QLatin1Char('X');
    ChkUnpaidDrs();
    // One notice naming them all.
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Unpaid driver in next race: Alice Brown, Eve Ford"}));
    // With AutoCalcUse on, an entry whose ID2 equals AutoCalcExempt is let off. Eve Ford carries
    // that 'X' and drops out, while Alice Brown stays.
    LivePreferences->AutoCalcUse = true;
    ChkUnpaidDrs();
    EXPECT_EQ(Dialogs.Texts().size(), 2);
    EXPECT_EQ(Dialogs.Texts().last(), QStringLiteral("Unpaid driver in next race: Alice Brown"));
    // An enduro in the first row is not checked.
    RaceData->Method.SetValue(1, QLatin1Char('E'));
    ChkUnpaidDrs();
    EXPECT_EQ(Dialogs.Texts().size(), 2);
}

// Where no entry of the meeting carries a fee, nobody owes one, unless his entry is marked owed.
TEST_F(PreRaceChecksTest, AMeetingWithoutFeesHasNoUnpaidDriversButThoseMarkedOwed)
{
    // Every slot of every row has to be cleared: one fee left anywhere would turn the zeros of the
    // next race back into unpaid entries, as in the test above.
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
            RaceEntries->EntryFees.SetValue(Row, Slot, 0.0);
    ChkUnpaidDrs();
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
    // The owed mark works without any fee: slot 2 still holds 0.0, yet Carl Dunn is now named and
    // nobody else is.
    RaceEntries->EntryFeeOwed.SetValue(1, 2, true);
    ChkUnpaidDrs();
    EXPECT_EQ(Dialogs.Texts(), QStringList{"Unpaid driver in next race: Carl Dunn"});
}

TEST_F(PreRaceChecksTest, EmptyRacesOnceAnyClassHasDrivers)
{
    QStringList Lines;
    // Text and options are joined with '|', so one string comparison covers both, here the message
    // and its option "H".
    TScopedSeam<TStatusBarMessageRoutine> Bar(StatusBarMessageRoutine, [&](const QString& Text, const QString& Options) {
        Lines << Text + QLatin1Char('|') + Options;
    });
    RaceData->Name.SetValue(3, QStringLiteral("Stock"));
    RaceData->Group.SetValue(3, QLatin1Char('B'));
    RaceData->Name.SetValue(4, QStringLiteral("Practice"));
    // Row 4 has no drivers either, but controlled practice is not reported as empty; only row 3
    // is.
    RaceData->ControlPractice.SetValue(4, true);
    ChkEmpty();
    EXPECT_EQ(Lines, QStringList{"Empty Race! - Stock  group B|H"});
    // No driver anywhere: nothing is empty yet.
    Lines.clear();
    // Clearing the entries leaves the class names in place. Row 3 is as empty as before, and what
    // silences the check is that no class has a driver any more.
    RaceEntries->Clear();
    ChkEmpty();
    EXPECT_TRUE(Lines.isEmpty());
}

TEST_F(PreRaceChecksTest, DriversAtABlankFlag)
{
    // A flag belongs to a slot, not to a race, so blanking flag 2 touches whoever sits in slot 2
    // of each race. Here that is Carl Dunn alone.
    LivePreferences->CarFlag.SetValue(2, QString());
    // Both descriptions end up in the text: "Racer" gives "Racers Setup screen" and "Race" begins
    // the line that names the driver.
    LivePreferences->DescriptionDriver = QStringLiteral("Racer");
    LivePreferences->DescriptionMeetingRace = QStringLiteral("Race");
    RaceData->Group.SetValue(1, QLatin1Char('A'));
    ChkNA();
    EXPECT_EQ(Dialogs.Texts(),
              QStringList{"Driver exists at N/A (blank) flag: Race :Buggy Group:A Driver:Carl Dunn\r\n(The various sort "
                          "options on the Racers Setup screen will \"skip\" these N/A transponders - or else, change the "
                          "blank flag to a non-blank and move racers manually)"});
    WarnBlankFlagDrivers = false;
    ChkNA();
    WarnBlankFlagDrivers = true;
    EXPECT_EQ(Dialogs.Texts().size(), 1);
    // Several drivers at blank flags: one notice naming each.
    LivePreferences->CarFlag.SetValue(1, QString());
    ChkNA();
    // The names come slot by slot, and within a slot race by race: Gus Hall, in slot 1 of another
    // race, stands before Carl Dunn, in slot 2 of the first.
    ASSERT_EQ(Dialogs.Texts().size(), 2);
    const QString Listed = Dialogs.Texts()[1];
    EXPECT_TRUE(Listed.startsWith(QStringLiteral("Driver exists at N/A (blank) flag: Race :Buggy Group:A Driver:Alice Brown\r\n")))
        << Listed.toStdString();
    EXPECT_TRUE(Listed.contains(QStringLiteral(" Driver:Gus Hall\r\nRace :Buggy Group:A Driver:Carl Dunn\r\n(The various sort")))
        << Listed.toStdString();
}

TEST_F(PreRaceChecksTest, ChecksWaitForALoadedMeeting)
{
    // No free space at all and a blank flag at an occupied slot would each raise a notice. The
    // cleared flag is what holds the checks back.
    MeetingDataLoaded = false;
    TScopedSeam<TFreeDiskSpaceRoutine> Space(FreeDiskSpaceRoutine, [](const QString&) { return int64_t(0); });
    LivePreferences->CarFlag.SetValue(1, QString());
    ChkUnpaidDrs();
    ChkDisk();
    ChkNA();
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
}

TEST_F(PreRaceChecksTest, DuplicateResultFilesAreReportedInBothOrders)
{
    // Files 01 and 02 count as the same race although case and a trailing space differ ("Buggy" a,
    // "buggy " A). File 03 is another round, and the interim copy Race Result02.int is passed over
    // although its header matches too.
    WriteHeader(QStringLiteral("Race Result01.dat"), QStringLiteral("Buggy,a,1,\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"));
    WriteHeader(QStringLiteral("Race Result02.dat"), QStringLiteral("buggy ,A,1,\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"));
    WriteHeader(QStringLiteral("Race Result03.dat"), QStringLiteral("Buggy,A,2,\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"));
    WriteHeader(QStringLiteral("Race Result02.int"), QStringLiteral("Buggy,A,1,\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"));
    CheckForDuplicateRaces();
    const QString Tail = QStringLiteral("\r\nDuplicate race results are usually caused by NOT creating a new folder for EACH "
                                        "meeting.\r\nSorts will not be able to work correctly if you have duplicates - "
                                        "incorrect races should be deleted using \"Adjust Race Results\" from the \"Run a "
                                        "Meeting\" menu");
    // Each file of a pair is reported against the other, so one pair makes two errors, each
    // showing the class and group as its own file spells them.
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 2);
    EXPECT_EQ(Dialogs.Texts()[0], "ERROR! Duplicates found - files for the same class, same group, same round).\r\n"
                                  "Class:Buggy Group:a Round:1 Files:01 and 02" + Tail);
    EXPECT_EQ(Dialogs.Texts()[1], "ERROR! Duplicates found - files for the same class, same group, same round).\r\n"
                                  "Class:buggy Group:A Round:1 Files:02 and 01" + Tail);
}

// Two result files that are no regular files (a FIFO, a folder) are no pair of duplicates: each
// is told once as a file that cannot be read, and no duplicate is reported.
TEST_F(PreRaceChecksTest, UnreadableResultFilesAreToldNotReportedAsDuplicates)
{
    // Opening a FIFO for reading waits until somebody writes to it, so the kind of the file has to
    // be found out before it is opened; otherwise this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(JoinPath(SaveDirectory, QStringLiteral("Race Result01.dat"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(JoinPath(SaveDirectory, QStringLiteral("Race Result02.dat"))));
    CheckForDuplicateRaces();
    // The second pass meets the same two files and adds no text: the count below stays at one
    // notice for each.
    CheckForDuplicateRaces();
    const QStringList Texts = Dialogs.Texts();
    ASSERT_EQ(Texts.size(), 2) << Texts.join('|').toStdString();
    EXPECT_TRUE(Texts[0].contains(QStringLiteral("not a regular file but a FIFO"))) << Texts[0].toStdString();
    EXPECT_TRUE(Texts[1].contains(QStringLiteral("not a regular file but a folder"))) << Texts[1].toStdString();
    EXPECT_TRUE(Texts.filter(QStringLiteral("Duplicates found")).isEmpty());
}

// In a final the third header field is 'F' and the fourth is the leg. Legs 1 and 2 of one final
// are different races; file 03 repeats leg 1 and file 04 repeats leg 2. The leg is named in the
// text for leg 2 but not for leg 1, and no round is shown for either.
TEST_F(PreRaceChecksTest, FinalLegsAreToldApart)
{
    WriteHeader(QStringLiteral("Race Result01.dat"), QStringLiteral("Buggy,A,F,1,1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"));
    WriteHeader(QStringLiteral("Race Result02.dat"), QStringLiteral("Buggy,A,F,2,1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"));
    CheckForDuplicateRaces();
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
    WriteHeader(QStringLiteral("Race Result03.dat"), QStringLiteral("Buggy,A,F,1,1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"));
    CheckForDuplicateRaces();
    ASSERT_EQ(Dialogs.Texts().size(), 2);
    EXPECT_TRUE(Dialogs.Texts()[0].contains(QStringLiteral("Class:Buggy Group:A Files:01 and 03\r\n")));
    WriteHeader(QStringLiteral("Race Result04.dat"), QStringLiteral("Buggy,A,F,2,1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"));
    CheckForDuplicateRaces();
    EXPECT_TRUE(Dialogs.Texts().last().contains(QStringLiteral("Class:Buggy Group:A Final Leg:2 Files:04 and 02\r\n")));
}

// The first file found makes the list two long, because entry 0 is a placeholder and files count
// from 1. With no files the list stays empty, so a reader must not expect entry 0 to be there. A
// final is kept as round 15 plus its leg: leg 2 gives 17.
TEST_F(PreRaceChecksTest, GatheringLeavesTheListAloneWithoutFiles)
{
    std::vector<TDupRaceData> List;
    GatherCheckDuplicate(List);
    EXPECT_TRUE(List.empty());
    WriteHeader(QStringLiteral("Race Result07.dat"), QStringLiteral("Buggy,B,F,2,1,1,15,5,5,T,G,0,0.0,\" \",,0,1,R,FALSE"));
    GatherCheckDuplicate(List);
    ASSERT_EQ(List.size(), 2u);
    EXPECT_EQ(List[1].ClassName, QStringLiteral("Buggy"));
    EXPECT_EQ(List[1].Group, QLatin1Char('B'));
    EXPECT_EQ(List[1].Round, 17);
    EXPECT_EQ(List[1].LegNo, 2);
    EXPECT_EQ(List[1].FileNo, 7);
    EXPECT_EQ(List[1].Method, QLatin1Char('R'));
}

} // namespace
