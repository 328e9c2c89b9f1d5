#include "shell/StartupWizard.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvTranslation.h"
#include "kit/tvUtilities.h"
#include "kit/tvWaitBox.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvWindowUtilities.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingLoad.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "preferences/LoadPreferences.h"
#include "progression/Marshals.h"
#include "progression/NextRaceGrid.h"
#include "race/CurrentStandings.h"
#include "results/FrequencyClash.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingTemplates.h"
#include "setup/MeetingsScreen.h"
#include "setup/RunningOrder.h"
#include "shell/MainForm.h"

#include <QDir>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>

// When this is set, its answer is used as it stands, list rows included, and no window is built.
TSeam<TStartupWizardDialog> StartupWizardDialog;

namespace {

const QString StartupWizardLogName = QStringLiteral("StartupWizard");
const QString StartupWizardLineBreak = QStringLiteral("\r\n");

// The dialog's width, and the height of each of its two lists.
constexpr int WizardClientWidth = 350;
constexpr int RadioWidth = 280;
constexpr int LabelWidth = 330;
constexpr int StartupWizardListHeight = 80;
constexpr int StartupWizardGap = 10;

// Shows the current meeting again on the main window, as after a race.
void ShowCurrentMeeting()
{
    DisplayMarshals(0, false);
    DisplayNextRaceGrid();
    DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
    ClockTickCounter = -1;
}

// No meeting: the tables are emptied and every window shows so, the standings strip too.
void ShowWizardNoMeeting()
{
    // The tables are emptied before the display calls below, which would otherwise still show the
    // meeting loaded for the offer.
    InitEnt(false);
    ShowCurrentMeeting();
    UpdateCurrentResults(false);
}

// Index is a row of the dialog's list, not a set number: with PreferenceSets holding 3 and 7, row
// 1 means set 7. No selection (-1) keeps the present set, and so does choosing the set already in
// use.
void LoadChosenPreferenceSet(const TStartupWizardOffer& Offer, int Index)
{
    if (Index < 0 || Index >= Offer.PreferenceSets.size())
        return;
    const int SetNumber = Offer.PreferenceSets[Index];
    if (SetNumber == CurrentPreferenceNumber)
        return;
    // The form sizes are saved while the old set is still the current one, and loaded again once
    // the new set is in place.
    SaveAllFormSizes();
    CurrentPreferenceNumber = uint16_t(SetNumber);
    LoadPreferences(SetNumber, true, -1, true, false);
    LoadAllFormSizes();
}

// The dialog itself; it stays on screen, disabled, while the answer is carried out.
class TWizardWindow {
public:
    // Needs an offer with all five captions: the radio buttons are reached by their
    // TStartupWizardChoice value, and the template list is made only on reaching the fourth. The
    // controls are children of the dialog and are destroyed with it.
    explicit TWizardWindow(const TStartupWizardOffer& Offer) : FDialog(new TCustomDialogForm())
    {
        FDialog->setObjectName(QStringLiteral("StartupWizardDialog"));
        // It waits for a choice and opens nothing while it does: a window opened meanwhile
        // (on a timer) goes under it.
        MarkAsQuestionBox(FDialog);
        FDialog->SetIcon(IconQuestion);
        FDialog->SetClientWidth(WizardClientWidth);
        FDialog->setWindowTitle(TranslateText(StartupWizardCaption));
        FDialog->SetText(Offer.Message);
        const int Left = FDialog->HeaderRichEdit->x();
        int Top = FDialog->TopOfUserArea;
        for (int I = 0; I < Offer.Choices.size(); ++I) {
            auto* Radio = new QRadioButton(Offer.Choices[I], FDialog);
            Radio->setObjectName(QStringLiteral("WizardChoice%1").arg(I + 1));
            // The caption stands on the left of the round button.
            Radio->setLayoutDirection(Qt::RightToLeft);
            Radio->setGeometry(Left, Top, RadioWidth, Radio->sizeHint().height());
            Top += Radio->height();
            FRadios.append(Radio);
            if (I == int(TStartupWizardChoice::NewFromTemplate)) {
                // The template list stands directly under its radio button, with no row
                // preselected. It pushes the last choice down by 90 pixels, 80 for the list and 10
                // for the gap.
                FTemplates = MakeList(QStringLiteral("WizardTemplates"), Offer.Templates, -1, Left, Top);
                Top += FTemplates->height() + StartupWizardGap;
            }
        }
        FRadios[int(TStartupWizardChoice::NewFromTemplate)]->setEnabled(Offer.TemplateChoiceEnabled());
        auto* Label = new QLabel(StartupWizardPreferenceLabel, FDialog);
        QFont Bold = Label->font();
        Bold.setBold(true);
        Label->setFont(Bold);
        Top = FRadios.last()->y() + FRadios.last()->height() + StartupWizardGap;
        Label->setGeometry(Left, Top, LabelWidth, Label->sizeHint().height());
        Top += Label->height();
        FPreferences = MakeList(QStringLiteral("WizardPreferenceSets"), Offer.PreferenceTexts, Offer.PreferencePreselected,
                                Left, Top);
        // Radio buttons with the same parent exclude one another, so the second check takes over
        // from this one.
        FRadios[int(TStartupWizardChoice::CloseWizard)]->setChecked(true);
        FRadios[int(Offer.Preselected)]->setChecked(true);
        FDialog->OKButton->show();
        FDialog->CancelButton->show();
        FDialog->PositionButtonsAndSize();
    }
    // Closes the dialog when the object goes out of scope, so the caller's scope decides how long
    // it stays on screen. The pointer is null if the dialog was destroyed earlier.
    ~TWizardWindow()
    {
        if (FDialog)
            FDialog->CloseLock();
    }
    // A copy would share the dialog, and both destructors would try to close it.
    TWizardWindow(const TWizardWindow&) = delete;
    TWizardWindow& operator=(const TWizardWindow&) = delete;

    TStartupWizardAnswer Wait()
    {
        TStartupWizardAnswer Answer;
        const int Result = FDialog->ShowLockAndWait(false);
        // If the dialog was destroyed during the wait, its radio buttons and lists went with it
        // and must not be read; this counts as a cancel.
        if (!FDialog) {
            Answer.Cancelled = true;
            return Answer;
        }
        // Disabled rather than closed, so that no second answer can be given while the first is
        // carried out.
        FDialog->setEnabled(false);
        Answer.Cancelled = Result == mrCancel || Result == mrAbort;
        // The position in FRadios is the enum value, because the buttons were added in the order
        // of the choices.
        for (int I = 0; I < FRadios.size(); ++I) {
            if (FRadios[I]->isChecked())
                Answer.Choice = TStartupWizardChoice(I);
        }
        // Both rows are reported whatever the choice; the template row matters only for
        // NewFromTemplate.
        Answer.Template = SelectedRow(FTemplates);
        Answer.PreferenceSet = SelectedRow(FPreferences);
        return Answer;
    }

private:
    QListWidget* MakeList(const QString& Name, const QStringList& Items, int Selected, int Left, int Top)
    {
        auto* List = new QListWidget(FDialog);
        List->setObjectName(Name);
        List->addItems(Items);
        // A Selected outside the items, such as -1, leaves the list without a selection.
        if (Selected >= 0 && Selected < Items.size())
            List->setCurrentRow(Selected);
        // The list runs from Left to 10 pixels before the dialog's right edge: with Left at 20 it
        // is 350 - 20 - 10 = 320 wide.
        List->setGeometry(Left, Top, WizardClientWidth - Left - StartupWizardGap, StartupWizardListHeight);
        return List;
    }
    // Goes by the selection and not by the current row, since Qt can make a row current without
    // selecting it.
    static int SelectedRow(const QListWidget* List)
    {
        const QList<QListWidgetItem*> Selected = List->selectedItems();
        return Selected.isEmpty() ? -1 : List->row(Selected.first());
    }

    // Becomes null by itself when the dialog is destroyed; the plain pointers below are valid only
    // while it is not null.
    QPointer<TCustomDialogForm> FDialog;
    QList<QRadioButton*> FRadios;
    QListWidget* FTemplates = nullptr;
    QListWidget* FPreferences = nullptr;
};

}  // namespace

TStartupWizardOffer MakeStartupWizardOffer()
{
    // The test for an empty name is needed because QDir takes an empty path as the working
    // directory, which would pass as a meeting folder.
    const bool Found = !SaveDirectory.isEmpty() && QDir(SaveDirectory).exists();
    if (Found) {
        TWaitBox Wait(TranslateText(QStringLiteral("Startup Wizard, checking current meeting...")));
        // Must come before StartupWizardOfferFor, which reads the race number, description and
        // date of the loaded meeting.
        LoadMeetingData(true);
    }
    return StartupWizardOfferFor(Found);
}

// Builds the offer from the globals as they stand and loads no meeting itself. Without a folder
// the message stays empty and the state stays 'N', but the choices and lists are filled all the
// same.
TStartupWizardOffer StartupWizardOfferFor(bool MeetingFolderFound)
{
    TStartupWizardOffer Offer;
    if (MeetingFolderFound) {
        if (OverallRaceNumber == 0) {
            Offer.Message = QStringLiteral("No results found for meeting in ") + StartupWizardLineBreak + SaveDirectory;
        } else if (OverallRaceNumber <= RunningOrderLength()) {
            Offer.Message = QStringLiteral("Current meeting in ") + StartupWizardLineBreak + SaveDirectory + StartupWizardLineBreak + StartupWizardLineBreak +
                            QStringLiteral("was not completed.");
            Offer.State = QLatin1Char('I');
        } else {
            Offer.Message = QStringLiteral("{bCurrent meeting}b in ") + StartupWizardLineBreak + SaveDirectory + StartupWizardLineBreak +
                            QStringLiteral("{bwas completed}b") + StartupWizardLineBreak + QStringLiteral("Meeting description: ") +
                            MeetingDescription + StartupWizardLineBreak + QStringLiteral("Stored in: ") + SaveDirectory + StartupWizardLineBreak +
                            QStringLiteral("Commenced on: ") + MeetingDateText + StartupWizardLineBreak;
            Offer.State = QLatin1Char('C');
        }
    }
    // State 'N' is treated like 'I' here: the first caption is "Continue meeting" and that choice
    // is preselected. A completed meeting preselects a new one instead.
    const bool Completed = Offer.State == QLatin1Char('C');
    // The order must match TStartupWizardChoice, as the index of a caption is cast to that type
    // when the answer is read.
    for (const QString& Caption :
         {Completed ? QStringLiteral("Reload meeting") : QStringLiteral("Continue meeting"), QStringLiteral("Create new meeting"),
          QStringLiteral("Open old meeting"), QStringLiteral("Create new meeting and load from Template"),
          QStringLiteral("Close Wizard")})
        Offer.Choices.append(TranslateText(Caption));
    Offer.Preselected = Completed ? TStartupWizardChoice::NewMeeting : TStartupWizardChoice::ContinueMeeting;
    Offer.Templates = MeetingTemplateNames();
    for (const TPreferenceSetLine& Line : PreferenceSetLines(false, false)) {
        // The size before the append is the index this line is about to get: if the third line is
        // the default, the size is 2 and so is its index. Should several lines be marked, the last
        // one wins.
        if (Line.StartupDefault)
            Offer.PreferencePreselected = int(Offer.PreferenceSets.size());
        Offer.PreferenceSets.append(Line.SetNumber);
        Offer.PreferenceTexts.append(Line.Text);
    }
    return Offer;
}

// The result tells that the setup screen was called up, not that a meeting came of it: it stays
// true when the folder chooser is cancelled.
bool CarryOutStartupWizardAnswer(const TStartupWizardOffer& Offer, const TStartupWizardAnswer& Answer)
{
    bool Opened = false;
    if (Answer.Cancelled || Answer.Choice == TStartupWizardChoice::CloseWizard) {
        // The chosen preference set is not loaded either.
        ShowWizardNoMeeting();
    } else {
        TWaitBox Wait(TranslateText(QStringLiteral("Processing Startup Wizard ...")));
        // Cleared so that the test after the setup screen sees a load made by this answer, not the
        // one made earlier for the offer.
        MeetingDataLoaded = false;
        LoadChosenPreferenceSet(Offer, Answer.PreferenceSet);
        if (Answer.Choice == TStartupWizardChoice::ContinueMeeting) {
            LoadMeetingData(false);
            CheckIfClash(0, nullptr);
            ShowCurrentMeeting();
        } else {
            ShowMeetingsScreen(false, false);
            Opened = true;
            if (SetupMeetingsForm) {
                // True for a plain new meeting and for one from a template, which begins as a new
                // meeting and gets its entries afterwards.
                const bool New = Answer.Choice != TStartupWizardChoice::OpenOldMeeting;
                SetupMeetingsForm->NewMeetingToolButtonClick(New);
                if (New && SetupMeetingsForm)
                    SetupMeetingsForm->raise();
            }
            // The folder chooser cancelled: no meeting is loaded, and the one the wizard looked
            // at is not shown as if it were.
            if (!MeetingDataLoaded) {
                ShowWizardNoMeeting();
                if (SetupMeetingsForm)
                    SetupMeetingsForm->RefreshMeetingScreen(false);
            } else if (Answer.Choice == TStartupWizardChoice::NewFromTemplate && Answer.Template >= 0 &&
                Answer.Template < Offer.Templates.size()) {
                // Reached once the new meeting exists, so the template's entries go into it.
                // Without a valid template row the meeting stays as it was created.
                LoadEntries(false, MeetingTemplateFolder(Offer.Templates[Answer.Template]));
                if (SetupMeetingsForm)
                    SetupMeetingsForm->RefreshMeetingScreen(false);
                // Worked out again after the entries have been replaced.
                OverallRaceNumber = uint16_t(GetNextRaceNumber());
                SetupServices().CleanOutHTMLviaLANFolder();
                if (SetupMeetingsForm)
                    SetupMeetingsForm->raise();
            }
        }
    }
    if (MainForm)
        MainForm->UpdateMainScreen();
    return Opened;
}

// Returns after the real window, if one was used, has been closed. StartupWizard therefore builds
// that window itself when nothing is set to answer in its place.
TStartupWizardAnswer AskStartupWizard(const TStartupWizardOffer& Offer)
{
    if (const TStartupWizardDialog Dialog = StartupWizardDialog.Get())
        return Dialog(Offer);
    TStartupWizardAnswer Answer;
    if (TDialogAnswer Given; AskDialogResponder({TDialogKind::AskRadio, StartupWizardCaption, Offer.Message, Offer.Choices,
                                                 true, int(Offer.Preselected)},
                                                Given)) {
        // Anything but mrOk cancels here, whereas the real window takes only mrCancel and mrAbort
        // as a cancel.
        Answer.Cancelled = Given.ModalResult != mrOk;
        // A choice out of range leaves the default, CloseWizard. Template also keeps its default
        // of -1, so NewFromTemplate answered this way loads no template.
        if (Given.Choice >= 0 && Given.Choice < Offer.Choices.size())
            Answer.Choice = TStartupWizardChoice(Given.Choice);
        Answer.PreferenceSet = Offer.PreferencePreselected;
        return Answer;
    }
    TWizardWindow Window(Offer);
    return Window.Wait();
}

void StartupWizard(bool& Opened, bool* MeetingLoaded)
{
    LogEnter(StartupWizardLogName);
    Opened = false;
    if (LivePreferences != nullptr)
        Sound(LivePreferences->WavStartupWizard);
    const TStartupWizardOffer Offer = MakeStartupWizardOffer();
    TStartupWizardAnswer Answer;
    if (StartupWizardDialog.Get() || DialogResponder.Get()) {
        Answer = AskStartupWizard(Offer);
        Opened = CarryOutStartupWizardAnswer(Offer, Answer);
    } else {
        // The real dialog stays up, disabled, until its answer has been carried out.
        TWizardWindow Window(Offer);
        Answer = Window.Wait();
        Opened = CarryOutStartupWizardAnswer(Offer, Answer);
    }
    // Follows from the answer alone; the other choices give false even when they end with a
    // meeting loaded.
    if (MeetingLoaded != nullptr)
        *MeetingLoaded = !Answer.Cancelled && Answer.Choice == TStartupWizardChoice::ContinueMeeting;
    LogExit(StartupWizardLogName);
}
