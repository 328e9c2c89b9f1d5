#pragma once
// The resizable arrays on which the program's data rests. Every dimension is indexed from 1
// (position 0 exists but no length counts it); a read of a position that holds nothing gives
// the default the array was made with, and a write past the end grows the array, so callers
// never size an array before use. Nine of the classes also read and write themselves as text
// lines closed by an end line; the speech items and their list live here as well.
//
// An index above 65535 (or below 0) handed to a write is ignored and logged once per array:
// a damaged file must not make an array allocate without bound. A real array ignores (and logs)
// an infinite or not-a-number value, which its text form could not read back.

#include "kit/tvLogRoutine.h"
#include "kit/tvTextFile.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog AutoArraysLog;
inline void SetAutoArraysLogRoutine(TLogRoutine Routine) { AutoArraysLog.Set(Routine); }

// The next data line of the file: comment lines (beginning with ";") are skipped, a comment
// that is the file's last line reads as eor, and the end of the file reads as the empty text.
QString ReadDataLine(PTextFile tempf, const QString& eor);

// One text as one data line. A text that would be taken for a comment, the end line eor or more
// than one line, that begins with the escape mark (EscapeMark, tvCodePage.h) itself or holds a
// character the code page lacks, is written as the mark and its EscapeText form; any other text
// is written as it is, so files stay as older versions read them. Other writers of data files
// use the same form.
QString TextToDataLine(const QString& Value, const QString& eor);
// The inverse: a line beginning with the mark is unescaped, any other line is the text.
QString DataLineToText(const QString& Line);
// A signed decimal whole number (leading blanks accepted, nothing else); raises EConvertError.
int32_t DataLineToInteger(const QString& Line);

// ---------------------------------------------------------------------------------------------
// One dimension

class TResizeBoolean {
public:
    explicit TResizeBoolean(bool Default);
    ~TResizeBoolean();
    void Clear();
    bool GetValue(int Index) const;
    void SetValue(int Index, bool Value);
    int GetLength() const;  // allocated
    void TrimLength(int length);
    void Delete(int Index);
    void Insert(int pvInsertIndex);
    void CopyTo(TResizeBoolean* destn) const;
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    bool FDefault;
    std::vector<bool> FData;
    bool FIndexFaultLogged = false;
};

class TResizeChar {
public:
    explicit TResizeChar(QChar Default);
    ~TResizeChar();
    void Clear();
    QChar GetValue(int Index) const;
    void SetValue(int Index, QChar Value);
    int GetLength() const;  // allocated
    void TrimLength(int length);
    void Delete(int Index);
    void CopyTo(TResizeChar* destn) const;
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    QChar FDefault;
    std::vector<QChar> FData;
    bool FIndexFaultLogged = false;
};

class TResizeDouble {
public:
    explicit TResizeDouble(double Default);
    ~TResizeDouble();
    void Clear();
    double GetValue(int Index) const;
    void SetValue(int Index, double Value);
    int GetLength() const;         // allocated
    int GetNonZeroLength() const;  // last position whose magnitude is at least 0.005
    void TrimLength(int length);
    void Delete(int Index);
    void CopyTo(TResizeDouble* destn) const;
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    double FDefault;
    std::vector<double> FData;
    bool FIndexFaultLogged = false;
};

// With the default -255 an absent position reads as its own index (an identity order).
class TResizeInteger {
public:
    explicit TResizeInteger(int32_t Default);
    ~TResizeInteger();
    void Clear();
    int32_t GetValue(int Index) const;
    void SetValue(int Index, int32_t Value);
    int GetLength() const;      // last non-default
    int GetRealLength() const;  // allocated
    void TrimLength(int length);
    void Delete(int Index);
    void CopyTo(TResizeInteger* destn) const;
    int SearchFor(int32_t pvValue) const;  // position or -1
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    int32_t FDefault;
    std::vector<int32_t> FData;
    bool FIndexFaultLogged = false;
};

class TResizeLongint {
public:
    explicit TResizeLongint(int32_t Default);
    ~TResizeLongint();
    void Clear();
    int32_t GetValue(int Index) const;
    void SetValue(int Index, int32_t Value);
    int GetLength() const;  // last non-default
    void Delete(int Index);
    void CopyTo(TResizeLongint* destn) const;
    void Sort();  // positions 1 to the last non-default, ascending, stable

private:
    int32_t FDefault;
    std::vector<int32_t> FData;
    bool FIndexFaultLogged = false;
};

class TResizeString {
public:
    explicit TResizeString(const QString& Default = QString());
    ~TResizeString();
    void Clear();
    QString GetValue(int Index) const;
    void SetValue(int Index, const QString& Value);
    int GetLength() const;      // last non-default
    int GetRealLength() const;  // allocated
    void TrimLength(int length);
    void Delete(int Index);
    void CopyTo(TResizeString* destn) const;
    int SearchFor(const QString& pvValue) const;    // exact match; position or -1
    int SearchForIn(const QString& pvValue) const;  // first non-empty element inside pvValue
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    QString FDefault;
    std::vector<QString> FData;
    bool FIndexFaultLogged = false;
};

// ---------------------------------------------------------------------------------------------
// Two dimensions: the first index selects the row, the second the element.

class TResizeBooleanX2 {
public:
    explicit TResizeBooleanX2(bool Default);
    ~TResizeBooleanX2();
    void Clear();
    void Clear(int Index1);
    bool GetValue(int Index1, int Index2) const;
    void SetValue(int pvIndex1, int pvIndex2, bool pvValue);
    int GetLength() const;            // row count
    int GetLength(int Index1) const;  // allocated
    void TrimLength(int pvIndex1, int pvLength);
    void DeleteByIndex2(int pvIndex1, int pvDeleteIndex);
    void InsertByIndex2(int pvIndex1, int pvInsertIndex);
    void CopyTo(TResizeBooleanX2* pvDestn) const;
    void CopyTo(int posfrom, int posto, TResizeBooleanX2* destn) const;
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    bool FDefault;
    std::vector<std::vector<bool>> FData;
    bool FIndexFaultLogged = false;
};

class TResizeCharX2 {
public:
    explicit TResizeCharX2(QChar Default);
    ~TResizeCharX2();
    void Clear();
    void Clear(int Index1);
    QChar GetValue(int Index1, int Index2) const;
    void SetValue(int pvIndex1, int pvIndex2, QChar pvValue);
    int GetLength() const;            // row count
    int GetLength(int Index1) const;  // allocated
    void TrimLength(int pvNewLength);  // sets the row count
    void DeleteByIndex2(int pvIndex1, int pvDeleteIndex);
    void CopyTo(TResizeCharX2* pvDestn) const;
    void CopyTo(int pvPosFrom, int pvPosTo, TResizeCharX2* pvDestn) const;

private:
    QChar FDefault;
    std::vector<std::vector<QChar>> FData;
    bool FIndexFaultLogged = false;
};

class TResizeDoubleX2 {
public:
    explicit TResizeDoubleX2(double Default);
    ~TResizeDoubleX2();
    void Clear();
    void Clear(int Index1);
    double GetValue(int Index1, int Index2) const;
    void SetValue(int pvIndex1, int pvIndex2, double pvValue);
    int GetLength(int Index1) const;  // allocated
    void DeleteByIndex2(int pvIndex1, int pvDeleteIndex);
    void CopyTo(TResizeDoubleX2* pvDestn) const;
    void CopyTo(int posfrom, int posto, TResizeDoubleX2* destn) const;

private:
    double FDefault;
    std::vector<std::vector<double>> FData;
    bool FIndexFaultLogged = false;
};

class TResizeIntegerX2 {
public:
    explicit TResizeIntegerX2(int32_t Default);
    ~TResizeIntegerX2();
    void Clear();
    void Clear(int Index1);
    int32_t GetValue(int Index1, int Index2) const;
    void SetValue(int pvIndex1, int pvIndex2, int32_t pvValue);
    int GetLength2() const;           // row count
    int GetLength(int Index1) const;  // last non-default
    void TrimLength(int Index1, int length);
    void DeleteByIndex1(int pvDeleteIndex);
    void DeleteByIndex2(int pvIndex1, int pvDeleteIndex);
    // From a source without rows beyond row 0 this empties the destination.
    void CopyTo(TResizeIntegerX2* pvDestn) const;
    void CopyTo(int posfrom, int posto, TResizeIntegerX2* destn) const;
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    int32_t FDefault;
    std::vector<std::vector<int32_t>> FData;
    bool FIndexFaultLogged = false;
};

class TResizeLongintX2 {
public:
    explicit TResizeLongintX2(int32_t Default);
    ~TResizeLongintX2();
    void Clear();
    void Clear(int pvIndex1);
    int32_t GetValue(int Index1, int Index2) const;
    void SetValue(int pvIndex1, int pvIndex2, int32_t pvValue);
    int GetLength() const;            // row count
    int GetLength(int Index1) const;  // last non-default
    void CopyTo(TResizeLongintX2* pvDestn) const;
    void CopyTo(int posfrom, int posto, TResizeLongintX2* destn) const;

private:
    int32_t FDefault;
    std::vector<std::vector<int32_t>> FData;
    bool FIndexFaultLogged = false;
};

class TResizeStringX2 {
public:
    explicit TResizeStringX2(const QString& Default = QString());
    ~TResizeStringX2();
    void Clear();
    void Clear(int Index1);
    QString GetValue(int Index1, int Index2) const;
    void SetValue(int pvIndex1, int pvIndex2, const QString& pvValue);
    int GetLength() const;            // row count
    int GetLength(int Index1) const;  // last non-default
    void TrimLength(int pvIndex1, int pvNewLength);  // one row
    void TrimLength(int pvNewLength);                // sets the row count
    void DeleteByIndex1(int pvDeleteIndex);
    void DeleteByIndex2(int pvIndex1, int pvDeleteIndex);
    void CopyTo(TResizeStringX2* pvDestn) const;
    void CopyTo(int posfrom, int posto, TResizeStringX2* destn) const;
    void LoadFromDisk(PTextFile pvTextFile, const QString& pvEOR);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    QString FDefault;
    std::vector<std::vector<QString>> FData;
    bool FIndexFaultLogged = false;
};

// ---------------------------------------------------------------------------------------------
// Three dimensions: slice, row, element. Growth fills with zero values, not the default.

class TResizeDoubleX3 {
public:
    explicit TResizeDoubleX3(double Default);
    ~TResizeDoubleX3();
    void Clear();
    void Clear(int Index1, int Index2);
    double GetValue(int Index1, int Index2, int Index3) const;
    void SetValue(int Index1, int Index2, int Index3, double Value);
    int GetLength(int Index1) const;              // rows of the slice
    int GetLength(int Index1, int Index2) const;  // allocated
    void CopyTo(TResizeDoubleX3* pvDestn) const;
    void CopyTo(int posfrom1, int posfrom2, int posto1, int posto2, TResizeDoubleX3* destn) const;

private:
    double FDefault;
    std::vector<std::vector<std::vector<double>>> FData;
    bool FIndexFaultLogged = false;
};

class TResizeIntegerX3 {
public:
    explicit TResizeIntegerX3(int32_t Default);
    ~TResizeIntegerX3();
    void Clear();
    void Clear(int Index1);  // a whole slice
    int32_t GetValue(int Index1, int Index2, int Index3) const;
    void SetValue(int Index1, int Index2, int Index3, int32_t Value);
    int GetLength(int Index1) const;              // rows of the slice
    int GetLength(int Index1, int Index2) const;  // allocated
    void TrimLength(int Index1, int Index2, int length);
    void CopyTo(TResizeIntegerX3* destn) const;
    void CopyTo(int pvPosFrom1, int pvPosFrom2, int pvPosTo1, int pvPosTo2, TResizeIntegerX3* pvDestn) const;
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;

private:
    int32_t FDefault;
    std::vector<std::vector<std::vector<int32_t>>> FData;
    bool FIndexFaultLogged = false;
};

class TResizeStringX3 {
public:
    explicit TResizeStringX3(const QString& Default = QString());
    ~TResizeStringX3();
    void Clear();
    void Clear(int Index1, int Index2);
    QString GetValue(int Index1, int Index2, int Index3) const;
    void SetValue(int Index1, int Index2, int Index3, const QString& Value);
    int GetLength(int Index1, int Index2) const;  // allocated
    void CopyTo(TResizeStringX3* pvDestn) const;

private:
    QString FDefault;
    std::vector<std::vector<std::vector<QString>>> FData;
    bool FIndexFaultLogged = false;
};

// ---------------------------------------------------------------------------------------------
// Speech items: a text to speak or a sound file to play, with its voice settings.

class TResizeSpeechInfo;

// A new item has every field at its zero value.
class TSpeechInfo {
public:
    QString FileName;    // played when UseSpeech is false
    int32_t Volume = 0;  // -1 leaves the system's volume
    QChar BusyAction;    // while speaking: "Q" queue, "I" interrupt, "D" discard, "O" overlay
    int32_t Pitch = 0;
    QString SpeechText;  // spoken when UseSpeech is true
    bool UseSpeech = false;
    QString SavedString;  // kept with the item; neither written nor copied
    int32_t Speed = 0;

    // Seven lines, no end line; eor only keeps a value from being written as the end line.
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;
    // Copies the item into destn; when destn is null a new item is made first and handed back
    // through it: the caller then owns that item and deletes it.
    void CopyTo(TSpeechInfo*& destn) const;
    void CopyTo(std::unique_ptr<TSpeechInfo>& destn) const;
    // Stores the item as entry Index of the list (its SavedString there is left alone).
    void CopyToResize(uint16_t Index, TResizeSpeechInfo* destn) const;

private:
    void CopyFieldsTo(TSpeechInfo& destn) const;
};

// A numbered list of speech items as parallel arrays: entry i is position i of every array.
class TResizeSpeechInfo {
public:
    explicit TResizeSpeechInfo(const QString& Default = QString());
    ~TResizeSpeechInfo();

    QString FDefault;  // the text given at creation
    TResizeString FileName{QString()};
    TResizeInteger Volume{-1};
    TResizeChar BusyAction{QLatin1Char('Q')};
    TResizeInteger Pitch{0};
    TResizeString SpeechText{QString()};
    TResizeBoolean UseSpeech{true};
    TResizeString SavedString{QString()};
    TResizeInteger Speed{-1};

    void Clear();
    // The entries in use: the last that has a file name or a text.
    int Count() const;
    // Entry Index as one item (every field, SavedString included).
    TSpeechInfo Element(int Index) const;
    // Removes entry Index from every array, so the entries after it move up together.
    void Delete(int Index);
    void CopyTo(TResizeSpeechInfo* destn) const;
    void CopyTo(uint16_t posfrom, uint16_t posto, TResizeSpeechInfo* destn) const;
    void LoadFromDisk(PTextFile tempf, const QString& eor);
    void SaveToDisk(PTextFile tempf, const QString& eor) const;
};
