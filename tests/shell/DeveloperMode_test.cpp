#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvPasswordHash.h"
#include "model/GlobalData.h"
#include "shell/BootProcess.h"
#include "shell/DeveloperMode.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DeveloperModeTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FOldBootIni = BootIniFileName;
        BootIniFileName = Path(QStringLiteral("boot/Tarvex.ini"));
        QDir().mkpath(Path(QStringLiteral("boot")));
        LoggingInitialise(Path(QStringLiteral("session.log")));
    }
    void TearDown() override
    {
        if (LoggingActive)
            LoggingClose(QStringLiteral("test over"));
        delete WizardForm.data();
        WizardMode = false;
        BootIniFileName = FOldBootIni;
        TTempAreaTest::TearDown();
    }

    // Answers the password question with Answer.
    void BecomeWizardAnswering(const QString& Answer)
    {
        QTimer::singleShot(0, [Answer] {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(Dialog, nullptr);
            auto* Edit = Dialog->findChild<TtvEdit*>();
            ASSERT_NE(Edit, nullptr);
            Edit->setText(Answer);
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
        BecomeWizard();
    }
    QString Log()
    {
        LoggingClose(QStringLiteral("read"));
        return QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    }
    QString StoredCode() const
    {
        return TIniFile(BootIniFileName).ReadString(QStringLiteral("Development"), WizardCodeKey, QString());
    }

    TScriptedDialogs Dialogs;

private:
    QString FOldBootIni;
};

TEST_F(DeveloperModeTest, CodeInAnyCaseSwitchesOnAndTheSecondCallOff)
{
    BecomeWizardAnswering(QStringLiteral("wolpadrux"));
    EXPECT_TRUE(WizardMode);
    ASSERT_TRUE(WizardForm);
    EXPECT_EQ(WizardForm->windowTitle(), QStringLiteral("Wizard Routines"));
    EXPECT_TRUE(WizardForm->isVisible());
    // Only the code's salted hash is kept.
    EXPECT_TRUE(IsPasswordHash(StoredCode()));

    BecomeWizard();
    EXPECT_FALSE(WizardMode);
    EXPECT_TRUE(!WizardForm || !WizardForm->isVisible());
    EXPECT_EQ(Dialogs.Texts(), QStringList({"You are now in Wizard mode!", "Wizard mode off"}));
    EXPECT_FALSE(Log().contains(QStringLiteral("wolpadrux"), Qt::CaseInsensitive));
}

TEST_F(DeveloperModeTest, WrongCodeChangesNothingAndIsNotLogged)
{
    BecomeWizardAnswering(QStringLiteral("Abracadabra"));
    EXPECT_FALSE(WizardMode);
    EXPECT_FALSE(WizardForm);
    EXPECT_EQ(Dialogs.Texts(), QStringList({"You aren't a Wizard!!"}));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_FALSE(Log().contains(QStringLiteral("Abracadabra"), Qt::CaseInsensitive));
}

TEST_F(DeveloperModeTest, CodeWrittenIntoTheBootIniReplacesTheStartingOneAsItsHash)
{
    TIniFile Ini(BootIniFileName);
    Ini.WriteString(QStringLiteral("Development"), WizardCodeKey, QStringLiteral("Open Sesame"));
    Ini.UpdateFile();
    EXPECT_FALSE(IsWizardCode(QStringLiteral("WOLPADRUX")));
    EXPECT_TRUE(IsPasswordHash(StoredCode()));
    EXPECT_TRUE(IsWizardCode(QStringLiteral("open sesame")));
}

} // namespace
