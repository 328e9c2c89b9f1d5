#pragma once
// Adding, removing and moving driver database records while keeping the sub-records' links.

// Deletes driver DriverNumber and every sub-record of it, and renumbers the DrsPtr of the
// sub-records of later drivers.
void DbDeleteRecord(int DriverNumber);
