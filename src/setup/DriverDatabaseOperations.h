#pragma once
// Operations on the driver database as a whole.

// Reports the race rows whose class the database does not hold or does not allow, when the
// settings enforce the database's classes; always true.
// LEAST FORM: filled by the driver database (src/setup)
bool DbCheckEntriesClasses();
