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

QPointer<TWizardForm> WizardForm;

namespace {

const QString DeveloperModeDevelopment = QStringLiteral("Development");
// The code a new installation starts with until the boot ini names another.
const QString StartingWizardCode = QStringLiteral("WOLPADRUX");
constexpr int PresetBlanks = 12;

// The hash in use while no boot ini can keep one.
QString& UnstoredHash()
{
    static QString Hash;
    return Hash;
}

}  // namespace

QString WizardCodeHash()
{
    if (BootIniFileName.isEmpty()) {
        if (UnstoredHash().isEmpty())
            UnstoredHash() = MakePasswordHash(StartingWizardCode);
        return UnstoredHash();
    }
    TIniFile Ini(BootIniFileName);
    const QString Stored = Ini.ReadString(DeveloperModeDevelopment, WizardCodeKey, QString()).trimmed();
    if (IsPasswordHash(Stored))
        return Stored;
    const QString Hash = MakePasswordHash(Stored.isEmpty() ? StartingWizardCode : Stored.toUpper());
    Ini.WriteString(DeveloperModeDevelopment, WizardCodeKey, Hash);
    Ini.UpdateFile();
    return Hash;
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
