/*
 * Builds the dialog that asks which race or class to use, laying its parts out from top to bottom
 * by a running height. The option letters decide what shows: H the finals, N the number of races,
 * J neither links nor number of races, O the output check boxes. Choosing a race refills the
 * finals through FillFinals, which keeps FFinals and the list box in step. The const methods at
 * the end turn the widgets' state back into race rows and numbers.
 */
#include "progression/WhatRaceForm.h"
#include "kit/tvLinkLabel.h"

#include "output/RequestOutput.h"
#include "setup/MeetingSetupServices.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int WhatRaceMargin = 10;
constexpr int WhatRaceFormListHeight = 160;
constexpr int FinalsHeight = 80;
constexpr int LinkHeight = 20;
} // namespace

TWhatRaceForm::TWhatRaceForm(const QString& Options, int InitialItem, bool MultiSelect, QObject* AOwner)
    : TCustomDialogForm(AOwner), FOptions(Options), FList(RaceChooserList(Options))
{
    setObjectName(QStringLiteral("WhatRaceForm"));
    setWindowTitle(QStringLiteral("Race Number"));
    SetIcon(IconQuestion);
    SetText(QStringLiteral("Select Race\r\nSelect race class"));
    SetTopOfUserArea();
    const int Width = ClientWidth() - 2 * WhatRaceMargin;
    int Top = TopOfUserArea;

    RaceListBox = new QListWidget(this);
    RaceListBox->setObjectName(QStringLiteral("RaceListBox"));
    RaceListBox->addItems(FList.Items);
    RaceListBox->setSelectionMode(MultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    RaceListBox->setGeometry(WhatRaceMargin, Top, Width, WhatRaceFormListHeight);
    Top += WhatRaceFormListHeight + WhatRaceMargin;
    // InitialItem counts from 1 and is held within the list: with 5 items, 3 picks row 2, 0 picks
    // row 0 and 9 picks row 4. This must come before the connections below, since FillFinals uses
    // TreeListBox, which is still null here.
    if (RaceListBox->count() > 0)
        RaceListBox->setCurrentRow(qBound(0, InitialItem - 1, RaceListBox->count() - 1));
    // A click on the row already current refills the finals too; currentRowChanged stays silent
    // then.
    connect(RaceListBox, &QListWidget::itemClicked, this, [this] { FillFinals(); });
    connect(RaceListBox, &QListWidget::currentRowChanged, this, [this] { FillFinals(); });

    ClashLabel = new QLabel(QStringLiteral("* contains clashes"), this);
    ClashLabel->setObjectName(QStringLiteral("ClashLabel"));
    ClashLabel->hide();

    TreeListBox = new QListWidget(this);
    TreeListBox->setObjectName(QStringLiteral("TreeListBox"));
    TreeListBox->setVisible(Options.contains(QLatin1Char('H')));
    // isVisible would be false until the dialog itself is shown, so isVisibleTo asks whether the
    // list will show along with it.
    if (TreeListBox->isVisibleTo(this)) {
        auto* Prompt = new QLabel(QStringLiteral("Select Race Number and final FROM which to promote"), this);
        Prompt->setWordWrap(true);
        Prompt->setGeometry(WhatRaceMargin, Top, Width, 2 * LinkHeight);
        Top += 2 * LinkHeight;
        TreeListBox->setGeometry(WhatRaceMargin, Top, Width, FinalsHeight);
        Top += FinalsHeight + WhatRaceMargin;
    }

    const bool Links = !Options.contains(QLatin1Char('J'));
    NumberOfRacesGroupBox = new QGroupBox(QStringLiteral("Number of races to use:"), this);
    NumberOfRacesGroupBox->setObjectName(QStringLiteral("NumberOfRacesGroupBox"));
    auto* Radios = new QVBoxLayout(NumberOfRacesGroupBox);
    // LastNumberOfRacesChoice decides which button starts checked: 2 the second, 3 the third, any
    // other value the first.
    RadioButton1 = new QRadioButton(QStringLiteral("Use existing races"), NumberOfRacesGroupBox);
    RadioButton2 = new QRadioButton(QStringLiteral("Use minimum possible races"), NumberOfRacesGroupBox);
    RadioButton3 = new QRadioButton(QStringLiteral("Use an extra race"), NumberOfRacesGroupBox);
    for (QRadioButton* Radio : {RadioButton1, RadioButton2, RadioButton3})
        Radios->addWidget(Radio);
    (LastNumberOfRacesChoice == 2 ? RadioButton2 : LastNumberOfRacesChoice == 3 ? RadioButton3 : RadioButton1)
        ->setChecked(true);
    NumberOfRacesGroupBox->setVisible(Links && Options.contains(QLatin1Char('N')));
    if (NumberOfRacesGroupBox->isVisibleTo(this)) {
        NumberOfRacesGroupBox->setGeometry(WhatRaceMargin, Top, Width, NumberOfRacesGroupBox->sizeHint().height());
        Top += NumberOfRacesGroupBox->height() + WhatRaceMargin;
    }

    const struct {
        QLabel** Link;
        const char* Name;
        QString Caption;
        QString Page;
    } LinkTable[] = {
        {&SortFinalsLinkLabel, "SortFinalsLinkLabel", QStringLiteral("Sorting for Finals"), QStringLiteral("Mains/Finals")},
        {&CarsInRaceLinkLabel, "CarsInRaceLinkLabel", QStringLiteral("Cars in Race"), QStringLiteral("Cars in a Race")},
        {&HeatSortsLinkLabel, "HeatSortsLinkLabel", QStringLiteral("Heat Sorts"), QStringLiteral("Qualifiers/Heats")},
        {&CombingHeatsLinkLabel, "CombingHeatsLinkLabel", QStringLiteral("Combining"),
         QStringLiteral("Heats for Qualifying (IFMAR)")},
    };
    // Index 3, for example, lands in the right half (3 % 2 = 1) of the second row (3 / 2 = 1), 20
    // pixels below Top.
    int Index = 0;
    for (const auto& Entry : LinkTable) {
        QLabel* Link = NewLinkLabel(QString::fromLatin1(Entry.Name), Entry.Caption, this);
        *Entry.Link = Link;
        // Two rows of links, left and right.
        Link->setGeometry(WhatRaceMargin + (Index % 2) * Width / 2, Top + (Index / 2) * LinkHeight, Width / 2, LinkHeight);
        // The lambda needs its own copy: LinkTable ends with the constructor, while clicks come
        // later.
        const QString Page = Entry.Page;
        connect(Link, &QLabel::linkActivated, this, [Page] { SetupServices().OpenPreferencesPage(Page); });
        Link->setVisible(Links);
        ++Index;
    }
    if (Links)
        Top += 2 * LinkHeight + WhatRaceMargin;
    // Top is local to the constructor, so the height used so far goes back into the form's field
    // before the last parts are added.
    TopOfUserArea = uint16_t(Top);

    if (Options.contains(QLatin1Char('O')))
        RequestOutputAddCheckBoxes(this);
    FillFinals();
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
}

void TWhatRaceForm::FillFinals()
{
    TreeListBox->clear();
    if (RaceListBox->currentRow() < 0 && RaceListBox->count() > 0)
        RaceListBox->setCurrentRow(0);
    const int Item = RaceListBox->currentRow();
    // FFinals is replaced together with the list's lines, so a line's row is also its index here;
    // ChosenFinal relies on that.
    FFinals = Item >= 0 ? RaceChooserFinals(FList.Rows.value(Item)) : QList<TRaceChooserFinal>();
    for (const TRaceChooserFinal& Final : FFinals)
        TreeListBox->addItem(Final.Text);
    if (TreeListBox->count() > 0)
        TreeListBox->setCurrentRow(0);
}

QList<int> TWhatRaceForm::ChosenRows() const
{
    QList<int> Rows;
    // Walking from the top gives list order, not the order of clicks; FList.Rows pairs with the
    // items by index.
    for (int Item = 0; Item < RaceListBox->count(); ++Item)
        if (RaceListBox->item(Item)->isSelected())
            Rows << FList.Rows.value(Item);
    // With nothing selected the current row stands in, or the first row when none is current.
    if (Rows.isEmpty() && !FList.Rows.isEmpty())
        Rows << FList.Rows.value(qMax(0, RaceListBox->currentRow()));
    return Rows;
}

int TWhatRaceForm::ChosenFinal() const
{
    const int Final = TreeListBox->currentRow();
    return Final >= 0 && Final < FFinals.size() ? FFinals[Final].Number : 0;
}

int TWhatRaceForm::NumberOfRacesChoice() const
{
    // isVisibleTo ignores whether the dialog itself is showing, so the answer still holds after it
    // has closed.
    if (!NumberOfRacesGroupBox->isVisibleTo(this))
        return 0;
    return RadioButton3->isChecked() ? 3 : RadioButton2->isChecked() ? 2 : 1;
}
