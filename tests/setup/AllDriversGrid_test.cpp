/*
 * Checks the window that lists each race entry on a line of its own, followed by three columns for
 * every heat round and final leg found in the saved result files. The tests fill shared race
 * tables with two classes, usually save result files made from one fixture race, and then gather
 * the window and read or click its grid. That order matters, because the grid reflects the
 * preferences, tables and files as they stand when it is gathered. Some tests also show the window
 * to compare painted pixels or send mouse clicks, and one checks the cell colour rule without a
 * window.
 */
#include "setup/AllDriversGrid.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "setup/AllDriverDataForm.h"

#include "SetupTest.h"
#include "support/ManagedDisplay.h"

#include <QSize>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The preferences, the race tables, MeetingDataLoaded and AdjustResultFile live outside the test
// object, so a value written by one test is not undone by destroying its fixture. A new test
// should set whatever it depends on, through SetUp, TwoClasses or its own lines.
class AllDriversGridTest : public TSetupTest {
protected:
    void SetUp() override
    {
        // The base runs first, so the preferences written below are the ones that hold when the
        // test body starts.
        TSetupTest::SetUp();
        QDir().mkpath(SaveDirectory);
        LivePreferences->MaximumCarsInRace = 4;
        LivePreferences->OptionsID1 = true;
        LivePreferences->OptionsID2 = false;
        LivePreferences->OptionsID3 = false;
        // This switch decides whether the frequency columns exist, and so where later columns
        // stand. The tests therefore take positions from Columns() instead of fixed numbers, and
        // the frequency test turns the switch on itself.
        LivePreferences->OptionsFrequencies = false;
        LivePreferences->DescriptionID1 = QStringLiteral("MbrNo");
        LivePreferences->DescriptionMeetingHeat = QStringLiteral("Heat");
        LivePreferences->DescriptionMeetingFinal = QStringLiteral("Final");
    }

    void TearDown() override
    {
        // Removes a window that a test left open. Deleting a null pointer does nothing, so tests
        // that never opened either window pass through here too.
        delete DriverOnlyForm.data();
        delete SetupMeetingsForm.data();
        TSetupTest::TearDown();
    }

    // Stock: Alice Brown (40), Cher (5); Buggy: Alice Brown (7), Dan Eve (12).
    static void TwoClasses()
    {
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 3, 1);
        RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('A'), 3, 1);
        for (int Row : {1, 2}) {
            RaceData->DefaultHeatTime.SetValue(Row, 5);
            RaceData->DefaultFinalTime.SetValue(Row, 8);
        }
        // Alice Brown is entered in both classes, so a name alone does not identify a line and
        // rows must be looked up by name and class. The ID1 values 40, 5, 7 and 12 also sort
        // differently as numbers and as text.
        const struct {
            int Row, Slot;
            const char* Name;
            int ID1;
        } Entries[] = {{1, 1, "Alice Brown", 40}, {1, 2, "Cher", 5}, {2, 1, "Alice Brown", 7}, {2, 2, "Dan Eve", 12}};
        for (const auto& E : Entries) {
            RaceEntries->Name.SetValue(E.Row, E.Slot, QString::fromLatin1(E.Name));
            RaceEntries->ID1.SetValue(E.Row, E.Slot, E.ID1);
        }
        // Only Alice's Stock entry gets a club and a fee. The amount 1234.5 needs both a thousands
        // separator and a second decimal, so its expected text 1,234.50 covers both.
        RaceEntries->Club.SetValue(1, 1, QStringLiteral("Redhill"));
        RaceEntries->EntryFees.SetValue(1, 1, 1234.5);
        // The window lists entries only while this flag is set, even when the tables are filled;
        // one test clears it again to show that.
        MeetingDataLoaded = true;
    }

    // Stores result file Number: the fixture race of two cars as Class in Round, its cars named Names.
    static void SaveResult(int Number, const QString& Class, int Round, const QStringList& Names)
    {
        std::unique_ptr<TResizeRunRace> Race;
        // A failed ASSERT returns from this helper only. The calling test carries on and then
        // meets a missing result file.
        ASSERT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
        Race->Name = Class;
        Race->RndNo = uint8_t(Round);
        // Rounds above the heat rounds are final legs, counted from 1: NumberOfHeatRounds + 1
        // gives leg 1, while a heat such as round 2 gives 0.
        Race->LegNo = uint16_t(Round > NumberOfHeatRounds ? Round - NumberOfHeatRounds : 0);
        // Cars count from 1 and the list from 0. Only the names are replaced, so laps and times
        // stay those of the fixture race, which is what lets ResultText work out the expected
        // cells.
        for (int Car = 1; Car <= Names.size(); ++Car)
            Race->Drivers[0]->Name.SetValue(Car, Names[Car - 1]);
        // The file number reaches the save only through this variable, so it has to be set before
        // the call. It keeps its value afterwards: after RunRaces it was last set for file 5.
        AdjustResultFile = RaceResultFileOfNumber(Number);
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), FileName));
    }

    // Heats 1 to 3 and final leg 1 of Stock; heat 1 of Buggy.
    static void RunRaces()
    {
        // The files are numbered across both classes, so heat and file numbers drift apart:
        // Stock's heat 2 is in file 3. In Buggy's file Alice is the second car, which tells her
        // Buggy result from her Stock one.
        const QStringList Stock{QStringLiteral("Alice Brown"), QStringLiteral("Cher")};
        SaveResult(1, QStringLiteral("Stock"), 1, Stock);
        SaveResult(2, QStringLiteral("Buggy"), 1, {QStringLiteral("Dan Eve"), QStringLiteral("Alice Brown")});
        SaveResult(3, QStringLiteral("Stock"), 2, Stock);
        SaveResult(4, QStringLiteral("Stock"), 3, Stock);
        SaveResult(5, QStringLiteral("Stock"), NumberOfHeatRounds + 1, Stock);
    }

    // Laps and time of car Car of the fixture race, as the grid shows them.
    static QString ResultText(int Car)
    {
        // Reads the fixture again instead of holding fixed text, so the expected value follows the
        // fixture. The form is laps, a slash and the formatted time.
        std::unique_ptr<TResizeRunRace> Race;
        // EXPECT is used because ASSERT needs a function that returns void. A failed load is
        // reported here, but the lines below still use Race.
        EXPECT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
        QString Time;
        FormatDuration(Race->Drivers[0]->FinalTime.GetValue(Car), QLatin1Char('S'), Time);
        return QString::number(Race->Drivers[0]->LapsDone.GetValue(Car)) + QLatin1Char('/') + Time;
    }

    // The window gathered as the command would, not shown.
    static std::unique_ptr<TAllDriverDataForm> Gathered()
    {
        auto Form = std::make_unique<TAllDriverDataForm>();
        // Tables, preferences and result files must be ready before this call. A test that needs
        // other settings gathers a new window.
        Form->Gather(nullptr);
        return Form;
    }

    // The grid row of the driver Name in class Class; -1 when none.
    static int GridRow(TtvStringGrid* Grid, const TAllDriverColumns& C, const QString& Name, const QString& Class)
    {
        // Row 0 holds the headings, so the search starts at 1. Sorting moves the lines, so a row
        // number is good only until the next sort or rebuild.
        for (int Row = 1; Row < Grid->RowCount(); ++Row)
            if (Grid->Cells(C.Name, Row) == Name && Grid->Cells(C.ClassName, Row) == Class)
                return Row;
        return -1;
    }

    // Holds the recorded calls, such as DisplayResultsProc with its arguments, so a test can check
    // that a result would be opened and with which file. Each test has its own, as a new fixture
    // object is made for each one.
    TRecordedCalls Recorded;
};

// Alice has results in both classes, and each of her two lines must show only those of its own
// class. The column count comes from all the files together: three heats and one final leg make
// four rounds of three columns, 12 in all.
TEST_F(AllDriversGridTest, RoundColumnsFollowTheOtherClassAndEachClassFillsItsOwnRow)
{
    TwoClasses();
    RunRaces();
    const auto Form = Gathered();
    const TAllDriverData& Data = Form->Data();
    const TAllDriverColumns& C = Data.Columns();
    EXPECT_EQ(Data.HeatRounds(), 3);
    EXPECT_EQ(Data.FinalLegs(), 1);
    const QStringList Headings = Data.Headings();
    ASSERT_EQ(Headings.size(), C.OtherClass + 1 + 12);
    EXPECT_EQ(Headings[C.OtherClass], QStringLiteral("Other Class"));
    EXPECT_EQ(Headings.mid(C.OtherClass + 1, 3), QStringList({"Heat#", "Race File#", "Result"}));
    // The three heats take offsets 1 to 9 after the other-class column, so the final's group
    // begins at offset 10.
    EXPECT_EQ(Headings.mid(C.OtherClass + 10), QStringList({"Final#", "Race File#", "Result"}));

    TtvStringGrid* Grid = Form->ViewStringGrid;
    EXPECT_EQ(Grid->ColCount(), C.OtherClass + 1 + 12);
    // Four entries and the heading row.
    EXPECT_EQ(Grid->RowCount(), 5);
    const int Stock = GridRow(Grid, C, QStringLiteral("Alice Brown"), QStringLiteral("Stock"));
    const int Buggy = GridRow(Grid, C, QStringLiteral("Alice Brown"), QStringLiteral("Buggy"));
    // GridRow gives -1 for a missing line and 0 is the heading row, so only a value above 0 is a
    // usable line.
    ASSERT_GT(Stock, 0);
    ASSERT_GT(Buggy, 0);
    const int H = C.OtherClass + 1;
    // Stock: heats 1 to 3 from files 1, 3 and 4, the final from file 5.
    const QStringList StockResults{"1", "1", ResultText(1), "2", "3", ResultText(1), "3", "4", ResultText(1), "1", "5", ResultText(1)};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Grid->Cells(H + i, Stock), StockResults[i]) << i;
    // Buggy: only its heat 1, where she was the second car.
    EXPECT_EQ(Grid->Cells(H, Buggy), "1");
    EXPECT_EQ(Grid->Cells(H + 1, Buggy), "2");
    EXPECT_EQ(Grid->Cells(H + 2, Buggy), ResultText(2));
    // The remaining nine cells belong to rounds that only Stock has run. They are trimmed first,
    // so a cell holding blanks counts as empty too.
    for (int i = 3; i < 12; ++i)
        EXPECT_TRUE(Grid->Cells(H + i, Buggy).trimmed().isEmpty()) << i;

    // The entry's own data.
    EXPECT_EQ(Grid->Cells(C.FirstName, Stock), "Alice");
    EXPECT_EQ(Grid->Cells(C.LastName, Stock), "Brown");
    EXPECT_EQ(Grid->Cells(C.RaceRow, Stock), "1");
    EXPECT_EQ(Grid->Cells(C.Slot, Stock), "1");
    EXPECT_EQ(Grid->Cells(C.EntryFee, Stock), QStringLiteral("1,234.50"));
    EXPECT_EQ(Grid->Cells(C.Club, Stock), "Redhill");
    EXPECT_EQ(Grid->Cells(C.FeeOwed, Stock), "False");
    EXPECT_EQ(Grid->Cells(C.OtherClass, Stock), "(none)");
}

// With no result files the columns end at the other-class column, while the four entries are still
// listed under the heading row.
TEST_F(AllDriversGridTest, AMeetingWithoutResultsHasNoRoundColumns)
{
    TwoClasses();
    const auto Form = Gathered();
    const TAllDriverColumns& C = Form->Data().Columns();
    EXPECT_EQ(Form->ViewStringGrid->ColCount(), C.OtherClass + 1);
    EXPECT_EQ(Form->ViewStringGrid->RowCount(), 5);
}

// The rounds come from the result files and the lines from the loaded meeting, so here the 12
// round columns are present although there are no entries.
TEST_F(AllDriversGridTest, WithoutAMeetingOnlyResultsAreReadAndTheGridStaysEmpty)
{
    TwoClasses();
    RunRaces();
    MeetingDataLoaded = false;
    const auto Form = Gathered();
    const TAllDriverColumns& C = Form->Data().Columns();
    TtvStringGrid* Grid = Form->ViewStringGrid;
    EXPECT_EQ(Form->Data().RowCount(), 0);
    // The grid keeps one data row below its headings even when there is nothing to list, so the
    // count is 2 and row 1 has to be blank.
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->ColCount(), C.OtherClass + 1 + 12);
    for (int Col = 0; Col < Grid->ColCount(); ++Col)
        EXPECT_TRUE(Grid->Cells(Col, 1).isEmpty()) << Col;
    // Nothing to sort: the mark stays on the first heading, also after a heading click.
    Form->ViewStringGridFixedRowClick(C.Club);
    // The comparison is exact, so no heading may carry any other attribute either. With entries
    // present the mark starts on the last name instead, as the next test shows.
    for (int Col = 0; Col < Grid->ColCount(); ++Col)
        EXPECT_EQ(Grid->CellAttribute(Col, 0), Col == C.Name ? CellImageAttribute : 0) << Col;
}

// A name without a blank goes into the last name whole and leaves the first name empty, as with
// Cher. As text the ID1 values would run 12, 40, 5, 7; by value they run 5, 7, 12, 40.
TEST_F(AllDriversGridTest, NamesSplitAtTheLastBlankAndSortingByID1IsByValue)
{
    TwoClasses();
    const auto Form = Gathered();
    const TAllDriverColumns& C = Form->Data().Columns();
    TtvStringGrid* Grid = Form->ViewStringGrid;
    const int Cher = GridRow(Grid, C, QStringLiteral("Cher"), QStringLiteral("Stock"));
    ASSERT_GT(Cher, 0);
    EXPECT_EQ(Grid->Cells(C.FirstName, Cher), "");
    EXPECT_EQ(Grid->Cells(C.LastName, Cher), "Cher");

    // By last name first, with the mark on that heading.
    QStringList Order;
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        Order << Grid->Cells(C.LastName, Row);
    EXPECT_EQ(Order, QStringList({"Brown", "Brown", "Cher", "Eve"}));
    // Tests only the image bit, so other attribute bits on the heading do not matter.
    EXPECT_TRUE(Grid->CellAttribute(C.LastName, 0) & CellImageAttribute);

    Form->ViewStringGridFixedRowClick(C.ID1);
    QStringList IDs;
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        IDs << Grid->Cells(C.ID1, Row);
    EXPECT_EQ(IDs, QStringList({"5", "7", "12", "40"}));
    EXPECT_TRUE(Grid->CellAttribute(C.ID1, 0) & CellImageAttribute);
    EXPECT_FALSE(Grid->CellAttribute(C.LastName, 0) & CellImageAttribute);

    // A heading that does not sort changes nothing.
    Form->ViewStringGridFixedRowClick(C.Phonetic);
    EXPECT_EQ(Form->Data().SortColumn(), C.ID1);
}

TEST_F(AllDriversGridTest, FrequencyColumnsOnlyWithFrequenciesOn)
{
    TwoClasses();
    // Alice gets two frequencies with the second one in use, so the selected column must show Ch 9
    // and not the first, Ch 5. Cher has none set here and is expected to show the 2.4Ghz text.
    RaceEntries->FreqBand1.SetValue(1, 1, 0);
    RaceEntries->Frequencies.SetValue(1, 1, 1, QStringLiteral("Ch 5"));
    RaceEntries->Frequencies.SetValue(1, 1, 2, QStringLiteral("Ch 9"));
    RaceEntries->FreqUsed.SetValue(1, 1, 2);
    LivePreferences->OptionsFrequencies = true;
    // Three frequencies give three numbered headings, and the selected column follows as the
    // fourth.
    LivePreferences->NumberFrequencies = 3;
    {
        const auto Form = Gathered();
        const TAllDriverColumns& C = Form->Data().Columns();
        const QStringList Headings = Form->Data().Headings();
        EXPECT_EQ(Headings.mid(C.FirstFrequency, 4), QStringList({"Freq#1", "Freq#2", "Freq#3", "Selected"}));
        TtvStringGrid* Grid = Form->ViewStringGrid;
        const int Alice = GridRow(Grid, C, QStringLiteral("Alice Brown"), QStringLiteral("Stock"));
        const int Cher = GridRow(Grid, C, QStringLiteral("Cher"), QStringLiteral("Stock"));
        EXPECT_EQ(Grid->Cells(C.FirstFrequency, Alice), "Ch 5");
        EXPECT_EQ(Grid->Cells(C.SelectedFrequency, Alice), "Ch 9");
        EXPECT_EQ(Grid->Cells(C.SelectedFrequency, Cher), "2.4Ghz Open");
    }
    // The first window is gone by now, as its block has ended. A second one is gathered because
    // the columns are settled by the preferences at that time.
    LivePreferences->OptionsFrequencies = false;
    const auto Form = Gathered();
    for (const QString& Heading : Form->Data().Headings()) {
        EXPECT_FALSE(Heading.startsWith(QStringLiteral("Freq#")));
        EXPECT_NE(Heading, QStringLiteral("Selected"));
    }
}

TEST_F(AllDriversGridTest, AResultCellOpensThatRaceAndAnEntryCellTheDriverOnlyScreen)
{
    TwoClasses();
    RunRaces();
    const auto Form = Gathered();
    const TAllDriverColumns& C = Form->Data().Columns();
    TtvStringGrid* Grid = Form->ViewStringGrid;
    const int Buggy = GridRow(Grid, C, QStringLiteral("Alice Brown"), QStringLiteral("Buggy"));
    const int H = C.OtherClass + 1;
    const TRecordedResultsWindows Windows;

    // H + 2 is the result cell of Buggy's first round. Her heat was saved as file 2, so that file
    // and her name must be handed on.
    Form->ViewStringGridOnCellEditor(H + 2, Buggy);
    ASSERT_EQ(Recorded.Count(QStringLiteral("DisplayResultsProc")), 1);
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("DisplayResultsProc")).value(0),
              QStringList({RaceResultFileOfNumber(2), "0", "Alice Brown"}));
    // RunRaces last set this for file 5, so finding file 2 shows that the cell click changed it.
    EXPECT_EQ(AdjustResultFile, RaceResultFileOfNumber(2));
    // A round not run opens nothing; a click after one in the first column only selects.
    Form->ViewStringGridOnCellEditor(H + 4, Buggy);
    Form->ViewStringGridFixedColClick(Buggy);
    Form->ViewStringGridOnCellEditor(H + 2, Buggy);
    EXPECT_EQ(Recorded.Count(QStringLiteral("DisplayResultsProc")), 1);
    EXPECT_EQ(Grid->CellAttribute(0, Buggy), 2);

    // The entry: changed in the driver-only screen and OK, the row is built again.
    const int Dan = GridRow(Grid, C, QStringLiteral("Dan Eve"), QStringLiteral("Buggy"));
    int ShownRace = 0, ShownSlot = 0;
    // The driver-only screen holds up the call below until it is closed. The timer is therefore
    // started first and does its work while that screen is open.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(DriverOnlyForm);
        ShownRace = DriverOnlyForm->RaceNum;
        ShownSlot = DriverOnlyForm->DriverNum;
        // Writes to the entry table directly instead of typing into the screen. The OK click then
        // has to bring the new club into the grid.
        RaceEntries->Club.SetValue(2, 2, QStringLiteral("Westfield"));
        QTest::mouseClick(DriverOnlyForm->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    // The click that only selects was used up above, so this one opens the entry again. Dan stands
    // in race row 2, slot 2, which the screen must have received.
    Form->ViewStringGridOnCellEditor(C.Club, Dan);
    EXPECT_EQ(ShownRace, 2);
    EXPECT_EQ(ShownSlot, 2);
    EXPECT_FALSE(DriverOnlyForm);
    // Looked up again because rebuilding the lines may change their places.
    const int DanAfter = GridRow(Grid, C, QStringLiteral("Dan Eve"), QStringLiteral("Buggy"));
    EXPECT_EQ(Grid->Cells(C.Club, DanAfter), "Westfield");
    // The results stay with the rebuilt row.
    EXPECT_EQ(Grid->Cells(H + 2, DanAfter), ResultText(1));
}

// The colour rule depends only on row, column, selection and attribute, so it is checked as a
// plain function without the fixture. Row 0 and unselected cells of column 0 give the grid's own
// look, and the rest give explicit colours.
TEST(AllDriverCellColoursTest, DataCellsInWindowColoursTheSelectedOnHighlightHeadingsTheGridsOwn)
{
    // True stands for the grid's own look. The other expected values start with false and name a
    // background and a text colour.
    const TAllDriverCellColours Own{true};
    const struct {
        int Row, Col;
        bool Selected;
        int Attribute;
        TAllDriverCellColours Expected;
    } Cases[] = {
        // Headings, the marked sort heading included, keep the grid's look.
        {0, 0, false, 0, Own},
        {0, 2, false, CellImageAttribute, Own},
        {0, 5, true, 0, Own},
        // The first column: only the selected row's cell stands out.
        {1, 0, false, 0, Own},
        {1, 0, false, NormalRowAttribute, Own},
        {2, 0, false, SelectedRowAttribute, {false, clHighlight, clHighlightText}},
        {2, 0, true, NormalRowAttribute | SelectedRowAttribute, {false, clHighlight, clHighlightText}},
        // Data cells, entry and result alike: window text on the window, highlighted when selected.
        {1, 1, false, 0, {false, clWindow, clWindowText}},
        {3, 20, false, 0, {false, clWindow, clWindowText}},
        {1, 1, true, 0, {false, clHighlight, clWindowText}},
        {3, 20, true, SelectedRowAttribute, {false, clHighlight, clWindowText}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(AllDriverCellColours(C.Row, C.Col, C.Selected, C.Attribute), C.Expected)
            << "row " << C.Row << " col " << C.Col << " selected " << C.Selected << " attribute " << C.Attribute;
}

// Checks on screen what the colour test checks as values: the window colour appears as the
// palette's Base and the highlight as its Highlight.
TEST_F(AllDriversGridTest, TheGridPaintsTheSelectedRowAndDataCellsInTheStylesColours)
{
    TwoClasses();
    RunRaces();
    const auto Form = Gathered();
    Form->resize(1100, 320);
    Form->show();
    QCoreApplication::processEvents();
    TtvStringGrid* Grid = Form->ViewStringGrid;
    const TAllDriverColumns& C = Form->Data().Columns();
    const int Dan = GridRow(Grid, C, QStringLiteral("Dan Eve"), QStringLiteral("Buggy"));
    // Any data row but Dan's will do. Sorted by last name Dan Eve comes fourth, so this picks row
    // 1.
    const int Other = Dan == 1 ? 2 : 1;
    // A click in the first column moves the grid's row there, which selects the row and marks
    // its first cell without opening the entry.
    Form->ViewStringGridFixedColClick(Dan);
    QCoreApplication::processEvents();
    EXPECT_FALSE(DriverOnlyForm);
    ASSERT_EQ(Grid->Row(), Dan);
    EXPECT_EQ(Grid->CellAttribute(0, Dan), SelectedRowAttribute);
    const QImage Picture = Grid->grab().toImage();
    const QPalette& Palette = Grid->palette();
    // Inside the cell's lower right corner, clear of its top-left text.
    const auto Corner = [Grid](int Col, int Row) { return Grid->CellRect(Col, Row).bottomRight() - QPoint(3, 3); };
    EXPECT_EQ(Picture.pixelColor(Corner(C.LastName, Other)), Palette.color(QPalette::Base));
    EXPECT_EQ(Picture.pixelColor(Corner(C.LastName, Dan)), Palette.color(QPalette::Highlight));
    EXPECT_EQ(Picture.pixelColor(Corner(0, Dan)), Palette.color(QPalette::Highlight));
    // Only the difference is checked here, because an unselected first cell keeps the grid's own
    // look, which has no fixed colour in this test.
    EXPECT_NE(Picture.pixelColor(Corner(0, Other)), Palette.color(QPalette::Highlight));
}

// With the setup screen open the command must stop at its error message. The count of 0 shows that
// no lock dialog was raised along the way.
TEST_F(AllDriversGridTest, RefusedWhileTheSetupScreenIsOpen)
{
    TwoClasses();
    ASSERT_NE(Open(), nullptr);
    ShowAllDriverData();
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList{EntriesAlreadyOpenText});
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 0);
}

// Checks only that a picture can be taken. The file is written just when the environment variable
// names a folder, so an ordinary run leaves nothing behind.
TEST_F(AllDriversGridTest, ScreenshotOfTheGrid)
{
    TwoClasses();
    RunRaces();
    const auto Form = Gathered();
    Form->resize(1100, 320);
    Form->show();
    // The second row chosen, to show the selected row's look; the grid holds the focus as after
    // the operator's click.
    Form->activateWindow();
    Form->ViewStringGrid->setFocus();
    QCoreApplication::processEvents();
    Form->ViewStringGridFixedColClick(2);
    QCoreApplication::processEvents();
    const QImage Picture = Form->grab().toImage();
    EXPECT_FALSE(Picture.isNull());
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        Picture.save(Folder + QStringLiteral("/AllDriverData.png"));
}

}  // namespace

namespace {

// A click on a driver's field opens that driver alone: the title and the panel name the same
// driver, and the lists of the races and of the race's drivers, which this screen does not fill,
// are not shown.
TEST_F(AllDriversGridTest, AClickOnADriversFieldOpensThatDriverAloneWithoutTheRaceLists)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    TwoClasses();
    RunRaces();
    const auto Form = Gathered();
    Form->resize(1300, 700);
    Form->show();
    Form->activateWindow();
    // The click below is sent to the grid as a real mouse event, so the test waits for the window
    // to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    const TAllDriverColumns& C = Form->Data().Columns();
    TtvStringGrid* Grid = Form->ViewStringGrid;
    const int Dan = GridRow(Grid, C, QStringLiteral("Dan Eve"), QStringLiteral("Buggy"));
    ASSERT_GT(Dan, 0);
    QString Title, Heading, NameShown;
    // Starts as true so that the check at the end fails if the timer code never ran; the empty
    // strings do the same for the three texts.
    bool ListsShown = true;
    // Runs while the driver screen is open and copies out what it shows, since the screen is gone
    // by the time the checks are made. Cancel at the end closes it and lets the mouse click below
    // return.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(DriverOnlyForm);
        QApplication::processEvents();
        Title = DriverOnlyForm->windowTitle();
        Heading = DriverOnlyForm->findChild<QLabel*>(QStringLiteral("DriverNameHeadingLabel"))->text();
        NameShown = DriverOnlyForm->findChild<QComboBox*>(QStringLiteral("LookupByNameComboBox"))->currentText();
        ListsShown = false;
        // A part that does not exist counts as not shown, so the check allows for the lists being
        // either left out or hidden.
        for (const char* Name : {"LeftPanel", "MeetingDriversRaceListBox", "MeetingDriversStringGrid"}) {
            const QWidget* Part = DriverOnlyForm->findChild<QWidget*>(QString::fromLatin1(Name));
            ListsShown = ListsShown || (Part != nullptr && Part->isVisible());
        }
        if (const char* Grab = "TARVEX_GRAB_DRIVER_ONLY"; !qEnvironmentVariable(Grab).isEmpty())
            DriverOnlyForm->grab().save(qEnvironmentVariable(Grab));
        QTest::mouseClick(DriverOnlyForm->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    });
    // The model leaves out the fixed rows and columns, so both are subtracted from the grid's
    // numbers. The cell must be scrolled into view before its rectangle is used as the place to
    // click.
    Grid->scrollTo(Grid->model()->index(Dan - Grid->FixedRows(), C.Club - Grid->FixedCols()));
    // CellRect is measured from the grid and the click from its viewport, so the point is
    // converted between them.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(C.Club, Dan).center()));
    EXPECT_EQ(Title, QStringLiteral("Driver Data for: Dan Eve"));
    EXPECT_TRUE(Heading.startsWith(QStringLiteral("Driver: Dan Eve"))) << qPrintable(Heading);
    EXPECT_EQ(NameShown, QStringLiteral("Dan Eve"));
    EXPECT_FALSE(ListsShown);
    EXPECT_FALSE(DriverOnlyForm);
}

// Adds nothing to the fixture but gives these tests a suite name of their own, by which they can
// be selected separately.
class AllDriversGridUnderAWindowManagerTest : public AllDriversGridTest {};

// The sort mark stands on the heading last clicked, as the screen shows it, and is still there
// after the grid was scrolled sideways.
TEST_F(AllDriversGridUnderAWindowManagerTest, TheSortMarkFollowsEachHeadingClickedAndStaysAfterAScroll)
{
    if (!InProcessUnderWindowManager())
        return;
    TwoClasses();
    RunRaces();
    const auto Form = Gathered();
    Form->resize(700, 400);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TtvStringGrid* Grid = Form->ViewStringGrid;
    QHeaderView* Headings = Grid->horizontalHeader();
    const TAllDriverColumns& C = Form->Data().Columns();
    // The mark is recognised by this exact colour, so the search depends on nothing else in the
    // headings being painted with it.
    const QColor MarkColour(0x30, 0x30, 0x90);
    // The headings whose part of the screen holds the mark's colour.
    const auto MarkedHeadings = [&] {
        // Gives the painting time to reach the screen, since the picture is taken from the screen
        // itself and not from the widget.
        QTest::qWait(300);
        const QImage Screen = Form->screen()->grabWindow(0).toImage();
        QList<int> Marked;
        for (int Col = Grid->FixedCols(); Col < Grid->ColCount(); ++Col) {
            // Header sections are numbered without the fixed columns, while Marked holds grid
            // column numbers.
            const int Section = Col - Grid->FixedCols();
            const int Left = std::max(0, Headings->sectionViewportPosition(Section));
            const int Right = std::min(Headings->viewport()->width(), Left + Headings->sectionSize(Section));
            const QPoint Corner = Headings->viewport()->mapToGlobal(QPoint(0, 0));
            bool Found = false;
            for (int x = Left; x < Right && !Found; ++x)
                for (int y = 0; y < Headings->viewport()->height() && !Found; ++y)
                    Found = Screen.pixelColor(Corner + QPoint(x, y)) == MarkColour;
            if (Found)
                Marked << Col;
        }
        return Marked;
    };
    const auto ClickHeading = [&](int Col) {
        // Scrolls first, because the section position read below changes with the scrolling.
        Grid->scrollTo(Grid->model()->index(0, Col - Grid->FixedCols()));
        const int Section = Col - Grid->FixedCols();
        const QPoint Middle(Headings->sectionViewportPosition(Section) + Headings->sectionSize(Section) / 2,
                            Headings->viewport()->height() / 2);
        QTest::mouseClick(Headings->viewport(), Qt::LeftButton, {}, Middle);
    };
    EXPECT_EQ(MarkedHeadings(), QList<int>{C.LastName});
    // Club comes last on purpose: the scroll check below expects the mark to be there.
    for (int Col : {C.ClassName, C.FirstName, C.Club}) {
        SCOPED_TRACE(Grid->Cells(Col, 0).toStdString());
        ClickHeading(Col);
        EXPECT_EQ(MarkedHeadings(), QList<int>{Col});
    }
    // Scrolled sideways with the sort column still in view.
    QScrollBar* Sideways = Grid->horizontalScrollBar();
    ASSERT_GT(Sideways->maximum(), 0) << "the grid is wider than its window";
    const int Was = Sideways->value();
    // Moves one step in whichever direction is free, so the position changes even when the bar
    // already stands at its end.
    Sideways->setValue(Was < Sideways->maximum() ? Was + 1 : Was - 1);
    ASSERT_NE(Sideways->value(), Was);
    const int ClubSection = C.Club - Grid->FixedCols();
    // The mark can only be found on a visible heading. These two checks make sure that Club lies
    // wholly in view, so a missing mark cannot be put down to the scrolling.
    ASSERT_GE(Headings->sectionViewportPosition(ClubSection), 0);
    ASSERT_LE(Headings->sectionViewportPosition(ClubSection) + Headings->sectionSize(ClubSection), Headings->viewport()->width());
    EXPECT_EQ(MarkedHeadings(), QList<int>{C.Club});
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        Form->screen()->grabWindow(0).save(Folder + QStringLiteral("/AllDriverDataSortMark.png"));
}

}  // namespace
