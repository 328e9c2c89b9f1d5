#pragma once
// The car positions of a race as the Flags/Numbers and MyLaps pages set them, without widgets:
// each position's flag or number text, its key for manual laps and its spoken name, and the
// club's transponder sets (one number per position and set).

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class TPreferences;

// The flag presets of the page.
enum class TFlagPreset { Numbers, Colours };
// The text preset Preset gives car Car.
QString PresetFlagText(TFlagPreset Preset, int Car);
// Sets every car's flag and spoken name to Preset's text.
void ApplyFlagPreset(TPreferences& Prefs, TFlagPreset Preset);
// The key of car Car when none is set: '1'-'9', '0' for the tenth, then 'A', 'B' ...
QChar DefaultCarKey(int Car);
// Gives car Car its default key while its key is blank.
void EnsureCarKey(TPreferences& Prefs, int Car);
// The flag grid's cells of car Car: number, flag, key.
QStringList FlagRowCells(const TPreferences& Prefs, int Car);
// Removes car Car's flag; the flags after it move up. The keys and the spoken names stay with
// their car positions.
void DeleteCarFlag(TPreferences& Prefs, int Car);

// A club transponder number as the grid shows it: seven digits, blank below 0.
QString ClubNumberText(int32_t Number);
// The set chooser's items: "Set# 1" ... for every set.
QStringList ClubSetChoices(int Sets);
// Sizes the sets' colour codes and names to one entry more than there are sets.
void SizeClubSetColours(TPreferences& Prefs);
// The first club number of one to six digits when colours are enforced and the input method
// reads seven-digit transponders; none otherwise.
std::optional<int32_t> ShortClubNumber(const TPreferences& Prefs);
// The message for a short number.
QString ShortClubNumberMessage(int32_t Number);
