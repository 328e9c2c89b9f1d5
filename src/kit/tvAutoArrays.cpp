#include "kit/tvAutoArrays.h"

#include "kit/tvCodePage.h"
#include "kit/tvCommon.h"
#include "kit/tvExceptions.h"
#include "kit/tvUtilities.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

TUnitLog AutoArraysLog;

// The mechanics of the arrays are written once, for a vector of any element type and for
// vectors of rows and of slices; each class hands its own vectors to these routines and decides
// which length it reports and how new positions are filled.

namespace {

constexpr int MaxPosition = 65535;          // positions per dimension; copies and files count in 16 bits
constexpr int32_t IdentityDefault = -255;   // a TResizeInteger with this default reads 1, 2, 3 ...
constexpr int32_t RowEndMark = -999999;     // ends a written row of a TResizeIntegerX2
constexpr double NonZeroThreshold = 0.005;  // smallest magnitude that shows as other than 0.000

template <class T> using TRow = std::vector<T>;
template <class T> using TRows = std::vector<TRow<T>>;
template <class T> using TSlices = std::vector<TRows<T>>;

// False for an index a write cannot take; the first such index of an array is logged.
bool Accepted(bool& Logged, const char* Routine, std::initializer_list<int> Indices)
{
    for (const int Index : Indices) {
        if (Index >= 0 && Index <= MaxPosition)
            continue;
        if (!Logged) {
            Logged = true;
            AutoArraysLog(QString::fromLatin1(Routine),
                          QStringLiteral("Index %1 outside 0 to %2 ignored").arg(Index).arg(MaxPosition));
        }
        return false;
    }
    return true;
}

// False for a value no data file can hold (infinity, not-a-number); logged every time.
bool FiniteAccepted(const char* Routine, double Value)
{
    if (std::isfinite(Value))
        return true;
    AutoArraysLog(QString::fromLatin1(Routine), QStringLiteral("Value %1 ignored").arg(Value));
    return false;
}

template <class V> int Count(const V& Vec) { return static_cast<int>(Vec.size()); }

template <class V> bool Present(const V& Vec, int Index) { return Index >= 0 && Index < Count(Vec); }

// Positions less position 0.
template <class V> int Allocated(const V& Vec) { return Vec.empty() ? 0 : Count(Vec) - 1; }

template <class V> int AllocatedOf(const std::vector<V>& Rows, int Index)
{
    return Present(Rows, Index) ? Allocated(Rows[Index]) : 0;
}

template <class T> int LastNonDefault(const TRow<T>& Vec, const T& Default)
{
    for (int i = Count(Vec) - 1; i >= 1; --i) {
        if (!(Vec[i] == Default))
            return i;
    }
    return 0;
}

template <class T> int LastNonDefaultOf(const TRows<T>& Rows, int Index, const T& Default)
{
    return Present(Rows, Index) ? LastNonDefault(Rows[Index], Default) : 0;
}

template <class T> T Get1(const TRow<T>& Vec, int Index, const T& Default)
{
    return Present(Vec, Index) ? T(Vec[Index]) : Default;
}

template <class T> T Get2(const TRows<T>& Rows, int Index1, int Index2, const T& Default)
{
    return Present(Rows, Index1) ? Get1(Rows[Index1], Index2, Default) : Default;
}

template <class T> T Get3(const TSlices<T>& Slices, int Index1, int Index2, int Index3, const T& Default)
{
    return Present(Slices, Index1) ? Get2(Slices[Index1], Index2, Index3, Default) : Default;
}

// Grows to Index with the default in every new position, then stores.
template <class T> void Set1(TRow<T>& Vec, int Index, const T& Value, const T& Default)
{
    if (Index >= Count(Vec))
        Vec.resize(Index + 1, Default);
    Vec[Index] = Value;
}

// New rows come with Index2 defaults after a zero value at position 0.
template <class T> void Set2(TRows<T>& Rows, int Index1, int Index2, const T& Value, const T& Default)
{
    if (Index1 >= Count(Rows)) {
        TRow<T> Fresh(Index2 + 1, Default);
        Fresh[0] = T{};
        Rows.resize(Index1 + 1, Fresh);
    }
    Set1(Rows[Index1], Index2, Value, Default);
}

// Growth without the default: new rows and slices empty, new elements the zero value. This is
// how three-dimensional arrays grow and how every array is filled from its text form.
template <class R> R& RowGrown(std::vector<R>& Rows, int Index)
{
    if (Index >= Count(Rows))
        Rows.resize(Index + 1);
    return Rows[Index];
}

template <class T> void PutZeroGrown(TRow<T>& Vec, int Index, const T& Value)
{
    if (Index >= Count(Vec))
        Vec.resize(Index + 1, T{});
    Vec[Index] = Value;
}

template <class T> void Put3(TSlices<T>& Slices, int Index1, int Index2, int Index3, const T& Value)
{
    PutZeroGrown(RowGrown(RowGrown(Slices, Index1), Index2), Index3, Value);
}

// The vector then has Length positions after position 0; new ones hold the zero value.
template <class V> void Trim(V& Vec, int Length) { Vec.resize(Length + 1, typename V::value_type{}); }

template <class V> void DeleteAt(V& Vec, int Index)
{
    if (Present(Vec, Index))
        Vec.erase(Vec.begin() + Index);
}

template <class T> void DeleteAt2(TRows<T>& Rows, int Index1, int Index2)
{
    if (Present(Rows, Index1))
        DeleteAt(Rows[Index1], Index2);
}

template <class T> void ClearRow(TRows<T>& Rows, int Index)
{
    if (Present(Rows, Index))
        Rows[Index].clear();
}

template <class T> void ClearRow3(TSlices<T>& Slices, int Index1, int Index2)
{
    if (Present(Slices, Index1))
        ClearRow(Slices[Index1], Index2);
}

template <class V> void CopyVector(const V& Source, V& Destn)
{
    if (&Source == &Destn)
        return;
    Destn.clear();
    if (Count(Source) > 1)
        Destn = Source;
}

enum class TEmptySource { LeavesDestination, EmptiesDestination };

// Copies every source row that holds a position beyond 0 into the same row of the destination;
// the destination's other rows stay as they were.
template <class T> void CopyRows(const TRows<T>& Source, TRows<T>& Destn, TEmptySource Empty)
{
    if (Count(Source) <= 1) {
        if (Empty == TEmptySource::EmptiesDestination)
            Destn.clear();
        return;
    }
    if (&Source == &Destn)
        return;
    for (int Row = 0; Row < Count(Source); ++Row) {
        if (Count(Source[Row]) > 1)
            RowGrown(Destn, Row) = Source[Row];
    }
}

template <class T> void CopyOneRow(const TRows<T>& Source, int From, int To, TRows<T>& Destn)
{
    if (!Present(Source, From)) {
        ClearRow(Destn, To);
        return;
    }
    // Taken first: source and destination may be the same array.
    const TRow<T> Row = Source[From];
    const int Wanted = std::max(Count(Source), To + 1);
    if (Count(Destn) < Wanted)
        Destn.resize(Wanted);
    if (Count(Row) > 1)
        Destn[To] = Row;
    else
        Destn[To].clear();
}

template <class T> void CopySlices(const TSlices<T>& Source, TSlices<T>& Destn)
{
    if (Count(Source) <= 1 || &Source == &Destn)
        return;
    Destn.resize(Source.size());
    for (int Slice = 0; Slice < Count(Source); ++Slice) {
        if (Count(Source[Slice]) > 1)
            Destn[Slice] = Source[Slice];
    }
}

template <class T>
void CopySliceRow(const TSlices<T>& Source, int From1, int From2, int To1, int To2, TSlices<T>& Destn)
{
    const bool SliceThere = Present(Source, From1);
    const bool RowThere = SliceThere && Present(Source[From1], From2) && !Source[From1][From2].empty();
    const TRow<T> Row = RowThere ? Source[From1][From2] : TRow<T>{};
    if (SliceThere) {
        const int SourceSlices = Count(Source);
        const int SourceRows = Count(Source[From1]);
        const int WantedSlices = std::max(SourceSlices, To1 + 1);
        if (Count(Destn) < WantedSlices)
            Destn.resize(WantedSlices);
        const int WantedRows = std::max(SourceRows, To2 + 1);
        if (SourceRows > 1 && Count(Destn[To1]) < WantedRows)
            Destn[To1].resize(WantedRows);
    }
    if (RowThere)
        RowGrown(Destn[To1], To2) = Row;  // a lone row 0 of the source still needs its place
    else
        ClearRow3(Destn, To1, To2);
}

// Positions 1, 2, ... : position 1 always, then up to Last.
template <class Matches> int SearchPositions(int Last, Matches Match)
{
    for (int Position = 1; Position == 1 || Position <= Last; ++Position) {
        if (Match(Position))
            return Position;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Lines of the text form

// One routine to hand to the writers (BooleanToText has two forms).
QString BooleanLine(bool Value) { return BooleanToText(Value); }

QString IntegerLine(int32_t Value) { return QString::number(Value); }

// A signed decimal integer; leading spaces are accepted, nothing else.
int32_t IntegerOfLine(const QString& Line)
{
    qsizetype i = 0;
    while (i < Line.size() && Line[i] == QLatin1Char(' '))
        ++i;
    bool Negative = false;
    if (i < Line.size() && (Line[i] == QLatin1Char('-') || Line[i] == QLatin1Char('+')))
        Negative = Line[i++] == QLatin1Char('-');
    const qsizetype FirstDigit = i;
    int64_t Value = 0;
    for (; i < Line.size(); ++i) {
        const char16_t Code = Line[i].unicode();
        if (Code < u'0' || Code > u'9')
            break;
        Value = Value * 10 + (Code - u'0');
        if (Value > int64_t(INT32_MAX) + 1)
            break;
    }
    if (Negative)
        Value = -Value;
    if (i == FirstDigit || i != Line.size() || Value < INT32_MIN || Value > INT32_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Line));
    return static_cast<int32_t>(Value);
}

// Three decimals right-aligned in ten characters; a longer number is written in full.
QString DecimalLine(double Value)
{
    return QString::number(WritableDecimal(Value), 'f', 3).rightJustified(10, QLatin1Char(' '));
}

// A text that would be taken for a comment, the end line or more than one line, that begins
// with the escape mark itself or holds a letter the code page lacks, is written as the mark and
// its escaped form; any other text is written as it is, so files stay as older versions read them.
QString TextLine(const QString& Value, const QString& eor)
{
    const bool Escape = Value.startsWith(QLatin1Char(';')) || Value.contains(QLatin1Char('\r'))
                        || Value.contains(QLatin1Char('\n')) || Value == eor;
    return Escape ? MarkedText(Value) : CodePageSafeText(Value);
}

QString TextOfLine(const QString& Line) { return UnmarkedText(Line); }

QString CharLine(QChar Value, const QString& eor) { return TextLine(QString(Value), eor); }

// The first character; an empty line gives a space.
QChar CharOfLine(const QString& Line)
{
    const QString Text = TextOfLine(Line);
    return Text.isEmpty() ? QLatin1Char(' ') : Text[0];
}

// How a reader meets the end of the file: the numeric readers convert the empty text it reads
// as and fail; the others stop without storing the file's last line.
enum class TFileEnd { Fails, Stops };

template <class T, class Convert>
void ReadVector(PTextFile File, const QString& eor, TRow<T>& Data, bool& Logged, TFileEnd AtEnd,
                Convert ToValue)
{
    Data.clear();
    for (int Position = 1;; ++Position) {
        const QString Line = ReadDataLine(File, eor);
        if (Line == eor)
            return;
        if (AtEnd == TFileEnd::Stops && File->Eof())
            return;
        const T Value = ToValue(Line);
        if (Accepted(Logged, "LoadFromDisk", {Position}))
            PutZeroGrown(Data, Position, Value);
    }
}

template <class T, class Convert>
void ReadRows(PTextFile File, const QString& eor, TRows<T>& Data, bool& Logged, TFileEnd AtEnd,
              Convert ToValue)
{
    Data.clear();
    for (int Row = 1;; ++Row) {
        QString Line = ReadDataLine(File, eor);
        if (Line == eor)
            return;
        for (int Position = 1; Line != eor; ++Position) {
            if (AtEnd == TFileEnd::Stops && File->Eof())
                return;
            const T Value = ToValue(Line);
            if (Accepted(Logged, "LoadFromDisk", {Row, Position}))
                PutZeroGrown(RowGrown(Data, Row), Position, Value);
            Line = ReadDataLine(File, eor);
        }
    }
}

template <class T, class Convert>
void WriteVector(PTextFile File, const QString& eor, const TRow<T>& Data, int Length, Convert ToLine)
{
    for (int Position = 1; Position <= Length; ++Position)
        File->WriteLine(ToLine(T(Data[Position])));
    File->WriteLine(eor);
}

// Rows 1, 2, ... up to the first of length 0, each closed by eor, then one more eor.
template <class T, class LengthOf, class Convert>
void WriteRows(PTextFile File, const QString& eor, const TRows<T>& Data, LengthOf RowLength, Convert ToLine)
{
    for (int Row = 1; RowLength(Row) > 0; ++Row)
        WriteVector(File, eor, Data[Row], RowLength(Row), ToLine);
    File->WriteLine(eor);
}

// The lines of a speech item, each read past comments and converted.
struct TSpeechLines {
    PTextFile File;
    const QString& eor;

    QString Text() { return TextOfLine(ReadDataLine(File, eor)); }
    int32_t Integer() { return IntegerOfLine(ReadDataLine(File, eor)); }
    bool Boolean() { return TextToBoolean(ReadDataLine(File, eor)); }
    // An empty line or the character of code 0 (an action never set) gives a space.
    QChar Busy()
    {
        const QChar Action = CharOfLine(ReadDataLine(File, eor));
        return Action.isNull() ? QChar(QLatin1Char(' ')) : Action;
    }
};

} // namespace

QString TextToDataLine(const QString& Value, const QString& eor) { return TextLine(Value, eor); }

QString DataLineToText(const QString& Line) { return TextOfLine(Line); }

int32_t DataLineToInteger(const QString& Line) { return IntegerOfLine(Line); }

QString ReadDataLine(PTextFile tempf, const QString& eor)
{
    for (;;) {
        const QString Line = tempf->ReadLine();
        if (!Line.startsWith(QLatin1Char(';')))
            return Line;
        // A comment as the file's last line ends whatever was being read.
        if (tempf->Eof())
            return eor;
    }
}

// ---------------------------------------------------------------------------------------------
// TResizeBoolean

TResizeBoolean::TResizeBoolean(bool Default) : FDefault(Default) {}
TResizeBoolean::~TResizeBoolean() = default;
void TResizeBoolean::Clear() { FData.clear(); }
bool TResizeBoolean::GetValue(int Index) const { return Get1(FData, Index, FDefault); }

void TResizeBoolean::SetValue(int Index, bool Value)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {Index}))
        Set1(FData, Index, Value, FDefault);
}

int TResizeBoolean::GetLength() const { return Allocated(FData); }

void TResizeBoolean::TrimLength(int length)
{
    if (Accepted(FIndexFaultLogged, "TrimLength", {length}))
        Trim(FData, length);
}

void TResizeBoolean::Delete(int Index) { DeleteAt(FData, Index); }

void TResizeBoolean::Insert(int pvInsertIndex)
{
    if (pvInsertIndex >= 0 && pvInsertIndex <= Count(FData)
        && Accepted(FIndexFaultLogged, "Insert", {Count(FData)}))
        FData.insert(FData.begin() + pvInsertIndex, FDefault);
}

void TResizeBoolean::CopyTo(TResizeBoolean* destn) const
{
    if (destn)
        CopyVector(FData, destn->FData);
}

void TResizeBoolean::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    ReadVector(tempf, eor, FData, FIndexFaultLogged, TFileEnd::Stops, TextToBoolean);
}

void TResizeBoolean::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    WriteVector(tempf, eor, FData, GetLength(), BooleanLine);
}

// ---------------------------------------------------------------------------------------------
// TResizeChar

TResizeChar::TResizeChar(QChar Default) : FDefault(Default) {}
TResizeChar::~TResizeChar() = default;
void TResizeChar::Clear() { FData.clear(); }
QChar TResizeChar::GetValue(int Index) const { return Get1(FData, Index, FDefault); }

void TResizeChar::SetValue(int Index, QChar Value)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {Index}))
        Set1(FData, Index, Value, FDefault);
}

int TResizeChar::GetLength() const { return Allocated(FData); }

void TResizeChar::TrimLength(int length)
{
    if (Accepted(FIndexFaultLogged, "TrimLength", {length}))
        Trim(FData, length);
}

void TResizeChar::Delete(int Index) { DeleteAt(FData, Index); }

void TResizeChar::CopyTo(TResizeChar* destn) const
{
    if (destn)
        CopyVector(FData, destn->FData);
}

void TResizeChar::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    ReadVector(tempf, eor, FData, FIndexFaultLogged, TFileEnd::Stops, CharOfLine);
}

void TResizeChar::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    WriteVector(tempf, eor, FData, GetLength(), [&eor](QChar Value) { return CharLine(Value, eor); });
}

// ---------------------------------------------------------------------------------------------
// TResizeDouble

TResizeDouble::TResizeDouble(double Default) : FDefault(Default) {}
TResizeDouble::~TResizeDouble() = default;
void TResizeDouble::Clear() { FData.clear(); }
double TResizeDouble::GetValue(int Index) const { return Get1(FData, Index, FDefault); }

void TResizeDouble::SetValue(int Index, double Value)
{
    if (FiniteAccepted("SetValue", Value) && Accepted(FIndexFaultLogged, "SetValue", {Index}))
        Set1(FData, Index, Value, FDefault);
}

int TResizeDouble::GetLength() const { return Allocated(FData); }

int TResizeDouble::GetNonZeroLength() const
{
    for (int i = Count(FData) - 1; i >= 1; --i) {
        if (std::fabs(FData[i]) >= NonZeroThreshold)
            return i;
    }
    return 0;
}

void TResizeDouble::TrimLength(int length)
{
    if (Accepted(FIndexFaultLogged, "TrimLength", {length}))
        Trim(FData, length);
}

void TResizeDouble::Delete(int Index) { DeleteAt(FData, Index); }

void TResizeDouble::CopyTo(TResizeDouble* destn) const
{
    if (destn)
        CopyVector(FData, destn->FData);
}

void TResizeDouble::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    ReadVector(tempf, eor, FData, FIndexFaultLogged, TFileEnd::Fails, ParseDecimal);
}

void TResizeDouble::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    WriteVector(tempf, eor, FData, GetLength(), DecimalLine);
}

// ---------------------------------------------------------------------------------------------
// TResizeInteger

TResizeInteger::TResizeInteger(int32_t Default) : FDefault(Default) {}
TResizeInteger::~TResizeInteger() = default;
void TResizeInteger::Clear() { FData.clear(); }

int32_t TResizeInteger::GetValue(int Index) const
{
    if (!Present(FData, Index) && FDefault == IdentityDefault)
        return Index;
    return Get1(FData, Index, FDefault);
}

void TResizeInteger::SetValue(int Index, int32_t Value)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {Index}))
        Set1(FData, Index, Value, FDefault);
}

int TResizeInteger::GetLength() const { return LastNonDefault(FData, FDefault); }
int TResizeInteger::GetRealLength() const { return Allocated(FData); }

void TResizeInteger::TrimLength(int length)
{
    if (Accepted(FIndexFaultLogged, "TrimLength", {length}))
        Trim(FData, length);
}

void TResizeInteger::Delete(int Index) { DeleteAt(FData, Index); }

void TResizeInteger::CopyTo(TResizeInteger* destn) const
{
    if (destn)
        CopyVector(FData, destn->FData);
}

int TResizeInteger::SearchFor(int32_t pvValue) const
{
    return SearchPositions(GetLength(), [&](int Position) { return GetValue(Position) == pvValue; });
}

void TResizeInteger::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    ReadVector(tempf, eor, FData, FIndexFaultLogged, TFileEnd::Fails, IntegerOfLine);
}

void TResizeInteger::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    WriteVector(tempf, eor, FData, GetLength(), IntegerLine);
}

// ---------------------------------------------------------------------------------------------
// TResizeLongint

TResizeLongint::TResizeLongint(int32_t Default) : FDefault(Default) {}
TResizeLongint::~TResizeLongint() = default;
void TResizeLongint::Clear() { FData.clear(); }
int32_t TResizeLongint::GetValue(int Index) const { return Get1(FData, Index, FDefault); }

void TResizeLongint::SetValue(int Index, int32_t Value)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {Index}))
        Set1(FData, Index, Value, FDefault);
}

int TResizeLongint::GetLength() const { return LastNonDefault(FData, FDefault); }
void TResizeLongint::Delete(int Index) { DeleteAt(FData, Index); }

void TResizeLongint::CopyTo(TResizeLongint* destn) const
{
    if (destn)
        CopyVector(FData, destn->FData);
}

// An exchange sort of neighbours, so equal values keep their order; each pass stops short of
// the last non-default position as it stands when the pass begins.
void TResizeLongint::Sort()
{
    const int Passes = GetLength();
    for (int Pass = 0; Pass < Passes; ++Pass) {
        const int Last = GetLength();
        for (int i = 1; i < Last; ++i) {
            if (FData[i] > FData[i + 1])
                std::swap(FData[i], FData[i + 1]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TResizeString

TResizeString::TResizeString(const QString& Default) : FDefault(Default) {}
TResizeString::~TResizeString() = default;
void TResizeString::Clear() { FData.clear(); }
QString TResizeString::GetValue(int Index) const { return Get1(FData, Index, FDefault); }

void TResizeString::SetValue(int Index, const QString& Value)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {Index}))
        Set1(FData, Index, Value, FDefault);
}

int TResizeString::GetLength() const { return LastNonDefault(FData, FDefault); }
int TResizeString::GetRealLength() const { return Allocated(FData); }

void TResizeString::TrimLength(int length)
{
    if (Accepted(FIndexFaultLogged, "TrimLength", {length}))
        Trim(FData, length);
}

void TResizeString::Delete(int Index) { DeleteAt(FData, Index); }

void TResizeString::CopyTo(TResizeString* destn) const
{
    if (destn)
        CopyVector(FData, destn->FData);
}

int TResizeString::SearchFor(const QString& pvValue) const
{
    return SearchPositions(GetLength(), [&](int Position) { return GetValue(Position) == pvValue; });
}

int TResizeString::SearchForIn(const QString& pvValue) const
{
    return SearchPositions(GetLength(), [&](int Position) {
        const QString Element = GetValue(Position);
        return !Element.isEmpty() && pvValue.contains(Element, Qt::CaseSensitive);
    });
}

void TResizeString::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    ReadVector(tempf, eor, FData, FIndexFaultLogged, TFileEnd::Stops, TextOfLine);
}

void TResizeString::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    WriteVector(tempf, eor, FData, GetLength(), [&eor](const QString& Value) { return TextLine(Value, eor); });
}

// ---------------------------------------------------------------------------------------------
// TResizeBooleanX2

TResizeBooleanX2::TResizeBooleanX2(bool Default) : FDefault(Default) {}
TResizeBooleanX2::~TResizeBooleanX2() = default;
void TResizeBooleanX2::Clear() { FData.clear(); }
void TResizeBooleanX2::Clear(int Index1) { ClearRow(FData, Index1); }
bool TResizeBooleanX2::GetValue(int Index1, int Index2) const { return Get2(FData, Index1, Index2, FDefault); }

void TResizeBooleanX2::SetValue(int pvIndex1, int pvIndex2, bool pvValue)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {pvIndex1, pvIndex2}))
        Set2(FData, pvIndex1, pvIndex2, pvValue, FDefault);
}

int TResizeBooleanX2::GetLength() const { return Allocated(FData); }
int TResizeBooleanX2::GetLength(int Index1) const { return AllocatedOf(FData, Index1); }

void TResizeBooleanX2::TrimLength(int pvIndex1, int pvLength)
{
    if (Present(FData, pvIndex1) && Accepted(FIndexFaultLogged, "TrimLength", {pvLength}))
        Trim(FData[pvIndex1], pvLength);
}

void TResizeBooleanX2::DeleteByIndex2(int pvIndex1, int pvDeleteIndex) { DeleteAt2(FData, pvIndex1, pvDeleteIndex); }

void TResizeBooleanX2::InsertByIndex2(int pvIndex1, int pvInsertIndex)
{
    if (!Present(FData, pvIndex1) || !Present(FData[pvIndex1], pvInsertIndex))
        return;
    auto& Row = FData[pvIndex1];
    if (Accepted(FIndexFaultLogged, "InsertByIndex2", {Count(Row)}))
        Row.insert(Row.begin() + pvInsertIndex, FDefault);
}

void TResizeBooleanX2::CopyTo(TResizeBooleanX2* pvDestn) const
{
    if (pvDestn)
        CopyRows(FData, pvDestn->FData, TEmptySource::LeavesDestination);
}

void TResizeBooleanX2::CopyTo(int posfrom, int posto, TResizeBooleanX2* destn) const
{
    if (destn && Accepted(destn->FIndexFaultLogged, "CopyTo", {posto}))
        CopyOneRow(FData, posfrom, posto, destn->FData);
}

void TResizeBooleanX2::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    ReadRows(tempf, eor, FData, FIndexFaultLogged, TFileEnd::Stops, TextToBoolean);
}

void TResizeBooleanX2::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    WriteRows(tempf, eor, FData, [this](int Row) { return GetLength(Row); }, BooleanLine);
}

// ---------------------------------------------------------------------------------------------
// TResizeCharX2

TResizeCharX2::TResizeCharX2(QChar Default) : FDefault(Default) {}
TResizeCharX2::~TResizeCharX2() = default;
void TResizeCharX2::Clear() { FData.clear(); }
void TResizeCharX2::Clear(int Index1) { ClearRow(FData, Index1); }
QChar TResizeCharX2::GetValue(int Index1, int Index2) const { return Get2(FData, Index1, Index2, FDefault); }

void TResizeCharX2::SetValue(int pvIndex1, int pvIndex2, QChar pvValue)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {pvIndex1, pvIndex2}))
        Set2(FData, pvIndex1, pvIndex2, pvValue, FDefault);
}

int TResizeCharX2::GetLength() const { return Allocated(FData); }
int TResizeCharX2::GetLength(int Index1) const { return AllocatedOf(FData, Index1); }

void TResizeCharX2::TrimLength(int pvNewLength)
{
    if (Accepted(FIndexFaultLogged, "TrimLength", {pvNewLength}))
        Trim(FData, pvNewLength);
}

void TResizeCharX2::DeleteByIndex2(int pvIndex1, int pvDeleteIndex) { DeleteAt2(FData, pvIndex1, pvDeleteIndex); }

void TResizeCharX2::CopyTo(TResizeCharX2* pvDestn) const
{
    if (pvDestn)
        CopyRows(FData, pvDestn->FData, TEmptySource::LeavesDestination);
}

void TResizeCharX2::CopyTo(int pvPosFrom, int pvPosTo, TResizeCharX2* pvDestn) const
{
    if (pvDestn && Accepted(pvDestn->FIndexFaultLogged, "CopyTo", {pvPosTo}))
        CopyOneRow(FData, pvPosFrom, pvPosTo, pvDestn->FData);
}

// ---------------------------------------------------------------------------------------------
// TResizeDoubleX2

TResizeDoubleX2::TResizeDoubleX2(double Default) : FDefault(Default) {}
TResizeDoubleX2::~TResizeDoubleX2() = default;
void TResizeDoubleX2::Clear() { FData.clear(); }
void TResizeDoubleX2::Clear(int Index1) { ClearRow(FData, Index1); }
double TResizeDoubleX2::GetValue(int Index1, int Index2) const { return Get2(FData, Index1, Index2, FDefault); }

void TResizeDoubleX2::SetValue(int pvIndex1, int pvIndex2, double pvValue)
{
    if (FiniteAccepted("SetValue", pvValue) && Accepted(FIndexFaultLogged, "SetValue", {pvIndex1, pvIndex2}))
        Set2(FData, pvIndex1, pvIndex2, pvValue, FDefault);
}

int TResizeDoubleX2::GetLength(int Index1) const { return AllocatedOf(FData, Index1); }
void TResizeDoubleX2::DeleteByIndex2(int pvIndex1, int pvDeleteIndex) { DeleteAt2(FData, pvIndex1, pvDeleteIndex); }

void TResizeDoubleX2::CopyTo(TResizeDoubleX2* pvDestn) const
{
    if (pvDestn)
        CopyRows(FData, pvDestn->FData, TEmptySource::LeavesDestination);
}

void TResizeDoubleX2::CopyTo(int posfrom, int posto, TResizeDoubleX2* destn) const
{
    if (destn && Accepted(destn->FIndexFaultLogged, "CopyTo", {posto}))
        CopyOneRow(FData, posfrom, posto, destn->FData);
}

// ---------------------------------------------------------------------------------------------
// TResizeIntegerX2

TResizeIntegerX2::TResizeIntegerX2(int32_t Default) : FDefault(Default) {}
TResizeIntegerX2::~TResizeIntegerX2() = default;
void TResizeIntegerX2::Clear() { FData.clear(); }
void TResizeIntegerX2::Clear(int Index1) { ClearRow(FData, Index1); }
int32_t TResizeIntegerX2::GetValue(int Index1, int Index2) const { return Get2(FData, Index1, Index2, FDefault); }

void TResizeIntegerX2::SetValue(int pvIndex1, int pvIndex2, int32_t pvValue)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {pvIndex1, pvIndex2}))
        Set2(FData, pvIndex1, pvIndex2, pvValue, FDefault);
}

int TResizeIntegerX2::GetLength2() const { return Allocated(FData); }
int TResizeIntegerX2::GetLength(int Index1) const { return LastNonDefaultOf(FData, Index1, FDefault); }

void TResizeIntegerX2::TrimLength(int Index1, int length)
{
    if (Present(FData, Index1) && Accepted(FIndexFaultLogged, "TrimLength", {length}))
        Trim(FData[Index1], length);
}

void TResizeIntegerX2::DeleteByIndex1(int pvDeleteIndex) { DeleteAt(FData, pvDeleteIndex); }
void TResizeIntegerX2::DeleteByIndex2(int pvIndex1, int pvDeleteIndex) { DeleteAt2(FData, pvIndex1, pvDeleteIndex); }

void TResizeIntegerX2::CopyTo(TResizeIntegerX2* pvDestn) const
{
    if (pvDestn)
        CopyRows(FData, pvDestn->FData, TEmptySource::EmptiesDestination);
}

void TResizeIntegerX2::CopyTo(int posfrom, int posto, TResizeIntegerX2* destn) const
{
    if (destn && Accepted(destn->FIndexFaultLogged, "CopyTo", {posto}))
        CopyOneRow(FData, posfrom, posto, destn->FData);
}

void TResizeIntegerX2::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    ReadRows(tempf, eor, FData, FIndexFaultLogged, TFileEnd::Fails, IntegerOfLine);
}

// A -999999 after the first position ends the written row.
void TResizeIntegerX2::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    const auto WrittenLength = [this](int Row) {
        const int Length = GetLength(Row);
        for (int Position = 2; Position <= Length; ++Position) {
            if (FData[Row][Position] == RowEndMark)
                return Position - 1;
        }
        return Length;
    };
    WriteRows(tempf, eor, FData, WrittenLength, IntegerLine);
}

// ---------------------------------------------------------------------------------------------
// TResizeLongintX2

TResizeLongintX2::TResizeLongintX2(int32_t Default) : FDefault(Default) {}
TResizeLongintX2::~TResizeLongintX2() = default;
void TResizeLongintX2::Clear() { FData.clear(); }
void TResizeLongintX2::Clear(int pvIndex1) { ClearRow(FData, pvIndex1); }
int32_t TResizeLongintX2::GetValue(int Index1, int Index2) const { return Get2(FData, Index1, Index2, FDefault); }

void TResizeLongintX2::SetValue(int pvIndex1, int pvIndex2, int32_t pvValue)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {pvIndex1, pvIndex2}))
        Set2(FData, pvIndex1, pvIndex2, pvValue, FDefault);
}

int TResizeLongintX2::GetLength() const { return Allocated(FData); }
int TResizeLongintX2::GetLength(int Index1) const { return LastNonDefaultOf(FData, Index1, FDefault); }

void TResizeLongintX2::CopyTo(TResizeLongintX2* pvDestn) const
{
    if (pvDestn)
        CopyRows(FData, pvDestn->FData, TEmptySource::LeavesDestination);
}

void TResizeLongintX2::CopyTo(int posfrom, int posto, TResizeLongintX2* destn) const
{
    if (destn && Accepted(destn->FIndexFaultLogged, "CopyTo", {posto}))
        CopyOneRow(FData, posfrom, posto, destn->FData);
}

// ---------------------------------------------------------------------------------------------
// TResizeStringX2

TResizeStringX2::TResizeStringX2(const QString& Default) : FDefault(Default) {}
TResizeStringX2::~TResizeStringX2() = default;
void TResizeStringX2::Clear() { FData.clear(); }
void TResizeStringX2::Clear(int Index1) { ClearRow(FData, Index1); }
QString TResizeStringX2::GetValue(int Index1, int Index2) const { return Get2(FData, Index1, Index2, FDefault); }

void TResizeStringX2::SetValue(int pvIndex1, int pvIndex2, const QString& pvValue)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {pvIndex1, pvIndex2}))
        Set2(FData, pvIndex1, pvIndex2, pvValue, FDefault);
}

int TResizeStringX2::GetLength() const { return Allocated(FData); }
int TResizeStringX2::GetLength(int Index1) const { return LastNonDefaultOf(FData, Index1, FDefault); }

void TResizeStringX2::TrimLength(int pvIndex1, int pvNewLength)
{
    if (Present(FData, pvIndex1) && Accepted(FIndexFaultLogged, "TrimLength", {pvNewLength}))
        Trim(FData[pvIndex1], pvNewLength);
}

void TResizeStringX2::TrimLength(int pvNewLength)
{
    if (Accepted(FIndexFaultLogged, "TrimLength", {pvNewLength}))
        Trim(FData, pvNewLength);
}

void TResizeStringX2::DeleteByIndex1(int pvDeleteIndex) { DeleteAt(FData, pvDeleteIndex); }
void TResizeStringX2::DeleteByIndex2(int pvIndex1, int pvDeleteIndex) { DeleteAt2(FData, pvIndex1, pvDeleteIndex); }

void TResizeStringX2::CopyTo(TResizeStringX2* pvDestn) const
{
    if (pvDestn)
        CopyRows(FData, pvDestn->FData, TEmptySource::LeavesDestination);
}

void TResizeStringX2::CopyTo(int posfrom, int posto, TResizeStringX2* destn) const
{
    if (destn && Accepted(destn->FIndexFaultLogged, "CopyTo", {posto}))
        CopyOneRow(FData, posfrom, posto, destn->FData);
}

void TResizeStringX2::LoadFromDisk(PTextFile pvTextFile, const QString& pvEOR)
{
    ReadRows(pvTextFile, pvEOR, FData, FIndexFaultLogged, TFileEnd::Stops, TextOfLine);
}

void TResizeStringX2::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    WriteRows(tempf, eor, FData, [this](int Row) { return GetLength(Row); },
              [&eor](const QString& Value) { return TextLine(Value, eor); });
}

// ---------------------------------------------------------------------------------------------
// TResizeDoubleX3

TResizeDoubleX3::TResizeDoubleX3(double Default) : FDefault(Default) {}
TResizeDoubleX3::~TResizeDoubleX3() = default;
void TResizeDoubleX3::Clear() { FData.clear(); }
void TResizeDoubleX3::Clear(int Index1, int Index2) { ClearRow3(FData, Index1, Index2); }

double TResizeDoubleX3::GetValue(int Index1, int Index2, int Index3) const
{
    return Get3(FData, Index1, Index2, Index3, FDefault);
}

void TResizeDoubleX3::SetValue(int Index1, int Index2, int Index3, double Value)
{
    if (FiniteAccepted("SetValue", Value) && Accepted(FIndexFaultLogged, "SetValue", {Index1, Index2, Index3}))
        Put3(FData, Index1, Index2, Index3, Value);
}

int TResizeDoubleX3::GetLength(int Index1) const { return AllocatedOf(FData, Index1); }

int TResizeDoubleX3::GetLength(int Index1, int Index2) const
{
    return Present(FData, Index1) ? AllocatedOf(FData[Index1], Index2) : 0;
}

void TResizeDoubleX3::CopyTo(TResizeDoubleX3* pvDestn) const
{
    if (pvDestn)
        CopySlices(FData, pvDestn->FData);
}

void TResizeDoubleX3::CopyTo(int posfrom1, int posfrom2, int posto1, int posto2, TResizeDoubleX3* destn) const
{
    if (destn && Accepted(destn->FIndexFaultLogged, "CopyTo", {posto1, posto2}))
        CopySliceRow(FData, posfrom1, posfrom2, posto1, posto2, destn->FData);
}

// ---------------------------------------------------------------------------------------------
// TResizeIntegerX3

TResizeIntegerX3::TResizeIntegerX3(int32_t Default) : FDefault(Default) {}
TResizeIntegerX3::~TResizeIntegerX3() = default;
void TResizeIntegerX3::Clear() { FData.clear(); }
void TResizeIntegerX3::Clear(int Index1) { ClearRow(FData, Index1); }

int32_t TResizeIntegerX3::GetValue(int Index1, int Index2, int Index3) const
{
    return Get3(FData, Index1, Index2, Index3, FDefault);
}

void TResizeIntegerX3::SetValue(int Index1, int Index2, int Index3, int32_t Value)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {Index1, Index2, Index3}))
        Put3(FData, Index1, Index2, Index3, Value);
}

int TResizeIntegerX3::GetLength(int Index1) const { return AllocatedOf(FData, Index1); }

int TResizeIntegerX3::GetLength(int Index1, int Index2) const
{
    return Present(FData, Index1) ? AllocatedOf(FData[Index1], Index2) : 0;
}

void TResizeIntegerX3::TrimLength(int Index1, int Index2, int length)
{
    if (Present(FData, Index1) && Present(FData[Index1], Index2)
        && Accepted(FIndexFaultLogged, "TrimLength", {length}))
        Trim(FData[Index1][Index2], length);
}

void TResizeIntegerX3::CopyTo(TResizeIntegerX3* destn) const
{
    if (destn)
        CopySlices(FData, destn->FData);
}

void TResizeIntegerX3::CopyTo(int pvPosFrom1, int pvPosFrom2, int pvPosTo1, int pvPosTo2,
                              TResizeIntegerX3* pvDestn) const
{
    if (pvDestn && Accepted(pvDestn->FIndexFaultLogged, "CopyTo", {pvPosTo1, pvPosTo2}))
        CopySliceRow(FData, pvPosFrom1, pvPosFrom2, pvPosTo1, pvPosTo2, pvDestn->FData);
}

// Slices, each a run of rows closed by eor and then one more eor; a final eor ends the array.
void TResizeIntegerX3::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    FData.clear();
    for (int Slice = 1;; ++Slice) {
        QString Line = ReadDataLine(tempf, eor);
        if (Line == eor)
            return;
        for (int Row = 1; Line != eor; ++Row) {
            for (int Position = 1; Line != eor; ++Position) {
                const int32_t Value = IntegerOfLine(Line);
                if (Accepted(FIndexFaultLogged, "LoadFromDisk", {Slice, Row, Position}))
                    Put3(FData, Slice, Row, Position, Value);
                Line = ReadDataLine(tempf, eor);
            }
            Line = ReadDataLine(tempf, eor);
        }
    }
}

// The text form cannot hold an empty row or slice before a filled one, so writing stops at
// the first row (or slice whose row 1) holds nothing beyond position 0.
void TResizeIntegerX3::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    const auto RowLength = [this](int Slice, int Row) { return GetLength(Slice, Row); };
    for (int Slice = 1; RowLength(Slice, 1) > 0; ++Slice) {
        for (int Row = 1; RowLength(Slice, Row) > 0; ++Row)
            WriteVector(tempf, eor, FData[Slice][Row], RowLength(Slice, Row), IntegerLine);
        tempf->WriteLine(eor);
    }
    tempf->WriteLine(eor);
}

// ---------------------------------------------------------------------------------------------
// TResizeStringX3

TResizeStringX3::TResizeStringX3(const QString& Default) : FDefault(Default) {}
TResizeStringX3::~TResizeStringX3() = default;
void TResizeStringX3::Clear() { FData.clear(); }
void TResizeStringX3::Clear(int Index1, int Index2) { ClearRow3(FData, Index1, Index2); }

QString TResizeStringX3::GetValue(int Index1, int Index2, int Index3) const
{
    return Get3(FData, Index1, Index2, Index3, FDefault);
}

void TResizeStringX3::SetValue(int Index1, int Index2, int Index3, const QString& Value)
{
    if (Accepted(FIndexFaultLogged, "SetValue", {Index1, Index2, Index3}))
        Put3(FData, Index1, Index2, Index3, Value);
}

int TResizeStringX3::GetLength(int Index1, int Index2) const
{
    return Present(FData, Index1) ? AllocatedOf(FData[Index1], Index2) : 0;
}

void TResizeStringX3::CopyTo(TResizeStringX3* pvDestn) const
{
    if (pvDestn)
        CopySlices(FData, pvDestn->FData);
}

// ---------------------------------------------------------------------------------------------
// TSpeechInfo

// One item is seven lines: FileName, Volume, BusyAction, Pitch, SpeechText, UseSpeech, Speed.
// Each field is stored as soon as its line is read, so a bad line keeps what came before it.
void TSpeechInfo::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    TSpeechLines Lines{tempf, eor};
    FileName = Lines.Text();
    Volume = Lines.Integer();
    BusyAction = Lines.Busy();
    Pitch = Lines.Integer();
    SpeechText = Lines.Text();
    UseSpeech = Lines.Boolean();
    Speed = Lines.Integer();
}

void TSpeechInfo::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    tempf->WriteLine(TextLine(FileName, eor));
    tempf->WriteLine(IntegerLine(Volume));
    tempf->WriteLine(CharLine(BusyAction, eor));
    tempf->WriteLine(IntegerLine(Pitch));
    tempf->WriteLine(TextLine(SpeechText, eor));
    tempf->WriteLine(BooleanLine(UseSpeech));
    tempf->WriteLine(IntegerLine(Speed));
}

void TSpeechInfo::CopyFieldsTo(TSpeechInfo& destn) const
{
    destn.FileName = FileName;
    destn.Volume = Volume;
    destn.BusyAction = BusyAction;
    destn.Pitch = Pitch;
    destn.SpeechText = SpeechText;
    destn.UseSpeech = UseSpeech;
    destn.Speed = Speed;
}

void TSpeechInfo::CopyTo(TSpeechInfo*& destn) const
{
    if (!destn)
        destn = new TSpeechInfo;
    CopyFieldsTo(*destn);
}

void TSpeechInfo::CopyTo(std::unique_ptr<TSpeechInfo>& destn) const
{
    if (!destn)
        destn = std::make_unique<TSpeechInfo>();
    CopyFieldsTo(*destn);
}

void TSpeechInfo::CopyToResize(uint16_t Index, TResizeSpeechInfo* destn) const
{
    if (!destn)
        return;
    destn->FileName.SetValue(Index, FileName);
    destn->Volume.SetValue(Index, Volume);
    destn->BusyAction.SetValue(Index, BusyAction);
    destn->Pitch.SetValue(Index, Pitch);
    destn->SpeechText.SetValue(Index, SpeechText);
    destn->UseSpeech.SetValue(Index, UseSpeech);
    destn->Speed.SetValue(Index, Speed);
}

// ---------------------------------------------------------------------------------------------
// TResizeSpeechInfo

TResizeSpeechInfo::TResizeSpeechInfo(const QString& Default) : FDefault(Default) {}
TResizeSpeechInfo::~TResizeSpeechInfo() = default;

void TResizeSpeechInfo::Clear()
{
    FileName.Clear();
    Volume.Clear();
    BusyAction.Clear();
    Pitch.Clear();
    SpeechText.Clear();
    UseSpeech.Clear();
    SavedString.Clear();
    Speed.Clear();
}

int TResizeSpeechInfo::Count() const { return std::max(FileName.GetLength(), SpeechText.GetLength()); }

TSpeechInfo TResizeSpeechInfo::Element(int Index) const
{
    TSpeechInfo Item;
    Item.FileName = FileName.GetValue(Index);
    Item.Volume = Volume.GetValue(Index);
    Item.BusyAction = BusyAction.GetValue(Index);
    Item.Pitch = Pitch.GetValue(Index);
    Item.SpeechText = SpeechText.GetValue(Index);
    Item.UseSpeech = UseSpeech.GetValue(Index);
    Item.SavedString = SavedString.GetValue(Index);
    Item.Speed = Speed.GetValue(Index);
    return Item;
}

void TResizeSpeechInfo::Delete(int Index)
{
    FileName.Delete(Index);
    Volume.Delete(Index);
    BusyAction.Delete(Index);
    Pitch.Delete(Index);
    SpeechText.Delete(Index);
    UseSpeech.Delete(Index);
    SavedString.Delete(Index);
    Speed.Delete(Index);
}

void TResizeSpeechInfo::CopyTo(TResizeSpeechInfo* destn) const
{
    if (!destn || destn == this)
        return;
    destn->Clear();
    FileName.CopyTo(&destn->FileName);
    Volume.CopyTo(&destn->Volume);
    BusyAction.CopyTo(&destn->BusyAction);
    Pitch.CopyTo(&destn->Pitch);
    SpeechText.CopyTo(&destn->SpeechText);
    UseSpeech.CopyTo(&destn->UseSpeech);
    SavedString.CopyTo(&destn->SavedString);
    Speed.CopyTo(&destn->Speed);
}

void TResizeSpeechInfo::CopyTo(uint16_t posfrom, uint16_t posto, TResizeSpeechInfo* destn) const
{
    if (!destn)
        return;
    destn->FileName.SetValue(posto, FileName.GetValue(posfrom));
    destn->Volume.SetValue(posto, Volume.GetValue(posfrom));
    destn->BusyAction.SetValue(posto, BusyAction.GetValue(posfrom));
    destn->Pitch.SetValue(posto, Pitch.GetValue(posfrom));
    destn->SpeechText.SetValue(posto, SpeechText.GetValue(posfrom));
    destn->UseSpeech.SetValue(posto, UseSpeech.GetValue(posfrom));
    destn->SavedString.SetValue(posto, SavedString.GetValue(posfrom));
    destn->Speed.SetValue(posto, Speed.GetValue(posfrom));
}

void TResizeSpeechInfo::LoadFromDisk(PTextFile tempf, const QString& eor)
{
    Clear();
    for (int Entry = 1;; ++Entry) {
        const QString Line = ReadDataLine(tempf, eor);
        if (Line == eor)
            return;
        TSpeechLines Lines{tempf, eor};
        FileName.SetValue(Entry, TextOfLine(Line));
        Volume.SetValue(Entry, Lines.Integer());
        BusyAction.SetValue(Entry, Lines.Busy());
        Pitch.SetValue(Entry, Lines.Integer());
        SpeechText.SetValue(Entry, Lines.Text());
        UseSpeech.SetValue(Entry, Lines.Boolean());
        Speed.SetValue(Entry, Lines.Integer());
    }
}

void TResizeSpeechInfo::SaveToDisk(PTextFile tempf, const QString& eor) const
{
    for (int Entry = 1; Entry <= FileName.GetRealLength(); ++Entry)
        Element(Entry).SaveToDisk(tempf, eor);
    tempf->WriteLine(eor);
}
