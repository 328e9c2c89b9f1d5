#pragma once
// The list of drivers who receive their results by e-mail, from which the operator picks those
// to send them again.

#include "kit/tvCustomDialogForm.h"

#include <QList>

class QTableWidget;
struct TReSendEmailRow;

inline const QString ReSendEmailText = QStringLiteral(
    "List of all drivers that have been selected to receive emails using HTML via EMails.\r\n"
    "(Drivers must have an email in Database and have the option to receive emails selected in driver entry)\r\n"
    "Use Ctrl or Shift to select multiple drivers");

class TReSendEmailForm : public TCustomDialogForm {
    Q_OBJECT

public:
    explicit TReSendEmailForm(const QList<TReSendEmailRow>& Rows, QObject* AOwner = nullptr);
    // The selected rows, in order.
    QList<int> SelectedRows() const;
    QTableWidget* Grid() const { return FGrid; }

private:
    QTableWidget* FGrid = nullptr;
};

// Shows the dialog; the chosen rows when it ended with "Re-send", else none.
QList<int> AskReSendEmailRows(const QList<TReSendEmailRow>& Rows);
