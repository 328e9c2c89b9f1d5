#include "setup/DriverDatabaseFile.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvClock.h"
#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/BackupDataArea.h"
#include "model/BackupOffer.h"
#include "model/DataFileItems.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "model/Validations.h"
#include "setup/DriverDatabaseOperations.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

// Layout, line by line (comma text unless said otherwise):
//   1  the version of the writer
//   2  the meeting date, the whole line (not read)
//   3  DatabaseDescription, the whole line
//   per class record, up to and including the first without a name:
//      A name, group, method, L/T, finals start, FinalTimeByGroup ...
//      B DefaultHeatTime, the triples of RaceTimesByRnd ...
//      C MinLap, Gap, GapMinsSecs, ControlPractice, FinalsNumberByGroup ...
//      D the start method letter alone
//      E flags word, siren word, LapDis ... (see ReadClassSettings)
//      F an empty line
//   an end line
//   per driver: the driver line, then ExcludeMeetingWarnings and NumWarnings ...; an end line
//   per sub-record: DrsPtr, ClassPtr, Flag / the frequencies or the turn-dial band / the rest;
//   an end line

uint16_t DbCurrentDriver = 1;
// Drivers are numbered from 1, so this is also the number of the last one. The reader sets it only
// after the whole driver section, so a load that fails inside that section leaves the 0 of
// InitialiseDatabase.
uint16_t DbDriverCount = 0;
// Moves up with each sub-record read that has a driver link. Saving does not use it: there the
// first zero DrsPtr ends the list.
uint16_t DbSubRecordCount = 0;
bool DatabaseChanged = false;
bool DatabaseSettingsChanged = false;
// May hold no routine, which is why it is tested inside Use before it is called.
TSeam<TSplashProgressRoutine> DatabaseSplashProgress;

namespace {

const QString DriverDatabaseFileLoadName = QStringLiteral("LoadDatabase");
const QString DriverDatabaseFileSaveName = QStringLiteral("SaveDatabase");
const QString WipedText = QStringLiteral("Data wiped");
const QString LoadingText = QStringLiteral("Loading Database...");

using TItems = TLineItemsOf<EDatabaseFileError>;

// Versions that added an item or a line.
constexpr const char* ClassLinesDEVersion = "8.1.10.1";
// Files from ClassLinesDEVersion up to this version have lines D and E but no closing line F.
constexpr const char* ClassLineFVersion = "8.1.10.20";
constexpr const char* UserField2Version = "8.3.1.15";
// Gates the run of line E items from MarshalGroup to DropHeatsQualifyingMethod; older files get
// fixed defaults for them.
constexpr const char* LineEMiddleVersion = "9.3.1.18";
constexpr const char* DriverLine2Version = "9.3.1.47";
constexpr const char* FinalTimeVersion = "9.3.2.17";
constexpr const char* CarIdVersion = "9.3.2.20";
constexpr const char* FinalsNumberVersion = "9.3.2.31";
constexpr const char* GapMinsSecsVersion = "9.4.1.31";
constexpr const char* ControlPracticeVersion = "9.5.1.25";

// A car id the file holds for "none".
constexpr int NoCarId = 255;
// Frequencies a sub-record line may hold.
constexpr int MaximumFrequencyItems = 1000;
// Progress is reported before every this many records.
constexpr int DriverProgressStep = 50;
constexpr int SubRecordProgressStep = 100;

// Positions (from 0) of the personal items of a driver line and where its history begins.
constexpr int PersonalItems[] = {0, 4, 5, 6, 7, 8, 9, 12, 13, 14, 18};
// DriverItems writes 21 fixed items, at positions 0 to 20, before the history. A new fixed item
// moves this value and perhaps some of PersonalItems, or the log would show personal data.
constexpr int HistoryStart = 21;

QString DriverDatabaseFileNumber(int64_t Value) { return QString::number(Value); }
QString DriverDatabaseFileMinusOneZero(bool Value) { return Value ? QStringLiteral("-1") : QStringLiteral("0"); }
QString DriverDatabaseFileTrueFalse(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

// ReadClass turns an item starting with L back into 0 and anything else into 1, so a "?" written
// here comes back as 1.
QString DurationLetter(int Method)
{
    switch (Method) {
    case 0:
        return QStringLiteral("L");
    case 1:
        return QStringLiteral("T");
    default:
        return QStringLiteral("?");
    }
}

// Used both when writing and when reading LastRun, so table and file hold the same form of date.
// The outcome of the parse is not looked at: the result is whatever ParseDateTimeText leaves in a
// string that starts empty.
QString NormalisedDate(const QString& Text)
{
    QString Result;
    ParseDateTimeText(QLatin1Char('I'), Text, Result);
    return Result;
}

// The driver line's items with the personal ones wiped, for the log.
QStringList WipedDriverItems(QStringList Items)
{
    // The size is tested because a line taken straight from a file may have fewer items than the
    // writer produces.
    for (int i : PersonalItems) {
        if (i < Items.size())
            Items[i] = WipedText;
    }
    // Stops at the end marker, so the flag that follows the history stays readable in the log.
    for (qsizetype i = HistoryStart; i < Items.size() && Items[i] != EndOfSectionRead1; ++i)
        Items[i] = WipedText;
    return Items;
}

// Adds the six lines A to F of class k. ReadClass finds the items by position alone, so their
// order here is part of the file format.
void AppendClass(QStringList& Lines, int k)
{
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    QStringList A{C.Name.GetValue(k), QString(C.Group.GetValue(k)), QString(C.Method.GetValue(k)),
                  DurationLetter(C.DurnMth.GetValue(k)), DriverDatabaseFileNumber(C.FinalsStart.GetValue(k))};
    for (int g = 1; g <= C.FinalTimeByGroup.GetLength(k); ++g)
        A << DriverDatabaseFileNumber(C.FinalTimeByGroup.GetValue(k, g));
    Lines << CommaTextJoin(A);

    QStringList B{DriverDatabaseFileNumber(C.DefaultHeatTime.GetValue(k))};
    // RaceTimesByRnd is itself comma text. It is split first so that its entries become items of
    // this line: a heat time of 300 with "1,2,3" gives 300,1,2,3. Joining it unsplit would make it
    // a single item.
    B << CommaTextSplit(C.RaceTimesByRnd.GetValue(k));
    Lines << CommaTextJoin(B);

    // Four fixed items, so the finals numbers of the groups start at position 4. The reader
    // arrives there by counting the gates the file passes.
    QStringList Cl{DriverDatabaseFileNumber(C.MinLap.GetValue(k)), DriverDatabaseFileNumber(C.Gap.GetValue(k)), QString(C.GapMinsSecs.GetValue(k)),
                   DriverDatabaseFileMinusOneZero(C.ControlPractice.GetValue(k))};
    for (int g = 1; g <= C.FinalsNumberByGroup.GetLength(k); ++g)
        Cl << DriverDatabaseFileNumber(C.FinalsNumberByGroup.GetValue(k, g));
    Lines << CommaTextJoin(Cl);

    Lines << QString(C.Start.GetValue(k));

    const auto Group = [&](int Slot) { return DriverDatabaseFileNumber(C.InEachGroupAfterSorting.GetValue(k, Slot)); };
    // Writes 31 items, positions 0 to 30, in the order in which ReadClassSettings steps through
    // them. The literal "0" at position 10 is a placeholder the reader skips; dropping it would
    // shift every later item by one.
    const QStringList E{DriverDatabaseFileNumber(RaceFlagsWord(C, k)),
                        DriverDatabaseFileNumber(RaceSirenWord(C, k)),
                        TwoDecimalsText(C.LapDis.GetValue(k)),
                        DriverDatabaseFileNumber(C.RefuelDelay.GetValue(k)),
                        DriverDatabaseFileNumber(C.RefuelFreq.GetValue(k)),
                        C.Valid.GetValue(k) ? QStringLiteral("Y") : QStringLiteral("N"),
                        C.Phonetic.GetValue(k),
                        DriverDatabaseFileNumber(C.NumberHeats.GetValue(k)),
                        DriverDatabaseFileNumber(C.NumberFinals.GetValue(k)),
                        DriverDatabaseFileNumber(C.MarshalGroup.GetValue(k)),
                        QStringLiteral("0"),
                        Group(1),
                        DriverDatabaseFileNumber(C.TrackLayout.GetValue(k)),
                        Group(2),
                        Group(3),
                        DriverDatabaseFileTrueFalse(C.ShowInPractice.GetValue(k)),
                        DriverDatabaseFileTrueFalse(C.AutoCalcUseRaceFee.GetValue(k)),
                        TwoDecimalsText(C.AutoCalcRaceFee.GetValue(k)),
                        DriverDatabaseFileNumber(C.CountdownSoundSet.GetValue(k)),
                        DriverDatabaseFileNumber(C.StartRaceSoundSet.GetValue(k)),
                        QString(C.GridMethodHeats.GetValue(k)),
                        QString(C.SortFinalsMethod.GetValue(k)),
                        DriverDatabaseFileNumber(C.DroppedLegs.GetValue(k)),
                        DriverDatabaseFileNumber(C.DropHeatsQualifying.GetValue(k)),
                        DriverDatabaseFileNumber(C.DropHeatsQualifyingMethod.GetValue(k)),
                        Group(4),
                        Group(5),
                        Group(6),
                        DriverDatabaseFileNumber(C.StaggeredSpread.GetValue(k)),
                        TwoDecimalsText(C.StaggeredGap.GetValue(k)),
                        DriverDatabaseFileMinusOneZero(C.StaggeredUseSpread.GetValue(k))};
    Lines << CommaTextJoin(E);
    // Line F, which the reader takes and discards. Without it the next class's line A would be
    // swallowed instead.
    Lines << QString();
}

// Builds 21 fixed items, the history, an end marker and the e-mail flag. The marker is needed
// because the history has no fixed length and the flag follows it. UserField2 passes through
// EscapeText here and UnescapeText in ReadDriver, so the two must stay paired.
QStringList DriverItems(int d)
{
    const TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    QStringList Items{D.Name.GetValue(d),         DriverDatabaseFileNumber(D.ID1.GetValue(d)),        QString(D.ID2.GetValue(d)),
                      D.Club.GetValue(d),         D.Address1.GetValue(d),           D.Address2.GetValue(d),
                      D.Postcode.GetValue(d),     D.State.GetValue(d),              D.Phone1.GetValue(d),
                      D.Phone2.GetValue(d),       D.Date1.GetValue(d),              D.Date2.GetValue(d),
                      D.EmailAddress.GetValue(d), D.Website.GetValue(d),            EscapeText(D.UserField2.GetValue(d)),
                      DriverDatabaseFileNumber(D.NumMeetings.GetValue(d)), DriverDatabaseFileNumber(D.UserField1.GetValue(d)),
                      DriverDatabaseFileNumber(D.NumMeetingsEver.GetValue(d)), D.Phonetic.GetValue(d), DriverDatabaseFileNumber(D.Skill.GetValue(d)),
                      DriverDatabaseFileNumber(D.ID3.GetValue(d))};
    for (int h = 1; h <= D.AMBrcHistory.GetLength(d); ++h)
        Items << D.AMBrcHistory.GetValue(d, h);
    Items << EndOfSectionWrite << DriverDatabaseFileMinusOneZero(D.SendHTMLviaEmail.GetValue(d));
    return Items;
}

// Adds the three lines of sub-record r. The second holds either a turn-dial band or the list of
// frequencies, never both.
void AppendSubRecord(QStringList& Lines, int r)
{
    const TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    Lines << CommaTextJoin({DriverDatabaseFileNumber(S.DrsPtr.GetValue(r)), DriverDatabaseFileNumber(S.ClassPtr.GetValue(r)), S.Flag.GetValue(r)});
    if (S.FreqBand1.GetValue(r) != 0) {
        // Marker and both band numbers form one single item with a comma inside. With FreqBand2 5
        // and FreqBand1 2 the item is the marker followed by "5,2"; the reader strips the marker
        // and splits the rest a second time.
        Lines << CommaTextJoin({EndOfSectionWrite + DriverDatabaseFileNumber(S.FreqBand2.GetValue(r)) + QLatin1Char(',') +
                                DriverDatabaseFileNumber(S.FreqBand1.GetValue(r))});
    } else {
        QStringList Freqs;
        for (int n = 1; n <= S.Freq.GetLength(r); ++n)
            Freqs << ConvertFrequencyText(S.Freq.GetValue(r, n), 3);
        Lines << CommaTextJoin(Freqs);
    }
    // Ten items: the literal "0" at position 8 is a placeholder that keeps the car id at position
    // 9, where ReadSubRecord looks for it.
    Lines << CommaTextJoin({DriverDatabaseFileNumber(S.FUsed.GetValue(r)), TwoDecimalsText(S.Fees.GetValue(r)),
                            NormalisedDate(S.LastRun.GetValue(r)), S.Specs.GetValue(r), DriverDatabaseFileNumber(S.Status.GetValue(r)),
                            DriverDatabaseFileNumber(S.AMBrc.GetValue(r)), DriverDatabaseFileNumber(S.InAnotherClass.GetValue(r)),
                            BooleanToText(S.DisqFromDPS.GetValue(r)), QStringLiteral("0"),
                            DriverDatabaseFileNumber(S.AMBrcCarId.GetValue(r))});
}

// A number read as leniently as the platform's own conversion of the record links: not a whole
// number gives 0.
int32_t LenientInteger(const QString& Text)
{
    // Texts such as "12x" or an empty item give 0 instead of an error. For the driver link that
    // matters twice over, since a sub-record with driver 0 also ends the reading.
    bool Ok = false;
    const int32_t Value = TrimText(Text).toInt(&Ok);
    return Ok ? Value : 0;
}

// Sends the text to one place only: the splash routine if asked for, otherwise the popup.
// LoadDatabase passes a null Box exactly when it reports to the splash.
void DriverDatabaseFileProgress(bool ToSplash, TCustomDialogForm* Box, const QString& Text)
{
    if (ToSplash) {
        DatabaseSplashProgress.Use([&](const TSplashProgressRoutine& Routine) {
            if (Routine)
                Routine(Text);
        });
    } else if (Box != nullptr) {
        Box->UpdateText(Text);
    }
}

}  // namespace

// Problem is filled in last, so a percent sign in file text quoted by it is not taken for a
// placeholder.
EDatabaseFileError::EDatabaseFileError(int LineNumber, const QString& Problem)
    : ETarvexError(QStringLiteral("Database line %1: %2").arg(LineNumber).arg(Problem)), FLineNumber(LineNumber)
{
}

// Number 0 names the file that LoadDatabase opens and SaveDatabase writes; SaveDatabase passes the
// same letter and number to SaveRollbackFile.
QString DatabaseFileName()
{
    return RollbackDataFile(QChar(ROLLBACK_DATABASE), 0);
}

void InitialiseDatabase()
{
    DriverDatabase->DriverData.Clear();
    DriverDatabase->DriverSubRecords.Clear();
    DriverDatabase->RaceClass.Clear();
    DbCurrentDriver = 1;
    DbDriverCount = 0;
    DbSubRecordCount = 0;
    const QLocale Locale;
    DatabaseDescription = QStringLiteral("New database: ") + Locale.toString(NowDateTime(), QLocale::ShortFormat);
}

// Builds the whole file in memory. ForLog changes nothing but the driver lines, whose personal
// items are wiped.
QStringList DatabaseFileLines(bool ForLog)
{
    QStringList Lines{ExeVersion + QLatin1Char('.') + ExeRelease, MeetingDateText, DatabaseDescription};
    const TResizeRaceClass& C = DriverDatabase->RaceClass;
    // The loop has no class count to go by, so the name is tested after writing and the first
    // unnamed class goes out too. Two named classes therefore give three records, 18 lines.
    for (int k = 1;; ++k) {
        AppendClass(Lines, k);
        if (C.Name.GetValue(k).isEmpty())
            break;
    }
    Lines << EndOfSectionWrite;
    const TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    // At least one driver is written, even when the count is 0. Reading such a file back gives a
    // DbDriverCount of 1.
    for (int d = 1; d <= std::max<int>(1, DbDriverCount); ++d) {
        const QStringList Items = DriverItems(d);
        Lines << CommaTextJoin(ForLog ? WipedDriverItems(Items) : Items);
        QStringList Second{DriverDatabaseFileMinusOneZero(D.ExcludeMeetingWarnings.GetValue(d))};
        for (int w = 1; w <= D.NumWarnings.GetLength(d); ++w)
            Second << DriverDatabaseFileNumber(D.NumWarnings.GetValue(d, w));
        Lines << CommaTextJoin(Second);
    }
    Lines << EndOfSectionWrite;
    const TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    // The first sub-record is written even without a driver. On reading, its zero link ends the
    // section and DbSubRecordCount stays 0.
    for (int r = 1; r == 1 || S.DrsPtr.GetValue(r) != 0; ++r)
        AppendSubRecord(Lines, r);
    Lines << EndOfSectionWrite;
    return Lines;
}

// ---- Reading ----

TDatabaseFileReader::TDatabaseFileReader(PTextFile File, TTrace Trace, TProgress DriverDatabaseFileProgress)
    : FFile(File), FTrace(std::move(Trace)), FProgress(std::move(DriverDatabaseFileProgress))
{
}

// Every line of the file passes through here, which keeps FLineNumber in step with the errors. At
// the end of the file a required line throws with the number the missing line would have had; an
// optional one comes back empty.
QString TDatabaseFileReader::NextLine(bool Required)
{
    if (FFile->Eof()) {
        if (Required)
            throw EDatabaseFileError(FLineNumber + 1, QStringLiteral("the file ends where a line must follow"));
        return QString();
    }
    ++FLineNumber;
    QString Line = FFile->ReadLine();
    ReplaceNullCharacters(Line);
    return Line;
}

// Does nothing without a trace routine, as in LoadDatabase, which passes an empty one.
void TDatabaseFileReader::Trace(const QString& Line) const
{
    if (FTrace)
        FTrace(Line);
}

// Tells whether the file's version is at least Gate. The answer is remembered per gate, because
// the same questions come up for each class, driver and sub-record.
bool TDatabaseFileReader::Passes(const char* Gate) const
{
    const auto Known = FPasses.find(Gate);
    if (Known != FPasses.end())
        return Known->second;
    const bool Answer = CompareVersions(FFileVersion, QStringLiteral(">="), QString::fromLatin1(Gate));
    FPasses.emplace(Gate, Answer);
    return Answer;
}

// Reads the sections in file order: three heading lines, classes, drivers, sub-records. It fills
// the tables directly, so an error thrown midway leaves them partly filled and the caller has to
// deal with that.
void TDatabaseFileReader::Read()
{
    // A file with no lines gives an empty version here instead of an end-of-file error, and the
    // check below judges it.
    FFileVersion = FFile->Eof() ? QString() : NextLine();
    // Answers remembered for another version would be wrong now, so they go before the first call
    // of Passes.
    FPasses.clear();
    Trace(FFileVersion);
    // Every later line is read by the version: a damaged one would have them taken by a guess.
    if (JudgeFileVersion(FFileVersion) == TFileVersionVerdict::Damaged)
        throw EDatabaseFileError(FLineNumber, QStringLiteral("the version line is not a version: ") + FFileVersion);
    // The meeting date is read only to keep the lines in step; the trace shows dots in its place.
    NextLine();
    Trace(QStringLiteral("..."));
    DatabaseDescription = NextLine();
    Trace(DatabaseDescription);

    // ReadClass does all the work and returns false at the end line. An unnamed class does not
    // stop the loop: its record is read and stored like the others.
    for (int k = 1; ReadClass(k); ++k) {
    }

    int Driver = 0;
    for (;;) {
        // The end of the file closes the driver section just as an end line does.
        if (FFile->Eof())
            break;
        const QString Line = NextLine();
        if (IsEndOfSection(Line)) {
            Trace(Line);
            break;
        }
        // Tested before the count goes up, so the numbers shown are drivers already read: 0, 50,
        // 100 and so on.
        if (Driver % DriverProgressStep == 0)
            FProgress(QStringLiteral("Loading database - driver data: ") + DriverDatabaseFileNumber(Driver));
        ++Driver;
        ReadDriver(Driver, Line);
    }
    DbDriverCount = uint16_t(Driver);

    // Ends at the end line or after a sub-record without a driver, whichever comes first. Whatever
    // follows such a sub-record is not read.
    for (int Record = 1;; ++Record) {
        const QString Line = NextLine();
        if (IsEndOfSection(Line)) {
            Trace(Line);
            break;
        }
        if ((Record - 1) % SubRecordProgressStep == 0)
            FProgress(QStringLiteral("Loading database - sub-record data: ") + DriverDatabaseFileNumber(Record - 1));
        if (!ReadSubRecord(Record, Line))
            break;
    }
}

// Reads one class record into entry k, or returns false on the end line without touching the
// table. How many lines it takes depends on the version: three for files before
// ClassLinesDEVersion, then five, and six once line F exists.
bool TDatabaseFileReader::ReadClass(int k)
{
    TResizeRaceClass& C = DriverDatabase->RaceClass;
    const QString LineA = NextLine();
    Trace(LineA);
    if (IsEndOfSection(LineA))
        return false;
    const TItems A(LineA, FLineNumber);
    C.Name.SetValue(k, A.Item(0));
    ConvertArrayElementCase(C.Name, k);
    // Only the first character counts and a missing group becomes a blank. The text is tested
    // again after ConvertCase because taking element 0 of an empty string is not allowed.
    QString Group = A.Item(1).left(1);
    if (Group.isEmpty())
        Group = QStringLiteral(" ");
    ConvertCase(Group);
    C.Group.SetValue(k, Group.isEmpty() ? QChar(u' ') : Group[0]);
    const QChar Method = A.Item(2).isEmpty() ? QChar() : A.Item(2)[0];
    // A letter without a description, including none at all, is replaced by the finals method.
    C.Method.SetValue(k, RaceMethodDescription(Method).isEmpty() ? QChar(RACE_METHOD_FINALS) : Method);
    C.DurnMth.SetValue(k, A.Item(3).startsWith(QLatin1Char('L'), Qt::CaseInsensitive) ? 0 : 1);
    // Only the first character decides: a leading 0 gives 0, and anything else, an empty item
    // included, gives 1.
    C.FinalsStart.SetValue(k, A.Item(4).startsWith(QLatin1Char('0')) ? 0 : 1);
    // Items 0 to 4 are fixed, so group g has its time at item 4 + g. A line of seven items fills
    // groups 1 and 2.
    if (Passes(FinalTimeVersion) && A.Count() >= 6) {
        for (int g = 1; 4 + g < A.Count(); ++g)
            C.FinalTimeByGroup.SetValue(k, g, A.Integer(4 + g));
    }

    const QString LineB = NextLine();
    Trace(LineB);
    const TItems B(LineB, FLineNumber);
    C.DefaultHeatTime.SetValue(k, B.Integer(0));
    // Everything after the heat time goes back into one comma text, the reverse of what
    // AppendClass does. A line with the heat time alone leaves RaceTimesByRnd unset.
    if (B.Count() > 1) {
        QStringList Rest = CommaTextSplit(LineB);
        Rest.removeFirst();
        C.RaceTimesByRnd.SetValue(k, CommaTextJoin(Rest));
    }

    const QString LineC = NextLine();
    Trace(LineC);
    const TItems Cl(LineC, FLineNumber);
    C.MinLap.SetValue(k, Cl.Integer(0));
    // A negative gap in the file is stored as its positive amount.
    C.Gap.SetValue(k, std::abs(Cl.Integer(1)));
    int Position = 2;
    if (!Passes(ClassLinesDEVersion)) {
        // An old file has the start method and the settings on this line.
        const QChar Start = Cl.Letter(Position++);
        C.Start.SetValue(k, Start);
        // Position is 3 by now, just behind the start letter. Such a file has no lines D, E and F,
        // so nothing more is read for this class.
        ReadClassSettings(k, LineC, Position);
    } else {
        // Set first, so that M remains both for older files and for an empty item.
        C.GapMinsSecs.SetValue(k, QChar(u'M'));
        if (Passes(GapMinsSecsVersion)) {
            if (!Cl.Item(Position).isEmpty())
                C.GapMinsSecs.SetValue(k, Cl.Item(Position)[0]);
            ++Position;
        }
        C.ControlPractice.SetValue(k, false);
        if (Passes(ControlPracticeVersion)) {
            if (Cl.Has(Position))
                C.ControlPractice.SetValue(k, Cl.Flag(Position));
            ++Position;
        }
        if (Passes(FinalsNumberVersion)) {
            for (int g = 1; Position < Cl.Count(); ++g, ++Position)
                C.FinalsNumberByGroup.SetValue(k, g, Cl.Integer(Position));
        }
        const QString LineD = NextLine();
        Trace(LineD);
        // Line D is taken as it stands, not split as comma text.
        C.Start.SetValue(k, LineD.isEmpty() ? QChar() : LineD[0]);
        const QString LineE = NextLine();
        Trace(LineE);
        ReadClassSettings(k, LineE, 0);
        if (Passes(ClassLineFVersion))
            Trace(NextLine());
    }
    // Runs for both layouts: a start letter without a description becomes the heads-up start.
    if (GetDescriptionByKey(LivePreferences->RaceStartDescriptions, 7, C.Start.GetValue(k)).isEmpty())
        C.Start.SetValue(k, QChar(START_HEADS_UP));
    return true;
}

// Reads the settings from item p onwards: p is 0 on a line E and 3 on an old line C. It steps
// through the positions in the writer's order, so the statements must not be rearranged.
void TDatabaseFileReader::ReadClassSettings(int k, const QString& Line, int p)
{
    TResizeRaceClass& C = DriverDatabase->RaceClass;
    const TItems E(Line, FLineNumber);
    SetRaceFlagsWord(C, k, E.Integer(p++));
    SetRaceSirenWord(C, k, E.Integer(p++));
    C.LapDis.SetValue(k, E.Real(p++));
    C.RefuelDelay.SetValue(k, E.Integer(p++));
    C.RefuelFreq.SetValue(k, E.Integer(p++));
    // The valid flag is the last item checked for outright; from NumberHeats on, a line may stop
    // early.
    if (!E.Has(p))
        E.Damaged(QStringLiteral("the class settings end before the valid flag"));
    C.Valid.SetValue(k, E.Item(p++).startsWith(QLatin1Char('Y')));
    C.Phonetic.SetValue(k, E.Item(p++));
    // A missing item leaves the table entry as it is. The step below is outside the test so that
    // the positions keep counting either way.
    if (E.Has(p))
        C.NumberHeats.SetValue(k, E.Integer(p));
    ++p;
    if (E.Has(p))
        C.NumberFinals.SetValue(k, E.Integer(p));
    ++p;
    // Stands in for the group sizes a shorter line lacks. If the line ends right after a first
    // size of 8, slots 2 to 6 become 8 as well; files without the middle items use 0.
    int First = 0;
    if (Passes(LineEMiddleVersion)) {
        C.MarshalGroup.SetValue(k, E.IntegerOr(p++, 0));
        ++p;  // a placeholder
        First = E.IntegerOr(p++, 0);
        C.InEachGroupAfterSorting.SetValue(k, 1, First);
        C.TrackLayout.SetValue(k, ValidateTrackLayouts(E.IntegerOr(p++, 0)));
        C.InEachGroupAfterSorting.SetValue(k, 2, E.IntegerOr(p++, First));
        C.InEachGroupAfterSorting.SetValue(k, 3, E.IntegerOr(p++, First));
        C.ShowInPractice.SetValue(k, E.FlagOr(p++, true));
        C.AutoCalcUseRaceFee.SetValue(k, E.FlagOr(p++, true));
        C.AutoCalcRaceFee.SetValue(k, E.RealOr(p++, 0));
        C.CountdownSoundSet.SetValue(k, E.IntegerOr(p++, 1));
        C.StartRaceSoundSet.SetValue(k, E.IntegerOr(p++, 1));
        C.GridMethodHeats.SetValue(k, E.LetterOrEmpty(p++, QChar(u'R')));
        C.SortFinalsMethod.SetValue(k, E.LetterOrEmpty(p++, QChar(u'B')));
        C.DroppedLegs.SetValue(k, E.IntegerOr(p++, 0));
        C.DropHeatsQualifying.SetValue(k, E.IntegerOr(p++, 0));
        C.DropHeatsQualifyingMethod.SetValue(k, E.IntegerOr(p++, 1));
    } else {
        // p is deliberately not moved in this branch: in these files the items for slots 4 to 6,
        // if there are any, come straight after NumberFinals.
        C.MarshalGroup.SetValue(k, 0);
        C.InEachGroupAfterSorting.SetValue(k, 1, 0);
        C.TrackLayout.SetValue(k, ValidateTrackLayouts(0));
        C.InEachGroupAfterSorting.SetValue(k, 2, 0);
        C.InEachGroupAfterSorting.SetValue(k, 3, 0);
        C.ShowInPractice.SetValue(k, true);
        C.AutoCalcUseRaceFee.SetValue(k, true);
        C.AutoCalcRaceFee.SetValue(k, 0);
        C.CountdownSoundSet.SetValue(k, 1);
        C.StartRaceSoundSet.SetValue(k, 1);
        C.GridMethodHeats.SetValue(k, QChar(u'R'));
        C.SortFinalsMethod.SetValue(k, QChar(u'B'));
        C.DroppedLegs.SetValue(k, 0);
        C.DropHeatsQualifying.SetValue(k, 0);
        C.DropHeatsQualifyingMethod.SetValue(k, 1);
    }
    C.InEachGroupAfterSorting.SetValue(k, 4, E.IntegerOr(p++, First));
    C.InEachGroupAfterSorting.SetValue(k, 5, E.IntegerOr(p++, First));
    C.InEachGroupAfterSorting.SetValue(k, 6, E.IntegerOr(p++, First));
    if (E.Has(p))
        C.StaggeredSpread.SetValue(k, E.Integer(p));
    ++p;
    if (E.Has(p))
        C.StaggeredGap.SetValue(k, E.Real(p));
    ++p;
    if (E.Has(p))
        C.StaggeredUseSpread.SetValue(k, E.Flag(p));
}

// Fills driver d from Line and, for newer files, from the line after it. Items 0 to 13 have fixed
// places; from 14 on a running position takes over, because UserField2 is not in every version.
void TDatabaseFileReader::ReadDriver(int d, const QString& Line)
{
    TResizeDatabaseDriver& D = DriverDatabase->DriverData;
    const TItems L(Line, FLineNumber);
    // The wiped copy is made only for a reader that traces.
    if (FTrace)
        FTrace(CommaTextJoin(WipedDriverItems(CommaTextSplit(Line))));

    D.Name.SetValue(d, L.Item(0));
    ConvertArrayElementCase(D.Name, d);
    // A blank ID1 counts as 0. Other text goes through TItems again so that a bad number is
    // reported with this line's number.
    const QString ID1 = TrimText(L.Item(1));
    D.ID1.SetValue(d, ID1.isEmpty() ? 0 : TItems(ID1, FLineNumber).Integer(0));
    // A missing ID2 and a stray carriage return both become a blank before the value is validated.
    QChar ID2 = L.Item(2).isEmpty() ? QChar(u' ') : L.Item(2)[0];
    if (ID2 == QLatin1Char('\r'))
        ID2 = QChar(u' ');
    // Needs Name to be set already, since the text passed along names the driver.
    D.ID2.SetValue(d, ValidateID2Value(ID2, QStringLiteral("driver: ") + D.Name.GetValue(d), *LivePreferences));
    D.Club.SetValue(d, L.Item(3));
    ConvertArrayElementCase(D.Club, d);
    D.Address1.SetValue(d, L.Item(4));
    ConvertArrayElementCase(D.Address1, d);
    D.Address2.SetValue(d, L.Item(5));
    ConvertArrayElementCase(D.Address2, d);
    D.Postcode.SetValue(d, L.Item(6));
    D.State.SetValue(d, L.Item(7));
    D.Phone1.SetValue(d, L.Item(8));
    D.Phone2.SetValue(d, L.Item(9));
    D.Date1.SetValue(d, L.Item(10));
    D.Date2.SetValue(d, L.Item(11));
    D.EmailAddress.SetValue(d, L.Item(12));
    D.Website.SetValue(d, L.Item(13));
    int p = 14;
    if (Passes(UserField2Version))
        D.UserField2.SetValue(d, UnescapeText(L.Item(p++)));
    // NumMeetings is at item 15 when the file has UserField2 and at 14 when it has not. The word
    // "reserved" there leaves the number unset instead of failing as a non-number.
    if (L.Item(p) != QLatin1String("reserved"))
        D.NumMeetings.SetValue(d, L.Integer(p));
    ++p;
    D.UserField1.SetValue(d, L.Integer(p++));
    D.NumMeetingsEver.SetValue(d, L.Integer(p++));
    if (L.Has(p))
        D.Phonetic.SetValue(d, L.Item(p));
    ++p;
    if (L.Has(p))
        D.Skill.SetValue(d, L.Integer(p));
    ++p;
    if (L.Has(p))
        D.ID3.SetValue(d, L.Integer(p));
    ++p;
    // Leaves p on the end marker, or past the last item if there is none. With two history entries
    // at 21 and 22 the marker is at 23, and the step after the loop brings p to the flag at 24.
    for (int h = 1; L.Has(p) && L.Item(p) != EndOfSectionRead1; ++h, ++p)
        D.AMBrcHistory.SetValue(d, h, L.Item(p));
    ++p;
    if (L.Has(p))
        D.SendHTMLviaEmail.SetValue(d, L.Flag(p));

    // Taking this line from an older file would swallow the next driver's line.
    if (Passes(DriverLine2Version)) {
        const QString Second = NextLine();
        Trace(Second);
        const TItems W(Second, FLineNumber);
        D.ExcludeMeetingWarnings.SetValue(d, W.Flag(0));
        // Item 0 is the flag, so warning w is simply item w.
        for (int w = 1; w < W.Count(); ++w)
            D.NumWarnings.SetValue(d, w, W.Integer(w));
    }
}

// Reads the three lines of sub-record r and returns false when it has no driver. Even then all
// three are read and stored, so entry r holds the zero link at which DatabaseFileLines stops.
bool TDatabaseFileReader::ReadSubRecord(int r, const QString& Line1)
{
    TResizeDataBaseDriverSub& S = DriverDatabase->DriverSubRecords;
    Trace(Line1);
    const TItems A(Line1, FLineNumber);
    if (A.Count() < 2)
        A.Damaged(QStringLiteral("a sub-record needs its driver and its class"));
    const int32_t Driver = LenientInteger(A.Item(0));
    S.DrsPtr.SetValue(r, Driver);
    S.ClassPtr.SetValue(r, LenientInteger(A.Item(1)));
    S.Flag.SetValue(r, A.Count() < 3 ? QString() : A.Item(2));
    ConvertArrayElementCase(S.Flag, r);

    const QString Line2 = NextLine();
    Trace(Line2);
    // Band and frequencies are cleared together, as the line sets only one kind and a remaining
    // band would win when saving.
    S.FreqBand1.SetValue(r, 0);
    S.FreqBand2.SetValue(r, 0);
    S.Freq.Clear(r);
    const QStringList Freqs = CommaTextSplit(Line2);
    // The table counts from 1, the list from 0. Items beyond the maximum are ignored without an
    // error.
    for (int n = 0; n < Freqs.size() && n < MaximumFrequencyItems; ++n) {
        if (Freqs[n].startsWith(EndOfSectionRead1)) {
            const TItems Band(Freqs[n].mid(EndOfSectionRead1.size()), FLineNumber);
            S.FreqBand2.SetValue(r, Band.Integer(0));
            // A band item with one number gets 1 as FreqBand1. A zero would make AppendSubRecord
            // write it as a list of frequencies.
            S.FreqBand1.SetValue(r, Band.IntegerOr(1, 1));
            break;
        }
        S.Freq.SetValue(r, n + 1, Freqs[n]);
    }

    const QString Line3 = NextLine();
    Trace(Line3);
    const TItems C(Line3, FLineNumber);
    S.FUsed.SetValue(r, C.Integer(0));
    S.Fees.SetValue(r, C.Real(1));
    // The value is dropped; reading Status ahead of LastRun and Specs makes a short line fail
    // here, before those two are stored.
    C.Integer(4);  // the last item every file holds
    S.LastRun.SetValue(r, NormalisedDate(C.Item(2)));
    S.Specs.SetValue(r, C.Item(3));
    S.Status.SetValue(r, C.Integer(4));
    // Items from here on are optional, and each is tested on its own because a file may stop after
    // any of them.
    if (C.Count() > 5)
        S.AMBrc.SetValue(r, C.Integer(5));
    if (C.Count() > 6)
        S.InAnotherClass.SetValue(r, C.Integer(6));
    if (C.Count() > 7)
        S.DisqFromDPS.SetValue(r, C.Flag(7));
    int CarId = 0;
    // Item 8 is the placeholder and is passed over. An id equal to NoCarId is stored as 0, like a
    // missing one.
    if (Passes(CarIdVersion) && C.Count() > 9)
        CarId = C.Integer(9);
    S.AMBrcCarId.SetValue(r, CarId == NoCarId ? 0 : CarId);

    // The closing sub-record without a driver is not counted.
    if (Driver != 0)
        DbSubRecordCount = uint16_t(r);
    return Driver != 0;
}

// ---- Loading and saving ----

void LoadDatabase(bool CheckFileFirst, bool ProgressToSplash)
{
    LogEnter(DriverDatabaseFileLoadName);
    // With no database selected the tables keep their contents, but DatabaseLoaded is cleared so
    // that nothing can be saved.
    if (LivePreferences == nullptr || LivePreferences->SelectedDataBase == 0) {
        DatabaseLoaded = false;
        LogExit(DriverDatabaseFileLoadName);
        return;
    }
    AddStatusBarMessage(LoadingText, QString());
    TCustomDialogForm* Box = ProgressToSplash ? nullptr : PopupLock(LoadingText, false);
    DriverDatabaseFileProgress(ProgressToSplash, Box, LoadingText);
    const QString FileName = DatabaseFileName();

    // Each later way out must call this once: it closes the popup lock and pairs the LogEnter
    // above.
    const auto Finish = [&] {
        DriverDatabaseFileProgress(ProgressToSplash, Box, QStringLiteral("Loaded Database."));
        AddStatusBarMessage(QStringLiteral("Loaded database."), QString());
        if (Box != nullptr)
            Box->CloseLock();
        LogExit(DriverDatabaseFileLoadName);
    };

    // Setting the selection to 0 turns the database off, so later loads and saves return early.
    // Without CheckFileFirst a missing file is left for OpenRead to report.
    if (CheckFileFirst && !QFileInfo::exists(FileName)) {
        PopupError(QStringLiteral("Unable to open Database:\r\n") + FileName + QStringLiteral("\r\nDatabase support is closed"));
        LivePreferences->SelectedDataBase = 0;
        Finish();
        return;
    }

    DriverDatabaseFileProgress(ProgressToSplash, Box, QStringLiteral("Loading database - logging..."));
    if (!QFileInfo(QFileInfo(FileName).absolutePath()).isDir())
        DatabaseLoaded = false;
    // Must come before reading: the reader skips table entries whose items are missing, and values
    // of the previous database would otherwise remain there.
    InitialiseDatabase();

    TTextFile File;
    try {
        File.OpenRead(FileName, TFileKind::Database);
    } catch (const EInOutError& Error) {
        PopupError(QStringLiteral("Unable to open Database:\r\n") + FileName + QStringLiteral("\r\n") + Error.Message() +
                   QStringLiteral("\r\nDatabase support is closed"));
        Finish();
        return;
    }

    bool Damaged = false;
    // The heading names the file; the thousands of driver lines after it are only counted.
    TDatabaseFileReader Reader(&File, TDatabaseFileReader::TTrace(), [&](const QString& Text) { DriverDatabaseFileProgress(ProgressToSplash, Box, Text); });
    // Errors are caught here so that the log lines below still tell how far the reading got.
    try {
        Reader.Read();
        File.Close();
    } catch (const ETarvexError& Error) {
        LogText(DriverDatabaseFileLoadName, QStringLiteral("=== ERROR"));
        LogText(DriverDatabaseFileLoadName, Error.Message());
        Damaged = true;
    }
    LogText(DriverDatabaseFileLoadName, QStringLiteral("Read: ") + Reader.FileVersion());
    LogText(DriverDatabaseFileLoadName, QStringLiteral("Read: ") + DatabaseDescription);
    LogText(DriverDatabaseFileLoadName, QStringLiteral("Read %1 lines, %2 drivers, %3 sub-records of ").arg(Reader.LinesRead()).arg(DbDriverCount).arg(DbSubRecordCount) + FileName);

    if (Damaged) {
        // Closing may fail again after a damaged read. That is ignored, because the load already
        // counts as failed.
        try {
            File.Close();
        } catch (const EInOutError&) {
        }
        // What was read is only part of the file: nothing may save it over the whole one until
        // a copy is restored (which loads again) or another load succeeds.
        DatabaseLoaded = false;
        // Comes after DatabaseLoaded is cleared: restoring a copy loads again and may set it to
        // true, which clearing it afterwards would undo.
        OfferBackupAfterLoadError(QChar(LOAD_ERROR_DATABASE));
    } else {
        // A file from a newer version is still loaded and may be saved; the user is only told.
        if (JudgeFileVersion(Reader.FileVersion()) == TFileVersionVerdict::Newer)
            TellNewerFileVersion(FileName, Reader.FileVersion());
        DatabaseLoaded = true;
        DbCheckEntriesClasses();
    }
    Finish();
}

// Returns true only when the file was written. It returns false when no database is loaded or
// selected, and after a write error, which it shows itself.
bool SaveDatabase()
{
    LogEnter(DriverDatabaseFileSaveName);
    if (!DatabaseLoaded || LivePreferences == nullptr || LivePreferences->SelectedDataBase == 0) {
        LogText(DriverDatabaseFileSaveName, QStringLiteral("no database loaded - not saved"));
        LogExit(DriverDatabaseFileSaveName);
        return false;
    }
    AddStatusBarMessage(QStringLiteral("Saving database..."), QString());
    const QString FileName = DatabaseFileName();
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    // Built completely before the file is opened, so the write routine has nothing left to do but
    // put out finished lines.
    const QStringList Lines = DatabaseFileLines(false);
    try {
        // The second routine leaves it to SafeWriteTextFile at what point the rollback copy is
        // made.
        SafeWriteTextFile(
            FileName,
            [&](TTextFile& File) {
                for (const QString& Line : Lines)
                    File.WriteLine(Line);
            },
            [] { SaveRollbackFile(QChar(ROLLBACK_DATABASE), 0); });
    } catch (const EInOutError& Error) {
        PopupError(QStringLiteral("Error writing to Database:\r\n") + FileName + QStringLiteral("\r\n") + Error.Message());
        LogExit(DriverDatabaseFileSaveName);
        return false;
    }
    // The lines are built a second time for the log, with personal items wiped; Lines itself must
    // not be logged.
    for (const QString& Line : DatabaseFileLines(true))
        LogText(DriverDatabaseFileSaveName, Line);
    // Reached only after a successful write, so a failed save never goes to the backup area.
    CopyFileToBackupDataArea(QChar(ROLLBACK_DATABASE));
    AddStatusBarMessage(QStringLiteral("Saved database."), QString());
    LogExit(DriverDatabaseFileSaveName);
    return true;
}
