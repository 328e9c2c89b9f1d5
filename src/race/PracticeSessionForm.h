#pragma once
// The practice session chooser ("Practice Sessions"): the saved sessions (with the running open
// practice first when asked), and by the options the re-scan box, the drivers to print and the
// choice between best laps and all laps.

#include "kit/tvCustomDialogForm.h"
#include "race/PracticeSessions.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;

class TPracticeSessionForm : public TCustomDialogForm {
    Q_OBJECT

public:
    TPracticeSessionForm(const TPracticeChooserOptions& Options, const QList<TPracticeSessionEntry>& Sessions,
                         const QList<TPracticeDriverEntry>& Drivers, QObject* AOwner = nullptr);

    QListWidget* SessionListBox = nullptr;
    QCheckBox* RescanCheckBox = nullptr;
    QListWidget* DriverListBox = nullptr;
    QRadioButton* AllLapsRadioButton = nullptr;

    // What the controls hold now, as the chooser returns it after OK.
    TPracticeChoice Choice() const;

private:
    TPracticeChooserOptions FOptions;
    QList<TPracticeSessionEntry> FSessions;
    QList<TPracticeDriverEntry> FDrivers;

    QLabel* MultipleLabel = nullptr;
    QLabel* DriversLabel = nullptr;
    QRadioButton* BestLapsRadioButton = nullptr;
};

// The chooser run modally, as the program answers the race's question for practice sessions
// (AskPracticeSessions). Nothing chosen or Cancel: no files.
TPracticeChoice ChoosePracticeSessions(const TPracticeChooserOptions& Options,
                                       const QList<TPracticeSessionEntry>& Sessions,
                                       const QList<TPracticeDriverEntry>& Drivers);
