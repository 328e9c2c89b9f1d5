#pragma once
// The "Set Next Race to Run" dialog: the running order with the races already run ticked and
// grey, and the box that asks for the dialog again after the chosen race.

#include "kit/tvCustomDialogForm.h"
#include "progression/JumpToRace.h"

class QCheckBox;
class QListWidget;

class TJumpToRaceForm : public TCustomDialogForm {
    Q_OBJECT

public:
    // Selected: the item (1-based) chosen when the dialog opens. In the Mobile Interface mode
    // (MobileInterfaceActive) the dialog is wider and its list larger by the kit's
    // DialogScaleFactor.
    TJumpToRaceForm(const QList<TJumpRaceItem>& Items, int Selected, QObject* AOwner = nullptr);

    // The chosen item, 1-based; 0 when none is.
    int ChosenItem() const;
    void ChooseItem(int Item);
    bool RePromptChecked() const;
    void SetRePrompt(bool Checked);
    // Whether item Item (1-based) is shown as run.
    bool ItemShownRun(int Item) const;

private:
    QListWidget* FRaceList = nullptr;
    QCheckBox* FRePrompt = nullptr;
};
