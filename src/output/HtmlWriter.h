#pragma once
// The pieces every HTML page of the program is made of: its head with the style block, the
// navigation line back to the index, the page heading, file names made from page titles,
// colours in HTML form, escaping of texts from data, and the copy of a finished page into the
// local-network folder. They keep no state, so the page threads may call them too.

#include "kit/tvTextFile.h"
#include "platform/Graphics.h"

#include <QString>
#include <cstdint>

struct TPrintSettings;

// The head of a page: "<HTML>" to "</HEAD>"; a refresh line when RefreshSeconds is not 0. The
// fonts and head text are those of Settings (a print job's own copy), else of the settings in
// force.
void WriteHTMLHeader(PTextFile File, uint16_t RefreshSeconds);
void WriteHTMLHeader(PTextFile File, uint16_t RefreshSeconds, const TPrintSettings& Settings);
// The "Return to Index" line.
void PrintNavigationIndex(PTextFile File);
// A page heading of Mode "H" (with the meeting title), "h" (without) or "W" (local-network
// pages); the club's web address when one is set.
void PrintHTMLHeading(PTextFile File, const QString& Mode, const QString& Heading);
// The club's web address as a link: "http://" in front unless it is there.
QString WebSiteAddress(const QString& Site);
// The name of a title's output file (no folder, no extension).
QString ConvertTitleToFileName(const QString& Title);
// The HREF text that names the file Name (a path relative to the page): every character a URL
// cannot carry as it is ("#", "%", "?", a blank, a letter beyond ASCII ...) percent-encoded as
// UTF-8, so that a browser reaches the file of exactly that name; then safe to stand in a page.
QString HTMLFileLink(const QString& Name);
// "#RRGGBB" of a platform colour number.
QString ColorToHTMLColor(TColor Colour);
// Text from data made safe to stand in a page: &, <, >, " and ' as entities.
QString EscapeHTMLText(const QString& Text);
// The reverse for text read back from a page: the predefined entities (and "&#39;", which
// EscapeHTMLText writes) become their characters again, in one pass; anything else stays.
QString UnescapeHTMLText(const QString& Text);
// The end of the index pages: the "Produced with" footer, then the centring, body and page
// closed.
void WriteHTMLIndexFooter(PTextFile File);
// Copies the written page FileName into the local-network folder under a "$$$" name first and
// renames it there, so readers never see half a page; false when a step failed.
bool CopyFileToHTMLviaLAN(const QString& FileName);
