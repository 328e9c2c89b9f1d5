/*
 * Keeps an INI text in memory in a SimpleIni object and moves it between file and callers. The
 * constructor reads the bytes and Load parses them; the readers decode one stored string at a
 * time, and the typed ones build on ReadString. The typed writers go through WriteString, which
 * puts a value into its stored form and sets FModified; UpdateFile needs that flag to write and
 * refuses after a failed read. The functions outside the class report failed writes and rescue
 * damaged files.
 */
#include "kit/tvIniFile.h"

#include "kit/tvCodePage.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <SimpleIni.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <string>

// CSimpleIniA compares section and key names without regard to case (the "Case" variant
// compares them exactly).
static void SetIniReading(CSimpleIniA& Ini)
{
    // SimpleIni ignores this setting once it holds data, so it must come before LoadData.
    Ini.SetUnicode(true);
    // A key repeated within a section keeps only its last value.
    Ini.SetMultiKey(false);
    // A value that starts with "<<<" is ordinary text, not the start of a block of several lines.
    Ini.SetMultiLine(false);
    Ini.SetSpaces(false);
}

// Holding the parser here keeps SimpleIni out of the header. The constructor applies the settings
// before anything can be loaded.
struct TIniFile::TData {
    CSimpleIniA Ini;

    TData() { SetIniReading(Ini); }
};

namespace {

// Decoding works on a single name or value, so one file may mix UTF-8 strings with older ones.
QString FromFileText(const char* Text) { return Utf8OrAnsiToText(QByteArray(Text)); }

QByteArray ToFileText(const QString& Text) { return Text.toUtf8(); }

// A value or name stays on its own line.
QByteArray OneLine(const QString& Text)
{
    QString Line = Text;
    // The pair goes first so that it gives one blank: "a\r\nb" becomes "a b", where the two single
    // replacements would leave two blanks.
    Line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    Line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return ToFileText(Line);
}

constexpr char IniFileQuote = '"';

bool IsBlank(char Char) { return Char == ' ' || Char == '\t'; }

// The size test keeps a lone quote from counting as both the opening and the closing one.
bool IsQuoted(const QByteArray& Value) { return Value.size() >= 2 && Value.front() == IniFileQuote && Value.back() == IniFileQuote; }

// The reader trims blanks around a value; a value that begins or ends with one, or that is
// itself enclosed in double quotes, is kept enclosed in double quotes, which reading takes off.
QByteArray StoredValue(const QString& Value)
{
    const QByteArray Line = OneLine(Value);
    // The empty test must come first, as front and back need at least one byte. A value that
    // already has quotes gets a second pair: "x" is stored as ""x"", and reading takes off just
    // the outer pair.
    const bool Quoted = !Line.isEmpty() && (IsBlank(Line.front()) || IsBlank(Line.back()) || IsQuoted(Line));
    return Quoted ? IniFileQuote + Line + IniFileQuote : Line;
}

QString ValueOfStored(const char* Stored)
{
    const QByteArray Value(Stored);
    // The temporary made by mid lives until the whole expression ends, so its pointer is still
    // valid while FromFileText copies it.
    return FromFileText(IsQuoted(Value) ? Value.mid(1, Value.size() - 2).constData() : Stored);
}

// A section name is read up to its first "]": one holding it could never be found again.
QByteArray SectionName(const QString& Section)
{
    // Only writing checks this, and it raises before anything in memory has changed.
    if (Section.contains(QLatin1Char(']')))
        throw EInOutError(
            QStringLiteral("The section name \"%1\" holds \"]\" and cannot be kept in an INI file").arg(Section));
    return OneLine(Section);
}

} // namespace

// Strips blanks, then takes a sign, a prefix and digits in that order, and assigns Value only on
// success. "$FF" gives 255 and "-0x10" gives -16.
bool ParseIniInteger(const QString& Text, int& Value)
{
    const QString Trimmed = Text.trimmed();
    qsizetype i = 0;
    bool Negative = false;
    if (i < Trimmed.size() && (Trimmed[i] == QLatin1Char('-') || Trimmed[i] == QLatin1Char('+'))) {
        Negative = Trimmed[i] == QLatin1Char('-');
        ++i;
    }
    int Base = 10;
    // Asking mid for text at the end gives an empty string, so a lone sign passes both prefix
    // tests and fails at the empty digits below.
    if (Trimmed.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        Base = 16;
        i += 2;
    } else if (Trimmed.mid(i, 1) == QLatin1String("$")) {
        Base = 16;
        i += 1;
    }
    const QString Digits = Trimmed.mid(i);
    if (Digits.isEmpty())
        return false;
    // The test against 127 comes before toLatin1 because isdigit and isxdigit are undefined for
    // the negative char values that other characters can become.
    for (QChar Char : Digits) {
        // toLongLong would take blanks and a second sign that the files never hold.
        if (Char.unicode() > 127 || !(Base == 16 ? isxdigit(Char.toLatin1()) : isdigit(Char.toLatin1())))
            return false;
    }
    bool Ok = false;
    // Reading into 64 bits lets the range be judged after the sign is applied: "-2147483648" is
    // accepted, while "2147483648" is refused. Digits beyond 64 bits clear Ok.
    const qlonglong Number = Digits.toLongLong(&Ok, Base);
    if (!Ok)
        return false;
    const qlonglong Signed = Negative ? -Number : Number;
    // Hexadecimal texts of 32 bits ("0xFFFFFFFF") are the bit pattern of a negative number.
    if (Base == 16 && !Negative && Signed > std::numeric_limits<int>::max() && Signed <= 0xFFFFFFFFLL) {
        // "0xFFFFFFFE" is 4294967294 and becomes -2. The same number in decimal, or with a minus
        // sign, goes to the range check below and is refused.
        Value = static_cast<int>(static_cast<uint32_t>(Signed));
        return true;
    }
    if (Signed < std::numeric_limits<int>::min() || Signed > std::numeric_limits<int>::max())
        return false;
    Value = static_cast<int>(Signed);
    return true;
}

TIniFile::TIniFile(const QString& FileName, TFileKind Kind) : FData(std::make_unique<TData>()), FFileName(FileName)
{
    // A file that is neither read nor present is no failure: the object starts empty and
    // UpdateFile may create the file.
    TBoundedFile File = ReadFileOfKind(FileName, Kind);
    if (File.Read) {
        Load(File.Bytes);
    } else if (File.Present) {
        FReadFailed = true;
        FReadRefused = File.Refused;
    }
}

TIniFile TIniFile::Anew(const QString& FileName)
{
    // A file without a name reads nothing.
    TIniFile Ini{QString(), TFileKind::KeptChoice};
    // The name is set only after construction, so the constructor never reads the real file.
    // FModified is still false, so UpdateFile does nothing until something is written or cleared.
    Ini.FFileName = FileName;
    return Ini;
}

void TIniFile::Load(const QByteArray& Bytes)
{
    // A NUL byte never belongs to an INI text: the file is damaged or is something else.
    if (Bytes.contains('\0') || FData->Ini.LoadData(Bytes.constData(), size_t(Bytes.size())) < 0) {
        // Drops whatever was parsed before the error, so that readers give their defaults and not
        // half a file.
        FData->Ini.Reset();
        FReadFailed = true;
        FReadRefused = QStringLiteral("not an INI text");
    }
}

// These are defined here because unique_ptr needs the complete TData to destroy it. After a move
// the source has no FData and may only be destroyed or assigned to.
TIniFile::~TIniFile() = default;
TIniFile::TIniFile(TIniFile&&) noexcept = default;
TIniFile& TIniFile::operator=(TIniFile&&) noexcept = default;

QString TIniFile::ReadString(const QString& Section, const QString& Key, const QString& Default) const
{
    // Null means that the key is missing; a key with an empty value gives an empty text, not
    // Default. The pointer belongs to the parser, and ValueOfStored copies from it.
    const char* Value =
        FData->Ini.GetValue(ToFileText(Section).constData(), ToFileText(Key).constData(), nullptr);
    return Value ? ValueOfStored(Value) : Default;
}

int TIniFile::ReadInteger(const QString& Section, const QString& Key, int Default) const
{
    int Value = Default;
    // A missing key reads as an empty text, which does not parse, so it takes the same way to
    // Default as a malformed value.
    if (!ParseIniInteger(ReadString(Section, Key, QString()), Value))
        return Default;
    return Value;
}

bool TIniFile::ReadBool(const QString& Section, const QString& Key, bool Default) const
{
    // "2" is true and "0" is false, but a word such as "true" is no integer and gives Default.
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& Section, const QString& Key, double Default) const
{
    const QString Text = ReadString(Section, Key, QString()).trimmed();
    if (Text.isEmpty())
        return Default;
    try {
        return ParseDecimal(Text);
    } catch (const EConvertError&) {
        return Default;
    }
}

void TIniFile::WriteString(const QString& Section, const QString& Key, const QString& Value)
{
    // All three are prepared before the parser is touched, so a refused section name leaves the
    // contents and FModified as they were.
    const QByteArray S = SectionName(Section), K = OneLine(Key), V = StoredValue(Value);
    // The comparison is between stored forms. Writing an equal value leaves FModified alone, so
    // UpdateFile does not rewrite the file for it.
    const char* Old = FData->Ini.GetValue(S.constData(), K.constData(), nullptr);
    if (Old && V == Old)
        return;
    FData->Ini.SetValue(S.constData(), K.constData(), V.constData());
    FModified = true;
}

void TIniFile::WriteInteger(const QString& Section, const QString& Key, int Value)
{
    WriteString(Section, Key, QString::number(Value));
}

void TIniFile::WriteBool(const QString& Section, const QString& Key, bool Value)
{
    WriteString(Section, Key, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& Section, const QString& Key, double Value)
{
    // Fifteen significant digits keep 0.1 as "0.1", where 17 would give "0.10000000000000001".
    // QString::number writes "." whatever the locale.
    WriteString(Section, Key, QString::number(Value, 'g', 15));
}

bool TIniFile::SectionExists(const QString& Section) const
{
    return FData->Ini.SectionExists(ToFileText(Section).constData());
}

bool TIniFile::ValueExists(const QString& Section, const QString& Key) const
{
    return FData->Ini.KeyExists(ToFileText(Section).constData(), ToFileText(Key).constData());
}

QStringList TIniFile::ReadSections() const
{
    CSimpleIniA::TNamesDepend Names;
    FData->Ini.GetAllSections(Names);
    // The parser hands names out in its own sorted order; LoadOrder brings back their order in the
    // file.
    Names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList Result;
    for (const auto& Name : Names)
        Result << FromFileText(Name.pItem);
    return Result;
}

QStringList TIniFile::ReadSection(const QString& Section) const
{
    CSimpleIniA::TNamesDepend Names;
    // A section that does not exist leaves Names empty, and the result is an empty list.
    FData->Ini.GetAllKeys(ToFileText(Section).constData(), Names);
    Names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList Result;
    for (const auto& Name : Names)
        Result << FromFileText(Name.pItem);
    return Result;
}

void TIniFile::DeleteKey(const QString& Section, const QString& Key)
{
    // With false, the section stays even when its last key goes. Deleting a missing key does not
    // count as a change.
    if (FData->Ini.Delete(ToFileText(Section).constData(), ToFileText(Key).constData(), false))
        FModified = true;
}

void TIniFile::EraseSection(const QString& Section)
{
    // A null key deletes the section together with all its keys.
    if (FData->Ini.Delete(ToFileText(Section).constData(), nullptr))
        FModified = true;
}

void TIniFile::Clear()
{
    // FReadFailed is not cleared, so emptying an object whose file could not be read still does
    // not let UpdateFile replace that file.
    FData->Ini.Reset();
    FModified = true;
}

void TIniFile::UpdateFile()
{
    // This test comes first, so an unchanged object never raises, even without a name or after a
    // failed read.
    if (!FModified)
        return;
    if (FFileName.isEmpty())
        throw EInOutError(QStringLiteral("No INI file name"));
    if (FReadFailed)
        throw EInOutError(QStringLiteral("\"%1\" could not be read, so it is not written over").arg(FFileName));
    // A file whose owner may not write it is read-only, even for a user who could.
    const QFileInfo Info(FFileName);
    if (Info.exists() && (!(Info.permissions() & QFileDevice::WriteOwner) || !Info.isWritable()))
        throw EInOutError(QStringLiteral("\"%1\" is read-only").arg(FFileName));

    // The whole text is built in memory first, so a failure to build it leaves the file untouched.
    // False leaves out the UTF-8 signature.
    std::string Text;
    if (FData->Ini.Save(Text, false) < 0)
        throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(FFileName));
    QByteArray Bytes = QByteArray::fromStdString(Text);
    // Every line end is first brought to LF; replacing LF directly would turn an existing CR LF
    // into CR CR LF.
    Bytes.replace("\r\n", "\n");
    Bytes.replace("\n", "\r\n");

    SafeWriteFile(FFileName, [&](QIODevice& Device) {
        if (Device.write(Bytes) != Bytes.size())
            throw EInOutError(QStringLiteral("Cannot write \"%1\": %2").arg(FFileName, Device.errorString()));
    });
    // Reached only after a complete write: a failure leaves the flag set, and a later call tries
    // again.
    FModified = false;
}

// Also gives true when there was nothing to write. After false the changes are still pending in
// Ini.
bool WriteIniChanges(TIniFile& Ini, const QString& Who, TIniWriteTelling Telling)
{
    try {
        Ini.UpdateFile();
        return true;
    } catch (const ETarvexError& Error) {
        LogText(Who, QStringLiteral("Unable to write ") + Ini.FileName() + QStringLiteral(": ") + Error.Message());
        if (Telling == TIniWriteTelling::LogAndBox)
            PopupError(QStringLiteral("Unable to write ") + Ini.FileName() + QStringLiteral("\r\n") + Error.Message());
    }
    return false;
}

bool RestoreIniTextBeforeDamage(const QString& Damaged, const QString& FileName, TFileKind Kind)
{
    const TBoundedFile File = ReadFileOfKind(Damaged, Kind);
    // -1 stands both for a file that could not be read and for one without a NUL; either way
    // FileName stays untouched.
    const qsizetype FirstNul = File.Read ? File.Bytes.indexOf('\0') : -1;
    if (FirstNul < 0)
        return false;
    // The line the damage began in is incomplete: only what ends in a line end before it stays.
    const QByteArray Text = File.Bytes.left(File.Bytes.lastIndexOf('\n', FirstNul - 1) + 1);
    CSimpleIniA Ini;
    // The same settings as in TIniFile make this trial reading match a later real one. The parser
    // only judges: the bytes themselves are written, so comments and spacing survive.
    SetIniReading(Ini);
    if (Text.isEmpty() || Ini.LoadData(Text.constData(), size_t(Text.size())) < 0)
        return false;
    CSimpleIniA::TNamesDepend Sections;
    Ini.GetAllSections(Sections);
    // Loading alone proves little, as a text of bare section headers loads too; at least one key
    // must be found.
    bool AnyKey = false;
    for (const auto& Section : Sections)
        AnyKey = AnyKey || Ini.GetSectionSize(Section.pItem) > 0;
    if (!AnyKey)
        return false;
    try {
        SafeWriteFile(FileName, [&Text](QIODevice& Device) {
            if (Device.write(Text) != Text.size())
                throw EInOutError(Device.errorString());
        });
    } catch (const ETarvexError& Error) {
        LogText(QStringLiteral("INI file"), QStringLiteral("Unable to write ") + FileName + QStringLiteral(": ") + Error.Message());
        return false;
    }
    return true;
}

QString SetAsideDamagedFile(const QString& FileName, QString* ErrorText)
{
    // Every copy kept before stays: the next damage takes the next free name.
    return SetAsideUnderFreeName(
        FileName,
        [&FileName](int Number) { return FileName + QStringLiteral(".damaged") + (Number > 1 ? QString::number(Number) : QString()); },
        ErrorText);
}

// An empty Kept means that the move failed, and only then is NotKept used, so the result and error
// text of SetAsideDamagedFile can be passed straight in.
QString SetAsideText(const QString& Kept, const QString& NotKept, bool OneLine)
{
    if (Kept.isEmpty())
        return QStringLiteral("It could not be set aside (") + NotKept + QLatin1Char(')');
    return QStringLiteral("It is kept as:") + (OneLine ? QStringLiteral(" ") : QStringLiteral("\r\n")) + Kept;
}
