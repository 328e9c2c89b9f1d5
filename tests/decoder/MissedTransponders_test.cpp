// Transponders the quick test could not match: listed, looked up in the driver database, warned
// of, and given to drivers of the next race, which writes the entries file.
#include "TransponderTestFixture.h"
#include "support/GridPixels.h"

#include "decoder/MissedTransponderDialog.h"
#include "decoder/MissedTransponders.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvStringGrid.h"
#include "meeting/MeetingEntries.h"
#include "model/DatabaseTables.h"
#include "model/EntriesFile.h"
#include "race/RaceStart.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class MissedTranspondersTest : public TTransponderTestFixture {
protected:
    static constexpr int32_t Unknown = 9999999, Zoe = 8888888;

    void SetUp() override
    {
        TTransponderTestFixture::SetUp();
        // The database knows Zoe Quinn of the touring cars, and Carl Dunn by another number.
        TResizeDatabase& Db = *DriverDatabase;
        Db.DriverData.Name.SetValue(1, QStringLiteral("Zoe Quinn"));
        Db.DriverData.Name.SetValue(2, QStringLiteral("Carl Dunn"));
        Db.RaceClass.Name.SetValue(1, QStringLiteral("Touring"));
        Db.RaceClass.Name.SetValue(2, QStringLiteral("Buggy"));
        Db.DriverSubRecords.DrsPtr.SetValue(1, 1);
        Db.DriverSubRecords.ClassPtr.SetValue(1, 1);
        Db.DriverSubRecords.AMBrc.SetValue(1, Zoe);
        Db.DriverSubRecords.DrsPtr.SetValue(2, 2);
        Db.DriverSubRecords.ClassPtr.SetValue(2, 2);
        Db.DriverSubRecords.AMBrc.SetValue(2, 2323232);
        DatabaseLoaded = true;
    }

    // The quick test open over the fake decoder, with the given numbers read.
    TTransponderTestSession& OpenWith(const QList<int32_t>& Numbers)
    {
        ConnectDecoder();
        TTransponderTestSession& Session = Open(u'Q');
        Speech->ClearRecord();
        if (!Numbers.isEmpty())
            SendPassings(Numbers);
        CheckAll();
        return Session;
    }
    static QString EntriesFile() { return EntriesFileName(SaveDirectory); }
};

TEST_F(MissedTranspondersTest, EachMissedNumberIsListedOnceAndWarnedOfAtEveryReading)
{
    TTransponderTestSession& Session = OpenWith({Unknown, Unknown, Zoe, Unknown, Unknown, Unknown});
    EXPECT_EQ(Session.MissedList, QStringList({"9999999", "8888888"}));
    ASSERT_EQ(Session.MissedGrid.size(), 4);
    EXPECT_EQ(Session.MissedGrid[0], QStringList({"Tran #", "Driver Name", "Race"}));
    EXPECT_EQ(Session.MissedGrid[1], QStringList({"9999999", "", ""}));
    EXPECT_EQ(Session.MissedGrid[2], QStringList({"8888888", "Zoe Quinn", "Touring"}));
    EXPECT_EQ(Session.MissedGrid[3], QStringList({"", "", ""}));
    EXPECT_EQ(SpokenCount(QStringLiteral("Incorrect transponder,9 9 9 9 9 9 9  0")), 5);
    EXPECT_EQ(SpokenCount(QStringLiteral("matched to  Zoe Quinn")), 1);
    EXPECT_EQ(Column(Session, 2), QStringList(3, NotCheckedText));   // nobody ticked off

    // Silent warnings still list.
    P().CallWarnInvalidInQuickTest = false;
    Speech->ClearRecord();
    SendPassings({7000001});
    CheckAll();
    EXPECT_EQ(Session.MissedList.size(), 3);
    EXPECT_TRUE(Spoken().isEmpty());

    // Cleared: the next one goes under the headings again.
    ClearMissedClick();
    EXPECT_TRUE(Session.MissedList.isEmpty());
    EXPECT_EQ(Session.MissedGrid.size(), 2);
    SendPassings({7000002});
    CheckAll();
    EXPECT_EQ(Session.MissedGrid[1][0], QStringLiteral("7000002"));
    EXPECT_EQ(Session.MissedGrid.size(), 3);
}

// The missed grid on the screen: each number read shows in its row at once, and after "Clear
// Missed" the next one shows in row 1 under the headings.
TEST_F(MissedTranspondersTest, TheMissedGridShowsEachNumberOnTheScreenAsItIsRead)
{
    OpenWith({7654321});
    ASSERT_TRUE(TransponderForm);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(TransponderForm));
    TtvStringGrid* Grid = TransponderForm->MissedStringGrid;
    EXPECT_TRUE(CellShowsInk(Grid, 0, 1));
    for (const int32_t Number : {7000003, 7000004, 7000005}) {
        SendPassings({Number});
        CheckAll();
        EXPECT_EQ(UnpaintedGridCells(Grid), QStringList()) << Number;
    }
    EXPECT_EQ(Grid->Cells(0, 4), QStringLiteral("7000005"));
    EXPECT_TRUE(CellShowsInk(Grid, 0, 4));

    QTest::mouseClick(TransponderForm->findChild<QPushButton*>(QStringLiteral("ClearMissedButton")), Qt::LeftButton);
    SettleGrid();
    SendPassings({7654321});
    CheckAll();
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("7654321"));
    EXPECT_TRUE(CellShowsInk(Grid, 0, 1));
    EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
}

// Drivers in slots 1, 3 and 4, the one in slot 3 seen: the dialog brackets him, not the driver
// whose checklist row has the number 3.
TEST_F(MissedTranspondersTest, TheDialogMarksTheDriversSeenBySlot)
{
    RaceEntries->Name.SetValue(1, 2, QString());
    RaceEntries->AMBrc.SetValue(1, 2, 0);
    RaceEntries->Name.SetValue(1, 4, QStringLiteral("Ivy Jones"));
    RaceEntries->AMBrc.SetValue(1, 4, 5555555);
    OpenWith({Eve, Unknown});
    QStringList Offered;
    QString Caption, Text;
    int Driver = 1;
    TScopedSeam Chooser(AllocationChooser, TAllocationChooser([&](const QString& C, const QString& T, const QStringList& Missed,
                                                                  const QStringList& Drivers, int& MissedIndex, int& DriverIndex) {
                            Caption = C;
                            Text = T;
                            Offered = Drivers;
                            EXPECT_EQ(Missed, QStringList({"9999999"}));
                            MissedIndex = 0;
                            DriverIndex = Driver;
                            return true;
                        }));
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("9999999 - allocate this number?"));
    AllocateMissingClick();
    EXPECT_EQ(Caption, QStringLiteral("Race: Allocate Missed Transponders"));
    EXPECT_TRUE(Text.contains(QStringLiteral("Note: \"Driver has already registered\" are shown (.....)")));
    EXPECT_EQ(Offered, QStringList({"Driver: Alice Brown", "(Driver: Eve Ford)", "Driver: Ivy Jones"}));
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 3), Eve);   // No: nothing given
    EXPECT_FALSE(QFile::exists(EntriesFile()));

    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("9999999 - allocate this number?"));
    AllocateMissingClick();
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 3), Unknown);
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Allocating Transponder: driver existing value overwritten")));
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Driver: Eve Ford allocated in next race with 9999999")));
    EXPECT_TRUE(QFile::exists(EntriesFile()));

    // A driver not seen yet needs no question.
    Driver = 2;
    const qsizetype Asked = Dialogs.Requests().size();
    AllocateMissingClick();
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 4), Unknown);
    EXPECT_EQ(Dialogs.Requests().size(), Asked);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(" | ").toStdString();
}

TEST_F(MissedTranspondersTest, APureRC4NumberKeepsItsCarIdInTheEntriesFile)
{
    P().RaceInputMethod = u'4';
    AllocateTransponderToDriver(1, 2, QStringLiteral("7654321-2"));
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Driver: Carl Dunn allocated in next race with 7654321-2")));
    RaceEntries->AMBrc.SetValue(1, 2, 0);
    RaceEntries->AMBrcCarId.SetValue(1, 2, 0);
    ASSERT_TRUE(LoadEntries(true, SaveDirectory));
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 2), 7654321);
    EXPECT_EQ(RaceEntries->AMBrcCarId.GetValue(1, 2), 2);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), QStringLiteral("Carl Dunn"));
}

// A row names a driver: a click on it gives him the number when he is in the next race.
TEST_F(MissedTranspondersTest, ARowGoesToTheDriverItNamesInTheNextRace)
{
    TTransponderTestSession& Session = OpenWith({Zoe, 2323232});
    ASSERT_EQ(Session.MissedGrid.size(), 4);
    EXPECT_EQ(Session.MissedGrid[2][1], QStringLiteral("Carl Dunn"));

    MissedStringGridCellEditor(1);
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Driver: Zoe Quinn not found in next race, allocate not done")));
    MissedStringGridCellEditor(3);   // the empty row
    EXPECT_FALSE(QFile::exists(EntriesFile()));

    // The window's grid: a click on the row.
    ASSERT_TRUE(TransponderForm);
    bool CanSelect = true;
    TransponderForm->MissedStringGrid->OnSelectCell(TransponderForm->MissedStringGrid, 0, 2, CanSelect);
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 2), 2323232);
    EXPECT_TRUE(QFile::exists(EntriesFile()));
}

// At the race start the missed transponders whose drivers are known go to them when the settings
// ask for it, and the quick test closes to let the race start.
TEST_F(MissedTranspondersTest, TheRaceStartGivesKnownMissedTransponders)
{
    ConnectDecoder();
    for (const bool Allocate : {false, true}) {
        SCOPED_TRACE(Allocate ? "allocated" : "not asked for");
        P().TransponderAutoAllocateInvalid = Allocate;
        RaceEntries->AMBrc.SetValue(1, 2, Carl);
        MainWindow.Messages.clear();
        Open(u'Q');
        SendPassings({Unknown, 2323232});
        CheckAll();
        CheckStartRace(false, 0);
        EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 2), Allocate ? 2323232 : Carl);
        EXPECT_EQ(TransponderTestState, TRANSPONDER_TEST_CLOSING_FOR_START);
        TestTransponderCheck();
        EXPECT_EQ(OpenTransponderTest(), nullptr);
        QCoreApplication::sendPostedEvents(&MainWindow);
        EXPECT_EQ(Messages(WM_START_RACE), 1);
    }
}

// The real dialog: a transponder and a driver chosen and OK pressed.
TEST_F(MissedTranspondersTest, TheAllocationDialogGivesTheChosenPair)
{
    OpenWith({Unknown, 7000001});
    bool Drawn = false;
    std::function<void()> Drive = [&] {
        QListWidget* Missed = AllocationMissedList();
        QListWidget* Drivers = AllocationDriversList();
        if (!Missed || !Drivers || !Missed->isVisible()) {
            QTimer::singleShot(10, Drive);
            return;
        }
        Drawn = true;
        EXPECT_EQ(Missed->count(), 2);
        EXPECT_EQ(Drivers->count(), 3);
        EXPECT_EQ(Missed->height(), Drivers->height());
        Missed->setCurrentRow(1);
        Drivers->setCurrentRow(0);
        auto* Dialog = qobject_cast<TCustomDialogForm*>(Missed->window());
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), AllocateCaption);
        const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
        if (!Folder.isEmpty())
            Dialog->grab().save(QDir(Folder).filePath(QStringLiteral("allocate-dialog.png")));
        Dialog->OKButton->click();
    };
    QTimer::singleShot(0, Drive);
    AllocateMissingClick();
    EXPECT_TRUE(Drawn);
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 1), 7000001);
}
