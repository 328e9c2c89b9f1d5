#include "output/PrintPreviewForm.h"

#include "platform/Printers.h"

#include "kit/tvButton.h"
#include "kit/tvDialogs.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvLog.h"
#include "kit/tvPanel.h"
#include "kit/tvWaitBox.h"
#include "kit/tvWindowUtilities.h"
#include "model/ShellServices.h"
#include "output/PrintCanvas.h"
#include "output/PrintJob.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int TrackBarMaximum = 100;
constexpr int WindowHeight = 550;
constexpr int WindowExtraWidth = 50;
constexpr int RatioAllowance = 25;
// The logo's distance from the page's top and right edges, as the printed page has it.
constexpr int IconInset = 2;

// A picture that reports its clicks.
class TClickLabel : public QLabel {
public:
    std::function<void()> OnClick;

protected:
    // The click is the picture's own: the window behind it, which enlarges on a click of its
    // own, never sees it as well.
    void mousePressEvent(QMouseEvent* Event) override { Event->accept(); }
    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        Event->accept();
        if (OnClick)
            OnClick();
    }
};

}  // namespace

TPrintPreviewForm::TPrintPreviewForm()
{
    setObjectName(QStringLiteral("PrintPreviewForm"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Printed on a command or on the program's own, it is there to be read: over a tool bar kept
    // on top, as a box is.
    MarkShownToBeRead(this);
    auto* Central = new QWidget(this);
    auto* Column = new QVBoxLayout(Central);
    Column->setContentsMargins(0, 0, 0, 0);

    HeadingPanel = new TtvPanel(Central);
    HeadingPanel->setObjectName(QStringLiteral("HeadingPanel"));
    auto* Row = new QHBoxLayout(HeadingPanel);
    const auto Button = [&](QPushButton*& Target, const char* Name, const QString& Caption, void (TPrintPreviewForm::*Handler)()) {
        Target = new TtvButton(Caption, HeadingPanel);
        Target->setObjectName(QString::fromLatin1(Name));
        connect(Target, &QPushButton::clicked, this, Handler);
        Row->addWidget(Target);
    };
    Button(IncreaseFontButton, "IncreaseFontButton", QStringLiteral("&Enlarge"), &TPrintPreviewForm::IncreaseFontButtonClick);
    Button(ReduceFontButton, "ReduceFontButton", QStringLiteral("&Reduce"), &TPrintPreviewForm::ReduceFontButtonClick);
    FontAdjustTrackBar = new QSlider(Qt::Horizontal, HeadingPanel);
    FontAdjustTrackBar->setObjectName(QStringLiteral("FontAdjustTrackBar"));
    FontAdjustTrackBar->setRange(1, TrackBarMaximum);
    Row->addWidget(FontAdjustTrackBar);
    Button(PreviousButton, "PreviousButton", QStringLiteral("Previous"), &TPrintPreviewForm::PreviousButtonClick);
    Button(NextButton, "NextButton", QStringLiteral("Next"), &TPrintPreviewForm::NextButtonClick);
    Button(PrintButton, "PrintButton", QStringLiteral("&Print"), &TPrintPreviewForm::PrintButtonClick);
    CloseButtonPanel = new TtvPanel(HeadingPanel);
    CloseButtonPanel->setObjectName(QStringLiteral("CloseButtonPanel"));
    auto* CloseRow = new QHBoxLayout(CloseButtonPanel);
    CloseRow->setContentsMargins(0, 0, 0, 0);
    CloseButton = new TtvButton(QStringLiteral("Close"), CloseButtonPanel);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(CloseButton, &QPushButton::clicked, this, &TPrintPreviewForm::CloseButtonClick);
    CloseRow->addWidget(CloseButton);
    Row->addStretch();
    Row->addWidget(CloseButtonPanel);
    Column->addWidget(HeadingPanel);

    PrinterScrollBox = new QScrollArea(Central);
    PrinterScrollBox->setObjectName(QStringLiteral("PrinterScrollBox"));
    PrinterScrollBox->setBackgroundRole(QPalette::Dark);
    auto* Picture = new TClickLabel;
    Picture->setObjectName(QStringLiteral("PrinterImage"));
    Picture->setScaledContents(true);
    Picture->OnClick = [this] { PrinterImageClick(); };
    PrinterImage = Picture;
    // The club's logo over the page's top right corner: a page without a page end (the last
    // one) has it drawn nowhere else.
    IconImage = new QLabel(PrinterImage);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setScaledContents(true);
    IconImage->hide();
    PrinterScrollBox->setWidget(PrinterImage);
    // A click on the window beside the page enlarges it.
    PrinterScrollBox->viewport()->installEventFilter(this);
    PrinterScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Column->addWidget(PrinterScrollBox, 1);
    setCentralWidget(Central);

    IncreaseFontButton->setEnabled(false);
    ReduceFontButton->setEnabled(true);
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

void TPrintPreviewForm::SetPages(std::shared_ptr<TPrintCanvas> Canvas, const QString& Heading)
{
    FCanvas = std::move(Canvas);
    FHeading = Heading;
    setWindowTitle(Heading + QStringLiteral(" (Preview)"));
    resize(FCanvas->DrawingWidth() + WindowExtraWidth, WindowHeight);
    HeadingPanel->adjustSize();
    FPreviewRatio = std::max(0.05, double(WindowHeight - HeadingPanel->sizeHint().height() - RatioAllowance)
                                       / std::max(1, FCanvas->OutputHeight()));
    LogText(QStringLiteral("PrintSystem"), QStringLiteral("PreviewRatio=(%1-%2-25)/%3=%4")
                                               .arg(WindowHeight)
                                               .arg(HeadingPanel->sizeHint().height())
                                               .arg(FCanvas->OutputHeight())
                                               .arg(FPreviewRatio));
    connect(FontAdjustTrackBar, &QSlider::valueChanged, this, &TPrintPreviewForm::FontAdjustTrackBarChange);
    PreviewPrintout(1);
}

QSize TPrintPreviewForm::PictureSize() const { return PrinterImage->size(); }

void TPrintPreviewForm::ShowPicture(QSize Size)
{
    PrinterImage->setPixmap(QPixmap::fromImage(FPage));
    PrinterImage->resize(Size);
    const QImage Logo = FCanvas ? FCanvas->Logo() : QImage();
    if (Logo.isNull() || FPage.isNull()) {
        IconImage->hide();
        return;
    }
    const double Scale = double(Size.width()) / FPage.width();
    IconImage->setPixmap(QPixmap::fromImage(Logo));
    const int Width = int(std::lround(Logo.width() * Scale));
    IconImage->setGeometry(Size.width() - int(std::lround(IconInset * Scale)) - Width, int(std::lround(IconInset * Scale)),
                           Width, int(std::lround(Logo.height() * Scale)));
    IconImage->show();
}

bool TPrintPreviewForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == PrinterScrollBox->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        IncreaseFontButtonClick();
        return true;
    }
    return TtvFormScreen::eventFilter(Watched, Event);
}

void TPrintPreviewForm::PreviewPrintout(int Page)
{
    FPage = FCanvas ? FCanvas->RenderPage(Page) : QImage();
    SetupLargeImage();
    if (!FUsingLargeScreen)
        SetupSmallImage();
}

void TPrintPreviewForm::SetupLargeImage()
{
    LogText(QStringLiteral("SetupLargeImage"), QStringLiteral("SetupLargeImage"));
    ShowPicture(FPage.size());
    const QSignalBlocker Quiet(FontAdjustTrackBar);
    FontAdjustTrackBar->setValue(TrackBarMaximum);
}

void TPrintPreviewForm::SetupSmallImage()
{
    LogText(QStringLiteral("SetupSmallImage"), QStringLiteral("SetupSmallImage"));
    ShowPicture(QSize(int(std::lround(FPage.width() * FPreviewRatio)), int(std::lround(FPage.height() * FPreviewRatio))));
    const QSignalBlocker Quiet(FontAdjustTrackBar);
    FontAdjustTrackBar->setValue(std::max(1, int(std::lround(TrackBarMaximum * FPreviewRatio))));
}

void TPrintPreviewForm::FontAdjustTrackBarChange(int Position)
{
    const double Scale = double(Position) / TrackBarMaximum;
    ShowPicture(QSize(int(std::lround(FPage.width() * Scale)), int(std::lround(FPage.height() * Scale))));
    PrinterScrollBox->verticalScrollBar()->setValue(0);
}

void TPrintPreviewForm::IncreaseFontButtonClick()
{
    IncreaseFontButton->setEnabled(false);
    ReduceFontButton->setEnabled(true);
    FUsingLargeScreen = true;
    SetupLargeImage();
    PrinterScrollBox->verticalScrollBar()->setValue(0);
}

void TPrintPreviewForm::ReduceFontButtonClick()
{
    IncreaseFontButton->setEnabled(true);
    ReduceFontButton->setEnabled(false);
    FUsingLargeScreen = false;
    SetupSmallImage();
    PrinterScrollBox->verticalScrollBar()->setValue(0);
}

void TPrintPreviewForm::PrinterImageClick()
{
    // The page as it is shown decides: a reduced page is enlarged, an enlarged one reduced.
    if (!FUsingLargeScreen)
        IncreaseFontButtonClick();
    else
        ReduceFontButtonClick();
}

void TPrintPreviewForm::PreviousButtonClick()
{
    if (FPreviewPageNo > 1)
        --FPreviewPageNo;
    PreviewPrintout(FPreviewPageNo);
}

void TPrintPreviewForm::NextButtonClick()
{
    ++FPreviewPageNo;
    PreviewPrintout(FPreviewPageNo);
}

void TPrintPreviewForm::PrintButtonClick()
{
    // Without a printer the page goes nowhere: the user is told where it can go instead.
    if (AvailablePrinterNames().isEmpty()) {
        LogText(QStringLiteral("SendToPrinter"), QStringLiteral("no default printer"));
        PopupError(NoPrintersFoundText);
        return;
    }
    PrintButton->setEnabled(false);
    {
        const TWaitBox Wait(QStringLiteral("Spooling printer data ..."));
        try {
            QPrinter Printer(QPrinter::HighResolution);
            PreparePrinter(Printer, QString());
            Printer.setFullPage(true);
            Printer.setResolution(CanvasPixelsPerInch);
            Printer.setDocName(FHeading);
            FCanvas->SendToDevice(Printer);
        } catch (const std::exception& Error) {
            LogText(QStringLiteral("SendToPrinter"), QString::fromUtf8(Error.what()));
            PopupError(QStringLiteral("Error setting up printer"));
        }
    }
    hide();
    close();
}

void TPrintPreviewForm::CloseButtonClick()
{
    hide();
    close();
}

void TPrintPreviewForm::FormClose(TCloseAction& Action)
{
    SaveFormComponents(this);
    Action = caFree;
}

TPrintPreviewForm* ShowPrintPreview(std::shared_ptr<TPrintCanvas> Canvas, const QString& Heading)
{
    QPointer<TPrintPreviewForm> Form;
    CreateForm(Form, false, false, false);
    Form->SetPages(std::move(Canvas), Heading);
    // Printed by the program on its own (after a race, as a practice or the meeting ends, as the
    // next race starts), it is shown as every window the program opens by itself: in front, the
    // keys left with the window worked in, clear of the main window's commands; over the window
    // worked in as well (the race screen) where it covers none of its commands and rows. Where it
    // must wait under that window instead, the status line says it is open.
    if (ActingOnItsOwn()) {
        if (!ShowToBeRead(Form, ApplicationMainForm()) && WorkWindow() != nullptr)
            AddStatusBarMessage(QStringLiteral("Print preview opened behind \"%1\"").arg(WorkWindow()->windowTitle()), QString());
        return Form.data();
    }
    // Whatever command printed it, from a dialog or a chooser still open or just answered, the
    // preview comes up in front of it and active: the window worked in from now on.
    Form->ShowForm(false, false);
    return Form.data();
}
