#pragma once
// The main screens on further monitors for drivers and spectators: the next race with its
// countdown and starting grid, the results of the last and the previous race, the top ten of a
// qualifying list and the top qualifier of each class. The normal variant shows all of it (and
// feeds the local-network page); the simple one alternates between the last race's results and
// the next race's grid. What they show is worked out in race/MultipleMonitors.

#include "kit/tvFormScreen.h"
#include "race/LiveOutputs.h"
#include "model/MainScreenView.h"
#include "race/MultipleMonitors.h"

#include <QPointer>
#include <QStringList>

class QLabel;
class QSplitter;
class TtvSplitter;
class QWidget;
class TtvStringGrid;
struct TMultipleMonitorPageData;

// Its fonts are its own percent of the main window's: the program font that re-created windows
// take (the start-up's, a preference applied) is followed by them again.
class TMultipleMonitorMainForm : public TtvFormScreen, public TtvFormRecreateHook {
    Q_OBJECT
public:
    explicit TMultipleMonitorMainForm(QWidget* Parent = nullptr);

    // The simple variant (set once, right after the window is made).
    void SetSimple(bool Simple);
    bool Simple() const { return FSimple; }
    // The user cannot close the screen; the preferences routine allows it first.
    void AllowClose() { FCloseAllowed = true; }

    // What the next-race grid and details of the main window show, in this screen's form.
    void ShowNextRaceLabels(const QStringList& Labels);
    void SetNextRaceGridHeadings(const TGridHeadings& Headings);
    void ShowNextRaceGrid(const TNextRaceGridDisplay& Grid);
    // The countdown: Look 0 grey, 1 normal, 2 urgent (red on white).
    void ShowCountdownText(const QString& Text, int Look);

    // The results grid (Last) or the previous-results grid.
    void ShowResults(const TMonitorResults& Results, bool Last);
    void ShowTopTen(const TMonitorTopTen& Top);
    void ShowTopQualifiers(const TMonitorTopQualifiers& Top);

    // Fonts, row heights and the optional panels, by the screen's percent of the main window.
    void SetupMultipleMonitorMainFonts();
    // The simple screen's start: only the next-race panel, the grid panel kept in the results.
    void ArrangeSimpleStart();
    // The simple screen's two states: results instead of the next race grid and back.
    void ShowRaceResultsPanel();
    // True when the grid was hidden and is shown now.
    bool ShowNextRaceGridPanel();

    // What the local-network page copies of the screen.
    TMultipleMonitorPageData PageData() const;

    // Read by tests and the screenshots.
    TtvStringGrid* NextRaceGrid() const { return MultipleMonitorsNextRaceGrid; }
    TtvStringGrid* ResultsGrid(bool Last) const
    {
        return Last ? MultipleMonitorsRaceResultsStringGrid : MultipleMonitorsPrevRaceResultsStringGrid;
    }
    TtvStringGrid* TopTenGrid() const { return MultipleMonitorsQualifyingStringGrid; }
    TtvStringGrid* TopQualifiersGrid() const { return MultipleMonitorsTopQualifiersStringGrid; }
    QString ResultsHeader(bool Last) const;
    QString TopTenHeader() const;
    QStringList NextRaceLabels() const;
    QString CountdownText() const;
    QString GridCaption() const;
    // Which panels are shown (not hidden by the screen itself): "RaceResultsPanel",
    // "MultipleMonitorsNextRaceGridPanel", "Top10Panel", ...
    bool PanelShown(const QString& Name) const;
    // The font size the main window's fonts are taken from.
    static double MainWindowFontSize();

protected:
    void FormClose(TCloseAction& Action) override;
    void FormShow() override;
    void FormRecreated() override { SetupMultipleMonitorMainFonts(); }
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildControls();
    void CountdownPanelResize();
    // Hands the page thread what the normal screen shows now.
    void PageChanged();
    QList<TtvStringGrid*> Grids() const;

    bool FSimple = false;
    bool FCloseAllowed = false;
    // The simple screen's start hid the optional panels: only the next race shows until the
    // results come. The fonts, run again at every showing, may hide them, never show them again.
    bool FStartArranged = false;

    QWidget* TopPanel = nullptr;
    QWidget* NextRacePanel = nullptr;
    QLabel* NextRaceDetailsLabel1 = nullptr;
    QLabel* NextRaceDetailsLabel2 = nullptr;
    QLabel* NextRaceDetailsLabel3 = nullptr;
    QWidget* CountdownPanel = nullptr;
    QLabel* CountdownLabel = nullptr;
    TtvSplitter* MultipleMonitorsGridSplitter = nullptr;
    QWidget* MultipleMonitorsNextRaceGridPanel = nullptr;
    QLabel* NextRaceGridCaptionPanel = nullptr;
    TtvStringGrid* MultipleMonitorsNextRaceGrid = nullptr;
    QWidget* ResultsPanel = nullptr;
    TtvSplitter* ResultsSplitter = nullptr;
    QWidget* RaceResultsPanel = nullptr;
    QLabel* RaceResultsHeaderPanel = nullptr;
    TtvStringGrid* MultipleMonitorsRaceResultsStringGrid = nullptr;
    QWidget* PreviousRaceResultsPanel = nullptr;
    QLabel* PrevRaceResultsHeaderPanel = nullptr;
    TtvStringGrid* MultipleMonitorsPrevRaceResultsStringGrid = nullptr;
    QWidget* Top10Panel = nullptr;
    QLabel* QualifiersPanel = nullptr;
    TtvStringGrid* MultipleMonitorsQualifyingStringGrid = nullptr;
    QWidget* TopQualifiersPanel = nullptr;
    QLabel* Panel2 = nullptr;
    TtvStringGrid* MultipleMonitorsTopQualifiersStringGrid = nullptr;
};

// The two main screens; null while closed.
extern QPointer<TMultipleMonitorMainForm> MultipleMonitorsNormalMainScreen;
extern QPointer<TMultipleMonitorMainForm> MultipleMonitorsSimpleMainScreen;
inline const QString NormalMainScreenCaption = QStringLiteral("Multiple Monitors Normal Race Main Screen");
inline const QString SimpleMainScreenCaption = QStringLiteral("Multiple Monitors Simple Race Main Screen");

// Opens the normal main screen (with the page thread) and the simple one.
void SetupMultipleMonitorNormalMainScreen();
void SetupMultipleMonitorMainScreen();
// Closes the main screen of that variant (the normal one stops the page thread).
void CloseMultipleMonitorMainScreen(bool Simple);
// Brings the main screens in line with changed settings: a screen whose settings were switched
// on opens, one switched off closes.
void ApplyMultipleMonitorMainScreens(const TPreferences& Prior, const TPreferences& P);
// Fills the Top 10 grid with the ranked List of race row Row's class; a grid that shows another
// row's list keeps it.
void DisplayMultipleMonitorsTop10Qualifying(uint16_t Row, TResizeMatchDriverInfo& Match, TResizeTempDriver& List);
// Fills the top qualifiers grid of both screens.
void DisplayMultipleMonitorsTopQualifiers();
