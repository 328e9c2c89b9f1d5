#pragma once
// The next race and its grid on the main screen.

// Prepares the main screen's next-race grid: one row per car allowed in a race and a heading row.
void SetupGridHeadings();
