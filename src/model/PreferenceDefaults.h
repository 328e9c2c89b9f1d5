#pragma once
// The defaults of the settings record that are more than a constant: speech items, the lists
// with their default element and starting contents, fonts and the computed texts. The Default
// column of PreferenceFields.def is written with these helpers.

#include "model/PreferenceTable.h"

#include <QChar>
#include <QString>

// A field that keeps the value it was created with (a new, empty object).
struct TPrefCreated {};
inline constexpr TPrefCreated PrefCreated{};

// A speech item's default; pitch and speed are 0, SavedString empty.
struct TSpeechDefault {
    const char* SpeechText;
    const char* FileName;
    bool UseSpeech;
    int32_t Volume;
    QChar BusyAction;
};
constexpr TSpeechDefault SpeechDefault(const char* SpeechText, const char* FileName, bool UseSpeech,
                                       int32_t Volume, char16_t BusyAction)
{
    return {SpeechText, FileName, UseSpeech, Volume, QChar(BusyAction)};
}

// A list's default element, and the routine that fills in its starting contents (none: empty).
template <class TElement, class TList>
struct TListDefault {
    TElement Element;
    void (*Fill)(TList&);
};
template <class TElement>
struct TListElementDefault {
    TElement Element;
};
template <class TElement>
TListElementDefault<TElement> ListDefault(TElement Element)
{
    return {Element};
}
template <class TElement, class TList>
TListDefault<TElement, TList> ListDefault(TElement Element, void (*Fill)(TList&))
{
    return {Element, Fill};
}
// The default element a list is made with.
template <class TElement>
TElement PrefListElement(const TListElementDefault<TElement>& Default)
{
    return Default.Element;
}
template <class TElement, class TList>
TElement PrefListElement(const TListDefault<TElement, TList>& Default)
{
    return Default.Element;
}

inline TFont FontDefault(const char* Name, int32_t Size, TColor Color, TFontStyles Style)
{
    return TFont{QString::fromLatin1(Name), Size, Color, Style};
}

// Setting a field to its default.
template <class TField, class TValue>
void PrefApplyDefault(TField& Field, const TValue& Default)
{
    Field = Default;
}
template <class TField>
void PrefApplyDefault(TField&, const TPrefCreated&)
{
}
template <class TList, class TElement>
void PrefApplyDefault(TList&, const TListElementDefault<TElement>&)
{
}
template <class TElement, class TList>
void PrefApplyDefault(TList& List, const TListDefault<TElement, TList>& Default)
{
    Default.Fill(List);
}
void PrefApplyDefault(TSpeechInfo& Item, const TSpeechDefault& Default);

// "New preferences: " and the date and time now.
QString NewPreferencesDescription();
// The graphic files folder and "PrintoutLogo.bmp".
QString DefaultPrinterLogoFile();

// Starting contents of the lists.
void FillCarFlag(TResizeString& List);
void FillCarKey(TResizeChar& List);
void FillCountdownLeftMins(TResizeIntegerX2& List);
void FillCountdownLeftSecs(TResizeIntegerX2& List);
void FillDPSPointsByFinal(TResizeIntegerX3& List);
void FillDPSPointsForFinals(TResizeIntegerX2& List);
void FillDPSWinstonPts(TResizeIntegerX2& List);
void FillExcludedConversionNames(TResizeString& List);
void FillFreqConv1(TResizeDouble& List);
void FillFreqConv2(TResizeString& List);
void FillFreqTurnDialBandData(TResizeIntegerX2& List);
void FillFreqTurnDialBands(TResizeString& List);
void FillMembershipReportFields(TResizeBoolean& List);
void FillPointsHeats(TResizeInteger& List);
void FillPointsLegs(TResizeInteger& List);
void FillPointsRounds(TResizeInteger& List);

// Starting contents of the speech lists.
void FillWavAFinalPositions(TResizeSpeechInfo& List);
void FillWavBeingLapped(TResizeSpeechInfo& List);
void FillWavCarPositions(TResizeSpeechInfo& List);
void FillWavChristmasTreeFinals(TResizeSpeechInfo& List);
void FillWavCountdown1(TResizeSpeechInfo& List);
void FillWavCountdown2(TResizeSpeechInfo& List);
void FillWavFlagID(TResizeSpeechInfo& List);
void FillWavGridsNo(TResizeSpeechInfo& List);
void FillWavRaceReady1(TResizeSpeechInfo& List);
void FillWavRaceReady2(TResizeSpeechInfo& List);
void FillWavRaceStart1(TResizeSpeechInfo& List);
void FillWavRaceStart2(TResizeSpeechInfo& List);
