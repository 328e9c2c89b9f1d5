/*
 * Runs the point score commands directly, without their window: the panel text and captions, the
 * preset points lists, a new score, and the merge of two drivers' lines. A score is a number whose
 * data file of kind D exists, while its settings lie in LivePreferences under the same number. The
 * tests therefore write small files first, call the command, then look at the file, the settings
 * and the dialogs shown.
 */
#include "records/DriverPointScoresCommands.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCustomDialogForm.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "progression/DataFileDescriptions.h"
#include "results/RenumberList.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class DriverPointScoresCommandsTest : public TDataAreaTest {
protected:
    static void WriteLines(uint16_t Number, const QStringList& Lines)
    {
        QFile File(RenumberFileName(QLatin1Char('D'), Number));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        // The last line is ended with CR LF too, so ReadLines returns one empty string more than
        // the lines written here.
        File.write((Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }
    static QStringList ReadLines(uint16_t Number)
    {
        QFile File(RenumberFileName(QLatin1Char('D'), Number));
        EXPECT_TRUE(File.open(QIODevice::ReadOnly));
        return QString::fromLatin1(File.readAll()).split(QStringLiteral("\r\n"));
    }
    // Must be called before the command that opens the dialog. Two calls in a row answer the first
    // and the second dialog in that order. Row counts from 0.
    static void Choose(int Row)
    {
        RunOnShownDialog([Row](TCustomDialogForm* Dialog) {
            Dialog->findChild<QListWidget*>()->setCurrentRow(Row);
            Dialog->OKButton->click();
        });
    }
};

TEST_F(DriverPointScoresCommandsTest, ANumberWithoutAFileIsNotInUse)
{
    EXPECT_EQ(DpsPanelText(7), QStringLiteral("Point score #7 not in use"));
    // The description is the fifth line of the file, so the four before it only fill the places.
    WriteLines(7, {"V:1", "a", "b", "c", "Winter series"});
    EXPECT_EQ(DpsPanelText(7), QStringLiteral("Winter series"));
    LivePreferences->DescriptionID1 = QStringLiteral("MbrNo");
    LivePreferences->DescriptionID2 = QStringLiteral("Status");
    EXPECT_EQ(DisqualifyID1Caption(), QStringLiteral("Disqualify drivers if their MbrNo is zero"));
    EXPECT_EQ(DisqualifyID2Caption(), QStringLiteral("Disqualify drivers if their Status value:"));
}

TEST_F(DriverPointScoresCommandsTest, PresetsFillTheListOfTheNumber)
{
    struct TCase {
        const char* Title;
        std::function<void(TResizeIntegerX2&)> Set;
        int Places, First, Last;
    };
    const TCase Cases[] = {
        {"150 down", [](TResizeIntegerX2& L) { SetSequentialPoints(L, 4, 150); }, 150, 150, 1},
        {"100 down", [](TResizeIntegerX2& L) { SetSequentialPoints(L, 4, 100); }, 100, 100, 1},
        {"Winston", [](TResizeIntegerX2& L) { SetWinstonPoints(L, 4); }, 54, 175, 1},
    };
    for (const TCase& Case : Cases) {
        TResizeIntegerX2 List(0);
        List.SetValue(4, 200, 9);  // an older, longer list goes first
        List.SetValue(3, 1, 42);   // another number's list stays
        Case.Set(List);
        EXPECT_EQ(List.GetLength(4), Case.Places) << Case.Title;
        EXPECT_EQ(List.GetValue(4, 1), Case.First) << Case.Title;
        EXPECT_EQ(List.GetValue(4, Case.Places), Case.Last) << Case.Title;
        EXPECT_EQ(List.GetValue(3, 1), 42) << Case.Title;
    }
    TResizeIntegerX2 Winston(0);
    SetWinstonPoints(Winston, 1);
    // The checked points fit steps of 5 down to place 6 (175 to 150), of 4 down to place 11 (146
    // to 130) and of 3 after that: 127 at place 12 less 41 times 3 gives 4 at place 53, and place
    // 54 ends at 1.
    const std::pair<int, int> Steps[] = {{6, 150}, {7, 146}, {11, 130}, {12, 127}, {53, 4}};
    for (const auto& [Place, Points] : Steps)
        EXPECT_EQ(Winston.GetValue(1, Place), Points) << Place;
}

TEST_F(DriverPointScoresCommandsTest, NewAsThreeStartsWithTheListsOfTwo)
{
    WriteLines(1, {"V:1", "a", "b", "c", "One"});
    WriteLines(2, {"V:1", "a", "b", "c", "Two"});
    TPreferences& P = *LivePreferences;
    // The three lists of number 2 get different values (20, 10 and 55), so a list copied into the
    // wrong one would show.
    SetSequentialPoints(P.DPSPointsForFinals, 2, 20);
    SetSequentialPoints(P.DPSPointsForQualifying, 2, 10);
    P.DPSPointsByFinal.SetValue(2, 2, 1, 55);
    EXPECT_EQ(NewDriverPointScore(), 3);
    EXPECT_TRUE(DpsFileExists(3));
    EXPECT_TRUE(P.SelectedDriverPScore.GetValue(3));
    EXPECT_EQ(P.DPSMeetWth.GetValue(3), 1);
    EXPECT_EQ(P.PointsAwardMethod.GetValue(3), QLatin1Char('1'));
    EXPECT_EQ(P.DPSPointsForFinals.GetLength(3), 20);
    EXPECT_EQ(P.DPSPointsForFinals.GetValue(3, 1), 20);
    EXPECT_EQ(P.DPSPointsForQualifying.GetValue(3, 1), 10);
    EXPECT_EQ(P.DPSPointsByFinal.GetValue(3, 2, 1), 55);
    EXPECT_TRUE(GetDataFileDescription(QLatin1Char('D'), 3).startsWith(QStringLiteral("New Driver Point Score: ")));
    const QStringList Texts = Dialogs.Texts();
    EXPECT_TRUE(Texts.join('\n').contains(QStringLiteral("New Driver Point Score#3 setup."))) << qPrintable(Texts.join('\n'));
}

TEST_F(DriverPointScoresCommandsTest, MergeRunsWithBothChosenLinesAndNothingWhenCancelled)
{
    // The fifth line is the description. Each class is its name, its drivers' lines and a closing
    // "##_##"; a driver's last field is the sum of the two before it, as 10 and 8 make 18.
    const QStringList Base = {"V:1", "Written by Tarvex", "", "SEASON RESULTS SUMMARY", "Club championship", "",
                              "Meetings included : 2    Total meetings: 6    Dropped meetings: 2    Method: Normal",
                              "1,\"1-May-2026 \",\"Round 1\"", "2,\"2-May-2026 \",\"Round 2\"", "",
                              "Buggy", "1,\"Alice Brown\",,10,8,18", "2,\"Carl Dunn\",,6,7,13", "3,Smith,,1,0,1", "##_##",
                              "Truggy", "1,\"Gus Hall\",,5,5,10", "##_##"};
    WriteLines(1, Base);
    // The first choice is kept (Smith), the second removed (Carl Dunn).
    Choose(2);
    Choose(1);
    EXPECT_TRUE(MergeDriverPointScore(1));
    const QStringList After = ReadLines(1);
    // Smith had 1 and 0, Carl Dunn 6 and 7. Smith's own 1 stays and only the 0 is filled with 7,
    // so the total is 8 and not 14, and the line moves from place 3 to 2.
    EXPECT_TRUE(After.contains(QStringLiteral("2,Smith,,1,7,8"))) << qPrintable(After.join('\n'));
    EXPECT_FALSE(After.join('\n').contains(QStringLiteral("Carl Dunn")));

    // A cancelled second choice runs nothing.
    WriteLines(1, Base);
    Choose(2);
    RunOnShownDialog([](TCustomDialogForm* Dialog) { Dialog->CancelButton->click(); });
    EXPECT_FALSE(MergeDriverPointScore(1));
    // The comparison stops at the size of Base to leave out the empty string after the last CR LF.
    EXPECT_EQ(ReadLines(1).mid(0, Base.size()), Base);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Ok), 2);
}

TEST_F(DriverPointScoresCommandsTest, NewWithEveryNumberTakenCreatesNothing)
{
    for (uint16_t Number = 1; Number <= 99; ++Number)
        WriteLines(Number, {"V:1", "a", "b", "c", "x"});
    // Numbers start at 1, so 0 can stand for no score created.
    EXPECT_EQ(NewDriverPointScore(), 0);
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList{QStringLiteral("All 99 numbers are in use - delete one first")});
}

} // namespace
