/*
 * Runs a folder dialog from layout to result: GetDirectory builds the form from its option
 * letters, waits in ShowModal, then turns the selection and any typed name into a folder that
 * exists on disk. The tree keeps the selected path as plain text and walks towards it again
 * whenever the file system model reports another folder on that path as loaded, because reading
 * happens in the background. A choice in the tree reaches the form through the OnChange callback,
 * which refreshes the path panel and the file list; a choice of drive goes the other way, into the
 * tree. The path helpers at the top compare paths as strings, so paths must be made absolute and
 * cleaned before they are compared.
 */
#include "kit/tvFolderChooser.h"

#include "kit/tvButton.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "kit/tvTranslation.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>

// A QPointer turns null by itself when the dialog object is destroyed, so nothing here has to
// reset it.
QPointer<TWhatDirectoryForm> WhatDirectoryForm;

namespace {

const QString LogName = QStringLiteral("GetDirectory");
const QString UnableToUse = QStringLiteral("Unable to use directory: ");
constexpr int Gap = 10;
constexpr int TreeWidth = 450;
constexpr int TreeHeight = 260;
constexpr int FileListWidth = 150;
constexpr int QuestionIcon = IconQuestion;
constexpr int ScrollSettleMs = 50;

// Shows the folder names in the outline's case; the paths underneath keep their spelling.
class TCaseProxy : public QIdentityProxyModel {
public:
    // The outline is the proxy's QObject parent, which ties their lifetimes together, and also the
    // source of the text case, asked on each read of a name.
    explicit TCaseProxy(TDirectoryOutline* Outline) : QIdentityProxyModel(Outline), FOutline(Outline) {}

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        const QVariant Value = QIdentityProxyModel::data(Index, Role);
        // Only the displayed text is changed. With tcUpperCase the folder "home" reads "HOME",
        // while its path, taken from the source model, stays "/home".
        if (Role == Qt::DisplayRole && FOutline->TextCase() != tcAsIs)
            return FOutline->ForceCase(Value.toString());
        return Value;
    }

private:
    TDirectoryOutline* FOutline;
};

// The nearest folder at or above Path that exists; "/" at worst.
QString ExistingFolderAbove(const QString& Path)
{
    // An empty path stands for "/", and a relative one is resolved against the current folder.
    QString Folder = QDir::cleanPath(QDir::current().absoluteFilePath(Path.isEmpty() ? QStringLiteral("/") : Path));
    // Each pass drops the last name: where only /data exists, /data/a/b becomes /data/a and then
    // /data. The test for "/" guarantees an end, since the parent of the root is the root again.
    while (!QFileInfo(Folder).isDir() && Folder != u"/")
        Folder = QFileInfo(Folder).absolutePath();
    return Folder;
}

QString AbsoluteFolder(const QString& Path)
{
    // cleanPath works on the text alone: it removes "..", doubled slashes and a trailing slash
    // without touching the disk. The string comparisons with FDirectory rely on this one spelling.
    return QDir::cleanPath(QDir::current().absoluteFilePath(Path));
}

} // namespace

QString FolderDrive(const QString& Path)
{
    // The volume is asked for through a folder that exists, so a folder still to be made gets the
    // volume it would be created on.
    const QStorageInfo Volume(ExistingFolderAbove(Path));
    return Volume.isValid() && !Volume.rootPath().isEmpty() ? Volume.rootPath() : QStringLiteral("/");
}

// Joins the name to the parent, cleans the result and only then checks where it ended up. Below
// /data, "a\b" gives /data/a/b and "/etc" gives /data/etc, while "../x" becomes /x and "a/.."
// becomes /data, both refused.
QString SubFolderBelow(const QString& Parent, const QString& TypedName)
{
    QString Name = TypedName.trimmed();
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (Name.isEmpty())
        return QString();
    // A folder's name is taken as typed: the letter case of names is not forced on it.
    const QString Base = AbsoluteFolder(Parent);
    const QString Folder = QDir::cleanPath(Base + QLatin1Char('/') + Name);
    // The closing slash keeps neighbours out: "../data2" typed below /data gives /data2, which
    // starts with "/data" but not with "/data/". The root already ends in a slash and gets no
    // second one. The length test below covers a name such as "." under "/", where the result
    // equals the prefix.
    const QString Prefix = Base == u"/" ? Base : Base + QLatin1Char('/');
    // "..", however spelt, must not lead out of the selected folder.
    if (!Folder.startsWith(Prefix) || Folder.size() <= Prefix.size())
        return QString();
    return Folder;
}

// ---- The folder tree ----

TDirectoryOutline::TDirectoryOutline(QWidget* AOwner) : QTreeView(AOwner)
{
    FModel = new QFileSystemModel(this);
    // Read-only, so that the model cannot rename, move or delete folders on behalf of the view.
    FModel->setReadOnly(true);
    // Without QDir::Hidden in the filter, hidden folders are not listed.
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FModel->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
    // Reads "/" alone; every other folder is read when it is opened.
    FModel->setRootPath(QStringLiteral("/"));
    // The view shows the proxy, not FModel, so every index passed between the two must be mapped:
    // mapFromSource towards the view, mapToSource back.
    FCaseModel = new TCaseProxy(this);
    FCaseModel->setSourceModel(FModel);
    setModel(FCaseModel);
    setHeaderHidden(true);
    // Leaves only the name column. This has to follow setModel, as the view has no columns to hide
    // before it has a model.
    for (int Column = 1; Column < FModel->columnCount(); ++Column)
        hideColumn(Column);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Folders are read in the background: once one along the selected path is in, the path is
    // opened on and the selection brought into view.
    connect(FModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& Loaded) {
        // With /data/a/b selected, loading "/", "/data" or "/data/a" walks on, but "/dat" does
        // not, thanks to the added slash. Folders off the path are ignored, so opening another
        // branch does not pull the view back to the selection.
        if (FDirectory == Loaded || FDirectory.startsWith(Loaded == u"/" ? Loaded : Loaded + QLatin1Char('/')))
            WalkTo(FDirectory);
    });
    // Rows arrive and are sorted a little later; the selection is shown once they settle.
    FScrollTimer = new QTimer(this);
    FScrollTimer->setSingleShot(true);
    FScrollTimer->setInterval(ScrollSettleMs);
    connect(FScrollTimer, &QTimer::timeout, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    // Starting a running timer restarts it, so a burst of insertions and sorts ends in one scroll,
    // 50 ms after the last of them.
    const auto Settle = [this] { FScrollTimer->start(); };
    connect(FModel, &QAbstractItemModel::rowsInserted, this, Settle);
    connect(FModel, &QAbstractItemModel::layoutChanged, this, Settle);
    // Without a folder given, the program's current folder (read, never changed).
    SetDirectory(QDir::currentPath());
}

QString TDirectoryOutline::ForceCase(const QString& AString) const
{
    switch (FTextCase) {
    case tcLowerCase: return AString.toLower();
    case tcUpperCase: return AString.toUpper();
    case tcAsIs: break;
    }
    return AString;
}

bool TDirectoryOutline::SetDrive(const QString& Value)
{
    if (Value.isEmpty() || !QFileInfo(ExistingFolderAbove(Value)).isDir())
        return false;
    const QString Root = FolderDrive(Value);
    // When the volume is already the current one, the selected folder stays and OnChange is not
    // raised.
    if (Root == FDrive && !FDirectory.isEmpty())
        return true;
    FDrive = Root;
    return SetDirectory(Root);
}

bool TDirectoryOutline::SetDirectory(const QString& Value)
{
    if (Value.isEmpty())
        return false;
    const QString Path = AbsoluteFolder(Value);
    if (!QFileInfo(Path).isDir()) {
        LogText(LogName, QStringLiteral("failed on: ") + Path);
        return false;
    }
    // Selecting the same folder again succeeds but raises no OnChange.
    if (Path == FDirectory)
        return true;
    // Stored before the walk, because the model may not have read the path yet: the
    // directoryLoaded handler carries on from FDirectory.
    FDirectory = Path;
    LogText(LogName, QStringLiteral("Directory: ") + Path);
    FDrive = FolderDrive(Path);
    WalkTo(Path);
    if (OnChange)
        OnChange();
    return true;
}

// Can be called repeatedly for the same path: SetDirectory makes the first attempt, and each
// loaded folder along the path triggers another.
void TDirectoryOutline::WalkTo(const QString& Path)
{
    const QModelIndex Source = FModel->index(Path);
    if (!Source.isValid())
        return;
    const QModelIndex Target = FCaseModel->mapFromSource(Source);
    // Open the folders along the path, and only those.
    QList<QModelIndex> Along;
    // Parents are found from the bottom up but prepended, so they are expanded from the top down.
    // For /data/a/b that is "/", "/data", "/data/a"; the target itself is left closed.
    for (QModelIndex Parent = Target.parent(); Parent.isValid(); Parent = Parent.parent())
        Along.prepend(Parent);
    for (const QModelIndex& Folder : std::as_const(Along))
        expand(Folder);
    // setCurrentIndex calls currentChanged before it returns. The flag marks that change as the
    // program's own, so SetDirectory raises OnChange once and repeated walks raise none.
    FWalking = true;
    setCurrentIndex(Target);
    FWalking = false;
    scrollTo(Target, QAbstractItemView::PositionAtCenter);
}

bool TDirectoryOutline::FolderRead(const QString& Path) const
{
    // A folder counts as read when the model has nothing left to fetch for it; a path without an
    // index counts as unread.
    const QModelIndex Index = FModel->index(AbsoluteFolder(Path));
    return Index.isValid() && !FModel->canFetchMore(Index);
}

bool TDirectoryOutline::FolderOpen(const QString& Path) const
{
    const QModelIndex Index = FModel->index(AbsoluteFolder(Path));
    return Index.isValid() && isExpanded(FCaseModel->mapFromSource(Index));
}

void TDirectoryOutline::showEvent(QShowEvent* Event)
{
    // A scroll made before the view was shown may have used a size that has changed since, so the
    // selection is centred again.
    QTreeView::showEvent(Event);
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

// Takes in the user's own choice by mouse or keyboard. It sets the fields directly instead of
// calling SetDirectory, as the tree already stands on the folder and needs no walk.
void TDirectoryOutline::currentChanged(const QModelIndex& Current, const QModelIndex& Previous)
{
    QTreeView::currentChanged(Current, Previous);
    if (FWalking || !Current.isValid())
        return;
    const QString Path = FModel->filePath(FCaseModel->mapToSource(Current));
    if (Path.isEmpty() || Path == FDirectory)
        return;
    FDirectory = Path;
    FDrive = FolderDrive(Path);
    if (OnChange)
        OnChange();
}

// ---- The dialog ----

TWhatDirectoryForm::TWhatDirectoryForm(QObject* AOwner) : TCustomDialogForm(AOwner)
{
    setObjectName(QStringLiteral("WhatDirectoryForm"));
    // The drive box, the sub-folder controls and the None button start hidden; GetDirectory shows
    // those its options ask for.
    DriveComboBox = new QComboBox(this);
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    DriveComboBox->hide();
    NewDirLabel = NewPlainLabel(
        TranslateText(QStringLiteral("To create a new sub-folder, enter name for a new sub-folder")), this);
    NewDirEdit = new QLineEdit(this);
    NewDirEdit->setObjectName(QStringLiteral("NewDirEdit"));
    NewDirLabel2 = NewPlainLabel(TranslateText(QStringLiteral("to be created under the folder selected below")), this);
    for (QWidget* Control : {static_cast<QWidget*>(NewDirLabel), static_cast<QWidget*>(NewDirEdit),
                             static_cast<QWidget*>(NewDirLabel2)})
        Control->hide();
    DirectoryOutline = new TDirectoryOutline(this);
    DirectoryOutline->setObjectName(QStringLiteral("DirectoryOutline"));
    FileListBox = new QListWidget(this);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    FileListBox->setSelectionMode(QAbstractItemView::NoSelection);
    CurrentFolderLabel = NewPlainLabel(TranslateText(QStringLiteral("Current folder")), this);
    DirectoryPanel = NewPlainLabel(QString(), this);
    DirectoryPanel->setObjectName(QStringLiteral("DirectoryPanel"));
    DirectoryPanel->setFrameShape(QFrame::StyledPanel);
    DirectoryPanel->setFrameShadow(QFrame::Sunken);
    DirectoryPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    NoneButton = new TtvButton(QStringLiteral("&None"), this);
    NoneButton->setObjectName(QStringLiteral("NoneButton"));
    // The button stays pressed after a click, so its state can still be read when the dialog has
    // ended.
    NoneButton->setCheckable(true);
    NoneButton->setAutoDefault(false);
    NoneButton->hide();

    connect(NewDirEdit, &QLineEdit::textChanged, this, [this] { NewDirEditChange(); });
    connect(NoneButton, &QPushButton::toggled, this, [this] { NoneButtonClick(); });
    // activated is emitted for the user's choice only, not for setCurrentIndex, which is why
    // SelectDrive calls the handler itself.
    connect(DriveComboBox, &QComboBox::activated, this, [this] { DriveComboBoxChange(); });
    // Set after the outline's constructor has already selected the current folder, so that first
    // selection does not reach the form.
    DirectoryOutline->OnChange = [this] { DirectoryOutlineChange(); };
}

void TWhatDirectoryForm::NewDirEditChange() { OKButton->setEnabled(!NewDirEdit->text().isEmpty()); }

void TWhatDirectoryForm::NoneButtonClick()
{
    const bool Pressed = NoneButton->isChecked();
    DirectoryOutline->setEnabled(!Pressed);
    NewDirEdit->setEnabled(!Pressed);
    // The outline keeps its Directory while it is disabled, so releasing the button brings the
    // earlier path back.
    DirectoryPanel->setText(Pressed ? QStringLiteral("(none)") : DirectoryOutline->Directory());
}

void TWhatDirectoryForm::DirectoryOutlineChange()
{
    DirectoryPanel->setText(DirectoryOutline->Directory());
    // One folder's file names; a folder that cannot be listed keeps the list as it was.
    const QDir Folder(DirectoryOutline->Directory());
    if (!Folder.isReadable())
        return;
    FileListBox->clear();
    FileListBox->addItems(Folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
}

void TWhatDirectoryForm::DriveComboBoxChange() { DirectoryOutline->SetDrive(DriveComboBox->currentText()); }

void TWhatDirectoryForm::SelectDrive(const QString& Root)
{
    int Index = DriveComboBox->findText(Root);
    if (Index < 0) {
        DriveComboBox->addItem(Root);
        // The new entry is the last one: adding to a list of two gives a count of 3 and index 2.
        Index = DriveComboBox->count() - 1;
    }
    DriveComboBox->setCurrentIndex(Index);
    DriveComboBoxChange();
}

// Every return of false leaves Folder as the caller passed it. A return of true can come with an
// empty Folder, when None was pressed, so callers have to allow for both.
bool GetDirectory(const QString& Heading, QString& Folder, const QString& NewName, const QString& Options, const QString& Title)
{
    LogEnter(LogName);
    const QString Kept = Folder;
    // The letters may stand in any order but must be capitals. F includes what N does, so "F"
    // alone also shows the name field.
    const bool ShowDrives = Options.contains(QLatin1Char('R'));
    const bool NewFolderOnly = Options.contains(QLatin1Char('F'));
    const bool ShowNewFolder = NewFolderOnly || Options.contains(QLatin1Char('N'));
    const bool ShowNone = Options.contains(QLatin1Char('O'));

    auto* Dialog = new TWhatDirectoryForm();
    WhatDirectoryForm = Dialog;
    Dialog->setWindowTitle(TranslateText(Title.isEmpty() ? QStringLiteral("Browse for Folder") : Title));
    Dialog->SetIcon(QuestionIcon);
    Dialog->SetText(Heading);
    LogText(LogName, QStringLiteral("setting up DirectoryOutline..."));

    // The drive selector on top, then the new sub-folder's field, then the tree beside the file
    // list, then the selected folder's path.
    Dialog->SetTopOfUserArea();
    // Top is where the next block starts. Each block shown moves it down, so one left out leaves
    // no gap.
    int Top = Dialog->TopOfUserArea;
    Dialog->DriveComboBox->setGeometry(Gap, Top, TreeWidth, Dialog->DriveComboBox->sizeHint().height());
    if (ShowDrives) {
        Dialog->DriveComboBox->show();
        // QRect::bottom() is the last row inside the rectangle, hence the 1: a box at 40 with a
        // height of 24 ends at 63, and the next block starts at 74.
        Top = Dialog->DriveComboBox->geometry().bottom() + 1 + Gap;
        // The folder's volume, and the data area's, to choose from; other volumes are never
        // looked at, so that a dead network mount cannot hold the dialog up.
        Dialog->DriveComboBox->addItem(QStringLiteral("/"));
        const QString DataDrive = FolderDrive(VersionDataArea);
        // Keeps "/" from being listed twice when the data area lies on the root volume.
        if (Dialog->DriveComboBox->findText(DataDrive) < 0)
            Dialog->DriveComboBox->addItem(DataDrive);
        if (Folder.isEmpty()) {
            PopupError(QStringLiteral("Directory Component: error setting drive: ") + Folder);
            Dialog->SelectDrive(DataDrive);
        } else {
            Dialog->SelectDrive(FolderDrive(Folder));
        }
    }
    if (ShowNewFolder) {
        Dialog->NewDirLabel->setGeometry(Gap, Top, TreeWidth + Gap + FileListWidth, Dialog->NewDirLabel->sizeHint().height());
        Dialog->NewDirEdit->setGeometry(Gap, Dialog->NewDirLabel->geometry().bottom() + 1 + Gap, TreeWidth,
                                        Dialog->NewDirEdit->sizeHint().height());
        Dialog->NewDirLabel2->setGeometry(Gap, Dialog->NewDirEdit->geometry().bottom() + 1 + Gap,
                                          TreeWidth + Gap + FileListWidth, Dialog->NewDirLabel2->sizeHint().height());
        for (QWidget* Control : {static_cast<QWidget*>(Dialog->NewDirLabel), static_cast<QWidget*>(Dialog->NewDirEdit),
                                 static_cast<QWidget*>(Dialog->NewDirLabel2)})
            Control->show();
        Top = Dialog->NewDirLabel2->geometry().bottom() + 1 + Gap;
        // This must come before setText: a proposed name emits textChanged, which enables OK
        // again, while an empty one changes nothing and leaves it disabled.
        if (NewFolderOnly)
            Dialog->OKButton->setEnabled(false);
        Dialog->NewDirEdit->setText(NewName);
    }
    Dialog->DirectoryOutline->setGeometry(Gap, Top, TreeWidth, TreeHeight);
    Dialog->FileListBox->setGeometry(Gap + TreeWidth + Gap, Top, FileListWidth, TreeHeight);
    Dialog->CurrentFolderLabel->setGeometry(Gap, Top + TreeHeight + Gap, TreeWidth,
                                            Dialog->CurrentFolderLabel->sizeHint().height());
    Dialog->DirectoryPanel->setGeometry(Gap, Dialog->CurrentFolderLabel->geometry().bottom() + 1 + Gap,
                                        TreeWidth + Gap + FileListWidth, Dialog->DirectoryPanel->sizeHint().height() + 6);
    // The file list spans 470 to 619, so the client width is 630: both columns and three gaps.
    Dialog->SetClientWidth(Dialog->FileListBox->geometry().right() + 1 + Gap);
    Dialog->SetText(Heading);
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    // Copies the place and size of OK, so it has to wait until PositionButtonsAndSize has settled
    // them.
    Dialog->NoneButton->setGeometry(Dialog->OKButton->geometry().right() + 1 + Gap, Dialog->OKButton->y(),
                                    Dialog->OKButton->width(), Dialog->OKButton->height());
    Dialog->NoneButton->setVisible(ShowNone);

    // On the data area's volume the tree opens at the folder, or, for a new meeting or a folder
    // that is not there, at the meeting folders' root.
    if (FolderDrive(Folder).compare(FolderDrive(VersionDataArea), Qt::CaseInsensitive) == 0) {
        const QString Start = QFileInfo(Folder).isDir() && !NewFolderOnly ? Folder : SaveResultsRoot;
        LogText(LogName, QStringLiteral("setting DirectoryOutline folder to:") + Start);
        // A refused SetDirectory leaves the selection alone, so the next candidate is tried: the
        // data area, then "/".
        if (!Dialog->DirectoryOutline->SetDirectory(Start)) {
            PopupError(QStringLiteral("Directory Component: error setting directory: ") + Start);
            if (!Dialog->DirectoryOutline->SetDirectory(VersionDataArea))
                Dialog->DirectoryOutline->SetDirectory(QStringLiteral("/"));
        }
    }
    LogText(LogName, QStringLiteral("redrawing"));
    // Called directly because OnChange may not have fired: the tree may still stand on the folder
    // its constructor selected.
    Dialog->DirectoryOutlineChange();
    if (ShowNewFolder)
        Dialog->NewDirEdit->setFocus();

    // The form can be freed while its modal loop runs. Alive is therefore tested before anything
    // else touches Dialog.
    const QPointer<TWhatDirectoryForm> Alive(Dialog);
    const int Result = Dialog->ShowModal();
    if (!Alive || Result != mrOk) {
        Folder = Kept;
        LogText(LogName, QStringLiteral("returning: FALSE"));
        LogExit(LogName);
        return false;
    }

    LogText(LogName, QStringLiteral("recovering result..."));
    // None takes precedence over both the tree's selection and a typed name.
    if (ShowNone && Dialog->NoneButton->isChecked()) {
        Folder.clear();
        LogText(LogName, QStringLiteral("returning: ") + Folder);
        LogExit(LogName);
        return true;
    }
    const QString Selected = Dialog->DirectoryOutline->Directory();
    QString Chosen = Selected;
    const QString Typed = ShowNewFolder ? Dialog->NewDirEdit->text() : QString();
    // A name of blanks only counts as none, and the selected folder itself is the choice.
    if (!Typed.trimmed().isEmpty()) {
        Chosen = SubFolderBelow(Selected, Typed);
        // Blank names were ruled out above, so an empty result here means that the name does not
        // lead below the selected folder.
        if (Chosen.isEmpty()) {
            const QString Shown = Selected + QLatin1Char('/') + Typed;
            LogText(LogName, QStringLiteral("refused: ") + Shown);
            PopupError(UnableToUse + Shown);
            Folder = Kept;
            LogText(LogName, QStringLiteral("returning: FALSE"));
            LogExit(LogName);
            return false;
        }
    }
    LogText(LogName, QStringLiteral("recovered: ") + Chosen);
    LogText(LogName, QStringLiteral("creating: ") + Chosen);
    // mkpath also succeeds for a folder that already exists, so one call serves a plain selection
    // and a new name, missing parents included.
    if (!QDir().mkpath(Chosen) || !QFileInfo(Chosen).isDir()) {
        PopupError(UnableToUse + Chosen);
        Folder = Kept;
        LogText(LogName, QStringLiteral("returning: FALSE"));
        LogExit(LogName);
        return false;
    }
    LogText(LogName, QStringLiteral("created: ") + Chosen);
    LogText(LogName, QStringLiteral("retrieving: ") + Chosen);
    // As the file system spells it, links resolved.
    const QString Canonical = QFileInfo(Chosen).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so it is asked only after the
    // folder was made, with Chosen as the fallback. If /data links to /mnt/d, then /data/m1 comes
    // back as /mnt/d/m1.
    Folder = Canonical.isEmpty() ? Chosen : Canonical;
    LogText(LogName, QStringLiteral("returning: ") + Folder);
    LogExit(LogName);
    return true;
}
