// A bump-up class run as a club runs it, in one session of the main window: each race saved as
// the race screen saves it, its results closed through the main window's message, the after-race
// tasks answered as an operator answers them; then the overall printout from its menu item.

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "progression/RaceChooser.h"
#include "progression/WhatRaceForm.h"
#include "support/RecordingPrintJob.h"

#include "FinalsMeetingTest.h"

#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString FirstClass = QStringLiteral("My First Class");

class BumpUpMeetingTest : public TFinalsMeetingTest {
protected:
    void SetUp() override
    {
        TFinalsMeetingTest::SetUp();
        if (HasFatalFailure())
            return;
        SetUpMeeting();
    }

    // My First Class in three heat groups of four, run as bump-up finals A, B and C that keep two
    // places each for drivers from the final below; My Second Class after it. One heat round,
    // then the finals from the lowest up. The entries file is written; the first race is next.
    static void SetUpMeeting()
    {
        for (int Row = 1; Row <= 4; ++Row) {
            const bool First = Row <= 3;
            RaceData->Name.SetValue(Row, First ? FirstClass : QStringLiteral("My Second Class"));
            RaceData->Group.SetValue(Row, First ? QChar(u'A' + Row - 1) : QChar(u' '));
            RaceData->Method.SetValue(Row, QChar(First ? RACE_METHOD_BUMP_UPS : RACE_METHOD_FINALS));
            RaceData->NumberHeats.SetValue(Row, 1);
            RaceData->NumberFinals.SetValue(Row, 1);
            RaceData->HeatSort.SetValue(Row, true);
            for (int Column = 1; Column <= 3; ++Column)
                RaceData->InEachGroupAfterSorting.SetValue(Row, Column, First ? 2 : 0);
            for (int Slot = 1; Slot <= (First ? 4 : 2); ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, Driver(First ? (Row - 1) * 4 + Slot : 40 + Slot));
        }
        const int Final = NumberOfHeatRounds + 1;
        SaveWaitingForTheFirstRace({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {3, Final}, {2, Final}, {1, Final}, {4, Final}});
    }

    struct TLine {
        int Position = 0;
        QString Name;
        int Laps = 0;
        QString Race;
    };
    // The driver lines of the overall printout's spreadsheet file, in the order printed.
    static std::vector<TLine> PrintedLines()
    {
        const QStringList Files = QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.csv")}, QDir::Files);
        EXPECT_EQ(Files.size(), 1) << Files.join(u' ').toStdString();
        std::vector<TLine> Lines;
        if (Files.isEmpty())
            return Lines;
        // ,position,,name,,ID,,"laps/ ",,race
        static const QRegularExpression Line(QStringLiteral(R"re(^,(\d+),,"?([^,"]+)"?,,\d+,,"?(\d+)[^,]*,,"([^"]*)")re"));
        for (const QString& Text : ReadCrLfLines(QDir(MeetingReportsDirectory).filePath(Files.first())))
            if (const QRegularExpressionMatch M = Line.match(Text); M.hasMatch())
                Lines.push_back({M.captured(1).toInt(), M.captured(2), M.captured(3).toInt(), M.captured(4)});
        return Lines;
    }
};

// The heats put the best four into the A final (heat group C's drivers), the next four into B and
// the slowest into C. The C final's best two go up into B as its results close, in the same
// session as the sort; B's best two into A; the overall printout lists A's drivers first with
// their A results, then B's and C's that went no higher, each once with his highest final.
TEST_F(BumpUpMeetingTest, PromotionsAfterTheSortInOneSessionAndTheOverallInTheOrderOfTheFinals)
{
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    // The heats: the higher his number, the more laps a driver does.
    RunNextRace(Ranked({4, 3, 2, 1}), 9);
    RunNextRace(Ranked({8, 7, 6, 5}), 13);
    RunNextRace(Ranked({12, 11, 10, 9}), 17);
    ASSERT_EQ(Dialogs.Texts().filter(QStringLiteral("a sort of drivers is scheduled for My First Class")).size(), 1)
        << Dialogs.Texts().join(u'|').toStdString();
    EXPECT_EQ(Entered(1), Drivers({12, 11, 10, 9}));
    EXPECT_EQ(Entered(2), Drivers({8, 7, 6, 5}));
    EXPECT_EQ(Entered(3), Drivers({4, 3, 2, 1}));
    RunNextRace(Ranked({41, 42}), 10);  // My Second Class

    // The C final: 4 and 2 go up into the last two places B keeps.
    RunNextRace(Ranked({4, 2, 3, 1}), 20);
    EXPECT_EQ(Entered(2), Drivers({8, 7, 6, 5, 4, 2}));
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 5).toStdString(), Driver(4).toStdString());
    EXPECT_EQ(RaceEntries->Promoted.GetValue(2, 6), 1);
    EXPECT_EQ(Entered(3), Drivers({4, 3, 2, 1}));

    // The B final: 2 and 7 go up into A.
    RunNextRace(Ranked({2, 7, 5, 4, 6, 8}), 25);
    EXPECT_EQ(Entered(1), Drivers({12, 11, 10, 9, 2, 7}));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 5), 1);

    // The A final, then the overall.
    RunNextRace(Ranked({10, 2, 9, 12, 7, 11}), 30);
    EXPECT_EQ(Dialogs.Texts().filter(QStringLiteral("to the next higher final is scheduled - promote?")).size(), 2);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'|').toStdString();
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_NE(Request.Kind, TDialogKind::Error) << Request.Text.toStdString();

    TScopedRealPrintSystem Real;
    LivePreferences->PrinterDestinationAll = QStringLiteral("C");
    bool Chosen = false;
    RunOnModalDialog([&Chosen](TCustomDialogForm* Dialog) {
        auto* Chooser = qobject_cast<TWhatRaceForm*>(Dialog);
        ASSERT_NE(Chooser, nullptr);
        const QList<QListWidgetItem*> Items = Chooser->RaceListBox->findItems(FirstClass, Qt::MatchContains);
        ASSERT_FALSE(Items.isEmpty());
        Chooser->RaceListBox->setCurrentItem(Items.first());
        Chosen = true;
        Dialog->OKButton->click();
    });
    MainForm->Item(QStringLiteral("MenuPrintBumpUpsOverall"))->trigger();
    ASSERT_TRUE(Chosen);
    const std::vector<TLine> Lines = PrintedLines();
    struct TExpected {
        int Number;
        QChar Final;
        int Laps;
    };
    // Each final's winner did its laps, each place one fewer.
    const TExpected Expected[] = {{10, u'A', 30}, {2, u'A', 29}, {9, u'A', 28}, {12, u'A', 27}, {7, u'A', 26}, {11, u'A', 25},
                                  {5, u'B', 23},  {4, u'B', 22}, {6, u'B', 21}, {8, u'B', 20},  {3, u'C', 18}, {1, u'C', 17}};
    ASSERT_EQ(Lines.size(), std::size(Expected));
    for (size_t i = 0; i < Lines.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(Lines[i].Position, int(i) + 1);
        EXPECT_EQ(Lines[i].Name.toStdString(), Driver(Expected[i].Number).toStdString());
        EXPECT_EQ(Lines[i].Race.toStdString(), (FirstClass + u' ' + Expected[i].Final).toStdString());
        EXPECT_EQ(Lines[i].Laps, Expected[i].Laps);
    }

    // What the entries file holds: the promoted drivers in the finals they went up to.
    ASSERT_TRUE(LoadEntries(false));
    EXPECT_EQ(Entered(1), Drivers({12, 11, 10, 9, 2, 7}));
    EXPECT_EQ(Entered(2), Drivers({8, 7, 6, 5, 4, 2}));
    EXPECT_EQ(RaceEntries->Promoted.GetValue(1, 6), 1);
}

// The same meeting summed up into a point score that gives each final's places the drivers in
// that final less the place: a driver promoted into a higher final scores there, in his place
// among all who raced it, and nowhere below (the places his promotion took are not counted there).
TEST_F(BumpUpMeetingTest, APromotedDriverScoresInTheFinalHeReached)
{
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    RunNextRace(Ranked({4, 3, 2, 1}), 9);
    RunNextRace(Ranked({8, 7, 6, 5}), 13);
    RunNextRace(Ranked({12, 11, 10, 9}), 17);
    RunNextRace(Ranked({41, 42}), 10);
    RunNextRace(Ranked({4, 2, 3, 1}), 20);
    RunNextRace(Ranked({2, 7, 5, 4, 6, 8}), 25);
    RunNextRace(Ranked({10, 2, 9, 12, 7, 11}), 30);
    ASSERT_EQ(Entered(1), Drivers({12, 11, 10, 9, 2, 7}));

    UpdateNewPointScore(QStringLiteral("Drivers in Class"), Dialogs);
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(u'|').toStdString();
    for (const TDialogRequest& Request : Dialogs.Requests())
        EXPECT_NE(Request.Kind, TDialogKind::Error) << Request.Text.toStdString();
    // A: six raced it, 2 and 7 among them; B and C without the two places that went up.
    const std::map<std::string, int> Expected{{DriverText(10), 6}, {DriverText(2), 5}, {DriverText(9), 4},
                                              {DriverText(12), 3}, {DriverText(7), 2}, {DriverText(11), 1},
                                              {DriverText(5), 6},  {DriverText(4), 5}, {DriverText(6), 4},
                                              {DriverText(8), 3},  {DriverText(3), 4}, {DriverText(1), 3}};
    EXPECT_EQ(PointScoreTotals(FirstClass), Expected);
}

}  // namespace

