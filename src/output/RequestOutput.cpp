/*
 * Puts the output destinations on a dialog as check boxes and turns the ticked boxes back into a
 * string of letters. The boxes are ticked from the stored preference, then either kept to one at a
 * time or left free by the multiple-selection box, and finally read in a fixed order that differs
 * from the one on screen. Boxes are known by their index in the dialog's list, because three of
 * them share a letter. The list must therefore hold exactly these boxes in this order.
 */
#include "output/RequestOutput.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "output/OutputDestination.h"

#include <QCheckBox>
#include <QPushButton>
#include <QFontMetrics>
#include <QPointer>
#include <algorithm>
#include <array>

namespace {

struct TDestinationBox {
    const char* Caption;
    // Not unique: three boxes carry P, one for each copy, so code that needs one particular box
    // goes by its index.
    char Letter;
};

// In their order on screen.
constexpr std::array<TDestinationBox, 12> DestinationBoxes{{
    {"Printer", 'P'},
    {"Print Preview to Screen", 'S'},
    {"Printer (2nd copy)", 'P'},
    {"Printer (3rd copy)", 'P'},
    {"Ask on each print job", '?'},
    {"Output to disk file (ASCII)", 'D'},
    {"Output to disk file (HTML Web)", 'H'},
    {"Output to disk file (Forum Web)", 'F'},
    {"Output to CSV disk file", 'C'},
    {"Output to JPG disk file", 'J'},
    {"Output to PDF disk file", 'Q'},
    {"Output to Screen (via PDF)", 'R'},
}};
// The boxes, by their on-screen index, in the order their letters make the result.
constexpr std::array<int, 12> ResultOrder{0, 2, 3, 1, 5, 6, 7, 8, 9, 10, 4, 11};
constexpr int BoxLeft = 10;
constexpr int BoxGap = 2;
constexpr int MultipleGap = 20;
// Added to the caption's width for the check mark beside it, so that the text is not cut off.
constexpr int CheckMarkRoom = 35;

// Without multiple selection a tick clears every other box.
void HandleClick(TCustomDialogForm* Dialog, QCheckBox* Clicked)
{
    // Clearing a box never touches the others, so it is possible to end with none ticked.
    if (!Dialog->AllowMultiCheckBox || Dialog->AllowMultiCheckBox->isChecked() || !Clicked->isChecked())
        return;
    for (QCheckBox* Box : std::as_const(Dialog->tvCheck))
        if (Box != Clicked) {
            // setChecked would emit toggled and run HandleClick again for each box it clears.
            const QSignalBlocker Quiet(Box);
            Box->setChecked(false);
        }
}

}  // namespace

int RequestOutputAddCheckBoxes(TCustomDialogForm* Dialog)
{
    LogText(QStringLiteral("RequestOutputAddCheckBoxes"), QStringLiteral("RequestOutputAddCheckBoxes"));
    const QString Letters = LivePreferences ? LivePreferences->PrinterDestinationAll : QString();
    int Width = 0;
    int Top = Dialog->TopOfUserArea;
    // The copies are told apart by place, the rest by mere presence. "PPS" ticks Printer and the
    // 2nd copy, not the 3rd, because the third letter is S, and it ticks Print Preview wherever
    // the S stands.
    const auto Ticked = [&](int Index) {
        const QChar Letter = QLatin1Char(DestinationBoxes[Index].Letter);
        switch (Index) {
        case 0: return Letters.size() > 0 && Letters[0] == u'P';
        case 2: return Letters.size() > 1 && Letters[1] == u'P';
        case 3: return Letters.size() > 2 && Letters[2] == u'P';
        default: return Letters.contains(Letter);
        }
    };
    int TickedCount = 0;
    for (int i = 0; i < int(DestinationBoxes.size()); ++i) {
        auto* Box = new QCheckBox(QString::fromLatin1(DestinationBoxes[i].Caption), Dialog);
        Box->setObjectName(QStringLiteral("DestinationBox%1").arg(i + 1));
        Width = std::max(Width, QFontMetrics(Box->font()).horizontalAdvance(Box->text()) + CheckMarkRoom);
        const int Height = Box->sizeHint().height();
        Box->setGeometry(BoxLeft, Top, Width, Height);
        Top += Height + BoxGap;
        Box->setChecked(Ticked(i));
        TickedCount += Box->isChecked() ? 1 : 0;
        Dialog->tvCheck << Box;
    }
    // Width grew while the boxes were made, so the earlier ones may be narrower than the last;
    // this gives them all the widest size.
    for (QCheckBox* Box : std::as_const(Dialog->tvCheck))
        Box->resize(Width, Box->height());
    Dialog->AllowMultiCheckBox = new QCheckBox(QStringLiteral("Allow multiple selections"), Dialog);
    Dialog->AllowMultiCheckBox->setObjectName(QStringLiteral("AllowMultiCheckBox"));
    // Top already includes the gap after the last box, so that gap is taken off before the wider
    // one is added.
    Dialog->AllowMultiCheckBox->setGeometry(BoxLeft, Top - BoxGap + MultipleGap, Width,
                                            Dialog->AllowMultiCheckBox->sizeHint().height());
    // Several stored destinations have to start with multiple selection on, or the first new tick
    // would clear the rest.
    Dialog->AllowMultiCheckBox->setChecked(TickedCount > 1);
    // Connected only after the stored ticks are set, so setting them cannot clear one another. The
    // guarded pointer turns null once the dialog is destroyed, and the handler then does nothing.
    const QPointer<TCustomDialogForm> Owner = Dialog;
    for (QCheckBox* Box : std::as_const(Dialog->tvCheck))
        QObject::connect(Box, &QCheckBox::toggled, Box, [Owner, Box] {
            if (Owner)
                HandleClick(Owner, Box);
        });
    return Width + BoxLeft;
}

QString RequestOutputGetResult(TCustomDialogForm* Dialog, const QString& Current)
{
    // A dialog without the full set of boxes has no answer to give, and the loops below index the
    // list by the fixed table.
    if (!Dialog || Dialog->tvCheck.size() != int(DestinationBoxes.size()))
        return Current;
    // Still open (a print from the dialog itself) or closed with OK the boxes count.
    if (Dialog->ModalResult() != mrNone && Dialog->ModalResult() != mrOk) {
        LogText(QStringLiteral("RequestOutputGetResult"), QStringLiteral("RequestOutputGetResult, cancelled: ") + Current);
        return Current;
    }
    const bool Multiple = Dialog->AllowMultiCheckBox && Dialog->AllowMultiCheckBox->isChecked();
    LogText(QStringLiteral("RequestOutputGetResult"), QStringLiteral("RequestOutputGetResult, ") + Current);
    // Without multiple selection only the first ticked box counts; the boxes stay as the user
    // left them.
    int First = -1;
    for (int i = 0; i < Dialog->tvCheck.size() && First < 0; ++i)
        if (Dialog->tvCheck[i]->isChecked())
            First = i;
    QString Letters;
    // With Print Preview and the 2nd copy ticked, multiple selection gives "PS", as the copies are
    // visited before the preview. Without it only the first box on screen counts, which gives "S".
    // No tick gives an empty string.
    for (const int Index : ResultOrder)
        if (Dialog->tvCheck[Index]->isChecked() && (Multiple || Index == First))
            Letters += QLatin1Char(DestinationBoxes[Index].Letter);
    LogText(QStringLiteral("RequestOutputGetResult"), QStringLiteral("RequestOutputGetResult, ") + Letters);
    return Letters;
}

void RequestOutputTakeResult(TCustomDialogForm* Dialog)
{
    if (!LivePreferences)
        return;
    // The preference is passed as the fallback, so a cancelled dialog returns it unchanged and the
    // comparison below ends the call.
    const QString Letters = RequestOutputGetResult(Dialog, LivePreferences->PrinterDestinationAll);
    if (Letters == LivePreferences->PrinterDestinationAll)
        return;
    LivePreferences->PrinterDestinationAll = Letters;
    RefreshOutputDestinationImage();
}

bool RequestOutputDestination(QString& Letters)
{
    LogText(QStringLiteral("RequestOutputDestination"), QStringLiteral("RequestOutputDestination"));
    Letters = LivePreferences ? LivePreferences->PrinterDestinationAll : QString();
    QPointer<TCustomDialogForm> Dialog = new TCustomDialogForm();
    Dialog->SetIcon(IconQuestion);
    Dialog->setWindowTitle(QStringLiteral("Printout Destination"));
    Dialog->SetText(QStringLiteral("Select Printout Destination"));
    Dialog->SetTopOfUserArea();
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    // The boxes start at the dialog's TopOfUserArea, so the text is set and that position settled
    // first.
    const int Width = RequestOutputAddCheckBoxes(Dialog);
    Dialog->SetClientWidth(std::max(Dialog->ClientWidth(), Width + 2 * BoxLeft));
    Dialog->SetClientHeight(Dialog->AllowMultiCheckBox->geometry().bottom() + BoxLeft);
    Dialog->PositionButtonsAndSize();
    // ShowModal runs before the pointer is tested, because the dialog may be destroyed while it is
    // open. The boxes are read before the delete, as they go with their dialog.
    const bool Ok = Dialog->ShowModal() == mrOk && Dialog;
    if (Ok)
        Letters = RequestOutputGetResult(Dialog, Letters);
    delete Dialog;
    LogText(QStringLiteral("RequestOutputDestination"), QStringLiteral("RequestOutputDestination, ") + Letters);
    return Ok;
}
