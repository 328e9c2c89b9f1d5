#pragma once
// Preference pages of the everyday settings: View (which features the program shows), Driver
// Entry, Fonts and Styles, Race settings > Grids and Marshals, Printing > Automatic, Display >
// General Display and Display > Multiple Monitors. The rules that need no window (the typical
// view, what closing the View page settles, the enabling of the monitor boxes, the misc fee
// items) are free functions here so that they can be checked alone.

#include "kit/tvSeam.h"
#include "preferences/PreferencePage.h"

#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TtvStringGrid;
class TtvEdit;

// The page entries of these seven pages.
// The page of the further monitors' settings, which the exporting page links to as well.
constexpr uint8_t MultipleMonitorsPageId = 253;

TPrefPageTable ViewDisplayPreferencePages();

// ---- View ----

class TPreferencesViewForm;

// "Set All on": every view field true.
void SetAllViewFields(TPreferences& Prefs);
// "Typical": the ten fields most clubs use true, the other thirteen false.
void SetTypicalViewFields(TPreferences& Prefs);
// What closing the View page settles in the record it edited: selections of features now hidden
// are dropped, and without transponders the race is entered by keyboard.
void SettleViewSelections(TPreferences& Prefs);

// The first run of a new build: the page opened by itself, "Tarvex View Settings", with OK and
// Cancel; OK with a change makes the record live and saves it. Whether it saved. An unattended
// run answers the page through the responder.
using TFirstRunViewResponder = std::function<void(TPreferencesViewForm& Page)>;
extern TSeam<TFirstRunViewResponder> FirstRunViewResponder;
bool ShowFirstRunViewPage();

// ---- Driver Entry ----

// Deletes misc fee item Element (from 1) from both of its lists.
void DeleteMiscFeeItem(TPreferences& Prefs, int Element);
// The text shown when the group order changes after the meeting was set up.
QString GroupOrderChangedText();

// ---- Fonts, Styles ----

// The window styles the program knows; set at boot by the main block (tests set their own).
extern TSeam<std::function<QStringList()>> WindowStyleNamesSource;
// The styles offered, sorted; empty before the source is set.
QStringList OfferedStyleNames();

// ---- Printing > Automatic ----

// The file picked for the external program; empty when the dialog was cancelled. Tests set it.
extern TSeam<std::function<QString(QWidget* Parent)>> ExternalProgramFileChooser;
// "(none)" then the installed printers.
QStringList SecondPrinterChoices();

// ---- Multiple Monitors ----

// The boxes whose ticks the enabling rules read.
struct TMonitorTicks {
    bool Normal = false;
    bool Simple = false;
    bool CutDown = false;
    bool Results = false;
};
// Which groups of controls are enabled.
struct TMonitorEnabling {
    bool CutDown = true;
    bool Results = true;
    bool DisplayCurrent = true;
    bool ResultDetails = true;  // the result columns, font sizes, top qualifiers, swap to grid
    bool SimpleDetails = true;  // the simplified screen's font and its shown columns
    bool operator==(const TMonitorEnabling&) const = default;
};
enum class TMonitorClick { RaceScreen, CutDown, Results };
// Applies the rule of a click on one of the named boxes to Enabling.
void ApplyMonitorRule(TMonitorClick Click, const TMonitorTicks& Ticks, TMonitorEnabling& Enabling);
// The rules as the page applies them when it is made.
TMonitorEnabling InitialMonitorEnabling(const TMonitorTicks& Ticks);
// The monitor settings of the current set stay as they are while a race or an open practice runs.
bool MonitorSettingsLocked();

// ---- Page classes ----

class TPreferencesViewForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    QPushButton* SetAllButton = nullptr;
    QPushButton* TypicalButton = nullptr;
    QLabel* NoteLabel = nullptr;
    // Shown only when the page is opened by itself at a new build's first run.
    QPushButton* AccessOKButton = nullptr;
    QPushButton* AccessCancelButton = nullptr;

    void SetAllButtonClick();
    void TypicalButtonClick();
    // A box was clicked: its value is written back, the tree follows and hidden features go.
    void ViewBoxClick();
    // The developer mode asked for by the page's hidden key (Ctrl+Shift+W flips it); the mode
    // itself is switched as the page closes.
    bool WizardModeWanted() const { return FWizardModeWanted; }

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void AfterBulkChange();

    bool FWizardModeAtOpen = false;
    bool FWizardModeWanted = false;
};

class TPreferencesDriverEntryForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    QLabel* FeesNeedID2Label = nullptr;
    TtvStringGrid* MiscStringGrid = nullptr;
    // The editor of the misc fee table's cells: the item's description, or its cost.
    TtvEdit* MiscEdit = nullptr;

    void GroupOrderClick();
    void FamilyBoxClick();
    void MiscStringGridDrawLine(int Line);
    void MiscStringGridDeleteLine(int Line);
    void ResetMiscRows();

protected:
    void PageCreated() override;
};

class TPreferencesFontForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    QListWidget* StyleListBox = nullptr;
    // The font size being edited; written to the font on close.
    int32_t FontSizeCopy = 0;

    void StyleListBoxClick();
    void FontSizeChange();
    // The sample shown for the chosen style; null when the preview is empty.
    QWidget* Preview() const { return FPreview; }

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;

private:
    void ShowPreview(const QString& Name);

    QWidget* FPreview = nullptr;
    bool FChanged = false;

    QWidget* PreviewPanel = nullptr;
};

class TPreferencesPrintingAutoForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    void SearchButtonClick();

protected:
    void PageCreated() override;

private:
    QPushButton* SearchButton = nullptr;
};

class TPreferencesDisplayGeneralForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    TtvStringGrid* ExcludedStringGrid = nullptr;
    TtvEdit* ExcludedNameEdit = nullptr;

    void ExcludedStringGridDrawLine(int Line);
    void ExcludedStringGridDeleteLine(int Line);
    void ResetExcludedRows();

protected:
    void PageCreated() override;
};

class TPreferencesDisplayMultipleMonitorsForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    QLabel* LockedLabel = nullptr;

    void MonitorBoxClick(TMonitorClick Click);
    TMonitorTicks Ticks() const;

protected:
    void PageCreated() override;

private:
    void ShowEnabling();

    TMonitorEnabling FEnabling;
};
