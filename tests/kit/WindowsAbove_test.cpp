// Windows the user must read or answer stand above the window that opened them and take the
// input: a window opened from a modal dialog, and an information box left open while the command
// that showed it opens a window of its own.
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvModalResult.h"
#include "kit/tvWindowUtilities.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A plain base form with one button, as the program opens its windows.
TtvFormScreen* AboveTestForm(const QString& Name, bool& Clicked)
{
    auto* Form = new TtvFormScreen;
    Form->setObjectName(Name);
    FinishCreateForm(Form, false, false);
    auto* Button = new QPushButton(QStringLiteral("Close"), Form);
    Button->setObjectName(QStringLiteral("CloseButton"));
    QObject::connect(Button, &QPushButton::clicked, Form, [&Clicked] { Clicked = true; });
    Form->setCentralWidget(Button);
    Form->resize(300, 200);
    return Form;
}

// The top-level dialogs now shown.
QList<TCustomDialogForm*> AboveShownDialogs()
{
    QList<TCustomDialogForm*> Shown;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog != nullptr && Dialog->isVisible())
            Shown << Dialog;
    return Shown;
}

// Print Preview opened from the modal print dialog: it stands above the dialog, is the active
// window and its buttons take the mouse while the dialog is still open.
TEST(WindowsAboveTest, AWindowOpenedFromAModalDialogIsAboveItAndTakesTheMouse)
{
    TCustomDialogForm Dialog(nullptr);
    Dialog.setObjectName(QStringLiteral("PrintDialog"));
    QPointer<TtvFormScreen> Opened;
    bool Clicked = false;
    bool Seen = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != &Dialog)
            return;
        Seen = true;
        ASSERT_EQ(QApplication::activeModalWidget(), &Dialog);
        Opened = AboveTestForm(QStringLiteral("PreviewForm"), Clicked);
        Opened->ShowForm(false, false);
        QCoreApplication::processEvents();
        ASSERT_NE(Opened->windowHandle(), nullptr);
        EXPECT_EQ(Opened->windowHandle()->transientParent(), Dialog.windowHandle());
        EXPECT_EQ(QApplication::activeWindow(), Opened.data());
        // A click that comes through the window system, where a blocked window never sees it.
        auto* Button = Opened->findChild<QPushButton*>(QStringLiteral("CloseButton"));
        QTest::mouseClick(Opened->windowHandle(), Qt::LeftButton, {}, Button->mapTo(Opened, Button->rect().center()));
        EXPECT_TRUE(Clicked);
        delete Opened.data();
        Dialog.SetModalResult(mrCancel);
    });
    Dialog.ShowModal();
    EXPECT_TRUE(Seen);
}

// A dialog asked from inside a modal dialog belongs to it as well.
TEST(WindowsAboveTest, AQuestionAskedFromAModalDialogBelongsToIt)
{
    TCustomDialogForm Dialog(nullptr);
    Dialog.setObjectName(QStringLiteral("OuterDialog"));
    bool Asked = false;
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window == &Dialog) {
            PopupOk(QStringLiteral("Nothing to print"));
            Dialog.SetModalResult(mrCancel);
            return;
        }
        auto* Question = qobject_cast<TCustomDialogForm*>(&Window);
        ASSERT_NE(Question, nullptr);
        Asked = true;
        QCoreApplication::processEvents();
        ASSERT_NE(Question->windowHandle(), nullptr);
        EXPECT_EQ(Question->windowHandle()->transientParent(), Dialog.windowHandle());
        EXPECT_EQ(QApplication::activeWindow(), Question);
        Question->SetModalResult(mrOk);
    });
    Dialog.ShowModal();
    EXPECT_TRUE(Asked);
}

// The test meeting's explanation: the box is shown, then the command opens the setup screen. The
// box stays above the screen and active until it is read and closed.
TEST(WindowsAboveTest, AnInformationBoxStaysAboveTheWindowItsCommandOpensNext)
{
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    PopupDisplay(QStringLiteral("A test meeting has been set up: read on."));
    const QList<TCustomDialogForm*> Boxes = AboveShownDialogs();
    ASSERT_EQ(Boxes.size(), 1);
    QPointer<TCustomDialogForm> Box = Boxes.first();
    bool Clicked = false;
    QPointer<TtvFormScreen> Screen = AboveTestForm(QStringLiteral("SetupMeetingsForm"), Clicked);
    Screen->ShowForm(false, false);
    for (int Round = 0; Round < 5; ++Round)
        QCoreApplication::processEvents();
    ASSERT_NE(Box->windowHandle(), nullptr);
    EXPECT_EQ(Box->windowHandle()->transientParent(), Screen->windowHandle());
    EXPECT_EQ(QApplication::activeWindow(), Box.data());

    // Read and closed: the screen is there to work in.
    QTest::mouseClick(Box->OKButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!Box || !Box->isVisible());
    delete Box.data();
    delete Screen.data();
}

// A box waiting behind a modal window stays there: the modal window keeps the input.
TEST(WindowsAboveTest, AnInformationBoxDoesNotComeAboveAModalWindow)
{
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    PopupDisplay(QStringLiteral("Read me later."));
    const QList<TCustomDialogForm*> Boxes = AboveShownDialogs();
    ASSERT_EQ(Boxes.size(), 1);
    QPointer<TCustomDialogForm> Box = Boxes.first();
    bool Clicked = false;
    QPointer<TtvFormScreen> Modal = AboveTestForm(QStringLiteral("ModalForm"), Clicked);
    bool Seen = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != Modal.data())
            return;
        Seen = true;
        for (int Round = 0; Round < 5; ++Round)
            QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), Modal.data());
        EXPECT_FALSE(Box->isEnabled());
        Modal->SetModalResult(mrOk);
    });
    Modal->ShowModal();
    EXPECT_TRUE(Seen);
    delete Modal.data();
    delete Box.data();
}

} // namespace
