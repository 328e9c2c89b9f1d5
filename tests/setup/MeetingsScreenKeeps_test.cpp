// The setup screen keeps what the operator set and typed: the side the class database is docked
// on, the changes it counted, a meeting's folder that already holds one, the text of a row passed
// through; and what belongs to it (the frequency list, the reports folder) goes with it.

#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingEntries.h"
#include "model/DatabaseTables.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "progression/RecordLookups.h"
#include "setup/DriverDatabaseDialogs.h"
#include "setup/FrequencyListForm.h"
#include "setup/MeetingTemplates.h"
#include "setup/TestMeeting.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"
#include "support/TypedText.h"

#include "SetupTest.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class SetupScreenKeepsTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        LivePreferences->MaximumCarsInRace = 4;
        SetupPageIndex = SetupRaceDataPage;
        ScreenRaceNumber = 1;
        RaceRunningState = RUNNING_NOTHING;
    }

    void TearDown() override
    {
        delete SetupMeetingsForm.data();
        delete DisplayAllFreqsForms[int(TFrequencyListSource::Entries)].data();
        DatabaseLoaded = false;
        TSetupTest::TearDown();
    }

    // "Stock" A and B and "Buggy", two drivers each, two heats and a final, the first race next.
    static void ClubMeeting()
    {
        const char* Names[3][2] = {{"Ann Baker", "Bob Carter"}, {"Cy Dunn", "Di Evans"}, {"Ed Fox", "Flo Gray"}};
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char('A'), 2, 1);
        RaceRow(2, QStringLiteral("Stock"), QLatin1Char('B'), 2, 1);
        RaceRow(3, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 1);
        for (int Row = 1; Row <= 3; ++Row) {
            RaceData->DefaultHeatTime.SetValue(Row, 5);
            for (int Slot = 1; Slot <= 2; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, QString::fromLatin1(Names[Row - 1][Slot - 1]));
        }
        SetupRaceByRaceData();
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
    }

    // Classes in the driver database, for the race data page's class list.
    static void DatabaseClasses()
    {
        DriverDatabase->RaceClass.Name.SetValue(1, QStringLiteral("Truggy"));
        DriverDatabase->RaceClass.Name.SetValue(2, QStringLiteral("Touring"));
        DatabaseLoaded = true;
        LivePreferences->SelectedDataBase = 1;
    }

    static void FinishClosing() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A templates folder of the test's own and names in proper case while it lives; the folder,
    // the case and the kept template name put back however the checks end.
    struct TTemplatesInProperCase {
        TTemplatesInProperCase() : FOldTemplates(::Templates), FOldCase(GetCaseConversion())
        {
            ::Templates = VersionDataArea + QStringLiteral("/Templates");
            QDir().mkpath(::Templates);
            SetCaseConversion(QLatin1Char('P'));
        }
        ~TTemplatesInProperCase()
        {
            SetCaseConversion(FOldCase);
            ::Templates = FOldTemplates;
            KeptTemplateName.clear();
        }
        const QString FOldTemplates;
        const QChar FOldCase;
    };

    // The value the current preference set's file holds for Key: the line after its comment.
    static QString SavedSetting(const QString& Key)
    {
        const QStringList Lines =
            QString::fromLatin1(ReadFileBytes(PreferenceFileName(uint16_t(CurrentPreferenceNumber)))).split(QStringLiteral("\r\n"));
        for (qsizetype Line = 0; Line + 1 < Lines.size(); ++Line)
            if (Lines[Line].trimmed() == QLatin1Char(';') + Key)
                return Lines[Line + 1];
        return QString();
    }
};

// Docked right, the screen stays inside the laptop's screen with OK and Cancel on it; OK keeps
// the side in the settings, saved, and the screen opens docked right again, still inside.
TEST_F(SetupScreenKeepsTest, DockedRightTheScreenStaysOnTheScreenAndOpensSoAgain)
{
    if (!InProcessUnderWindowManager())
        return;
    ASSERT_TRUE(TManagedDisplay::CanClick()) << "xdotool clicks as the operator's hand";
    ClubMeeting();
    DatabaseClasses();
    LivePreferences->DockRaceDatabaseLeft = true;
    ASSERT_TRUE(SavePreferences());
    ASSERT_EQ(SavedSetting(QStringLiteral("DockRaceDatabaseLeft")), QStringLiteral("TRUE"));
    TSetupMeetingsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    ASSERT_FALSE(SettledFrameOf(Form).isEmpty());
    const QRect Screen = Form->screen()->availableGeometry();
    // The frame and the buttons the operator needs, where the screen shows them.
    const auto Inside = [&Screen](TSetupMeetingsForm* Shown) {
        const QRect Frame = SettledFrameOf(Shown);
        EXPECT_TRUE(Screen.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x" << Frame.height();
        for (const char* Name : {"OkButton", "CancelButton"}) {
            auto* Button = Shown->findChild<QPushButton*>(QString::fromLatin1(Name));
            ASSERT_NE(Button, nullptr);
            const QRect Place(Button->mapToGlobal(QPoint(0, 0)), Button->size());
            EXPECT_TRUE(Screen.contains(Place)) << Name;
        }
    };

    auto* Dock = Control<QLabel>("DockDBPanelLabel");
    ASSERT_NE(Dock, nullptr);
    ClickOnThisDisplay(Dock->mapToGlobal(Dock->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([Form] { return Form->RaceDatabaseDockedRight(); }, 10000));
    Inside(Form);

    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    EXPECT_FALSE(LivePreferences->DockRaceDatabaseLeft);
    EXPECT_EQ(SavedSetting(QStringLiteral("DockRaceDatabaseLeft")), QStringLiteral("FALSE"));

    Form = Open();
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->RaceDatabaseDockedRight());
    EXPECT_EQ(Control<QLabel>("DockDBPanelLabel")->text(), QStringLiteral("Dock Left"));
    Inside(Form);

    // Docked back on the left, OK keeps that too.
    Dock = Control<QLabel>("DockDBPanelLabel");
    ClickOnThisDisplay(Dock->mapToGlobal(Dock->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([Form] { return !Form->RaceDatabaseDockedRight(); }, 10000));
    Inside(Form);
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_TRUE(LivePreferences->DockRaceDatabaseLeft);
    EXPECT_EQ(SavedSetting(QStringLiteral("DockRaceDatabaseLeft")), QStringLiteral("TRUE"));
}

// The list of the entries' frequencies goes with the screen; closing, the screen sets the
// meeting's reports folder and takes the local-network pages off the default destination when
// they would go to that very folder.
TEST_F(SetupScreenKeepsTest, ClosingTakesTheFrequencyListAndChecksThePrintDestination)
{
    ClubMeeting();
    LivePreferences->OptionsFrequencies = true;
    SetupPageIndex = SetupDriversPage;
    ASSERT_NE(Open(), nullptr);
    QTest::mouseClick(Control<QPushButton>("ListSameFrequenciesButton"), Qt::LeftButton);
    const QPointer<TDisplayAllFreqsForm> List = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)];
    ASSERT_TRUE(List);
    EXPECT_TRUE(List->isVisible());
    EXPECT_EQ(List->windowTitle(), QStringLiteral("List All Entry Frequencies"));

    MeetingReportsDirectory.clear();
    LivePreferences->PrinterDestinationAll = QStringLiteral("PH");
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLviaLANDirectory = JoinPath(SaveDirectory, FileOutput);
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    EXPECT_TRUE(!List || !List->isVisible());
    EXPECT_EQ(MeetingReportsDirectory, JoinPath(SaveDirectory, FileOutput));
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.first().startsWith(QStringLiteral("Printer destination includes HTML"))) << qPrintable(Errors.first());
}

// New into the folder of a meeting (its entries file there) is refused as the wizard refuses it:
// the meeting stays loaded and on the screen, and its file is not touched.
TEST_F(SetupScreenKeepsTest, NewIntoAFolderHoldingAMeetingIsRefused)
{
    ClubMeeting();
    ASSERT_TRUE(SaveEntries(false, SaveDirectory));
    const QString Entries = EntriesFileName(SaveDirectory);
    const QByteArray Before = ReadFileBytes(Entries);
    const QString Folder = SaveDirectory;
    ASSERT_NE(Open(), nullptr);
    // The chooser opened on the meeting results root, the meeting's own folder named as new.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WhatDirectoryForm);
        ASSERT_TRUE(WhatDirectoryForm->DirectoryOutline->SetDirectory(SaveResultsRoot));
        WhatDirectoryForm->NewDirEdit->setText(QStringLiteral("Club Day"));
        QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
    });
    PressToolButton("NewMeetingToolButton");
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors.first(), QStringLiteral("Entries already exists in the folder selected: \r\n") + Folder);
    EXPECT_EQ(SaveDirectory, Folder);
    EXPECT_TRUE(MeetingDataLoaded);
    EXPECT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Buggy"));
    EXPECT_EQ(Control<QLabel>("InfoLabel")->text(), RaceDataTotalsText());
    EXPECT_EQ(RaceRowCount(), 3);

    // Nothing to discard: Cancel asks nothing, and the file is as it was.
    QTest::mouseClick(Control<QPushButton>("CancelButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 0);
    EXPECT_EQ(ReadFileBytes(Entries), Before);
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Stock"));
}

// A discard ("New Grp", then Cancel and "Discard changes") reads the entries back and keeps what no
// entries file holds: the day's fastest times and each driver's personal bests, overall and of the
// day. A result equal to the day's fastest is still labelled so; a second time too, when the
// discarded group was made of Buggy itself (its drivers then stood in group A).
TEST_F(SetupScreenKeepsTest, ADiscardKeepsTheFastestTimesAndPersonalBestsOfTheDay)
{
    ClubMeeting();
    ASSERT_TRUE(SaveEntries(false, SaveDirectory));
    FtdClassNames->SetValue(1, QStringLiteral("Buggy"));
    FtdRaceTimes->SetValue(1, 5);
    FtdLaps->SetValue(1, 32);
    FtdTimes->SetValue(1, 122574);
    FtdDriverNames->SetValue(1, QStringLiteral("Flo Gray"));
    RaceEntries->PbLaps.SetValue(3, 2, 33);
    RaceEntries->PbTime.SetValue(3, 2, 301000);
    RaceEntries->PbdLaps.SetValue(3, 2, 32);
    RaceEntries->PbdTime.SetValue(3, 2, 122574);
    const auto Label = [] {
        QString Text;
        GetBetter(3, 5, 2, 32, 122574, Text);
        return Text;
    };
    ASSERT_EQ(Label(), QStringLiteral("FTD"));
    for (int Round = 1; Round <= 2; ++Round) {
        SCOPED_TRACE(Round);
        ASSERT_NE(Open(), nullptr);
        PressToolButton("NewGroupToolButton");
        ASSERT_TRUE(SetupMeetingsForm->GetFormHasChanged());
        Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
        QTest::mouseClick(Control<QPushButton>("CancelButton"), Qt::LeftButton);
        FinishClosing();
        ASSERT_FALSE(SetupMeetingsForm);
        ASSERT_EQ(RaceData->Name.GetValue(3), QStringLiteral("Buggy"));
        EXPECT_EQ(FtdClassNames->GetValue(1), QStringLiteral("Buggy"));
        EXPECT_EQ(FtdDriverNames->GetValue(1), QStringLiteral("Flo Gray"));
        EXPECT_EQ(FtdLaps->GetValue(1), 32);
        EXPECT_EQ(FtdTimes->GetValue(1), 122574);
        EXPECT_EQ(RaceEntries->PbLaps.GetValue(3, 2), 33);
        EXPECT_EQ(RaceEntries->PbTime.GetValue(3, 2), 301000);
        EXPECT_EQ(RaceEntries->PbdLaps.GetValue(3, 2), 32);
        EXPECT_EQ(RaceEntries->PbdTime.GetValue(3, 2), 122574);
        EXPECT_EQ(Label(), QStringLiteral("FTD"));
    }
}

// Prepared again while open (a caller that changed nothing of the meeting), the screen keeps the
// changes it counted: Cancel still asks, and Yes reads the entries back.
TEST_F(SetupScreenKeepsTest, PreparedAgainWhileOpenTheScreenKeepsItsChanges)
{
    ClubMeeting();
    ASSERT_TRUE(SaveEntries(false, SaveDirectory));
    ASSERT_NE(Open(), nullptr);
    auto* Heats = Control<TtvEdit>("NumHeatsEdit");
    Heats->setText(QStringLiteral("1"));
    Heats->Close();
    ASSERT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(Control<QPushButton>("CancelButton"), Qt::LeftButton);
    ASSERT_TRUE(SetupMeetingsForm);

    EXPECT_EQ(Open(), SetupMeetingsForm.data());
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(Control<QPushButton>("CancelButton"), Qt::LeftButton);
    FinishClosing();
    EXPECT_FALSE(SetupMeetingsForm);
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 2);
    EXPECT_EQ(RaceData->NumberHeats.GetValue(1), 2);
}

// A controlled practice's name is made in the letter case the entries are read back in, and
// passing through the rows changes nothing: after a template brought the practice in, the rows
// shown one by one with the look-up box in use and a save, the entries file holds the name the
// screen showed when the practice was made.
TEST_F(SetupScreenKeepsTest, AControlledPracticesNameSurvivesATemplateLoadAndASave)
{
    const TTemplatesInProperCase TemplatesFolder;
    ClubMeeting();
    ASSERT_NE(Open(), nullptr);
    QTest::mouseClick(Control<QPushButton>("NewPracticeButton"), Qt::LeftButton);
    const QString Practice = RaceData->Name.GetValue(1);
    ASSERT_TRUE(Practice.startsWith(QStringLiteral("Controlled Practice "), Qt::CaseInsensitive)) << qPrintable(Practice);
    ASSERT_TRUE(Practice.endsWith(QStringLiteral(" 10:30:00"))) << qPrintable(Practice);
    KeptTemplateName = QStringLiteral("Practice Day");
    ASSERT_TRUE(SaveMeetingTemplate(true, QString()));

    // New, then the template.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WhatDirectoryForm);
        QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
    });
    PressToolButton("NewMeetingToolButton");
    ASSERT_NE(SaveDirectory, SaveResultsRoot + QStringLiteral("/Club Day"));
    Dialogs.Answer(TDialogAnswer::ListItem(0), QStringLiteral("Select a template to be used."));
    PressToolButton("LoadTemplateToolButton");
    ASSERT_EQ(RaceData->Name.GetValue(1), Practice);

    // The rows shown with the page keys, the look-up box holding the focus as they change.
    TSetupMeetingsForm* Form = SetupMeetingsForm.data();
    Form->SelectPage(SetupRaceDataPage);
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    auto* Races = Control<TtvStringGrid>("SetupMeetingRaceList");
    QTest::mouseClick(Races->viewport(), Qt::LeftButton, {}, Races->viewport()->mapFrom(Races, Races->CellRect(1, 2).center()));
    ASSERT_EQ(ScreenRaceNumber, 2);
    auto* LookUp = Control<QComboBox>("RaceNameDatabaseComboBox");
    ASSERT_TRUE(LookUp->isVisible());
    QTest::mouseClick(LookUp->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(LookUp->hasFocus() || LookUp->lineEdit()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    ASSERT_EQ(ScreenRaceNumber, 1);
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : static_cast<QWidget*>(Form),
                    Qt::Key_PageDown);
    ASSERT_EQ(ScreenRaceNumber, 2);
    PressToolButton("SaveButton");
    EXPECT_EQ(RaceData->Name.GetValue(1), Practice);
    ASSERT_TRUE(LoadEntries(true, SaveDirectory));
    EXPECT_EQ(RaceData->Name.GetValue(1), Practice);
    EXPECT_EQ(RaceData->Name.GetValue(2), QStringLiteral("Stock"));
}

// The meeting description travels with a template: typed on the screen and saved with OK, it is
// kept in a template whose name is taken as typed (the name becomes a folder's); a new meeting
// that loads the template shows it in the description box, and after OK its entries file holds
// it. Copying the entries of an old meeting empties the description, as the box then shows.
TEST_F(SetupScreenKeepsTest, ATemplateBringsItsDescriptionAndACopyLeavesItEmpty)
{
    const TTemplatesInProperCase TemplatesFolder;
    ClubMeeting();
    ASSERT_NE(Open(), nullptr);
    const auto Description = [] { return Control<QComboBox>("MeetingDescriptionComboBox"); };
    QApplication::setActiveWindow(SetupMeetingsForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));
    QTest::mouseClick(Description()->lineEdit(), Qt::LeftButton);
    TypeText(Description()->lineEdit(), QStringLiteral("Club Night"));
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    const QString ClubDay = SaveDirectory;

    // SaveT'plate, the name typed into the dialog.
    ASSERT_NE(Open(), nullptr);
    QTimer::singleShot(0, [] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog && Dialog->isVisible())
                if (auto* Edit = Dialog->findChild<TtvEdit*>(QStringLiteral("SaveTemplateNameEdit"))) {
                    QTest::mouseClick(Edit, Qt::LeftButton);
                    TypeText(Edit, QStringLiteral("club T1"));
                    QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
                    return;
                }
        ADD_FAILURE() << "no save dialog";
    });
    PressToolButton("SaveTemplateToolButton");
    EXPECT_EQ(MeetingTemplateNames(), QStringList{QStringLiteral("club T1")});
    ASSERT_TRUE(LoadEntries(true, MeetingTemplateFolder(QStringLiteral("club T1"))));
    EXPECT_EQ(MeetingDescription, QStringLiteral("Club Night"));

    // New › "Club Two" › LoadT'plate › club T1.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WhatDirectoryForm);
        WhatDirectoryForm->NewDirEdit->setText(QStringLiteral("Club Two"));
        QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
    });
    PressToolButton("NewMeetingToolButton");
    ASSERT_EQ(SaveDirectory, SaveResultsRoot + QStringLiteral("/Club Two"));
    EXPECT_EQ(Description()->currentText(), QString());
    Dialogs.Answer(TDialogAnswer::ListItem(0), QStringLiteral("Select a template to be used."));
    PressToolButton("LoadTemplateToolButton");
    EXPECT_EQ(Description()->currentText(), QStringLiteral("Club Night"));
    // TARVEX_GRAB_TEMPLATE_LOADED names a picture of the screen with the template loaded.
    if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_TEMPLATE_LOADED"); !Grab.isEmpty())
        SetupMeetingsForm->grab().save(Grab);
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    MeetingDescription.clear();
    ASSERT_TRUE(LoadEntries(true, SaveResultsRoot + QStringLiteral("/Club Two")));
    EXPECT_EQ(MeetingDescription, QStringLiteral("Club Night"));

    // New › "Club Three" › Copy Entries from the first meeting: no description.
    ASSERT_NE(Open(), nullptr);
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(WhatDirectoryForm);
        WhatDirectoryForm->NewDirEdit->setText(QStringLiteral("Club Three"));
        QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
    });
    PressToolButton("NewMeetingToolButton");
    // A description typed before the copy goes with the copy.
    QApplication::setActiveWindow(SetupMeetingsForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));
    QTest::mouseClick(Description()->lineEdit(), Qt::LeftButton);
    TypeText(Description()->lineEdit(), QStringLiteral("Three Night"));
    QTest::keyClick(Description()->lineEdit(), Qt::Key_Tab);
    ASSERT_EQ(MeetingDescription, QStringLiteral("Three Night"));
    Dialogs.Answer(TDialogAnswer::Radio(0), QStringLiteral("NO RESULTS DATA ARE LOADED NOR ENTRY FEES."));
    QTimer::singleShot(0, [ClubDay] {
        ASSERT_TRUE(WhatDirectoryForm);
        ASSERT_TRUE(WhatDirectoryForm->DirectoryOutline->SetDirectory(ClubDay));
        QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
    });
    Control<QAction>("CopyOldEntries")->trigger();
    ASSERT_EQ(RaceData->Name.GetValue(1), QStringLiteral("Stock"));
    EXPECT_EQ(Description()->currentText(), QString());
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    MeetingDescription = QStringLiteral("(not read)");
    ASSERT_TRUE(LoadEntries(true, SaveResultsRoot + QStringLiteral("/Club Three")));
    EXPECT_EQ(MeetingDescription, QString());
}

// Load and Reload of a meeting folder show the description its entries file holds, and OK
// writes it back as it was.
TEST_F(SetupScreenKeepsTest, LoadAndReloadShowTheDescriptionOfTheMeetingRead)
{
    ClubMeeting();
    MeetingDescription = QStringLiteral("Winter Series");
    const QString Winter = SaveResultsRoot + QStringLiteral("/Winter");
    ASSERT_TRUE(QDir().mkpath(Winter));
    ASSERT_TRUE(SaveEntries(false, Winter));
    MeetingDescription = QStringLiteral("Summer Series");
    ASSERT_TRUE(SaveEntries(false, SaveDirectory));
    ASSERT_NE(Open(), nullptr);
    const auto Description = [] { return Control<QComboBox>("MeetingDescriptionComboBox"); };
    EXPECT_EQ(Description()->currentText(), QStringLiteral("Summer Series"));

    QTimer::singleShot(0, [Winter] {
        ASSERT_TRUE(WhatDirectoryForm);
        ASSERT_TRUE(WhatDirectoryForm->DirectoryOutline->SetDirectory(Winter));
        QTest::mouseClick(WhatDirectoryForm->OKButton, Qt::LeftButton);
    });
    PressToolButton("LoadMeetingToolButton");
    ASSERT_EQ(SaveDirectory, Winter);
    EXPECT_EQ(Description()->currentText(), QStringLiteral("Winter Series"));

    // A description typed and discarded: Reload shows the file's again.
    QApplication::setActiveWindow(SetupMeetingsForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(SetupMeetingsForm));
    QTest::mouseClick(Description()->lineEdit(), Qt::LeftButton);
    Description()->lineEdit()->selectAll();
    TypeText(Description()->lineEdit(), QStringLiteral("Spring Series"));
    QTest::keyClick(Description()->lineEdit(), Qt::Key_Tab);
    ASSERT_EQ(MeetingDescription, QStringLiteral("Spring Series"));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    PressToolButton("ReloadLastMeeting");
    EXPECT_EQ(Description()->currentText(), QStringLiteral("Winter Series"));
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
    FinishClosing();
    ASSERT_FALSE(SetupMeetingsForm);
    MeetingDescription.clear();
    ASSERT_TRUE(LoadEntries(true, Winter));
    EXPECT_EQ(MeetingDescription, QStringLiteral("Winter Series"));
}

// A grid method chosen for the row's heats counts at once: "Setup "PreCalc" Grids" is offered
// for a pre-calculated method before the box is left, in the Race Setup menu as it opens.
TEST_F(SetupScreenKeepsTest, APreCalculatedGridMethodOffersItsGridsAtOnce)
{
    ClubMeeting();
    LivePreferences->OptionsPreCalcGrids = true;
    for (int Row = 1; Row <= 3; ++Row)
        RaceData->GridMethodHeats.SetValue(Row, QLatin1Char('R'));
    TSetupMeetingsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    auto* PreCalc = Control<QAction>("PreCalcGridsMenu");
    ASSERT_FALSE(PreCalc->isEnabled());
    auto* Method = Control<QComboBox>("GridsForHeatsComboBox");
    Method->setFocus();
    ASSERT_EQ(Method->currentText(), QStringLiteral("Random (computer generated)"));
    QTest::keyClick(Method, Qt::Key_Down);
    ASSERT_EQ(Method->currentText(), QStringLiteral("Pre-calculated before meeting"));
    EXPECT_TRUE(PreCalc->isEnabled());
    EXPECT_EQ(RaceData->GridMethodHeats.GetValue(1), QLatin1Char('C'));
    EXPECT_EQ(RaceData->GridMethodHeats.GetValue(2), QLatin1Char('C')) << "the whole class";
    EXPECT_TRUE(Method->hasFocus());

    auto* Menu = Control<QMenu>("RaceSetupMenu");
    QMenuBar* Bar = Form->menuBar();
    QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->actionGeometry(Menu->menuAction()).center());
    ASSERT_TRUE(Menu->isVisible());
    EXPECT_TRUE(PreCalc->isVisible());
    EXPECT_TRUE(PreCalc->isEnabled());
    Menu->close();

    // Back to a method of its own: no longer offered.
    Method->setFocus();
    QTest::keyClick(Method, Qt::Key_Up);
    EXPECT_FALSE(PreCalc->isEnabled());
}

// With a controlled practice shown on the drivers page of a laptop's screen, the notice that its
// driver data cannot be changed stands where the page is seen, though the page is taller.
TEST_F(SetupScreenKeepsTest, TheControlledPracticeNoticeIsReadWhereThePageIsSeen)
{
    if (RanOnScreen(QSize(1366, 768)))
        return;
    ClubMeeting();
    DatabaseClasses();
    TPreferences& P = *LivePreferences;
    P.OptionsDatabase = P.OptionsID1 = P.OptionsID2 = P.OptionsID3 = P.OptionsClub = P.OptionsFrequencies = P.OptionsSkill =
        P.OptionsTransponders = P.OptionsDriverPScore = P.OptionsQuickDriverEntry = P.AutoCalcUse = true;
    P.RaceInputMethod = QLatin1Char('4');
    TSetupMeetingsForm* Form = Open();
    ASSERT_NE(Form, nullptr);
    Form->resize(1354, 700);
    QTest::mouseClick(Control<QPushButton>("NewPracticeButton"), Qt::LeftButton);
    ASSERT_TRUE(RaceData->ControlPractice.GetValue(1));
    Control<QTabWidget>("MeetingPageControl")->setCurrentIndex(SetupDriversPage);
    ASSERT_EQ(Form->CurrentPage(), SetupDriversPage);
    QApplication::processEvents();
    auto* Notice = Control<QLabel>("NoAccessToDriverDataPanel");
    auto* Scroller = Control<QScrollArea>("DriversTabSheetScroller");
    ASSERT_TRUE(Notice->isVisible());
    const QRect View = Scroller->viewport()->rect();
    const QRect Panel(Notice->mapTo(Scroller->viewport(), QPoint(0, 0)), Notice->size());
    ASSERT_GT(Panel.bottom(), View.bottom()) << "the panel reaches below what the page shows";
    // The text stands centred in the label's contents.
    const QRect Contents = Notice->contentsRect();
    const int TextHeight = Notice->heightForWidth(Contents.width()) - Notice->contentsMargins().top() - Notice->contentsMargins().bottom();
    const QPoint Middle = Notice->mapTo(Scroller->viewport(), Contents.center());
    EXPECT_TRUE(View.contains(QRect(QPoint(View.left(), Middle.y() - TextHeight / 2), QSize(View.width(), TextHeight))))
        << "text at " << Middle.y() << " of " << View.height();

    // Scrolled, the text follows the view.
    Scroller->verticalScrollBar()->setValue(Scroller->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QPoint Scrolled = Notice->mapTo(Scroller->viewport(), Notice->contentsRect().center());
    EXPECT_TRUE(View.contains(Scrolled)) << Scrolled.y();
}

// The wizard's questions wrap before their edits (at 265, in a client 420 wide), so that each
// can be read to its end; nothing covers another.
TEST_F(SetupScreenKeepsTest, TheWizardsQuestionsCanBeReadToTheirEnds)
{
    RunOnShownDialog([](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->ClientWidth(), 420);
        QList<QWidget*> Edits;
        for (QWidget* Edit : Dialog->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(Edit) != nullptr && qobject_cast<QAbstractSpinBox*>(Edit->parentWidget()) == nullptr)
                || qobject_cast<QAbstractSpinBox*>(Edit) != nullptr)
                Edits << Edit;
        ASSERT_EQ(Edits.size(), 5);
        for (const QWidget* Edit : Edits)
            EXPECT_EQ(Edit->x(), 265);
        int Questions = 0;
        for (const QLabel* Label : Dialog->findChildren<QLabel*>()) {
            if (!Label->isVisible() || Label->text().isEmpty())
                continue;
            ++Questions;
            SCOPED_TRACE(Label->text().toStdString());
            EXPECT_LE(Label->geometry().right(), Dialog->ClientWidth() - 10);
            EXPECT_GE(Label->height(), Label->heightForWidth(Label->width())) << "the whole text shown";
            for (const QWidget* Edit : Edits)
                EXPECT_FALSE(Label->geometry().intersects(Edit->geometry())) << "covered by an edit";
        }
        EXPECT_EQ(Questions, 7);
        Dialog->CancelButton->click();
    });
    TWizardAnswers Answers;
    EXPECT_FALSE(AskWizardAnswers(Answers));
}

// "Delete Drivers by ID value": the question reads whole above its choice list, which shows the
// whole of its choice (the user's long word for ID#1 too).
TEST_F(SetupScreenKeepsTest, TheDeleteByIDChoiceListCoversNothingAndShowsItsChoice)
{
    LivePreferences->DescriptionID1 = QStringLiteral("Membership Number");
    RunOnShownDialog([](TCustomDialogForm* Dialog) {
        QApplication::processEvents();
        auto* Choice = Dialog->findChild<QComboBox*>(QStringLiteral("ValueChoice"));
        ASSERT_NE(Choice, nullptr);
        QTextEdit* Text = Dialog->HeaderRichEdit;
        EXPECT_EQ(Text->toPlainText().trimmed(), QStringLiteral("Delete all drivers from the database who have an"));
        EXPECT_LE(int(Text->document()->size().height()), Text->viewport()->height()) << "the whole question shown";
        EXPECT_FALSE(Text->geometry().intersects(Choice->geometry()));
        for (int Item = 0; Item < Choice->count(); ++Item) {
            Choice->setCurrentIndex(Item);
            EXPECT_GE(Choice->width(), Choice->sizeHint().width()) << qPrintable(Choice->currentText());
        }
        auto* Value = Dialog->findChild<QLineEdit*>(QStringLiteral("ValueEdit"));
        ASSERT_NE(Value, nullptr);
        EXPECT_FALSE(Value->geometry().intersects(Choice->geometry()));
        EXPECT_LE(Value->geometry().right(), Dialog->ClientWidth());
        Dialog->CancelButton->click();
    });
    DeleteByIDCommand();
}

}  // namespace
