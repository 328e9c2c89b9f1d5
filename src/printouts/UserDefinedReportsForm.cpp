/*
 * Runs the dialog in which the operator builds, loads, saves, deletes and prints a column report.
 * One definition is edited at a time: SetupReportInfo puts FEditedReport into the controls and
 * CloseReportInfo reads them back, which has to happen before saving or printing. Four of the
 * source buttons fill both lists through FillLists, and FListsSource remembers for which source
 * that was done. The lists leave mouse presses, moves and releases to eventFilter, which turns
 * them into clicks, sort choices or a drag. FFieldDragState follows the drag: 0 idle, 1 pressed
 * and waiting for the timer, 2 dragging.
 */
#include "printouts/UserDefinedReportsForm.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/UserReports.h"
#include "output/RequestOutput.h"
#include "progression/RaceResultFile.h"
#include "printouts/WhatPrintResultsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int UserDefinedReportsGap = 10;
constexpr int UserDefinedReportsRowHeight = 24;
constexpr int CaptionWidth = 120;
constexpr int UserDefinedReportsEditWidth = 260;
constexpr int ListWidth = 230;
constexpr int UserDefinedReportsListHeight = 260;
constexpr int ButtonWidth = 90;
// How long a field must be held before it is dragged.
constexpr int FieldDragDelayMs = 500;
const QString DragFormError =
    QStringLiteral("Error accessing drag form - please close and re-open the user defined reports screen");

// An item's mark is its enabled flag, so a field that is not printed shows greyed. No separate
// check state is kept.
bool Marked(const QListWidgetItem* Item) { return Item->flags().testFlag(Qt::ItemIsEnabled); }
void SetMarked(QListWidgetItem* Item, bool Selected)
{
    Item->setFlags(Selected ? Item->flags() | Qt::ItemIsEnabled : Item->flags() & ~Qt::ItemIsEnabled);
}
// The number travels with the item, so it survives dragging the item to another row.
int FieldNumber(const QListWidgetItem* Item) { return Item->data(Qt::UserRole).toInt(); }

QLabel* Caption(const QString& Text, QWidget* Parent, int Left, int Top, int Width = CaptionWidth)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setGeometry(Left, Top, Width, UserDefinedReportsRowHeight);
    return Label;
}

QLineEdit* NewEdit(const char* Name, QWidget* Parent, int Left, int Top)
{
    auto* Edit = new QLineEdit(Parent);
    Edit->setObjectName(QString::fromLatin1(Name));
    Edit->setGeometry(Left, Top, UserDefinedReportsEditWidth, UserDefinedReportsRowHeight);
    return Edit;
}
} // namespace

// A window of the dialog's own, so that the dialog's modal showing does not block it, placed by
// the program rather than the window manager, and see-through for the mouse: the window system
// hands every move and the release under it to the list, which holds the mouse while it drags.
TUserDefinedReportsDragForm::TUserDefinedReportsDragForm(QWidget* Owner)
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                         | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("UserDefinedReportsDragForm"));
    // Showing the label must not take the focus from the dialog.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    DragLabel = new QLabel(this);
    DragLabel->setObjectName(QStringLiteral("DragLabel"));
    // One pixel stays free on each side; the later resize to the label's size plus 2 allows for
    // it.
    DragLabel->move(1, 1);
}

// The order matters in places: the event filter goes on once both lists exist, because it compares
// against both, and SetupReportInfo runs after the controls it fills have been made. Top runs down
// the panel as rows are added; ButtonTop does the same for the button column.
TUserDefinedReportsForm::TUserDefinedReportsForm()
    : FEditedReport(std::make_unique<TResizeUserDefinedReports>()), FDragForm(new TUserDefinedReportsDragForm(this))
{
    setObjectName(QStringLiteral("UserDefinedReportsForm"));
    setWindowTitle(QStringLiteral("User Defined Reports"));
    SetIcon(IconQuestion);
    SetText(QStringLiteral("This allows users to set up user defined reports, save them for later use and to print reports "
                           "from them."));
    SetTopOfUserArea();
    // The check boxes take the left side, and the panel starts at their width.
    const int BoxesWidth = RequestOutputAddCheckBoxes(this);

    HolderPanel = new QWidget(this);
    HolderPanel->setObjectName(QStringLiteral("HolderPanel"));
    int Top = 0;
    Caption(QStringLiteral("Report name:"), HolderPanel, 0, Top);
    ReportNameEdit = NewEdit("ReportNameEdit", HolderPanel, CaptionWidth, Top);
    Top += UserDefinedReportsRowHeight + UserDefinedReportsGap / 2;
    Caption(QStringLiteral("Report heading:"), HolderPanel, 0, Top);
    ReportHeadingEdit = NewEdit("ReportHeadingEdit", HolderPanel, CaptionWidth, Top);
    Top += UserDefinedReportsRowHeight + UserDefinedReportsGap;

    auto* SourceBox = new QGroupBox(QStringLiteral("Each line of the report is:"), HolderPanel);
    auto* SourceLayout = new QVBoxLayout(SourceBox);
    // The source buttons share SourceBox as parent, which makes Qt keep just one of them checked.
    const auto Radio = [&](const char* Name, const QString& Text) {
        auto* Button = new QRadioButton(Text, SourceBox);
        Button->setObjectName(QString::fromLatin1(Name));
        SourceLayout->addWidget(Button);
        return Button;
    };
    DriversFromEntriesRadioButton = Radio("DriversFromEntriesRadioButton", QStringLiteral("a driver from current entries"));
    DriversFromDatabaseRadioButton = Radio("DriversFromDatabaseRadioButton", QStringLiteral("a driver from Database"));
    SubRecordsFromDatabaseRadioButton = Radio("SubRecordsFromDatabaseRadioButton", QStringLiteral("a sub-record from Database"));
    DriversFromRaceRadioButton = Radio("DriversFromRaceRadioButton", QStringLiteral("a driver from a race *"));
    EntriesAllRoundsRadioButton =
        Radio("EntriesAllRoundsRadioButton", QStringLiteral("a driver from entries, with race results from all rounds"));
    SourceBox->setGeometry(0, Top, CaptionWidth + UserDefinedReportsEditWidth, SourceBox->sizeHint().height());
    Top += SourceBox->height() + UserDefinedReportsGap;

    Caption(QStringLiteral("Fields to print (click; hold to move):"), HolderPanel, 0, Top, ListWidth);
    Top += UserDefinedReportsRowHeight;
    ReportFieldsCheckListBox = new QListWidget(HolderPanel);
    ReportFieldsCheckListBox->setObjectName(QStringLiteral("ReportFieldsCheckListBox"));
    ReportFieldsCheckListBox->setGeometry(0, Top, ListWidth, UserDefinedReportsListHeight);
    ReportFieldsCheckListBox->setToolTip(
        QStringLiteral("Click a field to print it or not; hold it down, then drag it to where it should print"));
    Caption(QStringLiteral("Sort by:"), HolderPanel, ListWidth + UserDefinedReportsGap, Top - UserDefinedReportsRowHeight);
    SortByFieldCheckListBox = new QListWidget(HolderPanel);
    SortByFieldCheckListBox->setObjectName(QStringLiteral("SortByFieldCheckListBox"));
    SortByFieldCheckListBox->setGeometry(ListWidth + UserDefinedReportsGap, Top, ListWidth, UserDefinedReportsListHeight);
    for (QListWidget* List : {ReportFieldsCheckListBox, SortByFieldCheckListBox}) {
        // The marks are the items' enabled states, so the lists take their clicks themselves.
        List->setSelectionMode(QAbstractItemView::NoSelection);
        // An item view gets its mouse events on the viewport, so a filter on the list itself would
        // miss them.
        List->viewport()->installEventFilter(this);
    }
    Top += UserDefinedReportsListHeight + UserDefinedReportsGap;

    UseSortAsHeadingCheckBox = new QCheckBox(QStringLiteral("Do not print sorted field, use as a heading"), HolderPanel);
    UseSortAsHeadingCheckBox->setObjectName(QStringLiteral("UseSortAsHeadingCheckBox"));
    UseSortAsHeadingCheckBox->setGeometry(ListWidth + UserDefinedReportsGap, Top, ListWidth + ButtonWidth + 2 * UserDefinedReportsGap, UserDefinedReportsRowHeight);
    Caption(QStringLiteral("Text before each line:"), HolderPanel, 0, Top, CaptionWidth + 20);
    PrependEdit = NewEdit("PrependEdit", HolderPanel, 0, Top + UserDefinedReportsRowHeight);
    PrependEdit->resize(ListWidth, UserDefinedReportsRowHeight);
    Top += 2 * UserDefinedReportsRowHeight + UserDefinedReportsGap / 2;
    Caption(QStringLiteral("Text after each line:"), HolderPanel, 0, Top, CaptionWidth + 20);
    AppendEdit = NewEdit("AppendEdit", HolderPanel, 0, Top + UserDefinedReportsRowHeight);
    AppendEdit->resize(ListWidth, UserDefinedReportsRowHeight);
    Caption(QStringLiteral("Automatically run report:"), HolderPanel, ListWidth + UserDefinedReportsGap, Top - UserDefinedReportsRowHeight, ListWidth);
    AutoRunCheckBox = new QCheckBox(QStringLiteral("After each race"), HolderPanel);
    AutoRunCheckBox->setObjectName(QStringLiteral("AutoRunCheckBox"));
    AutoRunCheckBox->setGeometry(ListWidth + UserDefinedReportsGap, Top, ListWidth, UserDefinedReportsRowHeight);
    Top += 2 * UserDefinedReportsRowHeight + UserDefinedReportsGap;

    const int ButtonLeft = 2 * ListWidth + 2 * UserDefinedReportsGap;
    int ButtonTop = 0;
    const auto Button = [&](const char* Name, const QString& Text) {
        auto* Push = new QPushButton(Text, HolderPanel);
        Push->setObjectName(QString::fromLatin1(Name));
        Push->setGeometry(ButtonLeft, ButtonTop, ButtonWidth, OKButton->height());
        ButtonTop += OKButton->height() + UserDefinedReportsGap;
        return Push;
    };
    LoadButton = Button("LoadButton", QStringLiteral("Load"));
    DeleteReportButton = Button("DeleteReportButton", QStringLiteral("Delete"));
    SaveButton = Button("SaveButton", QStringLiteral("Save"));
    PrintButton = Button("PrintButton", QStringLiteral("Print"));
    AllReportsLabel = Caption(QStringLiteral("Select a report to be loaded:"), HolderPanel, ButtonLeft, ButtonTop, 180);
    AllReportsComboBox = new QComboBox(HolderPanel);
    AllReportsComboBox->setObjectName(QStringLiteral("AllReportsComboBox"));
    AllReportsComboBox->setGeometry(ButtonLeft, ButtonTop + UserDefinedReportsRowHeight, 180, UserDefinedReportsRowHeight);
    // A click on Load or Delete shows the box, and the choice made in it hides it again.
    AllReportsLabel->hide();
    AllReportsComboBox->hide();
    HolderPanel->setGeometry(BoxesWidth, TopOfUserArea, ButtonLeft + 180, std::max(Top, ButtonTop + 3 * UserDefinedReportsRowHeight));

    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
    connect(DeleteReportButton, &QPushButton::clicked, this, [this] { DeleteReportButtonClick(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    // The activated signal comes only from the operator's choice, so refilling the box in
    // SetupAllReportsList does not load or delete anything.
    connect(AllReportsComboBox, &QComboBox::activated, this, [this](int Item) { AllReportsComboBoxClick(Item); });
    // The all-rounds source keeps the lists as they are.
    for (QRadioButton* Source : {DriversFromEntriesRadioButton, DriversFromDatabaseRadioButton,
                                 SubRecordsFromDatabaseRadioButton, DriversFromRaceRadioButton})
        connect(Source, &QRadioButton::clicked, this, [this] { DriversFromEntriesRadioButtonClick(); });

    SetupReportInfo();
    OKButton->hide();
    CancelButton->setText(QStringLiteral("Close"));
    CancelButton->resize(ButtonWidth, OKButton->height());
    CancelButton->show();
    SetClientWidth(HolderPanel->x() + ButtonLeft + 180 + UserDefinedReportsGap);
    PositionButtonsAndSize();
}

TUserDefinedReportsForm::~TUserDefinedReportsForm()
{
    delete FDragForm.data();
    delete FFieldDragTimer;
}

QChar TUserDefinedReportsForm::CheckedSource() const
{
    // Only one button can be checked, so the order of the tests does not matter; entries are the
    // answer when none of the other four is.
    if (DriversFromDatabaseRadioButton->isChecked())
        return QChar(REPORT_SOURCE_DATABASE);
    if (SubRecordsFromDatabaseRadioButton->isChecked())
        return QChar(REPORT_SOURCE_SUB_RECORD);
    if (DriversFromRaceRadioButton->isChecked())
        return QChar(REPORT_SOURCE_RACE);
    if (EntriesAllRoundsRadioButton->isChecked())
        return QChar(REPORT_SOURCE_ENTRIES_RESULTS);
    return QChar(REPORT_SOURCE_ENTRIES);
}

void TUserDefinedReportsForm::CheckSource(QChar Source)
{
    // An unknown or blank source code falls back to the entries.
    QRadioButton* Button = DriversFromEntriesRadioButton;
    switch (Source.unicode()) {
    case REPORT_SOURCE_DATABASE: Button = DriversFromDatabaseRadioButton; break;
    case REPORT_SOURCE_SUB_RECORD: Button = SubRecordsFromDatabaseRadioButton; break;
    case REPORT_SOURCE_RACE: Button = DriversFromRaceRadioButton; break;
    case REPORT_SOURCE_ENTRIES_RESULTS: Button = EntriesAllRoundsRadioButton; break;
    default: break;
    }
    // setChecked does not emit clicked, so the lists have to be built by the call below. Skipping
    // it when they already serve this source keeps the dragged order and, for a race, avoids
    // asking for the race again.
    Button->setChecked(true);
    // A button checked anew builds its lists; the all-rounds one has none of its own.
    if (Button != EntriesAllRoundsRadioButton && FListsSource != CheckedSource())
        DriversFromEntriesRadioButtonClick();
}

void TUserDefinedReportsForm::SetupAllReportsList()
{
    const TResizeUserDefinedReports& Saved = LivePreferences->UserDefinedReports;
    AllReportsComboBox->clear();
    // Item i of the box is report i + 1, which AllReportsComboBoxClick relies on.
    for (int Report = 1; Report <= Saved.ReportCount(); ++Report)
        AllReportsComboBox->addItem(Saved.Name.GetValue(Report));
    AllReportsComboBox->setCurrentIndex(-1);
    AllReportsComboBox->setPlaceholderText(QStringLiteral("(please"));
}

void TUserDefinedReportsForm::SetupReportInfo()
{
    const TResizeUserDefinedReports& R = *FEditedReport;
    ReportNameEdit->setText(R.Name.GetValue(1));
    ReportHeadingEdit->setText(R.ReportHeading.GetValue(1));
    PrependEdit->setText(R.Prepend.GetValue(1));
    AppendEdit->setText(R.Append.GetValue(1));
    UseSortAsHeadingCheckBox->setChecked(R.UseSortAsHeading.GetValue(1));
    // Any character but a blank counts as on; CloseReportInfo writes it back as 'Y'.
    AutoRunCheckBox->setChecked(R.AutoRun.GetValue(1) != QLatin1Char(' '));
    // Has to come before the marks: it may rebuild the lists, and new field items start unmarked.
    CheckSource(R.DataSource.GetValue(1));
    QList<TReportFieldItem> Items = FieldItems();
    ApplyReportFieldMarks(Items, R, 1);
    // FieldItems lists the rows top to bottom, so Items[i] still belongs to row i even after
    // fields were dragged.
    for (int i = 0; i < Items.size(); ++i)
        SetMarked(ReportFieldsCheckListBox->item(i), Items[i].Selected);
    const int Sort = R.SortField.GetValue(1);
    // A stored sort field outside the list leaves the sort choice as it is.
    if (Sort >= 0 && Sort < SortByFieldCheckListBox->count())
        SortByFieldCheckListBoxClick(Sort);
    ReportFieldsCheckListBox->viewport()->update();
    SortByFieldCheckListBox->viewport()->update();
    SetupAllReportsList();
}

void TUserDefinedReportsForm::CloseReportInfo()
{
    TResizeUserDefinedReports& R = *FEditedReport;
    R.Name.SetValue(1, ReportNameEdit->text());
    R.ReportHeading.SetValue(1, ReportHeadingEdit->text());
    R.Prepend.SetValue(1, PrependEdit->text());
    R.Append.SetValue(1, AppendEdit->text());
    R.UseSortAsHeading.SetValue(1, UseSortAsHeadingCheckBox->isChecked());
    R.AutoRun.SetValue(1, AutoRunCheckBox->isChecked() ? QLatin1Char('Y') : QLatin1Char(' '));
    R.DataSource.SetValue(1, CheckedSource());
    // The marks go in by field number; the order of the rows is not kept in the definition.
    StoreReportFieldMarks(FieldItems(), R, 1);
    // The sort list is in standard order behind (none) and cannot be dragged, so its row is the
    // field number: row 3 is field 3.
    R.SortField.SetValue(1, SortItem());
}

QList<TReportFieldItem> TUserDefinedReportsForm::FieldItems() const
{
    QList<TReportFieldItem> Items;
    for (int i = 0; i < ReportFieldsCheckListBox->count(); ++i) {
        const QListWidgetItem* Item = ReportFieldsCheckListBox->item(i);
        Items.append({FieldNumber(Item), Marked(Item)});
    }
    return Items;
}

int TUserDefinedReportsForm::SortItem() const
{
    for (int i = 0; i < SortByFieldCheckListBox->count(); ++i)
        if (Marked(SortByFieldCheckListBox->item(i)))
            return i;
    // No mark at all counts the same as (none).
    return 0;
}

void TUserDefinedReportsForm::AddFieldItem(int Position, const QString& Caption, int Number, bool Selected)
{
    auto* Item = new QListWidgetItem(Caption);
    Item->setData(Qt::UserRole, Number);
    ReportFieldsCheckListBox->insertItem(Position, Item);
    SetMarked(Item, Selected);
}

void TUserDefinedReportsForm::FillLists(QChar Source)
{
    ReportFieldsCheckListBox->clear();
    SortByFieldCheckListBox->clear();
    if (Source == QChar(REPORT_SOURCE_RACE)) {
        // A result below 1 names no race, and FReportRace then keeps the one it had.
        const int Number = PrintRaceResults(true);
        if (Number >= 1) {
            // A race that cannot be read whole still gives its header, which is all this report prints.
            std::unique_ptr<TResizeRunRace> Race;
            LoadRaceResult(Race, RaceResultFileName(SaveDirectory, uint16_t(Number)), false, false);
            FReportRace = std::move(Race);
        }
    }
    const QList<TReportField> Fields = UserReportFields(Source);
    for (const TReportField& Field : Fields)
        AddFieldItem(ReportFieldsCheckListBox->count(), Field.Caption, Field.Number, false);
    // A new item is enabled by default, which is this list's mark, so a fresh list sorts by
    // nothing until a field is picked.
    auto* None = new QListWidgetItem(SortNoneCaption);
    SortByFieldCheckListBox->addItem(None);
    for (const TReportField& Field : Fields) {
        auto* Item = new QListWidgetItem(Field.Caption);
        Item->setData(Qt::UserRole, Field.Number);
        SortByFieldCheckListBox->addItem(Item);
        SetMarked(Item, false);
    }
    FListsSource = Source;
}

// Serves the four sources with lists of their own. A click on the source already in use rebuilds
// the lists too, so a race can be chosen anew.
void TUserDefinedReportsForm::DriversFromEntriesRadioButtonClick() { FillLists(CheckedSource()); }

void TUserDefinedReportsForm::LoadButtonClick()
{
    // Only sets what the next choice in the box will do; the work is done in
    // AllReportsComboBoxClick.
    FDeleting = false;
    AllReportsLabel->setText(QStringLiteral("Select a report to be loaded:"));
    AllReportsLabel->show();
    AllReportsComboBox->show();
}

void TUserDefinedReportsForm::DeleteReportButtonClick()
{
    FDeleting = true;
    AllReportsLabel->setText(QStringLiteral("Select a report to be deleted:"));
    AllReportsLabel->show();
    AllReportsComboBox->show();
}

void TUserDefinedReportsForm::AllReportsComboBoxClick(int Item)
{
    // Box items count from 0, saved reports from 1: the first item is report 1.
    const int Saved = Item + 1;
    if (Saved < 1 || Saved > LivePreferences->UserDefinedReports.ReportCount())
        return;
    if (FDeleting) {
        if (DeleteReportDefinition(Saved))
            LogText(QStringLiteral("UserDefinedReports"), QStringLiteral("report deleted"));
        // Refilled also when the operator declined, which clears his choice from the box.
        SetupAllReportsList();
    } else {
        LoadReportDefinition(Saved, *FEditedReport);
        SetupReportInfo();
    }
    FDeleting = false;
    AllReportsLabel->hide();
    AllReportsComboBox->hide();
}

void TUserDefinedReportsForm::SaveButtonClick()
{
    // The edited definition lags behind the controls until this call.
    CloseReportInfo();
    SaveReportDefinition(*FEditedReport);
    // A new name adds a report, so the box has to be filled again.
    SetupAllReportsList();
}

void TUserDefinedReportsForm::PrintButtonClick()
{
    // Updates the edited definition only; the saved reports stay as they are.
    CloseReportInfo();
    const TResizeUserDefinedReports& R = *FEditedReport;
    TUserReportPrint Report;
    Report.Source = R.DataSource.GetValue(1);
    Report.Heading = R.ReportHeading.GetValue(1);
    Report.Prepend = R.Prepend.GetValue(1);
    Report.Append = R.Append.GetValue(1);
    // Taken from the list rather than from R, because the definition has the marks but not the
    // dragged order in which the columns should print.
    Report.Fields = FieldItems();
    Report.SortField = R.SortField.GetValue(1);
    // Passed whatever the source is; PrintUserDefinedReport uses it only for source 'R'.
    // FReportRace keeps ownership.
    Report.Race = FReportRace.get();
    // The ticked letters serve this print only.
    Report.Destinations = RequestOutputGetResult(this, LivePreferences->PrinterDestinationAll);
    PrintUserDefinedReport(Report);
}

void TUserDefinedReportsForm::ReportFieldsCheckListBoxClick(int Item)
{
    QListWidgetItem* Field = ReportFieldsCheckListBox->item(Item);
    // A drag in progress must not also switch a mark. ReportFieldsCheckListBoxMouseUp sets the
    // state back before it calls here, so a plain click gets through.
    if (!Field || FFieldDragState == 2)
        return;
    SetMarked(Field, !Marked(Field));
    ReportFieldsCheckListBox->viewport()->update();
}

void TUserDefinedReportsForm::SortByFieldCheckListBoxClick(int Item)
{
    if (Item < 0 || Item >= SortByFieldCheckListBox->count())
        return;
    // Marks one item and clears the rest, so exactly one sort choice stands.
    for (int i = 0; i < SortByFieldCheckListBox->count(); ++i)
        SetMarked(SortByFieldCheckListBox->item(i), i == Item);
    SortByFieldCheckListBox->setCurrentRow(-1, QItemSelectionModel::Clear);
    SortByFieldCheckListBox->viewport()->update();
}

// A press only notes the row and starts the wait. What it means is settled later: a release within
// the 500 ms is a click, and the timer running out starts a drag.
void TUserDefinedReportsForm::ReportFieldsCheckListBoxMouseDown(const QPoint& Position)
{
    QListWidgetItem* Item = ReportFieldsCheckListBox->itemAt(Position);
    if (!Item)
        return;
    FFieldDragState = 1;
    FFieldDragIndex = ReportFieldsCheckListBox->row(Item);
    // A second press before the first timer ended replaces it, so one timer at most can start a
    // drag.
    delete FFieldDragTimer;
    FFieldDragTimer = new QTimer(this);
    FFieldDragTimer->setSingleShot(true);
    FFieldDragTimer->setInterval(FieldDragDelayMs);
    connect(FFieldDragTimer, &QTimer::timeout, this, [this] { ReportFieldsCheckListBoxMouseDownContinue(); });
    FFieldDragTimer->start();
}

void TUserDefinedReportsForm::ReportFieldsCheckListBoxMouseDownContinue()
{
    if (FFieldDragTimer) {
        FFieldDragTimer->stop();
        // This runs inside the timer's own signal, so the timer may only be deleted after control
        // returns to the event loop.
        FFieldDragTimer->deleteLater();
        FFieldDragTimer = nullptr;
    }
    // Looked up again by row, as the list may have changed while the timer ran.
    const QListWidgetItem* Item = ReportFieldsCheckListBox->item(FFieldDragIndex);
    if (FFieldDragState == 0 || !Item)
        return;
    if (!FDragForm) {
        PopupError(DragFormError);
        // State 0 makes the coming release do nothing, neither a click nor a drop.
        FFieldDragState = 0;
        return;
    }
    FDragForm->DragLabel->setText(Item->text());
    FDragForm->DragLabel->adjustSize();
    FDragForm->resize(FDragForm->DragLabel->width() + 2, FDragForm->DragLabel->height() + 2);
    const QPoint Cursor = QCursor::pos();
    // The window's lower left corner goes to the pointer; ReportFieldsCheckListBoxMouseMove keeps
    // it there.
    FDragForm->move(Cursor.x(), Cursor.y() - FDragForm->height());
    FDragForm->show();
    FDragForm->raise();
    // The list keeps the mouse until the release, wherever the pointer goes, and sees the moves
    // without the button too, should the release ever not come.
    ReportFieldsCheckListBox->viewport()->setMouseTracking(true);
    ReportFieldsCheckListBox->viewport()->grabMouse(Qt::DragMoveCursor);
    // Set last: from here on moves shift the label, and the release is a drop.
    FFieldDragState = 2;
}

// May also be called when no drag began; its steps then change nothing but the state. The field
// stays in the list during a drag, so ending here without a drop leaves the order as it was.
void TUserDefinedReportsForm::EndFieldDrag()
{
    if (FDragForm)
        FDragForm->hide();
    QWidget* Viewport = ReportFieldsCheckListBox->viewport();
    // Released only when the viewport holds the mouse, so a grab by another widget is left alone.
    if (QWidget::mouseGrabber() == Viewport)
        Viewport->releaseMouse();
    Viewport->setMouseTracking(false);
    FFieldDragState = 0;
}

void TUserDefinedReportsForm::ReportFieldsCheckListBoxMouseMove(const QPoint& Global)
{
    if (FFieldDragState == 2 && FDragForm)
        FDragForm->move(Global.x(), Global.y() - FDragForm->height());
}

void TUserDefinedReportsForm::ReportFieldsCheckListBoxMouseUp(const QPoint& Position)
{
    // Stopping the timer keeps a drag from starting after the release.
    if (FFieldDragTimer) {
        FFieldDragTimer->stop();
        FFieldDragTimer->deleteLater();
        FFieldDragTimer = nullptr;
    }
    // Kept first, because EndFieldDrag sets the state back to 0.
    const int State = FFieldDragState;
    EndFieldDrag();
    if (State == 1) {
        ReportFieldsCheckListBoxClick(FFieldDragIndex);
        return;
    }
    if (State != 2)
        return;
    QListWidget* List = ReportFieldsCheckListBox;
    QListWidgetItem* Target = List->itemAt(Position);
    // Read before the item is taken out, while the row numbers still hold.
    const int TargetRow = Target ? List->row(Target) : -1;
    QListWidgetItem* Taken = List->takeItem(FFieldDragIndex);
    if (Taken) {
        // Dropped outside the items, the field goes back to its place.
        int Row = FFieldDragIndex;
        // Taking the field out moves the rows behind it up by one. In A B C D, dropping A on C
        // gives row 2 - 1 = 1 and B A C D; dropping D on B gives row 1 and A D B C. Either way the
        // field lands in front of the target.
        if (TargetRow >= 0)
            Row = TargetRow > FFieldDragIndex ? TargetRow - 1 : TargetRow;
        // takeItem left the item in this code's hands; inserting it makes the list its owner
        // again.
        List->insertItem(Row, Taken);
    }
}

bool TUserDefinedReportsForm::eventFilter(QObject* Watched, QEvent* Event)
{
    const bool Fields = Watched == ReportFieldsCheckListBox->viewport();
    const bool Sort = Watched == SortByFieldCheckListBox->viewport();
    if (!Fields && !Sort)
        return TCustomDialogForm::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it is handled as one; two quick
    // clicks switch a mark twice.
    case QEvent::MouseButtonDblClick: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        // A new press during a drag gives the drag up, whichever button it was.
        if (Fields && FFieldDragState == 2)
            EndFieldDrag();
        // Other buttons are swallowed, so the list does not act on them either.
        if (Mouse->button() != Qt::LeftButton)
            return true;
        if (Fields)
            ReportFieldsCheckListBoxMouseDown(Mouse->position().toPoint());
        else if (QListWidgetItem* Item = SortByFieldCheckListBox->itemAt(Mouse->position().toPoint()))
            SortByFieldCheckListBoxClick(SortByFieldCheckListBox->row(Item));
        return true;
    }
    case QEvent::MouseMove: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        // A drag whose release never came (the window system took the mouse away) ends where
        // it stands, the field in its place.
        if (Fields && FFieldDragState == 2 && !Mouse->buttons().testFlag(Qt::LeftButton))
            EndFieldDrag();
        // Global coordinates, since the drag window is a window of its own and not part of the
        // list.
        if (Fields)
            ReportFieldsCheckListBoxMouseMove(Mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Only a left release can finish a press, as only a left press starts one.
        if (Fields && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
            ReportFieldsCheckListBoxMouseUp(static_cast<QMouseEvent*>(Event)->position().toPoint());
        return true;
    default: return TCustomDialogForm::eventFilter(Watched, Event);
    }
}

void StartUserDefinedReports()
{
    LogEnter(QStringLiteral("StartUserDefinedReports"));
    const auto Form = std::make_unique<TUserDefinedReportsForm>();
    // The unique_ptr owns the form; if closing freed it too, it would be deleted twice.
    Form->SetFreeOnClose(false);
    Form->ShowModal();
    LogExit(QStringLiteral("StartUserDefinedReports"));
}
