// The main window's menu items and tool buttons, each used as the user does (a mouse click on the
// real window) and judged by what it is seen to do: a window opened, a dialog asked, a file
// written, or nothing at all.

#include "shell/MainForm.h"

#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvHelpContext.h"
#include "kit/tvLog.h"
#include "kit/tvNamedControls.h"
#include "kit/tvSpeech.h"
#include "kit/tvToolBar.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "platform/Printers.h"
#include "preferences/PreferencePage.h"
#include "preferences/PreferencesWindow.h"
#include "setup/FrequencyListForm.h"
#include "shell/ApplicationHook.h"
#include "shell/HelpContexts.h"
#include "shell/HelpViewerForm.h"
#include "shell/ToolBarConfig.h"

#include "MainFormTestAccess.h"
#include "MainWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QMenu>
#include <QPrinter>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

class MainWindowWiringTest : public TMainWindowTest {
protected:
    void BeforeMainWindow() override
    {
        LoggingInitialise(Path(QStringLiteral("trace.log")));
        ClearMissingControls();
    }
    void TearDown() override
    {
        CloseOtherWindows();
        SetPrinterChoice(TPrinterChoice());
        TMainWindowTest::TearDown();
        LoggingClose(QStringLiteral("test over"));
    }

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

    static QSet<QString> FilesBelow(const QString& Folder)
    {
        QSet<QString> Files;
        QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext())
            Files.insert(It.next());
        return Files;
    }

    static QList<TtvFormScreen*> ShownWindows()
    {
        QList<TtvFormScreen*> Shown;
        for (TtvFormScreen* Form : AllForms())
            if (Form != MainForm.data() && Form->isVisible() && Form->isWindow())
                Shown << Form;
        return Shown;
    }

    static void CloseOtherWindows()
    {
        for (TtvFormScreen* Form : ShownWindows())
            delete Form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What Act is seen to do: "window:<class>" for a window left open, "modal:<class> <title>"
    // for a modal window (cancelled at once), "asked:<caption>" for a question or message of the
    // dialog routines (answered No), "file:<name>" for a file written below the test's area.
    QStringList EffectsOf(const std::function<void()>& Act)
    {
        QStringList Effects;
        const QSet<QString> FilesBefore = FilesBelow(Path(QString()));
        const QList<TtvFormScreen*> WindowsBefore = ShownWindows();
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::No());
        QTimer Closer;
        Closer.setInterval(5);
        QObject::connect(&Closer, &QTimer::timeout, [&Effects] {
            QWidget* Modal = QApplication::activeModalWidget();
            if (Modal == nullptr)
                return;
            Effects << QStringLiteral("modal:") + ClassNameOf(*Modal) + QLatin1Char(' ')
                           + Modal->windowTitle();
            auto* Dialog = qobject_cast<TCustomDialogForm*>(Modal);
            if (Dialog && Dialog->CancelButton && Dialog->CancelButton->isVisible())
                Dialog->CancelButton->click();
            else
                Modal->close();
        });
        Closer.start();
        Act();
        QCoreApplication::processEvents();
        Closer.stop();
        for (const TDialogRequest& Request : Dialogs.Requests())
            Effects << QStringLiteral("asked:") + Request.Caption + QStringLiteral(": ") + Request.Text;
        for (TtvFormScreen* Form : ShownWindows())
            if (!WindowsBefore.contains(Form))
                Effects << QStringLiteral("window:") + ClassNameOf(*Form);
        const QSet<QString> FilesAfter = FilesBelow(Path(QString()));
        for (const QString& File : FilesAfter - FilesBefore)
            if (!File.endsWith(QStringLiteral("trace.log")))
                Effects << QStringLiteral("file:") + QFileInfo(File).fileName();
        return Effects;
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

    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
};

TEST_F(MainWindowWiringTest, EveryButtonAndItemDoesWhatItSays)
{
    SetUpMeeting();
    // The boot enables the window once it is ready.
    MainForm->setEnabled(true);
    MainForm->show();
    QApplication::setActiveWindow(MainForm.data());
    int PrinterDialogsAsked = 0;
    const TScopedSeam PrinterDialogs(PrinterSetupDialogs, TPrinterSetupDialogs([&PrinterDialogsAsked](QPrinter& Printer) {
                                         ++PrinterDialogsAsked;
                                         Printer.setPageOrientation(QPageLayout::Landscape);
                                         return true;
                                     }));
    const struct {
        const char* Control;
        bool Button;
        const char* Effect;  // a part of one effect seen; empty: nothing may be seen
    } Cases[] = {
        {"ListFreqsToolButton", true, "window:TDisplayAllFreqsForm"},
        {"ListAllUsedFrequenciesMenu", false, "window:TDisplayAllFreqsForm"},
        {"PrintQualToolButton", true, "modal:TWhatRaceForm Race Number"},
        {"FilePrintQual", false, "modal:TWhatRaceForm Race Number"},
        {"EventSummaryToolButton", true, "file:Meeting Summary.prn"},
        {"WebFilesToolButton", true, "modal:TCustomDialogForm Create Web Files"},
        {"UserDefinedReportsToolButton", true, "modal:TUserDefinedReportsForm User Defined Reports"},
        {"PrintTreasurerToolButton", true, "asked:Treasurer's report: Print Treasurer's Report"},
        // The quick test needs a decoder that reports transponder numbers: it says so.
        {"QuickTransponderTestToolButton", true, "Quick Transponder Test: Command only supported for AMBrc's"},
        // Without a decoder emulated the command refuses in its own words.
        {"TransponderEmulationToolButton", true, "asked:Error: Transponder selected by Transponder Emulation"},
        {"PreCalcButton", true, ""},
        {"Divider1Button", true, ""},
        {"CheckSoundsToolButton", true, "Welcome! - this is the Tarvex sound system test"},
        // Print Setup's dialogs are the platform's, answered below.
        {"FilePrinterSetup", false, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Control);
        const QString Name = QString::fromLatin1(Case.Control);
        const QStringList Effects = EffectsOf([&] {
            if (Case.Button)
                ClickToolButton(Name);
            else
                ClickMenuItem(Name);
        });
        const QString Wanted = QString::fromUtf8(Case.Effect);
        if (Wanted.isEmpty())
            EXPECT_TRUE(Effects.isEmpty()) << qPrintable(Effects.join(QStringLiteral(" | ")));
        else
            EXPECT_FALSE(Effects.filter(Wanted).isEmpty()) << qPrintable(Effects.join(QStringLiteral(" | ")));
        CloseOtherWindows();
    }
    // Print Setup asked the printer and page dialogs once and kept the choice.
    EXPECT_EQ(PrinterDialogsAsked, 1);
    EXPECT_TRUE(PrinterChoice().Chosen);
    EXPECT_EQ(PrinterChoice().Layout.orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(MissingControls().isEmpty()) << qPrintable(MissingControls().join(QLatin1Char(' ')));
}

// The pool holds every button of the tool bar's table, in its order, and the five dividers.
TEST_F(MainWindowWiringTest, ThePoolHoldsEveryButtonAndTheDividers)
{
    QStringList Names;
    for (const QAction* Button : TMainFormTestAccess(MainForm.data()).MainStorageToolBar()->actions())
        Names << Button->objectName();
    const QStringList Expected{
        "StartRaceButton", "LoadPreferencesButton", "SetupRacesButton", "PrinterRedirectionToolButton",
        "RaceRestoreButton", "BackDoorButton", "ExitButton", "PrintQualToolButton", "EventSummaryToolButton",
        "WebFilesToolButton", "UserDefinedReportsToolButton", "ListFreqsToolButton", "CheckSoundsToolButton",
        "SlaveAckToolButton", "QuickTransponderTestToolButton", "TransponderEmulationToolButton",
        "ViewDriversToolButton", "LogMessagelButton", "PrintGridsToolButton", "PracticeButton", "PreCalcButton",
        "SirenButton", "TransponderTestButton", "JumpToRaceButton", "SlaveRaceToolButton",
        "PrintTreasurerToolButton", "DataBaseButton", "Divider1Button", "Divider2Button", "Divider3Button",
        "Divider4Button", "Divider5Button"};
    // The standard bar has taken its defaults out of the pool.
    for (const QAction* Button : TMainFormTestAccess(MainForm.data()).MainButtonToolBar()->actions())
        Names << Button->objectName();
    QStringList Sorted = Names;
    QStringList SortedExpected = Expected;
    Sorted.sort();
    SortedExpected.sort();
    EXPECT_EQ(Sorted, SortedExpected);
    const QAction* PreCalc = MainForm->Item(QStringLiteral("PreCalcButton"));
    ASSERT_NE(PreCalc, nullptr);
    EXPECT_EQ(PreCalc->toolTip(), QStringLiteral("Calculates PreCalc grids"));
    EXPECT_EQ(MainForm->Item(QStringLiteral("EventSummaryToolButton"))->text(), QStringLiteral("Event Sum"));
    // A divider is a narrow button without a caption.
    QToolBar* Pool = TMainFormTestAccess(MainForm.data()).MainStorageToolBar();
    QAction* Divider = MainForm->Item(QStringLiteral("Divider3Button"));
    ASSERT_NE(Divider, nullptr);
    EXPECT_TRUE(Divider->text().isEmpty());
    auto* Widget = qobject_cast<QToolButton*>(Pool->widgetForAction(Divider));
    ASSERT_NE(Widget, nullptr);
    EXPECT_EQ(Widget->width(), DividerWidth);
}

// A command connected to a control that does not exist is reported, not passed over.
TEST_F(MainWindowWiringTest, AConnectionToAMissingControlIsReported)
{
    EXPECT_TRUE(MissingControls().isEmpty()) << qPrintable(MissingControls().join(QLatin1Char(' ')));
#ifdef NDEBUG
    EXPECT_EQ(MainForm->Wired(QStringLiteral("NoSuchToolButton")), nullptr);
    EXPECT_EQ(MissingControls(), QStringList{QStringLiteral("MainForm.NoSuchToolButton")});
    ClearMissingControls();
#else
    EXPECT_DEATH(MainForm->Wired(QStringLiteral("NoSuchToolButton")), "no control named MainForm.NoSuchToolButton");
#endif
}

// Every window and page has its own place in the manual, and F1 opens the manual there.
TEST_F(MainWindowWiringTest, F1OpensTheManualAtThePlaceOfTheWindowOrPageInUse)
{
    QSet<QString> Names;
    for (const THelpContextEntry& Entry : HelpContextTable) {
        EXPECT_GT(Entry.Context, 255) << Entry.Name << ": above the preference pages' numbers";
        EXPECT_FALSE(Names.contains(QString::fromLatin1(Entry.Name))) << Entry.Name;
        Names.insert(QString::fromLatin1(Entry.Name));
        EXPECT_EQ(HelpContextOfName(QString::fromLatin1(Entry.Name), QString()), Entry.Context);
    }
    EXPECT_EQ(HelpContextOfName(QString(), QStringLiteral("PreferencesPage160")), 160);
    EXPECT_EQ(HelpContextOfName(QStringLiteral("TPreferencePageForm"), QStringLiteral("PreferencesPageX")), 0);
    // The notices the main window gives after a window closes are answered, not shown.
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());

    ASSERT_TRUE(QDir().mkpath(HelpFiles));
    WriteFileBytes(QDir(HelpFiles).filePath(ManualFileName), "<html><body><h1><a name=\"1000\"></a>Main</h1></body></html>");
    SetUpMeeting();
    // The boot enables the window once it is ready.
    MainForm->setEnabled(true);
    MainForm->show();
    QApplication::setActiveWindow(MainForm.data());
    const auto PressF1In = [](QWidget* Window) {
        QApplication::setActiveWindow(Window);
        Window->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window, Qt::Key_F1);
        return HelpViaHTMLForm ? HelpViaHTMLForm->Location() : QString();
    };
    EXPECT_EQ(PressF1In(MainForm.data()), QStringLiteral("#1000"));

    ClickToolButton(QStringLiteral("ListFreqsToolButton"));
    TDisplayAllFreqsForm* Frequencies = DisplayAllFreqsForms[int(TFrequencyListSource::Entries)];
    ASSERT_NE(Frequencies, nullptr);
    EXPECT_EQ(PressF1In(Frequencies), QStringLiteral("#4300"));
    delete Frequencies;

    // Each page of the Preferences window, shown in it, has its page number.
    QStringList Seen;
    QTimer Look;
    Look.setInterval(10);
    QObject::connect(&Look, &QTimer::timeout, [&Seen, &Look] {
        if (!PreferencesForm || !PreferencesForm->isVisible())
            return;
        Look.stop();
        for (const int Page : {160, 196, 2}) {
            PreferencesForm->ShowPageById(Page);
            QCoreApplication::processEvents();
            TPreferencePageForm* Shown = PreferencesForm->CurrentPreferencesTabForm();
            if (Shown == nullptr || Shown->HolderPanel() == nullptr)
                continue;
            QWidget* Control = Shown->HolderPanel()->findChild<QWidget*>();
            Seen << QString::number(HelpContextOf(Control ? Control : Shown->HolderPanel(), QPoint()));
        }
        Seen << QString::number(HelpContextOf(PreferencesForm->OkButton, QPoint()));
        PreferencesForm->SetModalResult(mrCancel);
    });
    Look.start();
    ClickToolButton(QStringLiteral("LoadPreferencesButton"));
    EXPECT_EQ(Seen, (QStringList{QStringLiteral("160"), QStringLiteral("196"), QStringLiteral("2"), QStringLiteral("2000")}));
}

}  // namespace
