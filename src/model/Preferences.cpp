#include "model/Preferences.h"

#include "kit/tvCodePage.h"
#include "kit/tvCommon.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvPasswordHash.h"
#include "kit/tvScrambler.h"

#include <algorithm>
#include <cmath>

TPreferences* LivePreferences = nullptr;

namespace {

// Copying one field of the record into the same field of another, into the objects the
// destination already owns.
void PrefCopyValue(const TSpeechInfo& Source, TSpeechInfo& Destn)
{
    TSpeechInfo* Target = &Destn;
    Source.CopyTo(Target);
}

void PrefCopyValue(const TFont& Source, TFont& Destn)
{
    CopyFontProperties(Source, Destn);
}

template <class TField>
void PrefCopyValue(const TField& Source, TField& Destn)
{
    if constexpr (requires { Source.CopyTo(&Destn); }) {
        // The copy of a two- or three-dimensional list leaves alone the destination's rows that
        // the source lacks; the record's copy must not keep them.
        Destn.Clear();
        Source.CopyTo(&Destn);
    } else {
        Destn = Source;
    }
}

template <class TElement, size_t Size>
void PrefCopyValue(const std::array<TElement, Size>& Source, std::array<TElement, Size>& Destn)
{
    for (size_t i = 0; i < Size; ++i)
        PrefCopyValue(Source[i], Destn[i]);
}

// The keys of the race start descriptions, records 1 to 7, and the description of record 7,
// which no row of the file carries.
constexpr char16_t RaceStartKeys[] = u"GIQRSUD";
const QString LastRaceStartDescription = QStringLiteral("(default)");

} // namespace

TPreferences::TPreferences()
{
    LogEnter(QStringLiteral("TPreferences.Create"));
    SetDefaults();
}

TPreferences::~TPreferences() = default;

void TPreferences::SetDefaults()
{
#define PREF_FIELD(Kind, Name, Default, Key, Version, Notes) PrefApplyDefault(Name, Default);
#define PREF_ELEMENT(Kind, Access, Default, Key, Version, Notes) PrefApplyDefault(Access, Default);
#define PREF_UNSTORED(Kind, Name, Default) PrefApplyDefault(Name, Default);
#include "model/PreferenceFields.def"

    for (int i = 1; i <= 7; ++i)
        RaceStartDescriptions[i].Key = QChar(RaceStartKeys[i - 1]);
    RaceStartDescriptions[7].Description = LastRaceStartDescription;
}

void TPreferences::CopyTo(TPreferences& Destn) const
{
    LogEnter(QStringLiteral("TPreferences.CopyTo, ") + Description);
    if (&Destn == this)
        return;
#define PREF_FIELD(Kind, Name, Default, Key, Version, Notes) PrefCopyValue(Name, Destn.Name);
#define PREF_MEMBER(Type, Name) PrefCopyValue(Name, Destn.Name);
#define PREF_UNSTORED(Kind, Name, Default) PrefCopyValue(Name, Destn.Name);
#include "model/PreferenceFields.def"
}

void TPreferences::EnforceViewSettings()
{
    TPreferences* Live = LivePreferences;
    if (Live == nullptr)
        return;
    if (!Live->OptionsMultipleMonitors) {
        Live->MultipleMonitorsNormalRace = false;
        Live->MultipleMonitorsCutDownMain = false;
    }
    if (!Live->OptionsDatabase)
        Live->SelectedDataBase = 0;
    if (!Live->OptionsFastest)
        Live->SelectedTrackRecordsPBs = 0;
    if (!Live->OptionsTransponders)
        Live->RaceInputMethod = u'K';
    if (!Live->OptionsMasterSlave)
        Live->MasterSlaveOption = 1;
    if (!Live->OptionsHTMLviaLAN)
        Live->HTMLviaLANUse = false;
}

// ExitPracticePassword holds either a password hash or, when read from an older file, the
// scrambled password as the file held it. The hash's marker begins with "!", which a scrambled
// password never does: a scrambled first byte is the character's byte plus ScrambleOffset(1) = 3,
// and only character code 30, a control character no typed password holds, becomes "!".
void TPreferences::SetExitPracticePassword(const QString& Password)
{
    ExitPracticePassword = Password.isEmpty() ? QString() : MakePasswordHash(Password);
}

bool TPreferences::CheckExitPracticePassword(const QString& Password) const
{
    if (IsPasswordHash(ExitPracticePassword))
        return VerifyPasswordHash(ExitPracticePassword, Password);
    return UnscrambleText(TextToAnsi(ExitPracticePassword)) == Password;
}

void TPreferences::PrepareExitPracticePasswordForSave()
{
    if (!ExitPracticePassword.isEmpty() && !IsPasswordHash(ExitPracticePassword))
        SetExitPracticePassword(UnscrambleText(TextToAnsi(ExitPracticePassword)));
}

// ---------------------------------------------------------------------------------------------
// Look-ups in the settings' tables.

namespace {

constexpr uint16_t FirstPortAddress = 1020;
constexpr uint16_t SecondPortAddress = 764;
constexpr uint16_t ParallelPortAddress = 888;

} // namespace

uint16_t DefaultTransponderPortAddress(QChar InputMethod)
{
    switch (InputMethod.unicode()) {
    case u'A':
    case u'S': {
        // Before the live settings exist their default port, 1, holds.
        const uint16_t Port = LivePreferences ? LivePreferences->TransponderPort : 1;
        return Port == 1 ? FirstPortAddress : SecondPortAddress;
    }
    case u'D':
        return ParallelPortAddress;
    default:
        return 0;
    }
}

namespace {

// Conversion positions are counted in 8 bits.
constexpr int MaximumConversionEntries = 255;
// Two frequencies this close are the same entry of the table.
constexpr double SameFrequency = 0.001;

double TextToFrequency(const QString& Text)
{
    try {
        return ParseDecimal(Text.trimmed());
    } catch (const EConvertError&) {
        return -1.0;
    }
}

}  // namespace

// Always with ".": the text goes into data files, and a frequency is matched by its text
// wherever it is read.
QString FrequencyNumberText(double Value)
{
    const double Rounded = QString::number(Value, 'g', 6).toDouble();
    return QString::number(Rounded, 'f', 3);
}

QString ConvertFrequencyText(const QString& Text, int Column)
{
    if (Text.isEmpty() || !LivePreferences)
        return Text;
    const TResizeDouble& Numbers = LivePreferences->FreqConv1;
    const TResizeString& Channels = LivePreferences->FreqConv2;
    const TResizeString& Colours = LivePreferences->FreqConv3;

    const double Value = TextToFrequency(Text);
    const QString Key = Text.toUpper();
    const int Last = std::min(MaximumConversionEntries,
                              std::max({Numbers.GetLength(), Channels.GetRealLength(), Colours.GetRealLength()}));
    for (int i = 1; i <= Last; ++i) {
        const bool Matches =
            (i <= Numbers.GetLength() && std::fabs(Value - Numbers.GetValue(i)) < SameFrequency) ||
            (!Channels.GetValue(i).isEmpty() && Channels.GetValue(i).toUpper() == Key) ||
            (!Colours.GetValue(i).isEmpty() && Colours.GetValue(i).toUpper() == Key);
        if (!Matches)
            continue;
        switch (Column) {
        case 1:
            return Channels.GetValue(i).trimmed().isEmpty() ? Text : Channels.GetValue(i);
        case 2:
            return Colours.GetValue(i).trimmed().isEmpty() ? Text : Colours.GetValue(i);
        case 3:
            return (i > Numbers.GetLength() || Numbers.GetValue(i) == 0.0) ? Text
                                                                            : FrequencyNumberText(Numbers.GetValue(i));
        default:
            return Text;
        }
    }
    return Text;
}

void KeepMachineLocalPreferences(TPreferences& Received, const TPreferences& Own)
{
    Received.MasterSlaveDecoder = Own.MasterSlaveDecoder;
    Received.AfterRaceExternalProgramName = Own.AfterRaceExternalProgramName;
    Received.AfterRaceExternalProgramParam = Own.AfterRaceExternalProgramParam;
    Received.HTMLviaLANDirectory = Own.HTMLviaLANDirectory;
    // A server, its account and its password go together: the passwords stay this PC's own, so
    // the server and account must too, or the next upload or mail would hand this PC's password
    // to a server the other PC named.
    Received.HTMLCreateWebFilesAddress = Own.HTMLCreateWebFilesAddress;
    Received.HTMLCreateWebFilesUsername = Own.HTMLCreateWebFilesUsername;
    Received.HTMLCreateWebFilesFolder = Own.HTMLCreateWebFilesFolder;
    Received.OnlineEntriesUsername = Own.OnlineEntriesUsername;
    Received.OnlineEntriesSMTPAddress = Own.OnlineEntriesSMTPAddress;
    Received.OnlineEntriesSMTPAuthenticate = Own.OnlineEntriesSMTPAuthenticate;
    Received.OnlineEntriesSMTPReplyTo = Own.OnlineEntriesSMTPReplyTo;
    Received.HTMLviaEmailSMTPAddress = Own.HTMLviaEmailSMTPAddress;
    Received.HTMLviaEmailSMTPAuthenticate = Own.HTMLviaEmailSMTPAuthenticate;
    Received.HTMLviaEmailSMTPReplyTo = Own.HTMLviaEmailSMTPReplyTo;
}
