// Texts as the program draws them in its own style, measured on pictures of the real widgets:
// every one reads at a contrast of at least 4.5:1 on what it is drawn on.
#include "MainWindowTest.h"

#include "kit/tvColours.h"
#include "kit/tvLabel.h"
#include "kit/tvPanel.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "decoder/TransponderTestForm.h"
#include "model/RunRaceTables.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesViewDisplay.h"
#include "preferences/PreferencePage.h"
#include "preferences/PreferencesWindow.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "race/RaceCommands.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "printouts/UserDefinedReportsForm.h"
#include "progression/JumpToRaceForm.h"
#include "progression/NextRaceGrid.h"
#include "resultswindow/ResultsWindowForm.h"
#include "setup/AllDriverDataForm.h"
#include "setup/MeetingsScreen.h"
#include "shell/WindowStyles.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <functional>
#include <gtest/gtest.h>


namespace {

// The International page of the Preferences window: four drop-down lists.
constexpr int ReadableInternationalPage = 45;

std::string ColourNames(const QColor& Text, const QColor& Ground)
{
    return Text.name().toStdString() + " on " + Ground.name().toStdString();
}

// The heading cells of a grid as drawn: the header row of the grid's picture.
void ExpectHeadingsRead(TtvStringGrid* Grid, const std::string& Name)
{
    Grid->show();
    QCoreApplication::processEvents();
    const QImage Picture = Grid->grab().toImage();
    int Measured = 0;
    for (int Col = 0; Col < Grid->ColCount(); ++Col) {
        if (Grid->Cells(Col, 0).trimmed().isEmpty())
            continue;
        // The part of the heading in sight; a column scrolled out of the grid is not drawn.
        const QRect Cell = Grid->CellRect(Col, 0).adjusted(2, 2, -2, -2) & Picture.rect();
        if (Cell.width() < 8 || Cell.height() < 8)
            continue;
        QColor Ground, Text;
        const double Ratio = PictureContrast(Picture.copy(Cell), &Ground, &Text);
        EXPECT_GE(Ratio, ReadableContrast) << Name << " heading \"" << Grid->Cells(Col, 0).toStdString() << "\": "
                                           << ColourNames(Text, Ground);
        ++Measured;
    }
    EXPECT_GT(Measured, 0) << Name;
}

// A text drawn in Place of Picture reads on its ground.
void ExpectTextReads(const QImage& Picture, const QRect& Place, const std::string& Name)
{
    QColor Ground, Text;
    const double Ratio = PictureContrast(Picture.copy(Place & Picture.rect()), &Ground, &Text);
    EXPECT_GE(Ratio, ReadableContrast) << Name << ": " << ColourNames(Text, Ground);
}

// Every heading cell of a grid as drawn, the fixed column's cells too (a grid's own headings and
// those of grids that colour their own cells); the number of cells measured.
int ExpectFixedCellsRead(TtvStringGrid* Grid, const std::string& Name)
{
    QCoreApplication::processEvents();
    const QImage Picture = Grid->grab().toImage();
    int Measured = 0;
    for (int Row = 0; Row < Grid->RowCount(); ++Row)
        for (int Col = 0; Col < Grid->ColCount(); ++Col) {
            if ((Row >= Grid->FixedRows() && Col >= Grid->FixedCols()) || Grid->Cells(Col, Row).trimmed().isEmpty())
                continue;
            const QRect Cell = Grid->CellRect(Col, Row).adjusted(2, 2, -2, -2) & Picture.rect();
            if (Cell.width() < 8 || Cell.height() < 8)
                continue;
            ExpectTextReads(Picture, Cell, Name + " heading \"" + Grid->Cells(Col, Row).toStdString() + "\"");
            ++Measured;
        }
    return Measured;
}

// Every grid of Window with headings, with a text in each heading that is empty; a grid on a
// page out of sight is drawn as it would be on its page.
int ExpectGridHeadingsRead(QWidget* Window, const std::string& Name)
{
    Window->show();
    QCoreApplication::processEvents();
    int Measured = 0;
    for (TtvStringGrid* Grid : Window->findChildren<TtvStringGrid*>()) {
        if (Grid->FixedRows() == 0)
            continue;
        for (int Col = 0; Col < Grid->ColCount(); ++Col)
            if (Grid->Cells(Col, 0).trimmed().isEmpty())
                Grid->SetCells(Col, 0, QStringLiteral("Head"));
        Measured += ExpectFixedCellsRead(Grid, Name + " " + Grid->objectName().toStdString());
    }
    return Measured;
}

// The items of a list as drawn, those Wanted picks.
int ExpectListItemsRead(QListWidget* List, const std::function<bool(QListWidgetItem*)>& Wanted, const std::string& Name)
{
    QCoreApplication::processEvents();
    const QImage Picture = List->viewport()->grab().toImage();
    int Measured = 0;
    for (int Row = 0; Row < List->count(); ++Row) {
        QListWidgetItem* Item = List->item(Row);
        const QRect Place = List->visualItemRect(Item).adjusted(1, 1, -1, -1) & Picture.rect();
        if (!Wanted(Item) || Item->isSelected() || Place.height() < 8)
            continue;
        ExpectTextReads(Picture, Place, Name + " item \"" + Item->text().toStdString() + "\"");
        ++Measured;
    }
    return Measured;
}

class ReadableWindowsTest : public TMainWindowTest {
protected:
    // The program's own style, as the program sets it before its first window.
    void BeforeMainWindow() override
    {
        FPalette = QApplication::palette();
        FMenuPalette = QApplication::palette("QMenu");
        FStyle = QApplication::style()->name();
        ApplyWindowStyle(ProgramWindowStyle);
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        QApplication::setStyle(FStyle);
        QApplication::setPalette(FPalette);
        QApplication::setPalette(FMenuPalette, "QMenu");
    }
    QPalette FPalette;
    QPalette FMenuPalette;
    QString FStyle;
};

// The items of a drop-down list of the Preferences window, as it opens on a page.
TEST_F(ReadableWindowsTest, TheItemsOfThePreferencesDropDownsRead)
{
    CurrentPreferenceNumber = 1;
    int Measured = 0;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != PreferencesForm.data())
            return;
        PreferencesForm->ShowPageById(ReadableInternationalPage);
        QCoreApplication::processEvents();
        // The page lends its controls to the window while it is shown.
        for (QComboBox* Combo : PreferencesForm->findChildren<QComboBox*>()) {
            if (!Combo->isVisible() || Combo->count() < 2)
                continue;
            Combo->showPopup();
            QCoreApplication::processEvents();
            QAbstractItemView* List = Combo->view();
            ASSERT_TRUE(List->isVisible()) << Combo->objectName().toStdString();
            const QImage Picture = List->viewport()->grab().toImage();
            for (int Row = 0; Row < Combo->count(); ++Row) {
                if (Row == Combo->currentIndex())
                    continue;
                const QRect Item = List->visualRect(Combo->model()->index(Row, Combo->modelColumn())).adjusted(1, 1, -1, -1);
                QColor Ground, Text;
                const double Ratio = PictureContrast(Picture.copy(Item), &Ground, &Text);
                EXPECT_GE(Ratio, ReadableContrast) << Combo->objectName().toStdString() << " item \""
                                                   << Combo->itemText(Row).toStdString() << "\": " << ColourNames(Text, Ground);
                ++Measured;
            }
            Combo->hidePopup();
            QCoreApplication::processEvents();
        }
        PreferencesForm->SetModalResult(mrCancel);
    });
    MainForm->Item(QStringLiteral("Preferences1"))->trigger();
    EXPECT_GT(Measured, 3);
}

// The items of the main window's menus and of the tool bar's right-click menu, as they drop
// down: enabled and greyed items alike.
TEST_F(ReadableWindowsTest, TheMenuItemsRead)
{
    // As the boot leaves it: enabled, so that its menus draw as the user sees them.
    MainForm->setEnabled(true);
    MainForm->show();
    QList<QMenu*> Menus;
    for (QAction* Top : MainForm->menuBar()->actions())
        if (Top->menu() != nullptr && Top->isVisible())
            Menus << Top->menu();
    Menus << MainForm->findChild<QMenu*>(QStringLiteral("ToolBarConfigMenu"));
    int Measured = 0;
    for (QMenu* Menu : Menus) {
        ASSERT_NE(Menu, nullptr);
        Menu->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        const QImage Picture = Menu->grab().toImage();
        for (QAction* Item : Menu->actions()) {
            if (Item->isSeparator() || !Item->isVisible() || Item->text().isEmpty())
                continue;
            const QRect Place = Menu->actionGeometry(Item).adjusted(2, 2, -2, -2) & Picture.rect();
            QColor Ground, Text;
            const double Ratio = PictureContrast(Picture.copy(Place), &Ground, &Text);
            EXPECT_GE(Ratio, Item->isEnabled() ? ReadableContrast : 3.0)
                << Menu->title().toStdString() << " item \"" << Item->text().toStdString() << "\": " << ColourNames(Text, Ground);
            ++Measured;
        }
        Menu->hide();
        QCoreApplication::processEvents();
    }
    EXPECT_GT(Measured, 20);
}

// The column headings and the legend of the Current Qualifying strip.
TEST_F(ReadableWindowsTest, TheCurrentQualifyingHeadingsAndLegendRead)
{
    MainForm->show();
    LivePreferences->CurrentQualifyingList = true;
    SetupCurrentResults();
    ASSERT_NE(CurrentResultsForm.data(), nullptr);
    CurrentResultsForm->Grid()->SetCells(2, 0, QStringLiteral("Best"));
    ExpectHeadingsRead(CurrentResultsForm->Grid(), "current qualifying");
    // The legend of the two row marks, each on its own ground.
    CurrentResultsForm->show();
    QCoreApplication::processEvents();
    for (QWidget* Legend : {static_cast<QWidget*>(CurrentResultsForm->InRaceLegend()),
                            static_cast<QWidget*>(CurrentResultsForm->EstimateLegendPanel())}) {
        QColor Ground, Text;
        const double Ratio = PictureContrast(Legend->grab().toImage(), &Ground, &Text);
        EXPECT_GE(Ratio, ReadableContrast) << Legend->objectName().toStdString() << ": " << ColourNames(Text, Ground);
    }
    // The estimate's label draws in its own text colour on the panel's highlight behind it.
    const QColor EstimateGround = CurrentResultsForm->EstimateLegendPanel()->palette().color(QPalette::Window);
    const QColor EstimateText = CurrentResultsForm->EstimateLegend()->ShownFontColour();
    EXPECT_GE(ContrastRatio(EstimateText, EstimateGround), ReadableContrast) << ColourNames(EstimateText, EstimateGround);
    ShutdownCurrentResults();
    LivePreferences->CurrentQualifyingList = false;
}

// The headings of a go-kart rental session's grid on the race screen.
TEST_F(ReadableWindowsTest, TheGoKartGridHeadingsRead)
{
    LivePreferences->OptionsGoKartRental = true;
    RunRaceInitLoad();
    ASSERT_NE(RunRaceForm.data(), nullptr);
    RunRaceForm->show();
    QCoreApplication::processEvents();
    RunRaceForm->ArrangeForSession(true, {}, true);
    QCoreApplication::processEvents();
    RunRaceForm->CreatePracticeByClassStringGrid(0, GoKartRentalClass);
    QCoreApplication::processEvents();
    auto* Grid = RunRaceForm->findChild<TtvStringGrid*>(QStringLiteral("PracticeByClassGrid0"));
    ASSERT_NE(Grid, nullptr);
    ExpectHeadingsRead(Grid, "go-kart grid");
    delete RunRaceForm.data();
    ResetRaceState();
    LivePreferences->OptionsGoKartRental = false;
    QCoreApplication::processEvents();
}

// The headings of the grids of the race screen, the results window, the running order and All
// Driver Data (with its name column), as each window draws them.
TEST_F(ReadableWindowsTest, TheGridHeadingsOfEveryWindowRead)
{
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    RunRaceInitLoad();
    ASSERT_NE(RunRaceForm.data(), nullptr);
    EXPECT_GT(ExpectGridHeadingsRead(RunRaceForm, "race screen"), 10);
    delete RunRaceForm.data();
    ResetRaceState();

    auto* Results = new TDisplayResultsForm;
    FinishCreateForm(Results, false, false);
    EXPECT_GT(ExpectGridHeadingsRead(Results, "results"), 0);
    delete Results;

    auto* Setup = new TSetupMeetingsForm;
    FinishCreateForm(Setup, false, false);
    EXPECT_GT(ExpectGridHeadingsRead(Setup, "setup"), 10);
    delete Setup;

    auto* AllData = new TAllDriverDataForm;
    FinishCreateForm(AllData, false, false);
    auto* View = AllData->findChild<TtvStringGrid*>(QStringLiteral("ViewStringGrid"));
    ASSERT_NE(View, nullptr);
    View->SetRowCount(3);
    View->SetCells(0, 1, QStringLiteral("Ann Driver"));
    View->SetCells(0, 2, QStringLiteral("Bob Driver"));
    EXPECT_GT(ExpectGridHeadingsRead(AllData, "all driver data"), 2);
    delete AllData;

    auto* Test = new TTransponderForm(QStringLiteral("TransponderForm"));
    FinishCreateForm(Test, false, false);
    EXPECT_GT(ExpectGridHeadingsRead(Test, "transponder test"), 0);
    delete Test;
    QCoreApplication::processEvents();
}

// Greyed and quiet texts: the main window's heading of the next race (greyed with no meeting),
// the places nobody takes in its grid, the race grid while the race is paused, the fields a user
// report leaves out and the races already run in the list of races to run next.
TEST_F(ReadableWindowsTest, TheGreyedAndQuietTextsRead)
{
    MainForm->show();
    QCoreApplication::processEvents();
    auto* Heading = MainForm->findChild<QLabel*>(QStringLiteral("NextRacePanel"));
    ASSERT_NE(Heading, nullptr);
    ASSERT_FALSE(Heading->isEnabled());
    ExpectTextReads(Heading->grab().toImage(), Heading->rect(), "next race heading");

    auto* Grid = MainForm->findChild<TtvStringGrid*>(QStringLiteral("NextRaceGrid"));
    ASSERT_NE(Grid, nullptr);
    for (int Row = 1; Row <= 3; ++Row) {
        Grid->SetCells(0, Row, QString::number(Row));
        Grid->SetCells(2, Row, EmptyGridPlaceText);
    }
    QCoreApplication::processEvents();
    const QImage Places = Grid->grab().toImage();
    for (int Row = 1; Row <= 3; ++Row)
        for (int Col : {0, 2})
            ExpectTextReads(Places, Grid->CellRect(Col, Row).adjusted(2, 2, -2, -2),
                            "next race grid " + Grid->Cells(Col, Row).toStdString());

    RunRaceInitLoad();
    ASSERT_NE(RunRaceForm.data(), nullptr);
    RunRaceForm->show();
    TtvStringGrid* Race = RunRaceForm->RaceGrid();
    for (int Row = 1; Row <= 4; ++Row)
        Race->SetCells(1, Row, QStringLiteral("(0)"));
    const TTimeStamp Paused = RacePausedAt.load();
    RacePausedAt.store(TTimeStamp{1, 1});
    ASSERT_TRUE(IsRacePaused());
    Race->viewport()->update();
    QCoreApplication::processEvents();
    const QImage RaceRows = Race->grab().toImage();
    RacePausedAt.store(Paused);
    for (int Row = 1; Row <= 4; ++Row)
        ExpectTextReads(RaceRows, Race->CellRect(1, Row).adjusted(2, 1, -2, -1), "paused race row " + std::to_string(Row));
    delete RunRaceForm.data();
    ResetRaceState();

    auto* Reports = new TUserDefinedReportsForm;
    Reports->show();
    int Measured = 0;
    for (auto* List : Reports->findChildren<QListWidget*>())
        Measured += ExpectListItemsRead(List, [](QListWidgetItem* Item) { return !(Item->flags() & Qt::ItemIsEnabled); },
                                        List->objectName().toStdString());
    EXPECT_GT(Measured, 5);
    delete Reports;

    QList<TJumpRaceItem> Items(4);
    for (int n = 0; n < Items.size(); ++n) {
        Items[n].Text = QStringLiteral("%1: Buggy A Heat 1").arg(n + 1);
        Items[n].Run = n < 2;
    }
    auto* Jump = new TJumpToRaceForm(Items, 3);
    Jump->show();
    EXPECT_EQ(ExpectListItemsRead(Jump->findChild<QListWidget*>(QStringLiteral("RaceCheckList")),
                                  [](QListWidgetItem* Item) { return Item->checkState() == Qt::Checked; }, "races run"),
              2);
    delete Jump;
    QCoreApplication::processEvents();
}

// The links to other pages on the Preferences pages are as large as the text around them.
TEST_F(ReadableWindowsTest, ThePreferencesLinksAreAsLargeAsTheirText)
{
    CurrentPreferenceNumber = 1;
    int Measured = 0;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != PreferencesForm.data())
            return;
        for (const int Page : {4, 232, 231}) {
            PreferencesForm->ShowPageById(Page);
            QCoreApplication::processEvents();
            for (TPreferenceLinkLabel* Link : PreferencesForm->findChildren<TPreferenceLinkLabel*>()) {
                if (!Link->isVisible())
                    continue;
                const QFontMetrics Around(Link->parentWidget()->font());
                EXPECT_GE(Link->fontMetrics().capHeight(), Around.capHeight()) << Link->text().toStdString();
                ++Measured;
            }
        }
        PreferencesForm->SetModalResult(mrCancel);
    });
    MainForm->Item(QStringLiteral("Preferences1"))->trigger();
    EXPECT_GT(Measured, 1);
}

} // namespace
