#include "kit/tvVersion.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "shell/SplashForm.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class SplashFormTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete SplashForm.data();
        BootIni = TBootIniSettings();
        WizardMode = false;
    }
};

TEST(SplashProgress, TheBarShowsTheStepsDoneBeforeTheText)
{
    EXPECT_EQ(SplashProgressWidth(641, 1, 0), 0);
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
    const uint16_t Before = SplashStepCounter;
    ShowSplashProgress(QStringLiteral("ignored"));
    EXPECT_EQ(SplashStepCounter, Before);
    delete SplashForm.data();
    ShowSplashScreen(true);
    EXPECT_FALSE(SplashScreenOpen());
}

} // namespace
