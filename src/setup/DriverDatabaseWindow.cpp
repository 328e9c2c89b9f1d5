/*
 * Shows and edits the driver database in a window of three pages (settings, drivers, classes) and
 * holds the commands behind its buttons as free functions. An edit goes straight into the tables
 * in memory and raises DatabaseChanged; FinishDatabaseWindow then saves after OK or reloads the
 * file after any other result, while New, Save, Select and Delete act on the files or preferences
 * at once. Drivers, classes and sub-records are numbered from 1 and list rows from 0, so a list
 * row plus one is the record number. FFilling is the shared guard: it is set while widgets are
 * loaded, so that their signals do not write back into the tables. Prepare must run before a
 * showing, and RefreshDisplay redraws everything after a change that reaches beyond one field.
 */
#include "setup/DriverDatabaseWindow.h"
#include "kit/tvTextFile.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvComboBox.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvClock.h"
#include "kit/tvCodePage.h"
#include "kit/tvCommon.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvModalResult.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "kit/tvWindowUtilities.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "results/RenumberList.h"
#include "setup/DatabaseAccess.h"
#include "setup/DatabaseSubRecordEdit.h"
#include "setup/DriverDatabaseDialogs.h"
#include "setup/ScreenWords.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/MeetingsScreen.h"
#include "setup/DriversPage.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/DriverDatabaseVerify.h"
#include "setup/FrequencyListForm.h"
#include "setup/Frequencies.h"
#include "setup/MeetingSetupServices.h"
#include "model/Validations.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QIntValidator>
#include <QKeySequence>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QFontMetrics>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <functional>
#include <QVBoxLayout>

// The page Prepare opens when a database is loaded; without one it opens page 0, the settings.
int DatabaseWindowPage = 0;
// At most one window exists. A set pointer makes DBMenu and ShowDatabaseWindow refuse a second
// one, and a null pointer turns DbRefreshDisplay into a no-op.
QPointer<TDatabaseForm> DatabaseForm;

namespace {

const QString DriverDatabaseWindowLogName = QStringLiteral("DBMenu");

// Database numbers run from 1 to this limit; 0 in SelectedDataBase stands for no database chosen.
constexpr int HighestDatabase = 99;
// Line of a database file that holds its description.
constexpr int DescriptionLine = 3;
// Blank rows put below the last sub-record of the grid.
constexpr int SpareGridRows = 3;
// Cells of a grid row besides the frequency columns: Class, Car, Used, Fee, Details, MyLaps, Car
// Id, Last run, Other Class, Disq from DPS and a blank last one. With two frequency columns a row
// has 13 cells.
constexpr int FixedGridColumns = 11;



// A class pointer of 0 has no name to look up, so it is shown as question marks.
QString ClassNameOf(int Class) { return Class == 0 ? QStringLiteral("???") : DatabaseClasses().Name.GetValue(Class); }

// The sub-record numbers of DbCurrentDriver in number order.
QList<int> CurrentSubRecords()
{
    QList<int> Records;
    // The sub-records of all drivers share one table, packed from 1, and the first driver pointer
    // of 0 ends it. A zero left in the middle would hide the records behind it.
    for (int r = 1; DriverDatabase != nullptr && DatabaseSubRecords().DrsPtr.GetValue(r) != 0; ++r) {
        if (DatabaseSubRecords().DrsPtr.GetValue(r) == DbCurrentDriver)
            Records << r;
    }
    return Records;
}

constexpr uint16_t MessageInvalidLastRun = 29;

// A sub-record's last-run date in the user's date shape; a stored text that names no date is
// reported and shown as it is. An empty one is a class not raced yet, not a bad date.
QString LastRunDisplay(const QString& LastRun)
{
    if (LastRun.trimmed().isEmpty())
        return LastRun;
    QString Shown;
    if (!ParseDateTimeText(QLatin1Char('D'), LastRun, Shown))
        DisplayDialog(MessageInvalidLastRun, DialogMessages[MessageInvalidLastRun] + LastRun);
    return Shown;
}

// "(n)" with other class n of the settings, "/" and, while a meeting is loaded, its own name.
QString OtherClassDisplay(int Other)
{
    // With Other 2, the settings name Junior and the meeting's name Cadet the text is
    // "(2)Junior/Cadet"; with no meeting loaded it stops after the slash, "(2)Junior/".
    QString Text = QStringLiteral("(%1)").arg(Other) + LivePreferences->DPSInitAltClasses.GetValue(Other) + QLatin1Char('/');
    if (MeetingDataLoaded && OtherClassNames != nullptr)
        Text += OtherClassNames->GetValue(Other);
    return Text;
}

// Builds the cells of one sub-record in the column order of the heading in SubRecordGridRows and
// of the samples in SubRecordGridSampleTexts. The three must change together. The nf passed in is
// the number of frequency columns shown.
QStringList SubRecordRow(int r, int nf)
{
    const TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    QStringList Row;
    Row << ClassNameOf(S.ClassPtr.GetValue(r)) << S.Flag.GetValue(r);
    // The band decides what the frequency cells mean: -1 is 2.4Ghz, a positive value is an index
    // into the dial bands of the preferences, and 0 means that separate frequencies are stored.
    const int Band = S.FreqBand1.GetValue(r);
    if (nf > 0) {
        // Fillers go in first, so that Row[2] is the first frequency cell. A band overwrites that
        // one cell alone: with three columns the row reads band, filler, filler. Separate
        // frequencies replace them all, number n landing in Row[1 + n].
        for (int n = 1; n <= nf; ++n)
            Row << QStringLiteral("======");
        if (Band == -1)
            Row[2] = QStringLiteral("2.4Ghz Open");
        else if (Band > 0)
            Row[2] = LivePreferences->FreqTurnDialBands.GetValue(Band);
        else
            for (int n = 1; n <= nf; ++n)
                Row[1 + n] = S.Freq.GetValue(r, n);
        // The Used cell: without a band it is the frequency that FUsed points at, so with FUsed 2
        // the text of Freq#2 is repeated here.
        Row << (Band == -1  ? QStringLiteral("N/A")
                : Band > 0  ? LivePreferences->FreqTurnDialBands.GetValue(Band)
                            : S.Freq.GetValue(r, S.FUsed.GetValue(r)));
    } else {
        // With no frequency columns the Used cell stays as a blank, which keeps Fee and the
        // columns after it in the places the heading gives them.
        Row << QString();
    }
    Row << QString::number(S.Fees.GetValue(r), 'f', 2) << S.Specs.GetValue(r) << QString::number(S.AMBrc.GetValue(r))
        << QString::number(S.AMBrcCarId.GetValue(r)) << LastRunDisplay(S.LastRun.GetValue(r))
        << OtherClassDisplay(S.InAnotherClass.GetValue(r))
        << (S.DisqFromDPS.GetValue(r) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) << QString();
    return Row;
}

} // namespace

// The name depends on the number alone. The listing, the search for a free number and the delete
// build it here, so they agree on which file a number means.
QString DatabaseFileOf(int Number)
{
    return JoinPath(DataBase, DataBaseMain + NumberToFileCode(uint16_t(Number)) + DataBaseExt);
}

QString DatabaseFileDescription(int Number)
{
    TOpenedFile Opened = OpenFileOfKind(DatabaseFileOf(Number), TFileKind::Database);
    if (!Opened.File)
        return QString();
    QFile& File = *Opened.File;
    QByteArray Line;
    // Reading stops at the description line; the records behind it are not needed to list a
    // database.
    for (int i = 1; i <= DescriptionLine && !File.atEnd(); ++i)
        Line = File.readLine();
    // The bytes are in the ANSI code page and readLine keeps the line ending, so the text is
    // converted and then trimmed.
    return AnsiToText(Line).trimmed();
}

// Numbers without a file are left out, so a row says nothing about the database number. The Select
// button reads the number back from the text before the first colon, "7:Summer" giving 7, and a
// colon inside the description does no harm.
QStringList DatabaseListItems()
{
    QStringList Items;
    for (int n = 1; n <= HighestDatabase; ++n) {
        if (QFile::exists(DatabaseFileOf(n)))
            Items << QString::number(n) + QLatin1Char(':') + DatabaseFileDescription(n);
    }
    return Items;
}

// The description is read from the file here, while DatabaseWindowCaption takes the one held in
// memory.
QString CurrentDatabaseText()
{
    const int Selected = LivePreferences->SelectedDataBase;
    if (!DatabaseLoaded || Selected == 0)
        return QStringLiteral("Database not in use");
    return QStringLiteral("Database: ") + QString::number(Selected) + QStringLiteral("  ") + DatabaseFileDescription(Selected);
}

QString DatabaseWindowCaption()
{
    // A database that is not in use (none chosen, or one that could not be read) is named by
    // neither its number nor the description read before the failure.
    if (!DatabaseLoaded || LivePreferences->SelectedDataBase == 0)
        return CurrentDatabaseText();
    return QStringLiteral("Database : (") + QString::number(LivePreferences->SelectedDataBase) + QStringLiteral(") ") +
           DatabaseDescription;
}

// Key R has a builder of its own, and the two builders take the key and the driver in opposite
// order. R is not among the DisplayChoices of the settings page.
QString DatabaseDriverLine(int Driver)
{
    const QChar Key = LivePreferences->DatabaseDriversDisplay;
    return Key == QLatin1Char('R') ? DBConstruct(Key, Driver) : DbDriverDisplayText(Driver, Key);
}

// One sample for each column of SubRecordRow, nf + 11 in all; SetupSubGridColumns measures them to
// get the widths. The XX at the end of a sample is room to spare.
QStringList SubRecordGridSampleTexts()
{
    const int nf = DatabaseShownFrequencies();
    QStringList Samples{QStringLiteral("Class with big name!XX"), QStringLiteral("CarXX")};
    if (nf > 0) {
        for (int n = 1; n <= nf; ++n)
            Samples << QStringLiteral("Freq#1XX");
        Samples << QStringLiteral("Used#1XX");
    } else {
        Samples << QString();
    }
    Samples << QStringLiteral("25.55XX") << QStringLiteral("Big Car DetailsXX") << QStringLiteral("12345678XX")
            << QStringLiteral("Car IdXX") << QStringLiteral("23/12/2222XX") << QStringLiteral("Another ClassXX")
            << QStringLiteral("Disq from DPSXX") << QString();
    return Samples;
}

// The heading comes first, then the current driver's sub-records in number order, then the spare
// rows. A driver with two sub-records gives 1 + 2 + 3 = 6 rows.
QList<QStringList> SubRecordGridRows()
{
    const int nf = DatabaseShownFrequencies();
    QStringList Heading{QStringLiteral("Class"), QStringLiteral("Car")};
    for (int n = 1; n <= nf; ++n)
        Heading << QStringLiteral("Freq#") + QString::number(n);
    Heading << (nf > 0 ? QStringLiteral("Used") : QString()) << QStringLiteral("Fee") << QStringLiteral("Details")
            << QStringLiteral("MyLaps") << QStringLiteral("Car Id") << QStringLiteral("Last run")
            << QStringLiteral("Other Class(#,Prefs/Entries") << QStringLiteral("Disq from DPS") << QString();
    QList<QStringList> Rows{Heading};
    // Without a database the heading still goes back, so LoadSubDisplay can take its column count
    // from the first row without a test.
    if (DriverDatabase == nullptr || !DatabaseLoaded)
        return Rows;
    for (int r : CurrentSubRecords())
        Rows << SubRecordRow(r, nf);
    for (int i = 0; i < SpareGridRows; ++i) {
        QStringList Empty;
        // A spare row is as wide as a filled one, the frequency columns plus the fixed ones.
        for (int c = 0; c < nf + FixedGridColumns; ++c)
            Empty << QString();
        Rows << Empty;
    }
    return Rows;
}

// The first class without a name ends the list. No class may be skipped here, because the classes
// page takes a row plus one as the class number; an invalid class therefore stays and merely lacks
// the star.
QStringList DatabaseClassLines()
{
    QStringList Lines;
    for (int k = 1; DriverDatabase != nullptr && !DatabaseClasses().Name.GetValue(k).isEmpty(); ++k)
        Lines << DatabaseClasses().Name.GetValue(k) + (DatabaseClasses().Valid.GetValue(k) ? QStringLiteral(" *") : QString());
    return Lines;
}

// Unlike DatabaseClassLines this list can leave classes out, so each item carries its class number
// beside the text. With classes 1 and 3 valid and enforced, the second item holds 3.
QList<QPair<QString, int>> RacesDatabaseItems()
{
    QList<QPair<QString, int>> Items;
    for (int k = 1; DriverDatabase != nullptr && !DatabaseClasses().Name.GetValue(k).isEmpty(); ++k) {
        // The valid mark counts only while the preferences enforce the database classes.
        if (LivePreferences->EnforceDataBaseClasses && !DatabaseClasses().Valid.GetValue(k))
            continue;
        Items << qMakePair(DatabaseClasses().Name.GetValue(k) + QStringLiteral(" (")
                               + QString::number(DatabaseClasses().DefaultHeatTime.GetValue(k)) + QStringLiteral(" mins)"),
                           k);
    }
    return Items;
}

void NewDatabaseCommand()
{
    LogText(DriverDatabaseWindowLogName, QStringLiteral("NewToolButtonClick"));
    // Takes the lowest number without a file: with databases 1, 2 and 4 on disk the new one
    // becomes 3.
    int Number = 1;
    while (Number < HighestDatabase && QFile::exists(DatabaseFileOf(Number)))
        ++Number;
    // The number is set before the save, since SaveDatabase is called without one.
    LivePreferences->SelectedDataBase = uint16_t(Number);
    DBNewDatabase();
    DatabaseDescription = QStringLiteral("New database: ") + FormatDateTimeCode(QLatin1Char('D'), NowDateTime());
    // Saved before the display is refreshed, because the list of databases is made from the files
    // on disk.
    SaveDatabase();
    DbRefreshDisplay();
    // The new selection is kept at once and does not wait for the OK of the window.
    SavePreferences();
}

// False means that nothing was deleted: either there was no driver or the question was declined.
// Deletion takes place in memory and the file follows when the window is finished.
bool DeleteDriverCommand()
{
    if (DbDriverCount == 0)
        return false;
    if (!PopupAskYesNo(QStringLiteral("Delete driver"), QStringLiteral("Delete driver: ")
                                                           + DatabaseDrivers().Name.GetValue(DbCurrentDriver)
                                                           + QStringLiteral(" and all associated driver sub-records ")
                                                           + QStringLiteral("from the database?")))
        return false;
    DbDeleteRecord(DbCurrentDriver);
    // The last driver is replaced by a blank one with one sub-record, so the driver page still has
    // a record to show and edit.
    if (DbDriverCount == 0) {
        DbCurrentDriver = 1;
        DbInsertRecord(DbCurrentDriver);
        DbInsertSubRecord(DbCurrentDriver);
    }
    // Driver numbers start at 1, and the refresh below would show an empty panel for 0.
    if (DbCurrentDriver == 0)
        DbCurrentDriver = 1;
    DatabaseChanged = true;
    DbRefreshDisplay();
    return true;
}

// The file goes at once, so a later Cancel in the window does not bring it back. The change of
// selection is saved at once too.
bool DeleteDatabaseCommand()
{
    LogText(DriverDatabaseWindowLogName, QStringLiteral("DeleteDatabaseClick"));
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0))
        return false;
    const uint16_t Selected = LivePreferences->SelectedDataBase;
    if (!PopupAskYesNo(QStringLiteral("Delete Database"), QStringLiteral("Permanently delete the current database ")
                                                             + NumberToFileCode(Selected) + QLatin1Char('-')
                                                             + DatabaseDescription))
        return false;
    QFile::remove(DatabaseFileOf(Selected));
    // The selection is cleared before the reload, so that the deleted number is no longer the
    // current one when LoadDatabase runs.
    LivePreferences->SelectedDataBase = 0;
    InitialiseDatabase();
    LoadDatabase(false, false);
    // Comes after the file is gone, so that the list built from the disk no longer has it.
    DbRefreshDisplay();
    SavePreferences();
    return true;
}

bool SortDatabaseCommand()
{
    // One key for each sort button, in the order of the captions below; a new button needs its key
    // at the same place.
    static const QString Keys = QStringLiteral("CFIRLM");
    const int Answer = PopupAskButtons(QStringLiteral("Sort Database"), QStringLiteral("Sort Database by"),
                                       QStringLiteral("Club,First name,Id number,Last run,Last name,Membership No.,Cancel"));
    // The buttons answer minus their position; Cancel is the one after the keys.
    const int Position = -Answer;
    // The third button answers -3, which gives position 3 and key I. Cancel answers -7, past the
    // six keys, and is refused together with any answer that names no button.
    if (Position < 1 || Position > Keys.size() || DriverDatabase == nullptr)
        return false;
    SortDatabase(Keys.at(Position - 1), DriverDatabase);
    DatabaseChanged = true;
    DbRefreshDisplay();
    return true;
}

bool UpdateDatabaseCommand()
{
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('E'), 0))
        return false;
    DatabaseUpdate();
    DatabaseChanged = true;
    DbRefreshDisplay();
    return true;
}

bool RollbackDatabaseCommand()
{
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0))
        return false;
    return RollBackData(QChar(ROLLBACK_DATABASE), LivePreferences->SelectedDataBase);
}

bool IncrementMeetingsCommand()
{
    if (!PopupAskYesNo(QStringLiteral("Increment Number Meetings"),
                       QStringLiteral("This increments the meetings run counter for each driver in the current meeting "
                                      "- proceed?")))
        return false;
    // The counts go from the current meeting into the database, so both requirements must hold, B
    // for the database and E as for UpdateDatabaseCommand. If the first fails the second is not
    // asked.
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0)
        || !SetupServices().CheckCommandRequirement(QLatin1Char('E'), 0))
        return false;
    UpdateDatabaseForRacedDrivers(false);
    return true;
}

int AddClassCommand()
{
    // The new class needs some text for a name, because an empty name marks the end of the
    // classes. The number returned lets the window select the class.
    const int Class = InsertNewClass(QStringLiteral("<inserted>"));
    DatabaseChanged = true;
    return Class;
}

bool DeleteClassCommand(int Class)
{
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0))
        return false;
    // Class is 0 when no row was selected, and a class without a name lies past the end of the
    // list.
    if (Class < 1 || DatabaseClasses().Name.GetValue(Class).isEmpty())
        return false;
    if (!PopupAskYesNo(QStringLiteral("Delete class"), QStringLiteral("Delete class: ") + DatabaseClasses().Name.GetValue(Class)
                                                           + QStringLiteral(" and all associated driver sub-records ")
                                                           + QStringLiteral("from the database?")))
        return false;
    DbDeleteClass(Class);
    DatabaseChanged = true;
    DbRefreshDisplay();
    return true;
}

int StepDriverNumber(int Step)
{
    // Stepping stops at both ends: driver 5 of 5 plus 1 stays 5. The upper limit is held at 1 or
    // more, because std::clamp needs a limit that is not below the lower one, even with no
    // drivers.
    return std::clamp(int(DbCurrentDriver) + Step, 1, std::max(1, int(DbDriverCount)));
}

QString PhoneticTestText(const QString& Name, const QString& Phonetic)
{
    // A phonetic text of blanks counts as none, and the name itself is then spoken.
    return Phonetic.trimmed().isEmpty() ? Name : Phonetic;
}

// The common end of both showings: DBMenu calls it after its modal loop, FormClose for the
// modeless window. Any result other than mrOk counts as giving up the changes.
void FinishDatabaseWindow(int ModalResult)
{
    LogText(DriverDatabaseWindowLogName, QStringLiteral("FinishDatabaseWindow,") + QString::number(ModalResult));
    if (ModalResult == mrOk) {
        // Records and settings carry separate marks, so an OK after a change of settings alone
        // does not rewrite the database file.
        if (DatabaseChanged)
            SaveDatabase();
        if (DatabaseSettingsChanged)
            SavePreferences();
    } else if (DatabaseChanged) {
        // The changes are dropped: the file still holds what was saved last.
        InitialiseDatabase();
        LoadDatabase(false, false);
    }
}

// The commands call this without knowing whether the window is open; without it nothing happens.
void DbRefreshDisplay()
{
    if (DatabaseForm)
        DatabaseForm->RefreshDisplay();
}

// Looks for the description whose key equals the class's start letter. Element 0 of the table is
// not looked at, and a letter without a description is shown as itself.
QString ClassStartText(int Class)
{
    const QChar Start = DatabaseClasses().Start.GetValue(Class);
    for (int i = 1; i < int(LivePreferences->RaceStartDescriptions.size()); ++i) {
        if (LivePreferences->RaceStartDescriptions[size_t(i)].Key == Start)
            return LivePreferences->RaceStartDescriptions[size_t(i)].Description;
    }
    return QString(Start);
}

// Both screens can show the tree and either may be closed, so each pointer is tested.
void RefreshSetupDatabaseTree()
{
    for (TSetupMeetingsForm* Screen : {SetupMeetingsForm.data(), DriverOnlyForm.data()}) {
        if (Screen != nullptr)
            Screen->RefreshDatabaseTree();
    }
}

// Blank places are left out, so the place of an entry in this list can differ from its place in
// the table. DeleteDriverHistoryEntry turns one into the other.
QStringList DriverHistory(int Driver)
{
    QStringList Entries;
    const TResizeStringX2& History = DatabaseDrivers().AMBrcHistory;
    for (int i = 1; i <= History.GetLength(Driver); ++i) {
        const QString Entry = History.GetValue(Driver, i);
        if (!Entry.trimmed().isEmpty())
            Entries << Entry;
    }
    return Entries;
}

void ClearDriverHistory(int Driver) { DatabaseDrivers().AMBrcHistory.Clear(Driver); }

// Entry counts the shown entries from 1. No selection in the list arrives as 0 and is refused.
bool DeleteDriverHistoryEntry(int Driver, int Entry)
{
    const QStringList Entries = DriverHistory(Driver);
    if (Entry < 1 || Entry > Entries.size())
        return false;
    // Blank entries are not shown, so the shown entry is looked up by its text's place.
    int Shown = 0;
    TResizeStringX2& History = DatabaseDrivers().AMBrcHistory;
    for (int i = 1; i <= History.GetLength(Driver); ++i) {
        // Shown goes up for entries with text only, since the blank test comes first. With "A",
        // blank, "B" stored, Entry 2 is reached at i = 3 and the third place is deleted.
        if (!History.GetValue(Driver, i).trimmed().isEmpty() && ++Shown == Entry) {
            History.DeleteByIndex2(Driver, i);
            return true;
        }
    }
    return false;
}

// Zeros between warnings are kept, so that entry n here is place n in the table, as
// SetDriverWarning expects: 3, 0, 5, 0, 0 gives 3, 0, 5.
QList<int> DriverWarnings(int Driver)
{
    QList<int> Warnings;
    const TResizeIntegerX2& W = DatabaseDrivers().NumWarnings;
    for (int i = 1; i <= W.GetLength(Driver); ++i)
        Warnings << W.GetValue(Driver, i);
    // Unused places at the end of the row are not warnings.
    while (!Warnings.isEmpty() && Warnings.last() == 0)
        Warnings.removeLast();
    return Warnings;
}

// Blank text deletes the entry and a whole number replaces it. True comes back only when the table
// was touched, so that the caller marks a change for a real one alone.
bool SetDriverWarning(int Driver, int Entry, const QString& Text)
{
    TResizeIntegerX2& W = DatabaseDrivers().NumWarnings;
    if (Entry < 1)
        return false;
    if (Text.trimmed().isEmpty()) {
        if (Entry > W.GetLength(Driver))
            return false;
        W.DeleteByIndex2(Driver, Entry);
        return true;
    }
    bool Valid = false;
    const int Number = Text.trimmed().toInt(&Valid);
    // Text that is no whole number is refused, and the number already there is not a change.
    if (!Valid || W.GetValue(Driver, Entry) == Number)
        return false;
    W.SetValue(Driver, Entry, Number);
    return true;
}

void DbCheckPasteButtons()
{
    LogEnter(QStringLiteral("DbCheckPasteButtons"));
    RecordBoundaryCall(QStringLiteral("DbCheckPasteButtons"));
    if (!SetupMeetingsForm)
        return;
    // The page is found by its object name. A missing page or a widget of another type leaves Page
    // null, and nothing is done.
    if (auto* Page = dynamic_cast<TDriversPage*>(SetupMeetingsForm->findChild<QWidget*>(QStringLiteral("DriversPage"))))
        Page->CheckDatabasePasteButtons();
}

// The letter picks the job: D updates the paste buttons, R refills the race class list, B and E
// open this window as a modal one. Any other letter is logged and ignored.
void DBMenu(QChar Mode)
{
    LogText(DriverDatabaseWindowLogName, QStringLiteral("DBMenu,") + Mode);
    if (Mode == QLatin1Char('D')) {
        DbCheckPasteButtons();
        return;
    }
    if (Mode == QLatin1Char('R')) {
        if (SetupMeetingsForm)
            SetupMeetingsForm->FillRaceClassDatabase();
        return;
    }
    if (Mode != QLatin1Char('B') && Mode != QLatin1Char('E'))
        return;
    if (DatabaseForm)
        return;
    DatabaseForm = new TDatabaseForm();
    DatabaseForm->Prepare();
    const int Result = DatabaseForm->ShowModal();
    // The modal showing is finished and deleted here; FormClose leaves both to this function
    // because FModeless is not set.
    FinishDatabaseWindow(Result);
    delete DatabaseForm.data();
    DatabaseForm.clear();
}

// Returns as soon as the window is shown. FormClose later ends the showing, saves or reloads, and
// has the window freed, so nothing here waits for a result.
void ShowDatabaseWindow()
{
    LogText(DriverDatabaseWindowLogName, QStringLiteral("ShowDatabaseWindow"));
    if (DatabaseForm)
        return;
    DatabaseForm = new TDatabaseForm();
    DatabaseForm->Prepare();
    DatabaseForm->ShowModeless();
}

// ---- The window ----

namespace {

// The caption belongs to an action of the bar, while the object name goes to the tool button Qt
// makes for it. The button is returned for callers that change its text or state later.
QToolButton* AddCommand(QToolBar* Bar, const char* Name, const QString& Caption, std::function<void()> Action)
{
    QAction* Act = Bar->addAction(Caption);
    // The bar is the context of the connection, so the command is disconnected when the bar is
    // destroyed. The wrapper also drops the checked flag that triggered sends.
    QObject::connect(Act, &QAction::triggered, Bar, [Action] { Action(); });
    auto* Button = qobject_cast<QToolButton*>(Bar->widgetForAction(Act));
    if (Button != nullptr)
        Button->setObjectName(QString::fromLatin1(Name));
    return Button;
}

QLabel* DriverDatabaseWindowAddLabel(QWidget* Parent, QGridLayout* Grid, int Row, int Column, const QString& Caption)
{
    auto* Label = new QLabel(Caption, Parent);
    Grid->addWidget(Label, Row, Column);
    return Label;
}

// The letters a driver's text field shows at least.
constexpr int DriverEditLetters = 16;
// The size the window opens at, when the screen has room for it.
const QSize DatabaseFormOpeningSize(1320, 720);

// Takes two cells of the grid, the label in Column and the edit in the one after it, which is why
// the fields move on by two columns at a time.
QLineEdit* AddEdit(QWidget* Parent, QGridLayout* Grid, int Row, int Column, const QString& Caption, const char* Name)
{
    QLabel* Label = DriverDatabaseWindowAddLabel(Parent, Grid, Row, Column, Caption);
    auto* Edit = new QLineEdit(Parent);
    // The buddy is more than a keyboard aid: Prepare finds the caption of an edit through it to
    // name, hide or disable both together.
    Label->setBuddy(Edit);
    Edit->setObjectName(QString::fromLatin1(Name));
    // Wide enough for a name or an address line to be read while it is typed.
    Edit->setMinimumWidth(Edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * DriverEditLetters);
    Grid->addWidget(Edit, Row, Column + 1);
    return Edit;
}

using TChoices = QList<QPair<QString, QVariant>>;

// The letter with each caption is the value kept in the preferences. The list serves both the
// display of drivers and, with Off put before it, the automatic sort.
const TChoices DisplayChoices{{QStringLiteral("Club"), QChar(u'C')},
                              {QStringLiteral("First Name"), QChar(u'F')},
                              {QStringLiteral("Id1#s"), QChar(u'I')},
                              {QStringLiteral("Last Name"), QChar(u'L')},
                              {QStringLiteral("User Field 1"), QChar(u'M')}};

// The text fields of a driver the panel edits; the phonetic name and the addresses keep the case
// typed, the others take the club's case rule.
struct TDriverTextField {
    const char* Name;
    const char* Caption;
    // A pointer to the member, so that one loop can load or store the column of every text field.
    TResizeString TResizeDatabaseDriver::*Column;
    bool KeepCase;
};
// The order counts twice: entry i belongs to FTextEdits[i], and the entries fill the grid of the
// driver page from the top down.
const TDriverTextField DriverTextFields[] = {
    {"ClubEdit", "Club", &TResizeDatabaseDriver::Club, false},
    {"AddressEdit", "Address", &TResizeDatabaseDriver::Address1, false},
    {"SuburbEdit", "Suburb", &TResizeDatabaseDriver::Address2, false},
    {"StateEdit", "State", &TResizeDatabaseDriver::State, false},
    {"PCodeEdit", "Postcode", &TResizeDatabaseDriver::Postcode, false},
    {"Phone1Edit", "Phone 1", &TResizeDatabaseDriver::Phone1, false},
    {"Phone2Edit", "Phone 2", &TResizeDatabaseDriver::Phone2, false},
    {"Date1Edit", "Date 1", &TResizeDatabaseDriver::Date1, false},
    {"Date2Edit", "Date 2", &TResizeDatabaseDriver::Date2, false},
    {"PhoneticDriverEdit", "Phonetic", &TResizeDatabaseDriver::Phonetic, true},
    {"EmailEdit", "Email", &TResizeDatabaseDriver::EmailAddress, true},
    {"WebsiteEdit", "Website", &TResizeDatabaseDriver::Website, true},
};

// Lines of the driver's note shown at once.
constexpr int UserField2Lines = 3;

// Whole-number fields. They have no caption here, since Prepare names them, three of the four from
// the preferences.
struct TDriverNumberField {
    const char* Name;
    TResizeInteger TResizeDatabaseDriver::*Column;
};
// Entry i belongs to FNumberEdits[i]. ID2 is missing because it is a letter picked from its own
// box.
const TDriverNumberField DriverNumberFields[] = {
    {"SkillEdit", &TResizeDatabaseDriver::Skill},
    {"ID1Edit", &TResizeDatabaseDriver::ID1},
    {"ID3Edit", &TResizeDatabaseDriver::ID3},
    {"UserField1Edit", &TResizeDatabaseDriver::UserField1},
};

} // namespace

TDatabaseForm::TDatabaseForm(QWidget* Parent)
    : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("DatabaseForm"));
    setWindowTitle(QStringLiteral("Database"));
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    FTopPanel = new QLabel(Central);
    FTopPanel->setObjectName(QStringLiteral("TopPanel"));
    FTopPanel->hide();
    Layout->addWidget(FTopPanel);
    FPages = new QTabWidget(Central);
    FPages->setObjectName(QStringLiteral("DatabasePageControl"));
    Layout->addWidget(FPages);
    auto* Buttons = new QHBoxLayout();
    Buttons->addStretch();
    auto* Ok = new QPushButton(QStringLiteral("OK"), Central);
    Ok->setObjectName(QStringLiteral("OkButton"));
    auto* Cancel = new QPushButton(QStringLiteral("Cancel"), Central);
    Cancel->setObjectName(QStringLiteral("CancelButton"));
    Buttons->addWidget(Ok);
    Buttons->addWidget(Cancel);
    Layout->addLayout(Buttons);
    setCentralWidget(Central);
    FStatusBar = new QStatusBar(this);
    setStatusBar(FStatusBar);
    connect(Ok, &QPushButton::clicked, this, &TDatabaseForm::OkButtonClick);
    connect(Cancel, &QPushButton::clicked, this, &TDatabaseForm::CancelButtonClick);
    // The order of these calls fixes the page numbers: 0 settings, 1 drivers, 2 classes.
    // ShowPageTitles, the page check below and Prepare rely on them.
    BuildSettingsPage();
    BuildDriversPage();
    BuildClassesPage();
    // Titled at once: the pages are seen before a database is loaded.
    ShowPageTitles();
    // Without a database only the settings page has anything to show.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int Page) {
        // FFilling keeps the check quiet while Prepare chooses the opening page; a page the
        // operator picks without a database leads back to the settings.
        if (Page != 0 && !FFilling && !SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0)) {
            // The jump back must not raise currentChanged a second time.
            const QSignalBlocker Block(FPages);
            FPages->setCurrentIndex(0);
        }
    });
    auto* Next = new QAction(this);
    Next->setObjectName(QStringLiteral("NextDriver"));
    Next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    connect(Next, &QAction::triggered, this, [this] { StepDriver(1); });
    auto* Previous = new QAction(this);
    Previous->setObjectName(QStringLiteral("PrevDriver"));
    Previous->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    connect(Previous, &QAction::triggered, this, [this] { StepDriver(-1); });
    // An action answers its shortcut only after it has been added to a widget; added to the
    // window, the two keys do not depend on the toolbar buttons.
    addActions({Next, Previous});
    // The driver's fields in three pairs of columns between the two lists need the width.
    resize(DatabaseFormOpeningSize);
    // Follows the life of the object, not its visibility; the destructor clears it. One flag is
    // enough because there is one window at a time.
    DatabaseWindowOpen = true;
}

TDatabaseForm::~TDatabaseForm() { DatabaseWindowOpen = false; }

// Ties a box to one yes-or-no field of the preferences in both directions. A change goes into
// LivePreferences at once, and the mark it raises makes OK save the preferences.
QCheckBox* TDatabaseForm::BindCheck(QWidget* Parent, QLayout* Layout, const char* Name, const QString& Caption,
                                    bool TPreferences::*Field)
{
    auto* Box = new QCheckBox(Caption, Parent);
    Box->setObjectName(QString::fromLatin1(Name));
    Layout->addWidget(Box);
    // Kept for Prepare to run. LivePreferences is read when the filler runs, not now, so the box
    // shows the settings in force at that time.
    FSettingFillers << [Box, Field] { Box->setChecked(LivePreferences->*Field); };
    connect(Box, &QCheckBox::toggled, this, [this, Field](bool On) {
        if (FFilling)
            return;
        LivePreferences->*Field = On;
        DatabaseSettingsChanged = true;
    });
    return Box;
}

// The choice version of BindCheck. Get and Set stand in for a member pointer because the fields
// behind the choices differ in type and some need more work after a change.
QComboBox* TDatabaseForm::BindChoice(QWidget* Parent, QFormLayout* Layout, const char* Name, const QString& Caption,
                                     const QList<QPair<QString, QVariant>>& Items, std::function<QVariant()> Get,
                                     std::function<void(const QVariant&)> Set)
{
    auto* Box = new QComboBox(Parent);
    Box->setObjectName(QString::fromLatin1(Name));
    for (const auto& Item : Items)
        Box->addItem(Item.first, Item.second);
    Layout->addRow(Caption, Box);
    // A stored value that is not among the items shows the first one. Since this runs while
    // FFilling is set, the stored value itself stays until the operator picks another.
    FSettingFillers << [Box, Get] { Box->setCurrentIndex(std::max(0, Box->findData(Get()))); };
    // Connected after the items are added: the first item added to an empty box becomes the
    // current one, and that signal would store it as a choice.
    connect(Box, &QComboBox::currentIndexChanged, this, [this, Box, Set](int Index) {
        if (FFilling || Index < 0)
            return;
        Set(Box->itemData(Index));
        DatabaseSettingsChanged = true;
    });
    return Box;
}

// Builds the page and registers the fillers; no stored value is shown until Prepare runs them. The
// bound boxes write into LivePreferences as they are changed.
void TDatabaseForm::BuildSettingsPage()
{
    FSettingsPanel = new QWidget(this);
    FSettingsPanel->setObjectName(QStringLiteral("DatabaseSettingsTabSheet"));
    auto* Layout = new QGridLayout(FSettingsPanel);
    FCurrentGroupBox = new QGroupBox(QStringLiteral("Current database"), FSettingsPanel);
    FCurrentGroupBox->setObjectName(QStringLiteral("CurrentGroupBox"));
    auto* Current = new QVBoxLayout(FCurrentGroupBox);
    auto* Bar = new QToolBar(FCurrentGroupBox);
    AddCommand(Bar, "NewToolButton", QStringLiteral("New"), [this] { NewButtonClick(); });
    AddCommand(Bar, "SelectToolButton", QStringLiteral("Select"), [this] {
        QListWidgetItem* Item = FDatabasesListBox->currentItem();
        if (FDatabasesListBox->count() == 0)
            SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0);
        else if (Item == nullptr)
            PopupError(QStringLiteral("No database selected."));
        else
            SelectDatabase(Item->text().section(QLatin1Char(':'), 0, 0).toInt());
    });
    AddCommand(Bar, "DeselectToolButton", QStringLiteral("De-select"), [this] {
        if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0))
            return;
        // De-selecting takes the same path as selecting, with 0 for no database: memory is cleared
        // and the empty choice is saved.
        SelectDatabase(0);
    });
    AddCommand(Bar, "ToolButton7", QStringLiteral("Delete"), [this] {
        // The description must not be written back into a file that is going.
        const QSignalBlocker Block(FDescriptionEdit);
        DeleteDatabaseCommand();
    });
    AddCommand(Bar, "ReorderToolButton", QStringLiteral("Re-order"), [this] {
        RenumberList(QLatin1Char('B'));
        FillDatabaseList();
    });
    AddCommand(Bar, "SaveToolButton", QStringLiteral("Save"), [] { SaveDatabase(); });
    AddCommand(Bar, "RollbackToolButton", QStringLiteral("Rollback"), [] { RollbackDatabaseCommand(); });
    AddCommand(Bar, "ToolButton8", QStringLiteral("Verify"), [] { VerifyDatabase(); });
    AddCommand(Bar, "ToolButton11", QStringLiteral("List"), [] { ShowFrequencyList(TFrequencyListSource::Database); });
    Current->addWidget(Bar);
    FCurrentLabel = new QLabel(FCurrentGroupBox);
    FCurrentLabel->setObjectName(QStringLiteral("CurrentLabel"));
    Current->addWidget(FCurrentLabel);
    FDatabasesListBox = new QListWidget(FCurrentGroupBox);
    FDatabasesListBox->setObjectName(QStringLiteral("DatabasesListBox"));
    Current->addWidget(FDatabasesListBox);
    auto* DescriptionRow = new QFormLayout();
    FDescriptionEdit = new QLineEdit(FCurrentGroupBox);
    FDescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    DescriptionRow->addRow(QStringLiteral("Description"), FDescriptionEdit);
    Current->addLayout(DescriptionRow);
    Layout->addWidget(FCurrentGroupBox, 0, 0, 2, 1);

    auto* Options = new QGroupBox(QStringLiteral("Options"), FSettingsPanel);
    auto* OptionsLayout = new QVBoxLayout(Options);
    BindCheck(Options, OptionsLayout, "AutoUpdateCheckBox",
              QStringLiteral("Automatically update, sort the database selected above after each meeting"),
              &TPreferences::DatabaseAutoSave);
    BindCheck(Options, OptionsLayout, "EnforceDBClassesCheckBox", QStringLiteral("Enforce database classes"),
              &TPreferences::EnforceDataBaseClasses);
    BindCheck(Options, OptionsLayout, "DoubleClickCheckBox", QStringLiteral("Double click pastes a driver"),
              &TPreferences::DatabaseUseDoubleClick);
    auto* Choices = new QFormLayout();
    // Automatic sorting can be off while a display order is needed in any case, so O is added here
    // and not in DisplayChoices.
    TChoices SortChoices{{QStringLiteral("Off"), QChar(u'O')}};
    SortChoices << DisplayChoices;
    BindChoice(Options, Choices, "AutoSortComboBox", QStringLiteral("Auto sort"), SortChoices,
               [] { return QVariant(QChar(LivePreferences->DatabaseAutoSort)); },
               [this](const QVariant& Value) {
                   LivePreferences->DatabaseAutoSort = Value.toChar();
                   AutoSortChanged();
               });
    FDisplayDriversComboBox = BindChoice(Options, Choices, "DisplayDriversComboBox", QStringLiteral("Display drivers by"),
                                         DisplayChoices,
                                         [] { return QVariant(QChar(LivePreferences->DatabaseDriversDisplay)); },
                                         [this](const QVariant& Value) {
                                             // The setting goes in first, because the driver list
                                             // and the trees of the setup screens are then rebuilt
                                             // with it.
                                             LivePreferences->DatabaseDriversDisplay = Value.toChar();
                                             LoadDriverList();
                                             RefreshSetupDatabaseTree();
                                         });
    // Stored as 0, 1 or 2. Get turns the field into an int, the type of the item data, so that
    // findData can match it.
    BindChoice(Options, Choices, "UpdateNewComboBox", QStringLiteral("New entries"),
               TChoices{{QStringLiteral("Do nothing"), 0},
                        {QStringLiteral("Ask to do a Database Update"), 1},
                        {QStringLiteral("Just do a Database Update"), 2}},
               [] { return QVariant(int(LivePreferences->DatabaseNewEntries)); },
               [this](const QVariant& Value) {
                   LivePreferences->DatabaseNewEntries = uint16_t(Value.toInt());
                   LoadDriverList();
                   RefreshSetupDatabaseTree();
               });
    OptionsLayout->addLayout(Choices);
    Layout->addWidget(Options, 2, 0);

    const auto IdCaption = [](const QString& Word, int n) { return Word + QStringLiteral(" (ID%1)").arg(n); };
    FPastingGroupBox = new QGroupBox(QStringLiteral("Pasting from the database"), FSettingsPanel);
    FPastingGroupBox->setObjectName(QStringLiteral("PastingGroupBox"));
    auto* Pasting = new QVBoxLayout(FPastingGroupBox);
    // FIdChecks must receive the boxes in the order ID1, ID2, ID3 for each group, since Prepare
    // decides by the remainder of the place divided by three which identifier a box belongs to.
    FIdChecks << BindCheck(FPastingGroupBox, Pasting, "ID1CheckBox", IdCaption(LivePreferences->DescriptionID1, 1),
                           &TPreferences::DatabasePasteID1)
              << BindCheck(FPastingGroupBox, Pasting, "ID2CheckBox", IdCaption(LivePreferences->DescriptionID2, 2),
                           &TPreferences::DatabasePasteID2)
              << BindCheck(FPastingGroupBox, Pasting, "ID3CheckBox", IdCaption(LivePreferences->DescriptionID3, 3),
                           &TPreferences::DatabasePasteID3);
    BindCheck(FPastingGroupBox, Pasting, "PasteDisqCheckBox", QStringLiteral("Disqualified from DPS"),
              &TPreferences::DatabasePasteDPSDisqualify);
    BindCheck(FPastingGroupBox, Pasting, "PasteOtherClassCheckBox", QStringLiteral("Other class"),
              &TPreferences::DatabasePasteOtherClass);
    auto* Fees = new QFormLayout();
    BindChoice(FPastingGroupBox, Fees, "PasteEntryFeeComboBox", QStringLiteral("Entry fee"),
               TChoices{{QStringLiteral("Entry fee in the database"), QChar(u'D')},
                        {QStringLiteral("Zero entry fee"), QChar(u'Z')},
                        {QStringLiteral("Fee set below"), QChar(u'S')}},
               [] { return QVariant(QChar(LivePreferences->DatabasePasteFee)); },
               [](const QVariant& Value) { LivePreferences->DatabasePasteFee = Value.toChar(); });
    auto* FeeEdit = new QLineEdit(FPastingGroupBox);
    FeeEdit->setObjectName(QStringLiteral("PasteFeeEdit"));
    Fees->addRow(QStringLiteral("Fee to paste"), FeeEdit);
    FSettingFillers << [FeeEdit] { FeeEdit->setText(QString::number(LivePreferences->DatabaseFeeToPaste, 'f', 2)); };
    // Text that is no number leaves the stored fee unchanged. Text such as 12.5 is stored as 12.5
    // and shown with two decimals when the fillers next run.
    connect(FeeEdit, &QLineEdit::editingFinished, this, [this, FeeEdit] {
        bool Valid = false;
        const double Fee = FeeEdit->text().trimmed().toDouble(&Valid);
        if (FFilling || !Valid)
            return;
        LivePreferences->DatabaseFeeToPaste = Fee;
        DatabaseSettingsChanged = true;
    });
    Pasting->addLayout(Fees);
    Layout->addWidget(FPastingGroupBox, 0, 1);

    FUpdatingGroupBox = new QGroupBox(QStringLiteral("Updating the database"), FSettingsPanel);
    FUpdatingGroupBox->setObjectName(QStringLiteral("UpdatingGroupBox"));
    auto* Updating = new QVBoxLayout(FUpdatingGroupBox);
    FIdChecks << BindCheck(FUpdatingGroupBox, Updating, "ID1UpdateCheckBox", IdCaption(LivePreferences->DescriptionID1, 1),
                           &TPreferences::DatabaseUpdateID1)
              << BindCheck(FUpdatingGroupBox, Updating, "ID2UpdateCheckBox", IdCaption(LivePreferences->DescriptionID2, 2),
                           &TPreferences::DatabaseUpdateID2)
              << BindCheck(FUpdatingGroupBox, Updating, "ID3UpdateCheckBox", IdCaption(LivePreferences->DescriptionID3, 3),
                           &TPreferences::DatabaseUpdateID3);
    BindCheck(FUpdatingGroupBox, Updating, "UpdateDisqCheckBox", QStringLiteral("Disqualified from DPS"),
              &TPreferences::DatabaseUpdateDPSDisqualify);
    BindCheck(FUpdatingGroupBox, Updating, "UpdateOtherClassCheckBox", QStringLiteral("Other class"),
              &TPreferences::DatabaseUpdateOtherClass);
    BindCheck(FUpdatingGroupBox, Updating, "BlankOverwriteCheckBox", QStringLiteral("Blank fields overwrite the database"),
              &TPreferences::DatabaseUpdateBlankOverwrite);
    BindCheck(FUpdatingGroupBox, Updating, "UpdateDisabledEntryCheckBox",
              QStringLiteral("Update fields disabled in the entries"), &TPreferences::DatabaseUpdateDisabledEntryFields);
    auto* UpdateBar = new QToolBar(FUpdatingGroupBox);
    FUpdateButton = AddCommand(UpdateBar, "UpdateToolButton", QStringLiteral("Update"), [this] {
        if (UpdateDatabaseCommand())
            RefreshDisplay();
    });
    Updating->addWidget(UpdateBar);
    Updating->addStretch();
    Layout->addWidget(FUpdatingGroupBox, 1, 1, 2, 1);
    FPreferenceNameLabel = new QLabel(FSettingsPanel);
    FPreferenceNameLabel->setObjectName(QStringLiteral("PreferenceNameLabel"));
    Layout->addWidget(FPreferenceNameLabel, 3, 0, 1, 2);
    Layout->setRowStretch(4, 1);
    FPages->addTab(FSettingsPanel, QStringLiteral("Database Settings"));

    // Leaving the field also ends an edit, so unchanged text is turned away first and does not
    // cause the file to be written.
    connect(FDescriptionEdit, &QLineEdit::editingFinished, this, [this] {
        if (FFilling || !DatabaseLoaded || FDescriptionEdit->text() == DatabaseDescription)
            return;
        // The line is rewritten in the file at once, so the list of databases shows it.
        try {
            // An exception must not travel out through the Qt signal, so a failed write becomes an
            // error box. The refresh after it puts the text of DatabaseDescription back into the
            // edit and lists the files again.
            SetupServices().SetDataFileDescription(FDescriptionEdit->text(), QLatin1Char('B'), 0);
        } catch (const std::exception& Error) {
            PopupError(QString::fromLocal8Bit(Error.what()));
        }
        RefreshDisplay();
    });
}

// Called after the new key has been stored. A No leaves the drivers in their present order but
// keeps the setting.
void TDatabaseForm::AutoSortChanged()
{
    if (!PopupAskYesNo(QStringLiteral("Sort Database"), QStringLiteral("Sort database now with this setting?")))
        return;
    if (DriverDatabase == nullptr || !DatabaseLoaded)
        return;
    SortDatabase(LivePreferences->DatabaseAutoSort, DriverDatabase);
    DatabaseChanged = true;
    LoadDriverList();
    LoadSubDisplay();
}

// Builds the toolbars, the driver list, the panel of fields, the history and warnings, and the
// sub-record grid. The field edits come from the two tables above, and their captions and values
// arrive later from Prepare and SetupDriverPanel.
void TDatabaseForm::BuildDriversPage()
{
    auto* Page = new QWidget(this);
    Page->setObjectName(QStringLiteral("DatabaseDriversTabSheet"));
    auto* Layout = new QVBoxLayout(Page);
    auto* Bar = new QToolBar(Page);
    AddCommand(Bar, "ToolButton2", QStringLiteral("Add Driver"), [this] { AddDriverClick(); });
    AddCommand(Bar, "ToolButton3", QStringLiteral("Add Sub"), [this] { AddSubClick(); });
    AddCommand(Bar, "ToolButton5", QStringLiteral("Del Driver"), [this] { DeleteDriverClick(); });
    AddCommand(Bar, "ToolButton6", QStringLiteral("Del Sub"), [this] { DeleteSubClick(); });
    AddCommand(Bar, "PrevDriverButton", QStringLiteral("< Prev"), [this] { StepDriver(-1); });
    AddCommand(Bar, "NextDriverButton", QStringLiteral("Next >"), [this] { StepDriver(1); });
    AddCommand(Bar, "ToolButton1", QStringLiteral("+ Meet"), [this] {
        if (DbDriverCount == 0)
            return;
        DatabaseDrivers().NumMeetings.SetValue(DbCurrentDriver, DatabaseDrivers().NumMeetings.GetValue(DbCurrentDriver) + 1);
        DatabaseDrivers().NumMeetingsEver.SetValue(DbCurrentDriver, DatabaseDrivers().NumMeetingsEver.GetValue(DbCurrentDriver) + 1);
        CountChange();
        SetupDriverPanel();
    });
    AddCommand(Bar, "ToolButton4", QStringLiteral("- Meet"), [this] {
        if (DbDriverCount == 0)
            return;
        // Each count stops at zero by itself: 0 since the reset and 4 ever become 0 and 3.
        for (TResizeInteger* Count : {&DatabaseDrivers().NumMeetings, &DatabaseDrivers().NumMeetingsEver}) {
            if (Count->GetValue(DbCurrentDriver) > 0)
                Count->SetValue(DbCurrentDriver, Count->GetValue(DbCurrentDriver) - 1);
        }
        CountChange();
        SetupDriverPanel();
    });
    AddCommand(Bar, "SortToolButton", QStringLiteral("Sort"), [this] { CommitAndRun([] { SortDatabaseCommand(); }); });
    AddCommand(Bar, "ToolButton10", QStringLiteral("Verify"), [] { VerifyDatabase(); });
    AddCommand(Bar, "ToolButton22", QStringLiteral("List"), [] { ShowFrequencyList(TFrequencyListSource::Database); });
    Layout->addWidget(Bar);
    auto* BulkBar = new QToolBar(Page);
    // The captions of this button and the next hold the club's own words for the identifiers, so
    // Prepare sets them.
    FZeroID1Button = AddCommand(BulkBar, "ZeroID1ToolButton", QString(), [this] { CommitAndRun(ZeroID1Command); });
    FSetID2Button = AddCommand(BulkBar, "SetID2ToolButton", QString(), [this] { CommitAndRun(SetID2Command); });
    AddCommand(BulkBar, "DeleteIDToolButton", QStringLiteral("Del ID"), [this] { CommitAndRun(DeleteByIDCommand); });
    AddCommand(BulkBar, "ZeroMeetingsToolButton", QStringLiteral("0 Meetings"), [this] {
        CommitAndRun([] { ZeroMeetingsCounts(); });
    });
    AddCommand(BulkBar, "IncrementToolButton", QStringLiteral("+ Meetings"), [this] {
        CommitAndRun([] { IncrementMeetingsCommand(); });
    });
    AddCommand(BulkBar, "NoCheckToolButton", QStringLiteral("No Check"), [this] {
        if (ClearNoCheckMarks())
            CountChange();
    });
    BulkBar->addSeparator();
    FQuickFrequencyLabel = new QLabel(QStringLiteral("Quick frequency"), BulkBar);
    FQuickFrequencyActions << BulkBar->addWidget(FQuickFrequencyLabel);
    FQuickFrequencyComboBox = new QComboBox(BulkBar);
    FQuickFrequencyComboBox->setObjectName(QStringLiteral("QuickFrequencyComboBox"));
    FQuickFrequencyComboBox->setMinimumWidth(140);
    FQuickFrequencyActions << BulkBar->addWidget(FQuickFrequencyComboBox);
    Layout->addWidget(BulkBar);

    auto* Upper = new QHBoxLayout();
    auto* Left = new QVBoxLayout();
    FSearchDatabaseComboBox = new QComboBox(Page);
    FSearchDatabaseComboBox->setObjectName(QStringLiteral("SearchDatabaseComboBox"));
    FSearchDatabaseComboBox->setEditable(true);
    // The box is for finding a driver. Typed text must not become an item, because an item needs a
    // driver number as its data.
    FSearchDatabaseComboBox->setInsertPolicy(QComboBox::NoInsert);
    Left->addWidget(FSearchDatabaseComboBox);
    FDriverListBox = new QListWidget(Page);
    FDriverListBox->setObjectName(QStringLiteral("DriverListBox"));
    Left->addWidget(FDriverListBox);
    auto* LeftPanel = new QWidget(Page);
    LeftPanel->setLayout(Left);
    LeftPanel->setMaximumWidth(240);
    Upper->addWidget(LeftPanel);

    auto* Panel = new QWidget(Page);
    auto* Grid = new QGridLayout(Panel);
    FDriverNameEdit = AddEdit(Panel, Grid, 0, 0, QStringLiteral("Name"), "DriverNameEdit");
    int Row = 1;
    int Column = 0;
    for (const TDriverTextField& Field : DriverTextFields) {
        QLineEdit* Edit = AddEdit(Panel, Grid, Row, Column, QString::fromLatin1(Field.Caption), Field.Name);
        FTextEdits << Edit;
        connect(Edit, &QLineEdit::editingFinished, this, &TDatabaseForm::DriverFieldEdited);
        // The name holds row 0 of the first pair of columns, so Club to Phone 2 fill rows 1 to 7
        // and Date 1 starts the second pair at row 0.
        if (++Row > 7) {
            Row = 0;
            Column += 2;
        }
    }
    // A free note of several lines.
    QLabel* NoteLabel = DriverDatabaseWindowAddLabel(Panel, Grid, Row, Column, QStringLiteral("User Field 2"));
    NoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FUserField2Edit = new QPlainTextEdit(Panel);
    FUserField2Edit->setObjectName(QStringLiteral("UserField2RichEdit"));
    FUserField2Edit->setTabChangesFocus(true);
    FUserField2Edit->setFixedHeight(FUserField2Edit->fontMetrics().lineSpacing() * UserField2Lines
                                    + 2 * FUserField2Edit->frameWidth() + 8);
    NoteLabel->setBuddy(FUserField2Edit);
    Grid->addWidget(FUserField2Edit, Row++, Column + 1);
    // This signal comes with each change of the text, not when the field is left, so
    // DriverFieldEdited runs while the note is typed. Text set by the program raises it too, which
    // is one reason for FFilling.
    connect(FUserField2Edit, &QPlainTextEdit::textChanged, this, &TDatabaseForm::DriverFieldEdited);
    for (const TDriverNumberField& Field : DriverNumberFields) {
        QLineEdit* Edit = AddEdit(Panel, Grid, Row, Column, QString(), Field.Name);
        // With a validator Qt sends editingFinished only for text it accepts, so leaving the field
        // empty does not by itself store anything.
        Edit->setValidator(new QIntValidator(Edit));
        FNumberEdits << Edit;
        connect(Edit, &QLineEdit::editingFinished, this, &TDatabaseForm::DriverFieldEdited);
        ++Row;
    }
    FID2Label = DriverDatabaseWindowAddLabel(Panel, Grid, Row, Column, QString());
    FID2ComboBox = new TtvComboBox(Panel);
    FID2ComboBox->setObjectName(QStringLiteral("ID2ComboBox"));
    Grid->addWidget(FID2ComboBox, Row, Column + 1);
    connect(FID2ComboBox, &QComboBox::currentIndexChanged, this, [this](int) { DriverFieldEdited(); });
    ++Row;
    FSendviaEmailCheckBox = new QCheckBox(QStringLiteral("Send results via e-mail"), Panel);
    FSendviaEmailCheckBox->setObjectName(QStringLiteral("SendviaEmailCheckBox"));
    Grid->addWidget(FSendviaEmailCheckBox, Row++, Column, 1, 2);
    connect(FSendviaEmailCheckBox, &QCheckBox::toggled, this, [this] { DriverFieldEdited(); });
    FNoNumMeetingsCheck = new QCheckBox(QStringLiteral("Do not check for any meetings competed for this driver"), Panel);
    FNoNumMeetingsCheck->setObjectName(QStringLiteral("NoNumMeetingsCheck"));
    // Rows 12 to 14 are written as numbers. Website ends at row 4, the note takes 5, the number
    // fields 6 to 9, the ID2 box 10 and the e-mail box 11, so one more field in either table would
    // run into this row.
    Grid->addWidget(FNoNumMeetingsCheck, 12, 0, 1, 4);
    connect(FNoNumMeetingsCheck, &QCheckBox::toggled, this, [this] { DriverFieldEdited(); });
    // The test sits beside the phonetic name, as high as its edit.
    QLineEdit* PhoneticEdit = FindEdit("PhoneticDriverEdit");
    auto* Phonetic = new QPushButton(QStringLiteral("Test"), Panel);
    Phonetic->setObjectName(QStringLiteral("TestPhoneticButton"));
    // Its own height would be taller; it takes the height of the edit's row instead.
    Phonetic->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    int PhoneticRow = 0, PhoneticColumn = 0, RowSpan = 0, ColumnSpan = 0;
    // The place is looked up and not written down, so the button follows the phonetic edit when
    // the table of fields changes.
    Grid->getItemPosition(Grid->indexOf(PhoneticEdit), &PhoneticRow, &PhoneticColumn, &RowSpan, &ColumnSpan);
    Grid->addWidget(Phonetic, PhoneticRow, PhoneticColumn + 1);
    // Speaks what stands in the edits at that moment, so a name can be tried before it is stored.
    connect(Phonetic, &QPushButton::clicked, this, [this] {
        Sound(PhoneticTestText(FDriverNameEdit->text(), FindEdit("PhoneticDriverEdit")->text()));
    });
    FNumMeetingsRacedLabel = new QLabel(Panel);
    FNumMeetingsRacedLabel->setObjectName(QStringLiteral("NumMeetingsRacedLabel"));
    FNumMeetingsRacedEverLabel = new QLabel(Panel);
    FNumMeetingsRacedEverLabel->setObjectName(QStringLiteral("NumMeetingsRacedEverLabel"));
    Grid->addWidget(FNumMeetingsRacedLabel, 13, 0, 1, 3);
    Grid->addWidget(FNumMeetingsRacedEverLabel, 13, 3, 1, 3);
    FNotAvailablePanel = new QLabel(QStringLiteral("Not available when meeting loaded, please edit in ") + DriversSetupTabCaption(*LivePreferences), Panel);
    FNotAvailablePanel->setObjectName(QStringLiteral("NotAvailablePanel"));
    FNotAvailablePanel->setWordWrap(true);
    FNotAvailablePanel->hide();
    Grid->addWidget(FNotAvailablePanel, 14, 0, 1, 6);
    Upper->addWidget(Panel, 1);

    auto* Right = new QVBoxLayout();
    Right->addWidget(new QLabel(QStringLiteral("MyLaps history"), Page));
    FHistoryListBox = new QListWidget(Page);
    FHistoryListBox->setObjectName(QStringLiteral("MyLapsHistoryListBox"));
    Right->addWidget(FHistoryListBox);
    auto* HistoryButtons = new QHBoxLayout();
    auto* Clear = new QPushButton(QStringLiteral("Clear History"), Page);
    Clear->setObjectName(QStringLiteral("ClearMyLapsHistoryButton"));
    auto* DeleteHistory = new QPushButton(QStringLiteral("Delete Selected"), Page);
    DeleteHistory->setObjectName(QStringLiteral("DeleteHistoryButton"));
    HistoryButtons->addWidget(Clear);
    HistoryButtons->addWidget(DeleteHistory);
    Right->addLayout(HistoryButtons);
    Right->addWidget(new QLabel(QStringLiteral("Meetings warnings"), Page));
    FWarningsGrid = new QTableWidget(Page);
    FWarningsGrid->setObjectName(QStringLiteral("NumMeetingsWarningsStringGrid"));
    FWarningsGrid->setColumnCount(1);
    FWarningsGrid->horizontalHeader()->hide();
    FWarningsGrid->horizontalHeader()->setStretchLastSection(true);
    Right->addWidget(FWarningsGrid);
    auto* RightPanel = new QWidget(Page);
    RightPanel->setLayout(Right);
    RightPanel->setMaximumWidth(220);
    Upper->addWidget(RightPanel);
    Layout->addLayout(Upper, 1);

    FSubRecordsGrid = new TtvStringGrid(Page);
    FSubRecordsGrid->setObjectName(QStringLiteral("DbSubRecordsStringGrid"));
    FSubRecordsGrid->SetFixedCols(0);
    FSubRecordsGrid->SetFixedRows(1);
    FSubRecordsGrid->SetOptions(DefaultGridOptions | goColSizing | goRowSelect);
    FSubRecordsGrid->SetControlOwnColumnWidths(true);
    Layout->addWidget(FSubRecordsGrid, 1);
    FPages->addTab(Page, QString());

    // Row 0 is driver 1. Emptying the list reports row -1, which is no driver, and FFilling covers
    // the rows the program sets itself.
    connect(FDriverListBox, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (!FFilling && Row >= 0)
            ChooseDriver(Row + 1);
    });
    // This signal comes from the operator's choice alone. The number kept with the item is used,
    // not the text, so two drivers of one name can still be told apart.
    connect(FSearchDatabaseComboBox, &QComboBox::activated, this, [this](int Index) {
        if (!FFilling && Index >= 0)
            ChooseDriver(FSearchDatabaseComboBox->itemData(Index).toInt());
    });
    connect(FDriverNameEdit, &QLineEdit::editingFinished, this, &TDatabaseForm::DriverNameEdited);
    connect(Clear, &QPushButton::clicked, this, [this] { ClearHistory(); });
    connect(DeleteHistory, &QPushButton::clicked, this, [this] { DeleteHistoryEntry(FHistoryListBox->currentRow() + 1); });
    // Filling the table raises this signal as well, and without the guard the loaded warnings
    // would be stored again one by one.
    connect(FWarningsGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) {
        if (!FFilling && Item != nullptr)
            SetWarning(Item->row() + 1, Item->text());
    });
    // The view counts its rows without the fixed ones. With one fixed row, a double click on the
    // first sub-record arrives as row 0 and is passed on as grid row 1.
    connect(FSubRecordsGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        EditSubCell(Index.row() + FSubRecordsGrid->FixedRows(), Index.column() + FSubRecordsGrid->FixedCols());
    });
    connect(FQuickFrequencyComboBox, &QComboBox::activated, this, [this](int Index) { QuickFrequencyPicked(Index); });
}

// The page works on the class whose list row is current. Start method and race time are labels
// only and cannot be changed here.
void TDatabaseForm::BuildClassesPage()
{
    auto* Page = new QWidget(this);
    Page->setObjectName(QStringLiteral("DatabaseClassesTabSheet"));
    auto* Outer = new QVBoxLayout(Page);
    auto* Bar = new QToolBar(Page);
    AddCommand(Bar, "ToolButton12", QStringLiteral("Add Class"), [this] { AddClassClick(); });
    AddCommand(Bar, "DeleteClassToolButton", QStringLiteral("Del Class"), [this] { DeleteClassClick(); });
    AddCommand(Bar, "ToolButton21", QStringLiteral("Verify"), [] { VerifyDatabase(); });
    Outer->addWidget(Bar);
    auto* Layout = new QHBoxLayout();
    FClassesListBox = new QListWidget(Page);
    FClassesListBox->setObjectName(QStringLiteral("ClassesListBox"));
    Layout->addWidget(FClassesListBox);
    auto* Panel = new QWidget(Page);
    auto* Grid = new QGridLayout(Panel);
    FClassNameEdit = AddEdit(Panel, Grid, 0, 0, QStringLiteral("Class name"), "ClassNameEdit");
    FClassPhoneticEdit = AddEdit(Panel, Grid, 1, 0, QStringLiteral("Phonetic"), "PhoneticEdit");
    auto* Test = new QPushButton(QStringLiteral("Test"), Panel);
    Test->setObjectName(QStringLiteral("TestClassPhoneticButton"));
    Grid->addWidget(Test, 1, 2);
    FValidClassCheckBox = new QCheckBox(QStringLiteral("Valid class"), Panel);
    FValidClassCheckBox->setObjectName(QStringLiteral("ValidClassCheckBox"));
    Grid->addWidget(FValidClassCheckBox, 2, 1);
    FStartLabel = new QLabel(Panel);
    FStartLabel->setObjectName(QStringLiteral("tvLabel1"));
    Grid->addWidget(FStartLabel, 3, 0, 1, 3);
    FTimeLabel = new QLabel(Panel);
    FTimeLabel->setObjectName(QStringLiteral("tvLabel3"));
    Grid->addWidget(FTimeLabel, 4, 0, 1, 3);
    Grid->setRowStretch(5, 1);
    Layout->addWidget(Panel, 1);
    Outer->addLayout(Layout, 1);
    FPages->addTab(Page, QString());
    connect(FClassesListBox, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (!FFilling && Row >= 0)
            ShowClass(Row + 1);
    });
    // An empty name is refused because it would end the list of classes at this point and hide the
    // ones after it. After a change the list is rebuilt and keeps its row.
    connect(FClassNameEdit, &QLineEdit::editingFinished, this, [this] {
        const int Row = FClassesListBox->currentRow();
        if (FFilling || Row < 0 || FClassNameEdit->text().trimmed().isEmpty()
            || FClassNameEdit->text() == DatabaseClasses().Name.GetValue(Row + 1))
            return;
        DatabaseClasses().Name.SetValue(Row + 1, FClassNameEdit->text());
        CountChange();
        LoadClassList();
    });
    connect(FClassPhoneticEdit, &QLineEdit::editingFinished, this, [this] {
        const int Row = FClassesListBox->currentRow();
        if (FFilling || Row < 0 || FClassPhoneticEdit->text() == DatabaseClasses().Phonetic.GetValue(Row + 1))
            return;
        DatabaseClasses().Phonetic.SetValue(Row + 1, FClassPhoneticEdit->text());
        CountChange();
    });
    connect(Test, &QPushButton::clicked, this, [this] {
        Sound(PhoneticTestText(FClassNameEdit->text(), FClassPhoneticEdit->text()));
    });
    // The list is rebuilt because the star in its line shows this mark.
    connect(FValidClassCheckBox, &QCheckBox::toggled, this, [this](bool On) {
        const int Row = FClassesListBox->currentRow();
        if (FFilling || Row < 0)
            return;
        DatabaseClasses().Valid.SetValue(Row + 1, On);
        CountChange();
        LoadClassList();
    });
}

// Finds an edit by the object name given to AddEdit and gives null for an unknown one. Callers use
// the result without a test, so a name changed in the field tables must be changed in the lookups
// too.
QLineEdit* TDatabaseForm::FindEdit(const char* Name) const
{
    return findChild<QLineEdit*>(QString::fromLatin1(Name));
}

// Brings the window in line with the preferences and the meeting before it is shown: captions,
// hidden identifiers, locked fields, code lists and the opening page. FFilling stays set until
// this is done; the records follow in RefreshDisplay.
void TDatabaseForm::Prepare()
{
    FFilling = true;
    ShowPageTitles();
    FZeroID1Button->setText(QStringLiteral("0 ") + LivePreferences->DescriptionID1);
    FSetID2Button->setText(QStringLiteral("Set ") + LivePreferences->DescriptionID2);
    // FFilling is set here, so loading the settings does not mark them as changed.
    for (const auto& Fill : FSettingFillers)
        Fill();
    // One mark for each identifier in the order of FIdChecks. The six boxes are three for pasting
    // and three for updating: box 4 leaves 1 when divided by three and so follows OptionsID2.
    const bool IdUsed[] = {LivePreferences->OptionsID1, LivePreferences->OptionsID2, LivePreferences->OptionsID3};
    for (int i = 0; i < FIdChecks.size(); ++i)
        FIdChecks[i]->setVisible(IdUsed[i % 3]);
    // The identifiers a club does not use are hidden with their captions.
    const QList<QPair<QWidget*, bool>> IdEdits{{FindEdit("ID1Edit"), LivePreferences->OptionsID1},
                                               {FID2ComboBox, LivePreferences->OptionsID2},
                                               {FindEdit("ID3Edit"), LivePreferences->OptionsID3}};
    // AddEdit made these captions empty. They are set here because they come from the preferences,
    // and the label is recognised by the edit it belongs to.
    for (QLabel* Label : findChildren<QLabel*>()) {
        QWidget* Buddy = Label->buddy();
        if (Buddy == FindEdit("ID1Edit"))
            Label->setText(LivePreferences->DescriptionID1 + QStringLiteral(" (ID1)"));
        else if (Buddy == FindEdit("ID3Edit"))
            Label->setText(LivePreferences->DescriptionID3 + QStringLiteral(" (ID3)"));
        else if (Buddy == FindEdit("UserField1Edit"))
            Label->setText(LivePreferences->DescriptionUserField1 + QStringLiteral(" (User 1)"));
        else if (Buddy == FindEdit("SkillEdit"))
            Label->setText(QStringLiteral("Skill"));
    }
    // This label was made without a buddy. It must get one before the loops below, which hide or
    // disable a caption by looking for its buddy.
    FID2Label->setBuddy(FID2ComboBox);
    FID2Label->setText(LivePreferences->DescriptionID2 + QStringLiteral(" (ID2)"));
    for (const auto& [Edit, Used] : IdEdits) {
        Edit->setVisible(Used);
        for (QLabel* Label : findChildren<QLabel*>())
            if (Label->buddy() == Edit)
                Label->setVisible(Used);
    }
    FillID2CodesComboBox(*FID2ComboBox);
    FQuickFrequencyComboBox->clear();
    FQuickFrequencyComboBox->addItems(FrequencyPickList());
    // Widgets on a tool bar are shown and hidden through their actions.
    for (QAction* Action : FQuickFrequencyActions)
        Action->setVisible(LivePreferences->OptionsFrequencies);
    // The entry's own fields win while a meeting is open: edits here would be overwritten.
    const bool MeetingLocks = MeetingDataLoaded;
    for (QWidget* Edit : {static_cast<QWidget*>(FindEdit("ID1Edit")), static_cast<QWidget*>(FID2ComboBox),
                          static_cast<QWidget*>(FindEdit("ID3Edit")), static_cast<QWidget*>(FindEdit("ClubEdit")),
                          static_cast<QWidget*>(FindEdit("SkillEdit"))}) {
        Edit->setEnabled(!MeetingLocks);
        for (QLabel* Label : findChildren<QLabel*>())
            if (Label->buddy() == Edit)
                Label->setEnabled(!MeetingLocks);
    }
    FNotAvailablePanel->setVisible(MeetingLocks);
    FPreferenceNameLabel->setText(QStringLiteral("NOTE: Settings below are stored with Preferences: ")
                                  + LivePreferences->Description);
    FTopPanel->setVisible(CorvaneModeOnly);
    if (CorvaneModeOnly)
        SwitchOffSettingsForDatabaseOnly();
    // Chosen while FFilling is set, so that the page check connected in the constructor does not
    // step in.
    FPages->setCurrentIndex(DatabaseLoaded ? DatabaseWindowPage : 0);
    FFilling = false;
    RefreshDisplay();
}

// Runs in the constructor and again in Prepare, since the words come from the preferences. Without
// preferences the default words are used. Pages 1 and 2 are the second and third built.
void TDatabaseForm::ShowPageTitles()
{
    const TPreferences Defaults;
    const TPreferences& P = LivePreferences != nullptr ? *LivePreferences : Defaults;
    FPages->setTabText(1, P.DescriptionDriver + QStringLiteral(" Data"));
    FPages->setTabText(2, P.DescriptionMeetingRace + QStringLiteral(" Data"));
}

void TDatabaseForm::SwitchOffSettingsForDatabaseOnly()
{
    FTopPanel->setText(QStringLiteral("Corvane Database Manager    (Based on Tarvex ") + ExeVersion + QLatin1Char('.')
                       + ExeRelease + QStringLiteral(")    Current Preferences: (")
                       + QString::number(CurrentPreferenceNumber) + QStringLiteral(") ") + LivePreferences->Description);
    // The search returns children at any depth, so the controls inside the current-database group
    // turn up one by one. The group and its contents are passed over and stay usable.
    for (QWidget* Control : FSettingsPanel->findChildren<QWidget*>()) {
        if (Control == FCurrentGroupBox || FCurrentGroupBox->isAncestorOf(Control))
            continue;
        Control->setEnabled(false);
    }
    FUpdateButton->setEnabled(false);
}

// Redraws the whole window: title, list of files, description, drivers, sub-records, driver panel
// and classes. Commands that may have changed any of these end here.
void TDatabaseForm::RefreshDisplay()
{
    FFilling = true;
    const QString Current = CurrentDatabaseText();
    FCurrentLabel->setText(Current);
    setWindowTitle(DatabaseWindowCaption());
    FillDatabaseList();
    FDescriptionEdit->setText(DatabaseLoaded ? DatabaseDescription : QString());
    // Cleared before the calls below, because the guard does not nest: LoadDriverList,
    // SetupDriverPanel and LoadClassList each set it and clear it again themselves.
    FFilling = false;
    LoadDriverList();
    LoadSubDisplay();
    SetupDriverPanel();
    LoadClassList();
}

// Made from the files on disk, so a database appears or disappears here once its file has been
// written or removed.
void TDatabaseForm::FillDatabaseList()
{
    FDatabasesListBox->clear();
    FDatabasesListBox->addItems(DatabaseListItems());
}

// Fills the list and the search box together. The list shows the line chosen by the display
// setting, the search box the plain name with the driver number as data.
void TDatabaseForm::LoadDriverList()
{
    FFilling = true;
    FDriverListBox->clear();
    FSearchDatabaseComboBox->clear();
    if (DatabaseLoaded) {
        for (int d = 1; d <= DbDriverCount; ++d) {
            FDriverListBox->addItem(DatabaseDriverLine(d));
            FSearchDatabaseComboBox->addItem(DatabaseDrivers().Name.GetValue(d), d);
        }
        // Row is driver minus one. FFilling is still set, so selecting the row does not load the
        // driver.
        FDriverListBox->setCurrentRow(int(DbCurrentDriver) - 1);
        // Nothing is preselected, so the search box does not seem to name the current driver.
        FSearchDatabaseComboBox->setCurrentIndex(-1);
    }
    FFilling = false;
}

// Loads the grid from SubRecordGridRows. KeepPlace is true after a change to the shown driver's
// own sub-records and false when another driver or a fresh load is shown.
void TDatabaseForm::LoadSubDisplay(bool KeepPlace)
{
    const QList<QStringList> Rows = SubRecordGridRows();
    // Taken before the row count changes, since shrinking the grid could move the selection.
    const int KeptRow = FSubRecordsGrid->Row();
    const bool NewColumns = FSubRecordsGrid->ColCount() != int(Rows.first().size());
    FSubRecordsGrid->SetColCount(int(Rows.first().size()));
    FSubRecordsGrid->SetRowCount(int(Rows.size()));
    for (int r = 0; r < Rows.size(); ++r)
        FSubRecordsGrid->SetRows(r, Rows[r]);
    // Widths are set anew only when the number of columns has changed, as when more frequencies
    // are shown. Otherwise a column the operator has just dragged would jump back at each reload.
    if (NewColumns)
        SetupSubGridColumns();
    // A driver shown anew (chosen, added, or the database refreshed) shows from the first row;
    // a change to the driver's own sub-records keeps the operator's place.
    if (!KeepPlace) {
        FSubRecordsGrid->SetTopRow(FSubRecordsGrid->FixedRows());
        FSubRecordsGrid->SetRow(FSubRecordsGrid->FixedRows());
    } else if (KeptRow < FSubRecordsGrid->RowCount()) {
        FSubRecordsGrid->SetRow(KeptRow);
    }
}

void TDatabaseForm::SetupSubGridColumns()
{
    // Room for what each column usually holds, then the widths the operator left.
    const QStringList Samples = SubRecordGridSampleTexts();
    const QFontMetrics Metrics(FSubRecordsGrid->font());
    for (int c = 0; c < FSubRecordsGrid->ColCount() && c < Samples.size(); ++c)
        FSubRecordsGrid->SetColWidths(c, Metrics.horizontalAdvance(Samples[c]));
    FSubRecordsGrid->LoadColumnWidths();
}

namespace {

// The item of the ID2 box that stands for Code; -1 when the code has no description (not listed).
int ID2ItemOf(const TtvComboBox& Box, QChar Code)
{
    // The codes run beside the items, place i holding the code of item i. The loop ends with the
    // shorter of the two, so an item without a code is not matched.
    const TArrayOfChar& Codes = Box.CharIndexes();
    for (int i = 0; i < Box.count() && size_t(i) < Codes.size(); ++i)
        if (Codes[size_t(i)] == Code)
            return i;
    return -1;
}

}  // namespace

// Shows the current driver in the panel, history, warnings and status bar. Without a valid driver
// the fields are emptied and the counts show 0.
void TDatabaseForm::SetupDriverPanel()
{
    LogText(DriverDatabaseWindowLogName, QStringLiteral("DbSetupDriverPanel"));
    // The note, the ID2 box and the two check boxes send signals when the program sets them.
    // DriverFieldEdited would then store fields that still show the previous driver into the new
    // one.
    FFilling = true;
    const bool Shown = DatabaseLoaded && DbCurrentDriver >= 1 && DbCurrentDriver <= DbDriverCount;
    FDriverNameEdit->setEnabled(DatabaseLoaded);
    // The 0 is a placeholder; the columns are read only where Shown is true, with a number from 1
    // to DbDriverCount.
    const int d = Shown ? DbCurrentDriver : 0;
    TResizeDatabaseDriver& D = DatabaseDrivers();
    FDriverNameEdit->setText(Shown ? D.Name.GetValue(d) : QString());
    for (int i = 0; i < FTextEdits.size(); ++i)
        FTextEdits[i]->setText(Shown ? (D.*DriverTextFields[i].Column).GetValue(d) : QString());
    for (int i = 0; i < FNumberEdits.size(); ++i)
        FNumberEdits[i]->setText(Shown ? QString::number((D.*DriverNumberFields[i].Column).GetValue(d)) : QString());
    FUserField2Edit->setPlainText(Shown ? D.UserField2.GetValue(d) : QString());
    // The codes are listed afresh for each driver: the settings that describe them may have
    // changed since the window opened (another database chosen, the preferences edited).
    FillID2CodesComboBox(*FID2ComboBox);
    // A stored code without a description gives -1 and an empty box. DriverFieldEdited takes that
    // as no choice, so the code is not lost when other fields are edited.
    FID2ComboBox->setCurrentIndex(Shown ? ID2ItemOf(*FID2ComboBox, D.ID2.GetValue(d)) : -1);
    FSendviaEmailCheckBox->setChecked(Shown && D.SendHTMLviaEmail.GetValue(d));
    FNoNumMeetingsCheck->setChecked(Shown && D.ExcludeMeetingWarnings.GetValue(d));
    FHistoryListBox->clear();
    FHistoryListBox->addItems(Shown ? DriverHistory(d) : QStringList());
    const QList<int> Warnings = Shown ? DriverWarnings(d) : QList<int>();
    // Table row i shows warning i + 1, the number that itemChanged hands to SetWarning.
    FWarningsGrid->setRowCount(int(Warnings.size()));
    for (int i = 0; i < Warnings.size(); ++i)
        FWarningsGrid->setItem(i, 0, new QTableWidgetItem(QString::number(Warnings[i])));
    const QString Meeting = LivePreferences->DescriptionMeeting;
    FNumMeetingsRacedLabel->setText(QStringLiteral("No. of ") + Meeting + QStringLiteral("s run since reset: ")
                                    + QString::number(Shown ? D.NumMeetings.GetValue(d) : 0));
    FNumMeetingsRacedEverLabel->setText(QStringLiteral("No. of ") + Meeting + QStringLiteral("s run ever: ")
                                        + QString::number(Shown ? D.NumMeetingsEver.GetValue(d) : 0));
    FStatusBar->showMessage(QStringLiteral("Driver: %1    Total drivers: %2    Total sub-records: %3")
                                .arg(DbCurrentDriver)
                                .arg(DbDriverCount)
                                .arg(DbSubRecordCount));
    FFilling = false;
}

// Rebuilds the list and returns to the row that was current, or to the first when that row is
// gone.
void TDatabaseForm::LoadClassList()
{
    FFilling = true;
    const int Kept = FClassesListBox->currentRow();
    FClassesListBox->clear();
    FClassesListBox->addItems(DatabaseClassLines());
    // Cleared before the row is set, on purpose of the signal: currentRowChanged then calls
    // ShowClass, which loads the fields beside the list.
    FFilling = false;
    if (FClassesListBox->count() > 0)
        FClassesListBox->setCurrentRow(Kept >= 0 && Kept < FClassesListBox->count() ? Kept : 0);
}

// FFilling is needed for the check box: setting it for another class sends toggled, whose handler
// would mark a change and rebuild the list.
void TDatabaseForm::ShowClass(int Class)
{
    FFilling = true;
    FClassNameEdit->setText(DatabaseClasses().Name.GetValue(Class));
    FClassPhoneticEdit->setText(DatabaseClasses().Phonetic.GetValue(Class));
    FValidClassCheckBox->setChecked(DatabaseClasses().Valid.GetValue(Class));
    FStartLabel->setText(QStringLiteral("Default Start Method: ") + ClassStartText(Class));
    FTimeLabel->setText(QStringLiteral("Default Race Time: ") + QString::number(DatabaseClasses().DefaultHeatTime.GetValue(Class)));
    FFilling = false;
}

// Choosing in the list, searching and stepping all come through here. A number outside the drivers
// leaves everything as it was.
void TDatabaseForm::ChooseDriver(int Driver)
{
    LogText(DriverDatabaseWindowLogName, QStringLiteral("DbDriverListBoxClick,") + QString::number(Driver));
    if (Driver < 1 || Driver > DbDriverCount)
        return;
    // DbCurrentDriver is shared beyond this window; the sub-record grid and the commands work on
    // whichever driver it names.
    DbCurrentDriver = uint16_t(Driver);
    // Moving the selection would otherwise come back as currentRowChanged and choose the same
    // driver again.
    FFilling = true;
    FDriverListBox->setCurrentRow(Driver - 1);
    FFilling = false;
    SetupDriverPanel();
    LoadSubDisplay();
}

void TDatabaseForm::StepDriver(int Step)
{
    if (DatabaseLoaded && DbDriverCount > 0)
        ChooseDriver(StepDriverNumber(Step));
}

// Runs a command that works on many records and redraws afterwards. A tool button does not take
// the focus when it is clicked, so the field being typed in must be made to give it up here.
void TDatabaseForm::CommitAndRun(const std::function<void()>& Command)
{
    // The edit in progress is stored before a command looks at the records.
    if (QWidget* Focused = focusWidget())
        Focused->clearFocus();
    Command();
    // A refresh follows even a command that was declined, as the commands passed in report nothing
    // back.
    RefreshDisplay();
}

// The name has its own handler because an empty one is refused and a change must also reach the
// driver list.
void TDatabaseForm::DriverNameEdited()
{
    if (FFilling || !DatabaseLoaded || DbDriverCount == 0)
        return;
    QString Name = FDriverNameEdit->text();
    // A driver without a name cannot be found again: the old one stays.
    if (Name.trimmed().isEmpty()) {
        FDriverNameEdit->setText(DatabaseDrivers().Name.GetValue(DbCurrentDriver));
        return;
    }
    // The case rule is applied before the comparison, so a difference that the rule removes is not
    // counted as a change.
    ConvertCase(Name);
    if (Name == DatabaseDrivers().Name.GetValue(DbCurrentDriver))
        return;
    DatabaseDrivers().Name.SetValue(DbCurrentDriver, Name);
    CountChange();
    // Just this line is rewritten. The drivers are not sorted again, so row and driver number
    // still match.
    if (QListWidgetItem* Item = FDriverListBox->item(int(DbCurrentDriver) - 1))
        Item->setText(DatabaseDriverLine(DbCurrentDriver));
}

// One handler serves all fields of the panel except the name. It compares each with the stored
// value and writes those that differ, so a signal without a real change does not mark the
// database.
void TDatabaseForm::DriverFieldEdited()
{
    if (FFilling || !DatabaseLoaded || DbDriverCount == 0)
        return;
    const int d = DbCurrentDriver;
    TResizeDatabaseDriver& D = DatabaseDrivers();
    bool Changed = false;
    for (int i = 0; i < FTextEdits.size(); ++i) {
        QString Text = FTextEdits[i]->text();
        if (!DriverTextFields[i].KeepCase)
            ConvertCase(Text);
        TResizeString& Column = D.*DriverTextFields[i].Column;
        if (Column.GetValue(d) != Text) {
            Column.SetValue(d, Text);
            Changed = true;
        }
    }
    // The note keeps the case typed, as the file reader keeps it.
    const QString Note = FUserField2Edit->toPlainText();
    if (D.UserField2.GetValue(d) != Note) {
        D.UserField2.SetValue(d, Note);
        Changed = true;
    }
    for (int i = 0; i < FNumberEdits.size(); ++i) {
        bool Valid = false;
        const int Number = FNumberEdits[i]->text().trimmed().toInt(&Valid);
        TResizeInteger& Column = D.*DriverNumberFields[i].Column;
        // An empty or unreadable number keeps the stored value, whereas an emptied text field is
        // stored as empty.
        if (Valid && Column.GetValue(d) != Number) {
            Column.SetValue(d, Number);
            Changed = true;
        }
    }
    const int ID2Index = FID2ComboBox->currentIndex();
    // No item is selected when the stored code has no description, and the code is then left
    // alone.
    if (ID2Index >= 0) {
        const TArrayOfChar& Codes = FID2ComboBox->CharIndexes();
        // An item without a code falls back to the stored one, so the comparison below finds no
        // change.
        const QChar Code = size_t(ID2Index) < Codes.size() ? Codes[size_t(ID2Index)] : D.ID2.GetValue(d);
        if (Code != D.ID2.GetValue(d)) {
            D.ID2.SetValue(d, Code);
            Changed = true;
        }
    }
    if (D.SendHTMLviaEmail.GetValue(d) != FSendviaEmailCheckBox->isChecked()) {
        D.SendHTMLviaEmail.SetValue(d, FSendviaEmailCheckBox->isChecked());
        Changed = true;
    }
    if (D.ExcludeMeetingWarnings.GetValue(d) != FNoNumMeetingsCheck->isChecked()) {
        D.ExcludeMeetingWarnings.SetValue(d, FNoNumMeetingsCheck->isChecked());
        Changed = true;
    }
    if (Changed)
        CountChange();
}

void TDatabaseForm::ClearHistory()
{
    if (!DatabaseLoaded || DbDriverCount == 0)
        return;
    ClearDriverHistory(DbCurrentDriver);
    CountChange();
    SetupDriverPanel();
}

// Entry counts the shown lines from 1. With no line selected it is 0, which
// DeleteDriverHistoryEntry refuses, and nothing is marked as changed.
void TDatabaseForm::DeleteHistoryEntry(int Entry)
{
    if (!DatabaseLoaded || DbDriverCount == 0 || !DeleteDriverHistoryEntry(DbCurrentDriver, Entry))
        return;
    CountChange();
    SetupDriverPanel();
}

void TDatabaseForm::SetWarning(int Entry, const QString& Text)
{
    if (!DatabaseLoaded || DbDriverCount == 0)
        return;
    if (SetDriverWarning(DbCurrentDriver, Entry, Text))
        CountChange();
    // Drawn again even when the text was refused, so that the stored number replaces what was
    // typed, and after a delete the table loses the row.
    SetupDriverPanel();
}

// SubRecordCellEditor decides how the cell is edited: not at all, by a choice from a list, or by
// typing a value. SetSubRecordCell stores the answer and decides whether anything changed.
void TDatabaseForm::EditSubCell(int Row, int Column)
{
    const TSubCellEditor Editor = SubRecordCellEditor(Row, Column);
    QString Text = Editor.Text;
    int Choice = Editor.Current;
    bool Confirmed = false;
    if (Editor.Kind == TSubCellEditorKind::None) {
        return;
    } else if (Editor.Kind == TSubCellEditorKind::List) {
        // The answer is a place in the items, and a negative one means that no choice was made.
        Choice = PopupAskList(FSubRecordsGrid->Cells(Column, 0), QString(), Editor.Items, 300, 280, 200);
        Confirmed = Choice >= 0;
    } else {
        TDatabaseValueQuestion Question;
        // Cells takes the column first; row 0 is the heading, so the question carries the column's
        // title.
        Question.Caption = FSubRecordsGrid->Cells(Column, 0);
        Question.Label = Question.Caption;
        Question.Value = Text;
        Confirmed = AskDatabaseValue(Question);
        Text = Question.Value;
    }
    // Both answers are passed, the typed text and the chosen place; the one not asked for still
    // has the value the editor started with.
    if (Confirmed && SetSubRecordCell(Row, Column, Text, Choice)) {
        CountChange();
        LoadSubDisplay(true);
    }
}

// Gives the picked frequency to the sub-record selected in the grid, so a row has to be selected
// first.
void TDatabaseForm::QuickFrequencyPicked(int Position)
{
    LogText(QStringLiteral("DatabaseForm.QuickFrequencyComboBoxClick"), QString::number(Position));
    const int Row = FSubRecordsGrid->Row();
    if (!DatabaseLoaded || Position < 0)
        return;
    // A grid row is not a sub-record number. WhatSubRecord translates it, and a row that stands
    // for no sub-record gives 0 or less.
    const int SubRecord = WhatSubRecord(Row);
    if (SubRecord <= 0)
        return;
    PickSubRecordFrequency(SubRecord, Position, FQuickFrequencyComboBox->itemText(Position));
    CountChange();
    LoadSubDisplay(true);
}

// Sets two marks: one on the form, and the global one that DiscardConfirmed and
// FinishDatabaseWindow read.
void TDatabaseForm::CountChange()
{
    SetFormAsChanged(this);
    DatabaseChanged = true;
}

void TDatabaseForm::NewButtonClick()
{
    NewDatabaseCommand();
}

// The number is set first, then memory is cleared and loaded. Number 0 leaves the window without a
// database.
void TDatabaseForm::SelectDatabase(int Number)
{
    LivePreferences->SelectedDataBase = uint16_t(Number);
    InitialiseDatabase();
    LoadDatabase(false, false);
    RefreshDisplay();
    // The selection is kept at once; a later Cancel does not return to the database chosen before.
    SavePreferences();
}

void TDatabaseForm::AddDriverClick()
{
    if (!DatabaseLoaded)
        return;
    // A place of 0 is not a driver number, so the first driver of an empty database goes in at 1.
    if (DbCurrentDriver == 0)
        DbCurrentDriver = 1;
    // The driver goes in before its sub-record, because the sub-record is tied to a driver number.
    // Each new driver starts with one sub-record.
    DbInsertRecord(DbCurrentDriver);
    DbInsertSubRecord(DbCurrentDriver);
    CountChange();
    RefreshDisplay();
}

void TDatabaseForm::AddSubClick()
{
    if (!DatabaseLoaded || DbDriverCount == 0)
        return;
    DbInsertSubRecord(DbCurrentDriver);
    CountChange();
    LoadSubDisplay(true);
    // Needed for the status bar, which shows the total of sub-records and is written by this
    // method.
    SetupDriverPanel();
}

void TDatabaseForm::DeleteDriverClick()
{
    if (DatabaseLoaded)
        DeleteDriverCommand();
}

void TDatabaseForm::DeleteSubClick()
{
    const int Row = FSubRecordsGrid->Row();
    if (!DatabaseLoaded || WhatSubRecord(Row) <= 0)
        return;
    // Takes the grid row and not the sub-record number; WhatSubRecord above only tests that the
    // row holds a sub-record.
    DbDeleteSubRecord(Row);
    CountChange();
    LoadSubDisplay(true);
    SetupDriverPanel();
}

void TDatabaseForm::AddClassClick()
{
    if (!DatabaseLoaded)
        return;
    const int Class = AddClassCommand();
    LoadClassList();
    FClassesListBox->setCurrentRow(Class - 1);
    // Called directly as well, because the list sends no signal when the new class's row is
    // already the current one.
    ShowClass(Class);
}

void TDatabaseForm::DeleteClassClick()
{
    const int Row = FClassesListBox->currentRow();
    // Without a selected row the class number is 0, which the command refuses. After a delete it
    // has already rebuilt the list through DbRefreshDisplay.
    if (!DeleteClassCommand(Row + 1))
        return;
    if (FClassesListBox->count() > 0) {
        // Selects the class that moved into the deleted place, or the new last one: deleting the
        // fifth of five gives min(4, 3) = 3, the fourth class. LoadClassList alone would fall back
        // to the first.
        const int Shown = std::min(Row, FClassesListBox->count() - 1);
        FClassesListBox->setCurrentRow(Shown);
        ShowClass(Shown + 1);
    }
}

void TDatabaseForm::OkButtonClick()
{
    // Set before close(), since closeEvent reads it to tell a button from the window's close box.
    FClosingByButton = true;
    SetModalResult(mrOk);
    close();
}

// Answers true without a question when neither the records nor the settings have changed.
bool TDatabaseForm::DiscardConfirmed()
{
    return !(DatabaseChanged || DatabaseSettingsChanged)
           || PopupAskYesNo(QStringLiteral("Discard changes"), QStringLiteral("Discard changes to Database?"));
}

// Used by the button and, in a modal showing, by closeEvent. A No leaves the window open with the
// changes still in it.
void TDatabaseForm::CancelButtonClick()
{
    if (!DiscardConfirmed())
        return;
    FClosingByButton = true;
    SetModalResult(mrCancel);
    close();
}

void TDatabaseForm::ShowModeless()
{
    // Set before the window is shown: FormClose and closeEvent use it to know that no modal loop
    // is waiting for the result.
    FModeless = true;
    setWindowModality(Qt::ApplicationModal);
    // It blocks the other windows as a modal showing does: it stays above the window it was
    // opened from, and the boxes and windows it opens stand above it and take the input.
    BeginModalShowing(this, false);
    ShowForm(false, false);
}

// Runs for both kinds of showing, but past the test of FModeless only the modeless one goes on to
// its own ending.
void TDatabaseForm::FormClose(TCloseAction& Action)
{
    UpdateMainScreen();
    if (!FModeless)
        return;
    // A modal showing is finished by DBMenu once its loop ends; this one by its closing.
    FModeless = false;
    // The counterpart of BeginModalShowing in ShowModeless; without it the other windows would
    // stay blocked.
    EndModalShowing(this);
    // The pointer is cleared before the reload in FinishDatabaseWindow, so that DbRefreshDisplay
    // no longer reaches a window that is closing.
    DatabaseForm.clear();
    FinishDatabaseWindow(ModalResult());
    // The window was made with new and no caller deletes it, so the closing has to free it. A
    // modal window is deleted by DBMenu instead.
    Action = caFree;
}

// Sorts out how the closing began. OK and Cancel have set FClosingByButton and pass straight
// through; the close box first needs the question about changes.
void TDatabaseForm::closeEvent(QCloseEvent* Event)
{
    if (!FClosingByButton && InModalLoop()) {
        // The window's own close box counts as Cancel.
        Event->ignore();
        // This calls close() again with FClosingByButton set, so the second event passes. That is
        // why the present event is ignored first, whatever the answer.
        CancelButtonClick();
        return;
    }
    if (!FClosingByButton && FModeless && !FormsTerminating()) {
        // Here too, and this closing itself goes on once the operator lets the changes go.
        if (!DiscardConfirmed()) {
            Event->ignore();
            return;
        }
        // FormClose hands this result to FinishDatabaseWindow, which then drops the changes and
        // reloads the file. When the program itself is ending this branch and its question are
        // skipped.
        SetModalResult(mrCancel);
    }
    TtvFormScreen::closeEvent(Event);
}
