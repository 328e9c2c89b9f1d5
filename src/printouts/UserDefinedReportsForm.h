#pragma once
// The "User Defined Reports" dialog: a report's source, its fields (click to print, hold and
// drag to reorder), its sort field, heading and the texts around each record; saved and loaded
// by name with the preference set, printed to the destinations ticked beside it. The borderless
// window that follows the mouse while a field is dragged is TUserDefinedReportsDragForm.

#include "kit/tvCustomDialogForm.h"
#include "printouts/UserDefinedReports.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTimer;
class TResizeRunRace;
class TResizeUserDefinedReports;

class TUserDefinedReportsDragForm : public QWidget {
    Q_OBJECT

public:
    explicit TUserDefinedReportsDragForm(QWidget* Owner);
    QLabel* DragLabel = nullptr;
};

class TUserDefinedReportsForm : public TCustomDialogForm {
    Q_OBJECT

public:
    TUserDefinedReportsForm();
    ~TUserDefinedReportsForm() override;

    QWidget* HolderPanel = nullptr;
    QLineEdit* ReportNameEdit = nullptr;
    QLineEdit* ReportHeadingEdit = nullptr;
    QRadioButton* DriversFromEntriesRadioButton = nullptr;
    QRadioButton* DriversFromDatabaseRadioButton = nullptr;
    QRadioButton* DriversFromRaceRadioButton = nullptr;
    QRadioButton* EntriesAllRoundsRadioButton = nullptr;
    QListWidget* ReportFieldsCheckListBox = nullptr;
    QListWidget* SortByFieldCheckListBox = nullptr;
    QLabel* AllReportsLabel = nullptr;
    QComboBox* AllReportsComboBox = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* PrintButton = nullptr;

    // The definition being edited, as report 1.
    TResizeUserDefinedReports& EditedReport() { return *FEditedReport; }
    // The race of source 'R'; null until one is chosen.
    const TResizeRunRace* ReportRace() const { return FReportRace.get(); }
    TUserDefinedReportsDragForm* DragForm() const { return FDragForm; }

    void SetupAllReportsList();
    void SetupReportInfo();
    void CloseReportInfo();

    // Handlers.
    void AllReportsComboBoxClick(int Item);
    void LoadButtonClick();
    void DeleteReportButtonClick();
    void SaveButtonClick();
    void PrintButtonClick();
    // Builds the lists for the source button that is checked (not the all-rounds one).
    void DriversFromEntriesRadioButtonClick();
    void ReportFieldsCheckListBoxClick(int Item);
    void SortByFieldCheckListBoxClick(int Item);
    // The field drag; positions in the field list's viewport, Global on the screen.
    void ReportFieldsCheckListBoxMouseDown(const QPoint& Position);
    void ReportFieldsCheckListBoxMouseDownContinue();
    void ReportFieldsCheckListBoxMouseMove(const QPoint& Global);
    void ReportFieldsCheckListBoxMouseUp(const QPoint& Position);

    // The field list as it stands: each item's field number and mark, in list order.
    QList<TReportFieldItem> FieldItems() const;
    // The chosen sort item's position (0 "(none)"); 0 when none is chosen.
    int SortItem() const;
    int FieldDragState() const { return FFieldDragState; }
    QTimer* FieldDragTimer() const { return FFieldDragTimer; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FillLists(QChar Source);
    void AddFieldItem(int Position, const QString& Caption, int Number, bool Selected);
    QChar CheckedSource() const;
    void CheckSource(QChar Source);
    // Hides the drag window and lets go of the mouse; the list stays as it is.
    void EndFieldDrag();

    std::unique_ptr<TResizeUserDefinedReports> FEditedReport;
    std::unique_ptr<TResizeRunRace> FReportRace;
    QPointer<TUserDefinedReportsDragForm> FDragForm;
    QChar FListsSource;
    bool FDeleting = false;
    int FFieldDragState = 0;
    int FFieldDragIndex = -1;
    QTimer* FFieldDragTimer = nullptr;

    QLineEdit* PrependEdit = nullptr;
    QLineEdit* AppendEdit = nullptr;
    QRadioButton* SubRecordsFromDatabaseRadioButton = nullptr;
    QCheckBox* UseSortAsHeadingCheckBox = nullptr;
    QCheckBox* AutoRunCheckBox = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* DeleteReportButton = nullptr;
};

// Opens the dialog modally.
void StartUserDefinedReports();
