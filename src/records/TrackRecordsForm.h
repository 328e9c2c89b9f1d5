#pragma once
// The Track Records/PBs settings window: draws what records/TrackRecordsCommands works out
// and forwards the commands; it frees itself when closed.

#include "kit/tvFormScreen.h"

#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;
class TtvCheckBox;
class TtvEdit;
class TtvStringGrid;

class TTrackRecordsForm : public TtvFormScreen {
    Q_OBJECT

public:
    TTrackRecordsForm();

    // The label, the list and the three controls that need a selected file, shown again.
    void ShowCurrentTrackRecords();
    void FillTrackRecordsList();
    // Every layout description of the setting as one row of the grid.
    void FillLayoutGrid();

    QPushButton* Command(const QString& Caption) const;

protected:
    void FormClose(TCloseAction& Action) override;

private:
    void Refresh();

    QLabel* PreferenceNameLabel = nullptr;
    QLabel* CurrentLabel = nullptr;
    QListWidget* AllListBox = nullptr;
    TtvEdit* DescriptionEdit = nullptr;
    TtvCheckBox* UpdateCheckBox = nullptr;
    TtvCheckBox* PrintCheckBox = nullptr;
    TtvStringGrid* TrackLayoutStringGrid = nullptr;
    TtvEdit* Edit1 = nullptr;
    QPushButton* SelectButton = nullptr;
};

extern QPointer<TTrackRecordsForm> TrackRecordsForm;

// Opens the window (or brings the open one forward).
void ShowTrackRecordsWindow();
