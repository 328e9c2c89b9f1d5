/*
 * Builds a one-off modal message box around a read-only two-column table and returns once the
 * operator closes it. The dialog is a local variable and the table is its child, so both go when
 * the function ends and nothing is handed back.
 */
#include "setup/PracticeOrderDialog.h"

#include "kit/tvCustomDialogForm.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

void ShowPracticeOrderDialog(const QString& ClassName, const QList<QPair<QString, QString>>& Rows)
{
    TCustomDialogForm Dialog;
    // The dialog lives on the stack, so it must not free itself on closing.
    Dialog.SetFreeOnClose(false);
    Dialog.SetIcon(IconInformation);
    Dialog.setWindowTitle(QStringLiteral("Sorted by Practice Results"));
    Dialog.SetClientWidth(350);
    Dialog.SetText(QStringLiteral("Drivers in class: ") + ClassName +
                   QStringLiteral(" have been sorted by practice results into the following order:"));
    Dialog.SetTopOfUserArea();
    auto* Grid = new QTableWidget(int(Rows.size()), 2, &Dialog);
    Grid->setObjectName(QStringLiteral("PracticeOrderGrid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setShowGrid(false);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setDefaultSectionSize(18);
    Grid->setColumnWidth(0, 230);
    for (int Row = 0; Row < Rows.size(); ++Row) {
        Grid->setItem(Row, 0, new QTableWidgetItem(Rows[Row].first));
        Grid->setItem(Row, 1, new QTableWidgetItem(Rows[Row].second));
    }
    // With the client width of 350 the grid is 334 wide, 8 pixels in from either side.
    Grid->setGeometry(8, Dialog.TopOfUserArea, Dialog.ClientWidth() - 16, 300);
    Grid->show();
    Dialog.OKButton->show();
    Dialog.CancelButton->hide();
    Dialog.PositionButtonsAndSize();
    Dialog.ShowModal();
}
