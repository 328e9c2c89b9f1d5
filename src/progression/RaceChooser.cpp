/*
 * Works out what the race chooser offers, finds the item to start on, and runs the dialog that
 * asks. Race rows are read from 1 up to the first row with a blank name. Positions in the lists
 * count from 0 but item numbers from 1, so the functions that return an item add one.
 * GetRaceNumber hands the chosen rows back in Result and the number-of-races choice as its own
 * result.
 */
#include "progression/RaceChooser.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/EntriesTables.h"
#include "model/RaceClassTable.h"
#include "output/RequestOutput.h"
#include "progression/WhatRaceForm.h"

#include <memory>

int LastNumberOfRacesChoice = 1;

namespace {
const QString RaceChooserUnit = QStringLiteral("GetRaceNumber");

bool HasRow(int Row) { return !RaceData->Name.GetValue(Row).trimmed().isEmpty(); }

} // namespace

TRaceChooserList RaceChooserList(const QString& Options)
{
    TRaceChooserList List;
    const bool Classes = Options.contains(QLatin1Char('C'));
    QStringList Seen;
    for (int Row = 1; HasRow(Row); ++Row) {
        // Skipped rows make items and rows differ: if row 2 is controlled practice, the second
        // item stands for row 3, which is why Rows is filled alongside Items.
        if (RaceData->ControlPractice.GetValue(Row))
            continue;
        const QString ClassName = RaceData->Name.GetValue(Row).trimmed();
        if (!Classes) {
            List.Items << QStringLiteral("%1: %2 %3").arg(Row, 2).arg(ClassName).arg(RaceData->Group.GetValue(Row));
            List.Rows << Row;
        } else if (!Seen.contains(TrimUpper(ClassName))) {
            Seen << TrimUpper(ClassName);
            List.Items << ClassName;
            List.Rows << Row;
        }
    }
    return List;
}

int RaceChooserItemOfRow(int Row, const QString& Options)
{
    if (Row <= 0 || !HasRow(Row))
        return 1;
    const TRaceChooserList List = RaceChooserList(Options);
    int Item = -1;
    if (Options.contains(QLatin1Char('C'))) {
        const QString ClassName = TrimUpper(RaceData->Name.GetValue(Row));
        for (int i = 0; i < List.Items.size() && Item < 0; ++i)
            if (TrimUpper(List.Items[i]) == ClassName)
                Item = i;
    } else {
        Item = int(List.Rows.indexOf(Row));
    }
    // -1 means not found and gives item 1; a find at index 2 gives item 3.
    return Item < 0 ? 1 : Item + 1;
}

int RaceChooserItemOfNextRace(const QString& Options)
{
    // With no running order or no next race the chooser starts on its first item.
    if (OverallRaces == nullptr || OverallRaceNumber == 0)
        return 1;
    return RaceChooserItemOfRow(OverallRaces->RacePointer.GetValue(OverallRaceNumber), Options);
}

QList<TRaceChooserFinal> RaceChooserFinals(int Row)
{
    QList<TRaceChooserFinal> Finals;
    if (Row <= 0 || !HasRow(Row))
        return Finals;
    const QString ClassName = TrimUpper(RaceData->Name.GetValue(Row));
    // Counts the rows of the class in table order, so that order decides which final a row stands
    // for. At k = 2 a tree row gives "1/4" with number 4, a bump-up row "C" with number 3.
    int k = 0;
    for (int ClassRow = 1; HasRow(ClassRow); ++ClassRow) {
        if (TrimUpper(RaceData->Name.GetValue(ClassRow)) != ClassName)
            continue;
        const QChar Method = RaceData->Method.GetValue(ClassRow);
        if (Method == QChar(RACE_METHOD_CHRISTMAS_TREES))
            Finals.append(k == 0 ? TRaceChooserFinal{QStringLiteral("A Main"), 1}
                                 : TRaceChooserFinal{QStringLiteral("1/%1").arg(1 << k), 1 << k});
        else if (Method == QChar(RACE_METHOD_BUMP_UPS))
            Finals.append({QString(QChar(u'A' + k)), k + 1});
        ++k;
    }
    return Finals;
}

int GetRaceNumber(int InitialItem, const QString& Options, bool MultiSelect, TResizeInteger& Result)
{
    LogEnter(QStringLiteral("GetRaceNumber,%1,%2,%3")
                 .arg(InitialItem)
                 .arg(Options, MultiSelect ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    Result.Clear();
    // Freed here once its answers are read.
    const auto Form = std::make_unique<TWhatRaceForm>(Options, InitialItem, MultiSelect);
    // The answers are read after the dialog has closed, so closing must not free the form; the
    // pointer would also free it a second time.
    Form->SetFreeOnClose(false);
    const bool Ok = Form->ShowModal() == mrOk;
    const QList<int> Rows = Form->ChosenRows();
    int Races = Form->NumberOfRacesChoice();
    if (Ok && !Rows.isEmpty()) {
        int Index = 1;
        for (int Row : Rows) {
            Result.SetValue(Index++, Row);
            LogTextNumber(RaceChooserUnit, QStringLiteral("returning (in part): "), Row);
        }
        if (Races > 0)
            LastNumberOfRacesChoice = Races;
        // The final takes the place of a second chosen row, so 'H' leaves room for one row only.
        if (Options.contains(QLatin1Char('H')))
            Result.SetValue(2, Form->ChosenFinal());
    } else {
        // Also reached when OK was pressed with no row chosen; LastNumberOfRacesChoice then stays
        // as it was.
        Result.SetValue(1, 0);
        Races = 0;
        LogText(RaceChooserUnit, QStringLiteral("cancelling"));
    }
    // The destinations ticked count when the dialog was closed with OK.
    if (Options.contains(QLatin1Char('O')))
        RequestOutputTakeResult(Form.get());
    return Races;
}
