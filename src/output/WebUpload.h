#pragma once
// The meeting's web files published on the club's web server by FTP (profile 'U' of the FTP
// component): every file of the meeting's reports folder into a folder of the meeting on the
// server, and the overall index page beside those folders that links to every meeting ever
// uploaded. Also the test of the server settings, line by line, for the preferences.

#include "kit/tvSeam.h"

#include <QString>
#include <QStringList>
#include <functional>

class TPreferences;

// Uploads FileName (a path) into the meeting's folder on the server under its own name, or,
// when FileName is empty, every file of the meeting's reports folder (sorted by name; hidden
// entries and folders left out) and then brings the overall index page up to date. Uses the
// web server settings of LivePreferences; every failure is shown in an error dialog and stops
// the upload, leaving the overall index as it was.
void UploadWebFilesToServer(const QString& FileName);

// Tests the web server settings of Settings: connects, makes the server folder (so a missing
// one is created) and changes into it. Each step's line goes to AddLine; true when all went
// well.
bool RunWebFilesFTPCheck(const TPreferences& Settings, const std::function<void(const QString& Line)>& AddLine);

// The short pause after connecting, before the folders are made; keeps the windows alive.
using TWebUploadWaitRoutine = std::function<void(int Milliseconds)>;
extern TSeam<TWebUploadWaitRoutine> WebUploadWait;

// The link lines of the overall index page after this meeting's upload. Of the downloaded page
// PageLines only lines of the form '<A HREF="folder/index.html">text</A><BR>' are kept (IndexName
// the "index" part; folder URL-encoded, or as it is on pages of earlier versions, a plain name:
// none of "/", "\" or ".."; no markup in the reference; no "Website:" line), in their order, each
// written anew with its reference URL-encoded and its text decoded and escaped once, so that a
// line reads the same after any number of uploads. The meeting's own line (MeetingFolder,
// Description as plain text) takes the place of its earlier line, or is added at the end.
QStringList OverallIndexLinks(const QStringList& PageLines, const QString& MeetingFolder, const QString& Description,
                              const QString& IndexName);
