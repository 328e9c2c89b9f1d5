#include "shell/NextRaceDetailsForm.h"
#include "kit/tvColours.h"
#include "kit/tvLabel.h"
#include "kit/tvLinkLabel.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvTranslation.h"
#include "decoder/TransponderMatching.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "platform/GraphicsQt.h"
#include "preferences/PreferencesWindow.h"
#include "progression/CommandGuard.h"
#include "progression/NextRaceDisplay.h"
#include "race/Countdown.h"
#include "shell/MainForm.h"
#include "shell/MainMenuCommands.h"
#include "shell/MobileInterface.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvControlBar.h"
#include "kit/tvWindowUtilities.h"
#include "race/CurrentResultsForm.h"

#include <QApplication>
#include <algorithm>
#include <QFontMetrics>
#include <climits>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QVBoxLayout>

double MobileScaleFactor = 2.0;
bool SavedDockNextRaceOnMainScreen = false;
TSeam<TtvControlBar*> MainTopControlBar;
QPointer<TNextRaceDetailsForm> NextRaceDetailsForm;

namespace {
const QString FormUnit = QStringLiteral("NextRaceDetailsForm");
constexpr int DockedFontSize = 7;
constexpr int DockedTopHeight = 15;
constexpr int FloatingFontSize = 14;
constexpr int FloatingTopHeight = 25;
constexpr int FloatingColourHeight = 24;
// The widest text the countdown shows.
const QString LongestCountdownText = QStringLiteral("99m 59s");


QPushButton* NextRaceDetailsMakeButton(const QString& Name, const QString& Caption, QWidget* Parent)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(Name);
    Button->setFocusPolicy(Qt::NoFocus);
    return Button;
}

int TextWidth(const QWidget* Control, const QString& Text) { return QFontMetrics(Control->font()).horizontalAdvance(Text); }

bool CountdownChangeRefused()
{
    if (LivePreferences->ScheduleEnforce && MeetingScheduleSet) {
        PopupError(ScheduleEnforcedRefusal);
        return true;
    }
    return false;
}
} // namespace

double MobileScaleFactorAfter(double Factor, bool Larger)
{
    if (Larger)
        return Factor + MobileScaleStep;
    return Factor > 1.0 ? Factor - MobileScaleStep : Factor;
}

// Lays the mobile interface out at the present scale. Switched on, the window's normal layout is
// stored first, for the window to come back to when the mode ends; laid out again at another scale
// it is kept as stored then: the window made anew for the step is not in its normal layout.
static void LayOutMobileInterface(bool StoreNormalLayout)
{
    LogEnter(QStringLiteral("SetupMobileInterface"));
    // The floating window's place and size as the user left them, stored before the mode sizes it
    // to its texts: the mode's end (and the next start) brings them back. A docked window's were
    // stored as it docked.
    if (StoreNormalLayout && NextRaceDetailsForm && NextRaceDetailsForm->isWindow() && NextRaceDetailsForm->isVisible()
        && !NextRaceDetailsForm->Docked())
        SaveFormComponents(NextRaceDetailsForm);
    MobileInterfaceActive = true;
    SavedDockNextRaceOnMainScreen = LivePreferences->DockNextRaceOnMainScreen;
    LivePreferences->DockNextRaceOnMainScreen = false;
    SavePreferences();
    if (!NextRaceDetailsForm)
        ShowNextRaceDetails();
    SetNextRaceDetailsDocking();
    if (NextRaceDetailsForm) {
        // The scaled window's size is never stored as the window's own, also when it closes
        // otherwise than by the mode's end (the program's exit).
        NextRaceDetailsForm->SetUpdatePosFromIni(false);
        NextRaceDetailsForm->SetUpdateSizeFromIni(false);
        NextRaceDetailsForm->LayOutMobile(MobileScaleFactor);
        // In front of the main window, where the operator looks for it.
        NextRaceDetailsForm->show();
        NextRaceDetailsForm->raise();
        NextRaceDetailsForm->activateWindow();
    }
    DialogScaleFactor = MobileScaleFactor;
    LogExit(QStringLiteral("SetupMobileInterface"));
}

void SetupMobileInterface() { LayOutMobileInterface(true); }

// Closes the scaled window and makes it anew in its normal layout and docking.
static void EndMobileLayout()
{
    // The scaled layout is not stored as the window closes (LayOutMobileInterface): the normal one
    // comes back.
    if (NextRaceDetailsForm) {
        NextRaceDetailsForm->close();
    }
    NextRaceDetailsForm = nullptr;
    LivePreferences->DockNextRaceOnMainScreen = SavedDockNextRaceOnMainScreen;
    ShowNextRaceDetails();
}

void MobileInterfaceMenuClick()
{
    const QString Name = QStringLiteral("MobileInterfaceMenuClick");
    LogEnter(Name);
    if (MobileInterfaceActive) {
        LogText(Name, QStringLiteral("switching off"));
        MobileInterfaceActive = false;
        DialogScaleFactor = 1.0;
        EndMobileLayout();
    } else {
        LogText(Name, QStringLiteral("switching on"));
        SetupMobileInterface();
    }
    LogExit(Name);
}

TNextRaceDetailsForm::TNextRaceDetailsForm()
{
    setObjectName(QStringLiteral("NextRaceDetailsForm"));
    setWindowTitle(QStringLiteral("Next Race Details"));
    // Its countdown buttons stay in reach: a tool window of the main window stands above it.
    setWindowFlag(Qt::Tool, true);
    // Floating, its Start and countdown stay over a window the program opens on its own.
    StandOverWindowsOpenedOnTheirOwn(this);
    HolderPanel = new QWidget(this);
    HolderPanel->setObjectName(QStringLiteral("HolderPanel"));
    FHolderGuard = HolderPanel;
    auto* Holder = new QVBoxLayout(HolderPanel);
    Holder->setContentsMargins(2, 2, 2, 2);
    Holder->setSpacing(2);

    TopPanel = new QWidget(HolderPanel);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto* Top = new QHBoxLayout(TopPanel);
    Top->setContentsMargins(0, 0, 0, 0);
    NextRaceLabel = new QLabel(QStringLiteral("Next Race"), TopPanel);
    NextRaceLabel->setObjectName(QStringLiteral("NextRaceLabel"));
    DockFloatLabel = NewLinkLabel(QStringLiteral("DockFloatLabel"), QStringLiteral("Dock"), TopPanel);
    SpacerLabel = new QLabel(TopPanel);
    SpacerLabel->setObjectName(QStringLiteral("SpacerLabel"));
    Top->addWidget(NextRaceLabel);
    Top->addWidget(SpacerLabel, 1);
    Top->addWidget(DockFloatLabel);

    TransponderColourPanel = new QWidget(HolderPanel);
    TransponderColourPanel->setObjectName(QStringLiteral("TransponderColourPanel"));
    TransponderColourPanel->setAutoFillBackground(true);
    auto* Colour = new QHBoxLayout(TransponderColourPanel);
    Colour->setContentsMargins(2, 0, 2, 0);
    TransponderColourText = new QLabel(QStringLiteral("Keyboard Input"), TransponderColourPanel);
    TransponderColourText->setObjectName(QStringLiteral("TransponderColourText"));
    ChangeTransponderColourLabel = NewLinkLabel(QStringLiteral("ChangeTransponderColourLabel"), QStringLiteral("Change Colour"), TransponderColourPanel);
    ColourSettingsLabel = NewLinkLabel(QStringLiteral("ColourSettingsLabel"), QStringLiteral("Colour Settings"), TransponderColourPanel);
    ChangeNextRaceLabel = NewLinkLabel(QStringLiteral("ChangeNextRaceLabel"), QStringLiteral("Change Race"), TransponderColourPanel);
    Colour->addWidget(TransponderColourText, 1);
    Colour->addWidget(ChangeTransponderColourLabel);
    Colour->addWidget(ColourSettingsLabel);
    Colour->addWidget(ChangeNextRaceLabel);

    CountdownHolderGroupBox = new QGroupBox(QStringLiteral("Countdown:"), HolderPanel);
    CountdownHolderGroupBox->setObjectName(QStringLiteral("CountdownHolderGroupBox"));
    auto* Countdown = new QHBoxLayout(CountdownHolderGroupBox);
    Countdown->setContentsMargins(4, 2, 4, 2);
    CountdownLabel2 = new QLabel(QStringLiteral("None"), CountdownHolderGroupBox);
    CountdownLabel2->setObjectName(QStringLiteral("CountdownLabel2"));
    ButtonHolderPanel = new QWidget(CountdownHolderGroupBox);
    ButtonHolderPanel->setObjectName(QStringLiteral("ButtonHolderPanel"));
    auto* Buttons = new QHBoxLayout(ButtonHolderPanel);
    Buttons->setContentsMargins(0, 0, 0, 0);
    // A window made anew while the countdown is paused offers to resume it.
    PauseTimerButton = NextRaceDetailsMakeButton(
        QStringLiteral("PauseTimerButton"),
        CountdownStatus == COUNTDOWN_USER_SUSPENDED ? CountdownResumeCaption : CountdownPauseCaption, ButtonHolderPanel);
    SetTimerButton = NextRaceDetailsMakeButton(QStringLiteral("SetTimerButton"), QStringLiteral("Set"), ButtonHolderPanel);
    StartTimerButton = NextRaceDetailsMakeButton(QStringLiteral("StartTimerButton"), QStringLiteral("Start"), ButtonHolderPanel);
    Set10SecsButton = NextRaceDetailsMakeButton(QStringLiteral("Set10SecsButton"), QStringLiteral("Set 10s"), ButtonHolderPanel);
    CloseMobileButton = NextRaceDetailsMakeButton(QStringLiteral("CloseMobileButton"), QStringLiteral("Close Mobile"), ButtonHolderPanel);
    FontPlusButton = NextRaceDetailsMakeButton(QStringLiteral("FontPlusButton"), QStringLiteral("Font +"), ButtonHolderPanel);
    FontLessButton = NextRaceDetailsMakeButton(QStringLiteral("FontLessButton"), QStringLiteral("Font -"), ButtonHolderPanel);
    for (QPushButton* Button : {PauseTimerButton, SetTimerButton, StartTimerButton, Set10SecsButton, CloseMobileButton,
                                FontPlusButton, FontLessButton})
        Buttons->addWidget(Button);
    // The mobile layout's buttons only show in that layout.
    CloseMobileButton->setVisible(MobileInterfaceActive);
    FontPlusButton->setVisible(MobileInterfaceActive);
    FontLessButton->setVisible(MobileInterfaceActive);
    CountdownPanel = new QWidget(CountdownHolderGroupBox);
    CountdownPanel->setObjectName(QStringLiteral("CountdownPanel"));
    auto* Settings = new QHBoxLayout(CountdownPanel);
    Settings->setContentsMargins(0, 0, 0, 0);
    CountdownSettingsLabel = NewLinkLabel(QStringLiteral("CountdownSettingsLabel"), QStringLiteral("C'down/Sched Settings"), CountdownPanel);
    Settings->addWidget(CountdownSettingsLabel);
    Countdown->addWidget(CountdownLabel2);
    Countdown->addWidget(ButtonHolderPanel);
    Countdown->addWidget(CountdownPanel);

    Holder->addWidget(TopPanel);
    Holder->addWidget(TransponderColourPanel);
    Holder->addWidget(CountdownHolderGroupBox);
    setCentralWidget(HolderPanel);

    connect(DockFloatLabel, &QLabel::linkActivated, this, [this] { DockFloatClick(); });
    connect(ChangeTransponderColourLabel, &QLabel::linkActivated, this, [] { SetRaceColourTransponderClick(); });
    connect(ColourSettingsLabel, &QLabel::linkActivated, this, [this] { ColourSettingsClick(); });
    connect(ChangeNextRaceLabel, &QLabel::linkActivated, this, [] {
        if (MainForm)
            MainForm->RaceJumpClick();
    });
    connect(CountdownSettingsLabel, &QLabel::linkActivated, this, [this] { CountdownSettingsClick(); });
    // The button toggles: showing "Resume" it resumes, otherwise it pauses.
    connect(PauseTimerButton, &QPushButton::clicked, this,
            [this] { ShowPauseCaption(PauseTimerButtonClick(PauseCaption())); });
    connect(StartTimerButton, &QPushButton::clicked, this, [] { ToolsTimerRestartClick(); });
    connect(SetTimerButton, &QPushButton::clicked, this, [this] { SetTimerClick(); });
    connect(Set10SecsButton, &QPushButton::clicked, this, [] { Set10SecsButtonClick(); });
    connect(CloseMobileButton, &QPushButton::clicked, this, [] { MobileInterfaceMenuClick(); });
    connect(FontPlusButton, &QPushButton::clicked, this, [this] { FontChangeClick(true); });
    connect(FontLessButton, &QPushButton::clicked, this, [this] { FontChangeClick(false); });

    ApplyLabelFonts();

    NextRaceTransponderView.Set([Form = QPointer<TNextRaceDetailsForm>(this)](const TNextRaceTransponderDisplay& Display) {
        if (Form)
            Form->ShowTransponderDisplay(Display.OverallRace, Display.EntriesMade, Display.RaceLabel, Display.ShowPanel,
                                         Display.PanelText, Display.PanelColour, Display.PanelTextColour);
    });
    NextRaceDetailsClearer.Set([Form = QPointer<TNextRaceDetailsForm>(this)] {
        if (Form)
            Form->ClearDetails();
    });
}

TNextRaceDetailsForm::~TNextRaceDetailsForm()
{
    // A window rebuilt at a new scale has set its own routines already: leave them.
    if (NextRaceDetailsForm == this || NextRaceDetailsForm.isNull()) {
        NextRaceTransponderView.Set({});
        NextRaceDetailsClearer.Set({});
    }
    // A docked panel lives in the main window's bar: it goes with its window.
    if (FDocked && FHolderGuard) {
        delete FHolderGuard.data();
        if (TtvControlBar* Bar = MainTopControlBar.Get())
            Bar->DockPanel(nullptr, 0, 0);
    }
}

void TNextRaceDetailsForm::setVisible(bool Visible)
{
    // Over the main window, kept on top or not; while it is kept on top its own minimise hides it alone.
    if (Visible && !isVisible() && MainForm && static_cast<QWidget*>(MainForm.data()) != this)
        KeepOverTheMainWindows(this, MainForm);
    TtvFormScreen::setVisible(Visible);
}

void TNextRaceDetailsForm::FormClose(TCloseAction& Action) { Action = caFree; }

void TNextRaceDetailsForm::ApplyLabelFonts()
{
    // Both from the program's font, the main window's: never from what the label was left with by
    // an earlier layout (the mobile one's scaled title) nor from the form's own font, which a
    // re-making of the windows sets apart from the main window's.
    const TtvFormScreen* Main = ApplicationMainForm();
    QFont Base = Main != nullptr && Main != this ? Main->font() : font();
    // Everything else in the panel in the program's font too, wherever the panel stands: it took
    // the main window's docked and the form's own floating. Each control is given it outright: one
    // inheriting it would go on taking it from whichever window holds the panel, and keep it after.
    Base.setFamily(Base.family());
    if (Base.pointSizeF() > 0)
        Base.setPointSizeF(Base.pointSizeF());
    else
        Base.setPixelSize(Base.pixelSize());
    HolderPanel->setFont(Base);
    for (QWidget* Control : HolderPanel->findChildren<QWidget*>())
        Control->setFont(Base);
    QFont Title = Base;
    Title.setPointSize(FDocked ? DockedFontSize : FloatingFontSize);
    NextRaceLabel->setFont(Title);
    // "Dock"/"Float" and the countdown's settings are links like the colour panel's: without a
    // font of their own they took whichever window held them last (the main window's bar once
    // docked), and came back larger after a Dock and a Float.
    for (QLabel* Link : {ChangeTransponderColourLabel, ColourSettingsLabel, ChangeNextRaceLabel, DockFloatLabel,
                         CountdownSettingsLabel})
        Link->setFont(QuickLinkFont(Base, Base.pointSizeF()));
}

void TNextRaceDetailsForm::FormRecreated()
{
    // The mobile layout scaled the title and the links itself; it keeps them so.
    if (MobileInterfaceActive)
        return;
    ApplyLabelFonts();
    SizeNextRaceDetails();
}

QString TNextRaceDetailsForm::NextRaceText() const { return NextRaceLabel->text(); }

void TNextRaceDetailsForm::ShowCountdown(const QString& Text, int Look)
{
    CountdownLabel2->setText(Text);
    // Grey while there is none or it does not run; red on white in its last 30 seconds.
    const QString Styles[] = {ColourStyleSheet(ProgramColour::QuietOnFrame), QString(),
                              ColourStyleSheet(ProgramColour::AlertText, Qt::white)};
    CountdownLabel2->setStyleSheet(Styles[std::clamp(Look, 0, 2)]);
}

void TNextRaceDetailsForm::ShowPauseCaption(const QString& Caption) { SetTranslatedCaption(PauseTimerButton, Caption); }
QString TNextRaceDetailsForm::PauseCaption() const { return NativeCaptionOf(PauseTimerButton); }

QString TNextRaceDetailsForm::CountdownText() const { return CountdownLabel2->text(); }
QString TNextRaceDetailsForm::DockFloatText() const { return DockFloatLabel->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))); }
bool TNextRaceDetailsForm::Docked() const { return FDocked; }
int TNextRaceDetailsForm::NextRaceFontSize() const { return NextRaceLabel->font().pointSize(); }
int TNextRaceDetailsForm::TopPanelHeight() const { return TopPanel->height(); }

void TNextRaceDetailsForm::ShowTransponderDisplay(int OverallRace, bool EntriesMade, const QString& RaceLabel, bool ShowPanel,
                                                  const QString& PanelText, int PanelColour, int PanelTextColour)
{
    if (!RaceLabel.isEmpty())
        NextRaceLabel->setText(RaceLabel);
    else if (EntriesMade && OverallRace != 0) {
        NextRaceLabel->setText(NextRaceTitle(OverallRace));
        LogText(FormUnit, QStringLiteral("Next Race Details: ") + NextRaceLabel->text());
    }
    FitMobileHeading();
    TransponderColourText->setText(ShowPanel ? PanelText : QStringLiteral("Keyboard Input"));
    QPalette Colours = TransponderColourPanel->palette();
    if (ShowPanel && PanelColour != 0) {
        const QColor Background = ColorToQColor(PanelColour);
        Colours.setColor(QPalette::Window, Background);
        Colours.setColor(QPalette::WindowText, ReadableTextOn(Background, ColorToQColor(PanelTextColour)));
    } else {
        Colours = QPalette();
    }
    TransponderColourPanel->setPalette(Colours);
    TransponderColourText->setPalette(Colours);
    SizeNextRaceDetails();
}

void TNextRaceDetailsForm::ApplyDocking()
{
    TtvControlBar* Bar = MainTopControlBar.Get();
    const bool Dock = LivePreferences->DockNextRaceOnMainScreen && Bar != nullptr;
    FDocked = Dock;
    ApplyLabelFonts();
    if (Dock) {
        // The floating window's place is kept as it goes, for its next Float to show it there
        // again (it was centred anew at each showing, or put where the last run left it).
        if (isVisible() && isWindow() && (UpdatePosFromIni() || UpdateSizeFromIni()))
            SaveFormComponents(this);
        // Taken out of the window and placed into the main window's bar.
        takeCentralWidget();
        HolderPanel->setParent(Bar);
        TopPanel->setFixedHeight(DockedTopHeight);
        TransponderColourPanel->setFixedHeight(DockedTopHeight);
        SetLinkLabelCaption(DockFloatLabel, QStringLiteral("Float"));
        HolderPanel->adjustSize();
        HolderPanel->show();
        // Beside the tool bars docked in the same strip, never over them, and within the main
        // window's width: the bars take rows rather than the window growing.
        Bar->DockPanel(HolderPanel, DockedNextRaceLeft, DockedNextRaceGap);
        hide();
    } else {
        if (centralWidget() != HolderPanel) {
            setCentralWidget(HolderPanel);
            if (Bar != nullptr && Bar->DockedPanel() == HolderPanel)
                Bar->DockPanel(nullptr, 0, 0);
        }
        TopPanel->setFixedHeight(FloatingTopHeight);
        TransponderColourPanel->setFixedHeight(FloatingColourHeight);
        SetLinkLabelCaption(DockFloatLabel, QStringLiteral("Dock"));
        HolderPanel->show();
        show();
    }
    SizeToTexts();
    TransponderColour(QLatin1Char('D'), 0);
}

QSize TNextRaceDetailsForm::TextsSize() const
{
    const int WidthA = qMax(TextWidth(NextRaceLabel, NextRaceLabel->text()) + DockFloatLabel->sizeHint().width()
                                + ChangeNextRaceLabel->sizeHint().width(),
                            TextWidth(TransponderColourText, TransponderColourText->text()));
    const int WidthB = TextWidth(CountdownLabel2, LongestCountdownText) + ButtonHolderPanel->sizeHint().width()
                       + CountdownSettingsLabel->sizeHint().width() + 5;
    // The height is the layout's own, never the countdown box's bottom as the window stretches it
    // now: a window shown taller would otherwise be kept taller, and one shown shorter shrink.
    return QSize(qMax(WidthA, WidthB) + 10, HolderPanel->sizeHint().height());
}

void TNextRaceDetailsForm::resizeEvent(QResizeEvent* Event)
{
    TtvFormScreen::resizeEvent(Event);
    if (centralWidget() == HolderPanel && !MobileInterfaceActive && Event->size() != FAskedSize)
        FKeptSize = Event->size();
}

void TNextRaceDetailsForm::SizeToTexts()
{
    HolderPanel->layout()->activate();
    const QSize Texts = TextsSize();
    if (centralWidget() == HolderPanel) {
        // The window's least size follows what it shows now (buttons hidden since), not before.
        layout()->activate();
        FAskedSize = MobileInterfaceActive ? Texts : Texts.expandedTo(FKeptSize);
        resize(FAskedSize);
    } else {
        HolderPanel->resize(Texts.width(), Texts.height());
        if (TtvControlBar* Bar = MainTopControlBar.Get(); Bar != nullptr && Bar->DockedPanel() == HolderPanel)
            Bar->AdjustToBars();
    }
}

void TNextRaceDetailsForm::ClearDetails()
{
    NextRaceLabel->setText(QStringLiteral("No entries made"));
    TransponderColour(QLatin1Char('D'), 0);
    SizeNextRaceDetails();
}

void TNextRaceDetailsForm::DockFloatClick()
{
    LivePreferences->DockNextRaceOnMainScreen = !LivePreferences->DockNextRaceOnMainScreen;
    SavePreferences();
    ApplyDocking();
}

void TNextRaceDetailsForm::ColourSettingsClick()
{
    if (!CheckCommandRequirement(QLatin1Char('T')))
        return;
    OpenPreferencesForm(QStringLiteral("Colours"), false, -1, false);
    ClearNextRaceDetails();
}

void TNextRaceDetailsForm::CountdownSettingsClick() { OpenPreferencesForm(QStringLiteral("Gaps/Schedule"), false, -1, false); }

void TNextRaceDetailsForm::SetTimerClick()
{
    if (!CountdownChangeRefused())
        ToolsTimerNewValueClick();
}

void TNextRaceDetailsForm::FontChangeClick(bool Larger)
{
    // The window is made anew from scratch, so the scale never compounds.
    EndMobileLayout();
    MobileScaleFactor = MobileScaleFactorAfter(MobileScaleFactor, Larger);
    LayOutMobileInterface(false);
}

QSize TNextRaceDetailsForm::ClientSize() const { return centralWidget() ? centralWidget()->size() : size(); }

namespace {
// The client height the mobile window may have at its place on the screen, below its title bar.
int MobileRoomOnScreen(const QWidget& Window)
{
    const QScreen* Screen = Window.screen() != nullptr ? Window.screen() : QGuiApplication::primaryScreen();
    if (Screen == nullptr)
        return INT_MAX;
    const int Frame = Window.isVisible() ? Window.frameGeometry().height() - Window.height() : 0;
    // A title bar the window manager has not reported yet is taken as the style's.
    const int TitleBar = std::max(Frame, Window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    const QRect Available = Screen->availableGeometry();
    return Available.bottom() - Available.top() - MobileWindowPlace.y() - TitleBar;
}

void ScaleFont(QWidget* Control, double Factor)
{
    QFont Font = Control->font();
    if (Font.pointSizeF() > 0)
        Font.setPointSizeF(MobileScaledFont(Font.pointSizeF(), Factor));
    else
        Font.setPixelSize(MobileScaled(Font.pixelSize(), Factor));
    Control->setFont(Font);
}
} // namespace

void TNextRaceDetailsForm::LayOutMobile(double Factor)
{
    // The normal layout gives the sizes to start from; from here on the places are our own. The
    // window is first brought to its normal size: a window made while the mode is on is not
    // sized to its texts, and a stretched group box would scale its stretch too. The mode's own
    // buttons, shown in a window made while the mode is on (a font step), are no part of it.
    for (QPushButton* Button : {CloseMobileButton, FontPlusButton, FontLessButton})
        Button->hide();
    // Laid out again from the inside out, so that the window's least size no longer counts them.
    for (QWidget* Panel : {ButtonHolderPanel, static_cast<QWidget*>(CountdownHolderGroupBox), TransponderColourPanel,
                           TopPanel, HolderPanel})
        if (Panel->layout())
            Panel->layout()->activate();
    layout()->activate();
    resize(HolderPanel->sizeHint());
    SizeToTexts();
    for (QWidget* Panel : {HolderPanel, TopPanel, TransponderColourPanel, static_cast<QWidget*>(CountdownHolderGroupBox),
                           ButtonHolderPanel})
        if (Panel->layout())
            Panel->layout()->activate();
    TMobileBaseSizes Base;
    Base.TopPanelHeight = TopPanel->height();
    Base.ColourPanel = TransponderColourPanel->size();
    Base.CountdownGroup = CountdownHolderGroupBox->size();
    Base.PauseButton = PauseTimerButton->size();
    Base.PauseButtonTop = PauseTimerButton->y();
    Base.CloseMobileButton = CloseMobileButton->sizeHint();
    Base.FontButton = FontPlusButton->sizeHint().expandedTo(FontLessButton->sizeHint());
    for (const QLabel* Link : {ChangeTransponderColourLabel, ColourSettingsLabel, ChangeNextRaceLabel}) {
        Base.LinksWidth += Link->sizeHint().width();
        Base.LinkHeight = std::max(Base.LinkHeight, Link->sizeHint().height());
    }
    Base.ColourTextHeight = TransponderColourText->sizeHint().height();
    TMobileLayout Layout = MobileLayoutFor(Base, Factor);
    // Every button stays on the screen: a scale too large for it comes down a step at a time,
    // and that is the scale from then on.
    const int Room = MobileRoomOnScreen(*this);
    while (Factor > 1.0 && Layout.ClientHeight > Room) {
        Factor = MobileScaleFactorAfter(Factor, false);
        Layout = MobileLayoutFor(Base, Factor);
    }
    MobileScaleFactor = Factor;
    for (QWidget* Panel : {HolderPanel, TransponderColourPanel, static_cast<QWidget*>(CountdownHolderGroupBox),
                           ButtonHolderPanel})
        delete Panel->layout();

    TopPanel->setFixedSize(Layout.ClientWidth, Layout.TopPanelHeight);
    TopPanel->move(0, 0);
    TransponderColourPanel->setFixedSize(Layout.ColourPanel);
    TransponderColourPanel->move(0, Layout.TopPanelHeight);
    CountdownHolderGroupBox->setFixedSize(Layout.CountdownGroup.size());
    CountdownHolderGroupBox->move(Layout.CountdownGroup.topLeft());
    ScaleFont(CountdownHolderGroupBox, Factor);
    ButtonHolderPanel->setParent(HolderPanel);
    ButtonHolderPanel->setGeometry(Layout.ButtonHolder);
    ButtonHolderPanel->show();
    QPushButton* const Column[] = {PauseTimerButton, SetTimerButton, StartTimerButton, Set10SecsButton};
    for (int Index = 0; Index < 4; ++Index) {
        ScaleFont(Column[Index], Factor);
        Column[Index]->setGeometry(Layout.Countdown[Index]);
    }
    for (QWidget* Label : {NextRaceLabel, CountdownLabel2})
        ScaleFont(Label, Factor);
    FMobileHeadingFont = NextRaceLabel->font();
    // The countdown under the group's caption, which has grown too, across the window: its text
    // changes every second and may grow longer than the one it shows now.
    const QFontMetrics CountdownMetrics(CountdownLabel2->font());
    CountdownLabel2->setGeometry(MobileLinkGap, QFontMetrics(CountdownHolderGroupBox->font()).height(),
                                 std::max(std::min(Layout.CountdownGroup.width(), Layout.ClientWidth) - 2 * MobileLinkGap,
                                          CountdownMetrics.horizontalAdvance(LongestCountdownText)),
                                 CountdownMetrics.height());
    // The colour panel's links one after the other, below its text.
    TransponderColourText->adjustSize();
    TransponderColourText->move(MobileLinksLeft, 0);
    int Left = TransponderColourText->x();
    for (QLabel* Link : {ChangeTransponderColourLabel, ColourSettingsLabel, ChangeNextRaceLabel}) {
        ScaleFont(Link, Factor);
        Link->adjustSize();
        Link->move(Left, TransponderColourText->height());
        Left += Link->width() + MobileLinkGap;
    }
    DockFloatLabel->hide();
    CountdownPanel->hide();
    CloseMobileButton->setGeometry(Layout.CloseMobile);
    FontPlusButton->setGeometry(Layout.FontPlus);
    FontLessButton->setGeometry(Layout.FontLess);
    for (QPushButton* Button : {CloseMobileButton, FontPlusButton, FontLessButton})
        Button->show();
    HolderPanel->setMinimumSize(0, 0);
    HolderPanel->resize(Layout.ClientWidth, Layout.ClientHeight);
    setMinimumSize(0, 0);
    resize(Layout.ClientWidth, Layout.ClientHeight);
    FitMobileHeading();
    MoveFrameTo(this, MobileWindowPlace);
}

void TNextRaceDetailsForm::FitMobileHeading()
{
    if (!MobileInterfaceActive || FMobileHeadingFont == QFont())
        return;
    // The race's title is read from across the pits: as large as the scale makes it, but whole.
    // A long class name would otherwise run past the window's edge, so the font gives up size
    // (never below a readable least) until the title fits the window's width.
    QLayout* Line = TopPanel->layout();
    if (Line == nullptr)
        return;
    const QMargins Margins = Line->contentsMargins();
    // The spacer beside the title keeps at least the line's spacing.
    const int Room = TopPanel->width() - Margins.left() - Margins.right() - std::max(0, Line->spacing())
                     - 2 * NextRaceLabel->margin();
    const QString Text = NextRaceLabel->text();
    QFont Font = FMobileHeadingFont;
    const bool Points = Font.pointSizeF() > 0;
    const auto Size = [&Font, Points] { return Points ? Font.pointSizeF() : double(Font.pixelSize()); };
    while (QFontMetrics(Font).horizontalAdvance(Text) > Room && Size() > MobileLeastHeadingSize) {
        const double Smaller = std::max(double(MobileLeastHeadingSize), Size() * 0.95);
        if (Points)
            Font.setPointSizeF(Smaller);
        else
            Font.setPixelSize(std::min(int(Smaller), Font.pixelSize() - 1));
    }
    NextRaceLabel->setFont(Font);
    // Its whole advance, which may run a pixel past the size the label asks for by itself.
    NextRaceLabel->setMinimumWidth(std::min(Room, QFontMetrics(Font).horizontalAdvance(Text) + 2 * NextRaceLabel->margin()));
    Line->activate();
}

namespace {
// The windows the operator opened over the main window (the setup screen of a first start)
// come back above the details shown after them, the one that had the keys with them.
void KeepOpenedWindowsAboveDetails(QWidget* Active)
{
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows) {
        if (!Window->isVisible() || Window == NextRaceDetailsForm.data() || Window == MainForm.data()
            || Window == CurrentResultsForm.data() || Window == MultipleMonitorCurrentResultsForm.data()
            || qobject_cast<TtvFormScreen*>(Window) == nullptr)
            continue;
        Window->raise();
    }
    if (Active != nullptr && Active->isVisible() && Active != MainForm.data())
        Active->activateWindow();
}
} // namespace

void ShowNextRaceDetails()
{
    const bool WasShown = NextRaceDetailsForm && NextRaceDetailsForm->isVisible();
    // The window the operator works in, by the program's record: the window system may not have
    // made it active yet.
    const QPointer<QWidget> Active = WorkWindow();
    CreateForm(NextRaceDetailsForm, true, false, false);
    SizeNextRaceDetails();
    SetNextRaceDetailsDocking();
    if (!WasShown && NextRaceDetailsForm && NextRaceDetailsForm->isVisible())
        KeepOpenedWindowsAboveDetails(Active);
}

void RaiseNextRaceDetails()
{
    if (NextRaceDetailsForm && NextRaceDetailsForm->isWindow() && NextRaceDetailsForm->isVisible())
        NextRaceDetailsForm->raise();
}

void SetNextRaceDetailsDocking()
{
    if (NextRaceDetailsForm)
        NextRaceDetailsForm->ApplyDocking();
}

void SizeNextRaceDetails()
{
    if (!NextRaceDetailsForm || FormsTerminating() || MobileInterfaceActive)
        return;
    NextRaceDetailsForm->SizeToTexts();
}
