#pragma once
// The application-wide input hook: it sees every key and mouse press of the program before its
// window does, for the developer halt, the back-doors menu, the reminders on Ctrl + letter and
// the one keyboard walk of every kit grid.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class TApplicationMessageHook : public QObject {
    Q_OBJECT
public:
    // BackDoors opens the back-doors menu (when the view settings allow it); BackDoorButton is
    // the tool button over which Shift opens it too.
    TApplicationMessageHook(std::function<void()> BackDoors, std::function<QWidget*()> BackDoorButton,
                            QObject* Parent = nullptr);
    ~TApplicationMessageHook() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::function<void()> FBackDoors;
    std::function<QWidget*()> FBackDoorButton;
};
