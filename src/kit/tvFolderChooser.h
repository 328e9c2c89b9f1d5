#pragma once
// The folder chooser: a modal dialog, "Browse for Folder", in which the operator picks a folder
// in a folder tree and may name a new sub-folder to be made in it. It chooses the data area
// folders, makes the folder of a new meeting and opens the folder of an earlier one.
//
// The tree reads a folder only when it is opened: it opens along the selected path and nowhere
// else, so a tree on "/" never walks /proc, other users' homes or network mounts. The program's
// current folder is never changed; every folder given back is absolute. A "drive" is the root of
// the mounted volume that holds a folder.

#include "kit/tvCustomDialogForm.h"

#include <QIdentityProxyModel>
#include <QPointer>
#include <QString>
#include <QTreeView>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

enum TTextCase { tcLowerCase, tcUpperCase, tcAsIs };

// The folder tree. One top node, the root of the file system; Drive is the root of the volume
// whose folders are shown open, Directory the selected folder.
class TDirectoryOutline : public QTreeView {
    Q_OBJECT

public:
    explicit TDirectoryOutline(QWidget* AOwner = nullptr);

    const QString& Drive() const { return FDrive; }
    // Opens the tree at a volume root (a folder that is no volume root stands for its volume):
    // the root becomes the Directory. False when the folder does not exist.
    bool SetDrive(const QString& Value);
    const QString& Directory() const { return FDirectory; }
    // Selects a folder (made absolute, without a trailing "/"), opening the tree along its path
    // only. False, the selection unchanged, when it is no existing folder.
    bool SetDirectory(const QString& Value);
    TTextCase TextCase() const { return FTextCase; }
    // The case the folder names are shown in; paths keep the file system's spelling, since
    // names differing in case are different folders here.
    QString ForceCase(const QString& AString) const;
    // Whether the tree has read a folder's children (tests and the tree's own drawing).
    bool FolderRead(const QString& Path) const;
    bool FolderOpen(const QString& Path) const;
    QFileSystemModel* FileSystem() const { return FModel; }

    // Raised whenever Directory changes.
    std::function<void()> OnChange;

protected:
    void showEvent(QShowEvent* Event) override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;

private:
    void WalkTo(const QString& Path);

    QString FDrive;
    QString FDirectory;
    TTextCase FTextCase = tcAsIs;
    QFileSystemModel* FModel = nullptr;
    QIdentityProxyModel* FCaseModel = nullptr;
    QTimer* FScrollTimer = nullptr;
    bool FWalking = false;
};

class TWhatDirectoryForm : public TCustomDialogForm {
    Q_OBJECT

public:
    explicit TWhatDirectoryForm(QObject* AOwner = nullptr);

    QLabel* CurrentFolderLabel = nullptr;
    QLabel* DirectoryPanel = nullptr;
    QLabel* NewDirLabel = nullptr;
    QLineEdit* NewDirEdit = nullptr;
    QLabel* NewDirLabel2 = nullptr;
    QListWidget* FileListBox = nullptr;
    QPushButton* NoneButton = nullptr;
    QComboBox* DriveComboBox = nullptr;
    TDirectoryOutline* DirectoryOutline = nullptr;

    // ---- Handlers ----
    void NewDirEditChange();
    void NoneButtonClick();
    void DirectoryOutlineChange();
    void DriveComboBoxChange();

    // Lists a volume root in the drive selector and selects it.
    void SelectDrive(const QString& Root);
};

// The dialog while GetDirectory shows it; empty otherwise.
extern QPointer<TWhatDirectoryForm> WhatDirectoryForm;

// Lets the operator choose a folder; true when one was chosen and could be used: Folder then
// holds its absolute path as the file system spells it (the empty text when "&None" was
// pressed). Options: R shows the drive selector, N the field for a new sub-folder (NewName
// proposed in it), F as N with OK enabled only while the field holds a name and the tree
// starting at the meeting folders' root, O the "&None" button. A typed name may hold "/" or
// "\" (sub-folders are made) but must stay below the selected folder. Title: the dialog's caption
// (empty: "Browse for Folder").
bool GetDirectory(const QString& Heading, QString& Folder, const QString& NewName, const QString& Options,
                  const QString& Title = QString());

// The volume root that holds Path (or its nearest existing parent).
QString FolderDrive(const QString& Path);
// The folder a typed sub-folder name gives below Parent ("\" taken as "/", the name's letter
// case kept as typed), or the empty text when the name is empty or leads out of Parent.
QString SubFolderBelow(const QString& Parent, const QString& TypedName);
