#pragma once
// The "Print Preview" window of a finished preview job: one page of the report at a time, full
// size or fitted into the window, with page turning, zoom, printing and closing. It holds the
// job's page layout and paints nothing itself: the layout draws each page.

#include "kit/tvFormScreen.h"

#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class TPrintCanvas;
class TtvPanel;

class TPrintPreviewForm : public TtvFormScreen {
    Q_OBJECT

public:
    TPrintPreviewForm();
    ~TPrintPreviewForm() override;

    // The pages of Canvas under Heading; shows page 1.
    void SetPages(std::shared_ptr<TPrintCanvas> Canvas, const QString& Heading);
    // Shows Page (from 1); past the last page an empty page.
    void PreviewPrintout(int Page);
    int PreviewPageNo() const { return FPreviewPageNo; }
    bool UsingLargeScreen() const { return FUsingLargeScreen; }
    double PreviewRatio() const { return FPreviewRatio; }
    // The page picture as shown.
    QSize PictureSize() const;
    QImage Picture() const { return FPage; }

    void IncreaseFontButtonClick();
    void ReduceFontButtonClick();
    void PreviousButtonClick();
    void NextButtonClick();
    void PrintButtonClick();
    void CloseButtonClick();
    void FontAdjustTrackBarChange(int Position);
    void PrinterImageClick();

protected:
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetupLargeImage();
    void SetupSmallImage();
    void ShowPicture(QSize Size);

    std::shared_ptr<TPrintCanvas> FCanvas;
    QString FHeading;
    QImage FPage;
    int FPreviewPageNo = 1;
    bool FUsingLargeScreen = true;
    double FPreviewRatio = 1;

    TtvPanel* HeadingPanel = nullptr;
    QPushButton* IncreaseFontButton = nullptr;
    QPushButton* ReduceFontButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* PreviousButton = nullptr;
    QPushButton* NextButton = nullptr;
    TtvPanel* CloseButtonPanel = nullptr;
    QPushButton* CloseButton = nullptr;
    QSlider* FontAdjustTrackBar = nullptr;
    QScrollArea* PrinterScrollBox = nullptr;
    QLabel* PrinterImage = nullptr;
    QLabel* IconImage = nullptr;
};

// Opens a preview window on the pages of a finished job; the window frees itself when closed.
TPrintPreviewForm* ShowPrintPreview(std::shared_ptr<TPrintCanvas> Canvas, const QString& Heading);
