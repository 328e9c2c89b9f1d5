#pragma once
// Online entries: the club's own FTP server holds, in OnlineEntriesServerFolder, the list of
// meetings open for entry ("MeetingData.dat") and one entries file per meeting
// ("DriverData-" + meeting code + ".dat"), written by an online entry system elsewhere and only
// read here. This unit reads their records and imports a meeting's entries into the current
// meeting; the server work is in OnlineEntriesServer, the windows in their own units.

#include "kit/tvAutoArrays.h"
#include "model/TableColumns.h"

#include <QChar>
#include <QList>
#include <QString>
#include <functional>

inline const QString OnlineEntriesServerFolder = QStringLiteral("/public_html/TarvexOED/");
inline const QString OnlineMeetingListName = QStringLiteral("MeetingData.dat");
inline const QString OnlineEntriesFilePrefix = QStringLiteral("DriverData-");
// Ends a list of variable length inside a record.
inline const QString OnlineListEnd = QStringLiteral("##_##");
// The first frequency of an open 2.4 GHz radio.
inline const QString OpenRadioFrequency = QStringLiteral("2.4Ghz Open");
// A transponder number that stands for "the one the database holds for this class".
inline constexpr int DatabaseTransponderMark = 222;
// The class of a record whose class is blank.
inline const QString BlankClassName = QStringLiteral("<blank class>");

// The meetings of the last meeting list, one index per meeting from 1 in the list's order.
#define TARVEX_ONLINE_MEETING_COLUMNS(X)                       \
    X(TResizeStringX2, ClassNames, QString(), List)            \
    X(TResizeInteger, ClubTrans, 0, Value)                     \
    X(TResizeString, CreatedDate, QString(), Value)            \
    X(TResizeString, CreatedTime, QString(), Value)            \
    X(TResizeString, Currency, QStringLiteral("AUD"), Value)   \
    X(TResizeString, Details, QString(), Value)                \
    X(TResizeBoolean, EmailAddress, false, Value)              \
    X(TResizeBoolean, EmailResults, true, Value)               \
    X(TResizeIntegerX2, EntryLimit, 0, List)                   \
    X(TResizeBoolean, ID3, false, Value)                       \
    X(TResizeString, ID3Description, QString(), Value)         \
    X(TResizeBoolean, MeetingClosed, false, Value)             \
    X(TResizeStringX2, MeetingDate, QString(), List)           \
    X(TResizeString, MeetingName, QString(), Value)            \
    X(TResizeString, MeetingNotes, QString(), Value)           \
    X(TResizeStringX2, Misc3FeeDesc, QString(), List)          \
    X(TResizeIntegerX2, Misc3Import, 0, List)                  \
    X(TResizeIntegerX2, NoCrossEnter1, 0, List)                \
    X(TResizeIntegerX2, NoCrossEnter2, 0, List)                \
    X(TResizeBoolean, PhoneNumber, false, Value)               \
    X(TResizeString, LoggedOnName, QStringLiteral("???"), Value) \
    X(TResizeIntegerX2, Misc3Maximum, 0, List)                 \
    X(TResizeString, PayPalAddress, QString(), Value)          \
    X(TResizeDoubleX2, Misc3Fee, 0.0, List)                    \
    X(TResizeDouble, ClassFeeM1, 0.0, Value)                   \
    X(TResizeDouble, ClassFeeM2, 0.0, Value)                   \
    X(TResizeDouble, ClassFeeM3, 0.0, Value)                   \
    X(TResizeInteger, NoEnterClasses, 3, Value)                \
    X(TResizeDouble, ClassFeeN1, 0.0, Value)                   \
    X(TResizeDouble, ClassFeeN2, 0.0, Value)                   \
    X(TResizeDouble, ClassFeeN3, 0.0, Value)                   \
    X(TResizeDouble, ClassFeeV1, 0.0, Value)                   \
    X(TResizeDouble, ClassFeeV2, 0.0, Value)                   \
    X(TResizeDouble, ClassFeeV3, 0.0, Value)                   \
    X(TResizeBoolean, UseNonVisitFee, false, Value)            \
    X(TResizeBoolean, UseFrequencies, false, Value)            \
    X(TResizeString, ProgVersion, QString(), Value)

class TOnlineEntriesMeetingData {
public:
    TOnlineEntriesMeetingData() = default;
    TOnlineEntriesMeetingData(const TOnlineEntriesMeetingData&) = delete;
    TOnlineEntriesMeetingData& operator=(const TOnlineEntriesMeetingData&) = delete;

    TARVEX_ONLINE_MEETING_COLUMNS(TARVEX_DECLARE_COLUMN)

    void Clear();
    // Meeting pvPosFrom written as meeting pvPosTo of pvDestn.
    void CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TOnlineEntriesMeetingData* pvDestn) const;
    // The meetings held (the length of MeetingName).
    int MeetingCount() const { return MeetingName.GetRealLength(); }
};

// The meetings of the last meeting list downloaded in this run.
extern TOnlineEntriesMeetingData OnlineMeetings;

// One driver entry record. MiscNo[i] is the value of miscellaneous item i (from 1; [0] stays 0).
struct TOnlineEntriesDriverData {
    QString ClassName;
    QString DriverName;
    QString Freqs[3];
    int AMBrc = 0;
    int CarId = 0;
    QString EmailAddress;
    int EnterCode = 0;
    QString PhoneNo;
    int ID1 = 0;
    QChar ID2 = QLatin1Char(' ');
    int ID3Value = 0;
    QList<int> MiscNo{0};
    double Fee = 0.0;
    int EntryStatus = 0;
    int Skill = 0;
    QString Club;
    QString Details;
    QString EnteredDate;
    QString EnteredTime;
    int UserField1 = 0;
    int OtherClass = 0;
    bool SendEmail = false;
    QString ProgVersion;
};

// Stores the items of one meeting record at Meeting of Meetings; false, with the problem in
// Problem, when an item it must have is missing or does not convert (what was read stays).
bool ParseMeetingRecord(const QString& Line, int Meeting, TOnlineEntriesMeetingData& Meetings, QString* Problem = nullptr);
// Empties Meetings and reads a whole meeting list into it from meeting 1; a record that cannot
// be read is reported (PopupError) and left out. Returns the number of meetings.
int ParseMeetingList(const QString& Text, TOnlineEntriesMeetingData& Meetings);

// True when Index is below Count; otherwise reports the record and the item and gives false.
bool CheckRecordItem(const QString& Line, int Index, int Count);
// Reads a driver entry record into Record; false (after CheckRecordItem's report) when the
// record ends before an item its version calls for.
bool DriverRecordToDriverData(const QString& Line, TOnlineEntriesDriverData& Record);

// A meeting code names a local file and a server file: only letters, digits, blank, "_", "."
// and "-", 1 to 64 of them, and never "..".
bool IsSafeMeetingCode(const QString& Code);
// The local file of a meeting's entries, in the temporary-files folder; empty for a code that
// is not safe or a path that would leave that folder.
QString OnlineEntriesLocalFile(const QString& Code);
// The file of a meeting's entries on the server.
QString OnlineEntriesServerFile(const QString& Code);
// The meeting code of a downloaded file's path (empty for a shorter name).
QString MeetingCodeFromFileName(const QString& Path);
// True when Path is where a download from the server goes (a re-import downloads it again).
bool IsDownloadedEntriesFile(const QString& Path);
// "LastImportData.dat" of the temporary-files folder.
QString LastImportDataFile();

// The entries file to import.
extern QString ImportFileName;
// The meeting last chosen in the import window in this run: 0 none yet, -1 a failed choice.
extern int SelectedOnlineMeeting;

// What the import window chose; not kept between windows.
struct TOnlineImportChoices {
    bool IssuePrompt = false;       // ask for unknown classes instead of using them as they are
    bool OverwriteDrivers = true;   // a driver already in the class is overwritten
};

using TImportProgress = std::function<void(const QString& Line)>;

// Imports the records of ImportFileName into the current meeting; a re-import takes only the
// records whose key "LastImportData.dat" does not hold yet.
void ImportEntries(bool ReImport, const TOnlineImportChoices& Choices, const TImportProgress& Progress);
