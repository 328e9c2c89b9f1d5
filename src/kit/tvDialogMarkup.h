#pragma once
// The small markup of message texts: "{b" ... "}b" bold, "{r" ... "}r" red, "{g" ... "}g"
// green and "{n" ... "}n" bulleted paragraphs. Markers nest and overlap freely. A brace that is
// not followed by one of these letters is ordinary text, and so is a marker that has no partner
// (a closing marker with no opening one before it, an opening one never closed). A second
// opening marker of a letter before its closing one moves the start of the formatted text.
//
// Everything that is not a marker is shown as it stands: a message carries names typed by users
// and read from files, so it is never interpreted as HTML or rich text.

#include <QChar>
#include <QList>
#include <QString>

class QTextDocument;

// The text from Start up to (not including) End of the plain text gets the format of Letter.
struct TMarkupRange {
    int Start = 0;
    int End = 0;
    QChar Letter;
    bool operator==(const TMarkupRange&) const = default;
};

struct TMarkupText {
    QString Plain;              // the text with its paired markers removed
    QList<TMarkupRange> Ranges; // in the order their closing markers stand
    bool HadMarkup = false;     // at least one marker was removed
};

// Reads the markup of Text. The walk takes one step per character and ends with the text.
TMarkupText ParseDialogMarkup(const QString& Text);

// Puts Text into Document as plain text with its markup applied; line ends (CR LF, CR or LF)
// separate paragraphs. True when the text held markup.
bool ApplyDialogMarkup(QTextDocument* Document, const QString& Text);
