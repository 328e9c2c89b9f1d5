/*
 * Shows a dialog with a grid of drivers and classes and gives back the rows picked for sending
 * again. AskReSendEmailRows runs the whole exchange: it builds the form, waits for it to close,
 * reads the selection and deletes it. The results are indexes into the list the caller passed in,
 * so that list must stay unchanged until they are used. No email is sent here.
 */
#include "progression/ReSendEmailForm.h"

#include "progression/WebFolderCommands.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <algorithm>

namespace {
constexpr int ReSendEmailDialogWidth = 400;
constexpr int GridHeight = 250;
constexpr int Gap = 8;
} // namespace

TReSendEmailForm::TReSendEmailForm(const QList<TReSendEmailRow>& Rows, QObject* AOwner) : TCustomDialogForm(AOwner)
{
    setObjectName(QStringLiteral("ReSendEmailForm"));
    SetIcon(IconInformation);
    SetClientWidth(ReSendEmailDialogWidth);
    SetText(ReSendEmailText);
    SetTopOfUserArea();
    const int Left = HeaderRichEdit->x();
    // The width leaves a margin of Gap on the right: with Left at 60 it is 400 - 60 - 8 = 332.
    const int Width = ReSendEmailDialogWidth - Left - Gap;
    FGrid = new QTableWidget(int(Rows.size()), 2, this);
    FGrid->setObjectName(QStringLiteral("ReSendEmailGrid"));
    FGrid->setHorizontalHeaderLabels({QStringLiteral("Driver"), QStringLiteral("Class")});
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows are filled in list order and sorting is not turned on, so a grid row number is also the
    // index into Rows.
    for (int Row = 0; Row < Rows.size(); ++Row) {
        FGrid->setItem(Row, 0, new QTableWidgetItem(Rows[Row].DriverName));
        FGrid->setItem(Row, 1, new QTableWidgetItem(Rows[Row].ClassName));
    }
    FGrid->clearSelection();
    FGrid->setGeometry(Left, TopOfUserArea, Width, GridHeight);
    auto* Label = new QLabel(QStringLiteral("To re-send email to selected drivers:"), this);
    Label->setGeometry(Left, TopOfUserArea + GridHeight + Gap, Width, Label->sizeHint().height());
    OKButton->setText(QStringLiteral("Re-send"));
    CancelButton->setText(QStringLiteral("Close"));
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
}

QList<int> TReSendEmailForm::SelectedRows() const
{
    QList<int> Rows;
    for (const QModelIndex& Index : FGrid->selectionModel()->selectedRows())
        Rows << Index.row();
    // Qt does not promise the selected rows in grid order, so picking row 4 and then row 1 must
    // still give 1, 4.
    std::sort(Rows.begin(), Rows.end());
    return Rows;
}

QList<int> AskReSendEmailRows(const QList<TReSendEmailRow>& Rows)
{
    auto* Form = new TReSendEmailForm(Rows);
    // The form has to outlive its closing, because the selection is read from its grid afterwards
    // and it is deleted here.
    Form->SetFreeOnClose(false);
    const int Result = Form->ShowModal();
    // Any result but mrOk gives an empty list, the same as confirming with nothing selected.
    const QList<int> Chosen = Result == mrOk ? Form->SelectedRows() : QList<int>();
    delete Form;
    return Chosen;
}
