/*
 * Builds and runs the page on which a meeting's race entries are edited: race list and entry grid
 * on the left, driver database tree in the middle, and the fields of one entry on the right.
 * ScreenRaceNumber and ScreenDriverNumber form the shared cursor; the handlers move it or change
 * the entry under it and then ask for a redraw. SetupMeetingDriversList rebuilds the grid and ends
 * in MeetingDriversStringGridSelectCell, which binds the fields to the entry at the cursor.
 * FFilling is true while that runs, so that exit handlers don't take the filling for typing. Drags
 * from grid and tree share one timer, one floating label and DriverDragState, and describe their
 * target by one signed number.
 */
#include "setup/DriverDatabaseOperations.h"
#include "kit/tvColours.h"
#include "setup/DriversPage.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvDatabaseComboBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvSpinButton.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "decoder/TransponderCollection.h"
#include "decoder/TransponderMatching.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Validations.h"
#include "results/FrequencyClash.h"
#include "setup/DatabaseAccess.h"
#include "setup/ApplySetup.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseTree.h"
#include "setup/DriverDatabaseWindow.h"
#include "setup/DriverFrequencyPanel.h"
#include "setup/DriverSlots.h"
#include "setup/EntryFeePanel.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"
#include "setup/TreasurerData.h"

#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QLabel>
#include <QStyle>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QAction>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// One flag for a slot of the race shown. Each selection passes it to CheckIfClash, and the grid's
// colour handler reads it to paint the Flag column, so it belongs to the race selected last.
TResizeBoolean DriverClashFlags(false);
// The database record picked for quick entry, or -1 for none. It outlives a failed paste so that
// the user can try again, and returns to -1 after a successful one so that a second click doesn't
// enter the same driver twice.
int QuickEntryDatabaseDriver = -1;
// One-based position in the quick entry's class list, 0 for none; the list index is this value
// less one. It is kept outside the list because SetupQuickRacesComboBox clears the list and has to
// find the choice again.
int QuickEntryRaceItem = 0;
// Shared by grid and tree, as one mouse can run one drag. It holds one of the Drag values below,
// and the grid's select handler reads it too.
uint16_t DriverDragState = 0;

namespace {

// Grid presses shorter than this select only.
constexpr int GridDragDelayMs = 500;
// An entry search item carries race row x this + slot.
constexpr int EntrySearchRaceFactor = 256;
// Where a tree item keeps its node: driver and sub-record.
constexpr int TreeDriverRole = Qt::UserRole;
// Holds 0 on a driver's own line and the sub-record number on a class line below it.
// SetupDatabaseDriverTree writes both roles and DriverListBoxClick reads them back.
constexpr int TreeSubRecordRole = Qt::UserRole + 1;
// A drag goes from idle to pressed when StartDragTimer arms the timer, to running when
// ShowDragWindow shows the label, and back to idle on release. A release while still pressed is a
// plain click: the timer then fires, finds the state idle and does nothing.
constexpr uint16_t DragIdle = 0;
constexpr uint16_t DragPressed = 1;
constexpr uint16_t DragRunning = 2;
// In this state GridPressed swallows one press: it returns the state to idle without arming the
// timer, so that press selects but can't become a drag.
constexpr uint16_t DragSuppressed = 10;

// The significant digits the entry fee box shows at most.
constexpr int FeeEditDigits = 10;
// The skill edit and its spin button keep to these.
constexpr int MinimumSkill = 1;
constexpr int MaximumSkill = 10;
// The RC4 decoder tells up to eight cars apart on one transponder.
constexpr int MaximumCarId = 7;
// Where the maximum number of drivers and the unpaid marking are set.
const QString CarsInARacePage = QStringLiteral("Cars in a Race");
// "Could not match driver in Database: "
constexpr int MessageNoDatabaseDriver = 69;

// Colours of the meetings-competed warning.
const QColor ReachedColour(0xFF, 0xFF, 0x00);
const QColor ExceededColour(0xFF, 0x00, 0x00);

QString ClassAndGroupText(int Row)
{
    return RaceData->Name.GetValue(Row) + QStringLiteral(" ") + RaceData->Group.GetValue(Row);
}

// The entry at the cursors copied into the first empty flagged slot of race row Row; the slot,
// or -1 when the row is full.
int CopyEntryToRow(int Row)
{
    // Slots count from 1, so 0 is free to mean that no flagged slot is empty. The caller gets -1
    // instead, which can't be mistaken for a slot.
    const int Slot = FirstEmptyFlaggedSlot(Row);
    if (Slot == 0)
        return -1;
    // The source entry stays where it is. A caller that means a move has to remove it afterwards,
    // as EntryDropped does once it knows the copy succeeded.
    RaceEntries->CopyTo(ScreenRaceNumber, ScreenDriverNumber, uint16_t(Row), uint16_t(Slot), RaceEntries);
    return Slot;
}

// An entry's field copied into its database record (the fields the database keeps per driver).
void DriversPageStoreClub(int Record, int Row, int Slot)
{
    // The address of this function also serves as a mark: EntryFieldExit compares its Store
    // argument with it to decide whether the database is written before or after the redraw. A
    // wrapper or lambda in its place would lose that order.
    DatabaseDrivers().Club.SetValue(Record, RaceEntries->Club.GetValue(Row, Slot));
}

void DriversPageStoreSkill(int Record, int Row, int Slot)
{
    // Record has to be a record that was found. StoreInDatabase checks this before it calls one of
    // these functions; they make no test of their own.
    DatabaseDrivers().Skill.SetValue(Record, RaceEntries->Skill.GetValue(Row, Slot));
}

void DriversPageStoreID3(int Record, int Row, int Slot)
{
    DatabaseDrivers().ID3.SetValue(Record, RaceEntries->ID3.GetValue(Row, Slot));
}

// The tree's selection as the database pastes take it: drivers in record order at the top level,
// each driver's classes in record order under it.
class TTreeDatabaseControls : public TSetupDatabaseControls {
public:
    // Tree and list are kept in guarded pointers, which turn null when Qt destroys the widget. The
    // methods then answer "nothing selected" instead of reading a dead widget.
    TTreeDatabaseControls(QTreeWidget* Tree, QComboBox* OtherClass) : FTree(Tree), FOtherClass(OtherClass) {}
    // List index 0 is the "(none)" line and k the k-th other class; -1 says that nothing is chosen
    // or that the list is gone.
    int OtherClassItem() const override { return FOtherClass ? FOtherClass->currentIndex() : -1; }
    QString OtherClassText() const override { return FOtherClass ? FOtherClass->currentText() : QString(); }
    // Answers with one-based positions. The second class under the third driver gives Driver 3 and
    // Child 2, the third driver's own line gives 3 and 0, and no selection gives 0 and 0. The
    // positions stand for records only while the tree is filled in record order, so sorting or
    // filtering the tree would make pastes take the wrong driver.
    void SelectedTreeNode(int& Driver, int& Child) const override
    {
        Driver = 0;
        Child = 0;
        const QTreeWidgetItem* Item = FTree ? FTree->currentItem() : nullptr;
        if (Item == nullptr)
            return;
        // The tree has two levels, so an item with a parent is a class line and the parent is its
        // driver.
        if (const QTreeWidgetItem* Top = Item->parent()) {
            // Qt's index functions count from 0 and take pointers to non-const items, hence the
            // added 1 and the cast; the item itself isn't changed.
            Driver = FTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(Top)) + 1;
            Child = Top->indexOfChild(const_cast<QTreeWidgetItem*>(Item)) + 1;
        } else {
            Driver = FTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(Item)) + 1;
        }
    }

private:
    QPointer<QTreeWidget> FTree;
    // The quick entry's other-class list.
    QPointer<QComboBox> FOtherClass;
};

}  // namespace

// Turns the settings into a plain list of what the page shows, without touching a control;
// ApplyViewSettings carries it out. With transponders on, input method '4' gives Transponder and
// CarId, 'A' or 'N' gives Transponder alone, and 'S' gives SerialDecoderSlot alone. With another
// method, or with transponders off, the three are false.
TDriversPageView DriversPageView(const TPreferences& P)
{
    const QChar Input = P.RaceInputMethod;
    const bool Decoder = P.OptionsTransponders && (Input == QLatin1Char('4') || Input == QLatin1Char('A') ||
                                                   Input == QLatin1Char('N') || Input == QLatin1Char('S'));
    const bool Serial = Input == QLatin1Char('S');
    TDriversPageView View;
    View.ID1 = P.OptionsID1;
    View.ID2 = P.OptionsID2;
    View.ID3 = P.OptionsID3;
    View.Club = P.OptionsClub;
    View.Skill = P.OptionsSkill;
    View.Transponder = Decoder && !Serial;
    View.CarId = Decoder && Input == QLatin1Char('4');
    View.SerialDecoderSlot = Decoder && Serial;
    View.DriverPointScores = P.OptionsDriverPScore;
    // Both settings have to be on: the one for sending alone doesn't bring up the check box while
    // the HTML output it depends on is off.
    View.SendResultsByEmail = P.HTMLviaLANUse && P.HTMLviaEmailSendEmails;
    View.QuickEntry = P.OptionsQuickDriverEntry;
    View.Database = P.OptionsDatabase;
    return View;
}

// The remainder maps the tenth slot to car 0: slot 3 gives 3 % 10 = 3, slot 10 gives 10 % 10 = 0.
// From slot 11 on the numbers would repeat, so the text says that the hardware doesn't support it.
QString SerialDecoderSlotText(int Slot)
{
    // The decoder knows ten cars, numbered 1 to 9 and 0.
    constexpr int SerialDecoderCars = 10;
    const QString Caption = QStringLiteral("AMB serial/AMB Interface #");
    return Slot <= SerialDecoderCars ? Caption + QString::number(Slot % SerialDecoderCars)
                                     : Caption + QStringLiteral("not supported by hardware");
}

// The registered controls object is owned by this page and dies with it, so a pointer left behind
// would dangle. The comparison keeps a registration that has meanwhile been replaced by another
// object.
TDriversPage::~TDriversPage()
{
    if (SetupDatabaseControls.Get() == FDatabaseControls.get())
        SetupDatabaseControls.Set(nullptr);
}

TDriversPage::TDriversPage(TSetupMeetingsForm* Form, QWidget* Parent) : QWidget(Parent), FForm(Form)
{
    setObjectName(QStringLiteral("DriversPage"));
    auto* Layout = new QHBoxLayout(this);
    auto* Left = FGridArea = new QWidget(this);
    Left->setObjectName(QStringLiteral("LeftPanel"));
    BuildGrid(Left);
    Layout->addWidget(Left, 3);
    auto* Middle = FDatabaseArea = new QWidget(this);
    BuildDatabasePanel(Middle);
    Layout->addWidget(Middle, 1);
    auto* Right = FDetailsArea = new QWidget(this);
    BuildDetails(Right);
    Layout->addWidget(Right, 2);
    // Has to follow BuildDatabasePanel and BuildDetails: the object takes the tree that the first
    // creates and the other-class list that the second creates. Made earlier it would hold null
    // pointers and report no selection for good.
    FDatabaseControls = std::make_unique<TTreeDatabaseControls>(MeetingDriversDatabaseList, QuickDriverOtherClassComboBox);
    SetupDatabaseControls.Set(FDatabaseControls.get());
    // The notice over the driver data follows the areas it covers as the layout places them.
    Middle->installEventFilter(this);
    // Resize and move events of these two areas reach eventFilter, which places the notice again.
    // The page's own resizeEvent alone would miss a change in how the layout divides the same
    // width.
    Right->installEventFilter(this);
}

// Switches editing off or on as a whole and lays the notice over the database and detail areas.
// The buttons that move between drivers and races and the race list stay enabled, so the user can
// still leave the locked race. With a null Notice just the enabled states change.
void TDriversPage::LockDriverData(bool Locked, QWidget* Notice)
{
    FDriverDataLocked = Locked;
    // A disabled control takes no keys, clicks or drops, so nothing reaches the practice's entries.
    for (QWidget* Area : {FDatabaseArea, FDetailsArea, static_cast<QWidget*>(MeetingDriversStringGrid)})
        Area->setEnabled(!Locked);
    // These buttons have no member, so they are looked up by the object names given in BuildGrid.
    // A name changed there and not here finds nothing, and the button would stay usable while the
    // data is locked.
    for (const char* Name : {"InsertDriverButton", "DeleteDriverButton", "CutButton", "CopyButton", "NextEntryToolButton"})
        if (auto* Button = findChild<QPushButton*>(QString::fromLatin1(Name)))
            Button->setEnabled(!Locked);
    PasteFromBufferButton->setEnabled(!Locked);
    FDriverDataNotice = Notice;
    if (Notice == nullptr)
        return;
    // Its geometry is set in page co-ordinates, so the page has to be the parent. Changing the
    // parent hides a widget in Qt, which is why setVisible comes after this step.
    if (Notice->parentWidget() != this)
        Notice->setParent(this);
    // Where the page is taller than its scroll area shows, the notice's text follows the view.
    if (!FNoticeScroller) {
        // Climbs to the nearest enclosing scroll area. Once found it is remembered, so the filter
        // and the scroll connection are set up a single time however often the lock changes.
        for (QWidget* Up = parentWidget(); Up != nullptr && !FNoticeScroller; Up = Up->parentWidget())
            FNoticeScroller = qobject_cast<QScrollArea*>(Up);
        if (FNoticeScroller) {
            FNoticeScroller->viewport()->installEventFilter(this);
            connect(FNoticeScroller->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &TDriversPage::PlaceDriverDataNotice);
        }
    }
    // Visibility is set before the placing, which returns at once when the page isn't locked; an
    // unlocked notice is just hidden and keeps its old geometry.
    Notice->setVisible(Locked);
    PlaceDriverDataNotice();
}

// Covers the union of the visible areas with the notice, then uses margins to push its text into
// the part that can be seen. Runs after locking, on resizing or moving of the areas, and on
// scrolling.
void TDriversPage::PlaceDriverDataNotice()
{
    if (FDriverDataNotice == nullptr || !FDriverDataLocked)
        return;
    // A hidden area (the database panel without the database option) keeps a stale place.
    QRect Covered;
    for (const QWidget* Area : {FDatabaseArea, FDetailsArea})
        if (!Area->isHidden() && Area->width() > 0)
            Covered = Covered.united(Area->geometry());
    FDriverDataNotice->setGeometry(Covered);
    // The text stands in the part of the panel the scroll area shows, not in its middle below.
    QMargins Unseen;
    if (FNoticeScroller) {
        // The viewport's rectangle expressed in page co-ordinates; the viewport is an ancestor of
        // the page, as mapFrom demands. If the notice covers rows 0 to 999 and rows 200 to 599 are
        // in view, the top margin becomes 200 and the bottom margin 999 - 599 = 400, which leaves
        // the text the visible 400 rows.
        const QRect Seen(mapFrom(FNoticeScroller->viewport(), QPoint(0, 0)), FNoticeScroller->viewport()->size());
        const QRect Shown = Covered.intersected(Seen);
        // When the covered part is scrolled out of view the rectangles don't meet and the margins
        // stay 0; the subtraction would give meaningless values for an empty rectangle.
        if (!Shown.isEmpty())
            Unseen = QMargins(0, Shown.top() - Covered.top(), 0, Covered.bottom() - Shown.bottom());
    }
    FDriverDataNotice->setContentsMargins(Unseen);
    // Siblings are drawn in stacking order, so without this the panels could paint over the
    // notice.
    FDriverDataNotice->raise();
}

void TDriversPage::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    PlaceDriverDataNotice();
}

void TDriversPage::BuildGrid(QWidget* Holder)
{
    auto* Layout = new QVBoxLayout(Holder);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* Tools = new QHBoxLayout;
    // Gives each tool button its object name and click handler and adds it to the row that Tools
    // points to at that moment. It returns the button so that the caller can add a tool tip.
    const auto Button = [&](const char* Name, const QString& Caption, void (TDriversPage::*Handler)()) {
        auto* Pressed = new QPushButton(Caption, Holder);
        Pressed->setObjectName(QString::fromLatin1(Name));
        Tools->addWidget(Pressed);
        connect(Pressed, &QPushButton::clicked, this, Handler);
        return Pressed;
    };
    Button("NextDriverToolButton", QStringLiteral("Next (PgDn)"), &TDriversPage::NextDriverToolButtonClick);
    Button("PrevDriverToolButton", QStringLiteral("Prev (PgUp)"), &TDriversPage::PrevDriverToolButtonClick);
    // The keys work wherever the focus is on this page, the grid's own paging included.
    for (const auto& [Key, Handler] : {std::pair{Qt::Key_PageDown, &TDriversPage::NextDriverToolButtonClick},
                                       std::pair{Qt::Key_PageUp, &TDriversPage::PrevDriverToolButtonClick}}) {
        auto* Shortcut = new QShortcut(QKeySequence(Key), this);
        Shortcut->setObjectName(Key == Qt::Key_PageDown ? QStringLiteral("MoveNextAction") : QStringLiteral("MovePrevAction"));
        // Limits the keys to moments when the focus is on this page or on a control inside it, so
        // the same keys stay free for the rest of the window.
        Shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(Shortcut, &QShortcut::activated, this, Handler);
    }
    Button("NextRaceDriversToolButton", QStringLiteral("Next Race"), &TDriversPage::NextRaceDriversToolButtonClick)
        ->setToolTip(QStringLiteral("Next race"));
    Button("PrevRaceDriversToolButton", QStringLiteral("Prev Race"), &TDriversPage::PrevRaceDriversToolButtonClick)
        ->setToolTip(QStringLiteral("Previous race"));
    Button("NextEntryToolButton", QStringLiteral("NextEntry"), &TDriversPage::NextEntryToolButtonClick);
    // The editing buttons get a row of their own, so the page fits a laptop's width.
    Tools->addStretch(1);
    Layout->addLayout(Tools);
    // The lambda holds Tools by reference. Pointing it at a new layout sends the buttons made from
    // here on into the second row.
    Tools = new QHBoxLayout;
    Button("InsertDriverButton", QStringLiteral("Insert"), &TDriversPage::InsertDriverButtonClick)
        ->setToolTip(QStringLiteral("Insert blank Driver"));
    Button("DeleteDriverButton", QStringLiteral("Delete"), &TDriversPage::DeleteDriverClick);
    Button("CutButton", QStringLiteral("Cut"), &TDriversPage::CutButtonClick);
    Button("CopyButton", QStringLiteral("Copy"), &TDriversPage::CopyButtonClick);
    PasteFromBufferButton = new QToolButton(Holder);
    PasteFromBufferButton->setObjectName(QStringLiteral("PasteFromBufferButton"));
    PasteFromBufferButton->setText(QStringLiteral("Paste"));
    // Starts empty and unattached; SetupPasteBufferMenu fills it and hangs it on the button once
    // there is more than one entry to choose from.
    PastePopupMenu = new QMenu(PasteFromBufferButton);
    PastePopupMenu->setObjectName(QStringLiteral("PastePopupMenu"));
    // -1 means that no particular buffer entry was chosen; PasteFromBufferClick then takes the
    // single one or opens the menu.
    connect(PasteFromBufferButton, &QToolButton::clicked, this, [this] { PasteFromBufferClick(-1); });
    Tools->addWidget(PasteFromBufferButton);
    Tools->addStretch(1);
    Layout->addLayout(Tools);

    auto* Lists = new QHBoxLayout;
    auto* Races = new QVBoxLayout;
    Races->addWidget(new QLabel(QStringLiteral("Races in meeting"), Holder));
    MeetingDriversRaceListBox = new QListWidget(Holder);
    MeetingDriversRaceListBox->setObjectName(QStringLiteral("MeetingDriversRaceListBox"));
    MeetingDriversRaceListBox->setMaximumWidth(170);
    // Reacts to a real click and not to a change of the current row. The page itself moves the
    // current row when it fills the list and during a drag, and those moves must not switch the
    // race.
    connect(MeetingDriversRaceListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
        // What is being typed belongs to the entry at the old cursor, so it is stored before the
        // race number changes. List rows count from 0 and races from 1.
        Commit(false);
        ScreenRaceNumber = uint16_t(MeetingDriversRaceListBox->row(Item) + 1);
        FForm->RefreshMeetingScreen(false);
    });
    Races->addWidget(MeetingDriversRaceListBox, 1);
    Lists->addLayout(Races);

    auto* Entries = new QVBoxLayout;
    auto* EntriesTop = new QHBoxLayout;
    EntriesTop->addWidget(new QLabel(QStringLiteral("Drivers in this race"), Holder), 1);
    EntriesTop->addWidget(new QLabel(QStringLiteral("Search:"), Holder));
    SearchEntriesComboBox = new TtvDatabaseComboBox(Holder);
    SearchEntriesComboBox->setObjectName(QStringLiteral("SearchEntriesComboBox"));
    SearchEntriesComboBox->SetDataType(LOOKUP_ENTRY_NAME);
    connect(SearchEntriesComboBox, &TtvDatabaseComboBox::SelectDone, this, &TDriversPage::SearchEntriesComboBoxOnSelect);
    EntriesTop->addWidget(SearchEntriesComboBox, 1);
    Entries->addLayout(EntriesTop);
    MeetingDriversStringGrid = new TtvStringGrid(Holder);
    MeetingDriversStringGrid->setObjectName(QStringLiteral("MeetingDriversStringGrid"));
    MeetingDriversStringGrid->SetOptions(DefaultGridOptions | goRowSelect);
    // Lets eventFilter take Page Up and Page Down before the grid scrolls with them.
    MeetingDriversStringGrid->installEventFilter(this);
    // The window's own select handler stays in charge once the grid has had the focus.
    MeetingDriversStringGrid->SetUseOwnSelect(true);
    // Decides whether a row may become the selected entry. While the page fills the grid the move
    // is let through but nothing is bound, as the filling code does that itself at the end. The
    // heading and slots without a car flag are refused.
    MeetingDriversStringGrid->OnSelectCell = [this](TtvStringGrid*, int, int Row, bool& CanSelect) {
        if (FFilling)
            return;
        // While the button that pressed an entry is held the pointer passes over others: the
        // pressed entry stays selected, so that it is the one a drag moves.
        if (DriverDragState == DragPressed || DriverDragState == DragRunning) {
            CanSelect = false;
            return;
        }
        if (Row < 1 || !SlotHasFlag(Row)) {
            CanSelect = false;
            return;
        }
        MeetingDriversStringGridSelectCell(Row);
    };
    MeetingDriversStringGrid->OnGetCellColor = [](TtvStringGrid* Grid, int Row, int Col, TGridDrawState, QBrush& Brush, QFont&,
                                                  QColor& FontColour, QChar&) {
        // Compares with the cursor rather than with the grid's own draw state, so the highlight
        // follows the entry that the fields are bound to.
        const bool Selected = Row == ScreenDriverNumber;
        SetupGridCellColours(Grid, Row, Selected, Brush, FontColour);
        if (Row < 1)
            return;
        // The selected line shows whole; an unpaid name is marked on the other lines (the
        // details beside the grid tell it of the selected entry).
        if (Col == 1 && !Selected && EntryUnpaid(ScreenRaceNumber, Row)) {
            FontColour = ProgramColour::AlertText;
            Brush = QBrush(Qt::white);
        }
        // Comes after the general colours so that it overrides them. Unlike the unpaid mark it
        // applies to the selected line too, so a clash stays visible on the entry being edited.
        if (Col == 0 && DriverClashFlags.GetValue(Row)) {
            FontColour = Qt::white;
            Brush = QBrush(ProgramColour::AlertText);
        }
    };
    MeetingDriversStringGrid->OnMouseDown = [this](TtvStringGrid* Grid, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                                                   int Y) {
        if (Button != Qt::LeftButton)
            return;
        // The Flag column is the grid's heading column: a press there selects its driver as a
        // press on the name does, and the grid takes the keys (what is typed goes to no name).
        int Col = 0;
        int Slot = 0;
        Grid->MouseToCell(X, Y, Col, Slot);
        // Tests for the heading column and for a row below the heading row. Presses on the
        // ordinary cells are left to the grid's own selection.
        if (Col >= 0 && Col < Grid->FixedCols() && Slot >= Grid->FixedRows()) {
            Grid->setFocus(Qt::MouseFocusReason);
            if (SlotHasFlag(Slot))
                Grid->SetRow(Slot);
        }
        // Called last because it puts the drag state to pressed. From then on the select handler
        // refuses other rows, and the row just pressed could no longer be chosen.
        GridPressed();
    };
    // The grid reports its own co-ordinates.
    MeetingDriversStringGrid->SetOnMouseUp([this](TtvStringGrid* Grid, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
        // Goes through screen co-ordinates into those of the page. The release may happen over the
        // race list, outside the grid, and DropPlace has to test both against one origin.
        GridReleased(mapFromGlobal(Grid->mapToGlobal(QPoint(X, Y))));
    });
    MeetingDriversStringGrid->OnMouseMove = [this](TtvStringGrid* Grid, Qt::KeyboardModifiers, int X, int Y) {
        DragMoved(mapFromGlobal(Grid->mapToGlobal(QPoint(X, Y))), false);
    };
    MeetingDriversStringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The captions name the entry at the cursor and the commands act on that same entry. The menu
    // lives on the stack, which is enough because exec returns after it has closed.
    connect(MeetingDriversStringGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
        const QString Name = RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber);
        QMenu Menu(this);
        Menu.setObjectName(QStringLiteral("DriverSetupRightClickPopupMenu"));
        connect(Menu.addAction(QStringLiteral("Delete Driver: ") + Name), &QAction::triggered, this,
                &TDriversPage::DeleteDriverClick);
        connect(Menu.addAction(QStringLiteral("Cut to Buffer: ") + Name), &QAction::triggered, this, &TDriversPage::CutButtonClick);
        connect(Menu.addAction(QStringLiteral("Copy to buffer: ") + Name), &QAction::triggered, this,
                &TDriversPage::CopyButtonClick);
        connect(Menu.addAction(QStringLiteral("Paste from buffer")), &QAction::triggered, this, [this] { PasteFromBufferClick(-1); });
        Menu.exec(MeetingDriversStringGrid->viewport()->mapToGlobal(Pos));
    });
    Entries->addWidget(MeetingDriversStringGrid, 1);
    auto* Legend = new QHBoxLayout;
    UnpaidLegendLabel = new QLabel(QStringLiteral("      Unpaid"), Holder);
    auto* Unpaid = UnpaidLegendLabel;
    Unpaid->setObjectName(QStringLiteral("UnpaidLegendLabel"));
    Unpaid->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal, so eventFilter watches for the mouse release and opens the
    // settings page for the unpaid marking.
    Unpaid->installEventFilter(this);
    Unpaid->setStyleSheet(ColourStyleSheet(ProgramColour::AlertText, Qt::white));
    auto* Clash = new QLabel(QStringLiteral("Clash"), Holder);
    Clash->setObjectName(QStringLiteral("ClashLegendPanel"));
    Clash->setStyleSheet(ColourStyleSheet(Qt::white, ProgramColour::AlertText) + QStringLiteral(" padding: 0 6px;"));
    Legend->addWidget(Unpaid);
    Legend->addWidget(Clash);
    Legend->addStretch(1);
    Entries->addLayout(Legend);
    TotalLabel = new QLabel(Holder);
    TotalLabel->setObjectName(QStringLiteral("TotalLabel"));
    TotalLabel->setTextFormat(Qt::PlainText);
    Entries->addWidget(TotalLabel);
    Lists->addLayout(Entries, 1);
    Layout->addLayout(Lists, 1);
}

// Creates the fields without data; they are bound to an entry later, by
// MeetingDriversStringGridSelectCell. Small local builders keep name, caption and exit handling
// alike, and several object names set here are used again to find the control.
void TDriversPage::BuildDetails(QWidget* Holder)
{
    auto* Layout = new QVBoxLayout(Holder);
    Layout->setContentsMargins(0, 0, 0, 0);
    DriverNameHeadingLabel = new QLabel(Holder);
    DriverNameHeadingLabel->setObjectName(QStringLiteral("DriverNameHeadingLabel"));
    DriverNameHeadingLabel->setTextFormat(Qt::PlainText);
    DriverNameHeadingLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    Layout->addWidget(DriverNameHeadingLabel);
    DriverHolderPanel = new QWidget(Holder);
    DriverHolderPanel->setObjectName(QStringLiteral("DriverHolderPanel"));
    DriverHolderPanel->setAutoFillBackground(true);
    auto* Form = new QFormLayout(DriverHolderPanel);
    // Each edit has stored its value before it reports the exit (however the focus left it);
    // the grid is redrawn only when it shows the field.
    const auto Edit = [&](const char* Name, const QString& Caption, TEntryFieldShown Shown = nullptr,
                          TEntryFieldStore Store = nullptr) {
        auto* Field = new TtvEdit(DriverHolderPanel);
        Field->setObjectName(QString::fromLatin1(Name));
        Form->addRow(Caption, Field);
        // Shown points to the setting that says whether the grid has a column for this field,
        // Store to the function that copies it to the database; null leaves out that step. They
        // are captured by value because the handler outlives this call.
        connect(Field, &TtvEdit::Exited, this, [this, Field, Shown, Store] { EntryFieldExit(Field, Shown, Store); });
        return Field;
    };
    // Makes the box without a handler; the three check boxes are connected together further down,
    // as they react alike.
    const auto Check = [&](const char* Name, const QString& Caption) {
        auto* Box = new TtvCheckBox(DriverHolderPanel);
        Box->setObjectName(QString::fromLatin1(Name));
        Box->setText(Caption);
        Form->addRow(QString(), Box);
        return Box;
    };
    const auto Lookup = [&](const char* Name, const QString& Caption, uint16_t Kind) {
        return AddLookupBox(Form, Name, Caption, Kind, &TDriversPage::LookupDatabaseComboBoxExit);
    };
    LookupByNameComboBox = Lookup("LookupByNameComboBox", QStringLiteral("Name"), LOOKUP_DRIVER_NAME);
    DriverHasRacedLabel = new QLabel(QStringLiteral("(has raced)"), DriverHolderPanel);
    DriverHasRacedLabel->setObjectName(QStringLiteral("DriverHasRacedLabel"));
    Form->addRow(QString(), DriverHasRacedLabel);
    DriverDetailsEdit = Edit("DriverDetailsEdit", QStringLiteral("Details"), &TPreferences::ShowDriverDetailsInList);
    DriverClubEdit = Edit("DriverClubEdit", QStringLiteral("Club"), &TPreferences::ShowClubInList, DriversPageStoreClub);
    LookupByIDDatabaseComboBox = Lookup("LookupByIDDatabaseComboBox", LivePreferences->DescriptionID1, LOOKUP_DRIVER_NUMBER);
    ID2ComboBox = new TtvComboBox(DriverHolderPanel);
    ID2ComboBox->setObjectName(QStringLiteral("ID2ComboBox"));
    Form->addRow(LivePreferences->DescriptionID2, ID2ComboBox);
    connect(ID2ComboBox, &TtvComboBox::Exited, this, &TDriversPage::ID2EditExit);
    ID3Edit = Edit("ID3Edit", LivePreferences->DescriptionID3, &TPreferences::ShowID3InList, DriversPageStoreID3);
    DriverSkillEdit = Edit("DriverSkillEdit", QStringLiteral("Skill"), &TPreferences::ShowSkillInList, DriversPageStoreSkill);
    DriverSkillEdit->SetMinValue(MinimumSkill);
    DriverSkillEdit->SetMaxValue(MaximumSkill);
    DriverSkillSpinButton = new TtvSpinButton(DriverHolderPanel);
    DriverSkillSpinButton->setObjectName(QStringLiteral("DriverSkillSpinButton"));
    DriverSkillSpinButton->SetFocusControl(DriverSkillEdit);
    // The layout gives the spin button no room of its own: as high as the edit, arrows stacked.
    DriverSkillSpinButton->setFixedSize(DriverSkillEdit->sizeHint().height(), DriverSkillEdit->sizeHint().height());
    Form->addRow(QString(), DriverSkillSpinButton);
    UserField1Edit = Edit("UserField1Edit", LivePreferences->DescriptionUserField1, &TPreferences::ShowUser1InList);
    SetupDriversOtherClassComboBox = new TtvComboBox(DriverHolderPanel);
    SetupDriversOtherClassComboBox->setObjectName(QStringLiteral("SetupDriversOtherClassComboBox"));
    Form->addRow(QStringLiteral("In other class"), SetupDriversOtherClassComboBox);
    // The redraw is costly and resets the binding, so it is done just when the grid has a column
    // for the other class. While an entry is being bound the exit means nothing and is ignored.
    connect(SetupDriversOtherClassComboBox, &TtvComboBox::Exited, this, [this] {
        if (!FFilling && LivePreferences->ShowOtherClassInList) {
            MeetingDriversStringGridSelectCell(ScreenDriverNumber);
            SetupMeetingDriversList();
        }
    });
    // The older serial decoder tells cars apart by their slot; it shows which number a slot has.
    NonAMBrcLabel = new QLabel(DriverHolderPanel);
    NonAMBrcLabel->setObjectName(QStringLiteral("NonAMBrcLabel"));
    NonAMBrcLabel->setTextFormat(Qt::PlainText);
    Form->addRow(QString(), NonAMBrcLabel);
    AMBrcNumEdit = Edit("AMBrcNumEdit", QStringLiteral("MyLaps Number *."), &TPreferences::ShowAMBrcInList);
    // What a number of 0 means: the car takes a club transponder, when the club's are in use.
    ClubTransponderLabel = new QLabel(DriverHolderPanel);
    ClubTransponderLabel->setObjectName(QStringLiteral("ClubTransponderLabel"));
    Form->addRow(QString(), ClubTransponderLabel);
    AMBrc4CarIDComboBox = new TtvComboBox(DriverHolderPanel);
    AMBrc4CarIDComboBox->setObjectName(QStringLiteral("AMBrc4CarIDComboBox"));
    // Ties the item to the number it stands for, so that the box can be bound to a stored car id
    // from 0 to 7 instead of to a text.
    for (int Id = 0; Id <= MaximumCarId; ++Id) {
        AMBrc4CarIDComboBox->addItem(QString::number(Id));
        AMBrc4CarIDComboBox->SetNumberIndex(Id, Id);
    }
    Form->addRow(QStringLiteral("RC4 Car Id"), AMBrc4CarIDComboBox);
    // activated comes from the user's choice and not from an index set in code. The box is closed
    // before the refresh, which binds it afresh.
    connect(AMBrc4CarIDComboBox, &QComboBox::activated, this, [this] {
        if (FFilling)
            return;
        AMBrc4CarIDComboBox->Close();
        FForm->RefreshMeetingScreen(false);
    });
    GatherAMBrcButton = new QPushButton(QStringLiteral("GetMyLaps"), DriverHolderPanel);
    GatherAMBrcButton->setObjectName(QStringLiteral("GatherAMBrcButton"));
    connect(GatherAMBrcButton, &QPushButton::clicked, this, &TDriversPage::OpenAMBrcGatheringClick);
    Form->addRow(QString(), GatherAMBrcButton);
    MyLapsHistoryListBox = new QListWidget(DriverHolderPanel);
    MyLapsHistoryListBox->setObjectName(QStringLiteral("MyLapsHistoryListBox"));
    MyLapsHistoryListBox->setMaximumHeight(MyLapsHistoryListBox->fontMetrics().height() * 4);
    Form->addRow(QStringLiteral("MyLaps history"), MyLapsHistoryListBox);
    auto* PasteHistory = PasteAMBrcHistoryButton = new QPushButton(QStringLiteral("Paste"), DriverHolderPanel);
    PasteHistory->setObjectName(QStringLiteral("PasteAMBrcHistoryButton"));
    connect(PasteHistory, &QPushButton::clicked, this, &TDriversPage::PasteAMBrcHistoryButtonClick);
    Form->addRow(QString(), PasteHistory);
    DriversPhoneticEdit = Edit("DriversPhoneticEdit", QStringLiteral("Spoken name"));
    auto* TestSound = new QPushButton(QStringLiteral("Test sound"), DriverHolderPanel);
    TestSound->setObjectName(QStringLiteral("TestDriverSoundButton"));
    connect(TestSound, &QPushButton::clicked, this, &TDriversPage::TestDriversSoundButtonClick);
    Form->addRow(QString(), TestSound);
    // The highlighted driver into the open practice running now: Driver Setup's command.
    auto* AddToPractice = new QPushButton(QStringLiteral("+Prac"), DriverHolderPanel);
    AddToPractice->setObjectName(QStringLiteral("AddToPracticeButton"));
    AddToPractice->setToolTip(QStringLiteral("Adds the highlighted driver to the practice session (if one is active)."));
    // Runs the menu command of the form instead of repeating its work, so button and menu can't
    // drift apart. If the form has no action of that name the click does nothing.
    connect(AddToPractice, &QPushButton::clicked, this, [this] {
        if (auto* Command = FForm->findChild<QAction*>(QStringLiteral("AddToPracticeMenu")))
            Command->trigger();
    });
    Form->addRow(QString(), AddToPractice);
    DriverFeeEdit = Edit("DriverFeeEdit", QStringLiteral("Entry fee"), &TPreferences::ShowEntryFeeInList);
    // Money: a fixed point number with two decimals.
    DriverFeeEdit->SetFormatNumber(FeeEditDigits);
    DriverFeeEdit->SetFormatDecimal(2);
    // The panel can call this from its Select, in the middle of a binding. Rebuilding the list
    // there would begin a new selection, which calls Select again; the flag puts the redraw off
    // until the binding is over.
    FeePanel = new TEntryFeePanel(DriverHolderPanel, DriverFeeEdit, [this](bool Changed) {
        // A fee calculated anew or a code matched for all of a driver's entries is a change of
        // the meeting: OK saves it, Cancel asks before dropping it.
        if (Changed) {
            EntriesChanged = true;
            FForm->SetFormAsChanged();
        }
        // While an entry is being bound the grid's lines are written when the binding is done.
        if (FFilling)
            FGridLinesStale = true;
        else
            SetupMeetingDriversList();
    });
    Form->addRow(QString(), FeePanel);
    CheckBoxOwed = Check("CheckBoxOwed", QStringLiteral("Entry fee owed"));
    CheckBoxDisqDPS = Check("CheckBoxDisqDPS", QStringLiteral("Disq from DPS"));
    SendviaEmailCheckBox = Check("SendviaEmailCheckBox", QStringLiteral("Send HTML results via email"));
    // clicked is sent for the user's clicks and not when Setup sets the state. Close comes before
    // the redraw so that the grid is drawn from the new value.
    for (TtvCheckBox* Box : {CheckBoxOwed, CheckBoxDisqDPS, SendviaEmailCheckBox})
        connect(Box, &QCheckBox::clicked, this, [this, Box] {
            Box->Close();
            SetupMeetingDriversList();
        });
    PBLabel = new QLabel(DriverHolderPanel);
    PBLabel->setObjectName(QStringLiteral("PBLabel"));
    Form->addRow(QStringLiteral("Personal best"), PBLabel);
    PBDLabel = new QLabel(DriverHolderPanel);
    PBDLabel->setObjectName(QStringLiteral("PBDLabel"));
    Form->addRow(QStringLiteral("Best of the day"), PBDLabel);
    DriverPromotedLabel = new QPushButton(DriverHolderPanel);
    DriverPromotedLabel->setObjectName(QStringLiteral("DriverPromotedLabel"));
    DriverPromotedLabel->setFlat(true);
    connect(DriverPromotedLabel, &QPushButton::clicked, this, &TDriversPage::DriverPromotedLabelClick);
    Form->addRow(QString(), DriverPromotedLabel);
    NumCompetedMeetingsLabel = new QLabel(DriverHolderPanel);
    NumCompetedMeetingsLabel->setObjectName(QStringLiteral("NumCompetedMeetingsLabel"));
    Form->addRow(QString(), NumCompetedMeetingsLabel);
    // Builds a command that looks like a web link. The target "#" is a dummy, as linkActivated
    // runs the command. The caption is escaped because it stands inside HTML and may hold
    // quotation marks.
    const auto Link = [&](const char* Name, const QString& Caption, const std::function<void()>& Command) {
        auto* Label = new QLabel(QStringLiteral("<a href=\"#\">") + Caption.toHtmlEscaped() + QStringLiteral("</a>"), DriverHolderPanel);
        Label->setObjectName(QString::fromLatin1(Name));
        Label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(Label, &QLabel::linkActivated, this, Command);
        Form->addRow(QString(), Label);
        return Label;
    };
    Link("DatabaseMaintenanceQuickLink", QStringLiteral("Open database for this driver"),
         [this] { DatabaseMaintenanceQuickLinkClick(); });
    // A raced driver's name changes only here: everywhere the meeting keeps it.
    Link("EditNameQuickLink", QStringLiteral("Edit name after raced"), [this] {
        SetupServices().ChangeDriverName();
        FForm->RefreshMeetingScreen(false);
    });
    Link("ID2QuickLinkLabel", QStringLiteral("ID2 descriptions"), [this] { ID2QuickLinkLabelClick(); });
    Link("MaximumDriversQuickLink", QStringLiteral("Change maximum drivers in each race"),
         [this] { OpenPreferencesAt(CarsInARacePage, true); });
    Link("ColumnSettingsQuickLink", QStringLiteral("Column Settings"), [this] { OpenPreferencesAt(QStringLiteral("Driver Entry"), false); });
    Link("EditOtherClassesQuickLink", QStringLiteral("Edit \"Other\" Classes"),
         [this] { OpenPreferencesAt(QStringLiteral("\"Other\" Classes"), false); });
    Layout->addWidget(DriverHolderPanel);
    FrequencyPanel = new TDriverFrequencyPanel(FForm, Holder);
    // Lets the frequency panel redraw the entry grid without knowing this page.
    FrequencyPanel->RebuildGrid = [this] { SetupMeetingDriversList(); };
    Layout->addWidget(FrequencyPanel);

    auto* QuickPanel = QuickDriverPanel = new QWidget(Holder);
    QuickPanel->setObjectName(QStringLiteral("QuickEntryPanel"));
    auto* Quick = new QFormLayout(QuickPanel);
    Quick->setContentsMargins(0, 0, 0, 0);
    QuickExplanationLabel = new QLabel(QuickPanel);
    QuickExplanationLabel->setObjectName(QStringLiteral("QuickExplanationLabel"));
    QuickExplanationLabel->setWordWrap(true);
    Quick->addRow(QuickExplanationLabel);
    // Same builder as the look-ups above but with another exit handler: choosing a driver here
    // just remembers the record, where the look-ups above write into the entry at the cursor.
    const auto QuickLookup = [&](const char* Name, const QString& Caption, uint16_t Kind) {
        return AddLookupBox(Quick, Name, Caption, Kind, &TDriversPage::QuickLookupDatabaseComboBoxExit);
    };
    QuickLookupByNameDatabaseComboBox = QuickLookup("QuickLookupByNameDatabaseComboBox", QStringLiteral("Name"), LOOKUP_DRIVER_NAME);
    QuickLookupByIDDatabaseComboBox =
        QuickLookup("QuickLookupByIDDatabaseComboBox", LivePreferences->DescriptionID1, LOOKUP_DRIVER_NUMBER);
    QuickSelectRaceComboBox = new QComboBox(QuickPanel);
    QuickSelectRaceComboBox->setObjectName(QStringLiteral("QuickSelectRaceComboBox"));
    connect(QuickSelectRaceComboBox, &QComboBox::activated, this, &TDriversPage::QuickSelectRaceComboBoxChange);
    Quick->addRow(QStringLiteral("Race Class"), QuickSelectRaceComboBox);
    QuickDriverOtherClassComboBox = new QComboBox(QuickPanel);
    QuickDriverOtherClassComboBox->setObjectName(QStringLiteral("QuickDriverOtherClassComboBox"));
    Quick->addRow(QStringLiteral("In other class"), QuickDriverOtherClassComboBox);
    auto* QuickPaste = new QPushButton(QStringLiteral("Paste"), QuickPanel);
    QuickPaste->setObjectName(QStringLiteral("QuickDriverPasteButton"));
    connect(QuickPaste, &QPushButton::clicked, this, &TDriversPage::QuickDriverPasteButtonClick);
    Quick->addRow(QString(), QuickPaste);
    Layout->addWidget(QuickPanel);
    Layout->addStretch(1);
}

// Shared by the entry's look-ups and the quick entry's. Exit is the member to run once a choice is
// made; it gets the box itself, so one handler can serve the name box and the number box.
TtvDatabaseComboBox* TDriversPage::AddLookupBox(QFormLayout* Form, const char* Name, const QString& Caption, uint16_t Kind,
                                                void (TDriversPage::*Exit)(TtvDatabaseComboBox*))
{
    auto* Box = new TtvDatabaseComboBox(Form->parentWidget());
    Box->setObjectName(QString::fromLatin1(Name));
    Box->SetDataType(Kind);
    Form->addRow(Caption, Box);
    connect(Box, &TtvDatabaseComboBox::SelectDone, this, [this, Box, Exit] { (this->*Exit)(Box); });
    return Box;
}

// Has to run while the cursor still stands on the entry being edited. Insert, delete, cut, copy
// and paste pass true; moving about and opening other windows pass false.
void TDriversPage::Commit(bool Disconnect) { FForm->CloseActiveControl(Disconnect); }

// Common end of an edit: writes the value on to the driver database where that is wanted and
// redraws the grid if it shows the field. Both steps are skipped while the page itself is filling
// the fields.
void TDriversPage::EntryFieldExit(TtvEdit* Field, TEntryFieldShown Shown, TEntryFieldStore Store)
{
    if (FFilling)
        return;
    // Taken before the redraw binds the edit afresh.
    const bool Changed = Field->HasChanged();
    // Copies of the cursor, because SetupMeetingDriversList may set ScreenDriverNumber anew. The
    // database write after the redraw still has to concern the entry that was edited.
    const int Row = ScreenRaceNumber;
    const int Slot = ScreenDriverNumber;
    // The club reaches the database before the grid is redrawn, the other fields after it.
    const bool StoreFirst = Store == DriversPageStoreClub;
    if (StoreFirst)
        StoreInDatabase(Store, Changed, Row, Slot);
    // Shown is a pointer to a member of the settings, so the setting is read now and a change made
    // while the page is open takes effect at once.
    if (Shown != nullptr && (*LivePreferences).*Shown) {
        MeetingDriversStringGridSelectCell(ScreenDriverNumber);
        SetupMeetingDriversList();
    }
    if (!StoreFirst)
        StoreInDatabase(Store, Changed, Row, Slot);
}

// Copies one field of the entry to its driver's record, matched by name. Nothing happens when the
// field has no store function, wasn't changed, or DatabaseUpdateDisabledEntryFields is off; a
// driver who isn't in the database is passed over silently.
void TDriversPage::StoreInDatabase(TEntryFieldStore Store, bool Changed, int Row, int Slot)
{
    if (Store == nullptr || !Changed || !LivePreferences->DatabaseUpdateDisabledEntryFields)
        return;
    const int Found = DbFindDriver(RaceEntries->Name.GetValue(Row, Slot));
    if (Found < 0)
        return;
    Store(Found, Row, Slot);
    // Marks the database as having something to save; every write to a record on this page sets
    // it.
    DatabaseChanged = true;
}

// Clears and refills the list, one line for each named race, then puts the highlight back. Line n
// stands for race row n + 1, which the click and drop code rely on.
void TDriversPage::FillRaceList()
{
    MeetingDriversRaceListBox->clear();
    for (int Row = 1; Row <= NamedRaceRows(); ++Row)
        MeetingDriversRaceListBox->addItem(RaceListLine(Row));
    SelectScreenRaceInList();
}

// Redraws races and entries from the data while keeping the cursor and scroll position as far as
// they are still possible. It ends by selecting the entry, so a caller gets freshly bound fields
// as well.
void TDriversPage::SetupMeetingDriversList()
{
    LogEnter(QStringLiteral("SetupMeetingDriversList"));
    // Without a loaded meeting there are no rows to draw; a call made that early leaves the
    // controls alone.
    if (!MeetingDataLoaded)
        return;
    if (FForm->IsDriverOnly()) {
        // The one entry the screen was opened for, whatever the main screen selected since: the
        // title names it too.
        ScreenRaceNumber = FForm->RaceNum;
        MeetingDriversStringGridSelectCell(FForm->DriverNum);
        return;
    }
    // Cursor and scroll position are taken before the grid is resized, as changing its rows can
    // move both.
    const int Remembered = ScreenDriverNumber;
    const int Top = MeetingDriversStringGrid->TopRow();
    FFilling = true;
    FillRaceList();
    const QStringList Headings = DriverListHeadings();
    const int Slots = SlotsShown(ScreenRaceNumber);
    MeetingDriversStringGrid->SetColCount(int(Headings.size()));
    // One row more than there are slots, because row 0 holds the headings. Grid row and slot
    // number are therefore the same.
    MeetingDriversStringGrid->SetRowCount(Slots + 1);
    MeetingDriversStringGrid->SetFixedRows(1);
    MeetingDriversStringGrid->SetRows(0, Headings);
    for (int Slot = 1; Slot <= Slots; ++Slot)
        MeetingDriversStringGrid->SetRows(Slot, DriverListRow(ScreenRaceNumber, Slot));
    MeetingDriversStringGrid->SetColWidths(1, 180);
    MeetingDriversStringGrid->LoadColumnWidths();
    // Looks for the first flagged slot at or after the remembered one. NextFlaggedSlot steps
    // forward from where it starts, so the number is lowered by one first: with 4 remembered it
    // starts at 3 and finds 4 again if that still has a flag. The limit matters when the maximum
    // number of cars has been lowered since.
    uint16_t Slot = uint16_t(std::min<int>(Remembered, LivePreferences->MaximumCarsInRace));
    Slot = Slot > 0 ? uint16_t(Slot - 1) : 0;
    NextFlaggedSlot(Slot);
    ScreenDriverNumber = Slot;
    if (ScreenDriverNumber >= 1 && ScreenDriverNumber <= Slots)
        MeetingDriversStringGrid->SetRow(ScreenDriverNumber);
    if (Top >= 1)
        MeetingDriversStringGrid->SetTopRow(Top);
    // Cleared before the selection, which sets and clears the flag itself. It is a plain flag and
    // not a counter, so nested use would end with it cleared too early.
    FFilling = false;
    MeetingDriversStringGridSelectCell(ScreenDriverNumber);
}

// Makes Slot the cursor and binds the controls on the right to that entry, so that editing a
// control changes the entry directly. Values below 1 are ignored, which covers a race without a
// usable slot. Calling it again for the same slot is the way to refresh the fields.
void TDriversPage::MeetingDriversStringGridSelectCell(int Slot)
{
    if (Slot < 1)
        return;
    ScreenDriverNumber = uint16_t(Slot);
    const int Row = ScreenRaceNumber;
    TResizeDriver& E = *RaceEntries;
    // The selected line is drawn highlighted.
    MeetingDriversStringGrid->viewport()->update();
    // Stays true through the binding. Setting up a control can set off the same signals as typing,
    // and the handlers would store or redraw half-way.
    FFilling = true;
    ApplyViewSettings();
    // An enduro row is named by what its drivers are: the teams, or each team's n-th driver.
    DriverNameHeadingLabel->setText(IsEnduroMeeting() ? RaceListLine(Row)
                                                      : QStringLiteral("Driver: ") + E.Name.GetValue(Row, Slot) +
                                                            QStringLiteral("  Flag: ") + LivePreferences->CarFlag.GetValue(Slot) +
                                                            QStringLiteral(" ") + ClassAndGroupText(Row));
    // The name of a driver who has raced is locked here, since results refer to it; the "Edit name
    // after raced" link changes it throughout the meeting.
    const bool Raced = E.HasRaced.GetValue(Row, Slot) == 1;
    // The boxes get their driver data before they are set up for the entry, so that the list is
    // there when the stored name or number is shown.
    for (TtvDatabaseComboBox* Box : {LookupByNameComboBox, LookupByIDDatabaseComboBox})
        Box->SetDriverData(DriverDatabase);
    LookupByNameComboBox->Setup(TtvBinding(E.Name, Row, Slot), TV_COMBOBOX_STRING);
    LookupByNameComboBox->setEnabled(!Raced);
    DriverHasRacedLabel->setVisible(Raced);
    // The fee edit is bound before the panel is told of the entry, as the panel was built around
    // that edit. Select may calculate a fee and report it, which leaves FGridLinesStale set for
    // the end of this method.
    DriverFeeEdit->Setup(TtvBinding(E.EntryFees, Row, Slot), TV_REAL_NUMBER);
    FeePanel->Select(Row, Slot);
    LookupByIDDatabaseComboBox->Setup(TtvBinding(E.ID1, Row, Slot), TV_COMBOBOX_INTEGER_AS_TEXT);
    SearchEntriesComboBox->SetEntriesData(RaceEntries);
    SearchEntriesComboBox->SetClassData(RaceData);
    FillID2CodesComboBox(*ID2ComboBox);
    ID2ComboBox->Setup(TtvBinding(E.ID2, Row, Slot), TV_COMBOBOX_CHAR_INDEX);
    DriverDetailsEdit->Setup(TtvBinding(E.Specs, Row, Slot), TV_LONG_STRING);
    DriverClubEdit->Setup(TtvBinding(E.Club, Row, Slot), TV_LONG_STRING);
    ID3Edit->Setup(TtvBinding(E.ID3, Row, Slot), TV_INTEGER_NUMBER);
    UserField1Edit->Setup(TtvBinding(E.UserField1, Row, Slot), TV_INTEGER_NUMBER);
    DriverSkillEdit->Setup(TtvBinding(E.Skill, Row, Slot), TV_INTEGER_NUMBER);
    AMBrcNumEdit->Setup(TtvBinding(E.AMBrc, Row, Slot), TV_INTEGER_NUMBER);
    AMBrc4CarIDComboBox->Setup(TtvBinding(E.AMBrcCarId, Row, Slot), TV_COMBOBOX_NUMBER_INDEX);
    // Depends on the slot alone, not on the driver: moving an entry to another slot gives it
    // another car number at this decoder.
    NonAMBrcLabel->setText(SerialDecoderSlotText(Slot));
    FillMyLapsHistory(Row, Slot);
    DriversPhoneticEdit->Setup(TtvBinding(E.Phonetic, Row, Slot), TV_LONG_STRING);
    CheckBoxOwed->Setup(TtvBinding(E.EntryFeeOwed, Row, Slot), TV_CHECKBOX_BOOLEAN);
    CheckBoxDisqDPS->Setup(TtvBinding(E.DisqFromDPS, Row, Slot), TV_CHECKBOX_BOOLEAN);
    SendviaEmailCheckBox->Setup(TtvBinding(E.SendHTMLviaEmail, Row, Slot), TV_CHECKBOX_BOOLEAN);
    // The list is emptied and refilled here, so the binding of its box has to come afterwards.
    // Bound first, the box would lose its choice.
    FillOtherClassLists();
    SetupDriversOtherClassComboBox->Setup(TtvBinding(E.InAnotherClass, Row, Slot), TV_COMBOBOX_NUMBER_ZERO);
    FrequencyPanel->ShowEntry(Row, Slot);
    // Works out the clashes of the whole race, not just of this slot; the grid reads the result
    // when it next paints.
    CheckIfClash(Row, &DriverClashFlags);
    // Joins laps and time with a slash, so 20 laps show as "20/" followed by the time. With no
    // laps the time means nothing and "N/A" stands instead.
    const auto Best = [](int Laps, int Time) {
        if (Laps <= 0)
            return QStringLiteral("N/A");
        QString Text;
        FormatDuration(Time, QLatin1Char('S'), Text);
        return QString::number(Laps) + QStringLiteral("/") + Text;
    };
    PBLabel->setText(Best(int(E.PbLaps.GetValue(Row, Slot)), int(E.PbTime.GetValue(Row, Slot))));
    PBDLabel->setText(Best(int(E.PbdLaps.GetValue(Row, Slot)), int(E.PbdTime.GetValue(Row, Slot))));
    DriverPromotedLabel->setText(E.Promoted.GetValue(Row, Slot) == 1 ? QStringLiteral("Driver Promoted")
                                                                      : QStringLiteral("Not promoted"));
    // The driver-only screen hides the grid area that holds the paste button and the totals, so
    // there is no need to bring them up to date.
    if (!FForm->IsDriverOnly()) {
        SetupPasteBufferMenu();
        ShowEntriesTotals(Row);
    }
    UpdateNumCompetedMeetingsLabel();
    // In an enduro a row of group 'T' holds teams, and a team has no personal data such as a skill
    // or transponder. The fields are enabled again for the other groups, as the controls are the
    // same ones.
    if (IsEnduroMeeting()) {
        const bool Driver = RaceData->Group.GetValue(Row) != QLatin1Char('T');
        for (QWidget* Control :
             std::initializer_list<QWidget*>{LookupByIDDatabaseComboBox, ID2ComboBox, ID3Edit, DriverClubEdit, UserField1Edit,
                                             DriverSkillEdit, DriverSkillSpinButton, FrequencyPanel, AMBrcNumEdit, CheckBoxOwed,
                                             CheckBoxDisqDPS, SetupDriversOtherClassComboBox})
            Control->setEnabled(Driver);
    }
    LookupByNameComboBox->Setup(TtvBinding(E.Name, Row, Slot), TV_COMBOBOX_STRING);
    FFilling = false;
    if (FGridLinesStale) {
        FGridLinesStale = false;
        // The fees the selection calculated show in the grid: its lines only, the selection stays.
        if (!FForm->IsDriverOnly()) {
            // The grid may still have the row count of an earlier drawing, so the smaller number
            // counts: 12 slots with a grid of 11 rows gives min(12, 10) = 10 lines, the heading
            // taken off.
            const int Slots = std::min(SlotsShown(ScreenRaceNumber), MeetingDriversStringGrid->RowCount() - 1);
            for (int Line = 1; Line <= Slots; ++Line)
                MeetingDriversStringGrid->SetRows(Line, DriverListRow(ScreenRaceNumber, Line));
        }
    }
}

// Shows and hides controls by the current settings. It runs at each selection, so a change in the
// Preferences window appears without building the page again.
void TDriversPage::ApplyViewSettings()
{
    const TDriversPageView View = DriversPageView(*LivePreferences);
    auto* Form = qobject_cast<QFormLayout*>(DriverHolderPanel->layout());
    // A caption goes with its control.
    const auto Show = [Form](QWidget* Control, bool Shown) {
        // setRowVisible hides the caption together with the control, and works just for a widget
        // that is in the form. A control placed elsewhere is hidden on its own.
        if (Form != nullptr && Form->indexOf(Control) >= 0)
            Form->setRowVisible(Control, Shown);
        else
            Control->setVisible(Shown);
    };
    ShowUserWords();
    Show(LookupByIDDatabaseComboBox, View.ID1);
    Show(ID2ComboBox, View.ID2);
    Show(DriverHolderPanel->findChild<QLabel*>(QStringLiteral("ID2QuickLinkLabel")), View.ID2);
    Show(ID3Edit, View.ID3);
    Show(DriverClubEdit, View.Club);
    Show(DriverSkillEdit, View.Skill);
    Show(DriverSkillSpinButton, View.Skill);
    Show(NonAMBrcLabel, View.SerialDecoderSlot);
    Show(ClubTransponderLabel, View.Transponder);
    for (QWidget* Control : std::initializer_list<QWidget*>{AMBrcNumEdit, GatherAMBrcButton, MyLapsHistoryListBox,
                                                            PasteAMBrcHistoryButton})
        Show(Control, View.Transponder);
    // The menu command belongs to the form, not to this page, and follows the same setting as the
    // button here. It may be absent, hence the test.
    if (auto* Gathering = FForm->findChild<QAction*>(QStringLiteral("OpenAMBrcGathering")))
        Gathering->setVisible(View.Transponder);
    Show(AMBrc4CarIDComboBox, View.CarId);
    Show(CheckBoxDisqDPS, View.DriverPointScores);
    Show(SetupDriversOtherClassComboBox, View.DriverPointScores);
    Show(DriverHolderPanel->findChild<QLabel*>(QStringLiteral("EditOtherClassesQuickLink")), View.DriverPointScores);
    Show(SendviaEmailCheckBox, View.SendResultsByEmail);
    Show(DriverHolderPanel->findChild<QLabel*>(QStringLiteral("DatabaseMaintenanceQuickLink")), View.Database);
    // The driver-only screen edits one entry: it never shows the races, the race's drivers, the
    // quick entry or the database.
    FGridArea->setVisible(!FForm->IsDriverOnly());
    QuickDriverPanel->setVisible(View.QuickEntry && !FForm->IsDriverOnly());
    DatabasePanel->setVisible(View.Database && !FForm->IsDriverOnly());
}

// The captions that carry the club's own words, and the club transponder note, as the settings
// read now: they change in the Preferences window while the screen is open.
void TDriversPage::ShowUserWords()
{
    const TPreferences& P = *LivePreferences;
    const auto Caption = [](QWidget* Field, const QString& Text) {
        // Climbs from the field until a form layout knows a label for it. This serves both forms
        // on the page without keeping a pointer to each caption; a field without a caption changes
        // nothing.
        for (QWidget* Panel = Field->parentWidget(); Panel != nullptr; Panel = Panel->parentWidget()) {
            if (auto* Form = qobject_cast<QFormLayout*>(Panel->layout())) {
                if (auto* Label = qobject_cast<QLabel*>(Form->labelForField(Field))) {
                    Label->setText(Text);
                    return;
                }
            }
        }
    };
    Caption(QuickLookupByIDDatabaseComboBox, P.DescriptionID1);
    Caption(LookupByIDDatabaseComboBox, P.DescriptionID1);
    Caption(ID2ComboBox, P.DescriptionID2);
    Caption(ID3Edit, P.DescriptionID3);
    Caption(UserField1Edit, P.DescriptionUserField1);
    QuickExplanationLabel->setText(QStringLiteral("Select a driver from the database using Name or ") + P.DescriptionID1 +
                                   QStringLiteral(", select a race from the drop list and click \"Paste\""));
    ClubTransponderLabel->setText(P.OptionsClubTransponders
                                      ? QStringLiteral("Set to zero to use a Club transponder")
                                      : QStringLiteral("Club transponders switched off in Preferences-View"));
}

// Refills both other-class lists. "(none)" is item 0 and class k is item k, so a list index equals
// the number stored in InAnotherClass and can be used without conversion.
void TDriversPage::FillOtherClassLists()
{
    QStringList Items{QStringLiteral("(none)")};
    for (int k = 1; k <= OtherClassNames->GetLength(); ++k)
        Items << OtherClassNames->GetValue(k);
    SetupDriversOtherClassComboBox->ClearItems();
    SetupDriversOtherClassComboBox->addItems(Items);
    // The quick entry's choice isn't bound to data, so it is carried over by index. If 3 was
    // chosen and the new list has just items 0 to 2, nothing stays chosen. The other box needs no
    // such care because the caller binds it right afterwards.
    const int Kept = QuickDriverOtherClassComboBox->currentIndex();
    QuickDriverOtherClassComboBox->clear();
    QuickDriverOtherClassComboBox->addItems(Items);
    QuickDriverOtherClassComboBox->setCurrentIndex(Kept < Items.size() ? Kept : -1);
}

// Lists the transponder numbers kept in the driver's database record, leaving out blank places.
// The record is found by name, so an unknown driver gets an empty list.
void TDriversPage::FillMyLapsHistory(int Row, int Slot)
{
    MyLapsHistoryListBox->clear();
    const int Record = DbFindDriver(RaceEntries->Name.GetValue(Row, Slot));
    if (Record < 0)
        return;
    const TResizeStringX2& History = DatabaseDrivers().AMBrcHistory;
    for (int i = 1; i <= History.GetLength(Record); ++i)
        if (!History.GetValue(Record, i).trimmed().isEmpty())
            MyLapsHistoryListBox->addItem(History.GetValue(Record, i));
}

void TDriversPage::PasteAMBrcHistoryButtonClick()
{
    const QListWidgetItem* Chosen = MyLapsHistoryListBox->currentItem();
    // The current item and the selected item can differ in a Qt list: a row can be current without
    // being highlighted. Both are asked for, so that no number is pasted that the user didn't see
    // as chosen.
    if (Chosen == nullptr || !Chosen->isSelected()) {
        PopupError(QStringLiteral("No AMBrc# selected to paste!"));
        return;
    }
    if (DbFindDriver(RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber)) < 0)
        return;
    // A history line carries transponder number and car id in one text; each half is cut out and
    // stored in its own field. Storing just the first would leave the old car id with the new
    // transponder.
    RaceEntries->AMBrc.SetValue(ScreenRaceNumber, ScreenDriverNumber, CombinedNumberToTranNo(Chosen->text()));
    RaceEntries->AMBrcCarId.SetValue(ScreenRaceNumber, ScreenDriverNumber, CombinedNumberToCarId(Chosen->text()));
    FForm->RefreshMeetingScreen(true);
}

void TDriversPage::OpenAMBrcGatheringClick()
{
    // What is typed into the entry is kept before its transponder is taken.
    FForm->CloseActiveControl(false);
    CollectAMBrcNumbers(*LivePreferences, QChar(COLLECT_DRIVER));
}

// Speaks what stands in the edit, even before it has been stored, so that a spelling can be tried
// out. An empty edit falls back to the driver's name.
void TDriversPage::TestDriversSoundButtonClick()
{
    const QString Spoken = DriversPhoneticEdit->text();
    Sound(Spoken.isEmpty() ? RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber) : Spoken);
}

void TDriversPage::DatabaseMaintenanceQuickLinkClick()
{
    LogEnter(QStringLiteral("DatabaseMaintenanceQuickLinkClick"));
    // Stores a name still being typed first, because the record is looked up by the name in the
    // entry.
    Commit(false);
    const QString Name = RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber);
    const int Record = DbFindDriver(Name);
    if (Record < 1) {
        ShowMeetingNoticeAsDialog(MessageNoDatabaseDriver, Name);
        return;
    }
    // Set before the window opens, so that the database starts at this driver.
    DbCurrentDriver = uint16_t(Record);
    DBMenu(QLatin1Char('E'));
    FForm->RefreshMeetingScreen(true);
}

// Opens the settings at the named page and redraws when it returns. Changed is handed to the
// refresh; the pages reached with true deal with the cars in a race.
void TDriversPage::OpenPreferencesAt(const QString& Page, bool Changed)
{
    SetupServices().OpenPreferencesPage(Page);
    FForm->RefreshMeetingScreen(Changed);
}

void TDriversPage::ID2QuickLinkLabelClick()
{
    SetupServices().OpenPreferencesPage(QStringLiteral("International"));
    // The descriptions may have been edited on that page, so the list is built again. Refilling
    // drops the box's choice, which is why it has to be bound once more.
    FillID2CodesComboBox(*ID2ComboBox);
    ID2ComboBox->Setup(TtvBinding(RaceEntries->ID2, ScreenRaceNumber, ScreenDriverNumber), TV_COMBOBOX_CHAR_INDEX);
}

void TDriversPage::ShowEntriesTotals(int Row) { TotalLabel->setText(EntriesTotalsText(Row)); }

// Shows how many meetings the driver has taken part in and colours the panel as a warning near the
// limit. Colour and text are reset first; otherwise the warning of the driver selected before
// would stay when this one has none.
void TDriversPage::UpdateNumCompetedMeetingsLabel()
{
    DriverHolderPanel->setPalette(QPalette());
    NumCompetedMeetingsLabel->clear();
    if (!DatabaseLoaded || LivePreferences->SelectedDataBase == 0)
        return;
    const int Record = DbFindDriver(RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber));
    // Record may be negative for a driver who isn't in the database. Status 0 leaves before the
    // number is used as an index.
    const int Status = MeetingsCompetedStatus(Record);
    if (Status == 0)
        return;
    NumCompetedMeetingsLabel->setText(QStringLiteral("No. ") + LivePreferences->DescriptionMeeting + QStringLiteral("s competed: ") +
                                      QString::number(DatabaseDrivers().NumMeetings.GetValue(Record)));
    // Status 1 gives the text alone, 2 a yellow panel and anything higher a red one. The text is
    // forced to black so that it can be read on either colour under a dark theme.
    if (Status >= 2) {
        QPalette Warning = DriverHolderPanel->palette();
        Warning.setColor(QPalette::Window, Status == 2 ? ReachedColour : ExceededColour);
        Warning.setColor(QPalette::WindowText, Qt::black);
        DriverHolderPanel->setPalette(Warning);
    }
}

// Lists each class once although several groups of it may have a row each; QuickEntryFirstRow
// later turns the chosen class back into a race row. The look-ups get their driver data here too.
void TDriversPage::SetupQuickRacesComboBox()
{
    LogEnter(QStringLiteral("SetupQuickRacesComboBox"));
    QuickSelectRaceComboBox->clear();
    QStringList Classes;
    for (int Row = 1; Row <= NamedRaceRows(); ++Row)
        if (!Classes.contains(RaceData->Name.GetValue(Row)))
            Classes << RaceData->Name.GetValue(Row);
    QuickSelectRaceComboBox->addItems(Classes);
    for (TtvDatabaseComboBox* Box : {QuickLookupByNameDatabaseComboBox, QuickLookupByIDDatabaseComboBox})
        Box->SetDriverData(DriverDatabase);
    // The stored position counts from 1: 3 selects list index 2, and 0 leaves the list without a
    // choice.
    QuickSelectRaceComboBox->setCurrentIndex(
        QuickEntryRaceItem >= 1 && QuickEntryRaceItem <= std::min(RaceRowCount(), 255) ? QuickEntryRaceItem - 1 : -1);
}

// Matches the paste button to the buffer. With no entry or one, a click is enough and the menu is
// taken off; from two on an arrow opens the menu to choose from.
void TDriversPage::SetupPasteBufferMenu()
{
    const QStringList Names = PasteBufferNames();
    if (!Names.isEmpty()) {
        // The item being chosen may be the one that runs this: its action goes once it is done.
        for (QAction* Item : PastePopupMenu->actions()) {
            PastePopupMenu->removeAction(Item);
            Item->deleteLater();
        }
        // The position is captured by value and is the buffer index that PasteFromBufferClick
        // expects, so the items have to be added in buffer order and rebuilt after a change to the
        // buffer.
        for (int i = 0; i < Names.size(); ++i)
            connect(PastePopupMenu->addAction(Names[i]), &QAction::triggered, this, [this, i] { PasteFromBufferClick(i); });
    }
    if (Names.size() <= 1) {
        PasteFromBufferButton->setMenu(nullptr);
        PasteFromBufferButton->setPopupMode(QToolButton::DelayedPopup);
    } else {
        PasteFromBufferButton->setMenu(PastePopupMenu);
        PasteFromBufferButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

// ---- Navigation ----

void TDriversPage::Navigate()
{
    FForm->RefreshMeetingScreen(false);
}

void TDriversPage::NextDriverToolButtonClick()
{
    Commit(false);
    // Works on a copy. A true result says that the search passed the last flagged slot and began
    // again, which is the sign to go on to the next race; after the last named race comes race 1.
    uint16_t Slot = ScreenDriverNumber;
    if (NextFlaggedSlot(Slot)) {
        const int Rows = NamedRaceRows();
        ScreenRaceNumber = uint16_t(ScreenRaceNumber >= Rows ? 1 : ScreenRaceNumber + 1);
    }
    ScreenDriverNumber = Slot;
    Navigate();
}

void TDriversPage::PrevDriverToolButtonClick()
{
    Commit(false);
    // Moves race and slot together, as stepping back from the first slot needs the last usable
    // slot of the race before it.
    PrevFlaggedSlot(ScreenRaceNumber, ScreenDriverNumber, NamedRaceRows());
    Navigate();
}

void TDriversPage::NextRaceDriversToolButtonClick()
{
    const int Rows = NamedRaceRows();
    // Goes round in a circle: with 6 named races, 5 leads to 6 and 6 to 1. The slot number is
    // kept, and the redraw moves it on if it has no flag.
    ScreenRaceNumber = uint16_t(ScreenRaceNumber >= Rows ? 1 : ScreenRaceNumber + 1);
    Navigate();
}

void TDriversPage::PrevRaceDriversToolButtonClick()
{
    const int Rows = NamedRaceRows();
    // From the first race it goes to the last one. The max keeps the number at 1 when no race has
    // a name yet, as 0 isn't a race row.
    ScreenRaceNumber = uint16_t(ScreenRaceNumber <= 1 ? std::max(1, Rows) : ScreenRaceNumber - 1);
    Navigate();
}

// Jumps to another entry of the same driver, so that someone entered in several classes can be
// worked through quickly.
void TDriversPage::NextEntryToolButtonClick()
{
    Commit(false);
    NextEntryOfDriver(ScreenRaceNumber, ScreenDriverNumber, NamedRaceRows());
    Navigate();
}

// ---- Moving entries ----

void TDriversPage::InsertDriverButtonClick()
{
    LogEnter(QStringLiteral("InsertDriverClick"));
    // The last flagged slot, not the last slot, is the one the shift would push out.
    if (!InsertRoomLeft(ScreenRaceNumber)) {
        PopupError(QStringLiteral("Unable to insert a blank driver, last position is in use"));
        return;
    }
    // The insertion shifts the entries below. An edit still open would afterwards store its text
    // in whatever entry had moved into its slot.
    Commit(true);
    InsDr(ScreenRaceNumber, ScreenDriverNumber);
    FForm->RefreshMeetingScreen(true);
}

// Asks first if the setting says so, but not for a slot without a name, where there is nothing to
// lose. A refusal returns before the open edit is touched.
void TDriversPage::DeleteDriverClick()
{
    LogEnter(QStringLiteral("DeleteDriver"));
    const QString Name = RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber);
    if (LivePreferences->PromptWhenDeletingDriver && !Name.trimmed().isEmpty() &&
        !PopupAskYesNo(QStringLiteral("Delete Driver"), QStringLiteral("Delete driver ") + Name.trimmed() + QStringLiteral("?")))
        return;
    Commit(true);
    DeleteADriver(ScreenRaceNumber, ScreenDriverNumber, true);
    FForm->RefreshMeetingScreen(true);
}

void TDriversPage::CutButtonClick()
{
    LogEnter(QStringLiteral("CutToBufferClick"));
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('V'), 0))
        return;
    // The copy has to be made before the removal below; after that the slot holds something else.
    CopyEntryToBuffer(ScreenRaceNumber, ScreenDriverNumber);
    LogText(QStringLiteral("CutToBufferClick"), RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber));
    Commit(true);
    FForm->MeetingsToolBarAccess(ScreenRaceNumber);
    // The setting decides between deleting the driver with DeleteADriver and calling MoveDrs on
    // the slot. EntryDropped makes the same choice for the place a dragged entry came from, so the
    // two should be changed together.
    if (LivePreferences->CutDeletesDriver) {
        DeleteADriver(ScreenRaceNumber, ScreenDriverNumber, true);
        FForm->SetFormAsChanged();
    } else {
        SetupServices().MoveDrs(0, ScreenRaceNumber, ScreenDriverNumber, QLatin1Char('B'), nullptr);
    }
    FForm->RefreshMeetingScreen(false);
    SetupPasteBufferMenu();
}

void TDriversPage::CopyButtonClick()
{
    LogEnter(QStringLiteral("CopyButtonClick"));
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('V'), 0))
        return;
    CopyEntryToBuffer(ScreenRaceNumber, ScreenDriverNumber);
    LogText(QStringLiteral("CopyToBufferClick"), RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber));
    // Brings the paste menu up to date at once, since the copied entry can be pasted straight
    // away.
    SetupPasteBufferMenu();
    Commit(true);
    FForm->RefreshMeetingScreen(false);
    FForm->MeetingsToolBarAccess(ScreenRaceNumber);
}

// Item is a buffer index, or -1 from the button and the context menu. With -1 and one entry in the
// buffer that entry is pasted; with more the menu opens and calls back with a real index.
void TDriversPage::PasteFromBufferClick(int Item)
{
    LogEnter(QStringLiteral("PasteFromBufferClick"));
    if (PasteBufferCount() == 0) {
        PopupError(QStringLiteral("No driver to paste! - use Cut or Copy first"));
        return;
    }
    // Disabled while a paste runs so that a second click can't start another. Each way out below
    // this line has to enable it again.
    PasteFromBufferButton->setEnabled(false);
    int Index = Item;
    if (Index < 0) {
        if (PasteBufferCount() != 1) {
            LogText(QStringLiteral("PasteFromBufferClick"), QStringLiteral("dropped down"));
            // Enabled before the menu is shown, because showMenu doesn't return until the menu is
            // closed and the choice made there runs this method anew.
            PasteFromBufferButton->setEnabled(true);
            PasteFromBufferButton->showMenu();
            return;
        }
        Index = 0;
    }
    Commit(true);
    // Read before the paste for the log. value gives an empty text for an index outside the buffer
    // instead of failing.
    const QString Name = PasteBufferNames().value(Index);
    // A failed paste leaves the page undrawn, as nothing has changed; the button is enabled again
    // either way.
    if (PasteEntryFromBuffer(Index, ScreenRaceNumber, ScreenDriverNumber)) {
        LogText(QStringLiteral("PasteFromBufferClick"), Name);
        FForm->RefreshMeetingScreen(true);
        SetupPasteBufferMenu();
    }
    PasteFromBufferButton->setEnabled(true);
    FForm->MeetingsToolBarAccess(ScreenRaceNumber);
}

// The first race row of the class chosen for quick entry (0: none).
int TDriversPage::QuickEntryFirstRow() const
{
    const QString Class = QuickSelectRaceComboBox->currentText();
    for (int Row = 1; Row <= NamedRaceRows(); ++Row)
        if (RaceData->Name.GetValue(Row) == Class)
            return Row;
    return 0;
}

// Suggests the other class from the driver's database data once driver and race class are both
// known, in whichever order they were chosen. It changes nothing if one is missing.
void TDriversPage::ShowQuickOtherClass()
{
    if (QuickEntryDatabaseDriver < 1 || QuickEntryFirstRow() == 0)
        return;
    // The result is used here as a sub-record number. Below 1 there is no matching class record,
    // and the list keeps what it shows.
    const int Sub = PasteDriverRecord(QuickEntryDatabaseDriver, QuickEntryFirstRow(), QLatin1Char('k'), true);
    if (Sub < 1)
        return;
    const int Other = DriverDatabase->DriverSubRecords.InAnotherClass.GetValue(Sub);
    if (Other >= 0 && Other < QuickDriverOtherClassComboBox->count())
        QuickDriverOtherClassComboBox->setCurrentIndex(Other);
}

// Remembers the record behind the chosen line. Text that matches no line has index -1 and leaves
// an earlier choice standing. The name is written into the name box so that a choice by number
// shows who it is.
void TDriversPage::QuickLookupDatabaseComboBoxExit(TtvDatabaseComboBox* Box)
{
    const int Index = Box->currentIndex();
    if (FFilling || Index < 0)
        return;
    const int Record = Box->RecordNumber(Index);
    if (Record < 1 || !DatabaseLoaded || Record > DatabaseDrivers().Name.GetLength())
        return;
    QuickEntryDatabaseDriver = Record;
    QuickLookupByNameDatabaseComboBox->setEditText(DatabaseDrivers().Name.GetValue(Record));
    ShowQuickOtherClass();
}

void TDriversPage::QuickSelectRaceComboBoxChange(int Index)
{
    LogEnter(QStringLiteral("TSetupMeetingsForm.QuickSelectRaceComboBoxChange"));
    if (!DatabaseLoaded || DatabaseDrivers().Name.GetLength() == 0)
        return;
    // Stored before the list is rebuilt, since the rebuild clears it and restores the choice from
    // this number: index 2 is kept as 3 and comes back as 2.
    QuickEntryRaceItem = Index + 1;
    SetupQuickRacesComboBox();
    ShowQuickOtherClass();
}

// Enters the remembered database driver in the first free place of the chosen class, creating a
// group if the class is full. On failure the driver stays remembered, so the user can correct the
// race and click again; on success the panel is made ready for the next driver.
void TDriversPage::QuickDriverPasteButtonClick()
{
    LogEnter(QStringLiteral("TSetupMeetingsForm.QuickOKButtonClick"));
    // A look-up left without Enter still names the driver; the other class chosen stays.
    const int OtherClass = QuickDriverOtherClassComboBox->currentIndex();
    // Both look-ups are read again, the number box last, so its choice wins if both have one.
    // Reading them can change the other class through ShowQuickOtherClass, hence the saving and
    // restoring around them.
    QuickLookupDatabaseComboBoxExit(QuickLookupByNameDatabaseComboBox);
    QuickLookupDatabaseComboBoxExit(QuickLookupByIDDatabaseComboBox);
    QuickDriverOtherClassComboBox->setCurrentIndex(OtherClass);
    // Clears the list choices but not QuickEntryDatabaseDriver. A later click then doesn't read
    // the old lines again, while the driver just found is still known below.
    for (TtvDatabaseComboBox* Box : {QuickLookupByNameDatabaseComboBox, QuickLookupByIDDatabaseComboBox})
        Box->setCurrentIndex(-1);
    const int Chosen = QuickSelectRaceComboBox->currentIndex();
    if (Chosen < 0) {
        PopupError(QStringLiteral("No race selected to paste to"));
        return;
    }
    if (QuickEntryDatabaseDriver == -1) {
        PopupError(QStringLiteral("No driver selected to paste to"));
        return;
    }
    const QString Class = QuickSelectRaceComboBox->currentText();
    int Row = 0;
    int Slot = 0;
    int FirstRow = 0;
    // Fills its last three arguments. Row 0 with FirstRow set means that the class exists but has
    // no free slot; Row 0 and FirstRow 0 mean that there is no such class, and the error below
    // follows.
    QuickEntryPlace(Class, Row, Slot, FirstRow);
    if (Row == 0 && FirstRow != 0) {
        // Every group of the class is full: a new group takes the driver.
        ScreenRaceNumber = uint16_t(FirstRow);
        Row = CreateNewGroup(true, FirstRow, 1, false);
        Slot = Row != 0 ? FirstEmptyFlaggedSlot(Row) : 0;
    }
    if (Row == 0 || Slot == 0) {
        PopupError(QStringLiteral("Unable to paste driver to current race"));
        return;
    }
    // The cursor has to stand on the free slot before the paste, which writes to the entry at the
    // cursor.
    ScreenRaceNumber = uint16_t(Row);
    ScreenDriverNumber = uint16_t(Slot);
    // For 'k' the position names the database driver; the slot is the cursor's.
    if (PasteDriverRecord(QuickEntryDatabaseDriver, Row, QLatin1Char('k'), false) < 0) {
        PopupError(QStringLiteral("Unable to paste driver to current race"));
        return;
    }
    for (TtvDatabaseComboBox* Box : {QuickLookupByNameDatabaseComboBox, QuickLookupByIDDatabaseComboBox})
        Box->setEditText(QString());
    QuickEntryDatabaseDriver = -1;
    FForm->RefreshMeetingScreen(false);
    LogText(QStringLiteral("QuickDriverOKButtonClick"),
            QStringLiteral("pasted at ") + QString::number(Row) + QStringLiteral(" ") + QString::number(Slot));
    // Keeps the class for the next driver, so a list of entries for one class can be typed in a
    // row. Chosen was read before the refresh, which may rebuild the list.
    QuickEntryRaceItem = Chosen + 1;
    SetupQuickRacesComboBox();
    QuickLookupByNameDatabaseComboBox->setFocus();
}

void TDriversPage::DriverPromotedLabelClick()
{
    if (!PopupAskYesNo(QStringLiteral("Change Promoted Flag"),
                       QStringLiteral("This will toggle the driver promoted flag - normally this will not be required and is "
                                      "offered as a last resort command.")))
        return;
    const int Promoted = RaceEntries->Promoted.GetValue(ScreenRaceNumber, ScreenDriverNumber);
    // 1 - Promoted swaps 0 and 1. The label is chosen from the old value, so an old 0 now reads
    // "Driver Promoted".
    RaceEntries->Promoted.SetValue(ScreenRaceNumber, ScreenDriverNumber, 1 - Promoted);
    DriverPromotedLabel->setText(Promoted == 0 ? QStringLiteral("Driver Promoted") : QStringLiteral("Not promoted"));
    FForm->SetFormAsChanged();
}

// ---- Drags ----

TDriversPage::TDropPlace TDriversPage::DropPlace(const QPoint& Pos) const
{
    // Holds at most one answer: Row for a race in the list, Slot for a line of the grid, both 0
    // for a place where nothing can be dropped.
    TDropPlace Place;
    const QPoint Point = Pos - QPoint(1, 1);
    const QPoint InList = MeetingDriversRaceListBox->viewport()->mapFrom(this, Point);
    // The list is tested first and ends the search even without a usable race under the pointer,
    // as a point in the list can't be in the grid. The viewport is used because itemAt takes its
    // co-ordinates.
    if (MeetingDriversRaceListBox->viewport()->rect().contains(InList)) {
        const QListWidgetItem* Item = MeetingDriversRaceListBox->itemAt(InList);
        const int Row = Item != nullptr ? MeetingDriversRaceListBox->row(Item) + 1 : 0;
        if (Row >= 1 && Row <= RaceRowCount() && Row <= 255 && !RaceData->Name.GetValue(Row).trimmed().isEmpty())
            Place.Row = Row;
        return Place;
    }
    // The grid finds its cell from its own co-ordinates, its heading row and Flag column included.
    const QPoint InGrid = MeetingDriversStringGrid->mapFrom(this, Point);
    if (MeetingDriversStringGrid->rect().contains(InGrid)) {
        int Col = 0;
        int Slot = 0;
        MeetingDriversStringGrid->MouseToCell(InGrid.x(), InGrid.y(), Col, Slot);
        // Leaves out the heading, which is row 0, and rows beyond the cars allowed in a race. The
        // car flag isn't tested here, because the entry drag needs it and the database drag
        // doesn't.
        if (Slot >= 1 && Slot <= LivePreferences->MaximumCarsInRace)
            Place.Slot = Slot;
    }
    return Place;
}

// Makes the label at the first drag and uses it again later. Showing it is what turns a press into
// a running drag.
void TDriversPage::ShowDragWindow(const QString& Text)
{
    if (!FDragWindow) {
        FDragWindow = new QLabel(this, Qt::ToolTip);
        FDragWindow->setObjectName(QStringLiteral("SetupDriversDragForm"));
    }
    FDragWindow->setText(Text);
    FDragWindow->adjustSize();
    // The label sits above the pointer, with its lower left corner at it. Its height is right only
    // after adjustSize has fitted it to the new text.
    FDragWindow->move(QCursor::pos() - QPoint(0, FDragWindow->height()));
    FDragWindow->show();
    DriverDragState = DragRunning;
}

// Follows the pointer with the label and shows by cursor and race highlight what a drop would do
// at this place. Moves without a running drag are ignored, so both sources can pass on every mouse
// move.
void TDriversPage::DragMoved(const QPoint& Pos, bool FromDatabase)
{
    if (DriverDragState != DragRunning || !FDragWindow)
        return;
    LogEnter(FromDatabase ? QStringLiteral("SetupMeetingsForm.DriversDatabaseMouseMove")
                          : QStringLiteral("SetupMeetingsForm.MeetingDriversStringGridMouseMove"));
    const QPoint Global = mapToGlobal(Pos);
    FDragWindow->move(Global.x(), Global.y() - FDragWindow->height());
    const int Drop = FromDatabase ? MeetingDriversDatabaseCheckIfDropOk(Pos) : MeetingDriversCheckIfDropOk(Pos);
    // The source holds the pointer while the button is down, so its cursor is the one shown. A
    // database driver is copied into the entries, an entry is moved.
    QWidget* Source = FromDatabase ? MeetingDriversDatabaseList->viewport() : MeetingDriversStringGrid->viewport();
    Source->setCursor(Drop == NoDropRow || Drop == 0 ? Qt::ForbiddenCursor
                      : FromDatabase                 ? Qt::DragCopyCursor
                                                     : Qt::DragMoveCursor);
    // Over the race list the race a drop would go to is shown selected (an entry's drop on a race
    // is positive, a database driver's negative).
    const int Race = FromDatabase ? (Drop < 0 && Drop != NoDropRow ? -Drop : 0) : std::max(Drop, 0);
    // Moves just the highlight, not the race shown. The release handlers put it back with
    // SelectScreenRaceInList before they carry out the drop.
    if (Race >= 1 && Race <= MeetingDriversRaceListBox->count())
        MeetingDriversRaceListBox->setCurrentRow(Race - 1);
}

void TDriversPage::SelectScreenRaceInList()
{
    if (ScreenRaceNumber >= 1 && ScreenRaceNumber <= MeetingDriversRaceListBox->count())
        MeetingDriversRaceListBox->setCurrentRow(ScreenRaceNumber - 1);
}

bool TDriversPage::DropIntoPractice(const TDropPlace& Place) const
{
    // A controlled practice takes its drivers from the races it includes, never entries of its own.
    const int Row = Place.Row != 0 ? Place.Row : Place.Slot != 0 ? ScreenRaceNumber : 0;
    return Row >= 1 && RaceData->ControlPractice.GetValue(Row);
}

// Packs the target into one number: race 4 gives 4, slot 7 of the race shown gives -7, and
// NoDropRow stands for no target. The slot needs a car flag. MeetingDriversDatabaseCheckIfDropOk
// uses the opposite signs, so a result has to go to the handler of the same source.
int TDriversPage::MeetingDriversCheckIfDropOk(const QPoint& Pos) const
{
    LogEnter(QStringLiteral("MeetingDriversCheckIfDropOk"));
    const TDropPlace Place = DropPlace(Pos);
    if (DropIntoPractice(Place))
        return NoDropRow;
    if (Place.Row != 0)
        return Place.Row;
    if (Place.Slot != 0 && SlotHasFlag(Place.Slot))
        return -Place.Slot;
    return NoDropRow;
}

// Moves the entry at the cursor to another race or to another slot of the same race. For another
// race it copies first and removes the source only when the copy found a place, so a full race
// loses nobody.
void TDriversPage::EntryDropped(int Drop)
{
    if (Drop == NoDropRow || Drop == 0)
        return;
    if (Drop > 0) {
        if (CopyEntryToRow(Drop) < 0) {
            PopupError(QStringLiteral("Unable to paste driver to ") + ClassAndGroupText(Drop));
            return;
        }
        if (LivePreferences->CutDeletesDriver) {
            // Goes first, while the driver it belongs to still stands at the cursor; the deletion
            // after it changes what is in that slot.
            DeleteTreasurerRecord(ScreenRaceNumber, ScreenDriverNumber);
            DeleteADriver(ScreenRaceNumber, ScreenDriverNumber, false);
        } else {
            SetupServices().MoveDrs(0, ScreenRaceNumber, ScreenDriverNumber, QLatin1Char('B'), nullptr);
        }
    } else {
        // Slots arrive as negative numbers: -7 means slot 7 of the race shown.
        DropEntryOnSlot(ScreenRaceNumber, ScreenDriverNumber, uint16_t(-Drop));
    }
    FForm->RefreshMeetingScreen(true);
}

void TDriversPage::GridPressed()
{
    if (DriverDragState == DragSuppressed) {
        DriverDragState = DragIdle;
        return;
    }
    StartDragTimer(GridDragDelayMs, &TDriversPage::DragTimerFired);
}

// Starts the wait that separates a click from a drag; Fired runs if the delay passes. Grid and
// tree share the timer and differ in delay and handler. The handler has to remove the timer, or no
// later press could start a new one.
void TDriversPage::StartDragTimer(int DelayMs, void (TDriversPage::*Fired)())
{
    // One press timer at a time: a press while one is pending starts none.
    if (FDragTimer)
        return;
    FDragTimer = new QTimer(this);
    FDragTimer->setSingleShot(true);
    connect(FDragTimer, &QTimer::timeout, this, Fired);
    FDragTimer->start(DelayMs);
    DriverDragState = DragPressed;
}

void TDriversPage::DragTimerFired()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.AllDriverStringGridMouseDownContinue"));
    // The fired timer goes, so that the next press starts one of its own.
    if (FDragTimer) {
        FDragTimer->deleteLater();
        FDragTimer = nullptr;
    }
    // The button was let go before the delay was over, so this was a click and no label appears.
    if (DriverDragState == DragIdle || DriverDragState == DragSuppressed)
        return;
    ShowDragWindow(RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber));
}

void TDriversPage::GridReleased(const QPoint& Pos)
{
    // Released before the delay ended: the selection made by the press stands and nothing is
    // moved.
    if (DriverDragState == DragPressed) {
        DriverDragState = DragIdle;
        return;
    }
    if (DriverDragState != DragRunning)
        return;
    LogEnter(QStringLiteral("SetupMeetingsForm.MeetingDriversStringGridMouseUp"));
    if (FDragWindow)
        FDragWindow->hide();
    MeetingDriversStringGrid->viewport()->unsetCursor();
    // Set to idle before the drop is carried out. The drop redraws the grid, and the select
    // handler refuses every row while the state says that a drag is running.
    DriverDragState = DragIdle;
    const int Drop = MeetingDriversCheckIfDropOk(Pos);
    // Undoes the highlight left by the drag, so that after a refused drop the list again shows the
    // race on screen.
    SelectScreenRaceInList();
    EntryDropped(Drop);
}

// ---- Promotion ----

void TDriversPage::PromoteDriversMenuClick(QChar Kind)
{
    LogEnter(QStringLiteral("PromoteDriversMenuClick"));
    Commit(false);
    int Races = 0;
    const QList<int> Chosen = SetupServices().GetRaceNumber(QStringLiteral("CH"), Races);
    // value gives 0 when the list is empty, and 0 isn't a race row, so it can stand for "none
    // chosen".
    const int Row = Chosen.value(0);
    if (Row == 0) {
        FForm->RefreshMeetingScreen(false);
        return;
    }
    if (Kind == QLatin1Char('S')) {
        // The super pole promotion takes an overall race number. The chosen row is turned into one
        // by using the race's number of heats as the round.
        SetupServices().PromoteDriversFromSuperPole(RaceNumberInRoundToOverall(Row, RaceData->NumberHeats.GetValue(Row)));
        FForm->RefreshMeetingScreen(true);
        return;
    }
    // The class comes from the chosen row and the second number from the same dialog. A result of
    // 0 means that no fitting run exists, and nothing is promoted.
    const int Run = PromotionRun(RaceData->Name.GetValue(Row), Chosen.value(1));
    if (Run == 0)
        return;
    SetupServices().PromoteDrivers(Run);
    FForm->RefreshMeetingScreen(true);
}

void TDriversPage::TimePromoteDriversMenuClick()
{
    LogEnter(QStringLiteral("TimePromoteDriversMenuClick"));
    Commit(false);
    int Races = 0;
    const int Row = SetupServices().GetRaceNumber(QStringLiteral("C"), Races).value(0);
    if (Row == 0)
        return;
    // The final with exactly one final above it.
    const int Run = PromotionRun(RaceData->Name.GetValue(Row), 2);
    if (Run == 0)
        return;
    SetupServices().PromoteDriversByTime(Run);
    FForm->RefreshMeetingScreen(true);
}

void TDriversPage::DriverSetupMenuClick()
{
    // The page change itself refuses while race row 1 has no class.
    FForm->SelectPage(SetupDriversPage);
}

// ---- Look-ups and searches ----

void TDriversPage::LookupDatabaseComboBoxExit(TtvDatabaseComboBox* Box)
{
    if (FFilling)
        return;
    // The box is asked which field it is bound to. An unbound box or an empty text stores nothing,
    // so clearing the box and leaving it doesn't wipe the name.
    TtvBinding Bound;
    int Index = 0;
    Box->GetAddress(Bound, Index);
    if (Box->currentText().isEmpty() || !Bound.IsBound())
        return;
    // Kept because the refresh below may move the cursor, while the fee calculation still has to
    // be decided by the entry that was edited.
    const int Row = ScreenRaceNumber;
    const int Slot = ScreenDriverNumber;
    const int Record = Box->currentIndex() >= 0 ? Box->RecordNumber(Box->currentIndex()) : 0;
    // Entered and left as it was (or committed twice): nothing to store.
    if (Record == 0 && !Box->HasChanged())
        return;
    // A database driver was picked, so the whole record is pasted over the entry and not just the
    // name or number typed. The fee is then worked out anew, provided the entry now has a name.
    if (Record != 0) {
        if (PasteDriverRecord(Record, 0, QLatin1Char('k'), false) < 0)
            PopupError(QStringLiteral("Unable to paste driver to current race"));
        FForm->RefreshMeetingScreen(true);
        SetupMeetingDriversList();
        if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
            FeePanel->SetupForAutoCalc(true);
        return;
    }
    if (Box == LookupByIDDatabaseComboBox) {
        // A typed number that is not whole stores 0.
        const int ID1 = Box->currentText().trimmed().toInt();
        RaceEntries->ID1.SetValue(Row, Slot, ID1);
        // Shows what was really stored: "12x" isn't a whole number, so both the entry and the box
        // get 0.
        Box->setEditText(QString::number(ID1));
        const int Found = DbFindDriver(RaceEntries->Name.GetValue(Row, Slot));
        if (LivePreferences->DatabaseUpdateDisabledEntryFields && Box->HasChanged() && Found >= 0) {
            DatabaseDrivers().ID1.SetValue(Found, ID1);
            DatabaseChanged = true;
        }
    } else {
        // A typed name without a database line is taken as it stands, so drivers who aren't in the
        // database can be entered too.
        RaceEntries->Name.SetValue(Row, Slot, Box->currentText());
    }
    // What the box stored itself is counted as a change: OK saves it, Cancel asks.
    FForm->SetFormAsChanged();
    SetupMeetingDriversList();
    if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
        FeePanel->SetupForAutoCalc(true);
}

void TDriversPage::SearchEntriesComboBoxOnSelect()
{
    const int Index = SearchEntriesComboBox->currentIndex();
    if (Index < 0)
        return;
    const int Record = SearchEntriesComboBox->RecordNumber(Index);
    if (Record <= 0)
        return;
    // Takes the packed number apart: race 3, slot 5 arrives as 3 x 256 + 5 = 773, and 773 % 256 =
    // 5 and 773 / 256 = 3 give them back. This works as long as slots stay below 256.
    ScreenDriverNumber = uint16_t(Record % EntrySearchRaceFactor);
    ScreenRaceNumber = uint16_t(Record / EntrySearchRaceFactor);
    FForm->RefreshMeetingScreen(false);
    // The name box is disabled for a driver who has raced, and a disabled control can't take the
    // focus.
    if (LookupByNameComboBox->isEnabled())
        LookupByNameComboBox->setFocus();
}

void TDriversPage::SearchDatabaseComboBoxOnSelect()
{
    const int Index = SearchDatabaseComboBox->currentIndex();
    if (Index < 0)
        return;
    // The tree is searched by the exact text of the driver's line, so this text and the one used
    // to fill the tree have to be formed alike. Of several equal lines the first is taken.
    const QString Text = DatabaseTreeDriverText(SearchDatabaseComboBox->RecordNumber(Index));
    const QList<QTreeWidgetItem*> Found =
        MeetingDriversDatabaseList->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    if (!Found.isEmpty())
        MeetingDriversDatabaseList->setCurrentItem(Found.first());
}

void TDriversPage::ID2EditExit()
{
    if (FFilling)
        return;
    if (LivePreferences->ShowID2InList) {
        MeetingDriversStringGridSelectCell(ScreenDriverNumber);
        SetupMeetingDriversList();
    }
    FeePanel->Select(ScreenRaceNumber, ScreenDriverNumber);
    const int Found = DbFindDriver(RaceEntries->Name.GetValue(ScreenRaceNumber, ScreenDriverNumber));
    if (LivePreferences->DatabaseUpdateDisabledEntryFields && ID2ComboBox->HasChanged() && Found >= 0) {
        DatabaseDrivers().ID2.SetValue(Found, RaceEntries->ID2.GetValue(ScreenRaceNumber, ScreenDriverNumber));
        DatabaseChanged = true;
    }
}

// ---- The database tree ----

void TDriversPage::BuildDatabasePanel(QWidget* Holder)
{
    // The same widget as FDatabaseArea. ApplyViewSettings hides it through this name, and
    // PlaceDriverDataNotice then leaves it out of the covered area.
    DatabasePanel = Holder;
    Holder->setObjectName(QStringLiteral("DriversDatabasePanel"));
    auto* Layout = new QVBoxLayout(Holder);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* Search = new QHBoxLayout;
    Search->addWidget(new QLabel(QStringLiteral("Search:"), Holder));
    SearchDatabaseComboBox = new TtvDatabaseComboBox(Holder);
    SearchDatabaseComboBox->setObjectName(QStringLiteral("SearchDatabaseComboBox"));
    SearchDatabaseComboBox->SetDataType(LOOKUP_DRIVER_NAME);
    connect(SearchDatabaseComboBox, &TtvDatabaseComboBox::SelectDone, this, &TDriversPage::SearchDatabaseComboBoxOnSelect);
    Search->addWidget(SearchDatabaseComboBox, 1);
    Layout->addLayout(Search);
    CollapsedButton = new QPushButton(QStringLiteral("Collapse/Expand"), Holder);
    CollapsedButton->setObjectName(QStringLiteral("CollapsedButton"));
    connect(CollapsedButton, &QPushButton::clicked, this, &TDriversPage::CollapsedButtonClick);
    Layout->addWidget(CollapsedButton);
    MeetingDriversDatabaseList = new QTreeWidget(Holder);
    MeetingDriversDatabaseList->setObjectName(QStringLiteral("MeetingDriversDatabaseList"));
    MeetingDriversDatabaseList->setHeaderHidden(true);
    MeetingDriversDatabaseList->setMinimumWidth(160);
    connect(MeetingDriversDatabaseList, &QTreeWidget::itemClicked, this, [this] { DriverListBoxClick(); });
    connect(MeetingDriversDatabaseList, &QTreeWidget::itemDoubleClicked, this,
            [this] { MeetingDriversDatabaseListDblClick(); });
    // In a Qt item view the mouse events go to the viewport, so a filter on the tree itself
    // wouldn't see the presses and moves that make up a drag.
    MeetingDriversDatabaseList->viewport()->installEventFilter(this);
    Layout->addWidget(MeetingDriversDatabaseList, 1);
    auto* Paste = new QPushButton(QStringLiteral("Database Paste"), Holder);
    Paste->setObjectName(QStringLiteral("DatabasePasteButton"));
    connect(Paste, &QPushButton::clicked, this, [this] { PasteButtonClick(false); });
    Layout->addWidget(Paste);
    DatabasePasteLastFlagButton = new QPushButton(QStringLiteral("Database Paste at last flag"), Holder);
    DatabasePasteLastFlagButton->setObjectName(QStringLiteral("DatabasePasteLastFlagButton"));
    connect(DatabasePasteLastFlagButton, &QPushButton::clicked, this, [this] { PasteButtonClick(true); });
    Layout->addWidget(DatabasePasteLastFlagButton);
    // A picture and the link beside it; either opens the database window.
    auto* EditDatabase = new QHBoxLayout;
    EditDatabaseLabel = new QLabel(Holder);
    EditDatabaseLabel->setObjectName(QStringLiteral("EditDatabaseLabel"));
    const int IconSize = EditDatabaseLabel->fontMetrics().height();
    EditDatabaseLabel->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(IconSize, IconSize));
    EditDatabaseLabel->setCursor(Qt::PointingHandCursor);
    // The picture has no signal of its own for a click; eventFilter catches the release and opens
    // the same window as the link.
    EditDatabaseLabel->installEventFilter(this);
    EditDatabase->addWidget(EditDatabaseLabel);
    EditDatabaseTextLabel = new QLabel(QStringLiteral("<a href=\"#\">") + QStringLiteral("Edit Database and settings").toHtmlEscaped()
                                           + QStringLiteral("</a>"),
                                       Holder);
    EditDatabaseTextLabel->setObjectName(QStringLiteral("EditDatabaseTextLabel"));
    EditDatabaseTextLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(EditDatabaseTextLabel, &QLabel::linkActivated, this, [this] { EditDatabaseLabelClick(); });
    EditDatabase->addWidget(EditDatabaseTextLabel, 1);
    Layout->addLayout(EditDatabase);
}

void TDriversPage::EditDatabaseLabelClick()
{
    // The main window's Database command; what the window changed shows here once it closes.
    DBMenu(QLatin1Char('B'));
    SetupDatabaseDriverTree();
    DBMenu(QLatin1Char('R'));
}

// Rebuilds the tree from the database, two levels deep: drivers and below them their classes.
// Items are appended in the order given, which SelectedTreeNode depends on. Without a loaded
// database the tree stays empty.
void TDriversPage::SetupDatabaseDriverTree()
{
    DatabasePasteLastFlagButton->setVisible(LivePreferences->OptionsDatabase);
    MeetingDriversDatabaseList->clear();
    SearchDatabaseComboBox->SetDriverData(DriverDatabase);
    if (!DatabaseLoaded)
        return;
    for (const TDatabaseTreeDriver& Driver : BuildDatabaseTree()) {
        // Creating an item with its parent appends it there, so no separate insertion is needed
        // and the tree owns it.
        auto* Top = new QTreeWidgetItem(MeetingDriversDatabaseList, QStringList(Driver.Node.Text));
        Top->setData(0, TreeDriverRole, Driver.Node.Driver);
        Top->setData(0, TreeSubRecordRole, 0);
        for (const TDatabaseTreeNode& Class : Driver.Classes) {
            auto* Child = new QTreeWidgetItem(Top, QStringList(Class.Text));
            Child->setData(0, TreeDriverRole, Class.Driver);
            Child->setData(0, TreeSubRecordRole, Class.SubRecord);
        }
    }
}

// Pasting at the last flag needs room in the race shown, so the button is greyed out while that
// race is full.
void TDriversPage::CheckDatabasePasteButtons()
{
    DatabasePasteLastFlagButton->setEnabled(RaceRowHasEmptySlot(ScreenRaceNumber));
}

void TDriversPage::CollapsedButtonClick()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.CollapsedButtonClick"));
    // One button does both in turn. The shared flag holds what the next click will do and is
    // flipped after the act.
    if (DatabaseTreeExpandNext)
        MeetingDriversDatabaseList->expandAll();
    else
        MeetingDriversDatabaseList->collapseAll();
    DatabaseTreeExpandNext = !DatabaseTreeExpandNext;
}

// Makes the clicked tree node the current database driver. The drag and the double click call it
// as well, so that they work on the node under the pointer and not on one chosen earlier.
void TDriversPage::DriverListBoxClick()
{
    LogText(QStringLiteral("DbDriverListBoxClick"), MeetingDriversDatabaseList->objectName());
    // A finished click removes the waiting timer so that no drag starts late. FTreeDragging tells
    // apart the call made by the drag itself, which deals with its own timer.
    if (FDragTimer && !FTreeDragging)
        FDragTimer->deleteLater();
    const QTreeWidgetItem* Item = MeetingDriversDatabaseList->currentItem();
    if (Item == nullptr)
        return;
    // Puts the node together again from the item's text and its two roles, as
    // SetupDatabaseDriverTree stored them.
    if (SelectDatabaseTreeNode({Item->text(0), Item->data(0, TreeDriverRole).toInt(), Item->data(0, TreeSubRecordRole).toInt()}))
        DbCheckPasteButtons();
}

// Pastes the selected tree node into the race shown. AtLastFlag changes the position from -1 to
// -2; either negative value says that the driver comes from the tree's selection and not from a
// record number.
void TDriversPage::PasteButtonClick(bool AtLastFlag)
{
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0))
        return;
    if (MeetingDriversDatabaseList->currentItem() == nullptr) {
        PopupError(QStringLiteral("No driver has been selected in the database"));
        return;
    }
    // Comes after the checks, so a refused paste leaves the open edit alone, and before the paste,
    // which may write to the entry being edited.
    Commit(true);
    // Like a drop: the paste takes the tree's selected node.
    PasteDriverRecord(AtLastFlag ? -2 : -1, 0, QLatin1Char('b'), false);
    FForm->RefreshMeetingScreen(true);
}

void TDriversPage::MeetingDriversDatabaseListDblClick()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.DriverDatabaseListDblClick"));
    // Tells TreePressed to let one press pass without starting a drag; it clears the mark when it
    // does.
    FTreeDoubleClicked = true;
    DriverListBoxClick();
    int Row = ScreenRaceNumber;
    int Slot = ScreenDriverNumber;
    // Gets the current place and changes it to the one the driver should go to. Row 0 says that no
    // group of the class has room.
    DoubleClickPlace(Row, Slot);
    if (Row == 0) {
        // Every group of the class is full: a new group becomes the race shown.
        FForm->NewGroupButtonClick();
        // Making a group moves the cursor to the new race, so the row is read again; slot 1 is the
        // first place of the still empty group.
        Row = ScreenRaceNumber;
        Slot = 1;
    }
    ScreenRaceNumber = uint16_t(Row);
    ScreenDriverNumber = uint16_t(Slot);
    if (PasteDriverRecord(-1, 0, QLatin1Char('C'), false) < 0)
        PopupError(QStringLiteral("Unable to paste driver to current race"));
}

// Signs are the reverse of the entry drag: race 4 gives -4 and slot 7 gives 7.
// DatabaseDriverDropped and DragMoved read them in this sense.
int TDriversPage::MeetingDriversDatabaseCheckIfDropOk(const QPoint& Pos) const
{
    LogEnter(QStringLiteral("MeetingDriversDatabaseCheckIfDropOk"));
    const TDropPlace Place = DropPlace(Pos);
    if (DropIntoPractice(Place))
        return NoDropRow;
    if (Place.Row != 0)
        return -Place.Row;
    // No car-flag test here: the paste itself takes the first empty flagged slot.
    if (Place.Slot != 0)
        return Place.Slot;
    return NoDropRow;
}

void TDriversPage::DatabaseDriverDropped(int Drop)
{
    if (Drop == 0 || Drop == NoDropRow)
        return;
    // A drop on the race list switches to that race before pasting. A drop on the grid stays in
    // the race shown, and the slot number itself isn't used: the paste finds its own place.
    if (Drop < 0)
        ScreenRaceNumber = uint16_t(-Drop);
    if (PasteDriverRecord(-1, 0, QLatin1Char('b'), false) < 0)
        PopupError(QStringLiteral("Unable to paste driver to current race"));
    FForm->RefreshMeetingScreen(true);
}

void TDriversPage::TreePressed()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.DriverDatabaseListMouseDown"));
    if (FTreeDoubleClicked) {
        FTreeDoubleClicked = false;
        return;
    }
    // Uses a delay that is asked for at each press, where the grid has a fixed one; the rest of
    // the wait is the same.
    StartDragTimer(DragDropDelayMs(), &TDriversPage::TreeDragTimerFired);
}

void TDriversPage::TreeDragTimerFired()
{
    LogEnter(QStringLiteral("SetupMeetingsForm.MeetingDriverListBoxMouseDownContinue"));
    // The fired timer goes, so that the next press starts one of its own.
    if (FDragTimer) {
        FDragTimer->deleteLater();
        FDragTimer = nullptr;
    }
    if (DriverDragState == DragIdle)
        return;
    // The click handler is used to select the node, and the flag keeps it from treating the drag
    // as a finished click. It has to be cleared straight after, or real clicks would no longer
    // stop the timer.
    FTreeDragging = true;
    DriverListBoxClick();
    FTreeDragging = false;
    QTreeWidgetItem* Item = MeetingDriversDatabaseList->currentItem();
    if (Item == nullptr)
        return;
    // The label text needs the driver's position and that of the class, or -1 when the driver's
    // own line is dragged. Both are positions in a freshly built tree list, so its order has to
    // match the one on screen.
    QTreeWidgetItem* Top = Item->parent() != nullptr ? Item->parent() : Item;
    const int ClassIndex = Item->parent() != nullptr ? Top->indexOfChild(Item) : -1;
    ShowDragWindow(DatabaseTreeDragText(BuildDatabaseTree(), MeetingDriversDatabaseList->indexOfTopLevelItem(Top), ClassIndex));
}

void TDriversPage::TreeReleased(const QPoint& Pos)
{
    // Covers the short click as well as a stray release; whatever was begun is dropped by going
    // back to idle.
    if (DriverDragState != DragRunning) {
        DriverDragState = DragIdle;
        return;
    }
    LogEnter(QStringLiteral("SetupMeetingsForm.DriversDatabaseMouseUp"));
    if (FDragWindow)
        FDragWindow->hide();
    MeetingDriversDatabaseList->viewport()->unsetCursor();
    DriverDragState = DragIdle;
    const int Drop = MeetingDriversDatabaseCheckIfDropOk(Pos);
    // As with the grid, the target is worked out first, then the list highlight is put back, and
    // then the driver is pasted.
    SelectScreenRaceInList();
    DatabaseDriverDropped(Drop);
}

// Receives the events of the widgets that handlers can't be connected to directly. Returning true
// stops an event there; otherwise it goes on to the widget, which the tree needs to select and
// scroll as usual.
bool TDriversPage::eventFilter(QObject* Watched, QEvent* Event)
{
    // Repositions the notice and then lets the event continue, because the area or viewport still
    // has to handle its own resize.
    if ((Watched == FDatabaseArea || Watched == FDetailsArea || (FNoticeScroller && Watched == FNoticeScroller->viewport()))
        && (Event->type() == QEvent::Resize || Event->type() == QEvent::Move))
        PlaceDriverDataNotice();
    // The grid would page through its own rows; on this page the keys move between drivers.
    if (Watched == MeetingDriversStringGrid && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_PageDown || Key == Qt::Key_PageUp) {
            if (Key == Qt::Key_PageDown)
                NextDriverToolButtonClick();
            else
                PrevDriverToolButtonClick();
            // The key is used up here; passed on, the grid would scroll a page as well.
            return true;
        }
    }
    if (Watched == EditDatabaseLabel && Event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        EditDatabaseLabelClick();
        return true;
    }
    if (Watched == UnpaidLegendLabel && Event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        OpenPreferencesAt(CarsInARacePage, true);
        return true;
    }
    // Events reach the filter while the page is still being built.
    if (MeetingDriversDatabaseList != nullptr && Watched == MeetingDriversDatabaseList->viewport()) {
        // The cast is valid for mouse events alone. The conditions below test the event type
        // first, and && keeps the lambda from running for other events.
        const auto LeftButton = [Event] { return static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton; };
        if (Event->type() == QEvent::MouseButtonPress && LeftButton())
            TreePressed();
        else if (Event->type() == QEvent::MouseButtonRelease && LeftButton())
            TreeReleased(mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint()));
        else if (Event->type() == QEvent::MouseMove)
            DragMoved(mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint()), true);
    }
    return QWidget::eventFilter(Watched, Event);
}
