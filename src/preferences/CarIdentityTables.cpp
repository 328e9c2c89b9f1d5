/*
 * Fills and formats the per-car and per-set tables of the preferences: flag texts with their
 * spoken form, lap keys and club transponder numbers. Cars and sets count from 1 throughout. The
 * routines work directly on the TPreferences they are given and keep no state of their own; the
 * flag preset and the key default are each worked out by a function that can also be called alone.
 */
#include "preferences/CarIdentityTables.h"

#include "model/Preferences.h"

#include <array>

namespace {

constexpr int NumberedKeys = 10;
// From the eleventh car the key is a letter: car 11 is 'A' (code 65).
constexpr int LetterKeyOffset = 54;
// The smallest number with seven digits.
constexpr int32_t SevenDigits = 1000000;

const std::array<const char*, 10> ColourNames{"Red", "Blu", "Blk", "Grn", "Wht", "Yel", "Brn", "Org", "Pnk", "Ncl"};

}  // namespace

QString PresetFlagText(TFlagPreset Preset, int Car)
{
    // Car 10 reads "0", the same as its default key; car 11 reads "11".
    if (Preset == TFlagPreset::Numbers)
        return Car == NumberedKeys ? QStringLiteral("0") : QString::number(Car);
    // Ten colours are named, so car 10 gives "Ncl" and car 11 falls through to "Flag 11".
    if (Car >= 1 && Car <= int(ColourNames.size()))
        return QString::fromLatin1(ColourNames[std::size_t(Car - 1)]);
    return QStringLiteral("Flag ") + QString::number(Car);
}

void ApplyFlagPreset(TPreferences& Prefs, TFlagPreset Preset)
{
    for (int Car = 1; Car <= Prefs.MaximumCarsInRace; ++Car) {
        const QString Text = PresetFlagText(Preset, Car);
        Prefs.CarFlag.SetValue(Car, Text);
        // A fresh record for each car, so the spoken text is the same as the flag text just
        // stored.
        TSpeechInfo Spoken;
        Spoken.Volume = -1;
        Spoken.BusyAction = u'I';
        Spoken.UseSpeech = true;
        Spoken.SpeechText = Text;
        Spoken.CopyToResize(uint16_t(Car), &Prefs.WavFlagID);
    }
}

QChar DefaultCarKey(int Car)
{
    if (Car < NumberedKeys)
        return QChar(u'0' + Car);
    if (Car == NumberedKeys)
        return u'0';
    // Car 36 gives code 90, 'Z'.
    return QChar(Car + LetterKeyOffset);
}

void EnsureCarKey(TPreferences& Prefs, int Car)
{
    // A blank or null key counts as unset; a key already chosen is kept.
    if (Prefs.CarKey.GetValue(Car).isSpace() || Prefs.CarKey.GetValue(Car).isNull())
        Prefs.CarKey.SetValue(Car, DefaultCarKey(Car));
}

QStringList FlagRowCells(const TPreferences& Prefs, int Car)
{
    // Trimming shows a key stored as a space as an empty cell.
    return {QString::number(Car), Prefs.CarFlag.GetValue(Car), QString(Prefs.CarKey.GetValue(Car)).trimmed()};
}

void DeleteCarFlag(TPreferences& Prefs, int Car)
{
    // Only the flag: a key and its call belong to the car position, and an operator keys laps
    // by where the keys are on the keyboard, not by the flags beside them.
    Prefs.CarFlag.Delete(Car);
}

QString ClubNumberText(int32_t Number)
{
    // Padded with zeros to seven places: 12345 becomes "0012345". A negative number gives no text,
    // while 0 gives "0000000".
    return Number < 0 ? QString() : QStringLiteral("%1").arg(Number, 7, 10, QLatin1Char('0'));
}

QStringList ClubSetChoices(int Sets)
{
    QStringList Items;
    for (int Set = 1; Set <= Sets; ++Set)
        Items << QStringLiteral("Set# ") + QString::number(Set);
    return Items;
}

void SizeClubSetColours(TPreferences& Prefs)
{
    // One more than the number of sets, so that a set number counted from 1 is a valid index.
    const int Size = Prefs.TransponderAColoursNum + 1;
    Prefs.TransponderColourCode.resize(Size);
    Prefs.TransponderColourName.resize(Size);
}

std::optional<int32_t> ShortClubNumber(const TPreferences& Prefs)
{
    const QChar Method = Prefs.RaceInputMethod;
    // The check applies only when colours are enforced, at least one set exists and the input
    // method is one of these three.
    if (!Prefs.AMBrcNumbersEnforceColours || Prefs.TransponderAColoursNum == 0 ||
        !(Method == u'4' || Method == u'A' || Method == u'N'))
        return std::nullopt;
    for (int Set = 1; Set <= Prefs.TransponderAColoursNum; ++Set) {
        for (int Car = 1; Car <= Prefs.MaximumCarsInRace; ++Car) {
            const int32_t Number = Prefs.AMBrcNumbers.GetValue(Set, Car);
            // Zero and negative entries are passed over; 999999 is reported and 1000000 is
            // accepted. The search goes set by set and stops at the first short number.
            if (Number > 0 && Number < SevenDigits)
                return Number;
        }
    }
    return std::nullopt;
}

QString ShortClubNumberMessage(int32_t Number)
{
    return QStringLiteral("MyLaps numbers should be 7 digits: ") + QString::number(Number);
}
