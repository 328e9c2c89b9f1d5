/*
 * Shows the database's classes in a list and turns clicks into signals, leaving the pasting to
 * whoever is connected. An adapter object answers the database code's questions from that list,
 * from a look-up callback and from the controls that were installed before it. InstallControls
 * puts the adapter into the shared SetupDatabaseControls, and the destructor takes it out again.
 * Each item carries its class number as UserRole data, written by FillClasses and read by the
 * adapter.
 */
#include "setup/RaceClassDatabasePanel.h"
#include "kit/tvColours.h"

#include "setup/DriverDatabaseWindow.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The class lists answered from the panel's list and the look-up box; the tree and the
// other-class list from the controls found in place.
class TRaceClassControls : public TSetupDatabaseControls {
public:
    // List and Others are only borrowed, so both must live as long as this object is asked; Others
    // and LookUp may be empty.
    TRaceClassControls(QListWidget* List, TSetupDatabaseControls* Others, std::function<int()> LookUp)
        : FList(List), FOthers(Others), FLookUp(std::move(LookUp))
    {
    }
    void SelectedTreeNode(int& Driver, int& Child) const override
    {
        if (FOthers != nullptr)
            FOthers->SelectedTreeNode(Driver, Child);
        else
            TSetupDatabaseControls::SelectedTreeNode(Driver, Child);
    }
    int OtherClassItem() const override { return FOthers != nullptr ? FOthers->OtherClassItem() : -1; }
    QString OtherClassText() const override { return FOthers != nullptr ? FOthers->OtherClassText() : QString(); }
    QList<int> SelectedDatabaseClasses() const override
    {
        // Walking the list by index gives the classes in list order, whatever order they were
        // clicked in.
        QList<int> Classes;
        for (int i = 0; i < FList->count(); ++i)
            if (FList->item(i)->isSelected())
                Classes << FList->item(i)->data(Qt::UserRole).toInt();
        return Classes;
    }
    int CurrentDatabaseClass() const override
    {
        // With extended selection the current item need not be a selected one; 0 stands for no
        // current item.
        const QListWidgetItem* Item = FList->currentItem();
        return Item != nullptr ? Item->data(Qt::UserRole).toInt() : 0;
    }
    int LookUpDatabaseClass() const override { return FLookUp ? FLookUp() : 0; }
    void DeselectDatabaseClasses() override { FList->clearSelection(); }

private:
    QListWidget* FList;
    TSetupDatabaseControls* FOthers;
    std::function<int()> FLookUp;
};

}  // namespace

TRaceClassDatabasePanel::TRaceClassDatabasePanel(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("RacesDatabasePanel"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* Heading = new QHBoxLayout;
    auto* Caption = new QLabel(QStringLiteral(" Race Class database"), this);
    Caption->setObjectName(QStringLiteral("RacesDatabaseLabel"));
    // The heading is a short way to a new blank race, as the page's creation links are.
    Caption->setCursor(Qt::PointingHandCursor);
    Caption->installEventFilter(this);
    FHeading = Caption;
    Heading->addWidget(Caption, 1);
    DockDBPanelLabel = new QLabel(this);
    DockDBPanelLabel->setObjectName(QStringLiteral("DockDBPanelLabel"));
    DockDBPanelLabel->setCursor(Qt::PointingHandCursor);
    DockDBPanelLabel->setStyleSheet(FrameLinkStyleSheet());
    // A QLabel has no click signal, so its mouse events are caught in eventFilter.
    DockDBPanelLabel->installEventFilter(this);
    Heading->addWidget(DockDBPanelLabel);
    Layout->addLayout(Heading);
    RacesDatabaseList = new QListWidget(this);
    RacesDatabaseList->setObjectName(QStringLiteral("RacesDatabaseList"));
    RacesDatabaseList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Layout->addWidget(RacesDatabaseList, 1);
    PasteRaceButton = new QPushButton(QStringLiteral("Paste selected"), this);
    PasteRaceButton->setObjectName(QStringLiteral("PasteRaceButton"));
    Layout->addWidget(PasteRaceButton);
    ShowDockedRight(false);
    connect(PasteRaceButton, &QPushButton::clicked, this, &TRaceClassDatabasePanel::PasteSelectedClicked);
    connect(RacesDatabaseList, &QListWidget::itemDoubleClicked, this, &TRaceClassDatabasePanel::ClassDoubleClicked);
}

TRaceClassDatabasePanel::~TRaceClassDatabasePanel()
{
    // Clears the shared pointer before FControls is freed, as it would dangle otherwise. Controls
    // that someone else has installed since are left alone.
    if (FControls && SetupDatabaseControls.Get() == FControls.get())
        SetupDatabaseControls.Set(nullptr);
}

void TRaceClassDatabasePanel::InstallControls(std::function<int()> LookUpClass)
{
    // The controls in place are read before the new ones replace them, since the adapter passes
    // tree questions on to them.
    FControls = std::make_unique<TRaceClassControls>(RacesDatabaseList, SetupDatabaseControls.Get(), std::move(LookUpClass));
    SetupDatabaseControls.Set(FControls.get());
}

void TRaceClassDatabasePanel::FillClasses()
{
    RacesDatabaseList->clear();
    for (const auto& [Text, Class] : RacesDatabaseItems()) {
        // Naming the list as parent appends the item and hands over its ownership.
        auto* Item = new QListWidgetItem(Text, RacesDatabaseList);
        Item->setData(Qt::UserRole, Class);
    }
}

void TRaceClassDatabasePanel::ShowDockedRight(bool Right)
{
    // The label names the side a click leads to, not the side the panel is on.
    DockDBPanelLabel->setText(Right ? QStringLiteral("Dock Left") : QStringLiteral("Dock Right"));
}

bool TRaceClassDatabasePanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only a left-button release on one of the two labels counts and is consumed; other events
    // take their normal way.
    if ((Watched == DockDBPanelLabel || Watched == FHeading) && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        if (Watched == DockDBPanelLabel)
            emit DockClicked();
        else
            emit HeadingClicked();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
