/*
 * Builds the pages that decide how several results are combined, with one form class whose
 * TCombineKind picks the points table and the preset schemes. CombiningPages lists the bound
 * controls of a page and a maker for its form. PageCreated then adjusts those controls and adds
 * the points grid with its preset buttons. The grid, the presets and row deletion work on the same
 * table in the edited record, reached through PointsTable. Grid rows count from 0 and table
 * elements from 1, hence the repeated Row + 1.
 */
#include "preferences/PagesCombining.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvLabel.h"
#include "kit/tvStringGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The sorting pages in PagesOptions.cpp link to pages 20 and 22 by bare number, so these ids
// cannot change alone.
constexpr uint8_t HeatsPageId = 20;
constexpr uint8_t RoundsPageId = 21;
constexpr uint8_t LegsPageId = 22;
// Target of the link on the heats page; it has to equal the id that SortingFinalsPage gives in
// PagesOptions.cpp.
constexpr uint8_t SortingFinalsPageId = 110;
constexpr int PointsColumnWidth = 60;
constexpr int PointsGridWidth = 2 * PointsColumnWidth + 24;
constexpr int PointsGridHeight = 220;
constexpr int ListWidthInCharacters = 32;
constexpr int ListPopupMargin = 24;
const QString SetCaption = QStringLiteral("Set");
const QString SetPointsTo = QStringLiteral("To set points to ");

QList<TPrefListItem> ListItems(const QList<TCombineChoice>& Choices)
{
    QList<TPrefListItem> Items;
    for (const TCombineChoice& Choice : Choices)
        Items << TPrefListItem{Choice.Text, Choice.Letter, {}};
    return Items;
}

// Both ends are included, and From above To gives an empty list.
QList<int> Ascending(int From, int To)
{
    QList<int> Points;
    for (int n = From; n <= To; ++n)
        Points << n;
    return Points;
}

// Both ends are included here too: Descending(198, 0) holds 199 values.
QList<int> Descending(int From, int To)
{
    QList<int> Points;
    for (int n = From; n >= To; --n)
        Points << n;
    return Points;
}

QString DroppedNote(const QString& What)
{
    return QStringLiteral("The number of ") + What +
           QStringLiteral(" dropped is set for each race on the meeting setup screen");
}

// The controls every page binds: method, tie-break and, but for the legs, the did-not-start
// choice with its points.
QList<TPrefControl> CommonControls(TCombineKind Kind, const TPrefFieldRef& Method, const TPrefFieldRef& Tie)
{
    return {PrefCombo(Method, QStringLiteral("Combine results by"), ListItems(CombineMethodChoices(Kind))),
            PrefCombo(Tie, QStringLiteral("Tie-break method"), ListItems(TieBreakChoices(Kind)))};
}

QList<TPrefControl> DNSControls(const TPrefFieldRef& Choice, TPrefEditField UserPoints)
{
    return {PrefCombo(Choice, QStringLiteral("Points for DNS drivers"), ListItems(DNSPointsChoices())),
            PrefEdit(UserPoints, QStringLiteral("User entered points for DNS drivers (if user option selected)"))};
}

TPreferencePageMaker MakerFor(TCombineKind Kind)
{
    // Kind is captured by value because the maker is run after this function has returned.
    return [Kind](const TPrefPageSpec& Spec) { return new TCombiningPageForm(Spec, Kind); };
}

}  // namespace

QList<TPointsPreset> PointsPresets(TCombineKind Kind, int MaximumCars)
{
    switch (Kind) {
    case TCombineKind::Heats: {
        // Both long schemes leave a gap after the first place. 200 is followed by 198 down to 0,
        // and 0 is followed by 2 up to 200, so each has 200 elements and the first place gains one
        // extra point over an even scale.
        QList<int> FirstTwoHundred = Descending(198, 0);
        FirstTwoHundred.prepend(200);
        QList<int> ZeroFirst = Ascending(2, 200);
        ZeroFirst.prepend(0);
        return {{SetPointsTo + QStringLiteral("1,2,...40"), Ascending(1, 40)},
                {SetPointsTo + QStringLiteral("100,99,...1"), Descending(100, 1)},
                {SetPointsTo + QStringLiteral("50,49,...1"), Descending(50, 1)},
                {SetPointsTo + QStringLiteral("200,198,197,..."), FirstTwoHundred},
                {SetPointsTo + QStringLiteral("0,2,3,4,5..."), ZeroFirst}};
    }
    case TCombineKind::Rounds:
        return {{SetPointsTo + QStringLiteral("1,2,...40"), Ascending(1, 40)},
                {SetPointsTo + QStringLiteral("40,39...1"), Descending(40, 1)}};
    case TCombineKind::Legs:
        break;
    }
    // The legs have no fixed length: with a maximum of 12 cars the second label ends in
    // 12,11,10... and its points run from 12 to 1.
    const QString Second = SetPointsTo + QString::number(MaximumCars) + QLatin1Char(',') +
                           QString::number(MaximumCars - 1) + QLatin1Char(',') + QString::number(MaximumCars - 2) +
                           QStringLiteral("...");
    return {{SetPointsTo + QStringLiteral("1,2,3..."), Ascending(1, MaximumCars)},
            {Second, Descending(MaximumCars, 1)}};
}

int ApplyPointsPreset(const TPointsPreset& Preset, TResizeInteger& Table)
{
    // Emptied first, since going from a scheme of 100 elements to one of 40 would otherwise leave
    // elements 41 to 100 in place.
    Table.Clear();
    for (int n = 1; n <= Preset.Points.size(); ++n)
        Table.SetValue(n, Preset.Points.at(n - 1));
    return int(Preset.Points.size());
}

QStringList PointsGridRow(const TResizeInteger& Table, int Row)
{
    if (Row > Table.GetLength())
        return {QString(), QString()};
    return {QString::number(Row + 1), QString::number(Table.GetValue(Row + 1))};
}

// An empty table still gets one row, so that there is a cell to click.
int PointsGridRowCount(const TResizeInteger& Table) { return std::max(1, Table.GetLength()); }

// ---- TCombiningPageForm ----

TCombiningPageForm::TCombiningPageForm(const TPrefPageSpec& Spec, TCombineKind Kind)
    : TPreferencePageForm(Spec), FKind(Kind)
{
}

TResizeInteger& TCombiningPageForm::PointsTable() const
{
    switch (FKind) {
    case TCombineKind::Heats: return Prefs().PointsHeats;
    case TCombineKind::Rounds: return Prefs().PointsRounds;
    case TCombineKind::Legs: break;
    }
    return Prefs().PointsLegs;
}

void TCombiningPageForm::PageCreated()
{
    // Letters are added before the sizes are set, because FitToPanel measures the list texts to
    // choose the width of the opened list.
    KeepUnknownLetters();
    FitToPanel();
    FPresets = PointsPresets(FKind, Prefs().MaximumCarsInRace);

    QWidget* Content = HolderPanel()->widget();
    // The cast is unchecked: it relies on the panel's content having a vertical layout that ends
    // in a stretch.
    auto* Column = static_cast<QVBoxLayout*>(Content->layout());
    auto* Row = new QHBoxLayout;
    // Before the stretch that closes the column.
    Column->insertLayout(Column->count() - 1, Row);

    PointsStringGrid = new TtvStringGrid(Content);
    PointsStringGrid->setObjectName(QStringLiteral("PointsStringGrid"));
    PointsStringGrid->SetColCount(2);
    PointsStringGrid->SetFixedRows(0);
    PointsStringGrid->SetFixedCols(0);
    PointsStringGrid->SetColWidths(0, PointsColumnWidth);
    PointsStringGrid->SetColWidths(1, PointsColumnWidth);
    PointsStringGrid->setFixedSize(PointsGridWidth, PointsGridHeight);
    Row->addWidget(PointsStringGrid, 0, Qt::AlignTop);

    PointsEdit = new TtvEdit(PointsStringGrid);
    PointsEdit->setObjectName(QStringLiteral("PointsEdit"));
    PointsEdit->SetVariableType(TV_INTEGER_NUMBER);
    PointsEdit->SetHideOnExit(true);
    PointsEdit->hide();

    PointsStringGrid->OnDrawLine = [this](int Line) { DrawPointsLine(Line); };
    PointsStringGrid->OnDeleteLine = [this](int Line) { DeletePointsRow(Line); };
    PointsStringGrid->OnCellEditor = [this](TtvStringGrid*, int, int Line, QWidget*& Ctrl1, QWidget*&) {
        PointsEdit->Setup(TtvBinding(PointsTable(), Line + 1), TV_INTEGER_NUMBER);
        Ctrl1 = PointsEdit;
    };
    // The legs show a row for each car that may race, however short their table is: a maximum of
    // 12 gives 12 rows. The other kinds show as many rows as the table has elements.
    const int Rows = FKind == TCombineKind::Legs ? std::max<int>(1, Prefs().MaximumCarsInRace)
                                                 : PointsGridRowCount(PointsTable());
    PointsStringGrid->SetInitialAutoRows(Rows);

    auto* Presets = new QGridLayout;
    for (int Index = 0; Index < FPresets.size(); ++Index) {
        auto* Label = new TtvLabel(FPresets.at(Index).Label, Content);
        Label->setObjectName(QStringLiteral("PresetLabel") + QString::number(Index + 1));
        auto* Button = new QPushButton(SetCaption, Content);
        Button->setObjectName(QStringLiteral("PresetButton") + QString::number(Index + 1));
        Button->setEnabled(!UserBoolean());
        connect(Button, &QPushButton::clicked, this, [this, Index] { SetPresetClick(Index); });
        Presets->addWidget(Label, Index, 0);
        Presets->addWidget(Button, Index, 1, Qt::AlignLeft);
        PresetLabels << Label;
        PresetButtons << Button;
    }
    // The presets use rows 0 to size - 1; the stretch in the row after them takes the spare height
    // and keeps them together at the top.
    Presets->setRowStretch(int(FPresets.size()), 1);
    Row->addLayout(Presets);
    Row->addStretch(1);
}

void TCombiningPageForm::FitToPanel()
{
    // The long tie-break texts and notes would widen the page beyond the window's panel: the
    // lists keep a moderate width and open wide enough for their texts, the notes wrap.
    for (QWidget* Control : TableControls()) {
        if (auto* Combo = qobject_cast<QComboBox*>(Control)) {
            Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            Combo->setMinimumContentsLength(ListWidthInCharacters);
            Combo->view()->setMinimumWidth(Combo->view()->sizeHintForColumn(0) + ListPopupMargin);
        } else if (auto* Label = qobject_cast<QLabel*>(Control); Label != nullptr && !Label->inherits("TPreferenceLinkLabel")) {
            Label->setWordWrap(true);
        }
    }
}

void TCombiningPageForm::KeepUnknownLetters()
{
    // A letter this page does not offer (a set made elsewhere, or an older entry) is shown as it
    // is, so that merely leaving the list does not write the first entry over it.
    for (QWidget* Control : TableControls()) {
        auto* Combo = qobject_cast<TtvComboBox*>(Control);
        if (Combo == nullptr)
            continue;
        // The controls and the entries of the spec run in the same order, so the position of one
        // finds the other.
        const int Position = TableControls().indexOf(Control);
        const TPrefControl& Spec = this->Spec().Controls.at(Position);
        const TtvBinding Binding = Spec.Field->Bind(Prefs(), -1, -1, -1);
        const QChar* Stored = Binding.Target<QChar>();
        if (Stored == nullptr || Spec.ItemLetters().contains(*Stored))
            continue;
        // A stored Q that the list lacks becomes a last entry reading Q with the letter Q. The
        // list is then set up again, since it was bound before that entry existed.
        Combo->addItem(QString(*Stored));
        Combo->SetCharIndex(Combo->count() - 1, *Stored);
        Combo->ReSetup();
    }
}

void TCombiningPageForm::DrawPointsLine(int Row) { PointsStringGrid->SetRows(Row, PointsGridRow(PointsTable(), Row)); }

void TCombiningPageForm::SetPresetClick(int Index)
{
    // The buttons are disabled by the same test when the page is made, but this method is public
    // and can be called without them.
    if (UserBoolean() || Index < 0 || Index >= FPresets.size())
        return;
    // The edit may still be bound to an element of the table that is about to be rewritten.
    PointsEdit->Flush();
    const int Written = ApplyPointsPreset(FPresets.at(Index), PointsTable());
    PointsStringGrid->SetInitialAutoRows(Written);
    SetFormAsChanged();
}

void TCombiningPageForm::DeletePointsRow(int Row)
{
    if (UserBoolean())
        return;
    PointsEdit->Flush();
    TResizeInteger& Table = PointsTable();
    // With 40 elements, row 39 removes element 40. A row beyond the table has no element, so
    // nothing is removed and the grid is just shown again.
    if (Row + 1 <= Table.GetLength())
        Table.Delete(Row + 1);
    PointsStringGrid->SetInitialAutoRows(PointsGridRowCount(Table));
    SetFormAsChanged();
}

TPrefPageTable CombiningPages()
{
    using namespace PrefFields;
    QList<TPrefControl> Heats = CommonControls(TCombineKind::Heats, CombineMethodHeats, TieMethodHeats);
    Heats << DNSControls(PointsQualifyingDNSDrivers, PointsQualifyingDNSUser)
          << PrefLabel(DroppedNote(QStringLiteral("heats")))
          << PrefLabel(QStringLiteral("To use qualifying by Combined Result, see"))
          << PrefLink(QStringLiteral("Sorting for Mains/FInals"), SortingFinalsPageId)
          << PrefLabel(QStringLiteral("Points for each finishing position"));

    QList<TPrefControl> Rounds = CommonControls(TCombineKind::Rounds, CombineMethodRounds, TieMethodRounds);
    Rounds << DNSControls(PointsRoundsDNSDrivers, PointsRoundsDNSUser)
           << PrefLabel(DroppedNote(QStringLiteral("rounds")))
           << PrefLabel(QStringLiteral("Points for each finishing position"));

    QList<TPrefControl> Legs = CommonControls(TCombineKind::Legs, CombineMethodLegs, TieMethodLegs);
    // The legs take two check boxes where the other kinds have the did-not-start list with its
    // user-entered points.
    Legs << PrefCheck(PointsZeroLegs, QStringLiteral("Zero points for DNS drivers"))
         << PrefCheck(PointsLegsUseLaps,
                      QStringLiteral("Ignore points above, set points equal to lap in each Final (Leg)"))
         << PrefLabel(DroppedNote(QStringLiteral("legs")))
         << PrefLabel(QStringLiteral("Points for each finishing position"));

    return {
        {HeatsPageId, QStringLiteral("Heats for Qualifying (IFMAR)"), Heats, MakerFor(TCombineKind::Heats)},
        {RoundsPageId, QStringLiteral("Rounds for Result"), Rounds, MakerFor(TCombineKind::Rounds)},
        {LegsPageId, QStringLiteral("Finals (Legs) for Result"), Legs, MakerFor(TCombineKind::Legs)},
    };
}
