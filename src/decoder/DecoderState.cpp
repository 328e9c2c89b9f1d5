/*
 * Holds the values the decoder link shares and turns two of them, the decoder zero and the rolling
 * start's delay, into text lines and back, so that a race can be resumed after the program
 * stopped. The writing functions give an empty string when there is nothing to keep. The reading
 * functions check a line completely before they assign their output, so a refused line leaves the
 * caller's value as it was. A reason is given only for a line that carries the right key.
 */
#include "decoder/DecoderState.h"

#include "kit/tvDateTime.h"
#include "kit/tvLog.h"

#include <QStringList>

int32_t MainDecoderID = 0;
int32_t SectorDecoderID = 0;
std::atomic<int64_t> MainDecoderStartTime{0};
TKeptDecoderZero KeptDecoderZero;
std::atomic<int32_t> RaceClockStartAfterDecoderZeroMs{0};
int32_t KeptRollingStartMs = 0;
std::atomic<int64_t> SectorDecoderStartTime{0};
std::atomic<bool> TimingReceived{false};
QChar ActiveInputMethod = u'K';
std::atomic<bool> TransponderEmulationActive{false};

bool UseAMBrcResend = false;
bool AcceptUncheckedDecoderFrames = false;
QString DecoderChallengeKeyFile;
bool DoNotWriteDecoder = false;
std::array<QString, 4> TransponderSerialDevices = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"),
                                                   QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS3")};
uint16_t InterfaceTransponderInterval = 10;

namespace {
const QString DecoderZeroKey = QStringLiteral("DecoderZero=");
const QString RollingStartKey = QStringLiteral("RollingStart=");
}

QString RollingStartLine()
{
    // Loaded once, so the test and the number written agree even if another thread changes the
    // atomic in between.
    const int32_t Ms = RaceClockStartAfterDecoderZeroMs.load();
    return Ms > 0 ? RollingStartKey + QString::number(Ms) : QString();
}

namespace {

// Why a line of Key was refused, for the log: its value quoted and the reason.
bool RefuseDecoderStateLine(const QString& Key, const QString& Value, const QString& Why, QString* Refused)
{
    // The answer is false in every case, so a reader can return this call directly.
    if (Refused != nullptr)
        *Refused = Key + QStringLiteral(" line refused: ") + LogQuoted(Value) + QStringLiteral(", ") + Why;
    return false;
}

} // namespace

bool ReadRollingStartLine(const QString& Line, int32_t& Ms, QString* Refused)
{
    // A line with another key leaves Refused alone too, so a caller can offer the same line to
    // both readers.
    const QString Text = Line.trimmed();
    if (!Text.startsWith(RollingStartKey))
        return false;
    const QString Value = Text.mid(RollingStartKey.size());
    bool Ok = false;
    // Read as 64 bits and bounded by a day before it is narrowed: 86400000 is refused, 86399999
    // still fits an int32_t.
    const qlonglong Read = Value.toLongLong(&Ok);
    if (!Ok)
        return RefuseDecoderStateLine(RollingStartKey, Value, QStringLiteral("not a whole number of milliseconds"), Refused);
    if (Read <= 0)
        return RefuseDecoderStateLine(RollingStartKey, Value, QStringLiteral("no time after the Start press"), Refused);
    if (Read >= MsPerDay)
        return RefuseDecoderStateLine(RollingStartKey, Value, QStringLiteral("a day or more after the Start press"), Refused);
    Ms = int32_t(Read);
    return true;
}

QString DecoderZeroLine()
{
    if (!IsNetworkInputMethod(ActiveInputMethod) || MainDecoderStartTime.load() == 0)
        return QString();
    // Milliseconds become the decoder clock's microseconds, widened first because 3000000 ms times
    // 1000 exceeds 32 bits. A zero of 5000000 with a delay of 2500 ms is written as 7500000.
    const int64_t ShiftUs = int64_t(RaceClockStartAfterDecoderZeroMs.load()) * 1000;
    // 0 stands for no sector clock and is written unshifted, or a reader would take the delay
    // alone for a clock.
    const int64_t Sector = SectorDecoderStartTime.load();
    return DecoderZeroKey + QString::number(MainDecoderStartTime.load() + ShiftUs) + QLatin1Char(',')
           + QString::number(Sector == 0 ? 0 : Sector + ShiftUs);
}

bool ReadDecoderZeroLine(const QString& Line, TKeptDecoderZero& Zero, QString* Refused)
{
    const QString Text = Line.trimmed();
    if (!Text.startsWith(DecoderZeroKey))
        return false;
    const QString Value = Text.mid(DecoderZeroKey.size());
    // Two numbers at most: a damaged line may be long, and is not cut up whole.
    if (Value.count(QLatin1Char(',')) > 1)
        return RefuseDecoderStateLine(DecoderZeroKey, Value, QStringLiteral("more than two clocks"), Refused);
    const QStringList Values = Value.split(QLatin1Char(','));
    bool MainOk = false;
    // A line without a second number is accepted: "DecoderZero=7500000" gives Main 7500000 and
    // Sector 0.
    bool SectorOk = Values.size() < 2;
    const int64_t Main = Values.value(0).toLongLong(&MainOk);
    const int64_t Sector = Values.size() < 2 ? 0 : Values.value(1).toLongLong(&SectorOk);
    if (!MainOk || !SectorOk)
        return RefuseDecoderStateLine(DecoderZeroKey, Value, QStringLiteral("not whole numbers of microseconds"), Refused);
    if (Main <= 0)
        return RefuseDecoderStateLine(DecoderZeroKey, Value, QStringLiteral("no clock of the main decoder"), Refused);
    Zero.Kept = true;
    Zero.Main = Main;
    Zero.Sector = Sector;
    return true;
}
