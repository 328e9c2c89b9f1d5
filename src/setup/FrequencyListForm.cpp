/*
 * Collects the frequencies of drivers from one of three sources, groups the drivers under each
 * frequency value and shows or prints the result. Steps flattens a source into one record per
 * driver and frequency, and BuildFrequencyLines turns these into sorted lines. BuildList sends the
 * lines to the grid or to a print job, reading FSource and the two check boxes, so the source must
 * be set before it runs. The windows are reached through DisplayAllFreqsForms, one place per
 * source, and share FrequencyListColumn.
 */
#include "setup/FrequencyListForm.h"

#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "output/PrintJob.h"
#include "setup/RaceRows.h"
#include "setup/TurnDialFrequency.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// Shared by the three windows: a check box or Print click builds in the column of the last list
// built, whichever window built it. The 3 holds only until the first BuildList.
int FrequencyListColumn = 3;
QPointer<TDisplayAllFreqsForm> DisplayAllFreqsForms[3];

namespace {

constexpr int DefaultWidth = 610;
constexpr int DefaultHeight = 388;
// The users text of a printed line starts here.
constexpr int PrintedDriversColumn = 10;
// The printed lines go through the print system's translation of kind 3.

struct TStep {
    QString Name;
    // Band1 decides which other fields count: OpenRadioBand stands alone, another positive band
    // needs Band2 and Used, and with zero or less the frequency is Text.
    int Band1 = 0;
    int Band2 = 0;
    int Used = 0;
    QString Text;
};

// Flattens Source into records in source order. Blank names are passed on, as the caller drops
// them. SelectedOnly matters for the database alone; the other sources give one record per slot or
// car.
QList<TStep> Steps(TFrequencyListSource Source, bool SelectedOnly)
{
    QList<TStep> Found;
    switch (Source) {
    case TFrequencyListSource::Entries: {
        const TResizeDriver& E = *RaceEntries;
        for (int Row = 1; Row <= RaceRowCount(); ++Row)
            for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
                const int Used = E.FreqUsed.GetValue(Row, Slot);
                Found << TStep{E.Name.GetValue(Row, Slot), E.FreqBand1.GetValue(Row, Slot), E.FreqBand2.GetValue(Row, Slot),
                               Used, E.Frequencies.GetValue(Row, Slot, Used)};
            }
        break;
    }
    case TFrequencyListSource::RaceWindow: {
        // Cars carry their frequency at position 1, so Used is fixed at 1 for the band calculation
        // too.
        const TResizeRunRaceDriver& Cars = *CurrentRunRace->Drivers[0];
        for (int Car = 1; Car <= Cars.Name.GetLength(); ++Car)
            Found << TStep{Cars.Name.GetValue(Car), Cars.FreqBand1.GetValue(Car), Cars.FreqBand2.GetValue(Car), 1,
                           Cars.Frequencies.GetValue(Car, 1)};
        break;
    }
    case TFrequencyListSource::Database: {
        const TResizeDataBaseDriverSub& Subs = DriverDatabase->DriverSubRecords;
        for (int Sub = 1; Sub <= Subs.DrsPtr.GetLength(); ++Sub) {
            // The name belongs to the driver record that the sub-record points to, so a driver
            // with several sub-records can appear more than once, even on the same line.
            const QString Name = DriverDatabase->DriverData.Name.GetValue(Subs.DrsPtr.GetValue(Sub));
            const int Texts = Subs.Freq.GetLength(Sub);
            // Positions outside 1..Texts add nothing: with two texts, a selected position of 0 or
            // 3 leaves the sub-record out of the list.
            const auto Step = [&](int Used) {
                if (Used >= 1 && Used <= Texts)
                    Found << TStep{Name, Subs.FreqBand1.GetValue(Sub), Subs.FreqBand2.GetValue(Sub), Used,
                                   Subs.Freq.GetValue(Sub, Used)};
            };
            if (SelectedOnly)
                Step(Subs.FUsed.GetValue(Sub));
            else
                for (int Used = 1; Used <= Texts; ++Used)
                    Step(Used);
        }
        break;
    }
    }
    return Found;
}

}  // namespace

// Starts with a line without drivers for each conversion table row, then adds each driver to the
// line of the same value, making a line where the table has none.
QList<TFrequencyListLine> BuildFrequencyLines(TFrequencyListSource Source, int Column, bool ShowUnused, bool SelectedOnly)
{
    QList<TFrequencyListLine> Lines;
    // Table values and driver values both go through ConvertFrequencyText with the same Column;
    // otherwise equal frequencies would not meet on one line.
    for (int i = 1; i <= LivePreferences->FreqConv1.GetLength(); ++i)
        Lines << TFrequencyListLine{ConvertFrequencyText(PlainFrequencyText(LivePreferences->FreqConv1.GetValue(i)), Column), {}};
    for (const TStep& Step : Steps(Source, SelectedOnly)) {
        if (Step.Name.trimmed().isEmpty())
            continue;
        QString Value = Step.Band1 == OpenRadioBand ? OpenRadioFrequencyText
                        : Step.Band1 > 0            ? GetDriverTurnDialFrequency(Step.Band1, Step.Band2, Step.Used, 0)
                                                    : Step.Text;
        Value = ConvertFrequencyText(Value, Column);
        // The first match takes the driver. If two table rows convert to the same text, the later
        // one stays without drivers and shows only with ShowUnused.
        auto Line = std::find_if(Lines.begin(), Lines.end(), [&Value](const TFrequencyListLine& L) {
            return L.Value.compare(Value, Qt::CaseInsensitive) == 0;
        });
        if (Line == Lines.end()) {
            Lines << TFrequencyListLine{Value, {}};
            // Appending can move the list's storage, so the iterator is taken again from the new
            // end.
            Line = Lines.end() - 1;
        }
        if (!Line->Drivers.isEmpty())
            Line->Drivers += u',';
        Line->Drivers += Step.Name;
    }
    // Only after the drivers are assigned is it known which table values are unused.
    if (!ShowUnused)
        Lines.removeIf([](const TFrequencyListLine& L) { return L.Drivers.isEmpty(); });
    // The order is that of text, not of numbers: "100" comes before "27".
    std::stable_sort(Lines.begin(), Lines.end(), [](const TFrequencyListLine& A, const TFrequencyListLine& B) {
        return A.Value.compare(B.Value, Qt::CaseInsensitive) < 0;
    });
    return Lines;
}

TDisplayAllFreqsForm::TDisplayAllFreqsForm()
{
    setObjectName(QStringLiteral("DisplayAllFreqsForm"));
    SetKeptAbove(this, true);
    resize(DefaultWidth, DefaultHeight);
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    DriverListStringGrid = new TtvStringGrid(Central);
    DriverListStringGrid->setObjectName(QStringLiteral("DriverListStringGrid"));
    DriverListStringGrid->SetColCount(2);
    DriverListStringGrid->SetRowCount(1);
    DriverListStringGrid->SetFixedRows(0);
    DriverListStringGrid->SetFixedCols(0);
    Layout->addWidget(DriverListStringGrid, 1);
    auto* Panel1 = new QWidget(Central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* Bottom = new QHBoxLayout(Panel1);
    auto* Boxes = new QVBoxLayout;
    ShowUnusedCheckBox =
        new QCheckBox(QStringLiteral("Show all frequency values, including those not used by any drivers"), Panel1);
    ShowUnusedCheckBox->setObjectName(QStringLiteral("ShowUnusedCheckBox"));
    ShowSelectedCheckBox = new QCheckBox(QStringLiteral("Show only each driver's selected frequency values"), Panel1);
    ShowSelectedCheckBox->setObjectName(QStringLiteral("ShowSelectedCheckBox"));
    ShowSelectedCheckBox->setChecked(true);
    // Stays checked and disabled until BuildList shows the database, the one source where it
    // changes the list.
    ShowSelectedCheckBox->setEnabled(false);
    Boxes->addWidget(ShowUnusedCheckBox);
    Boxes->addWidget(ShowSelectedCheckBox);
    Bottom->addLayout(Boxes, 1);
    tvButton1 = new QPushButton(QStringLiteral("Print"), Panel1);
    tvButton1->setObjectName(QStringLiteral("tvButton1"));
    Bottom->addWidget(tvButton1);
    Layout->addWidget(Panel1);
    setCentralWidget(Central);
    // clicked comes from the user's clicks only, so a setChecked in code does not rebuild the
    // list.
    for (QCheckBox* Box : {ShowUnusedCheckBox, ShowSelectedCheckBox})
        connect(Box, &QCheckBox::clicked, this, &TDisplayAllFreqsForm::ShowAllCheckBoxClick);
    connect(tvButton1, &QPushButton::clicked, this, &TDisplayAllFreqsForm::tvButton1Click);
}

void TDisplayAllFreqsForm::FormClose(TCloseAction& Action) { Action = caFree; }

void TDisplayAllFreqsForm::ShowAllCheckBoxClick() { BuildList(false, FrequencyListColumn); }

// Printing reads the source again instead of copying the grid, so changes made since the list was
// shown are printed.
void TDisplayAllFreqsForm::tvButton1Click() { BuildList(true, FrequencyListColumn); }

namespace {

// Indexed by the enum's value, so the captions must keep the order of TFrequencyListSource.
QString SourceCaption(TFrequencyListSource Source)
{
    static const QString Captions[] = {QStringLiteral("List All Entry Frequencies"),
                                       QStringLiteral("List All Practice Frequencies"),
                                       QStringLiteral("List All Database Frequencies")};
    return Captions[int(Source)];
}

}  // namespace

void TDisplayAllFreqsForm::BuildList(bool Print, int Column)
{
    LogEnter(QStringLiteral("DisplayAllFreqsForm.BuildList"));
    std::unique_ptr<TPrintSystem> Job;
    if (Print) {
        // Asked for first: without a job nothing is built and FrequencyListColumn keeps its value.
        Job = PrintSystemCreate(windowTitle(), LivePreferences->PrinterDestinationAll, windowTitle(), false);
        if (!Job)
            return;
    } else {
        DriverListStringGrid->SetRowCount(1);
        setWindowTitle(SourceCaption(FSource));
        if (FSource == TFrequencyListSource::Database)
            ShowSelectedCheckBox->setEnabled(true);
    }
    FrequencyListColumn = Column;
    const QList<TFrequencyListLine> Lines =
        BuildFrequencyLines(FSource, Column, ShowUnusedCheckBox->isChecked(), ShowSelectedCheckBox->isChecked());
    if (Print) {
        for (const TFrequencyListLine& Line : Lines) {
            // Four calls make up one printed line: the value, the names from their own column, the
            // page break hint and the line's end.
            Job->Print(PRINT_CONTINUE, u' ', Line.Value, false, PRINT_AS_IS);
            Job->Print(PrintedDriversColumn, u' ', Line.Drivers, false, PRINT_AS_IS);
            Job->Print(PRINT_PAGE_BREAK_HINT, u' ', QString(), false, PRINT_AS_IS);
            Job->Print(PRINT_NEW_LINE, u' ', QString(), false, PRINT_AS_IS);
        }
        Job->PrinterClose(true);
    } else {
        // The grid was cut to one row above, so this clears the names of row 0; together with the
        // blanked value below, an empty list shows as one blank row.
        for (int Row = 0; Row < DriverListStringGrid->RowCount(); ++Row)
            DriverListStringGrid->SetCells(1, Row, QString());
        DriverListStringGrid->SetColCount(2);
        DriverListStringGrid->SetRowCount(std::max<int>(1, int(Lines.size())));
        DriverListStringGrid->SetCells(0, 0, QString());
        const QFontMetrics Metrics(DriverListStringGrid->font());
        // A column grows to its widest text (never narrows), so that no value runs into the names.
        const auto Widen = [&](int Column, const QString& Text) {
            // The 8 pixels are room around the text: a text 92 wide asks for a column of 100.
            const int Width = Metrics.horizontalAdvance(Text) + 8;
            if (Width > DriverListStringGrid->ColWidths(Column))
                DriverListStringGrid->SetColWidths(Column, Width);
        };
        for (int Row = 0; Row < Lines.size(); ++Row) {
            DriverListStringGrid->SetRows(Row, {Lines[Row].Value, Lines[Row].Drivers});
            Widen(0, Lines[Row].Value);
            Widen(1, Lines[Row].Drivers);
        }
    }
    LogExit(QStringLiteral("DisplayAllFreqsForm.BuildList"));
}

TDisplayAllFreqsForm* ShowFrequencyList(TFrequencyListSource Source, int Column)
{
    QPointer<TDisplayAllFreqsForm>& Reference = DisplayAllFreqsForms[int(Source)];
    TDisplayAllFreqsForm* Form = CreateForm(Reference, true, false, false);
    // Set before BuildList, which takes both the caption and the lines from it; a new window would
    // otherwise list the entries.
    Form->SetSource(Source);
    Form->BuildList(false, Column);
    Form->ShowForm(false, false);
    Form->raise();
    return Form;
}

TDisplayAllFreqsForm* ShowFrequencyList(TFrequencyListSource Source)
{
    return ShowFrequencyList(Source, LivePreferences->FreqConvScreen);
}

void PrintFrequencyList(TFrequencyListSource Source, int Column)
{
    QPointer<TDisplayAllFreqsForm>& Reference = DisplayAllFreqsForms[int(Source)];
    TDisplayAllFreqsForm* Form = CreateForm(Reference, true, false, false);
    Form->SetSource(Source);
    // The job takes the window's caption, which a window made only to print has not had yet.
    Form->setWindowTitle(SourceCaption(Source));
    // The check boxes apply here too: an open window prints with the user's choices, a new one
    // with the constructor's, which are used values and selected frequencies only.
    Form->BuildList(true, Column);
    Form->close();
}
