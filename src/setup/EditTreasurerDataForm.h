#pragma once
// The editor of the treasurer data: it lists the records of drivers who are no longer entered,
// so their fees can be corrected or their records removed before the treasurer's report.

#include "kit/tvCustomDialogForm.h"

#include "setup/TreasurerData.h"

#include <QStringList>
#include <deque>

class QLabel;
class QPushButton;
class TtvEdit;
class TtvStringGrid;

class TEditTreasurerDataForm : public TCustomDialogForm {
public:
    explicit TEditTreasurerDataForm(QObject* AOwner = nullptr);

    // Reads the records again and fills the grid.
    void ReadRecords();
    // Fills the grid from the records; fees typed since are read again from them.
    void FillGrid();
    void DeleteButtonClick();
    void RollbackButtonClick();
    // Writes the records with the fees as they stand. A file that could not be read is never
    // written over: the user is asked whether to start it anew (the unreadable file then kept
    // beside it), else it is left as it was; true when the file was written.
    bool SaveRecords();
    // The treasurer's file is there but could not be read.
    bool Unreadable() const { return FUnreadable; }

    const QStringList& Records() const { return FLines; }
    // The fee of record Line as the editor holds it.
    double Fee(int Line) const { return FFees.at(size_t(Line)); }
    void SetFee(int Line, double Value) { FFees.at(size_t(Line)) = Value; }

    TtvStringGrid* TreasurerDataStringGrid = nullptr;

private:
    QStringList FLines;
    // One per record; a deque, so the editor's binding to a fee stays put.
    std::deque<double> FFees;
    QList<TTreasurerEditRow> FRows;
    bool FUnreadable = false;

    QPushButton* RollbackButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QLabel* UnreadableLabel = nullptr;
    TtvEdit* TreasurerEdit = nullptr;
};

// Shows the editor modally; its OK writes the records (see SaveRecords).
void EditTreasurerData();
