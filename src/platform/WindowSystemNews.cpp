/*
 * Picks window events out of the X event stream and passes them to registered listeners. One
 * native event filter, installed at the first registration, reads an event, lets Qt go on handling
 * it, and queues a call on the application object; that call finds the listeners or the widget by
 * native window id. The listener lists and the atoms are shared without a lock, so listeners must
 * be registered on the application's thread, where the filter and the queued calls run.
 */
#include "platform/WindowSystemNews.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Both pointers turn null when their object is destroyed, so a listener needs no explicit removal.
struct TNewsListener {
    QPointer<QObject> Context;
    QPointer<QWidget> Window;
    std::function<void(TWindowSystemNews)> Call;
};

QList<TNewsListener> NewsListeners;

struct TKeysListener {
    QPointer<QObject> Context;
    std::function<void(QWidget*)> Call;
};

QList<TKeysListener> KeysListeners;
// The atoms of the window manager's offer of the keys, once asked for.
xcb_atom_t ProtocolsAtom = XCB_ATOM_NONE;
xcb_atom_t TakeFocusAtom = XCB_ATOM_NONE;

// Tells each listener of the window the news is about; listeners whose context or window is gone
// are dropped on the way.
void TellListeners(quint32 Native, TWindowSystemNews News)
{
    NewsListeners.removeIf([](const TNewsListener& Listener) { return !Listener.Context || !Listener.Window; });
    // Walks a copy, because a listener may register another one while it is being called and so
    // change the list.
    const QList<TNewsListener> Now = NewsListeners;
    // The pointers are tested again here since an earlier listener may have destroyed a later
    // one's context or window. internalWinId reads the id without creating a native window, which
    // winId would do.
    for (const TNewsListener& Listener : Now)
        if (Listener.Context && Listener.Window && Listener.Window->internalWinId() == Native)
            Listener.Call(News);
}

std::optional<std::pair<quint32, TWindowSystemNews>> NewsOf(const xcb_generic_event_t* Event)
{
    // The top bit marks an event sent by another client, as window managers do with
    // ConfigureNotify; masked off, 0x96 becomes 0x16 and is recognised like the server's own.
    switch (Event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_reparent_notify_event_t*>(Event)->window, TWindowSystemNews::Reparented);
    case XCB_CONFIGURE_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_configure_notify_event_t*>(Event)->window, TWindowSystemNews::Configured);
    case XCB_MAP_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_map_notify_event_t*>(Event)->window, TWindowSystemNews::Mapped);
    case XCB_UNMAP_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_unmap_notify_event_t*>(Event)->window, TWindowSystemNews::Unmapped);
    case XCB_PROPERTY_NOTIFY:
        return std::pair(reinterpret_cast<const xcb_property_notify_event_t*>(Event)->window, TWindowSystemNews::PropertyChanged);
    default:
        return std::nullopt;
    }
}

// The top-level window a client message of the window manager offers the keys to, or none.
std::optional<quint32> KeysOfferedTo(const xcb_generic_event_t* Event)
{
    // TakeFocusAtom stays none until ListenToKeysGiven has obtained it, so before that no message
    // counts as an offer.
    if ((Event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || TakeFocusAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto* Message = reinterpret_cast<const xcb_client_message_event_t*>(Event);
    // A WM_PROTOCOLS message names the protocol in its first data word; other protocols, such as a
    // request to close, are let through here.
    if (Message->format != 32 || Message->type != ProtocolsAtom || Message->data.data32[0] != TakeFocusAtom)
        return std::nullopt;
    return Message->window;
}

void TellKeysListeners(quint32 Native)
{
    KeysListeners.removeIf([](const TKeysListener& Listener) { return !Listener.Context; });
    // The widget is looked up when the queued call runs, not when the event came, as the window
    // may have gone in between.
    QWidget* Given = nullptr;
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows)
        if (Window->internalWinId() == Native)
            Given = Window;
    if (Given == nullptr)
        return;
    // A listener may delete the window; the guard then turns null and the remaining listeners are
    // not called with a dangling pointer.
    const QPointer<QWidget> Guarded(Given);
    const QList<TKeysListener> Now = KeysListeners;
    for (const TKeysListener& Listener : Now)
        if (Listener.Context && Guarded)
            Listener.Call(Guarded);
}

class TWindowSystemNewsFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override
    {
        // The cast below holds for this message type alone.
        if (Type != "xcb_generic_event_t")
            return false;
        const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
        if (const auto Offered = KeysOfferedTo(Event); Offered && !KeysListeners.isEmpty()) {
            // Captures the window id by value: the event's memory is not ours once the filter has
            // returned.
            QMetaObject::invokeMethod(
                qApp, [Native = *Offered] { TellKeysListeners(Native); }, Qt::QueuedConnection);
            // Returning early loses no news, as NewsOf has no case for client messages.
            return false;
        }
        if (NewsListeners.isEmpty())
            return false;
        const auto News = NewsOf(Event);
        if (!News)
            return false;
        // Qt takes the event in right after this filter: the listeners are told once it has.
        QMetaObject::invokeMethod(
            qApp, [News] { TellListeners(News->first, News->second); }, Qt::QueuedConnection);
        return false;
    }
};

void InstallNewsFilter()
{
    // One filter serves both kinds of listener and stays for the life of the process. Without an
    // application object nothing is installed, and the next registration tries again.
    static TWindowSystemNewsFilter* Filter = nullptr;
    if (Filter == nullptr && qApp != nullptr) {
        Filter = new TWindowSystemNewsFilter;
        qApp->installNativeEventFilter(Filter);
    }
}

} // namespace

bool WindowSystemTellsFrames() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void ListenToWindowSystem(QObject* Context, QWidget* Window, std::function<void(TWindowSystemNews)> Listener)
{
    if (!WindowSystemTellsFrames())
        return;
    InstallNewsFilter();
    NewsListeners.append({Context, Window, std::move(Listener)});
}

void ListenToKeysGiven(QObject* Context, std::function<void(QWidget*)> Listener)
{
    if (!WindowSystemTellsFrames())
        return;
    auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* Connection = X11 != nullptr ? X11->connection() : nullptr;
    if (Connection == nullptr)
        return;
    // Asking for an atom waits for the server's answer, so the two are kept for later
    // registrations; if TakeFocusAtom could not be had, the next registration asks again.
    if (TakeFocusAtom == XCB_ATOM_NONE) {
        const auto Atom = [Connection](const char* Name) {
            xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
                Connection, xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
            const xcb_atom_t Found = Reply != nullptr ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(Reply);
            return Found;
        };
        ProtocolsAtom = Atom("WM_PROTOCOLS");
        TakeFocusAtom = Atom("WM_TAKE_FOCUS");
    }
    InstallNewsFilter();
    KeysListeners.append({Context, std::move(Listener)});
}
