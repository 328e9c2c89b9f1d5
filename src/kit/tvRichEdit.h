#pragma once
// The kit's multi-line text bound to a string (a variable or an element of a string array).
// The stored text keeps the system's line breaks (CR LF); the control shows plain lines.

#include "kit/tvVariableBinding.h"

#include <QTextEdit>

class TtvRichEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit TtvRichEdit(QWidget* Parent = nullptr);

    // Binds to a QString or a TResizeString element and shows it; a read-only form gets the
    // control disabled. An unbound binding leaves the control unbound.
    void Setup(const TtvBinding& Binding);
    void Close(QObject* Sender = nullptr);

signals:
    // The form's own exit handler: raised after every write-back.
    void Exited(QObject* Sender);

protected:
    void focusOutEvent(QFocusEvent* Event) override;

private:
    TtvBinding FBinding;
    QString FEntryValue;
};
