/*
 * Fills preference lists with their built-in values: speeches and sounds, countdown times, points,
 * frequencies, flags and car keys. The public Fill routines write through the list's SetValue or,
 * for speech, through SetSpeechEntry, and count entries from 1. They write only the entries they
 * name and do not clear the others. Several lists belong together by index, such as the countdown
 * speeches with their minutes and seconds, or frequencies with their channel names, so a change of
 * order in one has to be repeated in its partner.
 */
#include "model/PreferenceDefaults.h"

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvUtilities.h"
#include "model/InstallationFolders.h"

#include <array>

// Overwrites file, volume, busy action, speech, pitch and speed, and clears SavedString, so no
// earlier text of Item stays behind in these fields.
void PrefApplyDefault(TSpeechInfo& Item, const TSpeechDefault& Default)
{
    Item.FileName = QString::fromLatin1(Default.FileName);
    Item.Volume = Default.Volume;
    Item.BusyAction = Default.BusyAction;
    Item.Pitch = 0;
    Item.SpeechText = QString::fromLatin1(Default.SpeechText);
    Item.UseSpeech = Default.UseSpeech;
    Item.SavedString.clear();
    Item.Speed = 0;
}

namespace {

// Every filled entry of a default speech list: system volume, queued when busy, pitch and speed 0.
void SetSpeechEntry(TResizeSpeechInfo& List, int Index, const QString& Text, const QString& FileName,
                    bool UseSpeech)
{
    TSpeechInfo Item;
    PrefApplyDefault(Item, SpeechDefault("", "", UseSpeech, -1, u'Q'));
    // Text and file name must be set after PrefApplyDefault, which has just filled both with empty
    // strings.
    Item.SpeechText = Text;
    Item.FileName = FileName;
    Item.CopyToResize(static_cast<uint16_t>(Index), &List);
}

// Writes the texts to entries 1, 2, 3 and so on in the order given, each spoken and without a
// sound file; the position in the list is thus the entry's index.
void SetSpokenEntries(TResizeSpeechInfo& List, std::initializer_list<const char*> Texts)
{
    int Index = 1;
    for (const char* Text : Texts)
        SetSpeechEntry(List, Index++, QString::fromLatin1(Text), QString(), true);
}

const QString CountdownLastTenSound = QStringLiteral("Countdown last 10");
const QString RaceStartSound = QStringLiteral("Run Race Start");

// Entries 1 to 13 are spoken, from ten minutes down to ten seconds; 14 to 22 play one sound for
// each of the last nine seconds. The indexes match the columns of FillCountdownLeftMins and
// FillCountdownLeftSecs: 11 is thirty seconds, 14 is nine and 22 is one.
void FillCountdown(TResizeSpeechInfo& List, const char* TenSecondsText)
{
    SetSpokenEntries(List, {"Ten minutes to the next race", "Nine minutes to the next race",
                            "Eight minutes to the next race", "Seven minutes to the next race",
                            "Six minutes to the next race", "Five minutes to the next race",
                            "Four minutes to the next race", "Three minutes to the next race",
                            "Two minutes to the next race", "One minutes to the next race",
                            "Thirty seconds to the next race", "Twenty seconds to the next race",
                            TenSecondsText});
    for (int Index = 14; Index <= 22; ++Index)
        SetSpeechEntry(List, Index, QString(), CountdownLastTenSound, false);
}

void FillRaceReady(TResizeSpeechInfo& List)
{
    // The eighth text is empty but still writes entry 8, as a spoken entry with nothing to say.
    SetSpokenEntries(List, {"Drivers, watch your cars", "Drivers, go when you are called",
                            "Drivers, qualifying session has commenced", "Drivers, ready for a roll start",
                            "Drivers, go when you are called", "Drivers, start when ready after siren",
                            "Drivers, watch your cars", ""});
}

void FillRaceStart(TResizeSpeechInfo& List)
{
    for (int Index = 1; Index <= 8; ++Index) {
        // Entries 1, 5, 6 and 7 get the start sound; 2, 3, 4 and 8 are written with neither text
        // nor sound.
        const bool WithSound = Index == 1 || (Index >= 5 && Index <= 7);
        SetSpeechEntry(List, Index, QString(), WithSound ? RaceStartSound : QString(), false);
    }
}

// Both countdown rows count the same minutes and seconds.
void FillCountdownRows(TResizeIntegerX2& List, const std::array<int32_t, 22>& Values)
{
    for (int Row = 1; Row <= 2; ++Row)
        for (int Column = 1; Column <= 22; ++Column)
            List.SetValue(Row, Column, Values[Column - 1]);
}

// One run of the frequency conversion table, in thousandths of a MHz so that no sum drifts.
struct TFrequencyRun {
    // Both ends belong to the run, and entry First has the start frequency itself. Entry 40 is the
    // twelfth of its run: 26970 + 25 * 11 = 27245, or 27.245 MHz.
    int First, Last;
    int StartKilohertz, StepKilohertz;
};
constexpr std::array<TFrequencyRun, 5> FrequencyRuns{{{1, 14, 29725, 20},
                                                       {15, 28, 30180, 20},
                                                       {29, 40, 26970, 25},
                                                       {41, 74, 40665, 10},
                                                       {75, 104, 75410, 20}}};

// Turns an entry number into its channel name. The limits 28, 40 and 74 repeat the run ends in
// FrequencyRuns, so the two have to be changed together or names and frequencies drift apart.
QString FrequencyChannel(int Entry)
{
    if (Entry <= 28) {
        // The first two runs use the same names: entries 1 and 15 both give "10", entries 14 and
        // 28 both give "36".
        const int k = Entry <= 14 ? Entry : Entry - 14;
        return QString::number(10 + 2 * (k - 1));
    }
    if (Entry <= 40) {
        const int Halves = Entry - 28;  // 1 is ".5", 2 is "1", 3 is "1.5" ...
        // The general form below would give "0.5" for this entry.
        if (Halves == 1)
            return QStringLiteral(".5");
        // Entry 31 has 3 halves and gives "1.5"; entry 40 has 12 and gives "6".
        return Halves % 2 == 0 ? QString::number(Halves / 2) : QStringLiteral("%1.5").arg(Halves / 2);
    }
    if (Entry <= 74) {
        const int Letter = Entry - 41;  // "40A" ... "40Z", then "40AA" ... "40AH"
        if (Letter < 26)
            return QStringLiteral("40") + QChar(u'A' + Letter);
        // Entry 66 is the last single letter, "40Z"; entry 67 has Letter 26 and starts again at
        // 'A', giving "40AA".
        return QStringLiteral("40A") + QChar(u'A' + Letter - 26);
    }
    // Entry 75 gives "61" and entry 104 gives "90".
    return QString::number(61 + Entry - 75);
}

} // namespace

void FillCarFlag(TResizeString& List)
{
    int Index = 1;
    for (const char* Flag : {"Red", "Blu", "Blk", "Grn", "Wht", "Yel", "Brn", "Org", "Pnk", "Ncl"})
        List.SetValue(Index++, QString::fromLatin1(Flag));
    // Index carries on from the named flags, so the first numbered one is "Flag 11".
    for (; Index <= 100; ++Index)
        List.SetValue(Index, QStringLiteral("Flag %1").arg(Index));
}

void FillCarKey(TResizeChar& List)
{
    // The keyboard rows from the top; element 32 repeats the 'H' of element 26.
    const QString Keys = QStringLiteral("1234567890QWERTYUIOPASDFGHJKLZXHCVBNM");
    // The string counts from 0 and the list from 1; 37 entries are written.
    for (int Index = 1; Index <= Keys.size(); ++Index)
        List.SetValue(Index, Keys[Index - 1]);
}

void FillCountdownLeftMins(TResizeIntegerX2& List)
{
    // Read each column together with the same column of FillCountdownLeftSecs: column 1 is 10
    // minutes 0 seconds, column 11 is 0 minutes 30 seconds.
    FillCountdownRows(List, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

void FillCountdownLeftSecs(TResizeIntegerX2& List)
{
    FillCountdownRows(List, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 20, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
}

void FillDPSPointsByFinal(TResizeIntegerX3& List)
{
    // The second final carries on where the first stops: places 1 to 10 earn 100 to 91 in the
    // first and 90 to 81 in the second.
    for (int k = 1; k <= 10; ++k) {
        List.SetValue(1, 1, k, 101 - k);
        List.SetValue(1, 2, k, 91 - k);
    }
}

void FillDPSPointsForFinals(TResizeIntegerX2& List)
{
    // Place 1 earns 100 points and place 100 earns 1.
    for (int i = 1; i <= 100; ++i)
        List.SetValue(1, i, 101 - i);
}

void FillDPSWinstonPts(TResizeIntegerX2& List)
{
    // The step shrinks from 5 to 4 to 3 points, and each formula starts from the last value of the
    // one before: place 1 earns 175, place 6 earns 150, place 7 earns 146, place 11 earns 130,
    // place 12 earns 127 and place 54 earns 1.
    for (int i = 1; i <= 54; ++i) {
        int Points;
        if (i <= 6)
            Points = 180 - 5 * i;
        else if (i <= 11)
            Points = 150 - 4 * (i - 6);
        else
            Points = 130 - 3 * (i - 11);
        List.SetValue(1, i, Points);
    }
}

void FillExcludedConversionNames(TResizeString& List)
{
    List.SetValue(1, QStringLiteral("Macquarie"));
    List.SetValue(2, QStringLiteral("Mackay"));
}

void FillFreqConv1(TResizeDouble& List)
{
    for (const TFrequencyRun& Run : FrequencyRuns)
        for (int Entry = Run.First; Entry <= Run.Last; ++Entry)
            List.SetValue(Entry, (Run.StartKilohertz + Run.StepKilohertz * (Entry - Run.First)) / 1000.0);
}

void FillFreqConv2(TResizeString& List)
{
    // The end comes from the frequency table, 104 here, so each frequency written by FillFreqConv1
    // gets a name under the same index.
    for (int Entry = 1; Entry <= FrequencyRuns.back().Last; ++Entry)
        List.SetValue(Entry, FrequencyChannel(Entry));
}

// The row is the band number of FillFreqTurnDialBands and the column a frequency entry. Columns 29
// to 40 are the 27 MHz run and 75 to 104 the 75 MHz run of FrequencyRuns; other cells are not
// written.
void FillFreqTurnDialBandData(TResizeIntegerX2& List)
{
    for (int i = 29; i <= 40; ++i)
        List.SetValue(1, i, 1);
    for (int i = 75; i <= 104; ++i)
        List.SetValue(2, i, 2);
}

void FillFreqTurnDialBands(TResizeString& List)
{
    List.SetValue(1, QStringLiteral("27Mhz band"));
    List.SetValue(2, QStringLiteral("75Mhz band"));
}

void FillMembershipReportFields(TResizeBoolean& List)
{
    // Only these six fields are switched on; the others keep the value they had.
    for (int Index : {1, 2, 8, 9, 10, 11})
        List.SetValue(Index, true);
}

void FillPointsHeats(TResizeInteger& List)
{
    for (int i = 1; i <= 40; ++i)
        List.SetValue(i, i);
}

void FillPointsLegs(TResizeInteger& List)
{
    for (int i = 1; i <= 10; ++i)
        List.SetValue(i, i);
}

void FillPointsRounds(TResizeInteger& List)
{
    // Rounds share the values of legs, so a change in FillPointsLegs changes both lists.
    FillPointsLegs(List);
}

void FillWavAFinalPositions(TResizeSpeechInfo& List)
{
    SetSpokenEntries(List, {"First Qualifier", "Second Qualifier", "Third Qualifier", "Fourth Qualifier",
                            "Fifth Qualifier", "Sixth Qualifier", "Seventh Qualifier", "Eighth Qualifier",
                            "Ninth Qualifier", "Tenth Qualifier"});
}

void FillWavBeingLapped(TResizeSpeechInfo& List)
{
    SetSpokenEntries(List, {"lapping", "lapping", "lapping"});
}

void FillWavCarPositions(TResizeSpeechInfo& List)
{
    SetSpokenEntries(List, {"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth",
                            "Ninth", "Tenth"});
}

void FillWavChristmasTreeFinals(TResizeSpeechInfo& List)
{
    SetSpokenEntries(List, {"A Main", "Semi Odd", "Semi Even", "Quarter Odd", "Quarter Even", "Eighth Odd",
                            "Eighth Even"});
}

// Differs from FillWavCountdown2 only in the text of entry 13.
void FillWavCountdown1(TResizeSpeechInfo& List)
{
    FillCountdown(List, "Ten seconds");
}

void FillWavCountdown2(TResizeSpeechInfo& List)
{
    FillCountdown(List, "Ten seconds to the next race");
}

void FillWavFlagID(TResizeSpeechInfo& List)
{
    // Same order as the ten named flags in FillCarFlag, so an index means the same colour in both
    // lists.
    SetSpokenEntries(List, {"Red", "Blue", "Black", "Green", "White", "Yellow", "Brown", "Orange", "Pink",
                            "No Colour"});
}

void FillWavGridsNo(TResizeSpeechInfo& List)
{
    for (int Index = 1; Index <= 10; ++Index)
        SetSpeechEntry(List, Index, QStringLiteral("Grid %1").arg(Index), QString(), true);
}

void FillWavRaceReady1(TResizeSpeechInfo& List)
{
    FillRaceReady(List);
}

void FillWavRaceReady2(TResizeSpeechInfo& List)
{
    FillRaceReady(List);
}

void FillWavRaceStart1(TResizeSpeechInfo& List)
{
    FillRaceStart(List);
}

void FillWavRaceStart2(TResizeSpeechInfo& List)
{
    FillRaceStart(List);
}

QString NewPreferencesDescription()
{
    // The current time is read at each call, so the description records when the preferences were
    // made.
    return QStringLiteral("New preferences: ") + FormatDateTimeCode(u'D', NowDateTime());
}

QString DefaultPrinterLogoFile()
{
    const QString LogoName = QStringLiteral("PrintoutLogo.bmp");
    // Before the start-up has named the folder there is no folder to put first.
    if (GraphicFiles.isEmpty())
        return LogoName;
    return JoinPath(GraphicFiles, LogoName);
}
