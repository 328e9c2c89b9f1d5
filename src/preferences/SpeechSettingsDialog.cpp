/*
 * Lets the user edit one sound, either an element of a list or a single item, through a dialog
 * that works on its own copy. Both edit functions pass a write-back callback to one routine, which
 * builds the form, fills its controls from the copy, arranges them and then either shows it
 * modally or leaves it open for a Multi Edit. When the form closes with OK, the control values are
 * gathered into the copy and handed to the callback. That callback writes the settings and a
 * file-level time pair, which the routine reads once the modal run has ended. The step variable
 * and the two dialog pointers are shared with the code that drives a Multi Edit, so the step must
 * be set before an edit function is called.
 */
#include "preferences/SpeechSettingsDialog.h"

#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvFormScreen.h"
#include "kit/tvSpeech.h"
#include "kit/tvSpinButton.h"
#include "model/InstallationFolders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

int MultiEditSpeechStep = 0;
// Step 2 fills the second pointer; step 1 and an ordinary edit both fill the first. As QPointers
// they turn null when their dialog is destroyed, so test them before use.
QPointer<TGetSpeechSettingsForm> SpeechSettingsDialog;
QPointer<TGetSpeechSettingsForm> SpeechSettingsTargetDialog;

const QString SpeechSettingsCaption = QStringLiteral("Change Speech Settings");
// The description is appended directly, so the trailing space is part of the text: "Settings for:
// " and "Lap call" give "Settings for: Lap call".
const QString SpeechSettingsHeading = QStringLiteral("Settings for: ");

namespace {

constexpr int Margin = 10;
constexpr int VolumeMaximum = 100;
constexpr int VolumeTick = 10;
constexpr int FileListHeight = 110;
constexpr int TimeEditWidth = 36;
const QString WaveMask = QStringLiteral("*.wav");

// The time pair of the edit in progress: the dialog's OK stores it here for the caller.
struct TSpeechEditState {
    int32_t Minutes = 0;
    int32_t Seconds = 0;
};
// There is one pair for all edits, so opening a second dialog overwrites the first one's start
// values. Only a modal run reads it back, directly after its dialog has closed.
TSpeechEditState EditState;

QLabel* SpeechSettingsDialogMakeLabel(const QString& Caption, QWidget* Parent, const QString& Name = QString())
{
    auto* Label = new QLabel(Caption, Parent);
    // Without a name the object name stays unset; the labels that get one are those the form keeps
    // in members.
    if (!Name.isEmpty())
        Label->setObjectName(Name);
    return Label;
}

// The edit is not bound to a value yet; SetupSpeechForm does that, and only for timed rows.
TtvEdit* MakeTimeEdit(QWidget* Parent, const QString& Name)
{
    auto* Edit = new TtvEdit(Parent);
    Edit->setObjectName(Name);
    Edit->SetVariableType(TV_INTEGER_NUMBER);
    Edit->SetFormatNumber(2);
    Edit->setFixedWidth(TimeEditWidth);
    return Edit;
}

// Common path of both edit functions. Store must stay callable until the dialog closes, which in a
// Multi Edit is after this function has returned, so whatever it refers to has to live that long.
// Cancelling returns false and leaves Minutes and Seconds as they were.
bool RunSpeechEdit(const QString& Description, const TSpeechInfo& Item, const QString& TimeLabel, int32_t& Minutes,
                   int32_t& Seconds, std::function<void(const TSpeechInfo&)> Store, TSpeechTimeStore StoreTime)
{
    // Loaded with the caller's values so that the pair never holds what an earlier edit left
    // behind.
    EditState = {Minutes, Seconds};
    // The time pair is stored as the dialog closes: a Multi Edit closes it only after the caller
    // has returned.
    auto WriteBack = [Store = std::move(Store), StoreTime = std::move(StoreTime)](const TSpeechInfo& Edited, int32_t NewMinutes,
                                                                                   int32_t NewSeconds) {
        // The item is stored before the time pair, so StoreTime can count on the edited sound
        // being in place already. An empty StoreTime is allowed and skipped.
        Store(Edited);
        EditState = {NewMinutes, NewSeconds};
        if (StoreTime)
            StoreTime(NewMinutes, NewSeconds);
    };
    auto* Dialog = new TGetSpeechSettingsForm(Item, TimeLabel, Minutes, Seconds, WriteBack);
    if (MultiEditSpeechStep == 2)
        SpeechSettingsTargetDialog = Dialog;
    else
        SpeechSettingsDialog = Dialog;
    if (const TtvFormScreen* Main = ApplicationMainForm()) {
        QFont Font = Dialog->font();
        // Only the family follows the main form; size and weight stay the dialog's own.
        Font.setFamily(Main->font().family());
        Dialog->setFont(Font);
    }
    Dialog->setWindowTitle(SpeechSettingsCaption);
    Dialog->SetIcon(IconInformation);
    Dialog->SetClientWidth(SpeechSettingsClientWidth);
    Dialog->SetText(SpeechSettingsHeading + Description);
    // The order matters: filling the controls decides whether the time panel and the volume bar
    // are visible, and ArrangeControls then measures the content with the client width set above.
    Dialog->SetupSpeechForm();
    Dialog->ArrangeControls();
    // A Multi Edit copies the controls of the open dialogs and closes them itself.
    if (MultiEditSpeechStep == 1 || MultiEditSpeechStep == 2)
        return true;
    Dialog->PositionButtonsAndSize();
    if (Dialog->ShowModal() != mrOk)
        return false;
    // Reached only after OK, when FormClose has already put the new values in EditState through
    // WriteBack.
    Minutes = EditState.Minutes;
    Seconds = EditState.Seconds;
    return true;
}

}  // namespace

// QSlider clamps values to its range. With the limits -10 to 10, a stored speed of 25 shows as 10,
// and OK then stores 10.
QSlider* MakeSpeechBar(QWidget* Parent, const QString& Name, int Minimum, int Maximum)
{
    auto* Bar = new QSlider(Qt::Horizontal, Parent);
    Bar->setObjectName(Name);
    Bar->setRange(Minimum, Maximum);
    Bar->setTickPosition(QSlider::TicksBelow);
    return Bar;
}

bool EditSpeechListItem(const QString& Description, TResizeSpeechInfo& List, uint16_t Index, const QString& TimeLabel,
                        int32_t& Minutes, int32_t& Seconds, TSpeechTimeStore StoreTime)
{
    // List elements count from 1 here, so 0 and 1 both edit the first element and 3 edits the
    // third. The callback keeps Element by value but List by reference: the list must outlive the
    // dialog.
    const uint16_t Element = Index == 0 ? 1 : Index;
    // The element's SavedString stays as it is: CopyToResize leaves it alone.
    return RunSpeechEdit(
        Description, List.Element(Element), TimeLabel, Minutes, Seconds,
        [&List, Element](const TSpeechInfo& Edited) { Edited.CopyToResize(Element, &List); }, std::move(StoreTime));
}

bool EditSpeechItem(const QString& Description, TSpeechInfo& Item, int32_t& Minutes, const QString& TimeLabel,
                    int32_t& Seconds, TSpeechTimeStore StoreTime)
{
    return RunSpeechEdit(
        Description, Item, TimeLabel, Minutes, Seconds,
        [&Item](const TSpeechInfo& Edited) {
            // Taken before the assignment, which overwrites the whole item. The dialog's copy
            // carries the SavedString from the time it opened, while the item's present one is to
            // survive. Item is held by reference and must outlive the dialog.
            const QString Saved = Item.SavedString;
            Item = Edited;
            Item.SavedString = Saved;
        },
        std::move(StoreTime));
}

// Fills only the fields that belong to the chosen kind; the others keep the defaults of a new
// item. A volume of 40 goes through as 40, while the default volume is written as -1, the same
// mark FormClose stores.
TSpeechInfo SpeechTestRequest(bool UseSpeech, const QString& Text, const QString& FileWithExtension, int32_t Speed,
                              int32_t Pitch, bool DefaultVolume, int32_t Volume)
{
    TSpeechInfo Request;
    Request.UseSpeech = UseSpeech;
    if (UseSpeech) {
        Request.SpeechText = Text;
        Request.Speed = Speed;
        Request.Pitch = Pitch;
    } else {
        Request.FileName = FileWithExtension;
    }
    Request.Volume = DefaultVolume ? -1 : Volume;
    // No busy action: the test waits its turn.
    return Request;
}

// ---- The dialog ----

TGetSpeechSettingsForm::TGetSpeechSettingsForm(const TSpeechInfo& Item, const QString& TimeLabel, int32_t Minutes,
                                               int32_t Seconds, TStore Store, QObject* AOwner)
    : TCustomDialogForm(AOwner), FItem(Item), FTimeLabel(TimeLabel), FMinutes(Minutes), FSeconds(Seconds),
      FStore(std::move(Store))
{
    setObjectName(QStringLiteral("GetSpeechSettingsForm"));
    // Creates the controls without values. SetupSpeechForm and then ArrangeControls must follow
    // before the form is shown or its controls are copied.
    BuildControls();
    // Hooked to closing rather than to the OK button, so a Multi Edit that closes the dialog
    // itself also goes through FormClose.
    SetCallBackOnClose(&TGetSpeechSettingsForm::ClosedCallBack);
    OKButton->show();
    CancelButton->show();
}

void TGetSpeechSettingsForm::BuildControls()
{
    auto* Content = new QWidget(this);
    // ArrangeControls finds the panel by this name among the form's direct children; change both
    // together.
    Content->setObjectName(QStringLiteral("SpeechSettingsPanel"));
    auto* Column = new QVBoxLayout(Content);
    Column->setContentsMargins(0, 0, 0, 0);

    SoundDescriptionPanel = new QWidget(Content);
    SoundDescriptionPanel->setObjectName(QStringLiteral("SoundDescriptionPanel"));
    auto* TimeRow = new QHBoxLayout(SoundDescriptionPanel);
    TimeRow->setContentsMargins(0, 0, 0, 0);
    MinsSecsLabel = SpeechSettingsDialogMakeLabel(QString(), SoundDescriptionPanel, QStringLiteral("MinsSecsLabel"));
    SpeechValue1Edit = MakeTimeEdit(SoundDescriptionPanel, QStringLiteral("SpeechValue1Edit"));
    SpeechValue1Spin = new TtvSpinButton(SoundDescriptionPanel);
    SpeechValue1Spin->SetFocusControl(SpeechValue1Edit);
    SpeechValue2Edit = MakeTimeEdit(SoundDescriptionPanel, QStringLiteral("SpeechValue2Edit"));
    SpeechValue2Spin = new TtvSpinButton(SoundDescriptionPanel);
    SpeechValue2Spin->SetFocusControl(SpeechValue2Edit);
    // In a row layout the buttons need a size of their own: they take the edits' height.
    for (TtvSpinButton* Spin : {SpeechValue1Spin, SpeechValue2Spin})
        Spin->setFixedSize(Spin->width(), SpeechValue1Edit->sizeHint().height());
    TimeRow->addWidget(MinsSecsLabel);
    TimeRow->addWidget(SpeechValue1Edit);
    TimeRow->addWidget(SpeechValue1Spin);
    TimeRow->addWidget(SpeechSettingsDialogMakeLabel(QStringLiteral("mins"), SoundDescriptionPanel));
    TimeRow->addWidget(SpeechValue2Edit);
    TimeRow->addWidget(SpeechValue2Spin);
    TimeRow->addWidget(SpeechSettingsDialogMakeLabel(QStringLiteral("secs"), SoundDescriptionPanel));
    TimeRow->addStretch(1);
    // Hidden until SetupSpeechForm knows whether the row has a time label.
    SoundDescriptionPanel->hide();
    Column->addWidget(SoundDescriptionPanel);

    auto* PlayGroup = new QGroupBox(QStringLiteral("Play this sound using"), Content);
    PlayGroup->setObjectName(QStringLiteral("PlayGroupBox"));
    auto* PlayRow = new QHBoxLayout(PlayGroup);
    // Radio buttons with the same parent exclude each other. This pair sits in its own group box,
    // apart from the volume pair in the speech group, so the two choices stay independent.
    SpeechRadioButton = new QRadioButton(QStringLiteral("Speech"), PlayGroup);
    SpeechRadioButton->setObjectName(QStringLiteral("SpeechRadioButton"));
    WavFileRadioButton = new QRadioButton(QStringLiteral("WAV file"), PlayGroup);
    WavFileRadioButton->setObjectName(QStringLiteral("WavFileRadioButton"));
    PlayRow->addWidget(SpeechRadioButton);
    PlayRow->addWidget(WavFileRadioButton);
    PlayRow->addStretch(1);
    Column->addWidget(PlayGroup);

    SpeechGroupBox = new QGroupBox(QStringLiteral("Speech Settings"), Content);
    SpeechGroupBox->setObjectName(QStringLiteral("SpeechGroupBox"));
    auto* SpeechColumn = new QVBoxLayout(SpeechGroupBox);
    SpeechColumn->addWidget(SpeechSettingsDialogMakeLabel(QStringLiteral("Speech Text"), SpeechGroupBox));
    SpeechTextEdit = new TtvEdit(SpeechGroupBox);
    SpeechTextEdit->setObjectName(QStringLiteral("SpeechTextEdit"));
    SpeechTextEdit->setToolTip(QStringLiteral("Text that will be spoken"));
    // Spoken as typed: no capitals forced on it.
    SpeechTextEdit->SetDoNotUseCaseConversion(true);
    SpeechColumn->addWidget(SpeechTextEdit);
    SpeechColumn->addWidget(SpeechSettingsDialogMakeLabel(QStringLiteral("Speed of the speech:"), SpeechGroupBox));
    SpeedTrackBar = MakeSpeechBar(SpeechGroupBox, QStringLiteral("SpeedTrackBar"), -SpeechOffsetLimit, SpeechOffsetLimit);
    SpeechColumn->addWidget(SpeedTrackBar);
    SpeechColumn->addWidget(SpeechSettingsDialogMakeLabel(QStringLiteral("Pitch of the speech:"), SpeechGroupBox));
    PitchTrackBar = MakeSpeechBar(SpeechGroupBox, QStringLiteral("PitchTrackBar"), -SpeechOffsetLimit, SpeechOffsetLimit);
    SpeechColumn->addWidget(PitchTrackBar);
    const QString VolumeHint = QStringLiteral(
        "The volume can be set to use the current Window's volume or be played at a specific volume (zero=no sound, "
        "100=maximum speaker volume)");
    DefaultVolumeRadioButton = new QRadioButton(QStringLiteral("Use Window's default volume"), SpeechGroupBox);
    DefaultVolumeRadioButton->setObjectName(QStringLiteral("DefaultVolumeRadioButton"));
    SelectVolumeRadioButton = new QRadioButton(QStringLiteral("Select volume"), SpeechGroupBox);
    SelectVolumeRadioButton->setObjectName(QStringLiteral("SelectVolumeRadioButton"));
    for (QRadioButton* Button : {DefaultVolumeRadioButton, SelectVolumeRadioButton}) {
        Button->setToolTip(VolumeHint);
        SpeechColumn->addWidget(Button);
    }
    VolumeTrackBar = MakeSpeechBar(SpeechGroupBox, QStringLiteral("VolumeTrackBar"), 0, VolumeMaximum);
    VolumeTrackBar->setTickInterval(VolumeTick);
    SpeechColumn->addWidget(VolumeTrackBar);
    Column->addWidget(SpeechGroupBox);

    WavGroupBox = new QGroupBox(QStringLiteral("WAV File Settings"), Content);
    WavGroupBox->setObjectName(QStringLiteral("WavGroupBox"));
    auto* WavColumn = new QVBoxLayout(WavGroupBox);
    FilenameLabel = SpeechSettingsDialogMakeLabel(QString(), WavGroupBox, QStringLiteral("FilenameLabel"));
    WavFileListBox = new QListWidget(WavGroupBox);
    WavFileListBox->setObjectName(QStringLiteral("WavFileListBox"));
    WavFileListBox->setFixedHeight(FileListHeight);
    SoundNoneButton = new QPushButton(QStringLiteral("No Sounds"), WavGroupBox);
    SoundNoneButton->setObjectName(QStringLiteral("SoundNoneButton"));
    SoundNoneButton->setToolTip(QStringLiteral("Sets the current sound to not use any WAV file"));
    WavColumn->addWidget(FilenameLabel);
    WavColumn->addWidget(WavFileListBox);
    WavColumn->addWidget(SoundNoneButton, 0, Qt::AlignLeft);
    Column->addWidget(WavGroupBox);

    Column->addWidget(SpeechSettingsDialogMakeLabel(QStringLiteral("If previous speech/sound still playing, when playing this:"), Content));
    BusyActionComboBox = new TtvComboBox(Content);
    BusyActionComboBox->setObjectName(QStringLiteral("BusyActionComboBox"));
    // CopySpeechSettingsControls copies this choice by index, which works because every dialog
    // gets the same entries in the same order.
    BusyActionComboBox->addItems({QStringLiteral("Queue this speech until available"),
                                  QStringLiteral("Interrupt previous speech and play this"),
                                  QStringLiteral("Discard this speech completely"),
                                  QStringLiteral("Overlay this speech over current speech")});
    BusyActionComboBox->SetVariableType(TV_COMBOBOX_CHAR);
    Column->addWidget(BusyActionComboBox);

    auto* TestRow = new QHBoxLayout;
    TestSoundsButton = new QPushButton(QStringLiteral("Test"), Content);
    TestSoundsButton->setObjectName(QStringLiteral("TestSoundsButton"));
    TestSoundsButton->setToolTip(QStringLiteral("Test the current sound"));
    CancelTestButton = new QPushButton(QStringLiteral("Cancel Test"), Content);
    CancelTestButton->setObjectName(QStringLiteral("CancelTestButton"));
    CancelTestButton->setToolTip(QStringLiteral("Cancels testing of the current sound if active"));
    CancelTestButton->setEnabled(false);
    TestRow->addWidget(TestSoundsButton);
    TestRow->addWidget(CancelTestButton);
    TestRow->addStretch(1);
    Column->addLayout(TestRow);

    // The clicked signal comes from the user only, not from setChecked, so filling or copying the
    // radio buttons does not run these handlers.
    connect(SpeechRadioButton, &QRadioButton::clicked, this, [this] { SpeechRadioButtonClick(); });
    connect(WavFileRadioButton, &QRadioButton::clicked, this, [this] { SpeechRadioButtonClick(); });
    connect(DefaultVolumeRadioButton, &QRadioButton::clicked, this, [this] { SelectVolumeRadioButtonClick(); });
    connect(SelectVolumeRadioButton, &QRadioButton::clicked, this, [this] { SelectVolumeRadioButtonClick(); });
    // Unlike clicked, this signal also comes when code changes the row, so the file name label
    // follows a selection made by SetupSpeechForm or a Multi Edit.
    connect(WavFileListBox, &QListWidget::currentRowChanged, this, [this] { WavFileListBoxChange(); });
    connect(SoundNoneButton, &QPushButton::clicked, this, [this] { SoundNoneButtonClick(); });
    connect(TestSoundsButton, &QPushButton::clicked, this, [this] { TestSoundsClick(); });
    connect(CancelTestButton, &QPushButton::clicked, this, [this] { CancelTestButtonClick(); });
}

// Fills the controls from the form's copy and binds the edits and the combo box to its fields. The
// radio buttons, bars and file list are not bound; FormClose reads them one by one.
void TGetSpeechSettingsForm::SetupSpeechForm()
{
    // A label of blanks counts as none. The time edits then stay unbound, and FormClose leaves
    // them alone because their panel is hidden.
    const bool Timed = !FTimeLabel.trimmed().isEmpty();
    SoundDescriptionPanel->setVisible(Timed);
    if (Timed) {
        MinsSecsLabel->setText(FTimeLabel);
        SpeechValue1Edit->Setup(TtvBinding(FMinutes), TV_INTEGER_NUMBER);
        SpeechValue2Edit->Setup(TtvBinding(FSeconds), TV_INTEGER_NUMBER);
    }
    SpeechRadioButton->setChecked(FItem.UseSpeech);
    WavFileRadioButton->setChecked(!FItem.UseSpeech);
    SetupGroupBoxes();
    SpeechTextEdit->Setup(TtvBinding(FItem.SpeechText), TV_LONG_STRING);
    const bool DefaultVolume = FItem.Volume < 0;
    DefaultVolumeRadioButton->setChecked(DefaultVolume);
    SelectVolumeRadioButton->setChecked(!DefaultVolume);
    // A default volume of -1 is clamped to 0 by the bar, so choosing "Select volume" afterwards
    // starts at 0. The radio button, not the bar, tells whether the volume is the default.
    VolumeTrackBar->setValue(FItem.Volume);
    VolumeTrackBar->setVisible(!DefaultVolume);
    BusyActionComboBox->Setup(TtvBinding(FItem.BusyAction), TV_COMBOBOX_CHAR);

    WavFileListBox->clear();
    const QDir Folder(Sounds);
    // QDir takes an empty path as the current directory, so without this check its files would be
    // listed when no sound folder is set.
    const QStringList Files = Sounds.isEmpty() ? QStringList()
                                               : Folder.entryList({WaveMask}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    WavFileListBox->addItems(Files);
    // The item holds the name without its extension: "Beep" looks for "Beep.wav" and, as case is
    // ignored, also finds "beep.WAV".
    const QString Wanted = FItem.FileName + QStringLiteral(".wav");
    WavFileListBox->setCurrentRow(-1);
    // An empty name skips the search, which would otherwise look for a file called ".wav". If
    // nothing matches, no row is selected.
    for (int Row = 0; Row < Files.size() && !FItem.FileName.isEmpty(); ++Row) {
        if (Files.at(Row).compare(Wanted, Qt::CaseInsensitive) == 0) {
            WavFileListBox->setCurrentRow(Row);
            break;
        }
    }
    // Called directly because no signal comes when the current row stays at -1, and the label must
    // be right in that case too.
    WavFileListBoxChange();
    SpeedTrackBar->setValue(FItem.Speed);
    PitchTrackBar->setValue(FItem.Pitch);
}

void TGetSpeechSettingsForm::SetupGroupBoxes()
{
    // The volume belongs to spoken text only; a sound file plays at its own.
    const bool Speech = FItem.UseSpeech;
    SpeechGroupBox->setEnabled(Speech);
    WavGroupBox->setEnabled(!Speech);
}

void TGetSpeechSettingsForm::ArrangeControls()
{
    SetTopOfUserArea();
    auto* Content = findChild<QWidget*>(QStringLiteral("SpeechSettingsPanel"), Qt::FindDirectChildrenOnly);
    // The margin is taken off both sides: a client width of 350 leaves 330 for the content.
    const int Width = ClientWidth() - 2 * Margin;
    Content->setFixedWidth(Width);
    // The content must have its final size before the button positions below are read from it,
    // since mapTo returns where the layout has put them at that moment.
    Content->adjustSize();
    Content->setGeometry(Margin, TopOfUserArea, Width, Content->sizeHint().height());
    const QPoint Test = TestSoundsButton->mapTo(this, QPoint(0, 0));
    // With "Test" at y 400 and 24 high, OK goes to y 434; an OK button 25 high then gives a client
    // height of 469.
    OKButton->move(Test.x(), Test.y() + TestSoundsButton->height() + Margin);
    const QPoint WavRight = WavGroupBox->mapTo(this, QPoint(WavGroupBox->width(), 0));
    CancelButton->move(WavRight.x() - CancelButton->width(), OKButton->y());
    SetClientHeight(OKButton->y() + OKButton->height() + Margin);
}

// Changes only To's controls; nothing is stored until To closes with OK. Its copy and the enabled
// state of its groups do not follow the radio buttons, which does no harm because FormClose reads
// the buttons themselves.
void CopySpeechSettingsControls(const TGetSpeechSettingsForm& From, TGetSpeechSettingsForm& To)
{
    // Qt does not let the checked button of an exclusive group be unchecked, so setting one to
    // false may have no effect. Setting both makes the true one switch the pair, whichever it is.
    To.SpeechRadioButton->setChecked(From.SpeechRadioButton->isChecked());
    To.WavFileRadioButton->setChecked(From.WavFileRadioButton->isChecked());
    To.SpeechTextEdit->setText(From.SpeechTextEdit->text());
    To.PitchTrackBar->setValue(From.PitchTrackBar->value());
    To.SpeedTrackBar->setValue(From.SpeedTrackBar->value());
    To.DefaultVolumeRadioButton->setChecked(From.DefaultVolumeRadioButton->isChecked());
    To.SelectVolumeRadioButton->setChecked(From.SelectVolumeRadioButton->isChecked());
    To.VolumeTrackBar->setValue(From.VolumeTrackBar->value());
    const QString File = From.SelectedFile();
    // When From has no file, no row matches the empty name and this cleared selection is the
    // result. The current row may remain, but SelectedFile ignores it.
    To.WavFileListBox->clearSelection();
    for (int Row = 0; Row < To.WavFileListBox->count(); ++Row)
        if (To.WavFileListBox->item(Row)->text() == File) {
            To.WavFileListBox->setCurrentRow(Row);
            // Selected explicitly as well, because SelectedFile needs the row to be both current
            // and selected, even where it was already the current one.
            To.WavFileListBox->item(Row)->setSelected(true);
        }
    To.BusyActionComboBox->setCurrentIndex(From.BusyActionComboBox->currentIndex());
    To.SpeechValue1Edit->setText(From.SpeechValue1Edit->text());
    To.SpeechValue2Edit->setText(From.SpeechValue2Edit->text());
}

QString TGetSpeechSettingsForm::SelectedFile() const
{
    const QListWidgetItem* Item = WavFileListBox->currentItem();
    // Clearing a selection leaves the current item in place, so being current is not enough to
    // count as chosen.
    return Item != nullptr && Item->isSelected() ? Item->text() : QString();
}

void TGetSpeechSettingsForm::SpeechRadioButtonClick()
{
    // Serves both buttons: they exclude each other, so the state of this one settles the choice.
    // The copy is updated first because SetupGroupBoxes reads it, not the buttons.
    FItem.UseSpeech = SpeechRadioButton->isChecked();
    SetupGroupBoxes();
}

void TGetSpeechSettingsForm::SelectVolumeRadioButtonClick()
{
    VolumeTrackBar->setVisible(SelectVolumeRadioButton->isChecked());
}

void TGetSpeechSettingsForm::WavFileListBoxChange() { FilenameLabel->setText(SelectedFile()); }

void TGetSpeechSettingsForm::SoundNoneButtonClick()
{
    // FormClose takes the file name from the list again, so clearing the selection below is what
    // makes OK store an empty name.
    FItem.FileName.clear();
    WavFileListBox->setCurrentRow(-1);
    WavFileListBox->clearSelection();
    FilenameLabel->clear();
}

void TGetSpeechSettingsForm::CancelTestButtonClick() { SoundPurge(); }

void TGetSpeechSettingsForm::TestSoundsClick()
{
    // The request takes the text from the bound field and not from the edit, so the edit has to be
    // closed first.
    SpeechTextEdit->Close();
    TSpeechInfo Request =
        SpeechTestRequest(SpeechRadioButton->isChecked(), FItem.SpeechText, SelectedFile(), SpeedTrackBar->value(),
                          PitchTrackBar->value(), DefaultVolumeRadioButton->isChecked(), VolumeTrackBar->value());
    CancelTestButton->setEnabled(true);
    // Gives pending events a turn, among them the repaint of the button just enabled, before the
    // wait for the sound begins.
    QApplication::processEvents();
    Sound(Request);
    SoundWaitUntilDone();
    CancelTestButton->setEnabled(false);
}

// Runs for every way of closing; any result but OK returns before the copy is touched or the
// callback called.
void TGetSpeechSettingsForm::FormClose()
{
    if (ModalResult() != mrOk)
        return;
    // The bound controls are closed first, so that their fields are up to date when the item is
    // handed over.
    SpeechTextEdit->Close();
    BusyActionComboBox->Close();
    // Asks whether the panel would be visible if the form were. A plain isVisible is false in the
    // unshown dialogs of a Multi Edit, and their time pair would be lost.
    if (SoundDescriptionPanel->isVisibleTo(this)) {
        SpeechValue1Edit->Close();
        SpeechValue2Edit->Close();
    }
    const QString File = SelectedFile();
    // Drops only the last extension, the one SetupSpeechForm adds back: "lap.one.wav" is stored as
    // "lap.one".
    FItem.FileName = File.isEmpty() ? QString() : QFileInfo(File).completeBaseName();
    FItem.Volume = DefaultVolumeRadioButton->isChecked() ? -1 : VolumeTrackBar->value();
    FItem.Pitch = PitchTrackBar->value();
    FItem.UseSpeech = SpeechRadioButton->isChecked();
    FItem.Speed = SpeedTrackBar->value();
    // Without a time panel the pair goes back with the values the form was given.
    if (FStore)
        FStore(FItem, FMinutes, FSeconds);
}

void TGetSpeechSettingsForm::ClosedCallBack(QObject* Sender, int)
{
    // The callback is static and gets a plain QObject, so the cast finds the form again; a sender
    // of another type is ignored.
    if (auto* Dialog = qobject_cast<TGetSpeechSettingsForm*>(Sender))
        Dialog->FormClose();
}
