#include "setup/MeetingsScreen.h"

#include "decoder/TransponderTest.h"
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDatabaseComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "kit/tvCommon.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvSplitter.h"
#include "kit/tvWindowUtilities.h"
#include "meeting/MeetingEntries.h"
#include "model/EntriesFile.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "progression/SetupWindows.h"
#include "progression/WhatRaceForm.h"
#include "race/MultipleMonitors.h"
#include "support/TestSupport.h"
#include "setup/MeetingFolder.h"
#include "setup/DriverSlots.h"
#include "setup/FrequencyListForm.h"
#include "setup/TurnDialFrequency.h"
#include "setup/DriversPage.h"
#include "setup/OnlineEntriesForm.h"
#include "setup/RunningOrder.h"
#include "model/InstallationFolders.h"
#include "setup/MeetingTemplates.h"
#include "setup/RunningOrderPage.h"
#include "setup/TestMeeting.h"

#include "SetupTest.h"
#include "../kit/MeasuredContrast.h"

#include <QSize>
#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QScrollArea>
#include <QScreen>
#include <QSet>
#include <QSplitterHandle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

void GrabSetupScreen(const char* Variable);

class MeetingsScreenTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        LivePreferences->MaximumCarsInRace = 4;
        // The once-a-run offer of the group-finals setting has its own test.
        GroupFinalsSettingOffered = true;
        SetupPageIndex = SetupRaceDataPage;
        ScreenRaceNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
    }

    void TearDown() override
    {
        delete SetupMeetingsForm.data();
        delete DriverOnlyForm.data();
        RaceRunningState = RUNNING_NOTHING;
        TSetupTest::TearDown();
    }

    // Stock A and B, then Buggy, with two heats and one final each and drivers; the heats of
    // round 1, then those of round 2, then the finals (B before A, as the lower final runs
    // first); the first race is next.
    static void SmallMeeting()
    {
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
        RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 2, 1);
        RaceRow(3, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 1);
        const char* Names[3][2] = {{"Ann Baker", "Bob Carter"}, {"Cy Dunn", "Di Evans"}, {"Ed Fox", "Flo Gray"}};
        for (int Row = 1; Row <= 3; ++Row) {
            RaceData->DefaultHeatTime.SetValue(Row, 5);
            for (int Slot = 1; Slot <= 2; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, QString::fromLatin1(Names[Row - 1][Slot - 1]));
        }
        SetOrderText(Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
        MeetingDescription = QStringLiteral("Club Day");
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
    }

    // A running order as "row.round" pairs, F standing for the round of the first final leg.
    static QString Order(const char* Text)
    {
        return QString::fromLatin1(Text).replace(QLatin1Char('F'), QString::number(NumberOfHeatRounds + 1));
    }

    // The meeting in memory written as the entries file of Folder.
    static void SaveMeetingTo(const QString& Folder)
    {
        QDir().mkpath(Folder);
        ASSERT_TRUE(SaveEntries(false, Folder));
    }

    // The command guard asks which race row the screen has selected.
    void TellTheGuardTheSelectedRow()
    {
        GuardWindows.emplace(SetupWindowsRoutine, [] {
            TSetupWindowsState State;
            State.SetupMeetingsOpen = true;
            State.SelectedRaceRow = ScreenRaceNumber;
            return State;
        });
    }
    std::optional<TScopedSeam<TSetupWindowsRoutine>> GuardWindows;

    // Types Value into a bound edit of the screen and leaves it.
    void Type(const char* Name, const QString& Value)
    {
        auto* Edit = Control<TtvEdit>(Name);
        Edit->setText(Value);
        Edit->Close();
    }

    // Answers the folder chooser once it shows: Folder selected (empty: as it opens), then OK or
    // Cancel.
    void AnswerChooser(const QString& Folder, bool Ok = true)
    {
        QTimer::singleShot(0, [Folder, Ok] {
            ASSERT_TRUE(WhatDirectoryForm);
            if (!Folder.isEmpty()) {
                ASSERT_TRUE(WhatDirectoryForm->DirectoryOutline->SetDirectory(Folder));
            }
            QTest::mouseClick(Ok ? WhatDirectoryForm->OKButton : WhatDirectoryForm->CancelButton, Qt::LeftButton);
        });
    }

    // Runs Command; true when it showed the folder chooser (which is then cancelled).
    static bool ChooserShownBy(const std::function<void()>& Command)
    {
        bool Shown = false;
        QTimer::singleShot(0, [&Shown] {
            if (WhatDirectoryForm && WhatDirectoryForm->isVisible()) {
                Shown = true;
                QTest::mouseClick(WhatDirectoryForm->CancelButton, Qt::LeftButton);
            }
        });
        Command();
        QCoreApplication::processEvents();
        return Shown;
    }

    static void FinishClosing() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The windows' layout file in the data area for a scope, as at a user's: what a window keeps
    // there (splitters, the lists of history boxes) comes back when it opens again.
    struct TLayoutFileInArea {
        TLayoutFileInArea() : Found(GetIniFileName()) { SetIniFileName(VersionDataArea + QStringLiteral("/Components01.dat")); }
        ~TLayoutFileInArea() { SetIniFileName(Found); }
        TLayoutFileInArea(const TLayoutFileInArea&) = delete;
        TLayoutFileInArea& operator=(const TLayoutFileInArea&) = delete;
        const QString Found;
    };

    QStringList GridRow(const char* Grid, int Row) const { return Control<TtvStringGrid>(Grid)->Rows(Row); }

    // The screen on SmallMeeting at its race data page, sized as on a laptop and active; null
    // (with a failure) when it did not become active.
    static TSetupMeetingsForm* OpenSmallMeetingActive()
    {
        SmallMeeting();
        TSetupMeetingsForm* Form = Open();
        if (Form == nullptr)
            return nullptr;
        Form->resize(1300, 760);
        Form->SelectPage(SetupRaceDataPage);
        QApplication::setActiveWindow(Form);
        const bool Active = QTest::qWaitForWindowActive(Form);
        EXPECT_TRUE(Active);
        return Active ? Form : nullptr;
    }
};

TEST_F(MeetingsScreenTest, WithoutAMeetingOnlyTheNoMeetingPanelsShow)
{
    MeetingDataLoaded = false;
    EXPECT_FALSE(ShowMeetingsScreen(false, false));
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_TRUE(SetupMeetingsForm->isVisible());
    EXPECT_TRUE(Control<QLabel>("NoSetupPanel")->isVisible());
    EXPECT_TRUE(Control<QLabel>("NoMeetingLoadedWarningLabel")->isVisible());
    // The panel names the tool buttons as they are captioned.
    const QString Advice = Control<QLabel>("NoSetupPanel")->text();
    for (const char* Button : {"LoadMeetingToolButton", "NewMeetingToolButton"}) {
        const QAction* Action = SetupMeetingsForm->findChild<QAction*>(QString::fromLatin1(Button));
        ASSERT_NE(Action, nullptr) << Button;
        EXPECT_TRUE(Advice.contains(QLatin1Char('"') + Action->text() + QLatin1Char('"'))) << Advice.toStdString();
    }
    auto* Pages = Control<QTabWidget>("MeetingPageControl");
    EXPECT_FALSE(Pages->isEnabled());
    EXPECT_FALSE(Pages->isTabVisible(SetupRaceDataPage));
    EXPECT_EQ(Pages->currentIndex(), SetupRaceDataPage);

    // Save tells there is nothing to save; OK and the close box do nothing.
    SetupMeetingsForm->SaveButtonClick();
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(Dialogs.Requests().last().Text, "No meeting has been setup.\r\nUse \"New\" or \"Load\" to setup a meeting");
    SetupMeetingsForm->close();
    FinishClosing();
    EXPECT_TRUE(SetupMeetingsForm);
}

TEST_F(MeetingsScreenTest, OpeningAgainPreparesTheOpenScreen)
{
    SmallMeeting();
    TSetupMeetingsForm* First = Open();
    ASSERT_NE(First, nullptr);
    SetupClosingByOk = true;
    RaceRow(4, QStringLiteral("Truck"), QLatin1Char(' '), 1, 0);
    EXPECT_EQ(Open(), First);
    EXPECT_FALSE(SetupClosingByOk);
    EXPECT_EQ(GridRow("SetupMeetingRaceList", 4).value(0), "Truck");
    EXPECT_FALSE(First->GetFormHasChanged());
}

TEST_F(MeetingsScreenTest, TheScreenShowsASmallMeeting)
{
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(Control<QLabel>("NoSetupPanel")->isVisible());
    EXPECT_EQ(Control<QLabel>("DirectoryLabel")->text(), QStringLiteral(" in ") + SaveDirectory);
    const TPreferences& P = *LivePreferences;
    EXPECT_EQ(GridRow("SetupMeetingRaceList", 0),
              QStringList({"Race", "Durn", P.DescriptionMeetingHeat + "s", P.DescriptionMeetingFinal + "s", "#Drs"}));
    EXPECT_EQ(GridRow("SetupMeetingRaceList", 1).value(0), "Stock A");
    EXPECT_EQ(GridRow("SetupMeetingRaceList", 3), QStringList({"Buggy", "5", "2", "1", "2"}));
    EXPECT_EQ(GridRow("MeetingOrderStringGrid", 0), QStringList({"Race & Group", "Round", "Dur'n", "Start"}));
    // Each of the drivers page's buttons says which way it goes.
    QStringList Captions;
    for (const char* Name : {"NextDriverToolButton", "PrevDriverToolButton", "NextRaceDriversToolButton",
                             "PrevRaceDriversToolButton", "NextEntryToolButton"})
        Captions << Control<QPushButton>(Name)->text();
    EXPECT_EQ(Captions.removeDuplicates(), 0) << Captions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(GridRow("MeetingOrderStringGrid", 4).mid(0, 2), QStringList({"Stock A", P.DescriptionMeetingHeat + ":2"}));
    auto* Pages = Control<QTabWidget>("MeetingPageControl");
    EXPECT_EQ(Pages->tabText(SetupDriversPage), P.DescriptionDriver + "s Setup");
    EXPECT_EQ(Pages->tabText(SetupRunningOrderPage), P.DescriptionMeeting + " Setup");
    EXPECT_EQ(Control<TtvEdit>("NumHeatsEdit")->text(), "2");
    EXPECT_EQ(Control<QLabel>("NumHeatsEditLabel")->text(), "Number of " + P.DescriptionMeetingHeat + "s");
    // The meeting folder and its practice sessions folder are made.
    EXPECT_TRUE(QFileInfo(JoinPath(SaveDirectory, Practice)).isDir());

    const QImage Picture = SetupMeetingsForm->grab().toImage();
    EXPECT_FALSE(Picture.isNull());
    if (const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS"); !Folder.isEmpty())
        Picture.save(JoinPath(Folder, QStringLiteral("MeetingsScreen.png")));
}

TEST_F(MeetingsScreenTest, TheNumberCommandsFollowTheViewOptionsOnOpening)
{
    SmallMeeting();
    LivePreferences->DescriptionID1 = QStringLiteral("MbrNo");
    LivePreferences->DescriptionID3 = QStringLiteral("Ranking");
    struct TCase {
        bool ID1;
        bool ID3;
    };
    // Opening again prepares the open screen with the settings of the time.
    for (const TCase Case : {TCase{false, false}, TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
        LivePreferences->OptionsID1 = Case.ID1;
        LivePreferences->OptionsID3 = Case.ID3;
        ASSERT_NE(Open(), nullptr);
        const auto Shown = [](const char* Name) { return Control<QAction>(Name)->isVisible(); };
        EXPECT_EQ(Shown("SortByID1Menu"), Case.ID1) << Case.ID1 << Case.ID3;
        EXPECT_EQ(Shown("SortByID1MenuDrop"), Case.ID1) << Case.ID1 << Case.ID3;
        EXPECT_EQ(Shown("FollowingID"), Case.ID1) << Case.ID1 << Case.ID3;
        EXPECT_EQ(Shown("SortByID3"), Case.ID3) << Case.ID1 << Case.ID3;
        EXPECT_EQ(Shown("SortByID3Drop"), Case.ID3) << Case.ID1 << Case.ID3;
        EXPECT_TRUE(Shown("SortDriversBySkill"));
    }
    EXPECT_EQ(Control<QAction>("SortByID1Menu")->text(), QStringLiteral("Sort - by MbrNo"));
    EXPECT_EQ(Control<QAction>("SortByID3")->text(), QStringLiteral("Sort - by Ranking"));
    // The Sort button's drop-down lists what its menu shows.
    const auto DropItems = [] {
        QStringList Items;
        for (QAction* Item : Control<QMenu>("SortPopupMenu")->actions())
            if (Item->isVisible())
                Items << Item->text();
        return Items;
    };
    EXPECT_TRUE(DropItems().contains(QStringLiteral("by ID#1")));
    LivePreferences->OptionsID1 = false;
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(DropItems().contains(QStringLiteral("by ID#1")));
    EXPECT_TRUE(DropItems().contains(QStringLiteral("by ID#3")));
}

// The Frequencies menu works the drivers page's own frequency panel: its display command turns the
// mode the panel's button shows, its list command opens the list of the used frequencies. Both
// handlers are plain (not virtual) members of the panel, the kind an instrumented build once ran
// on a stale object.
TEST_F(MeetingsScreenTest, TheFrequenciesMenuWorksTheDriversPagesPanel)
{
    SmallMeeting();
    const TKeptValue Frequencies(LivePreferences->OptionsFrequencies);
    LivePreferences->OptionsFrequencies = true;
    const TKeptValue Mode(FrequencyDisplayMode);
    ASSERT_NE(Open(), nullptr);
    auto* ViewButton = Control<QPushButton>("ViewFreqToolButton");
    QStringList Captions{ViewButton->text()};
    int Expected = FrequencyDisplayMode;
    for (int Turn = 1; Turn <= 3; ++Turn) {
        Control<QAction>("ToggleFrequencyDisplayMenu")->trigger();
        Expected = Expected >= 3 ? 1 : Expected + 1;
        EXPECT_EQ(FrequencyDisplayMode, Expected) << "turn " << Turn;
        Captions << ViewButton->text();
    }
    EXPECT_EQ(Captions.first(), Captions.last()) << "three turns come back to the first mode";
    EXPECT_EQ(QSet<QString>(Captions.begin(), Captions.end()).size(), 3) << Captions.join(QLatin1Char('|')).toStdString();

    Control<QAction>("ListAllUsedFrequenciesMenu")->trigger();
    QPointer<TDisplayAllFreqsForm> List = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)];
    ASSERT_FALSE(List.isNull());
    EXPECT_TRUE(List->isVisible());
    delete List.data();
}

TEST_F(MeetingsScreenTest, ARunningRaceLocksItsClassAndWhatRestructuresTheMeeting)
{
    struct TCase {
        TRaceRunningState State;
        bool Restricting;
    };
    const TCase Cases[] = {{RUNNING_NOTHING, false},         {RUNNING_RACE, true},
                           {RUNNING_RACE_FINISHED, true},    {RUNNING_OPEN_PRACTICE, false},
                           {RUNNING_CONTROLLED_PRACTICE, false}, {RUNNING_RESULTS_CLOSED, true}};
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    QAction* NewMeeting = Control<QAction>("NewMeetingToolButton");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(int(Case.State));
        RaceRunningState = Case.State;
        // Stock A runs; Stock B is of its class, Buggy is not.
        SetupMeetingsForm->FocusRaceRow(2);
        EXPECT_EQ(Control<TtvEdit>("RaceNameEdit")->isEnabled(), !Case.Restricting);
        EXPECT_EQ(Control<TtvEdit>("GroupEdit")->isEnabled(), !Case.Restricting);
        EXPECT_EQ(Control<TtvEdit>("NumHeatsEdit")->isEnabled(), !Case.Restricting);
        SetupMeetingsForm->FocusRaceRow(3);
        EXPECT_TRUE(Control<TtvEdit>("RaceNameEdit")->isEnabled());
        EXPECT_TRUE(Control<TtvEdit>("GroupEdit")->isEnabled());
        EXPECT_EQ(Control<TtvEdit>("NumHeatsEdit")->isEnabled(), !Case.Restricting);
        EXPECT_EQ(Control<TtvEdit>("NumFinalsEdit")->isEnabled(), !Case.Restricting);
        EXPECT_EQ(Control<QPushButton>("NewGroupButton")->isEnabled(), !Case.Restricting);
        EXPECT_EQ(NewMeeting->isEnabled(), !Case.Restricting);
        EXPECT_EQ(RaceRowDragAllowed, !Case.Restricting);
    }
    // Asked to assume a race, the screen restricts whatever the state says.
    RaceRunningState = RUNNING_NOTHING;
    SetupMeetingsForm->FocusRaceRow(1);
    SetupMeetingsForm->SetupRaceDataIfRaceRunning(true);
    EXPECT_FALSE(Control<TtvEdit>("RaceNameEdit")->isEnabled());
}

// "Import" and "Reimport" change the entries that the database window may be updating from: while
// it is open the command guard refuses them and no import window opens.
TEST_F(MeetingsScreenTest, ImportAndReimportWaitForTheDatabaseWindowToClose)
{
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    GuardWindows.emplace(SetupWindowsRoutine, [] {
        TSetupWindowsState State;
        State.SetupMeetingsOpen = true;
        State.DatabaseOpen = true;
        State.SelectedRaceRow = ScreenRaceNumber;
        return State;
    });
    const QString Refusal = QStringLiteral("This command cannot be used if the Database is open");
    for (const char* Command : {"ImportToolButton", "ReimportToolButton", "ImportEntryData"}) {
        SCOPED_TRACE(Command);
        bool Opened = false;
        // Were a window to open, it is closed at once so that the test goes on to say so.
        QTimer Watch;
        QObject::connect(&Watch, &QTimer::timeout, [&Opened] {
            if (OnlineEntriesForm) {
                Opened = true;
                OnlineEntriesForm->close();
            }
        });
        Watch.start(0);
        const int Refused = int(Dialogs.Texts().count(Refusal));
        Control<QAction>(Command)->trigger();
        Watch.stop();
        EXPECT_EQ(Dialogs.Texts().count(Refusal), Refused + 1);
        EXPECT_FALSE(Opened);
        EXPECT_FALSE(OnlineEntriesForm);
    }
}

// The races grid and the drivers grid as they are drawn in the program's colours: the selected
// line stands out in the highlight colours, and every text reads on its background (the class
// names and the flags in the first column, which the grid would draw as a heading in the frame's
// colours, the headings, the clash marking).
TEST_F(MeetingsScreenTest, TheGridsShowTheSelectedLineAndEveryTextReads)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    const QPalette Saved = QApplication::palette();
    QApplication::setPalette(ProgramPalette(Saved));
    struct TRestorePalette {
        QPalette Kept;
        ~TRestorePalette() { QApplication::setPalette(Kept); }
    } Restore{Saved};

    SmallMeeting();
    // Neither has paid: the selected line shows whole all the same, the other line marks its
    // unpaid name red on white.
    for (int Slot = 1; Slot <= 2; ++Slot)
        ASSERT_TRUE(EntryUnpaid(1, Slot));
    LivePreferences->CarFlag.SetValue(1, QStringLiteral("Red"));
    LivePreferences->CarFlag.SetValue(2, QStringLiteral("Blue"));
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1300, 740);
    SetupMeetingsForm->show();
    struct TCell {
        const char* What;
        int Col;
        int Row;
        bool Selected;
    };
    const auto Check = [](TtvStringGrid* Grid, const QList<TCell>& Cells) {
        const QImage Picture = Grid->grab().toImage();
        for (const TCell& Cell : Cells) {
            SCOPED_TRACE(Cell.What);
            const TMeasuredColours Drawn = MeasuredColours(Picture, Grid->CellRect(Cell.Col, Cell.Row).adjusted(1, 1, -1, -1));
            EXPECT_GE(Drawn.Contrast, ReadableContrast)
                << Drawn.Text.name().toStdString() << " on " << Drawn.Background.name().toStdString();
            if (Cell.Row >= 1) {
                EXPECT_EQ(Drawn.Background == ProgramColour::Highlight, Cell.Selected) << Drawn.Background.name().toStdString();
            }
        }
    };
    SetupMeetingsForm->FocusRaceRow(2);
    auto* Races = Control<TtvStringGrid>("SetupMeetingRaceList");
    QTest::mouseClick(Races->viewport(), Qt::LeftButton, {}, Races->viewport()->mapFrom(Races, Races->CellRect(1, 3).center()));
    ASSERT_EQ(ScreenRaceNumber, 3);
    Check(Races, {{"heading", 0, 0, false},
                  {"class of another row", 0, 1, false},
                  {"duration of another row", 1, 1, false},
                  {"class of the focused row", 0, 3, true},
                  {"heats of the focused row", 2, 3, true}});

    SetupMeetingsForm->SelectPage(SetupDriversPage);
    ScreenRaceNumber = 1;
    SetupMeetingsForm->RefreshMeetingScreen(false);
    auto* Drivers = Control<TtvStringGrid>("MeetingDriversStringGrid");
    QTest::mouseClick(Drivers->viewport(), Qt::LeftButton, {}, Drivers->viewport()->mapFrom(Drivers, Drivers->CellRect(1, 2).center()));
    ASSERT_EQ(ScreenDriverNumber, 2);
    Check(Drivers, {{"heading", 1, 0, false},
                    {"flag of another driver", 0, 1, false},
                    {"flag of the selected driver", 0, 2, true},
                    {"unpaid name of the selected driver", 1, 2, true}});
    const TMeasuredColours Unpaid =
        MeasuredColours(Drivers->grab().toImage(), Drivers->CellRect(1, 1).adjusted(1, 1, -1, -1));
    EXPECT_EQ(Unpaid.Background, QColor(Qt::white));
    EXPECT_EQ(Unpaid.Text, ProgramColour::AlertText);
    // The focus in the Name box (or anywhere else) leaves the whole line shown.
    auto* Name = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    QTest::mouseClick(Name->lineEdit(), Qt::LeftButton);
    Check(Drivers, {{"flag of the selected driver, focus in the Name box", 0, 2, true},
                    {"name of the selected driver, focus in the Name box", 1, 2, true}});
    // A clash is marked white on red in the flag column, selected or not.
    DriverClashFlags.SetValue(2, true);
    const TMeasuredColours Clash =
        MeasuredColours(Drivers->grab().toImage(), Drivers->CellRect(0, 2).adjusted(1, 1, -1, -1));
    EXPECT_EQ(Clash.Background, ProgramColour::AlertText);
    EXPECT_GE(Clash.Contrast, ReadableContrast);
    DriverClashFlags.SetValue(2, false);
}

// The operator renames the class of the row the click chose: a click on any column of a line,
// the class name too, selects that race row.
TEST_F(MeetingsScreenTest, AClickAnywhereOnARaceRowSelectsIt)
{
    // The screen is as wide as the program is used on: on the test program's own narrow screen the
    // window, once framed, is brought inside it, and the last columns go out of sight.
    const QSize UsualScreen(1366, 768);
    if (!ScreenSizeInUse(UsualScreen)) {
        QByteArray Output;
        EXPECT_TRUE(RunTestsOnScreen(QStringLiteral("MeetingsScreenTest.AClickAnywhereOnARaceRowSelectsIt"), UsualScreen,
                                     Output))
            << Output.toStdString();
        return;
    }
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1300, 740);
    SetupMeetingsForm->show();
    auto* Races = Control<TtvStringGrid>("SetupMeetingRaceList");
    auto* Name = Control<TtvEdit>("RaceNameEdit");
    const auto Click = [Races](QPoint At) {
        QWidget* Under = Races->childAt(At);
        ASSERT_NE(Under, nullptr);
        QTest::mouseClick(Under, Qt::LeftButton, {}, Under->mapFrom(Races, At));
        // The press started the wait before a drag; the release ended it.
        QCoreApplication::processEvents();
    };
    struct TClick {
        const char* What;
        int Row;
        std::function<QPoint(int Row)> At;
    };
    const QList<TClick> Clicks = {
        {"on the class name, where a short name ends", 3,
         [Races](int Row) { return QPoint(Races->CellRect(0, Row).left() + 95, Races->CellRect(0, Row).center().y()); }},
        {"at the start of the class name", 2, [Races](int Row) { return Races->CellRect(0, Row).topLeft() + QPoint(4, 4); }},
        {"on the duration", 1, [Races](int Row) { return Races->CellRect(1, Row).center(); }},
        {"on the drivers' count", 3, [Races](int Row) { return Races->CellRect(4, Row).center(); }},
    };
    for (const TClick& Each : Clicks) {
        SCOPED_TRACE(Each.What);
        Click(Each.At(Each.Row));
        EXPECT_EQ(ScreenRaceNumber, Each.Row);
        EXPECT_EQ(Races->Row(), Each.Row);
        EXPECT_EQ(Name->text(), RaceData->Name.GetValue(Each.Row)) << "the editor shows the row clicked";
    }
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Stock")) << "no row was moved by the clicks";
    EXPECT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Buggy"));
}

// The race class database under the races grid keeps the height the operator dragged it to:
// the screen closed and opened again (as after a restart, a new window) shows it so.
TEST_F(MeetingsScreenTest, TheDatabaseSplitterComesBackWhereItWasLeft)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    const TLayoutFileInArea Layout;
    SmallMeeting();
    int Restored = 0;
    const auto OpenShown = [&Restored] {
        EXPECT_NE(Open(), nullptr);
        SetupMeetingsForm->OnSetFormSize = [&Restored] { ++Restored; };
        SetupMeetingsForm->resize(1300, 740);
        SetupMeetingsForm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(SetupMeetingsForm));
        SetupMeetingsForm->repaint();
        QCoreApplication::processEvents();
        return Control<QSplitter>("DatabaseSplitter");
    };
    QSplitter* Splitter = OpenShown();
    ASSERT_NE(Splitter, nullptr);
    ASSERT_TRUE(dynamic_cast<TtvSplitter*>(Splitter));
    EXPECT_EQ(Restored, 0) << "nothing saved yet, nothing restored";
    auto* Database = Control<QWidget>("DatabaseLeftHolderPanel");
    const int Before = Database->height();
    // The handle dragged 60 pixels up: the database panel grows by as much.
    QSplitterHandle* Handle = Splitter->handle(1);
    const QPoint Grip(Handle->width() / 2, Handle->height() / 2);
    QTest::mousePress(Handle, Qt::LeftButton, {}, Grip);
    QTest::mouseMove(Handle, Grip - QPoint(0, 60));
    // The handle has followed the pointer: the release is where the grip is now.
    QTest::mouseRelease(Handle, Qt::LeftButton, {}, Grip);
    const int Dragged = Database->height();
    ASSERT_NEAR(Dragged, Before + 60, 2);
    EXPECT_EQ(ReadLayoutInteger(QStringLiteral("SplitterData"), QStringLiteral("SetupMeetingsForm.DatabaseSplitter.Bottom"), 0),
              Dragged);

    delete SetupMeetingsForm.data();
    Splitter = OpenShown();
    EXPECT_EQ(Control<QWidget>("DatabaseLeftHolderPanel")->height(), Dragged);
    EXPECT_EQ(Restored, 1) << "the form lays itself out again after the restore";
}

TEST_F(MeetingsScreenTest, TheRunningOrderFollowsTheHeatsOfARaceRow)
{
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->FocusRaceRow(3);
    Type("NumHeatsEdit", QStringLiteral("1"));
    EXPECT_EQ(RaceData->NumberHeats.GetValue(3), 1);
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 2.F 1.F 3.F"));
    Type("NumHeatsEdit", QStringLiteral("3"));
    // A new heat runs before the finals.
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 3.3 2.F 1.F 3.F"));
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
}

TEST_F(MeetingsScreenTest, CancelAsksBeforeItReadsTheEntriesBack)
{
    SmallMeeting();
    SaveMeetingTo(SaveDirectory);
    OverallRaceNumber = 2;
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->FocusRaceRow(1);
    Type("NumHeatsEdit", QStringLiteral("1"));
    OverallRaceNumber = 5;
    ASSERT_TRUE(SetupMeetingsForm->GetFormHasChanged());

    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Discard changes to Races Entries?"));
    SetupMeetingsForm->CancelButtonClick();
    FinishClosing();
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged()) << "the edits are still there";
    EXPECT_EQ(RaceData->NumberHeats.GetValue(1), 1);

    // A second Cancel asks again; Yes reads the file back and puts the next race back.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    SetupMeetingsForm->CancelButtonClick();
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 2);
    EXPECT_EQ(RaceData->NumberHeats.GetValue(1), 2);
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
    EXPECT_EQ(OverallRaceNumber, 2);
}

TEST_F(MeetingsScreenTest, CancelWithoutAnEntriesFileStartsTheMeetingAfresh)
{
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->SetFormAsChanged();
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    SetupMeetingsForm->CancelButtonClick();
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    EXPECT_TRUE(RaceData->Name.GetValue(1).isEmpty());
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 0);
    EXPECT_FALSE(MeetingDataLoaded);
}

TEST_F(MeetingsScreenTest, TheCloseBoxIsOkAndSavesTheChanges)
{
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->FocusRaceRow(3);
    Type("NumHeatsEdit", QStringLiteral("1"));
    EntriesChanged = false;
    SetupPageIndex = SetupDriversPage;
    // Every entry's frequencies are verified: the one crystal radio with a text no pattern
    // takes is reported.
    LivePreferences->UseFrequencyValidation = true;
    LivePreferences->FrequencyValidation.SetValue(1, QStringLiteral("NN.NNN"));
    RaceEntries->FreqBand1.SetValue(2, 2, 0);
    RaceEntries->FreqUsed.SetValue(2, 2, 1);
    RaceEntries->Frequencies.SetValue(2, 2, 1, QStringLiteral("Red"));
    const TRecordedCalls Recorded;
    SetupMeetingsForm->close();
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    EXPECT_TRUE(EntriesChanged);
    EXPECT_EQ(SetupPageIndex, SetupRaceDataPage) << "OK keeps the page shown";
    QStringList Invalid;
    for (const QString& Text : Dialogs.Texts())
        if (Text.startsWith(QStringLiteral("Invalid frequency")))
            Invalid << Text;
    EXPECT_EQ(Invalid, QStringList{QStringLiteral("Invalid frequency\r\nDriver: Di Evans\r\nFrequency: RED\r\n"
                                                  "Frequency value failed validation checks")});
    ASSERT_TRUE(QFile::exists(EntriesFileName(SaveDirectory)));
    RaceData->NumberHeats.SetValue(3, 7);
    ASSERT_TRUE(LoadEntries(true, SaveDirectory));
    EXPECT_EQ(RaceData->NumberHeats.GetValue(3), 1);
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 2.F 1.F 3.F"));
}

TEST_F(MeetingsScreenTest, SaveWritesTheEntriesAndTheScreenCountsAfresh)
{
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->SetFormAsChanged();
    SetupMeetingsForm->SaveButtonClick();
    EXPECT_TRUE(QFile::exists(EntriesFileName(SaveDirectory)));
    EXPECT_FALSE(SetupMeetingsForm->GetFormHasChanged());
    EXPECT_TRUE(SetupMeetingsForm->isVisible());
}

TEST_F(MeetingsScreenTest, ClosingKeepsTheNextRaceUnlessRacesWereRun)
{
    struct TCase {
        int RacesRun;
        int PointerAfter;
        bool Told;
    };
    const TCase Cases[] = {{0, 2, false}, {3, 4, true}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.RacesRun);
        Notices.clear();
        SmallMeeting();
        SaveMeetingTo(SaveDirectory);
        MeetingRaces = uint16_t(Case.RacesRun);
        OverallRaceNumber = 2;
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(KeptOverallRaceNumber, 2);
        OverallRaceNumber = 4;
        SetupMeetingsForm->OkButtonClick();
        FinishClosing();
        EXPECT_FALSE(SetupMeetingsForm);
        EXPECT_EQ(OverallRaceNumber, Case.PointerAfter);
        ASSERT_EQ(Notices.size(), Case.Told ? 1u : 0u);
        if (Case.Told) {
            EXPECT_EQ(Notices[0].first, 12);
            EXPECT_EQ(Notices[0].second, QStringLiteral("maintain the meeting order, the next race is: Stock A Round: ") +
                                             LivePreferences->DescriptionMeetingHeat + QStringLiteral(" 2"));
        }
    }
    // A meeting without a next race starts at the first.
    OverallRaceNumber = 0;
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->OkButtonClick();
    FinishClosing();
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(MeetingReportsDirectory, SaveDirectory + QStringLiteral("/Reports"));
}

// The master sends the entries to the slave at OK until races have run, whether or not the
// entries are synchronised as well.
TEST_F(MeetingsScreenTest, OkSendsTheEntriesToTheSlaveBeforeAnyRaceHasRun)
{
    struct TCase {
        bool Sync;
        int Option;
        int RacesRun;
        bool Sent;
    };
    const TCase Cases[] = {{true, MASTER_SLAVE_MASTER, 0, true},
                           {false, MASTER_SLAVE_MASTER, 0, true},
                           {true, MASTER_SLAVE_SLAVE, 0, false},
                           {false, MASTER_SLAVE_SLAVE, 0, false},
                           {true, MASTER_SLAVE_MASTER, 2, false}};
    TMeetingSetupServices Boundary;
    const TScopedSeam<TMeetingSetupServices*> Seam(MeetingSetupServices, &Boundary);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Sync << " " << Case.Option << " " << Case.RacesRun);
        SmallMeeting();
        LivePreferences->MasterSlaveSyncEntries = Case.Sync;
        LivePreferences->MasterSlaveOption = Case.Option;
        MeetingRaces = uint16_t(Case.RacesRun);
        ASSERT_NE(Open(), nullptr);
        SetupMeetingsForm->SetFormAsChanged();
        const TRecordedCalls Recorded;
        SetupMeetingsForm->OkButtonClick();
        FinishClosing();
        EXPECT_FALSE(SetupMeetingsForm);
        const QList<QStringList> Expected = Case.Sent ? QList<QStringList>{{QStringLiteral("E"), QStringLiteral("0")}}
                                                      : QList<QStringList>{};
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("TransferFileMasterSlave")), Expected);
    }
}

// Changed entries confirmed with OK reach the quick transponder test while it is open, and only
// then.
TEST_F(MeetingsScreenTest, OkRefillsTheOpenQuickTransponderTest)
{
    const TKeptValue KeptState(TransponderTestState);
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> StatusBar(StatusBarMessageRoutine,
                                                          [&](const QString& Text, const QString&) { Status << Text; });
    for (const uint8_t State : {TRANSPONDER_TEST_QUICK_OPEN, TRANSPONDER_TEST_CLOSED}) {
        SCOPED_TRACE(int(State));
        Status.clear();
        SmallMeeting();
        TransponderTestState = State;
        ASSERT_NE(Open(), nullptr);
        SetupMeetingsForm->SetFormAsChanged();
        SetupMeetingsForm->OkButtonClick();
        FinishClosing();
        EXPECT_FALSE(SetupMeetingsForm);
        EXPECT_EQ(Status.contains(QStringLiteral("Updated quick transponder test")), State == TRANSPONDER_TEST_QUICK_OPEN)
            << qPrintable(Status.join(QLatin1Char('|')));
    }
}

TEST_F(MeetingsScreenTest, ANewMeetingGetsTodaysFolder)
{
    SmallMeeting();
    const QString LastImport = JoinPath(TempFiles, LastImportDataName);
    WriteFileBytes(LastImport, "imported\r\n");
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->SetFormAsChanged();
    SetupMeetingsForm->SelectPage(SetupRunningOrderPage);
    const TRecordedCalls Recorded;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    AnswerChooser(QString());
    // The local-network pages of the meeting before are offered for clean-out.
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLviaLANDirectory = TempFiles;
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Clean Out HTML via LAN Folder:"));

    // The further monitors show two races of the meeting before.
    MultipleMonitorsLastResultNumber = 5;
    MultipleMonitorsPreviousResultNumber = 4;

    SetupMeetingsForm->NewMeetingToolButtonClick(true);

    const QString Folder = SaveResultsRoot + QStringLiteral("/20180609");
    EXPECT_EQ(SaveDirectory, Folder);
    EXPECT_TRUE(QFileInfo(Folder).isDir());
    EXPECT_EQ(ReadFileBytes(JoinPath(VersionDataArea, MeetingIniName)),
              QByteArray("[Meeting]\r\nSaveDirectory=Meeting Results/20180609\r\n"));
    EXPECT_FALSE(QFile::exists(LastImport));
    EXPECT_TRUE(RaceData->Name.GetValue(1).isEmpty());
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 0);
    EXPECT_EQ(OverallRaceNumber, 0);
    EXPECT_EQ(KeptOverallRaceNumber, 0);
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_TRUE(MeetingDescription.isEmpty());
    EXPECT_EQ(MeetingDateText, "10:30 09/06/2018");
    EXPECT_EQ(SetupPageIndex, SetupRaceDataPage);
    EXPECT_EQ(SetupMeetingsForm->CurrentPage(), SetupRaceDataPage);
    EXPECT_FALSE(SetupMeetingsForm->GetFormHasChanged());
    EXPECT_EQ(Dialogs.PendingAnswers(), 0) << "the clean-out question was asked";
    EXPECT_EQ(MultipleMonitorsLastResultNumber, 0);
    EXPECT_EQ(MultipleMonitorsPreviousResultNumber, 0);
    // Nothing is written into the new folder before the screen is saved.
    EXPECT_FALSE(QFile::exists(EntriesFileName(Folder)));
}

// The test meeting is in its folder as it is set up: New right after it has nothing to discard
// and asks nothing; a change made on the screen is asked about again.
TEST_F(MeetingsScreenTest, NewRightAfterTheTestMeetingAsksNothing)
{
    ASSERT_TRUE(SetupTestMeeting(false));
    ASSERT_TRUE(SetupMeetingsForm);
    const QString Folder = SaveDirectory;
    EXPECT_TRUE(QFile::exists(EntriesFileName(Folder)));
    EXPECT_FALSE(SetupMeetingsForm->GetFormHasChanged());
    auto* Bar = SetupMeetingsForm->findChild<QToolBar*>(QStringLiteral("SetupMeetingsToolBar"));
    ASSERT_NE(Bar, nullptr);
    QWidget* NewButton = Bar->widgetForAction(SetupMeetingsForm->findChild<QAction*>(QStringLiteral("NewMeetingToolButton")));
    ASSERT_NE(NewButton, nullptr);
    const auto DiscardQuestions = [this] {
        return std::count_if(Dialogs.Requests().begin(), Dialogs.Requests().end(), [](const TDialogRequest& Request) {
            return Request.Text == QStringLiteral("Discard changes to Races Entries?");
        });
    };
    AnswerChooser(QString(), false);
    QTest::mouseClick(NewButton, Qt::LeftButton);
    EXPECT_EQ(DiscardQuestions(), 0);
    EXPECT_EQ(SaveDirectory, Folder) << "the chooser was cancelled";

    // One change: New asks before it goes on (No keeps the meeting).
    SetupMeetingsForm->SetFormAsChanged();
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(NewButton, Qt::LeftButton);
    EXPECT_EQ(DiscardQuestions(), 1);
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("My First Class"));
}

// "Setup "PreCalc" Grids" of the Race Setup menu: shown with its setting, offered for a row whose
// heats use pre-calculated grids, and it fills the grid places of every heat.
TEST_F(MeetingsScreenTest, PreCalcGridsAreSetUpFromTheRaceSetupMenu)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    SmallMeeting();
    LivePreferences->MaximumCarsInRace = 10;
    LivePreferences->OptionsPreCalcGrids = true;
    for (int Row = 1; Row <= 3; ++Row) {
        RaceData->NumberHeats.SetValue(Row, 3);
        RaceData->GridMethodHeats.SetValue(Row, Row <= 2 ? QLatin1Char('T') : QLatin1Char('R'));
    }
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1300, 740);
    SetupMeetingsForm->show();
    QApplication::setActiveWindow(SetupMeetingsForm);
    auto* Menu = Control<QMenu>("RaceSetupMenu");
    auto* PreCalc = Control<QAction>("PreCalcGridsMenu");
    ASSERT_TRUE(Menu && PreCalc);
    // The menu opened from the menu bar, as the mouse opens it.
    const auto OpenMenu = [Menu] {
        QMenuBar* Bar = SetupMeetingsForm->menuBar();
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->actionGeometry(Menu->menuAction()).center());
        EXPECT_TRUE(Menu->isVisible());
    };
    OpenMenu();
    EXPECT_TRUE(PreCalc->isVisible());
    EXPECT_TRUE(PreCalc->isEnabled());
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Calculate Grids for the following races"));
    QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(PreCalc).center());
    EXPECT_EQ(Dialogs.PendingAnswers(), 0) << "the races were asked for";
    for (int Round = 1; Round <= 3; ++Round) {
        QSet<int> Places;
        for (int Slot = 1; Slot <= 10; ++Slot)
            Places.insert(RaceEntries->PreCalc.GetValue(1, Slot, Round));
        EXPECT_EQ(Places, QSet<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "heat " << Round;
    }

    // A row whose heats are gridded otherwise does not offer it; without the setting it is hidden.
    SetupMeetingsForm->FocusRaceRow(3);
    OpenMenu();
    EXPECT_FALSE(PreCalc->isEnabled());
    Menu->close();
    LivePreferences->OptionsPreCalcGrids = false;
    OpenMenu();
    EXPECT_FALSE(PreCalc->isVisible());
    Menu->close();
}

TEST_F(MeetingsScreenTest, ACancelledChooserChangesNothing)
{
    SmallMeeting();
    const QString Folder = SaveDirectory;
    ASSERT_NE(Open(), nullptr);
    for (bool New : {true, false}) {
        SCOPED_TRACE(New);
        Notices.clear();
        AnswerChooser(QString(), false);
        SetupMeetingsForm->NewMeetingToolButtonClick(New);
        ASSERT_EQ(Notices.size(), 1u);
        EXPECT_EQ(Notices[0].first, 13);
        EXPECT_EQ(SaveDirectory, Folder);
        EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
        EXPECT_FALSE(QFile::exists(JoinPath(VersionDataArea, MeetingIniName)));
    }
    // "No" to the question ends the command before the chooser.
    SetupMeetingsForm->SetFormAsChanged();
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Discard changes to Races Entries?"));
    EXPECT_FALSE(ChooserShownBy([] { SetupMeetingsForm->NewMeetingToolButtonClick(true); }));
    EXPECT_EQ(SaveDirectory, Folder);
}

TEST_F(MeetingsScreenTest, AnOldMeetingIsLoadedFromItsFolder)
{
    SmallMeeting();
    const QString Old = SaveResultsRoot + QStringLiteral("/Spring");
    SaveMeetingTo(Old);
    RaceData->Clear();
    OverallRaces->Clear();
    MeetingDataLoaded = false;
    ASSERT_NE(Open(), nullptr);
    AnswerChooser(Old);

    SetupMeetingsForm->NewMeetingToolButtonClick(false);

    EXPECT_EQ(SaveDirectory, Old);
    EXPECT_EQ(ReadFileBytes(JoinPath(VersionDataArea, MeetingIniName)),
              QByteArray("[Meeting]\r\nSaveDirectory=Meeting Results/Spring\r\n"));
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_EQ(RaceData->Name.GetValue(3), "Buggy");
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
    EXPECT_EQ(OverallRaceNumber, 1);
    EXPECT_EQ(KeptOverallRaceNumber, 1);
    EXPECT_TRUE(Control<QTabWidget>("MeetingPageControl")->isEnabled());
    EXPECT_EQ(GridRow("SetupMeetingRaceList", 3).value(0), "Buggy");

    // Reload reads the folder again and keeps the page shown.
    SetupMeetingsForm->SelectPage(SetupRunningOrderPage);
    RaceData->Name.SetValue(3, QStringLiteral("Changed"));
    SetupMeetingsForm->ReloadLastMeetingClick();
    EXPECT_EQ(RaceData->Name.GetValue(3), "Buggy");
    EXPECT_EQ(SetupMeetingsForm->CurrentPage(), SetupRunningOrderPage);
}

TEST_F(MeetingsScreenTest, EntriesOfAnOldMeetingAreCopiedWithoutFees)
{
    SmallMeeting();
    for (int Slot = 1; Slot <= 2; ++Slot) {
        RaceEntries->EntryFees.SetValue(1, Slot, 15.0);
        RaceEntries->EntryFeeOwed.SetValue(1, Slot, true);
        RaceEntries->Promoted.SetValue(1, Slot, 1);
        RaceEntries->HasRaced.SetValue(1, Slot, 1);
    }
    MeetingDescription = QStringLiteral("Spring Cup");
    MeetingDateText = QStringLiteral("09:00 01/04/2018");
    const QString Old = SaveResultsRoot + QStringLiteral("/Spring");
    SaveMeetingTo(Old);
    InitEnt(false);
    MeetingDataLoaded = true;
    const QString Current = SaveDirectory;
    ASSERT_NE(Open(), nullptr);

    Dialogs.Answer(TDialogAnswer::Radio(0), QStringLiteral("NO RESULTS DATA ARE LOADED NOR ENTRY FEES."));
    AnswerChooser(Old);
    SetupMeetingsForm->CopyOldEntriesClick();

    EXPECT_EQ(SaveDirectory, Current);
    EXPECT_EQ(RaceData->Name.GetValue(2), "Stock");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), "Bob Carter");
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
    for (int Slot = 1; Slot <= 2; ++Slot) {
        EXPECT_EQ(RaceEntries->EntryFees.GetValue(1, Slot), 0.0);
        EXPECT_FALSE(RaceEntries->EntryFeeOwed.GetValue(1, Slot));
        EXPECT_EQ(RaceEntries->Promoted.GetValue(1, Slot), 0);
        EXPECT_EQ(RaceEntries->HasRaced.GetValue(1, Slot), 0);
    }
    EXPECT_EQ(MeetingDateText, "10:30 09/06/2018");
    EXPECT_TRUE(MeetingDescription.isEmpty());
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    EXPECT_FALSE(QFile::exists(EntriesFileName(Current))) << "copied, not yet saved";

    // Into a meeting that has its own entries file nothing is copied.
    SetupMeetingsForm->SaveButtonClick();
    Dialogs.Answer(TDialogAnswer::Radio(0));
    SetupMeetingsForm->CopyOldEntriesClick();
    EXPECT_EQ(Dialogs.Requests().last().Text, "Entries already exist in this directory. - Unable to load more entries");
}

TEST_F(MeetingsScreenTest, CopyingFromAFolderWithoutEntriesWarns)
{
    SmallMeeting();
    const QString Empty = SaveResultsRoot + QStringLiteral("/Empty");
    QDir().mkpath(Empty);
    const QString Current = SaveDirectory;
    ASSERT_NE(Open(), nullptr);
    Dialogs.Answer(TDialogAnswer::Radio(1));
    AnswerChooser(Empty);
    const TRecordedCalls Recorded;
    SetupMeetingsForm->CopyOldEntriesClick();
    EXPECT_EQ(SaveDirectory, Current);
    EXPECT_FALSE(MeetingDataLoaded);
    ASSERT_FALSE(StatusLines.isEmpty());
    EXPECT_EQ(StatusLines.last(), QStringLiteral("Warning - no entries have yet been made in folder: ") + Empty);
    EXPECT_EQ(Recorded.Count(QStringLiteral("WriteSummary")), 0);

    // Without a loaded meeting the command refuses; the radio question's Cancel ends it.
    SetupMeetingsForm->CopyOldEntriesClick();
    EXPECT_EQ(Dialogs.Requests().last().Text, "No meeting setup setup , use New");
    MeetingDataLoaded = true;
    Dialogs.Answer(TDialogAnswer::Radio(2));
    EXPECT_FALSE(ChooserShownBy([] { SetupMeetingsForm->CopyOldEntriesClick(); }));
}

TEST_F(MeetingsScreenTest, RollbackRestoresAnEarlierEntriesFile)
{
    SmallMeeting();
    SaveMeetingTo(SaveDirectory);
    RaceData->NumberHeats.SetValue(3, 1);
    ASSERT_TRUE(SaveEntries(false));  // keeps the first file as a rollback copy
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->FocusRaceRow(3);
    EXPECT_EQ(Control<TtvEdit>("NumHeatsEdit")->text(), "1");

    Dialogs.Answer(TDialogAnswer::ListItem(0));
    SetupMeetingsForm->RollbackDataMenuClick();

    EXPECT_EQ(RaceData->NumberHeats.GetValue(3), 2);
    SetupMeetingsForm->FocusRaceRow(3);
    EXPECT_EQ(Control<TtvEdit>("NumHeatsEdit")->text(), "2");
}

// The description typed and saved straight from the box is what the entries file gets; after a
// rollback, and when the screen opens again, the box shows what the file holds.
TEST_F(MeetingsScreenTest, TheTypedDescriptionIsSavedAndARollbackShowsTheOneRestored)
{
    const TLayoutFileInArea Layout;
    SmallMeeting();
    MeetingDescription.clear();
    ASSERT_TRUE(SaveEntries(false));
    const QString File = EntriesFileName(SaveDirectory);
    const auto Saved = [&File] { return ReadFileBytes(File).contains("Desc Two"); };
    ASSERT_FALSE(Saved());
    ASSERT_NE(Open(), nullptr);
    QApplication::setActiveWindow(SetupMeetingsForm);
    auto* Box = Control<QComboBox>("MeetingDescriptionComboBox");
    ASSERT_TRUE(Box->isVisible());
    EXPECT_EQ(Box->currentText(), QString());

    // Typed, then the tool bar's Save with the box still holding the focus.
    QTest::mouseClick(Box->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(Box->lineEdit()->hasFocus());
    QTest::keyClicks(Box->lineEdit(), QStringLiteral("Desc Two"));
    auto* Bar = Control<QToolBar>("SetupMeetingsToolBar");
    QTest::mouseClick(Bar->widgetForAction(Control<QAction>("SaveButton")), Qt::LeftButton);
    EXPECT_EQ(MeetingDescription, "Desc Two");
    EXPECT_TRUE(Saved());

    // The rollback to the copy saved before: no description, in the file, in memory and on screen.
    Dialogs.Answer(TDialogAnswer::ListItem(0));
    QMenuBar* Menus = SetupMeetingsForm->menuBar();
    QTest::mouseClick(Menus, Qt::LeftButton, {}, Menus->actionGeometry(Control<QAction>("RollbackDataMenu")).center());
    EXPECT_EQ(Dialogs.PendingAnswers(), 0) << "the copy was chosen";
    EXPECT_FALSE(Saved());
    EXPECT_EQ(MeetingDescription, QString());
    EXPECT_EQ(Control<QComboBox>("MeetingDescriptionComboBox")->currentText(), QString());

    // Closed with OK and opened again: the box offers the earlier text in its list but shows none.
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    ASSERT_NE(Open(), nullptr);
    Box = Control<QComboBox>("MeetingDescriptionComboBox");
    EXPECT_EQ(Box->currentText(), QString());
    EXPECT_GE(Box->findText(QStringLiteral("Desc Two")), 0);
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_EQ(MeetingDescription, QString());
    EXPECT_FALSE(Saved());
}

// The description box writes back no text from before a New, a Load or a discard. A text being
// typed when New or Load is clicked belongs to the meeting shown: it is one of its changes, asked
// about and dropped with them; the new meeting shows its own description. A text typed and then
// discarded with Cancel never shows again, not even in a later opening without a meeting, though
// the box's list still offers it.
TEST_F(MeetingsScreenTest, TheDescriptionBoxKeepsNoTextFromBeforeNewLoadOrADiscard)
{
    const TLayoutFileInArea Layout;
    SmallMeeting();
    const QString ClubDay = SaveDirectory;
    const QString Winter = SaveResultsRoot + QStringLiteral("/Winter");
    MeetingDescription = QStringLiteral("Winter Series");
    SaveMeetingTo(Winter);
    MeetingDescription = QStringLiteral("Summer Series");
    SaveMeetingTo(ClubDay);
    const auto Described = [](const QString& Folder) {
        MeetingDescription = QStringLiteral("(not read)");
        const QString Kept = SaveDirectory;
        EXPECT_TRUE(LoadEntries(true, Folder));
        SaveDirectory = Kept;
        return MeetingDescription;
    };
    const auto Box = [] { return Control<QComboBox>("MeetingDescriptionComboBox"); };
    // Typed into the box, which keeps the focus.
    const auto TypeIntoTheBox = [&Box](const QString& Text) {
        QApplication::setActiveWindow(SetupMeetingsForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));
        QTest::mouseClick(Box()->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(Box()->hasFocus());
        Box()->lineEdit()->selectAll();
        QTest::keyClicks(Box()->lineEdit(), Text);
    };
    const auto ChooseFolder = [](const QString& Folder, bool New) {
        QTimer::singleShot(0, [Folder, New] {
            ASSERT_TRUE(WhatDirectoryForm);
            if (New)
                WhatDirectoryForm->NewDirEdit->setText(Folder);
            else
                ASSERT_TRUE(WhatDirectoryForm->DirectoryOutline->SetDirectory(Folder));
            QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
        });
    };

    // New, with a text being typed.
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(Box()->currentText(), QStringLiteral("Summer Series"));
    TypeIntoTheBox(QStringLiteral("Typed Before New"));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    ChooseFolder(QStringLiteral("Autumn"), true);
    PressToolButton("NewMeetingToolButton");
    EXPECT_EQ(Dialogs.PendingAnswers(), 0) << "the typed text was a change of the meeting shown";
    ASSERT_EQ(SaveDirectory, SaveResultsRoot + QStringLiteral("/Autumn"));
    EXPECT_EQ(MeetingDescription, QString());
    EXPECT_EQ(Box()->currentText(), QString());

    // Load, with a text being typed over the new meeting's.
    TypeIntoTheBox(QStringLiteral("Typed Before Load"));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    ChooseFolder(Winter, false);
    PressToolButton("LoadMeetingToolButton");
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    ASSERT_EQ(SaveDirectory, Winter);
    EXPECT_EQ(MeetingDescription, QStringLiteral("Winter Series"));
    EXPECT_EQ(Box()->currentText(), QStringLiteral("Winter Series"));
    // OK leaves the box: the loaded description is written as it was read.
    QTest::mouseClick(Box()->lineEdit(), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(Described(Winter), QStringLiteral("Winter Series"));
    EXPECT_FALSE(QFileInfo::exists(EntriesFileName(SaveResultsRoot + QStringLiteral("/Autumn"))));
    EXPECT_EQ(Described(ClubDay), QStringLiteral("Summer Series"));

    // Typed, then Cancel and "Discard changes".
    ASSERT_TRUE(LoadEntries(true, Winter));
    ASSERT_NE(Open(), nullptr);
    TypeIntoTheBox(QStringLiteral("Typed Then Dropped"));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(Control<QPushButton>("CancelButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    EXPECT_EQ(MeetingDescription, QStringLiteral("Winter Series"));
    EXPECT_EQ(Described(Winter), QStringLiteral("Winter Series"));

    // A later opening with no meeting loaded shows no description, and the screen opened on the
    // meeting shows the meeting's.
    MeetingDataLoaded = false;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Box()->currentText(), QString());
    EXPECT_GE(Box()->findText(QStringLiteral("Typed Then Dropped")), 0) << "the list still offers it";
    delete SetupMeetingsForm.data();
    FinishClosing();
    ASSERT_TRUE(LoadEntries(true, Winter));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Box()->currentText(), QStringLiteral("Winter Series"));
}

// Where the rows' counts and the running order disagree: "row.round:entries" for every round a
// row runs a number of times other than its counts say (every heat round once, every final leg
// once, nothing else).
QString CountsAgainstOrder()
{
    QStringList Problems;
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        const int Heats = RaceData->NumberHeats.GetValue(Row);
        const int Finals = RaceData->NumberFinals.GetValue(Row);
        for (int Round = 1; Round <= NumberOfHeatRounds + NumberOfFinalRounds; ++Round) {
            const bool Runs = Round <= Heats || (Round > NumberOfHeatRounds && Round <= NumberOfHeatRounds + Finals);
            int Entries = 0;
            for (int p = 1; OverallRaces->RacePointer.GetValue(p) != 0; ++p)
                Entries += OverallRaces->RacePointer.GetValue(p) == Row && OverallRaces->RoundNo.GetValue(p) == Round ? 1 : 0;
            if (Entries != (Runs ? 1 : 0))
                Problems << QStringLiteral("%1.%2:%3").arg(Row).arg(Round).arg(Entries);
        }
    }
    return Problems.join(QLatin1Char(' '));
}

// The quick set of the heats or finals of every row, with the automatic save of the entries
// falling due in the middle of it (the thirtieth change counted): the save writes every row
// with the running order that follows its new count. Cancel and "Discard changes" then read
// that save back with counts and running order agreeing, and OK accepts it; so again after a
// race has run.
TEST_F(MeetingsScreenTest, TheAutomaticSaveInAQuickSetWritesEveryRowWithItsRaces)
{
    struct TCase {
        const char* What;
        bool Finals;
        int Value;
        int RacesRun;
    };
    for (const TCase& Case : {TCase{"heats", false, 4, 0}, TCase{"finals", true, 2, 0}, TCase{"heats after a race", false, 4, 1}}) {
        SCOPED_TRACE(Case.What);
        RaceData->Clear();
        RaceEntries->Clear();
        const char* Classes[] = {"Stock", "Stock", "Buggy", "Truck", "Touring", "Truggy"};
        for (int Row = 1; Row <= 6; ++Row) {
            RaceRow(Row, QString::fromLatin1(Classes[Row - 1]), Row <= 2 ? QChar(u'@' + Row) : QChar(u' '), 3, 1);
            RaceData->DefaultHeatTime.SetValue(Row, 5);
            RaceEntries->Name.SetValue(Row, 1, QStringLiteral("Driver %1").arg(Row));
        }
        SetupRaceByRaceData();
        MeetingDataLoaded = true;
        MeetingRaces = Case.RacesRun;
        OverallRaceNumber = Case.RacesRun + 1;
        ASSERT_EQ(CountsAgainstOrder(), QString());
        SaveMeetingTo(SaveDirectory);
        ASSERT_NE(Open(), nullptr);
        SetupMeetingsForm->SelectPage(SetupRaceDataPage);
        QApplication::setActiveWindow(SetupMeetingsForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));

        auto* Value = Control<TtvEdit>(Case.Finals ? "QuickSetFinalsEdit" : "QuickSetHeatsEdit");
        QTest::mouseClick(Value, Qt::LeftButton);
        Value->selectAll();
        QTest::keyClicks(Value, QString::number(Case.Value));
        // Twenty-nine changes counted before: the quick set brings the thirtieth and more.
        EntriesChangeCount = 29;
        const qsizetype BeforeSet = Dialogs.Texts().size();
        QTest::mouseClick(Control<QPushButton>(Case.Finals ? "QuickSetFinalsLabel" : "QuickSetHeatsLabel"), Qt::LeftButton);
        EXPECT_EQ(Dialogs.Texts().mid(BeforeSet).count(QStringLiteral("Auto saving entry files...")), 1)
            << "saved in the quick set";
        for (int Row = 1; Row <= 6; ++Row)
            ASSERT_EQ((Case.Finals ? RaceData->NumberFinals : RaceData->NumberHeats).GetValue(Row), Case.Value) << Row;
        EXPECT_EQ(CountsAgainstOrder(), QString());

        // Cancel › Discard: the meeting is what the automatic save wrote, each row whole.
        Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
        QTest::mouseClick(Control<QPushButton>("CancelButton"), Qt::LeftButton);
        FinishClosing();
        ASSERT_FALSE(SetupMeetingsForm);
        EXPECT_EQ(Dialogs.PendingAnswers(), 0);
        EXPECT_EQ(CountsAgainstOrder(), QString());

        // Opened again and closed with OK: no row is refused, and the file agrees as well.
        ASSERT_NE(Open(), nullptr);
        const qsizetype BeforeOk = Dialogs.Texts().size();
        QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
        FinishClosing();
        const QStringList Said = Dialogs.Texts().mid(BeforeOk);
        EXPECT_FALSE(SetupMeetingsForm) << qPrintable(Said.join('\n'));
        EXPECT_TRUE(Said.filter(QStringLiteral("is set not to be run")).isEmpty()) << qPrintable(Said.join('\n'));
        delete SetupMeetingsForm.data();
        FinishClosing();
        ASSERT_TRUE(LoadEntries(true, SaveDirectory));
        EXPECT_EQ(CountsAgainstOrder(), QString());
    }
    MeetingRaces = 0;
}

TEST_F(MeetingsScreenTest, TheDriverOnlyScreenEditsOneEntryModally)
{
    SmallMeeting();
    for (int Result : {mrOk, mrCancel}) {
        SCOPED_TRACE(Result);
        CreateForm(DriverOnlyForm, false, false, false);
        DriverOnlyForm->RaceNum = 3;
        DriverOnlyForm->DriverNum = 2;
        QString Title;
        int Page = -1;
        bool PageRefused = false;
        bool MenuShown = true;
        QTimer::singleShot(0, [&] {
            Title = DriverOnlyForm->windowTitle();
            Page = DriverOnlyForm->CurrentPage();
            PageRefused = !DriverOnlyForm->SelectPage(SetupRaceDataPage);
            MenuShown = DriverOnlyForm->menuBar()->isVisible();
            QPushButton* Button =
                DriverOnlyForm->findChild<QPushButton*>(Result == mrOk ? QStringLiteral("OkButton") : QStringLiteral("CancelButton"));
            ASSERT_NE(Button, nullptr);
            QTest::mouseClick(Button, Qt::LeftButton);
        });
        EXPECT_EQ(ShowMeetingsScreen(true, false), Result == mrOk);
        EXPECT_EQ(Title, "Driver Data for: Flo Gray");
        EXPECT_EQ(DriverOnlyForm->objectName(), "DriverOnlyForm");
        EXPECT_EQ(Page, SetupDriversPage);
        EXPECT_TRUE(PageRefused);
        EXPECT_FALSE(MenuShown);
        EXPECT_EQ(ScreenRaceNumber, 3);
        EXPECT_EQ(ScreenDriverNumber, 2);
        delete DriverOnlyForm.data();
    }
    EXPECT_FALSE(SetupMeetingsForm);
}

TEST_F(MeetingsScreenTest, NewGroupButtonAddsTheNextGroupOfTheFocusedClass)
{
    SmallMeeting();
    TellTheGuardTheSelectedRow();
    LivePreferences->CreateGroupsDescending = false;
    TSetupMeetingsForm* Form = Open();
    Form->FocusRaceRow(3);

    QTest::mouseClick(Control<QPushButton>("NewGroupButton"), Qt::LeftButton);

    EXPECT_EQ(RaceData->Name.GetValue(4), "Buggy");
    EXPECT_EQ(RaceData->Group.GetValue(3), QLatin1Char('A'));
    EXPECT_EQ(RaceData->Group.GetValue(4), QLatin1Char('B'));
    EXPECT_EQ(ScreenRaceNumber, 4);
    // The finals run in descending group order: Buggy B's before Buggy A's.
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 4.1 1.2 2.2 3.2 4.2 2.F 1.F 4.F 3.F"));
    EXPECT_EQ(Control<TtvStringGrid>("SetupMeetingRaceList")->Row(), 4);
}

TEST_F(MeetingsScreenTest, RowCommandsAreRefusedInAnEnduroMeeting)
{
    SmallMeeting();
    RaceData->Method.SetValue(1, QLatin1Char('E'));
    TSetupMeetingsForm* Form = Open();
    const std::pair<const char*, std::function<void()>> Commands[] = {
        {"append", [Form] { Form->CreateNewRaceLabelClick(); }},
        {"insert", [Form] { Form->InsertRaceMenuClick(); }},
        {"delete", [Form] { Form->DeleteRaceMenuClick(); }},
        {"next row", [Form] { Form->NextRaceClick(1); }},
        {"initialise", [Form] { Form->ResetButtonClick(); }},
    };
    for (const auto& [Why, Command] : Commands) {
        SCOPED_TRACE(Why);
        Notices.clear();
        Command();
        ASSERT_EQ(Notices.size(), 1u);
        EXPECT_EQ(Notices[0].first, 66);
        EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
        EXPECT_EQ(RaceData->Name.GetLength(), 3);
        EXPECT_EQ(ScreenRaceNumber, 1);
    }
}

// The Enduro tool button makes the meeting one race run by teams: the races grid shows that one
// race, the race data page keeps only what an enduro has (its duration), and the drivers page
// lists the team names and each team's n-th drivers.
TEST_F(MeetingsScreenTest, TheEnduroButtonMakesOneRaceRunByTeams)
{
    RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 3, 1);
    RaceData->DefaultHeatTime.SetValue(1, 20);
    SetOrderText(Order("1.1 1.2 1.3 1.F"));
    MeetingDescription = QStringLiteral("Club Day");
    MeetingDataLoaded = true;
    OverallRaceNumber = 1;
    EnduroTeamSize = 2;
    TSetupMeetingsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    Form->SelectPage(SetupRaceDataPage);
    const auto Shown = [Form](const char* Name) {
        auto* Widget = Form->findChild<QWidget*>(QString::fromLatin1(Name));
        EXPECT_NE(Widget, nullptr) << Name;
        return Widget != nullptr && Widget->isVisibleTo(Form);
    };
    const char* const NotInAnEnduro[] = {
        "ClassWideGroupBox", "InEachGroupBox", "NumHeatsEdit", "NumHeatsEditLabel", "NumFinalsEdit", "NumFinalsEditLabel",
        "NumDroppedFinalsEdit", "NumDroppedFinalsEditLabel", "DefaultFinalDurationEdit", "DefaultFinalDurationEditLabel",
        "RaceGapEdit", "RaceGapEditLabel", "RaceGapMinsSecsComboBox", "UseRandomStartCheckBox", "NoMarshallingCheckBox",
        "MarshalGroupComboBox", "LapDistanceEdit", "CreateNewRaceLabel", "NewGroupLabel", "NewPracticeLabel",
        "AllPracticeLabel", "NewPracticeButton", "AllPracticeButton", "NewGroupButton", "NewRaceButton",
        "NextRaceToolButton", "PreviousRaceToolButton", "NumberRoundsPanel"};
    for (const char* Name : NotInAnEnduro)
        EXPECT_TRUE(Shown(Name)) << Name << " before";
    EXPECT_FALSE(Shown("EnduroPanel"));
    EXPECT_EQ(Control<QLabel>("DefaultHeatDurationEditLabel")->text(), "Default Race Dur'n - heats");

    auto* Bar = Control<QToolBar>("SetupMeetingsToolBar");
    QTest::mouseClick(Bar->widgetForAction(Control<QAction>("EnduroToolButton")), Qt::LeftButton);
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0].first, 15);
    EXPECT_EQ(RaceRowCount(), 3);
    EXPECT_EQ(OrderText(), "1.1");

    auto* Races = Control<TtvStringGrid>("SetupMeetingRaceList");
    EXPECT_EQ(Races->RowCount(), 2);
    EXPECT_EQ(Races->Rows(1).mid(0, 4), QStringList({"Enduro", "20", "N/A", "N/A"}));
    for (const char* Name : NotInAnEnduro)
        EXPECT_FALSE(Shown(Name)) << Name;
    EXPECT_TRUE(Shown("EnduroPanel"));
    EXPECT_TRUE(Shown("DefaultHeatDurationEdit"));
    EXPECT_EQ(Control<QLabel>("DefaultHeatDurationEditLabel")->text(), "Duration for Enduro");
    // The race data page left and entered again keeps the enduro's face.
    Form->SelectPage(SetupDriversPage);
    auto* RaceList = Control<QListWidget>("MeetingDriversRaceListBox");
    QStringList Lines;
    for (int i = 0; i < RaceList->count(); ++i)
        Lines << RaceList->item(i)->text();
    EXPECT_EQ(Lines, QStringList({"Enduro Team Names", "#1 drivers for each team", "#2 drivers for each team"}));
    QTest::mouseClick(RaceList->viewport(), Qt::LeftButton, {}, RaceList->visualItemRect(RaceList->item(1)).center());
    EXPECT_EQ(ScreenRaceNumber, 2);
    EXPECT_EQ(Control<QLabel>("DriverNameHeadingLabel")->text(), "#1 drivers for each team");
    Form->SelectPage(SetupRaceDataPage);
    EXPECT_FALSE(Shown("NumberRoundsPanel"));
    EXPECT_FALSE(Shown("NumHeatsEdit"));
    GrabSetupScreen("TARVEX_ENDURO_PICTURE");
}

TEST_F(MeetingsScreenTest, TheRaceRowsRightClickMenuRunsTheRowCommands)
{
    SmallMeeting();
    SetupPageIndex = SetupRaceDataPage;
    Open();
    QMenu* Menu = RightClickMenu(Control<TtvStringGrid>("SetupMeetingRaceList"), 0, 1, "RaceRightClickPopupMenu");
    ASSERT_NE(Menu, nullptr);
    EXPECT_EQ(MenuCaptions(Menu), QStringList({"New group for this class", "Delete", "New (blank) race"}));
    const int Rows = RaceData->Name.GetLength();
    Menu->findChild<QAction*>(QStringLiteral("NewRaceRightClickMenuItem"))->trigger();
    Menu->close();
    EXPECT_EQ(RaceData->Name.GetLength(), Rows + 1);
}

TEST_F(MeetingsScreenTest, InitialiseAsksBeforeRebuildingTheRunningOrder)
{
    SmallMeeting();
    SetOrderText(QStringLiteral("3.1 3.2 1.1"));
    TSetupMeetingsForm* Form = Open();
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("WILL BE LOST"));
    QTest::mouseClick(Control<QPushButton>("MeetingInitialiseButton"), Qt::LeftButton);
    EXPECT_EQ(OrderText(), "3.1 3.2 1.1");

    const QString Rebuilt = Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F");
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("WILL BE LOST"));
    Form->ResetButtonClick();
    EXPECT_EQ(OrderText(), Rebuilt);

    OverallRaces->Clear();
    Form->ResetButtonClick();
    EXPECT_EQ(OrderText(), Rebuilt);
}

TEST_F(MeetingsScreenTest, DeleteRemovesTheFocusedEmptyRow)
{
    SmallMeeting();
    TellTheGuardTheSelectedRow();
    for (int Slot = 1; Slot <= 2; ++Slot)
        RaceEntries->Name.SetValue(2, Slot, QString());
    TSetupMeetingsForm* Form = Open();
    Form->FocusRaceRow(2);
    Form->DeleteRaceMenuClick();
    EXPECT_EQ(RaceData->Name.GetValue(2), "Buggy");
    EXPECT_EQ(RaceData->Name.GetLength(), 2);
    EXPECT_EQ(OrderText(), Order("1.1 2.1 1.2 2.2 1.F 2.F"));
    EXPECT_EQ(ScreenRaceNumber, 1);
}

TEST_F(MeetingsScreenTest, CopyRaceDataFillsOnlyZeroMinimumLapsOfLaterRows)
{
    SmallMeeting();
    RaceData->MinLap.SetValue(1, 9);
    RaceData->MinLap.SetValue(2, 12);
    RaceData->Gap.SetValue(1, 30);
    TSetupMeetingsForm* Form = Open();
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("subsequent races"));
    Dialogs.Answer(TDialogAnswer::Button(2), QStringLiteral("Copy to"));
    Form->CopyRaceDataClick();
    EXPECT_EQ(RaceData->MinLap.GetValue(2), 12);
    EXPECT_EQ(RaceData->MinLap.GetValue(3), 9);
    EXPECT_EQ(RaceData->Gap.GetValue(3), 0);
}

TEST_F(MeetingsScreenTest, RaceRowDropsMoveOnlyOntoNamedRows)
{
    SmallMeeting();
    TSetupMeetingsForm* Form = Open();
    auto* Grid = Control<TtvStringGrid>("SetupMeetingRaceList");
    const QPoint OnBuggy = Grid->CellRect(0, 3).center();
    EXPECT_EQ(Form->MeetingRacesCheckIfDropOk(OnBuggy), 3);
    EXPECT_EQ(Form->MeetingRacesCheckIfDropOk(Grid->CellRect(0, 4).center()), NoDropRow);
    EXPECT_EQ(Form->MeetingRacesCheckIfDropOk(Grid->CellRect(0, 0).center()), NoDropRow);

    Form->FocusRaceRow(2);
    Form->RaceRowDropped(2);
    Form->FocusRaceRow(2);
    Form->RaceRowDropped(NoDropRow);
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
    EXPECT_EQ(ScreenRaceNumber, 1);

    Form->FocusRaceRow(3);
    Form->RaceRowDropped(1);
    EXPECT_EQ(RaceData->Name.GetValue(1), "Buggy");
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Ed Fox");
    EXPECT_EQ(RaceData->Name.GetValue(2), "Stock");
    // Buggy's runs are made again: its final goes before Stock A's, now row 2.
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 3.F 1.F 2.F"));
    EXPECT_EQ(ScreenRaceNumber, 1);
    EXPECT_TRUE(Notices.empty());
}

TEST_F(MeetingsScreenTest, RunningOrderDragsKeepTheNextRace)
{
    SmallMeeting();
    OverallRaceNumber = 3;
    TSetupMeetingsForm* Form = Open();
    auto* Grid = Control<TtvStringGrid>("MeetingOrderStringGrid");

    Form->OverallRowDropped(2, 5);
    EXPECT_EQ(OrderText(), Order("1.1 3.1 1.2 2.2 2.1 3.2 2.F 1.F 3.F"));
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(OverallRaceNumber, 2);

    Form->OverallRowDropped(5, 2);
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(OverallRaceNumber, 3);

    Form->OverallRowDropped(2, 2);
    // Past the last entry.
    Form->OverallRowDropped(2, 10);
    EXPECT_EQ(OrderText(), Order("1.1 2.1 3.1 1.2 2.2 3.2 2.F 1.F 3.F"));
}

// ---- The race class database on the race data page ----

class RaceClassDatabaseTest : public MeetingsScreenTest {
protected:
    void SetUp() override
    {
        MeetingsScreenTest::SetUp();
        SmallMeeting();
        TResizeRaceClass& Classes = DriverDatabase->RaceClass;
        const struct {
            const char* Name;
            int Minutes;
        } Kept[] = {{"Truggy", 6}, {"Touring", 8}, {"Open Practice", 4}};
        for (int k = 1; k <= 3; ++k) {
            Classes.Name.SetValue(k, QString::fromLatin1(Kept[k - 1].Name));
            Classes.DefaultHeatTime.SetValue(k, Kept[k - 1].Minutes);
            Classes.NumberHeats.SetValue(k, 2);
            Classes.NumberFinals.SetValue(k, 1);
            Classes.MinLap.SetValue(k, 10 + k);
        }
        DatabaseLoaded = true;
        LivePreferences->SelectedDataBase = 1;
    }

    void TearDown() override
    {
        DatabaseLoaded = false;
        MeetingsScreenTest::TearDown();
    }

    QListWidget* List() const { return Control<QListWidget>("RacesDatabaseList"); }
};

TEST_F(RaceClassDatabaseTest, TheListHoldsTheDatabaseClassesAndPastesTheSelectedOnes)
{
    ASSERT_NE(Open(), nullptr);
    QListWidget* Classes = List();
    ASSERT_EQ(Classes->count(), 3);
    EXPECT_EQ(Classes->item(0)->text(), "Truggy (6 mins)");
    EXPECT_EQ(Classes->item(2)->text(), "Open Practice (4 mins)");

    // Selected in list order, whatever order they were picked in.
    Classes->item(1)->setSelected(true);
    Classes->item(0)->setSelected(true);
    QTest::mouseClick(Control<QPushButton>("PasteRaceButton"), Qt::LeftButton);
    EXPECT_EQ(RaceData->Name.GetValue(4), "Truggy");
    EXPECT_EQ(RaceData->MinLap.GetValue(4), 11);
    EXPECT_EQ(RaceData->Name.GetValue(5), "Touring");
    EXPECT_EQ(RaceData->DefaultHeatTime.GetValue(5), 8);
    EXPECT_TRUE(Classes->selectedItems().isEmpty());
    EXPECT_EQ(GridRow("SetupMeetingRaceList", 5).value(0).trimmed(), "Touring");
    // Their heats join the running order.
    const QString Order = OrderText();
    for (const char* Run : {"4.1", "4.2", "5.1", "5.2"})
        EXPECT_TRUE(Order.split(' ').contains(QLatin1String(Run))) << Run << " in " << qPrintable(Order);
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
}

TEST_F(RaceClassDatabaseTest, PastingNeedsALoadedDatabase)
{
    ASSERT_NE(Open(), nullptr);
    DatabaseLoaded = false;
    List()->item(0)->setSelected(true);
    const int Errors = Dialogs.Count(TDialogKind::Error);
    QTest::mouseClick(Control<QPushButton>("PasteRaceButton"), Qt::LeftButton);
    EXPECT_TRUE(RaceData->Name.GetValue(4).isEmpty());
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), Errors + 1);
    EXPECT_TRUE(Dialogs.Texts().last().contains(QStringLiteral("requires a database to be loaded")));
}

TEST_F(RaceClassDatabaseTest, ADoubleClickPastesTheClassClicked)
{
    ASSERT_NE(Open(), nullptr);
    QListWidget* Classes = List();
    const QRect Second = Classes->visualItemRect(Classes->item(1));
    QTest::mouseClick(Classes->viewport(), Qt::LeftButton, {}, Second.center());
    QTest::mouseDClick(Classes->viewport(), Qt::LeftButton, {}, Second.center());
    EXPECT_EQ(RaceData->Name.GetValue(4), "Touring");
    EXPECT_TRUE(RaceData->Name.GetValue(5).isEmpty()) << "once, the class clicked only";
}

TEST_F(RaceClassDatabaseTest, TheLookUpBoxPastesAChosenClassAndNamesTheRowWithAnyOtherText)
{
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->FocusRaceRow(3);
    auto* Box = Control<TtvDatabaseComboBox>("RaceNameDatabaseComboBox");
    Box->setFocus();
    Box->lineEdit()->selectAll();
    QTest::keyClicks(Box, QStringLiteral("tour"));
    ASSERT_EQ(Box->count(), 1) << "the database's classes are looked up";
    QTest::keyClick(Box, Qt::Key_Down);
    QTest::keyClick(Box, Qt::Key_Return);
    EXPECT_EQ(RaceData->Name.GetValue(3), "Touring");
    EXPECT_EQ(RaceData->MinLap.GetValue(3), 12);
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), "Ed Fox") << "the row keeps its drivers";
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());

    // A text no class carries only names the row.
    Box->lineEdit()->selectAll();
    QTest::keyClicks(Box, QStringLiteral("Nitro"));
    QTest::keyClick(Box, Qt::Key_Return);
    EXPECT_EQ(RaceData->Name.GetValue(3), "Nitro");
    EXPECT_EQ(RaceData->MinLap.GetValue(3), 12);
}

// "Group sequence has been enforced for class: "
constexpr int NoticeGroupSequenceEnforced = 56;

// The screen shown and active at a laptop's size, so that focus and clicks go where a user's
// would; the race row editor scrolled to Control.
static void ShowRaceDataPageActive()
{
    SetupMeetingsForm->resize(1300, 740);
    SetupMeetingsForm->show();
    QApplication::setActiveWindow(SetupMeetingsForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));
}

static void ClickInto(QWidget* Control)
{
    if (auto* Scroll = SetupMeetingsForm->findChild<QScrollArea*>(QStringLiteral("ClassScrollBox")))
        Scroll->ensureWidgetVisible(Control);
    auto* Box = qobject_cast<QComboBox*>(Control);
    QWidget* Target = Box != nullptr && Box->lineEdit() != nullptr ? Box->lineEdit() : Control;
    QTest::mouseClick(Target, Qt::LeftButton, {}, QPoint(4, Target->height() / 2));
}

// Every field of a race row typed and left by Tab (twice: through the look-up box), by clicks
// (into the look-up box, then onto the row's line) and by Return (then Return in the look-up
// box): the row's line shows each value as the field is left, OK saves them all and the meeting
// read back holds them.
TEST_F(RaceClassDatabaseTest, EveryRaceRowFieldTypedInIsKeptHoweverItIsLeft)
{
    RaceRow(1, QStringLiteral("Alpha"), QLatin1Char(' '), 2, 1);
    RaceRow(2, QStringLiteral("Bravo"), QLatin1Char(' '), 2, 1);
    RaceRow(3, QStringLiteral("Charlie"), QLatin1Char(' '), 2, 1);
    ASSERT_NE(Open(), nullptr);
    ShowRaceDataPageActive();
    auto* Grid = Control<TtvStringGrid>("SetupMeetingRaceList");
    auto* LookUp = Control<TtvDatabaseComboBox>("RaceNameDatabaseComboBox");
    // The look-up has been used: its list holds the classes found, one of them the row's name.
    ClickInto(LookUp);
    LookUp->lineEdit()->selectAll();
    QTest::keyClicks(LookUp, QStringLiteral("T"));
    QTest::keyClick(LookUp, Qt::Key_Escape);
    ASSERT_GT(LookUp->count(), 0);
    struct TField {
        const char* Edit;
        std::function<QString(int Row)> Typed;
        std::function<QString(int Row)> Stored;
        int Column;  // of the row's line; -1 when the line does not show it
        // What the line shows there; the typed text when not given.
        std::function<QString(int Row)> Line = nullptr;
    };
    const QList<TField> Fields = {
        {"RaceNameEdit", [](int Row) { return QStringLiteral("Scale Fifty %1").arg(Row); },
         [](int Row) { return RaceData->Name.GetValue(Row); }, 0},
        {"DefaultHeatDurationEdit", [](int Row) { return QString::number(10 + Row); },
         [](int Row) { return QString::number(RaceData->DefaultHeatTime.GetValue(Row)); }, 1},
        {"NumHeatsEdit", [](int Row) { return QString::number(Row == 3 ? 1 : 3); },
         [](int Row) { return QString::number(RaceData->NumberHeats.GetValue(Row)); }, 2},
        {"DefaultFinalDurationEdit", [](int Row) { return QString::number(20 + Row); },
         [](int Row) { return QString::number(RaceData->DefaultFinalTime.GetValue(Row)); }, -1},
        {"MinimumLapEdit", [](int Row) { return QString::number(6 + Row); },
         [](int Row) { return QString::number(RaceData->MinLap.GetValue(Row)); }, -1},
        {"RaceGapEdit", [](int Row) { return QString::number(30 + Row); },
         [](int Row) { return QString::number(RaceData->Gap.GetValue(Row)); }, -1},
        {"RacePhoneticEdit", [](int Row) { return QStringLiteral("Scale fifty %1").arg(Row); },
         [](int Row) { return RaceData->Phonetic.GetValue(Row); }, -1},
        {"EstimateSecsEdit", [](int Row) { return QString::number(40 + Row); },
         [](int Row) { return QString::number(RaceData->RefuelDelay.GetValue(Row)); }, -1},
        {"GroupEdit", [](int Row) { return QString(QChar(u'A' + Row)); },
         [](int Row) { return QString(RaceData->Group.GetValue(Row)); }, 0,
         [](int Row) { return QStringLiteral("Scale Fifty %1 %2").arg(Row).arg(QChar(u'A' + Row)); }},
    };
    const QList<std::pair<const char*, std::function<void(TtvEdit*)>>> Ways = {
        {"Tab, Tab", [](TtvEdit* Edit) {
             QTest::keyClick(Edit, Qt::Key_Tab);
             QWidget* Next = QApplication::focusWidget();
             ASSERT_NE(Next, nullptr);
             QTest::keyClick(Next, Qt::Key_Tab);
         }},
        {"clicks", [LookUp, Grid](TtvEdit*) {
             ClickInto(LookUp);
             QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                               Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, ScreenRaceNumber).center()));
         }},
        {"Return", [LookUp](TtvEdit* Edit) {
             QTest::keyClick(Edit, Qt::Key_Return);
             ClickInto(LookUp);
             QTest::keyClick(LookUp, Qt::Key_Return);
         }},
    };
    for (int Way = 0; Way < Ways.size(); ++Way) {
        const int Row = Way + 1;
        SetupMeetingsForm->FocusRaceRow(Row);
        for (const TField& Field : Fields) {
            SCOPED_TRACE(std::string(Ways[Way].first) + " " + Field.Edit);
            auto* Edit = Control<TtvEdit>(Field.Edit);
            ClickInto(Edit);
            // A click goes where it is aimed; the focus is made sure of, the way the screen is left
            // being what is tried here.
            if (!Edit->hasFocus())
                Edit->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(Edit->hasFocus());
            Edit->selectAll();
            QTest::keyClicks(Edit, Field.Typed(Row));
            Ways[Way].second(Edit);
            EXPECT_EQ(Field.Stored(Row), Field.Typed(Row));
            if (Field.Column >= 0) {
                EXPECT_EQ(GridRow("SetupMeetingRaceList", Row).value(Field.Column).trimmed(),
                          Field.Line ? Field.Line(Row) : Field.Typed(Row))
                    << "the row's line shows it at once";
            }
        }
    }
    EXPECT_TRUE(std::none_of(Notices.begin(), Notices.end(), [](const auto& Notice) { return Notice.first == NoticeGroupSequenceEnforced; }))
        << "no class was pasted over the row";
    const QString File = EntriesFileName(SaveDirectory);
    QFile::remove(File);
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    ASSERT_TRUE(QFile::exists(File));
    for (int Row = 1; Row <= 3; ++Row)
        RaceData->MinLap.SetValue(Row, 0);
    ASSERT_TRUE(LoadEntries(true, SaveDirectory));
    for (int Row = 1; Row <= 3; ++Row)
        for (const TField& Field : Fields)
            // OK takes the letter off a class that has one race row only.
            if (QLatin1String(Field.Edit) != QLatin1String("GroupEdit")) {
                EXPECT_EQ(Field.Stored(Row), Field.Typed(Row)) << "row " << Row << " " << Field.Edit;
            }
}

// A class taken from the database through the look-up box, then changed on the row: entering the
// box and leaving it unchanged pastes nothing over the row.
TEST_F(RaceClassDatabaseTest, TheLookUpBoxLeftUnchangedChangesNothing)
{
    ASSERT_NE(Open(), nullptr);
    ShowRaceDataPageActive();
    SetupMeetingsForm->FocusRaceRow(3);
    auto* LookUp = Control<TtvDatabaseComboBox>("RaceNameDatabaseComboBox");
    ClickInto(LookUp);
    LookUp->lineEdit()->selectAll();
    QTest::keyClicks(LookUp, QStringLiteral("tour"));
    ASSERT_TRUE(LookUp->IsLookingUp());
    QListView* List = LookUp->LookupList();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(List->model()->index(0, 0)).center());
    ASSERT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Touring"));
    ASSERT_EQ(RaceData->MinLap.GetValue(3), 12);
    const int Pasted = SetupMeetingsForm->ChangesMade();

    auto* MinimumLap = Control<TtvEdit>("MinimumLapEdit");
    ClickInto(MinimumLap);
    MinimumLap->selectAll();
    QTest::keyClicks(MinimumLap, QStringLiteral("7"));
    for (const auto& [What, Leave] :
         {std::pair<const char*, std::function<void()>>{"click elsewhere", [] { ClickInto(Control<TtvEdit>("RaceGapEdit")); }},
          std::pair<const char*, std::function<void()>>{"Tab", [LookUp] { QTest::keyClick(LookUp, Qt::Key_Tab); }},
          std::pair<const char*, std::function<void()>>{"Return", [LookUp] { QTest::keyClick(LookUp, Qt::Key_Return); }}}) {
        SCOPED_TRACE(What);
        ClickInto(LookUp);
        ASSERT_TRUE(LookUp->hasFocus());
        Leave();
        EXPECT_EQ(RaceData->MinLap.GetValue(3), 7);
        EXPECT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Touring"));
    }
    EXPECT_TRUE(std::none_of(Notices.begin(), Notices.end(), [](const auto& Notice) { return Notice.first == NoticeGroupSequenceEnforced; }))
        << "no class was pasted over the row";
    EXPECT_GT(SetupMeetingsForm->ChangesMade(), Pasted);
}

// While a race holds the meeting, the race class database cannot paste classes into it.
TEST_F(RaceClassDatabaseTest, ARunningRaceLocksTheClassDatabaseToo)
{
    ASSERT_NE(Open(), nullptr);
    for (const auto& [State, Locked] : {std::pair{RUNNING_RACE, true}, std::pair{RUNNING_RACE_FINISHED, true},
                                        std::pair{RUNNING_RESULTS_CLOSED, true}, std::pair{RUNNING_NOTHING, false},
                                        std::pair{RUNNING_OPEN_PRACTICE, false}}) {
        SCOPED_TRACE(int(State));
        RaceRunningState = State;
        SetupMeetingsForm->FocusRaceRow(3);
        EXPECT_EQ(List()->isEnabled(), !Locked);
        EXPECT_EQ(Control<QPushButton>("PasteRaceButton")->isEnabled(), !Locked);
    }
}

// Pictures of the race data page and the drivers page as a laptop's screen (1366x768) shows
// them, the selected lines highlighted: the whole screen where there is one (a window manager
// placing the window), else the window.
TEST_F(RaceClassDatabaseTest, PictureOfTheRaceDataAndDriversPages)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP() << "TARVEX_SCREENSHOTS names no folder";
    LivePreferences->OptionsClub = true;
    LivePreferences->ShowClubInList = true;
    RaceEntries->Club.SetValue(1, 1, QStringLiteral("Eastside"));
    RaceEntries->EntryFees.SetValue(1, 1, 15);
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(SetupMeetingsForm));
    const auto Take = [&Folder](const QString& Name) {
        QCoreApplication::processEvents();
        QScreen* Screen = SetupMeetingsForm->screen();
        const QPixmap Picture = QGuiApplication::platformName() == QLatin1String("offscreen") ? SetupMeetingsForm->grab()
                                                                                                : Screen->grabWindow(0);
        EXPECT_TRUE(Picture.save(Folder + QLatin1Char('/') + Name));
    };
    SetupMeetingsForm->FocusRaceRow(2);
    SetupMeetingsForm->RefreshMeetingScreen(false);
    Take(QStringLiteral("SetupRaceDataPage.png"));
    SetupMeetingsForm->SelectPage(SetupDriversPage);
    ScreenRaceNumber = 1;
    SetupMeetingsForm->RefreshMeetingScreen(false);
    auto* Drivers = Control<TtvStringGrid>("MeetingDriversStringGrid");
    QTest::mouseClick(Drivers->viewport(), Qt::LeftButton, {}, Drivers->viewport()->mapFrom(Drivers, Drivers->CellRect(1, 2).center()));
    Take(QStringLiteral("SetupDriversPage.png"));
}

TEST_F(RaceClassDatabaseTest, ThePanelDocksOnEitherSideAndTheScreenMakesRoom)
{
    // On the screen size the program is used on, where the screen has room to widen.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    TSetupMeetingsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    Form->resize(1000, Form->height());
    auto* Label = Control<QLabel>("DockDBPanelLabel");
    auto* Left = Control<QWidget>("DatabaseLeftHolderPanel");
    auto* Right = Control<QWidget>("DatabaseRightHolderPanel");
    EXPECT_EQ(Label->text(), "Dock Right");
    EXPECT_FALSE(Form->RaceDatabaseDockedRight());
    const int Width = Form->width();

    QTest::mouseClick(Label, Qt::LeftButton);
    EXPECT_TRUE(Form->RaceDatabaseDockedRight());
    EXPECT_TRUE(Right->isVisible());
    EXPECT_FALSE(Left->isVisible());
    EXPECT_EQ(Label->text(), "Dock Left");
    EXPECT_EQ(Form->width(), Width + Right->width());
    // Docked right, the list still answers the pastes.
    List()->item(2)->setSelected(true);
    Form->PasteRaceButtonClick();
    EXPECT_EQ(RaceData->Name.GetValue(4), "Open Practice");

    QTest::mouseClick(Label, Qt::LeftButton);
    EXPECT_FALSE(Form->RaceDatabaseDockedRight());
    EXPECT_TRUE(Left->isVisible());
    EXPECT_FALSE(Right->isVisible());
    EXPECT_EQ(Label->text(), "Dock Right");
    EXPECT_EQ(Form->width(), Width);

    // Where the work area has less room than the panel's width, the screen widens only to it.
    Form->resize(1300, Form->height());
    QTest::mouseClick(Label, Qt::LeftButton);
    EXPECT_TRUE(Form->RaceDatabaseDockedRight());
    const QRect Area = Form->screen()->availableGeometry();
    EXPECT_LE(Form->width(), Area.width());
    EXPECT_TRUE(Area.contains(Form->geometry())) << Form->x() << " " << Form->width();
    QTest::mouseClick(Label, Qt::LeftButton);
    EXPECT_EQ(Form->width(), 1300);
}

TEST_F(RaceClassDatabaseTest, WithTheSettingOffThePanelOpensDockedRight)
{
    LivePreferences->DockRaceDatabaseLeft = false;
    TSetupMeetingsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->RaceDatabaseDockedRight());
    EXPECT_EQ(Control<QLabel>("DockDBPanelLabel")->text(), "Dock Left");
}

TEST_F(MeetingsScreenTest, PageKeysMoveBetweenRaceRowsOnTheRaceDataPage)
{
    SmallMeeting();
    TSetupMeetingsForm* Form = Open();
    Form->FocusRaceRow(1);
    auto* Grid = Control<TtvStringGrid>("SetupMeetingRaceList");
    Grid->setFocus();
    const struct {
        Qt::Key Key;
        int Row;
    } Steps[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2},
                 {Qt::Key_PageUp, 1},   {Qt::Key_PageUp, 1}};
    for (const auto& Step : Steps) {
        QTest::keyClick(Grid, Step.Key);
        EXPECT_EQ(ScreenRaceNumber, Step.Row);
        EXPECT_EQ(Grid->Row(), Step.Row);
    }
    // From an edit of the editor too; a typed value is kept before the row changes.
    auto* Heats = Control<TtvEdit>("NumHeatsEdit");
    Heats->setFocus();
    Heats->setText(QStringLiteral("3"));
    QTest::keyClick(Heats, Qt::Key_PageDown);
    EXPECT_EQ(RaceData->NumberHeats.GetValue(1), 3);
    EXPECT_EQ(ScreenRaceNumber, 2);
}

}  // namespace

namespace {

// The sorts are in the "Sort..." submenu and in the Sort button's drop-down; each opens the race
// chooser with its own options.
TEST_F(MeetingsScreenTest, SortCommandsReachTheRaceChooser)
{
    ASSERT_NE(Open(), nullptr);
    auto* SortMenu = SetupMeetingsForm->findChild<QMenu*>(QStringLiteral("SortMenu"));
    ASSERT_NE(SortMenu, nullptr);
    auto* SortPopupMenu = SetupMeetingsForm->findChild<QMenu*>(QStringLiteral("SortPopupMenu"));
    ASSERT_NE(SortPopupMenu, nullptr);
    EXPECT_EQ(SortMenu->actions().size(), 10);
    EXPECT_EQ(SortPopupMenu->actions().size(), 10);
    const struct {
        const char* Action;
        const char* Options;
    } Cases[] = {{"SortDriversRandomly", "C"}, {"SortDriversRearrangeDrop", "CN"}, {"SortDriversBySkill", "CL"}};
    for (const auto& Case : Cases) {
        auto* Action = SetupMeetingsForm->findChild<QAction*>(QString::fromLatin1(Case.Action));
        ASSERT_NE(Action, nullptr) << Case.Action;
        // The chooser opens with the command's options; Cancel leaves everything as it was.
        int Opened = 0;
        QString Options;
        RunOnModalDialog([&](TCustomDialogForm* Dialog) {
            auto* Chooser = qobject_cast<TWhatRaceForm*>(Dialog);
            ASSERT_NE(Chooser, nullptr);
            ++Opened;
            Options = Chooser->Options();
            Chooser->CancelButton->click();
        });
        Action->trigger();
        EXPECT_EQ(Opened, 1) << Case.Action;
        EXPECT_EQ(Options, QString::fromLatin1(Case.Options)) << Case.Action;
    }
}

// My First Class in four groups of eight, its groups allowed six drivers each: the sort by
// ranking needs two more groups and, asked, adds them; every driver is sorted into one of the
// six groups, the best in the top one, and the saved entries hold them so.
TEST_F(MeetingsScreenTest, ASortThatAddsGroupsPlacesEveryDriver)
{
    LivePreferences->MaximumCarsInRace = 8;
    LivePreferences->OptionsID3 = true;
    for (int Row = 1; Row <= 5; ++Row) {
        const bool First = Row <= 4;
        RaceRow(Row, First ? QStringLiteral("My First Class") : QStringLiteral("My Second Class"),
                First ? QChar(u'A' + Row - 1) : QChar(u' '), 1, 1);
        RaceData->MaximumCarsInRaceByClass.SetValue(Row, First ? 6 : 0);
        RaceData->DefaultHeatTime.SetValue(Row, 5);
        for (int Slot = 1; Slot <= (First ? 8 : 2); ++Slot) {
            const int Number = (Row - 1) * 8 + Slot;
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("My Driver %1").arg(Number));
            // The ranking: the lower the driver's number, the higher his ID#3.
            RaceEntries->ID3.SetValue(Row, Slot, int32_t(100 - Number));
        }
    }
    SetOrderText(Order("1.1 2.1 3.1 4.1 5.1 4.F 3.F 2.F 1.F 5.F"));
    MeetingDataLoaded = true;
    OverallRaceNumber = 1;
    ASSERT_NE(Open(), nullptr);
    Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Which is to be regarded as the highest level for sorting?"))
        .Answer(TDialogAnswer::Button(1), QStringLiteral("In which group are the best drivers to be placed?"))
        .Answer(TDialogAnswer::Yes(), QStringLiteral("Insufficient races to fit drivers! - 2 Race(s) need to be created"));
    RunOnModalDialog([](TCustomDialogForm* Dialog) {
        auto* Chooser = qobject_cast<TWhatRaceForm*>(Dialog);
        ASSERT_NE(Chooser, nullptr);
        const QList<QListWidgetItem*> Items = Chooser->RaceListBox->findItems(QStringLiteral("My First Class"), Qt::MatchContains);
        ASSERT_FALSE(Items.isEmpty());
        Chooser->RaceListBox->setCurrentItem(Items.first());
        Items.first()->setSelected(true);
        Chooser->OKButton->click();
    });
    Control<QAction>("SortByID3")->trigger();
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_NE(Request.Kind, TDialogKind::Error) << Request.Text.toStdString();
    Control<QAction>("SaveButton")->trigger();

    ASSERT_TRUE(LoadEntries(true, SaveDirectory));
    QStringList Placed;
    int Groups = 0;
    for (int Row = 1; !RaceData->Name.GetValue(Row).isEmpty(); ++Row) {
        if (RaceData->Name.GetValue(Row) != QStringLiteral("My First Class"))
            continue;
        ++Groups;
        int InRow = 0;
        for (int Slot = 1; Slot <= 8; ++Slot)
            if (const QString Name = RaceEntries->Name.GetValue(Row, Slot); !Name.isEmpty()) {
                Placed << Name;
                ++InRow;
            }
        EXPECT_LE(InRow, 6) << "group " << RaceData->Group.GetValue(Row).toLatin1();
        EXPECT_GE(InRow, 5) << "group " << RaceData->Group.GetValue(Row).toLatin1();
    }
    EXPECT_EQ(Groups, 6);
    EXPECT_EQ(Placed.size(), 32);
    EXPECT_EQ(QSet<QString>(Placed.begin(), Placed.end()).size(), 32);
    // The best, by the ranking, in the top group.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QStringLiteral("My Driver 1"));
}

}  // namespace

// A meeting whose entries file was damaged at loading (the backup offer turned down) cannot be
// saved over that file: OK says so, and the edits are kept on the screen or saved elsewhere.
TEST_F(MeetingsScreenTest, EditsOfAMeetingWhoseEntriesCannotBeSavedAreKeptOrSavedElsewhere)
{
    SmallMeeting();
    const QString Old = SaveResultsRoot + QStringLiteral("/Spring");
    SaveMeetingTo(Old);
    const QString File = EntriesFileName(Old);
    const QByteArray Damaged = DamageEntriesRaceRow(File, QStringLiteral("Buggy"));
    // The meeting's treasurer data holds the record of a driver who left.
    const QString Treasurer = QStringLiteral("/Treasurers Data.dat");
    const QString GoneRecord = QStringLiteral("Touring,\"Gone One\",N,15.00,False,0.00,0.00,0.00");
    WriteFileBytes(Old + Treasurer, "2018.2.9\r\n" + GoneRecord.toLatin1() + "\r\n");
    const QByteArray OldTreasurer = ReadFileBytes(Old + Treasurer);
    ASSERT_FALSE(Damaged.isEmpty());
    RaceData->Clear();
    OverallRaces->Clear();
    MeetingDataLoaded = false;
    ASSERT_NE(Open(), nullptr);

    // The meeting loaded through the Load button, its backup offer declined.
    auto* Bar = SetupMeetingsForm->findChild<QToolBar*>(QStringLiteral("SetupMeetingsToolBar"));
    ASSERT_NE(Bar, nullptr);
    QWidget* LoadButton = Bar->widgetForAction(SetupMeetingsForm->findChild<QAction*>(QStringLiteral("LoadMeetingToolButton")));
    ASSERT_NE(LoadButton, nullptr);
    AnswerChooser(Old);
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Loading Entries: an error occurred loading data from disk\r\n"
                                                       "Load data from a backup copy?"));
    QTest::mouseClick(LoadButton, Qt::LeftButton);
    ASSERT_TRUE(MeetingDataLoaded);
    ASSERT_TRUE(EntriesSaveRefused());

    // The first class renamed with the keys.
    SetupMeetingsForm->FocusRaceRow(1);
    auto* NameBox = Control<TtvDatabaseComboBox>("RaceNameDatabaseComboBox");
    NameBox->setFocus();
    NameBox->lineEdit()->selectAll();
    QTest::keyClicks(NameBox, QStringLiteral("Modified"));
    QTest::keyClick(NameBox, Qt::Key_Return);
    ASSERT_EQ(RaceData->Name.GetValue(1), "Modified");
    ASSERT_TRUE(SetupMeetingsForm->GetFormHasChanged());

    const QString Question = QStringLiteral("The entries cannot be saved: the entries file of this meeting could not be read");
    auto* Ok = Control<QPushButton>("OkButton");
    const QString Elsewhere = SaveResultsRoot + QStringLiteral("/Spring copy");
    QDir().mkpath(Elsewhere);
    struct TRefusedCase {
        const char* What;
        int Button;
        QString Folder;  // empty: the chooser is not expected
        bool Closes;
    };
    const TRefusedCase Cases[] = {
        {"keep the screen open", 2, QString(), false},
        {"the meeting's own folder is refused", 1, Old, false},
        {"the folder chooser cancelled", 1, QStringLiteral("-"), false},
        {"saved to another folder", 1, Elsewhere, true},
    };
    for (const TRefusedCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const qsizetype Before = Dialogs.Requests().size();
        Dialogs.Answer(TDialogAnswer::Button(Case.Button), Question);
        if (Case.Folder == QStringLiteral("-"))
            AnswerChooser(QString(), false);
        else if (!Case.Folder.isEmpty())
            AnswerChooser(Case.Folder);
        QTest::mouseClick(Ok, Qt::LeftButton);
        FinishClosing();
        ASSERT_GT(Dialogs.Requests().size(), Before);
        const TDialogRequest& Asked = Dialogs.Requests().at(Before);
        EXPECT_EQ(Asked.Caption, "Entries cannot be saved");
        EXPECT_EQ(Asked.Items, QStringList({"Save to another folder", "Keep the screen open"}));
        // The damaged file is never written over.
        EXPECT_EQ(ReadFileBytes(File), Damaged);
        EXPECT_EQ(SetupMeetingsForm && SetupMeetingsForm->isVisible(), !Case.Closes);
        if (!Case.Closes) {
            ASSERT_TRUE(SetupMeetingsForm);
            EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
        }
    }
    EXPECT_TRUE(ReadFileBytes(EntriesFileName(Elsewhere)).contains("Modified"));
    // The copy takes the meeting's treasurer data, brought up to date, with it; the meeting's
    // own folder keeps its file as it was, and no rollback copy of it.
    EXPECT_EQ(ReadFileBytes(Old + Treasurer), OldTreasurer);
    EXPECT_EQ(QDir(Old).entryList({QStringLiteral("Treasurers Data*")}, QDir::Files), QStringList({"Treasurers Data.dat"}));
    const QStringList Copied = ReadCrLfLines(Elsewhere + Treasurer);
    EXPECT_TRUE(Copied.contains(GoneRecord)) << Copied.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Copied.filter(QRegularExpression(QStringLiteral("^Modified,\"Ann Baker\","))).size() == 1)
        << Copied.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('|')).toStdString();
    ResetMeetingLoadState();
}

// A controlled practice takes its drivers from the races it includes: its row hides the group
// commands and the driver set-up menu, refuses "New Group", and its driver data lies under the
// notice, so no entry can be typed, pasted or dropped into it.
// A duration typed for one running-order entry stays with that entry: the practice sessions
// that All Practice puts before it start from the defaults.
TEST_F(MeetingsScreenTest, AnEntrysOwnDurationStaysWithItWhenAllPracticeAddsSessions)
{
    // The screen is wider than the test program's own: it runs on one of the size it is used on.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    TSetupMeetingsForm* Form = OpenSmallMeetingActive();
    ASSERT_NE(Form, nullptr);
    auto* Pages = Control<QTabWidget>("MeetingPageControl");
    const auto ClickTab = [Pages](int Page) {
        QTest::mouseClick(Pages->tabBar(), Qt::LeftButton, {}, Pages->tabBar()->tabRect(Page).center());
        ASSERT_EQ(Pages->currentIndex(), Page);
    };
    ClickTab(SetupRunningOrderPage);
    auto* Order = Control<TtvStringGrid>("MeetingOrderStringGrid");
    const auto OrderRowPoint = [Order](int Row) { return Order->viewport()->mapFrom(Order, Order->CellRect(1, Row).center()); };
    QTest::mouseClick(Order->viewport(), Qt::LeftButton, {}, OrderRowPoint(1));
    auto* DefaultTime = Control<QCheckBox>("MeetingRaceTimeDefaultCheckBox");
    QTest::mouseClick(DefaultTime, Qt::LeftButton);
    ASSERT_FALSE(DefaultTime->isChecked());
    auto* Time = Control<TtvEdit>("MeetingRaceTimeEdit");
    ASSERT_TRUE(Time->isVisible());
    QTest::mouseClick(Time, Qt::LeftButton);
    Time->selectAll();
    QTest::keyClicks(Time, QStringLiteral("3"));
    // MultiEdit offered for the duration, then cancelled.
    RunOnModalDialog([](TCustomDialogForm* Dialog) { QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton); });
    QTest::mouseClick(Control<QPushButton>("MeetingMultiEditButton"), Qt::LeftButton);
    // The screen is active again once the dialog has gone, as the window manager makes it.
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    ClickTab(SetupRaceDataPage);
    QTest::mouseClick(Control<QPushButton>("AllPracticeButton"), Qt::LeftButton);
    ASSERT_EQ(RaceData->Name.GetValue(1), "Controlled Practice for: Stock A");
    ClickTab(SetupRunningOrderPage);
    QTest::mouseClick(Order->viewport(), Qt::LeftButton, {}, OrderRowPoint(1));

    // The practice's first session: the class default, shown so.
    ASSERT_EQ(OverallRaces->RacePointer.GetValue(1), 1);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(1), 0);
    EXPECT_TRUE(DefaultTime->isChecked());
    EXPECT_FALSE(Time->isVisible());
    // The entry the duration was typed for keeps it.
    int Typed = 0;
    for (int p = 1; OverallRaces->RacePointer.GetValue(p) != 0; ++p)
        if (OverallRaces->RaceTime.GetValue(p) != 0) {
            EXPECT_EQ(Typed, 0) << "one entry has its own duration";
            Typed = p;
        }
    ASSERT_GT(Typed, 0);
    EXPECT_EQ(OverallRaces->RaceTime.GetValue(Typed), 3);
    EXPECT_EQ(RaceData->Name.GetValue(OverallRaces->RacePointer.GetValue(Typed)), "Stock");
    EXPECT_EQ(RaceData->Group.GetValue(OverallRaces->RacePointer.GetValue(Typed)), QLatin1Char('A'));
    EXPECT_EQ(OverallRaces->RoundNo.GetValue(Typed), 1);
}

// A right click on the running order's first column offers the entries' menu, for the entry
// clicked, as a right click on its other columns does.
TEST_F(MeetingsScreenTest, ARightClickOnTheRaceColumnOfTheRunningOrderShowsItsMenu)
{
    SmallMeeting();
    SetupPageIndex = SetupRunningOrderPage;
    ASSERT_NE(Open(), nullptr);
    auto* Order = Control<TtvStringGrid>("MeetingOrderStringGrid");
    for (int Col : {1, 0}) {
        SCOPED_TRACE(Col);
        QWidget* Area = Col < Order->FixedCols() ? Order->verticalHeader()->viewport() : Order->viewport();
        const QPoint Pos = Area->mapFrom(Order, Order->CellRect(Col, 3 - Col).center());
        // The right button's press and release, then the menu request they make.
        QTest::mouseClick(Area, Qt::RightButton, {}, Pos);
        QContextMenuEvent RightClick(QContextMenuEvent::Mouse, Pos, Area->mapToGlobal(Pos));
        QApplication::sendEvent(Area, &RightClick);
        auto* Menu = Control<QMenu>("MeetingSetupRightClickPopupMenu");
        ASSERT_NE(Menu, nullptr);
        EXPECT_TRUE(Menu->isVisible());
        EXPECT_EQ(MenuCaptions(Menu).value(0), QStringLiteral("Delete: ") + Order->Cells(0, 3 - Col) + " " + Order->Cells(1, 3 - Col));
        Menu->close();
    }
}

TEST_F(MeetingsScreenTest, APracticeRowHidesTheGroupCommandsAndLocksItsDriverData)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    SmallMeeting();
    // The database tree shows, and lies under the notice too.
    LivePreferences->OptionsDatabase = true;
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1300, 760);
    SetupMeetingsForm->SelectPage(SetupRaceDataPage);
    const auto GroupCommandsShown = [] {
        return QList<bool>{SetupMeetingsForm->findChild<QWidget*>(QStringLiteral("GroupHolderPanel"))->isVisible(),
                           SetupMeetingsForm->findChild<QAction*>(QStringLiteral("NewGroupMenu"))->isVisible(),
                           SetupMeetingsForm->findChild<QAction*>(QStringLiteral("NewGroupToolButton"))->isVisible(),
                           SetupMeetingsForm->findChild<QMenu*>(QStringLiteral("DriverSetupMenu"))->menuAction()->isVisible()};
    };
    const QList<bool> AllShown{true, true, true, true};
    const QList<bool> NoneShown{false, false, false, false};
    EXPECT_EQ(GroupCommandsShown(), AllShown);

    // "All Practice" puts a practice before each of the three races, "New Practice" one more on top.
    QTest::mouseClick(Control<QPushButton>("AllPracticeButton"), Qt::LeftButton);
    ASSERT_EQ(NamedRaceRows(), 6);
    EXPECT_EQ(RaceData->Name.GetValue(1), "Controlled Practice for: Stock A");
    QTest::mouseClick(Control<QPushButton>("NewPracticeButton"), Qt::LeftButton);
    ASSERT_EQ(NamedRaceRows(), 7);
    ASSERT_TRUE(RaceData->ControlPractice.GetValue(1));
    EXPECT_TRUE(RaceData->Name.GetValue(1).startsWith(QStringLiteral("Controlled Practice created ")));
    EXPECT_EQ(ScreenRaceNumber, 1);
    EXPECT_EQ(GroupCommandsShown(), NoneShown);

    // New Group's key and command make no second practice.
    QTest::keyClick(SetupMeetingsForm, Qt::Key_G, Qt::AltModifier);
    SetupMeetingsForm->NewGroupButtonClick();
    EXPECT_EQ(NamedRaceRows(), 7);

    // A race row shows the group commands again; its entry goes to the paste buffer.
    SetupMeetingsForm->FocusRaceRow(5);
    ASSERT_EQ(RaceData->Name.GetValue(5), "Stock");
    EXPECT_EQ(GroupCommandsShown(), AllShown);
    ASSERT_TRUE(SetupMeetingsForm->SelectPage(SetupDriversPage));
    ScreenDriverNumber = 1;
    SetupMeetingsForm->RefreshMeetingScreen(false);
    QTest::mouseClick(Control<QPushButton>("CopyButton"), Qt::LeftButton);

    // The practice chosen from the drivers page's race list.
    auto* Races = Control<QListWidget>("MeetingDriversRaceListBox");
    QTest::mouseClick(Races->viewport(), Qt::LeftButton, {}, Races->visualItemRect(Races->item(0)).center());
    ASSERT_EQ(ScreenRaceNumber, 1);
    auto* Page = Control<TDriversPage>("DriversPage");
    auto* Notice = Control<QLabel>("NoAccessToDriverDataPanel");
    EXPECT_TRUE(Notice->isVisible());
    EXPECT_EQ(Notice->text(), "Driver data cannot be changed when a Control Practice  is selected.");
    auto* NameBox = Control<TtvDatabaseComboBox>("LookupByNameComboBox");
    EXPECT_TRUE(Notice->geometry().contains(NameBox->mapTo(Page, NameBox->rect().center())));
    EXPECT_TRUE(Notice->geometry().contains(
        Control<QWidget>("MeetingDriversDatabaseList")->mapTo(Page, QPoint(5, 5))));

    // Typed, pasted or dropped: nothing enters the practice.
    QTest::mouseClick(NameBox->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(NameBox, QStringLiteral("Ghost Racer"));
    QTest::keyClick(NameBox, Qt::Key_Return);
    QTest::mouseClick(Control<QToolButton>("PasteFromBufferButton"), Qt::LeftButton);
    auto* Grid = Control<TtvStringGrid>("MeetingDriversStringGrid");
    const QPoint Slot = Grid->viewport()->mapTo(Page, Grid->CellRect(1, 2).center());
    const QPoint PracticeItem = Races->viewport()->mapTo(Page, Races->visualItemRect(Races->item(0)).center());
    EXPECT_EQ(Page->MeetingDriversCheckIfDropOk(Slot), NoDropRow);
    EXPECT_EQ(Page->MeetingDriversDatabaseCheckIfDropOk(Slot), NoDropRow);
    EXPECT_EQ(Page->MeetingDriversCheckIfDropOk(PracticeItem), NoDropRow);
    EXPECT_EQ(Page->MeetingDriversDatabaseCheckIfDropOk(PracticeItem), NoDropRow);
    for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car)
        EXPECT_TRUE(RaceEntries->Name.GetValue(1, Car).trimmed().isEmpty()) << Car;

    // Back on a race, the driver data is open again and the notice gone.
    QTest::mouseClick(Races->viewport(), Qt::LeftButton, {}, Races->visualItemRect(Races->item(4)).center());
    ASSERT_EQ(ScreenRaceNumber, 5);
    EXPECT_FALSE(Notice->isVisible());
    EXPECT_TRUE(NameBox->isEnabled());
    EXPECT_EQ(Page->MeetingDriversCheckIfDropOk(PracticeItem), NoDropRow);
    EXPECT_EQ(Page->MeetingDriversDatabaseCheckIfDropOk(PracticeItem), NoDropRow);
    const QPoint BuggyItem = Races->viewport()->mapTo(Page, Races->visualItemRect(Races->item(6)).center());
    EXPECT_EQ(Page->MeetingDriversCheckIfDropOk(BuggyItem), 7);
}

// Each creation link of the race data page makes the row its caption names; the race class
// database's heading appends a blank race as "Create a new (blank) race" does.
TEST_F(MeetingsScreenTest, TheCreationLinksOfTheRaceDataPageMakeTheirRows)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    SmallMeeting();
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1300, 760);
    SetupMeetingsForm->SelectPage(SetupRaceDataPage);
    // The click lands on the start of the link's text.
    const auto ClickLink = [](QLabel* Link) {
        QTest::mouseClick(Link, Qt::LeftButton, {}, QPoint(4, Link->height() / 2));
    };
    struct TLinkCase {
        const char* Label;
        const char* Caption;
        int FocusRow;
        int Rows;          // race rows after the click
        QString NewRow;    // the name of the row made (its start), and where it stands
        int NewRowAt;
        bool Practice;
    };
    const TLinkCase Cases[] = {
        {"CreateNewRaceLabel", "Create a new (blank) race", 1, 4, QStringLiteral("<New Race>"), 4, false},
        {"NewGroupLabel", "Create new group for this class", 3, 5, QStringLiteral("Buggy"), 4, false},
        {"NewPracticeLabel", "Create control practice", 1, 6, QStringLiteral("Controlled Practice created "), 1, true},
        {"AllPracticeLabel", "Control practice all races", 2, 12, QStringLiteral("Controlled Practice for: "), 1, true},
    };
    for (const TLinkCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        SetupMeetingsForm->FocusRaceRow(Case.FocusRow);
        auto* Link = Control<QLabel>(Case.Label);
        ASSERT_TRUE(Link->isVisible());
        EXPECT_TRUE(Link->text().contains(QString::fromLatin1(Case.Caption)));
        ClickLink(Link);
        EXPECT_EQ(NamedRaceRows(), Case.Rows);
        QStringList Names;
        for (int Row = 1; Row <= NamedRaceRows(); ++Row)
            Names << RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row);
        EXPECT_TRUE(RaceData->Name.GetValue(Case.NewRowAt).startsWith(Case.NewRow)) << Names.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(RaceData->ControlPractice.GetValue(Case.NewRowAt), Case.Practice);
    }
    // A practice row has no groups: its new-group link is hidden.
    SetupMeetingsForm->FocusRaceRow(1);
    EXPECT_FALSE(Control<QLabel>("NewGroupLabel")->isVisible());

    auto* Heading = Control<QLabel>("RacesDatabaseLabel");
    EXPECT_EQ(Heading->text(), " Race Class database");
    QTest::mouseClick(Heading, Qt::LeftButton);
    EXPECT_EQ(NamedRaceRows(), 13);
    EXPECT_EQ(RaceData->Name.GetValue(13), "<New Race>");
}

// The menu items that name a driver or the first ID number use the user's own words.
TEST_F(MeetingsScreenTest, MenuCaptionsUseTheUsersWords)
{
    SmallMeeting();
    LivePreferences->DescriptionDriver = QStringLiteral("Racer");
    LivePreferences->DescriptionID1 = QStringLiteral("Licence");
    LivePreferences->DescriptionMeeting = QStringLiteral("Event");
    LivePreferences->OptionsID1 = true;
    ASSERT_NE(Open(), nullptr);
    const auto Caption = [](const char* Name) {
        return SetupMeetingsForm->findChild<QAction*>(QString::fromLatin1(Name))->text();
    };
    EXPECT_EQ(Caption("AllocateDriversID1"), "Allocate Racer Licence");
    EXPECT_EQ(Caption("FollowingID"), "Get Next Licence");
    EXPECT_EQ(Caption("NewMeetingMenu"), "New Event...");
    EXPECT_EQ(SetupMeetingsForm->findChild<QMenu*>(QStringLiteral("DriverSetupMenu"))->title(), "Setup Racers");
}

// A race row pressed, held for the installation's drag delay and let go over another row moves
// there; let go over itself it stays, over an empty row it beeps and nothing moves.
TEST_F(MeetingsScreenTest, ARaceRowDraggedOntoAnotherRowMovesThere)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    TSetupMeetingsForm* Form = OpenSmallMeetingActive();
    ASSERT_NE(Form, nullptr);
    static int Beeps;
    Beeps = 0;
    const TScopedSeam Beep(BeepRoutine, TBeepRoutine([] { ++Beeps; }));
    const TScopedSeam Delay(DragDropDelaySetting, std::function<int()>([] { return 400; }));
    auto* Grid = Control<TtvStringGrid>("SetupMeetingRaceList");
    QWidget* Viewport = Grid->viewport();
    const auto RowPoint = [Grid](int Row) { return Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, Row).center()); };
    const auto Names = [] {
        QStringList Shown;
        for (int Row = 1; Row <= NamedRaceRows(); ++Row)
            Shown << RaceData->Name.GetValue(Row);
        return Shown.join(QLatin1Char(','));
    };
    struct TDragCase {
        int From;
        int To;
        Qt::CursorShape Cursor;
        QString After;
        int Beeps;
    };
    const TDragCase Cases[] = {
        {3, 1, Qt::DragMoveCursor, QStringLiteral("Buggy,Stock,Stock"), 0},
        {2, 2, Qt::DragMoveCursor, QStringLiteral("Buggy,Stock,Stock"), 0},
        {2, 4, Qt::ForbiddenCursor, QStringLiteral("Buggy,Stock,Stock"), 1},
    };
    for (const TDragCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.From << " to " << Case.To);
        QTest::mousePress(Viewport, Qt::LeftButton, {}, RowPoint(Case.From));
        EXPECT_EQ(ScreenRaceNumber, Case.From);
        ASSERT_EQ(Form->RaceDragState(), 1);
        ASSERT_NE(Form->RaceDragTimer(), nullptr);
        EXPECT_EQ(Form->RaceDragTimer()->interval(), 400);
        Form->RaceDragTimerFired();
        ASSERT_EQ(Form->RaceDragState(), 2);
        ASSERT_TRUE(Form->RaceDragWindow()->isVisible());
        EXPECT_EQ(Form->RaceDragWindow()->text(), RaceData->Name.GetValue(Case.From));
        QTest::mouseMove(Viewport, RowPoint(Case.To));
        EXPECT_EQ(Grid->cursor().shape(), Case.Cursor);
        // The drag window follows the pointer, standing just above it.
        const QPoint Pointer = Grid->mapToGlobal(Grid->viewport()->mapTo(Grid, RowPoint(Case.To)));
        EXPECT_EQ(Form->RaceDragWindow()->geometry().bottom() + 1, Pointer.y());
        EXPECT_EQ(ScreenRaceNumber, Case.From) << "the dragged row stays focused";
        QTest::mouseRelease(Viewport, Qt::LeftButton, {}, RowPoint(Case.To));
        EXPECT_EQ(Form->RaceDragState(), 0);
        EXPECT_FALSE(Form->RaceDragWindow()->isVisible());
        EXPECT_EQ(Grid->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(Names(), Case.After);
        EXPECT_EQ(Beeps, Case.Beeps);
        EXPECT_EQ(ScreenRaceNumber, 1);
    }
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Ed Fox");

    // A press let go before the delay is a click: no drag window, nothing moved.
    QTest::mousePress(Viewport, Qt::LeftButton, {}, RowPoint(2));
    QTest::mouseRelease(Viewport, Qt::LeftButton, {}, RowPoint(3));
    EXPECT_EQ(Form->RaceDragState(), 0);
    EXPECT_FALSE(Form->RaceDragWindow()->isVisible());
    EXPECT_EQ(Names(), "Buggy,Stock,Stock");
}

// Leaves pictures of a practice row's pages and of a race row being dragged where
// TARVEX_SCREENSHOTS names a folder.
TEST_F(MeetingsScreenTest, PictureOfAPracticeRowAndARaceRowDrag)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP() << "TARVEX_SCREENSHOTS names no folder";
    SmallMeeting();
    TSetupMeetingsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    Form->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    QApplication::setActiveWindow(Form);
    const auto Take = [&Folder, Form](const QString& Name) {
        QTest::qWait(300);
        const QPixmap Picture = QGuiApplication::platformName() == QLatin1String("offscreen") ? Form->grab()
                                                                                                : Form->screen()->grabWindow(0);
        EXPECT_TRUE(Picture.save(Folder + QLatin1Char('/') + Name));
    };
    Form->SelectPage(SetupRaceDataPage);
    Form->NewPracticeButtonClick();
    Take(QStringLiteral("PracticeRaceDataPage.png"));
    Form->SelectPage(SetupDriversPage);
    Form->RefreshMeetingScreen(false);
    Take(QStringLiteral("PracticeDriversPage.png"));

    Form->SelectPage(SetupRaceDataPage);
    auto* Grid = Control<TtvStringGrid>("SetupMeetingRaceList");
    QWidget* Viewport = Grid->viewport();
    const auto RowPoint = [Grid](int Row) { return Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, Row).center()); };
    QTest::mousePress(Viewport, Qt::LeftButton, {}, RowPoint(4));
    Form->RaceDragTimerFired();
    QTest::mouseMove(Viewport, RowPoint(2));
    QCursor::setPos(Viewport->mapToGlobal(RowPoint(2)));
    Take(QStringLiteral("RaceRowDrag.png"));
    QTest::mouseRelease(Viewport, Qt::LeftButton, {}, RowPoint(2));
}

namespace {

// A grab of the setup screen as it is now, into the PNG file the variable names (nothing
// without it).
void GrabSetupScreen(const char* Variable)
{
    const QString File = qEnvironmentVariable(Variable);
    if (File.isEmpty() || !SetupMeetingsForm)
        return;
    QApplication::processEvents();
    // On a real screen, what the screen shows: pixels a widget left unpainted are seen there.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        SetupMeetingsForm->show();
        SetupMeetingsForm->raise();
        QTest::qWait(300);
        SetupMeetingsForm->screen()->grabWindow(0).save(File);
        return;
    }
    SetupMeetingsForm->grab().save(File);
}

// The texts of the running order's rows as the grid draws them, the first column included.
QList<QStringList> DrawnRunningOrder(TtvStringGrid* Grid)
{
    QList<QStringList> Rows;
    const QAbstractItemModel* Model = Grid->model();
    for (int Row = 0; Row < Model->rowCount(); ++Row) {
        QStringList Line{Model->headerData(Row, Qt::Vertical, Qt::DisplayRole).toString()};
        for (int Col = 0; Col < Model->columnCount(); ++Col)
            Line << Model->data(Model->index(Row, Col), Qt::DisplayRole).toString();
        Rows << Line;
    }
    return Rows;
}

// After rows of the running order were dragged, a new meeting made from a template shows its
// own races in every column of the running order, as drawn.
TEST_F(MeetingsScreenTest, TheRunningOrderOfANewMeetingFromATemplateShowsOnlyItsRaces)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    const QString OldTemplates = Templates;
    Templates = VersionDataArea + QStringLiteral("/Templates");
    QDir().mkpath(Templates);
    // The template: one class of two heats.
    RaceRow(1, QStringLiteral("Truck"), QLatin1Char(' '), 2, 0);
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Tom Hill"));
    SetOrderText(QStringLiteral("1.1 1.2"));
    MeetingDataLoaded = true;
    KeptTemplateName = QStringLiteral("Trucks");
    ASSERT_TRUE(SaveMeetingTemplate(true, QString()));
    RaceData->Clear();
    RaceEntries->Clear();
    OverallRaces->Clear();

    SmallMeeting();
    TSetupMeetingsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    Form->resize(1366, 740);
    Form->SelectPage(SetupRunningOrderPage);
    auto* Grid = Control<TtvStringGrid>("MeetingOrderStringGrid");
    QApplication::processEvents();
    // A row dragged down with the mouse.
    const auto RowCentre = [Grid](int Row) {
        return Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, Row).center());
    };
    auto* Page = Form->findChild<TRunningOrderPage*>();
    ASSERT_NE(Page, nullptr);
    QTest::mousePress(Grid->viewport(), Qt::LeftButton, {}, RowCentre(2));
    ASSERT_NE(Page->DragTimer(), nullptr);
    // Held long enough: the drag starts.
    Page->DragTimer()->stop();
    Page->DragTimerFired();
    QTest::mouseMove(Grid->viewport(), RowCentre(5));
    QTest::mouseRelease(Grid->viewport(), Qt::LeftButton, {}, RowCentre(5));
    ASSERT_EQ(OrderText(), Order("1.1 3.1 1.2 2.2 2.1 3.2 2.F 1.F 3.F"));

    // New, then the template.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    AnswerChooser(QString());
    QToolBar* Bar = SetupMeetingsForm->findChild<QToolBar*>(QStringLiteral("SetupMeetingsToolBar"));
    ASSERT_NE(Bar, nullptr);
    const auto Press = [&](const char* Button) {
        QWidget* Pressed = Bar->widgetForAction(SetupMeetingsForm->findChild<QAction*>(QString::fromLatin1(Button)));
        ASSERT_NE(Pressed, nullptr) << Button;
        QTest::mouseClick(Pressed, Qt::LeftButton);
    };
    Press("NewMeetingToolButton");
    ASSERT_TRUE(SetupMeetingsForm);
    Dialogs.Answer(TDialogAnswer::ListItem(0), QStringLiteral("Select a template to be used."));
    Press("LoadTemplateToolButton");
    ASSERT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Truck"));
    SetupMeetingsForm->SelectPage(SetupRunningOrderPage);
    QApplication::processEvents();
    Grid = Control<TtvStringGrid>("MeetingOrderStringGrid");
    const QList<QStringList> Drawn = DrawnRunningOrder(Grid);
    ASSERT_EQ(Drawn.size(), 3);
    EXPECT_EQ(Drawn.at(0).value(0).trimmed(), QStringLiteral("Truck"));
    EXPECT_EQ(Drawn.at(1).value(0).trimmed(), QStringLiteral("Truck"));
    EXPECT_EQ(Drawn.at(2).value(0).trimmed(), QStringLiteral("Truck"));
    // Every part of the screen paints: none is left showing what was on the screen before.
    for (const QWidget* Part : SetupMeetingsForm->findChildren<QWidget*>()) {
        if (Part->isVisible()) {
            EXPECT_TRUE(Part->updatesEnabled()) << Part->metaObject()->className() << " " << qPrintable(Part->objectName())
                                                << " in " << qPrintable(Part->parentWidget()->objectName());
        }
    }
    GrabSetupScreen("TARVEX_GRAB_TEMPLATE_RUNNING_ORDER");
    Templates = OldTemplates;
    KeptTemplateName.clear();
}

}  // namespace

namespace {

// A meeting that could not be loaded (its entries file damaged, the backup offer turned down)
// leaves no trace of the meeting shown before: only the warning shows.
TEST_F(MeetingsScreenTest, AfterADeclinedDamagedLoadOnlyTheWarningShows)
{
    // Its window is wider than the test program's own screen: it runs on one of the size the
    // program is used on, where the window stays as the test sized it.
    if (RanOnScreen(QSize(1366, 768)))
        return;
    SmallMeeting();
    SaveMeetingTo(SaveDirectory);
    const QString File = EntriesFileName(SaveDirectory);
    ASSERT_NE(Open(), nullptr);
    SetupMeetingsForm->resize(1366, 740);
    SetupMeetingsForm->SelectPage(SetupDriversPage);
    // Damaged since: its version line is no version.
    const QByteArray Whole = ReadFileBytes(File);
    WriteFileBytes(File, "damaged" + Whole.mid(Whole.indexOf("\r\n")));

    QToolBar* Bar = SetupMeetingsForm->findChild<QToolBar*>(QStringLiteral("SetupMeetingsToolBar"));
    ASSERT_NE(Bar, nullptr);
    QWidget* ReloadButton = Bar->widgetForAction(SetupMeetingsForm->findChild<QAction*>(QStringLiteral("ReloadLastMeeting")));
    ASSERT_NE(ReloadButton, nullptr);
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Loading Entries: an error occurred loading data from disk\r\n"
                                                       "Load data from a backup copy?"));
    QTest::mouseClick(ReloadButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(MeetingDataLoaded);
    ASSERT_TRUE(SetupMeetingsForm);

    EXPECT_TRUE(Control<QLabel>("NoMeetingLoadedWarningLabel")->isVisible());
    EXPECT_FALSE(Control<QTabWidget>("MeetingPageControl")->isVisible());
    EXPECT_TRUE(Control<QLabel>("InfoLabel")->text().isEmpty()) << qPrintable(Control<QLabel>("InfoLabel")->text());
    // Nothing of the meeting before is in sight.
    for (const QLabel* Label : SetupMeetingsForm->findChildren<QLabel*>()) {
        if (Label->isVisible()) {
            EXPECT_FALSE(Label->text().contains(QStringLiteral("Stock")) || Label->text().contains(QStringLiteral("Total")))
                << qPrintable(Label->objectName()) << ": " << qPrintable(Label->text());
        }
    }
    GrabSetupScreen("TARVEX_GRAB_DECLINED_LOAD");
    // Another switch-over to the drivers page through a page change shows nothing either.
    SetupMeetingsForm->RefreshMeetingScreen(false);
    EXPECT_TRUE(Control<QLabel>("InfoLabel")->text().isEmpty());
    ResetMeetingLoadState();
}

}  // namespace

namespace {

QString RowCaption(const char* Field)
{
    QWidget* Control = SetupMeetingsForm->findChild<QWidget*>(QString::fromLatin1(Field));
    if (Control == nullptr)
        return QStringLiteral("(no %1)").arg(QString::fromLatin1(Field));
    for (QWidget* Panel = Control->parentWidget(); Panel != nullptr; Panel = Panel->parentWidget())
        if (auto* Form = qobject_cast<QFormLayout*>(Panel->layout()))
            if (auto* Label = qobject_cast<QLabel*>(Form->labelForField(Control)))
                return Label->text();
    return QString();
}

// The captions that carry the club's words read them as they are when the screen opens again
// (as it does after the Preferences window), and the club transponder note follows its option.
TEST_F(MeetingsScreenTest, TheCaptionsFollowTheUsersWordsAndTheClubTransponderOption)
{
    SmallMeeting();
    TPreferences& P = *LivePreferences;
    P.OptionsQuickDriverEntry = true;
    P.OptionsID1 = true;
    P.OptionsTransponders = true;
    P.RaceInputMethod = QLatin1Char('N');
    const struct {
        const char* Id1;
        const char* Heat;
        const char* Final;
        bool Club;
        const char* ClubNote;
    } Cases[] = {
        {"Licence", "Heat", "Final", true, "Set to zero to use a Club transponder"},
        {"BRCA No", "Qualifier", "Main", false, "Club transponders switched off in Preferences-View"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Id1);
        P.DescriptionID1 = QString::fromLatin1(Case.Id1);
        P.DescriptionMeetingHeat = QString::fromLatin1(Case.Heat);
        P.DescriptionMeetingFinal = QString::fromLatin1(Case.Final);
        P.OptionsClubTransponders = Case.Club;
        ASSERT_NE(Open(), nullptr);
        SetupMeetingsForm->resize(1366, 740);
        SetupMeetingsForm->SelectPage(SetupDriversPage);
        QApplication::processEvents();
        const QString Heat = QString::fromLatin1(Case.Heat);
        const QString Final = QString::fromLatin1(Case.Final);
        EXPECT_EQ(Control<QLabel>("QuickExplanationLabel")->text(),
                  QStringLiteral("Select a driver from the database using Name or ") + P.DescriptionID1 +
                      QStringLiteral(", select a race from the drop list and click \"Paste\""));
        EXPECT_TRUE(Control<QLabel>("QuickExplanationLabel")->isVisible());
        EXPECT_EQ(RowCaption("QuickLookupByIDDatabaseComboBox"), P.DescriptionID1);
        EXPECT_EQ(RowCaption("LookupByIDDatabaseComboBox"), P.DescriptionID1);
        EXPECT_EQ(Control<QLabel>("ClubTransponderLabel")->text(), QString::fromLatin1(Case.ClubNote));
        EXPECT_TRUE(Control<QLabel>("ClubTransponderLabel")->isVisible());
        GrabSetupScreen(Case.Club ? "TARVEX_GRAB_DRIVERS_CAPTIONS" : "TARVEX_GRAB_DRIVERS_CAPTIONS_2");
        if (const QString Quick = qEnvironmentVariable("TARVEX_GRAB_QUICK_PANEL"); !Quick.isEmpty() && Case.Club)
            Control<QWidget>("QuickEntryPanel")->grab().save(Quick);
        EXPECT_EQ(Control<QLabel>("DroppedEditLabel")->text(), Heat + QStringLiteral("s dropped if combining qualifying/Rounds races"));
        EXPECT_EQ(Control<QLabel>("NumDroppedFinalsEditLabel")->text(), Final + QStringLiteral("s dropped if combining multiple finals"));
        EXPECT_EQ(Control<QLabel>("PracticeSessionsEditLabel")->text(), QStringLiteral("Number of ") + Heat + QStringLiteral("s"));
        SetupMeetingsForm->SelectPage(SetupRaceDataPage);
        GrabSetupScreen(Case.Club ? "TARVEX_GRAB_RACE_DATA_CAPTIONS" : "TARVEX_GRAB_RACE_DATA_CAPTIONS_2");
    }
}

}  // namespace
