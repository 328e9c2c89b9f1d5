/*
 * Sets up libcurl once per process and rounds timeouts up, so 1001 ms gives 2 seconds.
 */
#include "platform/CurlLibrary.h"

#include <curl/curl.h>
#include <mutex>

void InitialiseCurlOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long SecondsRoundedUp(int Milliseconds) { return Milliseconds <= 0 ? 0 : (Milliseconds + 999) / 1000; }
