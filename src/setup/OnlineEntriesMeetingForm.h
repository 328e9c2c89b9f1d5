#pragma once
// The chooser of an online meeting ("Select Meeting"): the meetings of the list just downloaded,
// closed ones in grey.

#include "kit/tvCustomDialogForm.h"

class QLabel;
class TtvFTP;
class TtvStringGrid;

// The grid attribute of a closed meeting's cells.
inline constexpr int ClosedMeetingAttribute = 512;

class TWhatOnlineEntriesMeetingForm : public TCustomDialogForm {
    Q_OBJECT

public:
    // Lists the meetings of OnlineMeetings whose code begins with Restriction (all when empty).
    explicit TWhatOnlineEntriesMeetingForm(const QString& Restriction, QObject* AOwner = nullptr);

    TtvStringGrid* WhatMeetingStringGrid = nullptr;
    QLabel* LimitedLabel = nullptr;

    // The meeting of the current row; -1 when there is none.
    int ChosenMeeting() const;

private:
    QList<int> FMeetings;  // by grid row from 1
};

// Downloads the meeting list and lets the operator choose: the meeting's number in
// OnlineMeetings, or -1 when the list was not obtained, the choice was cancelled or the chosen
// meeting's code cannot name a file.
int SelectOnlineEntriesMeeting(TtvFTP& FTP, const QString& Restriction);
