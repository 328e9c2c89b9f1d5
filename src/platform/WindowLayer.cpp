#include "platform/WindowLayer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct TFree {
    void operator()(void* Reply) const { std::free(Reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

xcb_connection_t* XConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return X11 != nullptr ? X11->connection() : nullptr;
}

xcb_atom_t AtomNamed(xcb_connection_t* Connection, const char* Name)
{
    const TReply<xcb_intern_atom_reply_t> Reply(
        xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name), nullptr));
    return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's own state property with Above's atom put in or taken out.
void WriteStateProperty(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t State, xcb_atom_t Above, bool Set)
{
    const TReply<xcb_get_property_reply_t> Reply(
        xcb_get_property_reply(Connection, xcb_get_property(Connection, 0, Window, State, XCB_ATOM_ATOM, 0, 1024), nullptr));
    std::vector<xcb_atom_t> Atoms;
    if (Reply && Reply->format == 32 && Reply->type == XCB_ATOM_ATOM) {
        const auto* Values = static_cast<const xcb_atom_t*>(xcb_get_property_value(Reply.get()));
        Atoms.assign(Values, Values + xcb_get_property_value_length(Reply.get()) / sizeof(xcb_atom_t));
    }
    const auto Found = std::find(Atoms.begin(), Atoms.end(), Above);
    if (Set == (Found != Atoms.end()))
        return;
    if (Set)
        Atoms.push_back(Above);
    else
        Atoms.erase(Found);
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Window, State, XCB_ATOM_ATOM, 32, uint32_t(Atoms.size()),
                        Atoms.data());
}

// The request to the window manager for a window it holds (EWMH: a client message to the root).
void SendStateRequest(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t State, xcb_atom_t Above, bool Set)
{
    const TReply<xcb_query_tree_reply_t> Tree(xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Window), nullptr));
    if (!Tree)
        return;
    xcb_client_message_event_t Event;
    std::memset(&Event, 0, sizeof Event);
    Event.response_type = XCB_CLIENT_MESSAGE;
    Event.format = 32;
    Event.window = Window;
    Event.type = State;
    Event.data.data32[0] = Set ? 1 : 0;
    Event.data.data32[1] = Above;
    Event.data.data32[2] = 0;
    // From an ordinary application.
    Event.data.data32[3] = 1;
    xcb_send_event(Connection, 0, Tree->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&Event));
}

} // namespace

void AskForLayerAbove(QWidget* Window, bool Above)
{
    xcb_connection_t* Connection = XConnection();
    if (Connection == nullptr) {
        // Told as the window stands, shown or hidden: the widget's own flags would make it again.
        Qt::WindowFlags Flags = Window->windowFlags();
        if (Flags.testFlag(Qt::WindowStaysOnTopHint) == Above)
            return;
        Flags.setFlag(Qt::WindowStaysOnTopHint, Above);
        Window->overrideWindowFlags(Flags);
        if (QWindow* Handle = Window->windowHandle())
            Handle->setFlags(Flags);
        return;
    }
    // A window not made yet is told as it is made for its showing (the kit asks again then).
    if (!Window->testAttribute(Qt::WA_WState_Created) || Window->windowHandle() == nullptr)
        return;
    const auto Native = xcb_window_t(Window->windowHandle()->winId());
    const xcb_atom_t State = AtomNamed(Connection, "_NET_WM_STATE");
    const xcb_atom_t AboveAtom = AtomNamed(Connection, "_NET_WM_STATE_ABOVE");
    if (State == XCB_ATOM_NONE || AboveAtom == XCB_ATOM_NONE)
        return;
    // Written for the window manager's next taking in of the window (it clears the property when it
    // lets a window go), and asked of it while it holds the window.
    WriteStateProperty(Connection, Native, State, AboveAtom, Above);
    if (Window->isVisible())
        SendStateRequest(Connection, Native, State, AboveAtom, Above);
    xcb_flush(Connection);
}

void EnterTheLayerAboveAgain(QWidget* Window)
{
    if (XConnection() == nullptr || !Window->isVisible())
        return;
    AskForLayerAbove(Window, false);
    AskForLayerAbove(Window, true);
}

namespace {

// The connection and Window's native window, when there is an X server and the window is made.
xcb_connection_t* ConnectionFor(QWidget* Window, xcb_window_t& Native)
{
    xcb_connection_t* Connection = XConnection();
    if (Connection == nullptr || !Window->testAttribute(Qt::WA_WState_Created) || Window->windowHandle() == nullptr)
        return nullptr;
    Native = xcb_window_t(Window->windowHandle()->winId());
    return Connection;
}

} // namespace

void TellWindowOwnedByItsProgram(QWidget* Window)
{
    xcb_window_t Native = 0;
    xcb_connection_t* Connection = ConnectionFor(Window, Native);
    if (Connection == nullptr)
        return;
    // The owner named is the root window: with the window group the toolkit gives every window, the
    // window manager takes it as the whole group's (the toolkit's own choice, its hidden group
    // leader, is no window the manager holds, and is ignored).
    const TReply<xcb_query_tree_reply_t> Tree(xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Native), nullptr));
    if (!Tree)
        return;
    const xcb_window_t Root = Tree->root;
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Native, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &Root);
    xcb_flush(Connection);
}

void TellWindowOwner(QWidget* Window, QWidget* Owner)
{
    xcb_window_t Native = 0;
    xcb_connection_t* Connection = ConnectionFor(Window, Native);
    if (Connection == nullptr)
        return;
    if (Owner != nullptr && Owner->window()->windowHandle() != nullptr) {
        const auto OwnerNative = xcb_window_t(Owner->window()->windowHandle()->winId());
        xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Native, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &OwnerNative);
    } else {
        xcb_delete_property(Connection, Native, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(Connection);
}
