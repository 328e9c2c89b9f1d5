#include "progression/CrashState.h"

#include "decoder/DecoderState.h"
#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "progression/GridMethods.h"
#include "progression/SaveUntilWritten.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString WriteName = QStringLiteral("WriteCrashState");
// The crash state is written at every change of the state: its failure is told once.
TRepeatedWrite CrashStateWrites;
const QString ReadName = QStringLiteral("ReadCrashState");

// The letters in their order, each at most once.
bool AreStateLetters(const QString& Line)
{
    static const QRegularExpression Letters(QStringLiteral("^E?P?R?$"));
    return Letters.match(Line).hasMatch();
}

// A damaged file may hold a mebibyte of bad lines: the first ones are told, the rest counted.
constexpr qsizetype MostRefusalsTold = 20;

// What a refused line or file of the crash state is told as in the log, kept until the log is
// open (the file is read before it is).
void RefuseCrashStateLine(TCrashState& State, const QString& What)
{
    if (State.Refused.size() < MostRefusalsTold)
        State.Refused << What;
    else
        ++State.RefusedUntold;
}

// The next line read as a whole number from Lowest to Highest into Value; a line that is not,
// or none at all, is refused as Name.
bool ReadNumber(TTextFile& File, TCrashState& State, const QString& Name, int64_t Lowest, int64_t Highest, int64_t& Value)
{
    if (File.Eof()) {
        RefuseCrashStateLine(State, QStringLiteral("the file ends before its ") + Name);
        return false;
    }
    const QString Line = File.ReadLine().trimmed();
    bool Ok = false;
    Value = Line.toLongLong(&Ok);
    if (Ok && Value >= Lowest && Value <= Highest)
        return true;
    RefuseCrashStateLine(State, Name + QStringLiteral(" line refused: ") + LogQuoted(Line)
                                    + QStringLiteral(", not a whole number from %1 to %2").arg(Lowest).arg(Highest));
    return false;
}

const QString RandomGridKey = QStringLiteral("RandomGrid=");

// The last random grid drawn as its line: class, group, method, then each slot's place.
QString CrashStateRandomGridLine()
{
    const TKeptRandomGrid Grid = KeptRandomGrid();
    if (!Grid.Kept)
        return QString();
    QStringList Items{Grid.ClassName, QString(Grid.Group), QString(Grid.Method)};
    for (const int Place : Grid.Places)
        Items << QString::number(Place);
    return RandomGridKey + CommaTextJoin(Items);
}

// No race has more cars than its setting can hold, so no grid has more places.
constexpr int MostGridPlaces = UINT16_MAX;
// No class of a meeting has a name this long; the kept grid's class is written again at every
// change of the state and copied into the log with it.
constexpr int MostGridClassNameLength = 1000;

// Text, a random grid's line, read into Grid; false (Grid untouched) when it does not read,
// with the reason in Refused. A grid with more places than any race has cars, or a place past
// the last a race can have, is refused: it would stand in the file and the log at every later
// write.
bool ReadCrashStateRandomGridLine(const QString& Text, TKeptRandomGrid& Grid, QString& Refused)
{
    const auto Refuse = [&Refused](const QString& Why) {
        Refused = RandomGridKey + QStringLiteral(" line refused: ") + Why;
        return false;
    };
    // Counted before the line is cut into items: a damaged line may be long.
    if (Text.count(QLatin1Char(',')) > MostGridPlaces + 2)
        return Refuse(QStringLiteral("more places than a race has cars"));
    const QString Value = Text.mid(RandomGridKey.size());
    const QStringList Items = CommaTextSplit(Value);
    if (Items.size() < 3 || TrimText(Items[0]).isEmpty() || Items[1].size() > 1 || Items[2].size() != 1)
        return Refuse(LogQuoted(Value) + QStringLiteral(" holds no class, group and method"));
    if (Items[0].size() > MostGridClassNameLength)
        return Refuse(QStringLiteral("the class name ") + LogQuoted(Items[0]) + QStringLiteral(" is longer than any class's"));
    TKeptRandomGrid Read;
    Read.Kept = true;
    Read.ClassName = Items[0];
    Read.Group = Items[1].isEmpty() ? QChar(u' ') : Items[1].at(0);
    Read.Method = Items[2].at(0);
    for (qsizetype i = 3; i < Items.size(); ++i) {
        bool Ok = false;
        const int Place = Items[i].toInt(&Ok);
        if (!Ok)
            return Refuse(QStringLiteral("a place that is no whole number: ") + LogQuoted(Items[i]));
        if (Place > MostGridPlaces)
            return Refuse(QStringLiteral("a place past the last of any race: ") + LogQuoted(Items[i]));
        Read.Places << Place;
    }
    Grid = Read;
    return true;
}

// The lines after the state's own: the decoders' zero and a rolling start's clock start (with
// "R"), and the last random grid drawn. A file of an older program has none of them. A line
// that does not read, or that this program does not know, is left as if it were not there, and
// told.
void ReadCrashStateLaterLines(TTextFile& File, TCrashState& State, bool Race)
{
    while (!File.Eof()) {
        const QString Text = File.ReadLine().trimmed();
        if (Text.isEmpty())
            continue;
        QString Refused;
        int32_t Rolling = 0;
        if (Text.startsWith(RandomGridKey))
            ReadCrashStateRandomGridLine(Text, State.RandomGrid, Refused);
        else if (!Race)
            Refused = QStringLiteral("line passed over, the file keeps no race: ") + LogQuoted(Text);
        else if (ReadDecoderZeroLine(Text, State.DecoderZero, &Refused))
            continue;
        else if (Refused.isEmpty() && ReadRollingStartLine(Text, Rolling, &Refused))
            State.RollingStartMs = Rolling;
        else if (Refused.isEmpty())
            Refused = QStringLiteral("line not known, passed over: ") + LogQuoted(Text);
        if (!Refused.isEmpty())
            RefuseCrashStateLine(State, Refused);
    }
}

} // namespace

QString CrashStateFileName() { return JoinPath(BootFolder, QStringLiteral("CrashState") + ExeVersion); }

void WriteCrashState()
{
    LogEnter(WriteName);
    // A session closed whose file is not written yet still runs as far as a restart is concerned.
    const TRaceRunningState State = SessionAwaitingSave != RUNNING_NOTHING ? SessionAwaitingSave : RaceRunningState;
    QString Letters;
    if (MeetingDataLoaded)
        Letters += QLatin1Char('E');
    if (State == RUNNING_OPEN_PRACTICE)
        Letters += QLatin1Char('P');
    if (State == RUNNING_RACE)
        Letters += QLatin1Char('R');
    // Before the boot has found its boot folder there is no place for the file.
    if (BootFolder.isEmpty()) {
        LogText(WriteName, QStringLiteral("no boot folder"));
        LogExit(WriteName);
        return;
    }
    const QString FileName = CrashStateFileName();
    try {
        SafeWriteTextFile(FileName, [&](TTextFile& File) {
            File.WriteLine(Letters);
            if (Letters.contains(QLatin1Char('R'))) {
                File.WriteLine(QString::number(RaceStartTime.Time));
                File.WriteLine(QString::number(RaceStartTime.Date));
                File.WriteLine(QString::number(OverallRaceNumber));
                File.WriteLine(QString());
                // The decoders' zero comes after the lines an older program reads.
                if (const QString Zero = DecoderZeroLine(); !Zero.isEmpty())
                    File.WriteLine(Zero);
                if (const QString Rolling = RollingStartLine(); !Rolling.isEmpty())
                    File.WriteLine(Rolling);
            }
            // After every line an older program reads; only with the meeting whose grid it is.
            if (const QString Grid = CrashStateRandomGridLine(); MeetingDataLoaded && !Grid.isEmpty())
                File.WriteLine(Grid);
        });
        if (CrashStateWrites.Succeeded())
            LogText(WriteName, QStringLiteral("written again: ") + FileName);
        LoggingCopyToLogFile(FileName);
    } catch (const EInOutError& Error) {
        LogText(WriteName, QStringLiteral("not written: ") + FileName + QLatin1Char(' ') + Error.Message());
        // Told once, and not in the way: the crash state is written at every change while a race
        // runs, and the race goes on without it.
        if (CrashStateWrites.Failed(FileName))
            PopupDisplay(WriteFailureText(QStringLiteral("Unable to save the crash-restart state to: ") + FileName, Error)
                         + QStringLiteral("\r\nUntil it can be saved, a race or practice interrupted by a crash cannot be "
                                          "taken up again."));
    } catch (const std::exception& Error) {
        LogText(WriteName, QStringLiteral("not written: ") + FileName + QLatin1Char(' ') + QString::fromUtf8(Error.what()));
    }
    LogExit(WriteName);
}

TCrashState ReadCrashState(const QString& FileName, bool Consume)
{
    TCrashState State;
    const TBoundedFile Bounded = ReadFileOfKind(FileName, TFileKind::CrashState);
    if (!Bounded.Present)
        return State;
    if (!Bounded.Read) {
        State.Damaged = true;
        RefuseCrashStateLine(State, QStringLiteral("file refused: ") + Bounded.Refused);
    } else {
        QBuffer Bytes;
        Bytes.setData(Bounded.Bytes);
        Bytes.open(QIODevice::ReadOnly);
        TTextFile File;
        File.Attach(&Bytes);
        const QString Line = File.Eof() ? QString() : File.ReadLine().trimmed();
        if (!AreStateLetters(Line)) {
            State.Damaged = true;
            RefuseCrashStateLine(State, QStringLiteral("state letters line refused: ") + LogQuoted(Line));
        } else {
            State.Letters = Line;
            int64_t Time = 0;
            int64_t Date = 0;
            int64_t Race = 0;
            if (Line.contains(QLatin1Char('R'))) {
                if (ReadNumber(File, State, QStringLiteral("race start time"), 0, MsPerDay - 1, Time)
                    && ReadNumber(File, State, QStringLiteral("race start day"), 1, INT32_MAX, Date)
                    && ReadNumber(File, State, QStringLiteral("overall race number"), 1, UINT16_MAX, Race)) {
                    State.RaceStartTime.Time = int32_t(Time);
                    State.RaceStartTime.Date = int32_t(Date);
                    State.OverallRaceNumber = uint16_t(Race);
                    ReadCrashStateLaterLines(File, State, true);
                } else {
                    State.Letters.remove(QLatin1Char('R'));
                    State.Damaged = true;
                }
            } else {
                ReadCrashStateLaterLines(File, State, false);
            }
        }
    }
    if (State.RefusedUntold > 0)
        State.Refused << QStringLiteral("%1 more lines refused or passed over").arg(State.RefusedUntold);
    if (Consume)
        QFile::remove(FileName);
    return State;
}

void LogCrashStateRefusals(const TCrashState& State)
{
    for (const QString& Refused : State.Refused)
        LogText(ReadName, Refused);
}

void TakeUpCrashStateRace(const TCrashState& State)
{
    if (!State.Letters.contains(QLatin1Char('R')))
        return;
    RaceStartTime = State.RaceStartTime;
    OverallRaceNumber = State.OverallRaceNumber;
    KeptDecoderZero = State.DecoderZero;
    KeptRollingStartMs = State.RollingStartMs;
}

void TakeUpCrashStateRandomGrid(const TCrashState& State)
{
    // Not one race of the settings has a grid this grid fits: it is drawn anew.
    if (State.RandomGrid.Kept && LivePreferences != nullptr) {
        if (const QString Misfit = RandomGridMisfit(State.RandomGrid.Places, LivePreferences->MaximumCarsInRace);
            !Misfit.isEmpty()) {
            LogText(ReadName, RandomGridKey + QStringLiteral(" line refused: ") + Misfit);
            return;
        }
    }
    TakeUpRandomGrid(State.RandomGrid);
}
