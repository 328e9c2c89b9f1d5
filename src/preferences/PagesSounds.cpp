/*
 * Builds the sound pages of the preferences: one grid page for each sound section in the
 * preference tree, and one page for overall speed, pitch and voice. The grid is only a view: rows
 * are drawn from the record being edited, a cell click opens a speech dialog that edits the
 * record, and the affected rows are then drawn again. The speech page works the other way round,
 * holding its values in the sliders and FVoice until CopyBackUnbound writes them to the record.
 * Both refuse changes while UserBoolean() is true and report accepted ones through
 * SetFormAsChanged.
 */
#include "preferences/PagesSounds.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/Preferences.h"
#include "platform/SpeechSynthesis.h"
#include "preferences/PagesRunning.h"
#include "preferences/SoundFilesSections.h"
#include "preferences/SpeechSettingsDialog.h"

#include <QGridLayout>
#include <QLabel>
#include "kit/tvLabel.h"
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

const QString SpeechTestText = QStringLiteral("Welcome! - this is the Tarvex sound system test");
const QString SpeechVoiceCaption = QStringLiteral("Speech Voice");
const QString SpeechVoiceHeading = QStringLiteral("Choose the voice that speaks the texts of this preference set:");
// Serves as the first line of the voice list and as the label for a blank voice name. It is for
// display only: choosing it stores an empty name.
const QString SpeechDefaultVoiceText = QStringLiteral("Default voice");

// Room for the longest voice lines espeak-ng lists.
constexpr int SpeechVoiceDialogWidth = 420;
constexpr int SpeechVoiceListWidth = 400;
constexpr int SpeechVoiceListHeight = 300;

QStringList SpeechVoiceChoices(const QStringList& Installed)
{
    return QStringList{SpeechDefaultVoiceText} + Installed;
}

// Gives the list position of a stored name: 0 for a blank one, otherwise the index plus one, so a
// match at Installed[2] gives 3. The comparison uses the name taken from each installed line, not
// the whole line, and is case-sensitive.
int SpeechVoiceChoiceOf(const QStringList& Installed, const QString& VoiceName)
{
    if (VoiceName.trimmed().isEmpty())
        return 0;
    for (int I = 0; I < Installed.size(); ++I)
        if (SpeechSynthesisVoiceName(Installed[I]) == VoiceName.trimmed())
            return I + 1;
    // A stored voice that isn't installed here has no line in the list. It differs from 0, which
    // would show the default voice as the present choice.
    return -1;
}

// The reverse of SpeechVoiceChoiceOf: with four voices installed, choices 1 to 4 give their names,
// while 0 and anything out of range give the empty name that means the default voice.
QString SpeechVoiceOfChoice(const QStringList& Installed, int Choice)
{
    return Choice >= 1 && Choice <= Installed.size() ? SpeechSynthesisVoiceName(Installed[Choice - 1]) : QString();
}

QString SpeechVoiceShown(const QString& VoiceName)
{
    return VoiceName.trimmed().isEmpty() ? SpeechDefaultVoiceText : VoiceName.trimmed();
}

namespace {

constexpr int SoundsGridHeight = 420;
constexpr int BarWidth = 220;
// The columns the grid writes for a row's sound.
constexpr int SourceColumn = 2;
// Source, volume, pitch and speed fill columns 2 to 5. The priority is written separately because
// it stands at 10, and the drawing code leaves columns 6 to 9 alone.
constexpr int PriorityColumn = 10;

// The settings in force, for the texts that follow them rather than the record being edited.
const TPreferences& LiveOr(const TPreferences& Fallback) { return LivePreferences != nullptr ? *LivePreferences : Fallback; }

QSlider* MakeOffsetBar(QWidget* Parent, const QString& Name)
{
    QSlider* Bar = MakeSpeechBar(Parent, Name, -SpeechOffsetLimit, SpeechOffsetLimit);
    Bar->setFixedWidth(BarWidth);
    return Bar;
}

}  // namespace

TPrefPageTable SoundPreferencePages()
{
    TPrefPageTable Pages;
    const TPreferencePageMaker SoundFiles = [](const TPrefPageSpec& Spec) { return new TPreferencesSoundsFilesForm(Spec); };
    // One entry for each node under "Sound Files"; the page id picks the section.
    for (const TPrefTreeNode& Node : PreferenceTreeTable()) {
        // Both section tests must pass as well as the id being non-zero, so a tree node without a
        // sound section gets no page entry.
        if (Node.PageId != 0 && IsSoundFilesPage(Node.PageId) && IsSoundFilesSection(Node.PageId))
            Pages << TPrefPageSpec{Node.PageId, QStringLiteral("Sound Files"), {}, SoundFiles};
    }
    Pages << TPrefPageSpec{OverallSpeechPageId,
                           QStringLiteral("Sound Options - Overall Speech Settings"),
                           {},
                           [](const TPrefPageSpec& Spec) { return new TPreferencesSpeechForm(Spec); }};
    return Pages;
}

// ---- Sound Files ----

void TPreferencesSoundsFilesForm::PageCreated()
{
    auto* Panel = new QWidget(HolderPanel()->widget());
    Panel->setObjectName(QStringLiteral("SoundFilesPanel"));
    auto* Column = new QVBoxLayout(Panel);
    Column->setContentsMargins(0, 0, 0, 0);
    SoundFilesStringGrid = MakePageGrid(Panel, SoundFilesGridName, SoundFilesColumns, 1, 0);
    SoundFilesStringGrid->setMinimumHeight(SoundsGridHeight);
    const QStringList Headings = SoundFilesHeadings();
    const QList<int> Widths = SoundFilesColumnWidths();
    SoundFilesStringGrid->SetRows(0, Headings);
    // The width list must have at least SoundFilesColumns entries, since at() doesn't accept an
    // index past the end.
    for (int Col = 0; Col < SoundFilesColumns; ++Col)
        SoundFilesStringGrid->SetColWidths(Col, Widths.at(Col));
    Column->addWidget(SoundFilesStringGrid);
    RightClickLabel =
        new QLabel(QStringLiteral("To delete an item or to create additional items, use the right-click menu"), Panel);
    RightClickLabel->setObjectName(QStringLiteral("RightClickLabel"));
    Column->addWidget(RightClickLabel);
    AddBelowTable(*this, Panel);

    SoundFilesStringGrid->OnDrawLine = [this](int Line) { SoundFilesStringGridDrawLine(Line); };
    SoundFilesStringGrid->OnCellEditor = [this](TtvStringGrid* Sender, int Col, int Row, QWidget*& Ctrl1,
                                                QWidget*& Ctrl2) {
        SoundFilesStringGridOnCellEditor(Sender, Col, Ctrl1, Ctrl2, Row);
    };
    const bool Grows = SoundFilesSectionGrows(Section());
    // Only a section whose list can grow gets a delete handler, automatic new rows and the hint
    // about the right-click menu. In the others the rows are fixed.
    if (Grows)
        SoundFilesStringGrid->OnDeleteLine = [this](int Line) { SoundFilesStringGridDeleteLine(Line); };
    SoundFilesStringGrid->SetAutoIncreaseRows(Grows);
    ResetRows();
    RightClickLabel->setVisible(Grows);
}

void TPreferencesSoundsFilesForm::ResetRows()
{
    const int Rows = SoundFilesSectionRows(Section(), Prefs());
    // At least one line is kept below the headings: a section with no rows still gives a grid of 2
    // rows, with nothing drawn in the second, and one with 12 gives 13.
    SoundFilesStringGrid->SetRowCount(SoundFilesStringGrid->FixedRows() + std::max(Rows, 1));
    for (int Line = 1; Line <= Rows; ++Line)
        SoundFilesStringGridDrawLine(Line);
}

void TPreferencesSoundsFilesForm::SoundFilesStringGridDrawLine(int Line)
{
    TtvStringGrid* Grid = SoundFilesStringGrid;
    // Lets a line past the end be drawn without the caller enlarging the grid first.
    if (Line >= Grid->RowCount())
        Grid->SetRowCount(Line + 1);
    const TSoundFilesRow Row = SoundFilesRow(Section(), Line, Prefs(), LiveOr(Prefs()));
    Grid->SetCells(0, Line, Row.Heading);
    Grid->SetCells(1, Line, Row.Description);
    // A row without a sound has just its heading and description, and the row's Sound() mustn't be
    // asked for.
    if (!Row.HasSound())
        return;
    const TSoundCells Cells = SoundItemCells(Row.Sound());
    const QStringList Texts{Cells.Source, Cells.Volume, Cells.Pitch, Cells.Speed};
    // Offset 0 writes the source to column 2 and offset 3 the speed to column 5, so the order of
    // Texts must match the grid's headings.
    for (int Offset = 0; Offset < Texts.size(); ++Offset)
        Grid->SetCells(SourceColumn + Offset, Line, Texts.at(Offset));
    Grid->SetCells(PriorityColumn, Line, Cells.Priority);
}

void TPreferencesSoundsFilesForm::SoundFilesStringGridOnCellEditor(TtvStringGrid*, int, QWidget*&, QWidget*&, int Row)
{
    // The View Copy window shows the sounds; it edits none, but for the Multi Edit's own step on
    // its work page.
    if (UserBoolean() && MultiEditSpeechStep != 2)
        return;
    // A row past the end of a growing list edits the new item it shows.
    ReadyNewSoundElement(Section(), Prefs(), Row);
    // Fetched after ReadyNewSoundElement, because for a new line the item has to exist before the
    // row can refer to it.
    const TSoundFilesRow Target = SoundFilesRow(Section(), Row, Prefs(), LiveOr(Prefs()));
    if (!Target.HasSound())
        return;
    const QString Description = SoundFilesStringGrid->Cells(1, Row);
    // A row without a time pair passes zeros to the dialog.
    int32_t Minutes = Target.Time.IsSet() ? Target.Time.Minutes() : 0;
    int32_t Seconds = Target.Time.IsSet() ? Target.Time.Seconds() : 0;
    // The dialog stores the time pair itself as it closes with OK: a Multi Edit's copy closes it
    // after this handler has returned.
    const TSpeechTimeStore StoreTime = Target.Time.Store;
    // A sound is either a single item, reached by its pointer, or an element of a list, reached by
    // list and index. When Item is null, List must be set.
    const bool Confirmed =
        Target.Item != nullptr
            ? EditSpeechItem(Description, *Target.Item, Minutes, Target.TimeLabel, Seconds, StoreTime)
            : EditSpeechListItem(Description, *Target.List, uint16_t(Target.Index), Target.TimeLabel, Minutes, Seconds, StoreTime);
    if (Confirmed) {
        SetFormAsChanged(this);
        SoundFilesStringGridDrawLine(Row);
    }
    if (!SoundFilesSectionGrows(Section()))
        return;
    // Runs after a cancelled dialog too, so the list is brought in order either way. If 6 lines
    // are needed below 1 heading row, a grid of 6 rows grows to 7; it is never shortened here.
    const int Needed = PrepareNextSoundElement(Section(), Prefs(), Row);
    if (Needed + SoundFilesStringGrid->FixedRows() > SoundFilesStringGrid->RowCount())
        SoundFilesStringGrid->SetRowCount(Needed + SoundFilesStringGrid->FixedRows());
    for (int Line = SoundFilesStringGrid->FixedRows(); Line < SoundFilesStringGrid->RowCount(); ++Line)
        SoundFilesStringGridDrawLine(Line);
}

void TPreferencesSoundsFilesForm::SoundFilesStringGridDeleteLine(int Line)
{
    if (UserBoolean())
        return;
    // The page counts as changed only if a row was really removed.
    if (DeleteSoundFilesRow(Section(), Prefs(), Line))
        SetFormAsChanged(this);
    // The rows follow the list again; the grid takes no more away.
    ResetRows();
}

// ---- Overall Speech Settings ----

void TPreferencesSpeechForm::PageCreated()
{
    auto* Panel = new QWidget(HolderPanel()->widget());
    Panel->setObjectName(QStringLiteral("OverallSpeechPanel"));
    auto* Grid = new QGridLayout(Panel);
    Grid->setContentsMargins(0, 0, 0, 0);
    SpeedTrackBar = MakeOffsetBar(Panel, QStringLiteral("SpeedTrackBar"));
    PitchTrackBar = MakeOffsetBar(Panel, QStringLiteral("PitchTrackBar"));
    TestSpeechButton = new QPushButton(QStringLiteral("Test Speech"), Panel);
    TestSpeechButton->setObjectName(QStringLiteral("TestSpeechButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel Test"), Panel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setEnabled(false);
    // The voice belongs to the set, like the offsets: a club may keep a set per language.
    // The captions are the page's own labels, so that the preference search finds them.
    ChangeVoiceLabel = new TtvLabel(QStringLiteral("Change Speech Voice:"), Panel);
    ChangeVoiceLabel->setObjectName(QStringLiteral("ChangeVoiceLabel"));
    ChangeVoiceButton = new QPushButton(QStringLiteral("Voice"), Panel);
    ChangeVoiceButton->setObjectName(QStringLiteral("ChangeVoiceButton"));
    // Trimmed once here, so that later comparisons with names from the voice list aren't upset by
    // stray blanks.
    FVoice = Prefs().SpeechVoice.trimmed();
    VoiceNameLabel = new QLabel(SpeechVoiceShown(FVoice), Panel);
    VoiceNameLabel->setObjectName(QStringLiteral("VoiceNameLabel"));

    const auto Caption = [Panel](const char* Name, const QString& Text) {
        auto* Label = new TtvLabel(Text, Panel);
        Label->setObjectName(QString::fromLatin1(Name));
        return Label;
    };
    Grid->addWidget(Caption("SpeedAdjustmentLabel", QStringLiteral("Speed Adjustment")), 0, 0);
    Grid->addWidget(SpeedTrackBar, 0, 1);
    Grid->addWidget(Caption("PitchAdjustmentLabel", QStringLiteral("Pitch Adjustmernt")), 1, 0);
    Grid->addWidget(PitchTrackBar, 1, 1);
    Grid->addWidget(TestSpeechButton, 2, 0);
    Grid->addWidget(CancelButton, 2, 1, Qt::AlignLeft);
    Grid->addWidget(ChangeVoiceLabel, 3, 0);
    Grid->addWidget(ChangeVoiceButton, 3, 1, Qt::AlignLeft);
    Grid->addWidget(VoiceNameLabel, 3, 2);
    Grid->setColumnStretch(2, 1);
    AddBelowTable(*this, Panel);

    // The sliders are set before their signals are connected below. The other way round, merely
    // opening the page would mark it as changed.
    SpeedTrackBar->setValue(Prefs().SpeechOverallSpeed);
    PitchTrackBar->setValue(Prefs().SpeechOverallPitch);
    // A read-only page still allows the speech test, which changes nothing in the record.
    const bool ReadOnly = UserBoolean();
    SpeedTrackBar->setEnabled(!ReadOnly);
    PitchTrackBar->setEnabled(!ReadOnly);
    ChangeVoiceButton->setEnabled(!ReadOnly);
    connect(SpeedTrackBar, &QSlider::valueChanged, this, [this] { PitchTrackBarChange(); });
    connect(PitchTrackBar, &QSlider::valueChanged, this, [this] { PitchTrackBarChange(); });
    connect(TestSpeechButton, &QPushButton::clicked, this, [this] { TestSpeechButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(ChangeVoiceButton, &QPushButton::clicked, this, [this] { ChangeVoiceButtonClick(); });
}

void TPreferencesSpeechForm::ChangeVoiceButtonClick()
{
    if (UserBoolean())
        return;
    // One snapshot of the installed voices serves the list, the preselected line and the
    // translation of the answer, so the positions agree even if the voices change meanwhile.
    const QStringList Installed = GetVoiceEngines();
    const int Choice = PopupAskList(SpeechVoiceCaption, SpeechVoiceHeading, SpeechVoiceChoices(Installed),
                                    SpeechVoiceDialogWidth, SpeechVoiceListWidth, SpeechVoiceListHeight, true,
                                    SpeechVoiceChoiceOf(Installed, FVoice));
    if (Choice < 0)
        return;
    const QString Voice = SpeechVoiceOfChoice(Installed, Choice);
    // Confirming the present voice again leaves the page unmarked.
    if (Voice == FVoice)
        return;
    FVoice = Voice;
    VoiceNameLabel->setText(SpeechVoiceShown(FVoice));
    SetFormAsChanged(this);
}

// Shared by both sliders. It only marks the page; the positions are read when they are needed, in
// CopyBackUnbound or the test.
void TPreferencesSpeechForm::PitchTrackBarChange() { SetFormAsChanged(this); }

void TPreferencesSpeechForm::CopyBackUnbound()
{
    if (UserBoolean())
        return;
    Prefs().SpeechOverallSpeed = SpeedTrackBar->value();
    Prefs().SpeechOverallPitch = PitchTrackBar->value();
    Prefs().SpeechVoice = FVoice;
}

// Tests what the page shows, not what the record holds, so a voice or offset can be heard before
// it is stored. The settings must go to the service before the text does. The buttons stay swapped
// until the wait returns.
void TPreferencesSpeechForm::TestSpeechButtonClick()
{
    TestSpeechButton->setEnabled(false);
    CancelButton->setEnabled(true);
    // The service keeps these offsets until the settings are next applied to the program.
    SoundSetOverallSpeed(SpeedTrackBar->value());
    SoundSetOverallPitch(PitchTrackBar->value());
    SoundSetVoice(FVoice);
    Sound(SpeechTestText);
    SoundWaitUntilDone();
    TestSpeechButton->setEnabled(true);
    CancelButton->setEnabled(false);
}

void TPreferencesSpeechForm::CancelButtonClick() { SoundPurge(); }
