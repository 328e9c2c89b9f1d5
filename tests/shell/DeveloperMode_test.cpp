/*
 * Checks how wizard mode is switched on and off: by the password question, by a code in the boot
 * ini, and by the View page's hidden key; the sizing guide window is checked too. Each fixture
 * test works on its own boot ini and log, because the code under test reads the global
 * BootIniFileName and changes the globals WizardMode and WizardForm. Modal questions are answered
 * by a callback put in place before the call that opens them. Codes are read back from the ini to
 * show that only a hash is stored.
 */
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvPasswordHash.h"
#include "model/GlobalData.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "preferences/PagesViewDisplay.h"
#include "model/ShellServices.h"
#include "shell/DeveloperMode.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QRegion>
#include <gtest/gtest.h>

namespace {

class DeveloperModeTest : public TTempAreaTest {
protected:
    // The old boot ini name is saved before it is replaced, and TearDown puts it back, so later
    // tests don't inherit this one's path.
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
        // Log() closes the log to read it, so a test that has called it arrives here with logging
        // already ended.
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
        // Queued before BecomeWizard is called, since that call doesn't return while its question
        // is open; the zero timer fires inside the dialog's own event loop. A failed ASSERT here
        // leaves only the lambda, not the test.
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
        // The log is closed before its bytes are read, so call this last in a test: what happens
        // afterwards is not in the text returned.
        LoggingClose(QStringLiteral("read"));
        return QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    }
    QString StoredCode() const
    {
        return TIniFile(BootIniFileName, TFileKind::BootIni).ReadString(QStringLiteral("Development"), WizardCodeKey, QString());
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

    // No answer is queued for this call, so switching off has to work without a password question.
    BecomeWizard();
    EXPECT_FALSE(WizardMode);
    // The form may be either destroyed or just hidden; both count as off.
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
    TIniFile Ini(BootIniFileName, TFileKind::BootIni);
    Ini.WriteString(QStringLiteral("Development"), WizardCodeKey, QStringLiteral("Open Sesame"));
    Ini.UpdateFile();
    // The plain text written above is checked before StoredCode is read, so the hash is expected
    // in its place by the time of the first check.
    EXPECT_FALSE(IsWizardCode(QStringLiteral("WOLPADRUX")));
    EXPECT_TRUE(IsPasswordHash(StoredCode()));
    EXPECT_TRUE(IsWizardCode(QStringLiteral("open sesame")));
}

} // namespace

namespace {

TEST(DeveloperModeBootCode, OnlyTheSixDigitCodeStartsTheMode)
{
    EXPECT_EQ(WizardBootCode.size(), 6);
    for (const QChar Digit : WizardBootCode)
        EXPECT_TRUE(Digit.isDigit());
    EXPECT_TRUE(IsWizardBootCode(WizardBootCode));
    EXPECT_TRUE(IsWizardBootCode(QLatin1Char(' ') + WizardBootCode + QLatin1Char(' ')));
    // The last case is the right code cut to five digits, so a matching beginning is not enough.
    for (const QString& Other : {QStringLiteral("0"), QString(), QStringLiteral("WOLPADRUX"), WizardBootCode.left(5)})
        EXPECT_FALSE(IsWizardBootCode(Other)) << Other.toStdString();
}

TEST_F(DeveloperModeTest, TheBootIniCodeSwitchesTheModeOnAtTheStart)
{
    // WizardMode is not reset between the passes: the second starts with it on, so ReadBootIni
    // must also turn it off for a wrong code.
    for (const bool Right : {true, false}) {
        WriteFileBytes(BootIniFileName, QStringLiteral("[Development]\r\nStartInWizard=%1\r\n")
                                            .arg(Right ? WizardBootCode : QStringLiteral("123456"))
                                            .toUtf8());
        ReadBootIni();
        EXPECT_EQ(WizardMode, Right);
    }
}

// The start-up code is a setting: kept as a hash, and another code written there by hand
// replaces the one an installation starts with.
TEST_F(DeveloperModeTest, TheStartUpCodeIsKeptHashedAndCanBeChanged)
{
    // The test writes no code before this check, yet the entry read next must exist, and not in
    // plain digits.
    EXPECT_TRUE(IsWizardBootCode(WizardBootCode));
    const QString Stored = TIniFile(BootIniFileName, TFileKind::BootIni).ReadString(QStringLiteral("Development"), WizardBootCodeKey, QString());
    EXPECT_FALSE(Stored.isEmpty());
    EXPECT_FALSE(Stored.contains(WizardBootCode));

    TIniFile Ini(BootIniFileName, TFileKind::BootIni);
    Ini.WriteString(QStringLiteral("Development"), WizardBootCodeKey, QStringLiteral("975310"));
    Ini.UpdateFile();
    EXPECT_TRUE(IsWizardBootCode(QStringLiteral("975310")));
    EXPECT_FALSE(IsWizardBootCode(WizardBootCode));
    EXPECT_FALSE(TIniFile(BootIniFileName, TFileKind::BootIni).ReadString(QStringLiteral("Development"), WizardBootCodeKey, QString()).contains(QStringLiteral("975310")));
}

TEST_F(DeveloperModeTest, TheSizingGuideFramesA1024By768Screen)
{
    ShowSizingForm();
    ASSERT_TRUE(SizingForm);
    EXPECT_EQ(SizingForm->windowTitle(), QStringLiteral("1024x768"));
    // The window is 8 pixels larger than its panel each way: 1018 - 1010 and 744 - 736.
    EXPECT_EQ(SizingForm->size(), QSize(1018, 744));
    auto* Panel = SizingForm->findChild<QWidget*>(QStringLiteral("SizingPanel"));
    ASSERT_NE(Panel, nullptr);
    EXPECT_EQ(Panel->size(), QSize(1010, 736));
    // A frame one sees through: the edge is the window's, the inside is not.
    const QRegion Shape = SizingForm->mask();
    EXPECT_TRUE(Shape.contains(QPoint(1, 1)));
    // The window's last pixel is (1017, 743), so this point lies one pixel in from the bottom
    // right corner, as (1, 1) does from the top left. The next point, (509, 372), is half of 1018
    // by 744, the middle.
    EXPECT_TRUE(Shape.contains(QPoint(1016, 742)));
    EXPECT_FALSE(Shape.contains(QPoint(509, 372)));
    EXPECT_FALSE(Shape.contains(Panel->geometry().topLeft()));
    delete SizingForm.data();
}

// The View page's hidden key asks for the mode; the page's closing then switches it through the
// developer command, which asks for the code.
TEST_F(DeveloperModeTest, TheViewPagesHiddenKeyLeadsToThePasswordAsThePageCloses)
{
    CreateGlobalData();
    const TScopedSeam<std::function<void()>> Become(BecomeWizardRoutine, [] { BecomeWizard(); });
    struct TCase {
        int Presses;
        bool Asked;
    };
    // The key toggles the wish: one press leaves it set and leads to one question, two presses
    // cancel out and no question may come.
    for (const TCase& Case : {TCase{1, true}, TCase{2, false}}) {
        int Asked = 0;
        const TScopedSeam<TFirstRunViewResponder> Responder(FirstRunViewResponder, [&](TPreferencesViewForm& Page) {
            for (int i = 0; i < Case.Presses; ++i)
                QTest::keyClick(Page.TypicalButton, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(Page.WizardModeWanted(), Case.Presses % 2 == 1);
            // The page is left by its cancel button, so the wish must survive cancelling.
            Page.AccessCancelButton->click();
        });
        // The password question comes once the page has closed.
        const TScopedSeam<TModalWindowResponder> Password(ModalWindowResponder, [&Asked](QWidget& Window) {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window);
            // Windows of another kind are left alone and not counted in Asked.
            if (Dialog == nullptr)
                return;
            ++Asked;
            if (auto* Edit = Dialog->findChild<TtvEdit*>())
                Edit->setText(QStringLiteral("wolpadrux"));
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
        ShowFirstRunViewPage();
        // Lets events still pending after the page has closed run before Asked and WizardMode are
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(Asked, Case.Asked ? 1 : 0) << Case.Presses;
        EXPECT_EQ(WizardMode, Case.Asked) << Case.Presses;
        // The second case expects the mode off, so what the first switched on is undone here.
        delete WizardForm.data();
        WizardMode = false;
    }
    FreeGlobalData();
}

} // namespace
