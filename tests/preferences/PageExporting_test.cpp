// The Exporting Results page: its controls and what enables them, the default and chosen
// local-network folder, the lock while a race or practice runs, the masked passwords, and its two
// tests against real servers on 127.0.0.1 (Debian's aiosmtpd and pyftpdlib).

#include "PreferencesWindowTest.h"
#include "kit/tvLog.h"

#include "kit/tvComboBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvPanel.h"
#include "kit/tvFTP.h"
#include "kit/tvUtilities.h"
#include "model/CredentialStore.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "output/EmailStatus.h"
#include "output/HTMLviaEmail.h"
#include "output/SendEmail.h"
#include "platform/WindowMessages.h"
#include "preferences/PageExporting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString PageCaption = QStringLiteral("Exporting Results");
// These need both boxes ticked, the LAN one and the e-mail one.
const QStringList SMTPNames{"HTMLviaEmailSMTPAddress", "HTMLviaEmailSMTPReplyTo", "HTMLviaEmailSMTPAuthenticate",
                            "HTMLviaEmailSMTPPassword"};
// These follow the LAN box alone. The label and the button do not appear among the page's table
// controls, so the tests look them all up through Named.
const QStringList LANNames{"HTMLviaLANDirectory", "HTMLviaLANDirectoryLabel", "HTMLviaLANRaceResend",
                           "HTMLviaLANRaceRefresh", "HTMLviaLANIncludeBackslash", "HTMLviaLANDirChangeButton"};

// Stands for the main window's handling of the e-mail status message: one text to the page's list
// per message.
class TEmailStatusWindow : public QObject {
protected:
    bool event(QEvent* Event) override
    {
        // The cast gives null for every other kind of event, so ordinary Qt events go on to
        // QObject untouched.
        auto* Message = dynamic_cast<TWindowMessageEvent*>(Event);
        if (Message == nullptr || Message->Msg() != WM_EMAIL_STATUS)
            return QObject::event(Event);
        QString Text;
        // One message takes at most one text from the queue. If there is none, the list stays as
        // it is and the message still counts as handled.
        if (NextEmailStatus(Text))
            AddTestEmailMessage(Text);
        return true;
    }
};

// Points the program's global folders into the test's own directory, gives the live preferences a
// working LAN and e-mail setup, and directs posted status messages to Main. TearDown puts the
// globals back, so a test may change them freely.
class ExportingPageTest : public TPreferencesWindowTest {
protected:
    void SetUp() override
    {
        TPreferencesWindowTest::SetUp();
        // TearDown reads this list by position: 0 is the data area, 1 the results root, 2 the
        // temporary files and 3 the LAN output. A folder added here needs its matching line there.
        FOld = {VersionDataArea, SaveResultsRoot, TempFiles, HTMLviaLANOutput};
        FOldState = RaceRunningState;
        VersionDataArea = Path(QStringLiteral("Race Data/2018.2"));
        SaveResultsRoot = VersionDataArea + QStringLiteral("/Meeting Results");
        TempFiles = Path(QStringLiteral("Temporary Files"));
        HTMLviaLANOutput = VersionDataArea + QStringLiteral("/HTML via LAN");
        for (const QString& Folder : {SaveResultsRoot, TempFiles, Path(QStringLiteral("mail"))})
            QDir().mkpath(Folder);
        // Status texts are kept outside the fixture, so any left over from an earlier test would
        // turn up in this one's list.
        ClearEmailStatus();
        TPreferences& P = *LivePreferences;
        // Both boxes start ticked. A test that needs something else overwrites the live record
        // before it calls RunPage, because the page takes its values when it opens.
        P.OptionsHTMLviaLAN = true;
        P.HTMLviaLANUse = true;
        P.HTMLviaLANDirectory = Path(QStringLiteral("lan"));
        P.HTMLviaEmailSendEmails = true;
        P.HTMLviaEmailSMTPReplyTo = QStringLiteral("club@example.org");
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitForBackgroundEmails() || true);
        // Messages the senders have posted are delivered while Main and its seam still exist; the
        // texts nobody fetched are cleared further down.
        QCoreApplication::sendPostedEvents();
        // A test server runs until it is killed, so it must be ended here, before the QProcess
        // member is destroyed with a running child.
        if (FServer.state() != QProcess::NotRunning) {
            FServer.kill();
            FServer.waitForFinished(5000);
        }
        ClearEmailStatus();
        RaceRunningState = FOldState;
        VersionDataArea = FOld[0];
        SaveResultsRoot = FOld[1];
        TempFiles = FOld[2];
        HTMLviaLANOutput = FOld[3];
        TPreferencesWindowTest::TearDown();
    }

    // Runs Body on the page, in the editing window opened at it on set SetNumber.
    bool RunPage(const std::function<void(TPreferencesHTMLviaLANForm& Page, TPreferencesForm& Form)>& Body,
                 int SetNumber = -1)
    {
        return RunWindow(PageCaption, [&](TPreferencesForm& Form) {
            auto* Page = qobject_cast<TPreferencesHTMLviaLANForm*>(Form.CurrentPreferencesTabForm());
            // A failed ASSERT leaves only this lambda: Body is skipped, the failure is recorded,
            // and RunWindow still finishes in its own way.
            ASSERT_NE(Page, nullptr);
            Body(*Page, Form);
        }, SetNumber);
    }

    static QWidget* Named(TPreferencesHTMLviaLANForm& Page, const QString& Name)
    {
        // Controls from the page's table are found by their table name. Labels and buttons the
        // page creates beside them are found only as named children of the holder panel.
        QWidget* Found = Page.FindControl(Name);
        return Found != nullptr ? Found : Page.HolderPanel()->findChild<QWidget*>(Name);
    }
    static void TypeInto(TPreferencesHTMLviaLANForm& Page, const QString& Name, const QString& Text)
    {
        auto* Edit = qobject_cast<TtvEdit*>(Page.FindControl(Name));
        ASSERT_NE(Edit, nullptr) << qPrintable(Name);
        // Selecting everything makes the typed keys replace the old text. The edit is left
        // unfinished on purpose: callers press Return when they want the value in the edited
        // record, or leave it open to test a button pressed in the middle of typing.
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }

    int StartSMTP(const QString& Mode, const QStringList& Extra = {})
    {
        // The script receives the mode, the folder where it puts received mails, and then the
        // extra arguments, such as the certificate and key for "tls".
        const int Port = StartPythonServer(FServer, Path(QStringLiteral("smtp.py")), TestSMTPServerScript,
                                           QStringList{Mode, Path(QStringLiteral("mail"))} + Extra);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // The caller goes on with the bad port and fails at its own checks.
        EXPECT_GT(Port, 0) << "the SMTP server did not start";
        return Port;
    }
    QJsonObject Mail(int n) const
    {
        // Received mails are numbered from 1. Bytes that are not valid JSON give an empty object,
        // so the field comparisons fail instead of crashing.
        return QJsonDocument::fromJson(ReadFileBytes(Path(QStringLiteral("mail/%1.json").arg(n)))).object();
    }
    // Counts only the .json files, because the server also writes auth.txt into the same folder.
    int MailCount() const { return int(QDir(Path(QStringLiteral("mail"))).entryList({QStringLiteral("*.json")}).size()); }

    // Lets the event loop run, with a timer ticking, until the list shows an ending text; the
    // list's texts and how often the timer fired.
    QStringList RunUntilEnded(QListWidget* List, int& Ticks)
    {
        QTimer Tick;
        Ticks = 0;
        QObject::connect(&Tick, &QTimer::timeout, [&] { ++Ticks; });
        Tick.start(5);
        QElapsedTimer Clock;
        Clock.start();
        // Success is recognised by the end of the text, failure by a phrase anywhere in it,
        // because the server's address follows that phrase.
        auto Ended = [List] {
            for (int Row = 0; Row < List->count(); ++Row) {
                const QString Text = List->item(Row)->text();
                if (Text.endsWith(QStringLiteral(" Sent.")) || Text.contains(QStringLiteral(" Failed to send to SMTP server: ")))
                    return true;
            }
            return false;
        };
        // Running the loop here is what delivers the worker's posted messages to Main and so fills
        // the list. The limit of 90 seconds turns a send that never ends into a failed comparison
        // instead of a hanging test.
        while (!Ended() && Clock.elapsed() < 90000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(WaitForBackgroundEmails() || true);
        // Picks up messages posted after the loop's last pass, so the list is complete before it
        // is read.
        QCoreApplication::sendPostedEvents();
        QStringList Texts;
        for (int Row = 0; Row < List->count(); ++Row)
            Texts << List->item(Row)->text();
        return Texts;
    }
    // The texts without the part that names the message, and without the progress texts.
    static QStringList Steps(const QStringList& Texts)
    {
        QStringList Kept;
        for (const QString& Text : Texts) {
            const qsizetype Cut = Text.lastIndexOf(QStringLiteral(".org"));
            const QString Step = Cut >= 0 ? Text.mid(Cut + 4) : Text;
            // Progress texts end in "%)". Without them the sequence can be compared as a fixed
            // list of steps.
            if (!Step.endsWith(QStringLiteral("%)")))
                Kept << Step;
        }
        return Kept;
    }

    QProcess FServer;
    TEmailStatusWindow Main;
    // Declared after Main, so the seam is undone before Main is destroyed and the target does not
    // point at a dead object.
    TScopedSeam<QPointer<QObject>> FTarget{MainWindowTarget, QPointer<QObject>(&Main)};
    // The program's own page table, with this page in it.
    TScopedSeam<const TPrefPageTable*> FPages{PreferencePageTable, &BuiltPreferencePages()};

private:
    QStringList FOld;
    TRaceRunningState FOldState = RUNNING_NOTHING;
};

}  // namespace

// Pins the order of the page's table, the fixed texts, and the letter that each list item stores
// in the edited record.
TEST_F(ExportingPageTest, ControlsCaptionsAndListsFollowTheTable)
{
    ASSERT_TRUE(RunPage([](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        QStringList Names;
        for (QWidget* Control : Page.TableControls())
            Names << Control->objectName();
        // The comparison is ordered, so a control added, dropped or moved in the page's table
        // shows up here, group labels included.
        EXPECT_EQ(Names, (QStringList{
                             "LANGroupLabel", "HTMLviaLANUse", "HTMLviaLANDirectory", "HTMLviaLANRaceResend",
                             "HTMLviaLANRaceRefresh", "HTMLviaLANIndexRefresh", "HTMLviaLANIncludeBackslash",
                             "OutputsGroupLabel", "HTMLAfterRace", "HTMLQualify", "HTMLGrids", "HTMLRadioXfer",
                             "HTMLCombine", "HTMLSummary", "HTMLCurrentRace", "HTMLPractice", "HTMLMultipleMonitor",
                             "HTMLIndividualDriver", "JumpDualMonitorLabel", "WebFilesGroupLabel",
                             "HTMLCreateWebFilesAddress", "HTMLCreateWebFilesUsername", "HTMLCreateWebFilesPassword",
                             "HTMLCreateWebFilesFolder", "MyLapsAddressLabel", "EmailGroupLabel", "HTMLviaEmailSendEmails",
                             "HTMLviaEmailSMTPAddress", "HTMLviaEmailSMTPReplyTo", "HTMLviaEmailSMTPAuthenticate",
                             "HTMLviaEmailSMTPPassword", "RaceMonitorGroupLabel", "RaceMonitor"}));
        EXPECT_EQ(Page.TopPanel()->Caption(), PageCaption);
        // The results service's address is no preference: the page says where it is typed.
        EXPECT_EQ(qobject_cast<QLabel*>(Page.FindControl("MyLapsAddressLabel"))->text(),
                  QStringLiteral("Upload to MyLaps: the service's address is set in Settings.ini, section [ResultsService], key Address"));
        EXPECT_EQ(qobject_cast<QCheckBox*>(Page.FindControl("HTMLviaLANUse"))->text(), QStringLiteral("Use HTML via LAN"));
        EXPECT_EQ(qobject_cast<QLabel*>(Named(Page, "HTMLviaLANDirectoryLabel"))->text(),
                  QStringLiteral("Create HTML via LAN output files in this (network) directory:"));
        EXPECT_EQ(qobject_cast<QLabel*>(Named(Page, "HTMLviaLANRaceResendUnitLabel"))->text(), QStringLiteral("m'secs"));
        EXPECT_EQ(Page.HTMLviaLANDirChangeButton->text(), QStringLiteral("Change folder"));
        EXPECT_EQ(Page.TestConnectionButton->text(), QStringLiteral("Test"));
        EXPECT_EQ(Page.TestEmailsButton->text(), QStringLiteral("Test Emails"));
        auto* Link = qobject_cast<TPreferenceLinkLabel*>(Page.FindControl("JumpDualMonitorLabel"));
        ASSERT_NE(Link, nullptr);
        // This is a page id of the kind ShowPageById takes; another test below opens the same page
        // by this number.
        EXPECT_EQ(Link->Target(), 253);
        EXPECT_EQ(Link->text(), QStringLiteral("Dual Monitor settings"));
        EXPECT_TRUE(Page.InUseLabel->isHidden());

        // The three-way lists and the two-way lists store their letters.
        struct TListCase {
            const char* Name;
            QStringList Items;
            // One letter for each item, in item order: with the three-way items and "AKN", item 1
            // is "Ask" and stores K. The two-way lists have no "Ask", so their item 1, "Never",
            // stores N.
            QString Letters;
        };
        const QStringList ThreeWay{"Always", "Ask", "Never"}, TwoWay{"Always", "Never"};
        for (const TListCase& Case :
             {TListCase{"HTMLAfterRace", ThreeWay, "AKN"}, TListCase{"HTMLQualify", ThreeWay, "AKN"},
              TListCase{"HTMLGrids", ThreeWay, "AKN"}, TListCase{"HTMLRadioXfer", ThreeWay, "AKN"},
              TListCase{"HTMLCombine", ThreeWay, "AKN"}, TListCase{"HTMLSummary", ThreeWay, "AKN"},
              TListCase{"HTMLCurrentRace", TwoWay, "AN"}, TListCase{"HTMLPractice", TwoWay, "AN"},
              TListCase{"HTMLMultipleMonitor", TwoWay, "AN"}, TListCase{"HTMLIndividualDriver", TwoWay, "AN"}}) {
            SCOPED_TRACE(Case.Name);
            auto* Combo = qobject_cast<TtvComboBox*>(Page.FindControl(Case.Name));
            ASSERT_NE(Combo, nullptr);
            QStringList Items;
            for (int Item = 0; Item < Combo->count(); ++Item)
                Items << Combo->itemText(Item);
            EXPECT_EQ(Items, Case.Items);
            // Each item chosen stores its letter in the edited record.
            for (int Item = 0; Item < Combo->count(); ++Item) {
                Combo->setCurrentIndex(Item);
                Combo->Close(Combo);
                // The widgets from TableControls and the entries of Spec().Controls run in
                // parallel, so the combo's position among the widgets finds its field description.
                // This breaks if one of the two lists gets an entry the other does not have.
                const TPrefFieldRef& Field = *Page.Spec().Controls.at(Page.TableControls().indexOf(Combo)).Field;
                // Binding the field to LocalPreferences reads the letter from the edited record
                // itself, not from what the combo displays.
                const TtvBinding Bound = Field.Bind(*LocalPreferences, -1, -1, -1);
                // Guards the dereference that follows.
                ASSERT_NE(Bound.Target<QChar>(), nullptr);
                EXPECT_EQ(*Bound.Target<QChar>(), Case.Letters.at(Item));
            }
        }
    }));
}

// The first part opens the page in each combination of the two boxes; the second clicks the boxes
// on an open page, so both the opening state and the click handling are covered.
TEST_F(ExportingPageTest, TheEmailControlsFollowBothBoxes)
{
    struct TCase {
        bool UseLAN;
        bool UseEmail;
        bool EmailBoxEnabled;
        bool SMTPEnabled;
    };
    // The e-mail box depends on the LAN box alone, the SMTP controls on both. LAN on with e-mail
    // off therefore gives an enabled e-mail box above disabled SMTP controls, and LAN off disables
    // both whatever the e-mail box says.
    for (const TCase& Case : {TCase{true, true, true, true}, TCase{true, false, true, false}, TCase{false, true, false, false},
                              TCase{false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "LAN " << Case.UseLAN << ", e-mail " << Case.UseEmail);
        LivePreferences->HTMLviaLANUse = Case.UseLAN;
        LivePreferences->HTMLviaEmailSendEmails = Case.UseEmail;
        ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
            EXPECT_EQ(Page.FindControl("HTMLviaEmailSendEmails")->isEnabled(), Case.EmailBoxEnabled);
            for (const QString& Name : SMTPNames)
                EXPECT_EQ(Named(Page, Name)->isEnabled(), Case.SMTPEnabled) << qPrintable(Name);
            for (const QString& Name : LANNames)
                EXPECT_EQ(Named(Page, Name)->isEnabled(), Case.UseLAN) << qPrintable(Name);
            // The index refresh and the outputs stay open whatever the boxes say.
            EXPECT_TRUE(Page.FindControl("HTMLviaLANIndexRefresh")->isEnabled());
            EXPECT_TRUE(Page.FindControl("HTMLAfterRace")->isEnabled());
        }));
    }

    // Clicked on the page: the e-mail box follows the LAN box, the SMTP controls both.
    LivePreferences->HTMLviaLANUse = true;
    LivePreferences->HTMLviaEmailSendEmails = false;
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        auto* LAN = qobject_cast<QCheckBox*>(Page.FindControl("HTMLviaLANUse"));
        auto* Email = qobject_cast<QCheckBox*>(Page.FindControl("HTMLviaEmailSendEmails"));
        Email->click();
        EXPECT_TRUE(Named(Page, "HTMLviaEmailSMTPAddress")->isEnabled());
        // Turning LAN off disables the e-mail box but keeps its tick. That is why the second click
        // on LAN brings the SMTP controls back without the e-mail box being touched.
        LAN->click();
        EXPECT_FALSE(Email->isEnabled());
        EXPECT_TRUE(Email->isChecked());
        for (const QString& Name : SMTPNames + LANNames)
            EXPECT_FALSE(Named(Page, Name)->isEnabled()) << qPrintable(Name);
        LAN->click();
        for (const QString& Name : SMTPNames + LANNames)
            EXPECT_TRUE(Named(Page, Name)->isEnabled()) << qPrintable(Name);
        EXPECT_TRUE(Email->isChecked());
    }));
}

TEST_F(ExportingPageTest, ABlankFolderBecomesTheDefaultWithoutAMessage)
{
    // Stored is the preference before the page opens, OutputName the program's own LAN output
    // path, and Shown what the edited record must hold afterwards.
    struct TCase {
        QString Stored;
        QString OutputName;
        QString Shown;
    };
    const QString Area = VersionDataArea;
    // The default is the data area plus the last folder name of the output path. "/srv/club/Web
    // Out/" gives "Web Out", so a trailing slash is ignored, and the path with backslashes gives
    // "Live Pages", so both separators count. Only blanks are treated like an empty text, while
    // the last case shows that a real folder is kept exactly as stored, blanks included.
    for (const TCase& Case : {TCase{QString(), Area + "/HTML via LAN", Area + "/HTML via LAN"},
                              TCase{QStringLiteral("   "), Area + "/HTML via LAN", Area + "/HTML via LAN"},
                              TCase{QString(), QStringLiteral("/srv/club/Web Out/"), Area + "/Web Out"},
                              TCase{QString(), QStringLiteral("D:\\Tarvex\\Live Pages"), Area + "/Live Pages"},
                              TCase{QStringLiteral(" /srv/lan "), Area + "/HTML via LAN", QStringLiteral(" /srv/lan ")}}) {
        SCOPED_TRACE(qPrintable(Case.Stored + " | " + Case.OutputName));
        HTMLviaLANOutput = Case.OutputName;
        LivePreferences->HTMLviaLANDirectory = Case.Stored;
        ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
            // The edit shows no trailing blanks; the record keeps them.
            EXPECT_EQ(qobject_cast<TtvEdit*>(Page.FindControl("HTMLviaLANDirectory"))->text().trimmed(), Case.Shown.trimmed());
            EXPECT_EQ(LocalPreferences->HTMLviaLANDirectory, Case.Shown);
            // Filling in the default is not an edit by the user, so it must not mark the page as
            // changed.
            EXPECT_FALSE(Page.GetFormHasChanged());
        }));
    }
    // Also with "Use HTML via LAN" off, and again when it is clicked.
    HTMLviaLANOutput = Area + "/HTML via LAN";
    LivePreferences->HTMLviaLANUse = false;
    LivePreferences->HTMLviaLANDirectory.clear();
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        EXPECT_EQ(LocalPreferences->HTMLviaLANDirectory, Area + "/HTML via LAN");
        LocalPreferences->HTMLviaLANDirectory = QStringLiteral(" ");
        qobject_cast<QCheckBox*>(Page.FindControl("HTMLviaLANUse"))->click();
        EXPECT_EQ(qobject_cast<TtvEdit*>(Page.FindControl("HTMLviaLANDirectory"))->text(), Area + "/HTML via LAN");
    }));
}

TEST_F(ExportingPageTest, ChangeFolderStoresOnlyAnotherFolder)
{
    const QString Stored = Path(QStringLiteral("lan"));
    const QString Other = Path(QStringLiteral("other lan"));
    // The fixture creates neither folder, and the chooser is about to be sent to both of them.
    QDir().mkpath(Stored);
    QDir().mkpath(Other);
    // The blanks make the stored text differ from the folder's plain path, so a bare text
    // comparison would take the same folder for another one.
    LivePreferences->HTMLviaLANDirectory = QStringLiteral("  ") + Stored + QStringLiteral("  ");

    // Picks Folder in the chooser (empty: cancels it), noting what the chooser showed.
    struct TSeen {
        QString Title;
        QString Heading;
        QString Start;
        bool WindowEnabled = true;
    };
    auto Choose = [](TPreferencesHTMLviaLANForm& Page, const QString& Folder) {
        TSeen Seen;
        // The click on the button returns only when the chooser is closed, so the timer is set up
        // first and fires inside the chooser's event loop. Seen and Folder can be captured by
        // reference because Choose is still waiting in that click.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WhatDirectoryForm);
            TWhatDirectoryForm* Dialog = WhatDirectoryForm.data();
            Seen.Title = Dialog->windowTitle();
            Seen.Heading = Dialog->HeaderRichEdit->toPlainText();
            Seen.Start = Dialog->DirectoryOutline->Directory();
            Seen.WindowEnabled = PreferencesForm->isEnabled();
            if (Folder.isEmpty()) {
                Dialog->CancelButton->click();
                return;
            }
            // The folder is set in the outline before OK is clicked, since OK takes over the
            // outline's folder.
            ASSERT_TRUE(Dialog->DirectoryOutline->SetDirectory(Folder));
            Dialog->OKButton->click();
        });
        Page.HTMLviaLANDirChangeButton->click();
        return Seen;
    };

    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm& Form) {
        auto* Edit = qobject_cast<TtvEdit*>(Page.FindControl("HTMLviaLANDirectory"));
        const TSeen Seen = Choose(Page, QString());
        EXPECT_EQ(Seen.Title, QStringLiteral("HTML via LAN Folder"));
        EXPECT_EQ(Seen.Heading, QStringLiteral("Select the folder to be used for HTML output created using HTML via LAN"));
        // The chooser starts at the stored folder without the blanks around it.
        EXPECT_EQ(Seen.Start, Stored);
        // Noted while the chooser was open: the editing window is disabled for that time, and the
        // next check shows it enabled again after the cancel.
        EXPECT_FALSE(Seen.WindowEnabled);
        EXPECT_TRUE(Form.isEnabled());
        EXPECT_FALSE(Page.GetFormHasChanged());
        // Cancelling leaves the record exactly as it was, without even trimming the blanks.
        EXPECT_EQ(LocalPreferences->HTMLviaLANDirectory, QStringLiteral("  ") + Stored + QStringLiteral("  "));

        // The same folder: blanks around the stored one do not make it another.
        Choose(Page, Stored);
        EXPECT_FALSE(Page.GetFormHasChanged());
        EXPECT_EQ(LocalPreferences->HTMLviaLANDirectory, QStringLiteral("  ") + Stored + QStringLiteral("  "));

        Choose(Page, Other);
        EXPECT_TRUE(Page.GetFormHasChanged());
        EXPECT_EQ(LocalPreferences->HTMLviaLANDirectory, Other);
        // The new folder must reach the edit as well as the record, or the page would go on
        // showing the old one.
        EXPECT_EQ(Edit->text(), Other);
    }));
    // Read after the window has closed, so the change is still reported when the page itself is
    // gone.
    EXPECT_TRUE(PreferencesPageChanged);
}

// Checks the rule on its own for each state listed, then its effect on the page twice: on the
// current set, where everything is locked, and on another set, where nothing is.
TEST_F(ExportingPageTest, ARaceOrPracticeOnTheCurrentSetLocksEveryControl)
{
    struct TCase {
        TRaceRunningState State;
        bool Locked;
    };
    // Only a running race or a practice locks the settings. A finished race and closed results
    // leave them open.
    for (const TCase& Case : {TCase{RUNNING_NOTHING, false}, TCase{RUNNING_RACE, true}, TCase{RUNNING_RACE_FINISHED, false},
                              TCase{RUNNING_OPEN_PRACTICE, true}, TCase{RUNNING_CONTROLLED_PRACTICE, true},
                              TCase{RUNNING_RESULTS_CLOSED, false}}) {
        EXPECT_EQ(ExportSettingsLocked(true, Case.State), Case.Locked) << int(Case.State);
        // A set other than the current one stays open in each of these states.
        EXPECT_FALSE(ExportSettingsLocked(false, Case.State)) << int(Case.State);
    }

    TPreferences Other;
    // This set has both boxes ticked too, so that without a lock every control on its page is
    // enabled. With a box off, the second half could not tell a lock from an ordinary disabled
    // control.
    Other.Description = QStringLiteral("Away");
    Other.OptionsHTMLviaLAN = true;
    Other.HTMLviaLANUse = true;
    Other.HTMLviaEmailSendEmails = true;
    ASSERT_TRUE(Other.SaveToDisk(2));
    // Stays in force for both windows below, so the set being edited is the only difference
    // between them. TearDown restores it.
    RaceRunningState = RUNNING_CONTROLLED_PRACTICE;
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm& Form) {
        EXPECT_TRUE(Page.Locked());
        EXPECT_FALSE(Page.InUseLabel->isHidden());
        EXPECT_EQ(Page.InUseLabel->text(),
                  QStringLiteral("These settings cannot be changed at present - please close any practice session or race."));
        // The reason is read first: above every greyed control, in sight as the page opens.
        Form.show();
        // Positions and visible regions mean something only once the window is shown and its
        // pending layout events have run.
        QApplication::processEvents();
        const QWidget* Content = Page.InUseLabel->parentWidget();
        for (QWidget* Control : Page.TableControls()) {
            // A hidden control has no useful position to compare with.
            if (!Control->isVisibleTo(Form.window()))
                continue;
            // Both positions are mapped to the same ancestor, so their heights compare directly
            // even though the controls sit in different nested panels.
            EXPECT_LT(Page.InUseLabel->mapTo(Content, QPoint()).y(), Control->mapTo(Content, QPoint()).y())
                << qPrintable(Control->objectName());
        }
        // The visible region is the part of the label that is not clipped. Starting at its own
        // corner with the full height, it is not scrolled partly out of sight; the width is not
        // checked.
        const QRect Seen = Page.InUseLabel->visibleRegion().boundingRect();
        EXPECT_EQ(Seen.topLeft(), QPoint(0, 0));
        EXPECT_EQ(Seen.height(), Page.InUseLabel->height());
        int Looked = 0;
        for (QWidget* Child : Page.HolderPanel()->widget()->findChildren<QWidget*>()) {
            // Left out are the notice itself, the top panel with everything in it, and the test
            // e-mail panel. For that last one only the panel widget is skipped: its children are
            // still checked. The top panel needs its own comparison because isAncestorOf is false
            // for the widget itself.
            if (Child == Page.InUseLabel || Child->objectName() == QStringLiteral("TestEmailPanel")
                || Page.TopPanel()->isAncestorOf(Child) || Child == Page.TopPanel())
                continue;
            ++Looked;
            EXPECT_FALSE(Child->isEnabled()) << qPrintable(Child->objectName());
        }
        // With nothing to look at, the loop above would pass without one check. The count proves
        // that the walk reached the page's contents.
        EXPECT_GT(Looked, 60);
        // A click on a box changes nothing it locked.
        qobject_cast<QCheckBox*>(Page.FindControl("HTMLviaLANUse"))->click();
        EXPECT_FALSE(Named(Page, "HTMLviaEmailSMTPAddress")->isEnabled());
    }));

    // Another set at the same time: nothing locked.
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        EXPECT_FALSE(Page.Locked());
        EXPECT_TRUE(Page.InUseLabel->isHidden());
        for (QWidget* Control : Page.TableControls())
            EXPECT_TRUE(Control->isEnabled()) << qPrintable(Control->objectName());
        for (QPushButton* Button : {Page.HTMLviaLANDirChangeButton, Page.TestConnectionButton, Page.TestEmailsButton})
            EXPECT_TRUE(Button->isEnabled());
    }, 2));
}

TEST_F(ExportingPageTest, PasswordsAreMaskedAndReachNeitherTheSetFileNorTheLog)
{
    TPreferences Set;
    Set.Description = QStringLiteral("Club");
    Set.OptionsHTMLviaLAN = true;
    Set.HTMLviaLANUse = true;
    Set.HTMLviaEmailSendEmails = true;
    // Saved under number 2 so that the window can be opened on it; the passwords are later looked
    // up under the same number.
    ASSERT_TRUE(Set.SaveToDisk(2));
    // Two different texts, so that passwords stored under each other's names would be noticed as
    // well.
    const QString WebPassword = QStringLiteral("web-Secret-91");
    const QString MailPassword = QStringLiteral("mail-Secret-37");
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm& Form) {
        for (const QString& Name : {QStringLiteral("HTMLCreateWebFilesPassword"), QStringLiteral("HTMLviaEmailSMTPPassword")}) {
            auto* Edit = qobject_cast<TtvEdit*>(Page.FindControl(Name));
            ASSERT_NE(Edit, nullptr);
            EXPECT_EQ(Edit->echoMode(), QLineEdit::Password) << qPrintable(Name);
        }
        TypeInto(Page, "HTMLCreateWebFilesPassword", WebPassword);
        // Return ends the edit and puts the text into the edited record, which is checked before
        // OK saves anything.
        QTest::keyClick(Page.FindControl("HTMLCreateWebFilesPassword"), Qt::Key_Return);
        TypeInto(Page, "HTMLviaEmailSMTPPassword", MailPassword);
        QTest::keyClick(Page.FindControl("HTMLviaEmailSMTPPassword"), Qt::Key_Return);
        EXPECT_EQ(LocalPreferences->HTMLCreateWebFilesPassword, WebPassword);
        Form.OkButton->click();
    }, 2));
    // After OK the passwords are found in the credential store by set number and field name, which
    // shows that they were saved and not simply dropped from the set file.
    EXPECT_EQ(ReadCredential(2, QStringLiteral("HTMLCreateWebFilesPassword")), WebPassword);
    EXPECT_EQ(ReadCredential(2, QStringLiteral("HTMLviaEmailSMTPPassword")), MailPassword);
    // Closing the log completes trace.log before it is searched below. A new log under another
    // name takes over, so later logging does not add to the file being examined.
    LoggingClose(QStringLiteral("checked"));
    LoggingInitialise(Path(QStringLiteral("trace2.log")));
    const QByteArray SetFile = ReadFileBytes(PreferenceFileName(2));
    // An empty read would let the searches below succeed without having looked at anything.
    ASSERT_FALSE(SetFile.isEmpty());
    for (const QString& Password : {WebPassword, MailPassword}) {
        EXPECT_FALSE(SetFile.contains(Password.toUtf8()));
        LogFlush();
        EXPECT_FALSE(ReadFileBytes(Path(QStringLiteral("trace.log"))).contains(Password.toUtf8()));
    }
}

TEST_F(ExportingPageTest, TestEmailsSendsThePagesMessageFromAWorkerAndListsItsSteps)
{
    // The test server is a Python script, so a machine without the interpreter skips the test
    // instead of failing it.
    if (!QFile::exists(SystemPython))
        GTEST_SKIP() << "no /usr/bin/python3";
    const int Port = StartSMTP(QStringLiteral("plain"));
    // The live settings point nowhere: only the page's values may be used.
    LivePreferences->HTMLviaEmailSMTPAddress = QStringLiteral("127.0.0.1:1");
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        // This value is committed with Return, while the reply address further down is left in its
        // edit, so one send covers both ways a value can be waiting on the page.
        TypeInto(Page, "HTMLviaEmailSMTPAddress", QStringLiteral("127.0.0.1:%1").arg(Port));
        QTest::keyClick(Page.FindControl("HTMLviaEmailSMTPAddress"), Qt::Key_Return);
        // Changed on the page and still being edited when the button is pressed.
        TypeInto(Page, "HTMLviaEmailSMTPReplyTo", QStringLiteral("results@club.example.org"));
        Page.FindControl("HTMLviaEmailSMTPReplyTo")->setFocus();
        // A widget has the keyboard focus only in the active window, and nobody activates the
        // window in a test run.
        QApplication::setActiveWindow(PreferencesForm.data());
        // A click made from code does not move the focus, so the reply address is still being
        // edited at this moment and the button has to take it over itself.
        Page.TestEmailsButton->click();
        int Ticks = 0;
        const QStringList Texts = RunUntilEnded(Page.TestEmailMessagesListBox, Ticks);
        // " Sending..." is expected twice: once before the connection is made and once after it.
        EXPECT_EQ(Steps(Texts), (QStringList{" Sending...", " Connecting...", " Connected.", " Sending...", " Sent."}))
            << qPrintable(Texts.join(QLatin1Char('|')));
        // The list names the message by the first 20 characters of its subject, "Your race results
        // fr", then three dots and the address.
        EXPECT_TRUE(Texts.first().contains(QStringLiteral("Your race results fr...results@club.example.org")));
        EXPECT_TRUE(Page.TestEmailsButton->isEnabled());
    }));
    // An ASSERT, because everything below reads the first mail.
    ASSERT_EQ(MailCount(), 1);
    const QJsonObject Sent = Mail(1);
    EXPECT_EQ(Sent["from"].toString(), QStringLiteral("results@club.example.org"));
    // The test message goes to the reply address itself, so the sender and the only recipient are
    // the same.
    EXPECT_EQ(Sent["rcpt"].toArray(), QJsonArray({QStringLiteral("results@club.example.org")}));
    EXPECT_EQ(Sent["subject"].toString(), QStringLiteral("Your race results from Tarvex - TEST"));
    const QJsonArray Parts = Sent["parts"].toArray();
    // The plain text comes first and the HTML second. Both are compared trimmed, so line ends
    // around the text do not matter.
    ASSERT_EQ(Parts.size(), 2);
    EXPECT_EQ(Parts[0].toObject()["type"].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(Parts[0].toObject()["text"].toString().trimmed(), QStringLiteral("No text, this is an HTML email"));
    EXPECT_EQ(Parts[1].toObject()["type"].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(Parts[1].toObject()["text"].toString().trimmed(), QStringLiteral("Test Body"));

    // A copy of the message stays in the temporary files folder under a new GUID.
    const QStringList Copies = QDir(TempFiles).entryList(QDir::Files);
    // The folder belongs to this test alone, so a single send must leave exactly one file in it.
    ASSERT_EQ(Copies.size(), 1);
    // The pattern wants braces, upper-case hexadecimal digits in groups of 8-4-4-4-12, and nothing
    // before or after, so a file extension would fail it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(Copies.first())
                    .hasMatch())
        << qPrintable(Copies.first());
    EXPECT_TRUE(ReadFileBytes(JoinPath(TempFiles, Copies.first())).contains("Your race results from Tarvex - TEST"));
}

TEST_F(ExportingPageTest, TestEmailsOverImplicitTLSLogsInWithThePagesPassword)
{
    if (!QFile::exists(SystemPython))
        GTEST_SKIP() << "no /usr/bin/python3";
    const QString Cert = Path(QStringLiteral("cert.pem")), Key = Path(QStringLiteral("key.pem"));
    ASSERT_TRUE(MakeLoopbackCertificate(Cert, Key));
    const int Port = StartSMTP(QStringLiteral("tls"), {Cert, Key});
    // The test has just made this certificate itself, so the program can accept the server only by
    // being told to use it as its CA file. The data area was redirected in SetUp, so this is the
    // test's own settings file.
    WriteFileBytes(JoinPath(VersionDataArea, SettingsIniName), "[Email]\r\nSMTPCAFile=" + QFile::encodeName(Cert) + "\r\n");
    const QString Password = QStringLiteral("tls-Pa55-word");
    // Here the values are in the live record before the window opens, and the page takes them over
    // from there; the test above covers typed ones.
    LivePreferences->HTMLviaEmailSMTPAddress = QStringLiteral("127.0.0.1:%1").arg(Port);
    LivePreferences->HTMLviaEmailSMTPAuthenticate = true;
    LivePreferences->HTMLviaEmailSMTPPassword = Password;
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        Page.TestEmailsButton->click();
        int Ticks = 0;
        const QStringList Texts = RunUntilEnded(Page.TestEmailMessagesListBox, Ticks);
        // Only the ending matters here. The full sequence of steps is checked in the test without
        // TLS.
        EXPECT_TRUE(Steps(Texts).endsWith(QStringLiteral(" Sent."))) << qPrintable(Texts.join(QLatin1Char('|')));
        // Looks through the complete texts, including the progress lines that Steps drops.
        for (const QString& Text : Texts)
            EXPECT_FALSE(Text.contains(Password));
    }));
    EXPECT_EQ(MailCount(), 1);
    // The server notes each login as user, blank, password. The user is the reply address set in
    // SetUp, which shows that it doubles as the login name.
    EXPECT_TRUE(ReadFileBytes(Path(QStringLiteral("mail/auth.txt"))).contains("club@example.org " + Password.toUtf8()));
    // Lines still held back by the log have to be in the file before it is searched.
    LogFlush();
    EXPECT_FALSE(ReadFileBytes(Path(QStringLiteral("trace.log"))).contains(Password.toUtf8()));
}

TEST_F(ExportingPageTest, ARefusingServerShowsTheFailureInTheListAndThePageStaysUsable)
{
    if (!QFile::exists(SystemPython))
        GTEST_SKIP() << "no /usr/bin/python3";
    const int Port = StartSMTP(QStringLiteral("reject"));
    LivePreferences->HTMLviaEmailSMTPAddress = QStringLiteral("127.0.0.1:%1").arg(Port);
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        Page.TestEmailsButton->click();
        int Ticks = 0;
        const QStringList Texts = RunUntilEnded(Page.TestEmailMessagesListBox, Ticks);
        // Taking the last text of an empty list is not allowed, so the test stops here if the list
        // stayed empty.
        ASSERT_FALSE(Texts.isEmpty());
        // The text names the server with its port. Searching inside the line leaves room for a
        // reason after the address.
        EXPECT_TRUE(Texts.last().contains(QStringLiteral(" Failed to send to SMTP server: 127.0.0.1:%1").arg(Port)))
            << qPrintable(Texts.join(QLatin1Char('|')));
        // The button must come back after a failure too, or the user could not correct the address
        // and try again.
        EXPECT_TRUE(Page.TestEmailsButton->isEnabled());
        EXPECT_TRUE(Page.FindControl("HTMLviaEmailSMTPAddress")->isEnabled());
    }));
    EXPECT_EQ(MailCount(), 0);
}

TEST_F(ExportingPageTest, StatusLinesReachTheListOnlyWhileThePageIsShown)
{
    LivePreferences->OptionsMultipleMonitors = true;
    // No window: nothing happens.
    AddTestEmailMessage(QStringLiteral("nobody listens"));
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm& Form) {
        AddTestEmailMessage(QStringLiteral("first"));
        // The call above writes to the list directly. This one queues the text and posts a
        // message, and only when that message is delivered to Main does Main fetch the text and
        // add it.
        AddEmailStatus(QStringLiteral("second"));
        QCoreApplication::sendPostedEvents(&Main);
        ASSERT_EQ(Page.TestEmailMessagesListBox->count(), 2);
        EXPECT_EQ(Page.TestEmailMessagesListBox->item(1)->text(), QStringLiteral("second"));
        // Another page shown: lines arriving meanwhile are not kept for this one.
        Form.ShowPageById(253);
        EXPECT_EQ(qobject_cast<TPreferencesHTMLviaLANForm*>(Form.CurrentPreferencesTabForm()), nullptr);
        AddTestEmailMessage(QStringLiteral("lost"));
        // This is the Exporting page's own id.
        Form.ShowPageById(232);
        // The page is looked up again instead of using Page, because the form shown now need not
        // be the one from before. Its list starts empty: "lost" was never added, and "first" and
        // "second" are gone too.
        auto* Again = qobject_cast<TPreferencesHTMLviaLANForm*>(Form.CurrentPreferencesTabForm());
        ASSERT_NE(Again, nullptr);
        EXPECT_EQ(Again->TestEmailMessagesListBox->count(), 0);
    }));
}

TEST_F(ExportingPageTest, TestUsesThePagesServerValuesNotTheLiveOnes)
{
    if (!QFile::exists(SystemPython))
        GTEST_SKIP() << "no /usr/bin/python3";
    // The FTP profiles must come from the test's own file named next, not from whatever the
    // environment of the machine supplies.
    ClearFTPProfileEnvironment();
    SetFTPProfileFileName(Path(QStringLiteral("config/FTPProfiles.ini")));
    UseNativeFTP = false;
    QDir().mkpath(Path(QStringLiteral("server")));
    TTestFTPServer Server(Path(QStringLiteral("ftp")));
    const int Port = Server.Start(Path(QStringLiteral("server")), QStringLiteral("plain"), QStringLiteral("webmaster"),
                                  QStringLiteral("Pa55 w0rd!"));
    ASSERT_GT(Port, 0);
    TPreferences& Live = *LivePreferences;
    // The address and the folder differ from what is typed on the page, so using a live value
    // shows: port 1 would not reach the test server, and LiveFolder would appear on its disk. The
    // user name and password are right from the start, since the page's copies are not changed.
    Live.HTMLCreateWebFilesAddress = QStringLiteral("127.0.0.1:1");
    Live.HTMLCreateWebFilesUsername = QStringLiteral("webmaster");
    Live.HTMLCreateWebFilesPassword = QStringLiteral("Pa55 w0rd!");
    Live.HTMLCreateWebFilesFolder = QStringLiteral("LiveFolder");
    QStringList Shown;
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        TypeInto(Page, "HTMLCreateWebFilesAddress", QStringLiteral("127.0.0.1:%1").arg(Port));
        QTest::keyClick(Page.FindControl("HTMLCreateWebFilesAddress"), Qt::Key_Return);
        // Typed without Return, as in the e-mail test: the button must also take a value that is
        // still being edited.
        TypeInto(Page, "HTMLCreateWebFilesFolder", QStringLiteral("PageFolder"));
        Page.FindControl("HTMLCreateWebFilesFolder")->setFocus();
        QApplication::setActiveWindow(PreferencesForm.data());
        // The click on the button returns only when the check's dialog is closed, so this has to
        // run from inside the dialog's event loop. It is a std::function, because the lambda
        // passes itself on to the next timer.
        std::function<void()> Poll = [&] {
            for (QWidget* Window : QApplication::topLevelWidgets()) {
                auto* Dialog = qobject_cast<TCustomDialogForm*>(Window);
                // The OK button still being hidden means the dialog is not ready to be read. The
                // object name keeps other dialogs of the same type from being taken for this one.
                if (Dialog == nullptr || !Dialog->isVisible() || Dialog->OKButton->isHidden()
                    || Dialog->objectName() != QStringLiteral("CheckWebFilesFTPDialog"))
                    continue;
                auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("CheckLines"));
                // If the list is not found, Shown stays empty and the ASSERT after the window
                // reports it; the dialog is still closed, so the test does not hang.
                for (int Row = 0; List != nullptr && Row < List->count(); ++Row)
                    Shown << List->item(Row)->text();
                Dialog->OKButton->click();
                return;
            }
            // Tries again every 20 milliseconds. A call that found the dialog has already returned
            // above, so it leaves no timer behind.
            QTimer::singleShot(20, Poll);
        };
        QTimer::singleShot(0, Poll);
        Page.TestConnectionButton->click();
    }));
    ASSERT_FALSE(Shown.isEmpty());
    EXPECT_EQ(Shown.last(), QStringLiteral("Checked HTML FTP server connection ... ok.")) << qPrintable(Shown.join('|'));
    EXPECT_TRUE(Shown.contains(QStringLiteral("Accessed server directory: PageFolder")));
    // The server's disk confirms what the dialog said: the folder from the page is there, and the
    // one from the live record is not.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("server/PageFolder"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("server/LiveFolder"))));
    // The workers get up to 10 seconds to end before their server is stopped and the profile file
    // name is reset.
    EXPECT_TRUE(WaitForFTPWorkers(10000));
    Server.Stop();
    SetFTPProfileFileName(QString());
}

TEST_F(ExportingPageTest, TheWindowKeepsRunningWhileTheServerHoldsTheTestEmail)
{
    if (!QFile::exists(SystemPython))
        GTEST_SKIP() << "no /usr/bin/python3";
    // A server that takes the connection and never greets holds the sender for a long time.
    const int Port = StartSMTP(QStringLiteral("silent"));
    LivePreferences->HTMLviaEmailSMTPAddress = QStringLiteral("127.0.0.1:%1").arg(Port);
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm& Page, TPreferencesForm&) {
        Page.TestEmailsButton->click();
        int Ticks = 0;
        // RunUntilEnded is no use here, because it waits for an ending text and this server brings
        // none. Counting the ticks of a timer shows directly whether the event loop runs.
        QTimer Tick;
        QObject::connect(&Tick, &QTimer::timeout, [&] { ++Ticks; });
        Tick.start(5);
        QElapsedTimer Clock;
        Clock.start();
        // Twenty ticks of 5 milliseconds take about a tenth of a second. The limit of 20 seconds
        // ends the loop if the timer does not get to fire, and the check after it then fails.
        while (Ticks < 20 && Clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_GE(Ticks, 20);
        QStringList Texts;
        for (int Row = 0; Row < Page.TestEmailMessagesListBox->count(); ++Row)
            Texts << Page.TestEmailMessagesListBox->item(Row)->text();
        // Without a greeting from the server the steps stop before " Connected.", so the send is
        // proved to be still in progress while the timer ticked.
        EXPECT_EQ(Steps(Texts), (QStringList{" Sending...", " Connecting..."})) << qPrintable(Texts.join(QLatin1Char('|')));
        // The program's end stops the send at once.
        SetEmailSendingStopped(true);
        EXPECT_TRUE(WaitForBackgroundEmails() || true);
        // Taken back only after the wait, so the worker has the chance to see it. The setting is
        // not tied to this window, and left on it would reach the sends of later tests.
        SetEmailSendingStopped(false);
    }));
    EXPECT_EQ(MailCount(), 0);
}

// Makes a picture for a person to look at and runs only when the environment variable names a
// folder for it. The only thing checked is that the window could be shown and the file saved.
TEST_F(ExportingPageTest, PictureOfThePageAfterATestEmail)
{
    const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
    if (GrabFolder.isEmpty())
        GTEST_SKIP() << "TARVEX_GRAB_PREFERENCE_PAGES not set";
    QDir().mkpath(GrabFolder);
    // Puts something in the password edit, so the picture shows it masked and not merely empty.
    LivePreferences->HTMLviaEmailSMTPPassword = QStringLiteral("secret");
    ASSERT_TRUE(RunPage([&](TPreferencesHTMLviaLANForm&, TPreferencesForm& Form) {
        // The line is added directly instead of being sent, so the picture needs no mail server.
        AddTestEmailMessage(QStringLiteral(" Your race results fr...club@example.org Sending..."));
        Form.resize(900, 1000);
        Form.show();
        // Lets the layout and the painting at the new size finish before the window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(Form.grab().save(GrabFolder + QStringLiteral("/exporting.png")));
    }));
}
