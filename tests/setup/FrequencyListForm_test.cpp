/*
 * Checks the list of frequencies in use, first as lines built by BuildFrequencyLines and then in
 * the window that ShowFrequencyList opens. The lines come either from the race entries or from the
 * driver database, and each joins a value with its drivers. The window fills its grid with these
 * lines and prints them in the same order. The windows and the chosen column are global, so tests
 * would affect each other if the fixture did not delete the windows afterwards.
 */
#include "setup/FrequencyListForm.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "setup/TurnDialFrequency.h"

#include "SetupTest.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FrequencyListTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        LivePreferences->MaximumCarsInRace = 3;
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 2, 0);
        RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 0);
        // One entry of each sort: two classes sharing 29.745, an open radio and a turn-dial radio.
        // The last two carry no text, as their value comes from the band.
        Entry(1, 1, QStringLiteral("Ann"), 0, QStringLiteral("29.745"));
        Entry(2, 1, QStringLiteral("Bob"), 0, QStringLiteral("29.745"));
        Entry(1, 2, QStringLiteral("Cy"), OpenRadioBand, QString());
        Entry(2, 2, QStringLiteral("Di"), 1, QString());
        FKeptMode = FrequencyDisplayMode;
        FrequencyDisplayMode = 3;
    }

    void TearDown() override
    {
        // ShowFrequencyList hands back an existing window for the same source, so one left open
        // would carry its state into the next test.
        for (auto& Form : DisplayAllFreqsForms)
            delete Form.data();
        FrequencyDisplayMode = FKeptMode;
        TSetupTest::TearDown();
    }

    static void Entry(int Row, int Slot, const QString& Name, int Band, const QString& Text)
    {
        RaceEntries->Name.SetValue(Row, Slot, Name);
        RaceEntries->FreqBand1.SetValue(Row, Slot, Band);
        RaceEntries->FreqUsed.SetValue(Row, Slot, 1);
        RaceEntries->Frequencies.SetValue(Row, Slot, 1, Text);
    }

    // Folds each line into "value=drivers", so that one comparison covers values, drivers and
    // order together.
    static QStringList Texts(const QList<TFrequencyListLine>& Lines)
    {
        QStringList Found;
        for (const TFrequencyListLine& Line : Lines)
            Found << Line.Value + QStringLiteral("=") + Line.Drivers;
        return Found;
    }

    uint8_t FKeptMode = 3;
};

TEST_F(FrequencyListTest, EntriesAreListedPerValueInWalkOrder)
{
    // The first channel of the 27 MHz band.
    const QString Dial = QStringLiteral("26.970");
    // Di's radio is on band 1 with FreqUsed 1, so the list should show the first channel of that
    // band. Stopping here tells a changed band table apart from a fault in the list.
    ASSERT_EQ(GetDriverTurnDialFrequency(1, 0, 1, 0), Dial);
    // The order of the lines is not that of the entries: Di's value stands before Ann's, although
    // Ann is in the first slot. Within a line Ann of row 1 precedes Bob of row 2.
    EXPECT_EQ(Texts(BuildFrequencyLines(TFrequencyListSource::Entries, 3, false, true)),
              (QStringList{QStringLiteral("2.4Ghz Open=Cy"), Dial + QStringLiteral("=Di"), QStringLiteral("29.745=Ann,Bob")}));
    // In channels: the value's channel text, the 2.4 GHz radio as it is.
    const QStringList Channels = Texts(BuildFrequencyLines(TFrequencyListSource::Entries, 1, false, true));
    EXPECT_TRUE(Channels.contains(LivePreferences->FreqConv2.GetValue(2) + QStringLiteral("=Ann,Bob"))) << Channels.join('|').toStdString();
    // Every table value with the unused ones.
    const QList<TFrequencyListLine> All = BuildFrequencyLines(TFrequencyListSource::Entries, 3, true, true);
    // One line for each row of the table and one more for the open radio, which has no row there.
    EXPECT_EQ(All.size(), LivePreferences->FreqConv1.GetLength() + 1);
}

TEST_F(FrequencyListTest, TheDatabaseListsEachFrequencyOrOnlyTheSelectedOne)
{
    TResizeDatabase& Db = *DriverDatabase;
    Db.DriverData.Name.SetValue(1, QStringLiteral("Eve"));
    // Ties the sub-record holding the radio to driver 1, whose name the list has to show.
    Db.DriverSubRecords.DrsPtr.SetValue(1, 1);
    Db.DriverSubRecords.FreqBand1.SetValue(1, 0);
    Db.DriverSubRecords.Freq.SetValue(1, 1, QStringLiteral("29.745"));
    Db.DriverSubRecords.Freq.SetValue(1, 2, QStringLiteral("40.665"));
    // Position 2 is the one in use, so the list limited to the selected frequency shows 40.665 and
    // not the first text.
    Db.DriverSubRecords.FUsed.SetValue(1, 2);
    EXPECT_EQ(Texts(BuildFrequencyLines(TFrequencyListSource::Database, 3, false, true)),
              QStringList{QStringLiteral("40.665=Eve")});
    EXPECT_EQ(Texts(BuildFrequencyLines(TFrequencyListSource::Database, 3, false, false)),
              (QStringList{QStringLiteral("29.745=Eve"), QStringLiteral("40.665=Eve")}));
}

TEST_F(FrequencyListTest, TheWindowShowsTheListAndPrintsItsItemsInOrder)
{
    TDisplayAllFreqsForm* Form = ShowFrequencyList(TFrequencyListSource::Entries, 3);
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("List All Entry Frequencies"));
    EXPECT_TRUE(Form->windowFlags() & Qt::WindowStaysOnTopHint);
    // The choice between selected and all frequencies is offered for the database list only;
    // another test finds the box enabled there.
    EXPECT_FALSE(Form->ShowSelectedCheckBox->isEnabled());
    TtvStringGrid* Grid = Form->DriverListStringGrid;
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("2.4Ghz Open"));
    EXPECT_EQ(Grid->Cells(0, 2), QStringLiteral("29.745"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("Ann,Bob"));
    EXPECT_EQ(ShowFrequencyList(TFrequencyListSource::Entries, 3), Form) << "one window per source";

    const TRecordedCalls Recorded;
    Form->tvButton1->click();
    const QList<QStringList> Opened{{QStringLiteral("List All Entry Frequencies"), QStringLiteral("P"), QStringLiteral("List All Entry Frequencies"), QStringLiteral("False")}};
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")), Opened);
    const QList<QStringList> Items = Recorded.Arguments(QStringLiteral("Print"));
    // Three lines with four items each: the value, the drivers and two with empty text. Line n,
    // counted from 0, therefore has its value at 4n and its drivers at 4n + 1, so the third line
    // is at 8 and 9.
    ASSERT_EQ(Items.size(), 12);
    const QStringList First[] = {{"998", " ", "2.4Ghz Open", "False", "3"}, {"10", " ", "Cy", "False", "3"},
                                 {"1001", " ", "", "False", "3"}, {"999", " ", "", "False", "3"}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Items[i], First[i]);
    EXPECT_EQ(Items[4][2], QStringLiteral("26.970"));
    EXPECT_EQ(Items[5][2], QStringLiteral("Di"));
    EXPECT_EQ(Items[8][2], QStringLiteral("29.745"));
    EXPECT_EQ(Items[9][2], QStringLiteral("Ann,Bob"));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrinterClose")), 1);
}

TEST_F(FrequencyListTest, ACheckBoxRebuildsWithTheColumnKeptLast)
{
    // The order of these two calls matters: both windows share FrequencyListColumn, and the later
    // call leaves it at 3.
    TDisplayAllFreqsForm* Entries = ShowFrequencyList(TFrequencyListSource::Entries, 1);
    TDisplayAllFreqsForm* Database = ShowFrequencyList(TFrequencyListSource::Database, 3);
    EXPECT_NE(Entries, Database);
    EXPECT_TRUE(Database->ShowSelectedCheckBox->isEnabled());
    EXPECT_EQ(FrequencyListColumn, 3);
    Entries->ShowUnusedCheckBox->click();
    bool Found = false;
    // The row is searched for because the unused values now listed as well move 29.745 away from
    // its former place.
    for (int Row = 0; Row < Entries->DriverListStringGrid->RowCount(); ++Row)
        Found |= Entries->DriverListStringGrid->Cells(0, Row) == QStringLiteral("29.745");
    EXPECT_TRUE(Found) << "rebuilt in frequencies, the database list's column";
}

TEST_F(FrequencyListTest, TheWindowDrawsItsList)
{
    TDisplayAllFreqsForm* Form = ShowFrequencyList(TFrequencyListSource::Entries, 3);
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->size(), QSize(610, 388));
    // The value column holds its widest value: "2.4Ghz Open" does not run into the names.
    const QFontMetrics Metrics(Form->DriverListStringGrid->font());
    // The width is compared with the font's own measure, so the check holds whichever font the
    // machine supplies.
    EXPECT_GE(Form->DriverListStringGrid->ColWidths(0), Metrics.horizontalAdvance(QStringLiteral("2.4Ghz Open")));
    const QImage Picture = Form->grab().toImage();
    EXPECT_FALSE(Picture.isNull());
    // The picture is saved only when the variable names a folder; an ordinary run writes no file.
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        Picture.save(JoinPath(Folder, QStringLiteral("FrequencyList.png")));
}

}  // namespace
