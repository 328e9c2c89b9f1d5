#include "FormTest.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCheckBox.h"
#include "kit/tvEdit.h"
#include "kit/tvGroupBox.h"
#include "platform/GraphicsQt.h"
#include "platform/WindowMessages.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A window with one bound edit and a plain edit to move the focus to.
class TEditForm : public TtvFormScreen {
    Q_OBJECT

public:
    TEditForm()
    {
        resize(320, 200);
        auto* Central = new QWidget(this);
        setCentralWidget(Central);
        Edit = new TtvEdit(Central);
        Edit->setObjectName(QStringLiteral("NameEdit"));
        Edit->setGeometry(10, 10, 150, 24);
        Other = new QLineEdit(Central);
        Other->setGeometry(10, 50, 150, 24);
    }

    TtvEdit* Edit = nullptr;
    QLineEdit* Other = nullptr;
    QString Name = QStringLiteral("Anna");
    int Creates = 0;
    bool ReadOnlySeenByCreate = false;
    int Shows = 0;
    int Closes = 0;
    TCloseAction CloseAction = caHide;
    QList<qintptr> Messages;

protected:
    void FormCreate() override
    {
        ++Creates;
        ReadOnlySeenByCreate = UserBoolean();
        Edit->Setup(TtvBinding(Name), TV_LONG_STRING);
    }
    void FormShow() override { ++Shows; }
    void FormClose(TCloseAction& Action) override
    {
        ++Closes;
        Action = CloseAction;
    }
    bool WindowMessage(const TWindowMessageEvent& Message) override
    {
        Messages << qintptr(Message.Msg()) << Message.WParam();
        return true;
    }
    bool FormKeyDown(QKeyEvent* Event) override
    {
        Keys << Event->key();
        return Event->key() == Qt::Key_F5;
    }

public:
    QList<int> Keys;
};

// A window with no close handler of its own.
class TPlainForm : public TtvFormScreen {
    Q_OBJECT
};

class FormScreenTest : public TFormTest {
protected:
    // Types Text over the edit's whole text and leaves the edit.
    static void Retype(TEditForm* Form, const QString& Text)
    {
        Form->Edit->setFocus(Qt::OtherFocusReason);
        Form->Edit->selectAll();
        QTest::keyClicks(Form->Edit, Text);
        Form->Other->setFocus(Qt::TabFocusReason);
    }
};

} // namespace

TEST_F(FormScreenTest, EditsOfBoundControlsAreCountedAndTheCountSaturates)
{
    QPointer<TEditForm> Form;
    CreateForm(Form, false, false, false);
    QList<uint16_t> Reported;
    Form->OnEditChange = [&](QWidget* Sender, uint16_t Number) {
        EXPECT_EQ(Sender, Form.data());
        Reported << Number;
    };
    ShowActive(Form);
    EXPECT_FALSE(Form->GetFormHasChanged());

    Retype(Form, "Anna");  // what it showed: no change
    EXPECT_EQ(Form->ChangesMade(), 0);
    Retype(Form, "Bella");
    EXPECT_EQ(Form->Name, "Bella");
    EXPECT_EQ(Form->ChangesMade(), 1);
    EXPECT_EQ(Reported, QList<uint16_t>({1}));
    EXPECT_TRUE(FormLogLines.contains("tvFormScreen.SetFormAsChanged|Called for: EditForm"));

    // Only a base form counts; nil means the form itself.
    QLabel NotAForm;
    Form->SetFormAsChanged(&NotAForm);
    EXPECT_EQ(Form->ChangesMade(), 1);
    Form->SetFormAsChanged(nullptr);
    EXPECT_EQ(Form->ChangesMade(), 2);
    Form->SetFormAsNotChanged();
    EXPECT_FALSE(Form->GetFormHasChanged());

    // A 16-bit count that wrapped to 0 would read as "nothing to save".
    Form->SetChangesMade(65534);
    for (int i = 0; i < 3; ++i)
        Form->SetFormAsChanged();
    EXPECT_EQ(Form->ChangesMade(), 65535);
    EXPECT_TRUE(Form->GetFormHasChanged());
}

TEST_F(FormScreenTest, CreateFormReusesAnOpenWindowAndOnCreateSeesTheReadOnlyFlag)
{
    QPointer<TEditForm> Form;
    TEditForm* First = CreateForm(Form, true, true, true);
    ASSERT_TRUE(IsAssigned(Form));
    EXPECT_EQ(First, Form.data());
    EXPECT_EQ(Form->objectName(), "EditForm");
    EXPECT_EQ(Form->Creates, 1);
    EXPECT_TRUE(Form->ReadOnlySeenByCreate);
    EXPECT_TRUE(Form->IgnoreMax());

    // A read-only window refuses typing in its bound edits.
    ShowActive(Form);
    Retype(Form, "Zed");
    EXPECT_EQ(Form->Name, "Anna");
    EXPECT_EQ(Form->Edit->text(), "Anna");

    // Reused: nothing is made, a minimised window comes back, its flags stay.
    Form->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(CreateForm(Form, true, false, false), First);
    EXPECT_EQ(Form->Creates, 1);
    EXPECT_FALSE(Form->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(Form->UserBoolean());
    EXPECT_TRUE(Form->IgnoreMax());
    EXPECT_TRUE(FormLogLines.contains("CreateForm|using existing form"));

    // Not reused: a new window replaces the reference.
    CreateForm(Form, false, false, false);
    EXPECT_NE(Form.data(), First);
    EXPECT_FALSE(Form->UserBoolean());
    EXPECT_EQ(AllForms().size(), 2);
}

TEST_F(FormScreenTest, ClosingCommitsTheFocusedControlSavesTheLayoutAndHidesByDefault)
{
    QPointer<TEditForm> Form;
    CreateForm(Form, false, false, false);
    ShowActive(Form);
    Form->Edit->setFocus(Qt::OtherFocusReason);
    Form->Edit->selectAll();
    QTest::keyClicks(Form->Edit, "Cleo");
    Form->move(12, 34);
    Form->close();
    EXPECT_EQ(Form->Name, "Cleo");  // committed although the edit still had the focus
    EXPECT_EQ(Form->ChangesMade(), 1);
    EXPECT_EQ(ReadLayoutInteger(FormsDataSection, "EditForm.TopX", 0), 12);
    EXPECT_TRUE(FormLogLines.contains("TtvFormScreen.cfCloseForm|EditForm closing..."));
    ASSERT_TRUE(IsAssigned(Form));
    EXPECT_FALSE(Form->isVisible());

    // Shown again through the same reference; a second closing is noted as such.
    CreateForm(Form, true, false, false)->ShowForm(false, false);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->Shows, 2);
    Form->CloseAction = caNone;
    Form->close();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(FormLogLines.contains("TtvFormScreen.cfCloseForm|EditForm already closing..."));

    // A window that frees itself: the reference is cleared with it.
    Form->CloseAction = caFree;
    Form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsAssigned(Form));

    QPointer<TPlainForm> Plain;
    CreateForm(Plain, false, false, false);
    Plain->show();
    Plain->close();
    ASSERT_TRUE(IsAssigned(Plain));
    EXPECT_FALSE(Plain->isVisible());
}

TEST_F(FormScreenTest, CloseActiveControlCommitsAndReleasesTheFocusedEdit)
{
    QPointer<TEditForm> Form;
    CreateForm(Form, false, false, false);
    ShowActive(Form);
    Form->Edit->setFocus(Qt::OtherFocusReason);
    Form->Edit->selectAll();
    QTest::keyClicks(Form->Edit, "Dora");
    Form->CloseActiveControl(true);
    EXPECT_EQ(Form->Name, "Dora");
    QTest::keyClicks(Form->Edit, "xyz");
    Form->Other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Form->Name, "Dora");  // released: leaving it stores nothing
}

TEST_F(FormScreenTest, ModalShowingDisablesTheOtherWindowsUntilItEnds)
{
    QPointer<TPlainForm> Main;
    CreateForm(Main, false, false, false);
    Main->show();
    QPointer<TEditForm> Dialog;
    CreateForm(Dialog, false, false, false);
    Dialog->CloseAction = caFree;

    bool MainDisabledDuringLoop = false;
    int ShownCalls = 0;
    Dialog->OnShown = [&] { ++ShownCalls; };
    QTimer::singleShot(0, Dialog, [&] {
        MainDisabledDuringLoop = !Main->isEnabled();
        Dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(Dialog->ShowModal(), mrOk);
    EXPECT_TRUE(MainDisabledDuringLoop);
    EXPECT_EQ(ShownCalls, 1);
    EXPECT_TRUE(Main->isEnabled());
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_TRUE(Dialog->ShownModally());
    EXPECT_EQ(Dialog->Closes, 1);  // CloseModal runs the window's own close handler

    // Without closing, the other windows stay disabled until CloseModal; the close box ends
    // the loop with Cancel.
    QTimer::singleShot(0, Dialog, [&] { Dialog->close(); });
    EXPECT_TRUE(Dialog->ShowForm(true, false));
    EXPECT_EQ(Dialog->ModalResult(), mrCancel);
    EXPECT_FALSE(Main->isEnabled());
    EXPECT_TRUE(IsAssigned(Dialog));  // the close box did not free it
    Dialog->CloseModal();
    EXPECT_TRUE(Main->isEnabled());

    // A window that was shown modally and then freed: its variable is cleared all the same.
    delete Dialog.data();
    EXPECT_FALSE(IsAssigned(Dialog));
}

TEST_F(FormScreenTest, AWindowFreedInsideItsModalLoopLeavesTheOthersEnabled)
{
    QPointer<TPlainForm> Main;
    CreateForm(Main, false, false, false);
    Main->show();
    QPointer<TPlainForm> Dialog;
    CreateForm(Dialog, false, false, false);
    QTimer::singleShot(0, Dialog, [&] { delete Dialog.data(); });
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
    EXPECT_FALSE(IsAssigned(Dialog));
    EXPECT_TRUE(Main->isEnabled());
}

TEST_F(FormScreenTest, AWindowFreedRightAfterItsResultWasSetGivesThatResult)
{
    QPointer<TPlainForm> Dialog;
    CreateForm(Dialog, false, false, false);
    QTimer::singleShot(0, Dialog, [&] {
        Dialog->SetModalResult(mrOk);
        delete Dialog.data();
    });
    EXPECT_EQ(Dialog->ShowModal(), mrOk);
    EXPECT_FALSE(IsAssigned(Dialog));
}

TEST_F(FormScreenTest, MaximisingTogglesTheFormsOwnState)
{
    QPointer<TPlainForm> Form;
    CreateForm(Form, false, false, false);
    Form->show();
    Form->move(40, 50);
    Form->resize(300, 200);
    // The frame fills the work area from (1, 1): the client gives up what the frame takes.
    const QRect Frame = MaximisedBounds(CurrentScreenGeometry());
    const QRect Filled(Frame.topLeft(), Frame.size().shrunkBy(WindowFrameOf(Form)));

    Form->SysCommand(SC_MAXIMIZE);
    EXPECT_TRUE(Form->IsMaximised());
    EXPECT_EQ(QRect(Form->pos(), Form->size()), Filled);
    Form->SysCommand(SC_MAXIMIZE | 0x2);  // a double-click on the caption
    EXPECT_FALSE(Form->IsMaximised());
    EXPECT_EQ(QRect(Form->pos(), Form->size()), QRect(40, 50, 300, 200));

    // The platform's maximise becomes the form's own.
    Form->setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(Form->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(Form->IsMaximised());
    EXPECT_EQ(QRect(Form->pos(), Form->size()), Filled);
    Form->SysCommand(SC_MAXIMIZE);
    EXPECT_EQ(QRect(Form->pos(), Form->size()), QRect(40, 50, 300, 200));
}

TEST_F(FormScreenTest, RecreatingAndReplacingCaptions)
{
    QPointer<TEditForm> Form;
    CreateForm(Form, false, false, false);
    auto* Box = new TtvGroupBox(Form->centralWidget());
    Box->setTitle("Club id#2 and ID#2");
    auto* Check = new TtvCheckBox(Form->centralWidget());
    Check->setText("Show ID#2");
    auto* Plain = new QLabel("Plain ID#2", Form->centralWidget());
    Form->ReplaceAllCaptions("id#2", "Licence");
    EXPECT_EQ(Box->title(), "Club Licence and Licence");
    EXPECT_EQ(Check->text(), "Show Licence");
    EXPECT_EQ(Plain->text(), "Plain ID#2");
    EXPECT_EQ(Form->Edit->text(), "Anna");

    TFont ProgramFont;
    ProgramFont.Name = "DejaVu Sans";
    ProgramFont.Size = 11;
    SetFormProgramFont(ProgramFont);
    Form->move(5, 6);
    RecreateAllForms(true);
    EXPECT_EQ(Form->font().pointSize(), 11);
    EXPECT_EQ(ReadLayoutInteger(FormsDataSection, "EditForm.TopY", 0), 6);
    SetFormProgramFont(TFont());
}

TEST_F(FormScreenTest, TheWindowSeesKeyStrokesBeforeItsControls)
{
    QPointer<TEditForm> Form;
    CreateForm(Form, false, false, false);
    ShowActive(Form);
    Form->Other->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Form->Other, Qt::Key_A);
    QTest::keyClick(Form->Other, Qt::Key_F5);  // taken by the window
    QTest::keyClick(Form->Other, Qt::Key_Escape);  // ignored by the edit, seen once all the same
    EXPECT_EQ(Form->Keys, QList<int>({Qt::Key_A, Qt::Key_F5, Qt::Key_Escape}));
    EXPECT_EQ(Form->Other->text(), "a");

    Form->KeyPreview = false;
    QTest::keyClick(Form->Other, Qt::Key_B);
    EXPECT_EQ(Form->Keys.size(), 3);
    EXPECT_EQ(Form->Other->text(), "ab");
}

TEST_F(FormScreenTest, NumberedMessagesReachTheWindow)
{
    QPointer<TEditForm> Form;
    CreateForm(Form, false, false, false);
    PostMessage(Form, WM_USER + 0x66, 7, 0);
    EXPECT_TRUE(Form->Messages.isEmpty());
    QCoreApplication::sendPostedEvents(Form);
    EXPECT_EQ(Form->Messages, QList<qintptr>({WM_USER + 0x66, 7}));
}

#include "FormScreen_test.moc"
