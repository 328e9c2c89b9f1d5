/*
 * Checks the renumbering of data files, from the file moves up to the window where the user sets
 * the order. A list of old numbers drives it all: the file named first becomes 1, the next 2, and
 * so on. RenumberFiles moves the files by way of the temporary folder, the settings functions make
 * selections follow, and RenumberList ties these to the modal window. Files carry their old number
 * in the description, so the tests can tell where each one went. A test that opens the window must
 * queue its action with OnWindow before calling RenumberList, which returns only after the window
 * is closed.
 */
#include "results/RenumberList.h"

#include "kit/tvModalResult.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/Rollback.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives each test a temporary folder inside its own data area, so that files parked during a
// renumbering can be counted afterwards. The earlier value of TempFiles is kept and put back
// before the base class cleans up.
class RenumberListTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        FOldTemp = TempFiles;
        TempFiles = VersionDataArea + QStringLiteral("/Temporary Files");
        QDir().mkpath(TempFiles);
    }
    void TearDown() override
    {
        TempFiles = FOldTemp;
        TDataAreaTest::TearDown();
    }

    // A database file whose description names it, so a renumbered file shows where it came from.
    static void WriteDatabase(uint16_t Number, const QString& Description)
    {
        QFile File(RenumberFileName(QLatin1Char('B'), Number));
        // A failed ASSERT leaves only this helper; the calling test goes on without the file.
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        // The description is the third line of a database file. The file is closed when File goes
        // out of scope, so it can be read or moved as soon as this returns.
        File.write("Tarvex database:V8.3\r\n12\r\n" + Description.toLatin1() + "\r\nrest\r\n");
    }
    static QList<TRenumberItem> Items(std::initializer_list<std::pair<int, const char*>> List)
    {
        QList<TRenumberItem> Result;
        for (const auto& [Number, Description] : List)
            Result << TRenumberItem{uint16_t(Number), QString::fromLatin1(Description)};
        return Result;
    }
    // Runs Act on the window once its modal showing has begun.
    static void OnWindow(std::function<void(TRenumberListForm*)> Act)
    {
        // A zero timer fires only once an event loop runs, which here is the modal loop of the
        // window. Act is captured by value because this function has returned by then.
        QTimer::singleShot(0, [Act] {
            if (RenumberListForm && RenumberListForm->InModalLoop())
                Act(RenumberListForm);
            else
                ADD_FAILURE() << "the window is not showing";
        });
    }
    // Button is the one that caused the event and Buttons those held down: a drag therefore moves
    // with NoButton and LeftButton, and releases with LeftButton and NoButton. sendEvent delivers
    // at once and leaves the event to the caller, so it can live on the stack.
    static void SendMouse(QWidget* Part, QEvent::Type Type, const QPoint& Pos, Qt::MouseButton Button,
                          Qt::MouseButtons Buttons)
    {
        QMouseEvent Event(Type, Pos, Part->mapToGlobal(Pos), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(Part, &Event);
    }

private:
    QString FOldTemp;
};

TEST_F(RenumberListTest, ItemsAreTheFilesOfTheKindWithTheirDescriptions)
{
    WriteDatabase(9, QStringLiteral("Nine"));
    WriteDatabase(2, QStringLiteral("Two"));
    WriteDatabase(5, QStringLiteral("Five"));
    // Point scores and fastest times keep their descriptions three lines further down.
    QFile Points(RenumberFileName(QLatin1Char('D'), 3));
    ASSERT_TRUE(Points.open(QIODevice::WriteOnly));
    // Here the description is the fifth line.
    Points.write("Points:V2\r\na\r\nb\r\nc\r\nWinter series\r\n");
    Points.close();

    // The files were written as 9, 2, 5 and come back in rising order of number.
    EXPECT_EQ(RenumberListItems(QLatin1Char('B')), Items({{2, "Two"}, {5, "Five"}, {9, "Nine"}}));
    EXPECT_EQ(RenumberListItems(QLatin1Char('D')), Items({{3, "Winter series"}}));
    EXPECT_TRUE(RenumberListItems(QLatin1Char('F')).isEmpty());
    // A letter that stands for no kind gives an empty list, just as a kind without files does.
    EXPECT_TRUE(RenumberListItems(QLatin1Char('X')).isEmpty());
    EXPECT_EQ(RenumberListCaption(QLatin1Char('B')), QStringLiteral("Renumber Database Files"));
    EXPECT_EQ(RenumberListCaption(QLatin1Char('D')), QStringLiteral("Renumber Driver Point Score #1"));
    EXPECT_EQ(RenumberListCaption(QLatin1Char('F')), QStringLiteral("Renumber Track RecordsPBs"));
}

TEST_F(RenumberListTest, FilesTakeTheNumbersOfTheirNewPlaces)
{
    struct TCase {
        const char* Title;
        QList<int> Present;
        // Old numbers in their new order: with 3, 1, 2 file 3 becomes 1, file 1 becomes 2 and file
        // 2 becomes 3. Moving straight from 3 to 1 would meet the file still there, which is why
        // the files are parked first.
        QList<uint16_t> Order;
        QStringList Expected;  // descriptions of files 1, 2, 3 ... afterwards
    };
    const TCase Cases[] = {
        {"gaps closed", {2, 5, 9}, {2, 5, 9}, {"D2", "D5", "D9"}},
        {"third row to the top", {1, 2, 3}, {3, 1, 2}, {"D3", "D1", "D2"}},
        {"reversed", {1, 2, 3, 4}, {4, 3, 2, 1}, {"D4", "D3", "D2", "D1"}},
        {"nothing there", {}, {}, {}},
    };
    for (const TCase& Case : Cases) {
        QDir(DataBase).removeRecursively();
        QDir().mkpath(DataBase);
        for (const int Number : Case.Present)
            WriteDatabase(uint16_t(Number), QStringLiteral("D%1").arg(Number));
        RenumberFiles(QLatin1Char('B'), Case.Order);
        QStringList Found;
        for (const TRenumberItem& Item : RenumberListItems(QLatin1Char('B'))) {
            // Found grows after the check, so the first item must have number 1 and each later one
            // the next number, with no gaps.
            EXPECT_EQ(Item.Number, Found.size() + 1) << Case.Title;
            Found << Item.Description;
        }
        EXPECT_EQ(Found, Case.Expected) << Case.Title;
        // Nothing may stay parked once the files have their new numbers.
        EXPECT_TRUE(QDir(TempFiles).entryList(QDir::Files).isEmpty()) << Case.Title;
    }
}

TEST_F(RenumberListTest, AMoveFailingHalfWayLeavesEveryFileAtItsOldNumber)
{
    struct TCase {
        const char* Title;
        QList<uint16_t> Order;
        int Blocked;  // the number whose name a folder takes in the kind's folder, or 0
    };
    const TCase Cases[] = {
        // Files 2 and 5 are already back as 1 and 2 when 9 cannot become 3.
        {"third new number taken by a folder", {2, 5, 9}, 3},
        {"first new number taken by a folder", {2, 5, 9}, 1},
        // A number without a file fails while the files are being parked.
        {"a number without a file", {2, 7, 5, 9}, 0},
    };
    int ErrorsBefore = 0;
    for (const TCase& Case : Cases) {
        QDir(DataBase).removeRecursively();
        QDir().mkpath(DataBase);
        for (const int Number : {2, 5, 9})
            WriteDatabase(uint16_t(Number), QStringLiteral("D%1").arg(Number));
        if (Case.Blocked) {
            // The folder in the way has another folder inside, so it cannot be removed like an
            // empty one and the move onto that name has to fail.
            ASSERT_TRUE(QDir().mkpath(JoinPath(RenumberFileName(QLatin1Char('B'), uint16_t(Case.Blocked)), "inside")));
        }
        EXPECT_FALSE(RenumberFiles(QLatin1Char('B'), Case.Order)) << Case.Title;
        // The dialog texts pile up over the cases, so those of earlier cases are skipped. One
        // failure must give one message, even though several files have to go back.
        const QStringList Errors = DialogTexts(TDialogKind::Error).mid(ErrorsBefore);
        ASSERT_EQ(Errors.size(), 1) << Case.Title;
        EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Error renaming "))) << Case.Title;
        ErrorsBefore += 1;
        // The blocking folder is not listed: only files count as items.
        EXPECT_EQ(RenumberListItems(QLatin1Char('B')), Items({{2, "D2"}, {5, "D5"}, {9, "D9"}})) << Case.Title;
        EXPECT_TRUE(QDir(TempFiles).entryList(QDir::Files).isEmpty()) << Case.Title;
    }
}

TEST_F(RenumberListTest, SettingsNamingAMovedNumberFollowIt)
{
    TPreferences Settings;
    Settings.SelectedTrackRecordsPBs = 5;
    Settings.SelectedDataBase = 9;
    Settings.SelectedDriverPScore.SetValue(9, true);
    Settings.DPSMeetings.SetValue(9, 11);
    Settings.DPSMeetings.SetValue(3, 4);  // a number without a file: overwritten
    Settings.DPSPointsForFinals.Clear(9);
    Settings.DPSPointsForFinals.SetValue(9, 1, 30);
    Settings.DPSPointsForFinals.SetValue(9, 2, 20);
    Settings.DPSPointsByFinal.SetValue(9, 2, 1, 77);
    Settings.PointsAwardMethod.SetValue(2, QLatin1Char('3'));
    // Places in this list are the new numbers: 2 becomes 1, 5 becomes 2 and 9 becomes 3.
    const QList<uint16_t> Order{2, 5, 9};

    EXPECT_TRUE(RenumberSettings(Settings, QLatin1Char('F'), Order));
    EXPECT_EQ(Settings.SelectedTrackRecordsPBs, 2);
    // Kind F touches only its own selection, so the database stays at 9 until the call for B.
    EXPECT_EQ(Settings.SelectedDataBase, 9);
    EXPECT_TRUE(RenumberSettings(Settings, QLatin1Char('B'), Order));
    EXPECT_EQ(Settings.SelectedDataBase, 3);
    EXPECT_TRUE(RenumberSettings(Settings, QLatin1Char('D'), Order));
    // Everything held under 9 moves to 3 together: the selection, the meetings and both points
    // tables. The 4 stored under 3 gives way to 11.
    EXPECT_TRUE(Settings.SelectedDriverPScore.GetValue(3));
    EXPECT_EQ(Settings.DPSMeetings.GetValue(3), 11);
    EXPECT_EQ(Settings.DPSPointsForFinals.GetValue(3, 1), 30);
    EXPECT_EQ(Settings.DPSPointsForFinals.GetValue(3, 2), 20);
    EXPECT_EQ(Settings.DPSPointsByFinal.GetValue(3, 2, 1), 77);
    EXPECT_EQ(Settings.PointsAwardMethod.GetValue(1), QLatin1Char('3'));
    // Number 9 has no file any more: nothing of it stays selected.
    const TPreferences Defaults;
    EXPECT_FALSE(Settings.SelectedDriverPScore.GetValue(9));
    EXPECT_EQ(Settings.DPSMeetings.GetValue(9), Defaults.DPSMeetings.GetValue(9));
    EXPECT_EQ(Settings.DPSPointsByFinal.GetValue(9, 2, 1), Defaults.DPSPointsByFinal.GetValue(9, 2, 1));

    // Files left in their order change nothing.
    TPreferences Same;
    Same.SelectedTrackRecordsPBs = 2;
    // The result tells whether a setting changed. With 1, 2, 3 each file keeps its number, so it
    // is false.
    EXPECT_FALSE(RenumberSettings(Same, QLatin1Char('F'), {1, 2, 3}));
    EXPECT_EQ(Same.SelectedTrackRecordsPBs, 2);
}

TEST_F(RenumberListTest, EveryPreferenceSetFollowsTheRenumberedFiles)
{
    const uint16_t OldCurrent = CurrentPreferenceNumber;
    CurrentPreferenceNumber = 1;
    LivePreferences->SelectedTrackRecordsPBs = 9;
    ASSERT_TRUE(LivePreferences->SaveToDisk(1));
    TPreferences Two;
    Two.SelectedTrackRecordsPBs = 5;
    ASSERT_TRUE(Two.SaveToDisk(2));
    TPreferences Three;
    Three.SelectedTrackRecordsPBs = 5;
    ASSERT_TRUE(Three.SaveToDisk(3));
    // Set 3 can still be read but not saved, which makes it the one set that cannot follow.
    QFile(PreferenceFileName(3)).setPermissions(QFileDevice::ReadOwner);

    RenumberSettingsInPreferenceSets(QLatin1Char('F'), {2, 5, 9});
    // The set in use must change in memory as well as on disk, or a later save of LivePreferences
    // would write the old 9 back.
    EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 3);
    const auto Saved = [](uint16_t Number) {
        TPreferences Set;
        Set.LoadFromDisk(Number, false);
        return Set.SelectedTrackRecordsPBs;
    };
    EXPECT_EQ(Saved(1), 3);
    // Set 2 pointed at 5, which is second in the order. Set 3 pointed at 5 too, so the two differ
    // only in whether they could be written.
    EXPECT_EQ(Saved(2), 2);
    // The read-only set is left as it was and named.
    EXPECT_EQ(Saved(3), 5);
    const QStringList Warnings = DialogTexts(TDialogKind::Warning);
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].contains(PreferenceFileName(3)));
    EXPECT_FALSE(Warnings[0].contains(PreferenceFileName(2)));
    // Set 2's old file is kept as a rollback copy.
    EXPECT_TRUE(QFile::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 2, 1)));
    QFile(PreferenceFileName(3)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    CurrentPreferenceNumber = OldCurrent;
}

TEST_F(RenumberListTest, AFileThatCannotBeMovedAsideStopsTheRenumberingAndLosesNothing)
{
    WriteDatabase(1, QStringLiteral("One"));
    WriteDatabase(2, QStringLiteral("Two"));
    // Something in the temporary folder stands where file 1 must be parked.
    const QString Blocker = JoinPath(TempFiles, QFileInfo(RenumberFileName(QLatin1Char('B'), 1)).fileName());
    ASSERT_TRUE(QDir().mkpath(JoinPath(Blocker, QStringLiteral("inside"))));
    // File 2 comes first in the order and file 1 is the one that is blocked; both must end under
    // their old numbers.
    RenumberFiles(QLatin1Char('B'), {2, 1});
    EXPECT_EQ(DialogTexts(TDialogKind::Error).size(), 1);
    EXPECT_EQ(RenumberListItems(QLatin1Char('B')), Items({{1, "One"}, {2, "Two"}}));
}

TEST_F(RenumberListTest, OkAfterRenumberingMovesTheSelectionsOfTheCurrentSet)
{
    const uint16_t OldCurrent = CurrentPreferenceNumber;
    CurrentPreferenceNumber = 1;
    for (const int Number : {2, 5, 9})
        WriteDatabase(uint16_t(Number), QStringLiteral("D%1").arg(Number));
    LivePreferences->SelectedDataBase = 5;
    // OK without any dragging still closes the gaps, so 2, 5, 9 become 1, 2, 3 and the selected 5
    // becomes 2.
    OnWindow([](TRenumberListForm* Form) { Form->OkButton()->click(); });
    RenumberList(QLatin1Char('B'));
    EXPECT_EQ(RenumberListItems(QLatin1Char('B')), Items({{1, "D2"}, {2, "D5"}, {3, "D9"}}));
    EXPECT_EQ(LivePreferences->SelectedDataBase, 2);
    TPreferences Saved;
    // Read back from disk, to show that the change was saved and not only made in LivePreferences.
    Saved.LoadFromDisk(1, false);
    EXPECT_EQ(Saved.SelectedDataBase, 2);
    CurrentPreferenceNumber = OldCurrent;
}

TEST_F(RenumberListTest, TheWindowRenumbersOnOkAfterARowIsDragged)
{
    for (const int Number : {1, 2, 3})
        WriteDatabase(uint16_t(Number), QStringLiteral("D%1").arg(Number));
    // The checks in here are EXPECTs: a failed ASSERT would return before the click on OK and
    // leave the modal window open.
    OnWindow([](TRenumberListForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Renumber Database Files"));
        TtvStringGrid* Grid = Form->ItemsGrid();
        EXPECT_EQ(Grid->RowCount(), 3);
        EXPECT_EQ(Grid->Rows(0), QStringList({"1", "D1"}));
        // The descriptions take the rest of the width.
        EXPECT_GT(Grid->ColWidths(1), Grid->viewport()->width() / 2);
        // The third row dragged by its number onto the first.
        QWidget* Numbers = Grid->verticalHeader()->viewport();
        // The numbers are column 0 of the grid but belong to its vertical header. The centre of
        // the cell is therefore turned into the coordinates of the header's viewport, which
        // receives the events.
        const auto Centre = [&](int Row) { return Numbers->mapFrom(Grid, Grid->CellRect(0, Row).center()); };
        SendMouse(Numbers, QEvent::MouseButtonPress, Centre(2), Qt::LeftButton, Qt::LeftButton);
        SendMouse(Numbers, QEvent::MouseMove, Centre(0), Qt::NoButton, Qt::LeftButton);
        SendMouse(Numbers, QEvent::MouseButtonRelease, Centre(0), Qt::LeftButton, Qt::NoButton);
        // Row 2 lands on row 0 and the two rows it passed move down by one.
        EXPECT_EQ(Form->Order(), QList<uint16_t>({3, 1, 2}));
        EXPECT_EQ(Grid->Rows(0), QStringList({"3", "D3"}));
        Form->OkButton()->click();
    });
    RenumberList(QLatin1Char('B'));
    EXPECT_EQ(RenumberListItems(QLatin1Char('B')), Items({{1, "D3"}, {2, "D1"}, {3, "D2"}}));
}

TEST_F(RenumberListTest, CancelOrAnEmptyListChangesNothing)
{
    WriteDatabase(4, QStringLiteral("Four"));
    WriteDatabase(6, QStringLiteral("Six"));
    OnWindow([](TRenumberListForm* Form) {
        // The row is moved before Cancel, so the order in the window differs from the one on disk.
        // Even the gaps stay: 4 and 6 do not become 1 and 2.
        Form->MoveItem(1, 0);
        Form->CancelButton()->click();
    });
    RenumberList(QLatin1Char('B'));
    EXPECT_EQ(RenumberListItems(QLatin1Char('B')), Items({{4, "Four"}, {6, "Six"}}));

    // No fastest-times file: one empty row, and OK moves nothing.
    OnWindow([](TRenumberListForm* Form) {
        // The grid shows a row although there is no item, so the order and not the row count tells
        // whether there is something to renumber.
        EXPECT_TRUE(Form->Order().isEmpty());
        EXPECT_EQ(Form->ItemsGrid()->Cells(1, 0), QString());
        Form->OkButton()->click();
    });
    RenumberList(QLatin1Char('F'));
    EXPECT_TRUE(DialogTexts(TDialogKind::Error).isEmpty());
    // The window is gone once RenumberList has returned, so each call starts with a new one.
    EXPECT_TRUE(RenumberListForm.isNull());
}

// Rollback copies go with the file they were made from. Copies left under a number whose file
// was deleted are not mixed into the copies of the file that takes that number: they go to the
// highest number left free.
TEST_F(RenumberListTest, RollbackCopiesFollowTheirFileAndLeftOverCopiesStayApart)
{
    const auto Write = [](const QString& Name, const QByteArray& Text) {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    };
    struct TCase {
        QChar Kind;
        // Each text stops just before the description line, so the name added below becomes the
        // description.
        QByteArray Data;  // the start of a data file of the kind
    };
    const TCase Cases[] = {{QLatin1Char('D'), "Points:V2\r\na\r\nb\r\nc\r\n"},
                           {QLatin1Char('F'), "Fastest:V2\r\na\r\nb\r\nc\r\n"},
                           {QLatin1Char('B'), "Tarvex database:V8.3\r\n12\r\n"}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QString(Case.Kind).toStdString());
        // Files 1 and 3; number 2's file was deleted and left two copies; number 98 has a copy
        // of its own.
        Write(RenumberFileName(Case.Kind, 1), Case.Data + "One\r\n");
        Write(RenumberFileName(Case.Kind, 3), Case.Data + "Three\r\n");
        Write(NumberedRollbackCopyFile(Case.Kind, 1, 1), "one copy");
        Write(NumberedRollbackCopyFile(Case.Kind, 2, 1), "old two copy 1");
        Write(NumberedRollbackCopyFile(Case.Kind, 2, 4), "old two copy 4");
        Write(NumberedRollbackCopyFile(Case.Kind, 3, 1), "three copy 1");
        Write(NumberedRollbackCopyFile(Case.Kind, 3, 2), "three copy 2");
        Write(NumberedRollbackCopyFile(Case.Kind, 98, 1), "ninety-eight copy");
        OnWindow([](TRenumberListForm* Form) {
            // The rows are files 1 and 3. Moving the second to the top gives the order 3, 1, so
            // file 3 becomes 1 and file 1 becomes 2, the number that still has old copies.
            Form->MoveItem(1, 0);
            Form->OkButton()->click();
        });
        RenumberList(Case.Kind);
        ASSERT_EQ(RenumberListItems(Case.Kind), Items({{1, "Three"}, {2, "One"}}));
        // The old copies of number 2 go to 99 and keep their copy numbers 1 and 4. With 98 already
        // in use, a wrong choice of number would mix them with the copy there. Number 3 must end
        // up without copies.
        const std::pair<int, int> Copies[] = {{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}, {98, 1}, {99, 1}, {99, 4}};
        QStringList Found;
        for (const auto& [Number, Copy] : Copies) {
            const QString Name = NumberedRollbackCopyFile(Case.Kind, uint16_t(Number), uint16_t(Copy));
            // A missing copy gives an empty text after the colon, so one comparison covers both
            // what is there and what is not.
            Found << QStringLiteral("%1.%2:").arg(Number).arg(Copy) + QString::fromLatin1(QFile::exists(Name) ? ReadFileBytes(Name) : "");
        }
        EXPECT_EQ(Found, (QStringList{"1.1:three copy 1", "1.2:three copy 2", "2.1:one copy", "3.1:", "3.2:",
                                      "98.1:ninety-eight copy", "99.1:old two copy 1", "99.4:old two copy 4"}));
        EXPECT_TRUE(QDir(TempFiles).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(DialogTexts(TDialogKind::Error).isEmpty());
    }
}

TEST_F(RenumberListTest, MovingAnItemShiftsTheRowsBetween)
{
    TRenumberListForm Form;
    Form.SetItems(Items({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}));
    // The second argument is the row's final place: taking 1 out of 1, 2, 3, 4 and putting it at
    // place 2 gives 2, 3, 1, 4. Moving up works the same way, so place 3 to place 1 then gives 2,
    // 4, 3, 1.
    Form.MoveItem(0, 2);
    EXPECT_EQ(Form.Order(), QList<uint16_t>({2, 3, 1, 4}));
    Form.MoveItem(3, 1);
    EXPECT_EQ(Form.Order(), QList<uint16_t>({2, 4, 3, 1}));
    Form.MoveItem(1, 9);  // out of range: nothing
    EXPECT_EQ(Form.Order(), QList<uint16_t>({2, 4, 3, 1}));
    // Column comes before row. The description has moved together with its number, 4.
    EXPECT_EQ(Form.ItemsGrid()->Cells(1, 1), QStringLiteral("d"));
}

TEST_F(RenumberListTest, PictureOfTheWindow)
{
    // The test runs only when this variable names a picture file; otherwise it is skipped.
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_RENUMBER_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    for (const int Number : {2, 5, 9})
        WriteDatabase(uint16_t(Number), QStringLiteral("Database %1").arg(Number));
    OnWindow([GrabFile](TRenumberListForm* Form) {
        EXPECT_EQ(Form->ItemsGrid()->Cells(1, 0), QStringLiteral("Database 2"));
        EXPECT_GT(Form->ItemsGrid()->ColWidths(1), 200);
        // The picture has to be taken in here, while the window is showing. Cancel then closes it
        // without renumbering.
        EXPECT_TRUE(Form->grab().save(GrabFile));
        Form->CancelButton()->click();
    });
    RenumberList(QLatin1Char('B'));
}

} // namespace
