#include "progression/CrashState.h"

#include "decoder/DecoderState.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString WriteName = QStringLiteral("WriteCrashState");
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

// The decoders' zero, on a line of its own after the race's lines; a file of an older program
// has none, and a line that does not read is left as if it were not there.
void ReadCrashStateDecoderZero(TTextFile& File, TCrashState& State)
{
    while (!File.Eof())
        ReadDecoderZeroLine(File.ReadLine(), State.DecoderZero);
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
            }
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
                    ReadCrashStateDecoderZero(File, State);
                } else {
                    State.Letters.remove(QLatin1Char('R'));
                    State.Damaged = true;
                }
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
}
