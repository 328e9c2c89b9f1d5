#include "shell/MainForm.h"

#include "kit/tvClock.h"
#include "kit/tvStatusBar.h"
#include "kit/tvVersion.h"
#include "platform/WindowMessages.h"
#include "shell/QuitProg.h"
#include "shell/ShellServices.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

QPointer<TMainForm> MainForm;

namespace {
constexpr int ClockInterval = 1000;
constexpr int StatusVisibleItems = 20;
} // namespace

QString VersionLabelText(const QString& Version)
{
    const qsizetype Dot = Version.lastIndexOf(QLatin1Char('.'));
    const QString Year = Dot < 0 ? QString() : Version.left(Dot);
    const QString Release = Dot < 0 ? Version : Version.mid(Dot + 1);
    return (QStringLiteral("Version ") + Year + QStringLiteral(" Release ") + Release).left(99);
}

TMainForm::TMainForm(QWidget* Parent) : TtvFormScreen(Parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(MainFormCaption);
    resize(1024, 700);
    setMenuBar(new QMenuBar(this));

    auto* Central = new QWidget(this);
    Central->setObjectName(QStringLiteral("MainBottomPanel"));
    auto* Layout = new QVBoxLayout(Central);
    auto* TopPanel = new QFrame(Central);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFrameShape(QFrame::StyledPanel);
    auto* TopLayout = new QHBoxLayout(TopPanel);
    auto* Title = new QLabel(QStringLiteral("R.C. Car Racing Software"), TopPanel);
    Title->setObjectName(QStringLiteral("RCCarRacingLabel1"));
    QFont TitleFont = Title->font();
    TitleFont.setPointSize(TitleFont.pointSize() + 8);
    TitleFont.setBold(true);
    Title->setFont(TitleFont);
    VersionLabel1 = new QLabel(TopPanel);
    VersionLabel1->setObjectName(QStringLiteral("VersionLabel1"));
    VersionLabel2 = new QLabel(TopPanel);
    VersionLabel2->setObjectName(QStringLiteral("VersionLabel2"));
    BetaFinalBuildLabel = new QLabel(TopPanel);
    BetaFinalBuildLabel->setObjectName(QStringLiteral("BetaFinalBuildLabel"));
    auto* Versions = new QVBoxLayout;
    Versions->addWidget(VersionLabel2);
    Versions->addWidget(VersionLabel1);
    Versions->addWidget(BetaFinalBuildLabel);
    TopLayout->addWidget(Title);
    TopLayout->addStretch();
    TopLayout->addLayout(Versions);
    Layout->addWidget(TopPanel);
    Layout->addStretch();
    setCentralWidget(Central);

    StatusList = new TtvStatusBar(this);
    StatusList->setObjectName(QStringLiteral("StatusList"));
    StatusList->setMaxVisibleItems(StatusVisibleItems);
    StatusList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CurrentPreferencesLabel = new QLabel(QStringLiteral("Current Preferences:"), this);
    CurrentPreferencesLabel->setObjectName(QStringLiteral("CurrentPreferencesLabel"));
    statusBar()->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->addWidget(StatusList, 1);
    statusBar()->addPermanentWidget(CurrentPreferencesLabel);

    ClockTimer = new QTimer(this);
    ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer->setInterval(ClockInterval);
    connect(ClockTimer, &QTimer::timeout, this, &TMainForm::ScreenTimers);

    SetMainWindowTarget(this);
    SetMainStatusBar(StatusList);
    SetCurrentPreferencesLabelRoutine([this](const QString& Text) { CurrentPreferencesLabel->setText(Text); });
    // The window is made disabled; the boot enables it when it is ready.
    setEnabled(false);
}

TMainForm::~TMainForm()
{
    SetMainStatusBar(nullptr);
    SetCurrentPreferencesLabelRoutine({});
}

void TMainForm::FormCreate()
{
    VersionLabel1->setText(QStringLiteral("(") + ExeVersion + QLatin1Char('.') + ExeRelease + QStringLiteral(")"));
    VersionLabel2->setText(VersionLabelText(ExeVersion));
    BetaFinalBuildLabel->setText(QStringLiteral("Release Build"));
}

void TMainForm::ScreenTimers()
{
    // The work of the clock tick is done by the main-window units once they are in place.
}

void TMainForm::AddMessage(const QString& Text, const QString& Options) { StatusList->AddMessage(Text, Options); }

void TMainForm::FormClose(TCloseAction& Action)
{
    if (!QuitProg(QStringLiteral(" ")))
        Action = caNone;
}
