/*
 * Shows a list of races, the run ones ticked and greyed, and hands back the user's choice as a
 * 1-based item number, with 0 for no choice. The constructor adds its controls from top to bottom
 * with one running offset, so the order of its steps is the order on screen. The other methods
 * read or set the two widgets made there, converting between 1-based items and the list's 0-based
 * rows.
 */
#include "progression/JumpToRaceForm.h"

#include "kit/tvColours.h"
#include "kit/tvDialogs.h"
#include "model/GlobalData.h"

#include <QCheckBox>
#include <QPushButton>
#include <QListWidget>
#include <QPalette>

namespace {
constexpr int JumpToRaceMargin = 10;
constexpr int JumpToRaceListHeight = 160;
constexpr int JumpToRaceDialogWidth = 520;
constexpr int MobileDialogWidth = 650;
constexpr int CheckHeight = 22;
} // namespace

TJumpToRaceForm::TJumpToRaceForm(const QList<TJumpRaceItem>& Items, int Selected, QObject* AOwner)
    : TCustomDialogForm(AOwner)
{
    setObjectName(QStringLiteral("JumpToRaceForm"));
    setWindowTitle(QStringLiteral("Set Next Race to Run"));
    SetIcon(IconQuestion);
    // The Mobile Interface mode widens the dialog and enlarges its list by the mode's scale,
    // which "Font -" may have brought down to 1 while the mode is still on.
    const bool Mobile = MobileInterfaceActive;
    const double MobileScale = DialogScaleFactor;
    SetClientWidth(Mobile ? MobileDialogWidth : JumpToRaceDialogWidth);
    SetText(QStringLiteral("This allows the next race to be run to be changed from the default of just the next race "
                           "in order. Races that have been completed in this meeting are displayed in \"gray\", and "
                           "if selected, a prompt to delete the race will be issued."));
    SetTopOfUserArea();
    const int Width = ClientWidth() - 2 * JumpToRaceMargin;
    int Top = TopOfUserArea + JumpToRaceMargin;

    FRaceList = new QListWidget(this);
    FRaceList->setObjectName(QStringLiteral("RaceCheckList"));
    QPalette Palette = FRaceList->palette();
    Palette.setColor(QPalette::Text, Qt::black);
    FRaceList->setPalette(Palette);
    if (Mobile) {
        QFont Larger = FRaceList->font();
        Larger.setPointSizeF(Larger.pointSizeF() * MobileScale);
        FRaceList->setFont(Larger);
        // At a scale of 1.5 this adds int(10 * 1.5) = 15 pixels to the margin already counted in
        // Top.
        Top += int(JumpToRaceMargin * MobileScale);
    }
    for (const TJumpRaceItem& Race : Items) {
        auto* Item = new QListWidgetItem(Race.Text, FRaceList);
        // A run race stays selectable (choosing it offers to run it again); its tick is not the
        // user's to change.
        Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Item->setCheckState(Race.Run ? Qt::Checked : Qt::Unchecked);
        if (Race.Run)
            Item->setForeground(ProgramColour::DisabledFieldText);
    }
    FRaceList->setGeometry(JumpToRaceMargin, Top, Width, JumpToRaceListHeight);
    Top += JumpToRaceListHeight + JumpToRaceMargin;
    // Must follow the filling of the list: ChooseItem checks the number against the row count and
    // would ignore any choice while the list is empty.
    ChooseItem(Selected);

    FRePrompt = new QCheckBox(QStringLiteral("After the race selected above has been run, prompt me with this dialog box."), this);
    FRePrompt->setObjectName(QStringLiteral("RePromptCheckBox"));
    FRePrompt->setChecked(true);
    FRePrompt->setGeometry(JumpToRaceMargin, Top, Width, CheckHeight);
    Top += CheckHeight + JumpToRaceMargin;
    // Outside Mobile mode Top has now moved 10 + 160 + 10 + 22 + 10 = 212 pixels; it is stored
    // back before the buttons are positioned.
    TopOfUserArea = uint16_t(Top);
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
}

int TJumpToRaceForm::ChosenItem() const
{
    const QListWidgetItem* Item = FRaceList->currentItem();
    // A row can be current without being selected, so both are tested before it counts as chosen.
    return Item != nullptr && Item->isSelected() ? FRaceList->row(Item) + 1 : 0;
}

void TJumpToRaceForm::ChooseItem(int Item)
{
    // A number outside the list, such as 0, leaves the present choice alone.
    if (Item >= 1 && Item <= FRaceList->count())
        FRaceList->setCurrentRow(Item - 1);
}

bool TJumpToRaceForm::RePromptChecked() const { return FRePrompt->isChecked(); }

void TJumpToRaceForm::SetRePrompt(bool Checked) { FRePrompt->setChecked(Checked); }

bool TJumpToRaceForm::ItemShownRun(int Item) const
{
    // An item number outside the list gives a null row and so false.
    const QListWidgetItem* Row = FRaceList->item(Item - 1);
    return Row != nullptr && Row->checkState() == Qt::Checked && !(Row->flags() & Qt::ItemIsUserCheckable);
}
