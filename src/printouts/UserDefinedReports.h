#pragma once
// User-defined column reports: the fields each source offers, the definitions kept by name with
// the preference set, and the printout of one definition. No widgets; the dialog is
// TUserDefinedReportsForm (printouts/UserDefinedReportsForm).

#include <QChar>
#include <QList>
#include <QString>

class TResizeRunRace;
class TResizeUserDefinedReports;

// The sort list's first item: no sorting.
inline const QString SortNoneCaption = QStringLiteral("(none)");

// A field of a source: its caption in the lists and its number (its place in the source's
// standard order, from 1).
struct TReportField {
    QString Caption;
    int Number = 0;
    bool operator==(const TReportField&) const = default;
};
// The fields of Source in standard order ('E', 'D', 'S', 'R'; none for any other), with the
// settings' own words for the driver and the three IDs.
QList<TReportField> UserReportFields(QChar Source);

// One item of the field list as the dialog holds it: the field and whether it is printed.
struct TReportFieldItem {
    int Number = 0;
    bool Selected = false;
};

// The print marks of Items into row Report of Reports, by field number, so that a definition
// reads back the same whatever order its list was in.
void StoreReportFieldMarks(const QList<TReportFieldItem>& Items, TResizeUserDefinedReports& Reports, int Report);
// Items with their marks taken from row Report of Reports by field number.
void ApplyReportFieldMarks(QList<TReportFieldItem>& Items, const TResizeUserDefinedReports& Reports, int Report);

// Saved definition Saved of the live settings into Edited, which holds only it (as report 1).
void LoadReportDefinition(int Saved, TResizeUserDefinedReports& Edited);
// Edited's report 1 into the live settings, over the report of exactly its name (case counts),
// else after the last; then the preference set is saved. The index it took.
int SaveReportDefinition(const TResizeUserDefinedReports& Edited);
// Removes saved definition Saved after the operator agreed, and saves the preference set; false
// when he did not or there is no such definition.
bool DeleteReportDefinition(int Saved);

// What one printout needs: the definition, its field list in the dialog's order, the sort field
// (0 none, else a field number), the race of source 'R' (or none) and the destination letters.
struct TUserReportPrint {
    QChar Source;
    QString Heading;
    QString Prepend;
    QString Append;
    QList<TReportFieldItem> Fields;
    int SortField = 0;
    const TResizeRunRace* Race = nullptr;
    QString Destinations;
};
// Prints the report: a heading line of the printed fields' names, then one line per record of
// the source in columns measured on the data, sorted by the sort field when it is printed.
// Entries without a loaded meeting and a database source without a database are refused with a
// message; nothing is printed then.
void PrintUserDefinedReport(const TUserReportPrint& Report);
