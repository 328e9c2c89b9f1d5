#pragma once
// The current qualifying and combined standings window.

// Rebuilds the standings (only the caption and label when HeadingsOnly and no race runs); called
// after every load and every saved change of the entries.
// LEAST FORM: filled by the live outputs (src/race)
void UpdateCurrentResults(bool HeadingsOnly);
