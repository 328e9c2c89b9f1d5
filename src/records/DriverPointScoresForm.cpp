/*
 * Builds the window that edits one point score's preferences at a time and runs the commands on
 * its data file. Two globals, CurrentDpsNumber and CurrentPointsFinalNumber, choose the elements
 * shown, so they must be set before ShowNumber or FillGrids runs. The constructor makes the
 * controls once and leaves them unbound; SetNumber then moves to another score, and ShowNumber
 * binds the controls to its elements. The four points grids reach their data through a map from
 * grid to accessor functions, which look the score up at each call, and all the grids share one
 * cell editor. FormClose saves the preferences when the form was marked as changed.
 */
#include "records/DriverPointScoresForm.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvRadioButton.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/Validations.h"
#include "records/CommandButtons.h"
#include "progression/DataFileDescriptions.h"
#include "records/DriverPointScoresCommands.h"
#include "records/TrackRecordsCommands.h"
#include "results/DriverPointScores.h"
#include "results/RenumberList.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so it never keeps pointing at a
// closed window that has freed itself.
QPointer<TDriverPointScoresForm> DriverPointScoresForm;

namespace {

// The kind letter that selects point score files in the description, re-order and validation
// calls, which also serve other kinds of data file.
constexpr QChar DriverPointScoresFormKindD = QLatin1Char('D');

TPreferences& DriverPointScoresP() { return *LivePreferences; }
// Read when a lambda runs, not when it is made. The lists and handlers set up once in the
// constructor therefore follow the score shown without being made again.
int N() { return CurrentDpsNumber; }

// One points list shown by a grid: its length, the binding of a place and the deletion of one.
struct TPointsList {
    // Lines beyond this length are drawn with a place but no points.
    std::function<int()> Length;
    // Places count from 1. The binding is what the shared cell editor is set up with.
    std::function<TtvBinding(int Place)> Binding;
    // Closes the gap: the places after the deleted one move up.
    std::function<void(int Place)> Delete;
    // Asked by the grid only for places within Length.
    std::function<int(int Place)> Value;
};

// Makes the list for a setting with one row of points per point score. The pointer to member lets
// the same four lambdas serve finals, qualifying and Winston points, and only that pointer is
// captured.
TPointsList RowList(TResizeIntegerX2 TPreferences::*Member)
{
    // The lambdas fill the struct by position, so they must stay in the order Length, Binding,
    // Delete, Value.
    return {[Member] { return (DriverPointScoresP().*Member).GetLength(N()); },
            [Member](int Place) { return TtvBinding(DriverPointScoresP().*Member, N(), Place); },
            [Member](int Place) { (DriverPointScoresP().*Member).DeleteByIndex2(N(), Place); },
            [Member](int Place) { return (DriverPointScoresP().*Member).GetValue(N(), Place); }};
}

// Makes the list for the points of one final. It has a third index, CurrentPointsFinalNumber, also
// read at each call, so changing the final needs only a redraw and no new list.
TPointsList FinalList()
{
    TResizeIntegerX3& L = DriverPointScoresP().DPSPointsByFinal;
    // Counts up to the last place that is not zero. Stored points 10, 0, 6, 0 give 3: the trailing
    // zero is dropped, while the zero in the middle still counts as a place.
    const auto Length = [&L] {
        int Last = L.GetLength(N(), CurrentPointsFinalNumber);
        while (Last > 0 && L.GetValue(N(), CurrentPointsFinalNumber, Last) == 0)
            --Last;
        return Last;
    };
    // The binding is not limited by Length, so a place after the last one with points can be
    // edited too.
    return {Length, [&L](int Place) { return TtvBinding(L, N(), CurrentPointsFinalNumber, Place); },
            [&L, Length](int Place) {
                // Deletes by hand: later places move up one, then the end is cut. With 10, 8, 6
                // and Place 2, Last is 3, place 2 takes the 6 and the list is trimmed to 2 places:
                // 10, 6.
                const int Last = Length();
                for (int i = Place; i < Last; ++i)
                    L.SetValue(N(), CurrentPointsFinalNumber, i, L.GetValue(N(), CurrentPointsFinalNumber, i + 1));
                // A place after the last one with points has nothing to remove, so the list is
                // left alone. This also keeps an empty list from being trimmed to -1.
                if (Last >= Place)
                    L.TrimLength(N(), CurrentPointsFinalNumber, Last - 1);
            },
            [&L](int Place) { return L.GetValue(N(), CurrentPointsFinalNumber, Place); }};
}

// Ties each points grid to its list. The map is made on first use. Looking up an unknown grid with
// [] would add an entry with empty functions, and calling one of those throws, so a grid must be
// inserted before it draws a line or opens an editor.
QHash<const TtvStringGrid*, TPointsList>& Lists()
{
    static QHash<const TtvStringGrid*, TPointsList> Map;
    return Map;
}

// Takes any QLayout, so it serves both the left column and the disqualification box. Boxes made
// below SettingsPanel are found by the loop at the end of the constructor and need no connection
// of their own.
TtvCheckBox* Check(QWidget* Parent, QLayout* Layout, const char* Name, const QString& Caption)
{
    auto* Box = new TtvCheckBox(Caption, Parent);
    Box->setObjectName(QLatin1String(Name));
    Layout->addWidget(Box);
    return Box;
}

// Unlike the check boxes, edits are not found by type later. A new number field must be added to
// the list at the end of the constructor if leaving it is to mark the form as changed.
TtvEdit* Edit(QWidget* Parent, QFormLayout* Layout, const char* Name, const QString& Caption)
{
    auto* Field = new TtvEdit(Parent);
    Field->setObjectName(QLatin1String(Name));
    Layout->addRow(Caption, Field);
    return Field;
}

// Fills a combo box from a table of texts and key letters. The letters are what the bindings
// store, so the texts can be reworded without touching saved settings.
template <size_t Count>
TtvComboBox* Combo(QWidget* Parent, QFormLayout* Layout, const char* Name, const QString& Caption,
                   const std::array<TDescriptions, Count>& Items)
{
    auto* Box = new TtvComboBox(Parent);
    Box->setObjectName(QLatin1String(Name));
    int Position = 0;
    // Position counts only the items added, not the table rows. If the second of three rows has no
    // description, the third becomes item 1 and its key is set at index 1, so texts and keys stay
    // aligned.
    for (const TDescriptions& Item : Items) {
        if (Item.Description.isEmpty())
            continue;
        Box->addItem(Item.Description);
        Box->SetCharIndex(Position++, Item.Key);
    }
    Layout->addRow(Caption, Box);
    return Box;
}

} // namespace

void ShowDriverPointScoresWindow()
{
    // Both numbers are set before ShowNumber reads them, and they match the 1 at which the spin
    // boxes of a new form start.
    CurrentDpsNumber = 1;
    CurrentPointsFinalNumber = 1;
    TDriverPointScoresForm* Form = CreateForm(DriverPointScoresForm, true, false, false);
    Form->ShowNumber();
    Form->show();
    Form->raise();
}

// Builds and connects the controls but shows no data: ShowNumber must follow, as it does in
// ShowDriverPointScoresWindow. The handlers use member pointers that are filled in further down,
// which works because they run only after construction.
TDriverPointScoresForm::TDriverPointScoresForm()
{
    setObjectName(QStringLiteral("DriverPointScoresForm"));
    setWindowTitle(QStringLiteral("Driver Point Scores"));
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    PreferenceNameLabel = new QLabel(PreferenceNameText(), Central);
    PreferenceNameLabel->setObjectName(QStringLiteral("PreferenceNameLabel"));
    Layout->addWidget(PreferenceNameLabel);

    auto* Top = new QHBoxLayout;
    Top->addWidget(new QLabel(QStringLiteral("Point score #"), Central));
    DPSNoEdit = new QSpinBox(Central);
    DPSNoEdit->setObjectName(QStringLiteral("DPSNoEdit"));
    // A new spin box holds 0, so this range moves it to 1 and emits valueChanged. The connection
    // is made further down, otherwise SetNumber would run before the other controls exist.
    DPSNoEdit->setRange(1, 99);
    Top->addWidget(DPSNoEdit);
    CurrentPanel1 = new QLabel(Central);
    CurrentPanel1->setObjectName(QStringLiteral("CurrentPanel1"));
    CurrentPanel1->setFrameShape(QFrame::Panel);
    CurrentPanel1->setFrameShadow(QFrame::Sunken);
    Top->addWidget(CurrentPanel1, 1);
    Layout->addLayout(Top);
    connect(DPSNoEdit, &QSpinBox::valueChanged, this, [this](int Value) { SetNumber(Value); });

    auto* Bar = new QHBoxLayout;
    // Add is used only within the constructor, so it may capture the locals by reference. The
    // actions live on with the buttons and must not; they capture this or nothing.
    const auto Add = [&](const char* Name, const QString& Caption, std::function<void()> Action) {
        return AddCommandButton(Central, Bar, Name, Caption, std::move(Action));
    };
    Add("NewToolButton", QStringLiteral("New"), [this] {
        // 0 means that no score was made, and the window then stays on the present number.
        if (const uint16_t n = NewDriverPointScore()) {
            SetFormAsChanged(this);
            SetNumber(n);
        }
    });
    // Scores may have other numbers after a re-order, so the window goes back to 1 and binds
    // everything again.
    Add("ReorderToolButton", QStringLiteral("Re-order"), [this] {
        RenumberList(DriverPointScoresFormKindD);
        SetNumber(1);
    });
    Add("DeleteToolButton", QStringLiteral("Delete"), [this] {
        // Leaving the description must not write into the file being deleted.
        const QSignalBlocker Block(DescriptionEdit);
        if (DeleteDriverPointScore(CurrentDpsNumber))
            SetFormAsChanged(this);
        // Runs after a refusal as well as a deletion. Once the file is gone it disables the
        // settings panel and shows the text for a number not in use.
        ShowNumber();
    });
    Add("UpdateToolButton", QStringLiteral("Update"), [] { UpdateDriverPointScore(CurrentDpsNumber); });
    Add("ZeroToolButton", QStringLiteral("Zero Round"), [] { ZeroRoundDriverPointScore(CurrentDpsNumber); });
    Add("MergeToolButton", QStringLiteral("Merge"), [] { MergeDriverPointScore(CurrentDpsNumber); });
    // The restored file can bring another description, so the window is filled again.
    Add("RollbackToolButton", QStringLiteral("Rollback"), [this] {
        RollbackDriverPointScore(CurrentDpsNumber);
        ShowNumber();
    });
    Bar->addStretch(1);
    Layout->addLayout(Bar);

    // Made without a parent; the scroll area takes ownership in setWidget below. Having the
    // settings in one panel lets ShowNumber enable or disable them in one call.
    SettingsPanel = new QWidget;
    SettingsPanel->setObjectName(QStringLiteral("SettingsPanel"));
    auto* Columns = new QHBoxLayout(SettingsPanel);
    auto* Left = new QVBoxLayout;
    auto* Form = new QFormLayout;
    DescriptionEdit = Edit(SettingsPanel, Form, "DescriptionEdit", QStringLiteral("Description"));
    // The description belongs to the data file and not to the preferences, so it has no binding
    // and is written at once. editingFinished also comes when the field merely loses focus, hence
    // the test for unchanged text.
    connect(DescriptionEdit, &QLineEdit::editingFinished, this, [this] {
        if (!DpsFileExists(CurrentDpsNumber) || DescriptionEdit->text() == GetDataFileDescription(DriverPointScoresFormKindD, CurrentDpsNumber))
            return;
        SetDataFileDescription(DescriptionEdit->text(), DriverPointScoresFormKindD, CurrentDpsNumber);
        CurrentPanel1->setText(DpsPanelText(CurrentDpsNumber));
    });
    NumberMeetingsEdit = Edit(SettingsPanel, Form, "NumberMeetingsEdit", QStringLiteral("Number of meetings in pointscore"));
    NumberDroppedEdit = Edit(SettingsPanel, Form, "NumberDroppedEdit", QStringLiteral("Number of meetings dropped"));
    WeightEdit = Edit(SettingsPanel, Form, "WeightEdit", QStringLiteral("Weight this meeting (normally 1)"));
    ComboBox1 = Combo(SettingsPanel, Form, "ComboBox1", QStringLiteral("Method: normal or continuous running"),
                      PointScoreMethodDescriptions);
    PointsMethodComboBox = Combo(SettingsPanel, Form, "PointsMethodComboBox", QStringLiteral("Points awarding method"),
                                 PointsAwardMethodDescriptions);
    ComboBox3 = Combo(SettingsPanel, Form, "ComboBox3", QStringLiteral("Points from"),
                      std::array<TDescriptions, 2>{{{QStringLiteral("Final pos'n"), QLatin1Char('F')},
                                                    {QStringLiteral("Final &Laps"), QLatin1Char('L')}}});
    EachLeadEdit = Edit(SettingsPanel, Form, "EachLeadEdit", QStringLiteral("Points if a lap led during race"));
    MostLeadEdit = Edit(SettingsPanel, Form, "MostLeadEdit", QStringLiteral("Points for most led laps"));
    Left->addLayout(Form);
    AutoUpdateCheckBox = Check(SettingsPanel, Left, "AutoUpdateCheckBox",
                               QStringLiteral("Update this point score automatically after each meeting"));
    CheckBox1 = Check(SettingsPanel, Left, "CheckBox1", QStringLiteral("Print point score after produced"));
    ConsecutiveCheckBox = Check(SettingsPanel, Left, "ConsecutiveCheckBox",
                                QStringLiteral("Use Sequential points (finals points continue from the final above)"));
    NoPointsDNSCheckBox = Check(SettingsPanel, Left, "NoPointsDNSCheckBox", QStringLiteral("No points for DNS in final(s)"));
    QualifyingCheckBox = Check(SettingsPanel, Left, "QualifyingCheckBox", QStringLiteral("Use Points for Qualifying"));
    WinstonCheckBox = Check(SettingsPanel, Left, "WinstonCheckBox", QStringLiteral("Use \"Winston Cup\" Points"));
    DropDPSFromFirstCheckBox2 = Check(SettingsPanel, Left, "DropDPSFromFirstCheckBox2",
                                      QStringLiteral("Start dropping worse meetings from start of  Point Score"));

    auto* Disqualify = new QGroupBox(QStringLiteral("Disqualification"), SettingsPanel);
    Disqualify->setObjectName(QStringLiteral("DisqualifyGroupBox"));
    auto* DisqLayout = new QVBoxLayout(Disqualify);
    DisqualifyID2Label = new QLabel(Disqualify);
    DisqualifyID2Label->setObjectName(QStringLiteral("DisqualifyID2Label"));
    DisqLayout->addWidget(DisqualifyID2Label);
    auto* ID2Row = new QHBoxLayout;
    EqualRadioButton = new TtvRadioButton(QStringLiteral("is equal to"), Disqualify);
    EqualRadioButton->setObjectName(QStringLiteral("EqualRadioButton"));
    NotEqualRadioButton = new TtvRadioButton(QStringLiteral("is not equal to"), Disqualify);
    NotEqualRadioButton->setObjectName(QStringLiteral("NotEqualRadioButton"));
    ID2DisqComboBox = new TtvComboBox(Disqualify);
    ID2DisqComboBox->setObjectName(QStringLiteral("ID2DisqComboBox"));
    ID2Row->addWidget(EqualRadioButton);
    ID2Row->addWidget(NotEqualRadioButton);
    ID2Row->addWidget(ID2DisqComboBox, 1);
    DisqLayout->addLayout(ID2Row);
    // The caption is left empty because ShowNumber sets it from DisqualifyID1Caption each time.
    DisqualifyByID1CheckBox = Check(Disqualify, DisqLayout, "DisqualifyByID1CheckBox", QString());
    SkipDisqualifyCheckBox = Check(Disqualify, DisqLayout, "SkipDisqualifyCheckBox",
                                   QStringLiteral("Points \"skip\" disqualified drivers"));
    Left->addWidget(Disqualify);
    Left->addStretch(1);
    Columns->addLayout(Left, 3);

    // The points lists, each with its presets.
    CellEdit = new TtvEdit(SettingsPanel);
    // One edit serves all five grids: each OnCellEditor binds it to the element of the chosen cell
    // before handing it over as the editor.
    CellEdit->setObjectName(QStringLiteral("CellEdit"));
    CellEdit->SetHideOnExit(true);
    // A value written back is told to the window by the edit when it changed, and its grid draws
    // the line again; the grids keep their lines, so that the next cell chosen is still there.
    CellEdit->hide();
    auto* Grids = new QGridLayout;
    // A preset writes to the preferences directly, with no edit control to report the change, so
    // the handler marks the form as changed and refills the grids itself.
    const auto Preset = [this](QGridLayout* Target, int Row, int Col, const QString& Caption, const QString& Hint,
                               std::function<void()> Action) {
        auto* Button = new QPushButton(QStringLiteral("Set"), SettingsPanel);
        Button->setToolTip(Hint);
        // Caption is only the object's name; the button always reads "Set" and its tooltip tells
        // the presets apart.
        Button->setObjectName(Caption);
        connect(Button, &QPushButton::clicked, this, [this, Action] {
            Action();
            SetFormAsChanged(this);
            FillGrids();
        });
        Target->addWidget(Button, Row, Col);
    };
    Grids->addWidget(new QLabel(QStringLiteral("Points for finals"), SettingsPanel), 0, 0);
    PointsForFinalsStringGrid = MakePointsGrid(SettingsPanel, QStringLiteral("PointsForFinalsStringGrid"));
    // The list has to be in the map before the first FillGrids, which asks it for its length.
    Lists().insert(PointsForFinalsStringGrid, RowList(&TPreferences::DPSPointsForFinals));
    Grids->addWidget(PointsForFinalsStringGrid, 1, 0);
    // Place 1 gets 150, place 2 gets 149 and place 150 gets 1.
    Preset(Grids, 2, 0, QStringLiteral("Finals150Button"), QStringLiteral("To set points to 150,149,..."),
           [] { SetSequentialPoints(DriverPointScoresP().DPSPointsForFinals, N(), 150); });
    Preset(Grids, 3, 0, QStringLiteral("Finals100Button"), QStringLiteral("To set points to 100,99..."),
           [] { SetSequentialPoints(DriverPointScoresP().DPSPointsForFinals, N(), 100); });

    Grids->addWidget(new QLabel(QStringLiteral("Points for qualifying"), SettingsPanel), 0, 1);
    PointsForQualStringGrid = MakePointsGrid(SettingsPanel, QStringLiteral("PointsForQualStringGrid"));
    Lists().insert(PointsForQualStringGrid, RowList(&TPreferences::DPSPointsForQualifying));
    Grids->addWidget(PointsForQualStringGrid, 1, 1);
    Preset(Grids, 2, 1, QStringLiteral("Qualifying150Button"), QStringLiteral("To set points to UK default (150, 149, ...)"),
           [] { SetSequentialPoints(DriverPointScoresP().DPSPointsForQualifying, N(), 150); });
    Preset(Grids, 3, 1, QStringLiteral("Qualifying100Button"), QStringLiteral("To set points to 100, 99, ..."),
           [] { SetSequentialPoints(DriverPointScoresP().DPSPointsForQualifying, N(), 100); });

    Grids->addWidget(new QLabel(QStringLiteral("\"Winston Cup\" points"), SettingsPanel), 0, 2);
    WinstonStringGrid = MakePointsGrid(SettingsPanel, QStringLiteral("WinstonStringGrid"));
    Lists().insert(WinstonStringGrid, RowList(&TPreferences::DPSWinstonPts));
    Grids->addWidget(WinstonStringGrid, 1, 2);
    Preset(Grids, 2, 2, QStringLiteral("WinstonButton"), QStringLiteral("To set points to Winston default"),
           [] { SetWinstonPoints(DriverPointScoresP().DPSWinstonPts, N()); });

    auto* FinalRow = new QHBoxLayout;
    FinalRow->addWidget(new QLabel(QStringLiteral("Points by final"), SettingsPanel));
    FinalNumberEdit = new QSpinBox(SettingsPanel);
    FinalNumberEdit->setObjectName(QStringLiteral("FinalNumberEdit"));
    // The range is set before connecting, as with the score number: the step from 0 to 1 would
    // otherwise call FillGrids while some grids are still missing.
    FinalNumberEdit->setRange(1, 26);
    connect(FinalNumberEdit, &QSpinBox::valueChanged, this, [this](int Value) {
        // Only the global changes here. The list behind the by-final grid reads it at each call,
        // so refilling is enough to show the other final.
        CurrentPointsFinalNumber = uint16_t(Value);
        FillGrids();
    });
    FinalRow->addWidget(FinalNumberEdit);
    Grids->addLayout(FinalRow, 0, 3);
    PointsByFinalsStringGrid = MakePointsGrid(SettingsPanel, QStringLiteral("PointsByFinalsStringGrid"));
    Lists().insert(PointsByFinalsStringGrid, FinalList());
    Grids->addWidget(PointsByFinalsStringGrid, 1, 3);

    Grids->addWidget(new QLabel(QStringLiteral("Excluded meetings"), SettingsPanel), 0, 4);
    ExcludedMeetingsStringGrid = new TtvStringGrid(SettingsPanel);
    ExcludedMeetingsStringGrid->setObjectName(QStringLiteral("ExcludedMeetingsStringGrid"));
    ExcludedMeetingsStringGrid->SetColCount(1);
    ExcludedMeetingsStringGrid->SetFixedRows(0);
    ExcludedMeetingsStringGrid->SetFixedCols(0);
    ExcludedMeetingsStringGrid->SetColWidths(0, 60);
    // Meetings are typed one after the other, each ended with Return.
    ExcludedMeetingsStringGrid->SetAutoIncreaseRows(true);
    ExcludedMeetingsStringGrid->OnDrawLine = [this](int Line) {
        // 0 stands for no meeting and is drawn as an empty cell.
        const int Meeting = DriverPointScoresP().DPSExcluded.GetValue(N(), Line + 1);
        ExcludedMeetingsStringGrid->SetCells(0, Line, Meeting ? QString::number(Meeting) : QString());
    };
    ExcludedMeetingsStringGrid->OnCellEditor = [this](TtvStringGrid*, int, int Line, QWidget*& Ctrl1, QWidget*&) {
        CellEdit->Setup(TtvBinding(DriverPointScoresP().DPSExcluded, N(), Line + 1), TV_INTEGER_NUMBER);
        Ctrl1 = CellEdit;
    };
    ExcludedMeetingsStringGrid->OnDeleteLine = [](int Line) { DriverPointScoresP().DPSExcluded.DeleteByIndex2(N(), Line + 1); };
    Grids->addWidget(ExcludedMeetingsStringGrid, 1, 4);
    Grids->setRowStretch(1, 1);
    Columns->addLayout(Grids, 4);

    auto* Scroll = new QScrollArea(Central);
    Scroll->setWidgetResizable(true);
    // Gives the panel to the scroll area, which owns it from here on.
    Scroll->setWidget(SettingsPanel);
    Layout->addWidget(Scroll, 1);

    auto* Bottom = new QHBoxLayout;
    Bottom->addStretch(1);
    auto* CloseButton = new QPushButton(QStringLiteral("Close"), Central);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    Bottom->addWidget(CloseButton);
    Layout->addLayout(Bottom);
    setCentralWidget(Central);
    resize(1100, 720);

    // findChildren searches all levels, so the boxes inside the disqualification group are
    // included. The loop must stay after the last check box is made.
    for (TtvCheckBox* Box : SettingsPanel->findChildren<TtvCheckBox*>())
        connect(Box, &TtvCheckBox::Exited, this, [this] { SetFormAsChanged(this); });
    // DescriptionEdit is left out because its text goes into the data file, not into the
    // preferences saved on closing.
    for (TtvEdit* Field : {NumberMeetingsEdit, NumberDroppedEdit, WeightEdit, EachLeadEdit, MostLeadEdit})
        connect(Field, &TtvEdit::Exited, this, [this] { SetFormAsChanged(this); });
}

// Makes a grid with places in column 0 and editable points in column 1. The caller must then
// insert its list into Lists(), since the three handlers look it up there by grid.
TtvStringGrid* TDriverPointScoresForm::MakePointsGrid(QWidget* Parent, const QString& Name)
{
    auto* Grid = new TtvStringGrid(Parent);
    Grid->setObjectName(Name);
    Grid->SetColCount(2);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    Grid->SetColWidths(0, 44);
    Grid->SetColWidths(1, 60);
    Grid->setMinimumHeight(220);
    // The points of place after place are typed each ended with Return.
    Grid->SetAutoIncreaseRows(true);
    Grid->SetRows(0, {QStringLiteral("Pos'n"), QStringLiteral("Points")});
    Grid->OnDrawLine = [Grid](int Line) {
        const TPointsList& List = Lists()[Grid];
        Grid->SetRows(Line, {QString::number(Line), Line <= List.Length() ? QString::number(List.Value(Line)) : QString()});
    };
    // Column 0 holds the place numbers; returning without setting Ctrl1 offers no editor for it.
    Grid->OnCellEditor = [this, Grid](TtvStringGrid*, int Col, int Line, QWidget*& Ctrl1, QWidget*&) {
        if (Col != 1)
            return;
        CellEdit->Setup(Lists()[Grid].Binding(Line), TV_INTEGER_NUMBER);
        Ctrl1 = CellEdit;
    };
    Grid->OnDeleteLine = [Grid](int Line) { Lists()[Grid].Delete(Line); };
    // Removes the entry together with the grid; otherwise the static map would keep one for every
    // grid of every window closed. The pointer serves only as a key here.
    connect(Grid, &QObject::destroyed, [Grid] { Lists().remove(Grid); });
    return Grid;
}

// Gives each grid the present length of its list. It is needed after anything that changes the
// lists from outside the grids: another score, another final or a preset.
void TDriverPointScoresForm::FillGrids()
{
    for (TtvStringGrid* Grid : {PointsForFinalsStringGrid, PointsForQualStringGrid, WinstonStringGrid, PointsByFinalsStringGrid})
        Grid->SetInitialAutoRows(Lists()[Grid].Length());
    ExcludedMeetingsStringGrid->SetInitialAutoRows(DriverPointScoresP().DPSExcluded.GetLength(N()));
}

void TDriverPointScoresForm::SetNumber(int Number)
{
    // Must come before the number changes: the description handler and the grid lists use
    // CurrentDpsNumber, so an edit finished later would count for the new score.
    CloseActiveControl(true);
    // Out-of-range numbers are pulled to the nearest end: 0 becomes 1 and 120 becomes 99.
    CurrentDpsNumber = uint16_t(std::clamp(Number, 1, 99));
    if (DPSNoEdit->value() != CurrentDpsNumber) {
        // Without the blocker, setValue would emit valueChanged and call SetNumber a second time.
        // When the spin box itself started the change, the values already agree and this is
        // skipped.
        const QSignalBlocker Block(DPSNoEdit);
        DPSNoEdit->setValue(CurrentDpsNumber);
    }
    ShowNumber();
}

void TDriverPointScoresForm::ShowNumber()
{
    const uint16_t n = CurrentDpsNumber;
    const bool Exists = DpsFileExists(n);
    SettingsPanel->setEnabled(Exists);
    DisqualifyID2Label->setText(DisqualifyID2Caption());
    DisqualifyByID1CheckBox->setText(DisqualifyID1Caption());
    CurrentPanel1->setText(DpsPanelText(n));
    // Without a file the binding is skipped: the disabled controls keep their former bindings and
    // contents until a number in use is shown.
    if (!Exists)
        return;
    TPreferences& S = DriverPointScoresP();
    AutoUpdateCheckBox->Setup(TtvBinding(S.SelectedDriverPScore, n));
    // setText does not emit editingFinished, so filling the field writes nothing back to the file.
    DescriptionEdit->setText(GetDataFileDescription(DriverPointScoresFormKindD, n));
    NumberMeetingsEdit->Setup(TtvBinding(S.DPSMeetings, n), TV_INTEGER_NUMBER);
    NumberDroppedEdit->Setup(TtvBinding(S.DPSDrop, n), TV_INTEGER_NUMBER);
    WeightEdit->Setup(TtvBinding(S.DPSMeetWth, n), TV_INTEGER_NUMBER);
    // The lists store their items' letters, not the texts shown.
    ComboBox1->Setup(TtvBinding(S.DpsPSMth, n), TV_COMBOBOX_CHAR_INDEX);
    PointsMethodComboBox->Setup(TtvBinding(S.PointsAwardMethod, n), TV_COMBOBOX_CHAR_INDEX);
    ComboBox3->Setup(TtvBinding(S.DPSMth, n), TV_COMBOBOX_CHAR_INDEX);
    CheckBox1->Setup(TtvBinding(S.AutoPrintDriverPScore, n));
    ConsecutiveCheckBox->Setup(TtvBinding(S.UsePSPointsConsecutive, n));
    NoPointsDNSCheckBox->Setup(TtvBinding(S.DPSNoPointsIfDns, n));
    QualifyingCheckBox->Setup(TtvBinding(S.DPSPointsForQualifyingUse, n));
    WinstonCheckBox->Setup(TtvBinding(S.DPSWInstonUse, n));
    DropDPSFromFirstCheckBox2->Setup(TtvBinding(S.DriverPScoreDropFromStart, n));
    // The codes are filled in before Setup, so that the stored letter has an item to match.
    FillID2CodesComboBox(*ID2DisqComboBox);
    ID2DisqComboBox->Setup(TtvBinding(S.DPSID2Disq, n), TV_COMBOBOX_CHAR_INDEX);
    EqualRadioButton->Setup(TtvBinding(S.DPSID2DisqEqual, n));
    NotEqualRadioButton->Setup();
    // One stored flag drives both buttons: only EqualRadioButton is bound to it, and this one is
    // given the opposite by hand.
    NotEqualRadioButton->setChecked(!S.DPSID2DisqEqual.GetValue(n));
    DisqualifyByID1CheckBox->Setup(TtvBinding(S.DPSDisqualifyZeroID1, n));
    SkipDisqualifyCheckBox->Setup(TtvBinding(S.DPSSkipDisqualify, n));
    EachLeadEdit->Setup(TtvBinding(S.DriverPScoreWinstonPtsEachLead, n), TV_INTEGER_NUMBER);
    MostLeadEdit->Setup(TtvBinding(S.DriverPScoreWinstonPtsMostLead, n), TV_INTEGER_NUMBER);
    FillGrids();
}

QPushButton* TDriverPointScoresForm::Command(const QString& Caption) const { return FindCommandButton(this, Caption); }

// Returns null when no grid has that object name.
TtvStringGrid* TDriverPointScoresForm::Grid(const QString& Name) const { return findChild<TtvStringGrid*>(Name); }

void TDriverPointScoresForm::FormClose(TCloseAction& Action)
{
    Action = caFree;
    // Comes before the test below, because finishing an edit can be what marks the form as
    // changed.
    CloseActiveControl(true);
    if (GetFormHasChanged())
        SavePreferences();
    // Runs whether or not anything was saved.
    ValidatePreferences(DriverPointScoresFormKindD);
}
