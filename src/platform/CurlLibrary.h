#pragma once
// libcurl's process-wide set-up, done once before the first handle is made, whichever client
// (FTP, HTTPS) comes first and on whatever thread.

void InitialiseCurlOnce();
