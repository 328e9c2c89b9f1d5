#include "progression/RaceResultFile.h"

#include "decoder/DecoderState.h"
#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MainScreenView.h"
#include "model/DataLinesAndTexts.h"
#include "output/WebPublishing.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/DriverEntries.h"
#include "progression/NextRaceChoice.h"
#include "progression/RaceTexts.h"
#include "progression/SaveUntilWritten.h"
#include "results/IndividualResults.h"
#include "results/PersonalBests.h"
#include "setup/MeetingSetupServices.h"
#include "setup/RunningOrder.h"
#include "setup/TurnDialFrequency.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace {

// The time list of a car ends with this value once the car stopped; a read list without it is
// closed by one -1.000 in the file.
const QString ClosingValue = QStringLiteral("-1.000");

// Versions from which a file holds each later line.
const QString SectorTimesVersion = QStringLiteral("9.3.1.34");
const QString HitsVersion = QStringLiteral("9.0.3.33");
const QString DecoderTimeVersion = QStringLiteral("9.0.3.51");
const QString DecoderNumberVersion = QStringLiteral("9.3.1.75");

// The numbered messages of history lines without values.
constexpr uint16_t MessageRoundBeyondEntries = 57;
constexpr uint16_t MessageNoSequence = 58;
constexpr uint16_t MessageNoStrength = 59;
constexpr uint16_t MessageNoHits = 60;
constexpr uint16_t MessageNoDecoderTime = 61;
constexpr uint16_t MessageNoTxNumbers = 62;
constexpr uint16_t MessageNoDecoder = 63;

constexpr int32_t NoWindow = 999999;
// The highest number that a two-character file code holds ("Z9").
constexpr uint16_t LastFileCodeNumber = 359;

int RaceResultFileCarsInRace() { return LivePreferences->MaximumCarsInRace; }

// Milliseconds as seconds with three decimals, always with a '.', whatever the locale, so that a
// file moves between machines; Significant rounds first where the layout asks for it.
QString SecondsText(double Milliseconds, int Significant = 0)
{
    double Seconds = Milliseconds / 1000.0;
    if (Significant > 0)
        Seconds = QString::number(Seconds, 'g', Significant).toDouble();
    return QString::number(Seconds, 'f', 3);
}

QString RoundCharacter(int Round)
{
    return Round > NumberOfHeatRounds ? QStringLiteral("F") : QString(QChar(48 + Round));
}

// One lap line's values of a time list from column First: up to and including the column that
// ends it, closed by -1.000 unless that value is the stored end itself.
void AppendTimes(QStringList& Values, int Car, int First, const TResizeLongintX2& Times)
{
    for (int Column = First;; ++Column) {
        const int32_t Value = Times.GetValue(Car, Column);
        Values << SecondsText(Value);
        if (IsEndOfRaceTimes(Car, Column, Times)) {
            if (Value != TIMES_END_MARK)
                Values << ClosingValue;
            return;
        }
    }
}

QStringList LapLine(const TResizeRunRaceDriver& Driver, int Car, int First)
{
    QStringList Values;
    AppendTimes(Values, Car, First, Driver.RaceTimes);
    // Only a sector time taken makes a sector list: a row the race merely touched (its end
    // mark, a lap slid along by a late passing) holds none.
    if (Driver.HasSectorTime(Car))
        AppendTimes(Values, Car, First, Driver.SectorTimes);
    else
        Values << ClosingValue;
    return Values;
}

// Everything one save needs to know about the race it writes.
struct TSaveContext {
    TResizeRunRace* Race = nullptr;
    TResultSaveSource Source;
    int RaceRow = 0;  // the race row of the running order's race; 0 for a re-save of Race
    bool Adjust() const { return Source == QChar(SAVE_RESAVE_ADJUST); }
};

QString ResultFileFrequencyText(int Row, int Slot)
{
    const int Band = RaceEntries->FreqBand1.GetValue(Row, Slot);
    if (Band == OpenRadioBand)
        return OpenRadioFrequencyText;
    if (Band != FixedFrequenciesBand)
        return GetDriverTurnDialFrequency(Band, RaceEntries->FreqBand2.GetValue(Row, Slot),
                                          RaceEntries->FreqUsed.GetValue(Row, Slot), 0);
    if (RaceEntries->FreqUsed.GetValue(Row, Slot) < 1)
        RaceEntries->FreqUsed.SetValue(Row, Slot, 1);
    return RaceEntries->Frequencies.GetValue(Row, Slot, RaceEntries->FreqUsed.GetValue(Row, Slot));
}

QString CarDriverName(const TSaveContext& Save, int Car)
{
    return TrimText(Save.Adjust() ? Save.Race->Drivers[0]->Name.GetValue(Car)
                                  : RaceEntries->Name.GetValue(Save.RaceRow, Car));
}

QStringList HeaderValues(const TSaveContext& Save)
{
    TResizeRunRace& Race = *Save.Race;
    QStringList Values;
    if (Save.Adjust()) {
        const bool Final = Race.RndNo > NumberOfHeatRounds;
        // A heat's leg is "0" here (the first save after the race leaves it blank); both read back
        // as leg 1.
        Values << TrimText(Race.Name) << QString(Race.Group) << RoundCharacter(Race.RndNo)
               << (Final ? QString::number(Race.LegNo) : QStringLiteral("0")) << QString::number(Race.RaceRnd)
               << QString::number(Race.RacesRnd) << QString::number(Race.TotRnds) << QString::number(Race.MinLap)
               << QString::number(Race.Rtime) << QString(Race.DurnMth == 1 ? u'T' : u'L') << QString(Race.StMth)
               << QString::number(Race.QulLaps) << QString::number(Race.Lap1min, 'f', 1)
               << EscapeText(QString(Race.Layout)) << TrimText(Race.Phonetic);
    } else {
        const int Row = Save.RaceRow;
        const int Round = OverallRaces->RoundNo.GetValue(OverallRaceNumber);
        const bool Final = Round > NumberOfHeatRounds;
        const bool Timed = RaceData->DurnMth.GetValue(Row) == 1;
        const QChar Start = GetStartMethod(CurrentRunRace, OverallRaceNumber);
        const bool Qualifying = !Race.SuperPole && Start == QChar(START_FASTEST_LAPS);
        const int Layout = RaceData->TrackLayout.GetValue(Row);
        Values << TrimText(RaceData->Name.GetValue(Row)) << QString(RaceData->Group.GetValue(Row))
               << RoundCharacter(Round)
               << (Final ? QString::number(Round - NumberOfHeatRounds) : QStringLiteral(" "))
               << QString::number(OverallToRaceNumberInRound(OverallRaceNumber, false))
               << QString::number(GetTotalRacesInRound(Round)) << QString::number(NumberOfHeatRounds)
               << QString::number(RaceData->MinLap.GetValue(Row))
               << QString::number(Timed ? CurrentRaceTime / 60000 : CurrentRaceTime)
               << QString(Timed ? u'T' : u'L') << QString(Start)
               << QString::number(Qualifying ? LivePreferences->FastestLapsNum : 0)
               << QString::number(LivePreferences->Lap1Min, 'f', 1)
               << EscapeText(QString(Layout == 0 ? QChar(u' ') : QChar(Layout)))
               << TrimText(RaceData->Phonetic.GetValue(Row));
    }
    Values << QStringLiteral("0") << QString::number(Race.FinalsStart) << QString(Race.Method)
           << BooleanToText(Race.SuperPole);
    return Values;
}

QString StartTimeText(const TSaveContext& Save)
{
    QString Text;
    if (Save.Adjust() || Save.Source == QChar(SAVE_RESAVE_LAST))
        ParseDateTimeText(QLatin1Char('I'), Save.Race->Time, Text);
    else
        Text = FormatDateTimeCode(QLatin1Char('I'), TimeStampToDateTime(RaceStartTime));
    Save.Race->Time = Text;
    return Text;
}

QStringList IdentityValues(const TSaveContext& Save, int Car)
{
    const TResizeRunRaceDriver& Cars = *Save.Race->Drivers[0];
    const QString Finished(Cars.Finished.GetValue(Car));
    if (Save.Adjust()) {
        return {Cars.Flag.GetValue(Car), Cars.Name.GetValue(Car), Cars.Club.GetValue(Car), QStringLiteral("0"),
                QString::number(Cars.ID1.GetValue(Car)), QString(Cars.ID2.GetValue(Car)), Cars.Specs.GetValue(Car),
                Cars.Phonetic.GetValue(Car), Finished, Cars.Frequencies.GetValue(Car, 1)};
    }
    const int Row = Save.RaceRow;
    return {LivePreferences->CarFlag.GetValue(Car), TrimText(RaceEntries->Name.GetValue(Row, Car)),
            RaceEntries->Club.GetValue(Row, Car), QString::number(RaceEntries->Hand.GetValue(Row, Car)),
            QString::number(RaceEntries->ID1.GetValue(Row, Car)), QString(RaceEntries->ID2.GetValue(Row, Car)),
            TrimText(RaceEntries->Specs.GetValue(Row, Car)), TrimText(RaceEntries->Phonetic.GetValue(Row, Car)),
            Finished, ResultFileFrequencyText(Row, Car)};
}

void WriteCarBlocks(const TSaveContext& Save, TTextFile& File)
{
    TResizeRunRace& Race = *Save.Race;
    const bool Enduro = Race.Method == QChar(RACE_METHOD_ENDURO);
    const int First = GetFirstLap(&Race);
    const auto TeamDriver = [&Race](int Index) -> const TResizeRunRaceDriver* {
        return Index < int(Race.Drivers.size()) ? Race.Drivers[size_t(Index)].get() : nullptr;
    };
    for (int Car = 1; Car <= RaceResultFileCarsInRace(); ++Car) {
        if (CarDriverName(Save, Car).isEmpty())
            continue;
        File.WriteLine(CommaTextJoin(IdentityValues(Save, Car)));
        if (Enduro) {
            for (int d = 1; d <= EnduroTeamSize; ++d)
                File.WriteLine(TeamDriver(d) ? TeamDriver(d)->Name.GetValue(Car) : QString());
            File.WriteLine(GetEndOfSectionMarker());
        }
        File.WriteLine(CommaTextJoin(LapLine(*Race.Drivers[0], Car, First)));
        if (Enduro) {
            const TResizeRunRaceDriver Empty;
            for (int d = 1; d <= EnduroTeamSize; ++d)
                File.WriteLine(CommaTextJoin(LapLine(TeamDriver(d) ? *TeamDriver(d) : Empty, Car, First)));
            File.WriteLine(GetEndOfSectionMarker());
        }
        const TResizeRunRaceDriver& Cars = *Race.Drivers[0];
        File.WriteLine(CommaTextJoin({QString::number(Cars.ManualLaps.GetValue(Car)),
                                      SecondsText(Cars.ManualTimes.GetValue(Car) * 1000.0, 8),
                                      SecondsText(Cars.StartTcar.GetValue(Car), 6),
                                      QString::number(Cars.Grid2.GetValue(Car)),
                                      QString::number(Cars.LapsLed.GetValue(Car))}));
    }
    File.WriteLine(GetEndOfSectionMarker());
}

template <class TColumn>
QStringList HistoryValues(int Count, const TColumn& Column)
{
    QStringList Values;
    for (int i = 1; i <= Count; ++i)
        Values << QString::number(Column.GetValue(i));
    return Values;
}

void WriteHistoryValues(const TSaveContext& Save, TTextFile& File);

void WriteHistory(const TSaveContext& Save, TTextFile& File)
{
    const TResizeRunRace& Race = *Save.Race;
    const TResizeRunRaceHistory& History = Race.History;
    const int Count = Race.NoPush;
    File.WriteLine(QString::number(Count));
    if (Count > 0) {
        // Cars without a block are left out of the file, so the cars after them move up: each
        // passing takes the key of the block its car is written in.
        std::vector<int> Block(size_t(RaceResultFileCarsInRace()) + 1, 0);
        int Written = 0;
        for (int Car = 1; Car <= RaceResultFileCarsInRace(); ++Car)
            Block[size_t(Car)] = CarDriverName(Save, Car).isEmpty() ? 0 : ++Written;
        QStringList Keys, Statuses;
        for (int i = 1; i <= Count; ++i) {
            const int Car = History.CarNo.GetValue(i);
            const int Position = Car >= 1 && Car <= RaceResultFileCarsInRace() ? Block[size_t(Car)] : 0;
            Keys << (Position > 0 ? QString(LivePreferences->CarKey.GetValue(Position)) : QStringLiteral("?"));
            Statuses << QString(History.Status.GetValue(i));
        }
        File.WriteLine(CommaTextJoin(Keys));
        File.WriteLine(CommaTextJoin(Statuses));
    }
    File.WriteLine(QString());
    if (Count > 0)
        WriteHistoryValues(Save, File);
    // An interim copy keeps the decoders' zero at its end, after every line a reader takes: a
    // race taken up from it times on the decoder's own clock.
    // So does a rolling start's clock start after that zero: the race taken up keeps the base its
    // history has.
    if (Save.Source == QChar(SAVE_INTERIM)) {
        if (const QString Zero = DecoderZeroLine(); !Zero.isEmpty())
            File.WriteLine(Zero);
        if (const QString Rolling = RollingStartLine(); !Rolling.isEmpty())
            File.WriteLine(Rolling);
    }
}

void WriteHistoryValues(const TSaveContext& Save, TTextFile& File)
{
    const TResizeRunRace& Race = *Save.Race;
    const TResizeRunRaceHistory& History = Race.History;
    const int Count = Race.NoPush;
    File.WriteLine(CommaTextJoin(HistoryValues(Count, History.Sequence)));
    File.WriteLine(CommaTextJoin(HistoryValues(Count, History.Strength)));
    File.WriteLine(CommaTextJoin(HistoryValues(Count, History.Hits)));
    File.WriteLine(CommaTextJoin(HistoryValues(Count, History.TxNum) + HistoryValues(Count, History.AMBrcCarId)));
    File.WriteLine(CommaTextJoin(HistoryValues(Count, History.Time)));
    File.WriteLine(CommaTextJoin(HistoryValues(Count, History.DecoderID)));
    File.WriteLine(QString::number(Save.Adjust() ? Race.SectorDecoder : SectorDecoderID));
}

} // namespace

QString ChangeExtension(const QString& FileName, const QString& Extension)
{
    const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
    const int Slash = FileName.lastIndexOf(QLatin1Char('/'));
    return (Dot > Slash ? FileName.left(Dot) : FileName) + Extension;
}

QString MeetingPracticeFolder()
{
    const QString Name = QFileInfo(QDir::fromNativeSeparators(Practice)).fileName();
    return JoinPath(SaveDirectory, Name.isEmpty() ? PracticeSessionsFolder : Name);
}

bool IsEndOfRaceTimes(int Car, int Column, const TResizeLongintX2& Times)
{
    if (Times.GetValue(Car, Column) < 0)
        return true;
    return Column > 10 && Times.GetValue(Car, Column) == 0 && Times.GetValue(Car, Column + 1) == 0
        && Times.GetValue(Car, Column + 2) == 0;
}

TFastestLap FastestLapOf(int Car, int First, const TResizeLongintX2& Times, const TResizeLongintX2* CarTimes)
{
    TFastestLap Fastest;
    for (int r = First + 1; !IsEndOfRaceTimes(Car, r - 1, Times) && !IsEndOfRaceTimes(Car, r, Times); ++r) {
        int32_t Previous = Times.GetValue(Car, r - 1);
        if (CarTimes != nullptr && Previous == 0)
            Previous = CarTimes->GetValue(Car, r - 1);
        const int32_t Lap = Times.GetValue(Car, r) - Previous;
        if (Lap > 0 && Lap < Fastest.Time)
            Fastest = {Lap, r};
    }
    return Fastest;
}

namespace {
// The meeting-folder names of the results written into another folder (the meeting folder took no
// writes): the number is the race's, and no later race is given it, so that the copy put in its
// place by hand is not another race's file.
QSet<QString> ResultNamesSavedElsewhere;
} // namespace

bool GetNextAvailableResultFile(bool RaceResults, QString& FileName)
{
    const QString LogName = QStringLiteral("GetNextAvailableResultFile");
    LogText(LogName, LogName + QStringLiteral(", ") + BooleanToLogText(RaceResults));
    FileName.clear();
    if (RaceResults && TrimText(SaveDirectory).isEmpty()) {
        LogText(LogName, QStringLiteral("No save directory"));
        return false;
    }
    const QString Folder = RaceResults ? SaveDirectory : MeetingPracticeFolder();
    const QString Main = RaceResults ? RaceResultsMain : PracticeSessionsMain;
    const QString Ext = RaceResults ? RaceResultsExt : PracticeSessionsExt;
    for (uint16_t Number = 1; Number <= LastFileCodeNumber; ++Number) {
        const QString Code = NumberToFileCode(Number);
        if (Code.isEmpty())
            continue;
        const QString Name = JoinPath(Folder, Main + Code + Ext);
        if (!QFile::exists(Name) && !(RaceResults && ResultNamesSavedElsewhere.contains(Name))) {
            FileName = Name;
            (RaceResults ? ResultSaveNumber : PracticeSaveNumber) = Number;
            break;
        }
    }
    LogText(LogName, QStringLiteral("exiting with: ") + FileName);
    return !FileName.isEmpty();
}

bool SaveRaceResults(TResizeRunRace* Race, TResultSaveSource Source, QString& FileName, QString* Failure,
                     const QString& Folder)
{
    const QString LogName = QStringLiteral("SaveRaceResults");
    LogText(LogName, LogName + QLatin1Char(',') + Source);
    TSaveContext Save;
    Save.Source = Source;
    Save.Race = Save.Adjust() ? Race : CurrentRunRace;
    if (!Save.Adjust())
        Save.RaceRow = OverallRaces->RacePointer.GetValue(OverallRaceNumber);

    if (Source == QChar(SAVE_INTERIM)) {
        GetNextAvailableResultFile(true, FileName);
        if (!FileName.isEmpty())
            FileName = ChangeExtension(FileName, InterimResultExt);
    } else if (Save.Adjust()) {
        FileName = AdjustResultFile;
    } else if (Source == QChar(SAVE_RESAVE_LAST)) {
        FileName = LastResultFile;
    } else {
        GetNextAvailableResultFile(true, FileName);
        const QString SaveNumber = QStringLiteral("Save#:") + NumberToFileCode(ResultSaveNumber);
        if (TMainScreenView* View = MainScreenView.Get())
            View->ShowSaveNumber(SaveNumber);
    }
    // Written into another folder, under the name it has in the meeting folder, or the first free
    // one of its numbered names there: a file already in that folder (another race saved there
    // before) is never written over.
    QString InMeetingFolder;
    if (!Folder.isEmpty() && Source != QChar(SAVE_INTERIM)) {
        InMeetingFolder = FileName.isEmpty() ? JoinPath(SaveDirectory, RaceResultsMain
                                                                           + NumberToFileCode(std::max<uint16_t>(ResultSaveNumber, 1))
                                                                           + RaceResultsExt)
                                             : FileName;
        const QString First = JoinPath(Folder, QFileInfo(InMeetingFolder).fileName());
        FileName = First;
        for (int Number = 2; QFileInfo::exists(FileName) && Number <= MostKeptNames; ++Number)
            FileName = NumberedFileName(First, Number);
    }

    try {
        if (FileName.isEmpty())
            throw EInOutError(QStringLiteral("no file name"), 0, QStringLiteral("No meeting folder is set"));
        SafeWriteTextFile(FileName, [&Save](TTextFile& File) {
            File.WriteLine(CommaTextJoin({ExeVersion + QLatin1Char('.') + ExeRelease}));
            File.WriteLine(CommaTextJoin(HeaderValues(Save)));
            File.WriteLine(StartTimeText(Save));
            WriteCarBlocks(Save, File);
            if (!Save.Adjust()) {
                for (int Car = 1; Car <= RaceResultFileCarsInRace(); ++Car) {
                    UpdatePBD(Car, Car, Save.RaceRow, *CurrentRunRace);
                    UpdatePB(Car, Car, Save.RaceRow, *CurrentRunRace);
                }
            }
            WriteHistory(Save, File);
        });
    } catch (const EInOutError& Error) {
        LogText(LogName, Error.Message());
        // The name of the race before must not stay as this race's file: a correction saved
        // later would overwrite that race's results.
        if (Source == QChar(SAVE_AFTER_RACE))
            LastResultFile.clear();
        const QString Text = WriteFailureText(QStringLiteral("Unable to save race results to: ") + FileName, Error);
        if (Failure != nullptr)
            *Failure = Text;
        else
            PopupError(Text);
        return false;
    }
    if (Source != QChar(SAVE_INTERIM))
        LastResultFile = FileName;
    if (Source == QChar(SAVE_AFTER_RACE) && !InMeetingFolder.isEmpty())
        ResultNamesSavedElsewhere.insert(InMeetingFolder);
    // With a race run the meeting goes on from it: a next race chosen by hand before is done.
    if (Source == QChar(SAVE_AFTER_RACE))
        ForgetNextRaceChoice();

    LoggingCopyToLogFile(FileName);
    CopyFileToBackupDataArea(QLatin1Char('R'), FileName);
    if (Source != QChar(SAVE_INTERIM)) {
        // A race read back from its file carries no places, and a correction may change them:
        // the drivers' pages take the places of the race as it is saved now.
        if (Save.Adjust())
            GetPos(0, false, false, Save.Race);
        const TResizeRunRace& Saved = *Save.Race;
        UpdateIndividualDriverResults(Saved);
        const TResizeString& Names = Saved.Drivers[0]->Name;
        const QString ClassName = Save.Adjust() ? Saved.Name : RaceData->Name.GetValue(Save.RaceRow);
        for (int Car = 1; Car <= Names.GetLength(); ++Car) {
            const QString Page = WriteIndividualDriverHTMLFile(ClassName, Names.GetValue(Car));
            QueueHTMLviaEmail(ClassName, Names.GetValue(Car), Page, QLatin1Char('I'));
        }
        WriteHTMLIndexFile(*LivePreferences);
    }
    // A race run or its interim copy is not a correction: the race's own close brings the
    // standings up to date.
    if (Save.Adjust())
        StoredResultsChanged();
    LogExit(LogName);
    return true;
}

bool ResaveStoredRace(TResizeRunRace& Race, QString& FileName)
{
    const QString Stored = FileName.isEmpty() ? AdjustResultFile : FileName;
    const bool Written = SaveUntilWritten(
        QStringLiteral("Save Race Results"), QStringLiteral("the corrected results"),
        [&Race, &FileName](const QString& Folder, QString& Failure) {
            return SaveRaceResults(&Race, QChar(SAVE_RESAVE_ADJUST), FileName, &Failure, Folder);
        },
        OperatorFailedSaveQuestions(),
        {true, QStringLiteral("The correction of this race is lost: ") + Stored
                   + QStringLiteral(" stays as it was, and the results and standings show what it holds.")},
        {&FileName, SaveDirectory});
    if (!Written) {
        // What the meeting shows of the race comes from its file again.
        LogText(QStringLiteral("ResaveStoredRace"), QStringLiteral("correction dropped, kept as it was: ") + Stored);
        StoredResultsChanged();
    }
    return Written;
}

namespace {
int StoredResultsBatchDepth = 0;
bool StandingsRefreshWaiting = false;
}  // namespace

void StoredResultsChanged()
{
    if (StoredResultsBatchDepth > 0) {
        StandingsRefreshWaiting = true;
        return;
    }
    SetupServices().UpdateCurrentResults(false);
}

TStoredResultsBatch::TStoredResultsBatch() { ++StoredResultsBatchDepth; }

TStoredResultsBatch::~TStoredResultsBatch()
{
    if (--StoredResultsBatchDepth == 0 && std::exchange(StandingsRefreshWaiting, false))
        SetupServices().UpdateCurrentResults(false);
}

namespace {

// A line or value that the layout needs is missing or wrong.
class ERaceFileRead : public ETarvexError {
public:
    using ETarvexError::ETarvexError;
};

class TRaceFileReader {
public:
    TRaceFileReader(TResizeRunRace& Race, TTextFile& File, const QString& FileName)
        : FRace(Race), FFile(File), FFileName(FileName) {}

    void ReadHeader();
    void ReadCars();
    void ReadHistory();
    void Recompute();

private:
    QString RequiredLine(const char* What)
    {
        if (FFile.Eof())
            throw ERaceFileRead(QStringLiteral("missing ") + QLatin1String(What));
        return FFile.ReadLine();
    }
    static QString Value(const QStringList& Items, int Index)
    {
        return Index < Items.size() ? Items[Index] : QString();
    }
    static int32_t Integer(const QString& Text)
    {
        bool Ok = false;
        const int32_t Number = TrimText(Text).toInt(&Ok);
        if (!Ok)
            throw ERaceFileRead(QStringLiteral("not a number: ") + Text);
        return Number;
    }
    static int32_t RequiredInteger(const QStringList& Items, int Index)
    {
        if (Index >= Items.size())
            throw ERaceFileRead(QStringLiteral("missing value %1").arg(Index));
        return Integer(Items[Index]);
    }
    static double RequiredDecimal(const QStringList& Items, int Index)
    {
        if (Index >= Items.size())
            throw ERaceFileRead(QStringLiteral("missing value %1").arg(Index));
        return ParseDecimal(TrimText(Items[Index]));
    }
    // A lap or sector value: one that is missing or not a number counts as 0.
    static int32_t TimeValue(const QStringList& Items, int Index)
    {
        if (Index >= Items.size())
            return 0;
        try {
            return int32_t(std::lround(ParseDecimal(TrimText(Items[Index])) * 1000.0));
        } catch (const EConvertError&) {
            return 0;
        }
    }
    static QChar FirstCharacter(const QString& Text, QChar Empty = QChar(u' '))
    {
        return Text.isEmpty() ? Empty : Text.at(0);
    }
    bool FromVersion(const QString& Gate) const { return CompareVersions(FVersion, QStringLiteral(">="), Gate); }
    // Values from Items[Index] into Times of Car from column First on, until the list ends;
    // the index after the last value taken.
    int ReadTimes(const QStringList& Items, int Index, int Car, int First, TResizeLongintX2& Times);
    void ReadLapLine(const QString& Line, int Car, TResizeRunRaceDriver& Driver);
    TResizeRunRaceDriver& Driver(size_t Index)
    {
        while (FRace.Drivers.size() <= Index)
            FRace.Drivers.push_back(std::make_unique<TResizeRunRaceDriver>());
        return *FRace.Drivers[Index];
    }
    // The next history line's values into passings 1 to NoPush of Column; a line without any
    // zeroes them and shows Message.
    template <class TColumn>
    void ReadNumbers(const QString& Line, uint16_t Message, TColumn& Column);
    QString NextLine() { return FFile.Eof() ? QString() : FFile.ReadLine(); }

    TResizeRunRace& FRace;
    TTextFile& FFile;
    QString FFileName;
    QString FVersion;
    int FFirst = 0;      // the first lap column of the race
    int FNextCar = 1;    // the car the next block is read into
};

void TRaceFileReader::ReadHeader()
{
    FVersion = Value(CommaTextSplit(RequiredLine("version")), 0);
    LogText(QStringLiteral("LoadRaceResult"), QStringLiteral("Read: ") + FVersion);
    // The version decides which lines the file holds: read by a guess, every later line would
    // be taken for another.
    if (!IsVersionText(FVersion))
        throw ERaceFileRead(QStringLiteral("not a version: ") + FVersion);
    const QStringList Items = CommaTextSplit(RequiredLine("race header"));
    FRace.Name = Value(Items, 0);
    FRace.Group = FirstCharacter(Value(Items, 1));
    const QChar RoundCharacter = FirstCharacter(Value(Items, 2));
    const QString LegText = TrimText(Value(Items, 3));
    int Leg = LegText.isEmpty() ? 0 : Integer(LegText);
    if (Leg == 0)
        Leg = 1;
    FRace.LegNo = uint16_t(Leg);
    FRace.RaceRnd = uint8_t(RequiredInteger(Items, 4));
    FRace.RacesRnd = uint8_t(RequiredInteger(Items, 5));
    FRace.TotRnds = uint8_t(RequiredInteger(Items, 6));
    FRace.MinLap = RequiredInteger(Items, 7);
    FRace.Rtime = RequiredInteger(Items, 8);
    FRace.DurnMth = FirstCharacter(Value(Items, 9)) == QLatin1Char('L') ? 0 : 1;
    QChar Start = FirstCharacter(Value(Items, 10), QChar(START_HEADS_UP));
    if (Start == QChar(START_DEFAULT))
        Start = QLatin1Char('g');
    FRace.StMth = Start;
    FRace.QulLaps = uint16_t(RequiredInteger(Items, 11));
    FRace.Lap1min = RequiredDecimal(Items, 12);
    const QString Layout = Items.size() >= 14 ? UnescapeText(Items[13]) : QString();
    FRace.Layout = FirstCharacter(Layout);
    FRace.Phonetic = Items.size() >= 15 ? Items[14] : QString();
    FRace.DayNumber = uint16_t(RequiredInteger(Items, 15));
    FRace.FinalsStart = uint16_t(RequiredInteger(Items, 16));
    if (Items.size() >= 18)
        FRace.Method = FirstCharacter(Items[17]);
    FRace.SuperPole = false;
    if (Items.size() >= 19) {
        if (Items[18] != QLatin1String("TRUE") && Items[18] != QLatin1String("FALSE"))
            throw ERaceFileRead(QStringLiteral("not a Boolean: ") + Items[18]);
        FRace.SuperPole = TextToBoolean(Items[18]);
    }
    ParseDateTimeText(QLatin1Char('I'), RequiredLine("start time"), FRace.Time);

    if (RoundCharacter == QLatin1Char('F'))
        FRace.RndNo = uint8_t(NumberOfHeatRounds + FRace.LegNo);
    else if (RoundCharacter >= QLatin1Char('1') && RoundCharacter.unicode() <= 48 + NumberOfHeatRounds)
        FRace.RndNo = uint8_t(RoundCharacter.unicode() - 48);
    else
        FRace.RndNo = 1;

    const int Row = GetClass(FRace.Name, FRace.Group);
    if (Row > 0) {
        const bool Beyond = FRace.RndNo <= NumberOfHeatRounds ? FRace.RndNo > RaceData->NumberHeats.GetValue(Row)
                                                              : FRace.LegNo > RaceData->NumberFinals.GetValue(Row);
        if (Beyond) {
            ShowMeetingNoticeAsDialog(MessageRoundBeyondEntries,
                          FRace.Name + QLatin1Char(' ')
                              + ConvertGroup(FRace.Name, FRace.Group, FRace.Method, FRace.RndNo, FRace.SuperPole, false)
                              + QStringLiteral(" (") + GetRoundDescription(FRace.RndNo, FRace.Method)
                              + QStringLiteral(") ") + QStringLiteral(" exceeds the round number in current entries ")
                              + QStringLiteral("for this race. Sorting, etc. may not work correctly."));
        }
    }
    FRace.StMth = GetStartMethod(&FRace, 0);
    FFirst = GetFirstLap(&FRace);
}

int TRaceFileReader::ReadTimes(const QStringList& Items, int Index, int Car, int First, TResizeLongintX2& Times)
{
    for (int Column = First;; ++Column) {
        Times.SetValue(Car, Column, TimeValue(Items, Index++));
        if (IsEndOfRaceTimes(Car, Column, Times))
            return Index;
    }
}

void TRaceFileReader::ReadLapLine(const QString& Line, int Car, TResizeRunRaceDriver& Driver)
{
    const QStringList Items = CommaTextSplit(Line);
    Driver.RaceTimes.SetValue(Car, 0, 0);
    int Index = ReadTimes(Items, 0, Car, FFirst, Driver.RaceTimes);
    if (!FromVersion(SectorTimesVersion))
        return;
    // A list that ended without its stored end value was closed by one -1.000 in the file,
    // which belongs to the lap times.
    if (Driver.RaceTimes.GetValue(Car, FFirst + Index - 1) >= 0 && TimeValue(Items, Index) == TIMES_END_MARK)
        ++Index;
    ReadTimes(Items, Index, Car, FFirst, Driver.SectorTimes);
}

void TRaceFileReader::ReadCars()
{
    const bool Enduro = FRace.Method == QChar(RACE_METHOD_ENDURO);
    for (;;) {
        const QString Line = RequiredLine("car block");
        if (IsEndOfSection(Line))
            break;
        const int Car = FNextCar;
        const QStringList Items = CommaTextSplit(Line);
        TResizeRunRaceDriver& Cars = Driver(0);
        Cars.Flag.SetValue(Car, Value(Items, 0));
        Cars.Name.SetValue(Car, Value(Items, 1));
        Cars.Club.SetValue(Car, Value(Items, 2));
        int Row = 0, Slot = 0;
        FindDriverInClass(FRace.Name, Value(Items, 1), Row, Slot);
        if (Row > 0) {
            Cars.EntryFeeOwed.SetValue(Car, RaceEntries->EntryFeeOwed.GetValue(Row, Slot));
            Cars.HasRaced.SetValue(Car, RaceEntries->HasRaced.GetValue(Row, Slot));
            Cars.InAnotherClass.SetValue(Car, RaceEntries->InAnotherClass.GetValue(Row, Slot));
            Cars.Promoted.SetValue(Car, RaceEntries->Promoted.GetValue(Row, Slot));
            Cars.DisqFromDPS.SetValue(Car, RaceEntries->DisqFromDPS.GetValue(Row, Slot));
        }
        const QString ID1 = TrimText(Value(Items, 4));
        Cars.ID1.SetValue(Car, ID1.isEmpty() ? 0 : Integer(ID1));
        Cars.ID2.SetValue(Car, FirstCharacter(Value(Items, 5)));
        Cars.Specs.SetValue(Car, Value(Items, 6));
        Cars.Phonetic.SetValue(Car, Value(Items, 7));
        Cars.Finished.SetValue(Car, FirstCharacter(Value(Items, 8)));
        if (Items.size() >= 10) {
            Cars.FreqUsed.SetValue(Car, 1);
            Cars.Frequencies.SetValue(Car, 1, Items[9]);
        } else {
            Cars.Frequencies.SetValue(Car, 1, QStringLiteral(" "));
        }
        if (Enduro) {
            for (size_t d = 1;; ++d) {
                const QString Name = RequiredLine("team driver");
                if (IsEndOfSection(Name))
                    break;
                Driver(d).Name.SetValue(Car, Name);
            }
            for (size_t d = 0;; ++d) {
                const QString Lap = RequiredLine("lap line");
                if (IsEndOfSection(Lap))
                    break;
                ReadLapLine(Lap, Car, Driver(d));
            }
        } else {
            ReadLapLine(RequiredLine("lap line"), Car, Cars);
        }
        const QStringList Summary = CommaTextSplit(RequiredLine("summary line"));
        Cars.ManualLaps.SetValue(Car, RequiredInteger(Summary, 0));
        Cars.ManualTimes.SetValue(Car, RequiredDecimal(Summary, 1));
        Cars.StartTcar.SetValue(Car, int32_t(std::lround(RequiredDecimal(Summary, 2) * 1000.0)));
        Cars.Grid2.SetValue(Car, RequiredInteger(Summary, 3));
        Cars.LapsLed.SetValue(Car, Summary.size() > 4 ? Integer(Summary[4]) : 0);
        ++FNextCar;
    }
    for (int Car = FNextCar; Car <= RaceResultFileCarsInRace(); ++Car)
        Driver(0).RaceTimes.SetValue(Car, FFirst, TIMES_END_MARK);
}

template <class TColumn>
void TRaceFileReader::ReadNumbers(const QString& Line, uint16_t Message, TColumn& Column)
{
    const int Count = FRace.NoPush;
    const QStringList Items = CommaTextSplit(Line);
    if (Items.isEmpty()) {
        for (int i = 1; i <= Count; ++i)
            Column.SetValue(i, 0);
        ShowMeetingNoticeAsDialog(Message, FFileName);
        return;
    }
    for (int i = 1; i <= Count && i <= Items.size(); ++i)
        Column.SetValue(i, Integer(Items[i - 1]));
}

void TRaceFileReader::ReadHistory()
{
    TResizeRunRaceHistory& History = FRace.History;
    FRace.NoPush = Integer(RequiredLine("passing count"));
    const int Count = FRace.NoPush;
    const QString CarLine = NextLine();
    if (Count != 0) {
        const QStringList Keys = CommaTextSplit(CarLine);
        // Every passing has its car key on this line, so a count beyond it is damage; it also
        // bounds the tables sized by the count below.
        if (Count < 0 || Count > Keys.size())
            throw ERaceFileRead(QStringLiteral("passing count %1 with %2 car keys").arg(Count).arg(Keys.size()));
        for (int i = 1; i <= Count && i <= Keys.size(); ++i) {
            int Car = -1;
            if (!Keys[i - 1].isEmpty()) {
                for (int k = 1; k <= RaceResultFileCarsInRace() && Car < 0; ++k) {
                    if (LivePreferences->CarKey.GetValue(k) == Keys[i - 1].at(0))
                        Car = k;
                }
            }
            History.CarNo.SetValue(i, Car);
        }
        const QStringList Statuses = CommaTextSplit(RequiredLine("passing statuses"));
        for (int i = 1; i <= Count && i <= Statuses.size(); ++i) {
            if (!Statuses[i - 1].isEmpty())
                History.Status.SetValue(i, Statuses[i - 1].at(0));
        }
    }
    NextLine();
    if (FFile.Eof() || Count == 0)
        return;
    // Older files may hold a second empty line here.
    const QString Candidate = NextLine();
    const QString SequenceLine = TrimText(Candidate).isEmpty() ? NextLine() : Candidate;
    ReadNumbers(SequenceLine, MessageNoSequence, History.Sequence);
    ReadNumbers(NextLine(), MessageNoStrength, History.Strength);
    if (FromVersion(HitsVersion)) {
        ReadNumbers(NextLine(), MessageNoHits, History.Hits);
        for (int i = 1; i <= Count; ++i)
            History.AMBrcCarId.SetValue(i, 0);
        const QStringList Items = CommaTextSplit(NextLine());
        if (Items.isEmpty()) {
            for (int i = 1; i <= Count; ++i)
                History.TxNum.SetValue(i, 0);
            ShowMeetingNoticeAsDialog(MessageNoTxNumbers, FFileName);
        } else {
            for (int i = 1; i <= Count && i <= Items.size(); ++i)
                History.TxNum.SetValue(i, Integer(Items[i - 1]));
            for (int i = 1; i <= Count && Count + i <= Items.size(); ++i)
                History.AMBrcCarId.SetValue(i, Integer(Items[Count + i - 1]));
        }
    }
    if (FromVersion(DecoderTimeVersion))
        ReadNumbers(NextLine(), MessageNoDecoderTime, History.Time);
    if (FromVersion(DecoderNumberVersion)) {
        ReadNumbers(NextLine(), MessageNoDecoder, History.DecoderID);
        FRace.SectorDecoder = Integer(RequiredLine("sector decoder"));
    }
}

void TRaceFileReader::Recompute()
{
    const int Window = FRace.SuperPole ? 1 : FRace.QulLaps;
    const TResizeRunRaceDriver& Cars = *FRace.Drivers[0];
    // The laps and time added or taken by hand, on what the crossings gave (never below no laps).
    const auto AddManualAdjustments = [](TResizeRunRaceDriver& D, int Car) {
        if (D.LapsDone.GetValue(Car) + D.ManualLaps.GetValue(Car) < 0)
            D.ManualLaps.SetValue(Car, -D.LapsDone.GetValue(Car));
        D.FinalTime.SetValue(Car, D.FinalTime.GetValue(Car) + int32_t(std::lround(D.ManualTimes.GetValue(Car) * 1000.0)));
        D.LapsDone.SetValue(Car, D.LapsDone.GetValue(Car) + D.ManualLaps.GetValue(Car));
    };
    for (int Car = 1; Car <= RaceResultFileCarsInRace(); ++Car) {
        if (IsEndOfRaceTimes(Car, FFirst, Cars.RaceTimes)) {
            // A car that crossed no line but was given laps by hand (its result typed in, laps
            // added) stands on them: read back, it keeps the result it was saved with. Other
            // adjustments of such a car (a disqualification) stay as they were written.
            if (Cars.ManualLaps.GetValue(Car) > 0)
                AddManualAdjustments(*FRace.Drivers[0], Car);
            continue;
        }
        for (size_t d = 0; d < FRace.Drivers.size(); ++d) {
            TResizeRunRaceDriver& D = *FRace.Drivers[d];
            const TResizeLongintX2& Times = D.RaceTimes;
            int32_t Best = NoWindow;
            // A run of zeros after column 10 ends a list as a negative value does.
            for (int r = FFirst; !IsEndOfRaceTimes(Car, r, Times); ++r) {
                const int32_t Value = Times.GetValue(Car, r);
                int32_t Lap = Value;
                if (r > FFirst) {
                    int32_t Previous = Times.GetValue(Car, r - 1);
                    if (d > 0 && Previous == 0)
                        Previous = Cars.RaceTimes.GetValue(Car, r - 1);
                    Lap = Value - Previous;
                }
                if (d == 0) {
                    D.LapsDone.SetValue(Car, r);
                    D.FinalTime.SetValue(Car, Value);
                } else if (Value > 0) {
                    D.LapsDone.SetValue(Car, D.LapsDone.GetValue(Car) + 1);
                    D.FinalTime.SetValue(Car, D.FinalTime.GetValue(Car) + Lap);
                }
                if (Window > 0 && D.LapsDone.GetValue(Car) >= Window && r - Window >= 0)
                    Best = std::min(Best, Value - Times.GetValue(Car, r - Window));
            }
            const TFastestLap Fastest = FastestLapOf(Car, FFirst, Times, d > 0 ? &Cars.RaceTimes : nullptr);
            if (Fastest.Time < D.BestLap.GetValue(Car)) {
                D.BestLap.SetValue(Car, Fastest.Time);
                D.BestLapNo.SetValue(Car, Fastest.Column);
            }
            AddManualAdjustments(D, Car);
            if (Window > 0 && d == 0) {
                const bool Qualified = D.LapsDone.GetValue(Car) >= Window;
                D.FinalTime.SetValue(Car, Qualified ? Best : 0);
                D.LapsDone.SetValue(Car, Qualified ? Window : 0);
            }
        }
    }
}

} // namespace

bool ReadRaceResultFile(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly, bool Trace,
                        QString* Why)
{
    const QString LogName = QStringLiteral("LoadRaceResult");
    Race = std::make_unique<TResizeRunRace>();
    Race->Clear();
    Race->RaceRnd = 1;
    Race->RndNo = 1;
    if (Why)
        Why->clear();
    if (Trace) {
        // One line a file: a command that reads many races would otherwise copy all of them.
        LogEnter(LogName);
        LogText(LogName, QStringLiteral("Read: ") + FileName + QStringLiteral(", %1 bytes").arg(QFileInfo(FileName).size()));
    }
    TTextFile File;
    try {
        File.OpenRead(FileName, TFileKind::RaceResults);
        TRaceFileReader Reader(*Race, File, FileName);
        Reader.ReadHeader();
        if (HeaderOnly) {
            File.Close();
            return false;
        }
        Reader.ReadCars();
        Reader.ReadHistory();
        Reader.Recompute();
        File.Close();
    } catch (const ETarvexError& Error) {
        // Not there, no regular file, too large, cut short or spoilt: what was read stays, but it
        // must not pass for a whole race.
        if (Why)
            *Why = Error.Message();
        return false;
    }
    if (Trace)
        LogExit(LogName);
    return true;
}

namespace {

// The race result files told unreadable at this start, each with what stood under its name and
// why: a file told once is not told again at every read of it, but one that changed (restored,
// written anew) and still cannot be read is.
QSet<QString>& ToldUnreadableResults()
{
    static QSet<QString> Told;
    return Told;
}

} // namespace

QString UnreadableResultTold(const QString& FileName, const QString& Why)
{
    QString Identity = QFileInfo(FileName).absoluteFilePath() + QLatin1Char('\n') + Why;
    if (struct stat Info {}; ::stat(QFile::encodeName(FileName).constData(), &Info) == 0)
        Identity += QStringLiteral("\n%1 %2 %3 %4.%5")
                        .arg(Info.st_dev)
                        .arg(Info.st_ino)
                        .arg(qint64(Info.st_size))
                        .arg(qint64(Info.st_mtim.tv_sec))
                        .arg(qint64(Info.st_mtim.tv_nsec));
    return Identity;
}

QString UnreadableResultText(const QString& FileName, const QString& Why, const QString& Consequence)
{
    return QStringLiteral("Unable to read from race result file: ") + FileName + QStringLiteral("\r\n") + Why + QStringLiteral("\r\n")
           + Consequence;
}

bool TellUnreadableResult(const QString& FileName, const QString& Why, const QString& Consequence)
{
    const QString Text = QStringLiteral("Unable to read from race result file: ") + FileName;
    LogText(QStringLiteral("LoadRaceResult"), Text + QStringLiteral(" (") + Why + QLatin1Char(')'));
    IOState = QChar(IO_STATE_FAILED);
    // Told once a start: every command that gathers results reads the meeting's files again.
    const QString Told = UnreadableResultTold(FileName, Why);
    if (ToldUnreadableResults().contains(Told))
        return false;
    ToldUnreadableResults().insert(Told);
    if (!Consequence.isEmpty())
        PopupError(UnreadableResultText(FileName, Why, Consequence));
    return true;
}

bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly, bool Trace)
{
    QString Why;
    if (ReadRaceResultFile(Race, FileName, HeaderOnly, Trace, &Why))
        return true;
    // A header read alone.
    if (!Why.isEmpty())
        TellUnreadableResult(FileName, Why, UnreadableResultLeftOutText);
    return false;
}

namespace {

const QString InterimCopyLog = QStringLiteral("InterimCopy");

} // namespace

// A value no race can have is refused as the crash state refuses it, and told: it would be
// taken up by the resumed race and written back into the crash state.
TInterimKeptValues InterimKeptValues(const QString& FileName)
{
    TInterimKeptValues Kept;
    TOpenedFile Opened = OpenFileOfKind(FileName, TFileKind::RaceResults);
    if (!Opened.File)
        return Kept;
    QFile& File = *Opened.File;
    while (!File.atEnd()) {
        const QString Line = QString::fromLatin1(File.readLine());
        if (QString Refused; !ReadRollingStartLine(Line, Kept.RollingStartMs, &Refused) && !Refused.isEmpty())
            LogText(InterimCopyLog, Refused);
        if (QString Refused; !ReadDecoderZeroLine(Line, Kept.DecoderZero, &Refused) && !Refused.isEmpty())
            LogText(InterimCopyLog, Refused);
    }
    return Kept;
}

QString SetAsideResultName(const QString& FileName, int Number)
{
    const bool Result = FileName.endsWith(RaceResultsExt, Qt::CaseInsensitive) || !FileName.endsWith(InterimResultExt, Qt::CaseInsensitive);
    return NumberedFileName(Result ? ChangeExtension(FileName, SetAsideResultExt) : FileName + SetAsideResultExt, Number);
}

QString SetResultFileAside(const QString& FileName, QString* ErrorText)
{
    return SetAsideUnderFreeName(FileName, [&FileName](int Number) { return SetAsideResultName(FileName, Number); }, ErrorText);
}

QStringList SetResultFilesAside(const QString& Folder)
{
    LogText(QStringLiteral("SetResultFilesAside"), Folder);
    QStringList NotSetAside;
    const QDir Dir(Folder);
    if (Folder.isEmpty() || !Dir.exists())
        return NotSetAside;
    for (const QString& Name : Dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (!Name.startsWith(RaceResultsMain, Qt::CaseInsensitive))
            continue;
        const bool Result = Name.endsWith(RaceResultsExt, Qt::CaseInsensitive);
        const bool Interim = Name.endsWith(InterimResultExt, Qt::CaseInsensitive);
        if (!Result && !Interim)
            continue;
        QString Error;
        const QString Kept = SetResultFileAside(Dir.filePath(Name), &Error);
        if (Kept.isEmpty())
            NotSetAside << Name + QStringLiteral(": ") + Error;
        else
            LogText(QStringLiteral("SetResultFilesAside"), Name + QStringLiteral(" set aside as ") + QFileInfo(Kept).fileName());
    }
    ForgetNextRaceChoice(Folder);
    return NotSetAside;
}
