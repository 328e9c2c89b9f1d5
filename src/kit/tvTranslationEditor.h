#pragma once
// The translation editor: switches text translation on or off and lets the user type the
// translations of the interface texts the translation table has collected. The table shows as
// a two-column grid (native text, translation); an edit goes into the table as soon as the cell
// is left. OK saves the table, keeping the file as it was as a rollback copy, and re-creates
// the open windows so that they show the new texts; Cancel after edits asks whether to discard
// them and, if so, reads the table again from its file.

#include "kit/tvFormScreen.h"

#include <QPointer>

class TtvButton;
class TtvCheckBox;
class TtvEdit;
class TtvStringGrid;

class TLanguageTranslationForm : public TtvFormScreen {
    Q_OBJECT

public:
    TLanguageTranslationForm();

    TtvCheckBox* UseLanguageCheckBox = nullptr;
    TtvStringGrid* LanguageStringGrid = nullptr;
    TtvEdit* LanguageEdit = nullptr;
    TtvButton* CancelButton = nullptr;
    TtvButton* OkButton = nullptr;

    // Fills the window from the table; pvStoreOriginal first remembers whether translation
    // was on, so that closing can tell whether the preference set must be saved.
    void SetupLanguageDisplay(bool pvStoreOriginal);

    // ---- Handlers ----
    void tvFormScreenResize();
    void LanguageStringGridCellEditor(TtvStringGrid* Sender, int Col, QWidget*& Ctrl2, QWidget*& Ctrl1, int Row);
    void LanguageEditExit();
    void UseLanguageCheckBoxClick();
    void RollbackButtonClick();
    void CancelButtonClick();

    // The table position being edited (-1: none) and the translation bound to the edit.

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int FEditedPosition = -1;
    QString FEditedText;
    bool FOriginalLanguageSupport = false;

    TtvButton* RollbackButton = nullptr;
};

extern QPointer<TLanguageTranslationForm> LanguageTranslationForm;

// The main menu's "Language Translation": opens the editor (reusing an open one) and shows it
// modally; it frees itself when it closes.
void OpenLanguageTranslationEditor();
