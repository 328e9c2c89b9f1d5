/*
 * Fills a dialog with one grid row for each row of VerifyEntryFeeRows, the calculated fee beside
 * the entered one, and paints the differing rows so that they stand out. Making the dialog and
 * showing it are separate steps, so a caller can make one and reach its grid without running it.
 */
#include "setup/VerifyEntryFeesDialog.h"
#include "kit/tvColours.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvStringGrid.h"
#include "setup/EntryFees.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>

namespace {

const QString GridName = QStringLiteral("VerifyEntryFeesGrid");
constexpr int VerifyEntryFeesDialogWidth = 450;
constexpr int VerifyEntryFeesDialogGridHeight = 350;
constexpr int GridMargin = 10;
// Rows that differ stand out: a bigger font than the main window's.
constexpr int DifferingFontIncrease = 2;

}  // namespace

TCustomDialogForm* MakeVerifyEntryFeesDialog()
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(QStringLiteral("Verify Entry Fees"));
    Dialog->SetIcon(IconInformation);
    Dialog->SetClientWidth(VerifyEntryFeesDialogWidth);
    Dialog->SetText(QStringLiteral("This will verify all driver entry fees - if you are using Online Entries for driver "
                                   "entry and using fees there, Enforce Entry Fees can be switched off and this command "
                                   "used to verify driver fee data"));
    Dialog->SetTopOfUserArea();

    auto* Grid = new TtvStringGrid(Dialog);
    Grid->setObjectName(GridName);
    Grid->setGeometry(GridMargin, Dialog->TopOfUserArea, VerifyEntryFeesDialogWidth - 2 * GridMargin, VerifyEntryFeesDialogGridHeight);
    Grid->SetColCount(4);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    const QList<TFeeVerifyRow> Rows = VerifyEntryFeeRows();
    // The header plus at least one row: with no fee rows the grid still has 2 rows, the second
    // left blank, and with 3 fee rows it has 4.
    Grid->SetRowCount(1 + std::max<int>(1, int(Rows.size())));
    Grid->SetRows(0, {QStringLiteral("Race Class"), QStringLiteral("Driver"), QStringLiteral("Calculated"),
                      QStringLiteral("Entries")});
    for (int Col = 0; Col < 4; ++Col)
        Grid->SetColWidths(Col, Col < 2 ? 150 : 50);
    QList<bool> Red;
    for (int i = 0; i < Rows.size(); ++i) {
        Grid->SetRows(i + 1, {Rows[i].ClassName, Rows[i].Driver, Rows[i].Calculated, Rows[i].Entered});
        Red << Rows[i].Differs();
    }
    // Red is captured by value because the grid calls this while painting, after this function has
    // returned and its locals are gone.
    Grid->OnGetCellColor = [Red](TtvStringGrid*, int Row, int, TGridDrawState State, QBrush& Brush, QFont& Font,
                                 QColor& FontColour, QChar&) {
        // Header cells keep the colours the grid passed in.
        if ((State & gdFixed) != 0)
            return;
        const QPalette Colours = QApplication::palette();
        // Grid row 1 belongs to Red[0], as row 0 is the header. The upper bound keeps the blank
        // row of an empty list from reading past the end of Red.
        if (Row >= 1 && Row <= Red.size() && Red[Row - 1]) {
            Brush = QBrush(Qt::white);
            FontColour = ProgramColour::AlertText;
            Font.setPointSize(QApplication::font().pointSize() + DifferingFontIncrease);
        } else {
            Brush = Colours.brush(QPalette::Window);
            FontColour = Colours.color(QPalette::WindowText);
        }
    };
    Dialog->OKButton->show();
    Dialog->CancelButton->hide();
    Dialog->PositionButtonsAndSize();
    return Dialog;
}

// The lookup goes by the object name given when the dialog was made, so both must use GridName.
// The result is null for a dialog without such a grid.
TtvStringGrid* VerifyEntryFeesGrid(TCustomDialogForm* Dialog) { return Dialog->findChild<TtvStringGrid*>(GridName); }

void VerifyEntryFees()
{
    TCustomDialogForm* Dialog = MakeVerifyEntryFeesDialog();
    // The dialog frees itself once closed.
    Dialog->ShowModal();
}
