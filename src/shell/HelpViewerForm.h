#pragma once
// The help viewer: a help file (HTML) beside the sorted list of its topics (its named anchors),
// with back and forward, a text search and a keep-on-top switch. The topic list is built once per
// window from the file's text, stored in the index folder and read back from there while the
// help file is not newer.

#include "kit/tvFormScreen.h"

#include <QPointer>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QTextBrowser;
class TtvComboBoxHistory;

inline const QString HelpFileErrorText = QStringLiteral("HelpViaHTML component - error setting HelpFileName:");
inline const QString HelpLocationErrorText = QStringLiteral("HelpViaHTML component - overall error in SetLocation: ");
// The window's place and size when it shows: left and top 5, 750 wide, this share of the screen.
inline constexpr int HelpViewerLeftTop = 5;
inline constexpr int HelpViewerWidth = 750;
inline constexpr double HelpViewerHeightShare = 0.65;

class THelpViaHTMLForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit THelpViaHTMLForm(QWidget* Parent = nullptr);

    // Opens Path in the browser; a missing file is reported and forgotten (FHelpFileName empty).
    void SetHelpFileName(const QString& Path);
    // Jumps to the anchor Name; nothing without an open file.
    void SetLocation(const QString& Name);
    // The document is in: builds or loads the topic list, once per window.
    void DocumentComplete();

    QString FHelpFileName;
    QString FIndexDirectory;
    QStringList FLocationIndex;
    QStringList FTextIndex;

    // The browser's present location: the fragment as "#name", or empty.
    QString Location() const;
    QStringList DisplayedTopics() const;
    QString StatusText(int Panel) const;
    // The commands, as the controls call them.
    void DisplayListClick(int Row);
    void BackClick();
    void ForwardClick();
    void SearchClick(const QString& Text);
    void OnTopClick(bool Down);
    QString SelectedText() const;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& Action) override;

private:
    QTextBrowser* WebBrowserData = nullptr;
    QListWidget* DisplayListBox = nullptr;
    QListWidget* IndexListBox = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* ForwardButton = nullptr;
    TtvComboBoxHistory* SearchComboBoxHistory = nullptr;
    QPushButton* SearchButton = nullptr;
    QPushButton* OnTopButton = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
};

// The viewer of the F1 key, kept while it is open.
extern QPointer<THelpViaHTMLForm> HelpViaHTMLForm;

// Closes every open help viewer (at shut-down).
void CloseHelpViewers();
