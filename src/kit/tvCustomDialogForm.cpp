#include "kit/tvCustomDialogForm.h"
#include "kit/tvWindowUtilities.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvColours.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogMarkup.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvTranslation.h"

#include <QAbstractSpinBox>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <cmath>

namespace {

const QColor DialogBackground(192, 192, 192);  // silver grey
constexpr int DialogFontPoints = 8;
constexpr int BaseClientWidth = 280;
constexpr int BaseClientHeight = 120;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 22;
constexpr int ProgressBarWidth = 150;
constexpr int ProgressBarHeight = 17;
constexpr int Margin = 10;
constexpr int HeaderDocumentMargin = 2;
constexpr int BulletIndent = 18;  // a bulleted paragraph stays close to the text above it

int Scaled(int Value) { return int(Value * DialogScaleFactor); }

// The hourglass of the wait icon; the other icons are the style's message-box icons.
QPixmap WaitPixmap(int Size)
{
    QPixmap Picture(Size, Size);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.scale(Size / 32.0, Size / 32.0);
    QPainterPath Glass;
    Glass.moveTo(8, 4);
    Glass.lineTo(24, 4);
    Glass.cubicTo(24, 12, 17, 14, 17, 16);
    Glass.cubicTo(17, 18, 24, 20, 24, 28);
    Glass.lineTo(8, 28);
    Glass.cubicTo(8, 20, 15, 18, 15, 16);
    Glass.cubicTo(15, 14, 8, 12, 8, 4);
    Painter.setPen(QPen(QColor(40, 40, 90), 1.5));
    Painter.setBrush(QColor(235, 240, 255));
    Painter.drawPath(Glass);
    QPainterPath Sand;
    Sand.moveTo(11, 27);
    Sand.lineTo(21, 27);
    Sand.cubicTo(21, 23, 17, 21, 16, 18);
    Sand.cubicTo(15, 21, 11, 23, 11, 27);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(214, 160, 40));
    Painter.drawPath(Sand);
    Painter.setPen(QPen(QColor(40, 40, 90), 2.5, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(QPointF(6, 3), QPointF(26, 3));
    Painter.drawLine(QPointF(6, 29), QPointF(26, 29));
    return Picture;
}

QPixmap IconPixmap(const QStyle* Style, int IconOption, int Size)
{
    switch (IconOption) {
    case IconQuestion:
        return Style->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(Size, Size);
    case IconError:
        return Style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(Size, Size);
    case IconWait:
        return WaitPixmap(Size);
    case IconWarning:
        return Style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(Size, Size);
    default:
        return Style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(Size, Size);
    }
}

QPushButton* MakeButton(QWidget* Parent, const QString& Caption)
{
    // No default button: Enter acts on the focused control only.
    auto* Button = new QPushButton(TranslateText(Caption), Parent);
    // Translated here; the "Yes" and "No" a question puts on them later are shown as they are.
    KeepCaptionAsSet(Button);
    Button->setAutoDefault(false);
    Button->setDefault(false);
    Button->setFocusPolicy(Qt::StrongFocus);
    return Button;
}

} // namespace

void PostDialogAbort(QObject* Dialog)
{
    if (Dialog)
        QCoreApplication::postEvent(Dialog, new QEvent(DialogAbortEventType));
}

TCustomDialogForm::TCustomDialogForm(QObject* AOwner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    if (AOwner)
        connect(AOwner, &QObject::destroyed, this, [this] { delete this; });
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(QApplication::windowIcon());

    const double Scale = DialogScaleFactor;
    QPalette Colours = palette();
    Colours.setColor(QPalette::WindowText, Qt::black);
    SetReadableWindowColours(Colours, DialogBackground);
    setPalette(Colours);
    setAutoFillBackground(true);
    QFont DialogFont = font();
    DialogFont.setPointSize(DialogFontPoints);
    setFont(DialogFont);

    SetClientWidth(Scale > 1 ? Scaled(BaseClientWidth) : BaseClientWidth);
    SetClientHeight(Scaled(BaseClientHeight));

    // Created in the order of the tab chain: OK, Cancel, the message, then the user area.
    ImageError = MakeIcon(IconError);
    ImageQuestion = MakeIcon(IconQuestion);
    ImageInfo = MakeIcon(IconInformation);
    ImageWait = MakeIcon(IconWait);
    ImageWarning = MakeIcon(IconWarning);

    OKButton = MakeButton(this, QStringLiteral("OK"));
    CancelButton = MakeButton(this, QStringLiteral("Cancel"));
    for (QPushButton* Button : {OKButton, CancelButton}) {
        Button->resize(Scaled(ButtonWidth), Scaled(ButtonHeight));
        QFont ButtonFont = Button->font();
        ButtonFont.setPointSizeF(ButtonFont.pointSizeF() * Scale);
        Button->setFont(ButtonFont);
        if (Scale != 1.0)
            Button->resize(std::min(Button->width(), ClientWidth() / 2 - 30), Button->height());
    }
    OKButton->move(Margin, ClientHeight() - OKButton->height() - Margin);
    CancelButton->move(ClientWidth() - CancelButton->width() - Margin, OKButton->y());
    connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    HeaderRichEdit = new QTextEdit(this);
    HeaderRichEdit->setReadOnly(true);
    HeaderRichEdit->setAcceptRichText(false);
    HeaderRichEdit->setFrameShape(QFrame::NoFrame);
    HeaderRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    HeaderRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    HeaderRichEdit->setTabChangesFocus(true);
    HeaderRichEdit->setFocusPolicy(Qt::StrongFocus);
    // Selectable for copying, but with no caret blinking in a message.
    HeaderRichEdit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    HeaderRichEdit->document()->setDocumentMargin(HeaderDocumentMargin);
    HeaderRichEdit->document()->setIndentWidth(BulletIndent);
    QPalette HeaderColours = HeaderRichEdit->palette();
    HeaderColours.setColor(QPalette::Base, DialogBackground);
    HeaderColours.setColor(QPalette::Text, Qt::black);
    HeaderRichEdit->setPalette(HeaderColours);
    QFont HeaderFont = HeaderRichEdit->font();
    HeaderFont.setPointSizeF(HeaderFont.pointSizeF() * Scale);
    HeaderRichEdit->setFont(HeaderFont);
    HeaderRichEdit->setGeometry(ImageError->width() + 20, Margin, ClientWidth() - ImageError->width() - 30,
                                ImageError->height());
    connect(HeaderRichEdit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& Size) { HeaderRichEditResizeRequest(int(std::ceil(Size.height()))); });

    ProgressBar = new QProgressBar(this);
    ProgressBar->resize(ProgressBarWidth, ProgressBarHeight);
    ProgressBar->hide();

    SetTopOfUserArea();
}

void TCustomDialogForm::setVisible(bool Visible)
{
    // However long its text, a dialog opens inside the screen.
    const bool Showing = Visible && !isVisible() && isWindow();
    if (Showing) {
        // Opened from a modal window, the dialog belongs to it: above it and taking input. A box
        // that waits or locks has its owner already (CreateParams).
        if (!InModalShowing(this) && !WindowListActive)
            SetWindowOpener(this, WindowOpener(this, nullptr));
        KeepWindowOnScreen(this);
        KeepWindowOnScreenOnceFramed(this);
        BeforeShowing(this);
    }
    QDialog::setVisible(Visible);
    if (Showing)
        AfterShowing(this);
}

TCustomDialogForm::~TCustomDialogForm()
{
    EndModalShowing(this);
    // A dialog freed while it still locks the other windows gives them back.
    for (const QPointer<QWidget>& Window : std::as_const(WindowList)) {
        if (Window && WindowListActive)
            Window->setEnabled(true);
    }
}

QLabel* TCustomDialogForm::MakeIcon(int IconOption)
{
    const int Size = Scaled(IconSize);
    auto* Image = new QLabel(this);
    Image->setPixmap(IconPixmap(style(), IconOption, Size));
    Image->setGeometry(Margin, Margin, Size, Size);
    Image->hide();
    return Image;
}

void TCustomDialogForm::SetClientWidth(int Value) { setFixedSize(Value, height()); }

void TCustomDialogForm::SetClientHeight(int Value) { setFixedSize(width(), Value); }

void TCustomDialogForm::SetModalResult(int Value)
{
    FModalResult = Value;
    if (Value != mrNone && FInModal)
        QDialog::done(Value);
}

void TCustomDialogForm::done(int Result) { SetModalResult(Result); }

// Escape and the window manager's close request do nothing: a dialog ends through its buttons.
void TCustomDialogForm::reject() {}

void TCustomDialogForm::CreateParams()
{
    // A dialog that waits for its answer or locks the other windows stays above the window it
    // was raised from: the window the user works in, by the program's own record (a modal
    // window below it counts only when the user works in no window above that), else the main
    // window. Never a window behind that one: a window manager brings the owner of a modal
    // dialog forward with it. The box is then the window worked in until it is answered.
    // Otherwise, without a task-bar button of its own, it stays with the window worked in. The
    // tie is made on the native window only, so that disabling that window never disables it.
    winId();
    QWidget* Opener = nullptr;
    if (InModalShowing(this) || WindowListActive) {
        Opener = BoxOwner(this, ApplicationMainForm());
        OpenBoxInRecord(this, Opener);
    } else if (!DialogsOnTaskbar) {
        Opener = WorkWindow();
        if (Opener == this)
            Opener = nullptr;
    }
    if (Opener != nullptr)
        SetWindowOpener(this, Opener);
    else if (windowHandle())
        windowHandle()->setTransientParent(nullptr);
}

void TCustomDialogForm::FocusFirstControl()
{
    // The first control in tab order, unless the box asks for something typed: its first edit.
    QWidget* First = nullptr;
    for (QWidget* Control = nextInFocusChain(); Control && Control != this; Control = Control->nextInFocusChain()) {
        if (Control->isWindow())
            break;
        if (!Control->isHidden() && Control->isEnabled() && (Control->focusPolicy() & Qt::TabFocus) &&
            isAncestorOf(Control) && Control->isVisibleTo(this)) {
            if (TakesTyping(Control)) {
                First = Control;
                break;
            }
            if (First == nullptr)
                First = Control;
        }
    }
    if (First == nullptr)
        return;
    First->setFocus(Qt::TabFocusReason);
    // As a Tab into it would, the value shown is selected: what is typed replaces it. (The box
    // is not active yet, so the focus arrives later for another reason.)
    if (auto* Line = qobject_cast<QLineEdit*>(First))
        Line->selectAll();
    else if (auto* Spin = qobject_cast<QAbstractSpinBox*>(First))
        Spin->selectAll();
}

int TCustomDialogForm::ShowModal()
{
    FModalResult = mrNone;
    FCloseHandled = false;
    FClosing = false;
    BeginModalShowing(this, IsQuestionBox(this));
    CreateParams();
    FocusFirstControl();
    FInModal = true;
    const QPointer<TCustomDialogForm> Self(this);
    AskModalWindowResponder(this, [Self] { return Self && Self->FInModal && Self->FModalResult == mrNone; });
    exec();
    EndModalShowing(this);
    FInModal = false;
    GiveBackTheInput(this);
    const int Result = FModalResult;
    FormClose();
    return Result;
}

void TCustomDialogForm::SetIcon(int IconOption)
{
    QLabel* Image = nullptr;
    switch (IconOption) {
    case IconQuestion: Image = ImageQuestion; break;
    case IconError: Image = ImageError; break;
    case IconWait: Image = ImageWait; break;
    case IconWarning: Image = ImageWarning; break;
    default: Image = ImageInfo; break;
    }
    for (QLabel* Other : {ImageError, ImageQuestion, ImageInfo, ImageWait, ImageWarning})
        Other->setVisible(Other == Image);
    Image->move(Margin, Margin);
    Image->raise();
    setWindowIcon(QApplication::windowIcon());
}

int TCustomDialogForm::HeaderTextWidth() const { return ClientWidth() - HeaderRichEdit->x() - 20; }

int TCustomDialogForm::HeaderHeightLimit() const
{
    const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    return Screen ? int(std::lround(Screen->geometry().height() / 2.0)) : 300;
}

void TCustomDialogForm::SetText(const QString& pvHeading)
{
    CustomDialogLog(QStringLiteral("Entering proc"), QStringLiteral("TCustomDialog.SetText, ") + pvHeading);
    HeaderRichEdit->setMaximumWidth(HeaderTextWidth());
    HeaderRichEdit->resize(HeaderTextWidth(), HeaderRichEdit->height());
    const QString Text = TranslateText(pvHeading);
    FHeaderFollows = true;
    HeaderRichEdit->setPlainText(Text);
    if (!Text.isEmpty())
        ConvertRTF(HeaderRichEdit);
    HeaderRichEdit->show();
    FitHeaderToText();
    SetTopOfUserArea();
}

void TCustomDialogForm::FitHeaderToText()
{
    // A hidden text box lays its text out only when shown; measure at the width it will have.
    QTextDocument* Document = HeaderRichEdit->document();
    Document->setTextWidth(HeaderRichEdit->width() - 2 * HeaderRichEdit->frameWidth());
    HeaderRichEditResizeRequest(int(std::ceil(Document->size().height())));
}

void TCustomDialogForm::HeaderRichEditResizeRequest(int RequestedHeight)
{
    if (!FHeaderFollows || !HeaderRichEdit)
        return;
    int Height = RequestedHeight + 2 * HeaderRichEdit->frameWidth();
    if (Height > HeaderHeightLimit()) {
        // From here on the scroll bar serves.
        FHeaderFollows = false;
        Height = HeaderHeightLimit();
    }
    const int Change = Height - HeaderRichEdit->height();
    if (Change == 0)
        return;
    HeaderRichEdit->resize(HeaderRichEdit->width(), Height);
    if (ShowingForm && Change < height()) {
        SetClientHeight(height() + Change);
        OKButton->move(OKButton->x(), OKButton->y() + Change);
    }
}

void TCustomDialogForm::UpdateText(const QString& ShowMessage)
{
    CustomDialogLog(QStringLiteral("Entering proc"), QStringLiteral("TCustomDialog.UpdateText, ") + ShowMessage);
    SetText(TranslateText(ShowMessage));
    repaint();
    if (!ProgressBar->isHidden())
        ShowProgressBar();
    PositionButtonsAndSize();
    // The work goes on on this thread: let the dialog repaint meanwhile.
    QCoreApplication::processEvents();
    SetTopOfUserArea();
}

void TCustomDialogForm::ConvertRTF(QTextEdit* pvRichEdit)
{
    CustomDialogLog(QStringLiteral("Entering proc"), QStringLiteral("TCustomDialog.ConvertRTF"));
    QString Text = pvRichEdit->document()->toRawText();
    if (!Text.contains(u'{'))
        return;
    Text.replace(QChar::ParagraphSeparator, u'\n');
    if (ApplyDialogMarkup(pvRichEdit->document(), Text))
        CustomDialogLog(QStringLiteral("Exiting proc"), QStringLiteral("TPopup.ConvertRTF"));
    pvRichEdit->moveCursor(QTextCursor::Start);
}

void TCustomDialogForm::SetTopOfUserArea()
{
    const int Top = HeaderRichEdit->y() + HeaderRichEdit->height() + Margin;
    TopOfUserArea = uint16_t(std::max(Top, ImageError->height() + 20));
}

void TCustomDialogForm::ShowProgressBar()
{
    ProgressBar->setGeometry(Margin, TopOfUserArea, ClientWidth() - 2 * Margin, ProgressBar->height());
    ProgressBar->show();
    OKButton->move(OKButton->x(), OKButton->y() + ProgressBar->height() + Margin);
    CancelButton->move(ClientWidth() - CancelButton->width() - Margin, OKButton->y());
    SetClientHeight(ClientHeight() + ProgressBar->height());
}

void TCustomDialogForm::PositionButtonsAndSize()
{
    CustomDialogLog(QStringLiteral("Entering proc"), QStringLiteral("TCustomDialog.PositionButtonsAndSize"));
    int Bottom = 0;
    const auto Controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* Control : Controls) {
        if (Control == OKButton || Control == CancelButton || Control->isHidden() || Control->isWindow())
            continue;
        Bottom = std::max(Bottom, Control->y() + Control->height());
    }
    Bottom += Margin;
    if (!OKButton->isHidden() || !CancelButton->isHidden())
        Bottom += OKButton->height() + Margin;
    SetClientHeight(Bottom);
    OKButton->move(Margin, Bottom - OKButton->height() - Margin);
    CancelButton->move(ClientWidth() - CancelButton->width() - Margin, OKButton->y());
    if (DialogScaleFactor != 1.0)
        move(Margin, Margin);
    else
        CentreOnScreen();
}

void TCustomDialogForm::CentreOnScreen()
{
    const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    const QRect Area = Screen->geometry();
    move(Area.x() + (Area.width() - width()) / 2, Area.y() + (Area.height() - height()) / 2);
}

void TCustomDialogForm::ShowAndLockRest()
{
    CustomDialogLog(QStringLiteral("Entering proc"), QStringLiteral("CustomDialogForm.ShowAndLockRest"));
    WindowList.clear();
    WindowListActive = true;
    FCloseHandled = false;
    FClosing = false;
    // The window it belongs to, with the control that has its focus, before the lock moves that.
    CreateParams();
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows) {
        if (Window != this && Window->isVisible() && Window->isEnabled()) {
            Window->setEnabled(false);
            WindowList.append(Window);
        }
    }
    setEnabled(true);
    CentreOnScreen();
    FocusFirstControl();
    show();
    raise();
    activateWindow();
}

int TCustomDialogForm::ShowLockAndWait(bool pvAlreadyShown)
{
    CustomDialogLog(QStringLiteral("Entering proc"), QStringLiteral("CustomDialogForm.ShowLockAndWait"));
    BeginModalShowing(this, IsQuestionBox(this));
    if (!pvAlreadyShown) {
        PositionButtonsAndSize();
        ShowAndLockRest();
    }
    FModalResult = mrNone;
    QPointer<TCustomDialogForm> Self(this);
    AskModalWindowResponder(this, [Self] { return Self && Self->FModalResult == mrNone; });
    while (Self && FModalResult == mrNone) {
        if (GetConnectionTerminating()) {
            FModalResult = mrCancel;
            break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!Self)
        return mrAbort;
    EndModalShowing(this);
    CustomDialogLog(QStringLiteral("ShowLockAndWait"), QStringLiteral("Result: ") + QString::number(FModalResult));
    return FModalResult;
}

void TCustomDialogForm::CloseLock()
{
    if (WindowListActive) {
        for (const QPointer<QWidget>& Window : std::as_const(WindowList)) {
            if (Window)
                Window->setEnabled(true);
        }
        WindowList.clear();
        WindowListActive = false;
    }
    // The window the lock was raised from, by the record, is worked in again.
    GiveBackTheInput(this);
    Close();
}

void TCustomDialogForm::SetupAskYesNo(const QString& pvCaption, const QString& pvQuestion)
{
    SetIcon(IconQuestion);
    setWindowTitle(TranslateText(pvCaption));
    SetText(pvQuestion);
    // Set after the buttons' own translation and shown as they are.
    OKButton->setText(QStringLiteral("Yes"));
    CancelButton->setText(QStringLiteral("No"));
    PositionButtonsAndSize();
}

void TCustomDialogForm::SetFreeOnClose(bool pvValue) { FFreeOnClose = pvValue; }

void TCustomDialogForm::SetCallBackOnClose(TCustomDialogCallBackOnClose Value)
{
    CustomDialogLog(QStringLiteral("Entering proc"), QStringLiteral("TCustomDialogForm.SetCallBackOnClose"));
    FCallBackOnCloseProc = Value;
}

void TCustomDialogForm::Close()
{
    FClosing = true;
    if (isVisible())
        close();
    else
        FormClose();
}

void TCustomDialogForm::closeEvent(QCloseEvent* Event)
{
    if (!FClosing) {
        Event->ignore();
        return;
    }
    Event->accept();
    FormClose();
}

void TCustomDialogForm::FormClose()
{
    if (FCloseHandled)
        return;
    FCloseHandled = true;
    CustomDialogLog(QStringLiteral("Entering proc"), QStringLiteral("CustomDialogForm.FormClose"));
    if (FFreeOnClose)
        deleteLater();
    if (FCallBackOnCloseProc)
        FCallBackOnCloseProc(this, FModalResult);
}

void TCustomDialogForm::DefaultButtonClick(QPushButton* Sender)
{
    SetModalResult(-Sender->property("tag").toInt());
}

void TCustomDialogForm::CancelButtonClick() { Cancelled = true; }

void TCustomDialogForm::CloseOnOKButtonClick() { Close(); }

bool TCustomDialogForm::event(QEvent* Event)
{
    if (Event->type() == DialogAbortEventType) {
        SetModalResult(mrAbort);
        QCoreApplication::processEvents();
        return true;
    }
    return QDialog::event(Event);
}

void TCustomDialogForm::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Escape:
        Event->accept();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (auto* Button = qobject_cast<QPushButton*>(focusWidget()); Button && Button->isEnabled())
            Button->click();
        Event->accept();
        return;
    default:
        QDialog::keyPressEvent(Event);
    }
}

void TCustomDialogForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    if (!HeaderRichEdit)
        return;
    HeaderRichEdit->setMaximumWidth(HeaderTextWidth());
    update();
    SetTopOfUserArea();
}
