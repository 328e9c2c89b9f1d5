// The Sound Files pages, the speech settings dialog and the Overall Speech Settings page: the rows
// of every section, the grid as the operator sees it, the dialog driven offscreen and the speech
// heard through the recording engine.

#include "PreferencesWindowTest.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvComboBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTranslation.h"
#include "meeting/ApplyPreferences.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "platform/SoundClip.h"
#include "platform/SpeechEngineRecording.h"
#include "preferences/PagesSounds.h"
#include "preferences/SoundFilesSections.h"
#include "preferences/SpeechSettingsDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Sets a list to Count spoken elements "Text 1" .. "Text Count".
void FillSpoken(TResizeSpeechInfo& List, int Count, const QString& Text = QStringLiteral("Text"))
{
    // Clearing first drops elements left from the copied settings, so Count is the exact length of
    // the list afterwards; a Count of 0 leaves it empty. Only the spoken text is written, the
    // other fields of each element are not touched here.
    List.Clear();
    for (int Index = 1; Index <= Count; ++Index)
        List.SpeechText.SetValue(Index, Text + QLatin1Char(' ') + QString::number(Index));
}

// Fixture for the sound pages. It swaps the global Sounds folder for one of its own, makes a page
// on the edited set through Make(), and answers the modal speech dialog through EditRow(). The
// global state it changes is put back in TearDown(), so a test that changes further globals has to
// restore them itself.
class SoundPagesTest : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        TPreferencesWindowTest::SetUp();
        LocalPreferences = new TPreferences;
        // The edited set starts as a copy of the live one. A test can then change a value in just
        // one of the two and see from the page which set it reads, as the finish race test does
        // with the race word.
        LivePreferences->CopyTo(*LocalPreferences);
        FOldSounds = Sounds;
        Sounds = Path(QStringLiteral("Sound Files"));
        QDir().mkpath(Sounds);
        // Step 0 is the ordinary mode, in which the dialog opens modally. Steps 1 and 2 open it
        // unshown and return at once, so a step left over from another test would leave
        // RunOnModalDialog() with no dialog to answer.
        MultiEditSpeechStep = 0;
    }

    void TearDown() override
    {
        // FPage is a QPointer, so it is null when the test has already deleted its page, and
        // deleting null does nothing. The page goes while the preferences are still there, before
        // the base class tears down.
        delete FPage.data();
        // A closed speech dialog object stays alive behind these globals. Both are deleted here,
        // otherwise a later test that expects no dialog would find the one left by this test.
        for (QPointer<TGetSpeechSettingsForm>* Dialog : {&SpeechSettingsDialog, &SpeechSettingsTargetDialog}) {
            delete Dialog->data();
            *Dialog = nullptr;
        }
        MultiEditSpeechStep = 0;
        Sounds = FOldSounds;
        // Ends the sound service for those tests that restarted it with the recording engine. It
        // runs after every test, whether or not that test used sound.
        SoundFree();
        TPreferencesWindowTest::TearDown();
    }

    TPreferences& Local() { return *LocalPreferences; }

    // Makes the page of that id as the editing window (or, with ViewCopy, the View Copy window)
    // would, shown so that its grid lays out.
    template <class TPage>
    TPage& Make(uint8_t PageId, bool ViewCopy = false)
    {
        // The View Copy window shows a set of its own, here a copy of the edited one as it stands
        // now, so changes a test wants to see there must be made before this call. A test that
        // passes true deletes ViewPreferences once the page is gone.
        if (ViewCopy) {
            ViewPreferences = new TPreferences;
            Local().CopyTo(*ViewPreferences);
        }
        for (const TPrefPageSpec& Spec : SoundPreferencePages()) {
            if (Spec.PageId != PageId)
                continue;
            // The cast is unchecked: TPage must be the class which the maker of this PageId
            // builds. MakeSoundFiles() fits the section pages and TPreferencesSpeechForm the
            // overall speech page; a wrong pairing would compile and then misbehave.
            auto* Page = static_cast<TPage*>(Spec.Maker(Spec));
            FinishCreateForm(Page, ViewCopy, false);
            // A fixed size and one round of events give the grid its final geometry. Tests that
            // click on a cell take the position from CellRect(), which needs the layout done.
            Page->resize(1000, 700);
            Page->show();
            QApplication::processEvents();
            // Only the latest page is remembered. Tests that make one page after another therefore
            // delete the earlier one through FPage.data() before they call Make() again.
            FPage = Page;
            return *Page;
        }
        // The function returns a reference, so it can't use ASSERT, which needs a void function.
        // GoogleTest reports the exception as a failure of the test.
        throw std::runtime_error("no such page");
    }

    TPreferencesSoundsFilesForm& MakeSoundFiles(uint8_t PageId, bool ViewCopy = false)
    {
        return Make<TPreferencesSoundsFilesForm>(PageId, ViewCopy);
    }

    // Opens the dialog on Row of the page and runs Action in it.
    void EditRow(TPreferencesSoundsFilesForm& Page, int Row, const std::function<void(TGetSpeechSettingsForm&)>& Action)
    {
        // Shows that the dialog really opened. Without it, a page that opened nothing would skip
        // every expectation inside Action and the test would still pass.
        bool Ran = false;
        // The handler has to be set up before the cell editor is called, because that call blocks
        // in the modal dialog until something closes it.
        RunOnModalDialog([&](TCustomDialogForm* Dialog) {
            auto* Speech = qobject_cast<TGetSpeechSettingsForm*>(Dialog);
            ASSERT_NE(Speech, nullptr);
            Ran = true;
            Action(*Speech);
            // An Action that only looks at the dialog may leave it open. Cancelling it here ends
            // the modal loop; after an OK or Cancel click the dialog is hidden or has a result,
            // and this step is passed over.
            if (Speech->isVisible() && Speech->ModalResult() == mrNone)
                Speech->CancelButton->click();
        });
        QWidget* Ctrl1 = nullptr;
        QWidget* Ctrl2 = nullptr;
        // Calls the grid's editor handler directly with column 2, without a mouse click. Row
        // therefore goes straight to the handler and need not be the current row. Both control
        // pointers must still be null afterwards: the page edits in its dialog and gives the grid
        // no editor to place in the cell.
        Page.SoundFilesStringGridOnCellEditor(Page.SoundFilesStringGrid, 2, Ctrl1, Ctrl2, Row);
        EXPECT_TRUE(Ran);
        EXPECT_EQ(Ctrl1, nullptr);
        EXPECT_EQ(Ctrl2, nullptr);
    }

    // Deletes Row of the page's grid through its line menu, as the operator does.
    static void DeleteLine(TPreferencesSoundsFilesForm& Page, int Row)
    {
        TtvStringGrid* Grid = Page.SoundFilesStringGrid;
        // Moving the current cell must not open the dialog.
        Grid->SetCellSelectOff();
        Grid->SetRow(Row);
        // DeleteCurrentLine() works on the current row, so a grid that had not moved there would
        // lose a different line.
        ASSERT_EQ(Grid->Row(), Row);
        Grid->DeleteCurrentLine();
        QApplication::processEvents();
    }

    // The grid has one fixed heading row, so the data rows number one less than RowCount(), and
    // grid row N is row N of the section.
    static int DataRows(const TPreferencesSoundsFilesForm& Page) { return Page.SoundFilesStringGrid->RowCount() - 1; }

    // A tenth of a second of silence, so that the sound can also be played.
    void MakeSoundFile(const QString& Name)
    {
        TPcmClip Clip;
        Clip.SampleRate = 8000;
        // The fill is counted in bytes. With two bytes for a mono sample, 1600 bytes are 800
        // samples, and 800 / 8000 gives the tenth of a second.
        Clip.Samples.fill('\0', 1600);
        QString Error;
        ASSERT_TRUE(SaveWaveFile(Sounds + QLatin1Char('/') + Name, Clip, Error)) << Error.toStdString();
    }

    // Follows the page made last and turns null by itself when the page is deleted, whether by the
    // test or by TearDown().
    QPointer<TPreferencePageForm> FPage;
    QString FOldSounds;
};

// ---- The sections as data ----

TEST_F(SoundPagesTest, CountdownRowsEditTheirSetEntryAndTimePair)
{
    // The first argument is the set, the second the entry within it and the third the value. Here
    // entry 1 of set 2 becomes 7:30 and entry 22 of set 1 becomes 0:10.
    Local().CountdownLeftMins.SetValue(2, 1, 7);
    Local().CountdownLeftSecs.SetValue(2, 1, 30);
    Local().CountdownLeftMins.SetValue(1, 22, 0);
    Local().CountdownLeftSecs.SetValue(1, 22, 10);

    // Each set takes 23 rows: 22 countdown entries and one warning. Row 24 is thus the first row
    // of set 2, since 24 - 23 = 1, and it carries the heading of that set.
    const TSoundFilesRow Row24 = SoundFilesRow(207, 24, Local(), *LivePreferences);
    EXPECT_EQ(Row24.List, &Local().WavCountdown2);
    EXPECT_EQ(Row24.Index, 1);
    EXPECT_EQ(Row24.Heading, QStringLiteral("Set #2 - Countdown to race"));
    EXPECT_EQ(Row24.Description, QStringLiteral("7 mins 30 secs"));
    EXPECT_EQ(Row24.TimeLabel, QStringLiteral("Countdown Time:"));
    ASSERT_TRUE(Row24.Time.IsSet());
    EXPECT_EQ(Row24.Time.Minutes(), 7);
    EXPECT_EQ(Row24.Time.Seconds(), 30);
    // The row is const, yet Store() writes through to the edited preferences. Entry 1 of set 1 is
    // compared with the live set afterwards, because a store to the wrong set would make the two
    // differ.
    Row24.Time.Store(8, 15);
    EXPECT_EQ(Local().CountdownLeftMins.GetValue(2, 1), 8);
    EXPECT_EQ(Local().CountdownLeftSecs.GetValue(2, 1), 15);
    EXPECT_EQ(Local().CountdownLeftMins.GetValue(1, 1), LivePreferences->CountdownLeftMins.GetValue(1, 1));

    // Row 22 is the last countdown entry of set 1. Its heading is empty because the heading stands
    // on the first row of a set only.
    const TSoundFilesRow Row22 = SoundFilesRow(207, 22, Local(), *LivePreferences);
    EXPECT_EQ(Row22.List, &Local().WavCountdown1);
    EXPECT_EQ(Row22.Index, 22);
    EXPECT_EQ(Row22.Description, QStringLiteral("0 mins 10 secs"));
    EXPECT_TRUE(Row22.Heading.isEmpty());

    // The 23rd row of each set, 23 and 46, is the warning. It edits a single sound, so Item is
    // filled where the countdown rows fill List and Index, and it has no time pair.
    for (const auto& [Row, Set] : {std::pair{23, 1}, std::pair{46, 2}}) {
        const TSoundFilesRow Warning = SoundFilesRow(207, Row, Local(), *LivePreferences);
        EXPECT_EQ(Warning.Item, &Local().WavCallResultsOpen[Set]) << Row;
        EXPECT_EQ(Warning.Description, QStringLiteral("Warning re open previous results"));
        EXPECT_FALSE(Warning.Time.IsSet());
    }
    // Two sets of 22 entries and one warning: 2 * (22 + 1) = 46.
    EXPECT_EQ(SoundFilesSectionRows(207, Local()), 46);
}

TEST_F(SoundPagesTest, SingleRowsNameTheirOwnSound)
{
    // Some descriptions are built from words in the settings. Setting them here makes the expected
    // texts independent of the defaults: "Heat" gives "Heat number", "Final" stands alone, and the
    // third start description is shared by four rows of page 220.
    Local().DescriptionMeetingRace = QStringLiteral("Heat");
    Local().DescriptionMeetingFinal = QStringLiteral("Final");
    Local().RaceStartDescriptions[3].Description = QStringLiteral("Fastest lap(s)");
    // A row edits either a single sound or one element of a list, so one of Item and List is null
    // in each case. Index counts only where List is given; for a single sound it is a filler.
    struct TCase {
        uint16_t Page;
        int Row;
        QString Description;
        const TSpeechInfo* Item;
        const TResizeSpeechInfo* List;
        int Index;
    };
    TPreferences& P = Local();
    // Rows and list indexes differ by what stands above them. On page 213 row 1 is the call
    // itself, so row 4 is grid 3. On page 220 the blocks start nine rows apart, so rows 3, 12, 21
    // and 30 are all element 3 of their own lists. Texts are compared exactly, which includes the
    // trailing blank of "Best time of " and the double blank on page 224.
    const QList<TCase> Cases{
        {211, 7, QStringLiteral("Cleared practice sound queue"), &P.WavPracticePurgeQueue, nullptr, 0},
        {213, 1, QStringLiteral("Call next race grid"), &P.WavGridsCall, nullptr, 0},
        {213, 4, QStringLiteral("Grid #3"), nullptr, &P.WavGridsNo, 3},
        {215, 2, QStringLiteral("Call for volunteer marshals"), &P.WavVolunteerMarshals, nullptr, 0},
        {217, 2, QStringLiteral("Heat number"), &P.WavRaceNumber, nullptr, 0},
        {217, 4, QStringLiteral("Final"), &P.WavFinal, nullptr, 0},
        {219, 4, QStringLiteral("Best time of "), &P.WavBestTimeOf, nullptr, 0},
        {220, 3, QStringLiteral("Fastest lap(s)"), nullptr, &P.WavRaceReady1, 3},
        {220, 12, QStringLiteral("Fastest lap(s)"), nullptr, &P.WavRaceStart1, 3},
        {220, 21, QStringLiteral("Fastest lap(s)"), nullptr, &P.WavRaceReady2, 3},
        {220, 30, QStringLiteral("Fastest lap(s)"), nullptr, &P.WavRaceStart2, 3},
        {220, 35, QStringLiteral("Delayed Race Start"), &P.WavRaceDelayBeep2, nullptr, 0},
        {221, 3, QStringLiteral("Being lapped by second"), nullptr, &P.WavBeingLapped, 2},
        {221, 18, QStringLiteral("Comments"), &P.WavRaceComments, nullptr, 0},
        {222, 7, QStringLiteral("Return Transponders"), &P.WavReturnTransponders, nullptr, 0},
        {224, 6, QStringLiteral("Connection to decoder  lost in quick test"), &P.WavDecoderConnectionLost, nullptr, 0},
        {254, 4, QStringLiteral("Startup Wizard"), &P.WavStartupWizard, nullptr, 0},
        {255, 4, QStringLiteral("Start Indiv Race"), &P.WavSuperPoleStartIndividualRace, nullptr, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 row %2").arg(Case.Page).arg(Case.Row).toStdString());
        const TSoundFilesRow Row = SoundFilesRow(Case.Page, Case.Row, P, *LivePreferences);
        EXPECT_EQ(Row.Description, Case.Description);
        EXPECT_EQ(Row.Item, Case.Item);
        EXPECT_EQ(Row.List, Case.List);
        // The index of a single sound's row is left unchecked, as it has no meaning without a
        // list.
        if (Case.List != nullptr) {
            EXPECT_EQ(Row.Index, Case.Index);
        }
        EXPECT_FALSE(Row.Time.IsSet());
    }
}

TEST_F(SoundPagesTest, ChristmasTreeRowsAreTheTopFinalThenHalvesQuartersAndEighths)
{
    // The expectations below are written for seven elements, one row for each. Should the list
    // have another length, the test stops here and doesn't read rows that don't exist.
    ASSERT_EQ(Local().WavChristmasTreeFinals.Count(), 7);
    EXPECT_EQ(SoundFilesSectionRows(251, Local()), 7);
    QStringList Descriptions;
    for (int Row = 1; Row <= 7; ++Row) {
        const TSoundFilesRow Tree = SoundFilesRow(251, Row, Local(), *LivePreferences);
        Descriptions << Tree.Description;
        EXPECT_EQ(Tree.List, &Local().WavChristmasTreeFinals);
        EXPECT_EQ(Tree.Index, Row);
        EXPECT_TRUE(Tree.TimeLabel.trimmed().isEmpty());
    }
    // The texts are gathered in the loop and compared once, so a failure prints the whole order.
    // After the top final come the odd and even halves of 1/2, then of 1/4 and of 1/8.
    EXPECT_EQ(Descriptions, (QStringList{QStringLiteral("Top final"), QStringLiteral("1/2 Odd"), QStringLiteral("1/2 Even"),
                                         QStringLiteral("1/4 Odd"), QStringLiteral("1/4 Even"), QStringLiteral("1/8 Odd"),
                                         QStringLiteral("1/8 Even")}));
    EXPECT_EQ(SoundFilesRow(251, 1, Local(), *LivePreferences).Heading, QStringLiteral("Christmas Tree finals"));
}

TEST_F(SoundPagesTest, OnlyTheListedTextsPassThroughTheTranslation)
{
    // The translation tables are global. The checks in this test are EXPECTs, which do not return
    // early, so the restore at the end is reached even when some of them fail; an ASSERT added in
    // between could skip it.
    const bool OldActive = TranslationActive;
    const QStringList OldNative = NativeTexts, OldTranslated = TranslatedTexts;
    TranslationActive = true;
    // The two lists belong together by position: the text at one place here is replaced by the one
    // at the same place in TranslatedTexts. "Siren #1" and "Calling Grids" are included although
    // their rows must keep the English words, which shows that having a translation is not enough.
    NativeTexts = QStringList{QStringLiteral("Top final"), QStringLiteral(" Odd"), QStringLiteral("Laps"),
                              QStringLiteral("Siren #1"), QStringLiteral("Warning re open previous results"),
                              QStringLiteral("Next race"), QStringLiteral("Calling Grids")};
    TranslatedTexts = QStringList{QStringLiteral("Finale"), QStringLiteral(" impair"), QStringLiteral("Tours"),
                                  QStringLiteral("Sirene 1"), QStringLiteral("Resultats ouverts"),
                                  QStringLiteral("Course suivante"), QStringLiteral("Grilles")};
    struct TCase {
        uint16_t Page;
        int Row;
        QString Heading;
        QString Description;
    };
    // For "1/2 Odd" only the part " Odd", with its leading blank, is looked up, so the result is
    // "1/2 impair". Heading and description are treated separately: page 224 translates its
    // heading, while page 213 leaves "Calling Grids" alone although the table holds "Grilles" for
    // it.
    for (const TCase& Case : {TCase{251, 1, QStringLiteral("Christmas Tree finals"), QStringLiteral("Finale")},
                              TCase{251, 2, QString(), QStringLiteral("1/2 impair")},
                              TCase{219, 1, QStringLiteral("Calling Laps/Times"), QStringLiteral("Tours")},
                              TCase{211, 1, QStringLiteral("Miscellaneous race/practice"), QStringLiteral("Siren #1")},
                              TCase{207, 23, QString(), QStringLiteral("Resultats ouverts")},
                              TCase{224, 1, QStringLiteral("Course suivante"), QStringLiteral("Call next race (at 1m 55 secs)")},
                              TCase{213, 1, QStringLiteral("Calling Grids"), QStringLiteral("Call next race grid")}}) {
        const TSoundFilesRow Row = SoundFilesRow(Case.Page, Case.Row, Local(), *LivePreferences);
        EXPECT_EQ(Row.Heading, Case.Heading) << Case.Page << " row " << Case.Row;
        EXPECT_EQ(Row.Description, Case.Description) << Case.Page << " row " << Case.Row;
    }
    TranslationActive = OldActive;
    NativeTexts = OldNative;
    TranslatedTexts = OldTranslated;
}

TEST_F(SoundPagesTest, SuperPoleWarningRowEditsTheWarningTime)
{
    Local().SuperPoleWarningMinutes = 1;
    Local().SuperPoleWarningSeconds = 5;
    // The description is put together from the time pair when the row is asked for, so 1 and 5 set
    // above appear as "Warning at 1 mins 5 secs".
    const TSoundFilesRow Row = SoundFilesRow(255, 5, Local(), *LivePreferences);
    EXPECT_EQ(Row.Heading, QStringLiteral("Super Pole, warning before Individual Run"));
    EXPECT_EQ(Row.Description, QStringLiteral("Warning at 1 mins 5 secs"));
    EXPECT_EQ(Row.Item, &Local().WavSuperPoleWarningIndividualRun);
    EXPECT_EQ(Row.TimeLabel, QStringLiteral("Warning for Super Pole Run"));
    // The two values are handled apart: 2 is stored as it is, while -3 ends up as 0 and does not
    // wrap round to a large number.
    Row.Time.Store(2, -3);
    EXPECT_EQ(Local().SuperPoleWarningMinutes, 2);
    // A word holds no negative number.
    EXPECT_EQ(Local().SuperPoleWarningSeconds, 0);
}

TEST_F(SoundPagesTest, SectionRowCountsFollowTheirLists)
{
    // Page 209 follows this value with 12 rows. The three lists below set the row counts of the
    // growing pages.
    Local().MaximumCarsInRace = 12;
    FillSpoken(Local().WavCarPositions, 5);
    FillSpoken(Local().WavRaceLeft, 3);
    Local().WavAFinalPositions.Clear();
    // The growing sections show more than their elements. Page 214 has 5 elements and a row for a
    // new one, 6 in all. Page 223 puts the standard calling first: 1 + 3 + 1 = 5. Page 239 still
    // shows one row for its empty list, so that there is something to click.
    const QList<QPair<int, int>> Expected{{207, 46}, {209, 12}, {211, 7}, {213, 13}, {214, 6}, {215, 2},
                                          {217, 5},  {219, 7},  {220, 36}, {221, 18}, {222, 7}, {223, 5},
                                          {224, 7},  {239, 1},  {251, 7},  {254, 4},  {255, 5}};
    for (const auto& [Page, Rows] : Expected) {
        EXPECT_TRUE(IsSoundFilesSection(uint16_t(Page)));
        EXPECT_EQ(SoundFilesSectionRows(uint16_t(Page), Local()), Rows) << Page;
        // Only these three sections can gain and lose elements; the others have a set of rows that
        // the operator can't extend.
        EXPECT_EQ(SoundFilesSectionGrows(uint16_t(Page)), Page == 214 || Page == 223 || Page == 239) << Page;
    }
    EXPECT_FALSE(IsSoundFilesSection(140));
}

TEST_F(SoundPagesTest, CellsShowTheSourceVolumeAndPriorityInWords)
{
    TSpeechInfo Item;
    Item.UseSpeech = true;
    Item.SpeechText = QStringLiteral("Hello");
    Item.FileName = QStringLiteral("Bell");
    Item.Pitch = -2;
    Item.Speed = 3;
    struct TCase {
        int Volume;
        QChar Busy;
        QString VolumeText;
        QString Priority;
    };
    // -1 and -7 both read "Default", whereas 0 is a real volume and is shown as a number. A null
    // character for the busy action gives an empty priority cell.
    for (const TCase& Case : {TCase{-1, u'D', QStringLiteral("Default"), QStringLiteral("Discard")},
                              TCase{0, u'I', QStringLiteral("0"), QStringLiteral("Interrupt")},
                              TCase{100, u'Q', QStringLiteral("100"), QStringLiteral("Queue")},
                              TCase{55, u'O', QStringLiteral("55"), QStringLiteral("Overlay")},
                              TCase{-7, QChar(), QStringLiteral("Default"), QString()}}) {
        Item.Volume = Case.Volume;
        Item.BusyAction = Case.Busy;
        const TSoundCells Cells = SoundItemCells(Item);
        EXPECT_EQ(Cells.Volume, Case.VolumeText);
        EXPECT_EQ(Cells.Priority, Case.Priority);
    }
    // Both the text and the file name stay filled in this item. UseSpeech alone decides which of
    // them is shown and whether it gets the prefix "Speech-" or "File-".
    EXPECT_EQ(SoundItemCells(Item).Source, QStringLiteral("Speech-Hello"));
    EXPECT_EQ(SoundItemCells(Item).Pitch, QStringLiteral("-2"));
    EXPECT_EQ(SoundItemCells(Item).Speed, QStringLiteral("3"));
    Item.UseSpeech = false;
    EXPECT_EQ(SoundItemCells(Item).Source, QStringLiteral("File-Bell"));
}

// ---- The grid ----

TEST_F(SoundPagesTest, TheGridHasTwelveColumnsWithTheirHeadingsAndWidths)
{
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(207);
    TtvStringGrid* Grid = Page.SoundFilesStringGrid;
    ASSERT_EQ(Grid->ColCount(), 12);
    EXPECT_EQ(Grid->FixedRows(), 1);
    EXPECT_EQ(Grid->FixedCols(), 0);
    EXPECT_EQ(Grid->Rows(0), SoundFilesHeadings());
    // Columns 6 to 9 exist but have width 0, so the operator doesn't see them, and column 10 holds
    // the priority. The list has 11 entries for 12 columns; the width of the last one is not
    // checked.
    const QList<int> Widths{120, 125, 130, 48, 38, 45, 0, 0, 0, 0, 45};
    for (int Col = 0; Col < Widths.size(); ++Col)
        EXPECT_EQ(Grid->ColWidths(Col), Widths.at(Col)) << Col;
    EXPECT_EQ(DataRows(Page), 46);
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("Set #1 - Countdown to race"));
    EXPECT_EQ(Grid->Cells(0, 24), QStringLiteral("Set #2 - Countdown to race"));
    EXPECT_TRUE(Grid->Cells(0, 2).isEmpty());
    // The hint about the right click belongs to the growing sections. Page 207 has a fixed set of
    // rows, so it stays hidden here, while page 223 shows it.
    EXPECT_FALSE(Page.RightClickLabel->isVisibleTo(&Page));

    // A row's sound in its columns.
    TSpeechInfo& Warning = Local().WavCallResultsOpen[2];
    // The record is changed behind the page's back and only row 46 is drawn again. The cells must
    // then show the new values, so the line is filled from the edited set at each drawing and not
    // from a copy made with the page.
    Warning.UseSpeech = false;
    Warning.FileName = QStringLiteral("Klaxon");
    Warning.Volume = 0;
    Warning.BusyAction = u'O';
    Page.SoundFilesStringGridDrawLine(46);
    EXPECT_EQ(Grid->Cells(2, 46), QStringLiteral("File-Klaxon"));
    EXPECT_EQ(Grid->Cells(3, 46), QStringLiteral("0"));
    EXPECT_EQ(Grid->Cells(10, 46), QStringLiteral("Overlay"));
}

TEST_F(SoundPagesTest, TimeRemainingShowsEachElementAndTheNextNewOne)
{
    FillSpoken(Local().WavRaceLeft, 3, QStringLiteral("Left"));
    for (int Entry = 1; Entry <= 3; ++Entry) {
        // Gives the entries 3:10, 2:20 and 1:30. No two share a value, so a row that showed the
        // wrong element would be noticed.
        Local().RaceLeftMins.SetValue(Entry, 4 - Entry);
        Local().RaceLeftSecs.SetValue(Entry, Entry * 10);
    }
    Local().WavRaceLeft.Volume.SetValue(2, 40);
    Local().WavRaceLeft.BusyAction.SetValue(3, u'D');
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(223);
    TtvStringGrid* Grid = Page.SoundFilesStringGrid;
    // One row for the standard calling, three elements and one for the next new element. Element N
    // therefore stands in row N + 1: the volume 40 of element 2 is in row 3 and the "Discard" of
    // element 3 in row 4.
    EXPECT_EQ(DataRows(Page), 5);
    EXPECT_TRUE(Page.RightClickLabel->isVisibleTo(&Page));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("\"Standard\" calling"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("3 mins 10 secs "));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("Speech-Left 1"));
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("40"));
    EXPECT_EQ(Grid->Cells(10, 4), QStringLiteral("Discard"));
    EXPECT_EQ(Grid->Cells(2, 5), QStringLiteral("Speech-"));
    // The row for the new element shows a zero time. The trailing blank is part of the time text
    // on this page; the countdown page has none.
    EXPECT_EQ(Grid->Cells(1, 5), QStringLiteral("0 mins 0 secs "));
}

TEST_F(SoundPagesTest, FinishRaceFollowsTheLiveRaceWordTheOtherSectionsTheEditedOne)
{
    // The two sets hold different words, so each page gives away which one it reads: "Heat" comes
    // from the live set and "Moto" from the edited one.
    LivePreferences->DescriptionMeetingRace = QStringLiteral("Heat");
    Local().DescriptionMeetingRace = QStringLiteral("Moto");
    {
        TPreferencesSoundsFilesForm& Page = MakeSoundFiles(222);
        EXPECT_EQ(Page.SoundFilesStringGrid->Cells(0, 1), QStringLiteral("Heat finish"));
        EXPECT_EQ(Page.SoundFilesStringGrid->Cells(1, 2), QStringLiteral("Heat time over"));
        EXPECT_EQ(Page.SoundFilesStringGrid->Cells(1, 3), QStringLiteral("Heat time over, Stg/Indiv Grid"));
        EXPECT_EQ(Page.SoundFilesStringGrid->Cells(1, 6), QStringLiteral("Heat cancelled"));
        // The word changes while the window is open (the settings were applied).
        LivePreferences->DescriptionMeetingRace = QStringLiteral("Round");
        // The rows are built again on the page already open, which has to ask the live set for the
        // word anew and not keep the one it started with.
        Page.ResetRows();
        EXPECT_EQ(Page.SoundFilesStringGrid->Cells(1, 2), QStringLiteral("Round time over"));
        delete FPage.data();
    }
    TPreferencesSoundsFilesForm& Titles = MakeSoundFiles(217);
    EXPECT_EQ(Titles.SoundFilesStringGrid->Cells(1, 2), QStringLiteral("Moto number"));
    delete FPage.data();
    TPreferencesSoundsFilesForm& Start = MakeSoundFiles(220);
    // The four blocks of this page are nine rows apart, so their headings are in rows 1, 10, 19
    // and 28, and each includes the race word of the edited set.
    EXPECT_EQ(Start.SoundFilesStringGrid->Cells(0, 1), QStringLiteral("Set #1 - Moto 'Ready'"));
    EXPECT_EQ(Start.SoundFilesStringGrid->Cells(0, 10), QStringLiteral("Set #1 - Moto Start"));
    EXPECT_EQ(Start.SoundFilesStringGrid->Cells(0, 19), QStringLiteral("Set #2 - Moto 'Ready'"));
    EXPECT_EQ(Start.SoundFilesStringGrid->Cells(0, 28), QStringLiteral("Set #2 - Moto Start"));
}

// ---- The dialog ----

TEST_F(SoundPagesTest, CancelOnATimeRowLeavesTheElementAndItsTimeAsTheyWere)
{
    // The file has to be in the sound folder, because the dialog drops a file name it can't find
    // there, and the label would then be empty from the start.
    MakeSoundFile(QStringLiteral("Bell.wav"));
    TResizeSpeechInfo& List = Local().WavCountdown2;
    // Row 24 edits element 1 of the second countdown list. The item has a text and a file name at
    // once, so switching the source in the dialog finds something on both sides.
    List.UseSpeech.SetValue(1, true);
    List.SpeechText.SetValue(1, QStringLiteral("Seven minutes"));
    List.FileName.SetValue(1, QStringLiteral("Bell"));
    List.Volume.SetValue(1, 70);
    List.BusyAction.SetValue(1, u'I');
    Local().CountdownLeftMins.SetValue(2, 1, 7);
    Local().CountdownLeftSecs.SetValue(2, 1, 0);
    // A copy by value, taken before the page exists, to compare with after the dialog is
    // cancelled.
    const TSpeechInfo Before = List.Element(1);
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(207);

    EditRow(Page, 24, [&](TGetSpeechSettingsForm& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Change Speech Settings"));
        EXPECT_TRUE(Dialog.HeaderRichEdit->toPlainText().contains(QStringLiteral("Settings for: 7 mins 0 secs")));
        EXPECT_EQ(Dialog.ClientWidth(), 350);
        EXPECT_TRUE(Dialog.SoundDescriptionPanel->isVisible());
        EXPECT_EQ(Dialog.MinsSecsLabel->text(), QStringLiteral("Countdown Time:"));
        EXPECT_EQ(Dialog.SpeechValue1Edit->text(), QStringLiteral("7"));
        EXPECT_EQ(Dialog.FilenameLabel->text(), QStringLiteral("Bell.wav"));
        // The item uses speech, so the speech group is live and the file group is off. The radio
        // buttons swap the two further down.
        EXPECT_TRUE(Dialog.SpeechGroupBox->isEnabled());
        EXPECT_FALSE(Dialog.WavGroupBox->isEnabled());
        EXPECT_TRUE(Dialog.VolumeTrackBar->isVisible());
        // From here the time, text, volume, source and file are all changed before Cancel is
        // clicked. A control that wrote straight into the record, instead of waiting for OK, would
        // show up in the comparisons after the dialog.
        Dialog.SpeechValue1Edit->setText(QStringLiteral("9"));
        Dialog.SpeechValue1Edit->Close();
        Dialog.SpeechTextEdit->setText(QStringLiteral("Changed"));
        Dialog.SpeechTextEdit->Close();
        Dialog.DefaultVolumeRadioButton->click();
        EXPECT_FALSE(Dialog.VolumeTrackBar->isVisible());
        Dialog.WavFileRadioButton->click();
        EXPECT_FALSE(Dialog.SpeechGroupBox->isEnabled());
        EXPECT_TRUE(Dialog.WavGroupBox->isEnabled());
        Dialog.SoundNoneButton->click();
        EXPECT_TRUE(Dialog.FilenameLabel->text().isEmpty());
        Dialog.CancelButton->click();
    });

    const TSpeechInfo After = List.Element(1);
    EXPECT_EQ(After.UseSpeech, Before.UseSpeech);
    EXPECT_EQ(After.SpeechText, Before.SpeechText);
    EXPECT_EQ(After.FileName, Before.FileName);
    EXPECT_EQ(After.Volume, Before.Volume);
    EXPECT_EQ(After.BusyAction, Before.BusyAction);
    // The time pair is kept outside the list element, so it needs its own check. The page must not
    // count as changed either, or the operator would seem to have edited something.
    EXPECT_EQ(Local().CountdownLeftMins.GetValue(2, 1), 7);
    EXPECT_EQ(Local().CountdownLeftSecs.GetValue(2, 1), 0);
    EXPECT_FALSE(Page.GetFormHasChanged());
}

TEST_F(SoundPagesTest, OkStoresTheFileByItsBareNameAndTheTimePair)
{
    MakeSoundFile(QStringLiteral("Bell.wav"));
    MakeSoundFile(QStringLiteral("Horn.WAV"));
    // The list offers sound files whatever the case of their extension, so "Horn.WAV" is in it and
    // this text file is not.
    MakeSoundFile(QStringLiteral("notes.txt"));
    Local().CountdownLeftMins.SetValue(1, 2, 3);
    Local().CountdownLeftSecs.SetValue(1, 2, 0);
    // The dialog has no control for this field. OK writes the whole element back, and the value
    // must come through unharmed.
    Local().WavCountdown1.SavedString.SetValue(2, QStringLiteral("kept"));
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(207);

    EditRow(Page, 2, [&](TGetSpeechSettingsForm& Dialog) {
        QStringList Files;
        for (int Row = 0; Row < Dialog.WavFileListBox->count(); ++Row)
            Files << Dialog.WavFileListBox->item(Row)->text();
        EXPECT_EQ(Files, (QStringList{QStringLiteral("Bell.wav"), QStringLiteral("Horn.WAV")}));
        Dialog.SelectVolumeRadioButton->click();
        Dialog.VolumeTrackBar->setValue(80);
        Dialog.WavFileRadioButton->click();
        // The list box counts from 0, so row 1 is the second file, "Horn.WAV".
        Dialog.WavFileListBox->setCurrentRow(1);
        EXPECT_EQ(Dialog.FilenameLabel->text(), QStringLiteral("Horn.WAV"));
        Dialog.SpeechValue1Edit->setText(QStringLiteral("2"));
        Dialog.SpeechValue2Edit->setText(QStringLiteral("45"));
        Dialog.PitchTrackBar->setValue(4);
        Dialog.SpeedTrackBar->setValue(-3);
        // The position in the combo box stands for a busy action: 3 is stored as 'O', and the A
        // main test stores 'Q' from position 0. The order of the entries is therefore part of what
        // the settings mean.
        Dialog.BusyActionComboBox->setCurrentIndex(3);
        Dialog.OKButton->click();
    });

    const TSpeechInfo Stored = Local().WavCountdown1.Element(2);
    EXPECT_FALSE(Stored.UseSpeech);
    // The name is stored without its extension, while the dialog's label shows the full
    // "Horn.WAV".
    EXPECT_EQ(Stored.FileName, QStringLiteral("Horn"));
    EXPECT_EQ(Stored.Pitch, 4);
    EXPECT_EQ(Stored.Speed, -3);
    EXPECT_EQ(Stored.Volume, 80);
    EXPECT_EQ(Stored.BusyAction, QChar(u'O'));
    EXPECT_EQ(Stored.SavedString, QStringLiteral("kept"));
    EXPECT_EQ(Local().CountdownLeftMins.GetValue(1, 2), 2);
    EXPECT_EQ(Local().CountdownLeftSecs.GetValue(1, 2), 45);
    EXPECT_TRUE(Page.GetFormHasChanged());
    // OK also redraws the row: the new time, source and priority are in the grid without the page
    // being made again.
    EXPECT_EQ(Page.SoundFilesStringGrid->Cells(1, 2), QStringLiteral("2 mins 45 secs"));
    EXPECT_EQ(Page.SoundFilesStringGrid->Cells(2, 2), QStringLiteral("File-Horn"));
    EXPECT_EQ(Page.SoundFilesStringGrid->Cells(10, 2), QStringLiteral("Overlay"));
}

TEST_F(SoundPagesTest, AFileMissingFromTheSoundFolderIsStoredAsNoneOnOk)
{
    // No file of this name is made in the folder. The dialog opens with no file selected, and OK
    // alone, with nothing else touched, then clears the stored name.
    Local().WavSiren1.UseSpeech = false;
    Local().WavSiren1.FileName = QStringLiteral("Gone");
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(211);
    EditRow(Page, 1, [&](TGetSpeechSettingsForm& Dialog) {
        EXPECT_FALSE(Dialog.SoundDescriptionPanel->isVisibleTo(&Dialog));
        EXPECT_TRUE(Dialog.SelectedFile().isEmpty());
        Dialog.OKButton->click();
    });
    EXPECT_TRUE(Local().WavSiren1.FileName.isEmpty());
}

TEST_F(SoundPagesTest, ConfirmingTheNewTimeRemainingRowReadiesTheNextElement)
{
    FillSpoken(Local().WavRaceLeft, 3);
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(223);
    // With three elements row 5 is the one for a new element: row 1 is the standard calling and
    // rows 2 to 4 are the elements. Confirming it stores element 4.
    EditRow(Page, 5, [&](TGetSpeechSettingsForm& Dialog) {
        EXPECT_EQ(Dialog.MinsSecsLabel->text(), QStringLiteral("Time remaining in race"));
        Dialog.SpeechTextEdit->setText(QStringLiteral("One minute left"));
        Dialog.SpeechValue1Edit->setText(QStringLiteral("1"));
        Dialog.OKButton->click();
    });
    TResizeSpeechInfo& List = Local().WavRaceLeft;
    EXPECT_EQ(List.Count(), 4);
    EXPECT_EQ(List.SpeechText.GetValue(4), QStringLiteral("One minute left"));
    EXPECT_EQ(Local().RaceLeftMins.GetValue(4), 1);
    // Element 5 lies past the end, as Count() is 4. It must already read as a fresh item: default
    // volume -1, priority 'Q', speech on and no text.
    const TSpeechInfo Next = List.Element(5);
    EXPECT_EQ(Next.Volume, -1);
    EXPECT_EQ(Next.Pitch, 0);
    EXPECT_EQ(Next.BusyAction, QChar(u'Q'));
    EXPECT_TRUE(Next.UseSpeech);
    EXPECT_EQ(Next.Speed, 0);
    EXPECT_TRUE(Next.SpeechText.isEmpty());
    EXPECT_GE(DataRows(Page), 6);
    EXPECT_EQ(Page.SoundFilesStringGrid->Cells(2, 5), QStringLiteral("Speech-One minute left"));
}

// The rows past the end of a growing list show the new item each will be, and one clicked and
// confirmed with a text, nothing else touched, keeps those values.
TEST_F(SoundPagesTest, ARowPastTheListsEndShowsAndKeepsANewItemsValues)
{
    Local().WavRaceLeft.Clear();
    Local().WavAFinalPositions.Clear();
    // List is a pointer to a member, so the table names the list without being tied to one set; it
    // is applied to Local() when the result is read. Element differs from Row on page 223, where
    // the standard calling takes row 1.
    struct TCase {
        uint16_t PageId;
        int Row;
        QStringList Shown;  // columns 2 to 5 and 10
        TResizeSpeechInfo TPreferences::*List;
        int Element;
        QChar BusyAction;
    };
    const TCase Cases[] = {
        {223, 2, {"Speech-", "Default", "0", "0", "Queue"}, &TPreferences::WavRaceLeft, 1, u'Q'},
        {239, 1, {"Speech-First Qualifier", "Default", "0", "0", "Interrupt"}, &TPreferences::WavAFinalPositions, 1, u'I'},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.PageId);
        TPreferencesSoundsFilesForm& Page = MakeSoundFiles(uint8_t(Case.PageId));
        // This test clicks the grid and the OK button with the mouse, unlike EditRow(), which
        // calls the handler directly. The window is made active first so that it takes part like
        // one in use.
        QApplication::setActiveWindow(&Page);
        TtvStringGrid* Grid = Page.SoundFilesStringGrid;
        const QStringList Shown{Grid->Cells(2, Case.Row), Grid->Cells(3, Case.Row), Grid->Cells(4, Case.Row),
                                Grid->Cells(5, Case.Row), Grid->Cells(10, Case.Row)};
        EXPECT_EQ(Shown, Case.Shown);
        bool Ran = false;
        // Only the text is changed in the dialog. The other fields stored by OK are then the ones
        // the dialog started with, which have to agree with the cells shown before the click.
        RunOnModalDialog([&Ran](TCustomDialogForm* Dialog) {
            auto* Speech = qobject_cast<TGetSpeechSettingsForm*>(Dialog);
            ASSERT_NE(Speech, nullptr);
            Ran = true;
            EXPECT_EQ(Speech->SpeedTrackBar->value(), 0);
            Speech->SpeechTextEdit->setText(QStringLiteral("Two to go"));
            QTest::mouseClick(Speech->OKButton, Qt::LeftButton);
        });
        ClickGridCell(Grid, 2, Case.Row);
        ASSERT_TRUE(Ran);
        // The volume of -1 here is the "Default" seen in the cell. The priority differs by page:
        // 'Q' for time remaining and 'I' for the A main positions.
        const TSpeechInfo Item = (Local().*Case.List).Element(Case.Element);
        EXPECT_EQ(Item.SpeechText, QStringLiteral("Two to go"));
        EXPECT_EQ(Item.Speed, 0);
        EXPECT_EQ(Item.Pitch, 0);
        EXPECT_EQ(Item.Volume, -1);
        EXPECT_EQ(Item.BusyAction, Case.BusyAction);
        EXPECT_TRUE(Item.UseSpeech);
        delete FPage.data();
    }
}

TEST_F(SoundPagesTest, AnEmptyAMainListGetsItsFirstQualifierEvenWhenCancelled)
{
    Local().WavAFinalPositions.Clear();
    {
        TPreferencesSoundsFilesForm& Page = MakeSoundFiles(239);
        EXPECT_EQ(DataRows(Page), 1);
        // Opening the row of an empty list puts the first element in before the dialog is shown,
        // so Cancel leaves "First Qualifier" in the list and only the operator's changes are
        // dropped.
        EditRow(Page, 1, [](TGetSpeechSettingsForm& Dialog) { Dialog.CancelButton->click(); });
        const TSpeechInfo First = Local().WavAFinalPositions.Element(1);
        EXPECT_EQ(First.SpeechText, QStringLiteral("First Qualifier"));
        EXPECT_EQ(First.BusyAction, QChar(u'I'));
        EXPECT_EQ(First.Volume, -1);
        EXPECT_EQ(Page.SoundFilesStringGrid->Cells(2, 1), QStringLiteral("Speech-First Qualifier"));
        delete FPage.data();
    }
    // Emptied again so that the second half starts from the same state and follows the OK path
    // instead.
    Local().WavAFinalPositions.Clear();
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(239);
    EditRow(Page, 1, [](TGetSpeechSettingsForm& Dialog) {
        Dialog.SpeechTextEdit->setText(QStringLiteral("Pole"));
        Dialog.BusyActionComboBox->setCurrentIndex(0);
        Dialog.OKButton->click();
    });
    const TSpeechInfo First = Local().WavAFinalPositions.Element(1);
    EXPECT_EQ(First.SpeechText, QStringLiteral("Pole"));
    EXPECT_EQ(First.BusyAction, QChar(u'Q'));
    // OK overwrites the element that was put in on opening. A count of 2 would mean that it had
    // been appended as a further one.
    EXPECT_EQ(Local().WavAFinalPositions.Count(), 1);
}

TEST_F(SoundPagesTest, AnElementPastTheTenthAMainPositionGetsNoText)
{
    FillSpoken(Local().WavAFinalPositions, 10);
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(239);
    // Ten elements are filled, so row 11 is the first with no ready-made text. It still gets the
    // priority 'I' and speed 0 of a new A main item, even though the dialog is cancelled.
    EditRow(Page, 11, [](TGetSpeechSettingsForm& Dialog) { Dialog.CancelButton->click(); });
    const TSpeechInfo Eleventh = Local().WavAFinalPositions.Element(11);
    EXPECT_TRUE(Eleventh.SpeechText.isEmpty());
    EXPECT_EQ(Eleventh.BusyAction, QChar(u'I'));
    EXPECT_EQ(Eleventh.Speed, 0);
}

TEST_F(SoundPagesTest, DeletingALineRemovesTheElementAndMovesTheLaterOnesDown)
{
    for (const uint8_t PageId : {uint8_t(214), uint8_t(223), uint8_t(239)}) {
        SCOPED_TRACE(int(PageId));
        TResizeSpeechInfo& List = PageId == 214 ? Local().WavCarPositions
                                                : PageId == 223 ? Local().WavRaceLeft : Local().WavAFinalPositions;
        FillSpoken(List, 5);
        // The times are set for every page but matter on page 223 only, where they are kept in
        // lists apart from the sounds. Entry N gets N minutes and N + 10 seconds, which makes each
        // one recognisable after the move.
        for (int Entry = 1; Entry <= 5; ++Entry) {
            Local().RaceLeftMins.SetValue(Entry, Entry);
            Local().RaceLeftSecs.SetValue(Entry, Entry + 10);
        }
        TPreferencesSoundsFilesForm& Page = MakeSoundFiles(PageId);
        // Time Remaining shows its elements from row 2.
        const int Row = PageId == 223 ? 3 : 2;
        // The row chosen is element 2 on each page, so what remains is the texts 1, 3, 4 and 5 at
        // the places 1 to 4.
        DeleteLine(Page, Row);
        EXPECT_EQ(List.Count(), 4);
        EXPECT_EQ(List.SpeechText.GetValue(1), QStringLiteral("Text 1"));
        EXPECT_EQ(List.SpeechText.GetValue(2), QStringLiteral("Text 3"));
        EXPECT_EQ(List.SpeechText.GetValue(4), QStringLiteral("Text 5"));
        EXPECT_TRUE(Page.GetFormHasChanged());
        if (PageId == 214) {
            EXPECT_EQ(DataRows(Page), 5);
        }
        if (PageId == 223) {
            // 1 + 4 + 1 = 6 rows: the standard calling, the four elements left and the new one.
            // The times must move along with their sounds: entry 2 now has the 3 minutes of the
            // old entry 3, and entry 4 the 15 seconds of the old entry 5.
            EXPECT_EQ(DataRows(Page), 6);
            EXPECT_EQ(Local().RaceLeftMins.GetValue(2), 3);
            EXPECT_EQ(Local().RaceLeftSecs.GetValue(4), 15);
            EXPECT_EQ(Page.SoundFilesStringGrid->Cells(1, 3), QStringLiteral("3 mins 13 secs "));
        }
        if (PageId == 239) {
            // Four elements give four rows on this page, with no extra row for a new one as on
            // pages 214 and 223.
            EXPECT_EQ(DataRows(Page), 4);
        }
        EXPECT_EQ(Page.SoundFilesStringGrid->Cells(2, Row), QStringLiteral("Speech-Text 3"));
        delete FPage.data();
    }
}

// A right click on a row makes it the current one for the line menu, which shows alone: the
// row's dialog is not opened first.
TEST_F(SoundPagesTest, ARightClickShowsTheLineMenuAloneAndItsDeleteTakesTheRowClicked)
{
    TResizeSpeechInfo& List = Local().WavCarPositions;
    FillSpoken(List, 3);
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(214);
    QApplication::setActiveWindow(&Page);
    TtvStringGrid* Grid = Page.SoundFilesStringGrid;
    QStringList Opened;
    // Looks every 10 ms for a modal dialog, notes its title and cancels it. A dialog opened by
    // mistake would otherwise block the test in its modal loop; this way it becomes an entry in
    // Opened and a plain failure.
    QTimer Watch;
    Watch.setInterval(10);
    QObject::connect(&Watch, &QTimer::timeout, [&Opened] {
        if (auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget())) {
            Opened << Dialog->windowTitle();
            Dialog->CancelButton->click();
        }
    });
    Watch.start();
    QWidget* Cells = Grid->viewport();
    // CellRect() is given in the grid's coordinates while the mouse events go to the viewport, so
    // the point has to be mapped from one to the other.
    const QPoint Pos = Cells->mapFrom(Grid, Grid->CellRect(1, 2).center());
    QTest::mousePress(Cells, Qt::RightButton, {}, Pos);
    // The menu follows the press, as the window system asks for it.
    if (!Grid->RightClickMenu()->isVisible()) {
        // A synthetic press need not bring the context menu event that a real one does. It is sent
        // by hand only if the menu is not up yet, so that it is not asked for twice.
        QContextMenuEvent Menu(QContextMenuEvent::Mouse, Pos, Cells->mapToGlobal(Pos));
        QApplication::sendEvent(Cells, &Menu);
    }
    QTest::mouseRelease(Cells, Qt::RightButton, {}, Pos);
    QApplication::processEvents();
    Watch.stop();
    EXPECT_EQ(Opened, QStringList());
    EXPECT_FALSE(SpeechSettingsDialog);
    QMenu* LineMenu = Grid->RightClickMenu();
    ASSERT_TRUE(LineMenu->isVisible());
    // The right press alone must have moved the current cell to row 2, since the menu's delete
    // takes the current line.
    EXPECT_EQ(Grid->Row(), 2);
    // Clicks the entry at its place in the menu, so the whole path from the menu to the list is
    // used and not just the action.
    QTest::mouseClick(LineMenu, Qt::LeftButton, {}, LineMenu->actionGeometry(Grid->DeleteLineAction()).center());
    QApplication::processEvents();
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.SpeechText.GetValue(1), QStringLiteral("Text 1"));
    EXPECT_EQ(List.SpeechText.GetValue(2), QStringLiteral("Text 3"));
    EXPECT_EQ(Opened, QStringList());
}

TEST_F(SoundPagesTest, DeletingTheStandardCallOrTheNewRowChangesNothing)
{
    FillSpoken(Local().WavRaceLeft, 2);
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(223);
    // Row 1 is the standard calling and, with two elements, row 4 is the one for a new element, so
    // neither has anything to remove. The third call names a real row, but page 207 doesn't grow
    // and refuses every one tried here.
    EXPECT_FALSE(DeleteSoundFilesRow(223, Local(), 1));
    EXPECT_FALSE(DeleteSoundFilesRow(223, Local(), 4));
    EXPECT_FALSE(DeleteSoundFilesRow(207, Local(), 3));
    EXPECT_EQ(Local().WavRaceLeft.Count(), 2);
    // Only the growing sections offer the line menu's delete.
    delete FPage.data();
    TPreferencesSoundsFilesForm& Fixed = MakeSoundFiles(211);
    // The grid of a fixed section is given no delete handler at all, which an empty function
    // object shows.
    EXPECT_FALSE(bool(Fixed.SoundFilesStringGrid->OnDeleteLine));
    (void)Page;
}

TEST_F(SoundPagesTest, AMultiEditStepOpensTheDialogUnshownAndItsOkWritesTheTarget)
{
    TResizeSpeechInfo& List = Local().WavFlagID;
    List.SpeechText.SetValue(3, QStringLiteral("Blue"));
    int32_t Minutes = 0, Seconds = 0;
    // Step 2 puts the dialog into SpeechSettingsTargetDialog and step 1 into SpeechSettingsDialog.
    // In both the call returns with the dialog open but unshown, so the caller fills in the
    // controls and closes it.
    MultiEditSpeechStep = 2;
    EXPECT_TRUE(EditSpeechListItem(QStringLiteral("Car 3"), List, 3, QString(), Minutes, Seconds));
    ASSERT_TRUE(SpeechSettingsTargetDialog);
    EXPECT_FALSE(SpeechSettingsDialog);
    EXPECT_FALSE(SpeechSettingsTargetDialog->isVisible());
    SpeechSettingsTargetDialog->SpeechTextEdit->setText(QStringLiteral("Green"));
    // With no OK click, the result is set by hand. Closing with mrOk is what writes the text into
    // the list; mrCancel, used further down, leaves it as it was.
    SpeechSettingsTargetDialog->SetModalResult(mrOk);
    SpeechSettingsTargetDialog->Close();
    MultiEditSpeechStep = 0;
    EXPECT_EQ(List.SpeechText.GetValue(3), QStringLiteral("Green"));

    // Index 0 counts as element 1.
    MultiEditSpeechStep = 1;
    // "Red" is put into element 1 and the dialog opened with index 0. Finding "Red" in it shows
    // that 0 is taken as 1.
    List.SpeechText.SetValue(1, QStringLiteral("Red"));
    EXPECT_TRUE(EditSpeechListItem(QStringLiteral("Car 1"), List, 0, QString(), Minutes, Seconds));
    ASSERT_TRUE(SpeechSettingsDialog);
    EXPECT_EQ(SpeechSettingsDialog->SpeechTextEdit->text(), QStringLiteral("Red"));
    SpeechSettingsDialog->SetModalResult(mrCancel);
    SpeechSettingsDialog->Close();
    EXPECT_EQ(List.SpeechText.GetValue(1), QStringLiteral("Red"));
}

TEST_F(SoundPagesTest, TheTestSoundsAsTheStoredItemWillThroughTheService)
{
    TRecordingSpeechEngine* Engine = RestartSoundWithRecordingEngine();
    // The settings in force: the service adds the overall offsets to every request.
    LivePreferences->SpeechOverallSpeed = 3;
    // Speed and pitch offsets other than zero are used on purpose: a test that left them out or
    // added them twice would speak a different markup from the stored item.
    LivePreferences->SpeechOverallPitch = -2;
    SoundSetOverallSpeed(3);
    SoundSetOverallPitch(-2);
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(219);
    QString Tested;
    EditRow(Page, 1, [&](TGetSpeechSettingsForm& Dialog) {
        Dialog.SpeechTextEdit->setText(QStringLiteral("Laps done"));
        Dialog.SpeedTrackBar->setValue(4);
        Dialog.PitchTrackBar->setValue(1);
        // Cleared after the controls are set and right before the click, so the one text found
        // afterwards can only come from the test button.
        Engine->ClearRecord();
        Dialog.TestSoundsButton->click();
        EXPECT_FALSE(Dialog.CancelTestButton->isEnabled());
        const QStringList Spoken = Engine->SpokenTexts(SPEECH_MAIN_VOICE);
        ASSERT_EQ(Spoken.size(), 1);
        Tested = Spoken.first();
        Dialog.OKButton->click();
    });
    // Second half of the comparison: the item just stored by OK is spoken through the service in
    // the usual way. The wait is needed because the engine's record is read directly after.
    Engine->ClearRecord();
    Sound(Local().WavLaps);
    SoundWaitUntilDone();
    const QStringList Stored = Engine->SpokenTexts(SPEECH_MAIN_VOICE);
    ASSERT_EQ(Stored.size(), 1);
    EXPECT_EQ(Tested, Stored.first());
    // The markup the service builds for the stored item must match too, so all three ways of
    // getting the speech agree.
    EXPECT_EQ(Tested, SoundSpeechMarkup(Local().WavLaps));
    EXPECT_TRUE(Tested.contains(QStringLiteral("Laps done")));
}

TEST_F(SoundPagesTest, TheTestOfASoundFilePlaysItAndCancelTestPurgesTheQueue)
{
    TRecordingSpeechEngine* Engine = RestartSoundWithRecordingEngine();
    // The service has a folder setting of its own, apart from the global Sounds that the dialog
    // lists files from. Both must point to the same place for the test to play the file chosen.
    SoundSetFolder(Sounds);
    MakeSoundFile(QStringLiteral("Horn.wav"));
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(254);
    EditRow(Page, 1, [&](TGetSpeechSettingsForm& Dialog) {
        Dialog.WavFileRadioButton->click();
        Dialog.WavFileListBox->setCurrentRow(0);
        Engine->ClearRecord();
        Dialog.TestSoundsButton->click();
        // The button is live only while the test plays.
        EXPECT_FALSE(Dialog.CancelTestButton->isEnabled());
        // The handler is called directly because Qt ignores click() on a disabled button, and the
        // test has already ended by now.
        Dialog.CancelTestButtonClick();
        Dialog.CancelButton->click();
    });
    QStringList Kinds;
    // Keeps the play and purge requests and ignores the rest. A play request holds a path, which
    // is cut to the file name so that the test folder doesn't matter.
    for (const TSpeechRequest& Request : Engine->Requests()) {
        if (Request.Kind == TSpeechRequest::PlayFile)
            Kinds << QStringLiteral("play ") + QFileInfo(Request.Text).fileName();
        else if (Request.Kind == TSpeechRequest::Purge)
            Kinds << QStringLiteral("purge");
    }
    EXPECT_TRUE(Kinds.contains(QStringLiteral("play Horn.wav"))) << qPrintable(Kinds.join(u','));
    EXPECT_TRUE(Kinds.contains(QStringLiteral("purge"))) << qPrintable(Kinds.join(u','));
    delete FPage.data();

    auto& Overall = Make<TPreferencesSpeechForm>(OverallSpeechPageId);
    Engine->ClearRecord();
    // The Cancel button of the overall page is also disabled while nothing plays, so its handler
    // is called in the same way and has to purge the queue as well.
    Overall.CancelButtonClick();
    bool Purged = false;
    for (const TSpeechRequest& Request : Engine->Requests())
        Purged = Purged || Request.Kind == TSpeechRequest::Purge;
    EXPECT_TRUE(Purged);
}

TEST_F(SoundPagesTest, ChoosingARowOpensTheDialogInTheEditingWindowOnlyNotInTheViewCopy)
{
    for (const bool ViewCopy : {false, true}) {
        SCOPED_TRACE(ViewCopy);
        TPreferencesSoundsFilesForm& Page = MakeSoundFiles(211, ViewCopy);
        TtvStringGrid* Grid = Page.SoundFilesStringGrid;
        Grid->setFocus();
        QApplication::processEvents();
        bool Opened = false;
        // Set up only for the editing window. In the View Copy no dialog may come, and a handler
        // still waiting there would have nothing to answer.
        if (!ViewCopy) {
            RunOnModalDialog([&](TCustomDialogForm* Dialog) {
                Opened = true;
                EXPECT_TRUE(qobject_cast<TGetSpeechSettingsForm*>(Dialog)->HeaderRichEdit->toPlainText().contains(
                    QStringLiteral("Siren #2")));
                Dialog->CancelButton->click();
            });
        }
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, 2).center()));
        QApplication::processEvents();
        EXPECT_EQ(Opened, !ViewCopy);
        EXPECT_EQ(bool(SpeechSettingsDialog), !ViewCopy);
        if (ViewCopy) {
            QWidget* Ctrl1 = nullptr;
            QWidget* Ctrl2 = nullptr;
            // Even when the grid's editor handler is called directly, without the click, the View
            // Copy must open nothing.
            Page.SoundFilesStringGridOnCellEditor(Grid, 1, Ctrl1, Ctrl2, 2);
            EXPECT_FALSE(SpeechSettingsDialog);
        }
        delete FPage.data();
        // The order matters: the page shown on ViewPreferences is deleted first and the set after
        // it. The pointer is then cleared so that nothing finds the deleted set.
        delete ViewPreferences;
        ViewPreferences = nullptr;
        // The closed dialog lives on after the first round. Left alone, it would make the second
        // round see a dialog that the View Copy never opened.
        delete SpeechSettingsDialog.data();
        SpeechSettingsDialog = nullptr;
    }
}

TEST_F(SoundPagesTest, PicturesOfTheSoundPagesInTheWindow)
{
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
    // The pictures are for looking at, so the test only runs when the variable names a folder to
    // save them in; otherwise it is skipped and not failed.
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_PREFERENCE_PAGES not set";
    QDir().mkpath(GrabFolder);
    // Puts the program's own page table in place for the length of this test, so that the window
    // can show the pages by their ids.
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    FillSpoken(LivePreferences->WavAFinalPositions, 3, QStringLiteral("Position"));
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        Form.show();
        Form.resize(1250, 800);
        for (const int PageId : {207, 220, 239, 140}) {
            Form.ShowPageById(PageId);
            // The page has to be laid out and painted before it is grabbed, so the pending events
            // run first.
            QApplication::processEvents();
            EXPECT_EQ(CurrentPageId, PageId);
            EXPECT_TRUE(Form.grab().save(GrabFolder + QStringLiteral("/sounds-%1.png").arg(PageId)));
        }
    }));
}

TEST_F(SoundPagesTest, PictureOfTheDialogOnATimedRow)
{
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_PREFERENCE_PAGES not set";
    QDir().mkpath(GrabFolder);
    MakeSoundFile(QStringLiteral("Bell.wav"));
    MakeSoundFile(QStringLiteral("Horn.wav"));
    TPreferencesSoundsFilesForm& Page = MakeSoundFiles(207);
    // Row 3 is a countdown row, so the time fields are part of the picture. The first picture
    // shows the dialog as opened, the second with the sound file side chosen and a file selected.
    EditRow(Page, 3, [&](TGetSpeechSettingsForm& Dialog) {
        QApplication::processEvents();
        EXPECT_TRUE(Dialog.grab().save(GrabFolder + QStringLiteral("/speech-dialog.png")));
        Dialog.WavFileRadioButton->click();
        Dialog.WavFileListBox->setCurrentRow(1);
        QApplication::processEvents();
        EXPECT_TRUE(Dialog.grab().save(GrabFolder + QStringLiteral("/speech-dialog-wav.png")));
        Dialog.CancelButton->click();
    });
}

// ---- Overall Speech Settings ----

TEST_F(SoundPagesTest, OverallSpeechBarsStartFromTheRecordAndAreStoredOnClose)
{
    Local().SpeechOverallSpeed = 4;
    Local().SpeechOverallPitch = -6;
    auto& Page = Make<TPreferencesSpeechForm>(OverallSpeechPageId);
    EXPECT_EQ(Page.SpeedTrackBar->minimum(), -10);
    EXPECT_EQ(Page.SpeedTrackBar->maximum(), 10);
    EXPECT_EQ(Page.PitchTrackBar->minimum(), -10);
    EXPECT_EQ(Page.PitchTrackBar->maximum(), 10);
    EXPECT_EQ(Page.SpeedTrackBar->value(), 4);
    EXPECT_EQ(Page.PitchTrackBar->value(), -6);
    EXPECT_TRUE(Page.ChangeVoiceButton->isVisibleTo(&Page));
    EXPECT_EQ(Page.VoiceNameLabel->text(), SpeechDefaultVoiceText);
    EXPECT_FALSE(Page.CancelButton->isEnabled());
    // Loading 4 and -6 from the record moves the bars, which must not count as a change by the
    // operator. This has to be checked before the bars are set below.
    EXPECT_FALSE(Page.GetFormHasChanged());
    Page.SpeedTrackBar->setValue(-1);
    Page.PitchTrackBar->setValue(9);
    EXPECT_TRUE(Page.GetFormHasChanged());
    // Cleared just before closing, so that finding it true afterwards is due to the close, which
    // is also when the bars are written into the set.
    PreferencesPageChanged = false;
    Page.close();
    QApplication::processEvents();
    EXPECT_EQ(Local().SpeechOverallSpeed, -1);
    EXPECT_EQ(Local().SpeechOverallPitch, 9);
    EXPECT_TRUE(PreferencesPageChanged);
}

TEST_F(SoundPagesTest, TestSpeechSpeaksTheWelcomeAtTheBarsOffsets)
{
    TRecordingSpeechEngine* Engine = RestartSoundWithRecordingEngine();
    auto& Page = Make<TPreferencesSpeechForm>(OverallSpeechPageId);
    // The bars are moved but the page isn't closed, so nothing is stored yet. The test speech has
    // to take its offsets from the bars and not from the record.
    Page.SpeedTrackBar->setValue(5);
    Page.PitchTrackBar->setValue(-3);
    Engine->ClearRecord();
    Page.TestSpeechButton->click();
    EXPECT_TRUE(Page.TestSpeechButton->isEnabled());
    EXPECT_FALSE(Page.CancelButton->isEnabled());
    const QStringList Spoken = Engine->SpokenTexts(SPEECH_MAIN_VOICE);
    ASSERT_EQ(Spoken.size(), 1);
    // Built by hand with no speed or pitch of its own and the default volume, then turned into
    // markup by the service. The test must speak just this, with nothing added at the level of the
    // item.
    TSpeechInfo Expected;
    Expected.UseSpeech = true;
    Expected.Volume = -1;
    Expected.SpeechText = EscapeSpeechText(SpeechTestText);
    EXPECT_EQ(Spoken.first(), SoundSpeechMarkup(Expected));
    EXPECT_TRUE(Spoken.first().contains(QStringLiteral("this is the Tarvex sound system test")));
}

// The voices of the engine, the one of the set chosen when the list opens.
TEST_F(SoundPagesTest, VoiceOffersTheInstalledVoicesAndKeepsTheChoiceInTheSet)
{
    TRecordingSpeechEngine* Engine = RestartSoundWithRecordingEngine();
    SoundSetVoice(QString());
    const QStringList Installed = Engine->VoiceNames();
    // The answers below rely on two voices: with the default in front, the list has the choices 0,
    // 1 and 2, and 2 is "Second recording voice".
    ASSERT_EQ(Installed.size(), 2);
    Local().SpeechVoice.clear();
    auto& Page = Make<TPreferencesSpeechForm>(OverallSpeechPageId);

    // Cancelled: nothing changes.
    Dialogs.Answer(TDialogAnswer{mrCancel, -1}, SpeechVoiceHeading);
    QTest::mouseClick(Page.ChangeVoiceButton, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    const TDialogRequest Asked = Dialogs.Requests().first();
    EXPECT_EQ(Asked.Kind, TDialogKind::AskList);
    EXPECT_EQ(Asked.Caption, SpeechVoiceCaption);
    EXPECT_EQ(Asked.Items, QStringList({SpeechDefaultVoiceText}) + Installed);
    EXPECT_EQ(Asked.Selected, 0);
    EXPECT_TRUE(Page.ChosenVoice().isEmpty());
    EXPECT_FALSE(Page.GetFormHasChanged());

    Dialogs.Answer(TDialogAnswer::ListItem(2), SpeechVoiceHeading);
    QTest::mouseClick(Page.ChangeVoiceButton, Qt::LeftButton);
    EXPECT_EQ(Page.ChosenVoice(), QStringLiteral("Second recording voice"));
    EXPECT_EQ(Page.VoiceNameLabel->text(), QStringLiteral("Second recording voice"));
    EXPECT_TRUE(Page.GetFormHasChanged());

    // "Test Speech" speaks in the chosen voice before the set is saved.
    Engine->ClearRecord();
    QTest::mouseClick(Page.TestSpeechButton, Qt::LeftButton);
    // Other requests may be recorded too, so the ones that speak are picked out before they are
    // counted.
    QList<TSpeechRequest> Spoken;
    for (const TSpeechRequest& Request : Engine->Requests())
        if (Request.Kind == TSpeechRequest::Speak)
            Spoken.append(Request);
    ASSERT_EQ(Spoken.size(), 1);
    EXPECT_EQ(Spoken.first().VoiceName, QStringLiteral("Second recording voice"));

    Page.close();
    QApplication::processEvents();
    EXPECT_EQ(Local().SpeechVoice, QStringLiteral("Second recording voice"));

    // Saved and read back, the set keeps the voice; applied, the service speaks in it.
    ASSERT_TRUE(Local().SaveToDisk(7));
    TPreferences Loaded;
    Loaded.LoadFromDisk(7, false);
    EXPECT_EQ(Loaded.SpeechVoice, QStringLiteral("Second recording voice"));
    Loaded.CopyTo(*LivePreferences);
    // Puts the service back to the default voice. The name found after ApplyPreferencesToGlobals()
    // can then only have come from the loaded set, not from the page.
    SoundSetVoice(QString());
    ApplyPreferencesToGlobals();
    EXPECT_EQ(SoundGetVoice(), QStringLiteral("Second recording voice"));
    Engine->ClearRecord();
    TSpeechInfo Call;
    Call.UseSpeech = true;
    Call.SpeechText = QStringLiteral("Race one");
    Sound(Call);
    SoundWaitUntilDone();
    ASSERT_FALSE(Engine->Requests().isEmpty());
    EXPECT_EQ(Engine->Requests().last().VoiceName, QStringLiteral("Second recording voice"));

    // Opened again on that set, the list starts at its voice; the default can be chosen back.
    Local().SpeechVoice = Loaded.SpeechVoice;
    auto& Again = Make<TPreferencesSpeechForm>(OverallSpeechPageId);
    Dialogs.Answer(TDialogAnswer::ListItem(0), SpeechVoiceHeading);
    QTest::mouseClick(Again.ChangeVoiceButton, Qt::LeftButton);
    // The request is recorded with the position at which the list opened: 2 for the second voice,
    // the default being 0. The answer then picks 0, which clears the choice again.
    EXPECT_EQ(Dialogs.Requests().last().Selected, 2);
    EXPECT_TRUE(Again.ChosenVoice().isEmpty());
    EXPECT_EQ(Again.VoiceNameLabel->text(), SpeechDefaultVoiceText);
    // The service's voice is global, so it is left at the default for the tests that follow.
    SoundSetVoice(QString());
}

// Works on plain functions and needs no page or engine. Choice 0 is the default voice and choice N
// is the installed voice N - 1.
TEST(SpeechVoiceChoice, ChoicesMapToVoiceNames)
{
    // An installed entry is the name followed by its language in brackets. Only that last bracket
    // is cut off: the first entry gives "English_(Great_Britain)", whose own brackets stay.
    const QStringList Installed = {QStringLiteral("English_(Great_Britain) (en-gb)"), QStringLiteral("German (de)")};
    EXPECT_EQ(SpeechVoiceChoiceOf(Installed, QString()), 0);
    EXPECT_EQ(SpeechVoiceChoiceOf(Installed, QStringLiteral("German")), 2);
    EXPECT_EQ(SpeechVoiceChoiceOf(Installed, QStringLiteral("English_(Great_Britain)")), 1);
    // A voice brought from another computer is not offered as chosen.
    EXPECT_EQ(SpeechVoiceChoiceOf(Installed, QStringLiteral("Klingon")), -1);
    EXPECT_EQ(SpeechVoiceOfChoice(Installed, 0), QString());
    EXPECT_EQ(SpeechVoiceOfChoice(Installed, 1), QStringLiteral("English_(Great_Britain)"));
    // With two voices the highest choice is 2, so 3 is out of range and gives the empty name, the
    // same as the default.
    EXPECT_EQ(SpeechVoiceOfChoice(Installed, 3), QString());
    // A name made only of blanks is treated as no name, so the text for the default voice is
    // shown.
    EXPECT_EQ(SpeechVoiceShown(QStringLiteral("  ")), SpeechDefaultVoiceText);
}

TEST_F(SoundPagesTest, EverySectionPageIsMadeFromTheProgramsTable)
{
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    int Sections = 0;
    for (const TPrefTreeNode& Node : PreferenceTreeTable()) {
        // Nodes with page id 0 have no page to make, and the other pages that are not sound
        // sections are passed over too.
        if (Node.PageId == 0 || !IsSoundFilesPage(Node.PageId))
            continue;
        ++Sections;
        const TPrefPageSpec* Spec = FindPreferencePage(Node.PageId);
        // Stops the test on a page that is not in the table, because Spec is used in the next
        // line.
        ASSERT_NE(Spec, nullptr) << int(Node.PageId);
        EXPECT_EQ(Spec->Title, QStringLiteral("Sound Files"));
    }
    // The same 17 sections as in the row count test. The count also keeps the loop honest: if no
    // node matched, its checks would not run and the test would otherwise pass.
    EXPECT_EQ(Sections, 17);
    ASSERT_NE(FindPreferencePage(OverallSpeechPageId), nullptr);
}

}  // namespace
