#pragma once
// The Preferences window: a tree of pages on the left, the page of the chosen node on the right,
// bound to the preference set being edited. A second, read-only instance, the View Copy window,
// shows another set beside it at the same page and marks in red on white each value that
// differs from the editing window's.

#include "kit/tvFormScreen.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>

class QLabel;
class QMenu;
class QListWidget;
class QPushButton;
class TtvSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TPreferencePageForm;
class TPreferences;
class TtvEdit;
class TtvLabel;

// ---- The window's state, kept from one opening to the next ----

// The record being edited; every page of the editing window binds to it.
extern TPreferences* LocalPreferences;
// LivePreferences as it was when the window opened, to tell what OK changed.
extern TPreferences* PriorPreferences;
// The record the View Copy window shows.
extern TPreferences* ViewPreferences;
// The set in LocalPreferences; below 0, the current set (a copy of LivePreferences).
extern int LocalPreferenceNumber;
// The set last asked for a View Copy; -1 at first.
extern int ViewCopyPreferenceNumber;
// The (translated) tree caption the window was opened at; empty: the whole window.
extern QString RequestedPageCaption;
// 1 + the absolute index of the tree node last shown; 1 at first.
extern uint16_t SelectedPageNode;
// The page id of the page last made (0 for a parent node).
extern int CurrentPageId;
// The section the Sound Files page shows, stored before that page is made.
extern uint16_t SoundFilesPageId;
extern bool EditingCurrentPreferences;
// Some page reported changes since the set was opened or saved.
extern bool PreferencesPageChanged;
// The set in force was replaced while the window is open (another set made current, a rollback
// copy restored) and the program is not yet brought in line with it: OK does that, whatever was
// edited. It is no unsaved change: no question about changes asks because of it.
extern bool PreferencesSetToApply;
// The View page changed what the tree shows; the Fonts, Styles page the program font.
extern bool PreferencesViewChanged;
extern bool PreferencesFontsChanged;
extern bool PreferencesTreeCollapsed;

void ClearPreferenceChangeFlags();

class TPreferencesForm;
// The editing window and the View Copy window while they exist.
extern QPointer<TPreferencesForm> PreferencesForm;
extern QPointer<TPreferencesForm> PreferencesViewCopyForm;

class TPreferencesForm : public TtvFormScreen {
    Q_OBJECT

public:
    TPreferencesForm();
    ~TPreferencesForm() override;

    // This instance is the View Copy window (made with the user flag).
    bool IsViewCopy() const { return UserBoolean(); }

    // Fills the tree from Prefs, the handler of tree changes held off meanwhile. The node last
    // shown is the page last shown wherever that page now stands; a page the tree no longer
    // holds leaves the first node.
    void BuildTree(const TPreferences& Prefs);
    // The node of that absolute index; null outside the tree.
    QTreeWidgetItem* NodeAt(int AbsoluteIndex) const;
    int NodeCount() const { return int(FNodes.size()); }
    int AbsoluteIndex(const QTreeWidgetItem* Node) const;
    static uint8_t NodePageId(const QTreeWidgetItem* Node);
    // The node of the page with PageId; null when the tree has none (its group hidden).
    QTreeWidgetItem* NodeOfPage(int PageId) const;

    // Closes the page this window shows and shows the page of Node.
    void ProcessNode(QTreeWidgetItem* Node);
    // Lends the shown page's scroll box to HolderPanel, and gives it back closing the page.
    void CopyPreferencesComponents();
    void ReplaceComponents();
    // What the tree does when its current node changes.
    void PrefTreeViewChange(QTreeWidgetItem* Node);
    // Shows the page of that id as a link asks it.
    void ShowPageById(int PageId);

    // Whether the set being edited has unsaved changes (a page's, or its description).
    bool AnyChangesMade();
    // The description differs from the one the set was opened (or last saved) with.
    bool DescriptionChanged() const;
    // Marks the window and its shown page unchanged.
    void MarkUnchanged();

    // The tool bar and its menus; each commits the active control first.
    void NewToolButtonClick();
    void CopyToolButtonClick();
    void SaveToolButtonClick();
    void RollbackToolButtonClick();
    void DeleteMenuItemClick(int SetNumber);
    void DefaultMenuItemClick(int SetNumber, const QString& Caption);
    void CurrentMenuItemClick(int SetNumber);
    void EditMenuItemClick(int SetNumber);
    void ViewCopyMenuItemClick(int SetNumber);
    // Fill the drop-down menus as they open.
    void FillDeleteMenu();
    void FillDefaultMenu();
    void FillCurrentMenu();
    void FillEditMenu();
    void FillViewCopyMenu();
    QMenu* DeleteMenu = nullptr;
    QMenu* DefaultMenu = nullptr;
    QMenu* CurrentMenu = nullptr;
    QMenu* EditMenu = nullptr;
    QMenu* ViewCopyMenu = nullptr;

    // The search panel: the index list and its two searches, and Go To.
    void ShowSearchEntries(const QList<struct TPrefIndexEntry>& Entries);
    void IncrementSearchOnChange();
    void SearchButtonClick();
    void IndexListBoxClick();
    void IndexListBoxDblClick();
    void GoToButtonClick();
    // Multi Edit: the focused value copied into the same control of other sets.
    void PreferencesMultiEditToolButtonClick();

    void OkButtonClick();
    void CancelButtonClick();
    void CloseViewButtonClick();
    void CollapseButtonClick();

    // The page shown now; null when none (a parent node, or a page id without a page).
    TPreferencePageForm* CurrentPreferencesTabForm() const;

    // Sets the window up as the View Copy of set SetNumber beside Editor: its tree, tool bar and
    // buttons hidden but Close, its width Editor's less the tree, its caption the set's.
    void LayOutAsViewCopy(const TPreferencesForm& Editor, int SetNumber);

    // Shows the set number and binds the description of LocalPreferences; the red banner only
    // while the current set is edited.
    void ShowEditedSet();

    QTreeWidget* PrefTreeView = nullptr;
    QWidget* LeftPanel = nullptr;
    QPushButton* CollapseButton = nullptr;
    QWidget* SearchPanel = nullptr;
    QListWidget* IndexListBox = nullptr;
    TtvEdit* SearchContainsEdit = nullptr;
    QPushButton* SearchButton = nullptr;
    TtvEdit* Edit2 = nullptr;
    QPushButton* GoToButton = nullptr;
    TtvSplitter* PrefOptionsSplitter = nullptr;
    TtvSplitter* SearchPreferencesSplitter = nullptr;
    QToolBar* PreferencesToolbar = nullptr;
    QWidget* DescriptionPanel = nullptr;
    QLabel* PreferenceNoLabel = nullptr;
    TtvEdit* DescriptionEdit = nullptr;
    QWidget* HolderPanel = nullptr;
    QWidget* ButtonsHolderPanel = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* CloseViewButton = nullptr;
    TtvLabel* CurrentPreferencesPanel = nullptr;

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;
    bool WindowMessage(const class TWindowMessageEvent& Message) override;

private:
    void BuildLeftPanel(QWidget* Parent);
    QWidget* BuildRightPanel(QWidget* Parent);
    void TreeCurrentChanged(QTreeWidgetItem* Node);
    TPreferencePageForm* CreatePage(uint8_t PageId);

    QVBoxLayout* FHolderLayout = nullptr;
    QPointer<TPreferencePageForm> FCurrentPage;
    // The scroll box lent by the page shown.
    QPointer<QWidget> FLentPanel;
    QList<QTreeWidgetItem*> FNodes;
    bool FTreeChangeAttached = false;
    QString FOpenedDescription;
    // The question before a command that would leave unsaved edits; false on Cancel.
    bool SettleUnsavedChanges();
    // Shows the index entry at Row as the top row, selected.
    void SelectIndexRow(int Row);
    // The starts-with search is running: its own change of the field is not a search.
    bool FIncrementSearching = false;
};

// Builds the tree of PreferencesForm (and of the View Copy window beside it) from
// LocalPreferences; nothing while the window does not exist.
void PreferCheckButtons();
// Marks what the View Copy page shows differently from the editing window's page.
void MarkViewCopyDifferences();
// Closes the View Copy window when it is open; whether it was.
bool CloseViewCopy();

// Writes the edited record to its own set file (the current set's number while the current set
// is edited) without applying it; false, after telling the user, when it could not be written.
bool SaveLocalPreferencesToOwnSet();
// Fills the search list of PreferencesForm from the current set's index file, or builds the index
// by making every page of the tree once and writes the file.
void BuildSearchList();

// Opens the Preferences window at the page with caption PageCaption (empty: the whole window)
// on set SetNumber (-1 or the current number: a copy of LivePreferences), modal; with ViewCopy
// it opens the View Copy window of that set instead. Reopen reloads the open window in place.
void OpenPreferencesForm(const QString& PageCaption, bool ViewCopy, int SetNumber, bool Reopen);

