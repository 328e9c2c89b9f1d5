#pragma once
// Answers for a run that nobody watches, or only partly: TARVEX_ANSWERS names answers by the
// caption of a question or the title of a window ("<caption>=<answer>|..."); an unattended run
// (TARVEX_QUIT_AFTER_BOOT) also answers everything not named, so that it never waits for a user.
// Every question and every modally shown window is written to standard error as it comes.

#include "kit/tvDialogs.h"

#include <QHash>
#include <QString>

class QWidget;

struct TUnattendedAnswers {
    // Caption or window title, and the answer: "Yes", "No" or a button's number for a question,
    // a button's text for a window.
    QHash<QString, QString> Given;
    // What is not given gets the default answer: No to a question, the last button of a choice,
    // Cancel to a window.
    bool AnswerAll = false;
};

// The answers of a TARVEX_ANSWERS text; pairs without "=" are left out.
TUnattendedAnswers ReadUnattendedAnswers(const QString& Text, bool AnswerAll);

// The answer to a question or message; declined (the real dialog shows) when it is not given
// and not everything is answered.
TDialogAnswer AnswerDialogUnseen(const TUnattendedAnswers& Answers, const TDialogRequest& Request);

// Acts on a window shown modally: presses the button whose text is given for its title, or
// when everything is answered, cancels it. The text of what was done; empty when the window
// is left to the user.
QString AnswerWindowUnseen(const TUnattendedAnswers& Answers, QWidget& Window);

// Puts both in place as the program's responders for the rest of the run.
void InstallUnattendedAnswers(const TUnattendedAnswers& Answers);
