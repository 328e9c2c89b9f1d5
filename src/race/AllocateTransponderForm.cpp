/*
 * Shows two lists side by side and reports which transponder and which driver were picked.
 * AskAllocation creates the form, runs it modally and, after OK, reads both rows before the form
 * is destroyed. The rows are indexes into the string lists passed in, so the caller must keep
 * those lists in the same order to make sense of them.
 */
#include "race/AllocateTransponderForm.h"

#include "race/RaceCommands.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

TAllocateTransponderForm::TAllocateTransponderForm(const QStringList& Transponders, int Selected,
                                                   const QStringList& Drivers, QWidget* Parent)
    : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("AllocateTransponderForm"));
    setWindowTitle(AllocateCaption);
    SetDialogBox(true);
    auto* Central = new QWidget(this);
    auto* Column = new QVBoxLayout(Central);
    auto* Heading = new QLabel(AllocateHeading, Central);
    Heading->setWordWrap(true);
    Column->addWidget(Heading);
    auto* Lists = new QHBoxLayout();
    TransponderList = new QListWidget(Central);
    TransponderList->setObjectName(QStringLiteral("TransponderList"));
    TransponderList->addItems(Transponders);
    // A Selected outside the list, such as -1, leaves no transponder preselected.
    if (Selected >= 0 && Selected < Transponders.size())
        TransponderList->setCurrentRow(Selected);
    DriverList = new QListWidget(Central);
    DriverList->setObjectName(QStringLiteral("DriverList"));
    DriverList->addItems(Drivers);
    DriverList->setCurrentRow(-1);
    // Both as high as the drivers need, within a quarter of the screen.
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const int Most = Screen != nullptr ? Screen->availableGeometry().height() / AllocateListScreenShare : 200;
    // Ten drivers at 17 pixels a row with a frame of 1 need 10 * 17 + 2 = 172 pixels. On a screen
    // with 1040 available the limit is 260, so both lists get 172; thirty drivers would need 512
    // and be cut to 260, with scrolling.
    const int Needed = DriverList->sizeHintForRow(0) * int(std::max<qsizetype>(1, Drivers.size())) + 2 * DriverList->frameWidth();
    for (QListWidget* List : {TransponderList, DriverList}) {
        List->setFixedHeight(std::min(Needed, Most));
        Lists->addWidget(List);
    }
    Column->addLayout(Lists);
    auto* Buttons = new QHBoxLayout();
    Buttons->addStretch(1);
    auto* Ok = new QPushButton(QStringLiteral("OK"), Central);
    auto* Cancel = new QPushButton(QStringLiteral("Cancel"), Central);
    Buttons->addWidget(Ok);
    Buttons->addWidget(Cancel);
    Column->addLayout(Buttons);
    connect(Ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    setCentralWidget(Central);
}

void TAllocateTransponderForm::FormShow()
{
    // Its width is its own, whatever the placement restored.
    setFixedWidth(AllocateDialogWidth);
}

int TAllocateTransponderForm::ChosenTransponder() const
{
    // A row can be current without being selected, for example when the list merely takes the
    // keyboard focus, so only a selected one counts as chosen.
    return TransponderList->currentItem() != nullptr && TransponderList->currentItem()->isSelected() ? TransponderList->currentRow() : -1;
}

int TAllocateTransponderForm::ChosenDriver() const
{
    return DriverList->currentItem() != nullptr && DriverList->currentItem()->isSelected() ? DriverList->currentRow() : -1;
}

bool AskAllocation(const QStringList& Transponders, int Selected, const QStringList& Drivers, int& Transponder,
                   int& Driver)
{
    const auto Form = std::make_unique<TAllocateTransponderForm>(Transponders, Selected, Drivers);
    if (Form->ShowModal() != mrOk)
        return false;
    // Reached only after OK; on cancel the caller's variables keep their old values. OK does not
    // demand a choice, so either row may still be -1.
    Transponder = Form->ChosenTransponder();
    Driver = Form->ChosenDriver();
    return true;
}
