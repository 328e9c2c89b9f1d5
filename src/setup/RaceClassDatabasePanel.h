#pragma once
// The race class database panel of the race data page: the database's classes in a list from
// which the operator pastes race rows, docked below the races grid or beside the editor. While it
// lives it answers the database pastes' questions about the class list and the look-up box; the
// tree questions go on to the controls it found in place (the drivers page's).

#include "setup/DriverDatabaseOperations.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

class TRaceClassDatabasePanel : public QWidget {
    Q_OBJECT

public:
    explicit TRaceClassDatabasePanel(QWidget* Parent = nullptr);
    ~TRaceClassDatabasePanel() override;

    // Puts this panel's answers in the database pastes' seam; LookUpClass names the class chosen
    // in the race row editor's look-up box (0: none).
    void InstallControls(std::function<int()> LookUpClass);
    // The database's classes, "name (time mins)", each item holding its class number; empty
    // without a loaded database.
    void FillClasses();
    // The caption of the dock label for the side the panel sits on.
    void ShowDockedRight(bool Right);

    QListWidget* RacesDatabaseList = nullptr;
    QPushButton* PasteRaceButton = nullptr;

signals:
    // "Paste selected", a double-click on a class, a click on the dock label.
    void PasteSelectedClicked();
    void ClassDoubleClicked();
    void DockClicked();
    // A click on the " Race Class database" heading.
    void HeadingClicked();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::unique_ptr<TSetupDatabaseControls> FControls;

    QLabel* DockDBPanelLabel = nullptr;
    QLabel* FHeading = nullptr;
};
