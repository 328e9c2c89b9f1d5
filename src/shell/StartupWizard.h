#pragma once
// The question asked once at the end of the boot: what to do with the meeting that was current
// when the program last ran. The offer (texts, choices, lists) and the carrying out of the answer
// are worked out without a window; the dialog only shows the offer and returns the answer.

#include "kit/tvSeam.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The five choices, in the order the dialog shows them.
enum class TStartupWizardChoice { ContinueMeeting, NewMeeting, OpenOldMeeting, NewFromTemplate, CloseWizard };

struct TStartupWizardOffer {
    // 'N' no results (or no meeting folder), 'I' not completed, 'C' completed.
    QChar State = QLatin1Char('N');
    // The header text, markup included; empty without a meeting folder.
    QString Message;
    // The captions of the five choices (translated).
    QStringList Choices;
    TStartupWizardChoice Preselected = TStartupWizardChoice::ContinueMeeting;
    // The template folders' names; the template choice is offered only when there is one.
    QStringList Templates;
    bool TemplateChoiceEnabled() const { return !Templates.isEmpty(); }
    // The preference sets: their numbers and lines; PreferencePreselected is the index of the
    // set named as the start-up default (-1 none).
    QList<int> PreferenceSets;
    QStringList PreferenceTexts;
    int PreferencePreselected = -1;
};

struct TStartupWizardAnswer {
    // Cancel acts as "Close Wizard".
    bool Cancelled = false;
    TStartupWizardChoice Choice = TStartupWizardChoice::CloseWizard;
    // Indexes into the offer's lists; -1 when nothing is selected.
    int Template = -1;
    int PreferenceSet = -1;
};

inline const QString StartupWizardCaption = QStringLiteral("Tarvex Startup Wizard");
inline const QString StartupWizardPreferenceLabel = QStringLiteral("Select a preference file to use:");

// Looks at the current meeting folder (loading its meeting quietly) and builds the offer.
TStartupWizardOffer MakeStartupWizardOffer();
// The offer for the meeting state as it stands (MeetingFolderFound false: no meeting folder).
TStartupWizardOffer StartupWizardOfferFor(bool MeetingFolderFound);

// Carries out Answer; true when the meeting setup screen was opened (a new, old or template
// meeting).
bool CarryOutStartupWizardAnswer(const TStartupWizardOffer& Offer, const TStartupWizardAnswer& Answer);

// Shows the offer and waits for the answer: through StartupWizardDialog when set, else through
// the dialog responder when one answers unseen (a radio question: the choice only, the lists as
// preselected), else the real dialog.
TStartupWizardAnswer AskStartupWizard(const TStartupWizardOffer& Offer);
using TStartupWizardDialog = std::function<TStartupWizardAnswer(const TStartupWizardOffer& Offer)>;
extern TSeam<TStartupWizardDialog> StartupWizardDialog;

// The whole wizard, called by the boot; Opened tells whether the meeting setup screen was opened,
// MeetingLoaded (when given) whether the current meeting was loaded to be continued.
void StartupWizard(bool& Opened, bool* MeetingLoaded = nullptr);
