/*
 * Works the Track Records/PBs window and its commands, from choosing, creating and deleting a
 * fastest-times file to the layout grid and Update. One number in LivePreferences tells which file
 * is selected, with 0 for none, and the label, the controls and the guarded commands depend on it.
 * Tests prepare files of kind F and that number, open the window, act through its buttons or keys,
 * then compare the settings in memory with those on disk. The last test builds a whole small
 * meeting, because Update also works out the points of the selected point scores.
 */
#include "records/TrackRecordsForm.h"

#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextFile.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "meeting/MeetingResultsServices.h"
#include "results/ResultsServices.h"
#include "support/TestSupport.h"
#include <optional>
#include "progression/DataFileDescriptions.h"
#include "records/TrackRecordsCommands.h"
#include "results/RenumberList.h"
#include "shell/ApplicationHook.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TrackRecordsFormTest : public TDataAreaTest {
protected:
    void SetUp() override
    {
        TDataAreaTest::SetUp();
        FOldCurrent = CurrentPreferenceNumber;
        CurrentPreferenceNumber = 1;
        // The live settings are global, so the selection is cleared both before and after each
        // test; one left over would enable controls that a later test expects to be off.
        LivePreferences->SelectedTrackRecordsPBs = 0;
    }
    void TearDown() override
    {
        // A window still open is deleted before the selection and the preference number are put
        // back, so it can't act on the restored values.
        if (TrackRecordsForm)
            delete TrackRecordsForm.data();
        LivePreferences->SelectedTrackRecordsPBs = 0;
        CurrentPreferenceNumber = FOldCurrent;
        TDataAreaTest::TearDown();
    }
    // A fastest-times file: version line, three lines, then its description.
    static void WriteFastestTimes(uint16_t Number, const QString& Description)
    {
        QFile File(RenumberFileName(QLatin1Char('F'), Number));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("FASTEST TIMES LISTINGS:9.3.1.75\r\na\r\nb\r\nc\r\n" + Description.toLatin1() + "\r\n");
    }
    static TTrackRecordsForm* Open()
    {
        ShowTrackRecordsWindow();
        return TrackRecordsForm;
    }
    static QWidget* Child(const char* Name) { return TrackRecordsForm->findChild<QWidget*>(QLatin1String(Name)); }
    static QString Label(const char* Name) { return TrackRecordsForm->findChild<QLabel*>(QLatin1String(Name))->text(); }
    // Reads set 1 back from disk, which shows whether a command saved the selection or only
    // changed it in memory. It relies on SetUp having made 1 the current set.
    static uint16_t SavedSelection()
    {
        TPreferences Saved;
        Saved.LoadFromDisk(1, false);
        return Saved.SelectedTrackRecordsPBs;
    }

private:
    uint16_t FOldCurrent = 0;
};

TEST_F(TrackRecordsFormTest, WithoutASelectedFileTheThreeControlsAreOff)
{
    // The file exists but isn't selected. The list shows it, yet the label and the three controls
    // must still behave as if none were in use.
    WriteFastestTimes(1, QStringLiteral("Summer"));
    LivePreferences->Description = QStringLiteral("Club set");
    TTrackRecordsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Track Records/PBs Settings"));
    EXPECT_EQ(Label("PreferenceNameLabel"), QStringLiteral("NOTE: Settings below are stored with Preferences: Club set"));
    EXPECT_EQ(Label("CurrentLabel"), QStringLiteral("Track Records/PBs not in use"));
    for (const char* Name : {"DescriptionEdit", "UpdateCheckBox", "PrintCheckBox"})
        EXPECT_FALSE(Child(Name)->isEnabled()) << Name;
    auto* List = Form->findChild<QListWidget*>(QStringLiteral("AllListBox"));
    ASSERT_EQ(List->count(), 1);
    // An entry is the number, a colon and the description. SelectTrackRecords takes its choice in
    // this same form, as "2:Two" in a later test.
    EXPECT_EQ(List->item(0)->text(), QStringLiteral("1:Summer"));

    // Select with nothing chosen: an error, and nothing changes.
    EXPECT_FALSE(Form->Command(QStringLiteral("Select"))->isEnabled());
    // Called directly because clicking a disabled button does nothing, so the command's own check
    // could not be reached through the window.
    EXPECT_FALSE(SelectTrackRecords(QString()));
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList{QStringLiteral("No Track Record selected.")});
    EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 0);

    // Choosing the entry enables Select, which makes the file current.
    List->item(0)->setSelected(true);
    List->setCurrentRow(0);
    ASSERT_TRUE(Form->Command(QStringLiteral("Select"))->isEnabled());
    Form->Command(QStringLiteral("Select"))->click();
    EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 1);
    EXPECT_EQ(Label("CurrentLabel"), QStringLiteral("1  Summer"));
    for (const char* Name : {"DescriptionEdit", "UpdateCheckBox", "PrintCheckBox"})
        EXPECT_TRUE(Child(Name)->isEnabled()) << Name;
    EXPECT_EQ(SavedSelection(), 1);
}

TEST_F(TrackRecordsFormTest, NewTakesTheFirstFreeNumberSelectedAndSaved)
{
    // Files 1 and 3 leave a gap. New must fill it with 2 and not go on to 4 after the highest
    // number.
    WriteFastestTimes(1, QStringLiteral("One"));
    WriteFastestTimes(3, QStringLiteral("Three"));
    TTrackRecordsForm* Form = Open();
    Form->Command(QStringLiteral("New"))->click();
    EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 2);
    EXPECT_TRUE(QFile::exists(RenumberFileName(QLatin1Char('F'), 2)));
    EXPECT_TRUE(GetDataFileDescription(QLatin1Char('F'), 2).startsWith(QStringLiteral("New Fastest Times: ")));
    EXPECT_EQ(SavedSelection(), 2);
    // The list has to be filled again after New: two files were there when the window opened.
    EXPECT_EQ(Form->findChild<QListWidget*>(QStringLiteral("AllListBox"))->count(), 3);
    EXPECT_TRUE(Label("CurrentLabel").startsWith(QStringLiteral("2  New Fastest Times: ")));
}

TEST_F(TrackRecordsFormTest, NewWithEveryNumberTakenCreatesNothing)
{
    for (uint16_t Number = 1; Number <= 99; ++Number)
        WriteFastestTimes(Number, QStringLiteral("F%1").arg(Number));
    EXPECT_FALSE(NewTrackRecords());
    EXPECT_EQ(DialogTexts(TDialogKind::Error),
              QStringList{QStringLiteral("All 99 numbers are in use - delete one first")});
    // The failed command must not touch the selection either.
    EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 0);
}

TEST_F(TrackRecordsFormTest, DeleteAnsweredYesRemovesTheFileAndDeselects)
{
    WriteFastestTimes(2, QStringLiteral("Two"));
    LivePreferences->SelectedTrackRecordsPBs = 2;
    TTrackRecordsForm* Form = Open();
    // Loaded by Select as the program does, so the guard lets Delete run.
    SelectTrackRecords(QStringLiteral("2:Two"));
    // The answer has to be ready before the click, since Delete asks its question while the click
    // is still being handled.
    Dialogs.Answer({mrOk}, QStringLiteral("Permanently delete the current Fastest Times (2) "));
    Form->Command(QStringLiteral("Delete"))->click();
    EXPECT_FALSE(QFile::exists(RenumberFileName(QLatin1Char('F'), 2)));
    EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 0);
    EXPECT_EQ(SavedSelection(), 0);
    EXPECT_EQ(Label("CurrentLabel"), QStringLiteral("Track Records/PBs not in use"));
    QStringList Captions;
    // Other dialogs may be recorded as well, so only the yes/no questions are compared: exactly
    // one, with this caption.
    for (const TDialogRequest& Request : Dialogs.Requests())
        if (Request.Kind == TDialogKind::AskYesNo)
            Captions << Request.Caption;
    EXPECT_EQ(Captions, QStringList{QStringLiteral("Delete Fastest Times")});
}

TEST_F(TrackRecordsFormTest, CommandsNeedingAFileAreRefusedByTheirGuard)
{
    TTrackRecordsForm* Form = Open();
    // The buttons are enabled even with no file selected, so each command has to refuse by itself.
    // Four clicks give four errors, and none gets as far as a yes/no question.
    for (const char* Caption : {"Delete", "Update", "Re-order", "Rollback"})
        Form->Command(QString::fromLatin1(Caption))->click();
    EXPECT_EQ(DialogTexts(TDialogKind::Error).size(), 4);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
    EXPECT_EQ(LivePreferences->SelectedTrackRecordsPBs, 0);
}

TEST_F(TrackRecordsFormTest, LeavingTheDescriptionRewritesLineFive)
{
    WriteFastestTimes(4, QStringLiteral("Old"));
    LivePreferences->SelectedTrackRecordsPBs = 4;
    Open();
    auto* Edit = TrackRecordsForm->findChild<TtvEdit*>(QStringLiteral("DescriptionEdit"));
    EXPECT_EQ(Edit->text(), QStringLiteral("Old"));
    Edit->setText(QStringLiteral("Winter 2018"));
    // setText doesn't emit this signal, so it is sent by hand as if the operator had left the
    // field.
    emit Edit->editingFinished();
    QFile File(RenumberFileName(QLatin1Char('F'), 4));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QList<QByteArray> Lines = File.readAll().split('\n');
    ASSERT_GE(Lines.size(), 5);
    // Index 4 is line five. Splitting at the line feed leaves the carriage return on the line, and
    // trimmed takes it off.
    EXPECT_EQ(Lines[4].trimmed(), QByteArray("Winter 2018"));
    EXPECT_EQ(Label("CurrentLabel"), QStringLiteral("4  Winter 2018"));
}

TEST_F(TrackRecordsFormTest, ADeletedLayoutRowMovesTheLaterOnesUpAndTheSetIsSavedOnClose)
{
    for (int i = 1; i <= 3; ++i)
        LivePreferences->TrackLayout.SetValue(i, QStringLiteral("Layout %1").arg(i));
    Open();
    auto* Grid = TrackRecordsForm->findChild<TtvStringGrid*>(QStringLiteral("TrackLayoutStringGrid"));
    // This grid has no heading row: grid row 0 is layout 1, so a row's index is one less than its
    // layout number.
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("Layout 2"));
    // Row 1 is layout 2. After the deletion "Layout 3" stands in row 1 and is stored as layout 2.
    Grid->SetRow(1);
    Grid->DeleteCurrentLine();
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("Layout 3"));
    EXPECT_EQ(LivePreferences->TrackLayout.GetValue(2), QStringLiteral("Layout 3"));
    // The last place must be emptied, or "Layout 3" would be stored twice.
    EXPECT_TRUE(LivePreferences->TrackLayout.GetValue(3).isEmpty());
    TrackRecordsForm->close();
    TPreferences Saved;
    Saved.LoadFromDisk(1, false);
    EXPECT_EQ(Saved.TrackLayout.GetValue(2), QStringLiteral("Layout 3"));
}

// A click on a cell of the layout grid, as the operator makes it.
void ClickLayoutCell(TtvStringGrid* Grid, int Col, int Row)
{
    // Mouse events go to the viewport, so the middle of the cell is mapped from the grid's
    // coordinates to the viewport's.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(Col, Row).center()));
}

// Return after a layout typed into its cell, and Escape in it: the keys stay with the layout
// grid, so that what is typed next presses no button of the window, and the layout typed is kept.
TEST_F(TrackRecordsFormTest, ReturnAndEscapeInALayoutKeepTheKeysInTheGrid)
{
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    LivePreferences->TrackLayout.SetValue(1, QStringLiteral("Short"));
    LivePreferences->TrackLayout.SetValue(2, QStringLiteral("Long"));
    TTrackRecordsForm* Form = Open();
    // Without an active window there is no focus widget to send the keys to.
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    auto* Grid = Form->findChild<TtvStringGrid*>(QStringLiteral("TrackLayoutStringGrid"));
    ASSERT_NE(Grid, nullptr);
    // True while the focus is on the grid or in the edit field over one of its cells. It looks the
    // focus up at each call, as every key may move it.
    const auto KeysInLayouts = [Grid] {
        QWidget* Focus = QApplication::focusWidget();
        auto* Edit = qobject_cast<TtvEdit*>(Focus);
        return Focus == Grid || (Edit != nullptr && Edit->StringGridControl() == Grid);
    };
    ClickLayoutCell(Grid, 1, 1);
    // Typing after the click replaces the cell's text: "Long" becomes "Long Layout 3.7", with
    // nothing of the old text left in front.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Long Layout 3.7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(KeysInLayouts());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Short Rev"));
    // Comes before Form is used again: had a typed key pressed a button that closed the window,
    // Form could point to a deleted object.
    ASSERT_TRUE(TrackRecordsForm);
    EXPECT_TRUE(Form->isVisible());
    // The text typed after Return must not overwrite the layout that Return has just stored.
    EXPECT_EQ(LivePreferences->TrackLayout.GetValue(2), QStringLiteral("Long Layout 3.7"));

    ClickLayoutCell(Grid, 1, 0);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Oops"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(KeysInLayouts());
    // Escape drops "Oops" and puts back the layout stored before the click.
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("Short"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Oval"));
    // Tab ends the edit, so "Oval" is stored as layout 1 without Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(LivePreferences->TrackLayout.GetValue(1), QStringLiteral("Oval"));
    EXPECT_EQ(LivePreferences->TrackLayout.GetValue(2), QStringLiteral("Long Layout 3.7"));
    Form->close();
    TPreferences Saved;
    Saved.LoadFromDisk(1, false);
    EXPECT_EQ(Saved.TrackLayout.GetValue(1), QStringLiteral("Oval"));
    EXPECT_EQ(Saved.TrackLayout.GetValue(2), QStringLiteral("Long Layout 3.7"));
}

TEST_F(TrackRecordsFormTest, PictureOfTheWindow)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_TRACK_RECORDS_TEST");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    WriteFastestTimes(1, QStringLiteral("Summer series"));
    WriteFastestTimes(2, QStringLiteral("Winter series"));
    LivePreferences->SelectedTrackRecordsPBs = 2;
    for (int i = 1; i <= 2; ++i)
        LivePreferences->TrackLayout.SetValue(i, QStringLiteral("Layout %1").arg(i));
    Open();
    QTest::qWait(200);
    EXPECT_TRUE(TrackRecordsForm->grab().save(GrabFile));
}

// Update sums the meeting up for the records and works out the selected point scores' points
// on the way: their temporary files hold the meeting's point-score lines afterwards.
TEST_F(TrackRecordsFormTest, UpdateLeavesThePointScoreLinesOfTheMeeting)
{
    // Update gets its results through the global ResultsServices, which is set to the meeting
    // layer's services for this test.
    const TScopedSeam<TResultsServices> Services(ResultsServices, MeetingLayerResultsServices());
    const TKeptValue KeptTempFiles(TempFiles);
    // The point score lines are temporary files, so they go into this test's own data area.
    TempFiles = Path(QStringLiteral("Temporary Files"));
    QDir().mkpath(TempFiles);
    LivePreferences->MaximumCarsInRace = 4;
    RaceData->Name.SetValue(1, QStringLiteral("Stock"));
    RaceData->Group.SetValue(1, QLatin1Char('A'));
    RaceData->Method.SetValue(1, QChar(RACE_METHOD_FINALS));
    RaceData->NumberFinals.SetValue(1, 1);
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Fay"));
    RaceEntries->Name.SetValue(1, 2, QStringLiteral("Gus"));
    // Only Gus has a club, so the expected lines cover both a filled and an empty last field.
    RaceEntries->Club.SetValue(1, 2, QStringLiteral("Speedy"));
    // A heat and the final, Gus winning the final.
    int Stored = 0;
    // Round 1 is a heat; rounds above NumberOfHeatRounds are finals, so the second pass is the
    // first final.
    for (const int Round : {1, NumberOfHeatRounds + 1}) {
        TResizeRunRace Race;
        Race.Name = QStringLiteral("Stock");
        Race.Group = QLatin1Char('A');
        Race.RndNo = uint8_t(Round);
        Race.LegNo = uint16_t(Round > NumberOfHeatRounds ? 1 : 0);
        Race.Rtime = 5;
        Race.Time = QStringLiteral("14:05 03/06/2026");
        Race.FinalsStart = 1;
        Race.StMth = QChar(START_HEADS_UP);
        TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        const bool Final = Round > NumberOfHeatRounds;
        for (int Car = 1; Car <= 2; ++Car) {
            Cars.Name.SetValue(Car, Car == 1 ? QStringLiteral("Fay") : QStringLiteral("Gus"));
            // The two comparisons agree for Gus in the final and for Fay in the heat, which gives
            // each of them 9 laps there and the other driver 8. The heat and the final thus have
            // different winners.
            const int Laps = Final == (Car == 2) ? 9 : 8;
            for (int Lap = 1; Lap <= Laps; ++Lap)
                Cars.RaceTimes.SetValue(Car, Lap, Lap * 33000);
            // The mark goes into the place after the last lap, so 9 laps put it at 10.
            Cars.RaceTimes.SetValue(Car, Laps + 1, TIMES_END_MARK);
        }
        // Stored is raised here, before the overall table is filled below, so the file and the
        // table entry of a race share one number: 1 for the heat and 2 for the final.
        AdjustResultFile = RaceResultFileName(SaveDirectory, uint16_t(++Stored));
        QString FileName;
        ASSERT_TRUE(SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName));
        OverallRaces->RacePointer.SetValue(Stored, 1);
        OverallRaces->RoundNo.SetValue(Stored, Round);
        OverallRaces->RaceTime.SetValue(Stored, 5);
    }
    // Two races are stored, so 3 is the number after the last of them.
    OverallRaceNumber = 3;
    MeetingDataLoaded = true;
    LivePreferences->SelectedDriverPScore.SetValue(1, true);
    // A line of an earlier run, gone once the file is written again.
    WriteCrLfLines(MeetingPointScoreFileName(1), {QStringLiteral("Old,Nobody,1,")});
    WriteFastestTimes(1, QStringLiteral("One"));
    LivePreferences->SelectedTrackRecordsPBs = 1;
    TTrackRecordsForm* Form = Open();
    SelectTrackRecords(QStringLiteral("1:One"));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Update the "));
    Form->Command(QStringLiteral("Update"))->click();
    const QStringList Score = ReadTextFileLines(MeetingPointScoreFileName(1), TFileKind::PointScores);
    // The expected points are read from the settings, so the test doesn't depend on the values the
    // list starts with.
    const int First = LivePreferences->DPSPointsForFinals.GetValue(1, 1);
    const int Second = LivePreferences->DPSPointsForFinals.GetValue(1, 2);
    // A line holds class, driver, points and club. Gus comes first for winning the final, although
    // Fay won the heat, and Fay's line ends in a comma because no club was entered.
    EXPECT_EQ(Score, (QStringList{QStringLiteral("Stock,Gus,%1,Speedy").arg(First), QStringLiteral("Stock,Fay,%1,").arg(Second)}));
}

} // namespace
