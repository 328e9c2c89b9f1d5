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

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QGroupBox;

// The page the window opens on: 0 settings, 1 drivers, 2 classes.
extern int DatabaseWindowPage;
// The program runs as the database manager only: the window is its whole work area.
extern bool DatabaseOnlyMode;

// The file of database Number in the database folder.
QString DatabaseFileOf(int Number);
// The description line of database Number's file; empty when it has none.
QString DatabaseFileDescription(int Number);
// "n:description" of every database file 1 to 99 that exists.
QStringList DatabaseListItems();
// "Database: n  description", or "Database not in use".
QString CurrentDatabaseText();
// The driver list's line of driver Driver for the display choice of the settings.
QString DatabaseDriverLine(int Driver);
// The sub-record grid: the heading row, then one row per sub-record of DbCurrentDriver, then
// three empty rows; every row nf + 11 cells (nf the frequencies shown).
QList<QStringList> SubRecordGridRows();
// The class list: each class name, " *" added to the valid ones.
QStringList DatabaseClassLines();
// The meeting setup screen's database classes: "name (time min's)" with the class number,
// leaving out the classes not valid while the database's classes are enforced.
QList<QPair<QString, int>> RacesDatabaseItems();

// The commands that work without the window.
// A new database in the first free number 1 to 98, else 99, saved and made current.
void NewDatabaseCommand();
// Deletes the current driver after the question; the last one gives way to a new driver.
bool DeleteDriverCommand();
// After the window closed: OK saves what changed, anything else reloads a changed database.
void FinishDatabaseWindow(int ModalResult);

// Redraws the window, when it is open, from DriverDatabase.
void DbRefreshDisplay();
// "B", "E": the window opened modally; "D": the paste buttons of the setup screen checked;
// "R": the setup screen's database class list refilled.
void DBMenu(QChar Mode);

// The setup screen enables its paste commands by the database state.
// LEAST FORM: filled by the meeting setup screen (src/setup)
void DbCheckPasteButtons();

class TDatabaseForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TDatabaseForm(QWidget* Parent = nullptr);

    // Fills every page from the database and the settings.
    void Prepare();
    void RefreshDisplay();

    void ChooseDriver(int Driver);
    void NewButtonClick();
    void SelectDatabase(int Number);
    void AddDriverClick();
    void AddSubClick();
    void DeleteDriverClick();
    void DeleteSubClick();
    void OkButtonClick();
    void CancelButtonClick();

    QTabWidget* Pages() const { return FPages; }

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildSettingsPage();
    void BuildDriversPage();
    void BuildClassesPage();
    void LoadDriverList();
    void LoadSubDisplay();
    void SetupDriverPanel();
    void LoadClassList();
    void FillDatabaseList();
    void DriverNameEdited();
    void DriverFieldEdited();
    void CountChange();
    void SwitchOffSettingsForDatabaseOnly();

    QTabWidget* FPages = nullptr;
    QGroupBox* FCurrentGroupBox = nullptr;
    QWidget* FSettingsPanel = nullptr;
    QLabel* FCurrentLabel = nullptr;
    QListWidget* FDatabasesListBox = nullptr;
    QLineEdit* FDescriptionEdit = nullptr;
    QComboBox* FDisplayDriversComboBox = nullptr;
    QCheckBox* FAutoUpdateCheckBox = nullptr;
    QListWidget* FDriverListBox = nullptr;
    QLineEdit* FDriverNameEdit = nullptr;
    QLineEdit* FClubEdit = nullptr;
    QLineEdit* FID1Edit = nullptr;
    QLineEdit* FID3Edit = nullptr;
    QLineEdit* FEmailEdit = nullptr;
    QLineEdit* FPhone1Edit = nullptr;
    QCheckBox* FNoNumMeetingsCheck = nullptr;
    QLabel* FNumMeetingsRacedLabel = nullptr;
    QLabel* FNumMeetingsRacedEverLabel = nullptr;
    QTableWidget* FSubRecordsGrid = nullptr;
    QListWidget* FClassesListBox = nullptr;
    QLineEdit* FClassNameEdit = nullptr;
    QCheckBox* FValidClassCheckBox = nullptr;
    QStatusBar* FStatusBar = nullptr;
    bool FFilling = false;
    bool FClosingByButton = false;
};

// The window while DBMenu shows it.
extern QPointer<TDatabaseForm> DatabaseForm;
