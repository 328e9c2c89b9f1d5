#pragma once
// A race's result (or a practice session) that could not be written is not given up: the
// operator is told why and chooses to try again (after freeing space on the disk, or making the
// folder writable) or to save it into another folder, as often as it takes. Until it is written
// the session stays in memory, the crash state goes on naming it as running (so a restart takes
// it up again, as after a crash) and the meeting does not move on past it.

#include "model/GlobalData.h"

#include <QString>
#include <functional>

// How the operator is asked: a question with answer buttons (the result is minus the 1-based
// position of the button pressed, anything else when none was) and the choice of a folder (true
// with the folder chosen in Folder).
struct TFailedSaveQuestions {
    std::function<int(const QString& Caption, const QString& Text, const QString& Buttons)> AskButtons;
    std::function<bool(const QString& Heading, QString& Folder)> AskFolder;
    // A Yes/No question: true for Yes.
    std::function<bool(const QString& Caption, const QString& Text)> AskYesNo;
    // A message closed with OK.
    std::function<void(const QString& Text)> Tell;
};

// The question's texts, as the operator reads them.
inline const QString FailedSaveButtons = QStringLiteral("Try Again,Save in Another Folder");
inline const QString FailedSaveFolderHeading = QStringLiteral("Select the folder to save into:");

// A correction of a stored race may be given up when its file cannot be written (the disk cannot
// be freed): the stored file stays as it was. A race just run or a practice session never may.
inline const QString DropCorrectionButton = QStringLiteral("Drop the Correction");
inline const QString DropCorrectionCaption = QStringLiteral("Drop the Correction");
struct TFailedSaveDrop {
    bool Allowed = false;
    // What the second question says is lost (the file, and that it stays as it was).
    QString Lost;
};

// A race result belongs in its meeting's folder: one saved into another folder is not found by a
// reload of the meeting. FileName (when given) is where the caller's Write put the file; once it
// is written there the operator is told (and the log) where it is and that it is to be copied
// into MeetingFolder for the meeting to count it after a reload.
struct TSavedOutsideMeeting {
    const QString* FileName = nullptr;
    QString MeetingFolder;
};
// The note told then.
QString SavedOutsideMeetingText(const QString& FileName, const QString& MeetingFolder);

// What Write does: writes into Folder (empty: where the file belongs) and returns true, or false
// with what the operator is told of the failure in Failure (the file and the system's reason).
using TFailedSaveWrite = std::function<bool(const QString& Folder, QString& Failure)>;

// Runs Write until it succeeds. After each failure the operator is told it under Caption, with
// What (the words for what is kept: "the race results") and the two ways on; "Try Again" (and a
// question ended without an answer) writes again where the file belongs, "Save in Another
// Folder" asks for a folder and writes there (a folder not chosen asks again). When Drop allows
// it, a third button "Drop the Correction" gives the write up once a second question, which says
// what is lost, is answered Yes (No asks again). True when written, false when given up.
bool SaveUntilWritten(const QString& Caption, const QString& What, const TFailedSaveWrite& Write,
                      const TFailedSaveQuestions& Ask, const TFailedSaveDrop& Drop = {},
                      const TSavedOutsideMeeting& Outside = {});


// The questions asked through the program's own dialogs: the answer buttons and the folder
// chooser.
TFailedSaveQuestions OperatorFailedSaveQuestions();

// The session whose file is being saved as it closes (RUNNING_NOTHING when none): until it is
// written the crash state records this state instead of the one the program is in.
extern TRaceRunningState SessionAwaitingSave;
