#include "decoder/DecoderState.h"

int32_t MainDecoderID = 0;
int32_t SectorDecoderID = 0;
std::atomic<int64_t> MainDecoderStartTime{0};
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
