/*
 * Builds the import window, ties its controls to the stored settings, and runs the import itself
 * behind a progress box. The two command functions at the end own the FTP component and lend it to
 * the window by pointer for the length of the command. Inside the window the radio buttons pick
 * between two remembered file names, and the chosen one goes into the global ImportFileName before
 * RunOnlineImport starts. A re-import takes the same RunOnlineImport path, but finds its file name
 * in the record of the last import. The lent pointer has to be cleared before the command's FTP
 * component goes out of scope.
 */
#include "setup/OnlineEntriesForm.h"

#include "kit/tvCheckBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvFTP.h"
#include "kit/tvGroupBox.h"
#include "kit/tvLog.h"
#include "kit/tvRadioButton.h"
#include "kit/tvTextFile.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "setup/EntryFees.h"
#include "setup/MeetingsScreen.h"
#include "setup/OnlineEntriesMeetingForm.h"
#include "setup/OnlineEntriesServer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, which is why the command functions
// test this variable, and not their local pointer, once the window may have closed.
QPointer<TOnlineEntriesForm> OnlineEntriesForm;

namespace {
constexpr int OnlineEntriesFormMargin = 10;
constexpr int OnlineEntriesProgressWidth = 420;
constexpr int OnlineEntriesProgressListHeight = 250;
constexpr int ProgressClientHeight = 300;
const QString NoMeetingToImportText =
    QStringLiteral("No meeting has been setup - cannot import.\r\nUse \"New\" or \"Load\" to setup a meeting");

}  // namespace

TOnlineEntriesForm::TOnlineEntriesForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("OnlineEntriesForm"));
    setWindowTitle(QStringLiteral("Online Entries System Import"));
    BuildControls();
}

// Only creates, names and wires the controls. Starting states and bindings to the settings come in
// FormCreate, which uses these pointers and so needs this to have run first.
void TOnlineEntriesForm::BuildControls()
{
    auto* Central = new QWidget(this);
    setCentralWidget(Central);
    auto* Outer = new QVBoxLayout(Central);
    auto* Frame = Named(new TtvGroupBox(Central), "tvGroupBox1");
    Frame->setTitle(QStringLiteral("Importing driver data from the Tarvex Online Entries System"));
    // The settings scroll on a small screen; Import and Close stay below them.
    Outer->addWidget(ScrollingPage(Frame), 1);
    auto* FrameLayout = new QVBoxLayout(Frame);

    auto* Location = Named(new TtvGroupBox(Frame), "GroupBox1");
    Location->setTitle(QStringLiteral("Import Data location"));
    auto* LocationLayout = new QGridLayout(Location);
    FTPRadioButton = Named(new TtvRadioButton(QStringLiteral("Connect to the Club server and download an Online Entries file"), Location),
                           "FTPRadioButton");
    SelectMeetingButton = Named(new QPushButton(QStringLiteral("Select Meeting"), Location), "SelectMeetingButton");
    SelectedMeetingLabel = Named(new QLabel(QStringLiteral("N/A"), Location), "SelectedMeetingLabel");
    DiskRadioButton = Named(
        new TtvRadioButton(QStringLiteral("Import from a previously downloaded Online Entries file, located:-"), Location),
        "DiskRadioButton");
    SelectFileButton = Named(new QPushButton(QStringLiteral("Select File"), Location), "SelectFileButton");
    SelectedFileLabel = Named(new QLabel(QStringLiteral("N/A"), Location), "SelectedFileLabel");
    RestrictMeetingsEdit = Named(new TtvEdit(Location), "RestrictMeetingsEdit");
    ServerEdit = Named(new TtvEdit(Location), "tvEdit1");
    UsernameEdit = Named(new TtvEdit(Location), "tvEdit2");
    PasswordEdit = Named(new TtvEdit(Location), "tvEdit3");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    // The next free grid row, shared with AddEdit through its reference capture. The rows come out
    // as 0 for the server choice, 1 for Select Meeting, 2 to 5 for the edits, 6 for the disk
    // choice and 7 for Select File.
    int Line = 0;
    LocationLayout->addWidget(FTPRadioButton, Line++, 0, 1, 3);
    LocationLayout->addWidget(SelectMeetingButton, Line, 0);
    LocationLayout->addWidget(SelectedMeetingLabel, Line++, 1, 1, 2);
    // Caption in column 1, edit in column 2, then on to the next row; the order of the calls below
    // is therefore the order on screen.
    const auto AddEdit = [&](const char* Name, const QString& Caption, TtvEdit* Edit) {
        LocationLayout->addWidget(Named(new QLabel(Caption, Location), Name), Line, 1);
        LocationLayout->addWidget(Edit, Line++, 2);
    };
    AddEdit("Label2", QStringLiteral("Show only meetings starting with:"), RestrictMeetingsEdit);
    AddEdit("tvLabel4", QStringLiteral("Club Server Address"), ServerEdit);
    AddEdit("tvLabel5", QStringLiteral("Club FTP Username"), UsernameEdit);
    AddEdit("tvLabel6", QStringLiteral("Club FTP Password"), PasswordEdit);
    LocationLayout->addWidget(DiskRadioButton, Line++, 0, 1, 3);
    LocationLayout->addWidget(SelectFileButton, Line, 0);
    LocationLayout->addWidget(SelectedFileLabel, Line++, 1, 1, 2);
    // Spare width goes to column 2, so the edits grow with the window while the buttons and
    // captions keep their size.
    LocationLayout->setColumnStretch(2, 1);
    FrameLayout->addWidget(Location);

    auto* Classes = Named(new TtvGroupBox(Frame), "GroupBox2");
    Classes->setTitle(QStringLiteral("New class names"));
    auto* ClassesLayout = new QVBoxLayout(Classes);
    ClassesLayout->addWidget(Named(WrappedLabel(QStringLiteral("If class names are found in the Online Entries that are found "
                                                               "neither in the current meeting nor in the Tarvex Database:"),
                                                Classes),
                                   "Label1"));
    JustUseThemRadioButton = Named(
        new TtvRadioButton(QStringLiteral("Just use them as is to setup the meeting (races times, etc will not be setup)"), Classes),
        "JustUseThemRadioButton");
    IssuePromptRadioButton =
        Named(new TtvRadioButton(QStringLiteral("Issue a prompt to select which class names to use"), Classes), "IssuePromptRadioButton");
    ClassesLayout->addWidget(JustUseThemRadioButton);
    ClassesLayout->addWidget(IssuePromptRadioButton);
    FrameLayout->addWidget(Classes);

    auto* Duplicates = Named(new TtvGroupBox(Frame), "GroupBox3");
    Duplicates->setTitle(QStringLiteral("Duplicate Drivers"));
    auto* DuplicatesLayout = new QVBoxLayout(Duplicates);
    OverwriteDriversCheckBox = Named(
        new TtvCheckBox(QStringLiteral("If driver/class records already in entries, overwrite driver entry (without prompt) - if this "
                                       "is unchecked, driver records will not be overwritten and duplicates can occur."),
                        Duplicates),
        "OverwriteDriversCheckBox");
    DuplicatesLayout->addWidget(OverwriteDriversCheckBox);
    FrameLayout->addWidget(Duplicates);

    auto* Database = Named(new TtvGroupBox(Frame), "tvGroupBox3");
    Database->setTitle(QStringLiteral("Drivers' Database Data"));
    auto* DatabaseLayout = new QGridLayout(Database);
    const auto Box = [&](const char* Name, const QString& Caption) { return Named(new TtvCheckBox(Caption, Database), Name); };
    InsertPhoneticNameCheckBox = Box("InsertPhoneticNameCheckBox", QStringLiteral("Phonetic name"));
    // The two ID boxes have no caption yet, because their wording comes from the preferences;
    // FormCreate fills it in.
    InsertID1CheckBox = Box("InsertID1CheckBox", QString());
    InsertID2CheckBox = Box("InsertID2CheckBox", QString());
    InsertUserField1CheckBox = Box("InsertUserField1CheckBox", QStringLiteral("User Field 1"));
    InsertOtherClassCheckBox = Box("InsertOtherClassCheckBox", QStringLiteral("Other Class"));
    OverrideID3CheckBox = Box("OverrideID3CheckBox", QStringLiteral("Override user entered ID3 value from Database"));
    OverrideSkillCheckBox = Box("OverrideSkillCheckBox", QStringLiteral("Override user entered Skill value from Database"));
    OverrideClubCheckBox = Box("OverrideClubCheckBox", QStringLiteral("Override user entered Club value from Database"));
    OverrideSendHTMLviaEmailCheckBox =
        Box("OverrideSendHTMLviaEmailCheckBox", QStringLiteral("Override user entered Send HTML via Email from Database"));
    UseDatabaseDetailsIfBlankCheckBox =
        Box("UseDatabaseDetailsIfBlankCheckBox", QStringLiteral("If imported Driver Details blank use Database value"));
    NotInDatabaseCheckBox = Box("NotInDatabaseCheckBox", QStringLiteral("Warn if a driver is not found in the Database"));
    UpdateDatabaseOnlyCheckBox = Box("UpdateDatabaseOnlyCheckBox", QStringLiteral("Update (or create) the driver's Database record"));
    Line = 0;
    DatabaseLayout->addWidget(
        Named(WrappedLabel(QStringLiteral("When importing, if a driver is found in the database, insert the following data:"), Database),
              "tvLabel1"),
        Line++, 0, 1, 2);
    const QList<TtvCheckBox*> Inserted{InsertPhoneticNameCheckBox, InsertID1CheckBox, InsertID2CheckBox,
                                       InsertUserField1CheckBox, InsertOtherClassCheckBox};
    // Two boxes to a row. Line is 1 here, after the heading label, so the five boxes land in rows
    // 1, 1, 2, 2 and 3.
    for (int i = 0; i < Inserted.size(); ++i)
        DatabaseLayout->addWidget(Inserted[i], Line + i / 2, i % 2);
    // Rounds up, so that an odd last box still takes a whole row: (5 + 1) / 2 = 3 moves Line from
    // 1 to 4, the first row of the full-width boxes.
    Line += int(Inserted.size() + 1) / 2;
    for (TtvCheckBox* Override : {OverrideID3CheckBox, OverrideSkillCheckBox, OverrideClubCheckBox, OverrideSendHTMLviaEmailCheckBox,
                                  UseDatabaseDetailsIfBlankCheckBox, NotInDatabaseCheckBox})
        DatabaseLayout->addWidget(Override, Line++, 0, 1, 2);
    DatabaseLayout->addWidget(Named(WrappedLabel(QStringLiteral("When importing, and there are \"Database only\" fields, e.g. email "
                                                                "address, phone no.:"),
                                                 Database),
                                    "tvLabel2"),
                              Line++, 0, 1, 2);
    DatabaseLayout->addWidget(UpdateDatabaseOnlyCheckBox, Line++, 0, 1, 2);
    DatabaseLayout->addWidget(Named(WrappedLabel(QStringLiteral("NOTE: refer also to: \"When updating, allow blank/zero driver data "
                                                                "to overwrite Database data\" on the Database screen."),
                                                 Database),
                                    "tvLabel3"),
                              Line++, 0, 1, 2);
    FrameLayout->addWidget(Database);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    ImportButton = Named(new QPushButton(QStringLiteral("Import"), Central), "ImportButton");
    CloselButton = Named(new QPushButton(QStringLiteral("Close"), Central), "CloselButton");
    Buttons->addWidget(ImportButton);
    Buttons->addWidget(CloselButton);
    Outer->addLayout(Buttons);
    // The frame sits in a scrolling page, so the window is sized from the frame's own hint: at
    // least 640 wide, plus 40 by 60 for what surrounds it. A hint of 500 by 700 gives 680 by 760.
    resize(Frame->sizeHint().expandedTo(QSize(640, 0)) + QSize(40, 60));

    // The clicked signal comes from the user and not from setChecked, so code that sets a radio
    // button must call FTPRadioButtonClick itself, as FormCreate does. Both source buttons share
    // the one handler.
    connect(FTPRadioButton, &QRadioButton::clicked, this, &TOnlineEntriesForm::FTPRadioButtonClick);
    connect(DiskRadioButton, &QRadioButton::clicked, this, &TOnlineEntriesForm::FTPRadioButtonClick);
    connect(SelectMeetingButton, &QPushButton::clicked, this, &TOnlineEntriesForm::SelectMeetingButtonClick);
    // The lambda is needed because clicked passes a bool while the handler takes a file name;
    // calling it without an argument gives the empty name that opens the file dialog.
    connect(SelectFileButton, &QPushButton::clicked, this, [this] { SelectFileButtonClick(); });
    connect(ImportButton, &QPushButton::clicked, this, &TOnlineEntriesForm::ImportButtonClick);
    connect(CloselButton, &QPushButton::clicked, this, &TOnlineEntriesForm::CloselButtonClick);
}

void TOnlineEntriesForm::FormCreate()
{
    LogEnter(QStringLiteral("OnlineEntriesForm.tvFormScreenCreate"));
    // The source, the new class choice and the overwrite choice are not bound to any setting, so
    // each new window starts again from these values.
    FTPRadioButton->setChecked(true);
    JustUseThemRadioButton->setChecked(true);
    OverwriteDriversCheckBox->setChecked(true);
    ImportButton->setEnabled(false);
    // Brings the two select buttons in line with the radio button set above. No file is chosen
    // yet, so the Import button stays disabled.
    FTPRadioButtonClick();
    TPreferences& P = *LivePreferences;
    // Account texts and the code prefix are taken as typed, whatever the case conversion says.
    for (TtvEdit* Edit : {RestrictMeetingsEdit, ServerEdit, UsernameEdit, PasswordEdit})
        Edit->SetDoNotUseCaseConversion(true);
    RestrictMeetingsEdit->Setup(TtvBinding(P.OnlineMeetingNames), TV_LONG_STRING);
    ServerEdit->Setup(TtvBinding(LocalFTPServer), TV_LONG_STRING);
    UsernameEdit->Setup(TtvBinding(LocalFTPUsername), TV_LONG_STRING);
    // Kept in the per-user credential store when the settings are saved, never in the set's file.
    PasswordEdit->Setup(TtvBinding(LocalFTPPassword), TV_LONG_STRING);
    // Pairs each box with the preference it edits. A box added to BuildControls needs a row here
    // too, otherwise it shows on screen without being tied to a setting.
    const QList<QPair<TtvCheckBox*, bool*>> Bound{
        {InsertPhoneticNameCheckBox, &P.ImportingInsertPhonetic},
        {InsertID1CheckBox, &P.ImportingInsertID1},
        {InsertID2CheckBox, &P.ImportingInsertID2},
        {InsertUserField1CheckBox, &P.ImportingInsertUserField1},
        {InsertOtherClassCheckBox, &P.ImportingInsertOtherClass},
        {OverrideID3CheckBox, &P.ImportingOverrideID3},
        {OverrideSkillCheckBox, &P.ImportingOverrideSkill},
        {OverrideClubCheckBox, &P.ImportingOverrideClub},
        {OverrideSendHTMLviaEmailCheckBox, &P.ImportingOverrideSendEmail},
        {UseDatabaseDetailsIfBlankCheckBox, &P.ImportingUseDatabaseDetails},
        {NotInDatabaseCheckBox, &P.ImportingWarnNotInDatabase},
        {UpdateDatabaseOnlyCheckBox, &P.DatabaseUpdateOnlineDBOnly},
    };
    for (const auto& [CheckBox, Field] : Bound)
        CheckBox->Setup(TtvBinding(*Field), TV_CHECKBOX_BOOLEAN);
    // The captions follow the user's own names for the two IDs: a description of "Licence" shows
    // as "Licence (ID1)".
    InsertID1CheckBox->setText(P.DescriptionID1 + QStringLiteral(" (ID1)"));
    InsertID2CheckBox->setText(P.DescriptionID2 + QStringLiteral(" (ID2)"));
}

// Settings are written on closing, and only if something in the window changed.
// ReImportFromOnlineEntries also ends with close(), so the same rule holds there. As the window is
// freed afterwards, callers must go through the global QPointer.
void TOnlineEntriesForm::FormClose(TCloseAction& Action)
{
    Action = caFree;
    if (GetFormHasChanged())
        SavePreferences();
}

// Reads the controls as they are at the moment of the call. For a re-import, where nobody has
// touched the window, that means FormCreate's values: no prompt for new classes, and existing
// drivers overwritten.
TOnlineImportChoices TOnlineEntriesForm::Choices() const
{
    TOnlineImportChoices Result;
    Result.IssuePrompt = IssuePromptRadioButton->isChecked();
    Result.OverwriteDrivers = OverwriteDriversCheckBox->isChecked();
    return Result;
}

// Looks at the state of the buttons and not at which one was clicked, so it serves both of them
// and the call from FormCreate. Only the select button of the chosen source is usable; the account
// edits are left alone.
void TOnlineEntriesForm::FTPRadioButtonClick()
{
    LogEnter(QStringLiteral("OnlineEntriesForm.FTPRadioButtonClick"));
    SelectFileButton->setEnabled(DiskRadioButton->isChecked());
    SelectMeetingButton->setEnabled(FTPRadioButton->isChecked());
    EnableImport();
}

// The two sources keep separate names, so switching from server to disk and back brings the
// earlier meeting's file up again without a new selection. The result is empty until the current
// source has had a choice.
QString TOnlineEntriesForm::SourceFile() const { return FTPRadioButton->isChecked() ? FMeetingFile : FDiskFile; }

// Has to run after every change to the radio buttons or to either file name; the three handlers
// that make such changes end with it.
void TOnlineEntriesForm::EnableImport()
{
    // A download goes only to the chosen meeting's own file, never over a file chosen on disk.
    ImportButton->setEnabled(!SourceFile().isEmpty());
}

void TOnlineEntriesForm::SelectMeetingButtonClick()
{
    LogEnter(QStringLiteral("OnlineEntriesForm.SelectMeetingButtonClick"));
    CloseActiveControl(false);
    // The pointer is set only while a command is running; without it there is no connection to
    // fetch the meeting list with.
    if (ImportFTP == nullptr)
        return;
    SelectedOnlineMeeting = SelectOnlineEntriesMeeting(*ImportFTP, LivePreferences->OnlineMeetingNames);
    // Meetings count from 1, and -1 means cancelled, list not fetched or a code unusable as a file
    // name. In those cases the label and FMeetingFile keep the earlier choice.
    if (SelectedOnlineMeeting > 0) {
        const QString Code = OnlineMeetings.MeetingName.GetValue(SelectedOnlineMeeting);
        SelectedMeetingLabel->setText(Code);
        FMeetingFile = OnlineEntriesLocalFile(Code);
        ImportFileName = FMeetingFile;
    }
    // Done whether or not a meeting was chosen. The connection served only the list;
    // RunOnlineImport makes its own when it downloads the entries.
    ImportFTP->Disconnect();
    EnableImport();
}

void TOnlineEntriesForm::SelectFileButtonClick(const QString& ChosenFile)
{
    LogEnter(QStringLiteral("OnlineEntriesForm.SelectFileButtonClick"));
    const QString File = ChosenFile.isEmpty() ? QFileDialog::getOpenFileName(this) : ChosenFile;
    // A cancelled dialog gives an empty name, and the file chosen before stays in force.
    if (File.isEmpty())
        return;
    SelectedFileLabel->setText(File);
    FDiskFile = File;
    ImportFileName = File;
    LogText(QStringLiteral("OnlineEntriesForm.SelectFileButtonClick"), File);
    EnableImport();
}

void TOnlineEntriesForm::ImportButtonClick()
{
    LogEnter(QStringLiteral("OnlineEntriesForm.ImportButtonClick"));
    CloseActiveControl(false);
    if (ImportFTP == nullptr || SourceFile().isEmpty())
        return;
    // Set again here because the last selection may belong to the other source. Choose a meeting,
    // then a disk file, then click the server button: ImportFileName still holds the disk file,
    // while SourceFile gives the meeting's. RunOnlineImport reads the global for a normal import,
    // so this must come first.
    ImportFileName = SourceFile();
    RunOnlineImport(FTPRadioButton->isChecked(), false, *ImportFTP, Choices());
}

void TOnlineEntriesForm::CloselButtonClick()
{
    LogEnter(QStringLiteral("OnlineEntriesForm.CancelButtonClick"));
    SetModalResult(mrCancel);
}

namespace {

// The progress box: a list of lines; OK ends it once the work is done.
class TImportProgressBox {
public:
    // Shows the box at once and returns, so the import can run while it is on screen. The
    // destructor takes it down again, which lets RunOnlineImport leave early at any point without
    // closing the box itself.
    explicit TImportProgressBox(const QString& Heading)
    {
        FBox = new TCustomDialogForm;
        FBox->setObjectName(QStringLiteral("ImportProgressForm"));
        FBox->setWindowTitle(QStringLiteral("Importing Driver Entries"));
        FBox->SetIcon(IconInformation);
        FBox->SetClientWidth(OnlineEntriesProgressWidth);
        FBox->SetText(Heading);
        // Taken after the heading text is set, so the list starts below it.
        FBox->SetTopOfUserArea();
        FList = new QListWidget(FBox);
        FList->setObjectName(QStringLiteral("ImportProgressList"));
        FList->setGeometry(OnlineEntriesFormMargin, FBox->TopOfUserArea, FBox->ClientWidth() - 2 * OnlineEntriesFormMargin, OnlineEntriesProgressListHeight);
        // Moves the free area past the list before the buttons are placed. With a start of 80 the
        // list fills 80 to 330 and the buttons begin from 340.
        FBox->TopOfUserArea = uint16_t(FBox->TopOfUserArea + OnlineEntriesProgressListHeight + OnlineEntriesFormMargin);
        FBox->SetClientHeight(ProgressClientHeight);
        FBox->OKButton->show();
        FBox->PositionButtonsAndSize();
        FBox->CancelButton->hide();
        // The hidden Cancel button's place goes to OK. Its position is right only after
        // PositionButtonsAndSize, so these lines must follow that call.
        FBox->OKButton->move(FBox->CancelButton->pos());
        FBox->ShowAndLockRest();
    }
    ~TImportProgressBox()
    {
        // The box has no other owner here, so it is deleted here; the QPointer guards against it
        // being gone already. The list is a child of the box and goes with it, so testing FBox
        // covers FList as well.
        if (FBox) {
            FBox->CloseLock();
            delete FBox;
        }
    }
    TImportProgressBox(const TImportProgressBox&) = delete;
    TImportProgressBox& operator=(const TImportProgressBox&) = delete;

    void Add(const QString& Line)
    {
        if (!FBox)
            return;
        FList->addItem(Line);
        FList->scrollToBottom();
        // repaint draws immediately. The import keeps this thread busy, so an ordinary update
        // would wait for the event loop and the lines would appear late.
        FList->repaint();
    }
    void WaitForOk()
    {
        if (!FBox)
            return;
        FBox->repaint();
        FBox->raise();
        FBox->ShowLockAndWait(true);
    }

private:
    QPointer<TCustomDialogForm> FBox;
    QListWidget* FList = nullptr;
};

}  // namespace

// For a normal import the caller must have set ImportFileName. For a re-import that name and
// Download are both worked out here, and the Download argument passed in is replaced.
void RunOnlineImport(bool Download, bool ReImport, TtvFTP& FTP, const TOnlineImportChoices& Choices)
{
    LogEnter(QStringLiteral("RunOnlineImport"));
    if (ReImport) {
        const QString LastImport = LastImportDataFile();
        LoggingCopyToLogFile(LastImport);
        if (!QFileInfo::exists(LastImport)) {
            PopupError(QStringLiteral("Cannot find last import information, has an import been done?"));
            return;
        }
        try {
            TTextFile File;
            File.OpenRead(LastImport, TFileKind::Import);
            // The first line of the record is the path of the data file imported last. A read
            // error clears the name, so it ends in the same message as a blank line.
            ImportFileName = File.ReadLine();
        } catch (const EInOutError&) {
            ImportFileName.clear();
        }
        if (ImportFileName.trimmed().isEmpty()) {
            PopupError(QStringLiteral("Last imported data file not set - has an \"Import\" command been done?"));
            return;
        }
        // A file imported from disk is read again as it is; only a server download is renewed.
        Download = IsDownloadedEntriesFile(ImportFileName);
    }
    // Created only after the re-import checks, so a missing record shows its message without a
    // progress box behind it.
    TImportProgressBox Box((ReImport ? QStringLiteral("Re-importing entries from: ") : QStringLiteral("Importing entries from: ")) +
                           MeetingCodeFromFileName(ImportFileName));
    // Holds Box by reference, so it may be used only during this call and must not be stored by
    // the functions that receive it.
    const auto Progress = [&Box](const QString& Line) { Box.Add(Line); };
    if (Download) {
        Box.Add(QStringLiteral("Connecting to Tarvex FTP server..."));
        LogText(QStringLiteral("ImportButtonClick"), QStringLiteral("connecting"));
        if (!FTP.Connect(QLatin1Char('E'), 0)) {
            PopupError(QStringLiteral("Unable to connect to the Tarvex FTP server"));
            return;
        }
        Box.Add(QStringLiteral("Connected."));
        const bool Downloaded = DownloadFTPFile(FTP, ImportFileName, Progress);
        // Disconnects before looking at the result, so the connection ends after a failed download
        // too. A failure then returns before ImportEntries, leaving the entries as they were.
        FTP.Disconnect();
        if (!Downloaded)
            return;
    }
    ImportEntries(ReImport, Choices, Progress);
    // Comes after ImportEntries so that the calculation takes in the entries just imported.
    AutoCalculateAll();
    if (SetupMeetingsForm)
        SetupMeetingsForm->SetFormAsChanged();
    Box.Add(QStringLiteral("Finished - click Ok to close."));
    // Keeps the box, and with it the list of progress lines, on screen until the user has read it;
    // returning straight away would destroy it.
    Box.WaitForOk();
}

namespace {

// The import window with the command's FTP component, while a meeting is loaded; null otherwise.
TOnlineEntriesForm* OpenImportWindow(TtvFTP& FTP)
{
    if (!MeetingDataLoaded) {
        PopupError(NoMeetingToImportText);
        return nullptr;
    }
    TOnlineEntriesForm* Form = CreateForm(OnlineEntriesForm, true, false, false);
    // Points at the caller's local component, so the caller must reset it before returning.
    Form->ImportFTP = &FTP;
    return Form;
}

}  // namespace

void ImportFromOnlineEntries()
{
    LogEnter(QStringLiteral("ImportFromOnlineEntries"));
    TtvFTP FTP;
    if (TOnlineEntriesForm* Form = OpenImportWindow(FTP))
        Form->ShowModal();
    // ShowModal may have ended with the window freed, so Form is not used again. If the window
    // still exists, its pointer must not outlive FTP, which is destroyed at the end of this
    // function.
    if (OnlineEntriesForm)
        OnlineEntriesForm->ImportFTP = nullptr;
}

void ReImportFromOnlineEntries()
{
    LogEnter(QStringLiteral("ReImportFromOnlineEntries"));
    TtvFTP FTP;
    TOnlineEntriesForm* Form = OpenImportWindow(FTP);
    if (Form == nullptr)
        return;
    // The window is used here without ShowModal, for its choices alone. The first true is only a
    // starting value, as a re-import decides on the download from the recorded file name.
    RunOnlineImport(true, true, FTP, Form->Choices());
    // Tested again because the import shows dialogs, during which the window could have been
    // closed. The FTP pointer is cleared before close() so that nothing run on closing can use it.
    if (OnlineEntriesForm) {
        OnlineEntriesForm->ImportFTP = nullptr;
        OnlineEntriesForm->close();
    }
}
