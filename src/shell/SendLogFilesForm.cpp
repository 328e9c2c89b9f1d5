/*
 * Lets the operator pick log files, packs them into a ZIP archive and, if agreed, uploads it by
 * FTP. CompressLogFile is the way in: it starts a fresh log, fills the form and shows it modally.
 * The list box and FHidden are filled in the same order, so a row number serves as index into
 * both. Packing runs in the window's own thread, the upload in FSendThread, which UploadEnded
 * clears away. The caption of the close button holds the state: Cancel during the work, Close
 * otherwise. ShowLogFileSummary stands apart and scans a single file in a dialog of its own.
 */
#include "shell/SendLogFilesForm.h"
#include "kit/tvColours.h"

#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFTP.h"
#include "kit/tvListBox.h"
#include "kit/tvLog.h"
#include "kit/tvTranslation.h"
#include "platform/ZipArchive.h"
#include "shell/LogFileTools.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>

// Set by the form's constructor and emptied by Qt when the form is destroyed, so the free progress
// functions at the end of the file find either a live window or null.
QPointer<TLogFilesForm> LogFilesForm;

namespace {

const QString SendLogFilesFormName = QStringLiteral("TLogFilesForm");
const QString CloseText = QStringLiteral("Close");
const QString CancelText = QStringLiteral("Cancel");

void SendLogFilesFormLog(const QString& Text) { LogText(SendLogFilesFormName, Text); }

// The fixed English locale groups the digits the same way on every system: 1234567 becomes
// 1,234,567.
QString ByteCountText(qint64 Bytes) { return QLocale(QLocale::English).toString(Bytes); }

// Draws the summary's items: red bold for the log's opening and closing and for errors, bold
// for the totals.
class TSummaryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style is derived from the item's text, and Style.Text is drawn in its place. The base
    // class is not called, so a selected row gets no highlight. Save and restore keep the font and
    // pen from leaking into the next item.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const TSummaryItemStyle Style = SummaryItemStyle(Index.data().toString());
        Painter->save();
        QFont Font = Option.font;
        Font.setBold(Style.Bold);
        Painter->setFont(Font);
        Painter->setPen(Style.Red ? ProgramColour::AlertText : QColor(Qt::black));
        Painter->drawText(Option.rect, Qt::AlignLeft | Qt::AlignTop, Style.Text);
        Painter->restore();
    }
};

} // namespace

// The widgets are children of Centre or of the window, so Qt frees them; the FTP component is
// owned by FFTP instead and lives as long as the form.
TLogFilesForm::TLogFilesForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("LogFilesForm"));
    setWindowTitle(QStringLiteral("Send Log Files to Tarvex Software"));
    auto* Centre = new QWidget(this);
    setCentralWidget(Centre);
    auto* Layout = new QVBoxLayout(Centre);
    auto* About = new QLabel(
        QStringLiteral("Shown below are all of the Tarvex log files found. A new log file is created each time Tarvex is "
                       "loaded, and the names of the log files indicate the date/time that each file was opened and also "
                       "closed. The \"Select Similar\" button will select all log files created on the same day as the log "
                       "file currently selected. To send a log file (or files), select the relevant file(s) from the list "
                       "below, and click \"Send\". This will ZIP (compress) these files, and an option will then be given "
                       "to have Tarvex automatically connect to the Tarvex FTP server and upload the file for you."),
        Centre);
    About->setWordWrap(true);
    Layout->addWidget(About);
    auto* Warning = new QLabel(QStringLiteral("Please do NOT select log files from more than one meeting unless "
                                              "specifically requested by Tarvex Software."),
                               Centre);
    Warning->setWordWrap(true);
    Warning->setStyleSheet(FrameAlertStyleSheet() + QStringLiteral(" font-weight: bold;"));
    Layout->addWidget(Warning);
    ListBox1 = new QListWidget(Centre);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Layout->addWidget(ListBox1, 1);

    const auto Button = [Centre](const QString& Name, const QString& Caption) {
        auto* Made = new QPushButton(Caption, Centre);
        Made->setObjectName(Name);
        return Made;
    };
    SimilarButton = Button(QStringLiteral("SimilarButton"), QStringLiteral("Select similar"));
    // Needs a current row to compare with; GatherFiles enables it once it has chosen one.
    SimilarButton->setEnabled(false);
    InfoButton = Button(QStringLiteral("InfoButton"), QStringLiteral("Info"));
    SendButton = Button(QStringLiteral("SendButton"), QStringLiteral("Send"));
    CloseButton = Button(QStringLiteral("CloseButton"), CloseText);
    auto* InfoRow = new QHBoxLayout();
    InfoRow->addWidget(SimilarButton);
    InfoRow->addWidget(InfoButton);
    auto* InfoText =
        new QLabel(QStringLiteral("To display a summary of the selected log file (or first selected if more than one)"), Centre);
    InfoText->setWordWrap(true);
    InfoRow->addWidget(InfoText, 1);
    Layout->addLayout(InfoRow);

    ProgressLabel = new QLabel(Centre);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressCountLabel = new QLabel(Centre);
    ProgressCountLabel->setObjectName(QStringLiteral("ProgressCountLabel"));
    ProgressBar1 = new QProgressBar(Centre);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    // Hidden until SendButtonClick starts packing.
    ProgressBar1->hide();
    Layout->addWidget(ProgressLabel);
    Layout->addWidget(ProgressCountLabel);
    Layout->addWidget(ProgressBar1);
    auto* ButtonRow = new QHBoxLayout();
    ButtonRow->addStretch(1);
    ButtonRow->addWidget(SendButton);
    ButtonRow->addWidget(CloseButton);
    Layout->addLayout(ButtonRow);
    resize(620, 480);

    connect(SimilarButton, &QPushButton::clicked, this, &TLogFilesForm::MarkSimilarFiles);
    connect(InfoButton, &QPushButton::clicked, this, &TLogFilesForm::InfoButtonClick);
    connect(SendButton, &QPushButton::clicked, this, &TLogFilesForm::SendButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TLogFilesForm::CloseButtonClick);
    FFTP = std::make_unique<TtvFTP>();
    LogFilesForm = this;
}

TLogFilesForm::~TLogFilesForm()
{
    // The upload works with this window's FTP component: it must end before the component goes.
    if (FSendThread != nullptr) {
        // Abort comes first so that the wait is not for a whole upload. The wait is needed because
        // destroying a QThread that is still running ends the program.
        FFTP->Abort();
        FSendThread->wait();
        delete FSendThread;
    }
}

// Fills FHidden with the raw items and the list with their display texts, row for row. Sorting or
// filtering one without the other would make the Info and Send buttons work on the wrong files.
void TLogFilesForm::GatherFiles(const QString& Folder, const QString& CurrentLogName, const QDateTime& Reference)
{
    FFolder = Folder;
    FHidden = GatherLogFiles(Folder, CurrentLogName, Reference);
    ListBox1->clear();
    for (const QString& Item : FHidden) {
        SendLogFilesFormLog(QStringLiteral("Log file: ") + Item);
        const QString Display = LogFileDisplayText(Item);
        ListBox1->addItem(Display);
        SendLogFilesFormLog(QStringLiteral("Log file: ") + Display);
    }
    SendLogFilesFormLog(QStringLiteral("ListBox1.Count= ") + QString::number(ListBox1->count()));
    // With two or more files the second row is made current and selected. With fewer, nothing is
    // selected here, and a following MarkSimilarFiles returns without doing anything.
    if (ListBox1->count() > 1) {
        ListBox1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        SimilarButton->setEnabled(true);
    }
}

// Compares display texts, not file names, and adds the matches to the existing selection without
// clearing it. A row can be current without being selected, for example after a Ctrl+click, so
// both are tested.
void TLogFilesForm::MarkSimilarFiles()
{
    const int Current = CurrentIndex();
    if (ListBox1->count() == 0 || Current < 0 || ListBox1->selectedItems().isEmpty())
        return;
    for (const int Index : SimilarLogFiles(DisplayItems(), Current)) {
        SendLogFilesFormLog(QStringLiteral("marked ") + ListBox1->item(Index)->text());
        ListBox1->item(Index)->setSelected(true);
    }
}

void TLogFilesForm::InfoButtonClick()
{
    // The row is -1 while none is current; the click then does nothing.
    const int Current = CurrentIndex();
    if (Current >= 0 && Current < FHidden.size())
        ShowLogFileSummary(FFolder + QLatin1Char('/') + LogFileOfItem(FHidden.at(Current)));
}

// Packs the selected files, asks whether to upload, and starts the upload thread. It returns as
// soon as the thread runs; UploadEnded does the rest. When the upload is declined, the archive
// stays on disk for sending by hand.
void TLogFilesForm::SendButtonClick()
{
    SendLogFilesFormLog(QStringLiteral("SendButtonClick ok"));
    // An archive of nothing would not even be written: there would be nothing to send.
    if (SelectedIndexes().isEmpty()) {
        PopupOk(QStringLiteral("Please select the log file(s) to send."));
        return;
    }
    // SendButton is not enabled again afterwards, so one window packs one archive and FSendThread
    // cannot be overwritten by a second upload. The disabled list keeps its selection, which is
    // read below.
    for (QWidget* Control : {static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(SimilarButton),
                             static_cast<QWidget*>(SendButton), static_cast<QWidget*>(InfoButton)})
        Control->setEnabled(false);
    FArchiveName = MakeLogArchiveName(LogSenderName, NowDateTime());
    ProgressLabel->setText(QStringLiteral("Compressing to ") + FArchiveName);
    if (QFile::exists(FArchiveName) && !QFile::remove(FArchiveName))
        PopupError(QStringLiteral("Unable to delete:\r\n") + FArchiveName);
    QStringList Files;
    for (const int Index : SelectedIndexes())
        Files.append(LogFileOfItem(FHidden.at(Index)));
    ProgressCountLabel->setText(QStringLiteral("Adding files to archive..."));
    ProgressBar1->show();
    SendLogFilesFormLog(QStringLiteral("zipping"));
    // From here a click on this button means Cancel to CloseButtonClick.
    SetTranslatedCaption(CloseButton, CancelText);
    ProgressCountLabel->setText(QStringLiteral("Saving archive..."));
    QString Error;
    const bool Packed = WriteZipArchive(FArchiveName, FFolder, Files, LogArchiveComment(),
                                        [this](double Fraction) {
                                            // The fraction is turned into whole percent: 0.456
                                            // becomes 46.
                                            ProgressBar1->setValue(int(std::lround(Fraction * 100.0)));
                                            // Repaints the bar during packing, but leaves clicks
                                            // and keys waiting, so that no button handler runs in
                                            // the middle of it.
                                            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                        },
                                        Error);
    if (!Packed) {
        SendLogFilesFormLog(QStringLiteral("Compression failed: ") + Error);
        PopupError(QStringLiteral("Compression failed"));
        close();
        return;
    }
    SendLogFilesFormLog(QStringLiteral("Compressed to ") + FArchiveName);
    PopupOk(QStringLiteral("Compressed to ") + FArchiveName);
    // The bar is used a second time, now for the upload.
    ProgressBar1->setValue(0);
    ShowLogPrivacyNote();
    if (!PopupAskYesNo(QStringLiteral("Send compressed log file via FTP"),
                       QStringLiteral("Tarvex can connect to the Tarvex Software server and send your compressed log file "
                                      "- proceed?\r\n\r\n(requires only an internet connection, no additional software)"))) {
        PopupOk(QStringLiteral("You have chosen not to have Tarvex FTP the file.\r\n\r\nYou can send the file\r\n") +
                FArchiveName +
                QStringLiteral("\r\nwith the Tarvex log sending tool, offered on the download page of the Tarvex Software "
                               "website, from a PC with an internet connection."));
        SetTranslatedCaption(CloseButton, CloseText);
        return;
    }
    ProgressLabel->setText(QStringLiteral("Sending log file to Tarvex FTP server..."));
    // Cleared before the thread starts: a zero byte count tells ShowProgress to change the text
    // alone, and a zero total keeps FTPOnWork from dividing.
    FSendProgressData2 = 0;
    FSendProgressData3 = 0;
    FWorkTotal = 0;
    const QString Archive = FArchiveName;
    // The worker does not touch the window. It posts each text to the application object, and the
    // window pointer is tested there, in the main thread, because the window may be gone by then.
    // The raw FTP pointer stays valid since the destructor waits for the thread before FFTP is
    // released.
    const QPointer<TLogFilesForm> Self = this;
    TtvFTP* FTP = FFTP.get();
    FSendThread = QThread::create([Self, FTP, Archive] {
        UploadLogArchive(*FTP, Archive, [Self](const QString& Text) {
            QMetaObject::invokeMethod(qApp, [Self, Text] {
                if (Self)
                    Self->ShowProgress(Text, Self->FSendProgressData2, Self->FSendProgressData3);
            }, Qt::QueuedConnection);
        });
    });
    // Connected before the start, so that even a very short upload cannot finish unnoticed. The
    // signal comes from the worker thread and is therefore queued to the window's thread.
    connect(FSendThread, &QThread::finished, this, &TLogFilesForm::UploadEnded);
    FSendThread->start();
}

// Runs in the window's thread after success, failure and abort alike. The signal is sent shortly
// before the thread has really ended, hence the wait before the delete. The null pointer makes
// Sending false and releases WaitForUpload.
void TLogFilesForm::UploadEnded()
{
    if (FSendThread != nullptr) {
        FSendThread->wait();
        delete FSendThread;
        FSendThread = nullptr;
    }
    SetTranslatedCaption(CloseButton, CloseText);
}

void TLogFilesForm::CloseButtonClick()
{
    // The untranslated caption is compared, since the text on the button may be in another
    // language. Cancel asks the transfer to stop but leaves the window open; UploadEnded then
    // restores Close, and the next click closes.
    if (NativeCaptionOf(CloseButton) == CancelText) {
        FFTP->Abort();
        return;
    }
    close();
}

// With zero bytes the count and the bar keep what they show, so a status text before the first
// data does not reset them.
void TLogFilesForm::ShowProgress(const QString& Text, qint64 Bytes, int Percent)
{
    ProgressLabel->setText(Text);
    if (Bytes != 0) {
        ProgressCountLabel->setText(ByteCountText(Bytes));
        ProgressBar1->setValue(Percent);
    }
}

// Stores the total that FTPOnWork needs for its percentage, so it has to come before the first
// call of that method.
void TLogFilesForm::FTPOnWorkBegin(qint64 Total) { FWorkTotal = Total; }

// 512000 of 2048000 bytes give 25 percent. Without a known total the percentage keeps its last
// value while the byte count still moves. The current label text is passed back in, so the status
// line stays as it is.
void TLogFilesForm::FTPOnWork(qint64 Bytes)
{
    FSendProgressData2 = Bytes;
    if (FWorkTotal > 0)
        FSendProgressData3 = quint16(std::lround(double(Bytes) / double(FWorkTotal) * 100.0));
    if (FSendThread != nullptr)
        ShowProgress(ProgressLabel->text(), FSendProgressData2, FSendProgressData3);
}

QStringList TLogFilesForm::DisplayItems() const
{
    QStringList Items;
    for (int i = 0; i < ListBox1->count(); ++i)
        Items.append(ListBox1->item(i)->text());
    return Items;
}

// Walks the rows from top to bottom, so the indexes are ascending whatever the order in which the
// operator clicked; the archive's file list follows that order.
QList<int> TLogFilesForm::SelectedIndexes() const
{
    QList<int> Indexes;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            Indexes.append(i);
    return Indexes;
}

int TLogFilesForm::CurrentIndex() const { return ListBox1->currentRow(); }

// Replaces the whole selection with this row.
void TLogFilesForm::SetCurrentIndex(int Index) { ListBox1->setCurrentRow(Index, QItemSelectionModel::ClearAndSelect); }

QString TLogFilesForm::CloseCaption() const { return CloseButton->text(); }

QString TLogFilesForm::ProgressText() const { return ProgressLabel->text(); }

QString TLogFilesForm::ProgressCountText() const { return ProgressCountLabel->text(); }

int TLogFilesForm::ProgressPercent() const { return FSendProgressData3; }

bool TLogFilesForm::Sending() const { return FSendThread != nullptr; }

// Events must be processed here: FSendThread is cleared by the queued UploadEnded, so a plain wait
// on the thread would leave the pointer set and this loop would not end.
void TLogFilesForm::WaitForUpload()
{
    while (FSendThread != nullptr)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void ShowLogFileSummary(const QString& Path)
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(QStringLiteral("Summary of log file"));
    Dialog->SetIcon(1001);
    Dialog->SetClientWidth(450);
    Dialog->SetText(QStringLiteral("Summary of log file: ") + Path);
    Dialog->SetTopOfUserArea();
    auto* List = new TtvListBox(Dialog);
    List->setObjectName(QStringLiteral("SummaryList"));
    List->setUniformItemSizes(true);
    // The list view does not take ownership of a delegate; the parent given here frees it.
    List->setItemDelegate(new TSummaryDelegate(List));
    List->setGeometry(10, Dialog->TopOfUserArea, Dialog->ClientWidth() - 20, 250);
    auto* Scanning = new QLabel(QStringLiteral("Scanning log file..."), Dialog);
    Scanning->setGeometry(10, List->geometry().bottom() + 10, Dialog->ClientWidth() - 20, Scanning->sizeHint().height());
    Dialog->ShowProgressBar();
    Dialog->ProgressBar->setGeometry(10, Scanning->geometry().bottom() + 10, Dialog->ClientWidth() - 20,
                                     Dialog->ProgressBar->height());
    // The size is rounded down to a multiple of 128 and limited to the range of int: a file of
    // 1000 bytes gives a maximum of 896. The progress callback clips its value to the same
    // maximum.
    Dialog->ProgressBar->setMaximum(int(std::min<qint64>(QFileInfo(Path).size() / 128 * 128, INT_MAX)));
    Dialog->OKButton->hide();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    // Shown before the scan so that its progress and the Cancel button are visible; OK appears
    // once the scan is over.
    Dialog->ShowAndLockRest();
    const QPointer<TCustomDialogForm> Guard = Dialog;
    // Returning false asks the scan to stop. Processing events lets the operator press Cancel, but
    // may also destroy the dialog, so Guard is tested before the dialog is used and again after
    // the events.
    const TLogSummary Summary = SummariseLogFile(Path, [&](qint64 Read) {
        if (!Guard)
            return false;
        Dialog->ProgressBar->setValue(int(std::min<qint64>(Read, Dialog->ProgressBar->maximum())));
        QApplication::processEvents();
        return Guard && Dialog->ModalResult() == mrNone;
    });
    // The list, the label and the bar are the dialog's children and are gone with it, so nothing
    // below may run without it.
    if (!Guard)
        return;
    Dialog->ProgressBar->setValue(Dialog->ProgressBar->maximum());
    Scanning->setText(QStringLiteral("Scanned log file."));
    List->addItems(Summary.Items);
    List->scrollToBottom();
    Dialog->OKButton->show();
    Dialog->ShowLockAndWait(true);
    if (Guard)
        Dialog->CloseLock();
}

// The order matters: the user message is written while the old log is open, so it becomes part of
// that log. Then the log is closed and a new one begun, which leaves the old one as a finished
// file to choose. GetLogFileName is read after that and names the new log.
void CompressLogFile()
{
    const QString Name = QStringLiteral("CompressLogFile");
    LogEnter(Name);
    if (!CheckLogServerAvailable(LogArchiveComment())) {
        LogExit(Name);
        return;
    }
    // Taken before the form exists, because LogSenderName later goes into the archive's name.
    TakeLogSenderName();
    LogText(Name, QStringLiteral("log a user message"));
    LogUserMessage();
    LogText(Name, QStringLiteral("logged a user message"));
    LoggingClose(QStringLiteral("Closed to compress log file"));
    LoggingInitialise(QString());
    LogText(Name, QStringLiteral("gathering files"));
    LogText(Name, QStringLiteral("Current Log Filename: ") + GetLogFileName());
    LogText(Name, QStringLiteral("creating form"));
    // A guarded pointer, so the delete below does nothing if the form has already been destroyed.
    QPointer<TLogFilesForm> Form = new TLogFilesForm();
    LogText(Name, QStringLiteral("created form"));
    Form->GatherFiles(LogFolder, QFileInfo(GetLogFileName()).fileName(), NowDateTime());
    // Must follow GatherFiles, which chooses the row that the others are compared with.
    Form->MarkSimilarFiles();
    Form->ShowModal();
    delete Form;
    LogExit(Name);
}

// Hands the expected size to the open window; with no window the call has no effect.
void LogFilesFTPOnWorkBegin(qint64 ExpectedBytes)
{
    if (LogFilesForm)
        LogFilesForm->FTPOnWorkBegin(ExpectedBytes);
}

void LogFilesFTPOnWork(qint64 BytesSoFar)
{
    if (LogFilesForm)
        LogFilesForm->FTPOnWork(BytesSoFar);
}
