/*
 * Reads comma-separated records of online meetings and driver entries, and merges a driver file
 * into the meeting held in memory. ParseMeetingList fills a meeting table through a one-record
 * scratch table, so a record that fails halfway leaves nothing behind. ImportEntries takes the
 * driver file line by line: parse the record, settle its class row, look the driver up in the
 * database, find a slot, then write the entry and its miscellaneous items. It works on shared
 * state (RaceData, RaceEntries, DriverDatabase, LivePreferences) and needs ImportFileName set
 * beforehand. Keys made of class and driver name are kept in a file between runs, which lets a
 * re-import pass over records already taken.
 */
#include "setup/OnlineEntries.h"

#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvTextFile.h"
#include "kit/tvVersion.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/Frequencies.h"
#include "setup/MeetingFolder.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace TableColumns;

TOnlineEntriesMeetingData OnlineMeetings;
QString ImportFileName;
// WriteMiscItems uses this as an index into OnlineMeetings when it is above 0; with 0 or -1 there
// is no mapping for miscellaneous values, and those that are not zero are reported and dropped.
int SelectedOnlineMeeting = 0;

// The column list in the header drives this body and CopyTo, so a column added there is cleared
// and copied without an edit here.
void TOnlineEntriesMeetingData::Clear() { TARVEX_ONLINE_MEETING_COLUMNS(TARVEX_CLEAR_COLUMN) }

void TOnlineEntriesMeetingData::CopyTo(uint16_t pvPosFrom, uint16_t pvPosTo, TOnlineEntriesMeetingData* pvDestn) const
{
    TARVEX_ONLINE_MEETING_COLUMNS(TARVEX_COPY_RECORD_COLUMN)
}

namespace {

// A meeting record item that does not read.
class EMeetingRecord {
public:
    // Item numbers in this text count from 1, whereas TMeetingItems holds its position from 0.
    QString Problem;
};

// Walks the items of a meeting record; every read checks that the item is there.
class TMeetingItems {
public:
    explicit TMeetingItems(const QString& Line) : FItems(CommaTextSplit(Line)) {}

    int Count() const { return int(FItems.size()); }
    int Position() const { return FIndex; }
    // The next optional item or list begins before the last item (the version).
    bool OptionalAhead(int Items = 1) const { return FIndex + Items - 1 < Count() - 1; }

    // Integer, Real and Flag fetch their item through here, so this one bounds check covers them
    // too.
    QString Text()
    {
        if (FIndex >= Count())
            throw EMeetingRecord{QStringLiteral("item %1 is missing").arg(FIndex + 1)};
        return FItems[FIndex++];
    }
    int Integer()
    {
        const QString Item = Text();
        bool Ok = false;
        const int Value = Item.toInt(&Ok);
        // Text has already moved FIndex on, so it now equals the one-based number of the item just
        // read: after the first item FIndex is 1.
        if (!Ok)
            throw EMeetingRecord{QStringLiteral("item %1 (\"%2\") is not a whole number").arg(FIndex).arg(Item)};
        return Value;
    }
    double Real()
    {
        const QString Item = Text();
        try {
            // The conversion error is turned into EMeetingRecord so that ParseMeetingRecord has
            // one kind of failure to catch.
            return ParseDecimal(Item);
        } catch (const EConvertError&) {
            throw EMeetingRecord{QStringLiteral("item %1 (\"%2\") is not a number").arg(FIndex).arg(Item)};
        }
    }
    bool Flag()
    {
        // Accepts the words in either case and otherwise a number, where anything but zero is
        // true: "-1" and "1" give true, "0" gives false.
        const QString Item = Text();
        if (Item.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (Item.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        try {
            return ParseDecimal(Item) != 0.0;
        } catch (const EConvertError&) {
            throw EMeetingRecord{QStringLiteral("item %1 (\"%2\") is not True or False").arg(FIndex).arg(Item)};
        }
    }
    // A list up to its end item, read by Read into positions 1, 2, ...; it stops before item
    // Limit (the end of the line when -1) also without the end item.
    template <class TRead>
    void List(TRead Read, int Limit = -1)
    {
        // Without a limit the end mark is compulsory and running out of items throws. With a limit
        // the list may simply stop there: in a record of 22 items Last is 21, so an unmarked list
        // starting at index 18 reads 18, 19 and 20 and leaves 21, the version, alone.
        const int End = Limit < 0 ? Count() : Limit;
        for (int Position = 1;; ++Position) {
            if (FIndex >= End) {
                if (Limit < 0)
                    throw EMeetingRecord{QStringLiteral("the list ending at item %1 has no end mark").arg(FIndex)};
                return;
            }
            if (FItems[FIndex] == OnlineListEnd) {
                // The end mark is consumed here, so the next read starts at the item behind the
                // list.
                ++FIndex;
                return;
            }
            // Read has to take at least one item; otherwise FIndex stands still and the loop does
            // not end.
            Read(Position);
        }
    }
    QString Last() const { return FItems.isEmpty() ? QString() : FItems.last(); }

private:
    QStringList FItems;
    int FIndex = 0;
};

// The value of a whole number's leading digits (with its sign); 0 when there are none.
int LeadingInteger(const QString& Text)
{
    // Text behind the digits is ignored: "12abc" gives 12 and "-3x" gives -3. The expression is
    // static, so it is built once and not for each item.
    static const QRegularExpression Leading(QStringLiteral("^[+-]?[0-9]+"));
    const QRegularExpressionMatch Match = Leading.match(Text);
    if (!Match.hasMatch())
        return 0;
    bool Ok = false;
    const int Value = Match.captured().toInt(&Ok);
    // Digits beyond the range of int, such as 99999999999, match the expression but fail to
    // convert, and give 0 as well.
    return Ok ? Value : 0;
}

}  // namespace

// Items carry no names, so the order of the reads below is the record format; moving one shifts
// the columns behind it. Values go into M as they are read, and a failure leaves the earlier ones
// there, which is why ParseMeetingList passes a scratch table.
bool ParseMeetingRecord(const QString& Line, int Meeting, TOnlineEntriesMeetingData& M, QString* Problem)
{
    TMeetingItems I(Line);
    // Index of the version, the last item; the optional lists use it as their limit so that they
    // cannot swallow it.
    const int Last = I.Count() - 1;
    try {
        M.MeetingName.SetValue(Meeting, I.Text());
        I.List([&](int n) { M.ClassNames.SetValue(Meeting, n, I.Text()); });
        M.CreatedDate.SetValue(Meeting, I.Text());
        M.CreatedTime.SetValue(Meeting, I.Text());
        M.Details.SetValue(Meeting, I.Text());
        M.EmailAddress.SetValue(Meeting, I.Flag());
        M.ID3.SetValue(Meeting, I.Flag());
        M.ID3Description.SetValue(Meeting, I.Text());
        M.MeetingClosed.SetValue(Meeting, I.Flag());
        for (int n = 1; n <= 3; ++n)
            M.MeetingDate.SetValue(Meeting, n, I.Text());
        M.MeetingNotes.SetValue(Meeting, I.Text());
        I.List([&](int n) { M.Misc3FeeDesc.SetValue(Meeting, n, I.Text()); });
        I.List([&](int n) { M.Misc3Import.SetValue(Meeting, n, I.Integer()); });
        M.PhoneNumber.SetValue(Meeting, I.Flag());
        I.List([&](int n) { M.EntryLimit.SetValue(Meeting, n, I.Integer()); });
        M.ClubTrans.SetValue(Meeting, I.Integer());

        // Older writers stop earlier: each of these is read only when it stands before the version.
        if (I.OptionalAhead())
            I.List([&](int n) { M.NoCrossEnter1.SetValue(Meeting, n, I.Integer()); }, Last);
        if (I.OptionalAhead())
            I.List([&](int n) { M.NoCrossEnter2.SetValue(Meeting, n, I.Integer()); }, Last);
        if (I.OptionalAhead())
            M.EmailResults.SetValue(Meeting, I.Flag());
        if (I.OptionalAhead())
            M.LoggedOnName.SetValue(Meeting, I.Text());
        // This limit holds back one more item than the two lists above: if the end mark is
        // missing, the item before the version is left for PayPalAddress.
        if (I.OptionalAhead())
            I.List([&](int n) { M.Misc3Maximum.SetValue(Meeting, n, I.Integer()); }, Last - 1);
        if (I.OptionalAhead())
            M.PayPalAddress.SetValue(Meeting, I.Text());
        if (I.OptionalAhead())
            I.List([&](int n) { M.Misc3Fee.SetValue(Meeting, n, I.Real()); }, Last - 1);
        // The three fees are read together or not at all. With the version at index 30, a position
        // of 27 passes (27 + 2 is below 30), while 28 does not and the columns keep the values
        // they had.
        if (I.OptionalAhead(3)) {
            M.ClassFeeM1.SetValue(Meeting, I.Real());
            M.ClassFeeM2.SetValue(Meeting, I.Real());
            M.ClassFeeM3.SetValue(Meeting, I.Real());
        }
        if (I.OptionalAhead())
            M.NoEnterClasses.SetValue(Meeting, I.Integer());
        if (I.OptionalAhead(3)) {
            M.ClassFeeN1.SetValue(Meeting, I.Real());
            M.ClassFeeN2.SetValue(Meeting, I.Real());
            M.ClassFeeN3.SetValue(Meeting, I.Real());
        }
        if (I.OptionalAhead(3)) {
            M.ClassFeeV1.SetValue(Meeting, I.Real());
            M.ClassFeeV2.SetValue(Meeting, I.Real());
            M.ClassFeeV3.SetValue(Meeting, I.Real());
        }
        if (I.OptionalAhead())
            M.UseNonVisitFee.SetValue(Meeting, I.Flag());
        if (I.OptionalAhead())
            M.UseFrequencies.SetValue(Meeting, I.Flag());
        if (I.OptionalAhead())
            M.Currency.SetValue(Meeting, I.Text());
        // Taken from the end of the record and not from the current position, so extra items that
        // a longer record has before the version are passed over.
        M.ProgVersion.SetValue(Meeting, I.Last());
    } catch (const EMeetingRecord& Failure) {
        // Callers that need no reason may leave Problem null.
        if (Problem != nullptr)
            *Problem = Failure.Problem;
        return false;
    }
    return true;
}

int ParseMeetingList(const QString& Text, TOnlineEntriesMeetingData& Meetings)
{
    // A shorter list must not leave meetings of an earlier one behind to be chosen.
    Meetings.Clear();
    // Blank text counts as an empty list and not as one unreadable record.
    if (TrimText(Text).isEmpty())
        return 0;
    // A closing line break yields an empty last string, which would otherwise be reported as a
    // broken record. Splitting gives at least one string, so last() has something to look at.
    QStringList Lines = Text.split(QStringLiteral("\r\n"));
    if (Lines.last().isEmpty())
        Lines.removeLast();
    TOnlineEntriesMeetingData Record;
    int Count = 0;
    for (int n = 0; n < Lines.size(); ++n) {
        // A record from an older writer leaves its optional columns unset; without this they would
        // keep the values of the record before it.
        Record.Clear();
        QString Problem;
        if (!ParseMeetingRecord(Lines[n], 1, Record, &Problem)) {
            // The number shown is the position in the list, which differs from the meeting number
            // once a record has been left out.
            PopupError(QStringLiteral("Error reading meeting record %1, meeting not listed.\r\nRecord data: ").arg(n + 1) +
                       Lines[n] + QStringLiteral("\r\nProblem: ") + Problem);
            continue;
        }
        // Count grows for readable records only, so the meetings stay without gaps: if the second
        // of three records fails, the first and third become meetings 1 and 2.
        Record.CopyTo(1, uint16_t(++Count), &Meetings);
    }
    return Count;
}

bool CheckRecordItem(const QString& Line, int Index, int Count)
{
    if (Index < Count)
        return true;
    // Index is shown as it is, counted from 0.
    PopupError(QStringLiteral("Error reading data, record skipped!\r\nRecord data: ") + Line + QStringLiteral("\r\n") +
               QStringLiteral("Problem at item: ") + QString::number(Index));
    return false;
}

bool DriverRecordToDriverData(const QString& Line, TOnlineEntriesDriverData& R)
{
    LogEnter(QStringLiteral("DriverRecordToDriverData ") + Line);
    const QStringList Items = CommaTextSplit(Line);
    const int Count = int(Items.size());
    // The version stands last in the record but decides which items come before it, so it is taken
    // ahead of the walk. The closing return stores ProgVersion again from the position the walk
    // has reached.
    if (Count > 0)
        R.ProgVersion = Items.last();
    // Each record carries its own list of miscellaneous values.
    R.MiscNo = QList<int>{0};
    int i = 0;
    // Checks, reports and advances in one step; a caller that gets false has nothing left to
    // report and just returns.
    const auto Next = [&](QString& Item) {
        if (!CheckRecordItem(Line, i, Count))
            return false;
        Item = Items[i++];
        return true;
    };
    QString Item;
    // The order of these pointers is the order of the items in the file, not that of the struct's
    // fields. The same holds for Numbers below.
    QString* const Texts[] = {&R.ClassName, &R.DriverName, &R.Details, &R.Club};
    for (QString* Text : Texts)
        if (!Next(*Text))
            return false;
    int* const Numbers[] = {&R.Skill, &R.AMBrc, &R.CarId};
    for (int* Number : Numbers) {
        if (!Next(Item))
            return false;
        *Number = LeadingInteger(Item);
    }
    for (QString& Frequency : R.Freqs)
        if (!Next(Frequency))
            return false;
    // The operators work from left to right and stop at the first failure, so the order of these
    // operands is the order of the items in the file.
    if (!Next(R.EmailAddress) || !Next(R.PhoneNo) || !Next(Item))
        return false;
    R.ID3Value = LeadingInteger(Item);
    // No check is needed for this step: if it goes past the end, the next call of Next reports the
    // record.
    ++i;  // an item this program does not use
    // Values are appended behind the placeholder at index 0, so item i lands at MiscNo[i]: items
    // 5, 0, 7 and the end mark give {0, 5, 0, 7}. A record that ends before the mark fails.
    for (;;) {
        if (!Next(Item))
            return false;
        if (Item == OnlineListEnd)
            break;
        R.MiscNo.append(LeadingInteger(Item));
    }
    R.Fee = 0.0;
    // Records written before 4.1.1 have no fee item; reading one anyway would shift the items
    // behind it. A fee that does not convert becomes 0 and the record is still accepted.
    if (CompareVersions(R.ProgVersion, QStringLiteral(">="), QStringLiteral("4.1.1"))) {
        if (!Next(Item))
            return false;
        try {
            R.Fee = ParseDecimal(Item);
        } catch (const EConvertError&) {
            R.Fee = 0.0;
        }
    }
    if (!Next(Item))
        return false;
    R.EntryStatus = LeadingInteger(Item);
    // For a version below 4.1.18 this item is absent, and SendEmail keeps the value the caller put
    // in.
    if (CompareVersions(R.ProgVersion, QStringLiteral(">="), QStringLiteral("4.1.18"))) {
        if (!Next(Item))
            return false;
        // Just the exact text "-1" counts as true here, unlike TMeetingItems::Flag.
        R.SendEmail = Item == QLatin1String("-1");
    }
    if (!Next(Item))
        return false;
    R.EnterCode = LeadingInteger(Item);
    return Next(R.EnteredDate) && Next(R.EnteredTime) && Next(R.ProgVersion);
}

bool IsSafeMeetingCode(const QString& Code)
{
    static const QRegularExpression Allowed(QStringLiteral("^[A-Za-z0-9 _.-]{1,64}$"));
    // Single dots are allowed by the character set, so two in a row need a test of their own:
    // "A.1" passes and "A..1" does not.
    return Allowed.match(Code).hasMatch() && !Code.contains(QStringLiteral(".."));
}

QString OnlineEntriesLocalFile(const QString& Code)
{
    if (!IsSafeMeetingCode(Code))
        return QString();
    const QDir Folder(TempFiles);
    const QString Path = QDir::cleanPath(Folder.absoluteFilePath(OnlineEntriesFilePrefix + Code + QStringLiteral(".dat")));
    // The slash behind the folder matters: without it, a folder "temp2" beside "temp" would also
    // match the prefix.
    if (!Path.startsWith(QDir::cleanPath(Folder.absolutePath()) + QLatin1Char('/')))
        return QString();
    return Path;
}

QString OnlineEntriesServerFile(const QString& Code)
{
    return OnlineEntriesServerFolder + OnlineEntriesFilePrefix + Code + QStringLiteral(".dat");
}

QString MeetingCodeFromFileName(const QString& Path)
{
    // Backslashes are changed first, so that a path written in Windows style gives its file name
    // on other platforms too.
    QString Name = QFileInfo(QString(Path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // Cutting at the last dot keeps dots inside the code: "DriverData-A.1.dat" gives "A.1".
    const int Dot = Name.lastIndexOf(QLatin1Char('.'));
    if (Dot >= 0)
        Name.truncate(Dot);
    // Drops the first 11 characters, the length of the prefix, without comparing them.
    // IsDownloadedEntriesFile rejects other names by comparing the whole path.
    return Name.mid(OnlineEntriesFilePrefix.size());
}

bool IsDownloadedEntriesFile(const QString& Path)
{
    // Takes the code out of the path, builds the download path from it again and compares the two,
    // so a file in another folder or with another prefix gives false.
    const QString Code = MeetingCodeFromFileName(Path);
    const QString Local = OnlineEntriesLocalFile(Code);
    return !Local.isEmpty() && QDir::cleanPath(Path) == Local;
}

QString LastImportDataFile() { return QDir(TempFiles).absoluteFilePath(LastImportDataName); }

namespace {

const QString ImportName = QStringLiteral("ImportEntries");

int DatabaseClassOf(const QString& ClassName)
{
    // Names are compared trimmed and without regard to case. Classes count from 1, the first match
    // wins, and -1 means none.
    const QString Wanted = TrimUpper(ClassName);
    const TResizeRaceClass& Classes = DriverDatabase->RaceClass;
    for (int c = 1; c <= Classes.Name.GetLength(); ++c)
        if (TrimUpper(Classes.Name.GetValue(c)) == Wanted)
            return c;
    return -1;
}

// The final time and number of finals of Row's group position, from database class Class.
void TakeGroupFinals(int Row, int Class)
{
    // FreeSlot passes on the -1 of DatabaseClassOf for a class the database lacks; the row then
    // keeps the finals it has.
    if (Class < 1)
        return;
    // One more than the number of higher races is the group's position, so a row with none above
    // it takes the values of position 1.
    ApplyGroupFinals(Row, Class, GetHigherRaces(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row)) + 1);
}

int NamedDrivers(int Row, int Slots)
{
    int Count = 0;
    // A slot is taken when its name is not blank, the same test FreeSlot applies.
    for (int s = 1; s <= Slots; ++s)
        Count += TrimText(RaceEntries->Name.GetValue(Row, s)).isEmpty() ? 0 : 1;
    return Count;
}

// What the operator answered for a driver the database does not hold.
enum class TNotFound { Import, Skip, Stop };

// DriverName and Driver are both results: after a correction the loop looks the new name up again.
// Import comes back either with Driver set, or with Driver 0 when the operator keeps a name the
// database lacks.
TNotFound AskDriverNotInDatabase(QString& DriverName, int& Driver)
{
    for (;;) {
        // Negative results are raised to 0, so that 0 is the one value for "not found".
        Driver = std::max(DbFindDriver(DriverName), 0);
        if (Driver != 0)
            return TNotFound::Import;
        const int Answer = PopupAskButtons(
            QStringLiteral("Driver not found in Database"), QStringLiteral("Driver: ") + DriverName + QStringLiteral(" not found in Database"),
            QStringLiteral("Correct name?,Import using existing name?,Do not import this driver?,Stop importing from this file?"));
        if (Answer == -1) {
            const QString Name = SetupServices().EnterDriverName(QStringLiteral("Enter corrected name for driver"));
            // A cancelled or blank answer leaves the name as it was, and the question is asked
            // again.
            if (Name != NoTextAnswer && !TrimText(Name).isEmpty())
                DriverName = Name;
        } else if (Answer == -2) {
            return TNotFound::Import;
        } else if (Answer == -3) {
            return TNotFound::Skip;
        } else if (Answer == -4) {
            // Answering no here goes round the loop, back to the question about the driver.
            if (PopupAskYesNo(QStringLiteral("Stop Importing?"),
                              QStringLiteral("Stop importing drivers' details from this file (drivers already imported will "
                                             "remain in entries)?")))
                return TNotFound::Stop;
        } else {
            // Closed without an answer: the same as not importing this driver.
            return TNotFound::Skip;
        }
    }
}

// The database's values that the preferences take over for a driver found there.
void TakeFromDatabase(int Driver, TOnlineEntriesDriverData& R, QString& Phonetic)
{
    // Each value has its own preference; without it, the value from the record, or the default
    // ImportEntries set, stays.
    const TPreferences& P = *LivePreferences;
    const TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    if (P.ImportingInsertPhonetic)
        Phonetic = D.Phonetic.GetValue(Driver);
    if (P.ImportingInsertID1)
        R.ID1 = D.ID1.GetValue(Driver);
    if (P.ImportingInsertID2)
        R.ID2 = D.ID2.GetValue(Driver);
    if (P.ImportingInsertUserField1)
        R.UserField1 = D.UserField1.GetValue(Driver);
    if (P.ImportingOverrideID3)
        R.ID3Value = D.ID3.GetValue(Driver);
    if (P.ImportingOverrideSkill)
        R.Skill = D.Skill.GetValue(Driver);
    if (P.ImportingOverrideClub)
        R.Club = D.Club.GetValue(Driver);
    if (P.ImportingOverrideSendEmail)
        R.SendEmail = D.SendHTMLviaEmail.GetValue(Driver);
    const TResizeDataBaseDriverSub& Sub = DriverDatabase->DriverSubRecords;
    const QString Class = TrimUpper(R.ClassName);
    // Looks for the first subrecord that joins this driver to the record's class; details and
    // transponder are held per class, so other classes of the same driver are passed over.
    for (int k = 1; k <= DbSubRecordCount; ++k) {
        if (Sub.DrsPtr.GetValue(k) != Driver ||
            TrimUpper(DriverDatabase->RaceClass.Name.GetValue(Sub.ClassPtr.GetValue(k))) != Class)
            continue;
        // Details sent with the entry win; the database fills them in only when they are blank.
        if (TrimText(R.Details).isEmpty() && P.ImportingUseDatabaseDetails)
            R.Details = Sub.Specs.GetValue(k);
        if (P.ImportingInsertOtherClass)
            R.OtherClass = Sub.InAnotherClass.GetValue(k);
        // The number and the car id belong together, so both are replaced when the record carries
        // the mark.
        if (R.AMBrc == DatabaseTransponderMark) {
            R.AMBrc = Sub.AMBrc.GetValue(k);
            R.CarId = Sub.AMBrcCarId.GetValue(k);
        }
        break;
    }
}

// The first free slot of Row's class from slot 1 of Row on, adding a group when every row of the
// class is full. Row may change; true in RowsCreated when a row was added.
int FreeSlot(int& Row, int DatabaseClass, bool& RowsCreated)
{
    const int Slots = LivePreferences->MaximumCarsInRace;
    int Slot = 0;
    for (;;) {
        // Stepping at the top lets the two continue statements below move on to the next slot.
        ++Slot;
        if (Slot > Slots) {
            // The full row is remembered because it is the pattern for a new group if no other row
            // has room.
            const int Full = Row;
            const QString Class = TrimUpper(RaceData->Name.GetValue(Full));
            const int Rows = RaceRowCount();
            // Searches the rows behind this one for the same class, leaving out super pole rows
            // and full ones. With the class in rows 2 and 5 of 6, both full, Row runs from 3 to 7,
            // and row 7 becomes a copy of row 2.
            do {
                ++Row;
            } while (Row <= Rows && !(TrimUpper(RaceData->Name.GetValue(Row)) == Class && !RaceData->SuperPole.GetValue(Row) &&
                                      NamedDrivers(Row, Slots) < Slots));
            if (Row > Rows) {
                RaceData->CopyTo(uint16_t(Full), uint16_t(Row), RaceData);
                // The new row has to start without names, as a name left in a slot would make that
                // slot count as taken.
                for (int s = 1; s <= RaceEntries->Name.GetLength(Row); ++s)
                    RaceEntries->Clear(Row, s);
                // The copy may carry the full row's group, so the new one is set before
                // TakeGroupFinals, which works from the row's group.
                RaceData->Group.SetValue(Row, SetupServices().GetNextGroup(uint16_t(Full)));
                SetupServices().SetupGroupsForRace(uint16_t(Full), false);
                TakeGroupFinals(Row, DatabaseClass);
                // Only a row really added calls for a new running order.
                RowsCreated = true;
            }
            // Goes straight on to test slot 1 of the row just found or added.
            Slot = 1;
        }
        if (!TrimText(RaceEntries->Name.GetValue(Row, Slot)).isEmpty())
            continue;
        // A slot with no car flag in the preferences is not handed out, even when it has no name.
        if (TrimText(LivePreferences->CarFlag.GetValue(Slot)).isEmpty())
            continue;
        return Slot;
    }
}

void WriteEntry(int Row, int Slot, const TOnlineEntriesDriverData& R, const QString& Phonetic)
{
    TResizeDriver& E = *RaceEntries;
    E.Name.SetValue(Row, Slot, R.DriverName);
    E.Club.SetValue(Row, Slot, R.Club);
    E.Skill.SetValue(Row, Slot, R.Skill);
    // True when the record's fee is zero to within half a cent: 0.004 counts as zero, 0.01 does
    // not.
    E.EntryFeeOwed.SetValue(Row, Slot, std::fabs(R.Fee) < 0.005);
    // The columns count from 1 and the array from 0.
    for (int n = 1; n <= 3; ++n)
        E.Frequencies.SetValue(Row, Slot, n, R.Freqs[n - 1]);
    E.FreqUsed.SetValue(Row, Slot, 1);
    E.FreqBand1.SetValue(Row, Slot, R.Freqs[0] == OpenRadioFrequency ? -1 : 0);
    // Gets just the row and slot, so the frequencies have to be stored before this call.
    ValidateFrequency(Row, Slot);
    // A fee already in the slot is kept: an overwritten driver with 20.00 there still has 20.00
    // when the record says 25.00.
    if (std::fabs(E.EntryFees.GetValue(Row, Slot)) < 0.005)
        E.EntryFees.SetValue(Row, Slot, R.Fee);
    E.AMBrc.SetValue(Row, Slot, R.AMBrc);
    E.AMBrcCarId.SetValue(Row, Slot, R.CarId);
    E.ID1.SetValue(Row, Slot, R.ID1);
    E.ID2.SetValue(Row, Slot, R.ID2);
    E.ID3.SetValue(Row, Slot, R.ID3Value);
    E.Specs.SetValue(Row, Slot, R.Details);
    E.Phonetic.SetValue(Row, Slot, Phonetic);
    E.UserField1.SetValue(Row, Slot, R.UserField1);
    E.SendHTMLviaEmail.SetValue(Row, Slot, R.SendEmail);
    E.InAnotherClass.SetValue(Row, Slot, R.OtherClass);
}

void WriteMiscItems(int Row, int Slot, const TOnlineEntriesDriverData& R)
{
    // An overwritten driver may hold items from an earlier import; those the new record does not
    // set must not remain.
    if (RaceEntries->AutoCalcMiscItems.GetLength(Row, Slot) > 0)
        RaceEntries->AutoCalcMiscItems.TrimLength(Row, Slot, 0);
    const int LastFeeItem = LivePreferences->AutoCalcMiscFee.GetNonZeroLength();
    // Starts at 1 because MiscNo[0] is a placeholder.
    for (int i = 1; i < R.MiscNo.size(); ++i) {
        // The meeting's Misc3Import tells which local item receives item i: with 3 at position 1,
        // MiscNo[1] is stored as item 3. A 0 means there is no target.
        const int k = SelectedOnlineMeeting > 0 ? OnlineMeetings.Misc3Import.GetValue(SelectedOnlineMeeting, i) : 0;
        if (k == 0) {
            // A zero value loses nothing when dropped, so it raises no message; the same goes for
            // the case below.
            if (R.MiscNo[i] != 0)
                PopupError(QStringLiteral("Online Meeting set up with no Miscellaneous Data to be imported. Data not imported."));
        } else if (k > LastFeeItem) {
            if (R.MiscNo[i] != 0)
                PopupError(QStringLiteral("Meeting set up with Miscellaneous Data to be imported as :") + QString::number(k) +
                           QStringLiteral(" but ") + QStringLiteral("meeting in Tarvex is set up for: ") +
                           QString::number(LastFeeItem) + QStringLiteral("\r\n") + QStringLiteral("Data not imported."));
        } else {
            RaceEntries->AutoCalcMiscItems.SetValue(Row, Slot, k, R.MiscNo[i]);
        }
    }
}

// The database-only fields of the record carried into the database; true when it changed.
bool UpdateDatabaseFromRecord(int Row, int Slot, int Driver, const TOnlineEntriesDriverData& R)
{
    bool Changed = false;
    if (Driver == 0) {
        // Reads the driver from the entry's row and slot, so WriteEntry has to run first.
        Driver = UpdateDriverInDatabase(Row, Slot);
        Changed = Driver > 0;  // a new driver must reach the file too
    }
    if (Driver <= 0)
        return Changed;
    const bool BlankOverwrites = LivePreferences->DatabaseUpdateBlankOverwrite;
    TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    // Writes only a value that differs, so Changed stays false when nothing is new and the
    // database is not saved for it. A blank value replaces a stored one only if the preference
    // allows it.
    const auto Replace = [&](TResizeString& Column, const QString& Value) {
        if ((!TrimText(Value).isEmpty() || BlankOverwrites) && Column.GetValue(Driver) != Value) {
            Column.SetValue(Driver, Value);
            Changed = true;
        }
    };
    Replace(D.EmailAddress, R.EmailAddress);
    Replace(D.Phone1, R.PhoneNo);
    // Zero plays the part of a blank here.
    if ((R.ID3Value != 0 || BlankOverwrites) && D.ID3.GetValue(Driver) != R.ID3Value) {
        D.ID3.SetValue(Driver, R.ID3Value);
        Changed = true;
    }
    return Changed;
}

void SaveKeyList(const QStringList& Keys)
{
    const QString FileName = LastImportDataFile();
    try {
        TTextFile File;
        File.OpenWrite(FileName);
        // One key per line; the first line is the name of the import file, which ImportEntries
        // relies on when it reads the list back.
        for (const QString& Key : Keys)
            File.WriteLine(Key);
        File.Close();
    } catch (const EInOutError& Failure) {
        CheckIOError(QStringLiteral("Writing ") + FileName, 1, &Failure);
        // After a failed write there is no complete list to copy to the log.
        return;
    }
    LoggingCopyToLogFile(FileName);
}

QStringList LoadKeyList()
{
    QStringList Keys;
    const QString FileName = LastImportDataFile();
    LoggingCopyToLogFile(FileName);
    try {
        TTextFile File;
        File.OpenRead(FileName, TFileKind::Import);
        while (!File.Eof())
            Keys.append(File.ReadLine());
    } catch (const EInOutError& Failure) {
        // The failure is reported and the lines read up to then are still returned.
        CheckIOError(QStringLiteral("Reading ") + FileName, 1, &Failure);
    }
    return Keys;
}

}  // namespace

// A record is parsed, placed and written before the next one is read, so stopping midway keeps the
// drivers already imported.
void ImportEntries(bool ReImport, const TOnlineImportChoices& Choices, const TImportProgress& Progress)
{
    LogEnter(ImportName);
    const auto Say = [&](const QString& Line) {
        // Progress may be empty, and calling an empty std::function throws.
        if (Progress)
            Progress(Line);
    };
    if (!QFileInfo::exists(ImportFileName)) {
        PopupError(QStringLiteral("File does not exist: ") + ImportFileName);
        return;
    }
    // Classes, drivers and transponder marks are looked up in the database throughout the loop, so
    // nothing is started without one.
    if (LivePreferences->SelectedDataBase == 0 || !LivePreferences->OptionsDatabase) {
        PopupError(QStringLiteral("No Database in use - required for importing entries"));
        return;
    }
    Say(QStringLiteral("Importing data..."));
    TTextFile File;
    try {
        File.OpenRead(ImportFileName, TFileKind::Import);
    } catch (const EInOutError& Failure) {
        CheckIOError(QStringLiteral("Opening ") + ImportFileName, 1, &Failure);
        return;
    }
    QStringList Keys;
    if (ReImport) {
        Keys = LoadKeyList();
        ImportFileName = Keys.value(0);
    } else {
        Keys.append(ImportFileName);
    }
    // Leaves out the first line, which is a file name and not a key; qMin keeps the start within
    // an empty list.
    QSet<QString> Known(Keys.begin() + qMin(1, int(Keys.size())), Keys.end());
    int Overwritten = 0;
    bool DatabaseWasChanged = false;
    bool RowsCreated = false;
    int Imported = 0;
    TOnlineEntriesDriverData R;
    while (!File.Eof()) {
        const QString Line = File.ReadLine();
        // R is reused from line to line. These fields are not set by the parser, or in the case of
        // SendEmail not for older versions, so the previous driver's values would otherwise carry
        // over.
        R.ID1 = 0;
        R.ID2 = QLatin1Char(' ');
        R.UserField1 = 0;
        R.OtherClass = 0;
        R.SendEmail = false;
        QString Phonetic;
        // The parser has already reported the record. It gets no key either, so a re-import tries
        // it again.
        if (!DriverRecordToDriverData(Line, R))
            continue;
        if (TrimText(R.ClassName).isEmpty())
            R.ClassName = BlankClassName;
        Say(QStringLiteral("Read: ") + R.ClassName + QStringLiteral(" ,") + R.DriverName);
        // Built before the operator can correct the driver's name, so it keeps the spelling of the
        // file and a later re-import recognises the record.
        const QString Key = R.ClassName + QLatin1Char('|') + R.DriverName;
        if (ReImport) {
            if (Known.contains(Key))
                continue;
        } else {
            // On a first import the key is stored at once, so a driver the operator then skips is
            // not offered by a re-import. A re-import stores its key only after the entry is
            // written.
            Keys.append(Key);
        }

        int Row = SetupServices().GetClass(R.ClassName, QChar());
        int DatabaseClass = DatabaseClassOf(R.ClassName);
        // Asks only when the class is in neither the entries nor the database; without the prompt
        // the record's own class name gets a new row.
        if (Row == 0 && DatabaseClass < 0 && Choices.IssuePrompt) {
            LogText(ImportName, QStringLiteral("Class not in entries, nor Database: ") + R.ClassName);
            // The order of this list gives the answer its meaning: index 0 is the record's own
            // name, then come the current rows, then the database classes.
            QStringList Items{R.ClassName};
            const int Rows = RaceRowCount();
            for (int r = 1; r <= Rows; ++r)
                Items.append(RaceData->Name.GetValue(r));
            for (int c = 1; c <= DriverDatabase->RaceClass.Name.GetLength(); ++c)
                Items.append(DriverDatabase->RaceClass.Name.GetValue(c));
            constexpr int PromptWidth = 420;
            const int Choice = PopupAskList(
                QStringLiteral("Class not found"),
                QStringLiteral("The class name, ") + R.ClassName + QStringLiteral(" was not found in ") +
                    QStringLiteral("current entries nor in the database. Please select the ") +
                    QStringLiteral("class name to be used for this record (") + R.DriverName + QStringLiteral(")"),
                Items, PromptWidth, PromptWidth - 20, 200, true, 0);
            if (Choice < 0) {
                PopupError(QStringLiteral("record skipped"));
                continue;
            }
            // With 4 rows, choice 3 is row 3 and choice 7 is database class 3. Choice 0 changes
            // nothing, so a new row is made under the record's own name.
            if (Choice >= 1 && Choice <= Rows)
                Row = Choice;
            else if (Choice > Rows)
                DatabaseClass = Choice - Rows;
        }
        if (Row == 0) {
            Row = RaceRowCount() + 1;
            RaceData->Clear(Row);
            RaceData->Name.SetValue(Row, R.ClassName);
            RaceData->Group.SetValue(Row, QLatin1Char(' '));
            RaceData->DefaultHeatTime.SetValue(Row, 5);
            RowsCreated = true;
            LogText(ImportName, QStringLiteral("Using race: 0"));
            if (DatabaseClass > 0) {
                DriverDatabase->RaceClass.CopyTo(uint16_t(DatabaseClass), uint16_t(Row), RaceData);
                // The copy from the database class can replace the group set above, and
                // TakeGroupFinals needs the blank one.
                RaceData->Group.SetValue(Row, QLatin1Char(' '));
                TakeGroupFinals(Row, DatabaseClass);
            }
        } else {
            LogText(ImportName, QStringLiteral("Using race: ") + QString::number(Row));
        }

        LogText(ImportName, QStringLiteral("searching db..."));
        int Driver = std::max(DbFindDriver(R.DriverName), 0);
        if (Driver == 0 && LivePreferences->ImportingWarnNotInDatabase) {
            const TNotFound Answer = AskDriverNotInDatabase(R.DriverName, Driver);
            // Leaves the loop but not the method: the keys are still saved and the screens updated
            // for the drivers already in.
            if (Answer == TNotFound::Stop)
                break;
            if (Answer == TNotFound::Skip)
                continue;
        }
        if (Driver != 0) {
            LogText(ImportName, QStringLiteral("driver in db..."));
            TakeFromDatabase(Driver, R, Phonetic);
        } else if (R.AMBrc == DatabaseTransponderMark) {
            // No database driver can supply the number the mark stands for, and the mark itself
            // must not be stored as a transponder.
            R.AMBrc = 0;
        }

        int FoundRow = 0;
        int FoundSlot = 0;
        // Searches with the name as it stands now, after any correction by the operator.
        FindDriverInClass(R.ClassName, R.DriverName, FoundRow, FoundSlot);
        int Slot = 0;
        // A driver listed twice in one class of the file ends up here as well: the second record
        // overwrites the first and is counted. Without OverwriteDrivers it gets a slot of its own.
        if (Choices.OverwriteDrivers && FoundRow != 0) {
            Row = FoundRow;
            Slot = FoundSlot;
            ++Overwritten;
        } else {
            // Row is passed by reference and may come back as another row of the class, so the
            // writes below have to use it after this call.
            Slot = FreeSlot(Row, DatabaseClass, RowsCreated);
        }
        LogText(ImportName, QStringLiteral("driver to be pasted to: %1, %2").arg(Row).arg(Slot));
        WriteEntry(Row, Slot, R, Phonetic);
        WriteMiscItems(Row, Slot, R);
        if (LivePreferences->DatabaseUpdateOnlineDBOnly && UpdateDatabaseFromRecord(Row, Slot, Driver, R))
            DatabaseWasChanged = true;
        if (ReImport) {
            Keys.append(Key);
            Known.insert(Key);
        }
        ++Imported;
        Say(QStringLiteral("Imported: ") + R.ClassName + QStringLiteral(" ,") + R.DriverName);
    }
    try {
        File.Close();
    } catch (const EInOutError& Failure) {
        CheckIOError(QStringLiteral("Closing ") + ImportFileName, 0, &Failure);
    }
    // Runs after a stop as well, so the next re-import knows which records were dealt with.
    SaveKeyList(Keys);

    if (Overwritten > 0)
        DisplayDialog(14, DialogMessages[14] + QString::number(Overwritten) + QStringLiteral("\r\n") +
                              QStringLiteral("These are either duplicate driver/class entries in the file ") +
                              QStringLiteral("downloaded from the Tarvex Online Entries System, or ") + QStringLiteral("\r\n") +
                              QStringLiteral("if importing into an existing meeting, drivers from the ") +
                              QStringLiteral("downloaded file already existed in entries"));
    // A re-import that only filled existing rows leaves the running order as it is.
    if (!ReImport || RowsCreated) {
        ShowMeetingsScreen(false, false);
        if (SetupMeetingsForm)
            SetupMeetingsForm->ResetButtonClick();
    }
    MeetingDataLoaded = true;
    QDir().mkpath(SaveDirectory);
    // Saved once for the whole import and not for each driver.
    if (DatabaseWasChanged)
        SaveDatabase();
    ShowMeetingsScreen(false, false);
    // The imported entries are in memory only: the screen counts them, so that OK saves them and
    // Cancel asks before it reads the entries file back.
    if (Imported > 0 && SetupMeetingsForm)
        SetupMeetingsForm->SetFormAsChanged();
    UpdateMainScreen();
    LogExit(ImportName);
}
