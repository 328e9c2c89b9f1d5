/*
 * Runs the window that edits one preference set page by page, and a second instance of it, the
 * View Copy, that shows another set beside it. OpenPreferencesForm fills LocalPreferences from the
 * live settings or from disk, builds the page tree, runs the window modally and then saves or
 * applies the record on OK. ProcessNode changes pages: it closes the old page, which writes its
 * values back, then makes the new one and borrows its contents. The two windows share the globals
 * below, so the order in which they are processed matters. A page has to be closed before the
 * record it is bound to is refilled or deleted.
 */
#include "preferences/PreferencesWindow.h"
#include "kit/tvColours.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvSplitter.h"
#include "kit/tvEdit.h"
#include "kit/tvHelpContext.h"
#include "kit/tvLabel.h"
#include "kit/tvListBox.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTranslation.h"
#include "kit/tvUtilities.h"
#include "kit/tvExceptions.h"
#include "meeting/ApplyPreferences.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/Validations.h"
#include "model/PreferenceSets.h"
#include "model/ShellServices.h"
#include "platform/WindowMessages.h"
#include "preferences/LoadPreferences.h"
#include "preferences/PreferencePage.h"
#include "preferences/PreferencePageTable.h"
#include "preferences/PreferenceSearchIndex.h"
#include "preferences/PreferenceSetCommands.h"
#include "preferences/PreferenceSetMenu.h"
#include "preferences/OptionPageRules.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/MeetingsScreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

// The record under edit. OpenPreferencesForm creates it with the window and deletes it after the
// window; choosing another set refills the same object, so bindings to it stay valid. The trees of
// both windows are built from it.
TPreferences* LocalPreferences = nullptr;
// A copy of the live settings taken as the window opens, and renewed when Save stores the current
// set. It shows afterwards what has changed, and it is the source when the current set must be
// applied while another set is being edited.
TPreferences* PriorPreferences = nullptr;
// The record the View Copy shows. FormClose of the View Copy deletes it, after the page bound to
// it has been closed.
TPreferences* ViewPreferences = nullptr;
// -1 means the current set is being edited; a positive value is the number of another set.
// OpenPreferencesForm turns the current set's own number into -1, so code here tests for below 0
// or below 1 and does not compare numbers.
int LocalPreferenceNumber = -1;
// Kept after the View Copy closes, so that EditMenuItemClick can close the copy, change the edited
// set and open the same copy again.
int ViewCopyPreferenceNumber = -1;
QString RequestedPageCaption;
// The shown node's place in the tree, counted from 1, while NodeAt counts from 0: the fifth node
// is stored as 5 and fetched with NodeAt(4). It outlives the window, so the next opening starts at
// the same place.
uint16_t SelectedPageNode = 1;
// The id of the page processed last in either window, 0 for a node without a page. BuildTree uses
// it to find the page again when the nodes have moved.
int CurrentPageId = 0;
uint16_t SoundFilesPageId = 0;
bool EditingCurrentPreferences = false;
bool PreferencesPageChanged = false;
// Tells that the current set was replaced while the window is open, as Rollback does. OK then puts
// it into force even if no value was edited.
bool PreferencesSetToApply = false;
bool PreferencesViewChanged = false;
bool PreferencesFontsChanged = false;
bool PreferencesTreeCollapsed = false;

QPointer<TPreferencesForm> PreferencesForm;
QPointer<TPreferencesForm> PreferencesViewCopyForm;

namespace {

constexpr int PreferencesWindowFormWidth = 1024;
constexpr int FormHeight = 768;
constexpr int LeftPanelWidth = 225;
constexpr int PageIdRole = Qt::UserRole;
const QString ChangesLogName = QStringLiteral("AnyChangesMade");

QString MinusOneZero(bool Value) { return Value ? QStringLiteral("-1") : QStringLiteral("0"); }

QString PreferencesWindowSetCaption(int SetNumber)
{
    return QStringLiteral("Preferences: (") + NumberToFileCode(uint16_t(SetNumber)) + QStringLiteral(") ");
}

QPushButton* PreferencesWindowMakeButton(const QString& Name, const QString& Caption, QWidget* Parent)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(Name);
    return Button;
}

// A differing value of the View Copy: no style of its own, red text on white.
void MarkDifferent(QWidget* Control)
{
    QPalette Palette = Control->palette();
    for (QPalette::ColorRole Role : {QPalette::Base, QPalette::Window, QPalette::Button})
        Palette.setColor(Role, Qt::white);
    for (QPalette::ColorRole Role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        Palette.setColor(Role, ProgramColour::AlertText);
    Control->setPalette(Palette);
    // Labels and some other controls do not paint their own background, so the white of the
    // palette would not show without this.
    Control->setAutoFillBackground(true);
}

bool GridsDiffer(const TtvStringGrid& Shown, const TtvStringGrid& Edited)
{
    // Comparing over the larger size catches extra rows and columns. A missing cell reads as
    // empty, so a grid of 3 rows equals one of 4 rows whose last row is blank.
    const int Cols = std::max(Shown.ColCount(), Edited.ColCount());
    const int Rows = std::max(Shown.RowCount(), Edited.RowCount());
    const auto Cell = [](const TtvStringGrid& Grid, int Col, int Row) {
        return Col < Grid.ColCount() && Row < Grid.RowCount() ? Grid.Cells(Col, Row) : QString();
    };
    for (int Col = 0; Col < Cols; ++Col) {
        for (int Row = 0; Row < Rows; ++Row) {
            if (Cell(Shown, Col, Row) != Cell(Edited, Col, Row))
                return true;
        }
    }
    return false;
}

bool CheckListsDiffer(const TtvCheckListBox& Shown, const TtvCheckListBox& Edited)
{
    // Entries beyond the end of the shorter list count as unchecked, so lists of different length
    // differ just where an extra entry is checked.
    const int Count = std::max(Shown.count(), Edited.count());
    for (int Index = 0; Index < Count; ++Index) {
        const bool A = Index < Shown.count() && Shown.Checked(Index);
        const bool B = Index < Edited.count() && Edited.Checked(Index);
        if (A != B)
            return true;
    }
    return false;
}

// Whether two namesakes of class T differ by Differ; nothing when Shown is not a T.
template <class T, class F>
std::optional<bool> Differs(QWidget* Shown, QWidget* Edited, F Differ)
{
    // No value means "not this kind, ask the next comparison". Once Shown is a T the answer is
    // final: a namesake of another kind gives false, which counts as no difference.
    auto* A = qobject_cast<T*>(Shown);
    if (A == nullptr)
        return std::nullopt;
    auto* B = qobject_cast<T*>(Edited);
    return B != nullptr && Differ(*A, *B);
}

// Whether two namesakes show different values, compared by the kind of control; controls of
// other kinds never differ. A check list is a list box too, so it is asked first.
bool ValuesDiffer(QWidget* Shown, QWidget* Edited)
{
    using TCompare = std::optional<bool> (*)(QWidget*, QWidget*);
    static const TCompare Compares[] = {
        [](QWidget* S, QWidget* E) { return Differs<QLineEdit>(S, E, [](auto& A, auto& B) { return A.text() != B.text(); }); },
        [](QWidget* S, QWidget* E) {
            return Differs<QComboBox>(S, E, [](auto& A, auto& B) { return A.currentText() != B.currentText(); });
        },
        [](QWidget* S, QWidget* E) {
            return Differs<QTextEdit>(S, E, [](auto& A, auto& B) { return A.toPlainText() != B.toPlainText(); });
        },
        [](QWidget* S, QWidget* E) { return Differs<TtvStringGrid>(S, E, GridsDiffer); },
        [](QWidget* S, QWidget* E) {
            return Differs<QCheckBox>(S, E, [](auto& A, auto& B) { return A.checkState() != B.checkState(); });
        },
        [](QWidget* S, QWidget* E) {
            return Differs<QRadioButton>(S, E, [](auto& A, auto& B) { return A.isChecked() != B.isChecked(); });
        },
        [](QWidget* S, QWidget* E) { return Differs<TtvCheckListBox>(S, E, CheckListsDiffer); },
        [](QWidget* S, QWidget* E) {
            return Differs<QListWidget>(S, E, [](auto& A, auto& B) { return A.currentRow() != B.currentRow(); });
        },
    };
    // The first comparison that knows the control decides. A comparison for a derived class
    // therefore has to stand before the one for its base class, or it is not reached.
    for (TCompare Compare : Compares) {
        if (const std::optional<bool> Result = Compare(Shown, Edited))
            return *Result;
    }
    return false;
}

}  // namespace

// PreferencesSetToApply is left out on purpose of this reset: EditMenuItemClick calls it when
// changing to another set, and a replaced current set must still be put into force on OK.
void ClearPreferenceChangeFlags()
{
    PreferencesPageChanged = false;
    PreferencesViewChanged = false;
    PreferencesFontsChanged = false;
}

// ---- TPreferencesForm ----

TPreferencesForm::TPreferencesForm()
{
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Preferences Settings"));
    auto* Client = new QWidget(this);
    auto* ClientLayout = new QHBoxLayout(Client);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    PrefOptionsSplitter = new TtvSplitter(Qt::Horizontal, Client);
    PrefOptionsSplitter->setObjectName(QStringLiteral("PrefOptionsSplitter"));
    ClientLayout->addWidget(PrefOptionsSplitter);
    BuildLeftPanel(PrefOptionsSplitter);
    PrefOptionsSplitter->addWidget(LeftPanel);
    PrefOptionsSplitter->addWidget(BuildRightPanel(PrefOptionsSplitter));
    PrefOptionsSplitter->setStretchFactor(1, 1);
    // The starting split of the 1024 wide window: 225 for the tree side and the remaining 799 for
    // the page. The stretch factor above gives later growth to the page side.
    PrefOptionsSplitter->setSizes({LeftPanelWidth, PreferencesWindowFormWidth - LeftPanelWidth});
    // The page tree keeps the width, and the search panel the height, the user gave them.
    PrefOptionsSplitter->setChildrenCollapsible(false);
    PrefOptionsSplitter->SetControlComp(LeftPanel);
    setCentralWidget(Client);

    // The signal also fires when code moves the current item, so it goes through
    // TreeCurrentChanged, which ignores it while FTreeChangeAttached is false.
    connect(PrefTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* Current, QTreeWidgetItem*) { TreeCurrentChanged(Current); });
    connect(CollapseButton, &QPushButton::clicked, this, &TPreferencesForm::CollapseButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TPreferencesForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPreferencesForm::CancelButtonClick);
    connect(CloseViewButton, &QPushButton::clicked, this, &TPreferencesForm::CloseViewButtonClick);
    connect(Edit2, &QLineEdit::textChanged, this, [this] { IncrementSearchOnChange(); });
    connect(SearchButton, &QPushButton::clicked, this, &TPreferencesForm::SearchButtonClick);
    connect(GoToButton, &QPushButton::clicked, this, &TPreferencesForm::GoToButtonClick);
    connect(IndexListBox, &QListWidget::itemSelectionChanged, this, [this] { IndexListBoxClick(); });
    connect(IndexListBox, &QListWidget::itemDoubleClicked, this, [this] { IndexListBoxDblClick(); });
    GoToButton->setEnabled(false);
    // The list is filled when the whole window shows, never for a window opened at one page.
    OnShown = [this] {
        // BuildSearchList may walk through every page of the tree, which a View Copy or a window
        // opened at one page has no use for: in both the panel with the list is not needed.
        if (IsViewCopy() || !RequestedPageCaption.trimmed().isEmpty())
            return;
        BuildSearchList();
        NewBuildFirstRun = false;
    };
}

TPreferencesForm::~TPreferencesForm()
{
    // A page still shown goes with the window, never after the record it binds to.
    FTreeChangeAttached = false;
    // The shown panel belongs to HolderPanel and no longer to its page, so the two are deleted
    // separately. After ReplaceComponents both pointers are null and nothing happens here.
    if (FLentPanel)
        delete FLentPanel.data();
    if (FCurrentPage)
        delete FCurrentPage.data();
}

void TPreferencesForm::BuildLeftPanel(QWidget* Parent)
{
    LeftPanel = new QWidget(Parent);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    auto* Column = new QVBoxLayout(LeftPanel);
    Column->setContentsMargins(2, 2, 2, 2);
    SearchPreferencesSplitter = new TtvSplitter(Qt::Vertical, LeftPanel);
    SearchPreferencesSplitter->setObjectName(QStringLiteral("SearchPreferencesSplitter"));
    Column->addWidget(SearchPreferencesSplitter);

    auto* TreeHolder = new QWidget(SearchPreferencesSplitter);
    auto* TreeColumn = new QVBoxLayout(TreeHolder);
    TreeColumn->setContentsMargins(0, 0, 0, 0);
    PrefTreeView = new QTreeWidget(TreeHolder);
    PrefTreeView->setObjectName(QStringLiteral("PrefTreeView"));
    PrefTreeView->setHeaderHidden(true);
    PrefTreeView->setColumnCount(1);
    TreeColumn->addWidget(PrefTreeView);
    CollapseButton = PreferencesWindowMakeButton(QStringLiteral("CollapseButton"), QStringLiteral("Collapse/Expand"), TreeHolder);
    TreeColumn->addWidget(CollapseButton);
    SearchPreferencesSplitter->addWidget(TreeHolder);

    SearchPanel = new QWidget(SearchPreferencesSplitter);
    SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
    auto* Search = new QVBoxLayout(SearchPanel);
    Search->setContentsMargins(0, 0, 0, 0);
    Search->addWidget(NewPlainLabel(QStringLiteral("Alphabetical list of all Preference fields"), SearchPanel));
    IndexListBox = new QListWidget(SearchPanel);
    IndexListBox->setObjectName(QStringLiteral("IndexListBox"));
    // The entries come sorted without regard to case; Qt's own sort would mind case.
    Search->addWidget(IndexListBox, 1);
    QLabel* Hint = NewPlainLabel(QStringLiteral("Double-click an entry, or search and go to it"), SearchPanel);
    Hint->setWordWrap(true);
    Search->addWidget(Hint);
    // Builds one row of caption, edit and button. The edit and button come in as references to the
    // members, so the call itself sets SearchContainsEdit, SearchButton, Edit2 and GoToButton; the
    // constructor connects them afterwards.
    const auto SearchRow = [&](const QString& Caption, TtvEdit*& Edit, const QString& EditName, QPushButton*& Button,
                               const QString& ButtonName, const QString& ButtonCaption) {
        auto* Row = new QHBoxLayout;
        Row->addWidget(NewPlainLabel(Caption, SearchPanel));
        Edit = new TtvEdit(SearchPanel);
        Edit->setObjectName(EditName);
        Row->addWidget(Edit, 1);
        Button = PreferencesWindowMakeButton(ButtonName, ButtonCaption, SearchPanel);
        Row->addWidget(Button);
        Search->addLayout(Row);
    };
    SearchRow(QStringLiteral("Contains:"), SearchContainsEdit, QStringLiteral("SearchContainsEdit"), SearchButton,
              QStringLiteral("SearchButton"), QStringLiteral("Search"));
    SearchRow(QStringLiteral("Starts with:"), Edit2, QStringLiteral("Edit2"), GoToButton, QStringLiteral("GoToButton"),
              QStringLiteral("Go To ..."));
    SearchPreferencesSplitter->addWidget(SearchPanel);
    SearchPreferencesSplitter->setStretchFactor(0, 3);
    SearchPreferencesSplitter->setStretchFactor(1, 2);
    SearchPreferencesSplitter->setChildrenCollapsible(false);
    SearchPreferencesSplitter->SetControlComp(SearchPanel);
}

QWidget* TPreferencesForm::BuildRightPanel(QWidget* Parent)
{
    auto* Right = new QWidget(Parent);
    auto* Column = new QVBoxLayout(Right);
    Column->setContentsMargins(2, 2, 2, 2);

    PreferencesToolbar = new QToolBar(Right);
    PreferencesToolbar->setObjectName(QStringLiteral("PreferencesToolbar"));
    PreferencesToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The order here is the order on the tool bar. The names tie each entry to the two tables
    // below: a name found in Clicks acts at once, one found in Menus opens a menu, and a name in
    // neither would give a button that does nothing.
    const QList<QPair<QString, QString>> Tools{
        {QStringLiteral("NewToolButton"), QStringLiteral("New")},
        {QStringLiteral("CopyToolButton"), QStringLiteral("Copy")},
        {QStringLiteral("DeleteToolButton"), QStringLiteral("Delete")},
        {QStringLiteral("DefaultToolButton"), QStringLiteral("Default")},
        {QStringLiteral("CurrentToolButton"), QStringLiteral("Current")},
        {QStringLiteral("EditToolButton"), QStringLiteral("Edit")},
        {QStringLiteral("MultiEditToolButton"), QStringLiteral("Multi Edit")},
        {QStringLiteral("ViewCopyToolButton"), QStringLiteral("View Copy")},
        {QStringLiteral("SaveToolButton"), QStringLiteral("Save")},
        {QStringLiteral("RollbackToolButton"), QStringLiteral("Rollback")},
    };
    const QHash<QString, std::function<void()>> Clicks{
        {QStringLiteral("NewToolButton"), [this] { NewToolButtonClick(); }},
        {QStringLiteral("CopyToolButton"), [this] { CopyToolButtonClick(); }},
        {QStringLiteral("SaveToolButton"), [this] { SaveToolButtonClick(); }},
        {QStringLiteral("RollbackToolButton"), [this] { RollbackToolButtonClick(); }},
        {QStringLiteral("MultiEditToolButton"), [this] { PreferencesMultiEditToolButtonClick(); }},
    };
    // Each entry holds the address of the menu member to set and the routine that fills it.
    // Filling runs on aboutToShow, so a set added or deleted since the last opening is taken into
    // account.
    const QHash<QString, QPair<QMenu**, std::function<void()>>> Menus{
        {QStringLiteral("DeleteToolButton"), {&DeleteMenu, [this] { FillDeleteMenu(); }}},
        {QStringLiteral("DefaultToolButton"), {&DefaultMenu, [this] { FillDefaultMenu(); }}},
        {QStringLiteral("CurrentToolButton"), {&CurrentMenu, [this] { FillCurrentMenu(); }}},
        {QStringLiteral("EditToolButton"), {&EditMenu, [this] { FillEditMenu(); }}},
        {QStringLiteral("ViewCopyToolButton"), {&ViewCopyMenu, [this] { FillViewCopyMenu(); }}},
    };
    for (const auto& [Name, Caption] : Tools) {
        QAction* Action = PreferencesToolbar->addAction(Caption);
        Action->setObjectName(Name);
        if (Clicks.contains(Name))
            connect(Action, &QAction::triggered, this, Clicks.value(Name));
        if (Menus.contains(Name)) {
            // The const reference keeps the temporary pair alive to the end of this block. The
            // menu gets its name from the button's, so DeleteToolButton gives DeleteMenu.
            const auto& [Holder, Fill] = Menus.value(Name);
            *Holder = new QMenu(this);
            (*Holder)->setObjectName(QString(Name).replace(QStringLiteral("ToolButton"), QStringLiteral("Menu")));
            connect(*Holder, &QMenu::aboutToShow, this, Fill);
            Action->setMenu(*Holder);
        }
        if (QWidget* Button = PreferencesToolbar->widgetForAction(Action)) {
            Button->setObjectName(Name);
            // InstantPopup opens the menu on a click anywhere on the button; these actions have no
            // click handler of their own that the button could run.
            if (auto* Tool = qobject_cast<QToolButton*>(Button); Tool != nullptr && Menus.contains(Name))
                Tool->setPopupMode(QToolButton::InstantPopup);
        }
    }
    Column->addWidget(PreferencesToolbar);

    DescriptionPanel = new QWidget(Right);
    DescriptionPanel->setObjectName(QStringLiteral("DescriptionPanel"));
    auto* Description = new QHBoxLayout(DescriptionPanel);
    Description->setContentsMargins(0, 0, 0, 0);
    PreferenceNoLabel = NewPlainLabel(QString(), DescriptionPanel);
    PreferenceNoLabel->setObjectName(QStringLiteral("PreferenceNoLabel"));
    Description->addWidget(PreferenceNoLabel);
    Description->addWidget(NewPlainLabel(QStringLiteral("Preference Description:"), DescriptionPanel));
    DescriptionEdit = new TtvEdit(DescriptionPanel);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    DescriptionEdit->SetVariableType(TV_LONG_STRING);
    Description->addWidget(DescriptionEdit, 1);
    Column->addWidget(DescriptionPanel);

    CurrentPreferencesPanel =
        new TtvLabel(QStringLiteral("Editing current Preferences - on exit any changes will become active."), Right);
    CurrentPreferencesPanel->setObjectName(QStringLiteral("CurrentPreferencesPanel"));
    CurrentPreferencesPanel->setAlignment(Qt::AlignCenter);
    CurrentPreferencesPanel->SetUseImportantColours(true);
    CurrentPreferencesPanel->hide();
    Column->addWidget(CurrentPreferencesPanel);

    HolderPanel = new QWidget(Right);
    HolderPanel->setObjectName(QStringLiteral("HolderPanel"));
    // Stays empty until CopyPreferencesComponents puts a page's contents into it;
    // ReplaceComponents takes them out again.
    FHolderLayout = new QVBoxLayout(HolderPanel);
    FHolderLayout->setContentsMargins(0, 0, 0, 0);
    Column->addWidget(HolderPanel, 1);

    ButtonsHolderPanel = new QWidget(Right);
    ButtonsHolderPanel->setObjectName(QStringLiteral("ButtonsHolderPanel"));
    auto* Buttons = new QHBoxLayout(ButtonsHolderPanel);
    Buttons->setContentsMargins(0, 0, 0, 0);
    Buttons->addStretch(1);
    OkButton = PreferencesWindowMakeButton(QStringLiteral("OkButton"), QStringLiteral("OK"), ButtonsHolderPanel);
    OkButton->setToolTip(QStringLiteral("Closes preferences and saves values to disk"));
    CancelButton = PreferencesWindowMakeButton(QStringLiteral("CancelButton"), QStringLiteral("Cancel"), ButtonsHolderPanel);
    CancelButton->setToolTip(QStringLiteral("Discards any changes made to preferences"));
    CloseViewButton = PreferencesWindowMakeButton(QStringLiteral("CloseViewButton"), QStringLiteral("Close"), ButtonsHolderPanel);
    // Both kinds of window are built with all three buttons; LayOutAsViewCopy swaps OK and Cancel
    // for this one.
    CloseViewButton->hide();
    Buttons->addWidget(OkButton);
    Buttons->addWidget(CancelButton);
    Buttons->addWidget(CloseViewButton);
    Column->addWidget(ButtonsHolderPanel);
    return Right;
}

void TPreferencesForm::FormCreate() { resize(PreferencesWindowFormWidth, FormHeight); }

// ---- The tree ----

void TPreferencesForm::BuildTree(const TPreferences& Prefs)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Clearing and refilling the tree can move the current item. With the flag down this does not
    // start a page change while FNodes is only half built.
    FTreeChangeAttached = false;
    PrefTreeView->clear();
    // The clear above has deleted the items, so the pointers kept here must go before anything
    // looks them up.
    FNodes.clear();
    const QIcon Folder = style()->standardIcon(QStyle::SP_DirIcon);
    // FNodes keeps the order of this list, and a node's index in it is its position everywhere
    // else. A child finds its parent through FNodes, so the parent has to come earlier in the
    // list.
    for (const TPrefShownNode& Shown : ShownPreferenceNodes(Prefs)) {
        auto* Node = Shown.ParentIndex < 0 ? new QTreeWidgetItem(PrefTreeView)
                                           : new QTreeWidgetItem(FNodes.at(Shown.ParentIndex));
        Node->setText(0, Shown.Caption);
        Node->setData(0, PageIdRole, int(Shown.PageId));
        if (Shown.HasImage)
            Node->setIcon(0, Folder);
        FNodes << Node;
    }
    FTreeChangeAttached = true;
    // Other view settings put the nodes elsewhere: the position kept would name another page.
    if (CurrentPageId != 0) {
        // If the page now stands at index 6, SelectedPageNode becomes 7; if the new tree no longer
        // holds it, AbsoluteIndex gives -1 and the first node is taken.
        const int Index = AbsoluteIndex(NodeOfPage(CurrentPageId));
        SelectedPageNode = uint16_t(Index >= 0 ? Index + 1 : 1);
    }
    // The node kept is counted from 1: the last node of the tree is as good as any other.
    if (SelectedPageNode < 1 || SelectedPageNode > NodeCount())
        SelectedPageNode = 1;
    QApplication::restoreOverrideCursor();
}

// Out of range gives null, not an error, so callers may pass SelectedPageNode - 1 unchecked as
// long as they accept null.
QTreeWidgetItem* TPreferencesForm::NodeAt(int AbsoluteIndex) const
{
    return AbsoluteIndex >= 0 && AbsoluteIndex < FNodes.size() ? FNodes.at(AbsoluteIndex) : nullptr;
}

// A null or unknown node gives -1. The const_cast serves only to match the list's element type;
// the node is not changed.
int TPreferencesForm::AbsoluteIndex(const QTreeWidgetItem* Node) const
{
    return int(FNodes.indexOf(const_cast<QTreeWidgetItem*>(Node)));
}

// The result 0 stands for "no page" and covers both a null node and a node that only groups
// others, so callers need one test.
uint8_t TPreferencesForm::NodePageId(const QTreeWidgetItem* Node)
{
    return Node != nullptr ? uint8_t(Node->data(0, PageIdRole).toInt()) : 0;
}

QTreeWidgetItem* TPreferencesForm::NodeOfPage(int PageId) const
{
    if (PageId == 0)
        return nullptr;
    for (QTreeWidgetItem* Node : FNodes)
        if (NodePageId(Node) == PageId)
            return Node;
    return nullptr;
}

void TPreferencesForm::TreeCurrentChanged(QTreeWidgetItem* Node)
{
    if (FTreeChangeAttached)
        PrefTreeViewChange(Node);
}

void TPreferencesForm::PrefTreeViewChange(QTreeWidgetItem* Node)
{
    const uint8_t PageId = NodePageId(Node);
    // Choosing a node without a page leaves the old page on show. The second test stops a change
    // to the page already shown, which would close it and make it anew.
    if (PageId == 0 || PageId == CurrentPageId)
        return;
    // Both windows show the same page, found by its id: their trees need not be the same.
    if (PreferencesViewCopyForm && PreferencesViewCopyForm != this)
        PreferencesViewCopyForm->ProcessNode(PreferencesViewCopyForm->NodeOfPage(PageId));
    // The editing window comes last because ProcessNode writes SelectedPageNode and CurrentPageId.
    // In the other order SelectedPageNode would hold a position in the View Copy's tree, which may
    // differ.
    TPreferencesForm* Editor = PreferencesForm ? PreferencesForm.data() : this;
    Editor->ProcessNode(Editor == this ? Node : Editor->NodeOfPage(PageId));
    MarkViewCopyDifferences();
}

void TPreferencesForm::CollapseButtonClick()
{
    if (PreferencesTreeCollapsed)
        PrefTreeView->expandAll();
    else
        PrefTreeView->collapseAll();
    PreferencesTreeCollapsed = !PreferencesTreeCollapsed;
}

// ---- Pages ----

TPreferencePageForm* TPreferencesForm::CreatePage(uint8_t PageId)
{
    // An id without an entry in the page table gives null. ProcessNode then keeps no current page
    // and CopyPreferencesComponents has nothing to show.
    const TPrefPageSpec* Spec = FindPreferencePage(PageId);
    if (Spec == nullptr)
        return nullptr;
    // A page with a Maker gets its own class; the others use the general page, built from the
    // specification alone.
    TPreferencePageForm* Page = Spec->Maker ? Spec->Maker(*Spec) : new TPreferencePageForm(*Spec);
    FinishCreateForm(Page, IsViewCopy(), false);
    return Page;
}

// Shows Node's page in this window: the tree moves to the node, the old page is closed, the new
// one is made and its contents are taken into HolderPanel. A null node closes the old page and
// sets CurrentPageId to 0 but leaves SelectedPageNode as it was.
void TPreferencesForm::ProcessNode(QTreeWidgetItem* Node)
{
    // setCurrentItem below sends the tree's change signal; with the flag still up it would come
    // back here through PrefTreeViewChange.
    FTreeChangeAttached = false;
    if (Node != nullptr)
        PrefTreeView->setCurrentItem(Node);
    // Must run before FCurrentPage is given the new page: it is the last chance for the old page
    // to write its values back and be deleted.
    ReplaceComponents();
    const int Index = AbsoluteIndex(Node);
    if (Index >= 0)
        SelectedPageNode = uint16_t(Index + 1);
    const uint8_t PageId = NodePageId(Node);
    if (PageId != 0) {
        if (IsSoundFilesPage(PageId))
            SoundFilesPageId = PageId;
        FCurrentPage = CreatePage(PageId);
    }
    CurrentPageId = PageId;
    // F1 anywhere in the window (the page tree, the buttons) opens the shown page's own topic; a
    // node without a page leaves the window's general one.
    setProperty(HelpContextProperty, int(PageId));
    CopyPreferencesComponents();
    FTreeChangeAttached = true;
}

void TPreferencesForm::CopyPreferencesComponents()
{
    if (!FCurrentPage)
        return;
    // takeCentralWidget hands the panel over without deleting it. The page form lives on without
    // being shown itself, since its close still has to write values back; FLentPanel remembers
    // what to return.
    QWidget* Panel = FCurrentPage->takeCentralWidget();
    if (Panel == nullptr)
        return;
    FHolderLayout->addWidget(Panel);
    Panel->show();
    FLentPanel = Panel;
}

// Ends the shown page: pending edit, then panel back to the page, then close, then delete. Calling
// it with no page on show does little more than finish the active edit, so callers use it freely
// before they touch a record.
void TPreferencesForm::ReplaceComponents()
{
    // An edit in progress is written back while its page still lives.
    CloseActiveControl(false);
    const QPointer<TPreferencePageForm> Page = FCurrentPage;
    // The member is cleared before the page closes, so code that runs during the close finds no
    // current page and cannot start on this one again.
    FCurrentPage = nullptr;
    if (FLentPanel) {
        FHolderLayout->removeWidget(FLentPanel);
        // The page gets its controls back before it closes, as its close works on them. If the
        // page is already gone, the panel has no owner to return to and is deleted.
        if (Page)
            Page->setCentralWidget(FLentPanel);
        else
            delete FLentPanel.data();
    }
    FLentPanel = nullptr;
    if (!Page)
        return;
    // The page's close copies back what it keeps apart and frees it; it goes at once, so no
    // record it binds to can go first.
    Page->close();
    // If the close has already destroyed the page, the QPointer is null and this delete does
    // nothing.
    delete Page.data();
}

// An id the tree does not hold leaves SelectedPageNode alone, so the remembered node is chosen.
// The page is changed through the tree's own signal, which makes an open View Copy follow.
void TPreferencesForm::ShowPageById(int PageId)
{
    if (const QTreeWidgetItem* Target = NodeOfPage(PageId))
        SelectedPageNode = uint16_t(AbsoluteIndex(Target) + 1);
    if (QTreeWidgetItem* Node = NodeAt(SelectedPageNode - 1))
        PrefTreeView->setCurrentItem(Node);
}

bool TPreferencesForm::WindowMessage(const TWindowMessageEvent& Message)
{
    if (Message.Msg() != WM_SHOW_PREFERENCES_PAGE)
        return TtvFormScreen::WindowMessage(Message);
    ShowPageById(int(Message.WParam()));
    return true;
}

// ---- Changes, buttons and closing ----

bool TPreferencesForm::DescriptionChanged() const
{
    // Compares with the text at opening or at the last MarkUnchanged, so a description typed back
    // to its old wording does not count as changed.
    return !IsViewCopy() && LocalPreferences != nullptr && LocalPreferences->Description != FOpenedDescription;
}

// Resets the window, the shown page and the description's starting text. The global flags are not
// touched: callers clear PreferencesPageChanged themselves where needed.
void TPreferencesForm::MarkUnchanged()
{
    SetFormAsNotChanged();
    if (FCurrentPage)
        FCurrentPage->SetFormAsNotChanged();
    if (LocalPreferences != nullptr)
        FOpenedDescription = LocalPreferences->Description;
}

bool TPreferencesForm::AnyChangesMade()
{
    bool Result = false;
    // Text still being typed has not reached the record yet; without this, the last edit would be
    // missed by the tests below.
    CloseActiveControl(false);
    try {
        // PreferencesPageChanged covers pages already closed, while the last test asks the page
        // still on show. The description needs its own test because it lies outside the pages.
        Result = PreferencesPageChanged || DescriptionChanged() || (FCurrentPage && FCurrentPage->PageReportsChanges());
    } catch (const std::exception&) {
        LogText(ChangesLogName, QStringLiteral("failed to retreive changes made"));
        Result = false;
    }
    LogText(ChangesLogName, QStringLiteral("TPreferencesForm.AnyChangesMade,") + MinusOneZero(Result));
    return Result;
}

TPreferencePageForm* TPreferencesForm::CurrentPreferencesTabForm() const { return FCurrentPage.data(); }

// Only ends the modal run. Saving and applying happen in OpenPreferencesForm once ShowModal
// returns.
void TPreferencesForm::OkButtonClick() { SetModalResult(mrOk); }

void TPreferencesForm::CancelButtonClick()
{
    if (AnyChangesMade() && !PopupAskYesNo(QStringLiteral("Discard changes"), QStringLiteral("Discard changes to Preferences?")))
        return;
    SetModalResult(mrCancel);
}

void TPreferencesForm::CloseViewButtonClick() { close(); }

void TPreferencesForm::FormClose(TCloseAction& Action)
{
    Action = caFree;
    if (IsViewCopy()) {
        // The page goes before the record it shows.
        ReplaceComponents();
        // Just the View Copy the global points to owns ViewPreferences. The global is cleared
        // before the record goes, so tests for an open View Copy are false from here on.
        if (PreferencesViewCopyForm == this) {
            PreferencesViewCopyForm = nullptr;
            delete ViewPreferences;
            ViewPreferences = nullptr;
        }
        return;
    }
    if (!PreferencesViewCopyForm)
        UpdateMainScreen();
}

void TPreferencesForm::ShowEditedSet()
{
    const bool Current = LocalPreferenceNumber < 0;
    PreferenceNoLabel->setText(PreferencesWindowSetCaption(Current ? CurrentPreferenceNumber : LocalPreferenceNumber));
    if (LocalPreferences != nullptr) {
        // Binds the field to the record in LocalPreferences. The starting text is taken in the
        // same step, or the new set's description would count as an edit.
        DescriptionEdit->Setup(TtvBinding(LocalPreferences->Description), TV_DEFAULT_VALUE);
        FOpenedDescription = LocalPreferences->Description;
    }
    CurrentPreferencesPanel->setVisible(Current);
}

// ---- The tool bar ----

bool TPreferencesForm::SettleUnsavedChanges()
{
    if (!AnyChangesMade())
        return true;
    // Answer -1 goes on and drops the changes, -2 saves them and then goes on, and any other
    // answer keeps the user where he is. The result tells the caller whether to continue.
    const int Answer = PopupAskButtons(DiscardChangesCaption, DiscardChangesText, DiscardChangesButtons);
    if (Answer == -1)
        return true;
    if (Answer != -2)
        return false;
    CloseActiveControl(false);
    // The current set has to be put into force as well as saved, so it takes the full route;
    // another set is just written to its own file.
    if (LocalPreferenceNumber < 1)
        ShutdownAndSetupPreferences(false);
    else
        SaveLocalPreferencesToOwnSet();
    return true;
}

void TPreferencesForm::NewToolButtonClick()
{
    CloseActiveControl(false);
    CloseViewCopy();
    if (!SettleUnsavedChanges())
        return;
    // The page bound to the record being replaced goes first, and the description field lets go
    // of it (it is bound again below): the lock box of the save moves the focus out of it while
    // the old record is already gone.
    ReplaceComponents();
    DescriptionEdit->Release();
    if (!CreatePreferences(QLatin1Char('N'))) {
        // No new set was made, but the page has been closed above, so it is put back on show.
        ProcessNode(NodeAt(SelectedPageNode - 1));
        return;
    }
    // The fresh set counts as edited, so OK puts it into force even when the user changes nothing
    // further.
    PreferencesPageChanged = true;
    // This call opens no window. The current number becomes -1, and with ViewCopy and Reopen both
    // true OpenPreferencesForm just notes that the current set is edited and returns.
    OpenPreferencesForm(QString(), true, CurrentPreferenceNumber, true);
    ShowEditedSet();
    // The fresh set's view settings decide which pages there are; the page shown stays when the
    // new tree holds it, and the tree stays open as it was.
    PreferCheckButtons();
    if (!PreferencesTreeCollapsed)
        PrefTreeView->expandAll();
    ProcessNode(NodeAt(SelectedPageNode - 1));
}

void TPreferencesForm::CopyToolButtonClick()
{
    CloseActiveControl(false);
    CloseViewCopy();
    if (!SettleUnsavedChanges())
        return;
    if (!CreatePreferences(QLatin1Char('C')))
        return;
    PreferencesPageChanged = false;
    // Unlike New, this takes the full reopening route: LocalPreferences is filled again from the
    // live settings and the page is made anew, so nothing counts as edited yet.
    OpenPreferencesForm(QString(), false, CurrentPreferenceNumber, true);
}

void TPreferencesForm::SaveToolButtonClick()
{
    CloseActiveControl(false);
    // The page shown writes back what it keeps apart by closing; it is shown again below.
    ReplaceComponents();
    if (LocalPreferenceNumber < 1) {
        ShutdownAndSetupPreferences(false);
        if (PriorPreferences != nullptr) {
            LogText(QStringLiteral("SaveToolButtonClick"),
                    LivePreferences->Description + QStringLiteral(" to ") + PriorPreferences->Description);
            // From now on the saved settings are the ones to compare with, and the ones to apply
            // if the user goes on to edit another set.
            LivePreferences->CopyTo(*PriorPreferences);
        }
    } else {
        SaveLocalPreferencesToOwnSet();
    }
    ClearPreferenceChangeFlags();
    ProcessNode(NodeAt(SelectedPageNode - 1));
    // Comes after ProcessNode so that the page just made is marked unchanged too, along with the
    // window.
    MarkUnchanged();
}

void TPreferencesForm::RollbackToolButtonClick()
{
    CloseActiveControl(false);
    if (!RollBackData(QChar(ROLLBACK_PREFERENCES), CurrentPreferenceNumber))
        return;
    // The window shows the restored set as it is on disk: nothing in it is unsaved, but OK is
    // still to put it into force.
    MarkUnchanged();
    PreferencesPageChanged = false;
    PreferencesSetToApply = true;
    // The current number is turned into -1, so the window is refilled from LivePreferences and not
    // read from a numbered file.
    OpenPreferencesForm(QString(), false, CurrentPreferenceNumber, true);
}

void TPreferencesForm::DeleteMenuItemClick(int SetNumber)
{
    CloseActiveControl(false);
    if (!PopupAskYesNo(QStringLiteral("Delete Preferences"), QStringLiteral("Permanently delete ")
                                                                  + NumberToFileCode(uint16_t(SetNumber)) + QLatin1Char('-')
                                                                  + PreferenceSetListText(SetNumber, false) + QLatin1Char('?')))
        return;
    if (!DeletePreferenceSetFile(uint16_t(SetNumber)))
        PopupError(QStringLiteral("Unable to delete ") + PreferenceFileName(uint16_t(SetNumber)));
}

void TPreferencesForm::DefaultMenuItemClick(int SetNumber, const QString& Caption)
{
    CloseActiveControl(false);
    try {
        SetDefaultPreferenceFile(uint16_t(SetNumber));
    } catch (const EInOutError& Error) {
        PopupError(Error.Message());
        return;
    }
    // The caption begins with the set's code and a blank, three characters: "01 Club settings"
    // becomes "Club settings", and the code is put in front with a colon instead.
    PopupOk(QStringLiteral("The following Preferences will be loaded by default when the program loads:\r\n")
            + NumberToFileCode(uint16_t(SetNumber)) + QStringLiteral(": ") + Caption.mid(3));
}

void TPreferencesForm::CurrentMenuItemClick(int SetNumber) { ChangeCurrentPreferences(uint16_t(SetNumber), true); }

void TPreferencesForm::EditMenuItemClick(int SetNumber)
{
    CloseActiveControl(false);
    if (!SettleUnsavedChanges())
        return;
    // The View Copy closes first because the edited set decides the trees and the difference marks
    // of both windows. The answer is kept so that the copy can be opened again below.
    const bool ViewCopyWasOpen = CloseViewCopy();
    ClearPreferenceChangeFlags();
    MarkUnchanged();
    OpenPreferencesForm(QString(), false, SetNumber, true);
    if (ViewCopyWasOpen)
        OpenPreferencesForm(QString(), true, ViewCopyPreferenceNumber, false);
}

void TPreferencesForm::ViewCopyMenuItemClick(int SetNumber)
{
    CloseActiveControl(false);
    // One View Copy at a time: while one is open, the choice is ignored.
    if (!PreferencesViewCopyForm)
        OpenPreferencesForm(QString(), true, SetNumber, false);
}

namespace {

// The start-up default set's number, 0 when its file is missing.
int StartupDefaultSet()
{
    const QString Path = GetDefaultPreferenceFile(true);
    // The menus using this number leave out set 0, so a result of 0 disables nothing.
    return QFileInfo::exists(Path) ? int(FileCodeToNumber(Path)) : 0;
}

}  // namespace

void TPreferencesForm::FillDeleteMenu()
{
    // Neither the current set nor the start-up default can be chosen for deletion; both stay
    // visible but disabled.
    AddPrefFilesToMenuItem(DeleteMenu, true, false, StartupDefaultSet(), [this](int N) { DeleteMenuItemClick(N); });
}

void TPreferencesForm::FillDefaultMenu()
{
    AddPrefFilesToMenuItem(DefaultMenu, false, false, StartupDefaultSet(), [this](int N) {
        DefaultMenuItemClick(N, PreferenceSetEntryText(N, PreferenceSetListText(N, false)));
    });
}

void TPreferencesForm::FillCurrentMenu()
{
    // Set numbers start at 0, so -1 matches none and only the current set is disabled.
    AddPrefFilesToMenuItem(CurrentMenu, true, false, -1, [this](int N) { CurrentMenuItemClick(N); });
}

void TPreferencesForm::FillEditMenu()
{
    // The set in the View Copy is disabled, so the same set is not edited and shown for comparison
    // at once.
    AddPrefFilesToMenuItem(EditMenu, false, false, PreferencesViewCopyForm ? ViewCopyPreferenceNumber : -1,
                           [this](int N) { EditMenuItemClick(N); });
}

void TPreferencesForm::FillViewCopyMenu()
{
    // LocalPreferenceNumber is -1 for the current set, so the real number is looked up before it
    // is disabled. This is the one menu that also offers set 0, to compare with the defaults.
    const int Edited = LocalPreferenceNumber < 0 ? CurrentPreferenceNumber : LocalPreferenceNumber;
    AddPrefFilesToMenuItem(ViewCopyMenu, false, true, Edited, [this](int N) { ViewCopyMenuItemClick(N); });
}

void TPreferencesForm::LayOutAsViewCopy(const TPreferencesForm& Editor, int SetNumber)
{
    LeftPanel->hide();
    PreferencesToolbar->hide();
    OkButton->hide();
    CancelButton->hide();
    CloseViewButton->show();
    CurrentPreferencesPanel->hide();
    SetUpdatePosFromIni(false);
    SetUpdateSizeFromIni(false);
    SetSkipIni();
    // The copy has no page tree, so it is narrower by that panel: beside a 1024 wide editor with a
    // 225 wide panel it becomes 799, which leaves the page about the same width.
    resize(Editor.width() - Editor.LeftPanel->width(), Editor.height());
    // Built from the edited record and not from ViewPreferences, so that both windows offer the
    // same nodes even if the two sets have different view settings.
    if (LocalPreferences != nullptr)
        BuildTree(*LocalPreferences);
    PreferenceNoLabel->setText(PreferencesWindowSetCaption(SetNumber));
    if (ViewPreferences != nullptr) {
        DescriptionEdit->Setup(TtvBinding(ViewPreferences->Description), TV_DEFAULT_VALUE);
        setWindowTitle(SetNumber == 0 ? QStringLiteral("Default Preferences (Read Only)")
                                      : PreferencesWindowSetCaption(SetNumber) + ViewPreferences->Description + QStringLiteral(" (Read Only)"));
    }
}

// ---- Module routines ----

void PreferCheckButtons()
{
    // Rebuilds the trees after the view settings of LocalPreferences may have changed. The shown
    // page is not touched, so callers that replaced the record call ProcessNode afterwards.
    if (!PreferencesForm || LocalPreferences == nullptr)
        return;
    PreferencesForm->BuildTree(*LocalPreferences);
    // The View Copy window shows nodes by the editing window's indices.
    if (PreferencesViewCopyForm)
        PreferencesViewCopyForm->BuildTree(*LocalPreferences);
}

void MarkViewCopyDifferences()
{
    if (!PreferencesViewCopyForm || !PreferencesForm)
        return;
    TPreferencePageForm* Shown = PreferencesViewCopyForm->CurrentPreferencesTabForm();
    TPreferencePageForm* Edited = PreferencesForm->CurrentPreferencesTabForm();
    if (Shown == nullptr || Edited == nullptr || Shown->HolderPanel() == nullptr || Edited->HolderPanel() == nullptr)
        return;
    // Goes through the View Copy's controls and marks them there; the editing window keeps its
    // look. No mark is taken back here: it goes when ProcessNode makes the page anew.
    const auto Components = Shown->HolderPanel()->findChildren<QWidget*>();
    for (QWidget* Component : Components) {
        // Controls are paired by object name, so one without a name has no counterpart to compare
        // with.
        if (Component->objectName().isEmpty())
            continue;
        QWidget* Namesake = Edited->HolderPanel()->findChild<QWidget*>(Component->objectName());
        if (Namesake != nullptr && ValuesDiffer(Component, Namesake))
            MarkDifferent(Component);
    }
}

// The result tells whether a copy was open, which lets a caller open it again after its own work.
bool CloseViewCopy()
{
    if (!PreferencesViewCopyForm)
        return false;
    PreferencesViewCopyForm->CloseViewButtonClick();
    return true;
}

namespace {

// What the tree shows for a record: its pages' ids and captions in order.
QStringList ShownTreeText(const TPreferences& Prefs)
{
    // Two records with equal lists show the same tree. OpenPreferencesForm uses this to notice
    // changed view settings without knowing which settings they are.
    QStringList Text;
    for (const TPrefShownNode& Node : ShownPreferenceNodes(Prefs))
        Text << QString::number(Node.PageId) + QLatin1Char(' ') + Node.Caption;
    return Text;
}

}  // namespace

bool SaveLocalPreferencesToOwnSet()
{
    if (LocalPreferences == nullptr)
        return false;
    CommitPendingMasterSlaveKey();
    // With the current set under edit the number is -1, which names no file, so the current set's
    // number is used.
    const int Number = LocalPreferenceNumber < 1 ? CurrentPreferenceNumber : LocalPreferenceNumber;
    try {
        // A failed write is told to the user and gives false; LocalPreferences keeps the edited
        // values.
        return LocalPreferences->SaveToDisk(uint16_t(Number));
    } catch (const EInOutError& Error) {
        PopupError(Error.Message());
        return false;
    }
}

// Opens the editing window and stays in it until it closes, or, with Reopen, fills the window that
// is already running. ViewCopy opens the second window without waiting for it. An empty
// PageCaption shows the whole window at the remembered page.
void OpenPreferencesForm(const QString& PageCaption, bool ViewCopy, int SetNumber, bool Reopen)
{
    const QString Name = QStringLiteral("OpenPreferencesForm");
    LogText(Name, QStringLiteral("OpenPreferencesForm, ") + PageCaption + QLatin1Char(',') + MinusOneZero(ViewCopy));
    // Translated at once because it is compared below with the captions in the tree.
    RequestedPageCaption = TranslateText(PageCaption);
    if (CheckPreferenceFileReadOnly(true) != PreferenceFileWritable)
        return;
    // With current set 3, a request for 3 becomes -1 and is served from the live settings, while a
    // request for 5 stays 5 and is read from disk.
    if (SetNumber == CurrentPreferenceNumber)
        SetNumber = -1;
    LogTextNumber(Name, QStringLiteral("FileNum="), SetNumber);

    if (ViewCopy) {
        // Only the current set (New's fresh record) changes what is edited; a View Copy of
        // another set leaves the edited set's number alone, so OK never saves into the set shown.
        // New (Reopen) goes on editing its fresh record as the current set. A View Copy of the
        // current set, chosen while another set is edited, shows the current set's file.
        if (SetNumber < 0 && Reopen) {
            ViewCopyPreferenceNumber = SetNumber;
            LocalPreferenceNumber = SetNumber;
            return;
        }
        if (SetNumber < 0)
            SetNumber = CurrentPreferenceNumber;
        ViewCopyPreferenceNumber = SetNumber;
        // The number is noted even when no copy can open now, since the menus and a later
        // reopening read it.
        if (!PreferencesForm || PreferencesViewCopyForm)
            return;
        ViewPreferences = new TPreferences;
        // Set 0 has no file to read: the record stays as constructed, and the View Copy shows it
        // under the title for the defaults.
        if (SetNumber > 0)
            ViewPreferences->LoadFromDisk(uint16_t(SetNumber), false);
        CreateForm(PreferencesViewCopyForm, false, true, false);
        PreferencesViewCopyForm->LayOutAsViewCopy(*PreferencesForm, SetNumber);
        QTreeWidgetItem* Shown = PreferencesForm->NodeAt(SelectedPageNode - 1);
        QTreeWidgetItem* Copy = PreferencesViewCopyForm->NodeOfPage(TPreferencesForm::NodePageId(Shown));
        PreferencesViewCopyForm->ProcessNode(Copy != nullptr ? Copy : PreferencesViewCopyForm->NodeAt(SelectedPageNode - 1));
        // Processing the copy has moved SelectedPageNode and CurrentPageId, so the editing window
        // is processed after it to set them back to its own node.
        PreferencesForm->ProcessNode(Shown);
        MarkViewCopyDifferences();
        PreferencesViewCopyForm->ShowForm(false, false);
        return;
    }

    LocalPreferenceNumber = SetNumber;
    LogText(Name, QStringLiteral("not copy"));
    // Reopen without a window is treated as a first opening. Setting it to false matters further
    // down, where it decides whether the window is run modally.
    if (!Reopen || !PreferencesForm) {
        Reopen = false;
        PriorPreferences = new TPreferences;
        LivePreferences->CopyTo(*PriorPreferences);
        ClearPreferenceChangeFlags();
        PreferencesSetToApply = false;
        CreateForm(PreferencesForm, false, false, false);
        LogText(Name, QStringLiteral("creating local"));
        LocalPreferences = new TPreferences;
    } else {
        // The old page writes into LocalPreferences as it closes. Done after the loading below, it
        // would overwrite values of the new set.
        PreferencesForm->ReplaceComponents();
    }
    if (LocalPreferenceNumber < 0) {
        LivePreferences->CopyTo(*LocalPreferences);
        EditingCurrentPreferences = true;
    } else {
        LogTextNumber(Name, QStringLiteral("loading local from #"), LocalPreferenceNumber);
        LocalPreferences->LoadFromDisk(uint16_t(LocalPreferenceNumber), false);
        EditingCurrentPreferences = false;
    }
    TPreferencesForm& Form = *PreferencesForm;
    // Needs LocalPreferences filled, as it binds the description and keeps its starting text. The
    // tree follows because the record's view settings decide its nodes.
    Form.ShowEditedSet();
    PreferCheckButtons();

    Form.PrefTreeView->expandAll();
    if (!RequestedPageCaption.trimmed().isEmpty()) {
        for (int Index = 0; Index < Form.NodeCount(); ++Index) {
            // The first node with exactly this caption is taken, and the tree side is hidden.
            // Without a match the window opens complete at the remembered page.
            if (Form.NodeAt(Index)->text(0) == RequestedPageCaption) {
                SelectedPageNode = uint16_t(Index + 1);
                Form.LeftPanel->hide();
                break;
            }
        }
    }
    Form.ProcessNode(Form.NodeAt(SelectedPageNode - 1));
    // On reopening, the first call is still waiting in ShowModal and will do the saving and
    // clean-up below when the window closes.
    if (Reopen)
        return;

    const int Result = Form.ShowModal();
    if (!PreferencesForm)
        return;
    if (PreferencesViewCopyForm)
        PreferencesViewCopyForm->ReplaceComponents();
    // Closing the page can still change the record and PreferencesPageChanged, so it has to happen
    // before Edited is worked out.
    PreferencesForm->ReplaceComponents();
    CloseViewCopy();

    // The description is edited in the window itself, not on a page: its change alone counts too.
    const bool Edited = PreferencesPageChanged || PreferencesForm->DescriptionChanged();
    const bool Current = LocalPreferenceNumber < 1;
    // The current set is put into force when it was edited, or when it was replaced meanwhile.
    const bool ApplyCurrent = Current && (Edited || PreferencesSetToApply);
    if (Result == mrOk && ApplyCurrent) {
        // Has to be worked out before the next line, which puts the edited settings into force;
        // afterwards both trees would be the same. Despite its name it is true when the trees
        // differ.
        const bool ViewBefore = ShownTreeText(*LivePreferences) != ShownTreeText(*LocalPreferences);
        ShutdownAndSetupPreferences(false);
        if (ViewBefore || (PriorPreferences != nullptr && PriorPreferences->MaximumCarsInRace != LivePreferences->MaximumCarsInRace))
            PreferencesViewChanged = true;
    } else if (Result == mrOk && !Current) {
        if (Edited)
            SaveLocalPreferencesToOwnSet();
        // Another set is edited now, but the one made current before is still to be put into
        // force; the record edited here is not it.
        if (PreferencesSetToApply) {
            // The set to apply is the one that was live at opening, or as last saved by Save, and
            // not LocalPreferences, which now holds another set. Without such a copy the live
            // settings serve.
            TPreferences Prior;
            (PriorPreferences != nullptr ? *PriorPreferences : *LivePreferences).CopyTo(Prior);
            ShutdownAndSetupPreferences(Prior, false);
            PreferencesSetToApply = false;
        }
    }
    // The main window refreshed as this window closed, before the edited settings were in
    // force: it shows them now (menus and buttons of the view settings, the user's words).
    if (Result == mrOk && ApplyCurrent)
        UpdateMainScreen();
    if (Result == mrOk && Current && PreferencesViewChanged) {
        LogText(Name, QStringLiteral("View settings changed"));
        // The index stores positions in the tree, which are wrong once pages come or go. With the
        // file gone, BuildSearchList makes a new one at the next full opening.
        QFile::remove(PreferenceSearchIndexFileName(CurrentPreferenceNumber));
        WarnAboutRareFeatures(*LivePreferences);
        if (SetupMeetingsForm)
            ShowMeetingsScreen(false, false);
    }
    if (Result == mrOk && Current && PreferencesFontsChanged)
        RecreateAllForms(true);

    // The window goes before LocalPreferences because its description field is bound to that
    // record. After Cancel the flow comes straight here, and the edits vanish with the record.
    delete PreferencesForm.data();
    // While the program is ending, the records are left alone and the clean-up below is skipped.
    if (!FormsTerminating()) {
        DbCheckEntriesClasses();
        delete LocalPreferences;
        LocalPreferences = nullptr;
        DropPendingMasterSlaveKey();
        delete PriorPreferences;
        PriorPreferences = nullptr;
    }
}
