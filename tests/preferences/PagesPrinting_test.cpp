// The three Printing pages: fonts, logo and class colours; the report settings with their
// frequency display and texts; the web files' fonts, shading, menu and extra code.

#include "PreferencesWindowTest.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvCommon.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWindowUtilities.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "preferences/PagesPrinting.h"
#include "meeting/ApplyPreferences.h"
#include "output/PrintTest.h"
#include "support/PdfPictures.h"
#include "support/RecordingPrintJob.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QTest>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Lives outside the fixture because CountBeep is a plain function without access to a test object.
// SetUp puts it back to zero, so one test's beeps don't count in the next.
int Beeps = 0;
void CountBeep() { ++Beeps; }

// Fixture in which a test first sets Local(), then builds one page with Make, acts on its
// controls, and reads the result from Local(). ClosePage and Child both work on the page that Make
// built last, so neither may be called before Make.
class PrintingPagesTest : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        TPreferencesWindowTest::SetUp();
        LocalPreferences = new TPreferences;
        // Both sets start out equal, so a page that compares its texts with the live settings
        // finds no difference until a test creates one.
        LivePreferences->CopyTo(*LocalPreferences);
        Beeps = 0;
    }

    void TearDown() override
    {
        // If the page has already been destroyed the pointer is null, and deleting null does
        // nothing. The page goes before the base class tears down its own state.
        delete FPage.data();
        TPreferencesWindowTest::TearDown();
    }

    TPreferences& Local() { return *LocalPreferences; }

    // Looks up the page by id among the printing page specs and builds it with that spec's own
    // maker. The cast is unchecked, so TPage must be the class belonging to the id: 70 goes with
    // TPreferencesPrinterFontForm, 186 with TPreferencesPrinterHTMLForm and 202 with
    // TPreferencesPrinterReportSettingsForm.
    template <class TPage>
    TPage& Make(uint8_t PageId)
    {
        for (const TPrefPageSpec& Spec : PrintingPreferencePages()) {
            if (Spec.PageId != PageId)
                continue;
            auto* Page = static_cast<TPage*>(Spec.Maker(Spec));
            FinishCreateForm(Page, false, false);
            Page->resize(900, 900);
            // The page has to be shown, because Qt reports a child as visible only when its
            // ancestors are too; TheIdBoxesShowOnlyWithTheirViewFields relies on that.
            Page->show();
            QApplication::processEvents();
            FPage = Page;
            return *Page;
        }
        // An ASSERT macro needs a function returning void, so an unknown id is reported by an
        // exception, which Google Test turns into a failure.
        throw std::runtime_error("no such page");
    }

    // Closes the page as the window does; whether it reported a change.
    bool ClosePage()
    {
        // The flag is global, so it is cleared first; what is returned then comes from this close
        // and not from an earlier page.
        PreferencesPageChanged = false;
        FPage->close();
        QApplication::processEvents();
        return PreferencesPageChanged;
    }

    // Searches the whole tree below the current page by object name. The result is null if no
    // child has both that name and type T, so callers assert on it before use where a null is
    // possible.
    template <class T>
    T* Child(const QString& Name) const
    {
        return FPage->findChild<T*>(Name);
    }

    // A QPointer becomes null when its page is destroyed elsewhere, which keeps TearDown from
    // deleting it twice. It follows the latest page when a test calls Make more than once.
    QPointer<TPreferencePageForm> FPage;
};

// ---- Fonts ----

TEST_F(PrintingPagesTest, TheSamplesShowEachPrinterFontsNameAndSize)
{
    auto& Page = Make<TPreferencesPrinterFontForm>(70);
    ASSERT_EQ(Page.FontButtons.size(), 4);
    const QStringList Names{QStringLiteral("FontPrtDefault"), QStringLiteral("FontPrtHeading"), QStringLiteral("FontPrtHigh"),
                            QStringLiteral("FontPrtSmall")};
    // Runs parallel to Names and to the page's buttons and samples: the same index must mean the
    // same font in all four lists.
    const TFont* Fonts[] = {&Local().PrinterFontDefault, &Local().PrinterFontHeading, &Local().PrinterFontHigh,
                            &Local().PrinterFontSmall};
    for (int Index = 0; Index < 4; ++Index) {
        EXPECT_EQ(Page.FontButtons.at(Index)->objectName(), Names.at(Index));
        EXPECT_EQ(Page.FontSamples.at(Index)->text(), Fonts[Index]->Name + QLatin1Char(' ') + QString::number(Fonts[Index]->Size));
    }
    EXPECT_EQ(Page.ClassButtons.size(), 12);
    // Buttons count from 0 and classes from 1, so index 11 carries the label of class 12.
    EXPECT_EQ(Page.ClassButtons.at(11)->text(), QStringLiteral("Class 12"));
}

TEST_F(PrintingPagesTest, AChosenFontReachesOnlyItsButtonsFontWithNameSizeStyleAndColour)
{
    TFont Returned;
    Returned.Name = QStringLiteral("DejaVu Serif");
    Returned.Size = 22;
    Returned.Style = fsBold | fsItalic;
    Returned.Color = 0x0000FF;
    // Answers in place of the dialogs, so the click below returns at once with Returned as the
    // chosen font.
    TScopedSeam Chooser(PreferenceFontChooser, TPreferenceFontChooser([&](TFont& Font) {
                            Font = Returned;
                            return true;
                        }));
    // A copy taken before the click, so that a write to the wrong font would show up as a
    // difference.
    const TFont Default = Local().PrinterFontDefault;
    auto& Page = Make<TPreferencesPrinterFontForm>(70);
    // The handler works out which font to change from the button passed in; index 1 is the heading
    // font.
    Page.xxClick(Page.FontButtons.at(1));
    EXPECT_EQ(Local().PrinterFontHeading, Returned);
    EXPECT_EQ(Local().PrinterFontDefault, Default);
    EXPECT_EQ(Page.FontSamples.at(1)->text(), QStringLiteral("DejaVu Serif 22"));
    EXPECT_TRUE(Page.GetFormHasChanged());
}

// The font button's own dialogs: the font dialog, then the colour dialog; the colour is kept
// with the font, saved with the set, and the printed page is drawn in it.
TEST_F(PrintingPagesTest, AFontsColourIsChosenWithItSavedAndPrintedIn)
{
    // The three channels all differ, so swapping red and blue anywhere between dialog, settings
    // and print would be noticed.
    const QColor Chosen(0x20, 0x90, 0xE0);
    QStringList Seen;
    // Answers each modal dialog as it comes up: the font as it is, then the colour.
    std::function<void()> Answer = [&] {
        // This may be null while no dialog is up yet. Both casts then fail and the timer at the
        // end tries again.
        QWidget* Modal = QApplication::activeModalWidget();
        if (auto* Fonts = qobject_cast<QFontDialog*>(Modal)) {
            Seen << QStringLiteral("font");
            Fonts->accept();
        } else if (auto* Colours = qobject_cast<QColorDialog*>(Modal)) {
            Seen << Colours->windowTitle();
            Colours->setCurrentColor(Chosen);
            Colours->accept();
            // The colour dialog is the last one expected, so the polling ends here; after the font
            // dialog it goes on to wait for this one.
            return;
        }
        QTimer::singleShot(20, Answer);
    };
    // Has to be armed before the click, because the click does not return until the modal dialogs
    // close. The timer fires inside the dialogs' own event loops.
    QTimer::singleShot(20, Answer);
    auto& Page = Make<TPreferencesPrinterFontForm>(70);
    QTest::mouseClick(Page.FontButtons.at(0), Qt::LeftButton);
    EXPECT_EQ(Seen, (QStringList{QStringLiteral("font"), FontColourTitle}));
    // A TColor holds red in the low byte and blue in the high one, the reverse of the usual RGB
    // order: 0x20, 0x90, 0xE0 becomes 0xE09020.
    const TColor Colour = TColor(Chosen.red() | (Chosen.green() << 8) | (Chosen.blue() << 16));
    EXPECT_EQ(Local().PrinterFontDefault.Color, Colour);
    EXPECT_EQ(Page.FontSamples.at(0)->palette().color(QPalette::WindowText), Chosen);

    // Saved with the set and read back.
    ASSERT_TRUE(Local().SaveToDisk(7));
    TPreferences Saved;
    // Loaded into a fresh object, so the colour checked below must have come from disk and not
    // from Local().
    Saved.LoadFromDisk(7, false);
    EXPECT_EQ(Saved.PrinterFontDefault.Color, Colour);

    // The printer test page drawn in it.
    QString Pdf;
    {
        const TScopedPdfReports Reports(Path(QStringLiteral("Reports")));
        // The reloaded set becomes the live one and is applied to the globals before printing, so
        // the printed colour has made the whole trip through the file.
        Saved.CopyTo(*LivePreferences);
        ApplyPreferencesToGlobals();
        LivePreferences->PrinterDestinationAll = QStringLiteral("Q");
        PrintTest();
        // Fetched while Reports still exists; Pdf is declared outside the block so that the path
        // outlives it.
        Pdf = Reports.WrittenPdf();
    }
    ASSERT_FALSE(Pdf.isEmpty());
    const QImage Picture = RenderPdfFirstPage(Pdf, Path(QStringLiteral("page")), 100);
    // The picture depends on an external program. Where that yields nothing, the test is skipped,
    // though the checks on choosing and saving have already been made.
    if (Picture.isNull())
        GTEST_SKIP() << "pdftoppm did not run";
    const int Coloured = PixelsNear(Picture, Chosen, 12);
    // A lower bound and not an exact count, since the number of matching pixels varies with the
    // font and the rendering.
    EXPECT_GT(Coloured, 200) << "the default font's text is drawn in its colour";
}

// Typed into the Web Files page, the headings' link is kept as typed whatever the case rule.
TEST_F(PrintingPagesTest, TheHeadingsLinkIsKeptAsTyped)
{
    const QChar OldMode = GetCaseConversion();
    // In this mode ordinary input is turned into capitals, as
    // AValueIsKeptAsTypedAndTheOptionIsCaseConverted shows with AbC becoming ABC. Mixed case
    // therefore survives only if the field is exempt.
    SetCaseConversion(QLatin1Char('U'));
    auto& Page = Make<TPreferencesPrinterHTMLForm>(186);
    auto* Edit = qobject_cast<TtvEdit*>(Page.FindControl(QStringLiteral("HTMLHeadingURL")));
    ASSERT_NE(Edit, nullptr);
    Edit->setFocus();
    // With everything selected, the first key typed replaces the old link instead of adding to it.
    Edit->selectAll();
    QTest::keyClicks(Edit, QStringLiteral("http://Example.org/Club/x"));
    // Return completes the entry; the setting is checked afterwards without the page being closed.
    QTest::keyClick(Edit, Qt::Key_Return);
    SetCaseConversion(OldMode);
    EXPECT_EQ(Local().HTMLHeadingURL, QStringLiteral("http://Example.org/Club/x"));
}

TEST_F(PrintingPagesTest, ACancelledFontChangesNothingButMarksThePage)
{
    TScopedSeam Chooser(PreferenceFontChooser, TPreferenceFontChooser([](TFont& Font) {
                            // The font is altered although the answer is no, which proves that the
                            // page drops the chooser's changes on a cancel and doesn't merely
                            // receive an unchanged font.
                            Font.Size = 99;
                            return false;
                        }));
    const TFont Small = Local().PrinterFontSmall;
    auto& Page = Make<TPreferencesPrinterFontForm>(70);
    Page.xxClick(Page.FontButtons.at(3));
    EXPECT_EQ(Local().PrinterFontSmall, Small);
    // A font button marks the page even after a cancel. The class colour buttons differ: there a
    // refused choice leaves the page unmarked.
    EXPECT_TRUE(Page.GetFormHasChanged());
}

TEST_F(PrintingPagesTest, ChangeImageStoresTheFullPathAndShowsTheLogo)
{
    const QString Logo = Path(QStringLiteral("logo.png"));
    // A real picture file is needed, because the test expects the preview to hold a loaded pixmap
    // after the change.
    QImage Picture(40, 20, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    ASSERT_TRUE(Picture.save(Logo));
    QString StartFolder;
    TScopedSeam Chooser(PreferencePictureChooser, TPreferencePictureChooser([&](const QString& Folder, QString& File) {
                            StartFolder = Folder;
                            File = Logo;
                            return true;
                        }));
    // Set before Make, because the preview is checked as it stands right after the page is
    // created.
    Local().PrinterLogoFile = Path(QStringLiteral("missing.png"));
    auto& Page = Make<TPreferencesPrinterFontForm>(70);
    // A missing logo: an empty preview and no message.
    EXPECT_TRUE(Page.LogoNameLabel->text().isEmpty());
    EXPECT_TRUE(Page.LogoImage->pixmap().isNull());
    Page.tvButton1Click();
    EXPECT_EQ(Local().PrinterLogoFile, Logo);
    // The chooser is offered the graphics folder to start in, not the folder of the missing logo.
    EXPECT_EQ(StartFolder, GraphicFiles);
    // The label shows the bare file name while the setting keeps the full path.
    EXPECT_EQ(Page.LogoNameLabel->text(), QStringLiteral("logo.png"));
    EXPECT_FALSE(Page.LogoImage->pixmap().isNull());
    EXPECT_TRUE(Page.GetFormHasChanged());
}

TEST_F(PrintingPagesTest, AnImageHeightOfOneHundredStoresSeventyFiveWithABeep)
{
    TScopedSeam Beep(BeepRoutine, TBeepRoutine(&CountBeep));
    auto& Page = Make<TPreferencesPrinterFontForm>(70);
    auto* Height = qobject_cast<TtvEdit*>(Page.FindControl(QStringLiteral("PrinterImageHeight")));
    ASSERT_NE(Height, nullptr);
    Height->setText(QStringLiteral("100"));
    // Closing the edit is what validates and stores the text here: 100 is not accepted and 75 is
    // stored in its place.
    Height->Close(Height);
    EXPECT_EQ(Local().PrinterImageHeight, 75);
    EXPECT_GE(Beeps, 1);
    auto* Width = qobject_cast<TtvEdit*>(Page.FindControl(QStringLiteral("PrinterImageWidth")));
    ASSERT_NE(Width, nullptr);
    Width->setText(QStringLiteral("90"));
    // The width field has not been closed, so the preview follows the text as it changes; its
    // height is the corrected 75, not the 100 that was entered.
    EXPECT_EQ(Page.LogoImage->width(), 90);
    EXPECT_EQ(Page.LogoImage->height(), 75);
}

TEST_F(PrintingPagesTest, TheImageBoxEnablesTheImageControls)
{
    // Must be off before the page is built, so that the disabled state is the initial one and the
    // single click below turns the box on.
    Local().PrinterUsePrintoutImage = false;
    auto& Page = Make<TPreferencesPrinterFontForm>(70);
    auto* Check = qobject_cast<TtvCheckBox*>(Page.FindControl(QStringLiteral("PrinterUsePrintoutImage")));
    ASSERT_NE(Check, nullptr);
    const QStringList Parts{QStringLiteral("PrinterImageWidth"), QStringLiteral("PrinterImageHeightSpin"),
                            QStringLiteral("PrinterImageHeightLabel")};
    EXPECT_FALSE(Page.tvButton1->isEnabled());
    for (const QString& Part : Parts)
        EXPECT_FALSE(Child<QWidget>(Part)->isEnabled()) << qPrintable(Part);
    Check->click();
    EXPECT_TRUE(Page.tvButton1->isEnabled());
    for (const QString& Part : Parts)
        EXPECT_TRUE(Child<QWidget>(Part)->isEnabled()) << qPrintable(Part);
}

TEST_F(PrintingPagesTest, AClassColourIsStoredOnlyWhenConfirmed)
{
    // Captured by reference, so the same chooser first refuses and later accepts. It writes the
    // colour in both cases, leaving the return value as the only difference.
    bool Confirm = false;
    TScopedSeam Chooser(PreferenceColourChooser, TPreferenceColourChooser([&](TColor& Colour) {
                            Colour = 0x123456;
                            return Confirm;
                        }));
    const TColor Before = Local().PrinterClass7Background;
    auto& Page = Make<TPreferencesPrinterFontForm>(70);
    // The handler takes the class number counted from 1, whereas the button list counts from 0:
    // class 7 here and index 6 below are the same class.
    Page.Class1ButtonClick(7);
    EXPECT_EQ(Local().PrinterClass7Background, Before);
    EXPECT_FALSE(Page.GetFormHasChanged());
    Confirm = true;
    Page.ClassButtons.at(6)->click();
    EXPECT_EQ(Local().PrinterClass7Background, 0x123456);
    EXPECT_TRUE(Page.GetFormHasChanged());
}

// ---- Report Settings ----

TEST(FrequencyDisplay, EachStoredValueHasItsButtonAndOthersNone)
{
    EXPECT_EQ(FrequencyDisplayButton(1), 0);
    EXPECT_EQ(FrequencyDisplayButton(2), 1);
    EXPECT_EQ(FrequencyDisplayButton(3), 2);
    // The fourth button stands for 6003, not 4, so the stored value can't be had by adding one to
    // the button index.
    EXPECT_EQ(FrequencyDisplayButton(6003), 3);
    // A result of -1 means that no button matches. The page then leaves all four unchecked, as
    // AnUnknownFrequencyDisplayChecksNoButtonAndIsKept shows.
    EXPECT_EQ(FrequencyDisplayButton(4), -1);
    EXPECT_EQ(FrequencyDisplayButton(5), -1);
}

TEST_F(PrintingPagesTest, NoneOfTheFrequencyValuesStores6003AndMarksThePage)
{
    auto& Page = Make<TPreferencesPrinterReportSettingsForm>(202);
    ASSERT_EQ(Page.FrequencyButtons.size(), 4);
    // Index 2 corresponds to a stored 3, the value the untouched settings bring with them. The
    // click below is therefore a real change.
    EXPECT_TRUE(Page.FrequencyButtons.at(2)->isChecked());
    EXPECT_EQ(Page.FrequencyButtons.at(3)->text(), QStringLiteral("None (no values will be printed)"));
    Page.FrequencyButtons.at(3)->click();
    EXPECT_TRUE(ClosePage());
    EXPECT_EQ(Local().PrinterFrequencyDisplay, 6003);
}

TEST_F(PrintingPagesTest, AnUnknownFrequencyDisplayChecksNoButtonAndIsKept)
{
    Local().PrinterFrequencyDisplay = 5;
    // Live and local get the same value, so that a difference between the two sets can't be what
    // marks the page on closing.
    LivePreferences->PrinterFrequencyDisplay = 5;
    auto& Page = Make<TPreferencesPrinterReportSettingsForm>(202);
    for (QRadioButton* Button : Page.FrequencyButtons)
        EXPECT_FALSE(Button->isChecked());
    EXPECT_FALSE(ClosePage());
    EXPECT_EQ(Local().PrinterFrequencyDisplay, 5);
}

TEST_F(PrintingPagesTest, TheTextsAreStoredAndComparedWithTheLiveSettings)
{
    LivePreferences->SignInSheetsFooter = QStringLiteral("Sign here");
    // Equal footers on both sides leave the receipt text as the one difference that can mark the
    // page.
    Local().SignInSheetsFooter = QStringLiteral("Sign here");
    auto& Page = Make<TPreferencesPrinterReportSettingsForm>(202);
    EXPECT_EQ(Page.SignInSheetsFooterMemo->toPlainText(), QStringLiteral("Sign here"));
    Page.MembershipReceiptTextMemo->setPlainText(QStringLiteral("Received with thanks"));
    EXPECT_TRUE(ClosePage());
    EXPECT_EQ(Local().MembershipReceiptText, QStringLiteral("Received with thanks"));
}

TEST_F(PrintingPagesTest, AnotherSetsFooterDifferingFromTheLiveOneMarksThePageUnedited)
{
    LivePreferences->SignInSheetsFooter = QStringLiteral("Live footer");
    Local().SignInSheetsFooter = QStringLiteral("Other set's footer");
    Make<TPreferencesPrinterReportSettingsForm>(202);
    // Nothing was edited, yet a change is reported: the footer is compared with the live set, not
    // with the text the page opened with. The edited set keeps its own footer.
    EXPECT_TRUE(ClosePage());
    EXPECT_EQ(Local().SignInSheetsFooter, QStringLiteral("Other set's footer"));
}

TEST_F(PrintingPagesTest, TheRaceInfoProgressiveTimeOffersAlwaysNeverAndHtmlOnly)
{
    Local().PrintRaceInfo.ProgressiveTime = u'H';
    Make<TPreferencesPrinterReportSettingsForm>(202);
    auto* Box = Child<TtvComboBox>(QStringLiteral("PrintRaceInfoProgressiveTime"));
    ASSERT_NE(Box, nullptr);
    ASSERT_EQ(Box->count(), 3);
    EXPECT_EQ(Box->currentText(), QStringLiteral("HTML only"));
    // Index 0 is the entry stored as A, so the box translates between list positions and letter
    // codes in both directions; H was shown as its text above.
    Box->setCurrentIndex(0);
    // Closing the control hands its value to the settings, which are then read while the page is
    // still open.
    Box->Close(Box);
    EXPECT_EQ(Local().PrintRaceInfo.ProgressiveTime, QChar(u'A'));
    auto* Results = Child<TtvCheckBox>(QStringLiteral("PrintRaceInfoDelayPrintout"));
    ASSERT_NE(Results, nullptr);
    Results->click();
    Results->Close(Results);
    EXPECT_TRUE(Local().PrintRaceInfo.DelayPrintout);
}

TEST_F(PrintingPagesTest, TheIdBoxesShowOnlyWithTheirViewFields)
{
    // The two options are set to opposite values, so one page shows both outcomes: PrintID1
    // follows OptionsID1 and PrintID3 follows OptionsID3.
    Local().OptionsID1 = true;
    Local().OptionsID3 = false;
    auto& Page = Make<TPreferencesPrinterReportSettingsForm>(202);
    EXPECT_TRUE(Page.FindControl(QStringLiteral("PrintID1"))->isVisible());
    EXPECT_FALSE(Page.FindControl(QStringLiteral("PrintID3"))->isVisible());
}

// ---- Web Files ----

void SetMenu(TPreferences& Prefs, const QStringList& Values, const QStringList& Options)
{
    // Menu items count from 1 and the lists from 0, so Values.at(0) becomes item 1. Options must
    // be at least as long as Values, since at() requires a valid index.
    for (int Item = 1; Item <= Values.size(); ++Item) {
        Prefs.HTMLMenuValues.SetValue(Item, Values.at(Item - 1));
        Prefs.HTMLMenuOptions.SetValue(Item, Options.at(Item - 1));
    }
}

TEST_F(PrintingPagesTest, TheMenuGridHasQuotedHeadingsHalfWidthsAndAnEmptyLastRow)
{
    SetMenu(Local(), {QStringLiteral("Home"), QStringLiteral("Results")}, {QStringLiteral("index.htm"), QStringLiteral("res.htm")});
    auto& Page = Make<TPreferencesPrinterHTMLForm>(186);
    TtvStringGrid& Grid = *Page.WebFileMenuStringGrid;
    // The quotation marks are part of the heading text itself.
    EXPECT_EQ(Grid.Rows(0), (QStringList{QStringLiteral("\"Value\""), QStringLiteral("\"Option\"")}));
    EXPECT_EQ(Grid.ColWidths(0), Grid.width() / 2);
    EXPECT_EQ(Grid.ColWidths(1), Grid.width() / 2);
    // One heading row, two items and one empty row for a new item make 4, so the last row has
    // index 3.
    EXPECT_EQ(Grid.RowCount(), 1 + 3);
    EXPECT_EQ(Grid.Rows(2), (QStringList{QStringLiteral("Results"), QStringLiteral("res.htm")}));
    EXPECT_TRUE(Grid.Cells(0, 3).isEmpty());
}

TEST_F(PrintingPagesTest, AValueIsKeptAsTypedAndTheOptionIsCaseConverted)
{
    const QChar OldMode = GetCaseConversion();
    SetCaseConversion(QLatin1Char('U'));
    auto& Page = Make<TPreferencesPrinterHTMLForm>(186);
    TtvStringGrid& Grid = *Page.WebFileMenuStringGrid;
    QWidget* Ctrl1 = nullptr;
    QWidget* Ctrl2 = nullptr;
    // The cell is given as column, then row. Column 0 holds the values and column 1 the options,
    // and row 1 is the first item below the heading.
    Grid.OnCellEditor(&Grid, 0, 1, Ctrl1, Ctrl2);
    ASSERT_EQ(Ctrl1, Page.WebFileMenuEdit);
    Page.WebFileMenuEdit->setText(QStringLiteral("AbC"));
    // One edit control serves both columns, so the text has to be stored by closing it before the
    // editor is requested for the next cell.
    Page.WebFileMenuEdit->Close(Page.WebFileMenuEdit);
    Grid.OnCellEditor(&Grid, 1, 1, Ctrl1, Ctrl2);
    Page.WebFileMenuEdit->setText(QStringLiteral("AbC"));
    Page.WebFileMenuEdit->Close(Page.WebFileMenuEdit);
    SetCaseConversion(OldMode);
    EXPECT_EQ(Local().HTMLMenuValues.GetValue(1), QStringLiteral("AbC"));
    EXPECT_EQ(Local().HTMLMenuOptions.GetValue(1), QStringLiteral("ABC"));
}

TEST_F(PrintingPagesTest, DeletingTheSecondOfThreeMenuItemsMovesValueAndOptionTogether)
{
    SetMenu(Local(), {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")},
            {QStringLiteral("1.htm"), QStringLiteral("2.htm"), QStringLiteral("3.htm")});
    auto& Page = Make<TPreferencesPrinterHTMLForm>(186);
    TtvStringGrid& Grid = *Page.WebFileMenuStringGrid;
    Grid.SetCol(0);
    // With the heading in row 0, the grid row equals the item number: row 2 is item Two.
    Grid.SetRow(2);
    Grid.DeleteCurrentLine();
    // Lets any queued work of the grid and page finish before the settings are examined.
    QApplication::processEvents();
    EXPECT_EQ(HTMLMenuLength(Local()), 2);
    // Item 3 has moved up to place 2 in both lists. Were one list left behind, Three would be
    // paired with 2.htm.
    EXPECT_EQ(Local().HTMLMenuValues.GetValue(2), QStringLiteral("Three"));
    EXPECT_EQ(Local().HTMLMenuOptions.GetValue(2), QStringLiteral("3.htm"));
    // The count is the two remaining items, the heading and the empty last row, which must survive
    // a deletion.
    EXPECT_EQ(Grid.RowCount(), 1 + 3);
    EXPECT_EQ(Grid.Rows(2), (QStringList{QStringLiteral("Three"), QStringLiteral("3.htm")}));
    EXPECT_TRUE(Page.GetFormHasChanged());
}

TEST_F(PrintingPagesTest, TheWebFontsAndShadingColourAreChosen)
{
    TFont Returned;
    Returned.Name = QStringLiteral("DejaVu Sans");
    Returned.Size = 13;
    Returned.Style = fsUnderline;
    Returned.Color = 0x00FF00;
    TScopedSeam Fonts(PreferenceFontChooser, TPreferenceFontChooser([&](TFont& Font) {
                          Font = Returned;
                          return true;
                      }));
    // The font and colour choosers are replaced separately, since the shading button asks for a
    // colour alone.
    TScopedSeam Colours(PreferenceColourChooser, TPreferenceColourChooser([](TColor& Colour) {
                            Colour = 0xABCDEF;
                            return true;
                        }));
    auto& Page = Make<TPreferencesPrinterHTMLForm>(186);
    ASSERT_EQ(Page.FontButtons.size(), 4);
    EXPECT_EQ(Page.FontButtons.at(3)->objectName(), QStringLiteral("FontHTMLSecondHeader"));
    Page.FontButtons.at(3)->click();
    EXPECT_EQ(Local().PrinterHTMLSecondHeadingFont, Returned);
    EXPECT_EQ(Page.ShadingColourButton->text(), QStringLiteral("Shading Colour"));
    Page.ShadingColourButton->click();
    EXPECT_EQ(Local().PrinterHTMLShadeColor, 0xABCDEF);
}

TEST_F(PrintingPagesTest, TheHtmlTextsAreComparedWithTheirValuesAtCreation)
{
    Local().HTMLHeadText = QStringLiteral("<meta>");
    // Live and local differ on purpose. Unlike the sign-in footer on the report page, this text is
    // compared with what it was when the page was created, so closing unedited reports no change.
    LivePreferences->HTMLHeadText = QStringLiteral("something else");
    auto& Page = Make<TPreferencesPrinterHTMLForm>(186);
    EXPECT_EQ(Page.HeadTextMemo->toPlainText(), QStringLiteral("<meta>"));
    EXPECT_FALSE(ClosePage());

    // A second page is built for the edited case; from here on Child and ClosePage refer to this
    // one.
    Make<TPreferencesPrinterHTMLForm>(186);
    Child<QPlainTextEdit>(QStringLiteral("EndBodyTextMemo"))->setPlainText(QStringLiteral("</div>"));
    EXPECT_TRUE(ClosePage());
    EXPECT_EQ(Local().HTMLEndBodyText, QStringLiteral("</div>"));
}

}  // namespace
