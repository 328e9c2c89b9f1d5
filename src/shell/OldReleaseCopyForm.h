#pragma once
// The windows of the copy of an older release: the dialog that offers the versions, and the list
// that shows each file as it is copied.

#include "kit/tvCustomDialogForm.h"

class QCheckBox;
class QListWidget;
struct TOldReleaseCopyOffer;
struct TOldReleaseCopyAnswer;

class TOldReleaseCopyForm : public TCustomDialogForm {
    Q_OBJECT

public:
    explicit TOldReleaseCopyForm(const TOldReleaseCopyOffer& Offer, QObject* AOwner = nullptr);
    // A list's selection counts only while its box is checked.
    TOldReleaseCopyAnswer Answer(int Result) const;

    QCheckBox* DataCheckBox = nullptr;
    QListWidget* DataList = nullptr;
    QCheckBox* ProgramCheckBox = nullptr;
    QListWidget* ProgramList = nullptr;
};

// Shows the offer modally and gives the answer.
TOldReleaseCopyAnswer AskOldReleaseCopyWindow(const TOldReleaseCopyOffer& Offer);

class TCopyProgressForm : public TCustomDialogForm {
    Q_OBJECT

public:
    explicit TCopyProgressForm(QObject* AOwner = nullptr);
    void AddLine(const QString& Line);
    void SetLastLine(const QString& Line);

private:
    QListWidget* List = nullptr;
};
