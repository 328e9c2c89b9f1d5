#include "decoder/DecoderState.h"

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
    const int32_t Ms = RaceClockStartAfterDecoderZeroMs.load();
    return Ms > 0 ? RollingStartKey + QString::number(Ms) : QString();
}

bool ReadRollingStartLine(const QString& Line, int32_t& Ms)
{
    const QString Text = Line.trimmed();
    if (!Text.startsWith(RollingStartKey))
        return false;
    bool Ok = false;
    const int32_t Value = Text.mid(RollingStartKey.size()).toInt(&Ok);
    if (!Ok || Value <= 0)
        return false;
    Ms = Value;
    return true;
}

QString DecoderZeroLine()
{
    if (!IsNetworkInputMethod(ActiveInputMethod) || MainDecoderStartTime.load() == 0)
        return QString();
    const int64_t ShiftUs = int64_t(RaceClockStartAfterDecoderZeroMs.load()) * 1000;
    const int64_t Sector = SectorDecoderStartTime.load();
    return DecoderZeroKey + QString::number(MainDecoderStartTime.load() + ShiftUs) + QLatin1Char(',')
           + QString::number(Sector == 0 ? 0 : Sector + ShiftUs);
}

bool ReadDecoderZeroLine(const QString& Line, TKeptDecoderZero& Zero)
{
    const QString Text = Line.trimmed();
    if (!Text.startsWith(DecoderZeroKey))
        return false;
    const QStringList Values = Text.mid(DecoderZeroKey.size()).split(QLatin1Char(','));
    bool MainOk = false;
    bool SectorOk = Values.size() < 2;
    const int64_t Main = Values.value(0).toLongLong(&MainOk);
    const int64_t Sector = Values.size() < 2 ? 0 : Values.value(1).toLongLong(&SectorOk);
    if (!MainOk || !SectorOk || Main <= 0)
        return false;
    Zero.Kept = true;
    Zero.Main = Main;
    Zero.Sector = Sector;
    return true;
}
