/*
 * Lays out a modal chooser from top to bottom and turns the final state of its controls into a
 * choice. Every control is created whatever the options are, so they can be read later without a
 * null check; the option letters only decide which ones are shown, take up space and count in the
 * result. Rows of both lists are matched to their entries by index, so neither list may be sorted
 * or given extra rows after construction.
 */
#include "race/PracticeSessionForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {
constexpr int PracticeSessionMargin = 10;
// Wide enough for the driver lines and the re-scan text.
constexpr int PracticeSessionDialogWidth = 460;
constexpr int LineHeight = 22;
constexpr int SessionListHeight = 160;
constexpr int DriverListHeight = 140;
} // namespace

TPracticeSessionForm::TPracticeSessionForm(const TPracticeChooserOptions& Options,
                                           const QList<TPracticeSessionEntry>& Sessions,
                                           const QList<TPracticeDriverEntry>& Drivers, QObject* AOwner)
    : TCustomDialogForm(AOwner), FOptions(Options), FSessions(Sessions), FDrivers(Drivers)
{
    setObjectName(QStringLiteral("PracticeSessionForm"));
    setWindowTitle(QStringLiteral("Practice Sessions"));
    SetIcon(IconQuestion);
    SetClientWidth(PracticeSessionDialogWidth);
    SetText(QStringLiteral("Select the practice session from the following list"));
    SetTopOfUserArea();
    const int Width = ClientWidth() - 2 * PracticeSessionMargin;
    // Top is the running position: only a control that is shown moves it on, so hidden ones leave
    // no gap.
    int Top = TopOfUserArea;

    const bool Multiple = Options.contains(QLatin1Char('M'));
    MultipleLabel = new QLabel(QStringLiteral("(Use Ctrl and Shift to select multiple entries)"), this);
    MultipleLabel->setObjectName(QStringLiteral("MultipleLabel"));
    MultipleLabel->setVisible(Multiple);
    if (Multiple) {
        MultipleLabel->setGeometry(PracticeSessionMargin, Top, Width, LineHeight);
        Top += LineHeight;
    }
    SessionListBox = new QListWidget(this);
    SessionListBox->setObjectName(QStringLiteral("SessionListBox"));
    for (const TPracticeSessionEntry& Entry : Sessions)
        SessionListBox->addItem(Entry.Text);
    SessionListBox->setSelectionMode(Multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    SessionListBox->setGeometry(PracticeSessionMargin, Top, Width, SessionListHeight);
    Top += SessionListHeight + PracticeSessionMargin;

    RescanCheckBox = new QCheckBox(
        QStringLiteral("Re-scan current entries for any drivers in practice session(s) who were not matched previously"), this);
    RescanCheckBox->setObjectName(QStringLiteral("RescanCheckBox"));
    RescanCheckBox->setChecked(true);
    RescanCheckBox->setVisible(Options.contains(QLatin1Char('R')));
    // isVisibleTo is needed because the dialog itself is not shown yet; isVisible would still be
    // false here and the box would get no place.
    if (RescanCheckBox->isVisibleTo(this)) {
        RescanCheckBox->setGeometry(PracticeSessionMargin, Top, Width, LineHeight);
        Top += LineHeight + PracticeSessionMargin;
    }

    const bool DriversShown = Options.contains(QLatin1Char('C'));
    DriversLabel = new QLabel(QStringLiteral("Print the following drivers (drawn from current entries)"), this);
    DriversLabel->setObjectName(QStringLiteral("DriversLabel"));
    DriverListBox = new QListWidget(this);
    DriverListBox->setObjectName(QStringLiteral("DriverListBox"));
    for (const TPracticeDriverEntry& Entry : Drivers)
        DriverListBox->addItem(Entry.Text);
    // The first row is preselected. In the list from PracticeDriverEntries that is "All Classes",
    // with an empty class and number 0, so an untouched list filters nothing.
    if (DriverListBox->count() > 0)
        DriverListBox->setCurrentRow(0);
    DriversLabel->setVisible(DriversShown);
    DriverListBox->setVisible(DriversShown);
    if (DriversShown) {
        DriversLabel->setGeometry(PracticeSessionMargin, Top, Width, LineHeight);
        Top += LineHeight;
        DriverListBox->setGeometry(PracticeSessionMargin, Top, Width, DriverListHeight);
        Top += DriverListHeight + PracticeSessionMargin;
    }

    BestLapsRadioButton = new QRadioButton(QStringLiteral("Print driver best laps only"), this);
    BestLapsRadioButton->setObjectName(QStringLiteral("BestLapsRadioButton"));
    AllLapsRadioButton = new QRadioButton(QStringLiteral("Print all driver laps"), this);
    AllLapsRadioButton->setObjectName(QStringLiteral("AllLapsRadioButton"));
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // Choice needs to ask only AllLapsRadioButton.
    BestLapsRadioButton->setChecked(true);
    const bool LapsShown = Options.contains(QLatin1Char('B'));
    for (QRadioButton* Radio : {BestLapsRadioButton, AllLapsRadioButton}) {
        Radio->setVisible(LapsShown);
        if (LapsShown) {
            Radio->setGeometry(PracticeSessionMargin, Top, Width, LineHeight);
            Top += LineHeight;
        }
    }
    if (LapsShown)
        Top += PracticeSessionMargin;
    // The position reached is stored back before the buttons are placed, so this must stay after
    // the last control.
    TopOfUserArea = uint16_t(Top);
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
}

TPracticeChoice TPracticeSessionForm::Choice() const
{
    TPracticeChoice Result;
    // Files are gathered in list order, not in the order they were clicked. PrintPracticeSession
    // relies on this, because the running session must come first when it is chosen.
    for (int Item = 0; Item < SessionListBox->count() && Item < FSessions.size(); ++Item) {
        if (!SessionListBox->item(Item)->isSelected())
            continue;
        const TPracticeSessionEntry& Entry = FSessions[Item];
        // An entry without a file name stands for the running practice; its text goes into the
        // list instead, and the printing recognises it by comparing with CurrentPracticeSession.
        Result.Files.append(Entry.FileName.isEmpty() ? Entry.Text : Entry.FileName);
    }
    Result.Rescan = FOptions.contains(QLatin1Char('R')) && RescanCheckBox->isChecked();
    Result.AllLaps = FOptions.contains(QLatin1Char('B')) && AllLapsRadioButton->isChecked();
    const int Driver = DriverListBox->currentRow();
    // currentRow is -1 for an empty list, and the class and number then keep their defaults. A
    // class row carries number 0, a driver row its class and transponder.
    if (FOptions.contains(QLatin1Char('C')) && Driver >= 0 && Driver < FDrivers.size()) {
        Result.ClassName = FDrivers[Driver].ClassName;
        Result.TxNumber = FDrivers[Driver].TxNumber;
    }
    return Result;
}

TPracticeChoice ChoosePracticeSessions(const TPracticeChooserOptions& Options,
                                       const QList<TPracticeSessionEntry>& Sessions,
                                       const QList<TPracticeDriverEntry>& Drivers)
{
    const auto Form = std::make_unique<TPracticeSessionForm>(Options, Sessions, Drivers);
    // The unique_ptr owns the form. If closing freed it as well, Choice below would read a deleted
    // object and the pointer would delete it a second time.
    Form->SetFreeOnClose(false);
    if (Form->ShowModal() != mrOk)
        return {};
    return Form->Choice();
}
