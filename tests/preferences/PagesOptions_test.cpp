// The option pages of the second group: cars in a race, messages, other classes, practice,
// staggered starts, sorting and transponder colours, as the operator edits them, and the rules
// under them.

#include "PreferencesWindowTest.h"
#include "kit/tvLog.h"

#include "decoder/TransponderTest.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvListBox.h"
#include "kit/tvMessageTable.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "model/EntriesFile.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "preferences/OptionPageRules.h"
#include "preferences/PagesOptions.h"
#include "preferences/PagesPrinting.h"
#include "race/MasterSlave.h"
#include "race/MasterSlaveProtocol.h"
#include "kit/tvIniFile.h"
#include "model/CredentialStore.h"
#include "model/PreferenceFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Shows one page at a time without the Preferences window around it. The pages edit
// LocalPreferences; a test puts its values there or in LivePreferences, makes the page, works its
// controls and reads Local(). Some values are stored only when the page closes, and those tests
// call ClosePage first.
class OptionPagesTest : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        TPreferencesWindowTest::SetUp();
        // Each test works on a new copy of the live preferences, so that an edit on a page can be
        // told from the value in use.
        LocalPreferences = new TPreferences;
        LivePreferences->CopyTo(*LocalPreferences);
        // SaveDirectory is global, so its value is kept for TearDown. During the test the entries
        // file is written into a folder of the test's own.
        FOldSave = SaveDirectory;
        SaveDirectory = Path(QStringLiteral("Meeting"));
        QDir().mkpath(SaveDirectory);
    }

    void TearDown() override
    {
        // A QPointer turns null when its page has been deleted, and deleting null does nothing, so
        // this holds whether or not the page is already gone.
        delete FPage.data();
        // These are globals that outlive the test; without the reset the next one would start with
        // a loaded meeting, an open database or transponders in use.
        MeetingDataLoaded = false;
        DatabaseLoaded = false;
        RaceRunningState = RUNNING_NOTHING;
        TransponderTestState = 0;
        EditingCurrentPreferences = false;
        SaveDirectory = FOldSave;
        TPreferencesWindowTest::TearDown();
    }

    TPreferences& Local() { return *LocalPreferences; }

    // Makes and shows the option page with this id and keeps it for ClosePage and TearDown. FPage
    // holds one page only, so a test closes its page before it makes another.
    template <class TPage>
    TPage& Make(uint8_t PageId)
    {
        auto* Page = MakeShownPage<TPage>(OptionPreferencePages(), PageId);
        FPage = Page;
        return *Page;
    }

    void ClosePage()
    {
        // Lets whatever the closing page has queued run before the test looks at the stored
        // values.
        FPage->close();
        QApplication::processEvents();
    }

    // A loaded meeting of Rows race rows.
    void LoadMeeting(int Rows)
    {
        // Race rows count from 1. The names alone do not make a meeting: the flag set after them
        // does.
        for (int Row = 1; Row <= Rows; ++Row)
            RaceData->Name.SetValue(Row, QStringLiteral("Class %1").arg(Row));
        MeetingDataLoaded = true;
    }

    // Goes by the list's own length, so that a comparison also fails when there is an element too
    // many.
    QStringList ClassList(const TResizeString& List) const
    {
        QStringList Names;
        for (int Index = 1; Index <= List.GetLength(); ++Index)
            Names << List.GetValue(Index);
        return Names;
    }

    QPointer<TPreferencePageForm> FPage;
    QString FOldSave;
};

// ---- Cars in a Race ----

TEST_F(OptionPagesTest, LoweringTheMaximumReportsEachDriverBeyondItAndKeepsTheEntries)
{
    LivePreferences->MaximumCarsInRace = 8;
    LoadMeeting(3);
    // The first index is the race, the second the car. Lowering 8 to 6 concerns cars 7 and 8: two
    // drivers of race 2 are beyond the limit, car 6 of race 1 is still within it, and car 8 of
    // race 3 holds only blanks and counts as empty.
    RaceEntries->Name.SetValue(2, 7, QStringLiteral("Seven"));
    RaceEntries->Name.SetValue(2, 8, QStringLiteral("Eight"));
    RaceEntries->Name.SetValue(1, 6, QStringLiteral("Six stays"));
    RaceEntries->Name.SetValue(3, 8, QStringLiteral("   "));

    auto& Page = Make<TPreferencesRaceSizeForm>(231);
    auto* Edit = qobject_cast<TtvEdit*>(Page.FindControl(QStringLiteral("OverallMaxEdit")));
    ASSERT_NE(Edit, nullptr);
    Edit->setText(QStringLiteral("6"));
    // setText sends no textEdited signal, so the new number is taken when the edit closes, as when
    // the operator leaves it.
    Edit->Close();

    EXPECT_EQ(Local().MaximumCarsInRace, 6);
    const QStringList Texts = Dialogs.Texts();
    // One message for each driver beyond the limit, car 7 before car 8.
    ASSERT_EQ(Texts.size(), 2);
    EXPECT_EQ(Texts.at(0), DialogMessages[80] + QStringLiteral("Driver:Seven"));
    EXPECT_EQ(Texts.at(1), DialogMessages[80] + QStringLiteral("Driver:Eight"));
    // The report only names the drivers; their entries have to stay in the meeting.
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 7), QStringLiteral("Seven"));
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 8), QStringLiteral("Eight"));
    // The sorting limits follow the new value.
    auto* SortMax = qobject_cast<TtvEdit*>(Page.FindControl(QStringLiteral("SortMaxEdit")));
    SortMax->setText(QStringLiteral("9"));
    SortMax->Close();
    // 9 is beyond the new maximum and becomes 6. Had the limit been fixed when the page was built,
    // it would have become 8.
    EXPECT_EQ(Local().SortMaximumCars, 6);
}

TEST_F(OptionPagesTest, LoweringTheMaximumWithoutAMeetingReportsNothing)
{
    LivePreferences->MaximumCarsInRace = 8;
    RaceEntries->Name.SetValue(2, 7, QStringLiteral("Seven"));
    // The arguments are the new and the old maximum, and the result is the number of drivers
    // between them. Car 7 is in that range; it is the missing meeting that gives 0.
    EXPECT_EQ(ReportDriversBeyondLimit(6, 8), 0);
    LoadMeeting(2);
    // With equal limits no car lies above the new one and up to the old one.
    EXPECT_EQ(ReportDriversBeyondLimit(8, 8), 0);
    // The same call as the first, now with a meeting loaded, finds the driver of car 7.
    EXPECT_EQ(ReportDriversBeyondLimit(6, 8), 1);
}

// ---- Messages ----

TEST_F(OptionPagesTest, MessagesAreSortedAndStoredByTheirNumber)
{
    // The list is ordered by text, so an entry's place says nothing about its message number, and
    // each item carries that number with it.
    const QList<TMessageItem> Items = SortedDialogMessageItems();
    ASSERT_EQ(Items.size(), 82);
    // Neighbours are compared without regard to case, and equal texts are allowed.
    for (int Index = 1; Index < Items.size(); ++Index)
        EXPECT_LE(QString::compare(Items.at(Index - 1).Text, Items.at(Index).Text, Qt::CaseInsensitive), 0);

    Local().DialogDisplays.SetValue(21, true);
    auto& Page = Make<TPreferencesDisplayMessagesForm>(120);
    // ItemNumbers gives the message number for each row of the list. indexOf turns message 21 into
    // its row, or gives -1 when it is missing, which the next check catches.
    const int Position = int(Page.ItemNumbers.indexOf(21));
    ASSERT_GE(Position, 0);
    EXPECT_EQ(Page.MessagesCheckListBox->item(Position)->text(), DialogMessages[21]);
    EXPECT_TRUE(Page.MessagesCheckListBox->Checked(Position));
    Page.MessagesCheckListBox->SetChecked(Position, false);
    ClosePage();
    EXPECT_FALSE(LocalPreferences->DialogDisplays.GetValue(21));
    // Message 20 was not touched and stays on. Storing by row instead of by number would have
    // switched off some other message.
    EXPECT_TRUE(LocalPreferences->DialogDisplays.GetValue(20));
    EXPECT_TRUE(PreferencesPageChanged);
}

TEST_F(OptionPagesTest, TheEntryChangingNoteShowsOnlyForDoNothing)
{
    Local().MessagesOptionEntryChanging = u'A';
    auto& Page = Make<TPreferencesDisplayMessagesForm>(120);
    EXPECT_FALSE(Page.NoteLabel->isVisible());
    auto* Combo = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("EntryChangingComboBox")));
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends the signal itself. The third entry stands for L.
    Combo->setCurrentIndex(2);
    emit Combo->activated(2);
    EXPECT_EQ(Local().MessagesOptionEntryChanging, u'L');
    EXPECT_TRUE(Page.NoteLabel->isVisible());
}

// ---- "Other" Classes ----

TEST_F(OptionPagesTest, AddAppendsEachDatabaseClassOnceComparingExactly)
{
    // The Add button needs an open database and a selected one; without them it stops with an
    // error, as the test of the guard shows.
    DatabaseLoaded = true;
    LivePreferences->SelectedDataBase = 1;
    DriverDatabase->RaceClass.Name.SetValue(1, QStringLiteral("Buggy"));
    DriverDatabase->RaceClass.Name.SetValue(2, QStringLiteral("Truck"));
    Local().DPSInitAltClasses.SetValue(1, QStringLiteral("buggy"));

    auto& Page = Make<TPreferencesOtherClassesForm>(3);
    // The first click appends Buggy and Truck, since "buggy" differs in case and does not count as
    // the same class. The second finds both and adds nothing.
    Page.AddButton->click();
    Page.AddButton->click();
    EXPECT_EQ(ClassList(Local().DPSInitAltClasses), (QStringList{"buggy", "Buggy", "Truck"}));
    // The three classes and the line for the next one.
    EXPECT_EQ(Page.DPSSpecClsStringGrid->RowCount(), 4);
    EXPECT_EQ(Page.DPSSpecClsStringGrid->Cells(1, 2), QStringLiteral("Truck"));
    // The message comes after each click, even when nothing was added.
    EXPECT_EQ(Dialogs.Texts(), (QStringList{DialogMessages[20], DialogMessages[20]}));
}

TEST_F(OptionPagesTest, UpdateComparesTrimmedAndOverrideReplacesWhole)
{
    LoadMeeting(1);
    // Trimmed, " A" equals "A". Update therefore adds only B, and it leaves the meeting's own
    // spelling with its blank as it is.
    OtherClassNames->SetValue(1, QStringLiteral(" A"));
    Local().DPSInitAltClasses.SetValue(1, QStringLiteral("A"));
    Local().DPSInitAltClasses.SetValue(2, QStringLiteral("B"));
    auto& Page = Make<TPreferencesOtherClassesForm>(3);

    Page.UpdateButton->click();
    EXPECT_EQ(ClassList(*OtherClassNames), (QStringList{" A", "B"}));
    ASSERT_TRUE(QFile::exists(EntriesFileName(SaveDirectory)));
    // Removed so that the file found after Override can only have been written by Override.
    QFile::remove(EntriesFileName(SaveDirectory));

    // A third name, longer than the preference list reaches. Writing over elements 1 and 2 alone
    // would leave it behind, so it shows that the list is replaced as a whole.
    OtherClassNames->SetValue(3, QStringLiteral("Old"));
    Page.OverrideButton->click();
    EXPECT_EQ(ClassList(*OtherClassNames), (QStringList{"A", "B"}));
    EXPECT_TRUE(QFile::exists(EntriesFileName(SaveDirectory)));
    EXPECT_EQ(Dialogs.Texts(), (QStringList{DialogMessages[21], DialogMessages[21]}));
}

// Neither a meeting nor a database is loaded. Each of the three buttons then gives one error and
// changes nothing: not the meeting's classes, not the preference list, and no file is written.
TEST_F(OptionPagesTest, TheClassButtonsStopAtTheGuard)
{
    OtherClassNames->SetValue(1, QStringLiteral("Kept"));
    Local().DPSInitAltClasses.SetValue(1, QStringLiteral("A"));
    auto& Page = Make<TPreferencesOtherClassesForm>(3);
    Page.AddButton->click();
    Page.UpdateButton->click();
    Page.OverrideButton->click();
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 3);
    EXPECT_EQ(ClassList(*OtherClassNames), QStringList{"Kept"});
    EXPECT_EQ(ClassList(Local().DPSInitAltClasses), QStringList{"A"});
    EXPECT_FALSE(QFile::exists(EntriesFileName(SaveDirectory)));
}

TEST_F(OptionPagesTest, DeletingAClassLineRemovesItsElement)
{
    Local().DPSInitAltClasses.SetValue(1, QStringLiteral("A"));
    Local().DPSInitAltClasses.SetValue(2, QStringLiteral("B"));
    auto& Page = Make<TPreferencesOtherClassesForm>(3);
    // Row 0 is element 1. B moves up into it, and the grid shows it in column 1, as column 0 holds
    // the number.
    Page.DPSSpecClsStringGridDeleteLine(0);
    EXPECT_EQ(ClassList(Local().DPSInitAltClasses), QStringList{"B"});
    EXPECT_EQ(Page.DPSSpecClsStringGrid->Cells(1, 0), QStringLiteral("B"));
    EXPECT_TRUE(Page.GetFormHasChanged());
}

TEST_F(OptionPagesTest, AClassCellEditsItsElementAndTheLastRowGrows)
{
    Local().DPSInitAltClasses.SetValue(1, QStringLiteral("A"));
    auto& Page = Make<TPreferencesOtherClassesForm>(3);
    TtvStringGrid* Grid = Page.DPSSpecClsStringGrid;
    EXPECT_EQ(Grid->Rows(0), QStringList({"1", "A"}));
    // The class and the line for the next one; a click on that line gives the one after.
    ASSERT_EQ(Grid->RowCount(), 2);
    // CellRect is in the grid's coordinates but the click goes to its viewport, so the point has
    // to be converted. Column 1 of row 1 is the open line for element 2.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, 1).center()));
    ASSERT_TRUE(Page.ClassEdit->isVisible());
    EXPECT_EQ(Grid->RowCount(), 3);
    Page.ClassEdit->selectAll();
    QTest::keyClicks(Page.ClassEdit, QStringLiteral("Masters"));
    QTest::keyClick(Page.ClassEdit, Qt::Key_Return);
    Page.ClassEdit->Close();
    EXPECT_EQ(ClassList(Local().DPSInitAltClasses), (QStringList{"A", "Masters"}));
}

// ---- Practice ----

TEST_F(OptionPagesTest, ThePracticePasswordIsStoredAsAHashAndNeverShown)
{
    auto& Page = Make<TPreferencesPracticeForm>(236);
    EXPECT_EQ(Page.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Page.PasswordEdit->text().isEmpty());
    Page.PasswordEdit->setText(QStringLiteral("abc"));
    // setText sends no textEdited, so the signal is sent by hand to tell the page that the
    // operator has typed a password.
    emit Page.PasswordEdit->textEdited(QStringLiteral("abc"));
    ClosePage();
    // Kept as a copy, to show later that a second visit to the page leaves it as it was.
    const QString Stored = LocalPreferences->ExitPracticePassword;
    EXPECT_FALSE(Stored.isEmpty());
    EXPECT_FALSE(Stored.contains(QStringLiteral("abc")));
    // The stored text cannot be compared with the password directly; the check takes the typed
    // text and tests it against what is stored.
    EXPECT_TRUE(LocalPreferences->CheckExitPracticePassword(QStringLiteral("abc")));

    // Shown again: the mask; left as it is, the password stays.
    auto& Again = Make<TPreferencesPracticeForm>(236);
    // The mask has eight characters although the password has three, so it gives away no length.
    // Taking the mask for a new password on closing would change the stored text.
    EXPECT_EQ(Again.PasswordEdit->text(), QStringLiteral("********"));
    ClosePage();
    EXPECT_EQ(LocalPreferences->ExitPracticePassword, Stored);

    // Emptied: no password.
    auto& Third = Make<TPreferencesPracticeForm>(236);
    Third.PasswordEdit->clear();
    ClosePage();
    EXPECT_TRUE(LocalPreferences->ExitPracticePassword.isEmpty());

    // The log is closed and flushed before the file is read, so that lines still waiting to be
    // written are searched too. It is started again on the same file afterwards.
    LoggingClose(QStringLiteral("check"));
    LogFlush();
    EXPECT_FALSE(ReadFileBytes(Path(QStringLiteral("trace.log"))).contains("abc"));
    LoggingInitialise(Path(QStringLiteral("trace.log")));
}

// ---- Display during race, staggered starts, start ----

TEST_F(OptionPagesTest, TheSpeedTrapFollowsTheDistanceInput)
{
    // The letter decides unit and decimals together: E gives inches with one decimal, M gives
    // metres with two.
    struct TCase {
        QChar Input;
        const char* Unit;
        int Decimals;
    };
    for (const TCase& Case : {TCase{u'E', "inches", 1}, TCase{u'M', "metres", 2}}) {
        EXPECT_EQ(SpeedTrapUnit(Case.Input), QString::fromLatin1(Case.Unit));
        EXPECT_EQ(SpeedTrapDecimals(Case.Input), Case.Decimals);
    }
    Local().DistanceInput = u'E';
    // With E the edit rounds to one decimal, so 12.34 appears as 12.3.
    Local().SpeedTrapDistance = 12.34;
    auto& Page = Make<TPreferencesRaceDisplayForm>(77);
    EXPECT_EQ(qobject_cast<QLabel*>(Page.FindControl(QStringLiteral("SpeedTrapUnitLabel")))->text(), QStringLiteral("inches"));
    EXPECT_EQ(qobject_cast<TtvEdit*>(Page.FindControl(QStringLiteral("SpeedTrapDistanceEdit")))->text(), QStringLiteral("12.3"));
}

TEST_F(OptionPagesTest, TheStaggeredExplanationJoinsItsPieces)
{
    // The double blank before "who" and the blank at the end come from the joined pieces. The
    // comparison is exact, so a change to the blanks of one piece fails here.
    EXPECT_EQ(StaggeredExplanation(u'L', 3, u'D'),
              QStringLiteral("The above settings will disqualify (cannot continue in race) any driver  who has not started "
                             "when the leading driver has registered 3 laps "));
    EXPECT_EQ(StaggeredExplanation(u'T', 20, u'S'),
              QStringLiteral("The above settings will force start any driver's \"clock\"  who has not started 20 seconds "
                             "after the first driver has started "));
    Local().StaggeredMaxRelStartMethod = u'L';
    Local().StaggeredMaxRelStartNo = 3;
    Local().StaggeredMaxRelStartEffect = u'D';
    auto& Page = Make<TPreferencesRaceSettingsStaggeredForm>(205);
    EXPECT_EQ(Page.ExplanationLabel->text(), StaggeredExplanation(u'L', 3, u'D'));
    auto* Effect = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("EffectComboBox")));
    // The first entry stands for S. The text has to be built again from all three stored values,
    // with L and 3 unchanged.
    Effect->setCurrentIndex(0);
    emit Effect->activated(0);
    EXPECT_EQ(Page.ExplanationLabel->text(), StaggeredExplanation(u'L', 3, u'S'));
}

TEST_F(OptionPagesTest, TheStaggeredExplanationFollowsTheNumberAsItIsTyped)
{
    Local().StaggeredMaxRelStartMethod = u'L';
    Local().StaggeredMaxRelStartNo = 3;
    Local().StaggeredMaxRelStartEffect = u'D';
    auto& Page = Make<TPreferencesRaceSettingsStaggeredForm>(205);
    auto* Number = qobject_cast<TtvEdit*>(Page.FindControl(QStringLiteral("NumberEdit")));
    ASSERT_NE(Number, nullptr);
    Number->setFocus();
    Number->selectAll();
    // Each key is an edit of its own: the first stores 1, the second 12.
    QTest::keyClicks(Number, QStringLiteral("12"));
    // Still in the edit: the typed number is stored and explained at once.
    EXPECT_EQ(Local().StaggeredMaxRelStartNo, 12);
    EXPECT_EQ(Page.ExplanationLabel->text(), StaggeredExplanation(u'L', 12, u'D'));
    // "1" is kept; the empty edit, which leaving would correct, is not stored meanwhile.
    QTest::keyClick(Number, Qt::Key_Backspace);
    EXPECT_EQ(Local().StaggeredMaxRelStartNo, 1);
    QTest::keyClick(Number, Qt::Key_Backspace);
    // The edit is empty now, but the last number typed stays stored, and the explanation keeps
    // showing it.
    EXPECT_EQ(Local().StaggeredMaxRelStartNo, 1);
    EXPECT_EQ(Page.ExplanationLabel->text(), StaggeredExplanation(u'L', 1, u'D'));
    QTest::keyClicks(Number, QStringLiteral("5"));
    EXPECT_EQ(Local().StaggeredMaxRelStartNo, 5);
    EXPECT_EQ(Page.ExplanationLabel->text(), StaggeredExplanation(u'L', 5, u'D'));
    // Return ends the edit. The number was already stored with the last key, so it must come out
    // unchanged.
    QTest::keyClick(Number, Qt::Key_Return);
    EXPECT_EQ(Local().StaggeredMaxRelStartNo, 5);
    EXPECT_TRUE(Page.GetFormHasChanged());
}

TEST_F(OptionPagesTest, TheStartPageEnablesThePortByTheMasterSlaveChoice)
{
    Local().OptionsMasterSlave = true;
    // The option counts from 1 and the list from 0: option 1 is the first entry, with the link off
    // and no port to enter, and index 2 below gives option 3.
    Local().MasterSlaveOption = 1;
    auto& Page = Make<TPreferencesRaceSettingsStartForm>(226);
    auto* Port = qobject_cast<QLabel*>(Page.FindControl(QStringLiteral("PortLabel")));
    auto* PortEdit = Page.FindControl(QStringLiteral("PortEdit"));
    EXPECT_EQ(Port->text(), QStringLiteral("UDP port to be used"));
    EXPECT_FALSE(PortEdit->isEnabled());
    auto* Combo = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("MasterSlaveComboBox")));
    Combo->setCurrentIndex(2);
    emit Combo->activated(2);
    EXPECT_EQ(Local().MasterSlaveOption, 3);
    EXPECT_EQ(Port->text(), QStringLiteral("UDP port to be used for receiving from \"Master\""));
    EXPECT_TRUE(PortEdit->isEnabled());
    EXPECT_TRUE(Page.GetFormHasChanged());
    // Option 2 is the sending side, option 3 the receiving one, and the caption says which way the
    // port is used.
    EXPECT_EQ(MasterSlavePortCaption(2), QStringLiteral("UDP port to be used for sending data to \"Slave\""));
}

// The link key through its controls: shown masked, generated or typed, and kept in the
// credential store only when the window's edits are kept.
TEST_F(OptionPagesTest, TheLinkKeyIsEnteredOrGeneratedMaskedAndStoredWhenTheEditsAreKept)
{
    const QString Stored = QStringLiteral("stored-key-0123456789");
    // Stored before the page is made, because the page fills the edit from the store when it is
    // built.
    StoreMasterSlaveKey(Stored);
    Local().OptionsMasterSlave = true;
    Local().MasterSlaveOption = 1;
    auto& Page = Make<TPreferencesRaceSettingsStartForm>(226);
    ASSERT_NE(Page.LinkKeyEdit, nullptr);
    EXPECT_EQ(Page.LinkKeyEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Page.LinkKeyEdit->text(), Stored);
    EXPECT_FALSE(Page.LinkKeyGroup->isEnabled()) << "the link is off";
    auto* Combo = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("MasterSlaveComboBox")));
    Combo->setCurrentIndex(1);
    emit Combo->activated(1);
    ASSERT_TRUE(Page.LinkKeyGroup->isEnabled());

    // The click is aimed at the box at the left end. A check box reacts only over its box and
    // text, and the middle of a wide one can lie beyond both.
    QTest::mouseClick(Page.ShowKeyCheckBox, Qt::LeftButton, {}, QPoint(4, Page.ShowKeyCheckBox->height() / 2));
    EXPECT_EQ(Page.LinkKeyEdit->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(Page.ShowKeyCheckBox, Qt::LeftButton, {}, QPoint(4, Page.ShowKeyCheckBox->height() / 2));
    EXPECT_EQ(Page.LinkKeyEdit->echoMode(), QLineEdit::Password);

    QTest::mouseClick(Page.GenerateKeyButton, Qt::LeftButton);
    const QString Generated = Page.LinkKeyEdit->text();
    EXPECT_NE(Generated, Stored);
    // MasterSlaveKeyProblem gives the reason why a key is refused; an empty text means that the
    // key will do.
    EXPECT_TRUE(MasterSlaveKeyProblem(Generated).isEmpty());
    EXPECT_TRUE(Page.GetFormHasChanged());
    ClosePage();
    EXPECT_EQ(StoredMasterSlaveKey(), Stored) << "nothing is stored before the edits are kept";
    // Closing the page makes the new key a pending one. ShownMasterSlaveKey gives the pending key,
    // StoredMasterSlaveKey still the one in the credential store.
    EXPECT_EQ(ShownMasterSlaveKey(), Generated);
    // Forgets the pending key, as when the edits are not kept; the page made next starts from the
    // stored key again.
    DropPendingMasterSlaveKey();
    EXPECT_EQ(StoredMasterSlaveKey(), Stored);

    // A typed key that is too short is refused and the one in use stays.
    auto& Typed = Make<TPreferencesRaceSettingsStartForm>(226);
    Typed.LinkKeyEdit->selectAll();
    QTest::keyClicks(Typed.LinkKeyEdit, QStringLiteral("short"));
    ClosePage();
    // The five characters are refused as the page closes, with one error. Nothing becomes pending,
    // so the stored key is still the one shown.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(ShownMasterSlaveKey(), Stored);

    // A typed key of good length, kept.
    const QString Own = QStringLiteral("our club's own link key");
    auto& Again = Make<TPreferencesRaceSettingsStartForm>(226);
    Again.LinkKeyEdit->selectAll();
    QTest::keyClicks(Again.LinkKeyEdit, Own);
    ClosePage();
    // The commit is the step that writes the pending key into the credential store; closing the
    // page alone does not.
    CommitPendingMasterSlaveKey();
    EXPECT_EQ(StoredMasterSlaveKey(), Own);

    LoggingClose(QStringLiteral("check"));
    LogFlush();
    const QByteArray Log = ReadFileBytes(Path(QStringLiteral("trace.log")));
    // Each key used on the pages is looked for in the log, the dropped one too, because a key that
    // was never kept must not be written there either.
    for (const QString& Key : {Stored, Generated, Own})
        EXPECT_FALSE(Log.contains(Key.toUtf8())) << qPrintable(Key);
    LoggingInitialise(Path(QStringLiteral("trace.log")));
}

TEST_F(OptionPagesTest, TheLinkKeyTypedInTheWindowIsStoredByOkAndForgottenByCancel)
{
    // The seam keeps only a pointer to this table, so Pages is declared first and outlives it.
    const TPrefPageTable Pages = OptionPreferencePages();
    const TScopedSeam<const TPrefPageTable*> Table(PreferencePageTable, &Pages);
    // A slave on a port of its own, so that the link applied by OK starts on loopback only.
    LivePreferences->OptionsMasterSlave = true;
    LivePreferences->MasterSlaveOption = MASTER_SLAVE_SLAVE;
    {
        // Binding to port 0 lets the system pick a free port. Probe is destroyed at the end of the
        // block, which frees the port again for the link that OK starts.
        QUdpSocket Probe;
        ASSERT_TRUE(Probe.bind(QHostAddress::LocalHost, 0));
        LivePreferences->MasterSlavePort = Probe.localPort();
    }
    // The data area is a global path. It points to the test's folder while the link reads its
    // settings there and is set back at the end.
    const QString OldDataArea = VersionDataArea;
    VersionDataArea = Path(QStringLiteral("data"));
    QDir().mkpath(VersionDataArea);
    // The peer address is written to the file before the window opens, so that the link finds the
    // loopback address when OK starts it.
    TIniFile Settings(JoinPath(VersionDataArea, SettingsIniName), TFileKind::SettingsIni);
    Settings.WriteString(MasterSlaveSection, PeerAddressKey, QStringLiteral("127.0.0.1"));
    Settings.UpdateFile();
    // Gives back the function that RunWindow will call: type the key, then press OK or Cancel. Key
    // and Keep are captured by value, since that function runs after TypeKey has returned and
    // references to its arguments would no longer be valid.
    const auto TypeKey = [](const QString& Key, bool Keep) {
        return [Key, Keep](TPreferencesForm& Form) {
            auto* Page = qobject_cast<TPreferencesRaceSettingsStartForm*>(Form.CurrentPreferencesTabForm());
            ASSERT_NE(Page, nullptr);
            Page->LinkKeyEdit->selectAll();
            QTest::keyClicks(Page->LinkKeyEdit, Key);
            QTest::mouseClick(Keep ? Form.OkButton : Form.CancelButton, Qt::LeftButton);
        };
    };
    const QString Dropped = QStringLiteral("typed-then-cancelled-key");
    // Cancel on a changed page asks whether to discard the changes. The answer is put ready before
    // the window runs, since the question comes up inside it.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes"));
    ASSERT_TRUE(RunWindow(QStringLiteral("Start"), TypeKey(Dropped, false)));
    EXPECT_TRUE(StoredMasterSlaveKey().isEmpty());
    // Cancel leaves no pending key either; otherwise the next visit to the page would show the
    // cancelled one.
    EXPECT_TRUE(ShownMasterSlaveKey().isEmpty());

    const QString Kept = QStringLiteral("typed-then-kept-key-0042");
    ASSERT_TRUE(RunWindow(QStringLiteral("Start"), TypeKey(Kept, true)));
    EXPECT_EQ(StoredMasterSlaveKey(), Kept);
    // Read a second time straight from the credential set, to show under which field the key is
    // kept. The preference files are searched next, as the key belongs in the store and not in
    // them.
    EXPECT_EQ(ReadCredential(InstallationCredentialSet, MasterSlaveKeyField), Kept);
    for (const QString& File : QDir(PreferenceFilesFolder).entryList(QDir::Files))
        EXPECT_FALSE(ReadFileBytes(QDir(PreferenceFilesFolder).filePath(File)).contains(Kept.toUtf8())) << qPrintable(File);
    EXPECT_TRUE(MasterSlaveLinked()) << "the link started with the key";
    // The link started by OK does not end with the window. It is stopped here, before the data
    // area changes back.
    ShutdownMasterSlave(*LivePreferences);
    VersionDataArea = OldDataArea;
}

// ---- Sorting ----

void AddSort(TPreferences& Prefs, int Sort, int Round, QChar Method, bool Groups, bool Random, bool Dirt, int Excluded)
{
    // One sort is spread over several tables that share the index Sort. Whatever moves or deletes
    // a sort has to treat them all alike.
    Prefs.SortHeatsBeforeRoundNumbers.SetValue(Sort, Round);
    Prefs.RegradedRoundSortMethod.SetValue(Sort, Method);
    Prefs.RegradedSortInGroups.SetValue(Sort, Groups);
    Prefs.RegradedUseRandom.SetValue(Sort, Random);
    Prefs.ReplaceUsingDirtTrackMethod.SetValue(Sort, Dirt);
    // This table has a second index, the round; a 1 marks that round as excluded from this sort.
    Prefs.SortHeatsExcludedRounds.SetValue(Sort, Excluded, 1);
}

TEST_F(OptionPagesTest, CreateNewSortAppendsASortBeforeRoundTwo)
{
    NumberOfHeatRounds = 4;
    AddSort(Local(), 1, 3, u'B', false, false, false, 1);
    AddSort(Local(), 2, 4, u'F', true, false, false, 2);
    auto& Page = Make<TPreferencesSortingHeatsForm>(100);
    ASSERT_EQ(Page.SortListComboBox->count(), 3);
    EXPECT_EQ(Page.SortListComboBox->itemText(1), QStringLiteral("Sort number: 2"));
    EXPECT_EQ(Page.SortListComboBox->itemText(2), QStringLiteral("Create new sort"));
    // Index 2 is the last entry, "Create new sort", after the two existing sorts. Choosing it
    // makes sort 3 and turns that entry into "Sort number: 3".
    Page.SortListChange(2);
    EXPECT_EQ(RegradeSortCount(Local()), 3);
    EXPECT_EQ(Local().SortHeatsBeforeRoundNumbers.GetValue(3), 2);
    // The new sort becomes the current one, so the controls of the page now edit it.
    EXPECT_EQ(CurrentRegradeSort, 3);
    EXPECT_EQ(Page.SortListComboBox->itemText(2), QStringLiteral("Sort number: 3"));
    EXPECT_TRUE(Page.SortGroup->isVisibleTo(&Page));
    // The round list starts with round 2, since there is nothing to sort by before round 1; index
    // 0 is therefore round 2.
    EXPECT_EQ(Page.RoundComboBox->currentIndex(), 0);
    // The excluded rounds of sort 1 were kept when the list changed.
    EXPECT_EQ(Local().SortHeatsExcludedRounds.GetValue(1, 1), 1);
}

TEST_F(OptionPagesTest, DeletingSortOneMovesTheLaterSortsWithAllTheirSettings)
{
    NumberOfHeatRounds = 4;
    AddSort(Local(), 1, 2, u'B', false, false, false, 1);
    AddSort(Local(), 2, 3, u'F', true, false, true, 2);
    AddSort(Local(), 3, 4, u'B', false, true, false, 3);
    auto& Page = Make<TPreferencesSortingHeatsForm>(100);
    // Deletes the sort shown, which is sort 1 when the page opens. Sorts 2 and 3 become 1 and 2.
    Page.DeleteSortClick();
    EXPECT_EQ(RegradeSortCount(Local()), 2);
    EXPECT_EQ(Local().SortHeatsBeforeRoundNumbers.GetValue(1), 3);
    EXPECT_EQ(Local().RegradedRoundSortMethod.GetValue(1), u'F');
    EXPECT_TRUE(Local().RegradedSortInGroups.GetValue(1));
    EXPECT_TRUE(Local().ReplaceUsingDirtTrackMethod.GetValue(1));
    // Old sort 2 excluded round 2 and old sort 1 excluded round 1. Both are checked, because
    // copying only the marks that are set would leave round 1 excluded as well.
    EXPECT_EQ(Local().SortHeatsExcludedRounds.GetValue(1, 2), 1);
    EXPECT_EQ(Local().SortHeatsExcludedRounds.GetValue(1, 1), 0);
    EXPECT_EQ(Local().SortHeatsBeforeRoundNumbers.GetValue(2), 4);
    EXPECT_TRUE(Local().RegradedUseRandom.GetValue(2));
    EXPECT_EQ(Local().SortHeatsExcludedRounds.GetValue(2, 3), 1);
    // The two sorts left and "Create new sort".
    EXPECT_EQ(Page.SortListComboBox->count(), 3);
}

TEST_F(OptionPagesTest, WithoutSortsTheNoSortsLabelShows)
{
    auto& Page = Make<TPreferencesSortingHeatsForm>(100);
    EXPECT_TRUE(Page.NoSortsLabel->isVisibleTo(&Page));
    EXPECT_FALSE(Page.SortGroup->isVisibleTo(&Page));
    // The one entry is "Create new sort", which is there even without sorts.
    EXPECT_EQ(Page.SortListComboBox->count(), 1);
}

TEST_F(OptionPagesTest, FinalsExcludedRoundsAreStoredOnClose)
{
    NumberOfHeatRounds = 3;
    Local().SortFinalsExcludedRounds.SetValue(2, true);
    auto& Page = Make<TPreferencesSortingFinalsForm>(110);
    ASSERT_EQ(Page.ExcludedCheckListBox->count(), 3);
    // Rounds count from 1 and rows of the list from 0: round 2 is row 1, and row 2, ticked next,
    // is round 3.
    EXPECT_TRUE(Page.ExcludedCheckListBox->Checked(1));
    Page.ExcludedCheckListBox->SetChecked(2, true);
    ClosePage();
    EXPECT_TRUE(LocalPreferences->SortFinalsExcludedRounds.GetValue(3));
    EXPECT_TRUE(LocalPreferences->SortFinalsExcludedRounds.GetValue(2));
}

// ---- Transponders ----

TEST_F(OptionPagesTest, ColourNamesComeFromTheNamedColours)
{
    // The lowest byte of a colour is its red part, so 255 is full red. A value without a name is
    // written as $ and eight hexadecimal digits.
    EXPECT_EQ(ColourNameText(255), QStringLiteral("Red"));
    EXPECT_EQ(ColourNameText(0xFFFFFF), QStringLiteral("White"));
    EXPECT_EQ(ColourNameText(0x408020), QStringLiteral("$00408020"));
}

TEST_F(OptionPagesTest, TheColourSetsFollowTheirNumber)
{
    Local().TransponderAColoursNum = 0;
    auto& Page = Make<TPreferencesTranspondersColoursForm>(240);
    EXPECT_FALSE(Page.SetComboBox->isEnabled());
    EXPECT_FALSE(Page.NameEdit->isEnabled());
    EXPECT_FALSE(Page.ChangeButton->isEnabled());

    Local().TransponderAColoursNum = 3;
    // The number of sets was changed behind the page, so the page is told to fill its list and
    // enable its controls again.
    Page.SetsChanged();
    ASSERT_EQ(Page.SetComboBox->count(), 3);
    EXPECT_EQ(Page.SetComboBox->itemText(0), QStringLiteral("Set# 1"));
    EXPECT_EQ(Page.SetComboBox->itemText(2), QStringLiteral("Set# 3"));
    // Three sets need four elements: set n is kept at element n, and element 0 is not used.
    EXPECT_EQ(Local().TransponderColourCode.size(), 4);
    EXPECT_EQ(Local().TransponderColourName.size(), 4);
    EXPECT_TRUE(Page.ChangeButton->isEnabled());

    // Stands in for the colour dialog, which would wait for the operator. Returning true means
    // that a colour was chosen.
    const TScopedSeam Chooser(PreferenceColourChooser, TPreferenceColourChooser([](TColor& Colour) {
                                  Colour = 255;
                                  return true;
                              }));
    // Index 1 in the list is set 2, so colour and name are expected at element 2 below.
    Page.SetListChange(1);
    Page.ChangeButton->click();
    EXPECT_EQ(Local().TransponderColourCode.at(2), 255);
    EXPECT_EQ(Page.ColourLabel->text(), QStringLiteral("Red"));
    Page.NameEdit->setText(QStringLiteral("Second"));
    // setText clears the modified mark of a line edit. It is set by hand, so that the page takes
    // the name as typed and stores it on closing.
    Page.NameEdit->setModified(true);
    ClosePage();
    EXPECT_EQ(LocalPreferences->TransponderColourName.at(2), QStringLiteral("Second"));
}

TEST_F(OptionPagesTest, TransponderSettingsLockWhileTranspondersAreInUse)
{
    // The settings lock only for the preferences in use, and only while something is using the
    // transponders, here open practice.
    EditingCurrentPreferences = true;
    RaceRunningState = RUNNING_OPEN_PRACTICE;
    auto& General = Make<TPreferencesTranspondersLockedForm>(196);
    ASSERT_NE(General.InUseLabel, nullptr);
    EXPECT_EQ(General.InUseLabel->text(), TranspondersInUseText);
    for (QWidget* Control : General.TableControls())
        EXPECT_FALSE(Control->isEnabled());
    ClosePage();

    RaceRunningState = RUNNING_NOTHING;
    // A running transponder test is the other reason for the lock. Page 193 explains it with a
    // text of its own.
    TransponderTestState = 1;
    auto& Interface = Make<TPreferencesTranspondersLockedForm>(193);
    EXPECT_EQ(Interface.InUseLabel->text(), TranspondersInUseInterfaceText);
    ClosePage();

    TransponderTestState = 0;
    // Still the preferences in use, but with neither a race nor a test running, so there is no
    // label at all and the table can be edited.
    EditingCurrentPreferences = true;
    auto& Free = Make<TPreferencesTranspondersLockedForm>(196);
    EXPECT_EQ(Free.InUseLabel, nullptr);
    EXPECT_TRUE(Free.TableControls().at(0)->isEnabled());
}

TEST_F(OptionPagesTest, ATypedValueBeyondARangeBecomesTheBound)
{
    auto& Page = Make<TPreferencesRaceSizeForm>(241);
    Q_UNUSED(Page);
    // The limit is changed while the first page is open. The page is closed and made again, so
    // that the second one is built with 8 as its maximum.
    Local().MaximumCarsInRace = 8;
    ClosePage();
    auto& Again = Make<TPreferencesRaceSizeForm>(241);
    auto* Positions = qobject_cast<TtvEdit*>(Again.FindControl(QStringLiteral("PositionsNoEdit")));
    Positions->setText(QStringLiteral("12"));
    Positions->Close();
    // 12 is beyond the cars in a race, so the bound 8 is stored, not the typed number and not the
    // earlier value.
    EXPECT_EQ(Local().AutoCallRacePositionsNo, 8);
}

}  // namespace

namespace {

TEST_F(OptionPagesTest, TheGapRoundListsAreFilledWithTheRoundsAndBoundByNumber)
{
    // Three rounds give five entries: "(None)", the rounds 1 to 3, and the final as number 4. An
    // entry's index is therefore the number that is stored.
    NumberOfHeatRounds = 3;
    // The gaps count from 1, so element 2 belongs to the second list, which has to open on its
    // last entry.
    Local().GapBetweenRoundNum[2] = 4;  // the final
    auto& Page = Make<TPreferencesScheduleForm>(150);
    auto* First = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("RoundComboBox1")));
    auto* Second = qobject_cast<TtvComboBox*>(Page.FindControl(QStringLiteral("RoundComboBox2")));
    ASSERT_EQ(First->count(), 5);
    EXPECT_EQ(First->itemText(0), QStringLiteral("(None)"));
    EXPECT_EQ(First->currentIndex(), 0);
    EXPECT_EQ(Second->currentIndex(), 4);
    First->setCurrentIndex(2);
    First->Close();
    EXPECT_EQ(Local().GapBetweenRoundNum[1], 2);
}

}  // namespace

namespace {

TEST_F(OptionPagesTest, PicturesOfTheOptionPagesInTheWindow)
{
    // Makes pictures for looking at, so it runs only when the variable names a folder to save them
    // in.
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_PREFERENCE_PAGES not set";
    QDir().mkpath(GrabFolder);
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    SetTreeViewFields(*LivePreferences, true);
    // The values are set in LivePreferences, as the pages are shown in the window here and not
    // made one by one from Local().
    LivePreferences->OptionsMasterSlave = true;
    LivePreferences->MasterSlaveOption = 2;
    LivePreferences->TransponderAColoursNum = 2;
    // Element 0 is the unused one in front of sets 1 and 2. Names and colours need the same
    // length, one more than the number of sets.
    LivePreferences->TransponderColourCode = {0, 255, 0x408020};
    LivePreferences->TransponderColourName = {QString(), QStringLiteral("Red set"), QStringLiteral("Green set")};
    LivePreferences->DPSInitAltClasses.SetValue(1, QStringLiteral("Juniors"));
    LivePreferences->DPSInitAltClasses.SetValue(2, QStringLiteral("Veterans"));
    NumberOfHeatRounds = 4;
    AddSort(*LivePreferences, 1, 3, u'F', true, false, false, 2);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        Form.resize(1250, 900);
        for (const TPrefPageSpec& Spec : OptionPreferencePages()) {
            Form.ShowPageById(Spec.PageId);
            QApplication::processEvents();
            // Confirms that the window really changed page, so that no picture is saved under the
            // id of another one.
            EXPECT_EQ(CurrentPageId, Spec.PageId);
            EXPECT_TRUE(Form.grab().save(GrabFolder + QStringLiteral("/options-%1.png").arg(Spec.PageId)));
        }
    }));
}

}  // namespace
