// Multi Edit of the Preferences window on real set files in a temporary data area.

#include "PreferencesWindowTest.h"
#include "kit/tvLog.h"

#include "kit/tvCheckBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "model/CredentialStore.h"
#include "model/PreferenceFile.h"
#include "model/Rollback.h"
#include "kit/tvStringGrid.h"
#include "preferences/PagesRunning.h"
#include "preferences/PagesSounds.h"
#include "preferences/SpeechSettingsDialog.h"
#include "preferences/PreferenceSearchIndex.h"
#include "preferences/PreferencePageTable.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A page with a password edit, as the pages of mail and upload settings have.
class TPasswordPage : public TPreferencePageForm {
public:
    using TPreferencePageForm::TPreferencePageForm;

protected:
    // Runs once the controls of the page exist, because it looks the edit up by its component
    // name. The password echo mode is what sets this edit apart from a plain text edit when the
    // test below looks for a masked text in the log.
    void PageCreated() override
    {
        // The cast gives null both for a missing control and for one of another class; the page is
        // then built without a masked edit.
        if (auto* Edit = qobject_cast<TtvEdit*>(FindControl(QStringLiteral("HTMLviaEmailSMTPPassword"))))
            Edit->setEchoMode(QLineEdit::Password);
    }
};

// The table is a function static, built by the lambda on the first call, so its address stays
// valid for the whole run and can be handed to a seam, as the password test does. TestPageTable is
// copied first, so the added page does not reach the other tests.
const TPrefPageTable& MultiEditPages()
{
    static const TPrefPageTable Pages = [] {
        TPrefPageTable All = TestPageTable();
        // Page 45 has one control and its own maker, so a TPasswordPage is built for it and not
        // the plain page form. The field named here has to match the name that PageCreated
        // searches for.
        All << TPrefPageSpec{45,
                             QStringLiteral("International"),
                             {PrefEdit(PF(HTMLviaEmailSMTPPassword), QStringLiteral("Mail password"))},
                             [](const TPrefPageSpec& Spec) { return new TPasswordPage(Spec); }};
        return All;
    }();
    return Pages;
}

// Gives each test five set files with set 1 as the current one, and the helpers that drive Multi
// Edit through its two dialogs. Results are read back from the files, not from the window, so a
// test sees what was really written.
class PreferenceMultiEdit : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        TPreferencesWindowTest::SetUp();
        // GridPacked is written as false in all five sets, so a true found later can only have
        // come from a copy. The descriptions, such as "Set 2", also turn up in the texts of menus
        // and questions.
        for (uint16_t Number : {1, 2, 3, 4, 5}) {
            TPreferences Set;
            Set.Description = QStringLiteral("Set ") + QString::number(Number);
            Set.GridPacked = false;
            ASSERT_TRUE(Set.SaveToDisk(Number));
        }
        // The current number and the live record have to speak of the same set: Multi Edit refuses
        // to run when the window edits a set other than the current one.
        CurrentPreferenceNumber = 1;
        LivePreferences->LoadFromDisk(1, false);
        // The index is not what these tests look at.
        WriteCrLfLines(PreferenceSearchIndexFileName(1), {ExeVersion + QLatin1Char('.') + ExeRelease});
    }

    static QByteArray Bytes(const QString& File)
    {
        // A file that can't be opened gives an empty array, the same as an empty file.
        QFile In(File);
        return In.open(QIODevice::ReadOnly) ? In.readAll() : QByteArray();
    }
    static bool FieldTrue(uint16_t Number)
    {
        // Loads into a fresh record, so neither the live preferences nor the ones in the window
        // can colour the answer.
        TPreferences Set;
        Set.LoadFromDisk(Number, false);
        return Set.GridPacked;
    }

    // The test pages and the program's page Id of Pages, for the rest of the test.
    void UseProgramPage(const TPrefPageTable& Pages, uint8_t Id)
    {
        // The table is a member because the seam keeps its address until the test ends. It starts
        // from the test pages each time, so a second call in the same test replaces the earlier
        // program page and doesn't add to it.
        FPages = TestPageTable();
        for (const TPrefPageSpec& Spec : Pages)
            if (Spec.PageId == Id)
                FPages << Spec;
        // emplace destroys the seam of an earlier call before it makes the new one, so two seams
        // on the same pointer are never alive together.
        FPagesSeam.emplace(PreferencePageTable, &FPages);
    }
    // The copy went into the chosen sets 2 and 3, and no set refused it.
    void ExpectCopiedIntoSets2And3(const QStringList& Lines) const
    {
        // The progress list has this line once for each set that was changed, so 2 means sets 2
        // and 3 when the caller has deselected 4 and 5.
        EXPECT_EQ(Lines.count(QStringLiteral("Changed matching component.")), 2) << qPrintable(Lines.join(QLatin1Char('|')));
        // A refusal would show as a message to the operator, so the texts of all dialogs so far
        // are searched, not just the progress lines.
        for (const QString& Text : Dialogs.Texts())
            EXPECT_FALSE(Text.startsWith(QStringLiteral("Failed")) || Text.startsWith(QStringLiteral("Could not")))
                << qPrintable(Text);
    }

    // Runs Multi Edit from the focused control (Start starts it; by default the handler of the
    // tool button); in the dialog the sets whose numbers are in Deselect are left unchosen. The
    // progress lines come back.
    QStringList RunMultiEdit(TPreferencesForm& Form, const QList<int>& Deselect, const std::function<void()>& Start = {})
    {
        // The steps nest: the handler for the set list is registered before Multi Edit starts,
        // because a modal dialog holds up the call that opens it. That handler registers the one
        // for the progress dialog before it clicks OK, for the same reason. Both have run by the
        // time Start returns, so Lines is complete at the return.
        QStringList Lines;
        QString Heading;
        RunOnModalDialog([&](TCustomDialogForm* Dialog) {
            auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("MultiEditList"));
            // The expectation doesn't leave the handler when it fails; the loop tests for null
            // itself and the OK click below still closes the dialog.
            EXPECT_NE(List, nullptr);
            EXPECT_EQ(Dialog->height(), 450);
            for (int Row = 0; List != nullptr && Row < List->count(); ++Row) {
                // Sets are offered with all rows selected, so Deselect names the ones to leave
                // out. It is matched against the set number kept in the item's user data, not
                // against the row: with set 1 as the source, the row and the number differ.
                EXPECT_TRUE(List->item(Row)->isSelected());
                if (Deselect.contains(List->item(Row)->data(Qt::UserRole).toInt()))
                    List->item(Row)->setSelected(false);
            }
            // Has to stand before the OK click, which leads to the progress dialog. Registered
            // later, nobody would be there to close that dialog.
            RunOnModalDialog([&](TCustomDialogForm* Done) {
                auto* Progress = Done->findChild<QListWidget*>(QStringLiteral("MultiEditList"));
                // The lines are copied out while the dialog is open, in the order shown, blank
                // ones included.
                for (int Row = 0; Progress != nullptr && Row < Progress->count(); ++Row)
                    Lines << Progress->item(Row)->text();
                // The progress dialog can't be cancelled; OK is the way out of it.
                EXPECT_TRUE(Done->CancelButton->isHidden());
                // A look at the progress lines, when pictures are asked for.
                if (const QString Grab = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES"); !Grab.isEmpty())
                    Done->grab().save(Grab + QStringLiteral("/multi-edit-progress.png"));
                Done->OKButton->click();
            });
            Dialog->OKButton->click();
        });
        // An empty std::function counts as false, which selects the direct call. Passing a Start
        // that clicks the real button also covers what the click does to the focus on its way to
        // the handler.
        if (Start)
            Start();
        else
            Form.PreferencesMultiEditToolButtonClick();
        return Lines;
    }

private:
    // Declared before the seam, so it is destroyed after it: while the seam lives, the table it
    // points at does too.
    TPrefPageTable FPages;
    std::optional<TScopedSeam<const TPrefPageTable*>> FPagesSeam;
};

// Covers the three outcomes in one run: sets 2 and 3 are changed, set 4 is skipped because it was
// deselected, and set 5 stays selected but is skipped because its file is read only.
TEST_F(PreferenceMultiEdit, ATickedCheckBoxGoesIntoTheChosenSetsWithRollbackCopies)
{
    // Taking the write bit away has to happen before the window runs. The file stays readable, so
    // its bytes can still be taken for the comparison.
    QFile(PreferenceFileName(5)).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray Set4 = Bytes(PreferenceFileName(4));
    const QByteArray Set5 = Bytes(PreferenceFileName(5));
    QStringList Lines;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.ShowPageById(231);
        auto* Check = qobject_cast<TtvCheckBox*>(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("GridPacked")));
        ASSERT_NE(Check, nullptr);
        Check->setChecked(true);
        // Multi Edit works on the control that has the focus, so ticking the box alone would not
        // be enough.
        Check->setFocus();
        // Deselects 4 alone. Set 5 is left in the choice on purpose of the read only case: its
        // line must carry the reason, while that of set 4 has none.
        Lines = RunMultiEdit(Form, {4});
    }));
    QFile(PreferenceFileName(5)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(FieldTrue(2));
    EXPECT_TRUE(FieldTrue(3));
    // Comparing whole files shows that a skipped set isn't even saved again with the same values.
    EXPECT_EQ(Bytes(PreferenceFileName(4)), Set4);
    EXPECT_EQ(Bytes(PreferenceFileName(5)), Set5);
    // Copy number 1 is expected for the two sets that were overwritten and not for the skipped
    // one, so a rollback copy goes with a real change.
    EXPECT_TRUE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 2, 1)));
    EXPECT_TRUE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 3, 1)));
    EXPECT_FALSE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 4, 1)));
    // A changed set gives five lines in a fixed order and a skipped one a single line, so 2 times
    // 5, 2 times 1, the blank line and "Finished." make 14. Numbers have two digits. Set 1, the
    // source, isn't listed at all.
    EXPECT_EQ(Lines, (QStringList{QStringLiteral("Loading Preferences for: #02"), QStringLiteral("Creating work form ..."),
                                  QStringLiteral("Found matching component."), QStringLiteral("Changed matching component."),
                                  QStringLiteral("Saving Preferences for: #02"), QStringLiteral("Loading Preferences for: #03"),
                                  QStringLiteral("Creating work form ..."), QStringLiteral("Found matching component."),
                                  QStringLiteral("Changed matching component."), QStringLiteral("Saving Preferences for: #03"),
                                  QStringLiteral("Skipped Preferences for: #04"),
                                  QStringLiteral("Skipped Preferences for: #05 (read only)"), QString(),
                                  QStringLiteral("Finished.")}));
}

// A password takes another road than other fields: it must arrive in the credential store under
// the number of the target set, and its plain text may appear neither in the set file nor in the
// log.
TEST_F(PreferenceMultiEdit, APasswordIsMaskedAndReachesTheStoreOfTheTargetSet)
{
    TScopedSeam<const TPrefPageTable*> Pages(PreferencePageTable, &MultiEditPages());
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.ShowPageById(45);
        auto* Edit = qobject_cast<TtvEdit*>(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("HTMLviaEmailSMTPPassword")));
        ASSERT_NE(Edit, nullptr);
        Edit->setText(QStringLiteral("S3cret"));
        Edit->setFocus();
        // Leaves set 2 as the one target, which is why the store is read for number 2 below.
        const QStringList Lines = RunMultiEdit(Form, {3, 4, 5});
        EXPECT_TRUE(Lines.contains(QStringLiteral("Saving Preferences for: #02"))) << qPrintable(Lines.join(QLatin1Char('|')));
    }));
    EXPECT_EQ(ReadCredential(2, QStringLiteral("HTMLviaEmailSMTPPassword")), QStringLiteral("S3cret"));
    EXPECT_FALSE(Bytes(PreferenceFileName(2)).contains("S3cret"));
    // Lines still held in the log's buffer would be missing from the file, and the search for the
    // plain text would then pass without having looked at them.
    LogFlush();
    const QByteArray Log = Bytes(Path(QStringLiteral("trace.log")));
    // The mask has eight stars where the password has six characters, so it doesn't give away the
    // length. Finding it also proves that the edit was logged, without which the next check would
    // say nothing.
    EXPECT_TRUE(Log.contains("Text: ********"));
    EXPECT_FALSE(Log.contains("S3cret"));
}

// A cell of a page's grid: its editor, open on car 3's flag, gives the value, and the same cell of
// the other sets' grid takes it.
TEST_F(PreferenceMultiEdit, AGridCellGoesIntoTheSameCellOfTheChosenSets)
{
    UseProgramPage(RunningPreferencePages(), 27);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.ShowPageById(27);
        auto* Grid = qobject_cast<TtvStringGrid*>(Form.CurrentPreferencesTabForm()->FindComponent(QStringLiteral("GeneralCarFlagStringGrid")));
        ASSERT_NE(Grid, nullptr);
        // The click below needs real cell positions, so the window is shown and its pending events
        // are handled first.
        Form.show();
        QApplication::processEvents();
        ClickGridCell(Grid, 1, 3);
        // The click opens the cell's editor and gives it the focus. Multi Edit therefore starts
        // from an editor inside the grid, with its text not yet left by the user, and has to find
        // its way back to the grid cell.
        auto* Editor = qobject_cast<TtvEdit*>(QApplication::focusWidget());
        ASSERT_NE(Editor, nullptr);
        Editor->selectAll();
        QTest::keyClicks(Editor, QStringLiteral("Purple"));
        ExpectCopiedIntoSets2And3(RunMultiEdit(Form, {4, 5}));
    }));
    // Number != 4 is the expected answer: true for the chosen sets 2 and 3, false for the
    // deselected set 4. The flag of car 2 is checked as well, since a copy of the whole column
    // would pass the first check.
    for (uint16_t Number : {2, 3, 4}) {
        TPreferences Set;
        Set.LoadFromDisk(Number, false);
        EXPECT_EQ(Set.CarFlag.GetValue(3) == QStringLiteral("Purple"), Number != 4) << Number;
        EXPECT_NE(Set.CarFlag.GetValue(2), QStringLiteral("Purple")) << Number;
    }
}

// A row of a Sound Files page: the sound it edits, as the speech settings dialog shows it, goes
// into the same row's sound of the chosen sets.
TEST_F(PreferenceMultiEdit, ASoundFilesRowGoesIntoTheSameSoundOfTheChosenSets)
{
    UseProgramPage(SoundPreferencePages(), 219);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.ShowPageById(219);
        auto* Grid = qobject_cast<TtvStringGrid*>(Form.CurrentPreferencesTabForm()->FindComponent(SoundFilesGridName));
        ASSERT_NE(Grid, nullptr);
        // Row 4, "Best time of ", edited in its dialog as the operator does.
        RunOnModalDialog([](TCustomDialogForm* Dialog) {
            // Registered before the click on the grid cell, because it is that click which opens
            // the dialog.
            auto* Speech = qobject_cast<TGetSpeechSettingsForm*>(Dialog);
            ASSERT_NE(Speech, nullptr);
            Speech->SpeechRadioButton->click();
            Speech->SpeechTextEdit->setText(QStringLiteral("Fastest of all"));
            Speech->PitchTrackBar->setValue(3);
            Speech->OKButton->click();
        });
        Form.show();
        QApplication::processEvents();
        ClickGridCell(Grid, 0, 4);
        // After the dialog has closed, the grid is given the focus again; it is the control that
        // Multi Edit starts from.
        Grid->setFocus();
        ExpectCopiedIntoSets2And3(RunMultiEdit(Form, {4, 5}));
    }));
    for (uint16_t Number : {2, 3, 4}) {
        TPreferences Set;
        Set.LoadFromDisk(Number, false);
        // Text and pitch are two parts of one sound, so both are checked to show that the sound
        // goes over as a whole. WavLaps stands for the sounds of other rows, which must not take
        // the text.
        EXPECT_EQ(Set.WavBestTimeOf.SpeechText == QStringLiteral("Fastest of all"), Number != 4) << Number;
        EXPECT_EQ(Set.WavBestTimeOf.Pitch == 3, Number != 4) << Number;
        EXPECT_NE(Set.WavLaps.SpeechText, QStringLiteral("Fastest of all")) << Number;
    }
}

// A timed row of a Sound Files page: the minutes and seconds typed with its sound go into the
// same row of the chosen sets with the sound, for a single sound and for an element of a list.
TEST_F(PreferenceMultiEdit, ATimedSoundFilesRowTakesItsMinutesAndSecondsIntoTheChosenSets)
{
    // The accessors let one test body read two storage forms. On page 255 the sound and its times
    // are single fields; on page 207, row 3 is element 3 of the speech texts and (1, 3) of the
    // minutes and seconds.
    const struct {
        uint8_t Page;
        int Row;
        const char* TimeLabel;
        std::function<QString(const TPreferences&)> Text;
        std::function<int(const TPreferences&)> Minutes;
        std::function<int(const TPreferences&)> Seconds;
    } Cases[] = {
        {255, 5, "Warning for Super Pole Run", [](const TPreferences& P) { return P.WavSuperPoleWarningIndividualRun.SpeechText; },
         [](const TPreferences& P) { return int(P.SuperPoleWarningMinutes); },
         [](const TPreferences& P) { return int(P.SuperPoleWarningSeconds); }},
        {207, 3, "Countdown Time:", [](const TPreferences& P) { return P.WavCountdown1.SpeechText.GetValue(3); },
         [](const TPreferences& P) { return int(P.CountdownLeftMins.GetValue(1, 3)); },
         [](const TPreferences& P) { return int(P.CountdownLeftSecs.GetValue(1, 3)); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(int(Case.Page));
        TPreferences Before;
        // Set 4 is the one left out. Its values are recorded here and compared at the end, so the
        // test needs no knowledge of the defaults.
        Before.LoadFromDisk(4, false);
        UseProgramPage(SoundPreferencePages(), Case.Page);
        ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
            Form.ShowPageById(Case.Page);
            auto* Grid = qobject_cast<TtvStringGrid*>(Form.CurrentPreferencesTabForm()->FindComponent(SoundFilesGridName));
            ASSERT_NE(Grid, nullptr);
            // The row edited in its dialog as the operator does: a text, then the time pair.
            RunOnModalDialog([&](TCustomDialogForm* Dialog) {
                auto* Speech = qobject_cast<TGetSpeechSettingsForm*>(Dialog);
                ASSERT_NE(Speech, nullptr);
                // The label differs between the two cases, so it confirms that the dialog belongs
                // to the row that was clicked.
                EXPECT_EQ(Speech->MinsSecsLabel->text(), QString::fromUtf8(Case.TimeLabel));
                Speech->SpeechRadioButton->click();
                Speech->SpeechTextEdit->setText(QStringLiteral("Get ready"));
                // Selecting all first makes the typed digits replace the old value; otherwise "7"
                // could be added to digits already there. The keys are sent one by one, so the
                // edit's own key handling takes part.
                for (const auto& [Edit, Value] : {std::pair{Speech->SpeechValue1Edit, "7"}, std::pair{Speech->SpeechValue2Edit, "25"}}) {
                    Edit->selectAll();
                    QTest::keyClicks(Edit, QString::fromLatin1(Value));
                }
                Speech->OKButton->click();
            });
            Form.show();
            QApplication::processEvents();
            ClickGridCell(Grid, 0, Case.Row);
            Grid->setFocus();
            ExpectCopiedIntoSets2And3(RunMultiEdit(Form, {4, 5}));
        }));
        // Both numbers are checked against values that differ from each other, 7 and 25, so
        // swapped minutes and seconds would be noticed.
        for (uint16_t Number : {2, 3}) {
            TPreferences Set;
            Set.LoadFromDisk(Number, false);
            EXPECT_EQ(Case.Text(Set), QStringLiteral("Get ready")) << Number;
            EXPECT_EQ(Case.Minutes(Set), 7) << Number;
            EXPECT_EQ(Case.Seconds(Set), 25) << Number;
        }
        TPreferences Skipped;
        Skipped.LoadFromDisk(4, false);
        EXPECT_EQ(Case.Text(Skipped), Case.Text(Before));
        EXPECT_EQ(Case.Minutes(Skipped), Case.Minutes(Before));
        EXPECT_EQ(Case.Seconds(Skipped), Case.Seconds(Before));
    }
}

// Sets made as the operator makes them, with the view fields apart: the first shows the ID
// fields, a copy of it too, a new one does not. A text typed on Printing > Report Settings goes
// from the new set into the other two, and back from the first into the new one.
TEST_F(PreferenceMultiEdit, BothWaysBetweenSetsMadeWithNewAndCopy)
{
    const TScopedSeam<const TPrefPageTable*> ProgramPages{PreferencePageTable, &BuiltPreferencePages()};
    TPreferences First;
    First.LoadFromDisk(1, false);
    // The view fields and the two ID options are saved and then loaded into the live record, so
    // the file and the memory agree on set 1 before it is copied.
    SetTreeViewFields(First, true);
    First.OptionsID1 = true;
    First.OptionsID3 = true;
    ASSERT_TRUE(First.SaveToDisk(1));
    LivePreferences->LoadFromDisk(1, false);
    // One answer each for the two sets made below, the copy and the new one.
    for (int Made = 0; Made < 2; ++Made)
        Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("automatically loaded at each program load?"));
    // Gives the toolbar's widget for an action, so that a test can click it as a user would. It
    // returns a value, where the ASSERT macros can't be used, so a missing action is reported and
    // null comes back.
    const auto Tool = [](TPreferencesForm& Form, const char* Name) {
        QAction* Action = Form.PreferencesToolbar->findChild<QAction*>(QString::fromLatin1(Name));
        EXPECT_NE(Action, nullptr) << Name;
        return Action != nullptr ? Form.PreferencesToolbar->widgetForAction(Action) : nullptr;
    };
    // The index files of sets 6 and 7 are written before the sets exist, with the same version
    // line that SetUp gives set 1.
    for (const uint16_t Number : {6, 7})
        WriteCrLfLines(PreferenceSearchIndexFileName(Number), {ExeVersion + QLatin1Char('.') + ExeRelease});
    // Types Text on Printing > Report Settings and copies it with Multi Edit into the sets not in
    // Deselect; the progress lines.
    const auto TypeAndMultiEdit = [&](TPreferencesForm& Form, const QString& Text, const QList<int>& Deselect) {
        Form.ShowPageById(202);
        QApplication::processEvents();
        auto* Edit = qobject_cast<TtvEdit*>(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("PrintResultsTextTR")));
        EXPECT_NE(Edit, nullptr);
        // An empty list makes the later counts of changed lines fail, so a missing edit can't pass
        // unnoticed.
        if (Edit == nullptr)
            return QStringList();
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
        return RunMultiEdit(Form, Deselect, [&] { QTest::mouseClick(Tool(Form, "MultiEditToolButton"), Qt::LeftButton); });
    };
    // In one window: Copy (set 06, of set 01), then New (set 07), and from the new set straight on.
    QStringList Lines;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        QTest::mouseClick(Tool(Form, "CopyToolButton"), Qt::LeftButton);
        QTest::mouseClick(Tool(Form, "NewToolButton"), Qt::LeftButton);
        // Copy takes number 6 and New takes 7, which then is the current set. The rest depends on
        // these numbers, so the window's part ends here if they differ.
        ASSERT_EQ(CurrentPreferenceNumber, 7);
        // With 2 to 5 deselected, the targets are 1 and 6. That gives the two changed lines
        // expected below, while set 7 holds the text as the source.
        Lines = TypeAndMultiEdit(Form, QStringLiteral("Record!"), {2, 3, 4, 5});
        Form.OkButton->click();
    }));
    {
        TPreferences Made;
        // Confirms what the test rests on: the new set really lacks an option that the first one
        // has, so the copy runs between sets that show different fields.
        Made.LoadFromDisk(7, false);
        ASSERT_FALSE(Made.OptionsID3);
    }
    const auto TextOf = [](uint16_t Number) {
        TPreferences Set;
        Set.LoadFromDisk(Number, false);
        return Set.PrintResultsTextTR;
    };

    EXPECT_EQ(Lines.count(QStringLiteral("Changed matching component.")), 2) << qPrintable(Lines.join(QLatin1Char('|')));
    for (const uint16_t Number : {1, 6, 7})
        EXPECT_EQ(TextOf(Number), QStringLiteral("Record!")) << Number;
    EXPECT_NE(TextOf(2), QStringLiteral("Record!"));

    // Back to set 1, in the number as well as in the live record, before the second window opens.
    // With 2 to 6 deselected, set 7 is the single target, hence one changed line.
    CurrentPreferenceNumber = 1;
    LivePreferences->LoadFromDisk(1, false);
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        Lines = TypeAndMultiEdit(Form, QStringLiteral("New record"), {2, 3, 4, 5, 6});
        Form.OkButton->click();
    }));
    EXPECT_EQ(Lines.count(QStringLiteral("Changed matching component.")), 1) << qPrintable(Lines.join(QLatin1Char('|')));
    // Typed texts take the set's letter case.
    EXPECT_EQ(TextOf(7), QStringLiteral("New Record"));
    EXPECT_EQ(TextOf(1), QStringLiteral("New Record"));
    // Set 6 was left out the second time and still has the text of the first run.
    EXPECT_EQ(TextOf(6), QStringLiteral("Record!"));
    for (const QString& Text : Dialogs.Texts())
        EXPECT_FALSE(Text.startsWith(QStringLiteral("Could not")) || Text.startsWith(QStringLiteral("Failed"))) << qPrintable(Text);
}

// After Save, a click into an edit without typing and a Multi Edit into another set change nothing
// of the set being edited: choosing another current set then asks only whether to change it.
TEST_F(PreferenceMultiEdit, AClickAndAMultiEditAfterSaveLeaveNothingUnsaved)
{
    const auto Tool = [](TPreferencesForm& Form, const char* Name) {
        QAction* Action = Form.PreferencesToolbar->findChild<QAction*>(QString::fromLatin1(Name));
        EXPECT_NE(Action, nullptr) << Name;
        return Action != nullptr ? Form.PreferencesToolbar->widgetForAction(Action) : nullptr;
    };
    // The value copied differs from the other set's, so that the copy changes that set.
    LivePreferences->DatabaseFeeToPaste = 12.5;
    // The scripted answer is tied to the full question for set 02.
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("This will change the currently used Pref to:\r\n02 Set 2"));
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        // A click gives an edit the focus only in an active window, so the test waits for the
        // activation before it goes on.
        QApplication::setActiveWindow(&Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        QTreeWidgetItem* MyLaps = NodeOfPage(Form, 82);
        ASSERT_NE(MyLaps, nullptr);
        // The click position comes from the item's rectangle in the viewport, so the item is
        // scrolled into view first.
        Form.PrefTreeView->scrollToItem(MyLaps);
        QTest::mouseClick(Form.PrefTreeView->viewport(), Qt::LeftButton, {}, Form.PrefTreeView->visualItemRect(MyLaps).center());
        ASSERT_EQ(CurrentPageId, 82);
        // Brings the set to a saved state. From here on, whatever counts as a change must come
        // from the click or from Multi Edit.
        QTest::mouseClick(Tool(Form, "SaveToolButton"), Qt::LeftButton);
        auto* Fee = qobject_cast<TtvEdit*>(Form.CurrentPreferencesTabForm()->FindControl(QStringLiteral("DatabaseFeeToPaste")));
        ASSERT_NE(Fee, nullptr);
        QTest::mouseClick(Fee, Qt::LeftButton);
        ASSERT_TRUE(Fee->hasFocus());
        const QStringList Lines =
            RunMultiEdit(Form, {3, 4, 5}, [&] { QTest::mouseClick(Tool(Form, "MultiEditToolButton"), Qt::LeftButton); });
        EXPECT_TRUE(Lines.contains(QStringLiteral("Saving Preferences for: #02"))) << qPrintable(Lines.join(QLatin1Char('|')));
        // Asked after the copy into set 2, which must not mark the edited set 1 as changed.
        EXPECT_FALSE(Form.AnyChangesMade());
        {
            // Shows that the copy did reach the other file; without this, a Multi Edit that did
            // nothing would pass the check above.
            TPreferences Set2;
            Set2.LoadFromDisk(2, false);
            EXPECT_EQ(Set2.DatabaseFeeToPaste, 12.5);
        }

        // Current › 02: the menu's item clicked as it shows.
        QTimer::singleShot(0, [] {
            auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(Menu, nullptr);
            for (QAction* Item : Menu->actions())
                if (Item->text().startsWith(QStringLiteral("02 "))) {
                    QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
                    return;
                }
            // Closing the menu lets the click below return when the item isn't found, so the test
            // fails and doesn't hang.
            ADD_FAILURE() << "no item for set 02";
            Menu->close();
        });
        QTest::mouseClick(Tool(Form, "CurrentToolButton"), Qt::LeftButton);
        EXPECT_EQ(CurrentPreferenceNumber, 2);
    }));
    // The question about unsaved changes is the visible sign of a false change mark, so it is
    // looked for among all requests.
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_FALSE(Request.Text == QStringLiteral("There are unsaved changes to Preferences")) << "asked";
    EXPECT_EQ(CurrentPreferenceNumber, 2);
}

TEST_F(PreferenceMultiEdit, AnotherSetEditedOrNoFocusedControlIsRefused)
{
    const QByteArray Set3 = Bytes(PreferenceFileName(3));
    // The last argument opens the window on set 2 while set 1 is current, which is the first
    // reason for a refusal. The second window edits the current set but has the focus on the form
    // itself, not on a control.
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) { Form.PreferencesMultiEditToolButtonClick(); }, 2));
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.setFocus();
        Form.PreferencesMultiEditToolButtonClick();
    }));
    // The two messages are compared as a complete list, so no set list or further question may
    // have appeared in either window.
    EXPECT_EQ(Dialogs.Texts(), (QStringList{QStringLiteral("MultiEdit requires the Preferences being edited to be the current set"),
                                            QStringLiteral("No component selected on which to use Multi Edit")}));
    EXPECT_EQ(Bytes(PreferenceFileName(3)), Set3);
}

}  // namespace
