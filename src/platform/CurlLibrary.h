#pragma once
// libcurl's process-wide set-up, done once before the first handle is made, whichever client
// (FTP, HTTPS) comes first and on whatever thread.

void InitialiseCurlOnce();

// A timeout in whole seconds for libcurl, a started second counting whole; 0 (none) for 0 or less.
long SecondsRoundedUp(int Milliseconds);
