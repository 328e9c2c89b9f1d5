/*
 * Maps a Qt key to its virtual-key code: letters, digits and function keys as runs of consecutive
 * values, the rest one by one in a switch.
 */
#include "kit/tvVirtualKeys.h"

int VirtualKeyOf(int QtKey)
{
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
        return QtKey;  // Qt numbers the letters as the platform does
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
        return QtKey;
    // Both numberings run without gaps here, so the distance from F1 carries over: F5 gives 112 +
    // 4 = 116.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return VK_F1 + (QtKey - Qt::Key_F1);
    switch (QtKey) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; the caller must read Shift from the modifiers.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}
