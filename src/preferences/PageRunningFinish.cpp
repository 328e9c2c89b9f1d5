/*
 * Adds the intermediate decoder controls to the race running page: a scan button and a table of
 * addresses that can be dragged onto one another to swap them. An event filter on the table's
 * viewport drives the drag, which goes from idle to held on a press, to moving when a timer runs
 * out, and back to idle on release. The table is drawn from the page's record, so scans and swaps
 * end by refilling it. FLocked and the "use" check box together decide which controls are enabled.
 */
#include "decoder/DecoderLink.h"
#include "kit/tvColours.h"
#include "decoder/TransponderTest.h"
#include "kit/tvDialogs.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "preferences/DecoderAddressTable.h"
#include "preferences/PagesRunning.h"
#include "preferences/PreferencesWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Names by which the page's own controls are found. The number field's label and spin buttons are
// found by adding "Label" and "Spin" to its name.
const QString UseName = QStringLiteral("IntermediateDecodersUse");
const QString NumberName = QStringLiteral("IntermediateDecodersNo");
const QString EnforceName = QStringLiteral("IntermediateDecodersEnforce");

}  // namespace

TPreferencesRaceSettingsRunningForm::~TPreferencesRaceSettingsRunningForm()
{
    // The drag window is a window of its own, not a child of the page.
    delete DragForm;
    // The override cursor belongs to the whole application, so a page destroyed in mid-drag must
    // take its own back, or the drag cursor would remain.
    if (FDragState == ADDRESS_DRAG_MOVING)
        QApplication::restoreOverrideCursor();
}

void TPreferencesRaceSettingsRunningForm::PageCreated()
{
    auto* Panel = new QWidget(HolderPanel()->widget());
    Panel->setObjectName(QStringLiteral("IntermediateDecodersPanel"));
    auto* Column = new QVBoxLayout(Panel);
    Column->setContentsMargins(0, 0, 0, 0);
    auto* ScanRow = new QHBoxLayout;
    auto* ScanLabel = new QLabel(QStringLiteral("To scan for all decoder addresses, click"), Panel);
    ScanLabel->setObjectName(QStringLiteral("ScanLabel"));
    ScanRow->addWidget(ScanLabel);
    ScanButton = new QPushButton(QStringLiteral("Scan"), Panel);
    ScanButton->setObjectName(QStringLiteral("ScanButton"));
    ScanRow->addWidget(ScanButton);
    ScanRow->addStretch(1);
    Column->addLayout(ScanRow);
    auto* AddressesLabel = new QLabel(QStringLiteral("Decoder Addresses"), Panel);
    AddressesLabel->setObjectName(QStringLiteral("AddressesLabel"));
    Column->addWidget(AddressesLabel);
    IntermediateAddressesStringGrid = MakePageGrid(Panel, QStringLiteral("IntermediateAddressesStringGrid"), 2, 0, 0);
    IntermediateAddressesStringGrid->SetDefaultColWidth(140);
    IntermediateAddressesStringGrid->setMinimumHeight(130);
    IntermediateAddressesStringGrid->setMaximumWidth(300);
    // Lines count from 0 here, while the swap and drop elements count from 1.
    IntermediateAddressesStringGrid->OnDrawLine = [this](int Line) {
        IntermediateAddressesStringGrid->SetRows(Line, DecoderAddressCells(Prefs(), Line));
    };
    // Mouse events for the cells go to the viewport, not to the grid itself, so the filter has to
    // sit there.
    IntermediateAddressesStringGrid->viewport()->installEventFilter(this);
    Column->addWidget(IntermediateAddressesStringGrid);
    auto* DragHint = new QLabel(QStringLiteral("To reassign decoders, drag the decoder addresses"), Panel);
    DragHint->setObjectName(QStringLiteral("DragHintLabel"));
    Column->addWidget(DragHint);
    InUseLabel = new QLabel(DecoderSettingsLockedText, Panel);
    InUseLabel->setObjectName(QStringLiteral("InUseLabel"));
    InUseLabel->setWordWrap(true);
    InUseLabel->setStyleSheet(FrameAlertStyleSheet());
    Column->addWidget(InUseLabel);
    AddBelowTable(*this, Panel);

    // Has no parent, so that it can float over the screen. The label sits at 1,1 and the window is
    // later made 2 pixels larger each way, which leaves a 1 pixel edge all round.
    DragForm = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::ToolTip);
    DragForm->setObjectName(QStringLiteral("AddressDragForm"));
    DragLabel = new QLabel(DragForm);
    DragLabel->setObjectName(QStringLiteral("AddressDragLabel"));
    DragLabel->move(1, 1);

    connect(ScanButton, &QPushButton::clicked, this, [this] { ScanButtonClick(); });
    // The clicked signal comes from the user's clicks, not from setting the box in code, so the
    // starting state is applied by the direct call further down.
    if (auto* Use = qobject_cast<QCheckBox*>(FindControl(UseName)))
        connect(Use, &QCheckBox::clicked, this, [this] { EnableIntermediateControls(); });
    ResetAddressRows();

    // Must be set before EnableIntermediateControls, which reads it.
    FLocked = DecoderSettingsLocked(EditingCurrentPreferences, RaceRunningState, TransponderTestState);
    InUseLabel->setVisible(FLocked);
    EnableIntermediateControls();
}

// Lists what depends on the "use" box. The box itself is left out, or clearing it would disable
// the means of ticking it again. Names that are not found are skipped.
QList<QWidget*> TPreferencesRaceSettingsRunningForm::IntermediateControls() const
{
    QList<QWidget*> Controls;
    for (const QString& Name : {NumberName, EnforceName}) {
        if (QWidget* Control = FindControl(Name))
            Controls << Control;
    }
    for (const QString& Name : {NumberName + QStringLiteral("Label"), NumberName + QStringLiteral("Spin"),
                                QStringLiteral("ScanLabel"), QStringLiteral("AddressesLabel"),
                                QStringLiteral("DragHintLabel")}) {
        // Looked for in the panel: while the page shows, the window holds it, not the page.
        if (auto* Control = HolderPanel()->findChild<QWidget*>(Name))
            Controls << Control;
    }
    Controls << ScanButton << IntermediateAddressesStringGrid;
    return Controls;
}

void TPreferencesRaceSettingsRunningForm::EnableIntermediateControls()
{
    auto* Use = qobject_cast<QCheckBox*>(FindControl(UseName));
    // A missing check box counts as not used, which leaves the dependent controls disabled.
    const bool Used = Use != nullptr && Use->isChecked();
    for (QWidget* Control : IntermediateControls())
        Control->setEnabled(Used && !FLocked);
    // Follows the lock alone, so an unticked box can still be ticked while the settings are free.
    if (Use != nullptr)
        Use->setEnabled(!FLocked);
    if (QWidget* Group = FindControl(QStringLiteral("IntermediateGroupLabel")))
        Group->setEnabled(!FLocked);
}

void TPreferencesRaceSettingsRunningForm::ResetAddressRows()
{
    IntermediateAddressesStringGrid->SetRowCount(std::max<int>(Prefs().IntermediateDecodersNo, 1));
    for (int Line = 0; Line < IntermediateAddressesStringGrid->RowCount(); ++Line)
        IntermediateAddressesStringGrid->SetRows(Line, DecoderAddressCells(Prefs(), Line));
}

void TPreferencesRaceSettingsRunningForm::ScanButtonClick()
{
    // The number typed last counts for the rows.
    CloseActiveControl(false);
    // Stops the input by the live record's method, not by one being edited on this page, before
    // setting it up again. The rows are refilled afterwards to show the addresses then in the
    // record.
    ShutdownTransponders(LivePreferences->RaceInputMethod);
    SetupTransponders(false);
    ResetAddressRows();
    SetFormAsChanged(this);
}

// Starts a possible drag. It becomes a real one only if the button is still down when the
// single-shot timer fires, so a short click just selects a row. A press while an earlier timer is
// still pending is ignored.
void TPreferencesRaceSettingsRunningForm::AddressMouseDown(int Y)
{
    Q_UNUSED(Y);
    if (DragTimer != nullptr || UserBoolean())
        return;
    DragTimer = new QTimer(this);
    DragTimer->setSingleShot(true);
    DragTimer->setInterval(ADDRESS_DRAG_DELAY_MS);
    connect(DragTimer, &QTimer::timeout, this, [this] { DragTimerTimer(); });
    DragTimer->start();
    FDragState = ADDRESS_DRAG_HELD;
}

void TPreferencesRaceSettingsRunningForm::AddressMouseUp()
{
    // The timer is left to run out; DragTimerTimer then finds the state idle and starts nothing. A
    // drag already moving is ended by DragDrop instead.
    if (FDragState == ADDRESS_DRAG_HELD)
        FDragState = ADDRESS_DRAG_IDLE;
}

void TPreferencesRaceSettingsRunningForm::DragTimerTimer()
{
    if (DragTimer != nullptr) {
        DragTimer->stop();
        // This runs inside the timer's own signal, so deletion is put off until control returns to
        // the event loop. Clearing the pointer lets the next press make a new timer.
        DragTimer->deleteLater();
        DragTimer = nullptr;
    }
    if (FDragState != ADDRESS_DRAG_HELD)
        return;
    if (DragForm == nullptr || DragLabel == nullptr) {
        FDragState = ADDRESS_DRAG_IDLE;
        PopupError(DragFormError);
        return;
    }
    TtvStringGrid* Grid = IntermediateAddressesStringGrid;
    // The press was passed on to the grid, so its current row is the one being dragged. Column 1
    // holds the address.
    DragLabel->setText(Grid->Cells(1, Grid->Row()));
    DragLabel->adjustSize();
    DragForm->resize(DragLabel->width() + 2, DragLabel->height() + 2);
    DragForm->move(QCursor::pos());
    DragForm->show();
    DragForm->raise();
    FDropElement = 0;
    // With the mouse grabbed, moves and the release still arrive when the pointer leaves the
    // table. DragDrop has to give it back.
    Grid->viewport()->grabMouse();
    QApplication::setOverrideCursor(Qt::DragMoveCursor);
    FDragState = ADDRESS_DRAG_MOVING;
}

void TPreferencesRaceSettingsRunningForm::DragMove(const QPoint& GlobalPos)
{
    // Puts the window's lower left corner at the pointer: at 300,200 with a height of 18 it moves
    // to 300,182.
    DragForm->move(GlobalPos.x(), GlobalPos.y() - DragForm->height());
    TtvStringGrid* Grid = IntermediateAddressesStringGrid;
    const QPoint Local = Grid->viewport()->mapFromGlobal(GlobalPos);
    if (Grid->viewport()->rect().contains(Local)) {
        FDropElement = DecoderDropElement(Local.y(), Grid->DefaultRowHeight(), Grid->TopRow());
        // Replaces the cursor set at the start of the drag and does not stack another, so the
        // single restore in DragDrop is enough.
        QApplication::changeOverrideCursor(Qt::DragMoveCursor);
    } else {
        FDropElement = 0;
        QApplication::changeOverrideCursor(Qt::ForbiddenCursor);
    }
}

void TPreferencesRaceSettingsRunningForm::DragDrop()
{
    TtvStringGrid* Grid = IntermediateAddressesStringGrid;
    DragForm->hide();
    Grid->viewport()->releaseMouse();
    FDragState = ADDRESS_DRAG_IDLE;
    QApplication::restoreOverrideCursor();
    // Element 0 means the pointer was outside the table, and one past the last row has no address;
    // both leave the record alone. The current row counts from 0, so dragging row 0 onto element 3
    // swaps elements 1 and 3.
    if (FDropElement > 0 && FDropElement <= Grid->RowCount()) {
        SwapDecoderAddresses(Prefs(), Grid->Row() + 1, FDropElement);
        ResetAddressRows();
        SetFormAsChanged(this);
    }
    FDropElement = 0;
}

bool TPreferencesRaceSettingsRunningForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Other watched objects, and events that arrive before the grid exists, go to the base class.
    if (IntermediateAddressesStringGrid == nullptr || Watched != IntermediateAddressesStringGrid->viewport())
        return TPreferencePageForm::eventFilter(Watched, Event);
    // Only the mouse events below are mouse events: the cast waits for the type.
    const auto Mouse = [Event] { return static_cast<QMouseEvent*>(Event); };
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
        if (Mouse()->button() == Qt::LeftButton && FDragState == ADDRESS_DRAG_IDLE)
            AddressMouseDown(Mouse()->position().toPoint().y());
        break;
    case QEvent::MouseMove:
        if (FDragState == ADDRESS_DRAG_MOVING) {
            DragMove(IntermediateAddressesStringGrid->viewport()->mapToGlobal(Mouse()->position().toPoint()));
            // Kept from the grid during a drag, so that it cannot move its current row, which
            // DragDrop takes as the source.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (FDragState == ADDRESS_DRAG_MOVING) {
            // Works out the target once more from the release point, as the last move may have
            // been elsewhere.
            DragMove(IntermediateAddressesStringGrid->viewport()->mapToGlobal(Mouse()->position().toPoint()));
            DragDrop();
            // The table still gets its button-up, so it leaves its own pressed state.
            break;
        }
        AddressMouseUp();
        break;
    default:
        break;
    }
    return TPreferencePageForm::eventFilter(Watched, Event);
}
