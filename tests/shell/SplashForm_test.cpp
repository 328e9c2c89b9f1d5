/*
 * Tests the boot's splash window: its progress bar, its two looks, its place on the screen and how
 * it gives way to dialogs. The tests drive it through free functions that work on one shared
 * window, SplashForm, with the step counter, BootIni and WizardMode as further shared state. The
 * fixture clears the window and both settings after a test but not the counter, so tests compare
 * the counter with a value read just before.
 */
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvVersion.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "shell/SplashForm.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class SplashFormTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Harmless when a test has already closed or deleted the window, as SplashForm then gives
        // a null pointer.
        delete SplashForm.data();
        BootIni = TBootIniSettings();
        WizardMode = false;
    }
};

TEST(SplashProgress, TheBarShowsTheStepsDoneBeforeTheText)
{
    EXPECT_EQ(SplashProgressWidth(641, 1, 0), 0);
    // The border of 1 comes off both sides, 641 - 2 = 639, and a twelfth of that is 53 in whole
    // numbers; thirteen steps give 692.
    EXPECT_EQ(SplashProgressWidth(641, 1, 1), 639 / 12);
    EXPECT_EQ(SplashProgressWidth(641, 1, 12), 639);
    // More steps than twelve grow past the holder, which clips the bar.
    EXPECT_EQ(SplashProgressWidth(641, 1, 13), 639 * 13 / 12);
}

TEST_F(SplashFormTest, BootFormShowsProgressAndTheMenuFormAClose)
{
    ShowSplashScreen(true);
    ASSERT_TRUE(SplashScreenOpen());
    EXPECT_FALSE(SplashForm->CloseButton->isVisibleTo(SplashForm));
    EXPECT_TRUE(SplashForm->ProgressLabel->isVisibleTo(SplashForm));
    EXPECT_EQ(SplashForm->size(), QSize(SplashClientWidth, SplashClientHeight));
    EXPECT_EQ(SplashForm->VersionLabel1->text(), ExeVersion);
    EXPECT_EQ(SplashForm->FullVersionLabel1->text(), SplashFullVersionWord + ExeVersion + QLatin1Char('.') + ExeRelease);
    EXPECT_EQ(SplashForm->BackgroundImage->isVisibleTo(SplashForm), ExeVersion != QuietVersion);

    // Read before the call, because the bar is drawn from the count of earlier steps and the
    // counter rises as well: at 3 the bar gets three twelfths and the counter becomes 4.
    const uint16_t Before = SplashStepCounter;
    ShowSplashProgress(QStringLiteral("Loading Preferences..."));
    EXPECT_EQ(SplashForm->ProgressLabel->text(), QStringLiteral("Loading Preferences..."));
    EXPECT_EQ(SplashForm->ProgressPanel->width(), SplashProgressWidth(SplashClientWidth, 1, Before));
    EXPECT_EQ(SplashStepCounter, Before + 1);
    ShowSplashProgress(QString(), false);
    EXPECT_EQ(SplashForm->ProgressLabel->text(), QStringLiteral("Loading Preferences..."));
    EXPECT_EQ(SplashStepCounter, Before + 1);

    ShowSplashScreen(false);
    ASSERT_TRUE(SplashScreenOpen());
    EXPECT_TRUE(SplashForm->CloseButton->isVisibleTo(SplashForm));
    EXPECT_FALSE(SplashForm->ProgressLabel->isVisibleTo(SplashForm));
    SplashForm->CloseButton->click();
    // The click leaves the form waiting for its deferred deletion, and no event loop runs here to
    // carry it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SplashScreenOpen());
    ShowSplashProgress(QStringLiteral("nobody sees this"));  // no window: nothing
}

TEST_F(SplashFormTest, TopLeftCornerAndTheDevelopersNoSplash)
{
    BootIni.SplashScreenAtTopLeft = 1;
    ShowSplashScreen(true);
    ASSERT_TRUE(SplashScreenOpen());
    EXPECT_EQ(SplashForm->pos(), QPoint(1, 1));
    delete SplashForm.data();

    // 2 alone changes nothing; with the developer mode there is no splash at all.
    BootIni.SplashScreenAtTopLeft = 2;
    ShowSplashScreen(true);
    EXPECT_TRUE(SplashScreenOpen());
    WizardMode = true;
    // The window shown above is still open, so it is the mode and not a missing window that stops
    // the step.
    const uint16_t Before = SplashStepCounter;
    ShowSplashProgress(QStringLiteral("ignored"));
    EXPECT_EQ(SplashStepCounter, Before);
    delete SplashForm.data();
    ShowSplashScreen(true);
    EXPECT_FALSE(SplashScreenOpen());
}

// On top in the widget and in its native window, which a window manager is told about.
bool SplashOnTop()
{
    const bool Widget = SplashForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // The handle is null until the native window exists, which counts as not on top.
    const bool Native = SplashForm->windowHandle() != nullptr
                        && SplashForm->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Widget, Native);
    return Widget && Native;
}

TEST_F(SplashFormTest, StepsDownFromTheTopWhileADialogIsShown)
{
    ShowSplashScreen(true);
    ASSERT_TRUE(SplashScreenOpen());
    EXPECT_TRUE(SplashOnTop());

    // Another window, not a dialog, leaves the splash on top.
    QWidget Other;
    Other.show();
    EXPECT_TRUE(SplashOnTop());

    // Two dialogs: the splash goes back on top only when the last has gone, and stays shown.
    TCustomDialogForm First;
    TCustomDialogForm Second;
    First.show();
    EXPECT_FALSE(SplashOnTop());
    Second.show();
    First.hide();
    EXPECT_FALSE(SplashOnTop());
    Second.hide();
    EXPECT_TRUE(SplashOnTop());
    EXPECT_TRUE(SplashForm->isVisible());

    // A question of the boot, shown modally by the kit's dialog routines.
    bool OnTopWhileAsked = true;
    bool Asked = false;
    // Queued first, because the question below blocks in its own event loop, where this timer
    // fires and answers it. The flags' starting values make the test fail if the timer finds no
    // dialog.
    QTimer::singleShot(0, [&] {
        auto* Question = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
        Asked = Question != nullptr;
        OnTopWhileAsked = SplashOnTop();
        if (Question != nullptr)
            Question->OKButton->click();
    });
    EXPECT_TRUE(PopupAskYesNo(QStringLiteral("Tarvex Automatic Setup"), QStringLiteral("Adjust?")));
    EXPECT_TRUE(Asked);
    EXPECT_FALSE(OnTopWhileAsked);
    EXPECT_TRUE(SplashOnTop());
    EXPECT_TRUE(SplashForm->isVisible());
}

} // namespace
