#pragma once
// The frequency page's tables without widgets: the conversion rows (frequency, channel, colour),
// the turn-dial bands whose members are marked in FreqTurnDialBandData by the band's own number,
// and the patterns a typed frequency must match.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class TPreferences;
class TResizeIntegerX2;

// A frequency as the grids show it: a whole number without decimals, else three.
QString ConversionGridFrequencyText(double Frequency);
// The conversion grid's data rows: one more than there are frequencies, for a new entry.
int ConversionGridRows(const TPreferences& Prefs);
// The cells of conversion row Row (from 1): number, frequency, channel, colour; each blank past
// its own array's end.
QStringList ConversionRowCells(const TPreferences& Prefs, int Row);
// Removes conversion row Row from the three arrays and from every band's members, so the rows
// after it keep their band marks.
void DeleteConversionRow(TPreferences& Prefs, int Row);

// The bands' names.
int TurnDialBandCount(const TPreferences& Prefs);
// Removes band Band with its row of members; the bands after it move up and are marked with
// their new numbers.
void DeleteTurnDialBand(TPreferences& Prefs, int Band);
// Whether conversion row Row is a member of band Band.
bool IsBandMember(const TPreferences& Prefs, int Band, int Row);
// Stores band Band's members: Ticks[n - 1] for conversion row n (the band's number, else 0).
void StoreBandTicks(TPreferences& Prefs, int Band, const QList<bool>& Ticks);
// The member list's caption for Band.
QString BandMembersCaption(const TPreferences& Prefs, int Band);
// Whether the members differ from Copy, band by band over the bands named and each band's row.
bool BandDataDiffers(const TPreferences& Prefs, const TResizeIntegerX2& Copy);

// The key a pattern takes: upper-cased 'C', 'N', '.', backspace or Enter; null when refused.
QChar PatternKey(QChar Typed);
