#pragma once
// A temporary data area in which a test writes a text file through a routine and reads one back.

#include "kit/tvTextFile.h"
#include "support/TestSupport.h"

#include <functional>
#include <initializer_list>

// File text from lines, each ended by CR LF.
inline QByteArray Lines(std::initializer_list<const char*> Texts)
{
    QByteArray Result;
    for (const char* Text : Texts)
        Result.append(Text).append("\r\n");
    return Result;
}

class TTextFileTest : public TTempAreaTest {
protected:
    // The bytes that Save writes into a fresh file.
    QByteArray Written(const std::function<void(PTextFile)>& Save)
    {
        TTextFile File;
        File.OpenWrite(Path("written.dat"));
        Save(&File);
        File.Close();
        return ReadFileBytes(Path("written.dat"));
    }

    // Load reads from a file holding Bytes.
    void ReadBack(const QByteArray& Bytes, const std::function<void(PTextFile)>& Load)
    {
        WriteFileBytes(Path("read.dat"), Bytes);
        TTextFile File;
        File.OpenRead(Path("read.dat"), TFileKind::DataFile);
        Load(&File);
    }
};
