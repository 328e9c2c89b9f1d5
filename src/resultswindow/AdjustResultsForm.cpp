/*
 * Lets the operator pick one stored race result or one driver and hands that pick to the functions
 * that open, delete, search, adjust or send it. AdjustRaceResults creates the window, publishes it
 * in OpenForm, waits until it is closed and deletes it. The constructor reads the two item lists,
 * BuildControls copies their texts into list widgets in the same order, and from then on a widget
 * row is the index into FRaces or FDrivers. RaceChosen and DriverChosen keep the two choices
 * exclusive and switch the buttons to match. A driver search reports back through FSearchControls,
 * which locks the lists until the search is cancelled.
 */
#include "resultswindow/AdjustResultsForm.h"

#include "kit/tvFormScreen.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "resultswindow/DriverResultSearch.h"
#include "results/AdjustResultsSearch.h"
#include "results/ResultsWindowOpener.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int AdjustResultsMargin = 10;
constexpr int AdjustResultsFormDialogWidth = 660;
constexpr int LabelHeight = 18;
constexpr int AdjustResultsListHeight = 260;
constexpr int ButtonHeight = 25;
// The results display opens on its usual page.
constexpr int DefaultSortMode = 0;

// Turns null by itself when the form is destroyed, so OpenAdjustResultsWindow cannot hand out a
// dangling pointer.
QPointer<TWhatAdjustResultsForm> OpenForm;

QPushButton* AdjustResultsMakeButton(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(Name);
    // An auto-default button in a dialog can be pressed by Enter; with it off, Enter does not set
    // off a command such as a delete by accident.
    Button->setAutoDefault(false);
    return Button;
}

QListWidget* AdjustResultsMakeList(QWidget* Parent, const QString& Name, const QStringList& Texts)
{
    auto* List = new QListWidget(Parent);
    List->setObjectName(Name);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    // The lists read in the main window's font, as the operator has set it.
    if (const TtvFormScreen* Main = ApplicationMainForm())
        List->setFont(Main->font());
    List->addItems(Texts);
    return List;
}

// The row of List's selected entry; -1 when none is.
int SelectedRow(const QListWidget* List)
{
    // Asks for the selection rather than the current row, because a list can have a current row
    // while nothing is selected.
    const QList<QListWidgetItem*> Selected = List->selectedItems();
    return Selected.isEmpty() ? -1 : List->row(Selected.first());
}

void ClearChoice(QListWidget* List)
{
    // Blocks the signals of the list widget alone; its selection model still tells the view to
    // redraw. Without it each clearing would call the chosen-handler of the list being cleared,
    // which would find no entry and return.
    const QSignalBlocker Quiet(List);
    List->clearSelection();
    // Clearing the selection leaves the current item in place, so that is dropped separately.
    List->setCurrentRow(-1);
}

}  // namespace

TWhatAdjustResultsForm::TWhatAdjustResultsForm(const QString& Folder, const QString& Mode, QObject* AOwner)
    : TCustomDialogForm(AOwner), ResultsDirectory(Folder)
{
    setObjectName(QStringLiteral("WhatAdjustResultsForm"));
    setWindowTitle(QStringLiteral("Adjust Race Results"));
    SetIcon(IconQuestion);
    SetClientWidth(AdjustResultsFormDialogWidth);
    // Blanks and case do not matter, so " s " also gives the send-only window; any other text
    // gives the full one.
    const bool SendOnly = Mode.trimmed().compare(AdjustModeSendToSlave, Qt::CaseInsensitive) == 0;
    SetText(SendOnly ? QStringLiteral("Choose the race results to send to the Slave computer.")
                     : QStringLiteral("Choose race results to correct or delete, or a driver whose results to find or "
                                      "whose best result to adjust."));
    SetTopOfUserArea();
    // Both item lists must be filled before BuildControls, which copies their texts into the
    // widgets. In send-only mode FDrivers stays empty and so does its hidden list.
    FRaces = AdjustRaceItems(Folder);
    if (!SendOnly)
        FDrivers = AdjustDriverItems();
    BuildControls(SendOnly);
    // The function captures this, so it must not outlive the form; FSearchControls is a member and
    // goes with it.
    FSearchControls.emplace(DriverSearchControlsShower, [this] { ShowDriverSearchControls(); });
}

TWhatAdjustResultsForm::~TWhatAdjustResultsForm() = default;

void TWhatAdjustResultsForm::BuildControls(bool SendOnly)
{
    // Two equal columns with a margin left, between and right. At a client width of 660 that is
    // (660 - 30) / 2 = 315 each, the drivers start at 335, and half a column is (315 - 10) / 2 =
    // 152, the odd pixel being lost. The send-only race list takes both columns, 640.
    const int Column = (ClientWidth() - 3 * AdjustResultsMargin) / 2;
    const int RaceWidth = SendOnly ? ClientWidth() - 2 * AdjustResultsMargin : Column;
    const int DriverLeft = 2 * AdjustResultsMargin + Column;
    const int HalfButton = (Column - AdjustResultsMargin) / 2;
    int Top = TopOfUserArea + AdjustResultsMargin;

    QStringList RaceTexts;
    for (const TAdjustRaceItem& Race : std::as_const(FRaces))
        RaceTexts << Race.Text;
    QStringList DriverTexts;
    for (const TAdjustDriverItem& Driver : std::as_const(FDrivers))
        DriverTexts << Driver.Text;

    RaceLabel = NewPlainLabel(QStringLiteral("Race results:"), this);
    RaceLabel->setObjectName(QStringLiteral("RaceLabel"));
    RaceLabel->setGeometry(AdjustResultsMargin, Top, RaceWidth, LabelHeight);
    DriverLabel = NewPlainLabel(QStringLiteral("Drivers:"), this);
    DriverLabel->setObjectName(QStringLiteral("DriverLabel"));
    DriverLabel->setGeometry(DriverLeft, Top, Column, LabelHeight);
    Top += LabelHeight;

    ListBoxRace = AdjustResultsMakeList(this, QStringLiteral("ListBoxRace"), RaceTexts);
    ListBoxRace->setGeometry(AdjustResultsMargin, Top, RaceWidth, AdjustResultsListHeight);
    ListBoxDriver = AdjustResultsMakeList(this, QStringLiteral("ListBoxDriver"), DriverTexts);
    ListBoxDriver->setGeometry(DriverLeft, Top, Column, AdjustResultsListHeight);
    Top += AdjustResultsListHeight + AdjustResultsMargin;

    RaceResultsButton = AdjustResultsMakeButton(this, QStringLiteral("RaceResultsButton"), QStringLiteral("Race Results"));
    RaceResultsButton->setGeometry(AdjustResultsMargin, Top, HalfButton, ButtonHeight);
    DeleteRaceResultsButton = AdjustResultsMakeButton(this, QStringLiteral("DeleteRaceResultsButton"), QStringLiteral("Delete Race Results"));
    DeleteRaceResultsButton->setGeometry(2 * AdjustResultsMargin + HalfButton, Top, HalfButton, ButtonHeight);
    FindDriverResultsButton =
        AdjustResultsMakeButton(this, QStringLiteral("FindDriverResultsButton"), QStringLiteral("Find &Driver Results..."));
    FindDriverResultsButton->setGeometry(DriverLeft, Top, Column, ButtonHeight);
    // Shares its place with RaceResultsButton, which works because the mode hides one of the two
    // below.
    SendToSlaveButton = AdjustResultsMakeButton(this, QStringLiteral("SendToSlaveButton"), QStringLiteral("Send to Slave"));
    SendToSlaveButton->setGeometry(AdjustResultsMargin, Top, HalfButton, ButtonHeight);
    Top += ButtonHeight + AdjustResultsMargin;

    LapOffBestButton = AdjustResultsMakeButton(this, QStringLiteral("LapOffBestButton"), QStringLiteral("Lap &off from Best Result"));
    LapOffBestButton->setGeometry(DriverLeft, Top, HalfButton, ButtonHeight);
    ZeroBestButton = AdjustResultsMakeButton(this, QStringLiteral("ZeroBestButton"), QStringLiteral("&Zero Best Result..."));
    ZeroBestButton->setGeometry(DriverLeft + HalfButton + AdjustResultsMargin, Top, HalfButton, ButtonHeight);
    Top += ButtonHeight + AdjustResultsMargin;

    ContinueSearchingButton = AdjustResultsMakeButton(this, QStringLiteral("ContinueSearchingButton"), QStringLiteral("Continue &Searching"));
    ContinueSearchingButton->setGeometry(DriverLeft, Top, HalfButton, ButtonHeight);
    CancelSearchingButton = AdjustResultsMakeButton(this, QStringLiteral("CancelSearchingButton"), QStringLiteral("&Cancel Searching"));
    CancelSearchingButton->setGeometry(DriverLeft + HalfButton + AdjustResultsMargin, Top, HalfButton, ButtonHeight);

    // Nothing is chosen yet; RaceChosen and DriverChosen enable the group that belongs to their
    // list. SendToSlaveButton stays enabled and does nothing without a chosen race.
    for (QPushButton* Button :
         {RaceResultsButton, DeleteRaceResultsButton, FindDriverResultsButton, LapOffBestButton, ZeroBestButton})
        Button->setEnabled(false);
    if (SendOnly) {
        for (QWidget* Control : std::initializer_list<QWidget*>{DriverLabel, ListBoxDriver, RaceResultsButton,
                                                                DeleteRaceResultsButton, FindDriverResultsButton,
                                                                LapOffBestButton, ZeroBestButton})
            Control->hide();
    } else {
        SendToSlaveButton->hide();
    }

    // A mouse click on a new entry reaches the handler twice, by this signal and by itemClicked.
    // The chosen-handlers must therefore stay harmless when repeated.
    connect(ListBoxRace, &QListWidget::itemSelectionChanged, this, [this] { RaceChosen(); });
    connect(ListBoxDriver, &QListWidget::itemSelectionChanged, this, [this] { DriverChosen(); });
    // A click on the entry already chosen chooses it again (after a refused delete, say).
    connect(ListBoxRace, &QListWidget::itemClicked, this, [this] { RaceChosen(); });
    connect(ListBoxDriver, &QListWidget::itemClicked, this, [this] { DriverChosen(); });
    connect(ListBoxRace, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* Item) { DoubleClickRace(ListBoxRace->row(Item)); });
    connect(RaceResultsButton, &QPushButton::clicked, this, [this] { RaceResultsClick(); });
    connect(DeleteRaceResultsButton, &QPushButton::clicked, this, [this] { DeleteRaceResultsClick(); });
    connect(FindDriverResultsButton, &QPushButton::clicked, this, [this] { FindDriverResultsClick(); });
    connect(ContinueSearchingButton, &QPushButton::clicked, this, [this] { ContinueSearchingClick(); });
    connect(CancelSearchingButton, &QPushButton::clicked, this, [this] { CancelSearchingClick(); });
    connect(LapOffBestButton, &QPushButton::clicked, this, [this] { LapOffBestClick(); });
    connect(ZeroBestButton, &QPushButton::clicked, this, [this] { ZeroBestClick(); });
    connect(SendToSlaveButton, &QPushButton::clicked, this, [this] { SendToSlaveClick(); });

    // The dialog's own Cancel is "&Close" (result Cancel); there is nothing to confirm.
    OKButton->hide();
    CancelButton->setObjectName(QStringLiteral("CloseButton"));
    CancelButton->setText(QStringLiteral("&Close"));
    CancelButton->show();
    // The room of the searching buttons is kept (outside mode "S"), so that "&Close" stays clear of
    // them when they show.
    if (SendOnly) {
        ContinueSearchingButton->hide();
        CancelSearchingButton->hide();
    }
    PositionButtonsAndSize();
    // Hidden after the layout has counted them; ShowDriverSearchControls brings them up at the
    // first hit.
    ContinueSearchingButton->hide();
    CancelSearchingButton->hide();
}

QStringList TWhatAdjustResultsForm::RaceTexts() const
{
    // Read back from the widget, so a row removed by a delete is missing here too.
    QStringList Texts;
    for (int Row = 0; Row < ListBoxRace->count(); ++Row)
        Texts << ListBoxRace->item(Row)->text();
    return Texts;
}

QStringList TWhatAdjustResultsForm::DriverTexts() const
{
    QStringList Texts;
    for (int Row = 0; Row < ListBoxDriver->count(); ++Row)
        Texts << ListBoxDriver->item(Row)->text();
    return Texts;
}

void TWhatAdjustResultsForm::ChooseRace(int Index)
{
    // A disabled list takes no mouse clicks, so a choice made by code during a driver search is
    // turned away as well.
    if (!ListBoxRace->isEnabled())
        return;
    ListBoxRace->setCurrentRow(Index);
    // Called directly because setCurrentRow signals nothing when the row is already selected, and
    // the buttons may need enabling again.
    RaceChosen();
}

void TWhatAdjustResultsForm::ChooseDriver(int Index)
{
    if (!ListBoxDriver->isEnabled())
        return;
    ListBoxDriver->setCurrentRow(Index);
    DriverChosen();
}

void TWhatAdjustResultsForm::DoubleClickRace(int Index)
{
    ChooseRace(Index);
    // The button's state decides: if ChooseRace was turned away while a driver is chosen, the
    // button is still disabled and nothing opens.
    if (RaceResultsButton->isEnabled())
        RaceResultsClick();
}

// The result points into FRaces, so it holds good until an entry is removed from that list. The
// upper bound guards the index should widget and list differ in length.
const TAdjustRaceItem* TWhatAdjustResultsForm::ChosenRace() const
{
    const int Row = SelectedRow(ListBoxRace);
    return Row < 0 || Row >= FRaces.size() ? nullptr : &FRaces[Row];
}

const TAdjustDriverItem* TWhatAdjustResultsForm::ChosenDriver() const
{
    const int Row = SelectedRow(ListBoxDriver);
    return Row < 0 || Row >= FDrivers.size() ? nullptr : &FDrivers[Row];
}

void TWhatAdjustResultsForm::RaceChosen()
{
    // The signal also comes when a selection is lost; the buttons then stay as they are.
    if (ChosenRace() == nullptr)
        return;
    RaceResultsButton->setEnabled(true);
    DeleteRaceResultsButton->setEnabled(true);
    // Only one list may hold a choice, since the enabled buttons tell which of the two a command
    // works on. Clearing is silent, so DriverChosen does not run in answer.
    ClearChoice(ListBoxDriver);
    for (QPushButton* Button : {FindDriverResultsButton, LapOffBestButton, ZeroBestButton})
        Button->setEnabled(false);
}

// The mirror image of RaceChosen: driver commands on, race choice and race commands off.
void TWhatAdjustResultsForm::DriverChosen()
{
    if (ChosenDriver() == nullptr)
        return;
    for (QPushButton* Button : {FindDriverResultsButton, LapOffBestButton, ZeroBestButton})
        Button->setEnabled(true);
    ClearChoice(ListBoxRace);
    RaceResultsButton->setEnabled(false);
    DeleteRaceResultsButton->setEnabled(false);
}

void TWhatAdjustResultsForm::RaceResultsClick()
{
    const TAdjustRaceItem* Race = ChosenRace();
    if (Race == nullptr)
        return;
    // Set before the display opens, in the same order as SearchDriverResults, so that the file
    // shown and the file to be adjusted are the same one.
    AdjustResultFile = Race->FileName;
    DisplayResultsProc(AdjustResultFile, DefaultSortMode, QString());
}

void TWhatAdjustResultsForm::DeleteRaceResultsClick()
{
    const TAdjustRaceItem* Race = ChosenRace();
    if (Race == nullptr)
        return;
    // Off before the question is asked. After a refusal or a failed move they stay off until the
    // race is clicked again, which itemClicked passes on even for the selected row.
    RaceResultsButton->setEnabled(false);
    DeleteRaceResultsButton->setEnabled(false);
    if (!DeleteRaceResults(ResultsDirectory, Race->FileName))
        return;
    // The same row leaves FRaces and the widget, otherwise every later row would lead to the wrong
    // file. Race points into FRaces and must not be used from here on.
    const int Row = SelectedRow(ListBoxRace);
    FRaces.removeAt(Row);
    // Taking out the current row makes the view move to a neighbour. Unblocked, that would count
    // as a choice and enable the buttons for a race nobody picked.
    const QSignalBlocker Quiet(ListBoxRace);
    // takeItem passes ownership to the caller, so the item has to be deleted here.
    delete ListBoxRace->takeItem(Row);
    ClearChoice(ListBoxRace);
}

void TWhatAdjustResultsForm::FindDriverResultsClick()
{
    // The name comes from the entries by row and slot, because the list text carries more than the
    // name, as in "Bob Jones: Buggy".
    if (const TAdjustDriverItem* Driver = ChosenDriver())
        FindDriverResults(RaceEntries->Name.GetValue(Driver->Row, Driver->Slot), ResultsDirectory);
}

void TWhatAdjustResultsForm::ContinueSearchingClick() { FindNextDriverResults(ResultsDirectory); }

// Unlocks what ShowDriverSearchControls locked. The driver is still selected, so his two adjusting
// buttons are valid again. The position of the search is left alone; a new find starts at file 1
// anyway.
void TWhatAdjustResultsForm::CancelSearchingClick()
{
    ContinueSearchingButton->hide();
    CancelSearchingButton->hide();
    for (QWidget* Control : std::initializer_list<QWidget*>{LapOffBestButton, ZeroBestButton, ListBoxRace, ListBoxDriver})
        Control->setEnabled(true);
}

// Passes the entry's own row and slot, not the list row: unnamed slots are not listed, so the two
// need not agree.
void TWhatAdjustResultsForm::AdjustChosenDriver(QChar Mode)
{
    if (const TAdjustDriverItem* Driver = ChosenDriver())
        AdjustDriverResult(Driver->Row, Driver->Slot, Mode);
}

void TWhatAdjustResultsForm::LapOffBestClick() { AdjustChosenDriver(QChar(ADJUST_LAP_OFF)); }

void TWhatAdjustResultsForm::ZeroBestClick() { AdjustChosenDriver(QChar(ADJUST_ZERO)); }

void TWhatAdjustResultsForm::SendToSlaveClick()
{
    if (const TAdjustRaceItem* Race = ChosenRace())
        SendRaceResultToSlave(Race->FileName);
}

// Runs at each hit, so repeating it must do no harm. The lists are locked to keep the driver
// chosen while his results are stepped through; the find button is left enabled and starts again
// from file 1.
void TWhatAdjustResultsForm::ShowDriverSearchControls()
{
    ContinueSearchingButton->show();
    CancelSearchingButton->show();
    for (QWidget* Control : std::initializer_list<QWidget*>{LapOffBestButton, ZeroBestButton, ListBoxRace, ListBoxDriver})
        Control->setEnabled(false);
}

TWhatAdjustResultsForm* OpenAdjustResultsWindow() { return OpenForm.data(); }

void AdjustRaceResults(const QString& Folder, const QString& Mode)
{
    LogText(QStringLiteral("AdjustRaceResults"), QStringLiteral("AdjustRaceResults,") + Folder + QLatin1Char(',') + Mode);
    // One window at a time: a second call brings the open one forward, and its Folder and Mode are
    // not applied.
    if (OpenForm) {
        OpenForm->raise();
        OpenForm->activateWindow();
        return;
    }
    // Guarded, because the form might be destroyed during the wait below. It is then null,
    // CloseLock is skipped and the delete does nothing.
    QPointer<TWhatAdjustResultsForm> Form = new TWhatAdjustResultsForm(Folder, Mode);
    // Freed here rather than later, so that the search no longer reaches it once it is closed.
    Form->SetFreeOnClose(false);
    OpenForm = Form;
    // Not a modal loop of its own: the results windows it opens must take input while it waits,
    // so the windows open before it are locked instead.
    Form->ShowAndLockRest();
    Form->ShowLockAndWait(true);
    if (Form)
        Form->CloseLock();
    delete Form.data();
    OpenForm = nullptr;
}
