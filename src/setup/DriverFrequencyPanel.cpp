/*
 * Shows and edits the radio frequencies of the driver entry selected on the meeting setup screen,
 * and offers clash resolution for one race or a whole round. The entry's band in RaceEntries
 * decides the form: crystal texts in up to one edit per frequency, the list of a turn dial band,
 * or just a caption for open radio. ShowEntry lays the panel out for that band and
 * BuildSelectedFrequencyList binds the controls to the entry's own data. The click handlers change
 * that shared data, and most then have the form redraw the screen. FFilling is held while the
 * controls are filled, so that their signals are not taken for the operator's input.
 */
#include "setup/DriverFrequencyPanel.h"

#include "kit/tvComboBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "setup/FrequencyListForm.h"
#include "setup/Frequencies.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/TurnDialFrequency.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The edits sit in two columns of three.
constexpr int EditRowHeight = 21;
constexpr int EditTop = 4;
// The edits are 50 wide, so the columns span 80 to 130 and 135 to 185, which keeps both clear of
// the pick list's label at 195.
constexpr int FirstColumnLeft = 80;
constexpr int SecondColumnLeft = 135;
constexpr int EditsPerColumn = 3;
constexpr int DriverFrequencyPanelEditWidth = 50;
// The panel's height is the larger of SpecialPanelHeight and the number of frequencies * 21 + 35:
// one frequency gives 56 and so stays at 75, two give 77, six give 161.
constexpr int PanelExtraHeight = 35;
constexpr int SpecialPanelHeight = 75;
constexpr int PanelWidth = 430;
// The round chooser's answer when it was cancelled.
constexpr int NoRoundChosen = 255;

// RaceEntries is dereferenced without a check, so it must be set before an entry is shown or
// edited.
TResizeDriver& Entries() { return *RaceEntries; }

}  // namespace

TDriverFrequencyPanel::TDriverFrequencyPanel(TSetupMeetingsForm* Form, QWidget* Parent) : QWidget(Parent), FForm(Form)
{
    setObjectName(QStringLiteral("DriverFrequencyPanel"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    FrequencyTools = new QWidget(this);
    FrequencyTools->setObjectName(QStringLiteral("FrequencyTools"));
    auto* Tools = new QHBoxLayout(FrequencyTools);
    Tools->setContentsMargins(0, 0, 0, 0);
    // The buttons stand from left to right in the order of these calls. The button is returned for
    // the one whose caption changes later.
    const auto Button = [&](const char* Name, const QString& Caption, void (TDriverFrequencyPanel::*Handler)()) {
        auto* Pressed = new QPushButton(Caption, FrequencyTools);
        Pressed->setObjectName(QString::fromLatin1(Name));
        Tools->addWidget(Pressed);
        connect(Pressed, &QPushButton::clicked, this, Handler);
        return Pressed;
    };
    // Starts without a caption: the constructor does not call SetupViewFreqToolButton, so the text
    // appears only once that has run.
    ViewFreqToolButton = Button("ViewFreqToolButton", QString(), &TDriverFrequencyPanel::ViewFreqToolButtonClick);
    Button("ListSameFrequenciesButton", QStringLiteral("List"), &TDriverFrequencyPanel::ListSameFrequenciesButtonClick);
    Button("FreqResolnButton", QStringLiteral("FixFreq"), &TDriverFrequencyPanel::FreqResolnClick);
    Button("BRCAFreqButton", QStringLiteral("BRCA"), &TDriverFrequencyPanel::BRCAFreqButtonClick);
    Tools->addStretch(1);
    Layout->addWidget(FrequencyTools);
    FrequenciesPanel = new QWidget(this);
    FrequenciesPanel->setObjectName(QStringLiteral("FrequenciesPanel"));
    FrequenciesPanel->setFixedSize(PanelWidth, SpecialPanelHeight);
    Layout->addWidget(FrequenciesPanel);
    auto* FrequencyLabel = new QLabel(QStringLiteral("Frequencies"), FrequenciesPanel);
    FrequencyLabel->setObjectName(QStringLiteral("FrequencyLabel"));
    FrequencyLabel->setGeometry(4, EditTop, 72, 20);
    FrequenciesSettingsLabel = new QPushButton(QStringLiteral("Freq Settings"), FrequenciesPanel);
    FrequenciesSettingsLabel->setObjectName(QStringLiteral("FrequenciesSettingsLabel"));
    FrequenciesSettingsLabel->setFlat(true);
    FrequenciesSettingsLabel->setGeometry(0, EditTop + 24, 76, 22);
    connect(FrequenciesSettingsLabel, &QPushButton::clicked, this, &TDriverFrequencyPanel::FrequenciesSettingsLabelClick);
    auto* PickLabel = new QLabel(QStringLiteral("Pick List:"), FrequenciesPanel);
    PickLabel->setGeometry(195, EditTop, 60, 20);
    QuickFrequencyComboBox = new QComboBox(FrequenciesPanel);
    QuickFrequencyComboBox->setObjectName(QStringLiteral("QuickFrequencyComboBox"));
    QuickFrequencyComboBox->setGeometry(255, EditTop, 170, 22);
    connect(QuickFrequencyComboBox, &QComboBox::activated, this, &TDriverFrequencyPanel::QuickFrequencyComboBoxClick);
    // This label and ClearSpecialLabel lie over the area of the edits, so they have to be hidden
    // whenever the edits show, and the edits hidden whenever they do.
    SpecialFrequencyLabel = new QLabel(FrequenciesPanel);
    SpecialFrequencyLabel->setObjectName(QStringLiteral("SpecialFrequencyLabel"));
    SpecialFrequencyLabel->setTextFormat(Qt::PlainText);
    SpecialFrequencyLabel->setGeometry(FirstColumnLeft, EditTop, 110, 20);
    ClearSpecialLabel = new QPushButton(FrequenciesPanel);
    ClearSpecialLabel->setObjectName(QStringLiteral("ClearSpecialLabel"));
    ClearSpecialLabel->setFlat(true);
    ClearSpecialLabel->setGeometry(FirstColumnLeft, EditTop + 44, 200, 22);
    connect(ClearSpecialLabel, &QPushButton::clicked, this, &TDriverFrequencyPanel::ClearSpecialLabelClick);
    SelectedFrequencyPanel = new QWidget(FrequenciesPanel);
    SelectedFrequencyPanel->setObjectName(QStringLiteral("SelectedFrequencyPanel"));
    SelectedFrequencyPanel->setGeometry(195, EditTop + 26, 230, 24);
    SelectedFrequencyLabel = new QLabel(QStringLiteral("Selected"), SelectedFrequencyPanel);
    SelectedFrequencyLabel->setGeometry(0, 2, 60, 20);
    SelectedFrequencyComboBox = new TtvComboBox(SelectedFrequencyPanel);
    SelectedFrequencyComboBox->setObjectName(QStringLiteral("SelectedFrequencyComboBox"));
    SelectedFrequencyComboBox->setGeometry(60, 0, 170, 22);
    connect(SelectedFrequencyComboBox, &QComboBox::activated, this, &TDriverFrequencyPanel::SelectedFrequencyComboBoxChange);
    NoFrequenciesPanel = new QLabel(QStringLiteral(" Frequency use is switched off in Preferences-View"), this);
    NoFrequenciesPanel->setObjectName(QStringLiteral("NoFrequenciesPanel"));
    Layout->addWidget(NoFrequenciesPanel);
    // Comes after all three panels exist, because it switches each of them.
    SetFrequenciesUsed(LivePreferences->OptionsFrequencies);
    SetupFrequencyEdits();
    FillFrequencyPickList();
}

void TDriverFrequencyPanel::SetFrequenciesUsed(bool Used)
{
    FrequenciesPanel->setVisible(Used);
    FrequencyTools->setVisible(Used);
    NoFrequenciesPanel->setVisible(!Used);
}

void TDriverFrequencyPanel::SetupFrequencyEdits()
{
    // Existing edits are kept even when the number of frequencies has changed. To rebuild them,
    // delete them and empty the list first, as FrequenciesSettingsLabelClick does.
    if (!FFrequencyEdits.isEmpty())
        return;
    const int Count = LivePreferences->NumberFrequencies;
    for (int i = 1; i <= Count; ++i) {
        auto* Edit = new TtvEdit(FrequenciesPanel);
        Edit->setObjectName(QStringLiteral("FrequencyEdit") + QString::number(i));
        const int Left = i <= EditsPerColumn ? FirstColumnLeft : SecondColumnLeft;
        // The first three edits fill the left column and all later ones go into the right. Edit 2
        // gets 1 * 21 + 4 = 25 at left 80, and edit 5 gets (5 - 1 - 3) * 21 + 4 = 25 at left 135,
        // on the same row.
        const int Top = (i <= EditsPerColumn ? i - 1 : i - 1 - EditsPerColumn) * EditRowHeight + EditTop;
        Edit->setGeometry(Left, Top, DriverFrequencyPanelEditWidth, EditRowHeight - 1);
        // Qt leaves a child hidden when it is added to a parent already on screen, which is the
        // case when the edits are rebuilt after a visit to the settings.
        Edit->setVisible(true);
        FrequenciesPanel->setFixedHeight(std::max(SpecialPanelHeight, i * EditRowHeight + PanelExtraHeight));
        // Qt also sends editingFinished when an edit loses the focus, which hiding it can cause.
        // Without the flag, filling the panel could run the exit handler for an entry the operator
        // did not edit.
        connect(Edit, &QLineEdit::editingFinished, this, [this, Edit] {
            if (!FFilling)
                DriverFrequencyEditExit(Edit);
        });
        FFrequencyEdits << Edit;
    }
    for (int i = 1; i < FFrequencyEdits.size(); ++i)
        setTabOrder(FFrequencyEdits[i - 1], FFrequencyEdits[i]);
}

void TDriverFrequencyPanel::FillFrequencyPickList()
{
    // Filling the list does not pick a frequency: the handler hangs on activated, which Qt sends
    // only for a choice by the user.
    QuickFrequencyComboBox->clear();
    QuickFrequencyComboBox->addItems(FrequencyPickList());
    QuickFrequencyComboBox->setCurrentIndex(0);
}

void TDriverFrequencyPanel::SetupViewFreqToolButton() { ViewFreqToolButton->setText(DisplayModeCaption()); }

QString TDriverFrequencyPanel::DisplayModeCaption()
{
    switch (FrequencyDisplayMode) {
    case 1:
        return QStringLiteral("Channels");
    case 2:
        return QStringLiteral("Colour");
    default:
        return QStringLiteral("Frequency");
    }
}

// Row is the race and Slot the driver within it. They should equal ScreenRaceNumber and
// ScreenDriverNumber, because BuildSelectedFrequencyList, called at the end, reads those and not
// the arguments.
void TDriverFrequencyPanel::ShowEntry(int Row, int Slot)
{
    FFilling = true;
    TResizeDriver& E = Entries();
    const int Band = E.FreqBand1.GetValue(Row, Slot);
    const int Count = LivePreferences->NumberFrequencies;
    if (Band == FixedFrequenciesBand) {
        // Converted before the list is built, so that the "Selected" items are made from texts
        // already in the current display mode.
        ConvertEntryTexts(Row, Slot);
        SpecialFrequencyLabel->hide();
        ClearSpecialLabel->hide();
        SelectedFrequencyPanel->show();
        FrequenciesPanel->setFixedHeight(std::max(SpecialPanelHeight, Count * EditRowHeight + PanelExtraHeight));
    } else {
        // Turn dial and open radio entries show no edits, so the panel shrinks back to its
        // smallest height.
        FrequenciesPanel->setFixedHeight(SpecialPanelHeight);
        if (Band == OpenRadioBand) {
            for (TtvEdit* Edit : FFrequencyEdits)
                Edit->hide();
            ClearSpecialLabel->setText(QStringLiteral("Switch off 2.4Ghz Open"));
            ClearSpecialLabel->show();
            SpecialFrequencyLabel->setText(OpenRadioFrequencyText);
            SpecialFrequencyLabel->show();
            SelectedFrequencyPanel->hide();
        } else {
            SelectedFrequencyPanel->show();
        }
    }
    // Released before the call below, which sets and clears the same flag itself; the flag does
    // not count nested use.
    FFilling = false;
    if (Band != OpenRadioBand)
        BuildSelectedFrequencyList();
}

// A crystal radio's texts are kept in the form the screen shows: each is converted to the display
// mode and stored back.
void TDriverFrequencyPanel::ConvertEntryTexts(int Row, int Slot)
{
    TResizeDriver& E = Entries();
    // Only crystal entries hold texts to convert; those of other bands are left as they are.
    if (E.FreqBand1.GetValue(Row, Slot) != FixedFrequenciesBand)
        return;
    // The converted text replaces the stored one, and an entry passes here each time it is shown
    // and once more in BuildSelectedFrequencyList. DisplayedFrequencyText must therefore accept
    // its own result and leave it unchanged.
    for (int i = 1; i <= LivePreferences->NumberFrequencies; ++i)
        E.Frequencies.SetValue(Row, Slot, i, DisplayedFrequencyText(E.Frequencies.GetValue(Row, Slot, i)));
}

// Fills the "Selected" choice for the entry on screen and binds it to FreqUsed. It also writes to
// the entry: crystal texts are converted and a missing FreqUsed becomes 1, even when the entry is
// merely being shown.
void TDriverFrequencyPanel::BuildSelectedFrequencyList()
{
    FFilling = true;
    const int Row = ScreenRaceNumber;
    const int Slot = ScreenDriverNumber;
    TResizeDriver& E = Entries();
    const int Band = E.FreqBand1.GetValue(Row, Slot);
    SelectedFrequencyComboBox->ClearItems();
    SelectedFrequencyComboBox->show();
    SelectedFrequencyLabel->show();
    if (Band != FixedFrequenciesBand) {
        ClearSpecialLabel->setText(QStringLiteral("Switch off Turn Dial/OpenRadio"));
        ClearSpecialLabel->show();
        // Reached when an edit's text has just turned the entry into open radio; ShowEntry does
        // not call this method for that band.
        if (Band == OpenRadioBand) {
            SelectedFrequencyLabel->hide();
            SelectedFrequencyComboBox->hide();
        }
        // Turn dial bands are numbered from 1 and index the preference tables, so a band of 0 or
        // below gets an empty caption and no list.
        SpecialFrequencyLabel->setText(Band > 0 ? LivePreferences->FreqTurnDialBands.GetValue(Band) : QString());
        SpecialFrequencyLabel->show();
        for (TtvEdit* Edit : FFrequencyEdits)
            Edit->hide();
        const TResizeIntegerX2& BandData = LivePreferences->FreqTurnDialBandData;
        if (Band > 0 && Band <= BandData.GetLength2())
            for (int i = 1; i <= BandData.GetLength(Band); ++i)
                if (BandData.GetValue(Band, i) != 0)
                    SelectedFrequencyComboBox->addItem(DisplayedFrequencyText(
                        PlainFrequencyText(LivePreferences->FreqConv1.GetValue(i))));
    } else {
        SpecialFrequencyLabel->hide();
        for (int i = 1; i <= FFrequencyEdits.size(); ++i)
            SelectedFrequencyComboBox->addItem(QString::number(i) + QStringLiteral(" ") + E.Frequencies.GetValue(Row, Slot, i));
        // Runs over the edits that exist, not over the preference, so the index cannot go past the
        // list if the preference has changed since they were built.
        for (int i = 1; i <= FFrequencyEdits.size(); ++i) {
            E.Frequencies.SetValue(Row, Slot, i, DisplayedFrequencyText(E.Frequencies.GetValue(Row, Slot, i)));
            FFrequencyEdits[i - 1]->Setup(TtvBinding(E.Frequencies, Row, Slot, i), TV_LONG_STRING);
            FFrequencyEdits[i - 1]->show();
        }
    }
    // FreqUsed counts from 1. It is raised before the combo box is bound to it, so the binding
    // starts from a usable number; open radio has no list and keeps its value.
    if (Band != OpenRadioBand && E.FreqUsed.GetValue(Row, Slot) < 1)
        E.FreqUsed.SetValue(Row, Slot, 1);
    SelectedFrequencyComboBox->Setup(TtvBinding(E.FreqUsed, Row, Slot), TV_COMBOBOX_NUMBER);
    FFilling = false;
}

// The usual way back to the screen after a handler has changed something. DriverFrequencyEditExit
// does not use it: it rebuilds the "Selected" list itself and calls RebuildGrid.
void TDriverFrequencyPanel::Refresh(bool Changed) { FForm->RefreshMeetingScreen(Changed); }

void TDriverFrequencyPanel::ViewFreqToolButtonClick()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.ViewFreqToolButtonClick"));
    // Cycles 1, 2, 3 and back to 1; a value above 3 also returns to 1.
    FrequencyDisplayMode = FrequencyDisplayMode >= 3 ? 1 : uint8_t(FrequencyDisplayMode + 1);
    SetupViewFreqToolButton();
    // The selected entry takes the new form before the screen is drawn again, so that its line of
    // the grid and its "Selected" list show it at once; the other entries follow when selected.
    if (MeetingDataLoaded && ScreenDriverNumber >= 1)
        ConvertEntryTexts(ScreenRaceNumber, ScreenDriverNumber);
    Refresh(false);
}

void TDriverFrequencyPanel::ListSameFrequenciesButtonClick()
{
    ShowFrequencyList(TFrequencyListSource::Entries, FrequencyDisplayMode);
}

void TDriverFrequencyPanel::FreqResolnClick()
{
    LogEnter(QStringLiteral("FreqResolnClick"));
    // A race with round 0 resolves that race alone; BRCAFreqButtonClick passes race 0 with a round
    // instead.
    ResolveFrequencyClashes(ScreenRaceNumber, 0, nullptr);
    Refresh(true);
}

void TDriverFrequencyPanel::BRCAFreqButtonClick()
{
    LogEnter(QStringLiteral("BRCAFreqButtonClick"));
    if (!PopupAskYesNo(QStringLiteral("BRCA Frequency Resolution"),
                       QStringLiteral("This will perform a frequency resolution across ALL races in the meeting that are to be "
                                      "held in a particular round, checking for frequency clashes, both within a race and "
                                      "between races due to be held immediately before and after the race.")))
        return;
    // Closes the control being edited before the frequencies are resolved, and only after the
    // operator has agreed, so that answering no leaves the edit open.
    FForm->CloseActiveControl(true);
    // The round of the current overall race is handed to the chooser, or round 1 when there is no
    // current race.
    const int Next = OverallRaceNumber >= 1 ? OverallRaces->RoundNo.GetValue(OverallRaceNumber) : 1;
    const int Round = SetupServices().GetRound(Next, QStringLiteral("H"));
    if (Round == NoRoundChosen)
        return;
    ResolveFrequencyClashes(0, Round, nullptr);
    Refresh(true);
}

void TDriverFrequencyPanel::RestoreFreqsButtonClick()
{
    LogEnter(QStringLiteral("RestoreFreqsClick"));
    if (!MeetingDataLoaded) {
        PopupError(QStringLiteral("No meeting has been setup.\r\nUse \"New\" or \"Load\" to setup a meeting"));
        return;
    }
    // The screen is redrawn as changed only when something was restored.
    if (RestoreFrequencies(ScreenRaceNumber))
        Refresh(true);
}

void TDriverFrequencyPanel::QuickFrequencyComboBoxClick(int Position)
{
    LogEnter(QStringLiteral("SetupMeetingsForm.QuickFrequencyComboBoxClick"));
    // The combo box already shows the new choice at this point; a refusal leaves the entry
    // untouched but does not set the box back.
    if (!SetupServices().CheckCommandRequirement(u'V', 0))
        return;
    if (PickFrequency(ScreenRaceNumber, ScreenDriverNumber, Position, QuickFrequencyComboBox->itemText(Position)))
        Refresh(true);
}

void TDriverFrequencyPanel::ClearSpecialLabelClick()
{
    // Serves both turn dial and open radio. Only the band changes, so the entry's stored frequency
    // texts and FreqUsed remain and are used again as a crystal radio's.
    Entries().FreqBand1.SetValue(ScreenRaceNumber, ScreenDriverNumber, FixedFrequenciesBand);
    Refresh(true);
}

void TDriverFrequencyPanel::FrequenciesSettingsLabelClick()
{
    SetupServices().OpenPreferencesPage(QStringLiteral("Frequencies"));
    // The number of frequencies may have changed in the preferences. The list is emptied along
    // with the deletion, both to let SetupFrequencyEdits build again and to leave no pointers to
    // deleted edits. New edits have no binding until BuildSelectedFrequencyList runs for a crystal
    // entry.
    qDeleteAll(FFrequencyEdits);
    FFrequencyEdits.clear();
    SetupFrequencyEdits();
    Refresh(true);
}

void TDriverFrequencyPanel::SelectedFrequencyComboBoxChange()
{
    if (FFilling)
        return;
    SelectedFrequencyComboBox->Close(SelectedFrequencyComboBox);
    Refresh(false);
}

void TDriverFrequencyPanel::DriverFrequencyEditExit(TtvEdit* Edit)
{
    Edit->Close(Edit);
    TResizeDriver& E = Entries();
    const int Row = ScreenRaceNumber;
    const int Slot = ScreenDriverNumber;
    // Typing the text set in the preferences for open radio switches the whole entry to that band,
    // whichever edit it was typed in.
    if (Edit->text() == LivePreferences->FrequencySetToOpenRadio)
        E.FreqBand1.SetValue(Row, Slot, OpenRadioBand);
    // Has to follow the band change, since it hides the edits for an entry that has just become
    // open radio.
    BuildSelectedFrequencyList();
    if (RebuildGrid)
        RebuildGrid();
    // The edit just left is now hidden, so the focus goes to the pick list, which stays visible
    // for open radio.
    if (E.FreqBand1.GetValue(Row, Slot) == OpenRadioBand)
        QuickFrequencyComboBox->setFocus();
}
