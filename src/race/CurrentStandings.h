#pragma once
// The current qualifying and combined standings window.

// Rebuilds the standings (only the caption and label when HeadingsOnly and no race runs); called
// after every load and every saved change of the entries.
void UpdateCurrentResults(bool HeadingsOnly);
