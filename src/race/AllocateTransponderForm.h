#pragma once
// The dialog that gives a missed transponder to a driver: the transponders on the left, the
// race's drivers on the right (those with laps already in brackets).

#include "kit/tvFormScreen.h"

#include <QStringList>

class QListWidget;

class TAllocateTransponderForm : public TtvFormScreen {
    Q_OBJECT
public:
    TAllocateTransponderForm(const QStringList& Transponders, int Selected, const QStringList& Drivers,
                             QWidget* Parent = nullptr);

    // The chosen rows, -1 for none.
    int ChosenTransponder() const;
    int ChosenDriver() const;

protected:
    void FormShow() override;

private:

    QListWidget* TransponderList = nullptr;
    QListWidget* DriverList = nullptr;
};

// The dialog's width and the most of the screen's height its lists take.
inline constexpr int AllocateDialogWidth = 350;
inline constexpr int AllocateListScreenShare = 4;

// Shows the dialog modally; false when cancelled, else the chosen rows (-1 none).
bool AskAllocation(const QStringList& Transponders, int Selected, const QStringList& Drivers, int& Transponder,
                   int& Driver);
