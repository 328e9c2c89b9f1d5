/*
 * Keeps the conversion rows and the turn-dial bands in step. The rows are three parallel arrays,
 * and a band's members are a row of marks in FreqTurnDialBandData with one column per conversion
 * row. A mark is the band's own number, so deleting a conversion row has to take out a column,
 * while deleting a band has to take out a row and renumber the marks after it. BandDataDiffers
 * compares those marks with a copy the caller holds.
 */
#include "preferences/FrequencyTables.h"

#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"

#include <algorithm>

QString ConversionGridFrequencyText(double Frequency) { return FormatSeconds(true, Frequency).trimmed(); }

int ConversionGridRows(const TPreferences& Prefs) { return Prefs.FreqConv1.GetLength() + 1; }

QStringList ConversionRowCells(const TPreferences& Prefs, int Row)
{
    QStringList Cells{QString::number(Row), QString(), QString(), QString()};
    if (Row <= Prefs.FreqConv1.GetLength())
        Cells[1] = ConversionGridFrequencyText(Prefs.FreqConv1.GetValue(Row));
    if (Row <= Prefs.FreqConv2.GetRealLength())
        Cells[2] = Prefs.FreqConv2.GetValue(Row);
    if (Row <= Prefs.FreqConv3.GetRealLength())
        Cells[3] = Prefs.FreqConv3.GetValue(Row);
    return Cells;
}

void DeleteConversionRow(TPreferences& Prefs, int Row)
{
    Prefs.FreqConv1.Delete(Row);
    Prefs.FreqConv2.Delete(Row);
    Prefs.FreqConv3.Delete(Row);
    // Left alone, every later row would take the band marks of the row below it.
    const int Bands = std::max(Prefs.FreqTurnDialBandData.GetLength2(), TurnDialBandCount(Prefs));
    for (int Band = 1; Band <= Bands; ++Band) {
        // A band's marks may end before this row, and then it has nothing to move up.
        if (Row <= Prefs.FreqTurnDialBandData.GetLength(Band))
            Prefs.FreqTurnDialBandData.DeleteByIndex2(Band, Row);
    }
}

int TurnDialBandCount(const TPreferences& Prefs) { return Prefs.FreqTurnDialBands.GetLength(); }

void DeleteTurnDialBand(TPreferences& Prefs, int Band)
{
    Prefs.FreqTurnDialBands.Delete(Band);
    TResizeIntegerX2& Data = Prefs.FreqTurnDialBandData;
    // Counted before the deletion, so the loop below ends at Rows - 1, the last row left.
    const int Rows = Data.GetLength2();
    if (Band > Rows)
        return;
    Data.DeleteByIndex1(Band);
    // A member is marked with its band's number, which has just gone down by one.
    for (int Moved = Band; Moved < Rows; ++Moved) {
        // With band 2 of 4 deleted, the old band 3 lies in row 2 and its 3s become 2s; a 0 stays
        // 0, an unticked row.
        for (int Row = 1; Row <= Data.GetLength(Moved); ++Row) {
            if (Data.GetValue(Moved, Row) != 0)
                Data.SetValue(Moved, Row, Moved);
        }
    }
}

bool IsBandMember(const TPreferences& Prefs, int Band, int Row)
{
    // Band 0 is ruled out because 0 is also the mark of an unticked row.
    return Band > 0 && Prefs.FreqTurnDialBandData.GetValue(Band, Row) == Band;
}

void StoreBandTicks(TPreferences& Prefs, int Band, const QList<bool>& Ticks)
{
    if (Band <= 0)
        return;
    for (int Row = 1; Row <= Ticks.size(); ++Row) {
        const int32_t Value = Ticks.at(Row - 1) ? Band : 0;
        // An untouched row stays unallocated.
        if (Prefs.FreqTurnDialBandData.GetValue(Band, Row) != Value)
            Prefs.FreqTurnDialBandData.SetValue(Band, Row, Value);
    }
}

QString BandMembersCaption(const TPreferences& Prefs, int Band)
{
    return QStringLiteral("Frequencies contained in band: ") + Prefs.FreqTurnDialBands.GetValue(Band);
}

bool BandDataDiffers(const TPreferences& Prefs, const TResizeIntegerX2& Copy)
{
    // Marks of bands beyond those named are not compared.
    for (int Band = 1; Band <= TurnDialBandCount(Prefs); ++Band) {
        // Over both rows: a band whose last members were unticked is shorter than its copy.
        const int Rows = std::max(Prefs.FreqTurnDialBandData.GetLength(Band), Copy.GetLength(Band));
        for (int Row = 1; Row <= Rows; ++Row) {
            if (Prefs.FreqTurnDialBandData.GetValue(Band, Row) != Copy.GetValue(Band, Row))
                return true;
        }
    }
    return false;
}

QChar PatternKey(QChar Typed)
{
    // Upper-casing comes first, so a typed 'c' or 'n' is taken too.
    const QChar Key = Typed.toUpper();
    if (Key == u'C' || Key == u'N' || Key == u'.' || Key == u'\b' || Key == u'\r')
        return Key;
    return QChar();
}
