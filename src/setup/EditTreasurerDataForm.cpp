/*
 * Edits the treasurer's records in memory and writes them back when the dialog closes with OK.
 * FLines holds the records as text, FFees one number for each record at the same index, and FRows
 * the rows on show, each pointing to its record through Line. ReadRecords loads FLines, and
 * FillGrid derives FFees and FRows from it, so both must be rebuilt whenever a record is added or
 * removed. Typed fees go into FFees through the editor's binding, and SaveRecords puts records and
 * fees together again.
 */
#include "setup/EditTreasurerDataForm.h"

#include "kit/tvColours.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "kit/tvStringGrid.h"
#include "model/Rollback.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int EditMargin = 10;
constexpr int FeeColumn = 2;
// Room for the three columns and the scroll bar.
constexpr int EditorWidth = 320;
// "Start anew" of the question about an unreadable file.
constexpr int StartAnewAnswer = -2;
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

    // The edit is a child of the grid and stays hidden until OnCellEditor hands it over for a fee
    // cell.
    TreasurerEdit = new TtvEdit(TreasurerDataStringGrid);
    TreasurerEdit->setObjectName(QStringLiteral("TreasurerEdit"));
    // The fees are numbers: the edit shows and stores them as such whenever it is bound.
    TreasurerEdit->SetVariableType(TV_REAL_NUMBER);
    TreasurerEdit->SetFormatNumber(FeePrecision);
    TreasurerEdit->SetFormatDecimal(FeeDecimals);
    TreasurerEdit->hide();
    // A fee written back shows in its cell at once.
    TreasurerDataStringGrid->OnDrawLine = [this](int Row) {
        // Grid row 0 holds the headings, so grid row 3 shows FRows[2].
        const int Index = Row - 1;
        if (Index >= 0 && Index < FRows.size())
            TreasurerDataStringGrid->SetCells(FeeColumn, Row, TreasurerFeeText(FFees.at(size_t(FRows[Index].Line))));
    };
    TreasurerDataStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*&) {
        const int Index = Row - 1;
        // Names and classes cannot be edited. The size check also covers an empty list, where the
        // grid still has a blank row 1: Index is then 0 and FRows.size() is 0.
        if (Col != FeeColumn || Index < 0 || Index >= FRows.size())
            return;
        // The binding points at the fee of the record, found through Line, and not at the grid
        // row, because FRows numbers only the rows on show.
        TreasurerEdit->Setup(TtvBinding(FFees.at(size_t(FRows[Index].Line))), TV_DEFAULT_VALUE);
        Ctrl1 = TreasurerEdit;
    };

    DeleteButton = new QPushButton(QStringLiteral("Delete"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    DeleteButton->resize(CancelButton->width(), CancelButton->height());
    DeleteButton->move(RollbackButton->x(),
                       TreasurerDataStringGrid->y() + TreasurerDataStringGrid->height() + EditMargin);
    // Beside the Delete button, shown while the file could not be read.
    UnreadableLabel = new QLabel(QStringLiteral("The file could not be read: it is left as it is."), this);
    UnreadableLabel->setObjectName(QStringLiteral("UnreadableLabel"));
    UnreadableLabel->setWordWrap(true);
    UnreadableLabel->setStyleSheet(ColourStyleSheet(ProgramColour::AlertText, Qt::white) + QStringLiteral(" padding: 0 4px;"));
    // The label starts at the margin and ends one margin short of the Delete button: with the
    // button at x = 200 it is 180 wide and runs from 10 to 190.
    UnreadableLabel->setGeometry(EditMargin, DeleteButton->y(), DeleteButton->x() - 2 * EditMargin, DeleteButton->height() + EditMargin);
    UnreadableLabel->hide();
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(RollbackButton, &QPushButton::clicked, this, [this] { RollbackButtonClick(); });
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
    // This comes last because it fills the grid, closes off the edit and sets the label, which
    // must all exist by then.
    ReadRecords();
}

void TEditTreasurerDataForm::ReadRecords()
{
    const std::unique_ptr<QStringList> Lines = ReadTreasurerData();
    // A failed read leaves an empty list, so the grid shows no records; FUnreadable keeps that
    // apart from a file that is simply not there.
    FLines = Lines ? *Lines : QStringList();
    // No list from a file that is there: it could not be read (the reader has said why).
    FUnreadable = !Lines && QFileInfo::exists(TreasurerFileName());
    UnreadableLabel->setVisible(FUnreadable);
    FillGrid();
}

void TEditTreasurerDataForm::FillGrid()
{
    // The editor is bound to a fee of the list about to be made anew: it lets go of it first.
    TreasurerEdit->Flush();
    TreasurerEdit->Disconnect();
    // The fees are made anew in the order of FLines, which keeps one index good for both lists.
    // FRows follows from the same lines, so its Line values fit them.
    FFees.clear();
    for (const QString& Line : FLines)
        FFees.push_back(TreasurerRecordFee(Line));
    FRows = TreasurerEditRows(FLines);
    TtvStringGrid& Grid = *TreasurerDataStringGrid;
    // At least one row stays below the headings: no records give 2 grid rows, five give 6.
    Grid.SetRowCount(1 + std::max<int>(1, int(FRows.size())));
    Grid.SetRows(0, {QStringLiteral("Driver's Name"), QStringLiteral("Class"), QStringLiteral("Fee")});
    // Row 1 is blanked first because the loop below does not touch it when the list is empty, and
    // a deleted last record would stay on show.
    Grid.SetRows(1, {QString(), QString(), QString()});
    for (int i = 0; i < FRows.size(); ++i)
        Grid.SetRows(i + 1, {FRows[i].Driver, FRows[i].ClassName, TreasurerFeeText(FFees.at(size_t(FRows[i].Line)))});
}

void TEditTreasurerDataForm::DeleteButtonClick()
{
    // With no records the blank row gives Index 0, which the check turns away.
    const int Index = TreasurerDataStringGrid->Row() - 1;
    if (Index < 0 || Index >= FRows.size())
        return;
    TreasurerEdit->Close();
    // The grid row is turned into a record index: the second row on show may be record 7 of
    // FLines. After the removal later records move up by one, so FRows no longer fits until
    // FillGrid has rebuilt it.
    FLines.removeAt(FRows[Index].Line);
    FillGrid();
}

void TEditTreasurerDataForm::RollbackButtonClick()
{
    TreasurerEdit->Close();
    // The records are read again only when the rollback reports success; otherwise the list on
    // show stays as it is.
    if (RollBackData(QChar(ROLLBACK_TREASURER), 0))
        ReadRecords();
}

bool TEditTreasurerDataForm::SaveRecords()
{
    // The editor is closed before the fees are copied out further down.
    TreasurerEdit->Close();
    if (FUnreadable) {
        const QString FileName = TreasurerFileName();
        // Its records were never shown: writing the list would lose every one of them.
        if (PopupAskButtons(QStringLiteral("Treasurer's Data"),
                            QStringLiteral("The Treasurer's Data file could not be read:\r\n") + FileName
                                + QStringLiteral("\r\nIt has been left as it is. Start it anew, with no records? The unreadable "
                                                 "file is then kept beside it."),
                            QStringLiteral("Leave it,Start anew"))
            != StartAnewAnswer) {
            LogText(QStringLiteral("EditTreasurerData"), QStringLiteral("Unreadable, left as it is: ") + FileName);
            return false;
        }
        // The unreadable file must be set aside before anything is written under its name. An
        // empty Kept means that it was not, and the method then ends without writing.
        QString NotKept;
        const QString Kept = SetAsideDamagedFile(FileName, &NotKept);
        LogText(QStringLiteral("EditTreasurerData"), QStringLiteral("Started anew: ") + FileName + QStringLiteral("; ")
                                                         + SetAsideText(Kept, NotKept, true));
        if (Kept.isEmpty()) {
            PopupError(QStringLiteral("The Treasurer's Data file is left as it is:\r\n") + FileName + QStringLiteral("\r\n")
                       + SetAsideText(Kept, NotKept));
            return false;
        }
    }
    // Record i is written with fee i, so both lists must have the same length and order here.
    WriteEditedTreasurerData(FLines, QList<double>(FFees.cbegin(), FFees.cend()));
    return true;
}

void EditTreasurerData()
{
    // Fee corrections and deletions live in the form alone until SaveRecords runs, so any result
    // but mrOk drops them.
    auto* Form = new TEditTreasurerDataForm();
    // The dialog frees itself once closed.
    if (Form->ShowModal() == mrOk)
        Form->SaveRecords();
}
