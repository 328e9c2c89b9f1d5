/*
 * Checks the dialogs that ask for a driver name, a time, a race result, a date or a round, and the
 * lists they offer. Where a list is built by a function of its own, the test checks that function
 * first and then picks a row in the dialog that shows it. The input comes from shared tables and
 * settings such as RaceData, RaceEntries and LivePreferences, or from a point score file written
 * for the test. Each dialog call waits for its answer, so OnDialog is given the action before the
 * call is made.
 */
#include "progression/RequestDialogs.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"

#include <QCheckBox>
#include "kit/tvDateTime.h"
#include "kit/tvEdit.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "progression/RequestData.h"
#include "../model/MeetingStateTest.h"
#include "../support/TestSupport.h"

#include <QComboBox>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class RequestDialogsTest : public TMeetingStateTest {
protected:
    // Closed dialogs that wait for deferred deletion are destroyed here, while the meeting state
    // is still there; no event loop runs between tests to do it.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMeetingStateTest::TearDown();
    }

    static void Click(QWidget* Control) { QTest::mouseClick(Control, Qt::LeftButton, {}, Control->rect().center()); }
    static void TypeOver(TtvEdit* Edit, const QString& Text)
    {
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }
    // Runs Action on the request dialog once it shows, modal or as a locked wait.
    static void OnDialog(std::function<void(TCustomDialogForm*)> Action) { RunOnShownDialog(std::move(Action)); }
    // Looks the edit up by its object name, which a dialog with several edits needs. The result is
    // null if no edit has that name, and the callers use it unchecked.
    static TtvEdit* Edit(TCustomDialogForm* Dialog, const char* Name) { return Dialog->findChild<TtvEdit*>(QString::fromLatin1(Name)); }

    // Writes the point score file with number 03, the one that callers ask for as 3. Opening it
    // for writing cuts off the old content, so a test can call this again to replace the file.
    void WritePointScore(const QStringList& Lines)
    {
        // The folder is a global setting read by the code under test, so it is pointed at the
        // test's own folder before the file is written.
        DriverPointScore = Path(QStringLiteral("Driver Point Scores"));
        // Opening a file does not create its folder, so the folder has to exist first.
        QDir().mkpath(DriverPointScore);
        QFile File(QDir(DriverPointScore).filePath(DriverPointScoreMain + QStringLiteral("03") + DriverPointScoreExt));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        // join puts line ends only between the lines, so one more is added to end the last line as
        // well.
        File.write((Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }
};

TEST_F(RequestDialogsTest, DriverNamesFromTheEntriesOnceEach)
{
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Smith"));
    RaceEntries->Name.SetValue(1, 2, QStringLiteral("alice"));
    // The same driver as in row 1 but in capitals: he is listed once, in the spelling met first.
    RaceEntries->Name.SetValue(2, 1, QStringLiteral("SMITH"));
    // Slot 2 of this row is empty, and Bob is still found in slot 3: a gap in the entries does not
    // end the search, as a blank does in the database.
    RaceEntries->Name.SetValue(2, 3, QStringLiteral("Bob"));
    // Sorted without regard to case. By character codes the capitals would come first and "alice"
    // would stand last.
    EXPECT_EQ(DriverNameList(NamesFromEntries, 0).Items, QStringList({"alice", "Bob", "Smith"}));

    OnDialog([](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Requesting Driver Name"));
        EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), QStringLiteral("Select from list of drivers from current entries"));
        auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("DriverNameList"));
        ASSERT_NE(List, nullptr);
        // Rows count from 0, so this is the second name, Bob.
        List->setCurrentRow(1);
        Click(Dialog->OKButton);
    });
    EXPECT_EQ(WhatDriverName(NamesFromEntries, 0), QStringLiteral("Bob"));
    // Nothing chosen, or Cancel: no name.
    OnDialog([](TCustomDialogForm* Dialog) { Click(Dialog->OKButton); });
    EXPECT_EQ(WhatDriverName(NamesFromEntries, 0), QString());
    // A name is selected this time, so the empty answer comes from Cancel and not from a missing
    // choice.
    OnDialog([](TCustomDialogForm* Dialog) {
        Dialog->findChild<QListWidget*>()->setCurrentRow(0);
        Click(Dialog->CancelButton);
    });
    EXPECT_EQ(WhatDriverName(NamesFromEntries, 0), QString());
}

TEST_F(RequestDialogsTest, DriverNamesFromTheDatabaseUpToTheFirstBlank)
{
    // The third name is blank, so the fourth is never reached although it is filled. The two
    // before it come back sorted.
    const char* Names[] = {"Zoe", "Adam", "", "Hidden"};
    for (int n = 1; n <= 4; ++n)
        DriverDatabase->DriverData.Name.SetValue(n, QString::fromLatin1(Names[n - 1]));
    EXPECT_EQ(DriverNameList(NamesFromDatabase, 0).Items, QStringList({"Adam", "Zoe"}));
}

TEST_F(RequestDialogsTest, DriverLinesOfAPointScoreFile)
{
    QStringList Heading;
    // Seven heading lines stand before the part that is read for drivers.
    for (int n = 0; n < 7; ++n)
        Heading << QStringLiteral("heading %1").arg(n);
    // After a meeting line and a blank line come the sections: a class name, its driver lines,
    // then the line that ends the section. A name may stand in quotes and the club may be empty.
    const QStringList Body{QStringLiteral("meeting 1"), QString(), QStringLiteral("Buggy"), QStringLiteral("1,\"Ann Smith\",Club,10"),
                           QStringLiteral("2,Bob,,8"), EndOfSectionRead1, QStringLiteral("Truggy"), QStringLiteral("1,Cy,Club,9"),
                           EndOfSectionRead1};
    WritePointScore(Heading + Body);
    // Items holds the texts shown and Lines the whole data behind them, under the same index.
    const TDriverNameList List = DriverNameList(NamesFromPointScore, 3);
    EXPECT_EQ(List.Items, QStringList({"Buggy,Ann Smith", "Buggy,Bob", "Truggy,Cy"}));  // the file's order
    // The class name is put in front of the fields from the file, so the line "1,"Ann
    // Smith",Club,10" becomes five fields, with the quoted name as one of them.
    EXPECT_EQ(CommaTextSplit(List.Lines.value(0)), QStringList({"Buggy", "1", "Ann Smith", "Club", "10"}));

    OnDialog([](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), QStringLiteral("Select from list of drivers from Driver Point Score"));
        // The third row is Truggy's driver. What comes back is his whole line, not the shorter
        // text in the list.
        Dialog->findChild<QListWidget*>()->setCurrentRow(2);
        Click(Dialog->OKButton);
    });
    EXPECT_EQ(CommaTextSplit(WhatDriverName(NamesFromPointScore, 3)), QStringList({"Truggy", "1", "Cy", "Club", "9"}));

    // Spoilt files give the names read so far.
    struct TCase {
        const char* Name;
        QStringList Lines;
        QStringList Items;
    };
    // The first case keeps five lines of the body: the meeting, the blank line, "Buggy" and its
    // two drivers. Both names count although the section is never ended. In the second no blank
    // line leads to the class name, so no section is read, and the third stops after three of the
    // seven heading lines.
    const TCase Cases[] = {
        {"no end line", Heading + Body.mid(0, 5), {"Buggy,Ann Smith", "Buggy,Bob"}},
        {"no blank line", Heading + QStringList{QStringLiteral("meeting 1"), QStringLiteral("Buggy")}, {}},
        {"cut in the heading", Heading.mid(0, 3), {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WritePointScore(Case.Lines);
        EXPECT_EQ(DriverNameList(NamesFromPointScore, 3).Items, Case.Items);
    }
    // Only file 03 was written; asking for number 4 gives an empty list.
    EXPECT_TRUE(DriverNameList(NamesFromPointScore, 4).Items.isEmpty());  // no such file
}

TEST_F(RequestDialogsTest, TimeInMinutes)
{
    struct TCase {
        const char* Name;
        QString Typed;  // empty: Cancel
        int32_t Expected;
    };
    // Minutes typed come back as seconds, 3 * 60 = 180. A time of 0 is a proper answer, so Cancel
    // needs a value of its own, -1.
    const TCase Cases[] = {{"three minutes", QStringLiteral("3"), 180}, {"none", QStringLiteral("0"), 0}, {"cancelled", QString(), -1}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Typed = Case.Typed;
        OnDialog([Typed](TCustomDialogForm* Dialog) {
            EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Time"));
            EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), QStringLiteral("Gap (in minutes)"));
            auto* Field = Dialog->findChild<TtvEdit*>();
            EXPECT_EQ(Field->text(), QStringLiteral("2"));  // 150 seconds offered as 2 minutes
            // An empty Typed stands for Cancel here, so an edit answered empty with OK is not
            // among the cases.
            if (Typed.isEmpty()) {
                Click(Dialog->CancelButton);
                return;
            }
            TypeOver(Field, Typed);
            Click(Dialog->OKButton);
        });
        EXPECT_EQ(GetTime(QStringLiteral("Gap"), 150), Case.Expected);
    }
}

TEST_F(RequestDialogsTest, DriverResultAsLapsMinutesAndSeconds)
{
    int32_t Laps = 12;
    // 125.5 seconds are split into 2 minutes and 5.5 seconds, the latter shown with three
    // decimals.
    double Seconds = 125.5;
    OnDialog([](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Request Driver Result"));
        EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), QStringLiteral("Enter race result (laps and time) for driver: \nAnn Smith"));
        EXPECT_EQ(Edit(Dialog, "LapsEdit")->text(), QStringLiteral("12"));
        EXPECT_EQ(Edit(Dialog, "MinutesEdit")->text(), QStringLiteral("2"));
        EXPECT_EQ(Edit(Dialog, "SecondsEdit")->text(), QStringLiteral("5.500"));
        Click(Dialog->OKButton);
    });
    // OK without any change must put the parts together again to the same result, 2 * 60 + 5.5.
    EXPECT_TRUE(GetDriverResult(QStringLiteral("Ann Smith"), Laps, Seconds));
    EXPECT_EQ(Laps, 12);
    EXPECT_DOUBLE_EQ(Seconds, 125.5);

    // Laps and Seconds go in and come out through the same variables, so each dialog starts from
    // the answer before it.
    OnDialog([](TCustomDialogForm* Dialog) {
        TypeOver(Edit(Dialog, "LapsEdit"), QStringLiteral("14"));
        TypeOver(Edit(Dialog, "MinutesEdit"), QStringLiteral("3"));
        TypeOver(Edit(Dialog, "SecondsEdit"), QStringLiteral("1.25"));
        Click(Dialog->OKButton);
    });
    EXPECT_TRUE(GetDriverResult(QStringLiteral("Ann Smith"), Laps, Seconds));
    EXPECT_EQ(Laps, 14);
    // 3 minutes and 1.25 seconds: 3 * 60 + 1.25 = 181.25.
    EXPECT_DOUBLE_EQ(Seconds, 181.25);

    OnDialog([](TCustomDialogForm* Dialog) {
        TypeOver(Edit(Dialog, "LapsEdit"), QStringLiteral("20"));
        Click(Dialog->CancelButton);
    });
    // Cancel leaves both variables as they were; no special value is written, as RequestData does
    // for its numbers. The typed 20 is lost.
    EXPECT_FALSE(GetDriverResult(QStringLiteral("Ann Smith"), Laps, Seconds));
    EXPECT_EQ(Laps, 14);
    EXPECT_DOUBLE_EQ(Seconds, 181.25);
}

TEST_F(RequestDialogsTest, DateFromTheStartText)
{
    // Holds the clock at one moment, since today's date is the fallback and the time of day
    // becomes part of the answer. With the real clock the expected text would change from run to
    // run.
    TScopedTestClock Clock(QDateTime(QDate(2020, 1, 2), QTime(9, 30)));
    struct TCase {
        const char* Name;
        QString Start;
        QDate Shown;
    };
    // The start text is read with the day before the month: 03/06 is 3 June. 31 February does not
    // exist, so the picker shows the clock's date, as it does for an empty text. In the first case
    // the answer is 3 June 2018 at 9:30; the 14:05 of the start text is not kept.
    const TCase Cases[] = {
        {"a date", QStringLiteral("14:05 03/06/2018"), QDate(2018, 6, 3)},
        {"no valid date", QStringLiteral("14:05 31/02/2018"), QDate(2020, 1, 2)},
        {"nothing", QString(), QDate(2020, 1, 2)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QDate Shown = Case.Shown;
        OnDialog([Shown](TCustomDialogForm* Dialog) {
            EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Request Date"));
            auto* Picker = Dialog->findChild<QDateTimeEdit*>(QStringLiteral("DatePicker"));
            ASSERT_NE(Picker, nullptr);
            EXPECT_EQ(Picker->date(), Shown);
            Click(Dialog->OKButton);
        });
        // The date picked with the time of day at which it was asked.
        EXPECT_EQ(WhatDateTime(QStringLiteral("Entry date"), Case.Start),
                  FormatDateTimeCode(QLatin1Char('I'), QDateTime(Case.Shown, QTime(9, 30))));
    }
    OnDialog([](TCustomDialogForm* Dialog) { Click(Dialog->CancelButton); });
    // The start text holds a valid date, yet Cancel gives an empty text and not that date.
    EXPECT_EQ(WhatDateTime(QStringLiteral("Entry date"), QStringLiteral("14:05 03/06/2018")), QString());
}

TEST_F(RequestDialogsTest, RoundChoicesAndTheRoundsTheyStandFor)
{
    // The round numbers expected below, such as 16, 17 and 22, follow from these two limits, so
    // the test stops here if they differ.
    ASSERT_EQ(NumberOfHeatRounds, 15);
    ASSERT_EQ(NumberOfFinalRounds, 6);
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    // Only the rounds the class really runs are offered: 3 of the possible 15 heats and 3 of the 6
    // finals.
    RaceData->NumberHeats.SetValue(1, int32_t(3));
    RaceData->NumberFinals.SetValue(1, int32_t(3));
    // Finals are numbered on from the last possible heat, so 15 + 2 is the second leg.
    const TRoundChoices All = RoundChoices(NumberOfHeatRounds + 2, QStringLiteral("A"));
    EXPECT_EQ(All.Items, QStringList({"Rnd:1", "Rnd:2", "Rnd:3", "Main Leg: 1", "Main Leg: 2", "Main Leg: 3", "Main All Legs"}));
    // Selected counts from 1: three heats, then leg 2 as the fifth item.
    EXPECT_EQ(All.Selected, 5);  // leg 2
    EXPECT_EQ(RoundOfChoice(All, 2), 2);
    // The way back: item 5 less the 3 heats offered is leg 2, and 15 + 2 = 17. The gap from heat 3
    // to round 16 has no items.
    EXPECT_EQ(RoundOfChoice(All, 5), 17);
    // All legs together have the number after the last possible final, 15 + 6 + 1.
    EXPECT_EQ(RoundOfChoice(All, 7), 22);
    EXPECT_EQ(RoundChoices(2, QStringLiteral("A")).Selected, 2);
    EXPECT_EQ(RoundChoices(9, QStringLiteral("A")).Selected, 1);  // beyond the list: the first

    const TRoundChoices Heats = RoundChoices(1, QStringLiteral("H"));
    EXPECT_EQ(Heats.Items, QStringList({"Rnd:1", "Rnd:2", "Rnd:3", "Main"}));
    // With "H" the legs shrink to one item, which stands for the first final round, 15 + 1.
    EXPECT_EQ(RoundOfChoice(Heats, 4), 16);
    // Without "A" no all-legs item.
    EXPECT_EQ(RoundChoices(1, QStringLiteral(" ")).Items.size(), 6);
}

TEST_F(RequestDialogsTest, RoundChooserDialog)
{
    RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
    RaceData->NumberHeats.SetValue(1, int32_t(3));
    RaceData->NumberFinals.SetValue(1, int32_t(3));
    LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    OnDialog([](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Qualifier Number"));
        // These boxes belong to the output choice, asked for by the last argument of GetRound;
        // with false there are none.
        ASSERT_EQ(Dialog->tvCheck.size(), 12);
        Dialog->tvCheck[1]->click();  // the preview alone
        EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), QStringLiteral("Choose Qualifier"));
        auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("RoundList"));
        // The list widget counts its rows from 0, so the fifth item, leg 2, is row 4.
        EXPECT_EQ(List->currentRow(), 4);
        // Row 6 is the seventh item, all legs, which GetRound turns into 22.
        List->setCurrentRow(6);
        Click(Dialog->OKButton);
    });
    EXPECT_EQ(GetRound(NumberOfHeatRounds + 2, QStringLiteral("A"), true), 22);
    // Cancel: 255, and what was ticked counts for nothing.
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("S"));
    OnDialog([](TCustomDialogForm* Dialog) {
        Dialog->tvCheck[5]->click();  // the text file alone
        Click(Dialog->CancelButton);
    });
    // 255 marks a cancelled choice; it lies above the highest round number, 22.
    EXPECT_EQ(GetRound(1, QStringLiteral("A"), true), 255);
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("S"));
    // Without the output choice no boxes, and the destinations stay.
    OnDialog([](TCustomDialogForm* Dialog) {
        EXPECT_TRUE(Dialog->tvCheck.isEmpty());
        Click(Dialog->OKButton);
    });
    // The dialog opens on the round passed in, so OK without touching the list gives the same
    // round back.
    EXPECT_EQ(GetRound(2, QStringLiteral("H"), false), 2);
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("S"));
}

TEST_F(RequestDialogsTest, RoundListsOfComboAndListBoxes)
{
    // The limit is a global variable that other code reads too, so its value is kept here and put
    // back at the end.
    const uint16_t HeatRounds = NumberOfHeatRounds;
    NumberOfHeatRounds = 3;
    // A combo box takes its words from these two settings. They differ from the "Rnd" of a list
    // box, which shows which source was used.
    LivePreferences->DescriptionMeetingRound = QStringLiteral("Round");
    LivePreferences->DescriptionMeetingFinal = QStringLiteral("Main");
    QComboBox Combo;
    QListWidget List;
    auto ComboItems = [&Combo] {
        QStringList Items;
        for (int i = 0; i < Combo.count(); ++i)
            Items << Combo.itemText(i);
        return Items;
    };
    struct TCase {
        char Kind;
        QStringList Items;
    };
    // Kind 'X' starts at round 2 and leaves out the main. 'E' and 'R' put "(None)" in front of the
    // full list, and the blank gives the list without it.
    const TCase Cases[] = {
        {'X', {"Round:2", "Round:3"}},
        {'E', {"(None)", "Round:1", "Round:2", "Round:3", "Main"}},
        {'R', {"(None)", "Round:1", "Round:2", "Round:3", "Main"}},
        {' ', {"Round:1", "Round:2", "Round:3", "Main"}},
    };
    // An old item shows that filling clears the box first. Each later case also starts with the
    // items of the case before.
    Combo.addItem(QStringLiteral("left over"));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Kind);
        FillRoundList(&Combo, QLatin1Char(Case.Kind));
        EXPECT_EQ(ComboItems(), Case.Items);
    }
    // A list box takes its own words whatever the kind.
    List.addItem(QStringLiteral("left over"));
    FillRoundList(&List, QLatin1Char('X'));
    // Stops here on a wrong count, because item() gives null for a row that does not exist.
    ASSERT_EQ(List.count(), 4);
    EXPECT_EQ(List.item(0)->text(), QStringLiteral("Rnd:1"));
    EXPECT_EQ(List.item(2)->text(), QStringLiteral("Rnd:3"));
    EXPECT_EQ(List.item(3)->text(), QStringLiteral("Main"));
    NumberOfHeatRounds = HeatRounds;
}

} // namespace
