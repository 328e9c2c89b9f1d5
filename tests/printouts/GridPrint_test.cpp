/*
 * Checks the printed race grid listings by running the print routines on a small made-up meeting
 * and reading back what came out. The fixture fills the global race, entry and preference tables
 * before each test; a test then changes the few values it is about, creates a print job and calls
 * PrintGrid, or calls PrintGrids, which makes its own. With the recorder in place the output comes
 * back as items of column, font and text; with the real print system switched on it is an HTML
 * file, a PDF or a preview picture. Dialog answers and replaced services have to be in place
 * before the print call, because they are used while it runs.
 */
#include "printouts/GridPrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "meeting/MeetingResultsServices.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceCodes.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "output/PrintJob.h"
#include "output/PrintCanvas.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintSettings.h"
#include "platform/GraphicsQt.h"
#include "output/ColumnWidths.h"
#include "support/PrintedItems.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "results/ResultsServices.h"
#include "results/StoredResults.h"
#include "setup/MeetingsScreen.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include "model/MeetingStateTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// The finals are numbered straight on from the heat rounds, so this is the lowest round number
// that PrintGrid treats as a final.
int GridPrintFirstFinal() { return NumberOfHeatRounds + 1; }

// "Buggy" A (row 1) with Alice, Bob and Carl on three frequencies each (each in use the first), and "Truggy" A (row 2)
// with Dan; each runs a heat and a final.
class GridPrintTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // Installed after the base class has set up and taken out again before the base class
        // tears down, so the replacement never outlasts the state it works on.
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        TPreferences& P = *LivePreferences;
        P.MaximumCarsInRace = 4;
        P.OptionsFrequencies = true;
        P.NumberFrequencies = 3;
        P.ShowOnlySelectedFrequency = false;
        P.RaceInputMethod = QLatin1Char('M');
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(1, QLatin1Char('A'));
        RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
        RaceData->Group.SetValue(2, QLatin1Char('A'));
        const QStringList Names{QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole"), QStringLiteral("Carl Dunn")};
        for (int Slot = 1; Slot <= 3; ++Slot) {
            RaceEntries->Name.SetValue(1, Slot, Names[Slot - 1]);
            // Slot 2 with n = 3 gives "24.135" and slot 1 with n = 1 gives "22.115". All nine
            // values differ, so no clash arises unless a test makes one.
            for (int n = 1; n <= 3; ++n)
                RaceEntries->Frequencies.SetValue(1, Slot, n, QStringLiteral("%1.%2").arg(20 + 2 * Slot).arg(105 + 10 * n));
            // FreqUsed holds the number of the frequency in use, here the first of the three. The
            // same text is therefore expected twice on a driver's line, once as the selected one
            // and once as number 1.
            RaceEntries->FreqUsed.SetValue(1, Slot, 1);
            RaceEntries->FreqBand1.SetValue(1, Slot, 0);
        }
        RaceEntries->Name.SetValue(2, 1, QStringLiteral("Dan Egan"));
        RaceEntries->Frequencies.SetValue(2, 1, 1, QStringLiteral("40.665"));
        RaceEntries->FreqUsed.SetValue(2, 1, 1);
        RaceEntries->FreqBand1.SetValue(2, 1, 0);
        // Pairs of race row and round in running order: both heats, then both finals. Overall race
        // 3 is thus Buggy's final, which the heading block test relies on when it sets the time
        // and schedule of race 3.
        const std::pair<int, int> Order[] = {{1, 1}, {2, 1}, {1, GridPrintFirstFinal()}, {2, GridPrintFirstFinal()}};
        for (int n = 1; n <= 4; ++n) {
            OverallRaces->RacePointer.SetValue(n, Order[n - 1].first);
            OverallRaces->RoundNo.SetValue(n, Order[n - 1].second);
            OverallRaces->RaceTime.SetValue(n, 5);
        }
        // Makes Buggy's heat the current race, so "all races of the current round" means overall
        // races 1 and 2.
        OverallRaceNumber = 1;
        MeetingDataLoaded = true;
    }
    void TearDown() override
    {
        FServices.reset();
        TMeetingStateTest::TearDown();
    }

    // Bob takes Alice's frequency.
    static void MakeClash() { RaceEntries->Frequencies.SetValue(1, 2, 1, RaceEntries->Frequencies.GetValue(1, 1, 1)); }

    // The column of each heading text, and each value printed on the driver lines.
    static int ColumnOf(const QList<TItem>& Items, const QString& Text)
    {
        // The first match in print order wins, and the whole text has to be equal, so looking for
        // "Freq" does not find "Freq#1". The -1 after the loop serves the tests as "was not
        // printed".
        for (const TItem& I : Items)
            if (I.Text == Text)
                return I.Position;
        return -1;
    }

    static TPreferences& P() { return *LivePreferences; }

    // Collects the print calls from the start of the test. A test that prints a second time makes
    // another recorder first, so that it reads only the later calls.
    TRecordedCalls Recorded;

private:
    // Optional because the replacement has to begin inside SetUp and end inside TearDown, not with
    // the life of the fixture object.
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

TEST_F(GridPrintTest, FrequencyColumnsAreAsWideInTheHeadingsAsOnTheLines)
{
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    ASSERT_TRUE(Job);
    EXPECT_TRUE(PrintGrid(1, 1, *Job, true, false));
    const QList<TItem> Items = PrintedItems(Recorded);
    const int Selected = ColumnOf(Items, QStringLiteral("Selected"));
    ASSERT_GT(Selected, 0);
    // The heading takes two texts, "Selected" and "Freq", which have to share one column.
    EXPECT_EQ(ColumnOf(Items, QStringLiteral("Freq")), Selected);
    EXPECT_LT(ColumnOf(Items, QStringLiteral("Name")), Selected);
    // Starting from the selected column makes the loop prove the whole order from left to right:
    // Selected, Freq#1, Freq#2, Freq#3.
    int Previous = Selected;
    for (int n = 1; n <= 3; ++n) {
        const int Heading = ColumnOf(Items, QStringLiteral("Freq#") + QString::number(n));
        EXPECT_GT(Heading, Previous) << n;
        Previous = Heading;
        // Every driver's frequency n stands under its heading.
        for (int Slot = 1; Slot <= 3; ++Slot) {
            // Number n from 1 to 3 asks for that numbered frequency, and 0 further down for the
            // one in use. Taking the expected text from this function ties the test to column and
            // font, not to the way a frequency is written.
            const QString Value = GetDriverFrequencyText(*RaceEntries, 1, uint16_t(Slot), uint16_t(n), true);
            EXPECT_TRUE(Items.contains(TItem{Heading, QStringLiteral("D"), Value})) << Slot << "/" << n;
        }
    }
    // The one in use under "Selected", in the highlighted font.
    for (const TItem& I : Items) {
        // The column has to be compared too: Alice uses her first frequency, so the same text also
        // stands under "Freq#1", where it is in font "D".
        if (I.Text == GetDriverFrequencyText(*RaceEntries, 1, 1, 0, true) && I.Position == Selected) {
            EXPECT_EQ(I.Font, QStringLiteral("I"));
        }
    }
    EXPECT_EQ(ColumnOf(Items, QStringLiteral("Alice Brown")), ColumnOf(Items, QStringLiteral("Name")));
    // A heat round with no regrade after it has no grid column.
    EXPECT_EQ(ColumnOf(Items, QStringLiteral("Grid")), -1);
    QStringList Texts;
    for (const TItem& I : Items)
        Texts << I.Text;
    EXPECT_TRUE(Texts.contains(QStringLiteral("Buggy A")));
    // The 5 is the RaceTime given to each race in SetUp. The leading space belongs to the printed
    // text, and the list looks for equal texts, not parts of them.
    EXPECT_TRUE(Texts.contains(QStringLiteral(" ( Duration: 5 mins)")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("Race 1")));
    EXPECT_FALSE(Texts.contains(QStringLiteral("  ***CLASH***")));
}

TEST_F(GridPrintTest, OpenBandAndUnknownFrequencies)
{
    // A band of -1 puts Carl on the open band. His three stored frequencies stay in the table,
    // which lets the test show that the band decides what is printed.
    RaceEntries->FreqBand1.SetValue(1, 3, -1);
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    PrintGrid(1, 1, *Job, true, true);
    QList<TItem> Items = PrintedItems(Recorded);
    const int Selected = ColumnOf(Items, QStringLiteral("Selected"));
    EXPECT_EQ(ColumnOf(Items, QStringLiteral("2.4Ghz Open")), Selected);
    // Carl is slot 3, so his values begin with 20 + 2 * 3 = 26: "26.115", "26.125" and "26.135".
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(ColumnOf(Items, QStringLiteral("26.%1").arg(105 + 10 * n)), -1) << "Carl's frequency " << n;
    EXPECT_NE(ColumnOf(Items, GetDriverFrequencyText(*RaceEntries, 1, 1, 1, true)), -1);

    // Frequencies not yet known print as "TBA".
    TRecordedCalls Unknown;
    // The fourth argument is false here, which says that the frequencies are not known yet.
    PrintGrid(1, 1, *Job, false, true);
    Items = PrintedItems(Unknown);
    int Tba = 0;
    for (const TItem& I : Items)
        Tba += I.Text == QStringLiteral("TBA");
    // Two drivers with four cells each make 8. The check is "at least" because it leaves open what
    // Carl's line shows for his numbered frequencies.
    EXPECT_GE(Tba, 2 * 4) << "Alice's and Bob's selected and three numbered";
    EXPECT_EQ(ColumnOf(Items, GetDriverFrequencyText(*RaceEntries, 1, 1, 1, true)), -1);
}

TEST_F(GridPrintTest, TheGridColumnOnlyInFinals)
{
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    PrintGrid(1, GridPrintFirstFinal(), *Job, true, true);
    const QList<TItem> Items = PrintedItems(Recorded);
    EXPECT_EQ(ColumnOf(Items, QStringLiteral("Grid")), 1);
    QStringList Places;
    // Column 1 also carries the heading texts, so only items in font "D" that read as a number
    // above zero count as grid places. The list keeps the print order, which has to be 1, 2, 3.
    for (const TItem& I : Items)
        if (I.Position == 1 && I.Font == QStringLiteral("D") && !I.Text.isEmpty() && I.Text.toInt() > 0)
            Places << I.Text;
    EXPECT_EQ(Places, (QStringList{"1", "2", "3"}));
    // A rounds class has no grids in the finals.
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ROUNDS));
    TRecordedCalls Rounds;
    // The result is true although nothing is printed, so a caller cannot take true as proof that a
    // listing was made.
    EXPECT_TRUE(PrintGrid(1, GridPrintFirstFinal(), *Job, true, false));
    EXPECT_TRUE(PrintedItems(Rounds).isEmpty());
}

TEST_F(GridPrintTest, AClashContinuedIsMarked)
{
    MakeClash();
    // The clash question has three buttons: 1 opens the setup to alter the entries, 2 stops and 3
    // continues with the clash marked. The answer has to be waiting before PrintGrid is called,
    // because the question comes up inside that call.
    Dialogs.Answer(TDialogAnswer::Button(3), QStringLiteral("Clash of frequencies in race Buggy Group A"));
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    EXPECT_TRUE(PrintGrid(1, 1, *Job, true, false));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskButtons), 1);
    int Marks = 0;
    for (const TItem& I : PrintedItems(Recorded))
        Marks += I.Text == QStringLiteral("  ***CLASH***");
    // Both drivers who share the frequency are marked, Alice and Bob; Carl, on his own frequency,
    // is not.
    EXPECT_EQ(Marks, 2);
}

TEST_F(GridPrintTest, StopLeavesNoFileAndNoFurtherGrid)
{
    MakeClash();
    // From here on printing writes real files, which is what allows the test to look in the
    // reports folder instead of at recorded calls.
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    QDir().mkpath(MeetingReportsDirectory);
    // With destination "H" the listing ends up as a file in the reports folder that can be read as
    // HTML.
    LivePreferences->PrinterDestinationAll = QStringLiteral("H");
    LivePreferences->PrintSecondGridListings = false;
    // All races of the current round: Buggy clashes first, Truggy would follow.
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Print Race Grids"));
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("Clash of frequencies in race Buggy Group A"));
    PrintGrids();
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
    // The two questions are the choice of what to print and Buggy's clash.
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskButtons), 2);
    // The job was already begun when the operator stopped, so an empty folder shows that stopping
    // discards it and does not leave a half-written listing behind.
    EXPECT_TRUE(QDir(MeetingReportsDirectory).entryList(QDir::Files).isEmpty())
        << QDir(MeetingReportsDirectory).entryList(QDir::Files).join(' ').toStdString();

    // Continued, both grids go into one file.
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Print Race Grids"));
    Dialogs.Answer(TDialogAnswer::Button(3), QStringLiteral("Clash of frequencies"));
    PrintGrids();
    const QStringList Files = QDir(MeetingReportsDirectory).entryList(QDir::Files);
    // An assertion that ends the test, because Files[0] below needs the list to have an entry. One
    // file for two races shows that both grids went through the same job.
    ASSERT_EQ(Files.size(), 1);
    const QString Html = QString::fromLatin1(ReadFileBytes(QDir(MeetingReportsDirectory).filePath(Files[0])));
    // "Dan Egan" and "Truggy A" belong to the second race, so finding them shows that printing
    // went on past the clash in the first.
    for (const char* Want : {"Alice Brown", "Dan Egan", "***CLASH***", "Truggy A"})
        EXPECT_TRUE(Html.contains(QString::fromUtf8(Want))) << Want;
    MeetingReportsDirectory = OldReports;
}

TEST_F(GridPrintTest, AlterOpensTheSetupAndChecksAgain)
{
    MakeClash();
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Clash of frequencies in race Buggy Group A"));
    // The operator mends Bob's frequency on the setup screen and closes it.
    bool Opened = false;
    // PrintGrid does not come back until the setup screen is closed, so the mending has to happen
    // from a timer that fires in the event loop meanwhile.
    QTimer Operator;
    QObject::connect(&Operator, &QTimer::timeout, [&] {
        if (SetupMeetingsForm && SetupMeetingsForm->isVisible()) {
            Opened = true;
            // Nobody else in the race has 29.995, so the second check finds nothing to ask about.
            // With another driver's value the question would come up again without an answer
            // waiting.
            RaceEntries->Frequencies.SetValue(1, 2, 1, QStringLiteral("29.995"));
            // Deleted later and not at once, because this runs in an event handler while the
            // screen is still open.
            SetupMeetingsForm->deleteLater();
        }
    });
    Operator.start(20);
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    EXPECT_TRUE(PrintGrid(1, 1, *Job, true, false));
    Operator.stop();
    EXPECT_TRUE(Opened);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskButtons), 1) << "checked again, no clash left";
    EXPECT_EQ(ColumnOf(PrintedItems(Recorded), QStringLiteral("  ***CLASH***")), -1);
    // The text is fetched after the change, so it is Bob's new frequency that has to be on the
    // listing.
    EXPECT_NE(ColumnOf(PrintedItems(Recorded), GetDriverFrequencyText(*RaceEntries, 1, 2, 1, true)), -1);
}

TEST_F(GridPrintTest, BestTimesFromTheHeatsOrTheListingEndsAfterItsHeading)
{
    QStringList Status;
    // Keeps each status bar text in order, so that the last one can be compared after a print.
    TScopedSeam<TStatusBarMessageRoutine> StatusSeam(StatusBarMessageRoutine,
                                                     [&Status](const QString& Text, const QString&) { Status << Text; });
    LivePreferences->IncludeFastOnGrids = true;
    MeetingRaces = 2;
    bool Gathered = true;
    // Stands in for the stored heat results. Gathered is captured by reference, so setting it to
    // false later makes the same source report failure for the second print.
    TScopedSeam<TStoredResultsSource> Handed(StoredResultsSource, [&Gathered](const char*, int, int, TResizeTempDriver& List,
                                                                              TResizeMatchDriverInfo& Match) {
        List.Clear();
        List.NoDrivers = Match.Drivers = 2;
        // Written in lower case with a space at the end, and placed first although Bob is the
        // second entry. The time reaches his line only if names are compared without regard to
        // case and trailing space, and not by position.
        List.DriverData.Name.SetValue(1, 1, QStringLiteral("bob cole "));
        List.LapsRnd.SetValue(1, 1, 12);
        // 301.25 seconds are 5 * 60 + 1.25, printed with the 12 laps as "12/  5m 1.250s".
        List.TimesRnd.SetValue(1, 1, 301.25);
        List.DriverData.Name.SetValue(2, 1, QStringLiteral("Alice Brown"));
        // No laps means no best time, so Alice's line has to stay empty in that column.
        List.LapsRnd.SetValue(2, 1, 0);
        return Gathered;
    });
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    PrintGrid(1, 1, *Job, true, true);
    QList<TItem> Items = PrintedItems(Recorded);
    const int Best = ColumnOf(Items, QStringLiteral("Best time"));
    ASSERT_GT(Best, 0);
    QStringList Times;
    for (const TItem& I : Items)
        if (I.Position == Best && I.Text != QStringLiteral("Best time"))
            Times << I.Text;
    EXPECT_EQ(Times, QStringList{QStringLiteral("12/  5m 1.250s")}) << "Bob's by name, Alice without laps has none";
    EXPECT_EQ(Status.last(), QStringLiteral("Printed grid listings for Buggy A."));

    // Not gathered: the heading only, then the status.
    Gathered = false;
    // Emptied so that the last status checked below can come only from the second print.
    Status.clear();
    TRecordedCalls Failed;
    PrintGrid(1, 1, *Job, true, true);
    Items = PrintedItems(Failed);
    EXPECT_EQ(ColumnOf(Items, QStringLiteral("Buggy A")), 1);
    EXPECT_EQ(ColumnOf(Items, QStringLiteral("Name")), -1);
    EXPECT_EQ(ColumnOf(Items, QStringLiteral("Alice Brown")), -1);
    // The closing status is given even when the results could not be gathered, so it does not tell
    // whether the table was printed.
    EXPECT_EQ(Status.last(), QStringLiteral("Printed grid listings for Buggy A."));
}

TEST_F(GridPrintTest, ThePdfOfAFinalsGrid)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    QDir().mkpath(MeetingReportsDirectory);
    LivePreferences->OptionsClub = true;
    RaceEntries->Club.SetValue(1, 2, QStringLiteral("Harbour RC"));
    // Destination "Q" writes a PDF, and the third argument names it: "Grids" becomes Grids.pdf in
    // the reports folder.
    auto Job = PrintSystemCreate(QStringLiteral("Grid Listings for Final"), QStringLiteral("Q"), QStringLiteral("Grids"), false);
    ASSERT_TRUE(Job);
    EXPECT_TRUE(PrintGrid(1, GridPrintFirstFinal(), *Job, true, true));
    // The job has to be closed before the file is looked for and read.
    Job->PrinterClose(false);
    MeetingReportsDirectory = OldReports;
    const QString Pdf = QDir(Path(QStringLiteral("Reports"))).filePath(QStringLiteral("Grids.pdf"));
    ASSERT_TRUE(QFile::exists(Pdf)) << QDir(Path(QStringLiteral("Reports"))).entryList().join(' ').toStdString();
    QProcess ToText;
    // The final "-" sends the text to standard output, and "-layout" keeps the columns of a line
    // side by side.
    ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    ASSERT_TRUE(ToText.waitForFinished(30000));
    const QString Text = QString::fromUtf8(ToText.readAllStandardOutput());
    for (const char* Want : {"Buggy A", "Grid", "Selected", "Freq#3", "Alice Brown", "Harbour RC", "Freq"})
        EXPECT_TRUE(Text.contains(QString::fromUtf8(Want))) << Want << "\n" << Text.toStdString();
    // Each heading stands clear of the next: "Grid" ends before "Car" begins.
    const QList<TPdfWord> Words = PdfWords(Pdf);
    const TPdfWord Grid = PdfWordNamed(Words, QStringLiteral("Grid"));
    const TPdfWord Car = PdfWordNamed(Words, QStringLiteral("Car"));
    EXPECT_LT(Grid.XMax, Car.XMin) << "Grid " << Grid.XMin << "-" << Grid.XMax << ", Car from " << Car.XMin;
    // Both headings have to stand on the same line, here within 2 units of height; otherwise
    // comparing their left and right edges would say nothing about overlap.
    EXPECT_NEAR(Grid.YMin, Car.YMin, 2.0);
    // Keeps a picture of the page for looking at by eye, only when the variable names a folder.
    // The test's result does not depend on it.
    if (const QByteArray Keep = qgetenv("TARVEX_KEEP_PAGES"); !Keep.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), Pdf,
                                                       QString::fromLocal8Bit(Keep) + QStringLiteral("/grid")});
}

// The page-break hints between the grid listings of two races are seen in the preview: a row of
// grey minus signs on the hint's own line, between the first race's table and the band of the
// second race's class. (The hint was drawn as a line below its own, where the next class's band
// then filled over it: no race boundary showed a hint.)
TEST_F(GridPrintTest, ThePreviewShowsTheHintBetweenTwoRacesInGrey)
{
    TScopedRealPrintSystem Real;
    // The two classes' band colours as a new preference set has them.
    const TKeptValue<decltype(PrintSettings.ClassBackground)> Bands(PrintSettings.ClassBackground);
    PrintSettings.ClassBackground[0] = LivePreferences->PrinterClass1Background;
    PrintSettings.ClassBackground[1] = LivePreferences->PrinterClass2Background;
    std::shared_ptr<TPrintCanvas> Pages;
    {
        // Catches the finished canvas instead of opening a preview. The shared pointer keeps the
        // pages alive after the job is gone, and the opener is put back at the end of the block,
        // before the preview form is shown below.
        const TScopedSeam Opener(PrintPreviewOpener, std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>(
                                                         [&](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Pages = Canvas; }));
        auto Job = PrintSystemCreate(QStringLiteral("Grid Listings"), QStringLiteral("S"), QStringLiteral("Grids"), false);
        ASSERT_TRUE(Job);
        EXPECT_TRUE(PrintGrid(1, 1, *Job, true, true));
        EXPECT_TRUE(PrintGrid(2, 1, *Job, true, true));
        Job->PrinterClose(false);
    }
    ASSERT_NE(Pages, nullptr);
    QPointer<TPrintPreviewForm> Form = ShowPrintPreview(Pages, QStringLiteral("Grid Listings"));
    ASSERT_FALSE(Form.isNull());
    // Lets the form handle its waiting events, such as layout and painting, before its picture is
    // taken.
    QCoreApplication::processEvents();
    auto* Shown = Form->findChild<QLabel*>(QStringLiteral("PrinterImage"));
    ASSERT_NE(Shown, nullptr);
    const QImage Page = Shown->grab().toImage();
    delete Form.data();
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        Page.save(Folder + QStringLiteral("/grid_listings_preview.png"));
    // Each row's count of pixels of a colour; the bands are the class colours 1 and 2.
    const auto Count = [&Page](int Y, const std::function<bool(const QColor&)>& Wanted) {
        int Found = 0;
        for (int X = 0; X < Page.width(); ++X)
            Found += Wanted(QColor(Page.pixel(X, Y))) ? 1 : 0;
        return Found;
    };
    // Finds the first row from the top in which more than half the width has exactly the band's
    // colour, or gives -1. The half keeps a few stray pixels of that colour from passing as a
    // band.
    const auto BandTop = [&](int Band) {
        const QColor Colour = ColorToQColor(PrintSettings.ClassBackground[size_t(Band - 1)]);
        for (int Y = 0; Y < Page.height(); ++Y)
            if (Count(Y, [&Colour](const QColor& Seen) { return Seen == Colour; }) > Page.width() / 2)
                return Y;
        return -1;
    };
    const int First = BandTop(1), Second = BandTop(2);
    ASSERT_GE(First, 0);
    // The search for the hint runs from the first band to the second, so the second has to lie
    // below the first for there to be any rows to search.
    ASSERT_GT(Second, First);
    // Grey, not black text nor a band: as light as the hint's grey, a colour without a hue.
    const auto Grey = [](const QColor& Seen) {
        // The three channels may differ by at most 8 and have to lie from 100 to 200. For example
        // 160, 160, 164 counts as grey, while black fails the lower limit and white the upper one.
        const int Least = std::min({Seen.red(), Seen.green(), Seen.blue()});
        const int Most = std::max({Seen.red(), Seen.green(), Seen.blue()});
        return Most - Least <= 8 && Least >= 100 && Most <= 200;
    };
    int HintRow = -1;
    // Stops at the first row between the bands that is grey over more than a quarter of its width,
    // which the softened edges of black letters are not expected to reach.
    for (int Y = First; Y < Second && HintRow < 0; ++Y)
        if (Count(Y, Grey) > Page.width() / 4)
            HintRow = Y;
    ASSERT_GE(HintRow, 0) << "no grey row between the bands at " << First << " and " << Second;
    // Minus signs, not one line: the row breaks between them.
    int Runs = 0;
    // Counts the places where grey begins after a pixel that is not grey. An unbroken line would
    // give one such place, a row of separate minus signs gives one for each sign. Starting at 1
    // leaves a left neighbour to compare with.
    for (int X = 1; X < Page.width(); ++X)
        Runs += Grey(QColor(Page.pixel(X, HintRow))) && !Grey(QColor(Page.pixel(X - 1, HintRow))) ? 1 : 0;
    EXPECT_GT(Runs, 10);
}

// The grid column's heading stands clear of the car column whatever font the job last used and
// with the narrowest margin.
TEST_F(GridPrintTest, TheGridHeadingStandsClearOfTheCarHeading)
{
    if (!PdfReaderInstalled())
        GTEST_SKIP() << "pdftotext is not installed";
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    QDir().mkpath(MeetingReportsDirectory);
    for (const int Margin : {0, 1, 3}) {
        for (const QChar Font : {QLatin1Char('S'), QLatin1Char('D'), QLatin1Char('H')}) {
            SCOPED_TRACE(QStringLiteral("margin %1, font %2").arg(Margin).arg(Font).toStdString());
            LivePreferences->PrintGridListingsMargin = uint16_t(Margin);
            // Each of the nine combinations writes its own file, for example Grids0S.pdf, so a run
            // cannot read the page of an earlier one.
            const QString Name = QStringLiteral("Grids%1%2").arg(Margin).arg(Font);
            auto Job = PrintSystemCreate(QStringLiteral("Grid Listings for Final"), QStringLiteral("Q"), Name, false);
            ASSERT_TRUE(Job);
            // What the job printed before: a title in some font.
            Job->Print(1, Font, QStringLiteral("Listings"), false, PRINT_AS_IS);
            // Ends the title's line, so the grid starts on a fresh line while the job has still
            // last used the chosen font.
            Job->Print(PRINT_NEW_LINE, Font, QString(), false, PRINT_AS_IS);
            EXPECT_TRUE(PrintGrid(1, GridPrintFirstFinal(), *Job, true, true));
            Job->PrinterClose(false);
            const QList<TPdfWord> Words = PdfWords(QDir(MeetingReportsDirectory).filePath(Name + QStringLiteral(".pdf")));
            QList<TPdfWord> Heads;
            for (const TPdfWord& Word : Words)
                if (Word.Text == QStringLiteral("Grid") || Word.Text == QStringLiteral("Car"))
                    Heads << Word;
            // Exactly one "Grid" and one "Car" are expected. The assertion guards the two indexes
            // below, which also take "Grid" to come first in the word list.
            ASSERT_EQ(Heads.size(), 2);
            EXPECT_LT(Heads[0].XMax, Heads[1].XMin) << Heads[0].XMax << " " << Heads[1].XMin;
        }
    }
    MeetingReportsDirectory = OldReports;
}

// The entries stand in the order Alice, Bob, Carl, and the results are made to give a different
// one, so an unsorted listing could not pass.
TEST_F(GridPrintTest, ASortedFinalFollowsTheCalculatedPlaces)
{
    TPreferences& P = *LivePreferences;
    P.SortedGridListingAlways = true;
    P.KeepFlagsAfterSorting = true;
    P.GridMethodFinals = QLatin1Char('Q');
    // Carl qualified first, then Alice, then Bob.
    TScopedSeam<TStoredResultsSource> Handed(StoredResultsSource, [](const char*, int, int, TResizeTempDriver& List,
                                                                     TResizeMatchDriverInfo& Match) {
        // All three get the same time of 300 seconds below, so the laps alone decide: 12 for Carl,
        // 11 for Alice, 10 for Bob.
        const std::pair<const char*, int> Results[] = {{"Alice Brown", 11}, {"Bob Cole", 10}, {"Carl Dunn", 12}};
        List.Clear();
        List.NoDrivers = Match.Drivers = 3;
        for (int i = 1; i <= 3; ++i) {
            List.DriverData.Name.SetValue(i, 1, QString::fromUtf8(Results[i - 1].first));
            List.LapsRnd.SetValue(i, 1, Results[i - 1].second);
            List.TimesRnd.SetValue(i, 1, 300.0);
            List.AggnOrgRnd.SetValue(i, 1, 1);
        }
        return true;
    });
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    PrintGrid(1, GridPrintFirstFinal(), *Job, true, true);
    QStringList Lines;
    // Each driver line is cut down to place and name: what follows "1: 1:" up to a space, and the
    // first two words after "8:". Carl's line becomes "1|Carl Dunn". The cuts depend on the name
    // standing at column 8.
    for (const QString& Line : RecordedPrintLines(Recorded))
        if (Line.contains(QStringLiteral("Brown")) || Line.contains(QStringLiteral("Cole")) || Line.contains(QStringLiteral("Dunn")))
            // The place at column 1, then the name.
            Lines << Line.section(QStringLiteral("1: 1:"), 1, 1).section(QLatin1Char(' '), 0, 0) + QLatin1Char('|')
                         + Line.section(QStringLiteral("8:"), 1, 1).section(QLatin1Char(' '), 0, 1);
    EXPECT_EQ(Lines, (QStringList{"1|Carl Dunn", "2|Alice Brown", "3|Bob Cole"})) << Lines.join('\n').toStdString();
}

TEST_F(GridPrintTest, TransponderNumbersOrTheClubTransponder)
{
    TPreferences& P = *LivePreferences;
    // This input method makes the listing show a "Transponder" column.
    P.RaceInputMethod = QLatin1Char('4');
    P.AMBrcClubAllocation = 2;
    // Only Alice gets a number. Bob and Carl are left without one so that the club numbers have to
    // fill in, counted from 1 over those drivers and not by slot.
    RaceEntries->AMBrc.SetValue(1, 1, 1234567);
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    PrintGrid(1, 1, *Job, true, true);
    const QList<TItem> Items = PrintedItems(Recorded);
    const int Column = ColumnOf(Items, QStringLiteral("Transponder"));
    ASSERT_GT(Column, 0);
    QStringList Values;
    for (const TItem& I : Items)
        if (I.Position == Column && I.Text != QStringLiteral("Transponder")) {
            EXPECT_EQ(I.Font, QStringLiteral("I"));
            Values << I.Text;
        }
    // Alice's own; Bob and Carl, without one, the first and second club transponders.
    EXPECT_EQ(Values, (QStringList{TransponderNumberText(QLatin1Char('4'), 1234567, 0), "1", "2"}));
}

TEST_F(GridPrintTest, AnEnduroCarListsItsTeam)
{
    // For an enduro the slot stands for the car and the rows for its drivers, so the name in row
    // 2, slot 1 is the second driver of Alice's car and not an entry of the Truggy race.
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_ENDURO));
    // Dan drives Alice's car with her.
    RaceEntries->Name.SetValue(2, 1, QStringLiteral("Dan Egan"));
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    PrintGrid(1, 1, *Job, true, true);
    const QList<TItem> Items = PrintedItems(Recorded);
    const int Name = ColumnOf(Items, QStringLiteral("Name"));
    const int Car = ColumnOf(Items, QStringLiteral("Car"));
    // The car's first driver is printed in font "I" and the team mate in "D", both in the name
    // column.
    EXPECT_TRUE(Items.contains(TItem{Name, QStringLiteral("I"), QStringLiteral("Alice Brown")}));
    EXPECT_TRUE(Items.contains(TItem{Name, QStringLiteral("D"), QStringLiteral("Dan Egan")}));
    // The car flag on the car's own line only.
    int Flags = 0;
    for (const TItem& I : Items)
        Flags += I.Position == Car && I.Text == P().CarFlag.GetValue(1);
    EXPECT_EQ(Flags, 1);
    const QStringList Lines = RecordedPrintLines(Recorded);
    // This search wants the expression to match the whole line, hence the ".*" on both sides of
    // the name.
    const int Alice = int(Lines.indexOf(QRegularExpression(QStringLiteral(".*Alice Brown.*"))));
    ASSERT_GE(Alice, 0);
    EXPECT_TRUE(Lines.value(Alice + 1).contains(QStringLiteral("Dan Egan")));
    // value() gives an empty text beyond the end of the list, so these checks need no test of the
    // line count.
    EXPECT_FALSE(Lines.value(Alice + 2).contains(QStringLiteral("Bob Cole"))) << "a blank line after the team";
}

TEST_F(GridPrintTest, PreCalculatedGridsOfTheHeats)
{
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('C'));
    // Bob's places run against the rounds: 4 - q gives 3, 2 and 1 for rounds 1, 2 and 3. Round and
    // place can then not be mistaken for each other in "(1)3" and "(3)1".
    for (int q = 1; q <= 3; ++q)
        RaceEntries->PreCalc.SetValue(1, 2, q, 4 - q);
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    PrintGrid(1, 1, *Job, true, true);
    QList<TItem> Bob;
    bool After = false;
    // Takes only what is printed between Bob's name and Carl's, so the entries of other drivers
    // cannot be counted as his.
    for (const TItem& I : PrintedItems(Recorded)) {
        After = After || I.Text == QStringLiteral("Bob Cole");
        if (After && I.Font == QStringLiteral("S") && I.Text.startsWith(QLatin1Char('(')))
            Bob << I;
        if (I.Text == QStringLiteral("Carl Dunn"))
            break;
    }
    ASSERT_EQ(Bob.size(), 3);
    EXPECT_EQ(Bob[0].Text, QStringLiteral("(1)3"));
    EXPECT_EQ(Bob[2].Text, QStringLiteral("(3)1"));
    // Neighbouring rounds stand 6 columns apart.
    EXPECT_EQ(Bob[1].Position - Bob[0].Position, 6);
    QStringList Texts;
    for (const TItem& I : PrintedItems(Recorded))
        Texts << I.Text;
    EXPECT_TRUE(Texts.contains(QStringLiteral("Pre-Calculated Grids for Rounds-")));
    // None in the finals.
    TRecordedCalls Final;
    PrintGrid(1, GridPrintFirstFinal(), *Job, true, true);
    for (const TItem& I : PrintedItems(Final))
        EXPECT_FALSE(I.Text.startsWith(QStringLiteral("(1)"))) << I.Text.toStdString();
}

TEST_F(GridPrintTest, TheHeadingBlockNamesLegDirectorAndStartAndAControlledPracticeListsItsRaces)
{
    RaceData->NumberFinals.SetValue(1, 2);
    // With this set, the same RaceTime field is printed as laps: the 12 given to race 3 below
    // appears as "12 laps", where SetUp's 5 appeared as "5 mins".
    RaceData->DurnMth.SetValue(1, 2);
    OverallRaces->RaceTime.SetValue(3, 12);
    RaceData->RaceDirector.SetValue(1, QStringLiteral("Jo Marsh"));
    MeetingScheduleSet = true;
    // The schedule time counts seconds from midnight: 14 * 3600 + 30 * 60 = 52200 is half past two
    // in the afternoon.
    OverallRaces->ScheduleTime.SetValue(3, 14 * 3600 + 30 * 60);
    auto Job = PrintSystemCreate(QStringLiteral("Grids"), QStringLiteral("P"), QStringLiteral("Grids"), false);
    EXPECT_TRUE(PrintGrid(1, GridPrintFirstFinal(), *Job, true, true));
    QStringList Texts;
    for (const TItem& I : PrintedItems(Recorded))
        Texts << I.Text;
    for (const QString& Want : {QStringLiteral(" ( Duration: 12 laps)"), QStringLiteral("Race Director: Jo Marsh"),
                                QStringLiteral("This race is Leg 1"),
                                QStringLiteral(" Scheduled start time: ") + FormatTimeOfDay(false, true, true, 14 * 3600 + 30 * 60)})
        EXPECT_TRUE(Texts.contains(Want)) << Want.toStdString() << "\n" << Texts.join('|').toStdString();

    // A controlled practice lists the races of its drivers, and no table.
    RaceData->ControlPractice.SetValue(1, true);
    // The first index is the row of the practice and the second the row of a race whose drivers
    // take part, so Truggy has to be listed.
    RaceData->RacesInControlPractice.SetValue(1, 2, true);
    QStringList Status;
    TScopedSeam<TStatusBarMessageRoutine> StatusSeam(StatusBarMessageRoutine,
                                                     [&Status](const QString& Text, const QString&) { Status << Text; });
    TRecordedCalls Practice;
    EXPECT_TRUE(PrintGrid(1, 1, *Job, true, true));
    Texts.clear();
    for (const TItem& I : PrintedItems(Practice))
        Texts << I.Text;
    EXPECT_TRUE(Texts.contains(QStringLiteral("Controlled Practice for drivers in the following races:")));
    EXPECT_TRUE(Texts.contains(QStringLiteral("Truggy A")));
    EXPECT_FALSE(Texts.contains(QStringLiteral("Alice Brown")));
    // The director is still set in the table, so his absence shows that a controlled practice
    // leaves that heading out.
    EXPECT_FALSE(Texts.contains(QStringLiteral("Race Director: Jo Marsh")));
    // The path for a controlled practice ends without the usual closing status, although PrintGrid
    // still returns true.
    EXPECT_FALSE(Status.contains(QStringLiteral("Printed grid listings for Buggy A.")));
}

}  // namespace
