/*
 * Works the Driver Point Scores window through its own controls and checks what reaches the
 * settings, the data files and the rollback copies. A test writes the files and settings it needs,
 * opens the window, then clicks, types or changes the number. The window acts on one current
 * number, and edits go into LivePreferences under that number at once, while the disk copy is
 * checked after closing. Commands that ask something need their answer prepared before the click.
 */
#include "records/DriverPointScoresForm.h"

#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "progression/DataFileDescriptions.h"
#include "records/DriverPointScoresCommands.h"
#include "results/RenumberList.h"
#include "shell/ApplicationHook.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class DriverPointScoresFormTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        FOldCurrent = CurrentPreferenceNumber;
        // The window's settings are saved under this number, so the tests can read them back as
        // set 1.
        CurrentPreferenceNumber = 1;
    }
    void TearDown() override
    {
        // The window goes before the preference number is put back and the base class tears down,
        // so that it can't carry over into the next test.
        if (DriverPointScoresForm)
            delete DriverPointScoresForm.data();
        CurrentPreferenceNumber = FOldCurrent;
        TDataAreaTest::TearDown();
    }
    static void WriteLines(uint16_t Number, const QString& Description)
    {
        QFile File(RenumberFileName(QLatin1Char('D'), Number));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("V:1\r\na\r\nb\r\nc\r\n" + Description.toLatin1() + "\r\n");
    }
    static TDriverPointScoresForm* Open()
    {
        // Panel, Settings and Number look their controls up in the global window pointer without a
        // check, so a test must call this before them.
        ShowDriverPointScoresWindow();
        return DriverPointScoresForm;
    }
    static QString Panel() { return DriverPointScoresForm->findChild<QLabel*>(QStringLiteral("CurrentPanel1"))->text(); }
    static QWidget* Settings() { return DriverPointScoresForm->findChild<QWidget*>(QStringLiteral("SettingsPanel")); }
    static QSpinBox* Number() { return DriverPointScoresForm->findChild<QSpinBox*>(QStringLiteral("DPSNoEdit")); }

private:
    uint16_t FOldCurrent = 0;
};

TEST_F(DriverPointScoresFormTest, ANumberWithoutAFileDisablesAllButTheNumber)
{
    WriteLines(1, QStringLiteral("Club championship"));
    LivePreferences->DPSMeetings.SetValue(1, 8);
    // Number 2 has a setting but no file yet. Its file is written further down, while the window
    // is already open.
    LivePreferences->DPSMeetings.SetValue(2, 5);
    TDriverPointScoresForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(CurrentDpsNumber, 1);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Driver Point Scores"));
    EXPECT_EQ(Panel(), QStringLiteral("Club championship"));
    EXPECT_TRUE(Settings()->isEnabled());
    auto* Meetings = Form->findChild<TtvEdit*>(QStringLiteral("NumberMeetingsEdit"));
    EXPECT_EQ(Meetings->text(), QStringLiteral("8"));
    EXPECT_EQ(Form->findChild<TtvEdit*>(QStringLiteral("DescriptionEdit"))->text(), QStringLiteral("Club championship"));

    // Changing the value signals the window just as the operator's own change does.
    Number()->setValue(7);
    EXPECT_EQ(CurrentDpsNumber, 7);
    EXPECT_EQ(Panel(), QStringLiteral("Point score #7 not in use"));
    EXPECT_FALSE(Settings()->isEnabled());
    // The number box has to stay enabled, or there would be no way from an unused number to
    // another.
    EXPECT_TRUE(Number()->isEnabled());

    // Another number with a file: every control bound to its own element.
    WriteLines(2, QStringLiteral("Winter"));
    Number()->setValue(2);
    EXPECT_TRUE(Settings()->isEnabled());
    EXPECT_EQ(Meetings->text(), QStringLiteral("5"));
    // The new value goes to number 2 alone: 5 becomes 9 there, while number 1 keeps its 8.
    Meetings->SetValue(QStringLiteral("9"));
    EXPECT_EQ(LivePreferences->DPSMeetings.GetValue(2), 9);
    EXPECT_EQ(LivePreferences->DPSMeetings.GetValue(1), 8);
}

TEST_F(DriverPointScoresFormTest, NewShowsTheNewNumberWithTheListsOfTheOneBefore)
{
    WriteLines(1, QStringLiteral("One"));
    WriteLines(2, QStringLiteral("Two"));
    // Numbers 1 and 2 are taken, so the new score is 3 and its lists come from 2. Only number 2 is
    // given 12 places here, which makes the copy recognisable.
    SetSequentialPoints(LivePreferences->DPSPointsForFinals, 2, 12);
    TDriverPointScoresForm* Form = Open();
    Form->Command(QStringLiteral("New"))->click();
    EXPECT_EQ(CurrentDpsNumber, 3);
    EXPECT_EQ(Number()->value(), 3);
    EXPECT_TRUE(Panel().startsWith(QStringLiteral("New Driver Point Score: ")));
    TtvStringGrid* Finals = Form->Grid(QStringLiteral("PointsForFinalsStringGrid"));
    // One heading row and 12 places. Cells takes the column first, so Cells(1, 1) is the points of
    // place 1.
    EXPECT_EQ(Finals->RowCount(), 13);
    EXPECT_EQ(Finals->Rows(0), QStringList({"Pos'n", "Points"}));
    EXPECT_EQ(Finals->Cells(1, 1), QStringLiteral("12"));
}

TEST_F(DriverPointScoresFormTest, WinstonPresetAndADeletedRowMovingTheLaterPlacesUp)
{
    WriteLines(1, QStringLiteral("One"));
    TDriverPointScoresForm* Form = Open();
    Form->findChild<QPushButton*>(QStringLiteral("WinstonButton"))->click();
    TtvStringGrid* Winston = Form->Grid(QStringLiteral("WinstonStringGrid"));
    // 54 places and the heading row. With the heading as row 0, a row's index is also its place.
    EXPECT_EQ(Winston->RowCount(), 55);
    EXPECT_EQ(Winston->Cells(1, 1), QStringLiteral("175"));
    EXPECT_EQ(Winston->Cells(1, 54), QStringLiteral("1"));

    Form->findChild<QPushButton*>(QStringLiteral("Finals100Button"))->click();
    TtvStringGrid* Finals = Form->Grid(QStringLiteral("PointsForFinalsStringGrid"));
    ASSERT_EQ(Finals->RowCount(), 101);
    // Row 2 is place 2 with 99 points. Once it is deleted the 98 of place 3 moves up into it, the
    // list shrinks from 100 to 99 places and the grid from 101 rows to 100.
    Finals->SetRow(2);
    Finals->DeleteCurrentLine();
    EXPECT_EQ(Finals->RowCount(), 100);
    EXPECT_EQ(LivePreferences->DPSPointsForFinals.GetValue(1, 2), 98);
    EXPECT_EQ(LivePreferences->DPSPointsForFinals.GetLength(1), 99);
    EXPECT_EQ(Finals->Cells(1, 2), QStringLiteral("98"));
    // The place column isn't moved up with the points: the row that now holds 98 still reads 2.
    EXPECT_EQ(Finals->Cells(0, 2), QStringLiteral("2"));

    // Closing saves the changed set.
    Form->close();
    // A fresh object loaded from disk shows what was really saved; LivePreferences would hold the
    // values even without a save.
    TPreferences Saved;
    Saved.LoadFromDisk(1, false);
    EXPECT_EQ(Saved.DPSWinstonPts.GetValue(1, 54), 1);
    EXPECT_EQ(Saved.DPSPointsForFinals.GetValue(1, 2), 98);
}

TEST_F(DriverPointScoresFormTest, DeleteAnsweredYesRemovesTheFileWithoutWritingTheDescriptionIntoIt)
{
    WriteLines(1, QStringLiteral("Club championship"));
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    TDriverPointScoresForm* Form = Open();
    auto* Description = Form->findChild<TtvEdit*>(QStringLiteral("DescriptionEdit"));
    // Setting the text alone doesn't signal the end of editing, so this description is still
    // unsaved when Delete is clicked.
    Description->setText(QStringLiteral("typed but not left"));
    Dialogs.Answer({mrOk}, QStringLiteral("Permanently delete Driver Point Score # 1-Club championship"));
    Form->Command(QStringLiteral("Delete"))->click();
    // The field reports its edit only now, after the file is gone. The typed text must not bring
    // the file back.
    emit Description->editingFinished();
    EXPECT_FALSE(QFile::exists(RenumberFileName(QLatin1Char('D'), 1)));
    EXPECT_FALSE(LivePreferences->SelectedDriverPScore.GetValue(1));
    EXPECT_EQ(Panel(), QStringLiteral("Point score #1 not in use"));
    EXPECT_FALSE(Settings()->isEnabled());

    // Answered No: the file stays.
    WriteLines(1, QStringLiteral("Again"));
    // The box already shows 1, and setting the same value again would signal nothing. Going to 2
    // and back makes the window notice the file written again.
    Number()->setValue(2);
    Number()->setValue(1);
    Dialogs.Answer({mrCancel});
    Form->Command(QStringLiteral("Delete"))->click();
    EXPECT_TRUE(QFile::exists(RenumberFileName(QLatin1Char('D'), 1)));
}

// Re-order renumbers the point scores with the rollback copies made from each: #1's Rollback then
// offers only copies of the score that is #1 now.
TEST_F(DriverPointScoresFormTest, ReorderTakesEachScoresRollbackCopiesWithIt)
{
    // TempFiles is a global, so its value is kept before this test points it at a directory of its
    // own, where the last check can expect no files at all.
    const TKeptValue<QString> KeptTemp(TempFiles);
    TempFiles = VersionDataArea + QStringLiteral("/Temporary Files");
    QDir().mkpath(TempFiles);
    const QChar Kind(u'D');
    WriteLines(1, QStringLiteral("Club championship"));
    WriteLines(2, QStringLiteral("Winter series"));
    const auto WriteCopy = [Kind](uint16_t Number, uint16_t Copy, const QByteArray& Text) {
        QFile File(RollbackCopyFile(Kind, Number, Copy));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    };
    // Number 1 gets two copies and number 2 only one. After the swap, copy 2 of number 1 must be
    // gone; had the copies merely been written over, the club's second copy would still be offered
    // there.
    WriteCopy(1, 1, "club copy 1");
    WriteCopy(1, 2, "club copy 2");
    WriteCopy(2, 1, "winter copy 1");
    TDriverPointScoresForm* Form = Open();
    bool Shown = false;
    // The click on Re-order doesn't return until the dialog is closed, so the dialog's part is
    // queued beforehand and runs inside its event loop.
    QTimer::singleShot(0, [&Shown] {
        // A failed assertion leaves only this lambda, not the test. Shown then stays false, and
        // the check after the click stops the test.
        ASSERT_TRUE(RenumberListForm && RenumberListForm->InModalLoop());
        Shown = true;
        // Moves the second entry to the top, which makes Winter series number 1 and Club
        // championship number 2.
        RenumberListForm->MoveItem(1, 0);
        RenumberListForm->OkButton()->click();
    });
    Form->Command(QStringLiteral("Re-order"))->click();
    ASSERT_TRUE(Shown);

    EXPECT_EQ(RenumberListItems(Kind), (QList<TRenumberItem>{{1, QStringLiteral("Winter series")},
                                                              {2, QStringLiteral("Club championship")}}));
    EXPECT_EQ(ReadFileBytes(RollbackCopyFile(Kind, 1, 1)), QByteArray("winter copy 1"));
    EXPECT_FALSE(QFile::exists(RollbackCopyFile(Kind, 1, 2)));
    EXPECT_EQ(ReadFileBytes(RollbackCopyFile(Kind, 2, 1)), QByteArray("club copy 1"));
    EXPECT_EQ(ReadFileBytes(RollbackCopyFile(Kind, 2, 2)), QByteArray("club copy 2"));
    EXPECT_TRUE(QDir(TempFiles).entryList(QDir::Files).isEmpty());
}

// Points typed place after place into the qualifying grid, each ended with Return, and meetings
// into the excluded meetings: each grid gains its lines, the keys stay in it, and the finals'
// points beside it are left as they were.
TEST_F(DriverPointScoresFormTest, ValuesEndedWithReturnStayInTheGridTypedInto)
{
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    WriteLines(1, QStringLiteral("Club championship"));
    // The finals' list is filled so that a key that strayed into its grid would change a known
    // value. The two lists typed into start empty, so they must end up equal to what was typed.
    SetSequentialPoints(LivePreferences->DPSPointsForFinals, 1, 60);
    LivePreferences->DPSPointsForQualifying.Clear(1);
    LivePreferences->DPSExcluded.Clear(1);
    TDriverPointScoresForm* Form = Open();
    // Keys are sent to the focus widget, and the application has one only while a window of its
    // own is active.
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    struct TCase {
        const char* Grid;
        int Col;
        QStringList Typed;
        std::function<QList<int>()> Stored;
    };
    // Point score 1's row of a list of the settings.
    const auto RowOne = [](TResizeIntegerX2 TPreferences::*List) {
        return [List] {
            QList<int> Values;
            for (int Index = 1; Index <= (LivePreferences->*List).GetLength(1); ++Index)
                Values << (LivePreferences->*List).GetValue(1, Index);
            return Values;
        };
    };
    const TCase Cases[] = {
        {"PointsForQualStringGrid", 1, {"50", "40", "30"}, RowOne(&TPreferences::DPSPointsForQualifying)},
        {"ExcludedMeetingsStringGrid", 0, {"3", "5"}, RowOne(&TPreferences::DPSExcluded)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Grid);
        TtvStringGrid* Grid = Form->Grid(QString::fromLatin1(Case.Grid));
        ASSERT_NE(Grid, nullptr);
        // Rows below the headings start at index FixedRows, so this is the first cell that takes a
        // value.
        const QRect First = Grid->CellRect(Case.Col, Grid->FixedRows());
        // The cell's rectangle is in the grid's coordinates, but the click is sent to its
        // viewport, so the point has to be mapped.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, First.center()));
        QList<int> Wanted;
        for (const QString& Value : Case.Typed) {
            // The focus widget is asked for again before each key, because focus can pass between
            // the grid and the edit field over its cell.
            QTest::keyClicks(QApplication::focusWidget(), Value);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            auto* Edit = qobject_cast<TtvEdit*>(QApplication::focusWidget());
            // Focus counts as kept either on the grid itself or in an edit field that belongs to
            // it.
            ASSERT_TRUE(QApplication::focusWidget() == Grid || (Edit != nullptr && Edit->StringGridControl() == Grid))
                << qPrintable(QApplication::focusWidget()->objectName());
            Wanted << Value.toInt();
        }
        EXPECT_EQ(Case.Stored(), Wanted);
        for (int Row = 0; Row < Case.Typed.size(); ++Row)
            EXPECT_EQ(Grid->Cells(Case.Col, Grid->FixedRows() + Row), Case.Typed.at(Row));
    }
    // The 60 places were filled from 60 downwards, so place 1 holds 60 and place 60 holds 1.
    for (int Place = 1; Place <= 60; ++Place)
        EXPECT_EQ(LivePreferences->DPSPointsForFinals.GetValue(1, Place), 61 - Place) << Place;
}

TEST_F(DriverPointScoresFormTest, PictureOfTheWindow)
{
    // The variable names the file to save the picture in. Without it the test is skipped, so an
    // ordinary run writes no picture.
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_POINT_SCORES_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    WriteLines(1, QStringLiteral("Club championship"));
    SetSequentialPoints(LivePreferences->DPSPointsForFinals, 1, 20);
    SetWinstonPoints(LivePreferences->DPSWinstonPts, 1);
    Open();
    // Keeps the event loop running for 200 ms so that the window can be laid out and painted
    // before it is grabbed.
    QTest::qWait(200);
    EXPECT_TRUE(DriverPointScoresForm->grab().save(GrabFile));
}

} // namespace
