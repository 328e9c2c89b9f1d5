/*
 * Supplies the stored setting letters together with the texts shown for them. The tie-break and
 * DNS tables are static, built on first use and returned by reference, so those references stay
 * valid. TieBreakChoices filters its table by the kind of standing, while CombineMethodChoices
 * puts together a new list on each call.
 */
#include "results/CombineChoices.h"

const QList<TTieBreakEntry>& TieBreakTable()
{
    // The three flags are Heats, Rounds and Legs in that order: "false, true, true" offers
    // ExamQualify for rounds and legs but not for heats. The order of the rows is the order in the
    // lists.
    static const QList<TTieBreakEntry> Table{
        {TieLetter::ExamDroppedThenQualify, QStringLiteral("Exam Dropped, then Qualify"), false, false, true},
        {TieLetter::ExamOneDroppedThenDistance, QStringLiteral("Exam one dropped, then best distance"), true, true, true},
        {TieLetter::DistanceInDropped, QStringLiteral("Don't exam dropped, distance in dropped"), true, true, true},
        {TieLetter::NoTieBreak, QStringLiteral("No tie-break"), true, true, true},
        {TieLetter::ExamQualify, QStringLiteral("Dont exam dropped, exam qualify"), false, true, true},
        {TieLetter::ExamDroppedThenDistance, QStringLiteral("Exam Dropped, then exam distance"), true, true, true},
        {TieLetter::FastestResult, QStringLiteral("Use fastest result"), true, true, true},
        {TieLetter::DistanceInCounted, QStringLiteral("Don't exam dropped, distance in counted"), true, true, true},
        {TieLetter::BestCountedPoints, QStringLiteral("IFMAR, AARCMCC 2011: Best counted points"), true, false, true},
        {TieLetter::BestCountedOffRoad,
         QStringLiteral("AARCMCC 2018 Off Road: Best counted points, laps/times from best"), true, false, true},
        {TieLetter::BestCountedOnRoad,
         QStringLiteral("IFMAR, AARCMCC 2018 On Road: Best counted points, second best points, laps/times from best"),
         true, false, true},
    };
    return Table;
}

QList<TCombineChoice> TieBreakChoices(TCombineKind Kind)
{
    QList<TCombineChoice> Choices;
    for (const TTieBreakEntry& Entry : TieBreakTable()) {
        // Any kind other than Heats and Rounds is read as Legs.
        const bool Offered = Kind == TCombineKind::Heats ? Entry.Heats : Kind == TCombineKind::Rounds ? Entry.Rounds : Entry.Legs;
        if (Offered)
            Choices << TCombineChoice{Entry.Letter, Entry.Text};
    }
    return Choices;
}

QList<TCombineChoice> CombineMethodChoices(TCombineKind Kind)
{
    QList<TCombineChoice> Choices{{CombineLetter::Points, QStringLiteral("Points")},
                                  {CombineLetter::Distance, QStringLiteral("Distance")}};
    if (Kind == TCombineKind::Rounds)
        Choices << TCombineChoice{CombineLetter::Ranking, QStringLiteral("Ranking")};
    return Choices;
}

// Letters are unique only within their own table: 'N' is NoPoints here but ExamQualify among the
// tie-breaks, so a letter has to be looked up in the right one.
const QList<TCombineChoice>& DNSPointsChoices()
{
    static const QList<TCombineChoice> Choices{
        {DNSLetter::PointsAsPosition, QStringLiteral("Leave, points as their position")},
        {DNSLetter::ZeroPoints, QStringLiteral("Zero points")},
        {DNSLetter::NoPoints, QStringLiteral("No points (IFMAR/AARCMCC 2017)")},
        {DNSLetter::UserPoints, QStringLiteral("User entered points for DNS")},
    };
    return Choices;
}
