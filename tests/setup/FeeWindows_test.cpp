/*
 * Tests the parts of the program that deal with entry fees: the treasurer's editor, the view that
 * sets calculated fees beside entered ones, and the panel that calculates a selected driver's fee.
 * The editor tests mostly write the treasurer's file themselves, open the form directly or as a
 * modal window, and read the file back. The global RaceEntries decides which records the editor
 * lists, and LivePreferences steers the calculation. What is to happen inside a modal window must
 * be arranged before it is opened, because opening it blocks until it closes.
 */
#include "setup/EditTreasurerDataForm.h"
#include "kit/tvColours.h"
#include "setup/VerifyEntryFeesDialog.h"
#include "setup/EntryFeePanel.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvEdit.h"
#include "meeting/MeetingRoutines.h"
#include "setup/MeetingSetupServices.h"

#include "kit/tvCommaText.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "shell/ApplicationHook.h"

#include "SetupTest.h"
#include "support/FifoRelease.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#include <functional>

namespace {

// Gives the tests a Touring race in row 1 and a Buggy race in row 2 with fee calculation on, and
// makes the save directory so that they can write the treasurer's file straight into it.
class FeeWindowsTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        QDir().mkpath(SaveDirectory);
        LivePreferences->MaximumCarsInRace = 4;
        LivePreferences->AutoCalcUse = true;
        RaceRow(1, QStringLiteral("Touring"), QLatin1Char('A'), 2, 0);
        RaceRow(2, QStringLiteral("Buggy"), QLatin1Char('A'), 2, 0);
    }

    static QString File() { return SaveDirectory + QStringLiteral("/Treasurers Data.dat"); }

    // Cuts the row to the grid's column count, so that it can be compared with a list of exactly
    // the visible cells.
    static QStringList GridRow(TtvStringGrid* Grid, int Row) { return Grid->Rows(Row).mid(0, Grid->ColCount()); }

    // The editor opened as the program opens it, Body run in it with its grid and its fee's edit;
    // false when it never showed.
    static bool InTreasurerEditor(const std::function<void(TCustomDialogForm*, TtvStringGrid*, TtvEdit*)>& Body)
    {
        bool Ran = false;
        // Queued before the editor opens, because EditTreasurerData returns once the window has
        // closed. Body therefore has to close it, as the tests do with OK. Ran is set before the
        // checks, so it tells that the window showed, not that Body succeeded.
        RunOnModalDialog([&](TCustomDialogForm* Dialog) {
            Ran = true;
            auto* Grid = Dialog->findChild<TtvStringGrid*>(QStringLiteral("TreasurerDataStringGrid"));
            auto* Edit = Dialog->findChild<TtvEdit*>(QStringLiteral("TreasurerEdit"));
            ASSERT_NE(Grid, nullptr);
            ASSERT_NE(Edit, nullptr);
            Body(Dialog, Grid, Edit);
        });
        EditTreasurerData();
        // Carries out pending deleteLater calls now, so a closed window does not linger until an
        // event loop next runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Ran;
    }
};

TEST_F(FeeWindowsTest, TheTreasurerEditorCorrectsAndRemovesRecordsOfDriversWhoLeft)
{
    WriteFileBytes(File(), "2018.2.9\r\nBuggy,\"Gone One\",M,10.00,False,0.00,0.00,0.00\r\n"
                           "Touring,\"Ann Lee\",M,10.00,False,0.00,0.00,0.00\r\n"
                           "Touring,\"Gone Two\",N,5.00,True,0.00,0.00,0.00,1\r\n");
    RaceEntries->Name.SetValue(1, 2, QStringLiteral("Ann Lee"));
    // Ann Lee is entered in Touring, so the grid leaves her record out and its 3 rows are the
    // heading and the two who left. Records and SetFee still count her: before the delete, record
    // 2 is Gone Two, which the grid has in row 2.
    TEditTreasurerDataForm Form;
    TtvStringGrid* Grid = Form.TreasurerDataStringGrid;
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(GridRow(Grid, 0), QStringList({"Driver's Name", "Class", "Fee"}));
    EXPECT_EQ(GridRow(Grid, 1), QStringList({"Gone One", "Buggy", "10.00"}));
    EXPECT_EQ(GridRow(Grid, 2), QStringList({"Gone Two", "Touring", "5.00"}));

    // A fee typed in and then a delete of another row: the fee comes back from the record.
    Form.SetFee(2, 7.25);
    Grid->SetRow(1);
    Form.DeleteButtonClick();
    ASSERT_EQ(Form.Records().size(), 2);
    EXPECT_EQ(GridRow(Grid, 1), QStringList({"Gone Two", "Touring", "5.00"}));

    // With Gone One deleted, record 0 is Ann Lee and record 1 is Gone Two. Her fee can be set
    // although the grid does not list her. Fees set this way reach the file through SaveRecords.
    Form.SetFee(1, 1234.50);
    Form.SetFee(0, 12345.67);
    Form.SaveRecords();
    // Saving writes its own version line, 2018.2.7, over the 2018.2.9 that was read, and keeps the
    // extra last field of Gone Two's record.
    EXPECT_EQ(ReadCrLfLines(File()), QStringList({"2018.2.7", "Touring,\"Ann Lee\",M,12345.67,False,0.00,0.00,0.00",
                                                  "Touring,\"Gone Two\",N,1234.50,True,0.00,0.00,0.00,1"}));
}

// The fee of a record is edited over its cell: the editor opens on the fee, selected, and what
// is typed there replaces it and is written however the editor is left.
TEST_F(FeeWindowsTest, AFeeTypedOverItsCellIsShownAndWrittenOnOk)
{
    struct TCase {
        const char* What;
        QString Typed;
        int Leave;  // 0: Tab, 1: Return, 2: straight to OK
        QString Shown;
        QString Written;
    };
    const TCase Cases[] = {
        {"a whole fee left by Tab", QStringLiteral("30"), 0, QStringLiteral("30.00"), QStringLiteral("30.00")},
        {"pounds and pence left by Return", QStringLiteral("30.50"), 1, QStringLiteral("30.50"), QStringLiteral("30.50")},
        {"a fee with one decimal left by Return", QStringLiteral("12.5"), 1, QStringLiteral("12.50"), QStringLiteral("12.50")},
        {"a comma for the point, straight to OK", QStringLiteral("30,5"), 2, QStringLiteral("30.50"),
         QStringLiteral("30.50")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Written afresh for each case, since OK in the case before has replaced the fee.
        WriteFileBytes(File(), "2018.2.9\r\nTouring,\"Online 4\",\" \",25.00,False,0.00,0.00,0.00\r\n");
        QString Opened, Shown;
        const bool Ran = InTreasurerEditor([&](TCustomDialogForm* Dialog, TtvStringGrid* Grid, TtvEdit* Edit) {
            ASSERT_EQ(GridRow(Grid, 1), QStringList({"Online 4", "Touring", "25.00"}));
            // Column 2, row 1 is the fee of the first record. CellRect is in the grid's
            // coordinates but the click goes to the viewport, hence the mapping.
            QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                              Grid->viewport()->mapFrom(Grid, Grid->CellRect(2, 1).center()));
            ASSERT_TRUE(Edit->isVisible());
            ASSERT_TRUE(Edit->hasFocus());
            Opened = Edit->text();
            // The fee opens selected: what is typed replaces it.
            EXPECT_EQ(Edit->selectedText(), Opened);
            QTest::keyClicks(Edit, Case.Typed);
            if (Case.Leave == 0)
                QTest::keyClick(Edit, Qt::Key_Tab);
            else if (Case.Leave == 1)
                QTest::keyClick(Edit, Qt::Key_Return);
            // Has to be read before OK closes the window. Going straight to OK leaves no moment in
            // between, so that case checks the file alone.
            if (Case.Leave != 2)
                Shown = Grid->Cells(2, 1);
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
        ASSERT_TRUE(Ran);
        EXPECT_EQ(Opened, "25.00");
        if (Case.Leave != 2) {
            EXPECT_EQ(Shown, Case.Shown) << "the cell shows the fee as soon as the editor is left";
        }
        const QStringList Lines = ReadCrLfLines(File());
        ASSERT_EQ(Lines.size(), 2);
        EXPECT_EQ(Lines.at(1), QStringLiteral("Touring,\"Online 4\",\" \",%1,False,0.00,0.00,0.00").arg(Case.Written));
    }
}

// Escape in the fee's editor: the cell shows the fee kept, the editor opens on it again, and OK
// writes the fee the window shows, not the one dropped.
TEST_F(FeeWindowsTest, EscapeInAFeeShowsAndWritesTheFeeKept)
{
    // A named object, so the hook stays in place while the window is open and the keys are sent.
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    WriteFileBytes(File(), "2018.2.9\r\nTouring,\"Online 4\",\" \",12.57,False,0.00,0.00,0.00\r\n");
    const bool Ran = InTreasurerEditor([](TCustomDialogForm* Dialog, TtvStringGrid* Grid, TtvEdit* Edit) {
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(2, 1).center()));
        ASSERT_TRUE(Edit->hasFocus());
        // Replaces the selected 12.57, so an Escape that failed to drop the typing would leave 3
        // to be shown and written.
        QTest::keyClicks(Edit, QStringLiteral("3"));
        QTest::keyClick(Edit, Qt::Key_Escape);
        EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("12.57"));
        EXPECT_TRUE(Edit->isVisible());
        EXPECT_TRUE(Edit->hasFocus());
        EXPECT_EQ(Edit->text(), QStringLiteral("12.57"));
        EXPECT_TRUE(Dialog->isVisible()) << "Escape in the fee closed the window";
        QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
    });
    ASSERT_TRUE(Ran);
    const QStringList Lines = ReadCrLfLines(File());
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines.at(1), QStringLiteral("Touring,\"Online 4\",\" \",12.57,False,0.00,0.00,0.00"));
}

// A missing file counts as no records rather than as unreadable, and saving still creates it with
// just the version line.
TEST_F(FeeWindowsTest, TheEditorOfAMeetingWithoutTreasurerDataIsEmpty)
{
    TEditTreasurerDataForm Form;
    EXPECT_TRUE(Form.Records().isEmpty());
    EXPECT_EQ(Form.TreasurerDataStringGrid->Cells(0, 1), QString());
    Form.SaveRecords();
    EXPECT_EQ(ReadCrLfLines(File()), QStringList({"2018.2.7"}));
}

// A treasurer's file that cannot be read (a short record, a FIFO under its name) is never
// written over by the editor: the window says so, and OK leaves the file as it was unless the
// user chose to start it anew, which keeps the unreadable file beside it.
TEST_F(FeeWindowsTest, TheEditorNeverWritesOverAFileItCouldNotRead)
{
    // Driver A's record stops after four fields where a full one has eight. Driver B's is
    // complete, so one short record is enough to make the whole file count as unreadable.
    const QByteArray Short = "2018.2.7\r\nTouring,\"Driver A\",A,15.00\r\nTouring,\"Driver B\",B,20.00,False,0.00,0.00,0.00\r\n";
    struct TCase {
        const char* What;
        bool Fifo;
        int Answer;  // 1: leave it, 2: start anew
    };
    const TCase Cases[] = {
        {"a short record, left as it is", false, 1},
        {"a short record, started anew", false, 2},
        {"a FIFO, left as it is", true, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Clears what the case before left, so that the FIFO can take the name and a .damaged file
        // found later comes from this case.
        QFile::remove(File());
        QFile::remove(File() + QStringLiteral(".damaged"));
        // Opening a FIFO to read normally waits for a writer, so an editor that simply opened the
        // file would hang. The optional is filled for the FIFO case alone and ends with the round.
        std::optional<TFifoRelease> Fifo;
        if (Case.Fifo)
            ASSERT_TRUE(Fifo.emplace(File()).Made());
        else
            WriteFileBytes(File(), Short);
        TScriptedDialogs Told;
        Told.Answer(TDialogAnswer::Button(Case.Answer), QStringLiteral("Start it anew, with no records?"));
        bool Shown = false;
        RunOnModalDialog([&](TCustomDialogForm* Dialog) {
            auto* Label = Dialog->findChild<QLabel*>(QStringLiteral("UnreadableLabel"));
            ASSERT_NE(Label, nullptr);
            Shown = Label->isVisible();
            QTest::mouseClick(Dialog->OKButton, Qt::LeftButton);
        });
        EditTreasurerData();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Shown) << "the window does not say the file could not be read";
        EXPECT_EQ(Told.Texts().filter(QStringLiteral("Error reading Treasurer's Data")).size(), 1) << Told.Texts().join('|').toStdString();
        // No answer left over proves that the question about starting anew was really asked.
        EXPECT_EQ(Told.PendingAnswers(), 0);
        if (Case.Answer == 1) {
            // Reading a FIFO back could block, so the check is that no ordinary file has taken its
            // place; the short file must match byte for byte.
            if (Case.Fifo)
                EXPECT_FALSE(QFileInfo(File()).isFile());
            else
                EXPECT_EQ(ReadFileBytes(File()), Short);
            EXPECT_FALSE(QFileInfo::exists(File() + QStringLiteral(".damaged")));
        } else {
            EXPECT_EQ(ReadCrLfLines(File()), QStringList({"2018.2.7"}));
            EXPECT_EQ(ReadFileBytes(File() + QStringLiteral(".damaged")), Short);
        }
        EXPECT_FALSE(Fifo && Fifo->Released()) << "the editor waited on a FIFO";
    }
    // A file that reads: no word of it, and OK writes it as ever.
    QFile::remove(File());
    WriteFileBytes(File(), "2018.2.7\r\nTouring,\"Driver B\",B,20.00,False,0.00,0.00,0.00\r\n");
    TEditTreasurerDataForm Form;
    EXPECT_FALSE(Form.Unreadable());
    EXPECT_TRUE(Form.SaveRecords());
}

// Both drivers are entered at 10. That is what the calculation gives for M, so Ann Lee's row keeps
// a normal colour, while X calculates to something else and turns Bob Exempt's row red. Viewing
// the difference must not change the entered fee.
TEST_F(FeeWindowsTest, TheVerifyViewDrawsDifferingRowsRed)
{
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Lee"));
    RaceEntries->ID2.SetValue(1, 1, u'M');
    RaceEntries->EntryFees.SetValue(1, 1, 10);
    RaceEntries->Name.SetValue(2, 1, QStringLiteral("Bob Exempt"));
    RaceEntries->ID2.SetValue(2, 1, u'X');
    RaceEntries->EntryFees.SetValue(2, 1, 10);
    TCustomDialogForm* Dialog = MakeVerifyEntryFeesDialog();
    TtvStringGrid* Grid = VerifyEntryFeesGrid(Dialog);
    ASSERT_NE(Grid, nullptr);
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(GridRow(Grid, 0), QStringList({"Race Class", "Driver", "Calculated", "Entries"}));
    EXPECT_EQ(GridRow(Grid, 2).mid(0, 2), QStringList({"Buggy", "Bob Exempt"}));

    const auto ColourOf = [&](int Row) {
        QBrush Brush;
        QFont Font;
        QColor Colour;
        QChar Style;
        // Calls the grid's colour handler directly, so the colour can be checked without painting
        // the window.
        Grid->OnGetCellColor(Grid, Row, 1, 0, Brush, Font, Colour, Style);
        return Colour;
    };
    EXPECT_NE(ColourOf(1), ProgramColour::AlertText);
    EXPECT_EQ(ColourOf(2), ProgramColour::AlertText);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(2, 1), 10);

    Dialog->show();
    if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
        Dialog->grab().save(QString::fromLocal8Bit(Shot));
    delete Dialog;
}

TEST_F(FeeWindowsTest, TheAutoCalcSettingsLinkOpensTheDriverEntryPageThenCalculatesAgain)
{
    LivePreferences->OptionsID2 = true;
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Ann Lee"));
    RaceEntries->ID2.SetValue(1, 1, u'M');
    QWidget Page;
    auto* FeeEdit = new TtvEdit(&Page);
    int Refreshes = 0;
    auto* Panel = new TEntryFeePanel(&Page, FeeEdit, [&](bool) { ++Refreshes; });
    // A child widget counts as visible once its parent is shown, so the page must be shown before
    // the link is tested.
    Page.show();
    Panel->Select(1, 1);
    ASSERT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 10);
    ASSERT_TRUE(Panel->AutoCalcSettingsQuickLink->isVisible());

    // Without the preferences window the request is only recorded.
    {
        TRecordedCalls Recorded;
        QTest::mouseClick(Panel->AutoCalcSettingsQuickLink, Qt::LeftButton);
        EXPECT_EQ(Recorded.Arguments(QStringLiteral("OpenPreferencesForm")), QList<QStringList>({{"Driver Entry"}}));
    }

    // Through the meeting layer the opener set at start-up is reached; what the operator changed
    // there is calculated at once.
    const TScopedSeam<TMeetingSetupServices*> Services(MeetingSetupServices, MeetingLayerSetupServices());
    QStringList Opened;
    // Stands in for the preferences window: it notes the page asked for and raises the standard
    // fee from 10 to 12.5, which the panel must pick up when the opener returns.
    const TScopedSeam<TPreferencesPageOpener> Opener(PreferencesPageOpener, [&](const QString& Caption) {
        Opened << Caption;
        LivePreferences->AutoCalcStandard = 12.5;
    });
    QTest::mouseClick(Panel->AutoCalcSettingsQuickLink, Qt::LeftButton);
    EXPECT_EQ(Opened, QStringList({"Driver Entry"}));
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 12.5);
    EXPECT_EQ(Panel->AutoCalcDetailsComboBox->itemText(1), "Touring:12.50");
    EXPECT_GT(Refreshes, 0);

    // The link shows only while fees are calculated and ID#2 is in use.
    LivePreferences->OptionsID2 = false;
    // The panel has to be set up again after the option changes, as it decides there whether to
    // show the link.
    Panel->SetupForAutoCalc(false);
    EXPECT_FALSE(Panel->AutoCalcSettingsQuickLink->isVisible());
}

}  // namespace
