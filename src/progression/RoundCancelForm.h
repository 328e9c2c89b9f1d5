#pragma once
// The question "Cancel a Round": what the cancel will do, the races it sets aside and the time
// the entries go back to, with OK and Cancel.

#include "kit/tvCustomDialogForm.h"

class TRoundCancelForm : public TCustomDialogForm {
    Q_OBJECT

public:
    explicit TRoundCancelForm(const QString& Question, QObject* AOwner = nullptr);
};
