/*
 * Tests PrintResults, the results page of one race, from the recorded print calls up to real text,
 * CSV and PDF files and the preview picture. SetUp builds a race of three cars through AddCar,
 * with figures chosen so that one car has an adjustment, one has too few laps for averages and one
 * position is left out. Most tests print into a recorder and find the items by text or by print
 * position. Tests that need files or pictures put a real print system in place first and pick the
 * output by the letters in PrinterDestinationAll. The reports folder and the print settings are
 * shared state, so the tests that change them put them back.
 */
#include "printouts/RaceResultsPrint.h"

#include "kit/tvBoundaryRecorder.h"
#include "meeting/MeetingResultsServices.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/WorkingTables.h"
#include "output/PrintCanvas.h"
#include "output/PrintJob.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintSettings.h"
#include "platform/Printers.h"
#include "results/ResultsServices.h"
#include "support/RecordingPrintJob.h"
#include "support/PdfPictures.h"
#include "support/PrintedItems.h"

#include "model/MeetingStateTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QProcess>
#include "output/ColumnWidths.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>

namespace {

// Compares whole texts, so leading blanks in an expected note count, and a text that is part of a
// longer item is not found.
bool AnyText(const QList<TItem>& Items, const QString& Text)
{
    return std::any_of(Items.begin(), Items.end(), [&](const TItem& I) { return I.Text == Text; });
}

// A stored five-minute Buggy race of four car slots: Alice 1st (10 laps), Bob 2nd (1 lap),
// Carl 4th (5 laps, adjusted by 2 laps and 1.5 s); slot 4 has nobody.
class RaceResultsPrintTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FServices.emplace(ResultsServices, MeetingLayerResultsServices());
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        // Four slots for three cars, so that the print has to deal with the slot that nobody
        // drove.
        LivePreferences->MaximumCarsInRace = 4;
        LivePreferences->DisplayConsistency = true;
        Race.Name = QStringLiteral("Buggy");
        Race.Rtime = 5;
        Race.DurnMth = 1;
        AddCar(1, QStringLiteral("Alice Brown"), QStringLiteral("Red"), 10, 30000, 1);
        AddCar(2, QStringLiteral("Bob Cole"), QStringLiteral("Blue"), 1, 31000, 2);
        // Position 4 leaves 3 unused, which lets a test see that rows show the position held and
        // not a running count.
        AddCar(3, QStringLiteral("Carl Dunn"), QStringLiteral("Green"), 5, 33000, 4);
        // The slot has no name and no positive position, and the tests expect no row for it.
        Race.Drivers[0]->RacePosition.SetValue(4, -5);
        Race.Drivers[0]->ManualLaps.SetValue(3, 2);
        // In seconds, where the race times are in milliseconds: this prints as "1.50 seconds".
        Race.Drivers[0]->ManualTimes.SetValue(3, 1.5);
    }
    void TearDown() override
    {
        // Ended before the base class takes its state down, the reverse of the order in SetUp.
        FServices.reset();
        TMeetingStateTest::TearDown();
    }
    // Laps of Lap ms each from the start, the crossings in columns 0 onwards.
    void AddCar(int Car, const QString& Name, const QString& Flag, int Laps, int32_t Lap, int Position)
    {
        TResizeRunRaceDriver& D = *Race.Drivers[0];
        D.Name.SetValue(Car, Name);
        D.Flag.SetValue(Car, Flag);
        // One crossing more than laps, the first at 500 ms. Alice's last is 10 * 30000 + 500 =
        // 300500, the same as her FinalTime.
        for (int n = 0; n <= Laps; ++n)
            D.RaceTimes.SetValue(Car, n, n * Lap + 500);
        // The mark follows the last crossing directly and ends the car's times.
        D.RaceTimes.SetValue(Car, Laps + 1, TIMES_END_MARK);
        D.LapsDone.SetValue(Car, Laps);
        D.FinalTime.SetValue(Car, Laps * Lap + 500);
        D.BestLap.SetValue(Car, Lap);
        D.RacePosition.SetValue(Car, Position);
        // Both positions get the same number, which is why the rows test expects an ordinal twice
        // in a row of the print.
        D.RacePosition2.SetValue(Car, Position);
    }
    // The texts of the rows' name column, in order.
    static QStringList Names(const QList<TItem>& Items)
    {
        QStringList Found;
        // Goes by the surnames, so the position of the name column need not be known and a changed
        // first name is still found.
        for (const TItem& I : Items)
            if (I.Text.endsWith(QStringLiteral("Brown")) || I.Text.endsWith(QStringLiteral("Cole"))
                || I.Text.endsWith(QStringLiteral("Dunn")))
                Found << I.Text;
        return Found;
    }

    TResizeRunRace Race;

private:
    std::optional<TScopedSeam<TResultsServices>> FServices;
};

TEST_F(RaceResultsPrintTest, RowsByPositionWithSecondPositionsAndAdjustments)
{
    TRecordedCalls Recorded;
    PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
    const QList<TItem> Items = PrintedItems(Recorded);
    EXPECT_EQ(Names(Items), (QStringList{"Alice Brown", "Bob Cole", "Carl Dunn"}));
    // Each classified car's comment ends with its second position; the held positions only.
    EXPECT_TRUE(AnyText(Items, "1st"));
    EXPECT_TRUE(AnyText(Items, "2nd"));
    EXPECT_TRUE(AnyText(Items, "4th"));
    EXPECT_FALSE(AnyText(Items, "3rd"));
    int Seconds = 0;
    // Counts texts that are an ordinal or end with one after a blank, so both the position cell
    // and a comment ending in "1st" count. hasMatch adds 1 or 0.
    for (const TItem& I : Items)
        Seconds += QRegularExpression(QStringLiteral("(^| )\\d+(st|nd|rd|th)$")).match(I.Text).hasMatch();
    EXPECT_EQ(Seconds, 6) << "position and second position of each of three rows";

    // Columns: each starts where the one before plus its width less one puts it; the laps text,
    // the fastest lap and the averages of each car.
    int LapsColumn = 0, FastestColumn = 0, AverageColumn = 0;
    // The column positions are read off the headings, so the checks below do not depend on the
    // widths that are set.
    for (const TItem& I : Items) {
        if (I.Text == QStringLiteral("Laps/Time"))
            LapsColumn = I.Position;
        if (I.Text == QStringLiteral("Fastest"))
            FastestColumn = I.Position;
        if (I.Text == QStringLiteral("Average Lap **"))
            AverageColumn = I.Position;
    }
    // 0 means that the heading was never found, and the texts gathered by column would then mean
    // nothing.
    ASSERT_GT(LapsColumn, 0);
    EXPECT_GT(FastestColumn, LapsColumn);
    EXPECT_GT(AverageColumn, FastestColumn);
    QStringList Laps, Fastest, Averages;
    for (const TItem& I : Items) {
        // The rows are in font "S". The headings stand at the same positions in another font and
        // would otherwise be counted as values.
        if (I.Font != QStringLiteral("S"))
            continue;
        if (I.Position == LapsColumn)
            Laps << I.Text;
        if (I.Position == FastestColumn)
            Fastest << I.Text;
        if (I.Position == AverageColumn)
            Averages << I.Text;
    }
    ASSERT_EQ(Laps.size(), 3);
    EXPECT_TRUE(Laps[0].startsWith(QStringLiteral("10/")) && !Laps[0].endsWith('*')) << Laps[0].toStdString();
    EXPECT_TRUE(Laps[1].startsWith(QStringLiteral("1/"))) << Laps[1].toStdString();
    // The star at the end marks the car with a manual adjustment; Alice's laps text must not have
    // it.
    EXPECT_TRUE(Laps[2].startsWith(QStringLiteral("5/")) && Laps[2].endsWith('*')) << Laps[2].toStdString();
    // The best laps given to AddCar, 30000, 31000 and 33000 ms, shown in seconds.
    EXPECT_EQ(Fastest, (QStringList{"30.000", "31.000", "33.000"}));
    // The one-lap car has no averages: two rows of them.
    ASSERT_EQ(Averages.size(), 2);
    // Two separators mean three joined figures: all laps, the best 10 and the best 5.
    EXPECT_EQ(Averages[0].count(QStringLiteral("| ")), 2);

    // The adjustment line and the legends; no units row without a lap distance.
    QString Adjustment;
    // The adjustment line is printed as two items, the first at position 20, so the item found
    // there is joined with the one after it. The loop stops one short of the end to keep i + 1 in
    // range.
    for (int i = 0; i + 1 < Items.size(); ++i)
        if (Items[i].Position == 20)
            Adjustment = Items[i].Text + Items[i + 1].Text;
    EXPECT_EQ(Adjustment, QStringLiteral("for car: Green Adjustment= 2 laps, 1.50 seconds"));
    EXPECT_FALSE(AnyText(Items, "    (No Manual Adjustments)"));
    EXPECT_FALSE(AnyText(Items, "(kph)"));
    EXPECT_TRUE(AnyText(Items, "** Average laps: First item is all laps, second is average of driver's best 10, third is best 5."));
    EXPECT_TRUE(AnyText(Items, "*** Consistency: First item is all laps, second drops driver's worst lap, third drops 2 worst"));

    // The job was opened here, for the race results, and closed without showing.
    ASSERT_EQ(Recorded.Count("PrintSystemCreate"), 1);
    EXPECT_EQ(Recorded.Arguments("PrintSystemCreate")[0].value(0), QStringLiteral("Race Results"));
    EXPECT_EQ(Recorded.Arguments("PrinterClose"), (QList<QStringList>{{"False"}}));
}

TEST_F(RaceResultsPrintTest, UnitsRowsOnlyWithALapDistance)
{
    // A distance of 0.009 is expected to act like none at all. With the second row switched on the
    // units appear twice over, two for speed and two for seconds; without it there is one pair.
    const struct {
        double Distance;
        QChar Speed;
        bool SecondRow;
        QStringList Units;
    } Cases[] = {
        {0.0, u'K', true, {}},
        {0.009, u'K', true, {}},
        {30.0, u'K', false, {"(kph)", "(kph)"}},
        {30.0, u'M', false, {"(mph)", "(mph)"}},
        {30.0, u'S', true, {"(mps)", "(mps)", "(secs)", "(secs)"}},
    };
    for (const auto& Case : Cases) {
        RaceData->LapDis.SetValue(1, Case.Distance);
        LivePreferences->SpeedDisplay = Case.Speed;
        LivePreferences->PrintSpeedAndLapTimes = Case.SecondRow;
        // Made anew in the loop, so the units of one case are not counted in the next.
        TRecordedCalls Recorded;
        PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
        QStringList Units;
        // Short texts in brackets are the units: "(secs)" has six characters, and longer notes in
        // brackets are kept out by the limit of 7.
        for (const TItem& I : PrintedItems(Recorded))
            if (I.Text.startsWith('(') && I.Text.endsWith(')') && I.Text.size() <= 7)
                Units << I.Text;
        EXPECT_EQ(Units, Case.Units) << Case.Distance << " " << QString(Case.Speed).toStdString();
    }
}

TEST_F(RaceResultsPrintTest, WithoutAdjustmentsTheNoteSaysSo)
{
    // Carl is the one adjusted car, and both his laps and his time have to be zero before the race
    // counts as having no adjustments.
    Race.Drivers[0]->ManualLaps.SetValue(3, 0);
    Race.Drivers[0]->ManualTimes.SetValue(3, 0.0);
    TRecordedCalls Recorded;
    PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
    EXPECT_TRUE(AnyText(PrintedItems(Recorded), "    (No Manual Adjustments)"));
}

TEST_F(RaceResultsPrintTest, ModeWOnlyNamesThePage)
{
    QStringList List;
    TRecordedCalls Recorded;
    // The race has results, so the missing job and the missing print calls come from mode 'W'
    // alone.
    PrintResults(Race, nullptr, &List, QLatin1Char('W'));
    EXPECT_EQ(Recorded.Count("PrintSystemCreate"), 0);
    EXPECT_EQ(Recorded.Count("Print"), 0);
    ASSERT_EQ(List.size(), 1);
    EXPECT_TRUE(List[0].startsWith(QStringLiteral("Print Race Results - "))) << List[0].toStdString();
    EXPECT_TRUE(List[0].contains(QStringLiteral("Buggy")));
}

TEST_F(RaceResultsPrintTest, AJobPassedInGetsTheRowsAndStaysOpen)
{
    TRecordedCalls Recorded;
    TRecordingPrintJob Job;
    // The rows go into the job that was handed over. PrintResults neither opens nor closes one
    // here, so the caller can print more into the same job and closing it is left to the caller.
    PrintResults(Race, &Job, nullptr, QLatin1Char(' '));
    EXPECT_EQ(Recorded.Count("PrintSystemCreate"), 0);
    EXPECT_EQ(Recorded.Count("PrinterClose"), 0);
    const QList<TItem> Items = PrintedItems(Recorded);
    // Font "H" is what the detail block would bring in; the three rows are still expected without
    // it.
    EXPECT_FALSE(std::any_of(Items.begin(), Items.end(), [](const TItem& I) { return I.Font == QStringLiteral("H"); }))
        << "no detail block";
    EXPECT_EQ(Names(Items).size(), 3);
}

TEST_F(RaceResultsPrintTest, OnTheRaceScreenNamesComeFromTheEntriesAndFlagsFromTheSettings)
{
    SetUpSmallMeeting();
    // Set once more after SetUpSmallMeeting, so that the four slots hold whatever that call put
    // into the preferences.
    LivePreferences->MaximumCarsInRace = 4;
    // The race itself has "Green" for car 3, and the entry below differs from the race's "Alice
    // Brown", so the checks can tell which source was used.
    LivePreferences->CarFlag.SetValue(3, QStringLiteral("Yellow"));
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Brown"));
    TResizeRunRace* Old = CurrentRunRace;
    // Pointing CurrentRunRace at Race is what makes it the race screen's race; the same race
    // printed as a stored one uses its own names and flags.
    CurrentRunRace = &Race;
    TRecordedCalls Recorded;
    PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
    // Put back before the checks, so the pointer does not stay on a race that ends with this test.
    CurrentRunRace = Old;
    const QList<TItem> Items = PrintedItems(Recorded);
    EXPECT_TRUE(AnyText(Items, "Ann Brown"));
    EXPECT_FALSE(AnyText(Items, "Alice Brown"));
    EXPECT_TRUE(AnyText(Items, "for car: Yellow"));
}

// The real print system: a text file and a CSV file, then a PDF read back by pdftotext.
TEST_F(RaceResultsPrintTest, TheAveragesAndConsistencyColumnsHoldTheirJoinedFigures)
{
    // The figures print joined ("30.000| 30.000| 30.000"): each column holds them whole.
    TResizeRunRaceDriver& D = *Race.Drivers[0];
    TRecordedCalls Recorded;
    PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
    const QList<TItem> Items = PrintedItems(Recorded);
    // Gives the position of the first item with exactly this text, or -1 when there is none.
    const auto PositionOf = [&](const QString& Text) {
        for (const TItem& I : Items)
            if (I.Text == Text)
                return I.Position;
        return -1;
    };
    const int Average = PositionOf(QStringLiteral("Average Lap **"));
    const int Consistency = PositionOf(QStringLiteral("Consistency ***"));
    const int Comments = PositionOf(QStringLiteral("Comments"));
    ASSERT_GT(Average, 0);
    ASSERT_GT(Consistency, Average);
    QStringList Averages, Figures;
    for (const TItem& I : Items) {
        // The separator picks out the joined figures and passes over the heading, which stands at
        // the same position.
        if (I.Position == Average && I.Text.contains(QStringLiteral("| ")))
            Averages << I.Text;
        if (I.Position == Consistency && I.Text.contains(QStringLiteral("| ")))
            Figures << I.Text;
    }
    ASSERT_EQ(Averages.size(), 2) << "Alice and Carl";
    // The room up to the next column must be the widest figure plus one blank cell: a text of 22
    // cells needs the next column at least 23 further on.
    EXPECT_GE(Consistency - Average, PrintedTextsCells(Averages, QLatin1Char('S')) + 1);
    EXPECT_GE(Comments - Consistency, PrintedTextsCells(Figures, QLatin1Char('S')) + 1);
    EXPECT_EQ(D.LapsDone.GetValue(2), 1) << "Bob's single lap has no averages";
}

TEST_F(RaceResultsPrintTest, TextCsvAndPdfFilesHoldTheRows)
{
    TScopedRealPrintSystem Real;
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path(QStringLiteral("Reports"));
    QDir().mkpath(MeetingReportsDirectory);
    // The two letters give two files, told apart below by their endings, .prn for "D" and .csv for
    // "C".
    LivePreferences->PrinterDestinationAll = QStringLiteral("DC");
    PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
    const QStringList Files = QDir(MeetingReportsDirectory).entryList(QDir::Files);
    QString Text, Csv;
    for (const QString& F : Files) {
        const QString Whole = QString::fromLatin1(ReadFileBytes(QDir(MeetingReportsDirectory).filePath(F)));
        if (F.endsWith(QStringLiteral(".prn")))
            Text = Whole;
        if (F.endsWith(QStringLiteral(".csv")))
            Csv = Whole;
    }
    // The adjustment is looked for without its "for car" part, because that part is printed as an
    // item of its own.
    for (const QString& Want : {QStringLiteral("Alice Brown"), QStringLiteral("Bob Cole"), QStringLiteral("Carl Dunn"),
                                QStringLiteral("1st"), QStringLiteral("4th"), QStringLiteral("Adjustment= 2 laps, 1.50 seconds")}) {
        EXPECT_TRUE(Text.contains(Want)) << Want.toStdString() << "\n" << Text.toStdString();
        EXPECT_TRUE(Csv.contains(Want)) << Want.toStdString() << "\n" << Csv.toStdString();
    }

    // Asked for only now, so the text and CSV checks also run where the tool is missing.
    // GTEST_SKIP leaves the test, hence the folder is put back before it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        MeetingReportsDirectory = OldReports;
        GTEST_SKIP() << "pdftotext is not installed";
    }
    LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
    PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
    const QString Read = PdfTextIn(MeetingReportsDirectory);
    const QStringList Pdfs = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // The full path is built while the reports folder is still the one of this test.
    const QString Pdf = Pdfs.isEmpty() ? QString() : QDir(MeetingReportsDirectory).filePath(Pdfs.first());
    // Put back ahead of the ASSERT, which leaves the test when it fails.
    MeetingReportsDirectory = OldReports;
    ASSERT_FALSE(Read.isEmpty());
    for (const QString& Want : {QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("4th"), QStringLiteral("Alice Brown"),
                                QStringLiteral("Carl Dunn"), QStringLiteral("10/"), QStringLiteral("5/")})
        EXPECT_TRUE(Read.contains(Want)) << Want.toStdString() << "\n" << Read.toStdString();
    // Set by hand to keep the PDF for a look. QFile::copy does not replace a file that exists, so
    // the name given must be free.
    if (qEnvironmentVariableIsSet("TARVEX_KEEP_PDF"))
        QFile::copy(Pdf, qEnvironmentVariable("TARVEX_KEEP_PDF"));
}

// The right-most column of Picture with ink of a text; -1 for a blank picture. Rows mostly ink
// (a band or a rule across the page) hold no text and are passed over.
int LastInkColumn(const QImage& Picture)
{
    int Last = -1;
    for (int y = 0; y < Picture.height(); ++y) {
        int Ink = 0;
        int Right = -1;
        // Runs from left to right, so Right ends on the last dark pixel of the row. Lightness goes
        // from 0 to 255, and anything below 200 counts as ink.
        for (int x = 0; x < Picture.width(); ++x)
            if (QColor(Picture.pixel(x, y)).lightness() < 200) {
                ++Ink;
                Right = x;
            }
        // In a picture 800 pixels wide a row counts with fewer than 400 dark pixels. A rule across
        // the page would otherwise reach the right edge and hide where the text ends.
        if (Ink * 2 < Picture.width())
            Last = std::max(Last, Right);
    }
    return Last;
}

// The texts the stored items write on a page (no bands, drawn lines, hints nor empty items).
QStringList ShownTexts(const QStringList& Data)
{
    QStringList Texts;
    for (const QString& Item : Data) {
        // The second field is the position. The text is everything from the third field on, so a
        // separator inside the text is kept.
        const int Position = Item.section(PrintItemSeparator, 1, 1).toInt();
        const QString Text = Item.section(PrintItemSeparator, 2);
        const bool Written = Position <= PRINT_NEW_LINE || Position == PRINT_RIGHT || Position == PRINT_CENTRE;
        // The test for emptiness works on a copy, because remove changes the string it is called
        // on and the item's text is to be returned as it was. Texts that begin with dashes stand
        // for drawn lines.
        if (Written && !QString(Text).remove(QChar(0)).trimmed().isEmpty() && !Text.startsWith(QStringLiteral("-----")))
            Texts << Text;
    }
    return Texts;
}

// A results row whose comment runs past the page: the preview picture and the printer's paper
// show every line the PDF of the same job shows, whatever the page in force (the printer's, or a
// custom page half as wide). Nothing is drawn against the picture's or the paper's right edge.
TEST_F(RaceResultsPrintTest, ThePreviewAndThePrinterShowEveryLineThePdfShows)
{
    TScopedRealPrintSystem Real;
    TPrinterPage Printer;
    // Without a known page there is no width to halve for the second pass of the loop.
    if (!PrinterPageSize(QString(), Printer))
        GTEST_SKIP() << "no page size is known here";
    const TPrintSettings Old = PrintSettingsSnapshot();
    // The destructor puts the print settings back however the test ends, also when an ASSERT
    // leaves it halfway.
    struct TPutBack {
        TPrintSettings Settings;
        ~TPutBack() { SetPrintSettings(Settings); }
    } const PutBack{Old};
    const TKeptValue<QString> Reports(MeetingReportsDirectory);
    // The winner's long name and the comments of the two cars that stopped early.
    Race.Drivers[0]->Name.SetValue(1, QStringLiteral("Alice Brown-Featherstonehaugh of Lower Marsh Club"));
    LivePreferences->PrintResultsDNF = true;
    LivePreferences->PrintResultsTextDNF = QStringLiteral("Did not Finish");
    // 0 keeps the printer's own page in force; the other value sets a custom page half as wide.
    for (const int CustomWidth : {0, Printer.Width / 2}) {
        SCOPED_TRACE(CustomWidth);
        TPrintSettings Settings = Old;
        Settings.CustomPageWidth = uint16_t(CustomWidth);
        SetPrintSettings(Settings);
        QStringList PdfData;
        // A folder for each width, so that exactly one PDF is expected in it further down.
        MeetingReportsDirectory = Path(QStringLiteral("Reports%1").arg(CustomWidth));
        QDir().mkpath(MeetingReportsDirectory);
        {
            // The items are copied while the job is closing, as its canvas is reached through the
            // job. The braces end the hook before the preview is printed; left in place, it could
            // replace PdfData with the items of that job.
            const TScopedSeam Closed(PrintSystemCloseHook, TPrintCloseHook([&](TPrintSystem& Job) {
                                         if (Job.Canvas() != nullptr)
                                             PdfData = Job.Canvas()->Data();
                                     }));
            LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
            PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
        }
        std::shared_ptr<TPrintCanvas> Preview;
        {
            // Catches the canvas where a preview window would have opened, and the shared pointer
            // keeps it alive after the print call has returned.
            const TScopedSeam Opener(PrintPreviewOpener, std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>(
                                                             [&](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Preview = Canvas; }));
            LivePreferences->PrinterDestinationAll = QStringLiteral("S");
            PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
        }
        ASSERT_NE(Preview, nullptr);
        // The same lines in both.
        const QStringList Shown = ShownTexts(Preview->Data());
        // With no items the loop below would check nothing and still pass.
        ASSERT_FALSE(PdfData.isEmpty());
        // Compared in one direction: a line of the PDF must be in the preview, while more lines in
        // the preview would be accepted.
        for (const QString& Text : ShownTexts(PdfData))
            EXPECT_TRUE(Shown.contains(Text)) << Text.toStdString();
        // Bob with 1 lap and Carl with 5 stopped early; Alice finished.
        EXPECT_EQ(Shown.filter(QStringLiteral("Did not Finish")).size(), 2);
        // The picture holds the widest line, with a blank at its right.
        const QImage Page = Preview->RenderPage(1);
        const int Paper = Preview->PageWidth();
        // The premise of the test: if the rows fitted the page, the checks on the right edge would
        // prove nothing.
        EXPECT_GT(Preview->MaxLineX(), Paper) << "the rows run past the page";
        EXPECT_GE(Page.width(), Preview->MaxLineX());
        // In a picture 1000 pixels wide the last ink may be in column 996, which leaves three
        // blank columns at the right.
        EXPECT_LT(LastInkColumn(Page), Page.width() - 3);
        Page.save(Path(QStringLiteral("preview%1.png").arg(CustomWidth)));
        const QStringList Pdfs = QDir(Path(QStringLiteral("Reports%1").arg(CustomWidth))).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        ASSERT_EQ(Pdfs.size(), 1);
        RenderPdfFirstPage(QDir(Path(QStringLiteral("Reports%1").arg(CustomWidth))).filePath(Pdfs.first()),
                           Path(QStringLiteral("pdf%1").arg(CustomWidth)), 96);

        // On the printer's paper (a printer that writes PDF), the whole line is drawn on the page.
        QPrinter Paged(QPrinter::HighResolution);
        Paged.setOutputFormat(QPrinter::PdfFormat);
        Paged.setOutputFileName(Path(QStringLiteral("printed%1.pdf").arg(CustomWidth)));
        // Drawing starts at the corner of the paper and not at a printable area inside it, so
        // positions on the canvas and on the page agree.
        Paged.setFullPage(true);
        // With the canvas's own resolution one canvas pixel is one pixel of the device.
        Paged.setResolution(CanvasPixelsPerInch);
        // The canvas size is turned into inches: at 100 pixels an inch, 800 pixels would be 8
        // inches. ExactMatch keeps Qt from putting a standard size close to it in its place.
        Paged.setPageSize(QPageSize(QSizeF(double(Paper) / CanvasPixelsPerInch, double(Preview->OutputHeight()) / CanvasPixelsPerInch),
                                    QPageSize::Inch, QString(), QPageSize::ExactMatch));
        Paged.setPageMargins(QMarginsF(0, 0, 0, 0));
        Preview->SendToDevice(Paged);
        const QImage Printed = RenderPdfFirstPage(Path(QStringLiteral("printed%1.pdf").arg(CustomWidth)),
                                                  Path(QStringLiteral("printed%1").arg(CustomWidth)), 72);
        // Without a picture of the printed page the two checks below are left out for this width,
        // and the loop goes on.
        if (Printed.isNull())
            continue;
        EXPECT_LT(LastInkColumn(Printed), Printed.width() - 3);
        // The other bound: a blank page, which gives -1, or a line cut off or shrunk into the left
        // half would pass the check above but not this one.
        EXPECT_GT(LastInkColumn(Printed), Printed.width() / 2);
    }
    // Runs only when the variable names a folder: it opens the real preview window and saves it
    // before and after a click on the button that enlarges the font.
    if (qEnvironmentVariableIsSet("TARVEX_GRAB_PREVIEW_WINDOW")) {
        std::shared_ptr<TPrintCanvas> Shown;
        {
            const TScopedSeam Opener(PrintPreviewOpener, std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>(
                                                             [&](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Shown = Canvas; }));
            LivePreferences->PrinterDestinationAll = QStringLiteral("S");
            PrintResults(Race, nullptr, nullptr, QLatin1Char('P'));
        }
        QWidget* Window = ShowPrintPreview(Shown, QStringLiteral("Race Results"));
        // Lets the event loop run, so that the window is laid out and painted before it is
        // grabbed.
        QTest::qWait(800);
        Window->grab().save(qEnvironmentVariable("TARVEX_GRAB_PREVIEW_WINDOW") + QStringLiteral("/window_reduced.png"));
        Window->findChild<QPushButton*>(QStringLiteral("IncreaseFontButton"))->click();
        QTest::qWait(500);
        Window->grab().save(qEnvironmentVariable("TARVEX_GRAB_PREVIEW_WINDOW") + QStringLiteral("/window_enlarged.png"));
        // The window is the test's to delete once both pictures are saved.
        delete Window;
    }
    // Copies the pictures saved during the loop out of the test's own folder into the one that the
    // variable names.
    if (qEnvironmentVariableIsSet("TARVEX_KEEP_PICTURES"))
        for (const QString& Name : QDir(Path(QString())).entryList({QStringLiteral("*.png")}, QDir::Files))
            QFile::copy(Path(Name), qEnvironmentVariable("TARVEX_KEEP_PICTURES") + QLatin1Char('/') + Name);
}

}  // namespace
