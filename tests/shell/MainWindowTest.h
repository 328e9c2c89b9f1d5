#pragma once
// A version data area with the main window open over a recording speech engine and a stopped
// countdown; the window and the sound service go at the end of each case.

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvIniFile.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvSpeech.h"
#include "kit/tvToolBar.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/Validations.h"
#include "progression/PreRaceChecks.h"
#include "race/Countdown.h"
#include "shell/MainForm.h"
#include "setup/MeetingsScreen.h"
#include "setup/TestMeeting.h"
#include "shell/NextRaceDetailsForm.h"
#include "shell/ToolBarConfig.h"
#include "support/ManagedDisplay.h"
#include "support/ScopedMeetingRoutines.h"
#include "support/TestSupport.h"

#include "MainFormTestAccess.h"
#include "VersionAreaTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

// The switches of a session that the main window's commands turn (the back doors' warnings and
// grid speed, the mobile layout): a test clicking them leaves them as it found them.
struct TKeptSessionSwitches {
    TKeptValue<bool> DiskSpace{WarnLowDiskSpace}, BlankFlags{WarnBlankFlagDrivers}, EmptyRaces{WarnEmptyRaces},
        DuplicateResults{WarnDuplicateResultFiles}, FrequencyConversion{WarnMissingFrequencyConversion},
        SequenceNumbers{WarnMissingSequenceNumbers}, Mobile{MobileInterfaceActive},
        SavedDocking{SavedDockNextRaceOnMainScreen};
    TKeptValue<uint16_t> Variation{MinimumVariation};
    TKeptValue<int32_t> RaceTime{CurrentRaceTime};
    TKeptValue<double> MobileScale{MobileScaleFactor}, DialogScale{DialogScaleFactor};
};

// A link label clicked on the middle of its text, wherever the label aligns it.
inline void ClickLinkText(QLabel* Link)
{
    ASSERT_NE(Link, nullptr);
    const QString Text = Link->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    const QRect Drawn = QStyle::alignedRect(Qt::LeftToRight, Link->alignment(),
                                            QSize(Link->fontMetrics().horizontalAdvance(Text), Link->fontMetrics().height()),
                                            Link->contentsRect());
    QTest::mouseClick(Link, Qt::LeftButton, {}, Drawn.center());
    QCoreApplication::processEvents();
}

// A control of the open meeting setup screen by its name; null (and a failed check) when the
// screen or the control is not there.
template <typename T>
T* SetupScreenControl(const char* Name)
{
    T* Control = SetupMeetingsForm ? SetupMeetingsForm->findChild<T*>(QString::fromLatin1(Name)) : nullptr;
    EXPECT_NE(Control, nullptr) << Name;
    return Control;
}

class TMainWindowTest : public TVersionAreaTest {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetCountdown();
        Engine = RestartSoundWithRecordingEngine();
        BeforeMainWindow();
        CreateForm(MainForm, false, false, false);
        ASSERT_TRUE(MainForm);
    }
    void TearDown() override
    {
        delete MainForm.data();
        SoundFree();
        SoundSetUseSpeech(true);
        QCoreApplication::processEvents();
        ResetCountdown();
        TVersionAreaTest::TearDown();
    }
    // What a test sets up before the window is made (its layout file, for instance).
    virtual void BeforeMainWindow() {}
    // One class of two drivers in round 1, its meeting folder below the test's area; reports go
    // to text files there.
    void SetUpMeeting()
    {
        SaveDirectory = Path(QStringLiteral("Meeting"));
        MeetingReportsDirectory = Path(QStringLiteral("Meeting/Reports"));
        ASSERT_TRUE(QDir().mkpath(MeetingReportsDirectory));
        RaceData->Name.SetValue(1, QStringLiteral("Buggy 2WD"));
        RaceData->Group.SetValue(1, QChar(u'A'));
        RaceData->GridMethodHeats.SetValue(1, QChar(u'E'));
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
        RaceEntries->Name.SetValue(1, 2, QStringLiteral("Carl Dunn"));
        OverallRaces->RacePointer.SetValue(1, int32_t(1));
        OverallRaces->RoundNo.SetValue(1, int32_t(1));
        MeetingDataLoaded = true;
        OverallRaceNumber = 1;
        LivePreferences->PrinterDestinationAll = QStringLiteral("D");
    }

    // A click on the button where the user meets it: on the tool bar the pool lends it to.
    void ClickToolButton(const QString& Name)
    {
        QAction* Button = MainForm->Item(Name);
        ASSERT_NE(Button, nullptr) << qPrintable(Name);
        QToolBar* Pool = TMainFormTestAccess(MainForm.data()).MainStorageToolBar();
        QToolBar* Bar = TMainFormTestAccess(MainForm.data()).MainButtonToolBar();
        if (!Bar->actions().contains(Button))
            Pool->show();
        QToolBar* Holder = Bar->actions().contains(Button) ? Bar : Pool;
        auto* Widget = qobject_cast<QToolButton*>(Holder->widgetForAction(Button));
        ASSERT_NE(Widget, nullptr) << qPrintable(Name);
        QTest::mouseClick(Widget, Qt::LeftButton);
    }

    // A click on the menu item in its menu, opened as the user opens it.
    void ClickMenuItem(const QString& Name)
    {
        QAction* Item = MainForm->Item(Name);
        ASSERT_NE(Item, nullptr) << qPrintable(Name);
        QMenu* Menu = nullptr;
        for (QObject* Holder : Item->associatedObjects())
            if ((Menu = qobject_cast<QMenu*>(Holder)) != nullptr)
                break;
        ASSERT_NE(Menu, nullptr) << qPrintable(Name);
        Menu->popup(MainForm->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu));
        QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(Item).center());
    }


    TRecordingSpeechEngine* Engine = nullptr;
    const TKeptSessionSwitches Switches;
};

// The main window over the meeting layer's routines as the boot installs them and scripted
// dialogs, without the startup wizard; the setup screen, the dialogs and the routines go at the
// end of each case.
class TMeetingMainWindowTest : public TMainWindowTest {
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        MeetingRoutines.emplace();
        Dialogs.emplace();
        LivePreferences->UseStartupWizard = false;
    }
    void TearDown() override
    {
        delete SetupMeetingsForm.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Dialogs.reset();
        MeetingRoutines.reset();
        TMainWindowTest::TearDown();
    }
    // The main window shown, enabled and active, as the boot leaves it once it is ready.
    void ShowMainWindow()
    {
        MainForm->setEnabled(true);
        MainForm->show();
        QApplication::setActiveWindow(MainForm.data());
    }

    std::optional<TScopedMeetingRoutines> MeetingRoutines;
    std::optional<TScriptedDialogs> Dialogs;
};

// The buttons of the main tool bar as the program saves them for a bar floated from its place:
// the default ones, in their order, without the help button the main window does not have.
inline const QStringList SavedMainToolBarButtons = {
    QStringLiteral("SetupRacesButton"),      QStringLiteral("LoadPreferencesButton"),
    QStringLiteral("StartRaceButton"),       QStringLiteral("JumpToRaceButton"),
    QStringLiteral("RaceRestoreButton"),     QStringLiteral("DataBaseButton"),
    QStringLiteral("ViewDriversToolButton"), QStringLiteral("PrinterRedirectionToolButton"),
    QStringLiteral("TransponderTestButton"), QStringLiteral("BackDoorButton"),
    QStringLiteral("CheckSoundsToolButton")};

// The size the program saves for the main tool bar floating with those buttons, captions on.
inline const QSize SavedFloatingMainToolBarSize(606, 52);

// The main tool bar saved in the layout file (LayoutFile, else the one in use) as floating with its
// window's corner at Corner, kept on top or not, with every key the program writes when a user
// drags the bar out of its strip and closes the program: the main window made next floats it there
// with its buttons.
inline void SaveMainToolBarFloating(const QPoint& Corner, bool KeptOnTop = true, const QString& LayoutFile = QString())
{
    TIniFile Ini(LayoutFile.isEmpty() ? GetIniFileName() : LayoutFile, TFileKind::LayoutFile);
    const QString Section = QStringLiteral("ToolBarData");
    auto Write = [&Ini, &Section](const QString& Key, const QString& Value) {
        Ini.WriteString(Section, MainButtonToolBarName + QLatin1Char('.') + Key, Value);
    };
    const QString On = QStringLiteral("1"), Off = QStringLiteral("0");
    Write(QStringLiteral("Floating"), On);
    // The bar's inclusive bottom-right corner, as the layout file holds it.
    const QRect Frame(Corner, SavedFloatingMainToolBarSize);
    Write(QStringLiteral("TopX"), QString::number(Frame.left()));
    Write(QStringLiteral("TopY"), QString::number(Frame.top()));
    Write(QStringLiteral("BottomX"), QString::number(Frame.right()));
    Write(QStringLiteral("BottomY"), QString::number(Frame.bottom()));
    Write(QStringLiteral("Dock"), QString());
    Write(QStringLiteral("Closed"), Off);
    // Dragged out, so the user had made it dockable and dragable.
    Write(QStringLiteral("Dockable"), On);
    Write(QStringLiteral("Dragable"), On);
    Write(QStringLiteral("Flat"), On);
    Write(QStringLiteral("KeepOnTop"), KeptOnTop ? On : Off);
    Write(QStringLiteral("ShowImages"), On);
    Write(QStringLiteral("ShowCaptions"), On);
    Write(QStringLiteral("UseSmallFonts"), Off);
    for (int Position = 0; Position < SavedMainToolBarButtons.size(); ++Position)
        Write(QStringLiteral("Button") + QString::number(Position), SavedMainToolBarButtons.at(Position));
    Ini.UpdateFile();
}

// The floating main tool bar holds the saved buttons, and each the view shows stands in sight on it.
inline void ExpectTheFloatingBarShowsItsButtons(const TtvToolbar* Bar)
{
    ASSERT_NE(Bar, nullptr);
    int Shown = 0;
    for (QAction* Button : Bar->Buttons()) {
        if (!Button->isVisible())
            continue;
        const QWidget* Widget = Bar->widgetForAction(Button);
        ASSERT_NE(Widget, nullptr) << Button->objectName().toStdString();
        EXPECT_TRUE(Widget->isVisible() && Bar->rect().contains(Widget->geometry()))
            << Button->objectName().toStdString() << " is not in sight on the floating bar";
        ++Shown;
    }
    const QString Separator = QStringLiteral(", ");
    EXPECT_EQ(Bar->ButtonNames().join(Separator).toStdString(), SavedMainToolBarButtons.join(Separator).toStdString());
    EXPECT_GT(Shown, 0) << "the floating bar shows no button";
}

// The main window over a layout file of its own, shown as the boot leaves it once it is ready, on
// the display openbox holds: only in the process under the window manager, after
// BeforeShowingMainWindow. A case that runs there first runs itself again in that process.
class TManagedMainWindowTest : public TMainWindowTest {
protected:
    void BeforeMainWindow() override { SetIniFileName(Path(QStringLiteral("Components01.dat"))); }
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        if (HasFatalFailure() || !UnderWindowManager())
            return;
        BeforeShowingMainWindow();
        if (HasFatalFailure())
            return;
        MainForm->setEnabled(true);
        MainForm->show();
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        SetIniFileName(QString());
    }
    // What a test sets before the main window shows (its preferences, for instance).
    virtual void BeforeShowingMainWindow() {}
    // The test meeting loaded as the program loads it: set up, and put in force by its setup
    // screen's OK (the first race is the next one); the setup screen then goes.
    static void LoadTheTestMeeting()
    {
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
        ASSERT_TRUE(SetupTestMeeting(false));
        ASSERT_TRUE(SetupMeetingsForm);
        auto* Ok = SetupMeetingsForm->findChild<QAbstractButton*>(QStringLiteral("OkButton"));
        ASSERT_NE(Ok, nullptr);
        QTest::mouseClick(Ok, Qt::LeftButton);
        QCoreApplication::processEvents();
        delete SetupMeetingsForm.data();
        ASSERT_GT(OverallRaceNumber, 0);
    }
};
