/*
 * Tests TPreferences from creation to saving: the values a new record holds, what CopyTo carries
 * over, which settings EnforceViewSettings switches off, and how the exit practice password is
 * stored and checked. For the defaults, the Text and Entry helpers turn values of many types into
 * strings, so one table of getters and expected texts covers them. The other tests set fields by
 * hand and read them back. Two globals are shared with the code under test: GraphicFiles, which is
 * put back after use, and LivePreferences, which the enforcement fixture points at its own record
 * and clears again.
 */
#include "kit/tvClock.h"
#include "kit/tvCodePage.h"
#include "kit/tvDateTime.h"
#include "kit/tvPasswordHash.h"
#include "kit/tvScrambler.h"
#include "model/Preferences.h"
#include "model/InstallationFolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The overloads are picked by the field's type. An integer type wider than int32_t, such as a
// container's size, converts to bool, int32_t and double equally well and would not compile, so
// the getters cast such values to int32_t first.
QString Text(bool Value) { return Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
QString Text(QChar Value) { return QString(Value); }
QString Text(int32_t Value) { return QString::number(Value); }
// Three fixed decimals hide rounding noise in stored fractions: 0.02 reads as 0.020 and 50 as
// 50.000.
QString Text(double Value) { return QString::number(Value, 'f', 3); }
QString Text(const QString& Value) { return Value; }
QString Text(const TFont& Font)
{
    // The order is name, size, colour, style, so Arial at size 14 with colour 255 and style 1
    // reads Arial,14,255,1.
    return QStringLiteral("%1,%2,%3,%4").arg(Font.Name).arg(Font.Size).arg(Font.Color).arg(Font.Style);
}
// Text, file, spoken, volume, busy action, pitch, speed.
QString Text(const TSpeechInfo& Item)
{
    // The first arg() call fills %1 to %3 in one pass, so a %2 inside the speech text is not taken
    // for the file name's place. The later calls each fill the lowest number left. A null busy
    // action is written as #0 because a null character would not show in a failure message; an
    // item as created reads ||FALSE|0|#0|0|0.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(Item.SpeechText, Item.FileName, Text(Item.UseSpeech))
        .arg(Item.Volume)
        .arg(Item.BusyAction.isNull() ? QStringLiteral("#0") : QString(Item.BusyAction))
        .arg(Item.Pitch)
        .arg(Item.Speed);
}
QString Entry(const TResizeSpeechInfo& List, int i)
{
    // A speech list keeps each property in a list of its own. Gathering the values at one index
    // into a single item gives list entries the same text form as single items. An index that was
    // never written yields each list's default, as for WavCarPositions[11], whose speed reads -1.
    TSpeechInfo Item;
    Item.SpeechText = List.SpeechText.GetValue(i);
    Item.FileName = List.FileName.GetValue(i);
    Item.UseSpeech = List.UseSpeech.GetValue(i);
    Item.Volume = List.Volume.GetValue(i);
    Item.BusyAction = List.BusyAction.GetValue(i);
    Item.Pitch = List.Pitch.GetValue(i);
    Item.Speed = List.Speed.GetValue(i);
    return Text(Item);
}

// One row of the defaults table: What labels a failure, Get reads a value out of the record as
// text, and Expected is that text. Get receives the record as const, so a getter cannot change
// what a later case sees.
struct TDefaultCase {
    const char* What;
    std::function<QString(const TPreferences&)> Get;
    QString Expected;
};

} // namespace

TEST(PreferencesDefaults, NewRecordHoldsEveryKindOfDefault)
{
    // Several list cases sit at an edge, the last filled element and the one after it:
    // CarFlag[100] is Flag 100 and CarFlag[101] is empty. The DPSWinstonPts cases sit where the
    // step between neighbours changes. Indexes 7 to 11 fall from 146 to 130, which fits 4 a step,
    // and 12 to 54 fall from 127 to 1, which fits 42 steps of 3; index 55 reads 0.
    const TDefaultCase Cases[] = {
        // Scalars of each kind, from the start of the file to its end.
        {"RaceInputMethod", [](auto& P) { return Text(P.RaceInputMethod); }, "K"},
        {"MaximumCarsInRace", [](auto& P) { return Text(int32_t(P.MaximumCarsInRace)); }, "10"},
        {"OptionsDatabase", [](auto& P) { return Text(P.OptionsDatabase); }, "FALSE"},
        {"OptionsTransponders", [](auto& P) { return Text(P.OptionsTransponders); }, "TRUE"},
        {"AMBrcNumbersEnforceColours", [](auto& P) { return Text(P.AMBrcNumbersEnforceColours); }, "TRUE"},
        {"AdjustDNFDrivers", [](auto& P) { return Text(P.AdjustDNFDrivers); }, "L"},
        {"AutoCallLeaderGaps2", [](auto& P) { return Text(int32_t(P.AutoCallLeaderGaps2)); }, "120"},
        {"Currency", [](auto& P) { return Text(P.Currency); }, "D"},
        {"CallStaggeredFirstLap", [](auto& P) { return Text(P.CallStaggeredFirstLap); }, "N"},
        {"ButtonBackgroundImageName", [](auto& P) { return Text(P.ButtonBackgroundImageName); },
         "ButtonBackground.jpg"},
        {"FrequencyAllowedDiff", [](auto& P) { return Text(P.FrequencyAllowedDiff); }, "0.020"},
        {"SuspectLapsVarn1", [](auto& P) { return Text(P.SuspectLapsVarn1); }, "50.000"},
        {"HTMLQualify (key HTMLviaLANQualify)", [](auto& P) { return Text(P.HTMLQualify); }, "A"},
        {"GroupOrderForFinals (key SortOrder)", [](auto& P) { return Text(P.GroupOrderForFinals); }, "R"},
        {"TransponderPortAdr", [](auto& P) { return Text(int32_t(P.TransponderPortAdr)); }, "0"},
        {"WindowBackgroundColour", [](auto& P) { return Text(P.WindowBackgroundColour); }, "-16777201"},
        {"TransponderColourCode", [](auto& P) { return Text(int32_t(P.TransponderColourCode.size())); }, "0"},
        {"MasterSlavePort", [](auto& P) { return Text(int32_t(P.MasterSlavePort)); }, "5990"},
        {"MasterSlaveDecoder", [](auto& P) { return Text(P.MasterSlaveDecoder); }, "-1"},
        {"AutoCalcFamilyDiscount", [](auto& P) { return Text(P.AutoCalcFamilyDiscount); }, "50.000"},
        {"HTMLCreateWebFilesFolder", [](auto& P) { return Text(P.HTMLCreateWebFilesFolder); },
         "public_html/RaceMeetingsData"},
        {"OnlineEntriesEmailSubject", [](auto& P) { return Text(P.OnlineEntriesEmailSubject); },
         "Tarvex Online Entries: Payment Required"},
        {"OnlineEntriesEmailBody", [](auto& P) { return Text(P.OnlineEntriesEmailBody.left(40)); },
         "$CRLF$The Tarvex Online Entries system r"},
        {"DatabaseNewEntries", [](auto& P) { return Text(int32_t(P.DatabaseNewEntries)); }, "1"},
        {"StyleName", [](auto& P) { return Text(P.StyleName); }, "CYAN Night"},
        {"PrintSecondPrinter", [](auto& P) { return Text(P.PrintSecondPrinter); }, "(none)"},
        {"PrinterHTMLShadeColor", [](auto& P) { return Text(P.PrinterHTMLShadeColor); }, "15658734"},
        {"PrinterClass12Background", [](auto& P) { return Text(P.PrinterClass12Background); }, "16772846"},
        {"PointsRoundsDNSUser", [](auto& P) { return Text(int32_t(P.PointsRoundsDNSUser)); }, "500"},
        {"GoKartLeaveDisplay", [](auto& P) { return Text(int32_t(P.GoKartLeaveDisplay)); }, "5"},
        {"ExitPracticePassword", [](auto& P) { return Text(P.ExitPracticePassword); }, ""},
        {"DoNotLoadTransponders", [](auto& P) { return Text(P.DoNotLoadTransponders); }, "FALSE"},
        // Fixed arrays and records.
        {"GapBetweenRoundsMinsSecs[0]", [](auto& P) { return Text(P.GapBetweenRoundsMinsSecs[0]); }, "M"},
        {"GapBetweenRoundNum[4]", [](auto& P) { return Text(P.GapBetweenRoundNum[4]); }, "0"},
        {"PrintRaceInfo.ProgressiveTime", [](auto& P) { return Text(P.PrintRaceInfo.ProgressiveTime); }, "N"},
        {"PrintRaceInfo.LapTimesInOrder", [](auto& P) { return Text(P.PrintRaceInfo.LapTimesInOrder); }, "TRUE"},
        {"PrintRaceInfo.DelayPrintout", [](auto& P) { return Text(P.PrintRaceInfo.DelayPrintout); }, "FALSE"},
        {"RaceStartDescriptions[3]",
         [](auto& P) { return P.RaceStartDescriptions[3].Description + P.RaceStartDescriptions[3].Key; },
         "Fastest lap(s)Q"},
        {"RaceStartDescriptions[7]",
         [](auto& P) { return P.RaceStartDescriptions[7].Description + P.RaceStartDescriptions[7].Key; },
         "(default)D"},
        {"DescriptionID2Codes[3]", [](auto& P) { return P.DescriptionID2Codes[3]; }, "Concessional"},
        {"DescriptionID2Codes[27]", [](auto& P) { return P.DescriptionID2Codes[27]; }, "Blank"},
        {"DescriptionID2Codes[28]", [](auto& P) { return P.DescriptionID2Codes[28]; }, ""},
        // Fonts.
        {"ProgramFont", [](auto& P) { return Text(P.ProgramFont); }, "Arial,8,0,0"},
        {"PrinterHTMLHeadingFont", [](auto& P) { return Text(P.PrinterHTMLHeadingFont); }, "Arial,14,255,1"},
        {"PrinterFontHeading", [](auto& P) { return Text(P.PrinterFontHeading); }, "Arial,18,0,1"},
        {"PrinterHTMLSecondHeadingFont", [](auto& P) { return Text(P.PrinterHTMLSecondHeadingFont); },
         "Arial,11,255,1"},
        // List elements and the default element beyond what is filled in.
        {"CarFlag[1]", [](auto& P) { return P.CarFlag.GetValue(1); }, "Red"},
        {"CarFlag[100]", [](auto& P) { return P.CarFlag.GetValue(100); }, "Flag 100"},
        {"CarFlag[101]", [](auto& P) { return P.CarFlag.GetValue(101); }, ""},
        {"CarKey[26] and [32]", [](auto& P) { return Text(P.CarKey.GetValue(26)) + P.CarKey.GetValue(32); }, "HH"},
        {"CarKey[37]", [](auto& P) { return Text(P.CarKey.GetValue(37)); }, "M"},
        {"CarKey[38]", [](auto& P) { return Text(P.CarKey.GetValue(38)); }, " "},
        {"DPSWinstonPts[1,1]", [](auto& P) { return Text(P.DPSWinstonPts.GetValue(1, 1)); }, "175"},
        {"DPSWinstonPts[1,7]", [](auto& P) { return Text(P.DPSWinstonPts.GetValue(1, 7)); }, "146"},
        {"DPSWinstonPts[1,11]", [](auto& P) { return Text(P.DPSWinstonPts.GetValue(1, 11)); }, "130"},
        {"DPSWinstonPts[1,12]", [](auto& P) { return Text(P.DPSWinstonPts.GetValue(1, 12)); }, "127"},
        {"DPSWinstonPts[1,54]", [](auto& P) { return Text(P.DPSWinstonPts.GetValue(1, 54)); }, "1"},
        {"DPSWinstonPts[1,55]", [](auto& P) { return Text(P.DPSWinstonPts.GetValue(1, 55)); }, "0"},
        {"DPSPointsByFinal[1,1,1]", [](auto& P) { return Text(P.DPSPointsByFinal.GetValue(1, 1, 1)); }, "100"},
        {"DPSPointsByFinal[1,2,10]", [](auto& P) { return Text(P.DPSPointsByFinal.GetValue(1, 2, 10)); }, "81"},
        {"DPSPointsForFinals[1,100]", [](auto& P) { return Text(P.DPSPointsForFinals.GetValue(1, 100)); }, "1"},
        {"CountdownLeftMins[2,1]", [](auto& P) { return Text(P.CountdownLeftMins.GetValue(2, 1)); }, "10"},
        {"CountdownLeftMins[1,11]", [](auto& P) { return Text(P.CountdownLeftMins.GetValue(1, 11)); }, "0"},
        {"CountdownLeftSecs[2,11]", [](auto& P) { return Text(P.CountdownLeftSecs.GetValue(2, 11)); }, "30"},
        {"CountdownLeftSecs[1,22]", [](auto& P) { return Text(P.CountdownLeftSecs.GetValue(1, 22)); }, "1"},
        {"FreqConv1[1]", [](auto& P) { return Text(P.FreqConv1.GetValue(1)); }, "29.725"},
        {"FreqConv1[40]", [](auto& P) { return Text(P.FreqConv1.GetValue(40)); }, "27.245"},
        {"FreqConv1[62]", [](auto& P) { return Text(P.FreqConv1.GetValue(62)); }, "40.875"},
        {"FreqConv1[104]", [](auto& P) { return Text(P.FreqConv1.GetValue(104)); }, "75.990"},
        {"FreqConv2[14] and [15]", [](auto& P) { return P.FreqConv2.GetValue(14) + u'/' + P.FreqConv2.GetValue(15); },
         "36/10"},
        {"FreqConv2[29..31]",
         [](auto& P) { return P.FreqConv2.GetValue(29) + u'/' + P.FreqConv2.GetValue(30) + u'/' + P.FreqConv2.GetValue(31); },
         ".5/1/1.5"},
        {"FreqConv2[62]", [](auto& P) { return P.FreqConv2.GetValue(62); }, "40V"},
        {"FreqConv2[74]", [](auto& P) { return P.FreqConv2.GetValue(74); }, "40AH"},
        {"FreqConv2[104]", [](auto& P) { return P.FreqConv2.GetValue(104); }, "90"},
        {"FreqConv2[105]", [](auto& P) { return P.FreqConv2.GetValue(105); }, ""},
        {"FreqTurnDialBandData", [](auto& P) {
             // Three elements joined into one text: 0 at index 28 and 1 at index 29 of the first
             // band, then 2 at index 104 of the second, give 012.
             return Text(P.FreqTurnDialBandData.GetValue(1, 28)) + Text(P.FreqTurnDialBandData.GetValue(1, 29))
                    + Text(P.FreqTurnDialBandData.GetValue(2, 104));
         }, "012"},
        {"FreqTurnDialBands[2]", [](auto& P) { return P.FreqTurnDialBands.GetValue(2); }, "75Mhz band"},
        {"ExcludedConversionNames[2]", [](auto& P) { return P.ExcludedConversionNames.GetValue(2); }, "Mackay"},
        {"MembershipReportFields[2,3,8,12]", [](auto& P) {
             // Fields 2 and 8 are on, 3 and 12 are off. The joined text has no separators, so the
             // order of the calls must match the expected string.
             return Text(P.MembershipReportFields.GetValue(2)) + Text(P.MembershipReportFields.GetValue(3))
                    + Text(P.MembershipReportFields.GetValue(8)) + Text(P.MembershipReportFields.GetValue(12));
         }, "TRUEFALSETRUEFALSE"},
        {"PointsHeats[40] and [41]",
         [](auto& P) { return Text(P.PointsHeats.GetValue(40)) + u'/' + Text(P.PointsHeats.GetValue(41)); }, "40/0"},
        {"PointsRounds[10]", [](auto& P) { return Text(P.PointsRounds.GetValue(10)); }, "10"},
        {"DPSDrop default element", [](auto& P) { return Text(P.DPSDrop.GetValue(5)); }, "2"},
        {"DPSMeetings default element", [](auto& P) { return Text(P.DPSMeetings.GetValue(1)); }, "6"},
        {"DPSMth default element", [](auto& P) { return Text(P.DPSMth.GetValue(3)); }, "F"},
        {"DpsPSMth default element", [](auto& P) { return Text(P.DpsPSMth.GetValue(3)); }, "N"},
        {"RegradedRoundSortMethod default element", [](auto& P) { return Text(P.RegradedRoundSortMethod.GetValue(1)); }, "B"},
        {"AutoPrintDriverPScore default element", [](auto& P) { return Text(P.AutoPrintDriverPScore.GetValue(9)); }, "TRUE"},
        {"DriverPScoreWinstonPtsEachLead default element",
         [](auto& P) { return Text(P.DriverPScoreWinstonPtsEachLead.GetValue(2)); }, "5"},
        {"UserMessages", [](auto& P) { return Text(P.UserMessages.Key.GetLength()); }, "0"},
        {"UserDefinedReports order", [](auto& P) { return Text(P.UserDefinedReports.Order.GetValue(4)); }, "4"},
        // Speech items: text, file, spoken, volume, busy action, pitch, speed.
        {"WavAFinalPosition", [](auto& P) { return Text(P.WavAFinalPosition); }, "A-Final positions||TRUE|-1|Q|0|0"},
        {"WavBooting", [](auto& P) { return Text(P.WavBooting); }, "|Tarvex Booting|FALSE|100|Q|0|0"},
        {"WavCallGaps", [](auto& P) { return Text(P.WavCallGaps); }, "Leading Gaps||TRUE|-1|I|0|0"},
        {"WavCallResultsOpen[2]", [](auto& P) { return Text(P.WavCallResultsOpen[2]); },
         "Warning: previous race results have not been closed||TRUE|-1|I|0|0"},
        {"WavSiren2", [](auto& P) { return Text(P.WavSiren2); }, "||FALSE|-1|I|0|0"},
        {"WavMatchedInvalidInQuickTest", [](auto& P) { return Text(P.WavMatchedInvalidInQuickTest); },
         "matched to ||TRUE|100|I|0|0"},
        {"WavStaggeredFinish", [](auto& P) { return Text(P.WavStaggeredFinish); },
         "Drivers, continue racing until you are called to finish\",0,0||FALSE|-1|Q|0|0"},
        {"WavSuperPoleWarningIndividualRun", [](auto& P) { return Text(P.WavSuperPoleWarningIndividualRun); },
         "Warning for start of Super Pole run for ||TRUE|-1|Q|0|0"},
        {"WavBummer", [](auto& P) { return Text(P.WavBummer); }, "Bummer!||TRUE|100|Q|0|0"},
        {"WavSilence (an item as created)", [](auto& P) { return Text(P.WavSilence); }, "||FALSE|0|#0|0|0"},
        // Speech lists.
        {"WavGridsNo[7]", [](auto& P) { return Entry(P.WavGridsNo, 7); }, "Grid 7||TRUE|-1|Q|0|0"},
        {"WavCountdown1[13]", [](auto& P) { return Entry(P.WavCountdown1, 13); }, "Ten seconds||TRUE|-1|Q|0|0"},
        {"WavCountdown2[13]", [](auto& P) { return Entry(P.WavCountdown2, 13); },
         "Ten seconds to the next race||TRUE|-1|Q|0|0"},
        {"WavCountdown1[14]", [](auto& P) { return Entry(P.WavCountdown1, 14); }, "|Countdown last 10|FALSE|-1|Q|0|0"},
        {"WavCountdown2[22]", [](auto& P) { return Entry(P.WavCountdown2, 22); }, "|Countdown last 10|FALSE|-1|Q|0|0"},
        {"WavRaceReady2[8]", [](auto& P) { return Entry(P.WavRaceReady2, 8); }, "||TRUE|-1|Q|0|0"},
        {"WavRaceStart1[5] and [4]", [](auto& P) { return Entry(P.WavRaceStart1, 5) + u'/' + Entry(P.WavRaceStart1, 4); },
         "|Run Race Start|FALSE|-1|Q|0|0/||FALSE|-1|Q|0|0"},
        {"WavFlagID[10]", [](auto& P) { return Entry(P.WavFlagID, 10); }, "No Colour||TRUE|-1|Q|0|0"},
        {"WavChristmasTreeFinals[7]", [](auto& P) { return Entry(P.WavChristmasTreeFinals, 7); },
         "Eighth Even||TRUE|-1|Q|0|0"},
        // An entry never written reads the list's own defaults.
        {"WavCarPositions[11]", [](auto& P) { return Entry(P.WavCarPositions, 11); }, "||TRUE|-1|Q|0|-1"},
        {"WavRaceLeft", [](auto& P) { return Text(P.WavRaceLeft.FileName.GetRealLength()); }, "0"},
    };
    // One constant record serves all the cases. A failed case is reported by its label and the
    // loop goes on, so a single run shows every wrong default in the table.
    const TPreferences Prefs;
    for (const TDefaultCase& Case : Cases)
        EXPECT_EQ(Case.Get(Prefs), Case.Expected) << Case.What;
}

TEST(PreferencesDefaults, ComputedTexts)
{
    const QDateTime Now(QDate(2018, 3, 5), QTime(14, 7));
    // The clock must be set before the record is made, because the description takes the current
    // time when the record is created.
    const TScopedTestClock Clock(Now);
    const TPreferences Prefs;
    EXPECT_EQ(Prefs.Description, QStringLiteral("New preferences: ") + FormatDateTimeCode(u'D', Now));
    // Checks the year on its own, since a mistake in the formatter would change both sides of the
    // comparison above alike.
    EXPECT_TRUE(Prefs.Description.contains(QStringLiteral("2018")));

    const QString Saved = GraphicFiles;
    // The logo path is worked out when a record is created, so a fresh TPreferences is built after
    // each change of folder. The folder with and without a closing slash must give the same path,
    // with a single slash before the file name.
    GraphicFiles = QStringLiteral("/data/Graphic Files");
    EXPECT_EQ(TPreferences().PrinterLogoFile, "/data/Graphic Files/PrintoutLogo.bmp");
    GraphicFiles = QStringLiteral("/data/Graphic Files/");
    EXPECT_EQ(TPreferences().PrinterLogoFile, "/data/Graphic Files/PrintoutLogo.bmp");
    // The global goes back to its former value so that later tests in this process do not see the
    // test folder. Using EXPECT rather than ASSERT above lets control reach this line even after a
    // mismatch.
    GraphicFiles = Saved;
}

// ---------------------------------------------------------------------------------------------

TEST(PreferencesCopy, CopyIsDeepAndIndependent)
{
    // Sets a sample of each shape of field: plain values, lists of one, two and three dimensions,
    // speech items alone and in an array, a speech list, a font, nested records and colour tables.
    // Values that differ from the defaults, such as 12 cars instead of 10, make a field left out
    // of CopyTo show up in Destn.
    TPreferences Source, Destn;
    Source.Description = QStringLiteral("Club night");
    Source.MaximumCarsInRace = 12;
    Source.CarFlag.SetValue(3, QStringLiteral("Purple"));
    Source.DPSWinstonPts.SetValue(1, 2, 99);
    Source.DPSPointsByFinal.SetValue(2, 1, 1, 7);
    Source.WavRaceNext.SpeechText = QStringLiteral("Next up");
    Source.WavCallResultsOpen[1].Volume = 55;
    Source.WavGridsNo.SpeechText.SetValue(2, QStringLiteral("Second grid"));
    Source.PrinterFontHeading.Size = 24;
    Source.GapBetweenRounds[3] = 9;
    Source.RaceStartDescriptions[2].Description = QStringLiteral("Grid");
    Source.UserMessages.Text.SetValue(1, QStringLiteral("Lunch"));
    Source.UserMessages.Key.SetValue(1, u'M');
    Source.UserDefinedReports.Name.SetValue(1, QStringLiteral("Report"));
    Source.TransponderAColoursNum = 2;
    Source.TransponderColourCode = {0, 255, 65280};
    // With two colours the names stand at positions 1 and 2 and position 0 is left blank, so
    // value(2) below reads Green.
    Source.TransponderColourName = {QString(), QStringLiteral("Red"), QStringLiteral("Green")};
    Source.WavBummer.SpeechText = QStringLiteral("Oops");

    Source.CopyTo(Destn);
    EXPECT_EQ(Destn.Description, "Club night");
    EXPECT_EQ(Destn.MaximumCarsInRace, 12);
    EXPECT_EQ(Destn.CarFlag.GetValue(3), "Purple");
    // This flag was not set above. Its default must still be there after the copy, beside the
    // changed element 3.
    EXPECT_EQ(Destn.CarFlag.GetValue(100), "Flag 100");
    EXPECT_EQ(Destn.DPSWinstonPts.GetValue(1, 2), 99);
    EXPECT_EQ(Destn.DPSPointsByFinal.GetValue(2, 1, 1), 7);
    EXPECT_EQ(Destn.WavRaceNext.SpeechText, "Next up");
    EXPECT_EQ(Destn.WavCallResultsOpen[1].Volume, 55);
    EXPECT_EQ(Destn.WavGridsNo.SpeechText.GetValue(2), "Second grid");
    EXPECT_EQ(Destn.PrinterFontHeading.Size, 24);
    EXPECT_EQ(Destn.GapBetweenRounds[3], 9);
    EXPECT_EQ(Destn.RaceStartDescriptions[2].Description, "Grid");
    EXPECT_EQ(Destn.UserMessages.Text.GetValue(1), "Lunch");
    EXPECT_EQ(Destn.UserDefinedReports.Name.GetValue(1), "Report");
    EXPECT_EQ(Destn.TransponderAColoursNum, 2);
    EXPECT_EQ(Destn.TransponderColourName.value(2), "Green");
    EXPECT_EQ(Destn.WavBummer.SpeechText, "Oops");

    // Changing either record afterwards leaves the other alone.
    Source.CarFlag.SetValue(3, QStringLiteral("Gold"));
    // The elements already copied are changed again in the source. If CopyTo let the two records
    // share storage, the 99 in Destn would turn into 1 here and the texts would read Changed.
    Source.DPSWinstonPts.SetValue(1, 2, 1);
    Source.WavRaceNext.SpeechText = QStringLiteral("Changed");
    Source.WavCallResultsOpen[1].Volume = 1;
    Source.WavGridsNo.SpeechText.SetValue(2, QStringLiteral("Changed"));
    Source.UserMessages.Text.SetValue(1, QStringLiteral("Changed"));
    Source.TransponderColourName[2] = QStringLiteral("Blue");
    EXPECT_EQ(Destn.CarFlag.GetValue(3), "Purple");
    EXPECT_EQ(Destn.DPSWinstonPts.GetValue(1, 2), 99);
    EXPECT_EQ(Destn.WavRaceNext.SpeechText, "Next up");
    EXPECT_EQ(Destn.WavCallResultsOpen[1].Volume, 55);
    EXPECT_EQ(Destn.WavGridsNo.SpeechText.GetValue(2), "Second grid");
    EXPECT_EQ(Destn.UserMessages.Text.GetValue(1), "Lunch");
    EXPECT_EQ(Destn.TransponderColourName.value(2), "Green");

    // Now the other direction: the destination is changed, and the source must still hold its
    // defaults, here 40V and the countdown file name.
    Destn.FreqConv2.SetValue(62, QStringLiteral("X"));
    Destn.WavCountdown1.FileName.SetValue(14, QStringLiteral("Other"));
    EXPECT_EQ(Source.FreqConv2.GetValue(62), "40V");
    EXPECT_EQ(Source.WavCountdown1.FileName.GetValue(14), "Countdown last 10");
}

TEST(PreferencesCopy, DestinationKeepsItsLoadState)
{
    TPreferences Source, Destn;
    // The file is never opened here; its address only serves as a pointer that can be recognised
    // after the copy.
    TTextFile File;
    // Source and destination hold opposite flags, so a flag that was copied would show as false in
    // Destn.
    Source.DoNotLoadTransponders = false;
    Source.DoNotLoadMasterSlave = false;
    Destn.DoNotLoadTransponders = true;
    Destn.DoNotLoadMasterSlave = true;
    Destn.FReadFile = &File;
    Source.CopyTo(Destn);
    EXPECT_TRUE(Destn.DoNotLoadTransponders);
    EXPECT_TRUE(Destn.DoNotLoadMasterSlave);
    EXPECT_EQ(Destn.FReadFile, &File);

    // The other way round as well: a source's flags never travel.
    TPreferences Other;
    // Destn has both flags set and a file pointer, while Other is new, so a flag or pointer
    // carried over would show up as true or as not null.
    Destn.CopyTo(Other);
    EXPECT_FALSE(Other.DoNotLoadTransponders);
    EXPECT_EQ(Other.FReadFile, nullptr);
}

TEST(PreferencesCopy, ShorterListsLeaveNoStaleRowsBehind)
{
    TPreferences Source, Destn;
    // These values lie in rows that the source does not fill: Destn writes row 4 of the excluded
    // rounds, while Source writes only row 1.
    Destn.SortHeatsExcludedRounds.SetValue(4, 1, 8);
    Destn.DPSPointsByFinal.SetValue(3, 1, 1, 5);
    Destn.WavRaceLeft.SpeechText.SetValue(2, QStringLiteral("left"));
    Destn.UserDefinedReports.PrintFields.SetValue(2, 3, true);
    Source.SortHeatsExcludedRounds.SetValue(1, 1, 2);

    Source.CopyTo(Destn);
    EXPECT_EQ(Destn.SortHeatsExcludedRounds.GetValue(1, 1), 2);
    // A copy that wrote only the source's own rows would leave the 8 here. Row 4 must read 0, as
    // it would in the source, and the second lengths must agree as well.
    EXPECT_EQ(Destn.SortHeatsExcludedRounds.GetValue(4, 1), 0);
    EXPECT_EQ(Destn.SortHeatsExcludedRounds.GetLength2(), Source.SortHeatsExcludedRounds.GetLength2());
    EXPECT_EQ(Destn.DPSPointsByFinal.GetValue(3, 1, 1), 0);
    // Clearing the extra rows must not cost the others: this default lies in the same list and has
    // to survive the copy.
    EXPECT_EQ(Destn.DPSPointsByFinal.GetValue(1, 2, 10), 81);
    EXPECT_EQ(Destn.WavRaceLeft.SpeechText.GetValue(2), "");
    EXPECT_FALSE(Destn.UserDefinedReports.PrintFields.GetValue(2, 3));
}

TEST(PreferencesCopy, SpeechItemsKeepTheDestinationsSavedString)
{
    TPreferences Source, Destn;
    // SavedString stays with the record it is in, although the SpeechText of the same item is
    // copied, as the first copy test shows. Different texts on the two sides reveal which one
    // survived.
    Source.WavRaceNext.SavedString = QStringLiteral("source");
    Destn.WavRaceNext.SavedString = QStringLiteral("destination");
    Source.CopyTo(Destn);
    EXPECT_EQ(Destn.WavRaceNext.SavedString, "destination");
}

// ---------------------------------------------------------------------------------------------

class PreferencesEnforceTest : public ::testing::Test {
protected:
    // Builds a live record with the optional features shown and each switched setting at a value
    // other than its switched-off one, for example input method A, where hiding the transponders
    // gives K. Without that difference a test could not tell a reset from a setting left alone.
    void SetUp() override
    {
        Live = std::make_unique<TPreferences>();
        // The global only borrows the record that Live owns. Assigning a new record to Live
        // destroys the former one, so the global has to be pointed at the new one straight
        // afterwards.
        LivePreferences = Live.get();
        ShowEverything(*Live);
        Live->MultipleMonitorsNormalRace = true;
        Live->MultipleMonitorsCutDownMain = true;
        Live->SelectedDataBase = 3;
        Live->SelectedTrackRecordsPBs = 4;
        Live->RaceInputMethod = u'A';
        Live->MasterSlaveOption = 2;
        Live->HTMLviaLANUse = true;
    }
    // Live is destroyed with the fixture, after this call, so the global is cleared first and does
    // not outlast the record.
    void TearDown() override { LivePreferences = nullptr; }
    // Turns on all six option flags, so that a case can hide one feature and be sure the others
    // play no part.
    static void ShowEverything(TPreferences& P)
    {
        P.OptionsMultipleMonitors = P.OptionsDatabase = P.OptionsFastest = P.OptionsTransponders = true;
        P.OptionsMasterSlave = P.OptionsHTMLviaLAN = true;
    }
    // The six switched settings in one line.
    QString Settings() const
    {
        // Booleans come out as 1 or 0, so after SetUp the line reads 1 1 3 4 A 2 1. The expected
        // strings in the table of cases depend on this order; a setting added here has to be added
        // to each of them.
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(Live->MultipleMonitorsNormalRace)
            .arg(Live->MultipleMonitorsCutDownMain)
            .arg(Live->SelectedDataBase)
            .arg(Live->SelectedTrackRecordsPBs)
            .arg(Live->RaceInputMethod)
            .arg(Live->MasterSlaveOption)
            .arg(Live->HTMLviaLANUse);
    }
    // Owns the record that LivePreferences points to. EnforceViewSettings acts on that record, so
    // the two must stay in step while it runs.
    std::unique_ptr<TPreferences> Live;
};

TEST_F(PreferencesEnforceTest, EachHiddenFeatureSwitchesOffItsSettings)
{
    struct TCase {
        const char* Option;
        // Pointer to the option flag to turn off. It is null in the case that hides nothing, which
        // checks that the settings then stay as they are.
        bool TPreferences::*Field;
        const char* Expected;
    };
    // Each expected line differs from the first only in what the hidden feature controls. Hiding
    // the monitors clears two settings, hiding the transponders turns the input method to K,
    // hiding master/slave turns its option from 2 to 1, and the remaining ones go to 0.
    const TCase Cases[] = {
        {"none hidden", nullptr, "1 1 3 4 A 2 1"},
        {"OptionsMultipleMonitors", &TPreferences::OptionsMultipleMonitors, "0 0 3 4 A 2 1"},
        {"OptionsDatabase", &TPreferences::OptionsDatabase, "1 1 0 4 A 2 1"},
        {"OptionsFastest", &TPreferences::OptionsFastest, "1 1 3 0 A 2 1"},
        {"OptionsTransponders", &TPreferences::OptionsTransponders, "1 1 3 4 K 2 1"},
        {"OptionsMasterSlave", &TPreferences::OptionsMasterSlave, "1 1 3 4 A 1 1"},
        {"OptionsHTMLviaLAN", &TPreferences::OptionsHTMLviaLAN, "1 1 3 4 A 2 0"},
    };
    for (const TCase& Case : Cases) {
        // The framework runs SetUp once for the whole test, so it is called again for each case.
        // Otherwise the settings switched off by one case would still be off in the next.
        SetUp();
        if (Case.Field)
            (*Live).*Case.Field = false;
        Live->EnforceViewSettings();
        EXPECT_EQ(Settings(), Case.Expected) << Case.Option;
    }
}

TEST_F(PreferencesEnforceTest, ActsOnTheLiveRecordWhicheverRecordItIsCalledOn)
{
    // The two records give opposite answers: Local shows the transponders and holds S, while Live
    // hides them and holds A from SetUp. Only Live may change, from A to K, though the call is
    // made on Local.
    TPreferences Local;
    Local.OptionsTransponders = true;
    Local.RaceInputMethod = u'S';
    Live->OptionsTransponders = false;
    Local.EnforceViewSettings();
    EXPECT_EQ(Live->RaceInputMethod, u'K');
    EXPECT_EQ(Local.RaceInputMethod, u'S');

    // The record it is called on does not count, even when it hides the feature itself.
    Live->OptionsTransponders = true;
    Live->RaceInputMethod = u'A';
    // The roles are swapped: Live shows the feature and Local hides it, so the input method must
    // stay as it is in both records.
    Local.OptionsTransponders = false;
    Local.EnforceViewSettings();
    EXPECT_EQ(Live->RaceInputMethod, u'A');
    EXPECT_EQ(Local.RaceInputMethod, u'S');
}

// ---------------------------------------------------------------------------------------------

TEST(PreferencesPassword, KeptAsAHashThatChecksOnlyTheRightPassword)
{
    TPreferences Prefs;
    EXPECT_FALSE(Prefs.HasExitPracticePassword());
    Prefs.SetExitPracticePassword(QStringLiteral("pit lane"));
    EXPECT_TRUE(Prefs.HasExitPracticePassword());
    EXPECT_TRUE(IsPasswordHash(Prefs.ExitPracticePassword));
    EXPECT_FALSE(Prefs.ExitPracticePassword.contains(QStringLiteral("pit")));
    EXPECT_TRUE(Prefs.CheckExitPracticePassword(QStringLiteral("pit lane")));
    // A password one character short must fail, which rules out a check that accepts a matching
    // beginning.
    EXPECT_FALSE(Prefs.CheckExitPracticePassword(QStringLiteral("pit lan")));

    // The hash travels with a copy; saving leaves it as it is.
    TPreferences Copy;
    Prefs.CopyTo(Copy);
    const QString Stored = Copy.ExitPracticePassword;
    // Preparing for a save must leave a value that is already a hash unchanged. Hashing it a
    // second time would give a value the password no longer matches, and the last check of this
    // block would fail.
    Copy.PrepareExitPracticePasswordForSave();
    EXPECT_EQ(Copy.ExitPracticePassword, Stored);
    EXPECT_TRUE(Copy.CheckExitPracticePassword(QStringLiteral("pit lane")));

    // An empty password means none, so the field becomes empty instead of holding the hash of an
    // empty text, and HasExitPracticePassword() is false again.
    Prefs.SetExitPracticePassword(QString());
    EXPECT_FALSE(Prefs.HasExitPracticePassword());
    EXPECT_TRUE(Prefs.ExitPracticePassword.isEmpty());
}

TEST(PreferencesPassword, AnOldScrambledValueChecksAndBecomesAHashWhenSaved)
{
    TPreferences Prefs;
    // As an older file's line reads: the scrambled bytes in the data files' code page.
    const QString Password = QString::fromUtf16(u"\u00ff\u00fe gate \u20ac");
    // The older form is built by hand, because SetExitPracticePassword stores a hash: ScrambleText
    // gives bytes and AnsiToText reads them as text. The euro sign and the two letters beyond
    // ASCII in the password make the test cover the code page as well.
    Prefs.ExitPracticePassword = AnsiToText(ScrambleText(Password));
    EXPECT_FALSE(IsPasswordHash(Prefs.ExitPracticePassword));
    EXPECT_TRUE(Prefs.CheckExitPracticePassword(Password));
    EXPECT_FALSE(Prefs.CheckExitPracticePassword(QStringLiteral("gate")));

    // The new hash must be of the password itself, not of its scrambled form, so the same password
    // has to pass before and after this call, and the partial text has to fail both times.
    Prefs.PrepareExitPracticePasswordForSave();
    EXPECT_TRUE(IsPasswordHash(Prefs.ExitPracticePassword));
    EXPECT_TRUE(Prefs.CheckExitPracticePassword(Password));
    EXPECT_FALSE(Prefs.CheckExitPracticePassword(QStringLiteral("gate")));

    // No password stays no password.
    TPreferences Empty;
    // There is nothing to convert, so the field must stay empty. A hash of the empty text would
    // make the record look as if it had a password.
    Empty.PrepareExitPracticePasswordForSave();
    EXPECT_TRUE(Empty.ExitPracticePassword.isEmpty());
}

TEST(PreferencesPassword, NoScrambledPasswordLooksLikeAHash)
{
    // Every character a password can hold (no control characters) scrambles at the first place to
    // something other than the hash marker's first character.
    const QChar MarkerStart = PasswordHashMarker[0];
    // Going through all 256 byte values tries each character the code page can decode from a
    // single byte, not just the ASCII ones.
    for (int Byte = 0; Byte < 256; ++Byte) {
        const QString Character = AnsiToText(QByteArray(1, static_cast<char>(Byte)));
        if (Character[0].category() == QChar::Other_Control)
            continue;
        // Comparing the first character is enough, since a value that differs there cannot begin
        // with the marker. The added x makes the text longer than the one character under test,
        // and the message gives the byte that failed.
        EXPECT_NE(AnsiToText(ScrambleText(Character + QStringLiteral("x")))[0], MarkerStart) << Byte;
    }
}
