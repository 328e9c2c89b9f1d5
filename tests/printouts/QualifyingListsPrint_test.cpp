/*
 * Tests the qualifying list that PrintQual prints, and the menu command PrintQualLists, on a
 * meeting whose gathered heats come from a lambda. Hand puts that lambda into the
 * StoredResultsSource seam, so it has to be called before the print it is meant for. Most tests
 * then read what the print calls left in Recorded, which FirstRows turns into rows of text; the
 * tests about files put a real print system in place and look in a reports folder. The rest follow
 * the same list to the further screens, the speech, the web page titles, the class chooser and the
 * mails.
 */
#include "printouts/QualifyingListsPrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvSpeech.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/WorkingTables.h"
#include "output/PrintJob.h"
#include "support/TestSupport.h"
#include "platform/SpeechEngineRecording.h"
#include "printouts/ChooserAnswer.h"
#include "printouts/MailedReports.h"
#include "support/PrintedItems.h"
#include "progression/WhatRaceForm.h"
#include "results/StoredResults.h"
#include "support/RecordingPrintJob.h"

#include "model/MeetingStateTest.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <vector>

namespace {

// One result column as gathered: the heat round it came from, laps and seconds (no result:
// laps -1 and 999999).
struct TColumn {
    int Round;
    int Laps;
    double Seconds;
};

// Position in the vectors decides the place in the tables: the first qualifier becomes driver row
// 1 and its first column becomes result column 1.
struct TQualifier {
    QString Name;
    std::vector<TColumn> Columns;
};

constexpr TColumn None{0, -1, 999999.0};

// Class "Buggy" in race row 1 with its drivers; the gathered heats handed in.
class QualifyingListsPrintTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        OverallRaces->RacePointer.SetValue(1, 1);
        OverallRaces->RoundNo.SetValue(1, 3);
        OverallRaceNumber = 1;
        LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    }
    // The combined seam goes first because it would lie over the other one if a test used both,
    // and the two are ended before the base class takes its state down.
    void TearDown() override
    {
        FHandedCombined.reset();
        FHanded.reset();
        TMeetingStateTest::TearDown();
    }

    void Hand(const std::vector<TQualifier>& Drivers)
    {
        // A second call in the same test is fine: emplace destroys the held seam before it builds
        // the new one, so the two never overlap. The lambda keeps its own copy of Drivers, because
        // it runs later, inside the print, when the caller's temporary list is gone. It ignores
        // the routine name and both numbers, so whichever class is asked for gets the same
        // drivers.
        FHanded.emplace(StoredResultsSource,
                        [Drivers](const char*, int, int, TResizeTempDriver& List, TResizeMatchDriverInfo& Match) {
                            // Cleared first because the loops write only the cells that were
                            // handed in; a shorter list would otherwise keep rows of the one
                            // before.
                            List.Clear();
                            List.NoDrivers = uint16_t(Drivers.size());
                            Match.Drivers = uint16_t(Drivers.size());
                            // The tables count from 1 and the vectors from 0, so driver row 1
                            // reads Drivers[0] and column 3 reads Columns[2].
                            for (int i = 1; i <= int(Drivers.size()); ++i) {
                                const TQualifier& D = Drivers[size_t(i - 1)];
                                List.DriverData.Name.SetValue(i, 1, D.Name);
                                for (int k = 1; k <= int(D.Columns.size()); ++k) {
                                    List.AggnOrgRnd.SetValue(i, k, D.Columns[size_t(k - 1)].Round);
                                    List.LapsRnd.SetValue(i, k, D.Columns[size_t(k - 1)].Laps);
                                    List.TimesRnd.SetValue(i, k, D.Columns[size_t(k - 1)].Seconds);
                                }
                            }
                            // True even for no drivers: an empty list is a lookup that worked and
                            // found a count of 0.
                            return true;
                        });
    }

    // Alice has rounds 1 and 3 only, 5 ms apart; Bob did not start round 2; Carl ran all three.
    void HandThreeRounds()
    {
        // The drivers stand in the order of their best results, 10, 9, 8 and 7 laps, so the order
        // handed in is also the order of places. Carl's third round is his shortest in time, but
        // its 7 laps lose to the 8 of his first.
        Hand({{QStringLiteral("Alice Brown"), {{1, 10, 300.0}, None, {3, 10, 300.005}}},
              {QStringLiteral("Bob Cole"), {{1, 9, 301.0}, {2, -1, 999999.0}, {3, 9, 305.0}}},
              {QStringLiteral("Carl Dunn"), {{1, 8, 300.0}, {2, 8, 302.0}, {3, 7, 290.0}}},
              {QStringLiteral("Dan Egan"), {{1, 7, 300.0}, {2, 7, 301.0}, {3, 7, 302.0}}}});
    }

    // The first rows of the table: name and the texts after it, up to the row end.
    static QList<QStringList> FirstRows(const TRecordedCalls& Recorded)
    {
        QList<QStringList> Rows;
        QStringList Row;
        for (const TItem& I : PrintedItems(Recorded)) {
            // A row mark closes the row gathered so far. Texts after the last mark are not
            // returned, since nothing closes them.
            if (I.Position == PRINT_TABLE_ROW) {
                // Marks with no text between them add no row, so the offsets used by the tests
                // count rows with text only.
                if (!Row.isEmpty())
                    Rows << Row;
                Row.clear();
                continue;
            }
            // Cells without text leave no trace, which is why the row of times is expected to
            // begin with the best time and not with blanks for place and name.
            if (I.Position <= PRINT_CONTINUE && !I.Text.isEmpty())
                Row << I.Text;
        }
        return Rows;
    }

    // As a member it is in place before the first print, and the jobs of several prints add up in
    // it.
    TRecordedCalls Recorded;

    // Protected because a test fills it directly with a lambda of its own, while the private seam
    // below is reached through Hand.
    std::optional<TScopedSeam<TStoredResultsSource>> FHandedCombined;

private:
    // A member and not a local of Hand, as the seam has to last until the print that follows.
    std::optional<TScopedSeam<TStoredResultsSource>> FHanded;
};

TEST_F(QualifyingListsPrintTest, RoundColumnsMissingRoundsDNSAndEqualResultsMarked)
{
    HandThreeRounds();
    PrintQual(1, false, nullptr, QLatin1Char('N'));
    ASSERT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).size(), 1);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate"))[0][0], QStringLiteral("Qualifying List - Buggy"));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate"))[0][2], QStringLiteral("Print Qualifying List Buggy"));
    const QList<QStringList> Rows = FirstRows(Recorded);
    const QStringList Heading{"Pos", "Name", "Best", "Rnd 1", "Rnd 2", "Rnd 3"};
    // The heading row is searched for, so lines printed above it do not matter. indexOf gives -1
    // when it is missing, and the check below stops the test before the offsets are used.
    const int First = int(Rows.indexOf(Heading));
    ASSERT_GE(First, 0) << "no heading row";
    // The heading and four drivers of two rows each make 1 + 4 * 2 = 9 rows from First on.
    ASSERT_GE(Rows.size(), First + 9);
    // Each driver: the row of laps, then the row of times.
    EXPECT_EQ(Rows[First + 1], (QStringList{"1", "Alice Brown", "10/", "10/ *", "???", "10/ *"}));
    // The times lie 5 ms apart, yet both of Alice's rounds carry the star above. Bob's 301.0 and
    // 305.0 on equal laps are too far apart, so one star is expected there.
    EXPECT_EQ(Rows[First + 2], (QStringList{"  5m 0.000s", "  5m 0.000s", "???", "  5m 0.005s"}));
    EXPECT_EQ(Rows[First + 3], (QStringList{"2", "Bob Cole", "9/", "9/ *", "DNS", "9/ "}));
    // Driver n begins at First + 2n - 1, so Carl, the third, is at First + 5.
    EXPECT_EQ(Rows[First + 5][1], QStringLiteral("Carl Dunn"));
    EXPECT_EQ(Rows[First + 5][2], QStringLiteral("8/"));
    QStringList Texts;
    // The notes are looked for among all items as whole texts, wherever on the page they stand.
    for (const TItem& I : PrintedItems(Recorded))
        Texts << I.Text;
    EXPECT_TRUE(Texts.contains(QStringLiteral("    (calculated for Qualifier: 3)")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("*Racer's best result")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("** Sort penalty applied (1 lap)")));
}

// Sort method 'A' makes the print ask for the combined result, which the lambda checks by the
// routine name, and the job title changes with it.
TEST_F(QualifyingListsPrintTest, ACombinedSortPrintsTheCombinedResult)
{
    RaceData->SortFinalsMethod.SetValue(1, QLatin1Char('A'));
    FHandedCombined.emplace(StoredResultsSource, [](const char* Routine, int, int, TResizeTempDriver& List, TResizeMatchDriverInfo& Match) {
        EXPECT_STREQ(Routine, "GetCombinedResult");
        List.Aggns = 1;
        List.NoDrivers = Match.Drivers = 1;
        List.DriverData.Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
        List.DriverData.RacePosition.SetValue(1, 1, 1);
        return true;
    });
    PrintQual(1, false, nullptr, QLatin1Char('N'));
    // value(0) gives an empty entry when no job was opened, so the comparison fails cleanly where
    // an index would run past the end.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), QStringLiteral("Qualifying (Combined) - Buggy"));
}

// On the PDF page each heading ends a space before the next column begins, with the ID columns whose
// headings are longer than their set widths ("MbrNo", "Status").
TEST_F(QualifyingListsPrintTest, TheHeadingsOnThePageDoNotOverlap)
{
    if (!PdfReaderInstalled())
        GTEST_SKIP() << "pdftotext is not installed";
    HandThreeRounds();
    // With the ID columns switched on, their headings are expected between "Name" and "Best", in
    // the order of the list below.
    LivePreferences->OptionsID1 = LivePreferences->PrintID1 = LivePreferences->OptionsID2 = true;
    const TScopedPdfReports Reports(Path(QStringLiteral("Reports")));
    PrintQual(1, false, nullptr, QLatin1Char('N'));
    const QList<TPdfWord> Words = PdfWords(Reports.WrittenPdf());
    const auto Find = [&Words](const QString& Text) { return PdfWordNamed(Words, Text); };
    // Listed from left to right, as the loop compares neighbours. "Rnd" stands alone because the
    // reader splits "Rnd 1" into two words.
    const QStringList Headings = {QStringLiteral("Name"), LivePreferences->DescriptionID1, LivePreferences->DescriptionID2,
                                  QStringLiteral("Best"), QStringLiteral("Rnd")};
    for (int n = 0; n + 1 < Headings.size(); ++n) {
        const TPdfWord Left = Find(Headings[n]), Right = Find(Headings[n + 1]);
        // At least a space between them: headings that touch read as one word.
        const double Space = 0.3 * (Left.YMax - Left.YMin);
        // For a heading 10 units high the space is 3: a left word ending at 100 needs the right
        // one to begin beyond 103.
        EXPECT_LT(Left.XMax + Space, Right.XMin) << Headings[n].toStdString() << " ends at " << Left.XMax << ", "
                                          << Headings[n + 1].toStdString() << " begins at " << Right.XMin;
    }
}

TEST_F(QualifyingListsPrintTest, AListThatGathersNothingLeavesNoFile)
{
    Hand({});
    TScopedRealPrintSystem Real;
    // Kept and put back by hand. The checks in between are all EXPECT, which do not leave the
    // test, so the last line is reached when one of them fails.
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    QDir().mkpath(MeetingReportsDirectory);
    LivePreferences->PrinterDestinationAll = QStringLiteral("DHC");
    PrintQual(1, false, nullptr, QLatin1Char('N'));
    EXPECT_TRUE(QDir(MeetingReportsDirectory).entryList(QDir::Files).isEmpty())
        << QDir(MeetingReportsDirectory).entryList(QDir::Files).join(' ').toStdString();

    // The same class with results leaves its files.
    HandThreeRounds();
    PrintQual(1, false, nullptr, QLatin1Char('N'));
    // One file for each letter of "DHC". The folder was found empty above, so all three come from
    // the second print.
    EXPECT_EQ(QDir(MeetingReportsDirectory).entryList(QDir::Files).size(), 3);
    MeetingReportsDirectory = OldReports;
}

TEST_F(QualifyingListsPrintTest, TheFurtherMainScreensGetTheTopListsTheirSettingsAskFor)
{
    HandThreeRounds();
    QStringList Handed;
    TOutputServices Services;
    // Notes the row, the driver count and the first name, which shows that the gathered list
    // itself reached the screens.
    Services.ShowTopTenOnMonitors = [&Handed](uint16_t Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List) {
        Handed << QStringLiteral("top ten %1 %2 %3").arg(Row).arg(Match.Drivers).arg(List.DriverData.Name.GetValue(1, 1));
    };
    Services.ShowTopQualifiersOnMonitors = [&Handed] { Handed << QStringLiteral("top qualifiers"); };
    const TScopedSeam Seam(OutputServices, Services);
    TPreferences& P = *LivePreferences;
    struct TCase {
        bool Normal, CutDown, TopTen, Top;
        QStringList Want;
    };
    const TCase Cases[] = {
        {false, true, true, true, {}},                                  // no further race screen
        {true, false, true, true, {}},                                  // not the cut-down main screens
        {true, true, false, false, {}},                                 // neither list wanted
        {true, true, true, false, {"top ten 1 4 Alice Brown"}},
        {true, true, false, true, {"top qualifiers"}},
    };
    for (const TCase& Case : Cases) {
        Handed.clear();
        P.MultipleMonitorsNormalRace = Case.Normal;
        P.MultipleMonitorsCutDownMain = Case.CutDown;
        P.MultipleMonitorsShowTop10Qualifying = Case.TopTen;
        P.MultipleMonitorsShowTopQualifiers = Case.Top;
        PrintQual(1, false, nullptr, QLatin1Char('N'));
        EXPECT_EQ(Handed, Case.Want);
    }
    // Nothing gathered: the screens are left alone.
    P.MultipleMonitorsShowTop10Qualifying = P.MultipleMonitorsShowTopQualifiers = true;
    Handed.clear();
    // Both lists are wanted and the two monitor settings are still true from the last case, so the
    // empty list alone must keep the screens as they are.
    Hand({});
    PrintQual(1, false, nullptr, QLatin1Char('N'));
    EXPECT_TRUE(Handed.isEmpty());
}

TEST_F(QualifyingListsPrintTest, PlacesAreSpokenOnlyWhenShown)
{
    TRecordingSpeechEngine* Speech = RestartSoundWithRecordingEngine();
    LivePreferences->CallQualifyingPlaces = true;
    HandThreeRounds();
    PrintQual(1, false, nullptr, QLatin1Char('N'));
    // Speech finishes later than the print call, so without the wait an empty record could just
    // mean that nothing had been spoken yet.
    SoundWaitUntilDone();
    EXPECT_TRUE(Speech->SpokenTexts(SPEECH_MAIN_VOICE).isEmpty());

    // Mode ' ' shows the list, where 'N' above did not; the setting and the heats are the same in
    // both calls.
    PrintQual(1, false, nullptr, QLatin1Char(' '));
    SoundWaitUntilDone();
    const QString Spoken = Speech->SpokenTexts(SPEECH_MAIN_VOICE).join(QLatin1Char('|'));
    EXPECT_TRUE(Spoken.contains(QStringLiteral("Qualifying List for Buggy"))) << Spoken.toStdString();
    for (const char* Name : {"Alice Brown", "Bob Cole", "Carl Dunn"})
        EXPECT_TRUE(Spoken.contains(QString::fromUtf8(Name))) << Name << ": " << Spoken.toStdString();
    EXPECT_FALSE(Spoken.contains(QStringLiteral("Dan Egan"))) << "only the first three";

    // Otherwise the texts of the print before would still be there for the last check.
    Speech->ClearRecord();
    LivePreferences->CallQualifyingPlaces = false;
    PrintQual(1, false, nullptr, QLatin1Char(' '));
    SoundWaitUntilDone();
    EXPECT_TRUE(Speech->SpokenTexts(SPEECH_MAIN_VOICE).isEmpty());
    SoundFree();
}

// Results are handed in here too, so the missing job is due to mode 'W' and not to an empty list.
TEST_F(QualifyingListsPrintTest, WebListModeOnlyAddsTheTitle)
{
    HandThreeRounds();
    QStringList List;
    PrintQual(1, false, &List, QLatin1Char('W'));
    ASSERT_EQ(List.size(), 1);
    EXPECT_TRUE(List[0].contains(QStringLiteral("Qualifying List Buggy"))) << List[0].toStdString();
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());
}

TEST_F(QualifyingListsPrintTest, TheMenuCommandPrintsEachChosenClass)
{
    RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
    HandThreeRounds();
    // Set up ahead of the command, since PrintQualLists does not return before its modal dialog is
    // closed.
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TWhatRaceForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        for (int i = 0; i < Form->RaceListBox->count(); ++i)
            Form->RaceListBox->item(i)->setSelected(true);
        Form->OKButton->click();
    });
    PrintQualLists();
    QStringList Titles;
    for (const QStringList& Job : Recorded.Arguments(QStringLiteral("PrintSystemCreate")))
        Titles << Job[0];
    EXPECT_EQ(Titles, (QStringList{"Qualifying List - Buggy", "Qualifying List - Truggy"}));

    // Cancelled: nothing.
    TRecordedCalls Cancelled;
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TWhatRaceForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        Form->CancelButton->click();
    });
    PrintQualLists();
    // Read from the second recorder, as Recorded still holds the two jobs of the accepted dialog.
    EXPECT_TRUE(Cancelled.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());
}

// The chooser opens on the class of the next race to run, whichever row of the class that is;
// OK prints that class's list.
TEST_F(QualifyingListsPrintTest, TheMenuCommandOpensOnTheNextRacesClass)
{
    RaceData->Group.SetValue(1, QLatin1Char('A'));
    RaceData->Name.SetValue(2, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    RaceData->Name.SetValue(3, QStringLiteral("Truggy"));
    RaceData->Name.SetValue(4, QStringLiteral("Kart"));
    // Buggy fills rows 1 and 2 as groups A and B, and the next race points at the second of them.
    // The chooser must still show the class name.
    OverallRaces->RacePointer.SetValue(OverallRaceNumber, 2);
    HandThreeRounds();
    QString Shown;
    AcceptChooserAsOpened(Shown);
    PrintQualLists();
    EXPECT_EQ(Shown, QStringLiteral("Buggy"));
    QStringList Titles;
    for (const QStringList& Job : Recorded.Arguments(QStringLiteral("PrintSystemCreate")))
        Titles << Job[0];
    EXPECT_EQ(Titles, QStringList{"Qualifying List - Buggy"});
    QStringList Printed;
    for (const QStringList& Row : FirstRows(Recorded))
        Printed += Row;
    EXPECT_TRUE(Printed.contains(QStringLiteral("Alice Brown"))) << Printed.join('|').toStdString();
}

TEST_F(QualifyingListsPrintTest, TheListIsMailedToDriversWhoAskWithItsLocalNetworkCopy)
{
    HandThreeRounds();
    // Everyone has an address; Bob does not ask for the mails.
    TMailedReportArea Area(Path(QString()), {{QStringLiteral("Alice Brown"), QStringLiteral("alice@example.org")},
                                             {QStringLiteral("Bob Cole"), QStringLiteral("bob@example.org"), false},
                                             {QStringLiteral("Carl Dunn"), QStringLiteral("carl@example.org")},
                                             {QStringLiteral("Dan Egan"), QStringLiteral("dan@example.org")}});
    LivePreferences->HTMLQualify = QLatin1Char('A');
    PrintQual(1, false, nullptr, QLatin1Char('N'));
    // Four drivers have an address and one has opted out, so 4 - 1 = 3 mails are queued.
    EXPECT_EQ(Area.Queued(), 3);
}

}  // namespace
