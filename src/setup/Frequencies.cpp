/*
 * Finds a set of radio frequencies without clashes for the entries of one race or of the whole
 * meeting, and handles the frequency texts around that. TResolution lists each slot's
 * alternatives, moves clashing entries on to their next one, and finally writes the chosen
 * positions to FreqUsed. FrequencyToNumber turns texts into numbers for the comparison through the
 * conversion columns of LivePreferences. The pick list and PickFrequency share one order of items
 * and must change together. KeepFrequencies has to run for a row before RestoreFrequencies can put
 * that row back.
 */
#include "setup/Frequencies.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "kit/tvWaitBox.h"
#include "model/GlobalData.h"
#include "output/PrintJob.h"
#include "setup/MeetingSetupServices.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"
#include "setup/TurnDialFrequency.h"

#include <algorithm>
#include <cmath>
#include <vector>

// 0 means no copy is held; RestoreFrequencies refuses rows below 1, so it cannot match.
int KeptFrequenciesRow = 0;
// Called after each pair is tested, before the outcome is acted on, with the 1-based candidate
// positions.
TSeam<std::function<void(int Current, int Checking)>> FrequencyComparisonDone;

namespace {

constexpr uint16_t FrequenciesMessageNoBlankFrequency = 30;
constexpr uint16_t MessageFrequencyChange = 36;
constexpr uint16_t MessageInvalidFrequency = 39;
// The conversion column that shows frequencies without a lookup.
constexpr int NoConversion = 4;
// A number below this after its whole part is no frequency of the table.
constexpr double SmallestFraction = 0.001;
// Two frequencies this much closer than the allowed difference still clash.
constexpr double FrequenciesDifferenceMargin = 0.0001;
// Restore puts back this many positions, whatever NumberFrequencies is.
constexpr int RestoredPositions = 3;
// The column and font of the resolution's printed lines.
constexpr int ReportColumn = 3;
constexpr QChar ReportFont = u'D';
const QString NotApplicable = QStringLiteral("N/A");

// Value becomes 0 on failure, so FrequencyToNumber can use it without looking at the result.
bool ReadsAsNumber(const QString& Text, double& Value)
{
    try {
        Value = ParseDecimal(Text.trimmed());
        return true;
    } catch (const EConvertError&) {
        Value = 0;
        return false;
    }
}

// N stands for a digit, C for a capital letter and a point for itself; any other pattern character
// accepts anything. Lengths must agree, so "NN.NNN" takes "27.145" but not "27.14".
// ValidateFrequency upper-cases both sides first.
bool PatternPasses(const QString& Pattern, const QString& Text)
{
    if (Pattern.size() != Text.size())
        return false;
    for (int i = 0; i < Text.size(); ++i) {
        const QChar P = Pattern[i];
        const QChar C = Text[i];
        if (P == u'N' && !(C >= u'0' && C <= u'9'))
            return false;
        if (P == u'C' && !(C >= u'A' && C <= u'Z'))
            return false;
        if (P == u'.' && C != u'.')
            return false;
    }
    return true;
}

// One driver slot taken into the resolution: its alternatives and the FreqUsed of each.
struct TCandidate {
    QString Name;
    int Row = 0;
    int Slot = 0;
    // Runs parallel to Selects: the same index gives the text and the FreqUsed value that selects
    // it. The first element is the entry's present frequency.
    QStringList Alternatives;
    QList<int> Selects;
    // Counts from 1, so both lists are read at Choice - 1; 1 keeps the present frequency.
    int Choice = 1;
    bool Open() const { return Alternatives.first() == OpenRadioFrequencyText; }
};

QString FrequencyOf(int Row, int Slot, int Used)
{
    const int Band = RaceEntries->FreqBand1.GetValue(Row, Slot);
    if (Band == FixedFrequenciesBand)
        return RaceEntries->Frequencies.GetValue(Row, Slot, Used);
    return GetDriverTurnDialFrequency(Band, RaceEntries->FreqBand2.GetValue(Row, Slot), Used, 0);
}

// The channel position of conversion entry Entry within band Band.
int ChannelPosition(int Band, int Entry)
{
    // Counts the non-zero cells up to Entry. Band data of 2, 0, 2 puts entry 3 at position 2.
    int Position = 0;
    for (int i = 1; i <= Entry; ++i)
        if (LivePreferences->FreqTurnDialBandData.GetValue(Band, i) != 0)
            ++Position;
    return Position;
}

// Puts the present frequency first and the others after it. For a fixed entry with three filled
// positions and FreqUsed 2, Selects becomes 2, 1, 3. Each branch adds at least one alternative,
// which Open relies on.
TCandidate MakeCandidate(int Row, int Slot)
{
    TResizeDriver& E = *RaceEntries;
    TCandidate C;
    C.Name = E.Name.GetValue(Row, Slot);
    C.Row = Row;
    C.Slot = Slot;
    const int Band = E.FreqBand1.GetValue(Row, Slot);
    if (Band == OpenRadioBand) {
        C.Alternatives << OpenRadioFrequencyText;
        C.Selects << E.FreqUsed.GetValue(Row, Slot);
    } else if (Band == FixedFrequenciesBand) {
        // This writes to the entry itself while the list is being built, so it stays even when the
        // search is cancelled; position 0 would name no frequency.
        if (E.FreqUsed.GetValue(Row, Slot) < 1)
            E.FreqUsed.SetValue(Row, Slot, 1);
        const int Used = E.FreqUsed.GetValue(Row, Slot);
        C.Alternatives << E.Frequencies.GetValue(Row, Slot, Used);
        C.Selects << Used;
        for (int k = 1; k <= LivePreferences->NumberFrequencies; ++k) {
            const QString Text = E.Frequencies.GetValue(Row, Slot, k);
            if (k != Used && !Text.trimmed().isEmpty()) {
                C.Alternatives << Text;
                C.Selects << k;
            }
        }
    } else {
        const int Used = E.FreqUsed.GetValue(Row, Slot);
        C.Alternatives << GetDriverTurnDialFrequency(Band, E.FreqBand2.GetValue(Row, Slot), Used, 0);
        C.Selects << Used;
        for (int j = 1; j <= LivePreferences->FreqConv1.GetLength(); ++j) {
            if (LivePreferences->FreqTurnDialBandData.GetValue(Band, j) != Band)
                continue;
            const QString Text = PlainFrequencyText(LivePreferences->FreqConv1.GetValue(j));
            if (Text != C.Alternatives.first()) {
                C.Alternatives << Text;
                C.Selects << ChannelPosition(Band, j);
            }
        }
    }
    return C;
}

// One run of the search over a list of candidates in row and slot order. That order is the
// priority: on a clash the later candidate moves first, and the earlier one moves only once the
// later has run out of alternatives.
class TResolution {
public:
    TResolution(int Race, int Round, TPrintSystem* Job) : FRace(Race), FRound(Round), FJob(Job) {}
    void Run();

private:
    bool Related(const TCandidate& U, const TCandidate& V) const;
    bool Clash(const TCandidate& U, const TCandidate& V) const;
    bool CancelPressed() const;
    // 0 the search ended, 1 it starts again, -1 it is aborted.
    int Compare(int u);
    void ReportAbort(const TCandidate& U, const TCandidate& V) const;
    void WriteBack() const;
    bool Reporting() const;

    int FRace;
    int FRound;
    // May be null; the messages meant for printing are then left out.
    TPrintSystem* FJob;
    std::vector<TCandidate> FCandidates;
    // Points at a local of Run, so it is set only while Run is working.
    TWaitBox* FWait = nullptr;
};

QString ClassText(int Row)
{
    QString Text = RaceData->Name.GetValue(Row).trimmed();
    if (!RaceData->Group.GetValue(Row).isSpace()) {
        // Without a current overall race the round is given as 0, so RoundNo is not read at an
        // index below 1.
        const int Next = OverallRaceNumber >= 1 ? OverallRaces->RoundNo.GetValue(OverallRaceNumber) : 0;
        Text += QStringLiteral(" Group ") + SetupServices().GroupDisplay(Row, Next);
    }
    return Text;
}

QString DriverInRaceText(const TCandidate& C)
{
    return C.Name + QStringLiteral(" in ") + LivePreferences->DescriptionMeetingRace + QStringLiteral(" : ") +
           ClassText(C.Row);
}

// Entries of one row race together. With the whole meeting being resolved (FRace 0), neighbouring
// races of the round count too: races 4 and 5 are related, 4 and 6 are not. A race number of 0
// relates to nothing, and neither does open radio.
bool TResolution::Related(const TCandidate& U, const TCandidate& V) const
{
    if (U.Open() || V.Open())
        return false;
    if (U.Row == V.Row)
        return true;
    if (FRace != 0)
        return false;
    const int A = GetRaceNumberInRound(U.Row, FRound);
    const int B = GetRaceNumberInRound(V.Row, FRound);
    return A != 0 && B != 0 && std::abs(A - B) == 1;
}

// Equal texts clash even when they do not convert to a number. Otherwise both must convert to more
// than 0, which leaves out the -1 of an unlisted channel. With an allowed difference of 0.010 the
// limit is 0.0099, so 0.005 apart clashes and exactly 0.010 apart does not, whatever the rounding.
bool TResolution::Clash(const TCandidate& U, const TCandidate& V) const
{
    if (!Related(U, V))
        return false;
    const QString& A = U.Alternatives[U.Choice - 1];
    const QString& B = V.Alternatives[V.Choice - 1];
    if (A == B)
        return true;
    const double X = FrequencyToNumber(A);
    const double Y = FrequencyToNumber(B);
    return X > 0 && Y > 0 && std::fabs(X - Y) < LivePreferences->FrequencyAllowedDiff - FrequenciesDifferenceMargin;
}

bool TResolution::CancelPressed() const
{
    // The wait box's Cancel may be pressed while the search runs.
    return FWait && FWait->CancelPressed();
}

// Tests candidate u against the later ones only, as Run has already settled the pairs with earlier
// ones. Besides the results named at the declaration, 2 means that u clashes with none of them and
// Run can go on to the next.
int TResolution::Compare(int u)
{
    TCandidate& U = FCandidates[size_t(u - 1)];
    for (int v = u + 1; v <= int(FCandidates.size()); ++v) {
        if (CancelPressed())
            return 0;
        TCandidate& V = FCandidates[size_t(v - 1)];
        if (V.Name.trimmed().isEmpty()) {
            LogText(QStringLiteral("ResolveFrequencyClashes"), QStringLiteral(" no driver"));
            continue;
        }
        LogText(QStringLiteral("ResolveFrequencyClashes"),
                QStringLiteral("Current=") + QString::number(u) + QStringLiteral(" Checking=") + QString::number(v));
        const bool Clashes = Clash(U, V);
        if (const auto Done = FrequencyComparisonDone.Get())
            Done(u, v);
        if (!Clashes) {
            LogText(QStringLiteral("ResolveFrequencyClashes"), QStringLiteral(" no clash"));
            continue;
        }
        LogText(QStringLiteral("ResolveFrequencyClashes"), QStringLiteral(" clash"));
        // The new choice may clash with a candidate already passed, so the search has to start
        // again from the first.
        if (++V.Choice <= V.Alternatives.size())
            return 1;
        LogText(QStringLiteral("ResolveFrequencyClashes"), QStringLiteral(" used all for checking"));
        // The increment went one past the end; WriteBack still reads Selects at this choice after
        // an abort.
        V.Choice = int(V.Alternatives.size());
        // U is advanced before either condition is tested, so the decrement below is right for
        // both. With the priority option on, the earlier driver therefore keeps its choice and the
        // search aborts.
        if (++U.Choice > U.Alternatives.size() || LivePreferences->FreqResnHigherDriverPriority) {
            --U.Choice;
            ReportAbort(U, V);
            return -1;
        }
        // Later candidates start over so that U's new choice meets all of their alternatives. Two
        // clashing drivers with two each go through 1/1, 1/2, 2/1 and 2/2 before the abort.
        for (size_t w = size_t(u); w < FCandidates.size(); ++w)
            FCandidates[w].Choice = 1;
        return 1;
    }
    return 2;
}

void TResolution::ReportAbort(const TCandidate& U, const TCandidate& V) const
{
    const QString Text = QStringLiteral("{r{bUnresolvable frequency clash! - Frequency resolution aborted!}b}r\r\nbetween ") +
                         DriverInRaceText(V) + QStringLiteral("\r\n") + QStringLiteral("and ") + DriverInRaceText(U) +
                         QStringLiteral("\r\n") +
                         QStringLiteral("{r{bNOTE: \"Higher driver has priority\" affected this clash}b}r");
    PopupError(Text);
    if (LivePreferences->FrequencyResolution != u'P' || !FJob)
        return;
    QString Printed = Text;
    for (int i = 0; i < 2; ++i) {
        Printed.replace(Printed.indexOf(QStringLiteral("{r{b")), 4, QString());
        Printed.replace(Printed.indexOf(QStringLiteral("}b}r")), 4, QString());
    }
    // The text has three line breaks; each pass prints the part before one, and the fourth line is
    // printed after the loop.
    for (int Line = 0; Line < 3; ++Line) {
        const int Break = Printed.indexOf(QStringLiteral("\r\n"));
        if (Break < 0)
            break;
        FJob->Print(ReportColumn, ReportFont, Printed.left(Break), false, PRINT_AS_IS);
        FJob->Print(PRINT_NEW_LINE, QChar(u' '), QString(), false, PRINT_AS_IS);
        Printed.remove(0, Break + 2);
    }
    FJob->Print(ReportColumn, ReportFont, Printed, false, PRINT_AS_IS);
    FJob->Print(PRINT_NEW_LINE, QChar(u' '), QString(), false, PRINT_AS_IS);
}

// With 'P' but no job nothing is reported, yet WriteBack still stores the changes.
bool TResolution::Reporting() const
{
    const QChar How = LivePreferences->FrequencyResolution;
    return How == u'I' || (How == u'P' && FJob);
}

void TResolution::WriteBack() const
{
    LogText(QStringLiteral("ResolveFrequencyClashes"), QStringLiteral("Replacing data"));
    for (const TCandidate& C : FCandidates) {
        if (RaceEntries->FreqBand1.GetValue(C.Row, C.Slot) < 0 || C.Choice == 1)
            continue;
        const int Old = RaceEntries->FreqUsed.GetValue(C.Row, C.Slot);
        const int New = C.Selects[C.Choice - 1];
        if (Reporting()) {
            const QString Text = DialogMessages[MessageFrequencyChange] + QStringLiteral("\r\n") + DriverInRaceText(C) +
                                 QStringLiteral("\r\n") + QStringLiteral("From: ") + FrequencyOf(C.Row, C.Slot, Old) +
                                 QStringLiteral("\r\n") + QStringLiteral("To: ") + FrequencyOf(C.Row, C.Slot, New);
            if (LivePreferences->FrequencyResolution == u'I')
                DisplayDialog(MessageFrequencyChange, Text);
            else
                FJob->Print(ReportColumn, ReportFont, Text, false, PRINT_AS_IS);
        }
        RaceEntries->FreqUsed.SetValue(C.Row, C.Slot, New);
    }
}

void TResolution::Run()
{
    LogText(QStringLiteral("ResolveFrequencyClashes"), QStringLiteral("using race: ") + QString::number(FRace));
    // Has to come before the list is built, because MakeCandidate can already change FreqUsed.
    SetupServices().SaveTemporaryEntries();
    TWaitBox Wait(QStringLiteral("Frequency Resolution"), true);
    FWait = &Wait;
    const int First = FRace == 0 ? 1 : FRace;
    const int Last = FRace == 0 ? RaceRowCount() : FRace;
    for (int Row = First; Row <= Last; ++Row)
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
            FCandidates.push_back(MakeCandidate(Row, Slot));
    LogText(QStringLiteral("ResolveFrequencyClashes"), QStringLiteral("local data set up"));

    int u = 1;
    while (u <= int(FCandidates.size())) {
        if (CancelPressed())
            break;
        if (FCandidates[size_t(u - 1)].Open()) {
            ++u;
            continue;
        }
        const int Outcome = Compare(u);
        if (Outcome == 0 || Outcome == -1)
            break;
        // Only an outcome of 2 moves on, so passing the end of the list means that no tested pair
        // clashes any more.
        u = Outcome == 1 ? 1 : u + 1;
    }
    // Also reached after a cancel or an abort; the choices made up to then are stored.
    WriteBack();
    FCandidates.clear();
    FWait = nullptr;
}

}  // namespace

// The point stays, so "27.500" gives "27.5" and "27.000" gives "27.". Whole numbers lose zeros as
// well, "100" gives "1", so the result is a matching key and not a value.
QString StripTrailingZeros(const QString& Text)
{
    QString Result = Text;
    while (Result.endsWith(u'0'))
        Result.chop(1);
    return Result;
}

// Without conversion the text is simply parsed, and one that is no number gives 0. Otherwise the
// channel and colour columns are searched in step, and a match returns the number in the same
// position. Running past either column returns the parsed value.
double FrequencyToNumber(const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    double Result = 0;
    ReadsAsNumber(Text, Result);
    if (LivePreferences->FreqConvScreen == NoConversion || Text == NotApplicable)
        return Result;
    const TResizeDouble& Numbers = LivePreferences->FreqConv1;
    const TResizeString& Channels = LivePreferences->FreqConv2;
    const TResizeString& Colours = LivePreferences->FreqConv3;
    const QString Key = StripTrailingZeros(Text.trimmed());
    const auto Matches = [&Key](const QString& Entry) {
        return !Entry.trimmed().isEmpty() && StripTrailingZeros(Entry.toUpper()) == Key;
    };
    for (int i = 1;; ++i) {
        if (i > Channels.GetLength() || i > Colours.GetLength())
            return Result;
        if (Matches(Channels.GetValue(i)) || Matches(Colours.GetValue(i)))
            return Numbers.GetValue(i);
        // The last number was reached without a match. A text with a fraction, such as "27.145",
        // is taken as the frequency itself; a whole number such as "12" gives -1.
        if (i >= Numbers.GetLength()) {
            double Value = 0;
            if (ReadsAsNumber(Text, Value) && Value - std::trunc(Value) >= SmallestFraction)
                return Value;
            return -1;
        }
    }
}

// One matching pattern is enough for a frequency, and blank positions are not checked. The first
// failure is shown and ends the check; the entry is left as it is.
void ValidateFrequency(int Row, int Slot)
{
    if (!LivePreferences->UseFrequencyValidation || RaceEntries->FreqBand1.GetValue(Row, Slot) != FixedFrequenciesBand)
        return;
    const TResizeString& Patterns = LivePreferences->FrequencyValidation;
    if (Patterns.GetLength() == 0)
        return;
    for (int k = 1; k <= RaceEntries->Frequencies.GetLength(Row, Slot); ++k) {
        const QString Text = RaceEntries->Frequencies.GetValue(Row, Slot, k).toUpper();
        if (Text.trimmed().isEmpty())
            continue;
        bool Passes = false;
        for (int p = 1; p <= Patterns.GetLength() && !Passes; ++p)
            Passes = PatternPasses(Patterns.GetValue(p).toUpper(), Text);
        if (!Passes) {
            DisplayDialog(MessageInvalidFrequency,
                          DialogMessages[MessageInvalidFrequency] + QStringLiteral("\r\nDriver: ") +
                              RaceEntries->Name.GetValue(Row, Slot) + QStringLiteral("\r\nFrequency: ") + Text +
                              QStringLiteral("\r\nFrequency value failed validation checks"));
            return;
        }
    }
}

void ResolveFrequencyClashes(int Race, int Round, TPrintSystem* Job) { TResolution(Race, Round, Job).Run(); }

// PickFrequency depends on this order: open radio at 0, then the turn-dial bands, then the
// conversion rows. Only the rows are sorted, as text, since sorting the bands would break the link
// between position and band number.
QStringList FrequencyPickList()
{
    const TResizeDouble& Numbers = LivePreferences->FreqConv1;
    const TResizeString& Channels = LivePreferences->FreqConv2;
    const TResizeString& Colours = LivePreferences->FreqConv3;
    QStringList Rows;
    for (int i = 1;; ++i) {
        QString Text = i <= Numbers.GetLength() ? FrequencyNumberText(Numbers.GetValue(i)) : QString();
        for (const TResizeString* Column : {&Channels, &Colours})
            if (i <= Column->GetRealLength()) {
                if (!Text.isEmpty())
                    Text += u',';
                Text += Column->GetValue(i);
            }
        // The first index with nothing in any of the three columns is the loop's only end.
        if (Text.isEmpty())
            break;
        Rows << Text;
    }
    Rows.sort();
    QStringList Items{OpenRadioFrequencyText};
    for (int b = 1; b <= LivePreferences->FreqTurnDialBands.GetLength(); ++b)
        Items << LivePreferences->FreqTurnDialBands.GetValue(b);
    return Items + Rows;
}

// For a fixed frequency the part of Item before the first comma goes into the first empty
// position: "27.145,12,RED" stores "27.145". With no empty position a message is shown and false
// returned.
bool PickFrequency(int Row, int Slot, int Position, const QString& Item)
{
    TResizeDriver& E = *RaceEntries;
    if (Position == 0) {
        E.FreqBand1.SetValue(Row, Slot, OpenRadioBand);
        return true;
    }
    if (Position <= LivePreferences->FreqTurnDialBands.GetLength()) {
        E.FreqBand1.SetValue(Row, Slot, Position);
        return true;
    }
    const int Count = LivePreferences->NumberFrequencies;
    // Texts left from before the entry used another band would otherwise take up positions, so
    // they are cleared when it changes to fixed frequencies.
    if (E.FreqBand1.GetValue(Row, Slot) != FixedFrequenciesBand) {
        E.FreqBand1.SetValue(Row, Slot, FixedFrequenciesBand);
        for (int k = 1; k <= Count; ++k)
            E.Frequencies.SetValue(Row, Slot, k, QString());
    }
    for (int k = 1; k <= Count; ++k)
        if (E.Frequencies.GetValue(Row, Slot, k).isEmpty()) {
            E.Frequencies.SetValue(Row, Slot, k, Item.section(u',', 0, 0));
            return true;
        }
    DisplayDialog(FrequenciesMessageNoBlankFrequency, DialogMessages[FrequenciesMessageNoBlankFrequency] + E.Name.GetValue(Row, Slot));
    return false;
}

QString EntryFrequencyText(int Row, int Slot)
{
    TResizeDriver& E = *RaceEntries;
    if (E.Name.GetValue(Row, Slot).trimmed().isEmpty())
        return QString();
    const int Band = E.FreqBand1.GetValue(Row, Slot);
    if (Band == OpenRadioBand)
        return OpenRadioFrequencyText;
    if (Band != FixedFrequenciesBand)
        return GetDriverTurnDialFrequency(Band, E.FreqBand2.GetValue(Row, Slot), E.FreqUsed.GetValue(Row, Slot), 0);
    // A getter that can write: position 0 holds no frequency, so the entry is moved to its first
    // one.
    if (E.FreqUsed.GetValue(Row, Slot) <= 0)
        E.FreqUsed.SetValue(Row, Slot, 1);
    // Shown in the screen's form: after a save and a load the entry holds the number.
    return DisplayedFrequencyText(E.Frequencies.GetValue(Row, Slot, E.FreqUsed.GetValue(Row, Slot)));
}

// There is room for one row; keeping another replaces the copy.
void KeepFrequencies(int Row)
{
    KeptFrequenciesRow = Row;
    for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
        for (int n = 1; n <= LivePreferences->NumberFrequencies; ++n)
            SavedFrequencies->SetValue(Slot, n, RaceEntries->Frequencies.GetValue(Row, Slot, n));
        SavedFreqUsed->SetValue(Slot, RaceEntries->FreqUsed.GetValue(Row, Slot));
    }
}

// The copy stays valid afterwards, so a row can be restored more than once. The band fields are
// not part of it and keep their present values.
bool RestoreFrequencies(int Row)
{
    // The copy belongs to one race row; another row keeps its own frequencies.
    if (Row < 1 || Row != KeptFrequenciesRow)
        return false;
    for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot) {
        for (int n = 1; n <= RestoredPositions; ++n)
            RaceEntries->Frequencies.SetValue(Row, Slot, n, SavedFrequencies->GetValue(Slot, n));
        RaceEntries->FreqUsed.SetValue(Row, Slot, SavedFreqUsed->GetValue(Slot));
    }
    return true;
}
