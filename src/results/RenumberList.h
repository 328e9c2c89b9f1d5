#pragma once
// The numbered data files of one kind (driver databases 'B', driver point scores 'D', fastest
// times 'F') put into an order the operator sets by dragging, then renumbered 1, 2, 3 ... in
// that order, closing the gaps. Settings that name a file by its number follow it, in every
// preference set.

#include "kit/tvFormScreen.h"

#include <QChar>
#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;
class TPreferences;
class TtvStringGrid;

// One existing file of the kind: its number and the description it carries.
struct TRenumberItem {
    uint16_t Number = 0;
    QString Description;
    bool operator==(const TRenumberItem&) const = default;
};

// The window's caption for the kind; empty for a kind that is not renumbered.
QString RenumberListCaption(QChar Kind);
// The file of number Number of the kind.
QString RenumberFileName(QChar Kind, uint16_t Number);
// Every file of the kind from 1 to 99 that exists, in number order.
QList<TRenumberItem> RenumberListItems(QChar Kind);
// Renumbers the files named in Order (old numbers, in their new order) to 1, 2, 3 ...; each
// goes through the temporary-files folder first, so a number can pass to another file. The
// first move that fails is reported and stops the renumbering with every file back at its old
// number (false).
bool RenumberFiles(QChar Kind, const QList<uint16_t>& Order);
// Makes the settings of one record that name a file of the kind by number follow the files
// renumbered in Order: the selected database ('B'), the selected fastest times ('F'), every
// per-number point-score setting ('D'; numbers left without a file take the defaults). True
// when anything changed.
bool RenumberSettings(TPreferences& Settings, QChar Kind, const QList<uint16_t>& Order);
// The same for the live settings (saved as the current set) and every other preference set
// file (rewritten, its old file kept as a rollback copy). Sets that cannot be written are left
// as they are and named in one warning.
void RenumberSettingsInPreferenceSets(QChar Kind, const QList<uint16_t>& Order);
// Shows the kind's files for reordering; OK renumbers them, Cancel changes nothing.
void RenumberList(QChar Kind);

class TRenumberListForm : public TtvFormScreen {
    Q_OBJECT

public:
    TRenumberListForm();

    void SetItems(const QList<TRenumberItem>& Items);
    // The old numbers in the order the grid shows them now.
    QList<uint16_t> Order() const;
    // Row From (from 0) taken out and put in at row To, the rows between moving up or down.
    void MoveItem(int From, int To);

    TtvStringGrid* ItemsGrid() const { return ItemsStringGrid; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

protected:
    // The grid's own size is known only once the layout has placed it.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FitColumns();

    QLabel* InfoPanel = nullptr;
    TtvStringGrid* ItemsStringGrid = nullptr;
    QPushButton* FOkButton = nullptr;
    QPushButton* FCancelButton = nullptr;
};

// The window while it shows.
extern QPointer<TRenumberListForm> RenumberListForm;
