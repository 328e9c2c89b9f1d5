#pragma once
// The kit's group frame: its title is translated when it is first shown.

#include <QGroupBox>

class TtvGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit TtvGroupBox(QWidget* Parent = nullptr);
    TtvGroupBox(const QString& Title, QWidget* Parent = nullptr);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool FTitleTranslated = false;
};
