/*
 * Shows the HTML manual in a window with a topic list, back and forward buttons and a text search.
 * SetHelpFileName comes first, since the other actions do nothing while no help file is set. Each
 * change of the browser's source queues DocumentComplete, which loads or builds the topic index
 * and fills the list. A row of the list is also the position in FLocationIndex, so choosing a
 * topic passes the anchor name there to SetLocation. THelpBrowser sits below all this and reads
 * local pages and pictures itself.
 */
#include "shell/HelpViewerForm.h"
#include "kit/tvTextFile.h"
#include "kit/tvElidedLabel.h"

#include "kit/tvComboBoxHistory.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSplitter.h"
#include "kit/tvWindowUtilities.h"
#include "shell/HelpIndex.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

// A QPointer, so it turns null by itself once the viewer is destroyed.
QPointer<THelpViaHTMLForm> HelpViaHTMLForm;

namespace {
constexpr int HelpViewerStatusPanelWidths[3] = {250, 130, 50};

// Decodes by the character set the page itself declares, and as UTF-8 when that gives no usable
// decoder. A file that could not be read gives an empty string, which shows as an empty page.
QString ReadHtml(const QString& Path)
{
    const TBoundedFile File = ReadFileOfKind(Path, TFileKind::HelpPage);
    if (!File.Read)
        return QString();
    const QByteArray& Bytes = File.Bytes;
    QStringDecoder Decoder = QStringDecoder::decoderForHtml(Bytes);
    return Decoder.isValid() ? QString(Decoder(Bytes)) : QString::fromUtf8(Bytes);
}

// The pages of the manual and the pictures they show are read through the file door like every
// other file: a picture named by a page that is a FIFO or a device is refused, never waited on.
class THelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int Type, const QUrl& Name) override
    {
        // A page's pictures are named from the page being loaded, which is not yet the source.
        const QUrl Url = (Type == QTextDocument::HtmlResource || FPage.isEmpty() ? source() : FPage).resolved(Name);
        // Addresses that are not local files are left to QTextBrowser.
        if (!Url.isLocalFile())
            return QTextBrowser::loadResource(Type, Name);
        const QString Path = Url.toLocalFile();
        if (Type == QTextDocument::HtmlResource) {
            // Noted before the page is returned, because its pictures are asked for while it is
            // being set.
            FPage = Url;
            return ReadHtml(Path);
        }
        const TBoundedFile File = ReadFileOfKind(Path, Type == QTextDocument::ImageResource ? TFileKind::Picture : TFileKind::HelpPage);
        if (!File.Read) {
            // Only a file that exists but was refused is logged; a missing one passes without a
            // record.
            if (File.Present)
                LogText(QStringLiteral("Help"), Path + QStringLiteral(" not shown: ") + File.Refused);
            // An empty answer, not none: the document would open the file itself.
            return Type == QTextDocument::ImageResource ? QVariant(QImage()) : QVariant(QString());
        }
        return File.Bytes;
    }

private:
    // The page last asked for; names of pictures and style sheets are resolved against it. Empty
    // until the first page is loaded.
    QUrl FPage;
};
} // namespace

// Builds the window from top to bottom: buttons and search box, then the splitter with topics and
// page, then the status line. The signals are connected last, when every control they use exists.
THelpViaHTMLForm::THelpViaHTMLForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("HelpViaHTMLForm"));
    setWindowTitle(QString());
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(2, 2, 2, 2);

    auto* Top = new QGridLayout;
    Top->setVerticalSpacing(0);
    const auto Button = [Central](const char* Name, const QString& Caption) {
        auto* Made = new QPushButton(Caption, Central);
        Made->setObjectName(QString::fromLatin1(Name));
        return Made;
    };
    BackButton = Button("BackButton", QStringLiteral("Back"));
    ForwardButton = Button("ForwardButton", QStringLiteral("Forward"));
    SearchButton = Button("SearchButton", QStringLiteral("Search"));
    OnTopButton = Button("OnTopButton", QStringLiteral("On Top"));
    OnTopButton->setCheckable(true);
    SearchComboBoxHistory = new TtvComboBoxHistory(Central);
    SearchComboBoxHistory->setObjectName(QStringLiteral("SearchComboBoxHistory"));
    SearchComboBoxHistory->setEditable(true);
    SearchComboBoxHistory->setMinimumWidth(120);
    // The captions stand above the controls they describe.
    Top->addWidget(new QLabel(QStringLiteral("To move back/forward previous locations"), Central), 0, 0, 1, 2);
    Top->addWidget(BackButton, 1, 0);
    Top->addWidget(ForwardButton, 1, 1);
    Top->addWidget(new QLabel(QStringLiteral("To search for text:"), Central), 0, 2);
    Top->addWidget(SearchComboBoxHistory, 1, 2);
    Top->addWidget(SearchButton, 1, 3);
    Top->addWidget(OnTopButton, 1, 4);
    Top->setColumnStretch(2, 1);
    Layout->addLayout(Top);

    // The topic list keeps the width the user gave it.
    auto* Splitter = new TtvSplitter(Qt::Horizontal, Central);
    Splitter->setObjectName(QStringLiteral("DisplayListSplitter"));
    Splitter->setChildrenCollapsible(false);
    DisplayListBox = new QListWidget(Splitter);
    DisplayListBox->setObjectName(QStringLiteral("DisplayListBox"));
    WebBrowserData = new THelpBrowser(Splitter);
    WebBrowserData->setObjectName(QStringLiteral("WebBrowserData"));
    WebBrowserData->setOpenLinks(true);
    // Index 1 is the browser, the second child made in the splitter: it takes the extra width when
    // the window grows.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({180, 560});
    Splitter->SetControlComp(DisplayListBox);
    Layout->addWidget(Splitter, 1);
    // Never shown: its item count tells DocumentComplete whether the index has already been filled
    // in.
    IndexListBox = new QListWidget(Central);
    IndexListBox->setObjectName(QStringLiteral("IndexListBox"));
    IndexListBox->hide();
    setCentralWidget(Central);

    auto* Status = new QStatusBar(this);
    for (int Panel = 0; Panel < 3; ++Panel) {
        StatusPanels[Panel] = new QLabel(Status);
        // At least the panel's width, wider where its text needs it: "Index saved to disk." is
        // more than the last panel's 50 pixels.
        StatusPanels[Panel]->setMinimumWidth(HelpViewerStatusPanelWidths[Panel]);
        Status->addWidget(StatusPanels[Panel]);
    }
    // The rest of the line; cut short with "..." when the window is too narrow for it.
    auto* Produced = new TtvElidedLabel(QStringLiteral("Produced by HelpViaHTML ver 6  component"), Status);
    // With the width ignored, this text cannot force the window to stay wide.
    Produced->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Status->addPermanentWidget(Produced, 1);
    setStatusBar(Status);

    connect(DisplayListBox, &QListWidget::currentRowChanged, this, [this](int Row) { DisplayListClick(Row); });
    // A click on the row that is already current does not change the row, so this second
    // connection is what brings the page back to that topic after the user has scrolled away.
    connect(DisplayListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) { DisplayListClick(DisplayListBox->row(Item)); });
    connect(BackButton, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(ForwardButton, &QPushButton::clicked, this, [this] { ForwardClick(); });
    connect(SearchButton, &QPushButton::clicked, this, [this] { SearchClick(SearchComboBoxHistory->currentText()); });
    connect(OnTopButton, &QPushButton::toggled, this, [this](bool Down) { OnTopClick(Down); });
    // Every document that comes in is a chance to fill the list, which happens once.
    connect(WebBrowserData, &QTextBrowser::sourceChanged, this, [this] {
        // Put off to the event loop, so that setSource has returned and SetHelpFileName has set
        // its "Opened." before the index messages replace it. With the form as context, the call
        // is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] { DocumentComplete(); });
    });
}

// An empty path, a missing file or a folder is reported and leaves no help file set, which turns
// SetLocation, the buttons and the indexing into no-ops.
void THelpViaHTMLForm::SetHelpFileName(const QString& Path)
{
    FHelpFileName = Path;
    StatusPanels[0]->setText(QStringLiteral("Opening ") + Path);
    if (!Path.isEmpty() && QFileInfo(Path).isFile()) {
        WebBrowserData->setSource(QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath()));
        StatusPanels[0]->setText(QStringLiteral("Opened."));
        return;
    }
    PopupError(HelpFileErrorText + QStringLiteral("\r\n") + Path);
    FHelpFileName.clear();
}

void THelpViaHTMLForm::SetLocation(const QString& Name)
{
    if (FHelpFileName.isEmpty())
        return;
    // The same absolute path as in SetHelpFileName, so a topic differs from the opened page only
    // by its fragment. If a link has led to another page, this returns to the help file itself.
    QUrl Url = QUrl::fromLocalFile(QFileInfo(FHelpFileName).absoluteFilePath());
    Url.setFragment(Name);
    WebBrowserData->setSource(Url);
    if (WebBrowserData->source().fragment() != Name)
        PopupError(HelpLocationErrorText + Name);
}

// "#Laps" when the page was opened at the anchor Laps, empty when it was opened without one.
QString THelpViaHTMLForm::Location() const
{
    const QString Fragment = WebBrowserData->source().fragment();
    return Fragment.isEmpty() ? QString() : QStringLiteral("#") + Fragment;
}

// Fills the topic list from the help file, whichever page has just come in. A file without topics
// leaves IndexListBox empty, so the next document makes it try again.
void THelpViaHTMLForm::DocumentComplete()
{
    if (FHelpFileName.isEmpty() || IndexListBox->count() > 0)
        return;
    const QString Name = QStringLiteral("HelpViaHTML.DocumentComplete");
    LogEnter(Name);
    // Clearing may report row -1 as the current one, which DisplayListClick ignores.
    DisplayListBox->clear();
    FLocationIndex.clear();
    FTextIndex.clear();
    // Without an index folder the list is built every time and kept nowhere.
    const bool Stored = !FIndexDirectory.isEmpty();
    THelpIndex Index;
    // The folder is tested first: the dates of stored files mean something only when there is a
    // place to store them.
    if (!Stored || HelpIndexOutOfDate(FIndexDirectory, FHelpFileName)) {
        StatusPanels[0]->setText(QStringLiteral("Building index..."));
        QStringList Duplicates;
        Index = BuildHelpIndex(ReadHtml(FHelpFileName), &Duplicates);
        for (const QString& Location : std::as_const(Duplicates))
            PopupWarning(DuplicateIndexWarning + Location + QLatin1Char(')'));
        StatusPanels[0]->setText(QStringLiteral("Index built."));
        if (Stored) {
            if (!SaveHelpIndex(Index, FIndexDirectory, FHelpFileName))
                LogText(Name, QStringLiteral("index not saved in ") + FIndexDirectory);
            StatusPanels[2]->setText(QStringLiteral("Index saved to disk."));
        }
    } else {
        StatusPanels[0]->setText(QStringLiteral("Loading saved index..."));
        Index = LoadHelpIndex(FIndexDirectory, FHelpFileName);
    }
    // Both lists keep the order of the index. Sorting or filtering the displayed list alone would
    // make its rows point to the wrong anchors.
    FLocationIndex = Index.Locations;
    FTextIndex = Index.Texts;
    IndexListBox->addItems(FTextIndex);
    // Filling the list is not a choice of topic: a row change signalled here would run
    // DisplayListClick and move the page away from where it was opened.
    const QSignalBlocker Quiet(DisplayListBox);
    DisplayListBox->addItems(FTextIndex);
    LogExit(Name);
}

QStringList THelpViaHTMLForm::DisplayedTopics() const
{
    QStringList Topics;
    for (int Row = 0; Row < DisplayListBox->count(); ++Row)
        Topics << DisplayListBox->item(Row)->text();
    return Topics;
}

// Panels are numbered 0 to 2; another number gives an empty string.
QString THelpViaHTMLForm::StatusText(int Panel) const { return Panel >= 0 && Panel < 3 ? StatusPanels[Panel]->text() : QString(); }

void THelpViaHTMLForm::DisplayListClick(int Row)
{
    // The row is -1 when nothing is current.
    if (Row >= 0 && Row < FLocationIndex.size())
        SetLocation(FLocationIndex.at(Row));
}

void THelpViaHTMLForm::BackClick()
{
    if (!FHelpFileName.isEmpty())
        WebBrowserData->backward();
}

void THelpViaHTMLForm::ForwardClick()
{
    if (!FHelpFileName.isEmpty())
        WebBrowserData->forward();
}

void THelpViaHTMLForm::SearchClick(const QString& Text)
{
    if (FHelpFileName.isEmpty() || Text.isEmpty())
        return;
    SearchComboBoxHistory->AddToHistory(Text, true);
    // From the end of the present selection onwards; a find selects and shows what it found.
    QTextCursor Cursor = WebBrowserData->textCursor();
    // With a match selected from 10 to 13 the next search starts at 13, so pressing Search again
    // finds the next match rather than the same one. The search runs forward and does not start
    // again from the top.
    Cursor.setPosition(Cursor.selectionEnd());
    WebBrowserData->setTextCursor(Cursor);
    WebBrowserData->find(Text);
}

QString THelpViaHTMLForm::SelectedText() const { return WebBrowserData->textCursor().selectedText(); }

void THelpViaHTMLForm::OnTopClick(bool Down)
{
    // Told as the viewer stands: its place and the page it shows stay.
    SetKeptAbove(this, Down);
}

// Sets place and size at each show; the height is a share of the primary screen's, taken as 768
// when there is no screen.
void THelpViaHTMLForm::FormShow()
{
    const QScreen* Screen = QApplication::primaryScreen();
    const int ScreenHeight = Screen ? Screen->geometry().height() : 768;
    setGeometry(HelpViewerLeftTop, HelpViewerLeftTop, HelpViewerWidth, int(ScreenHeight * HelpViewerHeightShare));
}

// Asks for the form to be freed rather than hidden, so a later use needs a new viewer.
void THelpViaHTMLForm::FormClose(TCloseAction& Action) { Action = caFree; }

void CloseHelpViewers()
{
    // Gathered before the first is closed, since closing can destroy windows while the list is
    // being walked. Each pointer is tested again because it turns null when its viewer has gone in
    // the meantime.
    QList<QPointer<THelpViaHTMLForm>> Viewers;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Viewer = qobject_cast<THelpViaHTMLForm*>(Window))
            Viewers << Viewer;
    for (const QPointer<THelpViaHTMLForm>& Viewer : Viewers)
        if (Viewer)
            Viewer->close();
}
