/*
 * These tests fill the global meeting tables and preferences and then ask for regrade rounds,
 * class numbers, the go-ahead after an entry change, a file deletion or a race picked from the
 * running order. Each lookup reads that shared state directly, so the values must be set before
 * the call. Dialogs are answered in two ways: most tests queue scripted answers beforehand, while
 * the last one lets the real form open and clicks it from a timer. In both, the answer has to be
 * waiting before the lookup is called.
 */
#include "progression/MeetingLookups.h"

#include "kit/tvCustomDialogForm.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "model/ShellServices.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class MeetingLookupsTest : public TMeetingStateTest {};

TEST_F(MeetingLookupsTest, LastRegradeRoundAtOrBelow)
{
    EXPECT_EQ(GetLastRegradeRound(5), 0);
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(1, 2);
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(2, 7);
    // The largest marked round not above the argument wins: with 2 and 7 marked, 5 gives 2, 7
    // gives 7 itself, and 1 lies below both and gives 0.
    EXPECT_EQ(GetLastRegradeRound(5), 2);
    EXPECT_EQ(GetLastRegradeRound(7), 7);
    EXPECT_EQ(GetLastRegradeRound(1), 0);
}

TEST_F(MeetingLookupsTest, ClassColourNumbers)
{
    // Thirteen classes is one more than can be numbered, so Class12 still gets 12 while Class13
    // gets 0, the same answer as an unknown name.
    for (int Row = 1; Row <= 13; ++Row)
        RaceData->Name.SetValue(Row, QStringLiteral("Class%1").arg(Row));
    RaceData->Name.SetValue(14, QStringLiteral("CLASS2"));  // the same class again
    // Case is ignored and the first row of a class decides: the repeat in row 14 neither moves the
    // class nor counts as a new one.
    EXPECT_EQ(GetClassNumberInEntries(QStringLiteral("class2")), 2);
    EXPECT_EQ(GetClassNumberInEntries(QStringLiteral("Class12")), 12);
    EXPECT_EQ(GetClassNumberInEntries(QStringLiteral("Class13")), 0);
    EXPECT_EQ(GetClassNumberInEntries(QStringLiteral("Nobody")), 0);
    // With class backgrounds switched off even a class in the first row gives 0.
    LivePreferences->PrinterUseClassBackground = false;
    EXPECT_EQ(GetClassNumberInEntries(QStringLiteral("Class1")), 0);
}

TEST_F(MeetingLookupsTest, EntryChangingDecisionByOption)
{
    QStringList Status;
    const TScopedSeam<TStatusBarMessageRoutine> StatusRecorder{
        StatusBarMessageRoutine, [&Status](const QString& Text, const QString&) { Status << Text; }};
    struct TCase {
        char16_t Option;
        bool Asked;
        bool Answer;
        bool Runs;
    };
    // A asks and the answer decides, D runs without asking, L refuses with a status message, and
    // the unknown letter X refuses silently.
    const TCase Cases[] = {{u'A', true, true, true}, {u'A', true, false, false}, {u'D', false, false, true},
                           {u'L', false, false, false}, {u'X', false, false, false}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QString(QChar(Case.Option)).toStdString());
        // A new script for each case keeps the request count and the first request to that case
        // alone.
        TScriptedDialogs Dialogs;
        if (Case.Asked)
            Dialogs.Answer(Case.Answer ? TDialogAnswer::Yes() : TDialogAnswer::No(), QStringLiteral("Sort now?"));
        Status.clear();
        LivePreferences->MessagesOptionEntryChanging = QChar(Case.Option);
        EXPECT_EQ(CheckEntryChangingEvent(QStringLiteral("Sort Drivers"), QStringLiteral("Sort now?")), Case.Runs);
        EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), Case.Asked ? 1 : 0);
        // The caption can be read only where a question was expected, because front() needs a list
        // with something in it.
        if (Case.Asked) {
            EXPECT_EQ(Dialogs.Requests().front().Caption, QStringLiteral("Sort Drivers"));
        }
        EXPECT_TRUE(Dialogs.Failures().isEmpty());
        EXPECT_EQ(Status, Case.Option == u'L' ? QStringList{QStringLiteral("Sort Drivers not done, option is off")}
                                               : QStringList{});
    }
}

TEST_F(MeetingLookupsTest, DeletesOnlyAnExistingFile)
{
    const QString Target = Path(QStringLiteral("old.txt"));
    DeleteFileIfExists(Target);  // nothing there: nothing happens
    QFile File(Target);
    // The open creates the empty file. If it failed, the last check would pass without anything
    // having been deleted, hence the assertion.
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.close();
    DeleteFileIfExists(Target);
    EXPECT_FALSE(QFile::exists(Target));
}

TEST_F(MeetingLookupsTest, OverallRaceChosenFromTheRunningOrder)
{
    for (int Row = 1; Row <= 12; ++Row) {
        RaceData->Name.SetValue(Row, QStringLiteral("Buggy"));
        // Rows 1 to 12 become groups A to L, so row 7 is group G and row 12 is group L.
        RaceData->Group.SetValue(Row, QChar(u'A' + Row - 1));
    }
    // Races 1 and 3 share row 7 and differ only in their round, which their two lines must
    // therefore show.
    const int Rows[] = {7, 12, 7};
    for (int Race = 1; Race <= 3; ++Race) {
        OverallRaces->RacePointer.SetValue(Race, int32_t(Rows[Race - 1]));
        OverallRaces->RoundNo.SetValue(Race, int32_t(Race == 3 ? 2 : 1));
    }
    MeetingDataLoaded = true;
    OverallRaceNumber = 2;
    const QStringList Lines = OverallRaceLines();
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_TRUE(Lines[0].startsWith(QStringLiteral(" 7: Buggy G "))) << Lines[0].toStdString();
    EXPECT_TRUE(Lines[1].startsWith(QStringLiteral("12: Buggy L "))) << Lines[1].toStdString();
    EXPECT_NE(Lines[0], Lines[2]);  // same row, another round

    TScriptedDialogs Dialogs;
    // List items count from zero, so item 2 is the third line and the call returns race 3. The
    // answers are used in the order queued: the second call gets No and returns -1.
    Dialogs.Answer(TDialogAnswer::ListItem(2));
    Dialogs.Answer(TDialogAnswer::No());
    EXPECT_EQ(GetOverallRaceNum(QStringLiteral("After Race Tasks"), QStringLiteral("Select race")), 3);
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Items, Lines);
    // The next race, 2, is preselected at index 1.
    EXPECT_EQ(Dialogs.Requests()[0].Selected, 1);
    EXPECT_EQ(GetOverallRaceNum(QStringLiteral("After Race Tasks"), QStringLiteral("Select race")), -1);
}

// The race chooser as the operator sees it, answered by a click; with TARVEX_GRAB_RACE_CHOOSER
// naming a file, its picture is written there.
TEST_F(MeetingLookupsTest, RaceChooserShownAndAnswered)
{
    // Buggy A..G in rows 1..7, Truggy A..E in rows 8..12; every row once in rounds 1 and 2.
    for (int Row = 1; Row <= 12; ++Row) {
        RaceData->Name.SetValue(Row, Row <= 7 ? QStringLiteral("Buggy") : QStringLiteral("Truggy"));
        RaceData->Group.SetValue(Row, QChar(u'A' + (Row <= 7 ? Row - 1 : Row - 8)));
    }
    for (int Race = 1; Race <= 24; ++Race) {
        // The rows repeat after twelve races: race 13 is row 1 again and race 14 is row 2, both in
        // round 2.
        OverallRaces->RacePointer.SetValue(Race, int32_t((Race - 1) % 12 + 1));
        OverallRaces->RoundNo.SetValue(Race, int32_t(Race <= 12 ? 1 : 2));
    }
    MeetingDataLoaded = true;
    OverallRaceNumber = 14;
    const QStringList Lines = OverallRaceLines();
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_RACE_CHOOSER");

    // With an empty responder the form itself opens and waits for a click.
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, TDialogResponder());
    QString Title;
    QStringList Items;
    int Selected = -1;
    // The chooser call does not return until the form is answered, so the click is queued first
    // and runs from the form's own event loop. The lambda writes to locals by reference, which is
    // fine while the call below keeps this scope alive.
    QTimer::singleShot(0, [&] {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
            auto* List = Dialog != nullptr && Dialog->isVisible() ? Dialog->findChild<QListWidget*>() : nullptr;
            if (List == nullptr)
                continue;
            Title = Dialog->windowTitle();
            for (int i = 0; i < List->count(); ++i)
                Items << List->item(i)->text();
            // The preselected row has to be read before the selection is moved below.
            Selected = List->currentRow();
            if (!GrabFile.isEmpty()) {
                EXPECT_TRUE(Dialog->grab().save(GrabFile));
            }
            // Row 2 counted from zero is the third race, hence the expected result 3.
            List->setCurrentRow(2);
            Dialog->OKButton->click();
        }
    });
    EXPECT_EQ(GetOverallRaceNum(QStringLiteral("After Race Tasks"),
                                QStringLiteral("Select race for which after race tasks are to be run")),
              3);
    EXPECT_EQ(Title, QStringLiteral("After Race Tasks"));
    EXPECT_EQ(Items, Lines);
    EXPECT_EQ(Selected, 13);  // the next race
    ASSERT_EQ(Items.size(), 24);
    EXPECT_TRUE(Items[6].startsWith(QStringLiteral(" 7: Buggy G "))) << Items[6].toStdString();
    EXPECT_TRUE(Items[23].startsWith(QStringLiteral("12: Truggy E "))) << Items[23].toStdString();
}

} // namespace
