/*
 * Asks for one value in a modal dialog whose edit is bound directly to the caller's variable.
 * GetRequestDataKind turns the kind letter into edit settings, RequestData builds and runs the
 * dialog, and SetRequestDataCancelValue marks the variable when the answer was not OK. The letter
 * must fit the type of the bound variable, since both the edit and the cancel value depend on it.
 * Two event filters give the edit the focus and let Return answer; GetTime builds on the whole for
 * minutes.
 */
#include "progression/RequestData.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvLog.h"
#include "kit/tvSpinButton.h"
#include "kit/tvTranslation.h"
#include "kit/tvVariableBinding.h"

#include <QPointer>
#include <QPushButton>
#include <QEvent>
#include <QKeyEvent>

namespace {

constexpr int EditLeft = 10;

// Gives a control the focus when its window is shown.
class TFocusOnShow : public QObject {
public:
    explicit TFocusOnShow(QWidget* Control) : FControl(Control) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show && FControl)
            FControl->setFocus(Qt::OtherFocusReason);
        // The event is passed on, so the dialog still handles its own showing.
        return QObject::eventFilter(Watched, Event);
    }

private:
    QPointer<QWidget> FControl;
};

// Return in the edit stores what was typed and answers OK: one value asked, one key to give it.
class TReturnPressesOK : public QObject {
public:
    TReturnPressesOK(TtvEdit* Edit, QPushButton* OK) : FEdit(Edit), FOK(OK) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Return counts as OK only while the button itself could be pressed.
        if (Watched == FEdit && Event->type() == QEvent::KeyPress && FEdit && FOK && FOK->isVisible()
            && FOK->isEnabled()) {
            const int Key = static_cast<QKeyEvent*>(Event)->key();
            if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
                // The edit is closed before the click, so the variable already holds the typed
                // value when the dialog ends.
                FEdit->Close();
                FOK->click();
                // Returning true ends the handling of the key here, so the edit does not act on it
                // a second time.
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    QPointer<TtvEdit> FEdit;
    QPointer<QPushButton> FOK;
};

}  // namespace

bool RequestData(const QString& Prompt, const QString& Caption, QChar Kind, const TtvBinding& Value)
{
    LogEnter(QStringLiteral("RequestData, ") + Caption + QStringLiteral(", ") + Kind);
    TRequestDataKind Info{};
    // Settled before a window is built, so an unknown letter leaves Value untouched.
    if (!GetRequestDataKind(Kind, Info)) {
        LogText(QStringLiteral("RequestData"), QStringLiteral("no such kind: ") + Kind);
        return false;
    }

    QPointer<TCustomDialogForm> Dialog = new TCustomDialogForm();
    Dialog->SetIcon(IconQuestion);
    Dialog->setWindowTitle(TranslateText(Caption));
    Dialog->SetText(Prompt);
    Dialog->SetTopOfUserArea();

    auto* Edit = new TtvEdit(Dialog);
    // Made for each kind, because its width enters into the edit's geometry; kinds without buttons
    // hide it further down.
    auto* Spin = new TtvSpinButton(Dialog);
    // The mobile interface enlarges the dialogs; the edit grows with them.
    QFont EditFont = Edit->font();
    EditFont.setPointSize(int(EditFont.pointSize() * DialogScaleFactor));
    Edit->setFont(EditFont);
    // With a client width of 300 and a spin button 20 wide, the edit gets 300 - 20 - 20 = 260.
    Edit->setGeometry(EditLeft, Dialog->TopOfUserArea, Dialog->ClientWidth() - 2 * EditLeft - Spin->width(),
                      int(Edit->sizeHint().height() * DialogScaleFactor));
    Edit->SetFormatNumber(Info.FormatNumber);
    Edit->SetFormatDecimal(Info.FormatDecimal);
    Edit->SetDoNotUseCaseConversion(Info.KeepCase);
    if (Info.Masked) {
        Edit->clear();
        Edit->setEchoMode(QLineEdit::Password);
    }
    Edit->Setup(Value, Info.VariableType);
    Edit->show();
    if (Info.SpinButton) {
        Spin->SetFocusControl(Edit);
        Spin->show();
    } else {
        Spin->hide();
    }

    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    // The dialog gives the focus to its first button; the edit takes it as the dialog shows.
    TFocusOnShow FocusOnShow(Edit);
    // The filter is a local object that has to last through ShowModal; Qt drops it from the dialog
    // when it is destroyed.
    Dialog->installEventFilter(&FocusOnShow);
    TReturnPressesOK ReturnPressesOK(Edit, Dialog->OKButton);
    Edit->installEventFilter(&ReturnPressesOK);
    const int Result = Dialog->ShowModal();

    // Whichever button ended it, the edit's text goes back into the variable first.
    if (Dialog)
        Edit->Close();
    // This must follow Close, which would otherwise write the typed text over the cancel value.
    if (Result != mrOk)
        SetRequestDataCancelValue(Kind, Value);
    LogText(QStringLiteral("RequestData"), QStringLiteral("Result: ") + QString::number(Result));
    return Result == mrOk;
}

int32_t GetTime(const QString& Heading, int32_t Seconds)
{
    LogEnter(QStringLiteral("GetTime"));
    int32_t Minutes = Seconds / 60;
    RequestData(Heading + QStringLiteral(" (in minutes)"), QStringLiteral("Time"), QLatin1Char('L'), Minutes);
    // Only positive minutes are scaled, so the cancel value stays -1 and does not become -60. That
    // is why the result of RequestData can be ignored.
    return Minutes > 0 ? Minutes * 60 : Minutes;
}

// The braces follow the field order of TRequestDataKind: type, digits, decimals, spin button,
// masked, keep case. An unknown letter leaves Info as it was.
bool GetRequestDataKind(QChar Kind, TRequestDataKind& Info)
{
    switch (Kind.unicode()) {
    case u'I': Info = {TV_INTEGER_NUMBER, 3, 0, true, false, false}; return true;
    case u'L': Info = {TV_LONGINT_NUMBER, 2, 0, true, false, false}; return true;
    case u'W': Info = {TV_WORD_NUMBER, 3, 0, true, false, false}; return true;
    case u'R': Info = {TV_REAL_NUMBER, 10, 3, false, false, false}; return true;
    case u'T': Info = {TV_LONG_STRING, 0, 0, false, false, true}; return true;
    // A password is taken as typed: turned into the edit's case it could never match one kept
    // in another case.
    case u'P': Info = {TV_LONG_STRING, 50, 0, false, true, true}; return true;
    default: return false;
    }
}

void SetRequestDataCancelValue(QChar Kind, const TtvBinding& Value)
{
    switch (Kind.unicode()) {
    case u'I':
    case u'L':
        if (int32_t* Number = Value.Target<int32_t>())
            *Number = -1;
        break;
    case u'W':
        // An unsigned word cannot hold -1, so its highest value stands for cancelled.
        if (uint16_t* Word = Value.Target<uint16_t>())
            *Word = 65535;
        break;
    case u'R':
        if (double* Real = Value.Target<double>())
            *Real = -1.0;
        break;
    case u'T':
        // The marker lets the caller tell a cancelled request from an empty text confirmed with
        // OK.
        if (QString* Text = Value.Target<QString>())
            *Text = NoTextGiven;
        break;
    default:
        // A masked request keeps what was typed.
        break;
    }
}
