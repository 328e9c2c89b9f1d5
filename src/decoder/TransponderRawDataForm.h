#pragma once
// The raw data view: every text read from or written to the decoder, with its bytes in hex.

#include "kit/tvFormScreen.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

class TtvStringGrid;

// A grid row of the raw data view: time of day, "Reading" or "Writing", the data and its hex.
QStringList RawDataRow(bool Written, const QByteArray& Data);

class TTransponderRawDataForm : public TtvFormScreen {
    Q_OBJECT
public:
    TTransponderRawDataForm();
    ~TTransponderRawDataForm() override;
    // Adds a row and scrolls it into view (main thread).
    void AddRow(const QStringList& Row);
    TtvStringGrid* Grid() const { return RawDataStringGrid; }

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void SetWidths();
    TtvStringGrid* RawDataStringGrid = nullptr;
};
extern QPointer<TTransponderRawDataForm> TransponderRawDataForm;

// Opens the raw data window (or raises the open one); from now on it gets the decoder's data.
void ShowTransponderRawData();
