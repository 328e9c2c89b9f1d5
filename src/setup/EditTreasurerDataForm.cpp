#include "setup/EditTreasurerDataForm.h"

#include "kit/tvEdit.h"
#include "kit/tvModalResult.h"
#include "kit/tvStringGrid.h"
#include "model/Rollback.h"

#include <QPushButton>

namespace {

constexpr int EditMargin = 10;
constexpr int FeeColumn = 2;
// Room for the three columns and the scroll bar.
constexpr int EditorWidth = 320;
// A fee as the grid shows it: two decimals, digits enough for any fee a club takes.
constexpr uint8_t FeePrecision = 15;
constexpr uint8_t FeeDecimals = 2;

}  // namespace

TEditTreasurerDataForm::TEditTreasurerDataForm(QObject* AOwner) : TCustomDialogForm(AOwner)
{
    setWindowTitle(QStringLiteral("Edit Treasurer Data"));
    SetIcon(IconQuestion);
    SetClientWidth(EditorWidth);
    SetText(QStringLiteral("This allows for deletion of data for drivers who have been deleted from entries but whose "
                           "data remains in data for the Treasurer's Report.\r\nTo edit a driver's fee, click on the "
                           "fee. To delete an entry, click on the driver's name to select it, then select \"Delete\""));
    SetTopOfUserArea();

    RollbackButton = new QPushButton(QStringLiteral("Rollback"), this);
    RollbackButton->setObjectName(QStringLiteral("RollbackButton"));
    RollbackButton->resize(CancelButton->width(), CancelButton->height());
    RollbackButton->move(ClientWidth() - RollbackButton->width() - EditMargin, TopOfUserArea);

    TreasurerDataStringGrid = new TtvStringGrid(this);
    TreasurerDataStringGrid->setObjectName(QStringLiteral("TreasurerDataStringGrid"));
    TreasurerDataStringGrid->setGeometry(EditMargin, RollbackButton->y() + RollbackButton->height() + EditMargin,
                                         ClientWidth() - 2 * EditMargin, 300);
    TreasurerDataStringGrid->SetColCount(3);
    TreasurerDataStringGrid->SetFixedRows(1);
    TreasurerDataStringGrid->SetFixedCols(0);
    TreasurerDataStringGrid->SetOptions(DefaultGridOptions | goColSizing | goRowSelect);
    TreasurerDataStringGrid->SetColWidths(0, 110);
    TreasurerDataStringGrid->SetColWidths(1, 110);
    TreasurerDataStringGrid->SetColWidths(2, 55);

    TreasurerEdit = new TtvEdit(TreasurerDataStringGrid);
    TreasurerEdit->setObjectName(QStringLiteral("TreasurerEdit"));
    // The fees are numbers: the edit shows and stores them as such whenever it is bound.
    TreasurerEdit->SetVariableType(TV_REAL_NUMBER);
    TreasurerEdit->SetFormatNumber(FeePrecision);
    TreasurerEdit->SetFormatDecimal(FeeDecimals);
    TreasurerEdit->hide();
    // A fee written back shows in its cell at once.
    TreasurerDataStringGrid->OnDrawLine = [this](int Row) {
        const int Index = Row - 1;
        if (Index >= 0 && Index < FRows.size())
            TreasurerDataStringGrid->SetCells(FeeColumn, Row, TreasurerFeeText(FFees.at(size_t(FRows[Index].Line))));
    };
    TreasurerDataStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*&) {
        const int Index = Row - 1;
        if (Col != FeeColumn || Index < 0 || Index >= FRows.size())
            return;
        TreasurerEdit->Setup(TtvBinding(FFees.at(size_t(FRows[Index].Line))), TV_DEFAULT_VALUE);
        Ctrl1 = TreasurerEdit;
    };

    DeleteButton = new QPushButton(QStringLiteral("Delete"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    DeleteButton->resize(CancelButton->width(), CancelButton->height());
    DeleteButton->move(RollbackButton->x(),
                       TreasurerDataStringGrid->y() + TreasurerDataStringGrid->height() + EditMargin);
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(RollbackButton, &QPushButton::clicked, this, [this] { RollbackButtonClick(); });
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
    ReadRecords();
}

void TEditTreasurerDataForm::ReadRecords()
{
    const std::unique_ptr<QStringList> Lines = ReadTreasurerData();
    FLines = Lines ? *Lines : QStringList();
    FillGrid();
}

void TEditTreasurerDataForm::FillGrid()
{
    // The editor is bound to a fee of the list about to be made anew: it lets go of it first.
    TreasurerEdit->Flush();
    TreasurerEdit->Disconnect();
    FFees.clear();
    for (const QString& Line : FLines)
        FFees.push_back(TreasurerRecordFee(Line));
    FRows = TreasurerEditRows(FLines);
    TtvStringGrid& Grid = *TreasurerDataStringGrid;
    Grid.SetRowCount(1 + std::max<int>(1, int(FRows.size())));
    Grid.SetRows(0, {QStringLiteral("Driver's Name"), QStringLiteral("Class"), QStringLiteral("Fee")});
    Grid.SetRows(1, {QString(), QString(), QString()});
    for (int i = 0; i < FRows.size(); ++i)
        Grid.SetRows(i + 1, {FRows[i].Driver, FRows[i].ClassName, TreasurerFeeText(FFees.at(size_t(FRows[i].Line)))});
}

void TEditTreasurerDataForm::DeleteButtonClick()
{
    const int Index = TreasurerDataStringGrid->Row() - 1;
    if (Index < 0 || Index >= FRows.size())
        return;
    TreasurerEdit->Close();
    FLines.removeAt(FRows[Index].Line);
    FillGrid();
}

void TEditTreasurerDataForm::RollbackButtonClick()
{
    TreasurerEdit->Close();
    if (RollBackData(QChar(ROLLBACK_TREASURER), 0))
        ReadRecords();
}

void TEditTreasurerDataForm::SaveRecords()
{
    TreasurerEdit->Close();
    WriteEditedTreasurerData(FLines, QList<double>(FFees.cbegin(), FFees.cend()));
}

void EditTreasurerData()
{
    auto* Form = new TEditTreasurerDataForm();
    // The dialog frees itself once closed.
    if (Form->ShowModal() == mrOk)
        Form->SaveRecords();
}
