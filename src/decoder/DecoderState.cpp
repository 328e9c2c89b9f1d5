#include "decoder/DecoderState.h"

int32_t MainDecoderID = 0;
int32_t SectorDecoderID = 0;
std::atomic<int64_t> MainDecoderStartTime{0};
std::atomic<int64_t> SectorDecoderStartTime{0};
std::atomic<bool> TimingReceived{false};

bool UseAMBrcResend = false;
bool AcceptUncheckedDecoderFrames = false;
QString DecoderChallengeKeyFile;
