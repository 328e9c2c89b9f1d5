// Every grid of the program that edits its cells, found from the windows the program opens (each
// command of the main window's menus and tool bar, the pages of each window it opens, and the
// windows the commands of those windows' own menus open), and used as a club secretary uses it on
// a 1366x768 desktop held by openbox: turned with the wheel and clicked far down; Escape and then
// typing; Return from its last cell; its own Create Additional Line and Delete Current Line; the
// window closed with OK and opened again. The cell picked is the only cell that changes, the keys
// stay with the grid, every line is drawn, and what the window showed is what it kept. No list of
// grids is kept here: a new grid in a window the program opens is tried too.

#include "MainWindowTest.h"

#include "kit/WheelTurn.h"
#include "kit/tvComboBox.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvStringGrid.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/UserReports.h"
#include "preferences/PagesViewDisplay.h"
#include "preferences/PreferencesWindow.h"
#include "preferences/UserMessageRows.h"
#include "results/DriverPointScores.h"
#include "shell/ApplicationHook.h"
#include "support/GridPixels.h"

#include <QComboBox>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <iostream>
#include <map>
#include <numeric>

namespace {

// The texts of a grid's data cells, row by row.
using TGridTexts = QList<QStringList>;

TGridTexts DataTexts(const TtvStringGrid* Grid)
{
    TGridTexts Rows;
    for (int Row = Grid->FixedRows(); Row < Grid->RowCount(); ++Row)
        Rows << Grid->Rows(Row).mid(Grid->FixedCols());
    return Rows;
}

// The rows that show anything, in their order: what a window keeps of its lines.
TGridTexts FilledRows(const TGridTexts& Rows)
{
    TGridTexts Filled;
    for (const QStringList& Row : Rows) {
        bool Any = false;
        for (const QString& Text : Row)
            Any = Any || !Text.trimmed().isEmpty();
        if (Any)
            Filled << Row;
    }
    return Filled;
}

// The cells of Before's rows that differ in After, as "grid col,row".
QStringList ChangedCells(const std::map<QString, TGridTexts>& Before, const std::map<QString, TGridTexts>& After)
{
    QStringList Changed;
    for (const auto& [Name, Rows] : Before) {
        const auto Now = After.find(Name);
        for (int Row = 0; Row < Rows.size(); ++Row)
            for (int Col = 0; Col < Rows[Row].size(); ++Col) {
                const QString Was = Rows[Row][Col];
                const QString Is = Now == After.end() || Row >= Now->second.size() ? QString() : Now->second[Row].value(Col);
                if (Was != Is)
                    Changed << QStringLiteral("%1 %2,%3").arg(Name).arg(Col).arg(Row);
            }
    }
    return Changed;
}

QString NameOf(const QWidget* Widget)
{
    return Widget == nullptr ? QStringLiteral("nothing")
                             : QString::fromLatin1(Widget->metaObject()->className()) + QLatin1Char(' ') + Widget->objectName();
}

// The editor over one of the grid's cells that has the keys (an edit, a list, a box to tick, a
// time); null when the keys are elsewhere.
QWidget* EditorWithTheKeys(const TtvStringGrid* Grid)
{
    QWidget* Focus = QApplication::focusWidget();
    if (Focus == nullptr || Focus == Grid || Focus->window() != Grid->window())
        return nullptr;
    // The control that has the keys, whole (the edit field of a list is part of the list).
    QWidget* Control = Focus;
    while (Control->parentWidget() != nullptr && qobject_cast<QComboBox*>(Control->parentWidget()) != nullptr)
        Control = Control->parentWidget();
    const QRect Over(Control->mapToGlobal(QPoint()), Control->size());
    const QRect Cells(Grid->viewport()->mapToGlobal(QPoint()), Grid->viewport()->size());
    return Control->isVisible() && Over.intersects(Cells) ? Control : nullptr;
}

bool KeysWithGrid(const TtvStringGrid* Grid) { return QApplication::focusWidget() == Grid || EditorWithTheKeys(Grid); }

// What an editor shows.
QString EditorText(QWidget* Editor)
{
    if (auto* Edit = qobject_cast<TtvEdit*>(Editor))
        return Edit->text();
    if (auto* Combo = qobject_cast<TtvComboBox*>(Editor))
        return Combo->currentText();
    return QString();
}

// A box left waiting by a command or a trial, answered as the user answers a box he did not ask
// for: Cancel (or closed).
void CancelBox(QWidget* Box)
{
    if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Box)) {
        if (Dialog->CancelButton != nullptr && Dialog->CancelButton->isVisible())
            QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton);
        else
            Dialog->SetModalResult(mrCancel);
    } else if (auto* Form = qobject_cast<TtvFormScreen*>(Box); Form != nullptr && Form->InModalLoop()) {
        Form->SetModalResult(mrCancel);
    } else if (auto* Plain = qobject_cast<QDialog*>(Box)) {
        Plain->reject();
    } else {
        Box->close();
    }
}

// The windows the program opens: each window of the program's own kind (or a platform dialog)
// that shows is handed once to the handler, which works in it and closes it. While it does, any
// other box that comes up is cancelled, unless the handler lets the windows that the window's own
// commands open be handed to it in turn. The handler runs inside the window's own loop when the
// window waits for an answer.
class TWindowWatch : public QObject {
public:
    explicit TWindowWatch(std::function<void(QWidget*)> Handler) : FHandler(std::move(Handler))
    {
        connect(&FTimer, &QTimer::timeout, this, [this] { Look(); });
        FTimer.start(20);
    }
    bool Busy() const { return !FBusy.isEmpty(); }
    // While set, a window that comes up is handed to the handler, not cancelled.
    void SetNesting(bool Value) { FNesting = Value; }

private:
    static bool IsWindowOfTheProgram(const QWidget* Window)
    {
        return Window->isWindow() && Window->isVisible() && Window != MainForm.data()
               && (qobject_cast<const TtvFormScreen*>(Window) != nullptr || qobject_cast<const QDialog*>(Window) != nullptr
                   || Window == QApplication::activeModalWidget());
    }
    void Look()
    {
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            if (!IsWindowOfTheProgram(Window) || FHandled.contains(Window) || FBusy.contains(Window))
                continue;
            if (!FBusy.isEmpty() && !FNesting) {
                // A box of the trial in hand: what the user did not ask for goes.
                CancelBox(Window);
                continue;
            }
            FHandled.insert(Window);
            connect(Window, &QObject::destroyed, this, [this, Window] { FHandled.remove(Window); });
            FBusy.append(Window);
            // Run from the event loop, not from the timer's own call: a timer is not called again
            // while its call is running, and the window's loop must go on looking for boxes.
            QMetaObject::invokeMethod(
                this,
                [this, Kept = QPointer<QWidget>(Window)] {
                    const bool Nesting = FNesting;
                    FNesting = false;
                    if (Kept)
                        FHandler(Kept);
                    FNesting = Nesting;
                    FBusy.removeAll(Kept);
                    FBusy.removeAll(nullptr);
                },
                Qt::QueuedConnection);
            return;
        }
    }

    std::function<void(QWidget*)> FHandler;
    QTimer FTimer;
    QSet<QWidget*> FHandled;
    QList<QPointer<QWidget>> FBusy;
    bool FNesting = false;
};

// A command of a menu clicked where the user meets it: the menu opened, the item clicked.
void ClickMenuAction(QWidget* Owner, QAction* Item)
{
    // A command of the menu bar itself.
    for (QObject* Holder : Item->associatedObjects()) {
        if (auto* Bar = qobject_cast<QMenuBar*>(Holder)) {
            QTest::mouseClick(Bar, Qt::LeftButton, Qt::NoModifier, Bar->actionGeometry(Item).center());
            return;
        }
    }
    QMenu* Menu = nullptr;
    for (QObject* Holder : Item->associatedObjects())
        if ((Menu = qobject_cast<QMenu*>(Holder)) != nullptr)
            break;
    if (Menu == nullptr) {
        Item->trigger();
        return;
    }
    Menu->popup(Owner->mapToGlobal(QPoint(20, 20)));
    if (!QTest::qWaitForWindowExposed(Menu))
        return;
    QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(Item).center());
}

// The command items of a menu and its sub-menus.
void CollectMenuCommands(QMenu* Menu, QList<QPointer<QAction>>& Items)
{
    for (QAction* Action : Menu->actions()) {
        if (Action->isSeparator() || !Action->isVisible())
            continue;
        if (Action->menu() != nullptr)
            CollectMenuCommands(Action->menu(), Items);
        else
            Items << Action;
    }
}

class EveryEditableGridTest : public TManagedMainWindowTest {
protected:
    void BeforeShowingMainWindow() override
    {
        SetUpMeeting();
        // Every feature shown, so that every page and command is there, and lists long enough to
        // be scrolled.
        TPreferences& P = *LivePreferences;
        SetAllViewFields(P);
        P.MaximumCarsInRace = 30;
        P.TransponderAColoursNum = 1;
        P.TransponderColourCode = TColourList({0, 255});
        P.TransponderColourName = QStringList({QString(), QStringLiteral("Red")});
        P.CarFlag.Clear();
        P.FreqConv1.Clear();
        P.PointsHeats.Clear();
        P.PointsRounds.Clear();
        P.PointsLegs.Clear();
        for (int n = 1; n <= 40; ++n) {
            const QString Number = QString::number(n);
            P.CarFlag.SetValue(n, QStringLiteral("F") + Number);
            P.FreqConv1.SetValue(n, 26.995 + n * 0.01);
            P.FreqConv2.SetValue(n, QStringLiteral("C") + Number);
            P.FreqConv3.SetValue(n, QStringLiteral("Colour ") + Number);
            P.FreqTurnDialBands.SetValue(n, QStringLiteral("Band ") + Number);
            P.FrequencyValidation.SetValue(n, QStringLiteral("NN.NNN"));
            P.PointsHeats.SetValue(n, 41 - n);
            P.PointsRounds.SetValue(n, 41 - n);
            P.PointsLegs.SetValue(n, 41 - n);
            P.DPSInitAltClasses.SetValue(n, QStringLiteral("Other ") + Number);
            P.ExcludedConversionNames.SetValue(n, QStringLiteral("McName") + Number);
            P.HTMLMenuValues.SetValue(n, QStringLiteral("Page ") + Number);
            P.HTMLMenuOptions.SetValue(n, QStringLiteral("page") + Number + QStringLiteral(".html"));
            P.AutoCalcMiscDesc.SetValue(n, QStringLiteral("Item ") + Number);
            P.AutoCalcMiscFee.SetValue(n, n * 0.5);
            P.TrackLayout.SetValue(n, QStringLiteral("Layout ") + Number);
            P.AMBrcNumbers.SetValue(1, n, 1000000 + n);
            P.DPSPointsForFinals.SetValue(1, n, 41 - n);
            P.DPSPointsForQualifying.SetValue(1, n, 41 - n);
            P.DPSExcluded.SetValue(1, n, n + 100);
            CreateUserMessage(P.UserMessages, n);
            P.UserMessages.Text.SetValue(n, QStringLiteral("Message ") + Number);
        }
        DpsCreate(1);
        SavePreferences();
    }

    // Each command of the main window: its tool bar's buttons and every item of its menus.
    QList<QPointer<QAction>> MainCommands() const
    {
        QList<QPointer<QAction>> Commands;
        for (QToolBar* Bar : {TMainFormTestAccess(MainForm.data()).MainButtonToolBar(),
                              TMainFormTestAccess(MainForm.data()).MainStorageToolBar()})
            for (QAction* Button : Bar->actions())
                if (!Button->isSeparator() && !Button->objectName().isEmpty())
                    Commands << Button;
        for (QAction* Top : MainForm->menuBar()->actions()) {
            if (Top->menu() != nullptr)
                CollectMenuCommands(Top->menu(), Commands);
            else if (Top->isVisible() && !Top->isSeparator())
                Commands << Top;
        }
        return Commands;
    }

    // A command run as the user runs it: a tool button clicked, or the item of its menu.
    void Run(QWidget* Owner, QAction* Command)
    {
        if (Owner == MainForm.data() && MainForm->Item(Command->objectName()) == Command) {
            bool OnBar = false;
            for (QToolBar* Bar : {TMainFormTestAccess(MainForm.data()).MainButtonToolBar(),
                                  TMainFormTestAccess(MainForm.data()).MainStorageToolBar()})
                OnBar = OnBar || Bar->actions().contains(Command);
            if (OnBar) {
                ClickToolButton(Command->objectName());
                return;
            }
        }
        ClickMenuAction(Owner, Command);
    }

    // The pages of a window, each shown as the user shows it: a node of its page tree clicked, a
    // tab of its page control clicked; a window without either is its own one page.
    static QList<std::pair<QString, std::function<void()>>> PagesOf(QWidget* Window)
    {
        QList<std::pair<QString, std::function<void()>>> Pages;
        if (auto* Preferences = qobject_cast<TPreferencesForm*>(Window)) {
            auto* Tree = Preferences->findChild<QTreeWidget*>();
            if (Tree != nullptr) {
                Tree->expandAll();
                for (int Index = 0; Index < Preferences->NodeCount(); ++Index) {
                    QTreeWidgetItem* Node = Preferences->NodeAt(Index);
                    if (TPreferencesForm::NodePageId(Node) == 0)
                        continue;
                    Pages.append({QStringLiteral("page ") + Node->text(0), [Tree, Node] {
                                      Tree->scrollToItem(Node);
                                      QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {},
                                                        Tree->visualItemRect(Node).center());
                                      SettleGrid();
                                  }});
                }
                return Pages;
            }
        }
        for (QTabWidget* Tabs : Window->findChildren<QTabWidget*>()) {
            if (!Tabs->isVisible())
                continue;
            for (int Tab = 0; Tab < Tabs->count(); ++Tab)
                Pages.append({QStringLiteral("tab ") + Tabs->tabText(Tab), [Tabs, Tab] {
                                  QTabBar* Bar = Tabs->tabBar();
                                  QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(Tab).center());
                                  SettleGrid();
                              }});
            return Pages;
        }
        Pages.append({QString(), [] {}});
        return Pages;
    }

    // The grids of the page shown that edit their cells.
    static QList<TtvStringGrid*> EditableGrids(QWidget* Window)
    {
        QList<TtvStringGrid*> Grids;
        for (TtvStringGrid* Grid : Window->findChildren<TtvStringGrid*>())
            if (Grid->isVisible() && Grid->isEnabled() && Grid->OnCellEditor && !IsOwnerReadOnly(Grid))
                Grids << Grid;
        return Grids;
    }

    static std::map<QString, TGridTexts> AllTexts(QWidget* Window)
    {
        std::map<QString, TGridTexts> Texts;
        for (TtvStringGrid* Grid : Window->findChildren<TtvStringGrid*>())
            if (Grid->isVisible())
                Texts[Grid->objectName()] = DataTexts(Grid);
        return Texts;
    }

    // The page scrolled to the grid, as the user scrolls to it.
    static void BringIntoView(QWidget* Grid)
    {
        for (QWidget* Above = Grid->parentWidget(); Above; Above = Above->parentWidget())
            if (auto* Area = qobject_cast<QScrollArea*>(Above))
                Area->ensureWidgetVisible(Grid, 0, 0);
        SettleGrid();
    }

    // A left click on a cell of the grid as it stands.
    static void ClickCell(TtvStringGrid* Grid, int Col, int Row)
    {
        const QRect Cell = Grid->CellRect(Col, Row).intersected(Grid->viewport()->geometry());
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Cell.center()));
        SettleGrid();
    }

    // The first data column, from the left (or from the right), whose cell in Row opens the
    // grid's own editor over it when clicked; -1 when none does (the grid edits in a box of its
    // own, or in a control beside it). The editor is left open.
    static int EditableColumn(TtvStringGrid* Grid, int Row, bool FromRight)
    {
        for (int Step = 0; Step < Grid->ColCount() - Grid->FixedCols(); ++Step) {
            const int Col = FromRight ? Grid->ColCount() - 1 - Step : Grid->FixedCols() + Step;
            if (Grid->ColWidths(Col) == 0 || Grid->CellRect(Col, Row).intersected(Grid->viewport()->geometry()).isEmpty())
                continue;
            ClickCell(Grid, Col, Row);
            if (EditorWithTheKeys(Grid) != nullptr && Grid->Col() == Col)
                return Col;
        }
        return -1;
    }

    // The last data row in full view.
    static int LastRowInView(const TtvStringGrid* Grid)
    {
        int Row = Grid->TopRow();
        while (Row + 1 < Grid->RowCount() && Grid->viewport()->geometry().contains(Grid->CellRect(Grid->FixedCols(), Row + 1).bottomLeft()))
            ++Row;
        return Row;
    }

    // The trials of one grid; what went wrong is added to Trouble.
    void TryGrid(QWidget* Window, TtvStringGrid* Grid, QStringList& Trouble)
    {
        const auto Fault = [&Trouble](const QString& Text) { Trouble << Text; };
        BringIntoView(Grid);
        // The wheel to the grid's end, then a click far down: the row clicked is the row edited.
        for (int Notch = 0; Notch < 80 && Grid->verticalScrollBar()->value() < Grid->verticalScrollBar()->maximum(); ++Notch)
            TurnWheelOver(Grid->viewport());
        SettleGrid();
        const int Top = Grid->TopRow();
        const int Far = LastRowInView(Grid);
        const int Col = EditableColumn(Grid, Far, false);
        if (Grid->TopRow() != Top)
            Fault(QStringLiteral("the click after the wheel scrolled from row %1 to %2").arg(Top).arg(Grid->TopRow()));
        if (Col < 0) {
            // A grid that edits in a box of its own: the click picked the row, at least.
            if (Grid->Row() != Far)
                Fault(QStringLiteral("row %1 clicked, row %2 current").arg(Far).arg(Grid->Row()));
            return;
        }
        QWidget* Editor = EditorWithTheKeys(Grid);
        const QString Opened = EditorText(Editor);
        if (Grid->Row() != Far)
            Fault(QStringLiteral("row %1 clicked after the wheel, row %2 edited").arg(Far).arg(Grid->Row()));
        const QPoint Stands = Editor->mapToGlobal(QPoint()), Cell = Grid->mapToGlobal(Grid->CellRect(Col, Far).topLeft());
        if (Stands != Cell)
            Fault(QStringLiteral("the editor %1 stands at %2,%3, the cell clicked at %4,%5")
                      .arg(NameOf(Editor)).arg(Stands.x()).arg(Stands.y()).arg(Cell.x()).arg(Cell.y()));

        // Escape, then typing: the cell shows what is kept, and what is typed goes into it alone.
        const std::map<QString, TGridTexts> Before = AllTexts(Window);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        SettleGrid();
        if (Grid->Col() != Col || Grid->Row() != Far)
            Fault(QStringLiteral("Escape moved to %1,%2").arg(Grid->Col()).arg(Grid->Row()));
        Editor = EditorWithTheKeys(Grid);
        if (Editor == nullptr)
            Fault(QStringLiteral("after Escape the keys are with %1").arg(NameOf(QApplication::focusWidget())));
        else if (EditorText(Editor) != Opened)
            Fault(QStringLiteral("after Escape the editor shows \"%1\", what is kept \"%2\"").arg(EditorText(Editor), Opened));
        if (const QStringList Changed = ChangedCells(Before, AllTexts(Window)); !Changed.isEmpty())
            Fault(QStringLiteral("Escape changed ") + Changed.join(QLatin1Char(' ')));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        SettleGrid();
        for (const QString& Cell : ChangedCells(Before, AllTexts(Window)))
            if (!Cell.startsWith(Grid->objectName() + QLatin1Char(' ')) || !Cell.endsWith(QStringLiteral(",%1").arg(Far - Grid->FixedRows())))
                Fault(QStringLiteral("typing into %1,%2 changed %3").arg(Col).arg(Far).arg(Cell));
        if (const QStringList Unpainted = UnpaintedGridCells(Grid); !Unpainted.isEmpty())
            Fault(QStringLiteral("lines not drawn after typing: ") + Unpainted.join(QLatin1Char(' ')));

        // Return from the last cell: the edit ends and the keys stay with this grid (a growing
        // grid moves on to a new line of its own).
        for (int Notch = 0; Notch < 80 && Grid->verticalScrollBar()->value() < Grid->verticalScrollBar()->maximum(); ++Notch)
            TurnWheelOver(Grid->viewport());
        SettleGrid();
        const int Last = Grid->RowCount() - 1;
        Grid->scrollTo(Grid->model()->index(Last - Grid->FixedRows(), 0));
        SettleGrid();
        const int LastCol = EditableColumn(Grid, Last, true);
        if (LastCol >= 0) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            SettleGrid();
            if (!KeysWithGrid(Grid))
                Fault(QStringLiteral("after Return from the last cell the keys are with %1").arg(NameOf(QApplication::focusWidget())));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            SettleGrid();
        }

        // The grid's own line menu: a line created, a line deleted, every line drawn after each.
        QMenu* Menu = Grid->RightClickMenu();
        if (Menu == nullptr)
            return;
        const auto Choose = [&](QAction* Item, int Row) {
            BringIntoView(Grid);
            Grid->scrollTo(Grid->model()->index(Row - Grid->FixedRows(), 0));
            SettleGrid();
            QWidget* Part = Grid->viewport();
            const QPoint Pos = Part->mapFrom(Grid, Grid->CellRect(Grid->FixedCols(), Row).center());
            QContextMenuEvent Event(QContextMenuEvent::Mouse, Pos, Part->mapToGlobal(Pos));
            QApplication::sendEvent(Part, &Event);
            if (!QTest::qWaitForWindowExposed(Menu))
                return;
            QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
            SettleGrid();
        };
        const int Rows = Grid->RowCount();
        const int Filled = int(FilledRows(DataTexts(Grid)).size());
        Choose(Grid->CreateLineAction(), Grid->FixedRows());
        if (Grid->RowCount() < Rows)
            Fault(QStringLiteral("Create Additional Line took a line away"));
        if (!KeysWithGrid(Grid))
            Fault(QStringLiteral("after Create Additional Line the keys are with %1").arg(NameOf(QApplication::focusWidget())));
        if (const QStringList Unpainted = UnpaintedGridCells(Grid); !Unpainted.isEmpty())
            Fault(QStringLiteral("lines not drawn after Create Additional Line: ") + Unpainted.join(QLatin1Char(' ')));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        SettleGrid();
        if (Grid->DeleteLineAction()->isEnabled()) {
            Choose(Grid->DeleteLineAction(), Grid->FixedRows());
            // One of the lines it had goes (or none, where the window keeps its table's length):
            // every other line is still there.
            const int Left = int(FilledRows(DataTexts(Grid)).size());
            if (Left < Filled - 1)
                Fault(QStringLiteral("Delete Current Line left %1 of %2 lines").arg(Left).arg(Filled));
            if (const QStringList Unpainted = UnpaintedGridCells(Grid); !Unpainted.isEmpty())
                Fault(QStringLiteral("lines not drawn after Delete Current Line: ") + Unpainted.join(QLatin1Char(' ')));
            for (TtvEdit* Edit : Window->findChildren<TtvEdit*>())
                if (Edit->isVisible() && Edit->StringGridControl() == Grid)
                    Fault(QStringLiteral("an editor stands over a line that moved"));
        }
    }

    // The window closed as the user closes it when done: OK, or its Close button; questions on
    // the way are answered Yes.
    static void CloseWithOk(QWidget* Window)
    {
        TScriptedDialogs Yes;
        Yes.SetDefaultAnswer(TDialogAnswer::Yes());
        QPointer<QWidget> Kept(Window);
        for (QPushButton* Button : Window->findChildren<QPushButton*>()) {
            const QString Caption = Button->text().remove(QLatin1Char('&'));
            if (Button->isVisible() && (Caption == QStringLiteral("OK") || Caption == QStringLiteral("Close"))) {
                QTest::mouseClick(Button, Qt::LeftButton);
                break;
            }
        }
        QCoreApplication::processEvents();
        if (Kept && Kept->isVisible())
            Kept->close();
        QCoreApplication::processEvents();
    }

    // Where a window's grids are, as the window is opened again.
    struct TKeptWindow {
        QPointer<QWidget> Owner;
        QPointer<QAction> Command;
        // page -> grid -> the lines it showed as it was closed
        std::map<QString, std::map<QString, TGridTexts>> Shown;
    };

    // The window brought to the front and given the keys, framed and drawn where the window
    // manager put it, before its pixels are read.
    static void BringToFront(QWidget* Window)
    {
        Window->raise();
        Window->activateWindow();
        QApplication::setActiveWindow(Window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(Window, 3000)) << NameOf(Window).toStdString();
        SettledFrameOf(Window);
        QTest::qWait(200);
    }

    // Works in a window the program opened: every editable grid of every page tried, the window
    // closed with OK and what its grids showed noted; Owner's Command opened it.
    void TryWindow(QWidget* Window, QWidget* Owner, QAction* Command)
    {
        const QString Class = QString::fromLatin1(Window->metaObject()->className());
        BringToFront(Window);
        TKeptWindow Kept{Owner, Command, {}};
        bool AnyGrid = false;
        for (const auto& [Page, Show] : PagesOf(Window)) {
            Show();
            for (TtvStringGrid* Grid : EditableGrids(Window)) {
                AnyGrid = true;
                const QString Where = Class + (Page.isEmpty() ? QString() : QLatin1Char(' ') + Page) + QLatin1Char(' ') + Grid->objectName();
                if (FTried.contains(Where))
                    continue;
                FTried << Where;
                QStringList Trouble;
                TryGrid(Window, Grid, Trouble);
                for (const QString& Text : Trouble)
                    ADD_FAILURE() << qPrintable(Where) << ": " << qPrintable(Text);
            }
        }
        // The window's own menus' commands may open windows with such grids.
        const QPointer<QWidget> Alive(Window);
        WalkOwnMenus(Window);
        if (!Alive)
            return;
        if (!AnyGrid) {
            CancelBox(Window);
            return;
        }
        for (const auto& [Page, Show] : PagesOf(Window)) {
            Show();
            for (TtvStringGrid* Grid : EditableGrids(Window))
                Kept.Shown[Page][Grid->objectName()] = FilledRows(DataTexts(Grid));
        }
        FKept[Class] = Kept;
        CloseWithOk(Window);
    }

    // The window Class, first tried when Owner's Command opened it, opened again by the same
    // command and checked.
    void OpenAgainAndCheck(const QString& Class)
    {
        const TKeptWindow& Kept = FKept[Class];
        if (!Kept.Command || !Kept.Owner)
            return;
        FChecking = Class;
        Run(Kept.Owner, Kept.Command);
        QTest::qWait(100);
        for (int Wait = 0; Wait < 500 && !FChecking.isEmpty(); ++Wait)
            QTest::qWait(20);
        EXPECT_TRUE(FChecking.isEmpty()) << qPrintable(Class) << " did not open again";
        FChecking.clear();
    }

    // The window opened again by the same command: each grid shows the lines it showed when the
    // window was closed with OK.
    void CheckWindow(QWidget* Window, const TKeptWindow& Kept)
    {
        BringToFront(Window);
        const QString Class = QString::fromLatin1(Window->metaObject()->className());
        for (const auto& [Page, Show] : PagesOf(Window)) {
            const auto Grids = Kept.Shown.find(Page);
            if (Grids == Kept.Shown.end())
                continue;
            Show();
            for (TtvStringGrid* Grid : EditableGrids(Window)) {
                const auto Lines = Grids->second.find(Grid->objectName());
                if (Lines == Grids->second.end())
                    continue;
                const TGridTexts Now = FilledRows(DataTexts(Grid));
                if (Now == Lines->second)
                    continue;
                int Row = 0;
                while (Row < Now.size() && Row < Lines->second.size() && Now[Row] == Lines->second[Row])
                    ++Row;
                ADD_FAILURE() << qPrintable(Class + QLatin1Char(' ') + Page + QLatin1Char(' ') + Grid->objectName())
                              << ": opened again, line " << Row + 1 << " of " << Now.size() << " shows \""
                              << qPrintable(Now.value(Row).join(QLatin1Char('|'))) << "\", as closed \""
                              << qPrintable(Lines->second.value(Row).join(QLatin1Char('|'))) << "\" of "
                              << Lines->second.size() << "; closed: "
                              << qPrintable(std::accumulate(Lines->second.cbegin(), Lines->second.cend(), QString(),
                                                            [](const QString& All, const QStringList& Line) {
                                                                return All + Line.join(QLatin1Char('|')) + QLatin1Char(',');
                                                            }))
                              << " opened: "
                              << qPrintable(std::accumulate(Now.cbegin(), Now.cend(), QString(),
                                                            [](const QString& All, const QStringList& Line) {
                                                                return All + Line.join(QLatin1Char('|')) + QLatin1Char(',');
                                                            }));
            }
        }
        CancelBox(Window);
        if (auto* Form = qobject_cast<TtvFormScreen*>(Window); Form != nullptr && Window->isVisible() && !Form->InModalLoop())
            Window->close();
    }

    // The commands of a window's own menu bar, each run; the windows they open are worked in.
    void WalkOwnMenus(QWidget* Window)
    {
        auto* Form = qobject_cast<TtvFormScreen*>(Window);
        auto* Bar = Form != nullptr ? qobject_cast<QMenuBar*>(Form->menuWidget()) : nullptr;
        if (Bar == nullptr || FWalkingOwnMenus || Bar->actions().isEmpty())
            return;
        FWalkingOwnMenus = true;
        QList<QPointer<QAction>> Commands;
        for (QAction* Top : Bar->actions())
            if (Top->menu() != nullptr)
                CollectMenuCommands(Top->menu(), Commands);
        const QPointer<QWidget> Alive(Window);
        FWatch->SetNesting(true);
        for (const QPointer<QAction>& Command : Commands) {
            if (!Alive || !Command || !Window->isVisible())
                break;
            const std::map<QString, TKeptWindow> Before = FKept;
            FOwner = Window;
            FCommand = Command;
            ClickMenuAction(Window, Command);
            QTest::qWait(100);
            // A window first tried by this command, opened again by it.
            for (const auto& Each : FKept)
                if (Before.count(Each.first) == 0 && Alive)
                    OpenAgainAndCheck(Each.first);
        }
        if (Alive)
            FWatch->SetNesting(false);
        FWalkingOwnMenus = false;
    }

    std::map<QString, TKeptWindow> FKept;
    QSet<QString> FTried;
    bool FWalkingOwnMenus = false;
    QPointer<QWidget> FOwner;
    QPointer<QAction> FCommand;
    // The window being opened again to be checked.
    QString FChecking;
    TWindowWatch* FWatch = nullptr;
};

TEST_F(EveryEditableGridTest, EveryGridOfEveryWindowTakesTheWheelTheKeysAndItsLineMenuAndKeepsWhatItShows)
{
    if (!InProcessUnderWindowManager())
        return;
    const TApplicationMessageHook Hook([] {}, [] { return nullptr; });
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    QApplication::setActiveWindow(MainForm.data());

    // Each window the program opens, worked in as it comes up; one already tried is closed.
    TWindowWatch Watch([this](QWidget* Window) {
        const QString Class = QString::fromLatin1(Window->metaObject()->className());
        if (!FChecking.isEmpty() && Class == FChecking) {
            CheckWindow(Window, FKept[Class]);
            FChecking.clear();
        } else if (FKept.count(Class) == 0) {
            TryWindow(Window, FOwner, FCommand);
        } else {
            CancelBox(Window);
        }
    });
    FWatch = &Watch;
    for (const QPointer<QAction>& Command : MainCommands()) {
        if (!Command)
            continue;
        FOwner = MainForm.data();
        FCommand = Command;
        const std::map<QString, TKeptWindow> Before = FKept;
        Run(MainForm.data(), Command);
        QTest::qWait(100);
        while (Watch.Busy())
            QTest::qWait(20);
        QApplication::setActiveWindow(MainForm.data());
        // A window first tried by this command, opened again by it.
        for (const auto& Each : FKept)
            if (Before.count(Each.first) == 0)
                OpenAgainAndCheck(Each.first);
    }
    FWatch = nullptr;
    // The grids found, for the record.
    QStringList Found(FTried.cbegin(), FTried.cend());
    Found.sort();
    std::cout << "Grids tried:\n  " << qPrintable(Found.join(QStringLiteral("\n  "))) << std::endl;
    EXPECT_GT(Found.size(), 10);
}

}  // namespace
