#include "model/Preferences.h"

#include "decoder/TransponderPort.h"
#include "kit/tvCodePage.h"
#include "kit/tvLog.h"
#include "kit/tvPasswordHash.h"
#include "kit/tvScrambler.h"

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
