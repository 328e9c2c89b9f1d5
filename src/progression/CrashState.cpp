#include "progression/CrashState.h"

#include "decoder/DecoderState.h"
#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "progression/GridMethods.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString WriteName = QStringLiteral("WriteCrashState");
const QString ReadName = QStringLiteral("ReadCrashState");
constexpr int32_t MillisecondsPerDay = 86400000;

// The letters in their order, each at most once.
bool AreStateLetters(const QString& Line)
{
    static const QRegularExpression Letters(QStringLiteral("^E?P?R?$"));
    return Letters.match(Line).hasMatch();
}

bool ReadNumber(TTextFile& File, int64_t Lowest, int64_t Highest, int64_t& Value)
{
    if (File.Eof())
        return false;
    bool Ok = false;
    Value = File.ReadLine().trimmed().toLongLong(&Ok);
    return Ok && Value >= Lowest && Value <= Highest;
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

void LogRefusedLine(const QString& Key, const QString& Why)
{
    LogText(ReadName, Key + QStringLiteral(" line refused: ") + Why);
}

// Line read as a random grid's line into Grid; false (Grid untouched) for any other line or one
// that does not read. A grid with more places than any race has cars, or a place past the last
// a race can have, is refused: it would stand in the file and the log at every later write.
bool ReadCrashStateRandomGridLine(const QString& Line, TKeptRandomGrid& Grid)
{
    const QString Text = Line.trimmed();
    if (!Text.startsWith(RandomGridKey))
        return false;
    // Counted before the line is cut into items: a damaged line may be megabytes long.
    if (Text.count(QLatin1Char(',')) > MostGridPlaces + 2) {
        LogRefusedLine(RandomGridKey, QStringLiteral("more places than a race has cars"));
        return false;
    }
    const QStringList Items = CommaTextSplit(Text.mid(RandomGridKey.size()));
    if (Items.size() < 3 || TrimText(Items[0]).isEmpty() || Items[1].size() > 1 || Items[2].size() != 1)
        return false;
    TKeptRandomGrid Read;
    Read.Kept = true;
    Read.ClassName = Items[0];
    Read.Group = Items[1].isEmpty() ? QChar(u' ') : Items[1].at(0);
    Read.Method = Items[2].at(0);
    for (qsizetype i = 3; i < Items.size(); ++i) {
        bool Ok = false;
        const int Place = Items[i].toInt(&Ok);
        if (!Ok)
            return false;
        if (Place > MostGridPlaces) {
            LogRefusedLine(RandomGridKey, QStringLiteral("a place past the last of any race: ") + Items[i]);
            return false;
        }
        Read.Places << Place;
    }
    Grid = Read;
    return true;
}

// The lines after the state's own: the decoders' zero and a rolling start's clock start (with
// "R"), and the last random grid drawn. A file of an older program has none of them, and a line
// that does not read is left as if it were not there.
void ReadCrashStateLaterLines(TTextFile& File, TCrashState& State, bool Race)
{
    while (!File.Eof()) {
        const QString Line = File.ReadLine();
        if (ReadCrashStateRandomGridLine(Line, State.RandomGrid) || !Race)
            continue;
        if (ReadDecoderZeroLine(Line, State.DecoderZero))
            continue;
        int32_t Rolling = 0;
        if (!ReadRollingStartLine(Line, Rolling))
            continue;
        // The clock of a rolling start starts at the first crossing after the Start press: a
        // day or more after it is no race's.
        if (Rolling >= MillisecondsPerDay)
            LogRefusedLine(QStringLiteral("RollingStart="), QStringLiteral("a day or more after the start: ") + QString::number(Rolling));
        else
            State.RollingStartMs = Rolling;
    }
}

} // namespace

QString CrashStateFileName() { return JoinPath(BootFolder, QStringLiteral("CrashState") + ExeVersion); }

void WriteCrashState()
{
    LogEnter(WriteName);
    QString Letters;
    if (MeetingDataLoaded)
        Letters += QLatin1Char('E');
    if (RaceRunningState == RUNNING_OPEN_PRACTICE)
        Letters += QLatin1Char('P');
    if (RaceRunningState == RUNNING_RACE)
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
        LoggingCopyToLogFile(FileName);
    } catch (const std::exception& Error) {
        LogText(WriteName, QStringLiteral("not written: ") + FileName + QLatin1Char(' ') + QString::fromUtf8(Error.what()));
    }
    LogExit(WriteName);
}

TCrashState ReadCrashState(const QString& FileName)
{
    TCrashState State;
    if (!QFile::exists(FileName))
        return State;
    TTextFile File;
    try {
        File.OpenRead(FileName);
        const QString Line = File.Eof() ? QString() : File.ReadLine().trimmed();
        if (!AreStateLetters(Line)) {
            State.Damaged = true;
        } else {
            State.Letters = Line;
            int64_t Time = 0;
            int64_t Date = 0;
            int64_t Race = 0;
            if (Line.contains(QLatin1Char('R'))) {
                if (ReadNumber(File, 0, MillisecondsPerDay - 1, Time) && ReadNumber(File, 1, INT32_MAX, Date)
                    && ReadNumber(File, 1, UINT16_MAX, Race)) {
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
        File.Close();
    } catch (const std::exception&) {
        State.Damaged = true;
        if (State.OverallRaceNumber == 0)
            State.Letters.remove(QLatin1Char('R'));
    }
    QFile::remove(FileName);
    return State;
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
    if (State.RandomGrid.Kept && LivePreferences != nullptr
        && !RandomGridFitsRace(State.RandomGrid.Places, LivePreferences->MaximumCarsInRace)) {
        LogRefusedLine(RandomGridKey, QStringLiteral("%1 places do not fit a grid of %2")
                                          .arg(State.RandomGrid.Places.size())
                                          .arg(LivePreferences->MaximumCarsInRace));
        return;
    }
    TakeUpRandomGrid(State.RandomGrid);
}
