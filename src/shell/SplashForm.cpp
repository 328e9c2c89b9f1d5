/*
 * Shows the splash window with its version texts and, during boot, a progress bar.
 * ShowSplashScreen creates the form, ShowSplashProgress moves the bar on from the shared
 * SplashStepCounter, and CloseSplashScreen ends it; the last two do nothing without a form, so
 * callers need not ask first. The form deletes itself on closing, and the SplashForm pointer then
 * goes null. While it exists it watches the whole application's events, so that it can give up its
 * place on top whenever a dialog is shown.
 */
#include "shell/SplashForm.h"

#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "model/InstallationFolders.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

QPointer<TSplashForm> SplashForm;
// Counts the steps already finished. ShowSplashProgress draws the bar from it before raising it,
// so the first step is drawn with a bar of width 0.
uint16_t SplashStepCounter = 0;

namespace {

constexpr int BottomPanelHeight = 93;
constexpr int BarLeft = 1;
// This and the next constant are values of BootIni.SplashScreenAtTopLeft: 2 hides the splash in
// wizard mode, 1 moves it to the screen's corner.
constexpr int SplashHiddenSetting = 2;
constexpr int SplashTopLeftSetting = 1;
const QString SplashPictureName = QStringLiteral("SplashScreen.jpg");

// Sizes are in pixels, not points, because the splash is laid out at fixed pixel positions.
QFont PixelFont(const QString& Family, int Pixels, bool Bold = false)
{
    QFont Font(Family);
    Font.setPixelSize(Pixels);
    Font.setBold(Bold);
    return Font;
}

QLabel* TextLabel(QWidget* Parent, const QString& Text, const QFont& Font, const QColor& Colour, int Left, int Top)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setFont(Font);
    QPalette P = Label->palette();
    P.setColor(QPalette::WindowText, Colour);
    Label->setPalette(P);
    Label->setAttribute(Qt::WA_TranslucentBackground);
    Label->move(Left, Top);
    // The label takes its size from the text and font, so this must come after setFont.
    Label->adjustSize();
    return Label;
}

// A title drawn red over a yellow copy set slightly lower right.
// The font substituted for Arial may be wider: the title is made smaller until it fits.
void ShadowedTitle(QWidget* Parent, const QString& Text, int Pixels, int Left, int Top, int ShadowLeft, int ShadowTop)
{
    QFont Font = PixelFont(QStringLiteral("Arial"), Pixels);
    // Measured from the shadow's left edge, which lies further right than the title's, with 4
    // pixels to spare: a shadow at 356 with a text 300 wide needs 660. The size stops shrinking at
    // 8 pixels even if the text still does not fit.
    while (Font.pixelSize() > 8 && ShadowLeft + QFontMetrics(Font).horizontalAdvance(Text) + 4 > SplashClientWidth)
        Font.setPixelSize(Font.pixelSize() - 1);
    // The yellow copy is made first and the red one raised, so the red text lies on top.
    TextLabel(Parent, Text, Font, Qt::yellow, ShadowLeft, ShadowTop);
    TextLabel(Parent, Text, Font, Qt::red, Left, Top)->raise();
}

// The product logo: a chequered flag and the name.
QPixmap LogoPicture()
{
    QPixmap Picture(186, 81);
    Picture.fill(Qt::transparent);
    QPainter P(&Picture);
    P.setRenderHint(QPainter::Antialiasing);
    constexpr int Square = 9;
    // Odd columns sit 2 pixels lower, which gives the flag its wave. The colour follows whether
    // row plus column is even: row 0, column 1 is black and starts at x 15, y 14.
    for (int Row = 0; Row < 6; ++Row)
        for (int Col = 0; Col < 6; ++Col)
            P.fillRect(6 + Col * Square, 12 + Row * Square + (Col % 2) * 2, Square, Square,
                       (Row + Col) % 2 == 0 ? Qt::white : Qt::black);
    P.setPen(QPen(QColor(200, 200, 200), 3));
    P.drawLine(5, 10, 5, 76);
    P.setPen(Qt::white);
    // The name stays left of the version drawn beside the logo.
    P.setFont(PixelFont(QStringLiteral("Arial"), 20, true));
    // The rectangle ends at x 142. The logo stands at x 8 in the window, so that is 150 there,
    // just left of the version text at 152.
    P.drawText(QRect(62, 44, 80, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarvex"));
    return Picture;
}

// The further picture: a stop watch beside a lap line.
QPixmap StopWatchPicture()
{
    QPixmap Picture(177, 62);
    Picture.fill(Qt::transparent);
    QPainter P(&Picture);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(Qt::yellow, 3));
    P.drawEllipse(QPoint(31, 34), 24, 24);
    P.drawLine(31, 4, 31, 10);
    P.drawLine(31, 34, 42, 22);
    P.setPen(QPen(Qt::red, 4, Qt::DashLine));
    P.drawLine(64, 48, 172, 48);
    P.setPen(Qt::white);
    P.setFont(PixelFont(QStringLiteral("Arial"), 16, true));
    P.drawText(QRect(64, 10, 113, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0:42.317"));
    return Picture;
}

// The built-in background: a track at dusk.
QPixmap BuiltInBackground()
{
    QPixmap Picture(700, 500);
    QPainter P(&Picture);
    QLinearGradient Sky(0, 0, 0, 500);
    Sky.setColorAt(0, QColor(10, 20, 60));
    Sky.setColorAt(1, QColor(40, 40, 40));
    // A new pixmap's pixels are undefined, so the gradient has to cover the whole picture before
    // the track is drawn.
    P.fillRect(Picture.rect(), Sky);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(QColor(90, 90, 90), 40));
    QPainterPath Track;
    Track.moveTo(40, 420);
    Track.cubicTo(200, 250, 500, 500, 660, 300);
    P.drawPath(Track);
    return Picture;
}

// The user name is read when the form is built; a later change does not reach a splash already
// open.
QStringList NoticeLines()
{
    return {QStringLiteral("Tarvex: race management and lap timing for radio-controlled car clubs"),
            QStringLiteral("Copyright (c) the Tarvex developers. All rights reserved."),
            QStringLiteral("This copy is used by: ") + WindowsUserName,
            QStringLiteral("Press F1 for help at any time.")};
}

// A question or message box of the kit, or any window shown modally.
bool IsDialogWindow(const QWidget* Widget)
{
    // The window type is compared as a whole, so the splash's own type, Qt::SplashScreen, does not
    // count as a dialog. Child widgets are ruled out by isWindow.
    return Widget->isWindow() && (Widget->windowType() == Qt::Dialog || Widget->isModal());
}

// A dialog other than Except is on the screen.
bool AnyDialogShown(const QWidget* Except)
{
    for (const QWidget* Window : QApplication::topLevelWidgets())
        if (Window != Except && Window->isVisible() && IsDialogWindow(Window))
            return true;
    return false;
}

} // namespace

// The setting alone is not enough: outside wizard mode the splash is shown even when it is set to
// hidden.
bool SplashSuppressed() { return BootIni.SplashScreenAtTopLeft == SplashHiddenSetting && WizardMode; }

int SplashProgressWidth(int ClientWidth, int BarLeftOffset, int Steps)
{
    // Multiplies before dividing, since a whole-number division first would give 0 until the last
    // step. A width of 640 with an offset of 1 leaves 638, so half of the steps make 319.
    return ((ClientWidth - 2 * BarLeftOffset) * Steps) / SplashStepsToFull;
}

// Boot chooses between the two uses: a boot splash shows the progress text and no button, any
// other one has a Close button instead. Every child is placed by fixed coordinates except the
// lines in the bottom panel, which a layout stacks.
TSplashForm::TSplashForm(bool Boot)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    SetKeptOnTop(true);
    setObjectName(QStringLiteral("SplashForm"));
    // Closing deletes the form through the event loop, so the SplashForm pointer goes null
    // slightly later than the close itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(SplashClientWidth, SplashClientHeight);
    setAutoFillBackground(true);
    QPalette Black = palette();
    Black.setColor(QPalette::Window, Qt::black);
    setPalette(Black);
    setFont(PixelFont(QStringLiteral("Arial"), 13));

    BackgroundImage = new QLabel(this);
    BackgroundImage->setObjectName(QStringLiteral("BackgroundImage"));
    // The picture starts 43 pixels above the window, so its top strip is cut off.
    BackgroundImage->setGeometry(0, -43, 700, 500);
    BackgroundImage->setScaledContents(true);
    // The built-in picture is set first and stays unless a file in the graphics folder both exists
    // and loads as a picture.
    BackgroundImage->setPixmap(BuiltInBackground());
    const QString PictureFile = JoinPath(GraphicFiles, SplashPictureName);
    if (!GraphicFiles.isEmpty() && QFileInfo::exists(PictureFile)) {
        const QPixmap Loaded(PictureFile);
        if (!Loaded.isNull())
            BackgroundImage->setPixmap(Loaded);
    }

    auto* Logo = new QLabel(this);
    Logo->setPixmap(LogoPicture());
    Logo->setGeometry(8, 0, 186, 81);
    auto* Further = new QLabel(this);
    Further->setPixmap(StopWatchPicture());
    Further->setGeometry(442, 173, 177, 62);

    ShadowedTitle(this, QStringLiteral("Automatic Lap Counting And Timing"), 24, 159, 8, 160, 9);
    ShadowedTitle(this, QStringLiteral("R.C. Car Racing Software"), 24, 355, 36, 356, 38);
    ShadowedTitle(this, QStringLiteral("FPV Drone Support"), 19, 21, 102, 22, 103);

    VersionLabel2 = TextLabel(this, ExeVersion, PixelFont(QStringLiteral("Arial"), 32), Qt::yellow, 155, 39);
    VersionLabel2->setObjectName(QStringLiteral("VersionLabel2"));
    VersionLabel1 = TextLabel(this, ExeVersion, PixelFont(QStringLiteral("Arial"), 32), Qt::red, 152, 38);
    VersionLabel1->setObjectName(QStringLiteral("VersionLabel1"));
    const QString FullVersion = SplashFullVersionWord + ExeVersion + QLatin1Char('.') + ExeRelease;
    const QFont Times = PixelFont(QStringLiteral("Times New Roman"), 17, true);
    FullVersionLabel2 = TextLabel(this, FullVersion, Times, Qt::yellow, 298, 72);
    FullVersionLabel1 = TextLabel(this, FullVersion, Times, Qt::red, 297, 71);
    // Both copies get the same width and right alignment, so their text ends at x 437 and 436 and
    // the shadow keeps its offset of one pixel whatever the version's length.
    for (QLabel* Label : {FullVersionLabel2, FullVersionLabel1}) {
        Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label->resize(139, Label->height());
    }
    FullVersionLabel1->setObjectName(QStringLiteral("FullVersionLabel1"));
    FullVersionLabel2->setObjectName(QStringLiteral("FullVersionLabel2"));

    ClubNameLabel = TextLabel(this, QStringLiteral("Club edition"), PixelFont(QStringLiteral("Arial"), 11), Qt::yellow, 8, 173);
    ClubNameLabel->setObjectName(QStringLiteral("ClubNameLabel"));
    // For QuietVersion the background and club label are hidden, and the window's own black fill
    // shows instead.
    const bool ShowPictures = ExeVersion != QuietVersion;
    BackgroundImage->setVisible(ShowPictures);
    ClubNameLabel->setVisible(ShowPictures);

    auto* Bottom = new QWidget(this);
    Bottom->setObjectName(QStringLiteral("BottomPanel"));
    Bottom->setGeometry(0, SplashClientHeight - BottomPanelHeight, SplashClientWidth, BottomPanelHeight);
    Bottom->setAutoFillBackground(true);
    QPalette Blue = Bottom->palette();
    Blue.setColor(QPalette::Window, Qt::blue);
    Blue.setColor(QPalette::WindowText, Qt::white);
    Bottom->setPalette(Blue);
    auto* Lines = new QVBoxLayout(Bottom);
    Lines->setContentsMargins(0, 4, 0, 0);
    Lines->setSpacing(1);
    const QFont Small = PixelFont(QStringLiteral("Arial"), 9);
    for (const QString& Line : NoticeLines()) {
        auto* Notice = new QLabel(Line, Bottom);
        Notice->setFont(Small);
        Notice->setAlignment(Qt::AlignCenter);
        Lines->addWidget(Notice);
    }
    ProgressLabel = new QLabel(Bottom);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setFont(Small);
    ProgressLabel->setAlignment(Qt::AlignCenter);
    // Plain text keeps characters such as "<" in a progress message from being taken as markup.
    ProgressLabel->setTextFormat(Qt::PlainText);
    ProgressLabel->setFixedHeight(12);
    Lines->addWidget(ProgressLabel);
    Lines->addStretch();
    // The layout controls only this holder. The red bar inside it is in no layout, so
    // ShowSplashProgress can set its width without the layout changing it back.
    ProgressPanelHolder = new QWidget(Bottom);
    ProgressPanelHolder->setObjectName(QStringLiteral("ProgressPanelHolder"));
    ProgressPanelHolder->setFixedHeight(12);
    Lines->addWidget(ProgressPanelHolder);
    ProgressPanel = new QWidget(ProgressPanelHolder);
    ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    ProgressPanel->setAutoFillBackground(true);
    QPalette Red = ProgressPanel->palette();
    Red.setColor(QPalette::Window, Qt::red);
    ProgressPanel->setPalette(Red);
    ProgressPanel->setGeometry(BarLeft, 1, 0, 10);

    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setGeometry(558, 507, 75, 25);
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    CloseButton->setVisible(!Boot);
    ProgressLabel->setVisible(Boot);
    // Keeps the button above the other children, including the bottom panel.
    CloseButton->raise();

    // Centres on the part of the screen free of task bars. ShowSplashScreen may still move the
    // form to the corner afterwards.
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - QPoint(SplashClientWidth / 2, SplashClientHeight / 2));
    // Every window's showing and hiding passes here, to see dialogs come and go.
    QApplication::instance()->installEventFilter(this);
}

bool TSplashForm::KeptOnTop() const { return KeptAbove(this); }

void TSplashForm::SetKeptOnTop(bool OnTop) { SetKeptAbove(this, OnTop); }

// Receives the events of all the application's objects and only looks at them: the base class's
// answer lets each one go on to its receiver. Qt drops the filter by itself when the form is
// destroyed.
bool TSplashForm::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    // The splash's own events are left out, and isWidgetType is what makes the cast below valid. A
    // dialog being hidden is not counted as shown, so with two dialogs open the splash stays down
    // when the first closes and returns to the top when the second does.
    if ((Type == QEvent::Show || Type == QEvent::Hide) && Watched != this && Watched->isWidgetType()) {
        const auto* Widget = static_cast<QWidget*>(Watched);
        // A dialog is told its showing before the window system maps it, so the splash steps
        // down first and the dialog opens above it.
        if (IsDialogWindow(Widget))
            SetKeptOnTop(!AnyDialogShown(Type == QEvent::Hide ? Widget : nullptr));
    }
    return QWidget::eventFilter(Watched, Event);
}

void TSplashForm::CloseButtonClick()
{
    CloseButton->hide();
    close();
}

void ShowSplashScreen(bool Boot)
{
    if (SplashSuppressed())
        return;
    // An earlier splash is closed first; the pointer then takes the new form at once, while the
    // old one is deleted later.
    if (SplashForm != nullptr)
        SplashForm->close();
    SplashForm = new TSplashForm(Boot);
    SplashForm->show();
    // Paints immediately instead of waiting for the event loop.
    SplashForm->ProgressPanel->repaint();
    // Comes after the constructor's centring and so overrides it.
    if (BootIni.SplashScreenAtTopLeft == SplashTopLeftSetting)
        SplashForm->move(1, 1);
}

void ShowSplashProgress(const QString& Text, bool Advance)
{
    if (SplashForm == nullptr || SplashSuppressed())
        return;
    // An empty text keeps the previous message, so a caller can move the bar alone.
    if (!Text.isEmpty())
        SplashForm->ProgressLabel->setText(Text);
    SplashForm->ProgressPanel->resize(SplashProgressWidth(SplashForm->width(), BarLeft, SplashStepCounter), 10);
    SplashForm->ProgressLabel->repaint();
    SplashForm->ProgressPanel->repaint();
    // Without Advance the text and bar are redrawn, but the step is not counted and there is no
    // pause.
    if (!Advance)
        return;
    ++SplashStepCounter;
    // Messages are handled during this wait and may close the splash, so SplashForm must not be
    // used after it without a new check.
    WaitProcessingMessages(SplashPauseMs(SplashStepPauseMs));
}

bool SplashPausesShortened = false;

// With the flag set every pause passed through here becomes 1 millisecond, whatever was asked for.
int SplashPauseMs(int Milliseconds) { return SplashPausesShortened ? 1 : Milliseconds; }

// Can still be true just after CloseSplashScreen, until the event loop has deleted the form.
bool SplashScreenOpen() { return SplashForm != nullptr; }

void CloseSplashScreen()
{
    if (SplashForm != nullptr)
        SplashForm->close();
}
