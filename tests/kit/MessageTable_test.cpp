/*
 * Checks the message texts, the kind given to each number, and the choice DisplayDialog makes
 * between a dialog and a status bar line. The table test reads the arrays directly; the fixture's
 * tests call DisplayDialog and look at what the scripted dialogs and the status bar catcher
 * recorded. The settings are reached through the global LivePreferences, so the fixture swaps that
 * pointer for each test and puts it back afterwards.
 */
#include "kit/tvDialogs.h"
#include "kit/tvMessageTable.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"

#include <gtest/gtest.h>

namespace {

// The live settings point at a record of the test; the status bar is caught.
class DisplayDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSaved = LivePreferences;
        LivePreferences = &FPreferences;
    }
    // Runs even after a failed ASSERT, so the global pointer does not outlive the fixture's own
    // record.
    void TearDown() override { LivePreferences = FSaved; }

    TPreferences FPreferences;
    TPreferences* FSaved = nullptr;
    QStringList FStatusBar, FOptions;
    // Declared after the two lists its lambda appends to, so it is destroyed before them.
    const TScopedSeam<TStatusBarMessageRoutine> FStatusCatcher{
        StatusBarMessageRoutine, [this](const QString& Text, const QString& Options) {
            FStatusBar.append(Text);
            FOptions.append(Options);
        }};
    TScriptedDialogs FScript;
};

} // namespace

TEST(MessageTable, TextsAndKinds)
{
    EXPECT_TRUE(DialogMessages[0].isEmpty());
    EXPECT_EQ(DialogMessages[1], "The following drivers had their meeting count incremented: ");
    EXPECT_EQ(DialogMessages[12], "The \"pointer\" to next race to be run has been changed to ");
    EXPECT_EQ(DialogMessages[74], "Driver is set to be regarded as running in \"Other Class\"");
    EXPECT_EQ(DialogMessages[82], "Deleting a class or group after the meeting is started is NOT recommended, delete "
                                  "from overall setup if you do not want the race run");
    // Starts at 1 because entry 0 is the empty one.
    for (int Index = 1; Index < DialogMessageCount; ++Index)
        EXPECT_FALSE(DialogMessages[Index].isEmpty()) << Index;

    // Any number not listed must be a warning: 9 and 11 are information, 10 between them is not.
    const QList<int> Information = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 16, 19, 20, 21, 22, 55, 78};
    for (int Index = 0; Index < DialogMessageCount; ++Index) {
        EXPECT_EQ(DialogMessageKinds[Index], Information.contains(Index) ? DialogKindInformation : DialogKindWarning)
            << Index;
    }
}

TEST_F(DisplayDialogTest, ShowsTheKindsDialogUnlessTheUserChoseTheStatusBar)
{
    FPreferences.DialogDisplays.SetValue(24, false);
    FPreferences.DialogDisplays.SetValue(0, false);  // number 0 is always a dialog
    FPreferences.DialogDisplays.SetValue(10, true);

    const struct {
        uint16_t Index;
        bool Dialog;
        // Read only when Dialog is true; the Ok in the row for 24 is therefore never compared, and
        // that number's kind is a warning.
        TDialogKind Kind;
    } Cases[] = {
        {0, true, TDialogKind::Ok},
        {4, true, TDialogKind::Ok},        // never written: the default shows it
        {10, true, TDialogKind::Warning},
        {24, false, TDialogKind::Ok},
        {78, true, TDialogKind::Ok},
        {79, true, TDialogKind::Warning},
        {200, true, TDialogKind::Ok},      // no kind: information
    };
    for (const auto& Case : Cases) {
        // The index is clamped for the text alone, so 200 borrows the last entry while
        // DisplayDialog still gets 200. The angle brackets must arrive unchanged in either place.
        const QString Text = DialogMessages[std::min<int>(Case.Index, DialogMessageCount - 1)] + "Smith <John>";
        // Both records grow over the whole loop, so each case is judged by the difference from
        // these counts.
        const int DialogsBefore = int(FScript.Requests().size());
        const int LinesBefore = int(FStatusBar.size());
        EXPECT_EQ(DisplayDialog(Case.Index, Text), Case.Dialog) << Case.Index;
        if (Case.Dialog) {
            // Must stop the test on failure, since last() below needs a non-empty list.
            ASSERT_EQ(FScript.Requests().size(), DialogsBefore + 1) << Case.Index;
            EXPECT_EQ(FScript.Requests().last().Kind, Case.Kind) << Case.Index;
            EXPECT_EQ(FScript.Requests().last().Text, Text);
            EXPECT_EQ(FStatusBar.size(), LinesBefore) << Case.Index;
        } else {
            EXPECT_EQ(FScript.Requests().size(), DialogsBefore) << Case.Index;
            ASSERT_EQ(FStatusBar.size(), LinesBefore + 1) << Case.Index;
            EXPECT_EQ(FStatusBar.last(), Text);
            EXPECT_EQ(FOptions.last(), "");
        }
    }
}

TEST_F(DisplayDialogTest, WithoutSettingsEveryMessageIsADialog)
{
    // TearDown still restores the pointer saved in SetUp, whatever is set here.
    LivePreferences = nullptr;
    EXPECT_TRUE(DisplayDialog(24, DialogMessages[24]));
    EXPECT_EQ(FScript.Count(TDialogKind::Warning), 1);
    EXPECT_TRUE(FStatusBar.isEmpty());
}
