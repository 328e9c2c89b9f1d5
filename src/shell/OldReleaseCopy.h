#pragma once
// The copy of an older release's data area, and of its sounds and pictures, into this release's
// folders: offered by the boot on the first run of a new release and by the main menu at any
// time. Every release keeps its data in its own version folder of the data area, and every
// installed release its "Graphic Files" and "Sound Files" in its own program folder, beside
// the others. After a data copy the program starts again, so that nothing of the old state stays
// in memory.

#include "kit/tvSeam.h"

#include <QString>
#include <QStringList>
#include <functional>

inline const QString OldReleaseCopyCaption = QStringLiteral("Copy Old Data And Settings");
inline const QString GraphicFilesFolderName = QStringLiteral("Graphic Files");
inline const QString SoundFilesFolderName = QStringLiteral("Sound Files");

// The version folders of Folder (names beginning with a digit 1 to 9), sorted.
QStringList VersionFolders(const QString& Folder);
// The folder that holds the installed program versions: the parent of the program's folder.
QString ProgramVersionsFolder();
// The version offered first for Version "year.r": "year.(r - 1)", or r itself when it is 0;
// empty when Version has no release number.
QString PreselectedOldVersion(const QString& Version);

struct TOldReleaseCopyOffer {
    QString Message;  // the dialog's text, markup included
    QStringList DataVersions;
    int DataPreselected = -1;  // index into DataVersions; -1 none
    QStringList ProgramVersions;
    int ProgramPreselected = -1;
    // Some version other than this release's is there to copy.
    bool HasOlderVersion() const;
};

struct TOldReleaseCopyAnswer {
    bool Cancelled = true;
    // The versions taken: empty when its box was not checked or nothing was selected.
    QString DataVersion;
    QString ProgramVersion;
};

TOldReleaseCopyOffer MakeOldReleaseCopyOffer(bool FromMenu);

// Shows the offer and gives the answer: through OldReleaseCopyDialog when set, else through the
// dialog responder when one answers unseen (a yes/no question: Yes takes the boxes as they open),
// else the real dialog.
TOldReleaseCopyAnswer AskOldReleaseCopy(const TOldReleaseCopyOffer& Offer);
using TOldReleaseCopyDialog = std::function<TOldReleaseCopyAnswer(const TOldReleaseCopyOffer& Offer)>;
extern TSeam<TOldReleaseCopyDialog> OldReleaseCopyDialog;

// The dialog and the copies it asks for; after a data copy the program is started again. The
// boot calls it (FromMenu false) on the first run of a release when there is an older version.
void CopyOldDataArea(bool FromMenu);

// Copies every file and folder of Source into Target (files already there are overwritten),
// showing each file in the copy dialog, which it opens when none is. Names beginning with "."
// are skipped, and so are links to folders, so the copy never leaves Source nor loops. A file
// that will not copy is marked failed and the copy goes on. False, with nothing copied, when
// Target is Source or lies inside it.
bool CopyFilesInDirectory(const QString& Source, const QString& Target);
// Closes the copy dialog at the end of a copy run.
void CloseCopyDialog();
// The copy dialog is open.
bool CopyDialogOpen();
// The lines of the copy dialog of the current (or last) copy run.
QStringList CopyProgressLines();
