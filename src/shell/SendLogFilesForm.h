#pragma once
// The log-file window: lists the logs of earlier sessions, shows a summary of one, packs the
// chosen ones into an archive and uploads it to the maker's server. The work itself is in
// LogFileTools; this window holds the lists and the progress.

#include "kit/tvFormScreen.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QThread;
class TtvFTP;

class TLogFilesForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TLogFilesForm(QWidget* Parent = nullptr);
    ~TLogFilesForm() override;

    // Fills both lists from the log folder and preselects the second newest.
    void GatherFiles(const QString& Folder, const QString& CurrentLogName, const QDateTime& Reference);
    // "Select similar": every log opened on the current item's day is selected too.
    void MarkSimilarFiles();
    void InfoButtonClick();
    // Packs the selected logs; asks before the upload starts.
    void SendButtonClick();
    // "Cancel" aborts the transfer; "Close" closes the window.
    void CloseButtonClick();

    // Upload progress from the FTP messages numbered 1.
    void FTPOnWorkBegin(qint64 Total);
    void FTPOnWork(qint64 Bytes);

    // What the window shows, for the tests.
    QStringList HiddenItems() const { return FHidden; }
    QStringList DisplayItems() const;
    QList<int> SelectedIndexes() const;
    int CurrentIndex() const;
    void SetCurrentIndex(int Index);
    QString CloseCaption() const;
    QString ProgressText() const;
    QString ProgressCountText() const;
    int ProgressPercent() const;
    QString ArchiveName() const { return FArchiveName; }
    bool Sending() const;
    // Waits (serving events) until a running upload has ended.
    void WaitForUpload();

private:
    void ShowProgress(const QString& Text, qint64 Bytes, int Percent);
    void UploadEnded();

    QStringList FHidden;
    QString FFolder;
    QString FArchiveName;
    std::unique_ptr<TtvFTP> FFTP;
    QThread* FSendThread = nullptr;
    qint64 FWorkTotal = 0;
    qint64 FSendProgressData2 = 0;
    quint16 FSendProgressData3 = 0;
    QListWidget* ListBox1 = nullptr;
    QPushButton* SimilarButton = nullptr;
    QPushButton* InfoButton = nullptr;
    QPushButton* SendButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QLabel* ProgressLabel = nullptr;
    QLabel* ProgressCountLabel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

// The open log-file window, null otherwise.
extern QPointer<TLogFilesForm> LogFilesForm;

// The "Send Log File..." command: checks the server, takes the sender's name, logs a note,
// starts a new log and opens the window (modal).
void CompressLogFile();

// The summary dialog of the log at Path ("Info").
void ShowLogFileSummary(const QString& Path);

// The main window passes on the FTP messages numbered 1 here.
void LogFilesFTPOnWorkBegin(qint64 ExpectedBytes);
void LogFilesFTPOnWork(qint64 BytesSoFar);
