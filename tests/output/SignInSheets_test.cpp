/*
 * Checks the sign in sheets from the choice of classes, fields and number of sheets to the
 * recorded print calls. Choose prepares the answers for the modal dialog and must therefore be
 * called before PrintSignInSheets opens it. The classes offered come from the database or, if none
 * is loaded and the user agrees, from the meeting's own entries. The chosen fields are kept in the
 * preferences, even when the dialog is cancelled.
 */
#include "output/SignInSheets.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseTest.h"
#include "support/RecordingPrintJob.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Ends each form, so counting these lines counts the forms and splitting at them separates the
// forms.
const QString CutLine = QStringLiteral("998:") + QStringLiteral("  -  ").repeated(30);

class SignInSheetsTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        MakeDrivers({QStringLiteral("Ann")});
        Classes().Name.SetValue(1, QStringLiteral("Stock"));
        Classes().Name.SetValue(2, QStringLiteral("Truck"));
        // Two frequencies plus the transponder make the three blanks at columns 35, 43 and 51.
        LivePreferences->NumberFrequencies = 2;
    }

    // Chooses classes Items (by position from 0), fields Fields (by number) and Sheets sheets.
    static void Choose(const QList<int>& Items, const QList<int>& Fields, int Sheets, QStringList* Listed = nullptr)
    {
        // The action runs after Choose has returned, so everything is captured by value. Listed is
        // copied as a pointer only: the caller's list must live until the dialog has closed.
        RunOnModalDialog([=](TCustomDialogForm* Dialog) {
            auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("ItemsList"));
            for (int i = 0; Listed && i < List->count(); ++i)
                *Listed << List->item(i)->text();
            for (int Item : Items)
                List->item(Item)->setSelected(true);
            // Fields are numbered from 1 but list rows from 0; field 17 is row 16.
            for (int Number : Fields)
                Dialog->findChild<QListWidget*>(QStringLiteral("FieldsList"))->item(Number - 1)->setSelected(true);
            Dialog->findChild<QLineEdit*>(QStringLiteral("NumberEdit"))->setText(QString::number(Sheets));
            Dialog->OKButton->click();
        });
    }
};

TEST_F(SignInSheetsTest, ThreeSheetsAreThreeIdenticalForms)
{
    LivePreferences->SignInSheetsFooter = QStringLiteral("Sign before you race");
    Choose({0, 1}, {1, 5, 16, 17}, 3);
    TRecordedCalls Recorded;
    PrintSignInSheets();
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), QStringLiteral("Sign In Sheets"));
    const QStringList Lines = RecordedPrintLines(Recorded);
    EXPECT_EQ(Lines.count(CutLine), 3) << Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Lines.filter(QStringLiteral("10:Class ")).size(), 3);
    EXPECT_EQ(Lines.filter(QStringLiteral("10:Stock 35:_______ 43:_______ 51:_______")).size(), 3);
    EXPECT_EQ(Lines.filter(QStringLiteral("10:Driver Name 35:")).size(), 3);
    EXPECT_EQ(Lines.filter(QStringLiteral("998:Sign before you race")).size(), 3);
    EXPECT_TRUE(Lines.filter(QStringLiteral("Phonetic")).isEmpty());
    // The three forms print the same items.
    const QStringList Items = Lines.join(QLatin1Char('\n')).split(CutLine);
    // Three cut lines give four pieces, the last being whatever follows the third form.
    ASSERT_EQ(Items.size(), 4);
    EXPECT_EQ(Items[1], Items[2]);
    // The second piece begins with the line break left by the cut line before it, which the first
    // has not, so these two are compared trimmed.
    EXPECT_EQ(Items[0].trimmed(), Items[1].trimmed());
    int Hints = 0;
    for (const QStringList& Call : Recorded.Arguments(QStringLiteral("Print")))
        Hints += Call[0] == QStringLiteral("1001");
    // One such call per form, so three sheets give three.
    EXPECT_EQ(Hints, 3);
    EXPECT_TRUE(LivePreferences->SignInSheetsReportFields.GetValue(17));
}

TEST_F(SignInSheetsTest, WithoutFrequenciesOnlyTheTransponderColumnIsLeft)
{
    // Without frequencies the transponder column moves up to column 35 and is the only one left.
    LivePreferences->NumberFrequencies = 0;
    Choose({1}, {}, 1);
    TRecordedCalls Recorded;
    PrintSignInSheets();
    const QStringList Lines = RecordedPrintLines(Recorded);
    EXPECT_TRUE(Lines.contains(QStringLiteral("10:Class 35:MyLaps#")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("10:Truck 35:_______")));
    EXPECT_TRUE(Lines.filter(QStringLiteral("Stock")).isEmpty());
}

TEST_F(SignInSheetsTest, AMeetingWithoutADatabaseOffersItsOwnClasses)
{
    DatabaseLoaded = false;
    MeetingDataLoaded = true;
    // Buggy has two groups but is offered once, so Touring stands at position 1 of the list.
    RaceRow(1, QStringLiteral("Buggy"), u'A', 3, 1);
    RaceRow(2, QStringLiteral("Buggy"), u'B', 3, 1);
    RaceRow(3, QStringLiteral("Touring"), u'A', 3, 1);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Race classes for Sign In Sheets are obtained from the Database, which is "
                                                         "not loaded - use race classes from entries?"));
    QStringList Listed;
    Choose({1}, {}, 1, &Listed);
    TRecordedCalls Recorded;
    PrintSignInSheets();
    EXPECT_EQ(Listed, QStringList({"Buggy", "Touring"}));
    EXPECT_TRUE(RecordedPrintLines(Recorded).contains(QStringLiteral("10:Touring 35:_______ 43:_______ 51:_______")));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SignInSheetsTest, NoClassesOrAnsweredNoPrintsNothing)
{
    DatabaseLoaded = false;
    MeetingDataLoaded = false;
    {
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Yes(),
                       QStringLiteral("No database is loaded. No entries have been setup. There are no classes for which to print Sign In Sheets"));
        TRecordedCalls Recorded;
        PrintSignInSheets();
        EXPECT_EQ(Dialogs.Texts().size(), 1);
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
        // Not a single print routine may be called, which is stricter than finding no job created.
        EXPECT_TRUE(Recorded.Routines().isEmpty());
    }
    // Now there are entries to fall back on, so the user is asked, and the No ends it.
    MeetingDataLoaded = true;
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::No());
    TRecordedCalls Recorded;
    PrintSignInSheets();
    EXPECT_TRUE(Recorded.Routines().isEmpty());
}

TEST_F(SignInSheetsTest, ACancelledChoicePrintsNothingButKeepsTheFields)
{
    LivePreferences->SignInSheetsReportFields.SetValue(3, true);
    RunOnModalDialog([](TCustomDialogForm* Dialog) { Dialog->CancelButton->click(); });
    TRecordedCalls Recorded;
    PrintSignInSheets();
    EXPECT_TRUE(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).isEmpty());
    TPreferences Saved;
    // Read from disk into a fresh object: the live preferences hold field 3 anyway and would not
    // show that it was saved.
    Saved.LoadFromDisk(CurrentPreferenceNumber, false);
    EXPECT_TRUE(Saved.SignInSheetsReportFields.GetValue(3));
}

}  // namespace
