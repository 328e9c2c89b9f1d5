#pragma once
// Two ways to build a whole meeting in one step: the fixed sample meeting a new user can race at
// once, and the wizard that makes a meeting folder with one race row per chosen database class.

#include <QList>
#include <QString>

// The folder below the meeting results root that holds the sample meeting.
inline const QString TestMeetingFolderName = QStringLiteral("My Test Meeting");

// Builds the sample meeting in "My Test Meeting" and opens the meeting setup screen on it.
// DeveloperMode also gives the first two rows and the club sets transponder numbers. Asks first
// when the open meeting has unsaved changes or the folder already holds a meeting; false when
// the operator kept what was there.
bool SetupTestMeeting(bool DeveloperMode);

// What the wizard dialog asks.
struct TWizardAnswers {
    QString Folder;
    int Heats = 3;
    int Finals = 1;
    int Duration = 5;
    int ResortBeforeRound = 0;
    QList<int> Classes;  // database class numbers, in list order
};

// Makes the meeting the answers describe; false, after the error, when the folder name is
// empty, leaves the results root, already holds entries or cannot be used.
bool ApplyWizardAnswers(const TWizardAnswers& Answers);

// The meeting setup screen's "Wizard" command: the database check, the question about unsaved
// changes, the dialog, then ApplyWizardAnswers.
void WizardButtonClick();

// The wizard dialog; false unless OK ended it.
bool AskWizardAnswers(TWizardAnswers& Answers);
