/*
 * Tests the help viewer from the parsing of anchors up to the F1 key. Two parallel lists run
 * through it, topic titles and anchor names: BuildHelpIndex makes them from the HTML, the viewer
 * stores them as .tidx and .lidx files in TempFiles, and a click on a title jumps to the anchor at
 * the same position. The fixture copies a small manual into the help folder of a main window, and
 * OpenAt makes a new viewer on it for each call. A TScriptedDialogs has to exist before the viewer
 * opens, because building the index of this manual raises a warning about its duplicate anchor.
 */
#include "MainWindowTest.h"

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvSplitter.h"
#include "kit/tvWindowUtilities.h"
#include "model/InstallationFolders.h"
#include "shell/ApplicationHook.h"
#include "shell/HelpIndex.h"
#include "shell/HelpViewerForm.h"
#include "shell/MainMenuCommands.h"
#include "support/SplitterDrag.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStatusBar>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>
#include <QTextBrowser>
#include <sys/stat.h>

namespace {

const QString FixtureManual = QStringLiteral(TARVEX_TEST_FIXTURES "/help/Manual.html");
const QStringList ManualTopics{"Backing up the data area", "Contents", "Countdown before a race", "Setting up a meeting",
                               "Transponders"};
// Entry for entry the partner of ManualTopics: position 2 pairs Countdown with "Countdown before a
// race". The name 9203 stands at positions 0 and 3, under two titles, and is the duplicate the
// tests expect to be reported.
const QStringList ManualLocations{"9203", "Contents", "Countdown", "9203", "Transponders"};

TEST(HelpIndexTest, TheAnchorsOfBothFormsGiveTheirNamesAndTitles)
{
    struct TCase {
        const char* Inner;
        bool Found;
        const char* Name;
        const char* Text;
    };
    // The title is the text up to the next tag, after a tag standing right at its start is
    // skipped: the bold title gives "Bold title" without "and more", and the text broken by a br
    // tag gives "Words". An anchor without text, a link without a name, and an anchor that is not
    // the very first character are not found.
    const TCase Cases[] = {
        {R"(<a name="9203"></a>Setting up a meeting)", true, "9203", "Setting up a meeting"},
        {R"(<A NAME="Countdown">Countdown before a race</A>)", true, "Countdown", "Countdown before a race"},
        {R"(<a name=Plain><b>Bold title</b></a> and more)", true, "Plain", "Bold title"},
        {R"(<A NAME=x></A>A<b>Bold</b> words)", true, "x", "ABold"},  // the tag at the 2nd character goes
        {R"(<a name="Empty"></a>)", false, "", ""},
        {R"(<a name="Bare">)", false, "", ""},
        {R"(<a href="#x">link</a>)", false, "", ""},
        {R"( <a name="x">Lead</a>)", false, "", ""},
        {R"(<a name="Long">Words<br>more words)", true, "Long", "Words"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Inner);
        QString Name, Text;
        EXPECT_EQ(HelpAnchorOf(QString::fromUtf8(Case.Inner), Name, Text), Case.Found);
        // Name and Text are compared only for a found anchor; what they hold otherwise is left
        // open.
        if (Case.Found) {
            EXPECT_EQ(Name, QString::fromUtf8(Case.Name));
            EXPECT_EQ(Text, QString::fromUtf8(Case.Text));
        }
    }
}

TEST(HelpIndexTest, EveryElementsInnerHtmlInDocumentOrder)
{
    // One entry for each opening tag, parents before children: the div, its first paragraph, the
    // br with an empty string, and the second paragraph. That paragraph has no end tag and is
    // ended by the closing div. The paragraph inside the comment gives no entry.
    EXPECT_EQ(HtmlElementsInnerHtml(QStringLiteral("<div><p>a<br>b</p><p>c</div><!-- <p>x</p> -->")),
              QStringList({"<p>a<br>b</p><p>c", "a<br>b", "", "c"}));
    // The doctype is no element, a lone less-than sign is text, and the script's content is taken
    // as it stands, so its a<b opens no bold element.
    EXPECT_EQ(HtmlElementsInnerHtml(QStringLiteral("<!DOCTYPE html><b>x < y</b><script>if (a<b) {}</script>")),
              QStringList({"x < y", "if (a<b) {}"}));
}

TEST(HelpIndexTest, TheManualsIndexIsSortedByTitleAndADuplicateIsKept)
{
    QFile File(FixtureManual);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    QStringList Duplicates;
    const THelpIndex Index = BuildHelpIndex(QString::fromLatin1(File.readAll()), &Duplicates);
    EXPECT_EQ(Index.Texts, ManualTopics);
    EXPECT_EQ(Index.Locations, ManualLocations);
    EXPECT_EQ(Duplicates, QStringList({"9203"}));
    // The duplicates argument may be left out, and a page without anchors gives empty lists.
    EXPECT_TRUE(BuildHelpIndex(QStringLiteral("<html><body><p>No anchors</p></body></html>")).Texts.isEmpty());
}

// The main window with the manual in its help folder.
class HelpViewerTest : public TMainWindowTest {
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so it has to be asked for
        // here before the folders of a half-made fixture are used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(HelpFiles));
        Manual = QDir(HelpFiles).filePath(ManualFileName);
        ASSERT_TRUE(QFile::copy(FixtureManual, Manual));
        // QFile::copy takes the permissions along, and a fixture from a read-only source tree
        // would stay read-only. The test of the stored index opens this copy for writing to set
        // its time.
        QFile(Manual).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        // The viewers are collected first and deleted afterwards, so the list of top-level widgets
        // is not walked while it changes. The QPointer turns null if deleting one viewer takes
        // another with it, and deleting null does nothing.
        QList<QPointer<THelpViaHTMLForm>> Viewers;
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Viewer = qobject_cast<THelpViaHTMLForm*>(Window))
                Viewers << Viewer;
        for (const QPointer<THelpViaHTMLForm>& Viewer : Viewers)
            delete Viewer.data();
        // Objects waiting for deleteLater are freed now, while the main window of the base fixture
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMainWindowTest::TearDown();
    }
    QString IndexFile(const QString& Ext) const { return QDir(TempFiles).filePath(QStringLiteral("Manual") + Ext); }
    // The F1 viewer on the manual, made anew.
    THelpViaHTMLForm* OpenAt(const QString& Anchor)
    {
        // Without this ShowHelpAnchor could find the viewer of an earlier call and go on with it;
        // the tests of opening need a new one. On the first call the pointer is null and nothing
        // is deleted.
        delete HelpViaHTMLForm.data();
        ShowHelpAnchor(Manual, Anchor);
        QCoreApplication::processEvents();
        return HelpViaHTMLForm;
    }
    QString Manual;
};

TEST_F(HelpViewerTest, TheFirstOpeningBuildsAndStoresTheIndexAndWarnsOfTheDuplicate)
{
    TScriptedDialogs Dialogs;
    THelpViaHTMLForm* Viewer = OpenAt(QStringLiteral("9203"));
    ASSERT_NE(Viewer, nullptr);
    EXPECT_TRUE(Viewer->isVisible());
    EXPECT_EQ(Viewer->windowTitle(), QStringLiteral("Tarvex F1 Help"));
    EXPECT_EQ(Viewer->Location(), QStringLiteral("#9203"));
    EXPECT_EQ(Viewer->DisplayedTopics(), ManualTopics);
    EXPECT_EQ(Viewer->FLocationIndex, ManualLocations);
    EXPECT_EQ(Viewer->StatusText(2), QStringLiteral("Index saved to disk."));
    // Every text of the status line shows whole in its panel (a text too long for the rest of
    // the line is cut with "...").
    for (const QLabel* Panel : Viewer->statusBar()->findChildren<QLabel*>()) {
        if (Panel->text().isEmpty())
            continue;
        EXPECT_GE(Panel->contentsRect().width(), Panel->fontMetrics().horizontalAdvance(Panel->text()))
            << Panel->text().toStdString();
    }
    // Two anchors share 9203, which makes one duplicate and so one warning.
    ASSERT_EQ(Dialogs.Count(TDialogKind::Warning), 1);
    EXPECT_EQ(Dialogs.Texts().first(), QStringLiteral("HelpViaHTML component: duplicate index (9203)"));
    EXPECT_EQ(ReadCrLfLines(IndexFile(QStringLiteral(".lidx"))), ManualLocations);
    EXPECT_EQ(ReadCrLfLines(IndexFile(QStringLiteral(".tidx"))), ManualTopics);
    const QScreen* Screen = QApplication::primaryScreen();
    // The height is 65 percent of the screen's, cut to a whole number: 768 gives 499.2 and so 499.
    EXPECT_EQ(Viewer->geometry(), QRect(5, 5, 750, int(Screen->geometry().height() * 0.65)));

    // Navigating inside the document does not build the list again.
    Viewer->SetLocation(QStringLiteral("Countdown"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialogs.Count(TDialogKind::Warning), 1);
    EXPECT_EQ(Viewer->DisplayedTopics(), ManualTopics);
}

TEST_F(HelpViewerTest, TheStoredIndexIsReusedUntilTheHelpFileIsNewerOrAFileIsMissing)
{
    {
        TScriptedDialogs Dialogs;
        OpenAt(QStringLiteral("Contents"));
    }
    // The stored files are what the list shows: a changed entry proves they were read.
    WriteCrLfLines(IndexFile(QStringLiteral(".tidx")), {"Backing up", "Contents", "Countdown", "Setting up", "Transponders"});
    // The times are set by hand, so the test does not depend on the clock's resolution: the index
    // is stamped now and the manual 60 seconds earlier. setFileTime works only on an open file,
    // hence the opening for writing.
    QFile Stamp(IndexFile(QStringLiteral(".lidx")));
    ASSERT_TRUE(Stamp.open(QIODevice::ReadWrite));
    const QDateTime Written = QDateTime::currentDateTime();
    ASSERT_TRUE(Stamp.setFileTime(Written, QFileDevice::FileModificationTime));
    Stamp.close();
    QFile Help(Manual);
    ASSERT_TRUE(Help.open(QIODevice::ReadWrite));
    ASSERT_TRUE(Help.setFileTime(Written.addSecs(-60), QFileDevice::FileModificationTime));
    Help.close();
    {
        TScriptedDialogs Dialogs;
        THelpViaHTMLForm* Viewer = OpenAt(QStringLiteral("Contents"));
        EXPECT_EQ(Viewer->StatusText(0), QStringLiteral("Loading saved index..."));
        EXPECT_EQ(Viewer->DisplayedTopics().first(), QStringLiteral("Backing up"));
        EXPECT_EQ(Dialogs.Count(TDialogKind::Warning), 0) << "nothing built";
    }
    // The help file edited after the index was written.
    ASSERT_TRUE(Help.open(QIODevice::ReadWrite));
    // Now the manual is 60 seconds newer than the stored index, so the shortened titles written
    // above must give way to the ones built from the HTML.
    ASSERT_TRUE(Help.setFileTime(Written.addSecs(60), QFileDevice::FileModificationTime));
    Help.close();
    {
        TScriptedDialogs Dialogs;
        THelpViaHTMLForm* Viewer = OpenAt(QStringLiteral("Contents"));
        EXPECT_EQ(Viewer->DisplayedTopics(), ManualTopics);
        EXPECT_EQ(ReadCrLfLines(IndexFile(QStringLiteral(".tidx"))), ManualTopics);
    }
    // Only the texts deleted.
    ASSERT_TRUE(QFile::remove(IndexFile(QStringLiteral(".tidx"))));
    {
        TScriptedDialogs Dialogs;
        THelpViaHTMLForm* Viewer = OpenAt(QStringLiteral("Contents"));
        EXPECT_EQ(Viewer->StatusText(0), QStringLiteral("Index built."));
        EXPECT_TRUE(QFile::exists(IndexFile(QStringLiteral(".tidx"))));
    }
}

TEST_F(HelpViewerTest, ListClicksJumpAndBackAndForwardRetraceThem)
{
    TScriptedDialogs Dialogs;
    THelpViaHTMLForm* Viewer = OpenAt(QStringLiteral("Contents"));
    // DisplayListClick takes a position in the list, which equals the position in ManualTopics.
    // The visits are Contents, Countdown, Transponders; two steps back reach Contents, and one
    // forward is Countdown again.
    Viewer->DisplayListClick(ManualTopics.indexOf(QStringLiteral("Countdown before a race")));
    EXPECT_EQ(Viewer->Location(), QStringLiteral("#Countdown"));
    Viewer->DisplayListClick(ManualTopics.indexOf(QStringLiteral("Transponders")));
    EXPECT_EQ(Viewer->Location(), QStringLiteral("#Transponders"));
    Viewer->BackClick();
    EXPECT_EQ(Viewer->Location(), QStringLiteral("#Countdown"));
    Viewer->BackClick();
    EXPECT_EQ(Viewer->Location(), QStringLiteral("#Contents"));
    Viewer->ForwardClick();
    EXPECT_EQ(Viewer->Location(), QStringLiteral("#Countdown"));

    Viewer->SearchClick(QStringLiteral("decoder"));
    EXPECT_EQ(Viewer->SelectedText(), QStringLiteral("decoder"));
    Viewer->SearchClick(QStringLiteral("DECODER"));
    // The selection has the spelling of the page, not of the search word, so it is put in lower
    // case before comparing.
    EXPECT_EQ(Viewer->SelectedText().toLower(), QStringLiteral("decoder")) << "the next one, any case";

    Viewer->OnTopClick(true);
    EXPECT_TRUE(Viewer->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(Viewer->FHelpFileName.isEmpty()) << "the same file opened again";
    Viewer->OnTopClick(false);
    EXPECT_FALSE(Viewer->windowFlags() & Qt::WindowStaysOnTopHint);

    // The windows locked by a lock dialog leave help readable.
    DisableAllForms(nullptr);
    EXPECT_TRUE(Viewer->isEnabled());
    EXPECT_FALSE(MainForm->isEnabled());
    // The main window is enabled again, so that it does not stay locked for what follows.
    EnableAllForms();
}

// On Top, clicked while a topic is shown, keeps the viewer above the other windows as it stands:
// the same topic, the same place and size; clicked again, an ordinary window once more.
TEST_F(HelpViewerTest, OnTopKeepsThePageShownAndTheViewersPlace)
{
    TScriptedDialogs Dialogs;
    THelpViaHTMLForm* Viewer = OpenAt(QStringLiteral("Contents"));
    ASSERT_NE(Viewer, nullptr);
    Viewer->DisplayListClick(ManualTopics.indexOf(QStringLiteral("Transponders")));
    ASSERT_EQ(Viewer->Location(), QStringLiteral("#Transponders"));
    // Moved off the opening position, so a viewer that was merely opened anew at its default place
    // would fail the comparison of Bounds.
    Viewer->move(Viewer->pos() + QPoint(40, 30));
    const QRect Bounds = Viewer->geometry();
    auto* OnTop = Viewer->findChild<QPushButton*>(QStringLiteral("OnTopButton"));
    ASSERT_NE(OnTop, nullptr);
    // The same button is clicked twice: the first click sets the flag, the second clears it.
    // Changing the window flags hides a Qt window until it is shown again, so visibility is
    // checked after both.
    for (const bool Above : {true, false}) {
        SCOPED_TRACE(Above);
        QTest::mouseClick(OnTop, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(Viewer->windowFlags() & Qt::WindowStaysOnTopHint), Above);
        EXPECT_TRUE(Viewer->isVisible());
        EXPECT_EQ(Viewer->Location(), QStringLiteral("#Transponders")) << "the page shown stays";
        EXPECT_EQ(Viewer->geometry(), Bounds) << "the viewer stays where it was";
    }
}

TEST_F(HelpViewerTest, AMissingHelpFileGivesTheErrorBoxAndNoWindow)
{
    TScriptedDialogs Dialogs;
    // SetUp copies only the manual, so UpgradeNotes.html does not exist in the help folder. The
    // error box names the full path on a line of its own.
    ShowHelpFile(QStringLiteral("Tarvex Upgrade Notes"), QStringLiteral("UpgradeNotes.html"), false);
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(Dialogs.Texts().first(),
              HelpFileErrorText + QStringLiteral("\r\n") + QDir(HelpFiles).filePath(QStringLiteral("UpgradeNotes.html")));
    for (QWidget* Window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<THelpViaHTMLForm*>(Window) && Window->isVisible());
    // The Help menu's item goes the same way.
    MainForm->Item(QStringLiteral("HelpUpgradeNotes"))->trigger();
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 2);
    EXPECT_TRUE(Dialogs.Texts().last().endsWith(QStringLiteral("UpgradeNotes.html")));
}

TEST_F(HelpViewerTest, AHelpFileWithoutAnchorsHasAnEmptyIndex)
{
    WriteFileBytes(QDir(HelpFiles).filePath(QStringLiteral("UpgradeNotes.html")),
                   "<html><body><h1>Notes</h1><p>Nothing to jump to.</p></body></html>");
    TScriptedDialogs Dialogs;
    ShowHelpFile(QStringLiteral("Tarvex Upgrade Notes"), QStringLiteral("UpgradeNotes.html"), false);
    QCoreApplication::processEvents();
    THelpViaHTMLForm* Viewer = nullptr;
    // ShowHelpFile is used here without a pointer to its window, so the viewer is looked for among
    // the top-level windows; the visibility check passes over hidden ones.
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Found = qobject_cast<THelpViaHTMLForm*>(Window); Found && Found->isVisible())
            Viewer = Found;
    ASSERT_NE(Viewer, nullptr);
    EXPECT_EQ(Viewer->windowTitle(), QStringLiteral("Tarvex Upgrade Notes"));
    EXPECT_TRUE(Viewer->DisplayedTopics().isEmpty());
    // An empty index is no error: no warning and no question comes up.
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
    EXPECT_TRUE(ReadFileBytes(QDir(TempFiles).filePath(QStringLiteral("UpgradeNotes.tidx"))).isEmpty());
}

// A picture the page names that is no regular file is left out; the page shows at once.
TEST_F(HelpViewerTest, APageNamingAFifoAsItsPictureStillShows)
{
    const QString Fifo = QDir(HelpFiles).filePath(QStringLiteral("figure.png"));
    // Opening a FIFO for reading waits until somebody opens it for writing, and nobody does here.
    // A viewer that opened the picture without looking at the kind of file would hang in this
    // test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    // The guard removes the FIFO on every way out, an ASSERT that returns early included.
    const auto Remove = qScopeGuard([&Fifo] { QFile::remove(Fifo); });
    WriteFileBytes(QDir(HelpFiles).filePath(QStringLiteral("UpgradeNotes.html")),
                   "<html><body><h1>Notes</h1><p>Before</p><img src=\"figure.png\"><p>After the figure</p></body></html>");
    TScriptedDialogs Dialogs;
    ShowHelpFile(QStringLiteral("Tarvex Upgrade Notes"), QStringLiteral("UpgradeNotes.html"), false);
    QCoreApplication::processEvents();
    QTextBrowser* Browser = nullptr;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Found = qobject_cast<THelpViaHTMLForm*>(Window); Found && Found->isVisible())
            Browser = Found->findChild<QTextBrowser*>(QStringLiteral("WebBrowserData"));
    ASSERT_NE(Browser, nullptr);
    EXPECT_TRUE(Browser->toPlainText().contains(QStringLiteral("After the figure")));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(HelpViewerTest, F1LandsOnTheAnchorOfTheHelpContext)
{
    TScriptedDialogs Dialogs;
    auto* Edit = MainForm->findChild<QLineEdit*>(QStringLiteral("SpeakEdit"));
    ASSERT_NE(Edit, nullptr);
    Edit->setProperty(HelpContextProperty, 9203);
    MainForm->setEnabled(true);
    MainForm->show();
    // Qt gives the keyboard focus only within the active window, so the main window is enabled,
    // shown and made active before the edit can take it.
    QApplication::setActiveWindow(MainForm.data());
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_F1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(HelpViaHTMLForm);
    EXPECT_TRUE(HelpViaHTMLForm->isVisible());
    EXPECT_EQ(HelpViaHTMLForm->Location(), QStringLiteral("#9203"));
    EXPECT_EQ(HelpViaHTMLForm->FHelpFileName, Manual);
}

// The topic list keeps the width the user dragged it to: the viewer closed (which frees it) and
// opened again takes it from the layout file.
TEST_F(HelpViewerTest, TheTopicListDraggedWiderKeepsItsWidthWhenTheViewerOpensAgain)
{
    TScriptedDialogs Dialogs;
    // The destructor resets the layout file's name even when an ASSERT leaves the test early, so
    // later tests do not use this file.
    struct TLayoutFileForTheTest {
        explicit TLayoutFileForTheTest(const QString& Name) { SetIniFileName(Name); }
        ~TLayoutFileForTheTest() { SetIniFileName(QString()); }
    } const Layout(Path(QStringLiteral("Components01.dat")));
    // The wait until the window is exposed lets the layout settle, so the width read afterwards is
    // the real one. The checks are EXPECT because ASSERT needs a function that returns nothing.
    const auto Open = [this] {
        THelpViaHTMLForm* Viewer = OpenAt(QStringLiteral("Contents"));
        EXPECT_TRUE(Viewer && QTest::qWaitForWindowExposed(Viewer));
        QCoreApplication::processEvents();
        return Viewer;
    };
    // A QPointer, since closing frees the viewer: it turns null by itself, which is what the check
    // after the close relies on.
    QPointer<THelpViaHTMLForm> Viewer = Open();
    ASSERT_TRUE(Viewer);
    auto* Splitter = Viewer->findChild<TtvSplitter*>(QStringLiteral("DisplayListSplitter"));
    ASSERT_NE(Splitter, nullptr);
    // The list is looked up through Viewer at each call, so the same lambda measures the second
    // viewer too.
    const auto ListWidth = [&Viewer] { return Viewer->findChild<QWidget*>(QStringLiteral("DisplayListBox"))->width(); };
    const int Before = ListWidth();
    // The drag moves the handle by 90 pixels, and the list must grow by just that much. The new
    // width is in the layout file before the viewer closes.
    DragSplitterHandle(Splitter, 1, 90);
    const int Dragged = ListWidth();
    EXPECT_EQ(Dragged, Before + 90);
    EXPECT_EQ(ReadLayoutInteger(SplitterDataSection, QStringLiteral("HelpViaHTMLForm.DisplayListSplitter.Left"), 0),
              Dragged);

    Viewer->close();
    // The closed viewer is deleted through a deferred event, which is delivered here explicitly so
    // that it is gone before the second opening.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(Viewer) << "a closed viewer is freed";
    Viewer = Open();
    ASSERT_TRUE(Viewer);
    EXPECT_EQ(ListWidth(), Dragged);
}

TEST_F(HelpViewerTest, PictureOfTheHelpViewer)
{
    const QString Folder = qEnvironmentVariable("TARVEX_SCREENSHOTS");
    if (Folder.isEmpty())
        GTEST_SKIP() << "set TARVEX_SCREENSHOTS to a folder for the picture";
    TScriptedDialogs Dialogs;
    THelpViaHTMLForm* Viewer = OpenAt(QStringLiteral("Countdown"));
    Viewer->SearchClick(QStringLiteral("decoder"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Viewer->grab().save(Folder + QStringLiteral("/help-viewer.png")));
}

} // namespace
