/*
 * Checks the question asked after a data file fails to load: whether to load a backup copy
 * instead. Each test scripts a yes or no, calls the offer with a kind letter, and looks at three
 * things: the returned flag, the restores requested and the selected database. The restore routine
 * is replaced by a recorder, so no file is read or written. Live preferences are swapped for a
 * private set during each test, because a refusal can change the selected database.
 */
#include "kit/tvDialogs.h"
#include "model/Preferences.h"
#include "model/BackupOffer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BackupOfferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOldLive = LivePreferences;
        Live = std::make_unique<TPreferences>();
        // Not zero, so that a deselection, which sets it to 0, can be told from no change.
        Live->SelectedDataBase = 4;
        LivePreferences = Live.get();
    }
    void TearDown() override
    {
        // A dialog that did not match its script is recorded rather than thrown, so it is turned
        // into a test failure here.
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'\n').toStdString();
        // The old pointer goes back before the fixture's own preferences are destroyed, so the
        // global does not point at freed memory.
        LivePreferences = FOldLive;
    }

    TScriptedDialogs Dialogs;
    std::unique_ptr<TPreferences> Live;
    QStringList Restored;
    // Declared after the list it writes to. Members are destroyed in reverse order, so the real
    // routine is back in place before the list is gone.
    const TScopedSeam<TRollBackDataRoutine> RestoreRecorder{RollBackDataRoutine, [this](QChar Kind, uint16_t Number) {
        Restored << QStringLiteral("%1 %2").arg(Kind).arg(Number);
        return Kind != QLatin1Char('B');  // no copy of the database to restore
    }};

private:
    TPreferences* FOldLive = nullptr;
};

} // namespace

TEST_F(BackupOfferTest, YesRestoresACopyOfTheFileTheCaptionNames)
{
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Loading Entries: an error occurred loading data from disk\r\n"
                                                        "Load data from a backup copy?"));
    EXPECT_TRUE(OfferBackupAfterLoadError(QChar(LOAD_ERROR_ENTRIES)));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Loading Preferences: "));
    EXPECT_TRUE(OfferBackupAfterLoadError(QChar(LOAD_ERROR_PREFERENCES), 2));
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Loading Database: "));
    // The answer is yes, but the recorder reports no copy for kind B, and the offer passes that
    // failure on as false.
    EXPECT_FALSE(OfferBackupAfterLoadError(QChar(LOAD_ERROR_DATABASE)));
    // Each entry is the kind letter and number handed to the restore routine; the number is 0
    // where the caller gave none.
    EXPECT_EQ(Restored, QStringList({QStringLiteral("E 0"), QStringLiteral("G 2"), QStringLiteral("B 0")}));
    // A failed restore does not deselect the database; that takes a no, as the next test shows.
    EXPECT_EQ(Live->SelectedDataBase, 4);
    ASSERT_EQ(Dialogs.Requests().size(), 3);
    EXPECT_EQ(Dialogs.Requests()[0].Caption, QStringLiteral("Race Entries"));
    EXPECT_EQ(Dialogs.Requests()[1].Caption, QStringLiteral("Preferences #2"));
    EXPECT_EQ(Dialogs.Requests()[2].Caption, QStringLiteral("Database"));
}

TEST_F(BackupOfferTest, NoDeselectsOnlyTheDatabase)
{
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Loading Preferences: "));
    EXPECT_FALSE(OfferBackupAfterLoadError(QChar(LOAD_ERROR_PREFERENCES), 1));
    EXPECT_EQ(Live->SelectedDataBase, 4);
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Loading Database: "));
    OfferBackupAfterLoadError(QChar(LOAD_ERROR_DATABASE));
    EXPECT_EQ(Live->SelectedDataBase, 0);
    // A refusal must not reach the restore routine, whatever the kind.
    EXPECT_TRUE(Restored.isEmpty());
}

TEST_F(BackupOfferTest, NoAfterAnEntriesErrorChangesNothing)
{
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Loading Entries: an error occurred loading data from disk"));
    EXPECT_FALSE(OfferBackupAfterLoadError(QChar(LOAD_ERROR_ENTRIES)));
    EXPECT_EQ(Live->SelectedDataBase, 4);
    EXPECT_TRUE(Restored.isEmpty());
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QLatin1Char('\n')));
}

TEST_F(BackupOfferTest, AnotherKindAsksWithoutAHeading)
{
    Dialogs.Answer(TDialogAnswer::No());
    OfferBackupAfterLoadError(QLatin1Char('T'));
    // Guards the call to first() below, which needs a list that is not empty.
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests().first().Text,
              QStringLiteral(": an error occurred loading data from disk\r\nLoad data from a backup copy?"));
    EXPECT_EQ(Live->SelectedDataBase, 4);
}
