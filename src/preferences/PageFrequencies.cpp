/*
 * Runs a preferences page with three tables: frequency conversions, turn-dial bands with a tick
 * list of members, and validation patterns. The first two grids edit the record Prefs() returns
 * through cell edits, but ticks live only in TurnDialCheckListBox until StoreTicks writes them for
 * the band in FBand. A step that changes FBand or the rows must therefore store the ticks first
 * and redraw with DrawBandMembers afterwards. Patterns go another way: SelectPattern loads a row
 * into a line edit, eventFilter screens the keys and PatternTextChanged writes the text back.
 * CopyBackUnbound stores the last ticks and looks for changes.
 */
#include "kit/tvEdit.h"
#include "kit/tvListBox.h"
#include "kit/tvStringGrid.h"
#include "model/Preferences.h"
#include "preferences/FrequencyTables.h"
#include "preferences/PagesRunning.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int ConversionColumns = 4;
constexpr int FrequenciesGridHeight = 180;

TtvStringGrid* MakeGrid(QWidget* Parent, const QString& Name, int Columns, int FixedRows, int FixedCols)
{
    TtvStringGrid* Grid = MakePageGrid(Parent, Name, Columns, FixedRows, FixedCols);
    Grid->setMinimumHeight(FrequenciesGridHeight);
    return Grid;
}

}  // namespace

TPreferencesFrequencyForm::~TPreferencesFrequencyForm() = default;

void TPreferencesFrequencyForm::PageCreated()
{
    // Taken before anything on the page can store ticks, so that CopyBackUnbound can compare the
    // band data with its state at opening.
    FBandDataCopy = std::make_unique<TResizeIntegerX2>(0);
    Prefs().FreqTurnDialBandData.CopyTo(FBandDataCopy.get());

    auto* Tables = new QWidget(HolderPanel()->widget());
    Tables->setObjectName(QStringLiteral("FrequencyTablesPanel"));
    auto* Row = new QHBoxLayout(Tables);
    Row->setContentsMargins(0, 0, 0, 0);

    // The conversion table.
    auto* ConvColumn = new QVBoxLayout;
    ConvColumn->addWidget(new QLabel(QStringLiteral("Frequency conversions"), Tables));
    FreqConvStringGrid = MakeGrid(Tables, QStringLiteral("FreqConvStringGrid"), ConversionColumns, 1, 1);
    FreqConvStringGrid->SetColWidths(0, 30);
    FreqConvStringGrid->SetColWidths(1, 80);
    ConvColumn->addWidget(FreqConvStringGrid);
    Row->addLayout(ConvColumn, 3);
    FConvEdit = MakeCellEdit(Tables, QStringLiteral("FreqConvEdit"));
    FConvEdit->SetFormatDecimal(3);
    FreqConvStringGrid->OnDrawLine = [this](int Line) {
        FreqConvStringGrid->SetRows(Line, ConversionRowCells(Prefs(), Line));
    };
    // One edit serves all three columns and is bound afresh for each cell. The header takes grid
    // row 0, so Line is already the 1-based position in the lists. Column 0 returns without an
    // editor and cannot be edited.
    FreqConvStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Line, QWidget*& Ctrl1, QWidget*&) {
        if (Col == 1)
            FConvEdit->Setup(TtvBinding(Prefs().FreqConv1, Line), TV_REAL_NUMBER);
        else if (Col == 2)
            FConvEdit->Setup(TtvBinding(Prefs().FreqConv2, Line), TV_LONG_STRING);
        else if (Col == 3)
            FConvEdit->Setup(TtvBinding(Prefs().FreqConv3, Line), TV_LONG_STRING);
        else
            return;
        Ctrl1 = FConvEdit;
    };
    FreqConvStringGrid->OnDeleteLine = [this](int Line) {
        // The ticks are read by position, so they must be stored while the list still has the same
        // rows as the table; after the deletion each tick below the deleted row would land one row
        // off.
        StoreTicks();
        DeleteConversionRow(Prefs(), Line);
        DrawBandMembers();
    };
    FreqConvStringGrid->SetRows(0, {QString(), QStringLiteral("Frequency"), QStringLiteral("Channel"),
                                    QStringLiteral("Colour")});
    connect(FConvEdit, &TtvEdit::Exited, this, [this] {
        // A new frequency becomes a new row, and the member list shows it.
        if (FreqConvStringGrid->RowCount() - 1 != ConversionGridRows(Prefs()))
            FreqConvStringGrid->SetInitialAutoRows(ConversionGridRows(Prefs()));
        StoreTicks();
        DrawBandMembers();
    });
    FreqConvStringGrid->SetInitialAutoRows(ConversionGridRows(Prefs()));

    // The turn-dial bands and their members.
    auto* BandColumn = new QVBoxLayout;
    BandColumn->addWidget(new QLabel(QStringLiteral("\"Turn dial\" bands"), Tables));
    TurnDialStringGrid = MakeGrid(Tables, QStringLiteral("TurnDialStringGrid"), 1, 0, 0);
    TurnDialStringGrid->SetDefaultColWidth(140);
    BandColumn->addWidget(TurnDialStringGrid);
    TurnDialLabel = new QLabel(Tables);
    TurnDialLabel->setObjectName(QStringLiteral("TurnDialLabel"));
    BandColumn->addWidget(TurnDialLabel);
    TurnDialCheckListBox = new TtvCheckListBox(Tables);
    TurnDialCheckListBox->setObjectName(QStringLiteral("TurnDialCheckListBox"));
    TurnDialCheckListBox->setMinimumHeight(FrequenciesGridHeight);
    TurnDialCheckListBox->setEnabled(!UserBoolean());
    BandColumn->addWidget(TurnDialCheckListBox);
    Row->addLayout(BandColumn, 2);
    FBandEdit = MakeCellEdit(Tables, QStringLiteral("TurnDialEdit"));
    TurnDialStringGrid->OnDrawLine = [this](int Line) {
        TurnDialStringGrid->SetCells(0, Line, Prefs().FreqTurnDialBands.GetValue(Line + 1));
    };
    TurnDialStringGrid->OnCellEditor = [this](TtvStringGrid*, int, int Line, QWidget*& Ctrl1, QWidget*&) {
        // Selecting first stores the ticks of the band being left and shows those of the new one,
        // before the name edit opens on it.
        SelectBand(Line + 1);
        FBandEdit->Setup(TtvBinding(Prefs().FreqTurnDialBands, Line + 1), TV_LONG_STRING);
        Ctrl1 = FBandEdit;
    };
    TurnDialStringGrid->OnDeleteLine = [this](int Line) {
        StoreTicks();
        DeleteTurnDialBand(Prefs(), Line + 1);
        // Keeps FBand on an existing band: with band 3 of 3 selected and one deleted, min(3, 2)
        // gives 2. When no band is left the count is 0 and FBand stays at 1, the row where a first
        // band can be typed.
        FBand = std::max(1, std::min(FBand, TurnDialBandCount(Prefs())));
        DrawBandMembers();
    };
    connect(FBandEdit, &TtvEdit::Exited, this, [this] {
        // The grid keeps one row more than there are bands, so that there is always an empty one
        // to type a new band into.
        if (TurnDialStringGrid->RowCount() != TurnDialBandCount(Prefs()) + 1)
            TurnDialStringGrid->SetInitialAutoRows(TurnDialBandCount(Prefs()) + 1);
        TurnDialLabel->setText(BandMembersCaption(Prefs(), FBand));
    });
    TurnDialStringGrid->SetInitialAutoRows(TurnDialBandCount(Prefs()) + 1);

    // The patterns a typed frequency must match.
    auto* PatternColumn = new QVBoxLayout;
    PatternColumn->addWidget(new QLabel(QStringLiteral("Frequency Validation"), Tables));
    FrequencyValidationStringGrid = MakeGrid(Tables, QStringLiteral("FrequencyValidationStringGrid"), 1, 0, 0);
    FrequencyValidationStringGrid->SetDefaultColWidth(120);
    PatternColumn->addWidget(FrequencyValidationStringGrid);
    FrequencyValidationEdit = new QLineEdit(Tables);
    FrequencyValidationEdit->setObjectName(QStringLiteral("FrequencyValidationEdit"));
    FrequencyValidationEdit->setReadOnly(UserBoolean());
    FrequencyValidationEdit->installEventFilter(this);
    PatternColumn->addWidget(FrequencyValidationEdit);
    PatternColumn->addWidget(new QLabel(QStringLiteral("C = character, N = number, . = point"), Tables));
    Row->addLayout(PatternColumn, 2);
    FrequencyValidationStringGrid->OnDrawLine = [this](int Line) {
        FrequencyValidationStringGrid->SetCells(0, Line, Prefs().FrequencyValidation.GetValue(Line + 1));
    };
    FrequencyValidationStringGrid->OnCellEditor = [this](TtvStringGrid*, int, int Line, QWidget*&, QWidget*&) {
        SelectPattern(Line + 1);
        // The pattern edit is the row's editor: it takes the keys, its text selected so that
        // what is typed replaces it.
        FrequencyValidationEdit->setFocus(Qt::OtherFocusReason);
        FrequencyValidationEdit->selectAll();
    };
    FrequencyValidationStringGrid->OnDeleteLine = [this](int Line) {
        Prefs().FrequencyValidation.Delete(Line + 1);
        // Row 0 means no pattern: the edit is emptied, and typing into it cannot write to the
        // pattern that moved into the deleted place.
        SelectPattern(0);
    };
    connect(FrequencyValidationEdit, &QLineEdit::textChanged, this,
            [this](const QString& Text) { PatternTextChanged(Text); });
    FrequencyValidationStringGrid->SetInitialAutoRows(Prefs().FrequencyValidation.GetLength() + 1);

    AddBelowTable(*this, Tables);
    // Comes last because it fills the tick list and caption created above.
    SelectBand(1);
}

void TPreferencesFrequencyForm::DrawBandMembers()
{
    TurnDialCheckListBox->clear();
    for (int Row = 1; Row <= Prefs().FreqConv1.GetLength(); ++Row)
        TurnDialCheckListBox->AddItem(ConversionGridFrequencyText(Prefs().FreqConv1.GetValue(Row)),
                                      IsBandMember(Prefs(), FBand, Row));
    TurnDialLabel->setText(BandMembersCaption(Prefs(), FBand));
}

void TPreferencesFrequencyForm::StoreTicks()
{
    // Ticks are not written when UserBoolean() is true, the same condition under which the tick
    // list is disabled.
    if (TurnDialCheckListBox == nullptr || UserBoolean())
        return;
    QList<bool> Ticks;
    for (int Index = 0; Index < TurnDialCheckListBox->count(); ++Index)
        Ticks << TurnDialCheckListBox->Checked(Index);
    StoreBandTicks(Prefs(), FBand, Ticks);
}

void TPreferencesFrequencyForm::SelectBand(int Band)
{
    // On the first call, from PageCreated, the list is still empty; storing it then would hand
    // over an empty set of ticks for a band that may have members.
    if (TurnDialCheckListBox->count() > 0)
        StoreTicks();
    FBand = std::max(Band, 1);
    DrawBandMembers();
}

void TPreferencesFrequencyForm::SelectPattern(int Row)
{
    FPatternRow = Row;
    // setText emits textChanged, which leads to PatternTextChanged; the flag keeps merely showing
    // a pattern from writing it back.
    FFillingPattern = true;
    FrequencyValidationEdit->setText(Row > 0 ? Prefs().FrequencyValidation.GetValue(Row) : QString());
    FFillingPattern = false;
}

void TPreferencesFrequencyForm::PatternTextChanged(const QString& Text)
{
    if (FFillingPattern || FPatternRow <= 0 || UserBoolean())
        return;
    // Typing into the empty last row lengthens the list. With 2 patterns the grid has 3 rows; a
    // text in row 3 makes 3 patterns, Rows becomes 4 and the grid is laid out again. Otherwise
    // just the one cell is redrawn.
    Prefs().FrequencyValidation.SetValue(FPatternRow, Text);
    const int Rows = Prefs().FrequencyValidation.GetLength() + 1;
    if (FrequencyValidationStringGrid->RowCount() < Rows)
        FrequencyValidationStringGrid->SetInitialAutoRows(Rows);
    else
        FrequencyValidationStringGrid->SetCells(0, FPatternRow - 1, Text);
}

// Screens keys before the pattern edit sees them: returning true swallows a key, returning false
// lets the edit handle it.
bool TPreferencesFrequencyForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FrequencyValidationEdit || Event->type() != QEvent::KeyPress)
        return TPreferencePageForm::eventFilter(Watched, Event);
    auto* Key = static_cast<QKeyEvent*>(Event);
    QChar Typed;
    if (Key->key() == Qt::Key_Backspace)
        Typed = u'\b';
    else if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter)
        Typed = u'\r';
    else if (Key->text().size() == 1)
        Typed = Key->text().at(0);
    else
        return false;  // movement keys
    // PatternKey may return another character than the one typed, and a null one for a key that is
    // refused.
    const QChar Accepted = PatternKey(Typed);
    if (Accepted.isNull() || UserBoolean())
        return true;
    SetFormAsChanged(this);
    if (Accepted == u'\b')
        return false;
    // The accepted character is inserted here and the key itself swallowed, or the edit would add
    // the raw character too. insert() replaces the selected text and emits textChanged, which
    // stores the pattern.
    if (Accepted != u'\r')
        FrequencyValidationEdit->insert(QString(Accepted));
    return true;
}

void TPreferencesFrequencyForm::CopyBackUnbound()
{
    if (UserBoolean() || !FBandDataCopy)
        return;
    StoreTicks();
    // The ticks are not bound controls, so their changes are found against the copy.
    if (BandDataDiffers(Prefs(), *FBandDataCopy))
        SetFormAsChanged(this);
    // With the copy gone, a second call stops at the check above, so the comparison is made once.
    FBandDataCopy.reset();
}
