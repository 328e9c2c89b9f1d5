#pragma once
// The application-wide input hook: it sees every key and mouse press of the program before its
// window does, for the developer halt, the back-doors menu, the reminders on Ctrl + letter and
// the one keyboard walk of every kit grid.

#include <QObject>
#include <QPointer>
#include <functional>

#include "kit/tvHelpContext.h"

class QPoint;
class QWidget;


// The help context F1 uses for Control: a tool bar gives the button under GlobalPos; from there
// the first of the control and its parents with a context; 0 when none has one.
int HelpContextOf(QWidget* Control, const QPoint& GlobalPos);

// The application's help: for Command 1 (help by context) or 8 (context help of a pop-up) the
// manual at the anchor of the control in use (the focus, else the control under the pointer);
// nothing without the manual. Always 0.
int ApplicationOnHelp(int Command);
inline constexpr int HelpContextCommand = 1;
inline constexpr int HelpContextPopupCommand = 8;
inline const QString ManualFileName = QStringLiteral("Manual.html");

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
    // Whether Key, arriving at Target, is a key press the hook has looked at already: a key its
    // receiver leaves goes on to the receiver's parents, and the hook sees it at each.
    bool AlreadyLookedAt(const QEvent* Key, QWidget* Target);

    std::function<void()> FBackDoors;
    std::function<QWidget*()> FBackDoorButton;
    // The key press looked at last and the widget it was looked at on, until its key is released.
    const QEvent* FKeyLookedAt = nullptr;
    QPointer<QWidget> FKeyReceiver;
    // While the reminders of a key are shown, the keys of their dialogs are theirs.
    bool FShowingReminders = false;
};
