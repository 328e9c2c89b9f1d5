/*
 * Builds the two windows of the copy: the question with its two version lists, and the progress
 * list. AskOldReleaseCopyWindow runs the first modally and reads the answer from its controls
 * after it closes. The second has no logic of its own; its lines are pushed in from outside
 * through AddLine and SetLastLine.
 */
#include "shell/OldReleaseCopyForm.h"

#include "kit/tvTranslation.h"
#include "shell/OldReleaseCopy.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace {
constexpr int OfferWidth = 450;
constexpr int OfferListHeight = 110;
constexpr int OldReleaseCopyProgressWidth = 900;
constexpr int OldReleaseCopyProgressListHeight = 400;
constexpr int OldReleaseCopyGap = 6;

// An index outside the list, such as -1 for none, leaves no row selected, and Taken then gives an
// empty version even with the box checked.
QListWidget* VersionList(QWidget* Parent, const QString& Name, const QStringList& Versions, int Selected)
{
    auto* List = new QListWidget(Parent);
    List->setObjectName(Name);
    List->addItems(Versions);
    if (Selected >= 0 && Selected < Versions.size())
        List->setCurrentRow(Selected);
    return List;
}

QString Taken(const QCheckBox* Box, const QListWidget* List)
{
    if (!Box->isChecked() || List->selectedItems().isEmpty())
        return QString();
    return List->selectedItems().first()->text();
}
} // namespace

TOldReleaseCopyForm::TOldReleaseCopyForm(const TOldReleaseCopyOffer& Offer, QObject* AOwner) : TCustomDialogForm(AOwner)
{
    setObjectName(QStringLiteral("OldReleaseCopyForm"));
    setWindowTitle(TranslateText(OldReleaseCopyCaption));
    SetIcon(IconQuestion);
    SetClientWidth(OfferWidth);
    SetText(Offer.Message);
    SetTopOfUserArea();
    const int Left = HeaderRichEdit->x();
    const int Width = OfferWidth - Left - 2 * OldReleaseCopyGap;
    int Top = TopOfUserArea;
    // Top is captured by reference, so each call moves the next control down: a list of height 110
    // advances it by 116. The extra gap added after the first list makes 12 between the two
    // groups.
    const auto Place = [&](QWidget* Control, int Height) {
        Control->setGeometry(Left, Top, Width, Height);
        Top += Height + OldReleaseCopyGap;
    };
    DataCheckBox = new QCheckBox(QStringLiteral("Copy old Data Area?"), this);
    DataCheckBox->setChecked(true);
    Place(DataCheckBox, DataCheckBox->sizeHint().height());
    auto* DataLabel = new QLabel(QStringLiteral("Select a version from which to copy data:"), this);
    Place(DataLabel, DataLabel->sizeHint().height());
    DataList = VersionList(this, QStringLiteral("DataVersionList"), Offer.DataVersions, Offer.DataPreselected);
    Place(DataList, OfferListHeight);
    Top += OldReleaseCopyGap;
    // Left unchecked, unlike the data box, so OK without further clicks takes no sounds or
    // graphics. AskOldReleaseCopy's responder path relies on the same starting state.
    ProgramCheckBox = new QCheckBox(QStringLiteral("Copy old Sounds and Graphics?"), this);
    Place(ProgramCheckBox, ProgramCheckBox->sizeHint().height());
    auto* ProgramLabel = new QLabel(QStringLiteral("Select a version from which to copy settings:"), this);
    Place(ProgramLabel, ProgramLabel->sizeHint().height());
    ProgramList = VersionList(this, QStringLiteral("ProgramVersionList"), Offer.ProgramVersions, Offer.ProgramPreselected);
    Place(ProgramList, OfferListHeight);
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
}

TOldReleaseCopyAnswer TOldReleaseCopyForm::Answer(int Result) const
{
    TOldReleaseCopyAnswer Given;
    // Any result other than mrOk counts as cancelled, and both versions then stay empty.
    Given.Cancelled = Result != mrOk;
    if (!Given.Cancelled) {
        Given.DataVersion = Taken(DataCheckBox, DataList);
        Given.ProgramVersion = Taken(ProgramCheckBox, ProgramList);
    }
    return Given;
}

TOldReleaseCopyAnswer AskOldReleaseCopyWindow(const TOldReleaseCopyOffer& Offer)
{
    auto* Form = new TOldReleaseCopyForm(Offer);
    // The form must outlive ShowModal, because Answer reads its check boxes and lists afterwards;
    // hence the delete by hand below.
    Form->SetFreeOnClose(false);
    const TOldReleaseCopyAnswer Given = Form->Answer(Form->ShowModal());
    delete Form;
    return Given;
}

TCopyProgressForm::TCopyProgressForm(QObject* AOwner) : TCustomDialogForm(AOwner)
{
    setObjectName(QStringLiteral("CopyProgressForm"));
    setWindowTitle(TranslateText(QStringLiteral("Copying Files...")));
    SetIcon(IconWait);
    SetClientWidth(OldReleaseCopyProgressWidth);
    SetText(QStringLiteral("Copying files..."));
    SetTopOfUserArea();
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("CopyProgressList"));
    List->setGeometry(HeaderRichEdit->x(), TopOfUserArea, OldReleaseCopyProgressWidth - HeaderRichEdit->x() - 2 * OldReleaseCopyGap, OldReleaseCopyProgressListHeight);
    // With neither button shown, the window is closed by the code that runs the copy, through
    // CloseCopyDialog.
    OKButton->hide();
    CancelButton->hide();
    PositionButtonsAndSize();
}

void TCopyProgressForm::AddLine(const QString& Line)
{
    List->addItem(Line);
    List->scrollToBottom();
}

// Replaces the whole text of the last row, so the caller passes the full line with its result
// appended. An empty list is left as it is.
void TCopyProgressForm::SetLastLine(const QString& Line)
{
    if (List->count() > 0)
        List->item(List->count() - 1)->setText(Line);
}
