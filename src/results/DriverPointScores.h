#pragma once
// The driver point scores: championships over several meetings, one numbered file each.

#include <QChar>
#include <QString>
#include <cstdint>

class TPrintSystem;

// Brings point score Number's file up to date by Mode: ' ' and 'A' add the meeting, 'C' creates
// the file, 'M' merges two drivers (MergeText the line of the record to remove, SecondText the
// one to keep), 'P' prints it to PrintJob, 'R' renames a driver (MergeText the new name,
// SecondText the old one), 'Z' adds a zero round. OutputNumber 0 means Number.
// LEAST FORM: filled by the point scores (src/results)
void DpsUpdate(QChar Mode, uint16_t Number, uint16_t OutputNumber, const QString& MergeText, const QString& SecondText,
               TPrintSystem* PrintJob = nullptr);
