// Every window of the program opened on a 1366x768 screen: it lies inside the screen's available
// area and every button it shows can be seen whole. The offscreen screen of the test program is
// another size, so the checks run in a second process of this program with a screen of that size.
#include "MainWindowTest.h"

#include "decoder/TransponderEmulationForm.h"
#include "decoder/TransponderRawDataForm.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvStringGrid.h"
#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "kit/tvTranslationEditor.h"
#include "output/MyLapsForm.h"
#include "output/PrintPreviewForm.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesViewDisplay.h"
#include "preferences/PreferencesWindow.h"
#include "preferences/SpeechSettingsDialog.h"
#include "resultswindow/ResultsWindowForm.h"
#include "records/DriverPointScoresForm.h"
#include "progression/RoundCancelForm.h"
#include "records/TrackRecordsForm.h"
#include "printouts/UserDefinedReportsForm.h"
#include "printouts/WhatPrintResultsForm.h"
#include "progression/WhatRaceForm.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "race/MultipleMonitorMainForm.h"
#include "race/NewKartForm.h"
#include "race/PracticeSessionForm.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "results/RenumberList.h"
#include "setup/AllDriverDataForm.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/EditTreasurerDataForm.h"
#include "setup/FrequencyListForm.h"
#include "setup/MeetingsScreen.h"
#include "setup/OnlineEntriesForm.h"
#include "shell/DeveloperMode.h"
#include "shell/HelpViewerForm.h"
#include "shell/OldReleaseCopy.h"
#include "shell/OldReleaseCopyForm.h"
#include "shell/NextRaceDetailsForm.h"
#include "shell/SendLogFilesForm.h"
#include "shell/SettingsOverview.h"
#include "shell/WindowStyles.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWindow>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <type_traits>

namespace {

const QSize FitScreenSize(1366, 768);

bool FitScreenInUse() { return ScreenSizeInUse(FitScreenSize); }

// The part of Control that its ancestors up to Window leave visible, in Window's co-ordinates.
QRect FitVisiblePart(const QWidget* Control, const QWidget* Window)
{
    QRect Part(Control->mapTo(Window, QPoint(0, 0)), Control->size());
    for (const QWidget* Above = Control->parentWidget(); Above != nullptr && Above != Window;
         Above = Above->parentWidget())
        Part &= QRect(Above->mapTo(Window, QPoint(0, 0)), Above->size());
    return Part & Window->rect();
}

// A button inside a scrolled page is reached by scrolling; every other one, and the buttons that
// close a window wherever they are, must show whole.
bool FitInsideScrolledPage(const QWidget* Control, const QWidget* Window)
{
    for (const QWidget* Above = Control->parentWidget(); Above != nullptr && Above != Window;
         Above = Above->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(Above) != nullptr)
            return true;
    return false;
}

// With TARVEX_FIT_PICTURES naming a folder, each window checked leaves its picture there.
void FitSavePicture(QWidget* Window, const QString& Name)
{
    const QString Folder = qEnvironmentVariable("TARVEX_FIT_PICTURES");
    if (!Folder.isEmpty())
        Window->grab().save(Folder + QLatin1Char('/') + QString(Name).replace(QLatin1Char(' '), QLatin1Char('-'))
                            + QStringLiteral(".png"));
}

void ExpectWindowFits(QWidget* Window, const QString& Name)
{
    QCoreApplication::processEvents();
    FitSavePicture(Window, Name);
    const QRect Area = Window->screen()->availableGeometry();
    // Under a window manager the frame comes a moment after the showing, and the window is
    // brought inside the screen once it is framed: the check waits for that.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        EXPECT_TRUE(QTest::qWaitFor([Window] { return !Window->property(FramingWatchProperty).toBool(); }, 3000))
            << Name.toStdString() << ": never framed";
    }
    const QRect Frame = Window->frameGeometry();
    EXPECT_TRUE(Area.contains(Frame)) << Name.toStdString() << " at " << Frame.x() << "," << Frame.y() << " "
                                      << Frame.width() << "x" << Frame.height();
    const QSize Least = Window->minimumSizeHint().expandedTo(Window->minimumSize());
    EXPECT_LE(Least.width(), Area.width()) << Name.toStdString();
    EXPECT_LE(Least.height(), Area.height()) << Name.toStdString();
    const auto Buttons = Window->findChildren<QPushButton*>();
    for (QPushButton* Button : Buttons) {
        const bool Closes = QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Close")}.contains(
            Button->text().remove(QLatin1Char('&')));
        if (!Button->isVisibleTo(Window) || (!Closes && FitInsideScrolledPage(Button, Window)))
            continue;
        const QRect Whole(Button->mapTo(Window, QPoint(0, 0)), Button->size());
        EXPECT_EQ(FitVisiblePart(Button, Window), Whole)
            << Name.toStdString() << ": button \"" << Button->text().toStdString() << "\" ("
            << Button->objectName().toStdString() << ")";
    }
}

// A page standing alone as a window is wide enough for its controls: it scrolls only downwards.
void ExpectNoSidewaysScroll(QWidget* Window, const QString& Name)
{
    const auto* Holder = Window->findChild<QScrollArea*>(QStringLiteral("HolderPanel"));
    ASSERT_NE(Holder, nullptr) << Name.toStdString();
    EXPECT_FALSE(Holder->horizontalScrollBar()->isVisible()) << Name.toStdString() << ": viewport "
                                                             << Holder->viewport()->width() << " for "
                                                             << Holder->widget()->minimumSizeHint().width();
}

// A page whose controls fit the screen opens with all of them in sight: nothing to scroll.
void ExpectWholePageInSight(QWidget* Window, const QString& Name)
{
    ExpectNoSidewaysScroll(Window, Name);
    const auto* Holder = Window->findChild<QScrollArea*>(QStringLiteral("HolderPanel"));
    ASSERT_NE(Holder, nullptr) << Name.toStdString();
    EXPECT_FALSE(Holder->verticalScrollBar()->isVisible()) << Name.toStdString() << ": viewport "
                                                           << Holder->viewport()->height() << " for "
                                                           << Holder->widget()->sizeHint().height();
}

// A window that waits for an answer is the one that takes the keys.
void ExpectAnswerable(QWidget* Window, const QString& Name)
{
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), Window)
        << Name.toStdString() << ": active is "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : std::string("none"));
}

template <class T, class... TArgs>
void ExpectFormFits(const QString& Name, TArgs&&... Args)
{
    SCOPED_TRACE(Name.toStdString());
    QPointer<T> Form = new T(std::forward<TArgs>(Args)...);
    if constexpr (std::is_base_of_v<TtvFormScreen, T>)
        FinishCreateForm(Form.data(), false, false);
    Form->show();
    ExpectWindowFits(Form, Name);
    delete Form.data();
    QCoreApplication::processEvents();
}

// The dialog that Open shows modally, seen inside its modal showing (where the routine showing it
// has sized it), then cancelled.
void ExpectModalDialogFits(const QString& Name, const std::function<void()>& Open)
{
    bool Seen = false;
    const TScopedSeam<TModalWindowResponder> Check(ModalWindowResponder, [&](QWidget& Window) {
        auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window);
        if (Dialog == nullptr)
            return;
        Seen = true;
        ExpectWindowFits(Dialog, Name);
        ExpectAnswerable(Dialog, Name);
        Dialog->SetModalResult(mrCancel);
    });
    Open();
    EXPECT_TRUE(Seen) << Name.toStdString();
}

// A club meeting as the setup screen shows it: Buggy and Truggy in groups A and B, Stock in one
// group, fifteen drivers, three heat rounds and a final.
void FitLoadMeeting()
{
    RaceData->Clear();
    RaceEntries->Clear();
    OverallRaces->Clear();
    const QStringList Names = {QStringLiteral("Buggy"), QStringLiteral("Buggy"), QStringLiteral("Truggy"),
                               QStringLiteral("Truggy"), QStringLiteral("Stock")};
    const QString Groups = QStringLiteral("ABAB ");
    const int Drivers[] = {3, 3, 3, 3, 3};
    const int Rows = int(Names.size());
    for (int Row = 1; Row <= Rows; ++Row) {
        RaceData->Name.SetValue(Row, Names[Row - 1]);
        RaceData->Group.SetValue(Row, Groups[Row - 1]);
        RaceData->NumberHeats.SetValue(Row, 3);
        RaceData->NumberFinals.SetValue(Row, 1);
        for (int Slot = 1; Slot <= Drivers[Row - 1]; ++Slot)
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Driver with a long name %1%2").arg(Row).arg(Slot));
    }
    for (int n = 1; n <= 4 * Rows; ++n) {
        OverallRaces->RacePointer.SetValue(n, int32_t((n - 1) % Rows + 1));
        OverallRaces->RoundNo.SetValue(n, n > 3 * Rows ? int32_t(NumberOfHeatRounds + 1) : int32_t((n - 1) / Rows + 1));
        OverallRaces->RaceTime.SetValue(n, 5);
    }
    MeetingDescription = QStringLiteral("Club championship round 3");
    MeetingDataLoaded = true;
}

// Each page of the setup screen; Opened, as the program opens it on the meeting in memory.
void ExpectSetupPagesFit(const QString& Name, bool Opened)
{
    QPointer<TSetupMeetingsForm> Setup;
    if (Opened) {
        ShowMeetingsScreen(false, false);
        Setup = SetupMeetingsForm.data();
        ASSERT_NE(Setup, nullptr);
    } else {
        Setup = new TSetupMeetingsForm;
        FinishCreateForm(Setup, false, false);
    }
    Setup->show();
    auto* Pages = Setup->findChild<QTabWidget*>(QStringLiteral("MeetingPageControl"));
    ASSERT_NE(Pages, nullptr);
    for (int Page = 0; Page < Pages->count(); ++Page) {
        Pages->setCurrentIndex(Page);
        ExpectWindowFits(Setup, Name + QStringLiteral(" page %1").arg(Page + 1));
    }
    delete Setup.data();
    QCoreApplication::processEvents();
}

class WindowFitTest : public TMainWindowTest {
protected:
    // The program's own style, set before its first window as the program does.
    void BeforeMainWindow() override
    {
        if (FitScreenInUse())
            ApplyWindowStyle(ProgramWindowStyle);
    }
};

TEST_F(WindowFitTest, EveryWindowFitsA1366By768Screen)
{
    if (!FitScreenInUse()) {
        // Again in a process of its own whose screen is 1366x768.
        QByteArray Output;
        EXPECT_TRUE(RunTestsOnScreen(QStringLiteral("WindowFitTest.EveryWindowFitsA1366By768Screen"), FitScreenSize, Output))
            << Output.toStdString();
        return;
    }

    // Whatever a window asks while it opens is answered No.
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    MainForm->show();
    ExpectWindowFits(MainForm, QStringLiteral("main window"));
    ExpectSetupPagesFit(QStringLiteral("meeting setup"), false);

    ExpectFormFits<TDatabaseForm>(QStringLiteral("driver database"));
    ExpectFormFits<TPreferencesForm>(QStringLiteral("preferences"));
    ExpectFormFits<TDisplayResultsForm>(QStringLiteral("results"));
    ExpectFormFits<TRunRaceForm>(QStringLiteral("race screen"));
    {
        // The race screen opens over the work area, as a race start readies it: every column of
        // its grid in sight.
        RunRaceInitLoad();
        ASSERT_NE(RunRaceForm.data(), nullptr);
        RunRaceForm->show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(RunRaceForm->RaceGrid()->horizontalScrollBar()->isVisible())
            << "race grid " << RunRaceForm->RaceGrid()->viewport()->width() << " wide";
        delete RunRaceForm.data();
        ResetRaceState();
        QCoreApplication::processEvents();
    }
    ExpectFormFits<TWhatRaceForm>(QStringLiteral("race number"), QStringLiteral("N"), 1, false);
    ExpectFormFits<TNextRaceDetailsForm>(QStringLiteral("next race details"));
    ExpectFormFits<TTrackRecordsForm>(QStringLiteral("track records"));
    ExpectFormFits<TDriverPointScoresForm>(QStringLiteral("point scores"));
    ExpectFormFits<TUserDefinedReportsForm>(QStringLiteral("user reports"));
    ExpectFormFits<TOverviewForm>(QStringLiteral("settings overview"));
    ExpectFormFits<THelpViaHTMLForm>(QStringLiteral("help"));
    ExpectFormFits<TLogFilesForm>(QStringLiteral("log files"));
    ExpectFormFits<TPrintPreviewForm>(QStringLiteral("print preview"));
    ExpectFormFits<TMyLapsForm>(QStringLiteral("MyLaps"));
    ExpectFormFits<TRenumberListForm>(QStringLiteral("renumber"));
    ExpectFormFits<TDisplayAllFreqsForm>(QStringLiteral("frequencies"));
    ExpectFormFits<TAllDriverDataForm>(QStringLiteral("all driver data"));
    ExpectFormFits<TEditTreasurerDataForm>(QStringLiteral("treasurer"));
    ExpectFormFits<TOnlineEntriesForm>(QStringLiteral("online entries"));
    ExpectFormFits<TTransponderEmulationForm>(QStringLiteral("transponder emulation"));
    ExpectFormFits<TTransponderRawDataForm>(QStringLiteral("transponder raw data"));
    ExpectFormFits<TCurrentResultsForm>(QStringLiteral("current results"));
    ExpectFormFits<TMultipleMonitorMainForm>(QStringLiteral("second monitor"));
    ExpectFormFits<TNewKartForm>(QStringLiteral("new kart"));
    ExpectFormFits<TWizardForm>(QStringLiteral("wizard"));
    ExpectFormFits<TLanguageTranslationForm>(QStringLiteral("translation"));
    ExpectFormFits<TWhatDirectoryForm>(QStringLiteral("folder chooser"));
    ExpectFormFits<TWhatPrintResultsForm>(QStringLiteral("print results"), false);
    ExpectFormFits<TRoundCancelForm>(QStringLiteral("round cancel"), QStringLiteral("Cancel the round?"));

    // The pages offered at a new build's first run, seen inside their modal showing.
    bool ViewSeen = false, InternationalSeen = false;
    {
        const TScopedSeam<TFirstRunViewResponder> View{FirstRunViewResponder, [&](TPreferencesViewForm& Page) {
                                                            ViewSeen = true;
                                                            ExpectWindowFits(&Page, QStringLiteral("first-run view"));
                                                            ExpectWholePageInSight(&Page, QStringLiteral("first-run view"));
                                                            ExpectAnswerable(&Page, QStringLiteral("first-run view"));
                                                            Page.SetModalResult(mrCancel);
                                                        }};
        ShowFirstRunViewPage();
    }
    {
        const TScopedSeam<TFirstRunPageResponder> International{
            FirstRunPageResponder, [&](TPreferencesInternationalForm& Page) {
                InternationalSeen = true;
                ExpectWindowFits(&Page, QStringLiteral("first-run international"));
                ExpectWholePageInSight(&Page, QStringLiteral("first-run international"));
                ExpectAnswerable(&Page, QStringLiteral("first-run international"));
                Page.SetModalResult(mrCancel);
            }};
        ShowFirstRunInternationalPage();
    }
    EXPECT_TRUE(ViewSeen);
    EXPECT_TRUE(InternationalSeen);

    // A message of many long lines.
    {
        QStringList Lines;
        for (int Line = 1; Line <= 60; ++Line)
            Lines << QStringLiteral("Finding %1: the driver in car 4 of Buggy group B has the transponder of a driver "
                                    "of Truggy group A, and both are down for the same race")
                         .arg(Line);
        const TScopedSeam<TDialogResponder> Shown(DialogResponder,
                                                  [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
        ExpectModalDialogFits(QStringLiteral("long message"), [&Lines] { PopupOk(Lines.join(QStringLiteral("\r\n"))); });
    }

    {
        QList<TPracticeSessionEntry> Sessions;
        for (int Session = 1; Session <= 40; ++Session)
            Sessions << TPracticeSessionEntry{QStringLiteral("Practice Session %1 - Saturday 14:%2 - open practice, 12 "
                                                             "drivers")
                                                  .arg(Session)
                                                  .arg(Session, 2, 10, QLatin1Char('0')),
                                              QStringLiteral("Practice Session%1.dat").arg(Session)};
        QList<TPracticeDriverEntry> Drivers{{QStringLiteral("All Classes"), QString(), 0}};
        for (int Driver = 1; Driver <= 60; ++Driver)
            Drivers << TPracticeDriverEntry{QStringLiteral("Driver with a long name %1 (Buggy)").arg(Driver),
                                            QStringLiteral("Buggy"), 1000000 + Driver};
        ExpectFormFits<TPracticeSessionForm>(QStringLiteral("practice sessions"), QStringLiteral("MDU"), Sessions, Drivers);
    }
    {
        TSpeechInfo Item;
        Item.UseSpeech = true;
        Item.SpeechText = QStringLiteral("Drivers to the rostrum please, the final of the Buggy class starts in two minutes");
        int32_t Minutes = 2, Seconds = 0;
        ExpectModalDialogFits(QStringLiteral("speech settings"), [&] {
            EditSpeechItem(QStringLiteral("Two minutes before the start of a final"), Item, Minutes,
                           QStringLiteral("Time before start"), Seconds);
        });
    }
    {
        TOldReleaseCopyOffer Offer;
        Offer.Message = QStringLiteral("{bOlder releases of Tarvex}b were found on this computer.\r\nTheir data areas and "
                                       "program settings can be copied into this release: choose which to copy.");
        for (int Version = 1; Version <= 30; ++Version) {
            Offer.DataVersions << QStringLiteral("2026.1.%1.0 (data area of the club laptop)").arg(Version);
            Offer.ProgramVersions << QStringLiteral("2026.1.%1.0").arg(Version);
        }
        Offer.DataPreselected = 0;
        Offer.ProgramPreselected = 0;
        ExpectFormFits<TOldReleaseCopyForm>(QStringLiteral("old release copy"), Offer);
    }

    // The Current Qualifying strip down the screen's right-hand edge, beside the main window and
    // above it.
    {
        LivePreferences->CurrentQualifyingList = true;
        SetupCurrentResults();
        ASSERT_NE(CurrentResultsForm.data(), nullptr);
        ExpectWindowFits(CurrentResultsForm, QStringLiteral("current qualifying"));
        ASSERT_NE(CurrentResultsForm->windowHandle(), nullptr);
        EXPECT_EQ(CurrentResultsForm->windowHandle()->transientParent(), MainForm->windowHandle());
        EXPECT_EQ(CurrentResultsForm->frameGeometry().bottom(), CurrentResultsForm->screen()->availableGeometry().bottom());
        // The main window's first place leaves the strip's column free.
        PlaceMainWindow();
        ExpectWindowFits(MainForm, QStringLiteral("main window beside the strip"));
        EXPECT_FALSE(MainForm->frameGeometry().intersects(CurrentResultsForm->frameGeometry()))
            << "main window to " << MainForm->frameGeometry().right() << ", strip from "
            << CurrentResultsForm->frameGeometry().left();
        ShutdownCurrentResults();
        LivePreferences->CurrentQualifyingList = false;
        QCoreApplication::processEvents();
    }

    // With a meeting loaded the setup screen and the results window fill up.
    FitLoadMeeting();
    ExpectSetupPagesFit(QStringLiteral("loaded meeting setup"), true);
    ExpectFormFits<TDisplayResultsForm>(QStringLiteral("loaded meeting results"));
}

} // namespace
