#pragma once
// The "Exporting Results" page: the local-network folder the meeting's HTML pages go to and which
// outputs go there, the web server the web files are uploaded to (with a connection test), the
// results e-mail to drivers (with a test e-mail whose status lines the page lists) and the race
// monitor feed. Nothing on it can be changed while a race or practice runs on the current set.

#include "preferences/PreferencePage.h"

#include <QPointer>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class TMyidMessage;

// The page entry of the Exporting Results page.
TPrefPageSpec ExportingResultsPage();

// The folder the local-network pages go to when none is set: the version data area and the last
// part of the installation's HTML output folder name.
QString DefaultHTMLviaLANDirectory();

inline const QString TestEmailSubject = QStringLiteral("Your race results from Tarvex - TEST");
inline const QString TestEmailBody = QStringLiteral("Test Body");
// The test e-mail of Settings, dated now: from and to the reply-to address.
TMyidMessage BuildTestEmailMessage(const TPreferences& Settings);

// Whether the settings of this page are locked: the current set is edited while a race or a
// practice runs.
bool ExportSettingsLocked(bool EditingCurrent, uint8_t RunningState);
inline const QString ExportSettingsLockedText =
    QStringLiteral("These settings cannot be changed at present - please close any practice session or race.");

class TPreferencesHTMLviaLANForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    QPushButton* HTMLviaLANDirChangeButton = nullptr;
    QPushButton* TestConnectionButton = nullptr;
    QPushButton* TestEmailsButton = nullptr;
    QListWidget* TestEmailMessagesListBox = nullptr;
    QLabel* InUseLabel = nullptr;

    bool Locked() const { return FLocked; }

    void HTMLviaLANCheckBoxClick();
    void UseHTMLviaEmailCheckBoxClick();
    void HTMLviaLANDirChangeButtonClick();
    void TestConnectionButtonClick();
    void TestEmailsButtonClick();

protected:
    void PageCreated() override;

private:
    QWidget* Control(const QString& Name) const;
    // Writes back the edit or list the operator is in, so that the record holds what is shown.
    void StoreActiveControl();
    void RebindFolderEdit();
    void PlaceBeside(QWidget* Anchor, QWidget* Widget);

    bool FLocked = false;
};

// Adds a status line to the e-mail test list of the Exporting Results page of the editing
// window; nothing when that page is not shown there.
void AddTestEmailMessage(const QString& Text);
