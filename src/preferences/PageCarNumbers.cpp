/*
 * Builds the table of car flags and keys and the grid of club transponder numbers on two
 * preference pages, and keeps them in line with the page's record. Cell editors are bound to
 * elements of that record, and the grids are redrawn from it, so the presets and the collection
 * close an open editor first and redraw afterwards. ClubTransponderSelectedSet names the set
 * shown. While numbers are collected, TClubSetCollection stands in for the services in force and
 * passes on the calls it does not handle itself.
 */
#include "decoder/TransponderCollection.h"
#include "decoder/TransponderTestServices.h"
#include "kit/tvComboBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvSpinButton.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "preferences/CarIdentityTables.h"
#include "preferences/PagesRunning.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Counts from 1. It is a global, so it outlives the page; PageCreated sets it back to 1 and
// SetsChanged keeps it within the number of sets.
int32_t ClubTransponderSelectedSet = 1;

namespace {

constexpr int FlagGridHeight = 260;
constexpr int ClubGridRowsShown = 10;

}  // namespace

// ---- Flags/Numbers ----

void TPreferencesFlagNumbersForm::PageCreated()
{
    auto* Panel = new QWidget(HolderPanel()->widget());
    Panel->setObjectName(QStringLiteral("CarFlagPanel"));
    auto* Row = new QHBoxLayout(Panel);
    Row->setContentsMargins(0, 0, 0, 0);
    GeneralCarFlagStringGrid = MakePageGrid(Panel, QStringLiteral("GeneralCarFlagStringGrid"), 3, 1, 1);
    GeneralCarFlagStringGrid->SetDefaultColWidth(90);
    GeneralCarFlagStringGrid->setMinimumSize(300, FlagGridHeight);
    GeneralCarFlagStringGrid->setMaximumWidth(320);
    Row->addWidget(GeneralCarFlagStringGrid);
    FFlagEdit = MakeCellEdit(Panel, QStringLiteral("CarFlagEdit"));
    FKeyEdit = MakeCellEdit(Panel, QStringLiteral("CarKeyEdit"));
    GeneralCarFlagStringGrid->SetRows(0, {QStringLiteral("Car #"), QStringLiteral("Colour/No"), QStringLiteral("Manual Key")});
    // Row 0 holds the headings, so a grid row's number is the car's number.
    GeneralCarFlagStringGrid->OnDrawLine = [this](int Car) {
        GeneralCarFlagStringGrid->SetRows(Car, FlagRowCells(Prefs(), Car));
    };
    GeneralCarFlagStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Car, QWidget*& Ctrl1, QWidget*&) {
        if (Col == 1) {
            FFlagEdit->Setup(TtvBinding(Prefs().CarFlag, Car), TV_LONG_STRING);
            Ctrl1 = FFlagEdit;
        } else if (Col == 2) {
            // The default key is stored before the editor is bound, so the editor opens on a
            // filled element.
            EnsureCarKey(Prefs(), Car);
            FKeyEdit->Setup(TtvBinding(Prefs().CarKey, Car), TV_CHARACTER);
            Ctrl1 = FKeyEdit;
        }
    };
    GeneralCarFlagStringGrid->OnDeleteLine = [this](int Car) {
        DeleteCarFlag(Prefs(), Car);
        SetFormAsChanged(this);
        // Every car position still has its row; the grid takes none away.
        ResetRows();
    };
    // The current row gives the car whose key was typed; a lower-case 'a' is stored as 'A'. The
    // redraw follows even when the case was right.
    connect(FKeyEdit, &TtvEdit::Exited, this, [this] {
        const QChar Key = Prefs().CarKey.GetValue(GeneralCarFlagStringGrid->CurrentRow);
        if (Key != Key.toUpper())
            Prefs().CarKey.SetValue(GeneralCarFlagStringGrid->CurrentRow, Key.toUpper());
        ResetRows();
    });

    auto* Presets = new QGroupBox(QStringLiteral("Initialise values based on:"), Panel);
    Presets->setObjectName(QStringLiteral("PresetsGroup"));
    auto* PresetColumn = new QVBoxLayout(Presets);
    NumbersButton = new QPushButton(QStringLiteral("Numbers"), Presets);
    NumbersButton->setObjectName(QStringLiteral("NumbersButton"));
    ColoursButton = new QPushButton(QStringLiteral("Colours"), Presets);
    ColoursButton->setObjectName(QStringLiteral("ColoursButton"));
    PresetColumn->addWidget(NumbersButton);
    PresetColumn->addWidget(ColoursButton);
    PresetColumn->addStretch(1);
    // The buttons, which overwrite every car's flag and spoken name, are off while UserBoolean()
    // holds.
    Presets->setEnabled(!UserBoolean());
    Row->addWidget(Presets, 0, Qt::AlignTop);
    Row->addStretch(1);
    connect(NumbersButton, &QPushButton::clicked, this, [this] { ApplyPreset(int(TFlagPreset::Numbers)); });
    connect(ColoursButton, &QPushButton::clicked, this, [this] { ApplyPreset(int(TFlagPreset::Colours)); });
    AddBelowTable(*this, Panel);
    ResetRows();

    if (!SaveDirectory.isEmpty())
        QDir().mkpath(SaveDirectory);
}

void TPreferencesFlagNumbersForm::ResetRows()
{
    GeneralCarFlagStringGrid->SetInitialAutoRows(Prefs().MaximumCarsInRace);
}

void TPreferencesFlagNumbersForm::ApplyPreset(int Preset)
{
    // An editor left open could later write its old text over the preset.
    CloseActiveControl(false);
    ApplyFlagPreset(Prefs(), TFlagPreset(Preset));
    SetFormAsChanged(this);
    ResetRows();
}

// ---- MyLaps ----

namespace {

// The collection stores into the page's record and the page shows each number as it comes; every
// other service is the one in force.
class TClubSetCollection : public TTransponderTestServices {
public:
    // Both references must outlive this object; CollectButtonClick meets that by making it as a
    // local for one collection.
    TClubSetCollection(TTransponderTestServices& Outer, TPreferencesTranspondersAMBrcForm& Page)
        : FOuter(Outer), FPage(Page)
    {
    }
    bool CheckCommandRequirement(QChar Letter) override { return FOuter.CheckCommandRequirement(Letter); }
    int32_t CountdownRemaining() override { return FOuter.CountdownRemaining(); }
    void StartCountdown(int32_t Seconds) override { FOuter.StartCountdown(Seconds); }
    void DelayCountdown() override { FOuter.DelayCountdown(); }
    bool SaveEntries() override { return FOuter.SaveEntries(); }
    void DisplayNextRaceGrid() override { FOuter.DisplayNextRaceGrid(); }
    void RefreshMeetingScreen() override { FOuter.RefreshMeetingScreen(); }
    QString RaceGroupText(int Row) override { return FOuter.RaceGroupText(Row); }
    bool OpenPreferencesPage(const QString& PageCaption) override { return FOuter.OpenPreferencesPage(PageCaption); }
    void CancelPreferences() override { FOuter.CancelPreferences(); }
    bool SelectedSetupDriver(int& RaceRow, int& Slot) override { return FOuter.SelectedSetupDriver(RaceRow, Slot); }
    void ShowCollectedDriver(int RaceRow, int Slot) override { FOuter.ShowCollectedDriver(RaceRow, Slot); }
    // Answered here and not passed on, so the collection works on the set this page shows.
    int SelectedClubSet() override { return ClubTransponderSelectedSet; }
    void ShowCollectedClubNumber(int Set, int Position) override
    {
        // The grid shows one set, so a number for another set needs no drawing; it still marks the
        // page as changed.
        if (Set == ClubTransponderSelectedSet)
            FPage.DrawCar(Position);
        FPage.SetFormAsChanged(&FPage);
    }

private:
    TTransponderTestServices& FOuter;
    TPreferencesTranspondersAMBrcForm& FPage;
};

}  // namespace

void TPreferencesTranspondersAMBrcForm::PageCreated()
{
    ClubTransponderSelectedSet = 1;
    // Without club transponders the group below is still made, just hidden, so SetsChanged can use
    // its controls without a test.
    const bool Club = Prefs().OptionsClubTransponders;
    if (auto* Spin = findChild<QWidget*>(QStringLiteral("TransponderAColoursNumSpin")))
        Spin->setVisible(Club);

    SetGroup = new QGroupBox(QStringLiteral("Data for Transponder Set #"), HolderPanel()->widget());
    SetGroup->setObjectName(QStringLiteral("SetGroup"));
    auto* Column = new QVBoxLayout(SetGroup);
    auto* Top = new QHBoxLayout;
    SetComboBox = new TtvComboBox(SetGroup);
    SetComboBox->setObjectName(QStringLiteral("SetComboBox"));
    SetComboBox->SetVariableType(TV_COMBOBOX_NUMBER);
    Top->addWidget(SetComboBox);
    CollectButton = new QPushButton(QStringLiteral("\"Collect\" AMBrc numbers"), SetGroup);
    CollectButton->setObjectName(QStringLiteral("CollectButton"));
    Top->addWidget(CollectButton);
    Top->addStretch(1);
    Column->addLayout(Top);
    AMBrcStringGrid = MakePageGrid(SetGroup, QStringLiteral("AMBrcStringGrid"), 2, 0, 1);
    AMBrcStringGrid->SetDefaultColWidth(100);
    // Room for 10 rows plus 4 pixels: a row height of 20 gives 204.
    AMBrcStringGrid->setFixedHeight(ClubGridRowsShown * AMBrcStringGrid->DefaultRowHeight() + 4);
    AMBrcStringGrid->setMaximumWidth(230);
    Column->addWidget(AMBrcStringGrid);
    FNumberEdit = MakeCellEdit(SetGroup, QStringLiteral("AMBrcNumberEdit"));
    AMBrcStringGrid->OnDrawLine = [this](int Line) { DrawCar(Line + 1); };
    AMBrcStringGrid->OnCellEditor = [this](TtvStringGrid*, int, int Line, QWidget*& Ctrl1, QWidget*&) {
        // With no sets there is no element to edit, and Ctrl1 stays as it came.
        if (Prefs().TransponderAColoursNum == 0)
            return;
        FNumberEdit->Setup(TtvBinding(Prefs().AMBrcNumbers, ClubTransponderSelectedSet, Line + 1), TV_INTEGER_NUMBER);
        Ctrl1 = FNumberEdit;
    };
    AMBrcStringGrid->SetRowCount(std::max<int>(Prefs().MaximumCarsInRace, 1));
    AddBelowTable(*this, SetGroup);
    SetGroup->setVisible(Club);

    connect(SetComboBox, &TtvComboBox::Exited, this, [this] { DrawAllCars(); });
    // Picking an item closes the box before the redraw, which reads the selected set the box is
    // bound to.
    connect(SetComboBox, &QComboBox::activated, this, [this] {
        SetComboBox->Close();
        DrawAllCars();
    });
    connect(CollectButton, &QPushButton::clicked, this, [this] { CollectButtonClick(); });
    // The number of sets can change by typing or by either spin button, so all three lead to
    // SetsChanged.
    if (auto* Sets = qobject_cast<TtvEdit*>(FindControl(QStringLiteral("TransponderAColoursNum"))))
        connect(Sets, &TtvEdit::Exited, this, [this] { SetsChanged(); });
    if (auto* Spin = findChild<TtvSpinButton*>(QStringLiteral("TransponderAColoursNumSpin"))) {
        connect(Spin->UpButton(), &QToolButton::clicked, this, [this] { SetsChanged(); });
        connect(Spin->DownButton(), &QToolButton::clicked, this, [this] { SetsChanged(); });
    }
    if (auto* Method = qobject_cast<TtvComboBox*>(FindControl(QStringLiteral("AMBrcClubAllocation"))))
        connect(Method, &TtvComboBox::Exited, this, [this] { DrawAllCars(); });
    // Comes last because it uses the chooser, grid and button made above; it also fills the
    // chooser and draws the first numbers.
    SetsChanged();
}

void TPreferencesTranspondersAMBrcForm::DrawCar(int Car)
{
    const int Sets = Prefs().TransponderAColoursNum;
    // Cars count from 1 and lines from 0. Without sets the number column is blank and AMBrcNumbers
    // is not read.
    AMBrcStringGrid->SetRows(Car - 1, {Prefs().CarFlag.GetValue(Car),
                                       Sets > 0 ? ClubNumberText(Prefs().AMBrcNumbers.GetValue(ClubTransponderSelectedSet, Car))
                                                : QString()});
}

void TPreferencesTranspondersAMBrcForm::DrawAllCars()
{
    for (int Car = 1; Car <= AMBrcStringGrid->RowCount(); ++Car)
        DrawCar(Car);
}

void TPreferencesTranspondersAMBrcForm::SetsChanged()
{
    // The edit is closed before the number of sets is read, so that text still being typed counts.
    if (auto* Sets = qobject_cast<TtvEdit*>(FindControl(QStringLiteral("TransponderAColoursNum"))); Sets && Sets->hasFocus())
        Sets->Close();
    const int Sets = Prefs().TransponderAColoursNum;
    if (!UserBoolean())
        SizeClubSetColours(Prefs());
    const bool Any = Sets > 0;
    SetComboBox->setEnabled(Any);
    AMBrcStringGrid->setEnabled(Any);
    CollectButton->setEnabled(Any && !UserBoolean());
    if (Any) {
        // With set 5 selected and 3 sets left, set 3 is taken. std::clamp needs an upper bound no
        // lower than 1, which Any assures.
        ClubTransponderSelectedSet = std::clamp<int32_t>(ClubTransponderSelectedSet, 1, Sets);
        SetComboBox->clear();
        SetComboBox->addItems(ClubSetChoices(Sets));
        SetComboBox->Setup(TtvBinding(ClubTransponderSelectedSet), TV_COMBOBOX_NUMBER);
    }
    DrawAllCars();
}

void TPreferencesTranspondersAMBrcForm::CollectButtonClick()
{
    CloseActiveControl(false);
    // TestServices() is called before the replacement is in force, so the collection forwards to
    // the services used until then. Scoped is declared after Collection and so ends first, while
    // the object it points to still exists.
    TClubSetCollection Collection(TestServices(), *this);
    const TScopedSeam<TTransponderTestServices*> Scoped(TransponderTestServices, &Collection);
    CollectAMBrcNumbers(Prefs(), QChar(COLLECT_CLUB_SET));
    DrawAllCars();
}

void TPreferencesTranspondersAMBrcForm::FormClose(TCloseAction& Action)
{
    TPreferencePageForm::FormClose(Action);
    if (UserBoolean())
        return;
    // Reports a number such as 12345 where seven digits are expected. The message does not stop
    // the closing, since Action is not touched after the base call.
    if (const std::optional<int32_t> Short = ShortClubNumber(Prefs()))
        PopupError(ShortClubNumberMessage(*Short));
}
