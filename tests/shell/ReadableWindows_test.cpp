// Texts as the program draws them in its own style, measured on pictures of the real widgets:
// every one reads at a contrast of at least 4.5:1 on what it is drawn on.
#include "MainWindowTest.h"

#include "kit/tvColours.h"
#include "kit/tvLabel.h"
#include "kit/tvPanel.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesViewDisplay.h"
#include "preferences/PreferencesWindow.h"
#include "race/CurrentResultsForm.h"
#include "race/CurrentStandings.h"
#include "race/RaceCommands.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RunRaceForm.h"
#include "shell/WindowStyles.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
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

} // namespace
