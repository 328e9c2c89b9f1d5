#pragma once
// The window "Upload Meeting to MyLaps": the user's MyLaps account, Start Upload and the
// progress list. The work is output/MyLapsUpload's; the window shows its progress texts and stays
// open until the exchange has ended.

#include "kit/tvFormScreen.h"

#include <QPointer>

class QLabel;
class QPushButton;
class TtvCheckBox;
class TtvEdit;
class TtvListBox;

class TMyLapsForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TMyLapsForm(QWidget* Parent = nullptr);

    TtvEdit* UsercodeEdit = nullptr;
    TtvEdit* PasswordEdit = nullptr;
    TtvCheckBox* RememberCheckBox = nullptr;
    QPushButton* UploadButton = nullptr;
    QPushButton* CancelButton = nullptr;
    TtvListBox* ProgressListBox = nullptr;
    // The service's address and where it is set, or that none is.
    QLabel* ServiceLabel = nullptr;

    // Builds the document and runs the exchange; returns when it has ended.
    void UploadButtonClick();
    void CancelButtonClick();
    // True while an upload runs.
    bool Uploading() const { return FUploading; }

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildControls();
    bool FUploading = false;
};

extern QPointer<TMyLapsForm> MyLapsForm;

// Appends Text to List, keeping the last line in view, and lets the window repaint.
void AddAndScroll(TtvListBox* List, const QString& Text);

// The main window's "Upload to MyLaps": the window, modal, then closed.
void MyLapsUpload();
