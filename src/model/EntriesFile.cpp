/*
 * Turns the meeting held in the global tables into the lines of an entries file, and reads such a
 * file back into them. Saving composes the whole list of lines in memory and only then writes it.
 * Loading takes the version first and then one line at a time; the version and the number of items
 * on a line decide which values are read and which get defaults. Items are known by position
 * alone, so the append functions and the reader's methods must keep the same order of lines and
 * items. Rows, slots and rounds count from 1, items on a line from 0.
 */
#include "model/EntriesFile.h"
#include "model/DataFileItems.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCodePage.h"
#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/DataLinesAndTexts.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <cmath>

// Layout, line by line (comma text unless said otherwise):
//   1  the version of the writer
//   2  MeetingDateText, the whole line
//   3  FALSE,0,0 (a placeholder)
//   for each race row: R1 .. R10, five lines D1 .. D5 per driver slot, an end line
//   an end line
//   the other classes; an end line
//   MeetingDescription, the whole line; an end line
//   one line per race of the running order; an end line
//   the schedule, when there is one; an end line

namespace {

const QString EntriesFileLogName = QStringLiteral("LoadEntries");

// Bits of an entry's status word.
constexpr int StatusHasRaced = 0;
constexpr int StatusPromoted = 1;
// The other class number fills bits 2 to 6, room for 0 to 31, so class 3 adds 3 times 4, or 12, to
// the word.
constexpr int StatusOtherClassFirst = 2;
constexpr int StatusOtherClassWidth = 5;
constexpr int StatusDisqFromDPS = 7;
constexpr int StatusEntryFeeOwed = 15;

// The version that added the schedule to the file's end.
const QString ScheduleVersion = QStringLiteral("9.1.1.44");

// A turn-dial channel read as 255 means no car number.
constexpr int NoCarId = 255;

// Gives 0 while there are no preferences, and a limit of 0 admits no driver slot.
int MaximumCars() { return LivePreferences ? LivePreferences->MaximumCarsInRace : 0; }

// ---- Values written ----

QString LocaleDecimal(QString Text)
{
    // Numbers are composed with a point and changed only here: where the locale has a decimal
    // comma, 12.50 becomes 12,50.
    const QString Point = QLocale().decimalPoint();
    if (Point != QLatin1String("."))
        Text.replace(QLatin1Char('.'), Point);
    return Text;
}

// The value with exactly two decimals, in the locale's form.
QString TwoDecimals(double Value) { return LocaleDecimal(TwoDecimalsText(Value)); }

// The other reals keep their 5 significant digits, shown with two decimals; a value too large
// for that is written as it stands rather than in a form no reader takes.
QString RealText(double Value)
{
    // 1234.56 is rounded to 1234.6 and written as 1234.60, and 12345.67 is written as 12346.00.
    constexpr int SignificantDigits = 5;
    if (std::fabs(Value) < 99999.5)
        Value = QString::number(Value, 'g', SignificantDigits).toDouble();
    return TwoDecimals(Value);
}

// A schedule time: up to 15 significant digits, as short as the value allows.
QString ScheduleText(double Value)
{
    // The g form drops trailing zeros by itself, but it turns to an exponent for very small and
    // very large values, such as 1e-05 for 0.00001.
    QString Text = QString::number(Value, 'g', 15);
    if (Text.contains(QLatin1Char('e'))) {
        // The plain form gives 0.000010000000000 for that value, which the loop below cuts back to
        // 0.00001.
        Text = QString::number(Value, 'f', 15);
        // The decimal point stops this loop, so zeros in front of it survive: 1e15 keeps its
        // fifteen zeros and then loses only the bare point.
        while (Text.endsWith(QLatin1Char('0')))
            Text.chop(1);
        if (Text.endsWith(QLatin1Char('.')))
            Text.chop(1);
    }
    return LocaleDecimal(Text);
}

// Takes 64 bits so that a 32-bit gap can be negated without overflow, even the lowest one.
QString Number(int64_t Value) { return QString::number(Value); }
QString MinusOneZero(bool Value) { return Value ? QStringLiteral("-1") : QStringLiteral("0"); }
QString Letter(QChar Value) { return QString(Value); }

// A count of zero or less gives an empty list.
QStringList Repeated(const QString& Item, int Count)
{
    QStringList Items;
    for (int i = 0; i < Count; ++i)
        Items.append(Item);
    return Items;
}

// Case matters: L is method 0 and l is method 2. The reader takes any other letter as method 1, so
// a method outside 0 to 2, written as a question mark, comes back as 1.
QString DurationMethodLetter(int Method)
{
    switch (Method) {
    case 0: return QStringLiteral("L");
    case 1: return QStringLiteral("T");
    case 2: return QStringLiteral("l");
    default: return QStringLiteral("?");
    }
}

// ---- Texts written ----

bool HoldsLineBreak(const QString& Text) { return Text.contains(QLatin1Char('\r')) || Text.contains(QLatin1Char('\n')); }

// A text as a message shows it: on one line.
QString EntriesFileOneLine(QString Text)
{
    // The pair is replaced first, so that it becomes one space and not two.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    Text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return Text;
}

// Names a race in messages by its class name and group letter; the row number is not shown.
QString RaceRowText(int Row)
{
    return QStringLiteral("%1 %2").arg(EntriesFileOneLine(TrimText(RaceData->Name.GetValue(Row))), QString(RaceData->Group.GetValue(Row)));
}

QString DriverText(int Row, int Slot)
{
    return QStringLiteral("Driver %1 in race %2").arg(EntriesFileOneLine(TrimText(RaceEntries->Name.GetValue(Row, Slot))), RaceRowText(Row));
}

// An item of comma text: a line break in it would end the line, and the file could no longer be
// read, so the meeting is refused before anything is written. Owner names whose text it is.
QString TextItem(const QString& Text, const std::function<QString()>& Owner, const char* Field)
{
    // Owner is a function so that the description, which looks up names in the tables, is built
    // only when an item is refused.
    if (HoldsLineBreak(Text))
        throw EEntriesFileError(0, QStringLiteral("%1: the %2 holds a line break, which the entries file cannot store - "
                                                  "remove it; the entries were not saved")
                                       .arg(Owner(), QString::fromLatin1(Field)));
    return Text;
}

// A text that fills a line of its own: one holding a line break takes the marked (escaped) form
// the readers understand; any other text is written as it is, marked only when it begins with
// the mark or holds letters the code page lacks, so the file stays as older versions read it.
QString WholeLineText(const QString& Text) { return HoldsLineBreak(Text) ? MarkedText(Text) : CodePageSafeText(Text); }

// ---- The race section written ----

void AppendRaceSettings(QStringList& Lines, int Row, int HeatRounds, int FinalRounds)
{
    // Adds ten lines, R1 to R10, whatever the settings are. ReadRaceBlock takes the first and
    // ReadRaceSettings the other nine, so a line added or dropped here alone would make the reader
    // take a setting for a driver entry.
    const TResizeRaceClass& R = *RaceData;
    const auto Race = [Row] { return QStringLiteral("Race ") + RaceRowText(Row); };
    // EnduroTeamSize is a single value for the whole meeting, repeated in each race row's first
    // line.
    Lines << CommaTextJoin({TextItem(TrimText(R.Name.GetValue(Row)), Race, "class name"), Letter(R.Group.GetValue(Row)),
                            Letter(R.Method.GetValue(Row)), Number(R.FinalsStart.GetValue(Row)),
                            Number(EnduroTeamSize), BooleanToLogText(R.ControlPractice.GetValue(Row)),
                            BooleanToLogText(R.RestrictControlPractice.GetValue(Row)),
                            Number(R.StaggeredSpread.GetValue(Row)), RealText(R.StaggeredGap.GetValue(Row)),
                            BooleanToLogText(R.StaggeredUseSpread.GetValue(Row)), BooleanToLogText(R.SuperPole.GetValue(Row))});
    // The table holds one start method per race row, so these items are all alike.
    Lines << CommaTextJoin(Repeated(Letter(R.Start.GetValue(Row)), HeatRounds + 2));
    // The second item is inverted: N is written when NoMarshalling is true.
    Lines << CommaTextJoin({DurationMethodLetter(R.DurnMth.GetValue(Row)),
                            R.NoMarshalling.GetValue(Row) ? QStringLiteral("N") : QStringLiteral("Y"),
                            R.HeatSort.GetValue(Row) ? QStringLiteral("Y") : QStringLiteral("N"),
                            Number(R.DefaultFinalTime.GetValue(Row))});
    // One heat time per row is repeated here; the reader takes only the first item of this line.
    Lines << CommaTextJoin(Repeated(Number(R.DefaultHeatTime.GetValue(Row)), HeatRounds + 1));
    Lines << CommaTextJoin(Repeated(Number(R.DefaultHeatTime.GetValue(Row)), FinalRounds));

    // Several settings of the row are packed into two whole numbers, which SetRaceFlagsWord and
    // SetRaceSirenWord take apart again on loading.
    const int32_t Flags = RaceFlagsWord(R, Row);
    const int32_t Siren = RaceSirenWord(R, Row);
    const TResizeIntegerX2& Groups = R.InEachGroupAfterSorting;
    // There are 37 items, 0 to 36. The reader finds each by its index, so the six group values
    // must stay scattered as they are (12, 14, 15, 34, 35 and 36), and a new item belongs at the
    // end, behind a version gate of its own.
    Lines << CommaTextJoin({Number(R.MinLap.GetValue(Row)),
                            Number(-int64_t(R.Gap.GetValue(Row))),
                            Number(Flags),
                            Number(Siren),
                            RealText(R.LapDis.GetValue(Row)),
                            Number(R.RefuelDelay.GetValue(Row)),
                            Number(R.RefuelFreq.GetValue(Row)),
                            TextItem(R.Phonetic.GetValue(Row), Race, "phonetic name"),
                            Number(R.NumberFinals.GetValue(Row)),
                            Number(R.NumberHeats.GetValue(Row)),
                            Number(R.MarshalGroup.GetValue(Row)),
                            Number(R.MaximumCarsInRaceByClass.GetValue(Row)),
                            Number(Groups.GetValue(Row, 1)),
                            Number(R.TrackLayout.GetValue(Row)),
                            Number(Groups.GetValue(Row, 2)),
                            Number(Groups.GetValue(Row, 3)),
                            BooleanToLogText(R.ShowInPractice.GetValue(Row)),
                            BooleanToLogText(R.AutoCalcUseRaceFee.GetValue(Row)),
                            MoneyText(R.AutoCalcRaceFee.GetValue(Row)),
                            Letter(R.GapMinsSecs.GetValue(Row)),
                            Number(R.CountdownSoundSet.GetValue(Row)),
                            Number(R.StartRaceSoundSet.GetValue(Row)),
                            Letter(R.GridMethodHeats.GetValue(Row)),
                            Letter(R.SortFinalsMethod.GetValue(Row)),
                            Number(R.DroppedLegs.GetValue(Row)),
                            Number(R.DropHeatsQualifying.GetValue(Row)),
                            Number(R.DropHeatsQualifyingMethod.GetValue(Row)),
                            Number(R.PracticeEliminateDrivers1.GetValue(Row)),
                            Number(R.PracticeEliminateTime1.GetValue(Row)),
                            Letter(R.PracticeEliminateMinSecs1.GetValue(Row)),
                            Number(R.PracticeEliminateDrivers2.GetValue(Row)),
                            Number(R.PracticeEliminateTime2.GetValue(Row)),
                            Letter(R.PracticeEliminateMinSecs2.GetValue(Row)),
                            TextItem(R.RaceDirector.GetValue(Row), Race, "race director"),
                            Number(Groups.GetValue(Row, 4)),
                            Number(Groups.GetValue(Row, 5)),
                            Number(Groups.GetValue(Row, 6))});

    // One item per race row the practice list can name; a practice row's own list is never
    // cut short when it comes before the rows it names.
    QStringList Practice;
    const int PracticeItems = std::max(R.RacesInControlPractice.GetLength(), R.RacesInControlPractice.GetLength(Row));
    for (int k = 1; k <= PracticeItems; ++k)
        Practice << (R.RacesInControlPractice.GetValue(Row, k) ? QStringLiteral("T") : QStringLiteral("F"));
    Lines << CommaTextJoin(Practice);
    // These three lines carry no settings but are counted: the reader skips exactly three lines
    // after the practice list.
    Lines << QString();
    Lines << CommaTextJoin(Repeated(QStringLiteral("1"), HeatRounds + 1));
    Lines << CommaTextJoin(Repeated(QStringLiteral("1"), FinalRounds));
}

// Packs an entry's flags and its other class into one number, which ReadDriverSlot takes apart. An
// entry that has raced, is promoted, is in other class 3 and owes its fee gives 1 + 2 + 12 + 32768
// = 32783.
int32_t StatusWord(int Row, int Slot)
{
    const TResizeDriver& E = *RaceEntries;
    const int32_t OtherClass = E.InAnotherClass.GetValue(Row, Slot);
    // Refused before packing, because a number that did not fit the five bits would come back as a
    // different class.
    if (OtherClass < 0 || OtherClass > MaximumOtherClasses)
        throw EEntriesFileError(0, QStringLiteral("%1 is entered in other class %2, but at most %3 "
                                                  "other classes can be stored - the entries were not saved")
                                       .arg(DriverText(Row, Slot))
                                       .arg(OtherClass)
                                       .arg(MaximumOtherClasses));
    int32_t Status = 0;
    // Only the value 1 sets the bit; any other value in this column or in Promoted comes back as
    // 0.
    if (E.HasRaced.GetValue(Row, Slot) == 1)
        Status = SetBit(Status, StatusHasRaced);
    if (E.Promoted.GetValue(Row, Slot) == 1)
        Status = SetBit(Status, StatusPromoted);
    // Class 0 stands for none and leaves the five bits clear.
    Status = SetBits(Status, StatusOtherClassFirst, StatusOtherClassWidth, OtherClass);
    if (E.DisqFromDPS.GetValue(Row, Slot))
        Status = SetBit(Status, StatusDisqFromDPS);
    if (E.EntryFeeOwed.GetValue(Row, Slot))
        Status = SetBit(Status, StatusEntryFeeOwed);
    return Status;
}

// Adds five lines, D1 to D5, whichever form the frequencies take. The reader counts on five when
// it passes over a slot beyond the limit.
void AppendDriverSlot(QStringList& Lines, int Row, int Slot, int HeatRounds)
{
    TResizeDriver& E = *RaceEntries;
    const auto Driver = [Row, Slot] { return DriverText(Row, Slot); };
    Lines << CommaTextJoin({TextItem(TrimText(E.Name.GetValue(Row, Slot)), Driver, "name"),
                            Number(E.ID1.GetValue(Row, Slot)), TextItem(E.Club.GetValue(Row, Slot), Driver, "club"),
                            Number(E.FreqUsed.GetValue(Row, Slot)), Number(StatusWord(Row, Slot)),
                            MoneyText(E.EntryFees.GetValue(Row, Slot)),
                            TextItem(TrimText(E.Specs.GetValue(Row, Slot)), Driver, "specs"),
                            Number(E.Grids2.GetValue(Row, Slot)), Number(E.Skill.GetValue(Row, Slot)),
                            Number(E.ID3.GetValue(Row, Slot)), Number(E.UserField1.GetValue(Row, Slot)),
                            TextItem(TrimText(E.FeeReason.GetValue(Row, Slot)), Driver, "fee reason"),
                            E.SendHTMLviaEmail.GetValue(Row, Slot) ? QStringLiteral("1") : QStringLiteral("0"),
                            Letter(E.EntryPaidBy.GetValue(Row, Slot)), MoneyText(E.EntryFeeCash.GetValue(Row, Slot)),
                            MoneyText(E.EntryFeePayPal.GetValue(Row, Slot)),
                            MoneyText(E.EntryFeeBankDeposit.GetValue(Row, Slot))});

    // FreqBand1 picks the form, 0 meaning listed frequencies. In the other form the marker, the
    // channel and the band go out as one item, comma included: channel 12 on band 3 gives the
    // marker followed by 12,3.
    if (E.FreqBand1.GetValue(Row, Slot) != 0) {
        // A turn-dial radio (or an open one, band -1): the end line, the channel and the band.
        Lines << CommaTextJoin({GetEndOfSectionMarker() + Number(E.FreqBand2.GetValue(Row, Slot)) + QLatin1Char(',') +
                                Number(E.FreqBand1.GetValue(Row, Slot))});
    } else {
        // The number of frequencies is not stored; the reader takes it from the number of items.
        QStringList Frequencies;
        for (int k = 1; k <= E.Frequencies.GetLength(Row, Slot); ++k)
            Frequencies << TextItem(ConvertFrequencyText(E.Frequencies.GetValue(Row, Slot, k), 3), Driver, "frequency");
        Lines << CommaTextJoin(Frequencies);
    }

    // A null character must not reach the text file. It is replaced in the table itself, so saving
    // changes the entry in memory, and this is why the entries are not taken as const here.
    if (E.ID2.GetValue(Row, Slot) == QChar(u'\0'))
        E.ID2.SetValue(Row, Slot, QChar(u' '));
    Lines << CommaTextJoin({Number(E.Hand.GetValue(Row, Slot)), Number(E.Prevrace.GetValue(Row, Slot)),
                            Letter(E.ID2.GetValue(Row, Slot))});

    // One item per heat round; final rounds have no value on this line.
    QStringList Grid;
    for (int n = 1; n <= HeatRounds; ++n)
        Grid << Number(E.PreCalc.GetValue(Row, Slot, n));
    Lines << CommaTextJoin(Grid);

    // Items 0 to 2, 5, 8 and 9 are fixed fillers that hold the others in place: the reader looks
    // for AMBrc at 3, the phonetic name at 4, the car ID at 6, AutoCalcFees at 7 and the misc
    // items from 10 on.
    QStringList Last = {QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"),
                        Number(E.AMBrc.GetValue(Row, Slot)), TextItem(E.Phonetic.GetValue(Row, Slot), Driver, "phonetic name"),
                        QStringLiteral("0"),
                        Number(E.AMBrcCarId.GetValue(Row, Slot)), BooleanToText(E.AutoCalcFees.GetValue(Row, Slot)),
                        BooleanToText(false), BooleanToText(false)};
    for (int k = 1; k <= E.AutoCalcMiscItems.GetLength(Row, Slot); ++k)
        Last << Number(E.AutoCalcMiscItems.GetValue(Row, Slot, k));
    Lines << CommaTextJoin(Last);
}

// ---- Items read ----

using TLineItems = TLineItemsOf<EEntriesFileError>;

// A method counts as known when it has a description.
bool IsRaceMethod(QChar Method) { return !RaceMethodDescription(Method).isEmpty(); }

// Raises a to z only; an accented letter or any other character passes unchanged.
QChar UpperLetter(QChar Letter)
{
    return (Letter >= QLatin1Char('a') && Letter <= QLatin1Char('z')) ? Letter.toUpper() : Letter;
}

}  // namespace

// A line number of 0 leaves out the prefix, as for data refused while saving, when no line of a
// file is to blame.
EEntriesFileError::EEntriesFileError(int LineNumber, const QString& Problem)
    : ETarvexError(LineNumber > 0 ? QStringLiteral("Entries file, line %1: %2").arg(LineNumber).arg(Problem) : Problem),
      FLineNumber(LineNumber)
{
}

// The main file and its temporary copy share folder and base name and differ only in the
// extension.
QString EntriesFileName(const QString& Folder, bool TempCopy)
{
    return JoinPath(Folder, RaceEntriesMain + (TempCopy ? EntriesTempExtension : RaceEntriesExt));
}

// ---------------------------------------------------------------------------------------------
// Writing

QStringList EntriesFileLines()
{
    // Taken once, so that all rows are written with the same numbers of rounds and the same limit
    // on cars.
    const int HeatRounds = NumberOfHeatRounds;
    const int FinalRounds = NumberOfFinalRounds;
    const int Cars = MaximumCars();
    const QString End = GetEndOfSectionMarker();

    QStringList Lines;
    // The writing program's own version goes first; on loading it decides which of the later items
    // are looked at.
    Lines << ExeVersion + QLatin1Char('.') + ExeRelease;
    Lines << WholeLineText(MeetingDateText);
    Lines << CommaTextJoin({BooleanToText(false), QStringLiteral("0"), QStringLiteral("0")});

    // A meeting without race rows still gets the block of row 1, with its defaults.
    const int Rows = std::max(1, RaceData->Name.GetLength());
    for (int Row = 1; Row <= Rows; ++Row) {
        AppendRaceSettings(Lines, Row, HeatRounds, FinalRounds);
        // Slots beyond the overall limit are not written: with a limit of 10, a row of 12 slots is
        // saved as 10.
        const int Slots = std::min(Cars, RaceEntries->Name.GetLength(Row));
        for (int Slot = 1; Slot <= Slots; ++Slot)
            AppendDriverSlot(Lines, Row, Slot, HeatRounds);
        // This end line closes the row's drivers, and the one after the loop closes the list of
        // rows, so two of them follow the last race.
        Lines << End;
    }
    Lines << End;

    QStringList Others;
    // The preferences set how many names are written, not the length of OtherClassNames.
    for (int k = 1; k <= LivePreferences->DPSInitAltClasses.GetLength(); ++k)
        Others << TextItem(OtherClassNames->GetValue(k), [k] { return QStringLiteral("Other class %1").arg(k); }, "name");
    // The names take a line even when there are none, since ReadTail takes the first line after
    // the race rows as the names without testing it for the end line.
    Lines << CommaTextJoin(Others) << End;
    Lines << WholeLineText(MeetingDescription) << End;

    const TResizeOverall& O = *OverallRaces;
    // DoNotCallCountdown comes last because it is the one item here that the reader allows a file
    // to lack.
    for (int i = 1; i <= O.RacePointer.GetLength(); ++i)
        Lines << CommaTextJoin({Number(O.RacePointer.GetValue(i)), Number(O.RoundNo.GetValue(i)),
                                Number(O.RaceTime.GetValue(i)), Letter(O.StartMethod.GetValue(i)),
                                Number(O.PriorGap.GetValue(i)), MinusOneZero(O.DoNotCallCountdown.GetValue(i))});
    Lines << End;
    // Without a schedule no line is written, not even an empty one: ReadTail recognises this by
    // finding the end line in the schedule's place.
    if (O.ScheduleTime.GetLength() > 0) {
        QStringList Times;
        for (int k = 1; k <= O.ScheduleTime.GetLength(); ++k)
            Times << ScheduleText(O.ScheduleTime.GetValue(k));
        Lines << CommaTextJoin(Times);
    }
    Lines << End;
    return Lines;
}

void SaveEntriesFile(const QString& FileName, const TBeforeReplace& BeforeReplace)
{
    // Composed first: data the file cannot hold is refused before the disk is touched.
    const QStringList Lines = EntriesFileLines();
    SafeWriteTextFile(
        FileName,
        [&](TTextFile& File) {
            for (const QString& Line : Lines)
                File.WriteLine(Line);
        },
        BeforeReplace);
}

// Amounts of money: always to the cent, never rounded further nor put in exponent form,
// whatever their size.
QString MoneyText(double Value) { return TwoDecimals(Value); }

// ---------------------------------------------------------------------------------------------
// Reading

QString TEntriesFileReader::NextLine(bool Trace)
{
    // NextTailLine tests for the end itself before it calls this method, so this message arises
    // only up to the end of the race rows.
    if (FFile->Eof())
        EndsEarly(QStringLiteral("before the meeting's race rows do"));
    const QString Line = FFile->ReadLine();
    // Counted straight after the read, so that errors raised while the line is taken apart name
    // that line.
    ++FLineNumber;
    if (Trace)
        LogText(EntriesFileLogName, QStringLiteral("Read: ") + Line);
    return Line;
}

// Gives the next line behind the race rows, or false where an older file simply stops. Line is
// then unchanged, and the caller returns with what it has read so far.
bool TEntriesFileReader::NextTailLine(QString& Line, const QString& Where)
{
    if (!FFile->Eof()) {
        Line = NextLine();
        return true;
    }
    // Files from the version that added the schedule always run on to the end line behind it;
    // one of them that ends sooner has lost its end, and what follows with it.
    if (Passes(ScheduleVersion))
        EndsEarly(Where);
    return false;
}

void TEntriesFileReader::EndsEarly(const QString& Where) const
{
    throw EEntriesFileError(FLineNumber + 1, QStringLiteral("the file ends ") + Where);
}

// True when the file's version is Gate or later. It compares the version that ReadVersion stores,
// so it may be asked only after that call.
bool TEntriesFileReader::Passes(const QString& Gate) const
{
    return CompareVersions(FFileVersion, QStringLiteral(">="), Gate);
}

bool TEntriesFileReader::Passes(const char* Gate) const { return Passes(QString::fromLatin1(Gate)); }

QString TEntriesFileReader::ReadVersion()
{
    FFileVersion = TrimText(NextLine(false));
    if (FFileVersion.isEmpty())
        throw EEntriesFileError(FLineNumber, QStringLiteral("the version line is empty"));
    // Every later line is read by the version: a damaged one would have them taken by a guess.
    const TFileVersionVerdict Verdict = JudgeFileVersion(FFileVersion);
    // A damaged version stops the load, while a newer one is only announced and the file is then
    // read by the same gates.
    if (Verdict == TFileVersionVerdict::Damaged)
        throw EEntriesFileError(FLineNumber, QStringLiteral("the version line is not a version: ") + FFileVersion);
    if (Verdict == TFileVersionVerdict::Newer)
        TellNewerFileVersion(FFile->FileName(), FFileVersion);
    return FFileVersion;
}

void TEntriesFileReader::ReadMeeting()
{
    // The date was written with WholeLineText, so its marked form has to be undone before the text
    // is parsed.
    ParseDateTimeText(QLatin1Char('I'), DataLineToText(NextLine()), MeetingDateText);
    NextLine();  // a placeholder

    int Row = 0;
    for (;;) {
        // The line is either the end line behind the last race or the first line of another block.
        // It can be read only once, so it is handed on to ReadRaceBlock.
        const QString Line = NextLine();
        if (IsEndOfSection(Line))
            break;
        ReadRaceBlock(++Row, Line);
    }
    ReadTail();
}

// Reads one race's settings and drivers up to the row's end line. Values go straight into the
// tables, so an error halfway leaves everything before it already stored.
void TEntriesFileReader::ReadRaceBlock(int Row, const QString& FirstLine)
{
    TResizeRaceClass& R = *RaceData;
    const TLineItems First(FirstLine, FLineNumber);
    // Five items are demanded; those after them have defaults for lines that lack them, such as a
    // spread of 12 and a gap of 0.75.
    First.Require(5, QStringLiteral("race row"));
    R.Name.SetValue(Row, First.Item(0));
    ConvertArrayElementCase(R.Name, Row);
    QString Group = First.Item(1);
    ConvertCase(Group);
    // Tested before Group[0] is taken, which needs at least one character.
    if (Group.isEmpty())
        First.Damaged(QStringLiteral("the group letter is missing"));
    R.Group.SetValue(Row, Group[0]);
    const QChar Method = First.Letter(2);
    // A method without a description becomes finals rather than stopping the load.
    R.Method.SetValue(Row, IsRaceMethod(Method) ? Method : QChar(RACE_METHOD_FINALS));
    R.FinalsStart.SetValue(Row, First.Integer(3));
    // Each race row carries this one setting, so the last row read decides it.
    EnduroTeamSize = uint16_t(First.Integer(4));
    R.ControlPractice.SetValue(Row, First.FlagOr(5, false));
    R.RestrictControlPractice.SetValue(Row, First.FlagOr(6, false));
    R.StaggeredSpread.SetValue(Row, First.IntegerOr(7, 12));
    R.StaggeredGap.SetValue(Row, First.RealOr(8, 0.75));
    R.StaggeredUseSpread.SetValue(Row, First.FlagOr(9, true));
    R.SuperPole.SetValue(Row, First.FlagOr(10, false));
    AddStatusBarMessage(QStringLiteral("Loaded: ") + R.Name.GetValue(Row), QString());

    // Has to come before the driver loop, because its nine lines stand between the row's first
    // line and its first driver.
    ReadRaceSettings(Row);

    const int Cars = MaximumCars();
    int Slot = 0;
    for (;;) {
        const QString Line = NextLine(false);
        if (IsEndOfSection(Line))
            break;
        ++Slot;
        // Slots count from 1, so with a limit of 10 the eleventh driver is the first one announced
        // and passed over.
        if (Slot <= Cars) {
            ReadDriverSlot(Row, Slot, Line);
            continue;
        }
        ShowMeetingNotice(47, QStringLiteral("\r\n%1\r\n(Overall maximum cars in any race set to %2 - this data is at "
                                             "position %3)")
                                  .arg(Line)
                                  .arg(Cars)
                                  .arg(Slot));
        // Drops the other four lines of the slot; left unread, the next of them would be taken for
        // a driver's first line.
        for (int i = 0; i < 4; ++i)
            NextLine(false);
    }
}

// Takes the lines R2 to R10. Where a version gate fails, the column is not touched and keeps the
// value it held before the load.
void TEntriesFileReader::ReadRaceSettings(int Row)
{
    TResizeRaceClass& R = *RaceData;

    // The line is read in a statement of its own, here and below, because C++ does not fix the
    // order in which arguments are evaluated: read inside the constructor call, the line could be
    // paired with the number of the one before it.
    const QString StartsLine = NextLine();
    const TLineItems Starts(StartsLine, FLineNumber);
    Starts.Require(1, QStringLiteral("start methods"));
    // Each item overwrites the one before, so the last one decides. A letter without a description
    // becomes START_HEADS_UP.
    for (int i = 0; i < Starts.Count(); ++i) {
        QChar Start = UpperLetter(Starts.Letter(i));
        if (GetDescriptionByKey(LivePreferences->RaceStartDescriptions, 7, Start).isEmpty())
            Start = QChar(START_HEADS_UP);
        R.Start.SetValue(Row, Start);
    }

    const QString TimingLine = NextLine();
    const TLineItems Timing(TimingLine, FLineNumber);
    Timing.Require(3, QStringLiteral("timing"));
    const QString Duration = Timing.Item(0);
    // L gives 0, l gives 2 and anything else gives 1, the reverse of DurationMethodLetter.
    R.DurnMth.SetValue(Row, Duration == QLatin1String("L") ? 0 : Duration == QLatin1String("l") ? 2 : 1);
    R.NoMarshalling.SetValue(Row, Timing.Item(1) == QLatin1String("N"));
    R.HeatSort.SetValue(Row, Timing.Item(2) == QLatin1String("Y"));
    if (Passes("9.3.2.17"))
        R.DefaultFinalTime.SetValue(Row, Timing.IntegerOr(3, 0));

    const QString HeatTimesLine = NextLine();
    const TLineItems HeatTimes(HeatTimesLine, FLineNumber);
    HeatTimes.Require(1, QStringLiteral("heat times"));
    R.DefaultHeatTime.SetValue(Row, HeatTimes.Integer(0));
    // Follows the heat time because it may copy it: a final time of 0 with a heat time of 5 ends
    // as 5 for both.
    if (R.DefaultFinalTime.GetValue(Row) == 0)
        R.DefaultFinalTime.SetValue(Row, R.DefaultHeatTime.GetValue(Row));

    const QString FinalTimesLine = NextLine();
    const TLineItems FinalTimes(FinalTimesLine, FLineNumber);
    if (FinalTimes.Count() >= 2) {
        for (int i = 0; i < FinalTimes.Count() - 1; ++i)
            R.DefaultHeatTime.SetValue(Row, FinalTimes.Integer(i));
    }

    const QString SettingsLine = NextLine();
    const TLineItems S(SettingsLine, FLineNumber);
    S.Require(7, QStringLiteral("race settings"));
    TResizeIntegerX2& Groups = R.InEachGroupAfterSorting;
    R.MinLap.SetValue(Row, S.Integer(0));
    // The writer stores the gap negated, which keeps it clear of the test for old seconds: a gap
    // of 1200 is written as -1200 and comes back as 1200, while a positive 1200 is divided by 60
    // to give 20. Positive values up to 999 are taken as they stand.
    int32_t Gap = S.Integer(1);
    if (Gap > 999)
        Gap /= 60;  // an old file held seconds
    R.Gap.SetValue(Row, Gap < 0 ? -Gap : Gap);
    const int32_t Flags = S.Integer(2);
    SetRaceFlagsWord(R, Row, Flags);
    SetRaceSirenWord(R, Row, S.Integer(3));
    R.LapDis.SetValue(Row, S.Real(4));
    R.RefuelDelay.SetValue(Row, S.Integer(5));
    R.RefuelFreq.SetValue(Row, S.Integer(6));
    R.Phonetic.SetValue(Row, S.Item(7));
    R.NumberFinals.SetValue(Row, S.IntegerOr(8, 1));
    R.NumberHeats.SetValue(Row, S.IntegerOr(9, 3));
    R.MarshalGroup.SetValue(Row, S.IntegerOr(10, 0));
    R.MaximumCarsInRaceByClass.SetValue(Row, S.IntegerOr(11, 0));
    Groups.SetValue(Row, 1, S.IntegerOr(12, 0));
    R.TrackLayout.SetValue(Row, ValidateTrackLayouts(S.IntegerOr(13, 0)));
    // The first group's value stands in for groups 2, 3 and 4 where the line lacks them: with 8 in
    // item 12 and no item 14, group 2 gets 8 as well.
    const int32_t FirstGroup = Groups.GetValue(Row, 1);
    if (Passes("9.2.1.13")) {
        Groups.SetValue(Row, 2, S.IntegerOr(14, FirstGroup));
        Groups.SetValue(Row, 3, S.IntegerOr(15, FirstGroup));
    }
    if (Passes("9.3.1.18"))
        R.ShowInPractice.SetValue(Row, S.FlagOr(16, true));
    if (Passes("9.3.3.21")) {
        R.AutoCalcUseRaceFee.SetValue(Row, S.FlagOr(17, true));
        R.AutoCalcRaceFee.SetValue(Row, S.RealOr(18, 0.0));
    }
    if (Passes("9.4.1.24"))
        R.GapMinsSecs.SetValue(Row, S.LetterOrEmpty(19, QChar(u'M')));
    if (Passes("9.4.1.69")) {
        // Only the first character's digit counts.
        for (const auto& [Item, Column] : {std::pair{20, &R.CountdownSoundSet}, std::pair{21, &R.StartRaceSoundSet}}) {
            // An empty item means set 1. The digit test comes before digitValue, which gives -1
            // for a character that is no digit.
            const QString Text = S.Item(Item);
            if (!Text.isEmpty() && !Text[0].isDigit())
                S.Damaged(QStringLiteral("item %1 (\"%2\") is not a sound set number").arg(Item + 1).arg(Text));
            Column->SetValue(Row, Text.isEmpty() ? 1 : Text[0].digitValue());
        }
    }
    if (Passes("9.4.1.70"))
        R.GridMethodHeats.SetValue(Row, S.LetterOrEmpty(22, QChar(u'R')));
    if (Passes("9.4.1.72")) {
        R.SortFinalsMethod.SetValue(Row, S.LetterOrEmpty(23, QChar(u'B')));
        R.DroppedLegs.SetValue(Row, S.IntegerOrEmpty(24, 0));
        R.DropHeatsQualifying.SetValue(Row, S.IntegerOrEmpty(25, 0));
        R.DropHeatsQualifyingMethod.SetValue(Row, S.IntegerOrEmpty(26, 1));
    }
    if (Passes("9.5.2.23")) {
        R.PracticeEliminateDrivers1.SetValue(Row, S.IntegerOr(27, 0));
        R.PracticeEliminateTime1.SetValue(Row, S.IntegerOr(28, 0));
        R.PracticeEliminateMinSecs1.SetValue(Row, S.LetterOrEmpty(29, QChar(u'M')));
        R.PracticeEliminateDrivers2.SetValue(Row, S.IntegerOr(30, 0));
        R.PracticeEliminateTime2.SetValue(Row, S.IntegerOr(31, 0));
        R.PracticeEliminateMinSecs2.SetValue(Row, S.LetterOrEmpty(32, QChar(u'M')));
    }
    if (Passes("9.5.2.27"))
        R.RaceDirector.SetValue(Row, S.Item(33));
    if (Passes("9.6.1.7"))
        Groups.SetValue(Row, 4, S.IntegerOr(34, FirstGroup));
    // The Super Pole group's size and its direct qualifiers: kept as read, so that a Super Pole
    // runs (and its drivers are seeded and promoted) after a reload as before it.
    if (Passes("2018.1.4")) {
        Groups.SetValue(Row, 5, S.IntegerOr(35, 0));
        Groups.SetValue(Row, 6, S.IntegerOr(36, 0));
    }

    // Only a capital T counts as true. The number of items on the line decides how many are set,
    // so the list may name rows that have not been read yet.
    const QString PracticeLine = NextLine();
    const TLineItems Practice(PracticeLine, FLineNumber);
    for (int k = 1; k <= Practice.Count(); ++k)
        R.RacesInControlPractice.SetValue(Row, k, Practice.Item(k - 1) == QLatin1String("T"));

    for (int i = 0; i < 3; ++i)
        NextLine();  // an empty line and two placeholders
}

// Reads the five lines of one slot. The first is passed in, since ReadRaceBlock had to read it to
// test for the end line.
void TEntriesFileReader::ReadDriverSlot(int Row, int Slot, const QString& FirstLine)
{
    TResizeDriver& E = *RaceEntries;
    const int HeatRounds = NumberOfHeatRounds;

    const TLineItems D(FirstLine, FLineNumber);
    // Items 0 to 8 have to be there; the ones after them may be missing in older files.
    D.Require(9, QStringLiteral("driver entry"));
    E.Name.SetValue(Row, Slot, D.Item(0));
    ConvertArrayElementCaseX2(E.Name, Row, Slot);
    // A blank ID is stored as 0, where reading it as a number would be an error.
    E.ID1.SetValue(Row, Slot, TrimText(D.Item(1)).isEmpty() ? 0 : D.Integer(1));
    E.Club.SetValue(Row, Slot, D.Item(2));
    ConvertArrayElementCaseX2(E.Club, Row, Slot);
    const int32_t FreqUsed = D.Integer(3);
    // A stored 0 becomes 1, so a loaded entry does not hold 0 here.
    E.FreqUsed.SetValue(Row, Slot, FreqUsed == 0 ? 1 : FreqUsed);

    const int32_t Status = D.Integer(4);
    E.HasRaced.SetValue(Row, Slot, GetBits(Status, StatusHasRaced, 1));
    E.Promoted.SetValue(Row, Slot, GetBits(Status, StatusPromoted, 1));
    // In a status of 14, bit 1 marks the entry as promoted, and the remaining 12 moved down two
    // places gives class 3.
    int32_t OtherClass = GetBits(Status, StatusOtherClassFirst, StatusOtherClassWidth);
    // The file's own class names come only later, in ReadTail, so the limit here is the list of
    // names that OtherClassNames already holds when the entries are read.
    if (OtherClass > OtherClassNames->GetLength()) {
        ShowMeetingNotice(46, QStringLiteral("%1 in Race %2 has a value of %3, which exceeds the number set up for this "
                                             "meeting, this value has been cleared (switched off)\r\nGo to Prefereneces, "
                                             "\"Other Classes\" to set up additional values for this meeting")
                                  .arg(E.Name.GetValue(Row, Slot), RaceRowText(Row))
                                  .arg(OtherClass));
        OtherClass = 0;
    }
    E.InAnotherClass.SetValue(Row, Slot, OtherClass);
    E.DisqFromDPS.SetValue(Row, Slot, GetBits(Status, StatusDisqFromDPS, 1) != 0);
    E.EntryFeeOwed.SetValue(Row, Slot, GetBits(Status, StatusEntryFeeOwed, 1) != 0);

    const double Fees = D.Real(5);
    E.EntryFees.SetValue(Row, Slot, Fees);
    E.Specs.SetValue(Row, Slot, D.Item(6));
    ConvertArrayElementCaseX2(E.Specs, Row, Slot);
    E.Grids2.SetValue(Row, Slot, D.Integer(7));
    E.Skill.SetValue(Row, Slot, D.Integer(8));
    E.ID3.SetValue(Row, Slot, D.IntegerOr(9, 0));
    E.UserField1.SetValue(Row, Slot, D.IntegerOr(10, 0));
    E.FeeReason.SetValue(Row, Slot, TrimText(D.Item(11)));
    E.SendHTMLviaEmail.SetValue(Row, Slot, D.Item(12) == QLatin1String("1"));
    QChar PaidBy = D.LetterOrEmpty(13, QChar(FEE_PAID_NOT_RECORDED));
    // A blank letter counts as not recorded, just like a missing one.
    if (PaidBy == QLatin1Char(' '))
        PaidBy = QChar(FEE_PAID_NOT_RECORDED);
    E.EntryPaidBy.SetValue(Row, Slot, PaidBy);
    double Cash = 0, PayPal = 0, Bank = 0;
    // The three amounts are used only when all are present. Otherwise the whole fee goes to the
    // way it was paid: 20 marked as cash gives 20 in cash and 0 for the other two. With no payment
    // recorded, all three stay 0.
    if (D.Count() >= 17) {
        Cash = D.Real(14);
        PayPal = D.Real(15);
        Bank = D.Real(16);
    } else if (PaidBy == QChar(FEE_PAID_BANK_DEPOSIT)) {
        Bank = Fees;  // files from before the split of payments
    } else if (PaidBy == QChar(FEE_PAID_CASH)) {
        Cash = Fees;
    } else if (PaidBy == QChar(FEE_PAID_PAYPAL)) {
        PayPal = Fees;
    }
    E.EntryFeeCash.SetValue(Row, Slot, Cash);
    E.EntryFeePayPal.SetValue(Row, Slot, PayPal);
    E.EntryFeeBankDeposit.SetValue(Row, Slot, Bank);

    // Frequencies: the turn-dial form (the end line, channel and band) or the listed ones.
    QString FrequencyLine = NextLine();
    if (FrequencyLine.isEmpty())
        FrequencyLine = QStringLiteral(",");
    const TLineItems Frequencies(PrepareCommaText(FrequencyLine), FLineNumber);
    // Cleared first, so that an entry with listed frequencies ends with FreqBand1 at 0, the value
    // by which AppendDriverSlot picks the listed form.
    E.FreqBand1.SetValue(Row, Slot, 0);
    E.FreqBand2.SetValue(Row, Slot, 0);
    for (int k = 1; k <= Frequencies.Count(); ++k) {
        const QString Item = Frequencies.Item(k - 1);
        // Every text begins with an empty one, so without the first test an empty marker would
        // turn an ordinary frequency into the turn-dial form.
        if (!EndOfSectionRead1.isEmpty() && Item.startsWith(EndOfSectionRead1)) {
            const TLineItems Bands(Item.mid(EndOfSectionRead1.size()), FLineNumber);
            // What follows the marker is comma text of its own: 12,3 gives channel 12 on band 3. A
            // missing band becomes 1 and not 0, so the entry keeps the turn-dial form when it is
            // saved again.
            E.FreqBand2.SetValue(Row, Slot, Bands.IntegerOr(0, 0));
            E.FreqBand1.SetValue(Row, Slot, Bands.IntegerOr(1, 1));
            break;
        }
        E.Frequencies.SetValue(Row, Slot, k, Item);
    }

    const QString ThirdLine = PrepareCommaText(NextLine());
    const TLineItems Third(ThirdLine, FLineNumber);
    Third.Require(2, QStringLiteral("driver's hand and ID2"));
    E.Hand.SetValue(Row, Slot, Third.Integer(0));
    E.Prevrace.SetValue(Row, Slot, Third.Integer(1));
    // A missing letter becomes a space, the same value the writer puts in place of a null
    // character.
    const QChar ID2 = UpperLetter(Third.LetterOrEmpty(2, QChar(u' ')));
    E.ID2.SetValue(Row, Slot, ValidateID2Value(ID2, QStringLiteral("driver: ") + E.Name.GetValue(Row, Slot), *LivePreferences));

    const QString GridLine = NextLine();
    const TLineItems Grid(GridLine, FLineNumber);
    // The smaller count wins: from a file with 6 heat rounds, a meeting set to 4 takes the first 4
    // values, and a shorter line sets only the rounds it has.
    for (int n = 1; n <= std::min(HeatRounds, Grid.Count()); ++n)
        E.PreCalc.SetValue(Row, Slot, n, Grid.Integer(n - 1));

    const QString LastLine = NextLine();
    const TLineItems Last(LastLine, FLineNumber);
    // The three fillers in front are not looked at, but they have to be there to bring AMBrc to
    // item 3.
    Last.Require(4, QStringLiteral("driver's transponder"));
    E.AMBrc.SetValue(Row, Slot, Last.Integer(3));
    E.Phonetic.SetValue(Row, Slot, Last.Count() > 4 ? Last.Item(4) : QString());
    // Stays 0 for files before the gate and for short lines. A stored 255 also becomes 0, so none
    // of these entries has a car ID.
    int32_t CarId = 0;
    if (Passes("9.3.2.20") && Last.Count() > 6)
        CarId = Last.Integer(6);
    E.AMBrcCarId.SetValue(Row, Slot, CarId == NoCarId ? 0 : CarId);
    // Item 7 is read only when the line also has items 8 and 9; on a shorter line AutoCalcFees is
    // left as it was.
    if (Last.Count() >= 10)
        E.AutoCalcFees.SetValue(Row, Slot, Last.Flag(7));
    // The misc items start at index 10: a line of 13 items gives k from 1 to 3, taken from items
    // 10, 11 and 12.
    for (int k = 1; k + 9 < Last.Count(); ++k)
        E.AutoCalcMiscItems.SetValue(Row, Slot, k, Last.Integer(9 + k));
}

// Reads what follows the race rows. A return on a missing line is the regular end of an older
// file; for a file that passes the schedule's version, NextTailLine raises an error instead.
void TEntriesFileReader::ReadTail()
{
    const int HeatRounds = NumberOfHeatRounds;
    // The running order holds heats and finals alike, so its round numbers are measured against
    // both together.
    const int AllRounds = NumberOfHeatRounds + NumberOfFinalRounds;
    QString Line;
    // An older file may end before its description: the meeting then has none, not the one of
    // the meeting read before it.
    MeetingDescription.clear();

    if (!NextTailLine(Line, QStringLiteral("before the other classes")))
        return;
    const TLineItems Others(Line, FLineNumber);
    // Names are set one by one from the front; a line with fewer names leaves the later ones in
    // the list as they were.
    for (int k = 1; k <= Others.Count(); ++k) {
        OtherClassNames->SetValue(k, Others.Item(k - 1));
        ConvertArrayElementCase(*OtherClassNames, k);
    }
    // Passes over any lines between the names and their end line. At least one line is read, as
    // the end line itself has to be consumed.
    do {
        if (!NextTailLine(Line, QStringLiteral("inside the other classes")))
            return;
    } while (!IsEndOfSection(Line));

    if (!NextTailLine(Line, QStringLiteral("before the meeting's description")))
        return;
    // Undoes the marked form, so a description that was saved with line breaks gets them back.
    MeetingDescription = DataLineToText(Line);
    // This takes the end line behind the description, without looking at what it holds.
    if (!NextTailLine(Line, QStringLiteral("before the running order")))
        return;

    TResizeOverall& O = *OverallRaces;
    int Race = 0;
    for (;;) {
        if (!NextTailLine(Line, QStringLiteral("inside the running order, after %1 races").arg(Race)))
            return;
        if (IsEndOfSection(Line))
            break;
        ++Race;
        const TLineItems Items(Line, FLineNumber);
        // The sixth item may be missing, and DoNotCallCountdown is then false.
        Items.Require(5, QStringLiteral("race of the running order"));
        O.RacePointer.SetValue(Race, Items.Integer(0));
        int32_t Round = Items.Integer(1);
        // A round outside the meeting's range is reported and set to 1, and the race stays in the
        // running order. With 4 heat and 3 final rounds, 7 is accepted and 8 becomes 1.
        if (Round > AllRounds) {
            ShowMeetingNotice(NOTICE_ERROR, QStringLiteral("Illegal round number (%1) in Meeting Setup screen - values "
                                                           "cannot be greater than %2")
                                                .arg(Round)
                                                .arg(HeatRounds));
            Round = 1;
        } else if (Round < 1) {
            ShowMeetingNotice(NOTICE_ERROR,
                              QStringLiteral("Illegal round number (%1) in Meeting Setup - data set to 1").arg(Round));
            Round = 1;
        }
        O.RoundNo.SetValue(Race, Round);
        O.RaceTime.SetValue(Race, Items.Integer(2));
        O.StartMethod.SetValue(Race, Items.Letter(3));
        O.PriorGap.SetValue(Race, Items.Integer(4));
        O.DoNotCallCountdown.SetValue(Race, Items.FlagOr(5, false));
    }

    // The order of the tests matters: an older file is not asked for another line, and only a line
    // that was really read is compared with the end line, which here means that there is no
    // schedule.
    if (!Passes(ScheduleVersion) || !NextTailLine(Line, QStringLiteral("before the schedule")) || IsEndOfSection(Line))
        return;
    MeetingScheduleSet = true;
    const TLineItems Times(Line, FLineNumber);
    for (int k = 1; k <= Times.Count(); ++k) {
        // Each time is tried by itself, so one bad item leaves its own place unset and the times
        // after it keep their positions.
        try {
            O.ScheduleTime.SetValue(k, ParseDecimal(Times.Item(k - 1)));
        } catch (const EConvertError&) {
            // a time that cannot be read is passed over
        }
    }
    // A negative first time switches the schedule off, though the times stay in the table.
    if (O.ScheduleTime.GetValue(1) < 0)
        MeetingScheduleSet = false;
}

// Loads a meeting into the global tables. An error passes on to the caller, with the rows read up
// to then left in the tables.
void LoadEntriesFile(const QString& FileName)
{
    TTextFile File;
    File.OpenRead(FileName, TFileKind::Entries);
    // The reader works on File through a pointer, so File has to be declared first in order to
    // outlive it.
    TEntriesFileReader Reader(&File);
    // Has to run before ReadMeeting: it takes the first line and stores the version that the gates
    // compare with.
    Reader.ReadVersion();
    Reader.ReadMeeting();
}
