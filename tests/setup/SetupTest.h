#pragma once
// A meeting in a temporary version data area for the meeting setup tests: the meeting layer's
// services in place, the folders of Settings.ini under the data area, and small helpers that lay
// out race rows and a running order and read the running order back as "row.round" pairs.

#include "meeting/MeetingRoutines.h"
#include "model/DataAreaTest.h"
#include "model/InstallationFolders.h"
#include "progression/SetupWindows.h"
#include "setup/DriversPage.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"
#include "support/ScopedMeetingRoutines.h"

#include <gtest/gtest.h>

#include "kit/tvStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <QToolBar>

class TSetupTest : public TDataAreaTest {
protected:
    // The meeting layer in place for the test, the recording bodies back after it.
    const TScopedMeetingRoutines MeetingRoutines;

    void SetUp() override
    {
        TDataAreaTest::SetUp();
        FOldFolders = {SaveResultsRoot, TempFiles, FileOutput, Practice};
        // The chooser hands back folders as the file system spells them.
        VersionDataArea = QFileInfo(VersionDataArea).canonicalFilePath();
        SaveResultsRoot = VersionDataArea + QStringLiteral("/Meeting Results");
        SaveDirectory = SaveResultsRoot + QStringLiteral("/Club Day");
        TempFiles = VersionDataArea + QStringLiteral("/Temporary Files");
        FileOutput = QStringLiteral("Reports");
        Practice = QStringLiteral("Practice Sessions");
        QDir().mkpath(TempFiles);
        // The changes counted towards the automatic save start from none in every test.
        FOldChangeCount = EntriesChangeCount;
        EntriesChangeCount = 0;
        // A drag (or the press a dialog suppresses) belongs to its own test.
        FOldDragState = DriverDragState;
        DriverDragState = 0;
    }

    void TearDown() override
    {
        SaveResultsRoot = FOldFolders[0];
        TempFiles = FOldFolders[1];
        FileOutput = FOldFolders[2];
        Practice = FOldFolders[3];
        EntriesChangeCount = FOldChangeCount;
        DriverDragState = FOldDragState;
        TDataAreaTest::TearDown();
    }

    // Race row Row: class, group letter, heats and finals.
    static void RaceRow(int Row, const QString& Name, QChar Group, int Heats, int Finals)
    {
        RaceData->Name.SetValue(Row, Name);
        RaceData->Group.SetValue(Row, Group);
        RaceData->NumberHeats.SetValue(Row, Heats);
        RaceData->NumberFinals.SetValue(Row, Finals);
    }

    // "row.round" of every entry up to the end of the running order.
    static QString OrderText()
    {
        QStringList Runs;
        for (int p = 1; OverallRaces->RacePointer.GetValue(p) != 0; ++p)
            Runs << QStringLiteral("%1.%2").arg(OverallRaces->RacePointer.GetValue(p)).arg(OverallRaces->RoundNo.GetValue(p));
        return Runs.join(QLatin1Char(' '));
    }

    // Lays out Order ("row.round" pairs: "1.1 3.1 ...") as the running order from position 1.
    static void SetOrderText(const QString& Order)
    {
        OverallRaces->Clear();
        int Position = 0;
        for (const QString& Run : Order.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            ++Position;
            OverallRaces->RacePointer.SetValue(Position, Run.section(QLatin1Char('.'), 0, 0).toInt());
            OverallRaces->RoundNo.SetValue(Position, Run.section(QLatin1Char('.'), 1, 1).toInt());
        }
    }

    // What the command guard sees while the setup screen shows the selected race row and slot.
    static TSetupWindowsState SetupScreenShownState()
    {
        TSetupWindowsState State;
        State.SetupMeetingsOpen = true;
        State.SelectedRaceRow = ScreenRaceNumber;
        State.SelectedSlot = ScreenDriverNumber;
        return State;
    }

    // The setup screen opened on the meeting (not the drivers-only form).
    static TSetupMeetingsForm* Open()
    {
        ShowMeetingsScreen(false, false);
        return SetupMeetingsForm.data();
    }

    // The setup screen's control named Name; null, and a failure, when the screen is not open or
    // has none.
    template <class T>
    static T* Control(const char* Name)
    {
        T* Found = SetupMeetingsForm ? SetupMeetingsForm->findChild<T*>(QString::fromLatin1(Name)) : nullptr;
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }

    // A click on the button of the screen's tool bar that stands for the command Name.
    static void PressToolButton(const char* Name)
    {
        auto* Bar = Control<QToolBar>("SetupMeetingsToolBar");
        ASSERT_NE(Bar, nullptr);
        QWidget* Button = Bar->widgetForAction(Control<QAction>(Name));
        ASSERT_NE(Button, nullptr) << Name;
        QTest::mouseClick(Button, Qt::LeftButton);
    }

    // A right click on cell Col, Row of Grid, as the mouse gives it; the menu it popped up.
    static QMenu* RightClickMenu(TtvStringGrid* Grid, int Col, int Row, const char* MenuName)
    {
        const QPoint Pos = Grid->viewport()->mapFrom(Grid, Grid->CellRect(Col, Row).center());
        QContextMenuEvent RightClick(QContextMenuEvent::Mouse, Pos, Grid->viewport()->mapToGlobal(Pos));
        QApplication::sendEvent(Grid->viewport(), &RightClick);
        auto* Menu = Control<QMenu>(MenuName);
        EXPECT_TRUE(Menu && Menu->isVisible()) << MenuName;
        return Menu;
    }

    static QStringList MenuCaptions(const QMenu* Menu)
    {
        QStringList Captions;
        for (const QAction* Item : Menu->actions())
            Captions << Item->text();
        return Captions;
    }

private:
    QStringList FOldFolders;
    int FOldChangeCount = 0;
    uint16_t FOldDragState = 0;
};
