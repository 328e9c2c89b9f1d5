/*
 * Draws the transponder test window and passes its input on; it makes no decisions about the test
 * itself. ShowTransponderTestWindow creates the form when there is none, fills it from the session
 * and starts the timer that drives TestTransponderCheck. Each change comes back through
 * RedrawTransponderTestWindow, which copies the whole session into the controls. The window can go
 * in two ways, by CloseTransponderTestWindow or by its title bar, and both clear TransponderForm
 * first so that the other does not handle the form again.
 */
#include "decoder/TransponderTestForm.h"
#include "kit/tvColours.h"

#include "decoder/MissedTransponders.h"
#include "decoder/TransponderTest.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvLinkLabel.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWindowUtilities.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The one test window, whichever test is open. As a QPointer it turns null by itself when the form
// is destroyed, and the next showing then makes a new one.
QPointer<TTransponderForm> TransponderForm;

namespace {

constexpr int TimerIntervalMs = 50;
constexpr int RowHeight = 22;
// Widths of columns 0 to 3. Draw uses the last entry for higher columns, which keeps the index
// inside the array.
constexpr int QuickColumnWidths[] = {0, 100, 100, 120};
constexpr int NormalColumnWidth = 90;
constexpr int MissedListHeight = 110;
const QString ConnectedStyle = ColourStyleSheet(Qt::white, ProgramColour::Connected) + QStringLiteral(" padding: 2px;");
const QString NotConnectedStyle = ColourStyleSheet(Qt::white, ProgramColour::AlertText) + QStringLiteral(" padding: 2px;");

// A link in the kit's colour for the ground it stands on, picked again with every style.
QLabel* LinkLabel(const QString& Caption, const QString& Name, QWidget* Parent)
{
    QLabel* Link = NewLinkLabel(Name, Caption, Parent);
    Link->setCursor(Qt::PointingHandCursor);
    return Link;
}

// Writes every cell, with an empty text where a row or column is absent from Rows, so nothing of
// an earlier, fuller drawing stays behind. There are at least two rows, so the fixed heading row
// has a row under it even for an empty list.
void FillGrid(TtvStringGrid* Grid, const QList<QStringList>& Rows, int Columns)
{
    Grid->SetColCount(Columns);
    Grid->SetRowCount(std::max<int>(2, int(Rows.size())));
    for (int Row = 0; Row < Grid->RowCount(); ++Row)
        for (int Column = 0; Column < Columns; ++Column)
            Grid->SetCells(Column, Row, Rows.value(Row).value(Column));
}

} // namespace

// Builds and connects the controls, but shows no session data and leaves the timer stopped; Draw
// and ShowTransponderTestWindow do that. Name also tells which test the window is for, since the
// constructor gets no session.
TTransponderForm::TTransponderForm(const QString& Name)
{
    setObjectName(Name);
    // The quick test has a place of its own (Draw), not the middle of the screen.
    SetNoCentred(Name == TransponderQuickFormName);
    setWindowTitle(QStringLiteral("Transponder Test"));
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);

    TransponderStringGrid = new TtvStringGrid(Central);
    TransponderStringGrid->setObjectName(QStringLiteral("TransponderStringGrid"));
    TransponderStringGrid->SetColCount(TRANSPONDER_TEST_COLUMNS);
    TransponderStringGrid->SetFixedCols(0);
    TransponderStringGrid->SetFixedRows(1);
    TransponderStringGrid->SetDefaultRowHeight(RowHeight);
    Layout->addWidget(TransponderStringGrid, 1);

    auto* Middle = new QWidget(Central);
    Middle->setObjectName(QStringLiteral("MiddlePanel"));
    auto* MiddleLayout = new QHBoxLayout(Middle);
    AllocateMissingLabel = LinkLabel(QStringLiteral("Allocate"), QStringLiteral("AllocateMissingLabel"), Middle);
    MiddleLayout->addWidget(AllocateMissingLabel);
    auto* Explanation = new QLabel(QStringLiteral("Missed cars:  To attempt to allocate a missed transponder (below) to the "
                                                  "next race click on a driver's name. For a full list, click Allocate above.  "
                                                  "Both will update entries."),
                                   Middle);
    Explanation->setWordWrap(true);
    MiddleLayout->addWidget(Explanation, 1);
    CallUncheckedButton = new QPushButton(QStringLiteral("Call Unchecked"), Middle);
    CallUncheckedButton->setObjectName(QStringLiteral("CallUncheckedButton"));
    SetAllUncheckedButton = new QPushButton(QStringLiteral("All Unchecked"), Middle);
    SetAllUncheckedButton->setObjectName(QStringLiteral("SetAllUncheckedButton"));
    UseAllRacesButton = new QPushButton(UseAllRacesOffCaption, Middle);
    UseAllRacesButton->setObjectName(QStringLiteral("UseAllRacesButton"));
    for (QPushButton* Button : {CallUncheckedButton, SetAllUncheckedButton, UseAllRacesButton})
        MiddleLayout->addWidget(Button);
    Layout->addWidget(Middle);

    auto* Lower = new QWidget(Central);
    auto* LowerLayout = new QHBoxLayout(Lower);
    MissedListBox = new QListWidget(Lower);
    MissedListBox->setObjectName(QStringLiteral("MissedListBox"));
    MissedListBox->setFixedHeight(MissedListHeight);
    MissedListBox->setMaximumWidth(120);
    MissedStringGrid = new TtvStringGrid(Lower);
    MissedStringGrid->setObjectName(QStringLiteral("MissedStringGrid"));
    MissedStringGrid->SetColCount(3);
    MissedStringGrid->SetFixedCols(0);
    MissedStringGrid->SetFixedRows(1);
    MissedStringGrid->SetDefaultRowHeight(RowHeight);
    MissedStringGrid->setFixedHeight(MissedListHeight);
    LowerLayout->addWidget(MissedListBox);
    LowerLayout->addWidget(MissedStringGrid, 1);
    Layout->addWidget(Lower);

    auto* Bottom = new QWidget(Central);
    auto* BottomLayout = new QHBoxLayout(Bottom);
    InfoLabel = new QLabel(QStringLiteral("AMBrc Decoder not found"), Bottom);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    AllCheckedDriversLabel = new QLabel(QStringLiteral("All checked"), Bottom);
    AllCheckedDriversLabel->setObjectName(QStringLiteral("AllCheckedDriversLabel"));
    UncheckedDriversLabel = new QLabel(QStringLiteral("\"Unchecked\" drivers"), Bottom);
    UncheckedDriversLabel->setObjectName(QStringLiteral("UncheckedDriversLabel"));
    ColourLabel = LinkLabel(QStringLiteral("Colours"), QStringLiteral("ColourLabel"), Bottom);
    AMBrcNumsLabel = LinkLabel(QStringLiteral("AMBrc #s"), QStringLiteral("AMBrcNumsLabel"), Bottom);
    SoundsLabel = LinkLabel(QStringLiteral("Sounds"), QStringLiteral("SoundsLabel"), Bottom);
    DecoderStatusPanel = new QLabel(QStringLiteral(" Decoder Status:"), Bottom);
    DecoderStatusPanel->setObjectName(QStringLiteral("DecoderStatusPanel"));
    ClearMissedButton = new QPushButton(QStringLiteral("Clear Missed"), Bottom);
    ClearMissedButton->setObjectName(QStringLiteral("ClearMissedButton"));
    OkButton = new QPushButton(QStringLiteral("Close"), Bottom);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    for (QWidget* Control : std::initializer_list<QWidget*>{InfoLabel, AllCheckedDriversLabel, UncheckedDriversLabel, ColourLabel,
                                                            AMBrcNumsLabel, SoundsLabel, DecoderStatusPanel})
        BottomLayout->addWidget(Control);
    BottomLayout->addStretch(1);
    BottomLayout->addWidget(ClearMissedButton);
    BottomLayout->addWidget(OkButton);
    Layout->addWidget(Bottom);
    setCentralWidget(Central);

    TestTransponderTimer = new QTimer(this);
    TestTransponderTimer->setInterval(TimerIntervalMs);
    // The form is the context object of these connections, so they end with it and no handler runs
    // for a destroyed window.
    connect(TestTransponderTimer, &QTimer::timeout, this, [] { TestTransponderCheck(); });
    connect(OkButton, &QPushButton::clicked, this, [] { TransponderTestOkClick(); });
    connect(ClearMissedButton, &QPushButton::clicked, this, [] {
        ClearMissedClick();
        // Drawn at once because the timer's check may not do it: with no reader running it redraws
        // only when the decoder status changes. The click may also find no test open, hence the
        // test for null.
        if (const TTransponderTestSession* Session = OpenTransponderTest())
            RedrawTransponderTestWindow(*Session);
    });
    connect(AllocateMissingLabel, &QLabel::linkActivated, this, [] { AllocateMissingClick(); });
    connect(CallUncheckedButton, &QPushButton::clicked, this, [] { CallUncheckedDrivers(); });
    connect(SetAllUncheckedButton, &QPushButton::clicked, this, [] { SetAllUncheckedClick(); });
    connect(UseAllRacesButton, &QPushButton::clicked, this, [] { UseAllRacesClick(); });
    connect(ColourLabel, &QLabel::linkActivated, this, [] { OpenTestPreferencesPage(QStringLiteral("Colours")); });
    connect(AMBrcNumsLabel, &QLabel::linkActivated, this, [] { OpenTestPreferencesPage(QStringLiteral("MyLaps")); });
    connect(SoundsLabel, &QLabel::linkActivated, this,
            [] { OpenTestPreferencesPage(QStringLiteral("Start Race, Calling Laps")); });
    // The window's own select handler stays in charge once the grid has had the focus.
    MissedStringGrid->SetUseOwnSelect(true);
    // Filling or resizing the grid in Draw can move the selection as well. FDrawing keeps that
    // from being taken for the operator choosing a driver, and row 0 is the heading.
    MissedStringGrid->OnSelectCell = [this](TtvStringGrid*, int, int Row, bool&) {
        if (!FDrawing && Row >= 1)
            MissedStringGridCellEditor(Row);
    };
}

// Copies the whole session into the controls. It runs after each check that finds a reader
// running, up to twenty times a second, so anything the operator may be using, such as the list's
// scroll position or the window's size, must be left alone when nothing has changed.
void TTransponderForm::Draw(const TTransponderTestSession& Session)
{
    FDrawing = true;
    const bool Quick = Session.Option == QChar(TRANSPONDER_TEST_QUICK);
    setWindowTitle(Session.Caption);
    FillGrid(TransponderStringGrid, Session.Grid, TRANSPONDER_TEST_COLUMNS);
    for (int Column = 0; Column < TRANSPONDER_TEST_COLUMNS; ++Column) {
        // A hidden column stays in the grid with width 0, so column numbers are the same in both
        // tests.
        const int Width = !Session.ColumnShown.value(Column) ? 0
                          : Quick                            ? QuickColumnWidths[std::min(Column, 3)]
                                                             : NormalColumnWidth;
        TransponderStringGrid->SetColWidths(Column, Width);
    }
    // Moves to the newest passing. Zero means that no row was added, as in the quick test, and the
    // upper limit keeps the row inside the grid.
    if (Session.ScrollToRow > 0 && Session.ScrollToRow < TransponderStringGrid->RowCount())
        TransponderStringGrid->SetRow(Session.ScrollToRow);
    InfoLabel->setText(Session.InfoText);
    InfoLabel->setVisible(Session.InfoShown);
    AllCheckedDriversLabel->setVisible(Quick && Session.AllCheckedShown);
    UncheckedDriversLabel->setVisible(Quick && Session.UncheckedShown);
    for (QPushButton* Button : {CallUncheckedButton, SetAllUncheckedButton})
        Button->setVisible(Session.QuickControlsShown);
    UseAllRacesButton->setText(TestUseAllRaces ? UseAllRacesOnCaption : UseAllRacesOffCaption);
    DecoderStatusPanel->setVisible(Session.DecoderStatusShownPanel);
    DecoderStatusPanel->setText(Session.DecoderStatus == TDecoderStatusShown::None ? QStringLiteral(" Decoder Status:")
                                                                                   : Session.DecoderStatusText);
    DecoderStatusPanel->setStyleSheet(Session.DecoderStatus == TDecoderStatusShown::Connected      ? ConnectedStyle
                                      : Session.DecoderStatus == TDecoderStatusShown::NotConnected ? NotConnectedStyle
                                                                                                   : QString());
    // Refills the list only when a text differs, because clearing it would lose the selection and
    // scroll position on each draw. The counts are compared first, so the item for each index is
    // sure to exist in the loop.
    if (MissedListBox->count() != Session.MissedList.size() || [&] {
            for (int i = 0; i < Session.MissedList.size(); ++i)
                if (MissedListBox->item(i)->text() != Session.MissedList[i])
                    return true;
            return false;
        }()) {
        MissedListBox->clear();
        MissedListBox->addItems(Session.MissedList);
        if (MissedListBox->count() > 0)
            MissedListBox->scrollToItem(MissedListBox->item(MissedListBox->count() - 1));
    }
    FillGrid(MissedStringGrid, Session.MissedGrid, 3);
    MissedStringGrid->SetColWidths(0, 90);
    MissedStringGrid->SetColWidths(1, 140);
    MissedStringGrid->SetColWidths(2, 110);
    if (!FSized) {
        // Sized once to its columns and a race's rows; the operator may resize it after that.
        FSized = true;
        // The 40 is added to the column widths: nine normal columns of 90 give 850. The quick
        // test's 100, 100 and 120 give 360, which the minimum below raises to 560.
        int Width = 40;
        for (int Column = 0; Column < TRANSPONDER_TEST_COLUMNS; ++Column)
            Width += TransponderStringGrid->ColWidths(Column);
        const int Rows = Quick ? int(Session.Grid.size()) : 12;
        // The height is the grid rows plus one, both halves of the missed area and 80 for the
        // rest. A quick test with 11 grid rows gets 22 * 12 + 220 + 80 = 564, and the normal test,
        // counted as 12 rows, gets 586. The size is kept because ShowTransponderTestWindow needs
        // it again after the first showing.
        FWantedSize = QSize(std::max(Width, 560), RowHeight * (std::max(Rows, 6) + 1) + 2 * MissedListHeight + 80);
        resize(FWantedSize);
        // The quick test's own place is the screen's top left corner, its frame's corner there;
        // a place the operator left it at is taken over it as it shows.
        if (Quick)
            MoveFrameTo(this, QPoint(1, 1));
    }
    // Cleared only after the last change to the grids, so that selections made by the operator
    // count again.
    FDrawing = false;
}

void TTransponderForm::StopTimer() { TestTransponderTimer->stop(); }

void TTransponderForm::FormClose(TCloseAction& Action)
{
    Action = caFree;
    StopTimer();
    // Closed from its own title bar: the test ends as Close would end it.
    if (TransponderForm == this) {
        // Cleared before the test is ended, so that CloseTransponderTestWindow, called from there,
        // finds no form and leaves this one to caFree. When the form was already given up there,
        // the comparison fails and the test is not ended a second time.
        TransponderForm = nullptr;
        EndTransponderTest();
    }
}

bool TTransponderForm::FormKeyDown(QKeyEvent* Event)
{
    const QString Text = Event->text();
    // Arrow and function keys have no text and are passed over. Any single character goes on, and
    // TransponderTestKeyPress keeps only car keys. The result is false even for a car key.
    if (Text.size() == 1)
        TransponderTestKeyPress(Text[0]);
    return false;
}

// Used both for a new test and to bring the open one forward. An existing form is reused without
// looking at its name, which holds because EndTransponderTest gives up the old window before the
// other test opens. The drawing comes before the showing, so the window appears already filled.
void ShowTransponderTestWindow(const TTransponderTestSession& Session)
{
    const QString Name = Session.Option == QChar(TRANSPONDER_TEST_QUICK) ? TransponderQuickFormName : TransponderTestFormName;
    const bool Made = !TransponderForm;
    if (Made) {
        TransponderForm = new TTransponderForm(Name);
        FinishCreateForm(TransponderForm, false, false);
    }
    TransponderForm->Draw(Session);
    // Opened after a race or on the clock as often as by a command: in front, above the main
    // window, and under a question waiting for its answer.
    ShowInFront(TransponderForm, ApplicationMainForm());
    // The first showing places the window; it keeps the size its columns need.
    if (Made)
        TransponderForm->resize(TransponderForm->WantedSize());
    // Starting a timer that already runs only restarts its 50 ms, so showing an open test again
    // does no harm.
    TransponderForm->TestTransponderTimer->start();
}

void RedrawTransponderTestWindow(const TTransponderTestSession& Session)
{
    // There may be no window yet: building a quick test fills its checklist, and so redraws,
    // before the form is made.
    if (TransponderForm)
        TransponderForm->Draw(Session);
}

// Does nothing when there is no window, as when the title bar's close has already given it up.
void CloseTransponderTestWindow()
{
    TTransponderForm* Form = TransponderForm;
    TransponderForm = nullptr;
    if (!Form)
        return;
    // Stopped at once, as the form lives on for a while and its timer would go on calling the
    // check.
    Form->StopTimer();
    Form->hide();
    // Deleted later, not here, because this often runs inside a handler of the form's own Close
    // button or timer, and deleting the sender during its signal would crash on the way back.
    Form->deleteLater();
}
