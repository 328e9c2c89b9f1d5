#pragma once
// The one small dialog window of the program: an icon at the top left, a read-only header that
// shows the message with its markup, a free user area below it where callers place their own
// controls, a hidden progress bar, and OK and Cancel at the bottom. It sizes itself to its
// contents. Besides modal showing it has a lock mode: shown modelessly while every other window
// is disabled, so that long work on the main thread can update its text and progress bar.
//
// Positions and sizes are in pixels of the client area, as the dialogs have always been laid
// out; the window has a fixed size, no close box and no system menu.

#include "kit/tvModalResult.h"

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <cstdint>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextEdit;

// The icons by their codes; any other code shows the information icon.
inline constexpr int IconInformation = 1001;
inline constexpr int IconQuestion = 1002;
inline constexpr int IconError = 1003;
inline constexpr int IconWait = 1004;
inline constexpr int IconWarning = 1005;

// The window message that ends a dialog's wait with Abort (WM_USER + 0x72); the race screen
// uses it to close the dialogs it opened. A window message travels as a Qt event whose type is
// QEvent::User plus the message number.
inline constexpr int DialogAbortMessage = 0x0400 + 0x72;
inline constexpr QEvent::Type DialogAbortEventType = QEvent::Type(QEvent::User + DialogAbortMessage);
// Posts the abort message to a dialog; it is handled when the dialog's loop next runs.
void PostDialogAbort(QObject* Dialog);

// Called when a dialog closes, with the dialog and its modal result.
using TCustomDialogCallBackOnClose = void (*)(QObject* Sender, int ReturnedModalResult);

class TCustomDialogForm : public QDialog {
    Q_OBJECT

public:
    // AOwner, when given, frees the dialog when it goes; the dialog never becomes a child window
    // of another, so that locking the other windows never disables it.
    explicit TCustomDialogForm(QObject* AOwner = nullptr);
    ~TCustomDialogForm() override;

    QLabel* ImageError = nullptr;
    QLabel* ImageQuestion = nullptr;
    QLabel* ImageInfo = nullptr;
    QLabel* ImageWait = nullptr;
    QLabel* ImageWarning = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTextEdit* HeaderRichEdit = nullptr;
    QProgressBar* ProgressBar = nullptr;

    QList<QPushButton*> tvButtons;   // the answer buttons of a buttons question
    QList<QCheckBox*> tvCheck;       // check boxes of a check-box question
    QList<QRadioButton*> tvRadio;    // the choices of a radio question
    QList<QPointer<QWidget>> WindowList;  // the windows ShowAndLockRest disabled
    bool WindowListActive = false;
    QCheckBox* AllowMultiCheckBox = nullptr;
    uint16_t TopOfUserArea = 0;
    bool Cancelled = false;          // set by CancelButtonClick; polled by callers of lock dialogs
    bool ShowingForm = false;        // the window follows the header's height
    bool CreatedByRace = false;

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);

    // Setting a result other than mrNone ends a modal showing or a ShowLockAndWait.
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value);
    // Shows the dialog modally at the place its layout gave it; the dialog is closed afterwards.
    int ShowModal();

    void SetIcon(int IconOption);
    void SetText(const QString& pvHeading);
    void UpdateText(const QString& ShowMessage);
    void ConvertRTF(QTextEdit* pvRichEdit);
    void SetTopOfUserArea();
    void ShowProgressBar();
    void PositionButtonsAndSize();
    void ShowAndLockRest();
    int ShowLockAndWait(bool pvAlreadyShown);
    void CloseLock();
    void SetupAskYesNo(const QString& pvCaption, const QString& pvQuestion);
    void SetFreeOnClose(bool pvValue);
    void SetCallBackOnClose(TCustomDialogCallBackOnClose Value);
    // Closes the dialog (freeing it when FFreeOnClose is set).
    void Close();

    // Handlers, attached by the popups and the callers.
    void HeaderRichEditResizeRequest(int RequestedHeight);
    void DefaultButtonClick(QPushButton* Sender);
    void CancelButtonClick();
    void CloseOnOKButtonClick();

    // The header's height when it stops following its text: half the screen's height.
    int HeaderHeightLimit() const;

    void setVisible(bool Visible) override;

protected:
    bool event(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void done(int Result) override;
    void reject() override;

private:
    QLabel* MakeIcon(int IconOption);
    // Ties the dialog to the window it belongs to; a box that waits or locks goes into the
    // record of the window worked in.
    void CreateParams();
    void FocusFirstControl();
    void FormClose();
    void FitHeaderToText();
    void CentreOnScreen();
    int HeaderTextWidth() const;

    int FModalResult = mrNone;
    bool FInModal = false;
    bool FClosing = false;
    bool FCloseHandled = false;
    bool FHeaderFollows = true;
    bool FFreeOnClose = true;
    TCustomDialogCallBackOnClose FCallBackOnCloseProc = nullptr;
};
