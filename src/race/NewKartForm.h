#pragma once
// The "Add New Kart" dialog of a go-kart rental session: the driver's name, the minutes bought
// and the kart's MyLaps number, typed or scanned. Enter moves from field to field and, in the
// last, presses OK, so a scanner that ends each field with Enter fills the dialog alone. A format
// it refuses is named and the fields stay as they were typed.

#include "kit/tvFormScreen.h"

class QLineEdit;
class QPushButton;
struct TNewKartInput;

class TNewKartForm : public TtvFormScreen {
    Q_OBJECT
public:
    explicit TNewKartForm(QWidget* Parent = nullptr);

    // What the fields hold.
    TNewKartInput Input() const;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* Event) override;

private:
    // OK with a refused format says why and keeps the dialog and its fields.
    void OkClicked();

    QLineEdit* DriverNameEdit = nullptr;
    QLineEdit* PurchasedTimeEdit = nullptr;
    QLineEdit* KartNumberEdit = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

// Shows the dialog modally; false when it was cancelled, else Input holds the fields.
bool AskNewKart(TNewKartInput& Input);
