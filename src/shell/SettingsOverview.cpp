/*
 * Builds a text report of the live settings and the loaded meeting, then shows it in a two-column
 * grid. SettingsOverviewLines reads the global state and passes each piece of text through a
 * TLineSink, which appends it to one list, so the order of the calls is the order of the rows on
 * screen. FillGrid copies that list into the grid and knows nothing of its meaning. The report is
 * a snapshot: ShowSettingsOverview builds it anew on each call, and nothing here refreshes it in
 * between. LivePreferences must point to a preferences object before any of the text is built.
 */
#include "shell/SettingsOverview.h"

#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "progression/DataFileDescriptions.h"
#include "race/RaceMonitorFeed.h"
#include "shell/BootFolder.h"
#include "shell/SendLogFilesForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer goes null by itself when the form is destroyed, so it never dangles after the window
// has gone.
QPointer<TOverviewForm> OverviewForm;

namespace {

// In pixels. SizeColumns gives the text column what is left of the viewport after this.
constexpr int HeadingColumnWidth = 125;
constexpr int StartMethodCount = 7;
// Race rows have numbered slots for the maximum after a sort; slots 1 to 4 are searched for
// overrides.
constexpr int GroupSlotsAfterSorting = 4;

QString SettingsOverviewNumber(int Value) { return QString::number(Value); }
QString SettingsOverviewOnOff(bool Value) { return Value ? QStringLiteral("On") : QStringLiteral("Off"); }

// The finals sorting letters the classes use.
QString SortingDescription(QChar Method)
{
    if (Method == QLatin1Char('B'))
        return QStringLiteral("Best Laps/Times");
    if (Method == QLatin1Char('A'))
        return QStringLiteral("Combined Result");
    // Any other letter gives an empty text, so the race row then shows "Sorting: " with nothing
    // after it.
    return QString();
}

// Adds lines, the heading on the first of each section only.
class TLineSink {
public:
    // The sink keeps a reference to the caller's list, not a copy, so the list must outlive the
    // sink.
    explicit TLineSink(QList<TOverviewLine>& Lines) : FLines(Lines) {}
    // Only remembers the heading. It reaches the list with the next Add, so a section that adds no
    // line leaves no row, and its heading is replaced by the next one.
    void Section(const QString& Heading) { FHeading = Heading; }
    void Add(const QString& Text)
    {
        FLines.append({FHeading, Text});
        // Clearing after the first line leaves the heading column empty for the rest of the
        // section.
        FHeading.clear();
    }

private:
    QList<TOverviewLine>& FLines;
    QString FHeading;
};

// "n, " for each round listed, "None" when no round is.
QString RoundList(const QList<int>& Rounds)
{
    if (Rounds.isEmpty())
        return QStringLiteral("None");
    QString Text;
    // The separator follows the last number too: rounds 2 and 5 give "2, 5, ".
    for (int Round : Rounds)
        Text += SettingsOverviewNumber(Round) + QStringLiteral(", ");
    return Text;
}

// Writes the meeting's part of the report. The general preference values come first and are
// followed by a line saying whether single races or classes override them, so the wording "Above
// ..." depends on the order of the Add calls.
void AddMeetingSection(TLineSink& Sink, const TPreferences& P)
{
    Sink.Section(P.DescriptionMeeting + QStringLiteral(" Setup"));
    // Without a loaded meeting the section is this one line, and the return keeps the code below
    // from reading the race tables.
    if (!MeetingDataLoaded) {
        Sink.Add(QStringLiteral("No entries made"));
        return;
    }
    Sink.Add(QStringLiteral("Meeting in: ") + SaveDirectory);
    Sink.Add(P.DescriptionMeeting + QStringLiteral(" Description: ") + MeetingDescription);
    // The tables are read with indexes from 1 up to and including their length, here and in the
    // loops below.
    const int Rows = RaceData->Name.GetLength();
    for (int Row = 1; Row <= Rows; ++Row)
        Sink.Add(OverviewRaceRowText(Row));
    // The lines in this block refer to the race rows above them, so they are left out when there
    // are none.
    if (Rows > 0) {
        bool TimesOverridden = false;
        bool StartsOverridden = false;
        // A race counts as overridden when its time is not 0 or its start method is not
        // START_DEFAULT. One such race is enough to set the flag for the whole meeting, and with
        // no races both flags stay false, which gives the "none overridden" texts.
        for (int Race = 1; Race <= OverallRaces->RacePointer.GetLength(); ++Race) {
            TimesOverridden = TimesOverridden || OverallRaces->RaceTime.GetValue(Race) != 0;
            StartsOverridden = StartsOverridden || OverallRaces->StartMethod.GetValue(Race) != QChar(START_DEFAULT);
        }
        Sink.Add(TimesOverridden ? QStringLiteral("Some race times have been overridden on the Meeting Tab")
                                 : QStringLiteral("Above race times will be used, none overridden on the Meeting Tab"));
        Sink.Add(StartsOverridden ? QStringLiteral("Some start methods have been overridden on the Meeting Tab")
                                  : QStringLiteral("Above start methods will be used, none overridden on the Meeting Tab"));
        // Only rounds up to NumberOfHeatRounds are looked at; a flag stored for a higher round
        // does not show.
        QList<int> Excluded;
        for (int Round = 1; Round <= NumberOfHeatRounds; ++Round)
            if (P.SortFinalsExcludedRounds.GetValue(Round))
                Excluded << Round;
        Sink.Add(P.DescriptionMeetingRound + QStringLiteral("s excluded from sorting for ") + P.DescriptionMeetingFinal +
                 QStringLiteral(": ") + RoundList(Excluded));
        // A 0 marks an unused entry and is skipped, so stored values of 3, 0 and 5 are shown as
        // "3, 5, ". The length of this table also sets how many groups the exclusion line below
        // goes through.
        QList<int> SortBefore;
        const int SortGroups = P.SortHeatsBeforeRoundNumbers.GetLength();
        for (int K = 1; K <= SortGroups; ++K)
            if (P.SortHeatsBeforeRoundNumbers.GetValue(K) != 0)
                SortBefore << P.SortHeatsBeforeRoundNumbers.GetValue(K);
        Sink.Add(QStringLiteral("Regrades/Heat Sorts: sort BEFORE ") + P.DescriptionMeetingRound + QStringLiteral(": ") +
                 RoundList(SortBefore));
        // All groups share one line. If the round description is "Round" and group 1 excludes
        // rounds 1 and 2, its part reads "Round1 Excl:1, 2, ". The number after the word is the
        // group's index K, not a round number.
        QString Groups = P.DescriptionMeetingRound + QStringLiteral("s excluded from Regrades/Heat Sorts: ");
        for (int K = 1; K <= SortGroups; ++K) {
            QList<int> GroupExcluded;
            for (int Round = 1; Round <= NumberOfHeatRounds; ++Round)
                if (P.SortHeatsExcludedRounds.GetValue(K, Round) != 0)
                    GroupExcluded << Round;
            Groups += P.DescriptionMeetingRound + SettingsOverviewNumber(K) + QStringLiteral(" Excl:") + RoundList(GroupExcluded);
        }
        Sink.Add(Groups);
    }
    // These two limits come from the preferences, so they are shown even if the meeting has no
    // race rows.
    Sink.Add(QStringLiteral("Maximum cars that can be entered into a race: ") + SettingsOverviewNumber(P.MaximumCarsInRace));
    Sink.Add(QStringLiteral("Maximum cars placed in a race after a sort: ") + SettingsOverviewNumber(P.SortMaximumCars));
    if (Rows > 0) {
        // Any value other than 0 in any slot of any row counts as an override of the maximum shown
        // above.
        bool MaximumOverridden = false;
        for (int Row = 1; Row <= Rows; ++Row)
            for (int Slot = 1; Slot <= GroupSlotsAfterSorting; ++Slot)
                MaximumOverridden = MaximumOverridden || RaceData->InEachGroupAfterSorting.GetValue(Row, Slot) != 0;
        Sink.Add(MaximumOverridden ? QStringLiteral("Some maximum after a sort have been overridden on the Races Tab")
                                   : QStringLiteral("Above maximum after a sort will be used, none overridden on the Races Tab"));
    }
}

// Describes the chosen preferences and data files. The numbers come from the preferences, while
// the database and record descriptions come from globals kept elsewhere.
void AddSettingsSection(TLineSink& Sink, const TPreferences& P)
{
    Sink.Section(QStringLiteral("Tarvex Settings:"));
    Sink.Add(QStringLiteral("Current Preferences: (") + SettingsOverviewNumber(CurrentPreferenceNumber) + QStringLiteral(") ") + P.Description);
    // Several point scores can be selected at once, each giving its own line; with none selected
    // no line is added at all.
    for (int N = 1; N <= P.SelectedDriverPScore.GetLength(); ++N)
        if (P.SelectedDriverPScore.GetValue(N))
            Sink.Add(QStringLiteral("Driver Point Score: (") + NumberToFileCode(uint16_t(N)) + QStringLiteral(") ") +
                     GetDataFileDescription(QChar(ROLLBACK_POINT_SCORE), uint16_t(N)));
    // Selection 0 stands for no database; the description is then left out, whatever it holds. The
    // track records line below works the same way.
    Sink.Add(QStringLiteral("Database: ") +
             (P.SelectedDataBase == 0 ? QStringLiteral(" (none)")
                                      : QStringLiteral(" (") + SettingsOverviewNumber(P.SelectedDataBase) + QStringLiteral(") ") + DatabaseDescription));
    Sink.Add(QStringLiteral("Track Records/PBs: ") +
             (P.SelectedTrackRecordsPBs == 0
                  ? QStringLiteral(" (none)")
                  : QStringLiteral(" (") + SettingsOverviewNumber(P.SelectedTrackRecordsPBs) + QStringLiteral(") ") + FastestTimesDescription));
}

}  // namespace

// Joins one class's table entries into a single line. Row counts from 1 and must exist in
// RaceData, as nothing is checked here. With name "Stock", group "A", 4 heats and 3 finals of 5
// minutes, and the descriptions "Heats" and "Finals", it begins "Stock A, 4 Heats (5 mins) 3
// Finals (5 mins) Start Method: ".
QString OverviewRaceRowText(int Row)
{
    const TPreferences& P = *LivePreferences;
    // One unit serves both heats and finals: 1 means minutes and every other value is shown as
    // laps.
    const bool Minutes = RaceData->DurnMth.GetValue(Row) == 1;
    const int Finals = RaceData->NumberFinals.GetValue(Row);
    const QChar Sorting = RaceData->SortFinalsMethod.GetValue(Row);
    QString Text = RaceData->Name.GetValue(Row) + QLatin1Char(' ') + RaceData->Group.GetValue(Row) + QStringLiteral(", ") +
                   SettingsOverviewNumber(RaceData->NumberHeats.GetValue(Row)) + QLatin1Char(' ') + P.DescriptionMeetingHeat +
                   QStringLiteral(" (") + SettingsOverviewNumber(RaceData->DefaultHeatTime.GetValue(Row)) + QLatin1Char(' ') +
                   (Minutes ? QStringLiteral("mins") : QStringLiteral("Laps")) + QStringLiteral(") ") + SettingsOverviewNumber(Finals) +
                   QLatin1Char(' ') + P.DescriptionMeetingFinal + QStringLiteral(" (") +
                   SettingsOverviewNumber(RaceData->DefaultFinalTime.GetValue(Row)) + QLatin1Char(' ') +
                   (Minutes ? QStringLiteral("mins") : QStringLiteral("laps")) + QStringLiteral(") Start Method: ") +
                   GetDescriptionByKey(P.RaceStartDescriptions, StartMethodCount, RaceData->Start.GetValue(Row)) +
                   QStringLiteral(", Sorting: ") + SortingDescription(Sorting);
    // Dropped heats are shown only for the combined result. Method 2 makes the number a
    // percentage: a value of 25 reads "Drop: 25%", with any other method "Drop: 25".
    if (Sorting == QLatin1Char('A')) {
        Text += QStringLiteral(", Drop: ") + SettingsOverviewNumber(RaceData->DropHeatsQualifying.GetValue(Row));
        if (RaceData->DropHeatsQualifyingMethod.GetValue(Row) == 2)
            Text += QLatin1Char('%');
    }
    // Dropped legs are shown only when the class runs more than one final.
    if (Finals > 1)
        Text += QStringLiteral(", Multi-Finals: ") + SettingsOverviewNumber(Finals) + QStringLiteral(" Drop: ") +
                SettingsOverviewNumber(RaceData->DroppedLegs.GetValue(Row));
    return Text;
}

// Puts the sections together in their screen order. Everything is read from globals at the time of
// the call, and the list returned holds plain text that does not follow later changes.
QList<TOverviewLine> SettingsOverviewLines()
{
    QList<TOverviewLine> Lines;
    TLineSink Sink(Lines);
    const TPreferences& P = *LivePreferences;

    Sink.Section(QStringLiteral("Tarvex"));
    Sink.Add(QStringLiteral("Version ") + ExeVersion + QLatin1Char('.') + ExeRelease);
    Sink.Add(QStringLiteral("Release Build"));

    AddMeetingSection(Sink, P);

    Sink.Section(QStringLiteral("Directories"));
    Sink.Add(QStringLiteral("Basic Data Area: ") + DataArea);
    Sink.Add(QStringLiteral("Version Data Area: ") + VersionDataArea);
    Sink.Add(QStringLiteral("Backup Data Area: ") + BackupDataRoot);
    Sink.Add(QStringLiteral("Save Folder: ") + SaveDirectory);
    Sink.Add(QStringLiteral("HTML/LAN Temp: ") + HTMLviaLANTemp);

    AddSettingsSection(Sink, P);

    Sink.Section(QStringLiteral("Tarvex Files:"));
    Sink.Add(QStringLiteral("INI File: ") + BootIniFileName);
    // The path is only put together for display; the file is neither opened nor checked.
    Sink.Add(QStringLiteral("Settings File: ") + JoinPath(VersionDataArea, QStringLiteral("Settings.ini")));
    Sink.Add(QStringLiteral("Log File: ") + GetLogFileName());

    Sink.Section(QStringLiteral("View Settings:"));
    // Each entry pairs a caption with its preference flag, and the loop below turns it into a
    // line. The list's order is the order shown, so a further view setting needs just one more
    // entry.
    const QList<QPair<QString, bool>> Views{
        {QStringLiteral("Database: "), P.OptionsDatabase},
        {QStringLiteral("Quick Driver Entry: "), P.OptionsQuickDriverEntry},
        {QStringLiteral("Skill Level: "), P.OptionsSkill},
        {QStringLiteral("ID#1 Values: "), P.OptionsID1},
        {QStringLiteral("ID#2 Values: "), P.OptionsID2},
        {QStringLiteral("ID#3: "), P.OptionsID3},
        {QStringLiteral("PreCalc Grids: "), P.OptionsPreCalcGrids},
        {QStringLiteral("Christmas Trees/Bump Ups: "), P.OptionsChTrees},
        {QStringLiteral("Roll Start: "), P.OptionsRollStart},
        {QStringLiteral("Inidividual Grid Start: "), P.OptionsIGridStart},
        {QStringLiteral("Multiple Finals (Legs): "), P.OptionsMultipleFinals},
        {QStringLiteral("Rounds Races (no finals): "), P.OptionsRoundsRaces},
        {QStringLiteral("Track Records/PBs: "), P.OptionsFastest},
        {QStringLiteral("Transponders: "), P.OptionsTransponders},
        {QStringLiteral("\"Back Doors\" Menu: "), P.OptionsBackDoors},
        {QStringLiteral("HTML via LAN: "), P.OptionsHTMLviaLAN},
        {QStringLiteral("Multiple Monitors: "), P.OptionsMultipleMonitors},
        {QStringLiteral("Master/Slave over LAN: "), P.OptionsMasterSlave},
    };
    for (const auto& [Caption, On] : Views)
        Sink.Add(Caption + SettingsOverviewOnOff(On));

    Sink.Section(QStringLiteral("Race Monitor"));
    // Port and host appear only while the feed is switched on.
    Sink.Add(P.RaceMonitor ? QStringLiteral("On, via port: ") + SettingsOverviewNumber(RaceMonitorPort) + QStringLiteral(" Host: ") +
                                 RaceMonitorHostAddress
                           : QStringLiteral("Off"));
    return Lines;
}

// Builds the window with an empty grid; FillGrid adds the content later. The widgets belong to
// Centre, which setCentralWidget hands to the window, so they are destroyed with it and need no
// delete.
TOverviewForm::TOverviewForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("OverviewForm"));
    setWindowTitle(QStringLiteral("Overview"));
    auto* Centre = new QWidget(this);
    auto* Layout = new QVBoxLayout(Centre);
    OverviewStringGrid = new TtvStringGrid(Centre);
    OverviewStringGrid->setObjectName(QStringLiteral("OverviewStringGrid"));
    OverviewStringGrid->SetColCount(2);
    OverviewStringGrid->SetRowCount(1);
    // Row 0 is the fixed header row, which is why the lines start at row 1.
    OverviewStringGrid->SetFixedRows(1);
    OverviewStringGrid->SetFixedCols(0);
    OverviewStringGrid->SetOptions(DefaultGridOptions | goRowSelect);
    Layout->addWidget(OverviewStringGrid);
    auto* Bar = new QHBoxLayout;
    SendLogButton = new QPushButton(QStringLiteral("Send Log"), Centre);
    SendLogButton->setObjectName(QStringLiteral("SendLogButton"));
    CloseButton = new QPushButton(QStringLiteral("Close"), Centre);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    Bar->addWidget(SendLogButton);
    Bar->addStretch();
    Bar->addWidget(CloseButton);
    Layout->addLayout(Bar);
    setCentralWidget(Centre);
    resize(920, 640);
    connect(SendLogButton, &QPushButton::clicked, this, [] { CompressLogFile(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
}

// Asks for the form to be freed on closing instead of being kept hidden, after which OverviewForm
// is null again.
void TOverviewForm::FormClose(TCloseAction& Action) { Action = caFree; }

// The base class handles the event first; then the text column is fitted to the new width.
void TOverviewForm::resizeEvent(QResizeEvent* Event)
{
    TtvFormScreen::resizeEvent(Event);
    SizeColumns();
}

void TOverviewForm::SizeColumns()
{
    // The grid's room is known only once the window's layout has placed it.
    if (centralWidget() != nullptr && centralWidget()->layout() != nullptr)
        centralWidget()->layout()->activate();
    OverviewStringGrid->SetColWidths(0, HeadingColumnWidth);
    // Takes the heading column and 2 more pixels off the visible width: 900 pixels leave 773 for
    // the text. The lower bound of 0 keeps a very narrow window from asking for a negative width.
    OverviewStringGrid->SetColWidths(1, std::max(0, OverviewStringGrid->viewport()->width() - HeadingColumnWidth - 2));
}

void TOverviewForm::FillGrid(const QList<TOverviewLine>& Lines)
{
    // Cutting the grid down to its header first drops the rows of an earlier fill, which would
    // otherwise remain below a shorter list.
    OverviewStringGrid->SetRowCount(1);
    OverviewStringGrid->SetRows(0, {QString(), QString()});
    for (int I = 0; I < Lines.size(); ++I) {
        OverviewStringGrid->SetRowCount(I + 2);
        OverviewStringGrid->SetRows(I + 1, {Lines[I].Heading, Lines[I].Text});
    }
}

// The form is shown before its columns are sized, because the width available is taken from the
// laid-out grid. LogEnter and LogExit must stay paired around the work.
void ShowSettingsOverview()
{
    const QString Name = QStringLiteral("ShowSettingsOverview");
    LogEnter(Name);
    TOverviewForm* Form = CreateForm(OverviewForm, true, false, false);
    Form->ShowForm(false, false);
    Form->SizeColumns();
    Form->FillGrid(SettingsOverviewLines());
    LogExit(Name);
}
