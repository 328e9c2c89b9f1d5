/*
 * Answers dialogs and modal windows without a user, from a table of captions and titles.
 * ReadUnattendedAnswers parses the table, and InstallUnattendedAnswers gives copies of it to two
 * responders, one for dialog requests and one for modal windows. Both look for a named answer
 * first, then use a default if AnswerAll is set, and otherwise leave the matter to the user.
 */
#include "shell/UnattendedRun.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvFormScreen.h"

#include <QAbstractButton>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

// A button's text as the user reads it: without the marks of its accelerator key.
QString UnattendedButtonText(const QAbstractButton& Button)
{
    QString Text = Button.text();
    Text.remove(QLatin1Char('&'));
    return Text.trimmed();
}

QAbstractButton* UnattendedButtonOf(QWidget& Window, QString Text)
{
    Text.remove(QLatin1Char('&'));
    // Searches children at every depth and takes the first match that can be pressed now. Case and
    // accelerator marks do not count, so "ok" finds "&OK".
    const auto Buttons = Window.findChildren<QAbstractButton*>();
    for (QAbstractButton* Button : Buttons)
        if (Button->isVisible() && Button->isEnabled()
            && UnattendedButtonText(*Button).compare(Text.trimmed(), Qt::CaseInsensitive) == 0)
            return Button;
    return nullptr;
}

} // namespace

TUnattendedAnswers ReadUnattendedAnswers(const QString& Text, bool AnswerAll)
{
    TUnattendedAnswers Answers;
    Answers.AnswerAll = AnswerAll;
    for (const QString& Pair : Text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // The last "=" divides the pair, so a caption may contain one but an answer may not:
        // "A=B=Yes" gives the caption "A=B" and the answer "Yes". A pair with an empty caption is
        // dropped, and a repeated caption keeps its last answer.
        const qsizetype Equals = Pair.lastIndexOf(QLatin1Char('='));
        if (Equals > 0)
            Answers.Given.insert(Pair.left(Equals), Pair.mid(Equals + 1));
    }
    return Answers;
}

TDialogAnswer AnswerDialogUnseen(const TUnattendedAnswers& Answers, const TDialogRequest& Request)
{
    // A missing caption gives an empty text, which fails the three tests below. "Yes" and "No"
    // must match in case; "2" presses button 2, while "0" or other text falls through to the
    // defaults.
    const QString Given = Answers.Given.value(Request.Caption);
    if (Given == QStringLiteral("Yes"))
        return TDialogAnswer::Yes();
    if (Given == QStringLiteral("No"))
        return TDialogAnswer::No();
    if (bool Number = false; Given.toInt(&Number) > 0 && Number)
        return TDialogAnswer::Button(Given.toInt());
    if (!Answers.AnswerAll)
        return TDialogAnswer::ShowTheDialog();
    switch (Request.Kind) {
    case TDialogKind::AskYesNo:
        return TDialogAnswer::No();
    case TDialogKind::AskButtons:
        // Button numbers start at 1, so the count is also the last button: three items give 3, and
        // an empty list gives 1.
        return TDialogAnswer::Button(int(std::max<qsizetype>(Request.Items.size(), 1)));
    case TDialogKind::AskRadio:
        return TDialogAnswer::RadioCancelled(0);
    default:
        return TDialogAnswer::Yes();
    }
}

QString AnswerWindowUnseen(const TUnattendedAnswers& Answers, QWidget& Window)
{
    const QString Title = Window.windowTitle();
    if (const auto Given = Answers.Given.constFind(Title); Given != Answers.Given.cend()) {
        // If no pressable button has the given text, the window is treated as if it had not been
        // named.
        if (QAbstractButton* Button = UnattendedButtonOf(Window, *Given)) {
            Button->click();
            return UnattendedButtonText(*Button);
        }
    }
    if (!Answers.AnswerAll)
        return QString();
    if (auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window)) {
        Dialog->SetModalResult(mrCancel);
        return QStringLiteral("Cancel");
    }
    // A form's own closing does what its close box does: it ends the modal showing.
    Window.close();
    return QStringLiteral("Closed");
}

void InstallUnattendedAnswers(const TUnattendedAnswers& Answers)
{
    // The lambda holds its own copy of the answers, since it is called long after the caller's
    // object may be gone.
    SetDialogResponder([Answers](const TDialogRequest& Request) {
        std::fprintf(stderr, "Dialog: %s: %s\n", qPrintable(Request.Caption), qPrintable(Request.Text));
        return AnswerDialogUnseen(Answers, Request);
    });
    ModalWindowResponder.Set([Answers](QWidget& Window) {
        // The title is read before acting, because the answer may close or change the window.
        const QString Title = Window.windowTitle();
        const QString Done = AnswerWindowUnseen(Answers, Window);
        std::fprintf(stderr, "Window: %s: %s\n", qPrintable(Title),
                     Done.isEmpty() ? "left to the user" : qPrintable(Done));
    });
}
