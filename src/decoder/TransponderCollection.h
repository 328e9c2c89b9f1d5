#pragma once
// Transponder numbers read from the loop instead of typed: the numbers of a club transponder set
// (from the club transponder page of the preferences) or the transponder of the driver selected
// on the meeting setup screen. The link runs with its own read position while a dialog waits for
// the operator.

#include "decoder/PassingBuffer.h"

#include <QChar>
#include <QString>

class TPreferences;

// What is collected.
constexpr char16_t COLLECT_CLUB_SET = u'S';
constexpr char16_t COLLECT_DRIVER = u'D';

// Collects into Settings (the record being edited) for 'S', into the entries for 'D'.
void CollectAMBrcNumbers(TPreferences& Settings, QChar Mode);

// One record taken during a collection; true when the collection is complete ('D' after its one
// number). Status, clock and bad records are skipped.
bool CollectRecord(TPreferences& Settings, QChar Mode, int Set, int RaceRow, int Slot, const TCriticalDataType& Record);

// True while a collection reads the loop.
bool TransponderCollectionRunning();
// A transponder test that falls due while a collection runs is opened when the collection has
// ended (the collection's end stops the link the test would read); true when it was put off.
bool PutOffTransponderTestForCollection(QChar Option);

// The club position a number goes to: its last digit, 10 for 0.
int CollectedClubPosition(int32_t Number);

// The dialog's text for Mode (Set the club set).
QString CollectionText(QChar Mode, int Set);

inline const QString CollectionCaption = QStringLiteral("AMBrc Number Collection");
inline const QString CollectRefusal = QStringLiteral("Cannot collect AMBrc numbers: ");

// Milliseconds between looks at the ring.
constexpr int COLLECTION_POLL_MS = 50;
