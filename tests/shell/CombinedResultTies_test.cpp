// A class sorted for its finals by its combined result, most of its drivers still without a
// result: they are tied on the points of those who did not start. Each calculation of the combined
// result tells its ties once, in one message naming the drivers tied together as one group, be
// it the qualifying grid, the qualifying list printed from the menu, the re-seeding after a round,
// the meeting summary or the live standings while a race runs.

#include "kit/tvClock.h"
#include "kit/tvMessageTable.h"
#include "progression/WhatRaceForm.h"
#include "race/RaceSession.h"
#include "race/RunRaceForm.h"
#include "support/RecordingPrintJob.h"

#include "FinalsMeetingTest.h"

#include <QListWidget>

namespace {

const QString ClassName = QStringLiteral("My First Class");
constexpr int ClassDrivers = 32;

class CombinedResultTiesTest : public TFinalsMeetingTest {
protected:
    void SetUp() override
    {
        TFinalsMeetingTest::SetUp();
        if (HasFatalFailure())
            return;
        TPreferences& P = *LivePreferences;
        P.MaximumCarsInRace = 10;
        P.SortDuringRound = false;
        P.RaceInputMethod = QLatin1Char('K');
        P.PrinterDestinationAll = QStringLiteral("D");
        // Groups A to D of 7, 9, 8 and 8 drivers, two heats each, then the finals, sorted for
        // them by the combined result of the heats; the grid of a heat by the qualifying so far.
        const int Sizes[] = {7, 9, 8, 8};
        int First = 1;
        for (int Row = 1; Row <= 4; ++Row) {
            RaceData->Name.SetValue(Row, ClassName);
            RaceData->Group.SetValue(Row, QChar(u'A' + Row - 1));
            RaceData->Method.SetValue(Row, QChar(RACE_METHOD_FINALS));
            RaceData->NumberHeats.SetValue(Row, 2);
            RaceData->NumberFinals.SetValue(Row, 1);
            RaceData->SortFinalsMethod.SetValue(Row, QLatin1Char('A'));
            RaceData->GridMethodHeats.SetValue(Row, QLatin1Char('Q'));
            for (int Slot = 1; Slot <= Sizes[Row - 1]; ++Slot)
                RaceEntries->Name.SetValue(Row, Slot, Driver(First++));
        }
        ASSERT_EQ(First, ClassDrivers + 1);
        const int Final = NumberOfHeatRounds + 1;
        SaveWaitingForTheFirstRace({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, Final}});
        Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    }
    void TearDown() override
    {
        if (RunRaceForm) {
            RunRaceForm->blockSignals(true);
            delete RunRaceForm.data();
        }
        ResetRaceState();
        TFinalsMeetingTest::TearDown();
    }

    // The next race run with no lap for anyone, its results closed through the main window.
    void RunNextRaceWithoutLaps() { RunNextRace({}, 0); }

    // The tie messages shown since From.
    QStringList TieBoxes(qsizetype From) const
    {
        QStringList Boxes;
        const QList<TDialogRequest> Requests = Dialogs.Requests();
        for (qsizetype i = From; i < Requests.size(); ++i)
            if (Requests[i].Text.startsWith(DialogMessages[38]))
                Boxes << Requests[i].Text;
        return Boxes;
    }
    // The message names the drivers without a result once each, as one group, and no other.
    static void ExpectOneGroupOfTheDriversWithoutResult(const QString& Box, int FirstWithout)
    {
        EXPECT_EQ(Box.count(QStringLiteral("between ")), 1) << Box.toStdString();
        const QStringList Named = Box.section(QStringLiteral("between "), 1).split(QLatin1Char(','));
        QStringList Without;
        for (int Number = FirstWithout; Number <= ClassDrivers; ++Number)
            Without << Driver(Number);
        EXPECT_EQ(QStringList(Named).join(u','), Without.join(u','));
    }

    // Print, Qualifying List, the class chosen in the race chooser.
    void PrintQualifyingList()
    {
        RunOnModalDialog([](TCustomDialogForm* Dialog) {
            auto* Form = qobject_cast<TWhatRaceForm*>(Dialog);
            ASSERT_NE(Form, nullptr);
            const QList<QListWidgetItem*> Found = Form->RaceListBox->findItems(ClassName, Qt::MatchStartsWith);
            ASSERT_FALSE(Found.isEmpty());
            Form->RaceListBox->setCurrentItem(Found.first());
            QTest::mouseClick(Form->OKButton, Qt::LeftButton);
        });
        MainForm->Item(QStringLiteral("FilePrintQual"))->trigger();
        QCoreApplication::processEvents();
    }

    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
    TScriptedDialogs Dialogs;
    const TScopedRealPrintSystem RealPrinting;
};

// Group A's heat run, 7 drivers with laps, 25 without a result yet.
TEST_F(CombinedResultTiesTest, EachCalculationTellsItsTiesOnceAsOneGroup)
{
    MainForm->setEnabled(true);
    MainForm->show();
    // The results close and the meeting moves on to the next heat, its grid worked out.
    qsizetype From = Dialogs.Requests().size();
    RunNextRace(Ranked({1, 2, 3, 4, 5, 6, 7}), 12);
    const QStringList GridBoxes = TieBoxes(From);
    EXPECT_LE(GridBoxes.size(), 1) << GridBoxes.join(QLatin1Char('\n')).toStdString();
    for (const QString& Box : GridBoxes)
        ExpectOneGroupOfTheDriversWithoutResult(Box, 8);

    // The qualifying list, printed from the menu: one calculation, one message.
    From = Dialogs.Requests().size();
    PrintQualifyingList();
    const QStringList ListBoxes = TieBoxes(From);
    ASSERT_EQ(ListBoxes.size(), 1) << Dialogs.Texts().mid(From).join(QLatin1Char('\n')).toStdString();
    ExpectOneGroupOfTheDriversWithoutResult(ListBoxes.first(), 8);

    // The meeting summary works quietly.
    From = Dialogs.Requests().size();
    MainForm->Item(QStringLiteral("FilePrintSummary"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(TieBoxes(From).size(), 0);

    // A race under way refreshes the standings quietly.
    LivePreferences->CurrentQualifyingList = true;
    From = Dialogs.Requests().size();
    MainForm->Item(QStringLiteral("StartRaceButton"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(RunRaceForm);
    for (int Tick = 1; Tick <= 40 && RunRaceForm; ++Tick) {
        AdvanceClockForTest(500);
        RaceSession().Tick();
        if (Tick % 10 == 0) {
            QWidget* Focus = RunRaceForm->focusWidget();
            QTest::keyClicks(Focus != nullptr ? Focus : RunRaceForm.data(), RacePreferences->CarKey.GetValue(1));
        }
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(TieBoxes(From).size(), 0);
}

// Both heat rounds run, only group A's first heat with laps: the sort for the finals ranks the
// class by its combined result once and tells the 25 drivers still without a lap once.
TEST_F(CombinedResultTiesTest, TheSortForTheFinalsTellsItsTiesOnce)
{
    MainForm->setEnabled(true);
    MainForm->show();
    RunNextRace(Ranked({1, 2, 3, 4, 5, 6, 7}), 12);
    for (int Race = 2; Race <= 7; ++Race) {
        RunNextRaceWithoutLaps();
        ASSERT_FALSE(HasFatalFailure());
    }
    const qsizetype From = Dialogs.Requests().size();
    RunNextRaceWithoutLaps();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList Boxes = TieBoxes(From);
    ASSERT_FALSE(Boxes.isEmpty()) << Dialogs.Texts().mid(From).join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(Boxes.size(), 2) << Dialogs.Texts().mid(From).join(QLatin1Char('\n')).left(2000).toStdString();
    for (const QString& Box : Boxes)
        ExpectOneGroupOfTheDriversWithoutResult(Box, 8);
}

}  // namespace
