/*
 * Builds a dialog with two lists of equal size side by side, waits until the operator closes it,
 * and hands back the chosen rows. The lists are children of the dialog and are destroyed with it.
 * The guarded pointers to them then turn null by themselves, so nothing has to reset them.
 */
#include "decoder/MissedTransponderDialog.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvTranslation.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int DialogClientWidth = 350;
constexpr int ListMargin = 10;
constexpr int ListGap = 10;
constexpr int ListSlack = 5;

QPointer<QListWidget> MissedList;
QPointer<QListWidget> DriverList;

QListWidget* MakeList(TCustomDialogForm* Dialog, const QStringList& Items, int Left, int Width)
{
    // The height stays 0 here, because it is worked out from the filled drivers' list once both
    // lists exist.
    auto* List = new QListWidget(Dialog);
    List->addItems(Items);
    QPalette Colours = List->palette();
    Colours.setColor(QPalette::Text, Qt::black);
    List->setPalette(Colours);
    List->setGeometry(Left, Dialog->TopOfUserArea, Width, 0);
    return List;
}

} // namespace

bool ShowAllocationDialog(const QString& Caption, const QString& Text, const QStringList& Missed,
                          const QStringList& Drivers, int& MissedIndex, int& DriverIndex)
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->SetIcon(IconQuestion);
    Dialog->setWindowTitle(TranslateText(Caption));
    Dialog->SetClientWidth(DialogClientWidth);
    Dialog->SetText(Text);
    Dialog->SetTopOfUserArea();
    // The 30 is the left margin, the gap and an equal right margin. A client width of 350 gives
    // lists of 160, the right one starting at 180.
    const int Width = (Dialog->ClientWidth() - 30) / 2;
    QListWidget* Left = MakeList(Dialog, Missed, ListMargin, Width);
    QListWidget* Right = MakeList(Dialog, Drivers, ListMargin + Width + ListGap, Width);
    // Both lists as high as the drivers need, within a quarter of the screen.
    int Height = Right->sizeHintForRow(0) * std::max<int>(1, int(Drivers.size())) + 2 * Right->frameWidth() + ListSlack;
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        Height = std::min(Height, Screen->availableGeometry().height() / 4);
    for (QListWidget* List : {Left, Right}) {
        List->resize(List->width(), Height);
        List->show();
    }
    // An index outside the list, such as -1, sets no row.
    if (MissedIndex >= 0 && MissedIndex < Missed.size())
        Left->setCurrentRow(MissedIndex);
    MissedList = Left;
    DriverList = Right;
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    // Events are served during the wait and may destroy the dialog, so it is touched afterwards
    // only while this pointer still holds.
    const QPointer<TCustomDialogForm> Alive(Dialog);
    const int Result = Dialog->ShowLockAndWait(false);
    // Cleared first, so a dialog that has gone reports no choice instead of the caller's
    // preselection. The rows are filled in after a cancel as well, so the caller must go by the
    // return value.
    MissedIndex = DriverIndex = -1;
    if (Alive) {
        MissedIndex = Left->currentRow();
        DriverIndex = Right->currentRow();
        Dialog->CloseLock();
    }
    return Result == mrOk;
}

QListWidget* AllocationMissedList() { return MissedList; }
QListWidget* AllocationDriversList() { return DriverList; }
