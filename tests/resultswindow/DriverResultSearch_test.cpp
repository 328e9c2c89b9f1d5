/*
 * Checks the search that goes through a meeting folder's numbered race files for a driver's name
 * and opens the results display on the file it finds. FindDriverResults starts a search and
 * FindNextDriverResults carries it on; the second takes just the folder, so what was searched for
 * and where the last hit lay live in shared state. The fixture writes small race files, records
 * the openings of the display instead of looking at a window, and compares file, car mask, notices
 * and the remembered file number.
 */
#include "resultswindow/DriverResultSearch.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "progression/DriverResultFiles.h"
#include "results/AdjustResultsSearch.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class DriverResultSearchTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        // These globals outlive a test, so a name or file number left by an earlier search would
        // steer a later continue.
        DriverSearchName.clear();
        DriverSearchFileNumber = 0;
    }

    QString File(uint16_t Number) const { return RaceResultFileName(SaveDirectory, Number); }

    // "file,mask" of each opening of the results display so far.
    QStringList Displayed() const
    {
        // Argument 0 is the full path, cut down to the file name so that the expected texts do not
        // depend on the test folder; argument 1 is the car mask.
        QStringList Opened;
        for (const QStringList& Arguments : Recorded.Arguments(QStringLiteral("DisplayResultsProc")))
            Opened << QFileInfo(Arguments.value(0)).fileName() + QLatin1Char(',') + Arguments.value(1);
        return Opened;
    }


    TRecordedCalls Recorded;
    TRecordedResultsWindows Windows;
    // How often the "Adjust Results" window was told to show its search buttons.
    int SearchControlsShown = 0;
    // Held as a member, so the replacement that captures this lasts no longer than the fixture
    // whose counter it raises.
    const TScopedSeam<std::function<void()>> SearchControls{DriverSearchControlsShower, [this] { ++SearchControlsShown; }};
};

TEST_F(DriverResultSearchTest, HitsOneAfterAnotherThenNoMoreUntilANewSearch)
{
    WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Bob Jones"), QStringLiteral("Al Smith")});
    WriteDriverRace(5, QStringLiteral("Buggy"), {QStringLiteral("Cy Dunn")});
    WriteDriverRace(7, QStringLiteral("Truggy"), {QStringLiteral("Dee Ray"), QStringLiteral("Eve Fox"), QStringLiteral("al smith")});
    PadNameInFile(File(7), QStringLiteral("al smith"));
    // Number 200 lies far behind 7, so the last continue has to step over a long run of numbers
    // without a file.
    WriteDriverRace(200, QStringLiteral("Buggy"), {QStringLiteral("Bob Jones")});

    // Found whatever the case and the blanks around the name in the file.
    EXPECT_TRUE(FindDriverResults(QStringLiteral(" AL Smith"), SaveDirectory));
    EXPECT_EQ(Displayed(), QStringList{"Race Result03.dat,4"});  // car 2: bit 2
    EXPECT_EQ(AdjustResultFile, File(3));
    EXPECT_EQ(DriverSearchFileNumber, 3);
    EXPECT_EQ(SearchControlsShown, 1);

    EXPECT_TRUE(FindNextDriverResults(SaveDirectory));
    // Al Smith is car 3 in this file, so the mask is 1 shifted left by 3, which is 8.
    EXPECT_EQ(Displayed(), (QStringList{"Race Result03.dat,4", "Race Result07.dat,8"}));
    EXPECT_EQ(AdjustResultFile, File(7));
    EXPECT_EQ(DriverSearchFileNumber, 7);

    // Nothing after 7: told, and the number stays at the last hit, so the next continue looks
    // past it again.
    for (int Again = 1; Again <= 2; ++Again) {
        EXPECT_FALSE(FindNextDriverResults(SaveDirectory));
        EXPECT_EQ(DriverSearchFileNumber, 7);
        EXPECT_EQ(Displayed().size(), 2);
        EXPECT_EQ(AdjustResultFile, File(7));
    }
    // The notice carries the name as it was typed, with its leading blank, although the comparison
    // ignores that blank.
    EXPECT_EQ(NoticeTexts(Notices), (QStringList{"23: AL Smith", "23: AL Smith"}));
    EXPECT_EQ(DialogMessages[23], QStringLiteral("No results found for Driver: "));
    // One showing for each of the two hits; the two failed continues add none.
    EXPECT_EQ(SearchControlsShown, 2);

    // A new search starts again from file 1.
    EXPECT_TRUE(FindDriverResults(QStringLiteral("Bob Jones"), SaveDirectory));
    EXPECT_EQ(Displayed().last(), QStringLiteral("Race Result03.dat,2"));
    EXPECT_TRUE(FindNextDriverResults(SaveDirectory));
    EXPECT_EQ(Displayed().last(), QFileInfo(File(200)).fileName() + QStringLiteral(",2"));
    EXPECT_EQ(DriverSearchFileNumber, 200);
}

TEST_F(DriverResultSearchTest, NoFileOrNoDriverTellsAndMarksNoHit)
{
    EXPECT_FALSE(FindDriverResults(QStringLiteral("Al Smith"), SaveDirectory));
    EXPECT_EQ(DriverSearchFileNumber, 0);
    WriteDriverRace(1, QStringLiteral("Buggy"), {QStringLiteral("Bob Jones")});
    EXPECT_FALSE(FindDriverResults(QStringLiteral("Al Smith"), SaveDirectory));
    EXPECT_FALSE(FindDriverResults(QStringLiteral("Al Smith"), Path(QStringLiteral("no such folder"))));
    // An empty folder, a file without the driver and a folder that does not exist each give one
    // notice with the same text.
    EXPECT_EQ(NoticeTexts(Notices), (QStringList{"23:Al Smith", "23:Al Smith", "23:Al Smith"}));
    EXPECT_TRUE(Displayed().isEmpty());
    EXPECT_EQ(SearchControlsShown, 0);
    // An empty name finds no empty slot.
    EXPECT_FALSE(FindDriverResults(QString(), SaveDirectory));
    EXPECT_TRUE(Displayed().isEmpty());
}

TEST_F(DriverResultSearchTest, CarsFromSixteenOnAreOpenedWithNoCarMarked)
{
    LivePreferences->MaximumCarsInRace = 20;
    QStringList Names;
    for (int Car = 1; Car <= 16; ++Car)
        Names << QStringLiteral("Driver %1").arg(Car);
    WriteDriverRace(2, QStringLiteral("Buggy"), Names);
    // The mask is 1 shifted left by the car number and has to fit 16 bits: car 1 gives 2 and car
    // 15 gives 32768, while car 16 would need 65536 and gets 0. The file is still opened then,
    // with no car marked.
    const struct {
        int Car;
        const char* Mask;
    } Cases[] = {{1, "2"}, {15, "32768"}, {16, "0"}};
    for (const auto& Case : Cases) {
        EXPECT_TRUE(FindDriverResults(QStringLiteral("driver %1").arg(Case.Car), SaveDirectory)) << Case.Car;
        EXPECT_EQ(Displayed().last(), QStringLiteral("Race Result02.dat,") + QLatin1String(Case.Mask)) << Case.Car;
    }
    EXPECT_EQ(DriverSearchCarMask(0), 0);
    EXPECT_EQ(DriverSearchCarMask(17), 0);
}

TEST_F(DriverResultSearchTest, ADamagedFileIsToldAndTheSearchGoesOn)
{
    WriteDriverRace(4, QStringLiteral("Buggy"), {QStringLiteral("Al Smith")});
    // The file stops after its second line and has a lower number than the good one, so the search
    // meets it first and must get past it to reach file 4.
    WriteCrLfLines(File(2), {QStringLiteral("2018.2.7"), QStringLiteral("Buggy,A")});
    EXPECT_TRUE(FindDriverResults(QStringLiteral("Al Smith"), SaveDirectory));
    EXPECT_EQ(Displayed(), QStringList{"Race Result04.dat,2"});
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
}

}  // namespace
