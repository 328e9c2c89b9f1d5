/*
 * Shows one modal dialog in two modes: picking a single stored race, or reprinting stored races by
 * race, class, round or whole meeting. Clicks on the lists and the meeting box clear each other,
 * so one scope at a time is in force, and the Print button is enabled when ReprintPossible accepts
 * the resulting choice. Choice gathers the controls into a TReprintChoice, which both the button
 * tests and the printing use. PrintRaceResults is the entry point; it runs the dialog and gives
 * back a race number in select mode, otherwise 0.
 */
#include "printouts/WhatPrintResultsForm.h"

#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "kit/tvWaitBox.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/OutputDestination.h"
#include "output/RequestOutput.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <memory>

namespace {
constexpr int WhatPrintResultsGap = 10;
constexpr int WhatPrintResultsLabelHeight = 18;
constexpr int RaceListWidth = 260;
constexpr int ChoiceListWidth = 150;
constexpr int WhatPrintResultsListHeight = 220;
const QString ReportBoxHint = QStringLiteral("At the end of the meeting, if a disk summary has been automatically done, it is printed");

// The list belongs to Parent through Qt's ownership, so nothing here deletes it. Single selection
// is what lets ChosenRow look at the first selected item alone.
QListWidget* NewList(const char* Name, QWidget* Parent, const QStringList& Items)
{
    auto* List = new QListWidget(Parent);
    List->setObjectName(QString::fromLatin1(Name));
    List->addItems(Items);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    return List;
}

// Qt keeps the current item apart from the selection, so both are reset; otherwise the list would
// still hold a current row after its selection is gone. Clearing from code emits no itemClicked,
// so the click handlers can call this without setting each other off.
void WhatPrintResultsClearChoice(QListWidget* List)
{
    List->clearSelection();
    List->setCurrentRow(-1, QItemSelectionModel::Clear);
}

// Reads the selection rather than the current row, because a list can have a current row with
// nothing selected. Gives -1 when nothing is selected.
int ChosenRow(const QListWidget* List)
{
    const QList<QListWidgetItem*> Items = List->selectedItems();
    return Items.isEmpty() ? -1 : List->row(Items.first());
}
} // namespace

TWhatPrintResultsForm::TWhatPrintResultsForm(bool SelectOnly, QObject* AOwner)
    : TCustomDialogForm(AOwner), FSelectOnly(SelectOnly)
{
    setObjectName(QStringLiteral("WhatPrintResultsForm"));
    setWindowTitle(SelectOnly ? QStringLiteral("Select Race") : QStringLiteral("Print Race Results"));
    SetIcon(IconQuestion);
    SetText(SelectOnly ? QStringLiteral("Select Race")
                       : QStringLiteral("Select race(s) from the top selections and the reports to be printed from the lower selections"));
    // The groups below are placed from TopOfUserArea, so this comes before their geometry.
    SetTopOfUserArea();
    // The destination boxes stand at the left of the user area; the groups follow them.
    const int BoxesWidth = SelectOnly ? 0 : RequestOutputAddCheckBoxes(this);

    GroupBox1 = new QGroupBox(QStringLiteral("Select race"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    const int ListTop = 2 * WhatPrintResultsGap + WhatPrintResultsLabelHeight;
    SingleRaceLabel = new QLabel(QStringLiteral("Single race"), GroupBox1);
    AllRacesInClassLabel = new QLabel(QStringLiteral("All races in class"), GroupBox1);
    AllRacesInRoundLabel = new QLabel(QStringLiteral("All races in round"), GroupBox1);
    // Rows of ListBoxRace are used later as indexes into FRaceFiles, so the list must keep the
    // order and length of this file list; sorting or filtering it would pick the wrong race.
    FRaceFiles = ReprintRaceFiles();
    ListBoxRace = NewList("ListBoxRace", GroupBox1, ReprintRaceEntries(FRaceFiles));
    ListBoxClass = NewList("ListBoxClass", GroupBox1, ReprintClassNames());
    ListBoxRound = NewList("ListBoxRound", GroupBox1, ReprintRoundNames());
    // Left runs on from list to list: 10, then 280, 440 and finally 600. The last value already
    // includes the right margin, so it serves as the width of GroupBox1.
    int Left = WhatPrintResultsGap;
    for (auto [Label, List, Width] : {std::tuple{SingleRaceLabel, ListBoxRace, RaceListWidth},
                                      std::tuple{AllRacesInClassLabel, ListBoxClass, ChoiceListWidth},
                                      std::tuple{AllRacesInRoundLabel, ListBoxRound, ChoiceListWidth}}) {
        Label->setGeometry(Left, 2 * WhatPrintResultsGap, Width, WhatPrintResultsLabelHeight);
        List->setGeometry(Left, ListTop, Width, WhatPrintResultsListHeight);
        Left += Width + WhatPrintResultsGap;
    }
    AllMeetingCheckBox = new QCheckBox(QStringLiteral("All races in meeting"), GroupBox1);
    AllMeetingCheckBox->setObjectName(QStringLiteral("AllMeetingCheckBox"));
    AllMeetingCheckBox->setGeometry(WhatPrintResultsGap, ListTop + WhatPrintResultsListHeight + WhatPrintResultsGap, RaceListWidth, AllMeetingCheckBox->sizeHint().height());
    GroupBox1->setGeometry(BoxesWidth + WhatPrintResultsGap, TopOfUserArea + WhatPrintResultsGap, Left,
                           AllMeetingCheckBox->y() + AllMeetingCheckBox->height() + WhatPrintResultsGap);

    GroupBox2 = new QGroupBox(QStringLiteral("Printout includes:"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    ResultsCheckBox = new QCheckBox(QStringLiteral("Results (positions, etc)"), GroupBox2);
    AnalysisCheckBox = new QCheckBox(QStringLiteral("Analysis (split laps)"), GroupBox2);
    ProgressiveCheckBox = new QCheckBox(QStringLiteral("Include progressive times in analysis"), GroupBox2);
    RecordedCheckBox = new QCheckBox(QStringLiteral("Recorded lap listing"), GroupBox2);
    int Top = 2 * WhatPrintResultsGap;
    for (QCheckBox* Box : {ResultsCheckBox, AnalysisCheckBox, ProgressiveCheckBox, RecordedCheckBox}) {
        Box->setToolTip(ReportBoxHint);
        Box->setGeometry(WhatPrintResultsGap, Top, 2 * RaceListWidth, Box->sizeHint().height());
        Top += Box->height() + WhatPrintResultsGap / 2;
    }
    ResultsCheckBox->setObjectName(QStringLiteral("ResultsCheckBox"));
    AnalysisCheckBox->setObjectName(QStringLiteral("AnalysisCheckBox"));
    ProgressiveCheckBox->setObjectName(QStringLiteral("ProgressiveCheckBox"));
    RecordedCheckBox->setObjectName(QStringLiteral("RecordedCheckBox"));
    ResultsCheckBox->setChecked(true);
    // The loop leaves half a gap below the last box; the other half added here makes a full bottom
    // margin of 10.
    GroupBox2->setGeometry(GroupBox1->x(), GroupBox1->y() + GroupBox1->height() + WhatPrintResultsGap, GroupBox1->width(), Top + WhatPrintResultsGap / 2);

    PrintButton = new QPushButton(QStringLiteral("Print"), this);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    PrintButton->resize(OKButton->size());
    PrintButton->move(GroupBox1->x() + GroupBox1->width() - PrintButton->width(), GroupBox2->y() + 2 * WhatPrintResultsGap);
    PrintButton->setEnabled(false);

    connect(ListBoxRace, &QListWidget::itemClicked, this, [this] { ListBoxRaceClick(); });
    connect(ListBoxRace, &QListWidget::itemDoubleClicked, this, [this] { ListBoxRaceDblClick(); });
    connect(ListBoxClass, &QListWidget::itemClicked, this, [this] { ListBoxClassClick(); });
    connect(ListBoxRound, &QListWidget::itemClicked, this, [this] { ListBoxRoundClick(); });
    // clicked is emitted for the user's action but not for setChecked, so a list handler can
    // untick this box without AllMeetingCheckBoxClick clearing the row just chosen.
    connect(AllMeetingCheckBox, &QCheckBox::clicked, this, [this] { AllMeetingCheckBoxClick(); });
    // ProgressiveCheckBox has no handler; its state is read when Choice is called.
    for (QCheckBox* Box : {ResultsCheckBox, AnalysisCheckBox, RecordedCheckBox})
        connect(Box, &QCheckBox::clicked, this, [this] { ListBoxReportClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });

    // The hidden controls still exist, so Choice and the handlers can use them in either mode. The
    // group shrinks to 280 by 268 around the race list, which has to happen before SetClientWidth
    // reads its width.
    if (SelectOnly) {
        for (QWidget* Control : std::initializer_list<QWidget*>{ListBoxClass, ListBoxRound, GroupBox2, AllRacesInClassLabel,
                                                                AllRacesInRoundLabel, SingleRaceLabel, AllMeetingCheckBox,
                                                                PrintButton})
            Control->hide();
        GroupBox1->resize(ListBoxRace->width() + 2 * WhatPrintResultsGap, ListTop + WhatPrintResultsListHeight + WhatPrintResultsGap);
        OKButton->show();
    } else {
        // Printing is the dialog's work; it is left with Close.
        OKButton->hide();
        CancelButton->setText(QStringLiteral("Close"));
    }
    CancelButton->show();
    SetClientWidth(BoxesWidth + GroupBox1->width() + 2 * WhatPrintResultsGap);
    PositionButtonsAndSize();
}

void TWhatPrintResultsForm::UpdatePrintResultsButton() { PrintButton->setEnabled(ReprintPossible(Choice())); }

void TWhatPrintResultsForm::ListBoxRaceClick()
{
    WhatPrintResultsClearChoice(ListBoxClass);
    WhatPrintResultsClearChoice(ListBoxRound);
    AllMeetingCheckBox->setChecked(false);
    UpdatePrintResultsButton();
}

void TWhatPrintResultsForm::ListBoxClassClick()
{
    WhatPrintResultsClearChoice(ListBoxRace);
    WhatPrintResultsClearChoice(ListBoxRound);
    AllMeetingCheckBox->setChecked(false);
    UpdatePrintResultsButton();
}

void TWhatPrintResultsForm::ListBoxRoundClick()
{
    WhatPrintResultsClearChoice(ListBoxClass);
    WhatPrintResultsClearChoice(ListBoxRace);
    AllMeetingCheckBox->setChecked(false);
    UpdatePrintResultsButton();
}

// Runs for ticking and unticking alike, so after unticking no race, class, round or meeting is
// chosen.
void TWhatPrintResultsForm::AllMeetingCheckBoxClick()
{
    WhatPrintResultsClearChoice(ListBoxRace);
    WhatPrintResultsClearChoice(ListBoxClass);
    WhatPrintResultsClearChoice(ListBoxRound);
    UpdatePrintResultsButton();
}

void TWhatPrintResultsForm::ListBoxReportClick()
{
    // Ticking a report may allow printing; taking one off leaves the button as it is.
    if (ReprintPossible(Choice()))
        PrintButton->setEnabled(true);
}

// In select mode a double click counts as OK, provided a row is selected. Otherwise the other
// scopes are cleared first, so that PrintButtonClick reads a choice holding this race alone.
void TWhatPrintResultsForm::ListBoxRaceDblClick()
{
    if (FSelectOnly) {
        if (ChosenRow(ListBoxRace) >= 0)
            SetModalResult(mrOk);
        return;
    }
    ListBoxRaceClick();
    PrintButtonClick();
}

// Scopes without a selected row keep the defaults of TReprintChoice.
TReprintChoice TWhatPrintResultsForm::Choice() const
{
    TReprintChoice C;
    const int Race = ChosenRow(ListBoxRace);
    if (Race >= 0)
        C.RaceFile = FRaceFiles.value(Race);
    const int Class = ChosenRow(ListBoxClass);
    if (Class >= 0)
        C.ClassName = ListBoxClass->item(Class)->text().trimmed();
    const int Round = ChosenRow(ListBoxRound);
    // Rows count from 0 and rounds from 1, so the third row gives round 3.
    if (Round >= 0)
        C.Round = Round + 1;
    C.AllMeeting = AllMeetingCheckBox->isChecked();
    C.Info.Results = ResultsCheckBox->isChecked();
    C.Info.Analysis = AnalysisCheckBox->isChecked();
    C.Info.ProgressiveTime = ProgressiveCheckBox->isChecked() ? QLatin1Char('A') : QLatin1Char('N');
    C.Info.RecordLaps = RecordedCheckBox->isChecked();
    return C;
}

// Gives 0 both when no row is selected and when the file name yields NoFileCode. The directory is
// stripped first, as the code is taken from the bare file name.
int TWhatPrintResultsForm::ChosenRaceNumber() const
{
    const int Race = ChosenRow(ListBoxRace);
    if (Race < 0)
        return 0;
    const uint16_t Number = FileCodeToNumber(QFileInfo(FRaceFiles.value(Race)).fileName());
    return Number == NoFileCode ? 0 : Number;
}

void TWhatPrintResultsForm::PrintButtonClick()
{
    const TReprintChoice Chosen = Choice();
    // Tested again here because unticking a report leaves the button enabled, and a double click
    // gets here without the button.
    if (!ReprintPossible(Chosen))
        return;
    TWaitBox Wait(QStringLiteral("Spooling printer data ..."));
    // The ticked letters become the live destinations: this print and the next reports go
    // where the user just chose.
    LivePreferences->PrinterDestinationAll = RequestOutputGetResult(this, PrinterDestinationsInForce());
    RefreshOutputDestinationImage();
    // Cancelled is read afresh whenever the callback is called, so a cancel during the run can be
    // noticed.
    PrintStoredRaces(Chosen, [this] { return Cancelled; });
}

int PrintRaceResults(bool SelectOnly)
{
    LogEnter(QStringLiteral("PrintRaceResults"));
    const auto Form = std::make_unique<TWhatPrintResultsForm>(SelectOnly);
    // The form must outlive ShowModal, since ChosenRaceNumber reads its list afterwards and the
    // unique_ptr is what deletes it.
    Form->SetFreeOnClose(false);
    const bool Ok = Form->ShowModal() == mrOk;
    // Cancelling, or running in print mode, gives 0, the same value as no race chosen.
    const int Number = SelectOnly && Ok ? Form->ChosenRaceNumber() : 0;
    LogExit(QStringLiteral("PrintRaceResults"));
    return Number;
}
