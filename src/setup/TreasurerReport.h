#pragma once
// The treasurer's report: every fee of the treasurer data, class by class, with what was paid by
// cash, PayPal and bank deposit, what is unallocated or unpaid, and the misc items sold.

// Reads the treasurer data, asks which entries to print (all, paid, unpaid) and prints the report.
// Without treasurer data nothing is asked or printed.
void PrintTreasurer();

// The older report straight from the entries: class by class with the automatic fees, and the
// race fees of the whole meeting in the totals whichever entries were chosen.
void PrintOldTreasurer();
