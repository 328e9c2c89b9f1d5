#include "setup/DriverDatabaseWindow.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCodePage.h"
#include "kit/tvCommon.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "kit/tvUtilities.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/DriverDatabaseVerify.h"
#include "setup/FrequencyListForm.h"
#include "setup/MeetingSetupServices.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <QVBoxLayout>

int DatabaseWindowPage = 0;
bool DatabaseOnlyMode = false;
QPointer<TDatabaseForm> DatabaseForm;

namespace {

const QString LogName = QStringLiteral("DBMenu");

constexpr int HighestDatabase = 99;
// Line of a database file that holds its description.
constexpr int DescriptionLine = 3;
constexpr int SpareGridRows = 3;
constexpr int FixedGridColumns = 11;

TResizeDatabaseDriver& Drivers() { return DriverDatabase->DriverData; }
TResizeDataBaseDriverSub& Subs() { return DriverDatabase->DriverSubRecords; }
TResizeRaceClass& Classes() { return DriverDatabase->RaceClass; }

int ShownFrequencies() { return LivePreferences->OptionsFrequencies ? int(LivePreferences->NumberFrequencies) : 0; }

QString ClassNameOf(int Class) { return Class == 0 ? QStringLiteral("???") : Classes().Name.GetValue(Class); }

// The sub-record numbers of DbCurrentDriver in number order.
QList<int> CurrentSubRecords()
{
    QList<int> Records;
    for (int r = 1; DriverDatabase != nullptr && Subs().DrsPtr.GetValue(r) != 0; ++r) {
        if (Subs().DrsPtr.GetValue(r) == DbCurrentDriver)
            Records << r;
    }
    return Records;
}

QStringList SubRecordRow(int r, int nf)
{
    const TResizeDataBaseDriverSub& S = Subs();
    QStringList Row;
    Row << ClassNameOf(S.ClassPtr.GetValue(r)) << S.Flag.GetValue(r);
    const int Band = S.FreqBand1.GetValue(r);
    if (nf > 0) {
        for (int n = 1; n <= nf; ++n)
            Row << QStringLiteral("======");
        if (Band == -1)
            Row[2] = QStringLiteral("2.4Ghz Open");
        else if (Band > 0)
            Row[2] = LivePreferences->FreqTurnDialBands.GetValue(Band);
        else
            for (int n = 1; n <= nf; ++n)
                Row[1 + n] = S.Freq.GetValue(r, n);
        Row << (Band == -1  ? QStringLiteral("N/A")
                : Band > 0  ? LivePreferences->FreqTurnDialBands.GetValue(Band)
                            : S.Freq.GetValue(r, S.FUsed.GetValue(r)));
    } else {
        Row << QString();
    }
    Row << QString::number(S.Fees.GetValue(r), 'f', 2) << S.Specs.GetValue(r) << QString::number(S.AMBrc.GetValue(r))
        << QString::number(S.AMBrcCarId.GetValue(r)) << S.LastRun.GetValue(r)
        << QStringLiteral("(%1)").arg(S.InAnotherClass.GetValue(r))
        << (S.DisqFromDPS.GetValue(r) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) << QString();
    return Row;
}

} // namespace

QString DatabaseFileOf(int Number)
{
    return JoinPath(DataBase, DataBaseMain + NumberToFileCode(uint16_t(Number)) + DataBaseExt);
}

QString DatabaseFileDescription(int Number)
{
    QFile File(DatabaseFileOf(Number));
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    QByteArray Line;
    for (int i = 1; i <= DescriptionLine && !File.atEnd(); ++i)
        Line = File.readLine();
    return AnsiToText(Line).trimmed();
}

QStringList DatabaseListItems()
{
    QStringList Items;
    for (int n = 1; n <= HighestDatabase; ++n) {
        if (QFile::exists(DatabaseFileOf(n)))
            Items << QString::number(n) + QLatin1Char(':') + DatabaseFileDescription(n);
    }
    return Items;
}

QString CurrentDatabaseText()
{
    const int Selected = LivePreferences->SelectedDataBase;
    if (!DatabaseLoaded || Selected == 0)
        return QStringLiteral("Database not in use");
    return QStringLiteral("Database: ") + QString::number(Selected) + QStringLiteral("  ") + DatabaseFileDescription(Selected);
}

QString DatabaseDriverLine(int Driver)
{
    const QChar Key = LivePreferences->DatabaseDriversDisplay;
    return Key == QLatin1Char('R') ? DBConstruct(Key, Driver) : DbDriverDisplayText(Driver, Key);
}

QList<QStringList> SubRecordGridRows()
{
    const int nf = ShownFrequencies();
    QStringList Heading{QStringLiteral("Class"), QStringLiteral("Car")};
    for (int n = 1; n <= nf; ++n)
        Heading << QStringLiteral("Freq#") + QString::number(n);
    Heading << (nf > 0 ? QStringLiteral("Used") : QString()) << QStringLiteral("Fee") << QStringLiteral("Details")
            << QStringLiteral("MyLaps") << QStringLiteral("Car Id") << QStringLiteral("Last run")
            << QStringLiteral("Other Class(#,Prefs/Entries") << QStringLiteral("Disq from DPS") << QString();
    QList<QStringList> Rows{Heading};
    if (DriverDatabase == nullptr || !DatabaseLoaded)
        return Rows;
    for (int r : CurrentSubRecords())
        Rows << SubRecordRow(r, nf);
    for (int i = 0; i < SpareGridRows; ++i) {
        QStringList Empty;
        for (int c = 0; c < nf + FixedGridColumns; ++c)
            Empty << QString();
        Rows << Empty;
    }
    return Rows;
}

QStringList DatabaseClassLines()
{
    QStringList Lines;
    for (int k = 1; DriverDatabase != nullptr && !Classes().Name.GetValue(k).isEmpty(); ++k)
        Lines << Classes().Name.GetValue(k) + (Classes().Valid.GetValue(k) ? QStringLiteral(" *") : QString());
    return Lines;
}

QList<QPair<QString, int>> RacesDatabaseItems()
{
    QList<QPair<QString, int>> Items;
    for (int k = 1; DriverDatabase != nullptr && !Classes().Name.GetValue(k).isEmpty(); ++k) {
        if (LivePreferences->EnforceDataBaseClasses && !Classes().Valid.GetValue(k))
            continue;
        Items << qMakePair(Classes().Name.GetValue(k) + QStringLiteral(" (")
                               + QString::number(Classes().DefaultHeatTime.GetValue(k)) + QStringLiteral(" min's)"),
                           k);
    }
    return Items;
}

void NewDatabaseCommand()
{
    LogText(LogName, QStringLiteral("NewToolButtonClick"));
    int Number = 1;
    while (Number < HighestDatabase && QFile::exists(DatabaseFileOf(Number)))
        ++Number;
    LivePreferences->SelectedDataBase = uint16_t(Number);
    DBNewDatabase();
    DatabaseDescription = QStringLiteral("New database: ") + FormatDateTimeCode(QLatin1Char('D'), NowDateTime());
    SaveDatabase();
    DbRefreshDisplay();
    SavePreferences();
}

bool DeleteDriverCommand()
{
    if (DbDriverCount == 0)
        return false;
    if (!PopupAskYesNo(QStringLiteral("Delete driver"), QStringLiteral("Delete driver: ")
                                                           + Drivers().Name.GetValue(DbCurrentDriver)
                                                           + QStringLiteral(" and all associated driver sub-records ")
                                                           + QStringLiteral("from the database?")))
        return false;
    DbDeleteRecord(DbCurrentDriver);
    if (DbDriverCount == 0) {
        DbCurrentDriver = 1;
        DbInsertRecord(DbCurrentDriver);
        DbInsertSubRecord(DbCurrentDriver);
    }
    if (DbCurrentDriver == 0)
        DbCurrentDriver = 1;
    DatabaseChanged = true;
    DbRefreshDisplay();
    return true;
}

void FinishDatabaseWindow(int ModalResult)
{
    LogText(LogName, QStringLiteral("FinishDatabaseWindow,") + QString::number(ModalResult));
    if (ModalResult == mrOk) {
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

void DbRefreshDisplay()
{
    if (DatabaseForm)
        DatabaseForm->RefreshDisplay();
}

void DbCheckPasteButtons() { RecordBoundaryCall(QStringLiteral("DbCheckPasteButtons")); }

void DBMenu(QChar Mode)
{
    LogText(LogName, QStringLiteral("DBMenu,") + Mode);
    if (Mode == QLatin1Char('D')) {
        DbCheckPasteButtons();
        return;
    }
    if (Mode == QLatin1Char('R')) {
        RecordBoundaryCall(QStringLiteral("RacesDatabaseList"), RacesDatabaseItems().size());
        return;
    }
    if (Mode != QLatin1Char('B') && Mode != QLatin1Char('E'))
        return;
    if (DatabaseForm)
        return;
    DatabaseForm = new TDatabaseForm();
    DatabaseForm->Prepare();
    const int Result = DatabaseForm->ShowModal();
    FinishDatabaseWindow(Result);
    delete DatabaseForm.data();
    DatabaseForm.clear();
}

// ---- The window ----

TDatabaseForm::TDatabaseForm(QWidget* Parent)
    : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("DatabaseForm"));
    setWindowTitle(QStringLiteral("Database"));
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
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
    BuildSettingsPage();
    BuildDriversPage();
    BuildClassesPage();
    // Without a database only the settings page has anything to show.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int Page) {
        if (Page != 0 && !FFilling && !SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0)) {
            const QSignalBlocker Block(FPages);
            FPages->setCurrentIndex(0);
        }
    });
    resize(900, 560);
}

namespace {

QToolButton* AddCommand(QToolBar* Bar, const char* Name, const QString& Caption, std::function<void()> Action)
{
    QAction* Act = Bar->addAction(Caption);
    QObject::connect(Act, &QAction::triggered, Bar, [Action] { Action(); });
    auto* Button = qobject_cast<QToolButton*>(Bar->widgetForAction(Act));
    if (Button != nullptr)
        Button->setObjectName(QString::fromLatin1(Name));
    return Button;
}

QLineEdit* AddEdit(QWidget* Parent, QGridLayout* Grid, int Row, int Column, const QString& Caption, const char* Name)
{
    auto* Label = new QLabel(Caption, Parent);
    Grid->addWidget(Label, Row, Column);
    auto* Edit = new QLineEdit(Parent);
    Label->setBuddy(Edit);
    Edit->setObjectName(QString::fromLatin1(Name));
    Grid->addWidget(Edit, Row, Column + 1);
    return Edit;
}

} // namespace

void TDatabaseForm::BuildSettingsPage()
{
    FSettingsPanel = new QWidget(this);
    auto* Layout = new QVBoxLayout(FSettingsPanel);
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
        SelectDatabase(0);
    });
    AddCommand(Bar, "SaveToolButton", QStringLiteral("Save"), [] { SaveDatabase(); });
    AddCommand(Bar, "ToolButton8", QStringLiteral("Verify"), [] { PopupOk(VerifyDatabaseLines().join(QStringLiteral("\r\n"))); });
    AddCommand(Bar, "ToolButton11", QStringLiteral("List"), [] { ShowFrequencyList(TFrequencyListSource::Database); });
    Current->addWidget(Bar);
    FCurrentLabel = new QLabel(FCurrentGroupBox);
    FCurrentLabel->setObjectName(QStringLiteral("CurrentLabel"));
    Current->addWidget(FCurrentLabel);
    FDatabasesListBox = new QListWidget(FCurrentGroupBox);
    FDatabasesListBox->setObjectName(QStringLiteral("DatabasesListBox"));
    Current->addWidget(FDatabasesListBox);
    FDescriptionEdit = new QLineEdit(FCurrentGroupBox);
    FDescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    Current->addWidget(FDescriptionEdit);
    Layout->addWidget(FCurrentGroupBox);

    auto* Options = new QGroupBox(QStringLiteral("Options"), FSettingsPanel);
    auto* OptionsLayout = new QVBoxLayout(Options);
    FAutoUpdateCheckBox = new QCheckBox(
        QStringLiteral("Automatically update, sort the database selected above after each meeting"), Options);
    FAutoUpdateCheckBox->setObjectName(QStringLiteral("AutoUpdateCheckBox"));
    OptionsLayout->addWidget(FAutoUpdateCheckBox);
    FDisplayDriversComboBox = new QComboBox(Options);
    FDisplayDriversComboBox->setObjectName(QStringLiteral("DisplayDriversComboBox"));
    const QList<QPair<QString, QChar>> Displays{{QStringLiteral("Club"), u'C'},
                                                {QStringLiteral("First Name"), u'F'},
                                                {QStringLiteral("Id1#s"), u'I'},
                                                {QStringLiteral("Last Name"), u'L'},
                                                {QStringLiteral("User Field 1"), u'M'}};
    for (const auto& Display : Displays)
        FDisplayDriversComboBox->addItem(Display.first, QVariant(Display.second));
    OptionsLayout->addWidget(FDisplayDriversComboBox);
    Layout->addWidget(Options);
    Layout->addStretch();
    FPages->addTab(FSettingsPanel, QStringLiteral("Database Settings"));

    connect(FAutoUpdateCheckBox, &QCheckBox::toggled, this, [this](bool On) {
        if (FFilling)
            return;
        LivePreferences->DatabaseAutoSave = On;
        DatabaseSettingsChanged = true;
    });
    connect(FDisplayDriversComboBox, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (FFilling || Index < 0)
            return;
        LivePreferences->DatabaseDriversDisplay = FDisplayDriversComboBox->itemData(Index).toChar();
        DatabaseSettingsChanged = true;
        LoadDriverList();
    });
    connect(FDescriptionEdit, &QLineEdit::editingFinished, this, [this] {
        if (FFilling || !DatabaseLoaded)
            return;
        DatabaseDescription = FDescriptionEdit->text();
        DatabaseChanged = true;
    });
}

void TDatabaseForm::BuildDriversPage()
{
    auto* Page = new QWidget(this);
    auto* Layout = new QVBoxLayout(Page);
    auto* Bar = new QToolBar(Page);
    AddCommand(Bar, "ToolButton2", QStringLiteral("Add Driver"), [this] { AddDriverClick(); });
    AddCommand(Bar, "ToolButton3", QStringLiteral("Add Sub"), [this] { AddSubClick(); });
    AddCommand(Bar, "ToolButton5", QStringLiteral("Del Driver"), [this] { DeleteDriverClick(); });
    AddCommand(Bar, "ToolButton6", QStringLiteral("Del Sub"), [this] { DeleteSubClick(); });
    AddCommand(Bar, "ToolButton1", QStringLiteral("+ Meet"), [this] {
        Drivers().NumMeetings.SetValue(DbCurrentDriver, Drivers().NumMeetings.GetValue(DbCurrentDriver) + 1);
        Drivers().NumMeetingsEver.SetValue(DbCurrentDriver, Drivers().NumMeetingsEver.GetValue(DbCurrentDriver) + 1);
        CountChange();
        SetupDriverPanel();
    });
    AddCommand(Bar, "ToolButton4", QStringLiteral("- Meet"), [this] {
        for (TResizeInteger* Count : {&Drivers().NumMeetings, &Drivers().NumMeetingsEver}) {
            if (Count->GetValue(DbCurrentDriver) > 0)
                Count->SetValue(DbCurrentDriver, Count->GetValue(DbCurrentDriver) - 1);
        }
        CountChange();
        SetupDriverPanel();
    });
    AddCommand(Bar, "ZeroMeetingsToolButton", QStringLiteral("0 Meetings"), [] { ZeroMeetingsCounts(); });
    AddCommand(Bar, "NoCheckToolButton", QStringLiteral("No Check"), [] { ClearNoCheckMarks(); });
    AddCommand(Bar, "ToolButton10", QStringLiteral("Verify"), [] { PopupOk(VerifyDatabaseLines().join(QStringLiteral("\r\n"))); });
    AddCommand(Bar, "ToolButton22", QStringLiteral("List"), [] { ShowFrequencyList(TFrequencyListSource::Database); });
    Layout->addWidget(Bar);

    auto* Upper = new QHBoxLayout();
    FDriverListBox = new QListWidget(Page);
    FDriverListBox->setObjectName(QStringLiteral("DriverListBox"));
    FDriverListBox->setMaximumWidth(240);
    Upper->addWidget(FDriverListBox);
    auto* Panel = new QWidget(Page);
    auto* Grid = new QGridLayout(Panel);
    FDriverNameEdit = AddEdit(Panel, Grid, 0, 0, QStringLiteral("Name"), "DriverNameEdit");
    FClubEdit = AddEdit(Panel, Grid, 1, 0, QStringLiteral("Club"), "ClubEdit");
    FID1Edit = AddEdit(Panel, Grid, 2, 0, LivePreferences->DescriptionID1 + QStringLiteral(" (ID1)"), "ID1Edit");
    FID3Edit = AddEdit(Panel, Grid, 3, 0, LivePreferences->DescriptionID3 + QStringLiteral(" (ID3)"), "ID3Edit");
    FPhone1Edit = AddEdit(Panel, Grid, 0, 2, QStringLiteral("Phone 1"), "Phone1Edit");
    FEmailEdit = AddEdit(Panel, Grid, 1, 2, QStringLiteral("Email"), "EmailEdit");
    FNoNumMeetingsCheck = new QCheckBox(QStringLiteral("Do not check for any meetings competed for this driver"), Panel);
    FNoNumMeetingsCheck->setObjectName(QStringLiteral("NoNumMeetingsCheck"));
    Grid->addWidget(FNoNumMeetingsCheck, 2, 2, 1, 2);
    FNumMeetingsRacedLabel = new QLabel(Panel);
    FNumMeetingsRacedEverLabel = new QLabel(Panel);
    Grid->addWidget(FNumMeetingsRacedLabel, 4, 0, 1, 2);
    Grid->addWidget(FNumMeetingsRacedEverLabel, 4, 2, 1, 2);
    Upper->addWidget(Panel, 1);
    Layout->addLayout(Upper, 1);
    FSubRecordsGrid = new QTableWidget(Page);
    FSubRecordsGrid->setObjectName(QStringLiteral("DbSubRecordsStringGrid"));
    FSubRecordsGrid->verticalHeader()->hide();
    FSubRecordsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Layout->addWidget(FSubRecordsGrid, 1);
    FPages->addTab(Page, QString());

    connect(FDriverListBox, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (!FFilling && Row >= 0)
            ChooseDriver(Row + 1);
    });
    connect(FDriverNameEdit, &QLineEdit::editingFinished, this, &TDatabaseForm::DriverNameEdited);
    for (QLineEdit* Edit : {FClubEdit, FID1Edit, FID3Edit, FPhone1Edit, FEmailEdit})
        connect(Edit, &QLineEdit::editingFinished, this, &TDatabaseForm::DriverFieldEdited);
    connect(FNoNumMeetingsCheck, &QCheckBox::toggled, this, [this](bool On) {
        if (FFilling || DbDriverCount == 0)
            return;
        Drivers().ExcludeMeetingWarnings.SetValue(DbCurrentDriver, On);
        CountChange();
    });
}

void TDatabaseForm::BuildClassesPage()
{
    auto* Page = new QWidget(this);
    auto* Layout = new QHBoxLayout(Page);
    FClassesListBox = new QListWidget(Page);
    FClassesListBox->setObjectName(QStringLiteral("ClassesListBox"));
    Layout->addWidget(FClassesListBox);
    auto* Panel = new QWidget(Page);
    auto* Grid = new QGridLayout(Panel);
    FClassNameEdit = AddEdit(Panel, Grid, 0, 0, QStringLiteral("Class name"), "ClassNameEdit");
    FValidClassCheckBox = new QCheckBox(QStringLiteral("Valid class"), Panel);
    FValidClassCheckBox->setObjectName(QStringLiteral("ValidClassCheckBox"));
    Grid->addWidget(FValidClassCheckBox, 1, 1);
    Grid->setRowStretch(2, 1);
    Layout->addWidget(Panel, 1);
    FPages->addTab(Page, QString());
    connect(FClassesListBox, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (FFilling || Row < 0)
            return;
        const QSignalBlocker Block(FValidClassCheckBox);
        FClassNameEdit->setText(Classes().Name.GetValue(Row + 1));
        FValidClassCheckBox->setChecked(Classes().Valid.GetValue(Row + 1));
    });
    connect(FClassNameEdit, &QLineEdit::editingFinished, this, [this] {
        const int Row = FClassesListBox->currentRow();
        if (FFilling || Row < 0 || FClassNameEdit->text().trimmed().isEmpty())
            return;
        Classes().Name.SetValue(Row + 1, FClassNameEdit->text());
        CountChange();
        LoadClassList();
    });
    connect(FValidClassCheckBox, &QCheckBox::toggled, this, [this](bool On) {
        const int Row = FClassesListBox->currentRow();
        if (FFilling || Row < 0)
            return;
        Classes().Valid.SetValue(Row + 1, On);
        CountChange();
        LoadClassList();
    });
}

void TDatabaseForm::Prepare()
{
    FFilling = true;
    FPages->setTabText(1, LivePreferences->DescriptionDriver + QStringLiteral(" Data"));
    FPages->setTabText(2, LivePreferences->DescriptionMeetingRace + QStringLiteral(" Data"));
    FAutoUpdateCheckBox->setChecked(LivePreferences->DatabaseAutoSave);
    FDisplayDriversComboBox->setCurrentIndex(
        std::max(0, FDisplayDriversComboBox->findData(QVariant(QChar(LivePreferences->DatabaseDriversDisplay)))));
    const bool MeetingLocks = MeetingDataLoaded;
    for (QWidget* Edit : {static_cast<QWidget*>(FID1Edit), static_cast<QWidget*>(FID3Edit), static_cast<QWidget*>(FClubEdit)})
        Edit->setEnabled(!MeetingLocks);
    // An identifier the club does not use is hidden with its caption.
    for (QLabel* Label : findChildren<QLabel*>()) {
        if (Label->buddy() == FID1Edit || Label->buddy() == FID3Edit)
            Label->setVisible(Label->buddy() == FID1Edit ? LivePreferences->OptionsID1 : LivePreferences->OptionsID3);
    }
    FID1Edit->setVisible(LivePreferences->OptionsID1);
    FID3Edit->setVisible(LivePreferences->OptionsID3);
    if (DatabaseOnlyMode)
        SwitchOffSettingsForDatabaseOnly();
    FPages->setCurrentIndex(DatabaseLoaded ? DatabaseWindowPage : 0);
    FFilling = false;
    RefreshDisplay();
}

void TDatabaseForm::SwitchOffSettingsForDatabaseOnly()
{
    for (QWidget* Control : FSettingsPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (Control != FCurrentGroupBox)
            Control->setEnabled(false);
    }
}

void TDatabaseForm::RefreshDisplay()
{
    FFilling = true;
    const QString Current = CurrentDatabaseText();
    FCurrentLabel->setText(Current);
    setWindowTitle(QStringLiteral("Database : (") + QString::number(LivePreferences->SelectedDataBase) + QStringLiteral(") ")
                   + DatabaseDescription);
    FillDatabaseList();
    FDescriptionEdit->setText(DatabaseLoaded ? DatabaseDescription : QString());
    FFilling = false;
    LoadDriverList();
    LoadSubDisplay();
    SetupDriverPanel();
    LoadClassList();
}

void TDatabaseForm::FillDatabaseList()
{
    FDatabasesListBox->clear();
    FDatabasesListBox->addItems(DatabaseListItems());
}

void TDatabaseForm::LoadDriverList()
{
    FFilling = true;
    FDriverListBox->clear();
    if (DatabaseLoaded) {
        for (int d = 1; d <= DbDriverCount; ++d)
            FDriverListBox->addItem(DatabaseDriverLine(d));
        FDriverListBox->setCurrentRow(int(DbCurrentDriver) - 1);
    }
    FFilling = false;
}

void TDatabaseForm::LoadSubDisplay()
{
    const QList<QStringList> Rows = SubRecordGridRows();
    FSubRecordsGrid->clear();
    FSubRecordsGrid->setColumnCount(int(Rows.first().size()));
    FSubRecordsGrid->setHorizontalHeaderLabels(Rows.first());
    FSubRecordsGrid->setRowCount(int(Rows.size()) - 1);
    for (int r = 1; r < Rows.size(); ++r)
        for (int c = 0; c < Rows[r].size(); ++c)
            FSubRecordsGrid->setItem(r - 1, c, new QTableWidgetItem(Rows[r][c]));
    FSubRecordsGrid->resizeColumnsToContents();
}

void TDatabaseForm::SetupDriverPanel()
{
    LogText(LogName, QStringLiteral("DbSetupDriverPanel"));
    FFilling = true;
    const bool Shown = DatabaseLoaded && DbCurrentDriver >= 1 && DbCurrentDriver <= DbDriverCount;
    FDriverNameEdit->setEnabled(DatabaseLoaded);
    const int d = Shown ? DbCurrentDriver : 0;
    FDriverNameEdit->setText(Shown ? Drivers().Name.GetValue(d) : QString());
    FClubEdit->setText(Shown ? Drivers().Club.GetValue(d) : QString());
    FID1Edit->setText(Shown ? QString::number(Drivers().ID1.GetValue(d)) : QString());
    FID3Edit->setText(Shown ? QString::number(Drivers().ID3.GetValue(d)) : QString());
    FPhone1Edit->setText(Shown ? Drivers().Phone1.GetValue(d) : QString());
    FEmailEdit->setText(Shown ? Drivers().EmailAddress.GetValue(d) : QString());
    FNoNumMeetingsCheck->setChecked(Shown && Drivers().ExcludeMeetingWarnings.GetValue(d));
    const QString Meeting = LivePreferences->DescriptionMeeting;
    FNumMeetingsRacedLabel->setText(QStringLiteral("No. of ") + Meeting + QStringLiteral("s run since reset: ")
                                    + QString::number(Shown ? Drivers().NumMeetings.GetValue(d) : 0));
    FNumMeetingsRacedEverLabel->setText(QStringLiteral("No. of ") + Meeting + QStringLiteral("s run ever: ")
                                        + QString::number(Shown ? Drivers().NumMeetingsEver.GetValue(d) : 0));
    FStatusBar->showMessage(QStringLiteral("Driver: %1    Total drivers: %2    Total sub-records: %3")
                                .arg(DbCurrentDriver)
                                .arg(DbDriverCount)
                                .arg(DbSubRecordCount));
    FFilling = false;
}

void TDatabaseForm::LoadClassList()
{
    FFilling = true;
    const int Kept = FClassesListBox->currentRow();
    FClassesListBox->clear();
    FClassesListBox->addItems(DatabaseClassLines());
    FFilling = false;
    if (FClassesListBox->count() > 0)
        FClassesListBox->setCurrentRow(Kept >= 0 && Kept < FClassesListBox->count() ? Kept : 0);
}

void TDatabaseForm::ChooseDriver(int Driver)
{
    LogText(LogName, QStringLiteral("DbDriverListBoxClick,") + QString::number(Driver));
    if (Driver < 1 || Driver > DbDriverCount)
        return;
    DbCurrentDriver = uint16_t(Driver);
    FFilling = true;
    FDriverListBox->setCurrentRow(Driver - 1);
    FFilling = false;
    SetupDriverPanel();
    LoadSubDisplay();
}

void TDatabaseForm::DriverNameEdited()
{
    if (FFilling || !DatabaseLoaded || DbDriverCount == 0)
        return;
    QString Name = FDriverNameEdit->text();
    // A driver without a name cannot be found again: the old one stays.
    if (Name.trimmed().isEmpty()) {
        FDriverNameEdit->setText(Drivers().Name.GetValue(DbCurrentDriver));
        return;
    }
    ConvertCase(Name);
    if (Name == Drivers().Name.GetValue(DbCurrentDriver))
        return;
    Drivers().Name.SetValue(DbCurrentDriver, Name);
    CountChange();
    if (QListWidgetItem* Item = FDriverListBox->item(int(DbCurrentDriver) - 1))
        Item->setText(DatabaseDriverLine(DbCurrentDriver));
}

void TDatabaseForm::DriverFieldEdited()
{
    if (FFilling || !DatabaseLoaded || DbDriverCount == 0)
        return;
    const int d = DbCurrentDriver;
    QString Club = FClubEdit->text();
    ConvertCase(Club);
    Drivers().Club.SetValue(d, Club);
    Drivers().ID1.SetValue(d, FID1Edit->text().toInt());
    Drivers().ID3.SetValue(d, FID3Edit->text().toInt());
    Drivers().Phone1.SetValue(d, FPhone1Edit->text());
    // Addresses keep the case typed.
    Drivers().EmailAddress.SetValue(d, FEmailEdit->text());
    CountChange();
}

void TDatabaseForm::CountChange()
{
    SetFormAsChanged(this);
    DatabaseChanged = true;
}

void TDatabaseForm::NewButtonClick()
{
    NewDatabaseCommand();
}

void TDatabaseForm::SelectDatabase(int Number)
{
    LivePreferences->SelectedDataBase = uint16_t(Number);
    InitialiseDatabase();
    LoadDatabase(false, false);
    RefreshDisplay();
    SavePreferences();
}

void TDatabaseForm::AddDriverClick()
{
    if (!DatabaseLoaded)
        return;
    if (DbCurrentDriver == 0)
        DbCurrentDriver = 1;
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
    LoadSubDisplay();
    SetupDriverPanel();
}

void TDatabaseForm::DeleteDriverClick()
{
    if (DatabaseLoaded)
        DeleteDriverCommand();
}

void TDatabaseForm::DeleteSubClick()
{
    const int Row = FSubRecordsGrid->currentRow();
    if (!DatabaseLoaded || Row < 0 || WhatSubRecord(Row + 1) <= 0)
        return;
    DbDeleteSubRecord(Row + 1);
    CountChange();
    LoadSubDisplay();
    SetupDriverPanel();
}

void TDatabaseForm::OkButtonClick()
{
    FClosingByButton = true;
    SetModalResult(mrOk);
    close();
}

void TDatabaseForm::CancelButtonClick()
{
    if ((DatabaseChanged || DatabaseSettingsChanged)
        && !PopupAskYesNo(QStringLiteral("Discard changes"), QStringLiteral("Discard changes to Database?")))
        return;
    FClosingByButton = true;
    SetModalResult(mrCancel);
    close();
}

void TDatabaseForm::closeEvent(QCloseEvent* Event)
{
    if (!FClosingByButton && InModalLoop()) {
        // The window's own close box counts as Cancel.
        Event->ignore();
        CancelButtonClick();
        return;
    }
    TtvFormScreen::closeEvent(Event);
}
