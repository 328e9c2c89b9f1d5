// The print preview's Print on a computer without a printer: the user is told what to do
// instead, and the preview stays open with its pages.
#include "kit/tvDialogs.h"
#include "model/DataAreaTest.h"
#include "output/PrintCanvas.h"
#include "output/PrintJob.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintSettings.h"
#include "output/PrintTest.h"
#include "platform/Printers.h"
#include "support/PdfPictures.h"
#include "support/RecordingPrintJob.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Adds nothing to the data area fixture but a suite name, and serves as the base of the page tests
// below.
class PrintPreviewTest : public TDataAreaTest {};

TEST_F(PrintPreviewTest, PrintWithoutAPrinterSaysWhereElseThePagesCanGo)
{
    // The pages the job shows in its preview.
    const TScopedRealPrintSystem RealJobs;
    // Shared ownership keeps the pages alive after the job that drew them is destroyed at the end
    // of the block.
    std::shared_ptr<TPrintCanvas> Shown;
    {
        // Replaces the opening of a preview window with a function that just keeps the canvas. It
        // is limited to this block, and the test then opens its own form from the same pages.
        const TScopedSeam Preview(PrintPreviewOpener, std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>(
                                                          [&](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Shown = Canvas; }));
        auto Screen = PrintSystemCreate(QStringLiteral("Heat Results"), QStringLiteral("S"), QStringLiteral("Heat Results"), false);
        ASSERT_NE(Screen, nullptr);
        Screen->Print(PRINT_NEW_LINE, u'D', QStringLiteral("1 Ann Bell 12 laps"), false, PRINT_AS_IS);
        Screen->PrinterClose(true);
    }
    ASSERT_NE(Shown, nullptr);

    const TScopedSeam NoPrinters(PrinterNamesSource, std::function<QStringList()>([] { return QStringList(); }));
    // A QPointer turns null by itself when the form is deleted, which is how the checks below can
    // tell whether the preview survived the click.
    QPointer<TPrintPreviewForm> Form = ShowPrintPreview(Shown, QStringLiteral("Tarvex - Heat Results"));
    ASSERT_FALSE(Form.isNull());
    auto* Print = Form->findChild<QPushButton*>(QStringLiteral("PrintButton"));
    ASSERT_NE(Print, nullptr);
    {
        TScriptedDialogs Dialogs;
        QTest::mouseClick(Print, Qt::LeftButton);
        // A deletion requested with deleteLater would normally wait for the event loop. Delivering
        // it here makes a form that closed itself really disappear, so the null check afterwards
        // means something.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
        EXPECT_EQ(Dialogs.Requests().first().Text, NoPrintersFoundText);
    }
    ASSERT_FALSE(Form.isNull()) << "the preview stays for another destination";
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Print->isEnabled());
    delete Form.data();
}

// A report of a few lines with the club's logo set, as its preview shows it.
class PrintPreviewPageTest : public PrintPreviewTest {
protected:
    // Saves the current settings in FOld, which TearDown puts back, so every test of this fixture
    // has to call it, and only once: a second call would save the changed settings as the old
    // ones.
    std::shared_ptr<TPrintCanvas> PreviewPages(bool WithLogo)
    {
        FOld = PrintSettingsSnapshot();
        TPrintSettings Settings = FOld;
        Settings.UsePrintoutImage = WithLogo;
        // 120 by 50 has the same proportions as the 240 by 100 picture made below, so the logo is
        // not distorted.
        Settings.ImageWidth = 120;
        Settings.ImageHeight = 50;
        if (WithLogo) {
            QImage Logo(240, 100, QImage::Format_RGB32);
            Logo.fill(QColor(0xC0, 0x10, 0x10));
            // The blue field covers 120 by 50 of 240 by 100 pixels, a quarter of the logo, with
            // red all around. The painter is a temporary and ends with this statement, so the
            // picture is finished before it is saved.
            QPainter(&Logo).fillRect(60, 25, 120, 50, QColor(0x10, 0x10, 0xC0));
            Settings.LogoFile = Path(QStringLiteral("logo.png"));
            EXPECT_TRUE(Logo.save(Settings.LogoFile));
        }
        SetPrintSettings(Settings);
        const TScopedRealPrintSystem RealJobs;
        std::shared_ptr<TPrintCanvas> Shown;
        const TScopedSeam Preview(PrintPreviewOpener, std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>(
                                                          [&](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Shown = Canvas; }));
        auto Screen = PrintSystemCreate(QStringLiteral("Heat Results"), QStringLiteral("S"), QStringLiteral("Heat Results"), false);
        EXPECT_NE(Screen, nullptr);
        // gtest's ASSERT macros need a function returning void, so a missing job is recorded above
        // and then skipped here; the caller sees a null canvas.
        if (Screen) {
            for (const char* Line : {"1 Ann Bell 12 laps 5:01.234", "2 Bob Ray 12 laps 5:03.870", "3 Cy Dunn 11 laps 5:02.100"})
                Screen->Print(PRINT_NEW_LINE, u'D', QString::fromLatin1(Line), false, PRINT_AS_IS);
            Screen->PrinterClose(true);
        }
        return Shown;
    }
    void TearDown() override
    {
        SetPrintSettings(FOld);
        PrintPreviewTest::TearDown();
    }
    static int Pixels(const QImage& Picture, const QColor& Colour) { return PixelsNear(Picture, Colour, 30); }
    TPrintSettings FOld;
};

// Reduced, a click on the page enlarges it again and a further click reduces it; a click on the
// window beside the page enlarges it too.
TEST_F(PrintPreviewPageTest, AClickOnThePageEnlargesItAndAnotherReducesIt)
{
    const std::shared_ptr<TPrintCanvas> Pages = PreviewPages(false);
    ASSERT_NE(Pages, nullptr);
    QPointer<TPrintPreviewForm> Form = ShowPrintPreview(Pages, QStringLiteral("Tarvex - Heat Results"));
    ASSERT_FALSE(Form.isNull());
    auto* Page = Form->findChild<QLabel*>(QStringLiteral("PrinterImage"));
    ASSERT_NE(Page, nullptr);
    // Picture() is the page at full size and PictureSize() the size it is shown at. The two are
    // equal until the page is reduced.
    const QSize Full = Form->Picture().size();
    EXPECT_EQ(Form->PictureSize(), Full);
    QTest::mouseClick(Form->findChild<QPushButton*>(QStringLiteral("ReduceFontButton")), Qt::LeftButton);
    // Stops if the button did not reduce the page, since the click that follows could then not
    // show any enlargement.
    ASSERT_LT(Form->PictureSize().height(), Full.height());
    QTest::mouseClick(Page, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Form->PictureSize(), Full) << "a click on the reduced page enlarges it";
    // Waits 600 ms before the click, longer than the usual double-click interval, so it counts as
    // a separate single click.
    QTest::mouseClick(Page, Qt::LeftButton, {}, QPoint(60, 80), 600);
    EXPECT_LT(Form->PictureSize().height(), Full.height()) << "a click on the enlarged page reduces it";
    // The window beside the page.
    auto* Box = Form->findChild<QScrollArea*>(QStringLiteral("PrinterScrollBox"));
    ASSERT_NE(Box, nullptr);
    // Aims at the lower left corner of the viewport, two pixels in from the edges, which the
    // reduced page leaves free.
    QTest::mouseClick(Box->viewport(), Qt::LeftButton, {}, QPoint(2, Box->viewport()->height() - 2));
    EXPECT_EQ(Form->PictureSize(), Full);
    delete Form.data();
}

// The logo stands in the page's top right corner, in the preview as on the printed page.
TEST_F(PrintPreviewPageTest, TheLogoShowsInThePreview)
{
    const std::shared_ptr<TPrintCanvas> Pages = PreviewPages(true);
    ASSERT_NE(Pages, nullptr);
    QPointer<TPrintPreviewForm> Form = ShowPrintPreview(Pages, QStringLiteral("Tarvex - Heat Results"));
    ASSERT_FALSE(Form.isNull());
    auto* Icon = Form->findChild<QLabel*>(QStringLiteral("IconImage"));
    ASSERT_NE(Icon, nullptr);
    EXPECT_TRUE(Icon->isVisible());
    // Lets pending layout and paint events run before the label is grabbed.
    QCoreApplication::processEvents();
    const QImage Shown = Form->findChild<QLabel*>(QStringLiteral("PrinterImage"))->grab().toImage();
    // When the variable holds a file name the picture is also saved for viewing; the checks do not
    // depend on it.
    if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_PREVIEW_LOGO"); !Grab.isEmpty())
        Shown.save(Grab);
    // The red frame and the blue middle of the logo, at the page's top right.
    const QImage Corner = Shown.copy(Shown.width() / 2, 0, Shown.width() / 2, 120);
    // Only the right half of the top 120 pixel rows is searched, so a logo drawn elsewhere does
    // not count. Needing both colours shows that the whole logo is there and not just its frame.
    EXPECT_GT(Pixels(Corner, QColor(0xC0, 0x10, 0x10)), 1000);
    EXPECT_GT(Pixels(Corner, QColor(0x10, 0x10, 0xC0)), 500);
    delete Form.data();

    // A page as a PDF file has it in the same corner.
    QString File;
    {
        // The PDF is printed with the logo settings PreviewPages put in force, which last until
        // TearDown.
        const TScopedPdfReports Reports(Path(QStringLiteral("Reports")));
        PrintTest();
        File = Reports.WrittenPdf();
    }
    ASSERT_FALSE(File.isEmpty());
    const QImage Page = RenderPdfFirstPage(File, Path(QStringLiteral("pdfpage")), 96);
    // Without pdftoppm the PDF half is skipped instead of failed; the preview has already been
    // checked by then.
    if (Page.isNull())
        GTEST_SKIP() << "pdftoppm did not run";
    if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_PREVIEW_LOGO"); !Grab.isEmpty())
    {
        // The extra files go beside the first: logo.png leads to logo_pdf.png and logo.pdf.
        // QFile::copy does not overwrite, so a PDF from an earlier run stays as it was.
        Page.save(QString(Grab).replace(QStringLiteral(".png"), QStringLiteral("_pdf.png")));
        QFile::copy(File, QString(Grab).replace(QStringLiteral(".png"), QStringLiteral(".pdf")));
    }
    const QImage PdfCorner = Page.copy(Page.width() / 2, 0, Page.width() / 2, 120);
    EXPECT_GT(Pixels(PdfCorner, QColor(0xC0, 0x10, 0x10)), 500);
    EXPECT_GT(Pixels(PdfCorner, QColor(0x10, 0x10, 0xC0)), 250);
}

} // namespace
