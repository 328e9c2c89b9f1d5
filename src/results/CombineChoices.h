#pragma once
// The letters stored for how results of several races are combined, with the texts the
// preference pages offer for them: the combine methods, the tie-breaks and what drivers who did
// not start receive. The standings code and the pages read these one table each.

#include <QChar>
#include <QList>
#include <QString>

// Which standing a setting is for: heats into a qualifying order, rounds into an overall
// result, final legs into a final's result.
enum class TCombineKind { Heats, Rounds, Legs };

namespace CombineLetter {
inline constexpr QChar Points{u'P'};
inline constexpr QChar Distance{u'D'};
inline constexpr QChar Ranking{u'R'};
}  // namespace CombineLetter

namespace TieLetter {
inline constexpr QChar ExamDroppedThenQualify{u'Q'};
inline constexpr QChar ExamOneDroppedThenDistance{u'1'};
inline constexpr QChar DistanceInDropped{u'R'};
inline constexpr QChar NoTieBreak{u'O'};
inline constexpr QChar ExamQualify{u'N'};
inline constexpr QChar ExamDroppedThenDistance{u'D'};
inline constexpr QChar FastestResult{u'F'};
inline constexpr QChar DistanceInCounted{u'C'};
inline constexpr QChar BestCountedPoints{u'U'};
inline constexpr QChar BestCountedOffRoad{u'V'};
inline constexpr QChar BestCountedOnRoad{u'W'};
}  // namespace TieLetter

namespace DNSLetter {
inline constexpr QChar PointsAsPosition{u'L'};
inline constexpr QChar ZeroPoints{u'Z'};
inline constexpr QChar NoPoints{u'N'};
inline constexpr QChar UserPoints{u'U'};
}  // namespace DNSLetter

// One entry of a list: the letter stored and the text shown for it.
struct TCombineChoice {
    QChar Letter;
    QString Text;
};

// The tie-break entry with the standings that offer it.
struct TTieBreakEntry {
    QChar Letter;
    QString Text;
    bool Heats;
    bool Rounds;
    bool Legs;
};

// All eleven tie-breaks, in the order every list shows them.
const QList<TTieBreakEntry>& TieBreakTable();
// The tie-breaks offered for Kind, in the table's order.
QList<TCombineChoice> TieBreakChoices(TCombineKind Kind);
// Points and distance; rounds also rank.
QList<TCombineChoice> CombineMethodChoices(TCombineKind Kind);
// What a driver who did not start receives (heats and rounds).
const QList<TCombineChoice>& DNSPointsChoices();
