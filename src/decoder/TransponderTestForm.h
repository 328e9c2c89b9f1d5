#pragma once
// The transponder test window: it draws what the test logic keeps (TTransponderTestSession),
// runs the 50 ms check and forwards its buttons, keys and clicks to the logic.

#include "kit/tvFormScreen.h"

#include <QPointer>
#include <QSize>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class TtvStringGrid;
struct TTransponderTestSession;

class TTransponderForm : public TtvFormScreen {
public:
    explicit TTransponderForm(const QString& Name);

    void Draw(const TTransponderTestSession& Session);
    void StopTimer();
    // The size the first drawing fitted to the columns.
    QSize WantedSize() const { return FWantedSize; }

    TtvStringGrid* TransponderStringGrid = nullptr;
    TtvStringGrid* MissedStringGrid = nullptr;
    QListWidget* MissedListBox = nullptr;
    QLabel* AllCheckedDriversLabel = nullptr;
    QLabel* UncheckedDriversLabel = nullptr;
    QLabel* DecoderStatusPanel = nullptr;
    QPushButton* UseAllRacesButton = nullptr;
    QTimer* TestTransponderTimer = nullptr;

protected:
    void FormClose(TCloseAction& Action) override;
    bool FormKeyDown(QKeyEvent* Event) override;

private:
    bool FDrawing = false;
    bool FSized = false;
    QSize FWantedSize;

    QLabel* InfoLabel = nullptr;
    QLabel* ColourLabel = nullptr;
    QLabel* AMBrcNumsLabel = nullptr;
    QLabel* SoundsLabel = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* ClearMissedButton = nullptr;
    QLabel* AllocateMissingLabel = nullptr;
    QPushButton* CallUncheckedButton = nullptr;
    QPushButton* SetAllUncheckedButton = nullptr;
};

// The open test window; empty while none is.
extern QPointer<TTransponderForm> TransponderForm;

// Opens the window of the session when needed, draws it, shows it and brings it to the front.
void ShowTransponderTestWindow(const TTransponderTestSession& Session);
// Draws the session in the open window.
void RedrawTransponderTestWindow(const TTransponderTestSession& Session);
// Stops the window's timer and closes it.
void CloseTransponderTestWindow();
