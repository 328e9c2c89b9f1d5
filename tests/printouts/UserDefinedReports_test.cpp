/*
 * Checks the user-defined reports from two sides: the printing function, fed with definitions
 * built by the fixture, and the dialog, driven through its mouse handlers and buttons. Most
 * printing tests record the print calls and turn them back into lines of text, while the CSV test
 * and the pictures go through the real print system and leave files. The dialog tests read the
 * order and the marks of the field list after simulated clicks and drags, and reload saved
 * definitions from preference set 3 on disk. The fixture replaces global counts, the reports
 * folder and the preference number for each test, so whatever a test changes there has to be put
 * back in TearDown. The last test drags with a real pointer on a managed display.
 */
#include "printouts/UserDefinedReports.h"
#include "printouts/UserDefinedReportsForm.h"
#include "printouts/WhatPrintResultsForm.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/UserReports.h"
#include "output/PrintJob.h"
#include "progression/RaceResultFile.h"
#include "setup/DriverDatabaseFile.h"
#include "support/ManagedDisplay.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include "model/DataAreaTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Gives each test four entries in a small meeting, three of them with a club, and leaves the
// driver database for SetUpDatabase to fill. The static helpers build a definition, read recorded
// print calls and play the mouse on the field list.
class UserDefinedReportsTest : public TDataAreaTest {
protected:
    // The base class goes first, because the lines after it already use the preferences and
    // tables. Tests that read a saved definition back call LoadFromDisk with 3, so that number and
    // CurrentPreferenceNumber have to stay equal.
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        CurrentPreferenceNumber = 3;
        // Both counts are globals that SetUpDatabase overwrites; they are kept here even for tests
        // that leave them alone, so that TearDown can restore them without asking.
        FOldCounts = {DbDriverCount, DbSubRecordCount};
        FOldReports = MeetingReportsDirectory;
        MeetingReportsDirectory = Path(QStringLiteral("Reports"));
        QDir().mkpath(MeetingReportsDirectory);
        LivePreferences->PrinterDestinationAll = QStringLiteral("P");
        SetUpSmallMeeting();
        // The mixed case tells two orders apart: ignoring case gives alpha, Beta, Zeta, while
        // plain character order would give Beta, Zeta, alpha. The fourth entry gets no club, which
        // supplies the blank sort key.
        const char* Clubs[] = {"Zeta", "alpha", "Beta"};
        for (int Slot = 1; Slot <= 3; ++Slot)
            RaceEntries->Club.SetValue(1, Slot, QString::fromLatin1(Clubs[Slot - 1]));
    }
    // The globals go back before the base class tears down, the reverse of SetUp, so that the next
    // test starts from the values found at the beginning.
    void TearDown() override
    {
        DbDriverCount = FOldCounts[0];
        DbSubRecordCount = FOldCounts[1];
        MeetingReportsDirectory = FOldReports;
        CurrentPreferenceNumber = 0;
        TDataAreaTest::TearDown();
    }

    // Two drivers in the database, the first in two classes.
    void SetUpDatabase()
    {
        TResizeDatabase& Db = *DriverDatabase;
        Db.DriverData.Name.SetValue(1, QStringLiteral("Hal Ives"));
        Db.DriverData.Club.SetValue(1, QStringLiteral("North"));
        Db.DriverData.Name.SetValue(2, QStringLiteral("Ida Jones"));
        Db.DriverData.Club.SetValue(2, QStringLiteral("South"));
        Db.RaceClass.Name.SetValue(1, QStringLiteral("Buggy"));
        // Sub-records 1 and 2 point to driver 1 and sub-record 3 to driver 2, all in class 1. The
        // flags F1 to F3 differ, so a printed line shows which sub-record it came from.
        for (int Sub = 1; Sub <= 3; ++Sub) {
            Db.DriverSubRecords.DrsPtr.SetValue(Sub, Sub == 3 ? 2 : 1);
            Db.DriverSubRecords.ClassPtr.SetValue(Sub, 1);
            Db.DriverSubRecords.Flag.SetValue(Sub, QStringLiteral("F%1").arg(Sub));
        }
        // The counts must match the rows filled above: two drivers and three sub-records. With
        // SelectedDataBase at 0 instead of 1 the reports on the database are refused, as a later
        // test shows.
        DbDriverCount = 2;
        DbSubRecordCount = 3;
        LivePreferences->SelectedDataBase = 1;
    }

    // A report of Source printing Fields (field numbers, in this order).
    static TUserReportPrint Report(QChar Source, const QList<int>& Fields, int SortField = 0)
    {
        TUserReportPrint R;
        R.Source = Source;
        R.Heading = QStringLiteral("Club List");
        R.SortField = SortField;
        R.Destinations = QStringLiteral("P");
        // Every field of the source goes into the list and only those asked for are marked, which
        // is the shape a definition from the dialog has. A number the source does not offer is
        // dropped without a word.
        for (const TReportField& Field : UserReportFields(Source))
            R.Fields.append({Field.Number, Fields.contains(Field.Number)});
        // The chosen fields first, in the order given.
        std::stable_sort(R.Fields.begin(), R.Fields.end(), [&](const TReportFieldItem& A, const TReportFieldItem& B) {
            // Fields not chosen share the place Fields.size(), and the stable sort keeps them in
            // source order behind the chosen ones. For {9, 1, 3} the places are 0, 1 and 2, all
            // others get 3, and the list becomes 9, 1, 3, 2, 4 and so on.
            const auto Place = [&](int N) { return Fields.contains(N) ? Fields.indexOf(N) : Fields.size(); };
            return Place(A.Number) < Place(B.Number);
        });
        return R;
    }
    // The texts printed in font D, line by line, empty lines kept.
    static QStringList CellLines(const TRecordedCalls& Recorded)
    {
        // One empty line is there from the start, so that Lines.last() is valid before the first
        // new line. The result therefore has one string more than there were new lines.
        QStringList Lines{QString()};
        for (const QStringList& A : Recorded.Arguments(QStringLiteral("Print"))) {
            // In a recorded call the first argument is a column or a control code, the second the
            // font and the third the text. Values from PRINT_CONTINUE up are codes and are left
            // out. A bar is put before a cell only when the line already holds text, so a name,
            // three empty cells and F1 read "Hal Ives||||F1".
            if (A[0].toInt() == PRINT_NEW_LINE)
                Lines << QString();
            else if (A[1] == QStringLiteral("D") && A[0].toInt() < PRINT_CONTINUE)
                Lines.last() += (Lines.last().isEmpty() ? QString() : QStringLiteral("|")) + A[2];
        }
        return Lines;
    }
    // Uses the same split between columns and codes as CellLines, but takes font H. Column
    // headings thus show up here and leave their line empty in CellLines.
    static QStringList HeadingTexts(const TRecordedCalls& Recorded)
    {
        QStringList Texts;
        for (const QStringList& A : Recorded.Arguments(QStringLiteral("Print")))
            if (A[1] == QStringLiteral("H") && A[0].toInt() < PRINT_CONTINUE)
                Texts << A[2];
        return Texts;
    }

    // Clicks a field of the list as a user does: pressed and let go at once.
    static void ClickField(TUserDefinedReportsForm& Form, int Row)
    {
        // The position is asked from the list at the moment of the click, because a row's
        // rectangle changes when fields are moved.
        const QPoint At = Form.ReportFieldsCheckListBox->visualItemRect(Form.ReportFieldsCheckListBox->item(Row)).center();
        // The step that starts a drag lies between press and release and is left out here, so the
        // release counts as a click and flips the mark.
        Form.ReportFieldsCheckListBoxMouseDown(At);
        Form.ReportFieldsCheckListBoxMouseUp(At);
    }
    // Drags field From onto the item at row To (or below the items with To -1).
    static void DragField(TUserDefinedReportsForm& Form, int From, int To)
    {
        QListWidget* List = Form.ReportFieldsCheckListBox;
        Form.ReportFieldsCheckListBoxMouseDown(List->visualItemRect(List->item(From)).center());
        // Calls the handler of the delay timer directly, so the drag begins without waiting out
        // the half second.
        Form.ReportFieldsCheckListBoxMouseDownContinue();
        Form.ReportFieldsCheckListBoxMouseMove(QPoint(300, 300));
        // With To at -1 the drop point lies 50 pixels below the visible list, where there is no
        // item to land on.
        const QPoint Drop = To >= 0 ? List->visualItemRect(List->item(To)).center() : QPoint(5, List->viewport()->height() + 50);
        Form.ReportFieldsCheckListBoxMouseUp(Drop);
    }
    // Keeps the order of the items, so the result shows both which fields are marked and where
    // they stand. With SelectedOnly false it gives the complete order.
    static QList<int> Numbers(const QList<TReportFieldItem>& Items, bool SelectedOnly)
    {
        QList<int> Found;
        for (const TReportFieldItem& Item : Items)
            if (Item.Selected || !SelectedOnly)
                Found << Item.Number;
        return Found;
    }
    // Both edits are set on each call, so a heading left from an earlier save is cleared when none
    // is given.
    void SaveAs(TUserDefinedReportsForm& Form, const QString& Name, const QString& Heading = QString())
    {
        Form.ReportNameEdit->setText(Name);
        Form.ReportHeadingEdit->setText(Heading);
        Form.SaveButton->click();
    }

private:
    // Index 0 holds the driver count and index 1 the sub-record count, as SetUp fills them.
    std::array<uint16_t, 2> FOldCounts{};
    QString FOldReports;
};

TEST_F(UserDefinedReportsTest, EachSourceOffersItsFieldsWithTheSettingsWords)
{
    // Set before the fields are asked for, because some captions are taken from these settings:
    // field 3 of the entries and field 1 of the drivers both become "Pilot". Field 1 of the
    // sub-records keeps its fixed caption.
    LivePreferences->DescriptionDriver = QStringLiteral("Pilot");
    LivePreferences->DescriptionID1 = QStringLiteral("Member No");
    const struct {
        char Source;
        int Count;
        int Number;
        QString Caption;
    } Cases[] = {
        {'E', 17, 3, "Pilot"},          {'E', 17, 6, "Member No"},   {'E', 17, 16, "Disq from DPS"},
        {'D', 19, 1, "Pilot"},          {'D', 19, 19, "User Field 1"}, {'S', 11, 1, "Driver Name (from Driver record)"},
        {'S', 11, 7, "Frequencies"},    {'R', 14, 14, "Driver Lap Times"},
    };
    for (const auto& Case : Cases) {
        const QList<TReportField> Fields = UserReportFields(QLatin1Char(Case.Source));
        ASSERT_EQ(Fields.size(), Case.Count) << Case.Source;
        // Field numbers start at 1 and follow the source order, so field 3 is found at index 2.
        // The size is asserted first to keep the index within the list.
        EXPECT_EQ(Fields[Case.Number - 1], (TReportField{Case.Caption, Case.Number})) << Case.Source;
    }
    // Source A has no fields of its own. Report therefore builds an empty field list for it,
    // whatever numbers it is given.
    EXPECT_TRUE(UserReportFields(QLatin1Char('A')).isEmpty());
}

TEST_F(UserDefinedReportsTest, EntriesIntoCsvWithPrependAndAppendAsFirstAndLastCells)
{
    // The result is read from disk, so the recording of print calls used elsewhere is not enough
    // here.
    TScopedRealPrintSystem RealPrint;
    TUserReportPrint R = Report(QLatin1Char('E'), {3, 9});
    R.Prepend = QStringLiteral("<");
    R.Append = QStringLiteral(">");
    R.Destinations = QStringLiteral("C");
    PrintUserDefinedReport(R);
    const QStringList Files = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.csv")}, QDir::Files);
    // Asserted because the next line opens Files[0]; it also shows that the one destination C
    // gives one file.
    ASSERT_EQ(Files.size(), 1);
    QStringList Lines = ReadCrLfLines(QDir(MeetingReportsDirectory).filePath(Files[0]));
    // The job's own heading comes first; the report's heading line and records follow. A page
    // break hint holds no value and gives no field.
    const qsizetype Head = Lines.indexOf(QStringLiteral(",Racer,Club,"));
    // indexOf gives -1 when the heading line is missing, and mid would then start at the top of
    // the file. The heading line begins and ends with an empty cell because the prepended and
    // appended cells carry no caption.
    ASSERT_GE(Head, 0) << Lines.join('|').toStdString();
    // Gus Hall has no club, yet his empty cell stays between the commas, so each record has the
    // same four columns.
    EXPECT_EQ(Lines.mid(Head + 1), (QStringList{"<,\"Alice Brown\",Zeta,>", "<,\"Carl Dunn\",alpha,>",
                                                "<,\"Eve Ford\",Beta,>", "<,\"Gus Hall\",,>"}));
}

TEST_F(UserDefinedReportsTest, OtherSourcesIgnorePrependAndAppend)
{
    SetUpDatabase();
    TRecordedCalls Recorded;
    TUserReportPrint R = Report(QLatin1Char('D'), {1, 5});
    R.Prepend = QStringLiteral("<");
    R.Append = QStringLiteral(">");
    PrintUserDefinedReport(R);
    // The marks "<" and ">" are set as in the entries test, but for source D they appear in
    // neither headings nor cells.
    EXPECT_EQ(HeadingTexts(Recorded), (QStringList{"Racer", "Club"}));
    // Three new lines come before the first record, which gives three empty strings, as the
    // headings are in another font. The new line after the last record opens the empty string at
    // the end. Other tests here count on the first record being at index 3.
    EXPECT_EQ(CellLines(Recorded), (QStringList{"", "", "", "Hal Ives|North", "Ida Jones|South", ""}));
    // The job takes its title from the report's heading. value() gives an empty text when no job
    // was recorded, so the check fails plainly instead of reading past the end.
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), QStringLiteral("Club List"));
}

TEST_F(UserDefinedReportsTest, NoFieldChosenGivesAnEmptyLinePerRecord)
{
    TRecordedCalls Recorded;
    PrintUserDefinedReport(Report(QLatin1Char('E'), {}));
    EXPECT_TRUE(HeadingTexts(Recorded).isEmpty());
    // Eight strings are three lines before the records, one for each of the four entries, and the
    // empty end. Records are thus counted even when they print no cell.
    EXPECT_EQ(RecordedPrintLines(Recorded), (QStringList{"", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrinterClose")), 1);
}

TEST_F(UserDefinedReportsTest, SortingNeedsTheSortFieldPrinted)
{
    // Each call has its own recorder, so the lines of one sort order do not run into the next.
    const auto Names = [&](const QList<int>& Fields, int SortField) {
        TRecordedCalls Recorded;
        PrintUserDefinedReport(Report(QLatin1Char('E'), Fields, SortField));
        // Empty strings come from the heading part and the end of the job and are dropped. The
        // first cell of the others is the driver's name, because field 3 leads the field list in
        // each call.
        QStringList Found;
        for (const QString& Line : CellLines(Recorded))
            if (!Line.isEmpty())
                Found << Line.section(QLatin1Char('|'), 0, 0);
        return Found;
    };
    // By club, case ignored: the blank club first.
    EXPECT_EQ(Names({3, 9}, 9), (QStringList{"Gus Hall", "Carl Dunn", "Eve Ford", "Alice Brown"}));
    // The club is not printed: source order.
    EXPECT_EQ(Names({3}, 9), (QStringList{"Alice Brown", "Carl Dunn", "Eve Ford", "Gus Hall"}));
    // "(none)": every key is empty, and equal keys keep their order.
    EXPECT_EQ(Names({3, 9}, 0), (QStringList{"Alice Brown", "Carl Dunn", "Eve Ford", "Gus Hall"}));
    // The fields print in the list's order.
    TRecordedCalls Recorded;
    // The order 9, 1, 3 follows neither the field numbers nor the source, so a printout that
    // sorted its columns would show here.
    PrintUserDefinedReport(Report(QLatin1Char('E'), {9, 1, 3}));
    EXPECT_EQ(HeadingTexts(Recorded), (QStringList{"Club", "Race", "Racer"}));
    EXPECT_EQ(CellLines(Recorded).value(3), QStringLiteral("Zeta|Buggy|Alice Brown"));
}

TEST_F(UserDefinedReportsTest, SubRecordFrequenciesGiveOneEmptyColumnPerFrequency)
{
    SetUpDatabase();
    // Field 7 is widened by this setting: with 3 frequencies, the three chosen fields give 1 + 3 +
    // 1 = 5 columns.
    LivePreferences->NumberFrequencies = 3;
    TRecordedCalls Recorded;
    PrintUserDefinedReport(Report(QLatin1Char('S'), {1, 7, 6}));
    EXPECT_EQ(HeadingTexts(Recorded), (QStringList{"Racer", "Frequencies#1", "Frequencies#2", "Frequencies#3", "Flag"}));
    // Hal Ives comes twice because two sub-records point to him. The four bars enclose three empty
    // cells, which keep the flag in the fifth column.
    EXPECT_EQ(CellLines(Recorded).mid(3), (QStringList{"Hal Ives||||F1", "Hal Ives||||F2", "Ida Jones||||F3", ""}));
    // Five columns, each starting further right.
    QList<int> Columns;
    for (const QStringList& A : Recorded.Arguments(QStringLiteral("Print")))
        if (A[1] == QStringLiteral("H") && A[0].toInt() < PRINT_CONTINUE)
            Columns << A[0].toInt();
    ASSERT_EQ(Columns.size(), 5);
    EXPECT_EQ(Columns[0], 2);
    // A sorted list may still hold equal neighbours, so adjacent_find must find none as well;
    // together they prove that the columns strictly rise and no two cells print on top of each
    // other.
    EXPECT_TRUE(std::is_sorted(Columns.begin(), Columns.end()) && std::adjacent_find(Columns.begin(), Columns.end()) == Columns.end());
}

TEST_F(UserDefinedReportsTest, RefusedSourcesOpenNoJob)
{
    TRecordedCalls Recorded;
    // Each source has its own condition: the entries need loaded meeting data, drivers and
    // sub-records a selected database. Both are switched off before the report that depends on
    // them.
    MeetingDataLoaded = false;
    PrintUserDefinedReport(Report(QLatin1Char('E'), {3}));
    LivePreferences->SelectedDataBase = 0;
    PrintUserDefinedReport(Report(QLatin1Char('D'), {1}));
    PrintUserDefinedReport(Report(QLatin1Char('S'), {1}));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 0);
    // The texts stand in the order of the calls, so the message of each refused source can be told
    // apart.
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"No entries made", "No Database loaded", "No Database loaded"}));
}

TEST_F(UserDefinedReportsTest, AllRoundsPrintsOneEmptyLineAndARaceReportWithoutARaceItsHeading)
{
    {
        TRecordedCalls Recorded;
        PrintUserDefinedReport(Report(QLatin1Char('A'), {1, 2}));
        EXPECT_EQ(Recorded.Count(QStringLiteral("PrintSystemCreate")), 1);
        // Two empty strings mean a single new line. The job is still opened, unlike for the
        // refused sources.
        EXPECT_EQ(RecordedPrintLines(Recorded), (QStringList{"", ""}));
    }
    TRecordedCalls Recorded;
    PrintUserDefinedReport(Report(QLatin1Char('R'), {1, 3, 12}));
    // Fields past the header's have no column.
    EXPECT_EQ(HeadingTexts(Recorded), (QStringList{"Racer", "Race"}));
    // Three lines before the records and the empty end, with no record between them, since Report
    // sets no race.
    EXPECT_EQ(CellLines(Recorded), (QStringList{"", "", "", ""}));

    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
    // The same recorder is used again, so the calls of the report without a race have to go before
    // the next one is counted.
    Recorded.Clear();
    TUserReportPrint R = Report(QLatin1Char('R'), {1, 3});
    R.Race = Race.get();
    PrintUserDefinedReport(R);
    const QStringList Lines = CellLines(Recorded);
    // The table's length decides the number of records: three lines before them, one for each
    // slot, and the empty end make 4 more than nothing. The size is asserted before index 3 is
    // read.
    ASSERT_EQ(Lines.size(), 4 + Race->Drivers[0]->Name.GetLength());
    EXPECT_EQ(Lines[3], QStringLiteral("Buggy|2"));
}

// ---- The dialog ----

TEST_F(UserDefinedReportsTest, OpensOnTheEntriesWithTheSortListAndNoSavedReportChosen)
{
    // Stored before the form is built, so the form has to pick it up while it is being set up; the
    // box then holds one name but none is chosen.
    LivePreferences->UserDefinedReports.Name.SetValue(1, QStringLiteral("Members"));
    TUserDefinedReportsForm Form;
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("User Defined Reports"));
    EXPECT_TRUE(Form.OKButton->isHidden());
    EXPECT_EQ(Form.CancelButton->text(), QStringLiteral("Close"));
    EXPECT_FALSE(Form.tvCheck.isEmpty());
    EXPECT_TRUE(Form.DriversFromEntriesRadioButton->isChecked());
    EXPECT_EQ(Form.ReportFieldsCheckListBox->count(), 17);
    EXPECT_EQ(Numbers(Form.FieldItems(), true), QList<int>{});
    // One row more than the 17 fields: row 0 stands for no sorting. After the change to the
    // database the same rule gives 19 fields and 20 rows.
    ASSERT_EQ(Form.SortByFieldCheckListBox->count(), 18);
    EXPECT_EQ(Form.SortByFieldCheckListBox->item(0)->text(), SortNoneCaption);
    EXPECT_EQ(Form.SortItem(), 0);
    EXPECT_EQ(Form.AllReportsComboBox->count(), 1);
    EXPECT_EQ(Form.AllReportsComboBox->currentIndex(), -1);
    EXPECT_EQ(Form.AllReportsComboBox->placeholderText(), QStringLiteral("(please"));
    EXPECT_TRUE(Form.AllReportsComboBox->isHidden());

    // SortItem gives the row last clicked, and clicking row 0 takes the sorting off again.
    Form.SortByFieldCheckListBoxClick(4);
    EXPECT_EQ(Form.SortItem(), 4);
    Form.SortByFieldCheckListBoxClick(0);
    EXPECT_EQ(Form.SortItem(), 0);
    // A real click on the button is needed, since changing the source rebuilds both lists.
    Form.DriversFromDatabaseRadioButton->click();
    EXPECT_EQ(Form.ReportFieldsCheckListBox->count(), 19);
    EXPECT_EQ(Form.SortByFieldCheckListBox->count(), 20);
}

TEST_F(UserDefinedReportsTest, ADefinitionSavedAfterReorderingReloadsWithTheSameFields)
{
    {
        // This form ends with the block, so nothing of the definition can come from it when the
        // second form is opened.
        TUserDefinedReportsForm Form;
        ClickField(Form, 2);  // the driver
        ClickField(Form, 8);  // the club
        // Field 9 stands in row 8 and is dropped on row 0, which pushes the rest down: 9, 1, 2, 3.
        DragField(Form, 8, 0);
        EXPECT_EQ(Numbers(Form.FieldItems(), false).mid(0, 4), (QList<int>{9, 1, 2, 3}));
        Form.SortByFieldCheckListBoxClick(9);
        SaveAs(Form, QStringLiteral("Clubs"), QStringLiteral("Drivers by club"));
    }
    // Read back from the set file.
    LivePreferences->UserDefinedReports.Clear();
    // The definitions in memory were emptied just before, so the one found afterwards must have
    // come from the disk.
    LivePreferences->LoadFromDisk(3, false);
    const TResizeUserDefinedReports& Saved = LivePreferences->UserDefinedReports;
    ASSERT_EQ(Saved.ReportCount(), 1);
    // PrintFields is addressed by report and field number, not by row. It tells which fields are
    // printed and says nothing of their order.
    EXPECT_TRUE(Saved.PrintFields.GetValue(1, 3));
    EXPECT_TRUE(Saved.PrintFields.GetValue(1, 9));
    EXPECT_FALSE(Saved.PrintFields.GetValue(1, 1));

    TUserDefinedReportsForm Form;
    // Loading takes two steps: the button shows the box with the names, and the choice from it
    // fills the form and hides the box again.
    Form.LoadButtonClick();
    EXPECT_FALSE(Form.AllReportsComboBox->isHidden());
    Form.AllReportsComboBoxClick(0);
    EXPECT_TRUE(Form.AllReportsComboBox->isHidden());
    EXPECT_TRUE(Form.AllReportsLabel->isHidden());
    // The fields come back as 3, 9 although 9 had been dragged to the top before saving, so the
    // marks and the sort field survive a reload and the dragged order does not.
    EXPECT_EQ(Numbers(Form.FieldItems(), true), (QList<int>{3, 9}));
    EXPECT_EQ(Form.SortItem(), 9);
    EXPECT_EQ(Form.ReportHeadingEdit->text(), QStringLiteral("Drivers by club"));

    // The printout follows the loaded definition, to the boxes ticked.
    Form.tvCheck[0]->setChecked(false);
    // With box 0 off and box 5 on, the job below is sent to D alone. The stored
    // PrinterDestinationAll stays P, so the boxes act on this printout and not on the settings.
    Form.tvCheck[5]->setChecked(true);
    TRecordedCalls Recorded;
    Form.PrintButton->click();
    const QList<QStringList> Jobs = Recorded.Arguments(QStringLiteral("PrintSystemCreate"));
    ASSERT_EQ(Jobs.size(), 1);
    EXPECT_EQ(Jobs[0].value(0), QStringLiteral("Drivers by club"));
    EXPECT_EQ(Jobs[0].value(1), QStringLiteral("D"));
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
    EXPECT_EQ(HeadingTexts(Recorded), (QStringList{"Racer", "Club"}));
}

TEST_F(UserDefinedReportsTest, NamesDifferingInCaseAreTwoDefinitionsAndTheSameNameReplaces)
{
    TUserDefinedReportsForm Form;
    SaveAs(Form, QStringLiteral("Touring"), QStringLiteral("first"));
    SaveAs(Form, QStringLiteral("touring"), QStringLiteral("second"));
    SaveAs(Form, QStringLiteral("Touring"), QStringLiteral("third"));
    const TResizeUserDefinedReports& Saved = LivePreferences->UserDefinedReports;
    // The third save has exactly the name of the first and overwrites it in slot 1, while
    // "touring" keeps slot 2. Comparing names without regard to case would leave one definition.
    ASSERT_EQ(Saved.ReportCount(), 2);
    EXPECT_EQ(Saved.Name.GetValue(1), QStringLiteral("Touring"));
    EXPECT_EQ(Saved.ReportHeading.GetValue(1), QStringLiteral("third"));
    EXPECT_EQ(Saved.ReportHeading.GetValue(2), QStringLiteral("second"));
    EXPECT_EQ(Form.AllReportsComboBox->count(), 2);
}

TEST_F(UserDefinedReportsTest, APressLetGoWithinTheDelayNeverShowsTheDragWindow)
{
    TUserDefinedReportsForm Form;
    QListWidget* List = Form.ReportFieldsCheckListBox;
    const QPoint At = List->visualItemRect(List->item(4)).center();
    Form.ReportFieldsCheckListBoxMouseDown(At);
    // The drag state is 0 with nothing pressed, 1 while a press waits for the delay and 2 while a
    // field is dragged.
    EXPECT_EQ(Form.FieldDragState(), 1);
    ASSERT_NE(Form.FieldDragTimer(), nullptr);
    EXPECT_EQ(Form.FieldDragTimer()->interval(), 500);
    EXPECT_TRUE(Form.FieldDragTimer()->isActive());
    Form.ReportFieldsCheckListBoxMouseUp(At);
    EXPECT_EQ(Form.FieldDragState(), 0);
    // A late tick finds nothing pressed.
    Form.ReportFieldsCheckListBoxMouseDownContinue();
    EXPECT_FALSE(Form.DragForm()->isVisible());
    // Row 4 holds field 5. The early release counted as a click and marked it, and the next click
    // on the same row takes the mark off.
    EXPECT_EQ(Numbers(Form.FieldItems(), true), QList<int>{5});
    ClickField(Form, 4);
    EXPECT_EQ(Numbers(Form.FieldItems(), true), QList<int>{});
}

TEST_F(UserDefinedReportsTest, ADraggedFieldGoesBeforeTheItemItIsDroppedOnOrBackToItsPlace)
{
    TUserDefinedReportsForm Form;
    QListWidget* List = Form.ReportFieldsCheckListBox;
    // Field 1 is marked before it is moved, so that a mark staying behind in row 0 would be
    // noticed at the end.
    ClickField(Form, 0);
    Form.ReportFieldsCheckListBoxMouseDown(List->visualItemRect(List->item(0)).center());
    Form.ReportFieldsCheckListBoxMouseDownContinue();
    EXPECT_EQ(Form.FieldDragState(), 2);
    EXPECT_TRUE(Form.DragForm()->isVisible());
    EXPECT_EQ(Form.DragForm()->DragLabel->text(), QStringLiteral("Race Name"));
    Form.ReportFieldsCheckListBoxMouseMove(QPoint(400, 300));
    // The pointer is at the window's lower left corner: its top lies the window's own height above
    // 300.
    EXPECT_EQ(Form.DragForm()->pos(), QPoint(400, 300 - Form.DragForm()->height()));
    Form.ReportFieldsCheckListBoxMouseUp(List->visualItemRect(List->item(3)).center());
    EXPECT_FALSE(Form.DragForm()->isVisible());
    EXPECT_EQ(Form.FieldDragState(), 0);
    // Field 1 is dropped on field 4 in row 3 and goes before it. As its own removal moves field 4
    // up to row 2, it lands in row 2, giving 2, 3, 1, 4.
    EXPECT_EQ(Numbers(Form.FieldItems(), false).mid(0, 4), (QList<int>{2, 3, 1, 4}));
    // The mark travelled with the field.
    EXPECT_EQ(Numbers(Form.FieldItems(), true), QList<int>{1});

    // A drop below the items changes nothing, neither the order nor the number of rows.
    DragField(Form, 1, -1);
    EXPECT_EQ(Numbers(Form.FieldItems(), false).mid(0, 4), (QList<int>{2, 3, 1, 4}));
    EXPECT_EQ(List->count(), 17);
    // Dragging upwards needs no such shift: the removal from row 3 leaves row 0 where it was, and
    // field 4 comes first.
    DragField(Form, 3, 0);
    EXPECT_EQ(Numbers(Form.FieldItems(), false).mid(0, 4), (QList<int>{4, 2, 3, 1}));
}

// Should the window system ever keep the release from the list, the drag ends at the next move
// without the button or the next press: the drag window goes, the mouse is let go, the field
// stays in its place, and the press is a click of its own.
TEST_F(UserDefinedReportsTest, ADragWhoseReleaseNeverCameEndsAtTheNextMoveOrPress)
{
    for (const bool Press : {false, true}) {
        SCOPED_TRACE(Press ? "a press" : "a move");
        TUserDefinedReportsForm Form;
        Form.show();
        // The mouse can be grabbed and window events delivered only once the form is really on the
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QListWidget* List = Form.ReportFieldsCheckListBox;
        ClickField(Form, 0);
        // Press and delay without a release leave the form in the middle of a drag, holding the
        // mouse for the list.
        Form.ReportFieldsCheckListBoxMouseDown(List->visualItemRect(List->item(2)).center());
        Form.ReportFieldsCheckListBoxMouseDownContinue();
        ASSERT_EQ(Form.FieldDragState(), 2);
        EXPECT_EQ(QWidget::mouseGrabber(), List->viewport());
        const QPoint Elsewhere = List->visualItemRect(List->item(6)).center();
        if (Press) {
            // Sent as a real event to the viewport, so it takes the path of a user's press. It
            // ends the old drag and starts a press of its own, hence state 1 and not 0.
            QTest::mousePress(List->viewport(), Qt::LeftButton, {}, Elsewhere);
            EXPECT_EQ(Form.FieldDragState(), 1);
            QTest::mouseRelease(List->viewport(), Qt::LeftButton, {}, Elsewhere);
        } else {
            QTest::mouseMove(List->viewport(), Elsewhere);
        }
        EXPECT_EQ(Form.FieldDragState(), 0);
        EXPECT_FALSE(Form.DragForm()->isVisible());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(Numbers(Form.FieldItems(), false).mid(0, 8), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        // Row 6 holds field 7. In the pass with a press its click adds the mark beside field 1; a
        // mere move marks nothing.
        EXPECT_EQ(Numbers(Form.FieldItems(), true), Press ? (QList<int>{1, 7}) : QList<int>{1});
    }
}

TEST_F(UserDefinedReportsTest, ADragWithoutItsWindowIsReported)
{
    TUserDefinedReportsForm Form;
    // The window is removed behind the form's back. The handler that would show it then has to
    // find it missing, tell the user and return to state 0.
    delete Form.DragForm();
    QListWidget* List = Form.ReportFieldsCheckListBox;
    Form.ReportFieldsCheckListBoxMouseDown(List->visualItemRect(List->item(0)).center());
    Form.ReportFieldsCheckListBoxMouseDownContinue();
    EXPECT_EQ(Dialogs.Texts(), QStringList{"Error accessing drag form - please close and re-open the user defined reports screen"});
    EXPECT_EQ(Form.FieldDragState(), 0);
}

TEST_F(UserDefinedReportsTest, TheAllRoundsSourceIsSavedWithoutRebuildingTheLists)
{
    TUserDefinedReportsForm Form;
    ClickField(Form, 2);
    DragField(Form, 2, 0);
    Form.EntriesAllRoundsRadioButton->click();
    // UserReportFields gives nothing for A, so a rebuild would empty the list. It keeps the 17
    // entry fields instead, with the moved field and its mark.
    EXPECT_EQ(Form.ReportFieldsCheckListBox->count(), 17);
    EXPECT_EQ(Numbers(Form.FieldItems(), false).value(0), 3);
    EXPECT_EQ(Numbers(Form.FieldItems(), true), QList<int>{3});
    SaveAs(Form, QStringLiteral("Rounds"));
    const TResizeUserDefinedReports& Saved = LivePreferences->UserDefinedReports;
    EXPECT_EQ(Saved.DataSource.GetValue(1), QLatin1Char('A'));
    EXPECT_TRUE(Saved.PrintFields.GetValue(1, 3));
}

TEST_F(UserDefinedReportsTest, DeleteRemovesTheChosenDefinitionOnceAgreed)
{
    TUserDefinedReportsForm Form;
    SaveAs(Form, QStringLiteral("Touring"));
    SaveAs(Form, QStringLiteral("Members"));
    // The answer is tied to the text of the question and set before the choice that asks it. The
    // delete button itself only shows the box with the names.
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Delete report Touring?"));
    Form.DeleteReportButtonClick();
    EXPECT_FALSE(Form.AllReportsComboBox->isHidden());
    Form.AllReportsComboBoxClick(0);
    EXPECT_EQ(LivePreferences->UserDefinedReports.ReportCount(), 2);
    EXPECT_TRUE(Form.AllReportsComboBox->isHidden());

    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Delete report Touring?"));
    Form.DeleteReportButtonClick();
    Form.AllReportsComboBoxClick(0);
    EXPECT_EQ(Form.AllReportsComboBox->count(), 1);
    // The set file holds the one left.
    LivePreferences->UserDefinedReports.Clear();
    // Read back from disk, which shows that the deletion was written out and not only made in
    // memory.
    LivePreferences->LoadFromDisk(3, false);
    ASSERT_EQ(LivePreferences->UserDefinedReports.ReportCount(), 1);
    EXPECT_EQ(LivePreferences->UserDefinedReports.Name.GetValue(1), QStringLiteral("Members"));
    // What was being edited stays.
    EXPECT_EQ(Form.ReportNameEdit->text(), QStringLiteral("Members"));
}

TEST_F(UserDefinedReportsTest, TheRaceSourceAsksForARaceAndKeepsItWhenTheChoiceIsCancelled)
{
    std::unique_ptr<TResizeRunRace> Race;
    ASSERT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
    Race->Name = QStringLiteral("Stadium");
    // Saving with SAVE_RESAVE_ADJUST writes to the file named here, so the race lands in the save
    // folder where the chooser can list it.
    AdjustResultFile = RaceResultFileName(SaveDirectory, 7);
    QString Saved;
    ASSERT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), Saved));

    TUserDefinedReportsForm Form;
    const auto ChooseRace = [&](bool Ok) {
        // Has to be set up before the click, because the click opens the modal chooser and does
        // not return until that is closed.
        RunOnModalDialog([Ok](TCustomDialogForm* Dialog) {
            auto* Chooser = qobject_cast<TWhatPrintResultsForm*>(Dialog);
            ASSERT_NE(Chooser, nullptr);
            Chooser->ListBoxRace->setCurrentRow(0);
            (Ok ? Chooser->OKButton : Chooser->CancelButton)->click();
        });
        Form.DriversFromRaceRadioButton->click();
    };
    ChooseRace(false);
    EXPECT_EQ(Form.ReportRace(), nullptr);
    // The change of source stands even when the choice is cancelled: the list shows the 14 race
    // fields while no race is held.
    EXPECT_EQ(Form.ReportFieldsCheckListBox->count(), 14);
    ChooseRace(true);
    ASSERT_NE(Form.ReportRace(), nullptr);
    EXPECT_EQ(Form.ReportRace()->Name, QStringLiteral("Stadium"));
    const TResizeRunRace* Chosen = Form.ReportRace();
    ChooseRace(false);
    // Compares the pointers, so the cancelled choice must leave the same race object in place, not
    // merely an equal one.
    EXPECT_EQ(Form.ReportRace(), Chosen);
}

} // namespace

namespace {

// Pictures of the two dialogs for a look under a real display; skipped unless asked for.
TEST_F(UserDefinedReportsTest, PictureOfTheDialogs)
{
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_REPORT_DIALOGS");
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    {
        TUserDefinedReportsForm Form;
        ClickField(Form, 2);
        ClickField(Form, 8);
        Form.SortByFieldCheckListBoxClick(9);
        Form.ReportNameEdit->setText(QStringLiteral("Clubs"));
        // Shows the box with the saved names, so that it is part of the picture.
        Form.LoadButtonClick();
        Form.show();
        QTest::qWait(300);
        EXPECT_TRUE(Form.grab().save(GrabFolder + QStringLiteral("/UserDefinedReports.png")));
        // Comes after the picture is taken, so the saved image shows the fields in their first
        // order.
        DragField(Form, 8, 0);
    }
    // And the printout as a PDF.
    {
        TScopedRealPrintSystem RealPrint;
        TUserReportPrint R = Report(QLatin1Char('E'), {1, 3, 9, 10}, 9);
        R.Prepend = QStringLiteral("<");
        // The destination Q leaves PDF files in the reports folder, from where they are copied
        // beside the pictures.
        R.Destinations = QStringLiteral("Q");
        PrintUserDefinedReport(R);
        for (const QString& Pdf : QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            QFile::copy(QDir(MeetingReportsDirectory).filePath(Pdf), GrabFolder + QLatin1Char('/') + Pdf);
    }
    TWhatPrintResultsForm Print(false);
    Print.show();
    QTest::qWait(300);
    EXPECT_TRUE(Print.grab().save(GrabFolder + QStringLiteral("/PrintRaceResults.png")));
    TWhatPrintResultsForm Select(true);
    Select.show();
    QTest::qWait(300);
    EXPECT_TRUE(Select.grab().save(GrabFolder + QStringLiteral("/SelectRace.png")));
}

} // namespace

namespace {

// The field list's marks by field number, whatever the order.
QMap<int, bool> MarksByNumber(const TUserDefinedReportsForm& Form)
{
    QMap<int, bool> Marks;
    for (const TReportFieldItem& Item : Form.FieldItems())
        Marks[Item.Number] = Item.Selected;
    return Marks;
}

// Gives -1 when the field is not in the list. Callers ask anew after each drag, since the rows
// change.
int RowOfField(const TUserDefinedReportsForm& Form, int Number)
{
    const QList<TReportFieldItem> Items = Form.FieldItems();
    for (int Row = 0; Row < Items.size(); ++Row)
        if (Items[Row].Number == Number)
            return Row;
    return -1;
}

// A field pressed, held and dragged up by a hand at three speeds, in the dialog as the program
// shows it under a window manager: it lands before the item it is let go on, the drag window
// goes, the mouse is let go, and no mark changes, then or at the next click.
TEST_F(UserDefinedReportsTest, AFieldDraggedByHandLandsWhereItIsLetGoAtEverySpeed)
{
    if (!InProcessUnderWindowManager())
        return;
    if (!TManagedDisplay::CanClick())
        GTEST_SKIP() << "xdotool is not installed";
    // The whole check runs inside the modal dialog that the last line of the test opens, so it has
    // to be registered first. A failed ASSERT leaves only this function, and the guard below then
    // closes the dialog.
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TUserDefinedReportsForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        // Closed however the checks below end.
        const auto Close = qScopeGuard([Form] { Form->CancelButton->click(); });
        ASSERT_TRUE(SettledFrameOf(Form).isValid());
        QListWidget* List = Form->ReportFieldsCheckListBox;
        // Worked out on each call, because a drag changes which field stands in a row.
        const auto Centre = [List](int Row) { return List->viewport()->mapToGlobal(List->visualItemRect(List->item(Row)).center()); };
        const auto Click = [&](int Row) {
            const QMap<int, bool> Before = MarksByNumber(*Form);
            const int Number = Form->FieldItems()[Row].Number;
            ClickOnThisDisplay(Centre(Row));
            // The click comes through the window system and arrives later, so the mark is waited
            // for before the complete set is compared.
            EXPECT_TRUE(QTest::qWaitFor([&] { return MarksByNumber(*Form).value(Number) != Before.value(Number); }, 5000));
            QMap<int, bool> Expected = Before;
            Expected[Number] = !Before.value(Number);
            EXPECT_EQ(MarksByNumber(*Form), Expected) << "a click flips its own field alone";
        };
        // The steps spread the movement over about 0, 320 and 1500 ms.
        const struct {
            const char* Speed;
            int Steps;
            int StepMs;
        } Speeds[] = {{"at once", 1, 0}, {"steadily", 8, 40}, {"slowly", 30, 50}};
        const int DriverName = 3;
        const int DriverDetails = 4;
        for (const auto& Speed : Speeds) {
            // The fields afresh, "Race Name" and "Club" printed, so that a mark flipped by mistake shows.
            ClickOnThisDisplay(Form->DriversFromEntriesRadioButton->mapToGlobal(QPoint(8, Form->DriversFromEntriesRadioButton->height() / 2)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return Numbers(Form->FieldItems(), true).isEmpty(); }, 5000));
            Click(0);
            Click(8);
            for (const int Number : {DriverName, DriverDetails}) {
                SCOPED_TRACE(std::string(Speed.Speed) + ", field " + std::to_string(Number));
                // The second field starts from the order the first drag left, so its row has to be
                // looked up again.
                const int From = RowOfField(*Form, Number);
                const QPoint Pressed = Centre(From);
                const QPoint Released = Pressed - QPoint(0, 25);
                // Where it must land: before the item under the release.
                QList<int> Expected = Numbers(Form->FieldItems(), false);
                const QListWidgetItem* Target = List->itemAt(List->viewport()->mapFromGlobal(Released));
                ASSERT_NE(Target, nullptr);
                const int TargetRow = List->row(Target);
                // The target must lie above the pressed row: only then does taking the field out
                // leave the target's row number unchanged, and removeAt followed by insert gives
                // the right order.
                ASSERT_LT(TargetRow, From);
                Expected.removeAt(From);
                Expected.insert(TargetRow, Number);
                const QMap<int, bool> Marks = MarksByNumber(*Form);

                // A picture of the screen halfway through the slow drag, for a look; only when asked for.
                const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_REPORT_DIALOGS");
                // The picture at 1600 ms falls about 700 ms into the slow movement, which starts
                // after the hold of 900 ms and lasts about 1500 ms.
                if (!GrabFolder.isEmpty() && Speed.Steps == 30)
                    QTimer::singleShot(1600, Form, [GrabFolder, Number] {
                        QGuiApplication::primaryScreen()->grabWindow(0).save(
                            GrabFolder + QStringLiteral("/FieldDragged%1.png").arg(Number));
                    });
                // Held 0.9 s, and on a slow machine until the drag has begun.
                HoldAndDragOnThisDisplay(Pressed, Released, 900, Speed.Steps, Speed.StepMs,
                                         [Form] { return Form->FieldDragState() == 2; });
                // The release is also delivered later, so the end of the drag is awaited before
                // the window, the grab and the order are looked at.
                EXPECT_TRUE(QTest::qWaitFor([&] { return Form->FieldDragState() == 0; }, 5000));
                EXPECT_FALSE(Form->DragForm()->isVisible());
                EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
                EXPECT_EQ(Numbers(Form->FieldItems(), false), Expected);
                EXPECT_EQ(MarksByNumber(*Form), Marks);
                // The next click flips the field clicked, and only that one.
                Click(8);
            }
        }
    });
    // Opens the dialog modally and comes back once the function registered above has closed it.
    StartUserDefinedReports();
}

} // namespace
