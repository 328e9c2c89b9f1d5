#pragma once
// Controlled practices as race rows of their own: one made at the top, or one in front of every
// race; how the race data page looks for a practice row; and adding the selected entry's driver
// to the open practice that runs on the race screen.

// "New Practice": a controlled practice at race row 1, selected and in the running order.
// Returns its row, 0 when refused (enduro meeting).
int NewPractice();
// "All Practice": a practice for every race row, P1..Pn at the top followed by the races in their
// old order, each practice taking its own race's drivers. False when refused.
bool AllPractice();

// What the race data page shows for the selected race row.
struct TPracticePageFace {
    bool ClassGroupBox = false;        // settings that hold for the whole class
    bool GroupControls = false;        // the group panel, its labels, "New Group", "Driver Setup"
    bool ControlledPracticeGroupBox = false;
};
TPracticePageFace PracticePageFace(int Row);

// "+Prac": the entry at (Row, Slot) becomes the first free car of the running open practice.
// Returns that car, 0 when no open practice runs.
int AddToPractice(int Row, int Slot);
