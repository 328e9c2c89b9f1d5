#pragma once
// A PC without a printer is told where to choose another destination once a meeting; after that
// each printout on paper it cannot make is one status line, so that a printout after every race
// does not stop the day with the same message.

// True when this meeting (the meeting folder) has been told already; marks it told.
bool NoPrinterToldThisMeeting();
