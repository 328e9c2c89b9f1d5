#pragma once
// The driver database window: the choice of the current database, the drivers with their
// sub-records, and the class records. The texts it shows come from the free routines below, so
// they are the same with or without the window.

#include "kit/tvFormScreen.h"

#include <QChar>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QGroupBox;
class QFormLayout;
class QLayout;
class TtvComboBox;
class TPreferences;
class TtvStringGrid;

// The page the window opens on: 0 settings, 1 drivers, 2 classes.
extern int DatabaseWindowPage;

// The file of database Number in the database folder.
QString DatabaseFileOf(int Number);
// The description line of database Number's file; empty when it has none.
QString DatabaseFileDescription(int Number);
// "n:description" of every database file 1 to 99 that exists.
QStringList DatabaseListItems();
// "Database: n  description", or "Database not in use".
QString CurrentDatabaseText();
// The window's caption: the database's number and description, or that none is in use.
QString DatabaseWindowCaption();
// The driver list's line of driver Driver for the display choice of the settings.
QString DatabaseDriverLine(int Driver);
// The sub-record grid: the heading row, then one row per sub-record of DbCurrentDriver, then
// three empty rows; every row nf + 11 cells (nf the frequencies shown).
QList<QStringList> SubRecordGridRows();
// What the grid's columns are measured by before the widths the operator saved apply.
QStringList SubRecordGridSampleTexts();
// The class list: each class name, " *" added to the valid ones.
QStringList DatabaseClassLines();
// The meeting setup screen's database classes: "name (time mins)" with the class number,
// leaving out the classes not valid while the database's classes are enforced.
QList<QPair<QString, int>> RacesDatabaseItems();

// The commands that work without the window.
// A new database in the first free number 1 to 98, else 99, saved and made current.
void NewDatabaseCommand();
// Deletes the current driver after the question; the last one gives way to a new driver.
bool DeleteDriverCommand();
// Deletes the current database file after the question; none is current afterwards.
bool DeleteDatabaseCommand();
// Asks for a sort key and sorts the drivers by it; false when cancelled.
bool SortDatabaseCommand();
// Carries the meeting's classes and drivers into the database (a meeting must be loaded).
bool UpdateDatabaseCommand();
// Restores a rollback copy of the current database.
bool RollbackDatabaseCommand();
// After the question and the checks, counts one more meeting for every driver of the meeting.
bool IncrementMeetingsCommand();
// A new class "<inserted>"; its number.
int AddClassCommand();
// Deletes class Class and its sub-records after the question.
bool DeleteClassCommand(int Class);
// The driver Step (+1 or -1) from the current one, kept within the drivers.
int StepDriverNumber(int Step);
// The text spoken for a phonetic test: the phonetic text, or the name when that is empty.
QString PhoneticTestText(const QString& Name, const QString& Phonetic);
// The driver's MyLaps history entries that are not blank.
QStringList DriverHistory(int Driver);
void ClearDriverHistory(int Driver);
// Removes the Entry-th shown history entry; false when there is none.
bool DeleteDriverHistoryEntry(int Driver, int Entry);
// The driver's meetings warnings, one per entry.
QList<int> DriverWarnings(int Driver);
// Entry set to the number Text; an empty Text removes the entry. True when it changed.
bool SetDriverWarning(int Driver, int Entry, const QString& Text);
// "Default Start Method: " shows this for class Class.
QString ClassStartText(int Class);
// After the window closed: OK saves what changed, anything else reloads a changed database.
void FinishDatabaseWindow(int ModalResult);

// Redraws the window, when it is open, from DriverDatabase.
void DbRefreshDisplay();
// "B", "E": the window opened modally; "D": the paste buttons of the setup screen checked;
// "R": the setup screen's database class list refilled.
void DBMenu(QChar Mode);
// The window opened without waiting for it to close (nothing when it is open): what clicks the
// main tool bar's button, the start-up options among them, goes on at once. The other windows
// are blocked while it shows, and closing it saves or reloads as after DBMenu.
void ShowDatabaseWindow();

// The setup screen's database tree, rebuilt after the driver display changed.
void RefreshSetupDatabaseTree();

// The setup screen offers "Database Paste at last flag" only while the race it shows has an
// empty slot.
void DbCheckPasteButtons();

class TDatabaseForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TDatabaseForm(QWidget* Parent = nullptr);
    // While the window lives, an update of the database from the entries only marks it changed:
    // the window's OK saves it, its Cancel drops it.
    ~TDatabaseForm() override;

    // Fills every page from the database and the settings.
    void Prepare();
    void RefreshDisplay();

    void ChooseDriver(int Driver);
    void StepDriver(int Step);
    void NewButtonClick();
    void SelectDatabase(int Number);
    void AddDriverClick();
    void AddSubClick();
    void DeleteDriverClick();
    void DeleteSubClick();
    void AddClassClick();
    void DeleteClassClick();
    void OkButtonClick();
    void CancelButtonClick();
    // Shown without a modal loop; its closing finishes it and frees it.
    void ShowModeless();
    // The sub-record grid's editor of Row (1 the first sub-record), Column.
    void EditSubCell(int Row, int Column);
    // The quick frequency list picked at Position for the grid's current row.
    void QuickFrequencyPicked(int Position);

    QTabWidget* Pages() const { return FPages; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    void FormClose(TCloseAction& Action) override;

private:
    void BuildSettingsPage();
    void BuildDriversPage();
    void BuildClassesPage();
    QCheckBox* BindCheck(QWidget* Parent, QLayout* Layout, const char* Name, const QString& Caption,
                         bool TPreferences::*Field);
    QComboBox* BindChoice(QWidget* Parent, QFormLayout* Layout, const char* Name, const QString& Caption,
                          const QList<QPair<QString, QVariant>>& Items, std::function<QVariant()> Get,
                          std::function<void(const QVariant&)> Set);
    QLineEdit* FindEdit(const char* Name) const;
    void AutoSortChanged();
    void LoadDriverList();
    // The current driver's sub-records; KeepPlace keeps the row and the scroll of the grid.
    void LoadSubDisplay(bool KeepPlace = false);
    void SetupSubGridColumns();
    // No unsaved change, or the operator lets them go.
    bool DiscardConfirmed();
    void SetupDriverPanel();
    void LoadClassList();
    void ShowClass(int Class);
    void FillDatabaseList();
    void DriverNameEdited();
    void DriverFieldEdited();
    void ClearHistory();
    void DeleteHistoryEntry(int Entry);
    void SetWarning(int Entry, const QString& Text);
    void CommitAndRun(const std::function<void()>& Command);
    void CountChange();
    void SwitchOffSettingsForDatabaseOnly();
    // The driver and race pages are named after the club's words for them.
    void ShowPageTitles();

    QLabel* FTopPanel = nullptr;
    QTabWidget* FPages = nullptr;
    QGroupBox* FCurrentGroupBox = nullptr;
    QGroupBox* FPastingGroupBox = nullptr;
    QGroupBox* FUpdatingGroupBox = nullptr;
    QWidget* FSettingsPanel = nullptr;
    QLabel* FCurrentLabel = nullptr;
    QLabel* FPreferenceNameLabel = nullptr;
    QListWidget* FDatabasesListBox = nullptr;
    QLineEdit* FDescriptionEdit = nullptr;
    QComboBox* FDisplayDriversComboBox = nullptr;
    QToolButton* FUpdateButton = nullptr;
    QList<QCheckBox*> FIdChecks;
    QList<std::function<void()>> FSettingFillers;
    QListWidget* FDriverListBox = nullptr;
    QComboBox* FSearchDatabaseComboBox = nullptr;
    QLineEdit* FDriverNameEdit = nullptr;
    QList<QLineEdit*> FTextEdits;
    QList<QLineEdit*> FNumberEdits;
    QPlainTextEdit* FUserField2Edit = nullptr;
    QLabel* FID2Label = nullptr;
    TtvComboBox* FID2ComboBox = nullptr;
    QCheckBox* FSendviaEmailCheckBox = nullptr;
    QCheckBox* FNoNumMeetingsCheck = nullptr;
    QLabel* FNumMeetingsRacedLabel = nullptr;
    QLabel* FNumMeetingsRacedEverLabel = nullptr;
    QLabel* FNotAvailablePanel = nullptr;
    QListWidget* FHistoryListBox = nullptr;
    QTableWidget* FWarningsGrid = nullptr;
    QToolButton* FZeroID1Button = nullptr;
    QToolButton* FSetID2Button = nullptr;
    QLabel* FQuickFrequencyLabel = nullptr;
    QComboBox* FQuickFrequencyComboBox = nullptr;
    QList<QAction*> FQuickFrequencyActions;
    TtvStringGrid* FSubRecordsGrid = nullptr;
    QListWidget* FClassesListBox = nullptr;
    QLineEdit* FClassNameEdit = nullptr;
    QLineEdit* FClassPhoneticEdit = nullptr;
    QCheckBox* FValidClassCheckBox = nullptr;
    QLabel* FStartLabel = nullptr;
    QLabel* FTimeLabel = nullptr;
    QStatusBar* FStatusBar = nullptr;
    bool FFilling = false;
    bool FClosingByButton = false;
    bool FModeless = false;
};

// The window while DBMenu shows it.
extern QPointer<TDatabaseForm> DatabaseForm;
