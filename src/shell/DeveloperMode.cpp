#include "shell/DeveloperMode.h"

#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvVariableBinding.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvPasswordHash.h"
#include "model/GlobalData.h"
#include "progression/RequestData.h"
#include "shell/BootProcess.h"
#include "shell/MainForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QRegion>

QPointer<TWizardForm> WizardForm;
QPointer<TSizingForm> SizingForm;
const QString WizardBootCode = QStringLiteral("418276");

namespace {

const QString DeveloperModeDevelopment = QStringLiteral("Development");
// The code a new installation starts with until the boot ini names another.
const QString StartingWizardCode = QStringLiteral("WOLPADRUX");
constexpr int PresetBlanks = 12;
const QSize SizingClientSize(1018, 744);
const QSize SizingPanelSize(1010, 736);

}  // namespace

namespace {

// The stored hash of a code kept under Key: a missing entry gets the hash of Starting, a code
// written there by hand is replaced by its hash; either is written to the boot ini at once (a file
// that cannot be read or written is left as it is, the hash used from memory).
QString StoredCodeHash(const QString& Key, const QString& Starting, QString& Unstored)
{
    if (BootIniFileName.isEmpty()) {
        if (Unstored.isEmpty())
            Unstored = MakePasswordHash(Starting);
        return Unstored;
    }
    TIniFile Ini(BootIniFileName, TFileKind::BootIni);
    const QString Stored = Ini.ReadString(DeveloperModeDevelopment, Key, QString()).trimmed();
    if (IsPasswordHash(Stored))
        return Stored;
    const QString Hash = MakePasswordHash(Stored.isEmpty() ? Starting : Stored.toUpper());
    // A file that cannot be read or written keeps its text: the hash is used from memory.
    Ini.WriteString(DeveloperModeDevelopment, Key, Hash);
    if (!Ini.ReadFailed())
        WriteIniChanges(Ini, QStringLiteral("DeveloperMode"), TIniWriteTelling::LogOnly);
    return Hash;
}

}  // namespace

QString WizardCodeHash()
{
    static QString Unstored;  // the hash in use while no boot ini can keep one
    return StoredCodeHash(WizardCodeKey, StartingWizardCode, Unstored);
}

bool IsWizardCode(const QString& Answer) { return VerifyPasswordHash(WizardCodeHash(), Answer.toUpper()); }

void BecomeWizard()
{
    const QString Name = QStringLiteral("BecomeWizard");
    LogEnter(Name);
    if (WizardMode) {
        DisplayDialog(0, QStringLiteral("Wizard mode off"));
        WizardMode = false;
        if (WizardForm)
            WizardForm->close();
    } else {
        QString Answer(PresetBlanks, QLatin1Char(' '));
        RequestData(QStringLiteral("Please enter Wizard password?"), QStringLiteral("Password"), QLatin1Char('P'),
                    TtvBinding(Answer));
        if (IsWizardCode(Answer)) {
            DisplayDialog(0, QStringLiteral("You are now in Wizard mode!"));
            WizardMode = true;
            CreateForm(WizardForm, true, false, false)->ShowForm(false, false);
        } else {
            PopupError(QStringLiteral("You aren't a Wizard!!"));
        }
    }
    if (MainForm)
        MainForm->OnAccessChange(MainForm.data());
    LogExit(Name);
}

TWizardForm::TWizardForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("WizardForm"));
    setWindowTitle(QStringLiteral("Wizard Routines"));
    resize(400, 300);
}

void TWizardForm::FormClose(TCloseAction& Action) { Action = caFree; }

bool IsWizardBootCode(const QString& StartInWizard)
{
    static QString Unstored;  // as for the access code
    const QString Code = StartInWizard.trimmed();
    return !Code.isEmpty() && VerifyPasswordHash(StoredCodeHash(WizardBootCodeKey, WizardBootCode, Unstored), Code.toUpper());
}

TSizingForm::TSizingForm(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SizingForm"));
    setWindowTitle(QStringLiteral("1024x768"));
    setFixedSize(SizingClientSize);
    // The edge shows in the highlight colour; everything inside it is cut out of the window, so
    // the windows under the guide stay in sight (a shaped window needs no compositor).
    setAutoFillBackground(true);
    QPalette Edge = palette();
    Edge.setColor(QPalette::Window, Edge.color(QPalette::Highlight));
    setPalette(Edge);
    auto* Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("SizingPanel"));
    Panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel->setGeometry(QRect(QPoint((SizingClientSize.width() - SizingPanelSize.width()) / 2,
                                    (SizingClientSize.height() - SizingPanelSize.height()) / 2),
                             SizingPanelSize));
    setMask(QRegion(rect()).subtracted(QRegion(Panel->geometry())));
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->geometry().center() - rect().center());
}

void ShowSizingForm()
{
    if (!SizingForm)
        SizingForm = new TSizingForm();
    SizingForm->show();
}
