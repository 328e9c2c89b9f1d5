/*
 * Builds the question dialog entirely in its constructor on top of TCustomDialogForm: title, icon,
 * width and text first, then the two buttons, with placing and sizing last.
 */
#include "progression/RoundCancelForm.h"

#include <QPushButton>

namespace {
constexpr int RoundCancelDialogWidth = 430;
} // namespace

TRoundCancelForm::TRoundCancelForm(const QString& Question, QObject* AOwner) : TCustomDialogForm(AOwner)
{
    setObjectName(QStringLiteral("RoundCancelForm"));
    setWindowTitle(QStringLiteral("Cancel a Round"));
    SetIcon(IconQuestion);
    SetClientWidth(RoundCancelDialogWidth);
    SetText(Question);
    SetTopOfUserArea();
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
}
