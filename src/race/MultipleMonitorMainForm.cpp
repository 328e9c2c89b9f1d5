/*
 * Builds and feeds up to two extra main windows, a normal and a simple variant of one form class.
 * Next-race data arrives through a view object that is registered only while at least one of these
 * windows is open, and it passes each update on to every open window. Results, top ten and top
 * qualifiers come in through the free functions at the end. Each next-race change on the normal
 * window also hands a fresh copy of its texts to the local-network page, as long as that page is
 * running. Opening must create the window and register the view before the next race is displayed,
 * and closing must permit the close first.
 */
#include "race/MultipleMonitorMainForm.h"
#include "kit/tvColours.h"

#include "kit/tvLayoutFile.h"
#include "kit/tvLog.h"
#include "kit/tvNamedControls.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWindowUtilities.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/GlobalData.h"
#include "model/WorkingTables.h"
#include "platform/GraphicsQt.h"
#include "progression/NextRaceDisplay.h"
#include "progression/NextRaceGrid.h"
#include "race/LiveOutputs.h"
#include "race/MultipleMonitorPage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include "kit/tvSplitter.h"
#include <QVBoxLayout>

#include <utility>

// A null pointer is the only mark of a closed screen, and the routines below test it before use.
// QPointer clears itself when the window is destroyed, so no stale address stays behind.
QPointer<TMultipleMonitorMainForm> MultipleMonitorsNormalMainScreen;
QPointer<TMultipleMonitorMainForm> MultipleMonitorsSimpleMainScreen;

namespace {

const QString FormName = QStringLiteral("MultipleMonitorMainForm");
const QString CountdownNone = QStringLiteral("None");
// The countdown label's font grows from this size to the panel's height.
constexpr int CountdownFirstSize = 9;
// Upper bound of the size search, so the loop ends even for a very large panel.
constexpr int CountdownLastSize = 2000;
// Shared by the grid's construction, the heading and row loops, the sample texts and the page
// copy, so these change together.
constexpr int NextRaceGridColumns = 5;
// The next race grid's columns are as wide as these in its font.
const QString NextRaceGridWidthTexts[NextRaceGridColumns] = {QStringLiteral("GridXX"), QStringLiteral("CarXX"),
                                                             QStringLiteral("Driver with big name"),
                                                             QStringLiteral("FreqXX"), QStringLiteral("TransponderXX")};
constexpr int ResultsColumns = 7;
constexpr int TopTenColumns = 4;
// Red on white while the countdown is urgent; grey while none runs.
const QColor UrgentText = ProgramColour::AlertText;
const QColor UrgentBack(Qt::white);
const QColor MultipleMonitorMainFormNoneText = ProgramColour::QuietOnFrame;

QWidget* MakePanel(const QString& Name, QWidget* Parent)
{
    QFrame* Panel = MakeNamedPanel(Name, Parent);
    Panel->setFrameShape(QFrame::StyledPanel);
    return Panel;
}

TtvStringGrid* MultipleMonitorMainMakeGrid(const QString& Name, int Columns, QWidget* Parent)
{
    TtvStringGrid* Grid = MakeNamedGrid(Name, Columns, 2, 1, Parent);
    Grid->SetEditAllowed(false);
    return Grid;
}

// A header above a grid and the grid, in a panel.
QWidget* MakeGridPanel(const QString& Name, QLabel*& Header, const QString& HeaderName, const QString& Caption,
                       TtvStringGrid*& Grid, const QString& GridName, int Columns, QWidget* Parent)
{
    QWidget* Panel = MakePanel(Name, Parent);
    auto* Column = new QVBoxLayout(Panel);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);
    // Header and Grid are references to the form's member pointers, so the caller's members are
    // filled here. The widgets belong to Panel through Qt's parent ownership and must not be
    // deleted by hand.
    Header = MakeNamedLabel(HeaderName, Caption, Panel);
    Header->setFrameShape(QFrame::Panel);
    Header->setAlignment(Qt::AlignCenter);
    Column->addWidget(Header);
    Grid = MultipleMonitorMainMakeGrid(GridName, Columns, Panel);
    Column->addWidget(Grid, 1);
    return Panel;
}

// Moves Panel into Parent, filling what room Parent's layout or splitter gives it.
void PlaceInto(QWidget* Panel, QWidget* Parent)
{
    // A splitter takes the panel over by itself, at position 0 and so ahead of its other panels.
    // With any other parent, setParent hides the panel, and the caller has to set its visibility
    // afterwards.
    if (auto* Splitter = qobject_cast<QSplitter*>(Parent)) {
        Splitter->insertWidget(0, Panel);
        return;
    }
    Panel->setParent(Parent);
    if (Parent->layout() != nullptr)
        Parent->layout()->addWidget(Panel);
}

// The platform colour number of a colour, as the page writes it.
TColor ColourNumber(const QColor& Colour) { return TColor(Colour.red() | (Colour.green() << 8) | (Colour.blue() << 16)); }

// Writes as many columns as the grid has at that moment, so the column count must be set before. A
// row list shorter than the grid is wide gives empty cells, because value() returns an empty
// string past the end. The row count is not adjusted here either; callers size the grid first.
void MultipleMonitorMainFillRows(TtvStringGrid* Grid, const TGridRows& Rows, int FirstRow)
{
    for (int Row = 0; Row < Rows.size(); ++Row)
        for (int Col = 0; Col < Grid->ColCount(); ++Col)
            Grid->SetCells(Col, FirstRow + Row, Rows[Row].value(Col));
}

// Headings and column widths from sample texts in the grid's font; Shown false gives width 0.
void SetHeadings(TtvStringGrid* Grid, const QStringList& Headings, const QStringList& WidthTexts, const QList<bool>& Shown = {})
{
    // Widths are measured in the font the grid has now, so a font change has to come before this
    // call.
    const QFontMetrics Metrics(Grid->font());
    Grid->SetColCount(int(Headings.size()));
    for (int Col = 0; Col < Headings.size(); ++Col) {
        Grid->SetCells(Col, 0, Headings[Col]);
        // Shown may be shorter than Headings: a missing entry counts as true. With Shown = {true,
        // false} and three headings, columns 0 and 2 get their text width and column 1 gets 0.
        Grid->SetColWidths(Col, Shown.value(Col, true) ? Metrics.horizontalAdvance(WidthTexts.value(Col)) : 0);
    }
    Grid->LoadColumnWidths();
    // A column switched off stays off whatever width was saved for it.
    for (int Col = 0; Col < Headings.size(); ++Col)
        if (!Shown.value(Col, true))
            Grid->SetColWidths(Col, 0);
}

// Both screens, those open.
QList<TMultipleMonitorMainForm*> OpenScreens()
{
    QList<TMultipleMonitorMainForm*> Screens;
    for (TMultipleMonitorMainForm* Screen : {MultipleMonitorsNormalMainScreen.data(), MultipleMonitorsSimpleMainScreen.data()})
        if (Screen != nullptr)
            Screens.append(Screen);
    return Screens;
}

// What the main window's next-race routines show, passed on to the open main screens.
class TFurtherMonitorsView : public TMainScreenView {
public:
    void ShowNextRace(const TNextRaceDetails& Details) override
    {
        // The labels are worked out for each screen separately, since their form depends on
        // whether the screen is the simple one.
        for (TMultipleMonitorMainForm* Screen : OpenScreens())
            Screen->ShowNextRaceLabels(FurtherMonitorNextRaceLabels(Details, Screen->Simple()));
    }
    void SetNextRaceGridHeadings(const TGridHeadings& Headings) override
    {
        for (TMultipleMonitorMainForm* Screen : OpenScreens())
            Screen->SetNextRaceGridHeadings(Headings);
    }
    void ShowNextRaceGrid(const TNextRaceGridDisplay& Grid) override
    {
        for (TMultipleMonitorMainForm* Screen : OpenScreens())
            Screen->ShowNextRaceGrid(Grid);
    }
    void ShowMarshals(const TMarshalsDisplay&) override {}
    // Left empty because the countdown label is driven by ShowCountdownText, which also carries
    // the look that decides the colours.
    void ShowCountdown(const QString&) override {}
    void ShowCountdownText(const QString& Text, int Look) override
    {
        for (TMultipleMonitorMainForm* Screen : OpenScreens())
            Screen->ShowCountdownText(Text, Look);
    }
    void ShowMemoryUsage(const TMemoryDisplay&) override {}
};
TFurtherMonitorsView TheFurtherMonitorsView;

// The view is set while a main screen is open.
void UpdateFurtherMonitorsView()
{
    // Has to run after each opening and closing. Passing null once the last screen is gone keeps
    // the next-race routines from working for screens that are not there.
    FurtherMonitorsView.Set(OpenScreens().isEmpty() ? nullptr : &TheFurtherMonitorsView);
}

} // namespace

// The name set here is provisional; SetSimple replaces it with the name of the variant.
TMultipleMonitorMainForm::TMultipleMonitorMainForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(FormName);
    BuildControls();
}

// Creates all controls once, as children of this form, so the member pointers stay valid for the
// form's life. PlaceInto may later move the grid panel, but only to another parent inside the same
// form.
void TMultipleMonitorMainForm::BuildControls()
{
    auto* Central = new QWidget(this);
    auto* Column = new QVBoxLayout(Central);
    Column->setContentsMargins(2, 2, 2, 2);
    auto* Rows = new TtvSplitter(Qt::Vertical, Central);
    Rows->setObjectName(QStringLiteral("MultipleMonitorsRowsSplitter"));
    Column->addWidget(Rows);

    TopPanel = MakePanel(QStringLiteral("TopPanel"), Rows);
    auto* Top = new QHBoxLayout(TopPanel);
    Top->setContentsMargins(0, 0, 0, 0);
    MultipleMonitorsGridSplitter = new TtvSplitter(Qt::Horizontal, TopPanel);
    MultipleMonitorsGridSplitter->setObjectName(QStringLiteral("MultipleMonitorsGridSplitter"));
    Top->addWidget(MultipleMonitorsGridSplitter);
    NextRacePanel = MakePanel(QStringLiteral("NextRacePanel"), MultipleMonitorsGridSplitter);
    auto* Next = new QVBoxLayout(NextRacePanel);
    NextRaceDetailsLabel1 = MakeNamedLabel(QStringLiteral("NextRaceDetailsLabel1"), QStringLiteral("Next Race:"), NextRacePanel);
    NextRaceDetailsLabel2 = MakeNamedLabel(QStringLiteral("NextRaceDetailsLabel2"), QString(), NextRacePanel);
    NextRaceDetailsLabel3 = MakeNamedLabel(QStringLiteral("NextRaceDetailsLabel3"), QString(), NextRacePanel);
    for (QLabel* Label : {NextRaceDetailsLabel1, NextRaceDetailsLabel2, NextRaceDetailsLabel3}) {
        QPalette Red = Label->palette();
        Red.setColor(QPalette::WindowText, ProgramColour::AlertOnFrame);
        Label->setPalette(Red);
        Label->setWordWrap(true);
        Next->addWidget(Label);
    }
    CountdownPanel = MakePanel(QStringLiteral("CountdownPanel"), NextRacePanel);
    auto* Countdown = new QVBoxLayout(CountdownPanel);
    Countdown->setContentsMargins(0, 0, 0, 0);
    CountdownLabel = MakeNamedLabel(QStringLiteral("CountdownLabel"), CountdownNone, CountdownPanel);
    CountdownLabel->setAlignment(Qt::AlignCenter);
    CountdownLabel->setAutoFillBackground(true);
    // Its font follows the panel; the text must not widen the panel in turn.
    CountdownLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Countdown->addWidget(CountdownLabel);
    // The panel is watched rather than the label, because the panel's size is what
    // CountdownPanelResize measures. The new font cannot cause another resize, since the label's
    // own size is ignored by the layout.
    CountdownPanel->installEventFilter(this);
    Next->addWidget(CountdownPanel, 1);
    MultipleMonitorsGridSplitter->addWidget(NextRacePanel);

    MultipleMonitorsNextRaceGridPanel = MakePanel(QStringLiteral("MultipleMonitorsNextRaceGridPanel"), MultipleMonitorsGridSplitter);
    auto* GridColumn = new QVBoxLayout(MultipleMonitorsNextRaceGridPanel);
    GridColumn->setContentsMargins(0, 0, 0, 0);
    GridColumn->setSpacing(0);
    NextRaceGridCaptionPanel = MakeNamedLabel(QStringLiteral("NextRaceGridCaptionPanel"), QString(), MultipleMonitorsNextRaceGridPanel);
    NextRaceGridCaptionPanel->setFrameShape(QFrame::Panel);
    NextRaceGridCaptionPanel->setAlignment(Qt::AlignCenter);
    GridColumn->addWidget(NextRaceGridCaptionPanel);
    MultipleMonitorsNextRaceGrid = MultipleMonitorMainMakeGrid(QStringLiteral("MultipleMonitorsNextRaceGrid"), NextRaceGridColumns,
                                            MultipleMonitorsNextRaceGridPanel);
    GridColumn->addWidget(MultipleMonitorsNextRaceGrid, 1);
    MultipleMonitorsGridSplitter->addWidget(MultipleMonitorsNextRaceGridPanel);
    MultipleMonitorsGridSplitter->setStretchFactor(0, 1);
    MultipleMonitorsGridSplitter->setStretchFactor(1, 1);
    // QSplitter treats these as relative weights when they do not add up to its real size, so 1
    // and 1 mean equal halves.
    MultipleMonitorsGridSplitter->setSizes({1, 1});
    Rows->addWidget(TopPanel);
    // Each splitter keeps the size its first control was given.
    Rows->SetControlComp(TopPanel);
    MultipleMonitorsGridSplitter->SetControlComp(NextRacePanel);

    ResultsPanel = MakePanel(QStringLiteral("ResultsPanel"), Rows);
    auto* Results = new QHBoxLayout(ResultsPanel);
    Results->setContentsMargins(0, 0, 0, 0);
    ResultsSplitter = new TtvSplitter(Qt::Horizontal, ResultsPanel);
    ResultsSplitter->setObjectName(QStringLiteral("MultipleMonitorsResults1Splitter"));
    Results->addWidget(ResultsSplitter);
    RaceResultsPanel = MakeGridPanel(QStringLiteral("RaceResultsPanel"), RaceResultsHeaderPanel, QStringLiteral("RaceResultsHeaderPanel"),
                                     QStringLiteral("Results for:"), MultipleMonitorsRaceResultsStringGrid,
                                     QStringLiteral("MultipleMonitorsRaceResultsStringGrid"), ResultsColumns, ResultsSplitter);
    PreviousRaceResultsPanel = MakeGridPanel(
        QStringLiteral("PreviousRaceResultsPanel"), PrevRaceResultsHeaderPanel, QStringLiteral("PrevRaceResultsHeaderPanel"),
        QString(), MultipleMonitorsPrevRaceResultsStringGrid, QStringLiteral("MultipleMonitorsPrevRaceResultsStringGrid"),
        ResultsColumns, ResultsSplitter);
    Top10Panel = MakeGridPanel(QStringLiteral("Top10Panel"), QualifiersPanel, QStringLiteral("QualifiersPanel"),
                               QStringLiteral("Top 10 Qualifiers for:"), MultipleMonitorsQualifyingStringGrid,
                               QStringLiteral("MultipleMonitorsQualifyingStringGrid"), TopTenColumns, ResultsSplitter);
    TopQualifiersPanel = MakeGridPanel(QStringLiteral("TopQualifiersPanel"), Panel2, QStringLiteral("Panel2"),
                                       QStringLiteral("Top Qualifiers:"), MultipleMonitorsTopQualifiersStringGrid,
                                       QStringLiteral("MultipleMonitorsTopQualifiersStringGrid"), TopTenColumns, ResultsSplitter);
    // The list order is the order from left to right: latest results, previous results, top ten,
    // top qualifiers.
    for (QWidget* Panel : {RaceResultsPanel, PreviousRaceResultsPanel, Top10Panel, TopQualifiersPanel})
        ResultsSplitter->addWidget(Panel);
    ResultsSplitter->SetControlComp(RaceResultsPanel);
    Rows->addWidget(ResultsPanel);
    Rows->setStretchFactor(0, 1);
    Rows->setStretchFactor(1, 1);
    setCentralWidget(Central);
    resize(1024, 700);
}

// Must run before next-race data arrives: FSimple decides the form of the labels, the percent used
// for the fonts and whether changes go to the page.
void TMultipleMonitorMainForm::SetSimple(bool Simple)
{
    FSimple = Simple;
    setObjectName(Simple ? QStringLiteral("MultipleMonitorsSimpleMainScreen") : QStringLiteral("MultipleMonitorsNormalMainScreen"));
    setWindowTitle(Simple ? SimpleMainScreenCaption : NormalMainScreenCaption);
}

QList<TtvStringGrid*> TMultipleMonitorMainForm::Grids() const
{
    return {MultipleMonitorsNextRaceGrid, MultipleMonitorsRaceResultsStringGrid, MultipleMonitorsPrevRaceResultsStringGrid,
            MultipleMonitorsQualifyingStringGrid, MultipleMonitorsTopQualifiersStringGrid};
}

// Falls back to the program font when there is no main window, or when the main window is itself
// one of these screens. Taking the size from such a screen would apply the percent to an already
// scaled font, and the text would change size again at every call.
double TMultipleMonitorMainForm::MainWindowFontSize()
{
    TtvFormScreen* Main = ApplicationMainForm();
    if (Main != nullptr && qobject_cast<TMultipleMonitorMainForm*>(Main) == nullptr)
        return Main->font().pointSizeF();
    return FontToQFont(GetFormProgramFont()).pointSizeF();
}

void TMultipleMonitorMainForm::SetupMultipleMonitorMainFonts()
{
    // Without preferences, or with this setting off, fonts, row heights and optional panels all
    // stay as they are.
    if (LivePreferences == nullptr || !LivePreferences->MultipleMonitorsCutDownMain)
        return;
    const TPreferences& P = *LivePreferences;
    const int Percent = MainScreenPercent(FSimple, P);
    QFont Font = font();
    Font.setPointSize(PercentOf(Percent, MainWindowFontSize()));
    setFont(Font);
    for (QLabel* Header : {RaceResultsHeaderPanel, PrevRaceResultsHeaderPanel, NextRaceGridCaptionPanel, QualifiersPanel, Panel2})
        Header->setFont(Font);
    const int Height = PercentOf(Percent, GridBaseRowHeight);
    for (TtvStringGrid* Grid : Grids()) {
        Grid->setFont(Font);
        Grid->HandleNeeded();
        // The default height covers rows added later; the loop below sets the rows that exist
        // already.
        Grid->SetDefaultRowHeight(Height);
        for (int Row = 0; Row < Grid->RowCount(); ++Row)
            Grid->SetRowHeights(Row, Height);
    }
    const std::pair<QWidget*, bool> Optional[] = {{Top10Panel, P.MultipleMonitorsShowTop10Qualifying},
                                                  {TopQualifiersPanel, P.MultipleMonitorsShowTopQualifiers}};
    // An unwanted panel is hidden in every case. A wanted one is shown only before
    // ArrangeSimpleStart has run; after that its current state is left alone, so a later font
    // update does not bring back a panel the simple screen has hidden.
    for (const auto& [Panel, Wanted] : Optional)
        if (!Wanted || !FStartArranged)
            Panel->setVisible(Wanted);
}

// The order matters. The font setup may show the optional panels, so it runs before the loop that
// hides them, and FStartArranged is set last so that later font setups no longer show them. The
// next-race details and the countdown are not in the list and stay visible.
void TMultipleMonitorMainForm::ArrangeSimpleStart()
{
    // RaceResultsPanel is no splitter, so the grid panel goes to the end of its column layout,
    // below the results header and grid.
    PlaceInto(MultipleMonitorsNextRaceGridPanel, RaceResultsPanel);
    SetupMultipleMonitorMainFonts();
    for (QWidget* Panel : {RaceResultsPanel, MultipleMonitorsNextRaceGridPanel, Top10Panel, TopQualifiersPanel,
                           PreviousRaceResultsPanel})
        Panel->setVisible(false);
    FStartArranged = true;
}

void TMultipleMonitorMainForm::ShowRaceResultsPanel()
{
    // isHidden tells whether the panel itself was hidden, not whether it can be seen on the
    // monitor, so the test also works while the window is not showing.
    if (!RaceResultsPanel->isHidden())
        return;
    MultipleMonitorsNextRaceGridPanel->setVisible(false);
    RaceResultsPanel->setVisible(true);
}

// The grid panel starts out inside RaceResultsPanel, and a child cannot be seen while its parent
// is hidden. It therefore moves to the splitter before the results panel is hidden. After the
// first move it stays in the splitter, and later calls only put it first again.
bool TMultipleMonitorMainForm::ShowNextRaceGridPanel()
{
    if (!MultipleMonitorsNextRaceGridPanel->isHidden())
        return false;
    // Moving the grid must not change its looks: font and row height are kept.
    const QFont Font = MultipleMonitorsNextRaceGrid->font();
    // The heading row's height stands for all rows, as the other routines give every row the same
    // height.
    const int Height = MultipleMonitorsNextRaceGrid->RowHeights(0);
    PlaceInto(MultipleMonitorsNextRaceGridPanel, ResultsSplitter);
    RaceResultsPanel->setVisible(false);
    MultipleMonitorsNextRaceGridPanel->setVisible(true);
    MultipleMonitorsNextRaceGrid->setFont(Font);
    for (int Row = 0; Row < MultipleMonitorsNextRaceGrid->RowCount(); ++Row)
        MultipleMonitorsNextRaceGrid->SetRowHeights(Row, Height);
    return true;
}

void TMultipleMonitorMainForm::ShowNextRaceLabels(const QStringList& Labels)
{
    // value() gives an empty text when fewer than three labels come in, so old text never stays on
    // the screen.
    NextRaceDetailsLabel1->setText(Labels.value(0));
    NextRaceDetailsLabel2->setText(Labels.value(1));
    NextRaceDetailsLabel3->setText(Labels.value(2));
    PageChanged();
}

void TMultipleMonitorMainForm::SetNextRaceGridHeadings(const TGridHeadings& Headings)
{
    // Read before the row count changes and set on all rows at the end, so added rows get the same
    // height as the old ones. A RowCount of 0 leaves the number of rows as it is.
    const int Height = MultipleMonitorsNextRaceGrid->RowHeights(0);
    if (Headings.RowCount > 0)
        MultipleMonitorsNextRaceGrid->SetRowCount(Headings.RowCount);
    const QFontMetrics Metrics(MultipleMonitorsNextRaceGrid->font());
    for (int Col = 0; Col < NextRaceGridColumns; ++Col) {
        MultipleMonitorsNextRaceGrid->SetCells(Col, 0, Headings.Headings.value(Col));
        MultipleMonitorsNextRaceGrid->SetColWidths(Col, Metrics.horizontalAdvance(NextRaceGridWidthTexts[Col]));
    }
    MultipleMonitorsNextRaceGrid->LoadColumnWidths();
    for (int Row = 0; Row < MultipleMonitorsNextRaceGrid->RowCount(); ++Row)
        MultipleMonitorsNextRaceGrid->SetRowHeights(Row, Height);
    PageChanged();
}

void TMultipleMonitorMainForm::ShowNextRaceGrid(const TNextRaceGridDisplay& Grid)
{
    NextRaceGridCaptionPanel->setText(Grid.Caption);
    // Runs over the rows the grid has, not the rows delivered: grid row 1 takes Rows[0], and grid
    // rows beyond the data are cleared. With 8 grid rows and 5 delivered, rows 6 and 7 become
    // empty. Delivered rows that do not fit are left out, so the headings call has to size the
    // grid first.
    for (int Row = 1; Row < MultipleMonitorsNextRaceGrid->RowCount(); ++Row)
        for (int Col = 0; Col < NextRaceGridColumns; ++Col)
            MultipleMonitorsNextRaceGrid->SetCells(Col, Row, Grid.Rows.value(Row - 1).value(Col));
    PageChanged();
}

void TMultipleMonitorMainForm::ShowCountdownText(const QString& Text, int Look)
{
    QPalette Palette = CountdownLabel->palette();
    // The normal colours are taken from the form, not from the label, because the label may still
    // carry the colours of an earlier urgent countdown.
    const QPalette Style = palette();
    Palette.setColor(QPalette::WindowText, Look == 2 ? UrgentText : Look == 0 ? MultipleMonitorMainFormNoneText : Style.color(QPalette::WindowText));
    Palette.setColor(QPalette::Window, Look == 2 ? UrgentBack : Style.color(QPalette::Window));
    CountdownLabel->setPalette(Palette);
    CountdownLabel->setText(Text);
    // A new text can be wider or narrower than the last one, so the font size is searched again
    // although the panel kept its size.
    CountdownPanelResize();
    PageChanged();
}

// Resizes the grid, clears it, then writes headings before rows, since SetHeadings fixes the
// column count that the row filling relies on. With no result rows only the heading row is left.
// PageChanged is not called, because the page copy holds nothing from the results grids.
void TMultipleMonitorMainForm::ShowResults(const TMonitorResults& Results, bool Last)
{
    TtvStringGrid* Grid = ResultsGrid(Last);
    QLabel* Header = Last ? RaceResultsHeaderPanel : PrevRaceResultsHeaderPanel;
    Grid->SetRowCount(int(Results.Rows.size()) + 1);
    Header->setText(MonitorResultsEmptyHeader);
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
        for (int Col = 0; Col < Grid->ColCount(); ++Col)
            Grid->SetCells(Col, Row, QString());
    // The same percent as in SetupMultipleMonitorMainFonts, so rows added by a longer result match
    // those set up there. Without preferences the base height is used unscaled.
    const int Height = LivePreferences ? PercentOf(MainScreenPercent(FSimple, *LivePreferences), GridBaseRowHeight) : GridBaseRowHeight;
    Grid->HandleNeeded();
    for (int Row = 0; Row < Grid->RowCount(); ++Row)
        Grid->SetRowHeights(Row, Height);
    Header->setText(Results.Header);
    SetHeadings(Grid, Results.Headings, Results.WidthTexts, Results.Shown);
    MultipleMonitorMainFillRows(Grid, Results.Rows, 1);
}

void TMultipleMonitorMainForm::ShowTopTen(const TMonitorTopTen& Top)
{
    QualifiersPanel->setText(Top.Header);
    // One row more than the list, for the heading row: ten qualifiers make 11 rows, filled from
    // row 1. Row 0 is left untouched here.
    MultipleMonitorsQualifyingStringGrid->SetRowCount(std::max(2, int(Top.Rows.size()) + 1));
    MultipleMonitorMainFillRows(MultipleMonitorsQualifyingStringGrid, Top.Rows, 1);
}

void TMultipleMonitorMainForm::ShowTopQualifiers(const TMonitorTopQualifiers& Top)
{
    TtvStringGrid* Grid = MultipleMonitorsTopQualifiersStringGrid;
    // Runs before the rows are filled, because it sets the column count. Without a Shown list
    // every column is visible.
    SetHeadings(Grid, Top.Headings, Top.WidthTexts);
    Grid->SetRowCount(std::max(2, int(Top.Rows.size()) + 1));
    MultipleMonitorMainFillRows(Grid, Top.Rows, 1);
}

QString TMultipleMonitorMainForm::ResultsHeader(bool Last) const
{
    return (Last ? RaceResultsHeaderPanel : PrevRaceResultsHeaderPanel)->text();
}

QString TMultipleMonitorMainForm::TopTenHeader() const { return QualifiersPanel->text(); }

QStringList TMultipleMonitorMainForm::NextRaceLabels() const
{
    return {NextRaceDetailsLabel1->text(), NextRaceDetailsLabel2->text(), NextRaceDetailsLabel3->text()};
}

QString TMultipleMonitorMainForm::CountdownText() const { return CountdownLabel->text(); }

QString TMultipleMonitorMainForm::GridCaption() const { return NextRaceGridCaptionPanel->text(); }

// Finds the panel by object name at any depth; an unknown name gives false. A panel that was not
// hidden itself counts as shown even when its parent is hidden.
bool TMultipleMonitorMainForm::PanelShown(const QString& Name) const
{
    const auto* Panel = findChild<QWidget*>(Name);
    return Panel != nullptr && !Panel->isHidden();
}

TMultipleMonitorPageData TMultipleMonitorMainForm::PageData() const
{
    TMultipleMonitorPageData Data;
    Data.ScreenOpen = true;
    Data.NextRaceLabels = NextRaceLabels();
    Data.GridCaption = GridCaption();
    // Row 0 is included, so the page receives the column headings as its first row.
    for (int Row = 0; Row < MultipleMonitorsNextRaceGrid->RowCount(); ++Row)
        Data.GridRows.append(MultipleMonitorsNextRaceGrid->Rows(Row).mid(0, NextRaceGridColumns));
    Data.CountdownText = CountdownLabel->text();
    // Red goes into the lowest byte and blue into the third: pure red becomes 255, pure blue
    // 16711680.
    Data.CountdownColour = ColourNumber(CountdownLabel->palette().color(QPalette::WindowText));
    return Data;
}

void TMultipleMonitorMainForm::PageChanged()
{
    // Changes made before the page runs are not handed over, which is why the normal screen's
    // setup hands over the full page once at its end.
    if (!FSimple && HTMLviaLANMultipleRunning)
        HandMultipleMonitorPage(PageData());
}

// Tries one point size more at a time and keeps it only if the text still fits in height and
// width. If 40 fits and 41 is too high, the loop stops with 40. The first size is used even when
// it does not fit, and an empty label is measured as if it showed the no-countdown text.
void TMultipleMonitorMainForm::CountdownPanelResize()
{
    QFont Font = CountdownLabel->font();
    const QString Text = CountdownLabel->text().isEmpty() ? CountdownNone : CountdownLabel->text();
    const int Room = CountdownPanel->height();
    // The panel's height decides; its width only keeps the text from being cut.
    const int Width = CountdownPanel->width();
    int Size = CountdownFirstSize;
    while (Size < CountdownLastSize) {
        Font.setPointSize(Size + 1);
        const QFontMetrics Metrics(Font);
        if (Metrics.height() > Room || Metrics.horizontalAdvance(Text) > Width)
            break;
        ++Size;
    }
    Font.setPointSize(Size);
    CountdownLabel->setFont(Font);
}

bool TMultipleMonitorMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == CountdownPanel && Event->type() == QEvent::Resize)
        CountdownPanelResize();
    // The event is only observed; passing it on lets the panel handle its own resize as usual.
    return TtvFormScreen::eventFilter(Watched, Event);
}

void TMultipleMonitorMainForm::FormShow() { SetupMultipleMonitorMainFonts(); }

void TMultipleMonitorMainForm::FormClose(TCloseAction& Action)
{
    // Until AllowClose has been called, a close request is turned down and the window stays open.
    // Only a permitted close is logged.
    if (!FCloseAllowed) {
        Action = caNone;
        return;
    }
    LogText(QStringLiteral("MultipleMonitorMainForm.OnClose"), QString());
    Action = caFree;
}

namespace {

// Opens the screen of that variant (or keeps the one open) and places it.
TMultipleMonitorMainForm* OpenMainScreen(bool Simple)
{
    QPointer<TMultipleMonitorMainForm>& Reference = Simple ? MultipleMonitorsSimpleMainScreen : MultipleMonitorsNormalMainScreen;
    // Read before CreateForm, which fills Reference; afterwards a new window could not be told
    // from one that was already open. Only a new window gets its variant and is moved to the
    // second screen, so an open one keeps its place.
    const bool Existed = !Reference.isNull();
    TMultipleMonitorMainForm* Screen = CreateForm(Reference, true, false, false);
    // For the drivers and the public: the keys stay with the operator's window.
    SetWindowRole(Screen, TWindowRole::Display);
    if (!Existed) {
        Screen->SetSimple(Simple);
        MoveToSecondScreen(Screen);
    }
    UpdateFurtherMonitorsView();
    Screen->show();
    return Screen;
}

// Fills the screens with the next race as the main window shows it.
void ShowNextRaceOnScreens()
{
    // Headings come first because they set the row count up to which the grid is then filled. The
    // data reaches the screens through the registered view, so OpenMainScreen must have run
    // before.
    SetupGridHeadings();
    DisplayNextRaceGrid();
    DisplayNextRace(QLatin1Char('M'), nullptr);
}

} // namespace

void SetupMultipleMonitorNormalMainScreen()
{
    TMultipleMonitorMainForm* Screen = OpenMainScreen(false);
    ShowNextRaceOnScreens();
    StartHTMLviaLANMultiple();
    LoadFormAttributes(Screen);
    // Set after the stored form attributes are loaded, so the screen's own percent has the last
    // word on fonts and row heights.
    Screen->SetupMultipleMonitorMainFonts();
    HandMultipleMonitorPage(Screen->PageData());
}

void SetupMultipleMonitorMainScreen()
{
    TMultipleMonitorMainForm* Screen = OpenMainScreen(true);
    ShowNextRaceOnScreens();
    StartHTMLviaLANMultiple();
    LoadFormAttributes(Screen);
    // Comes last because it hides panels that the earlier steps may have shown. It sets up the
    // fonts itself, so no separate call is needed.
    Screen->ArrangeSimpleStart();
}

void CloseMultipleMonitorMainScreen(bool Simple)
{
    QPointer<TMultipleMonitorMainForm>& Reference = Simple ? MultipleMonitorsSimpleMainScreen : MultipleMonitorsNormalMainScreen;
    if (!Simple) {
        // The page stops with its screen.
        HandMultipleMonitorPage(TMultipleMonitorPageData());
        ShutdownHTMLviaLANMultiple();
    }
    if (Reference) {
        TMultipleMonitorMainForm* Screen = Reference.data();
        // Without this, FormClose would refuse the close that follows.
        Screen->AllowClose();
        Screen->close();
        // Cleared at once, so the view update below counts this screen as closed even if the
        // window object is deleted a little later.
        Reference = nullptr;
    }
    UpdateFurtherMonitorsView();
}

void ApplyMultipleMonitorMainScreens(const TPreferences& Prior, const TPreferences& P)
{
    for (const bool Simple : {false, true}) {
        const bool Wanted = MainScreenWanted(Simple, P);
        const bool Open = Simple ? !MultipleMonitorsSimpleMainScreen.isNull() : !MultipleMonitorsNormalMainScreen.isNull();
        // A wanted screen is set up when it is not open, or when the prior settings did not want
        // it. One that was wanted before and is open is left as it is, so applying unrelated
        // settings does not throw a simple screen back to its starting layout.
        if (Wanted && (!Open || !MainScreenWanted(Simple, Prior))) {
            if (Simple)
                SetupMultipleMonitorMainScreen();
            else
                SetupMultipleMonitorNormalMainScreen();
        } else if (!Wanted && Open) {
            CloseMultipleMonitorMainScreen(Simple);
        }
    }
}

void MultipleMonitorsShowRaceResults()
{
    // The null test has to come first, as the settings are read through the pointer right after
    // it.
    if (LivePreferences == nullptr || !MainScreenWanted(true, *LivePreferences) || !MultipleMonitorsSimpleMainScreen)
        return;
    MultipleMonitorsSimpleMainScreen->ShowRaceResultsPanel();
}

void DisplayMultipleMonitorsTop10Qualifying(uint16_t Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List)
{
    Q_UNUSED(Match);
    LogText(QStringLiteral("DisplayMultipleMonitorsTop10Qualifying"), QString::number(Row) + QLatin1Char(',') + QString::number(Row));
    // The first row to arrive while the stored number is 0 claims the grid. If row 3 comes first,
    // a later call for row 5 is dropped, while another call for row 3 refreshes the list.
    if (Top10QualifyingRaceRow != 0 && Top10QualifyingRaceRow != Row)
        return;
    Top10QualifyingRaceRow = Row;
    const TMonitorTopTen Top = MonitorTopTen(RaceData->Name.GetValue(Row), List);
    for (TMultipleMonitorMainForm* Screen : OpenScreens())
        Screen->ShowTopTen(Top);
}

void DisplayMultipleMonitorsTopQualifiers()
{
    if (!MeetingDataLoaded)
        return;
    // Worked out once and shown on both screens, so they cannot differ.
    const TMonitorTopQualifiers Top = MonitorTopQualifiers();
    for (TMultipleMonitorMainForm* Screen : OpenScreens())
        Screen->ShowTopQualifiers(Top);
}

namespace {

TMultipleMonitorMainForm* FurtherMainScreen(bool Simple)
{
    return Simple ? MultipleMonitorsSimpleMainScreen.data() : MultipleMonitorsNormalMainScreen.data();
}

} // namespace

bool FurtherMainScreenOpen(bool Simple) { return FurtherMainScreen(Simple) != nullptr; }

void ShowResultsOnFurtherMainScreen(bool Simple, const TMonitorResults& Results, bool Latest)
{
    // A closed screen is skipped silently, so callers need not ask first whether it is open.
    if (TMultipleMonitorMainForm* Screen = FurtherMainScreen(Simple))
        Screen->ShowResults(Results, Latest);
}

bool ShowNextRaceGridPanelOnSimpleMainScreen()
{
    TMultipleMonitorMainForm* Screen = FurtherMainScreen(true);
    // False has two meanings here: the simple screen is closed, or its grid was already showing.
    return Screen != nullptr && Screen->ShowNextRaceGridPanel();
}
