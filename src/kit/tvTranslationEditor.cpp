/*
 * Builds the window that edits the shared translation table: the lists NativeTexts and
 * TranslatedTexts, matched by position. SetupLanguageDisplay sorts the table and copies it into
 * the grid, so that grid row n stands for table position n - 1. Opening a translation cell copies
 * its text into FEditedText, and leaving the edit writes that back to the table and the grid. The
 * file is written later, by FormClose when the form counts as changed, or at once when the check
 * box switches translation off.
 */
#include "kit/tvTranslationEditor.h"

#include "kit/tvHelpContext.h"
#include "kit/tvButton.h"
#include "kit/tvCheckBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvExceptions.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTranslation.h"
#include "kit/tvVersion.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

// The pointer turns null by itself when the window is destroyed, which
// OpenLanguageTranslationEditor relies on after the modal showing.
QPointer<TLanguageTranslationForm> LanguageTranslationForm;

namespace {

const QString DiscardCaption = QStringLiteral("Discard changes");
const QString DiscardQuestion = QStringLiteral("Discard changes to Language Translation?");
constexpr int EditorWidth = 925;
constexpr int EditorHeight = 581;
constexpr int UseLanguageHelpContext = 196;
const QColor EditBackground(242, 242, 242);

// The first line of the saved table. ReadTable skips that line without comparing it, so a table
// written under another header still loads.
QString TableHeader() { return ExeVersion + QLatin1Char('.') + ExeRelease; }

// Tells whether a table is loaded, not whether its file is there: a missing file still gives a
// table, while one that could not be read leaves this false.
bool TableExists() { return TranslationActive; }

} // namespace

TLanguageTranslationForm::TLanguageTranslationForm()
{
    setObjectName(QStringLiteral("LanguageTranslationForm"));
    setWindowTitle(QStringLiteral("Language Translation"));
    resize(EditorWidth, EditorHeight);

    auto* Central = new QWidget(this);
    setCentralWidget(Central);
    auto* Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(10, 10, 10, 10);
    Layout->setSpacing(8);

    auto* Top = new QHBoxLayout;
    UseLanguageCheckBox = new TtvCheckBox(QStringLiteral("Use Language Translation"), Central);
    UseLanguageCheckBox->setObjectName(QStringLiteral("UseLanguageCheckBox"));
    UseLanguageCheckBox->SetVariableType(TV_CHECKBOX_BOOLEAN);
    UseLanguageCheckBox->setProperty(HelpContextProperty, UseLanguageHelpContext);
    connect(UseLanguageCheckBox, &QCheckBox::clicked, this, [this] { UseLanguageCheckBoxClick(); });
    Top->addWidget(UseLanguageCheckBox);
    Top->addStretch(1);
    RollbackButton = new TtvButton(QStringLiteral("Rollback"), Central);
    RollbackButton->setObjectName(QStringLiteral("RollbackButton"));
    connect(RollbackButton, &QPushButton::clicked, this, [this] { RollbackButtonClick(); });
    Top->addWidget(RollbackButton);
    Layout->addLayout(Top);

    LanguageStringGrid = new TtvStringGrid(Central);
    LanguageStringGrid->setObjectName(QStringLiteral("LanguageStringGrid"));
    LanguageStringGrid->SetColCount(2);
    LanguageStringGrid->SetFixedCols(0);
    LanguageStringGrid->SetFixedRows(1);
    LanguageStringGrid->SetRowCount(2);
    LanguageStringGrid->SetOptions(DefaultGridOptions | goColSizing | goRangeSelect);
    LanguageStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LanguageStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LanguageStringGrid->SetShadeEvenRows(true);
    LanguageStringGrid->SetUseOwnDrawing(true);
    LanguageStringGrid->SetControlOwnColumnWidths(true);
    LanguageStringGrid->SetEditAllowed(false);
    // The handler takes the two controls in the opposite order and the row last. Both controls
    // have the same type, so the compiler would accept a mix-up: keep the grid's Ctrl1 going to
    // the parameter named Ctrl1, the one that receives the edit.
    LanguageStringGrid->OnCellEditor = [this](TtvStringGrid* Sender, int Col, int Row, QWidget*& Ctrl1, QWidget*& Ctrl2) {
        LanguageStringGridCellEditor(Sender, Col, Ctrl2, Ctrl1, Row);
    };
    Layout->addWidget(LanguageStringGrid, 1);
    LanguageStringGrid->viewport()->installEventFilter(this);

    // The cell editor lies over the grid; the grid places it.
    LanguageEdit = new TtvEdit(Central);
    LanguageEdit->setObjectName(QStringLiteral("LanguageEdit"));
    LanguageEdit->SetVariableType(TV_LONG_STRING);
    LanguageEdit->SetHideOnExit(true);
    LanguageEdit->SetDoNotUseCaseConversion(true);
    QPalette Colours = LanguageEdit->palette();
    Colours.setColor(QPalette::Base, EditBackground);
    LanguageEdit->setPalette(Colours);
    LanguageEdit->hide();
    connect(LanguageEdit, &TtvEdit::Exited, this, [this] { LanguageEditExit(); });

    auto* Bottom = new QHBoxLayout;
    Bottom->addStretch(1);
    CancelButton = new TtvButton(QStringLiteral("Cancel"), Central);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    Bottom->addWidget(CancelButton);
    OkButton = new TtvButton(QStringLiteral("OK"), Central);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    // Nothing is saved here; the writing is left to FormClose. Outside a modal loop the result
    // alone ends nothing, so the window is closed as well.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (!InModalLoop()) {
            SetModalResult(mrOk);
            close();
            return;
        }
        SetModalResult(mrOk);
    });
    Bottom->addWidget(OkButton);
    Layout->addLayout(Bottom);
}

// The one call that passes true: the later refills must not replace the value remembered at
// opening.
void TLanguageTranslationForm::FormCreate() { SetupLanguageDisplay(true); }

void TLanguageTranslationForm::SetupLanguageDisplay(bool pvStoreOriginal)
{
    LanguageStringGrid->SetCells(0, 0, QStringLiteral("Tarvex Native Text"));
    LanguageStringGrid->SetCells(1, 0, QStringLiteral("Translated Text"));
    if (!LivePreferences)
        return;
    // Were this taken again after a click on the check box, FormClose would compare the new
    // setting with itself and skip SavePreferences.
    if (pvStoreOriginal)
        FOriginalLanguageSupport = LivePreferences->LanguageSupport;
    UseLanguageCheckBox->Setup(TtvBinding(LivePreferences->LanguageSupport), TV_DEFAULT_VALUE);
    // With translation off or no entries the grid keeps whatever rows it had, so the cell handlers
    // check the position against the table themselves.
    if (!LivePreferences->LanguageSupport || !TableExists() || NativeTexts.isEmpty())
        return;
    // Sorting moves entries to other positions, so it has to come before the rows are filled, and
    // no cell edit may be left open across it. Texts collected later are appended at the end and
    // do not disturb the rows shown.
    SortTranslationTable();
    // One row more than there are entries, for the headings: 3 entries give 4 rows, with entry 0
    // in row 1.
    LanguageStringGrid->SetRowCount(NativeTexts.size() + 1);
    for (int Index = 0; Index < NativeTexts.size(); ++Index) {
        LanguageStringGrid->SetCells(0, Index + 1, NativeTexts.at(Index));
        LanguageStringGrid->SetCells(1, Index + 1, TranslatedTexts.value(Index));
    }
}

bool TLanguageTranslationForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The grid stretches with the window: its halves follow once the layout has sized it.
    if (Watched == LanguageStringGrid->viewport() && Event->type() == QEvent::Resize)
        tvFormScreenResize();
    return TtvFormScreen::eventFilter(Watched, Event);
}

void TLanguageTranslationForm::tvFormScreenResize()
{
    // The second column is one pixel narrower, so the two stay within the viewport: a width of 901
    // gives 450 and 449, together 899.
    const int Half = LanguageStringGrid->viewport()->width() / 2;
    LanguageStringGrid->SetColWidths(0, Half);
    LanguageStringGrid->SetColWidths(1, Half - 1);
}

void TLanguageTranslationForm::LanguageStringGridCellEditor(TtvStringGrid* Sender, int Col, QWidget*& Ctrl2,
                                                            QWidget*& Ctrl1, int Row)
{
    Q_UNUSED(Sender);
    Ctrl2 = nullptr;
    // The native texts cannot be changed.
    if (Col == 0) {
        Ctrl1 = nullptr;
        return;
    }
    // A row that holds no entry of the table has nothing to translate: no editor opens, so
    // nothing is typed that would be kept nowhere.
    if (!TableExists() || Row - 1 < 0 || Row - 1 >= TranslatedTexts.size()) {
        Ctrl1 = nullptr;
        return;
    }
    // The edit works on the copy in FEditedText, not on the list element, so the table can be
    // released or replaced while the edit is open without leaving it bound to a text that is gone.
    Ctrl1 = LanguageEdit;
    FEditedPosition = Row - 1;
    FEditedText = TranslatedTexts.value(FEditedPosition);
    LanguageEdit->Setup(TtvBinding(FEditedText), TV_DEFAULT_VALUE);
}

void TLanguageTranslationForm::LanguageEditExit()
{
    // A table released meanwhile (translation switched off) takes nothing.
    if (!TableExists() || FEditedPosition < 0 || FEditedPosition >= TranslatedTexts.size())
        return;
    // The table and the grid are updated together; the grid holds its own copy of the text and
    // would otherwise go on showing the old one.
    TranslatedTexts[FEditedPosition] = FEditedText;
    LanguageStringGrid->SetCells(1, FEditedPosition + 1, FEditedText);
}

void TLanguageTranslationForm::UseLanguageCheckBoxClick()
{
    if (!LivePreferences)
        return;
    if (UseLanguageCheckBox->isChecked()) {
        // The order matters: SetupLanguageDisplay fills the grid only when the table is loaded and
        // LanguageSupport is already true.
        LanguageTranslationSetup(TableHeader(), PreferenceFilesFolder);
        LivePreferences->LanguageSupport = true;
        SetupLanguageDisplay(false);
    } else {
        try {
            // Shutting down saves the table before releasing it, so edits made so far reach the
            // file now, without waiting for the window to close.
            LanguageTranslationShutdown();
        } catch (const ETarvexError& Error) {
            PopupError(QStringLiteral("The translation table could not be saved:\r\n") + Error.Message());
        }
        LivePreferences->LanguageSupport = false;
    }
}

void TLanguageTranslationForm::RollbackButtonClick()
{
    // The open edit is dealt with first, because the refill below sorts the table and
    // FEditedPosition could then point at another entry.
    CloseActiveControl(true);
    if (RollBackData(QChar(ROLLBACK_LANGUAGE), 0)) {
        SetupLanguageDisplay(false);
        // Marks the form so that FormClose takes its saving path, as it does after a typed edit.
        SetFormAsChanged();
    }
}

void TLanguageTranslationForm::CancelButtonClick()
{
    // The edit being typed counts as a change.
    CloseActiveControl(false);
    if (GetFormHasChanged()) {
        // Answering no leaves the window open with the edits still in the table.
        if (!PopupAskYesNo(DiscardCaption, DiscardQuestion))
            return;
        // Edits already stand in the table, so discarding them means loading the file again. Texts
        // collected since the last save are dropped with them.
        LanguageTranslationSetup(TableHeader(), PreferenceFilesFolder);
        // Nothing is left to save: closing must not keep a needless rollback copy.
        SetFormAsNotChanged();
    }
    SetModalResult(mrCancel);
    if (!InModalLoop())
        close();
}

void TLanguageTranslationForm::FormClose(TCloseAction& Action)
{
    Action = caFree;
    CloseActiveControl(false);
    if (GetFormHasChanged()) {
        // Has to come before the save, which replaces the file: afterwards the rollback copy would
        // hold the new table instead of the previous one.
        SaveRollbackFile(QChar(ROLLBACK_LANGUAGE), 0);
        try {
            LanguageTranslationSave();
        } catch (const ETarvexError& Error) {
            // A failed save is reported and the closing carries on.
            PopupError(QStringLiteral("The translation table could not be saved:\r\n") + Error.Message());
        }
        SetFormAsNotChanged();
        RecreateAllForms(true);
    }
    // Compares with the value at opening, so switching translation off and on again in one session
    // saves no preferences. This stands outside the block above because the setting can differ
    // when no text was edited.
    if (LivePreferences && LivePreferences->LanguageSupport != FOriginalLanguageSupport) {
        FOriginalLanguageSupport = LivePreferences->LanguageSupport;
        SavePreferences();
    }
}

void OpenLanguageTranslationEditor()
{
    TLanguageTranslationForm* Form = CreateForm(LanguageTranslationForm, true, false, false);
    if (!Form)
        return;
    // Form may be a dangling pointer after this call if closing has destroyed the window, so the
    // global pointer is tested instead.
    Form->ShowModal();
    // A modal showing ends without the close's freeing; the editor frees itself here.
    if (LanguageTranslationForm)
        LanguageTranslationForm->deleteLater();
}
