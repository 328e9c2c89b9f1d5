#pragma once
// The "Adjust Race Results" window: the race results of a folder and the drivers of the entries,
// with the commands that open a result for correction, take one out of the results, search a
// driver's results, take a lap off or zero a driver's best result, or send a result to the slave.
// What the commands do is resultswindow/AdjustResults; the window only keeps the choice and the
// state of its buttons.

#include "kit/tvCustomDialogForm.h"
#include "kit/tvSeam.h"
#include "resultswindow/AdjustResults.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

// Mode "S" of the window: only the race list, "Send to Slave" and "&Close".
inline const QString AdjustModeSendToSlave = QStringLiteral("S");

class TWhatAdjustResultsForm : public TCustomDialogForm {
    Q_OBJECT

public:
    TWhatAdjustResultsForm(const QString& Folder, const QString& Mode, QObject* AOwner = nullptr);
    ~TWhatAdjustResultsForm() override;

    // The folder whose race results are listed and searched.
    QString ResultsDirectory;

    // The texts of the lists as shown.
    QStringList RaceTexts() const;
    QStringList DriverTexts() const;
    // Chooses list entry Index (0-based) as a click would.
    void ChooseRace(int Index);
    void ChooseDriver(int Index);
    // A double click on race entry Index.
    void DoubleClickRace(int Index);

    // The buttons' handlers.
    void RaceResultsClick();
    void DeleteRaceResultsClick();
    void FindDriverResultsClick();
    void ContinueSearchingClick();
    void CancelSearchingClick();
    void LapOffBestClick();
    void ZeroBestClick();
    void SendToSlaveClick();

    // What the driver search shows while it steps through the results.
    void ShowDriverSearchControls();

private:
    void BuildControls(bool SendOnly);
    void RaceChosen();
    void DriverChosen();
    // The chosen entries; null when none is.
    const TAdjustRaceItem* ChosenRace() const;
    const TAdjustDriverItem* ChosenDriver() const;
    void AdjustChosenDriver(QChar Mode);

    QList<TAdjustRaceItem> FRaces;
    QList<TAdjustDriverItem> FDrivers;
    QLabel* RaceLabel = nullptr;
    QLabel* DriverLabel = nullptr;
    QListWidget* ListBoxRace = nullptr;
    QListWidget* ListBoxDriver = nullptr;
    QPushButton* RaceResultsButton = nullptr;
    QPushButton* DeleteRaceResultsButton = nullptr;
    QPushButton* FindDriverResultsButton = nullptr;
    QPushButton* LapOffBestButton = nullptr;
    QPushButton* ZeroBestButton = nullptr;
    QPushButton* ContinueSearchingButton = nullptr;
    QPushButton* CancelSearchingButton = nullptr;
    QPushButton* SendToSlaveButton = nullptr;
    // While the window is open the driver search reaches it here.
    std::optional<TScopedSeam<std::function<void()>>> FSearchControls;
};

// Builds the window on Folder in Mode (empty, or AdjustModeSendToSlave) when none is open,
// shows it until it is closed and forgets it. Windows opened from it (the race results) stay
// usable while it is up; the windows that were open before wait.
void AdjustRaceResults(const QString& Folder, const QString& Mode);
// The open window; null when none is.
TWhatAdjustResultsForm* OpenAdjustResultsWindow();
