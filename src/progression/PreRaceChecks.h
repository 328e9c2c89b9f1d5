#pragma once
// The warnings given before the next race: unpaid drivers, free disk space, empty races and
// drivers at a blank flag.

// LEAST FORM: filled by the meeting progression (src/progression)
void ChkUnpaidDrs();
// LEAST FORM: filled by the meeting progression (src/progression)
void ChkDisk();
// LEAST FORM: filled by the meeting progression (src/progression)
void ChkEmpty();
// LEAST FORM: filled by the meeting progression (src/progression)
void ChkNA();
