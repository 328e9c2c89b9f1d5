#pragma once
// What the decoder tests share: a clean link state around each test and bytes written as hex.

#include "decoder/DecoderState.h"
#include "decoder/PassingBuffer.h"
#include "decoder/SerialProtocols.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

// "8E 00 1F" or "8e001f" as bytes.
inline QByteArray HexBytes(const char* Hex) { return QByteArray::fromHex(QByteArray(Hex).replace(' ', "")); }

class TDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EmptyTransponderInput();
        ResetSequenceResend();
        UseAMBrcResend = false;
        AcceptUncheckedDecoderFrames = false;
        TimingReceived = false;
        MainDecoderID = 0;
        SectorDecoderID = 0;
        MainDecoderStartTime = 0;
        SectorDecoderStartTime = 0;
        ClearCriticalData(ThreadRecord);
        ReadIndex = CriticalBufferWriteCount();
    }
    void TearDown() override
    {
        UseAMBrcResend = false;
        AcceptUncheckedDecoderFrames = false;
    }

    // Every record written since the last call.
    QList<TCriticalDataType> NewRecords()
    {
        QList<TCriticalDataType> Records;
        TCriticalDataType Record;
        while (CheckCriticalBuffer(ReadIndex) && ReadCriticalBuffer(ReadIndex, Record))
            Records.append(Record);
        return Records;
    }

    // Polls until a poll consumes nothing; returns the number of polls that did.
    template <typename TRules> int PollAll(TRules Rules)
    {
        int Polls = 0;
        while (Rules(ThreadRecord))
            ++Polls;
        return Polls;
    }

    TCriticalDataType ThreadRecord;
    TCriticalReadIndex ReadIndex = 0;
    // No port to write to and no race screen to pause, unless a test gives them.
    const TScopedSeam<TDecoderCommandWriter> NoWriter{DecoderCommandWriter, nullptr};
    const TScopedSeam<TRacePausedCheck> NoPause{RacePausedCheck, nullptr};
};
