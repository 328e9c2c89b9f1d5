/*
 * Runs the test of the web server settings inside a locked dialog: the window opens without
 * buttons, each line that RunWebFilesFTPCheck reports goes into its list while the test is still
 * running, and OK appears once the test has returned.
 */
#include "output/WebUploadCheckDialog.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvLog.h"
#include "kit/tvTranslation.h"
#include "output/WebUpload.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int DialogWidth = 350;
constexpr int DialogHeight = 150;
constexpr int ListLeft = 10;
constexpr int ListHeight = 90;

} // namespace

void CheckWebFilesFTPConnection(const TPreferences& Settings)
{
    LogEnter(QStringLiteral("CheckWebFilesFTPConnection"));
    // Events are processed during the test, so the dialog may be gone before this function ends;
    // the QPointer then reads null, which is checked after the test and again after the wait.
    QPointer<TCustomDialogForm> Dialog = new TCustomDialogForm();
    Dialog->setObjectName(QStringLiteral("CheckWebFilesFTPDialog"));
    Dialog->SetClientWidth(DialogWidth);
    Dialog->SetClientHeight(DialogHeight);
    Dialog->setWindowTitle(TranslateText(QStringLiteral("Checking FTP Connection")));
    Dialog->SetText(QStringLiteral("Checking FTP Connection for Send to Server"));
    Dialog->SetTopOfUserArea();
    auto* List = new QListWidget(Dialog);
    List->setObjectName(QStringLiteral("CheckLines"));
    List->setGeometry(ListLeft, Dialog->TopOfUserArea, Dialog->ClientWidth() - 2 * ListLeft, ListHeight);
    List->show();
    Dialog->OKButton->hide();
    Dialog->CancelButton->hide();
    Dialog->ShowAndLockRest();

    const QPointer<QListWidget> Lines = List;
    RunWebFilesFTPCheck(Settings, [Lines](const QString& Line) {
        if (!Lines)
            return;
        // A reason from the server follows on lines of its own.
        QString Shown = Line;
        // "Error\r\nreason\r\n" becomes "Error\nreason": the list item breaks at a plain line
        // feed, and the trailing one is cut so no blank line follows.
        Shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (Shown.endsWith(QLatin1Char('\n')))
            Shown.chop(1);
        Lines->addItem(Shown);
        Lines->scrollToBottom();
        // The test occupies this thread, so without this call the new line would not be painted
        // until the test had ended.
        QCoreApplication::processEvents();
    });

    if (!Dialog)
        return;
    Dialog->OKButton->show();
    Dialog->PositionButtonsAndSize();
    Dialog->OKButton->setFocus();
    Dialog->ShowLockAndWait(true);
    if (Dialog)
        Dialog->CloseLock();
    LogExit(QStringLiteral("CheckWebFilesFTPConnection"));
}
