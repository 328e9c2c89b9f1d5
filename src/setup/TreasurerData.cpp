/*
 * Keeps a meeting's treasurer data as a text file: a version line, then one comma-text record per
 * line. Reading brings each record to the present layout, merging replaces or appends the record
 * that matches an entry's class and driver, and saving sorts the list and writes the file whole.
 * Update and delete both go read, change, save, so a record outlives its entry until it is removed
 * by class and driver. The editor takes another path: it gets records with their list positions
 * and hands back fees by position, so the list must keep its order in between.
 */
#include "setup/TreasurerData.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Rollback.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <algorithm>

namespace {

// Class, driver, ID2, fee and owed come before anything else a line may hold.
constexpr int LeastTreasurerItems = 5;
// Zero-based, so the fourth field. Before 2018.2.9 the paid-by letter stands here and the fee one
// place later, which is why the upgrade inserts and removes the letter at this same position.
constexpr int FeeItem = 3;

const QString ReadErrorText = QStringLiteral("Error reading Treasurer's Data: \r\n");

// Written as the first line of the file and compared as text when reading, so both sides must
// build it here.
QString WriterVersion() { return ExeVersion + QLatin1Char('.') + ExeRelease; }

// One line of the treasurer data for the entry [Index1, Index2] of Entries, counted under race row
// Row.
QString TreasurerLine(int Row, const TResizeDriver& Entries, int Index1, int Index2)
{
    // A null character would otherwise go into the text file; a space keeps the field in its
    // place.
    QChar ID2 = Entries.ID2.GetValue(Index1, Index2);
    if (ID2 == QChar(u'\0'))
        ID2 = QChar(u' ');
    // Readers find these fields by position alone, so their order is the file format: a field
    // added or moved here needs a step in UpgradeTreasurerRecord and a change in the report.
    QStringList Items = {RaceData->Name.GetValue(Row),
                         Entries.Name.GetValue(Index1, Index2),
                         QString(ID2),
                         MoneyText(Entries.EntryFees.GetValue(Index1, Index2)),
                         Entries.EntryFeeOwed.GetValue(Index1, Index2) ? QStringLiteral("True") : QStringLiteral("False"),
                         MoneyText(Entries.EntryFeeCash.GetValue(Index1, Index2)),
                         MoneyText(Entries.EntryFeePayPal.GetValue(Index1, Index2)),
                         MoneyText(Entries.EntryFeeBankDeposit.GetValue(Index1, Index2))};
    // Misc items are numbered from 1 and stored as counts, not money, so the length of a record
    // varies with the number of items.
    for (int k = 1; k <= Entries.AutoCalcMiscItems.GetLength(Index1, Index2); ++k)
        Items << QString::number(Entries.AutoCalcMiscItems.GetValue(Index1, Index2, k));
    return CommaTextJoin(Items);
}

using TRecordKey = QPair<QString, QString>;

// Case and surrounding blanks do not tell records apart, so "Stock,Ann" and "STOCK , ann" share a
// key. A missing field reads as empty instead of running past the list.
TRecordKey TreasurerDataKeyOf(const QStringList& Items) { return {TrimUpper(Items.value(0)), TrimUpper(Items.value(1))}; }

}  // namespace

QString TreasurerFileName(const QString& Folder)
{
    return JoinPath(Folder.isEmpty() ? SaveDirectory : Folder, TreasurersDataMain + TreasurersDataExt);
}

QStringList UpgradeTreasurerRecord(QStringList Items, const QString& Version)
{
    // A file from before 2018.2.2 first gets the paid-by letter, which puts it in the 2018.2.2
    // layout; from there the step to the present layout follows, as for a 2018.2.2 file.
    const bool BeforePaidBy = CompareVersions(Version, QStringLiteral("<"), QStringLiteral("2018.2.2"));
    // The position is held to the list's size because a list cannot insert beyond its end; a short
    // record gets the letter appended.
    if (BeforePaidBy)
        Items.insert(std::min<qsizetype>(FeeItem, Items.size()), QStringLiteral("N"));
    // Traced for "A,B,1,10.00,False,2" from before 2018.2.2: the letter gives
    // "A,B,1,N,10.00,False,2", the three amounts give "A,B,1,N,10.00,False,0.0,0.0,0.0,2", and
    // taking the letter out leaves "A,B,1,10.00,False,0.0,0.0,0.0,2".
    if (BeforePaidBy || CompareVersions(Version, QStringLiteral("<"), QStringLiteral("2018.2.9"))) {
        // These positions for cash, PayPal and bank deposit still count the paid-by letter, so the
        // letter may be removed only after the inserts.
        for (int Position : {6, 7, 8})
            Items.insert(std::min<qsizetype>(Position, Items.size()), QStringLiteral("0.0"));
        if (Items.size() > FeeItem)
            Items.removeAt(FeeItem);
    }
    return Items;
}

std::unique_ptr<QStringList> ReadTreasurerData()
{
    const QString FileName = TreasurerFileName();
    // A missing file is no error and gets no message. UpdateTreasurerData tells it from a damaged
    // one by testing for the file again.
    if (!QFileInfo::exists(FileName))
        return nullptr;
    auto Lines = std::make_unique<QStringList>();
    try {
        TTextFile File;
        File.OpenRead(FileName, TFileKind::Treasurer);
        const QString Version = TrimText(File.ReadLine());
        // Our own version numbers fall among the old layouts' ones: what we wrote is current.
        const bool Current = Version == WriterVersion();
        while (!File.Eof()) {
            const QStringList Items = CommaTextSplit(File.ReadLine());
            const QString Line = CommaTextJoin(Current ? Items : UpgradeTreasurerRecord(Items, Version));
            // One damaged record rejects the whole file: if it were skipped, the next save would
            // drop it for good.
            if (CommaTextSplit(Line).size() < LeastTreasurerItems) {
                PopupError(ReadErrorText + Line);
                return nullptr;
            }
            Lines->append(Line);
        }
    } catch (const EInOutError& Error) {
        PopupError(ReadErrorText + Error.Message());
        return nullptr;
    }
    return Lines;
}

void SaveTreasurerData(QStringList& Lines, const QString& Folder)
{
    LogEnter(QStringLiteral("SaveTreasurerData"));
    // This reorders the caller's own list, so positions taken before the call no longer point to
    // the same records. Lines that differ only in case keep their order.
    std::stable_sort(Lines.begin(), Lines.end(),
                     [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    const QString FileName = TreasurerFileName(Folder);
    // The rollback copies belong to the meeting's own file; a copy elsewhere keeps none.
    const TBeforeReplace KeepRollback =
        Folder.isEmpty() ? TBeforeReplace([] { SaveRollbackFile(QChar(ROLLBACK_TREASURER), 0); }) : TBeforeReplace();
    try {
        SafeWriteTextFile(
            FileName,
            [&](TTextFile& File) {
                File.WriteLine(WriterVersion());
                for (const QString& Line : Lines)
                    File.WriteLine(Line);
            },
            KeepRollback);
        CheckIOError(QStringLiteral("Writing Treasurer's Data"), 0, nullptr);
        LoggingCopyToLogFile(FileName);
    } catch (const EInOutError& Error) {
        CheckIOError(QStringLiteral("Writing Treasurer's Data"), 0, &Error);
    }
    LogExit(QStringLiteral("SaveTreasurerData"));
}

void UpdateTreasurerData(uint16_t RaceRow, const TResizeDriver* Entry, const QString& Folder)
{
    LogEnter(QStringLiteral("UpdateTreasurerData, ") + QString::number(RaceRow));
    const std::unique_ptr<QStringList> Read = ReadTreasurerData();
    if (!Read && QFileInfo::exists(TreasurerFileName())) {
        // The file is there but could not be read (the reader has said so): writing now would
        // replace every stored line with this meeting's entries alone.
        LogText(QStringLiteral("UpdateTreasurerData"), QStringLiteral("Treasurer's Data unreadable - not updated"));
        LogExit(QStringLiteral("UpdateTreasurerData"));
        return;
    }
    // With no file yet the list starts empty, and the save below creates the file.
    QStringList Lines = Read ? *Read : QStringList();
    const int Rows = RaceData->Name.GetLength();
    const int Cars = LivePreferences->MaximumCarsInRace;
    if (Rows < 1 || Cars < 1) {
        LogExit(QStringLiteral("UpdateTreasurerData"));
        return;
    }

    // The line of each class and driver, split once rather than once per entry: the first line
    // of a pair is the one an entry replaces.
    QHash<TRecordKey, int> LineOf;
    // The positions stored here stay valid during the merge because Merge only overwrites or
    // appends; sorting waits until the save.
    for (int Index = 0; Index < Lines.size(); ++Index) {
        const QStringList Items = CommaTextSplit(Lines.at(Index));
        const TRecordKey Key = TreasurerDataKeyOf(Items);
        if (Items.size() >= 2 && !LineOf.contains(Key))
            LineOf.insert(Key, Index);
    }
    // Blank driver names are empty slots and are passed over. A new record's key is stored too, so
    // a driver found twice in one class ends with one record, holding the later slot's values.
    const auto Merge = [&](int Row, const TResizeDriver& Entries, int Index1, int Index2) {
        const QString Driver = Entries.Name.GetValue(Index1, Index2);
        if (TrimText(Driver).isEmpty())
            return;
        const QString Line = TreasurerLine(Row, Entries, Index1, Index2);
        const TRecordKey Key{TrimUpper(RaceData->Name.GetValue(Row)), TrimUpper(Driver)};
        const auto Found = LineOf.constFind(Key);
        if (Found != LineOf.cend()) {
            Lines[*Found] = Line;
        } else {
            LineOf.insert(Key, Lines.size());
            Lines << Line;
        }
    };
    if (RaceRow == 0) {
        for (int Row = 1; Row <= Rows; ++Row) {
            for (int Slot = 1; Slot <= Cars; ++Slot)
                Merge(Row, *RaceEntries, Row, Slot);
        }
    } else if (Entry) {
        Merge(RaceRow, *Entry, 1, 1);
    }
    SaveTreasurerData(Lines, Folder);
    LogExit(QStringLiteral("UpdateTreasurerData"));
}

void DeleteTreasurerRecord(int Row, int Slot)
{
    std::unique_ptr<QStringList> Lines = ReadTreasurerData();
    if (!Lines)
        return;
    // The key is taken from the live entry, so this must be called while the driver's name still
    // stands at Row and Slot.
    const TRecordKey Key{TrimUpper(RaceData->Name.GetValue(Row)), TrimUpper(RaceEntries->Name.GetValue(Row, Slot))};
    for (int Index = 0; Index < Lines->size(); ++Index)
        if (TreasurerDataKeyOf(CommaTextSplit(Lines->at(Index))) == Key) {
            Lines->removeAt(Index);
            break;
        }
    SaveTreasurerData(*Lines);
}

double TreasurerRecordFee(const QString& Line)
{
    bool Ok = false;
    // A missing fee field reads as empty text, fails to convert and so gives 0 as well.
    const double Fee = TrimText(CommaTextSplit(Line).value(FeeItem)).toDouble(&Ok);
    return Ok ? Fee : 0;
}

QList<TTreasurerEditRow> TreasurerEditRows(const QStringList& Lines)
{
    QList<TTreasurerEditRow> Rows;
    for (int Index = 0; Index < Lines.size(); ++Index) {
        const QStringList Items = CommaTextSplit(Lines.at(Index));
        int Row = 0;
        int Slot = 0;
        FindDriverInClass(Items.value(0), Items.value(1), Row, Slot);
        // Slot still at 0 means that the search found no such entry. Index is the position in the
        // full list, not among the rows returned, so an edited fee can find its record again.
        if (Slot == 0)
            Rows << TTreasurerEditRow{Items.value(1), Items.value(0), Index};
    }
    return Rows;
}

QString TreasurerFeeText(double Fee) { return QString::number(Fee, 'f', 2); }

void WriteEditedTreasurerData(QStringList Lines, const QList<double>& Fees)
{
    // Lines is a copy, so the caller's list keeps its old fees. Where Fees is the shorter list,
    // the remaining records are written unchanged.
    for (int Index = 0; Index < Lines.size() && Index < Fees.size(); ++Index) {
        QStringList Items = CommaTextSplit(Lines.at(Index));
        if (Items.size() > FeeItem) {
            Items[FeeItem] = TreasurerFeeText(Fees.at(Index));
            Lines[Index] = CommaTextJoin(Items);
        }
    }
    const QString FileName = TreasurerFileName();
    try {
        SafeWriteTextFile(FileName, [&](TTextFile& File) {
            File.WriteLine(WriterVersion());
            for (const QString& Line : Lines)
                File.WriteLine(Line);
        });
    } catch (const EInOutError& Error) {
        CheckIOError(QStringLiteral("Writing Treasurer's Data"), 0, &Error);
    }
}
