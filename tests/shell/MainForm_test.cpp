#include "kit/tvClock.h"
#include "kit/tvFormScreen.h"
#include "kit/tvStatusBar.h"
#include "shell/MainForm.h"
#include "shell/ShellServices.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class MainFormTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        QLocale::setDefault(QLocale::c());
        SetClockForTest(QDateTime(QDate(2018, 6, 9), QTime(9, 15, 0)));
    }
    void TearDown() override
    {
        FreeAllForms();
        ResetClock();
        TTempAreaTest::TearDown();
    }
};

TEST_F(MainFormTest, StatusMessagesGoToTheMainWindowsStatusBarWhileItLives)
{
    CreateForm(MainForm, false, false, false);
    ASSERT_NE(MainForm->StatusList, nullptr);
    AddStatusBarMessage("Saving Preferences...", "");
    AddStatusBarMessage("Saved Preferences.", "R");
    TtvStatusBar* Bar = MainForm->StatusList;
    // The newest on top (replaced by "R"), every line also kept at the end.
    ASSERT_EQ(Bar->count(), 3);
    EXPECT_EQ(Bar->itemText(0), "09:15:00: 09:15:00: Saved Preferences.");
    EXPECT_EQ(Bar->itemText(1), "09:15:00: 09:15:00: Saving Preferences...");
    EXPECT_EQ(Bar->itemText(2), "09:15:00: 09:15:00: Saved Preferences.");

    FreeAllForms();
    AddStatusBarMessage("after the window", "H");  // nowhere to go, and no harm
}

} // namespace
