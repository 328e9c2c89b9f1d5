/*
 * Builds the preferences page for sending results out by network folder, web upload and e-mail,
 * and runs its buttons. ExportingResultsPage gives the table of controls and creates the form;
 * PageCreated then adds the units, buttons, test list and lock notice and settles what is enabled.
 * Enabling runs as a chain: the LAN checkbox governs the e-mail checkbox, which governs the SMTP
 * fields, and FLocked overrides them all. The handlers work on the record Prefs() returns, so both
 * test buttons first store the control being edited, and the folder edit is bound again after code
 * changes the folder.
 */
#include "preferences/PageExporting.h"
#include "kit/tvColours.h"

#include "kit/tvClock.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvLog.h"
#include "kit/tvPanel.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "preferences/PagesViewDisplay.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "output/HTMLviaEmail.h"
#include "output/MyLapsUpload.h"
#include "output/SendEmail.h"
#include "output/WebUploadCheckDialog.h"
#include "preferences/PagesRunning.h"
#include "preferences/PreferencesWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const QString PageExportingLogName = QStringLiteral("TPreferencesHTMLviaLANForm");

constexpr uint8_t ExportingResultsPageId = 232;
constexpr int TestListHeight = 120;

// These names must match the names of the controls made from the table in ExportingResultsPage:
// the form finds its checkboxes and edits by them at run time, so a mismatch shows up as a control
// that is not found, not as a compile error.
const QString UseLANName = QStringLiteral("HTMLviaLANUse");
const QString FolderName = QStringLiteral("HTMLviaLANDirectory");
const QString UseEmailName = QStringLiteral("HTMLviaEmailSendEmails");
const QString OutputsGroupName = QStringLiteral("OutputsGroupLabel");

// The controls "Use HTML via LAN" enables, and the ones "Use HTML via Email" enables.
const QStringList LANControls{FolderName, QStringLiteral("HTMLviaLANRaceResend"), QStringLiteral("HTMLviaLANRaceRefresh"),
                              QStringLiteral("HTMLviaLANIncludeBackslash")};
const QStringList SMTPControls{QStringLiteral("HTMLviaEmailSMTPAddress"), QStringLiteral("HTMLviaEmailSMTPReplyTo"),
                               QStringLiteral("HTMLviaEmailSMTPAuthenticate"), QStringLiteral("HTMLviaEmailSMTPPassword")};
// PageCreated switches these edits to password echo, which hides the characters on screen but
// leaves the text held by the edit as it is.
const QStringList PasswordEdits{QStringLiteral("HTMLCreateWebFilesPassword"), QStringLiteral("HTMLviaEmailSMTPPassword")};

// Ask carries K because A is already taken by Always; the three letters must stay distinct for a
// choice to be told from the others.
QList<TPrefListItem> AlwaysAskNever()
{
    return {{QStringLiteral("Always"), QLatin1Char('A'), {}},
            {QStringLiteral("Ask"), QLatin1Char('K'), {}},
            {QStringLiteral("Never"), QLatin1Char('N'), {}}};
}

// The choice for outputs that offer no question first, such as the current running race. It uses
// the same letters as AlwaysAskNever, so A and N mean the same in both kinds of list.
QList<TPrefListItem> AlwaysNever()
{
    return {{QStringLiteral("Always"), QLatin1Char('A'), {}}, {QStringLiteral("Never"), QLatin1Char('N'), {}}};
}

// The last part of a folder name, whichever delimiter it was written with.
QString LastPathPart(const QString& Folder)
{
    QString Name = Folder;
    // Delimiters at the end go first, or the last part would come out empty: "C:\App\Html\"
    // becomes "C:\App\Html". A name made only of delimiters ends up empty, which also ends the
    // loop.
    while (Name.endsWith(QLatin1Char('/')) || Name.endsWith(QLatin1Char('\\')))
        Name.chop(1);
    // The later of the two delimiters wins, so mixed paths work: "C:\App/Html" gives "Html". With
    // no delimiter both searches give -1, and mid(0) returns the whole name.
    const qsizetype Cut = std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\')));
    return Name.mid(Cut + 1);
}

}  // namespace

// The entries are matched to the created controls by position (see RebindFolderEdit), and
// PageCreated hangs its extra buttons on some of them by name. The function at the end creates the
// form class, without which the page would have neither its buttons nor its enabling rules.
TPrefPageSpec ExportingResultsPage()
{
    return {ExportingResultsPageId,
            QStringLiteral("Exporting Results"),
            {PrefLabel(QStringLiteral("Sending HTML files to LAN")).Named(QStringLiteral("LANGroupLabel")),
             PrefCheck(PF(HTMLviaLANUse), QStringLiteral("Use HTML via LAN")),
             PrefEdit(PF(HTMLviaLANDirectory),
                      QStringLiteral("Create HTML via LAN output files in this (network) directory:"))
                 .KeepingCase(),
             PrefEdit(PF(HTMLviaLANRaceResend),
                      QStringLiteral("If sending current race, practice, Dual Monitor, re-send to server every")),
             PrefEdit(PF(HTMLviaLANRaceRefresh),
                      QStringLiteral("If sending current race/practice, force refresh on end-user computer every")),
             PrefEdit(PF(HTMLviaLANIndexRefresh), QStringLiteral("Force refresh on index file on end-user computer every")),
             PrefCheck(PF(HTMLviaLANIncludeBackslash),
                       QStringLiteral("Include backslash (\"\\\") before all link names (usually required for IIS and "
                                      "servers, omit if HTML via LAN directory resides on a Windows directory structure)")),
             PrefLabel(QStringLiteral("Send the following outputs to HTML via LAN")).Named(OutputsGroupName),
             PrefCombo(PF(HTMLAfterRace), QStringLiteral("After race printouts"), AlwaysAskNever()),
             PrefCombo(PF(HTMLQualify), QStringLiteral("Qualifying Lists"), AlwaysAskNever()),
             PrefCombo(PF(HTMLGrids), QStringLiteral("Grid Listings"), AlwaysAskNever()),
             PrefCombo(PF(HTMLRadioXfer), QStringLiteral("\"Radio XFer\" Lists"), AlwaysAskNever()),
             PrefCombo(PF(HTMLCombine), QStringLiteral("\"Combined Results\" (Leg/Round/ChTree)"), AlwaysAskNever()),
             PrefCombo(PF(HTMLSummary), QStringLiteral("Meeting Summary printouts "), AlwaysAskNever()),
             PrefCombo(PF(HTMLCurrentRace), QStringLiteral("Current running race"), AlwaysNever()),
             PrefCombo(PF(HTMLPractice), QStringLiteral("Practice Session"), AlwaysNever()),
             PrefCombo(PF(HTMLMultipleMonitor), QStringLiteral("Dual monitor main screen "), AlwaysNever()),
             PrefCombo(PF(HTMLIndividualDriver), QStringLiteral("Individual Driver Results"), AlwaysNever()),
             PrefLink(QStringLiteral("Dual Monitor settings"), MultipleMonitorsPageId).Named(QStringLiteral("JumpDualMonitorLabel")),
             PrefLabel(QStringLiteral("Create Web Files")).Named(QStringLiteral("WebFilesGroupLabel")),
             PrefEdit(PF(HTMLCreateWebFilesAddress), QStringLiteral("Server FTP address")).KeepingCase(),
             PrefEdit(PF(HTMLCreateWebFilesUsername), QStringLiteral("Server FTP username")).KeepingCase(),
             PrefEdit(PF(HTMLCreateWebFilesPassword), QStringLiteral("Server FTP password")).KeepingCase(),
             PrefEdit(PF(HTMLCreateWebFilesFolder), QStringLiteral("\"Global\" server directory")).KeepingCase(),
             PrefLabel(QStringLiteral("Upload to MyLaps: the service's address is set in ") + MyLapsAddressSettingText)
                 .Named(QStringLiteral("MyLapsAddressLabel")),
             PrefLabel(QStringLiteral("Send HTML via Email to drivers")).Named(QStringLiteral("EmailGroupLabel")),
             PrefCheck(PF(HTMLviaEmailSendEmails), QStringLiteral("Use HTML via Email")),
             PrefEdit(PF(HTMLviaEmailSMTPAddress), QStringLiteral("SMTP server address")).KeepingCase(),
             PrefEdit(PF(HTMLviaEmailSMTPReplyTo), QStringLiteral("SMTP Username (Reply to address)")).KeepingCase(),
             PrefCheck(PF(HTMLviaEmailSMTPAuthenticate), QStringLiteral("SMTP requires authentication")),
             PrefEdit(PF(HTMLviaEmailSMTPPassword), QStringLiteral("SMTP Password (if authentication req)")).KeepingCase(),
             PrefLabel(QStringLiteral("Race Monitor")).Named(QStringLiteral("RaceMonitorGroupLabel")),
             PrefCheck(PF(RaceMonitor), QStringLiteral("Use Race Monitor"))},
            [](const TPrefPageSpec& Spec) { return new TPreferencesHTMLviaLANForm(Spec); }};
}

QString DefaultHTMLviaLANDirectory()
{
    // With a data area of "D:/Data" and an output folder of "C:/App/Html/" the result is
    // "D:/Data/Html". The slash is added only where it is missing, so "D:/Data/" gives the same.
    QString Folder = VersionDataArea;
    if (!Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    return Folder + LastPathPart(HTMLviaLANOutput);
}

// Sender and recipient are the same address, so a test goes back to the operator's own account and
// to no driver.
TMyidMessage BuildTestEmailMessage(const TPreferences& Settings)
{
    TMyidMessage Message;
    Message.Date = NowDateTime();
    Message.Sender = Settings.HTMLviaEmailSMTPReplyTo;
    Message.Recipient = Settings.HTMLviaEmailSMTPReplyTo;
    Message.Subject = TestEmailSubject;
    Message.Html = TestEmailBody;
    return Message;
}

// A set other than the current one is never locked, whatever is running. With the current set just
// the three states listed lock it; any other value of RunningState leaves the page open for
// editing.
bool ExportSettingsLocked(bool EditingCurrent, uint8_t RunningState)
{
    return EditingCurrent
           && (RunningState == RUNNING_RACE || RunningState == RUNNING_OPEN_PRACTICE
               || RunningState == RUNNING_CONTROLLED_PRACTICE);
}

// ---- The page ----

QWidget* TPreferencesHTMLviaLANForm::Control(const QString& Name) const
{
    // The result is null when neither search finds the name, so callers test it before use.
    if (QWidget* Found = FindControl(Name))
        return Found;
    // The scroll box may be lent to the window: look below it rather than below the page.
    return HolderPanel()->findChild<QWidget*>(Name);
}

// Puts Widget in the same grid row as Anchor. The page column can hold several grids, so each is
// asked in turn for Anchor; if none has it, Widget goes below the table and is still reachable.
void TPreferencesHTMLviaLANForm::PlaceBeside(QWidget* Anchor, QWidget* Widget)
{
    auto* Column = qobject_cast<QVBoxLayout*>(HolderPanel()->widget()->layout());
    for (int Item = 0; Column != nullptr && Item < Column->count(); ++Item) {
        // Column items that are plain widgets or spacers have no layout; the cast then gives null
        // and the item is skipped through At = -1.
        auto* Grid = qobject_cast<QGridLayout*>(Column->itemAt(Item)->layout());
        const int At = Grid != nullptr ? Grid->indexOf(Anchor) : -1;
        if (At < 0)
            continue;
        int Row = 0, Col = 0, RowSpan = 0, ColSpan = 0;
        Grid->getItemPosition(At, &Row, &Col, &RowSpan, &ColSpan);
        // The column is fixed at 2 whatever column Anchor stands in, so units and buttons line up
        // down the page. Only Row is used from the position read above.
        Grid->addWidget(Widget, Row, 2, Qt::AlignLeft);
        return;
    }
    AddBelowTable(*this, Widget);
}

// The order matters: widgets are created before the handlers that use them are connected, FLocked
// is set before anything reads it, and the checkbox handler runs last to bring all dependent
// controls into their first state.
void TPreferencesHTMLviaLANForm::PageCreated()
{
    QWidget* Content = HolderPanel()->widget();
    // The units after the three interval edits.
    const QList<QPair<QString, QString>> Units{{QStringLiteral("HTMLviaLANRaceResend"), QStringLiteral("m'secs")},
                                               {QStringLiteral("HTMLviaLANRaceRefresh"), QStringLiteral("secs")},
                                               {QStringLiteral("HTMLviaLANIndexRefresh"), QStringLiteral("secs")}};
    for (const auto& [Name, Unit] : Units) {
        if (QWidget* Edit = FindControl(Name)) {
            auto* Label = new QLabel(Unit, Content);
            // The "UnitLabel" ending keeps these apart from the captions, which are looked up
            // under the edit's name plus "Label": HTMLviaLANRaceResendUnitLabel is the unit,
            // HTMLviaLANRaceResendLabel the caption.
            Label->setObjectName(Name + QStringLiteral("UnitLabel"));
            PlaceBeside(Edit, Label);
        }
    }
    for (const QString& Name : PasswordEdits) {
        if (auto* Edit = qobject_cast<QLineEdit*>(FindControl(Name)))
            Edit->setEchoMode(QLineEdit::Password);
    }

    HTMLviaLANDirChangeButton = new QPushButton(QStringLiteral("Change folder"), Content);
    HTMLviaLANDirChangeButton->setObjectName(QStringLiteral("HTMLviaLANDirChangeButton"));
    PlaceBeside(FindControl(FolderName), HTMLviaLANDirChangeButton);
    TestConnectionButton = new QPushButton(QStringLiteral("Test"), Content);
    TestConnectionButton->setObjectName(QStringLiteral("TestConnectionButton"));
    PlaceBeside(FindControl(QStringLiteral("HTMLCreateWebFilesFolder")), TestConnectionButton);
    TestEmailsButton = new QPushButton(QStringLiteral("Test Emails"), Content);
    TestEmailsButton->setObjectName(QStringLiteral("TestEmailsButton"));
    PlaceBeside(FindControl(QStringLiteral("HTMLviaEmailSMTPPassword")), TestEmailsButton);

    auto* Panel = new QWidget(Content);
    Panel->setObjectName(QStringLiteral("TestEmailPanel"));
    auto* Column = new QVBoxLayout(Panel);
    Column->setContentsMargins(0, 0, 0, 0);
    TestEmailMessagesListBox = new QListWidget(Panel);
    TestEmailMessagesListBox->setObjectName(QStringLiteral("TestEmailMessagesListBox"));
    TestEmailMessagesListBox->setMinimumHeight(TestListHeight);
    Column->addWidget(TestEmailMessagesListBox);
    AddBelowTable(*this, Panel);
    // The reason the page is greyed stands first, where it is read before anything greyed.
    InUseLabel = new QLabel(ExportSettingsLockedText, Content);
    InUseLabel->setObjectName(QStringLiteral("InUseLabel"));
    InUseLabel->setWordWrap(true);
    InUseLabel->setStyleSheet(FrameAlertStyleSheet());
    if (auto* Page = qobject_cast<QBoxLayout*>(Content->layout()))
        Page->insertWidget(0, InUseLabel);

    connect(HTMLviaLANDirChangeButton, &QPushButton::clicked, this, [this] { HTMLviaLANDirChangeButtonClick(); });
    connect(TestConnectionButton, &QPushButton::clicked, this, [this] { TestConnectionButtonClick(); });
    connect(TestEmailsButton, &QPushButton::clicked, this, [this] { TestEmailsButtonClick(); });
    // The clicked signal comes from the operator's click and not from setChecked, so filling the
    // checkbox from the record does not run the handler. That is why PageCreated calls it directly
    // at its end.
    if (auto* Use = qobject_cast<QCheckBox*>(FindControl(UseLANName)))
        connect(Use, &QCheckBox::clicked, this, [this] { HTMLviaLANCheckBoxClick(); });
    if (auto* Use = qobject_cast<QCheckBox*>(FindControl(UseEmailName)))
        connect(Use, &QCheckBox::clicked, this, [this] { UseHTMLviaEmailCheckBoxClick(); });

    // A running race or practice writes to these folders and servers with the values in force:
    // the page shows them but lets nothing change.
    FLocked = !UserBoolean() && ExportSettingsLocked(EditingCurrentPreferences, RaceRunningState);
    InUseLabel->setVisible(FLocked);
    if (FLocked) {
        // findChildren goes through all levels, so nested edits and buttons are reached too.
        // TopPanel() is left out along with everything inside it, because in Qt disabling a parent
        // disables its children as well.
        for (QWidget* Child : Content->findChildren<QWidget*>()) {
            if (Child != InUseLabel && Child != Panel && Child != TopPanel() && !TopPanel()->isAncestorOf(Child))
                Child->setEnabled(false);
        }
    }
    // Needed on a locked page too: it enables nothing there, since each setEnabled below also asks
    // for !FLocked, but it still fills in an empty folder.
    HTMLviaLANCheckBoxClick();
}

void TPreferencesHTMLviaLANForm::HTMLviaLANCheckBoxClick()
{
    auto* Use = qobject_cast<QCheckBox*>(FindControl(UseLANName));
    // A checkbox that is not found counts as not ticked, which leaves the dependent controls
    // disabled.
    const bool Used = Use != nullptr && Use->isChecked();
    QList<QWidget*> Dependent;
    for (const QString& Name : LANControls)
        Dependent << Control(Name);
    Dependent << Control(FolderName + QStringLiteral("Label")) << HTMLviaLANDirChangeButton;
    for (QWidget* Widget : std::as_const(Dependent)) {
        if (Widget != nullptr)
            Widget->setEnabled(Used && !FLocked);
    }
    // A folder of blanks counts as empty. The default goes into the record whether or not the LAN
    // box is ticked, and the edit is bound again because it would otherwise go on showing the old
    // text.
    if (Prefs().HTMLviaLANDirectory.trimmed().isEmpty()) {
        Prefs().HTMLviaLANDirectory = DefaultHTMLviaLANDirectory();
        RebindFolderEdit();
    }
    // This must come before the call below, which reads the enabled state of the e-mail checkbox.
    if (QWidget* UseEmail = FindControl(UseEmailName))
        UseEmail->setEnabled(Used && !FLocked);
    UseHTMLviaEmailCheckBoxClick();
}

void TPreferencesHTMLviaLANForm::UseHTMLviaEmailCheckBoxClick()
{
    auto* Use = qobject_cast<QCheckBox*>(FindControl(UseEmailName));
    // A greyed checkbox keeps its tick, so the tick alone is not enough. With e-mail ticked and
    // LAN switched off, Used is false and the SMTP fields are disabled; switching LAN on again
    // brings them back without a new tick.
    const bool Used = Use != nullptr && Use->isChecked() && Use->isEnabled();
    for (const QString& Name : SMTPControls) {
        if (QWidget* Widget = Control(Name))
            Widget->setEnabled(Used && !FLocked);
        if (QWidget* Caption = Control(Name + QStringLiteral("Label")))
            Caption->setEnabled(Used && !FLocked);
    }
}

void TPreferencesHTMLviaLANForm::RebindFolderEdit()
{
    // TableControls() and Spec().Controls run in parallel, so one position gives both the widget
    // and the entry that says how to bind it.
    for (int Position = 0; Position < Spec().Controls.size(); ++Position) {
        if (TableControls().at(Position)->objectName() == FolderName)
            BindPreferenceControl(TableControls().at(Position), Spec().Controls.at(Position), Prefs());
    }
}

void TPreferencesHTMLviaLANForm::StoreActiveControl()
{
    // Focus may sit on an inner part of an edit or list, so the search climbs through the parents
    // to the first control that can store itself. With no focus, or none of these above it,
    // nothing happens.
    for (QWidget* Focused = QApplication::focusWidget(); Focused != nullptr; Focused = Focused->parentWidget()) {
        if (auto* Edit = qobject_cast<TtvEdit*>(Focused)) {
            Edit->Close(Edit);
            return;
        }
        if (auto* Combo = qobject_cast<TtvComboBox*>(Focused)) {
            Combo->Close(Combo);
            return;
        }
    }
}

void TPreferencesHTMLviaLANForm::HTMLviaLANDirChangeButtonClick()
{
    // The chooser works on this local text, so cancelling leaves the record untouched.
    QString Folder = Prefs().HTMLviaLANDirectory.trimmed();
    // The chooser is modal to the whole program; the preferences window stays disabled meanwhile.
    QWidget* Window = PreferencesForm.data();
    if (Window != nullptr)
        Window->setEnabled(false);
    const bool Chosen =
        GetDirectory(QStringLiteral("Select the folder to be used for HTML output created using HTML via LAN"), Folder,
                     QString(), QString(), QStringLiteral("HTML via LAN Folder"));
    // Done before Chosen is looked at, so that the window also comes back to life after a cancel.
    if (Window != nullptr)
        Window->setEnabled(true);
    if (!Chosen)
        return;
    // What was typed into the folder edit is stored first; an edit left as shown stores nothing,
    // so blanks around the stored folder do not count as a change.
    if (auto* Edit = qobject_cast<TtvEdit*>(FindControl(FolderName)); Edit != nullptr && Edit->isModified())
        Edit->Close(Edit);
    // Compared only after the typed text has been stored, so the choice is measured against what
    // the record now holds. A stored "D:/Html " and a chosen "D:/Html" are equal once trimmed, and
    // the form is not marked as changed.
    if (Folder.trimmed() != Prefs().HTMLviaLANDirectory.trimmed()) {
        Prefs().HTMLviaLANDirectory = Folder;
        SetFormAsChanged();
    }
    RebindFolderEdit();
}

void TPreferencesHTMLviaLANForm::TestConnectionButtonClick()
{
    // Without this the test would use the stored values and not the one still being typed; the
    // e-mail test does the same.
    StoreActiveControl();
    CheckWebFilesFTPConnection(Prefs());
}

void TPreferencesHTMLviaLANForm::TestEmailsButtonClick()
{
    StoreActiveControl();
    const TPreferences& Settings = Prefs();
    TMyidMessage Message = BuildTestEmailMessage(Settings);
    // A new UUID for each test gives each saved copy its own name, so a later test does not
    // overwrite an earlier one.
    const QString Copy = JoinPath(TempFiles, QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    // A copy that cannot be saved is only logged; the message is sent all the same.
    if (!Message.SaveToFile(Copy))
        LogText(PageExportingLogName, QStringLiteral("test e-mail not saved: ") + Copy);
    // The exchange with the server may take minutes; the window must keep answering meanwhile.
    SendEmailInBackground(Message, Settings.HTMLviaEmailSMTPAddress, Settings.HTMLviaEmailSMTPAuthenticate,
                          Settings.HTMLviaEmailSMTPPassword, Settings.HTMLviaEmailSMTPReplyTo);
}

void AddTestEmailMessage(const QString& Text)
{
    // Sending runs in the background, so a line can come when the window is closed or shows
    // another page. It is then dropped, not kept for later; the cast below gives null for a page
    // of another class.
    if (!PreferencesForm || PreferencesForm->IsViewCopy())
        return;
    auto* Page = qobject_cast<TPreferencesHTMLviaLANForm*>(PreferencesForm->CurrentPreferencesTabForm());
    if (Page == nullptr || Page->TestEmailMessagesListBox == nullptr)
        return;
    Page->TestEmailMessagesListBox->addItem(Text);
    Page->TestEmailMessagesListBox->scrollToBottom();
}
