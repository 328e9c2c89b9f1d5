#pragma once
// The warnings given before the next race: unpaid drivers, free disk space, empty races and
// drivers at a blank flag. Least forms until the checks are in place: each logs that it ran.

void ChkUnpaidDrs();
void ChkDisk();
void ChkEmpty();
void ChkNA();
