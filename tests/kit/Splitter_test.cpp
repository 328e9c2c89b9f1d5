#include "kit/FormTest.h"
#include "kit/tvIniFile.h"
#include "kit/tvSplitter.h"

#include <QPointer>
#include <QSplitterHandle>
#include <gtest/gtest.h>

namespace {

// Moves its handles as a drag by the user does (the offscreen platform's mouse cannot).
class TDraggedSplitter : public TtvSplitter {
public:
    using TtvSplitter::TtvSplitter;
    using QSplitter::moveSplitter;
};

// A window split in three: a tree at the left (the remembered control), a grid in the middle
// and, below it all, a log pane of a vertical splitter.
class TSplitForm : public TtvFormScreen {
    Q_OBJECT

public:
    TSplitForm()
    {
        resize(600, 400);
        Outer = new TDraggedSplitter(Qt::Vertical, this);
        Outer->setObjectName(QStringLiteral("LogSplitter"));
        setCentralWidget(Outer);
        Inner = new TDraggedSplitter(Qt::Horizontal, Outer);
        Inner->setObjectName(QStringLiteral("TreeSplitter"));
        Tree = new QWidget(Inner);
        Grid = new QWidget(Inner);
        Notes = new QWidget(Inner);
        Log = new QWidget(Outer);
        Inner->SetControlComp(Tree);
        Outer->SetControlComp(Log);
        Outer->setSizes({300, 96});
        OnSetFormSize = [this] { ++Resized; };
    }
    TDraggedSplitter* Outer;
    TDraggedSplitter* Inner;
    QWidget* Tree;
    QWidget* Grid;
    QWidget* Notes;
    QWidget* Log;
    int Resized = 0;
};

class SplitterTest : public TFormTest {
protected:
    TSplitForm* Open()
    {
        QPointer<TSplitForm> Form;
        CreateForm(Form, false, false, false);
        ShowActive(Form);
        // Restoring waits for the first painting.
        QTest::qWait(0);
        Form->repaint();
        return Form.data();
    }

    // Drags handle Index by Offset pixels.
    static void Drag(TDraggedSplitter* Splitter, int Index, QPoint Offset)
    {
        QSplitterHandle* Handle = Splitter->handle(Index);
        const int From = Splitter->orientation() == Qt::Horizontal ? Handle->x() : Handle->y();
        Splitter->moveSplitter(From + (Splitter->orientation() == Qt::Horizontal ? Offset.x() : Offset.y()), Index);
    }
};

TEST_F(SplitterTest, SavedSizesComeBackAtTheFirstPainting)
{
    WriteFileBytes(LayoutFileName(), "[SplitterData]\r\nSplitForm.TreeSplitter.Left=150\r\n"
                                     "SplitForm.LogSplitter.Bottom=90\r\n");
    TSplitForm* Form = Open();
    EXPECT_TRUE(Form->Inner->IsSetup());
    EXPECT_TRUE(Form->Inner->HasSavedPlace());
    EXPECT_TRUE(Form->Outer->HasSavedPlace());
    EXPECT_EQ(Form->Tree->width(), 150);
    EXPECT_EQ(Form->Log->height(), 90);
    // Placed once when shown, and re-laid out after each restored size.
    EXPECT_EQ(Form->Resized, 3);
}

// The window resized after its first painting (shown at another size, made smaller to fit a
// screen, or by the user): the remembered controls keep the sizes they came back at and the
// others take the change, as far as the room allows; the same for a size left by a drag.
TEST_F(SplitterTest, ARememberedSizeStaysWhenTheWindowChangesSize)
{
    WriteFileBytes(LayoutFileName(), "[SplitterData]\r\nSplitForm.TreeSplitter.Left=150\r\n"
                                     "SplitForm.LogSplitter.Bottom=90\r\n");
    TSplitForm* Form = Open();
    ASSERT_EQ(Form->Tree->width(), 150);
    ASSERT_EQ(Form->Log->height(), 90);
    for (const QSize Size : {QSize(400, 300), QSize(900, 600), QSize(600, 400)}) {
        Form->resize(Size);
        QCoreApplication::processEvents();
        EXPECT_EQ(Form->Tree->width(), 150) << Size.width();
        EXPECT_EQ(Form->Log->height(), 90) << Size.height();
    }
    // Narrower than the control's size: it gives up what it must, and comes back after.
    Form->resize(120, 400);
    QCoreApplication::processEvents();
    EXPECT_LT(Form->Tree->width(), 150);
    Form->resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->Tree->width(), 150);

    Drag(Form->Inner, 1, QPoint(40, 0));
    const int Dragged = Form->Tree->width();
    ASSERT_NE(Dragged, 150);
    Form->resize(800, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->Tree->width(), Dragged);
    const TIniFile Ini(LayoutFileName(), TFileKind::LayoutFile);
    EXPECT_EQ(Ini.ReadInteger("SplitterData", "SplitForm.TreeSplitter.Left", 0), Dragged);
}

TEST_F(SplitterTest, EveryMoveIsSavedUnderTheControlsEdge)
{
    TSplitForm* Form = Open();
    EXPECT_FALSE(Form->Inner->HasSavedPlace());
    Drag(Form->Inner, 1, QPoint(40, 0));
    Drag(Form->Outer, 1, QPoint(0, -30));
    EXPECT_TRUE(Form->Inner->HasSavedPlace());
    const TIniFile Ini(LayoutFileName(), TFileKind::LayoutFile);
    EXPECT_EQ(Ini.ReadInteger("SplitterData", "SplitForm.TreeSplitter.Left", 0), Form->Tree->width());
    EXPECT_EQ(Ini.ReadInteger("SplitterData", "SplitForm.LogSplitter.Bottom", 0), Form->Log->height());
    EXPECT_EQ(Form->Log->height(), 96 + 30);

    // A window opened later comes back with those sizes.
    const int Width = Form->Tree->width();
    const int Height = Form->Log->height();
    FreeAllForms();
    TSplitForm* Again = Open();
    EXPECT_EQ(Again->Tree->width(), Width);
    EXPECT_EQ(Again->Log->height(), Height);
}

TEST_F(SplitterTest, AControlBetweenOthersIsNotRemembered)
{
    WriteFileBytes(LayoutFileName(), "[SplitterData]\r\nSplitForm.TreeSplitter=150\r\nSplitForm.TreeSplitter.Left=0\r\n");
    const QByteArray Before = ReadFileBytes(LayoutFileName());
    QPointer<TSplitForm> Form;
    CreateForm(Form, false, false, false);
    Form->Inner->SetControlComp(Form->Grid);
    ShowActive(Form);
    Form->repaint();
    const int Width = Form->Grid->width();
    EXPECT_EQ(Form->Inner->AlignmentSuffix(), QString());
    EXPECT_FALSE(Form->Inner->HasSavedPlace());
    Drag(Form->Inner, 1, QPoint(40, 0));
    EXPECT_EQ(ReadFileBytes(LayoutFileName()), Before);
    EXPECT_NE(Form->Grid->width(), 150);
    EXPECT_NE(Form->Grid->width(), Width) << "the drag did move the splitter";
    EXPECT_EQ(Form->Resized, 1) << "only the placing of the window";
}

TEST_F(SplitterTest, WithoutALayoutPathNothingIsReadOrWritten)
{
    WriteFileBytes(LayoutFileName(), "[SplitterData]\r\nSplitForm.TreeSplitter.Left=150\r\n");
    const QByteArray Before = ReadFileBytes(LayoutFileName());
    SetIniFileName(QString());
    TSplitForm* Form = Open();
    EXPECT_FALSE(Form->Inner->IsSetup());
    EXPECT_FALSE(Form->Inner->HasSavedPlace());
    EXPECT_NE(Form->Tree->width(), 150);
    Drag(Form->Inner, 1, QPoint(40, 0));
    EXPECT_EQ(ReadFileBytes(LayoutFileName()), Before);
}

} // namespace

#include "Splitter_test.moc"
