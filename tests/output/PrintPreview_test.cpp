// The print preview's Print on a computer without a printer: the user is told what to do
// instead, and the preview stays open with its pages.
#include "kit/tvDialogs.h"
#include "model/DataAreaTest.h"
#include "output/PrintCanvas.h"
#include "output/PrintJob.h"
#include "output/PrintPreviewForm.h"
#include "platform/Printers.h"
#include "support/RecordingPrintJob.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PrintPreviewTest : public TDataAreaTest {};

TEST_F(PrintPreviewTest, PrintWithoutAPrinterSaysWhereElseThePagesCanGo)
{
    // The pages the job shows in its preview.
    const TScopedRealPrintSystem RealJobs;
    std::shared_ptr<TPrintCanvas> Shown;
    {
        const TScopedSeam Preview(PrintPreviewOpener, std::function<void(std::shared_ptr<TPrintCanvas>, const QString&)>(
                                                          [&](std::shared_ptr<TPrintCanvas> Canvas, const QString&) { Shown = Canvas; }));
        auto Screen = PrintSystemCreate(QStringLiteral("Heat Results"), QStringLiteral("S"), QStringLiteral("Heat Results"), false);
        ASSERT_NE(Screen, nullptr);
        Screen->Print(PRINT_NEW_LINE, u'D', QStringLiteral("1 Ann Bell 12 laps"), false, PRINT_AS_IS);
        Screen->PrinterClose(true);
    }
    ASSERT_NE(Shown, nullptr);

    const TScopedSeam NoPrinters(PrinterNamesSource, std::function<QStringList()>([] { return QStringList(); }));
    QPointer<TPrintPreviewForm> Form = ShowPrintPreview(Shown, QStringLiteral("Tarvex - Heat Results"));
    ASSERT_FALSE(Form.isNull());
    auto* Print = Form->findChild<QPushButton*>(QStringLiteral("PrintButton"));
    ASSERT_NE(Print, nullptr);
    {
        TScriptedDialogs Dialogs;
        QTest::mouseClick(Print, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
        EXPECT_EQ(Dialogs.Requests().first().Text, NoPrintersFoundText);
    }
    ASSERT_FALSE(Form.isNull()) << "the preview stays for another destination";
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Print->isEnabled());
    delete Form.data();
}

} // namespace
