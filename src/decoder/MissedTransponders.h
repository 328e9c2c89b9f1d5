#pragma once
// The transponders the quick transponder test saw but could not match to a driver.

// Gives each unmatched transponder seen in the quick test to a driver of the next race who has
// not been seen, as far as that can be decided.
// LEAST FORM: filled by the decoder link (src/decoder)
void AutoAllocateInvalid();
