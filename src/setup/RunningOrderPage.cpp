/*
 * Shows the running order as a grid beside the details of one entry, and lets the operator edit,
 * delete, insert, drag and group entries. FSelectedRow ties the parts together: selecting a row
 * binds the detail controls straight to the OverallRaces arrays at that position, and the commands
 * and the drag act on the same row. Once entries move, a position holds another run, so the
 * commands change the order, adjust FSelectedRow where needed and then call RefreshScreen.
 * RefreshScreen, Initialise, MultiEdit and ApplyRestrictions are hooks that may be left empty.
 */
#include "setup/RunningOrderPage.h"
#include "kit/tvColours.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "setup/GridRowDrag.h"
#include "setup/MeetingSetupServices.h"
#include "setup/RaceRowEditor.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// Set by the first offer in OfferGroupFinalsSetting; while it is true, neither a drag nor a
// grouping asks again.
bool GroupFinalsSettingOffered = false;

namespace {

// "Command not available in Enduro-type races"
constexpr int RunningOrderPageNoticeNotInEnduro = 66;
// Grid rows past this are never drop targets.
constexpr int HighestDropRow = 255;
// The longest gap before a single race, in its class's gap unit.
constexpr int PriorGapLimit = 9999;
// Both column numbers follow the order of the cells from RunningOrderLine and of the headings in
// FillMeetingOverallGrid. A column added in front must shift them too, or the red marking lands in
// the wrong cell.
constexpr int DurationColumn = 2;
constexpr int RunningOrderPageStartColumn = 3;

const QString GroupFinalsCaption = QStringLiteral("Group Finals Setting");
const QString MainsFinalsPage = QStringLiteral("Mains/Finals");
const QString DragSettingText =
    QStringLiteral("The setting for \r\n\r\n{r\"After sorting drivers for mains/finals, sort groups into\" }r\r\n\r\nis not set to "
                   "\"User settable\".\r\n\r\nThis is required if you wish to rearrange finals group order.\r\nDo you wish "
                   "to edit this setting now?");
const QString GroupFinalsSettingText =
    QStringLiteral("\"After sorting drivers for mains/finals, sort groups into\" is not set to \"User settable\".\r\nIf you are "
                   "attempting to move groups to change group order within a class, you should set this option to \"User "
                   "settable\"\r\n - do you wish to edit this setting?");

// A stored duration of 0 and START_DEFAULT mean that the class's value applies, so anything else
// is the entry's own. Other columns have no such mark, and a prior gap of its own does not show in
// the grid.
bool EntryOverridesCell(int Entry, int Col)
{
    if (Col == DurationColumn)
        return OverallRaces->RaceTime.GetValue(Entry) != 0;
    if (Col == RunningOrderPageStartColumn)
        return OverallRaces->StartMethod.GetValue(Entry) != QChar(START_DEFAULT);
    return false;
}

}  // namespace

TRunningOrderPage::TRunningOrderPage(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("RunningOrderPage"));
    BuildControls();
}

// The command buttons are created before they are connected, because findChild finds only what
// already exists. The controls get their values later, when an entry is selected.
void TRunningOrderPage::BuildControls()
{
    auto* Layout = new QHBoxLayout(this);
    auto* Left = new QVBoxLayout;
    auto* Explanation = new QLabel(
        QStringLiteral("The meeting is run with data below, NOT necessarily that on the \"Race Data Setup\" tab. NOTE: that groups "
                       "may be added or deleted during sorting. Races can be deleted in various rounds here, the order changed "
                       "(by dragging on the first column)."),
        this);
    Explanation->setObjectName(QStringLiteral("MeetingExplanationLabel"));
    Explanation->setWordWrap(true);
    Left->addWidget(Explanation);
    MeetingOverallStringGrid = new TtvStringGrid(this);
    MeetingOverallStringGrid->setObjectName(QStringLiteral("MeetingOrderStringGrid"));
    Left->addWidget(MeetingOverallStringGrid, 1);
    NotInScheduleLabel = new QLabel(QStringLiteral("*  Not found in Meeting Schedule"), this);
    NotInScheduleLabel->setObjectName(QStringLiteral("NotInScheduleLabel"));
    Left->addWidget(NotInScheduleLabel);
    Layout->addLayout(Left, 1);

    MeetingOverallStringGrid->OnMouseDown = [this](TtvStringGrid*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::LeftButton)
            GridMousePressed(QPoint(X, Y));
    };
    MeetingOverallStringGrid->SetOnMouseUp([this](TtvStringGrid*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::LeftButton)
            GridMouseReleased(QPoint(X, Y));
    });
    MeetingOverallStringGrid->OnMouseMove = [this](TtvStringGrid*, Qt::KeyboardModifiers, int X, int Y) {
        GridMouseMoved(QPoint(X, Y));
    };
    // Both closures read the page at the time of the call: the title takes the FSelectedRow set by
    // the press, and the drop test turns NoDropRow, which is below 1, into a refusal.
    FDrag = new TGridRowDrag(MeetingOverallStringGrid, QStringLiteral("SetupDriversDragForm"),
                             [this] { return OverallEntryTitle(FSelectedRow); },
                             [this](const QPoint& Pos) { return MeetingOverallCheckIfDropOk(Pos) >= 1; });
    // The window's own select handler stays in charge once the grid has had the focus.
    MeetingOverallStringGrid->SetUseOwnSelect(true);
    // FShowing keeps the SetRow inside MeetingOverallStringGridSelectCell from starting a second
    // selection. The Idle test holds the selection during a press or drag, since the release moves
    // the entry at FSelectedRow. The range test leaves out the blank row of an empty order.
    MeetingOverallStringGrid->OnSelectCell = [this](TtvStringGrid*, int, int Row, bool&) {
        if (!FShowing && FDrag->State() == TGridRowDrag::Idle && Row >= 1 && Row <= RunningOrderLength() && Row != FSelectedRow)
            MeetingOverallStringGridSelectCell(Row);
    };
    // Later assignments win: plain palette colours first, then the highlight, then the red of an
    // override. The heading row keeps what the grid gives it.
    MeetingOverallStringGrid->OnGetCellColor = [this](TtvStringGrid*, int Row, int Col, TGridDrawState, QBrush& Brush, QFont&,
                                                      QColor& FontColor, QChar&) {
        if (Row < 1)
            return;
        const QPalette Colours = MeetingOverallStringGrid->palette();
        Brush = Colours.color(QPalette::Base);
        FontColor = Colours.color(QPalette::Text);
        if (Row == FSelectedRow) {
            Brush = Colours.color(QPalette::Highlight);
            FontColor = Colours.color(QPalette::HighlightedText);
        }
        // An entry's own duration or start method shows red, whatever the selection.
        if (Row <= RunningOrderLength() && EntryOverridesCell(Row, Col)) {
            Brush = QColor(Qt::white);
            FontColor = ProgramColour::AlertText;
        }
    };

    MeetingRightHolderPanel = new QWidget(this);
    MeetingRightHolderPanel->setObjectName(QStringLiteral("MeetingRightHolderPanel"));
    auto* Right = new QVBoxLayout(MeetingRightHolderPanel);
    MeetingPanel = new QLabel(MeetingRightHolderPanel);
    MeetingPanel->setObjectName(QStringLiteral("MeetingPanel"));
    MeetingPanel->setTextFormat(Qt::PlainText);
    MeetingPanel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    Right->addWidget(MeetingPanel);

    MeetingScheduleGroupBox = new QGroupBox(QStringLiteral("Meeting Schedule"), MeetingRightHolderPanel);
    MeetingScheduleGroupBox->setObjectName(QStringLiteral("MeetingScheduleGroupBox"));
    auto* Schedule = new QVBoxLayout(MeetingScheduleGroupBox);
    ScheduleWarningLabel = new QLabel(QStringLiteral("This race NOT found in Meeting Schedule!"), MeetingScheduleGroupBox);
    ScheduleWarningLabel->setObjectName(QStringLiteral("ScheduleWarningLabel"));
    ScheduleWarningLabel->setStyleSheet(FrameAlertStyleSheet());
    ScheduleLabel = new QLabel(MeetingScheduleGroupBox);
    ScheduleLabel->setObjectName(QStringLiteral("ScheduleLabel"));
    auto* SetupScheduleButton = new QPushButton(QStringLiteral("Setup"), MeetingScheduleGroupBox);
    SetupScheduleButton->setObjectName(QStringLiteral("SetupScheduleButton"));
    auto* ScheduleOptions = new QPushButton(QStringLiteral("Meeting Schedule Options"), MeetingScheduleGroupBox);
    ScheduleOptions->setObjectName(QStringLiteral("ScheduleEnforceOptionsLabel"));
    ScheduleOptions->setFlat(true);
    for (QWidget* Control : {static_cast<QWidget*>(ScheduleWarningLabel), static_cast<QWidget*>(ScheduleLabel),
                             static_cast<QWidget*>(SetupScheduleButton), static_cast<QWidget*>(ScheduleOptions)})
        Schedule->addWidget(Control);
    Right->addWidget(MeetingScheduleGroupBox);
    connect(SetupScheduleButton, &QPushButton::clicked, this, [] { SetupServices().SetupMeetingSchedule(); });
    // The stars in the grid depend on ScheduleEnforce in the preferences, so the screen is brought
    // up to date once the options page has been opened.
    connect(ScheduleOptions, &QPushButton::clicked, this, [this] {
        SetupServices().OpenPreferencesPage(QStringLiteral("Gaps/Schedule"));
        if (RefreshScreen)
            RefreshScreen(true);
    });

    auto* Details = new QGridLayout;
    int Line = 0;
    // These helpers share Line by reference. Caption does not advance it, so the control added
    // next lands beside it in column 1; Default fills a whole line and advances. Shown places
    // nothing, so its label still has to be added to a layout.
    const auto Caption = [&](const QString& Text) {
        auto* Label = new QLabel(Text, MeetingRightHolderPanel);
        Details->addWidget(Label, Line, 0);
        return Label;
    };
    const auto Default = [&](const QString& Text, const QString& Name) {
        auto* Box = new QCheckBox(Text, MeetingRightHolderPanel);
        Box->setObjectName(Name);
        Details->addWidget(Box, Line++, 0, 1, 2);
        return Box;
    };
    const auto Shown = [&](const QString& Name) {
        auto* Label = new QLabel(MeetingRightHolderPanel);
        Label->setObjectName(Name);
        return Label;
    };
    Caption(QStringLiteral("Race"));
    OverallRaceComboBox = new TtvComboBox(MeetingRightHolderPanel);
    OverallRaceComboBox->setObjectName(QStringLiteral("OverallRaceComboBox"));
    Details->addWidget(OverallRaceComboBox, Line++, 1);
    Caption(QStringLiteral("Round"));
    MeetingRoundComboBox = new TtvComboBox(MeetingRightHolderPanel);
    MeetingRoundComboBox->setObjectName(QStringLiteral("MeetingRoundComboBox"));
    Details->addWidget(MeetingRoundComboBox, Line++, 1);

    // Start method, duration and prior gap each get a tick box, an editor and a label with the
    // default value in one cell; ShowOverrideStates shows the editor or the label according to the
    // tick.
    MeetingStartMethodDefaultCheckBox =
        Default(QStringLiteral("Use default Start method from Race Data screen"), QStringLiteral("MeetingStartMethodDefaultCheckBox"));
    Caption(QStringLiteral("Start method"));
    MeetingStartMethodComboBox = new TtvComboBox(MeetingRightHolderPanel);
    MeetingStartMethodComboBox->setObjectName(QStringLiteral("MeetingStartMethodComboBox"));
    MeetingDefaultStartMethodLabel = Shown(QStringLiteral("MeetingDefaultStartMethodLabel"));
    auto* StartLine = new QHBoxLayout;
    StartLine->addWidget(MeetingStartMethodComboBox);
    StartLine->addWidget(MeetingDefaultStartMethodLabel);
    Details->addLayout(StartLine, Line++, 1);

    MeetingRaceTimeDefaultCheckBox =
        Default(QStringLiteral("Use default Race Duration from Race Data screen"), QStringLiteral("MeetingRaceTimeDefaultCheckBox"));
    Caption(QStringLiteral("Duration"));
    MeetingRaceTimeEdit = new TtvEdit(MeetingRightHolderPanel);
    MeetingRaceTimeEdit->setObjectName(QStringLiteral("MeetingRaceTimeEdit"));
    MeetingDefaultRaceTimeLabel = Shown(QStringLiteral("MeetingDefaultRaceTimeLabel"));
    auto* TimeLine = new QHBoxLayout;
    TimeLine->addWidget(MeetingRaceTimeEdit);
    TimeLine->addWidget(MeetingDefaultRaceTimeLabel);
    Details->addLayout(TimeLine, Line++, 1);

    MeetingPriorGapDefaultCheckBox =
        Default(QStringLiteral("Use default Prior Gap from Race Data screen"), QStringLiteral("MeetingPriorGapDefaultCheckBox"));
    Caption(QStringLiteral("Prior gap"));
    MeetingPriorGapEdit = new TtvEdit(MeetingRightHolderPanel);
    MeetingPriorGapEdit->setObjectName(QStringLiteral("MeetingPriorGapEdit"));
    MeetingDefaultPriorGapLabel = Shown(QStringLiteral("MeetingDefaultPriorGapLabel"));
    auto* GapLine = new QHBoxLayout;
    GapLine->addWidget(MeetingPriorGapEdit);
    GapLine->addWidget(MeetingDefaultPriorGapLabel);
    Details->addLayout(GapLine, Line++, 1);

    MeetingCallCountdownDefaultCheckBox = Default(QStringLiteral("Use default Calling Countdown from Race Data screen"),
                                                  QStringLiteral("MeetingCallCountdownDefaultCheckBox"));
    MeetingDoNotCallCountdownCheckBox =
        new TtvCheckBox(QStringLiteral("Do not call last 10 second countdown before this race"), MeetingRightHolderPanel);
    MeetingDoNotCallCountdownCheckBox->setObjectName(QStringLiteral("MeetingDoNotCallCountdownCheckBox"));
    Details->addWidget(MeetingDoNotCallCountdownCheckBox, Line++, 0, 1, 2);
    Right->addLayout(Details);

    auto* Commands = new QHBoxLayout;
    // These object names are used again by the findChild calls below and by SetRestrictions, which
    // silently passes over a name it cannot find, so a renamed button has to be renamed there too.
    for (const auto& [Name, Caption] : {std::pair{"MeetingDeleteButton", "Delete"}, std::pair{"MeetingInsertButton", "Insert"},
                                        std::pair{"MeetingInitialiseButton", "Initialise"},
                                        std::pair{"MeetingGroupFinalsButton", "Group Finals"},
                                        std::pair{"MeetingMultiEditButton", "MultiEdit"}}) {
        auto* Button = new QPushButton(QString::fromLatin1(Caption), MeetingRightHolderPanel);
        Button->setObjectName(QString::fromLatin1(Name));
        // The commands work on the focused detail (MultiEdit copies it): a click leaves the focus there.
        Button->setFocusPolicy(Qt::NoFocus);
        Commands->addWidget(Button);
    }
    Right->addLayout(Commands);
    Right->addStretch(1);
    Layout->addWidget(MeetingRightHolderPanel);

    connect(findChild<QPushButton*>(QStringLiteral("MeetingDeleteButton")), &QPushButton::clicked, this, &TRunningOrderPage::DeleteClick);
    connect(findChild<QPushButton*>(QStringLiteral("MeetingInsertButton")), &QPushButton::clicked, this, &TRunningOrderPage::InsertClick);
    connect(findChild<QPushButton*>(QStringLiteral("MeetingGroupFinalsButton")), &QPushButton::clicked, this,
            &TRunningOrderPage::GroupFinalsClick);
    connect(findChild<QPushButton*>(QStringLiteral("MeetingInitialiseButton")), &QPushButton::clicked, this, [this] {
        if (Initialise)
            Initialise();
    });
    BuildRightClickMenu();
    connect(findChild<QPushButton*>(QStringLiteral("MeetingMultiEditButton")), &QPushButton::clicked, this, [this] {
        if (MultiEdit)
            MultiEdit();
    });
    connect(MeetingStartMethodDefaultCheckBox, &QCheckBox::clicked, this, &TRunningOrderPage::StartMethodDefaultClicked);
    connect(MeetingRaceTimeDefaultCheckBox, &QCheckBox::clicked, this, &TRunningOrderPage::RaceTimeDefaultClicked);
    connect(MeetingPriorGapDefaultCheckBox, &QCheckBox::clicked, this, &TRunningOrderPage::PriorGapDefaultClicked);
    connect(MeetingCallCountdownDefaultCheckBox, &QCheckBox::clicked, this, &TRunningOrderPage::CallCountdownDefaultClicked);
    // A detail written back shows in the grid at once.
    for (TtvComboBox* Box : {OverallRaceComboBox, MeetingStartMethodComboBox, MeetingRoundComboBox})
        connect(Box, &TtvComboBox::Exited, this, &TRunningOrderPage::FillMeetingOverallGrid);
    for (TtvEdit* Edit : {MeetingPriorGapEdit, MeetingRaceTimeEdit})
        connect(Edit, &TtvEdit::Exited, this, &TRunningOrderPage::FillMeetingOverallGrid);
}

void TRunningOrderPage::FillMeetingOverallGrid()
{
    TtvStringGrid* Grid = MeetingOverallStringGrid;
    const QStringList Headings{QStringLiteral("Race & Group"), QStringLiteral("Round"), QStringLiteral("Dur'n"),
                               QStringLiteral("Start")};
    const int Length = RunningOrderLength();
    Grid->SetColCount(int(Headings.size()));
    // At least one data row is kept: an empty order gives 2 rows with blank cells, 3 entries give
    // 4. Because of that blank row the handlers test against RunningOrderLength and not against
    // the row count.
    Grid->SetRowCount(std::max(2, Length + 1));
    Grid->SetFixedRows(1);
    Grid->SetRows(0, Headings);
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        Grid->SetRows(Row, Row <= Length ? RunningOrderLine(Row) : QStringList(Headings.size(), QString()));
    Grid->SetColWidths(0, 180);
    Grid->SetColWidths(1, 120);
    NotInScheduleLabel->setVisible(LivePreferences->ScheduleEnforce);
}

// Binds the detail controls to the entry at Row. A binding names an array and a position, not a
// run, so this has to be called again once entries have moved, and it therefore does not return
// early for the row already selected. A Row outside the order leaves selection and bindings as
// they are.
void TRunningOrderPage::MeetingOverallStringGridSelectCell(int Row)
{
    if (Row < 1 || Row > RunningOrderLength())
        return;
    // Stays true until the last line, so OnSelectCell ignores the row change made here. A return
    // added in between would leave that handler switched off.
    FShowing = true;
    const TPreferences& P = *LivePreferences;
    TResizeOverall& O = *OverallRaces;
    FSelectedRow = Row;
    if (MeetingOverallStringGrid->Row() != Row)
        MeetingOverallStringGrid->SetRow(Row);
    const int Race = O.RacePointer.GetValue(Row);
    MeetingPanel->setText(QStringLiteral(" Race: ") + OverallEntryTitle(Row));

    MeetingScheduleGroupBox->setVisible(MeetingScheduleSet);
    const TScheduledStart Start = ScheduledStart(Row);
    ScheduleWarningLabel->setVisible(!Start.Found);
    ScheduleLabel->setText(QStringLiteral("Scheduled start time for this race: ") + QString::number(Start.Hours) +
                           QStringLiteral(" hr ") + QString::number(Start.Minutes) + QStringLiteral(" mins"));

    OverallRaceComboBox->ClearItems();
    // In an enduro meeting the box just shows the class name of race row 1; it is locked and is
    // given no binding to RacePointer.
    if (IsEnduroMeeting()) {
        OverallRaceComboBox->addItem(RaceData->Name.GetValue(1));
        OverallRaceComboBox->setEnabled(false);
    } else {
        // The box is bound by number without a SetNumberIndex table like the one for the rounds
        // below, so the items have to follow the race rows from 1 without a gap. A blank class
        // name ends the list.
        for (int q = 1; !RaceData->Name.GetValue(q).trimmed().isEmpty(); ++q)
            OverallRaceComboBox->addItem(RaceData->Name.GetValue(q).trimmed() + QStringLiteral(" ") + RaceData->Group.GetValue(q));
        OverallRaceComboBox->Setup(TtvBinding(O.RacePointer, Row), TV_COMBOBOX_NUMBER);
    }

    MeetingStartMethodComboBox->ClearItems();
    const QList<TKeyedItem> Starts = StartMethodItems(true);
    // Ties each item to its key character, so the stored StartMethod does not depend on an item's
    // place in the list.
    for (int i = 0; i < Starts.size(); ++i) {
        MeetingStartMethodComboBox->addItem(Starts[i].Text);
        MeetingStartMethodComboBox->SetCharIndex(i, Starts[i].Key);
    }
    MeetingStartMethodComboBox->Setup(TtvBinding(O.StartMethod, Row), TV_COMBOBOX_CHAR_INDEX);
    MeetingDefaultStartMethodLabel->setText(
        GetDescriptionByKey(P.RaceStartDescriptions, 7, SetupServices().EntryStartMethod(Row)));
    MeetingDoNotCallCountdownCheckBox->Setup(TtvBinding(O.DoNotCallCountdown, Row), TV_CHECKBOX_BOOLEAN);
    MeetingDefaultRaceTimeLabel->setText(QString::number(RaceData->DefaultHeatTime.GetValue(Race)));
    BindNumber(MeetingRaceTimeEdit, TtvBinding(O.RaceTime, Row), 0, RaceDurationLimit);
    MeetingDefaultPriorGapLabel->setText(QString::number(RaceData->Gap.GetValue(Race)));
    // The stored -1 marks the default and lies outside the range 0 to PriorGapLimit, so a gap of 0
    // can be a real setting of the entry. For the duration it is 0 itself that marks the default.
    BindNumber(MeetingPriorGapEdit, TtvBinding(O.PriorGap, Row), 0, PriorGapLimit);

    MeetingRoundComboBox->ClearItems();
    const bool Rounds = RaceData->Method.GetValue(Race) == QChar(RACE_METHOD_ROUNDS);
    // Runs on through both loops, so the finals follow the heats. With 3 heats and 2 finals, items
    // 0 to 2 stand for rounds 1 to 3, and items 3 and 4 for NumberOfHeatRounds + 1 and + 2.
    int Item = 0;
    for (int Heat = 1; Heat <= RaceData->NumberHeats.GetValue(Race); ++Heat, ++Item) {
        MeetingRoundComboBox->addItem((Rounds ? P.DescriptionMeetingRound : P.DescriptionMeetingHeat) + QStringLiteral(": ") +
                                      QString::number(Heat));
        MeetingRoundComboBox->SetNumberIndex(Item, Heat);
    }
    for (int Leg = 1; Leg <= RaceData->NumberFinals.GetValue(Race); ++Leg, ++Item) {
        MeetingRoundComboBox->addItem(P.DescriptionMeetingFinal + QStringLiteral(": ") + QString::number(Leg));
        MeetingRoundComboBox->SetNumberIndex(Item, NumberOfHeatRounds + Leg);
    }
    MeetingRoundComboBox->Setup(TtvBinding(O.RoundNo, Row), TV_COMBOBOX_NUMBER_INDEX);

    // The ticks are worked out from the stored values and not kept themselves, so a box unticked
    // without a new value being entered is ticked again at the next selection. setChecked does not
    // emit clicked, so the handlers connected to that signal write nothing here.
    MeetingStartMethodDefaultCheckBox->setChecked(O.StartMethod.GetValue(Row) == QChar(START_DEFAULT));
    MeetingCallCountdownDefaultCheckBox->setChecked(!O.DoNotCallCountdown.GetValue(Row));
    MeetingRaceTimeDefaultCheckBox->setChecked(O.RaceTime.GetValue(Row) == 0);
    MeetingPriorGapDefaultCheckBox->setChecked(O.PriorGap.GetValue(Row) == -1);
    ShowOverrideStates();
    // The row colours depend on FSelectedRow, so the grid has to be painted again although no cell
    // text changed.
    MeetingOverallStringGrid->viewport()->update();
    FShowing = false;
}

// Looks the controls up by type below the panel, so a bound detail added later is covered without
// being listed here. MeetingOverallStringGridSelectCell sets the bindings up again.
void TRunningOrderPage::ReleaseDetails()
{
    for (TtvEdit* Edit : MeetingRightHolderPanel->findChildren<TtvEdit*>())
        Edit->Disconnect();
    for (TtvComboBox* Box : MeetingRightHolderPanel->findChildren<TtvComboBox*>())
        Box->Disconnect();
    for (TtvCheckBox* Box : MeetingRightHolderPanel->findChildren<TtvCheckBox*>())
        Box->Disconnect();
}

// Goes by the ticks alone, so they have to be set first. Of an editor and its default label
// exactly one is made visible; the countdown has no such label, so its box just comes and goes.
void TRunningOrderPage::ShowOverrideStates()
{
    const bool DefaultStart = MeetingStartMethodDefaultCheckBox->isChecked();
    MeetingStartMethodComboBox->setVisible(!DefaultStart);
    MeetingDefaultStartMethodLabel->setVisible(DefaultStart);
    const bool DefaultTime = MeetingRaceTimeDefaultCheckBox->isChecked();
    MeetingRaceTimeEdit->setVisible(!DefaultTime);
    MeetingDefaultRaceTimeLabel->setVisible(DefaultTime);
    const bool DefaultGap = MeetingPriorGapDefaultCheckBox->isChecked();
    MeetingPriorGapEdit->setVisible(!DefaultGap);
    MeetingDefaultPriorGapLabel->setVisible(DefaultGap);
    MeetingDoNotCallCountdownCheckBox->setVisible(!MeetingCallCountdownDefaultCheckBox->isChecked());
}

// Ticking stores the default at once. Unticking stores nothing and only brings up the editor, so
// the entry keeps the value it has until a method is chosen there.
void TRunningOrderPage::StartMethodDefaultClicked()
{
    if (FSelectedRow < 1)
        return;
    if (MeetingStartMethodDefaultCheckBox->isChecked()) {
        OverallRaces->StartMethod.SetValue(FSelectedRow, QChar(START_DEFAULT));
        MeetingStartMethodComboBox->ReSetup();
    }
    ShowOverrideStates();
    FillMeetingOverallGrid();
}

void TRunningOrderPage::RaceTimeDefaultClicked()
{
    if (FSelectedRow < 1)
        return;
    if (MeetingRaceTimeDefaultCheckBox->isChecked()) {
        OverallRaces->RaceTime.SetValue(FSelectedRow, 0);
        // Binds the editor anew after the stored duration was set to 0, so that the earlier number
        // does not come back when the tick is removed.
        BindNumber(MeetingRaceTimeEdit, TtvBinding(OverallRaces->RaceTime, FSelectedRow), 0, RaceDurationLimit);
    }
    ShowOverrideStates();
    FillMeetingOverallGrid();
}

void TRunningOrderPage::PriorGapDefaultClicked()
{
    if (FSelectedRow < 1)
        return;
    if (MeetingPriorGapDefaultCheckBox->isChecked()) {
        OverallRaces->PriorGap.SetValue(FSelectedRow, -1);
        BindNumber(MeetingPriorGapEdit, TtvBinding(OverallRaces->PriorGap, FSelectedRow), 0, PriorGapLimit);
    }
    // The grid is not filled again, since it has no column for the prior gap.
    ShowOverrideStates();
}

void TRunningOrderPage::CallCountdownDefaultClicked()
{
    if (FSelectedRow < 1)
        return;
    // The default is to call the countdown, so false is stored. Unticking alone leaves false in
    // place and just shows the second box, which has to be ticked to silence the countdown.
    if (MeetingCallCountdownDefaultCheckBox->isChecked()) {
        OverallRaces->DoNotCallCountdown.SetValue(FSelectedRow, false);
        MeetingDoNotCallCountdownCheckBox->Setup(TtvBinding(OverallRaces->DoNotCallCountdown, FSelectedRow), TV_CHECKBOX_BOOLEAN);
    }
    ShowOverrideStates();
}

// Locks at two levels. EntryLocked disables everything in the panel; Restricting alone disables
// the commands and the choice of race and round, while start method, duration, gap and countdown
// stay editable.
void TRunningOrderPage::SetRestrictions(bool EntryLocked, bool Restricting)
{
    // This also enables again what an earlier call disabled, so the narrower rules have to come
    // after it.
    for (QWidget* Child : MeetingRightHolderPanel->findChildren<QWidget*>())
        Child->setEnabled(!EntryLocked);
    for (const char* Name : {"MeetingDeleteButton", "MeetingInsertButton", "MeetingInitialiseButton", "MeetingGroupFinalsButton",
                             "MeetingMultiEditButton", "OverallRaceComboBox", "MeetingRoundComboBox"})
        if (auto* Control = findChild<QWidget*>(QString::fromLatin1(Name)))
            Control->setEnabled(!EntryLocked && !Restricting);
    // Comes last, because the loops above may have enabled the box that an enduro meeting keeps
    // locked.
    if (IsEnduroMeeting())
        OverallRaceComboBox->setEnabled(false);
}

// Tells the operator itself, so a caller just returns on true. Delete and insert ask this before
// they test the selection, so the notice appears even when no row is selected.
bool TRunningOrderPage::RefusedInEnduro() const
{
    if (!IsEnduroMeeting())
        return false;
    ShowMeetingNotice(RunningOrderPageNoticeNotInEnduro, QString());
    return true;
}

void TRunningOrderPage::DeleteClick()
{
    if (RefusedInEnduro() || FSelectedRow < 1)
        return;
    DeleteOverallEntry(FSelectedRow);
    // Deleting the last of 5 entries takes the selection from 5 to 4; further up the number stays
    // and names the entry that moved into the place. Deleting the sole entry leaves 1 and not 0.
    FSelectedRow = std::min(FSelectedRow, std::max(1, RunningOrderLength()));
    if (RefreshScreen)
        RefreshScreen(true);
}

void TRunningOrderPage::InsertClick()
{
    if (RefusedInEnduro() || FSelectedRow < 1)
        return;
    DuplicateOverallEntry(FSelectedRow);
    if (RefreshScreen)
        RefreshScreen(true);
}

void TRunningOrderPage::OfferGroupFinalsSetting(const QString& Text)
{
    if (GroupFinalsSettingOffered)
        return;
    // Set before the preference is looked at, so the one offer is used up even when the groups are
    // already user settable or the operator answers no.
    GroupFinalsSettingOffered = true;
    if (LivePreferences->GroupOrderForFinals == QLatin1Char('U'))
        return;
    if (PopupAskYesNo(GroupFinalsCaption, Text))
        SetupServices().OpenPreferencesPage(MainsFinalsPage);
}

void TRunningOrderPage::GroupFinalsClick()
{
    if (RefusedInEnduro())
        return;
    const int First = GroupSimilarFinals([this] {
        if (RefreshScreen)
            RefreshScreen(true);
        OfferGroupFinalsSetting(GroupFinalsSettingText);
    });
    // On 0 the selection and the screen are left alone. Otherwise the entry before the returned
    // one is selected, so 8 gives 7 and 1 stays 1.
    if (First == 0)
        return;
    FSelectedRow = std::max(1, First - 1);
    if (RefreshScreen)
        RefreshScreen(false);
}

void TRunningOrderPage::EntryDropped(int From, int To)
{
    // To can be NoDropRow, which is below 1 and so ends here. A drop on the entry's own row is no
    // move.
    const int Length = RunningOrderLength();
    if (To < 1 || To > Length || To > HighestDropRow || To == From || From < 1 || From > Length)
        return;
    MoveOverallEntry(From, To);
    // The selection stays on the dragged row's place, one up when the entry went down.
    FSelectedRow = To < From ? From : std::max(1, From - 1);
    if (RefreshScreen)
        RefreshScreen(true);
    // Selected again because the details are bound by position and other entries sit there now.
    // Dragging 2 to 5 selects 1, dragging 5 to 2 selects 5, and dragging 1 down stays at 1. The
    // question comes last, once the new order is on screen.
    MeetingOverallStringGridSelectCell(FSelectedRow);
    OfferGroupFinalsSetting(DragSettingText);
}

// Serves both as the test during the drag and as the target on release, so the two agree. The
// heading, the blank row of an empty order and rows past HighestDropRow give NoDropRow.
int TRunningOrderPage::MeetingOverallCheckIfDropOk(const QPoint& Pos) const
{
    int Col = 0;
    int Row = 0;
    MeetingOverallStringGrid->MouseToCell(Pos.x(), Pos.y(), Col, Row);
    if (Row < 1 || Row > RunningOrderLength() || Row > HighestDropRow)
        return NoDropRow;
    return Row;
}

// Selects before anything else: the entry can be looked at even while dragging is barred, and the
// drag takes its title and its source row from FSelectedRow.
void TRunningOrderPage::GridMousePressed(const QPoint& Pos)
{
    int Col = 0;
    int Row = 0;
    MeetingOverallStringGrid->MouseToCell(Pos.x(), Pos.y(), Col, Row);
    if (Row >= 1 && Row <= RunningOrderLength())
        MeetingOverallStringGridSelectCell(Row);
    if (!RaceRowDragAllowed) {
        if (ApplyRestrictions)
            ApplyRestrictions();
        return;
    }
    if (Row < 1 || Row > RunningOrderLength())
        return;
    FDrag->Press(RunningOrderDragDelayMs);
}

void TRunningOrderPage::GridMouseMoved(const QPoint& Pos) { FDrag->Moved(Pos); }
void TRunningOrderPage::DragTimerFired() { FDrag->TimerFired(); }
int TRunningOrderPage::DragState() const { return FDrag->State(); }
QTimer* TRunningOrderPage::DragTimer() const { return FDrag->Timer(); }
QLabel* TRunningOrderPage::DragWindow() const { return FDrag->Window(); }

// Released is called for a plain click as well as for a drag; only when it answers Dragging does
// an entry move.
void TRunningOrderPage::GridMouseReleased(const QPoint& Pos)
{
    if (FDrag->Released() == TGridRowDrag::Dragging)
        EntryDropped(FSelectedRow, MeetingOverallCheckIfDropOk(Pos));
}

void TRunningOrderPage::BuildRightClickMenu()
{
    MeetingSetupRightClickPopupMenu = new QMenu(this);
    MeetingSetupRightClickPopupMenu->setObjectName(QStringLiteral("MeetingSetupRightClickPopupMenu"));
    const auto Item = [this](const char* Name, const QString& Caption, const std::function<void()>& Command) {
        QAction* Action = MeetingSetupRightClickPopupMenu->addAction(Caption);
        Action->setObjectName(QString::fromLatin1(Name));
        connect(Action, &QAction::triggered, this, Command);
        return Action;
    };
    // Kept in a member, because RightClickMenuPopup rewrites its caption before the menu opens.
    DeleteMeetingRightClickMenuItem = Item("DeleteMeetingRightClickMenuItem", QStringLiteral("Delete"), [this] { DeleteClick(); });
    Item("InsertMeetingRightClickMenuItem", QStringLiteral("Insert Race"), [this] { InsertClick(); });
    Item("InitialiseMeetingRightClickMenuItem", QStringLiteral("Initialise Meeting Data"), [this] {
        if (Initialise)
            Initialise();
    });
    Item("GroupMeetingRightClickMenuItem", QStringLiteral("Group Similar Finals"), [this] { GroupFinalsClick(); });
    MeetingOverallStringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area this signal gives viewport coordinates, so the position is mapped from the
    // viewport; mapping it from the grid itself would be off by the headings and the frame.
    connect(MeetingOverallStringGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
        RightClickMenuPopup();
        MeetingSetupRightClickPopupMenu->popup(MeetingOverallStringGrid->viewport()->mapToGlobal(Pos));
    });
    // The first column ("Race & Group") is the grid's heading column, which has its own view: a
    // right click there offers the same menu, for the entry clicked.
    QHeaderView* FirstColumn = MeetingOverallStringGrid->verticalHeader();
    FirstColumn->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is relative to the heading column's viewport. It goes through global
    // coordinates to the grid's own for MouseToCell, and the clicked entry is selected before the
    // menu opens, so that the caption and the Delete command mean that row.
    connect(FirstColumn, &QWidget::customContextMenuRequested, this, [this, FirstColumn](const QPoint& Pos) {
        const QPoint Global = FirstColumn->viewport()->mapToGlobal(Pos);
        const QPoint InGrid = MeetingOverallStringGrid->mapFromGlobal(Global);
        int Col = 0;
        int Row = 0;
        MeetingOverallStringGrid->MouseToCell(InGrid.x(), InGrid.y(), Col, Row);
        if (Row >= 1 && Row <= RunningOrderLength() && Row != FSelectedRow)
            MeetingOverallStringGridSelectCell(Row);
        RightClickMenuPopup();
        MeetingSetupRightClickPopupMenu->popup(Global);
    });
}

// Has to run before each popup, as the caption is taken from the grid cells of the current
// FSelectedRow. QStringList::value gives an empty string for a cell that is not there, where
// indexing would be out of range.
void TRunningOrderPage::RightClickMenuPopup()
{
    // The delete item names the entry it would delete.
    const QStringList Cells = MeetingOverallStringGrid->Rows(FSelectedRow);
    DeleteMeetingRightClickMenuItem->setText(QStringLiteral("Delete: ") + Cells.value(0) + QStringLiteral(" ") + Cells.value(1));
}
