#pragma once
// The race results window: the sorted results, one driver's laps, sector times and every passing
// as the decoder reported it, for the race just run or a race read from its result file.

#include "kit/tvFormScreen.h"
#include "model/Preferences.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QCloseEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QComboBox;
class TResizeRunRace;
class TtvStringGrid;

class TDisplayResultsForm : public TtvFormScreen {
public:
    TDisplayResultsForm();
    ~TDisplayResultsForm() override;

    // Shows the race: the current race when FileName is empty, else the file's race (false, and
    // nothing shown, when it cannot be read).
    bool LoadRace(const QString& FileName);
    TResizeRunRace& Race() const { return *DisplayResultsData; }
    bool IsCurrentRace() const { return SavedFilename.isEmpty(); }

    void DisplayResultsSorted();
    // Car 0: the first car with an unresolved problem, else car 1.
    void DisplayResultsSplits(int Car);
    void DisplaySectorTimes(int Car);
    void DisplayResultsDump();
    void ResultsCheckMenu();
    bool UnresolvedProbs() const;
    void SpeakRaceResults();
    void SpeakRaceComments();
    void PreviousDriver();
    void NextDriver();

    // The corrections (the tool bar's and the buttons' handlers).
    void ConfirmButtonClick();
    void LapExtraButtonClick();
    void LapLessButtonClick();
    void ZeroClick();
    void EnterTimesClick();
    void EnterLapTimeToolButtonClick();
    void SplitsStringGridOnCellEditor(int Col, int Row);
    void AddFinishLapButtonClick();
    void AddDriverButtonClick();
    void AllocateMissingLabelClick();
    void ResultsPrintingClick();
    // The race's details and results in a job of their own, titled "Race Results".
    void PrtResultsClick();
    void OkButtonClick();
    void CancelButtonClick();
    // The print options ticked in the window.
    TPrintRaceInfo PrintOptions() const;

    // Setting 0 means the last car; a number above the cars means car 1.
    void SetCurrentCarNo(int Car);
    int GetCurrentCarNo() const;

    QTabWidget* RaceResultsPageControl = nullptr;
    TtvStringGrid* SortedStringGrid = nullptr;
    TtvStringGrid* SplitsStringGrid = nullptr;
    TtvStringGrid* DumpStringGrid = nullptr;
    QListWidget* AMBrcNumsListBox = nullptr;
    QListWidget* AMBrcInfoListBox = nullptr;
    QComboBox* MoveToDriverComboBox = nullptr;
    QLabel* DriverDetailsLabel1 = nullptr;
    QLabel* DriverDetailsLabel2 = nullptr;
    QLabel* StatusMessage1 = nullptr;
    QPushButton* CallResultsButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* ConfirmButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* AddLapButton = nullptr;
    QPushButton* DeductLapButton = nullptr;
    QPushButton* DisqualifyButton = nullptr;
    QPushButton* EnterTimeButton = nullptr;
    QPushButton* SplitEditButton = nullptr;
    QPushButton* AddFinishButton = nullptr;
    QPushButton* AllocateButton = nullptr;
    QPushButton* AddDriverButton = nullptr;
    QCheckBox* PrintAnalysisCheckBox = nullptr;
    QCheckBox* PrintProgressiveCheckBox = nullptr;
    QLabel* RollPanel = nullptr;
    QAction* PreviousDriverAction = nullptr;
    QAction* NextDriverAction = nullptr;
    bool SearchedDriver = false;
    // Lap times may be edited in the lap grid (after "Split/Edit").
    bool DirectEditing = false;

protected:
    void FormClose(TCloseAction& Action) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void FillList(QComboBox* Box);
    void DispAdjt(int Car);
    int CarCount() const;
    bool CarHasDriver(int Car) const;
    void SizeListsToItems();
    void ShowRollingStart(int Car);
    void RefreshPageInView();
    void SetCarName(int Car, const QString& Name);
    // The close of the race just run refused: the car that holds it shown, and why.
    void ShowWhyCloseWaits();
    // The closing of the race just run: its corrections stored, the printout, the hand-over.
    void CloseCurrentRace();
    void CloseStoredRace();

    TResizeRunRace* DisplayResultsData = nullptr;
    std::unique_ptr<TResizeRunRace> ResultsData;
    QString SavedFilename;
    mutable QMutex CurrentCarNoCriticalSection;
    int FCurrentCarNo = 1;
    bool FCancelling = false;
    // Closing by itself at the last Confirm ("close results if OK"), not at the user's Close.
    bool FClosingOnItsOwn = false;
    bool FClosed = false;  // the closing work runs once, however the window closes

    TtvStringGrid* SectorLapsStringGrid = nullptr;
    QWidget* SectorTimesTabSheet = nullptr;
    QTextEdit* NextRaceRichEdit = nullptr;
    QComboBox* SectorLapsSelectComboBox = nullptr;
    QPushButton* CallCommentsButton = nullptr;
    QCheckBox* PrintResultsCheckBox = nullptr;
    QCheckBox* PrintRecordedLapsCheckBox = nullptr;
    QCheckBox* PrintLapsInOrderCheckBox = nullptr;
};

// The open results windows, the first free of the slots taken by the next.
inline constexpr int ResultsWindowSlots = 101;
extern QPointer<TDisplayResultsForm> ResultsWindows[ResultsWindowSlots];

// Opens a results window (see DisplayResultsProc); the window, or null when none was opened.
TDisplayResultsForm* OpenResultsWindow(const QString& FileName, int SortMode, const QString& DriverName);
