/*
 * Translates the cells of the sub-record grid into fields of the driver database and back.
 * SubRecordCellEditor describes the editor for a cell, and SetSubRecordCell asks it again before
 * storing, so the same refusals hold for both. The two functions repeat one column layout, which
 * shifts with the number of frequencies shown, and must be changed together.
 * PickSubRecordFrequency bypasses the grid and takes the sub-record's own number. Stored values
 * set DatabaseChanged.
 */
#include "setup/DatabaseSubRecordEdit.h"

#include "kit/tvDialogs.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/DatabaseAccess.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/TurnDialFrequency.h"

namespace {

constexpr uint16_t MessageNoBlankFrequency = 30;
constexpr int HighestCarId = 7;



// The sub-record shown in grid row Row; 0 when the row has none.
int SubRecordOfRow(int Row)
{
    // The pointer and the loaded flag are tested before WhatSubRecord is asked; a result below 1
    // also becomes 0, the one value callers test for.
    if (DriverDatabase == nullptr || !DatabaseLoaded || Row < 1)
        return 0;
    const int r = WhatSubRecord(Row);
    return r > 0 ? r : 0;
}

// The channels of turn-dial band Band that the band table uses, in the screen's form.
QStringList TurnDialChannels(int Band)
{
    QStringList Items;
    const TResizeIntegerX2& BandData = LivePreferences->FreqTurnDialBandData;
    // A band outside the table gets length 0 and so an empty list.
    const int RowLength = Band >= 1 && Band <= BandData.GetLength2() ? BandData.GetLength(Band) : 0;
    for (int i = 1; i <= RowLength; ++i) {
        // A non-zero entry marks channel i as used in this band; its frequency stands at the same
        // index in FreqConv1.
        if (BandData.GetValue(Band, i) != 0)
            Items << ConvertFrequencyText(PlainFrequencyText(LivePreferences->FreqConv1.GetValue(i)),
                                          LivePreferences->FreqConvScreen);
    }
    return Items;
}

} // namespace

TSubCellEditor SubRecordCellEditor(int Row, int Column)
{
    TSubCellEditor Editor;
    const int r = SubRecordOfRow(Row);
    if (r == 0)
        return Editor;
    const TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    // The columns after the flag depend on nf. With two frequencies, 2 and 3 are the frequencies,
    // 4 the one in use, 5 the fees, 6 the specs, 7 the AMBrc number, 8 its car id and 9 the last
    // run. With none, the fees are column 3 and column 2 gets no editor.
    const int nf = DatabaseShownFrequencies();
    const int Band = S.FreqBand1.GetValue(r);
    if (Column == 0) {
        Editor.Kind = TSubCellEditorKind::List;
        // The first empty name ends the class list. ClassPtr counts from 1 and the list from 0, so
        // a pointer of 0 gives -1, no choice.
        for (int k = 1; !DriverDatabase->RaceClass.Name.GetValue(k).isEmpty(); ++k)
            Editor.Items << DriverDatabase->RaceClass.Name.GetValue(k);
        Editor.Current = S.ClassPtr.GetValue(r) - 1;
    } else if (Column == 1) {
        Editor.Kind = TSubCellEditorKind::Text;
        Editor.Text = S.Flag.GetValue(r);
    } else if (Column >= 2 && Column <= nf + 1) {
        // The refusal returns Editor while its Kind is still None, which is how callers learn that
        // the cell cannot be edited.
        if (Band != FixedFrequenciesBand) {
            PopupError(QStringLiteral("Use the drop list at the top right to change open and turn dial radios"));
            return Editor;
        }
        Editor.Kind = TSubCellEditorKind::Text;
        Editor.Text = S.Freq.GetValue(r, Column - 1);
    } else if (nf > 0 && Column == nf + 2) {
        if (Band == OpenRadioBand) {
            PopupError(QStringLiteral("Use the drop list at the top right to change open radios"));
            return Editor;
        }
        Editor.Kind = TSubCellEditorKind::List;
        // A turn-dial radio chooses among the channels of its band, a crystal radio among its own
        // numbered frequencies.
        if (Band > 0) {
            Editor.Items = TurnDialChannels(Band);
        } else {
            for (int n = 1; n <= nf; ++n)
                Editor.Items << QString::number(n) + QLatin1Char(' ') + S.Freq.GetValue(r, n);
        }
        Editor.Current = S.FUsed.GetValue(r) - 1;
    } else if (Column == nf + 3) {
        Editor.Kind = TSubCellEditorKind::Number;
        Editor.Text = QString::number(S.Fees.GetValue(r), 'f', 2);
    } else if (Column == nf + 4) {
        Editor.Kind = TSubCellEditorKind::Text;
        Editor.Text = S.Specs.GetValue(r);
    } else if (Column == nf + 5) {
        Editor.Kind = TSubCellEditorKind::WholeNumber;
        Editor.Text = QString::number(S.AMBrc.GetValue(r));
    } else if (Column == nf + 6) {
        Editor.Kind = TSubCellEditorKind::List;
        // The ids start at 0, so list position and id are equal and need no shift, unlike the
        // class and frequency lists.
        for (int n = 0; n <= HighestCarId; ++n)
            Editor.Items << QString::number(n);
        Editor.Current = S.AMBrcCarId.GetValue(r);
    } else if (Column == nf + 7) {
        Editor.Kind = TSubCellEditorKind::Text;
        Editor.Text = S.LastRun.GetValue(r);
    }
    return Editor;
}

bool SetSubRecordCell(int Row, int Column, const QString& Text, int Choice)
{
    // Asking for the editor again also shows its error message again when the cell is refused.
    const TSubCellEditor Editor = SubRecordCellEditor(Row, Column);
    if (Editor.Kind == TSubCellEditorKind::None)
        return false;
    // A list left without a choice hands over -1, which would otherwise be stored as class or
    // frequency 0.
    if (Editor.Kind == TSubCellEditorKind::List && (Choice < 0 || Choice >= Editor.Items.size()))
        return false;
    const int r = SubRecordOfRow(Row);
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    const int nf = DatabaseShownFrequencies();
    bool Valid = true;
    if (Column == 0) {
        S.ClassPtr.SetValue(r, Choice + 1);
    } else if (Column == 1) {
        S.Flag.SetValue(r, Text);
    } else if (Column >= 2 && Column <= nf + 1) {
        S.Freq.SetValue(r, Column - 1, Text);
    } else if (nf > 0 && Column == nf + 2) {
        S.FUsed.SetValue(r, Choice + 1);
    } else if (Column == nf + 3) {
        const double Fee = Text.trimmed().toDouble(&Valid);
        if (Valid)
            S.Fees.SetValue(r, Fee);
    } else if (Column == nf + 4) {
        S.Specs.SetValue(r, Text);
    } else if (Column == nf + 5) {
        const int Number = Text.trimmed().toInt(&Valid);
        if (Valid)
            S.AMBrc.SetValue(r, Number);
    } else if (Column == nf + 6) {
        S.AMBrcCarId.SetValue(r, Choice);
    } else if (Column == nf + 7) {
        S.LastRun.SetValue(r, Text);
    }
    if (Valid)
        DatabaseChanged = true;
    return Valid;
}

bool PickSubRecordFrequency(int SubRecord, int Position, const QString& Item)
{
    if (DriverDatabase == nullptr || SubRecord < 1 || SubRecord > DbSubRecordCount)
        return false;
    TResizeDataBaseDriverSub& S = DatabaseSubRecords();
    DatabaseChanged = true;
    if (Position == 0) {
        S.FreqBand1.SetValue(SubRecord, OpenRadioBand);
        return true;
    }
    // Positions follow the order of the quick list: with three turn-dial bands, 0 is the open
    // radio, 1 to 3 are the bands and 4 onwards are crystals.
    if (Position <= LivePreferences->FreqTurnDialBands.GetLength()) {
        S.FreqBand1.SetValue(SubRecord, Position);
        return true;
    }
    const int Count = LivePreferences->NumberFrequencies;
    // A radio that was open or turn-dial starts with empty places, so that texts left from earlier
    // do not count as occupied.
    if (S.FreqBand1.GetValue(SubRecord) != FixedFrequenciesBand) {
        S.FreqBand1.SetValue(SubRecord, FixedFrequenciesBand);
        for (int k = 1; k <= Count; ++k)
            S.Freq.SetValue(SubRecord, k, QString());
    }
    for (int k = 1; k <= Count; ++k) {
        if (S.Freq.GetValue(SubRecord, k).isEmpty()) {
            // Only the part before the first comma is kept: "27.145,Brown" stores "27.145".
            S.Freq.SetValue(SubRecord, k, Item.section(u',', 0, 0));
            return true;
        }
    }
    // Reached when no place among the first Count was empty; the message ends with the name of the
    // driver the sub-record belongs to.
    DisplayDialog(MessageNoBlankFrequency, DialogMessages[MessageNoBlankFrequency]
                                               + DriverDatabase->DriverData.Name.GetValue(S.DrsPtr.GetValue(SubRecord)));
    return false;
}
