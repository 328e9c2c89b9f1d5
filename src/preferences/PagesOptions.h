#pragma once
// The option pages of cars in a race, messages, schedule gaps, other classes, practice, race
// display and starts, sorting, sound options and transponders. Most only bind their controls;
// the classes below add what a page does beyond that. Their rules are in OptionPageRules.

#include "kit/tvSeam.h"
#include "platform/Graphics.h"
#include "preferences/PreferencePage.h"

#include <QList>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TtvCheckListBox;
class TtvComboBox;
class TtvEdit;
class TtvStringGrid;

// The page entries of these pages.
TPrefPageTable OptionPreferencePages();

// The sort (from 1) shown on the Qualifiers/Heats page; 1 each time the page is made.
extern int CurrentRegradeSort;
// The colour set (from 1) shown on the Colours page; 1 each time the page is made.
extern int SelectedColourSet;

class TPreferencesRaceSizeForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    // Leaving the maximum's edit: reports drivers the lower value would cut off, then the limits
    // of the sorting edits follow the new value.
    void OverallMaxEditExit();

protected:
    void PageCreated() override;

private:
    void SetLimits();
};

class TPreferencesDisplayMessagesForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    TtvCheckListBox* MessagesCheckListBox = nullptr;
    QLabel* NoteLabel = nullptr;
    // The message number of each item of the check list.
    QList<int> ItemNumbers;

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;

private:
    void ShowNote();
};

class TPreferencesScheduleForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

protected:
    void PageCreated() override;
};

class TPreferencesOtherClassesForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    TtvStringGrid* DPSSpecClsStringGrid = nullptr;
    TtvEdit* ClassEdit = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* OverrideButton = nullptr;
    QPushButton* UpdateButton = nullptr;

    void CopyFromDatabaseClick();
    void OverrideOtherLabelClick();
    void UpdateOtherLabelClick();
    void DPSSpecClsStringGridDrawLine(int Row);
    void DPSSpecClsStringGridDeleteLine(int Row);
    void ResetRows();

protected:
    void PageCreated() override;

private:
    void StoreEdit();
};

class TPreferencesPracticeForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    QLineEdit* PasswordEdit = nullptr;

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;
};

class TPreferencesRaceDisplayForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

protected:
    void PageCreated() override;
};

class TPreferencesRaceSettingsStaggeredForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    QLabel* ExplanationLabel = nullptr;
    void DisplayExplanation();

protected:
    void PageCreated() override;
};

class TPreferencesRaceSettingsStartForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    // The Master/Slave link key of this PC, masked unless ShowKeyCheckBox is ticked.
    QWidget* LinkKeyGroup = nullptr;
    QLineEdit* LinkKeyEdit = nullptr;
    QPushButton* GenerateKeyButton = nullptr;
    QCheckBox* ShowKeyCheckBox = nullptr;
    void SetupEnabling();
    // Fills the key field with a new random key, to be entered on the other PC as well.
    void GenerateKeyClick();

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;
};

class TPreferencesSortingHeatsForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    TtvComboBox* SortListComboBox = nullptr;
    QWidget* SortGroup = nullptr;
    QLabel* NoSortsLabel = nullptr;
    TtvComboBox* RoundComboBox = nullptr;
    TtvCheckListBox* ExcludedCheckListBox = nullptr;
    QList<QWidget*> SortChecks;

    void SetupSortHeats();
    // The sort list changed to Position (the last: "Create new sort").
    void SortListChange(int Position);
    void DeleteSortClick();

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;

private:
    void StoreExcluded();
    bool FFilling = false;

    QLabel* SortGroupCaption = nullptr;
    TtvComboBox* MethodComboBox = nullptr;
    QPushButton* DeleteButton = nullptr;
};

class TPreferencesSortingFinalsForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    TtvCheckListBox* ExcludedCheckListBox = nullptr;

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;
};

// General Settings and Interface: their controls locked while transponders are in use.
class TPreferencesTranspondersLockedForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    QLabel* InUseLabel = nullptr;

protected:
    void PageCreated() override;
};

class TPreferencesTranspondersColoursForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;
    TtvComboBox* SetComboBox = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* ColourLabel = nullptr;
    QPushButton* ChangeButton = nullptr;
    QLabel* InUseLabel = nullptr;

    void SetupColourLabel();
    void SetsChanged();
    void SetListChange(int Position);
    void ChangeClick();

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;

private:
    void StoreName();
};
