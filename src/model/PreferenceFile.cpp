#include "model/PreferenceFile.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCodePage.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/CredentialStore.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/BackupOffer.h"
#include "model/GlobalData.h"
#include "model/Validations.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QString LoadName = QStringLiteral("TPreferences.LoadFromDisk");
const QString SaveName = QStringLiteral("TPreferences.SaveToDisk");

constexpr int PaddedKeyWidth = 27;  // ";" and the key, filled with blanks
constexpr int RealWidth = 10;
constexpr int FontLines = 4;
constexpr int ObsoleteSpeechLines = 7;
const QString CRLFMarker = QStringLiteral("$CRLF$");
// Files up to this version hold the old layout of two speech lists (rule I).
const QString OldSpeechListVersion = QStringLiteral("9.0.3.1");
// The one build whose e-mail text is dropped on the first run of a new build (rule L).
const QString DroppedEmailTextVersion = QStringLiteral("9.5.1.72");
// The items of an old speech list that become items 1 to 7 (rule I).
constexpr int OldSpeechListItems[] = {1, 3, 4, 5, 6, 7, 8};
// A third race start description of this text marks the descriptions as set up wrongly (rule E).
const QString SuspectRaceStartDescription = QStringLiteral("Individual Grid Start");
constexpr int CheckedRaceStartDescriptions = 6;
const QString MisspeltConcessional = QStringLiteral("Conessional");
const QString Concessional = QStringLiteral("Concessional");
constexpr int ConcessionalCode = 3;

// The files whose last load failed and which have not loaded cleanly since (by full name, so that
// sets 254 and 255, which share a file, count as one), each with the fingerprint of its content
// then: a save is refused only while that damaged file is still there.
QHash<QString, QByteArray>& FailedLoads()
{
    static QHash<QString, QByteArray> Files;
    return Files;
}

// A hash of the file's content; empty when it cannot be read.
QByteArray FileFingerprint(const QString& FileName)
{
    const TBoundedFile File = ReadFileOfKind(FileName, TFileKind::PreferenceSet);
    if (!File.Read)
        return QByteArray();
    return QCryptographicHash::hash(File.Bytes, QCryptographicHash::Sha256);
}

template <class T> T& At(void* Field) { return *static_cast<T*>(Field); }
template <class T> const T& At(const void* Field) { return *static_cast<const T*>(Field); }

int Decimals(TPrefKind Kind)
{
    switch (Kind) {
    case TPrefKind::Real10_2:
        return 2;
    case TPrefKind::Real10_3:
        return 3;
    default:
        return 6;
    }
}

QString CommentLine(const TPreferenceRow& Row)
{
    const QString Line = QLatin1Char(';') + QString::fromLatin1(Row.Key);
    return (Row.Notes & PrefPadKey) ? Line.leftJustified(PaddedKeyWidth, QLatin1Char(' ')) : Line;
}

// Only the name of a file, whichever separator its folder was written with.
QString FileNamePart(const QString& Path)
{
    const qsizetype Separator = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return Path.mid(Separator + 1);
}

// Line breaks of an e-mail text as the marker; a lone LF too, so no break reaches the file.
void MarkLineBreaks(QString& Text)
{
    Text.replace(QStringLiteral("\r\n"), CRLFMarker);
    Text.replace(QLatin1Char('\r'), CRLFMarker);
    Text.replace(QLatin1Char('\n'), CRLFMarker);
}

// The HTML texts are kept escaped; one whose escaped form would read as a comment takes the
// arrays' form instead (the escape mark first), which no escaped text begins with.
QString EscapedTextLine(const QString& Text)
{
    const QString Escaped = EscapeText(Text);
    return Escaped.startsWith(QLatin1Char(';')) ? TextToDataLine(Text, EndOfSectionRead1) : Escaped;
}

QString TextOfEscapedLine(const QString& Line)
{
    return Line.startsWith(QChar(1)) ? DataLineToText(Line) : UnescapeText(Line);
}

bool IsBooleanWord(const QString& Value)
{
    return Value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
           || Value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

// "TRUE" or "FALSE" in any case, or a number (0 is FALSE); anything else raises EConvertError.
bool BooleanOfValue(const QString& Value)
{
    if (IsBooleanWord(Value))
        return Value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return DataLineToInteger(Value) != 0;
}

// The old view level: "2" (or "TRUE") showed the feature; nothing fails (rule C).
bool ViewLevelOfValue(const QString& Value)
{
    return Value == QLatin1String("2") || Value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

QChar CharOfValue(const QString& Value)
{
    const QString Text = DataLineToText(Value);
    return Text.isEmpty() ? QChar(QLatin1Char(' ')) : Text[0];
}

// ---------------------------------------------------------------------------------------------
// Writing

class TPreferenceWriter {
public:
    TPreferenceWriter(TPreferences& Prefs, PTextFile File) : P(Prefs), F(File) {}

    void Write(const TPreferenceRow& Row)
    {
        if (Row.HasComment())
            F->WriteLine(CommentLine(Row));
        if (Row.RowType == TPrefRowType::Placeholder) {
            if (Row.CopiedValue)
                WriteValue(Row.Kind, Row.CopiedValue(P));
            else
                WritePlaceholder(Row);
        } else if (Row.Notes & PrefSecret) {
            F->WriteLine(QString());  // the password is in the credential store
        } else {
            void* Field = Row.Value(P);
            // The record itself keeps the marked form of its e-mail texts.
            if (Row.Kind == TPrefKind::EmailText)
                MarkLineBreaks(At<QString>(Field));
            WriteValue(Row.Kind, Field);
        }
    }

private:
    void Line(const QString& Text) { F->WriteLine(Text); }
    void Number(int32_t Value) { Line(QString::number(Value)); }
    void Text(const QString& Value) { Line(TextToDataLine(Value, EndOfSectionRead1)); }

    void WriteValue(TPrefKind Kind, const void* Field)
    {
        const QString& eor = EndOfSectionRead1;
        switch (Kind) {
        case TPrefKind::Boolean:
            return Line(BooleanToText(At<bool>(Field)));
        case TPrefKind::Char:
            return Text(QString(At<QChar>(Field)));
        case TPrefKind::Word:
            return Number(At<uint16_t>(Field));
        case TPrefKind::Integer:
        case TPrefKind::Colour:
            return Number(At<int32_t>(Field));
        case TPrefKind::Real10_2:
        case TPrefKind::Real10_3:
        case TPrefKind::Real10_6:
            return Line(QString::number(WritableDecimal(At<double>(Field)), 'f', Decimals(Kind))
                            .rightJustified(RealWidth, QLatin1Char(' ')));
        case TPrefKind::Text:
        case TPrefKind::EmailText:
            return Text(At<QString>(Field));
        case TPrefKind::TextEscaped:
            return Line(EscapedTextLine(At<QString>(Field)));
        case TPrefKind::FileName:
            return Text(FileNamePart(At<QString>(Field)));
        case TPrefKind::ScrambledText:
            return Line(At<QString>(Field));  // a password hash, one line as it stands
        case TPrefKind::Font:
            return TPreferences::WritePreferenceFont(F, At<TFont>(Field));
        case TPrefKind::Speech:
            return At<TSpeechInfo>(Field).SaveToDisk(F, eor);
        case TPrefKind::SpeechList:
            return At<TResizeSpeechInfo>(Field).SaveToDisk(F, eor);
        case TPrefKind::ListBoolean:
            return At<TResizeBoolean>(Field).SaveToDisk(F, eor);
        case TPrefKind::ListChar:
            return At<TResizeChar>(Field).SaveToDisk(F, eor);
        case TPrefKind::ListDouble:
            return At<TResizeDouble>(Field).SaveToDisk(F, eor);
        case TPrefKind::ListInteger:
            return At<TResizeInteger>(Field).SaveToDisk(F, eor);
        case TPrefKind::ListIntegerX2:
            return At<TResizeIntegerX2>(Field).SaveToDisk(F, eor);
        case TPrefKind::ListIntegerX3:
            return At<TResizeIntegerX3>(Field).SaveToDisk(F, eor);
        case TPrefKind::ListString:
            return At<TResizeString>(Field).SaveToDisk(F, eor);
        case TPrefKind::UserMessages:
            return At<TResizeUserMessages>(Field).SaveToDisk(F, eor);
        case TPrefKind::UserReports1:
            return At<TResizeUserDefinedReports>(Field).SaveToDisk1(F, eor);
        case TPrefKind::UserReports2:
            return At<TResizeUserDefinedReports>(Field).SaveToDisk2(F, eor);
        case TPrefKind::ColourLines:
            // Rule F: as many colours, then names, as TransponderAColoursNum says.
            for (int i = 1; i <= P.TransponderAColoursNum; ++i)
                Number(At<TColourList>(Field).value(i));
            return;
        case TPrefKind::TextLines:
            for (int i = 1; i <= P.TransponderAColoursNum; ++i)
                Text(At<QStringList>(Field).value(i));
            return;
        case TPrefKind::EmptyList:
        case TPrefKind::SevenEmptyLines:
            return;  // placeholders only
        }
    }

    void WritePlaceholder(const TPreferenceRow& Row)
    {
        switch (Row.Kind) {
        case TPrefKind::Font:
            return TPreferences::WritePreferenceFont(F, TFont());
        case TPrefKind::Speech:
            return TSpeechInfo().SaveToDisk(F, EndOfSectionRead1);
        case TPrefKind::EmptyList:
            return Line(EndOfSectionRead1);
        case TPrefKind::SevenEmptyLines:
            for (int i = 0; i < ObsoleteSpeechLines; ++i)
                Line(QString());
            return;
        default:
            return Line(QString::fromLatin1(Row.PlaceholderValue));
        }
    }

    TPreferences& P;
    PTextFile F;
};

// ---------------------------------------------------------------------------------------------
// Reading

class TPreferenceReader {
public:
    TPreferenceReader(TPreferences& Prefs, uint16_t SetNo, const QString& FileVersion)
        : P(Prefs), F(Prefs.FReadFile), FSetNo(SetNo), FFileVersion(FileVersion)
    {
    }

    void Read(const TPreferenceRow& Row)
    {
        if (Row.RowType == TPrefRowType::Placeholder)
            ReadPlaceholder(Row);
        else
            ReadField(Row, Row.Value(P));
        ApplyRulesAfter(Row);
    }

private:
    QString Value()
    {
        QString Line;
        P.ReadPreferenceValue(false, false, Line);
        return Line;
    }
    int32_t Integer() { return DataLineToInteger(Value()); }

    void ReadField(const TPreferenceRow& Row, void* Field)
    {
        const QString& eor = EndOfSectionRead1;
        switch (Row.Kind) {
        case TPrefKind::Boolean:
            At<bool>(Field) = (Row.Notes & PrefRuleC) ? ViewLevelOfValue(Value()) : BooleanOfValue(Value());
            return;
        case TPrefKind::Char: {
            QChar Letter = CharOfValue(Value());
            if (Row.Notes & PrefRuleA) {
                if (Letter == QLatin1Char('T'))
                    Letter = QLatin1Char('A');
                if (Letter == QLatin1Char('F'))
                    Letter = QLatin1Char('N');
            }
            At<QChar>(Field) = Letter;
            return;
        }
        case TPrefKind::Word:
            At<uint16_t>(Field) = static_cast<uint16_t>(Integer());  // the low 16 bits
            return;
        case TPrefKind::Integer:
        case TPrefKind::Colour:
            if (Row.Notes & PrefRuleK)
                return ReadTolerantNumber(Row, At<int32_t>(Field));
            At<int32_t>(Field) = Integer();
            return;
        case TPrefKind::Real10_2:
        case TPrefKind::Real10_3:
        case TPrefKind::Real10_6:
            At<double>(Field) = ParseDecimal(Value());
            return;
        case TPrefKind::Text:
        case TPrefKind::FileName:
            if (Row.Notes & PrefSecret)
                return ReadSecret(Row, At<QString>(Field));
            At<QString>(Field) = DataLineToText(Value());
            return;
        case TPrefKind::TextEscaped:
            At<QString>(Field) = TextOfEscapedLine(Value());
            return;
        case TPrefKind::EmailText:
            return ReadEmailText(Row, At<QString>(Field));
        case TPrefKind::ScrambledText: {
            QByteArray Bytes;
            P.ReadPreferenceAnsiValue(Bytes);
            At<QString>(Field) = AnsiToText(Bytes);
            return;
        }
        case TPrefKind::Font:
            return P.ReadPreferenceFont(At<TFont>(Field));
        case TPrefKind::Speech:
            return At<TSpeechInfo>(Field).LoadFromDisk(F, eor);
        case TPrefKind::SpeechList:
            return ReadSpeechList(Row, At<TResizeSpeechInfo>(Field));
        case TPrefKind::ListBoolean:
            return At<TResizeBoolean>(Field).LoadFromDisk(F, eor);
        case TPrefKind::ListChar:
            return At<TResizeChar>(Field).LoadFromDisk(F, eor);
        case TPrefKind::ListDouble:
            return At<TResizeDouble>(Field).LoadFromDisk(F, eor);
        case TPrefKind::ListInteger:
            return At<TResizeInteger>(Field).LoadFromDisk(F, eor);
        case TPrefKind::ListIntegerX2:
            return At<TResizeIntegerX2>(Field).LoadFromDisk(F, eor);
        case TPrefKind::ListIntegerX3:
            return At<TResizeIntegerX3>(Field).LoadFromDisk(F, eor);
        case TPrefKind::ListString:
            return At<TResizeString>(Field).LoadFromDisk(F, eor);
        case TPrefKind::UserMessages:
            return At<TResizeUserMessages>(Field).LoadFromDisk(F, eor);
        case TPrefKind::UserReports1:
            return At<TResizeUserDefinedReports>(Field).LoadFromDisk1(F, eor);
        case TPrefKind::UserReports2:
            return At<TResizeUserDefinedReports>(Field).LoadFromDisk2(F, eor);
        case TPrefKind::ColourLines:
            // Rule F: with no colours nothing is read and both lists keep their contents.
            if (P.TransponderAColoursNum > 0) {
                P.TransponderColourCode.resize(P.TransponderAColoursNum + 1);
                P.TransponderColourName.resize(P.TransponderAColoursNum + 1);
                for (int i = 1; i <= P.TransponderAColoursNum; ++i)
                    P.TransponderColourCode[i] = Integer();
            }
            return;
        case TPrefKind::TextLines:
            for (int i = 1; i <= P.TransponderAColoursNum; ++i)
                P.TransponderColourName[i] = DataLineToText(Value());
            return;
        case TPrefKind::EmptyList:
        case TPrefKind::SevenEmptyLines:
            return;  // placeholders only
        }
    }

    // Rule K: a line that is not a whole number leaves the field as it was.
    void ReadTolerantNumber(const TPreferenceRow& Row, int32_t& Field)
    {
        const QString Line = Value();
        try {
            Field = DataLineToInteger(Line);
        } catch (const EConvertError&) {
            LogText(LoadName, QStringLiteral("%1 is not a number: %2").arg(QString::fromLatin1(Row.Name), Line));
        }
    }

    // A value an older file still holds moves into the credential store (the next save writes
    // the row empty); an empty row takes the stored value.
    void ReadSecret(const TPreferenceRow& Row, QString& Field)
    {
        const QString Name = QString::fromLatin1(Row.Name);
        const QString Line = DataLineToText(Value());
        if (Line.isEmpty()) {
            Field = ReadCredential(FSetNo, Name);
            return;
        }
        Field = Line;
        try {
            StoreCredentials(FSetNo, {{Name, Line}});
            LogText(LoadName, Name + QStringLiteral(" moved to the password store"));
        } catch (const EInOutError& Error) {
            LogText(LoadName, Error.Message());  // the next save tries again
        }
    }

    // Rule L: the e-mail text written by one build is dropped on the first run of a new build.
    void ReadEmailText(const TPreferenceRow& Row, QString& Field)
    {
        const QString Line = Value();
        if ((Row.Notes & PrefRuleL) && NewBuildFirstRun && CompareVersions(FFileVersion, QStringLiteral("="), DroppedEmailTextVersion))
            return;
        Field = DataLineToText(Line).replace(CRLFMarker, QStringLiteral("\r\n"), Qt::CaseInsensitive);
    }

    // Rule I: an old list had one item more, the second, which is dropped.
    void ReadSpeechList(const TPreferenceRow& Row, TResizeSpeechInfo& Field)
    {
        if (!(Row.Notes & PrefRuleI) || CompareVersions(FFileVersion, QStringLiteral(">"), OldSpeechListVersion))
            return Field.LoadFromDisk(F, EndOfSectionRead1);
        TResizeSpeechInfo Old(Field.FDefault);
        Old.LoadFromDisk(F, EndOfSectionRead1);
        int Item = 1;
        for (const int OldItem : OldSpeechListItems)
            Old.CopyTo(OldItem, Item++, &Field);
    }

    void ReadPlaceholder(const TPreferenceRow& Row)
    {
        switch (Row.Kind) {
        case TPrefKind::Font: {
            TFont Obsolete;
            return P.ReadPreferenceFont(Obsolete);
        }
        case TPrefKind::Speech: {
            TSpeechInfo Obsolete;
            return Obsolete.LoadFromDisk(F, EndOfSectionRead1);
        }
        case TPrefKind::EmptyList: {
            TResizeString Obsolete;
            return Obsolete.LoadFromDisk(F, EndOfSectionRead1);
        }
        case TPrefKind::SevenEmptyLines:
            for (int i = 0; i < ObsoleteSpeechLines; ++i)
                Value();
            return;
        default:
            break;
        }
        const QString Line = Value();
        // Rule B: the old status letter held two switches.
        if (Row.Notes & (PrefRuleBPaste | PrefRuleBUpdate)) {
            const QChar Letter = CharOfValue(Line);
            const bool First = Letter == QLatin1Char('B') || Letter == QLatin1Char('D');
            const bool Second = Letter == QLatin1Char('B') || Letter == QLatin1Char('S');
            if (Row.Notes & PrefRuleBPaste) {
                P.DatabasePasteDPSDisqualify = First;
                P.DatabasePasteOtherClass = Second;
            } else {
                P.DatabaseUpdateDPSDisqualify = First;
                P.DatabaseUpdateOtherClass = Second;
            }
        }
    }

    void ApplyRulesAfter(const TPreferenceRow& Row)
    {
        // Rule D: the boot menu's overrides.
        if (Row.Notes & PrefRuleD) {
            if (Row.Value(P) == &P.RaceInputMethod && P.DoNotLoadTransponders)
                P.RaceInputMethod = QLatin1Char('K');
            if (Row.Value(P) == &P.MasterSlaveOption && P.DoNotLoadMasterSlave)
                P.MasterSlaveOption = 1;
        }
        if (Row.Notes & PrefRuleE)
            CheckRaceStartDescriptions();
        // Rule G: a blank point-score method is "N".
        if (Row.Notes & PrefRuleG) {
            for (int i = 1; i <= P.DpsPSMth.GetLength(); ++i)
                if (P.DpsPSMth.GetValue(i) == QLatin1Char(' '))
                    P.DpsPSMth.SetValue(i, QLatin1Char('N'));
        }
        // Rule H: a point score whose file is gone is no longer selected.
        if (Row.Notes & PrefRuleH) {
            for (int i = 1; i <= P.SelectedDriverPScore.GetLength(); ++i) {
                if (P.SelectedDriverPScore.GetValue(i)
                    && !QFileInfo::exists(RollbackDataFile(QChar(ROLLBACK_POINT_SCORE), uint16_t(i))))
                    P.SelectedDriverPScore.SetValue(i, false);
            }
        }
        // Rule J: an old misspelling.
        if ((Row.Notes & PrefRuleJ) && P.DescriptionID2Codes[ConcessionalCode] == MisspeltConcessional)
            P.DescriptionID2Codes[ConcessionalCode] = Concessional;
    }

    // Rule E: descriptions whose third is the second's text were set up wrongly.
    void CheckRaceStartDescriptions()
    {
        if (P.RaceStartDescriptions[3].Description != SuspectRaceStartDescription)
            return;
        const TPreferences Defaults;
        for (int i = 1; i <= CheckedRaceStartDescriptions; ++i)
            P.RaceStartDescriptions[i].Description = Defaults.RaceStartDescriptions[i].Description;
        PopupError(QStringLiteral("Possible invalid setup of Race Start Descriptions - those values have been "
                                  "initialised (to American). Values can be changed on Preferences-International."));
    }

    TPreferences& P;
    PTextFile F;
    uint16_t FSetNo;
    QString FFileVersion;
};

QString ErrorText(const std::exception& Error)
{
    if (const auto* Own = dynamic_cast<const ETarvexError*>(&Error))
        return Own->Message();
    return QString::fromLocal8Bit(Error.what());
}

} // namespace

QString PreferenceFileName(uint16_t PrefNo)
{
    return JoinPath(PreferenceFilesFolder, PreferencesMain + NumberToFileCode(PrefNo) + PreferencesExt);
}

bool PreferenceSetSaveRefused(uint16_t PrefNo)
{
    const QString FileName = PreferenceFileName(PrefNo);
    const auto Failed = FailedLoads().constFind(FileName);
    // A damaged file restored from a rollback copy, replaced or deleted has nothing left to keep.
    return Failed != FailedLoads().cend() && QFileInfo::exists(FileName) && FileFingerprint(FileName) == *Failed;
}

bool PreferenceFileIsReadOnly(uint16_t PrefNo)
{
    const QFileInfo File(PreferenceFileName(PrefNo));
    // The file's own write permission: the program may run with rights that ignore it.
    return File.exists() && !(File.permissions() & QFileDevice::WriteOwner);
}

bool DeletePreferenceSetFile(uint16_t PrefNo)
{
    if (!QFile::remove(PreferenceFileName(PrefNo)))
        return false;
    QList<QPair<QString, QString>> Forgotten;
    for (const TPreferenceRow& Row : PreferenceRows())
        if (Row.Notes & PrefSecret)
            Forgotten.append({QString::fromLatin1(Row.Name), QString()});
    try {
        StoreCredentials(PrefNo, Forgotten);
    } catch (const EInOutError& Error) {
        LogText(QStringLiteral("DeletePreferenceSetFile"), Error.Message());
    }
    return true;
}

QList<QPair<QString, QString>> StoredSetSecrets(uint16_t PrefNo)
{
    QList<QPair<QString, QString>> Secrets;
    for (const TPreferenceRow& Row : PreferenceRows())
        if (Row.Notes & PrefSecret)
            Secrets.append({QString::fromLatin1(Row.Name), ReadCredential(PrefNo, QString::fromLatin1(Row.Name))});
    return Secrets;
}

void TakeSetSecrets(TPreferences& Prefs, const QList<QPair<QString, QString>>& Secrets)
{
    for (const TPreferenceRow& Row : PreferenceRows()) {
        if (!(Row.Notes & PrefSecret))
            continue;
        const QString Name = QString::fromLatin1(Row.Name);
        for (const auto& [Field, Value] : Secrets)
            if (Field == Name)
                At<QString>(Row.Value(Prefs)) = Value;
    }
}

void TPreferences::ReadPreferenceValue(bool BlankIfEmpty, bool FalseIfNotBoolean, QString& Value)
{
    if (FReadFile == nullptr)
        throw EInOutError(QStringLiteral("I/O error: no preference file is open"));
    do
        Value = FReadFile->ReadLine();
    while (Value.startsWith(QLatin1Char(';')) && !FReadFile->Eof());
    if (BlankIfEmpty && Value.isEmpty())
        Value = QStringLiteral(" ");
    if (FalseIfNotBoolean && !IsBooleanWord(Value))
        Value = QStringLiteral("FALSE");
}

void TPreferences::ReadPreferenceAnsiValue(QByteArray& Value)
{
    QString Line;
    ReadPreferenceValue(false, false, Line);
    Value = TextToAnsi(Line);
}

void TPreferences::ReadPreferenceFont(TFont& Font)
{
    // Taken whole or not at all: a bad line leaves the font as it was.
    QString Lines[FontLines];
    for (QString& Line : Lines)
        ReadPreferenceValue(false, false, Line);
    const int32_t Size = DataLineToInteger(Lines[1]);
    const TColor Color = DataLineToInteger(Lines[2]);
    const TFontStyles Style = Lines[3].isEmpty() ? fsNone : DataLineToInteger(Lines[3]);
    Font.Name = DataLineToText(Lines[0]);
    Font.Size = Size;
    Font.Color = Color;
    Font.Style = Style;
}

void TPreferences::WritePreferenceFont(PTextFile F, const TFont& Font)
{
    F->WriteLine(TextToDataLine(Font.Name, EndOfSectionRead1));
    F->WriteLine(QString::number(Font.Size));
    F->WriteLine(QString::number(Font.Color));
    F->WriteLine(QString::number(Font.Style));
}

void TPreferences::LoadFromDisk(uint16_t PrefNo, bool pvOnlyDescription)
{
    LogEnter(LoadName + QStringLiteral(", ") + QString::number(PrefNo));
    const QString FileName = PreferenceFileName(PrefNo);
    if (!QFileInfo::exists(FileName))
        return;
    LogText(LoadName, QStringLiteral("loading..."));

    // A restore offered after a failed load may read the set back into this record itself.
    const uint64_t Load = ++FLoadCount;
    TTextFile File;
    FReadFile = &File;
    QString FileVersion;
    bool Failed = false;
    try {
        File.OpenRead(FileName, TFileKind::PreferenceSet);
        FileVersion = File.ReadLine();
        // Read by a guess, a damaged first line would take the set for an old one and have its
        // values "adjusted" for that version.
        const TFileVersionVerdict Verdict = JudgeFileVersion(FileVersion);
        if (Verdict == TFileVersionVerdict::Damaged)
            throw EConvertError(QStringLiteral("not a version: ") + FileVersion);
        if (Verdict == TFileVersionVerdict::Newer && !pvOnlyDescription)
            TellNewerFileVersion(FileName, FileVersion);
        TPreferenceReader Reader(*this, PrefNo, FileVersion);
        for (const TPreferenceRow& Row : PreferenceRows()) {
            if (!Row.InBaseBlock()
                && (File.Eof() || !CompareVersions(FileVersion, QStringLiteral(">="), QString::fromLatin1(Row.Version))))
                continue;
            Reader.Read(Row);
            if (pvOnlyDescription && (Row.Notes & PrefDescriptionEnd))
                break;
        }
    } catch (const std::exception& Error) {
        Failed = true;
        LogText(LoadName, QStringLiteral("load error: ") + ErrorText(Error));
    }
    try {
        File.Close();
    } catch (const std::exception&) {
        // closing a file that was only read cannot lose anything
    }
    FReadFile = nullptr;

    // A description read for a list is no load of the set: it offers nothing and marks nothing.
    if (pvOnlyDescription)
        return;
    if (Failed) {
        // The mark is set before the offer, whose restore reloads the set and clears it again.
        FailedLoads().insert(FileName, FileFingerprint(FileName));
        if (OfferBackupAfterLoadError(QChar(LOAD_ERROR_PREFERENCES), PrefNo) && FLoadCount == Load)
            LoadFromDisk(PrefNo, false);
    } else {
        FailedLoads().remove(FileName);
        // The version adjustments belong to a file that was read; a failed one's first line may
        // be anything.
        if (const TAutomaticSetupRoutine AutomaticSetup = AutomaticSetupRoutine.Get())
            AutomaticSetup(FileVersion);
    }
    for (int i = 1; i <= DPSID2Disq.GetLength(); ++i)
        DPSID2Disq.SetValue(i, ValidateID2Value(DPSID2Disq.GetValue(i), QStringLiteral("Driver Point Score Disqualify ID2 value"), *this));
    AutoCalcMember = ValidateID2Value(AutoCalcMember, QStringLiteral("Auto Entry Fee Calculation Membership"), *this);
    AutoCalcVisitor = ValidateID2Value(AutoCalcVisitor, QStringLiteral("Auto Entry Fee Calculation Visitor"), *this);
    ShowCurrentPreferences(CurrentPreferenceNumber, LivePreferences != nullptr ? LivePreferences->Description : Description);
    LogExit(LoadName + QStringLiteral(", ") + Description);
}

bool TPreferences::SaveToDisk(uint16_t pvPrefNo, const std::function<void()>& BeforeReplace)
{
    LogEnter(SaveName + QStringLiteral(", ") + QString::number(pvPrefNo));
    LogText(SaveName, Description);
    const QString FileName = PreferenceFileName(pvPrefNo);
    if (PreferenceSetSaveRefused(pvPrefNo)) {
        LogText(SaveName, QStringLiteral("refused: the last load of the set failed"));
        PopupError(QStringLiteral("The Preference file ") + FileName
                   + QStringLiteral(" could not be loaded completely, so these settings were not saved over it.\r\n")
                   + QStringLiteral("Load the Preference file again, restore a backup copy or save these settings as ")
                   + QStringLiteral("another set."));
        return false;
    }
    if (PreferenceFileIsReadOnly(pvPrefNo))
        throw EInOutError(QStringLiteral("I/O error: cannot write \"%1\" (the file is read only)").arg(FileName));

    PrepareExitPracticePasswordForSave();
    // The passwords are kept first: a file written with empty rows must not be all that is left.
    QList<QPair<QString, QString>> Secrets;
    for (const TPreferenceRow& Row : PreferenceRows())
        if (Row.Notes & PrefSecret)
            Secrets.append({QString::fromLatin1(Row.Name), At<QString>(Row.Value(*this))});
    StoreCredentials(pvPrefNo, Secrets);

    // Written beside the file and put in its place whole, so a failed save leaves the old file.
    SafeWriteTextFile(FileName, [&](TTextFile& File) {
        File.WriteLine(ExeVersion + QLatin1Char('.') + ExeRelease);
        TPreferenceWriter Writer(*this, &File);
        for (const TPreferenceRow& Row : PreferenceRows())
            Writer.Write(Row);
    }, BeforeReplace);
    return true;
}
