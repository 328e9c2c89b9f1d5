#pragma once
// Race result files of chosen drivers for the driver search and rename tests, written by the
// program's own correction save into the meeting folder.

#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "progression/RaceResultFile.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

// Result file Number of the meeting folder: the race of the small fixture, in class ClassName,
// with Names in car slots 1 on. Its full name.
inline QString WriteDriverRace(uint16_t Number, const QString& ClassName, const QStringList& Names)
{
    std::unique_ptr<TResizeRunRace> Race;
    EXPECT_TRUE(LoadRaceResult(Race, QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/small_race.dat"), false, false));
    Race->Name = ClassName;
    TResizeRunRaceDriver& Cars = *Race->Drivers[0];
    const int Slots = std::max<int>(int(Names.size()), Cars.Name.GetLength());
    for (int Car = 1; Car <= Slots; ++Car) {
        Cars.Name.SetValue(Car, Names.value(Car - 1));
        if (Cars.RaceTimes.GetLength(Car) == 0) {
            Cars.RaceTimes.SetValue(Car, 1, 20000 + Car);
            Cars.RaceTimes.SetValue(Car, 2, -1000);
        }
    }
    AdjustResultFile = RaceResultFileName(SaveDirectory, Number);
    QString Saved;
    EXPECT_TRUE(SaveRaceResults(Race.get(), QChar(SAVE_RESAVE_ADJUST), Saved));
    return Saved;
}

// The car names of result file FileName as it reads back (slots 1 to MaximumCarsInRace).
inline QStringList DriverRaceNames(const QString& FileName)
{
    std::unique_ptr<TResizeRunRace> Race;
    EXPECT_TRUE(LoadRaceResult(Race, FileName, false, false)) << qPrintable(FileName);
    QStringList Names;
    for (int Car = 1; Car <= LivePreferences->MaximumCarsInRace; ++Car)
        Names << Race->Drivers[0]->Name.GetValue(Car);
    while (!Names.isEmpty() && Names.last().isEmpty())
        Names.removeLast();
    return Names;
}

// Puts blanks around Name where the file holds it (the program writes names trimmed, so older
// or hand-edited files are the only ones holding them so).
inline void PadNameInFile(const QString& FileName, const QString& Name)
{
    QByteArray Bytes = ReadFileBytes(FileName);
    const QByteArray Quoted = "\"" + Name.toLatin1() + "\"";
    ASSERT_TRUE(Bytes.contains(Quoted));
    Bytes.replace(Quoted, "\" " + Name.toLatin1() + " \"");
    WriteFileBytes(FileName, Bytes);
}

// Meeting notices as "number:text", in order.
inline QStringList NoticeTexts(const std::vector<std::pair<int, QString>>& Notices)
{
    QStringList Texts;
    for (const auto& [Number, Text] : Notices)
        Texts << QString::number(Number) + QLatin1Char(':') + Text;
    return Texts;
}
