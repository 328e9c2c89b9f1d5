#pragma once
// The hidden developer ("Wizard") mode: switched on with an access code, off without one. The
// code is kept as a salted hash in the per-user boot ini, [Development] WizardCode; the program
// holds only the code it starts with.

#include "kit/tvFormScreen.h"

#include <QPointer>
#include <QWidget>
#include <QString>

inline const QString WizardCodeKey = QStringLiteral("WizardCode");

// The stored hash of the access code. A missing entry gets the hash of the starting code, a
// code written there by hand is replaced by its hash; either is written to the boot ini at once.
QString WizardCodeHash();
// Whether Answer, taken in upper case, is the access code.
bool IsWizardCode(const QString& Answer);

// Switches the mode: off at once; on only when the code asked for is right.
void BecomeWizard();

// The code that, held by the boot ini's [Development] StartInWizard, starts the program in the
// mode. It is kept like the access code, as a salted hash under [Development] WizardBootCode;
// an installation starts with the six digits below.
inline const QString WizardBootCodeKey = QStringLiteral("WizardBootCode");
extern const QString WizardBootCode;
bool IsWizardBootCode(const QString& StartInWizard);

// The screen-size guide of the mode: a frame of a 1024 x 768 screen, centred.
class TSizingForm : public QWidget {
    Q_OBJECT

public:
    explicit TSizingForm(QWidget* Parent = nullptr);
};
extern QPointer<TSizingForm> SizingForm;
// Shows the guide (made once).
void ShowSizingForm();

// The empty "Wizard Routines" window, open while the mode was switched on here.
class TWizardForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TWizardForm(QWidget* Parent = nullptr);

protected:
    void FormClose(TCloseAction& Action) override;
};
extern QPointer<TWizardForm> WizardForm;
