#pragma once
// The meeting's race results published on MyLaps' results service: one XML document of every
// race result file of the meeting, sent over HTTPS in three form posts (a sign-in that opens a
// session, the log-in with the user's account, the upload). No widgets here: the window
// (output/MyLapsForm) shows the progress texts these routines hand out.
//
// The service's address and identifiers are installation settings (Settings.ini
// [ResultsService]); its default password is kept in the per-user credential store, never in a
// settings file or the log.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class QObject;

// ---- Settings.ini [ResultsService] ----
extern QString ResultsServiceAddress;    // "Address": "host[:port]" or "https://host[:port]"; none by default
extern QString ResultsServiceCAFile;     // "CAFile": certificates to trust besides the system's
extern QString ResultsServiceVendorID;   // "VendorID"
extern QString ResultsServicePackageID;  // "PackageID"
extern QString ResultsServiceUsercode;   // "Usercode": the user code the window starts with
inline const QString DefaultResultsServiceVendorID = QStringLiteral("QWENTRZBKMLF");
inline const QString DefaultResultsServicePackageID = QStringLiteral("KPRHDWQMZNVBXE");
inline const QString DefaultResultsServiceUsercode = QStringLiteral("BrenqoFixsHampit");
inline const QString DefaultResultsServicePassword = QStringLiteral("qz73");
// The credential store's field of the service's default password (installation-wide entry).
inline const QString ResultsServicePasswordField = QStringLiteral("ResultsServicePassword");
// The password the window starts with: the one kept in the credential store, else the default.
QString ResultsServiceDefaultPassword();

// ---- What the window binds ----
extern QString MyLapsUsercode;
extern QString MyLapsPassword;
extern bool MyLapsRememberLogon;  // kept while the program runs; nothing else reads it

// ---- Progress texts ----
inline const QString MyLapsCreatingText = QStringLiteral("Creating XML data for uploading...");
inline const QString MyLapsWritingText = QStringLiteral("Writing to XML file...");
inline const QString MyLapsCompletingText = QStringLiteral("Completing XML data...");
inline const QString MyLapsCreatedText = QStringLiteral("Created XML data.");
// Where the service's address is typed: the installation's settings file, not a preference.
inline const QString MyLapsAddressSettingText = QStringLiteral("Settings.ini, section [ResultsService], key Address");
inline const QString MyLapsNoAddressText =
    QStringLiteral("No MyLaps service address set: type it in ") + MyLapsAddressSettingText + QLatin1Char('.');
inline const QString MyLapsContactingText = QStringLiteral("Contacting MyLaps...");
inline const QString MyLapsConnectFailedText = QStringLiteral("Failed to connect to MyLaps");
inline const QString MyLapsConnectedText = QStringLiteral("Connected to MyLaps");
inline const QString MyLapsLoggingInText = QStringLiteral("Logging in to MyLaps");
inline const QString MyLapsPostFailedText = QStringLiteral("HTML Post command failed");
inline const QString MyLapsAuthReceivedText = QStringLiteral("AUTH received from MyLaps...");
inline const QString MyLapsLoggedInText = QStringLiteral("Logged in to MyLaps");
inline const QString MyLapsLoginFailedText = QStringLiteral("Login failed.");
inline const QString MyLapsUploadFailedText = QStringLiteral("Data upload failed.");
inline const QString MyLapsDataOkText = QStringLiteral("DataOk received from MyLaps...");
inline const QString MyLapsDataSentText = QStringLiteral("Data sent to MyLaps");
inline const QString MyLapsYourUrlText = QStringLiteral("Your URL is ");
inline const QString MyLapsCompletedText = QStringLiteral("MyLaps upload completed ok.");

// The service's paths.
inline const QByteArray MyLapsSignInPath = QByteArrayLiteral("/upload/thirdparty/signin.jsp");
inline const QByteArray MyLapsUploadPath = QByteArrayLiteral("/upload/thirdparty/upload.jsp");
// Every reply is read this far.
inline constexpr qsizetype MyLapsReplyLimit = 1000;
// The service answers in a line or two: a reply longer than this stops the exchange.
inline constexpr qint64 MyLapsReplyBound = 64 * 1024;

using TMyLapsProgress = std::function<void(const QString& Text)>;

// Form encoding of a value: letters A-Z and a-z, digits, "-", "." and "_" stay; a blank becomes
// "+" with Plus and "%20" without; another character up to code 255 becomes "%" and its code in
// two upper-case hexadecimal digits; a character above 255 the "%XX" of each byte of its UTF-8
// form.
QString MyLapsUrlEncode(const QString& Text, bool Plus);

// A run's name: "Heat" + round for a heat round, "Final" + (round - NumberOfHeatRounds) above.
QString MyLapsRunName(int Round);
// A best lap in milliseconds as seconds with 6 significant digits, always with "."; empty for a
// car without one (IsLapTimeSet).
QString MyLapsBestTime(int32_t Milliseconds);

// The document of every race result file of Folder, in name order, in UTF-8; each progress text
// goes to Progress. Empty, after only the first text, when the folder holds no race result file.
QByteArray BuildMyLapsDocument(const QString& Folder, const TMyLapsProgress& Progress);

// What the posts need.
struct TMyLapsAccount {
    QString Address;
    QString CAFile;
    QString VendorID;
    QString PackageID;
    QString PackageUID;  // the owner name
    QString Usercode;
    QString Password;
};
// The account from the settings, the owner name and the user's user code and password.
TMyLapsAccount MyLapsAccountFromSettings(const QString& Usercode, const QString& Password);

// The three posts with Document, on the calling thread; each progress text goes to Progress.
// True when the service took the upload. Never retries and never asks.
bool RunMyLapsExchange(const TMyLapsAccount& Account, const QByteArray& Document, const TMyLapsProgress& Progress);

// RunMyLapsExchange on a worker thread. Progress runs on the calling (main) thread, each text
// through a posted event, while this waits with the thread's events running, so windows repaint
// during the exchange; returns once the worker has ended and every text was handed on.
bool RunMyLapsExchangeInBackground(const TMyLapsAccount& Account, const QByteArray& Document, const TMyLapsProgress& Progress);

// Builds the document of the meeting folder and, when it has races and an address is set, runs
// the exchange in the background: the whole of one "Start Upload".
bool UploadMeetingToMyLaps(const TMyLapsAccount& Account, const TMyLapsProgress& Progress);
