#pragma once
// The import window ("Online Entries System Import"): where the entries come from (a meeting on
// the club's server, or a file downloaded before), the server's account, what to do with
// unknown classes and drivers already entered, and what the driver database adds. The Import
// and Reimport commands of the meeting setup screen open it; RunOnlineImport does the work with
// a progress box.

#include "kit/tvFormScreen.h"
#include "setup/OnlineEntries.h"

#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;
class TtvCheckBox;
class TtvEdit;
class TtvFTP;
class TtvRadioButton;

class TOnlineEntriesForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TOnlineEntriesForm(QWidget* Parent = nullptr);

    TtvRadioButton* FTPRadioButton = nullptr;
    TtvRadioButton* DiskRadioButton = nullptr;
    QPushButton* SelectMeetingButton = nullptr;
    QLabel* SelectedMeetingLabel = nullptr;
    QPushButton* SelectFileButton = nullptr;
    TtvEdit* ServerEdit = nullptr;
    TtvEdit* PasswordEdit = nullptr;
    TtvRadioButton* JustUseThemRadioButton = nullptr;
    TtvRadioButton* IssuePromptRadioButton = nullptr;
    TtvCheckBox* OverwriteDriversCheckBox = nullptr;
    TtvCheckBox* InsertID1CheckBox = nullptr;
    TtvCheckBox* InsertID2CheckBox = nullptr;
    TtvCheckBox* OverrideSkillCheckBox = nullptr;
    TtvCheckBox* NotInDatabaseCheckBox = nullptr;
    QPushButton* ImportButton = nullptr;

    // The choices that are not kept in the settings.
    TOnlineImportChoices Choices() const;

    void FTPRadioButtonClick();
    void SelectMeetingButtonClick();
    // The file dialog's answer is given by the caller (the dialog shows only without one).
    void SelectFileButtonClick(const QString& ChosenFile = QString());
    void ImportButtonClick();
    void CloselButtonClick();

    // The FTP component of the running command.
    TtvFTP* ImportFTP = nullptr;

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;

private:
    void BuildControls();
    // The file the chosen source imports: the chosen meeting's download, or the disk file.
    QString SourceFile() const;
    void EnableImport();

    QString FMeetingFile;  // where the chosen meeting's entries are downloaded to
    QString FDiskFile;

    QLabel* SelectedFileLabel = nullptr;
    TtvEdit* RestrictMeetingsEdit = nullptr;
    TtvEdit* UsernameEdit = nullptr;
    TtvCheckBox* InsertPhoneticNameCheckBox = nullptr;
    TtvCheckBox* InsertUserField1CheckBox = nullptr;
    TtvCheckBox* InsertOtherClassCheckBox = nullptr;
    TtvCheckBox* OverrideID3CheckBox = nullptr;
    TtvCheckBox* OverrideClubCheckBox = nullptr;
    TtvCheckBox* OverrideSendHTMLviaEmailCheckBox = nullptr;
    TtvCheckBox* UseDatabaseDetailsIfBlankCheckBox = nullptr;
    TtvCheckBox* UpdateDatabaseOnlyCheckBox = nullptr;
    QPushButton* CloselButton = nullptr;
};

extern QPointer<TOnlineEntriesForm> OnlineEntriesForm;

// The Import command: the window, modal, while a meeting is loaded.
void ImportFromOnlineEntries();
// The Reimport command: the records added since the last import, with the window's defaults.
void ReImportFromOnlineEntries();
// The progress box, the download (Download), ImportEntries and the fees again.
void RunOnlineImport(bool Download, bool ReImport, TtvFTP& FTP, const TOnlineImportChoices& Choices);
