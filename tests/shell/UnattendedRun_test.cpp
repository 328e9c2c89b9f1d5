// Answers given by caption and title, alone and in an unattended run: questions through the
// dialog routines, windows through their own modal loops.

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "shell/UnattendedRun.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class UnattendedRunTest : public ::testing::Test {
protected:
    void TearDown() override { ModalWindowResponder.Set({}); }

    // Puts the answers in place as the window responder for the test.
    static void Install(const TUnattendedAnswers& Answers)
    {
        ModalWindowResponder.Set([Answers](QWidget& Window) { AnswerWindowUnseen(Answers, Window); });
    }
    static TDialogRequest Question(TDialogKind Kind, const QString& Caption, const QStringList& Items = {})
    {
        TDialogRequest Request;
        Request.Kind = Kind;
        Request.Caption = Caption;
        Request.Text = QStringLiteral("?");
        Request.Items = Items;
        return Request;
    }
};

// A dialog of the kit with OK and Cancel and the title Title.
TCustomDialogForm* OkCancelDialog(const QString& Title)
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(Title);
    Dialog->SetText(QStringLiteral("Choose"));
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    QObject::connect(Dialog->OKButton, &QPushButton::clicked, Dialog, [Dialog] { Dialog->SetModalResult(mrOk); });
    QObject::connect(Dialog->CancelButton, &QPushButton::clicked, Dialog, [Dialog] { Dialog->SetModalResult(mrCancel); });
    Dialog->PositionButtonsAndSize();
    return Dialog;
}

TEST_F(UnattendedRunTest, QuestionsGetTheGivenAnswerAndTheRestAreDeclinedUnlessAllAreAnswered)
{
    const QString Given = QStringLiteral("Tarvex Exit=Yes|Save Database?=No|Reset Speech?=2|broken");
    struct TCase {
        bool All;
        TDialogRequest Request;
        int Result;  // the modal result; mrNone: left to the user
    };
    const TCase Cases[] = {
        {false, Question(TDialogKind::AskYesNo, QStringLiteral("Tarvex Exit")), mrOk},
        {false, Question(TDialogKind::AskYesNo, QStringLiteral("Save Database?")), mrCancel},
        {false, Question(TDialogKind::AskButtons, QStringLiteral("Reset Speech?"), {"a", "b"}), -2},
        {false, Question(TDialogKind::AskYesNo, QStringLiteral("Setup Test Meeting")), mrNone},
        {false, Question(TDialogKind::Ok, QStringLiteral("Information")), mrNone},
        {true, Question(TDialogKind::AskYesNo, QStringLiteral("Tarvex Exit")), mrOk},
        {true, Question(TDialogKind::AskYesNo, QStringLiteral("Setup Test Meeting")), mrCancel},
        {true, Question(TDialogKind::AskButtons, QStringLiteral("Other"), {"a", "b", "c"}), -3},
        {true, Question(TDialogKind::Ok, QStringLiteral("Information")), mrOk},
    };
    for (const TCase& Case : Cases) {
        const TDialogAnswer Answer = AnswerDialogUnseen(ReadUnattendedAnswers(Given, Case.All), Case.Request);
        const std::string Name = Case.Request.Caption.toStdString() + (Case.All ? " (all)" : "");
        EXPECT_EQ(Answer.Declined, Case.Result == mrNone) << Name;
        if (Case.Result != mrNone) {
            EXPECT_EQ(Answer.ModalResult, Case.Result) << Name;
        }
    }
    EXPECT_EQ(ReadUnattendedAnswers(Given, false).Given.size(), 3);
}

// Through the kit's popups: an answer given by caption is taken, any other question shows its
// dialog, which is then a window the window answers see.
TEST_F(UnattendedRunTest, AGivenAnswerAloneLeavesTheOtherQuestionsToTheirDialogs)
{
    const TUnattendedAnswers Answers = ReadUnattendedAnswers(QStringLiteral("Tarvex Exit=Yes|Setup Test Meeting=Yes"), false);
    const TScopedSeam<TDialogResponder> Responder(DialogResponder,
                                                  [Answers](const TDialogRequest& Request) { return AnswerDialogUnseen(Answers, Request); });
    EXPECT_TRUE(PopupAskYesNo(QStringLiteral("Tarvex Exit"), QStringLiteral("Do you really want to exit?")));
    // The real dialog of this question is closed by a user's "No" here.
    QStringList Seen;
    ModalWindowResponder.Set([&Seen](QWidget& Window) {
        Seen << Window.windowTitle();
        auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window);
        ASSERT_NE(Dialog, nullptr);
        Dialog->CancelButton->click();
    });
    EXPECT_FALSE(PopupAskYesNo(QStringLiteral("Save Database?"), QStringLiteral("Entries were changed?")));
    EXPECT_EQ(Seen, QStringList{QStringLiteral("Save Database?")});
}

TEST_F(UnattendedRunTest, ModalWindowsArePressedByTheGivenButtonOrCancelledWhenAllAreAnswered)
{
    struct TCase {
        QString Given;
        bool All;
        int Result;
    };
    const TCase Cases[] = {
        {QStringLiteral("Create Web Files=OK"), false, mrOk},
        {QStringLiteral("Create Web Files=&Cancel"), false, mrCancel},
        {QStringLiteral("Create Web Files=Nothing like it"), true, mrCancel},
        {QString(), true, mrCancel},
    };
    for (const TCase& Case : Cases) {
        Install(ReadUnattendedAnswers(Case.Given, Case.All));
        TCustomDialogForm* Dialog = OkCancelDialog(QStringLiteral("Create Web Files"));
        EXPECT_EQ(Dialog->ShowModal(), Case.Result) << Case.Given.toStdString();
        delete Dialog;
    }

    // A kit form ends its modal showing as by its close box.
    Install(ReadUnattendedAnswers(QString(), true));
    TtvFormScreen Form;
    Form.setWindowTitle(QStringLiteral("Set Next Race"));
    EXPECT_EQ(Form.ShowModal(), mrCancel);
}

TEST_F(UnattendedRunTest, AWindowNotNamedIsLeftToTheUserWhenOnlySomeAnswersAreGiven)
{
    const TUnattendedAnswers Answers = ReadUnattendedAnswers(QStringLiteral("Other Window=OK"), false);
    TCustomDialogForm* Dialog = OkCancelDialog(QStringLiteral("Create Web Files"));
    QString Done = QStringLiteral("not asked");
    ModalWindowResponder.Set([&](QWidget& Window) {
        Done = AnswerWindowUnseen(Answers, Window);
        // The user closes it.
        Dialog->OKButton->click();
    });
    EXPECT_EQ(Dialog->ShowModal(), mrOk);
    EXPECT_EQ(Done, QString());
    delete Dialog;
}

} // namespace
