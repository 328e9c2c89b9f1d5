/*
 * Builds a small fixed-size window whose coloured panel carries two text lines and a hidden
 * button. The constructor makes every child once and Qt's parent chain owns them, so nothing is
 * deleted by hand. The two setters then change the texts while the program is busy, painting
 * directly instead of waiting for the event loop.
 */
#include "shell/BootingForm.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int LabelLeft = 5;
constexpr int LabelGap = 5;
const QColor PanelColour(51, 102, 255);
} // namespace

// CustomizeWindowHint with only the title hint leaves the title bar without a close button.
TBootingForm::TBootingForm(bool DatabaseOnly)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("BootingForm"));
    setWindowTitle(DatabaseOnly ? BootingCaptionDatabaseOnly : BootingCaption);
    QFont Font(QStringLiteral("San Serif"), 8);
    setFont(Font);
    setFixedSize(BootingFormWidth, BootingFormHeight);

    FPanel = new QFrame(this);
    FPanel->setFrameShape(QFrame::NoFrame);
    // A plain child widget does not paint its Window colour by itself; without this the panel
    // colour would not show. The labels inherit the white text from the panel.
    FPanel->setAutoFillBackground(true);
    QPalette P = FPanel->palette();
    P.setColor(QPalette::Window, PanelColour);
    P.setColor(QPalette::WindowText, Qt::white);
    P.setColor(QPalette::ButtonText, Qt::white);
    FPanel->setPalette(P);
    FPanel->setGeometry(0, 0, BootingFormWidth, BootingFormHeight);

    FFirstLabel = new QLabel(QStringLiteral("Booting..."), FPanel);
    FFirstLabel->move(LabelLeft, LabelGap);
    FFirstLabel->resize(BootingFormWidth - 2 * LabelLeft, FFirstLabel->sizeHint().height());
    FSecondLabel = new QLabel(FPanel);
    FSecondLabel->move(LabelLeft, FFirstLabel->y() + FFirstLabel->height() + LabelGap);
    FSecondLabel->resize(BootingFormWidth - 2 * LabelLeft, FFirstLabel->height());

    FDefaultButton = new QPushButton(FPanel);
    FDefaultButton->setGeometry(BootingFormWidth - 110, 190, 100, 25);
    FDefaultButton->setDefault(true);
    FDefaultButton->hide();

    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
        const QRect Area = Screen->availableGeometry();
        // For an available area of 1920 x 1080 at the origin the centre is (959, 539), so the
        // window goes to (709, 514).
        move(Area.center() - QPoint(BootingFormWidth / 2, BootingFormHeight / 2));
    }
}

void TBootingForm::SetLabel(const QString& Text)
{
    FFirstLabel->setText(Text);
    // setText only schedules a paint, which a long boot step would hold back; repaint draws now,
    // and is pointless before the window is shown.
    if (isVisible())
        FFirstLabel->repaint();
}

void TBootingForm::SetSecondLabel(const QString& Text)
{
    FSecondLabel->setText(Text);
    FSecondLabel->adjustSize();
    if (isVisible())
        FSecondLabel->repaint();
}

