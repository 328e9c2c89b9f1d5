/*
 * Draws the emulation window and turns its clicks and edits into calls on the emulation and
 * changes to the shared EmulationState. SetupTransponderEmulation creates the window, starts the
 * state and then attaches the window to it, in that order. From then on input goes from the
 * widgets to the state, partly through bindings straight into its fields, while new driver lists,
 * info lines and timer switches come back through the TEmulationView methods. A timer owned by the
 * window drives EmulationTick. Handlers that touch EmulationState test it first, because the
 * window exists before the state is started. Closing the window ends the emulation.
 */
#include "decoder/TransponderEmulationForm.h"

#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvListBox.h"
#include "kit/tvWindowUtilities.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is deleted, so it does not dangle after the window
// frees itself on closing.
QPointer<TTransponderEmulationForm> TransponderEmulationForm;

namespace {

// The group's title while no driver is listed; otherwise the selected driver's name stands there.
const QString SelectDriverCaption = QStringLiteral("Drivers Information");

// The edit comes back without a variable behind it; SelectDriverListBoxClick binds it to the
// selected line's value later.
TtvEdit* IntegerEdit(QWidget* Parent)
{
    auto* Edit = new TtvEdit(Parent);
    Edit->SetVariableType(TV_INTEGER_NUMBER);
    Edit->setMaximumWidth(70);
    return Edit;
}

QPushButton* Button(const QString& Caption, QWidget* Parent, TTransponderEmulationForm* Form,
                    void (TTransponderEmulationForm::*Handler)())
{
    auto* Result = new QPushButton(Caption, Parent);
    // Form is the context object of the connection, so Qt drops the connection when the form goes
    // and the captured pointer is not used after that.
    QObject::connect(Result, &QPushButton::clicked, Form, [Form, Handler] { (Form->*Handler)(); });
    return Result;
}

} // namespace

// Builds and connects the widgets without reading EmulationState, which is started only after the
// window is created. The timer is set up here but stays off until Attach.
TTransponderEmulationForm::TTransponderEmulationForm()
{
    setObjectName(QStringLiteral("TransponderEmulationForm"));
    setWindowTitle(QStringLiteral("Transponder Emulation"));
    auto* Central = new QWidget(this);
    auto* Grid = new QGridLayout(Central);

    NextRaceLabel = new QLabel(QStringLiteral("Race"), Central);
    NextRaceLabel->setFrameShape(QFrame::Panel);
    Grid->addWidget(NextRaceLabel, 0, 0, 1, 2);
    Grid->addWidget(new QLabel(QStringLiteral("(Display is automatically swapped to Race/Controlled Practice,  or Open "
                                              "Practice, when started - buttons below will manually swap.)"),
                               Central),
                    1, 0, 1, 2);
    Grid->addWidget(new QLabel(QStringLiteral("Select a driver from the above race"), Central), 2, 0);
    SelectDriverListBox = new TtvListBox(Central);
    Grid->addWidget(SelectDriverListBox, 3, 0);
    connect(SelectDriverListBox, &QListWidget::itemClicked, this, [this] { SelectDriverListBoxClick(); });
    // The first click of a double-click has already raised itemClicked, so the line is selected by
    // the time the passing for the selected driver is built.
    connect(SelectDriverListBox, &QListWidget::itemDoubleClicked, this, [this] { ManualSendButtonClick(); });

    auto* Swap = new QHBoxLayout;
    Swap->addWidget(Button(QStringLiteral("Open Practice"), Central, this, &TTransponderEmulationForm::ShowOpenPracticeButtonClick));
    Swap->addWidget(Button(QStringLiteral("Race/Conl Prac"), Central, this, &TTransponderEmulationForm::ShowRaceButtonClick));
    Swap->addWidget(Button(QStringLiteral("Pause/Resume"), Central, this, &TTransponderEmulationForm::PauseAllButtonClick));
    Swap->addWidget(Button(QStringLiteral("Toggle All Auto"), Central, this, &TTransponderEmulationForm::DisableAllButtonClick));
    Grid->addLayout(Swap, 4, 0);

    DriverGroupBox = new QGroupBox(SelectDriverCaption, Central);
    auto* Driver = new QGridLayout(DriverGroupBox);
    TranNoLabel = new QLabel(QStringLiteral("0"), DriverGroupBox);
    CarIdLabel = new QLabel(QStringLiteral("0"), DriverGroupBox);
    Driver->addWidget(new QLabel(QStringLiteral("Transponder:"), DriverGroupBox), 0, 0);
    Driver->addWidget(TranNoLabel, 0, 1);
    Driver->addWidget(new QLabel(QStringLiteral("Car Id:"), DriverGroupBox), 1, 0);
    Driver->addWidget(CarIdLabel, 1, 1);
    AutoSendEdit = IntegerEdit(DriverGroupBox);
    InitialDelayEdit = IntegerEdit(DriverGroupBox);
    AverageLapEdit = IntegerEdit(DriverGroupBox);
    LapVariationEdit = IntegerEdit(DriverGroupBox);
    EnduroSwapDriversEdit = IntegerEdit(DriverGroupBox);
    const std::pair<QString, TtvEdit*> Edits[] = {
        {QStringLiteral("Auto Send passing records for % of race time (0=DNS, 100=normal)"), AutoSendEdit},
        {QStringLiteral("Send passing records after initial delay of (secs)"), InitialDelayEdit},
        {QStringLiteral("Average lap for sending passing records (secs)"), AverageLapEdit},
        {QStringLiteral("Variation in average lap times (+/- secs)"), LapVariationEdit},
        {QStringLiteral("Enduro: swap drivers every (secs)"), EnduroSwapDriversEdit},
    };
    // Rows 0 and 1 hold the transponder and car id labels. The five edits take rows 2 to 6, the
    // check box then gets row 7 and the send button row 8, so an entry added to the table moves
    // the last two down by itself.
    int EditRow = 2;
    for (const auto& [Caption, Edit] : Edits) {
        Driver->addWidget(new QLabel(Caption, DriverGroupBox), EditRow, 0);
        Driver->addWidget(Edit, EditRow++, 1);
    }
    DisableThisDriverCheckBox = new TtvCheckBox(QStringLiteral("Disable auto sending for this driver"), DriverGroupBox);
    Driver->addWidget(DisableThisDriverCheckBox, EditRow++, 0, 1, 2);
    Driver->addWidget(Button(QStringLiteral("Manual Send"), DriverGroupBox, this, &TTransponderEmulationForm::ManualSendButtonClick),
                      EditRow, 0);
    Grid->addWidget(DriverGroupBox, 2, 1, 3, 1);

    auto* Manual = new QGroupBox(QStringLiteral("Manual Send"), Central);
    auto* ManualLayout = new QGridLayout(Manual);
    ManualLayout->addWidget(new QLabel(QStringLiteral("Manually send a transponder number and Car Id"), Manual), 0, 0, 1, 3);
    ManualTransponderComboBox = new QComboBox(Manual);
    ManualTransponderComboBox->setEditable(true);
    ManualTransponderComboBox->setMaxVisibleItems(EMULATION_MANUAL_ITEMS);
    // Enter must not add items to the box on its own: the drop-down is a copy of ManualItems,
    // filled by ShowManualItems.
    ManualTransponderComboBox->setInsertPolicy(QComboBox::NoInsert);
    ManualTransponderComboBox->setEditText(QStringLiteral("0"));
    // The box itself holds the focus for its line edit and hands keys and focus changes on
    // without passing its filters, so both are watched.
    ManualTransponderComboBox->installEventFilter(this);
    ManualTransponderComboBox->lineEdit()->installEventFilter(this);
    ManualCarIdEdit = new TtvEdit(Manual);
    ManualCarIdEdit->setMaximumWidth(60);
    ManualLayout->addWidget(ManualTransponderComboBox, 1, 0);
    ManualLayout->addWidget(ManualCarIdEdit, 1, 1);
    ManualLayout->addWidget(Button(QStringLiteral("Send"), Manual, this, &TTransponderEmulationForm::ManualEnterSendButtonClick), 1, 2);
    Grid->addWidget(Manual, 5, 0);

    auto* DecoderRow = new QHBoxLayout;
    DecoderRow->addWidget(new QLabel(QStringLiteral("Send from decoder:"), Central));
    DecoderComboBox = new QComboBox(Central);
    DecoderComboBox->addItems({QStringLiteral("Decoder 1"), QStringLiteral("Decoder 2"), QStringLiteral("Decoder 3"),
                               QStringLiteral("Decoder 4")});
    // Connected after the items are added, so the change from no selection to the first item does
    // not reach the handler. Qt reports an empty selection as -1, which is stored as 0, the first
    // decoder.
    connect(DecoderComboBox, &QComboBox::currentIndexChanged, this, [](int Index) {
        if (EmulationState)
            EmulationState->DecoderIndex = std::max(0, Index);
    });
    DecoderRow->addWidget(DecoderComboBox);
    DecoderRow->addWidget(Button(QStringLiteral("Miss Sequence"), Central, this, &TTransponderEmulationForm::MissSequenceButtonClick));
    DecoderRow->addStretch();
    DecoderRow->addWidget(Button(QStringLiteral("Shutdown"), Central, this, &TTransponderEmulationForm::ShutdownButtonClick));
    Grid->addLayout(DecoderRow, 5, 1);

    InfoListBox = new TtvListBox(Central);
    Grid->addWidget(InfoListBox, 6, 0, 1, 2);
    // A click in the info list shows the driver selection again. The handler reads the row of the
    // driver list, so it makes no difference which info line was clicked.
    connect(InfoListBox, &QListWidget::itemClicked, this, [this] { SelectDriverListBoxClick(); });
    setCentralWidget(Central);

    EmulationTimer = new QTimer(this);
    EmulationTimer->setInterval(EMULATION_TICK_MS);
    connect(EmulationTimer, &QTimer::timeout, this, [this] { EmulationTimerTimer(); });
    resize(900, 640);
}

TTransponderEmulationForm::~TTransponderEmulationForm()
{
    // The view is cleared only if it is still this window, so that another view set in the
    // meantime stays in place and the state is not left with a pointer to a deleted window.
    if (EmulationState && EmulationState->View == this)
        EmulationState->View = nullptr;
}

// Joins the window to a state that already runs; without one nothing happens and the timer stays
// off. Info lines written before this call are copied from InfoLines, later ones arrive through
// InfoAdded, so a second call would show the old lines twice.
void TTransponderEmulationForm::Attach()
{
    if (!EmulationState)
        return;
    EmulationState->View = this;
    ManualCarIdEdit->Setup(TtvBinding(EmulationState->ManualCarId), TV_DEFAULT_VALUE);
    ShowManualItems();
    for (const QString& Line : EmulationState->InfoLines)
        InfoListBox->AddItemAndScroll(Line);
    DriversChanged();
    EmulationTimer->start();
}

QListWidget* TTransponderEmulationForm::DriverList() const { return SelectDriverListBox; }
QListWidget* TTransponderEmulationForm::InfoList() const { return InfoListBox; }
QString TTransponderEmulationForm::DriverGroupCaption() const { return DriverGroupBox->title(); }
QString TTransponderEmulationForm::RaceCaption() const { return NextRaceLabel->text(); }
QString TTransponderEmulationForm::TransponderCaption() const { return TranNoLabel->text(); }

void TTransponderEmulationForm::DriversChanged()
{
    if (!EmulationState)
        return;
    NextRaceLabel->setText(EmulationState->RaceHeading);
    SelectDriverListBox->clear();
    for (const TEmulationLine& Line : EmulationState->Lines)
        SelectDriverListBox->addItem(Line.Name);
    if (SelectDriverListBox->count() > 0) {
        const int Row = std::clamp(EmulationState->SelectedLine, 1, SelectDriverListBox->count()) - 1;
        // Setting the row in code raises no itemClicked, so the click handler has to be called by
        // hand.
        SelectDriverListBox->setCurrentRow(Row);
        // The driver shown is one of the race listed now, not of the race before.
        SelectDriverListBoxClick();
    } else {
        DriverGroupBox->setTitle(SelectDriverCaption);
        TranNoLabel->setText(QStringLiteral("0"));
        CarIdLabel->setText(QStringLiteral("0"));
    }
}

// The oldest line goes before the new one is added, so a list of 500 stays at 500. takeItem hands
// the item over to the caller, hence the delete.
void TTransponderEmulationForm::InfoAdded(const QString& Line)
{
    if (InfoListBox->count() >= EMULATION_INFO_LINES)
        delete InfoListBox->takeItem(0);
    InfoListBox->AddItemAndScroll(Line);
}

void TTransponderEmulationForm::SetTimerActive(bool Active)
{
    if (Active)
        EmulationTimer->start();
    else
        EmulationTimer->stop();
}

void TTransponderEmulationForm::SelectDriverListBoxClick()
{
    if (!EmulationState)
        return;
    // Runs while the edits are still bound to the line selected before; after the Setup calls
    // below they belong to the new one.
    CloseActiveControl(false);
    const int Line = std::max(1, SelectDriverListBox->currentRow() + 1);
    // Must come before the labels are set, since they are read from SelectedTransponder and
    // SelectedCarId of the state.
    SelectEmulationLine(Line);
    TTransponderEmulationState& S = *EmulationState;
    // Line is 1 even when the list is empty, so the index is checked before the name is read.
    if (Line <= int(S.Lines.size()))
        DriverGroupBox->setTitle(S.Lines[size_t(Line - 1)].Name);
    TranNoLabel->setText(S.SelectedTransponder);
    CarIdLabel->setText(S.SelectedCarId);
    // The swap time is one value for the whole emulation and is bound without a line number,
    // unlike the settings below it.
    EnduroSwapDriversEdit->Setup(TtvBinding(S.EnduroSwapSeconds), TV_DEFAULT_VALUE);
    InitialDelayEdit->Setup(TtvBinding(S.InitialDelay, Line), TV_DEFAULT_VALUE);
    AverageLapEdit->Setup(TtvBinding(S.AverageLap, Line), TV_DEFAULT_VALUE);
    LapVariationEdit->Setup(TtvBinding(S.LapVariation, Line), TV_DEFAULT_VALUE);
    AutoSendEdit->Setup(TtvBinding(S.AutoSendPercent, Line), TV_DEFAULT_VALUE);
    DisableThisDriverCheckBox->Setup(TtvBinding(S.AutoSendDisabled, Line), TV_DEFAULT_VALUE);
}

void TTransponderEmulationForm::ManualSendButtonClick()
{
    if (EmulationState)
        BuildEmulatedPassing(EMULATE_SELECTED_DRIVER);
}

void TTransponderEmulationForm::ManualEnterSendButtonClick()
{
    if (!EmulationState)
        return;
    CloseActiveControl(false);
    // Called directly so that the typed number is handed over before the passing is built, whether
    // or not the click on the button took the focus from the box.
    ManualTransponderComboBoxExit();
    BuildEmulatedPassing(EMULATE_MANUAL_GROUP);
}

void TTransponderEmulationForm::ManualTransponderComboBoxExit()
{
    if (!EmulationState)
        return;
    RememberManualTransponder(ManualTransponderComboBox->currentText());
    ShowManualItems();
}

// Fills the drop-down from the state again. Clearing the box also empties its edit text, which is
// therefore put back from ManualTransponder, and the blocker keeps the box from signalling these
// steps. The callers must have checked that EmulationState exists.
void TTransponderEmulationForm::ShowManualItems()
{
    const QSignalBlocker Block(ManualTransponderComboBox);
    const QString Text = EmulationState->ManualTransponder;
    ManualTransponderComboBox->clear();
    ManualTransponderComboBox->addItems(EmulationState->ManualItems);
    ManualTransponderComboBox->setEditText(Text);
}

void TTransponderEmulationForm::MissSequenceButtonClick()
{
    // Uses up a number without sending a passing: a count of 41 becomes 42, which leaves a gap in
    // the numbering.
    if (EmulationState)
        ++EmulationState->Sequence;
}

void TTransponderEmulationForm::PauseAllButtonClick()
{
    // Flips the flag only; the window's timer keeps running and EmulationTick is still called.
    if (EmulationState)
        EmulationState->Paused = !EmulationState->Paused;
}

void TTransponderEmulationForm::DisableAllButtonClick()
{
    if (!EmulationState)
        return;
    CloseActiveControl(false);
    ToggleAllAutoSending();
    // Selecting the line again makes the check box show the flag that has just been changed.
    SelectDriverListBoxClick();
}

void TTransponderEmulationForm::ShowOpenPracticeButtonClick() { UpdateTransponderEmulation(true); }
void TTransponderEmulationForm::ShowRaceButtonClick() { UpdateTransponderEmulation(false); }

void TTransponderEmulationForm::ShutdownButtonClick()
{
    if (EmulationMayShutdown())
        close();
}

void TTransponderEmulationForm::EmulationTimerTimer() { EmulationTick(); }

// The active control is closed before the shutdown, because the edits are bound to fields of the
// state that the shutdown ends and whose settings it writes.
void TTransponderEmulationForm::FormClose(TCloseAction& Action)
{
    Action = caFree;
    CloseActiveControl(true);
    ShutdownTransponderEmulation();
}

// Returning true swallows the key. A typed "a" is stopped here, while backspace carries a control
// character that is not printable and passes on. Focus changes are acted on but still go to the
// base class. One leaving of the box may be seen on both watched objects; the second call adds no
// second entry, as a number already in the drop-down is not added again.
bool TTransponderEmulationForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ManualTransponderComboBox || Watched == ManualTransponderComboBox->lineEdit()) {
        if (Event->type() == QEvent::KeyPress) {
            // Typed characters only: editing and moving keys carry no printable text.
            const QString Text = static_cast<QKeyEvent*>(Event)->text();
            if (!Text.isEmpty() && Text[0].isPrint() && !ManualTransponderKeyAccepted(Text[0]))
                return true;
        } else if (Event->type() == QEvent::FocusOut
                   && static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) {
            // Opening its own drop-down is no leaving of the box.
            ManualTransponderComboBoxExit();
        }
    }
    return TtvFormScreen::eventFilter(Watched, Event);
}

// Opens the window and starts the emulation; a refusal returns false before anything is created.
// The state has to be started before Attach, which does nothing without it.
bool SetupTransponderEmulation(bool KeepPassings)
{
    if (!EmulationMayStart())
        return false;
    TTransponderEmulationForm* Form = CreateForm(TransponderEmulationForm, false, false, false);
    StartTransponderEmulation(KeepPassings);
    Form->Attach();
    Form->SelectDriverListBoxClick();
    // Often started by the boot or a screen's OK: in front, above the main window.
    ShowInFront(Form, ApplicationMainForm());
    return true;
}
